#include "table_check.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

#include "paths.h"
#include "repair_settings.h"
#include "run_repair.h"

namespace repair {
namespace {

namespace fs = std::filesystem;

// The statements of a check: fixed texts that only read, as the repair's script is
// fixed. The names are the application's; nothing the operator types reaches them.
constexpr std::string_view kServerQuery = "SELECT VERSION(), @@datadir";
constexpr std::string_view kDefinitionQuery = "SHOW CREATE TABLE `velkarin`.`unique_no`";
constexpr std::string_view kContentQuery = "SELECT COUNT(*), MAX(`unique_no`) FROM `velkarin`.`unique_no`";
constexpr std::string_view kRowCountQuery = "SELECT COUNT(*) FROM `velkarin`.`unique_no`";
// MySQL 8.0 renamed InnoDB's dictionary view when it gave up definition files.
constexpr std::string_view kInnoDbQuery =
    "SELECT COUNT(*) FROM information_schema.INNODB_SYS_TABLES WHERE NAME = 'velkarin/unique_no'";
constexpr std::string_view kInnoDb8Query =
    "SELECT COUNT(*) FROM information_schema.INNODB_TABLES WHERE NAME = 'velkarin/unique_no'";
// Never the sessions' query texts: they are the application's business, and may hold
// its data.
constexpr std::string_view kSessionsQuery =
    "SELECT p.ID, p.USER, p.HOST, p.COMMAND, p.TIME, p.STATE, t.trx_id IS NOT NULL "
    "FROM information_schema.PROCESSLIST p "
    "LEFT JOIN information_schema.INNODB_TRX t ON t.trx_mysql_thread_id = p.ID "
    "WHERE p.DB = 'velkarin' AND p.ID <> CONNECTION_ID() ORDER BY p.ID";

using Rows = TMyQuery::Rows;

// Runs the check's reading statements on `con`, each bounded as a whole on this
// program's clock, as the script is, so that a server trickling its answer cannot
// stretch the check.
class Reader {
 public:
  explicit Reader(TMyConnection& con) { query_.Connection = &con; }

  // The rows of `sql`'s result. Throws DbError when the server refuses it or the
  // connection fails; past the bound the connection is closed.
  Rows Read(std::string_view sql) {
    query_.SQL = sql;
    return query_.Fetch();
  }

