/*
 * Measures SAP systems over RFC, either the one system named on the command line or every system
 * of a server listing. A single run reads its profile strictly, loads the library and installs the
 * environment, then opens a connection. CheckSystem reads the CPU status and system info and
 * rejects a non-DB4 database; the sizes are then measured, the connection closed, and the buffer
 * printed. A multi-system run reads the listing, swaps in the listing's parameters, and measures
 * each listed system in turn or in parallel. It counts each system as processed or failed and ends
 * with a summary line. Steps report through RunState: status is set to kErr before each step and
 * read after it, and messages collect in the output buffer.
 */
#include "driver/system_runs.h"

#include <string>

#include "base/text.h"
#include "collect/cpu_status.h"
#include "collect/db4_sizing.h"
#include "driver/parallel_run.h"
#include "driver/run_ending.h"
#include "driver/start_up.h"
#include "output/console_report.h"
#include "rfc/rfc_failure.h"
#include "rfc/rfc_library.h"
#include "rfc/run_log.h"

namespace {

// Bundles the shared RFC state and the run's paths and upper-cased keys for one collection step.
CallContext Call(const RunTexts& run, RunState& state) {
  return CallContext{state.rfc,     state.structures, run.paths, run.ParameterKeys.view(),
                     state.failure, state.progress};
}

// How a run ends once a system is being measured: the driver's message cut
// to the message area, the connection closed after the print.
EndingSteps SystemEnding(RunState& state) {
  // cut_to_message_area fits the message into the message area, and the connection and progress
  // are passed so the ending can close the connection after printing.
  return EndingSteps{
      .cut_to_message_area = true, .connection = &state.rfc, .progress = &state.progress};
}

// A failed step: its message in the buffer with the trace file's remark.
Outcome FailedStepEnding(const RunTexts& run, RunState& state, std::FILE* out) {
  EndingSteps steps = SystemEnding(state);
  // With the paths given, the ending adds the trace file's remark to the step's message.
  steps.failed_step_paths = &run.paths;
  // The message is left empty because the failed step has already put its message in the buffer.
  return ErrorExit(state.output, out, "", steps);
}

enum class CheckFault { kNone, kFailedStep, kNotDb4 };

// GET_CPU_ALL, then RFC_SYSTEM_INFO and the database check: a failure of
// either, or a database that is not DB4, ends the run.
CheckFault CheckSystem(const RunTexts& run, RunState& state) {
  CallContext call = Call(run, state);
  // Set to kErr before each step, so a step that does not set kOk counts as failed. The second
  // reset stops the CPU step's kOk from carrying over.
  state.status = RunStatus::kErr;
  ReadCpuStatus(call, state.status, state.output);
  if (state.status == RunStatus::kErr) return CheckFault::kFailedStep;
  state.status = RunStatus::kErr;
  ReadSystemInfo(call, state.status, state.output, state.connection, state.database_system);
  if (state.status == RunStatus::kErr) return CheckFault::kFailedStep;
  // Only reached after both steps succeed, so a wrong database is told apart from an RFC failure.
  return IsDb4Database(state.database_system) ? CheckFault::kNone : CheckFault::kNotDb4;
}

constexpr std::string_view kDatabaseMismatch = "Error 1018: DataBase mismatch !";

void MeasureSizes(const RunTexts& run, RunState& state) {
  CallContext call = Call(run, state);
  SizingContext sizing{run.MultiSystemRun, state.connection.Destination.view(),
                       run.ParameterText.view(), run.ParameterKeys.view()};
  // ReportDatabaseSizes must set kOk itself; otherwise the caller treats the sizing as failed.
  state.status = RunStatus::kErr;
  ReportDatabaseSizes(call, state.status, state.output, sizing);
}

RfcConnectionHandle OpenConnection(const RunTexts& run, RunState& state, std::FILE* out,
                                   std::string* refusal = nullptr) {
  return OpenRfcConnection(state.rfc, state.connection,
                           ConnectionContextOf(run, out, &state.progress), refusal);
}

void PrintSingleReportLines(const RunTexts& run, const ConnectionParameters& profile,
                            std::FILE* out) {
  std::fprintf(out, "%s\n", run.HeaderLine.c_str());
  std::string time = TimeText();
  std::string system =
      SystemText(time, run.ProfileName.view(), profile.ReportHost.view(),
                 profile.Destination.view(), profile.Sysnr.view(), profile.Client.view());
  PrintReportLine(system + " State=Processing", out);
  // Shows the parameters cut at "#" and "@", or "(No Parameters)".
  PrintReportLine(SingleExecutingText(time, ReportedParameters(run.ParameterText.view())), out);
}

void WriteLog(const RunTexts& run, RunState& state, std::string_view event,
              std::string_view detail) {
  // The RFC handle is written to the log as a 32-bit number.
  WriteRunLog(state.rfc.log, run.paths, run.ParameterKeys.view(),
              static_cast<std::int32_t>(state.rfc.RfcHandle), event, detail);
}

// A failed step's message: what it left in the buffer with the trace
// file's remark, cut to the message area.
std::string FailedStepMessage(const RunTexts& run, RunState& state) {
  // The trace file's remark is added to the buffer before the cut, so it is cut together with the
  // step's message.
  ScanTraceFile(state.output, run.paths);
  MessageArea message;
  message.AssignCut(state.output.OutputBuffer.view());
  return message.str();
}

// GET_CPU_ALL, RFC_SYSTEM_INFO with the database check, and the sizing on
// the open connection; the message of a fault that ends the whole run.
std::optional<std::string> MeasureOpenSystem(const RunTexts& run, RunState& state,
                                             SystemMeasurement& measured) {
  CheckFault fault = CheckSystem(run, state);
  // The returned message ends the whole multi-system run, not just this system.
  if (fault == CheckFault::kFailedStep) return FailedStepMessage(run, state);
  if (fault == CheckFault::kNotDb4) return std::string(kDatabaseMismatch);
  // Set only when both checks passed. The carried report host in CountListedSystem moves on only
  // from a system that got this far.
  measured.reported_host = state.connection.ReportHost.str();
  MeasureSizes(run, state);
  return std::nullopt;
}

void WriteSummary(const RunTexts& run, RunState& state) {
  Output& output = state.output;
  // A failed sizing of the last system leaves its message in front of the
  // summary; in the XML family it stands inside the document, so it is
  // escaped like every other text there.
  if (IsXmlFamily(output.mode))
    output.OutputBuffer.AssignCut(EscapeXml(output.OutputBuffer.view()));
  OpenMessageText(output);
  // Example: "(***) PLANT: NoSystems=3, Processed=2, Failed=1".
  AppendMessageText(output, "(***) " + run.ItemId.str() +
                                ": NoSystems=" + std::to_string(state.counters.systems) +
                                ", Processed=" + std::to_string(state.counters.processed) +
                                ", Failed=" + std::to_string(state.counters.failed));
  CloseMessageText(output, run.ParameterKeys.view());
  CloseDocument(output);
}

// The run's texts once the listing is read: in a global run the allocation
// line's parameters and item replace those of the command line.
RunTexts ListingRunTexts(const RunTexts& command_line, const ListingTexts& listing) {
  // The copy keeps the command line's options, paths and flags; only the three listing texts are
  // replaced.
  RunTexts run = command_line;
  run.ParameterText = listing.ParameterText;
  run.ParameterKeys = listing.ParameterKeys;
  run.ItemId = listing.ItemId;
  return run;
}

// Each listed system in turn, from its profile to its count.
Outcome MeasureOneAfterAnother(const RunTexts& run, RunState& state, std::FILE* out) {
  ListingField& listing = state.allocation.ServerListing;
  while (!listing.empty()) {
    auto [name, profile] = TakeListedSystem(run, state);
    // The system was already counted in NoSystems by TakeListedSystem. A listed name whose file
    // does not open is counted as neither processed nor failed.
    if (!profile) continue;
    state.progress.Set(name, "profile");
    ListedSystem system = ReadListedProfile(state, name, std::move(profile));
    // Runs for every system, but the library itself is loaded only on the first.
    std::optional<std::string> missing = InstallEnvironment(run, state, out);
    if (missing) return ErrorExit(state.output, out, *missing);
    SystemMeasurement measured =
        MeasureListedConnection(run, state, ConnectionContextOf(run, out, &state.progress));
    Outcome counted = CountListedSystem(run, state, system, measured, out);
    if (counted.ended()) return counted;
  }
  return Outcome::GoOn();
}

Outcome MeasureListing(const RunTexts& run, RunState& state, std::FILE* out) {
  PrintStartReport(run, state.output, out);
  // --parallel above 1 measures in child processes; the default 1 measures in order.
  Outcome measured = run.parallel > 1 ? MeasureListingInParallel(run, state, out)
                                      : MeasureOneAfterAnother(run, state, out);
  if (measured.ended()) return measured;

  WriteSummary(run, state);
  PrintOutputBuffer(state.output, out, "\n");
  if (run.ConsoleReport) PrintReportLine(ClosingText(TimeText()), out);
  // Ends with 0 even when systems failed; the failures show in the summary counts.
  return Outcome::End(0);
}

}  // namespace

