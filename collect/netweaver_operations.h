// The table of RFC operations on SAP's NetWeaver RFC library
// (sapnwrfc.dll): RfcOpenConnection, the three function modules each through
// its function description, a function container and RfcInvoke, and
// RfcCloseConnection.
//
// The library describes the function modules itself; nothing is installed
// and no table created. The fields are read by name into the same records
// the classic library delivers (texts with RfcGetChars, integers with
// RfcGetInt, packed numbers with RfcGetString, turned into PackedToText's
// form), so that everything after the call is shared. The library has no
// error handler: a failure of its local services (a description or a
// container that cannot be made, a field the system's structure lacks, no
// memory) goes to the failure report with the error record's facts, and
// ends the process.
#ifndef KESTRELON_COLLECT_NETWEAVER_OPERATIONS_H_
#define KESTRELON_COLLECT_NETWEAVER_OPERATIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/function_call.h"
#include "rfc/nwrfc_interface.h"
#include "rfc/rfc_library.h"
#include "rfc/rfc_operations.h"

/// A call's outcome in the classic library's codes, which the outcome rule
/// judges: RFC_ABAP_EXCEPTION is an exception (2) named by the record's
/// key; RFC_ABAP_RUNTIME_FAILURE and RFC_ABAP_MESSAGE a system exception
/// (3); RFC_COMMUNICATION_FAILURE a failure (1); any other code another
/// failure (4).
CallOutcome NwCallOutcome(const RFC_ERROR_INFO& error);

/// Whether the library has closed the connection after a call that ended
/// with `code`: after a communication failure, a runtime failure or an ABAP
/// message. Its handle must not be used again, not even to close it.
bool NwClosesConnection(int code);

class NetWeaverOperations final : public RfcOperations {
 public:
  /// `call` supplies the run log, the paths, the failure report and the
  /// progress; its classic session and structures stay unused.
  NetWeaverOperations(const NwRfcLibrary& library, const CallContext& call);

  /// Nothing: the library has no error handler.
  void InstallEnvironment(RfcErrorHandler handler) override;
  /// A profile whose Mode is "R/2" is refused with Error 1116; an open the
  /// library refuses answers Error 1011 with " - " and the record's message.
  OpenResult Open(const ConnectionParameters& profile, const ConnectionContext& context) override;
  /// The rows of TF_CPU_ALL are counted and each one is visited, not
  /// evaluated.
  FunctionResult<CpuAllRecord> CallCpuAll() override;
  FunctionResult<RfcsiRecord> CallSystemInfo() override;
  FunctionResult<Db4InfoRecord> CallDb4Info() override;
  /// Closes the connection unless the library closed it already.
  void Close() override;
  /// The record of the failure being reported: key, the code's name,
  /// message and the group's name.
  RfcErrorInfo LastError() override;
  /// Closes a connection still open, so that the system frees its session.
  void ReleaseAfterFailure() override;
  /// " - " and the message of the last call's record when that call failed,
  /// else nothing: this library writes no trace file to point to.
  std::string FailureRemark(const PathMap& paths) override;

 private:
  // The container of `module`, made from its description; nullptr when the
  // description could not be had for a reason of the system (the module is
  // missing, the connection broke), with `outcome` telling it.
  RFC_FUNCTION_HANDLE CreateFunction(std::string_view module, CallOutcome& outcome);
  CallOutcome Invoke(std::string_view module, RFC_FUNCTION_HANDLE function);
  void DestroyFunction(std::string_view module, RFC_FUNCTION_HANDLE function);
  // Judges a failed remote step: remembers its message and forgets a
  // connection the library closed.
  CallOutcome RemoteFailure(const RFC_ERROR_INFO& error);

  void SetChars(DATA_CONTAINER_HANDLE container, std::string_view name, std::string_view value);
  std::string Chars(DATA_CONTAINER_HANDLE container, std::string_view name, std::size_t length);
  std::int32_t Int(DATA_CONTAINER_HANDLE container, std::string_view name);
  std::string Packed(DATA_CONTAINER_HANDLE container, std::string_view name, FieldPlace place,
                     unsigned decimals);
  DATA_CONTAINER_HANDLE Structure(DATA_CONTAINER_HANDLE container, std::string_view name);
  std::uint32_t VisitRows(DATA_CONTAINER_HANDLE container, std::string_view name);

  // Calls `module`: its container made, `prepare` on it, RfcInvoke, on
  // success `read` from it, and the container destroyed.
  template <typename Record, typename Prepare, typename Read>
  FunctionResult<Record> CallModule(std::string_view module, Prepare prepare, Read read);

  void ReadCpuAll(RFC_FUNCTION_HANDLE function, CpuAllRecord& record);
  void ReadDb4Info(RFC_FUNCTION_HANDLE function, Db4InfoRecord& record);

  // Reports a failure of the library's local services; never returns.
  [[noreturn]] void Fail(std::string_view function, std::string_view subject,
                         const RFC_ERROR_INFO& error);
  void Log(std::string_view event, std::int32_t code);

  NwRfcLibrary library_;
  CallContext call_;
  RFC_CONNECTION_HANDLE connection_ = nullptr;
  std::int32_t opens_ = 0;  // connections opened; the run log numbers them
  RFC_ERROR_INFO reported_{};
  std::string remark_;
};

#endif  // KESTRELON_COLLECT_NETWEAVER_OPERATIONS_H_
