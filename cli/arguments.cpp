#include "arguments.h"

#include "message_text.h"
#include "translation.h"

namespace cli {
namespace {

// An option named with its value attached, as it was typed.
struct AttachedValue {
  std::string name;  // "--check", "/check"
  const CLI::Option* option;
  std::string value;
};

std::optional<AttachedValue> WithAttachedValue(const CLI::App& app, const std::string& argument) {
  const bool windows = app.get_allow_windows_style_options() && argument.starts_with("/");
  if (!windows && !argument.starts_with("--")) return std::nullopt;
  const std::size_t at = argument.find(windows ? ':' : '=');
  if (at == std::string::npos) return std::nullopt;
  const std::string name = argument.substr(0, at);
  // Windows' form names a long option or a short one, as CLI11 reads it.
  const CLI::Option* option =
      windows ? app.get_option_no_throw("--" + name.substr(1)) : app.get_option_no_throw(name);
  if (!option && windows && name.size() == 2) option = app.get_option_no_throw("-" + name.substr(1));
  if (!option) return std::nullopt;
  return AttachedValue{name, option, argument.substr(at + 1)};
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // '"' and '\\' are ASCII, never inside a multi-byte character: a '\\' put before
    // one leaves what Visible makes of the rest as it was.
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return '"' + repair::Visible(escaped) + '"';
}

std::vector<std::string> EmptyValuesApart(const CLI::App& app, const std::vector<std::string>& arguments) {
  std::vector<std::string> apart;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto attached = i > 0 ? WithAttachedValue(app, arguments[i]) : std::nullopt;
    if (attached && attached->value.empty() && attached->option->get_items_expected_max() > 0) {
      apart.push_back(attached->name);
      apart.emplace_back();
    } else {
      apart.push_back(arguments[i]);
    }
  }
  return apart;
}

std::optional<std::string> FlagGivenAValue(const CLI::App& app, const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const auto attached = WithAttachedValue(app, arguments[i]);
    if (attached && attached->option->get_items_expected_max() == 0) {
      return repair::Say("{0} takes no value; it was given {1}", attached->name, Quoted(attached->value));
    }
  }
  return std::nullopt;
}

}  // namespace cli
