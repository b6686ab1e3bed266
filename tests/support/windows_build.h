#pragma once

// Where the tests find the Windows build's programs (scripts/build-windows.sh), and
// how they run them under Wine the way an operator's Windows would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// The built Windows program `name` ("Project1.exe"); the calling test fails, naming
// the command that builds it, when it is not there.
inline std::filesystem::path WindowsProgram(const std::string& name) {
  const std::filesystem::path program = std::filesystem::path(UNR_WINDOWS_BIN) / name;
  EXPECT_TRUE(std::filesystem::is_regular_file(program))
      << "no Windows program at '" << program.string()
      << "': build it first with bash scripts/build-windows.sh";
  return program;
}

// `program` and its arguments, run under Wine through scripts/wine-run.sh.
inline std::vector<std::string> UnderWine(const std::filesystem::path& program,
                                          std::vector<std::string> arguments = {}) {
  arguments.insert(arguments.begin(), {"bash", UNR_WINE_RUN_SCRIPT, program.string()});
  return arguments;
}

// What a Windows program sees as the path of a Linux file: Wine maps "/" to Z:.
inline std::string AsWindowsPath(const std::filesystem::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace support
