#pragma once

// An operator's installation in a folder of the test's: the server's ValtuMySQL
// folder with brda.frm, and a program beside it, where a copy would show.
#include <filesystem>
#include <string>

#include "files.h"
#include "paths.h"

namespace support {

// What the tests' brda.frm holds: a copy shows by its content.
inline const std::string kBrdaDefinition = "brda's definition";

// The database folder of a ValtuMySQL folder below `folder`, by the programs' own rule
// for a program lying in `folder`.
inline std::filesystem::path DatabaseFolderBelow(const std::filesystem::path& folder) {
  return std::filesystem::path(repair::DatabaseFolder((folder / "").string())).parent_path();
}

// A ValtuMySQL folder below `folder` holding brda.frm; returns its database folder.
inline std::filesystem::path InstallBrda(const std::filesystem::path& folder) {
  const std::filesystem::path database = DatabaseFolderBelow(folder);
  std::filesystem::create_directories(database);
  WriteFile(database / "brda.frm", kBrdaDefinition);
  return database;
}

// `program` copied into `folder`, beside a ValtuMySQL folder of its own; returns the
// copy's path.
inline std::filesystem::path InstallBeside(const std::filesystem::path& program,
                                           const std::filesystem::path& folder) {
  InstallBrda(folder);
  const std::filesystem::path installed = folder / program.filename();
  std::filesystem::copy_file(program, installed);
  return installed;
}

}  // namespace support
