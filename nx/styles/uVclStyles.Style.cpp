/*
 * Draws and measures windows and hints from trees of style objects, and answers which objects a
 * style defines. Loading fills fCleanCopy; ResetStyle copies it into fStyleSource, and BindObjects
 * then finds the named trees and keeps them in the fObjects slots, which the draw and query
 * methods read. Binding alters the working trees, so saving and assigning start from fCleanCopy.
 * The window methods change shared objects (state, bounds, text) before reading or drawing them,
 * so a result depends on what the call has just set up. Where no suitable object is found, many
 * methods fall back to TSeCustomStyle.
 */
#include "nx/styles/uVclStyles.Style.h"

#include <cstring>

namespace nx_styles {

using namespace nx_graphics;

namespace {


// The comparison is exact, whereas GetObjectByName ignores ASCII case: a default name in other
// case counts as an object name and is searched for.
bool IsDefault(const String& AObject) { return AObject == kDefaultObject; }

// The action of a frame button; sbaNone for the topmost and custom buttons.
TSeAction ActionOfButton(TSeWindowButtonClass AButton) {
  switch (AButton) {
    case kwbSysMenu: return sbaSysMenu;
    case kwbClose: return sbaClose;
    case kwbHelp: return sbaHelp;
    case kwbMin: return sbaMinimize;
    // Both restore buttons lead to one action, so they find the same style object and share its
    // place and look.
    case kwbMinRestore:
    case kwbMaxRestore: return sbaRestore;
    case kwbMax: return sbaMaximize;
    case kwbRoll: return sbaRollUp;
    case kwbRollRestore: return sbaRollDown;
    case kwbTray: return sbaTray;
    default: return sbaNone;
  }
}

// The hit-test code of a system button's action, for the actions a frame answers itself.
std::optional<TSeWindowHitTest> HitTestOfAction(TSeAction AAction) {
  // Help and the system menu give no code here, so WindowGetHitTest leaves points on them to the
  // base class. Maximize and restore share one code because they stand for the same button.
  switch (AAction) {
    case sbaClose: return kwhtCloseButton;
    case sbaMinimize: return kwhtMinButton;
    case sbaMaximize:
    case sbaRestore: return kwhtMaxButton;
    case sbaRollUp:
    case sbaRollDown: return kwhtRollButton;
    case sbaTray: return kwhtTrayButton;
    default: return std::nullopt;
  }
}

bool Has(const TSeWindowInfo& AWindow, TSeWindowButtonClass AButton) {
  return (AWindow.Buttons & WindowButton(AButton)) != 0;
}
bool IsActive(const TSeWindowInfo& AWindow) { return (AWindow.State & WindowDrawState(kwdsActive)) != 0; }


}  // namespace

// ---- creation, loading, saving

TSeStyle::TSeStyle() {
  fCleanCopy = std::make_unique<TSeStyleSource>();
  fStyleSource = std::make_unique<TSeStyleSource>();
}

// The private copies made by BindFrame have no owner, so they are freed by hand before the source
// goes.
TSeStyle::~TSeStyle() {
  ReleaseObjects();
  fStyleSource.reset();
  fCleanCopy.reset();
}

TSeStyleConfig TSeStyle::GetStyleConfig() {
  TSeStyleConfig config;
  config.Building = false;
  config.CanStore = true;
  config.CanLoad = true;
  config.DialogFilter = StyleDialogFilter();
  config.DefaultExt = u".vsf";
  return config;
}

// Reads the signature and does not move back: the stream ends up 13 bytes further on, and a caller
// must return to the start before LoadFromStream, which needs the signature too. A stream shorter
// than that answers false.
bool TSeStyle::CheckStream(TStream& AStream) {
  char sign[kStyleSignatureLength] = {};
  if (AStream.Read(sign, kStyleSignatureLength) != kStyleSignatureLength) return false;
  return std::memcmp(sign, kStyleSignature20, kStyleSignatureLength) == 0 ||
         std::memcmp(sign, kStyleSignature10, kStyleSignatureLength) == 0;
}

bool TSeStyle::LoadFromStream(TStream& AStream) {
  // The slots are emptied first, so a load that raises or finds nothing leaves no object bound,
  // and ResetStyle is skipped.
  ReleaseObjects();
  fCleanCopy->LoadFromStream(AStream);
  // A foreign signature raises nothing in the source, so the object count is what tells a real
  // load from an ignored one.
  const bool loaded = fCleanCopy->ObjectCount() > 0;
  if (loaded) ResetStyle();
  return loaded;
}

bool TSeStyle::LoadFromFile(const String& AFileName) {
  ReleaseObjects();
  fCleanCopy->LoadFromFile(AFileName);
  const bool loaded = fCleanCopy->ObjectCount() > 0;
  if (loaded) {
    // The name is remembered only after a successful load; a missing file keeps the former one.
    fStyleFileName = AFileName;
    ResetStyle();
  }
  return loaded;
}

// Writes the clean copy, because the working trees have lost their client objects and had frame
// buttons hidden by BindFrame. The current fonts and colours are copied in first so that changes
// to those tables are saved.
bool TSeStyle::SaveToStream(TStream& AStream) {
  fCleanCopy->Fonts().Assign(Fonts());
  fCleanCopy->Colors().Assign(Colors());
  fCleanCopy->SaveToStream(AStream);
  return true;
}

bool TSeStyle::SaveToFile(const String& AFileName) {
  fCleanCopy->Fonts().Assign(Fonts());
  fCleanCopy->Colors().Assign(Colors());
  fCleanCopy->SaveToFile(AFileName);
  return true;
}

void TSeStyle::Assign(const TSeCustomStyle& ASource) {
  auto* other = dynamic_cast<const TSeStyle*>(&ASource);
  // A style of another class has no object trees to copy, so only the common part is taken.
  if (!other) {
    TSeCustomStyle::Assign(ASource);
    return;
  }
  // Must come before ReleaseObjects: assigning a style to itself would otherwise drop its bindings
  // and copy the source onto itself.
  if (other == this) return;
  TSeCustomStyle::Assign(ASource);
  ReleaseObjects();
  // Takes the other style's clean copy rather than its working trees; ResetStyle then builds and
  // binds a working set of its own.
  fCleanCopy->Assign(other->fCleanCopy.get());
  ResetStyle();
}

void TSeStyle::ResetStyle() {
  if (fCleanCopy) {
    fStyleSource->Assign(fCleanCopy.get());
    // Has to follow Assign directly: the slots still refer to the trees that were there before,
    // and lookups through them would reach replaced objects.
    BindObjects();
    SetName(fCleanCopy->StyleName());
  }
  TSeCustomStyle::ResetStyle();
}

void TSeStyle::ResetColors() {
  if (!fStyleSource) return;
  Colors().Assign(fStyleSource->Colors());
  SysColors().Assign(fStyleSource->SysColors());
}

void TSeStyle::ResetFonts() {
  if (fStyleSource) Fonts().Assign(fStyleSource->Fonts());
}

// ---- binding

void TSeStyle::BindFrame(const String& AName, int AFirst) {
  TSeStyleObject* frame = fStyleSource->GetObjectByName(AName);
  fObjects[AFirst] = frame;
  if (!frame) return;
  TSeStyleObject* client = frame->FindObjectByKind(skClient);
  if (!client || client == frame) return;
  auto* owner = dynamic_cast<TSeStyleObject*>(client->Owner());
  if (!owner) return;
  // Read before the client is freed; it is used when no copy could be made.
  const TSeAlign align = client->Align();
  // The copy must be taken before the original is removed and freed. It has no owner, so
  // ReleaseObjects frees it.
  fObjects[AFirst + 4] = client->CreateCopy(nullptr);
  owner->Remove(client);
  TObject::Free(client);
  auto* empty = new TSeStyleObject(owner);
  empty->SetColor(clNone);
  empty->SetAlign(fObjects[AFirst + 4] ? fObjects[AFirst + 4]->Align() : align);
  empty->SetKind(skClient);
  empty->AssignBitmaps(owner->Bitmaps());
  fObjects[AFirst + 1] = empty;
  // Copied after the client was swapped but before the buttons are hidden: both copies hold the
  // empty client and still have their buttons visible.
  fObjects[AFirst + 2] = frame->CreateCopy(nullptr);
  fObjects[AFirst + 3] = frame->CreateCopy(nullptr);
  for (TSeAction action : {sbaSysMenu, sbaClose, sbaHelp, sbaMinimize, sbaMaximize, sbaRestore, sbaRollUp,
                           sbaRollDown, sbaTray})
    if (TSeStyleObject* button = frame->FindObjectByAction(action)) button->SetVisible(false);
  // The empty client takes its place in the layout at once (a later query at the frame's
  // present size would not lay it out again).
  frame->AligningAll(0);
  for (int copy : {AFirst + 2, AFirst + 3})
    if (fObjects[copy]) fObjects[copy]->AligningAll(0);
}

// Fills the slots from the working source. A name the style lacks gives a null slot, which callers
// take as "not defined". Old bindings are released first, so it may be called again after each
// Assign.
void TSeStyle::BindObjects() {
  ReleaseObjects();
  if (!fStyleSource || fStyleSource->ObjectCount() == 0) return;
  BindFrame(u"Form", kosForm);
  BindFrame(u"ToolWindow", kosToolWindow);
  static const char16_t* const names[] = {
      u"Button",    u"Checkbox",  u"RadioButton", u"GroupBox",   u"ScrollBar",   u"ProgressBar", u"Edit",
      u"ComboBox",  u"TrackBar",  u"MenuBar",     u"PopupMenu",  u"Header",      u"StatusBar",   u"Tabs",
      u"Container", u"Frame",     u"ScrollBox",   u"Splitter",   u"SpinButton",  u"ControlBar",  u"Grid",
      u"ListBox",   u"Hint",      u"SpeedButton", u"ToolBar"};
  // The names must stay in the order of the slots that follow kosButton: "Button" goes to
  // kosButton + 0, "StatusBar" to kosButton + 12 and "ToolBar" to kosButton + 24. A name added or
  // moved here needs the same change in the slot constants and in the count 25.
  for (int i = 0; i < 25; ++i) fObjects[kosButton + i] = fStyleSource->GetObjectByName(names[i]);
  fObjects[kosPanel] = fStyleSource->GetObjectByName(u"Panel");
  // Bar docks share the scroll box object, so this slot and the one filled in the loop point to
  // the same tree.
  fObjects[kosBarDock] = fStyleSource->GetObjectByName(u"ScrollBox");
}

// Frees the six ownerless copies and forgets the rest, which belong to fStyleSource. The BindFrame
// offsets +2 to +4 of both windows must match the slots listed here.
void TSeStyle::ReleaseObjects() {
  for (int slot : {kosFormClientCopy, kosFormGeometry, kosFormPainting, kosToolWindowClientCopy,
                   kosToolWindowGeometry, kosToolWindowPainting}) {
    TSeStyleObject* copy = fObjects[slot];
    // Emptied before the free, so the slot does not point to a dying object and a second call
    // cannot free it again.
    fObjects[slot] = nullptr;
    TObject::Free(copy);
  }
  fObjects.fill(nullptr);
}

// ---- object choice

TSeStyleObject* TSeStyle::Named(const String& AObject) const {
  // Null both for the default name and for a name the style lacks; callers that must tell these
  // apart test IsDefault themselves.
  return IsDefault(AObject) ? nullptr : fStyleSource->GetObjectByName(AObject);
}

// An unknown name falls back to the slot just as the default name does. A negative slot means
// there is nothing to fall back to.
TSeStyleObject* TSeStyle::NamedOrSlot(const String& AObject, int ASlot) const {
  if (TSeStyleObject* named = Named(AObject)) return named;
  return ASlot >= 0 ? fObjects[ASlot] : nullptr;
}

// Falls back to the bound object in two cases: the named object is missing, or it exists without
// such a child. ASlot is used unchecked, so it must be a valid slot.
TSeStyleObject* TSeStyle::ChildWithFallback(const String& AObject, int ASlot, StringView AChild) const {
  if (TSeStyleObject* named = Named(AObject))
    if (TSeStyleObject* child = named->FindObjectByName(AChild)) return child;
  TSeStyleObject* bound = fObjects[ASlot];
  return bound ? bound->FindObjectByName(AChild) : nullptr;
}

// Unlike ChildWithFallback, a name other than the default is final: if the object or its child is
// missing, the answer is null even when the slot has that child.
TSeStyleObject* TSeStyle::ChildWithoutFallback(const String& AObject, int ASlot, StringView AChild) const {
  TSeStyleObject* owner = IsDefault(AObject) ? fObjects[ASlot] : fStyleSource->GetObjectByName(AObject);
  return owner ? owner->FindObjectByName(AChild) : nullptr;
}

bool TSeStyle::NamedOrSlotDefined(const String& AObject, int ASlot) const {
  if (Named(AObject)) return true;
  return ASlot >= 0 && fObjects[ASlot] != nullptr;
}

// Turns a window subclass and a column (the offsets BindFrame fills) into a slot. Bordered and
// borderless windows borrow the "Form" frame but not its client copy in column 4. The answer -1
// means no slot, which NamedOrSlot turns into null.
int TSeStyle::FrameSlot(TSeWindowSubclass ASubclass, int AColumn) const {
  switch (ASubclass) {
    case kwscStandard:
    case kwscDialog: return kosForm + AColumn;
    case kwscBorder:
    case kwscNoBorder: return AColumn == 4 ? -1 : kosForm + AColumn;
    case kwscToolWindow: return kosToolWindow + AColumn;
    default: return -1;
  }
}

TSeStyleObject* TSeStyle::FrameObject(TSeWindowSubclass ASubclass, const String& AObject, int AColumn) const {
  return NamedOrSlot(AObject, FrameSlot(ASubclass, AColumn));
}

// Brings a frame to the window's state, buttons and size so that its children can be measured or
// hit. The later tests win: with both kwbMaxRestore and kwbRollRestore present, state ends as
// ssRollup.
void TSeStyle::PrepareFrame(TSeStyleObject& AFrame, const TSeWindowInfo& AWindow) {
  TSeState state = ssNormal;
  // Goes back to normal first, since the tree is shared and may still carry the state of the
  // window handled before.
  AFrame.ApplyState(ssNormal);
  if (Has(AWindow, kwbMaxRestore)) state = ssMaximized;
  if (Has(AWindow, kwbMinRestore)) state = ssMinimized;
  if (Has(AWindow, kwbRollRestore)) state = ssRollup;
  if (state != ssNormal) AFrame.ApplyState(state);
  AFrame.ApplySysButtons(AWindow.Buttons);
  AFrame.ApplyBounds(AWindow.Rect);
  // Comes last, because the layout depends on the state, the visible buttons and the bounds set
  // above.
  AFrame.AligningAll(0);
}

// ---- windows

bool TSeStyle::IsWindowDefined(TSeWindowSubclass ASubclass, const String& AObject) {
  if (Named(AObject)) return true;
  // Bordered and borderless windows count as defined only through a named object, though FrameSlot
  // lets them draw with the form's frame.
  if (ASubclass == kwscStandard || ASubclass == kwscDialog) return fObjects[kosForm] != nullptr;
  if (ASubclass == kwscToolWindow) return fObjects[kosToolWindow] != nullptr;
  return false;
}

std::optional<TRegion> TSeStyle::WindowGetRegion(TSeWindowSubclass ASubclass, const TRect& ARect,
                                                 const String& AObject) {
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 0);
  if (!frame) return std::nullopt;
  // The region is taken at the window's size, so the bounds must be set before it is asked for. No
  // value means there is no frame, not an empty region.
  frame->ApplyBounds(ARect);
  return frame->GetRegion();
}

