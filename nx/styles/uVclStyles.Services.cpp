/*
 * Answers what a VCL style is asked about themed elements: colours, sizes, content rectangles,
 * regions and margins, all taken from the TSeStyle held in fSource. The GetElementDetails
 * overloads turn a platform enum value into an element, part and state; the query methods take
 * that triple back and either pass it to the service registered for the element or branch on the
 * same part numbers, so both sides must agree on the numbering. The free routines find a named
 * object in a style and draw it. Caption button rectangles also depend on a set shared by all
 * styles, which makes the order of those calls matter.
 */
#include "nx/styles/uVclStyles.Services.h"

#include <cstring>

#include "nx/styles/uVclStyles.ElementServices.h"
#include "platform/archives/ZLib.h"

namespace nx_styles {

using namespace nx_graphics;
using namespace nx_widgets;

namespace {


// The caption buttons asked for so far. The set belongs to the process, not to one style or
// window, and DoGetElementContentRect both extends it and reads it.
TSeWindowButtons gPresentButtons = 0;

// Part 0 is used throughout as the mark for a detail this style has no part for.
TThemedElementDetails D(TThemedElement AElement, int APart, int AState) {
  return TThemedElementDetails{AElement, APart, AState};
}

// A header string of a style stream: a 32-bit count of UTF-16 code units and the units.
String ReadInfoString(TStream& AStream) {
  // The count and the text are read as raw bytes, so they are taken in the byte order of the
  // machine. Starting at zero gives the count a defined value before the read.
  uint32_t count = 0;
  AStream.ReadBuffer(&count, 4);
  constexpr uint32_t kMaxInfoChars = 1u << 16;
  // Checked before the string is allocated, so a damaged count cannot ask for gigabytes. A count
  // of exactly 65536 still passes and leads to a read of 131072 bytes.
  if (count > kMaxInfoChars) throw EStyleFormatError(u"A style header text is too long");
  String text(count, u'\0');
  // An empty text has no units after its count, so the second read is skipped. The count is
  // widened before it is doubled into bytes.
  if (count) AStream.ReadBuffer(text.data(), static_cast<NativeInt>(count) * 2);
  return text;
}

}  // namespace

TSeWindowButtons PresentWindowButtons() { return gPresentButtons; }
void SetPresentWindowButtons(TSeWindowButtons AButtons) { gPresentButtons = AButtons; }

// ---- free routines

bool HasLoadedStyle(const TNVclCustomStyle* AStyle) {
  // A style without any objects counts as not loaded, just like a null pointer. Available, Enabled
  // and several queries rest on this one test.
  return AStyle && AStyle->Source().StyleSource().ObjectCount() > 0;
}

// Looks up in two steps, first the control's object by name and then the element inside it. A null
// style, an unknown control or an unknown element all end in null, so callers need a single check.
TSeStyleObject* FindStyleElementObject(const TNVclCustomStyle* AStyle, const String& AControlName,
                                       const String& AElementName) {
  if (!AStyle) return nullptr;
  TSeStyleObject* control = AStyle->Source().StyleSource().GetObjectByName(AControlName);
  return control ? control->FindObjectByName(AElementName) : nullptr;
}

// Returns false before touching the canvas when the object is not found, which lets the caller
// paint something else instead. Bounds and state are set on the style's object itself and are not
// put back afterwards, so each paint has to set them anew.
bool PaintStyleElementObject(const TNVclCustomStyle* AStyle, TCanvas& ADC, const TRect& AR, const TRect* AClipRect,
                             const String& AControlName, const String& AElementName, TSeState AState, int ADPI) {
  TSeStyleObject* object = FindStyleElementObject(AStyle, AControlName, AElementName);
  if (!object) return false;
  object->ApplyBounds(AR);
  object->ApplyState(AState);
  // Declared before Draw so that the scope spans the whole drawing call and ends at the return.
  TCanvasStateScope scope(ADC);
  object->Draw(ADC, AClipRect ? *AClipRect : kNullRect, ADPI);
  return true;
}

// Works as PaintStyleElementObject does but applies no state: the object is drawn in whatever
// state it already has.
bool PaintStyleBitmapObject(const TNVclCustomStyle* AStyle, TCanvas& ADC, const TRect& AR, const TRect* AClipRect,
                            const String& AControlName, const String& AElementName, int ADPI) {
  TSeStyleObject* object = FindStyleElementObject(AStyle, AControlName, AElementName);
  if (!object) return false;
  object->ApplyBounds(AR);
  TCanvasStateScope scope(ADC);
  object->Draw(ADC, AClipRect ? *AClipRect : kNullRect, ADPI);
  return true;
}

void RegisterStyleEngineKinds() { RegisterStyleObjectKinds(); }

// Only the set of caption buttons is reset here; loaded styles are not touched.
void ReleaseStyleEngineStores() { gPresentButtons = 0; }

// ---- TNVclCustomStyle

TNVclCustomStyle::TNVclCustomStyle() : fSource(NxCreate<TSeStyle>()) {
  // Elements listed here are answered by their service object. For one that is not listed, the
  // query methods find a null entry and use their own branches, so adding a row moves all of that
  // element's queries to the service.
  const std::pair<TThemedElement, TCustomElementServices*> services[] = {
      {teListView, &ListViewElements()},
      {teMenu, &MenuElements()},
      {teToolBar, &ToolBarElements()},
      {teTreeview, &TreeViewElements()},
      {teCategoryButtons, &CategoryButtonElements()},
      {teCategoryPanelGroup, &CategoryPanelGroupElements()},
      {teCheckListBox, &CheckListBoxElements()},
      {teControlBar, &ControlBarElements()},
      {teDataNavButtons, &DataNavButtonElements()},
      {teGrid, &GridElements()},
      {teHint, &HintElements()},
      {tePanel, &PanelElements()},
      {teTabSet, &TabSetElements()},
      {teTextLabel, &TextLabelElements()},
      {teMPlayerButtons, &MPlayerButtonElements()},
      {teToggleSwitch, &ToggleSwitchElements()},
      {teSearchIndicators, &SearchIndicatorElements()}};
  // Only the address is stored and the destructor deletes none of them, so the service objects
  // have to outlive the style.
  for (const auto& [element, service] : services) fCustomElements[element] = service;
}

TNVclCustomStyle::~TNVclCustomStyle() {
  // Unregistered before the loaded style goes (the base would do it only afterwards).
  TStyleManager::UnRegisterStyle(this);
}

bool TNVclCustomStyle::Available() const { return HasLoadedStyle(this); }
bool TNVclCustomStyle::Enabled() const { return HasLoadedStyle(this); }
String TNVclCustomStyle::Name() const { return fSource->Name(); }

// Maps through the style's table only when a style is loaded, then makes sure the result is a
// plain RGB value.
TColor TNVclCustomStyle::ColorToRGB(TColor AColor, const TThemedElementDetails*) {
  TColor result = AColor;
  if (HasLoadedStyle(this)) {
    // A colour that is no system colour is not in the table and stays as it is.
    const TColor mapped = fSource->SysColors().GetColor(AColor);
    if (mapped != clNone) result = mapped;
  }
  // System colours are negative values in the VCL. One that the table did not map therefore comes
  // back as 0, black, while an ordinary colour such as 0x00FF0000 passes unchanged.
  return result < 0 ? 0 : result;
}

// Unlike ColorToRGB, this neither checks for a loaded style nor replaces negative values: an
// unmapped system colour is returned as it came in.
TColor TNVclCustomStyle::GetSystemColor(TColor AColor) {
  const TColor mapped = fSource->SysColors().GetColor(AColor);
  return mapped == clNone ? AColor : mapped;
}

TColor TNVclCustomStyle::GetStyleColor(TStyleColor AColor) {
  // The position in this table is the value of the TStyleColor: 0 gives ktcBorder, 1 gives
  // ktcButtonDisabled. An entry added or moved here shifts the meaning of those after it, so the
  // order must follow the platform's enum.
  static const TSeStyleColor map[kStyleColorCount] = {
      ktcBorder,        ktcButtonDisabled,      ktcButtonFocused,      ktcButtonHot,
      ktcButton,        ktcButtonPressed,       ktcCategoryButtons,    ktcCategoryButtonsGradientBase,
      ktcCategoryButtonsGradientEnd, ktcCategoryPanelGroup, ktcComboBox, ktcComboBoxDisabled,
      ktcEdit,          ktcEditDisabled,        ktcGrid,               ktcGenericBackground,
      ktcGenericGradientBase, ktcGenericGradientEnd, ktcHintGradientBase, ktcHintGradientEnd,
      ktcListBox,       ktcListBoxDisabled,     ktcListView,           ktcPanel,
      ktcPanelDisabled, ktcSplitter,            ktcToolBarGradientBase, ktcToolBarGradientEnd,
      ktcTreeView,      ktcWindow};
  // Keeps a value past the end of the table from being used as an index.
  if (static_cast<int>(AColor) >= kStyleColorCount) return clNone;
  return fSource->Colors().GetColor(map[AColor]);
}

TColor TNVclCustomStyle::GetStyleFontColor(TStyleFont AFont) {
  // The style fonts of the platform stand in the engine's order (the label fonts are the
  // static-text fonts); the engine's last five fonts have no platform name.
  if (static_cast<int>(AFont) >= kStyleFontCount) return clNone;
  return fSource->Fonts().GetFont(static_cast<TSeStyleFont>(AFont)).Color();
}

// A registered service answers for whichever colour kind is asked. The branches below know text
// colours only: they pick a font by part and state, and the colour is read from that font at the
// end.
bool TNVclCustomStyle::GetElementColor(const TThemedElementDetails& ADetails, TElementColor AElementColor,
                                       TColor& AColor) {
  if (!HasLoadedStyle(this)) return false;
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->GetElementColor(*this, ADetails.Part, ADetails.State, AElementColor, AColor);
  if (AElementColor != ecTextColor) return false;
  const int part = ADetails.Part, state = ADetails.State;
  std::optional<TSeStyleFont> font;
  bool other = true;  // the answer for a state without a font
  switch (ADetails.Element) {
    case teButton:
      if (part == 1) {
        if (state == kbdsNormal) font = ktfButtonTextNormal;
        if (state == kbdsHot) font = ktfButtonTextHot;
        if (state == kbdsPressed) font = ktfButtonTextPressed;
        if (state == kbdsDisabled) font = ktfButtonTextDisabled;
        if (state == kbdsDefault) font = ktfButtonTextFocused;
      } else if (part == 2 || part == 3) {
        const bool radio = part == 2;
        // Strips the checked, unchecked or mixed group from the state and leaves the offset within
        // it. For example, kcdsUncheckedNormal + 1 gives 1, the hot font. This needs the three
        // groups to follow each other in that order, each starting with its normal state.
        const int kind = state <= kcdsCheckedFocused     ? state - kcdsCheckedNormal
                         : state <= kcdsUncheckedFocused ? state - kcdsUncheckedNormal
                                                         : state - kcdsMixedNormal;
        static const TSeStyleFont check[] = {ktfCheckBoxTextNormal, ktfCheckBoxTextHot, ktfCheckBoxTextPressed,
                                             ktfCheckBoxTextDisabled};
        static const TSeStyleFont radios[] = {ktfRadioButtonTextNormal, ktfRadioButtonTextHot,
                                              ktfRadioButtonTextPressed, ktfRadioButtonTextDisabled};
        // Offsets outside 0 to 3 have no entry in the tables and leave the font unset, so the
        // method then answers true without a colour.
        if (kind >= 0 && kind < 4) font = radio ? radios[kind] : check[kind];
      } else if (part == 4) {
        if (state == kgdsNormal) font = ktfGroupBoxTextNormal;
        if (state == kgdsDisabled) font = ktfGroupBoxTextDisabled;
      } else {
        return false;
      }
      break;
    case teEdit:
      if (part != 11) return false;
      // For edits a state without a font answers false, whereas buttons, headers and tabs answer
      // true in that case.
      other = false;
      switch (state) {
        case kedsNormal: font = ktfEditBoxTextNormal; break;
        case kedsHot: font = ktfEditBoxTextHot; break;
        case kedsFocused:
        case kedsFocusedHot: font = ktfEditBoxTextFocused; break;
        case kedsDisabled:
        case kedsReadOnly: font = ktfEditBoxTextDisabled; break;
        case kedsSelection: font = ktfEditBoxTextSelected; break;
        default: break;
      }
      break;
    case teHeader:
      // Parts 13 to 15 are the three header item kinds that GetElementDetails produces. The sort
      // arrow, part 16, carries no text and is refused.
      if (part < 13 || part > 15) return false;
      if (state == khdsNormal) font = ktfHeaderSectionTextNormal;
      if (state == khdsPressed) font = ktfHeaderSectionTextPressed;
      if (state == khdsHot) font = ktfHeaderSectionTextHot;
      break;
    case teRebar:
      if (part == 19) font = ktfStaticTextNormal;
      break;
    case teStatus:
      if (part != 22) return false;
      font = ktfStatusPanelTextNormal;
      break;
    case teTab:
      // Parts 39 to 46 are the tab items; the pane (47) and the body (48) have no text colour. A
      // focused tab needs no case of its own because GetElementDetails already gives it
      // ktidsActive.
      if (part < 39 || part > 46) return false;
      if (state == ktidsNormal) font = ktfTabTextInactiveNormal;
      if (state == ktidsHot) font = ktfTabTextInactiveHot;
      if (state == ktidsDisabled) font = ktfTabTextInactiveDisabled;
      if (state == ktidsActive) font = ktfTabTextActiveNormal;
      break;
    case teWindow:
      // State 1 is the active caption and also the disabled one, and 2 the inactive one, as
      // GetElementDetails(TThemedWindow) encodes them.
      if (part == 77) font = state == 1 ? ktfCaptionTextNormal : ktfCaptionTextInactive;
      else if (part == 78) font = state == 1 ? ktfSmCaptionTextNormal : ktfSmCaptionTextInactive;
      else return false;
      break;
    default: return false;
  }
  // Without a font AColor is left unwritten even when the answer is true, for instance for a rebar
  // part other than 19. Callers should give it a value before the call.
  if (!font) return other;
  AColor = fSource->Fonts().GetFont(*font).Color();
  return true;
}

// Takes the size of a check box or radio button from the bitmap of its state, then from the bitmap
// of the checked normal box, and finally falls back to 13 by 13. ALookedBack marks the inner call,
// so the recursion goes one level deep at most.
bool TNVclCustomStyle::CheckSize(const TThemedElementDetails& ADetails, TSize& ASize, int ADPI, bool ALookedBack) {
  const bool radio = ADetails.Part == 2;
  const int s = ADetails.State;
  // Radio buttons have no mixed object, so a mixed state gives null here, skips the lookup and
  // goes straight to the fallback.
  const char16_t* element = s <= kcdsCheckedFocused     ? u"Checked"
                            : s <= kcdsUncheckedFocused ? u"Unchecked"
                            : radio                     ? nullptr
                                                        : u"Mixed";
  const int kind = s <= kcdsCheckedFocused     ? s - kcdsCheckedNormal
                   : s <= kcdsUncheckedFocused ? s - kcdsUncheckedNormal
                                               : s - kcdsMixedNormal;
  TseBitmapLink* link = nullptr;
  if (element)
    if (auto* button = dynamic_cast<TSeButtonObject*>(
            FindStyleElementObject(this, radio ? u"RadioButton" : u"CheckBox", element))) {
      // The order matches the offsets in kind: normal, hot, pressed, disabled. Any other offset
      // leaves the link null and takes the fallback too.
      TseBitmapLink* links[] = {&button->Bitmap(), &button->BitmapHot(), &button->BitmapPressed(),
                                &button->BitmapDisabled()};
      if (kind >= 0 && kind < 4) link = links[kind];
    }
  // The inner call passes a DPI of 0, which never exceeds the screen's, so it returns the unscaled
  // size and the scaling below happens once, in the outer call.
  if (link && link->IsAssigned()) {
    ASize = TSize{link->Rect().Width(), link->Rect().Height()};
  } else if (!ALookedBack && CheckSize(TThemedElementDetails{ADetails.Element, ADetails.Part, kcdsCheckedNormal},
                                       ASize, 0, true)) {
    // the checked normal box's size
  } else {
    ASize = TSize{13, 13};
    // The inner call reports that it found no bitmap either. The outer call then sets 13 by 13
    // again and carries on to the scaling, so it always returns true.
    if (ALookedBack) return false;
  }
  const int screen = ScreenPixelsPerInch();
  // Sizes are only ever enlarged: 13 at 192 DPI on a 96 DPI screen becomes 26, while a DPI at or
  // below the screen's leaves the size alone.
  if (ADPI > screen) ASize = TSize{MulDiv(ASize.cx, ADPI, screen), MulDiv(ASize.cy, ADPI, screen)};
  return true;
}

// ASize is cleared first, so a caller that gets false from the branches here still reads a zero
// size.
bool TNVclCustomStyle::GetElementSize(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                                      TElementSize AElementSize, TSize& ASize, int ADPI) {
  ASize = TSize{};
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->GetElementSize(*this, ADC, ADetails.Part, ADetails.State, ARect, AElementSize, ASize, ADPI);
  if (!HasLoadedStyle(this)) return false;
  const int part = ADetails.Part;
  if (part == 2 || part == 3) return CheckSize(ADetails, ASize, ADPI, false);
  // Lets through the two plain captions (77, 78) and the frame edges (83 to 88). Parts 79 to 82
  // are the minimized and maximized captions, which get no size.
  if (part < 77 || part > 88 || (part >= 79 && part <= 82)) return false;
  const bool tool = part == 78 || (part >= 86 && part <= 88);
  // Measures the frame by asking for the client area of a 100 by 100 window. If that came back as
  // left 8, top 30, right 92, bottom 92, the caption would be 30 high and each of the other edges
  // 100 - 92 = 8 or simply 8 wide.
  const TRect c = fSource->WindowGetClientRect(tool ? kwscToolWindow : kwscStandard, TRect{0, 0, 100, 100}, 0, kDefaultObject);
  const int screen = ScreenPixelsPerInch();
  switch (part) {
    case 77:
    // The caption height is the only value scaled up by DPI; the frame edges below are returned as
    // measured.
    case 78: ASize = TSize{0, ADPI > screen ? MulDiv(c.Top, ADPI, screen) : c.Top}; break;
    case 83:
    case 86: ASize = TSize{c.Left, 0}; break;
    case 84:
    case 87: ASize = TSize{100 - c.Right, 0}; break;
    // Only the bottom edges, parts 85 and 88, are left for this case.
    default: ASize = TSize{0, 100 - c.Bottom}; break;
  }
  return true;
}

// Gives the whole rectangle for buttons and a computed rectangle for caption buttons. In the other
// built-in cases the answer is false with an empty rectangle.
bool TNVclCustomStyle::DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails,
                                               const TRect& ABoundingRect, TRect& AContentRect, int ADPI) {
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->GetElementContentRect(*this, ADC, ADetails.Part, ADetails.State, ABoundingRect, AContentRect, 0);
  bool result = false;
  if (HasLoadedStyle(this)) {
    if (ADetails.Element == teButton) {
      AContentRect = ABoundingRect;
      result = true;
    } else if (ADetails.Element == teWindow) {
      TSeWindowSubclass subclass = kwscStandard;
      TSeWindowButtonClass button = kwbClose;
      result = true;
      switch (ADetails.Part) {
        // Each button other than close adds itself to the shared set, and the set then goes into
        // the window description below. The rectangle is thus computed from this button and those
        // asked for earlier.
        case 89: gPresentButtons |= WindowButton(button = kwbSysMenu); break;
        case 91: gPresentButtons |= WindowButton(button = kwbMin); break;
        case 93:
        case 97: gPresentButtons |= WindowButton(button = kwbMax); break;
        // Close assigns the set instead of adding to it, which starts a new window. It has to be
        // asked for first: after 94, 93 and 91 the set holds close, max and min, but asking for 94
        // last would drop the other two.
        case 94: gPresentButtons = WindowButton(kwbClose); break;
        case 95:
          gPresentButtons = WindowButton(kwbClose);
          subclass = kwscToolWindow;
          break;
        case 99: gPresentButtons |= WindowButton(button = kwbHelp); break;
        default: result = false;
      }
      if (result) {
        // ABoundingRect serves as the rectangle of the whole window, not of the single button.
        const TSeWindowInfo window = MakeWindowInfo(ABoundingRect, 0, TRect{}, gPresentButtons, String(), false);
        AContentRect = fSource->WindowGetButtonRect(subclass, window, button, ADPI, kDefaultObject);
      }
    }
  }
  if (!result) AContentRect = TRect{0, 0, 0, 0};
  return result;
}

