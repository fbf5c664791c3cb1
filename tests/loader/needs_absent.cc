// A library that needs the library "absent", which the loader cannot find,
// so that loading it fails for a missing dependency (see CMakeLists.txt).
#ifdef _WIN32
#define KESTRELON_LOADER_IMPORT __declspec(dllimport)
#define KESTRELON_LOADER_EXPORT __declspec(dllexport)
#else
#define KESTRELON_LOADER_IMPORT
#define KESTRELON_LOADER_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KESTRELON_LOADER_IMPORT int AbsentFunction();

extern "C" KESTRELON_LOADER_EXPORT int NeedsAbsentFunction() { return AbsentFunction() + 1; }
