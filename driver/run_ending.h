// The one place where a run's outcome becomes its end: a failure's error
// document printed (inside the document a multi-system run has opened), and
// the exit code.
#ifndef KESTRELON_DRIVER_RUN_ENDING_H_
#define KESTRELON_DRIVER_RUN_ENDING_H_

#include <cstdio>

#include "base/outcome.h"
#include "output/output_document.h"

/// Prints the error document of a failed outcome on `out` (the message cut
/// to the message area when the outcome asks for it), flushes `out` and
/// answers the outcome's exit code; 2 instead of 0 when anything printed
/// could not be written (a full disk, a reader gone), since PRTG would then
/// read a success it was never shown. That is said on `err`.
int EndRun(const Outcome& outcome, Output& output, std::FILE* out, std::FILE* err = stderr);

#endif  // KESTRELON_DRIVER_RUN_ENDING_H_
