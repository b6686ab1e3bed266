#pragma once

#include <gtest/gtest.h>

#include <string>

namespace support {

// A parameterised case's name: its row in the table ("Row3"). Without one GoogleTest
// names a row by its bytes, addresses and '-' among them, which need not be the same
// from the run that lists the cases to the run of one (a program the system loads
// elsewhere), nor pass CTest's filter whole.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return "Row" + std::to_string(row.index);
  }
};

}  // namespace support
