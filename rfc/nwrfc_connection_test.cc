#include "rfc/nwrfc_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf16_text.h"
#include "tests/support/test_files.h"

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

Parameters Pairs(const std::vector<ConnectionParameter>& parameters) {
  Parameters pairs;
  for (const ConnectionParameter& parameter : parameters) {
    pairs.emplace_back(parameter.name, parameter.value);
  }
  return pairs;
}

// Plans opens in a working directory of its own, where a destination file
// may lie.
class NwOpenParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(profile_.Destination.Assign("PRD") && profile_.Client.Assign("100") &&
                profile_.User.Assign("MONITOR") && profile_.Password.Assign("secret") &&
                profile_.Language.Assign("E") && profile_.Mode.Assign("R/3") &&
                profile_.Hostname.Assign("sapprd") && profile_.Sysnr.Assign("5"));
  }

  Parameters Planned() {
    ConnectionContext context{PathMap{}, keywords_, nullptr};
    OpenPlan plan = PlanRfcOpen(session_, profile_, context, nullptr);
    return Pairs(NwOpenParameters(session_, profile_, plan));
  }

  TempDirectory dir_;
  WorkingDirectoryIn in_dir_{dir_.path()};
  RfcSession session_;
  ParameterKeywords keywords_;
  ConnectionParameters profile_;
};

TEST_F(NwOpenParametersTest, TheProfilesValuesAsTheyStand) {
  // User and password without the padding the classic library gets, the
  // system number in two digits.
  EXPECT_EQ(Planned(), (Parameters{{"ASHOST", "sapprd"},
                                   {"SYSNR", "05"},
                                   {"CLIENT", "100"},
                                   {"USER", "MONITOR"},
                                   {"PASSWD", "secret"},
                                   {"LANG", "E"}}));
  // The command line's overrides count; an empty value is left out.
  keywords_.host = "sapother";
  keywords_.system_number = "12";
  profile_.Language.Clear();
  EXPECT_EQ(Planned(), (Parameters{{"ASHOST", "sapother"},
                                   {"SYSNR", "12"},
                                   {"CLIENT", "100"},
                                   {"USER", "MONITOR"},
                                   {"PASSWD", "secret"}}));
}

TEST_F(NwOpenParametersTest, ADestinationFilesEntryAfterTheLogon) {
  dir_.Write("SapRfc.PRD", "DEST=PRD\nTYPE=A\nASHOST=sapprd01\nSYSNR=00\nPASSWD=other\n");
  EXPECT_EQ(Planned(), (Parameters{{"CLIENT", "100"},
                                   {"USER", "MONITOR"},
                                   {"PASSWD", "secret"},
                                   {"LANG", "D"},
                                   {"TYPE", "A"},
                                   {"ASHOST", "sapprd01"},
                                   {"SYSNR", "00"}}));
  // An entry that cannot be passed opens nothing.
  dir_.Write("SapRfc.PRD", "DEST=PRD\nASHOST=sap prd\n");
  EXPECT_EQ(Planned(), Parameters{});
}

TEST(ClassicErrorRecordTest, TheRecordsFactsUnderTheClassicLabels) {
  RFC_ERROR_INFO error{};
  error.code = RFC_LOGON_FAILURE;
  error.group = 3;
  std::u16string key = u"RFC_LOGON_FAILURE";
  key.copy(error.key, key.size());
  std::u16string message(600, u'm');  // longer than the classic field: cut
  message.copy(error.message, 511);
  RfcErrorInfo record = ClassicErrorRecord(error);
  EXPECT_STREQ(record.key, "RFC_LOGON_FAILURE");
  EXPECT_STREQ(record.status, "RFC_LOGON_FAILURE");
  EXPECT_EQ(std::string(record.message), std::string(255, 'm'));
  EXPECT_STREQ(record.internal_status, "LOGON_FAILURE");

  // A record filled to its last character without a terminator is read to
  // the field's end; codes of later library versions get their number.
  std::fill(std::begin(error.key), std::end(error.key), u'k');
  EXPECT_EQ(NwRecordText(error.key), std::string(128, 'k'));
  EXPECT_EQ(NwCodeName(34), "RFC_RC 34");
  EXPECT_EQ(NwGroupName(-1), "group -1");
}

TEST(Utf16TextTest, TheCodePagesBytesAndBack) {
  // ASCII and a-umlaut mean the same in the ANSI code page of a western
  // Windows and in Latin-1.
  const std::string bytes = "sapprd01 \xE4";
  EXPECT_EQ(ToUtf16(bytes), u"sapprd01 \u00E4");
  EXPECT_EQ(FromUtf16(ToUtf16(bytes)), bytes);
  // What the code page lacks comes back as "?", a surrogate pair as two.
  EXPECT_EQ(FromUtf16(u"a\u4E2Db\U0001F600c"), "a?b??c");
  EXPECT_EQ(ToUtf16(""), u"");
}

}  // namespace
