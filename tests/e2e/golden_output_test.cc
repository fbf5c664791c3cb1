// Golden cases: what the program prints, written out byte for byte as it
// appears on standard output (times of day as "HH:MM:SS"), one output line a
// source line. They show the measurement document of each output mode (the
// worked example's documents stand in landscape.h, where the other suites
// use them too), the error document, the summaries of multi-system runs and
// the library failure report whole, so that a fault in the program's output
// code cannot hide behind a test that builds its expectation the same way.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"
#include "tests/support/local_time_text.h"

namespace {

// Runs the program on prepared files and arguments, then compares its whole standard output and
// exit code with text written out in full. Each test builds a list of GoldenCase records and hands
// it to ExpectGolden, which runs the cases one by one under a trace of the case name. Each record
// holds the files placed before the run, the arguments, the expected exit code and the expected
// output. Helper functions build landscapes with chosen figures and derive expected documents from
// the worked example by editing its text, so the edited text must be present there. Some tests
// instead parse the XML channels, or loop over parallel settings and time zones.
struct GoldenCase {
  // Shown by SCOPED_TRACE when a case fails, so it must tell the cases of one list apart.
  const char* name;
  // The files, as path and content, that are present for this run only; an empty list runs the
  // program with none of them.
  std::vector<HostFile> files;
  // Passed to the program in this order; mode switches such as --mode= and --rfc-library= come
  // before the system or item arguments.
  std::vector<std::string> args;
  // 0 for a finished run (a multi-system summary included), 2 for an error document, 1 for a
  // library failure report, as the cases below show.
  int exit_code;
  // The complete output, compared whole; a missing or extra blank line fails the case.
  std::string expected;
};

// Each case runs the program afresh on its own files, so no case sees another's files or output.
void ExpectGolden(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    // The trace lives until the end of this loop pass, so a failure inside ExpectOutput is
    // reported under this case's name.
    SCOPED_TRACE(c.name);
    ExpectOutput(RunProgram(c.files, c.args), c.expected, c.exit_code);
  }
}

/// The worked example: TAB_SIZE 1234567, CST_SIZE 999 and IDX_SIZE 2500
/// bytes, every other value the stand-in's default.
HostFile ExampleLandscape() {
  // The three sizes sum to 1238066; the Corvane CH=4 case below expects 1238, the thousands of
  // that sum with the rest cut off.
  return LandscapeWith(
      ReachableSystem().Set("TAB_SIZE", "1234567").Set("CST_SIZE", "999").Set("IDX_SIZE", "2500"));
}

// The same worked example must give the same XML document in EXEXML, Vantrel and Mirabel, and each
// other mode's own fixed text.
TEST(GoldenOutput, MeasurementDocumentOfEachMode) {
  // EXEXML finds the profile in the PRTG directory, the other modes in the
  // working directory.
  const HostFile prtg = PrtgProfile(UsableProfile());
  // The other modes read the same usable profile, but from the working directory.
  const HostFile work = WorkProfile(UsableProfile());
  // CH=4 picks the fourth channel, DBase Size, and prints its bare value alone on a line, without
  // the document around it.
  ExpectGolden({
      {"EXEXML", {prtg, ExampleLandscape()}, {"PRD"}, 0, std::string(kExampleXml)},
      {"Vantrel",
       {work, ExampleLandscape()},
       {"--mode=Vantrel", "PRD"},
       0,
       std::string(kExampleXml)},
      {"Mirabel",
       {work, ExampleLandscape()},
       {"--mode=Mirabel", "PRD"},
       0,
       std::string(kExampleXml)},
      {"EXEXML with console report lines",
       {prtg, ExampleLandscape()},
       {"PRD", "#"},
       0,
       std::string("* HH:MM:SS SAP Kestrelon Vers 4.3 / 29.08.22\n"
                   "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n"
                   "* HH:MM:SS Kestrelon - (No Parameters) State=Executing\n") +
           std::string(kExampleXml) +
           "\n"
           "* HH:MM:SS SAP Kestrelon now processed...\n"},
      {"Tessaryn",
       {work, ExampleLandscape()},
       {"--mode=Tessaryn", "PRD"},
       0,
       std::string(kExampleTessaryn)},
      {"Corvane",
       {work, ExampleLandscape()},
       {"--mode=Corvane", "PRD"},
       0,
       std::string(kExampleCorvane)},
      {"Corvane CH=4: the bare value",
       {work, ExampleLandscape()},
       {"--mode=Corvane", "PRD", "CH=4"},
       0,
       "1238\n"},
  });
}

/// The error document of a profile that is not there, in every mode.
constexpr const char* kMissingProfile =
    "<Prtg>\n"
    "<Error>1</Error>\n"
    "<Text>Error 1002: Profile PRD.P00 is missing...</Text>\n"
    "</Prtg>\n";

