// A multi-system run that measures its listed systems one after another, in
// the run's own process.
#ifndef KESTRELON_DRIVER_SEQUENTIAL_RUN_H_
#define KESTRELON_DRIVER_SEQUENTIAL_RUN_H_

#include <cstdio>

#include "base/outcome.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"

/// Measures each system of the listing in `state` in turn, from its profile
/// to its count. GoOn once every system is counted; else the run's end.
Outcome MeasureListingOneAfterAnother(const RunTexts& run, RunState& state, std::FILE* out);

#endif  // KESTRELON_DRIVER_SEQUENTIAL_RUN_H_
