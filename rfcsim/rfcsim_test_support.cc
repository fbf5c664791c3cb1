/*
 * Supports the tests of the older RFC interface. A global environment creates a fresh directory
 * under TMPDIR, writes a landscape whose systems each trigger a distinct behaviour, loads the
 * library, fills the global rfc table by name and installs a handler that records each reported
 * operation. Helpers open connections with the options the program uses and install each structure
 * description once, caching its handle. CallFunction runs one function module through RfcCall and
 * then RfcReceive, with parameter and table arrays built as the program builds them, and gathers
 * the results into an Outcome. FileTail returns only what a file gained after it was made.
 */
#include "rfcsim/rfcsim_test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "rfcsim/rfcsim_resolve.h"

namespace rfcsim_test {
namespace {

// Journal on; the three fail_ keys name tables that CallFunction never creates. PRD supplies field
// values and two CPU rows, OFF is unreachable, FLR and SYX make modules fail, HDL calls the
// handler on open, LNG has a 40-character password, and AGE carries a collection age.
constexpr const char* kLandscape = R"(# The landscape of these tests.
journal = on
fail_itcreate = BROKEN_CREATE
fail_itgetline = BROKEN_GETLINE
fail_itdelete = BROKEN_DELETE

[system PRD]
host = sapprd01
sysnr = 00
client = 100
user = MONITOR
password = secret
RFCHOST = prdhost
RFCDBSYS = DB400
FS_A_DATE = 20241210
FS_A_TIME = 235959
TAB_SIZE = 1234567
CST_SIZE = -999
IDX_SIZE = hex 00000000000025FF
cpu_rows = 2

[system OFF]
host = sapoff01
sysnr = 05
client = 100
user = MONITOR
password = secret
open = unreachable

[system FLR]
host = sapflr01
sysnr = 01
client = 200
user = MONITOR
password = secret
GET_CPU_ALL = failure 1 on call
RFC_SYSTEM_INFO = failure 23
DB02_DB4_GET_INFO = exception NO_DB4_DATA
trace_block = off
trace_line = |**** ERROR file opened by FLR
trace_line = |ERROR       partner reset
trace_line = |T:0001 ======> FLR trace text

[system SYX]
host = sapsyx01
sysnr = 02
client = 300
user = MONITOR
password = secret
GET_CPU_ALL = handler on call
RFC_SYSTEM_INFO = failure 3 on receive

[system HDL]
host = saphdl01
sysnr = 03
client = 100
user = MONITOR
password = secret
open = handler

# A password of 40 characters, SAP's longest.
[system LNG]
host = saplng01
sysnr = 07
client = 100
user = MONITOR
password = Kestrel-40:Long+Pass_phrase/for~SAP2024!

# Its collector ran 30 hours ago, by its clock in New York in summer.
[system AGE]
host = sapage01
sysnr = 06
client = 100
user = MONITOR
password = secret
RFCTZONE = -18000
RFCDAYST = X
collected_hours_ago = 30
)";

// The library calls this with the operation's name; tests clear handler_operations before reading
// it.
void RFC_CALL RecordingHandler(const char* operation) { handler_operations.push_back(operation); }

// Creates the working directory with the landscape, enters it, loads the
// library and installs the recording error handler.
class StandInEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set and not empty; otherwise /tmp is used. mkdtemp replaces
    // the six X's in place, which is why it gets the string's writable buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rfcsim-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // Entering the directory makes the relative names written and read here, such as
    // rfcsim.landscape and the journal, resolve inside it.
    ASSERT_EQ(chdir(directory_.c_str()), 0);
    std::ofstream(std::string("rfcsim.landscape"), std::ios::binary) << kLandscape;

