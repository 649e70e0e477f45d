// Quantity and price rules of document rows: the indivisible-quantity rule, field
// informations and the two validation extensions.
#include <gtest/gtest.h>

#include "base/lib/Core/objects/business/uBusObjExt.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestHostObject.h"
#include "tests/support/TestObjectSpace.h"

#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>

using nx_test::TTestBusinessMoniker;
using nx_test::TTestBusinessObject;

namespace {

// ---------------------------------------------------------------------------
// The rule

TEST(IndivisibleQuantity, TestTable) {
  // The rate multiplies the indivisible quantity into the step: 0.5 at rate 2 gives a step of 1,
  // so 3 passes. A zero indivisible quantity or zero rate means no constraint. The sign of the
  // quantity does not matter: -6 is a multiple of 3, -7 is not.
  struct {
    double Quantity, Indivisible, Rate;
    bool Result;
  } cases[] = {
      {12, 4, 1, true},   {10, 4, 1, false},  {10, 0, 1, true},  {10, 4, 0, true},
      {7.5, 2.5, 1, true}, {3, 0.5, 2, true}, {-6, 3, 1, true},  {-7, 3, 1, false},
      {0.3, 0.1, 1, true}, {0.35, 0.1, 1, false},
      // A step below half a millionth cannot be respected: no constraint.
      {10, 0.0004, 0.001, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFxIndivisibleQuantity::TestForIndivisibleQuantity(c.Quantity, c.Indivisible, c.Rate), c.Result)
        << c.Quantity << " " << c.Indivisible << " " << c.Rate;
}

TEST(IndivisibleQuantity, RoundTable) {
  // A remainder of exactly half a step goes up under ctArithmetic: 10 with step 4 leaves 2 and
  // becomes 12, while 9 leaves 1 and becomes 8. A negative quantity comes back unchanged even with
  // ctUp, as the row with -9 shows.
  struct {
    double Quantity, Indivisible, Rate;
    TNxRoundTypes Type;
    double Result;
  } cases[] = {
      {10, 4, 1, ctArithmetic, 12}, {9, 4, 1, ctArithmetic, 8}, {9, 4, 1, ctUp, 12},
      {11, 4, 1, ctDown, 8},        {12, 4, 1, ctUp, 12},       {-9, 4, 1, ctUp, -9},
      {9, 4, 1, ctNone, 9},         {9, 0, 1, ctUp, 9},         {9, 4, 0, ctUp, 9},
      {1.3, 0.5, 1, ctUp, 1.5},     {1.3, 0.25, 2, ctDown, 1},  {9, 0.0004, 0.001, ctUp, 9},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CFxIndivisibleQuantity::RoundForIndivisibleQuantity(c.Quantity, c.Indivisible, c.Rate, c.Type),
                     c.Result)
        << c.Quantity << " " << c.Indivisible << " " << c.Rate << " " << int(c.Type);
  // ctArithmeticSK is a rounding type this rule does not accept; it must raise an assertion
  // instead of quietly falling back to another type.
  EXPECT_THROW(CFxIndivisibleQuantity::RoundForIndivisibleQuantity(9, 4, 1, ctArithmeticSK), EAssertionFailed);
}

// The two rules once more, in whole millionths held as 64-bit integers; a step that
// rounds to 0 millionths is left out (the rules leave it open).
struct TIndivisibleModel {
  // Six decimals become whole numbers, so multiples are tested exactly. In doubles 0.3 is not a
  // clean multiple of 0.1, but 300000 % 100000 is 0.
  static constexpr double kScale = 1000000;
  static bool Zero(double AValue) { return CFxFloat::IsZero3(AValue); }
  // An empty result means the model has no opinion and the caller must skip the comparison.
  // Otherwise 7.5 with 2.5 at rate 1 becomes 7500000 % 2500000 = 0, which is true.
  static std::optional<bool> Test(double AQuantity, double AIndivisible, double ARate) {
    if (Zero(AIndivisible) || Zero(ARate)) return true;
    const Int64 q = Int64(CFxFloat::RoundArithmetic(AQuantity * kScale, 0));
    const Int64 step = Int64(CFxFloat::RoundArithmetic(AIndivisible * ARate * kScale, 0));
    // This has to stand before the remainder below, because an integer remainder by 0 is undefined
    // behaviour.
    if (step == 0) return std::nullopt;
    // The remainder takes the sign of the quantity, so -7 with step 3 gives -1000000. Comparing
    // with 0 therefore works for both signs.
    return q % step == 0;
  }
  // Finds the remainder above the last whole step, then either adds what is missing to the next
  // step or takes the remainder away. With ctNone, or without a constraint, the quantity is
  // returned untouched and not even rounded to six decimals.
  static std::optional<double> Round(double AQuantity, double AIndivisible, double ARate, TNxRoundTypes AType) {
    if (AType == ctNone || Zero(AIndivisible) || Zero(ARate)) return AQuantity;
    const Int64 q = Int64(CFxFloat::RoundDown(CFxFloat::RoundArithmetic(AQuantity * kScale, 0), 0));
    // The product is rounded to six decimals before it is scaled, whereas Test scales first and
    // rounds afterwards. Keep the two orders apart when changing either one.
    const Int64 step = Int64(CFxFloat::RoundDown(CFxFloat::RoundArithmetic(AIndivisible * ARate, 6) * kScale, 0));
    if (step == 0) return std::nullopt;
    const Int64 r = q % step;
    // Covers two cases at once: 0 is an exact multiple, and a negative remainder comes from a
    // negative quantity, which is never moved.
    if (r <= 0) return AQuantity;
    double result = AQuantity;
    // The half is taken as a double so that an odd step keeps it. With step 5 and remainder 2, 2
    // is below 2.5 and goes down; integer division would make the half 2 and send it up.
    const bool up = AType == ctUp || (AType == ctArithmetic && CFxFloat::GreaterOrEqual(double(r), step / 2.0, 1));
    // For 1.3 with step 0.5 the remainder is 300000 millionths: up adds 0.2 and gives 1.5, down
    // subtracts 0.3 and gives 1.
    result += up ? double(step - r) / kScale : -double(r) / kScale;
    // Adding decimal fractions in binary leaves small noise behind; rounding to six decimals
    // removes it before the comparison.
    return CFxFloat::RoundArithmetic(result, 6);
  }
};

TEST(IndivisibleQuantity, RandomQuantitiesAgreeWithTheRuleInMillionths) {
  // The seed is fixed and the standard defines the sequence of this generator, so a failing round
  // can be run again. The trace inside the loop prints its inputs.
  std::mt19937_64 random(20261216);
  const double powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const double rates[] = {1, 2, 0.5, 12.5, 1000, 0.001, 0.0004, 3.333333, 0};
  const TNxRoundTypes types[] = {ctNone, ctArithmetic, ctUp, ctDown};
  Integer compared = 0;
  for (Integer round = 0; round < 4000; ++round) {
    // The numerator runs from -1000000000 to 1000000000. It is cast to a signed type before the
    // subtraction, as the unsigned value would wrap around below zero. Scaled to millionths it
    // reaches at most 1e15, which both Int64 and a double hold exactly.
    const double quantity = double(Int64(random() % 2000000001) - 1000000000) / powers[random() % 7];
    // Gives 0 to 5000 with up to four decimals, so zero and very small indivisible quantities also
    // turn up.
    const double indivisible = double(random() % 5001) / powers[random() % 5];
    const double rate = rates[random() % std::size(rates)];
    const TNxRoundTypes type = types[random() % std::size(types)];
    SCOPED_TRACE(testing::Message() << quantity << " " << indivisible << " " << rate << " " << int(type));
    // The optional is tested, not the bool inside it: an expected false still enters the branch
    // and is compared.
    if (const auto expected = TIndivisibleModel::Test(quantity, indivisible, rate)) {
      ASSERT_EQ(CFxIndivisibleQuantity::TestForIndivisibleQuantity(quantity, indivisible, rate), *expected);
      ++compared;
    }
    if (const auto expected = TIndivisibleModel::Round(quantity, indivisible, rate, type))
      ASSERT_DOUBLE_EQ(CFxIndivisibleQuantity::RoundForIndivisibleQuantity(quantity, indivisible, rate, type),
                       *expected);
  }
  // Guards against a test that passes because the model kept declining to answer. Only the
  // comparisons of Test are counted, not those of Round.
  EXPECT_GT(compared, 3000);  // the open zero-step cases stay few
}

// Quantities no store card can hold: an answer or a clear error, never undefined
// arithmetic (the sanitizers watch the conversions).
TEST(IndivisibleQuantity, ExtremeValuesGiveAnAnswerOrAClearError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  // 1e15 becomes 1e21 millionths and 9.3e12 becomes 9.3e18, both beyond the Int64 limit of about
  // 9.22e18. 1e300 times 1e10 overflows to infinity before any conversion. The last two rows have
  // negative factors: one gives a negative step, the other a positive one.
  const double values[][3] = {
      {1e15, 4, 1},  {-1e15, 4, 1}, {9.3e12, 0.000001, 1}, {1e300, 4, 1}, {4, 1e300, 1e10},
      {huge, 4, 1},  {-huge, 4, 1}, {nan, 4, 1},           {4, nan, 1},   {4, 4, nan},
      {inf, 4, 1},   {4, inf, 1},   {-inf, 4, 2},          {4, -4, 1},    {-9, -4, -1},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2]);
    // ctNone is left out, since the model returns the quantity for it before any arithmetic.
    for (const TNxRoundTypes type : {ctArithmetic, ctUp, ctDown}) {
      try {
        // The results are dropped on purpose. Anything thrown that is not an Exception escapes the
        // handler and fails the test.
        CFxIndivisibleQuantity::TestForIndivisibleQuantity(v[0], v[1], v[2]);
        CFxIndivisibleQuantity::RoundForIndivisibleQuantity(v[0], v[1], v[2], type);
      } catch (const Exception&) {
        // a clear error is an answer
      }
    }
  }
  // The rule holds beyond the 32-bit range of millionths.
  EXPECT_TRUE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(4000000, 4, 1));
  EXPECT_FALSE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(4000001, 4, 1));
  // 4000001 leaves a remainder of 1 with step 4, so ctUp adds 3. In millionths the quantity is
  // about 4e12, far more than 32 bits hold.
  EXPECT_DOUBLE_EQ(CFxIndivisibleQuantity::RoundForIndivisibleQuantity(4000001, 4, 1, ctUp), 4000004);
}

