// Tests of the NetWeaver stand-in's opens and closes, its error record and
// its interface checks, through its exported C interface. The landscape
// here serves rfcsim_nw_call_test.cc too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rfcsim/rfcsim_nw_test_support.h"

namespace rfcsim_test {

// The landscape every test in both files runs against: a journal switch, then one section per
// system with host, system number, client, user and password for logon. The remaining entries are
// field values, module behaviours and open behaviours. Entries marked hex give a field's bytes,
// which the character getters pass on one character per byte.
const char* TestLandscape() {
  // Static, so the pointer returned stays valid for the whole process. RFCDBHOST is added as an
  // ordinary string because a raw literal would keep its \xE9 escape as four characters rather
  // than one byte.
  static const std::string kLandscape = std::string(R"(# The landscape of these tests.
journal = on

[system PRD]
host = sapprd01
sysnr = 00
client = 100
user = MONITOR
password = secret
RFCHOST = prdhost
RFCDBSYS = hex 44423400000000000000
FS_A_DATE = 20241210
FS_A_TIME = 235959
TAB_CNT = 42
API_QWCRSSTS_RC = -3
TAB_SIZE = 1234567
CST_SIZE = -999
IDX_SIZE = hex 00000000000025FF
SYS_ASP_P = 0.5
SYS_ASP_S = -12.3
ASP_TOT_S = hex 000000000012
cpu_rows = 2
)") + "RFCDBHOST = db\xE9-host\n" + R"(
[system OFF]
host = sapoff01
sysnr = 05
client = 100
user = MONITOR
password = secret
open = unreachable

[system FLR]
host = sapflr01
sysnr = 01
client = 200
user = MONITOR
password = secret
GET_CPU_ALL = failure 1 on call
RFC_SYSTEM_INFO = failure 23
DB02_DB4_GET_INFO = exception NO_DB4_DATA

[system SYX]
host = sapsyx01
sysnr = 02
client = 300
user = MONITOR
password = secret
GET_CPU_ALL = handler on call
RFC_SYSTEM_INFO = failure 3 on receive
DB02_DB4_GET_INFO = failure 4

[system XTR]
host = sapxtr01
sysnr = 04
client = 100
user = MONITOR
password = secret
GET_CPU_ALL = failure 1000
RFC_SYSTEM_INFO = missing

[system HDL]
host = saphdl01
sysnr = 03
client = 100
user = MONITOR
password = secret
open = handler

# A password of 40 characters, SAP's longest.
[system LNG]
host = saplng01
sysnr = 07
client = 100
user = MONITOR
password = Kestrel-40:Long+Pass_phrase/for~SAP2024!
)";
  return kLandscape.c_str();
}

namespace {

// For each case the connection must be non-null exactly when the expected code is RFC_OK. The
// record's code, group, key and message must match, and opened connections are closed again.
TEST(NwOpenTest, ReachesTheSystemOrFailsAsTheLibraryDoes) {
  // Upper-case host, a one-digit system number and a lower-case user still reach and log on to
  // PRD, and the gateway, router and type entries do not get in the way.
  Parameters by_destination = {{"CLIENT", "100"},     {"USER", "monitor"},
                               {"PASSWD", "secret"},  {"LANG", "D"},
                               {"TYPE", "A"},         {"ASHOST", "SAPPRD01"},
                               {"SYSNR", "0"},        {"GWHOST", "sapgw"},
                               {"GWSERV", "sapgw00"}, {"SAPROUTER", "/H/router/S/3299/H/"}};
  // Parameter names are matched without regard to case.
  Parameters lower_case = {{"ashost", "sapprd01"},
                           {"sysnr", "00"},
                           {"client", "100"},
                           {"user", "MONITOR"},
                           {"passwd", "secret"}};
  // A gateway without ASHOST is refused as a missing ASHOST.
  Parameters gateway_only = {{"GWHOST", "sapgw"},
                             {"GWSERV", "sapgw00"},
                             {"CLIENT", "100"},
                             {"USER", "MONITOR"},
                             {"PASSWD", "secret"}};
  // SYSNR is reported missing even though USER and PASSWD are absent too.
  Parameters without_sysnr = {{"ASHOST", "sapprd01"}, {"CLIENT", "100"}};
  Parameters wrong_password = DirectParameters("sapprd01", "00", "100");
  // Index 4 is PASSWD, going by the journal's order ASHOST, SYSNR, CLIENT, USER, PASSWD, LANG.
  wrong_password[4].second = "guess";
  static const struct Case {
    const char* what;
    Parameters parameters;
    int code;
    int group;
    const char* key;
    const char* message;
  } kCases[] = {
      {"direct", DirectParameters("sapprd01", "00", "100"), RFC_OK, OK, "", ""},
      {"destination entry", by_destination, RFC_OK, OK, "", ""},
      {"lower-case names", lower_case, RFC_OK, OK, "", ""},
      {"gateway alone", gateway_only, RFC_INVALID_PARAMETER, EXTERNAL_RUNTIME_FAILURE,
       "RFC_INVALID_PARAMETER", "parameter ASHOST is missing"},
      {"no SYSNR", without_sysnr, RFC_INVALID_PARAMETER, EXTERNAL_RUNTIME_FAILURE,
       "RFC_INVALID_PARAMETER", "parameter SYSNR is missing"},
      {"no system", DirectParameters("nowhere", "07", "100"), RFC_COMMUNICATION_FAILURE,
       COMMUNICATION_FAILURE, "RFC_COMMUNICATION_FAILURE", "partner 'nowhere:sapgw07' not reached"},
      {"unreachable", DirectParameters("sapoff01", "05", "100"), RFC_COMMUNICATION_FAILURE,
       COMMUNICATION_FAILURE, "RFC_COMMUNICATION_FAILURE",
       "partner 'sapoff01:sapgw05' not reached"},
      {"wrong client", DirectParameters("sapprd01", "00", "999"), RFC_LOGON_FAILURE, LOGON_FAILURE,
       "RFC_LOGON_FAILURE", "Client 999 is not available in this system"},
      {"wrong password", wrong_password, RFC_LOGON_FAILURE, LOGON_FAILURE, "RFC_LOGON_FAILURE",
       "Name or password is incorrect (repeat logon)"},
      {"open = handler", DirectParameters("saphdl01", "03", "100"), RFC_COMMUNICATION_FAILURE,
       COMMUNICATION_FAILURE, "RFC_COMMUNICATION_FAILURE",
       "connection to partner 'saphdl01:sapgw03' broken"},
  };
  ErrorRecord record;
  for (const Case& c : kCases) {
    RFC_CONNECTION_HANDLE connection = Open(c.parameters, &record);
    // A failed open answers null.
    EXPECT_EQ(connection != nullptr, c.code == RFC_OK) << c.what;
    EXPECT_EQ(record.code(), c.code) << c.what;
    EXPECT_EQ(record.group(), c.group) << c.what;
    EXPECT_EQ(record.Key(), c.key) << c.what;
    EXPECT_EQ(record.Message(), c.message) << c.what;
    EXPECT_TRUE(record.WrittenWhole()) << c.what;
    if (connection) {
      EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK) << c.what;
    }
  }
}

// Passwords must match character for character: one character fewer, one more or a trailing blank
// is refused with the logon message.
TEST(NwOpenTest, ComparesThePasswordExactly) {
  const std::string forty = "Kestrel-40:Long+Pass_phrase/for~SAP2024!";
  static const struct {
    const char* what;
    std::string password;
    bool opens;
  } kCases[] = {
      {"40 characters", forty, true},
      // The library takes the value as it is: blanks after it are no padding.
      {"40 characters and a blank", forty + " ", false},
      {"the first 39 characters", forty.substr(0, 39), false},
      {"41 characters", forty + "!", false},
  };
  ErrorRecord record;
  for (const auto& c : kCases) {
    Parameters parameters = DirectParameters("saplng01", "07", "100");
    // Index 4 is PASSWD, as in the case above.
    parameters[4].second = c.password;
    RFC_CONNECTION_HANDLE connection = Open(parameters, &record);
    EXPECT_EQ(connection != nullptr, c.opens) << c.what;
    if (connection) {
      EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK) << c.what;
    } else {
      EXPECT_EQ(record.Message(), "Name or password is incorrect (repeat logon)") << c.what;
    }
  }
}

