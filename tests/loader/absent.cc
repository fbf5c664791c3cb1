// A library that is never where the loader looks (see CMakeLists.txt).
#ifdef _WIN32
#define KESTRELON_LOADER_EXPORT __declspec(dllexport)
#else
#define KESTRELON_LOADER_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KESTRELON_LOADER_EXPORT int AbsentFunction() { return 1; }
