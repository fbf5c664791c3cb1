// Faults from the other side: every failure the stand-in RFC library can
// inject, at every call of a multi-system run, and the cases of the
// single-system run that the other suites leave out.
//
// Every case runs twice: opening with RfcOpen, and through destination files
// "SapRfc.<DEST>" whose entries the program passes to RfcOpenEx. Each run is
// checked for its exact output and exit code; for every connection event in
// the stand-in's journal, so that each connection is seen closed after its
// last call wherever the program ends in order (the failure report instead
// closes handle 0 and ends the process); for "Dev_Rfc.Trc" kept after every
// failure; and for an older "SapRfc.ini" left as it was.
//
// Against the NetWeaver stand-in (program_run.h) the same faults run as that
// library meets them: one RfcInvoke a call, a module's description asked of
// the system, no error handler, local steps that fail by their own codes,
// and a connection the library closes itself after the failures that break
// it.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

const std::string kSensor(kSensorItem);
const std::string kOldTrace = "ERROR       from an older run\n";
const std::string kOldIni = "* an older SapRfc.ini\n" + SapRfcEntry("OLD", "sapold", "11");

/// Stands for "RfcOpen" or "RfcOpenEx" in the expectations, whichever the
/// run's way of opening is.
constexpr std::string_view kOpen = "{open}";

std::string WithOpen(std::string text, bool through_file) {
  for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
    text.replace(at, kOpen.size(), through_file ? "RfcOpenEx" : "RfcOpen");
  }
  return text;
}

/// The open that answered `handle`; through the NetWeaver stand-in a failed
/// one answers the code `refusal`, through the classic one it is followed by
/// RfcLastError, which tells the program why (the key of that code).
std::string Open(int handle, std::string_view refusal = "RFC_COMMUNICATION_FAILURE") {
  if (NetWeaverRuns()) {
    return "RfcOpenConnection -> " +
           (handle != 0 ? std::to_string(handle) : "null " + std::string(refusal)) + "\n";
  }
  std::string open = std::string(kOpen) + " -> " + std::to_string(handle) + "\n";
  if (handle != 0) return open;
  const bool logon = refusal == "RFC_LOGON_FAILURE";
  return open + "RfcLastError -> key=\"" +
         (logon ? "RFC_ERROR_LOGON_FAILURE" : "RFC_ERROR_COMMUNICATION") + "\"\n";
}
std::string Close(int handle) {
  return ByLibrary("RfcClose", "RfcCloseConnection") + " handle=" + std::to_string(handle) + "\n";
}

constexpr const char* kFunctions[] = {"GET_CPU_ALL", "RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO"};

/// The successful calls of a connection before `function` (all three for
/// "").
std::string CallsBefore(std::string_view function) {
  std::string calls;
  for (const char* name : kFunctions) {
    if (function == name) break;
    calls += NetWeaverRuns()
                 ? std::string("RfcInvoke ") + name + " -> RFC_OK\n"
                 : std::string("RfcCall ") + name + " -> 0\nRfcReceive " + name + " -> 0\n";
  }
  return calls;
}
const std::string kAllCalls = CallsBefore("");

/// What the failure report leaves in the journal after the failing call:
/// the classic library is asked for its last error and closes handle 0;
/// the NetWeaver connection `handle` still open is closed.
std::string ReportEnd(std::string_view key, int handle = 1) {
  if (NetWeaverRuns()) return Close(handle);
  return "RfcLastError -> key=\"" + std::string(key) + "\"\n" + Close(0);
}

std::string Replaced(std::string text, std::string_view function) {
  text.replace(text.find("%s"), 2, function);
  return text;
}

/// The outcomes of a function module that answer with a code.
struct CodeOutcome {
  const char* setting;
  const char* message;   // ends in ": " where the exception name follows
  const char* remark;    // the stand-in's trace text, "%s" for the function
  const char* on_call;   // the RfcCall result in the journal
  const char* received;  // the RfcReceive result in the journal
};
constexpr CodeOutcome kCodeOutcomes[] = {
    {"failure 1", "Error 1014: RFC-Failure raised !", "connection to partner broken during %s",
     "-> 1", "-> 1"},
    {"failure 3", "Error 1013: Sys-Exception raised !", "SYSTEM_FAILURE raised by %s", "-> 3",
     "-> 3 exception=\"SYSTEM_FAILURE\""},
    {"failure 23", "Error 1015: Other Failure raised !", "%s failed with code 23", "-> 23",
     "-> 23"},
    {"exception NOT_AUTHORIZED", "Error 1012: Exception.: ",
     "exception NOT_AUTHORIZED raised by %s", "-> 2", "-> 2 exception=\"NOT_AUTHORIZED\""},
};

/// A local service of the library that the stand-in makes fail.
struct LocalService {
  const char* setting;    // top-level landscape key
  const char* operation;  // the operation text of the report; "" when it is the status
  const char* status;     // the stand-in's status, "%s" for the name
  const char* key;
  const char* message;
  const char* journal;  // its failing journal event
};
constexpr LocalService kInstall = {"fail_install",
                                   "RfcInstallStructure",
                                   "RfcInstallStructure %s",
                                   "RFC_ERROR_PROGRAM",
                                   "structure %s cannot be installed",
                                   "RfcInstallStructure %s -> 1\n"};
constexpr LocalService kCreate = {"fail_itcreate",
                                  "",
                                  "ItCreate %s",
                                  "RFC_ERROR_MEMORY_INSUFFICIENT",
                                  "no memory for internal table %s",
                                  "ItCreate %s -> null\n"};
