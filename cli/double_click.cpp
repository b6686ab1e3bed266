/*
 * Decides when a double-click start explains itself instead of repairing, and builds that
 * explanation as translated lines.
 */
#include "double_click.h"

#include <cstdint>

#include "translation.h"

namespace cli {

bool ExplainsInsteadOfRepairing(bool has_console_of_its_own, int argument_count) {
  // Both must hold: any argument, or no argument in a shared console, goes on to parse and run.
  return has_console_of_its_own && argument_count == 0;
}

std::vector<std::string> DoubleClickExplanation() {
  using repair::Tr;
  // The example command and the blank line skip Tr, so they read alike in every language.
  return {
      Tr("This is unique-no-repair, the command-line program of the unique_no table repair. It has "
         "repaired nothing."),
      // 修复 is the window's button, whose text is Chinese in every language.
      Tr("The window is Project1.exe in the same folder: double-click it, check host and port, and "
         "press 修复."),
      Tr("To use the command-line program, open a console (cmd.exe) in this folder and type, for "
         "example:"),
      "  unique-no-repair.exe --host 127.0.0.1 --port 3306",
      "",
      repair::SayCount("Press Enter to close this window (it closes by itself after {0} minute).",
                       "Press Enter to close this window (it closes by itself after {0} minutes).",
                       static_cast<std::uint64_t>(kExplanationWait.count())),
  };
}

}  // namespace cli