NextListedSystem TakeListedSystem(const RunTexts& run, RunState& state) {
  // Reset for each entry; ReadListedProfile sets it again once the profile is read.
  state.allocation.AllocationFound = false;
  ++state.counters.systems;
  std::string name = TakeListingEntry(state.allocation.ServerListing);
  // ProfileDir keeps its trailing separator, so it is joined to the name directly.
  FilePtr profile = OpenForReading(run.paths, run.ProfileDir.str() + name);
  return {std::move(name), std::move(profile)};
}

std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state) {
  if (state.rfc.library.loaded()) return std::nullopt;
  return LoadRfcLibrary(run.rfc_library, state.rfc.library);
}

std::optional<std::string> InstallEnvironment(const RunTexts& run, RunState& state,
                                              std::FILE* out) {
  state.progress.SetStep("RfcEnvironment");
  std::optional<std::string> missing = LoadLibraryOnce(run, state);
  if (missing) return missing;
  // The relay is kept across the rebuild of the failure report, which would otherwise replace it.
  FailureRelay relay = state.failure.relay;
  state.failure = FailureReportFor(state.rfc.library, state.output, out, run.ConsoleReport);
  state.failure.relay = relay;
  InstallRfcEnvironment(state.failure);
  return std::nullopt;
}

ListedSystem ReadListedProfile(RunState& state, const std::string& name, FilePtr profile) {
  ConnectionParameters& connection = state.connection;
  connection.ProfileState = kProfileUsable;
  // A logon belongs to its own system: without a user or a password of its
  // own a profile is unusable, never logged on with the previous system's.
  connection.User.Clear();
  connection.Password.Clear();
  // No line of a profile holds a line feed: the report host still holding
  // one after the reading tells that the profile named no host.
  connection.ReportHost.AssignCut("\n");
  (void)ReadSystemProfile(std::move(profile), ProfileReader::kListed, name, state.key, connection);
  std::optional<std::string> own_host;
  if (connection.ReportHost.view() != "\n") own_host = connection.ReportHost.str();
  // Without an own host, the field is cleared and CountListedSystem uses the host carried from the
  // previous system.
  if (!own_host) connection.ReportHost.Clear();
  // A listed system counts as found once its profile file was opened.
  state.allocation.AllocationFound = true;
  return ListedSystem{name,
                      TimeText(),
                      own_host,
                      connection.Destination.str(),
                      connection.Sysnr.str(),
                      connection.Client.str(),
                      connection.ProfileState == kProfileUsable,
                      state.allocation.AllocationFound};
}

