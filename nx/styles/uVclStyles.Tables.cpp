/*
 * Keeps the style-wide tables of a visual style in memory and moves them to and from a stream.
 * Colours, system colours and fonts share one entry layout of name, ":" and value text, handled by
 * ReadEntry and WriteEntry, while options are plain bytes. Entries are matched by position, so the
 * order of the name arrays and of the enums in the header is the stream format. Colour and font
 * values pass through the text converters here, which raise on malformed values. The last parts
 * derive window margins from the style's window objects and paint a parent's background behind a
 * control.
 */
#include "nx/styles/uVclStyles.Tables.h"

#include "nx/styles/uVclStyles.Drawing.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/kernel/Controls.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// One identifier and its colour. Values hold red in the lowest byte, then green, then blue: clRed
// is 0x000000FF and clBlue 0x00FF0000.
struct TColorIdent {
  const char16_t* Name;
  TColor Value;
};

// Both lookup directions scan this table from the top, so where two identifiers share a value the
// earlier one is the one written out. Each name in kSysColorNames must also appear here, since
// SysColorOfEntry resolves it through this table.
constexpr TColorIdent kColorIdents[] = {
    {u"clBlack", 0x00000000},
    {u"clMaroon", 0x00000080},
    {u"clGreen", 0x00008000},
    {u"clOlive", 0x00008080},
    {u"clNavy", 0x00800000},
    {u"clPurple", 0x00800080},
    {u"clTeal", 0x00808000},
    {u"clGray", 0x00808080},
    {u"clSilver", 0x00C0C0C0},
    {u"clRed", 0x000000FF},
    {u"clLime", 0x0000FF00},
    {u"clYellow", 0x0000FFFF},
    {u"clBlue", 0x00FF0000},
    {u"clFuchsia", 0x00FF00FF},
    {u"clAqua", 0x00FFFF00},
    {u"clWhite", 0x00FFFFFF},
    {u"clMoneyGreen", 0x00C0DCC0},
    {u"clSkyBlue", 0x00F0CAA6},
    {u"clCream", 0x00F0FBFF},
    {u"clMedGray", 0x00A4A0A0},
    {u"clActiveBorder", clActiveBorder},
    {u"clActiveCaption", clActiveCaption},
    {u"clAppWorkSpace", clAppWorkSpace},
    {u"clBackground", clBackground},
    {u"clBtnFace", clBtnFace},
    {u"clBtnHighlight", clBtnHighlight},
    {u"clBtnShadow", clBtnShadow},
    {u"clBtnText", clBtnText},
    {u"clCaptionText", clCaptionText},
    {u"clDefault", clDefault},
    {u"clGradientActiveCaption", clGradientActiveCaption},
    {u"clGradientInactiveCaption", clGradientInactiveCaption},
    {u"clGrayText", clGrayText},
    {u"clHighlight", clHighlight},
    {u"clHighlightText", clHighlightText},
    {u"clHotLight", clHotLight},
    {u"clInactiveBorder", clInactiveBorder},
    {u"clInactiveCaption", clInactiveCaption},
    {u"clInactiveCaptionText", clInactiveCaptionText},
    {u"clInfoBk", clInfoBk},
    {u"clInfoText", clInfoText},
    {u"clMenu", clMenu},
    {u"clMenuBar", clMenuBar},
    {u"clMenuHighlight", clMenuHighlight},
    {u"clMenuText", clMenuText},
    {u"clNone", clNone},
    {u"clScrollBar", clScrollBar},
    {u"cl3DDkShadow", cl3DDkShadow},
    {u"cl3DLight", cl3DLight},
    {u"clWindow", clWindow},
    {u"clWindowFrame", clWindowFrame},
    {u"clWindowText", clWindowText},
};

