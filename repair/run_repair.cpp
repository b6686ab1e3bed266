#include "run_repair.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include "message_text.h"

#include "paths.h"
#include "platform.h"
#include "port_text.h"
#include "repair_settings.h"

namespace repair {
namespace {

// Whether the connection went during a statement: the server may have run it, or
// part of the script, or not.
bool ConnectionLost(const DbError& error) {
  switch (error.Number()) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:  // the script's own deadline too, which cuts the connection
    case CR_SERVER_LOST_EXTENDED:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
      return true;
    default:
      return false;
  }
}

}  // namespace

void GiveFixedAccount(TMyConnection& con) {
  con.Database = kDatabase;
  con.Username = kUsername;
  con.Password = kPassword;
}

void OpenConnection(const std::string& host, const std::string& port_text, TMyConnection& con) {
  con.SetConnected(false);
  GiveFixedAccount(con);
  con.Server = host;
  con.Port = ReadPort(port_text);
  con.SetConnected(true);
}

void RunRepair(const RepairInput& input, TMyConnection& con, TMyQuery& qry1) {
  // The script must run on the connection just opened, not on one left from before.
  if (qry1.Connection != &con)
    throw DbError::Layer(Tr("The statement runner qry1 does not use the connection con"));
  OpenConnection(input.host, input.port_text, con);
  // On a runner of its own: qry1 carries the script and nothing else.
  TMyQuery session{&con, std::string(kNoEngineSubstitution)};
  session.Execute();

  // The server drops a table only when it finds its definition file; a copy of a
  // sibling's definition lets DROP reach a table whose own file was lost. It lands
  // below the program's own folder or nowhere: without one (the system could not
  // tell the program's path) the folder's path would be relative, below the working
  // folder, so the copy is skipped as a failed copy is.
  if (!ProgramFolder(input.executable_path).empty()) {
    const std::string folder = DatabaseFolder(input.executable_path);
    platform::CopyFileFailIfExists(folder + std::string(kSourceDefinitionFile),
                                   folder + std::string(kTargetDefinitionFile));
  }

  qry1.SQL = input.script;
  try {
    qry1.Execute();
  } catch (const DbError& error) {
    if (ConnectionLost(error)) throw error.WithNote(Tr(kScriptMayHaveRunInPart));
    throw;
  }
}

}  // namespace repair