// ---------------------------------------------------------------------------
// A document row as its extensions see it

enum : Integer {
  // The row's codes run on from 11 to 18 and the header's code 40 stays clear of them. None may be
  // 0, because GetFieldCode returns 0 for an unknown name.
  kQuantity = 11,
  kQUnit,
  kUnitRate,
  kStoreCard,
  kRowType,
  kTotalPrice,
  kUnitPrice,
  kQuantityInUnit,
  kPricePrecision = 40
};

// An object space whose company knows the parameter of the indivisible-quantity check.
class TCompanySpace : public nx_test::TTestCompanySpace {
 public:
  // The expectation sits inside the fake, so asking the company for a different parameter fails
  // whichever test is running.
  Variant GetParameterValue(const TGUID& AParameterID) override {
    EXPECT_TRUE(AParameterID == cNxIndivisibleQuantityParameter);
    return Parameter;
  }
  // The default 0 leaves the check on; a test sets 1 to switch it off.
  Variant Parameter = Variant(0);
};

// A store card whose indivisible quantities are set per unit. It logs each question, which lets
// the tests see whether an answer was remembered or fetched again.
class TStoreCard : public TInterfaced<TTestBusinessObject, INxStoreCard> {
 public:
  TStoreCard() : TInterfaced(TGUID(), u"CARD000001", nullptr) {}
  double GetIndivisibleQuantity(const String& AQUnit) override {
    Asked.push_back(AQUnit);
    auto it = ByUnit.find(AQUnit);
    // A unit without an entry answers 0, which the rule takes as no constraint. Looking up with
    // find keeps the question from adding an entry to the map.
    return it == ByUnit.end() ? 0 : it->second;
  }
  std::map<String, double> ByUnit;
  std::vector<String> Asked;
};

