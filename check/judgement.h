#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check_facts.h"
#include "keep_rows_verdict.h"

// What the facts of a check mean for a repair: one pure function, so that every
// verdict can be reached from a table of facts, whatever server gave them.
namespace table_check {

enum class Verdict {
  NotNeeded,             // the table is usable
  NeededAndShouldWork,   // no obstacle is known
  NeededButMayNotWork,   // only conditional obstacles: what they depend on could not be read
  NeededButWillNotWork,  // at least one certain obstacle
  CannotTell,            // the table could not be read (another session has locked it, the server refused)
};

// What a reason depends on where the check could not read it: the reason holds if
// every one of its conditions does.
enum class Condition {
  InnoDbHoldsTable,             // InnoDB still holds the table
  InnoDbDoesNotHoldTable,       // InnoDB no longer holds the table
  ServerNeedsDefinitionFile,    // DROP TABLE there needs the definition file
  ServerReadsDefinitionFiles,   // the server keeps definition files at all
  FolderIsServers,              // the folder below this program is the server's
  FolderIsNotServers,           // ...is not the server's
  CopyIsNotInnoDbDefinition,    // the repair copies a brda.frm that is no InnoDB table's definition
  NoInnoDbDefinitionCopied,     // the repair copies no InnoDB table's definition
  TablespaceIsThere,            // unique_no.ibd lies in the folder
  AccountCannotBypassReadOnly,  // the account lacks the right to write while read_only is on
  AccountLacksRepairRights,     // the account lacks DROP or CREATE on the table (its grants unread)
  NoOtherGrantGivesRights,      // no role and no grant to PUBLIC gives the account what it lacks
};

enum class Cause {
  // The verdict CannotTell.
  TableInUse,  // another session holds or awaits a lock on unique_no
  // Obstacles to a repair.
  IsView,          // unique_no is a view: DROP TABLE does not drop it, CREATE TABLE finds it there
  ServerReadOnly,  // read_only (or super_read_only) refuses the account's DROP and CREATE
  InnoDbReadOnly,  // innodb_read_only: InnoDB neither drops nor creates a table
  // unique_no.ibd lies in the server's folder while InnoDB holds no such table: the
  // server refuses CREATE TABLE while that file is there.
  StrayTablespace,
  // The copy would give the damaged table brda.frm as its definition, and that is no
  // InnoDB table's (another engine's, or no definition at all): DROP TABLE then removes
  // the file and leaves InnoDB's table, and CREATE TABLE finds it still there.
  CopyNotInnoDb,
  // The server needs a definition file to drop the damaged table, and the copy of an
  // InnoDB definition does not reach its folder.
  NoCopyForDrop,
  // InnoDB holds the table while the server cannot read unique_no.frm: DROP TABLE
  // removes the file and leaves the table, and the repair makes no copy over a file
  // that exists.
  UnreadableDefinition,
  // The server's folder is on a read-only mount: DROP TABLE cannot remove the table's
  // files there, nor CREATE TABLE write new ones.
  FolderOnReadOnlyMount,
  // Not an obstacle: a usable table that is not the one a repair creates (engine or
  // columns), which a repair would replace.
  DiffersFromRepairs,
  // The verdict CannotTell: the server refused this account a reading of the table, or
  // interrupted it; that is no sign of damage.
  TableNotRead,
  // An obstacle: the account lacks DROP or CREATE on the table, which the script needs.
  AccountLacksRights,
  // Why a repair is needed, not an obstacle: the server serves unique_no through brda's
  // definition (its columns and keys are brda's, or unique_no.frm is brda.frm's copy
  // in the server's folder), as a repair that failed after its copy leaves it.
  FailedRepairLeftover,
};

// For NoCopyForDrop: why the repair's copy gives the server no InnoDB definition to
// drop the table by, the first that holds in the order a repair meets them.
enum class NoCopyBasis {
  None,              // another cause
  NoProgramPath,     // this program cannot tell its folder: it copies nothing
  FolderNotServers,  // the copy lands in a folder the server does not use
  FolderClosed,      // this program may not look into the folder
  TargetPresent,     // unique_no.frm is there: nothing is copied
  BrdaNotInnoDb,     // brda.frm is another engine's definition
  BrdaIsLink,        // brda.frm is a link, which the copy does not follow
  NoRoomForCopy,     // the folder cannot take the copy (FolderFacts::copy_room says why)
  RoomUnknown,       // whether the folder can take the copy cannot be told
  MayLandElsewhere,  // whether the folder is the server's cannot be told
  NoBrda,            // no brda.frm to copy
};

struct Reason {
  Cause cause;
  std::vector<Condition> conditions;  // empty: certain
  NoCopyBasis no_copy = NoCopyBasis::None;
  bool Certain() const { return conditions.empty(); }
  friend bool operator==(const Reason&, const Reason&) = default;
};

struct Judgement {
  Verdict verdict = Verdict::NotNeeded;
  std::vector<Reason> reasons;
  // Whether --keep-rows can bring the table back with its rows instead; the verdict
  // above is the ordinary repair's, whatever this says.
  KeepRowsVerdict keep_rows = KeepRowsVerdict::NoOrphan;
};

Judgement Judge(const CheckFacts& facts);

// Whether a usable table has the engine and columns of the one a repair creates:
// InnoDB, `id` varchar(32) and `unique_no` bigint, in that order.
bool EngineIsRepairs(const TableFacts& table);
bool ColumnsAreRepairs(const TableFacts& table);

// The rights on unique_no that the repair's script needs and the account's own grants
// do not show; nothing when those could not be read.
std::optional<std::vector<std::string>> MissingRepairRights(const AccountFacts& account);

// Whether a reason stands in a repair's way, as opposed to saying why one is or is not
// needed, or why that cannot be told.
bool IsObstacle(const Reason& reason);

// The exit code that tells a script what the check found: 0 when no repair is needed,
// 3 when one is (whether or not it would work as things stand), 1 when it cannot tell.
int ExitCode(const Judgement& judgement);

}  // namespace table_check
