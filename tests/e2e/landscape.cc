#include "tests/e2e/landscape.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "tests/e2e/expected_output.h"
#include "tests/e2e/sample_files.h"

namespace {

/// "key = value", or "key = |value" when the stand-in would otherwise drop
/// blanks at the ends of the value.
std::string SettingLine(const std::string& key, const std::string& value) {
  // An empty value, or one with a blank at either end, is written behind "|": " x" gives "key = |
  // x" and "" gives "key = |".
  bool keep_blanks = value.empty() || value.front() == ' ' || value.back() == ' ';
  return key + " = " + (keep_blanks ? "|" : "") + value + "\n";
}

// One output channel: its printed name and the ChannelValues member that holds its value.
struct Channel {
  const char* name;
  // Pointer to member, read as values.*value, so one loop can visit all four fields.
  std::string ChannelValues::*value;
};

// The order of this array is the order of the Result blocks in XmlMeasurement, matching
// kExampleXml.
constexpr Channel kChannels[] = {
    {"DB-Table Sizes", &ChannelValues::tables},
    {"Prim.Key Sizes", &ChannelValues::primary_keys},
    {"Index Sizes", &ChannelValues::indexes},
    {"DBase Size", &ChannelValues::total},
};

}  // namespace

// Settings are only appended, never replaced, so a key set twice is written twice, in order.
SimSystem& SimSystem::Set(std::string_view key, std::string_view value) {
  settings_.emplace_back(std::string(key), std::string(value));
  return *this;
}

std::string SimSystem::Text() const {
  // The section header comes first, then one line per setting in the order Set was called.
  std::string text = "[system " + sid_ + "]\n";
  for (const auto& [key, value] : settings_) text += SettingLine(key, value);
  return text;
}

SimSystem ReachableSystem() {
  SimSystem system("PRD");
  // The host, system number and gateway values are the ones the usable profile uses, so both
  // connection modes reach this system.
  system.Set("host", "sapprd")
      .Set("sysnr", "00")
      .Set("gwhost", "sapgw")
      .Set("gwservice", "sapgw00")
      .Set("client", "100")
      .Set("user", "MONITOR")
      .Set("password", "secret");
  return system;
}

// Top-level settings are also only appended, and are written before any system section.
LandscapeText& LandscapeText::Set(std::string_view key, std::string_view value) {
  settings_.emplace_back(std::string(key), std::string(value));
  return *this;
}

LandscapeText& LandscapeText::Add(const SimSystem& system) {
  systems_.push_back(system);
  return *this;
}

std::string LandscapeText::Text() const {
  // The journal is always switched on, so every run leaves a journal for CallSequence and
  // ConnectionEvents to read.
  std::string text = "journal = on\n";
  for (const auto& [key, value] : settings_) text += SettingLine(key, value);
  // Each section is preceded by an empty line separating it from what came before.
  for (const SimSystem& system : systems_) text += "\n" + system.Text();
  return text;
}

HostFile LandscapeWith(const SimSystem& system) { return LandscapeText().Add(system).File(); }

std::string SapRfcEntry(std::string_view destination, std::string_view host,
                        std::string_view sysnr) {
  return "DEST=" + std::string(destination) + "\nTYPE=A\nASHOST=" + std::string(host) +
         "\nSYSNR=" + std::string(sysnr) + "\n";
}

// The path is the work directory plus "SapRfc." and the destination, e.g. destination PRD gives
// kWorkDir + "SapRfc.PRD".
HostFile DestinationFile(std::string_view destination, std::string_view content) {
  return {std::string(kWorkDir) + "SapRfc." + std::string(destination), std::string(content)};
}

std::string LinesByPrefix(std::string_view text, std::initializer_list<std::string_view> prefixes,
                          bool keep) {
  std::string lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A final line without "\n" runs to the end of text and is still included.
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    bool matches = false;
    // A line matches if it starts with any one of the prefixes. No prefixes means no line matches.
    for (std::string_view prefix : prefixes) matches = matches || line.starts_with(prefix);
    // keep=true collects matching lines, and keep=false collects the rest; each line keeps its own
    // line end.
    if (matches == keep) lines += line;
    at = end;
  }
  return lines;
}

std::string JournalLines(std::string_view journal, std::initializer_list<std::string_view> calls) {
  return LinesByPrefix(journal, calls, true);
}

std::string SortedLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  // Byte-wise sort of whole lines including their line ends, so the result does not depend on the
  // order the run wrote them.
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

HostFile PrtgProfile(std::string content) {
  return {std::string(kProgramFilesDir) + "PRD.P00", std::move(content)};
}

