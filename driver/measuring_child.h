// A measuring child: a process of the program that measures listed systems
// for a multi-system run that measures several at once (--parallel).
//
// The parent does everything local (the listing, the profiles with their
// carried values) and hands the child one system's connection values at a
// time through the child's standard input, never on its command line: a
// password there would be visible to every local user. The child reports
// once that it has come up, then waits for requests. For each it opens the
// connection, makes the three calls, closes, and reports through its report
// pipe as it goes: each step it waits for that lasts a moment (so the
// parent's watchdog can name it), then one record with what the measurement
// came to (how it ended, its
// message, the host the system named and the database overview with its
// sizes), or with the library's failure when the library ends the process.
// Then it waits for the next request; it ends when the parent closes its
// standard input. The library is loaded, its environment installed and its
// structures installed once in a child's life, at its first system; its
// connection numbers count on from system to system. It prints nothing: the
// parent alone writes standard output, in the order of its listing.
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

#include "base/child_process.h"
#include "base/parameter_fields.h"
#include "driver/measurement.h"
#include "output/output_document.h"
#include "profile/system_profile.h"
#include "rfc/rfc_interface.h"

/// The one argument a measuring child is started with, followed by the
/// number of its report pipe.
inline constexpr std::string_view kMeasuringChildOption = "--measuring-child=";

/// What a child needs to measure one system. The texts of the run (up to
/// the console report) are the same in every request of a run; a child
/// works with those of its first.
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
  /// kReady once, when the child has come up; then, for each system, steps
  /// and one result (kMeasured or kFailure; a crash reads as a kMeasured
  /// that ends the run).
  enum class Kind { kReady, kStep, kMeasured, kFailure };
  Kind kind = Kind::kStep;
  std::string step;            // kStep
  SystemMeasurement measured;  // kMeasured
  ChildFailure failure;        // kFailure
};

std::string EncodeReady();
std::string EncodeStep(std::string_view step);
std::string EncodeMeasurement(const SystemMeasurement& measured);
std::string EncodeFailure(const ChildFailure& failure);
/// What a child that crashed reports, from its signal handler: read back as
/// a measurement that ends the run with the crash's message.
std::string EncodeCrash(std::string_view fault);
/// The record of a report of any kind: what ChildReportReader reads back.
std::string EncodeReport(const ChildReport& report);

/// Takes the bytes of records as they come, for the readers of either
/// direction.
class RecordStream {
 public:
  void Add(std::string_view bytes) { pending_.append(bytes); }
  /// No bytes wait for the rest of their record.
  bool empty() const { return pending_.empty(); }
  /// Bytes that are no record (of the reader's kind) stop the reader for
  /// good.
  bool failed() const { return failed_; }

 protected:
  /// The bytes of the next whole record, taken off the front; nullopt while
  /// none is whole, and once failed.
  std::optional<std::string> TakeRecord();
  void Fail() { failed_ = true; }

 private:
  std::string pending_;
  bool failed_ = false;
};

/// The records a child reports, as its parent reads them.
class ChildReportReader : public RecordStream {
 public:
  /// The next whole report; nullopt while none is whole, or once failed.
  std::optional<ChildReport> Next();
};

/// The requests a parent sends, as its child reads them.
class ChildRequestReader : public RecordStream {
 public:
  /// The next whole request; nullopt while none is whole, or once failed.
  std::optional<MeasuringRequest> Next();
};

/// The child's whole life, reporting through `pipe`: reports that it came
/// up, then measures the system of each request and reports on it, until its
/// standard input ends. Answers the exit code: 0 when the input ended after
/// whole requests, 2 when it held bytes that are no request or the parent
/// is gone.
int RunMeasuringChild(const ReportPipe& pipe);

#endif  // KESTRELON_DRIVER_MEASURING_CHILD_H_
