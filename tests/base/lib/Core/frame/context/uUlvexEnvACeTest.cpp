#include "base/lib/Core/frame/context/uUlvexEnvACe.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "platform/files/Files.h"
#include "platform/files/Registry.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

class UlvexEnvTest : public ::testing::Test {
 protected:
  UlvexEnvTest() : box_("nx_env") {}
  void SetUp() override {
    box_.Unset("ULVEX_IS_DEVELOPER");
    box_.Unset("ULVEX_IS_SYSTEM_USER");
    box_.Unset("LOCALDIR");
    env_ = NxCreate<TNxUlvexEnvACe>();
  }
  void StoreRegistry(const char16_t* name, const String& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Wexo Software\\Ulvex", true));
    reg.WriteString(name, value);
  }
  TFrameSandbox box_;
  TIntfPtr<INxUlvexEnvACe> env_;
};

TEST_F(UlvexEnvTest, DeveloperFlagFromEnvironmentOrRegistry) {
  EXPECT_FALSE(env_->GetIsDeveloper());
  env_->SetIsDeveloper(false);  // no key: nothing happens
  struct Row {
    String registry;
    const char* env;  // nullptr: unset
    bool developer;
  };
  const Row rows[] = {
      {u"1", nullptr, true}, {u"01", nullptr, false}, {u"true", nullptr, false}, {u" 1", nullptr, false},
      {u"1", "0", false},    {u"0", "yes", true},      {u"0", "1", true},
  };
  for (const Row& r : rows) {
    StoreRegistry(u"Development", r.registry);
    if (r.env)
      box_.Set("ULVEX_IS_DEVELOPER", r.env);
    else
      box_.Unset("ULVEX_IS_DEVELOPER");
    EXPECT_EQ(env_->GetIsDeveloper(), r.developer) << StringToUtf8(r.registry) << " " << (r.env ? r.env : "-");
  }
  // A developer is always a system user.
  box_.Set("ULVEX_IS_DEVELOPER", "1");
  box_.Set("ULVEX_IS_SYSTEM_USER", "0");
  EXPECT_TRUE(env_->GetIsSystemUser());
  box_.Unset("ULVEX_IS_DEVELOPER");
  StoreRegistry(u"Development", u"0");
  EXPECT_FALSE(env_->GetIsSystemUser());
}

TEST_F(UlvexEnvTest, SettersWriteTheUsersStoreOnly) {
  env_->SetIsSecretOle(true);
  EXPECT_TRUE(env_->GetIsSecretOle());
  env_->SetIsSecretOle(false);
  EXPECT_FALSE(env_->GetIsSecretOle());
  env_->SetIsDeveloper(true);
  box_.Set("ULVEX_IS_DEVELOPER", "0");  // the variable still decides
  EXPECT_FALSE(env_->GetIsDeveloper());
  EXPECT_TRUE(std::filesystem::exists(box_.Root() / "config" / "Wexo Software" / "registry.ini"));
}

TEST_F(UlvexEnvTest, Folders) {
  EXPECT_EQ(env_->GetLocalDir(), u"");
  EXPECT_EQ(env_->GetDevtoolsDir(), u"");
  EXPECT_EQ(env_->GetDatabaseDir(), env_->GetExePath());
  EXPECT_TRUE(env_->IsFromLocalDir(u"/anything"));
  box_.Set("LOCALDIR", "/x");
  EXPECT_EQ(env_->GetLocalDir(), u"/x/");
  EXPECT_EQ(env_->GetDevtoolsDir(), u"/x/devtools/");
  EXPECT_EQ(env_->GetDefsDir_Export(), u"/x/defs/exports/");
  EXPECT_EQ(env_->GetDefsDir_UserForms(), u"/x/defs/userforms/");
  EXPECT_EQ(env_->GetDatabaseDir(), u"/x/db/");
  EXPECT_TRUE(env_->IsFromLocalDir(u"/X/a/../b"));
  EXPECT_FALSE(env_->IsFromLocalDir(u"/y/b"));
  EXPECT_EQ(env_->GetExePath(), Utf8ToString(box_.Root().string() + "/"));
}

