// The check's reading against servers that misbehave, played by a scripted listener:
// one that trickles every answer meets the check's one deadline, not a bound per
// statement; one that sends rows without end meets the cap on an answer; one that
// answers NULL or text where a number is asked for is not taken at a number's word.
#include <gtest/gtest.h>

#include <errmsg.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "check_json.h"
#include "check_report.h"
#include "db_error.h"
#include "judgement.h"
#include "read_facts.h"
#include "support/listener.h"

namespace {

using support::ScriptedServer;

// Bounds as short as the test allows: each statement takes some 2 seconds, well
// within the bound on one, and the check as a whole would take about 20.
constexpr repair::Timeouts kShortBounds{std::chrono::seconds(5), std::chrono::seconds(15),
                                        std::chrono::seconds(3)};

repair::DbError CheckFails(const ScriptedServer& server) {
  repair::TMyConnection con(kShortBounds);
  try {
    table_check::ReadFacts("127.0.0.1", std::to_string(server.port()), "", con);
  } catch (const repair::DbError& error) {
    EXPECT_FALSE(con.Connected()) << "a connection left in the middle of an answer stays open";
    return error;
  }
  ADD_FAILURE() << "the check ended normally";
  return repair::DbError::Layer("");
}

TEST(CheckLimits, ATricklingServerMeetsTheWholeChecksDeadline) {
  const ScriptedServer server(ScriptedServer::Answer::Trickle);
  const repair::DbError error = CheckFails(server);
  EXPECT_EQ(error.Number(), static_cast<unsigned>(CR_SERVER_LOST));
  EXPECT_STREQ(error.what(), "The check did not finish within 3 seconds");
}

struct FloodCase {
  const char* name;
  std::size_t value_size;
  std::string message;
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

class FloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(FloodTest, RowsWithoutEndMeetTheCap) {
  const ScriptedServer server(ScriptedServer::Answer::Flood, GetParam().value_size);
  const repair::DbError error = CheckFails(server);
  EXPECT_EQ(error.Number(), repair::DbError::kLayerError);
  EXPECT_EQ(error.what(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FloodTest,
    ::testing::Values(FloodCase{"ShortRows", 1, "The answer to a statement held more than 10000 rows"},
                      FloodCase{"LongRows", 60000, "The answer to a statement held more than 4194304 bytes"}),
    [](const ::testing::TestParamInfo<FloodCase>& row) { return row.param.name; });

}  // namespace

namespace {

// A MariaDB 10.11 whose unique_no is usable, with one other session in velkarin:
// `content` answers the count of rows, that of positive numbers and the greatest, and
// `seconds` the session's time.
ScriptedServer::Script UsableTable(ScriptedServer::Rows content, std::optional<std::string> seconds) {
  return {
      {"SHOW GLOBAL VARIABLES",
       {{"version", "10.11.19-MariaDB-0+deb12u1"},
        {"datadir", "/srv/ValtuMySQL/data/"},
        {"read_only", "OFF"},
        {"innodb_read_only", "OFF"}}},
      {"SHOW FULL TABLES FROM `velkarin` LIKE", {{"unique_no", "BASE TABLE"}}},
      {"SHOW OPEN TABLES", {}},
      {"SHOW CREATE TABLE `velkarin`.`brda`",
       {{"brda",
         "CREATE TABLE `brda` (\n  `id` varchar(32) NOT NULL,\n  `no` bigint(20) NOT NULL,\n  PRIMARY KEY "
         "(`id`)\n) ENGINE=InnoDB"}}},
      {"SHOW CREATE TABLE `velkarin`.`unique_no`",
       {{"unique_no",
         "CREATE TABLE `unique_no` (\n  `id` varchar(32) NOT NULL,\n  `unique_no` bigint(20) NOT NULL "
         "AUTO_INCREMENT,\n  PRIMARY KEY (`unique_no`)\n) ENGINE=InnoDB AUTO_INCREMENT=55726"}}},
      {"FROM `velkarin`.`unique_no`", std::move(content)},
      {"PROCESSLIST", {{"7", "app", "10.0.0.5:5123", "Sleep", std::move(seconds), "", "1", "velkarin"}}},
  };
}

struct UnreadableCase {
  const char* name;
  ScriptedServer::Rows content;
  std::optional<std::string> seconds;
  std::vector<std::string> says;          // whole lines of the report
  std::vector<std::string> null_in_json;  // where the JSON holds null
};

const UnreadableCase kUnreadableCases[] = {
    {"CountIsNull",
     {{std::nullopt, "1", "55725"}},
     "a while",
     {"Rows: cannot be told (the server's answer is not a whole number).", "Highest unique_no: 55725.",
      "A repair drops all its rows, however many, and sets the counter back to 55723: the numbers 55723 to "
      "55725 would be issued a second time.",
      "Session 7: user app, host 10.0.0.5:5123, Sleep, for how long cannot be told (the server's answer is "
      "not a whole number), with an open transaction."},
     {"/table/rows", "/sessions/0/seconds"}},
    {"GreatestIsText",
     {{"3", "3", "many"}},
     std::nullopt,
     {"Rows: 3.", "Highest unique_no: cannot be told (the server's answer is not a whole number).",
      "A repair drops these 3 rows and sets the counter back to 55723; whether numbers already issued would "
      "be issued a second time cannot be told.",
      "Session 7: user app, host 10.0.0.5:5123, Sleep, for how long cannot be told (the server's answer is "
      "not a whole number), with an open transaction."},
     {"/table/highest_unique_no", "/sessions/0/seconds"}},
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableNumberTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableNumberTest, IsReportedAsUnknown) {
  const UnreadableCase& c = GetParam();
  const ScriptedServer server(UsableTable(c.content, c.seconds));
  repair::TMyConnection con(kShortBounds);
  const table_check::CheckFacts facts =
      table_check::ReadFacts("127.0.0.1", std::to_string(server.port()), "", con);
  const table_check::Judgement judgement = table_check::Judge(facts);
  std::string report;
  for (const std::string& line : table_check::CheckReport(facts, judgement)) report += line + "\n";
  for (const std::string& line : c.says) {
    EXPECT_NE(report.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << report;
  }
  std::string text;
  for (const std::string& line : table_check::CheckJson(facts, judgement)) text += line + "\n";
  const auto json = nlohmann::json::parse(text);
  for (const std::string& pointer : c.null_in_json) {
    EXPECT_TRUE(json.at(nlohmann::json::json_pointer(pointer)).is_null()) << pointer << " in\n" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, UnreadableNumberTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& row) { return row.param.name; });

}  // namespace