// A missing profile gives exit code 2 in every mode, and CH= does not shorten the error document
// to a bare value. Characters <, & and > in a library message appear as entities in the Text
// element.
TEST(GoldenOutput, ErrorDocument) {
  // The last case opens a multi-system run, and the run then fails on a library name that cannot
  // be loaded. The error elements then go inside the <Prtg> that was already printed, not into a
  // second document.
  ExpectGolden({
      {"EXEXML", {}, {"PRD"}, 2, kMissingProfile},
      {"Corvane with CH=: the same XML form",
       {},
       {"--mode=Corvane", "PRD", "CH=1"},
       2,
       kMissingProfile},
      {"markup in the message is escaped",
       {PrtgProfile(UsableProfile()),
        LandscapeWith(ReachableSystem().Set("GET_CPU_ALL", "exception NO<DATA&MORE>"))},
       {"PRD"},
       2,
       "<Prtg>\n"
       "<Error>1</Error>\n"
       "<Text>Error 1012: Exception.: NO&lt;DATA&amp;MORE&gt; - exception "
       "NO&lt;DATA&amp;MORE&gt; raised by GET_CPU_ALL</Text>\n"
       "</Prtg>\n"},
      {"inside the document a multi-system run has opened",
       {{std::string(kProgramFilesDir) + "Quadrant.Prf", ItemLine("A.P00#") + "\n"},
        {std::string(kProgramFilesDir) + "A.P00", UsableProfile()}},
       {"--rfc-library=nosuch.so", "x", "ITEM=N"},
       2,
       "\n"
       "<Prtg>\n"
       "\n"
       "<Error>1</Error>\n"
       "<Text>Error 1110: RFC-Library nosuch.so is not available... - not found beside the "
       "program</Text>\n"
       "</Prtg>\n"},
  });
}

