/*
 * Checks how a business structure takes in field and key records, completes and validates them,
 * looks them up and clones them. The small helpers build records and ask one structure object for
 * its defining, field and key interfaces, so what a test registers through Def() shows up at once
 * through Fields() and Keys(). The first tests cover the records alone and the number masks, which
 * are also compared with an independently written rule. Later ones follow registration, its
 * errors, removal with reindexing, filtered clones and their cache, and the services that fill one
 * structure from another. Field order matters in many of them, because records are read back by
 * index.
 */
#include "base/lib/Core/model/uStructure.h"

#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace {

using nx_test::MessageOf;

constexpr TGUID kLinkedClass = TGUID::Parse("{6DD78C10-363B-11D4-A0B8-001060902721}");

// Sets just these four members; the rest keep the cleared defaults, such as a size of -1 and the
// format "<Default>", which registration then completes.
TNxBusinessFieldDescRecord StructField(const char16_t* AName, Integer ACode, TNxDataType AType = dtString,
                                 TNxBusinessFieldKinds AKind = {}) {
  TNxBusinessFieldDescRecord d;
  d.Name = AName;
  d.Code = ACode;
  d.DataType = AType;
  d.Kind = AKind;
  return d;
}

// With the defaults the key has no flags, no SQL and an empty map, and it registers that way; the
// SQL and map tests below therefore pass kfNoSQLFragment explicitly.
TNxBusinessKeyDescRecord Key(const char16_t* AName, TNxBusinessKeyFlags AFlags = {}, const char16_t* ASQL = u"") {
  TNxBusinessKeyDescRecord k;
  k.SetName(AName);
  k.Flags = AFlags;
  k.SetSQL(ASQL);
  k.DataType = ktString;
  return k;
}

template <class T = TNxStructure>
TIntfPtr<INxStructure> NewStructure(const String& AClsid = u"") {
  // The class id is passed on just for TNxManagerStructure; for another type AClsid is ignored, so
  // a structure made that way does not carry the id given here.
  if constexpr (std::is_same_v<T, TNxManagerStructure>)
    return TIntfPtr<INxStructure>(static_cast<INxStructure*>(NxCreate<TNxManagerStructure>(AClsid)));
  else
    return TIntfPtr<INxStructure>(static_cast<INxStructure*>(NxCreate<T>()));
}

TIntfPtr<INxStructureDefinition> Def(const TIntfPtr<INxStructure>& S) { return Supports<INxStructureDefinition>(S); }
TIntfPtr<INxBOFieldsStructure> Fields(const TIntfPtr<IInterface>& S) { return Supports<INxBOFieldsStructure>(S); }
TIntfPtr<INxKeysStructure> Keys(const TIntfPtr<IInterface>& S) { return Supports<INxKeysStructure>(S); }

// Callers compare the result with an ordered vector, so a wrong position fails a test as much as a
// missing name does.
std::vector<String> FieldNames(const TIntfPtr<INxFieldsStructure>& S) {
  TStringList l;
  S->FillNames(&l, false);
  return nx_test::Items(l);
}

// The error code and message of the NxError a call raises.
template <class F>
std::pair<Integer, String> NxErrorOf(F&& ACall) {
  // Catches NxError and what derives from it; another exception type passes through and fails the
  // test by itself.
  try {
    ACall();
  } catch (const NxError& e) {
    return {e.ErrorCode(), e.Message()};
  }
  // ADD_FAILURE does not leave the function, so a harmless pair is returned and the caller's own
  // comparisons go on.
  ADD_FAILURE() << "nothing raised";
  return {0, String()};
}

