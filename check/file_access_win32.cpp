// The check's looks at files and folders through Win32 calls.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "file_access.h"
#include "paths.h"
#include "win32_helpers.h"

namespace table_check {
namespace {

// Room a new file may take beyond its content: the folder's own list growing, the file
// system's bookkeeping. Within this margin of the free room, the check cannot tell.
constexpr std::uintmax_t kSpareBytes = 64 * 1024;

// `path` as Windows takes it, in the extended form past MAX_PATH.
std::wstring WidePath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  const std::string extended = repair::ExtendedLengthPath(std::string(utf8.begin(), utf8.end()));
  return std::filesystem::path(std::u8string(extended.begin(), extended.end())).wstring();
}

using repair::platform::Handle;

bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

FileStart ReadFileStart(const std::filesystem::path& path, std::size_t max_bytes, Links links) {
  const std::wstring wide = WidePath(path);
  // Opened as itself unless links are followed; nothing but a disk file is read: a
  // pipe or a device shows another type, found before any read could wait on it.
  const DWORD own = links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  const Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, own | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (Gone(error)) return FileStart::Only(FileKind::Missing);
    return FileStart::Only(FileKind::Unreadable);
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return FileStart::Only(FileKind::NotRegular);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return FileStart::Only(FileKind::Unreadable);
  if (links == Links::Refuse && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return FileStart::Only(FileKind::Link);
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileStart::Only(FileKind::NotRegular);

  FileStart start{
      FileKind::Regular, (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow, {}};
  start.bytes.resize(max_bytes);
  std::size_t got = 0;
  while (got < max_bytes) {
    DWORD read = 0;
    if (!ReadFile(file.get(), start.bytes.data() + got, static_cast<DWORD>(max_bytes - got), &read,
                  nullptr)) {
      return FileStart::Only(FileKind::Unreadable);
    }
    if (read == 0) break;
    got += read;
  }
  start.bytes.resize(got);
  return start;
}

CopyRoom RoomForFile(const std::filesystem::path& folder, std::uintmax_t bytes) {
  const std::wstring wide = WidePath(folder);
  // The right to add a file, asked for as the folder is opened: granted only where the
  // folder's permissions give it to this program. Nothing is written. (A folder's
  // read-only attribute means nothing to the files made in it.)
  const Handle handle(CreateFileW(wide.c_str(), FILE_ADD_FILE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_WRITE_PROTECT) return CopyRoom::ReadOnlyMount;
    return error == ERROR_ACCESS_DENIED ? CopyRoom::NotWritable : CopyRoom::CannotTell;
  }
  DWORD flags = 0;
  if (!GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
    return CopyRoom::CannotTell;
  }
  if ((flags & FILE_READ_ONLY_VOLUME) != 0) return CopyRoom::ReadOnlyMount;
  // The room this program may use: a disk quota counts.
  ULARGE_INTEGER available{}, total{}, free{};
  std::wstring with_separator = wide;
  if (!with_separator.empty() && with_separator.back() != L'\\' && with_separator.back() != L'/') {
    with_separator += L'\\';
  }
  if (!GetDiskFreeSpaceExW(with_separator.c_str(), &available, &total, &free)) return CopyRoom::CannotTell;
  if (available.QuadPart < bytes) return CopyRoom::NoRoom;
  return available.QuadPart < bytes + kSpareBytes ? CopyRoom::CannotTell : CopyRoom::Room;
}

}  // namespace table_check
