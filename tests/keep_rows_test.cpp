// unique-no-repair --keep-rows run as a process beside a throwaway server's ValtuMySQL
// folder: a damaged table holding rows comes back whole and stays so after a restart,
// leaving nothing behind; every state where that would not be safe is refused with
// nothing changed, in the folder, in the table or through any statement that writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db_error.h"
#include "support/files.h"
#include "support/general_log.h"
#include "support/process.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"

namespace {

namespace fs = std::filesystem;
using support::SqlSession;

constexpr const char* kScratch = "unique_no_keep_rows_scratch";

// The repair script's table, holding rows the application issued past the counter a
// repair sets: 60001 to 60003, then the damage adds 60004.
constexpr const char* kRepairsTable =
    "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no bigint(20) NOT NULL AUTO_INCREMENT, "
    "PRIMARY KEY (unique_no)) ENGINE=InnoDB AUTO_INCREMENT=55723 DEFAULT CHARSET=latin1";

void InsertRows(SqlSession& admin) {
  admin.Execute(
      "INSERT INTO velkarin.unique_no (id, unique_no) VALUES ('a', 60001), ('b', 60002), ('c', 60003)");
}

std::string Digest(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

class KeepRowsTest : public ::testing::Test {
 protected:
  support::ThrowawayServer server_;
  SqlSession admin_{server_.port(), "mysql"};
  std::string installed_ = server_.ProgramPath("unique-no-repair");

  void SetUp() override { fs::copy_file(UNR_CLI_PATH, installed_); }

  support::ProcessResult KeepRows() {
    return support::RunProcess({installed_, "--keep-rows", "--port", server_.PortText()});
  }

  // The data folder's entries and velkarin's files, each by its size and a hash of
  // its bytes (a failure then shows no megabytes of them).
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(server_.DatabaseFolder().parent_path()))
      files["data/" + entry.path().filename().string()] = "";
    for (const auto& entry : fs::directory_iterator(server_.DatabaseFolder()))
      files[entry.path().filename().string()] =
          fs::is_symlink(entry.symlink_status()) ? "link" : Digest(support::ReadFile(entry.path()));
    return files;
  }

  // On a session of its own, which a restart of the server does not end.
  std::string Rows() {
    std::string rows;
    for (const auto& row : SqlSession(server_.port(), "mysql")
                               .Query("SELECT id, unique_no FROM velkarin.unique_no ORDER BY unique_no"))
      rows += row[0] + "=" + row[1] + " ";
    return rows;
  }

  bool ScratchLeft() {
    SqlSession admin(server_.port(), "mysql");
    return !admin.Query(std::string("SHOW DATABASES LIKE '") + kScratch + "'").empty() ||
           fs::exists(server_.DatabaseFolder().parent_path() / kScratch) ||
           admin.Scalar(
               std::string("SELECT COUNT(*) FROM information_schema.INNODB_SYS_TABLES WHERE NAME LIKE '") +
               kScratch + "/%'") != "0";
  }
};

TEST_F(KeepRowsTest, BringsTheDamagedTableBackWithEveryRowAndItsCounter) {
  admin_.Execute(kRepairsTable);
  InsertRows(admin_);
  server_.Damage();
  const auto before = Files();

  const auto result = KeepRows();
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "修复完成！\nRows kept: 4.\nHighest unique_no: 60004.\nNext counter: 60005.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Rows(), "a=60001 b=60002 c=60003 issued before the damage=60004 ");
  EXPECT_FALSE(ScratchLeft());
  auto after = Files();
  EXPECT_TRUE(after.count("unique_no.frm"));
  after.erase("unique_no.frm");
  EXPECT_EQ(after, before) << "another file than unique_no.frm changed or appeared";

  server_.Restart();
  EXPECT_EQ(Rows(), "a=60001 b=60002 c=60003 issued before the damage=60004 ");
  SqlSession admin(server_.port(), "mysql");
  EXPECT_EQ(admin.Query("CHECK TABLE velkarin.unique_no").back()[3], "OK");
  admin.Execute("INSERT INTO velkarin.unique_no (id) VALUES ('after')");
  EXPECT_EQ(admin.Scalar("SELECT unique_no FROM velkarin.unique_no WHERE id = 'after'"), "60005");
  EXPECT_FALSE(ScratchLeft());
}

// What a run stopped between making the scratch table and copying its definition
// leaves (the server killed there, and started again): a second run drops it and
// brings the table back.
TEST_F(KeepRowsTest, ASecondRunClearsWhatAStoppedRunLeft) {
  admin_.Execute(kRepairsTable);
  InsertRows(admin_);
  server_.Damage();
  admin_.Execute(std::string("CREATE DATABASE ") + kScratch);
  admin_.Execute(std::string("CREATE TABLE ") + kScratch +
                 ".unique_no (`id` varchar(32) NOT NULL, `unique_no` bigint(20) NOT NULL AUTO_INCREMENT, "
                 "PRIMARY KEY (`unique_no`)) ENGINE=InnoDB AUTO_INCREMENT=55723 DEFAULT CHARSET=latin1");
  server_.Kill();
  server_.Restart();

  const auto result = KeepRows();
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "The scratch database unique_no_keep_rows_scratch, left by an earlier run of --keep-rows, was "
            "dropped.\n修复完成！\nRows kept: 4.\nHighest unique_no: 60004.\nNext counter: 60005.\n");
  EXPECT_EQ(Rows(), "a=60001 b=60002 c=60003 issued before the damage=60004 ");
  EXPECT_FALSE(ScratchLeft());
}

