// The single-system run: one profile read strictly, its system measured and
// one document printed, the measurement's or an error document.
#ifndef KESTRELON_DRIVER_SINGLE_SYSTEM_RUN_H_
#define KESTRELON_DRIVER_SINGLE_SYSTEM_RUN_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "base/host_files.h"
#include "base/outcome.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"

/// The parameters as the executing line of a single-system run shows them:
/// cut at the first "#", then at the first "@"; the two default texts of a
/// sensor's parameter field ("(Parameters " and "(No ") count as empty, and
/// an empty text shows as "(No Parameters)".
std::string ReportedParameters(std::string_view parameter_text);

/// Reads the located profile strictly, measures the system and prints its
/// document.
Outcome RunSingleSystem(const RunTexts& run, RunState& state, FilePtr profile_file, std::FILE* out);

#endif  // KESTRELON_DRIVER_SINGLE_SYSTEM_RUN_H_
