/*
 * Calls three function modules through the classic RFC library and turns their raw results into
 * records. Each Fetch function installs its structure descriptions and binds local buffers as
 * exporting, importing and table parameters. It then calls CallFunctionModule and copies text,
 * integer and packed fields out of those buffers. ClassicOperations wraps these calls with the
 * creation and deletion of the tables each one needs. It also opens and closes the connection
 * whose handle lives in call_.session.RfcHandle. Close sets that handle back to 0, so a second
 * Close skips RfcClose.
 */
#include "collect/classic_operations.h"

#include <cstring>
#include <string>

#include "collect/db4_fields.h"
#include "collect/db4_sizing.h"
#include "collect/rfcsi_fields.h"
#include "rfc/rfc_failure.h"

namespace {

// Pairs a table parameter's name with the MissingObjectTables member that holds its handle, so
// creation, binding and deletion all walk one list.
struct TableSlot {
  const char* name;
  RfcTableHandle MissingObjectTables::*handle;
};

// All six tables use MISSOBJ lines; this order is also the order of the table list given to
// DB02_DB4_GET_INFO.
constexpr TableSlot kTableSlots[] = {
    {"ADDTL_INDEX", &MissingObjectTables::ADDTL_INDEX},
    {"ADDTL_TABLES", &MissingObjectTables::ADDTL_TABLES},
    {"ADDTL_VIEWS", &MissingObjectTables::ADDTL_VIEWS},
    {"MISS_INDEX", &MissingObjectTables::MISS_INDEX},
    {"MISS_TABLES", &MissingObjectTables::MISS_TABLES},
    {"MISS_VIEWS", &MissingObjectTables::MISS_VIEWS},
};

// Reads the whole N-byte buffer through RecordField, the same way a structure's text field is
// read, so character importing parameters come out like record fields.
template <std::size_t N>
std::string PlaceText(const char (&place)[N]) {
  return std::string(RecordField(reinterpret_cast<const unsigned char*>(place), {0, N}));
}

}  // namespace

FunctionResult<CpuAllRecord> FetchCpuAll(CallContext& call, RfcTableHandle cpu_table) {
  InstallStructure(call, "CPU_ALL", kCpuAllRows.data(), kCpuAllRows.size(),
                   call.structures.CPU_ALL);
  char local_remote[6];
  // Exactly six bytes with no terminator, as a six-character field takes them; the logical
  // destination is all blanks.
  std::memcpy(local_remote, "LOCAL ", sizeof local_remote);
  char logical_destination[32];
  std::memset(logical_destination, ' ', sizeof logical_destination);
  RfcParameter exporting[] = {
      Parameter("LOCAL_REMOTE", kRfcTypeChar, 6, local_remote),
      Parameter("LOGICAL_DESTINATION", kRfcTypeChar, 32, logical_destination),
      RfcParameter{},
  };
  FunctionResult<CpuAllRecord> result;
  CpuAllRecord& values = result.record;
  // Character importing parameters land in local buffers that become strings after the call;
  // integer ones are written straight into the record.
  char F_CPU_ALL_READ[3] = {};
  char LASTCOLLWRT[25] = {};
  char OP_SYSTEM[52] = {};
  RfcParameter importing[] = {
      Parameter("ACTIVEFLAG", kRfcTypeInt, 4, &values.ACTIVEFLAG),
      Parameter("DETAILSCOLL", kRfcTypeInt, 4, &values.DETAILSCOLL),
      Parameter("DETAILSMODE", kRfcTypeInt, 4, &values.DETAILSMODE),
      Parameter("DETAILSREQI", kRfcTypeInt, 4, &values.DETAILSREQI),
      Parameter("F_CPU_ALL_READ", kRfcTypeChar, 3, F_CPU_ALL_READ),
      Parameter("INTERVAL", kRfcTypeInt, 4, &values.INTERVAL),
      Parameter("LASTCOLLINT", kRfcTypeInt, 4, &values.LASTCOLLINT),
      Parameter("LASTCOLLWRT", kRfcTypeChar, 25, LASTCOLLWRT),
      Parameter("NORMCOLLINT", kRfcTypeInt, 4, &values.NORMCOLLINT),
      Parameter("OP_SYSTEM", kRfcTypeChar, 52, OP_SYSTEM),
      RfcParameter{},
  };
  RfcTable tables[] = {Table("TF_CPU_ALL", call.structures.CPU_ALL, cpu_table), RfcTable{}};
  result.outcome = CallFunctionModule(call, "GET_CPU_ALL", exporting, importing, tables);
  // These run even after a failed call, and then read the zeroed buffers.
  values.F_CPU_ALL_READ = PlaceText(F_CPU_ALL_READ);
  values.LASTCOLLWRT = PlaceText(LASTCOLLWRT);
  values.OP_SYSTEM = PlaceText(OP_SYSTEM);
  return result;
}

