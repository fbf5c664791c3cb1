// Golden cases: what the program prints, written out byte for byte as it
// appears on standard output (times of day as "HH:MM:SS"), one output line a
// source line. They show the measurement document of each output mode (the
// worked example's documents stand in landscape.h, where the other suites
// use them too), the error document, the summaries of multi-system runs and
// the library failure report whole, so that a fault in the program's output
// code cannot hide behind a test that builds its expectation the same way.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

struct GoldenCase {
  const char* name;
  std::vector<HostFile> files;
  std::vector<std::string> args;
  int exit_code;
  std::string expected;
};

void ExpectGolden(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutput(RunProgram(c.files, c.args), c.expected, c.exit_code);
  }
}

/// The worked example: TAB_SIZE 1234567, CST_SIZE 999 and IDX_SIZE 2500
/// bytes, every other value the stand-in's default.
HostFile ExampleLandscape() {
  return LandscapeWith(
      ReachableSystem().Set("TAB_SIZE", "1234567").Set("CST_SIZE", "999").Set("IDX_SIZE", "2500"));
}

TEST(GoldenOutput, MeasurementDocumentOfEachMode) {
  // EXEXML finds the profile in the PRTG directory, the other modes in the
  // working directory.
  const HostFile prtg = PrtgProfile(UsableProfile());
  const HostFile work = WorkProfile(UsableProfile());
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

TEST(GoldenOutput, ErrorDocument) {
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
       "<Text>Error 1110: RFC-Library nosuch.so is not available...</Text>\n"
       "</Prtg>\n"},
  });
}

TEST(GoldenOutput, MultiSystemSummary) {
  const std::string item_file = std::string(kProgramFilesDir) + "Quadrant.Prf";
  const std::string work_item_file = std::string(kWorkDir) + "Quadrant.Prf";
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
       "</Prtg>\n"
       "\n"},
      {"Vantrel, markup in the item",
       {one_missing},
       {"--mode=Vantrel", "x", "ITEM=A&B<C>"},
       0,
       "\n"
       "<Prtg>\n"
       "\n"
       "\n"
       "<Text>(***) A&amp;B&lt;C&gt;: NoSystems=1, Processed=0, Failed=0</Text>\n"
       "\n"
       "</Prtg>\n"
       "\n"},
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
       "* HH:MM:SS W.P00, hostw, DSW, 09, 100 State=Rfc Failure\n"
       "\n"
       "<Text>(***) North: NoSystems=3, Processed=1, Failed=1</Text>\n"
       "\n"
       "</Prtg>\n"
       "\n"
       "\n"
       "* HH:MM:SS SAP Kestrelon now processed...\n"},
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

TEST(GoldenOutput, LibraryFailureReport) {
  if (NetWeaverRuns()) GTEST_SKIP() << "the classic library's error handler";
  // The stand-in calls the program's error handler during the open, or on
  // the receive of DB02_DB4_GET_INFO.
  const HostFile during_open = LandscapeWith(ReachableSystem().Set("open", "handler"));
  const HostFile on_receive = LandscapeWith(ReachableSystem().Set("DB02_DB4_GET_INFO", "handler"));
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
  const std::string library = "--rfc-library=" + NetWeaverStandInName();
  std::string r2_profile = UsableProfile();
  r2_profile.replace(r2_profile.find(" R/3"), 4, " R/2");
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

}  // namespace
