// Single-system runs of the real program against the stand-in library: the
// measurement document in every output mode, the console report lines, the
// failures of the three function modules and what the run leaves behind
// (trace file, closed connection), the database check, the library's local
// services failing, bad size figures and the structures installed once.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

/// The worked example: TAB_SIZE 1234567, CST_SIZE 999, IDX_SIZE 2500.
SimSystem ExampleSystem() {
  // Every figure is chosen to show truncation: in MByte the three sizes print as 1234, 0 and 2,
  // while the total 1238 comes from the sum 1238066, so the total is not the sum of the printed
  // channels (1236).
  return ReachableSystem()
      .Set("TAB_SIZE", "1234567")
      .Set("CST_SIZE", "999")
      .Set("IDX_SIZE", "2500");
}

/// The worked example in MByte as the XML family prints it, and in GByte.
const std::string kExampleMByte(kExampleXml);
// In GByte the same figures print 1, 0, 0, and the total 1238066 also truncates to 1, in the
// channel order table, primary key, index, total.
const std::string kExampleGByte = XmlMeasurement(kDefaultText, {"1", "0", "0", "1"}, "GByte");

/// An old trace file that a successful run deletes and a failed one keeps.
const HostFile kOldTrace{std::string(kTraceFile), "ERROR       from an older run\n"};

/// The calls of the run up to and including `function`, each received, in
/// the short form of CallSequence.
std::string CallsThrough(std::string_view function) {
  // Builds the journal lines of the successful calls in their fixed order, stopping after
  // `function`; for example CallsThrough("RFC_SYSTEM_INFO") gives four lines, the call and receive
  // of GET_CPU_ALL and then of RFC_SYSTEM_INFO. A name outside the three yields all six lines.
  std::string calls;
  for (const char* name : {"GET_CPU_ALL", "RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO"}) {
    calls += std::string("RfcCall ") + name + " -> 0\nRfcReceive " + name + " -> 0\n";
    // The break comes after appending, so the named function's own pair is included.
    if (function == name) break;
  }
  return calls;
}

