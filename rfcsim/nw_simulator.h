// The simulated landscape behind the NetWeaver library's functions. One
// NwSimulator per process holds the connections, the cached function
// descriptions and the data containers it handed out, and does what each
// function does over the process's landscape (behaviour.h), the same
// systems the classic stand-in simulates; nw_exports.cc forwards the C
// functions to it. nw_simulator.cc holds the connections, the descriptions,
// the functions and RfcInvoke; nw_containers.cc the getters, the setter and
// the tables.
//
// Every function first checks what it was passed and ends the process on a
// mismatch (ReportMismatch), then does its work, writes the whole error
// record, journals the call, and waits the configured delay before it
// answers.
#ifndef KESTRELON_RFCSIM_NW_SIMULATOR_H_
#define KESTRELON_RFCSIM_NW_SIMULATOR_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rfcsim/nw_error_info.h"
#include "rfcsim/nw_objects.h"
#include "rfcsim/nw_types.h"

namespace rfcsim {

/// A field that a getter or setter names in its container's record, or a
/// structure or table of a function.
struct NwField {
  std::string name;
  int type = RFCTYPE_CHAR;        // RFCTYPE_STRUCTURE or RFCTYPE_TABLE for a part
  const FieldDef* def = nullptr;  // a field of the record
  std::string* record = nullptr;  // the record it lies in
  NwContainer* part = nullptr;    // a structure or table
};

class NwSimulator {
 public:
  /// The simulator of the process; its first use reads the landscape.
  static NwSimulator& Get();

  RFC_CONNECTION_HANDLE OpenConnection(const RFC_CONNECTION_PARAMETER* parameters, unsigned count,
                                       RFC_ERROR_INFO* info);
  RFC_RC CloseConnection(RFC_CONNECTION_HANDLE handle, RFC_ERROR_INFO* info);
  RFC_FUNCTION_DESC_HANDLE GetFunctionDesc(RFC_CONNECTION_HANDLE handle, const SAP_UC* name,
                                           RFC_ERROR_INFO* info);
  RFC_FUNCTION_HANDLE CreateFunction(RFC_FUNCTION_DESC_HANDLE description, RFC_ERROR_INFO* info);
  RFC_RC DestroyFunction(RFC_FUNCTION_HANDLE function, RFC_ERROR_INFO* info);
  RFC_RC Invoke(RFC_CONNECTION_HANDLE handle, RFC_FUNCTION_HANDLE function, RFC_ERROR_INFO* info);

  RFC_RC SetChars(DATA_CONTAINER_HANDLE container, const SAP_UC* name, const RFC_CHAR* value,
                  unsigned value_chars, RFC_ERROR_INFO* info);
  RFC_RC GetChars(DATA_CONTAINER_HANDLE container, const SAP_UC* name, RFC_CHAR* buffer,
                  unsigned buffer_chars, RFC_ERROR_INFO* info);
  RFC_RC GetString(DATA_CONTAINER_HANDLE container, const SAP_UC* name, SAP_UC* buffer,
                   unsigned buffer_chars, unsigned* string_length, RFC_ERROR_INFO* info);
  RFC_RC GetInt(DATA_CONTAINER_HANDLE container, const SAP_UC* name, RFC_INT* value,
                RFC_ERROR_INFO* info);
  RFC_RC GetStructure(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                      RFC_STRUCTURE_HANDLE* structure, RFC_ERROR_INFO* info);
  RFC_RC GetTable(DATA_CONTAINER_HANDLE container, const SAP_UC* name, RFC_TABLE_HANDLE* table,
                  RFC_ERROR_INFO* info);
  RFC_RC GetRowCount(RFC_TABLE_HANDLE table, unsigned* row_count, RFC_ERROR_INFO* info);
  RFC_RC MoveTo(RFC_TABLE_HANDLE table, unsigned index, RFC_ERROR_INFO* info);
  RFC_STRUCTURE_HANDLE GetCurrentRow(RFC_TABLE_HANDLE table, RFC_ERROR_INFO* info);

  /// 7500, 0, 0, and a text that names the stand-in.
  const SAP_UC* GetVersion(unsigned* major, unsigned* minor, unsigned* patch);
  const SAP_UC* GetRcAsString(RFC_RC code);

