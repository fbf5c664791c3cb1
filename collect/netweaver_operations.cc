/*
 * Implements RfcOperations on the NetWeaver RFC library, giving the same CallOutcome codes and
 * record texts as the classic path. Each module call goes through CallModule: fetch the function's
 * description, create the function, set its parameters, invoke it, read the values only on
 * success, and destroy the function. Failures the remote system reports become outcome codes 1 to
 * 4 and a remark through RemoteFailure. Failures of the library itself go to Fail, which keeps the
 * error record for LastError before reporting. remark_ is cleared at each open and each call, and
 * connection_ is nulled for codes after which Close must not close it.
 */
#include "collect/netweaver_operations.h"

#include <algorithm>

#include "base/utf16_text.h"
#include "collect/db4_fields.h"
#include "collect/db4_sizing.h"
#include "collect/rfcsi_fields.h"
#include "output/messages.h"
#include "rfc/nwrfc_connection.h"
#include "rfc/rfc_failure.h"
#include "rfc/run_log.h"

namespace {

constexpr std::string_view kCpuAll = "GET_CPU_ALL";
constexpr std::string_view kSystemInfo = "RFC_SYSTEM_INFO";
constexpr std::string_view kDb4Info = "DB02_DB4_GET_INFO";

// GET_CPU_ALL's importing values, received and not evaluated.
struct CpuInteger {
  std::string_view name;
  std::int32_t CpuAllRecord::*member;
};
struct CpuText {
  std::string_view name;
  std::size_t length;
  std::string CpuAllRecord::*member;
};
constexpr CpuInteger kCpuIntegers[] = {
    {"ACTIVEFLAG", &CpuAllRecord::ACTIVEFLAG},   {"DETAILSCOLL", &CpuAllRecord::DETAILSCOLL},
    {"DETAILSMODE", &CpuAllRecord::DETAILSMODE}, {"DETAILSREQI", &CpuAllRecord::DETAILSREQI},
    {"INTERVAL", &CpuAllRecord::INTERVAL},       {"LASTCOLLINT", &CpuAllRecord::LASTCOLLINT},
    {"NORMCOLLINT", &CpuAllRecord::NORMCOLLINT},
};
constexpr CpuText kCpuTexts[] = {
    {"F_CPU_ALL_READ", 3, &CpuAllRecord::F_CPU_ALL_READ},
    {"LASTCOLLWRT", 25, &CpuAllRecord::LASTCOLLWRT},
    {"OP_SYSTEM", 52, &CpuAllRecord::OP_SYSTEM},
};

// The codes of a failure of the system rather than of the library itself,
// also when fetching a function's description, which asks the system.
bool IsRemoteCode(int code) {
  // Unlike NwClosesConnection, this also counts an ABAP exception, which fails the call but leaves
  // the connection usable.
  return code == RFC_COMMUNICATION_FAILURE || code == RFC_ABAP_RUNTIME_FAILURE ||
         code == RFC_ABAP_MESSAGE || code == RFC_ABAP_EXCEPTION;
}

// What the record says went wrong: its message, or its code's name when it
// has none.
std::string ErrorMessage(const RFC_ERROR_INFO& error) {
  // NwRecordText converts the error record's message field to a std::string.
  std::string message = NwRecordText(error.message);
  return message.empty() ? NwCodeName(error.code) : message;
}

}  // namespace

CallOutcome NwCallOutcome(const RFC_ERROR_INFO& error) {
  CallOutcome outcome;
  // Maps to the classic codes: 0 success, 1 communication, 2 ABAP exception, 3 runtime failure or
  // message, 4 anything else. Only codes 2 and 3 take a name, from the error key.
  switch (error.code) {
    case RFC_OK:
      return outcome;
    case RFC_COMMUNICATION_FAILURE:
      outcome.code = 1;
      return outcome;
    case RFC_ABAP_EXCEPTION:
      outcome.code = 2;
      break;
    case RFC_ABAP_RUNTIME_FAILURE:
    case RFC_ABAP_MESSAGE:
      outcome.code = 3;
      break;
    default:
      outcome.code = 4;
      return outcome;
  }
  ExceptionName name;
  // The key is cut to what ExceptionName holds, as the classic path cuts the raised name.
  name.AssignCut(NwRecordText(error.key));
  outcome.exception = name.str();
  return outcome;
}

