// The CPU status call: GET_CPU_ALL is the first function module called on
// every connection; its success is the condition for going on. What it
// returns is received and not evaluated.
#ifndef KESTRELON_COLLECT_CPU_STATUS_H_
#define KESTRELON_COLLECT_CPU_STATUS_H_

#include "collect/outcome_rule.h"
#include "rfc/rfc_operations.h"

/// Calls GET_CPU_ALL and judges it.
StepResult<CpuAllRecord> ReadCpuStatus(RfcOperations& library);

#endif  // KESTRELON_COLLECT_CPU_STATUS_H_
