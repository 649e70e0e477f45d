/*
 * Turns the raw native block that a dataset keeps for a field into typed values and back. Getters
 * load the block through TNativeValue and decode it by data type, while setters check and convert
 * the value, build a zero-filled block and hand it to SetData. Setters for other types mostly
 * funnel into one setter per family, so the range and size rules sit in one place. Blob fields
 * bypass the block and work through streams that the dataset creates. Object fields keep a tree of
 * child fields with links in both directions, and a dataset field tracks its nested dataset
 * through free notifications.
 */
#include "platform/data/DBFields.h"
#include "platform/data/DBBCDField.h"

#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/runtime/DateUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// String, bytes and narrow memo fields all convert through this one constant in both directions,
// so text written by one setter reads back the same way.
constexpr Cardinal AnsiCodePage = 1250;  // code page 0 of this build

// A field's native value in a zero-filled local block of its data size.
struct TNativeValue {
  // The block is at least 8 bytes long, so As can read a 64-bit integer or a double without
  // running past the end. A field with a DataSize of 2 still gets 8 bytes, the last six of them
  // zero.
  explicit TNativeValue(TField* AField) : bytes(static_cast<size_t>(std::max(AField->DataSize(), 8)), 0) {
    present = AField->GetData(bytes.data());
  }
  template <class T>
  T As() const {
    // The bytes are copied out instead of read through a cast pointer, which keeps clear of
    // alignment and aliasing rules. T must be trivially copyable and no larger than the block.
    T v;
    std::memcpy(&v, bytes.data(), sizeof(T));
    return v;
  }
  TBytes bytes;
  // False when GetData reports no value. Callers test it before they decode the bytes.
  bool present;
};

// Setters count on this call not returning: the narrowing casts that follow their range checks
// would otherwise store a wrapped value.
void RangeError(TField* AField, const String& AValue, const String& AMin, const String& AMax) {
  DatabaseErrorFmt(DBConsts::SFieldRangeError, {AValue, AField->DisplayName(), AMin, AMax});
}

// The whole content of a blob field through its stream.
TBytes ReadBlob(TDataSet* ADataSet, TField* AField) {
  // The stream belongs to this function and is released on return. If the dataset gives no stream,
  // the result is empty, just as for a blob of size 0.
  std::unique_ptr<TStream> s = ADataSet->CreateBlobStream(AField, bmRead);
  TBytes r;
  if (!s) return r;
  Int64 size = s->Size();
  r.resize(static_cast<size_t>(size));
  // Reading must start at the first byte, wherever the new stream happens to stand.
  s->SetPosition(0);
  if (size > 0) s->ReadBuffer(r.data(), static_cast<NativeInt>(size));
  return r;
}

}  // namespace

// Returns a new field without an owner, so the caller must take charge of it. A type with no case
// here gives nullptr, which the caller has to test for.
TField* CreateDefaultField(TFieldType AType) {
  switch (AType) {
    case ftString: return new TStringField;
    case ftFixedChar: {
      auto* f = new TStringField;
      // One class serves both string types; the flag is what sets a fixed-width column apart.
      f->SetFixedChar(true);
      return f;
    }
    case ftWideString: return new TWideStringField;
    case ftGuid: return new TGuidField;
    case ftSmallint: return new TSmallintField;
    case ftInteger: return new TIntegerField;
    case ftWord: return new TWordField;
    case ftAutoInc: return new TAutoIncField;
    case ftLargeint: return new TLargeintField;
    case ftFloat: return new TFloatField;
    case ftCurrency: return new TCurrencyField;
    case ftBCD: return new TBCDField;
    case ftBoolean: return new TBooleanField;
    case ftDate: return new TDateField;
    case ftTime: return new TTimeField;
    case ftDateTime: return new TDateTimeField;
    case ftBytes: return new TBytesField;
    case ftVarBytes: return new TVarBytesField;
    case ftVariant: return new TVariantField;
    case ftBlob:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle: {
      auto* f = new TBlobField;
      // The constructor has set ftBlob, so the requested type is put back afterwards. Otherwise an
      // ftOraBlob column would report itself as a plain blob.
      f->SetDataType(AType);
      return f;
    }
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: {
      auto* f = new TMemoField;
      // As with blobs, this replaces the constructor's ftMemo with the exact memo type asked for.
      f->SetDataType(AType);
      return f;
    }
    case ftWideMemo: return new TWideMemoField;
    case ftGraphic: return new TGraphicField;
    case ftDataSet: return new TDataSetField;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Strings

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftString);
  fSize = 20;
}

