/* The C interface of SAP's NetWeaver RFC library as this program uses it.
 *
 * The program loads the library at run time (sapnwrfc.dll on a Windows PRTG
 * probe, libsapnwrfc.so elsewhere, or the stand-in of rfcsim/ in tests) and
 * resolves the functions declared here by name. Only these records cross
 * the boundary; their layouts are checked below.
 *
 * Conventions of the library:
 * 1. Every function uses RFC_CALL: stdcall on 32-bit Windows, the
 *    platform's default elsewhere. The exports carry plain names.
 * 2. Texts are UTF-16 code units in the host's byte order (SAP_UC), never
 *    the four-byte wchar_t of Linux. Names passed in are zero-terminated;
 *    fixed-length getters fill a buffer without a terminator.
 * 3. Every function with an error record fills it, and may write it whole;
 *    functions answering RFC_RC answer the code they put into the record.
 *    Functions answering a handle answer NULL on failure.
 * 4. Handles are opaque pointers; a function description belongs to the
 *    library's cache and is never destroyed by the caller; structure, table
 *    and row handles belong to the function container they came from.
 * 5. After RfcInvoke answers RFC_COMMUNICATION_FAILURE,
 *    RFC_ABAP_RUNTIME_FAILURE or RFC_ABAP_MESSAGE the library has closed
 *    the connection itself; its handle must not be used again.
 */
#ifndef KESTRELON_RFC_NWRFC_INTERFACE_H_
#define KESTRELON_RFC_NWRFC_INTERFACE_H_

#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

#include "rfc/rfc_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 code unit. */
typedef char16_t SAP_UC;

/* RFC_RC: sequential from 0; later patch levels add codes at the end, so
 * the enum takes every 32-bit value, not only those named here. */
typedef enum : int32_t {
  RFC_OK = 0,
  RFC_COMMUNICATION_FAILURE = 1,
  RFC_LOGON_FAILURE = 2,
  RFC_ABAP_RUNTIME_FAILURE = 3,
  RFC_ABAP_MESSAGE = 4,
  RFC_ABAP_EXCEPTION = 5,
  RFC_CLOSED = 6,
  RFC_CANCELED = 7,
  RFC_TIMEOUT = 8,
  RFC_MEMORY_INSUFFICIENT = 9,
  RFC_VERSION_MISMATCH = 10,
  RFC_INVALID_PROTOCOL = 11,
  RFC_SERIALIZATION_FAILURE = 12,
  RFC_INVALID_HANDLE = 13,
  RFC_RETRY = 14,
  RFC_EXTERNAL_FAILURE = 15,
  RFC_EXECUTED = 16,
  RFC_NOT_FOUND = 17,
  RFC_NOT_SUPPORTED = 18,
  RFC_ILLEGAL_STATE = 19,
  RFC_INVALID_PARAMETER = 20,
  RFC_CODEPAGE_CONVERSION_FAILURE = 21,
  RFC_CONVERSION_FAILURE = 22,
  RFC_BUFFER_TOO_SMALL = 23,
  RFC_TABLE_MOVE_BOF = 24,
  RFC_TABLE_MOVE_EOF = 25,
  RFC_START_SAPGUI_FAILURE = 26,
  RFC_ABAP_CLASS_EXCEPTION = 27,
  RFC_UNKNOWN_ERROR = 28,
  RFC_AUTHORIZATION_FAILURE = 29,
  RFC_AUTHENTICATION_FAILURE = 30,
  RFC_CRYPTOLIB_FAILURE = 31,
  RFC_IO_FAILURE = 32,
  RFC_LOCKING_FAILURE = 33
} RFC_RC;

/* RFC_ERROR_GROUP: sequential from 0 (0 none, 1 ABAP application failure,
 * 2 ABAP runtime failure, 3 logon failure, 4 communication failure, 5 the
 * library's own runtime failure, ...); later patch levels add groups. */
typedef int32_t RFC_ERROR_GROUP;

/* The error record of every call: zero-terminated UTF-16 texts. */
typedef struct RFC_ERROR_INFO {
  RFC_RC code;
  RFC_ERROR_GROUP group;
  SAP_UC key[128];
  SAP_UC message[512];
  SAP_UC abapMsgClass[21];
  SAP_UC abapMsgType[2];
  SAP_UC abapMsgNumber[4];
  SAP_UC abapMsgV1[51];
  SAP_UC abapMsgV2[51];
  SAP_UC abapMsgV3[51];
  SAP_UC abapMsgV4[51];
} RFC_ERROR_INFO;

/* One logon parameter of RfcOpenConnection: zero-terminated texts. */
typedef struct RFC_CONNECTION_PARAMETER {
  const SAP_UC* name;
  const SAP_UC* value;
} RFC_CONNECTION_PARAMETER;