// The journal backslash-escapes quotes inside values and quotes a parameter name that contains a
// blank. A failed open ends its line with null and the code.
TEST(NwOpenTest, JournalShowsTheParametersAndTheAnswer) {
  JournalTail journal;
  RFC_CONNECTION_HANDLE connection = OpenPrd();
  ErrorRecord record;
  ASSERT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK);
  Parameters odd = {{"ASHOST", "sap\"prd\"01"}, {"SYSNR", "00"},     {"CLIENT", "100"},
                    {"USER", "MONITOR"},        {"PASSWD", "wrong"}, {"my name", "x"}};
  // The quoted host reaches no system, so the open fails on communication before the wrong
  // password is ever checked.
  EXPECT_EQ(Open(odd, &record), nullptr);
  // Read after the failed open, yet it still gives the first connection's number: a failed open
  // leaves no newer one.
  const std::string c = std::to_string(LastConnection());
  EXPECT_EQ(journal.Lines(),
            (std::vector<std::string>{
                "RfcOpenConnection ASHOST=\"sapprd01\" SYSNR=\"00\" CLIENT=\"100\" "
                "USER=\"MONITOR\" PASSWD=\"secret\" LANG=\"E\" -> " +
                    c,
                "RfcCloseConnection handle=" + c + " -> RFC_OK",
                "RfcOpenConnection ASHOST=\"sap\\\"prd\\\"01\" SYSNR=\"00\" CLIENT=\"100\" "
                "USER=\"MONITOR\" PASSWD=\"wrong\" \"my name\"=\"x\" -> null "
                "RFC_COMMUNICATION_FAILURE"}));
}

