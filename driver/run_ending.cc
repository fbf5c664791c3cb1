#include "driver/run_ending.h"

Outcome ErrorExit(Output& output, std::FILE* out, std::string_view message,
                  const EndingSteps& steps) {
  // The area holds a copy: the document replaces the buffer the message may
  // stand in.
  MessageArea area;
  if (steps.cut_to_message_area) {
    area.AssignCut(message);
    message = area.view();
  }
  WriteErrorDocument(output, message);
  PrintOutputBuffer(output, out);
  return Outcome::End(2);
}