TRect TSeStyle::WindowGetClientRect(TSeWindowSubclass ASubclass, const TRect& ARect, int ADPI, const String& AObject) {
  TSeStyleObject* frame = Named(AObject);
  TSeStyleObject* client = frame ? frame->FindObjectByKind(skClient) : nullptr;
  // Frame and client are replaced together: a named frame without a client must not be paired with
  // the client of the bound frame, whose bounds belong to another tree.
  if (!frame || !client) {
    const int f = FrameSlot(ASubclass, 0);
    if (f >= 0) {
      frame = fObjects[f];
      client = fObjects[f + 1];
    }
  }
  if (!frame || !client) return TSeCustomStyle::WindowGetClientRect(ASubclass, ARect, ADPI, AObject);
  frame->ApplyBounds(ARect);
  if (!IsDefault(AObject)) frame->AligningAll(0);
  return client->BoundsRect();
}

TRect TSeStyle::WindowGetTitleRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int ADPI,
                                   const String& AObject) {
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 0);
  if (!frame) return TSeCustomStyle::WindowGetTitleRect(ASubclass, AWindow, ADPI, AObject);
  TRect result = kNullRect;
  frame->ApplyActive(IsActive(AWindow));
  frame->ApplyBounds(AWindow.Rect);
  frame->AligningAll(0);
  if (TSeStyleObject* title = frame->FindObjectByKind(skTitle)) {
    // The title is laid out with the real caption in place, then measured, and the text is cleared
    // again so that the shared tree keeps no window's caption.
    title->SetText(AWindow.Title);
    if (auto* owner = dynamic_cast<TSeStyleObject*>(title->Owner())) owner->Aligning(0);
    result = title->BoundsRect();
    title->SetText(String());
  }
  return result;
}

