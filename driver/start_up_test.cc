/*
 * Tests StartUp and PrintStartReport by running the real command-line path on argument lists.
 * Start prepends a program name, sends the outcome through EndRun into a temporary file, and
 * returns the fields and the printed text together. Each table case can therefore check both what
 * was derived and what was printed. The cases cover profile-name and run-kind derivation,
 * parameter texts and the console-report flag, option order, each command-line fault with its
 * error document, the RFC library name rule, help and version, and the start report.
 */
#include "driver/start_up.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "driver/run_ending.h"
#include "profile/key_kind.h"
#include "tests/support/test_files.h"

namespace {

// One run's results: the outcome, the filled RunTexts and Output, and everything printed to the
// output file.
struct StartedRun {
  Outcome outcome = Outcome::GoOn();
  RunTexts run;
  Output output;
  std::string printed;
};

// No hint file is passed, so the no-profile line for a person never appears in printed.
StartedRun Start(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kestrelon");
  StartedRun started;
  FilePtr out(std::tmpfile());
  started.outcome = StartUp(static_cast<int>(arguments.size()), arguments.data(), started.run,
                            started.output, out.get());
  (void)EndRun(started.outcome, started.output, out.get());
  started.printed = ContentsOf(out.get());
  return started;
}

// Covers the extension rule, the directory split, the two spellings of global, and ITEM=
// overriding the profile argument. The last case shows that ITEM= in a fourth argument is ignored.
TEST(StartUpTest, DerivesProfileNameDirectoryAndKindOfRun) {
  static const struct {
    std::vector<const char*> arguments;
    const char* name;
    const char* directory;
    bool multi;
    const char* item;
  } kCases[] = {
      {{"prd"}, "prd.P00", "", false, ""},
      {{"prd.p01"}, "prd.p01", "", false, ""},
      {{"PRD.TXT"}, "PRD.TXT", "", false, ""},
      {{"ab"}, "ab.P00", "", false, ""},
      {{"C:\\Sensors\\prd"}, "prd.P00", "C:\\Sensors\\", false, ""},
      {{"\\prd"}, "\\prd.P00", "", false, ""},
      {{"global"}, "SAP Quadrant.Gbl", "", true, ""},
      {{"Global.P00"}, "SAP Quadrant.Gbl", "", true, ""},
      {{"D:\\x\\GLOBAL"}, "SAP Quadrant.Gbl", "D:\\x\\", true, ""},
      {{"x", "ITEM=Plant:North,more"}, "Quadrant.Prf", "", true, "Plant North"},
      {{"global", "item=a b"}, "Quadrant.Prf", "", true, "a"},
      {{"x", "#", "Item=z"}, "Quadrant.Prf", "", true, "z"},
      {{"x", "a", "b", "ITEM=ignored"}, "x.P00", "", false, ""},
  };
  // ASSERT stops at the first case that unexpectedly ended, showing the document it printed.
  for (const auto& c : kCases) {
    StartedRun started = Start(c.arguments);
    ASSERT_FALSE(started.outcome.ended()) << c.arguments[0] << started.printed;
    EXPECT_EQ(started.run.ProfileName.view(), c.name) << c.arguments[0];
    EXPECT_EQ(started.run.ProfileDir.view(), c.directory) << c.arguments[0];
    EXPECT_EQ(started.run.MultiSystemRun, c.multi) << c.arguments[0];
    EXPECT_EQ(started.run.ItemId.view(), c.item) << c.arguments[0];
    EXPECT_EQ(started.printed, "");
  }
}

// The item id is cut to 90 characters rather than refused, unlike over-long parameters, which end
// the run.
TEST(StartUpTest, ItemIdentificationIsCutAt90Characters) {
  std::string parameters = "ITEM=" + std::string(100, 'i');
  StartedRun started = Start({"x", parameters.c_str()});
  EXPECT_EQ(started.run.ItemId.view(), std::string(90, 'i'));
}

// The cases show the third argument joined by a blank, a fourth argument dropped, and "%", "$",
// "@" and "#" setting the console report while ",syslog" does not.
TEST(StartUpTest, ParameterTextsAndFlags) {
  static const struct {
    std::vector<const char*> arguments;
    const char* text;
    const char* keys;  // the text in upper case, where the keywords are looked for
    bool console;
  } kCases[] = {
      {{"prd"}, "", "", false},
      {{"prd", "a,syslog"}, "a,syslog", "A,SYSLOG", false},
      {{"prd", "a", "b"}, "a b", "A B", false},
      {{"prd", "a", "b", "c%"}, "a b", "A B", false},
      {{"prd", "50%"}, "50%", "50%", true},
      {{"prd", "x", "$"}, "x $", "X $", true},
      {{"prd", "@"}, "@", "@", true},
      {{"prd", "#"}, "#", "#", true},
  };
  for (const auto& c : kCases) {
    StartedRun started = Start(c.arguments);
    EXPECT_EQ(started.run.ParameterText.view(), c.text);
    EXPECT_EQ(started.run.ParameterKeys.view(), c.keys);
    EXPECT_EQ(started.run.keywords.console_report, c.console) << c.text;
  }
}

#ifndef _WIN32
TEST(StartUpTest, OptionsComeFirstAndSetModeAndDriveRoot) {
  // The trailing "--mode=x" comes after the profile, so it must land in the parameter text and
  // leave the mode as Corvane.
  StartedRun started = Start({"--mode=Corvane", "--drive-root=/srv/drives", "prd", "--mode=x"});
  ASSERT_FALSE(started.outcome.ended());
  EXPECT_EQ(started.output.mode, OutputMode::kCorvane);
  EXPECT_EQ(started.run.paths.drive_root, "/srv/drives");
  EXPECT_EQ(started.run.ParameterText.view(), "--mode=x");
}
#else
// Windows has no drive root to set: the option is refused, with or without
// a value.
TEST(StartUpTest, OptionsComeFirstAndSetModeButNotDriveRoot) {
  StartedRun started = Start({"--mode=Corvane", "prd", "--mode=x"});
  ASSERT_FALSE(started.outcome.ended());
  EXPECT_EQ(started.output.mode, OutputMode::kCorvane);
  EXPECT_EQ(started.run.ParameterText.view(), "--mode=x");
  // Both the valued and the bare form are refused, because the platform check comes before the
  // needs-a-value check.
  for (const char* option : {"--drive-root=/srv/drives", "--drive-root"}) {
    StartedRun refused = Start({"--mode=Corvane", option, "prd"});
    ASSERT_TRUE(refused.outcome.ended()) << option;
    EXPECT_EQ(refused.outcome.exit_code(), 2);
    EXPECT_EQ(refused.printed,
              "<Prtg>\n<Error>1</Error>\n<Text>Error 1103: Option --drive-root is not "
              "supported on Windows...</Text>\n</Prtg>\n");
  }
}
#endif

// The error document EndRun is expected to print for a failing outcome in the default mode.
std::string ErrorDocument(std::string_view message) {
  return "<Prtg>\n<Error>1</Error>\n<Text>" + std::string(message) + "</Text>\n</Prtg>\n";
}

TEST(StartUpTest, CommandLineFaultsEndTheRunWithAnErrorDocument) {
  // 128 characters is over the parameter field's size.
  std::string long_parameters(128, 'p');
  std::string long_name(60, 'n');  // 64 with the extension
  // The directory part, "C:\" with 93 characters and a closing "\", is 97 characters and is
  // refused. The name "prd.P00" alone would fit.
  std::string long_directory = "C:\\" + std::string(93, 'd') + "\\prd";
  static const struct {
    std::vector<const char*> arguments;
    std::string message;
  } kCases[] = {
      {{}, "Error 1001: Parameter for Profile-Name is missing !"},
      {{"--mode=EXEXML"}, "Error 1001: Parameter for Profile-Name is missing !"},
      {{"--frobnicate", "prd"}, "Error 1101: Option --frobnicate is unknown..."},
      {{"--mode=exexml", "prd"},
       "Error 1102: Output-Mode exexml is unknown... - the modes are EXEXML, Vantrel, Mirabel, "
       "Tessaryn and Corvane"},
      {{"--mode", "prd"}, "Error 1104: Option --mode needs a value..."},
      {{"--rfc-library=", "prd"}, "Error 1104: Option --rfc-library needs a value..."},
      {{"prd", long_parameters.c_str()}, "Error 1105: Parameters too long..."},
      {{long_name.c_str()}, "Error 1106: Profile-Name " + long_name + ".P00 too long..."},
      {{long_directory.c_str()},
       "Error 1107: Profile-Path C:\\" + std::string(93, 'd') + "\\ too long..."},
  };
  for (const auto& c : kCases) {
    StartedRun started = Start(c.arguments);
    ASSERT_TRUE(started.outcome.ended()) << c.message;
    EXPECT_EQ(started.outcome.exit_code(), 2);
    EXPECT_EQ(started.printed, ErrorDocument(c.message));
  }
}

// The library is loaded from the program's directory, so the option takes a
// file name alone; a value that names a directory, drive, share or data
// stream is refused at once, the same on every platform.
TEST(StartUpTest, RfcLibraryOptionTakesAFileNameAlone) {
  // Dots and blanks alone do not make a path, so these names are kept as typed.
  for (const char* name : {"librfc32.dll", "other.so", "...", ".hidden", "a..b", " lib "}) {
    std::string option = std::string("--rfc-library=") + name;
    StartedRun started = Start({option.c_str(), "prd"});
    ASSERT_FALSE(started.outcome.ended()) << name << started.printed;
    EXPECT_EQ(started.run.rfc_library, name);
    EXPECT_EQ(started.printed, "");
  }
  // Any "/", "\" or ":", and the names "." and "..", are refused before anything is loaded, and
  // rfc_library stays empty.
  for (const char* name :
       {"a/b.so", "/lib.so", "lib/", "./lib.so", "dir\\lib.dll", "\\\\server\\share\\lib.dll",
        "C:lib.dll", "C:\\lib.dll", "lib.dll:stream", ":", ".", ".."}) {
    std::string option = std::string("--rfc-library=") + name;
    StartedRun started = Start({option.c_str(), "prd"});
    ASSERT_TRUE(started.outcome.ended()) << name;
    EXPECT_EQ(started.outcome.exit_code(), 2);
    EXPECT_EQ(started.run.rfc_library, "");
    EXPECT_EQ(started.printed, ErrorDocument("Error 1112: RFC-Library " + std::string(name) +
                                             " is no file name beside the program..."));
  }
}

TEST(StartUpTest, HelpAndVersionEndTheRunWithExitCodeZero) {
  // --version ends the run at once, so "prd" after it is never read.
  StartedRun version = Start({"--version", "prd"});
  EXPECT_EQ(version.outcome.exit_code(), 0);
  // The expected line depends on the build's key kind, so the test holds for both builds.
  const std::string key_kind = kDevelopmentKeyBuild ? " (development key)" : "";
  EXPECT_EQ(version.printed, "Kestrelon Vers 4.3 / 29.08.22" + key_kind + "\n");
  StartedRun help = Start({"--help"});
  EXPECT_EQ(help.outcome.exit_code(), 0);
  // The raw string must match kUsage character for character, including the closing newline.
  EXPECT_EQ(help.printed, R"usage(Usage: kestrelon [OPTIONS] PROFILE [PARAMETERS [MORE-PARAMETERS]]

Measures the DB4 database of an SAP system and prints a PRTG EXE/XML
document. PROFILE names the system profile (extension .P00 by default),
"global" for the global server listing, or anything with ITEM=NAME in
the parameters for the item file.

Options (before PROFILE):
  --mode=NAME          output mode: EXEXML (default) for PRTG; Vantrel and
                       Mirabel print the same XML for other monitoring
                       hosts, Tessaryn "Message." and "Statistic." lines,
                       Corvane plain lines or one channel's bare value;
                       outside EXEXML the profile is taken from the typed
                       directory or the working directory
  --drive-root=DIR     host directory holding the drive letters, so that
                       C:\a\b opens DIR/C/a/b (not on Windows; default /)
  --rfc-library=NAME   the RFC library file beside the program to load
                       instead of the default
  --timeout=SECONDS    end the run with an error document after SECONDS
                       (1 to 3600), naming the system and the step that
                       did not answer; set it below the sensor's timeout
  --parallel=N         measure up to N systems of a multi-system run at
                       once, in up to N child processes (1 to 32;
                       default 1, one after another)
  --diagnose           print what a run with PROFILE and PARAMETERS would
                       use (program, RFC library, directories, profile)
                       without logging on; try it first on a new probe
  --help, -h, /?       print this text
  --version            print the program's name and version

Parameter keywords: ITEM=, #, @, $, %, ,SYSLOG, CH=, ,HOST=, ,NO=, GIGABYTE,
                    ,STORAGE
)usage");
}

TEST(StartReportTest, PrintsTheOpeningAndWithConsoleReportTheLines) {
  // "global" makes this a multi-system run. The parameters carry ":", "#" and "@", which turn on
  // the console report and test the display rules.
  StartedRun started = Start({"global", "PRD:x #y @z"});
  FilePtr out(std::tmpfile());
  // The start time and header are overwritten so the expected lines do not depend on the clock.
  started.run.StartTime = "16:20:21";
  started.run.HeaderLine.AssignCut(HeaderText("16:20:21"));
  PrintStartReport(started.run, started.output, out.get());
  EXPECT_EQ(ContentsOf(out.get()),
            "* 16:20:21 SAP Kestrelon Vers 4.3 / 29.08.22\n"
            "* 16:20:21 PRD x #y State=Executing\n"
            "\n<Prtg>\n\n");
  // After the opening is printed, nothing is left waiting in the buffer, and the output records
  // that the opening is done.
  EXPECT_TRUE(started.output.OutputBuffer.empty());
  EXPECT_EQ(started.output.printed, Printed::kOpening);
  // The line shows a text of its own; the run's parameters stay as typed.
  EXPECT_EQ(started.run.ParameterText.view(), "PRD:x #y @z");
}

}  // namespace
