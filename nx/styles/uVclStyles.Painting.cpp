// The control kinds of TSeStyle: which object or child each operation draws, in which state
// and where (the object-choice rules are listed in uVclStyles.Style.h).
#include "nx/styles/uVclStyles.Style.h"

#include "platform/graphics/FrameControls.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {


// A null parent gives a null child, so lookups can be nested without checks between them. The
// paint helpers below take a null object as nothing to draw, which lets a style omit a part.
TSeStyleObject* Child(TSeStyleObject* AObject, StringView AName) {
  return AObject ? AObject->FindObjectByName(AName) : nullptr;
}
// The first child found of the names.
TSeStyleObject* FirstChild(TSeStyleObject* AObject, std::initializer_list<const char16_t*> ANames) {
  if (!AObject) return nullptr;
  // The order of the names is the order of preference, so callers put the most specific first:
  // {u"FrameVert", u"Frame"} reaches Frame only when FrameVert is not found.
  for (const char16_t* name : ANames)
    if (TSeStyleObject* c = AObject->FindObjectByName(name)) return c;
  return nullptr;
}
// A missing object or child counts as not masked, so the transparency queries built on this answer
// false for a style that lacks the part.
bool MaskedChild(TSeStyleObject* AObject, StringView AName) {
  TSeStyleObject* c = Child(AObject, AName);
  return c && c->Masked();
}

// R held within the engine's coordinates, less the object's margins (held there too).
TRect Deflated(const TRect& ARect, const TSeStyleObject& AObject) {
  // With margins of 3 on each side, 0,0,100,50 becomes 3,3,97,47. The result is not normalised: a
  // width of 4 with the same margins gives Left 3 and Right 1, so callers must not assume that the
  // rectangle has a positive size.
  const TRect R = SeCoordinates(ARect);
  return TRect{R.Left + AObject.MarginLeft(), R.Top + AObject.MarginTop(), R.Right - AObject.MarginRight(),
               R.Bottom - AObject.MarginBottom()};
}


// The drawing steps: state (when given), bounds, Draw without clipping.
void Paint(TCanvas& ACanvas, TSeStyleObject* AObject, const TRect& ARect, std::optional<TSeState> AState, int ADPI) {
  if (!AObject) return;
  // Without a state the object keeps the one it was last given. Objects are shared between drawing
  // calls, so nullopt suits only parts whose look does not hang on state.
  if (AState) AObject->ApplyState(*AState);
  // The bounds stay on the object after the call. Code that needs the earlier bounds again must
  // save them and put them back, as ButtonDraw does.
  AObject->ApplyBounds(ARect);
  AObject->Draw(ACanvas, kNullRect, ADPI);
}
// The same at the object's natural size, centred in ARect.
void PaintNatural(TCanvas& ACanvas, TSeStyleObject* AObject, const TRect& ARect, std::optional<TSeState> AState,
                  int ADPI) {
  if (!AObject) return;
  // The size comes from the object's current Width and Height, not from ARect. Any call that
  // leaves other bounds on the same object therefore changes the size used here.
  Paint(ACanvas, AObject, CenterRectIn(TRect{0, 0, AObject->Width(), AObject->Height()}, ARect), AState, ADPI);
}
// Takes the same steps in the same order as Paint but ends in SafeDraw. Keep the two in step when
// one of them changes.
void SafePaint(TCanvas& ACanvas, TSeStyleObject* AObject, const TRect& ARect, std::optional<TSeState> AState,
               int ADPI) {
  if (!AObject) return;
  if (AState) AObject->ApplyState(*AState);
  AObject->ApplyBounds(ARect);
  AObject->SafeDraw(ACanvas, kNullRect, ADPI);
}

// Maps the four-way draw states of different controls onto TSeState, each caller passing its own
// enum's disabled, pressed and hot values. Whatever matches none of the three comes out as
// ssNormal, so an unexpected value still draws.
template <class E>
TSeState StateOf4(E AValue, E ADisabled, E APressed, E AHot) {
  return AValue == ADisabled ? ssDisabled : AValue == APressed ? ssPressed : AValue == AHot ? ssHot : ssNormal;
}

}  // namespace

// ---- labels and panels

bool TSeStyle::IsLabelDefined(TSeLabelSubclass, const String&) { return true; }

// Only kpscPanel may be satisfied by the container slot; the other subclasses need an object found
// under the given name.
bool TSeStyle::IsPanelDefined(TSePanelSubclass ASubclass, const String& AObject) {
  return ASubclass == kpscPanel ? NamedOrSlotDefined(AObject, kosContainer) : Named(AObject) != nullptr;
}

// Uses the same object as PanelDraw, so the margins belong to the panel that is drawn. Without
// such an object the whole rectangle is client area. The query is not free of side effects: it
// leaves APanel.Rect as the panel's bounds.
TRect TSeStyle::PanelGetClientRect(TSePanelSubclass, const TSePanelInfo& APanel, const String& AObject) {
  TSeStyleObject* panel = ChildWithoutFallback(AObject, kosContainer, u"Panel");
  if (!panel) return APanel.Rect;
  panel->ApplyBounds(APanel.Rect);
  return Deflated(APanel.Rect, *panel);
}

// Passes no state, since panels have no draw state here, and draws nothing when neither lookup
// finds a panel object.
void TSeStyle::PanelDraw(TSePanelSubclass, TCanvas& Canvas, const TSePanelInfo& APanel, const String& AObject) {
  Paint(Canvas, ChildWithoutFallback(AObject, kosContainer, u"Panel"), APanel.Rect, std::nullopt, 0);
}

// ---- push buttons and spin buttons

namespace {

// Lets a style either wrap the drawn part in a Face child or use the object itself as the face. A
// null object stays null.
TSeStyleObject* FaceOrSelf(TSeStyleObject* AObject) {
  TSeStyleObject* face = Child(AObject, u"Face");
  return face ? face : AObject;
}

}  // namespace

bool TSeStyle::IsButtonDefined(TSeButtonSubclass ASubclass, const String& AObject) {
  if (ASubclass == kbscButton) return NamedOrSlotDefined(AObject, kosButton);
  if (ASubclass == kbscSpinUp || ASubclass == kbscSpinDown) return NamedOrSlotDefined(AObject, kosSpinButton);
  return Named(AObject) != nullptr;
}

// Transparency is read from the Face child alone; an object without a Face counts as opaque, even
// though ButtonDraw would then draw the object itself.
bool TSeStyle::IsButtonTransparent(TSeButtonSubclass ASubclass, const String& AObject) {
  // The value -1 is no index into the slots: it marks a subclass without a slot of its own,
  // leaving only the name to find an object by.
  const int slot = ASubclass == kbscButton                                  ? int(kosButton)
                   : ASubclass == kbscSpinUp || ASubclass == kbscSpinDown ? int(kosSpinButton)
                                                                            : -1;
  return MaskedChild(NamedOrSlot(AObject, slot), u"Face");
}

