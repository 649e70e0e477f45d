/*
 * Pins how business-key texts are ordered and how key definitions are filled and copied. The
 * comparison tests walk tables of a type, two texts and an expected sign, from the plain
 * comparison through the one that treats empty keys apart to the typed one and parameters. The
 * definition tests register keys on a structure, hand it to a test object space, then check both
 * the resulting definition and the names the class was asked for.
 */
#include "base/lib/Core/model/uBusinessKeys.h"

#include "base/lib/Core/model/uStructure.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/TestObjectSpace.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

namespace {

int Sign(Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(BusinessKeyTest, CompareByKeyDataType) {
  struct Case {
    TNxKeyDataType type;
    const char16_t *a, *b;
    int expected;
  };
  // Numeric types read the texts as numbers, and a text that is no number counts as zero, so abc
  // equals 0. In the date-time row 1,5 is above 1,25 because the comma is read as the decimal
  // separator. The currency and unknown rows give -1 even for equal texts. Under the collation č
  // comes before d, which code units would reverse.
  const Case cases[] = {
      {ktInteger, u"10", u"9", 1},     {ktInteger, u"abc", u"0", 0},   {ktInteger, u"", u"0", 0},
      {ktInteger, u"-5", u"3", -1},    {ktFloat, u"2,5", u"10", -1},   {ktFloat, u"x", u"0", 0},
      {ktDateTime, u"1,5", u"1,25", 1}, {ktCurrency, u"1", u"1", -1},  {ktUnknown, u"a", u"a", -1},
      {ktString, u"abc", u"ABC", 0},   {ktString, u"čaj", u"dom", -1}, {ktASCIIString, u"abc", u"ABD", -1},
      {ktASCIIString, u"b", u"B", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sign(CfxBusinessKey::Compare(c.type, c.a, c.b)), c.expected)
        << int(c.type) << " " << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
  // The numeric results are exactly -1, 0, 1.
  EXPECT_EQ(CfxBusinessKey::Compare(ktInteger, u"100", u"1"), 1);
}

TEST(BusinessKeyTest, EmptyNumericKeysSortLast) {
  struct Case {
    TNxKeyDataType type;
    const char16_t *a, *b;
    int expected;
  };
  // An empty integer ranks above 5 and -9 here, while the plain Compare reads it as 0. For string
  // keys the empty text still comes first.
  const Case cases[] = {
      {ktInteger, u"", u"5", 1},     {ktFloat, u"5", u"", -1},  {ktDateTime, u"", u"", 0},
      {ktInteger, u"4", u"5", -1},   {ktInteger, u"", u"-9", 1}, {ktUnknown, u"b", u"A", 1},
      {ktString, u"", u"a", -1},     {ktCurrency, u"", u"", -1},
  };
  // The type is the last argument here, not the first as in Compare.
  for (const auto& c : cases)
    EXPECT_EQ(Sign(CfxBusinessKey::CompareTakeIntoAccountKeyType(c.a, c.b, c.type)), c.expected) << int(c.type);
}

TEST(BusinessKeyTest, TypedComparisonAndTypeMaps) {
  struct Case {
    TNxDataType type;
    const char16_t *a, *b;
    int expected;
  };
  // True sorts before false: ano comes before N, and t before false. An empty boolean ranks with
  // yes, and a text such as x ranks with N. Empty integers and dates go last.
  const Case cases[] = {
      {dtBoolean, u"ano", u"N", -1}, {dtBoolean, u"1", u"TRUE", 0}, {dtBoolean, u"", u"yes", 0},
      {dtBoolean, u"NO", u"+", 0},   {dtBoolean, u"N", u"x", 0},    {dtBoolean, u"false", u"t", 1},
      {dtGuid, u"abc", u"ABC", 0},   {dtInteger, u"", u"1", 1},     {dtSmallint, u"2", u"10", -1},
      {dtCurrency, u"1", u"1", -1},  {dtMemo, u"b", u"a", 1},       {dtDate, u"", u"1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Sign(CfxBusinessKeyTyped::Compare(c.type, c.a, c.b)), c.expected) << int(c.type);

  const std::pair<TNxDataType, TNxKeyDataType> toKey[] = {
      {dtString, ktString},   {dtSmallint, ktInteger}, {dtInteger, ktInteger}, {dtWord, ktInteger},
      {dtFloat, ktFloat},     {dtBCD, ktFloat},        {dtCurrency, ktCurrency}, {dtDate, ktDateTime},
      {dtTime, ktDateTime},   {dtDateTime, ktDateTime}, {dtBoolean, ktUnknown},  {dtInt64, ktUnknown},
      {dtGuid, ktUnknown},    {dtUnknown, ktUnknown},
  };
  for (const auto& [dt, kt] : toKey) EXPECT_EQ(CfxBusinessKeyTyped::KeyDataTypeFromDataType(dt), kt) << int(dt);
  // The two maps are not inverses: dtSmallint becomes ktInteger, which maps back to dtInteger, and
  // ktASCIIString becomes dtString, which maps back to ktString.
  const std::pair<TNxKeyDataType, TNxDataType> fromKey[] = {
      {ktString, dtString},     {ktASCIIString, dtString}, {ktInteger, dtInteger}, {ktFloat, dtFloat},
      {ktCurrency, dtCurrency}, {ktDateTime, dtDateTime},  {ktUnknown, dtUnknown},
  };
  for (const auto& [kt, dt] : fromKey) EXPECT_EQ(CfxBusinessKeyTyped::DataTypeFromKeyDataType(kt), dt) << int(kt);
}

TEST(BusinessKeyTest, CompareParameterWithString) {
  // A null parameter is accepted and ranks below the text.
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(nullptr, u"x"), -1);
  TNxParameters params;
  TNxParameter* flag = params.NewFromDataType(dtBoolean, u"Flag");
  flag->SetAsBoolean(true);
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(flag, u"N"), -1);
  TNxParameter* number = params.NewFromDataType(dtInteger, u"N");
  number->SetAsInteger(10);
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(number, u"9"), 1);
  // An empty text ranks above the numbers, so 10 comes before it.
  EXPECT_EQ(CfxBusinessKeyTyped::CompareParameterWithString(number, u""), -1);
}

TNxBusinessKeyDescRecord Key(const char16_t* AName, const char16_t* AExpression) {
  TNxBusinessKeyDescRecord k;
  k.SetName(AName);
  k.SetExpression(AExpression);
  k.DataType = ktString;
  return k;
}

TEST(KeyDescriptionsTest, CopiesAndLookups) {
  TNxKeyDescriptions list;
  EXPECT_EQ(list.Add(Key(u"KOD", u"Code")), 0);
  EXPECT_EQ(list.Add(Key(u"Name", u"A.Name")), 1);
  EXPECT_EQ(list.IndexOfName(u"Kod"), 0);
  EXPECT_EQ(list.IndexOfName(u"Missing"), -1);
  EXPECT_EQ(list.IndexOfExpression(u"a.NAME"), 1);
  // The whole expression has to match, apart from case, so Name does not find A.Name.
  EXPECT_EQ(list.IndexOfExpression(u"Name"), -1);
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);

  TNxKeyDescriptions copy;
  copy.Add(Key(u"Old", u"Old"));
  copy.Assign(&list);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetItem(1).Name(), u"Name");
  // An Assign that emptied the target before copying would leave 0 keys here.
  copy.Assign(&copy);  // itself: unchanged
  EXPECT_EQ(copy.Count(), 2);
  copy.Assign(static_cast<const TNxKeyDescriptions*>(nullptr));
  EXPECT_EQ(copy.Count(), 0);

