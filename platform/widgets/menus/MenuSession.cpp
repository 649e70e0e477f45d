/*
 * Shows a tree of menu entries as pop-ups and runs them in a nested message loop until an entry is
 * chosen or the menu is dismissed. Popup builds the item controls, shows the window and runs a
 * session, whose filter sends keys to the deepest open sub-menu and ends the session on a press
 * elsewhere. Keys and mouse releases lead to ActivateControl, which opens a sub-menu or ends the
 * session with the entry. Popup then closes the windows and posts the entry's command, which is
 * dispatched through the registered menus. The pop-ups of one chain share the session, which lives
 * on Popup's stack.
 */
#include "platform/widgets/menus/MenuSession.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TSize;

// ---------------------------------------------------------------------------
// Entries

namespace {

// The value of the entry's TCustomAction when it has one, else the entry's own.
template <class T>
T EntryValue(const TMenuEntry& AEntry, T (TCustomAction::*AGet)() const, T AOwn) {
  // The cast gives null both without an action and for an action that is no TCustomAction, so in
  // both cases the entry's own value counts.
  const auto* action = dynamic_cast<const TCustomAction*>(AEntry.Action);
  return action ? (action->*AGet)() : AOwn;
}

}  // namespace

bool TMenuEntry::IsChecked() const { return EntryValue(*this, &TCustomAction::Checked, Checked); }
bool TMenuEntry::IsEnabled() const { return EntryValue(*this, &TCustomAction::Enabled, Enabled); }
bool TMenuEntry::IsVisible() const { return EntryValue(*this, &TCustomAction::Visible, Visible); }
int TMenuEntry::Group() const { return EntryValue(*this, &TCustomAction::GroupIndex, GroupIndex); }

String TMenuEntry::PlainCaption() const { return StripHotkey(Caption); }

// Upper-cased because DoKeyDown compares it with key codes, which for letters are the capitals:
// 'f' becomes 'F'. Other characters pass unchanged.
WideChar TMenuEntry::Accelerator() const {
  const WideChar c = HotkeyOf(Caption);
  return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - u'a' + u'A') : c;
}

TMenuEntry& TMenuEntry::Add() {
  // Each entry is allocated on its own, so references to it stay valid when the list grows. Item
  // controls and sub-menus rely on that.
  fItems.push_back(std::make_unique<TMenuEntry>());
  return *fItems.back();
}

bool TMenuEntry::HasVisibleItems() const {
  return std::any_of(fItems.begin(), fItems.end(), [](const auto& e) { return e->IsVisible(); });
}

// Copies the children of AItem, not AItem itself, and goes down recursively. The values are a
// snapshot: a later change of the menu item shows only after another load. Item keeps the link
// needed to post the command.
void LoadMenuEntries(TMenuEntry& AEntries, TMenuItem& AItem) {
  AEntries.Clear();
  for (int i = 0; i < AItem.Count(); ++i) {
    TMenuItem* item = AItem.Items(i);
    TMenuEntry& e = AEntries.Add();
    e.Caption = item->Caption();
    e.Item = item;
    e.ShortCut = item->ShortCut();
    e.Checked = item->Checked();
    e.RadioItem = item->RadioItem();
    e.Enabled = item->Enabled();
    e.Visible = item->Visible();
    e.Default = item->Default();
    e.GroupIndex = item->GroupIndex();
    e.ImageIndex = item->ImageIndex();
    e.HelpContext = item->HelpContext();
    e.Break = item->Break();
    if (item->Count() > 0) LoadMenuEntries(e, *item);
  }
}

TMenuColors StyleMenuColors() {
  TCustomStyleServices& style = StyleServices();
  TMenuColors colors;
  if (TStyleManager::IsCustomStyleActive()) {
    colors.Color = style.GetStyleColor(scWindow);
    colors.FontColor = style.GetStyleFontColor(sfPopupMenuItemTextNormal);
    colors.SelectedColor = style.GetStyleColor(scButtonHot);
    colors.SelectedFontColor = style.GetStyleFontColor(sfPopupMenuItemTextSelected);
    colors.DisabledFontColor = style.GetStyleFontColor(sfPopupMenuItemTextDisabled);
    colors.FrameColor = style.GetStyleColor(scBorder);
    return colors;
  }
  // Without a custom style, the defaults of TMenuColors are passed through GetSystemColor and
  // replaced in place.
  for (TColor* c : {&colors.Color, &colors.FontColor, &colors.SelectedColor, &colors.SelectedFontColor,
                    &colors.DisabledFontColor, &colors.FrameColor})
    *c = style.GetSystemColor(*c);
  return colors;
}

TFont& ScreenMenuFont() {
  static TFont font;
  return font;
}

// ---------------------------------------------------------------------------
// Item controls

