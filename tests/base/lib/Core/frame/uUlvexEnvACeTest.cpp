/*
 * Checks an environment object that reports the user's role flags and folders from environment
 * variables, with a registry store behind the flags. Each test starts with three variables unset
 * and a new object inside a sandbox, then changes a variable or a stored value and asks the same
 * object again, so answers must follow the current settings instead of those at creation.
 */
#include "base/lib/Core/frame/uUlvexEnvACe.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "platform/files/Registry.h"

#include <gtest/gtest.h>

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
  // Returns void because a failing ASSERT_TRUE leaves only this helper, and the calling test goes
  // on.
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
  // Of these registry texts only the exact 1 counts as true, so 01 does not. A set variable
  // decides alone: 0 beats registry 1, and yes beats registry 0.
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
  // The developer variable 1 outweighs this 0, which takes effect once the developer flag is gone.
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
  // Matches /x/ although the case differs and the path holds a parent step.
  EXPECT_TRUE(env_->IsFromLocalDir(u"/X/a/../b"));
  EXPECT_FALSE(env_->IsFromLocalDir(u"/y/b"));
  EXPECT_EQ(env_->GetExePath(), Utf8ToString(box_.Root().string() + "/"));
}

}  // namespace