bool TStringField::GetValue(String& AValue) {
  TNativeValue v(this);
  if (!v.present) return false;
  const char* p = reinterpret_cast<const char*>(v.bytes.data());
  // The search for the terminating zero stops at fSize, because a value that fills the column need
  // not have a terminator inside those bytes.
  AValue = CodePageToString(std::string_view(p, strnlen(p, static_cast<size_t>(fSize))), AnsiCodePage);
  return true;
}

// GetValue leaves s untouched for a null field, so null reads as an empty string. The number and
// date getters below parse that same text.
String TStringField::GetAsString() {
  String s;
  GetValue(s);
  return s;
}

// The size limit counts bytes after conversion to the code page, not characters of the source
// text. With fSize 5, "abcdefg" is stored as "abcde".
void TStringField::SetAsStringValue(const String& AValue) {
  RawByteString bytes = StringToCodePage(AValue, AnsiCodePage);
  if (bytes.size() > static_cast<size_t>(fSize)) bytes.resize(static_cast<size_t>(fSize));
  // The zero fill ends a shorter text: "abc" in a field of size 5 is followed by zeros, and
  // GetValue stops at the first of them.
  TBytes native(static_cast<size_t>(GetDataSize()), 0);
  std::memcpy(native.data(), bytes.data(), bytes.size());
  SetData(native.data());
}

Integer TStringField::GetAsInteger() { return StrToInt(GetAsString()); }
void TStringField::SetAsIntegerValue(Integer AValue) { SetAsStringValue(IntToStr(AValue)); }
Int64 TStringField::GetAsLargeInt() { return StrToInt64(GetAsString()); }
void TStringField::SetAsLargeIntValue(Int64 AValue) { SetAsStringValue(IntToStr(AValue)); }
double TStringField::GetAsFloat() { return StrToFloat(GetAsString()); }
void TStringField::SetAsFloatValue(double AValue) { SetAsStringValue(FloatToStr(AValue)); }
TDateTime TStringField::GetAsDateTime() { return StrToDateTime(GetAsString()); }
void TStringField::SetAsDateTimeValue(TDateTime AValue) { SetAsStringValue(DateTimeToStr(AValue)); }

// Looks at the first letter only, so "Yes" and "true" give true, while "1", an empty text and a
// null field give false.
bool TStringField::GetAsBoolean() {
  String s = GetAsString();
  return !s.empty() && (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y');
}

void TStringField::SetAsBooleanValue(bool AValue) { SetAsStringValue(AValue ? u"T" : u"F"); }

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

// Here fSize counts 16-bit units, not bytes. Reading ends at the first zero unit or after fSize
// units, so a full column needs no terminator.
bool TWideStringField::GetValue(String& AValue) {
  TNativeValue v(this);
  if (!v.present) return false;
  AValue.clear();
  for (Integer i = 0; i < fSize; ++i) {
    char16_t c;
    std::memcpy(&c, v.bytes.data() + 2 * i, 2);
    if (c == 0) break;
    AValue.push_back(c);
  }
  return true;
}

void TWideStringField::SetAsStringValue(const String& AValue) {
  // With fSize 3, a text of "ab" plus one character outside the basic plane has 4 units. The cut
  // at 3 would keep only the high surrogate, so n drops to 2 and "ab" is stored.
  size_t n = std::min(AValue.size(), static_cast<size_t>(fSize));
  // Never cut a surrogate pair in two.
  if (n > 0 && n < AValue.size() && AValue[n - 1] >= 0xD800 && AValue[n - 1] <= 0xDBFF) --n;
  TBytes native(static_cast<size_t>(GetDataSize()), 0);
  std::memcpy(native.data(), AValue.data(), n * 2);
  SetData(native.data());
}

TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
  SetDataType(ftGuid);
  // The text form of a GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  fSize = 38;
}