TEST(FieldDescTest, ClearedRecordAndTextLimits) {
  TNxBusinessFieldDescRecord d;
  // A size of -1 means that none was given. Registration leaves it on a plain string but replaces
  // it elsewhere: a boolean gets 1 and a memo 0.
  EXPECT_EQ(d.Size, -1);
  EXPECT_EQ(d.DisplayWidth, 1);
  EXPECT_EQ(d.DisplayFormat(), u"<Default>");
  EXPECT_EQ(d.DataType, dtUnknown);
  EXPECT_EQ(d.Alignment, faDefault);
  // Longer texts are cut without an error: 150 and 101 characters both come back as 100, and 101
  // is the shortest length that loses something.
  d.SetDisplayLabel(String(150, u'x'));
  d.SetDisplayHint(String(101, u'y'));
  EXPECT_EQ(d.DisplayLabel().size(), 100u);
  EXPECT_EQ(d.DisplayHint().size(), 100u);

  TNxBusinessKeyDescRecord k;
  EXPECT_EQ(k.fCheckClearKeyStructure, 2147483647);
  EXPECT_EQ(k.DataType, ktUnknown);
  k.SetName(String(40, u'K'));
  EXPECT_EQ(k.Name().size(), 30u);
  // Replaces the forty-character attempt above as a whole. The SQL form carries the table alias
  // "A.", the expression does not.
  k.InitializeIDKey();
  EXPECT_EQ(k.Name(), u"ID");
  EXPECT_EQ(k.DisplayName(), u"Interný identifikátor");
  EXPECT_EQ(k.Expression(), u"ID");
  EXPECT_EQ(k.SQL(), u"A.ID");
  EXPECT_EQ(k.DataType, ktString);
  EXPECT_TRUE(k.Flags == TNxBusinessKeyFlags{kfInternal});
}

TEST(FieldDescTest, DisplayFormatMasks) {
  // Six places less two decimals less the fixed "0" leave three "#", then the grouping mark and
  // ".00" follow.
  EXPECT_EQ(GetFloatDisplayFormat(6, 2), u"###0,.00");
  EXPECT_EQ(GetFloatDisplayFormat(10, 0), u"#########0,");
  EXPECT_EQ(GetFloatDisplayFormat(1, 0), u"0,");
  // Here 0 - 3 - 1 is negative, so no "#" is written, but the one "0" stays in front of the
  // decimals.
  EXPECT_EQ(GetFloatDisplayFormat(0, 3), u"0,.000");
  // The closed form stops at four decimals, two "0" and two "#". The open form below widens to
  // nine in all, so seven "#" follow the two "0".
  EXPECT_EQ(GetFloatDisplayFormatEx(8, 4, 2, false), u"###0,.00##");
  EXPECT_EQ(GetFloatDisplayFormatEx(8, 4, 2, true), u"###0,.00#######");
  EXPECT_EQ(GetDecimalsDisplayFormat(0, 0, true), u"0,");
  // One decimal with a minimum of two contradicts itself and is taken as a programming error, not
  // corrected.
  EXPECT_THROW(GetDecimalsDisplayFormat(1, 2, false), EAssertionFailed);
  EXPECT_EQ(FieldAlignmentToAlignment(faRightJustify), taRightJustify);
  EXPECT_EQ(FieldAlignmentToAlignment(faCenter), taCenter);
  // The default alignment has no counterpart of its own and falls back to the left.
  EXPECT_EQ(FieldAlignmentToAlignment(faDefault), taLeftJustify);
  // A letter or underscore must come first; digits and "$" are accepted after it. A leading digit,
  // a letter with diacritics and the empty name are refused.
  EXPECT_TRUE(CFxStructure::ValidateNameForSQL(u"_Kod$1"));
  EXPECT_FALSE(CFxStructure::ValidateNameForSQL(u"1ABC"));
  EXPECT_FALSE(CFxStructure::ValidateNameForSQL(u"Kód"));
  EXPECT_FALSE(CFxStructure::ValidateNameForSQL(u""));
}

// The number masks against a reading written from their rule: "#" for each digit of the
// size beyond the decimals and the one "0", then the grouping mark, then the decimals: a point,
// the "0"s of the smallest number of decimals and a "#" for each further one (at least nine
// in all when the decimals are open). Random sizes and decimals, negatives among them, with a
// fixed seed; then the extremes of 32 bits, which neither overflow nor build a mask of
// billions of characters.
std::u16string ReferenceMask(int64_t ASize, int64_t ADecimals, int64_t AMinDecimals, bool AOpen) {
  // Counts are 64-bit, so differences of 32-bit extremes cannot overflow here, and a negative
  // count means no characters at all.
  auto repeat = [](char16_t c, int64_t n) { return n > 0 ? std::u16string(size_t(n), c) : std::u16string(); };
  std::u16string decimals;
  // Without positive decimals even the point is left out. A negative minimum lengthens the
  // optional part: two decimals with a minimum of -3 give no "0" and 2 + 3 = 5 "#".
  if (ADecimals > 0)
    decimals = u"." + repeat(u'0', AMinDecimals) + repeat(u'#', (AOpen ? std::max<int64_t>(ADecimals, 9) : ADecimals) - AMinDecimals);
  // Negative decimals add to the whole part: size 5 with -2 decimals gives 5 + 2 - 1 = 6 "#"
  // before the "0".
  return repeat(u'#', ASize - ADecimals - 1) + u"0," + decimals;
}