void TSeStyle::ButtonDraw(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton, int ADPI,
                          const String& AObject) {
  TSeStyleObject* object = nullptr;
  // The four spin directions borrow the arrow buttons of the scroll bar object, each looked up
  // inside its Face when there is one. Other subclasses have no slot and are drawn from the named
  // object only.
  switch (ASubclass) {
    case kbscButton: object = FaceOrSelf(NamedOrSlot(AObject, kosButton)); break;
    case kbscSpinUp: object = Child(FaceOrSelf(NamedOrSlot(AObject, kosScrollBar)), u"TopButton"); break;
    case kbscSpinDown: object = Child(FaceOrSelf(NamedOrSlot(AObject, kosScrollBar)), u"BottomButton"); break;
    case kbscSpinLeft: object = Child(FaceOrSelf(NamedOrSlot(AObject, kosScrollBar)), u"LeftButton"); break;
    case kbscSpinRight: object = Child(FaceOrSelf(NamedOrSlot(AObject, kosScrollBar)), u"RightButton"); break;
    default: object = FaceOrSelf(Named(AObject)); break;
  }
  if (!object) return;
  TSeState state = ssNormal;
  // Folds the button states into the four looks an object has besides normal. Checked looks
  // pressed, hot wins over focused and default when they are combined, and a default button looks
  // like a focused one. Other values stay normal.
  switch (AButton.DrawState) {
    case kbdsDisabled: state = ssDisabled; break;
    case kbdsPressed:
    case kbdsChecked: state = ssPressed; break;
    case kbdsHot:
    case kbdsFocusedHot:
    case kbdsDefaultHot: state = ssHot; break;
    case kbdsFocused:
    case kbdsDefault: state = ssFocused; break;
    default: break;
  }
  object->ApplyState(state);
  // The face is shared by all buttons drawn from this object, so its own bounds are saved before
  // the button's rectangle replaces them. Without the restore below, the next reader of its size
  // or position would see the last button drawn.
  const TRect saved = object->BoundsRect();
  object->ApplyBounds(AButton.Rect);
  try {
    object->SafeDraw(Canvas, kNullRect, ADPI);
  } catch (...) {
    // The bounds go back on the failure path too, before the exception travels on. The applied
    // state is not put back on either path, which is why each drawing sets its own.
    object->ApplyBounds(saved);
    throw;
  }
  object->ApplyBounds(saved);
}

void TSeStyle::ButtonDrawText(TSeButtonSubclass ASubclass, TCanvas& Canvas, const TSeButtonInfo& AButton,
                              const TSeTextInfo& AText, const String& AObject) {
  // Looks the object up in the style source by name, with the default name standing for "Button",
  // instead of going through the slots. When nothing is found, the base style draws the text with
  // the caller's settings.
  TSeStyleObject* object = fStyleSource->GetObjectByName(AObject == kDefaultObject ? String(u"Button") : AObject);
  if (!object) {
    TSeCustomStyle::ButtonDrawText(ASubclass, Canvas, AButton, AText, AObject);
    return;
  }
  TSeTextInfo text = AText;
  // Only a text object carries an alignment of its own. For other kinds the alignment the caller
  // passed in AText stays.
  if (dynamic_cast<TSeTextObject*>(object)) {
    // Indexed by the object's TextAlign(), so the entries must keep the order of that value: top,
    // middle, bottom, and within each row left, centre, right. Index 4, for example, is middle
    // centre, and valid indices run from 0 to 8.
    static const TSeTextAlign2 aligns[] = {ktxaTopLeft,  ktxaTopCenter,    ktxaTopRight,
                                           ktxaMiddleLeft, ktxaMiddleCenter, ktxaMiddleRight,
                                           ktxaBottomLeft, ktxaBottomCenter, ktxaBottomRight};
    text.Align = aligns[object->TextAlign()];
  }
  DrawStyleText(Canvas, text, 0);
}

// ---- check boxes and radio buttons

bool TSeStyle::IsCheckDefined(TSeCheckSubclass ASubclass, const String& AObject) {
  return NamedOrSlotDefined(AObject, ASubclass == kcscCheckBox ? kosCheckbox : kosRadioButton);
}

// Answers true without looking at the style, because CheckDraw centres a glyph of natural size and
// so may leave part of the rectangle unpainted.
bool TSeStyle::IsCheckTransparent(TSeCheckSubclass, const String&) { return true; }

TPoint TSeStyle::CheckGetSize(TSeCheckSubclass ASubclass, int ADPI, const String& AObject) {
  // The base style's size is the answer only when the style has no Checked child.
  TPoint size = TSeCustomStyle::CheckGetSize(ASubclass, ADPI, AObject);
  TSeStyleObject* checked =
      Child(NamedOrSlot(AObject, ASubclass == kcscCheckBox ? kosCheckbox : kosRadioButton), u"Checked");
  if (!checked) return size;
  size = TPoint{checked->Width(), checked->Height()};
  // Sizes are scaled up but not down: at twice the design resolution a 13 by 13 glyph is reported
  // as 26 by 26, while at or below the design resolution it stays 13 by 13.
  if (ADPI > kDesignPixelsPerInch)
    size = TPoint{MulDiv(size.X, ADPI, kDesignPixelsPerInch), MulDiv(size.Y, ADPI, kDesignPixelsPerInch)};
  return size;
}

void TSeStyle::CheckDraw(TSeCheckSubclass ASubclass, TCanvas& Canvas, const TSeCheckInfo& ACheck, int ADPI,
                         const String& AObject) {
  TSeStyleObject* object = NamedOrSlot(AObject, ASubclass == kcscCheckBox ? kosCheckbox : kosRadioButton);
  if (!object) return;
  // Indexed by the distance from the first state of a run, so each run of check states must list
  // normal, hot, pressed and disabled in this order and without gaps.
  static const TSeState states[] = {ssNormal, ssHot, ssPressed, ssDisabled};
  const int s = ACheck.DrawState;
  const char16_t* child = nullptr;
  TSeState state = ssNormal;
  // For kcdsCheckedHot the distance from kcdsCheckedNormal is 1, which picks ssHot for the Checked
  // child. The two bounds also keep the index inside the table.
  if (s >= kcdsCheckedNormal && s <= kcdsCheckedDisabled) {
    child = u"Checked";
    state = states[s - kcdsCheckedNormal];
  } else if (s >= kcdsUncheckedNormal && s <= kcdsUncheckedDisabled) {
    child = u"Unchecked";
    state = states[s - kcdsUncheckedNormal];
  } else if (ASubclass == kcscCheckBox && s >= kcdsMixedNormal && s <= kcdsMixedDisabled) {
    child = u"Mixed";
    state = states[s - kcdsMixedNormal];
  }
  // The focused states (and the mixed ones of a radio button) draw the object itself.
  PaintNatural(Canvas, child ? Child(object, child) : object, ACheck.Rect, state, ADPI);
}

// ---- splitters and scroll bars

bool TSeStyle::IsSplitterDefined(TSeSplitterSubclass, const String&) { return fObjects[kosSplitter] != nullptr; }

// Splitters come from their slot only, so the object name is not consulted; an empty slot draws
// nothing.
void TSeStyle::SplitterDraw(TSeSplitterSubclass, TCanvas& Canvas, const TSeSplitterInfo& ASplitter, const String&) {
  Paint(Canvas, fObjects[kosSplitter], ASplitter.Rect, std::nullopt, 0);
}

bool TSeStyle::IsScrollDefined(TSeScrollSubclass, const String& AObject) {
  return NamedOrSlotDefined(AObject, kosScrollBar);
}

bool TSeStyle::IsScrollTransparent(TSeScrollSubclass, const String&) {
  return fObjects[kosScrollBar] && fObjects[kosScrollBar]->Masked();
}

void TSeStyle::ScrollDraw(TSeScrollSubclass, TCanvas& Canvas, const TSeScrollInfo& AScroll, int ADPI,
                          const String& AObject) {
  Paint(Canvas, ChildWithFallback(AObject, kosScrollBox, u"Frame"), AScroll.Rect, std::nullopt, ADPI);
}

