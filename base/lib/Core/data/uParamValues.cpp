/*
 * Converts the typed parameter nodes' values to and from other types, text, raw buffers, streams
 * and files. Setters convert their input and overwrite the node's value cell; getters compute from
 * that cell on each call. Text nodes yield 0 when their text does not parse as a number or date,
 * while the numeric nodes raise a range error that names the method and the node. Memo and raw
 * nodes share the stream helpers below, and their file methods merely wrap the stream methods.
 * ReadDataOnly and WriteDataOnly of a class mirror each other, so a change to one needs the same
 * change in the other.
 */
#include "base/lib/Core/data/uParamValues.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/numbers/iZUDBools.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/iZUDStringConvert.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/runtime/DateUtils.h"

#include <cmath>
#include <cstring>

using nx_params::HashText;
using nx_params::PutBytes;

void nx_params::PutBytes(void* AData, Integer ASize, const void* ASource, Integer ASourceSize) {
  // The sizes are signed, so they are tested before the cast: a negative size turned into size_t
  // would become a huge copy length. Bytes of AData beyond the copied count keep their old
  // content.
  if (AData && ASource && ASize > 0 && ASourceSize > 0)
    std::memcpy(AData, ASource, static_cast<size_t>(std::min(ASize, ASourceSize)));
}

// The address identifies the object only within this process and while the object lives, so it
// must not be stored.
Int64 nx_params::IdentityOf(TObject* AValue) { return static_cast<Int64>(reinterpret_cast<intptr_t>(AValue)); }

Int64 nx_params::IdentityOf(const TIntfPtr<IInterface>& AValue) {
  // A nil interface has the identity 0.
  const void* identity = AValue ? static_cast<const void*>(dynamic_cast<const IInterface*>(AValue.get())) : nullptr;
  return static_cast<Int64>(reinterpret_cast<intptr_t>(identity));
}

