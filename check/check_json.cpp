/*
 * Turns the check's facts and judgement into one JSON document and returns it cut into lines. Each
 * enumeration goes through a name function of its own that maps it to a fixed snake-case key.
 * Facts that could not be read, or that mean nothing in the state found, are written as JSON null.
 * Reason texts come from ReasonText, called while an InEnglish guard holds the catalogue on
 * English, so the prose is in the same language as the keys. The finished object is dumped with
 * escapes and then split at its line ends.
 */
#include "check_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "check_report.h"
#include "folder_facts.h"
#include "translation.h"

namespace table_check {
namespace {

using nlohmann::json;

// English for as long as it lives: scripts read the JSON's texts, keys and values
// alike, in one language whatever the operator's.
class InEnglish {
 public:
  // The switch lasts for the guard's whole scope: every Tr, Say and SayCount run while it lives,
  // those inside ReasonText included, words English.
  InEnglish() { repair::UseLanguage(repair::Language::English); }
  // Restores the language captured at construction, both on return and when an exception unwinds
  // out of CheckJson.
  ~InEnglish() { repair::UseLanguage(shown_); }
  // Copying is refused so that exactly one object restores the language, once.
  InEnglish(const InEnglish&) = delete;
  InEnglish& operator=(const InEnglish&) = delete;

