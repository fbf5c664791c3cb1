// Loading the RFC library at run time.
//
// The program never links the RFC library: it opens it with the platform's
// loader when the RFC work starts and resolves its functions by name into
// one record of pointers. SAP ships two libraries with different interfaces:
// the classic librfc32.dll (out of support since 2016, but still on many
// probes) and the NetWeaver RFC library sapnwrfc.dll. The program takes
// either, and tells which one a file is by what it exports, never by its
// name. In tests they are the stand-in libraries of rfcsim/.
#ifndef KESTRELON_RFC_RFC_LIBRARY_H_
#define KESTRELON_RFC_RFC_LIBRARY_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "rfc/nwrfc_interface.h"
#include "rfc/rfc_interface.h"

/// The functions of a loaded classic library; all set once loading
/// succeeded.
struct RfcLibrary {
  RfcEnvironmentFunction RfcEnvironment = nullptr;
  RfcOpenFunction RfcOpen = nullptr;
  RfcOpenExFunction RfcOpenEx = nullptr;
  RfcCloseFunction RfcClose = nullptr;
  RfcLastErrorFunction RfcLastError = nullptr;
  RfcInstallStructureFunction RfcInstallStructure = nullptr;
  RfcCallFunction RfcCall = nullptr;
  RfcReceiveFunction RfcReceive = nullptr;
  ItCreateFunction ItCreate = nullptr;
  ItFillFunction ItFill = nullptr;
  ItGetLineFunction ItGetLine = nullptr;
  ItDeleteFunction ItDelete = nullptr;

  bool loaded() const { return RfcEnvironment != nullptr; }
};

/// The functions of a loaded NetWeaver library; all set once loading
/// succeeded.
struct NwRfcLibrary {
  RfcOpenConnectionFunction RfcOpenConnection = nullptr;
  RfcCloseConnectionFunction RfcCloseConnection = nullptr;
  RfcGetFunctionDescFunction RfcGetFunctionDesc = nullptr;
  RfcCreateFunctionFunction RfcCreateFunction = nullptr;
  RfcDestroyFunctionFunction RfcDestroyFunction = nullptr;
  RfcInvokeFunction RfcInvoke = nullptr;
  RfcSetCharsFunction RfcSetChars = nullptr;
  RfcGetCharsFunction RfcGetChars = nullptr;
  RfcGetStringFunction RfcGetString = nullptr;
  RfcGetIntFunction RfcGetInt = nullptr;
  RfcGetStructureFunction RfcGetStructure = nullptr;
  RfcGetTableFunction RfcGetTable = nullptr;
  RfcGetRowCountFunction RfcGetRowCount = nullptr;
  RfcMoveToFunction RfcMoveTo = nullptr;
  RfcGetCurrentRowFunction RfcGetCurrentRow = nullptr;
  /// Not needed to measure: null in a library without it.
  RfcGetVersionFunction RfcGetVersion = nullptr;
};

/// Which of SAP's libraries a loaded file is.
enum class RfcLibraryKind { kClassic, kNetWeaver };

/// The library a run loaded: its kind, the file's full path, and the
/// functions of that kind.
struct LoadedRfcLibrary {
  RfcLibraryKind kind = RfcLibraryKind::kClassic;
  std::string path;
  RfcLibrary classic;
  NwRfcLibrary netweaver;
};

/// What the platform's loader said when it refused a file that is there.
struct LoaderRefusal {
  bool dependency_missing = false;  // a library the file needs was not found
  std::string text;                 // the loader's own words, or its error number
};

/// 32 or 64 for a file that begins as an ELF file or a Windows PE file of
/// that word size (x86, x64 or ARM64 on Windows); 0 for any other file.
unsigned LibraryFileBitness(const std::filesystem::path& path);

/// The word size of this program: 32 or 64.
unsigned ProgramBitness();

/// Why a library file that is there did not load: "a 64-bit library; this
/// program is 32-bit" when its word size (0 when unknown) differs, "a
/// library it needs is missing (...)" or "it does not load (...)" with the
/// loader's words.
std::string LibraryRefusalText(unsigned library_bitness, unsigned program_bitness,
                               const LoaderRefusal& refusal);

/// The version the loaded library reports: for the NetWeaver library
/// RfcGetVersion's numbers, "7500.0.44", and its text in parentheses; empty
/// for the classic library, which has no call for it.
std::string RfcLibraryVersion(const LoadedRfcLibrary& library);

/// The directory of the program's own file, where the library is loaded
/// from; empty when the system does not tell.
std::string ProgramDirectoryText();

/// A path as the program's messages write it (the ANSI code page on
/// Windows).
std::string PathText(const std::filesystem::path& path);

/// The classic library's name when none is requested: "librfc32.dll" on
/// Windows, "librfccm.so" elsewhere.
std::string_view DefaultRfcLibraryName();
/// The NetWeaver library's name, taken when the classic one is absent:
/// "sapnwrfc.dll" on Windows, "libsapnwrfc.so" elsewhere.
std::string_view DefaultNwRfcLibraryName();

/// True when `name` is a file name alone: not empty, not "." or "..", and
/// without '/', '\\' or ':', so that no directory, drive, share or Windows
/// data stream is named. The same on every platform.
bool IsPlainLibraryName(std::string_view name);

/// Loads the library file `requested` (a plain file name), or when it is
/// empty the default classic library and, when that is absent, the default
/// NetWeaver library, by its full path in the program's own directory, never
/// through the system's search, the working directory or PATH. On Windows
/// the default classic library is also looked for in the system directory
/// and then the Windows directory, the default NetWeaver library in the
/// system directory (where SAP GUI installs one); the libraries a library
/// needs come from beside it and System32. A file that exports
/// RfcOpenConnection is a NetWeaver library, any other a classic one. The
/// library stays loaded until the process ends. Returns the message of the
/// error document when the library (also one whose name is not plain) or
/// one of its kind's functions is missing, nullopt on success. Error 1110
/// says why after " - ": where the file was looked for when it is nowhere,
/// else the full path of a file that is there and LibraryRefusalText.
std::optional<std::string> LoadRfcLibrary(std::string_view requested, LoadedRfcLibrary& library);

#endif  // KESTRELON_RFC_RFC_LIBRARY_H_