// A path lies under the local folder when it begins with it, letters compared without
// regard to case in the Slovak alphabet too, not only in a-z.
TEST_F(UlvexEnvTest, LocalFolderPrefixIgnoresCaseOfEveryLetter) {
  // Pairs of small and capital letters; everything else matches only itself.
  const String lower = u"abcdzáäčďéíĺľňóôŕšťúýžöüő";
  const String upper = u"ABCDZÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽÖÜŐ";
  auto fold = [&](char16_t c) {
    const size_t i = upper.find(c);
    return i == String::npos ? c : lower[i];
  };
  auto under = [&](const String& path, const String& local) {
    if (path.size() < local.size()) return false;
    for (size_t i = 0; i < local.size(); ++i)
      if (fold(path[i]) != fold(local[i])) return false;
    return true;
  };
  const String letters = lower + upper + u"09_-. ";
  std::mt19937 rnd(4132);
  auto segment = [&] {
    String t;
    for (size_t n = 1 + rnd() % 6; n > 0; --n) t += letters[rnd() % letters.size()];
    if (t == u"." || t == u"..") t += u"x";
    return t;
  };
  auto flipCase = [&](String t) {
    for (char16_t& c : t) {
      const size_t lo = lower.find(c), up = upper.find(c);
      if (rnd() % 2 && lo != String::npos) c = upper[lo];
      else if (rnd() % 2 && up != String::npos) c = lower[up];
    }
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    String local = u"/" + segment();
    for (int n = rnd() % 3; n > 0; --n) local += u"/" + segment();
    box_.Set("LOCALDIR", StringToUtf8(local));
    TIntfPtr<INxUlvexEnvACe> env = NxCreate<TNxUlvexEnvACe>();
    ASSERT_EQ(env->GetLocalDir(), local + u"/");
    for (int probe = 0; probe < 20; ++probe) {
      String path;
      switch (rnd() % 3) {
        case 0: path = flipCase(local) + u"/" + segment(); break;
        case 1: path = flipCase(local.substr(0, rnd() % (local.size() + 1))) + segment(); break;
        default: path = u"/" + segment() + u"/" + segment(); break;
      }
      ASSERT_EQ(env->IsFromLocalDir(path), under(path, local + u"/"))
          << StringToUtf8(path) << " under " << StringToUtf8(local);
    }
  }
  box_.Set("LOCALDIR", "/data/Účty");
  TIntfPtr<INxUlvexEnvACe> env = NxCreate<TNxUlvexEnvACe>();
  EXPECT_TRUE(env->IsFromLocalDir(u"/data/účty/a"));
  EXPECT_TRUE(env->IsFromLocalDir(u"/DATA/ÚČTY/x/../a"));
  EXPECT_FALSE(env->IsFromLocalDir(u"/data/ucty/a"));
  EXPECT_FALSE(env->IsFromLocalDir(u"/data/účty2/a"));
  EXPECT_FALSE(env->IsFromLocalDir(u"/data/účty"));
}

// The folders under a local folder given with its trailing delimiter; the folder is kept
// once found; a relative path is taken against the current folder.
TEST_F(UlvexEnvTest, FoldersOfALocalFolderWithItsDelimiterAndRelativePaths) {
  box_.Set("LOCALDIR", "/x/");
  EXPECT_EQ(env_->GetLocalDir(), u"/x/");
  EXPECT_EQ(env_->GetDefsDir_Report(), u"/x/defs/reports/");
  EXPECT_EQ(env_->GetDefsDir_B2BExport(), u"/x/defs/b2bexports/");
  EXPECT_EQ(env_->GetDefsDir_UserForms(), u"/x/defs/userforms/");
  box_.Set("LOCALDIR", "/y");
  EXPECT_EQ(env_->GetLocalDir(), u"/x/");

  box_.Set("LOCALDIR", StringToUtf8(GetCurrentDir()));
  TIntfPtr<INxUlvexEnvACe> env = NxCreate<TNxUlvexEnvACe>();
  EXPECT_TRUE(env->IsFromLocalDir(u"a/b"));
  EXPECT_FALSE(env->IsFromLocalDir(u"../a"));

  // A flag text longer than the first read's buffer still decides.
  StoreRegistry(u"Development", u"0");
  box_.Set("ULVEX_IS_DEVELOPER", std::string(5000, '0'));
  EXPECT_TRUE(env->GetIsDeveloper());
  box_.Set("ULVEX_IS_DEVELOPER", "0");
  EXPECT_FALSE(env->GetIsDeveloper());
}

}  // namespace

