#include "driver/multi_system_run.h"

#include <string>

#include "base/text.h"
#include "collect/storage_figures.h"
#include "driver/parallel_run.h"
#include "driver/sequential_run.h"
#include "driver/start_up.h"
#include "output/channel_writer.h"
#include "output/console_report.h"

namespace {

// The summary's channels in the XML family: the counts, with limits that
// make PRTG warn of any failed system or missing profile and set the sensor
// down when no system was processed; with ",STORAGE" the highest share of a
// system ASP in use.
void WriteSummaryChannels(const RunTexts& run, const ListingCounters& counters, Output& output) {
  const std::string systems = std::to_string(counters.systems);
  const std::string processed = std::to_string(counters.processed);
  const std::string failed = std::to_string(counters.failed);
  const std::string missing = std::to_string(counters.ProfilesMissing());
  const ParameterKeywords& keywords = run.keywords;
  WriteChannel(output, keywords,
               {.name = "Systems", .value = systems, .prtg_unit = PrtgUnit::kCount});
  WriteChannel(output, keywords,
               {.name = "Processed",
                .value = processed,
                .prtg_unit = PrtgUnit::kCount,
                .limits = {.min_error = "1", .error_message = "No listed system was processed"}});
  WriteChannel(output, keywords,
               {.name = "Failed",
                .value = failed,
                .prtg_unit = PrtgUnit::kCount,
                .limits = {.max_warning = "0", .warning_message = "A listed system failed"}});
  WriteChannel(output, keywords,
               {.name = "Profiles Missing",
                .value = missing,
                .prtg_unit = PrtgUnit::kCount,
                .limits = {.max_warning = "0",
                           .warning_message = "The profile of a listed system is missing"}});
  if (keywords.storage) {
    const std::string highest = AspText(counters.highest_asp_used);
    WriteChannel(output, keywords, AspChannel("Highest System ASP Used", highest));
  }
}

// "(***) ITEM: NoSystems=N, Processed=N, Failed=N" in the document's frame,
// after the message of the last system's failed sizing, if any, and in the
// XML family the summary's channels.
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
  if (IsXmlFamily(output.mode)) WriteSummaryChannels(run, counters, output);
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

ListingSource ListingSourceOf(const RunTexts& command_line) {
  return {command_line.paths,
          command_line.ProfilePath,
          command_line.ProfileName.view(),
          command_line.ParameterText.view(),
          command_line.ParameterKeys.view(),
          command_line.ItemId.view(),
          command_line.second_argument};
}

Outcome RunMultiSystem(const RunTexts& command_line, RunState& state, FilePtr listing_file,
                       std::FILE* out) {
  listing_file.reset();
  ListingTexts listing = ReadServerListing(ListingSourceOf(command_line), state.allocation);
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
