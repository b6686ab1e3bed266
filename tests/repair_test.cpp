// RunRepair against a real MariaDB server of the tests' own.
#include "run_repair.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port_text.h"
#include "repair_settings.h"
#include "support/repair_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using repair::DbError;
using support::ReadFile;
using support::WriteFile;

// Adds one check of the repaired table to support::RepairFixture. Every test that expects a run to
// succeed uses it.
class RepairTest : public support::RepairFixture {
 protected:
  // Looks for each expected part within the SHOW CREATE TABLE text, so other clauses and their
  // order do not matter. Then checks that the table is empty and that the first insert gets 55723,
  // which proves the counter and not just the clause.
  void ExpectRepairedTable() {
    auto sql = Sql();
    // The first row's second column holds the CREATE TABLE text. at() throws instead of reading
    // past an empty result.
    const std::string definition = sql.Query("SHOW CREATE TABLE unique_no").at(0).at(1);
    for (const char* part :
         {"`id` varchar(32) NOT NULL", "`unique_no` bigint(20) NOT NULL AUTO_INCREMENT",
          "PRIMARY KEY (`unique_no`)", "ENGINE=InnoDB", "AUTO_INCREMENT=55723", "DEFAULT CHARSET=latin1"}) {
      EXPECT_NE(definition.find(part), std::string::npos) << part << " missing from\n" << definition;
    }
    EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM unique_no"), "0");
    sql.Execute("INSERT INTO unique_no (id) VALUES ('first')");
    EXPECT_EQ(sql.Scalar("SELECT unique_no FROM unique_no WHERE id = 'first'"), "55723");
  }
};

TEST_F(RepairTest, CreatesTheTableEmptyWithItsCounterAt55723) {
  Run();
  ExpectRepairedTable();
  EXPECT_TRUE(con_.Connected());
}

TEST_F(RepairTest, BringsBackATableWhoseDefinitionFileIsLost) {
  Run();
  // After the damage, the server both reports the table missing and refuses to create it as
  // existing. That pair of failures is the state the second Run must repair.
  server_.Damage();
  auto sql = Sql();
  EXPECT_EQ(Failure([&] { sql.Execute("SELECT * FROM unique_no"); }).Number(), ER_NO_SUCH_TABLE);
  const DbError create = Failure([&] {
    sql.Execute(
        "CREATE TABLE unique_no (`id` varchar(32) NOT NULL, `unique_no` bigint(20) NOT NULL "
        "AUTO_INCREMENT, PRIMARY KEY (`unique_no`)) ENGINE=InnoDB");
  });
  // Only the word "exists" is checked, so the exact wording of the server's message does not
  // matter.
  EXPECT_NE(std::string(create.what()).find("exists"), std::string::npos) << create.what();

  Run();
  ExpectRepairedTable();
}

TEST_F(RepairTest, LeavesAnExistingDefinitionFileAsItWasAndStillRunsTheScript) {
  // The CR LF ending makes any rewrite or line-end conversion of the file show in the byte
  // comparison below.
  const std::string planted = "a definition the server already has\r\n";
  WriteFile(target_, planted);

  // An explicit script takes the place of the repair script. A script_ran table afterwards proves
  // the script ran although the copy was skipped.
  Run("127.0.0.1", server_.PortText(), "CREATE TABLE script_ran (x int);\r\n");

  EXPECT_EQ(ReadFile(target_), planted);
  EXPECT_EQ(Sql().Scalar("SELECT COUNT(*) FROM script_ran"), "0");
}

TEST_F(RepairTest, WithoutASourceCopiesNothingAndTheScriptDecides) {
  // With brda.frm gone there is nothing to copy to target_, yet the run still executes its script.
  fs::remove(server_.DatabaseFolder() / "brda.frm");

  Run("127.0.0.1", server_.PortText(), "CREATE TABLE script_ran (x int);\r\n");
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_EQ(Sql().Scalar("SELECT COUNT(*) FROM script_ran"), "0");

  // A later full run still repairs, so a run without a source leaves nothing in the way.
  Run();
  ExpectRepairedTable();
}

