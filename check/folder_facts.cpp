#include "folder_facts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "paths.h"
#include "utf8_path.h"

namespace table_check {
namespace {

namespace fs = std::filesystem;

bool Denied(const std::error_code& error) { return error == std::errc::permission_denied; }

// Looks at a definition file's header: bytes 0 and 1 mark a definition (0xFE 0x01),
// byte 3 names the table's engine in the old numbering (12 InnoDB, 9 MyISAM).
FileState LookAtDefinition(const fs::path& file, int& engine_type) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (status.type() == fs::file_type::not_found) return FileState::Missing;
  if (Denied(error)) return FileState::Unknown;
  if (error) return FileState::Unreadable;
  // Only a regular file is opened: opening a FIFO would wait for a writer that may
  // never come. The repair's copy skips anything else as well.
  if (status.type() != fs::file_type::regular) return FileState::NotRegular;
  std::ifstream in(file, std::ios::binary);
  if (!in) return FileState::Unreadable;
  std::array<char, 4> header{};
  in.read(header.data(), header.size());
  if (in.gcount() != static_cast<std::streamsize>(header.size())) return FileState::NotADefinition;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(header[i]); };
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

// Far beyond any definition file; a file above it is not read through.
constexpr std::uintmax_t kMaxComparedBytes = 4 * 1024 * 1024;

// Whether two regular files hold the same bytes; nothing when either is not a
// regular file this program reads, or is larger than kMaxComparedBytes.
std::optional<bool> SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (!fs::is_regular_file(a, error) || !fs::is_regular_file(b, error)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(a, error);
  if (error || size > kMaxComparedBytes) return std::nullopt;
  const std::uintmax_t other_size = fs::file_size(b, error);
  if (error) return std::nullopt;
  std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
  if (!in_a || !in_b) return std::nullopt;
  if (size != other_size) return false;
  std::array<char, 4096> chunk_a{}, chunk_b{};
  for (;;) {
    in_a.read(chunk_a.data(), chunk_a.size());
    in_b.read(chunk_b.data(), chunk_b.size());
    if (in_a.gcount() != in_b.gcount()) return std::nullopt;  // changed while read
    const auto count = static_cast<std::size_t>(in_a.gcount());
    if (!std::equal(chunk_a.begin(), chunk_a.begin() + static_cast<std::ptrdiff_t>(count), chunk_b.begin())) {
      return false;
    }
    if (count < chunk_a.size()) return in_a.eof() && in_b.eof() ? std::optional<bool>(true) : std::nullopt;
  }
}

bool StartsWithDigit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

bool SameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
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
  facts.brda = LookAtDefinition(folder / PathFromUtf8(repair::kSourceDefinitionFile), facts.brda_engine_type);
  facts.target = LookAtEntry(folder / PathFromUtf8(repair::kTargetDefinitionFile));
  facts.tablespace = LookAtEntry(folder / "unique_no.ibd");
  if (facts.target == FileState::Present) {
    facts.target_is_brda_copy = SameBytes(folder / PathFromUtf8(repair::kTargetDefinitionFile),
                                          folder / PathFromUtf8(repair::kSourceDefinitionFile));
  }
  return facts;
}

bool SameFolder(std::string_view utf8_a, std::string_view utf8_b) {
  std::error_code error;
  const bool same = fs::equivalent(FolderPath(utf8_a), FolderPath(utf8_b), error);
  return same && !error;
}

bool IsLoopbackHost(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  if (std::equal(host.begin(), host.end(), kLocalhost.begin(), kLocalhost.end(), SameLetter)) return true;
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

}  // namespace table_check
