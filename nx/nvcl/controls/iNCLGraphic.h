// NCLGraphic: a picture's format told from its first bytes or from the name of its graphic
// class, and a new graphic object of that format (optionally loaded from the stream).
#pragma once

#include "platform/graphics/Pictures.h"

#include <memory>

class NCLGraphic {
 public:
  NCLGraphic() = delete;
  enum TGraphicType { gtUnknown, gtGif, gtBmp, gtJpg, gtPng, gtIco, gtEmf };

  // Each compares its signature at its position; a shorter stream answers False. The
  // stream's position is restored, also on failure.
  static bool IsItGif(TStream* AStream);
  static bool IsItBmp(TStream* AStream);
  static bool IsItJpg(TStream* AStream);
  static bool IsItPng(TStream* AStream);  // "PNG" at position 1
  static bool IsItIco(TStream* AStream);
  static bool IsItEmf(TStream* AStream);
  static bool IsItIco(const TBytes& AData);
  static bool IsItImage(TStream* AStream);
  static TGraphicType GetImageGraphicType(TStream* AStream);

  // Graphic class names, compared case-sensitively.
  static bool IsItGif(const String& AClassName);
  static bool IsItBmp(const String& AClassName);
  static bool IsItJpg(const String& AClassName);
  static bool IsItPng(const String& AClassName);
  static bool IsItIco(const String& AClassName);
  static bool IsItEmf(const String& AClassName);
  static TGraphicType GetImageGraphicType(const String& AClassName);

  // A new, empty graphic; nil for gtUnknown.
  static std::unique_ptr<nx_graphics::TGraphic> NewGraphic(TGraphicType AGraphicType);
  static std::unique_ptr<nx_graphics::TGraphic> NewGraphic(const String& AClassName);
  // The graphic of the stream's format, loaded from position 0 when ALoadFromStream; nil
  // when the format is not recognised. The stream's position is restored in every case,
  // also when loading fails.
  static std::unique_ptr<nx_graphics::TGraphic> NewGraphic(TStream* AStream, bool ALoadFromStream);

 private:
  template <class T>
  static TGraphicType FirstType(const T& AWhat);
};
