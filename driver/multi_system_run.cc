#include "driver/multi_system_run.h"

#include <string>

#include "base/text.h"
#include "driver/parallel_run.h"
#include "driver/sequential_run.h"
#include "driver/start_up.h"
#include "output/console_report.h"

namespace {

// "(***) ITEM: NoSystems=N, Processed=N, Failed=N" in the document's frame,
// after the message of the last system's failed sizing, if any.
void WriteSummary(const RunTexts& run, const ListingCounters& counters, Output& output) {
  // In the XML family that message stands inside the document, so it is
  // escaped like every other text there.
  const std::string& leftover = counters.last_sizing_failure;
  output.OutputBuffer.AssignCut(IsXmlFamily(output.mode) ? EscapeXml(leftover) : leftover);
  OpenMessageText(output);
  AppendMessageText(output, "(***) " + run.ItemId.str() +
                                ": NoSystems=" + std::to_string(counters.systems) +
                                ", Processed=" + std::to_string(counters.processed) +
                                ", Failed=" + std::to_string(counters.failed));
  CloseMessageText(output, run.keywords);
  CloseDocument(output);
}

// The run's texts once the listing is read: in a global run the allocation
// line's parameters and item replace those of the command line.
RunTexts ListingRunTexts(const RunTexts& command_line, const ListingTexts& listing) {
  RunTexts run = command_line;
  run.ParameterText = listing.ParameterText;
  run.ParameterKeys = listing.ParameterKeys;
  run.ItemId = listing.ItemId;
  // Console report lines are asked for on the command line only: the start
  // report has printed them already.
  bool console_report = command_line.keywords.console_report;
  run.keywords = ReadKeywords(run.ParameterText.view(), run.ParameterKeys.view());
  run.keywords.console_report = console_report;
  return run;
}

}  // namespace

Outcome RunMultiSystem(const RunTexts& command_line, RunState& state, FilePtr listing_file,
                       std::FILE* out) {
  listing_file.reset();
  ListingSource source{command_line.paths,
                       command_line.ProfilePath,
                       command_line.ProfileName.view(),
                       command_line.ParameterText.view(),
                       command_line.ParameterKeys.view(),
                       command_line.ItemId.view(),
                       command_line.second_argument};
  ListingTexts listing = ReadServerListing(source, state.allocation);
  if (listing.fault) return Outcome::Fail(*listing.fault);
  // Lives as long as the run: the library's operations read its keys.
  const RunTexts run = ListingRunTexts(command_line, listing);

  PrintStartReport(run, state.output, out);
  Outcome measured = run.parallel > 1 ? MeasureListingInParallel(run, state, out)
                                      : MeasureListingOneAfterAnother(run, state, out);
  if (measured.ended()) return measured;

  WriteSummary(run, state.counters, state.output);
  PrintOutputBuffer(state.output, out, "\n");
  if (run.keywords.console_report) PrintReportLine(ClosingText(TimeText()), out);
  return Outcome::End(0);
}