namespace {

// Built anew for each conversion; nothing is cached here. Text made with these settings has to be
// read back with equal settings.
TFormatSettings ThreadSettings() { return ZUDFormatSettings::New(); }

// The whole stream's bytes, read from position 0.
TBytes WholeStream(TStream* AStream) {
  // Rewinding first makes the result independent of where the caller left the stream. Afterwards
  // the position stands at the end of the data.
  AStream->SetPosition(0);
  Int64 size = AStream->Size();
  TBytes b(static_cast<size_t>(size));
  // ReadBuffer raises when it cannot deliver all the bytes, so a short read never yields a
  // half-filled array.
  if (size > 0) AStream->ReadBuffer(b.data(), static_cast<NativeInt>(size));
  return b;
}

template <class T>
void LoadThroughFile(T& ANode, const String& AFileName) {
  // Other processes may read the file meanwhile but not write to it. The stream closes when f
  // leaves scope, also when loading raises.
  TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
  ANode.LoadDataFromStream(&f);
}

template <class T>
void SaveThroughFile(T& ANode, const String& AFileName) {
  // The node writes through the callback, so opening and closing the file is left to
  // SaveStreamToFile.
  SaveStreamToFile(AFileName, [&](TStream& AFile) { ANode.SaveDataToStream(&AFile); });
}

// The bytes from position 0; the stream is cut behind them.
void ReplaceStream(TStream* AStream, const TBytes& ABytes) {
  AStream->SetPosition(0);
  if (!ABytes.empty()) AStream->WriteBuffer(ABytes.data(), static_cast<NativeInt>(ABytes.size()));
  // Cutting comes after writing: 4 bytes written over a 10-byte stream would otherwise leave 6 old
  // bytes behind them. Empty input reduces the stream to size 0.
  AStream->SetSize(static_cast<Int64>(ABytes.size()));
}

[[noreturn]] void RaiseRange(const char16_t* AMethod, const String& AName, const String& AValueText) {
  throw NxError::CreateFmt(cNxErrParamRange, SNxParamValueOutOfRange, esFatal, {String(AMethod), AName, AValueText});
}

// The double truncated toward zero; 12200 when it does not fit the range.
Int64 CheckedTrunc(double AValue, Int64 AMin, Int64 AMax, const char16_t* AMethod, const String& AName) {
  double t = std::trunc(AValue);
  // The test is negated so that NaN, which fails every comparison, raises too. INT64_MAX has no
  // exact double and converts to 2^63, so the first test would let 2^63 through; the second one
  // stops it. With the 32-bit limits, 2147483647.9 truncates to 2147483647 and passes, while
  // 2147483648.0 raises.
  if (!(t >= static_cast<double>(AMin) && t <= static_cast<double>(AMax)) ||
      (AMax == INT64_MAX && t >= 9223372036854775808.0))
    RaiseRange(AMethod, AName, FloatToStr(AValue, TFormatSettings::Invariant()));
  return static_cast<Int64>(t);
}

// The double rounded to the nearest whole number, ties to even; 12200 outside Int64.
Int64 CheckedRoundEven(double AValue, const char16_t* AMethod, const String& AName) {
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The upper bound below is
  // exclusive because 2^63 itself does not fit Int64; NaN and infinities raise as well.
  double r = std::nearbyint(AValue);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    RaiseRange(AMethod, AName, FloatToStr(AValue, TFormatSettings::Invariant()));
  return static_cast<Int64>(r);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text nodes

bool TNxStringParameter::GetAsBoolean() const { return ZUDBool::ToBool(FValue); }
void TNxStringParameter::SetAsBoolean(bool AValue) { FValue = ZUDBool::ToStr(AValue); }

Currency TNxStringParameter::GetAsCurrency() const {
  // Empty or unreadable text counts as zero, so a caller cannot tell it from a stored zero.
  return FValue.empty() ? Currency{} : ZUDStringConvert::StrToCurrDef(FValue, Currency{});
}
void TNxStringParameter::SetAsCurrency(Currency AValue) { FValue = ZUDStringConvert::CurrToStr(AValue); }

TDateTime TNxStringParameter::GetAsDateTime() const {
  TDateTime v;
  // Text that is no date under the thread's settings reads as 0 and raises nothing.
  return !FValue.empty() && TryStrToDateTime(FValue, v, ThreadSettings()) ? v : 0;
}
void TNxStringParameter::SetAsDateTime(TDateTime AValue) {
  // Zero stands for "no date" and is stored as empty text, which GetAsDateTime turns back into 0.
  FValue = AValue == 0 ? String() : DateTimeToStr(AValue, ThreadSettings());
}

double TNxStringParameter::GetAsFloat() const {
  double v;
  return !FValue.empty() && TryStrToFloat(FValue, v, ThreadSettings()) ? v : 0;
}
void TNxStringParameter::SetAsFloat(double AValue) { FValue = FloatToStr(AValue, ThreadSettings()); }

TGUID TNxStringParameter::GetAsGuid() const { return ZUDGuid::Unpack(FValue); }
void TNxStringParameter::SetAsGuid(const TGUID& AValue) { FValue = ZUDGuid::Pack(AValue); }

// Empty text, text that is no number and numbers beyond 32 bits all give 0.
Integer TNxStringParameter::GetAsInteger() const { return FValue.empty() ? 0 : StrToIntDef(FValue, 0); }
void TNxStringParameter::SetAsInteger(Integer AValue) { FValue = IntToStr(AValue); }
Int64 TNxStringParameter::GetAsInt64() const { return FValue.empty() ? 0 : StrToInt64Def(FValue, 0); }

void TNxStringParameter::SetAsVariant(const Variant& AValue) { FValue = ZUDStringConvert::VarToStr(AValue); }

void TNxStringParameter::GetData(void* AData, Integer ASize) const {
  TBytes b = ZUDStringConvert::BytesOf(FValue);
  // A smaller buffer gets a cut text and no terminator is added: "AB" is 41 00 42 00, so a buffer
  // of 3 bytes receives 41 00 42.
  PutBytes(AData, ASize, b.data(), static_cast<Integer>(b.size()));
}

void TNxStringParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  // ASize counts bytes, not characters. Fewer than 2 bytes hold no UTF-16 unit, so the node stays
  // empty.
  if (!AData || ASize < 2) return;
  TBytes b(static_cast<const Byte*>(AData), static_cast<const Byte*>(AData) + ASize);
  FValue = ZUDStringConvert::StringOf(b);
}

void TNxStringParameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadString(); }
void TNxStringParameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteString(FValue); }

