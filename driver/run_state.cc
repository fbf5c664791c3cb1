/*
 * Loads the RFC library once per run, building the operations object for the kind of library
 * found, and gathers what a connection needs from the run's texts.
 */
#include "driver/run_state.h"

#include "collect/classic_operations.h"
#include "collect/netweaver_operations.h"
#include "rfc/rfc_library.h"

std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state, std::FILE* out) {
  if (state.library) return std::nullopt;
  LoadedRfcLibrary loaded;
  std::optional<std::string> missing = LoadRfcLibrary(run.rfc_library, loaded);
  if (missing) return missing;
  CallContext call{state.rfc,           state.structures, run.paths,
                   run.keywords.syslog, state.failure,    state.progress};
  if (loaded.kind == RfcLibraryKind::kNetWeaver) {
    state.library = std::make_unique<NetWeaverOperations>(loaded.netweaver, call);
  } else {
    // The classic library goes into the session that the call context shares; the NetWeaver
    // operations take theirs directly.
    state.rfc.library = loaded.classic;
    state.library = std::make_unique<ClassicOperations>(call);
  }
  // Rebuilding the failure report would drop a relay set earlier, so the relay is saved and put
  // back.
  FailureRelay relay = state.failure.relay;
  state.failure =
      FailureReportFor(state.library.get(), state.output, out, run.keywords.console_report);
  state.failure.relay = relay;
  return std::nullopt;
}

ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out, Progress& progress,
                                      std::string_view profile_name) {
  return {run.paths, run.keywords, out,         run.keywords.console_report,
          nullptr,   &progress,    profile_name};
}
