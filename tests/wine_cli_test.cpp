// The Windows build of unique-no-repair, run under Wine from a copy placed beside the
// server's ValtuMySQL folder, against the same real server as the Linux tests. Its
// output has Windows line ends; the checks read them as "\n".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "message_text.h"
#include "repair_settings.h"
#include "support/certificate.h"
#include "support/files.h"
#include "support/installation.h"
#include "support/language.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"
#include "support/windows_build.h"

namespace {

namespace fs = std::filesystem;

std::string WithUnixLineEnds(std::string text) { return std::regex_replace(text, std::regex("\r+\n"), "\n"); }

class WindowsCliTest : public ::testing::Test {
 protected:
  const fs::path built_ = support::WindowsProgram("unique-no-repair.exe");
  support::ThrowawayServer server_;
  fs::path installed_ = server_.folder() / "unique-no-repair.exe";

  void SetUp() override {
    ASSERT_FALSE(HasFailure());
    fs::copy_file(built_, installed_);
  }

  support::ProcessResult Repair(std::vector<std::string> arguments, const fs::path& program = {}) {
    auto result = support::RunProcess(support::UnderWine(program.empty() ? installed_ : program, arguments));
    result.out = WithUnixLineEnds(result.out);
    result.err = WithUnixLineEnds(result.err);
    return result;
  }
};

// As Windows' own programs do, it answers /? with its help, and a usage error lists
// every way to call it.
TEST_F(WindowsCliTest, AnswersSlashQuestionMarkWithItsHelp) {
  const auto help = Repair({"/?"});
  EXPECT_EQ(help.exit_code, 0) << help.err;
  for (const char* option : {"--check", "--json", "--host", "--port", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << "the help lacks " << option << ":\n" << help.out;
  }
  const auto bad = Repair({"/x"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.err,
            "unique-no-repair: The following argument was not expected: /x\n"
            "Usage: unique-no-repair [--check [--json] | --keep-rows] [--host HOST]\n"
            "                        [--port PORT] | --help | --version\n");
}

// On a Windows whose interface language is Chinese (Wine run in a Chinese locale) the
// help and the program's own words are Chinese, the library's stay as they came; on
// an English one they are English.
TEST_F(WindowsCliTest, SpeaksTheInterfaceLanguage) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string english;  // the start of what it writes (to stdout, or else to stderr)
    std::string chinese;
    std::string given = {};  // the library's words the line starts with
  };
  const Case cases[] = {
      {{"/?"},
       0,
       "Drops and re-creates the table unique_no of the database velkarin, empty,\n",
       "删除数据库 velkarin 中的表 unique_no，再重新创建为空表，计数器从 55723 开始；\n"},
      {{"--port", "abc"},
       2,
       "unique-no-repair: --port: \"abc\" is not a port number\n",
       "unique-no-repair: --port：\"abc\" 不是端口号\n"},
      {{"--port", "1"},
       1,
       " — 127.0.0.1, port 1.\n",
       "——主机 127.0.0.1，端口 1.\n",
       "Can't connect to server on '127.0.0.1' (10061)"},
      // Windows' forms of a value attached: a flag's refused as "--check=false" is, an
      // empty one read as empty, both before anything runs.
      {{"/check:false"},
       2,
       "unique-no-repair: /check takes no value; it was given \"false\"\n",
       "unique-no-repair: /check 不接受值，但给出了 \"false\"\n"},
      {{"/host:", "--port", "1"},
       2,
       "unique-no-repair: --host: The host name is empty\n",
       "unique-no-repair: --host：主机名为空\n"},
      // The check's report, every line of it.
      {{"--check", "--port", server_.PortText()}, 3, "Server: ", "服务器版本："},
  };
  for (const auto& c : cases) {
    for (const bool chinese : {false, true}) {
      std::vector<std::string> command = support::UnderWine(installed_, c.arguments);
      if (chinese) command.insert(command.begin(), {"env", "UNR_WINE_LOCALE=zh_CN.UTF-8"});
      auto result = support::RunProcess(command);
      const std::string said = WithUnixLineEnds(result.out.empty() ? result.err : result.out);
      const std::string& expected = chinese ? c.chinese : c.english;
      EXPECT_EQ(result.exit_code, c.exit_code) << expected;
      EXPECT_TRUE(said.starts_with(c.given + expected)) << said;
      if (!chinese) continue;
      std::istringstream lines(said.substr(c.given.size()));
      for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << line;
        EXPECT_LE(repair::DisplayWidth(line), 80u) << line;
      }
    }
  }
}

