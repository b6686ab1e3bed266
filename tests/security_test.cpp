// What must hold whatever the operator types or the server says: the password never
// shows, the operator's text never reaches the server as SQL, the server's own text
// reaches the operator unchanged, and the command line shows a terminal the control
// characters of any text only escaped.
#include <mysqld_error.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/general_log.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/repair_fixture.h"

namespace {

namespace fs = std::filesystem;
using repair::DbError;

class SecurityTest : public support::RepairFixture {};

// The messages of the library and the server are checked for the password wherever
// a test provokes one (see Failure); this covers what the program itself prints.
TEST_F(SecurityTest, ThePasswordNeverShowsInTheProgramsOutput) {
  const support::SilentListener silent;
  const std::string password(repair::kPassword);
  struct Case {
    std::vector<std::string> arguments;
    std::string prepare;  // run by an administrator before the program
    std::string undo;
  };
  const std::string port = server_.PortText();
  const Case cases[] = {
      {{"--bogus"}, "", ""},
      {{"--port"}, "", ""},
      {{"stray"}, "", ""},
      {{"--help"}, "", ""},
      {{"--version"}, "", ""},
      {{"--port", "70000"}, "", ""},
      {{"--port", std::to_string(support::UnusedPort())}, "", ""},
      // The program's own connect bound, 15 s: the one slow case.
      {{"--port", std::to_string(silent.port())}, "", ""},
      {{"--host", "no-such-host.invalid", "--port", port}, "", ""},
      {{"--host", std::string(10'000, 'h'), "--port", port}, "", ""},
      {{"--host", "数据库服务器", "--port", port}, "", ""},
      {{"--host", "127.0.0.1;password=x", "--port", port}, "", ""},
      {{"--port", port},
       "ALTER USER root@'127.0.0.1' IDENTIFIED BY 'another'",
       "ALTER USER root@'127.0.0.1' IDENTIFIED BY '" + password + "'"},
      {{"--port", port}, "DROP DATABASE velkarin", "CREATE DATABASE velkarin"},
  };
  const std::string program = server_.ProgramPath("unique-no-repair");
  fs::copy_file(UNR_CLI_PATH, program);
  auto admin = Sql("mysql");
  for (const auto& c : cases) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const std::string shown = argv.back().substr(0, 40);
    if (!c.prepare.empty()) admin.Execute(c.prepare);
    const auto result = support::RunProcess(argv);
    if (!c.undo.empty()) admin.Execute(c.undo);

    // Said without the output, which would show the password once more.
    EXPECT_EQ(result.out.find(password), std::string::npos) << shown << ": the password shows on stdout";
    EXPECT_EQ(result.err.find(password), std::string::npos) << shown << ": the password shows on stderr";
    EXPECT_FALSE(result.out.empty() && result.err.empty()) << shown << ": nothing was said";
  }
}

using support::ReadGeneralLog;

// The server logs a statement without its final ";" and line end, and a script's
// lines as they came (CR LF).
std::string AsLogged(std::string statement) {
  while (!statement.empty() && std::string(";\r\n ").find(statement.back()) != std::string::npos) {
    statement.pop_back();
  }
  return statement;
}

TEST_F(SecurityTest, TheOperatorsTextNeverReachesTheServerAsSql) {
  const fs::path log = server_.LogStatements();
  auto admin = Sql("mysql");

  const std::string port = server_.PortText();
  struct Input {
    std::string host;
    std::string port_text;
  };
  const Input inputs[] = {
      {"127.0.0.1'; DROP DATABASE velkarin; --", port},
      {"127.0.0.1\"; DROP DATABASE velkarin; --", port},
      {"127.0.0.1`; DROP DATABASE velkarin; --", port},
      {"127.0.0.1\r\nDROP DATABASE velkarin", port},
      // Connector/C would take these as connection strings setting an init command.
      {"127.0.0.1;init-command=DROP DATABASE velkarin", port},
      {"host=127.0.0.1;init_command=DROP DATABASE velkarin", port},
      // Text that is not a number means port 3306, where a real server may listen: a
      // host that does not resolve keeps these runs away from it.
      {"no-such-host.invalid", "3306; DROP DATABASE velkarin"},
      {"no-such-host.invalid", port + "; DROP DATABASE velkarin"},
      {"127.0.0.1", port},  // this one reaches the server
  };
  for (const auto& input : inputs) {
    try {
      Run(input.host, input.port_text);
    } catch (const DbError& error) {
      EXPECT_EQ(std::string(error.what()).find(repair::kPassword), std::string::npos)
          << input.host.substr(0, 40) << ": the password shows";
    }
  }

  EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'velkarin'"),
            "1");
  const std::set<std::string> allowed{
      AsLogged("SET SESSION lock_wait_timeout=" + std::to_string(kRepairRunTimeouts.lock_wait.count())),
      AsLogged(std::string(repair::kNoEngineSubstitution)), AsLogged(std::string(repair::kRepairScript))};
  int scripts = 0;
  for (const auto& entry : ReadGeneralLog(log)) {
    if (entry.session == admin.Id()) continue;
    if (entry.command == "Query") {
      EXPECT_TRUE(allowed.count(AsLogged(entry.argument))) << "unexpected statement: " << entry.argument;
      scripts += AsLogged(entry.argument) == AsLogged(std::string(repair::kRepairScript));
    } else {
      EXPECT_TRUE(entry.command == "Connect" || entry.command == "Quit") << entry.command;
    }
    EXPECT_EQ(entry.argument.find("DROP DATABASE"), std::string::npos) << entry.argument;
  }
  EXPECT_EQ(scripts, 1) << "the log did not show the run that reached the server";
}

TEST_F(SecurityTest, TheServersOwnTextReachesTheOperatorByteForByte) {
  const std::string text = "<b>Tom & Jerry's \"unique_no\"</b> 表已锁定 <!-- -->";
  std::string literal;  // as an SQL string: a quote doubled
  for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);

  const DbError error = Failure([&] {
    Run("127.0.0.1", server_.PortText(), "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" + literal + "';\r\n");
  });
  EXPECT_EQ(error.Number(), static_cast<unsigned>(ER_SIGNAL_EXCEPTION));
  EXPECT_EQ(error.SqlState(), "45000");
  EXPECT_EQ(error.what(), text);
  ExpectTheNextRunRepairs("a script the server rejected");
}

// A server that turns the client away before the handshake names its error itself,
// and so can send what clears the screen, sets the window's title or moves the
// cursor; so can an argument that CLI11 quotes. Needs no server of its own.
TEST(TerminalText, ReachesTheTerminalWithItsControlCharactersEscaped) {
  const std::string hostile =
      "\x1b[2J\x1b]0;owned\x07\r\xc2\x9b"
      "31m\x9b"
      "0m \u202edeliaf\u2066";
  const std::string shown = R"(\x1b[2J\x1b]0;owned\x07\x0d\u009b31m\x9b0m \u202edeliaf\u2066)";
  const support::ErrorGreetingListener server(1040, "Too many connections" + hostile);
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string err;  // what stderr holds
  };
  const Case cases[] = {
      {{"--port", std::to_string(server.port())},
       1,
       "Too many connections" + shown + " — 127.0.0.1, port " + std::to_string(server.port()) + ".\n"},
      {{"stray" + hostile}, 2, "stray" + shown + "\n"},
      {{"--port", "1" + hostile}, 2, "\"1" + shown + "\" is not a port number\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{UNR_CLI_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = support::RunProcess(argv);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.err;
    // Printed as gtest quotes a string, escaped: the log is read on a terminal too.
    EXPECT_NE(result.err.find(c.err), std::string::npos) << ::testing::PrintToString(result.err);
    // ESC, BEL, CR, DEL and 0x9B (CSI, alone or in U+009B) are in neither output raw,
    // nor are U+202E and U+2066.
    for (const std::string& output : {result.out, result.err}) {
      EXPECT_EQ(output.find_first_of(std::string("\x1b\x07\r\x7f\x9b")), std::string::npos)
          << ::testing::PrintToString(output);
      for (const char* direction : {"\u202e", "\u2066"}) {
        EXPECT_EQ(output.find(direction), std::string::npos) << ::testing::PrintToString(output);
      }
    }
  }
}

// A server may ask for a login method of its choosing. One that asks a question
// ("dialog") would make the client library prompt on the terminal and send back what
// is typed, one that takes the password in clear ("mysql_clear_password") would get
// it: neither is one the application's servers use, so the opening refuses them at
// once, however the server asks (in its greeting or by a switch). Stdin stays open,
// so a prompt would wait for good: the bound on the wait shows it.
TEST(HostileServer, CannotMakeTheProgramPromptOrTakeThePasswordInClear) {
  const std::string prompt = "\x1b]0;pwned\x07\x1b[2J Enter your Windows password:";
  struct Case {
    std::string greeting_plugin;
    std::string switch_plugin;
    std::string switch_data;
  };
  const Case cases[] = {
      {"mysql_native_password", "dialog", "\x03" + prompt},  // a last question, shown as typed
      {"mysql_native_password", "dialog", "\x05" + prompt},  // a last password question
      {"dialog", "", ""},
      {"mysql_native_password", "mysql_clear_password", ""},
  };
  for (const auto& c : cases) {
    const std::string label = c.greeting_plugin + " then " + c.switch_plugin;
    const support::LoginSwitchListener server(c.greeting_plugin, c.switch_plugin, c.switch_data);
    support::ChildProcess program({UNR_CLI_PATH, "--port", std::to_string(server.port())}, "",
                                  support::Input::StaysOpen);
    support::ProcessResult result;
    try {
      // Well within the program's own bound on the opening, 15 s, which a prompt escapes.
      result = program.Wait(std::chrono::seconds(10));
    } catch (const std::runtime_error&) {
      ADD_FAILURE() << label << ": the program still waited after 10 s";
      continue;
    }
    EXPECT_EQ(result.exit_code, 1) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.err,
              "The server asked for a login method that this program does not use (it logs in with "
              "mysql_native_password,caching_sha2_password,client_ed25519 only) — 127.0.0.1, port " +
                  std::to_string(server.port()) + ".\n")
        << label;
    EXPECT_EQ(server.Received().find(repair::kPassword), std::string::npos)
        << label << ": the password was sent";
  }
}

}  // namespace
