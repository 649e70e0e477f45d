// The framework's speed button: a window-less button that latches down, works in groups like
// radio buttons (one button of a group down; with AllowAllUp the last one may rise), shows a
// glyph of up to four state pictures (up, disabled, down, latched) or an image of an image
// list, and draws its caption beside the glyph in one of four layouts. Beyond the platform's
// button: the link look (underlined caption in two chosen colours, no face under a style), the
// hot look that shows the pressed glyph (DrawHotAsExclusive), extra DrawText flags for the
// caption with contradictory flags resolved, a transparent 1-pixel border under a loaded
// style, and AdjustContentRect, where descendants narrow the area of glyph and caption.
//
// State pictures are never synthesised: a glyph with fewer pictures than states shows its
// first picture in the missing states, also when disabled. Only an image-list image of a
// disabled button without a DisabledImageIndex is greyed, by our own rule (GreyedImage).
//
// The glyph painter TVCLButtonGlyph cuts the state pictures out of the glyph on demand and
// keeps them in image lists shared by every painter (TVCLGlyphCache, one per process, for
// the GUI thread only).
#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/Themes.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TBitmap;
using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TImageList;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_graphics::TSurface;

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// What of a loaded style a control takes: its font colour, its client and its border.
enum TStyleElement : unsigned { seFont = 1, seClient = 2, seBorder = 4 };
using TStyleElements = unsigned;
constexpr TStyleElements kAllStyleElements = seFont | seClient | seBorder;

// Right-to-left reading of a text (a DrawText flag the canvas does not lay out itself).
constexpr unsigned DT_RTLREADING = 0x20000;

// Sent by a button that went down in a group to every control of its parent: WParam the group
// index, LParam the button (TVCLCustomSpeedButton*).
constexpr Cardinal CM_BUTTONPRESSED = CM_BASE + 24;

// The DrawText flags of a caption with contradictory ones resolved: centred beats right,
// vertically centred beats bottom, word break beats single line.
unsigned ResolveDrawTextFlags(unsigned AFlags);
// The text format of the style interface for DrawText flags.
nx_widgets::TTextFormat DrawTextFlagsToTextFormat(unsigned AFlags);

// The greyed look of a disabled image: each pixel's light value (0.30 R + 0.59 G + 0.11 B)
// moved half way toward white, as grey; the alpha is kept.
TSurface GreyedImage(const TSurface& AImage);

// ---------------------------------------------------------------------------
// The shared glyph lists

// An image list of one picture size whose slots are reused: Used marks the occupied ones.
class TVCLGlyphList : public TImageList {
 public:
  TVCLGlyphList(int AWidth, int AHeight) : TImageList(AWidth, AHeight) {}
  static TVCLGlyphList* CreateSize(int AWidth, int AHeight) { return new TVCLGlyphList(AWidth, AHeight); }

  // Puts AImage (one picture of the list's size) into the first free slot, a new one when
  // none is free; pixels of AMaskColor become see-through (clDefault: the colour of the
  // picture's bottom-left pixel). Answers the slot.
  int AddMasked(const TSurface& AImage, TColor AMaskColor);
  // Frees a used slot (others keep their indexes); an unused one is left alone.
  void Delete(int AIndex);
  int UsedCount() const { return fCount; }
  bool Used(int AIndex) const { return AIndex >= 0 && AIndex < int(fUsed.size()) && fUsed[size_t(AIndex)]; }

 private:
  std::vector<bool> fUsed;
  int fCount = 0;
};

class TVCLGlyphCache {
 public:
  ~TVCLGlyphCache();
  // The list for pictures of AWidth x AHeight, searched from the last list; a new one is
  // appended when none fits.
  TVCLGlyphList* GetList(int AWidth, int AHeight);
  // Frees AList when no slot of it is used any more.
  void ReturnList(TVCLGlyphList* AList);
  bool Empty() const { return fGlyphLists.empty(); }
  int ListCount() const { return int(fGlyphLists.size()); }

  // The process's cache while a painter lives (nil otherwise).
  static TVCLGlyphCache* Instance();

 private:
  std::vector<TVCLGlyphList*> fGlyphLists;
};

// ---------------------------------------------------------------------------
// The glyph painter

// Where glyph and caption go inside the client rectangle.
struct TButtonLayoutResult {
  TPoint GlyphPos;
  TRect TextBounds;
};

class TVCLButtonGlyph {
 public:
  explicit TVCLButtonGlyph(nx_widgets::TControl* AControl);
  ~TVCLButtonGlyph();
  TVCLButtonGlyph(const TVCLButtonGlyph&) = delete;
  TVCLButtonGlyph& operator=(const TVCLButtonGlyph&) = delete;