TEST(FieldDescTest, DisplayFormatMasksAgainstTheirRule) {
  const unsigned seed = 8101;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> small(-12, 24);
  for (int i = 0; i < 5000; ++i) {
    // Each declarator is evaluated in full before the next one, so the three draws happen in this
    // order and the seed leads to the same triples again on the same standard library.
    const Integer size = small(random), decimals = small(random), minDecimals = small(random);
    const bool open = random() % 2 == 0;
    SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << size << ", " << decimals << ", " << minDecimals
                                    << ", " << open);
    // The reference must not be asked about these triples: it would treat the negative count of
    // "#" as none and return a mask where the real function has to raise.
    if (decimals < minDecimals) {
      EXPECT_THROW(GetFloatDisplayFormatEx(size, decimals, minDecimals, open), EAssertionFailed);
      continue;
    }
    // ASSERT ends the test at the first mismatch, where EXPECT could report thousands of them from
    // one mistake.
    ASSERT_EQ(GetFloatDisplayFormatEx(size, decimals, minDecimals, open), ReferenceMask(size, decimals, minDecimals, open));
    // The short function has no minimum and no open flag, so it can be compared just where the
    // drawn values mean the same thing.
    if (decimals == minDecimals && !open)
      ASSERT_EQ(GetFloatDisplayFormat(size, decimals), ReferenceMask(size, decimals, decimals, false));
  }
  // The extremes that give a short mask.
  EXPECT_EQ(GetFloatDisplayFormat(INT32_MIN, 1), u"0,.0");
  // The difference is 0 and one less is -1, so no "#" is written; the negative decimals leave the
  // decimal part out.
  EXPECT_EQ(GetFloatDisplayFormat(INT32_MIN, INT32_MIN), u"0,");
  // -3 still lies above the minimum, so the assertion holds, and the open flag adds nothing when
  // the decimals are not positive.
  EXPECT_EQ(GetFloatDisplayFormatEx(INT32_MIN, -3, INT32_MIN, true), u"0,");
  // Masks longer than the largest 32-bit count are refused.
  EXPECT_THROW(GetFloatDisplayFormat(INT32_MAX, INT32_MIN), EArgumentOutOfRangeException);
  // 2147483647 decimals less a minimum of -2147483648 would need 4294967295 "#" marks, more than a
  // 32-bit count can hold.
  EXPECT_THROW(GetFloatDisplayFormatEx(1, INT32_MAX, INT32_MIN, false), EArgumentOutOfRangeException);
  // The open form raises the one decimal to nine, and 9 + 2147483648 is just over the limit of
  // 2147483647.
  EXPECT_THROW(GetFloatDisplayFormatEx(1, 1, INT32_MIN, true), EArgumentOutOfRangeException);

  // A float field registered with the smallest size takes its mask from the same rule.
  const auto st = NewStructure();
  TNxBusinessFieldDescRecord d = StructField(u"Castka", 7, dtFloat);
  d.Size = INT32_MIN;
  d.Precision = 1;
  Def(st)->RegisterField(&d);
  PNxBusinessFieldDescRecord got = nullptr;
  ASSERT_TRUE(Fields(st)->FindDescByName(u"Castka", got));
  // The mask is read from the record the structure holds, because registration completes its own
  // copy and leaves d as it was.
  EXPECT_EQ(got->DisplayFormat(), u"0,.0");
}

