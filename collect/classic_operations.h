// The table of RFC operations on SAP's classic RFC library (librfc32.dll):
// RfcOpen or RfcOpenEx, the three function modules through RfcCall and
// RfcReceive with installed structures and internal tables, RfcClose and
// RfcLastError.
//
// The fetch routines receive a module's values into the places and raw
// records the library writes, and decode them into the records of the
// table; the failures of the library's local services go to the failure
// report, which ends the process.
#ifndef KESTRELON_COLLECT_CLASSIC_OPERATIONS_H_
#define KESTRELON_COLLECT_CLASSIC_OPERATIONS_H_

#include "collect/function_call.h"
#include "collect/structures.h"
#include "rfc/rfc_operations.h"

/// The six object tables of DB02_DB4_GET_INFO, in the order of the call.
struct MissingObjectTables {
  RfcTableHandle ADDTL_INDEX = nullptr;
  RfcTableHandle ADDTL_TABLES = nullptr;
  RfcTableHandle ADDTL_VIEWS = nullptr;
  RfcTableHandle MISS_INDEX = nullptr;
  RfcTableHandle MISS_TABLES = nullptr;
  RfcTableHandle MISS_VIEWS = nullptr;
};

/// Calls GET_CPU_ALL with LOCAL_REMOTE "LOCAL " and a blank
/// LOGICAL_DESTINATION and the table TF_CPU_ALL.
FunctionResult<CpuAllRecord> FetchCpuAll(CallContext& call, RfcTableHandle cpu_table);
/// Calls RFC_SYSTEM_INFO and decodes RFCHOST and RFCDBSYS of its RFCSI.
FunctionResult<RfcsiRecord> FetchSystemInfo(CallContext& call);
/// Calls DB02_DB4_GET_INFO with the six tables and decodes its overview.
FunctionResult<Db4InfoRecord> FetchDb4Info(CallContext& call, const MissingObjectTables& tables);

/// Every field of a received DB02INFDB4 record: texts up to a zero byte,
/// integers in the host's byte order, packed numbers as PackedToText writes
/// them.
Db4InfoRecord DecodeDb4Info(const unsigned char (&record)[kDb02InfDb4Length]);

class ClassicOperations final : public RfcOperations {
 public:
  explicit ClassicOperations(const CallContext& call) : call_(call) {}

  void InstallEnvironment(RfcErrorHandler handler) override;
  OpenResult Open(const ConnectionParameters& profile, const ConnectionContext& context) override;
  /// TF_CPU_ALL is created before and deleted after the call; on success
  /// its rows are read one by one, not evaluated.
  FunctionResult<CpuAllRecord> CallCpuAll() override;
  FunctionResult<RfcsiRecord> CallSystemInfo() override;
  /// The six object tables are created before and deleted after the call.
  FunctionResult<Db4InfoRecord> CallDb4Info() override;
  void Close() override;
  RfcErrorInfo LastError() override;
  /// Closes connection 0, as the library asks after its error handler ran.
  void ReleaseAfterFailure() override;
  /// The trace file's remark (ScanTraceFile).
  std::string FailureRemark(const PathMap& paths) override;

 private:
  CallContext call_;
};

#endif  // KESTRELON_COLLECT_CLASSIC_OPERATIONS_H_
