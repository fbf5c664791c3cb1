#include "rfc/rfc_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "base/utf16_text.h"
#include "output/messages.h"

namespace {

// Where a library is looked for besides the program's own directory.
enum class Search {
  kProgramDirectory,  // a library the command line names
  kClassicDefault,    // also the system directory, then the Windows directory
  kNetWeaverDefault,  // also the system directory, where SAP GUI puts one
};

#ifdef _WIN32

using LibraryHandle = HMODULE;

// The text of a Windows call that fills a buffer of UTF-16 characters and
// returns the length written (or the size needed when the buffer was too
// small, or 0 on failure); empty when it fails.
template <typename Call>
std::wstring WideText(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path ProgramDirectory() {
  // GetModuleFileNameW cuts the name to the buffer and returns its size then.
  std::wstring program = WideText([](wchar_t* buffer, DWORD size) {
    DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    return length < size ? length : size;
  });
  return program.empty() ? std::filesystem::path() : std::filesystem::path(program).parent_path();
}

// The directories a library is looked for in: the program's own directory,
// and for a default library also system directories, never the working
// directory or PATH.
std::vector<std::filesystem::path> LibraryDirectories(Search search) {
  std::vector<std::filesystem::path> directories = {ProgramDirectory()};
  if (search != Search::kProgramDirectory) directories.push_back(WideText(GetSystemDirectoryW));
  if (search == Search::kClassicDefault) directories.push_back(WideText(GetWindowsDirectoryW));
  return directories;
}

// The name as the program got it, in the ANSI code page, so that the file
// loaded is the one whose name was checked.
std::filesystem::path FileName(std::string_view name) {
  const int size = static_cast<int>(name.size());
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

// Loads the file at the full path `path`. The libraries it needs are looked
// for beside it and in System32 only; a Windows without that kind of search
// refuses the flags, and then the directory of the library comes first in
// the usual search. On failure `refusal` gets what the loader said.
LibraryHandle OpenLibraryFile(const std::filesystem::path& path, LoaderRefusal& refusal) {
  LibraryHandle handle = LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (handle == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (handle == nullptr) {
    const DWORD error = GetLastError();
    // The file is there (the caller checks), so a module not found is one
    // that it needs.
    refusal.dependency_missing = error == ERROR_MOD_NOT_FOUND;
    refusal.text = "Windows error " + std::to_string(error);
  }
  return handle;
}

void* FindFunction(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(library, name));
}

#else

using LibraryHandle = void*;

// The library is loaded from beside the program's own file only: dlopen of a
// bare name would search the system's directories.
std::vector<std::filesystem::path> LibraryDirectories(Search /*search*/) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return {program.parent_path()};
}

std::filesystem::path FileName(std::string_view name) { return name; }

LibraryHandle OpenLibraryFile(const std::filesystem::path& path, LoaderRefusal& refusal) {
  LibraryHandle handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    refusal.text = text != nullptr ? text : "";
    // The loader names the file it could not open: another one than the
    // library is one that the library needs.
    refusal.dependency_missing =
        !refusal.text.starts_with(path.string()) &&
        refusal.text.find("cannot open shared object file") != std::string::npos;
  }
  return handle;
}

void* FindFunction(LibraryHandle library, const char* name) { return dlsym(library, name); }

#endif

// One file tried: loaded, absent, or present and refused with the reason.
struct LibraryTry {
  LibraryHandle handle = nullptr;
  std::filesystem::path path;
  bool present = false;
  std::string refusal;
};

LibraryTry TryLibraryFile(const std::filesystem::path& path) {
  LibraryTry tried;
  tried.path = path;
  LoaderRefusal refusal;
  tried.handle = OpenLibraryFile(path, refusal);
  std::error_code error;
  tried.present = tried.handle != nullptr || std::filesystem::is_regular_file(path, error);
  if (tried.handle == nullptr && tried.present) {
    tried.refusal = LibraryRefusalText(LibraryFileBitness(path), ProgramBitness(), refusal);
  }
  return tried;
}

// The first file of the name that loads in the directories `search` names,
// or else the first one present that did not load, or else none present.
LibraryTry OpenNamedLibrary(std::string_view name, Search search) {
  const std::filesystem::path file_name = FileName(name);
  LibraryTry first_refused;
  if (file_name.empty()) return first_refused;
  for (const std::filesystem::path& directory : LibraryDirectories(search)) {
    if (directory.empty()) continue;
    LibraryTry tried = TryLibraryFile(directory / file_name);
    if (tried.handle != nullptr) return tried;
    if (tried.present && !first_refused.present) first_refused = tried;
  }
  return first_refused;
}

template <typename Function>
void Resolve(LibraryHandle handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(FindFunction(handle, name));
  if (function == nullptr && missing.empty()) missing = name;
}

// The classic library's functions; the name of the first one missing.
std::string ResolveClassic(LibraryHandle handle, RfcLibrary& found) {
  std::string missing;
  Resolve(handle, "RfcEnvironment", found.RfcEnvironment, missing);
  Resolve(handle, "RfcOpen", found.RfcOpen, missing);
  Resolve(handle, "RfcOpenEx", found.RfcOpenEx, missing);
  Resolve(handle, "RfcClose", found.RfcClose, missing);
  Resolve(handle, "RfcLastError", found.RfcLastError, missing);
  Resolve(handle, "RfcInstallStructure", found.RfcInstallStructure, missing);
  Resolve(handle, "RfcCall", found.RfcCall, missing);
  Resolve(handle, "RfcReceive", found.RfcReceive, missing);
  Resolve(handle, "ItCreate", found.ItCreate, missing);
  Resolve(handle, "ItFill", found.ItFill, missing);
  Resolve(handle, "ItGetLine", found.ItGetLine, missing);
  Resolve(handle, "ItDelete", found.ItDelete, missing);
  return missing;
}

// The NetWeaver library's functions; the name of the first one missing.
std::string ResolveNetWeaver(LibraryHandle handle, NwRfcLibrary& found) {
  std::string missing;
  Resolve(handle, "RfcOpenConnection", found.RfcOpenConnection, missing);
  Resolve(handle, "RfcCloseConnection", found.RfcCloseConnection, missing);
  Resolve(handle, "RfcGetFunctionDesc", found.RfcGetFunctionDesc, missing);
  Resolve(handle, "RfcCreateFunction", found.RfcCreateFunction, missing);
  Resolve(handle, "RfcDestroyFunction", found.RfcDestroyFunction, missing);
  Resolve(handle, "RfcInvoke", found.RfcInvoke, missing);
  Resolve(handle, "RfcSetChars", found.RfcSetChars, missing);
  Resolve(handle, "RfcGetChars", found.RfcGetChars, missing);
  Resolve(handle, "RfcGetString", found.RfcGetString, missing);
  Resolve(handle, "RfcGetInt", found.RfcGetInt, missing);
  Resolve(handle, "RfcGetStructure", found.RfcGetStructure, missing);
  Resolve(handle, "RfcGetTable", found.RfcGetTable, missing);
  Resolve(handle, "RfcGetRowCount", found.RfcGetRowCount, missing);
  Resolve(handle, "RfcMoveTo", found.RfcMoveTo, missing);
  Resolve(handle, "RfcGetCurrentRow", found.RfcGetCurrentRow, missing);
  std::string optional;
  Resolve(handle, "RfcGetVersion", found.RfcGetVersion, optional);
  return missing;
}

// Where the loader looked, for a library found nowhere.
std::string_view PlacesSearched(Search search) {
#ifdef _WIN32
  switch (search) {
    case Search::kProgramDirectory:
      break;
    case Search::kClassicDefault:
      return "beside the program, in the system directory or in the Windows directory";
    case Search::kNetWeaverDefault:
      return "beside the program or in the system directory";
  }
#else
  (void)search;
#endif
  return "beside the program";
}

// The file the run takes, its name for messages, and why none loaded: the
// requested one, or the default classic library, else the default NetWeaver
// library.
struct LibraryChoice {
  LibraryTry tried;
  std::string name;
  std::string why_not;  // when tried.handle is null
};

std::string WhyNotLoaded(const LibraryTry& tried, Search search) {
  if (!tried.present) return "not found " + std::string(PlacesSearched(search));
  return PathText(tried.path) + ": " + tried.refusal;
}

LibraryChoice OpenRequestedLibrary(std::string_view requested) {
  if (!requested.empty()) {
    std::string name(requested);
    if (!IsPlainLibraryName(name)) return {{}, name, ""};
    LibraryTry tried = OpenNamedLibrary(name, Search::kProgramDirectory);
    return {tried, name, WhyNotLoaded(tried, Search::kProgramDirectory)};
  }
  std::string classic(DefaultRfcLibraryName());
  LibraryTry classic_try = OpenNamedLibrary(classic, Search::kClassicDefault);
  if (classic_try.handle != nullptr) return {classic_try, classic, ""};
  std::string netweaver(DefaultNwRfcLibraryName());
  LibraryTry netweaver_try = OpenNamedLibrary(netweaver, Search::kNetWeaverDefault);
  if (netweaver_try.handle != nullptr) return {netweaver_try, netweaver, ""};
  // A file that is there but did not load tells more than one that is not.
  std::string why = classic_try.present ? WhyNotLoaded(classic_try, Search::kClassicDefault)
                    : netweaver_try.present
                        ? WhyNotLoaded(netweaver_try, Search::kNetWeaverDefault)
                        : "neither found " + std::string(PlacesSearched(Search::kClassicDefault));
  return {{}, classic + " or " + netweaver, why};
}

}  // namespace