// Each case runs the program once, checks the exact output with exit code 0, checks that the XML
// family parses to the expected text, and checks that the seeded trace file is gone and that all
// three calls ran before the connection closed.
TEST(SingleSystemRun, MeasurementDocumentInEveryMode) {
  // Sizes of 2^32 and more show that the figures are not held in 32 bits: 5000000000 / 1000 gives
  // 5000000 MByte, and the total 8000999999 gives 8000999, or 8000 in GByte.
  static const SimSystem big = ReachableSystem()
                                   .Set("TAB_SIZE", "5000000000")
                                   .Set("CST_SIZE", "1000000")
                                   .Set("IDX_SIZE", "2999999999");
  static const std::string text(kDefaultText);
  static const std::string markup_text =
      "(A&B<C>) Kestrelon: Info=DB4,Date=20240115,Time=083000,Sid=PRD     ";
  // The destination is the text in parentheses at the start of the result text, so markup
  // characters there reach both the XML and the line output.
  static const std::string markup_profile = ProfileWithValue(kDestination, "A&B<C>");
  static const std::string other_text =
      "(PRD) Kestrelon: Info=DB4 V7R5,Date=20241210,Time=235959,Sid=DEV     ";
  // Unlike the default text, this one has no blanks after "Sid=PRD", because the case using it
  // ends DBSYS and SYSID at a zero byte.
  static const std::string cut_text = "(PRD) Kestrelon: Info=DB4,Date=20240115,Time=083000,Sid=PRD";
  static const ChannelValues zero = {"0", "0", "0", "0"};
  static const struct {
    const char* name;
    std::string mode;
    std::vector<std::string> args;
    SimSystem system;
    std::string text;      // the result text as an XML parser reads it ("" in the line modes)
    std::string expected;  // the document
    // Cases that give no seventh value get the usable profile; only the two markup cases replace
    // it.
    std::string profile = UsableProfile();
  } kCases[] = {
      {"EXEXML in MByte", "EXEXML", {"PRD"}, ExampleSystem(), text, kExampleMByte},
      {"EXEXML in GByte", "EXEXML", {"PRD", "GIGABYTE"}, ExampleSystem(), text, kExampleGByte},
      {"gigabytes in lower case inside a longer word",
       "EXEXML",
       {"PRD", "x", "in gigabytes"},
       ExampleSystem(),
       text,
       kExampleGByte},
      {"Vantrel", "Vantrel", {"PRD"}, ExampleSystem(), text, kExampleMByte},
      {"Mirabel in GByte", "Mirabel", {"PRD", "GIGABYTE"}, ExampleSystem(), text, kExampleGByte},
      {"Tessaryn", "Tessaryn", {"PRD"}, ExampleSystem(), "", std::string(kExampleTessaryn)},
      {"Corvane in GByte",
       "Corvane",
       {"PRD", "GIGABYTE"},
       ExampleSystem(),
       "",
       "\n# (PRD) Kestrelon: Info=DB4,Date=20240115,Time=083000,Sid=PRD     \n"
       "> DB-Table Sizes: 1 GByte\n> Prim.Key Sizes: 0 GByte\n> Index Sizes: 0 GByte\n"
       "> DBase Size: 1 GByte\n"},
      {"Corvane CH=1", "Corvane", {"PRD", "CH=1"}, ExampleSystem(), "", "1234\n"},
      {"Corvane ch=2 in lower case", "Corvane", {"PRD", "ch=2"}, ExampleSystem(), "", "0\n"},
      {"Corvane CH=3 followed by a comma, in GByte",
       "Corvane",
       {"PRD", "CH=3,GIGABYTE"},
       ExampleSystem(),
       "",
       "0\n"},
      {"Corvane CH=4", "Corvane", {"PRD", "CH=4"}, ExampleSystem(), "", "1238\n"},
      {"Corvane CH=5 selects no channel", "Corvane", {"PRD", "CH=5"}, ExampleSystem(), "", "\n"},
      {"figures of 2^32 and more in MByte",
       "EXEXML",
       {"PRD"},
       big,
       text,
       XmlMeasurement(text, {"5000000", "1000", "2999999", "8000999"}, "MByte")},
      {"figures of 2^32 and more in GByte",
       "EXEXML",
       {"PRD", "GIGABYTE"},
       big,
       text,
       XmlMeasurement(text, {"5000", "1", "2999", "8000"}, "GByte")},
      {"largest packed figure",
       "EXEXML",
       {"PRD"},
       ReachableSystem().Set("TAB_SIZE", "999999999999999"),
       text,
       XmlMeasurement(text, {"999999999999", "0", "0", "999999999999"}, "MByte")},
      {"sign half-byte F reads as plus",
       "EXEXML",
       {"PRD"},
       ExampleSystem().Set("IDX_SIZE", "hex 000000000002500F"),
       text,
       kExampleMByte},
      {"API_QWCRSSTS_RC is not evaluated",
       "EXEXML",
       {"PRD"},
       ExampleSystem().Set("API_QWCRSSTS_RC", "-7"),
       text,
       kExampleMByte},
      {"date, time, DBSYS with a blank inside, SYSID of three letters",
       "EXEXML",
       {"PRD"},
       ReachableSystem()
           .Set("DBSYS", "DB4 V7R5")
           .Set("FS_A_DATE", "20241210")
           .Set("FS_A_TIME", "235959")
           .Set("SYSID", "DEV"),
       other_text,
       XmlMeasurement(other_text, zero, "MByte")},
      {"blank DBSYS",
       "Tessaryn",
       {"PRD"},
       ReachableSystem().Set("DBSYS", " "),
       "",
       "\n# (PRD) Kestrelon: Info=,Date=20240115,Time=083000,Sid=PRD     \n"
       "\nMessage.DB_Table_Sizes: DB-Table Sizes (MByte)\nStatistic.DB_Table_Sizes: 0\n"
       "\nMessage.Prim_Key_Sizes: Prim.Key Sizes (MByte)\nStatistic.Prim_Key_Sizes: 0\n"
       "\nMessage.Index_Sizes: Index Sizes (MByte)\nStatistic.Index_Sizes: 0\n"
       "\nMessage.DBase_Size: DBase Size (MByte)\nStatistic.DBase_Size: 0\n"},
      {"DBSYS and SYSID end at a zero byte",
       "EXEXML",
       {"PRD"},
       ReachableSystem()
           .Set("DBSYS", "hex 44423400202020202020")
           .Set("SYSID", "hex 5052440020202020"),
       cut_text,
       XmlMeasurement(cut_text, zero, "MByte")},
      {"destination with markup characters, escaped in XML",
       "EXEXML",
       {"PRD"},
       ExampleSystem(),
       markup_text,
       XmlMeasurement(markup_text, {"1234", "0", "2", "1238"}, "MByte"),
       markup_profile},
      {"destination with markup characters, unchanged in Corvane",
       "Corvane",
       {"PRD"},
       ExampleSystem(),
       "",
       "\n# (A&B<C>) Kestrelon: Info=DB4,Date=20240115,Time=083000,Sid=PRD     \n"
       "> DB-Table Sizes: 1234 MByte\n> Prim.Key Sizes: 0 MByte\n> Index Sizes: 2 MByte\n"
       "> DBase Size: 1238 MByte\n",
       markup_profile},
  };
  // The case table is static, so it is built once per process.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // Only the default mode needs no "--mode=" argument; the others get it ahead of the system
    // name, as the program's first argument.
    if (c.mode != "EXEXML") args.insert(args.begin(), "--mode=" + c.mode);
    // EXEXML cases get the profile through PrtgProfile and every other mode through WorkProfile.
    HostFile profile = c.mode == "EXEXML" ? PrtgProfile(c.profile) : WorkProfile(c.profile);
    // The run keeps the library's files so that the journal and the presence of the trace file can
    // be checked afterwards.
    RunWithFiles run = RunKeepingRfcFiles({profile, LandscapeWith(c.system), kOldTrace}, args);
    ExpectOutput(run.result, c.expected, 0);
    // Only these three modes produce XML; the Tessaryn and Corvane cases carry "" as text and are
    // compared only by their exact output.
    if (c.mode == "EXEXML" || c.mode == "Vantrel" || c.mode == "Mirabel") {
      EXPECT_TRUE(ParsesWithText(run.result.out, c.text));
    }
    // A successful run deletes the old trace file seeded through kOldTrace.
    EXPECT_FALSE(run.Has(kTraceFile)) << "Dev_Rfc.Trc is still there";
    // Every case, in every mode, makes all three calls and then closes handle 1, whatever channel
    // or unit is selected.
    ExpectCallSequence(run.File(kJournalFile),
                       CallsThrough("DB02_DB4_GET_INFO") + "RfcClose handle=1\n");
  }
}

