// What the tests of the stand-in share: the library loaded with dlopen, as
// the program loads it, in a temporary working directory that holds the
// tests' landscape (rfcsim_test_support.cc), the structure rows the program
// installs, and the calls every test makes. The library reads its landscape
// once per process, so every test shares it and reads only the journal and
// trace lines that its own calls appended.
#ifndef KESTRELON_RFCSIM_RFCSIM_TEST_SUPPORT_H_
#define KESTRELON_RFCSIM_RFCSIM_TEST_SUPPORT_H_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "rfc/rfc_interface.h"

namespace rfcsim_test {

// The twelve functions, resolved from the built library.
struct RfcLibrary {
  RfcEnvironmentFunction environment;
  RfcOpenFunction open;
  RfcOpenExFunction open_ex;
  RfcCloseFunction close;
  RfcLastErrorFunction last_error;
  RfcInstallStructureFunction install_structure;
  RfcCallFunction call;
  RfcReceiveFunction receive;
  ItCreateFunction it_create;
  ItFillFunction it_fill;
  ItGetLineFunction it_get_line;
  ItDeleteFunction it_delete;
};

extern RfcLibrary rfc;
extern std::vector<std::string> handler_operations;  // what the error handler was told

std::string ReadFile(const std::string& path);

// The type handle of a structure, installed at its first use with the rows
// the program describes it by.
RfcTypeHandle TypeHandle(const std::string& name);

RfcConnectionHandle Open(const char* host, int32_t sysnr, const char* client, const char* user,
                         const char* password);
RfcConnectionHandle OpenPrd();

RfcErrorInfo LastError();

// What one function module call brought back.
struct Outcome {
  int call_code = -1;
  int receive_code = -1;  // -1: RfcReceive was not called
  std::string exception;
  std::array<char, 200> rfcsi{};
  std::array<char, 120> db02{};
  std::vector<std::string> cpu_rows;
};

// Calls a function module as the program does: RfcCall, and RfcReceive when
// RfcCall succeeded, with the parameters and tables the module takes.
Outcome CallFunction(RfcConnectionHandle handle, const std::string& function);

// Opens PRD, calls `function` as CallFunction does into *outcome and closes
// again; a failed open is a fatal failure of the test.
void CallOnPrd(const std::string& function, Outcome* outcome);

// The lines a file gained after `offset`, the size it had before.
class FileTail {
 public:
  explicit FileTail(std::string path);
  std::vector<std::string> Lines() const;

 private:
  std::string path_;
  std::size_t offset_;
};

}  // namespace rfcsim_test

#endif  // KESTRELON_RFCSIM_RFCSIM_TEST_SUPPORT_H_
