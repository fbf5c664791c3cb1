#include "driver/run_guard.h"

#include <exception>
#include <string>
#include <string_view>

#include "driver/run_ending.h"

namespace {

// The ending after an exception whose text is `what`.
Outcome EndAfterException(Output& output, std::FILE* out, std::string_view what) {
  if (output.printed == Printed::kWhole) return Outcome::End(2);
  EndingSteps steps;
  steps.cut_to_message_area = true;
  return ErrorExit(output, out, "Error 1130: Internal failure: " + std::string(what) + "...",
                   steps);
}

}  // namespace

Outcome RunGuarded(const std::function<Outcome()>& run, Output& output, std::FILE* out) {
  try {
    return run();
  } catch (const std::exception& exception) {
    return EndAfterException(output, out, exception.what());
  } catch (...) {
    return EndAfterException(output, out, "unknown exception");
  }
}
