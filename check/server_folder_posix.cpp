// The server's folder seen through its process: Linux's /proc. Elsewhere, or where
// this program may not look at the process, nothing is claimed.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "file_access.h"
#include "folder_facts.h"
#include "repair_settings.h"
#include "utf8_path.h"

namespace table_check {
namespace {

namespace fs = std::filesystem;

// The number in the pid file the server names: read only from a regular file, and no
// more of it than a number and its line end, so that a FIFO, a device or a huge file
// named there holds nothing up.
std::optional<long> ReadPid(const fs::path& pid_file) {
  constexpr std::size_t kLongestPidLine = 32;
  const FileStart start = ReadFileStart(pid_file, kLongestPidLine, Links::Follow);
  if (start.kind != FileKind::Regular) return std::nullopt;
  std::string_view text = start.bytes;
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
  long pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  const bool ends =
      end == text.data() + text.size() || std::string_view(" \t\r\n").find(*end) != std::string_view::npos;
  if (error != std::errc() || !ends || pid <= 0) return std::nullopt;
  return pid;
}

// Whether `process` lives in this program's network, where the port this program
// connected to is the one it listens on.
bool SameNetwork(const fs::path& process) {
  std::error_code error;
  const fs::path own = fs::read_symlink("/proc/self/ns/net", error);
  if (error) return false;
  const fs::path its = fs::read_symlink(process / "ns" / "net", error);
  return !error && own == its;
}

// The sockets listening on `port` in `process`'s network, by inode: the lines of
// net/tcp and net/tcp6 read "sl local_address rem_address st ... inode", the address
// as hexadecimal "ADDR:PORT" and 0A the state LISTEN.
std::set<std::string> ListeningSockets(const fs::path& process, int port) {
  std::set<std::string> inodes;
  for (const char* table : {"tcp", "tcp6"}) {
    std::ifstream in(process / "net" / table);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, skip, inode;
      fields >> slot >> local >> remote >> state;
      for (int i = 0; i < 5; ++i) fields >> skip;  // queues, timer, retransmits, uid, timeout
      fields >> inode;
      const std::size_t colon = local.rfind(':');
      if (state != "0A" || colon == std::string::npos) continue;
      int local_port = 0;
      const char* begin = local.data() + colon + 1;
      const auto [end, failed] = std::from_chars(begin, local.data() + local.size(), local_port, 16);
      if (failed == std::errc() && end == local.data() + local.size() && local_port == port)
        inodes.insert(inode);
    }
  }
  return inodes;
}

bool ListensOn(const fs::path& process, int port) {
  const std::set<std::string> inodes = ListeningSockets(process, port);
  if (inodes.empty()) return false;
  std::error_code error;
  for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end; fd.increment(error)) {
    std::error_code link_error;
    const std::string target = fs::read_symlink(fd->path(), link_error).string();
    if (link_error || !target.starts_with("socket:[") || !target.ends_with("]")) continue;
    if (inodes.count(target.substr(8, target.size() - 9))) return true;
  }
  return false;
}

}  // namespace

std::pair<Ownership, OwnershipBasis> ServerFolderOwnership(std::string_view host, int port,
                                                           const std::string& datadir,
                                                           const std::string& pid_file,
                                                           const std::string& folder_path) {
  if (!IsLoopbackHost(host)) return {Ownership::CannotTell, OwnershipBasis::RemoteHost};
  if (datadir.empty() || pid_file.empty() || !fs::path(datadir).is_absolute()) {
    return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  }
  const fs::path server_pid_file = fs::path(datadir) / fs::path(pid_file);  // an absolute one stays as it is
  // The pid file is read where this program sees that path: a server in another
  // view of the files (a container, a chroot) names another process, or none, there,
  // and the process found must then prove to be the one listening on the port.
  const auto pid = ReadPid(server_pid_file);
  if (!pid) return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  const fs::path process = fs::path("/proc") / std::to_string(*pid);
  if (!SameNetwork(process) || !ListensOn(process, port)) {
    return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  }
  const fs::path seen =
      process / "root" / fs::path(DatabaseFolderOf(datadir, repair::kDatabase)).relative_path();
  return OwnershipThroughProcess(seen, folder_path);
}

}  // namespace table_check
