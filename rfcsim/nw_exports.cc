// The seventeen functions of the NetWeaver library that the stand-in
// offers, exported with C linkage and SAP_API under exactly their names;
// nothing else of the library is visible outside it. Each forwards to the
// process's NwSimulator.
#include <cstdint>
#include <type_traits>

#include "rfcsim/dictionary.h"
#include "rfcsim/nw_simulator.h"
#include "rfcsim/nw_types.h"

#if defined(_WIN32)
// On Windows each function marked this way enters the DLL's export table, and a caller can find it
// by its unmangled name.
#define RFCSIM_EXPORT __declspec(dllexport)
#else
// On other platforms this marks each function as visible in the shared object's dynamic symbols,
// whatever the default visibility of the build.
#define RFCSIM_EXPORT __attribute__((visibility("default")))
#endif

using rfcsim::NwSimulator;

extern "C" {

// Every export only forwards to the one simulator that Get returns; argument checks, journaling
// and writing the error record all happen inside NwSimulator.
RFCSIM_EXPORT const SAP_UC* SAP_API RfcGetVersion(unsigned* major, unsigned* minor,
                                                  unsigned* patch) {
  return NwSimulator::Get().GetVersion(major, minor, patch);
}

RFCSIM_EXPORT const SAP_UC* SAP_API RfcGetRcAsString(RFC_RC rc) {
  return NwSimulator::Get().GetRcAsString(rc);
}

// Returns a null handle on failure; count tells how many entries of the parameters array are read.
RFCSIM_EXPORT RFC_CONNECTION_HANDLE SAP_API RfcOpenConnection(
    const RFC_CONNECTION_PARAMETER* parameters, unsigned count, RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().OpenConnection(parameters, count, error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcCloseConnection(RFC_CONNECTION_HANDLE connection,
                                                RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().CloseConnection(connection, error_info);
}

RFCSIM_EXPORT RFC_FUNCTION_DESC_HANDLE SAP_API RfcGetFunctionDesc(RFC_CONNECTION_HANDLE connection,
                                                                  const SAP_UC* name,
                                                                  RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetFunctionDesc(connection, name, error_info);
}

RFCSIM_EXPORT RFC_FUNCTION_HANDLE SAP_API RfcCreateFunction(RFC_FUNCTION_DESC_HANDLE description,
                                                            RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().CreateFunction(description, error_info);
}

// Destroying a function makes every container handle that came from it report as gone on later
// use.
RFCSIM_EXPORT RFC_RC SAP_API RfcDestroyFunction(RFC_FUNCTION_HANDLE function,
                                                RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().DestroyFunction(function, error_info);
}

// Invoking refills the function's tables, so row handles obtained before the call are rejected
// afterwards.
RFCSIM_EXPORT RFC_RC SAP_API RfcInvoke(RFC_CONNECTION_HANDLE connection,
                                       RFC_FUNCTION_HANDLE function, RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().Invoke(connection, function, error_info);
}

// value_chars counts UTF-16 units and the value need not be terminated; the value is blank-padded
// to the field.
RFCSIM_EXPORT RFC_RC SAP_API RfcSetChars(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                         const RFC_CHAR* value, unsigned value_chars,
                                         RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().SetChars(container, name, value, value_chars, error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcGetChars(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                         RFC_CHAR* buffer, unsigned buffer_chars,
                                         RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetChars(container, name, buffer, buffer_chars, error_info);
}

// string_length receives the length of the text without its terminator, even when the buffer turns
// out too small.
RFCSIM_EXPORT RFC_RC SAP_API RfcGetString(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                          SAP_UC* buffer, unsigned buffer_chars,
                                          unsigned* string_length, RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetString(container, name, buffer, buffer_chars, string_length,
                                      error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcGetInt(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                       RFC_INT* value, RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetInt(container, name, value, error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcGetStructure(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                             RFC_STRUCTURE_HANDLE* structure,
                                             RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetStructure(container, name, structure, error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcGetTable(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                         RFC_TABLE_HANDLE* table, RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetTable(container, name, table, error_info);
}

RFCSIM_EXPORT RFC_RC SAP_API RfcGetRowCount(RFC_TABLE_HANDLE table, unsigned* row_count,
                                            RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetRowCount(table, row_count, error_info);
}

// index counts from 0; an index at or past the row count answers RFC_TABLE_MOVE_EOF and leaves the
// current row unchanged.
RFCSIM_EXPORT RFC_RC SAP_API RfcMoveTo(RFC_TABLE_HANDLE table, unsigned index,
                                       RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().MoveTo(table, index, error_info);
}

// Returns null when the table has no current row; repeated calls at the same index return the same
// handle.
RFCSIM_EXPORT RFC_STRUCTURE_HANDLE SAP_API RfcGetCurrentRow(RFC_TABLE_HANDLE table,
                                                            RFC_ERROR_INFO* error_info) {
  return NwSimulator::Get().GetCurrentRow(table, error_info);
}

}  // extern "C"

// Each export has exactly the type nw_types.h declares for it.
static_assert(std::is_same_v<decltype(&RfcGetVersion), RfcGetVersionFunction>);
// A signature that drifts from its function pointer type stops the build, instead of a caller that
// loads the symbol calling it through the wrong type.
static_assert(std::is_same_v<decltype(&RfcGetRcAsString), RfcGetRcAsStringFunction>);
static_assert(std::is_same_v<decltype(&RfcOpenConnection), RfcOpenConnectionFunction>);
static_assert(std::is_same_v<decltype(&RfcCloseConnection), RfcCloseConnectionFunction>);
static_assert(std::is_same_v<decltype(&RfcGetFunctionDesc), RfcGetFunctionDescFunction>);
static_assert(std::is_same_v<decltype(&RfcCreateFunction), RfcCreateFunctionFunction>);
static_assert(std::is_same_v<decltype(&RfcDestroyFunction), RfcDestroyFunctionFunction>);
static_assert(std::is_same_v<decltype(&RfcInvoke), RfcInvokeFunction>);
static_assert(std::is_same_v<decltype(&RfcSetChars), RfcSetCharsFunction>);
static_assert(std::is_same_v<decltype(&RfcGetChars), RfcGetCharsFunction>);
static_assert(std::is_same_v<decltype(&RfcGetString), RfcGetStringFunction>);
static_assert(std::is_same_v<decltype(&RfcGetInt), RfcGetIntFunction>);
static_assert(std::is_same_v<decltype(&RfcGetStructure), RfcGetStructureFunction>);
static_assert(std::is_same_v<decltype(&RfcGetTable), RfcGetTableFunction>);
static_assert(std::is_same_v<decltype(&RfcGetRowCount), RfcGetRowCountFunction>);
static_assert(std::is_same_v<decltype(&RfcMoveTo), RfcMoveToFunction>);
static_assert(std::is_same_v<decltype(&RfcGetCurrentRow), RfcGetCurrentRowFunction>);

// The dictionary numbers its types as RFCTYPE does.
constexpr bool SameType(uint32_t code, RFCTYPE type) { return code == static_cast<uint32_t>(type); }
// These equalities let FindField cast a dictionary type to int and compare it directly with the
// RFCTYPE constants in IsText, ReadInt and TypeName.
static_assert(
    SameType(rfcsim::kTypeChar, RFCTYPE_CHAR) && SameType(rfcsim::kTypeDate, RFCTYPE_DATE) &&
    SameType(rfcsim::kTypePacked, RFCTYPE_BCD) && SameType(rfcsim::kTypeTime, RFCTYPE_TIME) &&
    SameType(rfcsim::kTypeBytes, RFCTYPE_BYTE) && SameType(rfcsim::kTypeNumeric, RFCTYPE_NUM) &&
    SameType(rfcsim::kTypeFloat, RFCTYPE_FLOAT) && SameType(rfcsim::kTypeInt, RFCTYPE_INT) &&
    SameType(rfcsim::kTypeInt2, RFCTYPE_INT2) && SameType(rfcsim::kTypeInt1, RFCTYPE_INT1));