constexpr LocalService kGetLine = {"fail_itgetline",
                                   "",
                                   "ItGetLine %s",
                                   "RFC_ERROR_PROGRAM",
                                   "line 1 of internal table %s cannot be read",
                                   "ItGetLine %s line=1 -> null\n"};
constexpr LocalService kDelete = {"fail_itdelete",
                                  "",
                                  "ItDelete %s",
                                  "RFC_ERROR_PROGRAM",
                                  "internal table %s cannot be deleted",
                                  "ItDelete %s -> 1\n"};

/// How the failure report shows a failing local service (its lines for the
/// console, its text for PRTG), and its journal events on a connection whose
/// `calls_before` succeeded.
struct LocalFailureReport {
  std::string lines;
  std::string text;
  std::string events;
};
LocalFailureReport LocalFailure(const LocalService& service, std::string_view name,
                                const std::string& calls_before) {
  const std::string status = Replaced(service.status, name);
  const std::string operation = *service.operation != '\0' ? service.operation : status;
  const std::string message = Replaced(service.message, name);
  const std::string internal =
      "rfcsim: " + std::string(service.setting) + " names " + std::string(name);
  return {RfcErrorReport(operation, service.key, status, message, internal),
          RfcErrorText(operation, service.key, status, message, internal),
          calls_before + Replaced(service.journal, name) + ReportEnd(service.key)};
}

/// Where in a connection each local service fails: the calls that succeed
/// before it.
struct ServicePlace {
  const LocalService* service;
  const char* name;
  std::string calls_before;
};
const std::vector<ServicePlace>& ServicePlaces() {
  static const std::vector<ServicePlace> places = [] {
    std::vector<ServicePlace> list = {
        {&kInstall, "CPU_ALL", ""},
        {&kInstall, "RFCSI", CallsBefore("RFC_SYSTEM_INFO")},
        {&kInstall, "DB02INFDB4", CallsBefore("DB02_DB4_GET_INFO")},
        {&kInstall, "MISSOBJ", CallsBefore("DB02_DB4_GET_INFO")},
        {&kCreate, "TF_CPU_ALL", ""},
        {&kGetLine, "TF_CPU_ALL", CallsBefore("RFC_SYSTEM_INFO")},
        {&kDelete, "TF_CPU_ALL", CallsBefore("RFC_SYSTEM_INFO")},
    };
    for (const char* table : {"ADDTL_INDEX", "ADDTL_TABLES", "ADDTL_VIEWS", "MISS_INDEX",
                              "MISS_TABLES", "MISS_VIEWS"}) {
      list.push_back({&kCreate, table, CallsBefore("DB02_DB4_GET_INFO")});
      list.push_back({&kDelete, table, kAllCalls});
    }
    return list;
  }();
  return places;
}

/// What the files of the working directory must be after a run.
void ExpectFilesKept(const std::map<std::string, std::string>& left) {
  auto file = [&left](const std::string& path) -> std::optional<std::string> {
    auto found = left.find(path);
    if (found == left.end()) return std::nullopt;
    return found->second;
  };
  std::optional<std::string> trace = file(std::string(kTraceFile));
  EXPECT_TRUE(trace && trace->starts_with(kOldTrace)) << "Dev_Rfc.Trc was not kept";
  EXPECT_EQ(file(std::string(kSapRfcIniFile)), kOldIni);
}

std::map<std::string, std::string> RunKeeping(const std::vector<HostFile>& files,
                                              const std::vector<std::string>& args,
                                              ProgramResult* result) {
  std::map<std::string, std::string> left;
  *result = RunProgramKeepingFiles(
      files, args,
      {std::string(kJournalFile), std::string(kTraceFile), std::string(kSapRfcIniFile)}, &left);
  return left;
}

// The multi-system run: a global run over A, B and C with the console
// report. A (destination DSA on hosta / 01) and C (DSC, hostc / 03) are
// healthy; B (DSB, hostb / 02) meets the fault of the case, unless the fault
// is a local service of the library, which fails for A, the first system
// measured.

enum class Ending {
  kSystemFails,  // B is counted as failed; C is measured; summary
  kRunEnds,      // the error document of B's failure, exit code 2
  kReportAtB,    // the failure report during B's connection, exit code 1
  kReportAtA,    // the failure report during A's connection, exit code 1
  kAllMeasured,  // no fault shows
};

struct MultiCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> top;       // landscape, top level
  std::vector<std::pair<std::string, std::string>> settings;  // B's system
  Ending ending;
  std::string ending_text;       // the message (kRunEnds) or the report's lines (kReport...)
  std::string events;            // B's journal events from its open on (A's for kReportAtA)
  bool b_connects = true;        // false when B's open fails
  std::string report_text = {};  // kReport...: the text of the report's error document
};

/// The cases that end alike through either library: a size that is no
/// figure, another database, and the opens the system refuses.
void AddCasesOfEitherLibrary(std::vector<MultiCase>& cases) {
  cases.push_back({"negative TAB_SIZE",
                   {},
                   {{"TAB_SIZE", "-5"}},
                   Ending::kSystemFails,
                   "",
                   Open(2) + kAllCalls + Close(2)});
  cases.push_back({"database on ORACLE",
                   {},
                   {{"RFCDBSYS", "ORACLE"}},
                   Ending::kRunEnds,
                   "Error 1018: DataBase mismatch !",
                   Open(2) + CallsBefore("DB02_DB4_GET_INFO") + Close(2)});
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> refusals = {
      {"unreachable system", {"open", "unreachable"}},
      {"wrong password", {"password", "other"}},
      {"wrong client", {"client", "200"}},
      {"wrong user", {"user", "OTHER"}},
      {"no such system", {"host", "elsewhere"}},
  };
  for (const auto& [name, setting] : refusals) {
    const bool logon = setting.first != "open" && setting.first != "host";
    cases.push_back({name,
                     {},
                     {setting},
                     Ending::kSystemFails,
                     "",
                     Open(0, logon ? "RFC_LOGON_FAILURE" : "RFC_COMMUNICATION_FAILURE"),
                     false});
  }
}