// ---------------------------------------------------------------------------
// Integers

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// The limits are those of the 16-bit storage. SetAsLargeIntValue checks against them before it
// narrows the value.
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftSmallint);
  fMinRange = -32768;
  fMaxRange = 32767;
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftWord);
  fMinRange = 0;
  fMaxRange = 65535;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

// The bounds cover the whole Int64 range, so only MinValue and MaxValue can restrict this field.
TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftLargeint);
  fMinRange = INT64_MIN;
  fMaxRange = INT64_MAX;
}

// Every integer getter of this family reads through here. The type decides width and sign: the
// bytes FF FF are -1 in an ftSmallint field but 65535 in an ftWord field. Null gives 0, so callers
// that must tell null from zero test IsNull first.
Int64 TIntegerField::GetAsLargeInt() {
  TNativeValue v(this);
  if (!v.present) return 0;
  switch (fDataType) {
    case ftSmallint: return v.As<int16_t>();
    case ftWord: return v.As<uint16_t>();
    case ftLargeint: return v.As<int64_t>();
    default: return v.As<int32_t>();
  }
}

Integer TIntegerField::GetAsInteger() {
  Int64 v = GetAsLargeInt();
  // Only an ftLargeint value can fail this test; 3000000000, for example, is reported as out of
  // range instead of being cut to 32 bits.
  if (v < INT32_MIN || v > INT32_MAX) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  return static_cast<Integer>(v);
}

// All integer setters end here, so this is the single place where limits are enforced and the
// native width is chosen.
void TIntegerField::SetAsLargeIntValue(Int64 AValue) {
  Int64 lo = fMinRange, hi = fMaxRange;
  // MinValue and MaxValue count as unset while both are 0; once either is set, both apply. They
  // can only narrow the type's own range: 10 and 100000 on an ftWord field give 10 to 65535.
  if (MinValue != 0 || MaxValue != 0) lo = std::max(lo, MinValue), hi = std::min(hi, MaxValue);
  if (AValue < lo || AValue > hi) RangeError(this, IntToStr(AValue), IntToStr(lo), IntToStr(hi));
  Byte native[8] = {};
  switch (fDataType) {
    case ftSmallint: {
      auto x = static_cast<int16_t>(AValue);
      std::memcpy(native, &x, 2);
      break;
    }
    case ftWord: {
      auto x = static_cast<uint16_t>(AValue);
      std::memcpy(native, &x, 2);
      break;
    }
    case ftLargeint: std::memcpy(native, &AValue, 8); break;
    default: {
      auto x = static_cast<int32_t>(AValue);
      std::memcpy(native, &x, 4);
      break;
    }
  }
  SetData(native);
}

String TIntegerField::GetAsString() {
  if (IsNull()) return String();
  return IntToStr(GetAsLargeInt());
}

// Empty text makes the field null instead of failing as a number. Other text must parse completely
// as a 64-bit integer and then passes the same range check as a direct assignment.
void TIntegerField::SetAsStringValue(const String& AValue) {
  if (AValue.empty()) {
    Clear();
    return;
  }
  Int64 v;
  if (!TryStrToInt64(AValue, v)) throw EConvertError(Format(DBConsts::SInvalidIntegerValue, {AValue, DisplayName()}));
  SetAsLargeIntValue(v);
}

void TIntegerField::SetAsFloatValue(double AValue) {
  // With the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
  double r = std::nearbyint(AValue);  // half to even, as the runtime rounds
  // The bounds lie just inside the Int64 range, so the cast below is defined. The test is written
  // as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(r >= -9.2e18 && r <= 9.2e18)) RangeError(this, FloatToStr(AValue), IntToStr(fMinRange), IntToStr(fMaxRange));
  SetAsLargeIntValue(static_cast<Int64>(r));
}

