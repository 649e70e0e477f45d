/*
 * Pins the localization constants built in for Slovakia and the behaviour of the set type that
 * holds kinds. The tests read static members and local sets only, so they share no state and may
 * run in any order. Set membership is tried first with named kinds, then with numbers outside
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>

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

// A kind is stored as a number, so a set meets numbers that name no kind: they are never
// members, and including one changes nothing.
TEST(Localization, KindSetsWithNumbersThatNameNoKind) {
  using K = CFxLocalization::TKind;
  const CFxLocalization::TKindSet all{CFxLocalization::lkCzech, CFxLocalization::lkSlovak, CFxLocalization::lkSwitzer};
  // C++ leaves a shift by a negative count or by the full width undefined, so a set held as bits
  // has to reject such numbers before it shifts. If the count were taken modulo 32, the number 32
  // would act as 0 and appear as a false member.
  for (Integer n : {-1, 3, 7, 8, 31, 32, 40, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(all.Contains(K(n)));
    CFxLocalization::TKindSet s{CFxLocalization::lkSlovak};
    s.Include(K(n));
    EXPECT_EQ(s, CFxLocalization::TKindSet{CFxLocalization::lkSlovak});
    EXPECT_FALSE(s.Contains(K(n)));
    EXPECT_FALSE((CFxLocalization::TKindSet{K(n)}.Contains(K(n))));
    EXPECT_TRUE((CFxLocalization::TKindSet{K(n)}.IsEmpty()));
  }
}

}  // namespace