// Indexed by TSeStyleColor, so the order must follow that enum exactly. SaveToStream writes these
// names, but loading ignores them and goes by position; moving an entry would therefore assign
// stored colours to the wrong elements.
const String kColorNames[kSeStyleColorCount] = {u"Border",
                                                u"CategoryButtons",
                                                u"CategoryPanelGroup",
                                                u"ComboBox",
                                                u"ComboBoxDisabled",
                                                u"ButtonNormal",
                                                u"ButtonHot",
                                                u"ButtonPressed",
                                                u"ButtonFocused",
                                                u"ButtonDisabled",
                                                u"Edit",
                                                u"EditDisabled",
                                                u"Grid",
                                                u"GenericGradientBase",
                                                u"GenericGradientEnd",
                                                u"HintGradientBase",
                                                u"ListBox",
                                                u"ListBoxDisabled",
                                                u"ListView",
                                                u"Panel",
                                                u"PanelDisabled",
                                                u"TreeView",
                                                u"Window",
                                                u"Splitter",
                                                u"CategoryButtonsGradientBase",
                                                u"CategoryButtonsGradientEnd",
                                                u"ToolBarGradientBase",
                                                u"ToolBarGradientEnd",
                                                u"GenericBackground",
                                                u"HintGradientEnd",
                                                u"FocusEffect",
                                                u"AlternatingRowBackground"};

// Indexed by TSeStyleFont and bound to its order in the same way as the colour names. The strings
// go into the stream letter for letter.
const String kFontNames[kSeStyleFontCount] = {u"CaptionTextNormal",
                                              u"CaptionTextInactive",
                                              u"SmCaptionTextNormal",
                                              u"SmCaptionTextInactive",
                                              u"StaticTextNormal",
                                              u"StaticTextHot",
                                              u"StaticTextFocused",
                                              u"StaticTextDisabled",
                                              u"PanelTextNormal",
                                              u"PanelTextDisabled",
                                              u"ButtonTextNormal",
                                              u"ButtonTextPressed",
                                              u"ButtonTextHot",
                                              u"ButtonTextFocused",
                                              u"ButtonTextDisabled",
                                              u"CheckBoxTextNormal",
                                              u"CheckBoxTextPressed",
                                              u"CheckBoxTextHot",
                                              u"CheckBoxTextFocused",
                                              u"CheckBoxTextDisabled",
                                              u"RadioButtonTextNormal",
                                              u"RadioButtonTextPressed",
                                              u"RadioButtonTextHot",
                                              u"RadioButtonTextFocused",
                                              u"RadioButtonTextDisabled",
                                              u"GroupBoxTextNormal",
                                              u"GroupBoxTextDisabled",
                                              u"WindowTextNormal",
                                              u"WindowTextDisabled",
                                              u"EditBoxTextNormal",
                                              u"EditBoxTextFocused",
                                              u"EditBoxTextHot",
                                              u"EditBoxTextDisabled",
                                              u"EditBoxTextSelected",
                                              u"MenuItemTextNormal",
                                              u"MenuItemTextSelected",
                                              u"MenuItemTextHot",
                                              u"MenuItemTextDisabled",
                                              u"ToolItemTextNormal",
                                              u"ToolItemTextSelected",
                                              u"ToolItemTextHot",
                                              u"ToolItemTextDisabled",
                                              u"HeaderSectionTextNormal",
                                              u"HeaderSectionTextPressed",
                                              u"HeaderSectionTextDraggedOut",
                                              u"HeaderSectionTextDragging",
                                              u"HeaderSectionTextHot",
                                              u"HeaderSectionTextUnderDrag",
                                              u"HeaderSectionTextDisabled",
                                              u"StatusPanelTextNormal",
                                              u"StatusPanelTextDisabled",
                                              u"TabTextInactiveNormal",
                                              u"TabTextInactiveHot",
                                              u"TabTextInactiveDisabled",
                                              u"TabTextActiveNormal",
                                              u"TabTextActiveHot",
                                              u"TabTextActiveDisabled",
                                              u"ListItemTextNormal",
                                              u"ListItemTextHot",
                                              u"ListItemTextSelected",
                                              u"ListItemTextFocused",
                                              u"ListItemTextDisabled",
                                              u"PopupMenuItemTextNormal",
                                              u"PopupMenuItemTextSelected",
                                              u"PopupMenuItemTextHot",
                                              u"PopupMenuItemTextDisabled",
                                              u"CatgeoryButtonsNormal",
                                              u"CatgeoryButtonsHot",
                                              u"CatgeoryButtonsSelected",
                                              u"CatgeoryButtonsCategoryNormal",
                                              u"CatgeoryButtonsCategorySelected",
                                              u"CategoryPanelGroupHeaderNormal",
                                              u"CategoryPanelGroupHeaderHot",
                                              u"ComboBoxItemNormal",
                                              u"ComboBoxItemFocused",
                                              u"ComboBoxItemHot",
                                              u"ComboBoxItemDisabled",
                                              u"ComboBoxItemSelected",
                                              u"GridItemNormal",
                                              u"GridItemSelected",
                                              u"GridItemFixedNormal",
                                              u"GridItemFixedHot",
                                              u"GridItemFixedPressed",
                                              u"TreeItemTextNormal",
                                              u"TreeItemTextHot",
                                              u"TreeItemTextSelected",
                                              u"TreeItemTextFocused",
                                              u"TreeItemTextDisabled",
                                              u"FMBoxTextNormal",
                                              u"FMBoxTextPressed",
                                              u"FMBoxTextHot",
                                              u"FMBoxTextFocused",
                                              u"FMBoxTextDisabled"};

