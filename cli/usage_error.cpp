#include "usage_error.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "translation.h"

namespace cli {
namespace {

using repair::Say;

// The option `message` begins by naming, as CLI11 begins the message of an error it
// has about one option ("--port: ..."), or null.
const CLI::Option* OptionNamedIn(std::string_view message, const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (message.starts_with(option->get_name() + ": ")) return option;
  }
  return nullptr;
}

// Says which given option lacks an option it needs, or is given with one it excludes.
std::string RequiresOrExcludes(const CLI::App& app, bool excludes) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0) continue;
    for (const CLI::Option* other : excludes ? option->get_excludes() : option->get_needs()) {
      if (excludes && other->count() != 0)
        return Say("{0} excludes {1}", option->get_name(), other->get_name());
      if (!excludes && other->count() == 0)
        return Say("{0} requires {1}", option->get_name(), other->get_name());
    }
  }
  return {};
}

}  // namespace

std::string UsageComplaint(const CLI::ParseError& error, const CLI::App& app) {
  const std::string_view message = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    // In the order they were given (CLI11 lists them the other way round).
    const std::vector<std::string> extras = app.remaining();
    std::string listed;
    for (const std::string& extra : extras) listed += (listed.empty() ? "" : " ") + extra;
    return repair::SayCount("The following argument was not expected: {1}",
                            "The following arguments were not expected: {1}",
                            static_cast<std::uint64_t>(extras.size()), listed);
  }
  std::string said;
  if (dynamic_cast<const CLI::RequiresError*>(&error)) said = RequiresOrExcludes(app, false);
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) said = RequiresOrExcludes(app, true);
  if (!said.empty()) return said;
  if (const CLI::Option* option = OptionNamedIn(message, app)) {
    const std::string& name = option->get_name();
    // CLI11's "--port: " and what the option's check found, in the operator's language already.
    if (dynamic_cast<const CLI::ValidationError*>(&error))
      return Say("{0}: {1}", name, message.substr(name.size() + 2));
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
      const std::size_t given = option->results().size();
      if (given == 0) return Say("{0}: 1 required TEXT missing", name);
      return Say("{0}: At Most {1} required but received {2}", name, option->get_items_expected_max(), given);
    }
  }
  return Say("The arguments could not be read: {0}", message);
}

}  // namespace cli