std::vector<MultiCase> MultiCases() {
  std::vector<MultiCase> cases;
  for (const char* function : kFunctions) {
    const bool sizing = std::string_view(function) == "DB02_DB4_GET_INFO";
    const std::string before = Open(2) + CallsBefore(function);
    for (const CodeOutcome& outcome : kCodeOutcomes) {
      for (bool on_call : {true, false}) {
        std::string message = outcome.message;
        if (!on_call && message.ends_with(": ")) message += "NOT_AUTHORIZED";
        message += " - " + Replaced(outcome.remark, function);
        const std::string setting = std::string(outcome.setting) + (on_call ? " on call" : "");
        std::string failing =
            std::string("RfcCall ") + function + " " + (on_call ? outcome.on_call : "-> 0") + "\n";
        if (!on_call) {
          failing += std::string("RfcReceive ") + function + " " + outcome.received + "\n";
        }
        cases.push_back({std::string(function) + " = " + setting,
                         {},
                         {{function, setting}},
                         sizing ? Ending::kSystemFails : Ending::kRunEnds,
                         message,
                         before + failing + Close(2)});
      }
    }
    cases.push_back({std::string(function) + " = missing",
                     {},
                     {{function, "missing"}},
                     sizing ? Ending::kSystemFails : Ending::kRunEnds,
                     "Error 1014: RFC-Failure raised ! - Function module \"" +
                         std::string(function) + "\" not found",
                     before + "RfcCall " + function + " -> 1\n" + Close(2)});
    for (bool on_call : {true, false}) {
      const std::string operation = std::string(on_call ? "RfcCall " : "RfcReceive ") + function;
      const std::string message = "connection to partner broken during " + std::string(function);
      const std::string internal = "rfcsim: system SB, " + std::string(function) + ": handler " +
                                   (on_call ? "on call" : "on receive");
      cases.push_back(
          {std::string(function) + " = handler" + (on_call ? " on call" : " on receive"),
           {},
           {{function, on_call ? "handler on call" : "handler"}},
           Ending::kReportAtB,
           RfcErrorReport(operation, "RFC_ERROR_COMMUNICATION", message, internal),
           before + "RfcCall " + function + (on_call ? " -> 1\n" : " -> 0\nRfcReceive ") +
               (on_call ? "" : std::string(function) + " -> 1\n") + "ErrorHandler operation=\"" +
               operation + "\"\n" + ReportEnd("RFC_ERROR_COMMUNICATION"),
           true,
           RfcErrorText(operation, "RFC_ERROR_COMMUNICATION", message, internal)});
    }
  }
  AddCasesOfEitherLibrary(cases);
  const std::string broken = "connection to partner 'hostb:sapgw02' broken";
  const std::string during_open = "rfcsim: system SB calls the error handler during the open";
  cases.push_back(
      {"error handler during the open",
       {},
       {{"open", "handler"}},
       Ending::kReportAtB,
       RfcErrorReport(std::string(kOpen), "RFC_ERROR_COMMUNICATION", broken, during_open),
       std::string(kOpen) + " -> 0\nErrorHandler operation=\"" + std::string(kOpen) + "\"\n" +
           ReportEnd("RFC_ERROR_COMMUNICATION"),
       false,
       RfcErrorText(std::string(kOpen), "RFC_ERROR_COMMUNICATION", broken, during_open)});
  for (const ServicePlace& place : ServicePlaces()) {
    LocalFailureReport report = LocalFailure(*place.service, place.name, place.calls_before);
    cases.push_back({std::string(place.service->setting) + " = " + place.name,
                     {{place.service->setting, place.name}},
                     {},
                     Ending::kReportAtA,
                     report.lines,
                     Open(1) + report.events,
                     true,
                     report.text});
  }
  cases.push_back({"fail_itgetline = MISS_VIEWS, a table never read",
                   {{"fail_itgetline", "MISS_VIEWS"}},
                   {},
                   Ending::kAllMeasured,
                   "",
                   Open(2) + kAllCalls + Close(2)});
  return cases;
}

/// A local step of the NetWeaver library that the stand-in makes fail, as
/// its fault knob names it, and the connection's successful calls before.
struct NwLocalFailure {
  std::string setting;
  std::string name;
  std::string operation;  // the report's operation text: the call and its subject
  std::string code;
  std::string message;
  std::string event;  // the failing step as ConnectionEvents writes it
  std::string calls_before;
};