std::string_view DefaultRfcLibraryName() {
#ifdef _WIN32
  return "librfc32.dll";
#else
  return "librfccm.so";
#endif
}

std::string_view DefaultNwRfcLibraryName() {
#ifdef _WIN32
  return "sapnwrfc.dll";
#else
  return "libsapnwrfc.so";
#endif
}

bool IsPlainLibraryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

unsigned LibraryFileBitness(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, 64> head{};
  file.read(reinterpret_cast<char*>(head.data()), head.size());
  if (file.gcount() < 20) return 0;
  if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
    return head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
  }
  if (head[0] != 'M' || head[1] != 'Z' || file.gcount() < 0x40) return 0;
  // The PE header's offset stands at 0x3C; its machine field follows "PE\0\0".
  const std::uint32_t pe = head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 |
                           static_cast<std::uint32_t>(head[0x3F]) << 24;
  std::array<unsigned char, 6> header{};
  file.clear();
  file.seekg(pe);
  file.read(reinterpret_cast<char*>(header.data()), header.size());
  if (file.gcount() < 6 || header[0] != 'P' || header[1] != 'E' || header[2] != 0 ||
      header[3] != 0) {
    return 0;
  }
  const unsigned machine = header[4] | header[5] << 8;
  if (machine == 0x014C) return 32;                       // x86
  if (machine == 0x8664 || machine == 0xAA64) return 64;  // x64, ARM64
  return 0;
}