// The check's JSON from the Windows build. The host is loopback, and the server's data
// folder, a Linux path, names under Wine (drive Z: is the root) the very folder below
// the program; but the server is no Windows process, so nothing proves the folder its
// own, as nothing would prove it for a port forward to another machine.
TEST_F(WindowsCliTest, ChecksAsJson) {
  server_.Damage();
  const auto result = Repair({"--check", "--json", "--port", server_.PortText()});
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_EQ(result.err, "");
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["table"]["state"], "damaged");
  EXPECT_EQ(json["folder"]["brda_frm"], "definition");
  EXPECT_EQ(json["folder"]["servers_own"], "cannot_tell");
  EXPECT_EQ(json["folder"]["servers_own_basis"], "process_not_visible");
  EXPECT_EQ(json["verdict"], "needed_should_work");
  EXPECT_EQ(json["exit_code"], 3);
  const auto report = Repair({"--check", "--port", server_.PortText()});
  EXPECT_NE(
      report.out.find("Whether the folder below this program is the server's cannot be told: this program "
                      "cannot find or look into the server's process."),
      std::string::npos)
      << report.out;
}

// --keep-rows from the Windows build. Under Wine the server is no Windows process, so
// nothing proves the folder below the program its own (as for a port forward to
// another machine): the check says the rows cannot be kept for that reason, and the
// run refuses with its own exit code, changing nothing. The rows are kept on Linux,
// where the folder is proven (keep_rows_test).
TEST_F(WindowsCliTest, KeepsTheRowsOnlyWhereTheFolderIsProvenTheServers) {
  support::SqlSession admin(server_.port(), "mysql");
  admin.Execute(
      "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no bigint(20) NOT NULL "
      "AUTO_INCREMENT, "
      "PRIMARY KEY (unique_no)) ENGINE=InnoDB AUTO_INCREMENT=55723 DEFAULT CHARSET=latin1");
  admin.Execute("INSERT INTO velkarin.unique_no (id, unique_no) VALUES ('a', 60001), ('b', 60002)");
  server_.Damage();

  const auto check = Repair({"--check", "--json", "--port", server_.PortText()});
  EXPECT_EQ(check.exit_code, 3) << check.err;
  EXPECT_EQ(nlohmann::json::parse(check.out)["keep_rows"]["verdict"], "folder_not_servers");

  const auto kept = Repair({"--keep-rows", "--port", server_.PortText()});
  EXPECT_EQ(kept.exit_code, 8) << kept.err;
  EXPECT_TRUE(
      kept.out.starts_with("The folder below this program is not proven to be the server's own data "
                           "folder"))
      << kept.out;
  EXPECT_NE(kept.out.find("Nothing was changed.\n"), std::string::npos) << kept.out;
  EXPECT_FALSE(fs::exists(server_.DatabaseFolder() / "unique_no.frm"));
  EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                         "'unique_no_keep_rows_scratch'"),
            "0");
}