// The system colours a style overrides, in table order; each entry's value is its
// identifier's colour.
constexpr const char16_t* kSysColorNames[kSeSysColorCount] = {u"clActiveBorder",
                                                              u"clActiveCaption",
                                                              u"clBtnFace",
                                                              u"clBtnHighlight",
                                                              u"clBtnShadow",
                                                              u"clBtnText",
                                                              u"clCaptionText",
                                                              u"clGrayText",
                                                              u"clHighlight",
                                                              u"clHighlightText",
                                                              u"clInactiveBorder",
                                                              u"clInactiveCaption",
                                                              u"clInactiveCaptionText",
                                                              u"clInfoBk",
                                                              u"clInfoText",
                                                              u"clMenu",
                                                              u"clMenuText",
                                                              u"clScrollBar",
                                                              u"cl3DDkShadow",
                                                              u"cl3DLight",
                                                              u"clWindow",
                                                              u"clWindowFrame",
                                                              u"clWindowText"};

// Finds the entry whose system colour equals AColor, or -1. It compares against the fixed system
// colour of each entry and not against the colour a style has put there, so overriding an entry
// never changes how it is found.
int SysColorIndex(TColor AColor) {
  for (int i = 0; i < kSeSysColorCount; ++i)
    if (SysColorOfEntry(i) == AColor) return i;
  return -1;
}

// Common exit for table data that cannot be right. Being noreturn, it lets callers go on without a
// return path after it.
[[noreturn]] void BadTable(const String& AWhat) { throw EStyleFormatError(u"Style tables: " + AWhat); }

// An entry is three style strings of at least four bytes each.
void CheckEntryCount(TStream& AStream, Int64 ACount) {
  // Refuses an impossible count before the reading loop starts. The 12 is three strings of four
  // bytes: 32 announced colours need at least 384 remaining bytes. The product is formed in Int64,
  // so even the largest 32-bit count cannot overflow. Passing the test is only a lower bound, as
  // longer strings need more.
  if (ACount * 12 > AStream.Size() - AStream.Position()) BadTable(u"more entries announced than the data holds");
}

// Reads the three strings of one entry and answers the value text.
String ReadEntry(TStream& AStream) {
  // The name and the separator are read only to move the stream on to the value; neither is
  // compared with what is expected.
  ReadStyleString(AStream);  // name
  ReadStyleString(AStream);  // ":"
  return ReadStyleString(AStream);
}