// A header: "PricePrecision" when given a value.
class THeader : public TInterfaced<TTestBusinessObject, INxFieldValueReader> {
 public:
  THeader() : TInterfaced(TGUID(), u"HEAD000001", nullptr) {}
  // Code 0 stands for a field the header does not have, so one class plays headers both with and
  // without the precision.
  Integer GetFieldCode(const String& AName) override {
    return HasPrecision && AName == u"PricePrecision" ? kPricePrecision : 0;
  }
  void GetFieldValue(Integer ACode, TNxParameter* AValue, Integer AFlags) override {
    EXPECT_EQ(ACode, kPricePrecision);
    EXPECT_EQ(AFlags, 0);
    ++Reads;
    AValue->SetAsInteger(Kind);
  }
  bool HasPrecision = false;
  Integer Kind = 0;
  int Reads = 0;
};

// A row that keeps its values in maps by field code and serves the facets the validations ask for.
// Tests set the values directly and read back the recorded reads, change questions and errors.
class TRow : public TInterfaced<nx_test::TTestHostObject, INxBusinessData, INxBusinessObjectSpaceLink, INxDataRow,
                                INxValidationErrorSink, INxFieldValueReader> {
 public:
  // The row starts as updated, so a validation that skips unchanged rows still runs unless a test
  // changes State.
  TRow() : TInterfaced(u"ROW0000001", TNxObjectState{osUpdated}) {
    const struct {
      const char16_t* Name;
      Integer Code, Size, Precision;
    } fields[] = {{u"Quantity", kQuantity, 15, 6},       {u"QUnit", kQUnit, 10, 0},
                  {u"UnitRate", kUnitRate, 15, 6},       {u"StoreCard_ID", kStoreCard, 10, 0},
                  {u"RowType", kRowType, 4, 0},          {u"TotalPrice", kTotalPrice, 15, 2},
                  {u"UnitPrice", kUnitPrice, 15, 2},     {u"QuantityInUnit", kQuantityInUnit, 15, 2}};
    for (const auto& f : fields) {
      TNxBusinessFieldDescRecord& d = Descs[f.Code];
      d.Name = f.Name;
      d.Code = f.Code;
      d.Size = f.Size;
      d.Precision = f.Precision;
    }
    Descs[kQuantityInUnit].SetDisplayLabel(u"Množstvo v MJ");
    // At rate 1 the quantity in the row's unit equals the quantity itself, so tests that do not
    // care about units can ignore the rate.
    Numbers[kUnitRate] = 1;
    Texts[kQUnit] = u"ks";
    DisplayTypeName = u"Riadok";
  }

  // INxBusinessObject: the changes and values of the row's fields
  bool IsFieldChange(Integer ACode) override {
    // The code is recorded before the answer, so a test can check which fields were asked about
    // and in what order. These questions do not count as Reads.
    ChangeAsked.push_back(ACode);
    return Changed.count(ACode) > 0;
  }
  using TTestHostObject::IsFieldChange;
  String GetFieldValueAsString(Integer ACode) override {
    ++Reads;
    // A field that was not set reads as an empty string here and as 0 in the number getters,
    // because the map adds a default entry.
    return Texts[ACode];
  }
  Integer GetFieldValueAsInteger(Integer ACode) override {
    ++Reads;
    return Integer(Numbers[ACode]);
  }
  double GetFieldValueAsFloat(Integer ACode) override {
    ++Reads;
    return Numbers[ACode];
  }
  // INxBusinessData
  Integer GetFieldCode(const String& AName) override {
    // Names are searched in the descriptions, so erasing a description is enough to make the field
    // unknown to the validations.
    for (auto& [code, d] : Descs)
      if (d.Name == AName) return code;
    return 0;
  }
  PNxBusinessFieldDescRecord GetFieldDesc(const String& AName) override {
    Integer code = GetFieldCode(AName);
    // The pointer leads into the map. Adding other fields keeps it valid, erasing this field does
    // not.
    return code ? &Descs[code] : nullptr;
  }
  bool FindFieldDesc(Integer ACode, PNxBusinessFieldDescRecord& ADesc) override {
    auto it = Descs.find(ACode);
    ADesc = it == Descs.end() ? nullptr : &it->second;
    return ADesc != nullptr;
  }
  TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) override {
    EXPECT_EQ(ACode, kStoreCard);
    ++Resolved;
    return StoreCard;
  }
  // A validation that treats one of these fields as a link gets an exception instead of a made-up
  // class.
  TGUID GetFieldClassID(const String&) override { throw Exception(u"not a link field"); }
  bool ExcludeDisabledFields(TNxParameters*, TIntfPtr<IRc<TNxParameters>>&, bool, bool) override { return false; }
  void GetFieldValues(TNxParameters*, bool) override {}
  void SetFieldValues(TNxParameters*) override {}
  void FillValuesFromEnabledFields(TNxParameters*, TNxParameters*, TNxDataProtectionDisabledFieldsFillMode) override {}
  TNxBusinessFieldDescArray GetFieldDescriptions(TStrings*, TNxFieldsSource) override { return {}; }
  void GetFields(TStrings*, TNxParameters*) override {}
  void GetFieldEditMethod(Integer, TStrings*) override {}
  // The facets
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return Space; }
  TGUID GetPersistCLSID() override { return TGUID(); }
  TIntfPtr<INxBusinessMoniker> GetHeader() override { return Header; }
  // Codes and texts grow together, so ErrorCodes[i] belongs to Errors[i]. The text is stored
  // already formatted and can be compared with the final message.
  void AddFieldError(Integer ACode, const String& AFormat, TVarRecs AArgs) override {
    ErrorCodes.push_back(ACode);
    Errors.push_back(Format(AFormat, AArgs));
  }
  void GetFieldValue(Integer ACode, TNxParameter* AValue, Integer AFlags) override {
    EXPECT_EQ(AFlags, 0);
    // Counts into the same Reads as the typed getters, so a test expecting no reads covers both
    // ways to a value.
    ++Reads;
    AValue->SetAsFloat(Numbers[ACode]);
  }
  // The object answers for its registered extensions too.
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    // The row's own interfaces are tried first; an extension can only add one that the row itself
    // lacks.
    if (TInterfaced::QueryInterface(AIID, AObj) == S_OK) return S_OK;
    TIntfPtr<IInterface> found;
    if (!AObj || !FindExtension(AIID, found)) return E_NOINTERFACE;
    return found->QueryInterface(AIID, AObj);
  }

  std::map<Integer, TNxBusinessFieldDescRecord> Descs;
  std::map<Integer, double> Numbers;
  std::map<Integer, String> Texts;
  std::set<Integer> Changed;
  std::vector<Integer> ChangeAsked;
  TIntfPtr<INxObjectSpace> Space;
  TIntfPtr<INxBusinessMoniker> StoreCard, Header;
  std::vector<Integer> ErrorCodes;
  std::vector<String> Errors;
  int Reads = 0, Resolved = 0;
};

