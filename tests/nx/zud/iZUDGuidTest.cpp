/*
 * Checks the conversions between a GUID, its 26-character packed text and its braced text. Packing
 * reads the sixteen memory bytes as one bit stream, high bit first, and writes five bits per
 * character; 26 characters hold 130 bits, so the last two are zero padding. Unpacking is forgiving
 * and turns a wrong length into the null GUID, whereas malformed braced text raises EConvertError.
 * The shape tests judge only the look of a text and do not match exactly what the decoders accept.
 */
#include <gtest/gtest.h>

#include <set>

#include "nx/zud/iZUDGuid.h"
#include "platform/runtime/SysUtils.h"

namespace {

const TGUID kSampleGuid = "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}"_guid;
const String kSamplePacked = u"UN1J3CVIFHS4Z0GMOIUGFPRBZ0";

TGUID FullGuid() {
  uint8_t b[16];
  for (auto& x : b) x = 0xFF;
  return TGUID::FromBytes(b);
}

// The sample's first group A3F1C2D4 lies in memory as D4 C2 F1 A3. D4 is 11010100, so its first
// five bits are 26, the letter U; the left-over 100 joined with the leading 11 of C2 gives 19, the
// letter N.
TEST(ZUDGuid, PacksAndUnpacksTheKnownForms) {
  struct Row {
    TGUID guid;
    String packed;
  } rows[] = {
      {kSampleGuid, kSamplePacked},
      {TGUID{}, String(26, u'0')},
      {FullGuid(), String(25, u'Z') + u"W"},
      // One bit set at the start and at the end of the memory bytes.
      {"{00000080-0000-0000-0000-000000000000}"_guid, u"K0000000000000000000000000"},
      {"{00000000-0000-0000-0000-000000000001}"_guid, u"00000000000000000000000004"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ZUDGuid::Pack(r.guid), r.packed) << StringToUtf8(r.guid.ToString());
    EXPECT_EQ(ZUDGuid::Unpack(r.packed), r.guid) << StringToUtf8(r.packed);
  }
  EXPECT_EQ(ZUDGuid::NullPacked(), String(26, u'0'));
  EXPECT_EQ(ZUDGuid::FullPacked(), String(25, u'Z') + u"W");
}

TEST(ZUDGuid, RoundTripsEveryGuidAndUsesOnlyTheAlphabet) {
  const String alphabet = u"012345ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Only three bits are left for the last character and two zeros follow them, so its value is a
  // multiple of four from 0 to 28. All ones give 11100, which is 28, hence the W that ends the
  // full GUID.
  const String lastChars = u"04CGKOSW";
  for (int i = 0; i < 200; ++i) {
    const TGUID g = ZUDGuid::CreateNew();
    const String p = ZUDGuid::Pack(g);
    ASSERT_EQ(p.size(), 26u);
    for (char16_t c : p) EXPECT_NE(alphabet.find(c), String::npos);
    EXPECT_NE(lastChars.find(p.back()), String::npos);
    EXPECT_EQ(ZUDGuid::Unpack(p), g);
    EXPECT_TRUE(ZUDGuid::IsValidPackedGUID(p));
  }
  // And every 26-character text over the alphabet ending in a multiple of four comes back.
  String s;
  // Seven shares no factor with 32, so the 25 indexes are all different.
  for (int i = 0; i < 25; ++i) s.push_back(alphabet[(i * 7 + 3) % 32]);
  for (char16_t last : lastChars) {
    EXPECT_EQ(ZUDGuid::Pack(ZUDGuid::Unpack(s + last)), s + last);
  }
}

TEST(ZUDGuid, UnpackIsLenient) {
  // The last character's two low bits are dropped: 5 (bits 00101) sets only the final bit.
  String five = kSamplePacked;
  five.back() = u'5';
  EXPECT_EQ(ZUDGuid::Unpack(five), "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F9}"_guid);
  // Lower case reads as the capitals; the digits 6 to 9 read as A to D.
  String lower;
  for (char16_t c : kSamplePacked) lower.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
  EXPECT_EQ(ZUDGuid::Unpack(lower), kSampleGuid);
  EXPECT_EQ(ZUDGuid::Unpack(String(25, u'6') + u"0"), ZUDGuid::Unpack(String(25, u'A') + u"0"));
  // Other characters give some value and never fail.
  EXPECT_NO_THROW(ZUDGuid::Unpack(String(26, u'\u010D')));
  EXPECT_NO_THROW(ZUDGuid::Unpack(String(26, u' ')));
}

// Null is also the answer for text of the wrong length, so a true IsNull does not prove that the
// text was 26 zeros.
TEST(ZUDGuid, WrongLengthReadsAsNull) {
  for (const String& s : {String(), String(25, u'Z'), String(27, u'Z'), kSamplePacked + u"0"}) {
    EXPECT_EQ(ZUDGuid::Unpack(s), TGUID{}) << s.size();
    EXPECT_TRUE(ZUDGuid::IsNull(StringView(s)));
    EXPECT_FALSE(ZUDGuid::IsFull(StringView(s)));
    EXPECT_FALSE(ZUDGuid::Compare(kSampleGuid, s));
    EXPECT_TRUE(ZUDGuid::Compare(TGUID{}, s));
  }
}

TEST(ZUDGuid, NullFullAndCompare) {
  EXPECT_TRUE(ZUDGuid::IsNull(TGUID{}));
  EXPECT_TRUE(ZUDGuid::IsFull(FullGuid()));
  EXPECT_TRUE(ZUDGuid::IsFull(ZUDGuid::FullPacked()));
  EXPECT_TRUE(ZUDGuid::IsNull(ZUDGuid::NullPacked()));
  EXPECT_FALSE(ZUDGuid::IsNull(kSamplePacked));
  EXPECT_TRUE(ZUDGuid::IsNullOrFull(TGUID{}));
  EXPECT_TRUE(ZUDGuid::IsNullOrFull(FullGuid()));
  EXPECT_FALSE(ZUDGuid::IsNullOrFull(kSampleGuid));
  EXPECT_TRUE(ZUDGuid::Compare(kSampleGuid, kSampleGuid));
  EXPECT_FALSE(ZUDGuid::Compare(kSampleGuid, "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F9}"_guid));
  EXPECT_TRUE(ZUDGuid::Compare(kSampleGuid, kSamplePacked));
}

// An opening brace selects the strict parser: {not a guid} raises an error, although as packed
// text its length would have made it null. Empty text is null for UnpackEx but an error for
// ToGuid.
TEST(ZUDGuid, BracedForms) {
  EXPECT_EQ(ZUDGuid::UnpackEx(u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}"), kSampleGuid);
  EXPECT_EQ(ZUDGuid::UnpackEx(kSamplePacked), kSampleGuid);
  EXPECT_EQ(ZUDGuid::UnpackEx(u""), TGUID{});
  EXPECT_EQ(ZUDGuid::ToGuid(u"{a3f1c2d4-5b6e-4f70-8192-a3b4c5d6e7f8}"), kSampleGuid);
  EXPECT_EQ(ZUDGuid::ToString(kSampleGuid), u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}");
  // In turn: one digit short, a letter beyond F, a plus in a hyphen's place, non-ASCII digits at
  // the right length, and empty text.
  for (const char16_t* bad :
       {u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F}", u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7FG}",
        u"{A3F1C2D4+5B6E-4F70-8192-A3B4C5D6E7F8}", u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7\u0660\u0660}", u""}) {
    EXPECT_THROW(ZUDGuid::ToGuid(bad), EConvertError);
  }
  EXPECT_THROW(ZUDGuid::UnpackEx(u"{not a guid}"), EConvertError);
  try {
    ZUDGuid::ToGuid(u"{x}");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'{x}' is not a valid GUID value");
  }
}

TEST(ZUDGuid, ShapeTests) {
  struct Row {
    const char16_t* text;
    bool validGuid;
  } guids[] = {
      {u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}", true},
      {u"{a3f1c2d4-5b6e-4f70-8192-a3b4c5d6e7f8}", true},
      {u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7-8}", true},  // a hyphen elsewhere still passes the shape
      {u"A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8", false},
      {u"(A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8)", false},
      {u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7G8}", false},
      {u"{A3F1C2D45-B6E-4F70-8192-A3B4C5D6E7F8}", false},
      {u"", false},
  };
  for (const auto& r : guids) EXPECT_EQ(ZUDGuid::IsValidGUID(r.text), r.validGuid) << StringToUtf8(r.text);

  // Stricter than Unpack, since lower case fails, yet wider than what Pack writes, since 9 passes.
  // U+0100 has a zero low byte and must still be judged by its full 16 bits.
  struct PackedRow {
    String text;
    bool valid;
  } packed[] = {
      {kSamplePacked, true},
      {u"un1j3cvifhs4z0gmoiugfprbz0", false},
      {kSamplePacked.substr(1), false},
      {kSamplePacked + u"0", false},
      {String(26, u'9'), true},
      {String(25, u'0') + u"\u0100", false},
      {String(25, u'0') + u"-", false},
  };
  for (const auto& r : packed) EXPECT_EQ(ZUDGuid::IsValidPackedGUID(r.text), r.valid) << StringToUtf8(r.text);
}

TEST(ZUDGuid, NewGuidsAreDistinctVersion4) {
  std::set<String> seen;
  for (int i = 0; i < 100; ++i) {
    const TGUID g = ZUDGuid::CreateNew();
    // The top four bits of D3 hold the version, and the top two bits of D4[0] hold the variant,
    // binary 10.
    EXPECT_EQ(g.D3 >> 12, 4);
    EXPECT_EQ(g.D4[0] >> 6, 2);
    seen.insert(ZUDGuid::Pack(g));
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(ZUDGuid::IsValidPackedGUID(ZUDGuid::CreateNewPacked()));
}

}  // namespace