// Draws the track behind the slider from the scroll bar object. Each area other than
// ksacHorizontal uses VertFrame.
void TSeStyle::ScrollDrawArea(TSeScrollSubclass, TCanvas& Canvas, const TSeScrollAreaInfo& AArea, int ADPI,
                              const String& AObject) {
  TSeStyleObject* area =
      Child(NamedOrSlot(AObject, kosScrollBar), AArea.Area == ksacHorizontal ? u"HorzFrame" : u"VertFrame");
  Paint(Canvas, area, AArea.Rect, StateOf4(AArea.DrawState, ksadsDisabled, ksadsPressed, ksadsHot), ADPI);
}

void TSeStyle::ScrollDrawButton(TSeScrollSubclass, TCanvas& Canvas, const TSeScrollButtonInfo& AButton, int ADPI,
                                const String& AObject) {
  const char16_t* name = nullptr;
  // Decides between the two paint helpers at the end: only the left and right buttons clear it and
  // go through Paint, while the other parts go through SafePaint.
  bool safe = true;
  switch (AButton.Button) {
    case ksbcUp: name = u"TopButton"; break;
    case ksbcDown: name = u"BottomButton"; break;
    case ksbcLeft: name = u"LeftButton", safe = false; break;
    case ksbcRight: name = u"RightButton", safe = false; break;
    case ksbcHorzSlider: name = u"HorzSlider"; break;
    case ksbcVertSlider: name = u"VertSlider"; break;
    // An unknown button has no child name, so the method must leave here; a null name must not
    // reach the lookup below.
    default: return;
  }
  // May be null when the style lacks the part. Both paint helpers then draw nothing, so no check
  // is needed here.
  TSeStyleObject* button = Child(NamedOrSlot(AObject, kosScrollBar), name);
  const TSeState state = StateOf4(AButton.DrawState, ksbdsDisabled, ksbdsPressed, ksbdsHot);
  if (safe)
    SafePaint(Canvas, button, AButton.Rect, state, ADPI);
  else
    Paint(Canvas, button, AButton.Rect, state, ADPI);
}

// ---- progress and track bars

bool TSeStyle::IsProgressDefined(TSeProgressSubclass ASubclass, const String& AObject) {
  return ASubclass == kpscProgressBar ? NamedOrSlotDefined(AObject, kosProgressBar) : Named(AObject) != nullptr;
}

bool TSeStyle::IsProgressTransparent(TSeProgressSubclass ASubclass, const String& AObject) {
  return ASubclass == kpscProgressBar && MaskedChild(NamedOrSlot(AObject, kosProgressBar), u"Frame");
}

void TSeStyle::ProgressDraw(TSeProgressSubclass, TCanvas& Canvas, const TSeProgressInfo& AProgress,
                            const String& AObject) {
  TSeStyleObject* object = NamedOrSlot(AObject, kosProgressBar);
  TSeStyleObject* part = nullptr;
  // Each part tries its own direction first, then the undirected name. The solid parts go on to
  // the bar names, so a style with nothing but Frame and Bar can still draw all six parts. A value
  // outside the six leaves the part null and nothing is drawn.
  switch (AProgress.Part) {
    case kppBarVert: part = FirstChild(object, {u"FrameVert", u"Frame"}); break;
    case kppBarHorz: part = FirstChild(object, {u"FrameHorz", u"Frame"}); break;
    case kppChunkVert: part = FirstChild(object, {u"BarVert", u"Bar"}); break;
    case kppChunkHorz: part = FirstChild(object, {u"BarHorz", u"Bar"}); break;
    case kppSolidVert: part = FirstChild(object, {u"SolidVert", u"Solid", u"BarVert", u"Bar"}); break;
    case kppSolidHorz: part = FirstChild(object, {u"SolidHorz", u"Solid", u"BarHorz", u"Bar"}); break;
  }
  SafePaint(Canvas, part, AProgress.Rect, std::nullopt, 0);
}

bool TSeStyle::IsTrackDefined(TSeTrackSubclass, const String& AObject) {
  return NamedOrSlotDefined(AObject, kosTrackBar);
}
bool TSeStyle::IsTrackTransparent(TSeTrackSubclass, const String&) { return true; }
// The area around the bar gets no drawing of its own: only TrackBarDraw and TrackDrawThumb put
// pixels on the canvas. This fits IsTrackTransparent, which reports the area as transparent.
void TSeStyle::TrackDraw(TSeTrackSubclass, TCanvas&, const TSeTrackInfo&, int, const String&) {}

void TSeStyle::TrackBarDraw(TSeTrackSubclass, TCanvas& Canvas, const TSeTrackBarInfo& ABar, int ADPI,
                            const String& AObject) {
  TSeStyleObject* object = NamedOrSlot(AObject, kosTrackBar);
  // Each bar value other than ktbcVertical is taken as horizontal. A style with a single
  // undirected Track serves both.
  TSeStyleObject* track = ABar.Bar == ktbcVertical ? FirstChild(object, {u"TrackVert", u"Track"})
                                                   : FirstChild(object, {u"TrackHorz", u"Track"});
  // Only the disabled look is told apart; hot and pressed states belong to the thumb.
  Paint(Canvas, track, ABar.Rect, ABar.DrawState == ktrbdsDisabled ? ssDisabled : ssNormal, ADPI);
}

void TSeStyle::TrackDrawThumb(TSeTrackSubclass, TCanvas& Canvas, const TSeTrackThumbInfo& AThumb, int ADPI,
                              const String& AObject) {
  // Indexed directly by the thumb value, so the order must match that enum, with the three
  // vertical thumbs first. The check below keeps the index inside the table.
  static const char16_t* const specific[] = {u"ThumbVertBoth", u"ThumbVertRight", u"ThumbVertLeft",
                                             u"ThumbHorzBoth", u"ThumbHorzBottom", u"ThumbHorzTop"};
  // Indexed directly by the thumb's draw state. The order is not that of the table in CheckDraw,
  // as focused sits between pressed and disabled here.
  static const TSeState states[] = {ssNormal, ssHot, ssPressed, ssFocused, ssDisabled};
  // A thumb or draw state beyond the named ones (a record made from a number) draws nothing.
  if (AThumb.Thumb > ktbmHorzTop || AThumb.DrawState > kttdsDisabled) return;
  // Relies on the vertical thumbs being numbered before the horizontal ones, with ktbmVertLeft the
  // last of them.
  const bool vertical = AThumb.Thumb <= ktbmVertLeft;
  // Goes from specific to general: for ktbmHorzTop it tries ThumbHorzTop, then ThumbHorz, then
  // Thumb.
  TSeStyleObject* thumb = FirstChild(NamedOrSlot(AObject, kosTrackBar),
                                     {specific[AThumb.Thumb], vertical ? u"ThumbVert" : u"ThumbHorz", u"Thumb"});
  PaintNatural(Canvas, thumb, AThumb.Rect, states[AThumb.DrawState], ADPI);
}

// ---- edits, group boxes, memos, boxes

bool TSeStyle::IsEditDefined(TSeEditSubclass ASubclass, const String&) {
  if (ASubclass == kescEdit) return fObjects[kosEdit] != nullptr;
  if (ASubclass == kescComboBoxLeft || ASubclass == kescComboBoxRight) return fObjects[kosComboBox] != nullptr;
  return false;
}

// The text area is a fixed inset of 4 on each side, not the margins of the frame object:
// 0,0,100,20 gives 4,4,96,16. It is therefore available even when the style has no edit object.
TRect TSeStyle::EditGetClientRect(TSeEditSubclass, TCanvas&, const TSeEditInfo& AEdit, const String&) {
  return SeInset(AEdit.Rect, 4, 4);
}

