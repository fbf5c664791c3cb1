// The one place where a run's outcome becomes its end: a failure's error
// document printed (inside the document a multi-system run has opened), and
// the exit code.
#ifndef KESTRELON_DRIVER_RUN_ENDING_H_
#define KESTRELON_DRIVER_RUN_ENDING_H_

#include <cstdio>

#include "base/outcome.h"
#include "output/output_document.h"

/// Prints the error document of a failed outcome on `out` (the message cut
/// to the message area when the outcome asks for it) and answers the
/// outcome's exit code.
int EndRun(const Outcome& outcome, Output& output, std::FILE* out);

#endif  // KESTRELON_DRIVER_RUN_ENDING_H_
