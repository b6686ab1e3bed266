#include "keep_rows.h"

#include <chrono>
#include <optional>

#include "ascii_text.h"
#include "file_access.h"
#include "innodb_record.h"
#include "keep_rows_verdict.h"
#include "message_text.h"
#include "paths.h"
#include "platform.h"
#include "read_facts.h"
#include "repair_settings.h"
#include "run_repair.h"
#include "translation.h"

namespace keep_rows {
namespace {

using repair::DbError;
using Rows = repair::TMyQuery::Rows;
using repair::Say;
using repair::Tr;
using table_check::InnoDbRecord;

const std::string kScratch(kScratchDatabase);
const std::string kQuotedScratch = "`" + kScratch + "`";
// The script's table as InnoDB names it in the scratch database.
const std::string kScratchInnoDbName = kScratch + "/unique_no";

// What a refusal offers instead: the ordinary repair, and what it costs. Translated
// where it is said (Tr).
constexpr std::string_view kInstead = repair::ToTranslate(
    "Instead, unique-no-repair without --keep-rows brings the table back empty: its rows are lost and its "
    "counter goes back to 55723, so the numbers from 55723 up are issued again.");
constexpr std::string_view kNothingChanged = repair::ToTranslate("Nothing was changed.");

// The repair script's CREATE TABLE, as it stands there: the one definition this program
// makes, for a repair and here.
std::string RepairsCreateTable() {
  const std::string_view script = repair::kRepairScript;
  const std::size_t start = script.find("CREATE TABLE");
  return std::string(script.substr(start, script.find(';', start) - start));
}

// The statements of a run, each under the connection's own bound; the readings each
// under it too, and no answer beyond the check's limits.
class Statements {
 public:
  explicit Statements(repair::TMyConnection& con) : con_(con) { query_.Connection = &con; }

  void Run(const std::string& sql) {
    query_.SQL = sql;
    query_.Execute();
  }

  Rows Read(std::string_view sql) {
    query_.SQL = sql;
    const std::chrono::seconds whole = con_.GetTimeouts().read_write;
    return query_.FetchWithin({.deadline = std::chrono::steady_clock::now() + whole,
                               .whole = whole,
                               .max_rows = table_check::kMaxRows,
                               .max_bytes = table_check::kMaxBytes});
  }

  std::optional<InnoDbRecord> Record(std::string_view innodb_name) {
    return table_check::ReadInnoDbRecord([this](std::string_view sql) { return Read(sql); }, innodb_name);
  }

