#include "nx/zud/system/ZUDDllFunc.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

String DllU(const std::string& s) { return Utf8ToString(s); }
std::string A(const String& s) { return StringToUtf8(s); }

// A failed load keeps "<system text>(err.code <n>)" with the library's name in the text;
// a later successful load clears it.
TEST(ZUDDllFunc, LoadErrorsCarryTheSystemTextAndTheErrorNumber) {
  nx_test::TTempFolder folder{"zuddll"};
  const std::string notALibrary = folder.File("not-a-library.so");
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

// Handle 0 is no library: freeing it unloads nothing and is no success, and it has no
// entries (not even the ones the process itself exports).
TEST(ZUDDllFunc, NoLibraryHandleFreesNothingAndHasNoEntries) {
  EXPECT_FALSE(ZUDDllFunc::FreeLibrary(nullptr));
  EXPECT_EQ(ZUDDllFunc::GetProcAddress(nullptr, "malloc"), nullptr);
  HMODULE z = ZUDDllFunc::LoadLibrary(u"libz.so.1");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(ZUDDllFunc::GetProcAddress(z, nullptr), nullptr);
  EXPECT_EQ(ZUDDllFunc::GetProcAddress(z, ""), nullptr);
  EXPECT_TRUE(ZUDDllFunc::FreeLibrary(z));
}

TEST(NALJclUtils, StringRoutines) {
  EXPECT_EQ(NALJclUtils::StrCompare(u"abc", u"ABC", false), 0);
  EXPECT_NE(NALJclUtils::StrCompare(u"abc", u"ABC", true), 0);
  EXPECT_EQ(NALJclUtils::StrCompare(u"ab", u"abc", false), -1);
  EXPECT_EQ(NALJclUtils::StrCompare(u"abcd", u"ab", true), 2);
  EXPECT_LT(NALJclUtils::StrCompare(u"abc", u"abd", true), 0);
  // Without regard to case every letter folds, as StrUpper upper-cases it.
  EXPECT_EQ(NALJclUtils::StrCompare(u"ŽLTÝ KÔŇ", u"žltý kôň", false), 0);
  EXPECT_NE(NALJclUtils::StrCompare(u"ŽLTÝ KÔŇ", u"žltý kôň", true), 0);
  EXPECT_LT(NALJclUtils::StrCompare(u"čaj", u"ĎAS", false), 0);

  EXPECT_EQ(NALJclUtils::StrBefore(u"X", u"abxcdx"), u"ab");
  EXPECT_EQ(NALJclUtils::StrBefore(u"=", u"key"), u"key");
  EXPECT_EQ(NALJclUtils::StrBefore(u"Č", u"abčde"), u"ab");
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
  EXPECT_FALSE(NALJclUtils::GetEnvironmentVar(u"NX_JCL_TEST_UNSET", value, true));
  EXPECT_EQ(value, u"");
}

// Placeholders in the file name are text: the name stands once and whole in the failure
// text, which ends with the error number right after the message.
TEST(ZUDDllFunc, PlaceholdersInTheNameAreNoFormat) {
  nx_test::TTempFolder folder{"zuddllfmt"};
  std::ofstream(folder.File("b%1.so")) << "text\n";
  const struct {
    std::string name;
    int code;
  } cases[] = {{"a%1b.so", ENOENT},          {"%s%d%.8x%n.so", ENOENT}, {"%0:s(err.code %1:d).so", ENOENT},
               {"100%.so", ENOENT},          {"b%1.so", ENOEXEC}};
  for (const auto& c : cases) {
    const std::string file = folder.File(c.name);
    SCOPED_TRACE(file);
    EXPECT_EQ(ZUDDllFunc::LoadLibrary(DllU(file)), nullptr);
    const std::string text = A(ZUDDllFunc::GetLoadErrorString());
    EXPECT_NE(text.find(file), std::string::npos) << text;
    const std::string where = A(folder.Path());
    size_t times = 0;
    for (size_t at = text.find(where); at != std::string::npos; at = text.find(where, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << text;
    const std::string tail = "(err.code " + std::to_string(c.code) + ")";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  }
}

}  // namespace

namespace zud_dll_func_file_list {

// A small tree: two texts, a read-only text, a hidden file, a folder with a text and a
// folder of another name, and a link to the first folder (never walked into).
struct TFileListTree {
  nx_test::TTempFolder Folder{"filelist"};
  TFileListTree() {
    std::filesystem::create_directories(Folder.Root() / "sub" / "deep");
    std::filesystem::create_directories(Folder.Root() / "other");
    for (const char* name : {"a.txt", "b.log", "ro.txt", ".hidden.txt", "sub/c.txt", "sub/deep/d.txt", "other/e.txt"})
      std::ofstream(Folder.File(name)) << "x";
    std::filesystem::permissions(Folder.Root() / "ro.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::create_directory_symlink(Folder.Root() / "sub", Folder.Root() / "loop");
  }
  std::vector<std::string> List(const std::string& AMask, Integer AAttr, TJclAttributeMatch AMatch,
                                TFileListOptions AOptions, const String& ASubMask = String(),
                                const TFileMatchFunc& AFunc = nullptr) {
    TStringList files;
    EXPECT_TRUE(NALJclUtils::AdvBuildFileList(Folder.Path() + DllU(AMask), AAttr, &files, AMatch, AOptions, ASubMask,
                                              AFunc));
    std::vector<std::string> names;
    for (Integer i = 0; i < files.GetCount(); ++i) names.push_back(A(files.Get(i)));
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST(NALJclUtils, AdvBuildFileListMatchesMasksAndAttributes) {
  TFileListTree t;
  EXPECT_EQ(t.List("*.txt", 0, amAny, 0), (Names{".hidden.txt", "a.txt", "ro.txt"}));
  EXPECT_EQ(t.List("*.txt;*.log", 0, amSuperSetOf, 0), (Names{".hidden.txt", "a.txt", "b.log", "ro.txt"}));
  EXPECT_EQ(t.List("*", faReadOnly, amSuperSetOf, 0), (Names{"ro.txt"}));
  EXPECT_EQ(t.List("*.txt", faHidden, amExact, 0), (Names{".hidden.txt"}));
  // Only files without any attribute beyond read-only: not the hidden one.
  EXPECT_EQ(t.List("*.txt", faReadOnly, amSubSetOf, 0), (Names{"a.txt", "ro.txt"}));
  // Folders come only when asked for; the link to a folder is a folder and a link.
  EXPECT_EQ(t.List("*", faDirectory, amSuperSetOf, 0), (Names{"loop", "other", "sub"}));
  EXPECT_EQ(t.List("*", faDirectory | faSymLink, amExact, 0), (Names{"loop"}));
  // The custom match sees each entry's full name.
  std::vector<std::string> seen;
  auto func = [&](Integer, const String& AName, Integer) {
    seen.push_back(A(AName));
    return A(AName).find("b.") != std::string::npos;
  };
  EXPECT_EQ(t.List("*", 0, amCustom, 0, String(), func), (Names{"b.log"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), t.Folder.File("a.txt")), seen.end());
}

TEST(NALJclUtils, AdvBuildFileListWalksSubfoldersButNotLinks) {
  TFileListTree t;
  EXPECT_EQ(t.List("*.txt", faHidden, amSubSetOf, flRecursive),
            (Names{".hidden.txt", "a.txt", "other/e.txt", "sub/c.txt", "sub/deep/d.txt"}));
  EXPECT_EQ(t.List("*.txt", 0, amAny, flRecursive | flMaskedSubfolders, u"s*"),
            (Names{".hidden.txt", "a.txt", "ro.txt", "sub/c.txt"}));
  EXPECT_EQ(t.List("d.txt", 0, amAny, flRecursive | flFullNames), (Names{t.Folder.File("sub/deep/d.txt")}));
  // A folder that is not there: false, nothing added.
  TStringList files;
  files.Add(u"kept");
  EXPECT_FALSE(NALJclUtils::AdvBuildFileList(t.Folder.Path() + u"none/*.txt", 0, &files, amAny, flRecursive));
  EXPECT_EQ(files.GetCount(), 1);
}

TEST(NALJclUtils, GetIPAddressResolvesTheLoopbackAndTheHostItself) {
  EXPECT_EQ(A(NALJclUtils::GetIPAddress(u"localhost")), "127.0.0.1");
  EXPECT_EQ(A(NALJclUtils::GetIPAddress(u"127.0.0.9")), "127.0.0.9");
  EXPECT_EQ(NALJclUtils::GetIPAddress(u"no-such-host.invalid"), u"");
  // The computer's own name resolves (through the host file) to a dotted address.
  const std::string own = A(NALJclUtils::GetIPAddress(String()));
  EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 3) << own;
}

// Names no library can have fail as a load failure with a text, never a crash or a load
// of a shorter name.
TEST(ZUDDllFunc, HostileNamesFailWithAText) {
  for (String name : {String(), String(u"libz.so.1\0x", 11), String(u"\xD800.so"), String(u"\U0001F600.so"),
                      String(5000, u'a')}) {
    HMODULE h = ZUDDllFunc::LoadLibrary(name);
    EXPECT_EQ(h, nullptr) << A(name.substr(0, 20));
    if (h) ZUDDllFunc::FreeLibrary(h);
    EXPECT_FALSE(ZUDDllFunc::GetLoadErrorString().empty());
  }
}

// Random texts over ASCII and Slovak letters against the comparison rule: the length
// difference first, then the first differing characters, folded when case does not
// count; and StrBefore against a search of the folded texts.
TEST(NALJclUtils, RandomTextsAgainstTheComparisonRule) {
  const String lower = u"abcxyzáčďéíľňóôšťúýž";
  const String upper = u"ABCXYZÁČĎÉÍĽŇÓÔŠŤÚÝŽ";
  auto up = [&](String t) {
    for (auto& c : t)
      if (auto i = lower.find(c); i != String::npos) c = upper[i];
    return t;
  };
  const String alphabet = lower + upper + u"=-";
  std::mt19937 rng(1168);
  auto word = [&](size_t most) {
    String w;
    for (size_t i = 0, n = rng() % (most + 1); i < n; ++i) w += alphabet[rng() % alphabet.size()];
    return w;
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (int round = 0; round < 5000; ++round) {
    String a = word(4), b = rng() % 3 ? word(4) : (rng() % 2 ? up(a) : a);
    bool cs = rng() % 2;
    EXPECT_EQ(NALJclUtils::StrUpper(a), up(a));
    int got = NALJclUtils::StrCompare(a, b, cs);
    if (a.size() != b.size()) {
      EXPECT_EQ(got, int(a.size()) - int(b.size()));
    } else {
      String x = cs ? a : up(a), y = cs ? b : up(b);
      int want = 0;
      for (size_t i = 0; i < x.size() && !want; ++i) want = int(x[i]) - int(y[i]);
      EXPECT_EQ(sign(got), sign(want)) << A(a) << " " << A(b) << " " << cs;
    }
    String sub = word(2), text = word(8);
    if (!sub.empty()) {
      auto at = up(text).find(up(sub));
      EXPECT_EQ(NALJclUtils::StrBefore(sub, text), at == String::npos ? text : text.substr(0, at)) << A(sub) << " " << A(text);
    }
  }
}

}  // namespace
