// The command line: options, the limits on its texts, and how the profile
// argument becomes a file name and a kind of run. No files are laid out, so
// every run that gets as far as the profile search names the file it did not
// find, which shows the name the program derived.
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "profile/key_kind.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/program_run.h"

// Starts the built program as a child process with chosen argument lists, then checks what it
// writes and the exit code it returns. Most tests are tables of cases looped under SCOPED_TRACE,
// so a failure names the row; each row's expected output is built by the helpers Missing and
// NotBeside, which hold the fixed message text, so that a row gives only the part that varies. One
// test bypasses RunProgram: the program adds a hint only when standard error is a terminal, so
// that test starts the child itself with standard error on a pseudo-terminal and standard output
// on a pipe.
extern char** environ;

namespace {

// Builds the message for a profile file that was not found, e.g. Missing("prd.P00") gives "Error
// 1002: Profile prd.P00 is missing...", so the profile tests compare only the file name the
// program derived.
std::string Missing(std::string_view name) {
  return "Error 1002: Profile " + std::string(name) + " is missing...";
}

// Builds the message for an --rfc-library value that is not a plain file name; the table rows show
// it for a directory, a drive, a share, "." and "..".
std::string NotBeside(std::string_view library) {
  return "Error 1112: RFC-Library " + std::string(library) +
         " is no file name beside the program...";
}

// A build with the development key says so after its version, so that no
// administrator deploys one without knowing; a build with its own key names
// no key. (Under Wine the Windows program is expected to have the key of
// this build, as the stored passwords of the sample profiles already are.)
TEST(CommandLine, VersionPrintsNameVersionAndDevelopmentKeyOnly) {
  // Empty when the build has its own key, so the expected line is then only the name, version and
  // date.
  const std::string key_kind = kDevelopmentKeyBuild ? " (development key)" : "";
  // The whole standard output must match exactly, with exit code 0.
  ProgramResult result = RunProgram({}, {"--version"});
  ExpectOutput(result, "Kestrelon Vers 4.3 / 29.08.22" + key_kind + "\n", 0);
}

// "-h" and "/?" as the first argument are the --help that people try first;
// later, or as a profile name after options, they are no help.
TEST(CommandLine, HelpPrintsUsage) {
  // Uses kOmitted because the short forms count as help only in first place. The row "only the
  // drive root" shows that kGiven puts an argument of its own on the command line.
  ProgramResult help = RunProgram({}, {"--help"}, DriveRootOption::kOmitted);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: kestrelon ")) << help.out;
  // The last fragment spans a line break with the help text's indentation, so rewrapping that help
  // line fails this check.
  for (std::string_view told :
       {"--mode", "--diagnose", "Vantrel and\n                       Mirabel print the same XML"}) {
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  }
  for (const char* short_form : {"-h", "/?"}) {
    SCOPED_TRACE(short_form);
    // Each short form in first place must print the same bytes as --help and exit with 0.
    ExpectOutput(RunProgram({}, {short_form}, DriveRootOption::kOmitted), help.out, 0);
    // After an option, the short form is taken as a profile name: it gets ".P00" appended, the run
    // fails at the profile search, and the exit code is 2.
    ExpectOutput(RunProgram({}, {"--mode=Corvane", short_form}),
                 ErrorDocument(Missing(std::string(short_form) + ".P00")), 2);
  }
}

/// Runs the program without arguments, its standard error on a
/// pseudo-terminal, and answers what the terminal got.
std::string StandardErrorOnTerminal(ProgramResult& result) {
  // terminal is the master side of the pseudo-terminal, which the test reads; terminal_end is the
  // slave side, which becomes the child's standard error; out is the pipe for its standard output.
  int terminal = -1, terminal_end = -1, out[2];
  // On failure the helper answers an empty string and leaves result untouched, so the caller's
  // comparison fails as well.
  if (openpty(&terminal, &terminal_end, nullptr, nullptr, nullptr) != 0 || pipe(out) != 0) {
    ADD_FAILURE() << "no pseudo-terminal or pipe";
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 1 becomes the pipe's write end and descriptor 2 the terminal's slave
  // side; standard input is inherited from the test.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, terminal_end, 2);
  // A writable array, because posix_spawn takes argv as char* const[] and a string literal cannot
  // be passed there.
  char program[] = KESTRELON_BINARY;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  // Passes the test's own environment to the child unchanged.
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of both child ends. Otherwise the read on out[0] never sees
  // end-of-file, and the master would not report the slave as closed, so the loops below would
  // block.
  close(out[1]);
  close(terminal_end);
  // The write ends are already closed at this point, so only the spawn result decides whether the
  // test goes on.
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn failed";
    return "";
  }
  char buffer[4096];
  // Standard output is drained to end-of-file before waitpid. A child that writes more than the
  // pipe holds can therefore finish instead of waiting on the test.
  for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, got);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gets -1, which never matches an expected exit code of 0 or 2.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Standard error is read only after the child has exited. This relies on its short output
  // staying buffered in the pseudo-terminal; once the slave is closed, read on the master fails
  // (EIO on Linux) and the loop stops.
  std::string seen;
  // The terminal's line discipline turns LF into CR LF.
  for (ssize_t got = 0; (got = read(terminal, buffer, sizeof buffer)) > 0;)
    seen.append(buffer, got);
  close(out[0]);
  close(terminal);
  return seen;
}

