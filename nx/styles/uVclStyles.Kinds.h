// The ten kinds of style objects a style file holds beside the base object: pictures cut
// from the style's images (nine-slice drawing with tile styles, scaled for the screen's
// resolution), fonts and colours per state, window system buttons, a design-time link
// placeholder and a rolling panel. Each keeps the base's stored properties and adds its own
// after them; every substitution a drawing makes (colour, font, picture) is undone when the
// drawing ends, also when it fails.
#pragma once

#include "nx/styles/uVclStyles.Objects.h"

namespace nx_styles {

enum TscTileStyle : Byte {
  tsTile,
  tsStretch,
  tsCenter,
  tsVertCenterStretch,
  tsVertCenterTile,
  tsHorzCenterStretch,
  tsHorzCenterTile
};
enum TSeButtonState : Byte { sbsNormal, sbsHover, sbsDown };
enum TSeRollKind : Byte { rkLeft, rkTop, rkRight, rkBottom };

PTypeInfo TypeInfoTileStyle();
PTypeInfo TypeInfoSeAction();
PTypeInfo TypeInfoRollKind();

class TSeActiveObject : public TSeStyleObject {
 public:
  explicit TSeActiveObject(TComponent* AOwner = nullptr);
  TColor ActiveColor() const { return fActiveColor; }
  void SetActiveColor(TColor AValue) { fActiveColor = AValue; }
  TFont& ActiveFont() const { return *fActiveFont; }
  TFont& DisabledFont() const { return *fDisabledFont; }
  void Assign(TComponent* ASource) override;
  TFont& CurrentFont() override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  void SetCharset(Byte ACharset) override;

 private:
  TColor fActiveColor = 0;
  std::unique_ptr<TFont> fActiveFont, fDisabledFont;
};

class TSeBitmapObject : public TSeStyleObject {
 public:
  explicit TSeBitmapObject(TComponent* AOwner = nullptr);
  ~TSeBitmapObject() override;
  TseBitmapLink& Bitmap() const { return *fBitmap; }
  void SetBitmap(const TseBitmapLink& AValue) { fBitmap->Assign(AValue); }
  TscTileStyle TileStyle() const { return fTileStyle; }
  void SetTileStyle(TscTileStyle AValue) { fTileStyle = AValue; }
  TscTileStyle BorderTileStyle() const { return fBorderTileStyle; }
  void SetBorderTileStyle(TscTileStyle AValue) { fBorderTileStyle = AValue; }
  bool MaskedBorder() const { return fMaskedBorder; }
  void SetMaskedBorder(bool AValue) { fMaskedBorder = AValue; }
  bool MaskedAngles() const { return fMaskedAngles; }
  void SetMaskedAngles(bool AValue) { fMaskedAngles = AValue; }

  void Assign(TComponent* ASource) override;
  // Replaces each stored link the style's picture list resolves by the list's link and
  // checks its masking inside the margins.
  void AfterLoad() override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  void SafeDraw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  // The pixels the object draws (not the key colour), or its bounds for skClient and
  // unmasked objects.
  std::optional<TRegion> CreateRegion() override;