    void* library = dlopen(RFCSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Resolve(library, "RfcEnvironment", &rfc.environment);
    Resolve(library, "RfcOpen", &rfc.open);
    Resolve(library, "RfcOpenEx", &rfc.open_ex);
    Resolve(library, "RfcClose", &rfc.close);
    Resolve(library, "RfcLastError", &rfc.last_error);
    Resolve(library, "RfcInstallStructure", &rfc.install_structure);
    Resolve(library, "RfcCall", &rfc.call);
    Resolve(library, "RfcReceive", &rfc.receive);
    Resolve(library, "ItCreate", &rfc.it_create);
    Resolve(library, "ItFill", &rfc.it_fill);
    Resolve(library, "ItGetLine", &rfc.it_get_line);
    Resolve(library, "ItDelete", &rfc.it_delete);
    RfcEnvironmentRecord environment{RecordingHandler, nullptr};
    // Installed once here, the recording handler stays in place for every test of the program.
    rfc.environment(&environment);
  }
  void TearDown() override {
    // The process moves to / first so that it does not remove its own working directory; removal
    // is skipped if chdir fails or if SetUp stopped before mkdtemp set directory_.
    if (chdir("/") == 0 && !directory_.empty()) std::filesystem::remove_all(directory_);
  }

 private:
  std::string directory_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

// The structures, described as the program describes them.
constexpr RfcTypeElement kRfcsi[] = {
    {"RFCPROTO", 0, 3, 0, 0},   {"RFCCHARTYP", 0, 4, 0, 0}, {"RFCINTTYP", 0, 3, 0, 0},
    {"RFCFLOTYP", 0, 3, 0, 0},  {"RFCDEST", 0, 32, 0, 0},   {"RFCHOST", 0, 8, 0, 0},
    {"RFCSYSID", 0, 8, 0, 0},   {"RFCDATABS", 0, 8, 0, 0},  {"RFCDBHOST", 0, 32, 0, 0},
    {"RFCDBSYS", 0, 10, 0, 0},  {"RFCSAPRL", 0, 4, 0, 0},   {"RFCMACH", 0, 5, 0, 0},
    {"RFCOPSYS", 0, 10, 0, 0},  {"RFCTZONE", 0, 6, 0, 0},   {"RFCDAYST", 0, 1, 0, 0},
    {"RFCIPADDR", 0, 15, 0, 0}, {"RFCKERNRL", 0, 4, 0, 0},  {"RFCSI_RESV", 0, 44, 0, 0},
};
// TypeHandle's counts (18, 13, 21 and 1) must equal the lengths of these four arrays.
constexpr RfcTypeElement kCpuAll[] = {
    {"TYPE", 9, 2, 0, 0},       {"SUBTYPE", 9, 2, 0, 0},   {"SERIALNR", 9, 2, 0, 0},
    {"NBR_CPU", 8, 4, 0, 0},    {"LOAD1_AVG", 8, 4, 0, 0}, {"LOAD5_AVG", 8, 4, 0, 0},
    {"LOAD15_AVG", 8, 4, 0, 0}, {"INT_SEC", 8, 4, 0, 0},   {"SYSC_SEC", 8, 4, 0, 0},
    {"CS_SEC", 8, 4, 0, 0},     {"USR_TOTAL", 8, 4, 0, 0}, {"SYS_TOTAL", 8, 4, 0, 0},
    {"IDLE_TOTAL", 8, 4, 0, 0},
};
constexpr RfcTypeElement kDb02InfDb4[] = {
    {"DBSYS", 0, 10, 0, 0},     {"FS_A_DATE", 1, 8, 0, 0},  {"FS_A_TIME", 3, 6, 0, 0},
    {"SYSID", 0, 8, 0, 0},      {"TAB_CNT", 8, 4, 0, 0},    {"CST_CNT", 8, 4, 0, 0},
    {"IDX_CNT", 8, 4, 0, 0},    {"TAB_SIZE", 2, 8, 0, 0},   {"CST_SIZE", 2, 8, 0, 0},
    {"IDX_SIZE", 2, 8, 0, 0},   {"TAB_MIS_DB", 8, 4, 0, 0}, {"CST_MIS_DB", 8, 4, 0, 0},
    {"IDX_MIS_DB", 8, 4, 0, 0}, {"VIE_MIS_DB", 8, 4, 0, 0}, {"TAB_MIS_DD", 8, 4, 0, 0},
    {"IDX_MIS_DD", 8, 4, 0, 0}, {"CST_MIS_DD", 8, 4, 0, 0}, {"VIE_MIS_DD", 8, 4, 0, 0},
    {"SYS_ASP_P", 2, 8, 5, 0},  {"SYS_ASP_S", 2, 6, 1, 0},  {"ASP_TOT_S", 2, 6, 1, 0},
};
constexpr RfcTypeElement kMissObj[] = {{"NAME", 0, 40, 0, 0}};

}  // namespace