  // The glyph: state pictures side by side; with tmAuto transparency the bottom-left
  // pixel's colour is see-through in each.
  const TBitmap& Glyph() const { return fOriginal; }
  // Copies the picture; a width that is a whole multiple of the height sets NumGlyphs (the
  // quotient when below 5, else 1).
  void SetGlyph(const TBitmap& AValue);
  void ClearGlyph();
  int NumGlyphs() const { return fNumGlyphs; }
  // Above 4 becomes 4; 0 and below are ignored. A change drops the made pictures.
  void SetNumGlyphs(int AValue);

  // Lays out, draws the glyph for AState and then the caption; answers the caption's
  // rectangle.
  TRect Draw(TCanvas& ACanvas, const TRect& AClient, TPoint AOffset, const String& ACaption, TButtonLayout ALayout,
             int AMargin, int ASpacing, TButtonState AState, bool ATransparent, unsigned ABiDiFlags,
             bool AMouseInControl);
  // The layout alone (measuring the caption on ACanvas).
  TButtonLayoutResult ComputeLayout(TCanvas& ACanvas, const TRect& AClient, TPoint AOffset, const String& ACaption,
                                    TButtonLayout ALayout, int AMargin, int ASpacing, unsigned ABiDiFlags);
  // The state picture's slot in the shared list (made on first use); -1 for an empty glyph.
  int MakeStatePicture(TButtonState AState);
  TVCLGlyphList* GlyphList() const { return fGlyphList; }
  // Drops the made pictures and gives their slots back.
  void Invalidate();

  // Image-list images instead of the glyph (the list is the caller's).
  TImageList* Images() const { return fImages; }
  void SetImages(TImageList* AValue) { fImages = AValue; }
  int ImageIndex = -1, DisabledImageIndex = -1, HotImageIndex = -1, PressedImageIndex = -1,
      SelectedImageIndex = -1;

  // Set by the button before each drawing.
  bool PaintOnGlass = false;
  nx_widgets::TThemedElementDetails ThemeDetails;
  bool ThemesEnabled = false;
  bool ThemeTextColor = true;
  bool DrawAsLink = false;
  TColor DrawAsLinkEnabledColor = nx_graphics::clBlack;
  TColor DrawAsLinkDisabledColor = nx_graphics::clBlack;
  TColor TransparentColor() const { return fTransparentColor; }

  std::function<void()> OnChange;

 private:
  void GlyphChanged();
  void DrawButtonGlyph(TCanvas& ACanvas, TPoint APos, TButtonState AState, bool ATransparent, bool AMouseInControl);
  void DrawButtonText(TCanvas& ACanvas, const String& ACaption, TRect ATextBounds, TButtonState AState,
                      unsigned ABiDiFlags);

  [[maybe_unused]] nx_widgets::TControl* fControl;
  TBitmap fOriginal;
  TVCLGlyphList* fGlyphList = nullptr;
  int fIndexs[4] = {-1, -1, -1, -1};
  TColor fTransparentColor = nx_graphics::clOlive;
  int fNumGlyphs = 1;
  TImageList* fImages = nullptr;
};

// ---------------------------------------------------------------------------
// The speed button

class TVCLCustomSpeedButton : public nx_widgets::TGraphicControl {
 public:
  explicit TVCLCustomSpeedButton(TComponent* AOwner);
  ~TVCLCustomSpeedButton() override;

