#include "driver/run_ending.h"

#include "rfc/rfc_failure.h"

Outcome ErrorExit(Output& output, std::FILE* out, std::string_view message,
                  const EndingSteps& steps) {
  MessageArea area;
  if (steps.failed_step_paths != nullptr) {
    ScanTraceFile(output, *steps.failed_step_paths);
    message = output.OutputBuffer.view();
  }
  // The area holds a copy: the document replaces the buffer the message may
  // stand in.
  if (steps.cut_to_message_area) {
    area.AssignCut(message);
    message = area.view();
  }
  WriteErrorDocument(output, message);
  PrintOutputBuffer(output, out);
  if (steps.connection != nullptr) CloseConnection(*steps.connection, *steps.progress);
  return Outcome::End(2);
}

void CloseConnection(RfcSession& session, Progress& progress) {
  if (session.RfcHandle != 0) {
    progress.SetStep("RfcClose");
    session.library.RfcClose(session.RfcHandle);
  }
  session.RfcHandle = 0;
}