  const auto def = CfxKeysDefinitionFactory::New();
  def->GetKeyDescriptions()->Assign(&list);
  const auto other = CfxKeysDefinitionFactory::New();
  other->Assign(def);
  TStringList names;
  names.Add(u"stale");
  // The stale entry must go: FillKeyNames replaces what the list held instead of appending.
  other->FillKeyNames(&names);
  EXPECT_EQ(nx_test::Items(names), (std::vector<String>{u"KOD", u"Name"}));
  other->Assign(nullptr);
  EXPECT_EQ(other->GetKeyDescriptions()->Count(), 0);
}

constexpr TGUID kFirmClass = TGUID::Parse("{09237860-9C07-11D3-A7E4-00E0ED0111A9}");
constexpr TGUID kNoKeysClass = TGUID::Parse("{6DD78C10-363B-11D4-A0B8-001060902721}");

// An object space with a class whose keys are Code, Name and ID.
TIntfPtr<nx_test::TTestObjectSpace> SpaceWithFirmClass() {
  // One structure object is used through several interfaces: keys go in through
  // INxStructureDefinition, and the space receives its INxKeysStructure.
  const TIntfPtr<INxStructure> keys(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
  const auto def = Supports<INxStructureDefinition>(keys);
  for (const auto& [name, expr] : {std::pair{u"Code", u"Code"}, std::pair{u"Name", u"Name"}}) {
    auto k = Key(name, expr);
    def->RegisterKey(&k);
  }
  TNxBusinessKeyDescRecord id;
  id.InitializeIDKey();
  def->RegisterKey(&id);
  const auto space = nx_test::NewTestObjectSpace();
  space->AddClass(kFirmClass, Supports<INxKeysStructure>(keys));
  space->AddClass(kNoKeysClass, nullptr);
  return space;
}

TEST(KeysDefinitionTest, NewAsksTheClassForTheNamedKeys) {
  const auto space = SpaceWithFirmClass();
  // Empty parts between and after the semicolons are dropped, which leaves two names, asked for in
  // one call. The result follows the order of the request, Name then Code, not the order of
  // registration.
  const auto def = CfxKeysDefinitionFactory::New(kFirmClass, u"Name;;Code;", space);
  ASSERT_EQ(space->DummyOf(kFirmClass)->AskedNames().size(), 1u);
  EXPECT_EQ(space->DummyOf(kFirmClass)->AskedNames()[0], (std::vector<String>{u"Name", u"Code"}));
  TStringList names;
  def->FillKeyNames(&names);
  EXPECT_EQ(nx_test::Items(names), (std::vector<String>{u"Name", u"Code"}));
  EXPECT_EQ(def->GetKeyDescriptions()->GetItem(1).Expression(), u"Code");

  // A nil list asks for no names.
  const auto none = CfxKeysDefinitionFactory::New(kFirmClass, static_cast<TStrings*>(nullptr), space);
  EXPECT_EQ(space->DummyOf(kFirmClass)->AskedNames().back(), std::vector<String>{});
  EXPECT_EQ(none->GetKeyDescriptions()->Count(), 0);

  // SetKeys replaces what the definition held.
  TStringList idOnly;
  idOnly.Add(u"ID");
  CfxKeysDefinitionFunc::SetKeys(def, kFirmClass, &idOnly, space);
  ASSERT_EQ(def->GetKeyDescriptions()->Count(), 1);
  EXPECT_EQ(def->GetKeyDescriptions()->GetItem(0).SQL(), u"A.ID");
}

TEST(KeysDefinitionTest, ClassesThatCannotAnswer) {
  const auto space = SpaceWithFirmClass();
  // This class was added with a null keys structure, and the empty GUID below was not added to the
  // space at all. Both end in the same exception.
  EXPECT_THROW(CfxKeysDefinitionFactory::New(kNoKeysClass, u"Code", space), EIntfCastError);
  EXPECT_THROW(CfxKeysDefinitionFactory::New(TGUID(), u"Code", space), EIntfCastError);
}

}  // namespace
