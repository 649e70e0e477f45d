// The style-wide tables of a visual style: 32 named style colours, the 23 system colours
// a style overrides, 93 named fonts, the two style options, the window margins and the
// drawing companion; the text forms of colours and fonts their streams use; the font
// object of the style engine; and the painting of a parent's background behind a control.
#pragma once

#include "nx/styles/uVclStyles.Bitmaps.h"
#include "platform/classes/TypInfo.h"

#include <array>

namespace nx_widgets {
class TControl;
}

namespace nx_styles {

class TSeCustomStyle;

// ---- colours

// The colour type of published properties: its values have the identifiers of the colour
// text in component streams.
PTypeInfo TypeInfoColor();
// The identifier of a colour (the first of the 52 whose value matches); false when none.
bool ColorToIdent(TColor AColor, String& AIdent);
// The colour of an identifier (ASCII case ignored); false when none.
bool IdentToColor(StringView AIdent, TColor& AColor);
// The colour text: the identifier, else "$" and eight hexadecimal digits.
String ColorToString(TColor AColor);
// From an identifier, a "$" hexadecimal number or a decimal number; anything else raises
// EConvertError.
TColor StringToColor(StringView AText);

// ---- the font object

// The character set byte of a font: DEFAULT_CHARSET.
constexpr Byte kDefaultCharset = 1;

// A font as styles keep it: face name, size in points, character set, colour and style
// (bits of nx_graphics::TFontStyle). New fonts are "Tahoma", 8 points, the default
// character set, clWindowText, no style. Published: Charset, Color, Height, Name, Size,
// Style (Height is the size in pixels at 96 dpi, negative).
class TFont : public TObject {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const String& Name() const { return fName; }
  void SetName(const String& AValue) { fName = AValue; }
  int Size() const { return fSize; }
  void SetSize(int AValue) { fSize = AValue; }
  int Height() const;
  void SetHeight(int AValue);
  Byte Charset() const { return fCharset; }
  void SetCharset(Byte AValue) { fCharset = AValue; }
  TColor Color() const { return fColor; }
  void SetColor(TColor AValue) { fColor = AValue; }
  unsigned Style() const { return fStyle; }
  void SetStyle(unsigned AValue) { fStyle = AValue & 0xF; }

  void Assign(const TFont& ASource);
  bool SameAs(const TFont& AOther) const;
  // The canvas font of this font at APixelsPerInch (0: the screen's).
  nx_graphics::TFont CanvasFont(int APixelsPerInch = 0) const;