std::string RfcLibraryVersion(const LoadedRfcLibrary& library) {
  if (library.kind != RfcLibraryKind::kNetWeaver || library.netweaver.RfcGetVersion == nullptr) {
    return "";
  }
  unsigned major = 0, minor = 0, patch = 0;
  const SAP_UC* text = library.netweaver.RfcGetVersion(&major, &minor, &patch);
  std::string version =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (text != nullptr && *text != 0) version += " (" + FromUtf16(text) + ")";
  return version;
}

std::string ProgramDirectoryText() {
#ifdef _WIN32
  return PathText(ProgramDirectory());
#else
  std::vector<std::filesystem::path> directories = LibraryDirectories(Search::kProgramDirectory);
  return directories.empty() ? "" : PathText(directories.front());
#endif
}

unsigned ProgramBitness() { return sizeof(void*) * 8; }

std::string LibraryRefusalText(unsigned library_bitness, unsigned program_bitness,
                               const LoaderRefusal& refusal) {
  if (library_bitness != 0 && library_bitness != program_bitness) {
    return "a " + std::to_string(library_bitness) + "-bit library; this program is " +
           std::to_string(program_bitness) + "-bit";
  }
  if (refusal.dependency_missing) {
    return "a library it needs is missing (" + refusal.text + ")";
  }
  return "it does not load (" + refusal.text + ")";
}

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  // The program's texts are in the ANSI code page.
  const std::wstring& wide = path.native();
  const int size = static_cast<int>(wide.size());
  std::string text(WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr),
                   '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
#else
  return path.string();
#endif
}

std::optional<std::string> LoadRfcLibrary(std::string_view requested, LoadedRfcLibrary& library) {
  LibraryChoice choice = OpenRequestedLibrary(requested);
  LibraryHandle handle = choice.tried.handle;
  if (handle == nullptr) {
    std::string message = MessageText(Message::kLibraryNotAvailable, {choice.name});
    if (!choice.why_not.empty()) message.append(" - ").append(choice.why_not);
    return message;
  }
  const std::string& name = choice.name;

  LoadedRfcLibrary found;
  found.path = PathText(choice.tried.path);
  bool netweaver = FindFunction(handle, "RfcOpenConnection") != nullptr;
  found.kind = netweaver ? RfcLibraryKind::kNetWeaver : RfcLibraryKind::kClassic;
  std::string missing =
      netweaver ? ResolveNetWeaver(handle, found.netweaver) : ResolveClassic(handle, found.classic);
  if (!missing.empty()) {
    return MessageText(Message::kLibraryLacksFunction, {name, missing});
  }
  library = found;
  return std::nullopt;
}
