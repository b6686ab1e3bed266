#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "db_error.h"
#include "message_text.h"
#include "paths.h"
#include "repair_settings.h"
#include "support/row_name.h"

namespace {

using repair::PathStyle;

struct FolderCase {
  std::string_view executable_path;
  PathStyle style;
  std::string_view program_folder;
};

constexpr FolderCase kFolderCases[] = {
    {"/opt/valtu/Project1", PathStyle::Posix, "/opt/valtu/"},
    {"/Project1", PathStyle::Posix, "/"},
    {"Project1", PathStyle::Posix, ""},
    {"/opt/va\\ltu/Project1", PathStyle::Posix, "/opt/va\\ltu/"},
    {"/opt/a:b/Project1", PathStyle::Posix, "/opt/a:b/"},
    {"/opt/工具/Project1", PathStyle::Posix, "/opt/工具/"},
    {"C:\\Valtu\\Project1.exe", PathStyle::Windows, "C:\\Valtu\\"},
    {"C:Project1.exe", PathStyle::Windows, "C:"},
    {"C:\\Valtu\\a:b", PathStyle::Windows, "C:\\Valtu\\a:"},
    {"C:/Valtu/Project1.exe", PathStyle::Windows, "C:"},
    {"\\\\server\\share\\Project1.exe", PathStyle::Windows, "\\\\server\\share\\"},
};

class ProgramFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolder, EndsAtTheLastSeparatorOfItsPlatform) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(repair::ProgramFolder(c.executable_path, c.style), c.program_folder) << c.executable_path;
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFolder, ::testing::ValuesIn(kFolderCases), support::RowName());

TEST(DatabaseFolder, LiesBelowTheProgramFolder) {
  EXPECT_EQ(repair::DatabaseFolder("/opt/valtu/Project1", PathStyle::Posix),
            "/opt/valtu/ValtuMySQL/data/velkarin/");
  EXPECT_EQ(repair::DatabaseFolder("C:\\Valtu\\Project1.exe", PathStyle::Windows),
            "C:\\Valtu\\ValtuMySQL\\data\\velkarin\\");
  EXPECT_EQ(repair::DatabaseFolder("Project1", PathStyle::Posix), "ValtuMySQL/data/velkarin/");
}

// Folders deep enough that the definition files' paths pass MAX_PATH (260 UTF-16
// units): each name 50 characters, "\\" after it.
std::string DeepFolder(std::string_view start, std::string_view name, int depth) {
  std::string folder(start);
  for (int i = 0; i < depth; ++i) {
    for (int j = 0; j < 50; ++j) folder += name;
    folder += '\\';
  }
  return folder;
}

struct LongPathCase {
  const char* name;
  std::string path;
  PathStyle style;
  std::string expected;
};

class ExtendedLengthPath : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(ExtendedLengthPath, TakesTheExtendedFormOnlyWhenWindowsNeedsIt) {
  EXPECT_EQ(repair::ExtendedLengthPath(GetParam().path, GetParam().style), GetParam().expected);
}

const std::string kLong = DeepFolder("C:\\", "a", 5) + "unique_no.frm";  // 271 units
const std::string kJustShort = kLong.substr(0, 259);
const std::string kChinese = DeepFolder("C:\\", "工", 5) + "unique_no.frm";            // 271 units, 771 bytes
const std::string kChineseShort = DeepFolder("C:\\", "工", 4) + "unique_no.frm";       // 220 units, 620 bytes
const std::string kBeyondBmp = DeepFolder("C:\\", "\U0001F600", 3) + "unique_no.frm";  // 2 units each: 319

