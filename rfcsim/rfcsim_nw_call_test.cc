// Tests of the NetWeaver stand-in's function modules through its exported C
// interface: the outcomes of RfcInvoke and what each leaves of the
// connection, the descriptions a system lacks, the getters' formats, the
// tables and the journal. The landscape is in rfcsim_nw_open_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rfcsim/rfcsim_nw_test_support.h"

namespace rfcsim_test {
namespace {

// Each case opens one system of TestLandscape with its host, system number and client, creates a
// function of the case's module there and invokes it once. The checks cover the answer, every
// field of the error record, the single journal line, and whether the connection is still usable
// afterwards. FLR and SYX are set to fail one way for each module. PRD answers normally, and XTR
// fails GET_CPU_ALL with a number outside the named codes.
TEST(NwInvokeTest, EachOutcomeAnswersItsCodeAndKeepsOrLosesTheConnection) {
  static const struct Case {
    const char* host;
    const char* sysnr;
    const char* client;
    const char* module;
    int code;
    int group;
    const char* key;
    const char* message;
    // The journal writes a known code by its name, but the 1000 case writes the bare number, while
    // the record's key for that case says RFC_UNKNOWN_ERROR.
    const char* journal_answer;
    // True where the invoke is expected to take the connection with it, so a later close must end
    // the process instead of answering RFC_OK.
    bool closes;
  } kCases[] = {
      {"sapprd01", "00", "100", "GET_CPU_ALL", RFC_OK, OK, "", "", "RFC_OK", false},
      {"sapflr01", "01", "200", "GET_CPU_ALL", RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE,
       "RFC_COMMUNICATION_FAILURE", "connection to partner broken during GET_CPU_ALL",
       "RFC_COMMUNICATION_FAILURE", true},
      {"sapflr01", "01", "200", "RFC_SYSTEM_INFO", RFC_BUFFER_TOO_SMALL, EXTERNAL_RUNTIME_FAILURE,
       "RFC_BUFFER_TOO_SMALL", "RFC_SYSTEM_INFO failed with code 23", "RFC_BUFFER_TOO_SMALL",
       false},
      {"sapflr01", "01", "200", "DB02_DB4_GET_INFO", RFC_ABAP_EXCEPTION, ABAP_APPLICATION_FAILURE,
       "NO_DB4_DATA", "exception NO_DB4_DATA raised by DB02_DB4_GET_INFO", "RFC_ABAP_EXCEPTION",
       false},
      {"sapsyx01", "02", "300", "GET_CPU_ALL", RFC_COMMUNICATION_FAILURE, COMMUNICATION_FAILURE,
       "RFC_COMMUNICATION_FAILURE", "connection to partner broken during GET_CPU_ALL",
       "RFC_COMMUNICATION_FAILURE", true},
      {"sapsyx01", "02", "300", "RFC_SYSTEM_INFO", RFC_ABAP_RUNTIME_FAILURE, ABAP_RUNTIME_FAILURE,
       "SYSTEM_FAILURE", "SYSTEM_FAILURE raised by RFC_SYSTEM_INFO", "RFC_ABAP_RUNTIME_FAILURE",
       true},
      {"sapsyx01", "02", "300", "DB02_DB4_GET_INFO", RFC_ABAP_MESSAGE, ABAP_RUNTIME_FAILURE,
       "RFC_ABAP_MESSAGE", "DB02_DB4_GET_INFO failed with code 4", "RFC_ABAP_MESSAGE", true},
      {"sapxtr01", "04", "100", "GET_CPU_ALL", 1000, EXTERNAL_RUNTIME_FAILURE, "RFC_UNKNOWN_ERROR",
       "GET_CPU_ALL failed with code 1000", "1000", false},
  };
  // One record serves every case, and each call is handed record.Fresh(), so the checks read only
  // what the last call left in it.
  ErrorRecord record;
  for (const Case& c : kCases) {
    // Tags each failed expectation with host and module, since all eight cases run inside one
    // test.
    const std::string what = std::string(c.host) + " " + c.module;
    RFC_CONNECTION_HANDLE connection = Open(DirectParameters(c.host, c.sysnr, c.client), &record);
    RFC_FUNCTION_HANDLE function = CreateFunction(connection, c.module, &record);
    ASSERT_NE(function, nullptr) << what;
    // Made after the open and the creation, and the expectation below holds only the invoke's
    // line, so those earlier calls do not take part in the comparison.
    JournalTail journal;
    EXPECT_EQ(nw.invoke(connection, function, record.Fresh()), c.code) << what;
    EXPECT_EQ(record.code(), c.code) << what;
    EXPECT_EQ(record.group(), c.group) << what;
    EXPECT_EQ(record.Key(), c.key) << what;
    EXPECT_EQ(record.Message(), c.message) << what;
    EXPECT_TRUE(record.WrittenWhole()) << what;
    // The handles appear in the journal as numbers, here the ones LastConnection and LastFunction
    // give just after this case's open and creation.
    EXPECT_EQ(journal.Lines(),
              std::vector<std::string>{"RfcInvoke handle=" + std::to_string(LastConnection()) +
                                       " function=" + std::to_string(LastFunction()) + " name=\"" +
                                       c.module + "\" -> " + c.journal_answer})
        << what;
    // The function outlives its connection.
    EXPECT_EQ(nw.destroy_function(function, record.Fresh()), RFC_OK) << what;
    // A connection the invoke took away is refused loudly when closed again. The death message
    // names the code the invoke answered, turned into text by get_rc_as_string; the 1000 case
    // keeps its connection and never reaches this branch.
    if (c.closes) {
      EXPECT_DEATH(nw.close_connection(connection, record.Fresh()),
                   "was closed by the library when RfcInvoke answered " +
                       Narrow(nw.get_rc_as_string(static_cast<RFC_RC>(c.code))))
          << what;
    } else {
      // Outcomes that leave the connection alive, the ABAP exception and the plain failures among
      // them, let it close with RFC_OK.
      EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK) << what;
    }
  }
}

// XTR's landscape marks RFC_SYSTEM_INFO as missing, and PRD simply has no Z_UNKNOWN, yet both
// lookups fail the same way. The answer is null, with an ABAP exception keyed FU_NOT_FOUND and a
// message of fixed id, type and number followed by the module's name.
TEST(NwFunctionDescTest, AModuleTheSystemLacksHasNoDescription) {
  static const struct {
    const char* host;
    const char* sysnr;
    const char* module;
  } kCases[] = {{"sapprd01", "00", "Z_UNKNOWN"}, {"sapxtr01", "04", "RFC_SYSTEM_INFO"}};
  ErrorRecord record;
  for (const auto& c : kCases) {
    RFC_CONNECTION_HANDLE connection = Open(DirectParameters(c.host, c.sysnr, "100"), &record);
    JournalTail journal;
    // The lookup answers null instead of a description, and the failure lands in the record.
    EXPECT_EQ(nw.get_function_desc(connection, U(c.module).c_str(), record.Fresh()), nullptr);
    EXPECT_EQ(record.code(), RFC_ABAP_EXCEPTION) << c.module;
    EXPECT_EQ(record.group(), ABAP_APPLICATION_FAILURE) << c.module;
    EXPECT_EQ(record.Key(), "FU_NOT_FOUND") << c.module;
    // The module's name is the message's last word, after the fixed prefix.
    EXPECT_EQ(record.Message(), std::string("ID:FL Type:E Number:046 ") + c.module);
    EXPECT_TRUE(record.WrittenWhole()) << c.module;
    // The journal shows a failed lookup as null followed by the code's name.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{
                                   "RfcGetFunctionDesc handle=" + std::to_string(LastConnection()) +
                                   " name=\"" + c.module + "\" -> null RFC_ABAP_EXCEPTION"});
    // An exception leaves the connection open.
    EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK) << c.module;
  }

  // A function described by one system and invoked on another that lacks
  // the module: the backend dumps, and the connection is gone.
  RFC_CONNECTION_HANDLE prd = OpenPrd();
  // The description comes from PRD, which has the module, so creation succeeds even though the
  // function is invoked on XTR below.
  RFC_FUNCTION_HANDLE function = CreateFunction(prd, "RFC_SYSTEM_INFO", &record);
  RFC_CONNECTION_HANDLE xtr = Open(DirectParameters("sapxtr01", "04", "100"), &record);
  // Unlike the lookup above, which answered an exception keyed FU_NOT_FOUND, invoking on a system
  // without the module answers a runtime failure keyed CALL_FUNCTION_NOT_FOUND, and that failure
  // ends the connection.
  EXPECT_EQ(nw.invoke(xtr, function, record.Fresh()), RFC_ABAP_RUNTIME_FAILURE);
  EXPECT_EQ(record.Key(), "CALL_FUNCTION_NOT_FOUND");
  EXPECT_EQ(record.Message(), "Function module \"RFC_SYSTEM_INFO\" not found");
  // The death message only has to contain the code's name.
  EXPECT_DEATH(nw.close_connection(xtr, record.Fresh()), "RFC_ABAP_RUNTIME_FAILURE");
  // Neither the function nor PRD's connection is touched by the failure on XTR, so both still end
  // with RFC_OK.
  EXPECT_EQ(nw.destroy_function(function, record.Fresh()), RFC_OK);
  EXPECT_EQ(nw.close_connection(prd, record.Fresh()), RFC_OK);
}