// Summaries of item-file runs in each mode, with missing profiles, a refused logon and a
// successful measurement counted together.
TEST(GoldenOutput, MultiSystemSummary) {
  // EXEXML looks for the item file in the program files directory, while the other modes look in
  // the working directory.
  const std::string item_file = std::string(kProgramFilesDir) + "Quadrant.Prf";
  const std::string work_item_file = std::string(kWorkDir) + "Quadrant.Prf";
  // One listed profile that does not exist, so the summary counts NoSystems=1 and Processed=0 and
  // needs no landscape.
  const HostFile one_missing = {work_item_file, ItemLine("A.P00#") + "\n"};
  // H is measured, W's logon is refused, M.P00 is missing.
  const std::vector<HostFile> mixed = {
      {item_file, ItemLine("H.P00#W.P00#M.P00#") + "\n"},
      ListedProfile(kProgramFilesDir, "H.P00", "DSH", "hosth", "08"),
      ListedProfile(kProgramFilesDir, "W.P00", "DSW", "hostw", "09"),
      LandscapeText()
          .Add(SystemAt("SH", "hosth", "08"))
          .Add(SystemAt("SW", "hostw", "09").Set("password", "other"))
          .File()};
  // The summary counts every listed profile in NoSystems, so with three missing it shows 3, 0, 0
  // and still exits with 0. The XML item text "A&B<C>" is passed on to XmlSummaryEnd unescaped,
  // and CH= in the item drops the summary line. In the mixed run, H counts as processed, W's
  // refused logon as failed, and M.P00 only as a missing profile.
  ExpectGolden({
      {"EXEXML, every profile missing",
       {{item_file, ItemLine("A.P00#B.P00#C.P00#") + "\n"}},
       {"x", "ITEM=Plant:North"},
       0,
       "\n"
       "<Prtg>\n"
       "\n"
       "\n"
       "<Text>(***) Plant North: NoSystems=3, Processed=0, Failed=0</Text>\n"
       "\n"
       "<Result><Channel>Systems</Channel>\n"
       "<Unit>Count</Unit>\n"
       "<Value>3</Value></Result>\n"
       "\n"
       "<Result><Channel>Processed</Channel>\n"
       "<Unit>Count</Unit>\n"
       "<LimitMinError>1</LimitMinError>\n"
       "<LimitErrorMsg>No listed system was processed</LimitErrorMsg>\n"
       "<LimitMode>1</LimitMode>\n"
       "<Value>0</Value></Result>\n"
       "\n"
       "<Result><Channel>Failed</Channel>\n"
       "<Unit>Count</Unit>\n"
       "<LimitMaxWarning>0</LimitMaxWarning>\n"
       "<LimitWarningMsg>A listed system failed</LimitWarningMsg>\n"
       "<LimitMode>1</LimitMode>\n"
       "<Value>0</Value></Result>\n"
       "\n"
       "<Result><Channel>Profiles Missing</Channel>\n"
       "<Unit>Count</Unit>\n"
       "<LimitMaxWarning>0</LimitMaxWarning>\n"
       "<LimitWarningMsg>The profile of a listed system is missing</LimitWarningMsg>\n"
       "<LimitMode>1</LimitMode>\n"
       "<Value>3</Value></Result>\n"
       "\n"
       "</Prtg>\n"
       "\n"},
      {"Vantrel, markup in the item",
       {one_missing},
       {"--mode=Vantrel", "x", "ITEM=A&B<C>"},
       0,
       "\n"
       "<Prtg>\n"
       "\n" +
           XmlSummaryEnd("(***) A&B<C>: NoSystems=1, Processed=0, Failed=0") + "\n"},
      {"Tessaryn",
       {one_missing},
       {"--mode=Tessaryn", "x", "ITEM=Z"},
       0,
       "\n"
       "\n"
       "# (***) Z: NoSystems=1, Processed=0, Failed=0\n"
       "\n"},
      {"Corvane",
       {one_missing},
       {"--mode=Corvane", "x", "ITEM=Z"},
       0,
       "\n"
       "\n"
       "# (***) Z: NoSystems=1, Processed=0, Failed=0\n"
       "\n"},
      {"Corvane with CH=: the message is discarded",
       {one_missing},
       {"--mode=Corvane", "x", "ITEM=Z,CH=1"},
       0,
       "\n\n\n"},
      {"EXEXML with console report lines",
       mixed,
       {"x", "ITEM=North,$"},
       0,
       "* HH:MM:SS SAP Kestrelon Vers 4.3 / 29.08.22\n"
       "* HH:MM:SS ITEM=North,$ State=Executing\n"
       "\n"
       "<Prtg>\n"
       "\n"
       "\n"
       "* HH:MM:SS H.P00, hosth, DSH, 08, 100 State=Processed\n"
       "\n"
       "* HH:MM:SS W.P00, hostw, DSW, 09, 100 State=Rfc Failure\n" +
           XmlSummaryEnd("(***) North: NoSystems=3, Processed=1, Failed=1") +
           "\n"
           "\n"
           "* HH:MM:SS SAP Kestrelon now processed...\n"},
      {"Mirabel: one processed, one failed, one profile missing",
       {{work_item_file, ItemLine("H.P00#W.P00#M.P00#") + "\n"},
        ListedProfile(kWorkDir, "H.P00", "DSH", "hosth", "08"),
        ListedProfile(kWorkDir, "W.P00", "DSW", "hostw", "09"),
        mixed.back()},
       {"--mode=Mirabel", "x", "ITEM=North"},
       0,
       "\n"
       "<Prtg>\n"
       "\n" +
           XmlSummaryEnd("(***) North: NoSystems=3, Processed=1, Failed=1") + "\n"},
      {"Tessaryn with console report lines",
       {{work_item_file, ItemLine("H.P00#") + "\n"},
        ListedProfile(kWorkDir, "H.P00", "DSH", "hosth", "08"),
        LandscapeWith(SystemAt("SH", "hosth", "08"))},
       {"--mode=Tessaryn", "x", "ITEM=North @"},
       0,
       "* HH:MM:SS SAP Kestrelon Vers 4.3 / 29.08.22\n"
       "* HH:MM:SS ITEM=North State=Executing\n"
       "\n"
       "\n"
       "* HH:MM:SS H.P00, hosth, DSH, 08, 100 State=Processed\n"
       "\n"
       "# (***) North: NoSystems=1, Processed=1, Failed=0\n"
       "\n"
       "\n"
       "* HH:MM:SS SAP Kestrelon now processed...\n"},
  });
}

