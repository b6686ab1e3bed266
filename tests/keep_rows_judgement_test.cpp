// Whether --keep-rows can keep the rows, server-free: InnoDB's record as MariaDB 10.4
// and 10.11 gave it for the repair's definition and for near ones, MySQL 5.5 without
// one, and what the report and the JSON say of each; then how a record that answers
// oddly is read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check_json.h"
#include "check_report.h"
#include "innodb_record.h"
#include "judgement.h"
#include "keep_rows_verdict.h"
#include "support/language.h"
#include "translation.h"

namespace {

using namespace table_check;

// The record of the repair's definition, as both MariaDB 10.4.18 and 10.11 gave it.
InnoDbRecord RepairsRecord() {
  return {.columns = {"0:id:1:524559:32", "1:unique_no:6:1288:8"},
          .index_fields = {"PRIMARY:3:1:0:unique_no"},
          .n_cols = 5,
          .flag = 33,
          .estimated_rows = 3};
}

// A damaged table on a server whose folder below the program is proven its own.
CheckFacts Damaged(const char* version, std::optional<InnoDbRecord> record) {
  CheckFacts facts;
  facts.host = "127.0.0.1";
  facts.server.version_text = version;
  facts.server.version = ParseServerVersion(version);
  facts.table.state = TableState::Damaged;
  facts.table.innodb_holds_table = true;
  facts.table.innodb_record = std::move(record);
  facts.folder.state = FolderState::Open;
  facts.folder.path = "/srv/ValtuMySQL/data/velkarin/";
  facts.folder.brda = FileState::Definition;
  facts.folder.brda_engine_type = kInnoDbEngineType;
  facts.folder.ownership = Ownership::Own;
  facts.folder.ownership_basis = OwnershipBasis::ServerProcess;
  return facts;
}

struct KeepCase {
  const char* name;
  void (*arrange)(CheckFacts&);
  KeepRowsVerdict verdict;
  const char* json_verdict;
  std::vector<std::string> says;  // whole lines of the report
};

const KeepCase kCases[] = {
    {"RepairsDefinitionOn1011",
     [](CheckFacts&) {},
     KeepRowsVerdict::Possible,
     "possible",
     {"InnoDB's record of unique_no matches the repair's definition: --keep-rows brings the table back with "
      "its rows and its counter.",
      "Rows InnoDB holds for unique_no: about 3 (InnoDB's own estimate, not a count)."}},
    {"RepairsDefinitionOn104NotCounted",
     [](CheckFacts& f) {
       f = Damaged("10.4.18-MariaDB", f.table.innodb_record);
       f.table.innodb_record->estimated_rows.reset();
     },
     KeepRowsVerdict::Possible,
     "possible",
     {"Rows InnoDB holds for unique_no: cannot be told (InnoDB has not counted them since the server "
      "started)."}},
    // MySQL 5.5 has no record: nothing read-only tells.
    {"MySql55HasNoRecord",
     [](CheckFacts& f) { f = Damaged("5.5.62", std::nullopt); },
     KeepRowsVerdict::RecordUnknown,
     "record_unknown",
     {"Whether InnoDB's record of unique_no matches the repair's definition cannot be told (this server does "
      "not show it plainly): --keep-rows refuses; only a repair brings the table back."}},
    {"Utf8",
     [](CheckFacts& f) { f.table.innodb_record->columns[0] = "0:id:12:2162959:96"; },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {"InnoDB's record of unique_no differs from the repair's definition: --keep-rows refuses, since a "
      "definition that differs would read the rows wrongly; only a repair brings the table back."}},
    {"Varchar64",
     [](CheckFacts& f) { f.table.innodb_record->columns[0] = "0:id:1:524559:64"; },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    {"Varchar16",
     [](CheckFacts& f) { f.table.innodb_record->columns[0] = "0:id:1:524559:16"; },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    {"IntForBigint",
     [](CheckFacts& f) { f.table.innodb_record->columns[1] = "1:unique_no:6:1283:4"; },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    {"AnotherIndex",
     [](CheckFacts& f) { f.table.innodb_record->index_fields.push_back("id:0:1:0:id"); },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    {"AThirdColumn",
     [](CheckFacts& f) {
       f.table.innodb_record->columns.push_back("2:note:1:524559:32");
       f.table.innodb_record->n_cols = 6;
     },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    // A row format that was not measured (COMPACT) is not taken for the measured one.
    {"AnotherRowFormat",
     [](CheckFacts& f) { f.table.innodb_record->flag = 1; },
     KeepRowsVerdict::RecordDiffers,
     "record_differs",
     {}},
    {"FolderNotProven",
     [](CheckFacts& f) {
       f.folder.ownership = Ownership::CannotTell;
       f.folder.ownership_basis = OwnershipBasis::RemoteHost;
     },
     KeepRowsVerdict::FolderNotServers,
     "folder_not_servers",
     {"InnoDB's record of unique_no matches the repair's definition, but --keep-rows needs the folder below "
      "this program proven the server's own, and it is not: --keep-rows refuses."}},
    {"TargetPresent",
     [](CheckFacts& f) { f.folder.target = FileState::Present; },
     KeepRowsVerdict::TargetPresent,
     "unique_no_frm_present",
     {"InnoDB's record of unique_no matches the repair's definition, but a unique_no.frm lies in the folder: "
      "--keep-rows refuses."}},
    {"Absent",
     [](CheckFacts& f) {
       f.table.state = TableState::Absent;
       f.table.innodb_holds_table = false;
       f.table.innodb_record.reset();
     },
     KeepRowsVerdict::NoOrphan,
     "no_orphan",
     {}},
    {"Usable",
     [](CheckFacts& f) {
       f.table.state = TableState::Usable;
       f.table.innodb_record.reset();
     },
     KeepRowsVerdict::TableUsable,
     "table_usable",
     {}},
};

class KeepRowsJudgementTest : public ::testing::TestWithParam<KeepCase> {
 protected:
  ~KeepRowsJudgementTest() override { repair::UseLanguage(repair::Language::English); }
};

TEST_P(KeepRowsJudgementTest, JudgesAndWordsIt) {
  const KeepCase& c = GetParam();
  CheckFacts facts = Damaged("10.11.19-MariaDB-0+deb12u1", RepairsRecord());
  c.arrange(facts);
  const Judgement judgement = Judge(facts);
  EXPECT_EQ(judgement.keep_rows, c.verdict);
  const auto report = CheckReport(facts, judgement);
  for (const std::string& line : c.says) {
    EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << "missing: " << line;
  }
  const bool worded = c.verdict != KeepRowsVerdict::NoOrphan && c.verdict != KeepRowsVerdict::TableUsable;
  const auto mentions = std::count_if(report.begin(), report.end(), [](const std::string& line) {
    return line.find("--keep-rows") != std::string::npos;
  });
  EXPECT_EQ(mentions, worded ? 1 : 0);

  std::string text;
  for (const std::string& line : CheckJson(facts, judgement)) text += line + "\n";
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["keep_rows"]["verdict"], c.json_verdict);
  const auto& record = facts.table.innodb_record;
  if (record && record->estimated_rows) {
    EXPECT_EQ(json["keep_rows"]["innodb_estimated_rows"], *record->estimated_rows);
  } else {
    EXPECT_TRUE(json["keep_rows"]["innodb_estimated_rows"].is_null());
  }

  // In Chinese, no line keeps English of its own.
  repair::UseLanguage(repair::Language::Chinese);
  for (const std::string& line : CheckReport(facts, judgement)) {
    EXPECT_EQ(support::EnglishPhrase(line), std::nullopt) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, KeepRowsJudgementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeepCase>& state) { return state.param.name; });

// The server's answers, in the order ReadInnoDbRecord asks: the table, its columns,
// its index fields, its row estimate.
using Answers = std::vector<repair::TMyQuery::Rows>;

std::optional<InnoDbRecord> RecordFrom(Answers answers) {
  std::size_t next = 0;
  return ReadInnoDbRecord(
      [&](std::string_view) { return next < answers.size() ? answers[next++] : repair::TMyQuery::Rows{}; },
      kInnoDbTableName);
}

Answers RepairsAnswers() {
  return {{{"5", "33"}},
          {{"0", "id", "1", "524559", "32"}, {"1", "unique_no", "6", "1288", "8"}},
          {{"PRIMARY", "3", "1", "0", "unique_no"}},
          {{"3"}}};
}

TEST(InnoDbRecordReading, ReadsTheRepairsDefinitionAsItMatches) {
  EXPECT_EQ(MatchRecord(RecordFrom(RepairsAnswers())), RecordMatch::Matches);
}

// A record that answers oddly is no record: never taken for a match, nor for a difference.
TEST(InnoDbRecordReading, AnOddAnswerIsNoRecord) {
  const std::vector<void (*)(Answers&)> odd = {
      [](Answers& a) { a[0].clear(); },  // InnoDB holds no such table
      [](Answers& a) {
        a[0].push_back({"5", "33"});
      },                                              // two tables of that name
      [](Answers& a) { a[0][0][1] = std::nullopt; },  // a NULL flag
      [](Answers& a) { a[1][0][3] = "524559x"; },     // a text for a number
      [](Answers& a) { a[2][0][4] = std::nullopt; },  // an index without fields
      [](Answers& a) { a[1][1].pop_back(); },         // a short row
  };
  for (std::size_t i = 0; i < odd.size(); ++i) {
    Answers answers = RepairsAnswers();
    odd[i](answers);
    EXPECT_EQ(MatchRecord(RecordFrom(answers)), RecordMatch::CannotTell) << "odd answer " << i;
  }
  // A row estimate it does not give is only that.
  Answers answers = RepairsAnswers();
  answers[3].clear();
  const auto record = RecordFrom(answers);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->estimated_rows);
  EXPECT_EQ(MatchRecord(record), RecordMatch::Matches);
}

}  // namespace
