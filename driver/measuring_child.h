// A measuring child: a process of the program that measures one system for
// a multi-system run that measures several at once (--parallel).
//
// The parent does everything local (the listing, the profiles with their
// carried values) and hands the child one system's connection values
// through the child's standard input, never on its command line: a
// password there would be visible to every local user. The child installs
// the library's environment, opens the connection, makes the three calls,
// closes, and reports through its report pipe as it goes: each step it
// waits for (so the parent's watchdog can name it), then one record with
// what the measurement came to (how it ended, its message, the host the
// system named and the database overview with its sizes), or with the
// library's failure when the library ends the process. It prints nothing: the parent alone writes
// standard output, in the order of its listing.
//
// Request and reports are records of fields, each written as its key, a
// blank, the value's length in decimal digits, a colon, the value's bytes
// and a line feed; a field "end" closes a record. Values are taken byte for
// byte, so any text passes unchanged.
#ifndef KESTRELON_DRIVER_MEASURING_CHILD_H_
#define KESTRELON_DRIVER_MEASURING_CHILD_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/parameter_fields.h"
#include "driver/measurement.h"
#include "output/output_document.h"
#include "profile/system_profile.h"
#include "rfc/rfc_interface.h"

/// The one argument a measuring child is started with, followed by the
/// number of its report pipe.
inline constexpr std::string_view kMeasuringChildOption = "--measuring-child=";

/// What a child needs to measure one system.
struct MeasuringRequest {
  std::string drive_root;
  std::string rfc_library;  // empty: the platform's default
  OutputMode mode = OutputMode::kExeXml;
  bool console_report = false;
  ParameterField ParameterText;
  ParameterField ParameterKeys;
  std::string profile_name;  // the listed profile, as the parent's watchdog names it
  ConnectionParameters connection;
};

std::string EncodeRequest(const MeasuringRequest& request);
/// nullopt when `text` is not one whole request with every field, or a
/// value does not fit its field.
std::optional<MeasuringRequest> DecodeRequest(std::string_view text);

/// A library failure in a child, as its parent reports it.
struct ChildFailure {
  std::string kept_lines;  // lines for a person printed before the failure
  std::string operation;
  RfcErrorInfo error{};
};

/// One record a child reports.
struct ChildReport {
  enum class Kind { kStep, kMeasured, kFailure };
  Kind kind = Kind::kStep;
  std::string step;            // kStep
  SystemMeasurement measured;  // kMeasured
  ChildFailure failure;        // kFailure
};

std::string EncodeStep(std::string_view step);
std::string EncodeMeasurement(const SystemMeasurement& measured);
std::string EncodeFailure(const ChildFailure& failure);
/// The record of a report of any kind: what ChildReportReader reads back.
std::string EncodeReport(const ChildReport& report);

/// Takes the bytes a child reports as they come and hands out its records.
class ChildReportReader {
 public:
  void Add(std::string_view bytes) { pending_.append(bytes); }
  /// The next whole record; nullopt while none is whole. Bytes that are no
  /// record stop the reader for good (failed()).
  std::optional<ChildReport> Next();
  bool failed() const { return failed_; }

 private:
  std::string pending_;
  bool failed_ = false;
};

/// The child's whole life, with `pipe_number` the value of its argument:
/// reads the request, measures and reports. Answers the exit code: 0 once
/// the result is reported, 2 when there is no request or no parent to report
/// to.
int RunMeasuringChild(std::string_view pipe_number);

#endif  // KESTRELON_DRIVER_MEASURING_CHILD_H_