// Writes the three strings in the order ReadEntry consumes them; the two must change together.
void WriteEntry(TStream& AStream, StringView AName, StringView AValue) {
  WriteStyleString(AStream, AName);
  WriteStyleString(AStream, u":");
  WriteStyleString(AStream, AValue);
}

// Takes the next number off ARest, so successive calls yield successive components. The range test
// keeps one component from spilling into its neighbour when FontColorFromText adds them up: a red
// of 256 would otherwise count as a green of 1.
int ComponentFromText(String& ARest) {
  const int v = StrToInt(NextWord(ARest));
  if (v < 0 || v > 255) throw ERangeError(u"A colour component must lie in 0 to 255: " + IntToStr(v));
  return v;
}

}  // namespace

// ---- colours

PTypeInfo TypeInfoColor() {
  // Built once, on the first call, and never freed, so the returned pointer stays valid for the
  // rest of the program and each caller gets the same type info.
  static const TTypeInfo* const info = [] {
    auto* t = new TTypeInfo;
    t->Kind = tkInteger;
    t->Name = u"TColor";
    // Registers both directions of the identifier conversion. Neither function captures anything;
    // they only adapt the Int64 values used here to TColor.
    RegisterIntegerConsts(
        t,
        [](StringView AIdent, Int64& AValue) {
          TColor c;
          // AValue is written only after a successful lookup, so an unknown identifier leaves the
          // caller's value as it was.
          if (!IdentToColor(AIdent, c)) return false;
          AValue = c;
          return true;
        },
        [](Int64 AValue, String& AIdent) { return ColorToIdent(static_cast<TColor>(AValue), AIdent); });
    return t;
  }();
  return info;
}

// Searches by exact value and leaves AIdent untouched when it answers false; ColorToString then
// falls back to the numeric form.
bool ColorToIdent(TColor AColor, String& AIdent) {
  for (const TColorIdent& c : kColorIdents)
    if (c.Value == AColor) {
      AIdent = c.Name;
      return true;
    }
  return false;
}

bool IdentToColor(StringView AIdent, TColor& AColor) {
  for (const TColorIdent& c : kColorIdents)
    if (SameText(c.Name, AIdent)) {
      AColor = c.Value;
      return true;
    }
  return false;
}

String ColorToString(TColor AColor) {
  String ident;
  if (ColorToIdent(AColor, ident)) return ident;
  // The cast to unsigned makes a negative colour come out as its 32-bit pattern. A colour without
  // an identifier such as 0x00010203 becomes "$00010203", which StringToColor reads back to the
  // same value.
  return u"$" + IntToHex(static_cast<uint32_t>(AColor), 8);
}

TColor StringToColor(StringView AText) {
  TColor colour;
  // Identifiers are tried first, with surrounding blanks removed; only text that matches none is
  // parsed as a number.
  if (IdentToColor(Trim(AText), colour)) return colour;
  int64_t v;
  // The accepted range joins that of signed and unsigned 32-bit numbers, because one colour can be
  // written either way. "$FF000005" parses as 4278190085 and -16777211 as itself, and the casts
  // below turn both into the same colour.
  if (!TryStrToInt64(AText, v) || v < INT32_MIN || v > UINT32_MAX)
    throw EConvertError(u"'" + String(AText) + u"' is not a valid colour");
  return static_cast<TColor>(static_cast<uint32_t>(v));
}

// ---- the font object

int TFont::Height() const { return -MulDiv(fSize, kDesignPixelsPerInch, 72); }

void TFont::SetHeight(int AValue) {
  // Either sign of height gives a positive size, so the sign is not kept: 16 is stored as 12
  // points and Height then answers -16. Rounding to whole points also loses detail: -10 gives 7.5,
  // stored as 8, and reads back as -11.
  fSize = AValue < 0 ? -MulDiv(AValue, 72, kDesignPixelsPerInch) : MulDiv(AValue, 72, kDesignPixelsPerInch);
}

