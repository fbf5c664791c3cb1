#include "driver/crash_report.h"

#include <string>

#include "base/process_guard.h"
#include "output/messages.h"

namespace {

// Stands for the fault's name while the documents are prepared.
constexpr std::string_view kFaultPlaceholder = "@FAULT@";

// The error document around the fault's name, before and after it: whole,
// and as it goes inside an opened document. Prepared before any crash,
// since a signal handler may not build texts.
struct CrashDocuments {
  std::string whole_before;
  std::string inside_before;
  std::string after;
};

CrashDocuments g_documents;
const Output* g_output = nullptr;

// The error document for `output`'s mode and what it has printed, split at
// the fault's name.
std::pair<std::string, std::string> SplitDocument(OutputMode mode, Printed printed) {
  Output scratch;
  scratch.mode = mode;
  scratch.printed = printed;
  WriteErrorDocument(scratch, MessageText(Message::kCrashed, {kFaultPlaceholder}));
  std::string_view document = scratch.OutputBuffer.view();
  std::size_t at = document.find(kFaultPlaceholder);
  return {std::string(document.substr(0, at)),
          std::string(document.substr(at + kFaultPlaceholder.size()))};
}

void ReportCrash(const char* fault) {
  // A document that is out whole stays the run's one document.
  if (g_output == nullptr || g_output->printed == Printed::kWhole) return;
  WriteStandardOutputRaw(PrtgOpen(*g_output) ? g_documents.inside_before
                                             : g_documents.whole_before);
  WriteStandardOutputRaw(fault);
  WriteStandardOutputRaw(g_documents.after);
}

}  // namespace

void InstallCrashReport(const Output& output) {
  auto [whole_before, after] = SplitDocument(output.mode, Printed::kNothing);
  g_documents = {std::move(whole_before), SplitDocument(output.mode, Printed::kOpening).first,
                 std::move(after)};
  g_output = &output;
  InstallFatalFaultReport(ReportCrash);
}