/// The console lines ahead of the document, times masked, for the usable
/// profile and `parameters` as the executing line shows them.
std::string ConsoleLines(std::string_view parameters) {
  // The processing line shows the profile's host and system data, not those the system reports;
  // only the parameter part after "Kestrelon - " varies between cases.
  return std::string(kHeaderLine) + "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n" +
         "* HH:MM:SS Kestrelon - " + std::string(parameters) + " State=Executing\n";
}

// Every argument list here carries "#", "$" or "@", and each expected output is the console lines,
// then the document, then the closing line.
TEST(SingleSystemRun, ConsoleReportLinesAroundTheDocument) {
  // The system reports another host than the profile; the processing line
  // still shows the profile's.
  static const SimSystem system = ExampleSystem().Set("RFCHOST", "otherhst");
  // References to the file-level strings, so the case initialisers below can use them as short
  // names.
  static const std::string& mbyte = kExampleMByte;
  static const std::string& gbyte = kExampleGByte;
  static const std::string closing(kClosingLine);
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool profile_in_work_dir;  // "@" takes the profile from the working directory
    std::string expected;
  } kCases[] = {
      {"\"#\" first: no parameters shown",
       {"PRD", "#,SYSLOG"},
       false,
       ConsoleLines("(No Parameters)") + mbyte + closing},
      {"\"$\" and the parameters in two arguments",
       {"PRD", "GIGABYTE", "$"},
       false,
       ConsoleLines("GIGABYTE $") + gbyte + closing},
      {"cut at \"#\", then at \"@\"",
       {"PRD", "x%y@z#w"},
       true,
       ConsoleLines("x%y") + mbyte + closing},
      {"\"(No \" before \"@\" counts as empty",
       {"PRD", "(No @x"},
       true,
       ConsoleLines("(No Parameters)") + mbyte + closing},
      {"\"(Parameters \" before \"#\" counts as empty",
       {"PRD", "(Parameters #x"},
       false,
       ConsoleLines("(No Parameters)") + mbyte + closing},
      {"\"(Parameters x \" is shown",
       {"PRD", "(Parameters x #"},
       false,
       ConsoleLines("(Parameters x ") + mbyte + closing},
  };
  // A case that sets profile_in_work_dir gets the profile through WorkProfile; every other case
  // gets it through PrtgProfile.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HostFile profile =
        c.profile_in_work_dir ? WorkProfile(UsableProfile()) : PrtgProfile(UsableProfile());
    // The system is the same for all cases, so only the shown parameter text and the unit differ
    // between them.
    ExpectOutput(RunProgram({profile, LandscapeWith(system)}, c.args), c.expected, 0);
  }
}

// The overrides are checked twice: indirectly, because the run reaches the moved system at all,
// and directly, in the journal text at the end of each case.
TEST(SingleSystemRun, KeywordValuesComeFromTheParametersBeforeTheConsoleCut) {
  // The executing line shows the parameters cut at "#"; ",HOST=", ",NO="
  // and "CH=" behind the cut still take their values from the parameters
  // as typed. The system lies on another host and number than the profile
  // names, so only the overrides reach it.
  static const SimSystem moved = ExampleSystem().Set("host", "sapalt").Set("sysnr", "07");
  static const std::string closing(kClosingLine);
  static const struct {
    const char* name;
    std::vector<std::string> args;
    HostFile profile;
    std::string expected;
  } kCases[] = {
      {"both overrides behind \"#\"",
       {"PRD", "#,HOST=sapalt,NO=07"},
       PrtgProfile(UsableProfile()),
       ConsoleLines("(No Parameters)") + kExampleMByte + closing},
      {"GIGABYTE before the cut, the overrides behind it",
       {"PRD", "GIGABYTE#x,HOST=sapalt,NO=07"},
       PrtgProfile(UsableProfile()),
       ConsoleLines("GIGABYTE") + kExampleGByte + closing},
      {"the channel selector behind \"#\"",
       {"--mode=Corvane", "PRD", "#CH=4,HOST=sapalt,NO=07"},
       WorkProfile(UsableProfile()),
       ConsoleLines("(No Parameters)") + "1238\n" + closing},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The Corvane case carries "--mode=Corvane" in its own arguments and gets its profile through
    // WorkProfile, unlike the other two.
    RunWithFiles run = RunKeepingRfcFiles({c.profile, LandscapeWith(moved)}, c.args);
    ExpectOrderlyEnd(run.result);
    ExpectOutput(run.result, c.expected, 0);
    // The two libraries record the connection parameters differently: the NetWeaver form quotes
    // the number "07" under SYSNR, while the classic form writes sysnr=7 without the leading zero.
    const char* overrides =
        NetWeaverRuns() ? " ASHOST=\"sapalt\" SYSNR=\"07\" " : " host=\"sapalt\" sysnr=7 ";
    EXPECT_NE(run.File(kJournalFile).find(overrides), std::string::npos) << run.File(kJournalFile);
  }
}