// Copies field by field because the class forbids copy assignment. A new field must be added here
// and in SameAs, or tables and scratch fonts will silently drop it.
void TFont::Assign(const TFont& ASource) {
  if (&ASource == this) return;
  fName = ASource.fName;
  fSize = ASource.fSize;
  fCharset = ASource.fCharset;
  fColor = ASource.fColor;
  fStyle = ASource.fStyle;
}

bool TFont::SameAs(const TFont& AOther) const {
  return fName == AOther.fName && fSize == AOther.fSize && fCharset == AOther.fCharset && fColor == AOther.fColor &&
         fStyle == AOther.fStyle;
}

nx_graphics::TFont TFont::CanvasFont(int APixelsPerInch) const {
  nx_graphics::TFont f;
  f.Name = fName;
  // An APixelsPerInch of zero or less selects the screen's resolution. The character set has no
  // part in the canvas font built here.
  f.Height = FontHeightFromSize(fSize, APixelsPerInch > 0 ? APixelsPerInch : ScreenPixelsPerInch());
  f.Color = fColor;
  f.Style = fStyle;
  return f;
}

String FontToText(const TFont& AFont) {
  // System colour references are negative, and the text form has room only for red, green and
  // blue, so such a colour is refused instead of being written as misleading components.
  if (AFont.Color() < 0)
    throw ERangeError(u"The font colour " + ColorToString(AFont.Color()) +
                      u" is a system colour and cannot be written as a font text");
  // The first six fields are always present and in fixed order, since the readers below find them
  // by position. Tahoma, 8 points, character set 1, colour 0x00000080 and bold gives
  // "Tahoma,8,1,128,0,0,bold".
  String text = AFont.Name() + u"," + IntToStr(AFont.Size()) + u"," + IntToStr(AFont.Charset()) + u"," +
                IntToStr(GetRValue(AFont.Color())) + u"," + IntToStr(GetGValue(AFont.Color())) + u"," +
                IntToStr(GetBValue(AFont.Color()));
  if (AFont.Style() & fsBold) text += u",bold";
  if (AFont.Style() & fsItalic) text += u",italic";
  if (AFont.Style() & fsUnderline) text += u",underline";
  if (AFont.Style() & fsStrikeOut) text += u",strikeout";
  return text;
}

String FontNameFromText(StringView AText) {
  // Cutting a token shortens the string it works on, so each of these readers takes its own copy
  // and starts again from the front of the text.
  String rest(AText);
  return CutToken(rest, u";,");
}

int FontSizeFromText(StringView AText) {
  String rest(AText);
  CutToken(rest, u";,");
  return StrToInt(NextWord(rest));
}

TColor FontColorFromText(StringView AText) {
  String rest(AText);
  // Skips name, size and character set to reach red.
  for (int i = 0; i < 3; ++i) CutToken(rest, u";,");
  // The three components are read in separate statements because each call consumes text; inside
  // one expression their order would not be guaranteed.
  const int red = ComponentFromText(rest);
  const int green = ComponentFromText(rest);
  const int blue = ComponentFromText(rest);
  // Puts red in the low byte: 255, 128 and 0 give 255 + 32768 = 33023, or 0x000080FF. With
  // components limited to 0 to 255 the result is never negative, so FontToText can write it again.
  return red + green * 256 + blue * 65536;
}

unsigned FontStyleFromText(StringView AText) {
  unsigned style = 0;
  // The style words may come in any order, but must be in lower case and follow a comma directly.
  // Including the comma in the search keeps a face name that begins with such a word from
  // switching the style on.
  if (AText.find(u",bold") != StringView::npos) style |= fsBold;
  if (AText.find(u",italic") != StringView::npos) style |= fsItalic;
  if (AText.find(u",underline") != StringView::npos) style |= fsUnderline;
  if (AText.find(u",strikeout") != StringView::npos) style |= fsStrikeOut;
  return style;
}

