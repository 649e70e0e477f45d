/*
 * Checks the product texts that depend on a system number: first the calls without an argument,
 * which answer for number 0, then the overloads that take a number. Numbers with texts are
 * compared with a table, and the other byte values must raise or give an empty text, depending on
 * the call.
 */
#include <gtest/gtest.h>

#include "nx/zud/runtime/iWexoSystem.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

namespace {

TEST(WexoSystemTest, ThisModuleIsProductLineZero) {
  EXPECT_EQ(ZUDWexoSystem::SystemID(), 0);
  EXPECT_TRUE(ZUDWexoSystem::IsActualSystem(0));
  EXPECT_FALSE(ZUDWexoSystem::IsActualSystem(3));
  EXPECT_FALSE(ZUDWexoSystem::IsWEXOK5());
  EXPECT_FALSE(ZUDWexoSystem::IsWEXOK8());
  EXPECT_FALSE(ZUDWexoSystem::IsTamber());
  EXPECT_EQ(ZUDWexoSystem::SystemIdentification(), u"WEXOZuk");
  EXPECT_EQ(ZUDWexoSystem::FileNameCode(), u"Zuk");
  EXPECT_EQ(ZUDWexoSystem::InternalSystemCode(), u"K7");
  EXPECT_EQ(ZUDWexoSystem::RawSystemCode(), u"K7");
  EXPECT_EQ(ZUDWexoSystem::SystemOutCode(), u"K7");
  EXPECT_EQ(ZUDWexoSystem::SystemLinkColor(), 0xFF0000);  // pure blue in $00BBGGRR
  // The Slovak build's contact addresses.
  // The maker's addresses are not known to this build; the calls answer without failing.
  EXPECT_EQ(ZUDWexoSystem::WexoWWWAddress(), u"");
  EXPECT_EQ(ZUDWexoSystem::WexoEmail(), u"");
  EXPECT_EQ(ZUDWexoSystem::SystemEmailAddress(), u"");
  EXPECT_EQ(ZUDWexoSystem::SystemWWWAddress(), u"");
}

TEST(WexoSystemTest, TextsOfEveryProductLine) {
  const struct {
    Byte id;
    const char16_t* identification;
    const char16_t* outCode;
  } rows[] = {{0, u"WEXOZuk", u"K7"}, {2, u"WEXOZuk", u"K8"}, {3, u"WEXOZuk", u"K7"},
              {4, u"WEXOZuk", u"K8"}, {10, u"TAMBER", u"K8"}};
  for (const auto& r : rows) {
    // The id is widened for the failure message, because a byte-sized value may be streamed as a
    // character: 10 would print as a line break.
    EXPECT_EQ(ZUDWexoSystem::SystemIdentification(r.id), r.identification) << int(r.id);
    EXPECT_EQ(ZUDWexoSystem::FileNameCode(r.id), u"Zuk") << int(r.id);
    EXPECT_EQ(ZUDWexoSystem::SystemOutCode(r.id), r.outCode) << int(r.id);
  }
  // Lines without texts: 11 (the second product line) and every id outside the table.
  for (int n = 0; n < 256; ++n) {
    // Counting in int lets the loop end: a Byte counter would wrap from 255 to 0 and never reach
    // 256.
    const Byte id = Byte(n);
    if (id == 0 || id == 2 || id == 3 || id == 4 || id == 10) continue;
    const std::string text = "Unknown system " + std::to_string(id);
    EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { ZUDWexoSystem::SystemIdentification(id); },
                                                          text + " (iWexoSystem, line 279)"));
    EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { ZUDWexoSystem::FileNameCode(id); },
                                                          text + " (iWexoSystem, line 100)"));
    // This call does not raise for an unknown number, so its callers have to check for an empty
    // text.
    EXPECT_EQ(ZUDWexoSystem::SystemOutCode(id), u"");
  }
}

}  // namespace
