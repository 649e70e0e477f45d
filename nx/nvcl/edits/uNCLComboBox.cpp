/*
 * Implements a combo box that can edit a dataset field, and the style hook that paints it. A
 * field's value arrives through LinkDataChanged and ShowValue; user changes go through Change,
 * Click or KeyPress, which ask the data link for edit mode, and return to the field through
 * LinkUpdateData. A field hidden by data protection is shown as a mask, for which the box may
 * borrow another style. Under a custom style, the hook paints the frame and button, while
 * ComboWndProc passes it the dropped list's messages so that it can run a scroll bar of its own,
 * with geometry computed afresh from the list and a timer for held buttons.
 */
#include "nx/nvcl/edits/uNCLComboBox.h"

#include "nx/nvcl/base/uNxControlFieldLink.h"
#include "nx/nvcl/base/uVclDBCtrls.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/text/Collation.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/kernel/Themes.h"

#include <cmath>

namespace nx_nvcl {

using nx_widgets::Application;
using nx_widgets::TCustomComboBox;

namespace {

// In these two styles the text can differ from the items, so reading the value, showing it, key
// search and the clipboard guards all branch on this test.
bool ComboEditStyle(TComboBoxStyle AStyle) {
  return AStyle == TComboBoxStyle::csDropDown || AStyle == TComboBoxStyle::csSimple;
}

bool ComboCustomStyleActive() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

// UTF-16 stores characters above U+FFFF as a high unit followed by a low one, for example U+1F600
// as D83D DE00. Deleting and searching must treat such a pair as one character.
bool IsHighSurrogateUnit(WideChar AChar) { return AChar >= 0xD800 && AChar <= 0xDBFF; }
bool IsLowSurrogateUnit(WideChar AChar) { return AChar >= 0xDC00 && AChar <= 0xDFFF; }

// The width of a text in the control's font.
int ComboTextWidth(const nx_graphics::TFont& AFont, const String& AText) {
  // The surface is there just to give the canvas something to measure on, so one pixel is enough
  // and all calls share it. The canvas is made anew for each call and carries no font over from
  // the last one.
  static nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = AFont;
  return canvas.TextWidth(AText);
}

// A system colour (an index into the system's colours), not an explicit RGB value.
bool ComboIsSystemColor(TColor AColor) { return (static_cast<uint32_t>(AColor) & 0xFF000000u) != 0; }

// The scroll bar's metrics of the layer (at the screen's resolution): the arrow height and
// the bar width.
int ComboVThumb() { return nx_widgets::ScrollBarSize(); }
int ComboVScroll() { return nx_widgets::ScrollBarSize(); }

}  // namespace

// ---- TNCLCustComboBox

TNCLCustComboBox::TNCLCustComboBox(TComponent* AOwner) : TNxIntfControl(AOwner) {
  RegisterNCLControlClasses();
  // Runs this class's own SetStyle, which also records csDropDown in fOrigComboBoxStyle, the style
  // LinkDataChanged goes back to after a masked field.
  SetStyle(TComboBoxStyle::csDropDown);
  // -1 makes DropDown measure the items; another value is taken as the list's width, though never
  // less than the width of the box.
  fDroppedWidth = -1;
  fCorrectCaseByList = false;
  fShowFrameOnFocus = true;
}

TNCLCustComboBox::~TNCLCustComboBox() { NxFreeFieldDataLink(fDataLink, this); }

TNCLComboBox::TNCLComboBox(TComponent* AOwner) : TNCLCustComboBox(AOwner) { SetDropDownCount(30); }

// ---- data binding

void TNCLCustComboBox::EnsureDataLink() {
  // The link is set up when a data property is first assigned, so the other methods must cope with
  // a null fDataLink. Its three callbacks capture this box, so the link must not call them after
  // the box is gone; the destructor releases it for that reason.
  NxEnsureFieldDataLink(
      fDataLink, this, [this](TObject*) { LinkDataChanged(); }, [this](TObject*) { UpdateEditReadOnly(); },
      [this](TObject*) { LinkUpdateData(); }, FReadOnly);
}

String TNCLCustComboBox::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TNCLCustComboBox::SetDataField(const String& AValue) {
  EnsureDataLink();
  fDataLink->SetFieldName(AValue);
}

TDataSource* TNCLCustComboBox::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TNCLCustComboBox::SetDataSource(TDataSource* AValue) {
  EnsureDataLink();
  NxSetLinkDataSource(fDataLink, this, AValue);
}

void TNCLCustComboBox::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxIntfControl::Notification(AComponent, AOperation);
  // The data source is being destroyed elsewhere; without this the link would keep a pointer to a
  // dead component.
  if (AOperation == TOperation::opRemove && fDataLink && AComponent == fDataLink->DataSource()) SetDataSource(nullptr);
}

TField* TNCLCustComboBox::Field() const {
  // Null stands for no link, an inactive link and a link without a field alike, so callers need a
  // single test.
  return fDataLink && TComponentHelper::IsDataLinkActive(fDataLink) ? fDataLink->Field() : nullptr;
}

void TNCLCustComboBox::PaintCopy(TCanvas& ACanvas) {
  // A field the data protection hides shows its mask here too, as the box does (an edit
  // style showing "*****").
  const bool linked = IsDataLinkActive() && fDataLink->Field();
  const bool masked = linked && !FieldAccessible();
  const String text = !linked ? Text() : masked ? String(u"*****") : fDataLink->Field()->Text();
  const TComboBoxStyle style = masked ? TComboBoxStyle::csDropDown : Style();
  // The picture comes from a separate box, so painting another record's value does not disturb the
  // selection or text of the live one. It is created without an owner, belongs to the unique_ptr
  // and is kept for later paints.
  if (!fPaintControl) fPaintControl = std::make_unique<nx_widgets::TCustomComboBox>(nullptr);
  nx_widgets::TCustomComboBox& copy = *fPaintControl;
  copy.SetBounds(0, 0, Width(), Height());
  copy.SetFont(Font());
  copy.SetColor(Color());
  copy.SetEnabled(Enabled());
  copy.SetStyle(style);
  if (style != TComboBoxStyle::csDropDown) {
    // The item the box would choose for the value (through Values when it has them).
    copy.SetItems({});
    // Just the matching item is copied, which is why its index in the copy is 0. With values
    // {"1","2"} enabled and items {"One","Two"}, the field text "2" gives index 1 and the copy
    // holds "Two". Without a match the copy stays empty, as its items were cleared above.
    if (const int index = linked ? ItemIndexOfValue(text) : IndexOf(text); index >= 0) {
      copy.SetItems({Item(index)});
      copy.SetItemIndex(0);
    }
  } else {
    copy.SetText(text);
  }
  ACanvas.Draw(0, 0, nx_widgets::RenderToSurface(copy));
}

bool TNCLCustComboBox::UseRightToLeftAlignment() const { return FieldRightToLeftAlignment(this, Field()); }

bool TNCLCustComboBox::FieldAccessible() const { return TComponentHelper::FieldAccessible(fDataLink); }

bool TNCLCustComboBox::IsDataLinkActive() { return TComponentHelper::IsDataLinkActive(fDataLink); }
bool TNCLCustComboBox::GetDataLinkEnabled() { return TComponentHelper::GetDataLinkEnabled(fDataLink); }
void TNCLCustComboBox::SetDataLinkEnabled(bool AValue) { TComponentHelper::SetDataLinkEnabled(fDataLink, AValue); }
// Passes the last requested state through SetReadOnly again, which weighs it against the field's
// present accessibility. Using FReadOnly here would make a restriction caused by protection
// permanent.
void TNCLCustComboBox::CorrectDataProtectionAccessible() { SetReadOnly(fBaseReadOnly); }

// ---- values

bool TNCLCustComboBox::IsDataBound() const { return !DataField().empty() && DataSource(); }

void TNCLCustComboBox::SetValues(const std::vector<String>& AValue) {
  fValues = AValue;
  ValuesChanged();
}

void TNCLCustComboBox::ValuesChanged() {
  // The same field value can belong to a different item once the values change, so the field is
  // shown again. An unbound box keeps its selection.
  if (EnableValues() && IsDataLinkActive()) LinkDataChanged();
}

// Shows a value without writing it to the field. Styles other than csDropDown look for a matching
// item first; csDropDown, and csSimple without a match, show the value as text. AForce skips both
// the early return and the item search, as needed for the mask, which is no real value.
void TNCLCustComboBox::ShowValue(const String& AValue, bool AForce) {
  const TComboBoxStyle style = Style();
  // Nothing to do when the value is shown already. Free text in an edit style has the
  // empty value, so the text itself must match too: an empty field clears "DE" typed before.
  if (AValue == GetSelectedValue() && !AForce && (!ComboEditStyle(style) || Text() == AValue)) return;
  if (style != TComboBoxStyle::csDropDown) {
    // Drawing is held back while the selection changes, so no half-updated box appears. Without a
    // window there is nothing to hold back.
    const bool redrawOff = style != TComboBoxStyle::csSimple && HandleAllocated();
    if (redrawOff) Perform(WM_SETREDRAW, 0);
    const int index = AForce ? -1 : ItemIndexOfValue(AValue);
    try {
      // SetItemIndex runs OnValueChanged, whose handler may throw. Drawing must then be switched
      // on again before the exception leaves, or the window would stay frozen.
      SetItemIndex(index);
    } catch (...) {
      if (redrawOff) Perform(WM_SETREDRAW, 1);
      Invalidate();
      throw;
    }
    if (redrawOff) Perform(WM_SETREDRAW, 1);
    Invalidate();
    // List styles end here even without a match and are left with no item selected. A csSimple box
    // without a match goes on and shows the value as free text.
    if (index >= 0 || style != TComboBoxStyle::csSimple) return;
  }
  // csDropDown and csSimple: the value itself, an item only when its text equals it.
  SetText(AValue);
  // Selecting an item, or none, can replace the text in the edit part. The value is therefore
  // written once more afterwards, so that exactly this value is what remains.
  SetItemIndex(AValue.empty() ? -1 : IndexOf(AValue));
  SetText(AValue);
}

