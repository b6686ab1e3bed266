#include "check_report.h"

#include <string_view>

#include "folder_facts.h"

namespace table_check {
namespace {

std::string Count(std::uint64_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

std::string Seconds(std::uint64_t seconds) { return Count(seconds, "second", "seconds"); }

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
  lines.push_back("Rows: " + std::to_string(table.rows) + ".");
  lines.push_back("Next counter: " +
                  (table.next_counter ? std::to_string(*table.next_counter) : std::string("none shown")) +
                  ".");
  if (table.highest) {
    lines.push_back("Highest unique_no: " + std::to_string(*table.highest) + ".");
  } else {
    lines.push_back(table.rows == 0 ? "Highest unique_no: none, the table is empty."
                                    : "Highest unique_no: none, the table has no column unique_no.");
  }
  const std::string counter = std::to_string(kRepairCounter);
  std::string drops = "A repair drops " +
                      (table.rows == 0   ? std::string("no rows")
                       : table.rows == 1 ? std::string("this row")
                                         : "these " + Count(table.rows, "row", "rows")) +
                      " and sets the counter back to " + counter;
  if (table.highest && *table.highest > kRepairCounter) {
    drops += ": the numbers " + counter + " to " + std::to_string(*table.highest) +
             " would be issued a second time.";
  } else if (table.highest && *table.highest == kRepairCounter) {
    drops += ": the number " + counter + " would be issued a second time.";
  } else {
    drops += ".";
  }
  lines.push_back(drops);
}

void AddTable(const TableFacts& table, std::vector<std::string>& lines) {
  const std::string kTable = "Table velkarin.unique_no: ";
  switch (table.state) {
    case TableState::Usable:
      AddUsableTable(table, lines);
      return;
    case TableState::InUse: {
      lines.push_back(kTable + "in use: another session holds or awaits a lock on it, so it was not read.");
      if (!table.lock_holders || table.lock_holders->empty()) {
        lines.push_back("The server does not say which session holds the lock.");
      } else {
        std::string holders;
        for (const std::uint64_t id : *table.lock_holders)
          holders += (holders.empty() ? "" : ", ") + std::to_string(id);
        lines.push_back("Sessions holding or awaiting a lock on it: " + holders + ".");
      }
      return;
    }
    case TableState::View:
      lines.push_back(kTable + "a view, not a table; a repair cannot drop it.");
      return;
    case TableState::Damaged:
      lines.push_back(kTable + "damaged: the server says it does not exist, while InnoDB still holds it.");
      return;
    case TableState::Absent:
      lines.push_back(kTable + "absent: neither the server nor InnoDB knows it.");
      return;
    case TableState::Missing:
      lines.push_back(kTable +
                      "the server says it does not exist; whether InnoDB still holds it could not be read.");
      return;
    case TableState::Unreadable:
      lines.push_back(kTable + "its definition is there, but the server cannot read it: " + table.error);
      if (table.innodb_holds_table == true) lines.push_back("InnoDB still holds the table.");
      return;
  }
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
    case FileState::Unknown:
    case FileState::Present:
      break;
  }
  return "brda.frm: cannot be told.";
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

void AddFolder(const CheckFacts& facts, std::vector<std::string>& lines) {
  const FolderFacts& folder = facts.folder;
  if (folder.state == FolderState::NoProgramPath) {
    lines.push_back(
        "Data folder below this program: unknown, the system cannot tell this program's path; "
        "a repair copies nothing.");
  } else {
    lines.push_back("Data folder below this program: " + folder.path + FolderStateText(folder.state));
    if (folder.state == FolderState::Open) {
      lines.push_back(BrdaLine(folder));
      if (folder.target == FileState::Present) {
        lines.push_back("unique_no.frm: present; a repair leaves it as it is.");
      } else {
        lines.push_back(RepairCopies(folder.brda) ? "unique_no.frm: missing; a repair copies brda.frm to it."
                                                  : "unique_no.frm: missing.");
      }
      if (folder.tablespace != FileState::Present) {
        lines.push_back("unique_no.ibd: missing.");
      } else if (folder.ownership == Ownership::Own && facts.table.innodb_holds_table == false) {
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

void AddSessions(const CheckFacts& facts, std::vector<std::string>& lines) {
  if (facts.sessions.empty()) {
    lines.push_back("Other sessions using velkarin: none.");
    return;
  }
  lines.push_back("Other sessions using velkarin: " + std::to_string(facts.sessions.size()) + ".");
  bool transaction = false;
  for (const auto& session : facts.sessions) {
    std::string line = "Session " + std::to_string(session.id) + ": user " + session.user + ", host " +
                       session.host + ", " + session.command + " for " + Seconds(session.seconds);
    if (!session.state.empty()) line += ", state " + session.state;
    line += session.open_transaction ? ", with an open transaction." : ", no open transaction.";
    lines.push_back(line);
    transaction = transaction || session.open_transaction;
  }
  if (transaction && facts.table.state == TableState::Usable) {
    // Which tables a transaction holds is not shown to other sessions: the rule, then.
    lines.push_back("If an open transaction has used unique_no, a repair now would wait " +
                    Seconds(static_cast<std::uint64_t>(facts.lock_wait.count())) + " for it and then fail.");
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
  }
  return {};
}

// Why the copy cannot help a server that needs a definition file.
std::string NoCopyWhy(const CheckFacts& facts) {
  const FolderFacts& folder = facts.folder;
  if (folder.state == FolderState::NoProgramPath) return "this program cannot tell its own folder";
  if (folder.ownership == Ownership::NotOwn) return "the folder below this program is not the server's";
  if (folder.brda == FileState::Unknown) return "this program may not look into the folder";
  if (folder.target == FileState::Present) return "unique_no.frm is there already, so nothing is copied";
  if (folder.brda == FileState::Definition && folder.brda_engine_type != kInnoDbEngineType) {
    return "brda.frm is the definition of " + EngineName(folder.brda_engine_type);
  }
  if (RepairCopies(folder.brda)) return "a copy may land where the server does not look";
  return "there is no brda.frm to copy";
}

std::string CauseText(Cause cause, const CheckFacts& facts) {
  const FolderFacts& folder = facts.folder;
  switch (cause) {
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
             NoCopyWhy(facts);
    case Cause::UnreadableDefinition:
      return "DROP TABLE would remove the unreadable unique_no.frm and leave InnoDB's table (move "
             "unique_no.frm away first, so that the repair copies brda.frm in its place)";
    case Cause::DiffersFromRepairs:
      return "the table is not the one a repair creates, which would replace it";
  }
  return {};
}

std::string VerdictLine(const CheckFacts& facts, const Judgement& judgement) {
  std::string line;
  switch (judgement.verdict) {
    case Verdict::NotNeeded:
      if (judgement.reasons.empty()) return "Verdict: no repair needed.";
      line = "Verdict: no repair needed; ";
      break;
    case Verdict::NeededAndShouldWork:
      return "Verdict: a repair is needed and should work.";
    case Verdict::CannotTell:
      line = "Verdict: whether a repair is needed cannot be told: ";
      break;
    case Verdict::NeededButMayNotWork:
      line = "Verdict: a repair is needed; whether it would work cannot be told: ";
      break;
    case Verdict::NeededButWillNotWork:
      line = "Verdict: a repair is needed but will not work as things stand: ";
      break;
  }
  for (std::size_t i = 0; i < judgement.reasons.size(); ++i) {
    if (i > 0) line += "; ";
    line += ReasonText(judgement.reasons[i], facts);
  }
  return line + ".";
}

}  // namespace

std::string ReasonText(const Reason& reason, const CheckFacts& facts) {
  if (reason.Certain()) return CauseText(reason.cause, facts);
  std::string text = "if ";
  for (std::size_t i = 0; i < reason.conditions.size(); ++i) {
    if (i > 0) text += " and ";
    text += ConditionText(reason.conditions[i]);
  }
  return text + ", a repair will not work: " + CauseText(reason.cause, facts);
}

std::vector<std::string> CheckReport(const CheckFacts& facts, const Judgement& judgement) {
  std::vector<std::string> lines;
  lines.push_back("Server: " + facts.server.version_text);
  lines.push_back(RoleLine(DefinitionFileRoleOf(facts.server.version_text)));
  AddReadOnly(facts.server, lines);
  AddTable(facts.table, lines);
  AddFolder(facts, lines);
  AddSessions(facts, lines);
  lines.push_back(VerdictLine(facts, judgement));
  return lines;
}

}  // namespace table_check