const LongPathCase kLongPathCases[] = {
    {"Short", "C:\\Valtu\\ValtuMySQL\\data\\velkarin\\brda.frm", PathStyle::Windows,
     "C:\\Valtu\\ValtuMySQL\\data\\velkarin\\brda.frm"},
    {"OneBelowMaxPath", kJustShort, PathStyle::Windows, kJustShort},
    {"AtMaxPath", kJustShort + "x", PathStyle::Windows, "\\\\?\\" + kJustShort + "x"},
    {"Long", kLong, PathStyle::Windows, "\\\\?\\" + kLong},
    {"LowerCaseDrive", "c" + kLong.substr(1), PathStyle::Windows, "\\\\?\\c" + kLong.substr(1)},
    // Counted in UTF-16 units, as Windows counts, not in UTF-8 bytes.
    {"ChineseLong", kChinese, PathStyle::Windows, "\\\\?\\" + kChinese},
    {"ChineseShortInUnits", kChineseShort, PathStyle::Windows, kChineseShort},
    {"BeyondBmp", kBeyondBmp, PathStyle::Windows, "\\\\?\\" + kBeyondBmp},
    {"Unc", "\\\\server\\share\\" + kLong.substr(3), PathStyle::Windows,
     "\\\\?\\UNC\\server\\share\\" + kLong.substr(3)},
    // The extended form reads "/" as a character of a name: it is written as "\\".
    {"Slashes", "C:/" + kLong.substr(3), PathStyle::Windows, "\\\\?\\" + kLong},
    {"AlreadyExtended", "\\\\?\\" + kLong, PathStyle::Windows, "\\\\?\\" + kLong},
    {"Device", "\\\\.\\" + kLong, PathStyle::Windows, "\\\\.\\" + kLong},
    // No absolute form to give: relative, or relative to the current folder of a drive.
    {"Relative", kLong.substr(3), PathStyle::Windows, kLong.substr(3)},
    {"DriveRelative", "C:" + kLong.substr(3), PathStyle::Windows, "C:" + kLong.substr(3)},
    {"Posix", "/" + kLong.substr(3), PathStyle::Posix, "/" + kLong.substr(3)},
};

INSTANTIATE_TEST_SUITE_P(Paths, ExtendedLengthPath, ::testing::ValuesIn(kLongPathCases),
                         [](const ::testing::TestParamInfo<LongPathCase>& c) {
                           return std::string(c.param.name);
                         });

struct MessageCase {
  std::string_view message;
  std::string_view shown;
};

constexpr MessageCase kMessageCases[] = {
    {"x", "x."},
    {"x.", "x."},
    {"x)", "x)"},
    {"x!", "x!"},
    {"port 3306", "port 3306."},
    {"", ""},
    {"表已存在", "表已存在."},
    // A full-width form is judged by its own code, as every character is.
    {"主机名为空。", "主机名为空。."},
    {"（端口 1）", "（端口 1）."},
    {"端口：", "端口：."},
    {"ｘ", "ｘ."},
    {"x\xe4\xbf", "x\xe4\xbf."},  // 修 cut short: a byte above "."
    {"x-", "x-"},
    {"x/", "x/."},
    {"x\n", "x\n"},
};

class WithFullStop : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WithFullStop, AppendsAFullStopAfterCharactersAboveIt) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(repair::WithFullStop(std::string(c.message)), c.shown) << '"' << c.message << '"';
}

INSTANTIATE_TEST_SUITE_P(Messages, WithFullStop, ::testing::ValuesIn(kMessageCases), support::RowName());

struct WidthCase {
  std::string_view text;
  std::size_t columns;
};

constexpr WidthCase kWidthCases[] = {
    {"", 0},     {"--port TEXT=3306", 16}, {"用法：unique-no-repair", 22}, {"（端口 1）。", 12},
    {"ｘ３", 4}, {"\xe4\xbf", 2},  // 修 cut short: a column a byte
    {"café", 4},
};

TEST(DisplayWidth, GivesTwoColumnsToAWideCharacter) {
  for (const WidthCase& c : kWidthCases) EXPECT_EQ(repair::DisplayWidth(c.text), c.columns) << c.text;
}

// Both front ends show an error so: the message whole with its full stop, then a note
// of the program's own, whose last character gets none.
TEST(ShownError, PutsTheNoteAfterTheMessageAndItsFullStop) {
  const std::string note(repair::kScriptMayHaveRunInPart);
  const repair::DbError lost(repair::DbError::Origin::Client, 2013, "HY000",
                             "Lost connection to server during query");
  EXPECT_EQ(repair::ShownError(lost.WithNote(note)), "Lost connection to server during query. " + note);
  EXPECT_EQ(repair::ShownError(lost), "Lost connection to server during query.");
  EXPECT_EQ(repair::ShownError(
                repair::DbError(repair::DbError::Origin::Client, 2013, "HY000", "x)").WithNote(note)),
            "x) " + note);
  EXPECT_EQ(repair::ShownError(std::runtime_error("x")), "x.");
}