TRect TSeStyle::WindowGetButtonRect(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow,
                                    TSeWindowButtonClass AButton, int ADPI, const String& AObject) {
  // Uses the measuring copy (column 2), whose buttons stay visible; those of the working frame
  // were hidden by BindFrame.
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 2);
  if (!frame) return kNullRect;
  PrepareFrame(*frame, AWindow);
  // Tested after PrepareFrame, so the frame is laid out for this window even when the button is
  // absent.
  if (!Has(AWindow, AButton)) return kNullRect;
  const TSeAction action = ActionOfButton(AButton);
  if (action == sbaNone) return kNullRect;
  if (AButton == kwbSysMenu && ASubclass == kwscToolWindow) return kNullRect;
  TSeStyleObject* button = frame->FindObjectByAction(action);
  if (!button) return kNullRect;
  if (AButton == kwbSysMenu)
    if (auto* owner = dynamic_cast<TSeStyleObject*>(button->Owner())) owner->Aligning(0);
  return button->BoundsRect();
}

bool TSeStyle::WindowGetFixPosition(TSeWindowSubclass ASubclass, TSeWindowButtonClass AButton, int ADPI,
                                    const String& AObject) {
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 2);
  if (!frame) return false;
  const TSeAction action = ActionOfButton(AButton);
  // Buttons without an action of their own take the answer from the frame itself.
  if (action == sbaNone) return frame->FixPosition();
  TSeStyleObject* button = frame->FindObjectByAction(action);
  return button && button->FixPosition();
}

