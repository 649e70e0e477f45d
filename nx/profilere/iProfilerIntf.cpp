#include "nx/profilere/iProfilerIntf.h"

#include "nx/zud/streams/iZUDStream.h"

const char16_t* const SProfilerOwnerNotAssigned = u"Owner není přiřazen.";
const char16_t* const SProfilerCannotFindMethod = u"Cannot find method!";
const char16_t* const SProfilerUnexpectedTag = u"Profiler stream: Unexpected TransmitTag %d Position: %d Data size: %d";
const char16_t* const SProfilerInconsistentData = u"Dáta nie sú konzistentné.";
const char16_t* const SProfilerDataVersion = u"Dáta nie sú konzistentné.";
const char16_t* const SProfilerConsistencyError = u"Profiling data consistency error.";
const char16_t* const SProfilerNotProfileFile = u"Zdá sa, že súbor %s neobsahuje profilovacie údaje.";
const char16_t* const SProfilerAssertion = u"Assertion failure";

namespace {

// The system colours window text and window (indexes 8 and 5 of the drawing layer's
// system-colour table, marked by the high byte $FF): the data view resolves them when it
// paints, so the rows follow the system colours and the active style.
constexpr Integer cWindowTextColor = static_cast<Integer>(0xFF000000u | 8u);
constexpr Integer cWindowColor = static_cast<Integer>(0xFF000000u | 5u);

}  // namespace

void CFxProfilerFunc::CheckDataVersion(TNxProfilerDataVersion AReadDataVersion,
                                       TNxProfilerDataVersion ACurrentDataVersion) {
  if (AReadDataVersion < 1 || AReadDataVersion > ACurrentDataVersion) throw EProfilerDataVersion(SProfilerDataVersion);
}

void CFxProfilerFunc::WriteByte(TStream* AStream, Byte AValue) { AStream->WriteBuffer(&AValue, 1); }

void CFxProfilerFunc::WriteInt32(TStream* AStream, Integer AValue) {
  const uint32_t v = uint32_t(AValue);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  AStream->WriteBuffer(b, 4);
}

void CFxProfilerFunc::WriteInt64(TStream* AStream, Int64 AValue) {
  const uint64_t v = uint64_t(AValue);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
  AStream->WriteBuffer(b, 8);
}

void CFxProfilerFunc::WriteUTF8(TStream* AStream, const String& AText) { TStreamHelper::WriteUTF8String(*AStream, AText); }

Byte CFxProfilerFunc::ReadByte(TStream* AStream) {
  Byte b = 0;
  AStream->ReadBuffer(&b, 1);
  return b;
}

Integer CFxProfilerFunc::ReadInt32(TStream* AStream) {
  uint8_t b[4];
  AStream->ReadBuffer(b, 4);
  return Integer(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

Int64 CFxProfilerFunc::ReadInt64(TStream* AStream) {
  uint8_t b[8];
  AStream->ReadBuffer(b, 8);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return Int64(v);
}

// The helper reads long texts piece by piece, so a crafted count fails at the end of
// the stream instead of allocating it.
String CFxProfilerFunc::ReadUTF8(TStream* AStream) { return TStreamHelper::ReadUTF8String(*AStream); }

// ---------------------------------------------------------------------------
// TNxProfilerArea

TNxProfilerArea::TNxProfilerArea(const String& AArea, const String& AFullAreaName)
    : fArea(AArea), fFullAreaName(AFullAreaName) {
  NX_ASSERT(!AArea.empty(), u"Area is not defined.");
}

String TNxProfilerArea::GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) {
  return ACallData->GetClass();
}

String TNxProfilerArea::GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) {
  return ACallData->GetMethod();
}

Integer TNxProfilerArea::GetFontColor() { return cWindowTextColor; }

Integer TNxProfilerArea::GetBackgroundColor() { return cWindowColor; }

void TNxProfilerArea::Initialize() {
  if (fInitialized) return;
  DoInitialize();
  fInitialized = true;
}
