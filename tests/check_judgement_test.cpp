// The check's judgement, server-free: facts as servers gave them (MariaDB 10.11 here,
// MySQL 5.5.62 and 5.6.24 as measured on real ones, states a test server cannot take)
// and the verdict and reasons they lead to; then how the report and the JSON word them.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "check_json.h"
#include "check_report.h"
#include "judgement.h"
#include "support/language.h"
#include "translation.h"

namespace table_check {

// A reason as a failed comparison shows it, its enumerators by number.
void PrintTo(const Reason& reason, std::ostream* out) {
  *out << "{cause " << static_cast<int>(reason.cause) << ", conditions {";
  for (const Condition condition : reason.conditions) *out << ' ' << static_cast<int>(condition);
  *out << " }, no_copy " << static_cast<int>(reason.no_copy) << '}';
}

}  // namespace table_check

namespace {

using namespace table_check;
using C = Condition;

constexpr const char* kMariaDb1011 = "10.11.19-MariaDB-0+deb12u1";
constexpr const char* kMySql55 = "5.5.62";
constexpr const char* kMySql56 = "5.6.24";
constexpr const char* kMariaDb104 = "10.4.34-MariaDB";

// A server at `version` whose unique_no is in `state`, with the folder below the
// program proven to be the server's and holding brda.frm of an InnoDB table.
CheckFacts Facts(const char* version, TableState state) {
  CheckFacts facts;
  facts.host = "127.0.0.1";
  facts.server.version_text = version;
  facts.server.version = ParseServerVersion(version);
  facts.server.datadir = "/srv/ValtuMySQL/data/";
  facts.server.read_only = false;
  facts.table.state = state;
  if (state == TableState::Damaged) facts.table.innodb_holds_table = true;
  if (state == TableState::Absent) facts.table.innodb_holds_table = false;
  if (state == TableState::Usable) {
    facts.table.rows = 0;
    facts.table.numbers = NumbersState::NoPositive;
    facts.table.engine = "InnoDB";
    facts.table.columns = {{"id", "varchar(32)"}, {"unique_no", "bigint(20)"}};
  }
  facts.folder.state = FolderState::Open;
  facts.folder.path = "/srv/ValtuMySQL/data/velkarin/";
  facts.folder.brda = FileState::Definition;
  facts.folder.brda_engine_type = kInnoDbEngineType;
  facts.folder.copy_room = CopyRoom::Room;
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
void BrdaIsALink(CheckFacts& f) { f.folder.brda = FileState::Link; }
void CopyRoomIs(CheckFacts& f, CopyRoom room) { f.folder.copy_room = room; }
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
     {{Cause::NoCopyForDrop, {C::InnoDbHoldsTable}, NoCopyBasis::NoBrda}}},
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
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::NoBrda}}},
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
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::TargetPresent}}},
    {"MySql56FolderNotServers",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.ownership = Ownership::NotOwn; },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::FolderNotServers}}},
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
     {{Cause::NoCopyForDrop, {C::FolderIsNotServers}, NoCopyBasis::MayLandElsewhere}}},
    {"MySql56NoProgramPath",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.folder = {};
       f.folder.state = FolderState::NoProgramPath;
     },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::NoProgramPath}}},
    {"MySql8Damaged", "8.0.36", TableState::Damaged, NoBrda, Verdict::NeededAndShouldWork, {}},
    {"UnknownVersionDamaged",
     "",
     TableState::Damaged,
     NoBrda,
     Verdict::NeededButMayNotWork,
     {{Cause::NoCopyForDrop, {C::ServerNeedsDefinitionFile}, NoCopyBasis::NoBrda}}},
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
    // A server that needs the definition file, and a folder that cannot take the copy
    // of an InnoDB table's definition, or may not: the copy is what the drop needs.
    {"MariaDb104CopyOnReadOnlyMount",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::ReadOnlyMount); },
     Verdict::NeededButWillNotWork,
     {{Cause::FolderOnReadOnlyMount, {}}, {Cause::NoCopyForDrop, {}, NoCopyBasis::NoRoomForCopy}}},
    {"MariaDb104CopyOnFullFileSystem",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::NoRoom); },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::NoRoomForCopy}}},
    {"MariaDb104FolderNotWritable",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::NotWritable); },
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::NoRoomForCopy}}},
    {"MariaDb104CopyRoomUnknown",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::CannotTell); },
     Verdict::NeededButMayNotWork,
     {{Cause::NoCopyForDrop, {C::NoInnoDbDefinitionCopied}, NoCopyBasis::RoomUnknown}}},
    {"MariaDb104WithRoom", kMariaDb104, TableState::Damaged, nullptr, Verdict::NeededAndShouldWork, {}},
    // A read-only mount stops the server's own DROP and CREATE as well; a full file
    // system need not, as the drop may free the room the create needs.
    {"MariaDb1011FolderOnReadOnlyMount",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::ReadOnlyMount); },
     Verdict::NeededButWillNotWork,
     {{Cause::FolderOnReadOnlyMount, {}}}},
    {"MariaDb1011ReadOnlyMountOfAFolderMaybeServers",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) {
       CopyRoomIs(f, CopyRoom::ReadOnlyMount);
       f.folder.ownership = Ownership::CannotTell;
       f.folder.ownership_basis = OwnershipBasis::ProcessNotVisible;
     },
     Verdict::NeededButMayNotWork,
     {{Cause::FolderOnReadOnlyMount, {C::FolderIsServers}}}},
    {"MariaDb1011CopyOnFullFileSystem",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::NoRoom); },
     Verdict::NeededAndShouldWork,
     {}},
    {"MariaDb104BrdaIsALink",
     kMariaDb104,
     TableState::Damaged,
     BrdaIsALink,
     Verdict::NeededButWillNotWork,
     {{Cause::NoCopyForDrop, {}, NoCopyBasis::BrdaIsLink}}},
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
    // What could not be read, and names of another letter case, conclude nothing.
    {"UsableCountUnread",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.rows.reset();
       f.table.numbers = NumbersState::Unknown;
     },
     Verdict::NotNeeded,
     {}},
    {"AbsentBesideAnotherLetterCase",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) {
       f.table.other_case_names = {"UNIQUE_NO"};
       f.server.lower_case_table_names = 0;
     },
     Verdict::NeededAndShouldWork,
     {}},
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
       f.table.numbers = NumbersState::Highest;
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
    {"ColumnWithoutPositiveNumber",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.rows = 2;
       f.table.numbers = NumbersState::NoPositive;
     },
     {"Highest unique_no: none, the column holds no positive number.",
      "A repair drops these 2 rows and sets the counter back to 55723."}},
    {"NoColumn",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.rows = 2;
       f.table.numbers = NumbersState::NoColumn;
       f.table.columns.pop_back();
     },
     {"Highest unique_no: none, the table has no column unique_no."}},
    // A name of another letter case, where the server would not say how it compares
    // names, and where it compares them in lower case.
    {"AnotherLetterCaseUnknownRule",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) {
       InnoDbUnread(f);
       f.table.other_case_names = {"Unique_No"};
     },
     {"Table velkarin.Unique_No: its name differs from unique_no in letter case only; whether this server "
      "takes it for unique_no cannot be told (lower_case_table_names could not be read)."}},
    {"AnotherLetterCaseLowerCaseNames",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.table.other_case_names = {"UNIQUE_NO"};
       f.server.lower_case_table_names = 1;
     },
     {"Table velkarin.unique_no: damaged: the server says it does not exist, while InnoDB still holds it.",
      "Table velkarin.UNIQUE_NO: its name differs from unique_no in letter case only; this server "
      "(lower_case_table_names=1) looks names up in lower case, yet does not find it as unique_no."}},
    // MariaDB's metadata_lock_info lists every session's locks: each session is told
    // either way, whatever its database.
    {"EveryLockListed",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.sessions = {{12, "app", "10.0.0.5:5123", "Sleep", 30, "", true, "mysql", true},
                     {13, "app", "10.0.0.5:5124", "Sleep", 3, "", false, "velkarin", false}};
     },
     {"Other sessions using velkarin: 1.",
      "Session 13: user app, host 10.0.0.5:5124, Sleep for 3 seconds, no open transaction. It holds no lock "
      "on unique_no.",
      "Other sessions with an open transaction or a lock on unique_no, whatever their database: 1.",
      "Session 12: user app, host 10.0.0.5:5123, database mysql, Sleep for 30 seconds, with an open "
      "transaction. It holds a lock on unique_no.",
      "A repair now would wait up to 15 seconds for the lock session 12 holds on unique_no, and fail if it "
      "is "
      "still held then.",
      "Verdict: no repair needed."}},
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
    {"CopyOnReadOnlyMount",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::ReadOnlyMount); },
     {"unique_no.frm: missing; a repair cannot copy brda.frm to it: the folder is on a read-only mount.",
      "Verdict: a repair is needed but will not work as things stand: the folder is on a read-only mount, "
      "where the server can neither remove the table's files (DROP TABLE) nor write new ones (CREATE TABLE); "
      "this server needs a definition file to drop the table, and the copy cannot help: the folder is on a "
      "read-only mount, so the copy cannot be made."}},
    {"CopyRoomUnknown",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) { CopyRoomIs(f, CopyRoom::CannotTell); },
     {"unique_no.frm: missing; a repair copies brda.frm to it if the folder can take the copy, which cannot "
      "be told.",
      "Verdict: a repair is needed; whether it would work cannot be told: if the repair copies no InnoDB "
      "table's definition, a repair will not work: this server needs a definition file to drop the table, "
      "and the copy cannot help: whether the folder below this program can take the copy cannot be told."}},
    {"BrdaIsALink",
     kMariaDb104,
     TableState::Damaged,
     BrdaIsALink,
     {"brda.frm: a symbolic link, not a file; a repair copies nothing from it.", "unique_no.frm: missing.",
      "Verdict: a repair is needed but will not work as things stand: this server needs a definition file to "
      "drop the table, and the copy cannot help: brda.frm is a symbolic link, from which the repair copies "
      "nothing."}},
};