TSeWindowHitTest TSeStyle::WindowGetHitTest(TSeWindowSubclass ASubclass, const TSeWindowInfo& AWindow, int X, int Y,
                                            int ADPI, const String& AObject) {
  // The order of the tests decides: caption and title first, then the top edge, then the button
  // codes, and the base class last. The measuring copy is used so that buttons can be hit.
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 2);
  if (!frame) return TSeCustomStyle::WindowGetHitTest(ASubclass, AWindow, X, Y, ADPI, AObject);
  PrepareFrame(*frame, AWindow);
  TSeStyleObject* hit = frame->FindObjectByPoint(TPoint{X, Y});
  const TSeKind kind = hit ? hit->Kind() : skNone;
  auto* button = dynamic_cast<TSeSystemButton*>(hit);
  const std::optional<TSeWindowHitTest> buttonCode = button ? HitTestOfAction(button->Action()) : std::nullopt;
  if (kind == skCaption || kind == skTitle) return kwhtCaption;
  if (kind == skTop) return kwhtTop;
  if (AWindow.DisableNCArea) {
    switch (kind) {
      case skLeft: return kwhtLeft;
      case skRight: return kwhtRight;
      case skBottom: return kwhtBottom;
      case skBottomRight: return kwhtBottomRight;
      case skBottomLeft: return kwhtBottomLeft;
      default: break;
    }
    if (buttonCode) return *buttonCode;
    // The base class gets the window without buttons, and its plain edges are turned into client,
    // since the style's own edge objects were already tried above. Corner codes pass through
    // unchanged.
    TSeWindowInfo bare = AWindow;
    bare.Buttons = 0;
    const TSeWindowHitTest code = TSeCustomStyle::WindowGetHitTest(ASubclass, bare, X, Y, ADPI, AObject);
    return code == kwhtLeft || code == kwhtTop || code == kwhtRight || code == kwhtBottom ? kwhtClient : code;
  }
  if (buttonCode) return *buttonCode;
  return TSeCustomStyle::WindowGetHitTest(ASubclass, AWindow, X, Y, ADPI, AObject);
}

