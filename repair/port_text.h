#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace repair {

// Reads a port text (UTF-8) as a signed 32-bit integer: leading blanks, an optional
// sign, then decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X",
// and nothing after the digits. Full-width forms (U+FF01..U+FF5E, as a Chinese input
// method in full-width mode types them) read as their ASCII forms and the ideographic
// space U+3000 as a blank, so "３３０７" is 3307. Anything else, and a decimal value
// outside the signed 32-bit range or a hexadecimal one wider than 32 bits, is not a
// port number: nullopt. The number is returned as read, without a range check: the
// connection decides.
std::optional<std::int32_t> ParsePortText(std::string_view text);

// The window's reading of its port field: ParsePortText, or 3306 when the text is not
// a port number (an emptied field means the default port).
std::int32_t ReadPort(std::string_view text);

}  // namespace repair