void TSeStyle::EditDraw(TSeEditSubclass, TCanvas& Canvas, const TSeEditInfo& AEdit, const String&) {
  // Edits have no pressed or focused look here; those states are drawn as normal.
  const TSeState state = AEdit.DrawState == kedsDisabled ? ssDisabled : AEdit.DrawState == kedsHot ? ssHot : ssNormal;
  Paint(Canvas, Child(fObjects[kosEdit], u"Frame"), AEdit.Rect, state, 0);
}

void TSeStyle::EditDrawButton(TSeEditSubclass, TCanvas& Canvas, const TSeEditButtonInfo& AButton, int ADPI,
                              const String&) {
  // Stays null for kebcUpDown, so nothing is drawn for that class. A drop-down button comes from
  // the combo box object and the remaining classes share the edit's button.
  TSeStyleObject* button = nullptr;
  if (AButton.ButtonClass == kebcDropDown)
    button = Child(fObjects[kosComboBox], u"Button");
  else if (AButton.ButtonClass != kebcUpDown)
    button = Child(fObjects[kosEdit], u"Button");
  Paint(Canvas, button, AButton.Rect, StateOf4(AButton.DrawState, kebdsDisabled, kebdsPressed, kebdsHot), ADPI);
}

bool TSeStyle::IsGroupDefined(TSeGroupSubclass ASubclass, const String&) {
  return ASubclass == kgscGroupBox && fObjects[kosGroupBox] != nullptr;
}

bool TSeStyle::IsGroupTransparent(TSeGroupSubclass, const String&) {
  return MaskedChild(fObjects[kosGroupBox], u"Frame");
}

// Draws the frame over the whole group and then puts the pixels under EraseRect back, which leaves
// a gap in the frame line that shows what was on the canvas before.
void TSeStyle::GroupDraw(TSeGroupSubclass, TCanvas& Canvas, const TSeGroupInfo& AGroup, const String&) {
  TSeStyleObject* group = fObjects[kosGroupBox];
  if (!group) return;
  TSeStyleObject* frame = Child(group, u"Frame");
  // A group box without a Frame child is drawn as a whole.
  if (!frame) frame = group;
  const TSeState state = AGroup.DrawState == kgdsDisabled ? ssDisabled : ssNormal;
  // The pixels under the erase rectangle are kept as the canvas holds them, alpha included:
  // those the canvas has.
  const TRect asked = SeCoordinates(AGroup.EraseRect);
  // Cutting to the clip bounds keeps the copy no larger than what can be read: an erase span of 10
  // to 60 on a canvas that ends at 40 is kept as 10 to 40. An empty request becomes the zero
  // rectangle without touching the clip.
  const TRect erase = asked.IsEmpty() ? TRect{} : IntersectRect(asked, Canvas.ClipBounds());
  // An erase area with a size that FitsOffScreen refuses takes the plain path: the frame is drawn
  // whole and nothing is put back.
  if (!FitsOffScreen(erase.Width(), erase.Height())) {  // nothing to keep
    Paint(Canvas, frame, AGroup.Rect, state, 0);
    return;
  }
  // Must come before the frame is painted, or the copy would already hold the frame line that is
  // to be left out.
  const TSurface kept = Canvas.GetPixels(erase);
  Paint(Canvas, frame, AGroup.Rect, state, 0);
  // Goes back to the same corner it was read from. Using the clipped rectangle here matters, since
  // the copy starts at its corner and not at that of EraseRect.
  Canvas.Draw(erase.Left, erase.Top, kept);
}

// Memos have no slot of their own: they use the edit's slot, and MemoDraw takes its Frame from
// there as well.
bool TSeStyle::IsMemoDefined(TSeMemoSubclass ASubclass, const String&) {
  return ASubclass == kmscMemo && fObjects[kosEdit] != nullptr;
}

TRect TSeStyle::MemoGetClientRect(TSeMemoSubclass, TCanvas&, const TSeMemoInfo& AMemo, const String&) {
  return SeInset(AMemo.Rect, 4, 4);
}

void TSeStyle::MemoDraw(TSeMemoSubclass, TCanvas& Canvas, const TSeMemoInfo& AMemo, const String&) {
  Paint(Canvas, Child(fObjects[kosEdit], u"Frame"), AMemo.Rect, AMemo.DrawState == kmdsDisabled ? ssDisabled : ssNormal,
        0);
}

bool TSeStyle::IsBoxDefined(TSeBoxSubclass, const String&) { return false; }
bool TSeStyle::IsBoxTransparent(TSeBoxSubclass, const String&) { return false; }

// ---- headers and status bars

bool TSeStyle::IsHeaderDefined(TSeHeaderSubclass, const String&) { return fObjects[kosHeader] != nullptr; }

void TSeStyle::HeaderDraw(TSeHeaderSubclass ASubclass, TCanvas& Canvas, const TSeHeaderInfo& AHeader,
                          const String& AObject) {
  // A header object without a Frame child leaves the background to the base style, unlike most
  // controls here, where a missing part draws nothing.
  if (TSeStyleObject* frame = Child(fObjects[kosHeader], u"Frame"))
    Paint(Canvas, frame, AHeader.Rect, std::nullopt, 0);
  else
    TSeCustomStyle::HeaderDraw(ASubclass, Canvas, AHeader, AObject);
}

void TSeStyle::HeaderDrawSection(TSeHeaderSubclass, TCanvas& Canvas, const TSeHeaderSectionInfo& ASection,
                                 const String&) {
  TSeStyleObject* header = fObjects[kosHeader];
  TSeStyleObject* section = nullptr;
  // The first and last sections may have their own objects. When that child is missing, or the
  // section is neither, the plain Section child is used.
  if (ASection.State == khssFirst) section = Child(header, u"SectionFirst");
  if (ASection.State == khssLast) section = Child(header, u"SectionLast");
  if (!section) section = Child(header, u"Section");
  if (!section) return;
  TSeState state = ssNormal;
  // A drag is shown with the ordinary looks: the place a section was dragged out of looks
  // disabled, the section under the drag looks pressed and the dragged one looks hot.
  switch (ASection.DrawState) {
    case khdsDraggedOut:
    case khdsDisabled: state = ssDisabled; break;
    case khdsPressed:
    case khdsUnderDrag: state = ssPressed; break;
    case khdsDragging:
    case khdsHot: state = ssHot; break;
    default: break;
  }
  section->ApplyBounds(ASection.Rect);
  section->ApplyState(state);
  section->Draw(Canvas, kNullRect, 0);
}

bool TSeStyle::IsStatusDefined(TSeStatusSubclass, const String&) { return fObjects[kosStatusBar] != nullptr; }

TRect TSeStyle::StatusGetClientRect(TSeStatusSubclass ASubclass, const TSeStatusInfo& AStatus, const String& AObject) {
  return TSeCustomStyle::StatusGetClientRect(ASubclass, AStatus, AObject);
}

void TSeStyle::StatusDraw(TSeStatusSubclass, TCanvas& Canvas, const TSeStatusInfo& AStatus, int, const String&) {
  Paint(Canvas, Child(fObjects[kosStatusBar], u"Frame"), AStatus.Rect, std::nullopt, 0);
}

void TSeStyle::StatusDrawPanel(TSeStatusSubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel, int ADPI,
                               const String&) {
  TSeStyleObject* status = fObjects[kosStatusBar];
  // Only kspcGripper uses the Gripper child. The gripper panel is an ordinary Panel, drawn a
  // little wider below.
  TSeStyleObject* object = Child(status, APanel.Panel == kspcGripper ? u"Gripper" : u"Panel");
  if (!object) return;
  TRect r = SeCoordinates(APanel.Rect);  // the place may span the 32-bit plane
  // The panel that holds the gripper reaches 7 pixels further right, so a right edge of 200
  // becomes 207. Holding the rectangle within the engine's coordinates first leaves room for this
  // addition.
  if (APanel.Panel == kspcGripperPanel) r.Right += 7;
  object->ApplyBounds(r);
  object->ApplyState(ssNormal);
  // Only the gripper is drawn for the given resolution; panels pass 0, as the status bar's frame
  // does.
  object->Draw(Canvas, kNullRect, APanel.Panel == kspcGripper ? ADPI : 0);
}

