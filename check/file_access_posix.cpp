// The check's looks at files and folders through POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_access.h"

namespace table_check {
namespace {

// Blocks a new file may take beyond its content: the folder's own list growing, the
// file system's bookkeeping. Within this margin of the free room, the check cannot tell.
constexpr std::uintmax_t kSpareBlocks = 2;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

FileKind KindOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return FileKind::Link;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::NotRegular;
}

}  // namespace

FileStart ReadFileStart(const std::filesystem::path& path, std::size_t max_bytes, Links links) {
  // Looked at before it is opened, so that no device is ever opened (opening some acts
  // on them); looked at again through the descriptor, which is what is read.
  struct stat seen {};
  if ((links == Links::Follow ? ::stat(path.c_str(), &seen) : ::lstat(path.c_str(), &seen)) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileStart::Only(FileKind::Missing);
    return FileStart::Only(errno == EACCES ? FileKind::Denied : FileKind::Unreadable);
  }
  if (KindOf(seen) != FileKind::Regular) return FileStart::Only(KindOf(seen));

  // Without blocking: a FIFO put in its place meanwhile would otherwise hold the open
  // for a writer that may never come.
  const int no_link = links == Links::Refuse ? O_NOFOLLOW : 0;
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_link));
  if (file.get() < 0) {
    return FileStart::Only(links == Links::Refuse && errno == ELOOP ? FileKind::Link : FileKind::Unreadable);
  }
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return FileStart::Only(FileKind::Unreadable);
  if (!S_ISREG(opened.st_mode)) return FileStart::Only(FileKind::NotRegular);

  FileStart start{FileKind::Regular, static_cast<std::uintmax_t>(opened.st_size), {}};
  start.bytes.resize(max_bytes);
  std::size_t got = 0;
  while (got < max_bytes) {
    const ssize_t read = ::read(file.get(), start.bytes.data() + got, max_bytes - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return FileStart::Only(FileKind::Unreadable);
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  start.bytes.resize(got);
  return start;
}

CopyRoom RoomForFile(const std::filesystem::path& folder, std::uintmax_t bytes) {
  struct statvfs mount {};
  if (::statvfs(folder.c_str(), &mount) != 0) return CopyRoom::CannotTell;
  if ((mount.f_flag & ST_RDONLY) != 0) return CopyRoom::ReadOnlyMount;
  // This program's effective right to add an entry to the folder: permissions, access
  // lists, an immutable folder.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) return CopyRoom::ReadOnlyMount;
    return errno == EACCES || errno == EPERM ? CopyRoom::NotWritable : CopyRoom::CannotTell;
  }
  const std::uintmax_t unit = mount.f_frsize != 0 ? mount.f_frsize : mount.f_bsize;
  if (unit == 0) return CopyRoom::CannotTell;
  // Root may use the room a file system keeps back for it.
  const bool root = ::geteuid() == 0;
  const std::uintmax_t free_blocks = root ? mount.f_bfree : mount.f_bavail;
  const std::uintmax_t needed = std::max<std::uintmax_t>(1, (bytes + unit - 1) / unit);
  if (free_blocks < needed) return CopyRoom::NoRoom;
  // A file system that counts its file entries (not all do: then f_files is 0).
  if (mount.f_files != 0 && (root ? mount.f_ffree : mount.f_favail) == 0) return CopyRoom::NoRoom;
  return free_blocks < needed + kSpareBlocks ? CopyRoom::CannotTell : CopyRoom::Room;
}

}  // namespace table_check