void PrintTo(const WordingCase& c, std::ostream* out) { *out << c.name; }

// The report on the case's facts holds each of its lines whole.
void ExpectReportSays(const WordingCase& c) {
  CheckFacts facts = Facts(c.version, c.state);
  if (c.change) c.change(facts);
  const std::string report = Joined(CheckReport(facts, Judge(facts)));
  for (const std::string& line : c.says) {
    EXPECT_NE(report.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << report;
  }
}

class WordingTest : public ::testing::TestWithParam<WordingCase> {};

TEST_P(WordingTest, ReportSaysIt) { ExpectReportSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Facts, WordingTest, ::testing::ValuesIn(kWordingCases),
                         [](const ::testing::TestParamInfo<WordingCase>& row) { return row.param.name; });

// The report in Chinese: whole lines as the catalogue words them, the values in their
// places, for facts that put several texts into one line (conditions, reasons, a
// session's facts) and for those that reach the rarer lines.
const WordingCase kChineseCases[] = {
    {"UsableWithRows",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.rows = 3;
       f.table.next_counter = 55726;
       f.table.highest = 55725;
       f.table.numbers = NumbersState::Highest;
     },
     {"服务器版本：10.11.19-MariaDB-0+deb12u1", "此服务器上的 DROP TABLE 不需要该表的定义文件（.frm）。",
      "表 velkarin.unique_no：可用。", "行数：3。", "下一个计数值：55726。", "最大的 unique_no：55725。",
      "修复会删除这 3 行，并把计数器重置为 55723：编号 55723 到 55725 将被重复发放。",
      "本程序下的数据文件夹：/srv/ValtuMySQL/data/velkarin/（存在）", "brda.frm：存在，是 InnoDB 表的定义。",
      "使用 velkarin 的其他会话：无。", "结论：无需修复。"}},
    {"ConditionsOfTwoReasons",
     kMySql55,
     TableState::Missing,
     [](CheckFacts& f) { InnoDbUnread(f), FolderClosed(f); },
     {"结论：需要修复；无法判断修复能否成功：如果该表已不在 InnoDB "
      "中，且本程序下的文件夹是服务器的，且该文件夹中有 "
      "unique_no.ibd，修复就不会成功：服务器的文件夹中有 "
      "unique_no.ibd，却没有对应的表，只要它还在，服务器就拒绝创建该表"
      "（须先把它移走）；如果该表仍在 InnoDB 中，且本程序下的文件夹是服务器的，且修复复制的 brda.frm 不是 "
      "InnoDB "
      "表的定义，修复就不会成功：这样的副本不起作用：DROP TABLE 会删除副本而留下 InnoDB 中的表，CREATE TABLE "
      "会发现该表仍然存在。"}},
    {"LeftoverOnReadOnly",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       ServedThroughBrda(f);
       f.server.read_only = true;
       f.server.rights = std::vector<std::string>{"SELECT"};
     },
     {"它不同于修复所创建的表（InnoDB；id varchar(32)、unique_no bigint）。它的列：id varchar(32)、no "
      "bigint(20)。",
      "结论：需要修复（服务器正按 brda 的定义提供 unique_no，这是修复在把 brda.frm 复制为 unique_no.frm "
      "之后失败所留下的状态；修复会删除该表并重新创建 "
      "unique_no），但按目前的情况修复不会成功：服务器为只读（read_only），"
      "会拒绝此账户的 DROP 和 CREATE。"}},
    {"Sessions",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.sessions = {{12, "app", "10.0.0.5:5123", "Sleep", 30, "", true, "mysql", true},
                     {13, "app", "10.0.0.5:5124", "Sleep", 1, "", false, "velkarin", false},
                     {14, "app", "10.0.0.5:5125", "Query", std::nullopt, "Sending data", true, std::nullopt,
                      std::nullopt}};
     },
     {"会话 13：用户 app，主机 10.0.0.5:5124，Sleep 已持续 1 秒，没有未结束的事务。它没有持有 unique_no "
      "上的锁。",
      "有未结束的事务或持有 unique_no 上的锁的其他会话（不论其数据库）：2 个。",
      "会话 12：用户 app，主机 10.0.0.5:5123，数据库 mysql，Sleep 已持续 30 秒，有未结束的事务。它持有 "
      "unique_no "
      "上的锁。",
      "会话 14：用户 app，主机 "
      "10.0.0.5:5125，未选择数据库，Query，持续时间无法判断（服务器给出的值不是整数），状态 "
      "Sending data，有未结束的事务。",
      "服务器没有说明会话 14 是否持有 unique_no 上的锁。",
      "现在修复的话，会为会话 12 在 unique_no 上持有的锁最多等待 15 秒，到时锁仍未释放则会失败。",
      "如果某个未结束的事务用过 unique_no，现在修复的话会等待它 15 秒，然后失败。"}},
    {"LacksDropBesideGrantsToPublic",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.account.repair_rights = std::vector<std::string>{};
       f.account.other_grants = true;
     },
     {"此账户的授权缺少修复所需的 velkarin.unique_no 上的 DROP 和 CREATE 权限；它拥有角色，或服务器有授予 "
      "PUBLIC "
      "的权限，本检查无法查看其中的内容。"}},
    {"UnknownEngineAndColumns",
     kMariaDb1011,
     TableState::Usable,
     [](CheckFacts& f) {
       f.table.engine.clear();
       f.table.columns.clear();
       f.table.rows.reset();
       f.table.numbers = NumbersState::Unknown;
     },
     {"它不同于修复所创建的表（InnoDB；id varchar(32)、unique_no "
      "bigint）。它的引擎：未显示；它的列：未显示。",
      "行数：无法判断（服务器给出的值不是整数）。",
      "修复会删除它的全部行（无论有多少），并把计数器重置为 55723；无法判断已发放的编号是否会被重复发放。"}},
    // The rarer lines, which need only be Chinese.
    {"InUseWithANamedHolder",
     kMariaDb1011,
     TableState::InUse,
     [](CheckFacts& f) {
       f.sessions = {{41, "app", "localhost", "Sleep", 5, "", false, "velkarin", true}};
     },
     {}},
    {"FolderHidden",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.state = FolderState::Hidden; },
     {}},
    {"FolderMissing",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) {
       f.folder.state = FolderState::Missing;
       f.folder.ownership_basis = OwnershipBasis::NotSupported;
       f.folder.ownership = Ownership::CannotTell;
     },
     {}},
    {"BrdaNotRegular",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.brda = FileState::NotRegular; },
     {}},
    {"BrdaUnreadable",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.brda = FileState::Unreadable; },
     {}},
    {"BrdaNotADefinition",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.brda = FileState::NotADefinition; },
     {}},
    {"BrdaOfAnotherEngine",
     kMySql56,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.brda_engine_type = 7; },
     {"brda.frm：存在，是引擎类型号为 7 的表的定义，不是 InnoDB。"}},
    {"BrdaOfAnotherEngineWithTargetElsewhere",
     kMariaDb104,
     TableState::Damaged,
     [](CheckFacts& f) {
       f.folder.brda_engine_type = 7;
       f.folder.ownership = Ownership::CannotTell;
       f.folder.ownership_basis = OwnershipBasis::RemoteHost;
       f.host = "db.example";
     },
     {}},
    {"TablespaceBesideTheTable",
     kMariaDb1011,
     TableState::Damaged,
     [](CheckFacts& f) { f.folder.tablespace = FileState::Present; },
     {"unique_no.ibd：存在。"}},
    {"OtherLetterCases",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) {
       f.table.other_case_names = {"UNIQUE_NO", "Unique_No"};
       f.server.lower_case_table_names = 7;
     },
     {"表 velkarin.UNIQUE_NO：名称与 unique_no 只有大小写不同；此服务器的 "
      "lower_case_table_names=7，本程序不了解这个值。"}},
    {"LowerCaseNames2",
     kMariaDb1011,
     TableState::Absent,
     [](CheckFacts& f) {
       f.table.other_case_names = {"UNIQUE_NO"};
       f.server.lower_case_table_names = 2;
     },
     {}},
    {"RightsUnreadOnUnknownVersion", "", TableState::Damaged, [](CheckFacts& f) { f.account = {}; }, {}},
};

