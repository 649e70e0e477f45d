// The style services of a loaded style (TNVclCustomStyle): what the window layer's style
// manager asks the active style, answered from one TSeStyle. A themed value becomes element
// details with the engine's own part numbers (the table below, shared with the drawing of
// uVclStyles.Elements.cpp, the element services and the brand style); the queries answer
// colours, fonts, sizes, content rectangles, regions and margins; the drawing hands every
// part to the style's drawing interface. Seventeen elements are answered by element
// services (uVclStyles.ElementServices) instead.
//
// Part numbers: button 1 push, 2 radio, 3 check, 4 group box, 218 command-link glyph;
// combo box 5 drop-down button, 219 frame; edit 11 text, 12 caret, 219 border; header 0
// whole, 13 item, 14 left item, 15 right item, 16 sort arrow; page 0; progress 49-52; rebar
// 0, 17-21; scroll bar 29 arrow (State 201-216: button and state), 30-38; spin 25-28;
// status 0, 22-24; tab 39-48; track bar 53-62; window 0 client, 77-82 captions, 83-88
// frames, 89-100 buttons, 101-114 scroll parts, dialog, sizing templates and frame.
// Part 0 also means the style has nothing for the value.
#pragma once

#include "nx/styles/uVclStyles.Style.h"
#include "platform/widgets/kernel/Themes.h"

#include <array>

namespace nx_styles {

using nx_widgets::TCustomElementServices;
using nx_widgets::TElementColor;
using nx_widgets::TElementMargin;
using nx_widgets::TElementMargins;
using nx_widgets::TElementSize;
using nx_widgets::TStyleTextOptions;
using nx_widgets::TTextFormat;
using nx_widgets::TThemedElement;
using nx_widgets::TThemedElementDetails;

// Saves a canvas's font, pen and brush and puts them back (a canvas over a device context
// whose selected objects are restored when it is released).
class TCanvasStateScope {
 public:
  explicit TCanvasStateScope(TCanvas& ACanvas)
      : fCanvas(ACanvas), fFont(ACanvas.Font), fPen(ACanvas.Pen), fBrush(ACanvas.Brush) {}
  ~TCanvasStateScope() {
    fCanvas.Font = fFont;
    fCanvas.Pen = fPen;
    fCanvas.Brush = fBrush;
  }
  TCanvasStateScope(const TCanvasStateScope&) = delete;
  TCanvasStateScope& operator=(const TCanvasStateScope&) = delete;

 private:
  TCanvas& fCanvas;
  nx_graphics::TFont fFont;
  nx_graphics::TPen fPen;
  nx_graphics::TBrush fBrush;
};

class TNVclCustomStyle : public nx_widgets::TCustomStyleServices {
 public:
  TNVclCustomStyle();
  ~TNVclCustomStyle() override;

  // The loaded style.
  TSeStyle& Source() const { return *fSource; }
  // The element services of an element; nil for the elements the style answers itself.
  TCustomElementServices* CustomElements(TThemedElement AElement) const { return fCustomElements[AElement]; }

  // ---- queries
  TColor ColorToRGB(TColor AColor, const TThemedElementDetails* ADetails = nullptr) override;
  bool DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ABoundingRect,
                               TRect& AContentRect, int ADPI) override;
  bool GetElementColor(const TThemedElementDetails& ADetails, TElementColor AElementColor, TColor& AColor) override;
  bool GetElementMargins(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                         TElementMargin AElementMargin, TElementMargins& AMargins, int ADPI) override;
  bool GetElementRegion(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                        std::optional<TRegion>& ARegion) override;
  bool GetElementSize(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                      TElementSize AElementSize, TSize& ASize, int ADPI) override;
  TColor GetStyleColor(nx_widgets::TStyleColor AColor) override;
  TColor GetStyleFontColor(nx_widgets::TStyleFont AFont) override;
  TColor GetSystemColor(TColor AColor) override;
  bool GetTextExtent(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AText, TTextFormat AFlags,
                     const TRect* ABoundingRect, TRect& AExtentRect) override;
  bool HasTransparentParts(const TThemedElementDetails& ADetails) override;
  bool HasElementFixedPosition(const TThemedElementDetails& ADetails) override;
  bool Available() const override;
  bool Enabled() const override;
  String Name() const override;
  nx_widgets::TStyleFlags Flags() const override { return nx_widgets::sfHandleMessages; }
  void SaveToStream(TStream& AStream) override;

