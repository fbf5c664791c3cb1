// The kind of key this build writes and reads stored passwords with
// (cmake/PasswordKey.cmake): the development default that every checkout
// has, or a key given when the build was configured. A build with the
// development key is for trials and tests, and anyone who has the source can
// recover the passwords of its profiles; the version lines of both programs
// (and the names of its Windows ZIPs) say so, so that no administrator
// deploys one without knowing. Only the kind is known here, never the key.
#ifndef KESTRELON_PROFILE_KEY_KIND_H_
#define KESTRELON_PROFILE_KEY_KIND_H_

#include <string_view>

/// True in a build with the development key: CMake defines
/// KESTRELON_DEVELOPMENT_KEY_BUILD for every target on the core library.
#ifdef KESTRELON_DEVELOPMENT_KEY_BUILD
inline constexpr bool kDevelopmentKeyBuild = true;
#else
inline constexpr bool kDevelopmentKeyBuild = false;
#endif

/// What follows the version on a version line: " (development key)" in a
/// build with the development key, nothing in any other.
inline constexpr std::string_view kKeyKindNote = kDevelopmentKeyBuild ? " (development key)" : "";

#endif  // KESTRELON_PROFILE_KEY_KIND_H_
