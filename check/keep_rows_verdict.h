#pragma once

#include "check_facts.h"

namespace table_check {

// Whether --keep-rows can bring the damaged table back with its rows, from the facts
// of a check: the first of these that holds, in this order.
enum class KeepRowsVerdict {
  TableUsable,       // the table is usable: there is nothing to bring back
  NoOrphan,          // the table is not damaged (absent, a view, unreadable, in use, not read, not known)
  RecordDiffers,     // InnoDB's record of the table is not the repair's definition
  RecordUnknown,     // whether it is cannot be told: the server shows no such record, or not plainly
  FolderNotServers,  // the folder below this program is not proven the server's
  TargetPresent,     // a unique_no.frm lies in the folder (or whether one does cannot be told)
  Possible,
};

KeepRowsVerdict JudgeKeepRows(const CheckFacts& facts);

}  // namespace table_check
