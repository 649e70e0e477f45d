// The style services of the window layer: what a control asks when it paints in a style.
// A style (TCustomStyleServices) answers the details of a themed value (ThemedParts.h),
// draws elements and texts, and answers colours, fonts, sizes, margins and regions. The
// layer's own style, the system style, paints the plain classic look (frames through
// TCanvas::DrawEdge, colours from the fixed system-colour table); a loaded style derives
// from the same base. The style manager keeps the registered styles, the active one and
// the engine that gives the controls of the active style their style hooks
// (StyleHooks.h).
//
// A "device context" of the style interface is a canvas here: its font is the context's
// font, its font colour the context's text colour. Styles work on the main thread only.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/kernel/ThemedParts.h"
#include "platform/widgets/backends/WindowBackend.h"

#include <optional>
#include <vector>

namespace nx_widgets {

class TWinControl;
class TCustomStyleEngine;

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TRect;
using nx_graphics::TRegion;
using nx_graphics::TSize;

// ---- style colours and style fonts

enum TStyleColor : uint8_t {
  scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed, scCategoryButtons,
  scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup, scComboBox, scComboBoxDisabled,
  scEdit, scEditDisabled, scGrid, scGenericBackground, scGenericGradientBase, scGenericGradientEnd,
  scHintGradientBase, scHintGradientEnd, scListBox, scListBoxDisabled, scListView, scPanel, scPanelDisabled,
  scSplitter, scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow
};
constexpr int kStyleColorCount = 30;

enum TStyleFont : uint8_t {
  sfCaptionTextNormal, sfCaptionTextInactive, sfSmCaptionTextNormal, sfSmCaptionTextInactive,
  sfTextLabelNormal, sfTextLabelHot, sfTextLabelFocused, sfTextLabelDisabled,
  sfPanelTextNormal, sfPanelTextDisabled,
  sfButtonTextNormal, sfButtonTextPressed, sfButtonTextHot, sfButtonTextFocused, sfButtonTextDisabled,
  sfCheckBoxTextNormal, sfCheckBoxTextPressed, sfCheckBoxTextHot, sfCheckBoxTextFocused, sfCheckBoxTextDisabled,
  sfRadioButtonTextNormal, sfRadioButtonTextPressed, sfRadioButtonTextHot, sfRadioButtonTextFocused,
  sfRadioButtonTextDisabled,
  sfGroupBoxTextNormal, sfGroupBoxTextDisabled,
  sfWindowTextNormal, sfWindowTextDisabled,
  sfEditBoxTextNormal, sfEditBoxTextFocused, sfEditBoxTextHot, sfEditBoxTextDisabled, sfEditBoxTextSelected,
  sfMenuItemTextNormal, sfMenuItemTextSelected, sfMenuItemTextHot, sfMenuItemTextDisabled,
  sfToolItemTextNormal, sfToolItemTextSelected, sfToolItemTextHot, sfToolItemTextDisabled,
  sfHeaderSectionTextNormal, sfHeaderSectionTextPressed, sfHeaderSectionTextDraggedOut,
  sfHeaderSectionTextDragging, sfHeaderSectionTextHot, sfHeaderSectionTextUnderDrag, sfHeaderSectionTextDisabled,
  sfStatusPanelTextNormal, sfStatusPanelTextDisabled,
  sfTabTextInactiveNormal, sfTabTextInactiveHot, sfTabTextInactiveDisabled, sfTabTextActiveNormal,
  sfTabTextActiveHot, sfTabTextActiveDisabled,
  sfListItemTextNormal, sfListItemTextHot, sfListItemTextSelected, sfListItemTextFocused, sfListItemTextDisabled,
  sfPopupMenuItemTextNormal, sfPopupMenuItemTextSelected, sfPopupMenuItemTextHot, sfPopupMenuItemTextDisabled,
  sfCatgeoryButtonsNormal, sfCatgeoryButtonsHot, sfCatgeoryButtonsSelected, sfCatgeoryButtonsCategoryNormal,
  sfCatgeoryButtonsCategorySelected,
  sfCategoryPanelGroupHeaderNormal, sfCategoryPanelGroupHeaderHot,
  sfComboBoxItemNormal, sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemDisabled, sfComboBoxItemSelected,
  sfGridItemNormal, sfGridItemSelected, sfGridItemFixedNormal, sfGridItemFixedHot, sfGridItemFixedPressed,
  sfTreeItemTextNormal, sfTreeItemTextHot, sfTreeItemTextSelected, sfTreeItemTextFocused, sfTreeItemTextDisabled
};
constexpr int kStyleFontCount = 88;

// ---- texts

// The text format of the style interface: a set of these bits.
enum TTextFormatFlag : uint32_t {
  tfBottom = 1u << 0, tfCalcRect = 1u << 1, tfCenter = 1u << 2, tfEditControl = 1u << 3, tfEndEllipsis = 1u << 4,
  tfPathEllipsis = 1u << 5, tfExpandTabs = 1u << 6, tfExternalLeading = 1u << 7, tfLeft = 1u << 8,
  tfModifyString = 1u << 9, tfNoClip = 1u << 10, tfNoPrefix = 1u << 11, tfRight = 1u << 12,
  tfRtlReading = 1u << 13, tfSingleLine = 1u << 14, tfTop = 1u << 15, tfVerticalCenter = 1u << 16,
  tfWordBreak = 1u << 17, tfHidePrefix = 1u << 18, tfNoFullWidthCharBreak = 1u << 19, tfPrefixOnly = 1u << 20,
  tfTabStop = 1u << 21, tfWordEllipsis = 1u << 22, tfComposited = 1u << 23
};
using TTextFormat = uint32_t;
// The DrawText flags of a text format.
unsigned TextFormatToDrawTextFlags(TTextFormat AFormat);

// What of the text options applies: a set of these bits.
enum TStyleTextFlag : uint32_t {
  stfTextColor = 1, stfBorderColor = 2, stfBorderSize = 4, stfShadowColor = 8, stfShadowOffset = 16, stfGlowSize = 32
};
struct TStyleTextOptions {
  uint32_t Flags = 0;
  TColor TextColor = nx_graphics::clWindowText;
  TColor BorderColor = nx_graphics::clNone;
  int BorderSize = 0;
  TColor ShadowColor = nx_graphics::clNone;
  nx_graphics::TPoint ShadowOffset;
  int GlowSize = 0;
};

// ---- element queries

enum TElementColor : uint8_t {
  ecBorderColor, ecFillColor, ecTextColor, ecEdgeLightColor, ecEdgeHighLightColor, ecEdgeShadowColor,
  ecEdgeDkShadowColor, ecEdgeFillColor, ecTransparentColor, ecGradientColor1, ecGradientColor2, ecShadowColor,
  ecGlowColor, ecTextBorderColor, ecTextShadowColor, ecGlyphTextColor, ecGlyphTransparentColor,
  ecFillColorHint, ecBorderColorHint, ecAccentColorHint
};
enum TElementSize : uint8_t { esMinimum, esActual, esStretch };
enum TElementMargin : uint8_t { emSizing, emContent, emCaption };
struct TElementMargins {
  int cxLeftWidth = 0, cxRightWidth = 0, cyTopHeight = 0, cyBottomHeight = 0;
  friend bool operator==(const TElementMargins&, const TElementMargins&) = default;
};
// The edges and sides of DrawEdge: the canvas's BDR_ and BF_ values.
using TElementEdges = unsigned;
using TElementEdgeFlags = unsigned;

// What a style is able to: handle the messages of the controls (through style hooks).
enum TStyleFlag : uint32_t { sfHandleMessages = 1 };
using TStyleFlags = uint32_t;

// The header of a style stream.
struct TStyleInfo {
  String Name, Author, AuthorEMail, AuthorURL, Version;
};

// Window style bits a control reports for its border painting.
constexpr uint32_t WS_BORDER = 0x800000;
constexpr uint32_t WS_HSCROLL = 0x100000;
constexpr uint32_t WS_VSCROLL = 0x200000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x200;

// ---- the style services

class TCustomStyleServices : public TObject {
 public:
  TCustomStyleServices() = default;
  // A style still registered with the style manager is unregistered first.
  ~TCustomStyleServices() override;
  TCustomStyleServices(const TCustomStyleServices&) = delete;
  TCustomStyleServices& operator=(const TCustomStyleServices&) = delete;

