// The check's pure rules: what a server's version says about definition files, which
// hosts are this machine, and when two folder paths are the same folder; and the proof
// that a folder is a server's, through the process listening on its port. Built for
// every platform: the folder rule meets Windows' own paths under Wine.
#ifdef _WIN32
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "folder_facts.h"
#include "server_version.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

using table_check::DefinitionFileRole;

struct VersionCase {
  std::string_view version_text;  // as a server reports it
  DefinitionFileRole role;
};

constexpr VersionCase kVersionCases[] = {
    {"5.5.62-log", DefinitionFileRole::Needed},
    {"5.6.51", DefinitionFileRole::Needed},
    {"5.7.44-log", DefinitionFileRole::Needed},
    {"5.7.44-48", DefinitionFileRole::Needed},  // Percona Server, a MySQL
    {"5.5.5", DefinitionFileRole::Needed},      // MySQL 5.5.5 itself
    {"5.5.5-log", DefinitionFileRole::Needed},
    {"8.0.0-dmr", DefinitionFileRole::NoneKept},
    {"8.0.36", DefinitionFileRole::NoneKept},
    {"9.1.0-commercial", DefinitionFileRole::NoneKept},
    {"5.5.68-MariaDB", DefinitionFileRole::Needed},
    {"10.4.34-MariaDB-log", DefinitionFileRole::Needed},
    {"10.5.3-MariaDB", DefinitionFileRole::Needed},
    {"10.5.4-MariaDB", DefinitionFileRole::NotNeeded},
    {"10.5.10-MariaDB", DefinitionFileRole::NotNeeded},  // 10 > 4 as numbers, not as text
    {"10.5-MariaDB", DefinitionFileRole::Needed},
    {"10.11.19-MariaDB-0+deb12u1", DefinitionFileRole::NotNeeded},
    {"11.4.2-mariadb", DefinitionFileRole::NotNeeded},
    // MariaDB's version as old clients are given it
    {"5.5.5-10.3.39-MariaDB", DefinitionFileRole::Needed},
    {"5.5.5-10.6.18-MariaDB-log", DefinitionFileRole::NotNeeded},
    {"5.5.5-10.5.3", DefinitionFileRole::Needed},
    {"5.5.5-10.5.4", DefinitionFileRole::NotNeeded},
    {"", DefinitionFileRole::Unknown},
    {"MariaDB", DefinitionFileRole::Unknown},
    {"v8.0.36", DefinitionFileRole::Unknown},
    {"8", DefinitionFileRole::Unknown},
    {"-5.7.1", DefinitionFileRole::Unknown},
};

TEST(DefinitionFileRole, FollowsTheServersFamilyAndVersion) {
  for (const auto& c : kVersionCases) {
    EXPECT_EQ(table_check::DefinitionFileRoleOf(table_check::ParseServerVersion(c.version_text)), c.role)
        << '"' << c.version_text << '"';
  }
}

struct HostCase {
  std::string_view host;
  bool loopback;
};

constexpr HostCase kHostCases[] = {
    {"localhost", true}, {"LocalHost", true},    {"127.0.0.1", true},   {"127.255.0.9", true},
    {"::1", true},       {"[::1]", true},        {"128.0.0.1", false},  {"127.0.0.256", false},
    {"127.0.0", false},  {"127.0.0.1.5", false}, {"localhost.", false}, {"db.example", false},
    {"10.0.0.5", false}, {"localhostx", false},  {"", false},
};

// Decides whether the report says that a copy cannot reach the server.
TEST(IsLoopbackHost, NamesThisMachineOnlyForLoopbackHosts) {
  for (const auto& c : kHostCases) {
    EXPECT_EQ(table_check::IsLoopbackHost(c.host), c.loopback) << '"' << c.host << '"';
  }
}