 private:
  TMyQuery query_;
};

// Whether the server itself refused a statement (a finding), as opposed to the client
// library or this layer failing (the check cannot go on): the library's numbers are
// 2000 to 2999, this layer's 0.
bool FromServer(const DbError& error) {
  const unsigned number = error.Number();
  return number != DbError::kLayerError && (number < 2000 || number > 2999);
}

std::string TextAt(const Rows& rows, std::size_t column) {
  if (rows.empty() || rows.front().size() <= column || !rows.front()[column]) return {};
  return *rows.front()[column];
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> NumberAt(const Rows& rows, std::size_t column) {
  return Number(TextAt(rows, column));
}

// The counter SHOW CREATE TABLE shows among the table's options, after the column
// list's closing parenthesis and before a comment, which could hold any text. It is
// read there rather than from information_schema.TABLES, which MySQL 8.0 caches.
std::optional<std::uint64_t> CounterOf(std::string_view definition) {
  const std::size_t options = definition.rfind("\n)");
  if (options == std::string_view::npos) return std::nullopt;
  std::string_view rest = definition.substr(options);
  rest = rest.substr(0, rest.find(" COMMENT="));
  constexpr std::string_view kOption = " AUTO_INCREMENT=";
  const std::size_t at = rest.find(kOption);
  if (at == std::string_view::npos) return std::nullopt;
  rest = rest.substr(at + kOption.size());
  return Number(rest.substr(0, rest.find_first_not_of("0123456789")));
}

std::optional<bool> InnoDbHoldsTable(Reader& reader, const std::optional<ServerVersion>& version) {
  const bool mysql8 = version && version->family == ServerFamily::MySQL && version->major >= 8;
  try {
    const auto count = NumberAt(reader.Read(mysql8 ? kInnoDb8Query : kInnoDbQuery), 0);
    if (!count) return std::nullopt;
    return *count > 0;
  } catch (const DbError& error) {
    if (!FromServer(error)) throw;
    return std::nullopt;  // a server without that view, or a right the account lacks
  }
}

void ReadTable(Reader& reader, TableCheck& check) {
  try {
    check.next_counter = CounterOf(TextAt(reader.Read(kDefinitionQuery), 1));
    try {
      const Rows content = reader.Read(kContentQuery);
      check.rows = NumberAt(content, 0).value_or(0);
      check.highest = NumberAt(content, 1);
    } catch (const DbError& error) {
      // A table of another shape: counted all the same.
      if (error.Number() != static_cast<unsigned>(ER_BAD_FIELD_ERROR)) throw;
      check.rows = NumberAt(reader.Read(kRowCountQuery), 0).value_or(0);
    }
    check.table = TableState::Usable;
    return;
  } catch (const DbError& error) {
    if (!FromServer(error)) throw;
    if (error.Number() == static_cast<unsigned>(ER_NO_SUCH_TABLE)) {
      check.table = TableState::Absent;
    } else {
      check.table = TableState::Unreadable;
      check.table_error = error.what();
    }
  }
  check.innodb_holds_table = InnoDbHoldsTable(reader, check.version);
  if (check.table == TableState::Absent) {
    if (!check.innodb_holds_table) {
      check.table = TableState::Missing;
    } else if (*check.innodb_holds_table) {
      check.table = TableState::Damaged;
    }
  }
}

std::vector<Session> ReadSessions(Reader& reader) {
  std::vector<Session> sessions;
  for (const auto& row : reader.Read(kSessionsQuery)) {
    const auto text = [&](std::size_t i) { return row.size() > i && row[i] ? *row[i] : std::string(); };
    Session session;
    session.id = Number(text(0)).value_or(0);
    session.user = text(1);
    session.host = text(2);
    session.command = text(3);
    session.seconds = Number(text(4)).value_or(0);
    session.state = text(5);
    session.open_transaction = text(6) == "1";
    sessions.push_back(std::move(session));
  }
  return sessions;
}

// Paths are UTF-8 throughout; a std::string path would mean the ANSI code page to
// std::filesystem on Windows.
fs::path PathFromUtf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Looks at a definition file's header: bytes 0 and 1 mark a definition (0xFE 0x01),
// byte 3 names the table's engine in the old numbering (12 InnoDB, 9 MyISAM).
SourceDefinition LookAtDefinition(const fs::path& file, int& engine_type) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (status.type() == fs::file_type::not_found) return SourceDefinition::Missing;
  if (error) return SourceDefinition::Unreadable;
  // Only a regular file is opened: opening a FIFO would wait for a writer that may
  // never come. The repair's copy skips anything else as well.
  if (status.type() != fs::file_type::regular) return SourceDefinition::NotRegular;
  std::ifstream in(file, std::ios::binary);
  if (!in) return SourceDefinition::Unreadable;
  std::array<char, 4> header{};
  in.read(header.data(), header.size());
  if (in.gcount() != static_cast<std::streamsize>(header.size())) return SourceDefinition::NotADefinition;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(header[i]); };
  if (byte(0) != 0xFE || byte(1) != 0x01) return SourceDefinition::NotADefinition;
  engine_type = byte(3);
  return SourceDefinition::Definition;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The folder itself, not an entry of it with an empty name: the C runtime under
// libstdc++ on Windows finds no folder at a path ending in a separator.
fs::path FolderPath(std::string_view utf8) {
  const fs::path path = PathFromUtf8(utf8);
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

FolderFacts LookAtFolder(const std::string& executable_path, const std::string& datadir) {
  FolderFacts facts;
  // As in the repair: without the program's folder the path would be relative to the
  // working folder, where the repair copies nothing.
  if (ProgramFolder(executable_path).empty()) return facts;
  facts.known = true;
  facts.path = DatabaseFolder(executable_path);
  const fs::path folder = FolderPath(facts.path);
  std::error_code error;
  facts.present = fs::is_directory(folder, error);
  facts.brda = LookAtDefinition(folder / PathFromUtf8(kSourceDefinitionFile), facts.brda_engine_type);
  facts.target_present = Exists(folder / PathFromUtf8(kTargetDefinitionFile));
  facts.tablespace_present = Exists(folder / "unique_no.ibd");
  if (!datadir.empty()) {
    const bool separated = datadir.back() == '/' || datadir.back() == '\\';
    facts.servers_own = SameFolder(facts.path, datadir + (separated ? "" : "/") + std::string(kDatabase));
  }
  return facts;
}

bool StartsWithDigit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// Reads the decimal number `text` begins with and moves past it; nothing without one.
std::optional<int> TakeNumber(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !StartsWithDigit(text)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool SameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), SameLetter) != text.end();
}

}  // namespace