// Each test has a connection to PRD and destroys the functions it made.
class NwFieldTest : public ::testing::Test {
 protected:
  // Opened anew for each test, so no test sees another's functions or journal of calls on it.
  void SetUp() override { connection_ = OpenPrd(); }
  // Functions are destroyed before the connection they were made on is closed. Each destroy and
  // the close must answer RFC_OK, so a test that lost its connection would fail here as well.
  void TearDown() override {
    for (RFC_FUNCTION_HANDLE function : functions_) {
      EXPECT_EQ(nw.destroy_function(function, record_.Fresh()), RFC_OK);
    }
    EXPECT_EQ(nw.close_connection(connection_, record_.Fresh()), RFC_OK);
  }

  // A function of `module`, invoked when `invoke` says so.
  RFC_FUNCTION_HANDLE Function(const char* module, bool invoke = true) {
    // The function is remembered in functions_ before any invoke, so TearDown destroys it even
    // when the invoke fails.
    RFC_FUNCTION_HANDLE function = CreateFunction(connection_, module, &record_);
    EXPECT_NE(function, nullptr) << module;
    functions_.push_back(function);
    // With invoke false the function stays as created, which tests use to see a field's initial
    // value before the system's answer.
    if (invoke) {
      EXPECT_EQ(nw.invoke(connection_, function, record_.Fresh()), RFC_OK) << module;
    }
    return function;
  }