// The program's database folder ends in a separator, the server's datadir + "velkarin"
// does not; "..", and on Windows the letter case, are other spellings of one folder.
TEST(SameFolder, ComparesFoldersNotTheirSpelling) {
  namespace fs = std::filesystem;
  const support::TempFolder temp;
  const fs::path folder = temp.path() / "data" / "velkarin";
  fs::create_directories(folder);
  fs::create_directories(temp.path() / "other");
  const std::string text = support::Utf8(folder);
  const std::string separator = support::Utf8(fs::path(std::string(1, fs::path::preferred_separator)));

  EXPECT_TRUE(table_check::SameFolder(text + separator, text));
  EXPECT_TRUE(
      table_check::SameFolder(text, support::Utf8(temp.path() / "other" / ".." / "data" / "velkarin")));
  EXPECT_FALSE(table_check::SameFolder(text, support::Utf8(temp.path() / "other")));
  EXPECT_FALSE(table_check::SameFolder(text, text + separator + "missing"));
#ifdef _WIN32
  std::string upper = text;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  EXPECT_TRUE(table_check::SameFolder(text + separator, upper));
#endif
}

// A loopback TCP port this test's own process listens on, standing in for a server's.
class OwnListener {
 public:
  OwnListener() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 1) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on a loopback port";
    }
    port_ = ntohs(address.sin_port);
  }
  ~OwnListener() {
#ifdef _WIN32
    closesocket(socket_);
    WSACleanup();
#else
    close(socket_);
#endif
  }
  OwnListener(const OwnListener&) = delete;
  OwnListener& operator=(const OwnListener&) = delete;

  int port() const { return port_; }

 private:
#ifdef _WIN32
  SOCKET socket_ = INVALID_SOCKET;
#else
  int socket_ = -1;
#endif
  int port_ = 0;
};

// A server's folder is its own only when the process listening on the port proves to
// be the server that names it: here this very process, named by the pid file in the
// datadir. A datadir of the same name behind a port whose listener is no such process
// (a port forward to another machine) proves nothing. Wine's table of listeners names
// no process (it gives process 0 for each), so there only the refusal can be seen.
TEST(ServerFolderOwnership, IsProvenThroughTheProcessListeningOnThePort) {
  namespace fs = std::filesystem;
  using table_check::Ownership;
  using table_check::OwnershipBasis;
  const support::TempFolder temp;
  const fs::path datadir = temp.path() / "ValtuMySQL" / "data";
  fs::create_directories(datadir / "velkarin");
  fs::create_directories(temp.path() / "elsewhere");
  const OwnListener listener;
  const std::string separator = support::Utf8(fs::path(std::string(1, fs::path::preferred_separator)));
  const std::string datadir_text = support::Utf8(datadir) + separator;  // as a server names it
  const std::string own_folder = support::Utf8(datadir / "velkarin") + separator;
  struct Case {
    const char* what;
    unsigned long pid;  // in the pid file
    std::string folder;
    Ownership ownership;
    OwnershipBasis basis;
  };
  const Case cases[] = {
      {"a pid file naming no listener", 1, own_folder, Ownership::CannotTell,
       OwnershipBasis::ProcessNotVisible},
#ifndef _WIN32
      {"the listener's folder", static_cast<unsigned long>(getpid()), own_folder, Ownership::Own,
       OwnershipBasis::ServerProcess},
      {"another folder", static_cast<unsigned long>(getpid()), support::Utf8(temp.path() / "elsewhere"),
       Ownership::NotOwn, OwnershipBasis::ServerProcess},
#endif
  };
  for (const auto& c : cases) {
    support::WriteFile(datadir / "server.pid", std::to_string(c.pid) + "\n");
    const auto [ownership, basis] = table_check::ServerFolderOwnership("127.0.0.1", listener.port(),
                                                                       datadir_text, "server.pid", c.folder);
    EXPECT_EQ(ownership, c.ownership) << c.what;
    EXPECT_EQ(basis, c.basis) << c.what;
  }
}

}  // namespace
