// Kestrelon: measures the DB4 database of SAP systems for PRTG Network
// Monitor. The whole run in one screen: command line, profile location, then
// the single-system or the multi-system run. Every step returns its Outcome;
// this function prints the error document of a failed one and ends the
// process with its exit code. The process ends elsewhere in three places
// only:
// - the library failure report (ReportRfcFailure, rfc/rfc_failure.cc) ends
//   it with exit code 1, from inside the RFC library when the library calls
//   it as its error handler, or when a local service of the library fails;
// - the watchdog of --timeout (driver/watchdog.cc) ends it with exit code 2
//   from its own thread when the run takes too long. The run's thread then
//   waits in ClaimFinalWords for the end and prints nothing more;
// - a crash (driver/crash_report.cc) ends it with exit code 2 and one error
//   document, from the signal handler or exception filter.
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/process_guard.h"
#include "driver/crash_report.h"
#include "driver/diagnosis.h"
#include "driver/measuring_child.h"
#include "driver/multi_system_run.h"
#include "driver/profile_location.h"
#include "driver/run_ending.h"
#include "driver/run_guard.h"
#include "driver/run_state.h"
#include "driver/single_system_run.h"
#include "driver/start_up.h"
#include "driver/watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;

// A core file of a crashing run would hold the clear password and the key
// for whoever may read the working directory, so the process asks for none.
void RefuseCoreFiles() {
#ifndef _WIN32
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
#endif
}

Outcome Run(int argc, char** argv, RunState& state, Clock::time_point started) {
  RunTexts run;
  Outcome outcome =
      StartUp(argc, argv, run, state.output, stdout, IsTerminal(stderr) ? stderr : nullptr);
  if (outcome.ended()) return outcome;
  // From here on the library may be loaded and called.
  InstallCrashReport(state.output);
  // Watches from here to the end of the run, which is when it goes.
  std::optional<Watchdog> watchdog;
  if (run.timeout_seconds > 0) {
    state.output.final_words = &state.final_words;
    watchdog.emplace(started + std::chrono::seconds(run.timeout_seconds), run.timeout_seconds,
                     state.output, state.progress, state.final_words, state.children, stdout);
  }
  if (run.diagnose) return RunDiagnosis(run, state, stdout);
  state.progress.Set(run.ProfileName.view(), "profile");
  FilePtr profile_file;
  std::vector<std::string> searched;
  outcome = LocateProfile(run, state.output.mode, profile_file, &searched);
  if (outcome.ended()) {
    if (!profile_file && run.keywords.console_report) PrintSearchedDirectories(searched, stdout);
    return outcome;
  }
  // From here on the run's texts stay as start-up and the location left them.
  const RunTexts& texts = run;
  return texts.MultiSystemRun ? RunMultiSystem(texts, state, std::move(profile_file), stdout)
                              : RunSingleSystem(texts, state, std::move(profile_file), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Clock::time_point started = Clock::now();
  OpenClosedStandardStreams();
  IgnoreSignalsOfFailedWrites();
  RefuseCoreFiles();
  // A process the run started to measure systems (--parallel): only when its
  // parent started it so. Typed by hand, the option is unknown like any other.
  if (argc == 2 && std::string_view(argv[1]).starts_with(kMeasuringChildOption)) {
    std::optional<ReportPipe> pipe =
        ReportPipe::Open(std::string_view(argv[1]).substr(kMeasuringChildOption.size()));
    if (pipe) return RunMeasuringChild(*pipe);
  }
  RunState state;
  Outcome outcome = RunGuarded(
      [&] {
        state.key = AssemblePasswordKey();
        return Run(argc, argv, state, started);
      },
      state.output);
  return EndRun(outcome, state.output, stdout, stderr);
}