std::vector<NwLocalFailure> NwLocalFailures() {
  const std::string at_system_info = CallsBefore("RFC_SYSTEM_INFO");
  const std::string at_sizing = CallsBefore("DB02_DB4_GET_INFO");
  const std::string no_memory = "RFC_MEMORY_INSUFFICIENT";
  const auto description = [&](const char* structure, const char* function,
                               const std::string& before) {
    const std::string operation = "RfcGetFunctionDesc " + std::string(function);
    return NwLocalFailure{"fail_install",
                          structure,
                          operation,
                          no_memory,
                          "no memory for the type description of " + std::string(structure),
                          operation + " -> null " + no_memory,
                          before};
  };
  const auto creation = [&](const std::string& table, const char* function,
                            const std::string& before) {
    const std::string operation = "RfcCreateFunction " + std::string(function);
    return NwLocalFailure{"fail_itcreate",
                          table,
                          operation,
                          no_memory,
                          "no memory for internal table " + table,
                          operation + " -> null " + no_memory,
                          before};
  };
  const auto destruction = [](const std::string& table, const char* function,
                              const std::string& before) {
    const std::string operation = "RfcDestroyFunction " + std::string(function);
    return NwLocalFailure{"fail_itdelete",
                          table,
                          operation,
                          "RFC_ILLEGAL_STATE",
                          "internal table " + table + " cannot be deleted",
                          operation + " -> RFC_ILLEGAL_STATE",
                          before};
  };
  std::vector<NwLocalFailure> list = {
      description("CPU_ALL", "GET_CPU_ALL", ""),
      description("RFCSI", "RFC_SYSTEM_INFO", at_system_info),
      description("DB02INFDB4", "DB02_DB4_GET_INFO", at_sizing),
      description("MISSOBJ", "DB02_DB4_GET_INFO", at_sizing),
      creation("TF_CPU_ALL", "GET_CPU_ALL", ""),
      {"fail_itgetline", "TF_CPU_ALL", "RfcMoveTo TF_CPU_ALL", "RFC_ILLEGAL_STATE",
       "row 0 of table TF_CPU_ALL cannot be read", "RfcMoveTo TF_CPU_ALL -> RFC_ILLEGAL_STATE",
       at_system_info},
      destruction("TF_CPU_ALL", "GET_CPU_ALL", at_system_info),
  };
  for (const char* table :
       {"ADDTL_INDEX", "ADDTL_TABLES", "ADDTL_VIEWS", "MISS_INDEX", "MISS_TABLES", "MISS_VIEWS"}) {
    list.push_back(creation(table, "DB02_DB4_GET_INFO", at_sizing));
    list.push_back(destruction(table, "DB02_DB4_GET_INFO", kAllCalls));
  }
  return list;
}

/// The outcome of a function module through the NetWeaver stand-in: the
/// code RfcInvoke answers, and whether the library closes the connection.
struct NwCodeOutcome {
  const char* setting;
  const char* message;
  const char* remark;  // "%s" for the function
  const char* code;
  bool closes;
};
constexpr NwCodeOutcome kNwCodeOutcomes[] = {
    {"failure 1", "Error 1014: RFC-Failure raised !", "connection to partner broken during %s",
     "RFC_COMMUNICATION_FAILURE", true},
    {"failure 3", "Error 1013: Sys-Exception raised !", "SYSTEM_FAILURE raised by %s",
     "RFC_ABAP_RUNTIME_FAILURE", true},
    {"failure 4", "Error 1013: Sys-Exception raised !", "%s failed with code 4", "RFC_ABAP_MESSAGE",
     true},
    {"failure 23", "Error 1015: Other Failure raised !", "%s failed with code 23",
     "RFC_BUFFER_TOO_SMALL", false},
    // RfcInvoke always names the exception.
    {"exception NOT_AUTHORIZED", "Error 1012: Exception.: NOT_AUTHORIZED",
     "exception NOT_AUTHORIZED raised by %s", "RFC_ABAP_EXCEPTION", false},
    // The library has no error handler: the connection breaks.
    {"handler", "Error 1014: RFC-Failure raised !", "connection to partner broken during %s",
     "RFC_COMMUNICATION_FAILURE", true},
};

/// The faults of MultiCases as the NetWeaver library meets them.
std::vector<MultiCase> NwMultiCases() {
  std::vector<MultiCase> cases;
  for (const char* function : kFunctions) {
    const bool sizing = std::string_view(function) == "DB02_DB4_GET_INFO";
    const Ending ending = sizing ? Ending::kSystemFails : Ending::kRunEnds;
    const std::string before = Open(2) + CallsBefore(function);
    for (const NwCodeOutcome& outcome : kNwCodeOutcomes) {
      for (bool on_call : {true, false}) {
        const std::string setting = std::string(outcome.setting) + (on_call ? " on call" : "");
        cases.push_back({std::string(function) + " = " + setting,
                         {},
                         {{function, setting}},
                         ending,
                         std::string(outcome.message) + " - " + Replaced(outcome.remark, function),
                         before + "RfcInvoke " + function + " -> " + outcome.code + "\n" +
                             (outcome.closes ? "" : Close(2))});
      }
    }
    // The library asks the system for the module's description.
    cases.push_back(
        {std::string(function) + " = missing",
         {},
         {{function, "missing"}},
         ending,
         "Error 1012: Exception.: FU_NOT_FOUND - ID:FL Type:E Number:046 " + std::string(function),
         before + "RfcGetFunctionDesc " + function + " -> null RFC_ABAP_EXCEPTION\n" + Close(2)});
  }
  AddCasesOfEitherLibrary(cases);
  // The library has no error handler: the open fails.
  cases.push_back({"error handler during the open",
                   {},
                   {{"open", "handler"}},
                   Ending::kSystemFails,
                   "",
                   Open(0),
                   false});
  for (const NwLocalFailure& failure : NwLocalFailures()) {
    cases.push_back({failure.setting + " = " + failure.name,
                     {{failure.setting, failure.name}},
                     {},
                     Ending::kReportAtA,
                     RfcErrorReport(failure.operation, failure.code, failure.code, failure.message,
                                    "EXTERNAL_RUNTIME_FAILURE"),
                     Open(1) + failure.calls_before + failure.event + "\n" + ReportEnd("", 1),
                     true,
                     RfcErrorText(failure.operation, failure.code, failure.code, failure.message,
                                  "EXTERNAL_RUNTIME_FAILURE")});
  }
  cases.push_back({"fail_itgetline = MISS_VIEWS, a table never read",
                   {{"fail_itgetline", "MISS_VIEWS"}},
                   {},
                   Ending::kAllMeasured,
                   "",
                   Open(2) + kAllCalls + Close(2)});
  return cases;
}

