// unique-no-repair --check run as a process, installed beside a throwaway server's
// ValtuMySQL folder: what it reports for each state of the table, and that it changes
// nothing, neither in the folder nor in the table nor through any statement it sends.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db_error.h"
#include "support/files.h"
#include "support/general_log.h"
#include "support/language.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using support::SqlSession;

// What a case sets up on its server, and the session it may leave open, and a thread
// that may wait in a statement of its own for the application's lock.
struct Setting {
  const support::ThrowawayServer& server;
  SqlSession& admin;
  std::optional<SqlSession>& application;
  std::optional<std::jthread>& waiting;
};

// The table as a repair would leave it, with three numbers issued: 55723 to 55725.
void CreateTableWithRows(const Setting& s) {
  s.admin.Execute(
      "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no bigint NOT NULL AUTO_INCREMENT, "
      "PRIMARY KEY (unique_no)) ENGINE=InnoDB AUTO_INCREMENT=55723");
  s.admin.Execute("INSERT INTO velkarin.unique_no (id) VALUES ('a'), ('b'), ('c')");
}

struct CheckCase {
  const char* name;
  // Sets the state up; returns what the report must say beyond `says`, when that
  // depends on the run (a session's id).
  std::vector<std::string> (*arrange)(const Setting&);
  bool refused_port;  // run against a port nothing listens on
  int exit_code;
  std::vector<std::string> says;  // parts of stdout (whole lines end in "\n")
  std::string err;
  std::vector<std::string> options = {};  // beside --check and --port
  bool as_another_user = false;           // run as nobody, who may not look into the server's folders
  std::vector<std::string> never_says = {};
};