TEST_F(RepairTest, ASecondRunReopensTheConnectionAndEmptiesTheTableAgain) {
  Run();
  // mysql_thread_id is the server's id for the session, so a different id after the second Run
  // means a new connection.
  const unsigned long first_session = mysql_thread_id(con_.Handle());
  // These three rows must be gone after the second run, and the next insert must still get 55723,
  // so the counter is reset as well.
  Sql().Execute("INSERT INTO unique_no (id) VALUES ('a'), ('b'), ('c')");

  Run();
  EXPECT_NE(mysql_thread_id(con_.Handle()), first_session);
  ExpectRepairedTable();
}

TEST_F(RepairTest, ARejectedStatementIsRaisedAndLeavesTheConnectionOpenAndUsable) {
  // The middle statement misspells CREATE. The first statement must have run and the third must
  // not, so execution stops at the first rejected statement.
  const DbError error = Failure([&] {
    Run("127.0.0.1", server_.PortText(),
        "CREATE TABLE first_ran (x int);\r\nCRATE TABLE `broken` (x int);\r\n"
        "CREATE TABLE third_ran (x int);\r\n");
  });
  EXPECT_EQ(error.Number(), ER_PARSE_ERROR);
  EXPECT_EQ(error.SqlState(), "42000");
  // The server quotes the text near the error, which names which of the three statements failed.
  EXPECT_NE(std::string(error.what()).find("near 'CRATE TABLE `broken`"), std::string::npos) << error.what();

  EXPECT_TRUE(con_.Connected());
  EXPECT_TRUE(fs::exists(target_));
  auto sql = Sql();
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME = 'first_ran'"), "1");
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME = 'third_ran'"), "0");

  // Still in step with the server: no "commands out of sync".
  qry1_.SQL = "SELECT 1";
  // Reusing qry1_ after the failure checks the statement runner as well as con_.
  EXPECT_NO_THROW(qry1_.Execute());
}

TEST_F(RepairTest, LocalhostReachesThePortOverTcp) {
  Run("localhost", server_.PortText());
  // A TCP/IP host info shows that "localhost" did not make the client library choose a local
  // socket.
  EXPECT_STREQ(mysql_get_host_info(con_.Handle()), "localhost via TCP/IP");
  ExpectRepairedTable();
}

