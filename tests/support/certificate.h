#pragma once

#include <string>
#include <vector>

#include "temp_folder.h"

namespace support {

// A certificate and its key, made by openssl in a new temporary folder and signed by
// nobody but itself, as an operator's server's certificate commonly is: for a
// throwaway server that offers TLS. Throws, naming what to install, when openssl is
// missing.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate();

  // The server options that have a server offer TLS with it.
  std::vector<std::string> ServerOptions() const;

 private:
  TempFolder folder_;
};

}  // namespace support