RfcLibrary rfc;
std::vector<std::string> handler_operations;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

RfcTypeHandle TypeHandle(const std::string& name) {
  // The cache is static, so each structure is installed once per process and later tests reuse its
  // handle.
  static std::map<std::string, RfcTypeHandle> handles;
  if (handles.count(name)) return handles[name];
  // Any name other than the first three maps to kMissObj, which is how MISSOBJ gets its single
  // NAME field.
  const RfcTypeElement* rows = name == "RFCSI"        ? kRfcsi
                               : name == "CPU_ALL"    ? kCpuAll
                               : name == "DB02INFDB4" ? kDb02InfDb4
                                                      : kMissObj;
  uint32_t count = name == "RFCSI" ? 18 : name == "CPU_ALL" ? 13 : name == "DB02INFDB4" ? 21 : 1;
  RfcTypeHandle handle = 0;
  // A failed install is reported without stopping the test, and the handle of 0 is cached anyway.
  EXPECT_EQ(rfc.install_structure(name.c_str(), rows, count, &handle), 0) << name;
  handles[name] = handle;
  return handle;
}

RfcConnectionHandle Open(const char* host, int32_t sysnr, const char* client, const char* user,
                         const char* password) {
  RfcServerOptions server{host, sysnr, nullptr, nullptr};
  // The destination is always "PRD" and the language "E"; which system is reached follows host and
  // sysnr, as the open tests show.
  RfcOpenOptions options{"PRD", 0, &server, client, user, password, "E", 0};
  return rfc.open(&options);
}

// User and password are blank-padded to 12 and 10 characters.
RfcConnectionHandle OpenPrd() { return Open("sapprd01", 0, "100", "MONITOR     ", "secret    "); }

RfcErrorInfo LastError() {
  // Value-initialized, so any field the library does not set reads as zero.
  RfcErrorInfo info{};
  rfc.last_error(&info);
  return info;
}

