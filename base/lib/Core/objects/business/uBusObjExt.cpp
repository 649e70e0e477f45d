/*
 * Tests and rounds document-row quantities against a store card's indivisible quantity, describes
 * quantity fields shown in the row's unit, and checks a row's total against its unit price.
 * CFxBOExt creates the pieces: field informations are collected per object in one extension, while
 * the row validations are handed back to the caller. Constructors look up field codes and
 * descriptors, so the object's class must describe those fields; values are read at the time of
 * each check. The two row validations enter through FieldValidate, which accepts codes and rows
 * outside its rule and otherwise adds a message to the object's error sink and returns false.
 */
#include "base/lib/Core/objects/business/uBusObjExt.h"

#include "base/lib/Core/shared/iNxObjectsFunc.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "platform/runtime/OwnedPtr.h"

#include <cmath>

// %0 is the indivisible quantity, %1 the unit and %2 the store card's display name, in the order
// FieldValidate passes them. The extern declaration in the header gives this const external
// linkage; without it the name would be local to this unit.
const char16_t* const SNxIndivisibleQuantityMessage =
    u"Zadané množstvo musí rešpektovať nedeliteľné množstvo %0:s pre jednotku %1:s na skladovej karte %2:s.";
// %0 is the entered total, %1 the unit price, %2 the quantity in the row's unit and %3 that unit;
// the argument list in the total-price check must keep this order.
const char16_t* const SNxTotalPriceMismatch = u"Nesúhlasí celková cena %0:s voči jednotkovej cene %1:s a množstvu %2:s %3:s";

namespace {

constexpr double cScale = 1000000.0;  // the rules count in millionths
const char16_t* const cNoStoreCard = u"0000000000";

// The descriptor of a field the object's class must describe.
PNxBusinessFieldDescRecord RequiredFieldDesc(const TIntfPtr<INxBusinessData>& AData, const String& AName) {
  // Callers dereference the result at once, so a missing field has to stop here, with its name in
  // the message.
  PNxBusinessFieldDescRecord desc = AData->GetFieldDesc(AName);
  NX_ASSERT(desc, Format(u"Field \"%s\" not found", {AName}));
  return desc;
}

PNxBusinessFieldDescRecord RequiredFieldDesc(const TIntfPtr<INxBusinessData>& AData, Integer ACode,
                                             const char16_t* AName) {
  PNxBusinessFieldDescRecord desc = nullptr;
  // The lookup that fills desc is itself part of the asserted condition, so it must stay evaluated
  // wherever this assertion is compiled.
  NX_ASSERT(AData->FindFieldDesc(ACode, desc) && desc, Format(u"Field \"%s\" not found", {String(AName)}));
  return desc;
}

}  // namespace

// ---------------------------------------------------------------------------
// CFxIndivisibleQuantity

bool CFxIndivisibleQuantity::TestForIndivisibleQuantity(double AQuantity, double AIndivisibleQuantity,
                                                        double AUnitRate) {
  // Zero at three decimals means there is no rule: an indivisible quantity of 0.0004 accepts every
  // quantity.
  if (CFxFloat::IsZero3(AIndivisibleQuantity) || CFxFloat::IsZero3(AUnitRate)) return true;
  // Whole numbers of millionths; the remainder is exact for them (up to 2^53).
  const double q = CFxFloat::RoundArithmetic(AQuantity * cScale, 0);
  // Both sides become whole numbers, because fractions such as 0.1 have no exact binary form and
  // would leave false remainders. With indivisible quantity 2.5 and rate 1 the step is 2500000:
  // quantity 7.5 gives 7500000 and remainder 0, quantity 7 gives remainder 2000000 and fails.
  const double step = CFxFloat::RoundArithmetic(AIndivisibleQuantity * AUnitRate * cScale, 0);
  // A step below half a millionth cannot be measured: nothing to respect.
  if (step == 0) return true;
  // The remainder takes the sign of q, but comparing with 0 works for both signs: -5 with a step
  // of 2.5 passes. A zero step would give NaN here and reject everything, hence the return above.
  return std::fmod(q, step) == 0;
}