// Only the standard and the tool window caption have a region. When the style supplies none the
// full rectangle is used, so true always comes with a region set.
bool TNVclCustomStyle::GetElementRegion(TCanvas&, const TThemedElementDetails& ADetails, const TRect& ARect,
                                        std::optional<TRegion>& ARegion) {
  if (ADetails.Element != teWindow || (ADetails.Part != 77 && ADetails.Part != 78)) return false;
  ARegion = fSource->WindowGetRegion(ADetails.Part == 77 ? kwscStandard : kwscToolWindow, ARect, kDefaultObject);
  if (!ARegion) ARegion = TRegion(ARect);
  return true;
}

// Elements without a service have no margins: the answer is false and AMargins is zeroed.
bool TNVclCustomStyle::GetElementMargins(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect* ARect,
                                         TElementMargin AElementMargin, TElementMargins& AMargins, int ADPI) {
  AMargins = TElementMargins{};
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->GetElementMargins(*this, ADC, ADetails.Part, ADetails.State, ARect, AElementMargin, AMargins, ADPI);
  return false;
}

// Without a service no text is measured. The extent is then a copy of the bounding rectangle, or
// empty if none was passed, and the answer is false.
bool TNVclCustomStyle::GetTextExtent(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AText,
                                     TTextFormat AFlags, const TRect* ABoundingRect, TRect& AExtentRect) {
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->GetTextExtent(*this, ADC, ADetails.Part, ADetails.State, AText, AFlags, ABoundingRect, AExtentRect, 0);
  AExtentRect = ABoundingRect ? *ABoundingRect : TRect{};
  return false;
}

