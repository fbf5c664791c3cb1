// RFC access through the real program and the stand-in library: what the
// open hands over (checked in the stand-in's journal), the open through a
// destination file, the run log, the library failure report, the
// trace-file remark of a failed call, and the one directory the library is
// loaded from.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace std::string_literals;

/// `profile` with the value of the line labelled `label` replaced.
std::string Changed(std::string profile, std::string_view label, std::string_view value) {
  // Looks for the label at the very start of the profile, else only right after a newline, so the
  // label's text inside another line's value is never taken; e.g. in "A x\nB y" the label "B" is
  // found at 3, the newline.
  std::size_t at = profile.starts_with(label) ? 0 : profile.find("\n" + std::string(label));
  // An unknown label fails the case but hands the profile back unchanged, so the remaining cases
  // still run.
  if (at == std::string::npos) {
    ADD_FAILURE() << "no profile line labelled " << label;
    return profile;
  }
  // Steps past the newline, so that the replacement starts at the label and the newline before it
  // stays.
  if (at != 0) ++at;
  // For the last line `end` is npos; the count `end - at` is then larger than what is left, and
  // replace takes everything up to the end of the profile.
  std::size_t end = profile.find('\n', at);
  // The whole line becomes the label, one blank and the value; the old value is gone whatever its
  // length.
  profile.replace(at, end - at, std::string(label) + " " + std::string(value));
  return profile;
}

// The bare message of a failed open; a reason, when the program gives one, follows after " - ".
const std::string kOpenFailed = "Error 1011: RFC-Open for PRD failed !";
/// An open the stand-in refused for the values it was handed.
const std::string kLogonRefused = kOpenFailed + " - Name or password is incorrect (repeat logon)";

/// The options of one RfcOpen as the journal writes them; texts are written
/// quoted, as the journal does, or as null.
struct OpenOptions {
  // The defaults are the open of the unchanged usable profile, as the first case shows with `{}`;
  // text values keep the quotes that the journal writes, or are the word null.
  std::string dest = "\"PRD\"";
  int mode = 0;
  std::string host = "\"sapprd\"";
  int sysnr = 0;
  std::string gwhost = "\"sapgw\"";
  std::string gwservice = "\"sapgw00\"";
  std::string client = "\"100\"";
  // "MONITOR" is 7 characters, padded with 5 blanks to 12; "secret" is 6, padded with 4 blanks to
  // 10.
  std::string user = "\"MONITOR     \"";
  std::string password = "\"secret    \"";
  std::string lang = "\"E\"";
  // 1 is the handle of an open that succeeded; 0 means the open was refused, and the loop then
  // expects an error document instead of the measurements.
  int handle = 1;

  // Mode 0 lists host and system number; mode 1 leaves them out and lists only the gateway, e.g.
  // "RfcOpen dest=\"PRD\" mode=1 gwhost=...". Trace is always written as 0.
  std::string Line() const {
    std::string line = "RfcOpen dest=" + dest + " mode=" + std::to_string(mode);
    if (mode == 0) line += " host=" + host + " sysnr=" + std::to_string(sysnr);
    return line + " gwhost=" + gwhost + " gwservice=" + gwservice + " client=" + client +
           " user=" + user + " password=" + password + " lang=" + lang + " trace=0 -> " +
           std::to_string(handle) + "\n";
  }
};

/// The reachable system plus two more on the same logon: sapprd with system
/// number 05, and SAPOTHER with 42 for the overrides.
HostFile OpenLandscape() {
  // Each extra system takes the same client, user, password and SYSID as PRD, so that only host
  // and system number tell them apart and an override reaches a system that accepts the logon.
  auto same_logon = [](const char* sid, const char* host, const char* sysnr) {
    SimSystem system(sid);
    system.Set("host", host).Set("sysnr", sysnr).Set("client", "100");
    system.Set("user", "MONITOR").Set("password", "secret").Set("SYSID", "PRD");
    return system;
  };
  // The landscape holds three systems: the reachable one, S05 on sapprd with number 05, and OVR on
  // SAPOTHER with number 42.
  return LandscapeText()
      .Add(ReachableSystem())
      .Add(same_logon("S05", "sapprd", "05"))
      .Add(same_logon("OVR", "SAPOTHER", "42"))
      .File();
}

