// Helpers of the style engine's tests: bytes of a stream as a hex text, a memory stream
// over given bytes, the pictures the tests draw with, and the comparison of a drawing with
// its golden picture in tests/data/styles (rewritten when NX_UPDATE_GOLDEN is set).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nx/styles/uVclStyles.h"
#include "platform/files/Files.h"
#include "platform/graphics/FrameControls.h"
#include "platform/graphics/Png.h"
#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace styles_test {

using namespace nx_styles;
using nx_graphics::TRasterCanvas;
using nx_graphics::TRecordingCanvas;

// Registers the classes once (every test may need them).
inline void Registered() { RegisterStyleObjectKinds(); }

inline std::string Hex(const void* AData, size_t ACount) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  const auto* p = static_cast<const uint8_t*>(AData);
  for (size_t i = 0; i < ACount; ++i) {
    if (i) text += ' ';
    text += digits[p[i] >> 4];
    text += digits[p[i] & 15];
  }
  return text;
}
inline std::string Hex(TMemoryStream& AStream) { return Hex(AStream.Memory(), size_t(AStream.Size())); }
inline TBytes Bytes(TMemoryStream& AStream) {
  const auto* p = static_cast<const uint8_t*>(AStream.Memory());
  return TBytes(p, p + AStream.Size());
}

inline TBytes Concat(std::initializer_list<TBytes> AParts) {
  TBytes all;
  for (const TBytes& p : AParts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A memory stream holding ABytes, at its start.
inline std::unique_ptr<TBytesStream> StreamOf(const TBytes& ABytes) {
  auto s = std::make_unique<TBytesStream>(ABytes);
  s->SetPosition(0);
  return s;
}

// A component stream of a TSeStyleObject named AName whose Objects block is AObjects.
inline TBytes ParentStream(const String& AName, const TBytes& AObjects) {
  TMemoryStream m;
  TComponentWriter w(m);
  m.WriteBuffer("TPF0", 4);
  w.WriteShortString(u"TSeStyleObject");
  w.WriteShortString(AName);
  w.WriteShortString(u"Objects");
  w.WriteBinary(AObjects.data(), AObjects.size());
  w.WriteNull();
  w.WriteNull();
  return Bytes(m);
}

// A component stream of a TSeStyleObject named AName with one property, whose value AValue
// writes.
inline TBytes OnePropertyStream(const String& AName, const String& AProperty,
                                const std::function<void(TComponentWriter&)>& AValue) {
  TMemoryStream m;
  TComponentWriter w(m);
  m.WriteBuffer("TPF0", 4);
  w.WriteShortString(u"TSeStyleObject");
  w.WriteShortString(AName);
  w.WriteShortString(AProperty);
  AValue(w);
  w.WriteNull();
  w.WriteNull();
  return Bytes(m);
}

// A style-object record: the class name and the component stream with its byte count.
inline TBytes Record(const String& AClass, const TBytes& AStream) {
  TMemoryStream m;
  WriteStyleString(m, AClass);
  const uint32_t size = uint32_t(AStream.size());
  m.WriteBuffer(&size, 4);
  m.WriteBuffer(AStream.data(), NativeInt(AStream.size()));
  return Bytes(m);
}

// The 32-bit header of an Objects block.
inline TBytes Header(uint32_t AValue) {
  return TBytes{uint8_t(AValue), uint8_t(AValue >> 8), uint8_t(AValue >> 16), uint8_t(AValue >> 24)};
}

// A raw pixel 0xAARRGGBB.
constexpr TseColor Raw(int AR, int AG, int AB, int AA = 255) {
  return (TseColor(AA) << 24) | (TseColor(AR) << 16) | (TseColor(AG) << 8) | TseColor(AB);
}

// A 12 x 12 button picture: a dark 1-pixel frame with key-colour corner pixels, a light
// 3-pixel band inside it and a blue-grey centre.
inline std::unique_ptr<TseBitmap> ButtonPicture(const String& AName, TseColor AFace) {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(AName);
  b->SetSize(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
      const bool corner = (x == 0 || x == 11) && (y == 0 || y == 11);
      const bool band = x < 4 || y < 4 || x > 7 || y > 7;
      b->SetPixel(x, y, corner ? kSeKeyPixel : edge ? Raw(40, 60, 90) : band ? Raw(220, 230, 245) : AFace);
    }
  return b;
}

// Compares a drawing with tests/data/styles/<AName>.png; with NX_UPDATE_GOLDEN set the
// picture is written there instead (look at it before committing it).
inline ::testing::AssertionResult MatchesGolden(const TSurface& APicture, const std::string& AName) {
  const std::string file = std::string(NX_TEST_DATA_DIR) + "/styles/" + AName + ".png";
  if (std::getenv("NX_UPDATE_GOLDEN")) {
    nx_graphics::WritePngFile(Utf8ToString(file), APicture);
    return ::testing::AssertionSuccess();
  }
  if (!FileExists(Utf8ToString(file)))
    return ::testing::AssertionFailure() << file << " is missing (run with NX_UPDATE_GOLDEN=1 to make it)";
  static nx_test::TTempFolder folder("styles_golden");
  return graphics_test::SameImage(APicture, nx_graphics::ReadPngFile(Utf8ToString(file)), folder, AName);
}

// A test that makes style objects: the classes registered, the objects without an owner
// freed with the test.
class StyleObjectFixture : public ::testing::Test {
 protected:
  void SetUp() override { Registered(); }
  template <class T = TSeStyleObject>
  T* Make(const String& AName, TSeStyleObject* AOwner = nullptr) {
    T* o = new T(AOwner);
    o->SetName(AName);
    if (!AOwner) fOwned.emplace_back(o);
    return o;
  }
  struct TFree {
    void operator()(TObject* o) const { TObject::Free(o); }
  };
  std::vector<std::unique_ptr<TObject, TFree>> fOwned;
};

}  // namespace styles_test
