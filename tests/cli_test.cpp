// unique-no-repair run as a process, from a copy placed beside the server's
// ValtuMySQL folder as an operator would install it.
#include <gtest/gtest.h>
#include <locale.h>

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "message_text.h"
#include "support/files.h"
#include "support/installation.h"
#include "support/language.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"

namespace {

namespace fs = std::filesystem;

// What a usage error prints after its complaint, in English.
constexpr const char* kUsage =
    "Usage: unique-no-repair [--check [--json] | --keep-rows] [--host HOST]\n"
    "                        [--port PORT] | --help | --version\n";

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
    EXPECT_EQ(result.err, "unique-no-repair: " + c.complaint + "\n" + kUsage);
    EXPECT_EQ(result.out, "") << c.complaint;
    EXPECT_FALSE(fs::exists(database / "unique_no.frm")) << c.complaint;
    EXPECT_EQ(support::SqlSession(server_.port()).Scalar("SELECT GROUP_CONCAT(id) FROM unique_no"), "kept")
        << c.complaint;
  }
}

// `text`'s lines, without the last line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The usage errors CLI11 can find in these options, this program's refusals and a
// failed opening, in English under the "C" locale and in Chinese under a Chinese one.
// The server's and the client library's words stay as they came; the program's own
// hold no English sentence in Chinese.
TEST_F(CliTest, SaysItsOwnWordsInTheLanguageOfTheLocale) {
  const std::string port = server_.PortText();
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string english;  // the first line written (to stderr, or else to stdout), after `given`
    std::string chinese;
    std::string given = {};  // the server's or the library's words the line starts with
  };
  const Case cases[] = {
      {{"stray"}, 2, "The following argument was not expected: stray", "无法识别的参数：stray"},
      {{"a", "--bogus"},
       2,
       "The following arguments were not expected: a --bogus",
       "无法识别的参数：a --bogus"},
      {{"--port"}, 2, "--port: 1 required TEXT missing", "--port：缺少一个值"},
      {{"--host", "a", "--host", "b"},
       2,
       "--host: At Most 1 required but received 2",
       "--host：最多只能给出 1 次，却给出了 2 次"},
      {{"--json"}, 2, "--json requires --check", "--json 必须与 --check 一起使用"},
      {{"--keep-rows", "--check"}, 2, "--check excludes --keep-rows", "--check 不能与 --keep-rows 一起使用"},
      {{"--keep-rows=no"},
       2,
       "--keep-rows takes no value; it was given \"no\"",
       "--keep-rows 不接受值，但给出了 \"no\""},
      {{"--port", "abc"}, 2, "--port: \"abc\" is not a port number", "--port：\"abc\" 不是端口号"},
      {{"--host", ""}, 2, "--host: The host name is empty", "--host：主机名为空"},
      {{"--host", "x://y"},
       2,
       "--host: The host name contains \"://\", which no host name has",
       "--host：主机名中含有 \"://\"，而任何主机名都不含它"},
      {{"--port", "70000"},
       1,
       "Port 70000 is outside the range 1 to 65535.",
       "端口 70000 不在 1 到 65535 的范围内."},
      {{"--port", "1"},
       1,
       " — 127.0.0.1, port 1.",
       "——主机 127.0.0.1，端口 1.",
       "Can't connect to server on '127.0.0.1' (111)"},
      // A refusal of --keep-rows (the server has no unique_no), and all it offers instead.
      {{"--port", port, "--keep-rows"},
       5,
       "Table velkarin.unique_no is not proven to be what --keep-rows brings back (a table whose definition "
       "file is lost while InnoDB still holds it); unique-no-repair --check tells its state.",
       "未能证实表 velkarin.unique_no 是 --keep-rows 能恢复的那种表（定义文件丢失，而 InnoDB 仍保有该表）；"
       "unique-no-repair --check 可查看它的状态。"},
  };
  const std::vector<std::string> chinese_usage = {
      "用法：unique-no-repair [--check [--json] | --keep-rows] [--host 主机]",
      "                       [--port 端口] | --help | --version"};
  for (const auto& c : cases) {
    for (const bool chinese : {false, true}) {
      std::vector<std::string> arguments{chinese ? "LC_ALL=zh_CN.UTF-8" : "LC_ALL=C.UTF-8", installed_};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      const auto result = Repair(arguments, "env");
      const std::string& expected = chinese ? c.chinese : c.english;
      EXPECT_EQ(result.exit_code, c.exit_code) << expected;
      const std::vector<std::string> lines = LinesOf(result.err.empty() ? result.out : result.err);
      ASSERT_FALSE(lines.empty()) << expected;
      const std::string program = c.exit_code == 2 ? "unique-no-repair: " : "";
      EXPECT_EQ(lines.front(), program + c.given + expected);
      if (c.exit_code == 2) {
        const std::vector<std::string> usage(lines.begin() + 1, lines.end());
        EXPECT_EQ(usage, chinese ? chinese_usage : LinesOf(kUsage)) << expected;
      }
      if (!chinese) continue;
      EXPECT_EQ(support::EnglishPhrase(lines.front().substr(program.size() + c.given.size())), std::nullopt)
          << lines.front();
      for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(support::EnglishPhrase(lines[i]), std::nullopt) << lines[i];
    }
  }
}