/// The faults of the multi-system run through the stand-in the runs use.
std::vector<MultiCase> FaultCases() { return NetWeaverRuns() ? NwMultiCases() : MultiCases(); }

/// The destination file "SapRfc.<destination>": a comment naming it, then
/// its entry naming `host` and `sysnr`.
std::string Entry(std::string_view destination, std::string_view host, std::string_view sysnr) {
  return "* destination file of " + std::string(destination) + "\n" +
         SapRfcEntry(destination, host, sysnr);
}

/// What a multi-system run with console lines prints when it opens a system
/// through its destination file: the line of the single-system run. Without
/// console lines it is left out, since it would fall inside the document
/// opened before the first system and its "<" would break it
/// (FaultInjection.SummaryStaysWellFormedWithDestinationFiles).
std::string MultiRunIniLine(std::string_view destination) {
  return "* SapRfc.Ini.......: " + std::string(destination) + "<\n";
}

/// A system of the listing: its profile, destination, host, system number
/// and its SID in the landscape.
struct Listed {
  const char* profile;
  const char* destination;
  const char* host;
  const char* sysnr;
  const char* sid;
};
constexpr Listed kA = {"A.P00", "DSA", "hosta", "01", "SA"};
constexpr Listed kB = {"B.P00", "DSB", "hostb", "02", "SB"};
constexpr Listed kC = {"C.P00", "DSC", "hostc", "03", "SC"};
constexpr const Listed* kListed[] = {&kA, &kB, &kC};

std::string EntryOf(const Listed& system) {
  return Entry(system.destination, system.host, system.sysnr);
}

/// The files of a multi-system run of case `c`: the listing, A, B and C with
/// their destination files when the run opens through them, the landscape,
/// an older trace file and an older "SapRfc.ini".
std::vector<HostFile> MultiRunFiles(const MultiCase& c, bool through_file) {
  const std::string dir(kProgramFilesDir);
  std::vector<HostFile> files = {
      {dir + "SAP Quadrant.Gbl", ListingLine("PRD", "A.P00#B.P00#C.P00#") + "\n" +
                                     AllocationLine("PRD", "Item=N," + kSensor) + "\n"},
      {std::string(kTraceFile), kOldTrace},
      {std::string(kSapRfcIniFile), kOldIni},
  };
  LandscapeText landscape;
  for (const auto& [key, value] : c.top) landscape.Set(key, value);
  for (const Listed* system : kListed) {
    files.push_back(
        ListedProfile(dir, system->profile, system->destination, system->host, system->sysnr));
    if (through_file) files.push_back(DestinationFile(system->destination, EntryOf(*system)));
    SimSystem sim = SystemAt(system->sid, system->host, system->sysnr);
    if (system == &kB) {
      for (const auto& [key, value] : c.settings) sim.Set(key, value);
    }
    landscape.Add(sim);
  }
  files.push_back(landscape.File());
  return files;
}

/// The console lines ahead of the document of every multi-system run.
const std::string kStartLines = std::string(kHeaderLine) + "* HH:MM:SS Item=N State=Executing\n";

/// What a multi-system run of a case must print and leave.
struct MultiRunResult {
  std::string out;      // up to the document's end (the error document's start)
  std::string summary;  // the summary message; empty when the run ends early
  std::string events;   // ConnectionEvents of the journal
};

MultiRunResult ExpectedMultiRun(const MultiCase& c, bool through_file) {
  auto ini_line = [through_file](const Listed& system) {
    return through_file ? MultiRunIniLine(system.destination) : std::string();
  };
  auto state = [](const Listed& system, std::string_view text) {
    return "\n* HH:MM:SS " + std::string(system.profile) + ", " + system.host + ", " +
           system.destination + ", " + system.sysnr + ", 100 State=" + std::string(text) + "\n";
  };
  const std::string measured_a = ini_line(kA) + state(kA, "Processed");
  const std::string healthy_a = Open(1) + kAllCalls + Close(1);
  MultiRunResult expected;
  expected.out = kStartLines + std::string(kXmlOpening);
  switch (c.ending) {
    case Ending::kSystemFails: {
      const int c_handle = c.b_connects ? 3 : 2;
      expected.summary = "(***) N: NoSystems=3, Processed=2, Failed=1";
      expected.out += measured_a + ini_line(kB) + state(kB, "Rfc Failure") + ini_line(kC) +
                      state(kC, "Processed");
      expected.events = healthy_a + c.events + Open(c_handle) + kAllCalls + Close(c_handle);
      break;
    }
    case Ending::kAllMeasured:
      expected.summary = "(***) N: NoSystems=3, Processed=3, Failed=0";
      expected.out += measured_a + ini_line(kB) + state(kB, "Processed") + ini_line(kC) +
                      state(kC, "Processed");
      expected.events = healthy_a + Open(2) + kAllCalls + Close(2) + Open(3) + kAllCalls + Close(3);
      break;
    case Ending::kRunEnds:
      expected.out += measured_a + ini_line(kB);
      expected.events = healthy_a + c.events;
      break;
    case Ending::kReportAtB:
      expected.out += measured_a + ini_line(kB) + c.ending_text;
      expected.events = healthy_a + c.events;
      break;
    case Ending::kReportAtA:
      expected.out += ini_line(kA) + c.ending_text;
      expected.events = c.events;
      break;
  }
  expected.out = WithOpen(expected.out, through_file);
  expected.events = WithOpen(expected.events, through_file);
  return expected;
}

