// The check's judgement, server-free: facts as servers gave them (MariaDB 10.11 here,
// MySQL 5.5.62 and 5.6.24 as measured on real ones, states a test server cannot take)
// and the verdict and reasons they lead to; then how the report and the JSON word them.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check_json.h"
#include "check_report.h"
#include "judgement.h"

namespace {

using namespace table_check;
using C = Condition;

constexpr const char* kMariaDb1011 = "10.11.19-MariaDB-0+deb12u1";
constexpr const char* kMySql55 = "5.5.62";
constexpr const char* kMySql56 = "5.6.24";

// A server at `version` whose unique_no is in `state`, with the folder below the
// program proven to be the server's and holding brda.frm of an InnoDB table.
CheckFacts Facts(const char* version, TableState state) {
  CheckFacts facts;
  facts.host = "127.0.0.1";
  facts.server.version_text = version;
  facts.server.datadir = "/srv/ValtuMySQL/data/";
  facts.server.read_only = false;
  facts.table.state = state;
  if (state == TableState::Damaged) facts.table.innodb_holds_table = true;
  if (state == TableState::Absent) facts.table.innodb_holds_table = false;
  if (state == TableState::Usable) {
    facts.table.engine = "InnoDB";
    facts.table.columns = {{"id", "varchar(32)"}, {"unique_no", "bigint(20)"}};
  }
  facts.folder.state = FolderState::Open;
  facts.folder.path = "/srv/ValtuMySQL/data/velkarin/";
  facts.folder.brda = FileState::Definition;
  facts.folder.brda_engine_type = kInnoDbEngineType;
  facts.folder.ownership = Ownership::Own;
  facts.folder.ownership_basis = OwnershipBasis::ServerProcess;
  facts.lock_wait = std::chrono::seconds(15);
  facts.account.repair_rights = std::vector<std::string>{"CREATE", "DROP"};
  facts.account.other_grants = false;
  return facts;
}

// What a repair that failed after its copy leaves: the server serves unique_no
// through brda.frm.
void ServedThroughBrda(CheckFacts& f) {
  f.table.columns = {{"id", "varchar(32)"}, {"no", "bigint(20)"}};
  f.table.shaped_as_brda = true;
  f.folder.target = FileState::Present;
  f.folder.target_is_brda_copy = true;
}
// An account with the PROCESS right only: it may not see unique_no.
void OnlyProcessRight(CheckFacts& f) {
  f.table.error = "SHOW command denied to user 'root'@'127.0.0.1' for table `velkarin`.`unique_no`";
  f.account.repair_rights = std::vector<std::string>{};
}
void BrdaIsMyIsam(CheckFacts& f) { f.folder.brda_engine_type = kMyIsamEngineType; }
void NoBrda(CheckFacts& f) { f.folder.brda = FileState::Missing; }
// A server without INNODB_SYS_TABLES (5.5: error 1109): the table is only "not seen".
void InnoDbUnread(CheckFacts& f) {
  f.table.state = TableState::Missing;
  f.table.innodb_holds_table.reset();
}
// An operator who may not look into the server's 0700 folder, nor at its process.
void FolderClosed(CheckFacts& f) {
  f.folder.state = FolderState::Closed;
  f.folder.brda = f.folder.target = f.folder.tablespace = FileState::Unknown;
  f.folder.ownership = Ownership::CannotTell;
  f.folder.ownership_basis = OwnershipBasis::ProcessNotVisible;
}

struct JudgementCase {
  const char* name;
  const char* version;
  TableState state;
  std::function<void(CheckFacts&)> change;
  Verdict verdict;
  std::vector<Reason> reasons;
};

const JudgementCase kJudgementCases[] = {
    {"Usable", kMariaDb1011, TableState::Usable, nullptr, Verdict::NotNeeded, {}},
    {"UsableMyIsam",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) { f.table.engine = "MyISAM"; },
     Verdict::NotNeeded,
     {{Cause::DiffersFromRepairs, {}}}},
    {"UsableWithAnotherColumn",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.columns.push_back({"note", "text"});
     },
     Verdict::NotNeeded,
     {{Cause::DiffersFromRepairs, {}}}},
    {"UsableOnMySql8",
     "8.0.36",
     TableState::Usable,
     [](CheckFacts& f) { f.table.columns[1].type = "bigint"; },
     Verdict::NotNeeded,
     {}},
    // A lock says nothing about the definition: no verdict, whatever the rest says.
    {"InUse", kMySql56, TableState::InUse, NoBrda, Verdict::CannotTell, {{Cause::TableInUse, {}}}},
    {"View", kMariaDb1011, TableState::View, nullptr, Verdict::NeededButWillNotWork, {{Cause::IsView, {}}}},
    {"DamagedOnMariaDb", kMariaDb1011, TableState::Damaged, nullptr, Verdict::NeededAndShouldWork, {}},
    {"DamagedOnMariaDbWithoutBrda",
     kMariaDb1011,
     TableState::Damaged,
     NoBrda,
     Verdict::NeededAndShouldWork,
     {}},
    {"DamagedOnMariaDbBrdaMyIsam",
     kMariaDb1011,
     TableState::Damaged,
     BrdaIsMyIsam,
     Verdict::NeededButWillNotWork,
     {{Cause::CopyNotInnoDb, {}}}},
    {"AbsentWithStrayTablespace",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) { f.folder.tablespace = FileState::Present; },
     Verdict::NeededButWillNotWork,
     {{Cause::StrayTablespace, {}}}},
    {"UnreadableDefinitionInnoDbHolds",
     kMariaDb1011,
     TableState::Unreadable,
     [](CheckFacts& f) {
       f.table.innodb_holds_table = true;
       f.folder.target = FileState::Present;
     },
     Verdict::NeededButWillNotWork,
     {{Cause::UnreadableDefinition, {}}}},
    // 5.5.62: 1109 for INNODB_SYS_TABLES. The copy's obstacles are judged all the same,
    // under the condition that InnoDB still holds the table.
    {"MySql55WithoutBrda",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), NoBrda(f); },
     Verdict::NeededButMayNotWork,
     {{Cause::NoCopyForDrop, {C::InnoDbHoldsTable}}}},
    {"MySql55BrdaMyIsam",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), BrdaIsMyIsam(f); },
     Verdict::NeededButMayNotWork,
     {{Cause::CopyNotInnoDb, {C::InnoDbHoldsTable}}}},
    {"MySql55BrdaInnoDb", kMySql55, TableState::Missing, InnoDbUnread, Verdict::NeededAndShouldWork, {}},
    // One file per table: the .ibd is either the damaged table's or a stray one.
    {"MySql55TablespacePresent",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), f.folder.tablespace = FileState::Present; },
     Verdict::NeededButMayNotWork,
     {{Cause::StrayTablespace, {C::InnoDbDoesNotHoldTable}}}},
    // 5.6.24: INNODB_SYS_TABLES says 1 while the orphan exists.
    {"MySql56Damaged", kMySql56, TableState::Damaged, nullptr, Verdict::NeededAndShouldWork, {}},
    {"MySql56WithoutBrda",
     kMySql56,
     TableState::Damaged,
     NoBrda,
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}}}},
    {"MySql56BrdaMyIsam",
     kMySql56,
     TableState::Damaged,
     BrdaIsMyIsam,
     Verdict::NeededButWillNotWork,
     {{Cause::CopyNotInnoDb, {}}}},
    // unique_no.frm already there: the copy is not made, so brda.frm's engine is beside the point.
    {"MySql56TargetPresent",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { BrdaIsMyIsam(f), f.folder.target = FileState::Present; },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}}}},
    {"MySql56FolderNotServers",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.ownership = Ownership::NotOwn; },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}}}},
    // A server in a container, or on another machine: "own" is not claimed.
    {"MySql56RemoteHost",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.host = "db.example";
       f.folder.ownership = Ownership::CannotTell;
       f.folder.ownership_basis = OwnershipBasis::RemoteHost;
     },
     Verdict::NeededButMayNotWork,
     {{Cause::NoCopyForDrop, {C::FolderIsNotServers}}}},
    {"MySql56NoProgramPath",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.folder = {};
       f.folder.state = FolderState::NoProgramPath;
     },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}}}},
    {"MySql8Damaged", "8.0.36", TableState::Damaged, NoBrda, Verdict::NeededAndShouldWork, {}},
    {"UnknownVersionDamaged",
     "",
     TableState::Damaged,
     NoBrda,
     Verdict::NeededButMayNotWork,
     {{Cause::NoCopyForDrop, {C::ServerNeedsDefinitionFile}}}},
    // Not root: the 0700 folder and the server's process are out of sight.
    {"MariaDbFolderClosed",
     kMariaDb1011,
     TableState::Damaged,
     FolderClosed,
     Verdict::NeededButMayNotWork,
     {{Cause::CopyNotInnoDb, {C::FolderIsServers, C::CopyIsNotInnoDbDefinition}}}},
    {"MySql55FolderClosed",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), FolderClosed(f); },
     Verdict::NeededButMayNotWork,
     {{Cause::StrayTablespace, {C::InnoDbDoesNotHoldTable, C::FolderIsServers, C::TablespaceIsThere}},
      {Cause::CopyNotInnoDb, {C::InnoDbHoldsTable, C::FolderIsServers, C::CopyIsNotInnoDbDefinition}}}},
    // Read-only servers: MariaDB 10.11 wants READ_ONLY ADMIN, older servers SUPER.
    {"ReadOnlyWithoutTheRight",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.server.read_only = true;
       f.server.rights = std::vector<std::string>{"SELECT", "DROP", "CREATE", "SUPER"};
     },
     Verdict::NeededButWillNotWork,
     {{Cause::ServerReadOnly, {}}}},
    {"ReadOnlyWithTheRight",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.server.read_only = true;
       f.server.rights = std::vector<std::string>{"SELECT", "READ_ONLY ADMIN"};
     },
     Verdict::NeededAndShouldWork,
     {}},
    {"ReadOnlyRightsUnread",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) { f.server.read_only = true; },
     Verdict::NeededButMayNotWork,
     {{Cause::ServerReadOnly, {C::AccountCannotBypassReadOnly}}}},
    {"ReadOnlyMySql56Super",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.server.read_only = true;
       f.server.rights = std::vector<std::string>{"SUPER"};
     },
     Verdict::NeededAndShouldWork,
     {}},
    {"SuperReadOnly",
     "5.7.44",
     TableState::Damaged,
     [](CheckFacts& f) {
       f.server.read_only = f.server.super_read_only = true;
       f.server.rights = std::vector<std::string>{"SUPER"};
     },
     Verdict::NeededButWillNotWork,
     {{Cause::ServerReadOnly, {}}}},
    {"InnoDbReadOnly",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) { f.server.innodb_read_only = true; },
     Verdict::NeededButWillNotWork,
     {{Cause::InnoDbReadOnly, {}}}},
    // A refused or interrupted reading says nothing of the table; the rights a repair
    // lacks are named all the same.
    {"NotReadRefused",
     kMariaDb1011,
     TableState::NotRead,
     [](CheckFacts& f) {
       f.table.error = "SELECT command denied to user 'root'@'127.0.0.1' for table `velkarin`.`unique_no`";
     },
     Verdict::CannotTell,
     {{Cause::TableNotRead, {}}}},
    {"NotReadInterrupted",
     kMariaDb1011,
     TableState::NotRead,
     [](CheckFacts& f) { f.table.error = "Query execution was interrupted (max_statement_time exceeded)"; },
     Verdict::CannotTell,
     {{Cause::TableNotRead, {}}}},
    {"NotReadWithTheProcessRightOnly",
     kMariaDb1011,
     TableState::NotRead,
     OnlyProcessRight,
     Verdict::CannotTell,
     {{Cause::TableNotRead, {}}, {Cause::AccountLacksRights, {}}}},
    {"DamagedWithoutDrop",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) { f.account.repair_rights = std::vector<std::string>{"CREATE"}; },
     Verdict::NeededButWillNotWork,
     {{Cause::AccountLacksRights, {}}}},
    // Roles and grants to PUBLIC do not show among the account's own grants.
    {"DamagedWithoutDropBesideGrantsToPublic",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.account.repair_rights = std::vector<std::string>{};
       f.account.other_grants = true;
     },
     Verdict::NeededButMayNotWork,
     {{Cause::AccountLacksRights, {C::NoOtherGrantGivesRights}}}},
    {"DamagedRightsUnread",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.account = {}; },
     Verdict::NeededButMayNotWork,
     {{Cause::AccountLacksRights, {C::AccountLacksRepairRights}}}},
    // A usable table needs no repair, whatever the account may do.
    {"UsableWithoutRights",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) { f.account.repair_rights = std::vector<std::string>{}; },
     Verdict::NotNeeded,
     {}},
    // The leftover of a repair that failed after its copy, seen by the server or on disk.
    {"ServedThroughBrda",
     kMariaDb1011,
     TableState::Usable,
     ServedThroughBrda,
     Verdict::NeededAndShouldWork,
     {{Cause::FailedRepairLeftover, {}}}},
    {"CopyOfBrdaOnMySql56",
     kMySql56,
     TableState::Usable,
     [](CheckFacts& f) {
       ServedThroughBrda(f);
       f.table.shaped_as_brda.reset();
     },
     Verdict::NeededAndShouldWork,
     {{Cause::FailedRepairLeftover, {}}}},
    {"ServedThroughBrdaOnReadOnly",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       ServedThroughBrda(f);
       f.server.read_only = true;
       f.server.rights = std::vector<std::string>{"SELECT"};
     },
     Verdict::NeededButWillNotWork,
     {{Cause::FailedRepairLeftover, {}}, {Cause::ServerReadOnly, {}}}},
    // Any other difference is the application's business; a copy of brda.frm in a folder
    // that is not the server's says nothing of the server's table.
    {"OtherColumnsWithCopyElsewhere",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       ServedThroughBrda(f);
       f.table.columns.push_back({"note", "text"});
       f.table.shaped_as_brda = false;
       f.folder.ownership = Ownership::NotOwn;
     },
     Verdict::NotNeeded,
     {{Cause::DiffersFromRepairs, {}}}},
    // A usable table needs no repair, read-only or not.
    {"UsableOnReadOnly",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) { f.server.innodb_read_only = true; },
     Verdict::NotNeeded,
     {}},
};