// A refused login's note on TLS, in each language: the server's words whole, the
// program's own after them.
TEST_F(CliTest, NotesAnUnencryptedRefusedLoginInTheLanguageOfTheLocale) {
  support::SqlSession admin(server_.port(), "mysql");
  admin.Execute("ALTER USER root@'127.0.0.1' IDENTIFIED BY 'another'");
  const std::string refused = "Access denied for user 'root'@'127.0.0.1' (using password: YES)";
  const auto english = Repair({"LC_ALL=C.UTF-8", installed_, "--port", server_.PortText()}, "env");
  EXPECT_EQ(english.exit_code, 1);
  EXPECT_EQ(english.err,
            refused + " — 127.0.0.1, port " + server_.PortText() +
                ". The connection was not encrypted (the server offers no TLS), and a server that "
                "requires a secure connection refuses every login without one in just these "
                "words.\n");
  const auto chinese = Repair({"LC_ALL=zh_CN.UTF-8", installed_, "--port", server_.PortText()}, "env");
  EXPECT_EQ(chinese.exit_code, 1);
  EXPECT_EQ(chinese.err,
            refused + "——主机 127.0.0.1，端口 " + server_.PortText() +
                "。连接未加密（服务器不提供 TLS）；要求安全连接的服务器拒绝未加密的登录时，说的正是这"
                "句话.\n");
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
  // The failed opening names the host and the port after an em dash (GB18030 A1AA),
  // in Chinese under a Chinese locale: "——主机 127.0.0.1，端口 N.".
  const std::string at = " 127.0.0.1, port " + busy_port + ".\n";
  const std::string at_in_gb18030 =
      "\xa1\xaa\xa1\xaa\xd6\xf7\xbb\xfa 127.0.0.1\xa3\xac\xb6\xcb\xbf\xda " + busy_port + ".\n";
  // The client library, ready for TLS, marks an error that came before any.
  const std::string unverified =
      "Received error packet before completion of TLS handshake. The authenticity of the following error "
      "cannot be verified: 1040 - ";
  const Case cases[] = {
      {"zh_CN.GB18030", "\xd0\xde\xb8\xb4\xcd\xea\xb3\xc9\xa3\xa1\n",
       unverified + "\xb7\xfe\xce\xf1\xc6\xf7\xc3\xa6: caf\xa8\xa6" + at_in_gb18030},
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

  // The refusal in Chinese: --port："数据库" 不是端口号。
  const auto refused = Repair({"LC_ALL=" + locale, installed_, "--port", host}, "env");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.starts_with("unique-no-repair: --port\xa3\xba\"" + host +
                                      "\" \xb2\xbb\xca\xc7\xb6\xcb\xbf\xda\xba\xc5\n"))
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

// The help in each language: the options and the exit codes, in lines that fit an
// 80-column console, counted as it shows them (two columns for a Chinese character).
TEST(CliUsage, HelpFitsAnEightyColumnConsoleInEachLanguage) {
  struct Case {
    const char* locale;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"C.UTF-8", {"Usage: unique-no-repair [OPTIONS]", "Options:", "Exit codes:"}},
      {"zh_CN.UTF-8",
       {"用法：unique-no-repair [选项]", "选项：", "--json 需要：--check", "退出码：", "临时数据库"}},
  };
  for (const auto& c : cases) {
    const auto help = support::RunProcess({"env", std::string("LC_ALL=") + c.locale, UNR_CLI_PATH, "--help"});
    EXPECT_EQ(help.exit_code, 0) << c.locale;
    for (const char* option : {"--host", "--port", "--check", "--json", "--keep-rows", "--version", "/check"})
      EXPECT_NE(help.out.find(option), std::string::npos) << c.locale << ": " << option << " is missing";
    for (const std::string& said : c.said)
      EXPECT_NE(help.out.find(said), std::string::npos) << c.locale << ": " << said << " is missing";
    for (const std::string& line : LinesOf(help.out)) {
      EXPECT_LE(repair::DisplayWidth(line), 80u) << c.locale << ": " << line;
      if (c.locale == std::string("zh_CN.UTF-8")) {
        EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << line;
      }
    }
  }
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

  const auto version = Repair({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "1.0.0\n");

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"stray"},
        std::vector<std::string>{"--port"}}) {
    const auto result = Repair(bad);
    EXPECT_EQ(result.exit_code, 2) << bad.front();
    EXPECT_TRUE(result.err.ends_with(kUsage)) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