TEST(RfcOpenOptions, JournalShowsWhatTheOpenHandsOver) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library; NetWeaverOpen has its own cases";
  static const std::string usable = UsableProfile();
  // Mode "R/2" exactly; the cases below show that lower case or a trailing blank still give server
  // options.
  static const std::string r2 = Changed(usable, kMode, "R/2");
  static const struct {
    const char* name;
    std::string profile;
    std::vector<std::string> args;
    OpenOptions open;
  } kCases[] = {
      {"mode R/3: server options, user padded to 12, password to 10", usable, {"PRD"}, {}},
      {"mode R/2 exactly: gateway options", r2, {"PRD"}, {.mode = 1}},
      {"mode r/2 in lower case: server options", Changed(usable, kMode, "r/2"), {"PRD"}, {}},
      {"mode R/2 and a blank: server options", Changed(usable, kMode, "R/2 "), {"PRD"}, {}},
      {"system number 05 is 5", Changed(usable, kSysnr, "05"), {"PRD"}, {.sysnr = 5}},
      {"system number after a leading blank", Changed(usable, kSysnr, " 5"), {"PRD"}, {.sysnr = 5}},
      {"system number without a leading digit is 0", Changed(usable, kSysnr, "x5"), {"PRD"}, {}},
      {"overrides of host and system number, letter case as typed",
       usable,
       {"PRD", "x,HOST=SapOther,NO=42"},
       {.host = "\"SapOther\"", .sysnr = 42}},
      {"overrides typed in lower case, ended by a blank and a comma",
       usable,
       {"PRD", ",host=SapOther", ",no=42,x"},
       {.host = "\"SapOther\"", .sysnr = 42}},
      {"empty host override: null host",
       usable,
       {"PRD", ",HOST=,x"},
       {.host = "null", .handle = 0}},
      {"empty system-number override keeps 0", usable, {"PRD", ",NO="}, {}},
      {"overrides leave the gateway options alone",
       r2,
       {"PRD", ",HOST=SapOther,NO=42"},
       {.mode = 1}},
      {"HOST= without the comma is no override", usable, {"PRD", "HOST=SapOther"}, {}},
      {"user of four letters gets eight blanks",
       Changed(usable, kUser, "mona"),
       {"PRD"},
       {.user = "\"MONA        \"", .handle = 0}},
      {"user of twelve characters stays unchanged",
       Changed(usable, kUser, "monitor_user"),
       {"PRD"},
       {.user = "\"MONITOR_USER\"", .handle = 0}},
      {"password of nine characters gets one blank",
       Changed(usable, kPassword, StoredPassword("secret123")),
       {"PRD"},
       {.password = "\"secret123 \"", .handle = 0}},
      {"password of two characters gets eight blanks",
       Changed(usable, kPassword, StoredPassword("ab")),
       {"PRD"},
       {.password = "\"ab        \"", .handle = 0}},
      {"language passed unchanged",
       Changed(usable, kLanguage, " de x"),
       {"PRD"},
       {.lang = "\" de x\""}},
      {"client with a trailing blank passed unchanged",
       Changed(usable, kClient, "100 "),
       {"PRD"},
       {.client = "\"100 \""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RunWithFiles run = RunKeepingRfcFiles({PrtgProfile(c.profile), OpenLandscape()}, c.args);
    // Only the open lines of the journal are compared, so the measuring calls that follow do not
    // matter here.
    EXPECT_EQ(JournalLines(run.File(kJournalFile), {"RfcOpen"}), c.open.Line());
    if (c.open.handle != 0) {
      ExpectOutput(run.result, DefaultDocument(), 0);
    } else {
      // Without a host the stand-in reaches no system; with wrong values it
      // refuses the logon.
      ExpectErrorDocument(run.result, c.open.host == "null"
                                          ? kOpenFailed + " - partner ':sapgw00' not reached"
                                          : kLogonRefused);
    }
  }
}

// Each option text has a fixed room: user 39, language 23, gateway host 59, host override 79 and
// system-number override 51 characters fit, and one more opens nothing at all.
TEST(RfcOpenOptions, ValueLongerThanItsOptionTextOpensNothing) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library; NetWeaverOpen has its own cases";
  static const std::string usable = UsableProfile();
  static const struct {
    const char* name;
    std::string profile;
    std::vector<std::string> args;
    // Written with a blank on each side in the check, so "sysnr=7" cannot match "sysnr=70".
    std::string passed;  // how the value stands in the journal when it fits
    bool fits;
  } kCases[] = {
      {"user of 39 characters",
       Changed(usable, kUser, std::string(39, 'u')),
       {"PRD"},
       "user=\"" + std::string(39, 'U') + "\"",
       true},
      {"user of 40 characters", Changed(usable, kUser, std::string(40, 'u')), {"PRD"}, "", false},
      {"language of 23 characters",
       Changed(usable, kLanguage, std::string(23, 'l')),
       {"PRD"},
       "lang=\"" + std::string(23, 'l') + "\"",
       true},
      {"language of 24 characters",
       Changed(usable, kLanguage, std::string(24, 'l')),
       {"PRD"},
       "",
       false},
      {"gateway host of 59 characters",
       Changed(usable, kGwhost, std::string(59, 'g')),
       {"PRD"},
       "gwhost=\"" + std::string(59, 'g') + "\"",
       true},
      {"gateway host of 60 characters",
       Changed(usable, kGwhost, std::string(60, 'g')),
       {"PRD"},
       "",
       false},
      {"host override of 79 characters",
       usable,
       {"PRD", ",HOST=" + std::string(79, 'h')},
       "host=\"" + std::string(79, 'h') + "\"",
       true},
      {"host override of 80 characters",
       usable,
       {"PRD", ",HOST=" + std::string(80, 'h')},
       "",
       false},
      {"system-number override of 51 characters",
       usable,
       {"PRD", ",NO=7" + std::string(50, 'x')},
       "sysnr=7",
       true},
      {"system-number override of 52 characters",
       usable,
       {"PRD", ",NO=7" + std::string(51, 'x')},
       "",
       false},
  };
  // Fitting cases only look for their own option; the rest of the open line is left to
  // JournalLinesShowWhatTheOpenHandsOver.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RunWithFiles run = RunKeepingRfcFiles({PrtgProfile(c.profile), OpenLandscape()}, c.args);
    // The user is upper-cased in the journal (39 'u' become 39 'U'), while the language keeps its
    // case.
    std::string opens = JournalLines(run.File(kJournalFile), {"RfcOpen"});
    if (c.fits) {
      // The blanks around the option make the whole value match, not only a prefix of a longer
      // one.
      EXPECT_NE(opens.find(" " + c.passed + " "), std::string::npos) << opens;
    } else {
      // A value that does not fit leaves no open line in the journal, and the error has no reason
      // after the bare 1011 text.
      EXPECT_EQ(opens, "");
      ExpectErrorDocument(run.result, kOpenFailed);
    }
  }
}

