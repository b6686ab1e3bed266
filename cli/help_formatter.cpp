/*
 * Reworks CLI11's help so its words come from the translation catalogue and its descriptions line
 * up by console columns. The constructor registers the translated labels that get_label returns;
 * make_group heads each group and builds its options with make_option, which appends
 * make_option_opts.
 */
#include "help_formatter.h"

#include <set>

#include "message_text.h"
#include "translation.h"

namespace cli {
namespace {

// A heading: "Usage:", "用法：".
std::string Heading(const std::string& label) { return repair::Say("{0}:", label); }

}  // namespace

HelpFormatter::HelpFormatter() {
  label("Usage", repair::Tr("Usage"));
  label("OPTIONS", repair::Tr("OPTIONS"));
  label("TEXT", repair::Tr("TEXT"));
  label("Needs", repair::Tr("Needs"));
  label("Excludes", repair::Tr("Excludes"));
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
  // CLI11's line, "Usage: unique-no-repair [OPTIONS]", with the language's colon.
  const std::string usage = CLI::Formatter::make_usage(app, std::move(name));
  const std::string label = get_label("Usage");
  // Skips the label, its colon and the spaces after them, so start lands on the program name in
  // "Usage: unique-no-repair [OPTIONS]".
  const std::size_t start = usage.find_first_not_of(' ', label.size() + 1);
  // Trailing line ends are cut so the result ends in exactly one.
  const std::size_t end = usage.find_last_not_of('\n');
  return repair::Say("{0}: {1}", label, usage.substr(start, end + 1 - start)) + "\n";
}

std::string HelpFormatter::make_group(std::string group, bool is_positional,
                                      std::vector<const CLI::Option*> opts) const {
  std::string text = "\n" + Heading(group) + "\n";
  for (const CLI::Option* opt : opts) text += make_option(opt, is_positional);
  return text;
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  std::string text = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
  const std::string description = make_option_desc(opt);
  if (!description.empty()) {
    const std::size_t used = repair::DisplayWidth(text);
    const std::string indent(column_width_, ' ');
    // Pads to the description column, e.g. 18 spaces after 12 used columns at column 30; text
    // already at or past it puts the description on a new line at the indent.
    text += used < column_width_ ? std::string(column_width_ - used, ' ') : "\n" + indent;
    for (const char c : description) {
      text += c;
      // Each further description line starts at the same column.
      if (c == '\n') text += indent;
    }
  }
  return text + "\n";
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  std::string opts;
  // Flags take no value, so they show neither type name nor default.
  if (opt->get_type_size() != 0) {
    if (!opt->get_type_name().empty()) opts += " " + get_label(opt->get_type_name());
    if (!opt->get_default_str().empty()) opts += "=" + opt->get_default_str();
  }
  const auto name = [&](const std::string& label, const std::set<CLI::Option*>& others) {
    if (others.empty()) return;
    std::string names;
    for (const CLI::Option* other : others) names += (names.empty() ? "" : " ") + other->get_name();
    opts += " " + repair::Say("{0}: {1}", get_label(label), names);
  };
  name("Needs", opt->get_needs());
  name("Excludes", opt->get_excludes());
  return opts;
}

}  // namespace cli
