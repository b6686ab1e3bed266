#include "port_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/row_name.h"

namespace {

constexpr std::nullopt_t kNotANumber = std::nullopt;

struct PortCase {
  std::string_view text;
  std::optional<std::int32_t> number;  // the window reads 3306 where there is none
};

constexpr PortCase kPortCases[] = {
    {"3306", 3306},
    {"   3306", 3306},
    {"+3306", 3306},
    {"  -1", -1},
    {"0", 0},
    {"70000", 70000},
    {"$CEB", 0xCEB},
    {"$cea", 0xCEA},
    {"x10", 16},
    {"X10", 16},
    {"0x10", 16},
    {"0XfF", 255},
    {"-$1", -1},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"$000000001", 1},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    // Everything else is not a port number.
    {"", kNotANumber},
    {" ", kNotANumber},
    {"3307 ", kNotANumber},
    {"abc", kNotANumber},
    {"33a", kNotANumber},
    {"2147483648", kNotANumber},
    {"-2147483649", kNotANumber},
    {"99999999999999999999", kNotANumber},
    {"$100000000", kNotANumber},
    {"$", kNotANumber},
    {"0x", kNotANumber},
    {"-", kNotANumber},
    {"+-1", kNotANumber},
    {"- 1", kNotANumber},
    {"\t3307", kNotANumber},
    {"$G", kNotANumber},
    {"3,306", kNotANumber},
    // Full-width forms, as an input method in full-width mode types them, read as
    // their ASCII forms, alone or mixed with ASCII; U+3000 is a blank.
    {"３３０７", 3307},
    {"３3０7", 3307},
    {"＋３３０７", 3307},
    {"－１", -1},
    {"　３３０７", 3307},
    {"　 　3307", 3307},  // ideographic, ASCII and ideographic blanks
    {"＄ＣＥＢ", 0xCEB},
    {"＄ｃｅｆ", 0xCEF},
    {"ｘ１０", 16},
    {"Ｘ１０", 16},
    {"０ｘ１０", 16},
    {"０Ｘ1f", 31},
    {"－＄１", -1},
    {"２１４７４８３６４７", INT32_MAX},
    {"－２１４７４８３６４８", INT32_MIN},
    {"２１４７４８３６４８", kNotANumber},
    {"３３０７　", kNotANumber},
    {"－　１", kNotANumber},
    {"３３Ｏ７", kNotANumber},  // the letter O
    {"３，３０６", kNotANumber},
    {"＄Ｇ", kNotANumber},
    {"＋－１", kNotANumber},
    // Only U+FF01..U+FF5E and U+3000 are folded: other digits and blanks, and
    // broken UTF-8, are not part of a number.
    {"٣٣٠٧", kNotANumber},          // Arabic-Indic digits
    {"\u00a03307", kNotANumber},    // no-break space
    {"3307\xef\xbc", kNotANumber},  // a full-width digit cut short
    {"\xef\xbc"
     "3307",
     kNotANumber},
};

class ReadPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(ReadPort, FollowsTheRulesOfThePortField) {
  const PortCase& c = GetParam();
  EXPECT_EQ(repair::ParsePortText(c.text), c.number) << "port text \"" << c.text << "\"";
  EXPECT_EQ(repair::ReadPort(c.text), c.number.value_or(3306)) << "port text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(PortTexts, ReadPort, ::testing::ValuesIn(kPortCases), support::RowName());

}  // namespace