// Runs 3 functions × 4 outcomes × 2 stages = 24 runs; each must end with an error document whose
// message is the error text, " - " and the remark, and with the connection closed.
TEST(SingleSystemRun, FailedCallEndsWithItsMessageAndTheTraceRemark) {
  static const struct {
    const char* setting;
    // Only the exception outcome ends this way; for the others the message is complete as written.
    const char* message;   // ends in ": " where the exception name follows
    const char* remark;    // the stand-in's message, "%s" for the function
    const char* on_call;   // the RfcCall result in the journal
    const char* received;  // the RfcReceive result in the journal
  } kOutcomes[] = {
      {"failure 1", "Error 1014: RFC-Failure raised !", "connection to partner broken during %s",
       "-> 1", "-> 1"},
      {"exception NO_DATA_FOUND", "Error 1012: Exception.: ",
       "exception NO_DATA_FOUND raised by %s", "-> 2", "-> 2 exception=\"NO_DATA_FOUND\""},
      {"failure 3", "Error 1013: Sys-Exception raised !", "SYSTEM_FAILURE raised by %s", "-> 3",
       "-> 3 exception=\"SYSTEM_FAILURE\""},
      {"failure 23", "Error 1015: Other Failure raised !", "%s failed with code 23", "-> 23",
       "-> 23"},
  };
  // The outer loop chooses the function that fails, so the calls before it succeed and those after
  // it never appear in the journal.
  for (const char* function : {"GET_CPU_ALL", "RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO"}) {
    for (const auto& outcome : kOutcomes) {
      for (bool on_call : {true, false}) {
        // A " on call" suffix makes the failure come from RfcCall itself; without it RfcCall
        // succeeds and RfcReceive fails.
        const std::string setting = std::string(outcome.setting) + (on_call ? " on call" : "");
        SCOPED_TRACE(std::string(function) + " = " + setting);
        std::string remark = outcome.remark;
        // For example, failure 23 at RFC_SYSTEM_INFO gives the remark "RFC_SYSTEM_INFO failed with
        // code 23".
        remark.replace(remark.find("%s"), 2, function);
        // Only the classic RfcReceive delivers an exception name; the
        // NetWeaver library's RfcInvoke always does.
        std::string message = outcome.message;
        // With the classic library and a failure on call, the exception message keeps no name,
        // giving "Error 1012: Exception.: " followed by " - " and the remark.
        if ((!on_call || NetWeaverRuns()) && message.ends_with(": ")) message += "NO_DATA_FOUND";
        message += " - " + remark;
        // The calls before this function succeed; this one stops the run.
        std::string calls = CallsThrough(function);
        // Drops the last call and receive pair that CallsThrough added for `function`; for
        // GET_CPU_ALL this leaves an empty string, to which the failing lines are then added.
        calls.erase(calls.rfind("RfcCall "));
        calls +=
            "RfcCall " + std::string(function) + " " + (on_call ? outcome.on_call : "-> 0") + "\n";
        // A failure on call leaves no receive line, because the run stops before RfcReceive.
        if (!on_call) {
          calls += "RfcReceive " + std::string(function) + " " + outcome.received + "\n";
        }

        // The setting is keyed by the function's name, so only that one module misbehaves.
        RunWithFiles run = RunKeepingRfcFiles(
            {PrtgProfile(UsableProfile()), LandscapeWith(ExampleSystem().Set(function, setting))},
            {"PRD"});
        ExpectErrorDocument(run.result, message);
        // The classic library's trace file stays; the NetWeaver library
        // writes none.
        EXPECT_EQ(run.Has(kTraceFile), !NetWeaverRuns()) << "Dev_Rfc.Trc";
        // The connection is closed even after a failed call.
        ExpectCallSequence(run.File(kJournalFile), calls + "RfcClose handle=1\n");
      }
    }
  }
}

