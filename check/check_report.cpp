/*
 * Words the check's facts and judgement as the lines of the human-readable report. CheckReport
 * runs the section builders in a fixed order (server, read-only settings, account, table, folder,
 * --keep-rows, sessions), each appending to one vector, and ends with the verdict line. Optional
 * facts get a "cannot be told" wording of their own instead of a default value. CauseText words
 * the judgement's reasons, and ReasonText puts the conditions in front of those that are not
 * certain; CheckJson calls ReasonText too, so this wording reaches both outputs.
 */
#include "check_report.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder_facts.h"
#include "translation.h"

// Each line, and each reason, is one text of the catalogue with its values in braces,
// so that a translation words it whole. Where a reason goes into the verdict, or a
// condition into a reason, the text put in is a whole clause of its own.
namespace table_check {
namespace {

using repair::Say;
using repair::SayCount;
using repair::Tr;

// SayCount picks the singular or plural text from the count, which also fills {0}: 1 gives "1
// second", 50 gives "50 seconds".
std::string Seconds(std::uint64_t seconds) { return SayCount("{0} second", "{0} seconds", seconds); }

// Numbers, names or rights one after another: "41, 42", "id varchar(32), no bigint(20)".
std::string ListOf(const std::vector<std::string>& items) {
  std::string list;
  // Joining through the "{0}, {1}" text lets a translation choose the separator. For "41", "42",
  // "43" the list grows "41", "41, 42", "41, 42, 43"; an empty vector gives an empty string, and a
  // single item comes back as it is.
  for (const std::string& item : items) list = list.empty() ? item : Say("{0}, {1}", list, item);
  return list;
}

std::string IdList(const std::vector<std::uint64_t>& ids) {
  std::vector<std::string> texts;
  for (const std::uint64_t id : ids) texts.push_back(std::to_string(id));
  return ListOf(texts);
}

// The role comes from DefinitionFileRoleOf on the server's version; Unknown and any value outside
// the enumeration share the last sentence.
std::string RoleLine(DefinitionFileRole role) {
  switch (role) {
    case DefinitionFileRole::Needed:
      return Tr("DROP TABLE on this server needs the table's definition file (.frm).");
    case DefinitionFileRole::NotNeeded:
      return Tr("DROP TABLE on this server does not need the table's definition file (.frm).");
    case DefinitionFileRole::NoneKept:
      return Tr("This server keeps no definition files (.frm); DROP TABLE does not need one.");
    case DefinitionFileRole::Unknown:
      break;
  }
  return Tr("Whether DROP TABLE on this server needs the definition file cannot be told from its version.");
}

void AddReadOnly(const ServerFacts& server, std::vector<std::string>& lines) {
  // Comparing an optional with true is false when the setting could not be read, so an unread
  // setting adds no line rather than a guess.
  if (server.innodb_read_only == true)
    lines.emplace_back(Tr("InnoDB on this server is read-only (innodb_read_only)."));
  // At most one of super_read_only and read_only is said. super_read_only is checked first, since
  // it reaches every account and so covers what read_only would say.
  if (server.super_read_only == true) {
    lines.emplace_back(Tr("The server is read-only for every account (super_read_only)."));
  } else if (server.read_only == true) {
    lines.emplace_back(
        Tr("The server is read-only (read_only) for accounts without the right to bypass it."));
  }
}

std::string ColumnList(const std::vector<Column>& columns) {
  // An empty list reads "none shown", so the DiffersLine sentence never ends on an empty value.
  if (columns.empty()) return Tr("none shown");
  std::vector<std::string> texts;
  for (const Column& column : columns) texts.push_back(column.name + " " + column.type);
  return ListOf(texts);
}

// What differs from the table a repair creates; the values stand where a translation
// can put them after a colon, a name or "not shown" alike.
std::string DiffersLine(const TableFacts& table) {
  const std::string engine = table.engine.empty() ? Tr("not shown") : table.engine;
  // When both differ, engine and columns are given. The last return is the columns-only case:
  // AddUsableTable calls this only when engine or columns differ, and a call with both matching
  // would still speak of the columns.
  if (!EngineIsRepairs(table) && !ColumnsAreRepairs(table)) {
    return Say(
        "It is not the table a repair creates (InnoDB; id varchar(32), unique_no bigint): its engine is {0}; "
        "its columns are {1}.",
        engine, ColumnList(table.columns));
  }
  if (!EngineIsRepairs(table)) {
    return Say(
        "It is not the table a repair creates (InnoDB; id varchar(32), unique_no bigint): its engine is {0}.",
        engine);
  }
  return Say(
      "It is not the table a repair creates (InnoDB; id varchar(32), unique_no bigint): its columns are {0}.",
      ColumnList(table.columns));
}

// What a repair drops, as a sentence where no number would be issued again.
std::string DropsSentence(const TableFacts& table) {
  // An empty rows is a count that could not be read; the sentence then drops all rows, however
  // many, instead of giving a number.
  if (!table.rows) {
    return Say("A repair drops all its rows, however many, and sets the counter back to {0}.",
               kRepairCounter);
  }
  if (*table.rows == 0) {
    return Say("A repair drops no rows and sets the counter back to {0}.", kRepairCounter);
  }
  if (*table.rows == 1) {
    return Say("A repair drops this row and sets the counter back to {0}.", kRepairCounter);
  }
  return Say("A repair drops these {0} rows and sets the counter back to {1}.", *table.rows, kRepairCounter);
}

// The same as a clause, which the sentence about the numbers issued again is made
// around.
std::string DropsClause(const TableFacts& table) {
  // These are the four cases of DropsSentence without the closing full stop, for a sentence that
  // goes on after a colon or a semicolon; a change of wording in one belongs in the other too.
  if (!table.rows) {
    return Say("A repair drops all its rows, however many, and sets the counter back to {0}", kRepairCounter);
  }
  if (*table.rows == 0) {
    return Say("A repair drops no rows and sets the counter back to {0}", kRepairCounter);
  }
  if (*table.rows == 1) {
    return Say("A repair drops this row and sets the counter back to {0}", kRepairCounter);
  }
  return Say("A repair drops these {0} rows and sets the counter back to {1}", *table.rows, kRepairCounter);
}

void AddUsableTable(const TableFacts& table, std::vector<std::string>& lines) {
  // The first line says usable whatever follows; a table that differs from the one a repair
  // creates gets one DiffersLine after it.
  lines.emplace_back(Tr("Table velkarin.unique_no: usable."));
  if (!EngineIsRepairs(table) || !ColumnsAreRepairs(table)) lines.push_back(DiffersLine(table));
  // A table shaped as brda stops here: its rows were not read, so no row count, counter, highest
  // number or reuse sentence follows.
  if (table.shaped_as_brda == true) {
    lines.emplace_back(Tr("Its columns and keys are those of brda, line for line."));
    lines.emplace_back(
        Tr("Its rows were not read: the server would read them through brda's definition, which is not the "
           "table's own."));
    return;
  }
  lines.push_back(table.rows ? Say("Rows: {0}.", *table.rows)
                             : Tr("Rows: cannot be told (the server's answer is not a whole number)."));
  lines.push_back(table.next_counter ? Say("Next counter: {0}.", *table.next_counter)
                                     : Tr("Next counter: none shown."));
  // The highest unique_no is shown only in the Highest state; each other state says why there is
  // none, or that it cannot be told.
  switch (table.numbers) {
    case NumbersState::Highest:
      lines.push_back(Say("Highest unique_no: {0}.", table.highest.value_or(0)));
      break;
    case NumbersState::NoPositive:
      // rows == 0u holds only for a known count of zero; an unknown count with no positive number
      // falls to the column wording.
      lines.emplace_back(table.rows == 0u
                             ? Tr("Highest unique_no: none, the table is empty.")
                             : Tr("Highest unique_no: none, the column holds no positive number."));
      break;
    case NumbersState::NoColumn:
      lines.emplace_back(Tr("Highest unique_no: none, the table has no column unique_no."));
      break;
    case NumbersState::Unknown:
      lines.emplace_back(
          Tr("Highest unique_no: cannot be told (the server's answer is not a whole number)."));
      break;
  }
  // Once the counter is set back, the numbers from kRepairCounter up to the highest held would be
  // issued again. A highest of kRepairCounter plus 5 gives the six numbers from kRepairCounter to
  // kRepairCounter plus 5; a highest equal to kRepairCounter gives that one number.
  if (table.highest && *table.highest > kRepairCounter) {
    lines.push_back(Say("{0}: the numbers {1} to {2} would be issued a second time.", DropsClause(table),
                        kRepairCounter, *table.highest));
  } else if (table.highest && *table.highest == kRepairCounter) {
    lines.push_back(
        Say("{0}: the number {1} would be issued a second time.", DropsClause(table), kRepairCounter));
  } else if (table.numbers == NumbersState::Unknown) {
    lines.push_back(Say("{0}; whether numbers already issued would be issued a second time cannot be told.",
                        DropsClause(table)));
  } else {
    lines.push_back(DropsSentence(table));
  }
}

// A name of velkarin that differs from unique_no in letter case only, on a server that
// did not find unique_no, and what lower_case_table_names makes of it.
std::string OtherCaseLine(const std::string& name,
                          const std::optional<std::uint64_t>& lower_case_table_names) {
  // There are four cases for lower_case_table_names: unread; 0, where letter case tells tables
  // apart; 1 and 2, where names are looked up in lower case; and any higher value, which the text
  // calls unknown to this program.
  if (!lower_case_table_names) {
    return Say(
        "Table velkarin.{0}: its name differs from unique_no in letter case only; whether this server takes "
        "it "
        "for unique_no cannot be told (lower_case_table_names could not be read).",
        name);
  }
  if (*lower_case_table_names == 0) {
    return Say(
        "Table velkarin.{0}: its name differs from unique_no in letter case only; this server "
        "(lower_case_table_names={1}) tells letter case apart: it is another table, which a repair leaves as "
        "it "
        "is.",
        name, *lower_case_table_names);
  }
  if (*lower_case_table_names <= 2) {
    return Say(
        "Table velkarin.{0}: its name differs from unique_no in letter case only; this server "
        "(lower_case_table_names={1}) looks names up in lower case, yet does not find it as unique_no.",
        name, *lower_case_table_names);
  }
  return Say(
      "Table velkarin.{0}: its name differs from unique_no in letter case only; this server has "
      "lower_case_table_names={1}, which this program does not know.",
      name, *lower_case_table_names);
}

void AddOtherCaseNames(const TableFacts& table, const ServerFacts& server, std::vector<std::string>& lines) {
  // One line per name, in the order the facts hold them; an empty list adds nothing.
  for (const std::string& name : table.other_case_names) {
    lines.push_back(OtherCaseLine(name, server.lower_case_table_names));
  }
}

void AddTable(const CheckFacts& facts, std::vector<std::string>& lines) {
  const TableFacts& table = facts.table;
  // True when at least one listed session is known to hold the table; in the InUse case it shows
  // whether any holder was named at all.
  const bool named_holder = std::any_of(facts.sessions.begin(), facts.sessions.end(),
                                        [](const Session& session) { return session.holds_table == true; });
  switch (table.state) {
    case TableState::Usable:
      AddUsableTable(table, lines);
      return;
    case TableState::InUse: {
      lines.emplace_back(
          Tr("Table velkarin.unique_no: in use: another session holds or awaits a lock on it, so it was not "
             "read."));
      // There are three wordings. With no holder list but a listed session that holds the table,
      // the server named only some. With no list, or with an empty one (even when a session is
      // named), the holder is not said. Otherwise the ids are listed.
      if (!table.lock_holders && named_holder) {
        lines.emplace_back(
            Tr("The server names only some of the sessions that hold or await a lock on it (below)."));
      } else if (!table.lock_holders || table.lock_holders->empty()) {
        lines.emplace_back(Tr("The server does not say which session holds the lock."));
      } else {
        lines.push_back(Say("Sessions holding or awaiting a lock on it: {0}.", IdList(*table.lock_holders)));
      }
      return;
    }
    case TableState::View:
      lines.emplace_back(Tr("Table velkarin.unique_no: a view, not a table; a repair cannot drop it."));
      return;
    case TableState::Damaged:
      lines.emplace_back(
          Tr("Table velkarin.unique_no: damaged: the server says it does not exist, while InnoDB still holds "
             "it."));
      // Damaged, Absent and Missing break rather than return. These are the states in which the
      // server did not find unique_no, and only they go on to the names that differ in letter
      // case.
      break;
    case TableState::Absent:
      lines.emplace_back(Tr("Table velkarin.unique_no: absent: neither the server nor InnoDB knows it."));
      break;
    case TableState::Missing:
      lines.emplace_back(Tr(
          "Table velkarin.unique_no: the server says it does not exist; whether InnoDB still holds it could "
          "not be read."));
      break;
    case TableState::Unreadable:
      lines.push_back(
          Say("Table velkarin.unique_no: its definition is there, but the server cannot read it: {0}",
              table.error));
      // Only an InnoDB known to hold the table adds this line; a false or unread answer adds none.
      if (table.innodb_holds_table == true) lines.emplace_back(Tr("InnoDB still holds the table."));
      return;
    case TableState::NotRead:
      lines.push_back(
          Say("Table velkarin.unique_no: could not be read, because the server answered: {0}", table.error));
      return;
  }
  AddOtherCaseNames(table, facts.server, lines);
}

// Present with no finer state and Unknown both read "cannot be told". A definition is named by its
// engine type: InnoDB and MyISAM by name, any other engine by number.
std::string BrdaLine(const FolderFacts& folder) {
  switch (folder.brda) {
    case FileState::Missing:
      return Tr("brda.frm: missing.");
    case FileState::NotRegular:
      return Tr("brda.frm: present, but not a regular file; a repair does not copy it.");
    case FileState::Unreadable:
      return Tr("brda.frm: present, but this program cannot read it.");
    case FileState::NotADefinition:
      return Tr("brda.frm: present, but not a table definition.");
    case FileState::Definition:
      switch (folder.brda_engine_type) {
        case kInnoDbEngineType:
          return Tr("brda.frm: present, the definition of an InnoDB table.");
        case kMyIsamEngineType:
          return Tr("brda.frm: present, the definition of a MyISAM table.");
        default:
          return Say("brda.frm: present, the definition of a table of engine number {0}, not InnoDB.",
                     folder.brda_engine_type);
      }
    case FileState::Link:
      return Tr("brda.frm: a symbolic link, not a file; a repair copies nothing from it.");
    case FileState::Unknown:
    case FileState::Present:
      break;
  }
  return Tr("brda.frm: cannot be told.");
}

std::string MissingTargetLine(const FolderFacts& folder) {
  // AddFolder calls this for every target state except Present. When RepairCopies says brda.frm is
  // not copied, nothing about a copy is said; otherwise copy_room picks the wording, and
  // CannotTell shares the last one with values outside the enumeration.
  if (!RepairCopies(folder.brda)) return Tr("unique_no.frm: missing.");
  switch (folder.copy_room) {
    case CopyRoom::Room:
      return Tr("unique_no.frm: missing; a repair copies brda.frm to it.");
    case CopyRoom::ReadOnlyMount:
      return Tr(
          "unique_no.frm: missing; a repair cannot copy brda.frm to it: the folder is on a read-only "
          "mount.");
    case CopyRoom::NoRoom:
      return Tr(
          "unique_no.frm: missing; a repair cannot copy brda.frm to it: the folder's file system has no room "
          "for it.");
    case CopyRoom::NotWritable:
      return Tr(
          "unique_no.frm: missing; a repair cannot copy brda.frm to it: this program may not add a file to "
          "the folder.");
    case CopyRoom::CannotTell:
      break;
  }
  return Tr(
      "unique_no.frm: missing; a repair copies brda.frm to it if the folder can take the copy, which cannot "
      "be told.");
}

std::string FolderLine(const FolderFacts& folder) {
  // Hidden reaches the return after the switch. NoProgramPath would too, but AddFolder words that
  // state itself and never calls this for it.
  switch (folder.state) {
    case FolderState::Open:
      return Say("Data folder below this program: {0} (present)", folder.path);
    case FolderState::Missing:
      return Say("Data folder below this program: {0} (missing)", folder.path);
    case FolderState::Closed:
      return Say("Data folder below this program: {0} (present, but this program may not look into it)",
                 folder.path);
    case FolderState::Hidden:
    case FolderState::NoProgramPath:
      break;
  }
  return Say(
      "Data folder below this program: {0} (whether it is there cannot be told: this program may not look "
      "into a "
      "folder above it)",
      folder.path);
}

std::string OwnershipLine(const CheckFacts& facts) {
  const FolderFacts& folder = facts.folder;
  // A proven answer either way is given first; only CannotTell goes on to the basis for not
  // knowing.
  switch (folder.ownership) {
    case Ownership::Own:
      return Tr("The folder below this program is the server's own (seen through the server's process).");
    case Ownership::NotOwn:
      return Tr(
          "The folder below this program is not the server's: the server, seen through its process, keeps "
          "velkarin in another folder, and a copy lands where the server does not look.");
    case Ownership::CannotTell:
      break;
  }
  // RemoteHost names the server's host from facts.host, and ProcessNotVisible has its own text;
  // every other basis, ServerProcess and NotSupported among them, takes the default.
  switch (folder.ownership_basis) {
    case OwnershipBasis::RemoteHost:
      return Say(
          "Whether the folder below this program is the server's cannot be told: the server runs on {0}, and "
          "unless that is this machine, a copy lands out of the server's reach.",
          facts.host);
    case OwnershipBasis::ProcessNotVisible:
      return Tr(
          "Whether the folder below this program is the server's cannot be told: this program cannot find or "
          "look into the server's process.");
    default:
      return Tr(
          "Whether the folder below this program is the server's cannot be told: this system offers no way "
          "to look.");
  }
}

void AddFolder(const CheckFacts& facts, const Judgement& judgement, std::vector<std::string>& lines) {
  // Without a program path there is no folder to report, and the one line says so; the server's
  // datadir still follows, as it does in every state.
  const FolderFacts& folder = facts.folder;
  if (folder.state == FolderState::NoProgramPath) {
    lines.emplace_back(
        Tr("Data folder below this program: unknown, the system cannot tell this program's path; a repair "
           "copies "
           "nothing."));
  } else {
    lines.push_back(FolderLine(folder));
    // Only an open folder gets the lines for brda.frm, unique_no.frm and unique_no.ibd; a missing,
    // closed or hidden folder gets none.
    if (folder.state == FolderState::Open) {
      lines.push_back(BrdaLine(folder));
      // target_is_brda_copy is compared with true, so an unread comparison gives the plain present
      // line.
      if (folder.target == FileState::Present && folder.target_is_brda_copy == true) {
        lines.emplace_back(
            Tr("unique_no.frm: present, byte for byte a copy of brda.frm; a repair leaves it as it is."));
      } else if (folder.target == FileState::Present) {
        lines.emplace_back(Tr("unique_no.frm: present; a repair leaves it as it is."));
      } else {
        lines.push_back(MissingTargetLine(folder));
      }
      // Every state except Present reads as missing. A present file gets the refusal wording only
      // when the judgement holds a certain StrayTablespace reason; with only an uncertain one it
      // keeps the plain line.
      if (folder.tablespace != FileState::Present) {
        lines.emplace_back(Tr("unique_no.ibd: missing."));
      } else if (std::any_of(judgement.reasons.begin(), judgement.reasons.end(), [](const Reason& reason) {
                   return reason.cause == Cause::StrayTablespace && reason.Certain();
                 })) {
        lines.emplace_back(
            Tr("unique_no.ibd: present, with no table in InnoDB: the server refuses to create the table "
               "while it "
               "is there."));
      } else {
        lines.emplace_back(Tr("unique_no.ibd: present."));
      }
    }
  }
  // The server's datadir is printed in every case, and the ownership line whenever this program's
  // path is known, so the two folders can be set side by side.
  lines.push_back(Say("Server's data folder: {0}", facts.server.datadir));
  if (folder.state != FolderState::NoProgramPath) lines.push_back(OwnershipLine(facts));
}

// Whether --keep-rows can keep the damaged table's rows, and how many InnoDB holds.
void AddKeepRows(const CheckFacts& facts, const Judgement& judgement, std::vector<std::string>& lines) {
  // TableUsable and NoOrphan add nothing, not even the estimate. Every other verdict gets one
  // line, followed by the estimate when InnoDB keeps a record of the table.
  switch (judgement.keep_rows) {
    case KeepRowsVerdict::Possible:
      lines.emplace_back(Tr(
          "InnoDB's record of unique_no matches the repair's definition: --keep-rows brings the table back "
          "with its rows and its counter."));
      break;
    case KeepRowsVerdict::RecordDiffers:
      lines.emplace_back(Tr(
          "InnoDB's record of unique_no differs from the repair's definition: --keep-rows refuses, since a "
          "definition that differs would read the rows wrongly; only a repair brings the table back."));
      break;
    case KeepRowsVerdict::RecordUnknown:
      lines.emplace_back(Tr(
          "Whether InnoDB's record of unique_no matches the repair's definition cannot be told (this server "
          "does not show it plainly): --keep-rows refuses; only a repair brings the table back."));
      break;
    case KeepRowsVerdict::FolderNotServers:
      lines.emplace_back(
          Tr("InnoDB's record of unique_no matches the repair's definition, but --keep-rows needs the folder "
             "below this program proven the server's own, and it is not: --keep-rows refuses."));
      break;
    case KeepRowsVerdict::TargetPresent:
      lines.emplace_back(
          Tr("InnoDB's record of unique_no matches the repair's definition, but a unique_no.frm lies in the "
             "folder: --keep-rows refuses."));
      break;
    case KeepRowsVerdict::TableUsable:
    case KeepRowsVerdict::NoOrphan:
      return;
  }
  // With no record there is no estimate line; a record without an estimate gets the "cannot be
  // told" wording below.
  if (!facts.table.innodb_record) return;
  const auto& estimate = facts.table.innodb_record->estimated_rows;
  lines.push_back(
      estimate
          ? Say("Rows InnoDB holds for unique_no: about {0} (InnoDB's own estimate, not a count).", *estimate)
          : Tr("Rows InnoDB holds for unique_no: cannot be told (InnoDB has not "
               "counted them since the server started)."));
}

// One session, its facts said one after another; each step words the line so far and
// the fact it adds.
std::string SessionLine(const Session& session, bool name_database) {
  // For session 41 of user app from host web, with the database to be named and none set, running
  // Sleep for 30 seconds with no state, no transaction and holds_table false, the English line
  // reads "Session 41: user app, host web, no database, Sleep for 30 seconds, no open transaction.
  // It holds no lock on unique_no."
  std::string line = Say("Session {0}: user {1}, host {2}", session.id, session.user, session.host);
  // The database is left out for the sessions AddSessions lists under velkarin, where it goes
  // without saying.
  if (name_database) {
    line =
        session.database ? Say("{0}, database {1}", line, *session.database) : Say("{0}, no database", line);
  }
  // SayCount takes the count first, as {0}, then the line so far as {1} and the command as {2};
  // the count also picks singular or plural.
  line = session.seconds
             ? SayCount("{1}, {2} for {0} second", "{1}, {2} for {0} seconds", *session.seconds, line,
                        session.command)
             : Say("{0}, {1}, for how long cannot be told (the server's answer is not a whole number)", line,
                   session.command);
  // An empty state adds nothing.
  if (!session.state.empty()) line = Say("{0}, state {1}", line, session.state);
  line = session.open_transaction ? Say("{0}, with an open transaction.", line)
                                  : Say("{0}, no open transaction.", line);
  // An unknown holds_table adds no sentence here; AddSessions gathers such sessions into one line
  // of their own.
  if (session.holds_table) {
    line = *session.holds_table ? Say("{0} It holds a lock on unique_no.", line)
                                : Say("{0} It holds no lock on unique_no.", line);
  }
  return line;
}

// The rights a repair needs and the account lacks, as MissingRepairRights gives them:
// "DROP", "CREATE", or both.
std::string RightsText(const std::vector<std::string>& rights) {
  // Only the exact vector DROP then CREATE gets the joined wording; a single right, or another
  // order, goes through ListOf.
  if (rights == std::vector<std::string>{"DROP", "CREATE"}) return Tr("DROP and CREATE");
  return ListOf(rights);
}

void AddAccount(const AccountFacts& account, std::vector<std::string>& lines) {
  // MissingRepairRights gives no vector when the rights could not be read, an empty one when
  // nothing is lacking, and otherwise the rights that are lacking.
  const auto missing = MissingRepairRights(account);
  if (!missing) {
    lines.emplace_back(Tr("This account's rights on velkarin.unique_no could not be read."));
  } else if (missing->empty()) {
    lines.emplace_back(
        Tr("This account's grants give it DROP and CREATE on velkarin.unique_no, which a repair needs."));
  } else if (account.other_grants == true) {
    lines.push_back(Say(
        "This account's grants lack {0} on velkarin.unique_no, which a repair needs; it has a role, or the "
        "server holds grants to PUBLIC, which this check cannot see into.",
        RightsText(*missing)));
  } else if (!account.other_grants) {
    lines.push_back(
        Say("This account's grants lack {0} on velkarin.unique_no, which a repair needs; whether a role or a "
            "grant "
            "to PUBLIC gives it more could not be read.",
            RightsText(*missing)));
  } else {
    lines.push_back(Say("This account's grants lack {0} on velkarin.unique_no, which a repair needs.",
                        RightsText(*missing)));
  }
}

void AddSessions(const CheckFacts& facts, std::vector<std::string>& lines) {
  // Comparing the optional database with "velkarin" is false when a session has none, so such
  // sessions go to the second group.
  const auto in_velkarin = [](const Session& session) { return session.database == "velkarin"; };
  // count_if yields a signed count; the cast lets it compare with sessions.size() below.
  const auto using_velkarin =
      static_cast<std::size_t>(std::count_if(facts.sessions.begin(), facts.sessions.end(), in_velkarin));
  if (using_velkarin == 0) {
    lines.emplace_back(Tr("Other sessions using velkarin: none."));
  } else {
    lines.push_back(Say("Other sessions using velkarin: {0}.", using_velkarin));
    for (const auto& session : facts.sessions) {
      if (in_velkarin(session)) lines.push_back(SessionLine(session, false));
    }
  }
  // A session that uses another database may hold unique_no all the same.
  if (using_velkarin < facts.sessions.size()) {
    // The count is what remains after the velkarin sessions: 5 sessions with 2 in velkarin give 3.
    lines.push_back(
        Say("Other sessions with an open transaction or a lock on unique_no, whatever their database: {0}.",
            facts.sessions.size() - using_velkarin));
    for (const auto& session : facts.sessions) {
      if (!in_velkarin(session)) lines.push_back(SessionLine(session, true));
    }
  }
  std::vector<std::uint64_t> holders;
  std::vector<std::uint64_t> untold;
  bool untold_transaction = false;
  // holds_table splits the sessions three ways: true goes into holders, unknown into untold, and
  // false into neither. An unknown one with an open transaction sets untold_transaction.
  for (const auto& session : facts.sessions) {
    if (session.holds_table == true) holders.push_back(session.id);
    if (!session.holds_table) untold.push_back(session.id);
    untold_transaction = untold_transaction || (!session.holds_table && session.open_transaction);
  }
  if (!untold.empty()) {
    // The count only picks singular or plural here; the text itself uses {1}, the id list.
    lines.push_back(SayCount("Whether session {1} holds a lock on unique_no the server does not say.",
                             "Whether sessions {1} hold a lock on unique_no the server does not say.",
                             untold.size(), IdList(untold)));
  }
  // The wait lines are about a repair run now and are given only for a usable table; in any other
  // state the section ends after the untold line.
  if (facts.table.state != TableState::Usable) return;
  // The count of lock_wait is worded as seconds, the same number CheckJson writes as
  // repair_lock_wait_seconds.
  const std::string wait = Seconds(static_cast<std::uint64_t>(facts.lock_wait.count()));
  if (!holders.empty()) {
    lines.push_back(
        SayCount("A repair now would wait up to {1} for the lock session {2} holds on unique_no, and fail if "
                 "it is still "
                 "held then.",
                 "A repair now would wait up to {1} for the lock sessions {2} hold on unique_no, and fail if "
                 "it is still "
                 "held then.",
                 holders.size(), wait, IdList(holders)));
  }
  if (untold_transaction) {
    // Which tables a transaction holds is not shown to other sessions: the rule, then.
    lines.push_back(
        Say("If an open transaction has used unique_no, a repair now would wait {0} for it and then fail.",
            wait));
  }
}

// Each is a clause without a capital or a full stop, for ReasonText to join with "and" after "if".
// The return after the switch gives an empty clause for a value outside the enumeration.
std::string ConditionText(Condition condition) {
  switch (condition) {
    case Condition::InnoDbHoldsTable:
      return Tr("InnoDB still holds the table");
    case Condition::InnoDbDoesNotHoldTable:
      return Tr("InnoDB no longer holds the table");
    case Condition::ServerNeedsDefinitionFile:
      return Tr("this server needs the definition file to drop a table");
    case Condition::ServerReadsDefinitionFiles:
      return Tr("this server keeps definition files");
    case Condition::FolderIsServers:
      return Tr("the folder below this program is the server's");
    case Condition::FolderIsNotServers:
      return Tr("the folder below this program is not the server's");
    case Condition::CopyIsNotInnoDbDefinition:
      return Tr("the repair copies a brda.frm that is not an InnoDB table's definition");
    case Condition::NoInnoDbDefinitionCopied:
      return Tr("the repair copies no InnoDB table's definition");
    case Condition::TablespaceIsThere:
      return Tr("unique_no.ibd lies in that folder");
    case Condition::AccountCannotBypassReadOnly:
      return Tr("this account may not write while the server is read-only");
    case Condition::AccountLacksRepairRights:
      return Tr("this account lacks DROP or CREATE on unique_no (its grants could not be read)");
    case Condition::NoOtherGrantGivesRights:
      return Tr("no role and no grant to PUBLIC gives this account what its own grants lack");
  }
  return {};
}

// Why the copy cannot help a server that needs a definition file.
std::string NoCopyWhy(NoCopyBasis basis, const FolderFacts& folder) {
  // NoBrda and None fall through to the last text, as does any value outside the enumeration.
  switch (basis) {
    case NoCopyBasis::NoProgramPath:
      return Tr("this program cannot tell its own folder");
    case NoCopyBasis::FolderNotServers:
      return Tr("the folder below this program is not the server's");
    case NoCopyBasis::FolderClosed:
      return Tr("this program may not look into the folder");
    case NoCopyBasis::TargetPresent:
      return Tr("unique_no.frm is there already, so nothing is copied");
    case NoCopyBasis::BrdaNotInnoDb:
      // Judge names it so only for another engine than InnoDB's.
      return folder.brda_engine_type == kMyIsamEngineType
                 ? Tr("brda.frm is the definition of a MyISAM table")
                 : Say("brda.frm is the definition of a table of engine number {0}, not InnoDB",
                       folder.brda_engine_type);
    case NoCopyBasis::BrdaIsLink:
      return Tr("brda.frm is a symbolic link, from which the repair copies nothing");
    case NoCopyBasis::NoRoomForCopy:
      // Judge names it so only for a folder that cannot take the copy.
      switch (folder.copy_room) {
        case CopyRoom::NoRoom:
          return Tr("the folder's file system has no room for it, so the copy cannot be made");
        case CopyRoom::NotWritable:
          return Tr("this program may not add a file to the folder, so the copy cannot be made");
        // The default is worded for ReadOnlyMount; any other room that reaches it reads the same.
        default:
          return Tr("the folder is on a read-only mount, so the copy cannot be made");
      }
    case NoCopyBasis::RoomUnknown:
      return Tr("whether the folder below this program can take the copy cannot be told");
    case NoCopyBasis::MayLandElsewhere:
      return Tr("a copy may land where the server does not look");
    case NoCopyBasis::NoBrda:
    case NoCopyBasis::None:
      break;
  }
  return Tr("there is no brda.frm to copy");
}

// Why a copy that is no InnoDB table's definition cannot help, with what brda.frm is.
std::string CopyNotInnoDbText(const FolderFacts& folder) {
  // There are four wordings: a brda.frm that is not a definition; a brda.frm in any other state
  // except Definition, which is not named; a MyISAM definition; and a definition of another
  // engine, given by number.
  if (folder.brda == FileState::NotADefinition) {
    return Tr(
        "brda.frm is not a table definition, so its copy cannot help: DROP TABLE would remove the copy and "
        "leave InnoDB's table, and CREATE TABLE would find it still there");
  }
  if (folder.brda != FileState::Definition) {
    return Tr(
        "such a copy cannot help: DROP TABLE would remove the copy and leave InnoDB's table, and CREATE "
        "TABLE "
        "would find it still there");
  }
  // Judge names it so only for another engine than InnoDB's.
  if (folder.brda_engine_type == kMyIsamEngineType) {
    return Tr(
        "brda.frm is the definition of a MyISAM table, so its copy cannot help: DROP TABLE would remove the "
        "copy and leave InnoDB's table, and CREATE TABLE would find it still there");
  }
  return Say(
      "brda.frm is the definition of a table of engine number {0}, not InnoDB, so its copy cannot help: DROP "
      "TABLE would remove the copy and leave InnoDB's table, and CREATE TABLE would find it still there",
      folder.brda_engine_type);
}

std::string CauseText(const Reason& reason, const CheckFacts& facts) {
  // Each cause is worded as a clause with no final stop, which VerdictLine or ReasonText set after
  // a colon or a semicolon.
  switch (reason.cause) {
    case Cause::TableInUse:
      return Tr("another session holds or awaits a lock on unique_no (run the check again once it is free)");
    case Cause::IsView:
      return Tr("unique_no is a view, which DROP TABLE does not drop, so CREATE TABLE finds the name taken");
    case Cause::ServerReadOnly:
      return std::string(
          facts.server.super_read_only == true
              ? Tr("the server is read-only for every account (super_read_only) and refuses DROP and CREATE")
              : Tr("the server is read-only (read_only) and refuses this account's DROP and CREATE"));
    case Cause::InnoDbReadOnly:
      return Tr(
          "InnoDB on this server is read-only (innodb_read_only): it can neither drop nor create the table");
    case Cause::StrayTablespace:
      return Tr(
          "unique_no.ibd lies in the server's folder without a table, and the server refuses to create the "
          "table while it is there (it has to be moved away first)");
    case Cause::CopyNotInnoDb:
      return CopyNotInnoDbText(facts.folder);
    case Cause::NoCopyForDrop:
      return Say("this server needs a definition file to drop the table, and the copy cannot help: {0}",
                 NoCopyWhy(reason.no_copy, facts.folder));
    case Cause::UnreadableDefinition:
      return Tr(
          "DROP TABLE would remove the unreadable unique_no.frm and leave InnoDB's table (move unique_no.frm "
          "away first, so that the repair copies brda.frm in its place)");
    case Cause::FolderOnReadOnlyMount:
      return Tr(
          "the folder is on a read-only mount, where the server can neither remove the table's files (DROP "
          "TABLE) nor write new ones (CREATE TABLE)");
    case Cause::DiffersFromRepairs:
      return Tr("the table is not the one a repair creates, which would replace it");
    case Cause::TableNotRead:
      return Tr(
          "the server refused or interrupted the reading of unique_no, which says nothing of the table's "
          "state");
    case Cause::AccountLacksRights: {
      // The lacking rights are worked out again from the account. An unread or empty list falls
      // back to "DROP or CREATE" instead of naming them.
      const auto missing = MissingRepairRights(facts.account);
      if (!missing || missing->empty()) {
        return Tr(
            "this account lacks DROP or CREATE on velkarin.unique_no, and the server refuses the repair's "
            "DROP "
            "TABLE or CREATE TABLE without them");
      }
      return Say(
          "this account lacks {0} on velkarin.unique_no, and the server refuses the repair's DROP TABLE or "
          "CREATE TABLE without them",
          RightsText(*missing));
    }
    case Cause::FailedRepairLeftover:
      return Tr(
          "the server serves unique_no through brda's definition, as a repair that failed after copying "
          "brda.frm to unique_no.frm leaves it; a repair drops that table and creates unique_no anew");
  }
  return {};
}

std::string VerdictLine(const CheckFacts& facts, const Judgement& judgement) {
  // Why a repair is needed, where the table's state alone does not say it, goes with
  // the verdict; the other reasons follow it.
  std::optional<std::string> why;
  // Every reason other than FailedRepairLeftover is joined with "; ", so reasons A and B give "A;
  // B".
  std::string reasons;
  for (const Reason& reason : judgement.reasons) {
    if (reason.cause == Cause::FailedRepairLeftover) {
      // When several FailedRepairLeftover reasons come, the text of the last one is kept.
      why = ReasonText(reason, facts);
    } else {
      const std::string text = ReasonText(reason, facts);
      reasons = reasons.empty() ? text : Say("{0}; {1}", reasons, text);
    }
  }
  switch (judgement.verdict) {
    case Verdict::NotNeeded:
      // NotNeeded may still carry reasons, which follow after a semicolon; neither this case nor
      // CannotTell uses why.
      if (reasons.empty()) return Tr("Verdict: no repair needed.");
      return Say("Verdict: no repair needed; {0}.", reasons);
    case Verdict::NeededAndShouldWork:
      return why ? Say("Verdict: a repair is needed ({0}) and should work.", *why)
                 : Tr("Verdict: a repair is needed and should work.");
    case Verdict::CannotTell:
      // CannotTell takes the joined reasons as they are, however many there are.
      return Say("Verdict: whether a repair is needed cannot be told: {0}.", reasons);
    case Verdict::NeededButMayNotWork:
      return why ? Say("Verdict: a repair is needed ({0}); whether it would work cannot be told: {1}.", *why,
                       reasons)
                 : Say("Verdict: a repair is needed; whether it would work cannot be told: {0}.", reasons);
    case Verdict::NeededButWillNotWork:
      return why ? Say("Verdict: a repair is needed ({0}) but will not work as things stand: {1}.", *why,
                       reasons)
                 : Say("Verdict: a repair is needed but will not work as things stand: {0}.", reasons);
  }
  return {};
}

}  // namespace

std::string ReasonText(const Reason& reason, const CheckFacts& facts) {
  // A certain reason is its cause clause alone. Otherwise the conditions are joined with "and":
  // for InnoDbHoldsTable and FolderIsNotServers the text begins "if InnoDB still holds the table
  // and the folder below this program is not the server's, a repair will not work: ", and the
  // cause clause follows.
  if (reason.Certain()) return CauseText(reason, facts);
  std::string conditions;
  for (const Condition condition : reason.conditions) {
    const std::string text = ConditionText(condition);
    conditions = conditions.empty() ? text : Say("{0} and {1}", conditions, text);
  }
  return Say("if {0}, a repair will not work: {1}", conditions, CauseText(reason, facts));
}

std::vector<std::string> CheckReport(const CheckFacts& facts, const Judgement& judgement) {
  // The order of the sections is fixed here; the verdict line comes last, after every section that
  // states the facts its reasons draw on.
  std::vector<std::string> lines;
  lines.push_back(Say("Server: {0}", facts.server.version_text));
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
