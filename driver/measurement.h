// One measurement of one system, the sequence every kind of run performs on
// one connection: the library's environment installed (by a measuring child
// for its first system only), the connection
// opened, GET_CPU_ALL, RFC_SYSTEM_INFO with the check that the database is
// DB4, DB02_DB4_GET_INFO, and the connection closed. It prints nothing: it
// returns what the system came to, and the run decides what that means for
// its output and its exit code.
#ifndef KESTRELON_DRIVER_MEASUREMENT_H_
#define KESTRELON_DRIVER_MEASUREMENT_H_

#include <functional>
#include <optional>
#include <string>

#include "collect/db4_sizing.h"
#include "driver/run_texts.h"
#include "profile/system_profile.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_failure.h"
#include "rfc/rfc_operations.h"

/// How the measurement of a system ended.
enum class MeasurementEnd {
  /// No connection: the profile was unusable, or the open failed (the
  /// message is then the open's refusal, or empty when no refusal was
  /// given).
  kNotOpened,
  /// A fault that ends the whole run: GET_CPU_ALL or RFC_SYSTEM_INFO failed
  /// (the message carries the trace file's remark, cut to the message area),
  /// or the database is not DB4.
  kEndsRun,
  /// DB02_DB4_GET_INFO failed, or delivered a size or a storage figure that
  /// is no figure; the message is the step's own.
  kSizingFailed,
  /// The sizes are in.
  kMeasured,
};

/// What measuring a system came to; the connection is closed.
struct SystemMeasurement {
  MeasurementEnd end = MeasurementEnd::kNotOpened;
  std::string message;
  /// The host the system named, once RFC_SYSTEM_INFO answered and the
  /// database passed the check.
  std::optional<std::string> reported_host;
  DatabaseSizes sizes;  // kMeasured
  /// kSizingFailed by a figure that is none (Error 1120) rather than by the
  /// call: the call succeeded, so the library has no remark to add.
  bool figure_invalid = false;
  /// Lines for a person that the open kept rather than printed
  /// (ConnectionContext::kept_lines).
  std::string kept_lines;

  bool operator==(const SystemMeasurement&) const = default;
};

/// The system to measure and what the measurement works with.
struct SystemToMeasure {
  const ConnectionParameters& profile;
  /// An unusable profile is not logged on to: its values may be half its
  /// own and half the previous system's.
  bool usable = true;
  const ConnectionContext& context;  // its paths find the trace file
  /// Installed as the library's error handler.
  const FailureReport& failure;
  /// Called once the environment is installed (the run log's line of a
  /// single-system run).
  std::function<void()> environment_installed;
  /// Whether the environment is installed for this system: a measuring
  /// child installs it for its first system only.
  bool install_environment = true;
  /// The storage figures read with the sizes.
  StorageScope storage = StorageScope::kNone;
};

/// The storage figures a run reads: with ",STORAGE" all of them for a
/// single-system run's channels, the share of the system ASP alone for a
/// multi-system run's summary.
StorageScope StorageScopeOf(const RunTexts& run);

SystemMeasurement MeasureSystem(RfcOperations& library, const SystemToMeasure& system);

#endif  // KESTRELON_DRIVER_MEASUREMENT_H_
