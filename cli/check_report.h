#pragma once

#include <string>
#include <vector>

#include "table_check.h"

// The check's findings as a person reads them: one fact a line, the verdict last.
// Lines hold the server's texts as they came; the caller shows them escaped.
std::vector<std::string> CheckReport(const repair::TableCheck& check, const std::string& host);

// The exit code that tells a script what the check found: 0 when no repair is needed,
// 3 when one is (whether or not it would work as things stand).
int CheckExitCode(const repair::TableCheck& check);