// The error handler is part of the classic library only, so the test is skipped when the NetWeaver
// library is the one in use. Exit code 1 marks a library failure. Without console report lines
// EXEXML writes one error document with the fields joined by " - ". With "#" or in Tessaryn mode
// it writes aligned report lines and two closing lines instead.
TEST(GoldenOutput, LibraryFailureReport) {
  // The reason text after << is shown with the skip.
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library's error handler";
  // The stand-in calls the program's error handler during the open, or on
  // the receive of DB02_DB4_GET_INFO.
  const HostFile during_open = LandscapeWith(ReachableSystem().Set("open", "handler"));
  // The failure here comes after the open, so the console lines of the start appear before the
  // report.
  const HostFile on_receive = LandscapeWith(ReachableSystem().Set("DB02_DB4_GET_INFO", "handler"));
  // The case with "#" shows that console report lines switch EXEXML from the error document to the
  // report-line form.
  ExpectGolden({
      {"EXEXML: one error document",
       {PrtgProfile(UsableProfile()), during_open},
       {"PRD"},
       1,
       "<Prtg>\n"
       "<Error>1</Error>\n"
       "<Text>RFC error - operation/code: RfcOpen - key: RFC_ERROR_COMMUNICATION - status: "
       "RfcOpen - message: connection to partner 'sapprd:sapgw00' broken - internal status: "
       "rfcsim: system PRD calls the error handler during the open</Text>\n"
       "</Prtg>\n"},
      {"Tessaryn: the report lines",
       {WorkProfile(UsableProfile()), during_open},
       {"--mode=Tessaryn", "PRD"},
       1,
       "RFC error\n"
       "operation/code  : RfcOpen\n"
       "key             : RFC_ERROR_COMMUNICATION\n"
       "status          : RfcOpen\n"
       "message         : connection to partner 'sapprd:sapgw00' broken\n"
       "internal status : rfcsim: system PRD calls the error handler during the open\n"
       "\n"
       "* Programm aborted...\n"
       "* Error at EoXput-File...\n"},
      {"EXEXML with console report lines: the report lines",
       {PrtgProfile(UsableProfile()), on_receive},
       {"PRD", "#"},
       1,
       "* HH:MM:SS SAP Kestrelon Vers 4.3 / 29.08.22\n"
       "* HH:MM:SS PRD.P00, sapprd, PRD, 00, 100 State=Processing\n"
       "* HH:MM:SS Kestrelon - (No Parameters) State=Executing\n"
       "RFC error\n"
       "operation/code  : RfcReceive DB02_DB4_GET_INFO\n"
       "key             : RFC_ERROR_COMMUNICATION\n"
       "status          : RfcReceive DB02_DB4_GET_INFO\n"
       "message         : connection to partner broken during DB02_DB4_GET_INFO\n"
       "internal status : rfcsim: system PRD, DB02_DB4_GET_INFO: handler on receive\n"
       "\n"
       "* Programm aborted...\n"
       "* Error at EoXput-File...\n"},
  });
}

// What the NetWeaver library does differently, written out: the reason of a
// refused open, an R/2 profile it cannot serve, and a failure report built
// from its error record.
TEST(GoldenOutput, NetWeaverLibraryDifferences) {
  // Every case here passes this switch first, so the NetWeaver library is loaded in place of the
  // classic one.
  const std::string library = "--rfc-library=" + NetWeaverStandInName();
  std::string r2_profile = UsableProfile();
  // find returns npos if the profile text has no " R/3", and replace then throws
  // std::out_of_range, so this depends on UsableProfile containing that text.
  r2_profile.replace(r2_profile.find(" R/3"), 4, " R/2");
  // A refused open exits with 2 and carries the library's own reason, and an R/2 profile is
  // refused before any open. A table row that cannot be read is reported as a failure with exit
  // code 1, built from the library's error record.
  ExpectGolden({
      {"an open the library refuses",
       {PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem().Set("password", "other"))},
       {library, "PRD"},
       2,
       "<Prtg>\n"
       "<Error>1</Error>\n"
       "<Text>Error 1011: RFC-Open for PRD failed ! - Name or password is incorrect (repeat "
       "logon)</Text>\n"
       "</Prtg>\n"},
      {"an R/2 profile",
       {PrtgProfile(r2_profile), LandscapeWith(ReachableSystem())},
       {library, "PRD"},
       2,
       "<Prtg>\n"
       "<Error>1</Error>\n"
       "<Text>Error 1116: Profile PRD.P00 needs an R/2 connection, which the NetWeaver "
       "RFC-Library cannot open...</Text>\n"
       "</Prtg>\n"},
      {"Tessaryn: the report lines of a row that cannot be read",
       {WorkProfile(UsableProfile()),
        LandscapeText().Set("fail_itgetline", "TF_CPU_ALL").Add(ReachableSystem()).File()},
       {library, "--mode=Tessaryn", "PRD"},
       1,
       "RFC error\n"
       "operation/code  : RfcMoveTo TF_CPU_ALL\n"
       "key             : RFC_ILLEGAL_STATE\n"
       "status          : RFC_ILLEGAL_STATE\n"
       "message         : row 0 of table TF_CPU_ALL cannot be read\n"
       "internal status : EXTERNAL_RUNTIME_FAILURE\n"
       "\n"
       "* Programm aborted...\n"
       "* Error at EoXput-File...\n"},
  });
}

/// The worked example with its storage figures: 87.12999 % of the system
/// ASP used, 2 + 1 objects missing in the database, 4 in the dictionary,
/// and figures gathered on a day ahead of the clock, so that their age is 0
/// on any day the test runs.
HostFile StorageLandscape() {
  // TAB_MIS_DB 2 and VIE_MIS_DB 1 add up to the 3 of Objects Missing in DB, and IDX_MIS_DD 4 gives
  // the 4 in DDIC. SYS_ASP_P 87.12999 is printed as 87.12, cut to two decimals and not rounded.
  return LandscapeWith(ReachableSystem()
                           .Set("TAB_SIZE", "1234567")
                           .Set("CST_SIZE", "999")
                           .Set("IDX_SIZE", "2500")
                           .Set("SYS_ASP_P", "87.12999")
                           .Set("FS_A_DATE", "20991231")
                           .Set("FS_A_TIME", "120000")
                           .Set("TAB_MIS_DB", "2")
                           .Set("VIE_MIS_DB", "1")
                           .Set("IDX_MIS_DD", "4"));
}