void PrintTo(const JudgementCase& c, std::ostream* out) { *out << c.name; }

class JudgementTest : public ::testing::TestWithParam<JudgementCase> {};

TEST_P(JudgementTest, GivesTheVerdictAndItsReasons) {
  const JudgementCase& c = GetParam();
  CheckFacts facts = Facts(c.version, c.state);
  if (c.change) c.change(facts);
  const Judgement judgement = Judge(facts);
  EXPECT_EQ(judgement.verdict, c.verdict);
  EXPECT_EQ(judgement.reasons, c.reasons);
  // Every reason is worded, and the verdict line is the report's last.
  const std::vector<std::string> report = CheckReport(facts, judgement);
  for (const Reason& reason : judgement.reasons) {
    EXPECT_NE(report.back().find(ReasonText(reason, facts)), std::string::npos) << report.back();
  }
}

INSTANTIATE_TEST_SUITE_P(Facts, JudgementTest, ::testing::ValuesIn(kJudgementCases),
                         [](const ::testing::TestParamInfo<JudgementCase>& row) { return row.param.name; });

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct WordingCase {
  const char* name;
  const char* version;
  TableState state;
  std::function<void(CheckFacts&)> change;
  std::vector<std::string> says;  // whole lines
};

const WordingCase kWordingCases[] = {
    {"NotReadInterrupted",
     kMariaDb1011,
     TableState::NotRead,
     [](CheckFacts& f) { f.table.error = "Query execution was interrupted (max_statement_time exceeded)"; },
     {"This account's grants give it DROP and CREATE on velkarin.unique_no, which a repair needs.",
      "Table velkarin.unique_no: could not be read, because the server answered: Query execution was "
      "interrupted (max_statement_time exceeded)",
      "Verdict: whether a repair is needed cannot be told: the server refused or interrupted the reading of "
      "unique_no, which says nothing of the table's state."}},
    {"LacksDropBesideGrantsToPublic",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.account.repair_rights = std::vector<std::string>{"CREATE"};
       f.account.other_grants = true;
     },
     {"This account's grants lack DROP on velkarin.unique_no, which a repair needs; it has a role, or the "
      "server holds grants to PUBLIC, which this check cannot see into.",
      "Verdict: a repair is needed; whether it would work cannot be told: if no role and no grant to PUBLIC "
      "gives this account what its own grants lack, a repair will not work: this account lacks DROP on "
      "velkarin.unique_no, and the server refuses the repair's DROP TABLE or CREATE TABLE without them."}},
    {"ServedThroughBrda",
     kMariaDb1011,
     TableState::Usable,
     ServedThroughBrda,
     {"Its columns and keys are those of brda, line for line.",
      "unique_no.frm: present, byte for byte a copy of brda.frm; a repair leaves it as it is.",
      "Verdict: a repair is needed (the server serves unique_no through brda's definition, as a repair that "
      "failed after copying brda.frm to unique_no.frm leaves it; a repair drops that table and creates "
      "unique_no anew) and should work."}},
    {"OneRowOneNumber",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.rows = 1;
       f.table.highest = 55723;
     },
     {"Rows: 1.",
      "A repair drops this row and sets the counter back to 55723: the number 55723 would be issued "
      "a second time."}},
    {"MySql55WithoutBrda",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), NoBrda(f); },
     {"Table velkarin.unique_no: the server says it does not exist; whether InnoDB still holds it could not "
      "be "
      "read.",
      "Verdict: a repair is needed; whether it would work cannot be told: if InnoDB still holds the table, a "
      "repair will not work: this server needs a definition file to drop the table, and the copy cannot "
      "help: "
      "there is no brda.frm to copy."}},
    {"InUse",
     kMariaDb1011,
     TableState::InUse,
     [](CheckFacts& f) { f.table.lock_holders = std::vector<std::uint64_t>{41}; },
     {"Table velkarin.unique_no: in use: another session holds or awaits a lock on it, so it was not read.",
      "Sessions holding or awaiting a lock on it: 41.",
      "Verdict: whether a repair is needed cannot be told: another session holds or awaits a lock on "
      "unique_no (run the check again once it is free)."}},
    {"MyIsamTable",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) { f.table.engine = "MyISAM"; },
     {"It is not the table a repair creates (InnoDB; id varchar(32), unique_no bigint): its engine is "
      "MyISAM."}},
    {"FolderClosed",
     kMariaDb1011,
     TableState::Damaged,
     FolderClosed,
     {"Data folder below this program: /srv/ValtuMySQL/data/velkarin/ (present, but this program may not "
      "look "
      "into it)",
      "Whether the folder below this program is the server's cannot be told: this program cannot find or "
      "look "
      "into the server's process."}},
    {"RemoteHost",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.host = "db.example";
       f.folder.ownership = Ownership::CannotTell;
       f.folder.ownership_basis = OwnershipBasis::RemoteHost;
     },
     {"Whether the folder below this program is the server's cannot be told: the server runs on db.example, "
      "and "
      "unless that is this machine, a copy lands out of the server's reach."}},
};

