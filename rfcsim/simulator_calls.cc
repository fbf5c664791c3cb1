// RfcCall and RfcReceive: the two halves of a function module call, the
// checks of what each is passed, the configured outcome, and the delivery
// of the records and table rows a system sends.
#include <algorithm>
#include <cstring>
#include <string>

#include "rfcsim/call_journal.h"
#include "rfcsim/checks.h"
#include "rfcsim/journal.h"
#include "rfcsim/records.h"
#include "rfcsim/sim_text.h"
#include "rfcsim/simulator.h"

namespace rfcsim {

// ---- Remote calls.

std::string Simulator::CallLine(std::string_view operation, RfcConnectionHandle connection,
                                const std::string& function, std::string_view list_name,
                                const RfcParameter* parameters, const RfcTable* tables) {
  // Resolves type and table handles through types_ and tables_ for the journal; built before any
  // check, so a mismatch report shows exactly what was passed.
  return std::string(operation) + " handle=" + Number(connection) + " function=" + function + " " +
         std::string(list_name) + "=" + DescribeParameters(parameters, types_) +
         " tables=" + DescribeTables(tables, types_, tables_);
}

int Simulator::FailCall(const CallOutcome& outcome, std::string_view operation,
                        const std::string& function, const Connection& connection,
                        RfcConnectionHandle handle, std::string internal) {
  // Key and code: kMissing gives SYSTEM_FAILURE and 1; kHandler or a failure with code 1 gives
  // COMMUNICATION and 1; failure code 3 keeps 3 with SYSTEM_FAILURE; any other failure code, say
  // 5, keeps 5 with PROGRAM; an exception gives APPLICATION_EXCEPTION and 2.
  if (outcome.kind == CallOutcome::Kind::kOk) return 0;
  std::string_view key;
  int code = outcome.code;
  switch (outcome.kind) {
    case CallOutcome::Kind::kOk:
    case CallOutcome::Kind::kMissing:
      key = "RFC_ERROR_SYSTEM_FAILURE";
      code = 1;
      break;
    case CallOutcome::Kind::kHandler:
    case CallOutcome::Kind::kFailure:
      if (outcome.kind == CallOutcome::Kind::kHandler || outcome.code == 1) {
        key = "RFC_ERROR_COMMUNICATION";
        code = 1;
      } else if (outcome.code == 3) {
        key = "RFC_ERROR_SYSTEM_FAILURE";
      } else {
        key = "RFC_ERROR_PROGRAM";
      }
      break;
    case CallOutcome::Kind::kException:
      key = "RFC_ERROR_APPLICATION_EXCEPTION";
      code = 2;
      break;
  }
  // A given internal status, as for a missing module, replaces the generated one naming system,
  // function and outcome.
  if (internal.empty()) {
    internal = "rfcsim: system " + connection.system->sid + ", " + function + ": " +
               DescribeOutcome(outcome);
  }
  FailRemote(connection.system, handle, key, std::string(operation) + " " + function,
             OutcomeMessage(outcome, function), std::move(internal));
  return code;
}

int Simulator::Call(RfcConnectionHandle connection, const char* function, RfcParameter* exporting,
                    RfcTable* tables) {
  const std::string line =
      CallLine("RfcCall", connection, QuoteText(function), "exporting", exporting, tables);
  // The steps below use the name and the connection, relying on ReportMismatch ending the process
  // for a null name or a handle that is not open.
  if (!function) ReportMismatch(line, "RfcCall: no function module name");
  const std::string name = function;
  Connection& open = OpenConnection(connection, "RfcCall " + name, line);
  std::string mismatch;
  // A connection holds at most one call between RfcCall and RfcReceive; a second RfcCall before
  // the receive is a mismatch.
  if (!open.pending_function.empty()) {
    mismatch = "RfcCall " + name + ": connection " + Number(connection) +
               " still waits for RfcReceive of " + open.pending_function;
  }
  const FunctionDef* known = FindFunction(name);
  // Only modules the dictionary knows have their parameters checked; an unknown name goes on and
  // fails as a system would.
  if (known && mismatch.empty()) {
    mismatch = CallMismatch(*known, false, exporting, tables, types_, tables_);
  }
  if (!mismatch.empty()) ReportMismatch(line, mismatch);

  const CallOutcome outcome = ConfiguredOutcome(*open.system, name);
  int code = 0;
  if (!known) {
    // Answered as a system answers for a module it lacks, with its own reason.
    CallOutcome missing;
    missing.kind = CallOutcome::Kind::kMissing;
    code = FailCall(missing, "RfcCall", name, open, connection,
                    "rfcsim: system " + open.system->sid + " has no function module " + name);
  } else if (outcome.kind != CallOutcome::Kind::kOk && outcome.on_call) {
    // A failure configured for the call half fails here and sets no pending function, so a
    // following RfcReceive is a mismatch.
    code = FailCall(outcome, "RfcCall", name, open, connection);
  } else {
    // Only a call that succeeded waits for RfcReceive.
    open.pending_function = name;
  }
  WriteJournal(line + " -> " + Number(code));
  // Copied before the handler runs, since the handler can call back into the library and an
  // RfcClose there erases the map entry that open refers to.
  const SystemConfig* system = open.system;
  if (code != 0 && outcome.kind == CallOutcome::Kind::kHandler) {
    CallErrorHandler("RfcCall " + name);
  }
  Pause(system, name);
  return code;
}

void Simulator::Deliver(const FunctionDef& function, const SystemConfig& system,
                        RfcParameter* importing, RfcTable* tables) {
  // Each importing slot up to a null name gets the bytes of the matching module parameter, a
  // structure record or a single value; the copy is cut at the slot's length, a shorter answer
  // leaves the rest as it was, and a name the module lacks copies nothing.
  for (RfcParameter* p = importing; p && p->name; ++p) {
    std::string bytes;
    for (const ParameterDef& known : function.importing) {
      if (known.name != p->name) continue;
      if (!known.structure.empty()) {
        bytes = BuildRecord(*FindStructure(known.structure), system);
      } else {
        bytes = BuildValue(*FindSettableValue(known.name), system);
      }
    }
    std::memcpy(p->address, bytes.data(), std::min<std::size_t>(bytes.size(), p->length));
  }
  // Each table up to a null name is filled with the rows the system has for that table name.
  for (RfcTable* t = tables; t && t->name; ++t) {
    InternalTables::Fill(tables_.Find(t->table), BuildTableRows(t->name, system));
  }
}

int Simulator::Receive(RfcConnectionHandle connection, RfcParameter* importing, RfcTable* tables,
                       char** exception) {
  // Looked up before OpenConnection only so the journal line can name the pending function.
  auto pending = connections_.find(connection);
  const std::string function =
      pending == connections_.end() ? std::string() : pending->second.pending_function;
  const std::string line =
      CallLine("RfcReceive", connection, QuoteText(function), "importing", importing, tables);
  Connection& open = OpenConnection(connection, "RfcReceive", line);
  std::string mismatch;
  if (function.empty()) {
    mismatch = "RfcReceive: connection " + Number(connection) + " has no RfcCall to receive";
  } else if (!exception) {
    mismatch = "RfcReceive " + function + ": no place for the exception name";
  } else {
    mismatch = CallMismatch(*FindFunction(function), true, importing, tables, types_, tables_);
  }
  if (!mismatch.empty()) ReportMismatch(line, mismatch);

  // Cleared before the outcome is applied, so a failed receive also frees the connection for the
  // next RfcCall.
  open.pending_function.clear();
  const CallOutcome outcome = ConfiguredOutcome(*open.system, function);
  int code = 0;
  std::string answer;
  // A failure flagged on_call already failed RfcCall and left nothing pending, so here it means
  // delivery; only receive-side failures reach FailCall.
  if (outcome.kind == CallOutcome::Kind::kOk || outcome.on_call) {
    Deliver(*FindFunction(function), *open.system, importing, tables);
  } else {
    code = FailCall(outcome, "RfcReceive", function, open, connection);
    if (code == 2 || code == 3) {
      // Kept in the member so the pointer handed back outlives this call, until a later failing
      // receive reassigns it; only codes 2 and 3 carry a name.
      exception_ = outcome.exception;
      *exception = exception_.data();
      answer = " exception=" + QuoteText(exception_);
    }
  }
  WriteJournal(line + " -> " + Number(code) + answer);
  const SystemConfig* system = open.system;
  if (code != 0 && outcome.kind == CallOutcome::Kind::kHandler) {
    CallErrorHandler("RfcReceive " + function);
  }
  Pause(system);
  return code;
}

}  // namespace rfcsim