  // The public roads to the drawing and the content rectangle.
  bool DrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                   const TRect* AClipRect = nullptr, int ADPI = 0) {
    return DoDrawElement(ADC, ADetails, AR, AClipRect, ADPI);
  }
  bool DrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR, TTextFormat AFlags,
                const TStyleTextOptions& AOptions, int ADPI = 0) {
    return DoDrawText(ADC, ADetails, AS, AR, AFlags, AOptions, ADPI);
  }
  bool GetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ABoundingRect,
                             TRect& AContentRect, int ADPI = 0) {
    return DoGetElementContentRect(ADC, ADetails, ABoundingRect, AContentRect, ADPI);
  }

  // ---- the virtual operations (the base answers false, the colour itself, nothing)
  virtual TColor ColorToRGB(TColor AColor, const TThemedElementDetails* ADetails = nullptr);
  virtual bool DrawEdge(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, TElementEdges AEdges,
                        TElementEdgeFlags AFlags, TRect* AContentRect = nullptr);
  virtual bool DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                             const TRect* AClipRect, int ADPI);
  virtual bool DrawIcon(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                        const nx_graphics::TImageList* AImages, int AIndex);
  // Paints what AWindow's parent shows behind it into ATarget (the window's client area).
  virtual bool DrawParentBackground(HWND AWindow, TCanvas& ATarget, const TThemedElementDetails* ADetails,
                                    bool AOnlyIfTransparent, const TRect* ABounds = nullptr);
  virtual bool DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR,
                          TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI);
  virtual bool DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ABoundingRect,
                                       TRect& AContentRect, int ADPI);
  virtual bool GetElementColor(const TThemedElementDetails& ADetails, TElementColor AElementColor, TColor& AColor);
  virtual bool GetElementMargins(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                                 TElementMargin AElementMargin, TElementMargins& AMargins, int ADPI);
  virtual bool GetElementRegion(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                                std::optional<TRegion>& ARegion);
  virtual bool GetElementSize(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                              TElementSize AElementSize, TSize& ASize, int ADPI);
  virtual TColor GetStyleColor(TStyleColor AColor);
  virtual TColor GetStyleFontColor(TStyleFont AFont);
  virtual TColor GetSystemColor(TColor AColor);
  virtual bool GetTextExtent(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AText,
                             TTextFormat AFlags, const TRect* ABoundingRect, TRect& AExtentRect);
  virtual bool HasTransparentParts(const TThemedElementDetails& ADetails);
  virtual bool HasElementFixedPosition(const TThemedElementDetails& ADetails);
  virtual bool Available() const { return false; }
  virtual bool Enabled() const { return false; }
  virtual String Name() const { return String(); }
  virtual TStyleFlags Flags() const { return 0; }
  virtual void PaintBorder(TWinControl* AControl, bool AEraseLRCorner);
  virtual void SaveToStream(TStream& AStream) {}
  virtual void UpdateThemes() {}

  virtual TThemedElementDetails GetElementDetails(TThemedButton ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedCategoryButtons ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedCategoryPanelGroup ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedCheckListBox ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedClock ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedComboBox ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedControlBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedDataNavButtons ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedDatePicker ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedEdit ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedExplorerBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedFlyOut ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedGrid ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedHeader ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedHint ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedLink ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedListview ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedMenu ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedMenuBand ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedMonthCal ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedMPlayerButtons ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedNavigation ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedPage ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedPanel ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedProgress ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedRebar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedScrollBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedSearchIndicators ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedSpin ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedStartPanel ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedStatus ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTab ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTabSet ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTaskBand ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTaskBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTaskDialog ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTextLabel ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTextStyle ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedToggleSwitch ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedToolBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedToolTip ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTrackBar ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTrayNotify ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedTreeview ADetail);
  virtual TThemedElementDetails GetElementDetails(TThemedWindow ADetail);
};