// Without arguments the error document stays on standard output, where PRTG
// reads it; a person at a terminal also gets a line on standard error.
TEST(CommandLine, NoArgumentsPointToHelpOnATerminalOnly) {
  // The check needs a host pseudo-terminal, so the run under Wine skips it.
  if (RunsWindowsProgram()) GTEST_SKIP() << "a pseudo-terminal of the host is no Windows console";
  // The same document is expected whether standard error is piped or on a terminal.
  const std::string document = ErrorDocument("Error 1001: Parameter for Profile-Name is missing !");
  ProgramResult piped = RunProgram({}, {}, DriveRootOption::kOmitted);
  ExpectOutput(piped, document, 2);
  // With standard error piped, the program must write nothing there.
  EXPECT_EQ(piped.err, "");
  // Filled by the helper with the child's standard output and exit code.
  ProgramResult on_terminal;
  EXPECT_EQ(StandardErrorOnTerminal(on_terminal),
            "kestrelon: no profile named; see kestrelon --help\r\n");
  EXPECT_EQ(on_terminal.out, document);
  EXPECT_EQ(on_terminal.exit_code, 2);
}

TEST(CommandLine, FaultsEndTheRunBeforeAnyFileIsOpened) {
  // "C:\" plus 92 letters plus "\" makes 96 characters, the typed directory length that the last
  // row refuses with Error 1107.
  static const std::string long_dir = "C:\\" + std::string(92, 'd') + "\\";
  // Windows uses its paths as they are: the option is refused before its value
  // is looked at.
  static const std::string kNoDriveRootOnWindows =
      "Error 1103: Option --drive-root is not supported on Windows...";
  // Rows show the limits: mode names match only exactly; timeout takes digits 1 to 3600 and
  // parallel digits 1 to 32, with no sign, blank, fraction or unit. Arguments 2 and 3 are joined
  // with one character between them, so 64 + 1 + 63 = 128 is refused. A file name of 60 letters
  // plus ".P00" is 64 characters and is refused, even behind a directory.
  static const struct {
    const char* name;
    DriveRootOption drive_root;
    std::vector<std::string> args;
    std::string message;
    // Empty means the Windows program gives the same message as the host program.
    std::string windows_message = "";  // where the Windows program differs
  } kCases[] = {
      {"no arguments at all",
       DriveRootOption::kOmitted,
       {},
       "Error 1001: Parameter for Profile-Name is missing !"},
      {"only the drive root",
       DriveRootOption::kGiven,
       {},
       "Error 1001: Parameter for Profile-Name is missing !"},
      {"only options",
       DriveRootOption::kGiven,
       {"--mode=Corvane", "--rfc-library=nosuch.so"},
       "Error 1001: Parameter for Profile-Name is missing !"},
      {"unknown option",
       DriveRootOption::kGiven,
       {"--bogus", "prd"},
       "Error 1101: Option --bogus is unknown..."},
      {"known option in other letter case",
       DriveRootOption::kGiven,
       {"--Mode=Corvane", "prd"},
       "Error 1101: Option --Mode=Corvane is unknown..."},
      {"unknown option with markup characters",
       DriveRootOption::kGiven,
       {"--x=<&>", "prd"},
       "Error 1101: Option --x=<&> is unknown..."},
      {"mode name in other letter case",
       DriveRootOption::kGiven,
       {"--mode=corvane", "prd"},
       "Error 1102: Output-Mode corvane is unknown... - the modes are EXEXML, Vantrel, Mirabel, "
       "Tessaryn and Corvane"},
      {"mode name not among the five",
       DriveRootOption::kGiven,
       {"--mode=XML", "prd"},
       "Error 1102: Output-Mode XML is unknown... - the modes are EXEXML, Vantrel, Mirabel, "
       "Tessaryn and Corvane"},
      {"empty mode name",
       DriveRootOption::kGiven,
       {"--mode=", "prd"},
       "Error 1102: Output-Mode  is unknown... - the modes are EXEXML, Vantrel, Mirabel, Tessaryn "
       "and Corvane"},
      {"mode without a value",
       DriveRootOption::kGiven,
       {"--mode", "prd"},
       "Error 1104: Option --mode needs a value..."},
      {"drive root without a value",
       DriveRootOption::kOmitted,
       {"--drive-root", "prd"},
       "Error 1104: Option --drive-root needs a value...",
       kNoDriveRootOnWindows},
      {"drive root with an empty value",
       DriveRootOption::kGiven,
       {"--drive-root=", "prd"},
       "Error 1104: Option --drive-root needs a value...",
       kNoDriveRootOnWindows},
      {"RFC library without a value",
       DriveRootOption::kGiven,
       {"--rfc-library", "prd"},
       "Error 1104: Option --rfc-library needs a value..."},
      {"RFC library in a directory",
       DriveRootOption::kGiven,
       {"--rfc-library=a/b.so", "prd"},
       NotBeside("a/b.so")},
      {"RFC library in a Windows directory",
       DriveRootOption::kGiven,
       {"--rfc-library=dir\\lib.dll", "prd"},
       NotBeside("dir\\lib.dll")},
      {"RFC library on a drive",
       DriveRootOption::kGiven,
       {"--rfc-library=C:lib.dll", "prd"},
       NotBeside("C:lib.dll")},
      {"RFC library on a share",
       DriveRootOption::kGiven,
       {"--rfc-library=\\\\server\\share\\lib.dll", "prd"},
       NotBeside("\\\\server\\share\\lib.dll")},
      {"RFC library named ..",
       DriveRootOption::kGiven,
       {"--rfc-library=..", "prd"},
       NotBeside("..")},
      {"RFC library named .", DriveRootOption::kGiven, {"--rfc-library=.", "prd"}, NotBeside(".")},
      {"timeout without a value",
       DriveRootOption::kGiven,
       {"--timeout", "prd"},
       "Error 1104: Option --timeout needs a value..."},
      {"timeout with an empty value",
       DriveRootOption::kGiven,
       {"--timeout=", "prd"},
       "Error 1104: Option --timeout needs a value..."},
      {"timeout of 0 seconds",
       DriveRootOption::kGiven,
       {"--timeout=0", "prd"},
       "Error 1141: Timeout 0 is unknown... - a whole number of seconds from 1 to 3600"},
      {"timeout above an hour",
       DriveRootOption::kGiven,
       {"--timeout=3601", "prd"},
       "Error 1141: Timeout 3601 is unknown... - a whole number of seconds from 1 to 3600"},
      {"timeout far above an hour",
       DriveRootOption::kGiven,
       {"--timeout=99999999999999999999", "prd"},
       "Error 1141: Timeout 99999999999999999999 is unknown... - a whole number of seconds from 1 "
       "to 3600"},
      {"timeout with a sign",
       DriveRootOption::kGiven,
       {"--timeout=+50", "prd"},
       "Error 1141: Timeout +50 is unknown... - a whole number of seconds from 1 to 3600"},
      {"negative timeout",
       DriveRootOption::kGiven,
       {"--timeout=-5", "prd"},
       "Error 1141: Timeout -5 is unknown... - a whole number of seconds from 1 to 3600"},
      {"timeout with a fraction",
       DriveRootOption::kGiven,
       {"--timeout=1.5", "prd"},
       "Error 1141: Timeout 1.5 is unknown... - a whole number of seconds from 1 to 3600"},
      {"timeout with a unit",
       DriveRootOption::kGiven,
       {"--timeout=50s", "prd"},
       "Error 1141: Timeout 50s is unknown... - a whole number of seconds from 1 to 3600"},
      {"timeout with a blank",
       DriveRootOption::kGiven,
       {"--timeout= 50", "prd"},
       "Error 1141: Timeout  50 is unknown... - a whole number of seconds from 1 to 3600"},
      {"parallel without a value",
       DriveRootOption::kGiven,
       {"--parallel", "global", "PRD"},
       "Error 1104: Option --parallel needs a value..."},
      {"parallel of 0",
       DriveRootOption::kGiven,
       {"--parallel=0", "global", "PRD"},
       "Error 1142: Parallel 0 is unknown... - a whole number from 1 to 32"},
      {"parallel above 32",
       DriveRootOption::kGiven,
       {"--parallel=33", "global", "PRD"},
       "Error 1142: Parallel 33 is unknown... - a whole number from 1 to 32"},
      {"parallel far above 32",
       DriveRootOption::kGiven,
       {"--parallel=99999999999999999999", "global", "PRD"},
       "Error 1142: Parallel 99999999999999999999 is unknown... - a whole number from 1 to 32"},
      {"parallel with a sign",
       DriveRootOption::kGiven,
       {"--parallel=+4", "global", "PRD"},
       "Error 1142: Parallel +4 is unknown... - a whole number from 1 to 32"},
      {"parallel with a blank",
       DriveRootOption::kGiven,
       {"--parallel= 4", "x", "ITEM=N"},
       "Error 1142: Parallel  4 is unknown... - a whole number from 1 to 32"},
      {"argument 2 of 128 characters",
       DriveRootOption::kGiven,
       {"prd", std::string(128, 'x')},
       "Error 1105: Parameters too long..."},
      {"arguments 2 and 3 joined to 128 characters",
       DriveRootOption::kGiven,
       {"prd", std::string(64, 'x'), std::string(63, 'y')},
       "Error 1105: Parameters too long..."},
      {"file name of 64 characters after the extension",
       DriveRootOption::kGiven,
       {std::string(60, 'n')},
       "Error 1106: Profile-Name " + std::string(60, 'n') + ".P00 too long..."},
      {"file name of 64 characters with its own extension",
       DriveRootOption::kGiven,
       {std::string(60, 'n') + ".P01"},
       "Error 1106: Profile-Name " + std::string(60, 'n') + ".P01 too long..."},
      {"file name of 64 characters behind a directory",
       DriveRootOption::kGiven,
       {"--mode=Corvane", "C:\\d\\" + std::string(60, 'n')},
       "Error 1106: Profile-Name " + std::string(60, 'n') + ".P00 too long..."},
      {"typed directory of 96 characters",
       DriveRootOption::kGiven,
       {"--mode=Corvane", long_dir + "prd"},
       "Error 1107: Profile-Path " + long_dir + " too long..."},
  };
  // The Windows message is used only under Wine, and only for a row that has one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectErrorDocument(
        RunProgram({}, c.args, c.drive_root),
        RunsWindowsProgram() && !c.windows_message.empty() ? c.windows_message : c.message);
  }
}

