// The strict profile reader of a single-system run: each profile lies in the
// standard PRTG directory and is named prd.P00. A profile that passes every
// check is measured on the system its values reach in the landscape.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

const std::string kInvalid = "Error 1003: Invalid Parameter(s) at prd.P00 found...";
/// Error 1003 naming the label at fault and why.
std::string Invalid(std::string_view label, std::string_view why) {
  return kInvalid + " - " + std::string(label) + " " + std::string(why);
}
const std::string kDestinationTooLong = Invalid("Destination:", "too long (at most 11 characters)");
const std::string kDestinationPath = Invalid("Destination:", "no plain name (it names a path)");
const std::string kClientTooShort = Invalid("Client.....:", "too short (at least 3 characters)");
const std::string kBadForm = "Error 1004: Invalid Password in Profile prd.P00 found...";
const std::string kBadCheck = "Error 1005: Wrong Password in Profile prd.P00 found...";
const std::string kNoUser = "Error 1006: Username in Profile prd.P00 is missing...";
const std::string kNoPassword = "Error 1007: Password in Profile prd.P00 is missing...";

/// A password of SAP's longest, 40 characters, without a blank (the words of
/// a connect string are separated by blanks).
const std::string kFortyCharacters = "Kestrel-40:Long+Pass_phrase/for~SAP2024!";

/// The path of the profile the single-system runs are started with.
const std::string kProfilePath = std::string(kProgramFilesDir) + "prd.P00";

/// The landscape: the system the usable profile reaches, and one with the
/// same logon on a host of 47 characters.
HostFile Landscape() {
  SimSystem long_host("HLONG");
  long_host.Set("host", std::string(47, 'h'))
      .Set("sysnr", "00")
      .Set("client", "100")
      .Set("user", "MONITOR")
      .Set("password", "secret");
  return LandscapeText().Add(ReachableSystem()).Add(long_host).File();
}

/// What a run prints: the measurement document naming `destination` and
/// the system id `sysid` when `message` is empty, else the error document.
struct Expected {
  std::string message;
  std::string destination;
  std::string sysid;
};

Expected Measured(std::string destination = "PRD", std::string sysid = "PRD     ") {
  return {"", std::move(destination), std::move(sysid)};
}
Expected Refused(std::string message) { return {std::move(message), "", ""}; }

void ExpectRun(const ProgramResult& result, const Expected& expected) {
  if (!expected.message.empty()) return ExpectErrorDocument(result, expected.message);
  ExpectOutput(
      result,
      XmlMeasurement(ResultText(expected.destination, "DB4", "20240115", "083000", expected.sysid),
                     {"0", "0", "0", "0"}, "MByte"),
      0);
}

