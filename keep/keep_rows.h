#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "my_connection.h"

// --keep-rows: brings a damaged unique_no (its definition file lost while InnoDB still
// holds the table) back with its rows and its counter, by giving it a definition file
// the server makes from the repair's own CREATE TABLE; only where InnoDB's record of
// the table proves that definition the one its rows were written by.
namespace keep_rows {

// The database the definition is made in: a name of this program's, which no
// application of its kind uses, dropped again in every outcome.
inline constexpr std::string_view kScratchDatabase = "unique_no_keep_rows_scratch";

enum class Outcome {
  Kept,              // the table is back, verified by reading
  TableUsable,       // nothing to bring back; nothing changed
  NoOrphan,          // the table is not in the state this mends; nothing changed
  RecordDiffers,     // InnoDB's record is not the repair's definition; nothing changed
  RecordUnknown,     // whether it is cannot be told on this server; nothing changed
  FolderNotServers,  // the folder below the program is not proven the server's; nothing changed
  TargetPresent,     // a unique_no.frm lies in the folder; nothing changed
  ScratchPresent,    // the scratch database holds what this program does not leave; nothing changed
  NotVerified,       // the placed file did not give a whole table and was removed again
};

// The exit code of each outcome: 0 for Kept and TableUsable, then 5 to 11 in the
// order above; the command line's others are 1 (failed), 2 (usage), 3 (a check found a
// repair needed) and 4 (output lost).
int ExitCodeOf(Outcome outcome);

struct Result {
  Outcome outcome = Outcome::NoOrphan;
  std::vector<std::string> lines;  // what the operator is told, one line each; server texts unescaped
};

// Opens `con` as a repair does, reads the check's facts, decides by JudgeKeepRows and,
// where that allows it, keeps the rows. Throws repair::DbError, unchanged but for a
// note that says what was undone (the scratch database dropped, the placed file
// removed) or what could not be, when the server refuses a step, the connection is
// lost, or a step outlasts its bound.
Result KeepRows(const std::string& host, const std::string& port_text, const std::string& executable_path,
                repair::TMyConnection& con);

}  // namespace keep_rows
