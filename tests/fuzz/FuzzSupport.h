// Helpers shared by the fuzz targets: a private temporary folder for the whole run and
// a check that stops the run with a message when an expectation of a target fails.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace nx_fuzz {

// Frees a framework object (for std::unique_ptr).
struct TFree {
  template <class T>
  void operator()(T* o) const { T::Free(o); }
};

// Stops the run (a finding) when the condition does not hold.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A folder of its own under $TMPDIR (else /tmp), made at the first call and removed
// when the process ends normally.
inline const std::filesystem::path& RunFolder() {
  static const std::filesystem::path* const folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nx_fuzz_XXXXXX";
    Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    auto* made = new std::filesystem::path(pattern);  // kept to the end, for the clean-up
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(RunFolder(), ec);
    });
    return made;
  }();
  return *folder;
}

// A fresh empty folder of that name inside the run folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
  std::filesystem::path p = RunFolder() / name;
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace nx_fuzz
