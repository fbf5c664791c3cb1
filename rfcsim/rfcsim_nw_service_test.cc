// Tests of the NetWeaver stand-in's local services that a landscape lets
// fail (fail_install, fail_itcreate, fail_itgetline, fail_itdelete). They
// name structures and tables the function modules use, so they have a test
// program and a landscape of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rfcsim/rfcsim_nw_test_support.h"

namespace rfcsim_test {

const char* TestLandscape() {
  return R"(journal = on
fail_install = RFCSI
fail_itcreate = MISS_TABLES
fail_itgetline = TF_CPU_ALL
fail_itdelete = TF_CPU_ALL

[system PRD]
host = sapprd01
sysnr = 00
client = 100
user = MONITOR
password = secret
)";
}

namespace {

TEST(NwLocalServiceTest, WhatEachFailingServiceAnswers) {
  ErrorRecord record;
  RFC_CONNECTION_HANDLE connection = OpenPrd();
  JournalTail journal;
  const std::string c = std::to_string(LastConnection());
  auto expect_error = [&](int code, const std::string& message) {
    EXPECT_EQ(record.code(), code) << message;
    EXPECT_EQ(record.group(), EXTERNAL_RUNTIME_FAILURE) << message;
    EXPECT_EQ(record.Key(), Narrow(nw.get_rc_as_string(static_cast<RFC_RC>(code)))) << message;
    EXPECT_EQ(record.Message(), message);
    EXPECT_TRUE(record.WrittenWhole()) << message;
  };

  // fail_install: no description of a module whose interface uses RFCSI.
  EXPECT_EQ(nw.get_function_desc(connection, u"RFC_SYSTEM_INFO", record.Fresh()), nullptr);
  expect_error(RFC_MEMORY_INSUFFICIENT, "no memory for the type description of RFCSI");

  // fail_itcreate: no function of the module owning MISS_TABLES.
  RFC_FUNCTION_DESC_HANDLE db4 =
      nw.get_function_desc(connection, u"DB02_DB4_GET_INFO", record.Fresh());
  ASSERT_NE(db4, nullptr);
  EXPECT_EQ(nw.create_function(db4, record.Fresh()), nullptr);
  expect_error(RFC_MEMORY_INSUFFICIENT, "no memory for internal table MISS_TABLES");

  // fail_itgetline: no row of TF_CPU_ALL; fail_itdelete: its function
  // stays.
  RFC_FUNCTION_HANDLE cpu = CreateFunction(connection, "GET_CPU_ALL", &record);
  ASSERT_EQ(nw.invoke(connection, cpu, record.Fresh()), RFC_OK);
  RFC_TABLE_HANDLE rows = nullptr;
  ASSERT_EQ(nw.get_table(cpu, u"TF_CPU_ALL", &rows, record.Fresh()), RFC_OK);
  EXPECT_EQ(nw.move_to(rows, 0, record.Fresh()), RFC_ILLEGAL_STATE);
  expect_error(RFC_ILLEGAL_STATE, "row 0 of table TF_CPU_ALL cannot be read");
  EXPECT_EQ(nw.destroy_function(cpu, record.Fresh()), RFC_ILLEGAL_STATE);
  expect_error(RFC_ILLEGAL_STATE, "internal table TF_CPU_ALL cannot be deleted");
  RFC_INT flag = 0;
  EXPECT_EQ(nw.get_int(cpu, u"ACTIVEFLAG", &flag, record.Fresh()), RFC_OK);
  EXPECT_EQ(nw.close_connection(connection, record.Fresh()), RFC_OK);

  const std::string f = std::to_string(LastFunction());
  const std::vector<std::string> lines = journal.Lines();
  const std::vector<std::string> failures = {
      "RfcGetFunctionDesc handle=" + c +
          " name=\"RFC_SYSTEM_INFO\" -> null RFC_MEMORY_INSUFFICIENT",
      "RfcCreateFunction desc=\"DB02_DB4_GET_INFO\" -> null RFC_MEMORY_INSUFFICIENT",
      "RfcMoveTo table=" + f + "/TF_CPU_ALL index=0 -> RFC_ILLEGAL_STATE",
      "RfcDestroyFunction function=" + f + " -> RFC_ILLEGAL_STATE"};
  for (const std::string& failure : failures) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), failure), lines.end()) << failure;
  }
}

}  // namespace
}  // namespace rfcsim_test