// Stretches a picture in three horizontal bands; the top and bottom ones keep their height and the
// middle takes the difference. A picture 32 high gives h = 10: drawn 48 high, rows 0 to 10 and 22
// to 32 stay 10 high, and rows 10 to 22 fill the remaining 28.
void StretchTitleBands(const TseBitmap& B, TCanvas& ACanvas, const TRect& D) {
  const int w = B.Width(), h = B.Height() / 3;
  ACanvas.StretchDraw(TRect{D.Left, D.Top, D.Right, D.Top + h}, B.Surface(), TRect{0, 0, w, h});
  ACanvas.StretchDraw(TRect{D.Left, D.Top + h, D.Right, D.Bottom - h}, B.Surface(), TRect{0, h, w, B.Height() - h});
  ACanvas.StretchDraw(TRect{D.Left, D.Bottom - h, D.Right, D.Bottom}, B.Surface(),
                      TRect{0, B.Height() - h, w, B.Height()});
}

// Draws a frame without its client. The name "Title" is a request rather than an object: above the
// design density it draws only the title band, scaled. Without such a band, or at normal density,
// the bound frame is drawn whole.
void TSeStyle::WindowDraw(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow, int ADPI,
                          const String& AObject) {
  TSeStyleObject* frame = nullptr;
  TSeStyleObject* hidden = nullptr;
  const bool title = AObject == u"Title";
  if (!IsDefault(AObject) && !title) {
    frame = fStyleSource->GetObjectByName(AObject);
    if (frame)
      if (TSeStyleObject* client = frame->FindObjectByKind(skClient); client && client != frame) {
        // A named frame still has its real client, unlike a bound one, so the client is hidden
        // while the frame draws.
        hidden = client;
        hidden->SetVisible(false);
      }
  }
  if (!frame) {
    const int f = FrameSlot(ASubclass, 0);
    frame = f >= 0 ? fObjects[f] : nullptr;
  }
  if (!frame) return;
  // Runs on every way out, exceptions included; otherwise the client would stay hidden in the
  // shared tree.
  struct TShowAgain {
    TSeStyleObject* Object;
    ~TShowAgain() {
      if (Object) Object->SetVisible(true);
    }
  } showAgain{hidden};
  frame->ApplyActive(IsActive(AWindow));
  frame->ApplyBounds(AWindow.Rect);
  TSeStyleObject* image = nullptr;
  TSeStyleObject* band = nullptr;
  if (title && ADPI > kDesignPixelsPerInch) {
    image = frame->FindObjectByName(u"Image");
    band = image ? image->FindObjectByName(u"Title") : nullptr;
  }
  if (!band) {
    frame->Draw(Canvas, AWindow.ClipRect, ADPI);
    return;
  }
  const TRect saved = band->BoundsRect();
  const TRect clip = SeCoordinates(AWindow.ClipRect);
  TRect r = saved;
  // Only the height grows: at one and a half times the design density, a clip bottom of 30 becomes
  // 45, and the width stays as it was.
  r.Bottom = MulDiv(clip.Bottom, ADPI, kDesignPixelsPerInch);
  band->ApplyBounds(r);
  band->SetStopDrawChilds(true);
  // Puts the band's bounds and child drawing back on each return below, so the next layout or draw
  // starts from the unscaled band.
  struct TRestore {
    TSeStyleObject* Band;
    TRect Bounds;
    ~TRestore() {
      Band->SetStopDrawChilds(false);
      Band->ApplyBounds(Bounds);
    }
  } restore{band, saved};
  // A band with margins on both axes is drawn directly at the scaled height. Otherwise it is drawn
  // unscaled into a picture, which is then stretched by StretchTitleBands.
  if (band->MarginLeft() + band->MarginRight() != 0 && band->MarginTop() + band->MarginBottom() != 0) {
    band->Draw(Canvas, r, ADPI);
    return;
  }
  // A size that cannot be held off screen draws nothing.
  if (!FitsOffScreen(r.Width(), clip.Height())) return;
  TseBitmap picture;
  picture.SetSize(r.Width(), clip.Height());
  const TRect whole{0, 0, picture.Width(), picture.Height()};
  band->ApplyBounds(whole);
  band->Draw(picture.Canvas(), whole, 0);
  TRect d = clip;
  d.Bottom = MulDiv(d.Bottom, ADPI, kDesignPixelsPerInch);
  StretchTitleBands(picture, Canvas, d);
}