// Rows show that ".P00" is appended unless the fourth character from the end is a dot: "prd.p01"
// is kept, "prd.p1" becomes "prd.p1.P00", and "a.b" is too short to carry an extension. Without
// --mode (EXEXML) the typed directory is dropped, while Corvane keeps it, and the extension test
// then sees the whole argument. In "C:\a.b\c" the last four characters are ".b\c", so nothing is
// appended.
TEST(CommandLine, ProfileArgumentBecomesFileName) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    // Only the name inside the message is checked; every row ends at the profile search.
    std::string missing;  // the file name the missing-profile message names
  } kCases[] = {
      {"extension appended", {"prd"}, "prd.P00"},
      {"own extension kept", {"prd.p01"}, "prd.p01"},
      {"any three-letter extension kept", {"PRD.TXT"}, "PRD.TXT"},
      {"name of two characters", {"ab"}, "ab.P00"},
      {"name of three characters with a dot", {"a.b"}, "a.b.P00"},
      {"dot not fourth from the end", {"prd.p1"}, "prd.p1.P00"},
      {"file name of 63 characters", {std::string(59, 'n')}, std::string(59, 'n') + ".P00"},
      {"typed directory dropped in EXEXML", {"C:\\P\\prd"}, "prd.P00"},
      {"EXEXML chosen by name", {"--mode=EXEXML", "C:\\P\\prd"}, "prd.P00"},
      {"typed directory kept in Corvane",
       {"--mode=Corvane", "C:\\Sensors\\prd"},
       "C:\\Sensors\\prd.P00"},
      {"extension test sees the directory", {"--mode=Corvane", "C:\\a.b\\c"}, "C:\\a.b\\c"},
      {"leading backslash alone does not split", {"--mode=Corvane", "\\prd"}, "\\prd.P00"},
      {"long argument with a short file name",
       {"--mode=Corvane", "C:\\" + std::string(70, 'd') + "\\prd"},
       "C:\\" + std::string(70, 'd') + "\\prd.P00"},
      {"markup characters in directory and name",
       {"--mode=Corvane", "C:\\A&B<C\\R&D>1"},
       "C:\\A&B<C\\R&D>1.P00"},
      {"parameters of 127 characters", {"prd", std::string(127, 'x')}, "prd.P00"},
      {"argument 4 ignored, however long",
       {"prd", "a", "b", "ITEM=@" + std::string(200, 'x')},
       "prd.P00"},
      {"option after the profile is a parameter", {"C:\\P\\prd", "--mode=Corvane"}, "prd.P00"},
      {"RFC library option accepted", {"--rfc-library=nosuch.so", "prd"}, "prd.P00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // 127 characters of parameters pass where 128 fail, and 59 + 4 = 63 characters of file name
    // pass where 64 fail. A 70-letter directory passes because only a typed directory of 96
    // characters is refused.
    ExpectErrorDocument(RunProgram({}, c.args), Missing(c.missing));
  }
}