bool NwClosesConnection(int code) {
  return code == RFC_COMMUNICATION_FAILURE || code == RFC_ABAP_RUNTIME_FAILURE ||
         code == RFC_ABAP_MESSAGE;
}

NetWeaverOperations::NetWeaverOperations(const NwRfcLibrary& library, const CallContext& call)
    : library_(library), call_(call) {}

void NetWeaverOperations::InstallEnvironment(RfcErrorHandler /*handler*/) {}

OpenResult NetWeaverOperations::Open(const ConnectionParameters& profile,
                                     const ConnectionContext& context) {
  OpenResult result;
  remark_.clear();
  // R/2 profiles are refused before any planning or library call.
  if (profile.Mode == "R/2") {
    result.refusal = MessageText(Message::kR2NotServed, {context.profile_name});
    return result;
  }
  OpenPlan plan = PlanRfcOpen(call_.session, profile, context, &result.refusal);
  // PlanRfcOpen has already written the refusal when it finds no way to open.
  if (plan.way == OpenWay::kNone) return result;
  context.MarkStep("RfcOpenConnection");
  RFC_ERROR_INFO error{};
  connection_ = OpenNwConnection(library_, NwOpenParameters(call_.session, profile, plan), error);
  // A successful open counts up opens_, and that count becomes the log code of this line and of
  // later RfcInvoke lines. A failed open logs 0.
  Log("RfcOpenConnection called", connection_ != nullptr ? ++opens_ : 0);
  if (connection_ == nullptr) {
    result.refusal = MessageText(Message::kRfcOpenFailed, {profile.Destination.view()}) + " - " +
                     ErrorMessage(error);
    return result;
  }
  result.opened = true;
  return result;
}

// The outcome is set by CreateFunction when the description cannot be fetched, so an early return
// still carries the remote failure. DestroyFunction runs whether or not the invoke succeeded.
template <typename Record, typename Prepare, typename Read>
FunctionResult<Record> NetWeaverOperations::CallModule(std::string_view module, Prepare prepare,
                                                       Read read) {
  FunctionResult<Record> result;
  remark_.clear();
  RFC_FUNCTION_HANDLE function = CreateFunction(module, result.outcome);
  if (function == nullptr) return result;
  prepare(function);
  result.outcome = Invoke(module, function);
  if (result.outcome.code == 0) read(function, result.record);
  DestroyFunction(module, function);
  return result;
}

FunctionResult<CpuAllRecord> NetWeaverOperations::CallCpuAll() {
  return CallModule<CpuAllRecord>(
      kCpuAll,
      [this](RFC_FUNCTION_HANDLE function) {
        SetChars(function, "LOCAL_REMOTE", "LOCAL ");
        // The destination is 32 blanks, not an empty text.
        SetChars(function, "LOGICAL_DESTINATION", std::string(32, ' '));
      },
      [this](RFC_FUNCTION_HANDLE function, CpuAllRecord& record) { ReadCpuAll(function, record); });
}

FunctionResult<RfcsiRecord> NetWeaverOperations::CallSystemInfo() {
  return CallModule<RfcsiRecord>(
      kSystemInfo, [](RFC_FUNCTION_HANDLE) {},
      [this](RFC_FUNCTION_HANDLE function, RfcsiRecord& record) {
        DATA_CONTAINER_HANDLE rfcsi = Structure(function, "RFCSI_EXPORT");
        for (const RfcsiTextField& field : kRfcsiTextFields) {
          // Each text is read with the length of its field in the classic record.
          record.*field.member = Chars(rfcsi, field.name, field.place.length);
        }
      });
}

FunctionResult<Db4InfoRecord> NetWeaverOperations::CallDb4Info() {
  return CallModule<Db4InfoRecord>(
      kDb4Info, [](RFC_FUNCTION_HANDLE) {},
      [this](RFC_FUNCTION_HANDLE function, Db4InfoRecord& record) {
        ReadDb4Info(function, record);
      });
}

