/*
 * Checks a dynamic-library loader and some string, path and environment helpers against the
 * running system. The loader's error text is state that outlives the call that set it, so the
 * failing loads run first and the good load of zlib afterwards shows that the text is emptied. The
 * two other tests are independent of it: one feeds fixed strings to the helpers, the other sets
 * variables under a guard that puts the old ones back.
 */
#include "nx/zud/ZUDDllFunc.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

String DllU(const std::string& s) { return Utf8ToString(s); }
std::string A(const String& s) { return StringToUtf8(s); }

// A failed load keeps "<system text>(err.code <n>)" with the library's name in the text;
// a later successful load clears it.
TEST(ZUDDllFunc, LoadErrorsCarryTheSystemTextAndTheErrorNumber) {
  nx_test::TTempFolder folder{"zuddll"};
  const std::string notALibrary = folder.File("not-a-library.so");
  // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
  // the loader opens the file.
  std::ofstream(notALibrary) << "this is text, not a shared library\n";

  struct Case {
    std::string file;
    int code;
  } cases[] = {
      {"libnx-no-such-library.so.9", ENOENT},
      {folder.File("missing.so"), ENOENT},
      {notALibrary, ENOEXEC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ZUDDllFunc::LoadLibrary(DllU(c.file)), nullptr);
    const std::string text = A(ZUDDllFunc::GetLoadErrorString());
    const std::string tail = "(err.code " + std::to_string(c.code) + ")";
    // This must stop the test, because the subtractions below are unsigned and would wrap on a
    // shorter text.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text[text.size() - tail.size() - 1], ' ') << "no space before the parenthesis";
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
  }

  HMODULE z = ZUDDllFunc::LoadLibrary(u"libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(ZUDDllFunc::GetLoadErrorString(), u"");
  EXPECT_NE(ZUDDllFunc::GetProcAddress(z, "zlibVersion"), nullptr);
  EXPECT_EQ(ZUDDllFunc::GetProcAddress(z, "no_such_entry_of_zlib"), nullptr);
  EXPECT_TRUE(ZUDDllFunc::FreeLibrary(z));
}

TEST(NALJclUtils, StringRoutines) {
  EXPECT_EQ(NALJclUtils::StrCompare(u"abc", u"ABC", false), 0);
  EXPECT_NE(NALJclUtils::StrCompare(u"abc", u"ABC", true), 0);
  EXPECT_EQ(NALJclUtils::StrCompare(u"ab", u"abc", false), -1);
  // The prefix cases yield the length difference: 2 - 3 = -1 above, 4 - 2 = 2 here.
  EXPECT_EQ(NALJclUtils::StrCompare(u"abcd", u"ab", true), 2);
  EXPECT_LT(NALJclUtils::StrCompare(u"abc", u"abd", true), 0);

  // The search ignores case, so "X" matches at position 2 of "abxcdx"; without a match the whole
  // text comes back.
  EXPECT_EQ(NALJclUtils::StrBefore(u"X", u"abxcdx"), u"ab");
  EXPECT_EQ(NALJclUtils::StrBefore(u"=", u"key"), u"key");
  EXPECT_EQ(NALJclUtils::StrUpper(u"žltý kôň"), u"ŽLTÝ KÔŇ");
  EXPECT_EQ(NALJclUtils::PathExtractFileDirFixed(u"/a/b/c.txt"), u"/a/b/");
}

TEST(NALJclUtils, EnvironmentVariables) {
  nx_test::TEnvGuard env;
  env.Set("NX_JCL_TEST_VAR", "value");
  env.Set("NX_JCL_TEST_UNSET", std::nullopt);
  String value = u"old";
  EXPECT_TRUE(NALJclUtils::GetEnvironmentVar(u"NX_JCL_TEST_VAR", value, false));
  EXPECT_EQ(value, u"value");
  // value still holds "value" here, so the empty result proves that a failed read clears it.
  EXPECT_FALSE(NALJclUtils::GetEnvironmentVar(u"NX_JCL_TEST_UNSET", value, true));
  EXPECT_EQ(value, u"");
}

}  // namespace
