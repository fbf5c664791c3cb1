/*
 * Carries measurements between a parent run and a measuring child process as text records, and
 * runs the child's side. A record is a list of fields written as "key length:value" lines and
 * closed by an "end" field; ParseRecord reads one from the front of a byte stream, RecordStream
 * holds bytes until a whole record is in, and the two readers turn records into requests or
 * reports. RunMeasuringChild sends a ready record, then measures each request with one
 * ChildMeasurer kept for the child's life, answering with a measurement record, while a
 * ReportRelay thread forwards lasting steps and the library's failure handler and a crash handler
 * write their own records to the same pipe.
 */
#include "driver/measuring_child.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/child_process.h"
#include "base/process_guard.h"
#include "base/text.h"
#include "driver/run_state.h"
#include "output/messages.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// No value of a report comes near this: the longest is a buffer of 4096.
constexpr std::size_t kMaxValue = std::size_t{1024} * 1024;
// Keys are 1 to 32 characters of lower-case letters and hyphens.
constexpr std::size_t kMaxKey = 32;

void AppendField(std::string& out, std::string_view key, std::string_view value) {
  // A key user with value abc becomes "user 3:abc" and a line feed; because the length is given,
  // blanks, colons and line feeds inside a value need no escaping.
  out.append(key).append(" ").append(std::to_string(value.size())).append(":");
  out.append(value).append("\n");
}

std::string EndRecord(std::string record) {
  // The end field, "end 0:" with its line feed, closes every record.
  AppendField(record, "end", "");
  return record;
}

enum class Parse { kWhole, kPartial, kBad };

bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// Reads one record from the front of `text` into `fields`; `used` is the
// number of bytes it took.
Parse ParseRecord(std::string_view text, Fields& fields, std::size_t& used) {
  std::size_t at = 0;
  for (;;) {
    // Reads field by field from at; with no blank left, the rest is a key still arriving, bad only
    // once it is longer than any key may be.
    std::size_t blank = text.find(' ', at);
    if (blank == std::string_view::npos)
      return text.size() - at > kMaxKey ? Parse::kBad : Parse::kPartial;
    std::string_view key = text.substr(at, blank - at);
    if (key.empty() || key.size() > kMaxKey) return Parse::kBad;
    for (char c : key) {
      if (!IsKeyChar(c)) return Parse::kBad;
    }
    std::size_t length = 0;
    std::size_t digit = blank + 1;
    for (; digit < text.size() && text[digit] != ':'; ++digit) {
      char c = text[digit];
      // digit - blank passes 7 at the eighth digit, so a length has at most seven digits.
      if (c < '0' || c > '9' || digit - blank > 7) return Parse::kBad;
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // No colon yet: the length may still be arriving.
    if (digit >= text.size()) return Parse::kPartial;
    // An empty length, or one above kMaxValue, is bad.
    if (digit == blank + 1 || length > kMaxValue) return Parse::kBad;
    std::size_t value_at = digit + 1;
    // The value and its closing line feed must both be present; otherwise wait for more bytes.
    if (text.size() < value_at + length + 1) return Parse::kPartial;
    // Any other byte after the value means the length and the value disagree, which later bytes
    // cannot mend.
    if (text[value_at + length] != '\n') return Parse::kBad;
    fields.emplace_back(key, text.substr(value_at, length));
    at = value_at + length + 1;
    // used is set only for a whole record, ending at its end field; fields read before a partial
    // or bad end stay in fields.
    if (key == "end") {
      used = at;
      return Parse::kWhole;
    }
  }
}

// Returns the first field of that name; a later one with the same name is not seen.
const std::string* Field(const Fields& fields, std::string_view key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return &value;
  }
  return nullptr;
}

// The values of the fields `keys`, in their order; nullopt when one is
// missing.
template <std::size_t N>
std::optional<std::array<const std::string*, N>> RequiredFields(const Fields& fields,
                                                                const char* const (&keys)[N]) {
  std::array<const std::string*, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    values[i] = Field(fields, keys[i]);
    if (values[i] == nullptr) return std::nullopt;
  }
  return values;
}

