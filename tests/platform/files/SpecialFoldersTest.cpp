/*
 * Sets the environment variables behind the XDG base folders and checks which paths come out,
 * first directly and then through the code that builds on them. One table drives the folder
 * lookup, the CSIDL lookup, the registry store's name and the trash folder, so they cannot drift
 * apart unnoticed. The remaining tests use the registry itself, once with no folder to store in
 * and once with a temporary one. The variables have to be set before the call that reads them.
 */
#include "platform/files/SpecialFolders.h"

#include "platform/files/Registry.h"
#include "platform/runtime/SysUtils.h"
#include "platform/files/Trash.h"
#include "tests/platform/PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Env = std::optional<std::string>;

// Every user of the XDG base folders follows one rule: the variable when it is an
// absolute path, else the default below $HOME (when that is absolute), else nothing.
TEST(SpecialFolders, XdgBaseFolders) {
  struct Case {
    const char* name;
    // nullopt leaves the variable unset, while "" sets it to an empty text; the table holds both
    // because they reach the code differently.
    Env home, config, data, state, cache;
    const char* expConfig;  // "~" stands for the home folder, "@" for the temporary folder
    const char* expData;
    const char* expState;
    const char* expCache;
  };
  const Case cases[] = {
      {"defaults below home", "~", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "~/.config",
       "~/.local/share", "~/.local/state", "~/.cache"},
      {"absolute variables win", "~", "@/c", "@/d/", "@/s", "@/k", "@/c", "@/d", "@/s", "@/k"},
      {"relative variables are ignored", "~", "rel/c", "rel/d", "./s", "k", "~/.config", "~/.local/share",
       "~/.local/state", "~/.cache"},
      {"empty variables are ignored", "~", "", "", "", "", "~/.config", "~/.local/share", "~/.local/state",
       "~/.cache"},
      {"no home: nothing (never a folder at the root)", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, "", "", "", ""},
      {"relative home: nothing", "home", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", "", "", ""},
      {"no home, absolute variables", std::nullopt, "@/c", "@/d", "@/s", "@/k", "@/c", "@/d", "@/s", "@/k"},
  };
  platform_test::TTempDir dir;
  const std::string root = dir.Path().string();
  // Turns a table entry into a real value: "~" becomes root + "/home", "@/c" becomes root + "/c",
  // and "rel/c" or "home" stay relative as written. nullopt passes through as unset.
  auto fill = [&](const Env& v) -> Env {
    if (!v) return v;
    std::string s = *v;
    if (!s.empty() && s[0] == '~') s = root + "/home" + s.substr(1);
    if (!s.empty() && s[0] == '@') s = root + s.substr(1);
    return s;
  };
  // Expected texts go through the same expansion, and as they are never nullopt the dereference
  // holds. "@/d/" is expected back as "@/d", so a trailing slash has to be dropped.
  auto expect = [&](const char* v) { return Utf8ToString(*fill(std::string(v))); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_test::TEnvVars env;
    // All five variables are set or unset in each case, so neither the user's own environment nor
    // the case before can leak into the result.
    env.Set("HOME", fill(c.home));
    env.Set("XDG_CONFIG_HOME", fill(c.config));
    env.Set("XDG_DATA_HOME", fill(c.data));
    env.Set("XDG_STATE_HOME", fill(c.state));
    env.Set("XDG_CACHE_HOME", fill(c.cache));
    EXPECT_EQ(XdgBaseDir(xdgConfig), expect(c.expConfig));
    EXPECT_EQ(XdgBaseDir(xdgData), expect(c.expData));
    EXPECT_EQ(XdgBaseDir(xdgState), expect(c.expState));
    EXPECT_EQ(XdgBaseDir(xdgCache), expect(c.expCache));
    String path;
    // The call succeeds even in the cases without any folder and then gives an empty path, so a
    // caller has to test the path as well as the result.
    ASSERT_TRUE(TryGetSpecialFolderPath(CSIDL_APPDATA, path));
    EXPECT_EQ(path, expect(c.expConfig));
    ASSERT_TRUE(TryGetSpecialFolderPath(CSIDL_LOCAL_APPDATA, path));
    EXPECT_EQ(path, expect(c.expData));
    // The registry stand-in and the trash live in these folders.
    String config = expect(c.expConfig), data = expect(c.expData);
    // Without the test for empty, the expected name would begin with a slash and point below the
    // root.
    EXPECT_EQ(TRegistry::StoreFileName(), config.empty() ? String() : config + u"/Wexo Software/registry.ini");
    EXPECT_EQ(TrashFolder(), data.empty() ? String() : data + u"/Trash");
  }
}

TEST(SpecialFolders, RegistryWithoutAConfigurationFolderFailsCleanly) {
  platform_test::TEnvVars env;
  env.Set("HOME", std::nullopt);
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  TRegistry reg;
  // Asking for the key to be created makes no difference when there is no place to store it, and
  // reading afterwards gives an empty text.
  EXPECT_FALSE(reg.OpenKey(u"\\Software\\Wexo Software\\Test", true));
  EXPECT_FALSE(reg.OpenKey(u"\\Software\\Wexo Software\\Test", false));
  EXPECT_EQ(reg.ReadString(u"x"), u"");
}

TEST(SpecialFolders, RegistryStoreIsWrittenWholeAndPrivate) {
  platform_test::TTempDir dir;
  platform_test::TEnvVars env;
  // HOME needs no value here, since an absolute variable wins over the default below it.
  env.Set("XDG_CONFIG_HOME", dir / "config");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Wexo Software\\Test", true));
  reg.WriteString(u"Name", u"  value with blanks  ");
  EXPECT_EQ(reg.ReadString(u"Name"), u"  value with blanks  ");
  const std::string store = dir / "config/Wexo Software/registry.ini";
  struct stat st {};
  // The registry object is still alive at this point, so the value has to reach the disk without
  // waiting for its destructor.
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "config/Wexo Software").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "config/Wexo Software")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary file left beside the store
}

}  // namespace