/// The storage channels of StorageLandscape() in the XML family.
constexpr std::string_view kStorageChannelsXml =
    "\n"
    "<Result><Channel>System ASP Used</Channel>\n"
    "<Unit>Percent</Unit>\n"
    "<Float>1</Float>\n"
    "<LimitMaxError>95</LimitMaxError>\n"
    "<LimitMaxWarning>90</LimitMaxWarning>\n"
    "<LimitErrorMsg>System ASP more than 95 percent used: at 100 percent the system "
    "stops</LimitErrorMsg>\n"
    "<LimitWarningMsg>System ASP more than 90 percent used</LimitWarningMsg>\n"
    "<LimitMode>1</LimitMode>\n"
    "<Value>87.12</Value></Result>\n"
    "\n"
    "<Result><Channel>Data Age</Channel>\n"
    "<Unit>TimeHours</Unit>\n"
    "<LimitMaxWarning>48</LimitMaxWarning>\n"
    "<LimitWarningMsg>The database figures are more than 48 hours old: is the DB02 collector "
    "running?</LimitWarningMsg>\n"
    "<LimitMode>1</LimitMode>\n"
    "<Value>0</Value></Result>\n"
    "\n"
    "<Result><Channel>Objects Missing in DB</Channel>\n"
    "<Unit>Count</Unit>\n"
    "<LimitMaxWarning>0</LimitMaxWarning>\n"
    "<LimitWarningMsg>Objects of the ABAP dictionary are missing in the database (see "
    "DB02)</LimitWarningMsg>\n"
    "<LimitMode>1</LimitMode>\n"
    "<Value>3</Value></Result>\n"
    "\n"
    "<Result><Channel>Objects Missing in DDIC</Channel>\n"
    "<Unit>Count</Unit>\n"
    "<LimitMaxWarning>0</LimitMaxWarning>\n"
    "<LimitWarningMsg>Objects of the database are missing in the ABAP dictionary (see "
    "DB02)</LimitWarningMsg>\n"
    "<LimitMode>1</LimitMode>\n"
    "<Value>4</Value></Result>\n";

/// A document of the worked example with the date and time of
/// StorageLandscape().
std::string InTheFuture(std::string_view example) {
  // The example's gathering date and time must appear once in exactly this comma-bounded form.
  // Otherwise find returns npos and replace throws.
  std::string document(example);
  constexpr std::string_view kGathered = ",Date=20240115,Time=083000,";
  // Only the first match is replaced, and the new text is the date and time StorageLandscape sets.
  document.replace(document.find(kGathered), kGathered.size(), ",Date=20991231,Time=120000,");
  return document;
}

/// The worked example's XML document with the storage channels after the
/// sizes.
std::string StorageXml() {
  // The storage run reports the later date and time, so the sizes part must carry them too.
  std::string document = InTheFuture(kExampleXml);
  // rfind picks the last closing tag, so the channels land after the size channels and before
  // "\n</Prtg>\n"; without that tag, insert throws std::out_of_range.
  document.insert(document.rfind("\n</Prtg>\n"), kStorageChannelsXml);
  return document;
}

// The keyword is found after a comma and in any letter case, also behind other text such as "x,".
// Given alone, without a comma, "STORAGE" is not taken as the keyword, so only the sizes are
// printed. In Corvane, CH=5 and CH=8 pick System ASP Used and Objects Missing in DDIC, the fifth
// and eighth channels.
TEST(GoldenOutput, StorageFiguresInEachMode) {
  const HostFile prtg = PrtgProfile(UsableProfile());
  const HostFile work = WorkProfile(UsableProfile());
  const std::string xml = StorageXml();
  // Vantrel and Mirabel give the same XML as EXEXML here too, while Tessaryn and Corvane append
  // their own form of the four storage channels.
  ExpectGolden({
      {"EXEXML", {prtg, StorageLandscape()}, {"PRD", ",STORAGE"}, 0, xml},
      {"Vantrel", {work, StorageLandscape()}, {"--mode=Vantrel", "PRD", "x,storage"}, 0, xml},
      {"Mirabel", {work, StorageLandscape()}, {"--mode=Mirabel", "PRD", ",Storage"}, 0, xml},
      {"Tessaryn",
       {work, StorageLandscape()},
       {"--mode=Tessaryn", "PRD", ",STORAGE"},
       0,
       InTheFuture(kExampleTessaryn) +
           "\n"
           "Message.System_ASP_Used: System ASP Used (%)\n"
           "Statistic.System_ASP_Used: 87.12\n"
           "\n"
           "Message.Data_Age: Data Age (h)\n"
           "Statistic.Data_Age: 0\n"
           "\n"
           "Message.Objects_Missing_in_DB: Objects Missing in DB (#)\n"
           "Statistic.Objects_Missing_in_DB: 3\n"
           "\n"
           "Message.Objects_Missing_in_DDIC: Objects Missing in DDIC (#)\n"
           "Statistic.Objects_Missing_in_DDIC: 4\n"},
      {"Corvane",
       {work, StorageLandscape()},
       {"--mode=Corvane", "PRD", ",STORAGE"},
       0,
       InTheFuture(kExampleCorvane) + "> System ASP Used: 87.12 %\n"
                                      "> Data Age: 0 h\n"
                                      "> Objects Missing in DB: 3 #\n"
                                      "> Objects Missing in DDIC: 4 #\n"},
      {"Corvane CH=5",
       {work, StorageLandscape()},
       {"--mode=Corvane", "PRD", ",STORAGE,CH=5"},
       0,
       "87.12\n"},
      {"Corvane CH=8",
       {work, StorageLandscape()},
       {"--mode=Corvane", "PRD", ",STORAGE,CH=8"},
       0,
       "4\n"},
      {"without the keyword: the sizes alone",
       {prtg, StorageLandscape()},
       {"PRD", "STORAGE"},
       0,
       InTheFuture(kExampleXml)},
  });
}