SystemMeasurement MeasureListedConnection(const RunTexts& run, RunState& state,
                                          const ConnectionContext& context) {
  SystemMeasurement measured;
  // Cleared so the leftover returned below holds only this system's messages.
  state.output.OutputBuffer.Clear();
  state.status = RunStatus::kErr;
  // An unusable profile is not logged on to: its values may be half its own
  // and half the previous system's.
  if (state.connection.ProfileState == kProfileUsable) {
    state.rfc.RfcHandle = OpenRfcConnection(state.rfc, state.connection, context);
  }
  // A non-zero handle means a connection is open; only then are the checks and the sizing run.
  if (state.rfc.RfcHandle != 0) {
    measured.run_ending = MeasureOpenSystem(run, state, measured);
  }
  measured.usable = state.rfc.RfcHandle != 0;
  // The connection is closed after any fault, before the results are collected.
  CloseConnection(state.rfc, state.progress);
  measured.status = state.status;
  measured.leftover = state.output.OutputBuffer.str();
  // kept_lines is copied only when the context points to such lines.
  if (context.kept_lines != nullptr) measured.kept_lines = *context.kept_lines;
  return measured;
}

Outcome CountListedSystem(const RunTexts& run, RunState& state, const ListedSystem& system,
                          const SystemMeasurement& measured, std::FILE* out) {
  // Lines kept during the measurement are printed first, even when the run then ends.
  if (!measured.kept_lines.empty()) std::fputs(measured.kept_lines.c_str(), out);
  if (measured.run_ending) return ErrorExit(state.output, out, *measured.run_ending);
  state.output.OutputBuffer.AssignCut(measured.leftover);
  // A profile without a host of its own is reported under the host carried from an earlier system.
  const std::string& host = system.own_host ? *system.own_host : state.carried_report_host;
  std::string text =
      SystemText(system.time, system.name, host, system.destination, system.sysnr, system.client);
  // A measured host wins over the one used for this line, so the next system without its own host
  // reports it.
  state.carried_report_host = measured.reported_host ? *measured.reported_host : host;

  bool usable = system.usable && measured.usable;
  bool measured_ok = measured.status == RunStatus::kOk;
  bool found = system.found;
  // A system is processed only if its profile and connection were usable, the measurement ended
  // kOk, and it was found. Anything else is counted as failed.
  if (usable && measured_ok && found) {
    ++state.counters.processed;
  } else {
    ++state.counters.failed;
  }
  // An RFC failure is reported before "Not Found", so a system failing both shows as "Rfc
  // Failure".
  std::string_view state_text = !usable || !measured_ok ? "Rfc Failure"
                                : !found                ? "Not Found"
                                                        : "Processed";
  if (run.ConsoleReport) PrintSystemState(text, state_text, out);
  return Outcome::GoOn();
}

ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out, Progress* progress) {
  ConnectionContext context{run.paths, run.ParameterText.view(), run.ParameterKeys.view(), out,
                            run.ConsoleReport};
  context.progress = progress;
  return context;
}