Variant TIntegerField::GetAsVariant() {
  // Only ftLargeint needs a 64-bit variant; the values of the other types fit an int, including
  // the 65535 of ftWord.
  if (fDataType == ftLargeint) return Variant(GetAsLargeInt());
  return Variant(static_cast<int>(GetAsLargeInt()));
}

void TIntegerField::SetVarValue(const Variant& AValue) { SetAsLargeIntValue(AValue.AsInt64()); }

void TIntegerField::GetText(String& AText, bool ADisplayText) {
  AText.clear();
  if (IsNull()) return;
  // The condition groups as (ADisplayText or no EditFormat), so DisplayFormat also serves for
  // editing when no edit pattern is set.
  const String& pattern = ADisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  Int64 v = GetAsLargeInt();
  // Without a pattern the integer is printed directly; only a pattern takes it through a double.
  AText = pattern.empty() ? IntToStr(v) : FormatFloat(pattern, static_cast<double>(v));
}

// ---------------------------------------------------------------------------
// Floats

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  // This flag makes GetAsVariant return a currency variant and makes GetText use the currency
  // format for display.
  fCurrency = true;
}

TBCDField::TBCDField(TComponent* AOwner) : TFloatField(AOwner) { SetDataType(ftBCD); }

double TFloatField::GetAsFloat() {
  TNativeValue v(this);
  return v.present ? v.As<double>() : 0.0;
}

// Text assignment also ends here, so it meets the same limits. As with integers, the limits are
// off while both are 0.
void TFloatField::SetAsFloatValue(double AValue) {
  if ((MinValue != 0 || MaxValue != 0) && (AValue < MinValue || AValue > MaxValue))
    RangeError(this, FloatToStr(AValue), FloatToStr(MinValue), FloatToStr(MaxValue));
  SetData(&AValue);
}

Integer TFloatField::GetAsInteger() {
  // Rounding comes before the range test, so 2147483647.4 is accepted as 2147483647 while
  // 2147483647.6 rounds up and is refused. NaN fails the negated test as well.
  double r = std::nearbyint(GetAsFloat());
  if (!(r >= INT32_MIN && r <= INT32_MAX)) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  return static_cast<Integer>(r);
}

Int64 TFloatField::GetAsLargeInt() {
  double r = std::nearbyint(GetAsFloat());
  // Uses the same bounds as TIntegerField::SetAsFloatValue, for the same reason: the cast is
  // defined only for values that fit.
  if (!(r >= -9.2e18 && r <= 9.2e18)) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  return static_cast<Int64>(r);
}

String TFloatField::GetAsString() {
  if (IsNull()) return String();
  return FloatToStr(GetAsFloat());
}

// Adds what a number such as 1.5E3 needs beyond the base class's characters. The separator comes
// from the current format settings, not from a fixed point.
bool TFloatField::IsValidChar(WideChar AChar) const {
  return TNumericField::IsValidChar(AChar) || AChar == FormatSettings().DecimalSeparator || AChar == u'E' ||
         AChar == u'e';
}

void TFloatField::SetAsStringValue(const String& AValue) {
  if (AValue.empty()) {
    Clear();
    return;
  }
  double v;
  if (!TryStrToFloat(AValue, v)) throw EConvertError(Format(DBConsts::SInvalidFloatValue, {AValue, DisplayName()}));
  SetAsFloatValue(v);
}

Variant TFloatField::GetAsVariant() { return fCurrency ? Variant::FromCurrency(GetAsFloat()) : Variant(GetAsFloat()); }