FunctionResult<RfcsiRecord> FetchSystemInfo(CallContext& call) {
  InstallStructure(call, "RFCSI", kRfcsiRows.data(), kRfcsiRows.size(), call.structures.RFCSI);
  std::int32_t current_resources = 0, maximal_resources = 0, recommended_delay = 0;
  char dialog_user_type[1] = {' '};
  char rfc_login_complete[1] = {' '};
  // The raw RFCSI_EXPORT structure; its text fields are cut out only when the outcome code is 0,
  // so a failed call leaves the record default.
  unsigned char rfcsi[kRfcsiLength] = {};
  RfcParameter exporting[] = {RfcParameter{}};
  RfcParameter importing[] = {
      Parameter("CURRENT_RESOURCES", kRfcTypeInt, 4, &current_resources),
      Parameter("DIALOG_USER_TYPE", kRfcTypeChar, 1, dialog_user_type),
      Parameter("MAXIMAL_RESOURCES", kRfcTypeInt, 4, &maximal_resources),
      Parameter("RECOMMENDED_DELAY", kRfcTypeInt, 4, &recommended_delay),
      Parameter("RFCSI_EXPORT", call.structures.RFCSI, kRfcsiLength, rfcsi),
      Parameter("RFC_LOGIN_COMPLETE", kRfcTypeChar, 1, rfc_login_complete),
      RfcParameter{},
  };
  RfcTable tables[] = {RfcTable{}};
  FunctionResult<RfcsiRecord> result;
  result.outcome = CallFunctionModule(call, "RFC_SYSTEM_INFO", exporting, importing, tables);
  if (result.outcome.code == 0) {
    for (const RfcsiTextField& field : kRfcsiTextFields) {
      result.record.*field.member = RecordField(rfcsi, field.place);
    }
  }
  return result;
}

FunctionResult<Db4InfoRecord> FetchDb4Info(CallContext& call, const MissingObjectTables& tables) {
  StructureHandles& structures = call.structures;
  InstallStructure(call, "DB02INFDB4", kDb02InfDb4Rows.data(), kDb02InfDb4Rows.size(),
                   structures.DB02INFDB4);
  InstallStructure(call, "MISSOBJ", kMissObjRows.data(), kMissObjRows.size(), structures.MISSOBJ);
  std::int32_t api_return_code = 0;
  unsigned char db02_info[kDb02InfDb4Length] = {};
  RfcParameter exporting[] = {RfcParameter{}};
  RfcParameter importing[] = {
      Parameter("API_QWCRSSTS_RC", kRfcTypeInt, 4, &api_return_code),
      Parameter("DB02_DISPLAYED_INFO", structures.DB02INFDB4, kDb02InfDb4Length, db02_info),
      RfcParameter{},
  };
  // One slot more than the six tables, left value-initialized as the end of the list, like the
  // RfcParameter{} closing each parameter list.
  RfcTable table_list[std::size(kTableSlots) + 1] = {};
  for (std::size_t i = 0; i < std::size(kTableSlots); ++i) {
    table_list[i] = Table(kTableSlots[i].name, structures.MISSOBJ, tables.*kTableSlots[i].handle);
  }
  FunctionResult<Db4InfoRecord> result;
  result.outcome = CallFunctionModule(call, "DB02_DB4_GET_INFO", exporting, importing, table_list);
  if (result.outcome.code == 0) {
    result.record = DecodeDb4Info(db02_info);
    result.record.API_QWCRSSTS_RC = api_return_code;
  }
  return result;
}

