// Logging in where the password must not cross the network as it is: over TLS, which
// the programs use whenever the server offers it, and through caching_sha2_password's
// full login (MySQL 8.0's default), which encrypts it for the server's RSA key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "repair_settings.h"
#include "support/certificate.h"
#include "support/listener.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/throwaway_server.h"

namespace {

namespace fs = std::filesystem;

// A server that requires a secure connection (require_secure_transport) refuses a
// login without TLS in the words of a wrong password. With a certificate nobody
// signed, the programs log in over TLS all the same; with none, the operator is told
// that the connection was not encrypted.
TEST(SecureTransport, IsUsedWhenTheServerOffersItAndNamedWhenItCannotBe) {
  const support::SelfSignedCertificate certificate;
  struct Case {
    const char* what;
    bool offers_tls;
    int exit_code;
    std::string out;
    std::string err_end;  // after the port
  };
  const Case cases[] = {
      {"a certificate nobody signed", true, 0, "修复完成！\n", ""},
      {"no certificate", false, 1, "",
       ". The connection was not encrypted (the server offers no TLS), and a server that requires a secure "
       "connection refuses every login without one in just these words.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> options{"--require-secure-transport=ON"};
    if (c.offers_tls) {
      for (const auto& option : certificate.ServerOptions()) options.push_back(option);
    }
    const support::ThrowawayServer server(options);
    server.Damage();
    const std::string program = server.ProgramPath("unique-no-repair");
    fs::copy_file(UNR_CLI_PATH, program);

    const auto result = support::RunProcess({program, "--port", server.PortText()});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
    EXPECT_EQ(result.out, c.out) << c.what;
    if (c.exit_code == 0) {
      EXPECT_EQ(result.err, "") << c.what;
      support::ExpectTheTableIsRepaired(server.port(), c.what);
    } else {
      EXPECT_EQ(result.err,
                "Access denied for user 'root'@'127.0.0.1' (using password: YES) — 127.0.0.1, port " +
                    server.PortText() + c.err_end)
          << c.what;
    }
  }
}

// A server whose TLS the system will not agree to (an old MySQL with TLS 1.0 and 1.1
// only): the programs log in without TLS, as they did before they asked for it.
TEST(SecureTransport, IsLeftWhereTheServersTlsCannotBeAgreed) {
  const support::TlsRefusingServer server;
  const auto result = support::RunProcess({UNR_CLI_PATH, "--port", std::to_string(server.port())});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "修复完成！\n");
  EXPECT_EQ(server.AskedForTls(), 1);
  EXPECT_EQ(server.LoggedIn(), 1);
}

// MySQL 8.0 asks for the full login when its cache lacks the account (after each
// restart): without TLS the password goes encrypted for the server's RSA key.
TEST(Sha2FullLogin, SendsThePasswordEncryptedForTheServersKey) {
  const support::Sha2FullLoginServer server(repair::kPassword);
  const auto result = support::RunProcess({UNR_CLI_PATH, "--port", std::to_string(server.port())});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "修复完成！\n");
  EXPECT_EQ(server.LoggedIn(), 1);
}

}  // namespace