bool TNVclCustomStyle::HasTransparentParts(const TThemedElementDetails& ADetails) {
  if (TCustomElementServices* s = fCustomElements[ADetails.Element])
    return s->HasTransparentParts(*this, ADetails.Part, ADetails.State);
  // For the built-in elements the answer depends on the element alone, whatever its part or state.
  return ADetails.Element == teButton || ADetails.Element == teProgress || ADetails.Element == teScrollBar;
}

bool TNVclCustomStyle::HasElementFixedPosition(const TThemedElementDetails& ADetails) {
  if (ADetails.Element != teWindow) return false;
  // A caption is answered through one of its buttons: the standard caption through the system menu
  // button, the tool window caption through its close button. Parts 93 and 97 both stand for the
  // max button.
  switch (ADetails.Part) {
    case 77:
    case 89: return fSource->WindowGetFixPosition(kwscStandard, kwbSysMenu, 0, kDefaultObject);
    case 78:
    case 95: return fSource->WindowGetFixPosition(kwscToolWindow, kwbClose, 0, kDefaultObject);
    case 91: return fSource->WindowGetFixPosition(kwscStandard, kwbMin, 0, kDefaultObject);
    case 93:
    case 97: return fSource->WindowGetFixPosition(kwscStandard, kwbMax, 0, kDefaultObject);
    case 94: return fSource->WindowGetFixPosition(kwscStandard, kwbClose, 0, kDefaultObject);
    case 99: return fSource->WindowGetFixPosition(kwscStandard, kwbHelp, 0, kDefaultObject);
    default: return false;
  }
}

