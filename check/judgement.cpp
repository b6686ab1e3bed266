/*
 * Turns the facts a check gathered into a Judgement. Judge first takes the keep-rows verdict and
 * settles the table states that need no obstacles: in use, not read and usable. For the rest it
 * gathers Reasons from the table and folder, the server's read-only switches and the account's
 * rights, then picks the verdict from those reasons. Each fact behind a reason is a three-valued
 * Fact: AddIfAll adds a reason only when none of its facts is No, and each Maybe fact becomes a
 * Condition on it, so a reason without conditions is certain. ExitCode maps the verdict to the
 * script's exit status.
 */
#include "judgement.h"

#include <algorithm>
#include <optional>

#include "ascii_text.h"
#include "folder_facts.h"

namespace table_check {
namespace {

// A fact as far as the check knows it; Maybe carries the condition under which it
// would hold.
struct Fact {
  enum { Yes, No, Maybe } value;
  // Read only when value is Maybe; Yes and No leave it value-initialized.
  Condition condition{};
};

Fact Yes() { return {Fact::Yes}; }
Fact No() { return {Fact::No}; }
Fact Maybe(Condition condition) { return {Fact::Maybe, condition}; }
Fact Known(bool value) { return value ? Yes() : No(); }

// Adds `cause` when no fact is No, with a condition for each one that is Maybe.
bool AddIfAll(Cause cause, std::initializer_list<Fact> facts, std::vector<Reason>& reasons) {
  // Each condition is added once: {Maybe(A), Yes, Maybe(A)} gives one reason on A alone.
  Reason reason{cause, {}};
  for (const Fact& fact : facts) {
    // A single No drops the whole reason and leaves `reasons` unchanged; the false return lets
    // callers skip reasons that follow.
    if (fact.value == Fact::No) return false;
    if (fact.value == Fact::Maybe && std::find(reason.conditions.begin(), reason.conditions.end(),
                                               fact.condition) == reason.conditions.end()) {
      reason.conditions.push_back(fact.condition);
    }
  }
  reasons.push_back(std::move(reason));
  return true;
}

// A damaged table is one InnoDB was seen to hold, and an absent one one it was seen not to hold.
// Other states rely on the dictionary query's answer, and are Maybe when it gave none.
Fact InnoDbHolds(const TableFacts& table) {
  switch (table.state) {
    case TableState::Damaged:
      return Yes();
    case TableState::Absent:
      return No();
    default:
      return table.innodb_holds_table ? Known(*table.innodb_holds_table) : Maybe(Condition::InnoDbHoldsTable);
  }
}

// Flips a known fact; an unknown one stays unknown but now under `condition`, the negated wording
// of the original.
Fact Not(Fact fact, Condition condition) {
  if (fact.value == Fact::Maybe) return Maybe(condition);
  return Known(fact.value == Fact::No);
}

Fact FolderIsServers(const FolderFacts& folder) {
  switch (folder.ownership) {
    case Ownership::Own:
      return Yes();
    case Ownership::NotOwn:
      return No();
    case Ownership::CannotTell:
      break;
  }
  return Maybe(Condition::FolderIsServers);
}

// Whether the repair's copy is made: the program knows its folder, unique_no.frm is
// not there, brda.frm is a file it copies and the folder can take the copy.
Fact CopyMade(const FolderFacts& folder) {
  // Without the program's path nothing is copied at all.
  if (folder.state == FolderState::NoProgramPath) return No();
  if (folder.target == FileState::Unknown || folder.brda == FileState::Unknown) {
    return Maybe(Condition::CopyIsNotInnoDbDefinition);
  }
  // An existing unique_no.frm, or a brda.frm the copy does not take, means no copy, however much
  // room there is.
  if (folder.target != FileState::Missing || !RepairCopies(folder.brda)) return No();
  switch (folder.copy_room) {
    case CopyRoom::Room:
      return Yes();
    case CopyRoom::CannotTell:
      return Maybe(Condition::NoInnoDbDefinitionCopied);
    default:
      return No();
  }
}

Fact BrdaIsInnoDbDefinition(const FolderFacts& folder) {
  if (folder.brda == FileState::Unknown) return Maybe(Condition::CopyIsNotInnoDbDefinition);
  return Known(folder.brda == FileState::Definition && folder.brda_engine_type == kInnoDbEngineType);
}

// Both must hold: a No on either side wins over a Maybe, and any remaining Maybe carries
// `condition` alone, with the conditions of `a` and `b` dropped.
Fact All(Fact a, Fact b, Condition condition) {
  if (a.value == Fact::No || b.value == Fact::No) return No();
  if (a.value == Fact::Yes && b.value == Fact::Yes) return Yes();
  return Maybe(condition);
}

// The checks run in NoCopyBasis order, so the first basis met is named. For example, a folder not
// the server's that also holds unique_no.frm gives FolderNotServers, not TargetPresent.
NoCopyBasis NoCopyBasisOf(const FolderFacts& folder) {
  if (folder.state == FolderState::NoProgramPath) return NoCopyBasis::NoProgramPath;
  if (folder.ownership == Ownership::NotOwn) return NoCopyBasis::FolderNotServers;
  if (folder.brda == FileState::Unknown) return NoCopyBasis::FolderClosed;
  if (folder.target == FileState::Present) return NoCopyBasis::TargetPresent;
  if (folder.brda == FileState::Definition && folder.brda_engine_type != kInnoDbEngineType) {
    return NoCopyBasis::BrdaNotInnoDb;
  }
  if (folder.brda == FileState::Link) return NoCopyBasis::BrdaIsLink;
  if (RepairCopies(folder.brda)) {
    switch (folder.copy_room) {
      case CopyRoom::Room:
        return NoCopyBasis::MayLandElsewhere;
      case CopyRoom::CannotTell:
        return NoCopyBasis::RoomUnknown;
      default:
        return NoCopyBasis::NoRoomForCopy;
    }
  }
  return NoCopyBasis::NoBrda;
}

void ReadOnlyReasons(const ServerFacts& server, std::vector<Reason>& reasons) {
  // innodb_read_only gives a certain reason. It is checked apart from the other two switches, so
  // it can add a second reason beside ServerReadOnly.
  if (server.innodb_read_only == true) reasons.push_back({Cause::InnoDbReadOnly, {}});
  // super_read_only gives a certain reason, and read_only is then not looked at.
  if (server.super_read_only == true) {
    reasons.push_back({Cause::ServerReadOnly, {}});
  } else if (server.read_only == true) {
    // The rights that let an account write under read_only depend on the server version. When none
    // are known for it, or the account's global rights were not read, the reason depends on the
    // account lacking them. An account holding any one of them gets no reason.
    const auto bypass = ReadOnlyBypassRights(server.version);
    if (!server.rights || bypass.empty()) {
      reasons.push_back({Cause::ServerReadOnly, {Condition::AccountCannotBypassReadOnly}});
    } else if (std::none_of(bypass.begin(), bypass.end(), [&](std::string_view right) {
                 return std::find(server.rights->begin(), server.rights->end(), right) !=
                        server.rights->end();
               })) {
      reasons.push_back({Cause::ServerReadOnly, {}});
    }
  }
}

void AccountReasons(const AccountFacts& account, std::vector<Reason>& reasons) {
  // Nothing is added when the grants were read and show both DROP and CREATE.
  const auto missing = MissingRepairRights(account);
  if (!missing) {
    reasons.push_back({Cause::AccountLacksRights, {Condition::AccountLacksRepairRights}});
  } else if (!missing->empty()) {
    // The lack is certain only when roles and PUBLIC were both read and give nothing; other_grants
    // true or unread leaves it conditional.
    if (account.other_grants == false) {
      reasons.push_back({Cause::AccountLacksRights, {}});
    } else {
      reasons.push_back({Cause::AccountLacksRights, {Condition::NoOtherGrantGivesRights}});
    }
  }
}

// A usable unique_no that the server serves through brda's definition.
bool ServedThroughBrda(const CheckFacts& facts) {
  // Either the live definition has brda's columns and keys, or the folder, proven the server's,
  // holds a unique_no.frm that is brda.frm's copy. An unknown on either side counts as not served.
  return facts.table.shaped_as_brda == true ||
         (facts.folder.target_is_brda_copy == true && facts.folder.ownership == Ownership::Own);
}

void TableReasons(const CheckFacts& facts, std::vector<Reason>& reasons) {
  const TableFacts& table = facts.table;
  const FolderFacts& folder = facts.folder;
  const DefinitionFileRole role = DefinitionFileRoleOf(facts.server.version);
  const Fact innodb = InnoDbHolds(table);
  const Fact servers_folder = FolderIsServers(folder);

  // A stray unique_no.ibd counts only where the server lists no usable table. InnoDB must not hold
  // the table, the folder must be the server's and the file must lie in it.
  if (table.state == TableState::Absent || table.state == TableState::Missing ||
      table.state == TableState::Unreadable) {
    const Fact tablespace = folder.tablespace == FileState::Unknown
                                ? Maybe(Condition::TablespaceIsThere)
                                : Known(folder.tablespace == FileState::Present);
    AddIfAll(Cause::StrayTablespace,
             {Not(innodb, Condition::InnoDbDoesNotHoldTable), servers_folder, tablespace}, reasons);
  }
  if (table.state == TableState::Unreadable) AddIfAll(Cause::UnreadableDefinition, {innodb}, reasons);
  // A read-only mount stops the server as it stops the copy, whatever account either
  // runs as. (A full one need not: the drop may free the room the create needs.)
  if (folder.copy_room == CopyRoom::ReadOnlyMount) {
    // This reason depends only on the folder being the server's.
    AddIfAll(Cause::FolderOnReadOnlyMount, {servers_folder}, reasons);
  }

  // Only a table whose definition file is gone goes on: Damaged (InnoDB holds it) or Missing
  // (whether it does is unknown).
  if (table.state != TableState::Damaged && table.state != TableState::Missing) return;
  // The repair copies brda.frm, whatever it holds, when it is a regular file and
  // unique_no.frm is not there; in the server's folder the server then reads it.
  const Fact copied = CopyMade(folder);
  const Fact innodb_definition = BrdaIsInnoDbDefinition(folder);
  const Fact reads_definitions = role == DefinitionFileRole::NoneKept ? No()
                                 : role == DefinitionFileRole::Unknown
                                     ? Maybe(Condition::ServerReadsDefinitionFiles)
                                     : Yes();
  // A wrong copy needs four things: InnoDB holding the table, a server that reads definition
  // files, the server's folder, and a copy made of a brda.frm that is no InnoDB definition.
  const bool wrong_copy = AddIfAll(Cause::CopyNotInnoDb,
                                   {innodb, reads_definitions, servers_folder,
                                    All(copied, Not(innodb_definition, Condition::CopyIsNotInnoDbDefinition),
                                        Condition::CopyIsNotInnoDbDefinition)},
                                   reasons);
  // CopyNotInnoDb and NoCopyForDrop exclude each other: once the wrong copy is added,
  // NoCopyForDrop is not.
  if (wrong_copy) return;
  const Fact needs_definition = role == DefinitionFileRole::Needed ? Yes()
                                : role == DefinitionFileRole::Unknown
                                    ? Maybe(Condition::ServerNeedsDefinitionFile)
                                    : No();
  // Whether an InnoDB table's definition reaches the server's folder, and on what
  // that depends when the check cannot tell.
  const Fact local_copy = All(copied, innodb_definition, Condition::NoInnoDbDefinitionCopied);
  // When no InnoDB definition is copied, the server has none to drop by. When one surely is
  // copied, it still misses only if the folder is not the server's. Example: a copy made, brda.frm
  // InnoDB's and ownership CannotTell give local_copy Yes and no_help Maybe(FolderIsNotServers). A
  // Damaged table on a server that needs the file then gets NoCopyForDrop under that one
  // condition.
  Fact no_help = Not(local_copy, Condition::NoInnoDbDefinitionCopied);
  if (local_copy.value == Fact::Yes) no_help = Not(servers_folder, Condition::FolderIsNotServers);
  if (AddIfAll(Cause::NoCopyForDrop, {innodb, needs_definition, no_help}, reasons)) {
    // AddIfAll appended the reason last, so back() is the one just added.
    reasons.back().no_copy = NoCopyBasisOf(folder);
  }
}

}  // namespace

bool EngineIsRepairs(const TableFacts& table) { return EqualIgnoringCase(table.engine, "InnoDB"); }

// Names and types must match exactly and in order; a third column fails the size check.
bool ColumnsAreRepairs(const TableFacts& table) {
  // bigint's display width shows as "(20)" on MariaDB and MySQL before 8.0.19, not after.
  return table.columns.size() == 2 && table.columns[0] == Column{"id", "varchar(32)"} &&
         table.columns[1].name == "unique_no" &&
         (table.columns[1].type == "bigint" || table.columns[1].type == "bigint(20)");
}

std::optional<std::vector<std::string>> MissingRepairRights(const AccountFacts& account) {
  if (!account.repair_rights) return std::nullopt;
  std::vector<std::string> missing;
  // Reported in this fixed order, each matched by exact text.
  for (const char* right : {"DROP", "CREATE"}) {
    if (std::find(account.repair_rights->begin(), account.repair_rights->end(), right) ==
        account.repair_rights->end()) {
      missing.emplace_back(right);
    }
  }
  return missing;
}

// keep_rows is filled for every state, the early returns included, since it is judged apart from
// the ordinary repair.
Judgement Judge(const CheckFacts& facts) {
  Judgement judgement;
  judgement.keep_rows = JudgeKeepRows(facts);
  switch (facts.table.state) {
    case TableState::InUse:
      judgement.verdict = Verdict::CannotTell;
      judgement.reasons.push_back({Cause::TableInUse, {}});
      return judgement;
    case TableState::NotRead:
      // Whether a repair is needed cannot be told; whether the account could run one can.
      judgement.verdict = Verdict::CannotTell;
      judgement.reasons.push_back({Cause::TableNotRead, {}});
      AccountReasons(facts.account, judgement.reasons);
      return judgement;
    case TableState::Usable:
      // A failed repair's leftover means a repair is needed. The switch breaks out to the server
      // and account reasons, without the table's own.
      if (ServedThroughBrda(facts)) {
        judgement.reasons.push_back({Cause::FailedRepairLeftover, {}});
        break;
      }
      judgement.verdict = Verdict::NotNeeded;
      if (!EngineIsRepairs(facts.table) || !ColumnsAreRepairs(facts.table)) {
        judgement.reasons.push_back({Cause::DiffersFromRepairs, {}});
      }
      return judgement;
    case TableState::View:
      judgement.reasons.push_back({Cause::IsView, {}});
      break;
    default:
      // Damaged, Absent, Missing, Unreadable and any other state reach the table's reasons here.
      TableReasons(facts, judgement.reasons);
      break;
  }
  ReadOnlyReasons(facts.server, judgement.reasons);
  AccountReasons(facts.account, judgement.reasons);
  // A certain obstacle outweighs any number of conditional ones. Reasons that are not obstacles
  // never lower the verdict, so a FailedRepairLeftover alone gives NeededAndShouldWork.
  const auto certain = [](const Reason& reason) { return IsObstacle(reason) && reason.Certain(); };
  if (std::any_of(judgement.reasons.begin(), judgement.reasons.end(), certain)) {
    judgement.verdict = Verdict::NeededButWillNotWork;
  } else if (std::any_of(judgement.reasons.begin(), judgement.reasons.end(), IsObstacle)) {
    judgement.verdict = Verdict::NeededButMayNotWork;
  } else {
    judgement.verdict = Verdict::NeededAndShouldWork;
  }
  return judgement;
}

bool IsObstacle(const Reason& reason) {
  // These four explain the verdict rather than stand in the repair's way.
  return reason.cause != Cause::FailedRepairLeftover && reason.cause != Cause::DiffersFromRepairs &&
         reason.cause != Cause::TableNotRead && reason.cause != Cause::TableInUse;
}

int ExitCode(const Judgement& judgement) {
  constexpr int kNoRepairNeeded = 0;
  constexpr int kCannotTell = 1;
  constexpr int kRepairNeeded = 3;
  switch (judgement.verdict) {
    case Verdict::NotNeeded:
      return kNoRepairNeeded;
    case Verdict::CannotTell:
      return kCannotTell;
    // All three Needed verdicts share 3: the code says a repair is needed, not whether it would
    // work.
    default:
      return kRepairNeeded;
  }
}

}  // namespace table_check