// Rows show that "global" in any letter case, bare or with ".P00", looks for "SAP Quadrant.Gbl",
// which Corvane puts in the typed directory. Another extension or a longer name is an ordinary
// profile. An ITEM= keyword in argument 2 or 3, in any case, looks for "Quadrant.Prf" instead,
// overriding both global and the directory.
TEST(CommandLine, ProfileArgumentChoosesKindOfRun) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string missing;
  } kCases[] = {
      {"global", {"global"}, "SAP Quadrant.Gbl"},
      {"global with extension", {"Global.P00"}, "SAP Quadrant.Gbl"},
      {"global in mixed case", {"gLoBaL.p00"}, "SAP Quadrant.Gbl"},
      {"global behind a directory in EXEXML", {"D:\\x\\GLOBAL"}, "SAP Quadrant.Gbl"},
      {"global behind a directory in Corvane",
       {"--mode=Corvane", "D:\\x\\GLOBAL"},
       "D:\\x\\SAP Quadrant.Gbl"},
      {"global.p00 behind a directory in Corvane",
       {"--mode=Corvane", "D:\\x\\global.p00"},
       "D:\\x\\SAP Quadrant.Gbl"},
      {"global with another extension", {"global.txt"}, "global.txt"},
      {"global inside a longer name", {"xglobal"}, "xglobal.P00"},
      {"item run", {"x", "ITEM=Plant:North,more"}, "Quadrant.Prf"},
      {"item run wins over global", {"global", "item=A"}, "Quadrant.Prf"},
      {"item keyword in argument 3", {"x", "a", "ITEM=A"}, "Quadrant.Prf"},
      {"item run ignores the typed directory",
       {"--mode=Corvane", "D:\\x\\prd", "ITEM=A"},
       "Quadrant.Prf"},
  };
  // Each row must produce the missing-profile document naming the expected file.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectErrorDocument(RunProgram({}, c.args), Missing(c.missing));
  }
}

}  // namespace
