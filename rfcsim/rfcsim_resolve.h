// How the stand-ins' tests find a function the built library exports: by
// name with dlsym, as the program finds it; a missing one fails the test.
#ifndef KESTRELON_RFCSIM_RFCSIM_RESOLVE_H_
#define KESTRELON_RFCSIM_RFCSIM_RESOLVE_H_

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace rfcsim_test {

template <typename Function>
void Resolve(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  ASSERT_NE(*function, nullptr) << name << ": " << dlerror();
}

}  // namespace rfcsim_test

#endif  // KESTRELON_RFCSIM_RFCSIM_RESOLVE_H_
