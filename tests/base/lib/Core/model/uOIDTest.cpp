/*
 * Checks the CFxOID functions on object ids of ten characters with base 36 digits, mostly through
 * tables of inputs and expected results. Two layouts run through the tests. In the site layout the
 * number comes first, lowest digit at the left, and a two-character site ends the id. An id that
 * starts with ~ or # has its lowest digit at the right and no site at its end. The tests share no
 * state of their own, so their order does not matter.
 */
#include "base/lib/Core/model/uOID.h"

#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using nx_test::MessageOf;

TEST(CFxOIDTest, SpecialValuesAndEmptiness) {
  EXPECT_EQ(CFxOID::Length(), 10);
  EXPECT_EQ(CFxOID::Null(), u"0000000000");
  EXPECT_EQ(CFxOID::Full(), u"__________");
  struct Case {
    const char16_t* id;
    bool empty, full, system, validLength, zeroOrValid;
  };
  // A text of the wrong length counts as empty, as 123456789 with its nine characters does, but of
  // the wrong lengths here only the text with no characters passes IsZeroOrValidLength. The system
  // rows without a prefix differ in the eighth character: 12345670AB has 0 there and is a system
  // id, 1234567101 has 1 and is not.
  const Case cases[] = {
      {u"", true, false, false, false, true},
      {u"0000000000", true, false, true, true, true},
      {u"          ", true, false, false, true, true},
      {u"__________", false, true, false, true, true},
      {u"123456789", true, false, false, false, false},
      {u"12345670", true, false, true, false, false},
      {u"12345670AB", false, false, true, true, true},
      {u"1234567101", false, false, false, true, true},
      {u"~000000001", false, false, false, true, true},
      {u"#0000000A1", false, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id)));
    EXPECT_EQ(CFxOID::IsEmpty(c.id), c.empty);
    EXPECT_EQ(CFxOID::IsFull(c.id), c.full);
    EXPECT_EQ(CFxOID::IsEmptyOrFull(c.id), c.empty || c.full);
    EXPECT_EQ(CFxOID::IsSystem(c.id), c.system);
    EXPECT_EQ(CFxOID::IsValidLength(c.id), c.validLength);
    EXPECT_EQ(CFxOID::IsZeroOrValidLength(c.id), c.zeroOrValid);
  }
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u""), u"0000000000");
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u"          "), u"0000000000");
  EXPECT_EQ(CFxOID::GetCorrectWhenEmpty(u"1000000001"), u"1000000001");
}

TEST(CFxOIDTest, Validity) {
  // Ten characters are not enough: a lower-case letter, an underscore, or a prefix character after
  // the first place makes the id invalid.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"1234567801", true},  {u"ZZZZZZZZZZ", true},  {u"~00000000A", true},  {u"#ABCDEFGHI", true},
      {u"__________", false}, {u"123456780", false},  {u"12345678012", false}, {u"12345678a1", false},
      {u"~0000000_A", false}, {u"1234~67801", false}, {u"~~00000000", false},  {u"", false},
  };
  for (const auto& [id, valid] : cases) EXPECT_EQ(CFxOID::IsValid(id), valid) << std::string(id, id + 10);

  // The site layout ends with the infix and the site.
  EXPECT_TRUE(CFxOID::IsValid(u"1234567801", u"", u"01"));
  EXPECT_FALSE(CFxOID::IsValid(u"1234567802", u"", u"01"));
  // The infix stands in places seven and eight, directly before the site: 123456, AB, 01.
  EXPECT_TRUE(CFxOID::IsValid(u"123456AB01", u"AB", u"01"));
  EXPECT_FALSE(CFxOID::IsValid(u"123456AC01", u"AB", u"01"));
  // A prefixed id carries the infix after its prefix and goes with its own site text.
  EXPECT_TRUE(CFxOID::IsValid(u"~AB0000001", u"AB", u"~~"));
  // The infix matches here, so the refusal comes from the site text alone: ## belongs to ids that
  // start with #.
  EXPECT_FALSE(CFxOID::IsValid(u"~AB0000001", u"AB", u"##"));
  EXPECT_TRUE(CFxOID::IsValid(u"#AB0000001", u"AB", u"##"));
  EXPECT_FALSE(CFxOID::IsValid(u"#AC0000001", u"AB", u"##"));
  EXPECT_TRUE(CFxOID::IsValid(u"#000000001", u"", u"##"));
  // An invalid id stays invalid whatever the infix.
  EXPECT_FALSE(CFxOID::IsValid(u"__________", u"", u"__"));
}

