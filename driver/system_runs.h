// The two kinds of run: one system measured and its document printed, or a
// listing of systems measured one after another and a summary printed.
//
// Every system goes through the same sequence on one connection: the RFC
// environment installed, the connection opened, GET_CPU_ALL, then
// RFC_SYSTEM_INFO with the check that the database is DB4, then the sizing,
// and the connection closed.
#ifndef KESTRELON_DRIVER_SYSTEM_RUNS_H_
#define KESTRELON_DRIVER_SYSTEM_RUNS_H_

#include <cstdio>
#include <optional>
#include <string>

#include "base/child_process.h"
#include "base/host_files.h"
#include "base/outcome.h"
#include "base/progress.h"
#include "collect/function_call.h"
#include "collect/system_info.h"
#include "driver/run_texts.h"
#include "output/output_document.h"
#include "profile/password.h"
#include "profile/server_listing.h"
#include "profile/system_profile.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_failure.h"

/// The counters of a multi-system run.
struct ListingCounters {
  unsigned systems = 0;
  unsigned processed = 0;
  unsigned failed = 0;
};

/// What measuring one listed system came to, from the open to the close:
/// what its count, its state line and the summary need of it.
struct SystemMeasurement {
  /// The profile was usable and the connection opened.
  bool usable = false;
  RunStatus status = RunStatus::kErr;
  /// What the buffer held after the sizing: a failed sizing's message.
  std::string leftover;
  /// The host the system named, once RFC_SYSTEM_INFO answered.
  std::optional<std::string> reported_host;
  /// Lines for a person that the open kept rather than printed.
  std::string kept_lines;
  /// The message of an error that ends the whole run; the connection is
  /// closed already.
  std::optional<std::string> run_ending;
};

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

/// Everything a run works on besides the command-line texts.
struct RunState {
  Output output;
  ConnectionParameters connection;
  SensorAllocation allocation;
  ListingCounters counters;
  PasswordKey key;
  RfcSession rfc;
  /// How a failure of the library is reported; set when the library's
  /// environment is installed.
  FailureReport failure;
  StructureHandles structures;
  RunStatus status = RunStatus::kErr;
  DatabaseSystemText database_system;
  /// The system and the step the run works on, for the watchdog.
  Progress progress;
  /// Whether the run or the watchdog prints the last words.
  FinalWords final_words;
  /// The host a multi-system run's next state line shows when its profile
  /// names none: the previous system's, as that system named it.
  std::string carried_report_host;
  /// The child processes measuring systems at the moment; the watchdog ends
  /// them when it ends the run.
  ChildProcesses children;
};

/// What the connection takes from the run: the keyword values come from
/// the parameters as they stand in `run`, never from a text cut for the
/// console; `progress`, when given, is told each step of the open.
ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out,
                                      Progress* progress = nullptr);

/// The parameters as the executing line of a single-system run shows them:
/// cut at the first "#", then at the first "@"; the two default texts of a
/// sensor's parameter field ("(Parameters " and "(No ") count as empty, and
/// an empty text shows as "(No Parameters)".
std::string ReportedParameters(std::string_view parameter_text);

/// The next system of a multi-system run's listing.
struct NextListedSystem {
  std::string name;
  FilePtr profile;  // null when the profile cannot be opened
};

/// Takes the next name off the listing and counts it as a system, then opens
/// its profile. A system whose profile does not open is counted among the
/// systems and nowhere else.
NextListedSystem TakeListedSystem(const RunTexts& run, RunState& state);

/// Loads the RFC library when it is not loaded yet; the message of the
/// error document when it is missing.
std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state);

/// Loads the library when needed and installs the failure report as its
/// error handler; the message of the error document when it is missing.
std::optional<std::string> InstallEnvironment(const RunTexts& run, RunState& state, std::FILE* out);

/// Reads a listed profile into `state.connection`, with the values of the
/// profiles before it where it lacks its own (never the logon).
ListedSystem ReadListedProfile(RunState& state, const std::string& name, FilePtr profile);

/// Opens the connection of `state.connection` (when its profile is usable),
/// checks and measures the system, and closes the connection.
SystemMeasurement MeasureListedConnection(const RunTexts& run, RunState& state,
                                          const ConnectionContext& context);

/// Counts a measured system and prints its state line; ends the run with
/// the error of a measurement that ends it.
Outcome CountListedSystem(const RunTexts& run, RunState& state, const ListedSystem& system,
                          const SystemMeasurement& measured, std::FILE* out);

/// Reads the located profile strictly and measures the system.
Outcome RunSingleSystem(const RunTexts& run, RunState& state, FilePtr profile_file, std::FILE* out);

/// Reads the listing, prints the start report, measures every listed system
/// and prints the summary. A global run works with the allocation line's
/// parameters and item in place of those of `command_line`.
Outcome RunMultiSystem(const RunTexts& command_line, RunState& state, FilePtr listing_file,
                       std::FILE* out);

#endif  // KESTRELON_DRIVER_SYSTEM_RUNS_H_
