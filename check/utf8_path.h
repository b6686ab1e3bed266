#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "paths.h"

namespace table_check {

using repair::PathFromUtf8;

// The folder itself, not an entry of it with an empty name: the C runtime under
// libstdc++ on Windows finds no folder at a path ending in a separator.
inline std::filesystem::path FolderPath(std::string_view utf8) {
  const std::filesystem::path path = PathFromUtf8(utf8);
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

// The server's datadir, as it gives it, with the database's folder name appended.
inline std::string DatabaseFolderOf(const std::string& datadir, std::string_view database) {
  const bool separated = !datadir.empty() && (datadir.back() == '/' || datadir.back() == '\\');
  return datadir + (separated ? "" : "/") + std::string(database);
}

}  // namespace table_check