// A pattern wins over everything else. Without one, a currency field is shown in currency style,
// but its edit text uses the general format, as for a plain float. Null gives empty text, not "0".
void TFloatField::GetText(String& AText, bool ADisplayText) {
  AText.clear();
  if (IsNull()) return;
  double v = GetAsFloat();
  const String& pattern = ADisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  if (!pattern.empty())
    AText = FormatFloat(pattern, v);
  else if (fCurrency && ADisplayText)
    AText = FloatToStrF(v, TFloatFormat::ffCurrency, Precision, FormatSettings().CurrencyDecimals);
  else
    AText = FloatToStrF(v, TFloatFormat::ffGeneral, Precision, 0);
}

// ---------------------------------------------------------------------------
// Boolean

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// The text is split at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false.
// Without a semicolon the whole text stands for true and the false text is empty.
void TBooleanField::SetDisplayValues(const String& AValue) {
  size_t sep = AValue.find(u';');
  if (sep == String::npos) sep = AValue.size();
  fTrueText = AValue.substr(0, sep);
  fFalseText = sep < AValue.size() ? AValue.substr(sep + 1) : String();
  fDisplayValues = AValue;
}

bool TBooleanField::GetAsBoolean() {
  TNativeValue v(this);
  // The native value is 16 bits wide and any nonzero pattern counts as true, although the setter
  // writes 1. Null reads as false.
  return v.present && v.As<uint16_t>() != 0;
}

void TBooleanField::SetAsBooleanValue(bool AValue) {
  uint16_t native = AValue ? 1 : 0;
  SetData(&native);
}

String TBooleanField::GetAsString() {
  if (IsNull()) return String();
  return GetAsBoolean() ? fTrueText : fFalseText;
}

// The false text is tried first, so input that begins both texts sets false. With "Yes;No", "n"
// gives false, "YE" gives true and "x" is an error.
void TBooleanField::SetAsStringValue(const String& AValue) {
  if (AValue.empty()) {
    Clear();
    return;
  }
  // A text matches when it begins one of the two texts, case aside.
  auto starts = [&](const String& AText) { return AnsiSameText(AText.substr(0, AValue.size()), AValue); };
  if (starts(fFalseText))
    SetAsBooleanValue(false);
  else if (starts(fTrueText))
    SetAsBooleanValue(true);
  else
    DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {AValue, DisplayName()});
}

// ---------------------------------------------------------------------------
// Dates and times

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }

TDateTime TDateTimeField::GetAsDateTime() {
  TNativeValue v(this);
  if (!v.present) return 0;
  // The native layout differs between date, time and date-time columns, so the field's type is
  // passed along. The setter uses the same type, which keeps the two conversions matched.
  return TimeStampToDateTime(NativeToTimeStamp(fDataType, v.bytes.data()));
}

void TDateTimeField::SetAsDateTimeValue(TDateTime AValue) {
  // Infinity and NaN have no day number, so they must be stopped before the conversion to a time
  // stamp.
  if (!std::isfinite(AValue)) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  TTimeStamp ts = DateTimeToTimeStamp(AValue);
  // Day 1 is the first of January of year 1; an earlier date cannot be stored.
  if (ts.Date < 1) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  Byte native[8] = {};
  TimeStampToNative(fDataType, ts, native);
  SetData(native);
}

String TDateTimeField::GetAsString() {
  if (IsNull()) return String();
  TDateTime v = GetAsDateTime();
  // A display format overrides the type's usual form. The null test above is needed because
  // GetAsDateTime returns 0 for null, which would print as a real date.
  if (!DisplayFormat.empty()) return FormatDateTime(DisplayFormat, v);
  switch (fDataType) {
    case ftDate: return DateToStr(v);
    case ftTime: return TimeToStr(v);
    default: return DateTimeToStr(v);
  }
}

void TDateTimeField::SetAsStringValue(const String& AValue) {
  if (AValue.empty()) {
    Clear();
    return;
  }
  // Each type parses only its own form of text, mirroring GetAsString, and the result goes through
  // the checks of SetAsDateTimeValue.
  switch (fDataType) {
    case ftDate: SetAsDateTimeValue(StrToDate(AValue)); break;
    case ftTime: SetAsDateTimeValue(StrToTime(AValue, FormatSettings())); break;
    default: SetAsDateTimeValue(StrToDateTime(AValue)); break;
  }
}

