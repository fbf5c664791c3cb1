/*
 * Tests the RFC layer's failure texts, the choice of failure report, the reading of system
 * numbers, the trace file scan, the opening of a connection through a fake library, and the shared
 * run log. The trace file, the destination file and the run log are found by relative name, so the
 * tests that use them move the working directory into a fresh TempDirectory and move it back
 * afterwards. The fake open functions record their calls in the file-wide `seen` and return the
 * distinct handles 3 and 7, so a result shows which open was taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rfc/rfc_connection.h"
#include "rfc/rfc_failure.h"
#include "rfc/run_log.h"
#include "tests/support/test_files.h"

namespace {

using namespace std::string_literals;

TEST(RfcFailureTextTest, CarriesTheOperationAndTheFourTextsOnOneLine) {
  RfcErrorInfo error{};
  std::strcpy(error.key, "RFC_ERROR_COMMUNICATION");
  std::strcpy(error.status, "RfcOpen");
  std::strcpy(error.message, "partner 'sapprd:sapgw00' not reached");
  std::strcpy(error.internal_status, "no route");
  EXPECT_EQ(RfcFailureText("RfcOpen", error),
            "RFC error - operation/code: RfcOpen - key: RFC_ERROR_COMMUNICATION - status: "
            "RfcOpen - message: partner 'sapprd:sapgw00' not reached - internal status: no route");

  // Texts that fill their fields to the last byte, without a terminator,
  // and an operation of any length stay within bounds.
  std::memset(&error, '&', sizeof error);
  // Filling the whole record with '&' leaves no zero byte, so each text runs to its field's full
  // size: 33, 128, 256 and 128 bytes. The 1000-character operation is cut to 127.
  std::string text = RfcFailureText(std::string(1000, 'o'), error);
  EXPECT_EQ(text, "RFC error - operation/code: " + std::string(127, 'o') +
                      " - key: " + std::string(33, '&') + " - status: " + std::string(128, '&') +
                      " - message: " + std::string(256, '&') +
                      " - internal status: " + std::string(128, '&'));
  // Escaped, it would be far longer than PRTG takes; the document cuts it.
  Output output;
  WriteErrorDocument(output, text);
  std::string_view document = output.OutputBuffer.view();
  // Six is the length of "<Text>", so text_at is the text's first byte. The length leaves out the
  // closing tags that end the document.
  std::size_t text_at = document.find("<Text>") + 6;
  std::size_t text_length =
      document.size() - text_at - std::string_view("</Text>\n</Prtg>\n").size();
  EXPECT_LE(text_length, kPrtgTextLimit);
  // The lower bound shows that the cut text fills the limit to within the length of one "&amp;"
  // escape, five bytes.
  EXPECT_GT(text_length, kPrtgTextLimit - std::string_view("&amp;").size());
}

TEST(FailureReportForTest, LinesForTheConsoleAndOutsideTheXmlFamily) {
  static const struct {
    OutputMode mode;
    bool console_report;
    bool plain_lines;
  } kCases[] = {
      {OutputMode::kExeXml, false, false},  {OutputMode::kVantrel, false, false},
      {OutputMode::kMirabel, false, false}, {OutputMode::kExeXml, true, true},
      {OutputMode::kTessaryn, false, true}, {OutputMode::kCorvane, false, true},
  };
  // The XML-family modes give plain lines only when a console report is asked for; kTessaryn and
  // kCorvane give them without one. The report always points back at the output it was given.
  for (const auto& c : kCases) {
    Output output;
    output.mode = c.mode;
    FailureReport report = FailureReportFor(nullptr, output, stdout, c.console_report);
    EXPECT_EQ(report.plain_lines, c.plain_lines) << static_cast<int>(c.mode);
    EXPECT_EQ(report.output, &output);
  }
}

TEST(SystemNumberTest, ReadsTheLeadingNumber) {
  EXPECT_EQ(SystemNumber("00"), 0);
  EXPECT_EQ(SystemNumber("05"), 5);
  // Leading blanks are skipped and reading stops at the first non-digit, so "  12x" gives 12. A
  // text that does not start with a digit or blank gives 0, and too many digits give nine nines
  // rather than wrapping.
  EXPECT_EQ(SystemNumber("  12x"), 12);
  EXPECT_EQ(SystemNumber("x12"), 0);
  EXPECT_EQ(SystemNumber("99999999999999999999"), 999999999);  // no overflow
}

// Runs the scan in a fresh working directory, where the trace file lies.
class ScanTraceFileTest : public ::testing::Test {
 protected:
  std::string Scan(const std::optional<std::string>& trace) {
    if (trace) dir_.Write("Dev_Rfc.Trc", *trace);
    return "Error 1014: RFC-Failure raised !" + ScanTraceFile(PathMap{});
  }

  // dir_ is declared before in_dir_, so the directory exists before the working directory moves
  // into it. It is also removed only after in_dir_ has moved back out.
  TempDirectory dir_;
  WorkingDirectoryIn in_dir_{dir_.path()};
};

// ERROR lines give their text from character 13 and arrow lines from character 16: "ERROR" and
// seven blanks are 12 characters, and "2024-01======> " is 15. A "**** ERROR" line drops what was
// found before it. "ERROR short" is 11 characters, so no text follows character 12 and the remark
// falls back to checking the file.
TEST_F(ScanTraceFileTest, AppendsTheLastErrorAfterTheLastErrorBlock) {
  static const struct {
    const char* name;
    std::optional<std::string> trace;
    const char* remark;
  } kCases[] = {
      {"no trace file", std::nullopt, " - Look for Trace-File"},
      {"no error line", "just text\n", " - Please Check Trace-File !"},
      {"ERROR line from character 13", "ERROR       partner not reached\r\n",
       " - partner not reached"},
      {"arrow line from character 16", "2024-01======> Connect to SAP gateway failed\n",
       " - Connect to SAP gateway failed"},
      {"last error line wins", "ERROR       first\nxxxxxxx======> second\n", " - second"},
      {"arrow wins over ERROR on one line", "ERROR =======> arrow text\n", " - arrow text"},
      {"error block clears earlier lines", "ERROR       old\n**** ERROR file opened\n",
       " - Please Check Trace-File !"},
      {"line after the block counts", "ERROR       old\n**** ERROR x\nERROR       new\n", " - new"},
      {"short ERROR line gives empty text", "ERROR       x\nERROR short\n",
       " - Please Check Trace-File !"},
  };
  for (const auto& c : kCases) {
    // All cases share one directory, so the previous case's trace file must go; otherwise the case
    // without a trace would still find one.
    std::filesystem::remove("Dev_Rfc.Trc");
    EXPECT_EQ(Scan(c.trace), std::string("Error 1014: RFC-Failure raised !") + c.remark) << c.name;
  }
}

// What the fake library saw when the program called it.
struct SeenByLibrary {
  int opens = 0;
  int opens_ex = 0;
  std::string connect_string;
};
// The fake functions get no context of their own, so they share this record. The fixture resets it
// in SetUp and again before each case.
SeenByLibrary seen;

// Stands in for RfcOpen, the open from the profile's values; a result of 3 shows this path was
// taken.
RfcConnectionHandle RFC_CALL FakeRfcOpen(RfcOpenOptions*) {
  ++seen.opens;
  return 3;
}

// Stands in for RfcOpenEx, the open through a destination file. It keeps the connect string it
// received for comparison and returns 7.
RfcConnectionHandle RFC_CALL FakeRfcOpenEx(const char* connect_string, RfcErrorInfoEx*) {
  ++seen.opens_ex;
  seen.connect_string = connect_string;
  return 7;
}

// Opens through a fake library in a fresh working directory, where the
// destination file lies.
class OpenRfcConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    seen = SeenByLibrary();
    session_.library.RfcOpen = FakeRfcOpen;
    session_.library.RfcOpenEx = FakeRfcOpenEx;
    // Every Assign must succeed or the fixture stops. The Destination "PRD" is what makes the open
    // look for SapRfc.PRD and its DEST=PRD entry.
    ASSERT_TRUE(profile_.Destination.Assign("PRD") && profile_.Client.Assign("100") &&
                profile_.User.Assign("MONITOR") && profile_.Password.Assign("secret") &&
                profile_.Language.Assign("E") && profile_.Mode.Assign("R/3") &&
                profile_.Hostname.Assign("sapprd") && profile_.Sysnr.Assign("00"));
  }
  void TearDown() override { std::filesystem::current_path(home_); }

  RfcConnectionHandle Open() {
    return OpenRfcConnection(session_, profile_, ConnectionContext{PathMap{}, keywords_, nullptr});
  }

  TempDirectory dir_;
  std::filesystem::path home_;
  RfcSession session_;
  ParameterKeywords keywords_;
  ConnectionParameters profile_;
};

TEST_F(OpenRfcConnectionTest, ADestinationFileGivesItsEntryToTheConnectString) {
  // The logon part comes from the profile and is the same in every case; each case's words, taken
  // from the file's entry, follow it.
  constexpr std::string_view kLogon = "CLIENT=100 USER=MONITOR PASSWD=secret LANG=D";
  static const struct {
    const char* name;
    std::string file;
    std::string words;  // after the logon; "-" for no open at all
  } kCases[] = {
      {"the entry's words in the file's order",
       "DEST=PRD\r\nTYPE=A\r\nASHOST=sapprd\r\nSYSNR=00\r\n", " TYPE=A ASHOST=sapprd SYSNR=00"},
      {"the entry among others, with comments and blanks",
       "* all systems\nDEST=QAS\nASHOST=sapqas\nSYSNR=01\n\n# production\n dest = prd \n"
       "  ashost = sapprd01  \n*SYSNR=99\nsysnr=00\nDEST=DEV\nASHOST=sapdev\n",
       " ASHOST=sapprd01 SYSNR=00"},
      {"a byte-order mark before the entry",
       "\xEF\xBB\xBF"
       "DEST=PRD\nASHOST=sapprd\n",
       " ASHOST=sapprd"},
      {"an R/2 entry", "DEST=PRD\nTYPE=2\nGWHOST=gate\nGWSERV=sapgw00\n",
       " TYPE=2 GWHOST=gate GWSERV=sapgw00"},
      {"the profile's logon counts, not the entry's",
       "DEST=PRD\nCLIENT=999\nUSER=OTHER\nPASSWD=x\nLANG=E\nASHOST=sapprd\nSYSNR=00\n",
       " ASHOST=sapprd SYSNR=00"},
      {"empty values and lines without = are left out",
       "DEST=PRD\nGWHOST=\nnonsense\n=value\nASHOST=sapprd\nSYSNR=00\n", " ASHOST=sapprd SYSNR=00"},
      {"the first of two entries of one name", "DEST=PRD\nASHOST=first\nDEST=PRD\nASHOST=second\n",
       " ASHOST=first"},
      {"a value with a blank cannot be passed", "DEST=PRD\nASHOST=sap prd\nSYSNR=00\n", "-"},
      {"a value with a zero byte cannot be passed", "DEST=PRD\nASHOST=sap\0prd\nSYSNR=00\n"s, "-"},
      {"a key that would add a word cannot be passed", "DEST=PRD\nAS HOST=sapprd\n", "-"},
      {"no entry of the destination", "DEST=QAS\nASHOST=sapqas\nSYSNR=01\n", "-"},
      {"a destination whose name only begins with it", "DEST=PRD2\nASHOST=sapprd\n", "-"},
      {"an empty file", "", "-"},
      {"a connect string longer than the library takes",
       "DEST=PRD\nASHOST=" + std::string(kMaxConnectString, 'h') + "\n", "-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    seen = SeenByLibrary();
    // The file is overwritten for each case, so no earlier case's entry remains.
    dir_.Write("SapRfc.PRD", c.file);
    // "-" marks a file that must not lead to an open: OpenRfcConnection returns 0 and RfcOpenEx is
    // never called.
    if (c.words == "-") {
      EXPECT_EQ(Open(), 0u);
      EXPECT_EQ(seen.opens_ex, 0);
    } else {
      EXPECT_EQ(Open(), 7u);
      EXPECT_EQ(seen.connect_string, std::string(kLogon) + c.words);
    }
    // A destination file is present in every case, so the profile-based RfcOpen is not used even
    // when the entry is refused.
    EXPECT_EQ(seen.opens, 0);
    // The destination entry goes to the library through the connect string alone, without a
    // SapRfc.ini being written into the working directory.
    EXPECT_FALSE(std::filesystem::exists("SapRfc.ini")) << "a shared file was written";
  }
}

TEST_F(OpenRfcConnectionTest, WithoutADestinationFileRfcOpenIsUsed) {
  // The fresh directory holds no SapRfc.PRD, so the profile's values go to RfcOpen and its handle
  // 3 comes back.
  EXPECT_EQ(Open(), 3u);
  EXPECT_EQ(seen.opens, 1);
  EXPECT_EQ(seen.opens_ex, 0);
  EXPECT_FALSE(std::filesystem::exists("SapRfc.ini"));
}

// The processes of a parallel run append to one run log in the working
// directory, each through a log of its own; threads with a RunLog each stand
// in for them here.
class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(home_); }

  TempDirectory dir_;
  std::filesystem::path home_;
};

TEST_F(RunLogTest, LinesAppendedAtOnceByManyWritersStayWhole) {
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 500;
  // Every line differs, and is long enough that a torn or overwritten one
  // shows.
  auto detail = [](int writer, int line) {
    return "line " + std::to_string(line) + " of writer " + std::to_string(writer) + " " +
           std::string(60, static_cast<char>('a' + writer));
  };
  // Each thread owns its RunLog, as each process of a parallel run would, and all of them append
  // to the same kRunLogFile.
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.emplace_back([writer, &detail] {
      RunLog log;
      for (int line = 0; line < kLinesEach; ++line) {
        WriteRunLog(log, PathMap{}, true, writer, "RfcCall", detail(writer, line));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::vector<std::string> expected;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int line = 0; line < kLinesEach; ++line) {
      // A logged line is the writer's number, the operation and the detail, separated by blanks.
      expected.push_back(std::to_string(writer) + " RfcCall " + detail(writer, line));
    }
  }
  std::optional<std::string> log = WholeFile(std::string(kRunLogFile));
  ASSERT_TRUE(log.has_value());
  // Lines of different writers interleave in no fixed order. An empty result from LinesOtherThan
  // is the pass; any torn or missing line would appear in it.
  EXPECT_EQ(LinesOtherThan(std::move(expected), *log), "");
}

}  // namespace