 private:
  using Connections = Issued<NwConnection, RFC_CONNECTION_HANDLE>;
  using Descriptions = Issued<NwDescription, RFC_FUNCTION_DESC_HANDLE>;
  using Containers = Issued<NwContainer, DATA_CONTAINER_HANDLE>;

  NwSimulator() = default;

  // ---- nw_simulator.cc
  // Logs on with the parameters (names in capitals, the later of two
  // alike): answers the new connection, or nullptr with *error set; *system
  // tells the system the open addressed, if any.
  NwConnection* Logon(const std::map<std::string, std::string>& parameters,
                      const SystemConfig** system, NwError* error);
  std::string DescribeConnection(RFC_CONNECTION_HANDLE handle) const;
  // The open connection of a handle; any other handle is a mismatch.
  NwConnection& OpenConnectionOf(RFC_CONNECTION_HANDLE handle, std::string_view operation,
                                 const std::string& line);
  NwDescription& DescriptionOf(const FunctionDef& function);
  NwContainer& NewFunction(const NwDescription& description);
  NwContainer& AddPart(NwContainer& function, NwContainer::Kind kind, std::string_view name,
                       const StructureDef& structure);
  // Fills a function's importing parameters, structures and tables with
  // what `system` sends.
  void Deliver(NwContainer& function, const SystemConfig& system);

  // ---- nw_containers.cc
  std::string DescribeContainer(DATA_CONTAINER_HANDLE handle) const;
  // The live container of a handle; a null, never issued or destroyed
  // handle is a mismatch.
  NwContainer& LiveContainer(DATA_CONTAINER_HANDLE handle, std::string_view operation,
                             const std::string& line);
  // The same, and a container of another kind than `kind` is a mismatch
  // too.
  NwContainer& LiveOfKind(DATA_CONTAINER_HANDLE handle, NwContainer::Kind kind,
                          std::string_view operation, const std::string& line);
  // The start of a getter's or setter's journal line: the operation, the
  // container and the name.
  std::string FieldLine(std::string_view operation, DATA_CONTAINER_HANDLE handle,
                        const SAP_UC* name) const;
  // The steps of every getter and setter: the checks (an error record, a
  // name, a place for the value, `place`, and a live container), then the
  // field, then `use(field)`; answers what failed.
  template <typename Use>
  NwError UseField(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, bool place,
                   std::string_view operation, const std::string& line, const RFC_ERROR_INFO* info,
                   Use use);
  // RfcGetStructure and RfcGetTable: the handle of a part of type `type`.
  RFC_RC GetPart(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, int type,
                 std::string_view operation, DATA_CONTAINER_HANDLE* part, RFC_ERROR_INFO* info);
  // Finds the field `name` of the container into *field; on failure sets
  // *error (an unknown name, a table without a current row).
  static bool FindField(NwContainer& container, const SAP_UC* name, NwField* field, NwError* error);
  // Refills a table, ending the row handles of its former rows.
  static void FillTable(NwContainer& table, std::vector<std::string> rows);
  NwContainer& RowHandle(NwContainer& table);

  Connections connections_;
  Descriptions descriptions_;
  Containers containers_;
  int next_connection_ = 1;
  int next_function_ = 1;
};

/// Writes the whole record for `error` and journals `line` with " -> "
/// and `result`.
void Report(const std::string& line, const NwError& error, RFC_ERROR_INFO* info,
            const std::string& result);

/// The journal's result of a function that answers a handle when it
/// answered NULL: "null" and the code's word.
std::string Refused(const NwError& error);

/// Reports a function answering RFC_RC: the result is the code's word and
/// `more`; then waits the landscape's delay and answers the code.
RFC_RC Answer(const std::string& line, const NwError& error, RFC_ERROR_INFO* info,
              const std::string& more = {});

/// A passed UTF-16 name or text as the journal shows it: converted to the
/// 8-bit code page, then quoted as QuoteText quotes; null for a null pointer.
std::string QuoteUtf16(const SAP_UC* text);

/// Ends the process with a mismatch unless `info` is given: every function
/// with an error record needs one.
void RequireErrorInfo(const RFC_ERROR_INFO* info, std::string_view operation,
                      const std::string& line);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_NW_SIMULATOR_H_