// Text fields go through RecordField and packed decimals become text with their decimal places.
// Four-byte integers are copied with memcpy at their offset, which avoids an unaligned read. The
// field tables give every offset and length.
Db4InfoRecord DecodeDb4Info(const unsigned char (&record)[kDb02InfDb4Length]) {
  Db4InfoRecord info;
  for (const Db4TextField& field : kDb4TextFields) {
    info.*field.member = RecordField(record, field.place);
  }
  for (const Db4IntegerField& field : kDb4IntegerFields) {
    std::memcpy(&(info.*field.member), record + field.place.offset, sizeof(std::int32_t));
  }
  for (const Db4PackedField& field : kDb4PackedFields) {
    info.*field.member =
        PackedToText(record + field.place.offset, field.place.length, field.decimals);
  }
  return info;
}

void ClassicOperations::InstallEnvironment(RfcErrorHandler handler) {
  RfcEnvironmentRecord environment{handler, nullptr};
  call_.session.library.RfcEnvironment(&environment);
}

OpenResult ClassicOperations::Open(const ConnectionParameters& profile,
                                   const ConnectionContext& context) {
  OpenResult result;
  RfcSession& session = call_.session;
  // Success is judged only by a nonzero handle; the refusal is passed by pointer for the open to
  // fill.
  session.RfcHandle = OpenRfcConnection(session, profile, context, &result.refusal);
  result.opened = session.RfcHandle != 0;
  return result;
}

FunctionResult<CpuAllRecord> ClassicOperations::CallCpuAll() {
  RfcTableHandle cpu_table = CreateTable(call_, "TF_CPU_ALL", kCpuAllLineLength);
  FunctionResult<CpuAllRecord> result = FetchCpuAll(call_, cpu_table);
  if (result.outcome.code == 0) {
    // The rows are not evaluated, but each one is read; the count is asked
    // again before every row.
    const RfcLibrary& rfc = call_.session.library;
    // Rows are numbered from 1. The rows field ends at the last row number walked, even when
    // ItGetLine failed for a row, because a failure is reported but does not stop the loop.
    for (std::uint32_t row = 1; row <= rfc.ItFill(cpu_table); ++row) {
      if (rfc.ItGetLine(cpu_table, row) == nullptr) {
        ReportRfcFailure(call_.failure, "ItGetLine TF_CPU_ALL");
      }
      result.record.rows = row;
    }
  }
  // The table is deleted whether or not the call succeeded.
  DeleteTable(call_, "TF_CPU_ALL", cpu_table);
  return result;
}

FunctionResult<RfcsiRecord> ClassicOperations::CallSystemInfo() { return FetchSystemInfo(call_); }

FunctionResult<Db4InfoRecord> ClassicOperations::CallDb4Info() {
  MissingObjectTables tables;
  for (const TableSlot& slot : kTableSlots) {
    // All six tables are created before the call and each is deleted after it, whatever the
    // outcome.
    tables.*slot.handle = CreateTable(call_, slot.name, kMissObjLineLength);
  }
  FunctionResult<Db4InfoRecord> result = FetchDb4Info(call_, tables);
  for (const TableSlot& slot : kTableSlots) DeleteTable(call_, slot.name, tables.*slot.handle);
  return result;
}

void ClassicOperations::Close() {
  RfcSession& session = call_.session;
  if (session.RfcHandle != 0) {
    // The step is set first, so a watchdog that sees a hang here names RfcClose.
    call_.progress.SetStep("RfcClose");
    session.library.RfcClose(session.RfcHandle);
  }
  session.RfcHandle = 0;
}

RfcErrorInfo ClassicOperations::LastError() {
  RfcErrorInfo error{};
  call_.session.library.RfcLastError(&error);
  return error;
}

void ClassicOperations::ReleaseAfterFailure() { call_.session.library.RfcClose(0); }

std::string ClassicOperations::FailureRemark(const PathMap& paths) { return ScanTraceFile(paths); }