// The request's fixed texts by the names the request gives them.
template <typename Request, typename Visit>
void ForEachTextField(Request& request, Visit visit) {
  // Both EncodeRequest and RequestOf walk this list, so both sides use the same names in the same
  // order.
  visit("parameter-text", request.ParameterText);
  visit("parameter-keys", request.ParameterKeys);
  auto& connection = request.connection;
  visit("extcompany", connection.Extcompany);
  visit("destination", connection.Destination);
  visit("client", connection.Client);
  visit("user", connection.User);
  visit("password", connection.Password);
  visit("language", connection.Language);
  visit("mode", connection.Mode);
  visit("hostname", connection.Hostname);
  visit("sysnr", connection.Sysnr);
  visit("gwhost", connection.Gwhost);
  visit("gwservice", connection.Gwservice);
  visit("report-host", connection.ReportHost);
}

template <std::size_t N>
void FillRecordText(char (&text)[N], std::string_view value) {
  // Zeroes the whole buffer, then copies at most N bytes, so a longer value is cut to N.
  std::memset(text, 0, N);
  std::memcpy(text, value.data(), std::min(value.size(), N));
}

constexpr std::pair<MeasurementEnd, std::string_view> kEndNames[] = {
    {MeasurementEnd::kNotOpened, "not-opened"},
    {MeasurementEnd::kEndsRun, "ends-run"},
    {MeasurementEnd::kSizingFailed, "sizing-failed"},
    {MeasurementEnd::kMeasured, "measured"},
};

std::string_view EndName(MeasurementEnd end) {
  for (const auto& [value, name] : kEndNames) {
    if (value == end) return name;
  }
  // Empty for a value the table lacks; EndNamed turns no empty name back into an end.
  return "";
}

std::optional<MeasurementEnd> EndNamed(std::string_view name) {
  for (const auto& [value, value_name] : kEndNames) {
    if (value_name == name) return value;
  }
  return std::nullopt;
}

// The database overview's fields by the names a report gives them: its
// texts, then its integers (the sizes' figures among them).
template <typename Sizes, typename VisitText, typename VisitNumber>
void ForEachSizesField(Sizes& sizes, VisitText text, VisitNumber number) {
  // Both EncodeMeasurement and MeasuredReport walk this list; texts travel as they are, numbers as
  // decimal text.
  auto& info = sizes.info;
  text("dbsys", info.DBSYS);
  text("fs-a-date", info.FS_A_DATE);
  text("fs-a-time", info.FS_A_TIME);
  text("sysid", info.SYSID);
  text("tab-size", info.TAB_SIZE);
  text("cst-size", info.CST_SIZE);
  text("idx-size", info.IDX_SIZE);
  text("sys-asp-p", info.SYS_ASP_P);
  text("sys-asp-s", info.SYS_ASP_S);
  text("asp-tot-s", info.ASP_TOT_S);
  number("api-qwcrssts-rc", info.API_QWCRSSTS_RC);
  number("tab-cnt", info.TAB_CNT);
  number("cst-cnt", info.CST_CNT);
  number("idx-cnt", info.IDX_CNT);
  number("tab-mis-db", info.TAB_MIS_DB);
  number("cst-mis-db", info.CST_MIS_DB);
  number("idx-mis-db", info.IDX_MIS_DB);
  number("vie-mis-db", info.VIE_MIS_DB);
  number("tab-mis-dd", info.TAB_MIS_DD);
  number("idx-mis-dd", info.IDX_MIS_DD);
  number("cst-mis-dd", info.CST_MIS_DD);
  number("vie-mis-dd", info.VIE_MIS_DD);
  number("tab-figure", sizes.figures[0]);
  number("cst-figure", sizes.figures[1]);
  number("idx-figure", sizes.figures[2]);
  number("asp-used", sizes.storage.asp_used);
  number("data-age", sizes.storage.data_age);
  number("missing-in-db", sizes.storage.missing_in_db);
  number("missing-in-ddic", sizes.storage.missing_in_ddic);
}