TEST(CFxOIDTest, CompareOrdersEmptySiteThenPrefixed) {
  struct Case {
    const char16_t *a, *b;
    Integer expected;
  };
  // With the lowest digit at the left, 1000000001 holds 1 and 0100000001 holds 36, so plain text
  // order would rank them the wrong way round. Between prefixed ids text order does decide, and ~
  // has a higher character code than #.
  const Case cases[] = {
      {u"1000000001", u"1000000001", 0},
      {u"1000000001", u"0100000001", -1},  // 1 before 36
      {u"0100000001", u"1000000001", 1},
      {u"0000000000", u"1000000001", -1},
      {u"1000000001", u"", 1},
      {u"", u"          ", 1},  // both empty, not equal texts: the second counts first
      {u"0100000001", u"~000000001", -1},
      {u"~000000001", u"ZZZZZZZZZZ", 1},
      {u"1000000002", u"ZZZZZZZZ01", 1},  // the site weighs first
      {u"~000000002", u"#000000001", 1},  // prefixed ones in text order
      {u"#000000002", u"#000000010", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFxOID::Compare(c.a, c.b), c.expected) << std::string(c.a, c.a + 10) << " vs " << std::string(c.b, c.b + 10);
}

TEST(CFxOIDTest, IncCarriesWithinTheNumber) {
  struct Case {
    const char16_t* id;
    Integer order;
    const char16_t* infix;
    const char16_t* expected;
  };
  // The order is the place to raise, counted from 1 at the lowest digit: the left end in the site
  // layout, the right end after a prefix. A Z becomes 0 and carries to the next place, so
  // ZZ00000001 gives 0010000001. With the infix AB the carry moves left through #AB0ZZZZZZ and
  // ends in the place after the infix.
  const Case cases[] = {
      {u"0000000001", 1, u"", u"1000000001"},
      {u"Z000000001", 1, u"", u"0100000001"},
      {u"ZZ00000001", 1, u"", u"0010000001"},
      {u"0000000001", 2, u"", u"0100000001"},
      {u"9000000001", 1, u"", u"A000000001"},
      {u"a000000001", 1, u"", u"0000000001"},  // a foreign character counts as -1
      {u"ZZZZZZ0001", 1, u"", u"0000001001"},
      {u"0000000001", 8, u"", u"0000000101"},  // an order past the number changes that place itself
      {u"~00000000Z", 1, u"", u"~000000010"},
      {u"~000000000", 2, u"", u"~000000010"},
      {u"#AB000000Z", 1, u"AB", u"#AB0000010"},
      {u"#AB0ZZZZZZ", 1, u"AB", u"#AB1000000"},
  };
  for (const auto& c : cases) {
    // Inc gives its result as a new text, and the id passed in must read the same afterwards.
    const String before = c.id;
    EXPECT_EQ(CFxOID::Inc(c.id, c.order, c.infix), c.expected) << std::string(c.id, c.id + 10) << " order " << c.order;
    EXPECT_EQ(before, String(c.id));
  }
}

TEST(CFxOIDTest, IncFailures) {
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"0000000001", 0, u""); }), u"Out of range (Order 0)");
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"0000000001", -3, u""); }), u"Out of range (Order -3)");
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"0000000001", 11, u""); }), u"Out of range (Order 11)");
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"000000001", 1, u""); }), u"Wrong length (Length 9)");
  // Seven places count in this layout. With all of them at Z the carry has nowhere to go, and it
  // does not spill into the 0 in the eighth place.
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"ZZZZZZZ001", 1, u""); }),
            u"Bola dosiahnutá maximálna veľkosť OID.\r\nZapnite používanie novej schémy pre generovanie "
            u"identifikátorov v nastavení spojenia v aplikácii Morvatek.");
  // Order 8 raises the eighth place directly, but a Z there would have to carry into the site, so
  // this fails with the same message as a full number.
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"0000000Z01", 8, u""); }), String(SOIDMaxSize));
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"~ZZZZZZZZZ", 1, u""); }),
            u"Bola dosiahnutá maximálna veľkosť OID.\r\nKontaktujte výrobcu systému.");
  // Only the seven places after the infix can count. Once they are full the range of this infix is
  // used up, which has its own message, apart from the one for a full id without infix.
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::Inc(u"#ABZZZZZZZ", 1, u"AB"); }),
            u"Bola dosiahnutá maximálna veľkosť OID v danom rozsahu.\r\nPoužite nový rozsah pomocou zmeny OID "
            u"infix pre generovanie ID v nastavení spojenia v aplikácii Morvatek.");
}

