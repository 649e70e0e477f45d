/*
 * Checks ZUDGuid, which turns a GUID into 26 characters of five bits each and back, and also
 * handles the braced text form. Fixed samples pin the bit order, round trips show that nothing is
 * lost, and a separate bit-by-bit calculation is compared with the results for random texts. The
 * two forms treat bad input differently: packed text of the wrong length reads as the null GUID,
 * while malformed braced text raises.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/SysUtils.h"

namespace {

const TGUID kSampleGuid = "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}"_guid;
// Bits are taken from the GUID's memory bytes, where the first field is little-endian. The sample
// starts with D4 C2, so the first ten bits are 11010 and 10011, or 26 and 19, which are U and N.
const String kSamplePacked = u"UN1J3CVIFHS4Z0GMOIUGFPRBZ0";

TGUID FullGuid() {
  uint8_t b[16];
  for (auto& x : b) x = 0xFF;
  return TGUID::FromBytes(b);
}

TEST(ZUDGuid, PacksAndUnpacksTheKnownForms) {
  // 26 characters hold 130 bits for 128 bits of data, so the last one ends in two zero bits. With
  // all bits set it is 11100, or 28, which is W instead of Z.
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
  // These are the alphabet's characters at 0, 4, 8 and so on up to 28, the values whose two low
  // bits are zero.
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
  // 7 and 32 share no factor, so the 25 characters are all different.
  for (int i = 0; i < 25; ++i) s.push_back(alphabet[(i * 7 + 3) % 32]);
  for (char16_t last : lastChars) {
    EXPECT_EQ(ZUDGuid::Pack(ZUDGuid::Unpack(s + last)), s + last);
  }
}

TEST(ZUDGuid, UnpackIsLenient) {
  // The last character's two low bits are dropped: 5 (bits 00101) sets only the final bit.
  String five = kSamplePacked;
  // The sample ends in the byte F8, whose last three bits are 000. The character 5 replaces them
  // with 001, giving F9.
  five.back() = u'5';
  EXPECT_EQ(ZUDGuid::Unpack(five), "{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F9}"_guid);
  // Lower case reads as the capitals; the digits 6 to 9 read as A to D.
  String lower;
  // Adding 32 leaves the low five bits alone, which is why lower case unpacks the same: "a" gives
  // 97 - 59 = 38, and 38 & 31 = 6, as for "A".
  for (char16_t c : kSamplePacked) lower.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
  EXPECT_EQ(ZUDGuid::Unpack(lower), kSampleGuid);
  EXPECT_EQ(ZUDGuid::Unpack(String(25, u'6') + u"0"), ZUDGuid::Unpack(String(25, u'A') + u"0"));
  // Other characters give some value and never fail.
  EXPECT_NO_THROW(ZUDGuid::Unpack(String(26, u'\u010D')));
  EXPECT_NO_THROW(ZUDGuid::Unpack(String(26, u' ')));
}

// Any 26 characters unpack by the arithmetic of the rule (c - 59 from "A" on, c - 48
// below it, the low five bits), and the shape tests take exactly their character sets:
// random texts of any 16-bit characters, lone surrogates and the edges of each set.
TEST(ZUDGuid, UnpackAndShapesAgainstReference) {
  // The characters just outside each range catch comparisons that are off by one. The zero
  // character is added through a list because a string built from a literal would stop at it.
  const String edges = String(u"/09:@AFGZ[`afgz{-}{}\u0660\uFF10\uFF21") + String{char16_t(0xD800), u'\0', u'\uFFFF'};
  const unsigned seed = 1108;
  std::mt19937 rnd(seed);
  for (int round = 0; round < 20000; ++round) {
    String s;
    // Three quarters of the texts get a length that matters, 26 or 38; the others range from 0 to
    // 39.
    const size_t length = rnd() % 4 ? (rnd() % 2 ? 26 : 38) : rnd() % 40;
    for (size_t i = 0; i < length; ++i) s += rnd() % 2 ? edges[rnd() % edges.size()] : char16_t(rnd());
    // Random characters would hardly ever form a braced GUID, so half of the 38-character texts
    // are rebuilt as one. Each hyphen is left out about one time in eight to produce near misses.
    if (length == 38 && rnd() % 2) {
      for (size_t i = 1; i < 37; ++i) s[i] = u"0123456789abcdefABCDEF-"[rnd() % 23];
      s[0] = u'{', s[37] = u'}';
      for (size_t i : {9, 14, 19, 24}) s[i] = rnd() % 8 ? u'-' : s[i];
    }
    const std::string shown = "seed " + std::to_string(seed) + ", round " + std::to_string(round);

    // Bits 128 and 129 of a packed text land in a seventeenth byte, which the GUID does not use.
    // For other lengths the bytes stay zero, matching the null GUID expected from Unpack.
    uint8_t bytes[17] = {};
    if (s.size() == 26)
      for (size_t i = 0; i < 26; ++i) {
        // Characters below "0" give a negative number, of which the mask keeps the low five bits:
        // "/" gives -1 and so 31.
        const int v = ((s[i] >= 65 ? int(s[i]) - 59 : int(s[i]) - 48)) & 31;
        // Bits run from the highest down and cross bytes: the second character fills bits 5 to 9,
        // three in the first byte and two in the next.
        for (int bit = 0; bit < 5; ++bit)
          if (v & (16 >> bit)) bytes[(i * 5 + bit) / 8] |= uint8_t(0x80 >> ((i * 5 + bit) % 8));
      }
    EXPECT_EQ(ZUDGuid::Unpack(s), TGUID::FromBytes(bytes)) << shown;

    const bool packedShape = s.size() == 26 && std::all_of(s.begin(), s.end(), [](char16_t c) {
                               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
                             });
    EXPECT_EQ(ZUDGuid::IsValidPackedGUID(s), packedShape) << shown;
    bool bracedShape = s.size() == 38 && s[0] == u'{' && s[37] == u'}';
    // The length check short-circuits here, so shorter texts are not indexed.
    for (size_t i : {9, 14, 19, 24}) bracedShape = bracedShape && s[i] == u'-';
    for (size_t i = 1; bracedShape && i < 37; ++i)
      bracedShape = String(u"-0123456789ABCDEFabcdef").find(s[i]) != String::npos;
    EXPECT_EQ(ZUDGuid::IsValidGUID(s), bracedShape) << shown;
  }
}

TEST(ZUDGuid, WrongLengthReadsAsNull) {
  for (const String& s : {String(), String(25, u'Z'), String(27, u'Z'), kSamplePacked + u"0"}) {
    EXPECT_EQ(ZUDGuid::Unpack(s), TGUID{}) << s.size();
    // The StringView cast makes the call test packed text instead of a GUID.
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

TEST(ZUDGuid, BracedForms) {
  // UnpackEx takes either form, whereas ToGuid accepts only the braced one.
  EXPECT_EQ(ZUDGuid::UnpackEx(u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}"), kSampleGuid);
  EXPECT_EQ(ZUDGuid::UnpackEx(kSamplePacked), kSampleGuid);
  EXPECT_EQ(ZUDGuid::UnpackEx(u""), TGUID{});
  EXPECT_EQ(ZUDGuid::ToGuid(u"{a3f1c2d4-5b6e-4f70-8192-a3b4c5d6e7f8}"), kSampleGuid);
  EXPECT_EQ(ZUDGuid::ToString(kSampleGuid), u"{A3F1C2D4-5B6E-4F70-8192-A3B4C5D6E7F8}");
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
  // The shape test looks at length, braces, the four hyphen positions and the character set, so
  // passing it does not mean that ToGuid will succeed.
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

  // The shape is narrower than what Unpack reads, as lower case is refused, but wider than what
  // Pack writes, as the digits 6 to 9 are accepted.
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
    // The top four bits of D3 hold the version, and the top two bits of D4[0] are binary 10 for
    // the standard variant.
    EXPECT_EQ(g.D3 >> 12, 4);
    EXPECT_EQ(g.D4[0] >> 6, 2);
    seen.insert(ZUDGuid::Pack(g));
  }
  // Packing loses nothing, so 100 different packed texts mean 100 different GUIDs.
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_TRUE(ZUDGuid::IsValidPackedGUID(ZUDGuid::CreateNewPacked()));
}

}  // namespace
