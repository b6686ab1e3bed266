#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The arguments before CLI11 reads them: how a message shows one, and what is put
// apart or refused first. An option's value may be attached to its name as
// "--name=value" and, where CLI11 reads Windows' form (on Windows), as "/name:value".
namespace cli {

// The text of an argument as a message shows it: quoted, so that blanks show, with
// '"' and '\\' escaped, so that the quotes end where the text does, and otherwise as
// repair::Visible shows it. The text comes from whoever ran the program, and a raw
// escape sequence would act on the terminal instead of showing what was typed.
std::string Quoted(std::string_view text);

// `arguments` (the program's name first) with each option that takes a value and was
// given an empty one attached ("--host=", "/host:") made the option and an empty
// argument, as "--host ''" gives it: CLI11 would say that a value is missing, or take
// the next argument for it, not what is wrong with an empty one (an empty host would
// be this machine).
std::vector<std::string> EmptyValuesApart(const CLI::App& app, const std::vector<std::string>& arguments);

// Why one of `arguments` (the program's name first) gives a flag of `app` a value
// ("--check=false", "/check:false"), or nothing. A flag takes none: CLI11 would read
// "false", "0", "no" or "off" as the flag's absence, and a repair would run where only
// a look was asked for.
std::optional<std::string> FlagGivenAValue(const CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace cli