// An entry in a destination file turns the open into RfcOpenEx with a connect string, and the
// profile's host, number and overrides no longer count.
TEST(RfcOpenOptions, DestinationFileEntryGoesIntoTheConnectString) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library; NetWeaverOpen has its own cases";
  static const std::string entry = SapRfcEntry("PRD", "sapprd", "00");
  // A zero byte, a byte above 127 and the DOS end-of-file mark in a comment,
  // and CR LF line ends.
  static const std::string raw_entry =
      "* bytes kept\x00\xff\x1a\r\nDEST=PRD\r\nASHOST=sapprd\r\nSYSNR=00\r\n"s;
  // Language D here, not the E of an RfcOpen of the same profile, and user and password without
  // padding.
  static const std::string logon = "CLIENT=100 USER=MONITOR PASSWD=secret LANG=D";
  // The logon comes first, then the entry's parameters; the raw entry of the fourth case has no
  // TYPE line and its connect string has no TYPE=A, so those parameters follow the entry's lines.
  static const std::string connect =
      "RfcOpenEx connect=\"" + logon + " TYPE=A ASHOST=sapprd SYSNR=00\" -> 1\n";
  // The line that announces the destination file in the console report.
  static const std::string ini_line = "* SapRfc.Ini.......: PRD<\n";
  // An entry for another host and number followed by 200 asterisks, so a rewrite of the file would
  // show in a byte-for-byte compare.
  static const std::string old_ini = SapRfcEntry("PRD", "sapold", "11") + std::string(200, '*');
  static const HostFile old_ini_file{std::string(kSapRfcIniFile), old_ini};
  static const struct {
    const char* name;
    std::vector<HostFile> files;
    std::vector<std::string> args;
    std::string opens;     // the RfcOpen and RfcOpenEx lines of the journal
    std::string expected;  // standard output
    int exit_code;
  } kCases[] = {
      // Without console report lines nothing but the document is printed.
      {"the entry's parameters, language D and no padding in the connect string",
       {DestinationFile("PRD", entry)},
       {"PRD"},
       connect,
       DefaultDocument(),
       0},
      {"with console report lines the destination file is announced",
       {DestinationFile("PRD", entry)},
       {"PRD", "$"},
       connect,
       std::string(kHeaderLine) + "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n" +
           "* HH:MM:SS Kestrelon - $ State=Executing\n" + ini_line + DefaultDocument() +
           std::string(kClosingLine),
       0},
      // The library would read a SapRfc.ini for a DEST= of the connect
      // string; there is none, so an older file's entry plays no part.
      {"a SapRfc.ini of the same destination plays no part",
       {DestinationFile("PRD", entry), old_ini_file},
       {"PRD"},
       connect,
       DefaultDocument(),
       0},
      {"bytes of comments and CR LF line ends",
       {DestinationFile("PRD", raw_entry)},
       {"PRD"},
       "RfcOpenEx connect=\"" + logon + " ASHOST=sapprd SYSNR=00\" -> 1\n",
       DefaultDocument(),
       0},
      {"overrides stay out of the connect string",
       {DestinationFile("PRD", entry)},
       {"PRD", ",HOST=SapOther,NO=42"},
       connect,
       DefaultDocument(),
       0},
      {"logon refused through the destination file",
       {DestinationFile("PRD", entry),
        PrtgProfile(Changed(UsableProfile(), kPassword, StoredPassword("wrong")))},
       {"PRD"},
       "RfcOpenEx connect=\"CLIENT=100 USER=MONITOR PASSWD=wrong LANG=D TYPE=A ASHOST=sapprd "
       "SYSNR=00\" -> 0\n",
       ErrorDocument(kLogonRefused),
       2},
      {"no entry of the destination in its file: nothing is opened",
       {DestinationFile("PRD", SapRfcEntry("QAS", "sapprd", "00"))},
       {"PRD"},
       "",
       ErrorDocument(kOpenFailed),
       2},
      {"a value a connect string cannot carry: nothing is opened",
       {DestinationFile("PRD", entry + "GWHOST=gate PASSWD=x\n")},
       {"PRD"},
       "",
       ErrorDocument(kOpenFailed),
       2},
      {"without a destination file RfcOpen is used",
       {old_ini_file},
       {"PRD"},
       OpenOptions{}.Line(),
       DefaultDocument(),
       0},
      {"destination file of another destination is not used",
       {DestinationFile("QAS", entry), old_ini_file},
       {"PRD"},
       OpenOptions{}.Line(),
       DefaultDocument(),
       0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the usable profile and the landscape; the case's own files are
    // appended after them.
    std::vector<HostFile> files = {PrtgProfile(UsableProfile()), OpenLandscape()};
    // When a case adds a second profile at the same path, the later file's content is what the
    // program sees, as the wrong-password case expects PASSWD=wrong.
    files.insert(files.end(), c.files.begin(), c.files.end());
    // Only cases that supply SapRfc.ini themselves expect it to be there after the run.
    const bool had_ini = std::ranges::any_of(
        c.files, [](const HostFile& file) { return file.path == kSapRfcIniFile; });
    RunWithFiles run = RunKeepingRfcFiles(files, c.args);
    EXPECT_EQ(JournalLines(run.File(kJournalFile), {"RfcOpen"}), c.opens);
    // SapRfc.ini is never written.
    EXPECT_EQ(run.Has(kSapRfcIniFile), had_ini);
    // The file that was present must still hold its exact old bytes.
    if (had_ini) {
      EXPECT_EQ(run.File(kSapRfcIniFile), old_ini);
    }
    // Refusals end with exit code 2 and an error document; successful opens end with 0.
    ExpectOutput(run.result, c.expected, c.exit_code);
  }
}

/// The journal line of an open through the NetWeaver stand-in: `pairs`
/// ("ASHOST=\"sapprd\" SYSNR=...") and its answer.
std::string NwOpenLine(std::string_view pairs, std::string_view answer) {
  // E.g. NwOpenLine(kProfilePairs, "1") gives "RfcOpenConnection ASHOST=\"sapprd\" ... LANG=\"E\"
  // -> 1\n"; refused opens have "null" and the library's error key as their answer.
  return "RfcOpenConnection " + std::string(pairs) + " -> " + std::string(answer) + "\n";
}

// Unlike RfcOpen, user and password have no padding and the system number is quoted text of two
// digits.
const std::string kProfilePairs =
    "ASHOST=\"sapprd\" SYSNR=\"00\" CLIENT=\"100\" USER=\"MONITOR\" PASSWD=\"secret\" LANG=\"E\"";

