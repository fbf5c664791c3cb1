// Fuzzes the records between a measuring child and its parent. Anyone can
// start the program as a child and give it any standard input, so the input
// is decoded as a request: one that decodes must decode to the same request
// once encoded again. The input is also read as a child's reports, whole and
// in two chunks split where its first byte says: both readings must hand out
// the same records and stop alike, and every record, encoded again, must read
// back the same in a fresh reader.
#include <string>
#include <utility>
#include <vector>

#include "driver/measuring_child.h"
#include "fuzz/fuzz_support.h"
#include "rfc/rfc_failure.h"

namespace {

template <typename Request, typename Visit>
void ForEachTextField(Request& request, Visit visit) {
  visit(request.ParameterText);
  visit(request.ParameterKeys);
  auto& connection = request.connection;
  visit(connection.Extcompany);
  visit(connection.Destination);
  visit(connection.Client);
  visit(connection.User);
  visit(connection.Password);
  visit(connection.Language);
  visit(connection.Mode);
  visit(connection.Hostname);
  visit(connection.Sysnr);
  visit(connection.Gwhost);
  visit(connection.Gwservice);
  visit(connection.ReportHost);
}

std::vector<std::string> Members(const MeasuringRequest& request) {
  std::vector<std::string> members = {
      request.drive_root,
      request.rfc_library,
      std::to_string(static_cast<int>(request.mode)),
      request.console_report ? "X" : ".",
      request.profile_name,
      std::string(1, request.connection.ProfileState),
  };
  ForEachTextField(request, [&members](const auto& field) { members.push_back(field.str()); });
  return members;
}

void CheckRequest(std::string_view input) {
  std::optional<MeasuringRequest> request = DecodeRequest(input);
  if (!request) return;
  const std::string encoded = EncodeRequest(*request);
  std::optional<MeasuringRequest> again = DecodeRequest(encoded);
  RequireOf(again.has_value(), "a decoded request decodes once encoded again", input);
  RequireOf(Members(*again) == Members(*request),
            "a decoded request encoded again decodes to the same request", input);
  RequireOf(EncodeRequest(*again) == encoded, "a request has one encoding", input);
}

// Whether two reports are the same: of one kind, with the same members.
bool SameReport(const ChildReport& a, const ChildReport& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ChildReport::Kind::kReady:
      return true;
    case ChildReport::Kind::kStep:
      return a.step == b.step;
    case ChildReport::Kind::kMeasured:
      return a.measured == b.measured;
    case ChildReport::Kind::kFailure:
      return a.failure.kept_lines == b.failure.kept_lines &&
             a.failure.operation == b.failure.operation &&
             RfcRecordText(a.failure.error.key) == RfcRecordText(b.failure.error.key) &&
             RfcRecordText(a.failure.error.status) == RfcRecordText(b.failure.error.status) &&
             RfcRecordText(a.failure.error.message) == RfcRecordText(b.failure.error.message) &&
             RfcRecordText(a.failure.error.internal_status) ==
                 RfcRecordText(b.failure.error.internal_status);
  }
  return false;
}

struct Reading {
  std::vector<ChildReport> reports;
  bool failed = false;
};

Reading Read(std::string_view input, std::size_t split) {
  Reading reading;
  ChildReportReader reader;
  for (std::string_view chunk : {input.substr(0, split), input.substr(split)}) {
    reader.Add(chunk);
    while (std::optional<ChildReport> report = reader.Next()) {
      Require(!reader.failed());
      reading.reports.push_back(std::move(*report));
    }
  }
  reading.failed = reader.failed();
  if (reading.failed) Require(!reader.Next().has_value());
  return reading;
}

void CheckReports(std::string_view input) {
  const std::size_t split =
      input.empty() ? 0 : input.size() * static_cast<unsigned char>(input[0]) / 255;
  const Reading whole = Read(input, input.size());
  const Reading parts = Read(input, split);
  RequireOf(whole.failed == parts.failed && whole.reports.size() == parts.reports.size(),
            "reports read in two chunks stop as when read whole", input);
  for (std::size_t i = 0; i < whole.reports.size(); ++i) {
    const ChildReport& report = whole.reports[i];
    RequireOf(SameReport(parts.reports[i], report),
              "reports read in two chunks are those read whole", input);
    ChildReportReader fresh;
    fresh.Add(EncodeReport(report));
    std::optional<ChildReport> again = fresh.Next();
    RequireOf(again.has_value() && SameReport(*again, report) && !fresh.Next().has_value() &&
                  !fresh.failed(),
              "a report encoded again reads back the same", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  CheckRequest(input);
  CheckReports(input);
  return 0;
}
