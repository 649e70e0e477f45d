#include <gtest/gtest.h>

#include "nx/zud/runtime/iLocalization.h"

namespace {

TEST(Localization, SlovakBuild) {
  EXPECT_EQ(CFxLocalization::Kind(), CFxLocalization::lkSlovak);
  EXPECT_EQ(CFxLocalization::Code(), u"SK");
  EXPECT_EQ(CFxLocalization::AnsiCodePage(), 1250);
  EXPECT_EQ(CFxLocalization::UnknownLocalizationMessage(), u"Unknown national localization SK");
  EXPECT_EQ(String(CFxLocalization::KindCodes[CFxLocalization::lkCzech]), u"CZ");
  EXPECT_EQ(String(CFxLocalization::KindCodes[CFxLocalization::lkSwitzer]), u"CH");
}

TEST(Localization, KindSets) {
  constexpr CFxLocalization::TKindSet czsk{CFxLocalization::lkCzech, CFxLocalization::lkSlovak};
  EXPECT_TRUE(czsk.Contains(CFxLocalization::Kind()));
  EXPECT_FALSE(czsk.Contains(CFxLocalization::lkSwitzer));
  EXPECT_TRUE(CFxLocalization::TKindSet{}.IsEmpty());
  EXPECT_FALSE(CFxLocalization::TKindSet{CFxLocalization::lkSwitzer}.Contains(CFxLocalization::Kind()));
}

}  // namespace
