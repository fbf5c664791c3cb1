#include "driver/listed_system.h"

#include <algorithm>

#include "output/console_report.h"

NextListedSystem TakeListedSystem(const RunTexts& run, RunState& state) {
  state.allocation.AllocationFound = false;
  ++state.counters.systems;
  std::string name = TakeListingEntry(state.allocation.ServerListing);
  FilePtr profile = OpenForReading(run.paths, run.ProfileDir.str() + name);
  return {std::move(name), std::move(profile)};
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

Outcome CountListedSystem(const RunTexts& run, RunState& state, const ListedSystem& system,
                          const SystemMeasurement& measured, std::FILE* out) {
  if (!measured.kept_lines.empty()) std::fputs(measured.kept_lines.c_str(), out);
  if (measured.end == MeasurementEnd::kEndsRun) {
    return Outcome::Fail(measured.message);
  }
  ListingCounters& counters = state.counters;
  counters.last_sizing_failure =
      measured.end == MeasurementEnd::kSizingFailed ? measured.message : "";
  const std::string& host = system.own_host ? *system.own_host : state.carried_report_host;
  std::string text =
      SystemText(system.time, system.name, host, system.destination, system.sysnr, system.client);
  state.carried_report_host = measured.reported_host ? *measured.reported_host : host;

  bool usable = system.usable && measured.end != MeasurementEnd::kNotOpened;
  bool measured_ok = measured.end == MeasurementEnd::kMeasured;
  bool found = system.found;
  if (usable && measured_ok && found) {
    ++counters.processed;
    counters.highest_asp_used =
        std::max(counters.highest_asp_used, measured.sizes.storage.asp_used);
  } else {
    ++counters.failed;
  }
  std::string_view state_text = !usable || !measured_ok ? "Rfc Failure"
                                : !found                ? "Not Found"
                                                        : "Processed";
  if (run.keywords.console_report) PrintSystemState(text, state_text, out);
  return Outcome::GoOn();
}
