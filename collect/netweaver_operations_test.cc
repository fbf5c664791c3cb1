#include "collect/netweaver_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "collect/outcome_rule.h"

namespace {

RFC_ERROR_INFO Record(RFC_RC code, std::u16string_view key) {
  RFC_ERROR_INFO error{};
  error.code = code;
  key.copy(error.key, key.size());
  return error;
}

// Each return code of RfcInvoke reaches the message the classic library's
// code of the same meaning gives, and the connection is known gone exactly
// where the library has closed it.
TEST(NwCallOutcomeTest, CodesGiveTheirMessages) {
  static const struct {
    RFC_RC code;
    const char16_t* key;
    const char* message;  // "" for success
    bool closed;
  } kCases[] = {
      {RFC_OK, u"", "", false},
      {RFC_ABAP_EXCEPTION, u"NO_DATA_FOUND", "Error 1012: Exception.: NO_DATA_FOUND", false},
      {RFC_ABAP_RUNTIME_FAILURE, u"SYSTEM_FAILURE", "Error 1013: Sys-Exception raised !", true},
      {RFC_ABAP_MESSAGE, u"Function not supported", "Error 1013: Sys-Exception raised !", true},
      {RFC_COMMUNICATION_FAILURE, u"RFC_COMMUNICATION_FAILURE", "Error 1014: RFC-Failure raised !",
       true},
      {RFC_LOGON_FAILURE, u"RFC_LOGON_FAILURE", "Error 1015: Other Failure raised !", false},
      {RFC_CLOSED, u"RFC_CLOSED", "Error 1015: Other Failure raised !", false},
      {RFC_BUFFER_TOO_SMALL, u"", "Error 1015: Other Failure raised !", false},
      {static_cast<RFC_RC>(99), u"", "Error 1015: Other Failure raised !", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    CallOutcome outcome = NwCallOutcome(Record(c.code, c.key));
    EXPECT_EQ(OutcomeMessage(outcome).value_or(""), c.message);
    EXPECT_EQ(NwClosesConnection(c.code), c.closed);
  }
}

}  // namespace
