// Tests of RfcCall, RfcReceive, the internal tables and the interface
// checks through the stand-in's exported C interface: the records and rows a
// system sends, its configured failures, the journal, and the abort on a
// mismatch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rfcsim/rfcsim_test_support.h"
#include "tests/support/local_time_text.h"

namespace rfcsim_test {
namespace {

// RFCSI fields land at fixed offsets, blank-padded; RFCDEST follows the host_SID_number pattern
// that DefaultText builds, padded to 32 characters.
TEST(RfcCallTest, SystemInfoLandsAtItsOffsets) {
  Outcome outcome;
  ASSERT_NO_FATAL_FAILURE(CallOnPrd("RFC_SYSTEM_INFO", &outcome));
  ASSERT_EQ(outcome.call_code, 0);
  ASSERT_EQ(outcome.receive_code, 0);
  const std::string record(outcome.rfcsi.data(), outcome.rfcsi.size());
  EXPECT_EQ(record.substr(13, 32), "sapprd01_PRD_00                 ");  // RFCDEST
  EXPECT_EQ(record.substr(45, 8), "prdhost ");                           // RFCHOST
  EXPECT_EQ(record.substr(53, 8), "PRD     ");                           // RFCSYSID
  EXPECT_EQ(record.substr(101, 10), "DB400     ");                       // RFCDBSYS
}

TEST(RfcCallTest, Db4InfoPacksTheSizes) {
  Outcome outcome;
  ASSERT_NO_FATAL_FAILURE(CallOnPrd("DB02_DB4_GET_INFO", &outcome));
  ASSERT_EQ(outcome.receive_code, 0);
  // The record is checked field by field at its offsets: the text fields are blank-padded, then
  // three 8-byte packed fields are compared as raw bytes.
  const std::string record(outcome.db02.data(), outcome.db02.size());
  EXPECT_EQ(record.substr(0, 10), "DB4       ");
  EXPECT_EQ(record.substr(10, 8), "20241210");
  EXPECT_EQ(record.substr(18, 6), "235959");
  EXPECT_EQ(record.substr(24, 8), "PRD     ");
  EXPECT_EQ(record.substr(44, 8), std::string("\x00\x00\x00\x00\x12\x34\x56\x7C", 8));
  EXPECT_EQ(record.substr(52, 8), std::string("\x00\x00\x00\x00\x00\x00\x99\x9D", 8));
  EXPECT_EQ(record.substr(60, 8), std::string("\x00\x00\x00\x00\x00\x00\x25\xFF", 8));
}

TEST(RfcCallTest, CollectedHoursAgoTellsTheFullHourInTheSystemsLocalTime) {
  // The full hour 30 hours back, 4 hours behind UTC, as "YYYYMMDDHHMMSS".
  auto expected = [] {
    using namespace std::chrono;
    // The expected text is computed on both sides of the call, so the value FieldBytes gives
    // matches one of them even if an hour begins in between.
    return LocalDateTimeText(floor<hours>(system_clock::now()) - hours(30), -hours(4));
  };
  const std::string before = expected();
  RfcConnectionHandle handle = Open("sapage01", 6, "100", "MONITOR", "secret");
  ASSERT_NE(handle, 0u);
  Outcome outcome = CallFunction(handle, "DB02_DB4_GET_INFO");
  rfc.close(handle);
  const std::string after = expected();
  ASSERT_EQ(outcome.receive_code, 0);
  // FS_A_DATE and FS_A_TIME sit back to back at offsets 10 and 18, so 14 bytes from 10 have the
  // same YYYYMMDDHHMMSS shape as LocalDateTimeText.
  const std::string gathered(outcome.db02.data() + 10, 14);  // FS_A_DATE, FS_A_TIME
  // An hour may begin during the call.
  EXPECT_TRUE(gathered == before || gathered == after) << gathered << " " << before;
}

TEST(RfcCallTest, CpuRowsFillTheTable) {
  Outcome outcome;
  ASSERT_NO_FATAL_FAILURE(CallOnPrd("GET_CPU_ALL", &outcome));
  ASSERT_EQ(outcome.receive_code, 0);
  ASSERT_EQ(outcome.cpu_rows.size(), 2u);
  int16_t serial = 0;
  int32_t cpus = 0;
  // cpu_rows[1] is row 2: SERIALNR is a 2-byte field at offset 4, read as int16_t, and NBR_CPU a
  // 4-byte one at offset 8; with two rows both read 2.
  std::memcpy(&serial, outcome.cpu_rows[1].data() + 4, sizeof serial);
  std::memcpy(&cpus, outcome.cpu_rows[1].data() + 8, sizeof cpus);
  EXPECT_EQ(serial, 2);
  EXPECT_EQ(cpus, 2);
}

TEST(RfcCallTest, ConfiguredFailures) {
  // receive_code -1 goes with exactly the cases whose call fails (call_code 1); exception stays
  // empty unless the system raises a named one.
  static const struct {
    const char* host;
    int32_t sysnr;
    const char* client;
    const char* function;
    int call_code;
    int receive_code;
    const char* exception;
  } kCases[] = {
      {"sapflr01", 1, "200", "GET_CPU_ALL", 1, -1, ""},
      {"sapflr01", 1, "200", "RFC_SYSTEM_INFO", 0, 23, ""},
      {"sapflr01", 1, "200", "DB02_DB4_GET_INFO", 0, 2, "NO_DB4_DATA"},
      {"sapsyx01", 2, "300", "RFC_SYSTEM_INFO", 0, 3, "SYSTEM_FAILURE"},
      {"sapprd01", 0, "100", "Z_UNKNOWN", 1, -1, ""},
  };
  for (const auto& c : kCases) {
    RfcConnectionHandle handle = Open(c.host, c.sysnr, c.client, "MONITOR", "secret");
    ASSERT_NE(handle, 0u) << c.host;
    Outcome outcome = CallFunction(handle, c.function);
    rfc.close(handle);
    EXPECT_EQ(outcome.call_code, c.call_code) << c.host << " " << c.function;
    EXPECT_EQ(outcome.receive_code, c.receive_code) << c.host << " " << c.function;
    EXPECT_EQ(outcome.exception, c.exception) << c.host << " " << c.function;
  }
}

TEST(RfcCallTest, FailureAppendsTheSystemsTraceLines) {
  RfcConnectionHandle handle = Open("sapflr01", 1, "200", "MONITOR", "secret");
  ASSERT_NE(handle, 0u);
  // The tail starts after Open and before the call, so the expected lines are those the failing
  // call adds.
  FileTail trace("Dev_Rfc.Trc");
  EXPECT_EQ(CallFunction(handle, "RFC_SYSTEM_INFO").receive_code, 23);
  rfc.close(handle);
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{"**** ERROR file opened by FLR", "ERROR       partner reset",
                                      "T:0001 ======> FLR trace text"}));
  // The message joins the function name with the receive code the system is configured to fail
  // with.
  EXPECT_STREQ(LastError().message, "RFC_SYSTEM_INFO failed with code 23");
}

