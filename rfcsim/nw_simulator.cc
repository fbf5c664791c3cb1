// The connections, the function descriptions, the functions and RfcInvoke
// of the NetWeaver stand-in. The getters, the setter and the tables are in
// nw_containers.cc.
#include "rfcsim/nw_simulator.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "rfcsim/behaviour.h"
#include "rfcsim/code_page.h"
#include "rfcsim/journal.h"
#include "rfcsim/records.h"
#include "rfcsim/sim_text.h"

namespace rfcsim {
namespace {

using Names = std::vector<std::string_view>;

// A connection parameter's name as the journal shows it: as passed when it
// is a word of letters, digits and underscores, else quoted.
std::string JournalName(const SAP_UC* name) {
  // A null name yields an empty text, which fails the word test and so goes to QuoteUtf16;
  // likewise "SYSNR" stays bare while a name with a space or a hyphen is quoted.
  const std::string text = name ? NarrowText(name) : std::string();
  // Only ASCII letters and digits count, so a name with any other byte in the code page is quoted
  // too.
  const bool word = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  return word ? text : QuoteUtf16(name);
}

// Upper-cases every character so that names match whatever their case: "ashost", "AsHost" and
// "ASHOST" all become the key ASHOST.
std::string Capitals(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// A system number of one or two digits.
bool ParseSysnr(std::string_view text, int* sysnr) {
  const char* end = text.data() + text.size();
  // from_chars reads an optional minus sign and decimal digits only, so a leading "+" or a blank
  // fails at once.
  auto [stop, problem] = std::from_chars(text.data(), end, *sysnr);
  // All four tests must hold: "3" and "07" pass; "1a" stops before the end; "123" parses but is
  // too long; "-1" fits two characters but is negative.
  return problem == std::errc() && stop == end && text.size() <= 2 && *sysnr >= 0;
}

// The structures a module's interface uses: its structured parameters'
// and its tables' rows'.
Names StructuresOf(const FunctionDef& function) {
  // The order is the structured exporting parameters, then the structured importing ones, then
  // each table's row structure. A structure used twice appears twice, which is harmless to
  // FirstNamed.
  Names names;
  for (auto parameters : {function.exporting, function.importing}) {
    for (const ParameterDef& parameter : parameters) {
      if (!parameter.structure.empty()) names.push_back(parameter.structure);
    }
  }
  for (const TableDef& table : function.tables) names.push_back(table.structure);
  return names;
}

Names TablesOf(const FunctionDef& function) {
  Names names;
  for (const TableDef& table : function.tables) names.push_back(table.name);
  return names;
}

// The first of `names` that a landscape's list of failing local services
// (fail_install and so on) names.
std::optional<std::string> FirstNamed(const std::set<std::string, std::less<>>& list,
                                      const Names& names) {
  // The list's transparent comparator lets count() take the string_view without building a string;
  // the first hit in the order of `names` wins.
  for (std::string_view name : names) {
    if (list.count(name)) return std::string(name);
  }
  return std::nullopt;
}

bool IsImporting(const FunctionDef& function, std::string_view name) {
  return std::any_of(function.importing.begin(), function.importing.end(),
                     [&](const ParameterDef& parameter) { return parameter.name == name; });
}

// The unstructured parameters of a module, back to back.
std::vector<FieldDef> PlainFields(const FunctionDef& function) {
  // Offsets accumulate in parameter order, skipping structured parameters: exporting A of length
  // 4, structured S, importing B of length 10 give A at 0 and B at 4, 14 bytes in all.
  std::vector<FieldDef> fields;
  uint32_t offset = 0;
  for (auto parameters : {function.exporting, function.importing}) {
    for (const ParameterDef& parameter : parameters) {
      if (!parameter.structure.empty()) continue;
      fields.push_back(FieldDef{parameter.name, parameter.type, parameter.length, 0, offset});
      offset += parameter.length;
    }
  }
  return fields;
}

// What RfcGetFunctionDesc answers for `module` (`function` its entry in the
// dictionary, if any) on `system`: FU_NOT_FOUND for a module the system
// lacks, a failure where the landscape lets a structure of its interface
// fail, else success.
NwError DescriptionError(const SystemConfig& system, const std::string& module,
                         const FunctionDef* function) {
  // Two ways lead to FU_NOT_FOUND: no dictionary entry at all, or a module the landscape marks as
  // missing on this system. Either is tested before the failing structures, so a missing module
  // never reports a memory failure.
  if (!function || ConfiguredOutcome(system, module).kind == CallOutcome::Kind::kMissing) {
    return CallError(RFC_ABAP_EXCEPTION, "FU_NOT_FOUND", "ID:FL Type:E Number:046 " + module);
  }
  // The failing list belongs to the whole landscape, not to `system`, so the same module fails on
  // every system that has it.
  if (std::optional<std::string> structure =
          FirstNamed(ProcessLandscape().fail_install, StructuresOf(*function))) {
    return LibraryError(RFC_MEMORY_INSUFFICIENT,
                        "no memory for the type description of " + *structure);
  }
  return {};
}

// What RfcInvoke answers for an outcome other than `ok`. A module missing
// from the system can be invoked only with a description fetched from
// another system; the backend then dumps.
NwError InvokeError(const CallOutcome& outcome, const std::string& function) {
  // The message is built before the switch, so every failing kind carries the outcome's text.
  std::string message = OutcomeMessage(outcome, function);
  switch (outcome.kind) {
    case CallOutcome::Kind::kOk:
      break;
    case CallOutcome::Kind::kMissing:
      return CallError(RFC_ABAP_RUNTIME_FAILURE, "CALL_FUNCTION_NOT_FOUND", std::move(message));
    case CallOutcome::Kind::kHandler:
      return LibraryError(RFC_COMMUNICATION_FAILURE, std::move(message));
    case CallOutcome::Kind::kFailure:
      // Only a runtime failure keeps the configured exception as its key; any other configured
      // code is keyed by the code's own name.
      if (outcome.code == RFC_ABAP_RUNTIME_FAILURE) {
        return CallError(outcome.code, outcome.exception, std::move(message));
      }
      return CallError(outcome.code, std::string(RcName(outcome.code)), std::move(message));
    case CallOutcome::Kind::kException:
      return CallError(RFC_ABAP_EXCEPTION, outcome.exception, std::move(message));
  }
  // Reached for kOk: an NwError with its defaults.
  return {};
}

// The answers of RfcInvoke after which the library has closed the
// connection itself.
bool ClosesConnection(RFC_RC code) {
  // Invoke marks a connection broken after these codes, so any later use of it is reported with
  // the code that ended it.
  return code == RFC_COMMUNICATION_FAILURE || code == RFC_ABAP_RUNTIME_FAILURE ||
         code == RFC_ABAP_MESSAGE;
}

}  // namespace

NwSimulator& NwSimulator::Get() {
  // The first call of any function reads the landscape, and a fault in it
  // ends the process there.
  ProcessLandscape();
  static NwSimulator simulator;
  return simulator;
}

// ---- Opening and closing.

NwConnection* NwSimulator::Logon(const std::map<std::string, std::string>& parameters,
                                 const SystemConfig** system, NwError* error) {
  // An absent parameter and one given with an empty value both read as empty, so "ASHOST=" counts
  // as missing.
  auto value = [&](const char* name) {
    auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
  };
  const std::string host = value("ASHOST");
  const std::string sysnr_text = value("SYSNR");
  int sysnr = 0;
  // When both are missing, only ASHOST is named.
  if (host.empty() || sysnr_text.empty()) {
    *error = LibraryError(
        RFC_INVALID_PARAMETER,
        std::string("parameter ") + (host.empty() ? "ASHOST" : "SYSNR") + " is missing");
    return nullptr;
  }
  if (!ParseSysnr(sysnr_text, &sysnr)) {
    *error = LibraryError(RFC_INVALID_PARAMETER, "parameter SYSNR " + QuoteText(sysnr_text) +
                                                     " is no system number of one or two digits");
    return nullptr;
  }
  // *system is set before the logon check, so a refused open still waits the addressed system's
  // delay; on the parameter errors above it keeps the caller's nullptr.
  const Target target = FindByHost(host.c_str(), sysnr);
  *system = target.system;
  LogonVerdict verdict =
      CheckLogon(target, value("CLIENT"), value("USER"), value("PASSWD"), PasswordPadding::kAsItIs);
  // kNotReached and kHandler keep this default code.
  RFC_RC code = RFC_COMMUNICATION_FAILURE;
  switch (verdict.kind) {
    case LogonVerdict::Kind::kOk:
      // Numbers are drawn only on success: a refused first open followed by a good one yields
      // connection 1.
      return &connections_.Add(NwConnection{next_connection_++, target.system});
    case LogonVerdict::Kind::kNotReached:
    case LogonVerdict::Kind::kHandler:  // no error handler in this library: just broken
      break;
    case LogonVerdict::Kind::kWrongClient:
    case LogonVerdict::Kind::kWrongLogon:
      code = RFC_LOGON_FAILURE;
      break;
  }
  *error = LibraryError(code, std::move(verdict.message));
  return nullptr;
}

RFC_CONNECTION_HANDLE NwSimulator::OpenConnection(const RFC_CONNECTION_PARAMETER* parameters,
                                                  unsigned count, RFC_ERROR_INFO* info) {
  std::string line = "RfcOpenConnection";
  // The `parameters &&` guard lets the journal line be built even for a count without an array, so
  // the mismatch below can still report it.
  for (unsigned i = 0; parameters && i < count; ++i) {
    line += " " + JournalName(parameters[i].name) + "=" + QuoteUtf16(parameters[i].value);
  }
  RequireErrorInfo(info, "RfcOpenConnection", line);
  // The error record is demanded before the array is checked, so a call lacking both is reported
  // for the missing record.
  if (count > 0 && !parameters) {
    ReportMismatch(line, "RfcOpenConnection: " + Number(count) + " parameters but no array");
  }
  std::map<std::string, std::string> by_name;
  for (unsigned i = 0; i < count; ++i) {
    const RFC_CONNECTION_PARAMETER& parameter = parameters[i];
    if (!parameter.name || !parameter.value) {
      ReportMismatch(line, "RfcOpenConnection: parameter " + Number(i + 1) + " has no " +
                               (parameter.name ? "value" : "name"));
    }
    // Assignment in array order makes the later of two parameters with the same capitalised name
    // win.
    by_name[Capitals(NarrowText(parameter.name))] = NarrowText(parameter.value);
  }
  const SystemConfig* system = nullptr;
  NwError error;
  NwConnection* connection = Logon(by_name, &system, &error);
  Report(line, error, info, connection ? Number(connection->number) : Refused(error));
  // Only a successful open passes "open" to Pause; a refused one passes an empty text.
  Pause(system, connection ? "open" : "");
  return connection ? Connections::Of(*connection) : nullptr;
}

std::string NwSimulator::DescribeConnection(RFC_CONNECTION_HANDLE handle) const {
  const NwConnection* connection = connections_.Find(handle);
  // Three cases: an issued handle shows its number, a non-null handle never issued shows
  // "unknown", and a null one shows "null".
  return connection ? Number(connection->number) : handle ? "unknown" : "null";
}

NwConnection& NwSimulator::OpenConnectionOf(RFC_CONNECTION_HANDLE handle,
                                            std::string_view operation, const std::string& line) {
  NwConnection* connection = connections_.Find(handle);
  std::string what;
  // The tests distinguish never issued, closed by the caller and broken by the library, so the
  // mismatch tells which misuse happened.
  if (!connection) {
    what = handle ? "a connection handle the library never issued" : "no connection handle";
  } else if (connection->state == NwConnection::State::kClosed) {
    what = "connection " + Number(connection->number) + " was closed by RfcCloseConnection";
  } else if (connection->state == NwConnection::State::kBroken) {
    what = "connection " + Number(connection->number) +
           " was closed by the library when RfcInvoke answered " + RcWord(connection->broken_by);
  }
  if (!what.empty()) ReportMismatch(line, std::string(operation) + ": " + what);
  return *connection;
}

RFC_RC NwSimulator::CloseConnection(RFC_CONNECTION_HANDLE handle, RFC_ERROR_INFO* info) {
  const std::string line = "RfcCloseConnection handle=" + DescribeConnection(handle);
  RequireErrorInfo(info, "RfcCloseConnection", line);
  NwConnection& connection = OpenConnectionOf(handle, "RfcCloseConnection", line);
  // The object stays in connections_, so later use of this handle is reported as closed instead of
  // unknown.
  connection.state = NwConnection::State::kClosed;
  Report(line, NwError{}, info, RcWord(RFC_OK));
  Pause(connection.system, "close");
  return RFC_OK;
}

// ---- Function descriptions and functions.

NwDescription& NwSimulator::DescriptionOf(const FunctionDef& function) {
  // A linear search keyed by the dictionary entry's address, so every RfcGetFunctionDesc for one
  // module, on any connection, answers the same handle.
  for (NwDescription& description : descriptions_.All()) {
    if (description.function == &function) return description;
  }
  return descriptions_.Add(NwDescription{&function, PlainFields(function)});
}

RFC_FUNCTION_DESC_HANDLE NwSimulator::GetFunctionDesc(RFC_CONNECTION_HANDLE handle,
                                                      const SAP_UC* name, RFC_ERROR_INFO* info) {
  const std::string line =
      "RfcGetFunctionDesc handle=" + DescribeConnection(handle) + " name=" + QuoteUtf16(name);
  RequireErrorInfo(info, "RfcGetFunctionDesc", line);
  // The name is checked before the connection.
  if (!name) ReportMismatch(line, "RfcGetFunctionDesc: no function module name");
  const NwConnection& connection = OpenConnectionOf(handle, "RfcGetFunctionDesc", line);
  const std::string module = NarrowText(name);
  const FunctionDef* function = FindFunction(module);
  const NwError error = DescriptionError(*connection.system, module, function);
  // DescriptionOf runs only on success, and success needs a dictionary entry, since
  // DescriptionError's first test catches a null `function`.
  NwDescription* description = error.code == RFC_OK ? &DescriptionOf(*function) : nullptr;
  Report(line, error, info, description ? "ok" : Refused(error));
  Pause(connection.system);
  return description ? Descriptions::Of(*description) : nullptr;
}

NwContainer& NwSimulator::AddPart(NwContainer& function, NwContainer::Kind kind,
                                  std::string_view name, const StructureDef& structure) {
  NwContainer part;
  part.kind = kind;
  part.function = &function;
  part.name = std::string(name);
  part.structure = &structure;
  // The span points into the StructureDef's own fields, so the dictionary entry must outlive the
  // part.
  part.fields = structure.fields;
  // Only a structure gets a record here; a table starts with no rows and reads through its current
  // row.
  if (kind == NwContainer::Kind::kStructure) part.record = InitialRecord(structure);
  NwContainer& added = containers_.Add(std::move(part));
  function.parts.push_back(&added);
  return added;
}

NwContainer& NwSimulator::NewFunction(const NwDescription& description) {
  const FunctionDef& module = *description.function;
  NwContainer function;
  function.kind = NwContainer::Kind::kFunction;
  function.name = std::string(module.name);
  // The span points into the cached description, which is never freed and whose deque element
  // never moves, so the span stays valid for the function's life.
  function.fields = description.plain_fields;
  function.number = next_function_++;
  function.description = &description;
  for (const FieldDef& field : description.plain_fields) function.record += InitialBytes(field);
  NwContainer& added = containers_.Add(std::move(function));
  // A function is its own function, and its stored address is known only after Add.
  added.function = &added;
  // Parts are added in the same order StructuresOf lists them: structured exporting parameters,
  // structured importing ones, then the tables.
  for (auto parameters : {module.exporting, module.importing}) {
    for (const ParameterDef& parameter : parameters) {
      if (parameter.structure.empty()) continue;
      AddPart(added, NwContainer::Kind::kStructure, parameter.name,
              *FindStructure(parameter.structure));
    }
  }
  for (const TableDef& table : module.tables) {
    AddPart(added, NwContainer::Kind::kTable, table.name, *FindStructure(table.structure));
  }
  return added;
}

RFC_FUNCTION_HANDLE NwSimulator::CreateFunction(RFC_FUNCTION_DESC_HANDLE handle,
                                                RFC_ERROR_INFO* info) {
  const NwDescription* description = descriptions_.Find(handle);
  const std::string line =
      "RfcCreateFunction desc=" + (description ? QuoteText(description->function->name)
                                   : handle    ? "unknown"
                                               : "null");
  RequireErrorInfo(info, "RfcCreateFunction", line);
  if (!description) {
    ReportMismatch(line, handle ? "RfcCreateFunction: a description handle the library never issued"
                                : "RfcCreateFunction: no description handle");
  }
  NwError error;
  // With tables T1 and T2 and a fail_itcreate list naming T2, the answer is "no memory for
  // internal table T2"; no function is made, and no number is drawn.
  if (std::optional<std::string> table =
          FirstNamed(ProcessLandscape().fail_itcreate, TablesOf(*description->function))) {
    error = LibraryError(RFC_MEMORY_INSUFFICIENT, "no memory for internal table " + *table);
  }
  NwContainer* function = error.code == RFC_OK ? &NewFunction(*description) : nullptr;
  Report(line, error, info, function ? Number(function->number) : Refused(error));
  // Creating a function involves no connection, so there is no system to pass to Pause.
  Pause(nullptr);
  return function ? Containers::Of(*function) : nullptr;
}

RFC_RC NwSimulator::DestroyFunction(RFC_FUNCTION_HANDLE handle, RFC_ERROR_INFO* info) {
  const std::string line = "RfcDestroyFunction " + DescribeContainer(handle);
  RequireErrorInfo(info, "RfcDestroyFunction", line);
  NwContainer& function =
      LiveOfKind(handle, NwContainer::Kind::kFunction, "RfcDestroyFunction", line);
  NwError error;
  // As long as the list names one of the module's tables, every later attempt fails the same way.
  if (std::optional<std::string> table =
          FirstNamed(ProcessLandscape().fail_itdelete, TablesOf(*function.description->function))) {
    // The function stays as it is, alive.
    error = LibraryError(RFC_ILLEGAL_STATE, "internal table " + *table + " cannot be deleted");
  } else {
    // The container stays registered, so later use of the handle is reported as destroyed;
    // swapping with empty objects releases the storage, where clear() might keep it.
    function.live = false;
    std::string().swap(function.record);
    for (NwContainer* part : function.parts) {
      std::string().swap(part->record);
      std::vector<std::string>().swap(part->rows);
    }
  }
  return Answer(line, error, info);
}

// ---- Calls.

void NwSimulator::Deliver(NwContainer& function, const SystemConfig& system) {
  const FunctionDef& module = *function.description->function;
  // Only importing plain fields are rewritten in place at their offsets; exporting fields keep
  // what the caller set.
  for (const FieldDef& field : function.fields) {
    if (!IsImporting(module, field.name)) continue;
    function.record.replace(field.offset, field.length, BuildValue(field, system));
  }
  // Every structure is rebuilt, including those of exporting parameters, and every table is
  // refilled; FillTable ends the handles of the former rows.
  for (NwContainer* part : function.parts) {
    if (part->kind == NwContainer::Kind::kTable) {
      FillTable(*part, BuildTableRows(part->name, system));
    } else {
      part->record = BuildRecord(*part->structure, system);
    }
  }
}

RFC_RC NwSimulator::Invoke(RFC_CONNECTION_HANDLE handle, RFC_FUNCTION_HANDLE function_handle,
                           RFC_ERROR_INFO* info) {
  // The name is looked up before any check, only for the journal: a handle to a container of
  // another kind shows name=null.
  const NwContainer* named = containers_.Find(function_handle);
  const bool is_function = named && named->kind == NwContainer::Kind::kFunction;
  const std::string line = "RfcInvoke handle=" + DescribeConnection(handle) + " " +
                           DescribeContainer(function_handle) +
                           " name=" + (is_function ? QuoteText(named->name) : "null");
  RequireErrorInfo(info, "RfcInvoke", line);
  NwConnection& connection = OpenConnectionOf(handle, "RfcInvoke", line);
  NwContainer& function =
      LiveOfKind(function_handle, NwContainer::Kind::kFunction, "RfcInvoke", line);
  // The outcome is looked up on the connection's system by name, so a description fetched from
  // another system lacking the module yields kMissing and CALL_FUNCTION_NOT_FOUND.
  const CallOutcome outcome = ConfiguredOutcome(*connection.system, function.name);
  NwError error;
  // Data arrives only on success; after an error the function's containers keep what they held.
  if (outcome.kind == CallOutcome::Kind::kOk) {
    Deliver(function, *connection.system);
  } else {
    error = InvokeError(outcome, function.name);
    if (ClosesConnection(error.code)) {
      connection.state = NwConnection::State::kBroken;
      connection.broken_by = error.code;
    }
  }
  Report(line, error, info, RcWord(error.code));
  Pause(connection.system, function.name);
  // RFC_OK on success, else the same code the error record and the journal show.
  return error.code;
}

}  // namespace rfcsim
