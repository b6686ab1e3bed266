#pragma once

// Whether a text the programs wrote in Chinese still holds English of their own.
#include <optional>
#include <regex>
#include <string>

namespace support {

// The first run of three English words in `text` ("the table is"), or nothing: names
// (unique_no, velkarin.unique_no, --check, DROP TABLE, innodb_read_only) stay as
// they are in Chinese text, but a sentence of words does not. Words joined by "_",
// "." or "-" count as one name.
inline std::optional<std::string> EnglishPhrase(const std::string& text) {
  static const std::regex phrase(
      R"((?:^|[^A-Za-z0-9_.\-])([A-Za-z]+ [A-Za-z]+ [A-Za-z]+)(?=$|[^A-Za-z0-9_.\-]))");
  std::smatch match;
  if (!std::regex_search(text, match, phrase)) return std::nullopt;
  return match[1].str();
}

}  // namespace support
