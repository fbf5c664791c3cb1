/*
 * Calls the system information function and carries its outcome into the step. Only on success are
 * the host and database system, cut to 8 and 10 characters, and the unread zone kept.
 */
#include "collect/system_info.h"

StepResult<SystemInfo> ReadSystemInfo(RfcOperations& library) {
  FunctionResult<RfcsiRecord> result = library.CallSystemInfo();
  StepResult<SystemInfo> step{result.outcome, {}, OutcomeMessage(result.outcome)};
  if (!step.failure) {
    step.record.ReportHost = result.record.RFCHOST.substr(0, 8);
    step.record.DatabaseSystem = result.record.RFCDBSYS.substr(0, 10);
    step.record.zone = {result.record.RFCTZONE, result.record.RFCDAYST};
  }
  return step;
}

bool IsDb4Database(std::string_view database_system) { return database_system.starts_with("DB4"); }