namespace {

// An odd height centres the separator: 9 / 2 = 4 leaves four pixels above the line and four below.
constexpr int kLineHeight = 9;
// Control bounds are relative to the content area, which starts this far inside the window.
// Whatever turns them into window coordinates adds it, and hit tests take it off.
constexpr int kPopupMargin = TMenuPopup::ContentOrigin();

void MenuCheckMark(TCanvas& ACanvas, const TRect& ARect, TColor AColor) {
  const int cx = ARect.Left + ARect.Width() / 2, cy = ARect.Top + ARect.Height() / 2;
  ACanvas.Pen = nx_graphics::TPen{AColor, 1};
  // A tick three pixels thick.
  for (int d = 0; d < 3; ++d) {
    ACanvas.MoveTo(cx - 4, cy - 1 + d);
    ACanvas.LineTo(cx - 1, cy + 2 + d);
    ACanvas.LineTo(cx + 5, cy - 4 + d);
  }
}

void MenuRadioMark(TCanvas& ACanvas, const TRect& ARect, TColor AColor) {
  const int cx = ARect.Left + ARect.Width() / 2, cy = ARect.Top + ARect.Height() / 2;
  ACanvas.Pen = nx_graphics::TPen{AColor, 1};
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = AColor;
  // From cx - 3 to cx + 4 the box is 7 wide, an odd size that keeps the dot centred on cx.
  ACanvas.Ellipse(TRect{cx - 3, cy - 3, cx + 4, cy + 4});
}

void MenuArrowMark(TCanvas& ACanvas, const TRect& ARect, TColor AColor) {
  const int cx = ARect.Left + ARect.Width() / 2, cy = ARect.Top + ARect.Height() / 2;
  ACanvas.Pen = nx_graphics::TPen{AColor, 1};
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = AColor;
  ACanvas.Polygon({TPoint{cx - 2, cy - 4}, TPoint{cx + 2, cy}, TPoint{cx - 2, cy + 4}});
}

}  // namespace

bool TMenuItemControl::Selected() const { return fPopup.Selected() == this; }

TRect TMenuItemControl::ClientBounds() const {
  const int d = TMenuPopup::ContentOrigin();
  return TRect{Bounds.Left + d, Bounds.Top + d, Bounds.Right + d, Bounds.Bottom + d};
}

TFont TMenuItemControl::EntryFont() const {
  // A copy, so that the bold of a default entry does not reach the shared menu font.
  TFont font = ScreenMenuFont();
  if (fEntry.Default) font.Style |= nx_graphics::fsBold;
  return font;
}

// Disabled goes before selected: a selected disabled entry has the selected background but keeps
// the disabled text colour.
TColor TMenuItemControl::TextColor() const {
  const TMenuColors& colors = fPopup.Colors;
  if (!fEntry.IsEnabled()) return colors.DisabledFontColor;
  return Selected() ? colors.SelectedFontColor : colors.FontColor;
}

// Sets only the size; RecreateControls evens out the widths and PositionControl places the
// control. The gaps must match the rectangles used in Paint.
void TMenuItemControl::CalcBounds(TCanvas& ACanvas) {
  if (fEntry.IsLine()) {
    Bounds = TRect{0, 0, GutterWidth() + 8, kLineHeight};
    return;
  }
  ACanvas.Font = EntryFont();
  const TSize text = ACanvas.TextExtent(fEntry.PlainCaption());
  // The arrow's width is reserved even without a sub-menu, so that the shortcuts of all entries
  // end at the same place.
  int width = GutterWidth() + 4 + text.cx + kArrowWidth;
  const String shortCut = ShortCutToText(fEntry.ShortCut);
  if (!shortCut.empty()) width += 24 + ACanvas.TextWidth(shortCut);
  // The taller of text and image decides: a text of 13 and an image of 16 give max(21, 22) = 22.
  const int height = std::max(text.cy + 8, ImageSize().cy + 6);
  Bounds = TRect{0, 0, width, height};
}

void TMenuItemControl::Paint(TCanvas& ACanvas) {
  const TRect r = ClientBounds();
  // The background fills the whole rectangle, so it has to come before the other parts.
  DrawBackground(ACanvas, r);
  if (fEntry.IsLine()) return;
  DrawGlyph(ACanvas, TRect{r.Left, r.Top, r.Left + GutterWidth(), r.Bottom});
  // The raw caption is passed on, not PlainCaption, because DrawText turns the hotkey prefix into
  // an underline.
  DrawText(ACanvas, TRect{r.Left + GutterWidth() + 4, r.Top, r.Right - kArrowWidth, r.Bottom}, fEntry.Caption);
  // This area overlaps the caption's. The text is aligned right, and the 24 added in CalcBounds
  // keeps the two apart.
  DrawShortCut(ACanvas, TRect{r.Left + GutterWidth(), r.Top, r.Right - kArrowWidth, r.Bottom});
  if (fEntry.HasVisibleItems()) DrawSubMenuArrow(ACanvas, TRect{r.Right - kArrowWidth, r.Top, r.Right, r.Bottom});
}