std::optional<ChildReport> MeasuredReport(const Fields& fields) {
  // The ending, message and kept lines are required; the reported host is optional, and without it
  // reported_host stays empty.
  auto values = RequiredFields(fields, {"ending", "message", "kept-lines"});
  if (!values) return std::nullopt;
  const auto [ending, message, kept] = *values;
  std::optional<MeasurementEnd> end = EndNamed(*ending);
  if (!end) return std::nullopt;
  ChildReport report;
  report.kind = ChildReport::Kind::kMeasured;
  SystemMeasurement& measured = report.measured;
  measured.end = *end;
  measured.message = *message;
  measured.kept_lines = *kept;
  if (const std::string* host = Field(fields, "reported-host")) measured.reported_host = *host;
  // Every sizes field must be present and every number must parse as its own type, else the whole
  // report is rejected.
  bool whole = true;
  ForEachSizesField(
      measured.sizes,
      [&](std::string_view key, std::string& text) {
        const std::string* value = Field(fields, key);
        whole = whole && value != nullptr;
        if (value != nullptr) text = *value;
      },
      [&](std::string_view key, auto& number) {
        const std::string* value = Field(fields, key);
        auto read = value != nullptr
                        ? DecimalNumber<std::remove_reference_t<decltype(number)>>(*value)
                        : std::nullopt;
        whole = whole && read.has_value();
        if (read) number = *read;
      });
  if (!whole) return std::nullopt;
  return report;
}

std::optional<ChildReport> LibraryFailureReport(const Fields& fields) {
  auto values = RequiredFields(
      fields, {"kept-lines", "operation", "key", "status", "message", "internal-status"});
  if (!values) return std::nullopt;
  const auto [kept, operation, key, status, message, internal] = *values;
  ChildReport report;
  report.kind = ChildReport::Kind::kFailure;
  ChildFailure& failure = report.failure;
  failure.kept_lines = *kept;
  failure.operation = *operation;
  // The error texts go back into the fixed buffers of the error record, each cut to its buffer's
  // size.
  FillRecordText(failure.error.key, *key);
  FillRecordText(failure.error.status, *status);
  FillRecordText(failure.error.message, *message);
  FillRecordText(failure.error.internal_status, *internal);
  return report;
}

std::optional<MeasuringRequest> RequestOf(const Fields& fields) {
  auto values = RequiredFields(
      fields, {"drive-root", "rfc-library", "output-mode", "console-report", "profile-name"});
  if (!values) return std::nullopt;
  const auto [drive_root, library, mode, console, name] = *values;
  std::optional<OutputMode> output_mode = OutputModeNamed(*mode);
  if (!output_mode) return std::nullopt;
  MeasuringRequest request;
  request.drive_root = *drive_root;
  request.rfc_library = *library;
  request.mode = *output_mode;
  // The console report travels as X or a dot; anything but X reads as off.
  request.console_report = *console == "X";
  request.profile_name = *name;
  bool whole = true;
  ForEachTextField(request, [&](std::string_view key, auto& field) {
    const std::string* value = Field(fields, key);
    // A missing field, or a value that Assign refuses, rejects the whole request.
    whole = whole && value != nullptr && field.Assign(*value);
  });
  if (!whole) return std::nullopt;
  return request;
}

// A child that crashed ends the run as a run one after another ends at a
// crash, with the crash's message.
std::optional<ChildReport> CrashReport(const Fields& fields) {
  const std::string* fault = Field(fields, "fault");
  if (fault == nullptr) return std::nullopt;
  ChildReport report;
  report.kind = ChildReport::Kind::kMeasured;
  report.measured.end = MeasurementEnd::kEndsRun;
  // The fault's name becomes part of the crash message, and kEndsRun makes the parent end the run.
  report.measured.message = MessageText(Message::kCrashed, {*fault});
  return report;
}

// The report of a whole record; nullopt when it is none.
std::optional<ChildReport> ReportOf(const Fields& fields) {
  const std::string* step = Field(fields, "step");
  const std::string* result = Field(fields, "result");
  // Checked in this order: a record holding ready is a ready report whatever else it holds, then a
  // step, then a result by its name.
  if (Field(fields, "ready") != nullptr) {
    ChildReport report;
    report.kind = ChildReport::Kind::kReady;
    return report;
  }
  if (step != nullptr) {
    ChildReport report;
    report.kind = ChildReport::Kind::kStep;
    report.step = *step;
    return report;
  }
  if (result != nullptr && *result == "measured") return MeasuredReport(fields);
  if (result != nullptr && *result == "library-failure") return LibraryFailureReport(fields);
  if (result != nullptr && *result == "crashed") return CrashReport(fields);
  // An unknown result or no result at all gives no report, which ChildReportReader treats as a
  // failed stream.
  return std::nullopt;
}