// The details of a value whose element answers by the ordinal: (AElement, 0, ordinal).
inline TThemedElementDetails OrdinalDetails(TThemedElement AElement, int AValue) {
  return TThemedElementDetails{AElement, 0, AValue};
}

// ---- element services: one element's answers, for a style that hands them over

class TCustomElementServices {
 public:
  virtual ~TCustomElementServices() = default;
  virtual bool DrawEdge(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                        TElementEdges AEdges, TElementEdgeFlags AFlags, TRect* AContentRect, int ADPI);
  virtual bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                           const TRect* AClipRect, int ADPI);
  virtual bool DrawIcon(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                        const nx_graphics::TImageList* AImages, int AIndex, int ADPI);
  virtual bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AS,
                        TRect& AR, TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI);
  virtual bool GetElementContentRect(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState,
                                     const TRect& ABoundingRect, TRect& AContentRect, int ADPI);
  virtual bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AElementColor,
                               TColor& AColor);
  virtual bool GetElementMargins(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState,
                                 const TRect* ARect, TElementMargin AMargin, TElementMargins& AMargins, int ADPI);
  virtual bool GetElementRegion(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& ARect,
                                std::optional<TRegion>& ARegion, int ADPI);
  virtual bool GetElementSize(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect* ARect,
                              TElementSize AElementSize, TSize& ASize, int ADPI);
  virtual bool GetTextExtent(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AText,
                             TTextFormat AFlags, const TRect* ABoundingRect, TRect& AExtentRect, int ADPI);
  virtual bool HasTransparentParts(TCustomStyleServices& AStyle, int APart, int AState);
};