// A plain TRow does not have this switch, so the company parameter decides for it; this variant
// lets a test set the two against each other.
class TRowWithSwitch : public TInterfaced<TRow, INxIndivisibleQuantitySwitch> {
 public:
  bool GetCheckIndivisibleQuantity() override { return Check; }
  bool Check = true;
};

// Adds a total that the row computed itself, which the total-price validation accepts in place of
// quantity times unit price.
class TRowWithOwnTotal : public TInterfaced<TRow, INxOwnTotalPriceMarker, INxOwnTotalPrice> {
 public:
  double GetOwnTotalPrice() override { return OwnTotal; }
  double OwnTotal = 0;
};

template <class T>
TIntfPtr<T> MakeRow() {
  return TIntfPtr<T>(NxCreate<T>());
}

// With a null object this still returns a moniker, only one that leads nowhere. Tests use it next
// to a plain null pointer, because a validation has to cope with both.
TIntfPtr<INxBusinessMoniker> MonikerOf(const TIntfPtr<TTestBusinessObject>& AObject, const String& AName = u"") {
  auto m = TIntfPtr<TTestBusinessMoniker>(NxCreate<TTestBusinessMoniker>(AObject));
  m->DisplayName = AName;
  return TIntfPtr<INxBusinessMoniker>(m);
}

// ---------------------------------------------------------------------------
// Field informations