// The fields of `record`, one whole record.
Fields RecordFields(std::string_view record) {
  Fields fields;
  std::size_t used = 0;
  (void)ParseRecord(record, fields, used);
  return fields;
}

// How long a step lasts before the parent is told of it, and how often the
// child looks.
constexpr std::chrono::milliseconds kStepShown{20};

// The child's reports to its parent. A step is sent once it has lasted
// kStepShown: the watchdog needs the step a system hangs in, not each of the
// many that a system answering at once passes in a few milliseconds, each of
// which would wake the parent. No step of a system goes after its result.
class ReportRelay {
 public:
  // Steps are sent on the relay's own thread, which runs from construction until destruction.
  explicit ReportRelay(const ReportPipe& pipe) : pipe_(pipe), thread_([this] { SendSteps(); }) {}
  ~ReportRelay() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the lock so the waiting thread's predicate sees it; the join then waits for any
      // step write still in progress.
      stop_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  ReportRelay(const ReportRelay&) = delete;
  ReportRelay& operator=(const ReportRelay&) = delete;

  void SetStep(std::string_view step) {
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = step;
    // Each new step restarts the timer, so a step replaced within kStepShown is never sent.
    since_ = Clock::now();
    pending_ = true;
  }
  /// Writes a result; false when the parent is gone.
  bool WriteResult(std::string_view record) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing pending_ under the same lock as the write drops any unsent step, so none goes out
    // after the result.
    pending_ = false;
    return pipe_.Write(record);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void SendSteps() {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns false on a timeout while stop_ is still false, so the loop looks at the
    // pending step about every kStepShown.
    while (!changed_.wait_for(lock, kStepShown, [this] { return stop_; })) {
      if (pending_ && Clock::now() - since_ >= kStepShown) {
        (void)pipe_.Write(EncodeStep(step_));
        pending_ = false;
      }
    }
  }

  const ReportPipe& pipe_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string step_;
  Clock::time_point since_;
  bool pending_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts once everything above is set
};

// What the child's library failure handler reaches: the relay and the lines
// kept so far.
struct ChildRelay {
  ReportRelay* reports;
  const std::string* kept_lines;
};

// Installed as the failure relay: writes a library-failure record with the lines kept so far for
// the current system.
void SendFailure(void* context, std::string_view operation, const RfcErrorInfo& error) {
  const ChildRelay& relay = *static_cast<const ChildRelay*>(context);
  ChildFailure failure{*relay.kept_lines, std::string(operation), error};
  (void)relay.reports->WriteResult(EncodeFailure(failure));
}

RunTexts ChildRunTexts(const MeasuringRequest& request) {
  RunTexts run;
  run.paths.drive_root = request.drive_root;
  run.rfc_library = request.rfc_library;
  run.ParameterText = request.ParameterText;
  run.ParameterKeys = request.ParameterKeys;
  // Set so that StorageScopeOf picks the summary's share alone when storage is asked.
  run.MultiSystemRun = true;
  run.keywords = ReadKeywords(run.ParameterText.view(), run.ParameterKeys.view());
  run.keywords.console_report = request.console_report;
  return run;
}

// A child's measurements: the run's texts from its first request and one
// run state for the child's whole life, so that the library is loaded, its
// environment installed and its structures installed once.
class ChildMeasurer {
 public:
  // The run's texts come from the first request alone; later requests change only the connection
  // and the profile name.
  ChildMeasurer(const MeasuringRequest& first, ReportRelay& reports)
      : run_(ChildRunTexts(first)), relay_{&reports, &kept_lines_} {
    state_->output.mode = first.mode;
    state_->progress.TellStepsTo([&reports](std::string_view step) { reports.SetStep(step); });
    // relay_ holds the addresses of reports and kept_lines_, which outlive every call of the
    // handler made while the measurer lives.
    state_->failure.relay = FailureRelay{SendFailure, &relay_};
  }