// Element services that answer every question through the system style, for the element
// GetServedElement names (the plain look of that element).
class TUxThemeElementServices : public TCustomElementServices {
 public:
  virtual TThemedElement GetServedElement() const = 0;
  bool DrawEdge(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                TElementEdges AEdges, TElementEdgeFlags AFlags, TRect* AContentRect, int ADPI) override;
  bool DrawElement(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                   const TRect* AClipRect, int ADPI) override;
  bool DrawIcon(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& AR,
                const nx_graphics::TImageList* AImages, int AIndex, int ADPI) override;
  bool DrawText(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AS, TRect& AR,
                TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) override;
  bool GetElementContentRect(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState,
                             const TRect& ABoundingRect, TRect& AContentRect, int ADPI) override;
  bool GetElementColor(TCustomStyleServices& AStyle, int APart, int AState, TElementColor AElementColor,
                       TColor& AColor) override;
  bool GetElementMargins(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect* ARect,
                         TElementMargin AMargin, TElementMargins& AMargins, int ADPI) override;
  bool GetElementRegion(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect& ARect,
                        std::optional<TRegion>& ARegion, int ADPI) override;
  bool GetElementSize(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const TRect* ARect,
                      TElementSize AElementSize, TSize& ASize, int ADPI) override;
  bool GetTextExtent(TCustomStyleServices& AStyle, TCanvas& ADC, int APart, int AState, const String& AText,
                     TTextFormat AFlags, const TRect* ABoundingRect, TRect& AExtentRect, int ADPI) override;
  bool HasTransparentParts(TCustomStyleServices& AStyle, int APart, int AState) override;

 protected:
  TThemedElementDetails Details(int APart, int AState) const {
    return TThemedElementDetails{GetServedElement(), APart, AState};
  }
};

// The system style's answers for the elements a loaded style leaves to element services
// of the plain look.
template <TThemedElement E>
class TUxThemeElementsOf : public TUxThemeElementServices {
 public:
  TThemedElement GetServedElement() const override { return E; }
};
using TUxThemeTabSetElements = TUxThemeElementsOf<teTabSet>;
using TUxThemeGridElements = TUxThemeElementsOf<teGrid>;
using TUxThemeCategoryPanelGroupElements = TUxThemeElementsOf<teCategoryPanelGroup>;
using TUxThemePanelElements = TUxThemeElementsOf<tePanel>;
using TUxThemeCategoryButtonElements = TUxThemeElementsOf<teCategoryButtons>;
using TUxThemeTextLabelElements = TUxThemeElementsOf<teTextLabel>;
using TUxThemeControlBarElements = TUxThemeElementsOf<teControlBar>;
using TUxThemeHintElements = TUxThemeElementsOf<teHint>;
using TUxThemeCheckListBoxElements = TUxThemeElementsOf<teCheckListBox>;