double CFxIndivisibleQuantity::RoundForIndivisibleQuantity(double AQuantity, double AIndivisibleQuantity,
                                                           double AUnitRate, TNxRoundTypes AType) {
  // These cases return the quantity exactly as given, without the rounding to six decimals at the
  // end.
  if (AType == ctNone || CFxFloat::IsZero3(AIndivisibleQuantity) || CFxFloat::IsZero3(AUnitRate)) return AQuantity;
  const double q = CFxFloat::RoundDown(CFxFloat::RoundArithmetic(AQuantity * cScale, 0), 0);
  const double step =
      CFxFloat::RoundDown(CFxFloat::RoundArithmetic(AIndivisibleQuantity * AUnitRate, 6) * cScale, 0);
  if (step == 0) return AQuantity;
  const double r = std::fmod(q, step);  // the sign of q
  // Zero means the quantity is already a multiple; below zero means the quantity itself is
  // negative, and that is left alone.
  if (r <= 0) return AQuantity;
  double result = AQuantity;
  // Quantity 7 with a step of 2.5 has r = 2000000 and 500000 missing to the next multiple: ctUp
  // gives 7.5 and ctDown gives 5. ctArithmetic compares r with half a step, 1250000, and gives
  // 7.5; for quantity 6, r is 1000000 and it gives 5.
  switch (AType) {
    case ctArithmetic:
      // Exactly half a step goes up: 6.25 with a step of 2.5 becomes 7.5.
      if (CFxFloat::GreaterOrEqual(r, step / 2, 1))
        result += (step - r) / cScale;
      else
        result -= r / cScale;
      break;
    case ctUp: result += (step - r) / cScale; break;
    case ctDown: result -= r / cScale; break;
    default: NX_ASSERT(false, u"RoundForIndivisibleQuantity: unsupported round type"); return AQuantity;
  }
  // The correction was divided back from millionths, so the sum can carry binary noise; rounding
  // brings it back to the scale the rules count in.
  return CFxFloat::RoundArithmetic(result, 6);
}

// ---------------------------------------------------------------------------
// Field informations

TNxUnitQuantityFieldInfo::TNxUnitQuantityFieldInfo(TNxCOMObject* AObj, const String& AName,
                                                   const String& AUnitRateField, const String& AQuantityField)
    : fObj(AObj), fName(AName), fUnitRateField(AUnitRateField), fQuantityField(AQuantityField) {
  NX_ASSERT(AObj, u"TNxUnitQuantityFieldInfo: the object is not given.");
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  // The descriptor values are copied once, so later calls need no lookup for them. The unit-rate
  // field is not looked up here; its name is resolved when a rate is read.
  const PNxBusinessFieldDescRecord desc = RequiredFieldDesc(data, AName);
  fCode = desc->Code;
  fSize = desc->Size;
  fPrecision = desc->Precision;
  fQuantityPrecision = RequiredFieldDesc(data, AQuantityField)->Precision;
}

String TNxUnitQuantityFieldInfo::GetDisplayLabel() {
  // An empty label is not remembered as an answer: the descriptor is asked again at the next call.
  if (fDisplayLabel.empty()) fDisplayLabel = RequiredFieldDesc(Obj<INxBusinessData>(), fName)->DisplayLabel();
  return fDisplayLabel;
}

Integer TNxUnitQuantityFieldInfo::GetPrecision() {
  const double rate =
      Obj<INxBusinessObject>()->GetFieldValueAsFloat(Obj<INxBusinessData>()->GetFieldCode(fUnitRateField));
  // Depends on the rate the row holds now, so callers should not keep it across a change of rate.
  // With six quantity decimals and a rate of 12.5, which has one decimal, the result is 5.
  return fQuantityPrecision - CFxFloat::DecimalPlacesCount(rate);
}

String TNxUnitQuantityFieldInfo::GetDisplayFormat() {
  // Built from the precisions taken at construction and not from GetPrecision, so the format stays
  // the same when the unit rate changes.
  return GetFloatDisplayFormatEx(fSize, fQuantityPrecision, fPrecision, true);
}