int TNCLCustComboBox::ItemIndexOfValue(const String& AValue) const {
  // An empty value selects nothing, even if fValues contains an empty string.
  if (AValue.empty()) return -1;
  int index = -1;
  if (EnableValues()) {
    // The first match wins, ignoring case, so of two equal values the later one can't be reached
    // from a field.
    for (size_t i = 0; i < fValues.size(); ++i)
      if (AnsiSameText(fValues[i], AValue)) {
        index = static_cast<int>(i);
        break;
      }
  } else {
    index = IndexOf(AValue);
  }
  // fValues may be longer than the item list. With 3 items and 5 values, a match at index 4 has no
  // item to show and becomes -1.
  return index < Count() ? index : -1;
}

// This is the value that LinkUpdateData writes to the field. An edit style without values gives
// its text as typed; otherwise the selected item decides, so free text with no item selected
// counts as empty. An index past the end of fValues also gives an empty string.
String TNCLCustComboBox::GetSelectedValue() const {
  if (ComboEditStyle(Style()) && !EnableValues()) return Text();
  const int index = ItemIndex();
  if (index < 0) return String();
  if (EnableValues()) return index < static_cast<int>(fValues.size()) ? fValues[static_cast<size_t>(index)] : String();
  return Item(index);
}

// ---- the link's steps

void TNCLCustComboBox::LinkDataChanged() {
  // While the list is open the user is still choosing, and showing the record would undo that
  // choice. A csSimple box is excepted because its list is permanently visible.
  if (Style() != TComboBoxStyle::csSimple && DroppedDown()) return;
  if (IsDataLinkActive() && fDataLink->Field()) {
    if (FieldAccessible()) {
      // A field that has become accessible again gets back the style that was set before the mask
      // borrowed another one.
      if (Style() != fOrigComboBoxStyle) SetStyleForProtection(fOrigComboBoxStyle);
      ShowValue(fDataLink->Field()->Text(), false);
    } else {
      // A csDropDownList box can show nothing but its items, so it needs an edit part to display
      // the mask. The change goes through SetStyleForProtection so that the real style is
      // remembered.
      if (Style() == TComboBoxStyle::csDropDownList) SetStyleForProtection(TComboBoxStyle::csDropDown);
      ShowValue(u"*****", true);
    }
    return;
  }
  if (Style() != fOrigComboBoxStyle) SetStyleForProtection(fOrigComboBoxStyle);
  // On a form being designed, a box without a field shows its selected item or else its own name;
  // at run time it is emptied.
  if (ComponentState() & csDesigning) {
    const int index = ItemIndex();
    SetText(index >= 0 ? Item(index) : Name());
  } else {
    ShowValue(String(), false);
  }
}

void TNCLCustComboBox::SetStyleForProtection(TComboBoxStyle AValue) {
  // While this flag is set, SetStyle does not record the new style in fOrigComboBoxStyle. It has
  // to be cleared on an exception too, or later real style changes would not be remembered.
  fDataProtectionChangingStyle = true;
  try {
    SetStyle(AValue);
  } catch (...) {
    fDataProtectionChangingStyle = false;
    throw;
  }
  fDataProtectionChangingStyle = false;
}

void TNCLCustComboBox::LinkUpdateData() {
  // Called by the link when it wants the record updated. The value goes to the field, not the
  // item's caption: with "Two" selected for the value "2", the field receives "2".
  if (IsDataLinkActive() && fDataLink->Field()) fDataLink->Field()->SetText(GetSelectedValue());
}

void TNCLCustComboBox::SetStyle(TComboBoxStyle AValue) {
  // A simple box has no single-line look to replicate over the rows of a control grid.
  if (AValue == TComboBoxStyle::csSimple && IsDataLinkActive() && fDataLink->DataSourceFixed())
    DatabaseError(u"Control cannot be used in a DBCtrlGrid", this);
  TCustomComboBox::SetStyle(AValue);
  if (!fDataProtectionChangingStyle) fOrigComboBoxStyle = AValue;
}

void TNCLCustComboBox::UpdateEditReadOnly() {
  // The edit part accepts typing just while the dataset is in edit mode, so the link calls this
  // when that mode changes. The style test skips boxes without an edit part.
  if (IsDataLinkActive() && ComboEditStyle(Style()) && HandleAllocated())
    Perform(EM_SETREADONLY, fDataLink->Editing() ? 0 : 1);
}

void TNCLCustComboBox::CreateWnd() {
  TNxIntfControl::CreateWnd();
  // A window that has just been created doesn't know the read-only state, so it is sent again each
  // time the window is made.
  UpdateEditReadOnly();
}

// ---- read-only

bool TNCLCustComboBox::ReadOnly() const { return TComponentHelper::GetDataLinkReadOnly(fDataLink, FReadOnly); }

// Separates what was asked for from what holds. Asked for false on a hidden field, fBaseReadOnly
// becomes false but FReadOnly true; once the field is accessible, CorrectDataProtectionAccessible
// makes FReadOnly false too. A read-only box is also disabled and taken out of the tab order.
void TNCLCustComboBox::SetReadOnly(bool AValue) {
  fBaseReadOnly = AValue;
  const bool effective = AValue || !FieldAccessible();
  // Must be set before ApplyReadOnlyColor, which chooses the background from FReadOnly.
  FReadOnly = effective;
  if (HandleAllocated()) Perform(EM_SETREADONLY, effective ? 1 : 0);
  ApplyReadOnlyColor();
  SetEnabled(!effective);
  SetTabStop(!effective);
  // While the form is loading the link is left alone, as its properties may not have been read
  // yet; Loaded passes the state on.
  if (!(ComponentState() & csLoading) && TComponentHelper::HasDataSource(fDataLink))
    TComponentHelper::SetDataLinkReadOnly(fDataLink, effective);
}

void TNCLCustComboBox::ApplyReadOnlyColor() { SetColor(FReadOnly ? nx_graphics::cl3DLight : nx_graphics::clWindow); }

void TNCLCustComboBox::SetName(const String& AValue) {
  nx_widgets::TCustomComboBox::SetName(AValue);
  TControlHelper::NameIntoEmptyText(this);
}

bool TNCLCustComboBox::ExecuteAction(nx_widgets::TBasicAction* AAction) {
  // The box has the first say; the link is asked when the box did not handle the action and the
  // link is active.
  return nx_widgets::TCustomComboBox::ExecuteAction(AAction) ||
         (TComponentHelper::IsDataLinkActive(fDataLink) && fDataLink->ExecuteAction(AAction));
}

bool TNCLCustComboBox::UpdateAction(nx_widgets::TBasicAction* AAction) {
  return nx_widgets::TCustomComboBox::UpdateAction(AAction) ||
         (TComponentHelper::IsDataLinkActive(fDataLink) && fDataLink->UpdateAction(AAction));
}

void TNCLCustComboBox::Loaded() {
  nx_widgets::TCustomComboBox::Loaded();
  // Makes up for the step SetReadOnly leaves out while csLoading is set.
  if (TComponentHelper::HasDataSource(fDataLink)) TComponentHelper::SetDataLinkReadOnly(fDataLink, FReadOnly);
  if (ComponentState() & csDesigning) LinkDataChanged();
}

bool TNCLCustComboBox::IsItemIndexStored() const {
  // With an active link the selection comes from the current record and must not be saved with the
  // form; -1 needs no saving either.
  return !TComponentHelper::IsDataLinkActive(fDataLink) && ItemIndex() != -1;
}

bool TNCLCustComboBox::IsTextStored() const {
  // Text equal to the control's name is the placeholder LinkDataChanged shows at design time, so
  // it is not saved as if it had been entered.
  return !TComponentHelper::IsDataLinkActive(fDataLink) && !Text().empty() && !AnsiSameText(Text(), Name());
}

// ---- items and events

void TNCLCustComboBox::SetItemIndex(int AValue) {
  TCustomComboBox::SetItemIndex(AValue);
  // Fires on every call, also when the index stays the same and when ShowValue is merely
  // displaying a record. Handlers can't take it as a sign that the user did something.
  if (OnValueChanged) OnValueChanged(this);
}

void TNCLCustComboBox::SetItems(const std::vector<String>& AItems) {
  TCustomComboBox::SetItems(AItems);
  // The new list may hold the current value at another index or not at all, so the value is looked
  // up again. An unbound box at run time is emptied by this, so a selection has to be set after
  // the items.
  LinkDataChanged();
}