void TSeStyle::StatusDrawText(TSeStatusSubclass ASubclass, TCanvas& Canvas, const TSeStatusPanelInfo& APanel,
                              const TSeTextInfo& AText, const String& AObject) {
  // Works on a copy because the caller's text record is const. The panel's text margins move the
  // left, right and top edges: 0,0,100,20 with margins of 4, 4 and 1 becomes 4,1,96,20. Without a
  // panel object the rectangle goes to the base style as it came.
  TSeTextInfo text = AText;
  if (TSeStyleObject* panel = ChildWithoutFallback(AObject, kosStatusBar, u"Panel")) {
    text.Rect = SeCoordinates(text.Rect);  // the place may span the 32-bit plane
    text.Rect.Left += panel->TextMarginLeft();
    text.Rect.Right -= panel->TextMarginRight();
    text.Rect.Top += panel->TextMarginTop();
  }
  TSeCustomStyle::StatusDrawText(ASubclass, Canvas, APanel, text, AObject);
}

// ---- menus

bool TSeStyle::IsMenuDefined(TSeMenuSubclass ASubclass, const String&) {
  return fObjects[ASubclass == kmscMenuBar ? kosMenuBar : kosPopupMenu] != nullptr;
}

// Applies the menu's rectangle to the frame, reads the margins and returns the area inside them.
// Without a Frame child the whole rectangle is client area.
TRect TSeStyle::MenuGetClientRect(TSeMenuSubclass ASubclass, const TSeMenuInfo& AMenu, const String&) {
  TSeStyleObject* frame = Child(fObjects[ASubclass == kmscMenuBar ? kosMenuBar : kosPopupMenu], u"Frame");
  if (!frame) return AMenu.Rect;
  frame->ApplyBounds(AMenu.Rect);
  return Deflated(AMenu.Rect, *frame);
}

void TSeStyle::MenuDraw(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuInfo& AMenu, const String& AObject) {
  TSeStyleObject* menu = NamedOrSlot(AObject, ASubclass == kmscMenuBar ? kosMenuBar : kosPopupMenu);
  Paint(Canvas, Child(menu, u"Frame"), AMenu.Rect, std::nullopt, 0);
}

void TSeStyle::MenuDrawItem(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem, int ADPI,
                            const String& AObject) {
  // Its place held within the engine's coordinates first, as the base style holds it.
  const TRect place = SeCoordinates(AItem.Rect);
  // The menu comes from its slot regardless of the name: for items, AObject names a child of the
  // menu and not a style object, as the lookup helper below shows.
  TSeStyleObject* menu = fObjects[ASubclass == kmscPopupMenu ? kosPopupMenu : kosMenuBar];
  const bool popup = ASubclass == kmscPopupMenu;
  TSeState state = ssNormal;
  switch (AItem.DrawState) {
    case kmidsDisabled: state = ssDisabled; break;
    // Selected items use the focused look, since TSeState as used here has no separate selected
    // one.
    case kmidsSelected: state = ssFocused; break;
    case kmidsHot: state = ssHot; break;
    default: break;
  }
  // Prefers the child with the caller's object name and then tries the given names in order. It
  // captures the menu by reference and copes with a null one, because Child and FirstChild do.
  auto named = [&](std::initializer_list<const char16_t*> AThen) -> TSeStyleObject* {
    if (TSeStyleObject* c = Child(menu, AObject)) return c;
    return FirstChild(menu, AThen);
  };
  switch (AItem.Item) {
    case kmicNormal: Paint(Canvas, named({u"Item"}), place, state, 0); break;
    case kmicSeparator:
      // Only a popup menu lets the object name choose the separator. In both menus the item object
      // stands in for a missing separator, and the state is forced to normal so that a separator
      // does not light up.
      Paint(Canvas, popup ? named({u"Separator", u"item"}) : FirstChild(menu, {u"separator", u"item"}), place,
            ssNormal, 0);
      break;
    case kmicHomeButton:
    case kmicEndButton: {
      const bool home = AItem.Item == kmicHomeButton;
      TSeStyleObject* button = popup ? FirstChild(menu, {home ? u"upbutton" : u"downbutton", u"item"})
                                     : FirstChild(menu, {u"item"});
      // Without a background object the arrow is left out as well.
      if (!button) break;
      Paint(Canvas, button, place, state, 0);
      const TSeStyleFont font = AItem.DrawState == kmidsDisabled   ? ktfMenuItemTextDisabled
                                : AItem.DrawState == kmidsSelected ? ktfMenuItemTextSelected
                                : AItem.DrawState == kmidsHot      ? ktfMenuItemTextHot
                                                                   : ktfMenuItemTextNormal;
      // The arrow takes the colour of the menu text font for the same state, so that it changes
      // together with the item text.
      const TColor colour = Fonts().GetFont(font).Color();
      // The arrow is 7 wide and 4 high, a size at which its slanted sides move one pixel per row.
      const TRect r = CenterRectIn(TRect{0, 0, 7, 4}, place);
      Canvas.Pen = TPen{colour, 1, TPenStyle::psSolid, TPenMode::pmCopy};
      // The brush has the pen's colour, so the outline and the inside of the polygon form one
      // solid arrow.
      Canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
      // Right and Bottom lie just outside the rectangle, hence the -1 in the corners. For Left 10
      // and Right 17 the base runs from 10 to 16 and the tip sits at 13, leaving three pixels on
      // each side.
      const int mid = (r.Right - 1 + r.Left) / 2;
      if (home)
        Canvas.Polygon({TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1}, TPoint{mid, r.Top}});
      else
        Canvas.Polygon({TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top}, TPoint{mid, r.Bottom - 1}});
      break;
    }
    case kmicMin:
    case kmicRestore:
    case kmicClose: {
      const char16_t* name = AItem.Item == kmicMin ? u"Min" : AItem.Item == kmicRestore ? u"Restore" : u"Close";
      // The style's own glyph is drawn in the item's state. Without one, the system's caption
      // glyph is drawn in black, and the item's state has no effect on it.
      if (TSeStyleObject* glyph = Child(menu, name)) {
        PaintNatural(Canvas, glyph, place, state, ADPI);
      } else {
        const unsigned kind = AItem.Item == kmicMin       ? DFCS_CAPTIONMIN
                              : AItem.Item == kmicRestore ? DFCS_CAPTIONRESTORE
                                                          : DFCS_CAPTIONCLOSE;
        DrawSystemGlyph(Canvas, place, DFC_CAPTION, kind, clBlack);
      }
      break;
    }
    default: break;
  }
}

void TSeStyle::MenuDrawItemText(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                const TSeTextInfo& AText, const String& AObject) {
  const bool popup = ASubclass == kmscPopupMenu;
  TSeStyleFont font = popup ? ktfPopupMenuItemTextNormal : ktfMenuItemTextNormal;
  // Picks the text font by menu kind and state; only its colour is used below. States other than
  // the three listed keep the normal font chosen above.
  switch (AItem.DrawState) {
    case kmidsHot: font = popup ? ktfPopupMenuItemTextHot : ktfMenuItemTextHot; break;
    case kmidsSelected: font = popup ? ktfPopupMenuItemTextSelected : ktfMenuItemTextSelected; break;
    case kmidsDisabled: font = popup ? ktfPopupMenuItemTextDisabled : ktfMenuItemTextDisabled; break;
    default: break;
  }
  // The colour reaches the base style through the canvas font, so it is set for that one call and
  // put back afterwards, on the exception path too. Otherwise later text on this canvas would take
  // the menu's colour.
  const TColor saved = Canvas.Font.Color;
  Canvas.Font.Color = Fonts().GetFont(font).Color();
  try {
    TSeCustomStyle::MenuDrawItemText(ASubclass, Canvas, AItem, AText, AObject);
  } catch (...) {
    Canvas.Font.Color = saved;
    throw;
  }
  Canvas.Font.Color = saved;
}