const CheckCase kCases[] = {
    {"HealthyTableWithRows",
     [](const Setting& s) {
       CreateTableWithRows(s);
       return std::vector<std::string>{};
     },
     false,
     0,
     {"Table velkarin.unique_no: usable.\nRows: 3.\nNext counter: 55726.\nHighest unique_no: 55725.\n",
      "A repair drops these 3 rows and sets the counter back to 55723: the numbers 55723 to 55725 would be "
      "issued a second time.\n",
      "The folder below this program is the server's own (seen through the server's process).\n",
      "Other sessions using velkarin: none.\n", "Verdict: no repair needed.\n"},
     ""},
    {"DamagedTable",
     [](const Setting& s) {
       s.server.Damage();
       return std::vector<std::string>{};
     },
     false,
     3,
     {"Table velkarin.unique_no: damaged: the server says it does not exist, while InnoDB still holds it.\n",
      "unique_no.frm: missing; a repair copies brda.frm to it.\n",
      "InnoDB's record of unique_no matches the repair's definition: --keep-rows brings the table back with "
      "its rows and its counter.\n",
      "Verdict: a repair is needed and should work.\n"},
     ""},
    {"AbsentTable",
     [](const Setting&) { return std::vector<std::string>{}; },
     false,
     3,
     {"Table velkarin.unique_no: absent: neither the server nor InnoDB knows it.\n",
      "Verdict: a repair is needed and should work.\n"},
     ""},
    // The reverse damage: InnoDB's file of a dropped table is back, with no table.
    {"StrayTablespace",
     [](const Setting& s) {
       CreateTableWithRows(s);
       const fs::path ibd = s.server.DatabaseFolder() / "unique_no.ibd";
       const std::string content = support::ReadFile(ibd);
       s.admin.Execute("DROP TABLE velkarin.unique_no");
       support::WriteFile(ibd, content);
       return std::vector<std::string>{};
     },
     false,
     3,
     {"Table velkarin.unique_no: absent: neither the server nor InnoDB knows it.\n",
      "unique_no.ibd: present, with no table in InnoDB: the server refuses to create the table while it "
      "is there.\n",
      "Verdict: a repair is needed but will not work as things stand: unique_no.ibd lies in the server's "
      "folder without a table, and the server refuses to create the table while it is there (it has to be "
      "moved away first).\n"},
     ""},
    {"BrdaIsMyIsam",
     [](const Setting& s) {
       s.admin.Execute("ALTER TABLE velkarin.brda ENGINE=MyISAM");
       s.server.Damage();
       return std::vector<std::string>{};
     },
     false,
     3,
     {"brda.frm: present, the definition of a MyISAM table.\n",
      "Verdict: a repair is needed but will not work as things stand: brda.frm is the definition of a "
      "MyISAM table, so its copy cannot help: DROP TABLE would remove the copy and leave InnoDB's table, "
      "and CREATE TABLE would find it still there.\n"},
     ""},
    // The application in the middle of a transaction on the table. The test's own
    // session uses another database, so that this one is the only other session shown.
    {"AnotherSessionHoldsATransaction",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.application.emplace(s.server.port());
       s.application->Execute("START TRANSACTION");
       s.application->Execute("SELECT * FROM unique_no FOR UPDATE");
       return std::vector<std::string>{"Other sessions using velkarin: 1.\nSession " +
                                       std::to_string(s.application->Id()) + ": user root, host 127.0.0.1:"};
     },
     false,
     0,
     {", with an open transaction.\n",
      "If an open transaction has used unique_no, a repair now would wait 15 seconds for it and then fail.\n",
      "Verdict: no repair needed.\n"},
     ""},
    // A session that has locked the table is no finding about its definition: nothing
    // waits on the lock, and nothing is advised.
    {"TableLockedByAnotherSession",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.application.emplace(s.server.port());
       s.application->Execute("LOCK TABLES unique_no WRITE");
       return std::vector<std::string>{};
     },
     false,
     1,
     {"Table velkarin.unique_no: in use: another session holds or awaits a lock on it, so it was not read.\n",
      "The server does not say which session holds the lock.\n",
      "Verdict: whether a repair is needed cannot be told: another session holds or awaits a lock on "
      "unique_no "
      "(run the check again once it is free).\n"},
     "",
     {},
     false,
     {"cannot read", "unique_no.frm away", "Rows:"}},
    {"View",
     [](const Setting& s) {
       s.admin.Execute("CREATE VIEW velkarin.unique_no AS SELECT id, no AS unique_no FROM velkarin.brda");
       return std::vector<std::string>{};
     },
     false,
     3,
     {"Table velkarin.unique_no: a view, not a table; a repair cannot drop it.\n",
      "Verdict: a repair is needed but will not work as things stand: unique_no is a view, which DROP TABLE "
      "does "
      "not drop, so CREATE TABLE finds the name taken.\n"},
     "",
     {},
     false,
     {"usable", "Rows:"}},
    // The program's account loses the right to write on a read-only server.
    {"ReadOnlyServer",
     [](const Setting& s) {
       s.server.Damage();
       s.admin.Execute("SET GLOBAL read_only = 1");
       s.admin.Execute("REVOKE READ_ONLY ADMIN ON *.* FROM 'root'@'127.0.0.1'");
       return std::vector<std::string>{};
     },
     false,
     3,
     {"The server is read-only (read_only) for accounts without the right to bypass it.\n",
      "Verdict: a repair is needed but will not work as things stand: the server is read-only (read_only) "
      "and "
      "refuses this account's DROP and CREATE.\n"},
     ""},
    // MariaDB makes a database's folder 0700: an operator other than the server's
    // account may not look into it, nor at the server's process.
    {"OperatorMayNotLookIntoTheFolder",
     [](const Setting& s) {
       s.server.Damage();
       return std::vector<std::string>{};
     },
     false,
     3,
     {"/ValtuMySQL/data/velkarin/ (present, but this program may not look into it)\n",
      "Whether the folder below this program is the server's cannot be told: this program cannot find or "
      "look "
      "into the server's process.\n",
      "Verdict: a repair is needed; whether it would work cannot be told: if the folder below this program "
      "is "
      "the server's and the repair copies a brda.frm that is not an InnoDB table's definition, a repair will "
      "not work: "},
     "",
     {},
     true,
     {"missing", "not the server's:", "brda.frm:"}},
    // A refusal is no finding about the table: what was refused is said, and no file
    // is to be touched. The account's global rights change for its next login only,
    // so the test's own session keeps them.
    {"AccountMayNotSelectTheTable",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.admin.Execute("REVOKE SELECT ON *.* FROM 'root'@'127.0.0.1'");
       return std::vector<std::string>{};
     },
     false,
     1,
     {"This account's grants give it DROP and CREATE on velkarin.unique_no, which a repair needs.\n",
      "Table velkarin.unique_no: could not be read, because the server answered: SELECT command denied to "
      "user "
      "'root'@'127.0.0.1' for table `velkarin`.`unique_no`\n",
      "Verdict: whether a repair is needed cannot be told: the server refused or interrupted the reading of "
      "unique_no, which says nothing of the table's state.\n"},
     "",
     {},
     false,
     {"cannot read it", "unique_no.frm away", "damaged"}},
    // The server lists only the tables the account has a right on: a healthy table the
    // account may not see is not damaged, and the rights a repair lacks are named.
    {"AccountWithTheProcessRightOnly",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.admin.Execute("REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'root'@'127.0.0.1'");
       // SUPER and a right on mysql for the test's own logging, which logs in as the
       // same account: neither is a right on velkarin's tables.
       s.admin.Execute("GRANT PROCESS, SUPER ON *.* TO 'root'@'127.0.0.1'");
       s.admin.Execute("GRANT SELECT ON mysql.* TO 'root'@'127.0.0.1'");
       // The login chooses velkarin, which takes a right on something in it.
       s.admin.Execute("GRANT SELECT ON velkarin.brda TO 'root'@'127.0.0.1'");
       return std::vector<std::string>{};
     },
     false,
     1,
     {"This account's grants lack DROP and CREATE on velkarin.unique_no, which a repair needs.\n",
      "Table velkarin.unique_no: could not be read, because the server answered: SHOW command denied to user "
      "'root'@'127.0.0.1' for table `velkarin`.`unique_no`\n",
      "Verdict: whether a repair is needed cannot be told: the server refused or interrupted the reading of "
      "unique_no, which says nothing of the table's state; this account lacks DROP and CREATE on "
      "velkarin.unique_no, and the server refuses the repair's DROP TABLE or CREATE TABLE without them.\n"},
     "",
     {},
     false,
     {"damaged", "should work"}},
    // What the repair's copy leaves when the script then fails: the server serves
    // unique_no through brda's definition.
    {"LeftoverOfAFailedRepair",
     [](const Setting& s) {
       s.server.Damage();
       fs::copy_file(s.server.DatabaseFolder() / "brda.frm", s.server.DatabaseFolder() / "unique_no.frm");
       return std::vector<std::string>{};
     },
     false,
     3,
     {"Table velkarin.unique_no: usable.\nIt is not the table a repair creates (InnoDB; id varchar(32), "
      "unique_no bigint): its columns are id varchar(32), no bigint(20).\nIts columns and keys are those of "
      "brda, line for line.\nIts rows were not read: the server would read them through brda's definition, "
      "which is not the table's own.\n",
      "unique_no.frm: present, byte for byte a copy of brda.frm; a repair leaves it as it is.\n",
      "Verdict: a repair is needed (the server serves unique_no through brda's definition, as a repair that "
      "failed after copying brda.frm to unique_no.frm leaves it; a repair drops that table and creates "
      "unique_no anew) and should work.\n"},
     ""},
    // The same left by a real repair, refused by a read-only server after its copy.
    {"RepairFailedOnAReadOnlyServer",
     [](const Setting& s) {
       s.server.Damage();
       s.admin.Execute("SET GLOBAL read_only = 1");
       s.admin.Execute("REVOKE READ_ONLY ADMIN ON *.* FROM 'root'@'127.0.0.1'");
       const auto repair =
           support::RunProcess({s.server.ProgramPath("unique-no-repair"), "--port", s.server.PortText()});
       EXPECT_EQ(repair.exit_code, 1) << repair.out << repair.err;
       return std::vector<std::string>{};
     },
     false,
     3,
     {"unique_no.frm: present, byte for byte a copy of brda.frm; a repair leaves it as it is.\n",
      "Verdict: a repair is needed (the server serves unique_no through brda's definition, as a repair that "
      "failed after copying brda.frm to unique_no.frm leaves it; a repair drops that table and creates "
      "unique_no anew) but will not work as things stand: the server is read-only (read_only) and refuses "
      "this account's DROP and CREATE.\n"},
     "",
     {},
     false,
     {"no repair needed"}},
    {"Json",
     [](const Setting& s) {
       CreateTableWithRows(s);
       return std::vector<std::string>{};
     },
     false,
     0,
     {"{\n  \"exit_code\": 0,\n", "\"servers_own\": \"yes\",", "\"rows\": 3,", "\"state\": \"usable\"",
      "\"verdict\": \"not_needed\"\n}\n"},
     "",
     {"--json"}},
    // The column is there, without a positive number in it.
    {"ColumnWithoutPositiveNumber",
     [](const Setting& s) {
       s.admin.Execute(
           "CREATE TABLE velkarin.unique_no (id varchar(32), unique_no varchar(20)) ENGINE=InnoDB");
       s.admin.Execute("INSERT INTO velkarin.unique_no VALUES ('a', NULL), ('b', '-5'), ('c', 'abc')");
       return std::vector<std::string>{};
     },
     false,
     0,
     {"Rows: 3.\nNext counter: none shown.\nHighest unique_no: none, the column holds no positive number.\n",
      "A repair drops these 3 rows and sets the counter back to 55723.\n"},
     "",
     {},
     false,
     {"no column"}},
    // A column of text holds numbers as the server reads them, compared as numbers.
    {"ColumnOfText",
     [](const Setting& s) {
       s.admin.Execute(
           "CREATE TABLE velkarin.unique_no (id varchar(32), unique_no varchar(20)) ENGINE=InnoDB");
       s.admin.Execute("INSERT INTO velkarin.unique_no VALUES ('a', 'abc'), ('b', '9'), ('c', '60000')");
       return std::vector<std::string>{};
     },
     false,
     0,
     {"Highest unique_no: 60000.\n",
      "A repair drops these 3 rows and sets the counter back to 55723: the numbers 55723 to 60000 would be "
      "issued a second time.\n"},
     "",
     {},
     false,
     {"no column"}},
    // Names that differ in letter case only are different tables here
    // (lower_case_table_names=0, Linux's default).
    {"TableOfAnotherLetterCase",
     [](const Setting& s) {
       s.admin.Execute(
           "CREATE TABLE velkarin.UNIQUE_NO (id varchar(32) NOT NULL, unique_no bigint NOT NULL "
           "AUTO_INCREMENT, PRIMARY KEY (unique_no)) ENGINE=InnoDB AUTO_INCREMENT=55723");
       return std::vector<std::string>{};
     },
     false,
     3,
     {"Table velkarin.unique_no: absent: neither the server nor InnoDB knows it.\nTable velkarin.UNIQUE_NO: "
      "its "
      "name differs from unique_no in letter case only; this server (lower_case_table_names=0) tells letter "
      "case apart: it is another table, which a repair leaves as it is.\n",
      "Verdict: a repair is needed and should work.\n"},
     "",
     {},
     false,
     {"damaged"}},
    // A plain SELECT in an open transaction holds the table until the transaction ends,
    // whatever the session's database; MariaDB without metadata_lock_info does not say
    // which tables a transaction holds.
    {"SessionOfAnotherDatabaseInATransaction",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.application.emplace(s.server.port(), "mysql");
       s.application->Execute("START TRANSACTION");
       s.application->Execute("SELECT * FROM velkarin.unique_no");
       const std::string id = std::to_string(s.application->Id());
       return std::vector<std::string>{
           "Other sessions with an open transaction or a lock on unique_no, whatever their database: "
           "1.\nSession " +
               id + ": user root, host 127.0.0.1:",
           ", database mysql, Sleep for ",
           "Whether session " + id + " holds a lock on unique_no the server does not say.\n"};
     },
     false,
     0,
     {"Other sessions using velkarin: none.\n", ", with an open transaction.\n",
      "If an open transaction has used unique_no, a repair now would wait 15 seconds for it and then fail.\n",
      "Verdict: no repair needed.\n"},
     ""},
    // While one transaction waits for another's row lock, InnoDB's lock view names
    // both: each holds the table open, whatever its database.
    {"SessionsOfAnotherDatabaseInALockWait",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.application.emplace(s.server.port(), "mysql");
       s.application->Execute("START TRANSACTION");
       s.application->Execute("SELECT * FROM velkarin.unique_no FOR UPDATE");
       s.waiting.emplace([port = s.server.port()] {
         try {
           SqlSession waiter(port, "mysql");
           waiter.Execute("START TRANSACTION");
           waiter.Execute("SELECT * FROM velkarin.unique_no WHERE unique_no = 55723 FOR UPDATE");
         } catch (const repair::DbError&) {
           // Its wait ends when the application's session does, or at its bound.
         }
       });
       // Asked of the status, which is live: InnoDB's lock views are refreshed only
       // once they have not been read for a tenth of a second.
       EXPECT_TRUE(support::WaitUntil(
           [&] {
             return s.admin.Scalar(
                        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                        "WHERE VARIABLE_NAME = 'INNODB_ROW_LOCK_CURRENT_WAITS'") == "1";
           },
           std::chrono::seconds(15)))
           << "the second transaction did not come to wait";
       return std::vector<std::string>{"Session " + std::to_string(s.application->Id()) +
                                       ": user root, host 127.0.0.1:"};
     },
     false,
     1,
     {"The server names only some of the sessions that hold or await a lock on it (below).\n",
      "Other sessions with an open transaction or a lock on unique_no, whatever their database: 2.\n",
      ", with an open transaction. It holds a lock on unique_no.\nSession "},
     "",
     {},
     false,
     {"Whether session", "The server does not say"}},
    {"RefusedPort",
     [](const Setting& s) {
       CreateTableWithRows(s);
       return std::vector<std::string>{};
     },
     true,
     1,
     {},
     "Can't connect to server on '127.0.0.1' (111) — 127.0.0.1, port "},
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// What a check could have changed: each file of the database folder, byte for byte,
// and the table as the server and InnoDB show it, row for row.
struct Snapshot {
  std::map<std::string, std::string> files;
  std::vector<std::string> table;
};