void TMenuItemControl::DrawBackground(TCanvas& ACanvas, const TRect& ARect) {
  const TMenuColors& colors = fPopup.Colors;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = Selected() && !fEntry.IsLine() ? colors.SelectedColor : colors.Color;
  ACanvas.FillRect(ARect);
  if (!fEntry.IsLine()) return;
  const int y = ARect.Top + ARect.Height() / 2;
  ACanvas.Pen = nx_graphics::TPen{colors.FrameColor, 1};
  ACanvas.MoveTo(ARect.Left + GutterWidth(), y);
  ACanvas.LineTo(ARect.Right - 2, y);
}

void TMenuItemControl::DrawGlyph(TCanvas& ACanvas, const TRect& ARect) {
  if (!fEntry.IsChecked()) return;
  // A group index above zero is enough for the radio mark, even when RadioItem is false.
  if (fEntry.RadioItem || fEntry.Group() > 0)
    MenuRadioMark(ACanvas, ARect, TextColor());
  else
    MenuCheckMark(ACanvas, ARect, TextColor());
}

void TMenuItemControl::DrawText(TCanvas& ACanvas, const TRect& ARect, const String& AText) {
  ACanvas.Font = EntryFont();
  ACanvas.Font.Color = TextColor();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  TRect r = ARect;
  ACanvas.DrawText(AText, r, nx_graphics::DT_LEFT | nx_graphics::DT_VCENTER | nx_graphics::DT_SINGLELINE);
}

void TMenuItemControl::DrawShortCut(TCanvas& ACanvas, const TRect& ARect) {
  const String text = ShortCutToText(fEntry.ShortCut);
  if (text.empty()) return;
  ACanvas.Font = ScreenMenuFont();
  ACanvas.Font.Color = TextColor();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  TRect r = ARect;
  // Here the prefix is switched off, so an ampersand in the key's name is drawn as it is.
  ACanvas.DrawText(text, r,
                   nx_graphics::DT_RIGHT | nx_graphics::DT_VCENTER | nx_graphics::DT_SINGLELINE | nx_graphics::DT_NOPREFIX);
}

void TMenuItemControl::DrawSubMenuArrow(TCanvas& ACanvas, const TRect& ARect) { MenuArrowMark(ACanvas, ARect, TextColor()); }

// ---------------------------------------------------------------------------
// The pop-up

TMenuPopup::TMenuPopup(TComponent* AOwner) : TNoActivatePopup(AOwner), Colors(StyleMenuColors()) {}

// Only the first pop-up of a session ends it here. A sub-menu shares the pointer but is not the
// root, so closing it leaves the session running.
TMenuPopup::~TMenuPopup() {
  // A session whose first pop-up goes while the loop runs ends without touching it again.
  if (fSession && fSession->fRoot == this) {
    fSession->fRoot = nullptr;
    fSession->fEnded = true;
    // The chosen entry may belong to this pop-up's own entries and be freed with them.
    fSession->fChosen = nullptr;
  }
  // The sub-menu points to one of the controls through its parent control, so it goes first.
  fSubMenu.reset();
  fControls.clear();
}

void TMenuPopup::CreateParams(TWindowParams& AParams) {
  TNoActivatePopup::CreateParams(AParams);
  // An owned window stays above its owner, which keeps the menu in front of the active form. An
  // owner that is already set is kept.
  if (TCustomForm* form = Application().ActiveForm(); form && !AParams.Owner) AParams.Owner = form->Handle();
}

// The controls refer to the old entries, so they are dropped here. The empty list also tells the
// next Popup to build new ones.
void TMenuPopup::SetClients(TMenuEntry* AClients) {
  fSelected = nullptr;
  fControls.clear();
  fClients = AClients;
}

void TMenuPopup::SetMenuItem(TMenuItem* AItem) {
  auto entries = std::make_unique<TMenuEntry>();
  if (AItem) LoadMenuEntries(*entries, *AItem);
  // The new entries are set before the old ones are released by the move below, so the old
  // controls are destroyed while their entries still exist. A null item gives an empty menu.
  SetClients(entries.get());
  fOwnClients = std::move(entries);
}

TMenuItemControlClass TMenuPopup::GetControlClass(TMenuEntry& AEntry) {
  TMenuItemControlClass result = &CreateMenuItemControl<TMenuItemControl>;
  if (OnGetControlClass) OnGetControlClass(this, AEntry, result);
  return result;
}

void TMenuPopup::BeforeLayout() {
  fLayoutLeft = 0;
  fLayoutTop = 0;
  fBarBreaks.clear();
}