/// What a multi-system run of case `c` with the console report prints.
void ExpectMultiRunOutput(const ProgramResult& result, const MultiCase& c,
                          const MultiRunResult& expected, bool through_file) {
  ExpectOrderlyEnd(result);
  if (c.ending == Ending::kRunEnds) {
    ExpectErrorInsideDocument(result, c.ending_text, expected.out);
  } else if (expected.summary.empty()) {
    ExpectOutput(result, expected.out, 1);
  } else {
    // The state lines stand inside the document, as text of Prtg.
    const std::string document_end = XmlSummaryEnd(expected.summary);
    ExpectOutput(result, expected.out + document_end + "\n" + std::string(kClosingLine), 0);
    // Runs through destination files have a case of their own below.
    const std::size_t document_at = kStartLines.size();
    if (!through_file && result.out.size() > document_at) {
      std::string_view document =
          std::string_view(result.out)
              .substr(document_at, expected.out.size() - document_at + document_end.size());
      EXPECT_TRUE(ParsesWithText(document, expected.summary));
      EXPECT_TRUE(HasOnlyXmlCharacters(document));
    }
  }
}

/// What a multi-system run of case `c` prints for PRTG: no state lines and
/// no "SapRfc.Ini" lines, and an ending that stops the run goes inside the
/// document opened before the first system.
void ExpectMultiRunDocument(const ProgramResult& result, const MultiCase& c,
                            const MultiRunResult& with_console) {
  ExpectOrderlyEnd(result);
  const std::string opening(kXmlOpening);
  switch (c.ending) {
    case Ending::kSystemFails:
    case Ending::kAllMeasured:
      ExpectOutput(result, opening + XmlSummary(with_console.summary), 0);
      break;
    case Ending::kRunEnds:
      ExpectOutput(result, opening + ErrorInsideDocument(c.ending_text), 2);
      break;
    case Ending::kReportAtA:
    case Ending::kReportAtB:
      ExpectOutput(result, opening + ErrorInsideDocument(WithOpen(c.report_text, true)), 1);
      break;
  }
}

TEST(FaultInjection, EveryFaultAtEveryCallOfTheMultiSystemRun) {
  for (const MultiCase& c : FaultCases()) {
    for (bool through_file : {false, true}) {
      SCOPED_TRACE(c.name + (through_file ? ", through destination files" : ""));
      const MultiRunResult expected = ExpectedMultiRun(c, through_file);
      ProgramResult result;
      std::map<std::string, std::string> left =
          RunKeeping(MultiRunFiles(c, through_file), {"global", "PRD #"}, &result);
      ExpectMultiRunOutput(result, c, expected, through_file);
      EXPECT_EQ(ConnectionEvents(left[std::string(kJournalFile)]), expected.events);
      ExpectFilesKept(left);
    }
  }
}

TEST(FaultInjection, WithoutConsoleLinesTheMultiSystemRunPrintsOneDocument) {
  // Every ending of the table above, for PRTG. The run opens through
  // destination files, whose line once broke the summary.
  for (const MultiCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    const MultiRunResult with_console = ExpectedMultiRun(c, true);
    ProgramResult result;
    std::map<std::string, std::string> left =
        RunKeeping(MultiRunFiles(c, true), {"global", "PRD"}, &result);
    ExpectMultiRunDocument(result, c, with_console);
    EXPECT_EQ(ConnectionEvents(left[std::string(kJournalFile)]), with_console.events);
    ExpectFilesKept(left);
  }
}

TEST(FaultInjection, EveryFaultOfTheMultiSystemRunSideBySide) {
  // The two tables above with the systems measured side by side
  // (--parallel=4): the same bytes and exit codes. A library failure in a
  // child is reported by the run as a run one after another reports it.
  // The order of the journal depends on the children's pace, so only the
  // output is compared.
  for (const MultiCase& c : FaultCases()) {
    for (bool through_file : {false, true}) {
      SCOPED_TRACE(c.name + (through_file ? ", through destination files" : ""));
      const MultiRunResult expected = ExpectedMultiRun(c, through_file);
      ExpectMultiRunOutput(
          RunProgram(MultiRunFiles(c, through_file), {"--parallel=4", "global", "PRD #"}), c,
          expected, through_file);
      if (through_file) {
        ExpectMultiRunDocument(
            RunProgram(MultiRunFiles(c, true), {"--parallel=4", "global", "PRD"}), c, expected);
      }
    }
  }
}