// Each message is compared after cutting it to 127 characters, and the journal must match exactly;
// runs whose connection never opened expect an empty call sequence, so no RfcClose line either.
TEST(SingleSystemRun, OtherEndingsWithAnErrorDocument) {
  // "Error 1012: Exception.: " is 24 characters, so with 100 letters and " - " the message reaches
  // exactly 127 and the remark after it is cut off.
  static const std::string long_name(100, 'E');
  static const struct {
    const char* name;
    LandscapeText landscape;
    std::vector<std::string> args;
    std::string before;  // console lines ahead of the document
    std::string message;
    std::string calls;  // CallSequence of the journal
  } kCases[] = {
      {"system without GET_CPU_ALL",
       LandscapeText().Add(ExampleSystem().Set("GET_CPU_ALL", "missing")),
       {"PRD"},
       "",
       // The NetWeaver library asks the system for the module's description.
       ByLibrary("Error 1014: RFC-Failure raised ! - Function module \"GET_CPU_ALL\" not found",
                 "Error 1012: Exception.: FU_NOT_FOUND - ID:FL Type:E Number:046 GET_CPU_ALL"),
       "RfcCall GET_CPU_ALL -> 1\nRfcClose handle=1\n"},
      {"message cut at 127 characters",
       LandscapeText().Add(ExampleSystem().Set("DB02_DB4_GET_INFO", "exception " + long_name)),
       {"PRD"},
       "",
       ("Error 1012: Exception.: " + long_name + " - "),
       CallsThrough("RFC_SYSTEM_INFO") + "RfcCall DB02_DB4_GET_INFO -> 0\n" +
           "RfcReceive DB02_DB4_GET_INFO -> 2 exception=\"" + long_name +
           "\"\nRfcClose handle=1\n"},
      {"failure after the console lines, no closing line",
       LandscapeText().Add(ExampleSystem().Set("RFC_SYSTEM_INFO", "failure 1")),
       {"PRD", "#"},
       ConsoleLines("(No Parameters)"),
       "Error 1014: RFC-Failure raised ! - connection to partner broken during RFC_SYSTEM_INFO",
       CallsThrough("GET_CPU_ALL") +
           "RfcCall RFC_SYSTEM_INFO -> 0\nRfcReceive RFC_SYSTEM_INFO -> 1\nRfcClose handle=1\n"},
      {"wrong password",
       LandscapeText().Add(ExampleSystem().Set("password", "other")),
       {"PRD"},
       "",
       "Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("Name or password is incorrect (repeat logon)"),
       ""},
      {"wrong client",
       LandscapeText().Add(ExampleSystem().Set("client", "200")),
       {"PRD"},
       "",
       "Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("Client 100 is not available in this system"),
       ""},
      {"unreachable system, after the console lines",
       LandscapeText().Add(ExampleSystem().Set("open", "unreachable")),
       {"PRD", "@"},
       ConsoleLines("(No Parameters)"),
       "Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("partner 'sapprd:sapgw00' not reached"),
       ""},
      {"no such system",
       LandscapeText(),
       {"PRD"},
       "",
       "Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("partner 'sapprd:sapgw00' not reached"),
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only the unreachable case passes "@" as its second argument; "@" selects the profile from
    // the working directory.
    const bool at = c.args.size() > 1 && c.args[1] == "@";
    HostFile profile = at ? WorkProfile(UsableProfile()) : PrtgProfile(UsableProfile());
    RunWithFiles run = RunKeepingRfcFiles({profile, c.landscape.File()}, c.args);
    // substr leaves a message shorter than 127 characters unchanged, so the cut only affects the
    // long-name case.
    ExpectErrorDocument(run.result, c.message.substr(0, 127), c.before);
    ExpectCallSequence(run.File(kJournalFile), c.calls);
  }
}

// Only the first three characters of RFCDBSYS are compared, and case and leading blanks count:
// "DB400" passes while "db4", " DB4" and "DB" fail.
TEST(SingleSystemRun, DatabaseCheckComparesThreeCharacters) {
  static const struct {
    const char* dbsys;  // RFCDBSYS as the system reports it
    bool passes;
  } kCases[] = {
      {"DB4", true},   {"DB4xx", true}, {"DB400", true},   {"db4", false},
      {" DB4", false}, {"DB", false},   {"ORACLE", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dbsys);
    RunWithFiles run =
        RunKeepingRfcFiles({PrtgProfile(UsableProfile()),
                            LandscapeWith(ExampleSystem().Set("RFCDBSYS", c.dbsys)), kOldTrace},
                           {"PRD", "#"});
    // A passing check gives the same console lines, document and closing line as the plain
    // example.
    if (c.passes) {
      ExpectOutput(run.result,
                   ConsoleLines("(No Parameters)") + kExampleMByte + std::string(kClosingLine), 0);
      continue;
    }
    // The console lines have already been printed when the mismatch is found, so they come ahead
    // of the error document.
    ExpectErrorDocument(run.result, "Error 1018: DataBase mismatch !",
                        ConsoleLines("(No Parameters)"));
    // The check lies between the system information call and the sizing call: DB02_DB4_GET_INFO is
    // never called, but the connection is still closed.
    ExpectCallSequence(run.File(kJournalFile),
                       CallsThrough("RFC_SYSTEM_INFO") + "RfcClose handle=1\n");
    // A run that ends in a mismatch keeps the trace file that an older run left.
    EXPECT_TRUE(run.Has(kTraceFile)) << "Dev_Rfc.Trc was deleted";
  }
}

// A bad figure comes after a successful call: nothing follows the message,
// since the library reported no failure; a trace file an older run left is
// not quoted.
TEST(SingleSystemRun, BadSizeFigureEndsTheRun) {
  // The size fields are checked only after the sizing call returned, so every case expects all
  // three calls and the closing, and a message with no library remark.
  static const struct {
    const char* name;
    SimSystem system;
    std::vector<HostFile> files;
    std::string message;
  } kCases[] = {
      {"negative TAB_SIZE, no trace file",
       ExampleSystem().Set("TAB_SIZE", "-5"),
       {},
       "Error 1120: Invalid TAB_SIZE figure received..."},
      {"CST_SIZE with a nibble that is no digit",
       ExampleSystem().Set("CST_SIZE", "hex 00000000000A250C"),
       {},
       "Error 1120: Invalid CST_SIZE figure received..."},
      {"negative IDX_SIZE, remark from an older trace file",
       ExampleSystem().Set("IDX_SIZE", "-2500"),
       {kOldTrace},
       "Error 1120: Invalid IDX_SIZE figure received..."},
      {"TAB_SIZE with the minus sign half-byte B",
       ExampleSystem().Set("TAB_SIZE", "hex 000000000012345B"),
       {},
       "Error 1120: Invalid TAB_SIZE figure received..."},
      {"IDX_SIZE whose last half-byte is a digit, no sign",
       ExampleSystem().Set("IDX_SIZE", "hex 0000000000123455"),
       {},
       "Error 1120: Invalid IDX_SIZE figure received..."},
      {"the first bad field is named",
       ExampleSystem().Set("IDX_SIZE", "-1").Set("CST_SIZE", "hex 0000000000000F0C"),
       {},
       "Error 1120: Invalid CST_SIZE figure received..."},
  };
  // The sizing call itself succeeds in every case; only its figures are rejected.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<HostFile> files = {PrtgProfile(UsableProfile()), LandscapeWith(c.system)};
    // Only the case that lists kOldTrace brings a trace file into the run.
    files.insert(files.end(), c.files.begin(), c.files.end());
    RunWithFiles run = RunKeepingRfcFiles(files, {"PRD"});
    ExpectErrorDocument(run.result, c.message);
    // The trace file exists afterwards exactly when the case seeded one: a bad figure neither
    // writes one nor deletes the old one.
    EXPECT_EQ(run.Has(kTraceFile), !c.files.empty());
    // The last case sets both CST_SIZE and IDX_SIZE badly yet names CST_SIZE, so CST_SIZE is
    // checked before IDX_SIZE.
    ExpectCallSequence(run.File(kJournalFile),
                       CallsThrough("DB02_DB4_GET_INFO") + "RfcClose handle=1\n");
  }
}

