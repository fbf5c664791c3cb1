// A system of a multi-system run's listing, from its name to its count:
// taken off the listing, its profile opened and read with the values of the
// profiles before it, and, once measured, counted and its state line
// printed. Both kinds of multi-system run, one after another and side by
// side, take, read and count their systems here, in listing order.
#ifndef KESTRELON_DRIVER_LISTED_SYSTEM_H_
#define KESTRELON_DRIVER_LISTED_SYSTEM_H_

#include <cstdio>
#include <optional>
#include <string>

#include "base/host_files.h"
#include "base/outcome.h"
#include "driver/measurement.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"

/// A listed system whose profile has been read: what its state line shows.
struct ListedSystem {
  std::string name;
  std::string time;  // when the profile was read
  /// The profile's host, when it named one; else the host of the system
  /// before it stays, as the profile's other missing values do.
  std::optional<std::string> own_host;
  std::string destination;
  std::string sysnr;
  std::string client;
  bool usable = false;
  bool found = false;  // AllocationFound
};

/// The next system of a multi-system run's listing.
struct NextListedSystem {
  std::string name;
  FilePtr profile;  // null when the profile cannot be opened
};

/// Takes the next name off the listing and counts it as a system, then opens
/// its profile. A system whose profile does not open is counted among the
/// systems alone, neither processed nor failed: a missing profile.
NextListedSystem TakeListedSystem(const RunTexts& run, RunState& state);

/// Reads a listed profile into `state.connection`, with the values of the
/// profiles before it where it lacks its own (never the logon).
ListedSystem ReadListedProfile(RunState& state, const std::string& name, FilePtr profile);

/// Counts a measured system and prints its state line; ends the run with
/// the error document of a measurement that ends it.
Outcome CountListedSystem(const RunTexts& run, RunState& state, const ListedSystem& system,
                          const SystemMeasurement& measured, std::FILE* out);

#endif  // KESTRELON_DRIVER_LISTED_SYSTEM_H_