class InChinese : public ::testing::Test {
 protected:
  InChinese() { repair::UseLanguage(repair::Language::Chinese); }
  ~InChinese() override { repair::UseLanguage(repair::Language::English); }
};

// Each line of the report in Chinese differs from the same line in English, and holds
// no English sentence of this program's: the server's own texts, which stay as they
// came, taken out first. The short lines ("Rows: 3.") are told by the first.
void ExpectChinese(const char* name, const CheckFacts& facts) {
  repair::UseLanguage(repair::Language::English);
  const std::vector<std::string> english = CheckReport(facts, Judge(facts));
  repair::UseLanguage(repair::Language::Chinese);
  const std::vector<std::string> chinese = CheckReport(facts, Judge(facts));
  ASSERT_EQ(chinese.size(), english.size()) << name;
  std::vector<std::string> server_texts = {facts.table.error};
  for (const Session& session : facts.sessions) server_texts.push_back(session.state);
  for (std::size_t i = 0; i < chinese.size(); ++i) {
    EXPECT_NE(chinese[i], english[i]) << name;
    std::string line = chinese[i];
    for (const std::string& text : server_texts) {
      if (const auto at = line.find(text); !text.empty() && at != std::string::npos)
        line.erase(at, text.size());
    }
    EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << name << ": " << chinese[i];
  }
}

