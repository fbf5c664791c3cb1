#include "driver/run_state.h"

#include "collect/classic_operations.h"
#include "rfc/rfc_library.h"

std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state, std::FILE* out) {
  if (state.library) return std::nullopt;
  std::optional<std::string> missing = LoadRfcLibrary(run.rfc_library, state.rfc.library);
  if (missing) return missing;
  state.library = std::make_unique<ClassicOperations>(CallContext{
      state.rfc, state.structures, run.paths, run.keywords.syslog, state.failure, state.progress});
  FailureRelay relay = state.failure.relay;
  state.failure =
      FailureReportFor(state.library.get(), state.output, out, run.keywords.console_report);
  state.failure.relay = relay;
  return std::nullopt;
}

ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out, Progress& progress) {
  ConnectionContext context{run.paths, run.keywords, out, run.keywords.console_report};
  context.progress = &progress;
  return context;
}