// Checks the channels as parsed elements rather than as text. Each expected string lists one
// Result's elements as name=text in document order.
TEST(GoldenOutput, NewChannelsReadAsPrtgReadsThem) {
  // The storage channels and the summary's, parsed as XML: what PRTG takes
  // of them, element by element.
  const std::string asp_limits =
      " LimitMaxError=95 LimitMaxWarning=90 LimitErrorMsg=System ASP more than 95 percent "
      "used: at 100 percent the system stops LimitWarningMsg=System ASP more than 90 percent "
      "used LimitMode=1";
  // With GIGABYTE the sizes are whole GByte values: the two larger sizes give 1 and the two
  // smaller give 0.
  ProgramResult storage =
      RunProgram({PrtgProfile(UsableProfile()), StorageLandscape()}, {"PRD", "GIGABYTE,STORAGE"});
  const std::vector<std::string> sizes = {
      "Channel=DB-Table Sizes Unit=Custom CustomUnit=GByte Value=1",
      "Channel=Prim.Key Sizes Unit=Custom CustomUnit=GByte Value=0",
      "Channel=Index Sizes Unit=Custom CustomUnit=GByte Value=0",
      "Channel=DBase Size Unit=Custom CustomUnit=GByte Value=1",
  };
  // The four storage channels follow the sizes, in the same order as in the written-out XML.
  std::vector<std::string> expected = sizes;
  // The summary's highest share below uses the same asp_limits, so both channels must carry
  // identical limits.
  expected.push_back("Channel=System ASP Used Unit=Percent Float=1" + asp_limits + " Value=87.12");
  expected.push_back(
      "Channel=Data Age Unit=TimeHours LimitMaxWarning=48 LimitWarningMsg=The database figures "
      "are more than 48 hours old: is the DB02 collector running? LimitMode=1 Value=0");
  expected.push_back(
      "Channel=Objects Missing in DB Unit=Count LimitMaxWarning=0 LimitWarningMsg=Objects of "
      "the ABAP dictionary are missing in the database (see DB02) LimitMode=1 Value=3");
  expected.push_back(
      "Channel=Objects Missing in DDIC Unit=Count LimitMaxWarning=0 LimitWarningMsg=Objects of "
      "the database are missing in the ABAP dictionary (see DB02) LimitMode=1 Value=4");
  // Only the storage run's channels are compared here, not its exit code.
  EXPECT_EQ(ParsedChannels(storage.out), expected);

  // Mirabel finds the item file and the profiles in the working directory.
  const std::string item_file = std::string(kWorkDir) + "Quadrant.Prf";
  // H is processed at 96.5 percent and M.P00 is missing, so Systems is 2, Processed 1, Failed 0
  // and Profiles Missing 1.
  ProgramResult summary =
      RunProgram({{item_file, ItemLine("H.P00#M.P00#") + "\n"},
                  ListedProfile(kWorkDir, "H.P00", "DSH", "hosth", "08"),
                  LandscapeWith(SystemAt("SH", "hosth", "08").Set("SYS_ASP_P", "96.5"))},
                 {"--mode=Mirabel", "x", "ITEM=N,STORAGE"});
  // The highest share is printed as 96.50, with two decimals, although it is above the error limit
  // of 95. Going past a limit changes no value.
  EXPECT_EQ(
      ParsedChannels(summary.out),
      (std::vector<std::string>{
          "Channel=Systems Unit=Count Value=2",
          "Channel=Processed Unit=Count LimitMinError=1 LimitErrorMsg=No listed system was "
          "processed LimitMode=1 Value=1",
          "Channel=Failed Unit=Count LimitMaxWarning=0 LimitWarningMsg=A listed system "
          "failed LimitMode=1 Value=0",
          "Channel=Profiles Missing Unit=Count LimitMaxWarning=0 LimitWarningMsg=The "
          "profile of a listed system is missing LimitMode=1 Value=1",
          "Channel=Highest System ASP Used Unit=Percent Float=1" + asp_limits + " Value=96.50",
      }));
}

