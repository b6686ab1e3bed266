// unique-no-repair run as a process, from a copy placed beside the server's
// ValtuMySQL folder as an operator would install it.
#include <gtest/gtest.h>
#include <locale.h>

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/installation.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"

namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
 protected:
  support::ThrowawayServer server_;
  std::string installed_ = server_.ProgramPath("unique-no-repair");

  void SetUp() override { fs::copy_file(UNR_CLI_PATH, installed_); }

  support::ProcessResult Repair(std::vector<std::string> arguments, const std::string& program = "") {
    arguments.insert(arguments.begin(), program.empty() ? installed_ : program);
    return support::RunProcess(arguments);
  }
};

// Usage that would reach a server the operator did not mean, or run a repair where a
// look was asked for, is refused before anything runs: a port text that is not a
// number (the window would take 3306, where any server may listen), an empty host
// (the client library would take this machine), a value given to --check (CLI11
// would read "false" as no check). The program lies in a folder of its own, where a
// copy would show, and a row of the server's table shows whether a repair reached it.
TEST_F(CliTest, RefusesBadUsageBeforeAnythingRuns) {
  support::TempFolder other;
  const fs::path database = support::DatabaseFolderBelow(other.path());
  const std::string program = support::InstallBeside(UNR_CLI_PATH, other.path()).string();
  support::SqlSession(server_.port()).Execute("CREATE TABLE unique_no AS SELECT 'kept' AS id");

  const std::string port = server_.PortText();
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;  // the first line of stderr, after the program's name
  };
  const auto not_a_port = [](const std::string& shown) {
    return "--port: " + shown + " is not a port number";
  };
  const auto flag_value = [](const std::string& shown) {
    return "--check takes no value; it was given " + shown;
  };
  const Case cases[] = {
      {{"--port", ""}, not_a_port(R"("")")},
      {{"--port", port + " "}, not_a_port('"' + port + " \"")},
      {{"--port", "\t" + port}, not_a_port(R"("\x09)" + port + '"')},
      {{"--port", "33O7"}, not_a_port(R"("33O7")")},
      {{"--port", "abc"}, not_a_port(R"("abc")")},
      {{"--port", "2147483648"}, not_a_port(R"("2147483648")")},
      {{"--port", "３３Ｏ７"}, not_a_port(R"("３３Ｏ７")")},
      // An empty variable in "--port $PORT --host ..." leaves --port the next option.
      {{"--port", "--host", "127.0.0.1"}, not_a_port(R"("--host")")},
      {{"--port", "33\x1b[2J06"}, not_a_port(R"("33\x1b[2J06")")},
      {{"--host", "", "--port", port}, "--host: The host name is empty"},
      {{"--port", port, "--host", ""}, "--host: The host name is empty"},
      {{"--host=", "--port", port}, "--host: The host name is empty"},
      {{"--port="}, not_a_port(R"("")")},
      {{"--check=false", "--port", port}, flag_value(R"("false")")},
      {{"--port", port, "--check=0"}, flag_value(R"("0")")},
      {{"--check=no", "--port", port}, flag_value(R"("no")")},
      {{"--check=off", "--port", port}, flag_value(R"("off")")},
      {{"--check=", "--port", port}, flag_value(R"("")")},
  };
  for (const auto& c : cases) {
    const auto result = Repair(c.arguments, program);
    EXPECT_EQ(result.exit_code, 2) << c.complaint;
    EXPECT_EQ(result.err, "unique-no-repair: " + c.complaint +
                              "\n"
                              "Usage: unique-no-repair [--check [--json] | --keep-rows] [--host HOST] "
                              "[--port PORT] | --help | --version\n");
    EXPECT_EQ(result.out, "") << c.complaint;
    EXPECT_FALSE(fs::exists(database / "unique_no.frm")) << c.complaint;
    EXPECT_EQ(support::SqlSession(server_.port()).Scalar("SELECT GROUP_CONCAT(id) FROM unique_no"), "kept")
        << c.complaint;
  }
}

// Each form the window reads as a number reaches the server of that number.
TEST_F(CliTest, RepairsOnThePortOfEveryNumberForm) {
  const int port = server_.port();
  char hex[8] = {};
  std::to_chars(hex, hex + sizeof hex, port, 16);
  std::string full_width;
  std::string mixed;  // full-width and ASCII digits in turn
  const std::string digits = server_.PortText();
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // U+FF10 + d is the full-width digit d
    const std::string wide = {'\xef', '\xbc', static_cast<char>(0x90 + (digits[i] - '0'))};
    full_width += wide;
    mixed += i % 2 == 0 ? wide : digits.substr(i, 1);
  }
  for (const std::string& text : {"  +0x" + std::string(hex), full_width, "\u3000\uff0b" + mixed}) {
    // A table of the test's own, without the counter, that only a repair replaces.
    support::SqlSession(port).Execute("CREATE OR REPLACE TABLE unique_no AS SELECT 'before' AS id");
    const auto result = Repair({"--port", text});
    EXPECT_EQ(result.exit_code, 0) << text << ": " << result.err;
    EXPECT_EQ(result.out, "修复完成！\n") << text;
    support::ExpectTheTableIsRepaired(port, text);
  }
}