 protected:
  // Resolves one stored link through the picture list.
  void ResolveLink(std::unique_ptr<TseBitmapLink>& ALink);
  // Draws the variant of this object for ADPI when there is one of a fitting class.
  bool DrawDPIVariant(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  // Whether a variant found by name may draw for this object.
  virtual bool IsVariantClass(TSeStyleObject* AObject) const;
  // Hands the variant what it needs to draw as this object; and back afterwards.
  virtual void PrepareVariant(TSeStyleObject& AVariant);
  virtual void FinishVariant(TSeStyleObject& AVariant) {}
  // The picture drawing with the link in use (the nine slices, or the whole picture), then
  // the text, the layout and the children.
  void DrawBitmap(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  void DrawBitmapWhole(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);
  void DrawBitmapPart(TCanvas& ACanvas, const TseBitmapLink& ALink, bool AScaled, const TRect& ASrc, const TRect& ADst,
                      TscTileStyle ATileStyle, bool AMasked);
  bool ScalesCentreStrip() const;

  std::unique_ptr<TseBitmapLink> fBitmap;
  // The link the drawing uses: fBitmap, or for one drawing a state's link.
  TseBitmapLink* fDrawLink = nullptr;
  TscTileStyle fTileStyle = tsTile;
  TscTileStyle fBorderTileStyle = tsTile;
  bool fMaskedBorder = true;
  bool fMaskedAngles = true;
};

class TSeActiveBitmap : public TSeBitmapObject {
 public:
  explicit TSeActiveBitmap(TComponent* AOwner = nullptr);
  TseBitmapLink& ActiveBitmap() const { return *fActiveBitmap; }
  TFont& ActiveFont() const { return *fActiveFont; }
  void Assign(TComponent* ASource) override;
  TFont& CurrentFont() override;
  void AfterLoad() override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  void SetCharset(Byte ACharset) override;

 protected:
  bool IsVariantClass(TSeStyleObject* AObject) const override;
  // The drawing of an active bitmap without the variant look-up.
  void DrawActive(TCanvas& ACanvas, const TRect& AClipRect, int ADPI);

  std::unique_ptr<TseBitmapLink> fActiveBitmap;
  std::unique_ptr<TFont> fActiveFont;
};

class TSeSystemButton : public TSeActiveBitmap {
 public:
  explicit TSeSystemButton(TComponent* AOwner = nullptr);
  TSeAction Action() const { return fAction; }
  void SetAction(TSeAction AValue) { fAction = AValue; }
  TseBitmapLink& BitmapHot() const { return *fBitmapHot; }
  TseBitmapLink& BitmapPressed() const { return *fBitmapPressed; }
  TSeButtonState ButtonState() const { return fButtonState; }
  void SetButtonState(TSeButtonState AValue) { fButtonState = AValue; }

  void Assign(TComponent* ASource) override;
  void AfterLoad() override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  // The window states show the button, and hide it again in the states its action has no
  // use in.
  void ApplyState(TSeState AValue) override;
  // Visible when the window shows the button of its action.
  void ApplySysButtons(TSeWindowButtons AValue) override;

 protected:
  bool IsVariantClass(TSeStyleObject* AObject) const override;
  void PrepareVariant(TSeStyleObject& AVariant) override;
  void FinishVariant(TSeStyleObject& AVariant) override;
  void ApplyChildState(TSeState AValue);

 private:
  TSeAction fAction = sbaNone;
  std::unique_ptr<TseBitmapLink> fBitmapPressed, fBitmapHot;
  TSeButtonState fButtonState = sbsNormal;
  TSeAction fVariantAction = sbaNone;
};

class TSeButtonObject : public TSeBitmapObject {
 public:
  explicit TSeButtonObject(TComponent* AOwner = nullptr);
  TseBitmapLink& BitmapFocused() const { return *fBitmapFocused; }
  TseBitmapLink& BitmapHot() const { return *fBitmapHot; }
  TseBitmapLink& BitmapPressed() const { return *fBitmapPressed; }
  TseBitmapLink& BitmapDisabled() const { return *fBitmapDisabled; }
  void Assign(TComponent* ASource) override;
  void AfterLoad() override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;

 protected:
  bool IsVariantClass(TSeStyleObject* AObject) const override;

 private:
  std::unique_ptr<TseBitmapLink> fBitmapFocused, fBitmapHot, fBitmapPressed, fBitmapDisabled;
};

class TSeTextObject : public TSeStyleObject {
 public:
  explicit TSeTextObject(TComponent* AOwner = nullptr);
  TFont& FontHot() const { return *fFontHot; }
  TFont& FontFocused() const { return *fFontFocused; }
  TFont& FontPressed() const { return *fFontPressed; }
  TFont& FontDisabled() const { return *fFontDisabled; }
  void Assign(TComponent* ASource) override;
  TFont& CurrentFont() override;
  // Drawn unscaled, children included, whatever the resolution.
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;
  void SetCharset(Byte ACharset) override;

 private:
  // The font of a control state; nil for the other states.
  TFont* StateFont() const;
  std::unique_ptr<TFont> fFontHot, fFontFocused, fFontPressed, fFontDisabled;
};

class TSeLinkStyleObject : public TSeStyleObject {
 public:
  using TSeStyleObject::TSeStyleObject;
  const String& LinkControl() const { return fLinkControl; }
  void SetLinkControl(const String& AValue) { fLinkControl = AValue; }
  void Assign(TComponent* ASource) override;
  // Only in the design state: a white box with a black frame and the link's name.
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;

 private:
  String fLinkControl;
};

class TSeActiveStyleObject : public TSeStyleObject {
 public:
  explicit TSeActiveStyleObject(TComponent* AOwner = nullptr);
  TColor ActiveColor() const { return fActiveColor; }
  void SetActiveColor(TColor AValue) { fActiveColor = AValue; }
  TFont& ActiveFont() const { return *fActiveFont; }
  void Assign(TComponent* ASource) override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;

 private:
  TColor fActiveColor = 0;
  std::unique_ptr<TFont> fActiveFont;
};

class TSeColorButtonObject : public TSeStyleObject {
 public:
  explicit TSeColorButtonObject(TComponent* AOwner = nullptr);
  TColor HotColor() const { return fHotColor; }
  TColor PressedColor() const { return fPressedColor; }
  TColor FocusedColor() const { return fFocusedColor; }
  TColor DisabledColor() const { return fDisabledColor; }
  void SetHotColor(TColor AValue) { fHotColor = AValue; }
  void SetPressedColor(TColor AValue) { fPressedColor = AValue; }
  void SetFocusedColor(TColor AValue) { fFocusedColor = AValue; }
  void SetDisabledColor(TColor AValue) { fDisabledColor = AValue; }
  TFont& HotFont() const { return *fHotFont; }
  TFont& PressedFont() const { return *fPressedFont; }
  TFont& FocusedFont() const { return *fFocusedFont; }
  TFont& DisabledFont() const { return *fDisabledFont; }
  void Assign(TComponent* ASource) override;
  void Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) override;

 private:
  TColor fHotColor = 0, fPressedColor = 0, fFocusedColor = 0, fDisabledColor = 0;
  std::unique_ptr<TFont> fHotFont, fPressedFont, fDisabledFont, fFocusedFont;
};

class TSeRollPanelObject : public TSeStyleObject {
 public:
  using TSeStyleObject::TSeStyleObject;
  int RollValue() const { return fRollValue; }
  void SetRollValue(int AValue) { fRollValue = SeCoordinate(AValue); }
  TSeRollKind RollKind() const { return fRollKind; }
  void SetRollKind(TSeRollKind AValue) { fRollKind = AValue; }
  void Assign(TComponent* ASource) override;
  // Rolls the panel to RollValue, or back to its size before; one step each.
  void Roll();

 private:
  void RefreshOwner();
  int fRollValue = 0;
  TSeRollKind fRollKind = rkLeft;
  int fOldValue = 0;
};

}  // namespace nx_styles
