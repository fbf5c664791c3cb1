/*
 * Runs GET_CPU_ALL and pairs its outcome and record with that outcome's message.
 */
#include "collect/cpu_status.h"

StepResult<CpuAllRecord> ReadCpuStatus(RfcOperations& library) {
  FunctionResult<CpuAllRecord> result = library.CallCpuAll();
  return {result.outcome, result.record, OutcomeMessage(result.outcome)};
}
