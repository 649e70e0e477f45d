/*
 * Resets, fills and formats the descriptor records of fields and keys. Clear sets the state that
 * new records start from, and the setters defined here cut their texts to a fixed length. Number
 * masks are built in layers: GetFloatDisplayFormat calls GetFloatDisplayFormatEx, which puts the
 * leading places before the text from GetDecimalsDisplayFormat. InitDefaultDisplayFormat reads
 * DataType, Kind, Size and Precision, so those must be set before it is called.
 */
#include "base/lib/Core/model/uBusinessFieldDesc.h"

#include "nx/zud/regex/iRegex.h"
#include "nx/zud/text/iZUDStrings.h"

#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cstdint>

const char16_t* const cNxDefaultDisplayFormat = u"<Default>";
const char16_t* const SNxIDKeyDisplayName = u"Interný identifikátor";

namespace {

constexpr size_t kMaxFieldTextLength = 100;
constexpr size_t kMaxKeyNameLength = 30;

// The length counts char16_t units. A shorter or empty text is kept whole, because substr clamps
// the count.
String LeftPart(StringView AValue, size_t ALength) { return String(AValue.substr(0, ALength)); }

}  // namespace

// ---------------------------------------------------------------------------
// TNxBusinessFieldDescRecord

void TNxBusinessFieldDescRecord::SetDisplayLabel(StringView AValue) {
  fDisplayLabel = LeftPart(AValue, kMaxFieldTextLength);
}
void TNxBusinessFieldDescRecord::SetDisplayHint(StringView AValue) {
  fDisplayHint = LeftPart(AValue, kMaxFieldTextLength);
}
void TNxBusinessFieldDescRecord::SetDisplayFormat(StringView AValue) {
  fDisplayFormat = LeftPart(AValue, kMaxFieldTextLength);
}

// The constructor relies on this to give the plain members a value, as they have no initializers.
// A member added to the record must be reset here too.
void TNxBusinessFieldDescRecord::Clear() {
  Name.clear();
  Code = 0;
  Kind = {};
  DataType = dtUnknown;
  Size = -1;
  Precision = 0;
  fDisplayLabel.clear();
  fDisplayHint.clear();
  DisplayWidth = 1;
  ValidChars.clear();
  CLSID = TGUID();
  fDisplayFormat = cNxDefaultDisplayFormat;
  Alignment = faDefault;
  MinValueFloat = MaxValueFloat = 0;
  MinValueInteger = MaxValueInteger = 0;
  PosIndex = 0;
  ShowTime = false;
  UserFieldDef2 = nullptr;
}

void TNxBusinessFieldDescRecord::InitDefaultDisplayFormat(const TFormatSettings& ASettings) {
  switch (DataType) {
    case dtSmallint:
    case dtInteger:
    case dtWord:
      // An integer of Size 5 gets "####0,". With Size -1 the number of leading places is negative,
      // which leaves just "0,".
      fDisplayFormat = Kind.Contains(fkEnumeration) ? String(u"0") : GetFloatDisplayFormat(Size, 0);
      break;
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      fDisplayFormat = GetFloatDisplayFormat(Size, Precision);
      break;
    case dtDate:
    case dtTime:
    case dtDateTime:
      fDisplayFormat = ASettings.ShortDateFormat;
      break;
    default:
      fDisplayFormat.clear();
  }
}

// ---------------------------------------------------------------------------
// TNxBusinessKeyDescRecord

void TNxBusinessKeyDescRecord::SetName(StringView AValue) { fName = LeftPart(AValue, kMaxKeyNameLength); }
void TNxBusinessKeyDescRecord::SetDisplayName(StringView AValue) {
  fDisplayName = LeftPart(AValue, kMaxKeyNameLength);
}

void TNxBusinessKeyDescRecord::Clear() {
  fName.clear();
  fDisplayName.clear();
  fExpressionFieldCode = 0;
  fExpression.clear();
  fSQL.clear();
  fJoinSQL.clear();
  fSimpleFilterCondition.clear();
  fOrderLinkID.clear();
  fCheckClearKeyStructure = 2147483647;
  DataType = ktUnknown;
  Flags = {};
  Map = {};
}

void TNxBusinessKeyDescRecord::InitializeIDKey() {
  // Clearing first drops whatever an earlier key left in the record, such as its join SQL or
  // action map. The expression field code stays 0 until InitializeExpressionFieldCode sets it.
  Clear();
  SetName(u"ID");
  DataType = ktString;
  SetDisplayName(SNxIDKeyDisplayName);
  SetExpression(u"ID");
  SetSQL(u"A.ID");
  Flags = {kfInternal};
}

// ---------------------------------------------------------------------------
// Helpers

bool CFxStructure::ValidateNameForSQL(const String& AName) {
  return ZUDRegEx::Match(AName, u"(?m)^[a-zA-Z_][0-9a-zA-Z_$]*$");
}

TAlignment FieldAlignmentToAlignment(TNxFieldAlignment AAlignment) {
  switch (AAlignment) {
    case faRightJustify:
      return taRightJustify;
    case faCenter:
      return taCenter;
    // faDefault ends up here as well, whatever the data type of the field.
    default:
      return taLeftJustify;
  }
}

String GetFloatDisplayFormat(Integer ASize, Integer APrecision) {
  return GetFloatDisplayFormatEx(ASize, APrecision, APrecision, false);
}

namespace {

// The character c repeated n times, n counted in 64 bits so that no size or number of decimals
// overflows; none when n is not positive, and a clear error for a mask longer than any text.
String RepeatedInMask(char16_t c, int64_t n) {
  if (n > INT32_MAX) throw EArgumentOutOfRangeException(u"Argument out of range");
  return ZUDString::Replicate(c, n > 0 ? Integer(n) : 0);
}

}  // namespace

String GetFloatDisplayFormatEx(Integer ASize, Integer ADecimals, Integer AMinDecimals, bool AOpenDecimals) {
  // One place is taken off for the "0" that the decimals part starts with. Size 2 with 2 decimals
  // gives -1, so no "#" is written and the mask is "0,.00".
  return RepeatedInMask(u'#', int64_t(ASize) - ADecimals - 1) +
         GetDecimalsDisplayFormat(ADecimals, AMinDecimals, AOpenDecimals);
}

String GetDecimalsDisplayFormat(Integer ADecimals, Integer AMinDecimals, bool AOpenDecimals) {
  NX_ASSERT(ADecimals >= AMinDecimals, u"Assertion failure");
  String decimals;
  // With 4 decimals and a minimum of 2 the result is "0,.00##"; open decimals raise the 4 to 9,
  // which gives seven "#" instead of two. With no decimals the open flag has no effect and the
  // mask stays "0,".
  if (ADecimals > 0)
    decimals = u"." + RepeatedInMask(u'0', AMinDecimals) +
               RepeatedInMask(u'#', int64_t(AOpenDecimals ? std::max<Integer>(ADecimals, 9) : ADecimals) - AMinDecimals);
  return u"0," + decimals;
}