bool TNxStringParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // Only ckAnsi is handled here, as a locale-aware comparison that ignores case; it compares
  // texts, so the other node may be of another class. The other kinds follow the base rule.
  if (ACompareKind == ckAnsi) return AnsiCompareText(GetAsString(), AParam->GetAsString()) == 0;
  return TNxParameter::IsSameValue(AParam, ACompareKind);
}

void TNxStringParameter::HashValue(uint32_t& Hash) const { HashText(Hash, FValue); }

void TNxCustomMemoParameter::LoadDataFromStream(TStream* AStream) {
  FValue = ZUDStringConvert::StringOf(WholeStream(AStream));
}

void TNxCustomMemoParameter::SaveDataToStream(TStream* AStream) {
  ReplaceStream(AStream, ZUDStringConvert::BytesOf(FValue));
}

void TNxCustomMemoParameter::LoadDataFromFile(const String& AFileName) { LoadThroughFile(*this, AFileName); }
void TNxCustomMemoParameter::SaveDataToFile(const String& AFileName) { SaveThroughFile(*this, AFileName); }

// ---------------------------------------------------------------------------
// Integer nodes

void TNxIntegerParameter::ClearData() {
  FValue64 = 0;
  // The flag has to fall with the value, or the cleared node would still report a full 64-bit
  // value.
  FIsFullInt64 = false;
}

Integer TNxIntegerParameter::Value32(const char16_t* AMethod) const {
  // The range matters only under the flag, since SetAsInteger is the sole other way a value gets
  // in. After SetAsFullInt64(5000000000) this raises, while GetAsInt64 still returns the number.
  if (FIsFullInt64 && (FValue64 < INT32_MIN || FValue64 > INT32_MAX))
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamReadAsInteger, esFatal, {String(AMethod), FName, FValue64});
  return static_cast<Integer>(FValue64);
}

Integer TNxIntegerParameter::GetAsInteger() const { return Value32(u"TNxIntegerParameter.GetAsInteger"); }

void TNxIntegerParameter::SetAsInteger(Integer AValue) {
  FValue64 = AValue;
  FIsFullInt64 = false;
}

Int64 TNxIntegerParameter::GetAsInt64() const { return FIsFullInt64 ? FValue64 : static_cast<Integer>(FValue64); }

void TNxIntegerParameter::SetAsInt64(Int64 AValue) {
  // This setter never widens the node: a value beyond 32 bits raises, and the old value stays.
  // Only SetAsFullInt64 stores such a number.
  if (AValue < INT32_MIN || AValue > INT32_MAX)
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamInt64ToInteger, esFatal,
                             {String(u"TNxIntegerParameter.SetAsInt64"), FName, AValue});
  SetAsInteger(static_cast<Integer>(AValue));
}

void TNxIntegerParameter::SetAsFullInt64(Int64 AValue) {
  FValue64 = AValue;
  FIsFullInt64 = true;
}

Currency TNxIntegerParameter::GetAsCurrency() const {
  // The widening to Int64 comes before the multiplication, which could overflow 32 bits.
  return Currency::FromScaled(Int64(Value32(u"TNxIntegerParameter.GetAsCurrency")) * Currency::Scale);
}

void TNxIntegerParameter::SetAsCurrency(Currency AValue) {
  // The fraction is lost, not rounded: 1.99 becomes 1 and -1.99 becomes -1.
  Int64 whole = AValue.Scaled / Currency::Scale;  // truncated toward zero
  if (whole < INT32_MIN || whole > INT32_MAX)
    RaiseRange(u"TNxIntegerParameter.SetAsCurrency", FName, ZUDStringConvert::CurrToStr(AValue));
  SetAsInteger(static_cast<Integer>(whole));
}

double TNxIntegerParameter::GetAsFloat() const { return static_cast<double>(GetAsInt64()); }

void TNxIntegerParameter::SetAsFloat(double AValue) {
  SetAsInteger(static_cast<Integer>(CheckedTrunc(AValue, INT32_MIN, INT32_MAX, u"TNxIntegerParameter.SetAsFloat", FName)));
}

String TNxIntegerParameter::GetAsString() const { return IntToStr(GetAsInt64()); }

void TNxIntegerParameter::SetAsString(const String& AValue) {
  // Empty text means 0, but other text that is no integer raises, unlike in the text node's
  // GetAsInteger.
  SetAsInteger(AValue.empty() ? 0 : StrToInt(AValue));
}