// The side of the plain look's check box and radio button box at APixelsPerInch: 13 pixels,
// scaled to a resolution above the design one.
int PlainCheckBoxSide(int APixelsPerInch);

// The system style: the layer's plain look. Details of every enumeration are (element,
// value's ordinal - 1 for the root-relative part, 1) for values it does not know; it draws
// push buttons, check and radio boxes, edits, group boxes, headers and tab items in the
// classic frames, answers text colours from the system colours and draws texts with the
// canvas.
class TUxThemeStyle : public TCustomStyleServices {
 public:
  bool Available() const override { return true; }
  bool Enabled() const override { return true; }
  String Name() const override { return u"Windows"; }
  TColor GetSystemColor(TColor AColor) override { return AColor; }
  TColor GetStyleColor(TStyleColor AColor) override;
  TColor GetStyleFontColor(TStyleFont AFont) override;
  bool DrawEdge(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, TElementEdges AEdges,
                TElementEdgeFlags AFlags, TRect* AContentRect = nullptr) override;
  bool DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, const TRect* AClipRect,
                     int ADPI) override;
  bool DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR, TTextFormat AFlags,
                  const TStyleTextOptions& AOptions, int ADPI) override;
  bool GetElementColor(const TThemedElementDetails& ADetails, TElementColor AElementColor, TColor& AColor) override;
  bool GetElementSize(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                      TElementSize AElementSize, TSize& ASize, int ADPI) override;
  bool DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ABoundingRect,
                               TRect& AContentRect, int ADPI) override;

  using TCustomStyleServices::GetElementDetails;
  TThemedElementDetails GetElementDetails(TThemedButton ADetail) override;
  TThemedElementDetails GetElementDetails(TThemedListview ADetail) override;
  TThemedElementDetails GetElementDetails(TThemedTreeview ADetail) override;
};

// Part and state numbers of the system style.
enum : int {
  BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3, BP_GROUPBOX = 4, BP_COMMANDLINKGLYPH = 7,
  PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5,
  LVP_LISTITEM = 1, TVP_TREEITEM = 1,
  ITEM_NORMAL = 1, ITEM_HOT = 2, ITEM_SELECTED = 3, ITEM_DISABLED = 4, ITEM_SELECTEDNOTFOCUS = 5
};

// ---- the style manager

class TStyleManager {
 public:
  TStyleManager() = delete;
  // The layer's plain style (never registered, never freed).
  static TUxThemeStyle& SystemStyle();
  // The style in force: the system style unless another one was set.
  static TCustomStyleServices& ActiveStyle();
  static bool IsCustomStyleActive() { return fActive != nullptr; }
  // A registered style (by object) becomes the active one; nil returns to the system style.
  // An unregistered style raises EInvalidOperation.
  static void SetStyle(TCustomStyleServices* AStyle);
  // The manager keeps a reference, not the style: the owner frees it (which unregisters it).
  // A second style of the same name raises EInvalidOperation.
  static void RegisterStyle(TCustomStyleServices* AStyle);
  // Forgets the style; an active style leaves the system style in force. Unknown styles are
  // ignored.
  static void UnRegisterStyle(TCustomStyleServices* AStyle);
  static bool IsRegistered(const TCustomStyleServices* AStyle);
  // The registered style of the name (case ignored); nil if none.
  static TCustomStyleServices* Style(const String& AName);
  static std::vector<String> StyleNames();
  // The engine that gives the controls their style hooks while a custom style is in force.
  static void SetEngineClass(TCustomStyleEngine* AEngine) { fEngine = AEngine; }
  static TCustomStyleEngine* Engine() { return fEngine; }

 private:
  static inline TCustomStyleServices* fActive = nullptr;
  // Never freed: a module's style manager unregisters its style when the module is unloaded,
  // which may come after the process's static objects are gone.
  static std::vector<TCustomStyleServices*>& RegisteredStyles();
  static inline TCustomStyleEngine* fEngine = nullptr;
};

// The style services in force (TStyleManager::ActiveStyle).
inline TCustomStyleServices& StyleServices() { return TStyleManager::ActiveStyle(); }

}  // namespace nx_widgets
