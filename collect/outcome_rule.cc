#include "collect/outcome_rule.h"

std::optional<std::string> OutcomeMessage(const CallOutcome& outcome) {
  switch (outcome.code) {
    case 0:
      return std::nullopt;
    case 1:
      return "Error 1014: RFC-Failure raised !";
    case 2:
      return "Error 1012: Exception.: " + outcome.exception;
    case 3:
      return "Error 1013: Sys-Exception raised !";
    default:
      return "Error 1015: Other Failure raised !";
  }
}