 private:
  repair::TMyConnection& con_;
  repair::TMyQuery query_;
};

std::optional<std::string> Cell(const Rows& rows, std::size_t row, std::size_t column) {
  if (rows.size() <= row || rows[row].size() <= column) return std::nullopt;
  return rows[row][column];
}

std::optional<std::uint64_t> Number(const std::optional<std::string>& text) {
  return text ? table_check::WholeNumber(*text) : std::nullopt;
}

// What the scratch database holds before a run.
enum class Scratch {
  Absent,
  Leftover,  // what a run of this program that was stopped leaves: at most the script's table, empty
  Foreign,   // anything else: not this program's to drop
};

Scratch ScratchOnServer(Statements& statements) {
  if (statements.Read("SHOW DATABASES LIKE 'unique\\_no\\_keep\\_rows\\_scratch'").empty())
    return Scratch::Absent;
  for (const auto& row : statements.Read("SHOW FULL TABLES FROM " + kQuotedScratch)) {
    if (row.size() < 2 || row[0] != "unique_no" || row[1] != "BASE TABLE") return Scratch::Foreign;
    if (table_check::MatchRecord(statements.Record(kScratchInnoDbName)) != table_check::RecordMatch::Matches)
      return Scratch::Foreign;
    if (Number(Cell(statements.Read("SELECT COUNT(*) FROM " + kQuotedScratch + ".`unique_no`"), 0, 0)) != 0u)
      return Scratch::Foreign;
  }
  return Scratch::Leftover;
}

bool SameDefinition(const InnoDbRecord& a, const InnoDbRecord& b) {
  return a.columns == b.columns && a.index_fields == b.index_fields && a.n_cols == b.n_cols &&
         a.flag == b.flag;
}

// The definition file the server made in the scratch database's folder, and where it
// is copied to.
std::string ScratchDefinitionFile(const std::string& executable_path) {
  const char separator = repair::kNativePathStyle == repair::PathStyle::Windows ? '\\' : '/';
  return repair::DataFolder(executable_path) + kScratch + separator +
         std::string(repair::kTargetDefinitionFile);
}

std::string TargetDefinitionFile(const std::string& executable_path) {
  return repair::DatabaseFolder(executable_path) + std::string(repair::kTargetDefinitionFile);
}

// The file this run placed, as it placed it: removed only while it still holds those
// bytes and is a regular file, so that nothing else at that name is ever removed.
struct PlacedFile {
  std::string path;
  std::string bytes;
};

std::optional<PlacedFile> Place(const std::string& source, const std::string& target) {
  if (!repair::platform::CopyFileFailIfExists(source, target)) return std::nullopt;
  const auto placed = table_check::ReadFileStart(repair::PathFromUtf8(repair::ExtendedLengthPath(target)),
                                                 table_check::kMaxBytes, table_check::Links::Refuse);
  return PlacedFile{target, placed.kind == table_check::FileKind::Regular ? placed.bytes : std::string()};
}

// Removes the placed file; says what became of it.
std::string RemovePlaced(const PlacedFile& placed) {
  const auto path = repair::PathFromUtf8(repair::ExtendedLengthPath(placed.path));
  const auto now = table_check::ReadFileStart(path, table_check::kMaxBytes, table_check::Links::Refuse);
  std::error_code error;
  if (now.kind == table_check::FileKind::Regular && now.bytes == placed.bytes && !placed.bytes.empty() &&
      std::filesystem::remove(path, error))
    return Tr("The unique_no.frm this run placed was removed again: the table is as it was.");
  return Say(
      "The unique_no.frm this run placed could not be removed ({0}); unique-no-repair --check tells the "
      "table's state.",
      placed.path);
}

// Drops the scratch database, on `con` or, where that is gone, on a connection of its
// own; says so where it could not.
std::string DropScratch(repair::TMyConnection& con, const std::string& host, const std::string& port_text) {
  const std::string drop = "DROP DATABASE IF EXISTS " + kQuotedScratch;
  try {
    if (con.Connected()) {
      Statements(con).Run(drop);
      return {};
    }
  } catch (const DbError&) {
  }
  try {
    repair::TMyConnection own(con.GetTimeouts());
    repair::OpenConnection(host, port_text, own);
    Statements(own).Run(drop);
    return {};
  } catch (const DbError&) {
    return Say("The scratch database {0} may be left on the server; the next run of --keep-rows drops it.",
               kScratch);
  }
}

// The table as a reading shows it once the file is in place: whole when CHECK TABLE
// says OK, the rows are counted and the counter lies beyond the highest number.
struct Kept {
  std::uint64_t rows = 0;
  std::optional<std::uint64_t> highest;
  std::optional<std::uint64_t> next_counter;
};

std::optional<Kept> Verify(Statements& statements) {
  const Rows check = statements.Read("CHECK TABLE `velkarin`.`unique_no`");
  if (check.empty() || Cell(check, check.size() - 1, 2) != "status" ||
      Cell(check, check.size() - 1, 3) != "OK")
    return std::nullopt;
  const Rows content = statements.Read("SELECT COUNT(*), MAX(`unique_no`) FROM `velkarin`.`unique_no`");
  const auto rows = Number(Cell(content, 0, 0));
  if (!rows) return std::nullopt;
  Kept kept{.rows = *rows, .highest = Number(Cell(content, 0, 1)), .next_counter = std::nullopt};
  const auto definition = Cell(statements.Read("SHOW CREATE TABLE `velkarin`.`unique_no`"), 0, 1);
  if (!definition || definition->find(") ENGINE=InnoDB ") == std::string::npos) return std::nullopt;
  const std::size_t at = definition->rfind(" AUTO_INCREMENT=");
  if (at != std::string::npos) {
    const std::string value = definition->substr(at + 16);
    kept.next_counter = Number(value.substr(0, value.find_first_not_of("0123456789")));
  }
  if (*rows > 0 && (!kept.highest || !kept.next_counter || *kept.next_counter <= *kept.highest))
    return std::nullopt;
  return kept;
}

Result Refusal(Outcome outcome, std::string found, std::vector<std::string> also = {}) {
  Result result{outcome, {std::move(found), Tr(kNothingChanged)}};
  for (std::string& line : also) result.lines.push_back(std::move(line));
  result.lines.emplace_back(Tr(kInstead));
  return result;
}

Result Refused(table_check::KeepRowsVerdict verdict) {
  using table_check::KeepRowsVerdict;
  switch (verdict) {
    case KeepRowsVerdict::NoOrphan:
      return Refusal(
          Outcome::NoOrphan,
          Tr("Table velkarin.unique_no is not proven to be what --keep-rows brings back (a table whose "
             "definition file is lost while InnoDB still holds it); unique-no-repair --check tells its "
             "state."));
    case KeepRowsVerdict::RecordDiffers:
      return Refusal(Outcome::RecordDiffers,
                     Tr("InnoDB's record of unique_no differs from the repair's definition: a "
                        "definition file made from the repair's script would read its rows wrongly."));
    case KeepRowsVerdict::RecordUnknown:
      return Refusal(Outcome::RecordUnknown,
                     Tr("Whether InnoDB's record of unique_no matches the repair's definition cannot "
                        "be told on this server (it does not show the record plainly, as MySQL 5.5 "
                        "and 8.0 do not)."));
    case KeepRowsVerdict::FolderNotServers:
      return Refusal(Outcome::FolderNotServers,
                     Tr("The folder below this program is not proven to be the server's own data "
                        "folder (unique-no-repair --check tells why): a definition file placed there "
                        "may reach no server, or another."));
    case KeepRowsVerdict::TargetPresent:
      return Refusal(Outcome::TargetPresent,
                     Tr("A unique_no.frm already lies in velkarin's folder, or whether one does "
                        "cannot be told: --keep-rows never replaces a file."));
    case KeepRowsVerdict::TableUsable:
    case KeepRowsVerdict::Possible:
      break;
  }
  return {};
}

}  // namespace

int ExitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Kept:
    case Outcome::TableUsable:
      return 0;
    case Outcome::NoOrphan:
      return 5;
    case Outcome::RecordDiffers:
      return 6;
    case Outcome::RecordUnknown:
      return 7;
    case Outcome::FolderNotServers:
      return 8;
    case Outcome::TargetPresent:
      return 9;
    case Outcome::ScratchPresent:
      return 10;
    case Outcome::NotVerified:
      break;
  }
  return 11;
}