// Accepts either of two signatures and returns false for a short or foreign stream. The position
// is not restored, so a caller that wants to read the stream from its start again has to rewind
// it.
bool TNVclCustomStyle::IsValidStyle(TStream& AStream, TStyleInfo* AStyleInfo) {
  char sign[kStyleSignatureLength] = {};
  if (AStream.Read(sign, kStyleSignatureLength) != kStyleSignatureLength) return false;
  if (std::memcmp(sign, kStyleSignature20, kStyleSignatureLength) != 0 &&
      std::memcmp(sign, kStyleSignature10, kStyleSignatureLength) != 0)
    return false;
  if (AStyleInfo) {
    // What follows the signature is compressed, so the header texts can only be reached through
    // this stream. It is opened only when the caller wants them.
    TZDecompressionStream body(&AStream);
    // The five texts stand one after another without tags, so they must be read in exactly this
    // order. A text that is too long raises EStyleFormatError instead of returning false, and the
    // fields read before it stay filled.
    AStyleInfo->Name = ReadInfoString(body);
    AStyleInfo->Version = ReadInfoString(body);
    AStyleInfo->Author = ReadInfoString(body);
    AStyleInfo->AuthorEMail = ReadInfoString(body);
    AStyleInfo->AuthorURL = ReadInfoString(body);
  }
  return true;
}

