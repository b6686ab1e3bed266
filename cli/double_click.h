#pragma once

#include <chrono>
#include <string>
#include <vector>

// What the command-line program does when it was started by a double-click: Explorer
// gives it a console of its own, which closes, unread, the moment it ends. A repair
// run there would throw the table's rows away unseen.
namespace cli {

// Whether the command-line program, given `argument_count` arguments (its own name
// not counted), explains itself instead of repairing: so when it has a console of its
// own and was given no argument. Any argument, "--port 3306" included, means someone
// started it on purpose.
bool ExplainsInsteadOfRepairing(bool has_console_of_its_own, int argument_count);

// How long the explanation waits for Enter: long enough to be read, but no wait is
// without end.
inline constexpr std::chrono::minutes kExplanationWait{10};

// The explanation, one line each, in the language in use: what the program is, that
// it repaired nothing, the window beside it, how to run it from a console, and how
// long it waits.
std::vector<std::string> DoubleClickExplanation();

}  // namespace cli
