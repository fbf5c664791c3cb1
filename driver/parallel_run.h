// A multi-system run that measures several listed systems at once.
//
// A run waits for SAP almost all of its time, so measuring N systems side
// by side makes it about as long as its slowest few systems. Each system is
// measured in a child process of the program (driver/measuring_child.h):
// the RFC library keeps process-wide state (the error handler, the
// structure handles, files in the working directory), and a system that
// hangs or ends its process must not take the others with it.
//
// The parent does everything local, in listing order, as a run one after
// another does: the names from the listing, each profile read with the
// values carried over from the profiles before it. It starts a child for
// each usable profile, up to N at a time, and counts and reports the
// systems in listing order as their children finish, so the output is byte
// for byte that of a run one after another with the same outcomes. An
// outcome that ends the whole run (a failed CPU status or system
// information, a database that is not DB4, a library failure) ends it with
// the first such system in listing order: the systems before it are waited
// for, the children after it are ended and their results dropped, and no
// further system is started.
#ifndef KESTRELON_DRIVER_PARALLEL_RUN_H_
#define KESTRELON_DRIVER_PARALLEL_RUN_H_

#include <cstdio>
#include <string_view>

#include "base/outcome.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"

/// The most systems measured at once.
inline constexpr int kMaxParallel = 32;

/// The number of a --parallel value: a whole number from 1 to kMaxParallel
/// in decimal digits only; 0 for anything else.
int ParallelCount(std::string_view value);

/// Measures the systems of the listing in `state`, up to `run.parallel` at
/// once, counting and reporting them in listing order. GoOn once every
/// system is counted; else the run's end.
Outcome MeasureListingInParallel(const RunTexts& run, RunState& state, std::FILE* out);

#endif  // KESTRELON_DRIVER_PARALLEL_RUN_H_