TEST_F(RepairTest, TakesNoConfigurationFromTheEnvironmentOrOptionFiles) {
  // Every planted setting points away from the test server, so reading any one of them would make
  // the run fail.
  support::TempFolder home;
  std::ofstream(home.path() / ".my.cnf")
      << "[client]\nport=1\npassword=wrong\nprotocol=socket\nuser=nobody\n";
  const std::pair<const char*, std::string> variables[] = {{"HOME", home.path().string()},
                                                           {"MYSQL_PWD", "wrong"},
                                                           {"MYSQL_TCP_PORT", "1"},
                                                           {"MYSQL_UNIX_PORT", "/nonexistent.sock"},
                                                           {"MYSQL_HOST", "no-such-host.invalid"},
                                                           {"USER", "nobody"}};
  // Absence is saved as nullopt, so each variable is afterwards either put back or unset.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const auto& [name, value] : variables) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

  Run("localhost", server_.PortText());
  // Restored before the check, so the checking session sees the original environment.
  for (const auto& [name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  ExpectRepairedTable();
}

TEST_F(RepairTest, TheHostReachesTheConnectionAsTyped) {
  // The leading blank is kept: the connection holds the host as typed, the error quotes it, and no
  // copy reaches target_ after the failed connection.
  const DbError error = Failure([&] { Run(" 127.0.0.1", server_.PortText()); });
  EXPECT_EQ(con_.Server, " 127.0.0.1");
  EXPECT_NE(std::string(error.what()).find("' 127.0.0.1'"), std::string::npos) << error.what();
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(RepairTest, PortsOutsideTheTcpRangeAreRefusedBeforeAnyTraffic) {
  // Each text parses as a number (-1, 0, 70000, and $FFFFFFFF read as -1) but lies outside 1 to
  // 65535.
  for (const char* port_text : {"-1", "0", "70000", "$FFFFFFFF"}) {
    const DbError error = Failure([&] { Run("127.0.0.1", port_text); });
    // Built from ReadPort, so "$FFFFFFFF" is expected to be reported as port -1.
    EXPECT_EQ(error.what(),
              "Port " + std::to_string(repair::ReadPort(port_text)) + " is outside the range 1 to 65535")
        << port_text;
    EXPECT_FALSE(con_.Connected()) << port_text;
    EXPECT_FALSE(fs::exists(target_)) << port_text;
  }
}

// The script runs only on the connection the run has just opened.
TEST_F(RepairTest, RefusesAStatementRunnerOnAnotherConnection) {
  repair::TMyConnection other;
  // Two wrong runners are tried, one bound to a separate connection object and one bound to none.
  // Both are refused before con_ connects or anything is copied.
  for (repair::TMyConnection* connection : {&other, static_cast<repair::TMyConnection*>(nullptr)}) {
    repair::TMyQuery runner{connection, {}};
    const DbError error = Failure([&] {
      repair::RunRepair({.host = "127.0.0.1",
                         .port_text = server_.PortText(),
                         .script = std::string(repair::kRepairScript),
                         .executable_path = server_.ProgramPath()},
                        con_, runner);
    });
    EXPECT_EQ(error.Number(), DbError::kLayerError);
    EXPECT_EQ(error.what(), std::string("The statement runner qry1 does not use the connection con"));
    EXPECT_FALSE(con_.Connected());
    EXPECT_FALSE(fs::exists(target_));
  }
}

// A server that cannot make InnoDB tables and whose sql_mode allows the substitution
// would make the script's table a MyISAM one with a mere warning: the repair must fail
// with the server's own message instead of reporting success.
TEST(RepairOnAServerWithoutInnoDB, FailsInsteadOfCreatingATableOfAnotherEngine) {
  // Enforcing MyISAM makes InnoDB unavailable, and an empty --sql-mode= clears
  // NO_ENGINE_SUBSTITUTION globally.
  const support::ThrowawayServer server({"--enforce-storage-engine=MyISAM", "--sql-mode="});
  repair::TMyConnection con;
  repair::TMyQuery qry1{&con, {}};
  try {
    repair::RunRepair({.host = "127.0.0.1",
                       .port_text = server.PortText(),
                       .script = std::string(repair::kRepairScript),
                       .executable_path = server.ProgramPath()},
                      con, qry1);
    // Reaching this line means RunRepair returned without throwing, which counts as a failure
    // instead of a silent pass.
    ADD_FAILURE() << "the repair reported success";
  } catch (const DbError& error) {
    // This error with NO_ENGINE_SUBSTITUTION in its text shows that the run set the mode for its
    // own session despite the empty global sql_mode.
    EXPECT_EQ(error.Number(), static_cast<unsigned>(ER_OPTION_PREVENTS_STATEMENT)) << error.what();
    EXPECT_NE(std::string(error.what()).find("NO_ENGINE_SUBSTITUTION"), std::string::npos) << error.what();
  }
  // The runner holds the repair script, so the failure came from running it and not from an
  // earlier step.
  EXPECT_EQ(qry1.SQL, repair::kRepairScript);
  // A separate session confirms that no unique_no table of any engine was left in velkarin.
  EXPECT_EQ(support::SqlSession(server.port())
                .Scalar("SELECT COUNT(*) FROM information_schema.TABLES "
                        "WHERE TABLE_SCHEMA = 'velkarin' AND TABLE_NAME = 'unique_no'"),
            "0");
}

}  // namespace