// Each figure outside its range ends the run with exit code 2 and an Error 1120 document naming
// the figure. A time out of range is reported under FS_A_DATE, the field of the date it belongs
// to. RFCTZONE must be a number of seconds, and counts must not be negative.
TEST(GoldenOutput, StorageFiguresThatAreNone) {
  // The trace file an earlier run left: a figure that is none comes after a
  // successful call, so its message does not quote that file.
  const HostFile trace = {std::string(kTraceFile), "ERROR       from an older run\n"};
  // Each call builds a landscape with one reachable system that differs from the default in one
  // field.
  auto with = [](std::string_view field, std::string_view value) {
    return LandscapeWith(ReachableSystem().Set(field, value));
  };
  const HostFile prtg = PrtgProfile(UsableProfile());
  // The last case gives SYS_ASP_P -5 without the keyword. It still prints the default document
  // with exit 0, showing that storage figures are neither read nor checked then.
  ExpectGolden({
      {"a share above 100 percent",
       {prtg, trace, with("SYS_ASP_P", "100.00001")},
       {"PRD", ",STORAGE"},
       2,
       ErrorDocument("Error 1120: Invalid SYS_ASP_P figure received...")},
      {"a blank date",
       {prtg, trace, with("FS_A_DATE", "hex 2020202020202020")},
       {"PRD", ",STORAGE"},
       2,
       ErrorDocument("Error 1120: Invalid FS_A_DATE figure received...")},
      {"a time that is none",
       {prtg, trace, with("FS_A_TIME", "246000")},
       {"PRD", ",STORAGE"},
       2,
       ErrorDocument("Error 1120: Invalid FS_A_DATE figure received...")},
      {"a time zone that is none",
       {prtg, trace, with("RFCTZONE", "CET")},
       {"PRD", ",STORAGE"},
       2,
       ErrorDocument("Error 1120: Invalid RFCTZONE figure received...")},
      {"a negative count",
       {prtg, trace, with("CST_MIS_DD", "-3")},
       {"PRD", ",STORAGE"},
       2,
       ErrorDocument("Error 1120: Invalid CST_MIS_DD figure received...")},
      {"without the keyword the storage figures are not read",
       {prtg, trace, with("SYS_ASP_P", "-5")},
       {"PRD"},
       0,
       DefaultDocument()},
  });
}

/// A local date "YYYYMMDD" and time "HHMMSS" of the moment `utc` in a zone
/// `offset` ahead of UTC.
std::pair<std::string, std::string> LocalDateAndTime(std::chrono::sys_seconds utc,
                                                     std::chrono::seconds offset) {
  // The split below expects the text as eight date characters followed by the six time characters.
  const std::string text = LocalDateTimeText(utc, offset);
  return {text.substr(0, 8), text.substr(8)};
}

// The system gives the offset in RFCTZONE and marks summer time in RFCDAYST, and the program must
// apply both. Read without the summer hour, the New York text would fall one hour later than the
// true moment, 49 h 30 min back. The expected "50 h" shows that the 50 h 30 min age is cut to
// whole hours.
TEST(GoldenOutput, DataAgeAcrossTwoTimeZones) {
  // Figures gathered 50 hours and 30 minutes ago, written in the local time
  // of a system in Central European Time (3600 s east of UTC) and of one in
  // New York in summer (18000 s west, summer time in force: 14400 s). Both
  // are 50 hours old; read as UTC, or without the summer hour, they would
  // not be.
  using namespace std::chrono;
  // Floored to whole seconds, so the written time names exactly the moment the program works back
  // to.
  const sys_seconds gathered = floor<seconds>(system_clock::now()) - hours(50) - minutes(30);
  // zone is the offset text the system reports, and offset is the offset actually in force when
  // the figures were gathered. The two differ by the summer hour in New York.
  static const struct {
    const char* name;
    const char* zone;
    const char* summer;
    long offset;
  } kZones[] = {
      {"Central European Time", "3600", "", 3600},
      {"New York in summer", "-18000", "X", -14400},
  };
  for (const auto& zone : kZones) {
    SCOPED_TRACE(zone.name);
    // The date and time are computed per zone, so each system writes the same moment in its own
    // local time.
    const auto [date, time] = LocalDateAndTime(gathered, seconds(zone.offset));
    SimSystem system = ReachableSystem()
                           .Set("RFCTZONE", zone.zone)
                           .Set("FS_A_DATE", date)
                           .Set("FS_A_TIME", time)
                           .Set("SYS_ASP_P", "42");
    // RFCDAYST is set only for the zone with a summer flag, so the Central European case runs with
    // it unset.
    if (*zone.summer != '\0') system.Set("RFCDAYST", zone.summer);
    ProgramResult result = RunProgram({WorkProfile(UsableProfile()), LandscapeWith(system)},
                                      {"--mode=Corvane", "PRD", ",STORAGE"});
    // No sizes are set, so all four sizes print 0 MByte, and SYS_ASP_P 42 prints as 42.00.
    ExpectOutput(result,
                 "\n# " + ResultText("PRD", "DB4", date, time, "PRD     ") +
                     "\n"
                     "> DB-Table Sizes: 0 MByte\n"
                     "> Prim.Key Sizes: 0 MByte\n"
                     "> Index Sizes: 0 MByte\n"
                     "> DBase Size: 0 MByte\n"
                     "> System ASP Used: 42.00 %\n"
                     "> Data Age: 50 h\n"
                     "> Objects Missing in DB: 0 #\n"
                     "> Objects Missing in DDIC: 0 #\n",
                 0);
  }
}