void TDateTimeField::SetVarValue(const Variant& AValue) {
  // The mask strips the flag bits, leaving the base type to compare. String variants are parsed as
  // text; the rest are taken as the numeric day value.
  TVarType t = AValue.VarType() & varTypeMask;
  if (t == varUString || t == varOleStr || t == varString)
    SetAsStringValue(AValue.AsString());
  else
    SetAsDateTimeValue(AValue.AsDouble());
}

// ---------------------------------------------------------------------------
// Bytes

TBytesField::TBytesField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftBytes);
  fSize = 16;
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBytesField(AOwner) { SetDataType(ftVarBytes); }

TBytes TBytesField::GetAsBytes() {
  TNativeValue v(this);
  if (!v.present) return TBytes();
  // Trims the padding that TNativeValue adds to short blocks. The result always has fSize bytes:
  // with size 16, a stored value of 3 bytes comes back with 13 zeros behind it.
  v.bytes.resize(static_cast<size_t>(fSize));
  return v.bytes;
}

void TBytesField::SetAsBytesValue(const TBytes& AValue) {
  TBytes native(static_cast<size_t>(GetDataSize()), 0);
  // Input longer than the block is cut, and shorter input leaves the zero fill in place.
  std::memcpy(native.data(), AValue.data(), std::min(AValue.size(), native.size()));
  SetData(native.data());
}

TBytes TVarBytesField::GetAsBytes() {
  TNativeValue v(this);
  if (!v.present) return TBytes();
  // The block starts with a 16-bit length, followed by the data. The stored length is capped at
  // fSize so that the copy stays within the column's data.
  size_t n = std::min<size_t>(v.As<uint16_t>(), static_cast<size_t>(fSize));
  return TBytes(v.bytes.begin() + 2, v.bytes.begin() + 2 + static_cast<ptrdiff_t>(n));
}

void TVarBytesField::SetAsBytesValue(const TBytes& AValue) {
  TBytes native(static_cast<size_t>(GetDataSize()), 0);
  // The length is cut to fSize before it is written, so prefix and data agree. Five bytes in a
  // field of size 16 give a prefix of 5, then the data, then zeros.
  auto n = static_cast<uint16_t>(std::min(AValue.size(), static_cast<size_t>(fSize)));
  std::memcpy(native.data(), &n, 2);
  std::memcpy(native.data() + 2, AValue.data(), n);
  SetData(native.data());
}

String TBytesField::GetAsString() {
  TBytes b = GetAsBytes();
  return CodePageToString(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), AnsiCodePage);
}

void TBytesField::SetAsStringValue(const String& AValue) {
  RawByteString s = StringToCodePage(AValue, AnsiCodePage);
  SetAsBytesValue(TBytes(s.begin(), s.end()));
}

// An array variant is stored byte for byte; anything else is turned into text and encoded in the
// code page.
void TBytesField::SetVarValue(const Variant& AValue) {
  if (AValue.IsArray())
    SetAsBytesValue(AValue.AsBytes());
  else
    SetAsStringValue(AValue.AsString());
}

// ---------------------------------------------------------------------------
// Variant

TVariantField::TVariantField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftVariant); }

Variant TVariantField::GetAsVariant() {
  // Raw aligned storage, not a Variant, because GetData builds the object in place. When it
  // returns false there is no object here, so nothing may be destroyed.
  alignas(Variant) unsigned char raw[sizeof(Variant)];
  // The dataset constructs a copy of the value in the block.
  if (!GetData(raw)) return Variant::Null();
  auto* v = std::launder(reinterpret_cast<Variant*>(raw));
  Variant r = std::move(*v);
  // The object was constructed by hand in raw storage, so no destructor runs by itself. Without
  // this call, whatever the variant still holds after the move would leak.
  v->~Variant();
  return r;
}

// ---------------------------------------------------------------------------
// Blobs

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) { SetDataType(ftWideMemo); }
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

