#include "check_report.h"

#include <algorithm>
#include <string_view>

#include "folder_facts.h"

namespace table_check {
namespace {

std::string Count(std::uint64_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

std::string Seconds(std::uint64_t seconds) { return Count(seconds, "second", "seconds"); }

// The server's answer where a number was asked for may be something else (NULL, text).
constexpr std::string_view kNotANumber = "cannot be told (the server's answer is not a whole number)";

std::string IdList(const std::vector<std::uint64_t>& ids) {
  std::string list;
  for (const std::uint64_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
  return list;
}

std::string EngineName(int engine_type) {
  switch (engine_type) {
    case kInnoDbEngineType:
      return "an InnoDB table";
    case kMyIsamEngineType:
      return "a MyISAM table";
    default:
      return "a table of engine number " + std::to_string(engine_type) + ", not InnoDB";
  }
}

std::string RoleLine(DefinitionFileRole role) {
  switch (role) {
    case DefinitionFileRole::Needed:
      return "DROP TABLE on this server needs the table's definition file (.frm).";
    case DefinitionFileRole::NotNeeded:
      return "DROP TABLE on this server does not need the table's definition file (.frm).";
    case DefinitionFileRole::NoneKept:
      return "This server keeps no definition files (.frm); DROP TABLE does not need one.";
    case DefinitionFileRole::Unknown:
      break;
  }
  return "Whether DROP TABLE on this server needs the definition file cannot be told from its version.";
}

void AddReadOnly(const ServerFacts& server, std::vector<std::string>& lines) {
  if (server.innodb_read_only == true)
    lines.push_back("InnoDB on this server is read-only (innodb_read_only).");
  if (server.super_read_only == true) {
    lines.push_back("The server is read-only for every account (super_read_only).");
  } else if (server.read_only == true) {
    lines.push_back("The server is read-only (read_only) for accounts without the right to bypass it.");
  }
}

std::string ColumnList(const std::vector<Column>& columns) {
  if (columns.empty()) return "none shown";
  std::string list;
  for (const Column& column : columns) {
    if (!list.empty()) list += ", ";
    list += column.name + " " + column.type;
  }
  return list;
}

void AddUsableTable(const TableFacts& table, std::vector<std::string>& lines) {
  lines.push_back("Table velkarin.unique_no: usable.");
  if (!EngineIsRepairs(table) || !ColumnsAreRepairs(table)) {
    std::string differs = "It is not the table a repair creates (InnoDB; id varchar(32), unique_no bigint):";
    if (!EngineIsRepairs(table))
      differs += " its engine is " + (table.engine.empty() ? "not shown" : table.engine) + ";";
    if (!ColumnsAreRepairs(table)) differs += " its columns are " + ColumnList(table.columns) + ";";
    differs.back() = '.';
    lines.push_back(differs);
  }
  if (table.shaped_as_brda == true) {
    lines.push_back("Its columns and keys are those of brda, line for line.");
    lines.push_back(
        "Its rows were not read: the server would read them through brda's definition, "
        "which is not the table's own.");
    return;
  }
  lines.push_back("Rows: " + (table.rows ? std::to_string(*table.rows) : std::string(kNotANumber)) + ".");
  lines.push_back("Next counter: " +
                  (table.next_counter ? std::to_string(*table.next_counter) : std::string("none shown")) +
                  ".");
  switch (table.numbers) {
    case NumbersState::Highest:
      lines.push_back("Highest unique_no: " + std::to_string(table.highest.value_or(0)) + ".");
      break;
    case NumbersState::NoPositive:
      lines.push_back(table.rows == 0u ? "Highest unique_no: none, the table is empty."
                                       : "Highest unique_no: none, the column holds no positive number.");
      break;
    case NumbersState::NoColumn:
      lines.push_back("Highest unique_no: none, the table has no column unique_no.");
      break;
    case NumbersState::Unknown:
      lines.push_back("Highest unique_no: " + std::string(kNotANumber) + ".");
      break;
  }
  const std::string counter = std::to_string(kRepairCounter);
  std::string drops = "A repair drops " +
                      (!table.rows        ? std::string("all its rows, however many,")
                       : *table.rows == 0 ? std::string("no rows")
                       : *table.rows == 1 ? std::string("this row")
                                          : "these " + Count(*table.rows, "row", "rows")) +
                      " and sets the counter back to " + counter;
  if (table.highest && *table.highest > kRepairCounter) {
    drops += ": the numbers " + counter + " to " + std::to_string(*table.highest) +
             " would be issued a second time.";
  } else if (table.highest && *table.highest == kRepairCounter) {
    drops += ": the number " + counter + " would be issued a second time.";
  } else if (table.numbers == NumbersState::Unknown) {
    drops += "; whether numbers already issued would be issued a second time cannot be told.";
  } else {
    drops += ".";
  }
  lines.push_back(drops);
}

// What lower_case_table_names makes of a name that differs in letter case only, on a
// server that did not find unique_no.
std::string CaseRule(const std::optional<std::uint64_t>& lower_case_table_names) {
  if (!lower_case_table_names) {
    return "whether this server takes it for unique_no cannot be told (lower_case_table_names could not "
           "be read)";
  }
  const std::string setting = "lower_case_table_names=" + std::to_string(*lower_case_table_names);
  if (*lower_case_table_names == 0) {
    return "this server (" + setting +
           ") tells letter case apart: it is another table, which a repair leaves "
           "as it is";
  }
  if (*lower_case_table_names <= 2) {
    return "this server (" + setting + ") looks names up in lower case, yet does not find it as unique_no";
  }
  return "this server has " + setting + ", which this program does not know";
}

void AddOtherCaseNames(const TableFacts& table, const ServerFacts& server, std::vector<std::string>& lines) {
  for (const std::string& name : table.other_case_names) {
    lines.push_back("Table velkarin." + name + ": its name differs from unique_no in letter case only; " +
                    CaseRule(server.lower_case_table_names) + ".");
  }
}

void AddTable(const CheckFacts& facts, std::vector<std::string>& lines) {
  const TableFacts& table = facts.table;
  const bool named_holder = std::any_of(facts.sessions.begin(), facts.sessions.end(),
                                        [](const Session& session) { return session.holds_table == true; });
  const std::string kTable = "Table velkarin.unique_no: ";
  switch (table.state) {
    case TableState::Usable:
      AddUsableTable(table, lines);
      return;
    case TableState::InUse: {
      lines.push_back(kTable + "in use: another session holds or awaits a lock on it, so it was not read.");
      if (!table.lock_holders && named_holder) {
        lines.push_back(
            "The server names only some of the sessions that hold or await a lock on it (below).");
      } else if (!table.lock_holders || table.lock_holders->empty()) {
        lines.push_back("The server does not say which session holds the lock.");
      } else {
        lines.push_back("Sessions holding or awaiting a lock on it: " + IdList(*table.lock_holders) + ".");
      }
      return;
    }
    case TableState::View:
      lines.push_back(kTable + "a view, not a table; a repair cannot drop it.");
      return;
    case TableState::Damaged:
      lines.push_back(kTable + "damaged: the server says it does not exist, while InnoDB still holds it.");
      break;
    case TableState::Absent:
      lines.push_back(kTable + "absent: neither the server nor InnoDB knows it.");
      break;
    case TableState::Missing:
      lines.push_back(kTable +
                      "the server says it does not exist; whether InnoDB still holds it could not be read.");
      break;
    case TableState::Unreadable:
      lines.push_back(kTable + "its definition is there, but the server cannot read it: " + table.error);
      if (table.innodb_holds_table == true) lines.push_back("InnoDB still holds the table.");
      return;
    case TableState::NotRead:
      lines.push_back(kTable + "could not be read, because the server answered: " + table.error);
      return;
  }
  AddOtherCaseNames(table, facts.server, lines);
}

std::string BrdaLine(const FolderFacts& folder) {
  switch (folder.brda) {
    case FileState::Missing:
      return "brda.frm: missing.";
    case FileState::NotRegular:
      return "brda.frm: present, but not a regular file; a repair does not copy it.";
    case FileState::Unreadable:
      return "brda.frm: present, but this program cannot read it.";
    case FileState::NotADefinition:
      return "brda.frm: present, but not a table definition.";
    case FileState::Definition:
      return "brda.frm: present, the definition of " + EngineName(folder.brda_engine_type) + ".";
    case FileState::Link:
      return "brda.frm: a symbolic link, not a file; a repair copies nothing from it.";
    case FileState::Unknown:
    case FileState::Present:
      break;
  }
  return "brda.frm: cannot be told.";
}

// Why the folder cannot take the copy; empty where it can or the check cannot tell.
std::string NoRoomWhy(CopyRoom room) {
  switch (room) {
    case CopyRoom::ReadOnlyMount:
      return "the folder is on a read-only mount";
    case CopyRoom::NoRoom:
      return "the folder's file system has no room for it";
    case CopyRoom::NotWritable:
      return "this program may not add a file to the folder";
    case CopyRoom::Room:
    case CopyRoom::CannotTell:
      break;
  }
  return {};
}

std::string MissingTargetLine(const FolderFacts& folder) {
  if (!RepairCopies(folder.brda)) return "unique_no.frm: missing.";
  if (folder.copy_room == CopyRoom::Room) return "unique_no.frm: missing; a repair copies brda.frm to it.";
  if (folder.copy_room == CopyRoom::CannotTell) {
    return "unique_no.frm: missing; a repair copies brda.frm to it if the folder can take the copy, which "
           "cannot be told.";
  }
  return "unique_no.frm: missing; a repair cannot copy brda.frm to it: " + NoRoomWhy(folder.copy_room) + ".";
}

std::string FolderStateText(FolderState state) {
  switch (state) {
    case FolderState::Open:
      return " (present)";
    case FolderState::Missing:
      return " (missing)";
    case FolderState::Closed:
      return " (present, but this program may not look into it)";
    case FolderState::Hidden:
    case FolderState::NoProgramPath:
      break;
  }
  return " (whether it is there cannot be told: this program may not look into a folder above it)";
}

std::string OwnershipLine(const CheckFacts& facts) {
  const FolderFacts& folder = facts.folder;
  switch (folder.ownership) {
    case Ownership::Own:
      return "The folder below this program is the server's own (seen through the server's process).";
    case Ownership::NotOwn:
      return "The folder below this program is not the server's: the server, seen through its process, keeps "
             "velkarin in another folder, and a copy lands where the server does not look.";
    case Ownership::CannotTell:
      break;
  }
  const std::string cannot = "Whether the folder below this program is the server's cannot be told: ";
  switch (folder.ownership_basis) {
    case OwnershipBasis::RemoteHost:
      return cannot + "the server runs on " + facts.host +
             ", and unless that is this machine, a copy lands out of the server's reach.";
    case OwnershipBasis::ProcessNotVisible:
      return cannot + "this program cannot find or look into the server's process.";
    default:
      return cannot + "this system offers no way to look.";
  }
}

void AddFolder(const CheckFacts& facts, const Judgement& judgement, std::vector<std::string>& lines) {
  const FolderFacts& folder = facts.folder;
  if (folder.state == FolderState::NoProgramPath) {
    lines.push_back(
        "Data folder below this program: unknown, the system cannot tell this program's path; "
        "a repair copies nothing.");
  } else {
    lines.push_back("Data folder below this program: " + folder.path + FolderStateText(folder.state));
    if (folder.state == FolderState::Open) {
      lines.push_back(BrdaLine(folder));
      if (folder.target == FileState::Present && folder.target_is_brda_copy == true) {
        lines.push_back(
            "unique_no.frm: present, byte for byte a copy of brda.frm; a repair leaves it as it is.");
      } else if (folder.target == FileState::Present) {
        lines.push_back("unique_no.frm: present; a repair leaves it as it is.");
      } else {
        lines.push_back(MissingTargetLine(folder));
      }
      if (folder.tablespace != FileState::Present) {
        lines.push_back("unique_no.ibd: missing.");
      } else if (std::any_of(judgement.reasons.begin(), judgement.reasons.end(), [](const Reason& reason) {
                   return reason.cause == Cause::StrayTablespace && reason.Certain();
                 })) {
        lines.push_back(
            "unique_no.ibd: present, with no table in InnoDB: "
            "the server refuses to create the table while it is there.");
      } else {
        lines.push_back("unique_no.ibd: present.");
      }
    }
  }
  lines.push_back("Server's data folder: " + facts.server.datadir);
  if (folder.state != FolderState::NoProgramPath) lines.push_back(OwnershipLine(facts));
}

// Whether --keep-rows can keep the damaged table's rows, and how many InnoDB holds.
void AddKeepRows(const CheckFacts& facts, const Judgement& judgement, std::vector<std::string>& lines) {
  const KeepRowsVerdict verdict = judgement.keep_rows;
  if (verdict == KeepRowsVerdict::TableUsable || verdict == KeepRowsVerdict::NoOrphan) return;
  const std::string matches = "InnoDB's record of unique_no matches the repair's definition";
  switch (verdict) {
    case KeepRowsVerdict::Possible:
      lines.push_back(matches + ": --keep-rows brings the table back with its rows and its counter.");
      break;
    case KeepRowsVerdict::RecordDiffers:
      lines.push_back(
          "InnoDB's record of unique_no differs from the repair's definition: --keep-rows refuses, since a "
          "definition that differs would read the rows wrongly; only a repair brings the table back.");
      break;
    case KeepRowsVerdict::RecordUnknown:
      lines.push_back(
          "Whether InnoDB's record of unique_no matches the repair's definition cannot be told (this server "
          "does not show it plainly): --keep-rows refuses; only a repair brings the table back.");
      break;
    case KeepRowsVerdict::FolderNotServers:
      lines.push_back(matches +
                      ", but --keep-rows needs the folder below this program proven the server's own, and "
                      "it is not: --keep-rows refuses.");
      break;
    case KeepRowsVerdict::TargetPresent:
      lines.push_back(matches + ", but a unique_no.frm lies in the folder: --keep-rows refuses.");
      break;
    case KeepRowsVerdict::TableUsable:
    case KeepRowsVerdict::NoOrphan:
      break;
  }
  if (!facts.table.innodb_record) return;
  const auto& estimate = facts.table.innodb_record->estimated_rows;
  lines.push_back(estimate ? "Rows InnoDB holds for unique_no: about " + std::to_string(*estimate) +
                                 " (InnoDB's own estimate, not a count)."
                           : "Rows InnoDB holds for unique_no: cannot be told (InnoDB has not counted them "
                             "since the server started).");
}

std::string SessionLine(const Session& session, bool name_database) {
  std::string line =
      "Session " + std::to_string(session.id) + ": user " + session.user + ", host " + session.host;
  if (name_database) line += session.database ? ", database " + *session.database : ", no database";
  line +=
      ", " + session.command +
      (session.seconds ? " for " + Seconds(*session.seconds) : ", for how long " + std::string(kNotANumber));
  if (!session.state.empty()) line += ", state " + session.state;
  line += session.open_transaction ? ", with an open transaction." : ", no open transaction.";
  if (session.holds_table) {
    line += *session.holds_table ? " It holds a lock on unique_no." : " It holds no lock on unique_no.";
  }
  return line;
}

// "DROP", "DROP and CREATE".
std::string RightsText(const std::vector<std::string>& rights) {
  std::string text;
  for (std::size_t i = 0; i < rights.size(); ++i) text += (i == 0 ? "" : " and ") + rights[i];
  return text;
}

void AddAccount(const AccountFacts& account, std::vector<std::string>& lines) {
  const auto missing = MissingRepairRights(account);
  if (!missing) {
    lines.push_back("This account's rights on velkarin.unique_no could not be read.");
  } else if (missing->empty()) {
    lines.push_back(
        "This account's grants give it DROP and CREATE on velkarin.unique_no, which a repair needs.");
  } else {
    std::string line =
        "This account's grants lack " + RightsText(*missing) + " on velkarin.unique_no, which a repair needs";
    if (account.other_grants == true) {
      line += "; it has a role, or the server holds grants to PUBLIC, which this check cannot see into.";
    } else if (!account.other_grants) {
      line += "; whether a role or a grant to PUBLIC gives it more could not be read.";
    } else {
      line += ".";
    }
    lines.push_back(line);
  }
}

void AddSessions(const CheckFacts& facts, std::vector<std::string>& lines) {
  const auto in_velkarin = [](const Session& session) { return session.database == "velkarin"; };
  const auto using_velkarin = std::count_if(facts.sessions.begin(), facts.sessions.end(), in_velkarin);
  if (using_velkarin == 0) {
    lines.push_back("Other sessions using velkarin: none.");
  } else {
    lines.push_back("Other sessions using velkarin: " + std::to_string(using_velkarin) + ".");
    for (const auto& session : facts.sessions) {
      if (in_velkarin(session)) lines.push_back(SessionLine(session, false));
    }
  }
  // A session that uses another database may hold unique_no all the same.
  if (static_cast<std::size_t>(using_velkarin) < facts.sessions.size()) {
    lines.push_back(
        "Other sessions with an open transaction or a lock on unique_no, whatever their database: " +
        std::to_string(facts.sessions.size() - static_cast<std::size_t>(using_velkarin)) + ".");
    for (const auto& session : facts.sessions) {
      if (!in_velkarin(session)) lines.push_back(SessionLine(session, true));
    }
  }
  std::vector<std::uint64_t> holders;
  std::vector<std::uint64_t> untold;
  bool untold_transaction = false;
  for (const auto& session : facts.sessions) {
    if (session.holds_table == true) holders.push_back(session.id);
    if (!session.holds_table) untold.push_back(session.id);
    untold_transaction = untold_transaction || (!session.holds_table && session.open_transaction);
  }
  if (!untold.empty()) {
    lines.push_back(std::string(untold.size() == 1 ? "Whether session " : "Whether sessions ") +
                    IdList(untold) + (untold.size() == 1 ? " holds" : " hold") +
                    " a lock on unique_no the server does not say.");
  }
  if (facts.table.state != TableState::Usable) return;
  const std::string wait = Seconds(static_cast<std::uint64_t>(facts.lock_wait.count()));
  if (!holders.empty()) {
    lines.push_back("A repair now would wait up to " + wait + " for the lock " +
                    (holders.size() == 1 ? "session " : "sessions ") + IdList(holders) +
                    (holders.size() == 1 ? " holds" : " hold") +
                    " on unique_no, and fail if it is still held then.");
  }
  if (untold_transaction) {
    // Which tables a transaction holds is not shown to other sessions: the rule, then.
    lines.push_back("If an open transaction has used unique_no, a repair now would wait " + wait +
                    " for it and then fail.");
  }
}

std::string ConditionText(Condition condition) {
  switch (condition) {
    case Condition::InnoDbHoldsTable:
      return "InnoDB still holds the table";
    case Condition::InnoDbDoesNotHoldTable:
      return "InnoDB no longer holds the table";
    case Condition::ServerNeedsDefinitionFile:
      return "this server needs the definition file to drop a table";
    case Condition::ServerReadsDefinitionFiles:
      return "this server keeps definition files";
    case Condition::FolderIsServers:
      return "the folder below this program is the server's";
    case Condition::FolderIsNotServers:
      return "the folder below this program is not the server's";
    case Condition::CopyIsNotInnoDbDefinition:
      return "the repair copies a brda.frm that is not an InnoDB table's definition";
    case Condition::NoInnoDbDefinitionCopied:
      return "the repair copies no InnoDB table's definition";
    case Condition::TablespaceIsThere:
      return "unique_no.ibd lies in that folder";
    case Condition::AccountCannotBypassReadOnly:
      return "this account may not write while the server is read-only";
    case Condition::AccountLacksRepairRights:
      return "this account lacks DROP or CREATE on unique_no (its grants could not be read)";
    case Condition::NoOtherGrantGivesRights:
      return "no role and no grant to PUBLIC gives this account what its own grants lack";
  }
  return {};
}

// Why the copy cannot help a server that needs a definition file.
std::string NoCopyWhy(NoCopyBasis basis, const FolderFacts& folder) {
  switch (basis) {
    case NoCopyBasis::NoProgramPath:
      return "this program cannot tell its own folder";
    case NoCopyBasis::FolderNotServers:
      return "the folder below this program is not the server's";
    case NoCopyBasis::FolderClosed:
      return "this program may not look into the folder";
    case NoCopyBasis::TargetPresent:
      return "unique_no.frm is there already, so nothing is copied";
    case NoCopyBasis::BrdaNotInnoDb:
      return "brda.frm is the definition of " + EngineName(folder.brda_engine_type);
    case NoCopyBasis::BrdaIsLink:
      return "brda.frm is a symbolic link, from which the repair copies nothing";
    case NoCopyBasis::NoRoomForCopy:
      return NoRoomWhy(folder.copy_room) + ", so the copy cannot be made";
    case NoCopyBasis::RoomUnknown:
      return "whether the folder below this program can take the copy cannot be told";
    case NoCopyBasis::MayLandElsewhere:
      return "a copy may land where the server does not look";
    case NoCopyBasis::NoBrda:
    case NoCopyBasis::None:
      break;
  }
  return "there is no brda.frm to copy";
}

std::string CauseText(const Reason& reason, const CheckFacts& facts) {
  const FolderFacts& folder = facts.folder;
  switch (reason.cause) {
    case Cause::TableInUse:
      return "another session holds or awaits a lock on unique_no (run the check again once it is free)";
    case Cause::IsView:
      return "unique_no is a view, which DROP TABLE does not drop, so CREATE TABLE finds the name taken";
    case Cause::ServerReadOnly:
      return facts.server.super_read_only == true
                 ? "the server is read-only for every account (super_read_only) and refuses DROP and CREATE"
                 : "the server is read-only (read_only) and refuses this account's DROP and CREATE";
    case Cause::InnoDbReadOnly:
      return "InnoDB on this server is read-only (innodb_read_only): it can neither drop nor create the "
             "table";
    case Cause::StrayTablespace:
      return "unique_no.ibd lies in the server's folder without a table, and the server refuses to create "
             "the table while it is there (it has to be moved away first)";
    case Cause::CopyNotInnoDb:
      return (folder.brda == FileState::Definition
                  ? "brda.frm is the definition of " + EngineName(folder.brda_engine_type) + ", so its copy"
              : folder.brda == FileState::NotADefinition
                  ? std::string("brda.frm is not a table definition, so its copy")
                  : std::string("such a copy")) +
             " cannot help: DROP TABLE would remove the copy and leave InnoDB's table, "
             "and CREATE TABLE would find it still there";
    case Cause::NoCopyForDrop:
      return "this server needs a definition file to drop the table, and the copy cannot help: " +
             NoCopyWhy(reason.no_copy, folder);
    case Cause::UnreadableDefinition:
      return "DROP TABLE would remove the unreadable unique_no.frm and leave InnoDB's table (move "
             "unique_no.frm away first, so that the repair copies brda.frm in its place)";
    case Cause::FolderOnReadOnlyMount:
      return "the folder is on a read-only mount, where the server can neither remove the table's "
             "files (DROP TABLE) nor write new ones (CREATE TABLE)";
    case Cause::DiffersFromRepairs:
      return "the table is not the one a repair creates, which would replace it";
    case Cause::TableNotRead:
      return "the server refused or interrupted the reading of unique_no, which says nothing of the table's "
             "state";
    case Cause::AccountLacksRights: {
      const auto missing = MissingRepairRights(facts.account);
      return "this account lacks " +
             (missing && !missing->empty() ? RightsText(*missing) : "DROP or CREATE") +
             " on velkarin.unique_no, and the server refuses the repair's DROP TABLE or CREATE TABLE without "
             "them";
    }
    case Cause::FailedRepairLeftover:
      return "the server serves unique_no through brda's definition, as a repair that failed after copying "
             "brda.frm to unique_no.frm leaves it; a repair drops that table and creates unique_no anew";
  }
  return {};
}

std::string VerdictLine(const CheckFacts& facts, const Judgement& judgement) {
  // Why a repair is needed, where the table's state alone does not say it, goes with
  // the verdict; the other reasons follow it.
  std::string why;
  std::vector<Reason> reasons;
  for (const Reason& reason : judgement.reasons) {
    if (reason.cause == Cause::FailedRepairLeftover) {
      why = " (" + ReasonText(reason, facts) + ")";
    } else {
      reasons.push_back(reason);
    }
  }
  std::string line;
  switch (judgement.verdict) {
    case Verdict::NotNeeded:
      if (reasons.empty()) return "Verdict: no repair needed.";
      line = "Verdict: no repair needed; ";
      break;
    case Verdict::NeededAndShouldWork:
      return "Verdict: a repair is needed" + why + " and should work.";
    case Verdict::CannotTell:
      line = "Verdict: whether a repair is needed cannot be told: ";
      break;
    case Verdict::NeededButMayNotWork:
      line = "Verdict: a repair is needed" + why + "; whether it would work cannot be told: ";
      break;
    case Verdict::NeededButWillNotWork:
      line = "Verdict: a repair is needed" + why + " but will not work as things stand: ";
      break;
  }
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) line += "; ";
    line += ReasonText(reasons[i], facts);
  }
  return line + ".";
}

}  // namespace

std::string ReasonText(const Reason& reason, const CheckFacts& facts) {
  if (reason.Certain()) return CauseText(reason, facts);
  std::string text = "if ";
  for (std::size_t i = 0; i < reason.conditions.size(); ++i) {
    if (i > 0) text += " and ";
    text += ConditionText(reason.conditions[i]);
  }
  return text + ", a repair will not work: " + CauseText(reason, facts);
}

std::vector<std::string> CheckReport(const CheckFacts& facts, const Judgement& judgement) {
  std::vector<std::string> lines;
  lines.push_back("Server: " + facts.server.version_text);
  lines.push_back(RoleLine(DefinitionFileRoleOf(facts.server.version)));
  AddReadOnly(facts.server, lines);
  AddAccount(facts.account, lines);
  AddTable(facts, lines);
  AddFolder(facts, judgement, lines);
  AddKeepRows(facts, judgement, lines);
  AddSessions(facts, lines);
  lines.push_back(VerdictLine(facts, judgement));
  return lines;
}

}  // namespace table_check