// What the open hands the NetWeaver library: the profile's values as
// name/value pairs, user and password as they stand, the system number in
// two digits, the overrides in place of host and number; an R/2 profile is
// refused before the library is asked; a refused open tells the library's
// reason.
TEST(NetWeaverOpen, JournalShowsThePairsTheOpenHandsOver) {
  static const std::string usable = UsableProfile();
  const std::string library = "--rfc-library=" + NetWeaverStandInName();
  static const struct {
    const char* name;
    std::string profile;
    std::vector<std::string> args;
    std::string opens;   // the journal's RfcOpenConnection lines
    // "R/2" is a marker handled in the loop, not the end of a message.
    std::string reason;  // "" for a measured system, else the 1011 message's end
  } kCases[] = {
      {"the profile's values", usable, {"PRD"}, NwOpenLine(kProfilePairs, "1"), ""},
      {"system number after a leading blank in two digits",
       Changed(usable, kSysnr, " 5"),
       {"PRD"},
       NwOpenLine("ASHOST=\"sapprd\" SYSNR=\"05\" CLIENT=\"100\" USER=\"MONITOR\" "
                  "PASSWD=\"secret\" LANG=\"E\"",
                  "1"),
       ""},
      {"overrides of host and system number",
       usable,
       {"PRD", "x,HOST=SapOther,NO=42"},
       NwOpenLine("ASHOST=\"SapOther\" SYSNR=\"42\" CLIENT=\"100\" USER=\"MONITOR\" "
                  "PASSWD=\"secret\" LANG=\"E\"",
                  "1"),
       ""},
      {"an empty host override leaves ASHOST out",
       usable,
       {"PRD", ",HOST=,x"},
       NwOpenLine("SYSNR=\"00\" CLIENT=\"100\" USER=\"MONITOR\" PASSWD=\"secret\" LANG=\"E\"",
                  "null RFC_INVALID_PARAMETER"),
       " - parameter ASHOST is missing"},
      {"a user of four letters without padding",
       Changed(usable, kUser, "mona"),
       {"PRD"},
       NwOpenLine("ASHOST=\"sapprd\" SYSNR=\"00\" CLIENT=\"100\" USER=\"MONA\" "
                  "PASSWD=\"secret\" LANG=\"E\"",
                  "null RFC_LOGON_FAILURE"),
       " - Name or password is incorrect (repeat logon)"},
      {"language and client as they stand",
       Changed(Changed(usable, kLanguage, " de x"), kClient, "100 "),
       {"PRD"},
       NwOpenLine("ASHOST=\"sapprd\" SYSNR=\"00\" CLIENT=\"100 \" USER=\"MONITOR\" "
                  "PASSWD=\"secret\" LANG=\" de x\"",
                  "1"),
       ""},
      {"mode R/2: nothing opened", Changed(usable, kMode, "R/2"), {"PRD"}, "", "R/2"},
      {"mode R/2 and a blank is no R/2",
       Changed(usable, kMode, "R/2 "),
       {"PRD"},
       NwOpenLine(kProfilePairs, "1"),
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // The library option goes first, ahead of the system name and the overrides.
    args.insert(args.begin(), library);
    RunWithFiles run = RunKeepingRfcFiles({PrtgProfile(c.profile), OpenLandscape()}, args);
    EXPECT_EQ(JournalLines(run.File(kJournalFile), {"RfcOpen"}), c.opens);
    // An empty reason means a normal run measured the system and printed the default document with
    // exit code 0.
    if (c.reason.empty()) {
      ExpectOutput(run.result, DefaultDocument(), 0);
    } else if (c.reason == "R/2") {
      // An R/2 profile is refused with error 1116 before anything is opened, so the journal has no
      // open line.
      ExpectErrorDocument(run.result,
                          "Error 1116: Profile PRD.P00 needs an R/2 connection, which the "
                          "NetWeaver RFC-Library cannot open...");
    } else {
      // Other refusals are the 1011 text with the library's reason attached, e.g. " - parameter
      // ASHOST is missing".
      ExpectErrorDocument(run.result, kOpenFailed + c.reason);
    }
  }
}

// A destination file's entry reaches the NetWeaver library as name/value
// pairs after the profile's logon, with the same refusals as a connect
// string; the profile's values and the overrides play no part then.
TEST(NetWeaverOpen, DestinationFileEntryGoesIntoThePairs) {
  static const std::string entry = SapRfcEntry("PRD", "sapprd", "00");
  // The trailing blank lets the entry's pairs be appended directly.
  static const std::string logon = "CLIENT=\"100\" USER=\"MONITOR\" PASSWD=\"secret\" LANG=\"D\" ";
  // The profile's logon first, then the entry's TYPE, ASHOST and SYSNR, every value quoted.
  static const std::string pairs = logon + "TYPE=\"A\" ASHOST=\"sapprd\" SYSNR=\"00\"";
  static const std::string ini_line = "* SapRfc.Ini.......: PRD<\n";
  const std::string library = "--rfc-library=" + NetWeaverStandInName();
  static const struct {
    const char* name;
    std::vector<HostFile> files;
    std::vector<std::string> args;
    std::string opens;
    std::string expected;
    int exit_code;
  } kCases[] = {
      {"the entry's parameters after the logon",
       {DestinationFile("PRD", entry)},
       {"PRD"},
       NwOpenLine(pairs, "1"),
       DefaultDocument(),
       0},
      {"with console report lines the destination file is announced",
       {DestinationFile("PRD", entry)},
       {"PRD", "$"},
       NwOpenLine(pairs, "1"),
       std::string(kHeaderLine) + "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n" +
           "* HH:MM:SS Kestrelon - $ State=Executing\n" + ini_line + DefaultDocument() +
           std::string(kClosingLine),
       0},
      {"overrides stay out",
       {DestinationFile("PRD", entry)},
       {"PRD", ",HOST=SapOther,NO=42"},
       NwOpenLine(pairs, "1"),
       DefaultDocument(),
       0},
      {"logon refused through the destination file",
       {DestinationFile("PRD", entry),
        PrtgProfile(Changed(UsableProfile(), kPassword, StoredPassword("wrong")))},
       {"PRD"},
       NwOpenLine("CLIENT=\"100\" USER=\"MONITOR\" PASSWD=\"wrong\" LANG=\"D\" TYPE=\"A\" "
                  "ASHOST=\"sapprd\" SYSNR=\"00\"",
                  "null RFC_LOGON_FAILURE"),
       ErrorDocument(kLogonRefused),
       2},
      {"no entry of the destination in its file: nothing is opened",
       {DestinationFile("PRD", SapRfcEntry("QAS", "sapprd", "00"))},
       {"PRD"},
       "",
       ErrorDocument(kOpenFailed),
       2},
      {"a value with a blank: nothing is opened",
       {DestinationFile("PRD", entry + "GWHOST=gate PASSWD=x\n")},
       {"PRD"},
       "",
       ErrorDocument(kOpenFailed),
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<HostFile> files = {PrtgProfile(UsableProfile()), OpenLandscape()};
    files.insert(files.end(), c.files.begin(), c.files.end());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), library);
    // Each case gets its own files and arguments, with the NetWeaver library named first.
    RunWithFiles run = RunKeepingRfcFiles(files, args);
    EXPECT_EQ(JournalLines(run.File(kJournalFile), {"RfcOpen"}), c.opens);
    // The NetWeaver path never creates SapRfc.ini, and no case here supplies one.
    EXPECT_FALSE(run.Has(kSapRfcIniFile));
    ExpectOutput(run.result, c.expected, c.exit_code);
  }
}

