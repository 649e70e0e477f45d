/*
 * Exercises the value conversions between objects, integers, strings, variants and message
 * records, together with the array length and character buffer helpers. Fixed examples pin down
 * known bytes and ownership rules; random rounds then compare the text and point conversions with
 * results computed independently. For code page 1250 that reference is a table built through
 * iconv, from which matching text and bytes are drawn side by side, and for UTF-8 it is a small
 * local encoder. Random generators have fixed seeds, so a failing round comes back on the next
 * run.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <climits>
#include <cstring>
#include <map>
#include <random>

#include "nx/zud/runtime/iZUDArrays.h"
#include "nx/zud/runtime/iZUDMem.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "nx/zud/text/uVariantARC.h"

namespace {

TEST(ZUDTypeCast, ObjectsIntegersAndPointersAreTheSameValue) {
  EXPECT_EQ(ZUDTypeCast::NativeIntToTObject(0), nullptr);
  EXPECT_EQ(ZUDTypeCast::TObjectToNativeInt(nullptr), 0);
  // The object lives on the stack, so these conversions must hand over its address only and never
  // take ownership.
  TObject o;
  EXPECT_EQ(ZUDTypeCast::NativeIntToTObject(ZUDTypeCast::TObjectToNativeInt(&o)), &o);
  EXPECT_EQ(ZUDTypeCast::PointerToTObject(ZUDTypeCast::TObjectToPointer(&o)), &o);
  EXPECT_EQ(ZUDTypeCast::PWideCharToTObject(ZUDTypeCast::TObjectToPWideChar(&o)), &o);
  EXPECT_EQ(TObjectHelper::NxToNativeInt(&o), ZUDTypeCast::TObjectToNativeInt(&o));
  EXPECT_EQ(TObjectHelper::ToScriptingInstance(&o), TObjectHelper::NxToNativeInt(&o));
  EXPECT_EQ(TObjectHelper::ToPointer(&o), static_cast<void*>(&o));
}

TEST(ZUDTypeCast, StringsInCodePage1250AndUtf8) {
  TNxAnsiString a = ZUDTypeCast::StringToNxAnsiString(u"č");
  ASSERT_EQ(a.size(), 1u);
  // Plain char may be signed, in which case 0xE8 would compare as -24; the cast makes the check
  // independent of that.
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xE8);
  String slovak = u"Žltý kôň úpel ďábelské ódy";
  EXPECT_EQ(ZUDTypeCast::AnsiStringToString(ZUDTypeCast::StringToNxAnsiString(slovak)), slovak);
  EXPECT_EQ(ZUDTypeCast::StringToAnsiString(slovak), ZUDTypeCast::StringToNxAnsiString(slovak));
  EXPECT_EQ(ZUDTypeCast::StringToUTF8String(u"č"), "\xC4\x8D");
  EXPECT_EQ(ZUDTypeCast::UTF8StringToString("\xC4\x8D"), u"č");
  EXPECT_EQ(ZUDTypeCast::PAnsiCharToString(nullptr), u"");
  // The hex escape ends at "x", which is no hex digit, so this is two bytes: 0xE8 and the letter
  // x.
  EXPECT_EQ(ZUDTypeCast::PAnsiCharToString("\xE8x"), u"čx");
  EXPECT_EQ(ZUDTypeCast::AnsiCharToString('\x9A'), u"š");
  EXPECT_EQ(ZUDTypeCast::WideCharToAnsiString(u'ž'), "\x9E");
  EXPECT_EQ(ZUDTypeCast::WideCharToNxAnsiString(u'€'), "\x80");
  EXPECT_EQ(ZUDTypeCast::PWideCharToAnsiString(u"ľ"), "\xBE");
  EXPECT_EQ(ZUDTypeCast::PWideCharToNxAnsiString(nullptr), "");
  // A character missing from the code page is replaced by a question mark rather than dropped.
  EXPECT_EQ(ZUDTypeCast::WideCharToAnsiString(u'漢'), "?");
}

TEST(ZUDTypeCast, ShortStringsAreCutTo255Bytes) {
  String longText(300, u'a');
  ShortString s = ZUDTypeCast::StringToShortString(longText);
  EXPECT_EQ(s, std::string(255, 'a'));
  EXPECT_EQ(ZUDTypeCast::ShortStringToString(s), String(255, u'a'));
}

TEST(ZUDTypeCast, SmallPointPacksXLow) {
  EXPECT_EQ(ZUDTypeCast::SmallPointToInteger({1, 2}), 2 * 65536 + 1);
  // A negative x must not spread its sign into the upper half, which belongs to y: {-1, 0} is
  // 65535, not -1.
  EXPECT_EQ(ZUDTypeCast::SmallPointToInteger({-1, 0}), 0xFFFF);
  EXPECT_EQ(static_cast<uint32_t>(ZUDTypeCast::SmallPointToInteger({0, -1})), 0xFFFF0000u);
}

TEST(ZUDTypeCast, VariantToTVarDataIsABitwiseCopyWithoutReference) {
  Variant v(String(u"text"));
  TVarData d = ZUDTypeCast::VariantToTVarData(v);
  EXPECT_EQ(d.VType, varUString);
  EXPECT_EQ(d.VUString, v.Data().VUString);
  // The count stays 1 although two records now hold the pointer, so the copy is borrowed: it is
  // valid only while v lives and must not be released.
  EXPECT_EQ(d.VUString->RefCount.load(), 1);
  TVarData o = ZUDTypeCast::OLEVariantToTVarData(v);
  EXPECT_EQ(std::memcmp(&o, &d, sizeof(TVarData)), 0);

  // An interface is not referenced either: its count is the same before and after.
  TInterfacedObject* obj = NxCreate<TInterfacedObject>();
  Variant i(TIntfPtr<IInterface>(static_cast<IInterface*>(obj)));
  // Reads the count through the calls themselves: at 1, _AddRef makes it 2 and _Release returns 1.
  // The variant must already hold a reference, or the release would reach zero and free the
  // object.
  auto countOf = [obj] {
    obj->_AddRef();
    return obj->_Release();
  };
  const int32_t before = countOf();
  TVarData di = ZUDTypeCast::VariantToTVarData(i);
  EXPECT_EQ(countOf(), before);
  EXPECT_EQ(std::memcmp(&di, &i.Data(), sizeof(TVarData)), 0);
}

// Counts its own destructions in an int owned by the test, which therefore has to outlive the
// object.
class TTracked : public TObject {
 public:
  explicit TTracked(int* freed) : fFreed(freed) {}
  ~TTracked() override { ++*fFreed; }
  int* fFreed;
};

TEST(TObjectHelper, ScriptVariantsFreeTheObjectWithTheLastCopy) {
  int freed = 0;
  {
    auto* obj = new TTracked(&freed);
    // From here the variant owns the object; the test must not delete it. Ending the inner copy
    // leaves freed at 0, and the end of v raises it to 1.
    Variant v = TObjectHelper::ToARCScriptingInstance(obj);
    EXPECT_EQ(TARCData::ObjectOf(v), obj);
    {
      Variant copy = v;
      EXPECT_EQ(TARCData::ObjectOf(copy), obj);
    }
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 1);

  int viaProc = 0;
  {
    auto* obj = new TTracked(&freed);
    // The given procedure takes over the freeing, so it has to delete the object itself. One call
    // and freed going from 1 to 2 show that the object is not deleted a second time.
    Variant v = TObjectHelper::ToARCScriptingInstance(obj, [&](TObject* o) {
      ++viaProc;
      delete o;
    });
    Variant other;
    other = v;
  }
  EXPECT_EQ(viaProc, 1);
  EXPECT_EQ(freed, 2);
}

TEST(ZUDArray, LengthOfArrays) {
  EXPECT_EQ(ZUDArray::Length(std::initializer_list<int>{}), 0);
  EXPECT_EQ(ZUDArray::Length({String(u"a"), String(u"b")}), 2);
  EXPECT_EQ(ZUDArray::Length(TBytes{}), 0);
  EXPECT_EQ(ZUDArray::Length(TBytes{1, 2, 3}), 3);
  double d[] = {1.0, 2.0};
  EXPECT_EQ(ZUDArray::Length(std::span<const double>(d)), 2);
}

TEST(ZUDMem, CharacterBuffers) {
  char16_t* p = ZUDMem::CharAllocMem(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
  p[0] = u'a';
  p[3] = u'd';
  // Sizes are in characters, not bytes. The block may move, so the pointer is passed to be
  // updated; a size of 0 frees the block and sets it to null.
  ZUDMem::CharReallocMem(p, 100);
  EXPECT_EQ(p[0], u'a');
  EXPECT_EQ(p[3], u'd');
  ZUDMem::CharReallocMem(p, 0);
  EXPECT_EQ(p, nullptr);
  ZUDMem::CharReallocMem(p, 2);  // nil allocates
  ASSERT_NE(p, nullptr);
  ZUDMem::CharFreeMem(p, 2);
  char16_t* q = nullptr;
  ZUDMem::CharGetMem(q, 8);
  ASSERT_NE(q, nullptr);
  ZUDMem::CharFreeMem(q);
  EXPECT_THROW(ZUDMem::CharAllocMem(-1), EOutOfMemory);
}

// The views read the record's own parts: the key code from the low word of WParam, the
// mouse position as two signed 16-bit halves of LParam; writing through a view writes the record.
TEST(ZUDMessageCast, ViewsAreTheSameRecord) {
  // The upper word is filled on purpose: CharCode must ignore it, and SetCharCode(0) must turn
  // 0xABCD0009 into 0xABCD0000 without touching it.
  TMessage key{WM_KEYDOWN, 0xABCD0000u | VK_TAB, 0x000F0001, 0};
  TWMKey* k = ZUDMessageCast::MsgToTWMKey(&key);
  EXPECT_EQ(static_cast<void*>(k), static_cast<void*>(&key));
  EXPECT_EQ(k->Msg, WM_KEYDOWN);
  EXPECT_EQ(k->CharCode(), VK_TAB);
  EXPECT_EQ(k->KeyData(), 0x000F0001);
  k->SetCharCode(0);
  EXPECT_EQ(key.WParam, 0xABCD0000u);
  k->Result = 1;
  EXPECT_EQ(key.Result, 1);

  // The packed value is 0x0046FFFD: 70 in the upper half and -3 as 0xFFFD in the lower. XPos has
  // to extend the sign, or it would read 65533.
  TMessage mouse{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PointToLParam(-3, 70), 0};
  TWMMouse* m = ZUDMessageCast::MsgToTWMMouse(&mouse);
  EXPECT_EQ(static_cast<void*>(m), static_cast<void*>(&mouse));
  EXPECT_EQ(m->Keys(), static_cast<Integer>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(m->XPos(), -3);
  EXPECT_EQ(m->YPos(), 70);
  // The same 32 bits as a small point.
  EXPECT_EQ(static_cast<int32_t>(mouse.LParam), ZUDTypeCast::SmallPointToInteger(TSmallPoint{-3, 70}));
}

// Code page 1250 as the C library's iconv knows it: the character of each defined byte.
std::map<uint8_t, char16_t> Cp1250Table() {
  std::map<uint8_t, char16_t> table;
  // Naming the byte order keeps a byte order mark out of the output, so a character of this code
  // page takes exactly two bytes.
  iconv_t cd = iconv_open("UTF-16LE", "CP1250");
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char16_t out[2] = {};
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    // iconv changes both counters and both pointers, so they are set up anew for each byte.
    size_t il = 1, ol = sizeof out;
    // Of the four bytes offered, two left over means exactly one UTF-16 unit was written.
    // Undefined bytes fail and stay out of the table.
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 2) table[uint8_t(b)] = out[0];
    // Resets the converter so that a failed byte cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return table;
}

// Random texts over the repertoire of code page 1250 go to its bytes and back; the
// short string is the same bytes cut at 255; code page 0 is code page 1250.
TEST(ZUDTypeCast, RandomTextsThroughCodePage1250) {
  auto table = Cp1250Table();
  // The code page leaves a few bytes undefined, so 256 entries are not expected. Stopping here
  // also prevents a modulo by zero on an empty table.
  ASSERT_GE(table.size(), 250u);
  std::vector<std::pair<uint8_t, char16_t>> pairs(table.begin(), table.end());
  std::mt19937 rng(1103);
  for (int round = 0; round < 2000; ++round) {
    // Every fiftieth round allows up to 399 characters so that the cut at 255 is reached; the
    // others stay below 20.
    size_t n = rng() % (round % 50 == 0 ? 400 : 20);
    String text;
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      // One byte stands for one UTF-16 unit, so both strings grow in step and cutting each at 255
      // compares the same characters.
      auto [b, c] = pairs[rng() % pairs.size()];
      text += c;
      bytes += static_cast<char>(b);
    }
    EXPECT_EQ(ZUDTypeCast::StringToNxAnsiString(text), bytes);
    EXPECT_EQ(ZUDTypeCast::StringToAnsiString(text), bytes);
    EXPECT_EQ(ZUDTypeCast::AnsiStringToString(bytes), text);
    EXPECT_EQ(ZUDTypeCast::ShortStringToString(bytes.substr(0, 255)), text.substr(0, 255));
    EXPECT_EQ(ZUDTypeCast::StringToShortString(text), bytes.substr(0, 255));
    if (!text.empty()) {
      EXPECT_EQ(ZUDTypeCast::WideCharToNxAnsiString(text[0]), bytes.substr(0, 1));
      EXPECT_EQ(ZUDTypeCast::AnsiCharToString(bytes[0]), text.substr(0, 1));
    }
    // The pointer versions stop at the first NUL, and byte 0 is part of the table, so such texts
    // are left out.
    if (bytes.find('\0') == std::string::npos) {
      EXPECT_EQ(ZUDTypeCast::PAnsiCharToString(bytes.c_str()), text);
      EXPECT_EQ(ZUDTypeCast::PWideCharToNxAnsiString(text.c_str()), bytes);
    }
  }
}

// A character that code page 1250 lacks becomes one byte, never a crash, so the text
// keeps its length in characters; nil and NUL are handled.
TEST(ZUDTypeCast, HostileTextsIntoSingleBytes) {
  auto table = Cp1250Table();
  for (String text : {String(u"\U0001F600"), String(u"\xD800"), String(u"\xDFFF"), String(u"a\xDC00\xD800z"),
                      String(u"\x4E2D\x6587"), String(u"\xFFFF")}) {
    std::string bytes = ZUDTypeCast::StringToNxAnsiString(text);
    EXPECT_FALSE(bytes.empty()) << StringToUtf8(text);
    // The limit is one byte per UTF-16 unit, so a surrogate pair may become one byte or two.
    EXPECT_LE(bytes.size(), text.size());
  }
  for (char16_t c : {u'\x4E2D', u'\xD800', u'\xDFFF', u'\xFFFF', u'\x0100', u'\x20AD'}) {
    std::string byte = ZUDTypeCast::WideCharToNxAnsiString(c);
    ASSERT_EQ(byte.size(), 1u) << int(c);
    // Looking the byte up checks two things without fixing the substitute: it is defined in the
    // code page, and it stands for a different character.
    auto it = table.find(uint8_t(byte[0]));
    ASSERT_NE(it, table.end());
    EXPECT_NE(it->second, c) << "a character 1250 lacks came out as itself";
  }
  EXPECT_EQ(ZUDTypeCast::PAnsiCharToString(nullptr), u"");
  EXPECT_EQ(ZUDTypeCast::StringToNxAnsiString(String(u"a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(ZUDTypeCast::AnsiStringToString(std::string("a\0b", 3)), String(u"a\0b", 3));
  // 600 characters become 255 bytes of 0xE8, the code of U+010D.
  EXPECT_EQ(ZUDTypeCast::StringToShortString(String(600, u'\x010D')), std::string(255, '\xE8'));
}

// UTF-8 of random texts, beyond the basic plane included, against a small encoder;
// a lone surrogate comes out as valid UTF-8 (or nothing), never as raw surrogate bytes.
TEST(ZUDTypeCast, RandomTextsThroughUtf8) {
  auto encode = [](const std::u32string& cps) {
    std::string out;
    for (char32_t c : cps) {
      if (c < 0x80) {
        out += char(c);
      } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      } else {
        // U+1F600, for example, becomes F0 9F 98 80.
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      }
    }
    return out;
  };
  std::mt19937 rng(11031);
  for (int round = 0; round < 3000; ++round) {
    std::u32string cps;
    String text;
    for (size_t i = 0, n = rng() % 12; i < n; ++i) {
      char32_t c;
      // One branch per encoded length, from one to four bytes, so the short forms come up as often
      // as the long ones.
      switch (rng() % 4) {
        case 0: c = rng() % 0x80; break;
        case 1: c = 0x80 + rng() % 0x780; break;
        case 2: c = 0x800 + rng() % (0x10000 - 0x800); break;
        default: c = 0x10000 + rng() % 0x100000; break;
      }
      // The three-byte branch can hit the surrogate range, which is no valid character and which
      // the encoder above does not reject.
      if (c >= 0xD800 && c < 0xE000) c = 0xE000;
      cps += c;
      if (c >= 0x10000) {
        // For U+1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits
        // 0x200 give 0xDE00.
        text += char16_t(0xD800 + ((c - 0x10000) >> 10));
        text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        text += char16_t(c);
      }
    }
    std::string utf8 = encode(cps);
    EXPECT_EQ(ZUDTypeCast::StringToUTF8String(text), utf8);
    EXPECT_EQ(ZUDTypeCast::UTF8StringToString(utf8), text);
  }
  for (String lone : {String(u"\xD800"), String(u"\xDC00"), String(u"a\xDBFF"), String(u"\xDC00\xD800")}) {
    std::string utf8 = ZUDTypeCast::StringToUTF8String(lone);
    // Adding to i instead of subtracting from the size avoids wrapping when the output is empty.
    // An encoded surrogate starts with 0xED and a byte from 0xA0 up, while 0xED with a lower byte
    // is an ordinary character.
    for (size_t i = 0; i + 2 < utf8.size(); ++i)
      EXPECT_FALSE(uint8_t(utf8[i]) == 0xED && uint8_t(utf8[i + 1]) >= 0xA0) << "raw surrogate in UTF-8";
  }
}

// The packed point against the two halves for random and extreme coordinates.
TEST(ZUDTypeCast, SmallPointsAtTheExtremes) {
  std::mt19937 rng(11032);
  std::vector<std::pair<int16_t, int16_t>> points = {{INT16_MIN, INT16_MIN}, {INT16_MAX, INT16_MAX},
                                                     {INT16_MIN, INT16_MAX}, {-1, -1}, {0, -1}};
  for (int i = 0; i < 2000; ++i) points.push_back({int16_t(rng()), int16_t(rng())});
  for (auto [x, y] : points) {
    int32_t packed = ZUDTypeCast::SmallPointToInteger(TSmallPoint{x, y});
    // Going through unsigned keeps the sign out of the shift: {INT16_MIN, INT16_MAX} packs to
    // 0x7FFF8000, which splits back into 0x8000 and 0x7FFF.
    EXPECT_EQ(int16_t(uint32_t(packed) & 0xFFFF), x);
    EXPECT_EQ(int16_t(uint32_t(packed) >> 16), y);
  }
}

// Sizes no block can have raise the out-of-memory error instead of overflowing into
// a small block.
TEST(ZUDMem, HostileSizes) {
  EXPECT_THROW(ZUDMem::CharAllocMem(INT64_MAX), EOutOfMemory);
  EXPECT_THROW(ZUDMem::CharAllocMem(INT64_MIN), EOutOfMemory);
  // This is 2^62, the smallest count whose size at two bytes per character no longer fits a signed
  // 64-bit integer.
  EXPECT_THROW(ZUDMem::CharAllocMem(INT64_MAX / 2 + 1), EOutOfMemory);
  char16_t* p = nullptr;
  EXPECT_THROW(ZUDMem::CharGetMem(p, -1), EOutOfMemory);
  EXPECT_THROW(ZUDMem::CharGetMem(p, INT32_MIN), EOutOfMemory);
  // Zero is a valid count, unlike a negative one, and whatever comes back must be accepted by
  // CharFreeMem.
  char16_t* q = ZUDMem::CharAllocMem(0);
  ZUDMem::CharFreeMem(q);
}

}  // namespace