// Stacks the controls downwards and starts a new column at a break. With entries 100 wide, a bar
// break puts the bar at 101 and the next column at 103; a plain break starts it at 100. A break on
// the first entry of a column does nothing, as the top is still 0.
void TMenuPopup::PositionControl(TMenuItemControl& AControl) {
  const bool breaks = AControl.Entry().Break != TMenuBreak::mbNone && fLayoutTop > 0;
  if (breaks) {
    fLayoutLeft += AControl.Width();
    if (AControl.Entry().Break == TMenuBreak::mbBarBreak) {
      fBarBreaks.push_back(fLayoutLeft + 1);
      fLayoutLeft += 3;
    }
    fLayoutTop = 0;
  }
  AControl.SetBounds(fLayoutLeft, fLayoutTop, AControl.Width(), AControl.Height());
  fLayoutTop += AControl.Height();
}

// Builds a control for each visible entry, measures them, then places them and sizes the window.
// The common width has to be set before placing, because a column break moves on by the control's
// own width.
void TMenuPopup::RecreateControls() {
  fSelected = nullptr;
  fControls.clear();
  if (fClients)
    for (int i = 0; i < fClients->Count(); ++i) {
      TMenuEntry& entry = fClients->Items(i);
      if (!entry.IsVisible()) continue;
      fControls.push_back(GetControlClass(entry)(*this, entry));
    }
  // Measuring text needs a canvas but not the window, so a surface of one pixel will do.
  TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  int width = 0;
  for (auto& c : fControls) {
    c->CalcBounds(canvas);
    width = std::max(width, c->Width());
  }
  // The entries of a pop-up share one width.
  for (auto& c : fControls) c->SetBounds(0, 0, width, c->Height());
  BeforeLayout();
  for (auto& c : fControls) PositionControl(*c);
  int right = 0, bottom = 0;
  for (auto& c : fControls) {
    right = std::max(right, c->Bounds.Right);
    bottom = std::max(bottom, c->Bounds.Bottom);
  }
  // A menu without visible entries still gets a content area of 40 by 8.
  SetBounds(Left(), Top(), std::max(right, 40) + 2 * kPopupMargin, std::max(bottom, 8) + 2 * kPopupMargin);
  ControlsCreated();
  Invalidate();
}

TMenuItemControl* TMenuPopup::ItemAtPos(TPoint APoint) const {
  for (auto& c : fControls)
    if (c->Bounds.Contains(APoint.X, APoint.Y)) return c.get();
  return nullptr;
}

TMenuItemControl* TMenuPopup::ItemAtClient(TPoint APoint) const {
  return ItemAtPos(TPoint{APoint.X - kPopupMargin, APoint.Y - kPopupMargin});
}

// Null clears the selection. An open sub-menu is left alone; callers that want it closed call
// CloseSubMenu.
void TMenuPopup::SelectItem(TMenuItemControl* AControl) {
  if (AControl == fSelected) return;
  fSelected = AControl;
  Invalidate();
}

// Looks one pixel past the side of the control, level with its top, and then up to four pixels
// further. With columns at 0 to 100 and 103, the probes to the right are 100, 101, 102 and 103,
// where the last one hits. Null means no column there, or one that is too short to reach this
// height.
TMenuItemControl* TMenuPopup::NeighbourControl(const TMenuItemControl& AControl, bool AToLeft) const {
  const TPoint p{AToLeft ? AControl.Left() - 1 : AControl.Bounds.Right, AControl.Top()};
  TMenuItemControl* found = ItemAtPos(p);
  // Past a bar between columns.
  for (int step = 0; !found && step < 4; ++step) {
    const TPoint q{AToLeft ? p.X - 1 - step : p.X + 1 + step, p.Y};
    found = ItemAtPos(q);
  }
  return found;
}

TPoint TMenuPopup::Placement(TPoint APoint) const {
  if (!fParentMenu || !fParentControl) return APoint;
  const TPoint top = ClientToScreen(*fParentMenu, TPoint{0, fParentControl->ClientBounds().Top});
  // A sub-menu starts at its parent's right edge. Taking off the margin brings its first entry
  // level with the entry that opened it.
  return TPoint{fParentMenu->Left() + fParentMenu->Width(), top.Y - kPopupMargin};
}

TPoint TMenuPopup::Position(TPoint APoint) {
  TPoint p = Placement(APoint);
  const TRect area = Application().MonitorFromPoint(p).Bounds;
  // Past the right edge a sub-menu flips to the left of its parent, while a first pop-up is pushed
  // back: at 1800 with a width of 200 on a monitor ending at 1920 it moves to 1720.
  if (p.X + Width() > area.Right) p.X = fParentMenu ? fParentMenu->Left() - Width() : area.Right - Width();
  if (p.Y + Height() > area.Bottom) p.Y = area.Bottom - Height();
  // Left and top are limited last, so a pop-up larger than the monitor keeps its top left corner
  // visible.
  p.X = std::max(p.X, area.Left);
  p.Y = std::max(p.Y, area.Top);
  return p;
}