TEST(RunLog, WrittenOnlyWithSyslog) {
  // The first two lines of every log; ProgramPathSeenByProgram keeps them right under Wine, where
  // the path is a Windows one.
  static const std::string started =
      "0 program started " + ProgramPathSeenByProgram() + "\n0 RfcEnvironment called \n";
  // ByLibrary picks the first text for the classic library and the second for NetWeaver, as the
  // error-handler case shows. Three measuring calls give three RfcCall and RfcReceive pairs, or
  // three RfcInvoke lines.
  static const std::string calls = ByLibrary(
      "1 RfcCall called \n1 RfcReceive called \n1 RfcCall called \n"
      "1 RfcReceive called \n1 RfcCall called \n1 RfcReceive called \n",
      "1 RfcInvoke called \n1 RfcInvoke called \n1 RfcInvoke called \n");
  // The name of the open in the log; the destination-file case uses RfcOpenEx instead for the
  // classic library.
  static const std::string open = ByLibrary("RfcOpen", "RfcOpenConnection");
  static const HostFile destination_file =
      DestinationFile("PRD", SapRfcEntry("PRD", "sapprd", "00"));
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool written;
    std::string log;
    // Defaults let most cases list only name, arguments, whether a log is written and its text.
    SimSystem system = ReachableSystem();
    std::vector<HostFile> files = {};
  } kCases[] = {
      {"no log without the keyword", {"PRD", "GIGABYTE"}, false, ""},
      {"SYSLOG without its comma", {"PRD", "SYSLOG"}, false, ""},
      {"every event of a successful run",
       {"PRD", ",SYSLOG"},
       true,
       started + "1 " + open + " called \n" + calls},
      {"keyword in lower case, appended to an old log",
       {"PRD", "x,syslog"},
       true,
       "old line\n" + started + "1 " + open + " called \n" + calls,
       ReachableSystem(),
       {{std::string(kRunLogFile), "old line\n"}}},
      {"open through the destination file",
       {"PRD", ",SYSLOG"},
       true,
       started + "1 " + ByLibrary("RfcOpenEx", "RfcOpenConnection") + " called \n" + calls,
       ReachableSystem(),
       {destination_file}},
      {"refused open",
       {"PRD", ",SYSLOG"},
       true,
       started + "0 " + open + " called \n",
       ReachableSystem().Set("password", "other")},
      {"failed RfcCall: no RfcReceive line",
       {"PRD", ",SYSLOG"},
       true,
       started + "1 " + open + " called \n1 " + ByLibrary("RfcCall", "RfcInvoke") + " called \n",
       ReachableSystem().Set("GET_CPU_ALL", "failure 1 on call")},
      // The NetWeaver library has no error handler: the open fails.
      {"error handler during the open ends the log",
       {"PRD", ",SYSLOG"},
       true,
       started + ByLibrary("", "0 RfcOpenConnection called \n"),
       ReachableSystem().Set("open", "handler")},
  };
  // Lines up to and including a refused open begin with 0; those from a successful open onward
  // begin with 1.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The landscape holds only the case's system, so a changed password or a failing call applies
    // to PRD.
    std::vector<HostFile> files = {PrtgProfile(UsableProfile()), LandscapeWith(c.system)};
    files.insert(files.end(), c.files.begin(), c.files.end());
    RunWithFiles run = RunKeepingRfcFiles(files, c.args);
    // The log file exists only when the SYSLOG keyword came with its leading comma.
    EXPECT_EQ(run.Has(kRunLogFile), c.written);
    // An absent log must read as empty here, as the cases without a log expect "".
    EXPECT_EQ(run.File(kRunLogFile), c.log);
  }
}

