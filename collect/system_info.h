// System information: RFC_SYSTEM_INFO names the application server's host
// and the database system, which must be DB4 before the sizes are asked for.
#ifndef KESTRELON_COLLECT_SYSTEM_INFO_H_
#define KESTRELON_COLLECT_SYSTEM_INFO_H_

#include <string>
#include <string_view>

#include "collect/outcome_rule.h"
#include "rfc/rfc_operations.h"

/// The system's time zone as RFC_SYSTEM_INFO tells it, unread: the
/// difference of its local time from UTC in seconds, east positive, without
/// summer time (RFCTZONE), and "X" while summer time is in force (RFCDAYST).
struct SystemTimeZone {
  std::string RFCTZONE;
  std::string RFCDAYST;

  bool operator==(const SystemTimeZone&) const = default;
};

/// What the run takes from the system information.
struct SystemInfo {
  std::string ReportHost;      // RFCHOST: at most 8 characters, blanks kept
  std::string DatabaseSystem;  // RFCDBSYS: at most 10 characters, blanks kept
  SystemTimeZone zone;
};

/// Calls RFC_SYSTEM_INFO and judges it; on success the system's host and
/// database system.
StepResult<SystemInfo> ReadSystemInfo(RfcOperations& library);

/// True when the database system begins with "DB4" (letter case counts).
bool IsDb4Database(std::string_view database_system);

#endif  // KESTRELON_COLLECT_SYSTEM_INFO_H_