/* The handles: pointers the library hands out. Function, structure and
 * table handles are one type, a data container. */
typedef struct RfcNwConnection* RFC_CONNECTION_HANDLE;
typedef struct RfcNwFunctionDesc* RFC_FUNCTION_DESC_HANDLE;
typedef struct RfcNwDataContainer* DATA_CONTAINER_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_FUNCTION_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_STRUCTURE_HANDLE;
typedef DATA_CONTAINER_HANDLE RFC_TABLE_HANDLE;

typedef int32_t RFC_INT;

/* The functions, as pointer types for run-time loading. */
typedef const SAP_UC*(RFC_CALL* RfcGetVersionFunction)(unsigned* major, unsigned* minor,
                                                       unsigned* patch);
typedef RFC_CONNECTION_HANDLE(RFC_CALL* RfcOpenConnectionFunction)(
    const RFC_CONNECTION_PARAMETER* parameters, unsigned count, RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcCloseConnectionFunction)(RFC_CONNECTION_HANDLE connection,
                                                     RFC_ERROR_INFO* error_info);
typedef RFC_FUNCTION_DESC_HANDLE(RFC_CALL* RfcGetFunctionDescFunction)(
    RFC_CONNECTION_HANDLE connection, const SAP_UC* name, RFC_ERROR_INFO* error_info);
typedef RFC_FUNCTION_HANDLE(RFC_CALL* RfcCreateFunctionFunction)(
    RFC_FUNCTION_DESC_HANDLE description, RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcDestroyFunctionFunction)(RFC_FUNCTION_HANDLE function,
                                                     RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcInvokeFunction)(RFC_CONNECTION_HANDLE connection,
                                            RFC_FUNCTION_HANDLE function,
                                            RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcSetCharsFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                              const SAP_UC* value, unsigned value_length,
                                              RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetCharsFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                              SAP_UC* buffer, unsigned buffer_length,
                                              RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetStringFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                               SAP_UC* buffer, unsigned buffer_length,
                                               unsigned* string_length, RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetIntFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                            RFC_INT* value, RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetStructureFunction)(DATA_CONTAINER_HANDLE container,
                                                  const SAP_UC* name,
                                                  RFC_STRUCTURE_HANDLE* structure,
                                                  RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetTableFunction)(DATA_CONTAINER_HANDLE container, const SAP_UC* name,
                                              RFC_TABLE_HANDLE* table, RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcGetRowCountFunction)(RFC_TABLE_HANDLE table, unsigned* rows,
                                                 RFC_ERROR_INFO* error_info);
typedef RFC_RC(RFC_CALL* RfcMoveToFunction)(RFC_TABLE_HANDLE table, unsigned index,
                                            RFC_ERROR_INFO* error_info);
typedef RFC_STRUCTURE_HANDLE(RFC_CALL* RfcGetCurrentRowFunction)(RFC_TABLE_HANDLE table,
                                                                 RFC_ERROR_INFO* error_info);

#ifdef __cplusplus
}

#include <cstddef>

/* The layouts of the library's records, the same in every build of it. */
static_assert(sizeof(SAP_UC) == 2, "SAP_UC is one UTF-16 code unit");
static_assert(sizeof(RFC_RC) == 4 && sizeof(RFC_ERROR_GROUP) == 4, "enums are 4 bytes");
static_assert(sizeof(RFC_ERROR_INFO) == 1752 && alignof(RFC_ERROR_INFO) == 4,
              "RFC_ERROR_INFO is 1752 bytes");
static_assert(offsetof(RFC_ERROR_INFO, key) == 8 && offsetof(RFC_ERROR_INFO, message) == 264 &&
                  offsetof(RFC_ERROR_INFO, abapMsgClass) == 1288 &&
                  offsetof(RFC_ERROR_INFO, abapMsgType) == 1330 &&
                  offsetof(RFC_ERROR_INFO, abapMsgNumber) == 1334 &&
                  offsetof(RFC_ERROR_INFO, abapMsgV1) == 1342 &&
                  offsetof(RFC_ERROR_INFO, abapMsgV4) == 1648,
              "RFC_ERROR_INFO's members lie where the library writes them");
static_assert(sizeof(RFC_CONNECTION_PARAMETER) == 2 * sizeof(void*) &&
                  offsetof(RFC_CONNECTION_PARAMETER, value) == sizeof(void*),
              "RFC_CONNECTION_PARAMETER is two pointers");
static_assert(sizeof(RFC_CONNECTION_HANDLE) == sizeof(void*) &&
                  sizeof(DATA_CONTAINER_HANDLE) == sizeof(void*),
              "handles are pointers");
#endif

#endif /* KESTRELON_RFC_NWRFC_INTERFACE_H_ */