TEST(CFxOIDTest, RandomIds) {
  std::set<String> seen;
  for (int i = 0; i < 50; ++i) {
    const String id = CFxOID::CreateRandomOIDInSite(u"01");
    // The length is asserted first because substr(8) below needs at least eight characters.
    ASSERT_EQ(id.size(), 10u);
    EXPECT_EQ(id.substr(8), u"01");
    EXPECT_TRUE(CFxOID::IsValid(id, u"", u"01"));
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 45u);  // 36^8 possibilities: repeats would mean no randomness

  const String withPosfix = CFxOID::CreateRandomOIDInSite(u"01", u"X");
  // The ending takes the places just before the site, so X leaves seven random characters in front
  // of it.
  EXPECT_EQ(withPosfix.substr(7), u"X01");
  EXPECT_TRUE(CFxOID::IsValid(withPosfix));
  // With a null context the site comes out as 01.
  const String byContext = CFxOID::CreateRandomOID(nullptr);
  EXPECT_EQ(byContext.substr(8), u"01");
  EXPECT_EQ(CFxOID::CreateRandomOID(nullptr, u"AB").substr(6), u"AB01");
  // Eight characters of ending plus the site fill the id, so nothing random is left and the result
  // is fixed. A ninth is refused, and the message gives the length of the ending.
  EXPECT_EQ(CFxOID::CreateRandomOIDInSite(u"01", u"ABCDEFGH"), u"ABCDEFGH01");
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::CreateRandomOIDInSite(u"01", u"ABCDEFGHI"); }), u"Wrong length (Length 9)");
}

TEST(CFxOIDTest, HostileArguments) {
  // An ending that fills every random place and makes the null id with its site can never
  // give an id: it is refused instead of tried for ever.
  EXPECT_EQ(MessageOf<EOID>([] { CFxOID::CreateRandomOIDInSite(u"00", u"00000000"); }),
            u"No object id can be made with the ending 00000000 in the site 00");
  // The same ending is accepted here because the site 01 keeps the result from being the null id.
  EXPECT_EQ(CFxOID::CreateRandomOID(nullptr, u"00000000"), u"0000000001");
  // A shorter site gives a shorter text: eight places before it, then the site as given. Eight or
  // nine zeros are not the ten of the null id, so neither call is refused.
  EXPECT_EQ(CFxOID::CreateRandomOIDInSite(u"", u"00000000"), u"00000000");
  EXPECT_EQ(CFxOID::CreateRandomOIDInSite(u"0", u"00000000").size(), 9u);
  EXPECT_EQ(CFxOID::CreateRandomOIDInSite(u"00", u"0000000").size(), 10u);  // one random place is enough
  // a number of 0 or below has no digits: its number part is zeros only
  for (Int64 v : {INT64_MIN, INT64_MIN + 1, Int64(-1)}) {
    // INT64_MIN is in the list because its positive counterpart does not fit in an Int64, so
    // turning the sign round is no way to handle it.
    EXPECT_EQ(CFxOID::ToOID(v, u"01"), u"0000000001") << v;
    EXPECT_EQ(CFxOID::ToOID(v, u"~~"), u"~000000000") << v;
    EXPECT_EQ(CFxOID::ToOID(v, u"##"), u"#000000000") << v;
  }
}

TEST(CFxOIDTest, IntConversionsRoundTrip) {
  // 36 is 10 in base 36: the site layout writes it from the left as 01, the prefixed one from the
  // right as 10.
  EXPECT_EQ(CFxOID::ToOID(36, u"01"), u"0100000001");
  EXPECT_EQ(CFxOID::ToInt(u"0100000001"), 36);
  EXPECT_EQ(CFxOID::ToOID(36, u"~~"), u"~000000010");
  // Inc gives ~000000011, which is 1 * 36 + 1 = 37.
  EXPECT_EQ(CFxOID::ToInt(CFxOID::Inc(u"~000000010", 1, u"")), 37);
}

}  // namespace
