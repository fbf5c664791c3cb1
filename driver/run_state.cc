#include "driver/run_state.h"

#include "collect/classic_operations.h"
#include "rfc/rfc_library.h"

std::optional<std::string> LoadLibraryOnce(const RunTexts& run, RunState& state, std::FILE* out) {
  if (state.library) return std::nullopt;
  std::optional<std::string> missing = LoadRfcLibrary(run.rfc_library, state.rfc.library);
  if (missing) return missing;
  state.library = std::make_unique<ClassicOperations>(
      CallContext{state.rfc, state.structures, run.paths, run.ParameterKeys.view(), state.failure,
                  state.progress});
  FailureRelay relay = state.failure.relay;
  state.failure = FailureReportFor(state.library.get(), state.output, out, run.ConsoleReport);
  state.failure.relay = relay;
  return std::nullopt;
}

ConnectionContext ConnectionContextOf(const RunTexts& run, std::FILE* out, Progress& progress) {
  ConnectionContext context{run.paths, run.ParameterText.view(), run.ParameterKeys.view(), out,
                            run.ConsoleReport};
  context.progress = &progress;
  return context;
}
