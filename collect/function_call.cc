/*
 * Wraps the classic library's call and local-service entry points for the fetch routines.
 * CallFunctionModule sends a module with RfcCall and receives its values with RfcReceive, logging
 * each step under the connection handle. InstallStructure, CreateTable and DeleteTable route any
 * failure of the library to ReportRfcFailure with a label naming the service. RecordField and the
 * Parameter and Table builders shape the descriptions and records the library reads and writes.
 */
#include "collect/function_call.h"

#include <cstring>
#include <string>

#include "rfc/rfc_failure.h"
#include "rfc/run_log.h"

namespace {

// The connection handle, narrowed to 32 bits, is the run log's code column.
void LogCall(CallContext& call, std::string_view event) {
  WriteRunLog(call.session.log, call.paths, call.syslog,
              static_cast<std::int32_t>(call.session.RfcHandle), event, "");
}

}  // namespace

CallOutcome CallFunctionModule(CallContext& call, const char* function, RfcParameter* exporting,
                               RfcParameter* importing, RfcTable* tables) {
  const RfcLibrary& rfc = call.session.library;
  RfcConnectionHandle handle = call.session.RfcHandle;
  // The step is set before RfcCall, so a failure inside the library is reported under this
  // module's name.
  call.progress.SetStep(function);
  CallOutcome outcome;
  outcome.code = rfc.RfcCall(handle, function, exporting, tables);
  LogCall(call, "RfcCall called");
  // RfcReceive runs only after RfcCall answered 0; otherwise the outcome keeps RfcCall's code.
  if (outcome.code != 0) return outcome;
  char* raised = nullptr;
  outcome.code = rfc.RfcReceive(handle, importing, tables, &raised);
  LogCall(call, "RfcReceive called");
  // Only codes 2 and 3 carry an exception name, and only when the library set one. AssignCut keeps
  // at most what the 256-place buffer holds.
  if ((outcome.code == 2 || outcome.code == 3) && raised != nullptr) {
    ExceptionName exception;
    exception.AssignCut(raised);
    outcome.exception = exception.str();
  }
  return outcome;
}

void InstallStructure(CallContext& call, const char* name, const RfcTypeElement* rows,
                      std::uint32_t row_count, RfcTypeHandle& handle) {
  // A handle other than 0 means the structure was installed by an earlier call in the process, so
  // it is installed once and reused.
  if (handle != 0) return;
  const RfcLibrary& rfc = call.session.library;
  RfcTypeHandle installed = 0;
  if (rfc.RfcInstallStructure(name, rows, row_count, &installed) != 0) {
    ReportRfcFailure(call.failure, "RfcInstallStructure");
  }
  handle = installed;
}

RfcTableHandle CreateTable(CallContext& call, const char* name, std::uint32_t line_length) {
  const RfcLibrary& rfc = call.session.library;
  RfcTableHandle table = rfc.ItCreate(name, line_length, 0, 0);
  if (table == nullptr) ReportRfcFailure(call.failure, "ItCreate " + std::string(name));
  return table;
}

void DeleteTable(CallContext& call, const char* name, RfcTableHandle table) {
  const RfcLibrary& rfc = call.session.library;
  if (rfc.ItDelete(table) != 0) ReportRfcFailure(call.failure, "ItDelete " + std::string(name));
}

std::string_view RecordField(const unsigned char* record, FieldPlace field) {
  const char* text = reinterpret_cast<const char*>(record) + field.offset;
  std::size_t size = 0;
  while (size < field.length && text[size] != '\0') ++size;
  return {text, size};
}

RfcParameter Parameter(const char* name, std::uint32_t type, std::uint32_t length, void* address) {
  // The name must be zero-terminated, since its length is taken with strlen.
  return {name, static_cast<std::uint32_t>(std::strlen(name)), type, length, address};
}

RfcTable Table(const char* name, RfcTypeHandle row_type, RfcTableHandle table) {
  // The three zeroed members are left at zero for the library.
  return {name, static_cast<std::uint32_t>(std::strlen(name)), row_type, 0, table, 0, 0};
}