// While the blob is marked as modified, its own stream decides and an empty blob counts as null.
// Otherwise the base class answers.
bool TBlobField::GetIsNull() {
  if (!fModified) return TField::GetIsNull();
  return BlobSize() == 0;
}

// Opens a read stream just to ask for its size, so each call costs a stream. The field must belong
// to a dataset.
Integer TBlobField::BlobSize() {
  if (!fDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  std::unique_ptr<TStream> s = fDataSet->CreateBlobStream(this, bmRead);
  return s ? static_cast<Integer>(s->Size()) : 0;
}

TBytes TBlobField::GetAsBytes() {
  if (!fDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  return ReadBlob(fDataSet, this);
}

void TBlobField::SetAsBytesValue(const TBytes& AValue) {
  if (!fDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  std::unique_ptr<TStream> s = fDataSet->CreateBlobStream(this, bmWrite);
  // An empty value still opens the write stream; only the write is skipped. The stream is released
  // at the end of the method.
  if (s && !AValue.empty()) s->WriteBuffer(AValue.data(), static_cast<NativeInt>(AValue.size()));
}

// Takes the whole source from its start, whatever its position was, so the stream must support
// Size and SetPosition.
void TBlobField::LoadFromStream(TStream* AStream) {
  TBytes b(static_cast<size_t>(AStream->Size()));
  AStream->SetPosition(0);
  if (!b.empty()) AStream->ReadBuffer(b.data(), static_cast<NativeInt>(b.size()));
  SetAsBytesValue(b);
}

void TBlobField::SaveToStream(TStream* AStream) {
  TBytes b = GetAsBytes();
  if (!b.empty()) AStream->WriteBuffer(b.data(), static_cast<NativeInt>(b.size()));
}

// Does nothing unless the blob was modified. Clearing the flag also sends GetIsNull back to the
// base class.
void TBlobField::FreeBuffers() {
  if (!fModified) return;
  CloseBlobOfDataSet();
  fModified = false;
}

String TBlobField::BytesToText(const TBytes& ABytes) const {
  return CodePageToString(std::string_view(reinterpret_cast<const char*>(ABytes.data()), ABytes.size()), AnsiCodePage);
}

TBytes TBlobField::TextToBytes(const String& AText) const {
  RawByteString s = StringToCodePage(AText, AnsiCodePage);
  return TBytes(s.begin(), s.end());
}

String TWideMemoField::BytesToText(const TBytes& ABytes) const {
  // Two bytes make one character, so an odd last byte is dropped: 5 bytes give 2 characters.
  String r(ABytes.size() / 2, u'\0');
  if (!r.empty()) std::memcpy(r.data(), ABytes.data(), r.size() * 2);  // an empty blob has no data pointer
  return r;
}

// Copies the 16-bit units as they lie in memory, with no code page, so BytesToText restores
// exactly the same text.
TBytes TWideMemoField::TextToBytes(const String& AText) const {
  TBytes r(AText.size() * 2);
  if (!r.empty()) std::memcpy(r.data(), AText.data(), r.size());
  return r;
}

String TBlobField::GetAsString() { return BytesToText(GetAsBytes()); }
void TBlobField::SetAsStringValue(const String& AValue) { SetAsBytesValue(TextToBytes(AValue)); }

Variant TBlobField::GetAsVariant() { return Variant::FromBytes(GetAsBytes()); }

void TBlobField::SetVarValue(const Variant& AValue) {
  if (AValue.IsArray())
    SetAsBytesValue(AValue.AsBytes());
  else
    SetAsStringValue(AValue.AsString());
}

// Letter case tells the two states apart: a null blob shows the type name as FieldTypeName gives
// it, a filled one shows it in capitals.
void TBlobField::GetText(String& AText, bool ADisplayText) {
  // A binary blob shows its kind, not its bytes.
  AText = IsNull() ? u"(" + FieldTypeName(fDataType) + u")" : u"(" + UpperCase(FieldTypeName(fDataType)) + u")";
}

// For display a memo shows only its kind, like any blob; the full content is loaded when the text
// is wanted for editing.
void TMemoField::GetText(String& AText, bool ADisplayText) {
  if (ADisplayText)
    TBlobField::GetText(AText, true);
  else
    AText = GetAsString();
}

// ---------------------------------------------------------------------------
// Nested datasets

// ---------------------------------------------------------------------------
// Object and array fields

String TField::FullName() const { return fParentField ? fParentField->FullName() + u"." + fFieldName : fFieldName; }

// Walks up the chain of parents. A field is not part of itself, which is why SetParentField tests
// that case separately.
bool TField::IsPartOf(const TField* AField) const {
  for (const TObjectField* p = fParentField; p; p = p->ParentField())
    if (p == AField) return true;
  return false;
}

// Moves the field between parents and keeps fParentField and the parents' fFields lists in step.
// All checks come before the first change, so an error leaves the tree as it was.
void TField::SetParentField(TObjectField* AValue) {
  if (AValue == fParentField) return;
  if (AValue) {
    if (AValue == this || AValue->IsPartOf(this))
      DatabaseErrorFmt(DBConsts::SCircularParentField, {DisplayName()}, fDataSet);
    // A field without a dataset is checked against the one its new parent belongs to.
    TDataSet* ds = fDataSet ? fDataSet : AValue->DataSet();
    if (ds) {
      ds->CheckInactive();
      // Names must be unique by full path: moving "City" under "Address" looks for "Address.City".
      // Finding this field itself is no conflict.
      TField* other = ds->FindField(AValue->FullName() + u"." + fFieldName);
      if (other && other != this) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {fFieldName}, ds);
    }
  } else if (fDataSet) {
    fDataSet->CheckInactive();
  }
  // The old parent's list must let go of the field first, or it would appear under two parents.
  if (fParentField) {
    auto& list = fParentField->fFields;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  fParentField = AValue;
  if (AValue) AValue->fFields.push_back(this);
}

TObjectField::~TObjectField() {
  // The list does not own the children, so they live on as top-level fields. Clearing the link
  // keeps FullName and IsPartOf from following a pointer to a destroyed parent.
  for (TField* f : fFields) f->fParentField = nullptr;
}

TField* TObjectField::Fields(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= FieldCount()) DatabaseError(DBConsts::SFieldIndexError, fDataSet);
  return fFields[static_cast<size_t>(AIndex)];
}

// An object field holds no value of its own: it is null when all its children are, and so also
// when it has none.
bool TObjectField::GetIsNull() {
  for (TField* f : fFields)
    if (!f->IsNull()) return false;
  return true;
}

// Joins the children's display texts in list order, for example "(Main St, 12)"; without children
// the result is "()".
String TObjectField::GetAsString() {
  String text = u"(";
  for (size_t i = 0; i < fFields.size(); ++i) {
    if (i) text += u", ";
    text += fFields[i]->DisplayText();
  }
  return text + u")";
}

TADTField::TADTField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftADT); }

TArrayField::TArrayField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftArray); }

TDataSetField::TDataSetField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDataSet); }

// Withdraws the free notification, so the nested dataset does not keep a reference to a destroyed
// field.
TDataSetField::~TDataSetField() { SetNestedDataSet(nullptr); }

// The field refers to the dataset without owning it. The old registration is dropped before the
// pointer changes, and the new dataset is asked to report its destruction.
void TDataSetField::SetNestedDataSet(TDataSet* AValue) {
  if (fNestedDataSet == AValue) return;
  if (fNestedDataSet) fNestedDataSet->RemoveFreeNotification(this);
  fNestedDataSet = AValue;
  if (fNestedDataSet) fNestedDataSet->FreeNotification(this);
}

void TDataSetField::Notification(TComponent* AComponent, TOperation AOperation) {
  TField::Notification(AComponent, AOperation);
  // Clears the pointer directly when the dataset goes away; otherwise later calls would reach a
  // destroyed object.
  if (AOperation == TOperation::opRemove && AComponent == fNestedDataSet) fNestedDataSet = nullptr;
}
