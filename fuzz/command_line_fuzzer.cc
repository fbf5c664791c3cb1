// Fuzzes the command line: the input, split at zero bytes into at most five
// arguments after the program name (options included), read by StartUp; a
// multi-system run also prints its start report.
#include <string>
#include <vector>

#include "base/text.h"
#include "driver/run_ending.h"
#include "driver/start_up.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CommandLine line = CommandLineOf(AsText(data, size));
  RunTexts run;
  Output output;
  Outcome outcome = StartUp(line.argc(), line.argv.data(), run, output, NullStream());
  if (outcome.ended()) {
    Require(outcome.exit_code() == 0 || outcome.exit_code() == 2);
    Require(EndRun(outcome, output, NullStream()) == outcome.exit_code());
    if (outcome.exit_code() == 2) RequireErrorDocument(output.OutputBuffer.view());
    return 0;
  }
  // The directory split leaves a separator ("\\" or "/") in the name only
  // at its start.
  std::size_t separator = run.ProfileName.view().find_last_of("\\/");
  Require(separator == std::string_view::npos || (separator == 0 && run.ProfileDir.empty()));
  Require(run.ProfileDir.empty() || run.ProfileDir.view().back() == '\\' ||
          run.ProfileDir.view().back() == '/');
  Require(run.ParameterKeys == UpperCase(run.ParameterText.view()));
  if (run.MultiSystemRun) {
    Require(run.ProfileName == "SAP Quadrant.Gbl" || run.ProfileName == "Quadrant.Prf");
    run.keywords.console_report = true;
    PrintStartReport(run, output, NullStream());
  }
  return 0;
}
