// The run's one way to end on a fatal error of its own: the error document
// printed, exit code 2.
//
// Before any connection a message goes out as it stands; once a system is
// being measured the driver's messages are cut to the message area.
#ifndef KESTRELON_DRIVER_RUN_ENDING_H_
#define KESTRELON_DRIVER_RUN_ENDING_H_

#include <cstdio>
#include <string_view>

#include "base/outcome.h"
#include "output/output_document.h"

/// What sets one fatal ending apart from another. The default ends a run
/// before any connection: the message as it stands.
struct EndingSteps {
  /// The message is cut to the message area.
  bool cut_to_message_area = false;
};

/// Writes the error document with `message`, prints it on `out` and ends
/// the run with exit code 2.
Outcome ErrorExit(Output& output, std::FILE* out, std::string_view message,
                  const EndingSteps& steps = {});

#endif  // KESTRELON_DRIVER_RUN_ENDING_H_
