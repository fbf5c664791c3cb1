/*
 * Gathers labelled facts about what a run would use, in a fixed order, and writes them as one XML
 * document or as aligned plain lines. DiagnoseRun adds the program, version and key facts, then
 * calls the helpers here, each appending to the shared Diagnosis and setting library_loaded or
 * profile_readable. The profile step goes through the same location and reading as a real run,
 * filling state.connection or state.allocation. RunDiagnosis joins gathering and writing.
 */
#include "driver/diagnosis.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/text.h"
#include "driver/multi_system_run.h"
#include "driver/profile_location.h"
#include "output/channel_writer.h"
#include "output/console_report.h"
#include "profile/key_kind.h"
#include "profile/server_listing.h"
#include "profile/system_profile.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_library.h"

namespace {

constexpr int kLabelWidth = 18;

std::string WorkingDirectoryText() {
  std::error_code error;
  // The error_code overload of current_path does not throw; a failure becomes the fact's text
  // instead of a path.
  std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? "(not known: " + error.message() + ")" : PathText(directory);
}

std::string JoinedDirectories(const std::vector<std::string>& directories) {
  std::string joined;
  for (const std::string& directory : directories) {
    if (!joined.empty()) joined += " | ";
    joined += SearchedDirectoryText(directory);
  }
  return joined;
}

// The library the run would load, its kind, path and version; or why it
// does not load.
void DiagnoseLibrary(const RunTexts& run, Diagnosis& diagnosis) {
  LoadedRfcLibrary library;
  // LoadRfcLibrary returns a fault text or nothing. On a fault only that text is recorded,
  // library_loaded stays false and no version fact follows.
  std::optional<std::string> fault = LoadRfcLibrary(run.rfc_library, library);
  if (fault) {
    diagnosis.facts.push_back({"RFC library", *fault});
    return;
  }
  diagnosis.library_loaded = true;
  const bool netweaver = library.kind == RfcLibraryKind::kNetWeaver;
  diagnosis.facts.push_back(
      {"RFC library", std::string(netweaver ? "NetWeaver " : "classic ") + library.path});
  std::string version = RfcLibraryVersion(library);
  // An empty version text is taken to mean the classic library, which has no call for it.
  diagnosis.facts.push_back(
      {"Library version", version.empty() ? "(the classic library has no call for it)" : version});
}

// The path file, where the mode reads it.
void DiagnosePathFile(const RunTexts& run, OutputMode mode, Diagnosis& diagnosis) {
  // Whether the path file is read depends on the run and the mode. A "Path file" fact is recorded
  // either way.
  if (!SearchesPrtgDirectories(run, mode)) {
    diagnosis.facts.push_back(
        {"Path file", "not read: the profile is taken from the typed or the working directory"});
    return;
  }
  std::optional<std::string> directory = PathFileDirectory(run.paths);
  diagnosis.facts.push_back(
      {"Path file", directory ? std::string(kPathFile) + " names " + *directory
                              : std::string(kPathFile) +
                                    " is not there: the standard PRTG directories are searched"});
}

// The profile's values that tell which system it names, never its logon.
std::string SystemNamed(const ConnectionParameters& profile) {
  return "reads cleanly: destination " + profile.Destination.str() + ", host " +
         profile.Hostname.str() + ", system number " + profile.Sysnr.str() + ", client " +
         profile.Client.str();
}

void DiagnoseSystemProfile(const RunTexts& run, RunState& state, FilePtr profile_file,
                           Diagnosis& diagnosis) {
  // The strict reader fills state.key and state.connection. Its fault text replaces the summary,
  // and the destination-file fact is added only when the profile read without a fault.
  std::optional<std::string> fault =
      ReadSystemProfile(std::move(profile_file), ProfileReader::kStrict, run.ProfileName.view(),
                        state.key, state.connection);
  diagnosis.facts.push_back({"Profile check", fault ? *fault : SystemNamed(state.connection)});
  diagnosis.profile_readable = !fault;
  if (fault) return;
  const std::string destination_file = DestinationFileName(state.connection);
  diagnosis.facts.push_back(
      {"Destination file",
       CanOpen(run.paths, destination_file)
           ? destination_file + " in the working directory: the open goes through it"
           : destination_file + " is not in the working directory: the open uses the profile"});
}

void DiagnoseListing(const RunTexts& run, RunState& state, Diagnosis& diagnosis) {
  ListingTexts listing = ReadServerListing(ListingSourceOf(run), state.allocation);
  diagnosis.profile_readable = !listing.fault;
  if (listing.fault) {
    diagnosis.facts.push_back({"Listing check", *listing.fault});
    return;
  }
  std::string_view names = state.allocation.ServerListing.view();
  // The number listed is the count of '#' characters in the listing text; no listed profile is
  // opened here.
  diagnosis.facts.push_back(
      {"Listing check", "reads cleanly: " + std::to_string(std::ranges::count(names, '#')) +
                            " profiles listed (each is read when the run measures it)"});
}

// Where the profile (or listing) is, or why it is not found, and how it
// reads.
void DiagnoseProfile(RunTexts& run, RunState& state, Diagnosis& diagnosis) {
  const std::string label = run.MultiSystemRun ? "Listing" : "Profile";
  FilePtr profile_file;
  std::vector<std::string> searched;
  Outcome located = LocateProfile(run, state.output.mode, profile_file, &searched);
  // A location that ends the run records its error text. The searched directories are added only
  // when no file was opened at all.
  if (located.ended()) {
    diagnosis.facts.push_back({label, located.error_message().value_or("")});
    if (!profile_file) diagnosis.facts.push_back({"Searched", JoinedDirectories(searched)});
    return;
  }
  diagnosis.facts.push_back({label, "found: " + run.ProfilePath});
  if (run.MultiSystemRun) {
    // The listing is read through ListingSourceOf(run), not through this handle, so the handle is
    // released first.
    profile_file.reset();
    DiagnoseListing(run, state, diagnosis);
  } else {
    DiagnoseSystemProfile(run, state, std::move(profile_file), diagnosis);
  }
}

// The facts as one text for PRTG, cut so that its escaped form stays within
// what PRTG takes of a text.
std::string FactsText(const Diagnosis& diagnosis) {
  std::string text = "Kestrelon diagnosis";
  for (const DiagnosisFact& fact : diagnosis.facts) {
    text += "; " + fact.label + ": " + fact.value;
  }
  while (EscapeXml(text).size() > kPrtgTextLimit) text.resize(text.size() * 9 / 10);
  return text;
}

// The value is "1" or "0" and min_error is "1", so a false flag falls below the minimum and shows
// error_message.
Channel FlagChannel(std::string_view name, bool set, std::string_view error_message) {
  return {.name = name,
          .value = set ? "1" : "0",
          .prtg_unit = PrtgUnit::kCount,
          .limits = {.min_error = "1", .error_message = error_message}};
}

void WriteDiagnosisDocument(const Diagnosis& diagnosis, const RunTexts& run, Output& output) {
  // The message text is opened, filled and closed before any channel is written, and the document
  // is closed last.
  OpenDocument(output);
  OpenMessageText(output);
  AppendMessageText(output, FactsText(diagnosis));
  CloseMessageText(output, run.keywords);
  WriteChannel(output, run.keywords,
               FlagChannel("RFC Library Loaded", diagnosis.library_loaded,
                           "The RFC library does not load (see the text)"));
  WriteChannel(output, run.keywords,
               FlagChannel("Profile Readable", diagnosis.profile_readable,
                           "The profile is not found or does not read cleanly (see the text)"));
  CloseDocument(output);
}

}  // namespace