void TMenuPopup::ShowAtPosition(TPoint APoint) {
  // The monitor of the point counts while the controls are laid out.
  SetBounds(APoint.X, APoint.Y, Width(), Height());
  ShowAt(Position(APoint));
}

std::unique_ptr<TMenuPopup> TMenuPopup::CreateSubMenu() { return std::make_unique<TMenuPopup>(nullptr); }

void TMenuPopup::SubMenuOpening(TMenuItemControl& AControl) {
  if (OnSubMenuPopup) OnSubMenuPopup(this, AControl.Entry());
}

void TMenuPopup::OpenSubMenu(TMenuItemControl& AControl, bool ASelectFirst) {
  // Already open for this control: it is not rebuilt, and at most its first entry gets selected.
  if (fSubMenu && fSubMenu->fParentControl == &AControl) {
    if (ASelectFirst && !fSubMenu->Selected() && fSubMenu->ItemCount() > 0) fSubMenu->SelectItem(&fSubMenu->ItemControls(0));
    return;
  }
  CloseSubMenu();
  SelectItem(&AControl);
  // Called before the entries are checked, so that the handler can still add, show or hide them.
  SubMenuOpening(AControl);
  if (!AControl.Entry().HasVisibleItems()) return;
  std::unique_ptr<TMenuPopup> sub = CreateSubMenu();
  // The parent is linked before the controls are built, because an action bar finds its manager,
  // and so its control classes, through the parent.
  sub->fParentMenu = this;
  sub->fParentControl = &AControl;
  sub->fSession = fSession;
  sub->Colors = Colors;
  sub->SetClients(&AControl.Entry());
  const TPoint origin = ClientToScreen(*this, TPoint{AControl.ClientBounds().Right, AControl.ClientBounds().Top});
  sub->SetBounds(origin.X, origin.Y, sub->Width(), sub->Height());
  sub->RecreateControls();
  // Joined to the chain before it is shown, so that Current and IsMenuWindow reach it from then
  // on.
  fSubMenu = std::move(sub);
  fSubMenu->ShowAtPosition(origin);
  if (ASelectFirst && fSubMenu->ItemCount() > 0) fSubMenu->SelectItem(&fSubMenu->ItemControls(0));
}

// Closes from the deepest pop-up upwards and frees each one. When called from a sub-menu's own
// method, that sub-menu is gone on return.
void TMenuPopup::CloseSubMenu() {
  if (!fSubMenu) return;
  fSubMenu->CloseSubMenu();
  fSubMenu->SetVisible(false);
  fSubMenu.reset();
}

// Lines and disabled entries do nothing. An enabled entry without sub-entries ends the session as
// the choice; its command is posted later by Popup, once the menu is closed.
void TMenuPopup::ActivateControl(TMenuItemControl& AControl) {
  TMenuEntry& entry = AControl.Entry();
  if (entry.IsLine()) return;
  // An enabled entry whose sub-entries are all hidden is opened too, as the sub-menu event may
  // make some visible. If none is visible after it, OpenSubMenu shows nothing.
  if (entry.HasVisibleItems() || (entry.Count() > 0 && entry.IsEnabled())) {
    if (entry.IsEnabled()) OpenSubMenu(AControl, true);
    return;
  }
  if (!entry.IsEnabled()) return;
  if (fSession) fSession->End(&entry);
}

namespace {

// Disabled entries can be selected; only separator lines are skipped.
bool Selectable(const TMenuItemControl& AControl) { return !AControl.Entry().IsLine(); }

}  // namespace

