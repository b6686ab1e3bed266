#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "innodb_record.h"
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
  // The server refused this account a reading of it, or interrupted one (a right it
  // lacks, max_statement_time): nothing is known of the table (error says what).
  NotRead,
};

// What the column unique_no of a usable table holds, as far as its numbers go.
enum class NumbersState {
  Highest,     // `highest` is the greatest positive number in it
  NoPositive,  // no positive number: an empty table, or only NULLs, zeros, negative numbers or texts
               // the server reads as none of those
  NoColumn,    // the table has no column unique_no
  Unknown,     // the server's answer was not a whole number
};

struct Column {
  std::string name;
  std::string type;  // as SHOW CREATE TABLE writes it: "bigint(20)", "varchar(32)"
  friend bool operator==(const Column&, const Column&) = default;
};

struct TableFacts {
  TableState state = TableState::Absent;
  std::string error;  // the server's message for an Unreadable or NotRead table
  // Whether InnoDB's dictionary holds velkarin/unique_no; read only when the server
  // does not open the table, nothing when it could not be read.
  std::optional<bool> innodb_holds_table;
  // A Damaged table: InnoDB's own record of it; nothing when the server does not show
  // one (MySQL 5.5, 8.0), refuses it or answers oddly.
  std::optional<InnoDbRecord> innodb_record;
  // A Usable table's content and shape.
  std::optional<std::uint64_t> rows;          // nothing when the server's count is not a whole number
  std::optional<std::uint64_t> next_counter;  // nothing when the table shows none
  std::optional<std::uint64_t> highest;       // the greatest positive unique_no; see numbers
  NumbersState numbers = NumbersState::Unknown;
  std::string engine;
  std::vector<Column> columns;
  // A Usable table: whether the lines of its columns and keys are brda's, line for
  // line, as a table served through a copy of brda.frm shows; nothing when brda's
  // definition could not be read.
  std::optional<bool> shaped_as_brda;
  // An InUse table: the sessions the server names as holding a lock on it (MariaDB's
  // metadata_lock_info); nothing when the server does not tell.
  std::optional<std::vector<std::uint64_t>> lock_holders;
  // Tables of velkarin whose names differ from unique_no only in letter case, as the
  // server lists them; read only when it lists no unique_no. Whether the server takes
  // them for unique_no depends on its lower_case_table_names.
  std::vector<std::string> other_case_names;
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
  Link,  // brda.frm only: a symbolic link (on Windows any reparse point); the repair copies nothing from it
};

// Whether the folder can take the repair's copy, read without writing: the mount's
// flags and free room, and this program's right to add a file to the folder.
enum class CopyRoom {
  Room,           // a writable mount with room for the copy, and a folder this program may add to
  ReadOnlyMount,  // the folder lies on a mount (or volume) that is read-only
  NoRoom,         // the mount has less free room than the copy needs, or no free file entries
  NotWritable,    // the folder's permissions let this program add no file to it
  CannotTell,     // the system would not say, or the room is too close to the copy's size to tell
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
  // Read only for an Open folder where the repair would copy (no unique_no.frm, a
  // brda.frm it copies); CannotTell elsewhere.
  CopyRoom copy_room = CopyRoom::CannotTell;
  // Whether unique_no.frm holds brda.frm's bytes, byte for byte; nothing unless both
  // are regular files this program reads.
  std::optional<bool> target_is_brda_copy;
  Ownership ownership = Ownership::CannotTell;
  OwnershipBasis ownership_basis = OwnershipBasis::NotSupported;
};

// Another session whose current database is velkarin, or that has an open transaction
// (whatever its database), or that the server names as holding a lock on unique_no.
struct Session {
  std::uint64_t id = 0;
  std::string user;
  std::string host;
  std::string command;
  std::optional<std::uint64_t> seconds;  // nothing when the server's answer is not a whole number
  std::string state;
  bool open_transaction = false;
  std::optional<std::string> database;  // its current database; nothing when it has none
  // Whether it holds (or awaits) a lock on unique_no: true when the server names it so,
  // false when the server lists every session's locks (MariaDB's metadata_lock_info)
  // and not this one, nothing when the server does not say.
  std::optional<bool> holds_table;
  friend bool operator==(const Session&, const Session&) = default;
};

struct ServerFacts {
  std::string version_text;
  std::optional<ServerVersion> version;  // read from version_text where it is read, once
  std::string datadir;                   // as the server says it
  std::string pid_file;                  // likewise: a path in the server's own view of the files
  // Each nothing when the server has no such variable.
  std::optional<bool> read_only;
  std::optional<bool> super_read_only;
  std::optional<bool> innodb_read_only;
  // The account's global rights; read only while read_only is on, nothing when they
  // could not be read.
  std::optional<std::vector<std::string>> rights;
  // Read only when velkarin holds a table whose name differs from unique_no only in
  // letter case; nothing otherwise or when it could not be read.
  std::optional<std::uint64_t> lower_case_table_names;
};

// What the account's own grants give it on velkarin.unique_no.
struct AccountFacts {
  // Which of the rights the repair's script needs, "CREATE" and "DROP", its global
  // grants, velkarin's and the table's give (information_schema's *_PRIVILEGES);
  // nothing when they could not be read. Those of roles and of PUBLIC are not shown there.
  std::optional<std::vector<std::string>> repair_rights;
  // Whether rights may come from elsewhere than the account's own grants: a role is
  // enabled or the server holds grants to PUBLIC; nothing when that could not be read.
  std::optional<bool> other_grants;
};

struct CheckFacts {
  std::string host;  // as typed
  ServerFacts server;
  TableFacts table;
  FolderFacts folder;
  AccountFacts account;
  std::vector<Session> sessions;
  std::chrono::seconds lock_wait{0};  // how long a repair waits for a table lock
};

}  // namespace table_check