TEST(RfcFailureReport, ErrorHandlerEndsWithTheDetailsAndExitCode1) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library; NetWeaverOpen has its own cases";
  // The console lines printed before the open; cases that run with "#" expect them ahead of the
  // report.
  static const std::string console = std::string(kHeaderLine) +
                                     "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n" +
                                     "* HH:MM:SS Kestrelon - (No Parameters) State=Executing\n";
  static const SimSystem handler_open = ReachableSystem().Set("open", "handler");
  static const std::string during_open =
      "rfcsim: system PRD calls the error handler during the open";
  // How the report is printed: its lines for a person at the console and in
  // the modes outside the XML family, else one error document for PRTG.
  enum Form { kLines, kDocument };
  static const struct {
    const char* name;
    SimSystem system;
    std::vector<std::string> args;
    Form form;
    std::string before;  // printed ahead of the report
    std::string operation;
    std::string message;
    std::string internal_status;
    // Most cases use the usable profile; others replace it with an R/2, Mirabel, Tessaryn or
    // markup profile, or add a destination file.
    std::vector<HostFile> files = {PrtgProfile(UsableProfile())};
  } kCases[] = {
      {"during the open",
       handler_open,
       {"PRD"},
       kDocument,
       "",
       "RfcOpen",
       "connection to partner 'sapprd:sapgw00' broken",
       during_open},
      {"during the open of mode 1, after the console lines",
       handler_open,
       {"PRD", "#"},
       kLines,
       console,
       "RfcOpen",
       "connection to partner 'sapgw:sapgw00' broken",
       during_open,
       {PrtgProfile(Changed(UsableProfile(), kMode, "R/2"))}},
      {"during RfcOpenEx",
       handler_open,
       {"PRD"},
       kDocument,
       "",
       "RfcOpenEx",
       "connection to partner 'sapprd:sapgw00' broken",
       during_open,
       {PrtgProfile(UsableProfile()), DestinationFile("PRD", SapRfcEntry("PRD", "sapprd", "00"))}},
      {"on the call of GET_CPU_ALL",
       ReachableSystem().Set("GET_CPU_ALL", "handler on call"),
       {"PRD"},
       kDocument,
       "",
       "RfcCall GET_CPU_ALL",
       "connection to partner broken during GET_CPU_ALL",
       "rfcsim: system PRD, GET_CPU_ALL: handler on call"},
      {"on the receive of DB02_DB4_GET_INFO, after the console lines",
       ReachableSystem().Set("DB02_DB4_GET_INFO", "handler"),
       {"PRD", "#"},
       kLines,
       console,
       "RfcReceive DB02_DB4_GET_INFO",
       "connection to partner broken during DB02_DB4_GET_INFO",
       "rfcsim: system PRD, DB02_DB4_GET_INFO: handler on receive"},
      {"Mirabel: the document",
       handler_open,
       {"--mode=Mirabel", "PRD"},
       kDocument,
       "",
       "RfcOpen",
       "connection to partner 'sapprd:sapgw00' broken",
       during_open,
       {WorkProfile(UsableProfile())}},
      {"Tessaryn: the lines",
       handler_open,
       {"--mode=Tessaryn", "PRD"},
       kLines,
       "",
       "RfcOpen",
       "connection to partner 'sapprd:sapgw00' broken",
       during_open,
       {WorkProfile(UsableProfile())}},
      {"markup in the texts is escaped in the document",
       ReachableSystem().Set("host", "sap<&>").Set("open", "handler"),
       {"PRD"},
       kDocument,
       "",
       "RfcOpen",
       "connection to partner 'sap<&>:sapgw00' broken",
       during_open,
       {PrtgProfile(Changed(UsableProfile(), kHostname, "sap<&>"))}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The landscape comes first and the case's files after it.
    std::vector<HostFile> files = {LandscapeWith(c.system)};
    files.insert(files.end(), c.files.begin(), c.files.end());
    RunWithFiles run = RunKeepingRfcFiles(files, c.args);
    // Both forms end with exit code 1; only the way the same details are printed differs.
    if (c.form == kLines) {
      ExpectOutput(run.result,
                   c.before + RfcErrorReport(c.operation, "RFC_ERROR_COMMUNICATION", c.message,
                                             c.internal_status),
                   1);
    } else {
      const std::string text =
          RfcErrorText(c.operation, "RFC_ERROR_COMMUNICATION", c.message, c.internal_status);
      ExpectOutput(run.result, ErrorDocument(text), 1);
      // The markup case gives a host of "sap<&>"; the document must parse back to the raw text, so
      // those characters have to be escaped when printed.
      EXPECT_TRUE(ParsesAsErrorDocument(run.result.out, text));
    }
    // The report asks for the last error and closes with handle 0.
    const std::string journal = run.File(kJournalFile);
    // Everything from the first ErrorHandler line to the end of the journal; without one the
    // comparison is made against "" and fails visibly.
    const std::size_t handler_at = journal.find("ErrorHandler");
    // After the handler the program asks for the last error once and closes handle 0, and the
    // journal has nothing after that.
    EXPECT_EQ(handler_at == std::string::npos ? "" : journal.substr(handler_at),
              "ErrorHandler operation=\"" + c.operation +
                  "\"\nRfcLastError -> key=\"RFC_ERROR_COMMUNICATION\"\nRfcClose handle=0\n");
  }
}

