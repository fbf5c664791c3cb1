// The run logic against a fake library: how a system's measurement ends for
// every outcome of the open and the three calls, which calls are made, that
// the connection is always closed, and how a listed system is counted.
#include "driver/measurement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/listed_system.h"
#include "tests/support/test_files.h"

namespace {

// A library whose answers the test sets; it notes every operation asked of it.
class FakeLibrary final : public RfcOperations {
 public:
  // By default the open succeeds and gives no refusal.
  OpenResult open{true, ""};
  FunctionResult<CpuAllRecord> cpu;
  // The default system information names host sapprd01 and a blank-padded DB4 database, so a
  // default measurement passes the database check.
  FunctionResult<RfcsiRecord> system_info{{}, {"sapprd01", "DB4       ", "  3600", " "}};
  FunctionResult<Db4InfoRecord> db4_info;
  std::vector<std::string> calls;

  // Sizes in signed, zero-padded text; the healthy test expects them read as 1234567, 999 and
  // 2500.
  FakeLibrary() {
    Db4InfoRecord& info = db4_info.record;
    info.DBSYS = "DB4       ";
    info.SYSID = "PRD     ";
    info.TAB_SIZE = "+000000001234567";
    info.CST_SIZE = "+000000000000999";
    info.IDX_SIZE = "+000000000002500";
  }

  // Each override notes its operation in calls, which the tests compare against expected
  // sequences.
  void InstallEnvironment(RfcErrorHandler) override { calls.push_back("environment"); }
  OpenResult Open(const ConnectionParameters&, const ConnectionContext&) override {
    calls.push_back("open");
    // Remembered so that Close and the remote calls can tell whether a connection is open.
    opened_ = open.opened;
    return open;
  }
  FunctionResult<CpuAllRecord> CallCpuAll() override { return Called("GET_CPU_ALL", cpu); }
  FunctionResult<RfcsiRecord> CallSystemInfo() override {
    return Called("RFC_SYSTEM_INFO", system_info);
  }
  FunctionResult<Db4InfoRecord> CallDb4Info() override {
    return Called("DB02_DB4_GET_INFO", db4_info);
  }
  // A close is noted only after a successful open, so a refused or skipped open leaves no close in
  // calls.
  void Close() override {
    if (opened_) calls.push_back("close");
    opened_ = false;
  }
  RfcErrorInfo LastError() override { return {}; }
  void ReleaseAfterFailure() override {}
  // As the classic library's: the trace file's remark.
  std::string FailureRemark(const PathMap& paths) override { return ScanTraceFile(paths); }

 private:
  template <typename Result>
  Result Called(const char* name, const Result& result) {
    // Any remote call made without a successful open, or after the close, fails the test.
    EXPECT_TRUE(opened_) << name << " called without a connection";
    calls.push_back(name);
    return result;
  }

  bool opened_ = false;
};

// Measures in a working directory of its own, where the trace file lies.
class MeasureSystemTest : public ::testing::Test {
 protected:
  // Builds a fresh failure report and context on the fixture's paths for each call; nullptr for
  // environment_installed and true for install_environment make every measurement install the
  // environment.
  SystemMeasurement Measure(bool usable = true, StorageScope storage = StorageScope::kNone) {
    Output output;
    FailureReport failure = FailureReportFor(&library_, output, stdout, false);
    ConnectionContext context{paths_, keywords_, stdout};
    return MeasureSystem(library_, {profile_, usable, context, failure, nullptr, true, storage});
  }