std::optional<ServerVersion> ParseServerVersion(std::string_view text) {
  ServerVersion version;
  version.family = ContainsIgnoringCase(text, "mariadb") ? ServerFamily::MariaDB : ServerFamily::MySQL;
  // MariaDB 10 and later tell old clients "5.5.5-" first, so that they do not take
  // the major version 10 for 1.0; MySQL 5.5.5 itself has no digit after its "-".
  constexpr std::string_view kOldClientPrefix = "5.5.5-";
  if (text.starts_with(kOldClientPrefix) && StartsWithDigit(text.substr(kOldClientPrefix.size()))) {
    text.remove_prefix(kOldClientPrefix.size());
    version.family = ServerFamily::MariaDB;
  }
  const auto major = TakeNumber(text);
  if (!major || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  const auto minor = TakeNumber(text);
  if (!minor) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    version.patch = TakeNumber(text).value_or(0);
  }
  return version;
}

DefinitionFileRole DefinitionFileRoleOf(std::string_view version_text) {
  const auto version = ParseServerVersion(version_text);
  if (!version) return DefinitionFileRole::Unknown;
  const auto number = std::tie(version->major, version->minor, version->patch);
  if (version->family == ServerFamily::MariaDB) {
    return number < std::make_tuple(10, 5, 4) ? DefinitionFileRole::Needed : DefinitionFileRole::NotNeeded;
  }
  return version->major < 8 ? DefinitionFileRole::Needed : DefinitionFileRole::NoneKept;
}

bool SameFolder(std::string_view utf8_a, std::string_view utf8_b) {
  std::error_code error;
  const bool same = fs::equivalent(FolderPath(utf8_a), FolderPath(utf8_b), error);
  return same && !error;
}

bool IsLoopbackHost(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  if (std::equal(host.begin(), host.end(), kLocalhost.begin(), kLocalhost.end(), SameLetter)) return true;
  if (host == "::1" || host == "[::1]") return true;
  // 127.a.b.c, each part a decimal byte.
  std::string_view rest = host;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (!rest.starts_with('.')) return false;
      rest.remove_prefix(1);
    }
    const auto value = TakeNumber(rest);
    if (!value || *value > 255 || (part == 0 && *value != 127)) return false;
  }
  return rest.empty();
}

bool RepairCopies(SourceDefinition brda) {
  return brda == SourceDefinition::Definition || brda == SourceDefinition::NotADefinition;
}

void Judge(TableCheck& check) {
  check.obstacles.clear();
  if (check.table == TableState::Usable) {
    check.verdict = Verdict::NotNeeded;
    return;
  }
  const FolderFacts& folder = check.folder;
  const bool servers_folder = folder.known && folder.servers_own;

  if (servers_folder && folder.tablespace_present && check.innodb_holds_table == false) {
    check.obstacles.push_back(Obstacle::StrayTablespace);
  }
  if (check.table == TableState::Unreadable && check.innodb_holds_table == true) {
    check.obstacles.push_back(Obstacle::UnreadableDefinition);
  }
  if (check.table == TableState::Damaged && check.definition_file_role != DefinitionFileRole::NoneKept) {
    // The repair copies brda.frm, whatever it holds, when it is a regular file and
    // unique_no.frm is not there; below the server's folder the server then reads it.
    const bool copied = folder.known && !folder.target_present && RepairCopies(folder.brda);
    const bool innodb_definition =
        folder.brda == SourceDefinition::Definition && folder.brda_engine_type == kInnoDbEngineType;
    if (servers_folder && copied && !innodb_definition) {
      check.obstacles.push_back(Obstacle::CopyNotInnoDb);
    } else if (check.definition_file_role != DefinitionFileRole::NotNeeded &&
               !(servers_folder && copied && innodb_definition)) {
      check.obstacles.push_back(Obstacle::NoCopyForDrop);
    }
  }
  check.verdict = check.obstacles.empty() ? Verdict::NeededAndShouldWork : Verdict::NeededButWillNotWork;
}

TableCheck CheckTable(const std::string& host, const std::string& port_text,
                      const std::string& executable_path, TMyConnection& con) {
  OpenConnection(host, port_text, con);
  Reader reader(con);
  TableCheck check;
  check.lock_wait = con.GetTimeouts().lock_wait;
  check.host_is_loopback = IsLoopbackHost(host);

  const Rows server = reader.Read(kServerQuery);
  check.version_text = TextAt(server, 0);
  check.datadir = TextAt(server, 1);
  check.version = ParseServerVersion(check.version_text);
  check.definition_file_role = DefinitionFileRoleOf(check.version_text);

  ReadTable(reader, check);
  check.sessions = ReadSessions(reader);
  check.folder = LookAtFolder(executable_path, check.datadir);
  Judge(check);
  return check;
}

}  // namespace repair
