// The command-line program run as a process from a copy placed beside a throwaway
// server's ValtuMySQL folder, as an operator would install it: one suite, built twice,
// for the Linux program and (UNR_UNDER_WINE) for the Windows build run under Wine
// against the same real server, so that the two keep one behaviour. What only one of
// them does lives in cli_test.cpp and wine_cli_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/throwaway_server.h"
#ifdef UNR_UNDER_WINE
#include "support/windows_build.h"
#endif

namespace {

namespace fs = std::filesystem;

#ifdef UNR_UNDER_WINE
fs::path BuiltProgram() { return support::WindowsProgram("unique-no-repair.exe"); }
std::vector<std::string> Command(const fs::path& program, const std::vector<std::string>& arguments) {
  return support::UnderWine(program, arguments);
}
#else
fs::path BuiltProgram() { return UNR_CLI_PATH; }
std::vector<std::string> Command(const fs::path& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program.string());
  return arguments;
}
#endif

class CommandLineTest : public ::testing::Test {
 protected:
  const fs::path built_ = BuiltProgram();
  support::ThrowawayServer server_;
  fs::path installed_ = server_.folder() / built_.filename();

  void SetUp() override {
    ASSERT_FALSE(HasFailure());
    fs::copy_file(built_, installed_);
  }

  // Runs the installed program, or `program`; Windows' line ends read as "\n".
  support::ProcessResult Run(const std::vector<std::string>& arguments, const fs::path& program = {}) {
    auto result = support::RunProcess(Command(program.empty() ? installed_ : program, arguments));
    result.out = std::regex_replace(result.out, std::regex("\r+\n"), "\n");
    result.err = std::regex_replace(result.err, std::regex("\r+\n"), "\n");
    return result;
  }
};

TEST_F(CommandLineTest, RepairsTheDamagedTableAndLeavesBrdaAsItWas) {
  const fs::path brda = server_.DatabaseFolder() / "brda.frm";
  const std::string brda_before = support::ReadFile(brda);
  ASSERT_FALSE(brda_before.empty());
  server_.Damage();

  const auto repaired = Run({"--host", "127.0.0.1", "--port", server_.PortText()});
  EXPECT_EQ(repaired.exit_code, 0) << repaired.err;
  EXPECT_EQ(repaired.out, "修复完成！\n");
  EXPECT_EQ(repaired.err, "");
  support::ExpectTheTableIsRepaired(server_.port());
  EXPECT_EQ(support::ReadFile(brda), brda_before);
}

// The server may be elsewhere (here: another folder); the copy is still made below
// the program's own folder, found by the platform's path rule, and stays there.
TEST_F(CommandLineTest, CopiesTheDefinitionBelowItsOwnFolder) {
  support::TempFolder other;
  const fs::path database = support::DatabaseFolderBelow(other.path());
  const fs::path program = support::InstallBeside(built_, other.path());

  const auto result = Run({"--port", server_.PortText()}, program);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(support::ReadFile(database / "unique_no.frm"), support::kBrdaDefinition);
  support::ExpectTheTableIsRepaired(server_.port());
}

// A failure is said on stderr, with the full stop rule (none after ")"), and nothing is
// copied. The client library's own wording is pinned in the fault tests; here its
// start, and the end that names the host and the port.
TEST_F(CommandLineTest, ReportsFailuresOnStderrAndCopiesNothing) {
  server_.Damage();
  const fs::path target = server_.DatabaseFolder() / "unique_no.frm";
  struct Case {
    std::vector<std::string> arguments;
    std::string err_start;
    std::string err_end;
  };
  const Case cases[] = {
      {{"--port", "70000"}, "Port 70000 is outside the range 1 to 65535", ".\n"},
      {{"--port=-1"}, "Port -1 is outside the range 1 to 65535", ".\n"},
      {{"--port", "$FFFFFFFF"}, "Port -1 is outside the range 1 to 65535", ".\n"},
      {{"--port", "1"}, "Can't connect to server on '127.0.0.1' (", ") — 127.0.0.1, port 1.\n"},
      // The host crosses the command line and the error output as UTF-8.
      {{"--host", "工具.invalid", "--port", server_.PortText()},
       "Unknown server host '工具.invalid' (",
       ") — 工具.invalid, port " + server_.PortText() + ".\n"},
  };
  for (const auto& c : cases) {
    const auto result = Run(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << c.arguments.back();
    EXPECT_TRUE(result.err.starts_with(c.err_start) && result.err.ends_with(c.err_end)) << result.err;
    EXPECT_EQ(result.out, "") << c.arguments.back();
    EXPECT_FALSE(fs::exists(target)) << c.arguments.back();
  }
}

}  // namespace