  FakeLibrary library_;
  PathMap paths_;
  ParameterKeywords keywords_;
  ConnectionParameters profile_;
  TempDirectory dir_;
  // Declared after dir_, so the temporary directory exists before the working directory moves into
  // it; a trace file the test writes there is what the failure remark reads.
  WorkingDirectoryIn in_dir_{dir_.path()};
};

// A healthy measurement's whole sequence, with the close last.
const std::vector<std::string> kAllCalls = {
    "environment", "open", "GET_CPU_ALL", "RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO", "close"};

TEST_F(MeasureSystemTest, AHealthySystemDeliversItsSizesAndHost) {
  SystemMeasurement measured = Measure();
  EXPECT_EQ(measured.end, MeasurementEnd::kMeasured);
  EXPECT_EQ(measured.message, "");
  EXPECT_EQ(measured.reported_host, "sapprd01");
  EXPECT_EQ(measured.sizes.info, library_.db4_info.record);
  // The three size texts read as numbers.
  EXPECT_EQ(measured.sizes.figures, (std::array<std::uint64_t, 3>{1234567, 999, 2500}));
  EXPECT_EQ(library_.calls, kAllCalls);
}

TEST_F(MeasureSystemTest, NoConnectionNoCalls) {
  library_.open = {false, ""};
  SystemMeasurement refused = Measure();
  EXPECT_EQ(refused.end, MeasurementEnd::kNotOpened);
  EXPECT_EQ(refused.message, "");
  // A refused open makes no remote calls and notes no close.
  EXPECT_EQ(library_.calls, (std::vector<std::string>{"environment", "open"}));

  library_.calls.clear();
  library_.open = {false, "Error 1113: Destination-File SapRfc.PRD too large..."};
  // A refusal text becomes the message unchanged.
  EXPECT_EQ(Measure().message, library_.open.refusal);

  // An unusable profile gets the environment, and no open.
  library_.calls.clear();
  library_.open = {true, ""};
  EXPECT_EQ(Measure(false).end, MeasurementEnd::kNotOpened);
  // An unusable profile still installs the environment but is never opened, so no close is noted
  // either.
  EXPECT_EQ(library_.calls, std::vector<std::string>{"environment"});
}

TEST_F(MeasureSystemTest, EveryFailedCallEndsAsItShould) {
  // 300 characters, far longer than the message area.
  const std::string kName(300, 'N');
  static const struct {
    const char* name;
    int cpu, info, db4;
    std::string exception;
    MeasurementEnd end;
    std::string message;
    std::size_t calls;  // operations asked for, the close included
  } kCases[] = {
      {"CPU status, code 1", 1, 0, 0, "", MeasurementEnd::kEndsRun,
       "Error 1014: RFC-Failure raised ! - Look for Trace-File", 4},
      {"CPU status, exception", 2, 0, 0, "NOT_FOUND", MeasurementEnd::kEndsRun,
       "Error 1012: Exception.: NOT_FOUND - Look for Trace-File", 4},
      {"system information, code 3", 0, 3, 0, "SYSTEM_FAILURE", MeasurementEnd::kEndsRun,
       "Error 1013: Sys-Exception raised ! - Look for Trace-File", 5},
      {"system information, code 23", 0, 23, 0, "", MeasurementEnd::kEndsRun,
       "Error 1015: Other Failure raised ! - Look for Trace-File", 5},
      {"a long exception is cut to the message area", 2, 0, 0, kName, MeasurementEnd::kEndsRun,
       ("Error 1012: Exception.: " + kName).substr(0, 127), 4},
      {"sizing, code 1: no remark on the trace file", 0, 0, 1, "", MeasurementEnd::kSizingFailed,
       "Error 1014: RFC-Failure raised !", 6},
      {"sizing, exception", 0, 0, 2, "NO_DB4", MeasurementEnd::kSizingFailed,
       "Error 1012: Exception.: NO_DB4", 6},
  };
  // Each case sets all three outcomes; a zero code lets a step pass, so the first nonzero one ends
  // the measurement. The counts follow: environment, open, GET_CPU_ALL and close make 4; a failed
  // system information call makes 5; a failed sizing makes 6.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    library_.calls.clear();
    library_.cpu.outcome = {c.cpu, c.exception};
    library_.system_info.outcome = {c.info, c.exception};
    library_.db4_info.outcome = {c.db4, c.exception};
    SystemMeasurement measured = Measure();
    EXPECT_EQ(measured.end, c.end);
    // With no trace file in the directory the two checks get the remark " - Look for Trace-File";
    // the sizing messages carry none, since MeasureOpenSystem takes the sizing failure as it is.
    EXPECT_EQ(measured.message, c.message);
    EXPECT_EQ(library_.calls.size(), c.calls);
    // Whichever step failed, the close comes last.
    EXPECT_EQ(library_.calls.back(), "close");
  }
}

TEST_F(MeasureSystemTest, AFailedCheckCarriesTheTraceFilesLastError) {
  // A trace file line marked ERROR gives its text as the remark in place of the default.
  dir_.Write("Dev_Rfc.Trc", "ERROR       partner not reached\n");
  library_.cpu.outcome = {1, ""};
  EXPECT_EQ(Measure().message, "Error 1014: RFC-Failure raised ! - partner not reached");
}

TEST_F(MeasureSystemTest, OnlyADb4DatabaseIsSized) {
  static const struct {
    const char* database;
    bool sized;
  } kCases[] = {
      {"DB4       ", true}, {"DB400", true}, {"DB4", true},   {"db4", false},
      {"", false},          {"ORA", false},  {" DB4", false},
  };
  // Only a name that begins with DB4 in capitals passes: trailing blanks and DB400 pass, lower
  // case, a leading blank and another database fail.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.database);
    library_.calls.clear();
    library_.system_info.record.RFCDBSYS = c.database;
    SystemMeasurement measured = Measure();
    if (c.sized) {
      EXPECT_EQ(measured.end, MeasurementEnd::kMeasured);
    } else {
      EXPECT_EQ(measured.end, MeasurementEnd::kEndsRun);
      EXPECT_EQ(measured.message, "Error 1018: DataBase mismatch !");
      // The host is not kept when the check fails, and the sizing call is not made: five
      // operations with the close.
      EXPECT_EQ(measured.reported_host, std::nullopt);
      EXPECT_EQ(library_.calls.size(), 5u);
    }
  }
}

