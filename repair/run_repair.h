#pragma once

#include <string>

#include "my_connection.h"

namespace repair {

// What a repair is given, all read at the moment of the run. Named, so that host and
// port cannot trade places at a call site.
struct RepairInput {
  std::string host;             // as typed: not trimmed, not vetted here
  std::string port_text;        // read by ReadPort
  std::string script;           // the repair script, each line ended by CR LF
  std::string executable_path;  // the running program's file (platform::ExecutablePath)
};

// Gives `con` the application's database and the account it installs: the one place
// that assigns them, for the window's design-time values and for every run.
void GiveFixedAccount(TMyConnection& con);

// Closes `con`, gives it the fixed database and account with `host` (as typed) and the
// port read from `port_text`, and opens it: the one way both the repair and the check
// reach the server. Throws DbError, unchanged, when the connection cannot be opened;
// `con` then stays closed.
void OpenConnection(const std::string& host, const std::string& port_text, TMyConnection& con);

// Re-creates the table unique_no of the application's database, in this order:
// closes `con`, gives it the fixed database and account with the input's host and
// the port read from its port text, opens it, forbids the session to substitute
// another engine for the script's InnoDB (kNoEngineSubstitution), copies brda.frm to unique_no.frm in the
// database folder below the program's folder unless that file exists (the outcome of
// the copy is not examined; with no folder in the executable path nothing is copied),
// then runs the script through `qry1`, whose Connection must be `con`.
//
// Throws DbError, unchanged, when the connection cannot be opened (nothing is copied
// and `con` stays closed), when the server refuses the session setting (nothing is
// copied, `con` stays open) or when the server rejects the script (`con` stays open, a
// copied file stays); and before anything else when `qry1` runs on another connection
// than `con`. When the connection is lost during the script, the DbError carries the
// note kScriptMayHaveRunInPart. On success `con` is left open.
void RunRepair(const RepairInput& input, TMyConnection& con, TMyQuery& qry1);

}  // namespace repair