  // Picks the getter from the name alone: names beginning with TF_ are asked for as tables, all
  // others as structures. It returns whatever the getter left in part, which starts as nullptr.
  DATA_CONTAINER_HANDLE Part(DATA_CONTAINER_HANDLE function, const char16_t* name) {
    DATA_CONTAINER_HANDLE part = nullptr;
    // substr clamps to the name's length, so a name shorter than three characters simply goes to
    // the structure branch.
    const bool table = std::u16string_view(name).substr(0, 3) == u"TF_";
    EXPECT_EQ(table ? nw.get_table(function, name, &part, record_.Fresh())
                    : nw.get_structure(function, name, &part, record_.Fresh()),
              RFC_OK);
    return part;
  }

  RFC_CONNECTION_HANDLE connection_ = nullptr;
  // Every function made through Function, destroyed in TearDown in the order they were made.
  std::vector<RFC_FUNCTION_HANDLE> functions_;
  // Shared by all calls of a test, so a message read after a call is that call's.
  ErrorRecord record_;
};

// Packed fields are read as decimal text through the string getter. TAB_SIZE holds 1234567, seven
// digits plus a terminator, so a buffer of 8 succeeds with length 7. A buffer of 7 fails with
// RFC_BUFFER_TOO_SMALL, still reports length 7 and leaves the buffer as it was. Decimal places
// come from the field: SYS_ASP_P, given 0.5 in the landscape, reads as 0.50000, and 0.00000 before
// the call.
TEST_F(NwFieldTest, PackedFieldsAsDecimalText) {
  DATA_CONTAINER_HANDLE sizes = Part(Function("DB02_DB4_GET_INFO"), u"DB02_DISPLAYED_INFO");
  // The same structure of a function not yet invoked, whose packed fields still hold zero.
  DATA_CONTAINER_HANDLE before = Part(Function("DB02_DB4_GET_INFO", false), u"DB02_DISPLAYED_INFO");
  // Marks a length the call never wrote; the conversion and not-found failures expect it
  // unchanged.
  constexpr unsigned kUnset = 12345;
  const struct {
    DATA_CONTAINER_HANDLE container;
    const char* name;
    unsigned chars;
    int code;
    const char* text;  // the buffer up to its terminator: untouched (#) on failure
    unsigned length;
    const char* message;
  } kCases[] = {
      {sizes, "TAB_SIZE", 18, RFC_OK, "1234567", 7, ""},
      {sizes, "TAB_SIZE", 8, RFC_OK, "1234567", 7, ""},
      {sizes, "TAB_SIZE", 7, RFC_BUFFER_TOO_SMALL, "#######", 7,
       "a buffer of 7 characters is too small for field 'TAB_SIZE', which needs 8"},
      {sizes, "CST_SIZE", 18, RFC_OK, "-999", 4, ""},
      {sizes, "SYS_ASP_P", 18, RFC_OK, "0.50000", 7, ""},
      {sizes, "SYS_ASP_S", 14, RFC_OK, "-12.3", 5, ""},
      {sizes, "IDX_SIZE", 4, RFC_CONVERSION_FAILURE, "####", kUnset,
       "field 'IDX_SIZE' holds no packed number"},
      {sizes, "ASP_TOT_S", 4, RFC_CONVERSION_FAILURE, "####", kUnset,
       "field 'ASP_TOT_S' holds no packed number"},
      {sizes, "DBSYS", 4, RFC_CONVERSION_FAILURE, "####", kUnset,
       "RfcGetString does not take field 'DBSYS' of type RFCTYPE_CHAR"},
      {sizes, "NO_SUCH", 4, RFC_INVALID_PARAMETER, "####", kUnset, "field 'NO_SUCH' not found"},
      {before, "TAB_SIZE", 18, RFC_OK, "0", 1, ""},
      {before, "SYS_ASP_P", 18, RFC_OK, "0.00000", 7, ""},
  };
  for (const auto& c : kCases) {
    // Filled with '#' so untouched characters show; the string's own terminator past the last one
    // ends an untouched buffer after exactly chars of them.
    std::u16string buffer(c.chars, u'#');
    unsigned length = kUnset;
    EXPECT_EQ(nw.get_string(c.container, U(c.name).c_str(), buffer.data(), c.chars, &length,
                            record_.Fresh()),
              c.code)
        << c.name;
    // Narrow reads up to the first terminator, which on success is the one written after the
    // digits.
    EXPECT_EQ(Narrow(buffer.c_str()), c.text) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    // Successful cases expect an empty message, so each successful call must clear what an earlier
    // failure left in the record.
    EXPECT_EQ(record_.Message(), c.message) << c.name;
  }
}

