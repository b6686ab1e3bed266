// When the command-line program explains itself instead of repairing.
#include <gtest/gtest.h>

#include <string>

#include "double_click.h"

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

}  // namespace
