#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "my_connection.h"

// InnoDB's own record of a table (information_schema.INNODB_SYS_*, on MariaDB 10.x and
// MySQL 5.6 and 5.7), read without the table's definition file: whether a definition
// file made from the repair's script fits the rows InnoDB holds.
namespace table_check {

struct InnoDbRecord {
  // "POS:NAME:MTYPE:PRTYPE:LEN" for each column, in POS order.
  std::vector<std::string> columns;
  // "NAME:TYPE:N_FIELDS:POS:field" for each field of each index, in index then field order.
  std::vector<std::string> index_fields;
  std::uint64_t n_cols = 0;
  std::uint64_t flag = 0;
  // INNODB_SYS_TABLESTATS.NUM_ROWS where InnoDB has counted them since it started: an
  // estimate, never a count; nothing otherwise.
  std::optional<std::uint64_t> estimated_rows;
  friend bool operator==(const InnoDbRecord&, const InnoDbRecord&) = default;
};

// What the repair's script makes, as MariaDB 10.4 and 10.11 record it: id varchar(32)
// NOT NULL latin1 (collation 8), unique_no bigint NOT NULL, the primary key on
// unique_no alone, the row format DYNAMIC (33), three system columns beside the two.
// Only these exact values were seen to keep the rows; any other is refused.
inline const std::vector<std::string> kRepairsColumns = {"0:id:1:524559:32", "1:unique_no:6:1288:8"};
inline const std::vector<std::string> kRepairsIndexFields = {"PRIMARY:3:1:0:unique_no"};
inline constexpr std::uint64_t kRepairsColumnCount = 5;
inline constexpr std::uint64_t kRepairsFlag = 33;

// InnoDB's names: database/table.
inline constexpr std::string_view kInnoDbTableName = "velkarin/unique_no";

enum class RecordMatch {
  Matches,    // exactly the repair's definition
  Differs,    // read whole, and not the repair's definition
  CannotTell  // not read: the server has no such record (MySQL 5.5, 8.0), refused it or answered oddly
};

// Whether `record` is exactly the repair's definition; CannotTell when it is nothing.
RecordMatch MatchRecord(const std::optional<InnoDbRecord>& record);

// Runs one reading statement and returns its rows; throws repair::DbError.
using ReadRows = std::function<repair::TMyQuery::Rows(std::string_view sql)>;

// Reads InnoDB's record of the table `innodb_name` (a fixed name of this program's,
// "database/table") with SELECTs only. Nothing when InnoDB holds no such table or an
// answer is not what such a record holds (a NULL, a text for a number, two tables of
// that name). Throws the DbError of a statement that fails, unchanged.
std::optional<InnoDbRecord> ReadInnoDbRecord(const ReadRows& read, std::string_view innodb_name);

}  // namespace table_check
