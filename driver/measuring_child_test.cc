/*
 * Checks the record format of measuring children in both directions: requests are encoded and
 * decoded whole, or read in chunks through ChildRequestReader, and reports of every kind are
 * encoded and read back through ChildReportReader. Helpers build requests and reports whose texts
 * are full of the bytes the format itself uses (blanks, colons, line feeds, zero bytes, the text
 * of an end field). Members flattens either kind into named strings, so one EXPECT_EQ compares
 * everything. Refusal tests write records by hand with Encode and ValidFields, then spoil one
 * thing at a time: a length, a key, a mode, a missing field, a value one byte too long, a cut.
 * Reader tests also check that bytes which are no record stop a reader for good, even when valid
 * records follow.
 */
#include "driver/measuring_child.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every text field of a request by the key the request gives it.
template <typename Request, typename Visit>
void ForEachTextField(Request& request, Visit visit) {
  // A template, so the same list serves a const request (Members) and a mutable one (FullRequest
  // fills the fields). The key strings are the ones ValidFields and With use, so a test can build
  // a hand-written record for any field from its key.
  visit("parameter-text", request.ParameterText);
  visit("parameter-keys", request.ParameterKeys);
  visit("extcompany", request.connection.Extcompany);
  visit("destination", request.connection.Destination);
  visit("client", request.connection.Client);
  visit("user", request.connection.User);
  visit("password", request.connection.Password);
  visit("language", request.connection.Language);
  visit("mode", request.connection.Mode);
  visit("hostname", request.connection.Hostname);
  visit("sysnr", request.connection.Sysnr);
  visit("gwhost", request.connection.Gwhost);
  visit("gwservice", request.connection.Gwservice);
  visit("report-host", request.connection.ReportHost);
}

// Every member of a request, named, to compare two requests in one go.
Fields Members(const MeasuringRequest& request) {
  // ProfileState is no text field and no request here sets it, so it is compared only as the
  // default both sides keep. Mode is compared by its enum number and console_report as yes or no.
  Fields members = {
      {"drive_root", request.drive_root},
      {"rfc_library", request.rfc_library},
      {"mode", std::to_string(static_cast<int>(request.mode))},
      {"console_report", request.console_report ? "yes" : "no"},
      {"profile_name", request.profile_name},
      {"ProfileState", std::string(1, request.connection.ProfileState)},
  };
  ForEachTextField(request, [&members](const char* key, const auto& field) {
    members.emplace_back(key, field.str());
  });
  return members;
}

// `length` bytes of blanks, colons, line feeds, bytes of 0x80 and above, a
// field and an end of a record, and zero bytes unless `zero` is false; led by
// `tag` so that no two fields are alike.
std::string Awkward(std::size_t length, char tag, bool zero = true) {
  // The ""s literal makes a std::string of the whole pattern; taken from a plain char array, the
  // text would end at the zero byte. Each repetition begins with tag. Awkward(300, 'D') repeats
  // the pattern until there are at least 300 bytes, then cuts to exactly 300, possibly in the
  // middle of a repetition.
  std::string pattern = tag + " :\n\0\x80\xff\xc3\xa9 5:x\nend 0:\n"s;
  // With zero false the single zero byte is dropped, so the pattern is one byte shorter.
  if (!zero) pattern.erase(pattern.find('\0'), 1);
  std::string text;
  while (text.size() < length) text += pattern;
  text.resize(length);
  return text;
}

// Every text field filled to its capacity with awkward bytes.
MeasuringRequest FullRequest() {
  MeasuringRequest request;
  // These members are std::string with no capacity; 300, 40 and 70 are only long enough to hold
  // several repetitions of the pattern.
  request.drive_root = Awkward(300, 'D');
  request.rfc_library = Awkward(40, 'L');
  request.mode = OutputMode::kTessaryn;
  request.console_report = true;
  request.profile_name = Awkward(70, 'P');
  char tag = 'a';
  // Each fixed field gets its own tag ('a' for parameter-text, 'b' for parameter-keys and so on)
  // and is filled to exactly kCapacity; Assign must accept a value of the full capacity.
  ForEachTextField(request, [&tag](const char*, auto& field) {
    EXPECT_TRUE(field.Assign(Awkward(field.kCapacity, tag++)));
  });
  return request;
}