TEST(FaultInjection, SummaryStaysWellFormedWithDestinationFiles) {
  // An item run over one healthy system that opens through its destination
  // file, without console lines: the summary document must parse.
  const std::string dir(kProgramFilesDir);
  const std::string summary = "(***) N: NoSystems=1, Processed=1, Failed=0";
  ProgramResult result = RunProgram({{dir + "Quadrant.Prf", ItemLine("A.P00#") + "\n"},
                                     ListedProfile(dir, "A.P00", "DSA", "hosta", "01"),
                                     DestinationFile("DSA", Entry("DSA", "hosta", "01")),
                                     LandscapeWith(SystemAt("SA", "hosta", "01"))},
                                    {"x", "ITEM=N"});
  ExpectOrderlyEnd(result);
  const std::string document = std::string(kXmlOpening) + XmlSummaryEnd(summary);
  ExpectOutput(result, document + "\n", 0);
  EXPECT_TRUE(ParsesWithText(std::string_view(result.out).substr(0, document.size()), summary));
}

// The single-system run: the usable profile PRD.P00 on the reachable system,
// with a trace file and a "SapRfc.ini" of an earlier run.

struct SingleCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> top;       // landscape, top level
  std::vector<std::pair<std::string, std::string>> settings;  // the system's
  int exit_code;
  std::string ending;  // the error message (exit code 2) or the report's text (1)
  std::string events;  // from the open on
  bool connects = true;
};

/// The single-system faults through the stand-in the runs use; where the
/// NetWeaver library meets a fault otherwise, its case says so.
std::vector<SingleCase> SingleCases() {
  std::vector<SingleCase> cases = {
      {"measured", {}, {}, 0, "", Open(1) + kAllCalls + Close(1)},
      // The NetWeaver library has closed the connection itself.
      {"GET_CPU_ALL = failure 1",
       {},
       {{"GET_CPU_ALL", "failure 1"}},
       2,
       "Error 1014: RFC-Failure raised ! - connection to partner broken during GET_CPU_ALL",
       Open(1) + ByLibrary("RfcCall GET_CPU_ALL -> 0\nRfcReceive GET_CPU_ALL -> 1\n" + Close(1),
                           "RfcInvoke GET_CPU_ALL -> RFC_COMMUNICATION_FAILURE\n")},
      {"database on ORACLE",
       {},
       {{"RFCDBSYS", "ORACLE"}},
       2,
       "Error 1018: DataBase mismatch !",
       Open(1) + CallsBefore("DB02_DB4_GET_INFO") + Close(1)},
      // The stand-in saw no failure, so nothing follows, not even the older
      // trace file's error.
      {"negative CST_SIZE",
       {},
       {{"CST_SIZE", "-1"}},
       2,
       "Error 1120: Invalid CST_SIZE figure received...",
       Open(1) + kAllCalls + Close(1)},
      {"wrong user",
       {},
       {{"user", "OTHER"}},
       2,
       "Error 1011: RFC-Open for PRD failed !" +
           OpenFailureReason("Name or password is incorrect (repeat logon)"),
       Open(0, "RFC_LOGON_FAILURE"),
       false},
  };
  // The NetWeaver library asks the system for the module's description.
  for (const char* function : {"RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO"}) {
    const std::string name(function);
    cases.push_back(
        {name + " = missing",
         {},
         {{function, "missing"}},
         2,
         ByLibrary("Error 1014: RFC-Failure raised ! - Function module \"" + name + "\" not found",
                   "Error 1012: Exception.: FU_NOT_FOUND - ID:FL Type:E Number:046 " + name),
         Open(1) + CallsBefore(function) +
             ByLibrary("RfcCall " + name + " -> 1\n",
                       "RfcGetFunctionDesc " + name + " -> null RFC_ABAP_EXCEPTION\n") +
             Close(1)});
  }
  if (NetWeaverRuns()) {
    // Where the classic library calls its error handler, the connection
    // breaks.
    for (const char* function : {"RFC_SYSTEM_INFO", "DB02_DB4_GET_INFO"}) {
      cases.push_back({std::string(function) + " = handler",
                       {},
                       {{function, "handler"}},
                       2,
                       "Error 1014: RFC-Failure raised ! - connection to partner broken during " +
                           std::string(function),
                       Open(1) + CallsBefore(function) + "RfcInvoke " + function +
                           " -> RFC_COMMUNICATION_FAILURE\n"});
    }
    return cases;
  }
  // The error handler at the calls that the other suites leave out.
  const std::vector<std::pair<const char*, bool>> handler_calls = {{"GET_CPU_ALL", false},
                                                                   {"RFC_SYSTEM_INFO", true},
                                                                   {"RFC_SYSTEM_INFO", false},
                                                                   {"DB02_DB4_GET_INFO", true}};
  for (const auto& [function, on_call] : handler_calls) {
    const std::string operation = std::string(on_call ? "RfcCall " : "RfcReceive ") + function;
    cases.push_back(
        {std::string(function) + " = handler" + (on_call ? " on call" : " on receive"),
         {},
         {{function, on_call ? "handler on call" : "handler"}},
         1,
         RfcErrorText(operation, "RFC_ERROR_COMMUNICATION",
                      "connection to partner broken during " + std::string(function),
                      "rfcsim: system PRD, " + std::string(function) + ": handler " +
                          (on_call ? "on call" : "on receive")),
         Open(1) + CallsBefore(function) + "RfcCall " + function +
             (on_call ? " -> 1\n" : " -> 0\nRfcReceive " + std::string(function) + " -> 1\n") +
             "ErrorHandler operation=\"" + operation + "\"\n" +
             ReportEnd("RFC_ERROR_COMMUNICATION")});
  }
  // The tables whose creation or deletion the other suites leave out.
  for (const char* table : {"ADDTL_TABLES", "ADDTL_VIEWS", "MISS_INDEX", "MISS_TABLES"}) {
    LocalFailureReport report = LocalFailure(kCreate, table, CallsBefore("DB02_DB4_GET_INFO"));
    cases.push_back({std::string("fail_itcreate = ") + table,
                     {{"fail_itcreate", table}},
                     {},
                     1,
                     report.text,
                     Open(1) + report.events});
  }
  for (const char* table : {"ADDTL_INDEX", "ADDTL_VIEWS", "MISS_INDEX", "MISS_TABLES"}) {
    LocalFailureReport report = LocalFailure(kDelete, table, kAllCalls);
    cases.push_back({std::string("fail_itdelete = ") + table,
                     {{"fail_itdelete", table}},
                     {},
                     1,
                     report.text,
                     Open(1) + report.events});
  }
  return cases;
}

