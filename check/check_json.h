#pragma once

#include <string>
#include <vector>

#include "check_facts.h"
#include "judgement.h"

namespace table_check {

// The check's facts, verdict and reasons as one JSON object with stable keys, for
// scripts that look after many servers (README: "--check --json"), in English whatever
// the operator's language. Indented, in ASCII only: every other character, the
// server's texts included, is escaped as JSON escapes it, and a byte that is not UTF-8
// becomes U+FFFD. A line each, as the report's lines are written.
std::vector<std::string> CheckJson(const CheckFacts& facts, const Judgement& judgement);

}  // namespace table_check
