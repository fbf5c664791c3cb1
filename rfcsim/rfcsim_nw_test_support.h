// What the tests of the NetWeaver stand-in share: the library loaded with
// dlopen, as the program loads it, in a temporary working directory that
// holds the test program's landscape (TestLandscape, which each test
// program defines), and the calls the program makes. The library reads its
// landscape once per process, so the tests of one program share it and
// read only the journal lines their own calls appended.
#ifndef KESTRELON_RFCSIM_RFCSIM_NW_TEST_SUPPORT_H_
#define KESTRELON_RFCSIM_RFCSIM_NW_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rfcsim/nw_types.h"

namespace rfcsim_test {

/// The landscape file's text of the test program.
const char* TestLandscape();

// The seventeen functions, resolved from the built library.
struct NwLibrary {
  RfcGetVersionFunction get_version;
  RfcGetRcAsStringFunction get_rc_as_string;
  RfcOpenConnectionFunction open_connection;
  RfcCloseConnectionFunction close_connection;
  RfcGetFunctionDescFunction get_function_desc;
  RfcCreateFunctionFunction create_function;
  RfcDestroyFunctionFunction destroy_function;
  RfcInvokeFunction invoke;
  RfcSetCharsFunction set_chars;
  RfcGetCharsFunction get_chars;
  RfcGetStringFunction get_string;
  RfcGetIntFunction get_int;
  RfcGetStructureFunction get_structure;
  RfcGetTableFunction get_table;
  RfcGetRowCountFunction get_row_count;
  RfcMoveToFunction move_to;
  RfcGetCurrentRowFunction get_current_row;
};

extern NwLibrary nw;

/// ASCII text as UTF-16, and UTF-16 as Latin-1 ("?" for anything else).
std::u16string U(std::string_view text);
std::string Narrow(std::u16string_view text);

/// An error record in a heap block of exactly its 1752 bytes, every byte
/// set to 0xA5 before each use, so that the test sees what the library
/// wrote and AddressSanitizer sees a write past its end.
class ErrorRecord {
 public:
  ErrorRecord();
  /// The record, stained afresh.
  RFC_ERROR_INFO* Fresh();
  RFC_ERROR_INFO* get() { return reinterpret_cast<RFC_ERROR_INFO*>(bytes_.get()); }
  int code() { return get()->code; }
  int group() { return get()->group; }
  std::string Key() { return Narrow(get()->key); }
  std::string Message() { return Narrow(get()->message); }
  /// Succeeds when every byte was written: code and group, the key's and
  /// the message's texts, and zero everywhere else.
  ::testing::AssertionResult WrittenWhole();

 private:
  std::unique_ptr<unsigned char[]> bytes_;
};

using Parameters = std::vector<std::pair<std::string, std::string>>;

/// The parameters the program passes without a destination file.
Parameters DirectParameters(const std::string& host, const std::string& sysnr,
                            const std::string& client);

/// Opens with `parameters`; counts the connections opened.
RFC_CONNECTION_HANDLE Open(const Parameters& parameters, ErrorRecord* record);
RFC_CONNECTION_HANDLE OpenPrd();
/// The number of the last connection opened, and of the last function
/// created (the journal's handles).
int LastConnection();
int LastFunction();

/// Fetches the description of `module` and creates a function of it; for
/// GET_CPU_ALL sets the two exporting parameters, as the program does.
/// Counts the functions created.
RFC_FUNCTION_HANDLE CreateFunction(RFC_CONNECTION_HANDLE connection, const char* module,
                                   ErrorRecord* record);

/// The text of a CHAR-like field, `chars` characters long.
std::u16string Chars(DATA_CONTAINER_HANDLE container, const char* name, unsigned chars,
                     ErrorRecord* record);

/// The journal lines appended since it was made.
class JournalTail {
 public:
  JournalTail();
  std::vector<std::string> Lines() const;

 private:
  std::size_t skipped_ = 0;
};

}  // namespace rfcsim_test

#endif  // KESTRELON_RFCSIM_RFCSIM_NW_TEST_SUPPORT_H_
