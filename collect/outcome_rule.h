// The rule that judges a function module's outcome, the same for the three
// modules: code 0 is success; any other code is a failure with its numbered
// message, which the run reports.
#ifndef KESTRELON_COLLECT_OUTCOME_RULE_H_
#define KESTRELON_COLLECT_OUTCOME_RULE_H_

#include <optional>
#include <string>

#include "rfc/rfc_operations.h"

/// What a collection step read, judged: `failure` holds the message of a
/// step that did not succeed, and then `record` holds nothing of worth.
template <typename Record>
struct StepResult {
  CallOutcome outcome;
  Record record;
  std::optional<std::string> failure;
};

/// Code 0: nullopt. Otherwise "Error 1014: RFC-Failure raised !" (1),
/// "Error 1012: Exception.: " + the name (2), "Error 1013: Sys-Exception
/// raised !" (3) or "Error 1015: Other Failure raised !" (any other code).
std::optional<std::string> OutcomeMessage(const CallOutcome& outcome);

#endif  // KESTRELON_COLLECT_OUTCOME_RULE_H_