  SystemMeasurement Measure(const MeasuringRequest& request) {
    // Cleared per system, so the failure and measurement records carry only this system's kept
    // lines.
    kept_lines_.clear();
    state_->connection = request.connection;
    state_->progress.SetSubject(request.profile_name);
    // Standard output is the null device: nothing printed there reaches
    // the parent's document.
    std::optional<std::string> missing = LoadLibraryOnce(run_, *state_, stdout);
    // A library that cannot be loaded ends the run with the loader's message.
    if (missing) {
      SystemMeasurement measured;
      measured.end = MeasurementEnd::kEndsRun;
      measured.message = *missing;
      return measured;
    }
    ConnectionContext context =
        ConnectionContextOf(run_, stdout, state_->progress, request.profile_name);
    context.kept_lines = &kept_lines_;
    // Reached only once the library loaded, so the environment is installed by the first system
    // that gets this far and by no other.
    const bool install = !environment_installed_;
    environment_installed_ = true;
    return MeasureSystem(*state_->library, {state_->connection, true, context, state_->failure,
                                            nullptr, install, StorageScopeOf(run_)});
  }

 private:
  const RunTexts run_;
  std::unique_ptr<RunState> state_ = std::make_unique<RunState>();
  std::string kept_lines_;
  ChildRelay relay_;
  bool environment_installed_ = false;
};

}  // namespace

std::string EncodeRequest(const MeasuringRequest& request) {
  std::string text;
  AppendField(text, "drive-root", request.drive_root);
  AppendField(text, "rfc-library", request.rfc_library);
  AppendField(text, "output-mode", OutputModeName(request.mode));
  AppendField(text, "console-report", request.console_report ? "X" : ".");
  AppendField(text, "profile-name", request.profile_name);
  ForEachTextField(request, [&text](std::string_view key, const auto& field) {
    AppendField(text, key, field.view());
  });
  return EndRecord(std::move(text));
}

std::optional<MeasuringRequest> DecodeRequest(std::string_view text) {
  Fields fields;
  std::size_t used = 0;
  // The text must be exactly one whole record, with nothing after it.
  if (ParseRecord(text, fields, used) != Parse::kWhole || used != text.size()) return std::nullopt;
  return RequestOf(fields);
}

std::string EncodeReady() {
  std::string record;
  AppendField(record, "ready", "");
  return EndRecord(std::move(record));
}

std::string EncodeStep(std::string_view step) {
  std::string record;
  AppendField(record, "step", step);
  return EndRecord(std::move(record));
}

std::string EncodeMeasurement(const SystemMeasurement& measured) {
  std::string record;
  AppendField(record, "result", "measured");
  AppendField(record, "ending", EndName(measured.end));
  AppendField(record, "message", measured.message);
  AppendField(record, "kept-lines", measured.kept_lines);
  // Left out when absent; MeasuredReport then leaves reported_host empty.
  if (measured.reported_host) AppendField(record, "reported-host", *measured.reported_host);
  ForEachSizesField(
      measured.sizes,
      [&record](std::string_view key, const std::string& text) { AppendField(record, key, text); },
      [&record](std::string_view key, auto number) {
        // Numbers go as std::to_string's decimal text, which MeasuredReport reads back with
        // DecimalNumber.
        AppendField(record, key, std::to_string(number));
      });
  return EndRecord(std::move(record));
}

std::string EncodeFailure(const ChildFailure& failure) {
  std::string record;
  AppendField(record, "result", "library-failure");
  AppendField(record, "kept-lines", failure.kept_lines);
  AppendField(record, "operation", failure.operation);
  AppendField(record, "key", RfcRecordText(failure.error.key));
  AppendField(record, "status", RfcRecordText(failure.error.status));
  AppendField(record, "message", RfcRecordText(failure.error.message));
  AppendField(record, "internal-status", RfcRecordText(failure.error.internal_status));
  return EndRecord(std::move(record));
}

std::string EncodeReport(const ChildReport& report) {
  switch (report.kind) {
    case ChildReport::Kind::kReady:
      return EncodeReady();
    case ChildReport::Kind::kStep:
      return EncodeStep(report.step);
    case ChildReport::Kind::kMeasured:
      return EncodeMeasurement(report.measured);
    case ChildReport::Kind::kFailure:
      return EncodeFailure(report.failure);
  }
  // Reached only by a kind outside the enumeration.
  return "";
}

std::optional<std::string> RecordStream::TakeRecord() {
  // After one bad record the stream stays failed and gives nothing more.
  if (failed_) return std::nullopt;
  Fields fields;
  std::size_t used = 0;
  Parse parse = ParseRecord(pending_, fields, used);
  if (parse == Parse::kPartial) return std::nullopt;
  if (parse == Parse::kBad) {
    failed_ = true;
    return std::nullopt;
  }
  // Only the bytes of the whole record are taken; any bytes of the next record stay in pending_.
  std::string record = pending_.substr(0, used);
  pending_.erase(0, used);
  return record;
}