// Draws a named object's own client if it has one, otherwise the client copy kept by BindFrame.
// Bordered and borderless windows have no such copy and draw nothing. Form clients are drawn with
// density 0, tool window clients with ADPI.
void TSeStyle::WindowDrawClient(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TRect& ARect, int ADPI,
                                const String& AObject) {
  if (TSeStyleObject* named = Named(AObject))
    if (TSeStyleObject* client = named->FindObjectByKind(skClient)) {
      client->ApplyBounds(ARect);
      client->Draw(Canvas, kNullRect, ADPI);
      return;
    }
  TSeStyleObject* copy = nullptr;
  int dpi = 0;
  if (ASubclass == kwscStandard || ASubclass == kwscDialog) {
    copy = fObjects[kosFormClientCopy];
  } else if (ASubclass == kwscToolWindow) {
    copy = fObjects[kosToolWindowClientCopy];
    dpi = ADPI;
  }
  if (!copy) return;
  copy->ApplyBounds(ARect);
  copy->Draw(Canvas, kNullRect, dpi);
}

void TSeStyle::WindowDrawButton(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowButtonInfo& AButton,
                                int ADPI, const String& AObject) {
  if (AButton.Rect.IsEmpty()) return;
  // The painting copy (column 3) is used because the bounds and state set below would otherwise
  // disturb the layout that WindowGetButtonRect and WindowGetHitTest measure.
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 3);
  const TSeAction action = ActionOfButton(AButton.Button);
  if (!frame || action == sbaNone) return;
  if (TSeStyleObject* object = frame->FindObjectByAction(action)) {
    object->ApplyActive(AButton.DrawState != kwbdsInactive);
    if (auto* button = dynamic_cast<TSeSystemButton*>(object))
      button->SetButtonState(AButton.DrawState == kwbdsPressed ? sbsDown
                             : AButton.DrawState == kwbdsHot   ? sbsHover
                                                               : sbsNormal);
    object->ApplyBounds(AButton.Rect);
    object->Draw(Canvas, kNullRect, ADPI);
  }
  // For the system menu the base class draws as well, after the style object and even if there is
  // none.
  if (AButton.Button == kwbSysMenu) TSeCustomStyle::WindowDrawButton(ASubclass, Canvas, AButton, ADPI, AObject);
}

