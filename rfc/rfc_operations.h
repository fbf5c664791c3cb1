// What the measurement needs of an RFC library: one table of operations.
//
// The program measures a system through whichever library a probe has. Each
// library implements this table with its own calls; everything above it
// (the run, the outcome rule, the sizes, the output) works on the records
// below and never sees a library's own records or handles.
//
// What an implementation must provide:
// - InstallEnvironment: make `handler` the function the library calls when
//   it meets an error of its own (a library without such a handler reports
//   those errors through the operation that met them instead).
// - Open: open one connection from the profile's values, or through the
//   destination file "SapRfc." + destination when the working directory
//   holds one; it keeps the connection for the calls and Close. A connection
//   not opened answers false, with the text of the error document when the
//   open was refused before the library was asked or the library tells why.
// - CallCpuAll, CallSystemInfo, CallDb4Info: call GET_CPU_ALL (LOCAL_REMOTE
//   "LOCAL ", a blank LOGICAL_DESTINATION), RFC_SYSTEM_INFO and
//   DB02_DB4_GET_INFO on the open connection and hand back the outcome (the
//   return codes of the classic library: 0 success, 1 failure, 2 exception,
//   3 system exception, any other value another failure; the exception's
//   name on 2 and 3) and, on success, the record decoded as described below.
//   Texts are the field's characters up to its length or a zero byte,
//   trailing blanks kept; packed numbers are written as PackedToText writes
//   them: "+" or "-", the digits with leading zeros, a "." before the
//   decimals; an empty text when the field holds no packed number.
// - Close: close the open connection, if one stands open.
// - LastError: the library's last error in the four texts of the classic
//   error record; ReleaseAfterFailure: what the library needs before the
//   process ends after such an error.
// - FailureRemark: what follows the message of a failed step, telling why:
//   the classic library's trace file remark, or " - " and the message of
//   the NetWeaver library's error record of the failed call.
// A failure of the library's local services (tables, structures) is
// reported through the handler given to InstallEnvironment's caller and
// ends the process; an implementation never returns from one.
#ifndef KESTRELON_RFC_RFC_OPERATIONS_H_
#define KESTRELON_RFC_RFC_OPERATIONS_H_

#include <cstdint>
#include <string>

#include "base/host_files.h"
#include "profile/system_profile.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_interface.h"

/// How a call of a function module ended.
struct CallOutcome {
  int code = 0;           // the library's return code; 0 is success
  std::string exception;  // the exception's name on codes 2 and 3
};

/// GET_CPU_ALL's importing values, received and not evaluated.
struct CpuAllRecord {
  std::int32_t ACTIVEFLAG = 0;
  std::int32_t DETAILSCOLL = 0;
  std::int32_t DETAILSMODE = 0;
  std::int32_t DETAILSREQI = 0;
  std::string F_CPU_ALL_READ;
  std::int32_t INTERVAL = 0;
  std::int32_t LASTCOLLINT = 0;
  std::string LASTCOLLWRT;
  std::int32_t NORMCOLLINT = 0;
  std::string OP_SYSTEM;
  std::uint32_t rows = 0;  // rows of TF_CPU_ALL read
};

/// The fields of RFC_SYSTEM_INFO's RFCSI_EXPORT that the program uses.
struct RfcsiRecord {
  std::string RFCHOST;   // the application server's host, 8 characters
  std::string RFCDBSYS;  // the database system, 10 characters
  /// The system's local time's difference from UTC in seconds, east
  /// positive, as text (6 characters); without summer time.
  std::string RFCTZONE;
  std::string RFCDAYST;  // "X" while summer time is in force (1 character)
};

/// DB02_DB4_GET_INFO's database overview DB02_DISPLAYED_INFO (DB02INFDB4),
/// every field, and its API_QWCRSSTS_RC.
struct Db4InfoRecord {
  std::int32_t API_QWCRSSTS_RC = 0;
  std::string DBSYS;
  std::string FS_A_DATE;
  std::string FS_A_TIME;
  std::string SYSID;
  std::int32_t TAB_CNT = 0;
  std::int32_t CST_CNT = 0;
  std::int32_t IDX_CNT = 0;
  std::string TAB_SIZE;  // packed, KByte
  std::string CST_SIZE;
  std::string IDX_SIZE;
  std::int32_t TAB_MIS_DB = 0;
  std::int32_t CST_MIS_DB = 0;
  std::int32_t IDX_MIS_DB = 0;
  std::int32_t VIE_MIS_DB = 0;
  std::int32_t TAB_MIS_DD = 0;
  std::int32_t IDX_MIS_DD = 0;
  std::int32_t CST_MIS_DD = 0;
  std::int32_t VIE_MIS_DD = 0;
  std::string SYS_ASP_P;  // packed, 5 decimals: share of the system ASP in use
  std::string SYS_ASP_S;  // packed, 1 decimal
  std::string ASP_TOT_S;  // packed, 1 decimal

  bool operator==(const Db4InfoRecord&) const = default;
};

/// A function module's outcome and, when it succeeded, its record.
template <typename Record>
struct FunctionResult {
  CallOutcome outcome;
  Record record;
};

/// Whether a connection was opened; `refusal` is the error document's text
/// when the open was refused before the library was asked or the library
/// told why it refused, else empty.
struct OpenResult {
  bool opened = false;
  std::string refusal;
};

class RfcOperations {
 public:
  virtual ~RfcOperations() = default;

  virtual void InstallEnvironment(RfcErrorHandler handler) = 0;
  virtual OpenResult Open(const ConnectionParameters& profile,
                          const ConnectionContext& context) = 0;
  virtual FunctionResult<CpuAllRecord> CallCpuAll() = 0;
  virtual FunctionResult<RfcsiRecord> CallSystemInfo() = 0;
  virtual FunctionResult<Db4InfoRecord> CallDb4Info() = 0;
  virtual void Close() = 0;
  virtual RfcErrorInfo LastError() = 0;
  virtual void ReleaseAfterFailure() = 0;
  virtual std::string FailureRemark(const PathMap& paths) = 0;
};

#endif  // KESTRELON_RFC_RFC_OPERATIONS_H_