 private:
  // Its default initializer runs before the constructor body, so it captures the operator's
  // language before the switch to English; taking the value inside the body would store English
  // and never restore the operator's language.
  repair::Language shown_ = repair::LanguageInUse();
};

// An empty optional becomes null rather than a default value, so scripts can tell a fact that
// could not be read from a zero or a false: an optional holding 7 gives 7, an empty one gives
// null.
template <typename Value>
json OrNull(const std::optional<Value>& value) {
  return value ? json(*value) : json(nullptr);
}

// Like each name function below, it maps an enumerator to a fixed key that does not pass through
// the catalogue; the enumerator left without a return breaks to the return after the switch, so it
// shares that key with any value outside the enumeration.
const char* RoleName(DefinitionFileRole role) {
  switch (role) {
    case DefinitionFileRole::Needed:
      return "needed";
    case DefinitionFileRole::NotNeeded:
      return "not_needed";
    case DefinitionFileRole::NoneKept:
      return "none_kept";
    case DefinitionFileRole::Unknown:
      break;
  }
  return "unknown";
}

const char* TableStateName(TableState state) {
  switch (state) {
    case TableState::Usable:
      return "usable";
    case TableState::InUse:
      return "in_use";
    case TableState::View:
      return "view";
    case TableState::Damaged:
      return "damaged";
    case TableState::Absent:
      return "absent";
    case TableState::Missing:
      return "missing";
    case TableState::NotRead:
      return "not_read";
    case TableState::Unreadable:
      break;
  }
  return "unreadable";
}

const char* FileStateName(FileState state) {
  switch (state) {
    case FileState::Missing:
      return "missing";
    case FileState::Unknown:
      return "unknown";
    case FileState::Present:
      return "present";
    case FileState::NotRegular:
      return "not_regular";
    case FileState::Unreadable:
      return "unreadable";
    case FileState::NotADefinition:
      return "not_a_definition";
    case FileState::Link:
      return "link";
    case FileState::Definition:
      break;
  }
  return "definition";
}

const char* CopyRoomName(CopyRoom room) {
  switch (room) {
    case CopyRoom::Room:
      return "room";
    case CopyRoom::ReadOnlyMount:
      return "read_only_mount";
    case CopyRoom::NoRoom:
      return "no_room";
    case CopyRoom::NotWritable:
      return "not_writable";
    case CopyRoom::CannotTell:
      break;
  }
  return "cannot_tell";
}

// Keys and enumerators do not always agree: Open is written "present" and NoProgramPath
// "unknown_program_path". Scripts read the keys, so renaming an enumerator must leave these
// strings as they are.
const char* FolderStateName(FolderState state) {
  switch (state) {
    case FolderState::NoProgramPath:
      return "unknown_program_path";
    case FolderState::Missing:
      return "missing";
    case FolderState::Hidden:
      return "hidden";
    case FolderState::Closed:
      return "closed";
    case FolderState::Open:
      break;
  }
  return "present";
}

const char* OwnershipName(Ownership ownership) {
  switch (ownership) {
    case Ownership::Own:
      return "yes";
    case Ownership::NotOwn:
      return "no";
    case Ownership::CannotTell:
      break;
  }
  return "cannot_tell";
}

const char* BasisName(OwnershipBasis basis) {
  switch (basis) {
    case OwnershipBasis::ServerProcess:
      return "server_process";
    case OwnershipBasis::RemoteHost:
      return "remote_host";
    case OwnershipBasis::ProcessNotVisible:
      return "process_not_visible";
    case OwnershipBasis::NotSupported:
      break;
  }
  return "not_supported";
}

// Highest is written "positive", the state in which the report prints a highest unique_no;
// NoPositive is a column that holds no positive number.
const char* NumbersName(NumbersState numbers) {
  switch (numbers) {
    case NumbersState::Highest:
      return "positive";
    case NumbersState::NoPositive:
      return "none_positive";
    case NumbersState::NoColumn:
      return "no_column";
    case NumbersState::Unknown:
      break;
  }
  return "unknown";
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::NotNeeded:
      return "not_needed";
    case Verdict::NeededAndShouldWork:
      return "needed_should_work";
    case Verdict::NeededButMayNotWork:
      return "needed_may_not_work";
    case Verdict::NeededButWillNotWork:
      return "needed_will_not_work";
    case Verdict::CannotTell:
      break;
  }
  return "cannot_tell";
}

const char* CauseName(Cause cause) {
  switch (cause) {
    case Cause::TableInUse:
      return "table_in_use";
    case Cause::IsView:
      return "is_view";
    case Cause::ServerReadOnly:
      return "server_read_only";
    case Cause::InnoDbReadOnly:
      return "innodb_read_only";
    case Cause::StrayTablespace:
      return "stray_tablespace";
    case Cause::CopyNotInnoDb:
      return "copy_not_innodb";
    case Cause::NoCopyForDrop:
      return "no_copy_for_drop";
    case Cause::UnreadableDefinition:
      return "unreadable_definition";
    case Cause::FolderOnReadOnlyMount:
      return "folder_on_read_only_mount";
    case Cause::TableNotRead:
      return "table_not_read";
    case Cause::AccountLacksRights:
      return "account_lacks_rights";
    case Cause::FailedRepairLeftover:
      return "failed_repair_leftover";
    case Cause::DiffersFromRepairs:
      break;
  }
  return "differs_from_repairs";
}

const char* ConditionName(Condition condition) {
  switch (condition) {
    case Condition::InnoDbHoldsTable:
      return "innodb_holds_table";
    case Condition::InnoDbDoesNotHoldTable:
      return "innodb_does_not_hold_table";
    case Condition::ServerNeedsDefinitionFile:
      return "server_needs_definition_file";
    case Condition::ServerReadsDefinitionFiles:
      return "server_reads_definition_files";
    case Condition::FolderIsServers:
      return "folder_is_servers";
    case Condition::FolderIsNotServers:
      return "folder_is_not_servers";
    case Condition::CopyIsNotInnoDbDefinition:
      return "copy_is_not_innodb_definition";
    case Condition::NoInnoDbDefinitionCopied:
      return "no_innodb_definition_copied";
    case Condition::TablespaceIsThere:
      return "tablespace_is_there";
    case Condition::AccountLacksRepairRights:
      return "account_lacks_repair_rights";
    case Condition::NoOtherGrantGivesRights:
      return "no_other_grant_gives_rights";
    case Condition::AccountCannotBypassReadOnly:
      break;
  }
  return "account_cannot_bypass_read_only";
}

// A usable table carries rows, unique_no_numbers, engine and columns; in any other state these
// four are null whatever was gathered, while the remaining fields follow their optionals alone. An
// empty error text is written as null.
json TableJson(const TableFacts& table) {
  json columns = json::array();
  for (const Column& column : table.columns)
    columns.push_back({{"name", column.name}, {"type", column.type}});
  const bool usable = table.state == TableState::Usable;
  return {
      {"state", TableStateName(table.state)},
      {"error", table.error.empty() ? json(nullptr) : json(table.error)},
      {"innodb_holds_table", OrNull(table.innodb_holds_table)},
      {"rows", usable ? OrNull(table.rows) : json(nullptr)},
      {"next_counter", OrNull(table.next_counter)},
      {"highest_unique_no", OrNull(table.highest)},
      {"unique_no_numbers", usable ? json(NumbersName(table.numbers)) : json(nullptr)},
      {"other_case_names", table.other_case_names},
      {"engine", usable ? json(table.engine) : json(nullptr)},
      {"columns", usable ? columns : json(nullptr)},
      {"lock_holders", OrNull(table.lock_holders)},
      {"shaped_as_brda", OrNull(table.shaped_as_brda)},
  };
}

// The path and both ownership fields are null when this program's own path is unknown, the engine
// type appears only for a brda.frm that is a definition, and copy_room appears only where
// RepairWouldCopy holds for the folder.
json FolderJson(const FolderFacts& folder) {
  const bool known = folder.state != FolderState::NoProgramPath;
  return {
      {"path", known ? json(folder.path) : json(nullptr)},
      {"state", FolderStateName(folder.state)},
      {"brda_frm", FileStateName(folder.brda)},
      {"brda_frm_engine_type",
       folder.brda == FileState::Definition ? json(folder.brda_engine_type) : json(nullptr)},
      {"unique_no_frm", FileStateName(folder.target)},
      {"unique_no_ibd", FileStateName(folder.tablespace)},
      {"copy_room", RepairWouldCopy(folder) ? json(CopyRoomName(folder.copy_room)) : json(nullptr)},
      {"unique_no_frm_is_brda_copy", OrNull(folder.target_is_brda_copy)},
      {"servers_own", known ? json(OwnershipName(folder.ownership)) : json(nullptr)},
      {"servers_own_basis", known ? json(BasisName(folder.ownership_basis)) : json(nullptr)},
  };
}

const char* KeepRowsName(KeepRowsVerdict verdict) {
  switch (verdict) {
    case KeepRowsVerdict::TableUsable:
      return "table_usable";
    case KeepRowsVerdict::NoOrphan:
      return "no_orphan";
    case KeepRowsVerdict::RecordDiffers:
      return "record_differs";
    case KeepRowsVerdict::RecordUnknown:
      return "record_unknown";
    case KeepRowsVerdict::FolderNotServers:
      return "folder_not_servers";
    case KeepRowsVerdict::TargetPresent:
      return "unique_no_frm_present";
    case KeepRowsVerdict::Possible:
      break;
  }
  return "possible";
}

// The estimate is null both when InnoDB keeps no record of the table and when the record holds no
// estimate.
json KeepRowsJson(const CheckFacts& facts, const Judgement& judgement) {
  const auto& record = facts.table.innodb_record;
  return {
      {"verdict", KeepRowsName(judgement.keep_rows)},
      {"innodb_estimated_rows", record ? OrNull(record->estimated_rows) : json(nullptr)},
  };
}

}  // namespace

