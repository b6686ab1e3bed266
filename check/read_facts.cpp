#include "read_facts.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>

#include "ascii_text.h"
#include "folder_facts.h"
#include "run_repair.h"
#include "translation.h"

namespace table_check {
namespace {

using repair::DbError;
using Rows = repair::TMyQuery::Rows;

// The statements of a check: fixed texts that only read, as the repair's script is
// fixed. The names are the application's; nothing the operator types reaches them.
// In LIKE, "_" stands for any character: escaped.
constexpr std::string_view kVariablesQuery =
    "SHOW GLOBAL VARIABLES WHERE Variable_name IN "
    "('version', 'datadir', 'pid_file', 'read_only', 'super_read_only', 'innodb_read_only')";
// The account as information_schema's *_PRIVILEGES name it: 'user'@'host'.
constexpr std::string_view kGrantee =
    "CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', "
    "-1), "
    "'''')";

// The account's global rights.
std::string RightsQuery() {
  return "SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = " +
         std::string(kGrantee);
}

// Which of the rights the repair's script needs on the table the account's own grants
// give: its global ones, those on velkarin (a grant's schema may be a LIKE pattern) and
// those on the table.
std::string RepairRightsQuery() {
  const std::string grantee(kGrantee);
  const std::string needed = " AND PRIVILEGE_TYPE IN ('CREATE', 'DROP')";
  return "SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = " + grantee + needed +
         " UNION SELECT PRIVILEGE_TYPE FROM information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE = " + grantee +
         needed + " AND 'velkarin' LIKE TABLE_SCHEMA" +
         " UNION SELECT PRIVILEGE_TYPE FROM information_schema.TABLE_PRIVILEGES WHERE GRANTEE = " + grantee +
         needed + " AND TABLE_SCHEMA = 'velkarin' AND TABLE_NAME = 'unique_no' ORDER BY 1";
}

// Where else rights may come from, which information_schema does not show: the
// session's roles (MariaDB 10.0.5, MySQL 8.0) and grants to PUBLIC (MariaDB 10.11).
constexpr std::string_view kEnabledRolesQuery =
    "SELECT COUNT(*) FROM information_schema.ENABLED_ROLES WHERE ROLE_NAME IS NOT NULL";
constexpr std::string_view kPublicGrantsQuery = "SHOW GRANTS FOR PUBLIC";
constexpr std::string_view kTableTypeQuery = "SHOW FULL TABLES FROM `velkarin` LIKE 'unique\\_no'";
// LIKE above compares as the server compares table names; this finds, for a table the
// server does not find, the names that differ in letter case only.
constexpr std::string_view kOtherCaseQuery =
    "SHOW FULL TABLES FROM `velkarin` WHERE LOWER(`Tables_in_velkarin`) = 'unique_no'";
constexpr std::string_view kLowerCaseNamesQuery = "SHOW GLOBAL VARIABLES LIKE 'lower\\_case\\_table\\_names'";
// Neither this nor the type waits for a lock on the table.
constexpr std::string_view kOpenTablesQuery = "SHOW OPEN TABLES FROM `velkarin` LIKE 'unique\\_no'";
constexpr std::string_view kDefinitionQuery = "SHOW CREATE TABLE `velkarin`.`unique_no`";
constexpr std::string_view kBrdaDefinitionQuery = "SHOW CREATE TABLE `velkarin`.`brda`";
// The positive numbers, counted and the greatest, as the server reads the column as a
// number: "+ 0" compares a column of text by its numbers, not as text.
constexpr std::string_view kContentQuery =
    "SELECT COUNT(*), COUNT(CASE WHEN `unique_no` > 0 THEN 1 END), "
    "MAX(CASE WHEN `unique_no` > 0 THEN `unique_no` + 0 END) FROM `velkarin`.`unique_no`";
constexpr std::string_view kRowCountQuery = "SELECT COUNT(*) FROM `velkarin`.`unique_no`";
// MySQL 8.0 renamed InnoDB's dictionary view when it gave up definition files. The
// names compare as bytes: the view's collation ignores letter case, which
// velkarin/UNIQUE_NO, another table where the server tells case apart, would match.
constexpr std::string_view kInnoDbQuery =
    "SELECT COUNT(*) FROM information_schema.INNODB_SYS_TABLES WHERE CAST(NAME AS BINARY) = "
    "'velkarin/unique_no'";
constexpr std::string_view kInnoDb8Query =
    "SELECT COUNT(*) FROM information_schema.INNODB_TABLES WHERE CAST(NAME AS BINARY) = 'velkarin/unique_no'";
// MariaDB's metadata_lock_info plugin, where it is installed: every lock on the table,
// a plain SELECT's in an open transaction too.
constexpr std::string_view kLockHoldersQuery =
    "SELECT THREAD_ID FROM information_schema.METADATA_LOCK_INFO WHERE TABLE_SCHEMA = 'velkarin' "
    "AND CAST(TABLE_NAME AS BINARY) = 'unique_no' AND THREAD_ID <> CONNECTION_ID() ORDER BY THREAD_ID";
// InnoDB's locks on the table's rows, where the server has them: shown only while one
// transaction waits for another's, and then both hold the table open. MySQL 8.0 has
// no such view.
constexpr std::string_view kInnoDbLockHoldersQuery =
    "SELECT DISTINCT t.trx_mysql_thread_id FROM information_schema.INNODB_LOCKS l "
    "JOIN information_schema.INNODB_TRX t ON t.trx_id = l.lock_trx_id "
    "WHERE CAST(l.lock_table AS BINARY) = '`velkarin`.`unique_no`' "
    "AND t.trx_mysql_thread_id <> CONNECTION_ID()";
// The other sessions that use velkarin, have an open transaction or are named in
// `holders` (numbers of the server's, written here as numbers). Never the sessions'
// query texts: they are the application's business, and may hold its data.
std::string SessionsQuery(const std::vector<std::uint64_t>& holders) {
  std::string query =
      "SELECT p.ID, p.USER, p.HOST, p.COMMAND, p.TIME, p.STATE, t.trx_id IS NOT NULL, p.DB "
      "FROM information_schema.PROCESSLIST p "
      "LEFT JOIN information_schema.INNODB_TRX t ON t.trx_mysql_thread_id = p.ID "
      "WHERE p.ID <> CONNECTION_ID() AND (p.DB = 'velkarin' OR t.trx_id IS NOT NULL";
  if (!holders.empty()) {
    query += " OR p.ID IN (";
    for (std::size_t i = 0; i < holders.size(); ++i)
      query += (i == 0 ? "" : ", ") + std::to_string(holders[i]);
    query += ")";
  }
  return query + ") ORDER BY p.ID";
}

// Runs the check's reading statements on `con`, all of them under one deadline on this
// program's clock, as the script is, so that a server trickling its answers cannot
// stretch the check; and no answer beyond kMaxRows and kMaxBytes.
class Reader {
 public:
  // What the check says once its deadline has passed.
  static std::string PastDeadline(std::chrono::seconds whole) {
    return repair::SayCount("The check did not finish within {0} second",
                            "The check did not finish within {0} seconds",
                            static_cast<std::uint64_t>(whole.count()));
  }

