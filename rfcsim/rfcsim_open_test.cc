// Tests of RfcOpen, RfcOpenEx and RfcClose through the stand-in's exported
// C interface: which system an open reaches, the reasons it leaves when it
// fails, the trace file and the error handler.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rfcsim/rfcsim_test_support.h"

namespace rfcsim_test {
namespace {

// The journal records the options as they arrive: the user padded to 12 characters and the
// password to 10, as OpenPrd passes them, sysnr as the integer 0, and both gateway fields null
// because Open passes null for them.
TEST(RfcOpenTest, OpensByHostAndSystemNumber) {
  // The tail is taken before the open, so earlier tests' lines in the same journal are left out of
  // the comparison.
  FileTail journal("rfcsim.journal");
  RfcConnectionHandle handle = OpenPrd();
  ASSERT_NE(handle, 0u);
  rfc.close(handle);
  // Handle numbers depend on how many connections earlier tests opened, so the expected lines are
  // built from the handle actually returned.
  const std::string h = std::to_string(handle);
  EXPECT_EQ(journal.Lines(),
            (std::vector<std::string>{
                "RfcOpen dest=\"PRD\" mode=0 host=\"sapprd01\" sysnr=0 gwhost=null "
                "gwservice=null client=\"100\" user=\"MONITOR     \" password=\"secret    \" "
                "lang=\"E\" trace=0 -> " +
                    h,
                "RfcClose handle=" + h}));
}

// Each case differs from OpenPrd in one field; an unmatched host or sysnr is reported as host plus
// "sapgw" and the two-digit sysnr, so sysnr 1 gives 'sapprd01:sapgw01', and sapoff01 with 5
// reaches OFF, whose landscape entry is unreachable.
TEST(RfcOpenTest, RefusedOpenLeavesTheReason) {
  static const struct {
    const char* host;
    int32_t sysnr;
    const char* client;
    const char* user;
    const char* password;
    const char* key;
    const char* message;
  } kCases[] = {
      {"sapprd01", 0, "100", "MONITOR     ", "wrong     ", "RFC_ERROR_LOGON_FAILURE",
       "Name or password is incorrect (repeat logon)"},
      {"sapprd01", 0, "100", "OTHER       ", "secret    ", "RFC_ERROR_LOGON_FAILURE",
       "Name or password is incorrect (repeat logon)"},
      {"sapprd01", 0, "999", "MONITOR     ", "secret    ", "RFC_ERROR_LOGON_FAILURE",
       "Client 999 is not available in this system"},
      {"nohost", 0, "100", "MONITOR     ", "secret    ", "RFC_ERROR_COMMUNICATION",
       "partner 'nohost:sapgw00' not reached"},
      {"sapprd01", 1, "100", "MONITOR     ", "secret    ", "RFC_ERROR_COMMUNICATION",
       "partner 'sapprd01:sapgw01' not reached"},
      {"sapoff01", 5, "100", "MONITOR     ", "secret    ", "RFC_ERROR_COMMUNICATION",
       "partner 'sapoff01:sapgw05' not reached"},
  };
  for (const auto& c : kCases) {
    // A refused open returns handle 0 and leaves its reason for RfcLastError, with status naming
    // the call that failed.
    EXPECT_EQ(Open(c.host, c.sysnr, c.client, c.user, c.password), 0u) << c.host << c.user;
    RfcErrorInfo info = LastError();
    EXPECT_STREQ(info.key, c.key) << c.host << " " << c.user << c.password;
    EXPECT_STREQ(info.status, "RfcOpen") << c.host;
    EXPECT_STREQ(info.message, c.message) << c.host << " " << c.user << c.password;
  }
}

// host saplng01 with sysnr 7 reaches LNG, whose landscape password is exactly these 40 characters;
// trailing blanks are ignored, but a 39-character prefix, with or without a blank, and a 41st
// character are both refused.
TEST(RfcOpenTest, ComparesThePasswordWholeAfterItsPadding) {
  const std::string forty = "Kestrel-40:Long+Pass_phrase/for~SAP2024!";
  static const struct {
    const char* what;
    std::string password;
    bool opens;
  } kCases[] = {
      {"40 characters", forty, true},
      {"40 characters and blank padding", forty + "   ", true},
      {"the first 39 characters, padded", forty.substr(0, 39) + " ", false},
      {"the first 10 characters", forty.substr(0, 10), false},
      {"41 characters", forty + "!", false},
  };
  for (const auto& c : kCases) {
    RfcConnectionHandle handle = Open("saplng01", 7, "100", "MONITOR     ", c.password.c_str());
    EXPECT_EQ(handle != 0, c.opens) << c.what;
    if (handle != 0) {
      rfc.close(handle);
    } else {
      EXPECT_STREQ(LastError().message, "Name or password is incorrect (repeat logon)") << c.what;
    }
  }
  // The connect string carries the password as it is.
  for (const auto& [password, opens] :
       {std::pair{forty, true}, std::pair{forty.substr(0, 39), false}}) {
    RfcErrorInfoEx info{};
    const std::string connect =
        "CLIENT=100 USER=MONITOR PASSWD=" + password + " LANG=D TYPE=A ASHOST=saplng01 SYSNR=07";
    RfcConnectionHandle handle = rfc.open_ex(connect.c_str(), &info);
    EXPECT_EQ(handle != 0, opens) << password;
    if (handle != 0) rfc.close(handle);
  }
}

TEST(RfcOpenTest, FailedOpenAppendsTheDefaultTraceBlock) {
  // The default trace file is tailed like the journal, so only the block this failed open appends
  // is checked.
  FileTail trace("Dev_Rfc.Trc");
  ASSERT_EQ(Open("sapprd01", 0, "100", "MONITOR     ", "wrong     "), 0u);
  std::vector<std::string> lines = trace.Lines();
  // The size is asserted first, so the indexing below stays within bounds.
  ASSERT_EQ(lines.size(), 6u);
  // Only the first line's fixed prefix is checked; the rest of that line is not compared.
  EXPECT_EQ(lines[0].rfind("**** ERROR file opened at ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "ERROR       Name or password is incorrect (repeat logon)");
  EXPECT_EQ(lines[2], "LOCATION    rfcsim system PRD");
  EXPECT_EQ(lines[3], "COMPONENT   RfcOpen");
  EXPECT_EQ(lines[4], "KEY         RFC_ERROR_LOGON_FAILURE");
  EXPECT_EQ(lines[5], "T:0000 ======> Name or password is incorrect (repeat logon)");
}

TEST(RfcOpenTest, ErrorHandlerCalledDuringOpen) {
  // handler_operations is global and shared by every test, so it is cleared first; HDL's landscape
  // entry has open = handler, and the handler receives the operation name "RfcOpen".
  handler_operations.clear();
  EXPECT_EQ(Open("saphdl01", 3, "100", "MONITOR     ", "secret    "), 0u);
  EXPECT_EQ(handler_operations, std::vector<std::string>{"RfcOpen"});
  EXPECT_STREQ(LastError().message, "connection to partner 'saphdl01:sapgw03' broken");
}

// A record as the caller hands it over: every byte set, so that the test
// sees which bytes the library wrote.
RfcErrorInfoEx StainedRecord() {
  RfcErrorInfoEx info;
  // Pre-filling every byte with 0xA5 makes any byte that RfcOpenEx skips visible to WrittenWhole.
  std::memset(&info, 0xA5, sizeof info);
  return info;
}

// True when RfcOpenEx wrote every byte of the record: the texts terminated
// and zero-filled behind their terminators, the padding zero.
::testing::AssertionResult WrittenWhole(const RfcErrorInfoEx& info) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  // strlen stops at the terminator, so each text range excludes it, and the terminators must be
  // zero like the bytes after them.
  std::size_t key_end = offsetof(RfcErrorInfoEx, key) + std::strlen(info.key);
  std::size_t message_end = offsetof(RfcErrorInfoEx, message) + std::strlen(info.message);
  for (std::size_t at = offsetof(RfcErrorInfoEx, key); at < sizeof info; ++at) {
    // The scan starts at the key's offset, so at < key_end needs no lower bound for the key.
    bool text = at < key_end || (at >= offsetof(RfcErrorInfoEx, message) && at < message_end);
    if (!text && bytes[at] != 0) {
      return ::testing::AssertionFailure()
             << "byte " << at << " of " << sizeof info << " was left as " << int(bytes[at]);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(RfcOpenExTest, OpensByDestOrByTheGivenPartnerAndWritesTheWholeRecord) {
  // SapRfc.ini goes into the working directory with CRLF lines and a blank line between entries;
  // QAS points at host nowhere, PRD at sapprd01, and PRD is then reached once by DEST and once by
  // an explicit host and sysnr.
  std::ofstream("SapRfc.ini", std::ios::binary)
      << "DEST=QAS\r\nASHOST=nowhere\r\nSYSNR=09\r\n\r\n"
         "DEST=PRD\r\nTYPE=A\r\nASHOST=sapprd01\r\nSYSNR=00\r\n";
  for (const char* connect : {"CLIENT=100 USER=MONITOR PASSWD=secret LANG=D DEST=PRD",
                              "CLIENT=100 USER=MONITOR PASSWD=secret LANG=D TYPE=A "
                              "ASHOST=sapprd01 SYSNR=00"}) {
    // SCOPED_TRACE labels every failure in this pass with its connect string.
    SCOPED_TRACE(connect);
    FileTail journal("rfcsim.journal");
    RfcErrorInfoEx info = StainedRecord();
    RfcConnectionHandle handle = rfc.open_ex(connect, &info);
    ASSERT_NE(handle, 0u);
    rfc.close(handle);
    // at(0) throws if no line was appended, which fails the test instead of reading past the end.
    EXPECT_EQ(journal.Lines().at(0),
              "RfcOpenEx connect=\"" + std::string(connect) + "\" -> " + std::to_string(handle));
    // A successful open still writes the whole record: group 0, an empty key and zeros behind it.
    EXPECT_EQ(info.group, 0);
    EXPECT_STREQ(info.key, "");
    EXPECT_TRUE(WrittenWhole(info));
  }
  RfcErrorInfoEx info;

  // Failed opens: a destination the file lacks, one whose partner is not
  // reached.
  static const struct {
    const char* connect;
    int32_t group;
    const char* key;
    const char* message;
  } kFailures[] = {
      {"CLIENT=100 USER=MONITOR PASSWD=secret LANG=D DEST=DEV", 3, "RFC_ERROR_PROGRAM",
       "destination DEV not found"},
      {"CLIENT=100 USER=MONITOR PASSWD=secret LANG=D DEST=QAS", 1, "RFC_ERROR_COMMUNICATION",
       "partner 'nowhere:sapgw09' not reached"},
      {"CLIENT=100 USER=MONITOR PASSWD=secret LANG=D TYPE=A ASHOST=nowhere SYSNR=09", 1,
       "RFC_ERROR_COMMUNICATION", "partner 'nowhere:sapgw09' not reached"},
      {"CLIENT=100 USER=MONITOR PASSWD=secret LANG=D TYPE=A ASHOST=sapprd01", 3,
       "RFC_ERROR_PROGRAM", "no partner given"},
  };
  // DEV is missing from the file; QAS is found but its host is not reached, giving the same
  // message as the explicit partner; ASHOST without SYSNR gives "no partner given".
  for (const auto& c : kFailures) {
    info = StainedRecord();
    EXPECT_EQ(rfc.open_ex(c.connect, &info), 0u) << c.connect;
    EXPECT_EQ(info.group, c.group) << c.connect;
    EXPECT_STREQ(info.key, c.key) << c.connect;
    EXPECT_STREQ(info.message, c.message) << c.connect;
    EXPECT_TRUE(WrittenWhole(info)) << c.connect;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The record of RfcLastError is 7 bytes shorter than that of RfcOpenEx. A
// caller that hands RfcOpenEx the shorter one must not go unnoticed: the
// stand-in writes the whole record, and AddressSanitizer ends the process.
TEST(RfcOpenExDeathTest, ARecordTooShortEndsTheSanitizedProcess) {
  // If the library does not write past the short record, the child process exits with status 0;
  // EXPECT_DEATH does not count that as a death, so the test fails.
  auto open_with_short_record = [] {
    auto* short_record = new RfcErrorInfo{};
    rfc.open_ex("CLIENT=100 USER=MONITOR PASSWD=secret LANG=D DEST=PRD",
                reinterpret_cast<RfcErrorInfoEx*>(short_record));
    delete short_record;
    std::exit(0);
  };
  // The pattern is matched against the sanitizer's report on stderr.
  EXPECT_DEATH(open_with_short_record(), "heap-buffer-overflow");
}
#endif

}  // namespace
}  // namespace rfcsim_test