TEST(SystemProfile, StrictReaderChecks) {
  static const std::string stored = StoredPassword("secret");
  static const std::string long_stored = StoredPassword(kFortyCharacters);
  static const struct {
    const char* name;
    std::string profile;
    Expected expected;
  } kCases[] = {
      {"usable profile", UsableProfile(), Measured()},
      {"CR LF line ends", WithCrLf(UsableProfile()), Measured()},
      {"destination of 11 characters", ProfileWithValue(kDestination, "PRD_LONG_11"),
       Measured("PRD_LONG_11")},
      {"host name of 47 characters", ProfileWithValue(kHostname, std::string(47, 'h')),
       Measured("PRD", "HLONG   ")},
      {"value of 70 characters cut to 60", ProfileWithValue(kExtcompany, std::string(70, 'e')),
       Measured()},
      {"label in the rest of a line longer than 159 is not read",
       ProfileWithLine(kUser, std::string(159, 'c') + "User.......: monitor"), Refused(kNoUser)},
      {"destination of 12 characters", ProfileWithValue(kDestination, "PRD_LONG_12C"),
       Refused(kDestinationTooLong)},
      // The destination names the file "SapRfc." + destination in the working
      // directory: never one elsewhere.
      {"destination climbing out of the working directory",
       ProfileWithValue(kDestination, "/../../s.t"), Refused(kDestinationPath)},
      {"destination with a backslash", ProfileWithValue(kDestination, "x\\PRD"),
       Refused(kDestinationPath)},
      {"destination with a drive", ProfileWithValue(kDestination, "D:PRD"),
       Refused(kDestinationPath)},
      {"destination with two dots", ProfileWithValue(kDestination, "PRD..X"),
       Refused(kDestinationPath)},
      {"host name of 48 characters", ProfileWithValue(kHostname, std::string(48, 'h')),
       Refused(Invalid("Hostname...:", "too long (at most 47 characters)"))},
      {"two-digit client", ProfileWithValue(kClient, "10"), Refused(kClientTooShort)},
      {"client digits right after the colon", ProfileWithLine(kClient, "Client.....:100"),
       Refused(kClientTooShort)},
      {"empty language", ProfileWithLine(kLanguage, "Language...: "),
       Refused(Invalid("Language...:", "missing"))},
      {"no Gwservice line", ProfileWithout({kGwservice}),
       Refused(Invalid("Gwservice..:", "missing"))},
      // A label one dot short is no label: its field stays empty.
      {"Sysnr label one dot short", ProfileWithLine(kSysnr, "Sysnr.....: 00"),
       Refused(Invalid("Sysnr......:", "missing"))},
      {"password of one character", ProfileWithValue(kPassword, StoredPassword("x")),
       Refused(Invalid("Password...:", "too short (at least 2 characters)"))},
      {"too long value reported at its line, before the missing user",
       ProfileWithout({kUser}) + std::string(kDestination) + " PRD_LONG_12C\n",
       Refused(kDestinationTooLong)},
      {"stored password of 23 characters", ProfileWithValue(kPassword, stored.substr(0, 23)),
       Refused(kBadForm)},
      {"stored password of 25 characters",
       ProfileWithValue(kPassword, stored + stored.substr(0, 1)), Refused(kBadForm)},
      {"stored password and a trailing blank", ProfileWithValue(kPassword, stored + " "),
       Refused(kBadForm)},
      {"header that decodes to no digit",
       ProfileWithValue(kPassword, StoredPasswordWithBadHeader("secret")), Refused(kBadForm)},
      {"bad password reported at its line, before the missing user",
       ProfileWithout({kUser}) + std::string(kPassword) + " " + stored.substr(0, 23) + "\n",
       Refused(kBadForm)},
      {"body character changed",
       ProfileWithValue(kPassword, StoredPasswordWithBadCheckDigit("secret")), Refused(kBadCheck)},
      {"long stored password of 53 characters",
       ProfileWithValue(kPassword, long_stored.substr(0, 53)), Refused(kBadForm)},
      {"long stored password and a trailing blank", ProfileWithValue(kPassword, long_stored + " "),
       Refused(kBadForm)},
      {"long stored password without its marker",
       ProfileWithValue(kPassword, "!" + long_stored.substr(1)), Refused(kBadForm)},
      {"long form header that decodes to no digit",
       ProfileWithValue(kPassword, StoredPasswordWithBadHeader(kFortyCharacters)),
       Refused(kBadForm)},
      {"long form body character changed",
       ProfileWithValue(kPassword, StoredPasswordWithBadCheckDigit(kFortyCharacters)),
       Refused(kBadCheck)},
      {"empty file", "", Refused(kNoUser)},
      {"no user line", ProfileWithout({kUser}), Refused(kNoUser)},
      {"empty user", ProfileWithLine(kUser, "User.......:"), Refused(kNoUser)},
      {"user label in lower case", ProfileWithLine(kUser, "user.......: monitor"),
       Refused(kNoUser)},
      {"neither user nor password", ProfileWithout({kUser, kPassword}), Refused(kNoUser)},
      {"no password line", ProfileWithout({kPassword}), Refused(kNoPassword)},
      {"empty password", ProfileWithLine(kPassword, "Password...: "), Refused(kNoPassword)},
      {"no password and a short client",
       ProfileWithout({kPassword}) + std::string(kClient) + " 10\n", Refused(kNoPassword)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectRun(RunProgram({{kProfilePath, c.profile}, Landscape()}, {"prd"}), c.expected);
  }
}

/// How the open hands `clear` to the library, as the journal shows it: to
/// RfcOpen blank-padded to 10 characters, in the connect string of a
/// destination file and to the NetWeaver library as it is.
std::string PasswordInJournal(std::string clear, bool destination_file) {
  if (NetWeaverRuns()) return " PASSWD=\"" + clear + "\" ";
  if (destination_file) return " PASSWD=" + clear + " ";
  if (clear.size() < 10) clear.resize(10, ' ');
  return " password=\"" + clear + "\" ";
}

TEST(SystemProfile, LongStoredPasswordLogsOnWhole) {
  static const std::string forty = kFortyCharacters;
  static const std::string refused =
      "Error 1011: RFC-Open for PRD failed !" +
      OpenFailureReason("Name or password is incorrect (repeat logon)");
  static const struct {
    const char* name;
    std::string clear;     // in the profile, in the form kestrelon-passwd writes
    std::string accepted;  // the system's password
    bool destination_file;
    Expected expected;
  } kCases[] = {
      {"40 characters", forty, forty, false, Measured()},
      {"10 characters, the shortest long form", forty.substr(0, 10), forty.substr(0, 10), false,
       Measured()},
      {"9 characters, the short form", forty.substr(0, 9), forty.substr(0, 9), false, Measured()},
      {"40 characters through a destination file", forty, forty, true, Measured()},
      // Cut to 39 anywhere on its way, it would log on here.
      {"the system's password is the first 39 characters", forty, forty.substr(0, 39), false,
       Refused(refused)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<HostFile> files = {
        {kProfilePath, ProfileWithValue(kPassword, StoredPassword(c.clear))},
        LandscapeWith(ReachableSystem().Set("password", c.accepted))};
    if (c.destination_file) {
      files.push_back(DestinationFile("PRD", SapRfcEntry("PRD", "sapprd", "00")));
    }
    RunWithFiles run = RunKeepingRfcFiles(files, {"prd"});
    ExpectRun(run.result, c.expected);
    EXPECT_NE(run.File(kJournalFile).find(PasswordInJournal(c.clear, c.destination_file)),
              std::string::npos)
        << run.File(kJournalFile);
  }
}

TEST(SystemProfile, ReadBeforeTheRfcLibraryIsLoaded) {
  // The library is loaded only for a profile that passed every check.
  static const std::string kNoLibrary =
      "Error 1110: RFC-Library nosuch.so is not available... - not found beside the program";
  static const struct {
    const char* name;
    std::string profile;
    std::string message;
  } kCases[] = {
      {"usable profile", UsableProfile(), kNoLibrary},
      {"empty file", "", kNoUser},
      {"two-digit client", ProfileWithValue(kClient, "10"), kClientTooShort},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectErrorDocument(
        RunProgram({{kProfilePath, c.profile}, Landscape()}, {"--rfc-library=nosuch.so", "prd"}),
        c.message);
  }
}

}  // namespace
