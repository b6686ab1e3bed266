#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "check_facts.h"
#include "my_connection.h"

// Reading what a check needs from the server and the disk, changing nothing.
namespace table_check {

// How much one reading statement's answer may hold: far beyond any honest answer
// (the sessions of a busy server included), far below what would strain this program.
inline constexpr std::size_t kMaxRows = 10000;
inline constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

// How long a reading waits for a lock another session holds on the table before the
// table counts as in use; the statements that can wait on it are asked only after a
// look that does not wait found no lock.
inline constexpr std::chrono::seconds kCheckLockWait{1};

// Opens `con` as a repair does (repair::OpenConnection) and reads the facts with fixed
// statements that change nothing: SELECT and SHOW, and SET SESSION lock_wait_timeout,
// in autocommit, so that no lock outlives its statement. Looks at the database folder
// below `executable_path`'s folder without writing to it. All of the reading, after the
// opening, is bound as a whole by the connection's Timeouts::read_write, counted on
// this program's clock, and each answer by kMaxRows and kMaxBytes.
//
// Throws DbError, unchanged, when the connection cannot be opened, a statement whose
// answer the check needs fails, the reading outlasts its bound ("The check did not
// finish within N seconds") or an answer its limit. A table the server cannot open or
// that another session has locked is a finding, not a failure. `con` is left open
// after a check that ends normally.
CheckFacts ReadFacts(const std::string& host, const std::string& port_text,
                     const std::string& executable_path, repair::TMyConnection& con);

}  // namespace table_check