// The eight fields go in with codes 1 to 8, so GetDesc(i) below is the field with code i + 1.
TEST(StructureTest, RegisterFieldCompletesTheRecord) {
  const auto s = NewStructure();
  auto intField = StructField(u"Amount", 1, dtInteger);
  intField.Size = 10;
  Def(s)->RegisterField(&intField);
  auto link = StructField(u"Firm_ID", 2, dtInteger, {fkObjectLink});
  link.CLSID = kLinkedClass;
  Def(s)->RegisterField(&link);
  auto flag = StructField(u"Done", 3, dtBoolean);
  flag.CLSID = kLinkedClass;  // not a link: the class id is dropped
  Def(s)->RegisterField(&flag);
  // The temporary record dies at the end of this statement. That is enough, because the structure
  // keeps a copy and not the caller's pointer.
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"When", 4, dtDate)).get());
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"Note", 5, dtMemo)).get());
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"Text", 6)).get());
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"Price", 7, dtFloat)).get());
  auto kind = StructField(u"Kind", 8, dtInteger, {fkEnumeration});
  Def(s)->RegisterField(&kind);

  const auto f = Fields(s);
  ASSERT_EQ(f->GetCount(), 8);
  const auto* amount = f->GetDesc(0);
  // The mask follows from the size: ten places without decimals give nine "#" and the "0".
  EXPECT_EQ(amount->DisplayFormat(), u"#########0,");
  EXPECT_EQ(amount->Alignment, faRightJustify);
  EXPECT_EQ(amount->ValidChars, u"[0-9+-]");
  EXPECT_EQ(intField.DisplayFormat(), u"<Default>");  // the caller's record is not touched

  // Passed in as dtInteger without a size, a link comes out as a left-aligned string of ten
  // characters and keeps its class id.
  const auto* firm = f->GetDesc(1);
  EXPECT_EQ(firm->DataType, dtString);
  EXPECT_EQ(firm->Size, 10);
  EXPECT_EQ(firm->DisplayWidth, 10);
  EXPECT_EQ(firm->ValidChars, u".");
  EXPECT_EQ(firm->Alignment, faLeftJustify);
  EXPECT_EQ(firm->CLSID, kLinkedClass);

  EXPECT_EQ(f->GetDesc(2)->CLSID, TGUID());
  EXPECT_EQ(f->GetDesc(2)->Size, 1);
  const auto* when = f->GetDesc(3);
  // The expected pattern is read from the format settings, so the test does not depend on one
  // particular date format.
  const String shortDate = ZUDFormatSettings::New().ShortDateFormat;
  EXPECT_EQ(when->Size, static_cast<Integer>(shortDate.size()));
  EXPECT_EQ(when->DisplayWidth, when->Size);
  EXPECT_EQ(when->DisplayFormat(), shortDate);
  EXPECT_EQ(when->ValidChars, u"[0-9/.]");
  EXPECT_EQ(f->GetDesc(4)->Size, 0);
  EXPECT_EQ(f->GetDesc(4)->ValidChars, u"[\\w\\W]");
  EXPECT_EQ(f->GetDesc(5)->Size, -1);  // a string keeps its missing size
  EXPECT_EQ(f->GetDesc(5)->DisplayFormat(), u"");
  // The missing size of -1 leaves no room for "#", so a float without size and precision shows
  // "0,".
  EXPECT_EQ(f->GetDesc(6)->DisplayFormat(), u"0,");
  EXPECT_EQ(f->GetDesc(6)->ValidChars, u"[0-9+-.,]");
  // An enumeration gets a bare "0" without the grouping mark that the plain integer above has.
  EXPECT_EQ(f->GetDesc(7)->DisplayFormat(), u"0");

  Integer code = 0;
  // Names are found whatever their case; the code comes back through the second argument.
  EXPECT_TRUE(f->FindCode(u"FIRM_id", code));
  EXPECT_EQ(code, 2);
  PNxBusinessFieldDescRecord desc = nullptr;
  // FindDesc takes a code, GetDesc an index: code 7 is the record at index 6.
  EXPECT_TRUE(f->FindDesc(7, desc));
  EXPECT_EQ(desc->Name, u"Price");
  EXPECT_FALSE(f->HasField(99));
  // With eight fields the last valid index is 7, so 8 is the first one refused.
  EXPECT_THROW(f->GetDesc(8), EArgumentOutOfRangeException);
  EXPECT_THROW(f->GetDesc(-1), EArgumentOutOfRangeException);
  EXPECT_EQ(f->CreateArray().size(), 8u);
  EXPECT_TRUE(f->GetHasUniqueCodes());
}

