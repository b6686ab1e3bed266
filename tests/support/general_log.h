#pragma once

// Reading the server's general log, which ThrowawayServer::LogStatements turns on.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace support {

struct LogEntry {
  unsigned long session;
  std::string command;
  std::string argument;  // the lines of a statement, joined by "\n"
};

// The server's general log: a header, then entries "[time]\t<id> <command>\t<argument>",
// an argument's further lines following as they are (CR included).
inline std::vector<LogEntry> ReadGeneralLog(const std::filesystem::path& path) {
  static const std::regex entry(R"(^(?:\d{6} +\d{1,2}:\d\d:\d\d)?\t+ *(\d+) ([A-Za-z ]+)\t([\s\S]*)$)");
  std::vector<LogEntry> entries;
  std::ifstream in(path, std::ios::binary);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, match, entry)) {
      entries.push_back({std::stoul(match[1]), match[2], match[3]});
    } else if (!entries.empty()) {
      entries.back().argument += "\n" + line;
    }
  }
  return entries;
}

}  // namespace support
