// Which host and port texts the connection refuses before any traffic, and why.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "my_connection.h"

namespace {

struct EndpointCase {
  const char* name;
  std::string host;
  int port;
  std::optional<std::string> problem;
};

class EndpointProblemTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointProblemTest, NamesWhatIsWrongOrNothing) {
  EXPECT_EQ(repair::EndpointProblem(GetParam().host, GetParam().port), GetParam().problem);
}

const EndpointCase kEndpointCases[] = {
    {"PlainAddress", "127.0.0.1", 3306, std::nullopt},
    {"HostName", "db.example", 1, std::nullopt},
    {"HighestPort", "localhost", 65535, std::nullopt},
    // Host texts are passed as typed: a blank, an IPv6 address, Chinese.
    {"LeadingBlank", " 127.0.0.1", 3306, std::nullopt},
    {"Ipv6", "::1", 3306, std::nullopt},
    {"Chinese", "数据库服务器", 3306, std::nullopt},
    {"PortZero", "127.0.0.1", 0, "Port 0 is outside the range 1 to 65535"},
    {"PortNegative", "127.0.0.1", -1, "Port -1 is outside the range 1 to 65535"},
    {"PortTooHigh", "127.0.0.1", 65536, "Port 65536 is outside the range 1 to 65535"},
    // The client library would read it as localhost.
    {"EmptyHost", "", 3306, "The host name is empty"},
    {"Nul", std::string("127.0.0.1\0x", 11), 3306, "The host name contains a NUL character"},
    {"Options", "127.0.0.1;init-command=DO 1", 3306, "The host name contains \";\", which no host name has"},
    {"Assignment", "host=127.0.0.1", 3306, "The host name contains \"=\", which no host name has"},
    {"HostList", "a.invalid,127.0.0.1", 3306, "The host name contains \",\", which no host name has"},
    {"PluginAddress", "pipe://x", 3306, "The host name contains \"://\", which no host name has"},
    // The port is vetted first.
    {"BothWrong", "a;b", 0, "Port 0 is outside the range 1 to 65535"},
};

INSTANTIATE_TEST_SUITE_P(Endpoints, EndpointProblemTest, ::testing::ValuesIn(kEndpointCases),
                         [](const ::testing::TestParamInfo<EndpointCase>& endpoint) {
                           return std::string(endpoint.param.name);
                         });

}  // namespace