// The definition the server makes from the script must be recorded as InnoDB records
// the damaged table: a server that now makes tables of another row format (COMPACT)
// does not. The scratch database made to find that out is dropped again.
TEST_F(KeepRowsTest, ADefinitionTheServerMakesOtherwiseIsNotPlaced) {
  admin_.Execute(kRepairsTable);
  InsertRows(admin_);
  server_.Damage();
  admin_.Execute("SET GLOBAL innodb_default_row_format = 'compact'");
  const auto files = Files();

  const auto result = KeepRows();
  EXPECT_EQ(result.exit_code, 6) << result.out << result.err;
  EXPECT_TRUE(result.out.starts_with(
      "The definition this server makes from the repair's script is not recorded "
      "by InnoDB as unique_no is: its rows would be read wrongly. Nothing was placed.\nThe "
      "scratch database unique_no_keep_rows_scratch was dropped again.\n"))
      << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Files(), files);
  EXPECT_FALSE(ScratchLeft());
  EXPECT_EQ(admin_.Query("SHOW TABLES FROM velkarin LIKE 'unique\\_no'").size(), 0u);
}

// Needs no server: the arguments are read before any connection.
TEST(KeepRowsUsage, HelpNamesItsExitCodesAndItIsNoCheck) {
  const auto help = support::RunProcess({UNR_CLI_PATH, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--keep-rows"), std::string::npos) << help.out;
  for (const char* said : {"5 to 11  --keep-rows refused and changed nothing", "10 the scratch database\n",
                           "unique_no_keep_rows_scratch holds something else"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said << " is missing from:\n" << help.out;
  }
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--keep-rows", "--check"}, std::vector<std::string>{"--keep-rows", "--json"},
        std::vector<std::string>{"--keep-rows=yes"}}) {
    std::vector<std::string> argv{UNR_CLI_PATH};
    argv.insert(argv.end(), bad.begin(), bad.end());
    const auto result = support::RunProcess(argv);
    EXPECT_EQ(result.exit_code, 2) << bad.back() << result.err;
    EXPECT_EQ(result.out, "");
  }
}

struct RefusalCase {
  const char* name;
  void (*arrange)(const support::ThrowawayServer&, SqlSession&);
  int exit_code;
  std::string says;  // the first line
};

// A damaged table first made by `create`, with rows.
void DamagedAs(const support::ThrowawayServer& server, SqlSession& admin, const std::string& create) {
  admin.Execute(create);
  InsertRows(admin);
  server.Damage();
}

const RefusalCase kRefusals[] = {
    {"IntForBigint",
     [](const support::ThrowawayServer& s, SqlSession& a) {
       DamagedAs(
           s, a,
           "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no int NOT NULL AUTO_INCREMENT, "
           "PRIMARY KEY (unique_no)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
     },
     6,
     "InnoDB's record of unique_no differs from the repair's definition: a definition file made from the "
     "repair's script would read its rows wrongly.\n"},
    {"Utf8",
     [](const support::ThrowawayServer& s, SqlSession& a) {
       DamagedAs(s, a,
                 "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no bigint NOT NULL "
                 "AUTO_INCREMENT, PRIMARY KEY (unique_no)) ENGINE=InnoDB DEFAULT CHARSET=utf8");
     },
     6, "InnoDB's record of unique_no differs"},
    {"Absent", [](const support::ThrowawayServer&, SqlSession&) {}, 5,
     "Table velkarin.unique_no is not proven to be what --keep-rows brings back"},
    {"ScratchDatabaseHoldsSomethingElse",
     [](const support::ThrowawayServer& s, SqlSession& a) {
       DamagedAs(s, a, kRepairsTable);
       a.Execute(std::string("CREATE DATABASE ") + kScratch);
       a.Execute(std::string("CREATE TABLE ") + kScratch + ".notes (note text) ENGINE=InnoDB");
     },
     10,
     "The database unique_no_keep_rows_scratch exists and holds what --keep-rows does not leave behind: it "
     "is "
     "not this program's to drop.\n"},
    // A link at unique_no.frm, to nowhere: the server finds no definition, and the copy
    // would neither replace nor follow it.
    {"UniqueNoFrmPresent",
     [](const support::ThrowawayServer& s, SqlSession& a) {
       DamagedAs(s, a, kRepairsTable);
       fs::create_symlink(s.folder() / "nowhere.frm", s.DatabaseFolder() / "unique_no.frm");
     },
     9, "A unique_no.frm already lies in velkarin's folder"},
};

class KeepRowsRefusalTest : public KeepRowsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(KeepRowsRefusalTest, RefusesAndChangesNothing) {
  const RefusalCase& c = GetParam();
  c.arrange(server_, admin_);
  const auto files = Files();
  const auto log = server_.LogStatements();

  const auto result = KeepRows();
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  EXPECT_TRUE(result.out.starts_with(c.says)) << result.out;
  EXPECT_NE(result.out.find("\nNothing was changed.\n"), std::string::npos) << result.out;
  EXPECT_NE(
      result.out.find("unique-no-repair without --keep-rows brings the table back empty: its rows are lost "
                      "and its counter goes back to 55723"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Files(), files);
  const std::set<unsigned long> tests_own{admin_.Id()};
  int statements = 0;
  for (const auto& entry : support::ReadGeneralLog(log)) {
    if (tests_own.count(entry.session) || entry.command != "Query") continue;
    ++statements;
    const bool reads = entry.argument.starts_with("SELECT ") || entry.argument.starts_with("SHOW ") ||
                       entry.argument.starts_with("SET SESSION lock_wait_timeout=");
    EXPECT_TRUE(reads) << "a statement that may change something: " << entry.argument;
  }
  EXPECT_GT(statements, 0);
}

INSTANTIATE_TEST_SUITE_P(States, KeepRowsRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& state) { return state.param.name; });

}  // namespace