bool TNxUnitQuantityFieldInfo::TestForIndivisibleQuantity(double AIndivisibleQuantity) {
  const TIntfPtr<INxBusinessObject> obj = Obj<INxBusinessObject>();
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  // Tests the underlying quantity field and not the computed one; the rate is applied to the
  // indivisible quantity inside the shared rule.
  return CFxIndivisibleQuantity::TestForIndivisibleQuantity(
      obj->GetFieldValueAsFloat(data->GetFieldCode(fQuantityField)), AIndivisibleQuantity,
      obj->GetFieldValueAsFloat(data->GetFieldCode(fUnitRateField)));
}

TNxUnitQuantityWithoutQuantityFieldInfo::TNxUnitQuantityWithoutQuantityFieldInfo(TNxCOMObject* AObj,
                                                                                 const String& AName,
                                                                                 const String& AUnitRateField)
    : TNxUnitQuantityFieldInfo(AObj, AName, AUnitRateField, AName) {
  // Has to follow the base constructor, which has just set this from the field's own descriptor.
  fQuantityPrecision = 6;
}

void TNxFieldInfoExtension::AddField(const TIntfPtr<INxFieldInfo>& AField) {
  NX_ASSERT(AField, u"AddField: the field info is not given.");
  const String name = AField->GetName();
  // FindField stops at the first match, so a second entry of the same name could never be reached.
  NX_ASSERT(!FindField(name), Format(u"Field info \"%s\" already registered", {name}));
  fFields.push_back(AField);
}

TIntfPtr<INxFieldInfo> TNxFieldInfoExtension::FindField(const String& AName) {
  // SameText ignores case, so names differing just in case count as the same field, here and in
  // AddField's duplicate check.
  for (const TIntfPtr<INxFieldInfo>& field : fFields)
    if (SameText(field->GetName(), AName)) return field;
  return nullptr;
}

TIntfPtr<INxFieldInfo> TNxFieldInfoExtension::GetField(const String& AName) {
  TIntfPtr<INxFieldInfo> field = FindField(AName);
  NX_ASSERT(field, Format(u"Field info \"%s\" not found", {AName}));
  return field;
}