TEST(TraceFileRemark, LastErrorLineAfterTheLastBlock) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library's trace file";
  // GET_CPU_ALL fails with code 1 and leaves only the lines of the case in
  // the trace file.
  auto failing = [](std::initializer_list<const char*> lines) {
    SimSystem system = ReachableSystem();
    system.Set("GET_CPU_ALL", "failure 1").Set("trace_block", "off");
    // Lines are written in the order given, so the later ones follow the earlier in the file.
    for (const char* line : lines) system.Set("trace_line", line);
    return system;
  };
  static const std::string kFailure = "Error 1014: RFC-Failure raised !";
  // Given when no usable error line is found, e.g. an empty trace file or "ERROR" followed by 7
  // blanks and nothing more.
  static const std::string kCheck = kFailure + " - Please Check Trace-File !";
  // 12 characters of "ERROR" plus blanks and 100 x make a line of 112; the first piece of 99
  // characters carries only 87 x, which is all the message gets.
  static const std::string long_text(100, 'x');
  static const struct {
    const char* name;
    SimSystem system;
    std::vector<HostFile> files;
    std::string message;
  } kCases[] = {
      {"the stand-in's own block",
       ReachableSystem().Set("GET_CPU_ALL", "failure 1"),
       {},
       kFailure + " - connection to partner broken during GET_CPU_ALL"},
      {"an older trace file ends at the stand-in's block",
       ReachableSystem().Set("GET_CPU_ALL", "failure 1"),
       {{std::string(kTraceFile), "ERROR       from an older run\n"}},
       kFailure + " - connection to partner broken during GET_CPU_ALL"},
      {"no error line", failing({"ERRORS are elsewhere", " ERROR       indented"}), {}, kCheck},
      {"empty trace file", failing({}), {}, kCheck},
      {"ERROR line: text from character 13",
       failing({"ERROR       partner not reached"}),
       {},
       kFailure + " - partner not reached"},
      {"ERROR line of 12 characters gives no text", failing({"ERROR  short"}), {}, kCheck},
      {"the last error line wins",
       failing({"ERROR       first", "T:0001 ======> second", "ERROR       third"}),
       {},
       kFailure + " - third"},
      {"======> at character 8: text from character 16",
       failing({"T:0001 ======> CPI-C error 236"}),
       {},
       kFailure + " - CPI-C error 236"},
      {"======> at character 9 is no error line", failing({"T:00001 ======> no"}), {}, kCheck},
      {"a line that is both: ======> wins",
       failing({"ERROR  ======> both"}),
       {},
       kFailure + " - both"},
      {"**** ERROR clears the lines before it",
       failing({"ERROR       first", "T:0001 ======> second", "**** ERROR file opened"}),
       {},
       kCheck},
      {"error line after the last **** ERROR",
       failing({"ERROR       first", "**** ERROR file opened", "ERROR       after"}),
       {},
       kFailure + " - after"},
      {"line read in pieces of 99 characters",
       failing({("ERROR       " + long_text).c_str()}),
       {},
       kFailure + " - " + long_text.substr(0, 87)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<HostFile> files = {PrtgProfile(UsableProfile()), LandscapeWith(c.system)};
    files.insert(files.end(), c.files.begin(), c.files.end());
    RunWithFiles run = RunKeepingRfcFiles(files, {"PRD"});
    // The message is taken from the last matching line after the last "**** ERROR"; "T:0001 " is 7
    // characters, so "======>" starts at character 8 and the text at 16.
    ExpectErrorDocument(run.result, c.message);
    // The trace file stays in place after its remark has been read.
    EXPECT_TRUE(run.Has(kTraceFile));
  }
}

/// The stand-in library as built beside the program under test: librfccm.so
/// beside the host program, librfc32.dll in the Windows build tree.
std::filesystem::path StandInBesideProgram() {
  return ProgramDirectoryOnHost() / (RunsWindowsProgram() ? "librfc32.dll" : "librfccm.so");
}

// A library named on the command line is loaded from the program's own
// directory and nowhere else: a working copy of the stand-in in the working
// directory, under a name the program's directory lacks, is not loaded, while
// the stand-in beside the program is, by its name or as the default.
TEST(RfcLibraryLoading, OnlyTheProgramsDirectoryIsLookedIn) {
  const std::filesystem::path stand_in = StandInBesideProgram();
  const std::optional<std::string> bytes = WholeFile(stand_in);
  ASSERT_TRUE(bytes.has_value()) << stand_in;
  // A name that the program's own directory has no file of.
  const std::string copy = RunsWindowsProgram() ? "other.dll" : "other.so";
  // The copy lies in C/work, the working directory of every run.
  const std::vector<HostFile> files = {
      PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem()), {"C/work/" + copy, *bytes}};
  static const auto missing = [](const std::string& name) {
    // Error 1110 with the reason that the name was not found beside the program.
    return ErrorDocument("Error 1110: RFC-Library " + name +
                         " is not available... - not found beside the program");
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
    int exit_code;
  } kCases[] = {
      {"name found nowhere", {"--rfc-library=nosuch.so", "PRD"}, missing("nosuch.so"), 2},
      {"name only in the working directory", {"--rfc-library=" + copy, "PRD"}, missing(copy), 2},
      {"stand-in named by its file name",
       {"--rfc-library=" + stand_in.filename().string(), "PRD"},
       DefaultDocument(),
       0},
      {"default library", {"PRD"}, DefaultDocument(), 0},
  };
  // Failing cases end with exit code 2 and the error document, the loading ones with the
  // measurements and 0.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Runs through RunProgram, which passes the drive root unless the program runs under Wine.
    ExpectOutput(RunProgram(files, c.args), c.expected, c.exit_code);
  }
}

/// The word size of the program that runs: the Windows build tree "x86"
/// holds the 32-bit one.
unsigned ProgramBits() {
  // Under Wine the build directory's name decides: "x86" gives 32, any other name 64. On the host
  // the pointer size counts, e.g. 8 bytes give 64.
  if (RunsWindowsProgram()) return ProgramDirectoryOnHost().filename() == "x86" ? 32 : 64;
  return sizeof(void*) * 8;
}

/// The head of a library file of `bits` for the program's platform: an ELF
/// file, or a Windows PE file for x86 or x64. Nothing after the head.
std::string LibraryHead(unsigned bits) {
  if (!RunsWindowsProgram()) {
    // ELF magic followed by the class byte, 1 for 32-bit and 2 for 64-bit, which is what a loader
    // checks for the word size.
    std::string elf = "\x7f"s + "ELF" + static_cast<char>(bits == 32 ? 1 : 2);
    // Filled out to 64 bytes; no other part of an ELF file follows.
    return elf + std::string(64 - elf.size(), '\x01');
  }
  // 0x80 zero bytes: the DOS head with the PE header at 0x40 in it.
  std::string pe(0x80, '\0');
  // "MZ" opens every PE file.
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;  // the PE header's offset
  // A std::string literal, so the two zero bytes of the "PE\0\0" signature are copied too; a plain
  // C string would stop after "PE".
  pe.replace(0x40, 4, "PE\0\0"s);
  // The PE machine field: 0x014C for x86, 0x8664 for x64.
  const unsigned machine = bits == 32 ? 0x014C : 0x8664;
  // The machine field sits right after the 4-byte signature, at 0x44, stored low byte first.
  pe[0x44] = static_cast<char>(machine & 0xFF);
  pe[0x45] = static_cast<char>(machine >> 8);
  return pe;
}

