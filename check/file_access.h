#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "check_facts.h"

// The check's looks at files and folders on this machine, the only calls of the check
// that differ between Linux and Windows (file_access_posix.cpp, file_access_win32.cpp).
// None of them writes, and none can wait: nothing but a regular file is ever opened,
// and that without blocking, so that a FIFO or a device named by a server, or planted
// in a folder, holds nothing up.
namespace table_check {

// What a file turned out to be when its first bytes were asked for.
enum class FileKind {
  Missing,
  Denied,      // a folder on the way may not be looked into
  Link,        // a symbolic link (on Windows any reparse point), with Links::Refuse
  NotRegular,  // a folder, a FIFO, a device, a socket
  Unreadable,  // a regular file this program may not open or read
  Regular,
};

struct FileStart {
  FileKind kind = FileKind::Missing;
  std::uintmax_t size = 0;  // a Regular file's
  std::string bytes;        // a Regular file's first bytes, no more than were asked for

  // What a file is, where nothing is read from it.
  static FileStart Only(FileKind kind) { return {kind, 0, {}}; }
};

enum class Links { Follow, Refuse };

// The first `max_bytes` bytes of the file at `path`, read only when it is a regular
// file, opened so that the open itself cannot block. With Links::Refuse a link at
// `path` is reported as such and not followed.
FileStart ReadFileStart(const std::filesystem::path& path, std::size_t max_bytes, Links links);

// Whether the folder at `folder` can take a new file of `bytes` bytes: on a mount that
// is not read-only, with the room, and with the right for this program to add a file
// to it. Read from the system, without writing.
CopyRoom RoomForFile(const std::filesystem::path& folder, std::uintmax_t bytes);

}  // namespace table_check