// Leaves the character set alone, so a font loaded from a stream keeps the one it had before,
// whatever number its text carries.
void SetFontParts(TFont& AFont, const String& AName, int ASize, unsigned AStyle, TColor AColor) {
  AFont.SetName(AName);
  AFont.SetSize(ASize);
  AFont.SetStyle(AStyle);
  AFont.SetColor(AColor);
}

// ---- names

const String& StyleColorStreamName(TSeStyleColor AColor) { return kColorNames[AColor]; }
const String& StyleFontStreamName(TSeStyleFont AFont) { return kFontNames[AFont]; }
// Resolves the entry's identifier through the colour table on each call. AIndex must lie in 0 to
// 22, as it is not checked; clNone would come back only for a name that the colour table lacks.
TColor SysColorOfEntry(int AIndex) {
  TColor colour = clNone;
  IdentToColor(kSysColorNames[AIndex], colour);
  return colour;
}
const String& SysColorEntryName(int AIndex) {
  // The name table holds plain character pointers, while callers get a reference to a String. The
  // strings are therefore built once and kept, so the reference stays valid.
  static const std::array<String, kSeSysColorCount> names = [] {
    std::array<String, kSeSysColorCount> n;
    for (int i = 0; i < kSeSysColorCount; ++i) n[static_cast<size_t>(i)] = kSysColorNames[i];
    return n;
  }();
  return names[static_cast<size_t>(AIndex)];
}

// ---- TSeStyleColors

void TSeStyleColors::LoadFromStream(TStream& AStream) {
  Byte highest = 0;
  AStream.ReadBuffer(&highest, 1);
  // The byte holds the highest index, not the count, hence the added one: 31 announces 32 entries.
  CheckEntryCount(AStream, Int64(highest) + 1);
  // The counter is an int on purpose: a Byte could never exceed a highest index of 255 and the
  // loop would not end.
  for (int i = 0; i <= highest; ++i) {
    const String text = ReadEntry(AStream);
    // Surplus entries are read but their text is not converted. Colours the stream does not reach
    // keep their present values, and an error part way leaves the earlier entries already
    // replaced.
    if (i < kSeStyleColorCount) fColorList[static_cast<size_t>(i)] = StringToColor(text);
  }
}

void TSeStyleColors::SaveToStream(TStream& AStream) const {
  const Byte highest = kSeStyleColorCount - 1;
  AStream.WriteBuffer(&highest, 1);
  for (int i = 0; i < kSeStyleColorCount; ++i)
    WriteEntry(AStream, kColorNames[i], ColorToString(fColorList[static_cast<size_t>(i)]));
}

// ---- TSeStyleSysColors

TSeStyleSysColors::TSeStyleSysColors(TSeCustomStyle* AStyle) : fStyle(AStyle) {
  // Starting as its own system colour means that GetColor hands back the colour it was asked for
  // until SetColor or loading replaces it.
  for (int i = 0; i < kSeSysColorCount; ++i) fColorList[static_cast<size_t>(i)] = SysColorOfEntry(i);
}

TColor TSeStyleSysColors::GetColor(TColor AIndex) const {
  // AIndex is itself a system colour such as clBtnFace, not a position, and must first be
  // translated into one.
  const int i = SysColorIndex(AIndex);
  return i < 0 ? clNone : fColorList[static_cast<size_t>(i)];
}

void TSeStyleSysColors::SetColor(TColor AIndex, TColor AValue) {
  const int i = SysColorIndex(AIndex);
  if (i >= 0) fColorList[static_cast<size_t>(i)] = AValue;
}