void TSeStyle::MenuDrawItemGlyph(TSeMenuSubclass ASubclass, TCanvas& Canvas, const TSeMenuItemInfo& AItem,
                                 const TSeMenuGlyphInfo& AGlyph, int ADPI, const String& AObject) {
  TSeCustomStyle::MenuDrawItemGlyph(ASubclass, Canvas, AItem, AGlyph, ADPI, AObject);
  // The base style draws first, and the system menu's glyph then goes on top, centred at its own
  // size. A null glyph is skipped.
  if (AGlyph.Kind == kmgSysMenu && AGlyph.Glyph)
    AGlyph.Glyph->Draw(Canvas, CenterRectIn(TRect{0, 0, AGlyph.Glyph->Width(), AGlyph.Glyph->Height()}, AGlyph.Rect));
}

// ---- docks and tool bars

bool TSeStyle::IsDockDefined(TSeDockSubclass, const String& AObject) {
  // A dock asked for by name counts as defined only if that object exists; the control bar slot
  // answers for the default name alone.
  if (AObject != kDefaultObject) return fStyleSource->GetObjectByName(AObject) != nullptr;
  return fObjects[kosControlBar] != nullptr;
}

TRect TSeStyle::DockGetClientRect(TSeDockSubclass, const TSeDockInfo& ADock, const String&) { return ADock.Rect; }

void TSeStyle::DockDraw(TSeDockSubclass, TCanvas& Canvas, const TSeDockInfo& ADock, int, const String& AObject) {
  Paint(Canvas, Child(NamedOrSlot(AObject, kosControlBar), u"Back"), ADock.Rect, std::nullopt, 0);
}

bool TSeStyle::IsToolDefined(TSeToolSubclass ASubclass, const String& AObject) {
  // As with docks, a given name is not covered by the slot. For the default name only tool menus
  // and tool bars are defined.
  if (AObject != kDefaultObject) return fStyleSource->GetObjectByName(AObject) != nullptr;
  return (ASubclass == ktscToolMenu || ASubclass == ktscToolBar) && fObjects[kosControlBar] != nullptr;
}

void TSeStyle::ToolDraw(TSeToolSubclass ASubclass, TCanvas& Canvas, const TSeToolInfo& ATool, int ADPI,
                        const String& AObject) {
  // A popup tool window is drawn as a popup menu, with the default name, so the caller's object
  // name has no effect on it.
  if (ASubclass == ktscToolPopup) {
    MenuDraw(kmscPopupMenu, Canvas, MakeMenuInfo(ATool.Rect), kDefaultObject);
    return;
  }
  Paint(Canvas, Child(NamedOrSlot(AObject, kosControlBar), u"Frame"), ATool.Rect, std::nullopt, 0);
}

void TSeStyle::ToolDrawItem(TSeToolSubclass, TCanvas& Canvas, const TSeToolItemInfo& AItem, int ADPI,
                            const String& AObject) {
  // Its place held within the engine's coordinates first, as the base style holds it.
  const TRect place = SeCoordinates(AItem.Rect);
  TSeState state = ssNormal;
  // Checked buttons look pressed, and a checked button under the mouse stays pressed instead of
  // turning hot, so the check remains visible.
  switch (AItem.DrawState) {
    case mtidsDisabled: state = ssDisabled; break;
    case mtidsPressed:
    case mtidsChecked:
    case mtidsCheckedHot: state = ssPressed; break;
    case mtidsHot: state = ssHot; break;
    default: break;
  }
  switch (AItem.Item) {
    case kticNormal:
    case kticComboButton:
    case kticDropDown: {
      TSeStyleObject* button = NamedOrSlot(AObject, kosSpeedButton);
      // Tool buttons prefer the flat face. A speed button object with neither face is drawn as a
      // whole.
      TSeStyleObject* face = FirstChild(button, {u"FlatFace", u"Face"});
      Paint(Canvas, face ? face : button, place, state, 0);
      break;
    }
    case kticSeparator: {
      TSeStyleObject* separator = Child(NamedOrSlot(AObject, kosSpeedButton), u"Separator");
      // The separator stops 2 pixels short of the item at the top and bottom: an item from 0 to 22
      // gets a line from 2 to 20.
      Paint(Canvas, separator, TRect{place.Left, place.Top + 2, place.Right, place.Bottom - 2},
            ssNormal, 0);
      break;
    }
    case kticComboDropDown: {
      TSeStyleObject* button = NamedOrSlot(AObject, kosSpeedButton);
      // The drop-down arrow follows the pattern of the button face: flat chevron, then chevron,
      // then the whole speed button.
      TSeStyleObject* chevron = FirstChild(button, {u"FlatChevron", u"Chevron"});
      Paint(Canvas, chevron ? chevron : button, place, state, ADPI);
      break;
    }
    case kticGripper:
      Paint(Canvas, Child(NamedOrSlot(AObject, kosControlBar), u"Grabber"), place, std::nullopt, ADPI);
      break;
    case kticGripperVert:
      // A vertical gripper falls back on the ordinary Grabber when the style has no vertical one.
      Paint(Canvas, FirstChild(NamedOrSlot(AObject, kosControlBar), {u"GrabberVert", u"Grabber"}), place,
            std::nullopt, 0);
      break;
    default: break;
  }
}

// ---- bar docks and bars

bool TSeStyle::IsBarDockDefined(TSeBarDockSubclass ASubclass, const String& AObject) {
  return ASubclass == kbdscBarDock && NamedOrSlotDefined(AObject, kosBarDock);
}

TRect TSeStyle::BarDockGetClientRect(TSeBarDockSubclass, TCanvas&, const TSeBarDockInfo& ADock, const String&) {
  return ADock.Rect;
}

void TSeStyle::BarDockDraw(TSeBarDockSubclass, TCanvas& Canvas, const TSeBarDockInfo& ADock, const String& AObject) {
  Paint(Canvas, ChildWithFallback(AObject, kosBarDock, u"Frame"), ADock.Rect, std::nullopt, 0);
}

bool TSeStyle::IsBarDefined(TSeBarSubclass ASubclass, const String& AObject) {
  return ASubclass == kbscExplorerBar && NamedOrSlotDefined(AObject, kosPanel);
}

// When a named object exists, its own mask decides. Otherwise the Caption child of the panel slot
// does, and a missing caption counts as opaque.
bool TSeStyle::IsBarTransparent(TSeBarSubclass ASubclass, const String& AObject) {
  if (ASubclass != kbscExplorerBar) return false;
  if (TSeStyleObject* named = Named(AObject)) return named->Masked();
  return MaskedChild(fObjects[kosPanel], u"Caption");
}

namespace {

// Turns the border and caption flags into one of four child names. BarGetClientRect and BarDraw
// both use it, so that the margins are taken from the frame that is drawn.
const char16_t* BarFrameVariant(const TSeBarInfo& ABar) {
  if (ABar.HaveBorder) return ABar.HaveCaption ? u"Frame" : u"FrameNoCaption";
  return ABar.HaveCaption ? u"FrameNoBorder" : u"FrameNoBorderCaption";
}

}  // namespace

