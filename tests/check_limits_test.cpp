// The check's reading against servers that misbehave, played by a scripted listener:
// one that trickles every answer meets the check's one deadline, not a bound per
// statement; one that sends rows without end meets the cap on an answer.
#include <gtest/gtest.h>

#include <errmsg.h>

#include <string>

#include "db_error.h"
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
  return repair::DbError(0, "", "");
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