bool TMenuPopup::DoKeyDown(Word AKey, TShiftState AShift) {
  const int count = ItemCount();
  auto indexOf = [&](const TMenuItemControl* c) {
    for (int i = 0; i < count; ++i)
      if (&ItemControls(i) == c) return i;
    return -1;
  };
  // Walks from AFrom in steps of ADelta, round the ends, to the next entry that is no line. Adding
  // count before the second remainder handles negative values: up from 0 among 3 gives -1, then 2.
  // Null when there are only lines or no entries at all.
  auto step = [&](int AFrom, int ADelta) -> TMenuItemControl* {
    for (int n = 1; n <= count; ++n) {
      const int i = ((AFrom + ADelta * n) % count + count) % count;
      if (Selectable(ItemControls(i))) return &ItemControls(i);
    }
    return nullptr;
  };
  switch (AKey) {
    case VK_DOWN:
    case VK_UP: {
      if (count == 0) return true;
      // Without a selection the walk starts just outside the list, so Down lands on the first
      // entry and Up on the last.
      const int from = fSelected ? indexOf(fSelected) : (AKey == VK_DOWN ? -1 : count);
      if (TMenuItemControl* c = step(from, AKey == VK_DOWN ? 1 : -1)) SelectItem(c);
      return true;
    }
    case VK_HOME:
    case VK_END:
      if (TMenuItemControl* c = step(AKey == VK_HOME ? -1 : count, AKey == VK_HOME ? 1 : -1)) SelectItem(c);
      return true;
    case VK_RIGHT:
      if (fSelected && fSelected->Entry().HasVisibleItems() && fSelected->Entry().IsEnabled()) {
        OpenSubMenu(*fSelected, true);
        return true;
      }
      // No sub-menu to open: move to the next column if there is one. The key counts as handled
      // either way.
      if (fSelected)
        if (TMenuItemControl* c = NeighbourControl(*fSelected, false)) SelectItem(c);
      return true;
    case VK_LEFT:
      if (fSelected)
        if (TMenuItemControl* c = NeighbourControl(*fSelected, true)) {
          SelectItem(c);
          return true;
        }
      // In the first column, Left goes back to the parent. The call frees this pop-up, so nothing
      // of it may be used afterwards.
      if (fParentMenu) fParentMenu->CloseSubMenu();
      return true;
    case VK_RETURN:
    case VK_SPACE:
      if (fSelected) ActivateControl(*fSelected);
      return true;
    case VK_ESCAPE:
      // Escape closes one level at a time, and only in the first pop-up does it end the session.
      // Here too the call on the parent frees this pop-up.
      if (fParentMenu)
        fParentMenu->CloseSubMenu();
      else if (fSession)
        fSession->End(nullptr);
      return true;
    default: break;
  }
  // Accelerators: a letter or digit without Ctrl and Alt.
  if ((AShift & (ssCtrl | ssAlt)) || !((AKey >= 'A' && AKey <= 'Z') || (AKey >= '0' && AKey <= '9'))) return false;
  // Disabled entries are among the matches. A single match is activated at once; several are only
  // selected in turn, and Enter then activates.
  std::vector<TMenuItemControl*> matches;
  for (int i = 0; i < count; ++i)
    if (ItemControls(i).Entry().Accelerator() == AKey) matches.push_back(&ItemControls(i));
  if (matches.empty()) return true;
  if (matches.size() == 1) {
    SelectItem(matches.front());
    ActivateControl(*matches.front());
    return true;
  }
  // Several: the next one after the selection.
  auto next = std::find_if(matches.begin(), matches.end(),
                           [&](TMenuItemControl* c) { return indexOf(c) > indexOf(fSelected); });
  // With matches at 1 and 4, a selection on 1 moves to 4, and from 4 it wraps to 1. Without a
  // selection indexOf gives -1, so the first match is taken.
  SelectItem(next == matches.end() ? matches.front() : *next);
  return true;
}

void TMenuPopup::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = Colors.Color;
  ACanvas.FillRect(client);
  ACanvas.Brush.Color = Colors.FrameColor;
  ACanvas.FrameRect(client);
  for (auto& c : fControls) c->Paint(ACanvas);
  ACanvas.Pen = nx_graphics::TPen{Colors.FrameColor, 1};
  // The bars are kept in content coordinates, hence the margin. They are drawn after the entries,
  // whose backgrounds would otherwise cover them.
  for (int x : fBarBreaks) {
    ACanvas.MoveTo(x + kPopupMargin, kPopupMargin);
    ACanvas.LineTo(x + kPopupMargin, client.Bottom - kPopupMargin);
  }
}

void TMenuPopup::MouseMove(TShiftState AShift, int AX, int AY) {
  TNoActivatePopup::MouseMove(AShift, AX, AY);
  TMenuItemControl* c = ItemAtClient(TPoint{AX, AY});
  // Over the margin or the same entry nothing changes, so leaving the window keeps the selection
  // and an open sub-menu.
  if (!c || c == fSelected) return;
  if (Selectable(*c) && c->Entry().HasVisibleItems() && c->Entry().IsEnabled()) {
    // Hovering opens the sub-menu without selecting an entry in it; the keyboard and a click
    // select the first one.
    OpenSubMenu(*c, false);
    return;
  }
  CloseSubMenu();
  SelectItem(Selectable(*c) ? c : nullptr);
}

