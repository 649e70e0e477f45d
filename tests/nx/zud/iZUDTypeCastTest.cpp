/*
 * Checks that the conversion helpers keep or transcode values as their callers expect: object
 * addresses survive a trip through integers and raw pointers, text passes through code page 1250
 * and UTF-8, and message records are read through typed views at the same address. Expectations
 * are literal bytes and numbers, so a changed code page, packing or field layout shows up as a
 * wrong value. Ownership is checked by counting destructor runs while Variant copies go out of
 * scope. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "nx/zud/iZUDArrays.h"
#include "nx/zud/iZUDMem.h"
#include "nx/zud/iZUDTypeCast.h"
#include "nx/zud/uVariantARC.h"

namespace {

TEST(ZUDTypeCast, ObjectsIntegersAndPointersAreTheSameValue) {
  EXPECT_EQ(ZUDTypeCast::NativeIntToTObject(0), nullptr);
  EXPECT_EQ(ZUDTypeCast::TObjectToNativeInt(nullptr), 0);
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
  // Plain char may be signed, and 0xE8 would then compare as -24, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xE8);
  String slovak = u"Žltý kôň úpel ďábelské ódy";
  EXPECT_EQ(ZUDTypeCast::AnsiStringToString(ZUDTypeCast::StringToNxAnsiString(slovak)), slovak);
  EXPECT_EQ(ZUDTypeCast::StringToAnsiString(slovak), ZUDTypeCast::StringToNxAnsiString(slovak));
  EXPECT_EQ(ZUDTypeCast::StringToUTF8String(u"č"), "\xC4\x8D");
  EXPECT_EQ(ZUDTypeCast::UTF8StringToString("\xC4\x8D"), u"č");
  EXPECT_EQ(ZUDTypeCast::PAnsiCharToString(nullptr), u"");
  // The hex escape ends at x, which is no hex digit, so the literal is the byte E8 followed by the
  // letter x.
  EXPECT_EQ(ZUDTypeCast::PAnsiCharToString("\xE8x"), u"čx");
  EXPECT_EQ(ZUDTypeCast::AnsiCharToString('\x9A'), u"š");
  EXPECT_EQ(ZUDTypeCast::WideCharToAnsiString(u'ž'), "\x9E");
  EXPECT_EQ(ZUDTypeCast::WideCharToNxAnsiString(u'€'), "\x80");
  EXPECT_EQ(ZUDTypeCast::PWideCharToAnsiString(u"ľ"), "\xBE");
  EXPECT_EQ(ZUDTypeCast::PWideCharToNxAnsiString(nullptr), "");
  // A character that the code page lacks turns into a question mark; there is no exception and no
  // empty result.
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
  // X must not be sign-extended into the upper half: -1 gives 65535 here, while a plain addition
  // would give -1.
  EXPECT_EQ(ZUDTypeCast::SmallPointToInteger({-1, 0}), 0xFFFF);
  EXPECT_EQ(static_cast<uint32_t>(ZUDTypeCast::SmallPointToInteger({0, -1})), 0xFFFF0000u);
}

TEST(ZUDTypeCast, VariantToTVarDataIsABitwiseCopyWithoutReference) {
  Variant v(String(u"text"));
  TVarData d = ZUDTypeCast::VariantToTVarData(v);
  EXPECT_EQ(d.VType, varUString);
  EXPECT_EQ(d.VUString, v.Data().VUString);
  // The count stays 1 although two records now point at the string, so d owns nothing: it must not
  // be released and is valid only while v holds the string.
  EXPECT_EQ(d.VUString->RefCount.load(), 1);
  TVarData o = ZUDTypeCast::OLEVariantToTVarData(v);
  EXPECT_EQ(std::memcmp(&o, &d, sizeof(TVarData)), 0);
}

class TTracked : public TObject {
 public:
  explicit TTracked(int* freed) : fFreed(freed) {}
  // Counts through the caller's pointer, so the counter must outlive the last Variant that holds
  // the object.
  ~TTracked() override { ++*fFreed; }
  int* fFreed;
};

TEST(TObjectHelper, ScriptVariantsFreeTheObjectWithTheLastCopy) {
  int freed = 0;
  {
    auto* obj = new TTracked(&freed);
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
    // A given procedure replaces the built-in delete and must free the object itself. One call for
    // two variants takes freed from 1 to 2.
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
  // Growing may move the block, so the pointer is passed by reference and earlier copies of it
  // become stale. The old characters are kept.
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
  TMessage key{WM_KEYDOWN, 0xABCD0000u | VK_TAB, 0x000F0001, 0};
  TWMKey* k = ZUDMessageCast::MsgToTWMKey(&key);
  EXPECT_EQ(static_cast<void*>(k), static_cast<void*>(&key));
  EXPECT_EQ(k->Msg, WM_KEYDOWN);
  EXPECT_EQ(k->CharCode(), VK_TAB);
  EXPECT_EQ(k->KeyData(), 0x000F0001);
  // Only the low word is replaced: 0xABCD0009 becomes 0xABCD0000.
  k->SetCharCode(0);
  EXPECT_EQ(key.WParam, 0xABCD0000u);
  k->Result = 1;
  EXPECT_EQ(key.Result, 1);

  // X is stored as 0xFFFD, which an unsigned reading would return as 65533 instead of -3.
  TMessage mouse{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PointToLParam(-3, 70), 0};
  TWMMouse* m = ZUDMessageCast::MsgToTWMMouse(&mouse);
  EXPECT_EQ(static_cast<void*>(m), static_cast<void*>(&mouse));
  EXPECT_EQ(m->Keys(), static_cast<Integer>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(m->XPos(), -3);
  EXPECT_EQ(m->YPos(), 70);
  // The same 32 bits as a small point.
  EXPECT_EQ(static_cast<int32_t>(mouse.LParam), ZUDTypeCast::SmallPointToInteger(TSmallPoint{-3, 70}));
}

}  // namespace