std::unique_ptr<TNVclCustomStyle> TNVclCustomStyle::LoadFromStream(TStream& AStream) {
  auto style = std::make_unique<TNVclCustomStyle>();
  // On failure the new style is destroyed on the way out, which also runs the destructor's
  // UnRegisterStyle call.
  if (!style->fSource->LoadFromStream(AStream)) return nullptr;
  return style;
}

void TNVclCustomStyle::SaveToStream(TStream& AStream) {
  // When the configuration forbids storing, nothing is written and the caller gets no sign of it.
  if (TSeStyle::GetStyleConfig().CanStore) fSource->SaveToStream(AStream);
}

// ---- element details

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedButton ADetail) {
  const int v = ADetail;
  auto in = [v](int AFirst, int ALast) { return v >= AFirst && v <= ALast; };
  // The offset itself becomes the state, so the kbds values must count up from zero in the same
  // order as the push button values.
  if (in(tbPushButtonNormal, tbPushButtonDisabled)) return D(teButton, 1, v - tbPushButtonNormal);
  if (in(tbPushButtonDefaulted, tbPushButtonDefaultedAnimating)) return D(teButton, 1, kbdsDefault);
  // The four values of each box group keep their order within the matching kcds group. The second
  // unchecked value, for example, becomes kcdsUncheckedNormal + 1, which CheckSize and
  // GetElementColor turn back into offset 1.
  if (in(tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedDisabled))
    return D(teButton, 2, kcdsUncheckedNormal + v - tbRadioButtonUncheckedNormal);
  if (in(tbRadioButtonCheckedNormal, tbRadioButtonCheckedDisabled))
    return D(teButton, 2, kcdsCheckedNormal + v - tbRadioButtonCheckedNormal);
  if (in(tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedDisabled))
    return D(teButton, 3, kcdsUncheckedNormal + v - tbCheckBoxUncheckedNormal);
  if (in(tbCheckBoxCheckedNormal, tbCheckBoxCheckedDisabled))
    return D(teButton, 3, kcdsCheckedNormal + v - tbCheckBoxCheckedNormal);
  if (in(tbCheckBoxMixedNormal, tbCheckBoxMixedDisabled))
    return D(teButton, 3, kcdsMixedNormal + v - tbCheckBoxMixedNormal);
  // Implicit and excluded boxes have no looks of their own: whatever their state, they appear as
  // disabled checked and disabled unchecked boxes.
  if (in(tbCheckBoxImplicitNormal, tbCheckBoxImplicitDisabled)) return D(teButton, 3, kcdsCheckedDisabled);
  if (in(tbCheckBoxExcludedNormal, tbCheckBoxExcludedDisabled)) return D(teButton, 3, kcdsUncheckedDisabled);
  if (in(tbGroupBoxNormal, tbGroupBoxDisabled)) return D(teButton, 4, v == tbGroupBoxNormal ? kgdsNormal : kgdsDisabled);
  if (in(tbCommandLinkGlyphNormal, tbCommandLinkGlyphDefaulted)) {
    // This glyph takes TSeState values rather than the kbds states of the other buttons, hence a
    // table instead of plain arithmetic.
    static const TSeState states[] = {ssNormal, ssHot, ssPressed, ssDisabled, ssFocused};
    return D(teButton, 218, states[v - tbCommandLinkGlyphNormal]);
  }
  return D(teButton, 0, 0);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedComboBox ADetail) {
  const int v = ADetail;
  auto drop = [v](int AFirst) { return v >= AFirst && v < AFirst + 4; };
  static const TSeEditButtonDrawState buttons[] = {kebdsNormal, kebdsHot, kebdsPressed, kebdsDisabled};
  // All three drop-down button groups share part 5, so the side the button stands on is lost and
  // only the state remains.
  for (int first : {int(tcDropDownButtonNormal), int(tcDropDownButtonRightNormal), int(tcDropDownButtonLeftNormal)})
    if (drop(first)) return D(teComboBox, 5, buttons[v - first]);
  // The border has three looks: hot and focused share one, and read-only and cue banner borders
  // stay normal unless disabled.
  switch (ADetail) {
    case tcBackground:
    case tcBorderNormal:
    case tcReadOnlyNormal:
    case tcReadOnlyHot:
    case tcReadOnlyPressed:
    case tcCueBannerNormal:
    case tcCueBannerHot:
    case tcCueBannerPressed: return D(teComboBox, 219, kedsNormal);
    case tcBorderHot:
    case tcBorderFocused: return D(teComboBox, 219, kedsHot);
    case tcBorderDisabled:
    case tcReadOnlyDisabled:
    case tcCueBannerDisabled: return D(teComboBox, 219, kedsDisabled);
    default: return D(teComboBox, 0, 0);
  }
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedEdit ADetail) {
  switch (ADetail) {
    case teEditTextNormal:
    case teEditTextHot:
    case teEditTextSelected:
    case teEditTextReadOnly:
    case teEditTextAssist: return D(teEdit, 11, kedsNormal);
    case teEditTextDisabled: return D(teEdit, 11, kedsDisabled);
    case teEditTextFocused: return D(teEdit, 11, kedsFocused);
    case teEditCaret: return D(teEdit, 12, kedsNormal);
    // The edit border has only two looks here: disabled goes with normal, and focused with hot.
    case teEditBorderNoScrollNormal:
    case teEditBorderNoScrollDisabled: return D(teEdit, 219, kedsNormal);
    case teEditBorderNoScrollHot:
    case teEditBorderNoScrollFocused: return D(teEdit, 219, kedsHot);
    default: return D(teEdit, 0, 0);
  }
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedHeader ADetail) {
  const int v = ADetail;
  static const TSeSectionDrawState states[] = {khdsNormal, khdsHot, khdsPressed};
  if (v >= thHeaderItemNormal && v <= thHeaderItemPressed) return D(teHeader, 13, states[v - thHeaderItemNormal]);
  if (v >= thHeaderItemLeftNormal && v <= thHeaderItemLeftPressed)
    return D(teHeader, 14, states[v - thHeaderItemLeftNormal]);
  if (v >= thHeaderItemRightNormal && v <= thHeaderItemRightPressed)
    return D(teHeader, 15, states[v - thHeaderItemRightNormal]);
  // The direction of the sort arrow travels in the state: 0 is up, 1 is down.
  if (ADetail == thHeaderSortArrowSortedUp) return D(teHeader, 16, 0);
  if (ADetail == thHeaderSortArrowSortedDown) return D(teHeader, 16, 1);
  return D(teHeader, 0, 0);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedProgress ADetail) {
  switch (ADetail) {
    case tpBar: return D(teProgress, 49, 0);
    case tpBarVert: return D(teProgress, 50, 0);
    case tpChunk: return D(teProgress, 51, 0);
    case tpChunkVert: return D(teProgress, 52, 0);
    default: return D(teProgress, 0, 0);
  }
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedRebar ADetail) {
  switch (ADetail) {
    case trGripper: return D(teRebar, 17, 0);
    case trGripperVert: return D(teRebar, 18, 0);
    case trBand: return D(teRebar, 19, 0);
    case trChevronNormal: return D(teRebar, 20, 0);
    // A pressed chevron uses the hot state, as there are only two states for it.
    case trChevronHot:
    case trChevronPressed: return D(teRebar, 20, 1);
    case trChevronVertNormal: return D(teRebar, 21, 0);
    case trChevronVertHot:
    case trChevronVertPressed: return D(teRebar, 21, 1);
    default: return D(teRebar, 0, 0);
  }
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedScrollBar ADetail) {
  const int v = ADetail;
  // All arrow buttons share part 29, and the state number holds both direction and state:
  // tsArrowBtnUpNormal gives 201, the next value 202, and so on.
  if (v >= tsArrowBtnUpNormal && v <= tsArrowBtnRightDisabled) return D(teScrollBar, 29, 201 + v - tsArrowBtnUpNormal);
  static const TSeScrollButtonDrawState states[] = {ksbdsNormal, ksbdsHot, ksbdsPressed, ksbdsDisabled};
  // Thumbs, tracks and grippers: five values each, the fifth (hover) without a part.
  const int firsts[] = {tsThumbBtnHorzNormal,   tsThumbBtnVertNormal,   tsLowerTrackHorzNormal, tsUpperTrackHorzNormal,
                        tsLowerTrackVertNormal, tsUpperTrackVertNormal, tsGripperHorzNormal,    tsGripperVertNormal};
  // The position in firsts decides the part, from 30 for the first entry to 37 for the last, so
  // its order must not change. For example, tsThumbBtnVertNormal + 2 gives part 31, pressed.
  for (int i = 0; i < 8; ++i)
    if (v >= firsts[i] && v < firsts[i] + 4) return D(teScrollBar, 30 + i, states[v - firsts[i]]);
  if (ADetail == tsSizeBoxRightAlign) return D(teScrollBar, 38, 0);
  if (ADetail == tsSizeBoxLeftAlign) return D(teScrollBar, 38, 1);
  return D(teScrollBar, 0, 0);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedSpin ADetail) {
  const int v = ADetail;
  if (v < tsUpNormal || v > tsDownHorzDisabled) return D(teSpin, 0, 0);
  // Each spin button has four consecutive values, so the quotient is the part and the remainder
  // the state: offset 6 gives part 26, state 2.
  return D(teSpin, 25 + (v - tsUpNormal) / 4, (v - tsUpNormal) % 4);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedStatus ADetail) {
  switch (ADetail) {
    case tsPane: return D(teStatus, 22, 0);
    case tsGripperPane: return D(teStatus, 23, 0);
    case tsGripper: return D(teStatus, 24, 0);
    default: return D(teStatus, 0, 0);
  }
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedTab ADetail) {
  const int v = ADetail;
  if (v >= ttTabItemNormal && v <= ttTopTabItemBothEdgeFocused) {
    // Each tab shape has five consecutive values, the fifth being focused, which is shown as
    // active. Offset 12 gives part 39 + 2 = 41 and states[2], an active tab.
    static const TSeTabItemDrawState states[] = {ktidsNormal, ktidsHot, ktidsActive, ktidsDisabled, ktidsActive};
    return D(teTab, 39 + (v - ttTabItemNormal) / 5, states[(v - ttTabItemNormal) % 5]);
  }
  if (ADetail == ttPane) return D(teTab, 47, v);
  if (ADetail == ttBody) return D(teTab, 48, v);
  return D(teTab, 0, 0);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedTrackBar ADetail) {
  const int v = ADetail;
  if (ADetail == ttbTrack) return D(teTrackBar, 53, 0);
  if (ADetail == ttbTrackVert) return D(teTrackBar, 54, 0);
  // Thumbs also come in groups of five, but here the remainder is the state itself: offset 8 gives
  // part 56, state 3.
  if (v >= ttbThumbNormal && v <= ttbThumbRightDisabled)
    return D(teTrackBar, 55 + (v - ttbThumbNormal) / 5, (v - ttbThumbNormal) % 5);
  if (ADetail == ttbThumbTics) return D(teTrackBar, 61, 0);
  if (ADetail == ttbThumbTicsVert) return D(teTrackBar, 62, 0);
  return D(teTrackBar, 0, 0);
}

TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedWindow ADetail) {
  const int v = ADetail;
  if (v >= twCaptionActive && v <= twSmallMaxCaptionDisabled) {
    // Captions come in threes: active, inactive, disabled. Offset 1 gives part 77 with state 2,
    // while offset 2, the disabled caption, gets state 1 like the active one.
    const int kind = (v - twCaptionActive) / 3, state = (v - twCaptionActive) % 3;
    return D(teWindow, 77 + kind, state == 1 ? 2 : 1);
  }
  // Frame edges come in pairs of active and inactive: offset 3 gives part 84, state 2.
  if (v >= twFrameLeftActive && v <= twSmallFrameBottomInactive)
    return D(teWindow, 83 + (v - twFrameLeftActive) / 2, (v - twFrameLeftActive) % 2 == 0 ? 1 : 2);
  if (v >= twSysButtonNormal && v <= twMDIHelpButtonDisabled) {
    // The disabled value of a caption button becomes kwbdsInactive. Offset 9, for example, gives
    // part 91 in the hot state.
    static const TSeWindowButtonDrawState states[] = {kwbdsNormal, kwbdsHot, kwbdsPressed, kwbdsInactive};
    return D(teWindow, 89 + (v - twSysButtonNormal) / 4, states[(v - twSysButtonNormal) % 4]);
  }
  // Four values share each scroll part from 101 on, and their state is dropped.
  if (v >= twHorzScrollNormal && v <= twVertThumbDisabled) return D(teWindow, 101 + (v - twHorzScrollNormal) / 4, 0);
  if (v >= twDialog && v <= twFrame) return D(teWindow, 105 + v - twDialog, 0);
  return D(teWindow, 0, 0);
}

