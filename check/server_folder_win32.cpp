// The server's folder seen through its process: the one that listens on the port, as
// the system's table of TCP listeners gives it, proven to be the server that keeps the
// datadir it names: the pid file in that datadir names it, or its program lies in the
// bin folder beside that datadir (<installation>\bin\mysqld.exe and <installation>\data,
// as MySQL and MariaDB lay themselves out). A name alone proves nothing: a port forward
// to another machine, whose server has the same folder, listens on a loopback address
// too. Where the process cannot be found or looked at (a server that is no process of
// this system; under Wine, whose table names no listener's process, any), nothing is
// claimed.

// winsock2.h before windows.h, and both before iphlpapi.h.
#include <winsock2.h>

#include <windows.h>

#include <iphlpapi.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "folder_facts.h"
#include "repair_settings.h"
#include "utf8_path.h"

namespace table_check {
namespace {

namespace fs = std::filesystem;

// The table's port is in network order in the low 16 bits of its field.
int PortOf(DWORD field) { return static_cast<int>(((field & 0xFFu) << 8) | ((field >> 8) & 0xFFu)); }

// The processes listening on `port`, over IPv4 and IPv6. Process 0 is none that can
// be named (the table's owner of a socket no process of this system holds).
template <typename Table>
void AddListeners(ULONG family, int port, std::set<DWORD>& processes) {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the call that sizes it and the one that fills it.
  for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size);
    result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family,
                                 TCP_TABLE_OWNER_PID_LISTENER, 0);
  }
  if (result != NO_ERROR) return;
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    if (PortOf(table->table[i].dwLocalPort) == port && table->table[i].dwOwningPid != 0) {
      processes.insert(table->table[i].dwOwningPid);
    }
  }
}

std::set<DWORD> ListeningProcesses(int port) {
  std::set<DWORD> processes;
  AddListeners<MIB_TCPTABLE_OWNER_PID>(AF_INET, port, processes);
  AddListeners<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port, processes);
  return processes;
}

std::optional<DWORD> ReadPid(const fs::path& pid_file) {
  std::ifstream in(pid_file);
  unsigned long pid = 0;
  if (!(in >> pid) || pid == 0) return std::nullopt;
  return static_cast<DWORD>(pid);
}

std::optional<fs::path> ProgramOf(DWORD process) {
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!handle) return std::nullopt;
  std::wstring path(32768, L'\0');  // the longest path Windows has
  DWORD length = static_cast<DWORD>(path.size());
  const BOOL found = QueryFullProcessImageNameW(handle, 0, path.data(), &length);
  CloseHandle(handle);
  if (!found) return std::nullopt;
  path.resize(length);
  return fs::path(path);
}

// Whether `program` lies in the folder bin beside `datadir`.
bool BesideDatadir(const fs::path& program, const fs::path& datadir) {
  const fs::path bin = program.parent_path();
  const std::wstring name = bin.filename().wstring();
  if (CompareStringOrdinal(name.c_str(), -1, L"bin", -1, TRUE) != CSTR_EQUAL) return false;
  std::error_code error;
  return datadir.has_relative_path() && fs::equivalent(bin.parent_path(), datadir.parent_path(), error);
}

// Whether a process listening on `port` is the server that keeps `datadir`.
bool ServerListensOn(int port, const fs::path& datadir, const std::string& pid_file) {
  const std::set<DWORD> listening = ListeningProcesses(port);
  if (listening.empty()) return false;
  if (!pid_file.empty()) {
    // An absolute pid file stays as it is.
    const auto pid = ReadPid(datadir / PathFromUtf8(pid_file));
    if (pid && listening.count(*pid)) return true;
  }
  for (const DWORD process : listening) {
    const auto program = ProgramOf(process);
    if (program && BesideDatadir(*program, datadir)) return true;
  }
  return false;
}

}  // namespace

std::pair<Ownership, OwnershipBasis> ServerFolderOwnership(std::string_view host, int port,
                                                           const std::string& datadir,
                                                           const std::string& pid_file,
                                                           const std::string& folder_path) {
  if (!IsLoopbackHost(host)) return {Ownership::CannotTell, OwnershipBasis::RemoteHost};
  const fs::path server_folder = FolderPath(datadir);
  if (datadir.empty() || !server_folder.is_absolute() || !ServerListensOn(port, server_folder, pid_file)) {
    return {Ownership::CannotTell, OwnershipBasis::ProcessNotVisible};
  }
  const fs::path named = FolderPath(DatabaseFolderOf(datadir, repair::kDatabase));
  return OwnershipThroughProcess(named, folder_path);
}

}  // namespace table_check
