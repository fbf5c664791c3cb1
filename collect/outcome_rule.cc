/*
 * Turns a call outcome's code into its numbered message: 0 gives none, 1 to 3 each their own
 * message, any other code the other-failure one.
 */
#include "collect/outcome_rule.h"

#include "output/messages.h"

std::optional<std::string> OutcomeMessage(const CallOutcome& outcome) {
  switch (outcome.code) {
    case 0:
      return std::nullopt;
    case 1:
      return MessageText(Message::kRfcFailure);
    case 2:
      return MessageText(Message::kException, {outcome.exception});
    case 3:
      return MessageText(Message::kSysException);
    default:
      return MessageText(Message::kOtherFailure);
  }
}