// The library is loaded before the profile is looked for, and the facts keep this order in both
// output forms.
Diagnosis DiagnoseRun(RunTexts& run, RunState& state) {
  Diagnosis diagnosis;
  diagnosis.facts.push_back({"Program", ProgramDirectoryText()});
  diagnosis.facts.push_back(
      {"Version",
       std::string(kProgramName) + " " + std::string(kProgramVersion) + std::string(kKeyKindNote)});
  diagnosis.facts.push_back({"Password key", kDevelopmentKeyBuild
                                                 ? "the development key: not for a probe"
                                                 : "the key given when the program was built"});
  DiagnoseLibrary(run, diagnosis);
  diagnosis.facts.push_back({"Working directory", WorkingDirectoryText()});
  DiagnosePathFile(run, state.output.mode, diagnosis);
  DiagnoseProfile(run, state, diagnosis);
  return diagnosis;
}

void WriteDiagnosis(const Diagnosis& diagnosis, const RunTexts& run, Output& output,
                    std::FILE* out) {
  // In the XML family the document is built in output's buffer and printed from it. Otherwise each
  // fact gets a line with its label padded to kLabelWidth, then the two flags as yes or no.
  if (IsXmlFamily(output.mode)) {
    WriteDiagnosisDocument(diagnosis, run, output);
    PrintOutputBuffer(output, out);
    return;
  }
  for (const DiagnosisFact& fact : diagnosis.facts) {
    PrintLabelledLine(fact.label, 0, kLabelWidth, fact.value, out);
  }
  PrintLabelledLine("RFC library loaded", 0, kLabelWidth, diagnosis.library_loaded ? "yes" : "no",
                    out);
  PrintLabelledLine("Profile readable", 0, kLabelWidth, diagnosis.profile_readable ? "yes" : "no",
                    out);
}

Outcome RunDiagnosis(RunTexts& run, RunState& state, std::FILE* out) {
  WriteDiagnosis(DiagnoseRun(run, state), run, state.output, out);
  return Outcome::End(0);
}