// The record is written on every call, failing or not.
TEST(NwErrorRecordTest, WrittenWholeOnEveryCall) {
  ErrorRecord record;
  RFC_CONNECTION_HANDLE connection = OpenPrd();
  RFC_FUNCTION_HANDLE function = CreateFunction(connection, "RFC_SYSTEM_INFO", &record);
  ASSERT_NE(function, nullptr);
  RFC_INT value = 0;
  // A failure fills code, group, key and message; a success after it
  // leaves nothing of them.
  EXPECT_EQ(nw.get_int(function, u"NO_SUCH_FIELD", &value, record.Fresh()), RFC_INVALID_PARAMETER);
  EXPECT_EQ(record.Key(), "RFC_INVALID_PARAMETER");
  EXPECT_EQ(record.Message(), "field 'NO_SUCH_FIELD' not found");
  EXPECT_TRUE(record.WrittenWhole());
  // CURRENT_RESOURCES can be read before any invoke; the success must clear the key the failure
  // left.
  EXPECT_EQ(nw.get_int(function, u"CURRENT_RESOURCES", &value, record.Fresh()), RFC_OK);
  EXPECT_EQ(record.code(), RFC_OK);
  EXPECT_EQ(record.Key(), "");
  EXPECT_TRUE(record.WrittenWhole());
  EXPECT_EQ(nw.destroy_function(function, record.Fresh()), RFC_OK);
  // Destroying and closing write the record as well.
  EXPECT_TRUE(record.WrittenWhole());
  EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK);
  EXPECT_TRUE(record.WrittenWhole());
}

#if defined(__SANITIZE_ADDRESS__)
// A caller whose record is shorter than the library's must not go
// unnoticed: the stand-in writes the whole record, and AddressSanitizer
// ends the process.
TEST(NwErrorRecordDeathTest, ARecordTooShortEndsTheSanitizedProcess) {
  auto open_with_short_record = [] {
    // On the heap, two bytes short, so AddressSanitizer can see a write into the missing bytes.
    auto* short_record = new unsigned char[sizeof(RFC_ERROR_INFO) - 2];
    // No parameters at all, so the open fails and fills the record.
    nw.open_connection(nullptr, 0, reinterpret_cast<RFC_ERROR_INFO*>(short_record));
    delete[] short_record;
  };
  EXPECT_DEATH(open_with_short_record(), "heap-buffer-overflow");
}
#endif