void TNCLCustComboBox::SortItems() {
  // Text and object are collected as pairs before the list is cleared, so each object stays with
  // its item. The comparison ignores case, and the stable sort leaves equal texts in their earlier
  // order.
  std::vector<std::pair<String, TObject*>> pairs;
  for (int i = 0; i < Count(); ++i) pairs.emplace_back(Item(i), ItemObject(i));
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  // The inherited SetItems is called on purpose: this class's version would show the field's value
  // again while the list is empty.
  TCustomComboBox::SetItems({});
  for (const auto& p : pairs) AddItem(p.first, p.second);
}

void TNCLCustComboBox::Change() {
  const bool active = IsDataLinkActive();
  // Edit mode is requested before the inherited Change runs the handlers, and the link is marked
  // as modified after them. The value is not written to the field here.
  if (active) fDataLink->Edit();
  TCustomComboBox::Change();
  if (active) fDataLink->Modified();
  if (OnValueChanged) OnValueChanged(this);
}

void TNCLCustComboBox::Click() {
  if (IsDataLinkActive()) fDataLink->Edit();
  TCustomComboBox::Click();
  // The link is tested again because handlers run by the inherited Click may have closed the
  // dataset or ended edit mode. Unlike Change, a click is a finished choice, so it is written to
  // the field at once.
  if (IsDataLinkActive() && fDataLink->Editing()) {
    fDataLink->Modified();
    fDataLink->UpdateRecord();
  }
}

void TNCLCustComboBox::DropDown() {
  // The inherited step comes first, so items filled in while it runs are included in the
  // measurement below.
  TCustomComboBox::DropDown();
  int width;
  if (fDroppedWidth == -1) {
    int widest = 0;
    for (const String& item : Items()) widest = std::max(widest, ComboTextWidth(Font(), item));
    // With a widest item of 120 pixels, a scroll-bar size of 17 and 40 items against a drop-down
    // count of 30, the width is 120 + 17 + 17 = 154. A box 200 pixels wide would still get 200
    // from the next line.
    width = widest + ComboVThumb() + (Count() > DropDownCount() ? ComboVScroll() : 0);
    width = std::max(width, Width());
  } else {
    width = std::max(fDroppedWidth, Width());
  }
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width));
}

// ---- keys

bool TNCLCustComboBox::IsValidChar(WideChar AKey) {
  TField* field = Field();
  // Without a field there is no data type to respect, so any character is accepted.
  return !field || field->IsValidChar(AKey);
}

void TNCLCustComboBox::KeyDown(Word& AKey, TShiftState AShift) {
  // OnKeyDown, then the link; the box acts on the key afterwards (ComboKeyDown).
  TCustomComboBox::KeyDown(AKey, AShift);
  if (!IsDataLinkActive()) return;
  // The range 32 to 255 includes the arrow keys, which change the selection without producing a
  // character. If the dataset refuses edit mode, just Up and Down are dropped here; characters and
  // Backspace are dealt with in KeyPress.
  if (AKey == VK_BACK || (AKey >= 32 && AKey <= 255)) {
    if (!fDataLink->Edit() && (AKey == VK_UP || AKey == VK_DOWN)) AKey = 0;
  }
}

void TNCLCustComboBox::KeyPress(WideChar& AKey) {
  // A key that may change the choice puts the dataset into edit mode before the search
  // moves the selection: entering edit mode shows the record again, which would undo the
  // item just found. A dataset that refuses edit mode gets no change at all.
  if (IsDataLinkActive() && !fDataLink->Editing() &&
      (AKey == VK_BACK || AKey == 22 || AKey == 24 || (AKey >= 32 && IsValidChar(AKey))) && !fDataLink->Edit()) {
    // The return leaves out the search as well as the link's step, so a refused key has no effect
    // on the box.
    AKey = 0;
    return;
  }
  if (!fCorrectCaseByList) {
    TCustomComboBox::KeyPress(AKey);
  } else {
    bool ended = false;
    CorrectCaseKeyPress(AKey, ended);
    // An ended search has nothing more for the field link to do with this key, so the last step is
    // left out.
    if (ended) return;
  }
  DataLinkKeyPress(AKey);
}

// Runs the search that takes over the spelling of the items. The selection is remembered at the
// start so that the observers hear of a move just once, after the search is done. When
// AutoComplete is off or the key was dropped, AEnded tells KeyPress to stop.
void TNCLCustComboBox::CorrectCaseKeyPress(WideChar& AKey, bool& AEnded) {
  const int oldIndex = ItemIndex();
  // A binding's edit link is asked first.
  if (nx_widgets::IEditLinkObserver* link = Observers().EditLink())
    ValueBindingKeyRule(
        AKey, [link](WideChar AChar) { return link->IsValidChar(AChar); }, [link] { link->Reset(); },
        [link] { return link->Edit(); }, false);
  // A key the binding dropped has nothing left to search.
  if (!AutoComplete() || AKey == 0) {
    AEnded = true;
    return;
  }
  CorrectCaseSearch(AKey, AEnded);
  // The bindings watching the selection hear that it moved.
  if (!AEnded && ItemIndex() != oldIndex) Observers().PositionChanged();
}

// Works out the text that would result from the key and selects an item starting with it. AKey
// becomes 0 when the key has been used up; a key left as it is goes on to the box, which enters it
// in the usual way.
void TNCLCustComboBox::CorrectCaseSearch(WideChar& AKey, bool& AEnded) {
  const bool editStyle = ComboEditStyle(Style());
  if (editStyle) {
    // An edit style has its search text on the screen, so the filter is read from it at each key.
    // The other styles display no typed text and must collect it in FFilter.
    FFilter = Text();
  } else {
    const UInt64 now = Application().Now();
    // The pause since the previous key counts, not the time since the first. With a delay of 500
    // ms, a key 400 ms after the last one extends the filter and one after 600 ms starts a new
    // search.
    if (now - FLastTime >= AutoCompleteDelay()) FFilter.clear();
    FLastTime = now;
  }
  if (AKey == VK_BACK) {
    const LRESULT sel = Perform(CB_GETEDITSEL);
    // CB_GETEDITSEL packs the start of the selection into the low word and its end into the high
    // word: 0x00050002 means 2 to 5.
    const int start = static_cast<int>(sel & 0xFFFF);
    const int end = static_cast<int>((sel >> 16) & 0xFFFF);
    if (editStyle && start < end) {
      // The text is read before the selection is cleared, because deselecting the item may change
      // the edit part. "abcdef" with 2 to 5 selected becomes "abf", with the caret at 2.
      const String text = Text();
      Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
      SetText(text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end)));
      SetSelStart(start);
    } else if (editStyle && !Text().empty()) {
      String text = Text();
      int caret = SelStart();
      if (caret > 0) {
        --caret;
        // Stepping back over a pair takes both halves. For "a" followed by U+1F600 the caret goes
        // from 3 to 2 and then to 1, and two units are erased. Removing one alone would leave a
        // broken character.
        if (caret > 0 && IsLowSurrogateUnit(text[static_cast<size_t>(caret)]) &&
            IsHighSurrogateUnit(text[static_cast<size_t>(caret - 1)]))
          --caret;
        // Worked out before SetText, which may move the caret that SelStart reports.
        const int removed = SelStart() - caret;
        text.erase(static_cast<size_t>(caret), static_cast<size_t>(removed));
        SetText(text);
        SetSelStart(caret);
      }
      FFilter = Text();
    } else if (!editStyle) {
      while (!FFilter.empty() && IsLowSurrogateUnit(FFilter.back())) FFilter.pop_back();
      // Any low halves at the end have already gone, so this removes either the matching high half
      // or an ordinary character.
      if (!FFilter.empty()) FFilter.pop_back();
    }
    // The deletion has been done above, so the key must not reach the box and delete a second
    // time. Change then tells the link and the handlers.
    AKey = 0;
    Change();
    return;
  }
  if (AKey == VK_TAB) {
    if (AutoDropDown() && DroppedDown()) SetDroppedDown(false);
  } else if (AKey == VK_ESCAPE) {
    AEnded = true;
    return;
  } else {
    if (AutoDropDown() && !DroppedDown()) SetDroppedDown(true);
    String search;
    // The key is placed where the edit part would insert it, replacing the selection. With
    // "Germany", the caret at 2 and 5 characters selected, the key "o" gives the search text
    // "Geo". If the caret lies past the filter, the key is appended instead.
    const int selStart = SelStart();
    if (editStyle && selStart <= static_cast<int>(FFilter.size()))
      search = FFilter.substr(0, static_cast<size_t>(selStart)) + String(1, AKey) +
               FFilter.substr(std::min(FFilter.size(), static_cast<size_t>(selStart + SelLength())));
    else
      search = FFilter + String(1, AKey);
    if (!IsHighSurrogateUnit(AKey) && !IsLowSurrogateUnit(AKey)) {
      // When nothing matches, the key is left to the box. FFilter is changed by a successful
      // match, so in a list style a wrong key does not spoil the search: after "Be" and an
      // unmatched "x" it is still "Be".
      if (CorrectCaseSelectItem(search)) AKey = 0;
    } else {
      // The second half of the pair waits as the next character of the window.
      nx_widgets::TWinControl* target = EditPart() ? static_cast<nx_widgets::TWinControl*>(EditPart()) : this;
      TWindowMsg next;
      // The message is looked at without being taken out of the queue. It is removed further down
      // once the pair has found an item; otherwise both halves reach the box in the usual way.
      if (target->HandleAllocated() &&
          Application().PeekMessage(next, target->Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
        const String pair = search + String(1, static_cast<WideChar>(next.WParam));
        if (CorrectCaseSelectItem(pair)) {
          Application().PeekMessage(next, target->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
          AKey = 0;
        }
      }
    }
  }
}

// Selects the first item beginning with ASearch and returns whether there was one. An empty search
// clears the selection and returns false.
bool TNCLCustComboBox::CorrectCaseSelectItem(const String& ASearch) {
  if (ASearch.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  String search = ASearch;
  // -1 starts the search at the top of the list. The message carries a pointer to a String object,
  // not to characters, so the local copy has to live until Perform returns.
  const LRESULT found = Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&search));
  if (found < 0) return false;
  const int index = static_cast<int>(found);
  // The list is closed just when the typed text equals an item in full; while it is no more than a
  // beginning, the list stays open for further typing.
  if (AutoCloseUp() && IndexOf(ASearch) >= 0) Perform(CB_SHOWDROPDOWN, 0);
  // Has to be read before CB_SETCURSEL, since the comparison at the end tells by it whether the
  // selection moved.
  const int old = ItemIndex();
  Perform(CB_SETCURSEL, static_cast<WPARAM>(index));
  if (ComboEditStyle(Style())) {
    const String& item = Item(index);
    // The two parts together are the whole item in its own spelling. Typing "ge" for the item
    // "Germany" shows "Germany" with the caret at 2 and the last 5 characters selected, so the
    // next key replaces the completed part.
    SetText(item.substr(0, ASearch.size()) + item.substr(std::min(item.size(), ASearch.size())));
    SetSelStart(static_cast<int>(ASearch.size()));
    SetSelLength(static_cast<int>(Text().size() - ASearch.size()));
  } else {
    SetItemIndex(index);
    // Remembers the matched text, to which the next key is added if it comes in time.
    FFilter = ASearch;
  }
  // Selecting through messages doesn't run the click handling, so it is called here. A longer
  // search that stays on the same item causes no second Click.
  if (index != old) {
    Click();
    Select();
  }
  return true;
}

