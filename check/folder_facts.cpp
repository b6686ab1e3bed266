#include "folder_facts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "ascii_text.h"
#include "file_access.h"
#include "paths.h"
#include "utf8_path.h"

namespace table_check {
namespace {

namespace fs = std::filesystem;

// Looks at a definition file's header: bytes 0 and 1 mark a definition (0xFE 0x01),
// byte 3 names the table's engine in the old numbering (12 InnoDB, 9 MyISAM). A link
// is reported as one, not followed: the repair's copy follows none.
FileState LookAtDefinition(const fs::path& file, int& engine_type, std::uintmax_t& size) {
  const FileStart start = ReadFileStart(file, 4, Links::Refuse);
  switch (start.kind) {
    case FileKind::Missing:
      return FileState::Missing;
    case FileKind::Denied:
      return FileState::Unknown;
    case FileKind::Link:
      return FileState::Link;
    case FileKind::NotRegular:
      return FileState::NotRegular;
    case FileKind::Unreadable:
      return FileState::Unreadable;
    case FileKind::Regular:
      break;
  }
  size = start.size;
  if (start.bytes.size() < 4) return FileState::NotADefinition;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(start.bytes[i]); };
  if (byte(0) != 0xFE || byte(1) != 0x01) return FileState::NotADefinition;
  engine_type = byte(3);
  return FileState::Definition;
}

FileState LookAtEntry(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return FileState::Missing;
  if (error) return FileState::Unknown;
  return FileState::Present;
}

FolderState LookAtFolderItself(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) return FolderState::Missing;
  if (error) return FolderState::Hidden;
  if (status.type() != fs::file_type::directory) return FolderState::Missing;
  fs::directory_iterator entries(folder, error);
  return error ? FolderState::Closed : FolderState::Open;
}

// Far beyond any definition file; a file above it is not compared.
constexpr std::size_t kMaxComparedBytes = 4 * 1024 * 1024;

// Whether two regular files hold the same bytes; nothing when either is not a regular
// file this program reads, or is larger than kMaxComparedBytes. Neither is opened
// through a link or in a way that could wait, as everything the check reads.
std::optional<bool> SameBytes(const fs::path& a, const fs::path& b) {
  const FileStart first = ReadFileStart(a, kMaxComparedBytes, Links::Refuse);
  if (first.kind != FileKind::Regular || first.size > kMaxComparedBytes) return std::nullopt;
  const FileStart second = ReadFileStart(b, kMaxComparedBytes, Links::Refuse);
  if (second.kind != FileKind::Regular || second.size > kMaxComparedBytes) return std::nullopt;
  return first.bytes == second.bytes;
}

}  // namespace

FolderFacts LookAtFolder(const std::string& executable_path) {
  FolderFacts facts;
  // As in the repair: without the program's folder the path would be relative to the
  // working folder, where the repair copies nothing.
  if (repair::ProgramFolder(executable_path).empty()) return facts;
  facts.path = repair::DatabaseFolder(executable_path);
  const fs::path folder = FolderPath(facts.path);
  facts.state = LookAtFolderItself(folder);
  if (facts.state == FolderState::Missing) return facts;
  if (facts.state != FolderState::Open) {
    facts.brda = facts.target = facts.tablespace = FileState::Unknown;
    return facts;
  }
  std::uintmax_t brda_size = 0;
  facts.brda = LookAtDefinition(folder / PathFromUtf8(repair::kSourceDefinitionFile), facts.brda_engine_type,
                                brda_size);
  facts.target = LookAtEntry(folder / PathFromUtf8(repair::kTargetDefinitionFile));
  facts.tablespace = LookAtEntry(folder / "unique_no.ibd");
  if (RepairWouldCopy(facts)) facts.copy_room = RoomForFile(folder, brda_size);
  if (facts.target == FileState::Present) {
    facts.target_is_brda_copy = SameBytes(folder / PathFromUtf8(repair::kTargetDefinitionFile),
                                          folder / PathFromUtf8(repair::kSourceDefinitionFile));
  }
  return facts;
}

std::pair<Ownership, OwnershipBasis> OwnershipThroughProcess(const fs::path& servers_folder,
                                                             const std::string& folder_path) {
  std::error_code error;
  if (!fs::is_directory(servers_folder, error))
    return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  const fs::path folder = FolderPath(folder_path);
  if (!fs::exists(folder, error)) {
    return error ? std::pair{Ownership::CannotTell, OwnershipBasis::ProcessNotVisible}
                 : std::pair{Ownership::NotOwn, OwnershipBasis::ServerProcess};
  }
  const bool same = fs::equivalent(servers_folder, folder, error);
  if (error) return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  return {same ? Ownership::Own : Ownership::NotOwn, OwnershipBasis::ServerProcess};
}

bool SameFolder(std::string_view utf8_a, std::string_view utf8_b) {
  std::error_code error;
  const bool same = fs::equivalent(FolderPath(utf8_a), FolderPath(utf8_b), error);
  return same && !error;
}

bool IsLoopbackHost(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  if (EqualIgnoringCase(host, kLocalhost)) return true;
  if (host == "::1" || host == "[::1]") return true;
  // 127.a.b.c, each part a decimal byte.
  std::string_view rest = host;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (!rest.starts_with('.')) return false;
      rest.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || !StartsWithDigit(rest) || value > 255 || (part == 0 && value != 127)) {
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  }
  return rest.empty();
}

bool RepairCopies(FileState brda) {
  return brda == FileState::Definition || brda == FileState::NotADefinition;
}

bool RepairWouldCopy(const FolderFacts& folder) {
  return folder.state == FolderState::Open && folder.target == FileState::Missing &&
         RepairCopies(folder.brda);
}

}  // namespace table_check