void TSeStyleSysColors::LoadFromStream(TStream& AStream) {
  int32_t count = 0;
  // Unlike the colour and font tables, this one begins with a four-byte count of entries and not
  // with a highest index.
  AStream.ReadBuffer(&count, 4);
  // A count below zero announces no entries.
  count = std::max(count, int32_t(0));
  CheckEntryCount(AStream, count);
  for (int i = 0; i < count; ++i) {
    const String text = ReadEntry(AStream);
    if (i < kSeSysColorCount) fColorList[static_cast<size_t>(i)] = StringToColor(text);
  }
}

void TSeStyleSysColors::SaveToStream(TStream& AStream) const {
  const int32_t count = kSeSysColorCount;
  AStream.WriteBuffer(&count, 4);
  for (int i = 0; i < kSeSysColorCount; ++i)
    WriteEntry(AStream, kSysColorNames[i], ColorToString(fColorList[static_cast<size_t>(i)]));
}

// ---- TSeStyleFonts

TSeStyleFonts::TSeStyleFonts(TSeCustomStyle* AStyle) : fStyle(AStyle), fStyleFont(std::make_unique<TFont>()) {
  for (auto& f : fFontList) {
    f = std::make_unique<TFont>();
    // A new TFont has the colour clWindowText, a system colour that FontToText refuses. Black lets
    // a table that was never loaded be saved.
    f->SetColor(clBlack);
  }
}

TSeStyleFonts::~TSeStyleFonts() = default;

TFont& TSeStyleFonts::GetFontForObject(TSeStyleFont AFont, const String& AObject) {
  if (!fStyle || AObject == u"default") return GetFont(AFont);
  // Works on a copy so that the style's adjustments do not reach the table. Copying the whole font
  // each time also clears whatever an earlier object changed. Two results must not be held side by
  // side, since both refer to the same font.
  fStyleFont->Assign(GetFont(AFont));
  fStyle->AssignObjectFont(*fStyleFont, AFont, AObject);
  return *fStyleFont;
}

// Copies into the existing font objects instead of replacing them, so references obtained from
// GetFont stay valid and show the new values. The owning style and the scratch font are not taken
// over.
void TSeStyleFonts::Assign(const TSeStyleFonts& ASource) {
  for (int i = 0; i < kSeStyleFontCount; ++i)
    fFontList[static_cast<size_t>(i)]->Assign(*ASource.fFontList[static_cast<size_t>(i)]);
}

void TSeStyleFonts::LoadFromStream(TStream& AStream) {
  Byte highest = 0;
  AStream.ReadBuffer(&highest, 1);
  CheckEntryCount(AStream, Int64(highest) + 1);
  for (int i = 0; i <= highest; ++i) {
    const String text = ReadEntry(AStream);
    // The test comes after the read because the surplus entry must still be consumed to keep the
    // stream in step.
    if (i >= kSeStyleFontCount) continue;
    // All four parts are converted before SetFontParts runs, so a malformed text raises with this
    // font unchanged, though the fonts before it already hold their new values.
    SetFontParts(*fFontList[static_cast<size_t>(i)], FontNameFromText(text), FontSizeFromText(text),
                 FontStyleFromText(text), FontColorFromText(text));
  }
}

void TSeStyleFonts::SaveToStream(TStream& AStream) const {
  const Byte highest = kSeStyleFontCount - 1;
  AStream.WriteBuffer(&highest, 1);
  // Each font needs a colour that is not negative here; otherwise FontToText raises after the
  // earlier entries have already been written.
  for (int i = 0; i < kSeStyleFontCount; ++i)
    WriteEntry(AStream, kFontNames[i], FontToText(*fFontList[static_cast<size_t>(i)]));
}

// ---- TSeStyleOptions

void TSeStyleOptions::LoadFromStream(TStream& AStream) {
  Byte highest = 0;
  AStream.ReadBuffer(&highest, 1);
  // No entry check is made here, because options are single bytes and a Byte index limits the loop
  // to 256 reads.
  for (int i = 0; i <= highest; ++i) {
    Byte value = 0;
    AStream.ReadBuffer(&value, 1);
    // Any value other than zero counts as set; saving writes it back as 1.
    if (i < kSeStyleOptionCount) fOptions[static_cast<size_t>(i)] = value != 0;
  }
}

