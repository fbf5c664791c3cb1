/*
 * Runs the program's work under a catch-all, so that any exception becomes an outcome instead of
 * leaving main.
 */
#include "driver/run_guard.h"

#include <exception>
#include <string>
#include <string_view>

#include "output/messages.h"

namespace {

// The ending after an exception whose text is `what`.
Outcome EndAfterException(const Output& output, std::string_view what) {
  // Once the whole final document is printed, nothing may follow it, so only the exit code
  // changes.
  if (output.printed == Printed::kWhole) return Outcome::End(2);
  return Outcome::Fail(MessageText(Message::kInternalFailure, {what}), true);
}

}  // namespace

Outcome RunGuarded(const std::function<Outcome()>& run, const Output& output) {
  try {
    return run();
  } catch (const std::exception& exception) {
    return EndAfterException(output, exception.what());
  } catch (...) {
    return EndAfterException(output, "unknown exception");
  }
}
