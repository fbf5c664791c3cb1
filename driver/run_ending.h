// The run's one way to end on a fatal error of its own: the error document
// printed, the connection closed when one stands open, exit code 2.
//
// Endings differ only in what the steps below say: before any connection a
// message goes out as it stands; once a system is being measured the
// driver's messages are cut to the message area, a failed step's message
// carries the remark on the trace file, and the connection is closed after
// the print.
#ifndef KESTRELON_DRIVER_RUN_ENDING_H_
#define KESTRELON_DRIVER_RUN_ENDING_H_

#include <cstdio>
#include <string_view>

#include "base/fixed_text.h"
#include "base/host_files.h"
#include "base/outcome.h"
#include "base/progress.h"
#include "output/output_document.h"
#include "rfc/rfc_connection.h"

/// The message area: error messages composed by the driver, and the buffer's
/// text copied out of it, hold 127 characters; a longer text is cut.
using MessageArea = FixedText<128>;

/// What sets one fatal ending apart from another. The default ends a run
/// before any connection: the message as it stands, nothing else.
struct EndingSteps {
  /// A failed step left its message in the buffer: the remark on the trace
  /// file found through these paths is appended to it, and that text is the
  /// document's message in place of the one given.
  const PathMap* failed_step_paths = nullptr;
  /// The message is cut to the message area.
  bool cut_to_message_area = false;
  /// Closed once the document is printed (nothing when its handle is 0);
  /// `progress` then names the step for the watchdog.
  RfcSession* connection = nullptr;
  Progress* progress = nullptr;
};

/// Writes the error document with `message`, prints it on `out`, takes the
/// ending's further steps and ends the run with exit code 2.
Outcome ErrorExit(Output& output, std::FILE* out, std::string_view message,
                  const EndingSteps& steps = {});

/// Closes the connection of `session` when one stands open and sets its
/// handle to 0.
void CloseConnection(RfcSession& session, Progress& progress);

#endif  // KESTRELON_DRIVER_RUN_ENDING_H_