// Character fields fill the whole buffer without a terminator: the value left-aligned and blanks
// up to chars. RFCHOST is an 8-character field, so a 10-character buffer gets three blanks and a
// 7-character one is refused untouched. Date and time fields read through this getter too, packed
// fields do not.
TEST_F(NwFieldTest, CharsLeftAlignedAndBlankPadded) {
  DATA_CONTAINER_HANDLE info = Part(Function("RFC_SYSTEM_INFO"), u"RFCSI_EXPORT");
  DATA_CONTAINER_HANDLE db4 = Part(Function("DB02_DB4_GET_INFO"), u"DB02_DISPLAYED_INFO");
  const struct {
    DATA_CONTAINER_HANDLE container;
    const char* name;
    unsigned chars;
    int code;
    std::u16string text;  // the whole buffer: untouched (#) on failure
    const char* message;
  } kCases[] = {
      {info, "RFCHOST", 8, RFC_OK, u"prdhost ", ""},
      {info, "RFCHOST", 10, RFC_OK, u"prdhost   ", ""},
      {info, "RFCHOST", 7, RFC_BUFFER_TOO_SMALL, u"#######",
       "a buffer of 7 characters is too small for field 'RFCHOST', which needs 8"},
      // The landscape's zero bytes and Latin-1 bytes, character for byte.
      {info, "RFCDBSYS", 10, RFC_OK, std::u16string(u"DB4") + std::u16string(7, u'\0'), ""},
      {info, "RFCDBHOST", 32, RFC_OK, u"db\u00E9-host" + std::u16string(24, u' '), ""},
      {info, "NO_SUCH", 4, RFC_INVALID_PARAMETER, u"####", "field 'NO_SUCH' not found"},
      {db4, "FS_A_DATE", 8, RFC_OK, u"20241210", ""},
      {db4, "FS_A_TIME", 6, RFC_OK, u"235959", ""},
      {db4, "TAB_SIZE", 4, RFC_CONVERSION_FAILURE, u"####",
       "RfcGetChars does not take field 'TAB_SIZE' of type RFCTYPE_BCD"},
  };
  for (const auto& c : kCases) {
    // Compared as a whole std::u16string, so embedded zero characters and trailing blanks count
    // like any other.
    std::u16string buffer(c.chars, u'#');
    EXPECT_EQ(nw.get_chars(c.container, U(c.name).c_str(), buffer.data(), c.chars, record_.Fresh()),
              c.code)
        << c.name;
    EXPECT_EQ(buffer, c.text) << c.name;
    EXPECT_EQ(record_.Message(), c.message) << c.name;
  }
}

