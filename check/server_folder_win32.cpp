// Windows keeps no second view of the files for a server on the same machine to live
// in, short of a container: for a loopback host, the server's datadir is this machine's
// folder of that name.
#include "folder_facts.h"
#include "repair_settings.h"
#include "utf8_path.h"

namespace table_check {

std::pair<Ownership, OwnershipBasis> ServerFolderOwnership(std::string_view host, int /*port*/,
                                                           const std::string& datadir,
                                                           const std::string& /*pid_file*/,
                                                           const std::string& folder_path) {
  if (!IsLoopbackHost(host)) return {Ownership::CannotTell, OwnershipBasis::RemoteHost};
  if (!datadir.empty() && SameFolder(folder_path, DatabaseFolderOf(datadir, repair::kDatabase))) {
    return {Ownership::Own, OwnershipBasis::SameFolderHere};
  }
  return {Ownership::CannotTell, OwnershipBasis::NotSupported};
}

}  // namespace table_check