Result KeepRows(const std::string& host, const std::string& port_text, const std::string& executable_path,
                repair::TMyConnection& con) {
  const table_check::CheckFacts facts = table_check::ReadFacts(host, port_text, executable_path, con);
  const table_check::KeepRowsVerdict verdict = table_check::JudgeKeepRows(facts);
  Statements statements(con);
  // The check shortened the session's lock wait; a run waits as a repair does.
  statements.Run("SET SESSION lock_wait_timeout=" + std::to_string(con.GetTimeouts().lock_wait.count()));
  const Scratch scratch = ScratchOnServer(statements);
  std::vector<std::string> lines;
  // What a stopped run left is dropped wherever this program runs on: it holds nothing.
  const auto drop_leftover = [&] {
    if (scratch != Scratch::Leftover) return;
    statements.Run("DROP DATABASE " + kQuotedScratch);
    lines.push_back(
        Say("The scratch database {0}, left by an earlier run of --keep-rows, was dropped.", kScratch));
  };

  if (verdict == table_check::KeepRowsVerdict::TableUsable) {
    drop_leftover();
    lines.insert(lines.begin(), Tr("Table velkarin.unique_no is usable: there is nothing to bring "
                                   "back, and the table was not changed."));
    return {Outcome::TableUsable, lines};
  }
  if (verdict != table_check::KeepRowsVerdict::Possible) return Refused(verdict);
  if (scratch == Scratch::Foreign) {
    return Refusal(
        Outcome::ScratchPresent,
        Say("The database {0} exists and holds what --keep-rows does not leave behind: it is not this "
            "program's to drop.",
            kScratch),
        {Tr("Move what it holds away and run --keep-rows again.")});
  }

  statements.Run(std::string(repair::kNoEngineSubstitution));
  drop_leftover();
  std::optional<PlacedFile> placed;
  std::optional<Kept> kept;
  try {
    statements.Run("CREATE DATABASE " + kQuotedScratch);
    // The script's own text, in a database of its own.
    statements.Run("USE " + kQuotedScratch);
    statements.Run(RepairsCreateTable());
    statements.Run("USE `" + std::string(repair::kDatabase) + "`");
    // The definition the server made must be the one InnoDB holds the rows by.
    const auto made = statements.Record(kScratchInnoDbName);
    if (!made || table_check::MatchRecord(made) != table_check::RecordMatch::Matches ||
        !SameDefinition(*made, *facts.table.innodb_record)) {
      const std::string not_dropped = DropScratch(con, host, port_text);
      lines.insert(lines.begin(),
                   Tr("The definition this server makes from the repair's script is not recorded by "
                      "InnoDB as unique_no is: its rows would be read wrongly. Nothing was placed."));
      lines.push_back(not_dropped.empty() ? Say("The scratch database {0} was dropped again.", kScratch)
                                          : not_dropped);
      lines.emplace_back(Tr(kInstead));
      return {Outcome::RecordDiffers, lines};
    }
    placed = Place(ScratchDefinitionFile(executable_path), TargetDefinitionFile(executable_path));
    if (!placed)
      throw DbError::Layer(
          Say("The definition file could not be copied to {0}", TargetDefinitionFile(executable_path)));
    statements.Run("DROP DATABASE " + kQuotedScratch);
    statements.Run("FLUSH TABLES `velkarin`.`unique_no`");
    kept = Verify(statements);
  } catch (const DbError& error) {
    std::string note = DropScratch(con, host, port_text);
    if (note.empty()) note = Say("The scratch database {0} is not left on the server.", kScratch);
    if (placed) note = Say("{0} {1}", note, RemovePlaced(*placed));
    throw error.WithNote(note);
  }
  if (!kept) {
    lines.push_back(
        Tr("The table did not read back whole with the new definition file (CHECK TABLE, "
           "its rows or its counter)."));
    lines.push_back(RemovePlaced(*placed));
    // The server forgets the definition it opened; where it cannot be told to, the
    // file is gone all the same.
    try {
      statements.Run("FLUSH TABLES `velkarin`.`unique_no`");
    } catch (const DbError&) {
    }
    lines.emplace_back(Tr(kInstead));
    return {Outcome::NotVerified, lines};
  }
  lines.emplace_back(repair::kCompletionMessage);
  lines.push_back(Say("Rows kept: {0}.", kept->rows));
  lines.push_back(kept->highest ? Say("Highest unique_no: {0}.", *kept->highest)
                                : Tr("Highest unique_no: none (the table holds no rows)."));
  lines.push_back(kept->next_counter ? Say("Next counter: {0}.", *kept->next_counter)
                                     : Tr("Next counter: not shown by the server."));
  return {Outcome::Kept, lines};
}

}  // namespace keep_rows
