#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "check_facts.h"

// The database folder below the program, looked at without writing to it, and whether
// it is the folder the server keeps the database in.
namespace table_check {

// The folder <program folder>ValtuMySQL/data/velkarin/ of `executable_path` and the
// three files that matter to a repair; the ownership is left for ServerFolderOwnership.
FolderFacts LookAtFolder(const std::string& executable_path);

// Whether the database folder at `folder_path` (UTF-8) is the one the server reached at
// `host`:`port` keeps velkarin in, the server giving its datadir and pid_file as paths
// in its own view of the files. Claimed only when proven: on Linux through the server's
// process (the one @@pid_file names, listening on `port` in this program's network),
// whose own root shows datadir/velkarin as this very folder; on Windows through the
// process listening on `port`, proven the server of datadir (its pid file names it, or
// its program lies in the bin folder beside datadir), when datadir/velkarin is this
// folder.
std::pair<Ownership, OwnershipBasis> ServerFolderOwnership(std::string_view host, int port,
                                                           const std::string& datadir,
                                                           const std::string& pid_file,
                                                           const std::string& folder_path);

// The ownership where the server's process showed `servers_folder`, its velkarin
// folder as this program reaches it: Own when that is the folder below this program,
// `folder_path` (UTF-8); CannotTell where either cannot be looked at.
std::pair<Ownership, OwnershipBasis> OwnershipThroughProcess(const std::filesystem::path& servers_folder,
                                                             const std::string& folder_path);

// Whether `host`, as typed, names this machine's loopback: "localhost" (any case),
// an address in 127.0.0.0/8, or ::1 (bracketed or not).
bool IsLoopbackHost(std::string_view host);

// Whether two folders, as UTF-8 paths, are the same folder however each is spelt: a
// trailing separator or none, "..", a link, the letter case where the system ignores
// it. False when either cannot be looked at.
bool SameFolder(std::string_view utf8_a, std::string_view utf8_b);

// Whether the repair's copy takes such a brda.frm: any regular file it can read.
bool RepairCopies(FileState brda);

// Whether the repair would copy brda.frm into this folder, as far as the folder shows:
// it is open to this program, unique_no.frm is missing and brda.frm is a file the copy
// takes. Only then is its copy_room read.
bool RepairWouldCopy(const FolderFacts& folder);

}  // namespace table_check