// Each case makes one local service fail for one structure or table; the run must print the
// console lines and an RFC error report, end with exit code 1, and leave the trace file in place.
TEST(SingleSystemRun, LocalServiceFailureEndsWithExitCode1) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library's local services";
  struct Service {
    const char* setting;        // top-level landscape key
    const char* status_prefix;  // the stand-in's status is this and the name
    bool named;                 // the operation text names the object too
    const char* key;
    const char* message_format;  // "%s" for the name
  };
  // The install service has named false, so its operation text is only "RfcInstallStructure" while
  // its status still names the structure.
  static const Service kInstall = {"fail_install", "RfcInstallStructure ", false,
                                   "RFC_ERROR_PROGRAM", "structure %s cannot be installed"};
  static const Service kCreate = {"fail_itcreate", "ItCreate ", true,
                                  "RFC_ERROR_MEMORY_INSUFFICIENT",
                                  "no memory for internal table %s"};
  static const Service kGetLine = {"fail_itgetline", "ItGetLine ", true, "RFC_ERROR_PROGRAM",
                                   "line 1 of internal table %s cannot be read"};
  static const Service kDelete = {"fail_itdelete", "ItDelete ", true, "RFC_ERROR_PROGRAM",
                                  "internal table %s cannot be deleted"};
  static const struct {
    const Service* service;
    const char* name;  // structure or table
  } kCases[] = {
      {&kInstall, "CPU_ALL"},     {&kInstall, "RFCSI"},      {&kInstall, "DB02INFDB4"},
      {&kInstall, "MISSOBJ"},     {&kCreate, "TF_CPU_ALL"},  {&kCreate, "ADDTL_INDEX"},
      {&kCreate, "MISS_VIEWS"},   {&kGetLine, "TF_CPU_ALL"}, {&kDelete, "TF_CPU_ALL"},
      {&kDelete, "ADDTL_TABLES"}, {&kDelete, "MISS_VIEWS"},
  };
  // The 11 cases cover the four services; every case breaks exactly one service for exactly one
  // name.
  for (const auto& c : kCases) {
    const Service& service = *c.service;
    SCOPED_TRACE(std::string(service.setting) + " = " + c.name);
    const std::string status = service.status_prefix + std::string(c.name);
    // For example, ItCreate of TF_CPU_ALL gives operation and status "ItCreate TF_CPU_ALL", while
    // installing CPU_ALL gives operation "RfcInstallStructure" and status "RfcInstallStructure
    // CPU_ALL".
    const std::string operation = service.named ? status : "RfcInstallStructure";
    std::string message = service.message_format;
    message.replace(message.find("%s"), 2, c.name);
    // The internal status text records which landscape key and name caused the failure.
    const std::string internal = "rfcsim: " + std::string(service.setting) + " names " + c.name;

    // The failure setting is a top-level landscape key, set before the system is added.
    RunWithFiles run = RunKeepingRfcFiles(
        {PrtgProfile(UsableProfile()),
         LandscapeText().Set(service.setting, c.name).Add(ExampleSystem()).File(), kOldTrace},
        {"PRD", "#"});
    ExpectOutput(run.result,
                 ConsoleLines("(No Parameters)") +
                     RfcErrorReport(operation, service.key, status, message, internal),
                 1);
    const std::string journal = run.File(kJournalFile);
    // The journal must end with the error query and a close of handle 0, not of handle 1 as in the
    // runs that end normally.
    EXPECT_TRUE(journal.ends_with("RfcLastError -> key=\"" + std::string(service.key) +
                                  "\"\nRfcClose handle=0\n"))
        << journal;
    // The program's own exit after the report leaves the trace file that an older run seeded.
    EXPECT_TRUE(run.Has(kTraceFile)) << "Dev_Rfc.Trc was deleted";
  }
}