  bool Down() const { return fDown; }
  void SetDown(bool AValue);
  int GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int AValue);
  bool AllowAllUp() const { return fAllowAllUp; }
  void SetAllowAllUp(bool AValue);
  bool Flat() const { return fFlat; }
  void SetFlat(bool AValue);
  TButtonLayout Layout() const { return fLayout; }
  void SetLayout(TButtonLayout AValue);
  int Spacing() const { return fSpacing; }
  void SetSpacing(int AValue);
  int Margin() const { return fMargin; }
  void SetMargin(int AValue);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool AValue);
  // Not transparent: the control paints its whole rectangle.
  bool Opaque() const { return !fTransparent; }

  const TBitmap& Glyph() const { return fGlyph->Glyph(); }
  void SetGlyph(const TBitmap& AValue);
  // A picture as the glyph (automatic transparency).
  void SetGlyph(const TSurface& AValue);
  int NumGlyphs() const { return fGlyph->NumGlyphs(); }
  void SetNumGlyphs(int AValue);
  TVCLButtonGlyph& GlyphPainter() { return *fGlyph; }

  // The image list is the caller's; the button follows its changes through a change link
  // and lets go of it when the list is freed.
  TImageList* Images() const { return fGlyph->Images(); }
  void SetImages(TImageList* AValue);
  int ImageIndex() const { return fGlyph->ImageIndex; }
  void SetImageIndex(int AValue);
  int HotImageIndex() const { return fGlyph->HotImageIndex; }
  void SetHotImageIndex(int AValue);
  int PressedImageIndex() const { return fGlyph->PressedImageIndex; }
  void SetPressedImageIndex(int AValue);
  int DisabledImageIndex() const { return fGlyph->DisabledImageIndex; }
  void SetDisabledImageIndex(int AValue);
  int SelectedImageIndex() const { return fGlyph->SelectedImageIndex; }
  void SetSelectedImageIndex(int AValue);
  // Image names are kept; the platform's lists carry no names to match them with.
  String ImageName, DisabledImageName, HotImageName, PressedImageName, SelectedImageName;

  unsigned DrawTextFlags() const { return fDrawTextFlags; }
  void SetDrawTextFlags(unsigned AValue);
  bool DrawTransparentBorder() const { return fDrawTransparentBorder; }
  void SetDrawTransparentBorder(bool AValue);
  bool DrawAsLink() const { return fDrawAsLink; }
  void SetDrawAsLink(bool AValue);
  TColor DrawAsLinkEnabledColor() const { return fDrawAsLinkEnabledColor; }
  void SetDrawAsLinkEnabledColor(TColor AValue);
  TColor DrawAsLinkDisabledColor() const { return fDrawAsLinkDisabledColor; }
  void SetDrawAsLinkDisabledColor(TColor AValue);
  bool DrawHotAsExclusive() const { return fDrawHotAsExclusive; }
  void SetDrawHotAsExclusive(bool AValue) { fDrawHotAsExclusive = AValue; }
  TStyleElements StyleElements() const { return fStyleElements; }
  void SetStyleElements(TStyleElements AValue);

  TButtonState State() const { return fState; }
  bool MouseInControl() const { return fMouseInControl; }
  bool Dragging() const { return fDragging; }

  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

  // The buttons alive in the process.
  static int LiveCount();

 protected:
  // Where glyph and caption are laid out: the base takes the whole bounds.
  virtual void AdjustContentRect(TRect& AClient, const TRect& ABounds);
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseUp(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) override;
  // Re-evaluates the hot state of a flat, enabled button from the control under the mouse.
  void UpdateTracking();
  std::unique_ptr<nx_widgets::TControlActionLink> CreateActionLink() override;
  // The action's group index and (with Images) image index.
  void ActionChange(TObject* Sender, bool ACheckDefaults) override;

 private:
  // One of the painter's image indexes: stored, repainted when it changed.
  void SetPainterIndex(int& AField, int AValue);
  void UpdateExclusive();
  void ButtonPressed(int AGroup, TVCLCustomSpeedButton* ASender);
  void MouseEnter();
  void MouseLeave();
  bool Inside(int AX, int AY) const;
  void PaintThemed(TCanvas& ACanvas);
  // DrawTextFlags with the control's right-to-left alignment and reading added.
  unsigned BiDiDrawTextFlags() const;
  void PaintClassic(TCanvas& ACanvas);

  void ImageListChange(nx_graphics::TChangeLink& ALink);

  std::unique_ptr<TVCLButtonGlyph> fGlyph;
  nx_graphics::TChangeLink fImageChangeLink;
  int fGroupIndex = 0;
  bool fDown = false;
  bool fDragging = false;
  bool fAllowAllUp = false;
  TButtonLayout fLayout = blGlyphLeft;
  int fSpacing = 4;
  bool fTransparent = true;
  int fMargin = -1;
  bool fFlat = false;
  bool fMouseInControl = false;
  unsigned fDrawTextFlags = 0;
  bool fDrawTransparentBorder = true;
  bool fDrawAsLink = false;
  TColor fDrawAsLinkEnabledColor = nx_graphics::clBlack;
  TColor fDrawAsLinkDisabledColor = nx_graphics::clBlack;
  bool fDrawHotAsExclusive = false;
  TStyleElements fStyleElements = kAllStyleElements;
  TButtonState fState = bsUp;
};

// The speed button's action link: while the button shows the action's values, Down follows
// the action's Checked, GroupIndex its group index and the button's image index (with
// Images) its ImageIndex. Without Images, an empty glyph takes the action's picture from
// the images of the action's list when the action is set.
class TVCLSpeedButtonActionLink : public nx_widgets::TControlActionLink {
 public:
  explicit TVCLSpeedButtonActionLink(TVCLCustomSpeedButton* AClient);
  void SetLinkedImageIndex(int AValue) { fImageIndex = AValue; }

 protected:
  bool IsCheckedLinked() const override;
  bool IsGroupIndexLinked() const override;
  bool IsImageIndexLinked() const override;
  void SetChecked(bool AValue) override;
  void SetGroupIndex(int AValue) override;
  void SetImageIndex(int AValue) override;

 private:
  TVCLCustomSpeedButton* fClient;
  int fImageIndex = -1;
};

class TVCLSpeedButton : public TVCLCustomSpeedButton {
 public:
  using TVCLCustomSpeedButton::TVCLCustomSpeedButton;
};

// The classic push-button frame (DrawFrameControl's DFCS_BUTTONPUSH): the face in clBtnFace
// and a raised edge, sunken when pushed; ARect shrinks to the inside.
void DrawPushButtonFrame(TCanvas& ACanvas, TRect& ARect, bool APushed);

}  // namespace nx_nvcl