HostFile WorkProfile(std::string content) {
  return {std::string(kWorkDir) + "PRD.P00", std::move(content)};
}

std::string RunWithFiles::File(std::string_view path) const {
  auto found = left.find(std::string(path));
  // A file the run did not leave reads as "", the same as an empty file; Has() tells the two
  // apart.
  return found == left.end() ? "" : found->second;
}

RunWithFiles RunKeepingRfcFiles(const std::vector<HostFile>& files,
                                const std::vector<std::string>& arguments) {
  RunWithFiles run;
  // Only these four files are copied into run.left after the run; all others are dropped.
  run.result = RunProgramKeepingFiles(files, arguments,
                                      {std::string(kJournalFile), std::string(kTraceFile),
                                       std::string(kSapRfcIniFile), std::string(kRunLogFile)},
                                      &run.left);
  return run;
}

namespace {

// The lines of `text`, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view rest = text; !rest.empty();) {
    std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    // A trailing "\n" leaves rest empty, so "a\nb\n" gives {"a", "b"} with no empty last entry.
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
  }
  return lines;
}

// The quoted text after `key` in a journal line ("name=\"X\"" gives X).
std::string QuotedAfter(std::string_view line, std::string_view key) {
  std::size_t at = line.find(key);
  // "?" marks a line without the key, so a missing name shows up in the compared text.
  if (at == std::string_view::npos) return "?";
  at += key.size();
  std::size_t end = line.find('"', at);
  // Without a closing quote, the rest of the line is taken.
  return std::string(line.substr(at, end == std::string_view::npos ? end : end - at));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CallSequence(std::string_view journal) {
  std::string sequence;
  for (std::string_view line : Lines(journal)) {
    // Close lines are copied whole, handle included.
    if (line.starts_with("RfcClose ")) {
      sequence += std::string(line) + "\n";
      continue;
    }
    // Every other kind of journal line is left out of the sequence.
    if (!line.starts_with("RfcCall ") && !line.starts_with("RfcReceive ")) continue;
    std::size_t name_at = line.find("function=\"");
    std::size_t result_at = line.rfind(" -> ");
    if (name_at == std::string_view::npos || result_at == std::string_view::npos) {
      // A call line missing its name or result is kept, marked, so the comparison fails visibly.
      sequence += "unreadable: " + std::string(line) + "\n";
      continue;
    }
    // Skips the 10 characters of `function="`.
    name_at += 10;
    std::size_t name_end = line.find('"', name_at);
    // Writes the first word, the function name, then everything from the last " -> " on. For
    // example, `RfcCall x function="F" -> 0` becomes `RfcCall F -> 0`.
    sequence += std::string(line.substr(0, line.find(' '))) + " " +
                std::string(line.substr(name_at, name_end - name_at)) +
                std::string(line.substr(result_at)) + "\n";
  }
  return sequence;
}

bool NetWeaverRuns() { return LibraryOfRuns() == StandInLibrary::kNetWeaver; }

std::string ByLibrary(std::string_view classic, std::string_view netweaver) {
  return std::string(NetWeaverRuns() ? netweaver : classic);
}

// The classic form names the destination, and the NetWeaver form names the host.
std::string OpenOf(std::string_view destination, std::string_view host) {
  return NetWeaverRuns() ? "RfcOpenConnection ASHOST=\"" + std::string(host) + "\""
                         : "RfcOpen dest=\"" + std::string(destination) + "\"";
}

std::string OpenFailureReason(std::string_view message) { return " - " + std::string(message); }

void ExpectCallSequence(std::string_view journal, std::string_view classic_sequence) {
  // With the classic library the whole short sequence must match exactly.
  if (!NetWeaverRuns()) {
    EXPECT_EQ(CallSequence(journal), classic_sequence);
    return;
  }
  std::vector<std::string> called;
  for (std::string_view line : Lines(classic_sequence)) {
    if (line.starts_with("RfcCall ")) {
      // Takes the function name after "RfcCall " (8 characters) up to the next blank.
      called.emplace_back(line.substr(8, line.find(' ', 8) - 8));
    }
  }
  std::vector<std::string> asked;
  int created = 0, destroyed = 0, opened = 0, closed = 0, closed_by_library = 0;
  for (std::string_view line : Lines(journal)) {
    const std::size_t arrow = line.rfind(" -> ");
    // The result is the text after the last " -> ", or empty when the line has none.
    const std::string_view result = arrow == std::string_view::npos ? "" : line.substr(arrow + 4);
    EXPECT_FALSE(line.find("mismatch") != std::string_view::npos) << line;
    if (line.starts_with("RfcGetFunctionDesc ")) asked.push_back(QuotedAfter(line, "name=\""));
    // Only results starting with a digit (a handle) count as created; failed creations are not
    // expected to be destroyed.
    if (line.starts_with("RfcCreateFunction ") && !result.empty() && IsDigit(result[0])) ++created;
    if (line.starts_with("RfcDestroyFunction ")) ++destroyed;
    if (line.starts_with("RfcOpenConnection ") && !result.empty() && IsDigit(result[0])) ++opened;
    if (line.starts_with("RfcCloseConnection ")) ++closed;
    // These three results are counted as connections the library closed itself, so no
    // RfcCloseConnection is expected for them.
    if (line.starts_with("RfcInvoke ") &&
        (result == "RFC_COMMUNICATION_FAILURE" || result == "RFC_ABAP_RUNTIME_FAILURE" ||
         result == "RFC_ABAP_MESSAGE")) {
      ++closed_by_library;
    }
  }
  EXPECT_EQ(asked, called) << journal;
  EXPECT_EQ(destroyed, created) << journal;
  // Opens and closes must balance exactly, so a connection closed both by the program and by the
  // library fails the check.
  EXPECT_EQ(closed + closed_by_library, opened) << journal;
}

std::string RfcErrorReport(std::string_view operation, std::string_view key,
                           std::string_view status, std::string_view message,
                           std::string_view internal_status) {
  return "RFC error\noperation/code  : " + std::string(operation) +
         "\nkey             : " + std::string(key) + "\nstatus          : " + std::string(status) +
         "\nmessage         : " + std::string(message) +
         "\ninternal status : " + std::string(internal_status) +
         "\n\n* Programm aborted...\n* Error at EoXput-File...\n";
}

std::string RfcErrorReport(std::string_view operation, std::string_view key,
                           std::string_view message, std::string_view internal_status) {
  // The status line repeats the operation text.
  return RfcErrorReport(operation, key, operation, message, internal_status);
}

std::string RfcErrorText(std::string_view operation, std::string_view key, std::string_view status,
                         std::string_view message, std::string_view internal_status) {
  return "RFC error - operation/code: " + std::string(operation) + " - key: " + std::string(key) +
         " - status: " + std::string(status) + " - message: " + std::string(message) +
         " - internal status: " + std::string(internal_status);
}

std::string RfcErrorText(std::string_view operation, std::string_view key, std::string_view message,
                         std::string_view internal_status) {
  return RfcErrorText(operation, key, operation, message, internal_status);
}

std::string ResultText(std::string_view destination, std::string_view dbsys, std::string_view date,
                       std::string_view time, std::string_view sysid) {
  // For example, ResultText("PRD", "DB4", "20240115", "083000", "PRD") gives "(PRD) Kestrelon:
  // Info=DB4,Date=20240115,Time=083000,Sid=PRD"; kDefaultText adds the trailing blanks through
  // sysid.
  return "(" + std::string(destination) + ") Kestrelon: Info=" + std::string(dbsys) +
         ",Date=" + std::string(date) + ",Time=" + std::string(time) + ",Sid=" + std::string(sysid);
}

std::string XmlMeasurement(std::string_view result_text, const ChannelValues& values,
                           std::string_view unit) {
  // The document starts with an empty line, and only the result text is escaped; the channel
  // values and unit go in as given.
  std::string document = "\n<Prtg>\n\n<Text>" + XmlEscaped(result_text) + "</Text>\n";
  for (const Channel& channel : kChannels) {
    document += std::string("\n<Result><Channel>") + channel.name +
                "</Channel>\n<Unit>Custom</Unit>\n<CustomUnit>" + std::string(unit) +
                "</CustomUnit>\n<Value>" + values.*channel.value + "</Value></Result>\n";
  }
  return document + "\n</Prtg>\n";
}

const std::string& DefaultDocument() {
  // Built on the first call and shared afterwards; all four channels are "0" in MByte.
  static const std::string document = XmlMeasurement(kDefaultText, {"0", "0", "0", "0"}, "MByte");
  return document;
}

// Unlike ReachableSystem, no gateway settings are set, so only host and system number locate this
// system.
SimSystem SystemAt(std::string sid, std::string_view host, std::string_view sysnr) {
  SimSystem system(std::move(sid));
  system.Set("host", host)
      .Set("sysnr", sysnr)
      .Set("client", "100")
      .Set("user", "MONITOR")
      .Set("password", "secret");
  return system;
}

namespace {

// ConnectionEvents of the NetWeaver stand-in's journal.
std::string NetWeaverConnectionEvents(std::string_view journal) {
  std::string events;
  // Maps each function handle from a successful RfcCreateFunction to its module name, for naming
  // later destroy failures.
  std::map<std::string, std::string, std::less<>> modules;  // by function number
  for (std::string_view line : Lines(journal)) {
    const std::size_t result_at = line.rfind(" -> ");
    if (result_at == std::string_view::npos) continue;
    const std::string result(line.substr(result_at + 4));
    // Both "RFC_OK" and "ok" count as success for the steps logged only on failure.
    const bool ok = result == "RFC_OK" || result == "ok";
    const auto word = [&line](std::string_view key) {
      std::size_t at = line.find(key);
      if (at == std::string_view::npos) return std::string();
      at += key.size();
      // Takes the value after key up to the next blank, or to the end of the line if there is
      // none.
      return std::string(line.substr(at, line.find(' ', at) - at));
    };
    if (line.starts_with("RfcOpenConnection ")) {
      // Every open is listed, whether it succeeded or failed.
      events += "RfcOpenConnection -> " + result + "\n";
    } else if (line.starts_with("RfcGetFunctionDesc ") && !ok) {
      events += "RfcGetFunctionDesc " + QuotedAfter(line, "name=\"") + " -> " + result + "\n";
    } else if (line.starts_with("RfcCreateFunction ")) {
      const std::string module = QuotedAfter(line, "desc=\"");
      // A failed creation is listed. A successful one is only recorded, so a destroy after it can
      // be named.
      if (result.starts_with("null")) {
        events += "RfcCreateFunction " + module + " -> " + result + "\n";
      } else {
        modules[result] = module;
      }
    } else if (line.starts_with("RfcInvoke ")) {
      events += "RfcInvoke " + QuotedAfter(line, "name=\"") + " -> " + result + "\n";
    } else if (line.starts_with("RfcMoveTo ") && !ok) {
      const std::string table = word("table=");
      // Keeps the part after the first "/". Without one, npos + 1 wraps to 0 and the whole name
      // stays.
      events += "RfcMoveTo " + table.substr(table.find('/') + 1) + " -> " + result + "\n";
    } else if (line.starts_with("RfcDestroyFunction ") && !ok) {
      // operator[] gives an empty name for a handle no creation recorded.
      events += "RfcDestroyFunction " + modules[word("function=")] + " -> " + result + "\n";
    } else if (line.starts_with("RfcCloseConnection ")) {
      events += "RfcCloseConnection handle=" + word("handle=") + "\n";
    }
  }
  return events;
}

}  // namespace

std::string ConnectionEvents(std::string_view journal) {
  if (NetWeaverRuns()) return NetWeaverConnectionEvents(journal);
  std::string events;
  for (std::string_view line : Lines(journal)) {
    std::size_t result_at = line.rfind(" -> ");
    // Unlike the NetWeaver branch, result keeps its leading " -> ", hence the comparisons with "
    // -> 1" and " -> null".
    std::string_view result = result_at == std::string_view::npos ? "" : line.substr(result_at);
    if (line.starts_with("RfcOpen ") || line.starts_with("RfcOpenEx ")) {
      events += std::string(line.substr(0, line.find(' '))) + std::string(result) + "\n";
    } else if (line.starts_with("RfcCall ") || line.starts_with("RfcReceive ")) {
      // Reuses CallSequence on the single line, so calls appear exactly as in CallSequence's form.
      events += CallSequence(std::string(line) + "\n");
    } else if (line.starts_with("RfcInstallStructure ") && result == " -> 1") {
      events += "RfcInstallStructure " + QuotedAfter(line, "name=\"") + " -> 1\n";
    } else if (line.starts_with("ItCreate ") && result == " -> null") {
      events += "ItCreate " + QuotedAfter(line, "name=\"") + " -> null\n";
    } else if (line.starts_with("ItGetLine ") && result == " -> null") {
      std::size_t line_at = line.find(" line=");
      // Copies the " line=N" part between the line number and the result.
      events += "ItGetLine " + QuotedAfter(line, "table=\"") +
                std::string(line.substr(line_at, result_at - line_at)) + " -> null\n";
    } else if (line.starts_with("ItDelete ") && result == " -> 1") {
      events += "ItDelete " + QuotedAfter(line, "table=\"") + " -> 1\n";
    } else if (line.starts_with("ErrorHandler ") || line.starts_with("RfcLastError ") ||
               line.starts_with("RfcClose ")) {
      events += std::string(line) + "\n";
    }
  }
  return events;
}

HostFile LandscapeOf(std::initializer_list<SimSystem> systems) {
  LandscapeText landscape;
  // Sections are added in the order the systems are listed, with no top-level settings beyond the
  // journal.
  for (const SimSystem& system : systems) landscape.Add(system);
  return landscape.File();
}