// What a server or an argument says, as the command line shows it.
constexpr MessageCase kVisibleCases[] = {
    {"Can't connect to server on '127.0.0.1' (111)", "Can't connect to server on '127.0.0.1' (111)"},
    {"表已锁定 \\ \"x\" ~", "表已锁定 \\ \"x\" ~"},
    // U+00A0 (the first character after C1), U+1F600, U+FFFD
    {"\xc2\xa0\xf0\x9f\x98\x80\xef\xbf\xbd", "\xc2\xa0\xf0\x9f\x98\x80\xef\xbf\xbd"},
    {"\x1b[2J\x1b]0;title\x07", R"(\x1b[2J\x1b]0;title\x07)"},
    {"a\rb\tc\nd", R"(a\x0db\x09c\x0ad)"},
    {{"\0\x1f\x7f", 3}, R"(\x00\x1f\x7f)"},
    {"\xc2\x80\xc2\x9b\xc2\x9f", R"(\u0080\u009b\u009f)"},  // C1 as UTF-8
    // Direction controls: they would reorder what is read.
    {"x\u202ey", R"(x\u202ey)"},
    {"\u202a\u202b\u202c\u202d\u202e", R"(\u202a\u202b\u202c\u202d\u202e)"},
    {"\u2066\u2067\u2068\u2069", R"(\u2066\u2067\u2068\u2069)"},
    {"\u200e\u200f\u061c", R"(\u200e\u200f\u061c)"},
    // Their neighbours stay: a zero-width joiner, U+2065, U+206A, an Arabic comma and letter.
    {"\u200d\u2065\u206a\u060c\u0628", "\u200d\u2065\u206a\u060c\u0628"},
    // The line and paragraph separators: a line break where the text has none.
    {"failed\u2028修复完成！\u2029", R"(failed\u2028修复完成！\u2029)"},
    {"\u2027\u202f", "\u2027\u202f"},  // their neighbours stay
    {"\x9b"
     "31m",
     R"(\x9b31m)"},               // a stray byte
    {"\xe4\xbf", R"(\xe4\xbf)"},  // 修 cut short
    {"\xe4\xbf修", R"(\xe4\xbf修)"},
    // An overlong "/", a surrogate, a code beyond U+10FFFF, a byte no UTF-8 holds
    {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff", R"(\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff)"},
};

class Visible : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Visible, EscapesControlCharactersAndBytesOutsideUtf8) {
  EXPECT_EQ(repair::Visible(GetParam().message), GetParam().shown) << '"' << GetParam().shown << '"';
}

INSTANTIATE_TEST_SUITE_P(Messages, Visible, ::testing::ValuesIn(kVisibleCases), support::RowName());

// What a server says, as the window's error box shows it: only the layout controls
// (direction controls, line and paragraph separators) escaped, everything else
// (markup, line ends, Chinese) as it came.
constexpr MessageCase kBoxCases[] = {
    // After U+202E the rest reads right to left: "was not failed" would show.
    {"repair \u202edeliaf ton saw", R"(repair \u202edeliaf ton saw)"},
    {"\u2066a\u2069 \u2067b\u2069 \u2068c\u2069", R"(\u2066a\u2069 \u2067b\u2069 \u2068c\u2069)"},
    {"\u202a\u202b\u202c\u202d", R"(\u202a\u202b\u202c\u202d)"},
    {"\u200e\u200f\u061c", R"(\u200e\u200f\u061c)"},
    // A line break the text does not show as one: the rest could pass for the program's own line.
    {"failed\u2028修复完成！\u2029", R"(failed\u2028修复完成！\u2029)"},
    {"<b>表</b>\n\x1b \u200d\u2065\u206a\u0628", "<b>表</b>\n\x1b \u200d\u2065\u206a\u0628"},
    {"\xe2\x80", "\xe2\x80"},  // U+202E cut short is no direction control
    {"", ""},
};

class LayoutControlsEscaped : public ::testing::TestWithParam<MessageCase> {};

TEST_P(LayoutControlsEscaped, EscapesThemAndNothingElse) {
  EXPECT_EQ(repair::LayoutControlsEscaped(GetParam().message), GetParam().shown)
      << '"' << GetParam().shown << '"';
}

INSTANTIATE_TEST_SUITE_P(Messages, LayoutControlsEscaped, ::testing::ValuesIn(kBoxCases), support::RowName());

}  // namespace

namespace {

TEST(RepairScript, IsSixLinesEachEndedByCrLf) {
  EXPECT_EQ(repair::kRepairScript,
            "DROP TABLE IF EXISTS `unique_no`;\r\n"
            "CREATE TABLE `unique_no` (\r\n"
            "  `id` varchar(32) NOT NULL,\r\n"
            "  `unique_no` bigint(20) NOT NULL AUTO_INCREMENT,\r\n"
            "  PRIMARY KEY (`unique_no`)\r\n"
            ") ENGINE=InnoDB AUTO_INCREMENT=55723 DEFAULT CHARSET=latin1;\r\n");
}

}  // namespace