void NetWeaverOperations::Close() {
  // connection_ may already be null after RemoteFailure or a failed open; then no close is
  // attempted. The error from the close is not evaluated.
  if (connection_ != nullptr) {
    call_.progress.SetStep("RfcCloseConnection");
    RFC_ERROR_INFO error{};
    library_.RfcCloseConnection(connection_, &error);
  }
  connection_ = nullptr;
}

// Converts the error record last stored by Fail. Remote failures do not update it.
RfcErrorInfo NetWeaverOperations::LastError() { return ClassicErrorRecord(reported_); }

void NetWeaverOperations::ReleaseAfterFailure() { Close(); }

// The remark comes from the last remote failure since the last open or call, with " - " in front,
// or is empty.
std::string NetWeaverOperations::FailureRemark(const PathMap& /*paths*/) { return remark_; }

RFC_FUNCTION_HANDLE NetWeaverOperations::CreateFunction(std::string_view module,
                                                        CallOutcome& outcome) {
  RFC_ERROR_INFO error{};
  std::u16string name = ToUtf16(module);
  RFC_FUNCTION_DESC_HANDLE description =
      library_.RfcGetFunctionDesc(connection_, name.c_str(), &error);
  if (description == nullptr) {
    // A library-side failure is reported through Fail first. The outcome is still filled in, in
    // case the report returns.
    if (!IsRemoteCode(error.code)) Fail("RfcGetFunctionDesc", module, error);
    outcome = RemoteFailure(error);
    return nullptr;
  }
  RFC_FUNCTION_HANDLE function = library_.RfcCreateFunction(description, &error);
  if (function == nullptr) Fail("RfcCreateFunction", module, error);
  return function;
}

CallOutcome NetWeaverOperations::Invoke(std::string_view module, RFC_FUNCTION_HANDLE function) {
  call_.progress.SetStep(module);
  RFC_ERROR_INFO error{};
  RFC_RC code = library_.RfcInvoke(connection_, function, &error);
  Log("RfcInvoke called", opens_);
  if (code == RFC_OK) return {};
  // The returned code is written into the record, so the mapping follows what RfcInvoke answered.
  error.code = code;
  return RemoteFailure(error);
}

void NetWeaverOperations::DestroyFunction(std::string_view module, RFC_FUNCTION_HANDLE function) {
  RFC_ERROR_INFO error{};
  if (library_.RfcDestroyFunction(function, &error) != RFC_OK) {
    Fail("RfcDestroyFunction", module, error);
  }
}

CallOutcome NetWeaverOperations::RemoteFailure(const RFC_ERROR_INFO& error) {
  remark_ = " - " + ErrorMessage(error);
  // After these codes the handle is dropped, so Close skips RfcCloseConnection for it.
  if (NwClosesConnection(error.code)) connection_ = nullptr;
  return NwCallOutcome(error);
}

void NetWeaverOperations::SetChars(DATA_CONTAINER_HANDLE container, std::string_view name,
                                   std::string_view value) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  std::u16string text = ToUtf16(value);
  if (library_.RfcSetChars(container, field.c_str(), text.c_str(),
                           static_cast<unsigned>(text.size()), &error) != RFC_OK) {
    Fail("RfcSetChars", name, error);
  }
}

std::string NetWeaverOperations::Chars(DATA_CONTAINER_HANDLE container, std::string_view name,
                                       std::size_t length) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  // The buffer starts as blanks, so a value shorter than the field reads as blank-padded, as the
  // classic record would.
  std::u16string buffer(length, u' ');
  if (library_.RfcGetChars(container, field.c_str(), buffer.data(), static_cast<unsigned>(length),
                           &error) != RFC_OK) {
    Fail("RfcGetChars", name, error);
  }
  // As the classic record's text: up to its length or a zero character.
  return NwText(std::u16string_view(buffer).substr(0, buffer.find(u'\0')));
}

std::int32_t NetWeaverOperations::Int(DATA_CONTAINER_HANDLE container, std::string_view name) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  RFC_INT value = 0;
  if (library_.RfcGetInt(container, field.c_str(), &value, &error) != RFC_OK) {
    Fail("RfcGetInt", name, error);
  }
  return value;
}