// Short values, some of them empty.
MeasuringRequest ShortRequest(OutputMode mode, bool console_report) {
  MeasuringRequest request;
  request.drive_root = "C:\\";
  request.mode = mode;
  request.console_report = console_report;
  request.profile_name = "PRD.P00";
  EXPECT_TRUE(request.connection.Destination.Assign("PRD"));
  EXPECT_TRUE(request.connection.Client.Assign("100"));
  EXPECT_TRUE(request.connection.User.Assign("MONITOR"));
  // The password holds a colon, a blank and a line feed, the bytes that delimit a field, so only
  // the length prefix can tell where it ends.
  EXPECT_TRUE(request.connection.Password.Assign("se:cr et\n"));
  EXPECT_TRUE(request.connection.Sysnr.Assign("00"));
  return request;
}

TEST(MeasuringRequestTest, EveryMemberSurvivesEncodingAndDecoding) {
  // One full request, plus five modes times two console_report settings: eleven requests, each
  // encoded, decoded and compared member by member.
  std::vector<MeasuringRequest> requests = {FullRequest()};
  const OutputMode kModes[] = {OutputMode::kExeXml, OutputMode::kVantrel, OutputMode::kMirabel,
                               OutputMode::kTessaryn, OutputMode::kCorvane};
  for (OutputMode mode : kModes) {
    requests.push_back(ShortRequest(mode, false));
    requests.push_back(ShortRequest(mode, true));
  }
  for (const MeasuringRequest& request : requests) {
    std::optional<MeasuringRequest> decoded = DecodeRequest(EncodeRequest(request));
    ASSERT_TRUE(decoded.has_value()) << EncodeRequest(request);
    EXPECT_EQ(Members(*decoded), Members(request));
  }
}

// Writes records as the header describes, without the encoder: {"destination", "PRD"} becomes
// "destination 3:PRD\n", and the record closes with "end 0:\n".
std::string Encode(const Fields& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    text += key + " " + std::to_string(value.size()) + ":" + value + "\n";
  }
  return text + "end 0:\n";
}

// A valid request, field by field, written without the encoder.
Fields ValidFields() {
  // Nineteen fields, one for each key a request needs. The test below shows that console-report
  // with "." decodes to false.
  return {{"drive-root", "C:\\"},
          {"rfc-library", ""},
          {"output-mode", "EXEXML"},
          {"console-report", "."},
          {"parameter-text", "CH=1"},
          {"parameter-keys", ""},
          {"profile-name", "PRD.P00"},
          {"extcompany", ""},
          {"destination", "PRD"},
          {"client", "100"},
          {"user", "MONITOR"},
          {"password", "secret"},
          {"language", "EN"},
          {"mode", "0"},
          {"hostname", "prdhost"},
          {"sysnr", "00"},
          {"gwhost", ""},
          {"gwservice", ""},
          {"report-host", "prdhost"}};
}

// Replaces the value of every field with that key; a key absent from the list leaves the fields as
// they were.
Fields With(Fields fields, std::string_view key, std::string value) {
  for (auto& field : fields) {
    if (field.first == key) field.second = std::move(value);
  }
  return fields;
}

TEST(ChildRequestReaderTest, RequestsComeOutAsTheyWentInAndGarbageStopsThem) {
  const std::vector<MeasuringRequest> requests = {FullRequest(),
                                                  ShortRequest(OutputMode::kExeXml, false),
                                                  ShortRequest(OutputMode::kCorvane, true)};
  std::string bytes;
  // Offsets just past each encoded request: the first request's size, then that plus the second's,
  // and so on. reader.empty() must be true exactly at these offsets.
  std::set<std::size_t> ends;  // where a request ends
  for (const MeasuringRequest& request : requests) {
    bytes += EncodeRequest(request);
    ends.insert(bytes.size());
  }

  // All at once, then one byte at a time; then with bytes that are no
  // request after the second.
  for (std::size_t chunk : {bytes.size(), std::size_t{1}}) {
    ChildRequestReader reader;
    std::vector<Fields> read;
    // With chunk equal to the whole size the loop runs once, and at + chunk is the last end; with
    // chunk 1 the check runs after every byte.
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      reader.Add(std::string_view(bytes).substr(at, chunk));
      while (std::optional<MeasuringRequest> request = reader.Next()) {
        read.push_back(Members(*request));
      }
      ASSERT_FALSE(reader.failed()) << "chunk " << chunk << " at " << at;
      // Only between two requests nothing waits for the rest of a record.
      EXPECT_EQ(reader.empty(), ends.contains(at + chunk)) << "chunk " << chunk << " at " << at;
    }
    ASSERT_EQ(read.size(), requests.size()) << "chunk " << chunk;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(read[i], Members(requests[i])) << "chunk " << chunk << " request " << i;
    }
  }
  ChildRequestReader reader;
  // A step report between two requests is a whole record but no request. The first request is
  // returned, then the reader fails, and the third request, though whole, is never returned.
  reader.Add(EncodeRequest(requests[1]) + EncodeStep("RfcOpen") + EncodeRequest(requests[2]));
  EXPECT_TRUE(reader.Next().has_value());
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(reader.Next().has_value());
}

