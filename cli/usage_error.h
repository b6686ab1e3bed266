#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// What the command line says of arguments CLI11 could not take, in the operator's
// language: each kind of CLI11's errors worded again from what `app` found (the
// arguments left over, the options given, the option named), the arguments as they
// were typed kept as values. A kind this program's options cannot bring about is
// said with CLI11's own text.
std::string UsageComplaint(const CLI::ParseError& error, const CLI::App& app);

}  // namespace cli
