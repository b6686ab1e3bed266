#include "paths.h"

#include "repair_settings.h"

namespace repair {

std::string ProgramFolder(std::string_view executable_path, PathStyle style) {
  const std::string_view separators = style == PathStyle::Windows ? "\\:" : "/";
  const auto last = executable_path.find_last_of(separators);
  if (last == std::string_view::npos) return {};
  return std::string(executable_path.substr(0, last + 1));
}

std::string DataFolder(std::string_view executable_path, PathStyle style) {
  const char separator = style == PathStyle::Windows ? '\\' : '/';
  std::string folder = ProgramFolder(executable_path, style);
  for (std::string_view name : {std::string_view("ValtuMySQL"), std::string_view("data")}) {
    folder += name;
    folder += separator;
  }
  return folder;
}

std::string DatabaseFolder(std::string_view executable_path, PathStyle style) {
  return DataFolder(executable_path, style) + std::string(kDatabase) +
         (style == PathStyle::Windows ? '\\' : '/');
}

namespace {

// Windows' MAX_PATH: a path this long or longer needs the extended form.
constexpr std::size_t kMaxPath = 260;

// The length of UTF-8 text in UTF-16 units: one per character, two for one above
// U+FFFF (which takes four bytes). A stray byte counts as one, as Windows would
// replace it by one U+FFFD.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) ++units;
    if (byte >= 0xF0u) ++units;
  }
  return units;
}

}  // namespace

std::string ExtendedLengthPath(std::string_view path, PathStyle style) {
  if (style != PathStyle::Windows || Utf16Length(path) < kMaxPath) return std::string(path);
  std::string backslashed(path);
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  const std::string_view p = backslashed;
  if (p.starts_with("\\\\?\\") || p.starts_with("\\\\.\\")) return std::string(path);
  const bool drive = p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
                     p[1] == ':' && p[2] == '\\';
  if (drive) return "\\\\?\\" + backslashed;
  if (p.starts_with("\\\\")) return "\\\\?\\UNC\\" + backslashed.substr(2);
  return std::string(path);  // relative, or relative to the current drive: no extended form
}

}  // namespace repair