Variant TNxIntegerParameter::GetAsVariant() const {
  // The flag, not the size of the number, picks the variant's type: a full value of 5 still gives
  // a 64-bit variant.
  return FIsFullInt64 ? Variant(static_cast<int64_t>(FValue64)) : Variant(GetAsInteger());
}

bool TNxIntegerParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  auto* other = dynamic_cast<const TNxIntegerParameter*>(AParam);
  if (ACompareKind == ckStructure || !other) return TNxParameter::IsSameValue(AParam, ACompareKind);
  // The flag takes no part, so a full 5 equals a plain 5.
  return GetAsInt64() == other->GetAsInt64();
}
void TNxIntegerParameter::SetAsVariant(const Variant& AValue) { SetAsInteger(AValue.AsInteger()); }

void TNxIntegerParameter::GetData(void* AData, Integer ASize) const {
  // Runs before the copy, so an out-of-range value raises with AData untouched.
  int32_t v = Value32(u"TNxIntegerParameter.GetData");
  Byte b[4];
  // Shifting fixes the low byte first on any machine: 258 gives 02 01 00 00.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<Byte>(uint32_t(v) >> (8 * i));
  PutBytes(AData, ASize, b, 4);
}

void TNxIntegerParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  // Short input is filled up with zeros and not sign-extended: the two bytes FF FF give 65535, not
  // -1.
  Byte b[4] = {0, 0, 0, 0};
  PutBytes(b, 4, AData, ASize);
  SetAsInteger(static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
}

void TNxIntegerParameter::ReadDataOnly(TNxReader* Reader) { SetAsInteger(Reader->ReadInteger()); }

void TNxIntegerParameter::WriteDataOnly(TNxWriter* Writer) {
  // The flag is not streamed; a full value that fits 32 bits comes back as a plain integer.
  Writer->WriteInteger(Value32(u"TNxIntegerParameter.WriteDataOnly"));
}

void TNxIntegerParameter::AssignValue(const TNxParameter* Source) {
  // A full value is taken over with its flag. Any other source goes through its GetAsInteger,
  // which raises if its value does not fit 32 bits.
  auto* src = dynamic_cast<const TNxIntegerParameter*>(Source);
  if (src && src->FIsFullInt64)
    SetAsFullInt64(src->FValue64);
  else
    SetAsInteger(Source->GetAsInteger());
}

void TNxIntegerParameter::ExchangeValue(TNxParameter& AOther) {
  // The reference cast throws std::bad_cast for a node of another class, before either node has
  // changed.
  auto& o = dynamic_cast<TNxIntegerParameter&>(AOther);
  std::swap(FValue64, o.FValue64);
  std::swap(FIsFullInt64, o.FIsFullInt64);
}

void TNxIntegerParameter::HashValue(uint32_t& Hash) const {
  // Only the low 32 bits are hashed, so 5 and 4294967301 hash alike although IsSameValue tells
  // them apart. Equal hashes therefore do not prove equal values.
  int32_t v = static_cast<int32_t>(FValue64);
  Byte b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<Byte>(uint32_t(v) >> (8 * i));
  Hash = NxHashLittle(b, 4, Hash);
}

// ---------------------------------------------------------------------------
// 64-bit nodes

Integer TNxInt64Parameter::GetAsInteger() const {
  // Out-of-range values raise rather than lose their high half.
  if (FValue < INT32_MIN || FValue > INT32_MAX)
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamReadAsInteger, esFatal,
                             {String(u"TNxInt64Parameter.GetAsInteger"), FName, FValue});
  return static_cast<Integer>(FValue);
}

void TNxInt64Parameter::SetAsFloat(double AValue) {
  FValue = CheckedTrunc(AValue, INT64_MIN, INT64_MAX, u"TNxInt64Parameter.SetAsFloat", FName);
}

String TNxInt64Parameter::GetAsString() const { return IntToStr(FValue); }
void TNxInt64Parameter::SetAsString(const String& AValue) { FValue = AValue.empty() ? 0 : StrToInt64(AValue); }

void TNxInt64Parameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadInt64(); }
// Replaces the plain eight-byte stream form of the base class, so it pairs with ReadInt64 and not
// with a raw read.
void TNxInt64Parameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteInteger(FValue); }

// ---------------------------------------------------------------------------
// Float and date-time nodes