TEST_F(InChinese, EveryLineOfTheReportIsChinese) {
  const auto check = [](const auto& cases) {
    for (const auto& c : cases) {
      CheckFacts facts = Facts(c.version, c.state);
      if (c.change) c.change(facts);
      ExpectChinese(c.name, facts);
    }
  };
  check(kJudgementCases);
  check(kWordingCases);
  check(kChineseCases);
}

class ChineseWordingTest : public InChinese, public ::testing::WithParamInterface<WordingCase> {};

TEST_P(ChineseWordingTest, ReportSaysIt) { ExpectReportSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Facts, ChineseWordingTest, ::testing::ValuesIn(kChineseCases),
                         [](const ::testing::TestParamInfo<WordingCase>& row) { return row.param.name; });

// The JSON is for scripts: in English, whatever the operator's language, and the
// language in use stays what it was.
TEST_F(InChinese, TheJsonStaysEnglish) {
  CheckFacts facts = Facts(kMySql55, TableState::Missing);
  InnoDbUnread(facts);
  NoBrda(facts);
  const Judgement judgement = Judge(facts);
  const std::string chinese = Joined(CheckJson(facts, judgement));
  EXPECT_EQ(repair::LanguageInUse(), repair::Language::Chinese);
  repair::UseLanguage(repair::Language::English);
  EXPECT_EQ(chinese, Joined(CheckJson(facts, judgement)));
  EXPECT_EQ(nlohmann::json::parse(chinese)["reasons"][0]["text"], ReasonText(judgement.reasons[0], facts));
}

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
  facts.sessions.push_back({7, "app", "10.0.0.5:5123", "Sleep", 12, "", true, "velkarin", std::nullopt});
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
  EXPECT_EQ(json["sessions"][0]["database"], "velkarin");
  EXPECT_TRUE(json["sessions"][0]["holds_table"].is_null());
  EXPECT_EQ(json["verdict"], "needed_may_not_work");
  ASSERT_EQ(json["reasons"].size(), 1u);
  EXPECT_EQ(json["reasons"][0]["cause"], "no_copy_for_drop");
  EXPECT_EQ(json["reasons"][0]["certain"], false);
  EXPECT_EQ(json["reasons"][0]["conditions"], nlohmann::json::array({"innodb_holds_table"}));
  EXPECT_EQ(json["exit_code"], 3);
}

// The folder's room for the copy is a key of its own, read only where a copy would be
// made; a brda.frm that is a link is named as one.
TEST(CheckJson, NamesTheCopyRoomWhereACopyWouldBeMade) {
  CheckFacts facts = Facts(kMariaDb104, TableState::Damaged);
  CopyRoomIs(facts, CopyRoom::NoRoom);
  auto folder = nlohmann::json::parse(Joined(CheckJson(facts, Judge(facts))))["folder"];
  EXPECT_EQ(folder["copy_room"], "no_room");
  BrdaIsALink(facts);
  folder = nlohmann::json::parse(Joined(CheckJson(facts, Judge(facts))))["folder"];
  EXPECT_EQ(folder["brda_frm"], "link");
  EXPECT_TRUE(folder["copy_room"].is_null());
}

}  // namespace
