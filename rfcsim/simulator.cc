// The simulator's own state and the local services: the last error, the
// error handler, RfcEnvironment, RfcLastError, RfcInstallStructure and the
// internal tables. The opens and closes are in simulator_connections.cc,
// the function module calls in simulator_calls.cc.
#include "rfcsim/simulator.h"

#include "rfcsim/call_journal.h"
#include "rfcsim/checks.h"
#include "rfcsim/journal.h"
#include "rfcsim/sim_text.h"
#include "rfcsim/trace_file.h"

namespace rfcsim {

// Constructed on the first call of any of the twelve functions; the initializer of landscape_
// reads the process landscape then, and every later call shares this one instance, its handles and
// its last error.
Simulator& Simulator::Get() {
  static Simulator simulator;
  return simulator;
}

// ---- Errors and the handler.

void Simulator::Fail(std::string_view key, std::string_view status, std::string message,
                     std::string internal_status) {
  // Replaces all four parts of the last error at once, so no field of an earlier failure survives
  // a new one.
  last_error_ = LastError{std::string(key), std::string(status), std::move(message),
                          std::move(internal_status)};
}

bool Simulator::FailOnRequest(const std::set<std::string, std::less<>>& names,
                              std::string_view setting, std::string_view key,
                              std::string_view operation, const std::string& name,
                              std::string message) {
  // The match is exact and letter-case sensitive: if fail_itcreate lists ZTAB, ItCreate of ZTAB
  // fails with status "ItCreate ZTAB" and internal status "rfcsim: fail_itcreate names ZTAB",
  // while ztab is created normally.
  if (!names.count(name)) return false;
  Fail(key, std::string(operation) + " " + name, std::move(message),
       "rfcsim: " + std::string(setting) + " names " + name);
  return true;
}

void Simulator::FailRemote(const SystemConfig* system, RfcConnectionHandle connection,
                           std::string_view key, std::string_view status, std::string message,
                           std::string internal_status) {
  // A failed logon passes handle 0 here because no connection exists yet.
  Fail(key, status, std::move(message), std::move(internal_status));
  AppendTrace(system, connection, last_error_);
}

void Simulator::CallErrorHandler(const std::string& operation) {
  // Without a registered handler nothing is journaled; with one, the journal line is written
  // before the handler runs, so it comes before anything the handler then does through the
  // library.
  if (!error_handler_) return;
  WriteJournal("ErrorHandler operation=" + QuoteText(operation));
  error_handler_(operation.c_str());
}

// ---- RfcEnvironment, RfcLastError.

void Simulator::Environment(RfcEnvironmentRecord* environment) {
  // The record is still dereferenced after this check, which relies on ReportMismatch ending the
  // process.
  if (!environment) {
    ReportMismatch("RfcEnvironment record=null", "RfcEnvironment: no environment record");
  }
  WriteJournal(std::string("RfcEnvironment handler=") +
               (environment->error_handler ? "set" : "null") +
               " allocator=" + (environment->allocator ? "set" : "null"));
  // A record with a null handler removes any handler set before; the allocator is only journaled,
  // never kept.
  error_handler_ = environment->error_handler;
  Pause(nullptr);
}

int Simulator::GetLastError(RfcErrorInfo* error_info) {
  if (!error_info) ReportMismatch("RfcLastError record=null", "RfcLastError: no error record");
  // Reading does not reset the error, so two calls in a row report the same failure; before any
  // failure the default LastError is filled in.
  FillErrorInfo(last_error_, error_info);
  WriteJournal("RfcLastError -> key=" + QuoteText(last_error_.key));
  Pause(nullptr);
  return 0;
}

// ---- Structures.

int Simulator::InstallStructure(const char* name, const RfcTypeElement* elements, uint32_t count,
                                RfcTypeHandle* type_handle) {
  // Built before the checks so that a mismatch report shows the call as it was made.
  std::string line = "RfcInstallStructure name=" + QuoteText(name) + " rows=" + Number(count);
  std::string mismatch;
  if (!name || !type_handle) {
    mismatch = "RfcInstallStructure: the name and the place of the handle must be given";
  } else {
    mismatch = StructureMismatch(name, elements, count);
  }
  if (!mismatch.empty()) ReportMismatch(line, mismatch);
  // A refused install answers 1 and leaves *type_handle unwritten; only a success issues a handle
  // and journals its number.
  int result = 0;
  if (FailOnRequest(landscape_.fail_install, "fail_install", "RFC_ERROR_PROGRAM",
                    "RfcInstallStructure", name,
                    "structure " + std::string(name) + " cannot be installed")) {
    result = 1;
    WriteJournal(line + " -> 1");
  } else {
    *type_handle = types_.Issue(name);
    WriteJournal(line + " -> 0 handle=" + Number(*type_handle));
  }
  Pause(nullptr);
  return result;
}

// ---- Internal tables.

InternalTable& Simulator::LiveTable(RfcTableHandle table, std::string_view operation,
                                    const std::string& journal_line) {
  // Three cases: a null handle, a handle whose table is found but no longer live, and one the
  // registry never issued. The return dereferences found and so relies on ReportMismatch not
  // returning in the first and last cases.
  InternalTable* found = table ? tables_.Find(table) : nullptr;
  if (!found || !found->live) {
    ReportMismatch(journal_line,
                   std::string(operation) + ": " +
                       (!table  ? std::string("no table handle")
                        : found ? "the table " + found->name + " was deleted"
                                : std::string("a table handle that ItCreate never issued")));
  }
  return *found;
}

RfcTableHandle Simulator::CreateTable(const char* name, uint32_t line_length, uint32_t occupation,
                                      uint32_t memory) {
  const std::string line = "ItCreate name=" + QuoteText(name) + " length=" + Number(line_length) +
                           " occupation=" + Number(occupation) + " memory=" + Number(memory);
  // Occupation and memory are only journaled; only the name and the line length are checked.
  if (!name || line_length == 0) {
    ReportMismatch(line, "ItCreate: a table needs a name and a line length above 0");
  }
  RfcTableHandle table = nullptr;
  // A refused create answers a null handle with the last error set, journaled as "-> null".
  if (!FailOnRequest(landscape_.fail_itcreate, "fail_itcreate", "RFC_ERROR_MEMORY_INSUFFICIENT",
                     "ItCreate", name, "no memory for internal table " + std::string(name))) {
    table = tables_.Create(name, line_length);
  }
  WriteJournal(line + (table ? " -> ok" : " -> null"));
  Pause(nullptr);
  return table;
}

uint32_t Simulator::TableFill(RfcTableHandle table) {
  const std::string line = "ItFill table=" + DescribeTableHandle(table, tables_);
  const InternalTable& found = LiveTable(table, "ItFill", line);
  WriteJournal(line + " -> " + Number(found.line_count));
  Pause(nullptr);
  return found.line_count;
}

void* Simulator::GetLine(RfcTableHandle table, uint32_t line) {
  const std::string journal_line =
      "ItGetLine table=" + DescribeTableHandle(table, tables_) + " line=" + Number(line);
  InternalTable& found = LiveTable(table, "ItGetLine", journal_line);
  void* address = nullptr;
  const std::string message =
      "line " + Number(line) + " of internal table " + found.name + " cannot be read";
  // The landscape's refusal is checked first, so even a line in range fails when fail_itgetline
  // names the table.
  if (FailOnRequest(landscape_.fail_itgetline, "fail_itgetline", "RFC_ERROR_PROGRAM", "ItGetLine",
                    found.name, message)) {
    // refused as the landscape asks
  } else if (line == 0 || line > found.line_count) {
    Fail("RFC_ERROR_PROGRAM", "ItGetLine " + found.name, message,
         "rfcsim: table " + found.name + " has " + Number(found.line_count) + " lines");
  } else {
    address = found.bytes.data() + static_cast<std::size_t>(line - 1) * found.line_length;
  }
  WriteJournal(journal_line + (address ? " -> ok" : " -> null"));
  Pause(nullptr);
  return address;
}

int Simulator::DeleteTable(RfcTableHandle table) {
  const std::string line = "ItDelete table=" + DescribeTableHandle(table, tables_);
  InternalTable& found = LiveTable(table, "ItDelete", line);
  int result = 0;
  // A refused delete answers 1 and leaves the table live; after a success, LiveTable reports the
  // handle as a deleted table.
  if (FailOnRequest(landscape_.fail_itdelete, "fail_itdelete", "RFC_ERROR_PROGRAM", "ItDelete",
                    found.name, "internal table " + found.name + " cannot be deleted")) {
    result = 1;
  } else {
    InternalTables::Delete(&found);
  }
  WriteJournal(line + " -> " + Number(result));
  Pause(nullptr);
  return result;
}

}  // namespace rfcsim