// A closed or broken connection, a destroyed function and the like are
// refused loudly: the process ends with the mismatch on standard error.
TEST(NwInterfaceDeathTest, MisusedHandlesEndTheProcess) {
  // Every handle is brought into its misused state first. EXPECT_DEATH runs each misuse in a child
  // process, so one case's death does not stop the next.
  ErrorRecord record;
  RFC_CONNECTION_HANDLE closed = OpenPrd();
  ASSERT_EQ(nw.close_connection(closed, record.Fresh()), RFC_OK);
  // FLR's GET_CPU_ALL breaks the connection on invoke, which makes broken.
  RFC_CONNECTION_HANDLE broken = Open(DirectParameters("sapflr01", "01", "200"), &record);
  RFC_FUNCTION_HANDLE cpu = CreateFunction(broken, "GET_CPU_ALL", &record);
  ASSERT_EQ(nw.invoke(broken, cpu, record.Fresh()), RFC_COMMUNICATION_FAILURE);
  RFC_CONNECTION_HANDLE open = OpenPrd();
  RFC_FUNCTION_HANDLE destroyed = CreateFunction(open, "RFC_SYSTEM_INFO", &record);
  RFC_STRUCTURE_HANDLE structure = nullptr;
  // Taken before the function is destroyed, so the structure handle outlives what it belongs to.
  ASSERT_EQ(nw.get_structure(destroyed, u"RFCSI_EXPORT", &structure, record.Fresh()), RFC_OK);
  ASSERT_EQ(nw.destroy_function(destroyed, record.Fresh()), RFC_OK);
  // A live function and structure for misuses of kind rather than of state.
  RFC_FUNCTION_HANDLE live = CreateFunction(open, "RFC_SYSTEM_INFO", &record);
  RFC_STRUCTURE_HANDLE live_structure = nullptr;
  ASSERT_EQ(nw.get_structure(live, u"RFCSI_EXPORT", &live_structure, record.Fresh()), RFC_OK);
  // Its address is passed as a connection handle the library never issued.
  int made_up = 0;
  unsigned made_up_count = 0;
  RFC_INT value = 0;
  RFC_CHAR buffer[8];
  const struct {
    std::function<void()> misuse;
    const char* message;
  } kCases[] = {
      {[&] { nw.close_connection(closed, record.Fresh()); },
       "RfcCloseConnection: connection [0-9]+ was closed by RfcCloseConnection"},
      {[&] { nw.close_connection(broken, record.Fresh()); },
       "RfcCloseConnection: connection [0-9]+ was closed by the library when RfcInvoke answered "
       "RFC_COMMUNICATION_FAILURE"},
      {[&] { nw.get_function_desc(broken, u"GET_CPU_ALL", record.Fresh()); },
       "RfcGetFunctionDesc: connection [0-9]+ was closed by the library"},
      {[&] {
         nw.close_connection(reinterpret_cast<RFC_CONNECTION_HANDLE>(&made_up), record.get());
       },
       "RfcCloseConnection: a connection handle the library never issued"},
      {[&] { nw.close_connection(open, nullptr); }, "RfcCloseConnection: no error record"},
      {[&] { nw.get_int(destroyed, u"CURRENT_RESOURCES", &value, record.Fresh()); },
       "RfcGetInt: function=[0-9]+ is gone: RfcDestroyFunction destroyed function [0-9]+"},
      {[&] { nw.get_chars(structure, u"RFCHOST", buffer, 8, record.Fresh()); },
       "RfcGetChars: structure=[0-9]+/RFCSI_EXPORT is gone: RfcDestroyFunction destroyed"},
      {[&] { nw.destroy_function(destroyed, record.Fresh()); },
       "RfcDestroyFunction: function=[0-9]+ is gone"},
      {[&] { nw.get_chars(live_structure, u"RFCHOST", nullptr, 8, record.Fresh()); },
       "RfcGetChars: no place for the value"},
      {[&] { nw.invoke(open, live_structure, record.Fresh()); },
       "RfcInvoke: structure=[0-9]+/RFCSI_EXPORT is no function"},
      {[&] { nw.get_row_count(live, &made_up_count, record.Fresh()); },
       "RfcGetRowCount: function=[0-9]+ is no table"},
  };
  // The messages are regular expressions, hence [0-9]+ in place of handle numbers; each is matched
  // after the common prefix.
  for (const auto& c : kCases)
    EXPECT_DEATH(c.misuse(), std::string("rfcsim: interface mismatch: ") + c.message);
}

// The version getter fills major, minor and patch; minor and patch start at 1, so a zero sum shows
// both were written. Unknown codes such as 1000 get the name RFC_UNKNOWN_ERROR.
TEST(NwVersionTest, VersionNumbersAndCodeNames) {
  unsigned major = 0;
  unsigned minor = 1;
  unsigned patch = 1;
  EXPECT_EQ(Narrow(nw.get_version(&major, &minor, &patch)),
            "rfcsim NetWeaver RFC stand-in 7500.0.0");
  EXPECT_EQ(major, 7500u);
  EXPECT_EQ(minor + patch, 0u);
  EXPECT_EQ(Narrow(nw.get_rc_as_string(RFC_OK)), "RFC_OK");
  EXPECT_EQ(Narrow(nw.get_rc_as_string(RFC_TABLE_MOVE_EOF)), "RFC_TABLE_MOVE_EOF");
  EXPECT_EQ(Narrow(nw.get_rc_as_string(RFC_LOCKING_FAILURE)), "RFC_LOCKING_FAILURE");
  EXPECT_EQ(Narrow(nw.get_rc_as_string(static_cast<RFC_RC>(1000))), "RFC_UNKNOWN_ERROR");
}

}  // namespace
}  // namespace rfcsim_test