  // 13 bytes from the stream's position equal a style signature; with AStyleInfo the rest
  // of the stream, inflated, gives name, version, author, e-mail and address.
  static bool IsValidStyle(TStream& AStream, nx_widgets::TStyleInfo* AStyleInfo = nullptr);
  // A new style of this class loaded from the stream; nil when nothing loads.
  static std::unique_ptr<TNVclCustomStyle> LoadFromStream(TStream& AStream);

  // ---- element details (the pass-through elements keep the base's ordinal details)
  using nx_widgets::TCustomStyleServices::GetElementDetails;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedButton ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedComboBox ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedEdit ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedHeader ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedProgress ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedRebar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedScrollBar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedSpin ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedStatus ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTab ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTrackBar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedWindow ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedListview ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTreeview ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedPage ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedClock ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedDatePicker ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedExplorerBar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedFlyOut ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedLink ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedMenuBand ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedMonthCal ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedNavigation ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedStartPanel ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTaskBand ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTaskBar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTaskDialog ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTextStyle ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedToolTip ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedTrayNotify ADetail) override;

  // ---- drawing (uVclStyles.Elements.cpp)
  bool DrawEdge(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, nx_widgets::TElementEdges AEdges,
                nx_widgets::TElementEdgeFlags AFlags, TRect* AContentRect = nullptr) override;
  bool DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, const TRect* AClipRect,
                     int ADPI) override;
  bool DrawIcon(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                const nx_graphics::TImageList* AImages, int AIndex) override;
  bool DrawParentBackground(HWND AWindow, TCanvas& ATarget, const TThemedElementDetails* ADetails,
                            bool AOnlyIfTransparent, const TRect* ABounds = nullptr) override;
  bool DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR, TTextFormat AFlags,
                  const TStyleTextOptions& AOptions, int ADPI) override;
  void PaintBorder(nx_widgets::TWinControl* AControl, bool AEraseLRCorner) override;

 protected:
  std::unique_ptr<TSeStyle> fSource;

 private:
  // The text of an element drawn by the style (no element services).
  bool DrawStyleElementText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, const TRect& AR,
                            unsigned AFlags, const TStyleTextOptions& AOptions, int ADPI);
  // The window family of DoDrawElement.
  void DrawWindowPart(TCanvas& ACanvas, const TThemedElementDetails& ADetails, const TRect& AR, int ADPI);
  // The size of a check or radio box part (ALookedBack: the checked-normal fallback was taken).
  bool CheckSize(const TThemedElementDetails& ADetails, TSize& ASize, int ADPI, bool ALookedBack);

  std::array<TCustomElementServices*, nx_widgets::kThemedElementCount> fCustomElements{};
};

// Whether the style has a working copy with at least one object.
bool HasLoadedStyle(const TNVclCustomStyle* AStyle);
// The object AElementName inside the top-level object AControlName; nil without a style.
TSeStyleObject* FindStyleElementObject(const TNVclCustomStyle* AStyle, const String& AControlName,
                                       const String& AElementName);
// Draws that object on ADC placed on AR in AState (passed to its children); false when the
// object is missing. The bitmap variant leaves the state alone.
bool PaintStyleElementObject(const TNVclCustomStyle* AStyle, TCanvas& ADC, const TRect& AR, const TRect* AClipRect,
                             const String& AControlName, const String& AElementName, TSeState AState, int ADPI);
bool PaintStyleBitmapObject(const TNVclCustomStyle* AStyle, TCanvas& ADC, const TRect& AR, const TRect* AClipRect,
                            const String& AControlName, const String& AElementName, int ADPI);

// The engine's start and stop: the style-object classes registered (the registry, the
// published-property tables and the picture-link class stay for the process, as they hold
// nothing a style loads), and the stores released.
void RegisterStyleEngineKinds();
void ReleaseStyleEngineStores();

// The present-button set of the content rectangles of caption buttons (module-wide).
TSeWindowButtons PresentWindowButtons();
void SetPresentWindowButtons(TSeWindowButtons AButtons);

}  // namespace nx_styles