TEST(StructureTest, RegistrationErrors) {
  const auto s = NewStructure();
  auto name = StructField(u"NAME", 1);
  Def(s)->RegisterField(&name);

  struct Case {
    TNxBusinessFieldDescRecord field;
    Integer code;
    const char16_t* message;
  };
  auto link = StructField(u"Link", 20, dtString, {fkObjectCollection});
  // The prefixes U_ and X_ are kept for user fields, whose codes start at 800000; 799999 is
  // therefore the highest code still refused. "Name" collides with "NAME" because case is ignored,
  // and the link fails because it has no class id.
  const Case cases[] = {
      {StructField(u"U_X", 100), 1544,
       u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke Name=U_X."},
      {StructField(u"X_Y", 799999), 1544,
       u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke Name=X_Y."},
      {StructField(u"Name", 2), 1545, u"Duplicitný názov položky Name=Name"},
      {StructField(u"Other", 1), 1526, u"Duplicitný kód položky Code=1"},
      {link, 1532, u"Pre položku typu odkaz chýba identifikácia triedy Code=20"},
  };
  for (const auto& c : cases) {
    const auto [code, message] = NxErrorOf([&] { Def(s)->RegisterField(&c.field); });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(message, c.message);
  }
  // A refused registration leaves nothing behind: just the first field is there after five
  // failures.
  EXPECT_EQ(Fields(s)->GetCount(), 1);

  // The loop above has already shown that this call raises, so here just the severity is looked
  // at.
  try {
    Def(s)->RegisterField(&cases[0].field);
  } catch (const NxError& e) {
    EXPECT_EQ(e.Severity(), esFatal);
  }
  // The prefix test is case-sensitive; user codes may carry the prefixes.
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"u_x", 100)).get());
  EXPECT_EQ(Fields(s)->GetExtraFldCount(), 0);
  // The code, not the name, makes a field an extra one: "u_x" with code 100 did not count, 800000
  // does.
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"U_Y", 800000)).get());
  EXPECT_EQ(Fields(s)->GetExtraFldCount(), 1);

  // A new, unregistered structure does not check names.
  const auto n = NewStructure<TNxNewStructure>();
  // The same record that was refused above with error 1544 is accepted here.
  Def(n)->RegisterField(&cases[0].field);
  EXPECT_EQ(Fields(n)->GetCount(), 1);
}

TEST(StructureTest, UnregisterFieldReindexes) {
  const auto s = NewStructure();
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"A", 1)).get());
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"U_B", 800001, dtString, {fkHistory})).get());
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"C", 3)).get());
  const auto f = Fields(s);
  EXPECT_TRUE(f->GetHasHistoryField());

  Def(s)->UnregisterField(42);  // unknown: nothing changes
  EXPECT_EQ(f->GetCount(), 3);
  EXPECT_EQ(f->GetExtraFldCount(), 1);

  Def(s)->UnregisterField(800001);
  // Removing the middle field moves C from index 2 to 1. The lookups by code and by name must both
  // lead to the new place, which the pointer comparisons below check.
  EXPECT_EQ(FieldNames(f), (std::vector<String>{u"A", u"C"}));
  EXPECT_EQ(f->GetExtraFldCount(), 0);
  // The answer follows the fields present: the removed one was the one field with fkHistory.
  EXPECT_FALSE(f->GetHasHistoryField());
  PNxBusinessFieldDescRecord desc = nullptr;
  ASSERT_TRUE(f->FindDesc(3, desc));
  EXPECT_EQ(desc, f->GetDesc(1));
  ASSERT_TRUE(f->FindDescByName(u"c", desc));
  EXPECT_EQ(desc, f->GetDesc(1));
  // The name and the code are free again.
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"U_B", 800001)).get());
  EXPECT_EQ(f->GetCount(), 3);
}