void PrintTo(const WordingCase& c, std::ostream* out) { *out << c.name; }

class WordingTest : public ::testing::TestWithParam<WordingCase> {};

TEST_P(WordingTest, ReportSaysIt) {
  const WordingCase& c = GetParam();
  CheckFacts facts = Facts(c.version, c.state);
  if (c.change) c.change(facts);
  const std::string report = Joined(CheckReport(facts, Judge(facts)));
  for (const std::string& line : c.says) {
    EXPECT_NE(report.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Facts, WordingTest, ::testing::ValuesIn(kWordingCases),
                         [](const ::testing::TestParamInfo<WordingCase>& row) { return row.param.name; });

// The leftover of a failed repair and the account's rights, under their keys.
TEST(CheckJson, HoldsTheLeftoverAndTheRights) {
  CheckFacts facts = Facts(kMariaDb1011, TableState::Usable);
  ServedThroughBrda(facts);
  const auto json = nlohmann::json::parse(Joined(CheckJson(facts, Judge(facts))));
  EXPECT_EQ(json["table"]["shaped_as_brda"], true);
  EXPECT_EQ(json["folder"]["unique_no_frm_is_brda_copy"], true);
  EXPECT_EQ(json["rights"]["granted"], nlohmann::json({"CREATE", "DROP"}));
  EXPECT_EQ(json["rights"]["roles_or_public"], false);
  EXPECT_EQ(json["reasons"][0]["cause"], "failed_repair_leftover");
  EXPECT_EQ(json["verdict"], "needed_should_work");
  EXPECT_EQ(json["exit_code"], 3);
}

// The JSON holds the same judgement, in ASCII whatever the server's texts hold: a
// terminal's escape sequence and a byte that is not UTF-8 arrive escaped.
TEST(CheckJson, HoldsTheJudgementInAsciiOnly) {
  CheckFacts facts = Facts(kMySql55, TableState::Missing);
  InnoDbUnread(facts);
  NoBrda(facts);
  facts.server.version_text = "5.5.62-\x1b]0;title\x07-\xff-修复";
  facts.sessions.push_back({7, "app", "10.0.0.5:5123", "Sleep", 12, "", true});
  const std::string text = Joined(CheckJson(facts, Judge(facts)));
  for (const char c : text) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f))
        << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["server"]["version"], "5.5.62-\x1b]0;title\x07-\xef\xbf\xbd-修复");
  EXPECT_EQ(json["server"]["definition_file_for_drop"], "needed");
  EXPECT_EQ(json["table"]["state"], "missing");
  EXPECT_TRUE(json["table"]["innodb_holds_table"].is_null());
  EXPECT_EQ(json["folder"]["brda_frm"], "missing");
  EXPECT_EQ(json["folder"]["servers_own"], "yes");
  EXPECT_EQ(json["sessions"][0]["open_transaction"], true);
  EXPECT_EQ(json["verdict"], "needed_may_not_work");
  ASSERT_EQ(json["reasons"].size(), 1u);
  EXPECT_EQ(json["reasons"][0]["cause"], "no_copy_for_drop");
  EXPECT_EQ(json["reasons"][0]["certain"], false);
  EXPECT_EQ(json["reasons"][0]["conditions"], nlohmann::json::array({"innodb_holds_table"}));
  EXPECT_EQ(json["exit_code"], 3);
}

}  // namespace