TEST(FieldInfo, UnitQuantityFieldAndItsExtension) {
  auto row = MakeRow<TRow>();
  TIntfPtr<INxFieldInfo> info = CFxBOExt::UnitQuantityField(row.get(), u"QuantityInUnit", u"UnitRate", u"Quantity");
  EXPECT_EQ(info->GetCode(), kQuantityInUnit);
  EXPECT_EQ(info->GetName(), u"QuantityInUnit");
  EXPECT_EQ(info->GetSize(), 15);
  EXPECT_EQ(info->GetDisplayPrecision(), 2);
  EXPECT_EQ(info->GetDisplayLabel(), u"Množstvo v MJ");
  row->Descs[kQuantityInUnit].SetDisplayLabel(u"iné");
  EXPECT_EQ(info->GetDisplayLabel(), u"Množstvo v MJ");  // kept once read
  // 0.25 has two decimals, and they are taken off the six of the Quantity field, which leaves a
  // precision of 4.
  row->Numbers[kUnitRate] = 0.25;
  EXPECT_EQ(info->GetPrecision(), 6 - 2);
  EXPECT_TRUE(info->Validate());
  EXPECT_EQ(info->GetDisplayFormat(), GetFloatDisplayFormatEx(15, 6, 2, true));
  row->Numbers[kQuantity] = 3;
  row->Numbers[kUnitRate] = 2;
  // The argument is in the row's unit and is multiplied by the rate. 0.5 at rate 2 gives a step of
  // 1, which divides the quantity 3; 0.8 gives 1.6, which leaves 1.4.
  EXPECT_TRUE(Supports<INxUnitQuantityFieldInfo>(info)->TestForIndivisibleQuantity(0.5));
  EXPECT_FALSE(Supports<INxUnitQuantityFieldInfo>(info)->TestForIndivisibleQuantity(0.8));

  TIntfPtr<INxFieldInfo> own = CFxBOExt::UnitQuantityWithOutQuantityField(row.get(), u"Quantity", u"UnitRate");
  row->Numbers[kUnitRate] = 1;
  EXPECT_EQ(own->GetPrecision(), 6);

  EXPECT_FALSE(CFxBOExt::FindFieldInfo(row.get(), u"QuantityInUnit"));  // no extension yet
  CFxBOExt::AddFieldInfo(row.get(), info);
  CFxBOExt::AddFieldInfo(row.get(), own);
  EXPECT_EQ(row->Extensions.size(), 1u);  // one extension serves both
  EXPECT_EQ(CFxBOExt::FindFieldInfo(row.get(), u"QuantityInUnit").get(), info.get());
  EXPECT_EQ(CFxBOExt::GetFieldInfo(row.get(), u"Quantity").get(), own.get());
  EXPECT_FALSE(CFxBOExt::FindFieldInfo(row.get(), u"Never"));
  // The two lookups differ for an unknown name: FindFieldInfo returns an empty pointer,
  // GetFieldInfo raises an assertion naming the field.
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { CFxBOExt::GetFieldInfo(row.get(), u"Never"); },
                                                          "Field info \"Never\" not found"));
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { CFxBOExt::AddFieldInfo(row.get(), info); },
                                                          "Field info \"QuantityInUnit\" already registered"));
  auto extension = IntfCast<INxBOValidationExtension>(row->Extensions[0]);
  EXPECT_TRUE(extension->FieldValidate(kQuantityInUnit));
  // A misspelt field name is caught when the field information is created, not at its first use.
  EXPECT_THROW(CFxBOExt::UnitQuantityField(row.get(), u"Missing", u"UnitRate", u"Quantity"), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Indivisible-quantity validation

struct IndivisibleFixture {
  // Each call replaces validation, so it belongs to the row built last. The space and the card are
  // shared by all rows of one fixture, and settings made on them carry over to the next row.
  template <class T = TRow>
  TIntfPtr<T> Row(const String& ARowTypeField = u"RowType", const String& AMessage = u"") {
    auto row = MakeRow<T>();
    row->Space = TIntfPtr<INxObjectSpace>(space);
    row->StoreCard = MonikerOf(card, u"Skrutka M6");
    row->Texts[kStoreCard] = u"CARD000001";
    // Row type 3 is one that gets checked; the tests set 1 for a row that is not.
    row->Numbers[kRowType] = 3;
    validation = CFxBOExt::IndivisibleQuantityValidation(static_cast<INxBusinessObject*>(row.get()), u"Quantity",
                                                         u"StoreCard_ID", u"QUnit", u"UnitRate", ARowTypeField,
                                                         AMessage);
    return row;
  }
  TIntfPtr<TCompanySpace> space{NxCreate<TCompanySpace>()};
  TIntfPtr<TStoreCard> card{NxCreate<TStoreCard>()};
  TIntfPtr<INxBOValidationExtension> validation;
};

TEST(IndivisibleQuantityValidation, ChecksTheQuantityAgainstTheStoreCard) {
  IndivisibleFixture f;
  f.card->ByUnit[u"ks"] = 4;
  auto row = f.Row();
  row->Numbers[kQuantity] = 12;
  EXPECT_TRUE(f.validation->Validate());
  EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
  EXPECT_TRUE(f.validation->FieldValidate(kUnitPrice));  // other fields are not checked
  // 10 leaves 2 with step 4, so this is the first call here that must fail and record an error.
  row->Numbers[kQuantity] = 10;
  EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
  ASSERT_EQ(row->Errors.size(), 1u);
  EXPECT_EQ(row->ErrorCodes[0], kQuantity);
  EXPECT_EQ(row->Errors[0], u"Zadané množstvo musí rešpektovať nedeliteľné množstvo " + FloatToNumberStr(4, 13, 2) +
                                u" pre jednotku ks na skladovej karte Skrutka M6.");
  // The store card was asked once: the row's card, unit and rate did not change.
  EXPECT_EQ(f.card->Asked, std::vector<String>{u"ks"});
  // Another unit asks again.
  f.card->ByUnit[u"bal"] = 5;
  // 10 is a multiple of 5 but not of 4, so the check passes only if the answer remembered for the
  // old unit is dropped.
  row->Texts[kQUnit] = u"bal";
  row->Numbers[kQuantity] = 10;
  EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
  EXPECT_EQ(f.card->Asked, (std::vector<String>{u"ks", u"bal"}));
}

TEST(IndivisibleQuantityValidation, RowTypeSwitchAndCompanyDecideWhetherItRuns) {
  IndivisibleFixture f;
  f.card->ByUnit[u"ks"] = 4;
  {
    auto row = f.Row();
    row->Numbers[kQuantity] = 10;
    row->Numbers[kRowType] = 1;  // not a store row
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    // The card was not even asked, so the row type is settled before the store card is looked up.
    EXPECT_TRUE(f.card->Asked.empty());
  }
  {
    auto row = f.Row(u"");  // a class without a row-type field is always checked
    row->Numbers[kQuantity] = 10;
    row->Numbers[kRowType] = 1;
    EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
  }
  {
    f.space->Parameter = Variant(1);  // the company switched the check off
    auto row = f.Row();
    row->Numbers[kQuantity] = 10;
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    // The company parameter is still 1 from above, so the failure below can only come from the
    // row's switch.
    auto own = f.Row<TRowWithSwitch>();  // the row's own switch wins over the company
    own->Numbers[kQuantity] = 10;
    EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
    own->Check = false;
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
  }
}

TEST(IndivisibleQuantityValidation, OwnMessageAndRowsWithoutStoreCard) {
  IndivisibleFixture f;
  f.card->ByUnit[u"ks"] = 4;
  // The own message receives the same three values as the standard one: 0 is the indivisible
  // quantity, 1 the unit and 2 the name of the store card.
  auto row = f.Row(u"RowType", u"Nedeliteľné %0:s %1:s (%2:s)");
  row->Numbers[kQuantity] = 10;
  EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
  EXPECT_EQ(row->Errors.back(), u"Nedeliteľné " + FloatToNumberStr(4, 13, 2) + u" ks (Skrutka M6)");
  // The store card is removed from the row: no indivisible quantity is left over from it.
  row->Texts[kStoreCard] = u"0000000000";
  // The ID and the moniker change together, as on a row whose card was cleared. A leftover step of
  // 4 would still reject the quantity 10.
  row->StoreCard = MonikerOf(nullptr);
  EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
  EXPECT_EQ(row->Errors.size(), 1u);
}

// ---------------------------------------------------------------------------
// Total-price validation

struct TotalFixture {
  template <class T = TRow>
  TIntfPtr<T> Row(double AQuantity, double ARate, double AUnitPrice, double ATotal) {
    auto row = MakeRow<T>();
    row->Numbers[kQuantity] = AQuantity;
    row->Numbers[kUnitRate] = ARate;
    row->Numbers[kUnitPrice] = AUnitPrice;
    row->Numbers[kTotalPrice] = ATotal;
    // Marks the total as changed, since otherwise the validation passes without comparing
    // anything.
    row->Changed = {kTotalPrice};
    row->Header = MonikerOf(TIntfPtr<TTestBusinessObject>(header));
    validation = CFxBOExt::TotalPriceValidation(row.get());
    return row;
  }
  TIntfPtr<THeader> header{NxCreate<THeader>()};
  TIntfPtr<INxBOValidationExtension> validation;
};

TEST(TotalPriceValidation, ExampleRows) {
  TotalFixture f;
  // 10 at rate 2 is 5 in the row's unit, and 5 times 3 is 15. The total 16 set later must fail,
  // and the message shows the 5, not the 10.
  auto row = f.Row(10, 2, 3, 15);
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  EXPECT_TRUE(f.validation->FieldValidate(kUnitPrice));  // only the total is checked
  row->Numbers[kTotalPrice] = 16;
  EXPECT_FALSE(f.validation->FieldValidate(kTotalPrice));
  ASSERT_EQ(row->Errors.size(), 1u);
  EXPECT_EQ(row->ErrorCodes[0], kTotalPrice);
  EXPECT_EQ(row->Errors[0], u"Nesúhlasí celková cena " + FloatToNumberStr(16, 15, 2) + u" voči jednotkovej cene " +
                                FloatToNumberStr(3, 15, 2) + u" a množstvu " + FloatToNumberStr(5, 15, 6) + u" ks");
  EXPECT_EQ(f.header->Reads, 0);  // the header has no "PricePrecision"
}

TEST(TotalPriceValidation, ZeroUnitPriceUnchangedRowsAndTheOwnTotal) {
  TotalFixture f;
  auto row = f.Row(10, 2, 0, 999);
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));  // no unit price: any total

  row = f.Row(10, 2, 3, 16);
  // The total 16 is wrong for this row, so a pass proves the comparison was skipped. Reads staying
  // at 0 shows that the state is decided before any value is fetched.
  row->State = TNxObjectState();  // an unchanged existing row
  row->Reads = 0;
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  EXPECT_EQ(row->Reads, 0);
  row->State = TNxObjectState{osNew};
  row->Changed = {};
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));  // no price field changed
  // The list covers both checks on this row. It holds one round of four questions, so the
  // unchanged row above did not ask about changes at all.
  EXPECT_EQ(row->ChangeAsked, (std::vector<Integer>{kTotalPrice, kUnitPrice, kUnitRate, kQuantity}));

  auto own = f.Row<TRowWithOwnTotal>(10, 2, 3, 16);
  // Equals 16 at two decimals and is therefore accepted, although 5 times 3 gives 15. With an own
  // total of 15, neither value matches 16 and the check fails.
  own->OwnTotal = 16.004;  // the row computed this total itself
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  own->OwnTotal = 15;
  EXPECT_FALSE(f.validation->FieldValidate(kTotalPrice));
}

