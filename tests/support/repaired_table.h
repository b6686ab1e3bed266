#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/sql_session.h"

namespace support {

// Checks that velkarin.unique_no on the server at `port` is as a repair leaves it: no
// rows, and 55723 the next number. `context` names the case in a failure.
inline void ExpectTheTableIsRepaired(int port, const std::string& context = {}) {
  SqlSession sql(port);
  EXPECT_EQ(sql.UniqueNoCounter(), "55723") << context;
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM unique_no"), "0") << context;
}

}  // namespace support