// Integers read from a function's own parameters and from a structure's fields, a date field
// refused, then GET_CPU_ALL's fields before and after its invoke.
TEST_F(NwFieldTest, IntegersAndTheValuesBeforeAndAfterTheCall) {
  RFC_FUNCTION_HANDLE db4 = Function("DB02_DB4_GET_INFO");
  RFC_FUNCTION_HANDLE cpu = Function("GET_CPU_ALL", false);
  // Preset to 12345 so a getter that wrote nothing would not pass for a zero.
  auto integer = [&](DATA_CONTAINER_HANDLE container, const char16_t* name) {
    RFC_INT value = 12345;
    EXPECT_EQ(nw.get_int(container, name, &value, record_.Fresh()), RFC_OK) << Narrow(name);
    return value;
  };
  // Read straight from the function handle: functions and structures take the same getters.
  EXPECT_EQ(integer(db4, u"API_QWCRSSTS_RC"), -3);
  EXPECT_EQ(integer(Part(db4, u"DB02_DISPLAYED_INFO"), u"TAB_CNT"), 42);
  RFC_INT value = 0;
  EXPECT_EQ(nw.get_int(Part(db4, u"DB02_DISPLAYED_INFO"), u"FS_A_DATE", &value, record_.Fresh()),
            RFC_CONVERSION_FAILURE);
  EXPECT_EQ(record_.Message(), "RfcGetInt does not take field 'FS_A_DATE' of type RFCTYPE_DATE");

  // Initial before the call, the system's values after it; what the
  // caller set stays.
  EXPECT_EQ(integer(cpu, u"ACTIVEFLAG"), 0);
  // Before the invoke a character field holds blanks, its initial value.
  EXPECT_EQ(Chars(cpu, "F_CPU_ALL_READ", 3, &record_), u"   ");
  ASSERT_EQ(nw.invoke(connection_, cpu, record_.Fresh()), RFC_OK);
  EXPECT_EQ(integer(cpu, u"ACTIVEFLAG"), 1);
  // After the invoke the field holds the system's answer.
  EXPECT_EQ(Chars(cpu, "F_CPU_ALL_READ", 3, &record_), u"YES");
  // LOCAL_REMOTE keeps the value it had before the invoke; the journal in TheProgramsCalls shows
  // that value set right after creation.
  EXPECT_EQ(Chars(cpu, "LOCAL_REMOTE", 6, &record_), u"LOCAL ");
  // A value longer than the field is refused with RFC_BUFFER_TOO_SMALL, not cut to fit.
  EXPECT_EQ(nw.set_chars(cpu, u"LOCAL_REMOTE", u"REMOTE1", 7, record_.Fresh()),
            RFC_BUFFER_TOO_SMALL);
  EXPECT_EQ(record_.Message(), "a value of 7 characters does not fit field 'LOCAL_REMOTE' of 6");
}