// The key rule shared by a binding's edit link and the field link, which differ in the functions
// passed in. It returns false just for an invalid character. A refused edit returns true with AKey
// set to 0, so callers must look at the key as well.
bool TNCLCustComboBox::ValueBindingKeyRule(WideChar& AKey, const std::function<bool(WideChar)>& AIsValidChar,
                                           const std::function<void()>& AReset, const std::function<bool()>& AEdit,
                                           bool ADropEscape) {
  if (AKey >= 32 && !AIsValidChar(AKey)) {
    nx_widgets::MessageBeep(0);
    AKey = 0;
    return false;
  }
  if (AKey == VK_ESCAPE) {
    AReset();
    SelectAll();
    // The edit-link step leaves Escape alive so that the later steps still see it; the field link
    // is the last step and uses it up.
    if (ADropEscape) AKey = 0;
  } else if (AKey == VK_BACK || AKey == 22 || AKey == 24 || AKey >= 32) {  // 22, 24: Ctrl+V, Ctrl+X
    if (!AEdit()) AKey = 0;
  }
  return true;
}

void TNCLCustComboBox::DataLinkKeyPress(WideChar& AKey) {
  if (!IsDataLinkActive()) return;
  // The rule has already asked for edit mode when it returns, so the Editing test below also
  // covers a dataset that refused.
  if (!ValueBindingKeyRule(
          AKey, [this](WideChar AChar) { return IsValidChar(AChar); }, [this] { fDataLink->Reset(); },
          [this] { return fDataLink->Edit(); }, true))
    return;
  if (fDataLink->Editing()) {
    fDataLink->Modified();
    // A character still on its way into the edit part would write the text from before it
    // (and Esc could then only go back to that half-typed text): such text is written when
    // the box is left; what the box chose itself (the key used up) is written at once.
    if (AKey == 0 || !ComboEditStyle(Style())) fDataLink->UpdateRecord();
  }
}

// ---- clipboard guards

void TNCLCustComboBox::CheckCanCut() {
  // EAbort serves as a silent refusal: GuardedEditAction catches it and ends without a message. A
  // style without an edit part is refused in the same way as a read-only box.
  if (ReadOnly() || !ComboEditStyle(Style())) throw EAbort(u"");
}
void TNCLCustComboBox::CheckCanPaste() {
  if (ReadOnly() || !ComboEditStyle(Style())) throw EAbort(u"");
}
void TNCLCustComboBox::CheckCanUndo() {
  if (ReadOnly() || !ComboEditStyle(Style())) throw EAbort(u"");
}
void TNCLCustComboBox::CheckCanClear() {
  if (ReadOnly() || !ComboEditStyle(Style())) throw EAbort(u"");
}

// Wraps a clipboard or undo action: check, save the text, ask for edit mode, act, then run the
// matching follow-up step. AAct does the real work, so it must not be called from elsewhere as
// well.
void TNCLCustComboBox::GuardedEditAction(Cardinal AMsg, const std::function<void()>& AAct) {
  try {
    switch (AMsg) {
      case WM_CUT: CheckCanCut(); break;
      case WM_PASTE: CheckCanPaste(); break;
      case WM_CLEAR: CheckCanClear(); break;
      default: CheckCanUndo(); break;
    }
  } catch (const EAbort&) {
    return;  // refused silently
  }
  // The text before the edit part acts: a failure puts it back.
  const String saved = Text();
  try {
    if (IsDataLinkActive()) {
      // If the dataset refuses edit mode the action is skipped, and neither the text nor the field
      // changes.
      if (fDataLink->Edit()) {
        AAct();
        switch (AMsg) {
          case WM_CUT: DoAfterCut(); break;
          case WM_PASTE: DoAfterPaste(); break;
          case WM_CLEAR: DoAfterClear(); break;
          default: DoAfterUndo(); break;
        }
      }
    } else {
      AAct();
      DoAfterEditActionUnlinked();
    }
  } catch (...) {
    // Covers a failure in Edit, in the action and in the follow-up step. The exception ends here;
    // the user gets the old text back, selected, and EditActionFailed is called.
    SetText(saved);
    SelectAll();
    if (CanFocus()) SetFocus();
    EditActionFailed();
  }
}

// Receives the messages of the box's edit and list parts before they act. It holds back changes
// the dataset refuses, lets the style hook run the list's scroll bar, and guards the clipboard
// messages.
void TNCLCustComboBox::ComboWndProc(TMessage& AMessage, nx_widgets::TWinControl* APart) {
  const bool linkActive = IsDataLinkActive() && !(ComponentState() & csDesigning);
  // In a simple box a press on the list changes the selection at once. When the dataset refuses
  // edit mode the press is swallowed, so the box keeps showing the record's value.
  if (APart == ListPart() && linkActive && Style() == TComboBoxStyle::csSimple && AMessage.Msg == WM_LBUTTONDOWN &&
      !fDataLink->Edit())
    return;
  // Under a custom style the hook runs the dropped list's scroll bar; the presses on the
  // list's bar come as non-client messages with the point in the list's window, which is
  // its client area (the dropped list has no frame of its own).
  if (APart == ListPart() && ComboCustomStyleActive())
    if (auto* hook = dynamic_cast<TNCLCustComboBoxStyleHook*>(nx_styles::TStyleEngine::HookOf(this))) {
      // A copy is translated so that the inherited handling below still gets the original message
      // code if the hook declines.
      TMessage message = AMessage;
      // Non-client mouse codes are shifted to their client counterparts, so WM_NCLBUTTONDOWN
      // arrives as WM_LBUTTONDOWN. The double click keeps its code because ListBoxWndProc handles
      // it under that name.
      if (message.Msg >= WM_NCMOUSEMOVE && message.Msg <= WM_NCMOUSEMOVE + (WM_MOUSELAST - WM_MOUSEFIRST) &&
          message.Msg != WM_NCLBUTTONDBLCLK)
        message.Msg += WM_NCMOUSEOFFSET;
      if (hook->ListBoxWndProc(message)) {
        AMessage.Result = message.Result;
        return;
      }
      if (AMessage.Msg == WM_NCPAINT) {
        // The default frame is painted first; the hook's border and scroll bar then go over it.
        TCustomComboBox::ComboWndProc(AMessage, APart);
        nx_widgets::TWinControl* list = ListPart();
        if (list->HandleAllocated() && AMessage.WParam) {
          nx_graphics::TRasterCanvas canvas(Application().Backend().Surface(list->Handle()));
          // WParam points to the region that needs painting. Limiting the canvas to it and leaving
          // out the client area keeps the items from being painted over.
          canvas.IntersectClipRegion(*reinterpret_cast<const nx_graphics::TRegion*>(AMessage.WParam));
          canvas.ExcludeClipRect(list->ClientRectInWindow());
          hook->DrawListBorder(canvas);
          hook->DrawListScrollBar(canvas);
        }
        return;
      }
    }
  if (APart == EditPart() && (AMessage.Msg == WM_CUT || AMessage.Msg == WM_PASTE || AMessage.Msg == WM_CLEAR ||
                              AMessage.Msg == WM_UNDO)) {
    // The lambda is the one way to the part's own handling, so a refused action does not happen at
    // all. The return below must stay, or an allowed one would run twice.
    GuardedEditAction(AMessage.Msg, [&] { TCustomComboBox::ComboWndProc(AMessage, APart); });
    return;
  }
  TCustomComboBox::ComboWndProc(AMessage, APart);
}