TEST(RfcCallTest, ErrorHandlerCalledDuringCall) {
  RfcConnectionHandle handle = Open("sapsyx01", 2, "300", "MONITOR", "secret");
  ASSERT_NE(handle, 0u);
  // Cleared after Open so that only the handler calls made during RfcCall are compared.
  handler_operations.clear();
  EXPECT_EQ(CallFunction(handle, "GET_CPU_ALL").call_code, 1);
  rfc.close(handle);
  EXPECT_EQ(handler_operations, std::vector<std::string>{"RfcCall GET_CPU_ALL"});
}

TEST(RfcCallTest, JournalShowsWhatWasPassed) {
  RfcConnectionHandle handle = OpenPrd();
  ASSERT_NE(handle, 0u);
  // Types are registered before the journal tail starts, so their entries stay out of the compared
  // lines.
  TypeHandle("RFCSI");
  TypeHandle("CPU_ALL");
  FileTail journal("rfcsim.journal");
  CallFunction(handle, "RFC_SYSTEM_INFO");
  CallFunction(handle, "GET_CPU_ALL");
  rfc.close(handle);
  const std::string h = std::to_string(handle);
  std::vector<std::string> lines = journal.Lines();
  // At least the two RFC_SYSTEM_INFO lines, the table creation, the GET_CPU_ALL call and the
  // close; lines between index 3 and the close are not compared.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "RfcCall handle=" + h +
                          " function=\"RFC_SYSTEM_INFO\" exporting=none tables=none -> 0");
  // namelen counts the name's characters, e.g. 17 for CURRENT_RESOURCES; structured parameters
  // show their type name and record length (200 for RFCSI) in place of a type number.
  EXPECT_EQ(lines[1],
            "RfcReceive handle=" + h +
                " function=\"RFC_SYSTEM_INFO\" importing=(\"CURRENT_RESOURCES\" namelen=17 "
                "type=8 length=4) (\"DIALOG_USER_TYPE\" namelen=16 type=0 length=1) "
                "(\"MAXIMAL_RESOURCES\" namelen=17 type=8 length=4) (\"RECOMMENDED_DELAY\" "
                "namelen=17 type=8 length=4) (\"RFCSI_EXPORT\" namelen=12 type=RFCSI "
                "length=200) (\"RFC_LOGIN_COMPLETE\" namelen=18 type=0 length=1) tables=none "
                "-> 0");
  // GET_CPU_ALL's table is created before its RfcCall, so ItCreate sits between the two calls'
  // lines, with CPU_ALL's 48-byte row length.
  EXPECT_EQ(lines[2], "ItCreate name=\"TF_CPU_ALL\" length=48 occupation=0 memory=0 -> ok");
  EXPECT_EQ(lines[3],
            "RfcCall handle=" + h +
                " function=\"GET_CPU_ALL\" exporting=(\"LOCAL_REMOTE\" namelen=12 type=0 "
                "length=6) (\"LOGICAL_DESTINATION\" namelen=19 type=0 length=32) "
                "tables=(\"TF_CPU_ALL\" namelen=10 type=CPU_ALL table=\"TF_CPU_ALL\") -> 0");
  EXPECT_EQ(lines.back(), "RfcClose handle=" + h);
}