TEST(FaultInjection, SingleSystemRunFaultsTheOtherSuitesLeaveOut) {
  const std::string entry = Entry("PRD", "sapprd", "00");
  for (const SingleCase& c : SingleCases()) {
    for (bool through_file : {false, true}) {
      SCOPED_TRACE(c.name + (through_file ? ", through the destination file" : ""));
      SimSystem system = ReachableSystem();
      for (const auto& [key, value] : c.settings) system.Set(key, value);
      LandscapeText landscape;
      for (const auto& [key, value] : c.top) landscape.Set(key, value);
      std::vector<HostFile> files = {
          PrtgProfile(UsableProfile()),
          landscape.Add(system).File(),
          {std::string(kTraceFile), kOldTrace},
          {std::string(kSapRfcIniFile), kOldIni},
      };
      if (through_file) files.push_back(DestinationFile("PRD", entry));

      // Without console lines the output is the document alone, also when
      // the run opens through the destination file.
      ProgramResult result;
      std::map<std::string, std::string> left = RunKeeping(files, {"PRD"}, &result);
      ExpectOrderlyEnd(result);
      if (c.exit_code == 0) {
        ExpectOutput(result, DefaultDocument(), 0);
        EXPECT_TRUE(ParsesWithText(result.out, kDefaultText));
      } else {
        ExpectOutput(result, ErrorDocument(WithOpen(c.ending, through_file)), c.exit_code);
        EXPECT_TRUE(ParsesAsErrorDocument(result.out, WithOpen(c.ending, through_file)));
      }
      EXPECT_EQ(ConnectionEvents(left[std::string(kJournalFile)]),
                WithOpen(c.events, through_file));
      if (c.exit_code == 0) {
        // Only a successful single-system run deletes the trace file.
        EXPECT_FALSE(left.contains(std::string(kTraceFile))) << "Dev_Rfc.Trc is still there";
        EXPECT_EQ(left[std::string(kSapRfcIniFile)], kOldIni);
      } else {
        ExpectFilesKept(left);
      }
    }
  }
}

// Beside the computed cases above: each way a multi-system run ends, with
// its output written out in full.
TEST(FaultInjection, EachWayAMultiSystemRunEndsWrittenOut) {
  const std::string dir(kProgramFilesDir);
  const std::string summary =
      XmlSummaryEnd("(***) North: NoSystems=3, Processed=1, Failed=1") + "\n";
  const struct {
    const char* name;
    SimSystem b;
    int exit_code;
    std::string out;
  } kCases[] = {
      {"summary, B's logon refused", SystemAt("SB", "hostb", "02").Set("password", "other"), 0,
       "\n<Prtg>\n\n" + summary},
      // Its message stands in front of the summary, outside the text element.
      {"summary, the last system's sizing failed",
       SystemAt("SB", "hostb", "02").Set("DB02_DB4_GET_INFO", "exception NO_DATA"), 0,
       "\n<Prtg>\n\nError 1012: Exception.: NO_DATA" + summary},
      {"B on another database ends the run",
       SystemAt("SB", "hostb", "02").Set("RFCDBSYS", "ORACLE"), 2,
       "\n<Prtg>\n\n<Error>1</Error>\n<Text>Error 1018: DataBase mismatch !</Text>\n</Prtg>\n"},
      // The NetWeaver library has no error handler: the connection breaks.
      {"the library's error handler at B",
       SystemAt("SB", "hostb", "02").Set("RFC_SYSTEM_INFO", "handler"), NetWeaverRuns() ? 2 : 1,
       ByLibrary("\n<Prtg>\n\n<Error>1</Error>\n<Text>RFC error - operation/code: RfcReceive "
                 "RFC_SYSTEM_INFO - key: RFC_ERROR_COMMUNICATION - status: RfcReceive "
                 "RFC_SYSTEM_INFO - message: connection to partner broken during "
                 "RFC_SYSTEM_INFO - internal status: rfcsim: system SB, RFC_SYSTEM_INFO: handler "
                 "on receive</Text>\n</Prtg>\n",
                 "\n<Prtg>\n\n<Error>1</Error>\n<Text>Error 1014: RFC-Failure raised ! - "
                 "connection to partner broken during RFC_SYSTEM_INFO</Text>\n</Prtg>\n")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramResult result =
        RunProgram({{dir + "Quadrant.Prf", ItemLine("A.P00#M.P00#B.P00#") + "\n"},
                    ListedProfile(dir, "A.P00", "DSA", "hosta", "01"),
                    ListedProfile(dir, "B.P00", "DSB", "hostb", "02"),
                    LandscapeOf({SystemAt("SA", "hosta", "01"), c.b})},
                   {"x", "ITEM=North"});
    ExpectOutput(result, c.out, c.exit_code);
  }
}

}  // namespace
