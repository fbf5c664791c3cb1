// A multi-system run that measures several listed systems at once.
//
// A run waits for SAP almost all of its time, so measuring N systems side
// by side makes it about as long as its slowest few systems. The systems are
// measured in a pool of at most N child processes of the program
// (driver/measuring_child.h): the RFC library keeps process-wide state (the
// error handler, the structure handles, files in the working directory), and
// a system that hangs or ends its process must not take the others with it.
// A child measures one system after another, as the run hands them over.
//
// The parent does everything local, in listing order, as a run one after
// another does: the names from the listing, each profile read with the
// values carried over from the profiles before it. It holds at most N
// systems between taking them off the listing and counting them, hands each
// usable one to a child that waits for one, or to a quick child to take
// next, or else to a new child (one coming up at a time, while it has fewer
// than N), and counts and reports the
// systems in listing order as their results come, so the output is byte for
// byte that of a run one after another with the same outcomes. A child that
// ends is let go at once with its pipes and its reader thread; one that ends
// while it measures loses its system, which ends the run. An outcome that
// ends the whole run (a failed CPU status or system information, a database
// that is not DB4, a library failure, a lost measurement) ends it with the
// first such system in listing order: the systems before it are waited for,
// the children measuring systems after it are ended and their results
// dropped, and no further system is started.
//
// When a child cannot be started, the run goes on with the children it has
// and tries no further one; when none runs, it measures the rest in its own
// process, one after another, and says so in the run log.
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
