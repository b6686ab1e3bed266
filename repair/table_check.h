#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "my_connection.h"

// A look at the table unique_no and at what a repair would meet, before running one:
// what the operator needs to know to decide, read without changing anything.
namespace repair {

// The counter a repair sets: the first number issued after it.
inline constexpr std::uint64_t kRepairCounter = 55723;

enum class ServerFamily { MariaDB, MySQL };

struct ServerVersion {
  ServerFamily family = ServerFamily::MySQL;
  int major = 0;
  int minor = 0;
  int patch = 0;
};

// Reads a server's version text ("10.11.6-MariaDB-0+deb12u1", "5.7.44-log", "8.0.36").
// MariaDB names itself in the text; any other is taken for MySQL (or a server built on
// it). The "5.5.5-" that MariaDB 10 and later put before their version for old clients
// is skipped. Nothing when the text does not begin with a version.
std::optional<ServerVersion> ParseServerVersion(std::string_view text);

// What DROP TABLE on a server needs to reach a table whose definition file is gone.
enum class DefinitionFileRole {
  Needed,     // MySQL before 8.0, MariaDB before 10.5.4: without the file, no DROP
  NotNeeded,  // MariaDB 10.5.4 and later: keeps the files, drops without one
  NoneKept,   // MySQL 8.0 and later: keeps definitions in its data dictionary only
  Unknown,    // the version text does not tell
};
DefinitionFileRole DefinitionFileRoleOf(std::string_view version_text);

// Whether `host`, as typed, names this machine's loopback: "localhost" (any case),
// an address in 127.0.0.0/8, or ::1 (bracketed or not).
bool IsLoopbackHost(std::string_view host);

// Whether two folders, as UTF-8 paths, are the same folder however each is spelt: a
// trailing separator or none, "..", a link, the letter case where the system ignores
// it. False when either cannot be looked at.
bool SameFolder(std::string_view utf8_a, std::string_view utf8_b);

// The table as the server and its storage engine see it.
enum class TableState {
  Usable,      // the server opens it
  Damaged,     // the server says it does not exist while InnoDB still holds it
  Absent,      // neither the server nor InnoDB knows it
  Missing,     // the server says it does not exist; InnoDB's view could not be read
  Unreadable,  // the server knows its name but cannot open it (table_error says why)
};

// What a file named brda.frm turns out to be.
enum class SourceDefinition {
  Missing,
  NotRegular,      // a folder, a FIFO, a device: the repair copies none of them
  Unreadable,      // a regular file this program cannot read
  NotADefinition,  // too short, or without the mark of a definition file
  Definition,      // see engine_type
};

// Whether the repair's copy takes such a brda.frm: any regular file it can read.
bool RepairCopies(SourceDefinition brda);

// The .frm header's legacy engine numbers that the report names.
inline constexpr int kInnoDbEngineType = 12;
inline constexpr int kMyIsamEngineType = 9;

// The database folder below the program's own, as the repair would use it.
struct FolderFacts {
  bool known = false;  // false: the system could not tell the program's path
  std::string path;    // UTF-8, ending in a separator
  bool present = false;
  SourceDefinition brda = SourceDefinition::Missing;
  int brda_engine_type = 0;         // byte 3 of the header, when brda is a Definition
  bool target_present = false;      // unique_no.frm (any kind of file, a link too)
  bool tablespace_present = false;  // unique_no.ibd
  bool servers_own = false;         // the same folder as the server's datadir + velkarin
};

// Another session whose current database is velkarin.
struct Session {
  std::uint64_t id = 0;
  std::string user;
  std::string host;
  std::string command;
  std::uint64_t seconds = 0;
  std::string state;
  bool open_transaction = false;
};

// Why a needed repair would fail as things stand.
enum class Obstacle {
  // unique_no.ibd lies in the server's folder while InnoDB holds no such table: the
  // server refuses CREATE TABLE while that file is there.
  StrayTablespace,
  // The copy would give the damaged table brda.frm as its definition, and that is no
  // InnoDB table's (another engine's, or no definition at all): DROP TABLE then removes
  // the file and leaves InnoDB's table, and CREATE TABLE finds it still there.
  CopyNotInnoDb,
  // The server needs a definition file to drop the damaged table, and the copy of an
  // InnoDB definition does not reach its folder: no brda.frm to copy, or the folder
  // below the program is not the server's (or the program cannot tell its folder).
  NoCopyForDrop,
  // InnoDB holds the table while the server cannot read unique_no.frm: DROP TABLE
  // removes the file and leaves the table, and the repair makes no copy over a file
  // that exists.
  UnreadableDefinition,
};

enum class Verdict { NotNeeded, NeededAndShouldWork, NeededButWillNotWork };

struct TableCheck {
  std::string version_text;
  std::optional<ServerVersion> version;
  DefinitionFileRole definition_file_role = DefinitionFileRole::Unknown;
  std::string datadir;  // the server's @@datadir, as it says it

  TableState table = TableState::Absent;
  std::string table_error;  // the server's message for an Unreadable table
  // Whether InnoDB's dictionary holds velkarin/unique_no; read only when the server
  // cannot open the table, nothing when it could not be read.
  std::optional<bool> innodb_holds_table;
  std::uint64_t rows = 0;
  std::optional<std::uint64_t> next_counter;  // nothing when the table shows none
  std::optional<std::uint64_t> highest;       // nothing for an empty table or without the column

  FolderFacts folder;
  bool host_is_loopback = false;

  std::vector<Session> sessions;
  std::chrono::seconds lock_wait{0};  // how long a repair waits for a table lock

  Verdict verdict = Verdict::NotNeeded;
  std::vector<Obstacle> obstacles;
};

// The verdict and its obstacles for what `check` found; CheckTable fills them in with it.
void Judge(TableCheck& check);

// Opens `con` as RunRepair does (OpenConnection), reads what TableCheck holds with fixed
// statements that change nothing (SELECT and SHOW only, in autocommit, so no lock
// outlives its statement), and looks at the database folder below `executable_path`'s
// folder without writing to it. All of the reading is bound by the connection's
// Timeouts::read_write, counted on its own clock.
//
// Throws DbError, unchanged, when the connection cannot be opened or a statement whose
// answer the check needs fails; a table the server cannot open is a finding, not a
// failure. `con` is left open after a check.
TableCheck CheckTable(const std::string& host, const std::string& port_text,
                      const std::string& executable_path, TMyConnection& con);

}  // namespace repair
