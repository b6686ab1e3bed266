#include "check_report.h"

#include <string_view>

namespace {

using repair::DefinitionFileRole;
using repair::FolderFacts;
using repair::Obstacle;
using repair::SourceDefinition;
using repair::TableCheck;
using repair::TableState;
using repair::Verdict;

constexpr int kExitRepairNeeded = 3;

std::string Count(std::uint64_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

std::string Seconds(std::uint64_t seconds) { return Count(seconds, "second", "seconds"); }

std::string EngineName(int engine_type) {
  switch (engine_type) {
    case repair::kInnoDbEngineType:
      return "an InnoDB table";
    case repair::kMyIsamEngineType:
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

void AddTable(const TableCheck& check, std::vector<std::string>& lines) {
  constexpr std::string_view kTable = "Table velkarin.unique_no: ";
  switch (check.table) {
    case TableState::Usable:
      break;
    case TableState::Damaged:
      lines.push_back(std::string(kTable) +
                      "damaged: the server says it does not exist, while InnoDB still holds it.");
      return;
    case TableState::Absent:
      lines.push_back(std::string(kTable) + "absent: neither the server nor InnoDB knows it.");
      return;
    case TableState::Missing:
      lines.push_back(std::string(kTable) +
                      "the server says it does not exist; whether InnoDB still holds it could not be read.");
      return;
    case TableState::Unreadable:
      lines.push_back(std::string(kTable) +
                      "its definition is there, but the server cannot read it: " + check.table_error);
      if (check.innodb_holds_table == true) lines.push_back("InnoDB still holds the table.");
      return;
  }
  lines.push_back(std::string(kTable) + "usable.");
  lines.push_back("Rows: " + std::to_string(check.rows) + ".");
  lines.push_back("Next counter: " +
                  (check.next_counter ? std::to_string(*check.next_counter) : std::string("none shown")) +
                  ".");
  if (check.highest) {
    lines.push_back("Highest unique_no: " + std::to_string(*check.highest) + ".");
  } else {
    lines.push_back(check.rows == 0 ? "Highest unique_no: none, the table is empty."
                                    : "Highest unique_no: none, the table has no column unique_no.");
  }
  const std::string counter = std::to_string(repair::kRepairCounter);
  std::string drops =
      "A repair drops " +
      (check.rows == 0 ? std::string("no rows") : "these " + Count(check.rows, "row", "rows")) +
      " and sets the counter back to " + counter;
  if (check.highest && *check.highest >= repair::kRepairCounter) {
    drops += ": the numbers " + counter + " to " + std::to_string(*check.highest) +
             " would be issued a second time.";
  } else {
    drops += ".";
  }
  lines.push_back(drops);
}

std::string BrdaLine(const FolderFacts& folder) {
  switch (folder.brda) {
    case SourceDefinition::Missing:
      return "brda.frm: missing.";
    case SourceDefinition::NotRegular:
      return "brda.frm: present, but not a regular file; a repair does not copy it.";
    case SourceDefinition::Unreadable:
      return "brda.frm: present, but this program cannot read it.";
    case SourceDefinition::NotADefinition:
      return "brda.frm: present, but not a table definition.";
    case SourceDefinition::Definition:
      break;
  }
  return "brda.frm: present, the definition of " + EngineName(folder.brda_engine_type) + ".";
}

void AddFolder(const TableCheck& check, const std::string& host, std::vector<std::string>& lines) {
  const FolderFacts& folder = check.folder;
  if (!folder.known) {
    lines.push_back(
        "Data folder below this program: unknown, the system cannot tell this program's path; "
        "a repair copies nothing.");
  } else {
    lines.push_back("Data folder below this program: " + folder.path +
                    (folder.present ? " (present)" : " (missing)"));
    if (folder.present) {
      lines.push_back(BrdaLine(folder));
      if (folder.target_present) {
        lines.push_back("unique_no.frm: present; a repair leaves it as it is.");
      } else {
        lines.push_back(repair::RepairCopies(folder.brda)
                            ? "unique_no.frm: missing; a repair copies brda.frm to it."
                            : "unique_no.frm: missing.");
      }
      if (!folder.tablespace_present) {
        lines.push_back("unique_no.ibd: missing.");
      } else if (folder.servers_own && check.innodb_holds_table == false) {
        lines.push_back(
            "unique_no.ibd: present, with no table in InnoDB: "
            "the server refuses to create the table while it is there.");
      } else {
        lines.push_back("unique_no.ibd: present.");
      }
    }
  }
  lines.push_back("Server's data folder: " + check.datadir);
  if (!folder.known) return;
  if (folder.servers_own) {
    lines.push_back("The folder below this program is the server's own.");
  } else if (!check.host_is_loopback) {
    lines.push_back("The folder below this program is not the server's: the server runs on " + host +
                    ", and a copy lands on this machine, out of that server's reach.");
  } else {
    lines.push_back(
        "The folder below this program is not the server's: a copy lands where the server "
        "does not look.");
  }
}

void AddSessions(const TableCheck& check, std::vector<std::string>& lines) {
  if (check.sessions.empty()) {
    lines.push_back("Other sessions using velkarin: none.");
    return;
  }
  lines.push_back("Other sessions using velkarin: " + std::to_string(check.sessions.size()) + ".");
  bool transaction = false;
  for (const auto& session : check.sessions) {
    std::string line = "Session " + std::to_string(session.id) + ": user " + session.user + ", host " +
                       session.host + ", " + session.command + " for " + Seconds(session.seconds);
    if (!session.state.empty()) line += ", state " + session.state;
    line += session.open_transaction ? ", with an open transaction." : ", no open transaction.";
    lines.push_back(line);
    transaction = transaction || session.open_transaction;
  }
  if (transaction && check.table == TableState::Usable) {
    // Which tables a transaction holds is not shown to other sessions: the rule, then.
    lines.push_back("If an open transaction has used unique_no, a repair now would wait " +
                    Seconds(static_cast<std::uint64_t>(check.lock_wait.count())) + " for it and then fail.");
  }
}

std::string Reason(Obstacle obstacle, const TableCheck& check) {
  const FolderFacts& folder = check.folder;
  switch (obstacle) {
    case Obstacle::StrayTablespace:
      return "unique_no.ibd lies in the server's folder without a table, and the server refuses to create "
             "the table while it is there (it has to be moved away first)";
    case Obstacle::CopyNotInnoDb:
      return (folder.brda == SourceDefinition::Definition
                  ? "brda.frm is the definition of " + EngineName(folder.brda_engine_type)
                  : std::string("brda.frm is not a table definition")) +
             ", so its copy cannot help: DROP TABLE would remove the copy and leave InnoDB's table, "
             "and CREATE TABLE would find it still there";
    case Obstacle::NoCopyForDrop: {
      std::string why;
      if (!folder.known) {
        why = "this program cannot tell its own folder";
      } else if (!folder.servers_own) {
        why = "the folder below this program is not the server's";
      } else if (folder.brda == SourceDefinition::Definition) {
        why = "brda.frm is the definition of " + EngineName(folder.brda_engine_type);
      } else {
        why = "there is no brda.frm the repair can copy";
      }
      return std::string(check.definition_file_role == DefinitionFileRole::Needed ? "this server needs"
                                                                                  : "this server may need") +
             " a definition file to drop the table, and the copy cannot help: " + why;
    }
    case Obstacle::UnreadableDefinition:
      return "DROP TABLE would remove the unreadable unique_no.frm and leave InnoDB's table (move "
             "unique_no.frm away first, so that the repair copies brda.frm in its place)";
  }
  return {};
}

std::string VerdictLine(const TableCheck& check) {
  switch (check.verdict) {
    case Verdict::NotNeeded:
      return "Verdict: no repair needed.";
    case Verdict::NeededAndShouldWork:
      return "Verdict: a repair is needed and should work.";
    case Verdict::NeededButWillNotWork:
      break;
  }
  std::string line = "Verdict: a repair is needed but will not work as things stand: ";
  for (std::size_t i = 0; i < check.obstacles.size(); ++i) {
    if (i > 0) line += "; ";
    line += Reason(check.obstacles[i], check);
  }
  return line + ".";
}

}  // namespace

std::vector<std::string> CheckReport(const TableCheck& check, const std::string& host) {
  std::vector<std::string> lines;
  lines.push_back("Server: " + check.version_text);
  lines.push_back(RoleLine(check.definition_file_role));
  AddTable(check, lines);
  AddFolder(check, host, lines);
  AddSessions(check, lines);
  lines.push_back(VerdictLine(check));
  return lines;
}

int CheckExitCode(const TableCheck& check) {
  return check.verdict == Verdict::NotNeeded ? 0 : kExitRepairNeeded;
}