TEST(MeasuringRequestTest, AValidRequestWrittenByHandDecodes) {
  // Shows that the decoder and a hand-written record agree on key names and on the mode text
  // "EXEXML", not only that the encoder agrees with the decoder.
  std::optional<MeasuringRequest> decoded = DecodeRequest(Encode(ValidFields()));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->drive_root, "C:\\");
  EXPECT_EQ(decoded->mode, OutputMode::kExeXml);
  EXPECT_FALSE(decoded->console_report);
  EXPECT_EQ(decoded->connection.Destination.view(), "PRD");
  EXPECT_EQ(decoded->connection.ReportHost.view(), "prdhost");
}

TEST(MeasuringRequestTest, RefusesWhatIsNoWholeRequest) {
  const std::string valid = Encode(ValidFields());
  const std::string destination = "destination 3:PRD\n";
  ASSERT_NE(valid.find(destination), std::string::npos);
  // replaced swaps the destination field for other bytes; added puts a field in front of it, so
  // the request keeps all its fields.
  auto replaced = [&](std::string_view field) {
    std::string text = valid;
    return text.replace(text.find(destination), destination.size(), field);
  };
  // A field of no use to the request is passed over: beside it, a fault of
  // a field's key is the only fault.
  auto added = [&](std::string_view field) { return replaced(std::string(field) + destination); };
  // An unknown lower-case key is passed over, so each added case below fails only through the
  // shape of its key: upper case, empty, a digit or an underscore.
  ASSERT_TRUE(DecodeRequest(added("extra 3:PRD\n")).has_value());
  // Length traces: with "destination 4:PRD\n" the value taken is "PRD\n", and the byte after it,
  // the first of the next key, is no line feed. With length 2 the value is "PR", and "D" stands
  // where the line feed must be. The 13-character destination is refused as too long for its
  // field.
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"empty", ""},
      {"bytes after the end", valid + "x"},
      {"a second record after the end", valid + valid},
      {"a line feed after the end", valid + "\n"},
      {"length beyond the value", replaced("destination 4:PRD\n")},
      {"length short of the value", replaced("destination 2:PRD\n")},
      {"letter in the length", replaced("destination 3a:PRD\n")},
      {"length of a letter", replaced("destination x:PRD\n")},
      {"signed length", replaced("destination +3:PRD\n")},
      {"empty length", replaced("destination :\n")},
      {"two blanks", replaced("destination  3:PRD\n")},
      {"no colon", replaced("destination 3PRD\n")},
      {"no line feed", replaced("destination 3:PRDX")},
      {"upper-case key", added("Extra 3:PRD\n")},
      {"empty key", added(" 3:PRD\n")},
      {"key with a digit", added("extra2 3:PRD\n")},
      {"key with an underscore", added("extra_key 3:PRD\n")},
      {"unknown mode", Encode(With(ValidFields(), "output-mode", "PRTG"))},
      {"mode in lower case", Encode(With(ValidFields(), "output-mode", "exexml"))},
      {"mode with a blank", Encode(With(ValidFields(), "output-mode", "EXEXML "))},
      {"empty mode", Encode(With(ValidFields(), "output-mode", ""))},
      {"13-character destination", Encode(With(ValidFields(), "destination", "ABCDEFGHIJKLM"))},
  };
  // Bytes after "end 0:\n" (a letter, a line feed, a second record) are refused, so DecodeRequest
  // takes exactly one record. Modes must match a known name exactly, with no other case and no
  // trailing blank.
  for (const auto& c : kCases) {
    EXPECT_FALSE(DecodeRequest(c.text).has_value()) << c.what;
  }
}

