/* The C interface of SAP's NetWeaver RFC library, as far as the stand-in
 * offers it: the types, codes and records of its seventeen functions. The
 * stand-in declares them here itself, from the library's documented
 * layouts, and never takes the program's declarations: a mistake in those
 * must show against this independent copy.
 *
 * Conventions:
 * 1. Texts are UTF-16, one SAP_UC a code unit. Names passed in (fields,
 *    function modules, connection parameters) end with a NUL; RfcGetChars
 *    and RfcSetChars take a count of characters and no terminator.
 * 2. Handles are opaque pointers; NULL means none. Functions answering a
 *    handle answer NULL on failure.
 * 3. Every function that takes an RFC_ERROR_INFO* writes the whole record
 *    on every call: all zero (code RFC_OK, group OK) on success; code,
 *    group, key and message on failure. The functions answering RFC_RC
 *    answer the code they wrote.
 * 4. The caller owns what it passes. The library owns what its handles
 *    point to: a function description is cached and never destroyed; a
 *    function's structures, tables and rows go with RfcDestroyFunction.
 *    The texts of RfcGetVersion and RfcGetRcAsString are static.
 * 5. SAP_API is __stdcall on 32-bit Windows, the platform's default
 *    elsewhere.
 */
#ifndef KESTRELON_RFCSIM_NW_TYPES_H_
#define KESTRELON_RFCSIM_NW_TYPES_H_

#include <cstddef>

#if defined(_WIN32) && !defined(_WIN64)
#define SAP_API __stdcall
#else
#define SAP_API
#endif

extern "C" {

/* One UTF-16 code unit, 2 bytes on every platform (wchar_t on Windows in
 * SAP's header, which has the same layout). */
typedef char16_t SAP_UC;
typedef SAP_UC RFC_CHAR;
typedef int RFC_INT;

/* Return codes, numbered from 0. Later releases add codes at the end; the
 * type is an int, and the stand-in may answer any int a landscape names. */
enum RFC_RC : int {
  RFC_OK,
  RFC_COMMUNICATION_FAILURE,
  RFC_LOGON_FAILURE,
  RFC_ABAP_RUNTIME_FAILURE,
  RFC_ABAP_MESSAGE,
  RFC_ABAP_EXCEPTION,
  RFC_CLOSED,
  RFC_CANCELED,
  RFC_TIMEOUT,
  RFC_MEMORY_INSUFFICIENT,
  RFC_VERSION_MISMATCH,
  RFC_INVALID_PROTOCOL,
  RFC_SERIALIZATION_FAILURE,
  RFC_INVALID_HANDLE,
  RFC_RETRY,
  RFC_EXTERNAL_FAILURE,
  RFC_EXECUTED,
  RFC_NOT_FOUND,
  RFC_NOT_SUPPORTED,
  RFC_ILLEGAL_STATE,
  RFC_INVALID_PARAMETER,
  RFC_CODEPAGE_CONVERSION_FAILURE,
  RFC_CONVERSION_FAILURE,
  RFC_BUFFER_TOO_SMALL,
  RFC_TABLE_MOVE_BOF,
  RFC_TABLE_MOVE_EOF,
  RFC_START_SAPGUI_FAILURE,
  RFC_ABAP_CLASS_EXCEPTION,
  RFC_UNKNOWN_ERROR,
  RFC_AUTHORIZATION_FAILURE,
  RFC_AUTHENTICATION_FAILURE,
  RFC_CRYPTOLIB_FAILURE,
  RFC_IO_FAILURE,
  RFC_LOCKING_FAILURE
};

/* Error groups, numbered from 0. */
enum RFC_ERROR_GROUP : int {
  OK,
  ABAP_APPLICATION_FAILURE,
  ABAP_RUNTIME_FAILURE,
  LOGON_FAILURE,
  COMMUNICATION_FAILURE,
  EXTERNAL_RUNTIME_FAILURE,
  EXTERNAL_APPLICATION_FAILURE,
  EXTERNAL_AUTHORIZATION_FAILURE,
  EXTERNAL_AUTHENTICATION_FAILURE,
  CRYPTOLIB_FAILURE,
  LOCKING_FAILURE
};

/* The field types the stand-in's dictionary uses (SAP's RFCTYPE; the
 * numbers between are other types). */
enum RFCTYPE : int {
  RFCTYPE_CHAR = 0,
  RFCTYPE_DATE = 1,
  RFCTYPE_BCD = 2,
  RFCTYPE_TIME = 3,
  RFCTYPE_BYTE = 4,
  RFCTYPE_TABLE = 5,
  RFCTYPE_NUM = 6,
  RFCTYPE_FLOAT = 7,
  RFCTYPE_INT = 8,
  RFCTYPE_INT2 = 9,
  RFCTYPE_INT1 = 10,
  RFCTYPE_STRUCTURE = 17
};

/* The error record: two enums and NUL-terminated texts, no pointers, so
 * the same 1752 bytes on every platform: 4 + 4 + 2 * (128 + 512 + 21 + 2 +
 * 4 + 4 * 51) = 1750 bytes of members, padded to a multiple of the enums'
 * alignment, 4. */
struct RFC_ERROR_INFO {
  RFC_RC code;
  RFC_ERROR_GROUP group;
  SAP_UC key[128];
  SAP_UC message[512];
  SAP_UC abapMsgClass[20 + 1];
  SAP_UC abapMsgType[1 + 1];
  SAP_UC abapMsgNumber[3 + 1];
  SAP_UC abapMsgV1[50 + 1];
  SAP_UC abapMsgV2[50 + 1];
  SAP_UC abapMsgV3[50 + 1];
  SAP_UC abapMsgV4[50 + 1];
};

/* One parameter of RfcOpenConnection: two NUL-terminated texts. */
struct RFC_CONNECTION_PARAMETER {
  const SAP_UC* name;
  const SAP_UC* value;
};

/* The handles: pointers to records the caller never sees into (SAP's
 * header tags them _RFC_CONNECTION_HANDLE and so on; a tag is no part of
 * the interface). Function, structure and table handles are one type, the
 * data container. */
typedef struct RfcOpaqueConnection {
  void* handle;
} * RFC_CONNECTION_HANDLE;
typedef struct RfcOpaqueFunctionDesc {
  void* handle;
} * RFC_FUNCTION_DESC_HANDLE;
typedef struct RfcOpaqueDataContainer {
  void* handle;
} * DATA_CONTAINER_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_FUNCTION_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_STRUCTURE_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_TABLE_HANDLE;

/* The seventeen functions, as pointer types for run-time loading. */
typedef const SAP_UC*(SAP_API* RfcGetVersionFunction)(unsigned* major, unsigned* minor,
                                                      unsigned* patch);
typedef const SAP_UC*(SAP_API* RfcGetRcAsStringFunction)(RFC_RC rc);
typedef RFC_CONNECTION_HANDLE(SAP_API* RfcOpenConnectionFunction)(
    const RFC_CONNECTION_PARAMETER* parameters, unsigned count, RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcCloseConnectionFunction)(RFC_CONNECTION_HANDLE connection,
                                                    RFC_ERROR_INFO* error_info);
typedef RFC_FUNCTION_DESC_HANDLE(SAP_API* RfcGetFunctionDescFunction)(
    RFC_CONNECTION_HANDLE connection, const SAP_UC* name, RFC_ERROR_INFO* error_info);
typedef RFC_FUNCTION_HANDLE(SAP_API* RfcCreateFunctionFunction)(
    RFC_FUNCTION_DESC_HANDLE description, RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcDestroyFunctionFunction)(RFC_FUNCTION_HANDLE function,
                                                    RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcInvokeFunction)(RFC_CONNECTION_HANDLE connection,
                                           RFC_FUNCTION_HANDLE function,
                                           RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcSetCharsFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                             const RFC_CHAR* value, unsigned value_chars,
                                             RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetCharsFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                             RFC_CHAR* buffer, unsigned buffer_chars,
                                             RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetStringFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                              SAP_UC* buffer, unsigned buffer_chars,
                                              unsigned* string_length, RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetIntFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                           RFC_INT* value, RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetStructureFunction)(DATA_CONTAINER_HANDLE container,
                                                 const SAP_UC* name,
                                                 RFC_STRUCTURE_HANDLE* structure,
                                                 RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetTableFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                             RFC_TABLE_HANDLE* table, RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcGetRowCountFunction)(RFC_TABLE_HANDLE table, unsigned* row_count,
                                                RFC_ERROR_INFO* error_info);
typedef RFC_RC(SAP_API* RfcMoveToFunction)(RFC_TABLE_HANDLE table, unsigned index,
                                           RFC_ERROR_INFO* error_info);
typedef RFC_STRUCTURE_HANDLE(SAP_API* RfcGetCurrentRowFunction)(RFC_TABLE_HANDLE table,
                                                                RFC_ERROR_INFO* error_info);

}  // extern "C"

