#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace cli {

// CLI11's help in the operator's language, laid out for a console: its words are the
// catalogue's, each heading ends in the language's own colon, and the descriptions
// start at one column, counted as a console shows the text (two columns for a Chinese
// character), so that they line up in Chinese as in English.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();

  std::string make_usage(const CLI::App* app, std::string name) const override;
  std::string make_group(std::string group, bool is_positional,
                         std::vector<const CLI::Option*> opts) const override;
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  // The value an option takes and its default, and the options it needs and excludes:
  // what CLI11 shows of the options this program has (none is required or read from
  // the environment).
  std::string make_option_opts(const CLI::Option* opt) const override;
};

}  // namespace cli