TEST(TotalPriceValidation, HeaderRoundingAndRowsWithoutHeaderOrRate) {
  TotalFixture f;
  f.header->HasPrecision = true;
  f.header->Kind = 0;  // to 0.01
  // 1 times 3.333 is 3.333 and matches 3.33 only after the header's rounding to 0.01.
  auto row = f.Row(1, 1, 3.333, 3.33);
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  EXPECT_EQ(f.header->Reads, 2);  // the value is read at every check

  // A row without a header is compared unrounded, without failing.
  row = f.Row(1, 1, 3, 3);
  row->Header = MonikerOf(nullptr);
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  row->Header = nullptr;
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));

  // A unit rate of 0 gives no quantity in the row's unit: nothing to compare.
  row = f.Row(10, 0, 3, 7);
  // Dividing by the rate is impossible here, and treating the result as 0 would reject the total
  // 7. The check must pass and record nothing.
  EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
  EXPECT_TRUE(row->Errors.empty());
}

// Rows no document should hold: a unit rate with more decimals than the quantity has,
// numbers at the ends of the double range and values that are no number. Each check
// answers or fails with a clear error; a failed one records its message.
TEST(TotalPriceValidation, ExtremeRowsGiveAnAnswerOrAClearError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  // 0.1234567 has seven decimals, one more than the quantity, so the precision left for the
  // quantity would be negative. In the last row both values are finite, but their quotient of
  // 1e600 is not.
  const double rows[][4] = {
      // quantity, unit rate, unit price, total
      {10, 0.1234567, 3, 999}, {10, 1e-9, 3, 1}, {huge, 1, 3, 1}, {1, 1, huge, 1},
      {-huge, 2, 3, 1},        {nan, 1, 3, 1},   {1, nan, 3, 1},  {1, 1, 3, nan},
      {inf, 1, 3, 1},          {1, 1, inf, 1},   {1e300, 1e-300, 3, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r[0] << " " << r[1] << " " << r[2] << " " << r[3]);
    // A new fixture and row for each case keep the error count at the one message that a failed
    // check must leave.
    TotalFixture f;
    auto row = f.Row(r[0], r[1], r[2], r[3]);
    try {
      if (!f.validation->FieldValidate(kTotalPrice)) EXPECT_EQ(row->Errors.size(), 1u);
    } catch (const Exception&) {
      // a clear error is an answer
    }
  }
}

