#include "driver/run_ending.h"

#include <string_view>

int EndRun(const Outcome& outcome, Output& output, std::FILE* out) {
  if (const std::optional<std::string>& message = outcome.error_message()) {
    MessageArea area;
    std::string_view text = *message;
    if (outcome.cut_to_message_area()) {
      area.AssignCut(text);
      text = area.view();
    }
    WriteErrorDocument(output, text);
    PrintOutputBuffer(output, out);
  }
  return outcome.exit_code();
}