Integer TNxDoubleValueParameter::GetAsInteger() const {
  // Drops the fraction: 3.99 gives 3 and -3.99 gives -3. NaN and values outside 32 bits raise.
  return static_cast<Integer>(CheckedTrunc(FValue, INT32_MIN, INT32_MAX, u"GetAsInteger", FName));
}

// Takes no thread settings, so unlike GetAsString the result does not depend on them.
String TNxDoubleValueParameter::GetAsNormalizedString() const { return FloatToStrDot(FValue); }
void TNxDoubleValueParameter::SetAsNormalizedString(const String& AValue) { FValue = StrToFloatDot(AValue); }

Currency TNxFloatParameter::GetAsCurrency() const {
  // Scaling comes first so that rounding acts on the last digit Currency keeps: with a scale of
  // 10000, 1.23456 becomes 12345.6, then 12346, which is 1.2346.
  return Currency::FromScaled(CheckedRoundEven(FValue * Currency::Scale, u"TNxFloatParameter.GetAsCurrency", FName));
}
void TNxFloatParameter::SetAsCurrency(Currency AValue) { FValue = AValue.ToDouble(); }

String TNxFloatParameter::GetAsString() const {
  // NaN and infinities give a fixed text, as does a failed formatting below, so reading the value
  // as text does not raise for them.
  if (!std::isfinite(FValue)) return SNxNotValidParameter;
  try {
    return FloatToStr(FValue, ThreadSettings());
  } catch (const Exception&) {
    return SNxNotValidParameter;
  }
}

void TNxFloatParameter::SetAsString(const String& AValue) { FValue = AValue.empty() ? 0 : StrToFloat(AValue, ThreadSettings()); }

void TNxFloatParameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadFloat(); }
void TNxFloatParameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteFloat(FValue); }

bool TNxFloatParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // Compares the normalized texts of both nodes, not their doubles, so a node of another class can
  // match too.
  if (ACompareKind == ckNormalized) return GetAsNormalizedString() == AParam->GetAsNormalizedString();
  return TNxParameter::IsSameValue(AParam, ACompareKind);
}

String TNxDateTimeParameter::GetAsString() const {
  // Zero means "no date" and shows as empty text, matching the text node's SetAsDateTime.
  if (FValue == 0) return String();
  if (!std::isfinite(FValue)) return SNxNotValidParameter;
  try {
    return DateTimeToStr(FValue, ThreadSettings());
  } catch (const Exception&) {
    return SNxNotValidParameter;
  }
}

void TNxDateTimeParameter::SetAsString(const String& AValue) { FValue = StrToDateTime(AValue, ThreadSettings()); }

// ---------------------------------------------------------------------------
// Currency nodes

void TNxCurrencyParameter::SetAsFloat(double AValue) {
  FValue.Scaled = CheckedRoundEven(AValue * Currency::Scale, u"TNxCurrencyParameter.SetAsFloat", FName);
}

Integer TNxCurrencyParameter::GetAsInteger() const {
  // Truncates toward zero, whereas SetAsFloat rounds to the nearest scaled unit.
  Int64 whole = FValue.Scaled / Currency::Scale;
  if (whole < INT32_MIN || whole > INT32_MAX)
    RaiseRange(u"TNxCurrencyParameter.GetAsInteger", FName, ZUDStringConvert::CurrToStr(FValue));
  return static_cast<Integer>(whole);
}

String TNxCurrencyParameter::GetAsString() const { return ZUDStringConvert::CurrToStr(FValue); }
void TNxCurrencyParameter::SetAsString(const String& AValue) {
  FValue = AValue.empty() ? Currency{} : ZUDStringConvert::StrToCurr(AValue);
}
String TNxCurrencyParameter::GetAsNormalizedString() const { return FloatToStrDot(FValue.ToDouble()); }
// Goes through SetAsFloat to get the same rounding and range check.
void TNxCurrencyParameter::SetAsNormalizedString(const String& AValue) { SetAsFloat(StrToFloatDot(AValue)); }

// ---------------------------------------------------------------------------
// Boolean and GUID nodes

String TNxBooleanParameter::GetAsString() const { return ZUDBool::ToStr(FValue); }
void TNxBooleanParameter::SetAsString(const String& AValue) { FValue = ZUDBool::ToBool(AValue); }
void TNxBooleanParameter::SetAsVariant(const Variant& AValue) { FValue = AValue.AsBoolean(); }

