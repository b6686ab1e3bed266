// When the command-line program explains itself instead of repairing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "double_click.h"
#include "support/language.h"
#include "translation.h"

namespace {

struct StartCase {
  const char* name;
  bool has_console_of_its_own;
  int argument_count;
  bool explains;
};

class DoubleClickRule : public ::testing::TestWithParam<StartCase> {};

TEST_P(DoubleClickRule, ExplainsOnlyInAConsoleOfItsOwnWithoutArguments) {
  const StartCase& c = GetParam();
  EXPECT_EQ(cli::ExplainsInsteadOfRepairing(c.has_console_of_its_own, c.argument_count), c.explains);
}

const StartCase kStartCases[] = {
    // Explorer's console, nothing typed: the double-click.
    {"DoubleClicked", true, 0, true},
    // A console of its own, but someone chose what to run: "--port 3306" is one argument and a value.
    {"OwnConsoleWithPortAndValue", true, 2, false},
    {"OwnConsoleWithOneArgument", true, 1, false},
    // Started from a console others share (cmd.exe), or from a script without one.
    {"SharedConsoleWithoutArguments", false, 0, false},
    {"SharedConsoleWithArguments", false, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Starts, DoubleClickRule, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& start) {
                           return std::string(start.param.name);
                         });

// The explanation in the operator's language: the same lines in English and in Chinese,
// the command to type and the wait's ten minutes in both.
class DoubleClickExplanation : public ::testing::Test {
 protected:
  ~DoubleClickExplanation() override { repair::UseLanguage(repair::Language::English); }
};

TEST_F(DoubleClickExplanation, FollowsTheLanguage) {
  const std::vector<std::string> english = {
      "This is unique-no-repair, the command-line program of the unique_no table repair. It has repaired "
      "nothing.",
      "The window is Project1.exe in the same folder: double-click it, check host and port, and press 修复.",
      "To use the command-line program, open a console (cmd.exe) in this folder and type, for example:",
      "  unique-no-repair.exe --host 127.0.0.1 --port 3306",
      "",
      "Press Enter to close this window (it closes by itself after 10 minutes).",
  };
  const std::vector<std::string> chinese = {
      "这是 unique-no-repair，【unique_no】表修复工具的命令行程序。它没有修复任何东西。",
      "窗口程序是同一文件夹中的 Project1.exe：双击它，确认主机和端口，点击“修复”。",
      "要使用命令行程序，请在此文件夹中打开命令提示符（cmd.exe）并输入，例如：",
      "  unique-no-repair.exe --host 127.0.0.1 --port 3306",
      "",
      "按 Enter 键关闭此窗口（10 分钟后自动关闭）。",
  };
  EXPECT_EQ(cli::DoubleClickExplanation(), english);
  repair::UseLanguage(repair::Language::Chinese);
  EXPECT_EQ(cli::DoubleClickExplanation(), chinese);
  for (const std::string& line : chinese) EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << line;
}

}  // namespace