// Only processed systems feed the highest share. F's 99.9 and W's 99 are left out, so of 45.5 and
// 91.25999 the summary shows 91.25, again cut and not rounded. The result must be the same whether
// systems are processed one after another or four at a time.
TEST(GoldenOutput, HighestSystemAspUsedOneAfterAnotherAndSideBySide) {
  // H1 and H2 are processed; F's sizing fails with the highest share of all,
  // and W's logon is refused: neither counts.
  const std::string item_file = std::string(kProgramFilesDir) + "Quadrant.Prf";
  // F fails after a successful logon, because DB02_DB4_GET_INFO raises NO_DATA, and W is refused
  // at the logon. Both count as Failed, which gives Processed=2 and Failed=2.
  const std::vector<HostFile> files = {
      {item_file, ItemLine("H1.P00#F.P00#H2.P00#W.P00#") + "\n"},
      ListedProfile(kProgramFilesDir, "H1.P00", "DS1", "host1", "01"),
      ListedProfile(kProgramFilesDir, "F.P00", "DSF", "hostf", "02"),
      ListedProfile(kProgramFilesDir, "H2.P00", "DS2", "host2", "03"),
      ListedProfile(kProgramFilesDir, "W.P00", "DSW", "hostw", "04"),
      LandscapeText()
          .Add(SystemAt("S1", "host1", "01").Set("SYS_ASP_P", "45.5"))
          .Add(SystemAt("SF", "hostf", "02")
                   .Set("SYS_ASP_P", "99.9")
                   .Set("DB02_DB4_GET_INFO", "exception NO_DATA"))
          .Add(SystemAt("S2", "host2", "03").Set("SYS_ASP_P", "91.25999"))
          .Add(SystemAt("SW", "hostw", "04").Set("password", "other").Set("SYS_ASP_P", "99"))
          .File()};
  // The summary's end in the XML family, the highest share of the systems
  // processed before the closing "</Prtg>".
  std::string expected =
      "\n<Prtg>\n\n" + XmlSummaryEnd("(***) North: NoSystems=4, Processed=2, Failed=2") + "\n";
  // The channel goes just before the last closing tag, after the four summary channels that
  // XmlSummaryEnd writes.
  expected.insert(expected.rfind("\n</Prtg>\n"),
                  "\n"
                  "<Result><Channel>Highest System ASP Used</Channel>\n"
                  "<Unit>Percent</Unit>\n"
                  "<Float>1</Float>\n"
                  "<LimitMaxError>95</LimitMaxError>\n"
                  "<LimitMaxWarning>90</LimitMaxWarning>\n"
                  "<LimitErrorMsg>System ASP more than 95 percent used: at 100 percent the system "
                  "stops</LimitErrorMsg>\n"
                  "<LimitWarningMsg>System ASP more than 90 percent used</LimitWarningMsg>\n"
                  "<LimitMode>1</LimitMode>\n"
                  "<Value>91.25</Value></Result>\n");
  // The order in which systems finish differs between the two settings, so equal output shows the
  // highest share and the counts do not depend on that order.
  for (const char* parallel : {"--parallel=1", "--parallel=4"}) {
    SCOPED_TRACE(parallel);
    ExpectOutput(RunProgram(files, {parallel, "x", "ITEM=North,STORAGE"}), expected, 0);
  }
  // A global run takes the keyword from its allocation line.
  std::vector<HostFile> global = files;
  // No ITEM= argument is given for the global run. The item name North and the keyword both come
  // from the allocation line, yet the output must match the item-file run.
  global.push_back({std::string(kProgramFilesDir) + "SAP Quadrant.Gbl",
                    ListingLine("PRD", "H1.P00#F.P00#H2.P00#W.P00#") + "\n" +
                        AllocationLine("PRD", std::string(kSensorItem) + ",Item=North,Storage") +
                        "\n"});
  ExpectOutput(RunProgram(global, {"--parallel=4", "global", "PRD"}), expected, 0);
}

}  // namespace