String TNxGuidParameter::GetAsString() const { return ZUDGuid::Pack(FValue); }
void TNxGuidParameter::SetAsString(const String& AValue) { FValue = ZUDGuid::Unpack(AValue); }
void TNxGuidParameter::SetAsVariant(const Variant& AValue) { SetAsString(ZUDStringConvert::VarToStr(AValue)); }

// ---------------------------------------------------------------------------
// Raw nodes

String TNxRawParameter::GetAsString() const {
  // Code page 1250 has one byte per character, so the text is as long as the data.
  return CodePageToString(std::string_view(reinterpret_cast<const char*>(FValue.data()), FValue.size()), 1250);
}

void TNxRawParameter::SetAsString(const String& AValue) {
  RawByteString b = StringToCodePage(AValue, 1250);
  FValue.assign(b.begin(), b.end());
}

String TNxRawParameter::GetAsHex() const { return ZUDBuffer::BinToHex(FValue); }
void TNxRawParameter::SetAsHex(const String& AValue) {
  TBytes b;
  // Decodes into a local array, so the node keeps its old bytes if decoding raises.
  ZUDBuffer::HexToBin(AValue, b);
  FValue = std::move(b);
}

// A variant that is no array empties the node instead of raising.
void TNxRawParameter::SetAsVariant(const Variant& AValue) { FValue = AValue.IsArray() ? AValue.AsBytes() : TBytes(); }

// Growing keeps the old bytes and appends zeros, shrinking cuts the end, and a negative size
// counts as 0.
void TNxRawParameter::SetDataSize(Integer ASize) { FValue.resize(static_cast<size_t>(std::max(ASize, 0))); }

void TNxRawParameter::GetData(void* AData, Integer ASize) const {
  PutBytes(AData, ASize, FValue.data(), static_cast<Integer>(FValue.size()));
}

void TNxRawParameter::CopyData(const void* AData, Integer ASize) {
  // Clearing first means nil data or a size below 1 leaves an empty node. AData must not point
  // into this node's own bytes, which are gone before the copy.
  ClearData();
  if (!AData || ASize <= 0) return;
  auto p = static_cast<const Byte*>(AData);
  FValue.assign(p, p + ASize);
}

void TNxRawParameter::LoadDataFromStream(TStream* AStream) { FValue = WholeStream(AStream); }
void TNxRawParameter::SaveDataToStream(TStream* AStream) { ReplaceStream(AStream, FValue); }

void TNxRawParameter::LoadDataFromFile(const String& AFileName) { LoadThroughFile(*this, AFileName); }
void TNxRawParameter::SaveDataToFile(const String& AFileName) { SaveThroughFile(*this, AFileName); }

void TNxRawParameter::ReadDataOnly(TNxReader* Reader) {
  Integer size = Reader->ReadInteger();
  // The length comes from the stream, so it is checked before it sizes the array. The bytes go to
  // a local array first; a failed read leaves the old value in place.
  Reader->CheckLength(size);
  TBytes b(static_cast<size_t>(size));
  if (size > 0) Reader->Read(b.data(), size);
  FValue = std::move(b);
}

void TNxRawParameter::WriteDataOnly(TNxWriter* Writer) {
  Integer size = static_cast<Integer>(FValue.size());
  // The length goes first because the reader needs it to size its array; an empty node writes just
  // a 0.
  Writer->WriteInteger(size);
  if (size > 0) Writer->Write(FValue.data(), size);
}

void TNxRawParameter::HashValue(uint32_t& Hash) const { Hash = NxHashLittle(FValue.data(), FValue.size(), Hash); }

// ---------------------------------------------------------------------------
// Object and interface nodes

Variant TNxObjectParameter::GetAsVariant() const {
  if (!FValue) return Variant();
  return TARCData::New(FValue, [](TObject*) {});  // the node does not own the object
}

void TNxObjectParameter::SetAsVariant(const Variant& AValue) {
  // Empty and null are tested first because they clear the node. A rejected variant leaves the old
  // reference in place. The node only borrows the object, so whoever owns it must keep it alive
  // while the node refers to it.
  if (AValue.IsEmpty() || AValue.IsNull())
    FValue = nullptr;
  else if (TARCData::IsARCData(AValue))
    FValue = TARCData::ObjectOf(AValue);
  else
    NotSupported();
}