TEST(MeasuringRequestTest, RefusesEveryProperPrefix) {
  // The full request's values contain "end 0:\n" and line feeds, so a cut right after such bytes
  // would look like a record's end to a scan. Every cut, from empty to one byte short, must be
  // refused: the decoder goes by the lengths and needs every field.
  const std::string valid = EncodeRequest(FullRequest());
  ASSERT_TRUE(DecodeRequest(valid).has_value());
  for (std::size_t length = 0; length < valid.size(); ++length) {
    EXPECT_FALSE(DecodeRequest(std::string_view(valid).substr(0, length)).has_value()) << length;
  }
}

TEST(MeasuringRequestTest, RefusesARequestWithAFieldMissing) {
  const Fields valid = ValidFields();
  // Drops each of the nineteen fields in turn, empty ones such as rfc-library and gwhost included.
  for (std::size_t missing = 0; missing < valid.size(); ++missing) {
    Fields fields = valid;
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(missing));
    EXPECT_FALSE(DecodeRequest(Encode(fields)).has_value()) << valid[missing].first;
  }
}

TEST(MeasuringRequestTest, TakesAValueThatFillsItsFieldAndRefusesOneByteMore) {
  MeasuringRequest request;
  // An ASSERT inside the lambda returns only from the lambda. A failure for one key stops that
  // key's checks, and the next key is still tried.
  ForEachTextField(request, [](const char* key, const auto& field) {
    const std::string full(field.kCapacity, 'w');
    std::optional<MeasuringRequest> decoded = DecodeRequest(Encode(With(ValidFields(), key, full)));
    ASSERT_TRUE(decoded.has_value()) << key;
    // found becomes true only when the field under the same key reads back the full value.
    bool found = false;
    ForEachTextField(*decoded, [&](const char* other, const auto& value) {
      if (std::string_view(other) == key) found = value.view() == full;
    });
    EXPECT_TRUE(found) << key;
    EXPECT_FALSE(DecodeRequest(Encode(With(ValidFields(), key, full + "w"))).has_value()) << key;
  });
}

// Failure texts as the library leaves them: `text` cut or padded with zero
// bytes to the whole record field, so that a text of the field's size has no
// terminating zero.
template <std::size_t N>
void FillField(char (&field)[N], std::string_view text) {
  // Example: with N of 4, text "abcdef" stores "abcd" with no zero byte, and text "ab" stores "ab"
  // and two zero bytes.
  std::string bytes(text.substr(0, N));
  bytes.resize(N, '\0');
  bytes.copy(field, N);
}

template <std::size_t N>
std::string WholeField(const char (&field)[N]) {
  // Takes all N bytes, the zero padding too, so failures compare equal only when their whole
  // fields match.
  return std::string(field, N);
}

ChildReport StepReport(std::string step) {
  // kind defaults to kStep, so only the step text needs setting.
  ChildReport report;
  report.step = std::move(step);
  return report;
}

ChildReport MeasuredReport(MeasurementEnd end, std::string message,
                           std::optional<std::string> host) {
  ChildReport report;
  report.kind = ChildReport::Kind::kMeasured;
  SystemMeasurement& measured = report.measured;
  measured.end = end;
  measured.message = std::move(message);
  measured.kept_lines = "kept line 1\nkept line 2\n";
  measured.reported_host = std::move(host);
  // Sizes are filled only for a completed measurement; other endings keep the default sizes.
  if (end == MeasurementEnd::kMeasured) {
    Db4InfoRecord& info = measured.sizes.info;
    info.DBSYS = "DB4       ";
    info.FS_A_DATE = "20240115";
    info.SYSID = Awkward(8, 'P');
    info.TAB_SIZE = "+000000001234567";
    info.SYS_ASP_P = "-0000012345.67890";
    // Values at the edges of their ranges. The smallest 32-bit int is written as -2147483647 - 1
    // because 2147483648 does not fit an int. 18446744073709551615 is the largest 64-bit unsigned
    // value. The texts keep leading signs, zeros and trailing blanks.
    info.API_QWCRSSTS_RC = -2147483647 - 1;
    info.VIE_MIS_DD = 2147483647;
    info.CST_CNT = -1;
    measured.sizes.figures = {1234567, 18446744073709551615u, 0};
    measured.sizes.storage = {10000, 18446744073709551615u, 7, 2147483653u};
  }
  return report;
}