// The NetWeaver library has no error handler: a local service that fails
// (a description or a function that cannot be made, a row that cannot be
// read, a function that cannot be destroyed) is reported by the program
// with the error record's facts, for the console and for PRTG, and the
// connection is closed before the process ends.
TEST(SingleSystemRun, LocalServiceFailureOfTheNetWeaverLibrary) {
  // Each case gives the failing NetWeaver operation, the error code (used as both key and status
  // of the report) and the message the program must report.
  static const struct {
    const char* setting;
    const char* name;
    const char* operation;
    const char* code;
    const char* message;
  } kCases[] = {
      {"fail_install", "CPU_ALL", "RfcGetFunctionDesc GET_CPU_ALL", "RFC_MEMORY_INSUFFICIENT",
       "no memory for the type description of CPU_ALL"},
      {"fail_install", "MISSOBJ", "RfcGetFunctionDesc DB02_DB4_GET_INFO", "RFC_MEMORY_INSUFFICIENT",
       "no memory for the type description of MISSOBJ"},
      {"fail_itcreate", "TF_CPU_ALL", "RfcCreateFunction GET_CPU_ALL", "RFC_MEMORY_INSUFFICIENT",
       "no memory for internal table TF_CPU_ALL"},
      {"fail_itgetline", "TF_CPU_ALL", "RfcMoveTo TF_CPU_ALL", "RFC_ILLEGAL_STATE",
       "row 0 of table TF_CPU_ALL cannot be read"},
      {"fail_itdelete", "MISS_VIEWS", "RfcDestroyFunction DB02_DB4_GET_INFO", "RFC_ILLEGAL_STATE",
       "internal table MISS_VIEWS cannot be deleted"},
  };
  // The library choice is passed as the first argument of both runs in each case.
  const std::string library = "--rfc-library=" + NetWeaverStandInName();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.setting) + " = " + c.name);
    const std::vector<HostFile> files = {
        PrtgProfile(UsableProfile()),
        LandscapeText().Set(c.setting, c.name).Add(ExampleSystem()).File()};
    // With "#" the failure is reported as console lines followed by the RFC error report, and the
    // process exits with 1.
    RunWithFiles run = RunKeepingRfcFiles(files, {library, "PRD", "#"});
    ExpectOutput(
        run.result,
        ConsoleLines("(No Parameters)") +
            RfcErrorReport(c.operation, c.code, c.code, c.message, "EXTERNAL_RUNTIME_FAILURE"),
        1);
    const std::string journal = run.File(kJournalFile);
    // The connection is closed with RFC_OK before the process ends, even though a local service
    // failed.
    EXPECT_TRUE(journal.ends_with("RfcCloseConnection handle=1 -> RFC_OK\n")) << journal;

    // The same landscape without "#" must yield the PRTG error document built from the same facts,
    // also with exit code 1.
    ProgramResult prtg = RunProgram(files, {library, "PRD"});
    ExpectOutput(prtg,
                 ErrorDocument(RfcErrorText(c.operation, c.code, c.code, c.message,
                                            "EXTERNAL_RUNTIME_FAILURE")),
                 1);
  }
}

// With no rows in TF_CPU_ALL the broken row read is never reached, so the run measures as usual.
TEST(SingleSystemRun, EmptyCpuTableReadsNoRow) {
  // Reading a row of TF_CPU_ALL would fail; with no rows none is read.
  ProgramResult result =
      RunProgram({PrtgProfile(UsableProfile()), LandscapeText()
                                                    .Set("fail_itgetline", "TF_CPU_ALL")
                                                    .Add(ExampleSystem().Set("cpu_rows", "0"))
                                                    .File()},
                 {"PRD"});
  // The document equals the plain example, so the CPU rows do not affect the measured figures.
  ExpectOutput(result, kExampleMByte, 0);
}