bool TNxFieldInfoExtension::FieldValidate(Integer ACode) {
  for (const TIntfPtr<INxFieldInfo>& field : fFields)
    if (field->GetCode() == ACode && !field->Validate()) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Validations

TNxRowValidationExtension::TNxRowValidationExtension(TNxCOMObject* AObj) : fObj(AObj) {
  NX_ASSERT(AObj, u"A row validation: the object is not given.");
}

TNxIndivisibleQuantityValidationExtension::TNxIndivisibleQuantityValidationExtension(
    IInterface* AObj, const String& AQuantityField, const String& AStoreCardField, const String& AQUnitField,
    const String& AUnitRateField, const String& ARowTypeField, const String& AValidationMessage)
    : TNxRowValidationExtension(CFxCOMObjects::Interface2Instance(AObj)),
      fQuantityField(AQuantityField),
      fStoreCardField(AStoreCardField),
      fQUnitField(AQUnitField),
      fUnitRateField(AUnitRateField),
      fRowTypeField(ARowTypeField),
      fStoreCard_ID(cNoStoreCard),
      fValidationMessage(Trim(AValidationMessage).empty() ? String(SNxIndivisibleQuantityMessage)
                                                          : AValidationMessage) {
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  fFldQuantity = data->GetFieldCode(AQuantityField);
  // Code 0 marks a class without a row-type field; FieldValidate then skips the row-type test. A
  // name of blanks counts as not given, as does a blank validation message.
  fFldRowType = Trim(ARowTypeField).empty() ? 0 : data->GetFieldCode(ARowTypeField);
}

bool TNxIndivisibleQuantityValidationExtension::CheckSwitchedOn() {
  // The object's own switch is final: when it has one, the company parameter is not read.
  if (TIntfPtr<INxIndivisibleQuantitySwitch> own = Supports<INxIndivisibleQuantitySwitch>(fObj))
    return own->GetCheckIndivisibleQuantity();
  // Without a switch of its own the company decides; a space without company
  // parameters leaves the check on.
  const TIntfPtr<INxObjectSpace> space = Obj<INxBusinessObjectSpaceLink>()->GetObjectSpace();
  const TIntfPtr<INxCompanyCache> company = Supports<INxCompanyCache>(space);
  if (!company) return true;
  const Variant value = company->GetParameterValue(cNxIndivisibleQuantityParameter);
  // The parameter works in reverse: 0, empty or null keeps the check on, any other number turns it
  // off. The empty and null tests come first so that AsDouble sees a real value.
  return value.IsEmpty() || value.IsNull() || value.AsDouble() == 0;
}

double TNxIndivisibleQuantityValidationExtension::IndivisibleQuantity() {
  const TIntfPtr<INxBusinessObject> obj = Obj<INxBusinessObject>();
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  const Integer storeCardCode = data->GetFieldCode(fStoreCardField);
  const String storeCard = obj->GetFieldValueAsString(storeCardCode);
  const String unit = obj->GetFieldValueAsString(data->GetFieldCode(fQUnitField));
  const double rate = obj->GetFieldValueAsFloat(data->GetFieldCode(fUnitRateField));
  // Store card, unit and rate together are the key of the remembered answer; a difference in one
  // of them resolves the store card again. The rate is compared at three decimals and is not part
  // of the question to the store card, which is asked by unit.
  if (storeCard != fStoreCard_ID || unit != fQUnit || !CFxFloat::Equal3(rate, fUnitRate)) {
    const TIntfPtr<INxBusinessMoniker> moniker = data->ResolveReference(storeCardCode);
    NX_ASSERT(moniker, u"The store-card field gives no moniker.");
    // A row without a store card has no indivisible quantity: nothing is kept from an
    // earlier store card.
    fIndivisibleQuantity = moniker->GetIsNull()
                               ? 0
                               : HostGiven(IntfCast<INxStoreCard>(moniker->GetBusinessObject()))
                                     ->GetIndivisibleQuantity(unit);
    // The key is stored after the lookup has succeeded. If the lookup raises, the old key and the
    // old answer still belong together and the next call asks again.
    fStoreCard_ID = storeCard;
    fQUnit = unit;
    fUnitRate = rate;
  }
  return fIndivisibleQuantity;
}

bool TNxIndivisibleQuantityValidationExtension::FieldValidate(Integer ACode) {
  if (ACode != fFldQuantity) return true;
  const TIntfPtr<INxBusinessObject> obj = Obj<INxBusinessObject>();
  // The tests on the row and the switch come before IndivisibleQuantity, which may have to load
  // the store card.
  if (fFldRowType != 0 && obj->GetFieldValueAsInteger(fFldRowType) != 3) return true;
  if (!CheckSwitchedOn()) return true;
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  const double indivisible = IndivisibleQuantity();
  if (CFxIndivisibleQuantity::TestForIndivisibleQuantity(obj->GetFieldValueAsFloat(fFldQuantity), indivisible,
                                                         obj->GetFieldValueAsFloat(data->GetFieldCode(fUnitRateField))))
    return true;
  const TIntfPtr<INxBusinessMoniker> moniker = data->ResolveReference(data->GetFieldCode(fStoreCardField));
  // Holds for each row that gets this far: an empty store card yields an indivisible quantity of
  // 0, and the rule above accepts that.
  NX_ASSERT(moniker && !moniker->GetIsNull(), u"The row's store card is empty.");
  Obj<INxValidationErrorSink>()->AddFieldError(
      ACode, fValidationMessage,
      {FloatToNumberStr(indivisible, 13, 2), obj->GetFieldValueAsString(data->GetFieldCode(fQUnitField)),
       moniker->GetDisplayName()});
  return false;
}

// ---------------------------------------------------------------------------
// Total-price validation

TNxTotalPriceValidationExtension::TNxTotalPriceValidationExtension(TNxCOMObject* AObj)
    : TNxRowValidationExtension(AObj) {
  const TIntfPtr<INxBusinessData> data = Obj<INxBusinessData>();
  // The references bind each name to the members that receive its code and precision, so a further
  // field needs one more line in this table and its two members.
  struct {
    const char16_t* Name;
    Integer& Code;
    Integer& Precision;
  } fields[] = {{u"TotalPrice", fFldTotalPrice, fFldTotalPricePrecision},
                {u"UnitPrice", fFldUnitPrice, fFldUnitPricePrecision},
                {u"Quantity", fFldQuantity, fFldQuantityPrecision},
                {u"UnitRate", fFldUnitRate, fFldUnitRatePrecision}};
  for (auto& f : fields) {
    f.Code = data->GetFieldCode(f.Name);
    f.Precision = RequiredFieldDesc(data, f.Code, f.Name)->Precision;
  }
  // The unit is not part of the calculation, but the mismatch message reads it; a missing field
  // shows up at construction and not at the first wrong price.
  RequiredFieldDesc(data, data->GetFieldCode(u"QUnit"), u"QUnit");
}

bool TNxTotalPriceValidationExtension::PricesChanged() {
  const TIntfPtr<INxBusinessObject> obj = Obj<INxBusinessObject>();
  const TNxObjectState state = obj->GetState();
  // An object that is neither new nor updated is not checked, so stored rows are not measured
  // again when nothing was edited.
  if (!state.Contains(osNew) && !state.Contains(osUpdated)) return false;
  for (Integer code : {fFldTotalPrice, fFldUnitPrice, fFldUnitRate, fFldQuantity})
    if (obj->IsFieldChange(code)) return true;
  return false;
}

Integer TNxTotalPriceValidationExtension::HeaderRoundingKind() {
  const TIntfPtr<INxBusinessMoniker> header = Obj<INxDataRow>()->GetHeader();
  // A row without a header is not rounded by one.
  if (!header || header->GetIsNull()) return -1;
  // The field code is looked up for the first header and kept for the life of the extension, while
  // the value is read from the current header at each call.
  if (!fLoadedHeaderFieldCodePricePrecision) {
    fLoadedHeaderFieldCodePricePrecision = true;
    TIntfPtr<INxBusinessObject> headerObj = header->GetBusinessObject();
    if (TIntfPtr<INxHeaderRow> row = Supports<INxHeaderRow>(headerObj))
      if (TIntfPtr<INxBusinessMoniker> own = row->GetOwnHeader()) headerObj = own->GetBusinessObject();
    fFldHeaderPricePrecision = HostGiven(IntfCast<INxBusinessData>(headerObj))->GetFieldCode(u"PricePrecision");
  }
  // Code 0 means the header has no such field, which is reported like a missing header: no
  // rounding.
  if (fFldHeaderPricePrecision == 0) return -1;
  TOwnedPtr<TNxParameter> value(TNxParameter::CreateFromDataType(dtInteger, String()));
  HostGiven(IntfCast<INxFieldValueReader>(header->GetBusinessObject()))
      ->GetFieldValue(fFldHeaderPricePrecision, value.get(), 0);
  return value->GetAsInteger();
}

double TNxTotalPriceValidationExtension::RoundTotal(double AValue) {
  const Integer kind = HeaderRoundingKind();
  // -1 is the marker for no rounding and must not reach RoundByKind as a kind.
  return kind == -1 ? AValue : RoundByKind(AValue, kind);
}

double TNxTotalPriceValidationExtension::ReadFloat(Integer ACode) {
  // The parameter is a local buffer that GetFieldValue fills; its owner frees it on return, also
  // when the read raises.
  TOwnedPtr<TNxParameter> value(TNxParameter::CreateFromDataType(dtFloat, String()));
  Obj<INxFieldValueReader>()->GetFieldValue(ACode, value.get(), 0);
  return value->GetAsFloat();
}

bool TNxTotalPriceValidationExtension::FieldValidate(Integer ACode) {
  if (ACode != fFldTotalPrice || !PricesChanged()) return true;
  const double total = ReadFloat(fFldTotalPrice);
  const double unitPrice = ReadFloat(fFldUnitPrice);
  const double quantity = ReadFloat(fFldQuantity);
  const double unitRate = ReadFloat(fFldUnitRate);
  const bool noUnitPrice = CFxFloat::IsZero(unitPrice, fFldUnitPricePrecision);
  // A marked object may supply its own total, and a match at two decimals is accepted without the
  // calculation below. A class with the marker must also offer INxOwnTotalPrice, because Obj
  // raises when the interface is missing.
  if (!noUnitPrice && Supports<INxOwnTotalPriceMarker>(fObj) &&
      CFxFloat::Equal2(Obj<INxOwnTotalPrice>()->GetOwnTotalPrice(), total))
    return true;
  // With a unit price of zero there is nothing to derive a total from, so whatever total was
  // entered stands.
  if (noUnitPrice) return true;
  // Without a unit rate the quantity has no value in the row's unit to compare with.
  if (CFxFloat::IsZero6(unitRate)) return true;
  // For quantity 24, unit rate 12 and unit price 5, the quantity in the row's unit is 2 and the
  // expected total 10; an entered 11 is reported. The decimals kept in the division shrink with
  // those of the rate, as in TNxUnitQuantityFieldInfo::GetPrecision.
  const Integer places = fFldQuantityPrecision - CFxFloat::DecimalPlacesCount(unitRate);
  const double expected = RoundTotal(unitPrice * CFxFloat::RoundArithmetic(quantity / unitRate, places));
  if (CFxFloat::Equal(expected, total, fFldTotalPricePrecision)) return true;
  Obj<INxValidationErrorSink>()->AddFieldError(
      fFldTotalPrice, SNxTotalPriceMismatch,
      {FloatToNumberStr(total, 15, fFldTotalPricePrecision), FloatToNumberStr(unitPrice, 15, fFldUnitPricePrecision),
       FloatToNumberStr(quantity / unitRate, 15, places),
       Obj<INxBusinessObject>()->GetFieldValueAsString(Obj<INxBusinessData>()->GetFieldCode(u"QUnit"))});
  return false;
}

// ---------------------------------------------------------------------------
// CFxBOExt: field informations and validations

void CFxBOExt::AddFieldInfo(TNxCOMObject* AObject, const TIntfPtr<INxFieldInfo>& AField) {
  NX_ASSERT(AObject, u"AddFieldInfo: the object is not given.");
  // The extension is created with the first field information and shared by later ones, so a name
  // can be added once per object.
  FindOrRegisterExtension<INxFieldInfoExtension, TNxFieldInfoExtension>(AObject)->AddField(AField);
}

TIntfPtr<INxFieldInfo> CFxBOExt::FindFieldInfo(IInterface* AObject, const String& AFieldName) {
  // A lookup does not create the extension: an object without one answers nil, which GetFieldInfo
  // turns into an assertion.
  TIntfPtr<INxFieldInfoExtension> extension = Supports<INxFieldInfoExtension>(AObject);
  return extension ? extension->FindField(AFieldName) : nullptr;
}

TIntfPtr<INxFieldInfo> CFxBOExt::GetFieldInfo(TNxCOMObject* AObject, const String& AFieldName) {
  TIntfPtr<INxFieldInfo> field = FindFieldInfo(AObject, AFieldName);
  NX_ASSERT(field, Format(u"Field info \"%s\" not found", {AFieldName}));
  return field;
}

TIntfPtr<INxFieldInfo> CFxBOExt::UnitQuantityField(TNxCOMObject* AObj, const String& AName,
                                                   const String& AUnitRateField, const String& AQuantityField) {
  // The new field information is not registered here; AddFieldInfo does that.
  return TIntfPtr<INxFieldInfo>(NxCreate<TNxUnitQuantityFieldInfo>(AObj, AName, AUnitRateField, AQuantityField));
}

TIntfPtr<INxFieldInfo> CFxBOExt::UnitQuantityWithOutQuantityField(TNxCOMObject* AObj, const String& AName,
                                                                  const String& AUnitRateField) {
  return TIntfPtr<INxFieldInfo>(NxCreate<TNxUnitQuantityWithoutQuantityFieldInfo>(AObj, AName, AUnitRateField));
}

TIntfPtr<INxBOValidationExtension> CFxBOExt::IndivisibleQuantityValidation(
    IInterface* AObj, const String& AQuantityField, const String& AStoreCardField, const String& AQUnitField,
    const String& AUnitRateField, const String& ARowTypeField, const String& AValidationMessage) {
  return TIntfPtr<INxBOValidationExtension>(NxCreate<TNxIndivisibleQuantityValidationExtension>(
      AObj, AQuantityField, AStoreCardField, AQUnitField, AUnitRateField, ARowTypeField, AValidationMessage));
}

// The constructor already reads the row's field descriptors, so the object must be able to answer
// INxBusinessData when this is called.
TIntfPtr<INxBOValidationExtension> CFxBOExt::TotalPriceValidation(TNxCOMObject* AObj) {
  return TIntfPtr<INxBOValidationExtension>(NxCreate<TNxTotalPriceValidationExtension>(AObj));
}
