#include "server_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "ascii_text.h"

namespace table_check {
namespace {

// Reads the decimal number `text` begins with and moves past it; nothing without one.
std::optional<int> TakeNumber(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !StartsWithDigit(text)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), SameLetter) != text.end();
}

}  // namespace

std::optional<ServerVersion> ParseServerVersion(std::string_view text) {
  ServerVersion version;
  version.family = ContainsIgnoringCase(text, "mariadb") ? ServerFamily::MariaDB : ServerFamily::MySQL;
  // MariaDB 10 and later tell old clients "5.5.5-" first, so that they do not take
  // the major version 10 for 1.0; MySQL 5.5.5 itself has no digit after its "-".
  constexpr std::string_view kOldClientPrefix = "5.5.5-";
  if (text.starts_with(kOldClientPrefix) && StartsWithDigit(text.substr(kOldClientPrefix.size()))) {
    text.remove_prefix(kOldClientPrefix.size());
    version.family = ServerFamily::MariaDB;
  }
  const auto major = TakeNumber(text);
  if (!major || !text.starts_with('.')) return std::nullopt;
  text.remove_prefix(1);
  const auto minor = TakeNumber(text);
  if (!minor) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    version.patch = TakeNumber(text).value_or(0);
  }
  return version;
}

DefinitionFileRole DefinitionFileRoleOf(const std::optional<ServerVersion>& version) {
  if (!version) return DefinitionFileRole::Unknown;
  const auto number = std::tie(version->major, version->minor, version->patch);
  if (version->family == ServerFamily::MariaDB) {
    return number < std::make_tuple(10, 5, 4) ? DefinitionFileRole::Needed : DefinitionFileRole::NotNeeded;
  }
  return version->major < 8 ? DefinitionFileRole::Needed : DefinitionFileRole::NoneKept;
}

std::vector<std::string_view> ReadOnlyBypassRights(const std::optional<ServerVersion>& version) {
  if (!version) return {};
  if (version->family == ServerFamily::MySQL) return {"SUPER"};
  const auto number = std::tie(version->major, version->minor, version->patch);
  if (number >= std::make_tuple(10, 11, 0)) return {"READ_ONLY ADMIN"};
  if (number >= std::make_tuple(10, 5, 2)) return {"READ_ONLY ADMIN", "SUPER"};
  return {"SUPER"};
}

}  // namespace table_check