ChildReport FailureReport(std::string_view key, std::string_view status, std::string_view message,
                          std::string_view internal) {
  ChildReport report;
  report.kind = ChildReport::Kind::kFailure;
  report.failure.kept_lines = "Logon to PRD\n";
  report.failure.operation = "RfcOpen";
  FillField(report.failure.error.key, key);
  FillField(report.failure.error.status, status);
  FillField(report.failure.error.message, message);
  FillField(report.failure.error.internal_status, internal);
  return report;
}

// What a report holds, named; the failure's texts as whole record fields.
Fields Members(const ChildReport& report) {
  // Kind is compared by its enum number. Only the members that kind carries are listed, so the
  // unused members of a report are not compared.
  Fields members = {{"kind", std::to_string(static_cast<int>(report.kind))}};
  switch (report.kind) {
    case ChildReport::Kind::kReady:
      break;
    case ChildReport::Kind::kStep:
      members.emplace_back("step", report.step);
      break;
    case ChildReport::Kind::kMeasured: {
      const SystemMeasurement& m = report.measured;
      const Db4InfoRecord& info = m.sizes.info;
      members.emplace_back("end", std::to_string(static_cast<int>(m.end)));
      members.emplace_back("message", m.message);
      members.emplace_back("kept_lines", m.kept_lines);
      // The "=" prefix keeps an empty host apart from none: "" gives "=", and nullopt gives
      // "none".
      members.emplace_back("reported_host", m.reported_host ? "=" + *m.reported_host : "none");
      for (const std::string* text :
           {&info.DBSYS, &info.FS_A_DATE, &info.FS_A_TIME, &info.SYSID, &info.TAB_SIZE,
            &info.CST_SIZE, &info.IDX_SIZE, &info.SYS_ASP_P, &info.SYS_ASP_S, &info.ASP_TOT_S}) {
        members.emplace_back("text", *text);
      }
      for (std::int32_t number :
           {info.API_QWCRSSTS_RC, info.TAB_CNT, info.CST_CNT, info.IDX_CNT, info.TAB_MIS_DB,
            info.CST_MIS_DB, info.IDX_MIS_DB, info.VIE_MIS_DB, info.TAB_MIS_DD, info.IDX_MIS_DD,
            info.CST_MIS_DD, info.VIE_MIS_DD}) {
        members.emplace_back("number", std::to_string(number));
      }
      for (std::uint64_t figure : m.sizes.figures) {
        members.emplace_back("figure", std::to_string(figure));
      }
      const StorageFigures& storage = m.sizes.storage;
      // asp_used is brought to std::uint64_t so that the four storage figures go through one loop.
      for (std::uint64_t figure : {std::uint64_t{storage.asp_used}, storage.data_age,
                                   storage.missing_in_db, storage.missing_in_ddic}) {
        members.emplace_back("storage", std::to_string(figure));
      }
      break;
    }
    case ChildReport::Kind::kFailure: {
      const ChildFailure& f = report.failure;
      members.emplace_back("kept_lines", f.kept_lines);
      members.emplace_back("operation", f.operation);
      members.emplace_back("key", WholeField(f.error.key));
      members.emplace_back("status", WholeField(f.error.status));
      members.emplace_back("message", WholeField(f.error.message));
      members.emplace_back("internal_status", WholeField(f.error.internal_status));
      break;
    }
  }
  return members;
}

// Covers each kind. It includes a step whose text looks like two records and an empty step.
// Measurements come with no host, an empty host and a host with a trailing blank. Failures have
// texts that fill their fields, or short texts that are zero-padded.
std::vector<ChildReport> ReportsOfEveryKind() {
  ChildReport ready;
  ready.kind = ChildReport::Kind::kReady;
  return {
      ready,
      StepReport("RfcOpen"),
      StepReport("end 0:\nstep 3:x\n"),
      StepReport(""),
      MeasuredReport(MeasurementEnd::kMeasured, "", "prdhost"),
      MeasuredReport(MeasurementEnd::kNotOpened, "Error 1113: " + Awkward(20, 'T'), std::nullopt),
      MeasuredReport(MeasurementEnd::kEndsRun, "Error 1018: DataBase mismatch !", ""),
      MeasuredReport(MeasurementEnd::kSizingFailed, "Sizing failed: " + Awkward(20, 'S'),
                     "prdhost "),
      FailureReport(Awkward(33, 'K', false), Awkward(128, 'S', false), Awkward(256, 'M', false),
                    Awkward(128, 'I', false)),
      FailureReport("RFC_ERROR_LOGON_FAILURE", "", "Name or password is incorrect", "0"),
  };
}

