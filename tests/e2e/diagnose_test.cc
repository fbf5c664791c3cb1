// --diagnose through the real program: what a run would use, as one PRTG
// document in the XML family and as plain lines in the other modes, with
// the program's and the library's real places, the working directory of the
// run, the profile search and how the profile reads; and that it never logs
// on and never shows the password.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "profile/key_kind.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

using Facts = std::vector<std::pair<std::string, std::string>>;

/// The facts every diagnosis begins with: the program, its key, the library
/// the runs load, and the working directory `work`.
Facts LeadingFacts(const std::string& work) {
  const bool netweaver = LibraryOfRuns() == StandInLibrary::kNetWeaver;
  const std::string classic_name = RunsWindowsProgram() ? "librfc32.dll" : "librfccm.so";
  return {
      {"Program", ProgramDirectorySeenByProgram()},
      {"Version", "Kestrelon Vers 4.3 / 29.08.22" + std::string(kKeyKindNote)},
      {"Password key", kDevelopmentKeyBuild ? "the development key: not for a probe"
                                            : "the key given when the program was built"},
      {"RFC library", netweaver ? "NetWeaver " + BesideProgramSeenByProgram(NetWeaverStandInName())
                                : "classic " + BesideProgramSeenByProgram(classic_name)},
      {"Library version", netweaver ? "7500.0.0 (rfcsim NetWeaver RFC stand-in 7500.0.0)"
                                    : "(the classic library has no call for it)"},
      {"Working directory", work},
  };
}

/// The document of the XML family: the facts in the text, then the two
/// channels.
std::string DiagnosisDocument(const Facts& facts, bool library_loaded, bool profile_readable) {
  std::string text = "Kestrelon diagnosis";
  for (const auto& [label, value] : facts) text += "; " + label + ": " + value;
  auto channel = [](std::string_view name, bool set, std::string_view message) {
    return "\n<Result><Channel>" + std::string(name) +
           "</Channel>\n<Unit>Count</Unit>\n<LimitMinError>1</LimitMinError>\n<LimitErrorMsg>" +
           std::string(message) + "</LimitErrorMsg>\n<LimitMode>1</LimitMode>\n<Value>" +
           (set ? "1" : "0") + "</Value></Result>\n";
  };
  return "\n<Prtg>\n\n<Text>" + XmlEscaped(text) + "</Text>\n" +
         channel("RFC Library Loaded", library_loaded,
                 "The RFC library does not load (see the text)") +
         channel("Profile Readable", profile_readable,
                 "The profile is not found or does not read cleanly (see the text)") +
         "\n</Prtg>\n";
}

/// The lines of the other modes: each fact, then the two flags.
std::string DiagnosisLines(const Facts& facts, bool library_loaded, bool profile_readable) {
  std::string lines;
  auto line = [&](std::string label, const std::string& value) {
    label.resize(std::max<std::size_t>(label.size(), 18), ' ');
    lines += label + " : " + value + "\n";
  };
  for (const auto& [label, value] : facts) line(label, value);
  line("RFC library loaded", library_loaded ? "yes" : "no");
  line("Profile readable", profile_readable ? "yes" : "no");
  return lines;
}

/// Runs the program in a drive tree of `files` and answers the result with
/// the working directory as the program sees it.
std::pair<ProgramResult, std::string> RunDiagnosis(const std::vector<HostFile>& files,
                                                   const std::vector<std::string>& arguments,
                                                   std::string* journal) {
  std::filesystem::path root;
  std::map<std::string, std::string> left;
  ProgramResult result = RunProgramInPreparedTree(
      files,
      [&](const std::filesystem::path& tree) {
        root = std::filesystem::canonical(tree);
        return true;
      },
      arguments, {std::string(kJournalFile)}, &left);
  *journal = left[std::string(kJournalFile)];
  // Under Wine the tree's C is drive C:.
  return {result, RunsWindowsProgram() ? "C:\\work" : (root / "C" / "work").string()};
}

const std::string kStandardSearch =
    "C:\\PRTG_Path.Txt is not there: the standard PRTG directories are searched";
const std::string kReadsCleanly =
    "reads cleanly: destination PRD, host sapprd, system number 00, client 100";
const std::string kNoDestinationFile =
    "SapRfc.PRD is not in the working directory: the open uses the profile";

// A PRTG view: the profile found in PRTG's directory and read, in one
// document that PRTG can show as a sensor; the run never logs on.
TEST(Diagnose, XmlFamilyIsOneDocumentWithTheFactsAndTwoChannels) {
  const std::string profile_path =
      "\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
  const struct {
    const char* name;
    std::string profile;
    std::vector<std::string> args;
    Facts facts;
    bool readable;
  } kCases[] = {
      {"a usable profile",
       UsableProfile(),
       {"--diagnose", "PRD"},
       {{"Path file", kStandardSearch},
        {"Profile", "found: " + profile_path + "PRD.P00"},
        {"Profile check", kReadsCleanly},
        {"Destination file", kNoDestinationFile}},
       true},
      {"a profile with a fault, in Mirabel",
       ProfileWithValue(kClient, "10"),
       {"--mode=Mirabel", "--diagnose", "C:" + profile_path + "PRD"},
       {{"Path file", "not read: the profile is taken from the typed or the working directory"},
        {"Profile", "found: C:" + profile_path + "PRD.P00"},
        {"Profile check",
         "Error 1003: Invalid Parameter(s) at PRD.P00 found... - Client.....: too short (at "
         "least 3 characters)"}},
       false},
      {"a profile found nowhere",
       UsableProfile(),
       {"--diagnose", "QAS"},
       {{"Path file", kStandardSearch},
        {"Profile", "Error 1002: Profile QAS.P00 is missing..."},
        {"Searched", "(the working directory) | \\Programme" + profile_path.substr(14) + " | " +
                         profile_path + " | \\Program Files (x86)" + profile_path.substr(14)}},
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string journal;
    auto [result, work] =
        RunDiagnosis({PrtgProfile(c.profile), LandscapeWith(ReachableSystem())}, c.args, &journal);
    Facts facts = LeadingFacts(work);
    facts.insert(facts.end(), c.facts.begin(), c.facts.end());
    ExpectOutput(result, DiagnosisDocument(facts, true, c.readable), 0);
    EXPECT_EQ(result.out.find("secret"), std::string::npos) << "the password shows";
    EXPECT_EQ(journal.find("Open"), std::string::npos) << journal;
  }
}

// The other modes print the same facts as lines; a library that does not
// load says why, and the profile is still looked at.
TEST(Diagnose, OtherModesPrintLines) {
  std::string journal;
  auto [result, work] =
      RunDiagnosis({WorkProfile(UsableProfile())},
                   {"--mode=Tessaryn", "--rfc-library=nosuch.lib", "--diagnose", "PRD"}, &journal);
  Facts facts = LeadingFacts(work);
  facts.resize(3);
  facts.push_back(
      {"RFC library",
       "Error 1110: RFC-Library nosuch.lib is not available... - not found beside the program"});
  facts.push_back({"Working directory", work});
  facts.push_back(
      {"Path file", "not read: the profile is taken from the typed or the working directory"});
  facts.push_back({"Profile", "found: PRD.P00"});
  facts.push_back({"Profile check", kReadsCleanly});
  facts.push_back({"Destination file", kNoDestinationFile});
  ExpectOutput(result, DiagnosisLines(facts, false, true), 0);
}

}  // namespace