std::optional<ChildReport> ChildReportReader::Next() {
  std::optional<std::string> record = TakeRecord();
  std::optional<ChildReport> report = record ? ReportOf(RecordFields(*record)) : std::nullopt;
  // A well-formed record that is no report fails the stream just as a malformed one does.
  if (record && !report) Fail();
  return report;
}

std::optional<MeasuringRequest> ChildRequestReader::Next() {
  std::optional<std::string> record = TakeRecord();
  std::optional<MeasuringRequest> request = record ? DecodeRequest(*record) : std::nullopt;
  // A whole record that is no valid request fails the stream.
  if (record && !request) Fail();
  return request;
}

std::string EncodeCrash(std::string_view fault) {
  std::string record;
  AppendField(record, "result", "crashed");
  AppendField(record, "fault", fault);
  return EndRecord(std::move(record));
}

namespace {

// The crash record around the fault's name, prepared before any crash: a
// signal handler may not build texts. The length of the name, which goes
// between them, is written by hand.
struct CrashRecordPieces {
  std::string before_length;  // the result field and "fault "
  std::string after_name;     // the line feed and the end field
  std::optional<ReportPipe> pipe;
};
CrashRecordPieces g_crash_record;

// Runs from the fatal fault handler, so it writes only the prepared pieces and digits built in a
// local buffer, without building any string.
void ReportCrashToParent(const char* fault) {
  if (!g_crash_record.pipe) return;
  std::size_t size = std::strlen(fault);
  char digits[20];
  std::size_t count = 0;
  do {
    // Digits are written from the back of the buffer: a 12-character name puts 2, then 1 before
    // it, and the write starts at the 1.
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size > 0 && count < sizeof digits);
  const ReportPipe& pipe = *g_crash_record.pipe;
  (void)(pipe.Write(g_crash_record.before_length) &&
         pipe.Write({digits + sizeof digits - count, count}) && pipe.Write(":") &&
         pipe.Write(fault) && pipe.Write(g_crash_record.after_name));
}

// A crash inside the library reaches the parent as a record, so that the
// run ends as one after another it ends at a crash.
void InstallChildCrashReport(const ReportPipe& pipe) {
  constexpr std::string_view kPlaceholder = "@";
  // The record holds "fault 1:@" for the one-character placeholder, which marks where the real
  // length and name go.
  const std::string record = EncodeCrash(kPlaceholder);
  // "fault 1:@\n": the length and the name are the crash's own.
  const std::size_t field = record.find("fault 1:@");
  // before_length ends after "fault " (six characters); after_name starts nine characters in, at
  // the line feed that followed the placeholder.
  g_crash_record = {record.substr(0, field + 6), record.substr(field + 9), pipe};
  InstallFatalFaultReport(ReportCrashToParent);
}

}  // namespace

int RunMeasuringChild(const ReportPipe& pipe) {
  InstallChildCrashReport(pipe);
  // The ready record goes out before the relay thread starts; if it cannot be written, the child
  // ends with 2.
  if (!pipe.Write(EncodeReady())) return 2;
  ReportRelay reports(pipe);
  std::optional<ChildMeasurer> measurer;
  ChildRequestReader requests;
  char bytes[4096];
  // Reads until ReadInput gives no bytes; a read may hold part of a request or several requests.
  while (std::size_t got = ReadInput(bytes, sizeof bytes)) {
    requests.Add({bytes, got});
    while (std::optional<MeasuringRequest> request = requests.Next()) {
      // The measurer is built from the first request, which is also the first one measured.
      if (!measurer) measurer.emplace(*request, reports);
      const SystemMeasurement measured = measurer->Measure(*request);
      if (!reports.WriteResult(EncodeMeasurement(measured))) return 2;
      // Its outcome ends the run: a system the parent sent next comes after
      // it, and no system is begun after such an outcome.
      if (measured.end == MeasurementEnd::kEndsRun) return 0;
    }
    // A malformed request ends the child with 2.
    if (requests.failed()) return 2;
  }
  // When input ends, anything still pending in the reader, such as an unfinished request, gives 2.
  return requests.empty() ? 0 : 2;
}