// Reports of all kinds run through one reader, so each record must end exactly where the next
// begins. With no garbage here, failed() must stay false throughout.
TEST(ChildReportReaderTest, RecordsComeOutAsTheyWentIn) {
  const std::vector<ChildReport> reports = ReportsOfEveryKind();
  std::string bytes;
  for (const ChildReport& report : reports) bytes += EncodeReport(report);

  // All at once, then one byte at a time.
  for (std::size_t chunk : {bytes.size(), std::size_t{1}}) {
    ChildReportReader reader;
    std::vector<Fields> read;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      reader.Add(std::string_view(bytes).substr(at, chunk));
      while (std::optional<ChildReport> report = reader.Next()) read.push_back(Members(*report));
      ASSERT_FALSE(reader.failed()) << "chunk " << chunk << " at " << at;
    }
    ASSERT_EQ(read.size(), reports.size()) << "chunk " << chunk;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(read[i], Members(reports[i])) << "chunk " << chunk << " record " << i;
    }
  }
}

TEST(ChildReportReaderTest, GarbageStopsTheReaderForGood) {
  // measured encodes a default SystemMeasurement. The finds below rely on it holding "ending
  // 10:not-opened\n", "tab-cnt 1:0\n" and "tab-size 0:\n"; the replaced lengths 21, 12 and 12 are
  // those texts' sizes.
  const std::string step = EncodeStep("RfcOpen");
  std::string measured = EncodeMeasurement(SystemMeasurement{});
  // Swapping "not-opened" for "not-closed" keeps the length of 10, so that record stays well
  // formed and fails only on its unknown ending. Forty key bytes with no blank must fail at once,
  // without waiting for more bytes, as no key is that long.
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"upper-case key", "STEP 7:RfcOpen\nend 0:\n"},
      {"length short of the value", "step 6:RfcOpen\nend 0:\n"},
      {"letter in the length", "step 7x:RfcOpen\nend 0:\n"},
      {"empty length", "step :\nend 0:\n"},
      {"empty key", " 0:\nend 0:\n"},
      {"a line of text", "Error 1130: something went wrong\n"},
      {"a key longer than any", std::string(40, 'x')},
      {"a record of no kind", "end 0:\n"},
      {"an unknown result", "result 5:other\nend 0:\n"},
      {"a measurement without its ending",
       std::string(measured).replace(measured.find("ending 10:not-opened\n"), 21, "")},
      {"a measurement of an unknown ending",
       std::string(measured).replace(measured.find("not-opened"), 10, "not-closed")},
      {"a measurement with a count that is no number",
       std::string(measured).replace(measured.find("tab-cnt 1:0\n"), 12, "tab-cnt 1:x\n")},
      {"a measurement without a size",
       std::string(measured).replace(measured.find("tab-size 0:\n"), 12, "")},
      {"a failure without its message",
       "result 15:library-failure\nkept-lines 0:\noperation 0:\n"
       "key 0:\nstatus 0:\ninternal-status 0:\nend 0:\n"},
  };
  // Each case follows a valid step. That step must still be returned, then the reader fails, and a
  // further valid step added afterwards is not read either.
  for (const auto& c : kCases) {
    ChildReportReader reader;
    reader.Add(step + c.bytes);
    std::optional<ChildReport> first = reader.Next();
    ASSERT_TRUE(first.has_value()) << c.what;
    EXPECT_EQ(first->step, "RfcOpen") << c.what;
    EXPECT_FALSE(reader.Next().has_value()) << c.what;
    EXPECT_TRUE(reader.failed()) << c.what;
    reader.Add(step);
    EXPECT_FALSE(reader.Next().has_value()) << c.what;
    EXPECT_TRUE(reader.failed()) << c.what;
  }
}

}  // namespace
