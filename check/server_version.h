#pragma once

#include <optional>
#include <string_view>
#include <vector>

// What a server's version text tells about the repair: whether DROP TABLE there needs
// the table's definition file, and which right lets an account write while the server
// is read-only.
namespace table_check {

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
  Unknown,    // the version is not known
};
DefinitionFileRole DefinitionFileRoleOf(const std::optional<ServerVersion>& version);

// The global rights, as information_schema.USER_PRIVILEGES names them, any one of which
// lets an account write while read_only is on: MariaDB 10.11 split READ_ONLY ADMIN off
// SUPER (10.5.2 to 10.10 grant it with either), MySQL and older MariaDB know SUPER.
// Empty when the version is not known.
std::vector<std::string_view> ReadOnlyBypassRights(const std::optional<ServerVersion>& version);

}  // namespace table_check