void TSeStyle::WindowDrawText(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowInfo& AWindow,
                              const TRect& ARect, bool RightToLeftReading, int ADPI, const String& AObject) {
  TSeStyleObject* frame = FrameObject(ASubclass, AObject, 0);
  TSeStyleObject* title = frame ? frame->FindObjectByKind(skTitle) : nullptr;
  if (!title) return;
  // With the default object only the text is drawn, in the caption font of the tables scaled to
  // ADPI and with no side margins. A named object is drawn whole, with its own font and margins.
  if (IsDefault(AObject)) {
    TFont& font = title->CurrentFont();
    font.Assign(Fonts().GetFont(IsActive(AWindow) ? ktfCaptionTextNormal : ktfCaptionTextInactive));
    if (ADPI != 0 && ADPI != kDesignPixelsPerInch) font.SetHeight(MulDiv(font.Height(), ADPI, kDesignPixelsPerInch));
    title->SetText(AWindow.Title);
    title->ApplyBounds(ARect);
    title->SetTextMarginLeft(0);
    title->SetTextMarginRight(0);
    title->ApplyBiDiMode(RightToLeftReading ? bdRightToLeft : bdLeftToRight);
    title->DrawObjectText(Canvas, 0);
    title->SetText(String());
    return;
  }
  title->ApplyState(IsActive(AWindow) ? ssFocused : ssNormal);
  // Keeps the caption clear of the buttons by looking for the leftmost one that starts right of
  // the title. With ARect.Right at 300 and buttons starting at 270, 240 and 210, x ends at 210 and
  // the margin is 90. A button left of the title is passed over, and with none found the margin is
  // 0.
  if (title->TextMarginRightStretch()) {
    int x = ARect.Right;
    for (int b = kwbSysMenu; b <= kwbCustom; ++b) {
      const TRect r = WindowGetButtonRect(ASubclass, AWindow, static_cast<TSeWindowButtonClass>(b), 0, kDefaultObject);
      if (!r.IsEmpty() && title->Left() < r.Left && r.Left < x) x = r.Left;
    }
    title->SetTextMarginRight(ARect.Right - x);
  }
  title->SetText(AWindow.Title);
  title->ApplyBounds(ARect);
  const bool shift = Has(AWindow, kwbSysMenu) && title->TextShiftSysIton();
  // Makes room for the system menu icon. TUnshift takes the 20 off again; without that the shared
  // title would move further right with each paint.
  if (shift) title->SetTextMarginLeft(title->TextMarginLeft() + 20);
  struct TUnshift {
    TSeStyleObject* Title;
    bool Shift;
    ~TUnshift() {
      if (Shift) Title->SetTextMarginLeft(Title->TextMarginLeft() - 20);
      Title->SetText(String());
    }
  } unshift{title, shift};
  title->Draw(Canvas, kNullRect, 0);
}

// The gripper is the "Gripper" child of the status bar, whatever window or name is passed. It is
// composed off screen over the window colour and then copied, so the whole place is overwritten.
void TSeStyle::WindowDrawGripper(TSeWindowSubclass ASubclass, TCanvas& Canvas, const TSeWindowGripperInfo& AGripper,
                                 int ADPI, const String& AObject) {
  TSeStyleObject* status = fObjects[kosStatusBar];
  TSeStyleObject* gripper = status ? status->FindObjectByName(u"Gripper") : nullptr;
  const TRect place = SeCoordinates(AGripper.Rect);
  if (!gripper || !FitsOffScreen(place.Width(), place.Height())) return;
  TseBitmap picture;
  picture.SetSize(place.Width(), place.Height());
  picture.Clear(RawOf(Colors().GetColor(ktcWindow)));
  gripper->ApplyBounds(TRect{0, 0, picture.Width(), picture.Height()});
  gripper->Draw(picture.Canvas(), kNullRect, ADPI);
  picture.Draw(Canvas, place.Left, place.Top);
}

// ---- hints

bool TSeStyle::IsHintDefined(TSeHintSubclass ASubclass, const String& AObject) { return fObjects[kosHint] != nullptr; }