// Table access: the row count, moving the cursor, reading through the row handle or through the
// table itself, a move past the end and an empty table.
TEST_F(NwFieldTest, RowsOfTheTables) {
  RFC_FUNCTION_HANDLE cpu = Function("GET_CPU_ALL");
  DATA_CONTAINER_HANDLE rows = Part(cpu, u"TF_CPU_ALL");
  unsigned count = 0;
  ASSERT_EQ(nw.get_row_count(rows, &count, record_.Fresh()), RFC_OK);
  // PRD's landscape sets cpu_rows = 2.
  ASSERT_EQ(count, 2u);
  for (unsigned i = 0; i < count; ++i) {
    ASSERT_EQ(nw.move_to(rows, i, record_.Fresh()), RFC_OK);
    RFC_STRUCTURE_HANDLE row = nw.get_current_row(rows, record_.Fresh());
    ASSERT_NE(row, nullptr);
    RFC_INT serial = 0;
    RFC_INT cpus = 0;
    RFC_INT load = 0;
    EXPECT_EQ(nw.get_int(row, u"SERIALNR", &serial, record_.Fresh()), RFC_OK);
    EXPECT_EQ(nw.get_int(row, u"NBR_CPU", &cpus, record_.Fresh()), RFC_OK);
    // Read through the table handle, which reads whichever row move_to made current.
    EXPECT_EQ(nw.get_int(rows, u"LOAD1_AVG", &load, record_.Fresh()), RFC_OK);  // current row
    // Serial numbers count from 1, so rows 0 and 1 hold 1 and 2.
    EXPECT_EQ(serial, static_cast<RFC_INT>(i + 1));
    EXPECT_EQ(cpus, 2);
    EXPECT_EQ(load, 25);
  }
  // Index 2 of a table of two rows is one past the last; the move answers RFC_TABLE_MOVE_EOF in
  // the EXTERNAL_RUNTIME_FAILURE group.
  EXPECT_EQ(nw.move_to(rows, 2, record_.Fresh()), RFC_TABLE_MOVE_EOF);
  EXPECT_EQ(record_.group(), EXTERNAL_RUNTIME_FAILURE);
  EXPECT_EQ(record_.Message(), "row 2 is past the end of table TF_CPU_ALL with 2 rows");

  DATA_CONTAINER_HANDLE missing = nullptr;
  // Function also adds this function to functions_, so TearDown destroys it with the others.
  ASSERT_EQ(nw.get_table(Function("DB02_DB4_GET_INFO"), u"MISS_INDEX", &missing, record_.Fresh()),
            RFC_OK);
  ASSERT_EQ(nw.get_row_count(missing, &count, record_.Fresh()), RFC_OK);
  EXPECT_EQ(count, 0u);
  // With no rows there is no current row: the answer is null, with RFC_TABLE_MOVE_EOF in the
  // record.
  EXPECT_EQ(nw.get_current_row(missing, record_.Fresh()), nullptr);
  EXPECT_EQ(record_.code(), RFC_TABLE_MOVE_EOF);
}