TRect TSeStyle::BarGetClientRect(TSeBarSubclass, TCanvas&, const TSeBarInfo& ABar, const String& AObject) {
  const char16_t* variant = BarFrameVariant(ABar);
  TSeStyleObject* frame = Child(Named(AObject), variant);
  // The order is the named object's variant, then the slot's variant, then the slot's plain Frame.
  // A plain Frame in the named object is not tried. BarDraw repeats this lookup, and the two must
  // stay the same.
  if (!frame) frame = FirstChild(fObjects[kosPanel], {variant, u"Frame"});
  if (!frame) return ABar.Rect;
  // Must come first, because the width and height used in the result are those these bounds give
  // the frame.
  frame->ApplyBounds(ABar.Rect);
  // The result is relative to the bar's own corner, unlike the other client rectangles here: a bar
  // at 100,50 that is 200 by 80, with margins of 2, gives 2,2,198,78. Without a frame, however,
  // ABar.Rect is returned as it is.
  return TRect{frame->MarginLeft(), frame->MarginTop(), frame->Width() - frame->MarginRight(),
               frame->Height() - frame->MarginBottom()};
}

void TSeStyle::BarDraw(TSeBarSubclass, TCanvas& Canvas, const TSeBarInfo& ABar, const String& AObject) {
  const char16_t* variant = BarFrameVariant(ABar);
  TSeStyleObject* frame = Child(Named(AObject), variant);
  if (!frame) frame = FirstChild(fObjects[kosPanel], {variant, u"Frame"});
  Paint(Canvas, frame, ABar.Rect, std::nullopt, 0);
}

void TSeStyle::BarDrawCaption(TSeBarSubclass, TCanvas& Canvas, const TSeBarInfo& ABar,
                              const TSeBarCaptionInfo& ACaption, const String& AObject) {
  // Without a border the named object is asked only for CaptionNoBorder. The panel slot is asked
  // for the same name next and then for its ordinary Caption.
  TSeStyleObject* caption = Child(Named(AObject), ABar.HaveBorder ? u"Caption" : u"CaptionNoBorder");
  if (!caption && fObjects[kosPanel])
    caption = ABar.HaveBorder ? Child(fObjects[kosPanel], u"Caption")
                              : FirstChild(fObjects[kosPanel], {u"CaptionNoBorder", u"Caption"});
  if (!caption) return;
  Paint(Canvas, caption, ACaption.Rect, std::nullopt, 0);
  caption->SetText(String());
}

void TSeStyle::BarDrawButton(TSeBarSubclass, TCanvas& Canvas, const TSeBarButtonInfo& AButton,
                             const String& AObject) {
  const char16_t* name = AButton.Button == kbbcUp     ? u"ButtonRollup"
                         : AButton.Button == kbbcDown ? u"ButtonRollDown"
                         : AButton.Button == kbbcClose ? u"ButtonHide"
                                                       : nullptr;
  // Buttons other than up, down and close have no object in a style and are not drawn.
  if (!name) return;
  Paint(Canvas, Child(NamedOrSlot(AObject, kosPanel), name), AButton.Rect,
        StateOf4(AButton.DrawState, kbbdsDisabled, kbbdsPressed, kbbdsHot), 0);
}

// ---- tabs

bool TSeStyle::IsTabDefined(TSeTabSubclass, const String& AObject) { return NamedOrSlotDefined(AObject, kosTabs); }

// A fixed inset of 2 on each side, independent of the frame object: 0,0,100,60 gives 2,2,98,58.
TRect TSeStyle::TabGetClientRect(TSeTabSubclass, const TSeTabInfo& ATab, const String&) {
  return SeInset(ATab.Rect, 2, 2);
}

void TSeStyle::TabDraw(TSeTabSubclass, TCanvas& Canvas, const TSeTabInfo& ATab, const String& AObject) {
  Paint(Canvas, ChildWithFallback(AObject, kosTabs, u"Frame"), ATab.Rect, std::nullopt, 0);
}

void TSeStyle::TabDrawButton(TSeTabSubclass, TCanvas& Canvas, const TSeTabButtonInfo& AButton, const String& AObject) {
  // Each button value other than ktbcLeft is drawn as the right one.
  TSeStyleObject* button =
      ChildWithFallback(AObject, kosTabs, AButton.Button == ktbcLeft ? u"LeftButton" : u"RightButton");
  if (!button) return;
  button->ApplyBounds(AButton.Rect);
  button->ApplyState(StateOf4(AButton.DrawState, ktbdsDisabled, ktbdsPressed, ktbdsHot));
  button->Draw(Canvas, kNullRect, 0);
}

void TSeStyle::TabDrawItem(TSeTabSubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem, const String& AObject) {
  TSeStyleObject* tabs = NamedOrSlot(AObject, kosTabs);
  if (!tabs) return;
  // These tests rely on the tab kinds of one side being numbered together, from the middle kind to
  // the last. Bottom has no upper limit, so a kind numbered after the bottom ones would count as
  // bottom too.
  const bool left = AItem.Item >= ktisLeftMiddle && AItem.Item <= ktisLeftLast;
  const bool right = AItem.Item >= ktisRightMiddle && AItem.Item <= ktisRightLast;
  const bool bottom = AItem.Item >= ktisBottomMiddle;
  // Left and right tabs have objects of their own, and all other kinds ask for TabTop. An object
  // found here is drawn as it stands, without turning.
  TSeStyleObject* tab = Child(tabs, left ? u"TabLeft" : right ? u"TabRight" : u"TabTop");
  bool generic = false;
  if (!tab) {
    if (AItem.DrawState == ktidsHot || AItem.DrawState == ktidsActive) tab = Child(tabs, u"TabActive");
    if (!tab) tab = Child(tabs, u"Tab");
    // Marks that the object was made for a tab at the top, so the other three sides have to turn
    // its picture.
    generic = true;
  }
  if (!tab) return;
  TSeState state = ssNormal;
  switch (AItem.DrawState) {
    case ktidsDisabled: state = ssDisabled; break;
    case ktidsActive:
    case ktidsActiveHot: state = ssFocused; break;
    case ktidsHot: state = ssHot; break;
    default: break;
  }
  // A side-specific object, or a generic tab at the top, already has the right direction and is
  // drawn straight onto the canvas.
  if (!generic || !(left || right || bottom)) {
    Paint(Canvas, tab, AItem.Rect, state, 0);
    return;
  }
  // A generic tab at the left, right or bottom: drawn upright off screen, then turned.
  // Its place held within the engine's coordinates first (it may span the 32-bit plane).
  const TRect place = SeCoordinates(AItem.Rect);
  const int w = place.Width(), h = place.Height();
  // A place with a size that FitsOffScreen refuses gets no tab at all, since the turned picture
  // needs a bitmap of that size.
  if (!FitsOffScreen(w, h)) return;
  tab->ApplyBounds(place);
  tab->ApplyState(state);
  TseBitmap upright, turned;
  // For a side tab the bitmap has width and height exchanged: a place 20 wide and 80 high is drawn
  // as an 80 by 20 tab and becomes 20 by 80 again when turned.
  if (left || right)
    upright.SetSize(h, w);
  else
    upright.SetSize(w, h);
  // Fills the bitmap with the button face colour, so the pixels the tab does not cover, such as
  // those beside rounded corners, have a defined colour when the whole bitmap is copied.
  upright.Clear(RawOf(SysColors().GetColor(clBtnFace)));
  try {
    // The tab is moved to the bitmap's origin for this one drawing. Its bounds are set back to the
    // real place afterwards, also when drawing throws.
    tab->ApplyBounds(TRect{0, 0, upright.Width(), upright.Height()});
    tab->Draw(upright.Canvas(), kNullRect, 0);
  } catch (...) {
    tab->ApplyBounds(place);
    throw;
  }
  tab->ApplyBounds(place);
  // The target gets the exchanged size before the rotation fills it. A bottom tab needs no
  // exchange and gets its size from Assign.
  if (left || right) turned.SetSize(upright.Height(), upright.Width());
  if (left) {
    upright.Rotate90_1(turned);
  } else if (right) {
    upright.Rotate90_2(turned);
  } else {
    // A bottom tab is mirrored, not rotated: its top edge ends up at the bottom while left and
    // right stay where they were.
    turned.Assign(upright);
    turned.FlipVert();
  }
  turned.Draw(Canvas, place.Left, place.Top);
}