TEST(TotalPriceValidation, MissingFieldsAreProgrammingErrors) {
  auto row = MakeRow<TRow>();
  row->Descs.erase(kQUnit);
  EXPECT_THROW(CFxBOExt::TotalPriceValidation(row.get()), EAssertionFailed);
  // The first row already lacks its unit, so a fresh one is needed to show that the missing rate
  // alone raises the assertion.
  row = MakeRow<TRow>();
  row->Descs.erase(kUnitRate);
  EXPECT_THROW(CFxBOExt::TotalPriceValidation(row.get()), EAssertionFailed);
}

}  // namespace

namespace {

// A field information of the application: its own code and answer to Validate.
class TAnsweringFieldInfo : public TInterfaced<TInterfacedObject, INxFieldInfo> {
 public:
  TAnsweringFieldInfo(String AName, Integer ACode, bool AAnswer) : fName(std::move(AName)), fCode(ACode), fAnswer(AAnswer) {}
  Integer GetCode() override { return fCode; }
  String GetName() override { return fName; }
  String GetDisplayLabel() override { return fName; }
  Integer GetSize() override { return 10; }
  Integer GetPrecision() override { return 0; }
  Integer GetDisplayPrecision() override { return 0; }
  String GetDisplayFormat() override { return {}; }
  // Counts the calls, which shows how far a walk over the field informations got.
  bool Validate() override {
    ++Asked;
    return fAnswer;
  }
  String fName;
  Integer fCode;
  bool fAnswer;
  int Asked = 0;
};

// A header that is a row of another document and can point to a header of its own.
class THeaderRow : public TInterfaced<THeader, INxHeaderRow> {
 public:
  TIntfPtr<INxBusinessMoniker> GetOwnHeader() override { return OwnHeader; }
  TIntfPtr<INxBusinessMoniker> OwnHeader;
};

// The quantity in the row's unit rounded to the quantity's precision less the rate's
// decimals; a header that is itself a row takes the "PricePrecision" field from its own
// header; the store card is asked again for another card, another unit (exact text) or a
// rate that differs at three decimals; field informations answer in registration order.
TEST(RowValidations, QuantityPrecisionHeaderOfAHeaderRowRememberedAnswerAndFieldInfoOrder) {
  // the quantity in the row's unit at the quantity's precision less the rate's decimals
  {
    TotalFixture f;
    // The rate 0.3 has one decimal, so five of the quantity's six remain: 1 / 0.3 becomes 3.33333,
    // and times 3000 that is 9999.99. The unrounded quantity would give 10000 and wrongly pass.
    auto row = f.Row(1, 0.3, 3000, 10000);
    EXPECT_FALSE(f.validation->FieldValidate(kTotalPrice));
    ASSERT_EQ(row->Errors.size(), 1u);
    EXPECT_EQ(row->Errors[0], u"Nesúhlasí celková cena " + FloatToNumberStr(10000, 15, 2) + u" voči jednotkovej cene " +
                                  FloatToNumberStr(3000, 15, 2) + u" a množstvu " + FloatToNumberStr(1 / 0.3, 15, 5) +
                                  u" ks");
  }
  // the header's header names the field when the header is itself a row
  {
    TotalFixture f;
    auto top = TIntfPtr<THeader>(NxCreate<THeader>());
    top->HasPrecision = true;
    auto middle = TIntfPtr<THeaderRow>(NxCreate<THeaderRow>());
    middle->OwnHeader = MonikerOf(TIntfPtr<TTestBusinessObject>(top));
    middle->Kind = 0;
    auto row = f.Row(1, 1, 3.333, 3.33);
    row->Header = MonikerOf(TIntfPtr<TTestBusinessObject>(middle));
    EXPECT_TRUE(f.validation->FieldValidate(kTotalPrice));
    // HasPrecision is set on the top header only, so the field is found through it. The value must
    // be read once in total, whichever of the two objects supplies it.
    EXPECT_EQ(middle->Reads + top->Reads, 1);
  }
  // the remembered indivisible quantity: asked again for another card or a rate that
  // differs at three decimals only
  {
    IndivisibleFixture f;
    f.card->ByUnit[u"ks"] = 4;
    auto row = f.Row();
    row->Numbers[kQuantity] = 12;
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    row->Numbers[kUnitRate] = 1.0004;
    // The step is now 4 times 1.0004, or 4.0016, and three of them make 12.0048. The rule uses the
    // exact rate even though the card's answer of 4 was remembered from rate 1.
    row->Numbers[kQuantity] = 12.0048;
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    EXPECT_EQ(f.card->Asked.size(), 1u);
    // The step becomes 4.008, of which 12.0048 is no multiple, and the rate now differs at three
    // decimals, so the card is asked again.
    row->Numbers[kUnitRate] = 1.002;
    EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
    EXPECT_EQ(f.card->Asked.size(), 2u);
    // Rate 1 was asked about before, yet the card is asked a third time: only the latest answer is
    // remembered.
    row->Numbers[kUnitRate] = 1;
    row->Numbers[kQuantity] = 12;
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    EXPECT_EQ(f.card->Asked.size(), 3u);
    // Only the ID text changes while the moniker still leads to the same card, so the ID is what
    // decides that the answer is out of date.
    row->Texts[kStoreCard] = u"CARD000002";
    EXPECT_TRUE(f.validation->FieldValidate(kQuantity));
    EXPECT_EQ(f.card->Asked.size(), 4u);
    f.card->ByUnit[u"KS"] = 5;
    // 12 leaves 2 with step 5. A comparison ignoring case would keep the 4 remembered for ks and
    // let the quantity pass.
    row->Texts[kQUnit] = u"KS";  // units compare exactly
    EXPECT_FALSE(f.validation->FieldValidate(kQuantity));
    EXPECT_EQ(f.card->Asked.size(), 5u);
    EXPECT_EQ(row->Errors.back(), u"Zadané množstvo musí rešpektovať nedeliteľné množstvo " +
                                      FloatToNumberStr(5, 13, 2) + u" pre jednotku KS na skladovej karte Skrutka M6.");
  }
  // field informations answer for their own code in registration order; the first
  // false ends the walk
  {
    auto row = MakeRow<TRow>();
    auto a = TIntfPtr<TAnsweringFieldInfo>(new TAnsweringFieldInfo(u"A", 7, true));
    auto b = TIntfPtr<TAnsweringFieldInfo>(new TAnsweringFieldInfo(u"B", 7, false));
    auto c = TIntfPtr<TAnsweringFieldInfo>(new TAnsweringFieldInfo(u"C", 7, false));
    auto d = TIntfPtr<TAnsweringFieldInfo>(new TAnsweringFieldInfo(u"D", 8, false));
    for (auto& i : {a, b, c, d}) CFxBOExt::AddFieldInfo(row.get(), TIntfPtr<INxFieldInfo>(i));
    auto extension = IntfCast<INxBOValidationExtension>(row->Extensions[0]);
    EXPECT_FALSE(extension->FieldValidate(7));
    // Each counter has its own decimal digit, so 11 means that a and b were asked once and c and d
    // not at all. c has the same code but comes after the first false.
    EXPECT_EQ(a->Asked + b->Asked * 10 + c->Asked * 100 + d->Asked * 1000, 11);
    EXPECT_TRUE(extension->FieldValidate(9));
    // The check of the whole row passes although three of the registered informations would answer
    // false, so their answers count only when their field is validated.
    EXPECT_TRUE(extension->Validate());
  }
}

}  // namespace
