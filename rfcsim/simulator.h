// The simulated landscape behind the twelve library functions. One
// Simulator per process holds the error handler, the last error, the open
// connections, the type handles and the internal tables, and does what each
// function does over the process's landscape (behaviour.h, read at the
// first call of any function); exports.cc forwards the C functions to it. simulator_connections.cc
// holds the opens and closes, simulator_calls.cc the function module calls and simulator.cc the
// rest.
//
// Every function first checks what it was passed and ends the process on a
// mismatch (checks.h), then journals the call (journal.h), then waits the
// configured delay before it answers.
#ifndef KESTRELON_RFCSIM_SIMULATOR_H_
#define KESTRELON_RFCSIM_SIMULATOR_H_

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "rfc/rfc_interface.h"
#include "rfcsim/behaviour.h"
#include "rfcsim/dictionary.h"
#include "rfcsim/landscape.h"
#include "rfcsim/last_error.h"
#include "rfcsim/objects.h"

namespace rfcsim {

class Simulator {
 public:
  /// The simulator of the process. The first use reads the landscape; a
  /// landscape file that does not parse ends the process with its fault on
  /// standard error. No landscape file means a landscape without systems.
  static Simulator& Get();

  void Environment(RfcEnvironmentRecord* environment);
  RfcConnectionHandle Open(RfcOpenOptions* options);
  RfcConnectionHandle OpenEx(const char* connect_string, RfcErrorInfoEx* error_info);
  void Close(RfcConnectionHandle connection);
  /// Fills the record and answers 0.
  int GetLastError(RfcErrorInfo* error_info);
  int InstallStructure(const char* name, const RfcTypeElement* elements, uint32_t count,
                       RfcTypeHandle* type_handle);
  int Call(RfcConnectionHandle connection, const char* function, RfcParameter* exporting,
           RfcTable* tables);
  int Receive(RfcConnectionHandle connection, RfcParameter* importing, RfcTable* tables,
              char** exception);
  RfcTableHandle CreateTable(const char* name, uint32_t line_length, uint32_t occupation,
                             uint32_t memory);
  uint32_t TableFill(RfcTableHandle table);
  void* GetLine(RfcTableHandle table, uint32_t line);
  int DeleteTable(RfcTableHandle table);

 private:
  struct Connection {
    const SystemConfig* system;
    std::string pending_function;  // called, not yet received; "" when none
  };

  Simulator() = default;

  // Logs on to the target: answers the new handle, or 0 with the error set
  // and traced; *call_handler tells that the error handler is due.
  RfcConnectionHandle Logon(std::string_view operation, const Target& target,
                            std::string_view client, std::string_view user,
                            std::string_view password, PasswordPadding padding, bool* call_handler);
  RfcConnectionHandle OpenByConnectString(std::string_view connect_string, bool* call_handler);

  // The connection of a handle; a handle that is not open is a mismatch.
  Connection& OpenConnection(RfcConnectionHandle connection, std::string_view what,
                             const std::string& journal_line);
  // Sets the last error; a remote failure is also written to the trace file.
  void Fail(std::string_view key, std::string_view status, std::string message,
            std::string internal_status);
  // A local service the landscape lets fail for `name` (its setting
  // `setting`, e.g. "fail_itcreate", lists `names`): sets the last error with
  // the status "<operation> <name>" and answers true; else answers false.
  bool FailOnRequest(const std::set<std::string, std::less<>>& names, std::string_view setting,
                     std::string_view key, std::string_view operation, const std::string& name,
                     std::string message);
  void FailRemote(const SystemConfig* system, RfcConnectionHandle connection, std::string_view key,
                  std::string_view status, std::string message, std::string internal_status);
  // The journal line of RfcCall or RfcReceive up to its answer; `function`
  // is quoted already, `list_name` names the parameter list.
  std::string CallLine(std::string_view operation, RfcConnectionHandle connection,
                       const std::string& function, std::string_view list_name,
                       const RfcParameter* parameters, const RfcTable* tables);
  // Answers the code of a failed call outcome, with the error set and traced.
  // The internal status tells the outcome unless `internal` is given.
  int FailCall(const CallOutcome& outcome, std::string_view operation, const std::string& function,
               const Connection& connection, RfcConnectionHandle handle, std::string internal = {});
  void Deliver(const FunctionDef& function, const SystemConfig& system, RfcParameter* importing,
               RfcTable* tables);
  void CallErrorHandler(const std::string& operation);
  InternalTable& LiveTable(RfcTableHandle table, std::string_view operation,
                           const std::string& journal_line);

  const Landscape& landscape_ = ProcessLandscape();
  RfcErrorHandler error_handler_ = nullptr;
  LastError last_error_;
  std::map<RfcConnectionHandle, Connection> connections_;
  RfcConnectionHandle next_connection_ = 1;
  TypeHandles types_;
  InternalTables tables_;
  std::string exception_;  // the name the last RfcReceive pointed to
};

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_SIMULATOR_H_
