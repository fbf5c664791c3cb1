// The multi-system run: the listing read, the start report printed, every
// listed system measured (one after another, or with --parallel side by
// side) and counted, and the summary printed.
#ifndef KESTRELON_DRIVER_MULTI_SYSTEM_RUN_H_
#define KESTRELON_DRIVER_MULTI_SYSTEM_RUN_H_

#include <cstdio>

#include "base/host_files.h"
#include "base/outcome.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"
#include "profile/server_listing.h"

/// Reads the listing, prints the start report, measures every listed system
/// and prints the summary. A global run works with the allocation line's
/// parameters and item in place of those of `command_line`.
/// Where the listing of the run lies and the command line's texts, for
/// ReadServerListing; it refers to `command_line`'s texts.
ListingSource ListingSourceOf(const RunTexts& command_line);

Outcome RunMultiSystem(const RunTexts& command_line, RunState& state, FilePtr listing_file,
                       std::FILE* out);

#endif  // KESTRELON_DRIVER_MULTI_SYSTEM_RUN_H_