TEST(StructureTest, KeysRegistration) {
  const auto s = NewStructure();
  auto code = Key(u"Code", {}, u"A.Code");
  Def(s)->RegisterKey(&code);
  const auto k = Keys(s);
  EXPECT_EQ(k->GetCount(), 1);

  // A duplicate name (in any case) is a hidden error.
  auto again = Key(u"CODE");
  try {
    Def(s)->RegisterKey(&again);
    ADD_FAILURE() << "nothing raised";
  } catch (const NxHiddenError& e) {
    EXPECT_EQ(e.ErrorCode(), 1525);
    EXPECT_EQ(e.Message(), u"Duplicitný kľúč Name=CODE");
  }
  // The trying form reports the duplicate by its result instead of raising, and the key count
  // stays the same.
  EXPECT_FALSE(Def(s)->TryRegisterKey(&again));
  EXPECT_EQ(k->GetCount(), 1);

  auto bad = Key(u"1ABC");
  EXPECT_EQ(MessageOf<ENxInvalidKeyName>([&] { Def(s)->RegisterKey(&bad); }),
            u"Kľúč 1ABC nemá platný názov. Názov musí začínať písmenom alebo podtržítkom a môže obsahovať "
            u"alfanumerické znaky bez diakritiky a podtržítko.");
  // The flag lifts the check of the name: "1ABC", refused just above, is accepted with it.
  auto noFragment = Key(u"1ABC", {kfNoSQLFragment});
  EXPECT_TRUE(Def(s)->TryRegisterKey(&noFragment));
  auto withSQL = Key(u"Calc", {kfNoSQLFragment}, u"A.X");
  EXPECT_EQ(MessageOf<ENxInvalidKeyStructure>([&] { Def(s)->RegisterKey(&withSQL); }),
            u"Kľúč Calc je invalidný. Pokiaľ neobsahuje flag kfNoSQLFragment, musí byť SQL a Map položky obe "
            u"vyplnené, v opačnom prípade musia byť obe prázdne.");
  auto withMap = Key(u"Calc", {kfNoSQLFragment});
  // Filling either part is enough to refuse a flagged key: the previous one had SQL and no map,
  // this one has a map and no SQL.
  withMap.Map.Include(static_cast<TNxBusinessKeyActionRange>(3));
  EXPECT_THROW(Def(s)->RegisterKey(&withMap), ENxInvalidKeyStructure);
  EXPECT_EQ(k->GetCount(), 2);

  Integer index = -1;
  EXPECT_TRUE(k->IndexOfName(u"1abc", index));
  EXPECT_EQ(index, 1);
  // Removal ignores case too, and the key behind the removed one moves from index 1 to 0, which
  // makes index 1 invalid.
  Def(s)->UnregisterKey(u"code");
  EXPECT_TRUE(k->IndexOfName(u"1ABC", index));
  EXPECT_EQ(index, 0);
  EXPECT_THROW(k->GetDesc(1), EArgumentOutOfRangeException);
  // The key view offers no clone of its own and treats the call as a programming error; cloning
  // goes through the field view.
  EXPECT_THROW(k->Clone(), EAssertionFailed);
}

// IsEmpty on the field view speaks for the whole structure, so a false answer does not promise a
// field; GetCount does count fields alone.
TEST(StructureTest, EmptinessOfTheTwoViews) {
  const auto s = NewStructure();
  EXPECT_TRUE(Fields(s)->IsEmpty());
  EXPECT_TRUE(Keys(s)->IsEmpty());
  auto key = Key(u"Code");
  Def(s)->RegisterKey(&key);
  EXPECT_FALSE(Fields(s)->IsEmpty());  // the field view counts keys too
  EXPECT_FALSE(Keys(s)->IsEmpty());
  Def(s)->UnregisterKey(u"Code");
  Def(s)->RegisterField(std::make_unique<TNxBusinessFieldDescRecord>(StructField(u"A", 1)).get());
  EXPECT_FALSE(Fields(s)->IsEmpty());
  EXPECT_TRUE(Keys(s)->IsEmpty());
  EXPECT_EQ(Fields(s)->GetCount(), 1);
  EXPECT_EQ(Keys(s)->GetCount(), 0);
}

// A manager structure with fields of several kinds and codes.
TIntfPtr<INxStructure> FilledManagerStructure() {
  // Several tests rely on this order and these codes: PH at index 1, U_2 at index 6, five fixed
  // codes and two user codes, seven fields in all.
  const auto s = NewStructure<TNxManagerStructure>(u"CLASS");
  const std::tuple<const char16_t*, Integer, TNxBusinessFieldKinds> fields[] = {
      {u"P", 1, {fkPersistent}},
      {u"PH", 2, {fkPersistent, fkHistory}},
      {u"H", 3, {fkHistory}},
      {u"OO", 4, {fkOwned, fkOwner}},
      {u"O", 5, {fkOwned}},
      {u"U_1", 800000, {}},
      {u"U_2", 999999, {fkPersistent}},
  };
  for (const auto& [name, code, kind] : fields) {
    auto d = StructField(name, code, dtString, kind);
    Def(s)->RegisterField(&d);
  }
  return s;
}

