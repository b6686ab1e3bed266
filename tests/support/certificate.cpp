/*
 * Makes a self-signed certificate and key in a folder the object owns by running the openssl
 * program, then gives the server options that point a test server at those two files.
 */
#include "certificate.h"

#include <stdexcept>

#include "process.h"

namespace support {

SelfSignedCertificate::SelfSignedCertificate() {
  // The folder goes in as $0, a separate argument, so its path never becomes shell text; exit code
  // 127 marks that openssl is missing.
  const auto made = RunProcess({"sh", "-c",
                                "command -v openssl >/dev/null || exit 127; exec openssl req -x509 -newkey "
                                "rsa:2048 -nodes -days 2 -subj /CN=throwaway -keyout \"$0/key.pem\" -out "
                                "\"$0/certificate.pem\"",
                                folder_.path().string()});
  if (made.exit_code == 127) {
    throw std::runtime_error(
        "openssl is missing: install it (apt-get install openssl, or run "
        "scripts/install-deps.sh)");
  }
  if (made.exit_code != 0) throw std::runtime_error("openssl made no certificate: " + made.err);
}

std::vector<std::string> SelfSignedCertificate::ServerOptions() const {
  return {"--ssl-cert=" + (folder_.path() / "certificate.pem").string(),
          "--ssl-key=" + (folder_.path() / "key.pem").string()};
}

}  // namespace support