void TSeStyleOptions::SaveToStream(TStream& AStream) const {
  const Byte highest = kSeStyleOptionCount - 1;
  AStream.WriteBuffer(&highest, 1);
  for (bool option : fOptions) {
    const Byte value = option ? 1 : 0;
    AStream.WriteBuffer(&value, 1);
  }
}

// ---- TSeStyleMetrics

TktlMargin TSeStyleMetrics::GetMargin(TktlMarginId AMarginId) const {
  if (!fStyle) return TktlMargin{};
  TSeWindowSubclass subclass = kwscStandard;
  // The standard kind and both toolbar kinds take the default branch and are measured on the
  // standard window.
  switch (AMarginId) {
    case ktmiWindowDialog: subclass = kwscDialog; break;
    case ktmiWindowBorder: subclass = kwscBorder; break;
    case ktmiWindowMessage: subclass = kwscMessage; break;
    case ktmiWindowTextured: subclass = kwscTextured; break;
    case ktmiWindowToolWindow: subclass = kwscToolWindow; break;
    default: break;
  }
  // A style without objects defines no window, so both questions answer false for it.
  if (!fStyle->IsWindowDefined(subclass, u"default")) subclass = kwscStandard;
  if (!fStyle->IsWindowDefined(subclass, u"default")) return TktlMargin{};
  // Lays out a trial window of 400 by 400 and takes the distance from each edge to its client
  // area. A client area of (4, 30, 396, 396) gives the margins 4, 30, 4 and 4.
  const TRect client = fStyle->WindowGetClientRect(subclass, TRect{0, 0, 400, 400}, 0, u"default");
  return TktlMargin{client.Left, client.Top, 400 - client.Right, 400 - client.Bottom};
}

// ---- PaintParentBackground

void PaintParentBackground(nx_widgets::TControl* AControl, TCanvas& ACanvas) {
  if (!AControl || !AControl->Parent() || AControl->Width() <= 0 || AControl->Height() <= 0) return;
  nx_widgets::TWinControl* parent = AControl->Parent();
  // The canvas shows the control's client area, which lies in the parent's client area at
  // the control's place moved by the control's frame.
  const TPoint origin = AControl->ClientOrigin();
  // Only the size of this rectangle is used; the position comes from the control. At left 10 and
  // top 20 with a frame of 2 and a client area of 100 by 50, the part under the control is (12,
  // 22, 112, 72).
  const TRect client = AControl->ClientRect();
  const int left = AControl->Left() + origin.X, top = AControl->Top() + origin.Y;
  const TRect under{left, top, left + client.Width(), top + client.Height()};
  const TRect area = parent->ClientRect();
  // A client area can be empty even when the control has a size, and a parent without a client
  // area has no picture to take from.
  if (under.IsEmpty() || area.IsEmpty()) return;
  // The parent erases its background and paints itself with the windowless controls behind
  // this one on a picture of its client area; the part under the control goes to the
  // control's canvas.
  TSurface picture(area.Width(), area.Height(), ColorToPixel(parent->Color()));
  // The picture covers the parent's whole client area, so the parent can paint in its own
  // coordinates and the rectangle under the control applies to the picture without shifting.
  parent->PaintClientArea(picture, AControl);
  // The canvas belongs to the caller, so its copy mode is remembered, set to a plain copy for this
  // one draw and then put back.
  const TCopyMode mode = ACanvas.CopyMode;
  ACanvas.CopyMode = TCopyMode::cmSrcCopy;
  // Source and target have the same size, so nothing is scaled; the part is only moved to the
  // canvas origin.
  ACanvas.StretchDraw(TRect{0, 0, under.Width(), under.Height()}, picture, under);
  ACanvas.CopyMode = mode;
}

}  // namespace nx_styles