Outcome CallFunction(RfcConnectionHandle handle, const std::string& function) {
  Outcome outcome;
  char* exception = nullptr;
  // Scratch buffers for the importing parameters; of the values received, only the rfcsi and db02
  // bytes and the CPU rows are kept in the Outcome.
  std::array<int32_t, 8> integers{};
  std::array<std::array<char, 64>, 3> texts{};
  auto call_and_receive = [&](RfcParameter* exporting, RfcParameter* importing, RfcTable* tables) {
    outcome.call_code = rfc.call(handle, function.c_str(), exporting, tables);
    // RfcReceive runs only when RfcCall returned 0; otherwise receive_code keeps Outcome's
    // default.
    if (outcome.call_code == 0) {
      outcome.receive_code = rfc.receive(handle, importing, tables, &exception);
    }
  };
  if (function == "RFC_SYSTEM_INFO") {
    RfcTypeHandle rfcsi = TypeHandle("RFCSI");
    // Each array ends with an entry whose name is null.
    RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
    RfcTable no_tables[] = {{nullptr, 0, 0, 0, nullptr, 0, 0}};
    // Each entry carries the name's length second (17 for CURRENT_RESOURCES) and the buffer size
    // fourth; RFCSI_EXPORT carries the installed RFCSI handle and writes up to 200 bytes into
    // outcome.rfcsi.
    RfcParameter importing[] = {{"CURRENT_RESOURCES", 17, 8, 4, &integers[0]},
                                {"DIALOG_USER_TYPE", 16, 0, 1, texts[0].data()},
                                {"MAXIMAL_RESOURCES", 17, 8, 4, &integers[1]},
                                {"RECOMMENDED_DELAY", 17, 8, 4, &integers[2]},
                                {"RFCSI_EXPORT", 12, rfcsi, 200, outcome.rfcsi.data()},
                                {"RFC_LOGIN_COMPLETE", 18, 0, 1, texts[1].data()},
                                {nullptr, 0, 0, 0, nullptr}};
    call_and_receive(none, importing, no_tables);
  } else if (function == "GET_CPU_ALL") {
    RfcTypeHandle cpu_all = TypeHandle("CPU_ALL");
    // The table is created with 48-byte rows before the call and filled by the library during the
    // receive.
    RfcTableHandle table = rfc.it_create("TF_CPU_ALL", 48, 0, 0);
    std::string local_remote = "LOCAL ";
    std::string destination(32, ' ');
    RfcParameter exporting[] = {{"LOCAL_REMOTE", 12, 0, 6, local_remote.data()},
                                {"LOGICAL_DESTINATION", 19, 0, 32, destination.data()},
                                {nullptr, 0, 0, 0, nullptr}};
    RfcParameter importing[] = {{"ACTIVEFLAG", 10, 8, 4, &integers[0]},
                                {"DETAILSCOLL", 11, 8, 4, &integers[1]},
                                {"DETAILSMODE", 11, 8, 4, &integers[2]},
                                {"DETAILSREQI", 11, 8, 4, &integers[3]},
                                {"F_CPU_ALL_READ", 14, 0, 3, texts[0].data()},
                                {"INTERVAL", 8, 8, 4, &integers[4]},
                                {"LASTCOLLINT", 11, 8, 4, &integers[5]},
                                {"LASTCOLLWRT", 11, 0, 25, texts[1].data()},
                                {"NORMCOLLINT", 11, 8, 4, &integers[6]},
                                {"OP_SYSTEM", 9, 0, 52, texts[2].data()},
                                {nullptr, 0, 0, 0, nullptr}};
    RfcTable tables[] = {{"TF_CPU_ALL", 10, cpu_all, 0, table, 0, 0},
                         {nullptr, 0, 0, 0, nullptr, 0, 0}};
    call_and_receive(exporting, importing, tables);
    // Rows are read only after a successful receive and are numbered from 1 to it_fill; each is
    // copied as exactly 48 bytes, so embedded zeros and blanks are kept.
    for (uint32_t row = 1; outcome.receive_code == 0 && row <= rfc.it_fill(table); ++row) {
      const char* line = static_cast<const char*>(rfc.it_get_line(table, row));
      outcome.cpu_rows.emplace_back(line, 48);
    }
    // The table is deleted whether or not the call succeeded.
    rfc.it_delete(table);
  } else {
    RfcTypeHandle db02 = TypeHandle("DB02INFDB4");
    RfcTypeHandle missobj = TypeHandle("MISSOBJ");
    const char* names[] = {"ADDTL_INDEX", "ADDTL_TABLES", "ADDTL_VIEWS",
                           "MISS_INDEX",  "MISS_TABLES",  "MISS_VIEWS"};
    // The seventh entry stays zero and ends the list.
    RfcTable tables[7] = {};
    for (int i = 0; i < 6; ++i) {
      // Each of the six tables has 40-byte MISSOBJ rows, and the name length is computed with
      // strlen.
      tables[i] = {names[i],
                   static_cast<uint32_t>(std::strlen(names[i])),
                   missobj,
                   0,
                   rfc.it_create(names[i], 40, 0, 0),
                   0,
                   0};
    }
    RfcParameter none[] = {{nullptr, 0, 0, 0, nullptr}};
    RfcParameter importing[] = {{"API_QWCRSSTS_RC", 15, 8, 4, &integers[0]},
                                {"DB02_DISPLAYED_INFO", 19, db02, 120, outcome.db02.data()},
                                {nullptr, 0, 0, 0, nullptr}};
    call_and_receive(none, importing, tables);
    for (int i = 0; i < 6; ++i) rfc.it_delete(tables[i].table);
  }
  // exception is read only for receive codes 2 and 3; it is also still null when RfcReceive never
  // ran.
  if (exception && (outcome.receive_code == 2 || outcome.receive_code == 3)) {
    outcome.exception = exception;
  }
  return outcome;
}

void CallOnPrd(const std::string& function, Outcome* outcome) {
  RfcConnectionHandle handle = OpenPrd();
  // A failed ASSERT returns from this void function early, leaving *outcome untouched and no
  // connection to close.
  ASSERT_NE(handle, 0u);
  *outcome = CallFunction(handle, function);
  rfc.close(handle);
}

// The file's current size becomes the offset, so Lines skips everything already there; a file that
// cannot be read counts as empty.
FileTail::FileTail(std::string path) : path_(std::move(path)), offset_(ReadFile(path_).size()) {}

std::vector<std::string> FileTail::Lines() const {
  // If the file has become shorter than offset_, substr throws std::out_of_range.
  std::istringstream text(ReadFile(path_).substr(offset_));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace rfcsim_test