 private:
  String fName = u"Tahoma";
  int fSize = 8;
  Byte fCharset = kDefaultCharset;
  TColor fColor = nx_graphics::clWindowText;
  unsigned fStyle = 0;
};

// The font text "name,size,charset,red,green,blue[,bold][,italic][,underline][,strikeout]".
// A font whose colour is a system-colour reference cannot be written: ERangeError.
String FontToText(const TFont& AFont);
String FontNameFromText(StringView AText);
// EConvertError when the size is no integer.
int FontSizeFromText(StringView AText);
// EConvertError when a component is no integer, ERangeError when one lies outside 0..255.
TColor FontColorFromText(StringView AText);
unsigned FontStyleFromText(StringView AText);
// Name, size, style and colour, in this order.
void SetFontParts(TFont& AFont, const String& AName, int ASize, unsigned AStyle, TColor AColor);

// ---- the tables

enum TSeStyleColor : Byte {
  ktcBorder,
  ktcCategoryButtons,
  ktcCategoryPanelGroup,
  ktcComboBox,
  ktcComboBoxDisabled,
  ktcButton,
  ktcButtonHot,
  ktcButtonPressed,
  ktcButtonFocused,
  ktcButtonDisabled,
  ktcEdit,
  ktcEditDisabled,
  ktcGrid,
  ktcGenericGradientBase,
  ktcGenericGradientEnd,
  ktcHintGradientBase,
  ktcListBox,
  ktcListBoxDisabled,
  ktcListView,
  ktcPanel,
  ktcPanelDisabled,
  ktcTreeView,
  ktcWindow,
  ktcSplitter,
  ktcCategoryButtonsGradientBase,
  ktcCategoryButtonsGradientEnd,
  ktcToolBarGradientBase,
  ktcToolBarGradientEnd,
  ktcGenericBackground,
  ktcHintGradientEnd,
  ktcFocusEffect,
  ktsAlternatingRowBackground
};
constexpr int kSeStyleColorCount = 32;
// The name each colour carries in the stream.
const String& StyleColorStreamName(TSeStyleColor AColor);

enum TSeStyleFont : Byte {
  ktfCaptionTextNormal,
  ktfCaptionTextInactive,
  ktfSmCaptionTextNormal,
  ktfSmCaptionTextInactive,
  ktfStaticTextNormal,
  ktfStaticTextHot,
  ktfStaticTextFocused,
  ktfStaticTextDisabled,
  ktfPanelTextNormal,
  ktfPanelTextDisabled,
  ktfButtonTextNormal,
  ktfButtonTextPressed,
  ktfButtonTextHot,
  ktfButtonTextFocused,
  ktfButtonTextDisabled,
  ktfCheckBoxTextNormal,
  ktfCheckBoxTextPressed,
  ktfCheckBoxTextHot,
  ktfCheckBoxTextFocused,
  ktfCheckBoxTextDisabled,
  ktfRadioButtonTextNormal,
  ktfRadioButtonTextPressed,
  ktfRadioButtonTextHot,
  ktfRadioButtonTextFocused,
  ktfRadioButtonTextDisabled,
  ktfGroupBoxTextNormal,
  ktfGroupBoxTextDisabled,
  ktfWindowTextNormal,
  ktfWindowTextDisabled,
  ktfEditBoxTextNormal,
  ktfEditBoxTextFocused,
  ktfEditBoxTextHot,
  ktfEditBoxTextDisabled,
  ktfEditBoxTextSelected,
  ktfMenuItemTextNormal,
  ktfMenuItemTextSelected,
  ktfMenuItemTextHot,
  ktfMenuItemTextDisabled,
  ktfToolItemTextNormal,
  ktfToolItemTextSelected,
  ktfToolItemTextHot,
  ktfToolItemTextDisabled,
  ktfHeaderSectionTextNormal,
  ktfHeaderSectionTextPressed,
  ktfHeaderSectionTextDraggedOut,
  ktfHeaderSectionTextDragging,
  ktfHeaderSectionTextHot,
  ktfHeaderSectionTextUnderDrag,
  ktfHeaderSectionTextDisabled,
  ktfStatusPanelTextNormal,
  ktfStatusPanelTextDisabled,
  ktfTabTextInactiveNormal,
  ktfTabTextInactiveHot,
  ktfTabTextInactiveDisabled,
  ktfTabTextActiveNormal,
  ktfTabTextActiveHot,
  ktfTabTextActiveDisabled,
  ktfListItemTextNormal,
  ktfListItemTextHot,
  ktfListItemTextSelected,
  ktfListItemTextFocused,
  ktfListItemTextDisabled,
  ktfPopupMenuItemTextNormal,
  ktfPopupMenuItemTextSelected,
  ktfPopupMenuItemTextHot,
  ktfPopupMenuItemTextDisabled,
  ktfCatgeoryButtonsNormal,
  ktfCatgeoryButtonsHot,
  ktfCatgeoryButtonsSelected,
  ktfCatgeoryButtonsCategoryNormal,
  ktfCatgeoryButtonsCategorySelected,
  ktfCategoryPanelGroupHeaderNormal,
  ktfCategoryPanelGroupHeaderHot,
  ktfComboBoxItemNormal,
  ktfComboBoxItemFocused,
  ktfComboBoxItemHot,
  ktfComboBoxItemDisabled,
  ktfComboBoxItemSelected,
  ktfGridItemNormal,
  ktfGridItemSelected,
  ktfGridItemFixedNormal,
  ktfGridItemFixedHot,
  ktfGridItemFixedPressed,
  ktfTreeItemTextNormal,
  ktfTreeItemTextHot,
  ktfTreeItemTextSelected,
  ktfTreeItemTextFocused,
  ktfTreeItemTextDisabled,
  ktFMBoxTextNormal,
  ktFMBoxTextPressed,
  ktFMBoxTextHot,
  ktFMBoxTextFocused,
  ktFMBoxTextDisabled
};
constexpr int kSeStyleFontCount = 93;
const String& StyleFontStreamName(TSeStyleFont AFont);

constexpr int kSeSysColorCount = 23;
// The system colour entry AIndex stands for, and its identifier (its stream name).
TColor SysColorOfEntry(int AIndex);
const String& SysColorEntryName(int AIndex);

class TSeStyleColors : public TObject {
 public:
  explicit TSeStyleColors(TSeCustomStyle* AStyle = nullptr) : fStyle(AStyle) { fColorList.fill(0); }
  TColor GetColor(TSeStyleColor AIndex) const { return fColorList[AIndex]; }
  void SetColor(TSeStyleColor AIndex, TColor AValue) { fColorList[AIndex] = AValue; }
  void Assign(const TSeStyleColors& ASource) { fColorList = ASource.fColorList; }
  // The highest index (31), then each colour as name, ":" and colour text. Reading takes
  // the entries up to the highest index the stream gives and skips those beyond 31.
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

