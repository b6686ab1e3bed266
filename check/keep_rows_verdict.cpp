#include "keep_rows_verdict.h"

namespace table_check {

KeepRowsVerdict JudgeKeepRows(const CheckFacts& facts) {
  if (facts.table.state == TableState::Usable) return KeepRowsVerdict::TableUsable;
  if (facts.table.state != TableState::Damaged) return KeepRowsVerdict::NoOrphan;
  switch (MatchRecord(facts.table.innodb_record)) {
    case RecordMatch::Differs:
      return KeepRowsVerdict::RecordDiffers;
    case RecordMatch::CannotTell:
      return KeepRowsVerdict::RecordUnknown;
    case RecordMatch::Matches:
      break;
  }
  // The definition file is copied from the server's own folder into it: anywhere
  // else the copy would reach no server, or another one.
  if (facts.folder.ownership != Ownership::Own) return KeepRowsVerdict::FolderNotServers;
  if (facts.folder.target != FileState::Missing) return KeepRowsVerdict::TargetPresent;
  return KeepRowsVerdict::Possible;
}

}  // namespace table_check
