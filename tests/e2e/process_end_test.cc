// Every end of a run is reported: a crash inside the RFC library gives one
// error document (inside the document a multi-system run has opened), and a
// document that cannot be written is no success.
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

std::string Crashed(std::string_view fault) {
  return "Error 1150: The program crashed (" + std::string(fault) +
         "), most likely inside the RFC library...";
}

/// How a write through a null pointer is named: by its signal, or on
/// Windows by its exception code.
std::string FaultName() { return RunsWindowsProgram() ? "exception 0xC0000005" : "SIGSEGV"; }

TEST(ProcessEnd, ACrashInTheLibraryGivesOneErrorDocument) {
  const std::string dir(kProgramFilesDir);
  const std::vector<HostFile> listing = {{dir + "Quadrant.Prf", ItemLine("A.P00#B.P00#") + "\n"},
                                         ListedProfile(dir, "A.P00", "DSA", "hosta", "01"),
                                         ListedProfile(dir, "B.P00", "DSB", "hostb", "02")};
  static const struct {
    const char* name;
    std::string crash;  // the crash setting of the crashing system
    bool listing;       // a multi-system run, whose B crashes; else PRD alone
    std::string expected;
  } kCases[] = {
      {"single system, abort() in a call", "GET_CPU_ALL", false, ErrorDocument(Crashed("SIGABRT"))},
      {"single system, a fault in the open", "open fault", false,
       ErrorDocument(Crashed(FaultName()))},
      {"multi-system run, abort() at the second system", "RFC_SYSTEM_INFO abort", true,
       std::string(kXmlOpening) + ErrorInsideDocument(Crashed("SIGABRT"))},
      {"multi-system run, a fault at the second system's close", "close fault", true,
       std::string(kXmlOpening) + ErrorInsideDocument(Crashed(FaultName()))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramResult result;
    if (c.listing) {
      std::vector<HostFile> files = listing;
      files.push_back(LandscapeOf(
          {SystemAt("SA", "hosta", "01"), SystemAt("SB", "hostb", "02").Set("crash", c.crash)}));
      result = RunProgram(files, {"x", "ITEM=North"});
      // Side by side the crash of a measuring child ends the run alike.
      ExpectOutput(RunProgram(files, {"--parallel=2", "x", "ITEM=North"}), c.expected, 2);
    } else {
      result = RunProgram(
          {PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem().Set("crash", c.crash))},
          {"PRD"});
    }
    ExpectOutput(result, c.expected, 2);
  }
}

TEST(ProcessEnd, ADocumentThatCannotBeWrittenIsNoSuccess) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "the harness sets the output of a host program only";
  const std::string dir(kProgramFilesDir);
  const std::vector<HostFile> single = {PrtgProfile(UsableProfile()),
                                        LandscapeWith(ReachableSystem())};
  const std::vector<HostFile> listing = {{dir + "Quadrant.Prf", ItemLine("A.P00#") + "\n"},
                                         ListedProfile(dir, "A.P00", "DSA", "hosta", "01"),
                                         LandscapeWith(SystemAt("SA", "hosta", "01"))};
  static const struct {
    const char* name;
    StandardOutput output;
  } kOutputs[] = {
      {"a full device", StandardOutput::kFullDevice},
      // One rule for every run: the write fails, and no signal ends the run
      // without its exit code.
      {"a pipe whose reader is gone", StandardOutput::kReaderGone},
  };
  for (const auto& o : kOutputs) {
    for (const auto& [run, files, args] :
         {std::tuple{"single system", single, std::vector<std::string>{"PRD"}},
          std::tuple{"one after another", listing, std::vector<std::string>{"x", "ITEM=N"}},
          std::tuple{"side by side", listing,
                     std::vector<std::string>{"--parallel=2", "x", "ITEM=N"}}}) {
      SCOPED_TRACE(std::string(o.name) + ", " + run);
      ProgramResult result = RunProgramWithSetup(files, args, {o.output}, {}, nullptr);
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.err, "kestrelon: standard output could not be written\n");
    }
  }
}

TEST(ProcessEnd, AClosedStandardOutputTakesNothingIntoTheRunLog) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "the harness sets the output of a host program only";
  // Started with descriptor 1 closed, the run log would be opened as
  // descriptor 1 and take the document.
  std::map<std::string, std::string> left;
  ProgramResult result = RunProgramWithSetup(
      {PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem())}, {"PRD", ",SYSLOG"},
      {StandardOutput::kClosed}, {std::string(kRunLogFile)}, &left);
  EXPECT_EQ(result.exit_code, 0);
  const std::string& log = left[std::string(kRunLogFile)];
  EXPECT_NE(log.find("program started"), std::string::npos) << log;
  EXPECT_EQ(log.find("<Prtg>"), std::string::npos) << log;
}

TEST(ProcessEnd, ARunLogThatCannotGrowEndsNoRun) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "the harness sets the limits of a host program only";
  // With a file-size limit of 0 the run log's writes fail; SIGXFSZ would
  // have ended the run without a document.
  ProgramResult result =
      RunProgramWithSetup({PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem())},
                          {"PRD", ",SYSLOG"}, {StandardOutput::kRead, true}, {}, nullptr);
  ExpectOutput(result, DefaultDocument(), 0);
}

}  // namespace