TEST(StructureTest, CloneFilters) {
  const auto s = FilledManagerStructure();
  struct Case {
    TNxStructureCloneRecord filter;
    std::vector<String> names;
  };
  // A field must have every included kind, so just PH passes the first pair. It is dropped only
  // when it has every excluded kind: OO goes, O stays. The code range includes its start and
  // excludes its end: {2, 999999} keeps code 2 and leaves out U_2. Members left empty do not
  // filter.
  const Case cases[] = {
      {{}, {u"P", u"PH", u"H", u"OO", u"O", u"U_1", u"U_2"}},
      {{{fkPersistent, fkHistory}, {}, {}}, {u"PH"}},
      {{{}, {fkOwned, fkOwner}, {}}, {u"P", u"PH", u"H", u"O", u"U_1", u"U_2"}},
      {{{}, {}, {800000, 1000000}}, {u"U_1", u"U_2"}},
      {{{fkPersistent}, {}, {2, 999999}}, {u"PH"}},
  };
  for (const auto& c : cases) {
    const auto clone = Fields(s)->Clone(&c.filter);
    EXPECT_EQ(FieldNames(clone), c.names);
    EXPECT_TRUE(clone->GetCloned());
    EXPECT_EQ(clone->GetClsid(), u"CLASS");
    EXPECT_FALSE(Supports<INxStructure>(s)->GetCloned());
  }
  // The clone shares the records of its source.
  const TNxStructureCloneRecord empty{};
  // The same pointer comes from both, so a change made to a shared record would be visible through
  // the clone as well.
  EXPECT_EQ(Fields(s)->Clone(&empty)->GetDesc(0), Fields(s)->GetDesc(0));
}

TEST(StructureTest, ManagerStructureCachesClones) {
  const auto s = FilledManagerStructure();
  const auto f = Fields(s);
  const auto filter = f->EmptyFilter();
  const auto first = f->Clone(&filter);
  // Asking again with an equal filter must give the very same object, not merely an equal one.
  EXPECT_EQ(f->Clone(&filter), first);
  TNxStructureCloneRecord other{};
  other.FldCodes = {800000, 1000000};
  EXPECT_NE(f->Clone(&other), first);

  {
    const auto g = Fields(FilledManagerStructure());
    // Filters that share a hash keep clones of their own: the kinds fkPersistent and
    // fkHistory hash as the empty filter.
    TNxStructureCloneRecord persistentHistory{};
    persistentHistory.IncludedKinds = {fkPersistent, fkHistory};
    // Guards the premise of this block: if the hashes differed, the checks below would pass
    // without testing a collision.
    ASSERT_EQ(TNxStructure::FilterHash(persistentHistory), TNxStructure::FilterHash(filter));
    const auto second = g->Clone(&filter);
    EXPECT_EQ(FieldNames(g->Clone(&persistentHistory)), std::vector<String>{u"PH"});
    // The clone made for the colliding filter must not push the earlier one out of the cache.
    EXPECT_EQ(g->Clone(&filter), second);
    EXPECT_EQ(second->GetCount(), 7);
  }

  // Clear lets the cached clones go; the next clone is new.
  Supports<INxManagerStructure>(s)->Clear();
  // The variable first still holds the old clone, so its address cannot have been reused and the
  // pointer comparison is meaningful.
  EXPECT_NE(f->Clone(&filter), first);
  EXPECT_EQ(first->GetCount(), 7);  // the old clone is still whole

  // A plain structure makes a new clone every time.
  const auto plain = NewStructure();
  // Both temporary clones live until the end of the statement, so they cannot happen to share one
  // address.
  EXPECT_NE(Fields(plain)->Clone(&filter), Fields(plain)->Clone(&filter));
}

