// What a run works on besides its command-line texts, and the steps every
// kind of run takes to reach the RFC library.
#ifndef KESTRELON_DRIVER_RUN_STATE_H_
#define KESTRELON_DRIVER_RUN_STATE_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/child_process.h"
#include "base/progress.h"
#include "collect/function_call.h"
#include "driver/run_texts.h"
#include "output/output_document.h"
#include "profile/password.h"
#include "profile/server_listing.h"
#include "profile/system_profile.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_failure.h"
#include "rfc/rfc_operations.h"

/// The counters of a multi-system run.
struct ListingCounters {
  unsigned systems = 0;
  unsigned processed = 0;
  unsigned failed = 0;
  /// Listed systems whose profile file could not be opened: every other
  /// listed system is counted as processed or failed once it is measured.
  unsigned ProfilesMissing() const { return systems - processed - failed; }
  /// The highest share of the system ASP in use of the processed systems,
  /// in hundredths of a percent (",STORAGE").
  std::uint32_t highest_asp_used = 0;
  /// The message of a failed sizing of the last counted system: it stands
  /// in front of the summary.
  std::string last_sizing_failure;
};

struct RunState {
  Output output;
  ConnectionParameters connection;
  SensorAllocation allocation;
  ListingCounters counters;
  PasswordKey key;
  RfcSession rfc;
  /// How a failure of the library is reported; set when the library is
  /// loaded.
  FailureReport failure;
  StructureHandles structures;
  /// The loaded library's operations; null until it is loaded.
  std::unique_ptr<RfcOperations> library;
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

/// Loads the RFC library when it is not loaded yet and sets the failure
/// report of the run; the message of the error document when it is
/// missing. A failure relay set before stays.
std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state, std::FILE* out);

/// What the connection takes from the run: the keyword values come from
/// the parameters as they stand in `run`, never from a text cut for the
/// console; `progress` is told each step of the open; `profile_name` names
/// the system's profile in a refusal.
ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out, Progress& progress,
                                      std::string_view profile_name);

#endif  // KESTRELON_DRIVER_RUN_STATE_H_
