/*
 * Runs one system's measurement on one connection and reports how it ended in a SystemMeasurement.
 * MeasureSystem may first install the library's environment. When the profile is usable it opens
 * the connection and hands it to MeasureOpenSystem for the CPU status, the system information, the
 * database check and the sizing. It then closes the library whatever happened and copies any lines
 * the open kept. MeasureOpenSystem stops at the first step that fails, leaving end and message set
 * for that step.
 */
#include "driver/measurement.h"

#include <chrono>

#include "collect/cpu_status.h"
#include "collect/system_info.h"
#include "output/messages.h"
#include "output/output_document.h"

namespace {

// A failed check's message with the library's remark on it (the trace
// file's, or the error record's message), cut to the message area.
std::string FailedCheckMessage(const std::string& message, RfcOperations& library,
                               const PathMap& paths) {
  MessageArea area;
  // The remark is appended before the cut, so the message area's limit applies to the joined text;
  // the tests expect an overlong exception message cut to 127 characters.
  area.AssignCut(message + library.FailureRemark(paths));
  return area.str();
}

// GET_CPU_ALL, RFC_SYSTEM_INFO with the database check, and the sizing with
// the storage figures the run asks for, on the open connection.
void MeasureOpenSystem(RfcOperations& library, const SystemToMeasure& system,
                       SystemMeasurement& measured) {
  // Set first, so each early return of the CPU, system information and database checks leaves
  // kEndsRun.
  measured.end = MeasurementEnd::kEndsRun;
  StepResult<CpuAllRecord> cpu = ReadCpuStatus(library);
  if (cpu.failure) {
    measured.message = FailedCheckMessage(*cpu.failure, library, system.context.paths);
    return;
  }
  StepResult<SystemInfo> info = ReadSystemInfo(library);
  if (info.failure) {
    measured.message = FailedCheckMessage(*info.failure, library, system.context.paths);
    return;
  }
  if (!IsDb4Database(info.record.DatabaseSystem)) {
    measured.message = MessageText(Message::kDatabaseMismatch);
    return;
  }
  measured.reported_host = info.record.ReportHost;
  StepResult<DatabaseSizes> sizes = ReadDatabaseSizes(library);
  if (sizes.failure) {
    measured.end = MeasurementEnd::kSizingFailed;
    measured.message = *sizes.failure;
    // An outcome code of 0 with a failure means the call itself succeeded and a figure was
    // rejected.
    measured.figure_invalid = sizes.outcome.code == 0;
    return;
  }
  // The clock is cut to whole seconds before ReadStorageFigures works with it alongside the zone
  // of the system information.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  StorageResult storage =
      ReadStorageFigures(sizes.record.info, info.record.zone, system.storage, now);
  if (storage.failure) {
    measured.end = MeasurementEnd::kSizingFailed;
    measured.message = *storage.failure;
    measured.figure_invalid = true;
    return;
  }
  measured.end = MeasurementEnd::kMeasured;
  measured.sizes = sizes.record;
  // The storage figures are written over the copied sizes' own, so they are ReadStorageFigures'
  // result for the requested scope.
  measured.sizes.storage = storage.figures;
}

}  // namespace

StorageScope StorageScopeOf(const RunTexts& run) {
  // Without the storage keyword no storage figures are read at all.
  if (!run.keywords.storage) return StorageScope::kNone;
  return run.MultiSystemRun ? StorageScope::kSummary : StorageScope::kChannels;
}

SystemMeasurement MeasureSystem(RfcOperations& library, const SystemToMeasure& system) {
  SystemMeasurement measured;
  if (system.install_environment) {
    system.context.MarkStep("RfcEnvironment");
    InstallRfcEnvironment(system.failure);
    if (system.environment_installed) system.environment_installed();
  }
  if (system.usable) {
    OpenResult opened = library.Open(system.profile, system.context);
    if (opened.opened) {
      MeasureOpenSystem(library, system, measured);
    } else {
      measured.message = opened.refusal;
    }
  }
  // Close is called on every path, including an unusable profile or a refused open, so the library
  // must accept it without an open connection.
  library.Close();
  // Copied only when the caller gave the context a buffer for kept lines.
  if (system.context.kept_lines != nullptr) measured.kept_lines = *system.context.kept_lines;
  return measured;
}