void TSeStyle::TabDrawText(TSeTabSubclass ASubclass, TCanvas& Canvas, const TSeTabItemInfo& AItem,
                           const TSeTextInfo& AText, const String& AObject) {
  // Works on a copy, since the caller's record is const. The side ranges are those of TabDrawItem
  // and must be changed together with them; top and bottom tabs keep the orientation the caller
  // chose.
  TSeTextInfo text = AText;
  if (AItem.Item >= ktisLeftMiddle && AItem.Item <= ktisLeftLast) text.Orientation = ktxoVerticalBottom;
  if (AItem.Item >= ktisRightMiddle && AItem.Item <= ktisRightLast) text.Orientation = ktxoVerticalTop;
  TSeCustomStyle::TabDrawText(ASubclass, Canvas, AItem, text, AObject);
}

// ---- lists, trees, grids

bool TSeStyle::IsListDefined(TSeListSubclass, const String& AObject) {
  return NamedOrSlotDefined(AObject, kosListBox);
}

// Measures the Frame child of the list box slot and returns the area inside its margins, or the
// whole rectangle when there is no frame. The frame keeps the list's rectangle as its bounds.
TRect TSeStyle::ListGetClientRect(TSeListSubclass, const TSeListInfo& AList, const String&) {
  TSeStyleObject* frame = Child(fObjects[kosListBox], u"Frame");
  if (!frame) return AList.Rect;
  frame->ApplyBounds(AList.Rect);
  return Deflated(AList.Rect, *frame);
}

void TSeStyle::ListDraw(TSeListSubclass, TCanvas& Canvas, const TSeListInfo& AList, const String& AObject) {
  Paint(Canvas, ChildWithFallback(AObject, kosListBox, u"Frame"), AList.Rect, std::nullopt, 0);
}

namespace {

// Selected and focused items share the focused look. A state that is none of the three passed in,
// such as hot, is drawn as normal.
template <class E>
TSeState ItemState(E AValue, E ASelected, E AFocused, E ADisabled) {
  return AValue == ASelected || AValue == AFocused ? ssFocused : AValue == ADisabled ? ssDisabled : ssNormal;
}

// Shared by list and tree items. It sets the bounds before the state, the reverse of Paint, and
// draws nothing for a missing item object.
void PaintItem(TCanvas& ACanvas, TSeStyleObject* AItem, const TRect& ARect, TSeState AState) {
  if (!AItem) return;
  AItem->ApplyBounds(ARect);
  AItem->ApplyState(AState);
  AItem->Draw(ACanvas, kNullRect, 0);
}

}  // namespace

void TSeStyle::ListDrawItem(TSeListSubclass, TCanvas& Canvas, const TSeListItemInfo& AItem, const String& AObject) {
  PaintItem(Canvas, ChildWithFallback(AObject, kosListBox, u"Item"), AItem.Rect,
            ItemState(AItem.DrawState, klidsSelected, klidsFocused, klidsDisabled));
}

void TSeStyle::ListDrawGlyph(TSeListSubclass, TCanvas& Canvas, const TSeListItemInfo&, const TSeListGlyphInfo& AGlyph,
                             const String& AObject) {
  TSeStyleObject* list = NamedOrSlot(AObject, kosListBox);
  TSeStyleObject* checkbox = fObjects[kosCheckbox];
  TSeStyleObject* glyph = nullptr;
  // The list's own glyphs come before those of the check box slot, so a style can give lists a
  // different check mark without having to supply one.
  switch (AGlyph.Kind) {
    case klgChecked:
      glyph = Child(list, u"Checked");
      if (!glyph) glyph = Child(checkbox, u"Checked");
      break;
    case klgUnchecked:
      glyph = Child(list, u"Unchecked");
      if (!glyph) glyph = Child(checkbox, u"Unchecked");
      break;
    case klgMixed:
      glyph = Child(list, u"Mixed");
      // A style without a mixed glyph shows a checked one instead, taken from the list box slot
      // first; the check box slot is then asked for Mixed and finally for Checked.
      if (!glyph) glyph = Child(fObjects[kosListBox], u"Checked");
      if (!glyph) glyph = FirstChild(checkbox, {u"Mixed", u"Checked"});
      break;
    case klgCustom:
      // A custom glyph brings its own picture, centred at its own size. It is not a style object,
      // so the method returns before the common drawing below.
      if (AGlyph.Glyph)
        AGlyph.Glyph->Draw(Canvas,
                           CenterRectIn(TRect{0, 0, AGlyph.Glyph->Width(), AGlyph.Glyph->Height()}, AGlyph.Rect));
      return;
  }
  PaintNatural(Canvas, glyph, AGlyph.Rect, std::nullopt, 0);
}

bool TSeStyle::IsTreeDefined(TSeTreeSubclass, const String&) { return fObjects[kosListBox] != nullptr; }

// Trees have no slot of their own: the frame and items come from the list box slot, so a change to
// the list box object shows in trees as well.
void TSeStyle::TreeDraw(TSeTreeSubclass, TCanvas& Canvas, const TSeTreeInfo& ATree, const String&) {
  Paint(Canvas, Child(fObjects[kosListBox], u"Frame"), ATree.Rect, std::nullopt, 0);
}

void TSeStyle::TreeDrawItem(TSeTreeSubclass, TCanvas& Canvas, const TSeTreeItemInfo& AItem, const String&) {
  PaintItem(Canvas, Child(fObjects[kosListBox], u"Item"), AItem.Rect,
            ItemState(AItem.DrawState, kridsSelected, kridsFocused, kridsDisabled));
}

bool TSeStyle::IsGridDefined(TSeGridSubclass, const String&) { return fObjects[kosGrid] != nullptr; }

void TSeStyle::GridDraw(TSeGridSubclass, TCanvas& Canvas, const TSeGridInfo& AGrid, const String&) {
  Paint(Canvas, Child(fObjects[kosGrid], u"Frame"), AGrid.Rect, std::nullopt, 0);
}

void TSeStyle::GridDrawItem(TSeGridSubclass, TCanvas& Canvas, const TSeGridItemInfo& AItem, const String&) {
  // Only fixed cells have a separate object; all other kinds share Cell.
  TSeStyleObject* cell = Child(fObjects[kosGrid], AItem.Item == kgicFixed ? u"Fixed" : u"Cell");
  TSeState state = ssNormal;
  // Selected and focused cells look the same, as in lists, but grids also have a hot look, which
  // is why ItemState is not used here.
  switch (AItem.DrawState) {
    case kgidsHot: state = ssHot; break;
    case kgidsSelected:
    case kgidsFocused: state = ssFocused; break;
    case kgidsDisabled: state = ssDisabled; break;
    default: break;
  }
  Paint(Canvas, cell, AItem.Rect, state, 0);
}

}  // namespace nx_styles