std::string ReportedParameters(std::string_view parameter_text) {
  // Example: "PRD x #y @z" gives "PRD x ", and an empty text gives "(No Parameters)".
  std::string text(CutBefore(CutBefore(parameter_text, "#"), "@"));
  // These two texts count as no parameters and are shown as "(No Parameters)".
  if (text == "(Parameters " || text == "(No ") text.clear();
  return text.empty() ? "(No Parameters)" : text;
}

Outcome RunSingleSystem(const RunTexts& run, RunState& state, FilePtr profile_file,
                        std::FILE* out) {
  std::optional<std::string> profile_fault =
      ReadSystemProfile(std::move(profile_file), ProfileReader::kStrict, run.ProfileName.view(),
                        state.key, state.connection);
  // A strict reading ends the run on any profile fault, before the library is loaded or anything
  // is logged.
  if (profile_fault) return ErrorExit(state.output, out, *profile_fault);
  // Sets the progress subject so a timeout can name the system.
  state.progress.SetSubject(state.connection.Destination.view());
  WriteLog(run, state, "program started", run.program_path);
  std::optional<std::string> missing = InstallEnvironment(run, state, out);
  if (missing) return ErrorExit(state.output, out, *missing);
  WriteLog(run, state, "RfcEnvironment called", "");
  state.output.OutputBuffer.Clear();
  state.status = RunStatus::kErr;
  if (run.ConsoleReport) PrintSingleReportLines(run, state.connection, out);

  std::string refusal;
  state.rfc.RfcHandle = OpenConnection(run, state, out, &refusal);
  if (state.rfc.RfcHandle == 0) {
    // Used when the connection was refused without a message of its own.
    if (refusal.empty()) {
      refusal = "Error 1011: RFC-Open for " + state.connection.Destination.str() + " failed !";
    }
    // SystemEnding cuts the message and closes the connection after the error document is printed.
    return ErrorExit(state.output, out, refusal, SystemEnding(state));
  }
  CheckFault fault = CheckSystem(run, state);
  if (fault == CheckFault::kFailedStep) return FailedStepEnding(run, state, out);
  if (fault == CheckFault::kNotDb4) {
    return ErrorExit(state.output, out, kDatabaseMismatch, SystemEnding(state));
  }
  MeasureSizes(run, state);
  // Closed before the status is checked, so a failed sizing also leaves the connection closed.
  CloseConnection(state.rfc, state.progress);
  if (state.status != RunStatus::kOk) return FailedStepEnding(run, state, out);

  PrintOutputBuffer(state.output, out);
  // The trace file is removed only after a successful measurement; failed steps keep it for their
  // remark.
  RemoveRegularFile(run.paths, kTraceFile);
  if (run.ConsoleReport) PrintReportLine(ClosingText(TimeText()), out);
  return Outcome::End(0);
}

Outcome RunMultiSystem(const RunTexts& command_line, RunState& state, FilePtr listing_file,
                       std::FILE* out) {
  // The opened listing file is closed at once; ReadServerListing reads from the paths and names in
  // source instead.
  listing_file.reset();
  ListingSource source{command_line.paths,
                       command_line.ProfilePath,
                       command_line.ProfileName.view(),
                       command_line.ParameterText.view(),
                       command_line.ParameterKeys.view(),
                       command_line.ItemId.view(),
                       command_line.second_argument};
  ListingTexts listing = ReadServerListing(source, state.allocation);
  if (listing.fault) return ErrorExit(state.output, out, *listing.fault);
  // Measurement runs on the listing's texts, so in a global run the allocation line's parameters
  // and item replace those of the command line.
  return MeasureListing(ListingRunTexts(command_line, listing), state, out);
}