TEST_F(MeasureSystemTest, ASizeThatIsNoFigureFailsTheSizing) {
  static const struct {
    std::string Db4InfoRecord::*field;
    const char* value;
    const char* message;
  } kCases[] = {
      {&Db4InfoRecord::TAB_SIZE, "-000000000000999",
       "Error 1120: Invalid TAB_SIZE figure received..."},
      {&Db4InfoRecord::CST_SIZE, "", "Error 1120: Invalid CST_SIZE figure received..."},
      {&Db4InfoRecord::IDX_SIZE, "+00000000000A999",
       "Error 1120: Invalid IDX_SIZE figure received..."},
  };
  // Each case starts from a healthy record, so only the one field is bad; a minus sign, a missing
  // value and a letter each make the figure invalid.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // A fresh fake supplies the healthy record, undoing the previous case's change.
    FakeLibrary healthy;
    library_.db4_info.record = healthy.db4_info.record;
    library_.db4_info.record.*c.field = c.value;
    SystemMeasurement measured = Measure();
    EXPECT_EQ(measured.end, MeasurementEnd::kSizingFailed);
    EXPECT_EQ(measured.message, c.message);
  }
}

TEST_F(MeasureSystemTest, StorageFiguresAreReadAsTheRunAsks) {
  Db4InfoRecord& info = library_.db4_info.record;
  // 87.12999 becomes 8712: the share is kept in hundredths, with the further digits dropped rather
  // than rounded.
  info.SYS_ASP_P = "+0000000087.12999";
  info.FS_A_DATE = "20991231";  // gathered in the future: age 0
  info.FS_A_TIME = "235959";
  info.TAB_MIS_DB = 2;
  info.VIE_MIS_DB = 1;
  info.CST_MIS_DD = 4;
  SystemMeasurement all = Measure(true, StorageScope::kChannels);
  ASSERT_EQ(all.end, MeasurementEnd::kMeasured) << all.message;
  // The channels scope gives the share 8712, age 0 for a future date, 2 tables plus 1 view missing
  // in the database as 3, and 4 constraints missing in the dictionary as 4.
  EXPECT_EQ(all.sizes.storage, (StorageFigures{8712, 0, 3, 4}));
  // A multi-system run's summary needs the share alone: a date that is none
  // does not fail the system, and the other figures are not read.
  info.FS_A_DATE = "        ";
  SystemMeasurement summary = Measure(true, StorageScope::kSummary);
  ASSERT_EQ(summary.end, MeasurementEnd::kMeasured) << summary.message;
  EXPECT_EQ(summary.sizes.storage, (StorageFigures{8712, 0, 0, 0}));
  // kNone reads no storage figures, so they keep their default values.
  EXPECT_EQ(Measure(true, StorageScope::kNone).sizes.storage, StorageFigures{});

  // The blank date the summary ignored fails a channels read.
  SystemMeasurement bad_date = Measure(true, StorageScope::kChannels);
  EXPECT_EQ(bad_date.end, MeasurementEnd::kSizingFailed);
  EXPECT_EQ(bad_date.message, "Error 1120: Invalid FS_A_DATE figure received...");
  // A share just above 100 fails in both scopes that read it.
  info.SYS_ASP_P = "+0000000100.00001";
  for (StorageScope scope : {StorageScope::kSummary, StorageScope::kChannels}) {
    SystemMeasurement bad_share = Measure(true, scope);
    EXPECT_EQ(bad_share.end, MeasurementEnd::kSizingFailed);
    EXPECT_EQ(bad_share.message, "Error 1120: Invalid SYS_ASP_P figure received...");
  }
}

// Counting a listed system once it is measured.
class CountListedSystemTest : public ::testing::Test {
 protected:
  // What the count printed: the state line, or a measurement's kept lines.
  std::string Count(const ListedSystem& system, const SystemMeasurement& measured) {
    // A temporary file catches what the count prints, which Count returns as text.
    FilePtr out(std::tmpfile());
    outcome_ = CountListedSystem(run_, state_, system, measured, out.get());
    return ContentsOf(out.get());
  }

  static ListedSystem System(std::optional<std::string> host, bool usable = true) {
    // The fixed texts reappear in the expected state lines; the last value marks the system as
    // found.
    return {"A.P00", "12:00:00", std::move(host), "DSA", "01", "100", usable, true};
  }

  static SystemMeasurement Ended(MeasurementEnd end, std::string message = "",
                                 std::optional<std::string> host = std::nullopt) {
    SystemMeasurement measured;
    measured.end = end;
    measured.message = std::move(message);
    measured.reported_host = std::move(host);
    return measured;
  }