// Builds the whole report object, then dumps and splits it. The InEnglish guard is declared first
// so that it is in force before the first ReasonText call.
std::vector<std::string> CheckJson(const CheckFacts& facts, const Judgement& judgement) {
  const InEnglish in_english;
  const ServerFacts& server = facts.server;
  json sessions = json::array();
  for (const Session& session : facts.sessions) {
    sessions.push_back({{"id", session.id},
                        {"user", session.user},
                        {"host", session.host},
                        {"command", session.command},
                        {"seconds", OrNull(session.seconds)},
                        {"state", session.state},
                        {"open_transaction", session.open_transaction},
                        {"database", OrNull(session.database)},
                        {"holds_table", OrNull(session.holds_table)}});
  }
  json reasons = json::array();
  for (const Reason& reason : judgement.reasons) {
    json conditions = json::array();
    // Condition keys are written for every reason, next to the certain flag; ReasonText works the
    // conditions into the text only for a reason that is not certain.
    for (const Condition condition : reason.conditions) conditions.push_back(ConditionName(condition));
    reasons.push_back({{"cause", CauseName(reason.cause)},
                       {"certain", reason.Certain()},
                       {"conditions", conditions},
                       {"text", ReasonText(reason, facts)}});
  }
  // nlohmann::json keeps object keys in a sorted map, so the dump lists them alphabetically, not
  // in the order written here; scripts have to look keys up by name.
  const json report = {
      {"server",
       {{"version", server.version_text},
        {"definition_file_for_drop", RoleName(DefinitionFileRoleOf(server.version))},
        {"datadir", server.datadir},
        {"read_only", OrNull(server.read_only)},
        {"super_read_only", OrNull(server.super_read_only)},
        {"innodb_read_only", OrNull(server.innodb_read_only)},
        {"lower_case_table_names", OrNull(server.lower_case_table_names)}}},
      {"table", TableJson(facts.table)},
      {"folder", FolderJson(facts.folder)},
      {"keep_rows", KeepRowsJson(facts, judgement)},
      {"rights",
       {{"granted", OrNull(facts.account.repair_rights)},
        {"roles_or_public", OrNull(facts.account.other_grants)}}},
      {"sessions", sessions},
      {"repair_lock_wait_seconds", facts.lock_wait.count()},
      {"verdict", VerdictName(judgement.verdict)},
      {"reasons", reasons},
      {"exit_code", ExitCode(judgement)},
  };
  // Escaped, the text holds no line end but those of the indentation.
  const std::string text = report.dump(2, ' ', true, json::error_handler_t::replace);
  std::vector<std::string> lines;
  // Cuts the text at each line end: for "{\n  \"a\": 1\n}" the pieces are "{", "  \"a\": 1" and
  // "}". The <= lets through the piece after the last line end, and an empty text gives one empty
  // line.
  for (std::size_t start = 0; start <= text.size();) {
    // find gives npos for the last piece; min turns that into size, so substr takes the rest and
    // start passes size, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace table_check
