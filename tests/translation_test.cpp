// The catalogue's lookup: which names give which language, and how a text with values
// reads in each.
#include <gtest/gtest.h>

#include <string>

#include "message_text.h"
#include "support/language.h"
#include "support/row_name.h"
#include "translation.h"

namespace {

using repair::Language;

struct NameCase {
  std::string name;
  const char* locale;
  Language language;
};

const NameCase kNameCases[] = {
    {"LinuxUtf8", "zh_CN.UTF-8", Language::Chinese},
    {"LinuxGb18030", "zh_CN.GB18030", Language::Chinese},
    {"LinuxWithModifier", "zh_CN@pinyin", Language::Chinese},
    {"Singapore", "zh_SG.UTF-8", Language::Chinese},
    {"WindowsChina", "zh-CN", Language::Chinese},
    {"WindowsSimplifiedScript", "zh-Hans-HK", Language::Chinese},
    {"C", "C", Language::English},
    {"CUtf8", "C.UTF-8", Language::English},
    {"English", "en_US.UTF-8", Language::English},
    {"Empty", "", Language::English},
    // The catalogue is Simplified; Traditional Chinese readers are not given it.
    {"Taiwan", "zh_TW.UTF-8", Language::English},
    {"WindowsHongKong", "zh-HK", Language::English},
    {"NotChinese", "zhx", Language::English},
};

class LanguageOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LanguageOfName, GivesTheCataloguesLanguageForSimplifiedChineseOnly) {
  EXPECT_EQ(repair::LanguageOfName(GetParam().locale), GetParam().language) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(Names, LanguageOfName, ::testing::ValuesIn(kNameCases), support::RowName());

class InLanguage : public ::testing::Test {
 protected:
  ~InLanguage() override { repair::UseLanguage(Language::English); }
};

TEST_F(InLanguage, EnglishIsTheTextItself) {
  repair::UseLanguage(Language::English);
  const std::string_view note = repair::kScriptMayHaveRunInPart;
  EXPECT_EQ(repair::Tr(note), note);
  EXPECT_EQ(repair::SayCount("{0} row", "{0} rows", 1), "1 row");
  EXPECT_EQ(repair::SayCount("{0} row", "{0} rows", 2), "2 rows");
}

TEST_F(InLanguage, ChineseComesFromTheCompiledCatalogue) {
  repair::UseLanguage(Language::Chinese);
  EXPECT_EQ(repair::Tr(repair::kScriptMayHaveRunInPart),
            "脚本可能只执行了一部分，请运行 unique-no-repair --check 查看。");
  // A text the catalogue lacks is shown in English rather than not at all.
  EXPECT_EQ(repair::Tr("not in the catalogue"), "not in the catalogue");
  EXPECT_EQ(repair::Say("not in the catalogue: {0}", 7), "not in the catalogue: 7");
}

TEST(EnglishPhrase, FindsSentencesButNotNames) {
  EXPECT_EQ(support::EnglishPhrase("表 velkarin.unique_no：可用。"), std::nullopt);
  EXPECT_EQ(support::EnglishPhrase("此服务器上的 DROP TABLE 需要定义文件（.frm）。"), std::nullopt);
  EXPECT_EQ(support::EnglishPhrase("请运行 unique-no-repair --check 查看。"), std::nullopt);
  EXPECT_EQ(support::EnglishPhrase("Table velkarin.unique_no: the table is usable."), "the table is");
  EXPECT_EQ(support::EnglishPhrase("表：cannot be told"), "cannot be told");
}

}  // namespace