void TMenuPopup::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TNoActivatePopup::MouseUp(AButton, AShift, AX, AY);
  if (AButton == TMouseButton::mbMiddle) return;
  // The release may be over another pop-up of the session than the one pressed. A sub-menu
  // lies over the edge of its parent, so the deepest one under the point takes it.
  const TPoint screen = ClientToScreen(*this, TPoint{AX, AY});
  std::vector<TMenuPopup*> open;
  // Collected from the first pop-up to the deepest and searched backwards below.
  for (TMenuPopup* p = fSession ? fSession->Root() : this; p; p = p->SubMenu()) open.push_back(p);
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    TMenuPopup* p = *it;
    if (!p->BoundsRect().Contains(screen.X, screen.Y)) continue;
    const TPoint origin = ClientToScreen(*p, TPoint{0, 0});
    if (TMenuItemControl* c = p->ItemAtClient(TPoint{screen.X - origin.X, screen.Y - origin.Y})) p->ActivateControl(*c);
    // The topmost pop-up under the point takes the release even when it hits only its margin.
    // Leaving at once also matters because activating may have freed pop-ups in the list.
    return;
  }
}

// An entry without a menu item posts nothing.
void TMenuPopup::ExecAction(TMenuEntry& AEntry) {
  if (!AEntry.Item) return;
  TPopupList::PostCommand(*AEntry.Item);
}

void TMenuPopup::CloseMenu() {
  // The loop notices the end on its next turn, while the windows are hidden right away.
  if (fSession) fSession->End(nullptr);
  CloseSubMenu();
  SetVisible(false);
}

// Runs the menu and returns after it has closed. A call while the menu is already running is
// ignored.
void TMenuPopup::Popup(int AX, int AY) {
  if (fSession) return;
  TMenuSession session(*this);
  fSession = &session;
  // Closes the menu and clears the session pointer before the session leaves the stack, also when
  // an exception leaves the loop. It asks the session for the root, which is null if the pop-up
  // was freed meanwhile.
  struct TDetach {
    TMenuSession& Session;
    ~TDetach() {
      if (TMenuPopup* root = Session.Root()) {
        root->CloseSubMenu();
        root->SetVisible(false);
        root->fSession = nullptr;
      }
    }
  };
  TMenuEntry* chosen = nullptr;
  {
    TDetach detach{session};
    // Controls from an earlier call are reused; SetClients empties the list when the entries
    // change.
    if (fControls.empty()) RecreateControls();
    SelectItem(nullptr);
    ShowAtPosition(TPoint{AX, AY});
    session.Run();
    chosen = session.Chosen();
  }
  if (!session.Root()) return;  // freed while the loop ran
  // By now the windows are hidden and the session is detached, so a handler may open this menu
  // again.
  if (chosen) ExecAction(*chosen);
  if (OnExitMenuLoop) {
    // The handler may free the pop-up: nothing of it is used after.
    const TNotifyEvent handler = OnExitMenuLoop;
    handler(this);
  }
}

// ---------------------------------------------------------------------------
// The session

namespace {

TMenuSessionHook& SessionHook() {
  static TMenuSessionHook hook;
  return hook;
}

bool IsKeyMessage(Cardinal AMsg) {
  return AMsg == WM_KEYDOWN || AMsg == WM_KEYUP || AMsg == WM_CHAR || AMsg == WM_SYSKEYDOWN || AMsg == WM_SYSKEYUP ||
         AMsg == WM_SYSCHAR;
}

// A quick second press can arrive as a double click instead of a button-down, so both count.
// Releases do not: letting go of the button that opened the menu must not close it.
bool IsPressMessage(Cardinal AMsg) {
  return AMsg == WM_LBUTTONDOWN || AMsg == WM_RBUTTONDOWN || AMsg == WM_MBUTTONDOWN || AMsg == WM_LBUTTONDBLCLK ||
         AMsg == WM_RBUTTONDBLCLK || AMsg == WM_MBUTTONDBLCLK;
}

}  // namespace

void SetMenuSessionHook(TMenuSessionHook AHook) { SessionHook() = std::move(AHook); }
TMenuSessionHook MenuSessionHook() { return SessionHook(); }

// The deepest open pop-up, which gets the keys; null once the first pop-up was freed.
TMenuPopup* TMenuSession::Current() const {
  TMenuPopup* p = fRoot;
  while (p && p->SubMenu()) p = p->SubMenu();
  return p;
}

void TMenuSession::End(TMenuEntry* AChosen) {
  // The first call wins, so a later close cannot undo a choice already made.
  if (fEnded) return;
  fEnded = true;
  fChosen = AChosen;
}

bool TMenuSession::IsMenuWindow(HWND AWindow) const {
  for (TMenuPopup* p = fRoot; p; p = p->SubMenu())
    if (p->HandleAllocated() && p->Handle() == AWindow) return true;
  return false;
}

void TMenuSession::Filter(TWindowMsg& AMsg, bool& AHandled) {
  if (fEnded) return;
  if (IsKeyMessage(AMsg.Message)) {
    AHandled = true;
    // Key releases and characters are swallowed as well, so that no other window gets part of a
    // keystroke meant for the menu.
    if (AMsg.Message != WM_KEYDOWN && AMsg.Message != WM_SYSKEYDOWN) return;
    TMenuPopup* current = Current();
    if (current) current->DoKeyDown(static_cast<Word>(AMsg.WParam), Application().ShiftState());
    return;
  }
  if (IsPressMessage(AMsg.Message) && !IsMenuWindow(AMsg.Hwnd)) {
    // A press outside the menu closes it and goes no further.
    AHandled = true;
    End(nullptr);
  }
}

