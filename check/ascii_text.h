#pragma once

#include <algorithm>
#include <string_view>

// Comparing the names and numbers servers and operators write, in ASCII terms whatever
// the locale: the C library's isdigit and tolower follow it.
namespace table_check {

inline bool StartsWithDigit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

inline bool SameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameLetter);
}

}  // namespace table_check
