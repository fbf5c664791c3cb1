/*
 * Runs a single-system measurement. The profile is read strictly, the library is loaded and the
 * optional console report lines are printed. The system is then measured, and either its database
 * sizes are printed with exit code 0 or the run fails with a message chosen by how the measurement
 * ended. The run log records the program start.
 */
#include "driver/single_system_run.h"

#include "base/text.h"
#include "collect/db4_sizing.h"
#include "driver/measurement.h"
#include "output/console_report.h"
#include "output/messages.h"
#include "rfc/run_log.h"

namespace {

// Prints the header, a processing state line for the system and the line naming the reported
// parameters, all stamped with one time.
void PrintSingleReportLines(const RunTexts& run, const ConnectionParameters& profile,
                            std::FILE* out) {
  std::fprintf(out, "%s\n", run.HeaderLine.c_str());
  std::string time = TimeText();
  std::string system =
      SystemText(time, run.ProfileName.view(), profile.ReportHost.view(),
                 profile.Destination.view(), profile.Sysnr.view(), profile.Client.view());
  PrintReportLine(system + " State=Processing", out);
  PrintReportLine(SingleExecutingText(time, ReportedParameters(run.ParameterText.view())), out);
}

void WriteLog(const RunTexts& run, RunState& state, std::string_view event,
              std::string_view detail) {
  WriteRunLog(state.rfc.log, run.paths, run.keywords.syslog,
              static_cast<std::int32_t>(state.rfc.RfcHandle), event, detail);
}

// The message of the error document that a measurement which did not come
// to its sizes ends the run with.
std::string FailureMessage(const RunTexts& run, RfcOperations& library,
                           const SystemMeasurement& measured, std::string_view destination) {
  switch (measured.end) {
    // A refused open without a message of its own gets the open-failure message naming the
    // destination.
    case MeasurementEnd::kNotOpened:
      if (!measured.message.empty()) return measured.message;
      return MessageText(Message::kRfcOpenFailed, {destination});
    case MeasurementEnd::kSizingFailed:
      // An invalid figure's message stands alone; any other sizing failure gets the library's
      // failure remark appended.
      if (measured.figure_invalid) return measured.message;
      return measured.message + library.FailureRemark(run.paths);
    default:
      return measured.message;
  }
}

}  // namespace

std::string ReportedParameters(std::string_view parameter_text) {
  // Drops everything from the first # and then from the first @, so "PLANT@x#y" gives "PLANT"; a
  // text that is only a placeholder opening becomes "(No Parameters)".
  std::string text(CutBefore(CutBefore(parameter_text, "#"), "@"));
  if (text == "(Parameters " || text == "(No ") text.clear();
  return text.empty() ? "(No Parameters)" : text;
}

Outcome RunSingleSystem(const RunTexts& run, RunState& state, FilePtr profile_file,
                        std::FILE* out) {
  std::optional<std::string> profile_fault =
      ReadSystemProfile(std::move(profile_file), ProfileReader::kStrict, run.ProfileName.view(),
                        state.key, state.connection);
  if (profile_fault) return Outcome::Fail(*profile_fault);
  const ConnectionParameters& profile = state.connection;
  state.progress.SetSubject(profile.Destination.view());
  WriteLog(run, state, "program started", run.program_path);
  state.progress.SetStep("RfcEnvironment");
  std::optional<std::string> missing = LoadLibraryOnce(run, state, out);
  if (missing) return Outcome::Fail(*missing);
  if (run.keywords.console_report) PrintSingleReportLines(run, profile, out);

  ConnectionContext context = ConnectionContextOf(run, out, state.progress, run.ProfileName.view());
  SystemToMeasure system{profile,
                         true,
                         context,
                         state.failure,
                         [&] { WriteLog(run, state, "RfcEnvironment called", ""); },
                         true,
                         StorageScopeOf(run)};
  SystemMeasurement measured = MeasureSystem(*state.library, system);
  if (measured.end != MeasurementEnd::kMeasured) {
    // The true flag has the message cut to the message area when the run ends.
    return Outcome::Fail(FailureMessage(run, *state.library, measured, profile.Destination.view()),
                         true);
  }
  SizingContext sizing{profile.Destination.view(), run.keywords};
  ReportDatabaseSizes(state.output, sizing, measured.sizes);
  PrintOutputBuffer(state.output, out);
  // The trace file is removed only after a successful measurement; a failed run returns before
  // this and leaves it in place.
  RemoveRegularFile(run.paths, kTraceFile);
  if (run.keywords.console_report) PrintReportLine(ClosingText(TimeText()), out);
  return Outcome::End(0);
}
