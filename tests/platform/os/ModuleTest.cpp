/*
 * Checks how the running process finds its own file, its package folder and shared libraries. The
 * kernel's link to the executable gives the reference path, so the lookups are compared with a
 * value they did not compute themselves. The folder cases steer the answer through one environment
 * variable. The library cases load, look up a symbol and release, in that order, and read the
 * error text along the way.
 */
#include "platform/os/Module.h"

#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"
#include "tests/platform/PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

int FunctionOfTheProgram() { return 42; }

String ExeByTheSystem() {
  char buf[4096];
  // readlink writes no terminating NUL, so the string is built from the returned length. A failure
  // (-1) gives an empty string, which FileNameOfAnAddress refuses before it compares anything.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? Utf8ToString(std::string(buf, size_t(n))) : String();
}

TEST(Module, FileNameOfAnAddress) {
  const String exe = ExeByTheSystem();
  ASSERT_FALSE(exe.empty());
  auto heap = std::make_unique<int>(1);
  struct Case {
    const char* name;
    const void* address;
    std::function<void(const String&)> check;
  };
  const Case cases[] = {
      {"nil names the program", nullptr, [&](const String& f) { EXPECT_EQ(f, exe); }},
      {"a function of the program",
       reinterpret_cast<const void*>(&FunctionOfTheProgram), [&](const String& f) { EXPECT_EQ(f, exe); }},
      {"a function of the C library", reinterpret_cast<const void*>(&::getpid),
       [](const String& f) {
         EXPECT_EQ(f.substr(0, 1), u"/");
         EXPECT_NE(f.find(u"libc"), String::npos) << StringToUtf8(f);
       }},
      {"heap memory belongs to no module", heap.get(), [](const String& f) { EXPECT_EQ(f, u""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(ModuleFileNameOf(c.address));
  }
  EXPECT_EQ(ProgramFileName(), exe);
}

TEST(Module, PackageFolder) {
  platform_test::TEnvVars env;
  platform_test::TTempDir dir;
  const String exeFolder = ExtractFilePath(ExeByTheSystem());
  struct Case {
    const char* name;
    // No value stands for a variable that is absent, an empty string for one set to nothing; both
    // must lead to the module's folder.
    std::optional<std::string> packageDir;
    String marker;
    String expected;
  };
  const Case cases[] = {
      {"the module's folder", std::nullopt, String(), exeFolder},
      {"the module's folder when its parent lacks the marker", std::nullopt, u"no-such-marker.bpl", exeFolder},
      {"the variable wins", dir.Path().string(), String(), Utf8ToString(dir.Path().string() + "/")},
      {"the variable with its trailing delimiter", dir.Path().string() + "/", u"zud280.bpl",
       Utf8ToString(dir.Path().string() + "/")},
      {"an empty variable counts as not set", std::string(), String(), exeFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.Set("NX_PACKAGE_DIR", c.packageDir);
    EXPECT_EQ(PackageFolder(c.marker), c.expected);
  }
}

TEST(Module, LoadingLibraries) {
  HMODULE z = LoadLibrary(u"libz.so.1");
  ASSERT_NE(z, nullptr) << StringToUtf8(LibraryErrorText());
  EXPECT_EQ(LibraryErrorText(), u"");
  using FnVersion = const char* (*)();
  auto version = reinterpret_cast<FnVersion>(GetProcAddress(z, "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::string(version()), "");
  EXPECT_EQ(GetProcAddress(z, "noSuchFunction"), nullptr);
  // The error text has to name the missing symbol, so it must come from this lookup and not from
  // an older failure.
  EXPECT_NE(LibraryErrorText().find(u"noSuchFunction"), String::npos) << StringToUtf8(LibraryErrorText());
  EXPECT_TRUE(FreeLibrary(z));
  // Releasing a null handle counts as success.
  EXPECT_TRUE(FreeLibrary(nullptr));

  platform_test::TTempDir dir;
  platform_test::WriteAll(dir / "notalib.so", "not a library");
  // The first file does not exist and the second exists but has no library format, so both the
  // open and the format check fail once.
  for (const std::string& name : {dir / "missing.so", dir / "notalib.so"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibrary(Utf8ToString(name)), nullptr);
    EXPECT_NE(LibraryErrorText(), u"");
  }
  // No library has an empty name or one holding NUL: neither the program itself nor the
  // library of the name's head comes back.
  for (const String& name : {String(), String(u"libz.so.1\0x", 11)}) {
    // The explicit length 11 counts the nine characters of the name, the NUL and the x. Without it
    // the string would stop at the NUL and name a real library.
    EXPECT_EQ(LoadLibrary(name), nullptr);
    EXPECT_NE(LibraryErrorText(), u"");
    EXPECT_EQ(LoadedLibrary(name), nullptr);
  }
}

}  // namespace