// The terminal reads the charset of the operator's locale: GB18030 on many Chinese
// desktops. A character the charset lacks shows as an escape; the "C" locale, which
// scripts commonly run under, is given UTF-8.
TEST_F(CliTest, WritesInTheCharsetOfTheLocale) {
  const support::ErrorGreetingListener busy(1040, "服务器忙: café");
  const std::string busy_port = std::to_string(busy.port());
  struct Case {
    std::string locale;
    std::string completion;  // stdout after a repair
    std::string busy;        // stderr when the server is busy
  };
  // The failed opening names the host and the port after an em dash (GB18030 A1AA).
  const std::string at = " 127.0.0.1, port " + busy_port + ".\n";
  // The client library, ready for TLS, marks an error that came before any.
  const std::string unverified =
      "Received error packet before completion of TLS handshake. The authenticity of the following error "
      "cannot be verified: 1040 - ";
  const Case cases[] = {
      {"zh_CN.GB18030", "\xd0\xde\xb8\xb4\xcd\xea\xb3\xc9\xa3\xa1\n",
       unverified + "\xb7\xfe\xce\xf1\xc6\xf7\xc3\xa6: caf\xa8\xa6 \xa1\xaa" + at},
      {"en_US.ISO-8859-1",
       R"(\u4fee\u590d\u5b8c\u6210\uff01)"
       "\n",
       unverified +
           R"(\u670d\u52a1\u5668\u5fd9: caf)"
           "\xe9 \\u2014" +
           at},
      {"C.UTF-8", "修复完成！\n", unverified + "服务器忙: café —" + at},
      {"C", "修复完成！\n", unverified + "服务器忙: café —" + at},
  };
  for (const auto& c : cases) {
    const locale_t installed = newlocale(LC_CTYPE_MASK, c.locale.c_str(), locale_t{});
    if (installed == locale_t{}) {
      ADD_FAILURE() << "The locale " << c.locale << " is missing: bash scripts/install-deps.sh generates it";
      continue;
    }
    freelocale(installed);
    // env runs the program with the locale set.
    const auto repaired = Repair({"LC_ALL=" + c.locale, installed_, "--port", server_.PortText()}, "env");
    EXPECT_EQ(repaired.exit_code, 0) << c.locale << ": " << repaired.err;
    EXPECT_EQ(repaired.out, c.completion) << c.locale;
    const auto refused = Repair({"LC_ALL=" + c.locale, installed_, "--port", busy_port}, "env");
    EXPECT_EQ(refused.exit_code, 1) << c.locale;
    EXPECT_EQ(refused.err, c.busy) << c.locale;
  }
}

// What is typed at a GB18030 terminal reaches the program in GB18030: a host in
// Chinese is the same host in the error, full-width digits are a port.
TEST_F(CliTest, ReadsItsArgumentsInTheCharsetOfTheLocale) {
  const std::string locale = "zh_CN.GB18030";
  const locale_t installed = newlocale(LC_CTYPE_MASK, locale.c_str(), locale_t{});
  ASSERT_NE(installed, locale_t{}) << "The locale " << locale
                                   << " is missing: bash scripts/install-deps.sh generates it";
  freelocale(installed);

  std::string full_width;  // the port in full-width digits, U+FF10 and on: 0xA3B0 and on in GB18030
  for (const char digit : server_.PortText()) full_width += {'\xa3', static_cast<char>(0xb0 + (digit - '0'))};
  support::SqlSession(server_.port()).Execute("CREATE TABLE unique_no AS SELECT 'before' AS id");
  const auto repaired = Repair({"LC_ALL=" + locale, installed_, "--port", full_width}, "env");
  EXPECT_EQ(repaired.exit_code, 0) << repaired.err;
  EXPECT_EQ(repaired.out, "\xd0\xde\xb8\xb4\xcd\xea\xb3\xc9\xa3\xa1\n");  // 修复完成！
  support::ExpectTheTableIsRepaired(server_.port());

  const std::string host = "\xca\xfd\xbe\xdd\xbf\xe2";  // 数据库
  const auto unknown =
      Repair({"LC_ALL=" + locale, installed_, "--host", host, "--port", server_.PortText()}, "env");
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_TRUE(unknown.err.starts_with("Unknown server host '" + host + "' (")) << unknown.err;

  const auto refused = Repair({"LC_ALL=" + locale, installed_, "--port", host}, "env");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.starts_with("unique-no-repair: --port: \"" + host + "\" is not a port number\n"))
      << refused.err;
}

// Standard output on a full device: what could not be written is said on stderr, with
// an exit code of its own; a repair is made all the same.
TEST_F(CliTest, SaysSoWhenItsOutputCannotBeWritten) {
  server_.Damage();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--check"}, "unique-no-repair: the check's report could not be written whole to standard output.\n"},
      {{"--check", "--json"},
       "unique-no-repair: the check's JSON could not be written whole to standard output.\n"},
      {{},
       "unique-no-repair: the table was repaired, but the completion message could not be written whole to "
       "standard output.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" >/dev/full", installed_, "--port",
                                       server_.PortText()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = Repair(arguments, "sh");
    EXPECT_EQ(result.exit_code, 4) << c.err;
    EXPECT_EQ(result.err, c.err);
  }
  support::ExpectTheTableIsRepaired(server_.port());
}

// Needs no server: the arguments are read before any connection.
TEST(CliUsage, AnswersHelpVersionAndBadUsage) {
  const auto Repair = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), UNR_CLI_PATH);
    return support::RunProcess(arguments);
  };
  const auto help = Repair({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* said : {"--host", "--port", "--check", "--json", "--keep-rows", "Exit codes:", "/check"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said << " is missing from:\n" << help.out;
  }
  // It fits an 80-column console.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  const auto version = Repair({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "1.0.0\n");

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"stray"},
        std::vector<std::string>{"--port"}}) {
    const auto result = Repair(bad);
    EXPECT_EQ(result.exit_code, 2) << bad.front();
    EXPECT_NE(result.err.find("Usage: unique-no-repair [--check [--json] | --keep-rows] [--host HOST] "
                              "[--port PORT] | --help | --version"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
