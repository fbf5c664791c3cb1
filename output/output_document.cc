/*
 * Shapes the text in Output's buffer for each output mode and prints it, settling between the run
 * and a watchdog which of them prints last. The framing writers are meant to be called in the
 * order OpenDocument, OpenMessageText, AppendMessageText, CloseMessageText, CloseDocument. They
 * use XML elements for the XML family and "# " lines otherwise. WriteErrorDocument replaces
 * whatever was built, leaving out "<Prtg>" when PrintOpening already printed one.
 * PrintOutputBuffer claims the final words through FinalWords before writing.
 */
#include "output/output_document.h"

#include <chrono>
#include <string>
#include <thread>

#include "base/stream_lock.h"
#include "base/text.h"

namespace {

constexpr std::string_view kPrtgLine = "<Prtg>\n";
constexpr std::string_view kErrorOpening = "<Error>1</Error>\n<Text>";
constexpr std::string_view kErrorClosing = "</Text>\n</Prtg>\n";
// The whole error document, with a message at PRTG's limit, must fit the output buffer, so
// AssignCut never cuts its closing tags.
static_assert(kPrtgLine.size() + kErrorOpening.size() + kPrtgTextLimit + kErrorClosing.size() <
              decltype(Output::OutputBuffer)::kCapacity);

// The escaped message, cut at a character boundary so that at most `room`
// characters result (an entity is never split).
std::string EscapeWithin(std::string_view message, std::size_t room) {
  std::string escaped;
  for (char c : message) {
    // Escaping one character at a time yields each piece either as one character or as a whole
    // entity. With room 2000 and 1999 'x' followed by '&', the five-character "&amp;" would reach
    // 2004, so it is dropped.
    std::string piece = EscapeXml(std::string_view(&c, 1));
    if (escaped.size() + piece.size() > room) break;
    escaped += piece;
  }
  return escaped;
}

}  // namespace

std::optional<OutputMode> OutputModeNamed(std::string_view name) {
  for (OutputMode mode : {OutputMode::kExeXml, OutputMode::kVantrel, OutputMode::kMirabel,
                          OutputMode::kTessaryn, OutputMode::kCorvane}) {
    if (OutputModeName(mode) == name) return mode;
  }
  return std::nullopt;
}

std::string_view OutputModeName(OutputMode mode) {
  switch (mode) {
    case OutputMode::kExeXml:
      return "EXEXML";
    case OutputMode::kVantrel:
      return "Vantrel";
    case OutputMode::kMirabel:
      return "Mirabel";
    case OutputMode::kTessaryn:
      return "Tessaryn";
    case OutputMode::kCorvane:
      return "Corvane";
  }
  // Reached only for a value outside the enumerators, since the switch names every one.
  return "";
}

bool IsXmlFamily(OutputMode mode) {
  return mode == OutputMode::kExeXml || mode == OutputMode::kVantrel ||
         mode == OutputMode::kMirabel;
}

bool PrtgOpen(const Output& output) {
  return output.printed == Printed::kOpening && IsXmlFamily(output.mode);
}

void OpenDocument(Output& output) {
  output.OutputBuffer.Clear();
  // Only the XML family has an opening element; the other modes start from an empty buffer.
  if (IsXmlFamily(output.mode)) output.OutputBuffer.AppendCut("\n<Prtg>\n");
}

void OpenMessageText(Output& output) {
  output.OutputBuffer.AppendCut(IsXmlFamily(output.mode) ? "\n<Text>" : "\n# ");
}

void CloseMessageText(Output& output, const ParameterKeywords& keywords) {
  if (IsXmlFamily(output.mode)) {
    output.OutputBuffer.AppendCut("</Text>\n");
  } else if (output.mode == OutputMode::kCorvane && keywords.channel) {
    // Clearing drops everything built so far, the message included. A Corvane document with a
    // channel selector therefore ends up as CloseDocument's lone newline.
    output.OutputBuffer.Clear();
  }
}

void CloseDocument(Output& output) {
  output.OutputBuffer.AppendCut(IsXmlFamily(output.mode) ? "\n</Prtg>\n" : "\n");
}

void AppendMessageText(Output& output, std::string_view text) {
  if (IsXmlFamily(output.mode)) {
    output.OutputBuffer.AppendCut(EscapeXml(text));
  } else {
    output.OutputBuffer.AppendCut(text);
  }
}

void WriteErrorDocument(Output& output, std::string_view message) {
  // After PrintOpening in the XML family, "<Prtg>" is already on the stream, so the error goes
  // inside it rather than starting a second root.
  std::string document(PrtgOpen(output) ? "" : kPrtgLine);
  document += kErrorOpening;
  document += EscapeWithin(message, kPrtgTextLimit);
  document += kErrorClosing;
  output.OutputBuffer.AssignCut(document);
}

bool FinalWords::Claim(Speaker speaker) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first claimant keeps the words for good. Repeated claims by the same speaker still return
  // true.
  if (speaker_ == Speaker::kNobody) speaker_ = speaker;
  return speaker_ == speaker;
}

void ClaimFinalWords(const Output& output) {
  if (output.final_words == nullptr || output.final_words->Claim(FinalWords::Speaker::kRun)) {
    return;
  }
  // The watchdog holds the words and is ending the process, so the run waits here forever instead
  // of printing a second document.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void PrintOpening(Output& output, std::FILE* out) {
  // The watchdog reads `printed` under this same stream lock, so it sees the print and the state
  // change together.
  StreamLock lock(out);
  std::fprintf(out, "%s\n", output.OutputBuffer.c_str());
  // Out for certain before the run goes on: whatever ends the run later,
  // a crash's report included, goes after it.
  std::fflush(out);
  output.OutputBuffer.Clear();
  output.printed = Printed::kOpening;
}

void PrintOutputBuffer(Output& output, std::FILE* out, std::string_view trailer) {
  // Does not return if the watchdog has claimed first, so the run cannot write after it.
  ClaimFinalWords(output);
  std::fputs(output.OutputBuffer.c_str(), out);
  std::fwrite(trailer.data(), 1, trailer.size(), out);
  output.printed = Printed::kWhole;
}