// The journal of a sequence of calls shaped like a monitoring run, compared line by line. Tables
// and rows appear as paths below their function, as in "f/TF_CPU_ALL/0", with the row index last.
TEST(NwJournalTest, TheProgramsCalls) {
  // Made before the open, so the open's line is the first one expected.
  JournalTail journal;
  ErrorRecord record;
  RFC_CONNECTION_HANDLE connection = OpenPrd();
  RFC_FUNCTION_HANDLE cpu = CreateFunction(connection, "GET_CPU_ALL", &record);
  // Handle numbers are taken right after creation; g is read at the end, and no function is
  // created after db4.
  const std::string c = std::to_string(LastConnection());
  const std::string f = std::to_string(LastFunction());
  ASSERT_EQ(nw.invoke(connection, cpu, record.Fresh()), RFC_OK);
  RFC_INT value = 0;
  // Answers go unchecked here: only the journal lines are compared.
  nw.get_int(cpu, u"ACTIVEFLAG", &value, record.Fresh());
  Chars(cpu, "OP_SYSTEM", 52, &record);
  RFC_TABLE_HANDLE rows = nullptr;
  nw.get_table(cpu, u"TF_CPU_ALL", &rows, record.Fresh());
  unsigned count = 0;
  nw.get_row_count(rows, &count, record.Fresh());
  nw.move_to(rows, 0, record.Fresh());
  // The row handle goes straight into the getter, and its journal name carries the row index the
  // move set.
  nw.get_int(nw.get_current_row(rows, record.Fresh()), u"SERIALNR", &value, record.Fresh());
  nw.destroy_function(cpu, record.Fresh());
  RFC_FUNCTION_HANDLE db4 = CreateFunction(connection, "DB02_DB4_GET_INFO", &record);
  nw.invoke(connection, db4, record.Fresh());
  RFC_STRUCTURE_HANDLE sizes = nullptr;
  nw.get_structure(db4, u"DB02_DISPLAYED_INFO", &sizes, record.Fresh());
  SAP_UC text[18];
  // The same 18-character buffer as the first case of PackedFieldsAsDecimalText, so the journal
  // shows length=7.
  nw.get_string(sizes, u"TAB_SIZE", text, 18, &count, record.Fresh());
  nw.destroy_function(db4, record.Fresh());
  nw.close_connection(connection, record.Fresh());
  const std::string g = std::to_string(LastFunction());
  // The two RfcSetChars lines fall between the creation and the invoke although this test makes no
  // set call of its own.
  EXPECT_EQ(
      journal.Lines(),
      (std::vector<std::string>{
          "RfcOpenConnection ASHOST=\"sapprd01\" SYSNR=\"00\" CLIENT=\"100\" "
          "USER=\"MONITOR\" PASSWD=\"secret\" LANG=\"E\" -> " +
              c,
          "RfcGetFunctionDesc handle=" + c + " name=\"GET_CPU_ALL\" -> ok",
          "RfcCreateFunction desc=\"GET_CPU_ALL\" -> " + f,
          "RfcSetChars function=" + f +
              " name=\"LOCAL_REMOTE\" value=\"LOCAL \" chars=6 "
              "-> RFC_OK",
          "RfcSetChars function=" + f + " name=\"LOGICAL_DESTINATION\" value=\"" +
              std::string(32, ' ') + "\" chars=32 -> RFC_OK",
          "RfcInvoke handle=" + c + " function=" + f + " name=\"GET_CPU_ALL\" -> RFC_OK",
          "RfcGetInt function=" + f + " name=\"ACTIVEFLAG\" -> RFC_OK",
          "RfcGetChars function=" + f + " name=\"OP_SYSTEM\" chars=52 -> RFC_OK",
          "RfcGetTable function=" + f + " name=\"TF_CPU_ALL\" -> RFC_OK",
          "RfcGetRowCount table=" + f + "/TF_CPU_ALL -> RFC_OK rows=2",
          "RfcMoveTo table=" + f + "/TF_CPU_ALL index=0 -> RFC_OK",
          "RfcGetCurrentRow table=" + f + "/TF_CPU_ALL -> ok",
          "RfcGetInt row=" + f + "/TF_CPU_ALL/0 name=\"SERIALNR\" -> RFC_OK",
          "RfcDestroyFunction function=" + f + " -> RFC_OK",
          "RfcGetFunctionDesc handle=" + c + " name=\"DB02_DB4_GET_INFO\" -> ok",
          "RfcCreateFunction desc=\"DB02_DB4_GET_INFO\" -> " + g,
          "RfcInvoke handle=" + c + " function=" + g + " name=\"DB02_DB4_GET_INFO\" -> RFC_OK",
          "RfcGetStructure function=" + g + " name=\"DB02_DISPLAYED_INFO\" -> RFC_OK",
          "RfcGetString structure=" + g +
              "/DB02_DISPLAYED_INFO name=\"TAB_SIZE\" chars=18 -> RFC_OK length=7",
          "RfcDestroyFunction function=" + g + " -> RFC_OK",
          "RfcCloseConnection handle=" + c + " -> RFC_OK"}));
}

}  // namespace
}  // namespace rfcsim_test
