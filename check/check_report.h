#pragma once

#include <string>
#include <vector>

#include "check_facts.h"
#include "judgement.h"

// The check's facts and judgement as a person reads them: one fact a line, the verdict
// last, in the language in use (repair/translation.h). It words the judgement and
// concludes nothing of its own. Lines hold the server's texts as they came; the caller
// shows them escaped.
namespace table_check {

std::vector<std::string> CheckReport(const CheckFacts& facts, const Judgement& judgement);

// One reason in words, in the language in use, its conditions first ("if InnoDB still
// holds the table, ..."), without a full stop.
std::string ReasonText(const Reason& reason, const CheckFacts& facts);

}  // namespace table_check