// Puts the session's filter in front of the application's message handler and pumps messages until
// the session ends. The earlier handler still sees what the filter leaves unhandled.
void TMenuSession::Run() {
  TApplication& app = Application();
  const auto previous = app.OnMessage;
  app.OnMessage = [this, previous](TWindowMsg& AMsg, bool& AHandled) {
    Filter(AMsg, AHandled);
    if (!AHandled && previous) previous(AMsg, AHandled);
  };
  // The installed handler holds a pointer to this session, so the earlier one must be back before
  // the session goes, also after an exception.
  struct TRestore {
    TApplication& App;
    const std::function<void(TWindowMsg&, bool&)>& Previous;
    ~TRestore() { App.OnMessage = Previous; }
  } restore{app, previous};
  const bool screen = app.Backend().HasOwnClock();
  while (!fEnded) {
    if (app.ProcessMessage()) continue;
    // Asked only when the queue is empty. True means the hook has done something, so the queue and
    // the end flag are checked again. Working on a copy lets the hook replace itself while it
    // runs.
    const TMenuSessionHook hook = SessionHook();
    if (hook && hook(*this)) continue;
    // Nothing more from the user: on a screen the user may still act, headless waiting would
    // never end (the menu closes).
    if (!screen) break;
    app.HandleMessage();
  }
  // Also set after the headless break, so that a late End can no longer record a choice.
  fEnded = true;
}

// ---------------------------------------------------------------------------
// The pop-up list

namespace {

// The registered menus; a freed menu leaves the list.
class TPopupListMenus : public TComponent {
 public:
  std::vector<TMenu*> Menus;
  ~TPopupListMenus() override {
    // Menus that outlive the list must not notify it after it is gone.
    for (TMenu* menu : Menus) menu->RemoveFreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    if (AOperation == TOperation::opRemove)
      Menus.erase(std::remove(Menus.begin(), Menus.end(), AComponent), Menus.end());
  }
};

TPopupListMenus& PopupListMenus() {
  static TPopupListMenus list;
  return list;
}

}  // namespace

void TPopupList::Add(TMenu* AMenu) {
  TPopupListMenus& list = PopupListMenus();
  if (!AMenu || Contains(AMenu)) return;
  list.Menus.push_back(AMenu);
  AMenu->FreeNotification(&list);
}

void TPopupList::Remove(TMenu* AMenu) {
  TPopupListMenus& list = PopupListMenus();
  // A menu that is not registered is ignored, so the notification is withdrawn only where Add
  // asked for it.
  if (!Contains(AMenu)) return;
  list.Menus.erase(std::remove(list.Menus.begin(), list.Menus.end(), AMenu), list.Menus.end());
  AMenu->RemoveFreeNotification(&list);
}

// Compares addresses and never touches the menu, so it can be asked about a menu that may already
// be freed.
bool TPopupList::Contains(const TMenu* AMenu) {
  const auto& menus = PopupListMenus().Menus;
  return std::find(menus.begin(), menus.end(), AMenu) != menus.end();
}

// Posts the item's command instead of running it, so that the menu code has returned before the
// handler runs. The parent menu is registered first, as the command is looked up among the
// registered menus.
void TPopupList::PostCommand(TMenuItem& AItem) {
  Add(AItem.GetParentMenu());
  // The number travels, not the item, so the item is not touched when the message arrives.
  const Word command = AItem.Command();
  // A window for this one command, gone once it was handled (or with the application).
  TApplication& app = Application();
  // The handler needs the window's handle, which is known only after AllocateHWnd returns. The
  // shared value lets it be filled in afterwards.
  auto window = std::make_shared<HWND>(0);
  *window = app.AllocateHWnd([window](TMessage& AMessage) {
    // Other messages, such as those sent while the window is created, are left alone and do not
    // use up the window.
    if (AMessage.Msg != WM_COMMAND) return;
    Application().DeallocateHWnd(*window);
    const Word chosen = static_cast<Word>(AMessage.WParam & 0xFFFF);
    // A copy, because a command handler may add or free menus during the loop. Contains skips
    // those that have left the list, and the first menu that takes the command ends the search.
    const std::vector<TMenu*> menus = PopupListMenus().Menus;
    for (TMenu* menu : menus)
      if (TPopupList::Contains(menu) && menu->DispatchCommand(chosen)) return;
  });
  app.PostMessage(*window, WM_COMMAND, command);
}

}  // namespace nx_widgets
