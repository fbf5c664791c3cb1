/*
 * Turns an outcome into its printed error document and exit code, checking that standard output
 * was written.
 */
#include "driver/run_ending.h"

#include <string_view>

int EndRun(const Outcome& outcome, Output& output, std::FILE* out, std::FILE* err) {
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
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("kestrelon: standard output could not be written\n", err);
    // A success that could not be shown becomes exit code 2; a failure keeps its own code.
    return outcome.exit_code() == 0 ? 2 : outcome.exit_code();
  }
  return outcome.exit_code();
}