TEST(InternalTableTest, LinesAndConfiguredFailures) {
  RfcTableHandle table = rfc.it_create("PLAIN", 40, 0, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(rfc.it_fill(table), 0u);
  EXPECT_EQ(rfc.it_get_line(table, 1), nullptr);
  EXPECT_STREQ(LastError().message, "line 1 of internal table PLAIN cannot be read");
  EXPECT_EQ(rfc.it_delete(table), 0);

  // The BROKEN_ names trigger configured failures: a failed create answers nullptr and sets key,
  // status and message.
  EXPECT_EQ(rfc.it_create("BROKEN_CREATE", 40, 0, 0), nullptr);
  RfcErrorInfo info = LastError();
  EXPECT_STREQ(info.key, "RFC_ERROR_MEMORY_INSUFFICIENT");
  EXPECT_STREQ(info.status, "ItCreate BROKEN_CREATE");
  EXPECT_STREQ(info.message, "no memory for internal table BROKEN_CREATE");

  RfcTableHandle unreadable = rfc.it_create("BROKEN_GETLINE", 48, 0, 0);
  EXPECT_EQ(rfc.it_get_line(unreadable, 1), nullptr);
  EXPECT_STREQ(LastError().status, "ItGetLine BROKEN_GETLINE");
  EXPECT_EQ(rfc.it_delete(unreadable), 0);

  RfcTableHandle undeletable = rfc.it_create("BROKEN_DELETE", 40, 0, 0);
  // it_delete answers 1 on the configured failure, against 0 for the tables above.
  EXPECT_EQ(rfc.it_delete(undeletable), 1);
  EXPECT_STREQ(LastError().message, "internal table BROKEN_DELETE cannot be deleted");
}

TEST(InterfaceCheckTest, WrongRecordLengthAborts) {
  TypeHandle("RFCSI");
  RfcConnectionHandle handle = OpenPrd();
  ASSERT_NE(handle, 0u);
  FileTail journal("rfcsim.journal");
  // The mismatch aborts the process, so it runs in a forked child while the parent checks the
  // signal, the stderr text and the journal.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // stderr goes to a file the parent reads. Exit codes 3 and 4 mark setup failures in the child,
    // distinct from 0, which means no abort happened.
    std::FILE* errors = std::freopen("mismatch.err", "w", stderr);
    if (!errors) _exit(3);
    std::array<char, 200> rfcsi{};
    RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
    // Declares RFCSI_EXPORT as 100 bytes against RFCSI's 200, which RfcReceive must reject.
    RfcParameter importing[] = {{"RFCSI_EXPORT", 12, TypeHandle("RFCSI"), 100, rfcsi.data()},
                                {nullptr, 0, 0, 0, nullptr}};
    char* exception = nullptr;
    if (rfc.call(handle, "RFC_SYSTEM_INFO", none, nullptr) != 0) _exit(4);
    rfc.receive(handle, importing, nullptr, &exception);
    _exit(0);  // not reached: the mismatch aborts
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS in the message shows which _exit the child took when it did not abort.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  const std::string what =
      "rfcsim: interface mismatch: RfcReceive RFC_SYSTEM_INFO: parameter RFCSI_EXPORT has "
      "length 100, expected 200";
  EXPECT_EQ(ReadFile("mismatch.err"), what + "\n");
  std::vector<std::string> lines = journal.Lines();
  ASSERT_FALSE(lines.empty());
  // The same text ends the journal, so the mismatch is recorded there before the abort.
  EXPECT_EQ(lines.back(), what);
  // Closed in the parent, where the handle was opened.
  rfc.close(handle);
}

}  // namespace
}  // namespace rfcsim_test