// List views and tree views take the system style's numbering for part and state. Their queries go
// to the services registered in the constructor, which therefore receive those numbers and not
// ones assigned here.
TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedListview ADetail) {
  return TStyleManager::SystemStyle().GetElementDetails(ADetail);
}
TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedTreeview ADetail) {
  return TStyleManager::SystemStyle().GetElementDetails(ADetail);
}
TThemedElementDetails TNVclCustomStyle::GetElementDetails(TThemedPage) { return D(tePage, 0, 0); }

// The elements this style does not offer: details with part 0, which nothing draws.
#define NX_NOT_OFFERED(Enum, Element) \
  TThemedElementDetails TNVclCustomStyle::GetElementDetails(Enum) { return D(Element, 0, 0); }
NX_NOT_OFFERED(TThemedClock, teClock)
NX_NOT_OFFERED(TThemedDatePicker, teDatePicker)
NX_NOT_OFFERED(TThemedExplorerBar, teExplorerBar)
NX_NOT_OFFERED(TThemedFlyOut, teFlyOut)
NX_NOT_OFFERED(TThemedLink, teLink)
NX_NOT_OFFERED(TThemedMenuBand, teMenuBand)
NX_NOT_OFFERED(TThemedMonthCal, teMonthCal)
NX_NOT_OFFERED(TThemedNavigation, teNavigation)
NX_NOT_OFFERED(TThemedStartPanel, teStartPanel)
NX_NOT_OFFERED(TThemedTaskBand, teTaskBand)
NX_NOT_OFFERED(TThemedTaskBar, teTaskBar)
NX_NOT_OFFERED(TThemedTaskDialog, teTaskDialog)
NX_NOT_OFFERED(TThemedTextStyle, teTextStyle)
NX_NOT_OFFERED(TThemedToolTip, teToolTip)
NX_NOT_OFFERED(TThemedTrayNotify, teTrayNotify)
#undef NX_NOT_OFFERED

}  // namespace nx_styles