// Leaves 2 pixels at each side and 1 above and below: a hint of 0, 0, 100, 20 gives 2, 1, 98, 19.
TRect TSeStyle::HintGetClientRect(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint,
                                  const String& AObject) {
  const TRect r = SeCoordinates(AHint.Rect);
  return TRect{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
}

void TSeStyle::HintDraw(TSeHintSubclass ASubclass, TCanvas& Canvas, const TSeHintInfo& AHint, const String& AObject) {
  if (TSeStyleObject* hint = fObjects[kosHint]) {
    hint->ApplyBounds(AHint.Rect);
    hint->Draw(Canvas, kNullRect, 0);
    return;
  }
  // Without a hint object, a plain box in system colours is drawn.
  FillRectSolid(Canvas, AHint.Rect, clInfoBk);
  OutlineRect(Canvas, AHint.Rect, clGray);
}

// ---- fonts, bounds, custom colours

void TSeStyle::AssignObjectFont(TFont& AFont, TSeStyleFont AFontIndex, const String& AObject) {
  TSeCustomStyle::AssignObjectFont(AFont, AFontIndex, AObject);
  if (!fStyleSource) return;
  if (AFontIndex != ktfStaticTextNormal && AFontIndex != ktfStaticTextHot && AFontIndex != ktfStaticTextFocused &&
      AFontIndex != ktfStaticTextDisabled)
    return;
  if (TSeStyleObject* object = fStyleSource->GetObjectByName(AObject)) AFont.Assign(object->CurrentFont());
}

// A style can give an object's bounds through a child called "Bounds"; without the object or that
// child the base class answers.
TRect TSeStyle::GetBounds(const String& AObject) {
  if (TSeStyleObject* object = fStyleSource->GetObjectByName(AObject))
    if (TSeStyleObject* bounds = object->FindObjectByName(u"Bounds")) return bounds->BoundsRect();
  return TSeCustomStyle::GetBounds(AObject);
}

// A name with a backslash is first tried as a path: "Panel\Accent" is the child "Accent" of
// "Panel". After that, a "CustomColors" tree, if there is one, is the last place searched, so a
// plain name equal to a top-level object is found only in styles without that tree.
TColor TSeStyle::CustomColor(const String& AColorName) {
  TSeStyleObject* object = nullptr;
  if (AColorName.find(u'\\') != String::npos) object = fStyleSource->GetObjectByName(AColorName);
  if (!object) {
    if (TSeStyleObject* colours = fStyleSource->GetObjectByName(u"CustomColors"))
      object = colours->FindObjectByName(AColorName);
    else
      object = fStyleSource->GetObjectByName(AColorName);
  }
  return object ? object->Color() : TSeCustomStyle::CustomColor(AColorName);
}

// ---- object-definition queries

template <class TSub, class TQuery>
bool TSeStyle::ObjectDefined(TSub ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink, TQuery AQuery) {
  if (AStyleLink)
    if (TSeCustomStyle* linked = AStyleLink->Style()) return (linked->*AQuery)(ASubclass, AObject);
  if (!fStyleSource || fStyleSource->ObjectCount() == 0) return false;
  return (this->*AQuery)(ASubclass, AObject) || (this->*AQuery)(ASubclass, kDefaultObject);
}

// Each use defines the IsObjectDefined overload for one subclass type and ties it to its query;
// the argument type at the call selects which query runs.
#define NX_OBJECT_DEFINED(Sub, Query)                                                                     \
  bool TSeStyle::IsObjectDefined(Sub ASubclass, const String& AObject, TSeCustomStyleLink* AStyleLink) { \
    return ObjectDefined(ASubclass, AObject, AStyleLink, &TSeCustomStyle::Query);                         \
  }
NX_OBJECT_DEFINED(TSeWindowSubclass, IsWindowDefined)
NX_OBJECT_DEFINED(TSeHintSubclass, IsHintDefined)
NX_OBJECT_DEFINED(TSeLabelSubclass, IsLabelDefined)
NX_OBJECT_DEFINED(TSePanelSubclass, IsPanelDefined)
NX_OBJECT_DEFINED(TSeButtonSubclass, IsButtonDefined)
NX_OBJECT_DEFINED(TSeCheckSubclass, IsCheckDefined)
NX_OBJECT_DEFINED(TSeSplitterSubclass, IsSplitterDefined)
NX_OBJECT_DEFINED(TSeScrollSubclass, IsScrollDefined)
NX_OBJECT_DEFINED(TSeProgressSubclass, IsProgressDefined)
NX_OBJECT_DEFINED(TSeTrackSubclass, IsTrackDefined)
NX_OBJECT_DEFINED(TSeHeaderSubclass, IsHeaderDefined)
NX_OBJECT_DEFINED(TSeStatusSubclass, IsStatusDefined)
NX_OBJECT_DEFINED(TSeEditSubclass, IsEditDefined)
NX_OBJECT_DEFINED(TSeGroupSubclass, IsGroupDefined)
NX_OBJECT_DEFINED(TSeMemoSubclass, IsMemoDefined)
NX_OBJECT_DEFINED(TSeMenuSubclass, IsMenuDefined)
NX_OBJECT_DEFINED(TSeToolSubclass, IsToolDefined)
NX_OBJECT_DEFINED(TSeBarSubclass, IsBarDefined)
NX_OBJECT_DEFINED(TSeTabSubclass, IsTabDefined)
NX_OBJECT_DEFINED(TSeListSubclass, IsListDefined)
NX_OBJECT_DEFINED(TSeTreeSubclass, IsTreeDefined)
NX_OBJECT_DEFINED(TSeGridSubclass, IsGridDefined)
NX_OBJECT_DEFINED(TSeDockSubclass, IsDockDefined)
NX_OBJECT_DEFINED(TSeBarDockSubclass, IsBarDockDefined)
#undef NX_OBJECT_DEFINED

}  // namespace nx_styles
