#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server_version.h"

// What a check finds, before anything is concluded from it: the server's answers and
// what lies on this machine's disk. Plain values, so that the judgement can be given
// any of them, a real server's or a table's row.
namespace table_check {

// The counter a repair sets: the first number issued after it.
inline constexpr std::uint64_t kRepairCounter = 55723;

// The .frm header's legacy engine numbers that the report names.
inline constexpr int kInnoDbEngineType = 12;
inline constexpr int kMyIsamEngineType = 9;

// The table as the server and its storage engine show it.
enum class TableState {
  Usable,      // a base table the server opens
  InUse,       // another session holds or awaits a lock on it: not read, nothing concluded
  View,        // a view, not a table
  Damaged,     // the server says it does not exist while InnoDB still holds it
  Absent,      // neither the server nor InnoDB knows it
  Missing,     // the server says it does not exist; InnoDB's view could not be read
  Unreadable,  // the server knows its name but cannot open it (error says why)
};

struct Column {
  std::string name;
  std::string type;  // as SHOW CREATE TABLE writes it: "bigint(20)", "varchar(32)"
  friend bool operator==(const Column&, const Column&) = default;
};

struct TableFacts {
  TableState state = TableState::Absent;
  std::string error;  // the server's message for an Unreadable table
  // Whether InnoDB's dictionary holds velkarin/unique_no; read only when the server
  // does not open the table, nothing when it could not be read.
  std::optional<bool> innodb_holds_table;
  // A Usable table's content and shape.
  std::uint64_t rows = 0;
  std::optional<std::uint64_t> next_counter;  // nothing when the table shows none
  std::optional<std::uint64_t> highest;       // nothing for an empty table or without the column
  std::string engine;
  std::vector<Column> columns;
  // An InUse table: the sessions the server names as holding a lock on it (MariaDB's
  // metadata_lock_info); nothing when the server does not tell.
  std::optional<std::vector<std::uint64_t>> lock_holders;
};

// What a file of the database folder turns out to be.
enum class FileState {
  Missing,
  Unknown,         // the folder may not be looked into
  Present,         // for unique_no.frm and unique_no.ibd: any kind of file, a link too
  NotRegular,      // brda.frm only: a folder, a FIFO, a device; the repair copies none
  Unreadable,      // brda.frm only: a regular file this program cannot read
  NotADefinition,  // brda.frm only: too short, or without the mark of a definition file
  Definition,      // brda.frm only: see brda_engine_type
};

enum class FolderState {
  NoProgramPath,  // the system cannot tell this program's path: the repair copies nothing
  Missing,
  Hidden,  // a folder above it may not be looked into: whether it is there is unknown
  Closed,  // present, but this program may not look into it
  Open,
};

// Whether the folder below the program is the one the server keeps velkarin in.
enum class Ownership {
  Own,         // proven: the server seen through its own process uses this folder
  NotOwn,      // proven: that server uses another folder
  CannotTell,  // see ownership_basis
};

// Why the ownership is what it is.
enum class OwnershipBasis {
  ServerProcess,      // looked at through the server's process on this machine
  RemoteHost,         // the host is not this machine's loopback
  ProcessNotVisible,  // the server's process could not be found or looked into
  NotSupported,       // this system offers no way to look
};

struct FolderFacts {
  FolderState state = FolderState::NoProgramPath;
  std::string path;  // UTF-8, ending in a separator
  FileState brda = FileState::Missing;
  int brda_engine_type = 0;                   // byte 3 of the header, when brda is a Definition
  FileState target = FileState::Missing;      // unique_no.frm
  FileState tablespace = FileState::Missing;  // unique_no.ibd
  Ownership ownership = Ownership::CannotTell;
  OwnershipBasis ownership_basis = OwnershipBasis::NotSupported;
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
  friend bool operator==(const Session&, const Session&) = default;
};

struct ServerFacts {
  std::string version_text;
  std::string datadir;   // as the server says it
  std::string pid_file;  // likewise: a path in the server's own view of the files
  // Each nothing when the server has no such variable.
  std::optional<bool> read_only;
  std::optional<bool> super_read_only;
  std::optional<bool> innodb_read_only;
  // The account's global rights; read only while read_only is on, nothing when they
  // could not be read.
  std::optional<std::vector<std::string>> rights;
};

struct CheckFacts {
  std::string host;  // as typed
  ServerFacts server;
  TableFacts table;
  FolderFacts folder;
  std::vector<Session> sessions;
  std::chrono::seconds lock_wait{0};  // how long a repair waits for a table lock
};

}  // namespace table_check