std::string NetWeaverOperations::Packed(DATA_CONTAINER_HANDLE container, std::string_view name,
                                        FieldPlace place, unsigned decimals) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  // Every digit of the field, a sign, a point and the terminator.
  const unsigned size = static_cast<unsigned>(2 * place.length + 2);
  std::u16string buffer(size, u'\0');
  unsigned length = 0;
  RFC_RC code =
      library_.RfcGetString(container, field.c_str(), buffer.data(), size, &length, &error);
  // Bytes that are no packed number, or a text longer than any the field
  // holds: no figure, as such bytes give none through the classic library.
  if (code == RFC_CONVERSION_FAILURE || code == RFC_BUFFER_TOO_SMALL) return "";
  if (code != RFC_OK) Fail("RfcGetString", name, error);
  // length is capped at the buffer size, and the text is then cut at the first zero unit before
  // conversion.
  std::u16string_view text(buffer.data(), std::min<std::size_t>(length, size));
  return DecimalToPackedText(NwText(text.substr(0, text.find(u'\0'))), place.length, decimals);
}

DATA_CONTAINER_HANDLE NetWeaverOperations::Structure(DATA_CONTAINER_HANDLE container,
                                                     std::string_view name) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  RFC_STRUCTURE_HANDLE structure = nullptr;
  if (library_.RfcGetStructure(container, field.c_str(), &structure, &error) != RFC_OK) {
    Fail("RfcGetStructure", name, error);
  }
  return structure;
}

std::uint32_t NetWeaverOperations::VisitRows(DATA_CONTAINER_HANDLE container,
                                             std::string_view name) {
  RFC_ERROR_INFO error{};
  std::u16string field = ToUtf16(name);
  RFC_TABLE_HANDLE table = nullptr;
  if (library_.RfcGetTable(container, field.c_str(), &table, &error) != RFC_OK) {
    Fail("RfcGetTable", name, error);
  }
  unsigned rows = 0;
  if (library_.RfcGetRowCount(table, &rows, &error) != RFC_OK) Fail("RfcGetRowCount", name, error);
  // Each row is moved to and fetched, but nothing in it is read; only the count ends up in the
  // record.
  for (unsigned row = 0; row < rows; ++row) {
    if (library_.RfcMoveTo(table, row, &error) != RFC_OK) Fail("RfcMoveTo", name, error);
    if (library_.RfcGetCurrentRow(table, &error) == nullptr) {
      Fail("RfcGetCurrentRow", name, error);
    }
  }
  return rows;
}

void NetWeaverOperations::ReadCpuAll(RFC_FUNCTION_HANDLE function, CpuAllRecord& record) {
  for (const CpuInteger& value : kCpuIntegers) record.*value.member = Int(function, value.name);
  for (const CpuText& value : kCpuTexts) {
    record.*value.member = Chars(function, value.name, value.length);
  }
  record.rows = VisitRows(function, "TF_CPU_ALL");
}

void NetWeaverOperations::ReadDb4Info(RFC_FUNCTION_HANDLE function, Db4InfoRecord& record) {
  // This value comes from the function itself; all others come from the DB02_DISPLAYED_INFO
  // structure.
  record.API_QWCRSSTS_RC = Int(function, "API_QWCRSSTS_RC");
  DATA_CONTAINER_HANDLE info = Structure(function, "DB02_DISPLAYED_INFO");
  for (const Db4TextField& field : kDb4TextFields) {
    // The text lengths are the classic field places, so both libraries cut texts at the same
    // length.
    record.*field.member = Chars(info, field.name, field.place.length);
  }
  for (const Db4IntegerField& field : kDb4IntegerFields) {
    record.*field.member = Int(info, field.name);
  }
  for (const Db4PackedField& field : kDb4PackedFields) {
    record.*field.member = Packed(info, field.name, field.place, field.decimals);
  }
}

void NetWeaverOperations::Fail(std::string_view function, std::string_view subject,
                               const RFC_ERROR_INFO& error) {
  // The error is stored before the report, so LastError can give it after the failure handling
  // runs.
  reported_ = error;
  ReportRfcFailure(call_.failure, std::string(function) + " " + std::string(subject));
}

void NetWeaverOperations::Log(std::string_view event, std::int32_t code) {
  // The code is the connection count opens_, or 0 for a failed open.
  WriteRunLog(call_.session.log, call_.paths, call_.syslog, code, event, "");
}
