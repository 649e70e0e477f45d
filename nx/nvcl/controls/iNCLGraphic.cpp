/*
 * Tells a picture's format from the signature bytes of a stream or from the class name of a
 * graphic, and creates an empty or loaded graphic of that format. Both routes run through
 * FirstType, where the argument's type selects the stream tests or the name tests, and both end in
 * the one switch that maps a format to a class. No state is kept between calls.
 */
#include "nx/nvcl/controls/iNCLGraphic.h"

#include <cstring>

#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/zud/streams/iZUDStream.h"

using namespace nx_graphics;

namespace {

// The sizes are compared first because std::equal runs over the bytes that were read: without that
// test an empty read would match every signature.
bool Matches(TStream* AStream, Int64 APosition, std::initializer_list<uint8_t> ASignature) {
  NX_ASSERT(AStream != nullptr, u"NCLGraphic: no stream");
  const TBytes read = ZUDStream::ReadBytes(AStream, APosition, static_cast<Integer>(ASignature.size()), false);
  return read.size() == ASignature.size() && std::equal(read.begin(), read.end(), ASignature.begin());
}

}  // namespace

// The first test that holds, in the order GIF, BMP, JPG, PNG, ICO, EMF.
template <class T>
NCLGraphic::TGraphicType NCLGraphic::FirstType(const T& AWhat) {
  // No two stream signatures can hold at once: byte 1 is 49, 4D, D8 or 50 for the first four, and
  // ICO and EMF, which share 00 there, differ in byte 0. A new signature that overlaps one of
  // these would make the order matter.
  if (IsItGif(AWhat)) return gtGif;
  if (IsItBmp(AWhat)) return gtBmp;
  if (IsItJpg(AWhat)) return gtJpg;
  if (IsItPng(AWhat)) return gtPng;
  if (IsItIco(AWhat)) return gtIco;
  if (IsItEmf(AWhat)) return gtEmf;
  return gtUnknown;
}

bool NCLGraphic::IsItGif(TStream* AStream) { return Matches(AStream, 0, {0x47, 0x49, 0x46, 0x38}); }
bool NCLGraphic::IsItBmp(TStream* AStream) { return Matches(AStream, 0, {0x42, 0x4D}); }
bool NCLGraphic::IsItJpg(TStream* AStream) { return Matches(AStream, 0, {0xFF, 0xD8}); }
bool NCLGraphic::IsItPng(TStream* AStream) { return Matches(AStream, 1, {0x50, 0x4E, 0x47}); }
bool NCLGraphic::IsItIco(TStream* AStream) { return Matches(AStream, 0, {0x00, 0x00, 0x01, 0x00}); }
bool NCLGraphic::IsItEmf(TStream* AStream) { return Matches(AStream, 0, {0x01, 0x00}); }

bool NCLGraphic::IsItIco(const TBytes& AData) {
  return AData.size() >= 4 && AData[0] == 0 && AData[1] == 0 && AData[2] == 1 && AData[3] == 0;
}

bool NCLGraphic::IsItImage(TStream* AStream) { return GetImageGraphicType(AStream) != gtUnknown; }

NCLGraphic::TGraphicType NCLGraphic::GetImageGraphicType(TStream* AStream) { return FirstType(AStream); }

bool NCLGraphic::IsItGif(const String& AClassName) { return AClassName == u"TGIFImage"; }
bool NCLGraphic::IsItBmp(const String& AClassName) { return AClassName == u"TBitmap"; }
bool NCLGraphic::IsItJpg(const String& AClassName) {
  return AClassName == u"TJPEGImage" || AClassName == u"TNxGDIPPicture";
}
bool NCLGraphic::IsItPng(const String& AClassName) { return AClassName == u"TPNGImage"; }
bool NCLGraphic::IsItIco(const String& AClassName) { return AClassName == u"TIcon"; }
bool NCLGraphic::IsItEmf(const String& AClassName) { return AClassName == u"TMetafile"; }

NCLGraphic::TGraphicType NCLGraphic::GetImageGraphicType(const String& AClassName) { return FirstType(AClassName); }

std::unique_ptr<TGraphic> NCLGraphic::NewGraphic(TGraphicType AGraphicType) {
  switch (AGraphicType) {
    case gtGif: return std::make_unique<TGIFImage>();
    case gtBmp: return std::make_unique<TBitmap>();
    case gtJpg: return std::make_unique<TNxGDIPPicture>();
    case gtPng: return std::make_unique<TPNGImage>();
    case gtIco: return std::make_unique<TIcon>();
    case gtEmf: return std::make_unique<TMetafile>();
    default: return nullptr;
  }
}

// The name is reduced to a format first, so the class created can differ from the one named:
// u"TJPEGImage" gives gtJpg and so a TNxGDIPPicture.
std::unique_ptr<TGraphic> NCLGraphic::NewGraphic(const String& AClassName) {
  return NewGraphic(GetImageGraphicType(AClassName));
}

std::unique_ptr<TGraphic> NCLGraphic::NewGraphic(TStream* AStream, bool ALoadFromStream) {
  NX_ASSERT(AStream != nullptr, u"NCLGraphic.NewGraphic: no stream");
  const Int64 saved = AStream->Position();
  std::unique_ptr<TGraphic> graphic = NewGraphic(GetImageGraphicType(AStream));
  if (!graphic) return nullptr;
  try {
    AStream->SetPosition(0);
    if (ALoadFromStream) graphic->LoadFromStream(*AStream);
  } catch (...) {
    // The caller's position is put back before the exception goes on; the half-loaded graphic is
    // freed by its unique_ptr.
    AStream->SetPosition(saved);
    throw;
  }
  AStream->SetPosition(saved);
  return graphic;
}