// Three CPU rows are returned, yet each of the four structures appears once in the journal, with
// handles 1001 to 1004 in install order.
TEST(SingleSystemRun, StructuresInstalledOncePerProcess) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the NetWeaver library installs no structures";
  RunWithFiles run = RunKeepingRfcFiles(
      {PrtgProfile(UsableProfile()), LandscapeWith(ExampleSystem().Set("cpu_rows", "3"))}, {"PRD"});
  ExpectOutput(run.result, kExampleMByte, 0);
  // JournalLines keeps only the lines that begin with the listed operation names.
  EXPECT_EQ(JournalLines(run.File(kJournalFile), {"RfcInstallStructure"}),
            "RfcInstallStructure name=\"CPU_ALL\" rows=13 -> 0 handle=1001\n"
            "RfcInstallStructure name=\"RFCSI\" rows=18 -> 0 handle=1002\n"
            "RfcInstallStructure name=\"DB02INFDB4\" rows=21 -> 0 handle=1003\n"
            "RfcInstallStructure name=\"MISSOBJ\" rows=1 -> 0 handle=1004\n");
}

// Beside the computed cases above: each way a single-system run ends, with
// its output written out in full.
TEST(SingleSystemRun, EachWayItEndsWrittenOut) {
  // The four channels of the worked example in MByte; each Result block is followed by a blank
  // line except the last.
  const std::string channels =
      "<Result><Channel>DB-Table Sizes</Channel>\n<Unit>Custom</Unit>\n"
      "<CustomUnit>MByte</CustomUnit>\n<Value>1234</Value></Result>\n\n"
      "<Result><Channel>Prim.Key Sizes</Channel>\n<Unit>Custom</Unit>\n"
      "<CustomUnit>MByte</CustomUnit>\n<Value>0</Value></Result>\n\n"
      "<Result><Channel>Index Sizes</Channel>\n<Unit>Custom</Unit>\n"
      "<CustomUnit>MByte</CustomUnit>\n<Value>2</Value></Result>\n\n"
      "<Result><Channel>DBase Size</Channel>\n<Unit>Custom</Unit>\n"
      "<CustomUnit>MByte</CustomUnit>\n<Value>1238</Value></Result>\n";
  // Exit code 0 goes with the measured document, 2 with an error document, and 1 with the classic
  // library's error-handler report.
  static const struct {
    const char* name;
    std::string setting, value;
    int exit_code;
    std::string out;
  } kCases[] = {
      {"measured", "", "", 0,
       "\n<Prtg>\n\n<Text>(PRD) Kestrelon: Info=DB4,Date=20240115,Time=083000,Sid=PRD     "
       "</Text>\n\n" +
           channels + "\n</Prtg>\n"},
      {"open refused", "user", "OTHER", 2,
       "<Prtg>\n<Error>1</Error>\n<Text>Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("Name or password is incorrect (repeat logon)") +
           "</Text>\n</Prtg>\n"},
      {"a failed check", "RFC_SYSTEM_INFO", "exception NO_AUTHORITY", 2,
       "<Prtg>\n<Error>1</Error>\n<Text>Error 1012: Exception.: NO_AUTHORITY - exception "
       "NO_AUTHORITY raised by RFC_SYSTEM_INFO</Text>\n</Prtg>\n"},
      {"another database", "RFCDBSYS", "ORACLE", 2,
       "<Prtg>\n<Error>1</Error>\n<Text>Error 1018: DataBase mismatch !</Text>\n</Prtg>\n"},
      {"a failed sizing", "DB02_DB4_GET_INFO", "failure 23", 2,
       "<Prtg>\n<Error>1</Error>\n<Text>Error 1015: Other Failure raised ! - DB02_DB4_GET_INFO "
       "failed with code 23</Text>\n</Prtg>\n"},
      {"a size that is no figure", "TAB_SIZE", "-5", 2,
       "<Prtg>\n<Error>1</Error>\n<Text>Error 1120: Invalid TAB_SIZE figure received..."
       "</Text>\n</Prtg>\n"},
      // The NetWeaver library has no error handler: the same fault is a
      // broken connection there.
      {"the library's error handler", "GET_CPU_ALL", "handler", NetWeaverRuns() ? 2 : 1,
       ByLibrary("<Prtg>\n<Error>1</Error>\n<Text>RFC error - operation/code: RfcReceive "
                 "GET_CPU_ALL - key: RFC_ERROR_COMMUNICATION - status: RfcReceive GET_CPU_ALL - "
                 "message: connection to partner broken during GET_CPU_ALL - internal status: "
                 "rfcsim: system PRD, GET_CPU_ALL: handler on receive</Text>\n</Prtg>\n",
                 "<Prtg>\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure raised ! - connection "
                 "to partner broken during GET_CPU_ALL</Text>\n</Prtg>\n")},
  };
  // The example system is built here in full, and the case's setting is applied to a copy.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SimSystem system =
        ReachableSystem().Set("TAB_SIZE", "1234567").Set("CST_SIZE", "999").Set("IDX_SIZE", "2500");
    // The measured case has an empty setting and so runs the unchanged example system.
    if (!c.setting.empty()) system.Set(c.setting, c.value);
    // In the handler case the classic library's report (exit 1) names operation, key, status,
    // message and internal status, while the NetWeaver run ends with the plain Error 1014 document
    // (exit 2).
    ExpectOutput(RunProgram({PrtgProfile(UsableProfile()), LandscapeWith(system)}, {"PRD"}), c.out,
                 c.exit_code);
  }
}

}  // namespace