using support::ReadGeneralLog;

// A throwaway server with the command line installed beside it, and the sessions a
// case's arrangement may leave open.
class InstalledCheck : public ::testing::Test {
 protected:
  support::ThrowawayServer server_;
  SqlSession admin_{server_.port(), "mysql"};
  // Ends after the application's session, whose lock it may wait for.
  std::optional<std::jthread> waiting_;
  std::optional<SqlSession> application_;
  std::string installed_ = server_.ProgramPath("unique-no-repair");

  void SetUp() override { fs::copy_file(UNR_CLI_PATH, installed_); }
};

class CheckTest : public InstalledCheck, public ::testing::WithParamInterface<CheckCase> {
 protected:
  Snapshot Take() {
    // InnoDB writes changed pages out when it sees fit: all of them are written first,
    // so that a page written later cannot pass for a change the check made.
    admin_.Execute("SET GLOBAL innodb_max_dirty_pages_pct = 0");
    EXPECT_TRUE(support::WaitUntil(
        [&] {
          return admin_.Scalar(
                     "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                     "WHERE VARIABLE_NAME = 'INNODB_BUFFER_POOL_PAGES_DIRTY'") == "0";
        },
        std::chrono::seconds(30)))
        << "InnoDB kept changed pages unwritten";
    Snapshot snapshot;
    for (const auto& file : fs::directory_iterator(server_.DatabaseFolder())) {
      snapshot.files[file.path().filename().string()] = support::ReadFile(file.path());
    }
    for (const char* sql :
         {"SHOW CREATE TABLE velkarin.unique_no", "SELECT * FROM velkarin.unique_no ORDER BY unique_no",
          "SELECT NAME, SPACE FROM information_schema.INNODB_SYS_TABLES "
          "WHERE NAME LIKE 'velkarin/%' ORDER BY NAME"}) {
      try {
        for (const auto& row : admin_.Query(sql)) {
          std::string line;
          for (const auto& value : row) line += value + "\t";
          snapshot.table.push_back(line);
        }
      } catch (const repair::DbError& error) {
        snapshot.table.push_back(std::to_string(error.Number()));
      }
    }
    return snapshot;
  }
};

TEST_P(CheckTest, ReportsTheTableAndChangesNothing) {
  const CheckCase& c = GetParam();
  std::vector<std::string> says = c.says;
  for (std::string& part : c.arrange({server_, admin_, application_, waiting_}))
    says.push_back(std::move(part));

  const Snapshot before = Take();
  const fs::path log = server_.LogStatements();
  const std::string port = c.refused_port ? std::to_string(support::UnusedPort()) : server_.PortText();
  std::vector<std::string> argv{installed_, "--check", "--port", port};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  if (c.as_another_user) {
    ASSERT_TRUE(support::RunningAsRoot())
        << "this case runs the program as the user nobody (setpriv): run the "
           "tests as root";
    fs::permissions(installed_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    argv = support::AsUnprivilegedUser(argv);
  }
  const auto result = support::RunProcess(argv);
  const Snapshot after = Take();

  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  // A failure's message, which ends in the port, starts with c.err.
  if (c.err.empty()) {
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
  for (const std::string& part : says) {
    EXPECT_NE(result.out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << result.out;
  }
  for (const std::string& part : c.never_says) {
    EXPECT_EQ(result.out.find(part), std::string::npos) << "says: " << part << "\nin:\n" << result.out;
  }
  for (const auto& [name, content] : after.files) {
    EXPECT_TRUE(before.files.count(name) && before.files.at(name) == content)
        << name << " changed or appeared";
  }
  EXPECT_EQ(before.files.size(), after.files.size()) << "a file of the database folder went";
  EXPECT_EQ(before.table, after.table);

  // Every statement of the check only reads; opening the connection sets the
  // session's own lock wait, as for a repair, and the check shortens it.
  const std::set<unsigned long> tests_own{admin_.Id(), application_ ? application_->Id() : 0};
  int statements = 0;
  for (const auto& entry : ReadGeneralLog(log)) {
    if (tests_own.count(entry.session) || entry.command != "Query") continue;
    ++statements;
    const bool reads = entry.argument.starts_with("SELECT ") || entry.argument.starts_with("SHOW ") ||
                       entry.argument.starts_with("SET SESSION lock_wait_timeout=");
    EXPECT_TRUE(reads) << "a statement that may change something: " << entry.argument;
  }
  EXPECT_EQ(statements > 0, !c.refused_port) << statements << " statements logged";
}

INSTANTIATE_TEST_SUITE_P(States, CheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& state) { return state.param.name; });

// The report in the operator's language: Chinese under a Chinese locale, in the
// locale's charset, English under C as it always was; the JSON the same in both.
struct LanguageCase {
  const char* name;
  void (*arrange)(const Setting&);
  int exit_code;
  std::vector<std::string> chinese;  // whole lines of the report under zh_CN
  std::vector<std::string> english;  // the same lines under C
};

const LanguageCase kLanguageCases[] = {
    {"UsableWithRows",
     CreateTableWithRows,
     0,
     {"修复会删除这 3 行，并把计数器重置为 55723：编号 55723 到 55725 将被重复发放。", "结论：无需修复。"},
     {"A repair drops these 3 rows and sets the counter back to 55723: the numbers 55723 to 55725 would be "
      "issued a second time.",
      "Verdict: no repair needed."}},
    {"Damaged",
     [](const Setting& s) { s.server.Damage(); },
     3,
     {"表 velkarin.unique_no：已损坏，服务器说它不存在，而它仍在 InnoDB 中。",
      "InnoDB 中 unique_no 的记录与修复所用的表定义一致：--keep-rows 可以恢复该表，并保留行和计数器。",
      "结论：需要修复，修复应能成功。"},
     {"Table velkarin.unique_no: damaged: the server says it does not exist, while InnoDB still holds it.",
      "InnoDB's record of unique_no matches the repair's definition: --keep-rows brings the table back with "
      "its "
      "rows and its counter.",
      "Verdict: a repair is needed and should work."}},
    {"Absent",
     [](const Setting&) {},
     3,
     {"表 velkarin.unique_no：不存在，服务器和 InnoDB 中都没有它。"},
     {"Table velkarin.unique_no: absent: neither the server nor InnoDB knows it."}},
    {"InUse",
     [](const Setting& s) {
       CreateTableWithRows(s);
       s.application.emplace(s.server.port());
       s.application->Execute("LOCK TABLES unique_no WRITE");
     },
     1,
     {"表 velkarin.unique_no：使用中，另一个会话持有或正在等待它的锁，因此没有读取它。",
      "结论：无法判断是否需要修复：另一个会话持有或正在等待 unique_no 上的锁（锁释放后请再次运行检查）。"},
     {"Table velkarin.unique_no: in use: another session holds or awaits a lock on it, so it was not read.",
      "Verdict: whether a repair is needed cannot be told: another session holds or awaits a lock on "
      "unique_no "
      "(run the check again once it is free)."}},
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

// `text` from one charset to another; nothing where it is not valid in the first.
std::optional<std::string> Converted(const std::string& text, const char* from, const char* to) {
  const iconv_t conversion = iconv_open(to, from);
  if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  std::string out(text.size() * 4 + 16, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const bool whole = iconv(conversion, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(conversion);
  if (!whole || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CheckLanguageTest : public InstalledCheck, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void SetUp() override {
    InstalledCheck::SetUp();
    for (const char* locale : {"zh_CN.UTF-8", "zh_CN.GB18030"}) {
      const locale_t installed = newlocale(LC_ALL_MASK, locale, locale_t{});
      ASSERT_NE(installed, locale_t{})
          << "The locale " << locale << " is missing: bash scripts/install-deps.sh generates it";
      freelocale(installed);
    }
  }

  // `--check` and `options` under LC_ALL=`locale`.
  support::ProcessResult Check(const std::string& locale, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{"env",     "LC_ALL=" + locale, installed_,
                                  "--check", "--port",           server_.PortText()};
    argv.insert(argv.end(), options.begin(), options.end());
    return support::RunProcess(argv);
  }
};

TEST_P(CheckLanguageTest, ReportsInTheLocalesLanguageAndCharset) {
  const LanguageCase& c = GetParam();
  c.arrange({server_, admin_, application_, waiting_});

  const auto chinese = Check("zh_CN.UTF-8");
  EXPECT_EQ(chinese.exit_code, c.exit_code) << chinese.out << chinese.err;
  for (const std::string& line : c.chinese) {
    EXPECT_NE(chinese.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n"
                                                                << chinese.out;
  }
  for (const std::string& line : Lines(chinese.out)) {
    EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << line;
  }

  // A GB18030 terminal is given GB18030: it reads as the same Chinese.
  const auto gb18030 = Check("zh_CN.GB18030");
  EXPECT_EQ(gb18030.exit_code, c.exit_code) << gb18030.err;
  const auto decoded = Converted(gb18030.out, "GB18030", "UTF-8");
  ASSERT_TRUE(decoded.has_value()) << "not GB18030:\n" << gb18030.out;
  for (const std::string& line : c.chinese) {
    EXPECT_NE(gb18030.out.find(*Converted(line, "UTF-8", "GB18030") + "\n"), std::string::npos) << line;
  }

  // Scripts run under C: the English of before, in ASCII.
  const auto english = Check("C");
  EXPECT_EQ(english.exit_code, c.exit_code) << english.err;
  for (const std::string& line : c.english) {
    EXPECT_NE(english.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n"
                                                                << english.out;
  }
  EXPECT_TRUE(std::all_of(english.out.begin(), english.out.end(), [](char b) { return (b & 0x80) == 0; }))
      << english.out;

  // The JSON is the same whatever the language, but for the seconds a session has
  // taken, which go on between the runs.
  const std::regex seconds(R"("seconds": \d+)");
  const auto json_c = Check("C", {"--json"});
  const auto json_chinese = Check("zh_CN.UTF-8", {"--json"});
  EXPECT_EQ(json_c.exit_code, c.exit_code);
  EXPECT_EQ(json_chinese.exit_code, c.exit_code);
  EXPECT_EQ(std::regex_replace(json_chinese.out, seconds, "\"seconds\": N"),
            std::regex_replace(json_c.out, seconds, "\"seconds\": N"));
}

INSTANTIATE_TEST_SUITE_P(States, CheckLanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& state) {
                           return state.param.name;
                         });

// A reading the server interrupts says nothing of the table. The healthy table's
// reading waits behind another session's request for a write lock, itself waiting for a
// transaction that has read the table, until the server's max_statement_time ends it,
// ahead of the check's own lock wait of a second: the table is reported as not read,
// with the server's words, and nothing is advised.
TEST(CheckInterrupted, AnInterruptedReadingIsNoFinding) {
  support::ThrowawayServer server;
  SqlSession admin(server.port(), "mysql");
  admin.Execute(
      "CREATE TABLE velkarin.unique_no (id varchar(32) NOT NULL, unique_no bigint NOT NULL AUTO_INCREMENT, "
      "PRIMARY KEY (unique_no)) ENGINE=InnoDB AUTO_INCREMENT=55723");
  admin.Execute("INSERT INTO velkarin.unique_no (id) VALUES ('a'), ('b'), ('c')");
  const std::string installed = server.ProgramPath("unique-no-repair");
  fs::copy_file(UNR_CLI_PATH, installed);

  SqlSession transaction(server.port());
  transaction.Execute("START TRANSACTION");
  transaction.Execute("SELECT COUNT(*) FROM unique_no");
  // Sessions opened from now on, the check's among them, take the server's limit.
  SqlSession locker(server.port(), "velkarin",
                    {std::chrono::seconds(5), std::chrono::seconds(60), std::chrono::seconds(90)});
  admin.Execute("SET GLOBAL max_statement_time = 0.5");
  const fs::path log = server.LogStatements();
  std::jthread lock([&] {
    try {
      locker.Execute("LOCK TABLES unique_no WRITE");
      locker.Execute("UNLOCK TABLES");
    } catch (const repair::DbError& error) {
      ADD_FAILURE() << "the lock request failed: " << error.what();
    }
  });
  ASSERT_TRUE(support::WaitUntil([&] {
    return admin.Scalar(
               "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
               "WHERE STATE = 'Waiting for table metadata lock' AND INFO LIKE 'LOCK TABLES%'") == "1";
  })) << "the lock request did not wait";

  const auto result = support::RunProcess({installed, "--check", "--port", server.PortText()});
  transaction.Execute("COMMIT");
  lock.join();

  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  for (const char* part :
       {"Table velkarin.unique_no: could not be read, because the server answered: Query execution was "
        "interrupted (max_statement_time exceeded)\n",
        "Verdict: whether a repair is needed cannot be told: the server refused or interrupted the reading "
        "of "
        "unique_no, which says nothing of the table's state.\n"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << result.out;
  }
  for (const char* part : {"cannot read it", "unique_no.frm away", "damaged"}) {
    EXPECT_EQ(result.out.find(part), std::string::npos) << "says: " << part << "\nin:\n" << result.out;
  }
  EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM velkarin.unique_no"), "3");
  const std::set<unsigned long> tests_own{admin.Id(), transaction.Id(), locker.Id()};
  for (const auto& entry : ReadGeneralLog(log)) {
    if (tests_own.count(entry.session) || entry.command != "Query") continue;
    const bool reads = entry.argument.starts_with("SELECT ") || entry.argument.starts_with("SHOW ") ||
                       entry.argument.starts_with("SET SESSION lock_wait_timeout=");
    EXPECT_TRUE(reads) << "a statement that may change something: " << entry.argument;
  }
}

// Needs no server: the arguments are read before any connection.
TEST(CheckUsage, HelpShowsTheCheckAndBadUsageIsRefused) {
  const auto help = support::RunProcess({UNR_CLI_PATH, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--check"), std::string::npos) << help.out;
  const auto bad = support::RunProcess({UNR_CLI_PATH, "--check", "--port", "abc"});
  EXPECT_EQ(bad.exit_code, 2) << bad.err;
  EXPECT_EQ(bad.out, "");
}

}  // namespace