 private:
  TSeCustomStyle* fStyle;
  std::array<TColor, kSeStyleColorCount> fColorList;
};

class TSeStyleSysColors : public TObject {
 public:
  // Each entry starts as its own system colour.
  explicit TSeStyleSysColors(TSeCustomStyle* AStyle = nullptr);
  // The colour kept for one of the 23 system colours; clNone for any other value.
  TColor GetColor(TColor AIndex) const;
  // Ignored for a value that is not one of the 23.
  void SetColor(TColor AIndex, TColor AValue);
  void Assign(const TSeStyleSysColors& ASource) { fColorList = ASource.fColorList; }
  // A 32-bit count (23), then each entry as identifier, ":" and colour text.
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

 private:
  TSeCustomStyle* fStyle;
  std::array<TColor, kSeSysColorCount> fColorList;
};

class TSeStyleFonts : public TObject {
 public:
  // Every font "Tahoma", black.
  explicit TSeStyleFonts(TSeCustomStyle* AStyle = nullptr);
  ~TSeStyleFonts() override;
  TFont& GetFont(TSeStyleFont AIndex) const { return *fFontList[AIndex]; }
  void SetFont(TSeStyleFont AIndex, const TFont& AValue) { fFontList[AIndex]->Assign(AValue); }
  // The table's own font for "default" or without a style; otherwise the one scratch font,
  // adjusted by the style for the named object (overwritten by the next call).
  TFont& GetFontForObject(TSeStyleFont AFont, const String& AObject);
  void Assign(const TSeStyleFonts& ASource);
  // The highest index (92), then each font as name, ":" and font text; reading sets name,
  // size, colour and style (the character set is left alone).
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

 private:
  TSeCustomStyle* fStyle;
  std::array<std::unique_ptr<TFont>, kSeStyleFontCount> fFontList;
  std::unique_ptr<TFont> fStyleFont;
};

enum TSeStyleOption : Byte { ktoptOneEdit, ktoptOneComboBox };
constexpr int kSeStyleOptionCount = 2;

class TSeStyleOptions : public TObject {
 public:
  explicit TSeStyleOptions(TSeCustomStyle* AStyle = nullptr) : fStyle(AStyle) { fOptions.fill(false); }
  bool GetOptions(TSeStyleOption AIndex) const { return fOptions[AIndex]; }
  void SetOptions(TSeStyleOption AIndex, bool AValue) { fOptions[AIndex] = AValue; }
  void Assign(const TSeStyleOptions& ASource) { fOptions = ASource.fOptions; }
  // One byte, the highest index (1), then a byte per option; options a stream announces
  // beyond the two are read and skipped.
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

 private:
  TSeCustomStyle* fStyle;
  std::array<bool, kSeStyleOptionCount> fOptions;
};

struct TktlMargin {
  int Left = 0, Top = 0, right = 0, Bottom = 0;
  friend bool operator==(const TktlMargin&, const TktlMargin&) = default;
};

enum TktlMarginId : Byte {
  ktmiWindowStandard,
  ktmiWindowDialog,
  ktmiWindowBorder,
  ktmiWindowMessage,
  ktmiWindowTextured,
  ktmiWindowToolWindow,
  ktmiWindowToolbarVert,
  ktmiWindowToolbarHorz
};

class TSeStyleMetrics : public TObject {
 public:
  explicit TSeStyleMetrics(TSeCustomStyle* AStyle = nullptr) : fStyle(AStyle) {}
  // The frame widths of the window object of the margin's kind (the standard window when
  // the style has none of that kind); (0, 0, 0, 0) when the style defines no window.
  TktlMargin GetMargin(TktlMarginId AMarginId) const;

 private:
  TSeCustomStyle* fStyle;
};

class TSeStyleDrawing : public TObject {
 public:
  explicit TSeStyleDrawing(TSeCustomStyle* AStyle = nullptr) : fStyle(AStyle) {}

 private:
  [[maybe_unused]] TSeCustomStyle* fStyle;
};

// Paints into ACanvas (which shows AControl's client area) what AControl's parent shows
// behind it: the parent's background colour and its own painting, the part under the
// control. Nothing for a control without a parent or without a size.
void PaintParentBackground(nx_widgets::TControl* AControl, TCanvas& ACanvas);

}  // namespace nx_styles