// On a console the text is written as UTF-16, so it reads right whatever the code
// page; bytes written as they are would be read in that code page and garble.
TEST_F(WindowsCliTest, ShowsChineseOnAConsoleWhateverItsCodePage) {
  for (const char* code_page : {"437", "936", "65001"}) {
    // `script` gives Wine a terminal, which Wine makes the program's console.
    const std::string command = "bash '" UNR_WINE_RUN_SCRIPT "' cmd /c 'chcp " + std::string(code_page) +
                                " >nul & " + support::AsWindowsPath(installed_) + " --port " +
                                server_.PortText() + "'";
    const auto result = support::RunProcess({"script", "-qec", command, "/dev/null"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // The terminal's own control sequences and carriage returns aside.
    const std::string shown =
        WithUnixLineEnds(std::regex_replace(result.out, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), ""));
    EXPECT_EQ(shown, "修复完成！\n") << "code page " << code_page;
  }
}

// Started in a console of its own, as Explorer starts it on a double-click ("start"
// makes one), without arguments it repairs nothing and says so in that console (which
// the test cannot read); with any argument it runs. Under Wine the console's input
// is no keyboard, so the wait for Enter ends at once; and its screen may refuse the
// program's lines, which the program then reports with exit code 4 (the completion
// message could not be written): the repair itself is what this case proves.
TEST_F(WindowsCliTest, InAConsoleOfItsOwnRunsOnlyWithArguments) {
  server_.Damage();
  const auto clicked = support::RunProcess(
      support::UnderWine("start", {"/wait", "/unix", installed_.string()}), "", std::chrono::seconds(60));
  EXPECT_EQ(clicked.exit_code, 2) << clicked.err;
  EXPECT_FALSE(fs::exists(server_.DatabaseFolder() / "unique_no.frm"));

  const auto started = support::RunProcess(
      support::UnderWine("start", {"/wait", "/unix", installed_.string(), "--port", server_.PortText()}), "",
      std::chrono::seconds(60));
  EXPECT_TRUE(started.exit_code == 0 || started.exit_code == 4) << started.exit_code << started.err;
  support::ExpectTheTableIsRepaired(server_.port());
}

// The Windows build's client library allows the same login methods only: a server
// that asks for a prompt or for the password in clear is refused at once.
TEST(WindowsLogin, RefusesTheMethodsThatWouldPromptOrSendThePasswordInClear) {
  const fs::path program = support::WindowsProgram("unique-no-repair.exe");
  for (const char* method : {"dialog", "mysql_clear_password"}) {
    const support::LoginSwitchListener server("mysql_native_password", method, "\x03Password:");
    support::ChildProcess run(support::UnderWine(program, {"--port", std::to_string(server.port())}), "",
                              support::Input::StaysOpen);
    const auto result = run.Wait(std::chrono::seconds(60));
    EXPECT_EQ(result.exit_code, 1) << method;
    EXPECT_EQ(WithUnixLineEnds(result.err),
              "The server asked for a login method that this program does not use (it logs in with "
              "mysql_native_password,caching_sha2_password,client_ed25519 only) — 127.0.0.1, port " +
                  std::to_string(server.port()) + ".\n")
        << method;
    EXPECT_EQ(server.Received().find(repair::kPassword), std::string::npos)
        << method << ": the password was sent";
  }
}

// A server that requires a secure connection, with a certificate nobody signed: the
// Windows build logs in over TLS (Windows' own, Schannel) all the same.
TEST(WindowsTls, RepairsOnAServerThatRequiresASecureConnection) {
  const fs::path built = support::WindowsProgram("unique-no-repair.exe");
  const support::SelfSignedCertificate certificate;
  std::vector<std::string> options = certificate.ServerOptions();
  options.push_back("--require-secure-transport=ON");
  const support::ThrowawayServer server(options);
  server.Damage();
  const fs::path installed = server.folder() / "unique-no-repair.exe";
  fs::copy_file(built, installed);

  const auto result = support::RunProcess(support::UnderWine(installed, {"--port", server.PortText()}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(WithUnixLineEnds(result.out), "修复完成！\n");
  support::ExpectTheTableIsRepaired(server.port());
}

// A server whose TLS Windows will not agree to (an old MySQL with TLS 1.0 and 1.1 only):
// the Windows build logs in without TLS, as it did before it asked for it.
TEST(WindowsTls, IsLeftWhereTheServersTlsCannotBeAgreed) {
  const fs::path program = support::WindowsProgram("unique-no-repair.exe");
  const support::TlsRefusingServer server;
  const auto result =
      support::RunProcess(support::UnderWine(program, {"--port", std::to_string(server.port())}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(WithUnixLineEnds(result.out), "修复完成！\n");
  EXPECT_EQ(server.AskedForTls(), 1);
  EXPECT_EQ(server.LoggedIn(), 1);
}

// MySQL 8.0's full caching_sha2_password login without TLS: the Windows build sends the
// password encrypted for the server's RSA key with Windows' own RSA, as the Linux build
// does with OpenSSL. Where the system cannot encrypt so (Wine 8's bcrypt has no OAEP
// padding), the message says so.
TEST(WindowsLogin, SendsThePasswordEncryptedForTheServersKeyOrSaysWhyItCannot) {
  const fs::path program = support::WindowsProgram("unique-no-repair.exe");
  const support::Sha2FullLoginServer server(repair::kPassword);
  const auto result =
      support::RunProcess(support::UnderWine(program, {"--port", std::to_string(server.port())}));
  if (result.exit_code == 0) {
    EXPECT_EQ(WithUnixLineEnds(result.out), "修复完成！\n");
    EXPECT_EQ(server.LoggedIn(), 1);
    return;
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(
      WithUnixLineEnds(result.err),
      "The server asked for caching_sha2_password's full login, which without TLS sends the password "
      "encrypted for the server's RSA key, and this system cannot encrypt so (RSA with OAEP padding). A "
      "server that offers TLS needs no such encryption, nor does one that has let this account in since "
      "it started — 127.0.0.1, port " +
          std::to_string(server.port()) + ".\n");
}

}  // namespace