// Error 1110 says why a library does not load: where it was looked for when
// it is nowhere, else its path and the loader's reason. The file of the
// other word size is written beside the program for the case and removed.
TEST(RfcLibraryLoading, SaysWhyTheLibraryDoesNotLoad) {
  // No landscape is needed, because the library fails to load before any system is asked.
  const std::vector<HostFile> files = {PrtgProfile(UsableProfile())};
  const std::string needs_absent = RunsWindowsProgram() ? "needs-absent.dll" : "libneeds-absent.so";
  // The loader's own reason, which the message passes on in parentheses.
  const std::string missing_dependency =
      RunsWindowsProgram()
          ? "Windows error 126"
          : "libabsent.so: cannot open shared object file: No such file or directory";
  // The word size the program cannot load: 32 for a 64-bit program, 64 for a 32-bit one.
  const unsigned other_bits = ProgramBits() == 64 ? 32 : 64;
  // The process id keeps the name apart from that of another run of this test using the same build
  // directory.
  const std::string other_name = "other-bits-" + std::to_string(getpid()) + ".lib";
  const std::filesystem::path other_file = ProgramDirectoryOnHost() / other_name;
  // Written into the real build directory beside the program, which is why it is removed after the
  // cases.
  ASSERT_TRUE(WriteWholeFile(other_file, LibraryHead(other_bits)));
  const auto not_available = [](const std::string& name, const std::string& why) {
    return ErrorDocument("Error 1110: RFC-Library " + name + " is not available... - " + why);
  };
  const struct {
    const char* name;
    std::string library;
    std::string expected;
  } kCases[] = {
      {"nowhere", "nosuch.lib", not_available("nosuch.lib", "not found beside the program")},
      {"a library it needs is missing", needs_absent,
       not_available(needs_absent, BesideProgramSeenByProgram(needs_absent) +
                                       ": a library it needs is missing (" + missing_dependency +
                                       ")")},
      {"the other word size", other_name,
       not_available(other_name, BesideProgramSeenByProgram(other_name) + ": a " +
                                     std::to_string(other_bits) + "-bit library; this program is " +
                                     std::to_string(ProgramBits()) + "-bit")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case names its library and expects error 1110 with exit code 2.
    ExpectOutput(RunProgram(files, {"--rfc-library=" + c.library, "PRD"}), c.expected, 2);
  }
  // Removes the head file again, so no later run finds it beside the program.
  std::filesystem::remove(other_file);
}

// Without --rfc-library the classic library is taken when it lies beside
// the program, else the NetWeaver library; what a file is comes from what it
// exports, not from its name. A copy of the program in a directory of its
// own shows it, with the stand-ins copied beside it as each case says.
TEST(RfcLibraryLoading, TheNetWeaverLibraryWhereTheClassicOneIsAbsent) {
  // Under Wine the program lies in the Windows build tree and cannot be copied alone with chosen
  // neighbours.
  if (RunsWindowsProgram()) GTEST_SKIP() << "the program's directory is the Windows build tree";
  // When the runs name the NetWeaver library themselves, the default choice is never made.
  if (LibraryOfRuns() == StandInLibrary::kNetWeaver) GTEST_SKIP() << "the runs name a library";
  const std::filesystem::path built = std::filesystem::path(KESTRELON_BINARY).parent_path();
  const std::vector<HostFile> files = {PrtgProfile(UsableProfile()),
                                       LandscapeWith(ReachableSystem())};
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> beside;  // built file, name beside
    std::string first_call;  // the journal's first word; "" for no journal
    std::string expected;
    int exit_code;
  } kCases[] = {
      {"both: the classic one",
       {{"librfccm.so", "librfccm.so"}, {"libsapnwrfc.so", "libsapnwrfc.so"}},
       "RfcEnvironment",
       DefaultDocument(),
       0},
      {"the NetWeaver one alone",
       {{"libsapnwrfc.so", "libsapnwrfc.so"}},
       "RfcOpenConnection",
       DefaultDocument(),
       0},
      {"the NetWeaver one under the classic name",
       {{"libsapnwrfc.so", "librfccm.so"}},
       "RfcOpenConnection",
       DefaultDocument(),
       0},
      {"neither",
       {},
       "",
       ErrorDocument("Error 1110: RFC-Library librfccm.so or libsapnwrfc.so is not available... - "
                     "neither found beside the program"),
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so files copied for one case are not seen by the next.
    TempDirectory bin;
    std::filesystem::copy_file(KESTRELON_BINARY, bin.path() / "kestrelon");
    for (const auto& [file, name] : c.beside) {
      // Copying under a chosen name shows that the library's exports, not its file name, decide
      // its kind.
      std::filesystem::copy_file(built / file, bin.path() / name);
    }
    std::map<std::string, std::string> left;
    ProcessSetup setup;
    // The copy runs instead of the built program, so "beside the program" means this directory.
    setup.program = bin.path() / "kestrelon";
    // Only the journal is kept; when no library loads it is absent.
    ProgramResult result =
        RunProgramWithSetup(files, {"PRD"}, setup, {std::string(kJournalFile)}, &left);
    ExpectOutput(result, c.expected, c.exit_code);
    // operator[] yields "" for a journal that was never written, which matches the "" of the
    // neither case.
    const std::string journal = left[std::string(kJournalFile)];
    // find returns npos on "" and substr then keeps the whole empty text; otherwise this is the
    // text up to the first blank.
    EXPECT_EQ(journal.substr(0, journal.find(' ')), c.first_call);
  }
}

}  // namespace
