#include "innodb_record.h"

#include "ascii_text.h"

namespace table_check {
namespace {

using Rows = repair::TMyQuery::Rows;

// The names compare as bytes: the views' collation ignores letter case.
std::string WhereName(std::string_view innodb_name) {
  return " WHERE CAST(t.NAME AS BINARY) = '" + std::string(innodb_name) + "'";
}

bool IsNumber(const std::optional<std::string>& cell) { return cell && WholeNumber(*cell); }

// A cell IsNumber has approved.
std::uint64_t NumberOf(const std::string& text) { return WholeNumber(text).value_or(0); }

// Each row joined by ":", its cells checked: `numbers` names the cells that must be
// whole numbers. Nothing when a cell is NULL, a number is not one, or a row is short.
std::optional<std::vector<std::string>> Joined(const Rows& rows, std::size_t width,
                                               const std::vector<std::size_t>& numbers) {
  std::vector<std::string> joined;
  for (const auto& row : rows) {
    if (row.size() != width) return std::nullopt;
    std::string line;
    for (std::size_t i = 0; i < width; ++i) {
      if (!row[i]) return std::nullopt;
      for (const std::size_t n : numbers) {
        if (n == i && !IsNumber(row[i])) return std::nullopt;
      }
      line += (i == 0 ? "" : ":") + *row[i];
    }
    joined.push_back(std::move(line));
  }
  return joined;
}

}  // namespace

RecordMatch MatchRecord(const std::optional<InnoDbRecord>& record) {
  if (!record) return RecordMatch::CannotTell;
  const bool same = record->columns == kRepairsColumns && record->index_fields == kRepairsIndexFields &&
                    record->n_cols == kRepairsColumnCount && record->flag == kRepairsFlag;
  return same ? RecordMatch::Matches : RecordMatch::Differs;
}

std::optional<InnoDbRecord> ReadInnoDbRecord(const ReadRows& read, std::string_view innodb_name) {
  const std::string where = WhereName(innodb_name);
  const Rows table = read("SELECT t.N_COLS, t.FLAG FROM information_schema.INNODB_SYS_TABLES t" + where);
  if (table.size() != 1 || table[0].size() != 2 || !IsNumber(table[0][0]) || !IsNumber(table[0][1]))
    return std::nullopt;
  InnoDbRecord record;
  record.n_cols = NumberOf(*table[0][0]);
  record.flag = NumberOf(*table[0][1]);

  const auto columns = Joined(
      read("SELECT c.POS, c.NAME, c.MTYPE, c.PRTYPE, c.LEN FROM information_schema.INNODB_SYS_TABLES t "
           "JOIN information_schema.INNODB_SYS_COLUMNS c ON c.TABLE_ID = t.TABLE_ID" +
           where + " ORDER BY c.POS"),
      5, {0, 2, 3, 4});
  // An index without fields shows as a row of NULL fields: odd, so nothing.
  const auto fields = Joined(
      read("SELECT i.NAME, i.TYPE, i.N_FIELDS, f.POS, f.NAME FROM information_schema.INNODB_SYS_TABLES t "
           "JOIN information_schema.INNODB_SYS_INDEXES i ON i.TABLE_ID = t.TABLE_ID "
           "LEFT JOIN information_schema.INNODB_SYS_FIELDS f ON f.INDEX_ID = i.INDEX_ID" +
           where + " ORDER BY i.INDEX_ID, f.POS"),
      5, {1, 2, 3});
  if (!columns || !fields) return std::nullopt;
  record.columns = *columns;
  record.index_fields = *fields;

  // Counted only once InnoDB has opened the table since it started; before, the view
  // shows 0, which would be a guess. MariaDB 10.11 says 1 where older servers say
  // Initialized.
  const Rows stats = read("SELECT t.NUM_ROWS FROM information_schema.INNODB_SYS_TABLESTATS t" + where +
                          " AND CAST(t.STATS_INITIALIZED AS CHAR) IN ('Initialized', '1')");
  if (stats.size() == 1 && stats[0].size() == 1 && IsNumber(stats[0][0]))
    record.estimated_rows = NumberOf(*stats[0][0]);
  return record;
}

}  // namespace table_check