  explicit Reader(repair::TMyConnection& con) {
    query_.Connection = &con;
    const std::chrono::seconds whole = con.GetTimeouts().read_write;
    limits_ = {.deadline = std::chrono::steady_clock::now() + whole,
               .whole = whole,
               .max_rows = kMaxRows,
               .max_bytes = kMaxBytes,
               .past_deadline = PastDeadline};
  }

  // The rows of `sql`'s result. Throws DbError when the server refuses it, the
  // connection fails or a limit is passed; then the connection is closed.
  Rows Read(std::string_view sql) {
    query_.SQL = sql;
    return query_.FetchWithin(limits_);
  }

  // Ends the check as a statement past the deadline would, once the deadline has
  // passed: the looks at the disk between the statements count against it too.
  void EnsureWithinDeadline() const {
    if (std::chrono::steady_clock::now() < limits_.deadline) return;
    throw DbError(DbError::Origin::Layer, CR_SERVER_LOST, "HY000", PastDeadline(limits_.whole));
  }

 private:
  repair::TMyQuery query_;
  repair::TMyQuery::Limits limits_;
};

// MySQL's number for a statement stopped by max_execution_time; MariaDB's header has
// no name for it.
constexpr unsigned kMySqlQueryTimeout = 3024;

// Whether the server refused this account a statement (a right it lacks) or
// interrupted one (max_statement_time, a KILL QUERY): a finding about the account or
// the server's limits, none about the table.
bool RefusedOrInterrupted(const DbError& error) {
  switch (error.Number()) {
    case ER_DBACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
    case ER_QUERY_INTERRUPTED:
    case ER_STATEMENT_TIMEOUT:
    case kMySqlQueryTimeout:
      return true;
    default:
      return false;
  }
}

bool IsLockWait(const DbError& error) {
  return error.Number() == static_cast<unsigned>(ER_LOCK_WAIT_TIMEOUT);
}

std::string TextAt(const Rows& rows, std::size_t column) {
  if (rows.empty() || rows.front().size() <= column || !rows.front()[column]) return {};
  return *rows.front()[column];
}

std::optional<std::uint64_t> NumberAt(const Rows& rows, std::size_t column) {
  return WholeNumber(TextAt(rows, column));
}

std::optional<bool> Switch(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return *value == "ON" || *value == "1";
}

ServerFacts ReadServer(Reader& reader) {
  std::map<std::string, std::string, std::less<>> variables;
  for (const auto& row : reader.Read(kVariablesQuery)) {
    if (row.size() >= 2 && row[0] && row[1]) variables[*row[0]] = *row[1];
  }
  const auto value = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  ServerFacts server;
  server.version_text = value("version").value_or("");
  server.version = ParseServerVersion(server.version_text);
  server.datadir = value("datadir").value_or("");
  server.pid_file = value("pid_file").value_or("");
  server.read_only = Switch(value("read_only"));
  server.super_read_only = Switch(value("super_read_only"));
  server.innodb_read_only = Switch(value("innodb_read_only"));
  if (server.read_only == true) {
    try {
      std::vector<std::string> rights;
      for (const auto& row : reader.Read(RightsQuery())) {
        if (!row.empty() && row[0]) rights.push_back(*row[0]);
      }
      server.rights = std::move(rights);
    } catch (const DbError& error) {
      if (!error.FromServer()) throw;
    }
  }
  return server;
}

// The part of SHOW CREATE TABLE's text after the column list's closing parenthesis
// and before a comment, which could hold any text.
std::string_view TableOptions(std::string_view definition) {
  const std::size_t options = definition.rfind("\n)");
  if (options == std::string_view::npos) return {};
  std::string_view rest = definition.substr(options);
  return rest.substr(0, rest.find(" COMMENT="));
}

std::string_view OptionValue(std::string_view options, std::string_view option) {
  const std::size_t at = options.find(option);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = options.substr(at + option.size());
  return rest.substr(0, rest.find(' '));
}

// The counter SHOW CREATE TABLE shows among the table's options. It is read there
// rather than from information_schema.TABLES, which MySQL 8.0 caches.
std::optional<std::uint64_t> CounterOf(std::string_view definition) {
  const std::string_view value = OptionValue(TableOptions(definition), " AUTO_INCREMENT=");
  return WholeNumber(value.substr(0, value.find_first_not_of("0123456789")));
}

// The columns as SHOW CREATE TABLE lists them, one a line: "  `name` type ...".
std::vector<Column> ColumnsOf(std::string_view definition) {
  std::vector<Column> columns;
  const std::size_t end = definition.rfind("\n)");
  std::size_t line_start = definition.find('\n');
  while (line_start != std::string_view::npos && line_start < end) {
    const std::size_t line_end = definition.find('\n', line_start + 1);
    const std::string_view line = definition.substr(line_start + 1, line_end - line_start - 1);
    line_start = line_end;
    if (!line.starts_with("  `")) continue;
    const std::size_t name_end = line.find('`', 3);
    if (name_end == std::string_view::npos) continue;
    std::string_view type = line.substr(name_end + 1);
    type.remove_prefix(std::min(type.find_first_not_of(' '), type.size()));
    columns.push_back(
        {std::string(line.substr(3, name_end - 3)), std::string(type.substr(0, type.find(' ')))});
  }
  return columns;
}

// The lines of SHOW CREATE TABLE's text between its first line, which names the
// table, and the closing parenthesis: the columns and the keys.
std::string_view ColumnsAndKeys(std::string_view definition) {
  const std::size_t start = definition.find('\n');
  const std::size_t end = definition.rfind("\n)");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return {};
  return definition.substr(start, end - start);
}

// Whether `definition` has brda's columns and keys, line for line; nothing when
// brda's definition cannot be read.
std::optional<bool> ShapedAsBrda(Reader& reader, std::string_view definition) {
  try {
    const std::string brda = TextAt(reader.Read(kBrdaDefinitionQuery), 1);
    if (ColumnsAndKeys(brda).empty()) return std::nullopt;
    return ColumnsAndKeys(brda) == ColumnsAndKeys(definition);
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    return std::nullopt;
  }
}

std::optional<bool> InnoDbHoldsTable(Reader& reader, const std::optional<ServerVersion>& version) {
  const bool mysql8 = version && version->family == ServerFamily::MySQL && version->major >= 8;
  try {
    const auto count = NumberAt(reader.Read(mysql8 ? kInnoDb8Query : kInnoDbQuery), 0);
    if (!count) return std::nullopt;
    return *count > 0;
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    return std::nullopt;  // a server without that view (5.5), or a right the account lacks
  }
}

// A server without InnoDB's record (5.5, 8.0) or one that refuses it: nothing.
std::optional<InnoDbRecord> InnoDbRecordOf(Reader& reader) {
  try {
    return ReadInnoDbRecord([&](std::string_view sql) { return reader.Read(sql); }, kInnoDbTableName);
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint64_t>> LockHolders(Reader& reader,
                                                      std::string_view query = kLockHoldersQuery) {
  try {
    std::vector<std::uint64_t> holders;
    for (const auto& row : reader.Read(query)) {
      if (const auto id = row.empty() || !row[0] ? std::nullopt : WholeNumber(*row[0]))
        holders.push_back(*id);
    }
    return holders;
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    return std::nullopt;  // the plugin or the view is not there, or the account may not read it
  }
}

// Reads a base table the server lists: its definition, then its content, each only
// while no other session holds or awaits a lock on it.
void ReadBaseTable(Reader& reader, TableFacts& table) {
  for (const auto& row : reader.Read(kOpenTablesQuery)) {
    // Database, Table, In_use, Name_locked
    const auto count = [&](std::size_t i) {
      return row.size() > i && row[i] ? WholeNumber(*row[i]).value_or(0) : 0;
    };
    if (count(2) > 0 || count(3) > 0) {
      table.state = TableState::InUse;
      return;
    }
  }
  try {
    const std::string definition = TextAt(reader.Read(kDefinitionQuery), 1);
    table.next_counter = CounterOf(definition);
    table.engine = std::string(OptionValue(TableOptions(definition), " ENGINE="));
    table.columns = ColumnsOf(definition);
    table.shaped_as_brda = ShapedAsBrda(reader, definition);
    // Through brda's definition the server would read InnoDB's rows of unique_no by
    // another table's columns and key: numbers worth nothing, and a reading no server
    // was made for. They are left unread.
    if (table.shaped_as_brda == true) {
      table.state = TableState::Usable;
      return;
    }
    try {
      const Rows content = reader.Read(kContentQuery);
      table.rows = NumberAt(content, 0);
      const auto positives = NumberAt(content, 1);
      if (positives == 0u) {
        table.numbers = NumbersState::NoPositive;
      } else if (positives) {
        table.highest = NumberAt(content, 2);
        if (table.highest) table.numbers = NumbersState::Highest;
      }
    } catch (const DbError& error) {
      // A table of another shape: counted all the same.
      if (error.Number() != static_cast<unsigned>(ER_BAD_FIELD_ERROR)) throw;
      table.rows = NumberAt(reader.Read(kRowCountQuery), 0);
      table.numbers = NumbersState::NoColumn;
    }
    table.state = TableState::Usable;
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    // A lock wait says nothing about the table's definition, nor does a refusal.
    if (IsLockWait(error)) {
      table.state = TableState::InUse;
    } else if (error.Number() == static_cast<unsigned>(ER_NO_SUCH_TABLE)) {
      table.state = TableState::Absent;
    } else if (RefusedOrInterrupted(error)) {
      table.state = TableState::NotRead;
      table.error = error.Text();
    } else {
      table.state = TableState::Unreadable;
      table.error = error.Text();
    }
  }
}

// A table the server does not list: it lists only those the account has a right on,
// and then refuses to show the definition of one whether or not it exists. Only such
// a refusal (or an interruption) changes what the missing listing means.
void NotListed(Reader& reader, TableFacts& table) {
  try {
    reader.Read(kDefinitionQuery);
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    if (RefusedOrInterrupted(error)) {
      table.state = TableState::NotRead;
      table.error = error.Text();
    }
  }
}

TableFacts ReadTable(Reader& reader, const std::optional<ServerVersion>& version) {
  TableFacts table;
  const Rows listed = reader.Read(kTableTypeQuery);
  if (listed.empty()) {
    table.state = TableState::Absent;
    NotListed(reader, table);
  } else if (TextAt(listed, 1) == "VIEW") {
    table.state = TableState::View;
    return table;
  } else {
    ReadBaseTable(reader, table);
  }
  if (table.state == TableState::InUse) {
    table.lock_holders = LockHolders(reader);
  } else if (table.state == TableState::Absent || table.state == TableState::Unreadable) {
    table.innodb_holds_table = InnoDbHoldsTable(reader, version);
    if (table.state == TableState::Absent) {
      if (!table.innodb_holds_table) {
        table.state = TableState::Missing;
      } else if (*table.innodb_holds_table) {
        table.state = TableState::Damaged;
        table.innodb_record = InnoDbRecordOf(reader);
      }
    }
  }
  if (table.state == TableState::Absent || table.state == TableState::Missing ||
      table.state == TableState::Damaged) {
    for (const auto& row : reader.Read(kOtherCaseQuery)) {
      if (!row.empty() && row[0] && *row[0] != "unique_no") table.other_case_names.push_back(*row[0]);
    }
  }
  return table;
}

std::optional<std::uint64_t> LowerCaseTableNames(Reader& reader) {
  try {
    return NumberAt(reader.Read(kLowerCaseNamesQuery), 1);
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    return std::nullopt;
  }
}

// Whether the session `id` holds a lock on unique_no: where the server lists every
// session's locks, it tells either way; InnoDB's view only names some of those that do.
std::optional<bool> HoldsTable(std::uint64_t id, const std::optional<std::vector<std::uint64_t>>& all,
                               const std::optional<std::vector<std::uint64_t>>& some) {
  const auto named = [id](const std::vector<std::uint64_t>& ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  if (all) return named(*all);
  if (some && named(*some)) return true;
  return std::nullopt;
}

// The account's own rights on the table, and whether others may come from a role or
// from PUBLIC. A server without roles or PUBLIC refuses the statement that asks for
// them: none there.
AccountFacts ReadAccount(Reader& reader) {
  AccountFacts account;
  try {
    std::vector<std::string> rights;
    for (const auto& row : reader.Read(RepairRightsQuery())) {
      if (!row.empty() && row[0]) rights.push_back(*row[0]);
    }
    account.repair_rights = std::move(rights);
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
  }
  const auto none_there = [](const DbError& error) {
    const unsigned number = error.Number();
    return number == static_cast<unsigned>(ER_UNKNOWN_TABLE) ||
           number == static_cast<unsigned>(ER_NONEXISTING_GRANT) ||
           number == static_cast<unsigned>(ER_PARSE_ERROR);
  };
  std::optional<bool> roles, public_grants;
  try {
    roles = NumberAt(reader.Read(kEnabledRolesQuery), 0).value_or(1) > 0;
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    if (none_there(error)) roles = false;
  }
  try {
    public_grants = !reader.Read(kPublicGrantsQuery).empty();
  } catch (const DbError& error) {
    if (!error.FromServer()) throw;
    if (none_there(error)) public_grants = false;
  }
  if (roles == true || public_grants == true) {
    account.other_grants = true;
  } else if (roles && public_grants) {
    account.other_grants = false;
  }
  return account;
}

std::vector<Session> ReadSessions(Reader& reader) {
  const auto all_holders = LockHolders(reader);
  const auto some_holders = all_holders ? std::nullopt : LockHolders(reader, kInnoDbLockHoldersQuery);
  const std::vector<std::uint64_t> named =
      all_holders ? *all_holders : some_holders.value_or(std::vector<std::uint64_t>{});
  std::vector<Session> sessions;
  for (const auto& row : reader.Read(SessionsQuery(named))) {
    const auto text = [&](std::size_t i) { return row.size() > i && row[i] ? *row[i] : std::string(); };
    Session session;
    session.id = WholeNumber(text(0)).value_or(0);
    session.user = text(1);
    session.host = text(2);
    session.command = text(3);
    session.seconds = WholeNumber(text(4));
    session.state = text(5);
    session.open_transaction = text(6) == "1";
    if (row.size() > 7 && row[7]) session.database = *row[7];
    session.holds_table = HoldsTable(session.id, all_holders, some_holders);
    sessions.push_back(std::move(session));
  }
  return sessions;
}

}  // namespace

CheckFacts ReadFacts(const std::string& host, const std::string& port_text,
                     const std::string& executable_path, repair::TMyConnection& con) {
  repair::OpenConnection(host, port_text, con);
  Reader reader(con);
  CheckFacts facts;
  facts.host = host;
  facts.lock_wait = con.GetTimeouts().lock_wait;

  // The check's own statements wait for a table lock briefly, where a repair's would
  // wait lock_wait: a wait means the table is in use, which is all the check needs.
  reader.Read("SET SESSION lock_wait_timeout=" + std::to_string(kCheckLockWait.count()));
  facts.server = ReadServer(reader);
  facts.table = ReadTable(reader, facts.server.version);
  if (!facts.table.other_case_names.empty())
    facts.server.lower_case_table_names = LowerCaseTableNames(reader);
  facts.account = ReadAccount(reader);
  facts.sessions = ReadSessions(reader);
  facts.folder = LookAtFolder(executable_path);
  if (facts.folder.state != FolderState::NoProgramPath) {
    std::tie(facts.folder.ownership, facts.folder.ownership_basis) =
        ServerFolderOwnership(host, con.Port, facts.server.datadir, facts.server.pid_file, facts.folder.path);
  }
  reader.EnsureWithinDeadline();
  return facts;
}

}  // namespace table_check