namespace {

// Variables longer than the first read's 1024 characters are read whole; a value outside
// ASCII is a set flag like any text but "0".
TEST_F(UlvexEnvTest, LongAndForeignVariableTexts) {
  struct Row {
    std::string env;
    bool developer;
  };
  const Row rows[] = {
      {std::string(1023, 'x'), true}, {std::string(1024, 'x'), true}, {std::string(5000, '0'), true},
      {"0", false},                   {"\xC3\x9A", true},              {"00", true},
  };
  StoreRegistry(u"Development", u"1");
  for (const Row& r : rows) {
    box_.Set("ULVEX_IS_DEVELOPER", r.env);
    EXPECT_EQ(env_->GetIsDeveloper(), r.developer) << r.env.substr(0, 8) << " (" << r.env.size() << ")";
  }
  const std::string longDir = "/" + std::string(3000, 'd');
  box_.Set("LOCALDIR", longDir);
  EXPECT_EQ(env_->GetLocalDir(), Utf8ToString(longDir + "/"));
  EXPECT_EQ(env_->GetDatabaseDir(), Utf8ToString(longDir + "/db/"));
  EXPECT_TRUE(env_->IsFromLocalDir(Utf8ToString(longDir + "/a")));
}

}  // namespace

namespace {

// The system-user flag below the developer flag, the two flags without a variable, the
// stores of each setter, and the reads and deletes that never make the key.
TEST_F(UlvexEnvTest, SystemUserWageDeveloperAndSecretOleFlags) {
  const auto storeFile = box_.Root() / "config" / "Wexo Software" / "registry.ini";
  box_.Set("ULVEX_IS_DEVELOPER", "1");
  box_.Set("ULVEX_IS_SYSTEM_USER", "1");
  EXPECT_FALSE(env_->GetIsWageDeveloper());  // no variable stands for it
  EXPECT_FALSE(env_->GetIsSecretOle());
  env_->SetIsDeveloper(false);
  env_->SetIsSystemUser(false);
  env_->SetIsSecretOle(false);
  EXPECT_FALSE(std::filesystem::exists(storeFile));  // reading and deleting make no key
  box_.Unset("ULVEX_IS_DEVELOPER");

  struct Row {
    const char16_t* systemUser;  // nullptr: no value
    const char* env;             // nullptr: unset
    bool expected;
  };
  const Row rows[] = {
      {u"1", nullptr, true},   {u"1", "0", false},      {u"0", "yes", true},       {u"0", "1", true},
      {u" 1", nullptr, false}, {u"01", nullptr, false}, {nullptr, nullptr, false}, {nullptr, "0", false},
  };
  StoreRegistry(u"Development", u"0");
  TRegistry reg;
  for (const Row& r : rows) {
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Wexo Software\\Ulvex", false));
    if (r.systemUser)
      reg.WriteString(u"SystemUser", r.systemUser);
    else
      reg.DeleteValue(u"SystemUser");
    reg.CloseKey();
    if (r.env)
      box_.Set("ULVEX_IS_SYSTEM_USER", r.env);
    else
      box_.Unset("ULVEX_IS_SYSTEM_USER");
    EXPECT_EQ(env_->GetIsSystemUser(), r.expected)
        << (r.systemUser ? StringToUtf8(r.systemUser) : "-") << " " << (r.env ? r.env : "-");
  }
  box_.Unset("ULVEX_IS_SYSTEM_USER");
  // the variable of the developer flag does not reach the two flags without a variable
  box_.Set("ULVEX_IS_DEVELOPER", "1");
  StoreRegistry(u"WageDevelopment", u"01");
  EXPECT_FALSE(env_->GetIsWageDeveloper());
  StoreRegistry(u"WageDevelopment", u"1");
  EXPECT_TRUE(env_->GetIsWageDeveloper());
  box_.Unset("ULVEX_IS_DEVELOPER");

  env_->SetIsSystemUser(true);
  EXPECT_TRUE(env_->GetIsSystemUser());
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Wexo Software\\Ulvex", false));
  EXPECT_EQ(reg.ReadString(u"SystemUser"), u"1");
  env_->SetIsSystemUser(false);
  EXPECT_FALSE(reg.ValueExists(u"SystemUser"));
  EXPECT_FALSE(env_->GetIsSystemUser());
  env_->SetIsSystemUser(false);  // a missing value is no error
  env_->SetIsDeveloper(true);
  EXPECT_EQ(reg.ReadString(u"Development"), u"1");
  EXPECT_TRUE(env_->GetIsSystemUser());
  env_->SetIsDeveloper(false);
  EXPECT_FALSE(reg.ValueExists(u"Development"));
}

// A flag that cannot be stored raises the module's error naming the value, and nothing
// is written.
TEST_F(UlvexEnvTest, AFlagThatCannotBeStoredNamesItsValue) {
  // The folder of the store is taken by a file: no key can be made or written.
  std::filesystem::remove_all(box_.Root() / "config");
  std::filesystem::create_directories(box_.Root() / "config");
  box_.Write("config/Wexo Software", "not a folder");
  const struct {
    const char* value;
    std::function<void()> set;
  } rows[] = {
      {"Development", [&] { env_->SetIsDeveloper(true); }},
      {"SystemUser", [&] { env_->SetIsSystemUser(true); }},
      {"SecretOLE", [&] { env_->SetIsSecretOle(true); }},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(StringToUtf8(nx_test::MessageOf<ENxUlvexEnvACe>(r.set)),
              std::string("Nepodarilo sa uložiť hodnotu do registrov windows (HKEY_CURRENT_USER/"
                          "\\Software\\Wexo Software\\Ulvex/") +
                  r.value + ")");
  }
  EXPECT_FALSE(env_->GetIsDeveloper());
  EXPECT_FALSE(env_->GetIsSecretOle());
  EXPECT_NO_THROW(env_->SetIsDeveloper(false));
  EXPECT_EQ(box_.Read(box_.Root() / "config" / "Wexo Software"), "not a folder");
}

// Only an existing file, reached through links, exists; a local folder read as empty is
// read again.
TEST_F(UlvexEnvTest, ExistingFilesAndAnEmptyLocalFolder) {
  box_.Write("data/f.txt", "x");
  const auto root = box_.Root();
  std::filesystem::create_symlink(root / "data" / "f.txt", root / "link");
  std::filesystem::create_symlink(root / "data" / "gone.txt", root / "dangling");
  std::filesystem::create_directory_symlink(root / "data", root / "dirlink");
  const struct {
    std::string path;
    bool exists;
  } rows[] = {
      {(root / "data" / "f.txt").string(), true},   {(root / "link").string(), true},
      {(root / "dangling").string(), false},        {(root / "data").string(), false},
      {(root / "dirlink").string(), false},         {"", false},
      {(root / "data" / "f.txt/").string(), false},
  };
  for (const auto& r : rows) EXPECT_EQ(env_->Exists(Utf8ToString(r.path)), r.exists) << r.path;

  box_.Set("LOCALDIR", "");
  EXPECT_EQ(env_->GetLocalDir(), u"");
  EXPECT_EQ(env_->GetDefsDir_Report(), u"");
  EXPECT_EQ(env_->GetDefsDir_B2BExport(), u"");
  EXPECT_EQ(env_->GetDatabaseDir(), env_->GetExePath());
  EXPECT_TRUE(env_->IsFromLocalDir(u""));
  box_.Set("LOCALDIR", "/later");
  EXPECT_EQ(env_->GetLocalDir(), u"/later/");
  EXPECT_EQ(env_->GetDefsDir_B2BExport(), u"/later/defs/b2bexports/");
  EXPECT_FALSE(env_->IsFromLocalDir(u"/lat"));
  EXPECT_TRUE(env_->IsFromLocalDir(u"/LATER/x"));
}

}  // namespace