// The layouts, as the library has them on 64-bit and 32-bit hosts alike.
static_assert(sizeof(SAP_UC) == 2);
static_assert(sizeof(RFC_RC) == 4 && sizeof(RFC_ERROR_GROUP) == 4 && sizeof(RFCTYPE) == 4);
static_assert(sizeof(RFC_ERROR_INFO) == 1752 && alignof(RFC_ERROR_INFO) == 4);
static_assert(offsetof(RFC_ERROR_INFO, code) == 0 && offsetof(RFC_ERROR_INFO, group) == 4 &&
              offsetof(RFC_ERROR_INFO, key) == 8 && offsetof(RFC_ERROR_INFO, message) == 264 &&
              offsetof(RFC_ERROR_INFO, abapMsgClass) == 1288 &&
              offsetof(RFC_ERROR_INFO, abapMsgType) == 1330 &&
              offsetof(RFC_ERROR_INFO, abapMsgNumber) == 1334 &&
              offsetof(RFC_ERROR_INFO, abapMsgV1) == 1342 &&
              offsetof(RFC_ERROR_INFO, abapMsgV2) == 1444 &&
              offsetof(RFC_ERROR_INFO, abapMsgV3) == 1546 &&
              offsetof(RFC_ERROR_INFO, abapMsgV4) == 1648);
// Two pointers: 16 bytes aligned to 8 on 64-bit hosts, 8 aligned to 4 on
// 32-bit ones.
static_assert(sizeof(void*) == 8 ? sizeof(RFC_CONNECTION_PARAMETER) == 16 &&
                                       alignof(RFC_CONNECTION_PARAMETER) == 8 &&
                                       offsetof(RFC_CONNECTION_PARAMETER, value) == 8
                                 : sizeof(RFC_CONNECTION_PARAMETER) == 8 &&
                                       alignof(RFC_CONNECTION_PARAMETER) == 4 &&
                                       offsetof(RFC_CONNECTION_PARAMETER, value) == 4);
static_assert(offsetof(RFC_CONNECTION_PARAMETER, name) == 0);
static_assert(sizeof(RFC_CONNECTION_HANDLE) == sizeof(void*) &&
              sizeof(DATA_CONTAINER_HANDLE) == sizeof(void*));

#endif  // KESTRELON_RFCSIM_NW_TYPES_H_
