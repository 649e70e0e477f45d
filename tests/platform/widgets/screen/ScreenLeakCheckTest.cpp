// The leak checker of the sanitizer build still reports a leak of ours whose stack passes
// through SDL: the suppressions name the system libraries' own leaks only.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define NX_HAVE_LEAK_CHECKER 1
#endif
#endif

namespace screen_test {
namespace {

using ScreenLeakCheckTest = ScreenTest;

#ifdef NX_HAVE_LEAK_CHECKER
// The block planted by the comparison, kept only as a masked number, which the checker's scan
// of memory does not take for a pointer.
constexpr std::uintptr_t kMask = 0x5A5A5A5A5A5A5A5Aull;
std::uintptr_t gPlanted = 0;

int ComparePlantingABlock(const void* A, const void* B) {
  if (!gPlanted) gPlanted = reinterpret_cast<std::uintptr_t>(std::malloc(4096)) ^ kMask;
  return *static_cast<const int*>(A) - *static_cast<const int*>(B);
}
#endif

TEST_F(ScreenLeakCheckTest, ALeakOfOursAllocatedUnderSdlIsReported) {
  NX_SKIP_WITHOUT_SCREEN();
#ifndef NX_HAVE_LEAK_CHECKER
  GTEST_SKIP() << "this build has no leak checker";
#else
  // SDL is loaded by the backend; its sort calls our comparison from inside the library.
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(sdl, nullptr);
  using TSdlQSort = void (*)(void*, size_t, size_t, int (*)(const void*, const void*));
  auto sdlQSort = reinterpret_cast<TSdlQSort>(dlsym(sdl, "SDL_qsort"));
  ASSERT_NE(sdlQSort, nullptr);
  int items[] = {3, 1, 2, 5, 4};
  sdlQSort(items, 5, sizeof(int), &ComparePlantingABlock);
  dlclose(sdl);
  ASSERT_NE(gPlanted, 0u);
  EXPECT_EQ(items[0], 1);
  std::fprintf(stderr, "The leak report that follows is the test's planted block of 4096 bytes:\n");
  EXPECT_NE(__lsan_do_recoverable_leak_check(), 0) << "a leak under SDL was suppressed";
  std::free(reinterpret_cast<void*>(gPlanted ^ kMask));
  gPlanted = 0;
#endif
}

}  // namespace
}  // namespace screen_test