  RunTexts run_ = [] {
    RunTexts run;
    run.keywords.console_report = true;
    return run;
  }();
  RunState state_;
  Outcome outcome_ = Outcome::GoOn();
};

TEST_F(CountListedSystemTest, CountsAndNamesTheState) {
  static const struct {
    const char* name;
    bool usable;
    MeasurementEnd end;
    const char* state;
    unsigned processed;
  } kCases[] = {
      {"measured", true, MeasurementEnd::kMeasured, "Processed", 1},
      {"not opened", true, MeasurementEnd::kNotOpened, "Rfc Failure", 0},
      {"unusable profile", false, MeasurementEnd::kNotOpened, "Rfc Failure", 0},
      {"sizing failed", true, MeasurementEnd::kSizingFailed, "Rfc Failure", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    state_.counters = {};
    std::string line = Count(System("hosta", c.usable), Ended(c.end, "Error 1014: x"));
    EXPECT_FALSE(outcome_.ended());
    // Every end but kMeasured shows as Rfc Failure, whether the profile was unusable, the open
    // failed or the sizing failed.
    EXPECT_EQ(line, "\n* 12:00:00 A.P00, hosta, DSA, 01, 100 State=" + std::string(c.state) + "\n");
    EXPECT_EQ(state_.counters.processed, c.processed);
    // 1 - c.processed: each counted system is either processed or failed, never both.
    EXPECT_EQ(state_.counters.failed, 1 - c.processed);
    // Only a sizing failure records its message as the last sizing failure.
    EXPECT_EQ(state_.counters.last_sizing_failure,
              c.end == MeasurementEnd::kSizingFailed ? "Error 1014: x" : "");
  }
}

TEST_F(CountListedSystemTest, TheHighestShareOfASystemAspComesFromProcessedSystemsOnly) {
  auto with_share = [](MeasurementEnd end, std::uint32_t share) {
    SystemMeasurement measured = Ended(end);
    measured.sizes.storage.asp_used = share;
    return measured;
  };
  // Of the shares 4512, 9105 and 7000 from measured, found systems the highest, 9105, is kept;
  // 9900 from a failed sizing and 9950 from a system not found are ignored, and the one not found
  // is not counted as processed.
  Count(System("hosta"), with_share(MeasurementEnd::kMeasured, 4512));
  Count(System("hosta"), with_share(MeasurementEnd::kMeasured, 9105));
  Count(System("hosta"), with_share(MeasurementEnd::kMeasured, 7000));
  Count(System("hosta"), with_share(MeasurementEnd::kSizingFailed, 9900));
  ListedSystem not_found = System("hosta");
  not_found.found = false;
  Count(not_found, with_share(MeasurementEnd::kMeasured, 9950));
  EXPECT_EQ(state_.counters.highest_asp_used, 9105u);
  EXPECT_EQ(state_.counters.processed, 3u);
}

TEST_F(CountListedSystemTest, AProfileWithoutAHostShowsTheHostThePreviousSystemNamed) {
  // The state line shows the profile's own host even though the system reported another.
  EXPECT_EQ(Count(System("hosta"), Ended(MeasurementEnd::kMeasured, "", "sapa    ")),
            "\n* 12:00:00 A.P00, hosta, DSA, 01, 100 State=Processed\n");
  // With no host in the profile the line shows the host the previous system reported, its padding
  // included.
  EXPECT_EQ(Count(System(std::nullopt), Ended(MeasurementEnd::kNotOpened)),
            "\n* 12:00:00 A.P00, sapa    , DSA, 01, 100 State=Rfc Failure\n");
  // A system that named no host of its own passes on the one it showed.
  EXPECT_EQ(Count(System(std::nullopt), Ended(MeasurementEnd::kNotOpened)),
            "\n* 12:00:00 A.P00, sapa    , DSA, 01, 100 State=Rfc Failure\n");
}

TEST_F(CountListedSystemTest, AMeasurementThatEndsTheRunFailsItWithItsMessage) {
  SystemMeasurement measured = Ended(MeasurementEnd::kEndsRun, "Error 1018: DataBase mismatch !");
  measured.kept_lines = "* SapRfc.Ini.......: DSA<\n";
  // A run-ending measurement prints only its kept lines, no state line, and counts the system
  // neither as processed nor as failed.
  EXPECT_EQ(Count(System("hosta"), measured), "* SapRfc.Ini.......: DSA<\n");
  // The run ends with exit code 2 and the measurement's message as its error.
  EXPECT_EQ(outcome_.exit_code(), 2);
  EXPECT_EQ(outcome_.error_message(), "Error 1018: DataBase mismatch !");
  EXPECT_EQ(state_.counters.processed + state_.counters.failed, 0u);
}

}  // namespace