TEST(StructureTest, CloneOutlivesChangesOfItsSource) {
  const auto s = FilledManagerStructure();
  const auto f = Fields(s);
  const auto filter = f->EmptyFilter();
  const auto clone = f->Clone(&filter);
  const auto* shared = clone->GetDesc(1);
  Def(s)->UnregisterField(2);
  // The clone still lists the record (the source let it go).
  EXPECT_EQ(shared, clone->GetDesc(1));
  EXPECT_EQ(clone->GetDesc(1)->Name, u"PH");
  EXPECT_EQ(clone->GetCount(), 7);
  // The structure's next clone follows the change.
  const auto next = f->Clone(&filter);
  // Removing a field makes the cached clone out of date; handing it out again would still list
  // seven fields.
  EXPECT_NE(next, clone);
  EXPECT_EQ(next->GetCount(), 6);
  // A field registered later shows in the next clone too.
  auto added = StructField(u"New", 50);
  Def(s)->RegisterField(&added);
  EXPECT_EQ(f->Clone(&filter)->GetCount(), 7);
  // The source may go altogether.
  Supports<INxManagerStructure>(s)->Clear();
  EXPECT_EQ(clone->GetDesc(6)->Name, u"U_2");
}

TEST(StructureTest, FilterHash) {
  EXPECT_EQ(TNxStructure::FilterHash({}), 0u);
  TNxStructureCloneRecord f{};
  f.IncludedKinds = TNxBusinessFieldKinds::FromBits(1);  // first byte 1, then 15 zero bytes
  EXPECT_EQ(TNxStructure::FilterHash(f), 1u << 30);      // rotated left by 2 bits fifteen times
  TNxStructureCloneRecord g{};
  g.FldCodes.ToCode = 0x0102;  // bytes 12 and 13: 02 01
  // The low byte 2 is rotated to 8 and combined with 1 to 9; the two zero bytes after it shift
  // that by four more bits, which gives 144. The low byte comes first in memory here.
  EXPECT_EQ(TNxStructure::FilterHash(g), ((2u << 2) ^ 1u) << 4);
}

TEST(StructureTest, CloneServicesBuildACopyHoldingStructure) {
  const auto source = FilledManagerStructure();
  auto key = Key(u"Code");
  Def(source)->RegisterKey(&key);
  auto name = Key(u"Name");
  Def(source)->RegisterKey(&name);

  const auto target = NewStructure();
  const auto services = Supports<INxFieldsStructureCloneServices>(target);
  // The source field is found whatever the case, and the copy takes the new name. An empty name,
  // as two lines below, keeps the source's own.
  EXPECT_TRUE(services->AddFieldFrom(Fields(source), u"ph", u"Renamed"));
  EXPECT_FALSE(services->AddFieldFrom(Fields(source), u"Missing", u""));
  EXPECT_EQ(services->AddClonedField(Fields(source)->GetDesc(0), u""), 1);
  EXPECT_TRUE(target->GetCloned());
  EXPECT_FALSE(Fields(target)->GetHasUniqueCodes());
  EXPECT_EQ(FieldNames(Fields(target)), (std::vector<String>{u"Renamed", u"P"}));
  // Codes are not indexed after the first copy.
  EXPECT_FALSE(Fields(target)->HasField(1));
  // A second copy of the same name is refused; the same code is not checked.
  EXPECT_THROW(services->AddClonedField(Fields(source)->GetDesc(0), u""), NxError);
  EXPECT_EQ(services->AddClonedField(Fields(source)->GetDesc(0), u"P2"), 2);
  // Unregistering a repeated code removes its first field.
  Def(target)->UnregisterField(1);
  EXPECT_EQ(FieldNames(Fields(target)), (std::vector<String>{u"Renamed", u"P2"}));

  const auto keyServices = Supports<INxKeysStructureCloneServices>(target);
  EXPECT_TRUE(keyServices->AddKeyFrom(Keys(source), u"NAME"));
  EXPECT_FALSE(keyServices->AddKeyFrom(Keys(source), u"None"));
  EXPECT_THROW(keyServices->AddKeyFrom(Keys(source), u"Name"), NxHiddenError);
  const auto shared = NewStructure();
  Supports<INxKeysStructureCloneServices>(shared)->AddKeysFrom(Keys(source));
  // AddKeysFrom shares the key records instead of copying them, so they have to outlive their
  // removal from the source, as the next step checks.
  EXPECT_EQ(Keys(shared)->GetDesc(1), Keys(source)->GetDesc(1));
  Def(source)->UnregisterKey(u"Name");
  EXPECT_EQ(Keys(shared)->GetDesc(1)->Name(), u"Name");  // still alive
}

}  // namespace