// ---- messages

void TNCLCustComboBox::ExitCombo(TMessage& AMessage) {
  try {
    TDataSet* data = fDataLink ? fDataLink->DataSet() : nullptr;
    if (IsDataLinkActive() && data &&
        (data->State() == dsEdit || data->State() == dsInsert || data->State() == dsSetKey) && !ReadOnly()) {
      try {
        fDataLink->UpdateRecord();
      } catch (const EAbort&) {
      }
    }
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  TNxIntfControl::WndProc(AMessage);
}

void TNCLCustComboBox::WndProc(TMessage& AMessage) {
  const bool linkActive = IsDataLinkActive() && !(ComponentState() & csDesigning);
  switch (AMessage.Msg) {
    case WM_COMMAND:
      // The dataset refused the new selection, so the notification is dropped before it can become
      // a Change. The list is closed by a posted message, which is handled after this notification
      // has been completed.
      if (linkActive && AMessage.WParamHi() == CBN_SELCHANGE && !fDataLink->Edit()) {
        if (Style() != TComboBoxStyle::csSimple && HandleAllocated())
          Application().PostMessage(Handle(), CB_SHOWDROPDOWN, 0, 0);
        return;
      }
      break;
    case CB_SHOWDROPDOWN:
      if (linkActive) {
        if (AMessage.WParam != 0) {
          // Edit mode is entered before the list opens. Entering it shows the record again, which
          // LinkDataChanged would leave out once the list is down.
          fDataLink->Edit();
        } else if (!fDataLink->Editing()) {
          // Closed without an edit in progress, the box must return to the record's value. The
          // inherited call comes first because LinkDataChanged does nothing while the list is
          // still open.
          TNxIntfControl::WndProc(AMessage);
          LinkDataChanged();
          return;
        }
      }
      break;
    // Cut, paste, clear and undo sent to the box go through the edit part's guard.
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      // Sent on to the edit part, the message comes back through ComboWndProc and is guarded
      // there; calling the guard here too would check it twice.
      if (EditPart()) EditPart()->Perform(AMessage.Msg, AMessage.WParam, AMessage.LParam);
      else GuardedEditAction(AMessage.Msg, [] {});
      return;
    case CM_GETDATALINK:
      // The raw pointer is handed out for the asker's use and stays with this box; 0 stands for no
      // active link.
      AMessage.Result = IsDataLinkActive() ? reinterpret_cast<LRESULT>(fDataLink) : 0;
      return;
    case CM_ENTER:
      TNxIntfControl::WndProc(AMessage);
      // UpdateEditReadOnly locks the edit part while the dataset is merely browsing. On entry it
      // is unlocked if the data can be changed, so that the first key can arrive and start the
      // edit.
      if (IsDataLinkActive() && fDataLink->CanModify()) Perform(EM_SETREADONLY, 0);
      return;
    case CM_EXIT:
      // Focus passing to the box's own edit part is not a real exit, so nothing is written to the
      // field yet.
      if (EditPart() && Application().FocusedControl() == EditPart()) break;
      ExitCombo(AMessage);
      return;
    case WM_SETFOCUS:
      TNxIntfControl::WndProc(AMessage);
      // The hook's frame colours and button picture depend on the focus, so the box is painted
      // again.
      if (ComboCustomStyleActive()) Invalidate();
      return;
    default: break;
  }
  TNxIntfControl::WndProc(AMessage);
}

// ---- TNxComboBox

void TNxComboBox::DestroyWnd() {
  const TComponentState state = ComponentState();
  // Recreating the window loses the selection, so it is kept for CreateWnd. csDropDown is left
  // out, as are forms being loaded or designed; in those cases -1 means there is nothing to
  // restore.
  if (Recreating() && !(state & (csLoading | csDesigning)) && Style() != TComboBoxStyle::csDropDown && ItemIndex() >= 0)
    fRestoreItemIndex = ItemIndex();
  else
    fRestoreItemIndex = -1;
  TNCLComboBox::DestroyWnd();
}

void TNxComboBox::CreateWnd() {
  TNCLComboBox::CreateWnd();
  if (fRestoreItemIndex >= 0) {
    const int index = fRestoreItemIndex;
    // Cleared before the call because SetItemIndex runs OnValueChanged, and a handler there must
    // not find an index still waiting to be restored.
    fRestoreItemIndex = -1;
    SetItemIndex(index);
  }
}

void TNxComboBox::AssignModel(const ::TNxComboBox& AModel) {
  SetName(AModel.Name());
  // The order matters: setting the items or the values can show the value again and change the
  // selection, so the index follows both.
  SetItems(AModel.Items());
  SetValues(AModel.Values());
  SetItemIndex(AModel.ItemIndex());
  SetVisible(AModel.Visible());
  SetReadOnly(AModel.ReadOnly());
  // SetReadOnly has already disabled a read-only box, and the model's enabled state must not
  // switch it on again.
  if (!AModel.ReadOnly()) SetEnabled(AModel.Enabled());
}

// ---- the style hook

TNCLCustComboBoxStyleHook::TNCLCustComboBoxStyleHook(nx_widgets::TWinControl* AControl)
    : TStyleHook(AControl),
      fVSliderState(nx_widgets::tsThumbBtnVertNormal),
      fVUpState(nx_widgets::tsArrowBtnUpNormal),
      fVDownState(nx_widgets::tsArrowBtnDownNormal) {
  UpdateColors();
  // The button pictures are fetched once, when the hook is made. Without a custom style or an
  // image registry the pointer stays null, and Paint leaves the button out.
  if (ComboCustomStyleActive())
    if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
      fButtonImageList = registry->GetImageList(u"ComponentImages");
}

TNCLCustComboBoxStyleHook::~TNCLCustComboBoxStyleHook() {
  // The timer belongs to the control's window, which may live longer than the hook.
  if (fListBoxTimerCode != 0) StopListBoxTimer();
}

// Null when the hook sits on some other kind of control, so users of this result must test it.
TNCLCustComboBox* TNCLCustComboBoxStyleHook::Combo() const { return dynamic_cast<TNCLCustComboBox*>(Control()); }

void TNCLCustComboBoxStyleHook::UpdateColors() {
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  const bool enabled = Control()->Enabled();
  fBrushColor = style.GetStyleColor(enabled ? nx_widgets::scComboBox : nx_widgets::scComboBoxDisabled);
  fFontColor = style.GetStyleFontColor(enabled ? nx_widgets::sfComboBoxItemNormal : nx_widgets::sfComboBoxItemDisabled);
}

// For a client area of 100 by 21 at 96 dpi the inset gives 2 to 98, and the button spans 83 to 98
// across and 2 to 19 down. Read from right to left, it spans 2 to 20 at the left edge.
TRect TNCLCustComboBoxStyleHook::ButtonRect() const {
  TRect r = Control()->ClientRect();
  r = TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  auto* combo = Combo();
  // The button's widths are made for 96 dpi, as its picture is.
  if (combo && combo->BiDiRightToLeft()) r.Right = r.Left + CFxDPIScaling::Scale(18);
  else r.Left = r.Right - CFxDPIScaling::Scale(15);
  return r;
}

int TNCLCustComboBoxStyleHook::ButtonImageIndex() const {
  nx_widgets::TWinControl* control = Control();
  if (!control->Visible()) return 2;
  // The pictures come in pairs, without and with focus: 0 and 1 disabled, 2 and 3 normal, 4 and 5
  // under the mouse. An enabled box with both focus and mouse therefore uses 5.
  int index = !control->Enabled() ? 0 : fMouseInControl ? 4 : 2;
  auto* combo = Combo();
  if (combo ? combo->HasFocus() : control->Focused()) ++index;
  return index;
}

void TNCLCustComboBoxStyleHook::FrameColorNames(String& APen, String& ABrush) const {
  auto* combo = Combo();
  const bool readOnly = combo && combo->ReadOnly();
  if (Control()->Enabled() && !readOnly) {
    if (combo ? combo->HasFocus() : Control()->Focused()) {
      ABrush = u"acl_EditBackFocused";
      APen = u"acl_ControlBasicColorFull";
    } else {
      ABrush = u"acl_EditBackEnabled";
      APen = u"acl_EditFrameUnfocused";
    }
  } else {
    ABrush = u"acl_EditBackDisabled";
    APen = u"acl_EditFrameDisabled";
  }
}

// Builds the frame and button on a separate picture and copies it in one step, which avoids
// flicker. The selected item is not drawn here; the WM_PAINT case adds it afterwards.
void TNCLCustComboBoxStyleHook::Paint(TCanvas& ACanvas) {
  if (!nx_widgets::StyleServices().Available()) return;
  nx_widgets::TWinControl* control = Control();
  const int w = control->Width(), h = control->Height();
  if (w <= 0 || h <= 0) return;
  nx_graphics::TSurface picture(w, h);
  nx_graphics::TRasterCanvas canvas(picture);
  // The two outer rings in the picture's own brush; the rounded frame covers the rest.
  const TRect whole{0, 0, w, h};
  const TRect inner{1, 1, w - 1, h - 1};
  canvas.FrameRect(whole);
  canvas.FrameRect(inner);
  String pen, brush;
  FrameColorNames(pen, brush);
  canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas.Brush.Color = NCLGetWEXOColorOr(brush, nx_graphics::clWindow);
  canvas.Pen.Color = NCLGetWEXOColorOr(pen, nx_graphics::clWindowFrame);
  canvas.RoundRect(inner, 2, 2);
  auto* combo = Combo();
  const bool simple = combo && combo->Style() == TComboBoxStyle::csSimple;
  if (ComboCustomStyleActive() && !simple && fButtonImageList) {
    const TRect b = ButtonRect();
    DrawImageOnScreen(*fButtonImageList, canvas, b.Left, b.Top, ButtonImageIndex());
  }
  ACanvas.SaveClip();
  // The areas of the item and of the edit part are left out of the copy, because other code fills
  // them and they would otherwise be blanked first.
  if (combo && !combo->HasEditPart() && combo->ItemIndex() >= 0) {
    const TRect c = control->ClientRect();
    ACanvas.ExcludeClipRect(TRect{c.Left + 3, c.Top + 3, ButtonRect().Left - 2, c.Bottom - 3});
  } else if (combo && combo->HasEditPart()) {
    ACanvas.ExcludeClipRect(combo->EditPart()->BoundsRect());
  }
  ACanvas.Draw(0, 0, picture);
  ACanvas.RestoreClip();
}

void TNCLCustComboBoxStyleHook::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, bool AFocused) {
  (void)AFocused;  // the item state is 0 with or without the focus
  nx_widgets::TDrawItemStruct item;
  item.CtlType = ODT_COMBOBOX;
  item.ItemAction = ODA_DRAWENTIRE;
  item.ItemState = 0;
  item.Canvas = &ACanvas;
  item.HwndItem = Control()->HandleAllocated() ? Control()->Handle() : 0;
  item.RcItem = ARect;
  item.ItemID = AIndex;
  // The item is drawn by the control's own WM_DRAWITEM handling, onto the canvas named in the
  // structure. The structure is a local variable, which works because Perform returns after the
  // message has been handled.
  Control()->Perform(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// True means the message is finished; false lets the control handle it as usual. Several cases
// just update the hook's state and still return false.
bool TNCLCustComboBoxStyleHook::HandleMessage(TMessage& AMessage) {
  nx_widgets::TWinControl* control = Control();
  auto* combo = Combo();
  switch (AMessage.Msg) {
    case WM_PAINT:
      if (!ComboCustomStyleActive()) return false;
      // The hook paints the whole box in place of the control, on the window's pending part,
      // which is then shown (the box has no non-client frame: its client area is its window).
      return NCLPaintHookWindow(control, [this, control, combo](TCanvas& ACanvas) {
        Paint(ACanvas);
        // A box with an edit part shows its text there, and a simple box or one without a
        // selection has no item to draw in the frame.
        if (!combo || combo->Style() == TComboBoxStyle::csSimple || combo->HasEditPart() || combo->ItemIndex() < 0)
          return;
        const TRect c = control->ClientRect();
        const TRect b = ButtonRect();
        TRect itemRect{c.Left + 3, c.Top + 3, b.Left, c.Bottom - 3};
        if (combo->BiDiRightToLeft()) itemRect = TRect{b.Right, c.Top + 3, c.Right - 3, c.Bottom - 3};
        ACanvas.SaveClip();
        ACanvas.IntersectClipRect(itemRect);
        ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_EditBackEnabled", nx_graphics::clWindow);
        ACanvas.Font = control->Font();
        ACanvas.Font.Color = fFontColor;
        DrawItem(ACanvas, combo->ItemIndex(), itemRect, combo->HasFocus());
        ACanvas.RestoreClip();
      });
    case CM_ENABLEDCHANGED:
      // The brush and font colours differ between enabled and disabled, and the hook keeps copies
      // of them that would now be out of date.
      UpdateColors();
      return false;
    case CB_SETCURSEL: return false;
    case WM_MOUSEMOVE: {
      // The control is served here first, so that the hover state is judged after its handling.
      // Returning true then keeps it from getting the same move twice.
      control->WndProc(AMessage);
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      const bool inControl = control->ClientRect().Contains(m.XPos(), m.YPos());
      const bool onButton = ButtonRect().Contains(m.XPos(), m.YPos());
      // Just a change of state repaints, and just the button, so moving the mouse within one part
      // causes no painting.
      if (inControl != fMouseInControl || onButton != fMouseOnButton) {
        fMouseInControl = inControl;
        fMouseOnButton = onButton;
        control->InvalidateRect(ButtonRect());
      }
      return true;
    }
    case CM_MOUSEENTER:
      fMouseInControl = true;
      control->InvalidateRect(ButtonRect());
      return false;
    case CM_MOUSELEAVE:
      fMouseInControl = false;
      // With the list open, the mouse leaves the box in order to reach the list, so the button
      // flag is kept until the list reports that it has closed.
      if (!(combo && combo->DroppedDown())) fMouseOnButton = false;
      control->InvalidateRect(ButtonRect());
      return false;
    case WM_COMMAND:
      switch (AMessage.WParamHi()) {
        case CBN_SELCHANGE:
        case CBN_DROPDOWN:
        case CBN_CLOSEUP:
        case CBN_SELENDOK:
        case CBN_SELENDCANCEL:
          // The list may close while an arrow or the track is still held down, and the repeat
          // timer would otherwise go on scrolling a hidden list.
          if (fListBoxTimerCode != 0) StopListBoxTimer();
          fMouseOnButton = false;
          control->Invalidate();
          return false;
        default: return false;
      }
    case WM_TIMER:
      // Timer 1 is the one StartListBoxTimer sets. A message left in the queue after the timer was
      // stopped finds code 0 and goes to the control instead.
      if (AMessage.WParam == 1 && fListBoxTimerCode != 0) {
        ListTimer();
        return true;
      }
      return false;
    default:
      if ((AMessage.Msg >= WM_CTLCOLORMSGBOX && AMessage.Msg <= WM_CTLCOLORSTATIC) ||
          (AMessage.Msg >= CN_CTLCOLORMSGBOX && AMessage.Msg <= CN_CTLCOLORSTATIC)) {
        // The edit and list parts ask before they paint: the hook's font colour on the
        // box's own explicit colour, else the edit background of the enabled state.
        UpdateColors();
        TColor back = NCLGetWEXOColorOr(control->Enabled() ? u"acl_EditBackEnabled" : u"acl_EditBackDisabled",
                                        nx_graphics::clWindow);
        if (control->Enabled() && combo && !ComboIsSystemColor(combo->Color())) back = combo->Color();
        if (auto* canvas = reinterpret_cast<TCanvas*>(AMessage.WParam)) {
          canvas->Font.Color = fFontColor;
          canvas->Brush.Color = back;
        }
        AMessage.Result = 1;
        return true;
      }
      return false;
  }
}

// ---- the list's scroll bar

TNCLCustComboBoxStyleHook::TListGeometry TNCLCustComboBoxStyleHook::ListGeometry(int AWidth, int AHeight, int ACount,
                                                                                 int AItemHeight, int ATopIndex,
                                                                                 bool ASimple, bool ARightToLeft) {
  // Example used below: a list 120 by 100, 20 items of 16 pixels, top index 5, bar size 17, left
  // to right. The bar spans 102 to 119 across and 1 to 99 down, the arrows take 17 pixels at each
  // end, and the track runs from 18 to 82, which is 64 pixels.
  TListGeometry g;
  g.ScrollArea = ARightToLeft ? TRect{0, 0, ComboVScroll(), AHeight} : TRect{AWidth - ComboVScroll() - 1, 0, AWidth, AHeight};
  // The window less 1 pixel and moved by 1,1; the bar's width at its side; up and left by 1
  // for a list taller than 30 pixels, which puts the bar just inside the list's frame.
  TRect bounds{2, 2, AWidth, AHeight};
  bounds = ARightToLeft ? TRect{bounds.Left, bounds.Top, bounds.Left + ComboVScroll(), bounds.Bottom}
                        : TRect{bounds.Right - ComboVScroll(), bounds.Top, bounds.Right, bounds.Bottom};
  if (AHeight > 30) bounds = TRect{bounds.Left - 1, bounds.Top - 1, bounds.Right - 1, bounds.Bottom - 1};
  g.Bounds = bounds;
  if (bounds.Width() <= 0) return g;
  g.UpButton = TRect{bounds.Left, bounds.Top, bounds.Right, bounds.Top + ComboVThumb()};
  g.DownButton = TRect{bounds.Left, bounds.Bottom - ComboVThumb(), bounds.Right, bounds.Bottom};
  g.Track = TRect{bounds.Left, g.UpButton.Bottom, bounds.Right, g.DownButton.Top};
  const int trackHeight = std::max(0, g.Track.Height());
  if (trackHeight == 0 || ACount == 0) {
    // With no items, or no room between the arrows, the thumb fills the track; this also avoids
    // dividing by zero.
    g.Thumb = g.Track;
  } else {
    // The thumb's top follows the share of items above the view: 5 / 20 * 64 = 16, so it stands at
    // 18 + 16 = 34.
    const int top = g.Track.Top + static_cast<int>(std::lround(static_cast<double>(ATopIndex) / ACount * trackHeight));
    // The items that do not fit the first page.
    g.InvisibleCount = 0;
    // In the example 1 + 6 * 16 = 97 still fits into 100 and the seventh item does not, so 20 - 6
    // = 14 items are counted. Dragging the thumb scales its travel by this number.
    long running = 1;
    for (int i = 0; i < ACount; ++i) {
      running += AItemHeight;
      if (running > AHeight) {
        g.InvisibleCount = ACount - i;
        break;
      }
    }
    // Seven items of 16 pixels reach the limit of 98 with 112 pixels. The thumb is then 112 / 321
    // * 64, rounded to 22 pixels, and spans 34 to 56.
    const int limit = AHeight - (ASimple ? 4 : 2);
    long shown = 0;
    int last = ATopIndex;
    for (int i = ATopIndex; i < ACount; ++i) {
      shown += AItemHeight;
      last = i;
      if (shown >= limit) break;
    }
    const double total = 1.0 + static_cast<double>(ACount) * AItemHeight;
    const double size = static_cast<double>(shown) / total * trackHeight;
    g.SliderSize = static_cast<int>(std::lround(size));
    g.Thumb = TRect{bounds.Left, top, bounds.Right, top + g.SliderSize};
    // Once the last item is in view the thumb is pushed against the down arrow, since rounding
    // could leave a gap. With top index 14 it would span 45 to 64 by calculation and is moved to
    // 63 to 82.
    if (last == ACount - 1 && g.Thumb.Bottom != g.DownButton.Top)
      g.Thumb = TRect{bounds.Left, g.DownButton.Top - g.SliderSize, bounds.Right, g.DownButton.Top};
  }
  // Taken from the final thumb, after any move to the end, so that presses beside it are judged by
  // what is drawn.
  g.UpperTrack = TRect{bounds.Left, g.Track.Top, bounds.Right, g.Thumb.Top};
  g.LowerTrack = TRect{bounds.Left, g.Thumb.Bottom, bounds.Right, g.Track.Bottom};
  return g;
}

TNCLCustComboBoxStyleHook::TListGeometry TNCLCustComboBoxStyleHook::CurrentListGeometry() const {
  auto* combo = Combo();
  if (!combo) return TListGeometry{};
  nx_widgets::TComboListPart* list = combo->ListPart();
  // When all items fit there is no bar, and the empty rectangles make both the painting and the
  // mouse handling stop early. Five items of 16 pixels need 80 and fit into a client height of 98.
  if (list->Count() * list->ItemHeight() <= list->ClientHeight()) return TListGeometry{};  // no bar
  return ListGeometry(list->Width(), list->Height(), list->Count(), list->ItemHeight(), list->TopIndex(),
                      combo->Style() == TComboBoxStyle::csSimple, combo->BiDiRightToLeft());
}

void TNCLCustComboBoxStyleHook::ListScrollTo(int ATopIndex) {
  auto* combo = Combo();
  if (!combo) return;
  // Callers may pass a negative index, for instance top index 0 less one; it is limited here so
  // that they need not check.
  combo->ListPart()->SetTopIndex(std::max(0, ATopIndex));
}

// Codes 1 to 4 stand for a fresh press on the up arrow, the down arrow, the track above the thumb
// and the track below it. The same code plus 4 is its repeating form. There is one timer, so an
// earlier one is stopped first.
void TNCLCustComboBoxStyleHook::StartListBoxTimer(int ACode) {
  if (fListBoxTimerCode != 0) StopListBoxTimer();
  fListBoxTimerCode = ACode;
  if (Control()->HandleAllocated())
    Application().SetTimer(Control()->Handle(), 1, ACode == 1 || ACode == 2 || ACode == 3 ? 300 : 50);
}

void TNCLCustComboBoxStyleHook::StopListBoxTimer() {
  if (Control()->HandleAllocated()) Application().KillTimer(Control()->Handle(), 1);
  // 0 stands for no timer and is set even if the window has gone, so that a late timer message is
  // ignored.
  fListBoxTimerCode = 0;
}

void TNCLCustComboBoxStyleHook::ListTimer() {
  auto* combo = Combo();
  if (!combo) return;
  nx_widgets::TComboListPart* list = combo->ListPart();
  // The first firing switches to the repeat code (and its 50 ms).
  if (fListBoxTimerCode >= 1 && fListBoxTimerCode <= 4) StartListBoxTimer(fListBoxTimerCode + 4);
  const TListGeometry g = CurrentListGeometry();
  // A page is one item less than what is visible, which keeps one line in view for orientation: 6
  // visible items scroll by 5. At least one item is moved even in a very low list.
  const int page = std::max(1, list->VisibleCount() - 1);
  switch (fListBoxTimerCode) {
    case 5: ListScrollTo(list->TopIndex() - 1); break;
    case 6: ListScrollTo(list->TopIndex() + 1); break;
    case 7:
      // Paging goes on until the thumb reaches the mouse, then the timer stops. The thumb was
      // measured before this scroll, so the next firing sees its new place.
      if (fMovePos.Y < g.Thumb.Top) ListScrollTo(list->TopIndex() - page);
      else StopListBoxTimer();
      break;
    case 8:
      if (fMovePos.Y >= g.Thumb.Bottom) ListScrollTo(list->TopIndex() + page);
      else StopListBoxTimer();
      break;
    default: break;
  }
}

void TNCLCustComboBoxStyleHook::DrawListBorder(TCanvas& ACanvas) {
  auto* combo = Combo();
  if (!combo) return;
  nx_widgets::TComboListPart* list = combo->ListPart();
  if (list->Width() >= 5000 || list->Height() >= 5000) return;
  ACanvas.SaveClip();
  // The fill covers what lies outside the client area, including the place of the scroll bar, so
  // the bar has to be drawn after this.
  ACanvas.ExcludeClipRect(list->ClientRectInWindow());
  ACanvas.Brush.Color = nx_widgets::StyleServices().GetSystemColor(nx_graphics::clWindowFrame);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.FillRect(TRect{0, 0, list->Width(), list->Height()});
  ACanvas.RestoreClip();
}

void TNCLCustComboBoxStyleHook::DrawListScrollBar(TCanvas& ACanvas) {
  const TListGeometry g = CurrentListGeometry();
  if (g.Bounds.IsEmpty()) return;
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  nx_graphics::TSurface picture(g.Bounds.Width(), g.Bounds.Height());
  nx_graphics::TRasterCanvas canvas(picture);
  // The parts are measured in the list's window while the picture starts at the bar's corner. With
  // the bar at 102,1, a thumb top of 34 becomes 33 in the picture.
  auto local = [&](const TRect& ARect) {
    return TRect{ARect.Left - g.Bounds.Left, ARect.Top - g.Bounds.Top, ARect.Right - g.Bounds.Left,
                 ARect.Bottom - g.Bounds.Top};
  };
  if (g.Track.Height() > 0)
    style.DrawElement(canvas, style.GetElementDetails(nx_widgets::tsUpperTrackVertNormal), local(g.Track));
  if (!g.Thumb.IsEmpty()) style.DrawElement(canvas, style.GetElementDetails(fVSliderState), local(g.Thumb));
  style.DrawElement(canvas, style.GetElementDetails(fVUpState), local(g.UpButton));
  style.DrawElement(canvas, style.GetElementDetails(fVDownState), local(g.DownButton));
  ACanvas.Draw(g.Bounds.Left, g.Bounds.Top, picture);
}

// Runs the list's scroll bar. True means the message is used up; false sends it on to the list.
// Non-client mouse messages have already been translated by ComboWndProc, except for the double
// click.
bool TNCLCustComboBoxStyleHook::ListBoxWndProc(TMessage& AMessage) {
  auto* combo = Combo();
  if (!combo) return false;
  nx_widgets::TComboListPart* list = combo->ListPart();
  const bool rtl = combo->BiDiRightToLeft();
  if (AMessage.Msg == WM_NCCALCSIZE) {
    // The default frame is the list's without its bars; asked for the sizes, the client is
    // the window less 1 pixel, and on the bar's side less the bar and 1 pixel.
    auto* params = reinterpret_cast<nx_widgets::TNCCalcSizeParams*>(AMessage.LParam);
    if (AMessage.WParam != 0 && params) {
      const TRect w = params->WindowRect;
      TRect client{w.Left + 1, w.Top + 1, w.Right - 1, w.Bottom - 1};
      if (list->HasScrollBar(nx_widgets::SB_VERT)) {
        // The space taken from the client must match ScrollArea in ListGeometry. For a window 120
        // wide and a bar of 17, the client ends at 120 - 17 - 1 = 102, where ScrollArea begins.
        if (rtl) client.Left = w.Left + ComboVScroll() + 1;
        else client.Right = w.Right - ComboVScroll() - 1;
      }
      params->ProposedClient = client;
    }
    AMessage.Result = 0;
    return true;
  }
  const TListGeometry g = CurrentListGeometry();
  // A list without a bar leaves all remaining messages to its own handling.
  if (g.ScrollArea.IsEmpty()) return false;
  const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
  switch (AMessage.Msg) {
    case WM_NCLBUTTONDBLCLK: {
      // A double press on an arrow scrolls one more item; anywhere else it does nothing.
      if (g.ScrollArea.Contains(m.XPos(), m.YPos())) {
        if (g.UpButton.Contains(m.XPos(), m.YPos())) {
          ListScrollTo(list->TopIndex() - 1);
          list->InvalidateFrame();
        } else if (g.DownButton.Contains(m.XPos(), m.YPos())) {
          ListScrollTo(list->TopIndex() + 1);
          list->InvalidateFrame();
        }
      }
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case LB_SETTOPINDEX:
      // The list's own handling, then the bar shows where the keys took the list.
      list->DefaultPartProc(AMessage);
      list->InvalidateFrame();
      return true;
    case WM_LBUTTONDOWN: {
      fDownPos = TPoint{rtl ? -m.XPos() : m.XPos(), m.YPos()};
      fMovePos = fDownPos;
      const TPoint p{m.XPos(), m.YPos()};
      // A press on the items puts the bar's parts back to normal and is left to the list, which
      // selects the item.
      if (!g.ScrollArea.Contains(p.X, p.Y)) {
        fVSliderState = nx_widgets::tsThumbBtnVertNormal;
        fVUpState = nx_widgets::tsArrowBtnUpNormal;
        fVDownState = nx_widgets::tsArrowBtnDownNormal;
        return false;
      }
      fOldIdx = list->TopIndex();
      const int visible = list->VisibleCount();
      if (g.UpperTrack.Contains(p.X, p.Y)) {
        fListBoxTrackUpDown = true;
        // With 6 visible items, a press above the thumb goes from top index 14 to 9, so the former
        // top item stays in view as the last one. The timer then repeats the step while the button
        // is held.
        ListScrollTo(std::max(0, list->TopIndex() + 1 - visible));
        StartListBoxTimer(3);
      } else if (g.LowerTrack.Contains(p.X, p.Y)) {
        fListBoxTrackDownDown = true;
        ListScrollTo(list->TopIndex() + visible - 1);
        StartListBoxTimer(4);
      } else if (g.Thumb.Contains(p.X, p.Y)) {
        fVSliderState = nx_widgets::tsThumbBtnVertPressed;
        // Remembers where on the thumb it was gripped, so that it doesn't jump to the mouse at the
        // first move.
        fDownSliderPos = p.Y - g.Thumb.Top;
      } else if (g.DownButton.Contains(p.X, p.Y)) {
        fListBoxDownBtnDown = true;
        fVDownState = nx_widgets::tsArrowBtnDownPressed;
        ListScrollTo(list->TopIndex() + 1);
        StartListBoxTimer(2);
      } else if (g.UpButton.Contains(p.X, p.Y)) {
        fListBoxUpBtnDown = true;
        fVUpState = nx_widgets::tsArrowBtnUpPressed;
        ListScrollTo(list->TopIndex() - 1);
        StartListBoxTimer(1);
      }
      list->InvalidateFrame();
      return true;
    }
    case WM_MOUSEWHEEL: {
      // One item a message, down for a negative turn.
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      ListScrollTo(list->TopIndex() + (delta < 0 ? 1 : -1));
      list->InvalidateFrame();
      return true;
    }
    case WM_MOUSEMOVE: {
      fMovePos = TPoint{rtl ? -m.XPos() : m.XPos(), m.YPos()};
      // Three situations are kept apart: nothing held, which lights up the part under the mouse;
      // an arrow held; and the thumb held, for which this state doubles as the dragging flag.
      const bool pressed = fVSliderState == nx_widgets::tsThumbBtnVertPressed;
      if (!pressed && !fListBoxUpBtnDown && !fListBoxDownBtnDown) {
        // Hot parts follow the mouse; outside the bar all is normal again.
        const bool inside = g.ScrollArea.Contains(m.XPos(), m.YPos());
        const auto thumb = inside && g.Thumb.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsThumbBtnVertHot
                                                                           : nx_widgets::tsThumbBtnVertNormal;
        const auto upState = inside && g.UpButton.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsArrowBtnUpHot
                                                                               : nx_widgets::tsArrowBtnUpNormal;
        const auto downState = inside && g.DownButton.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsArrowBtnDownHot
                                                                                   : nx_widgets::tsArrowBtnDownNormal;
        if (thumb != fVSliderState || upState != fVUpState || downState != fVDownState) {
          fVSliderState = thumb;
          fVUpState = upState;
          fVDownState = downState;
          list->InvalidateFrame();
        }
      }
      if (!pressed && (fListBoxUpBtnDown || fListBoxDownBtnDown)) {
        // The held arrow: normal and still while the mouse is off it, pressed and repeating
        // again when it comes back.
        const bool up = fListBoxUpBtnDown;
        const bool on = (up ? g.UpButton : g.DownButton).Contains(m.XPos(), m.YPos());
        nx_widgets::TThemedScrollBar& state = up ? fVUpState : fVDownState;
        const auto pressedState = up ? nx_widgets::tsArrowBtnUpPressed : nx_widgets::tsArrowBtnDownPressed;
        if (!on && state == pressedState) {
          state = up ? nx_widgets::tsArrowBtnUpNormal : nx_widgets::tsArrowBtnDownNormal;
          // The timer stops but the button-down flag stays set, so coming back to the arrow
          // resumes scrolling. It resumes with the repeating code, without a first step here.
          StopListBoxTimer();
          list->InvalidateFrame();
        } else if (on && state != pressedState) {
          state = pressedState;
          StartListBoxTimer(up ? 5 : 6);
          list->InvalidateFrame();
        }
      }
      if (pressed) {
        // The distance the thumb can travel; in the earlier example 98 - 17 - 17 - 22 = 42 pixels.
        // At 0 there is nothing to drag and the division below must not run.
        const int free = g.Bounds.Height() - g.UpButton.Height() - g.DownButton.Height() - g.Thumb.Height();
        if (free > 0) {
          fInvsibleCount = g.InvisibleCount;
          // The thumb's distance from its top position, as a share of that travel, picks the
          // index. With the mouse at 50 and a grip of 6, 50 - 6 - 18 = 26, and 26 / 42 * 14 rounds
          // to index 9.
          const double pos = static_cast<double>(m.YPos() - fDownSliderPos - g.UpButton.Bottom) / free * fInvsibleCount;
          const int index = std::clamp(static_cast<int>(std::lround(pos)), 0, std::max(0, list->Count() - 1));
          if (index != list->TopIndex()) ListScrollTo(index);
        }
      }
      return g.ScrollArea.Contains(m.XPos(), m.YPos());
    }
    case WM_LBUTTONUP: {
      const bool inArea = g.ScrollArea.Contains(m.XPos(), m.YPos());
      // All held states end here wherever the button is released; a flag left set would make later
      // moves act like a held arrow.
      fListBoxUpBtnDown = fListBoxDownBtnDown = fListBoxTrackUpDown = fListBoxTrackDownDown = false;
      fVSliderState = g.Thumb.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsThumbBtnVertHot : nx_widgets::tsThumbBtnVertNormal;
      fVUpState = g.UpButton.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsArrowBtnUpHot : nx_widgets::tsArrowBtnUpNormal;
      fVDownState =
          g.DownButton.Contains(m.XPos(), m.YPos()) ? nx_widgets::tsArrowBtnDownHot : nx_widgets::tsArrowBtnDownNormal;
      if (fListBoxTimerCode != 0) StopListBoxTimer();
      list->InvalidateFrame();
      // A release over the items goes on to the list, which completes its selection with it.
      return inArea;
    }
    default: return false;
  }
}

void RegisterNCLComboBoxStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  // Each class is entered by its own type with the same hook. A pair added here must be added to
  // the function below as well, or it stays registered.
  engine.RegisterStyleHook(&typeid(TNCLComboBox), nx_widgets::StyleHookClassOf<TNCLCustComboBoxStyleHook>());
  engine.RegisterStyleHook(&typeid(TNxComboBox), nx_widgets::StyleHookClassOf<TNCLCustComboBoxStyleHook>());
}

void UnregisterNCLComboBoxStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.UnRegisterStyleHook(&typeid(TNCLComboBox), &typeid(TNCLCustComboBoxStyleHook));
  engine.UnRegisterStyleHook(&typeid(TNxComboBox), &typeid(TNCLCustComboBoxStyleHook));
}

namespace {
// The unit's start and stop: the combo boxes get their hook.
struct TNCLComboBoxUnit {
  TNCLComboBoxUnit() { RegisterNCLComboBoxStyleHook(); }
  ~TNCLComboBoxUnit() { UnregisterNCLComboBoxStyleHook(); }
} gNCLComboBoxUnit;
}  // namespace

}  // namespace nx_nvcl
