// The multi-line grid's in-place editor: placement over the selected cell, the edit style of
// the column, the pick list and the data list, the keys it keeps and the keys it hands to the
// grid, the guarded clipboard and undo, focus; and the unit routines of the editor.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "platform/text/Collation.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

// The list's constructor and ListHeight both use this height, so the popup fits whole rows only
// while the two agree on it.
constexpr int MultiGridPickItemHeight = 11;
constexpr Word MultiGridVkF2 = VK_F1 + 1;
// Set by the editor on every placement, so that the next change never matches it.
const String MultiGridEditorNoText(1, u'\x01');

// A null field, like a whole-number or text field, gives false. UpdateFromColumn then leaves
// fDecimalPlaces at 0, and KeyPress skips its IsValidChar test for the cell.
bool MultiGridEditorIsFloat(TField* AField) {
  if (!AField) return false;
  switch (AField->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

// The field a lookup field's key fields name in its own dataset.
TField* MultiGridLookupKeyField(TField* AField) {
  // Gives null for a field that is not a lookup or has no dataset. The whole KeyFields string is
  // looked up as one field name. UpdateFromColumn, DropDownList and CloseUpList all go through
  // here, so they agree on which field a pick changes.
  if (!AField || !AField->Lookup() || !AField->DataSet()) return nullptr;
  return AField->DataSet()->FindField(AField->KeyFields);
}

// Whether a data field may take a new value: not read-only, in a dataset that may be changed.
bool MultiGridEditorFieldCanModify(TField* AField) {
  return AField && !AField->ReadOnly() && AField->FieldKind() == fkData && AField->DataSet() &&
         AField->DataSet()->CanModify();
}

// The lowest bottom edge among all monitors: bottoms of 1080 and 1440 give 1440. With no monitors
// the result is 0, which DropDownList takes as "height unknown" and then never flips the list
// upwards.
int MultiGridScreenHeight() {
  int height = 0;
  for (const TMonitorInfo& m : Application().Backend().Monitors()) height = std::max(height, m.Bounds.Bottom);
  return height;
}

// The pop-up window that carries a drop-down list of the editor.
class TNxMultiGridListPopup : public TNoActivatePopup {
 public:
  using TNoActivatePopup::TNoActivatePopup;
};

}  // namespace

// ---- the pick list

TNxPopupListbox::TNxPopupListbox(TComponent* AOwner, TNxInplaceEdit* AEditor) : TCustomListBox(AOwner), FEditor(AEditor) {
  SetTabStop(false);
  SetBorderStyle(TBorderStyle::bsSingle);
  SetItemHeight(MultiGridPickItemHeight);
}

void TNxPopupListbox::KeyPress(WideChar& AKey) {
  // The incremental search is offered the character first; what it does not take goes on to the
  // list box.
  if (!FSearch.KeyPress(*this, AKey)) TCustomListBox::KeyPress(AKey);
}

void TNxPopupListbox::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TCustomListBox::MouseUp(AButton, AShift, AX, AY);
  // A release inside the list accepts the item, one outside cancels. The far edges are exclusive:
  // in a list 100 wide, X = 99 is inside and X = 100 is not. If the OnMouseUp handler has already
  // closed the list through ListMouseUp, this second call returns at once because FListVisible is
  // false by then.
  if (FEditor && AButton == TMouseButton::mbLeft)
    FEditor->CloseUpList(AX >= 0 && AX < Width() && AY >= 0 && AY < Height());
}

// ---- the data list

void TNxPopupDataList::Load(TDataSet* ADataSet, const String& AKeyField, const String& AListField,
                            const Variant& AKeyValue, int ARows) {
  // The old rows go before the early returns, so a missing or closed dataset, or an unknown key
  // field, leaves an empty list and not the rows of the previous cell.
  Clear();
  FRows = ARows;
  if (!ADataSet || !ADataSet->Active()) return;
  TField* key = ADataSet->FindField(AKeyField);
  TField* text = ADataSet->FindField(AListField);
  if (!key) return;
  std::vector<String> items;
  int selected = -1;
  // The walk below moves the dataset's own cursor. The bookmark brings it back to the current
  // record, and the disabled controls keep the grid and other bound controls from following every
  // step.
  const TBookmark mark = ADataSet->GetBookmark();
  ADataSet->DisableControls();
  try {
    ADataSet->First();
    while (!ADataSet->Eof()) {
      const Variant value = key->Value();
      // Keys are compared as text, so the number 5 matches the string "5". The size of items is
      // the index the current row is about to get, and the test on selected makes the first match
      // win. A null key selects nothing.
      if (selected < 0 && !AKeyValue.IsNull() && value.AsString() == AKeyValue.AsString())
        selected = static_cast<int>(items.size());
      // FKeys and items grow by one entry each per record; KeyValue relies on that to use the list
      // index as an index into FKeys.
      FKeys.push_back(value);
      items.push_back(text ? text->DisplayText() : key->DisplayText());
      ADataSet->Next();
    }
  } catch (...) {
    // The same clean-up as on the normal path, done before the exception goes on; without it the
    // dataset would stay on a foreign record with its controls disabled.
    if (ADataSet->BookmarkValid(mark)) ADataSet->GotoBookmark(mark);
    ADataSet->EnableControls();
    throw;
  }
  if (ADataSet->BookmarkValid(mark)) ADataSet->GotoBookmark(mark);
  ADataSet->EnableControls();
  SetItems(items);
  SetItemIndex(selected);
}

// Keys and rows are emptied together so that their indexes keep matching. Whoever needs the chosen
// key must read KeyValue before calling this, as CloseUpList does.
void TNxPopupDataList::Clear() {
  FKeys.clear();
  TCustomListBox::Clear();
}

// The key of the selected row, not its shown text. With nothing selected it is Null, which
// CloseUpList treats as nothing to write.
Variant TNxPopupDataList::KeyValue() const {
  const int index = ItemIndex();
  return index >= 0 && index < static_cast<int>(FKeys.size()) ? FKeys[static_cast<size_t>(index)] : Variant::Null();
}

// ---- creation and placement

TNxInplaceEdit::TNxInplaceEdit(TComponent* AOwner) : TNCLEdit(AOwner) {
  fFS = FormatSettings();
  SetTabStop(false);
  SetBorderStyle(TEditBorderStyle::bsNone);
  FEditStyle = TNxEditStyle::esSimple;
  SetShowFrameOnFocus(false);
  // While this flag is set, the next release of the left button selects the whole text and clears
  // the flag again; see WM_LBUTTONUP in WndProc.
  fIsFocusing = true;
  // The images are optional: without the registry, or without a list of this name in it, SetImages
  // is not called. InitButtonImages runs after this step in either case.
  if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
    if (TNCLImageList* images = registry->GetImageList(u"ComponentImages")) SetImages(images);
  InitButtonImages();
}

TNxInplaceEdit::~TNxInplaceEdit() {
  // The lists' pop-ups are child windows of the editor: the window layer frees them with it.
  FPickList = nullptr;
  FDataList = nullptr;
  FActiveList = nullptr;
}

// Places the editor over another cell. The list is closed without accepting before ShowAt runs,
// because ShowAt loads the newly selected column and may switch FActiveList, while CloseUpList
// still has to work on the list that is open.
void TNxInplaceEdit::Move(const TRect& Loc) {
  StopChangeTimer();
  CloseUpList(false);
  ResetWhisperer();
  ShowAt(Loc, true);
  // Cleared after ShowAt, since ShowAt may take the focus and WM_SETFOCUS sets the flag. Otherwise
  // the next mouse release in the editor would select the whole text.
  fIsFocusing = false;
}

void TNxInplaceEdit::ShowAt(const TRect& Loc, bool Redraw) {
  FLastText = MultiGridEditorNoText;
  // An empty rectangle is the request to hide the editor; the column is not loaded then.
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  // The column comes first because it decides whether the button shows, and UpdateEditRect further
  // down needs that to work out the width left for the text.
  UpdateFromColumn();
  HandleNeeded();
  // Taken before SetVisible(true) below, after which an editor that was hidden could no longer be
  // told from one that was shown.
  const bool redraw = Redraw || !Visible();
  // Invalidate reads the current bounds, so this call marks the place the editor leaves, and the
  // one after SetBounds marks the place it moves to.
  Invalidate();
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  SetVisible(true);
  if (redraw) Invalidate();
  UpdateEditRect();
  // The editor takes the focus only from the grid, never from some other control. The base method
  // is called directly, which spares the RepaintGrid in the editor's own SetFocus.
  if (FGrid && FGrid->Focused() && CanFocus()) TNCLEdit::SetFocus();
}

void TNxInplaceEdit::UpdateEditRect() {
  // Centres the text vertically and keeps it clear of the button. A client area of 100 by 20 with
  // a text height of 14 gives top 3 and bottom 17. Without a button the right edge is 98, with a
  // visible button 16 wide it is 83.
  const TRect client = ClientRect();
  const int textHeight = GetTextHeight();
  FEditRect.Left = client.Left + 2;
  FEditRect.Right = Button() && Button()->Visible() ? client.Right - Button()->Width() - 1 : client.Right - 2;
  FEditRect.Top = (client.Height() - textHeight) / 2;
  FEditRect.Bottom = FEditRect.Top + textHeight;
  const int right = std::max(0, client.Right - FEditRect.Right);
  // EM_SETMARGINS takes the left margin in the low word and the right one in the high word. The
  // right margin is a distance from the edge: a right edge of 83 in a client width of 100 gives
  // 17.
  Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, static_cast<LPARAM>((right << 16) | FEditRect.Left));
}

void TNxInplaceEdit::Hide() {
  if (!HandleAllocated()) return;
  // The focus goes to the grid before the window goes out of sight: a focused window that
  // is hidden hands the focus to its form, and the grid would take that for the focus
  // leaving it (and come back with the editor).
  if (Focused() && FGrid && FGrid->CanFocus()) FGrid->SetFocus();
  // Has to come before the bounds and the visibility change: Invalidate does not pass the area on
  // to the grid once the editor is hidden, and the cell beneath would not be repainted.
  Invalidate();
  SetBounds(0, 0, 0, 0);
  SetVisible(false);
}

void TNxInplaceEdit::Invalidate() {
  TNCLEdit::Invalidate();
  if (!FGrid || !Visible()) return;
  // The grid's own area under the editor is marked too, from the editor's present bounds; callers
  // that move the editor therefore call Invalidate on both sides of the move.
  FGrid->InvalidateRect(TRect{Left(), Top(), Left() + Width(), Top() + Height()});
}

bool TNxInplaceEdit::PosEqual(const TRect& ARect) const {
  return TRect{Left(), Top(), Left() + Width(), Top() + Height()} == ARect;
}

bool TNxInplaceEdit::EditorVisible() const { return HandleAllocated() && Visible(); }

void TNxInplaceEdit::SetFocus() {
  if (EditorVisible() && CanFocus()) TNCLEdit::SetFocus();
  // The grid is repainted even when the editor could not take the focus.
  if (FGrid) FGrid->RepaintGrid();
}

void TNxInplaceEdit::InitValue(const String& AValue) {
  // fBlock is held just for the time of SetText and is released on the failing path too, so that
  // an exception cannot leave it set.
  fBlock = true;
  try {
    SetText(AValue);
  } catch (...) {
    fBlock = false;
    throw;
  }
  fBlock = false;
  // Loaded text counts as unchanged. KeyDown depends on it: Esc reloads the cell while Modified is
  // true and goes to the grid otherwise.
  SetModified(false);
}

void TNxInplaceEdit::Deselect() {
  // The caret after the last character, nothing selected.
  const int len = static_cast<int>(Text().size());
  // Start and end are equal, so the selection is empty; for a text of five characters the caret
  // lands at 5.
  SetSel(len, len);
}

void TNxInplaceEdit::SetShowCaret() {
  if (!HandleAllocated()) return;
  Application().CreateCaret(Handle(), (Font().Style & nx_graphics::fsBold) ? 2 : 1, Height());
  Application().ShowCaret(Handle());
}

void TNxInplaceEdit::SetHideCaret() {
  if (HandleAllocated()) Application().HideCaret(Handle());
}

void TNxInplaceEdit::ResetColors(bool AUseTransparent) {
  if (AUseTransparent)
    SetEditButtonColors(0xFF00FF, 0xFF00FF, 0xFF00FF);
  else
    ResetButtonColors();
}

// ---- loading from the column

void TNxInplaceEdit::UpdateFromColumn() {
  // Brings style, mask, text, read-only state, decimals and length limit in line with the selected
  // column. ShowAt runs it on every placement, and KeyPress runs it again on Esc to throw away
  // what was typed.
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  TNxEditStyle style = TNxEditStyle::esSimple;
  if (c) {
    switch (c->ButtonStyle()) {
      case TNxColumnButtonStyle::cbsEllipsis: style = TNxEditStyle::esEllipsis; break;
      case TNxColumnButtonStyle::cbsNone: style = TNxEditStyle::esSimple; break;
      // With the automatic style the column's kind decides; the two cases above override the kind.
      case TNxColumnButtonStyle::cbsAuto:
        switch (c->Kind()) {
          case TNxGridColumtKind::ckLookup:
          case TNxGridColumtKind::ckCombo: style = TNxEditStyle::esPickList; break;
          case TNxGridColumtKind::ckUser: style = TNxEditStyle::esEllipsis; break;
          case TNxGridColumtKind::ckText: {
            TField* field = c->Field();
            TField* key = MultiGridLookupKeyField(field);
            // Choosing from the data list writes the key field, not the lookup field shown, so it
            // is the key that must be open to change. If any of these conditions fails the cell
            // keeps esSimple and has neither button nor list.
            if (field && field->Lookup() && key && MultiGridEditorFieldCanModify(key) && !c->ReadOnly() && !FGrid->ReadOnly() &&
                FGrid->DataLink().Active() && !FGrid->DataLink().ReadOnly())
              style = TNxEditStyle::esDataList;
            break;
          }
        }
        break;
    }
  }
  // Before the read-only state is set below: SetEditStyle sets that state as well, from the column
  // alone, and would undo the one for a failed cell.
  SetEditStyle(style);
  // With no selected column the editor is emptied, so no mask, text or limit of the previous cell
  // stays behind.
  if (!c) {
    SetEditMask(String());
    InitValue(String());
    SetMaxLength(0);
    return;
  }
  SetEditMask(c->GetEditMask());
  String text;
  bool failed = false;
  try {
    text = FGrid->GetEditText();
  } catch (const EAbort&) {
    // EAbort is itself an Exception, so this handler has to stand first; the next one would turn a
    // silent abort into an error text in the cell.
    throw;
  } catch (const Exception&) {
    // A cell whose text fails shows the error text, as the painting does, and is not edited.
    text = SMultiGridCellError;
    failed = true;
  }
  // The grid's copy of the edit text starts out equal to what the editor shows, the error text
  // included.
  FGrid->FEditText = text;
  InitValue(text);
  // Set on every placement: a cell that failed before must not leave the next one read-only.
  TNCLEdit::SetReadOnly(failed || c->ReadOnly());
  // A value above 0 makes KeyPress check each printable character with IsValidChar. Numeric time
  // columns get 0 even over a float field, so that check does not apply to them.
  fDecimalPlaces = MultiGridEditorIsFloat(c->Field()) && !dynamic_cast<TNxMultiGridNumericTimeColumn*>(c)
                       ? DecimalPlacesOfColumn(c)
                       : 0;
  SetMaxLength(c->GetEditLimit());
}

void TNxInplaceEdit::SetEditStyle(TNxEditStyle AStyle) {
  // An unchanged style ends here, without touching the button or the read-only state. This is why
  // UpdateFromColumn sets read-only itself on each placement.
  if (AStyle == FEditStyle) return;
  FEditStyle = AStyle;
  switch (AStyle) {
    case TNxEditStyle::esPickList:
      // The list is built the first time a column needs it and kept for later cells. The popup has
      // no owner and lives as a child of the editor; the list is owned by its popup.
      if (!FPickList) {
        FPickPopup = new TNxMultiGridListPopup(nullptr);
        FPickPopup->SetParent(this);
        FPickList = new TNxPopupListbox(FPickPopup, this);
        FPickList->SetParent(FPickPopup);
        FPickList->SetAlign(TAlign::alClient);
        FPickList->OnMouseUp = [this](TObject*, TMouseButton AButton, TShiftState, int AX, int AY) {
          ListMouseUp(AButton, AX, AY);
        };
      }
      FActiveList = FPickList;
      break;
    case TNxEditStyle::esDataList:
      // Built on first use like the pick list, in a popup of its own; moving between the two kinds
      // of column just switches FActiveList.
      if (!FDataList) {
        FDataPopup = new TNxMultiGridListPopup(nullptr);
        FDataPopup->SetParent(this);
        FDataList = new TNxPopupDataList(FDataPopup, this);
        FDataList->SetParent(FDataPopup);
        FDataList->SetAlign(TAlign::alClient);
        FDataList->OnMouseUp = [this](TObject*, TMouseButton AButton, TShiftState, int AX, int AY) {
          ListMouseUp(AButton, AX, AY);
        };
      }
      FActiveList = FDataList;
      break;
    // Without an active list DropDownList returns at once.
    default: FActiveList = nullptr; break;
  }
  if (Button()) Button()->SetVisible(AStyle != TNxEditStyle::esSimple);
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  TNCLEdit::SetReadOnly(c && c->ReadOnly());
}

// ---- the drop-down lists

int TNxInplaceEdit::ListHeight() const {
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  const Cardinal rows = c ? c->DropDownRows() : 0;
  // The data list gets the full number of rows whatever it holds, while the pick list shrinks to
  // its items. With 7 rows allowed, 3 items give 3 * 11 + 4 = 37 and 20 items give 7 * 11 + 4 =
  // 81. Without a column the row count is 0.
  if (FActiveList == FDataList && FDataList) return static_cast<int>(rows) * FDataList->ItemHeight() + 4;
  const Cardinal count = FPickList ? static_cast<Cardinal>(FPickList->Count()) : 0;
  return static_cast<int>(count < rows ? count : rows) * MultiGridPickItemHeight + 4;
}

void TNxInplaceEdit::DropDownList() {
  // Fills the active list from the column, sizes and places its popup, then leaves the focus in
  // the editor. Does nothing while a list is already open.
  if (FListVisible || !FActiveList || !FGrid) return;
  FGrid->UpdateText();
  TNxMultiGridCustomColumn* c = FGrid->SelectedColumn();
  int width = Width();
  TNoActivatePopup* popup = nullptr;
  if (FActiveList == FDataList) {
    popup = FDataPopup;
    FDataList->SetColor(Color());
    FDataList->SetFont(Font());
    TField* field = c ? c->Field() : nullptr;
    TField* key = MultiGridLookupKeyField(field);
    if (field)
      FDataList->Load(field->LookupDataSet(), field->LookupKeyFields, field->LookupResultField,
                      key ? key->Value() : Variant::Null(), c ? static_cast<int>(c->DropDownRows()) : 0);
  } else {
    popup = FPickPopup;
    FPickList->SetColor(Color());
    FPickList->SetFont(Font());
    std::vector<String> items;
    if (c && c->PickList())
      for (Integer i = 0; i < c->PickList()->GetCount(); ++i) items.push_back(c->PickList()->Get(i));
    FPickList->SetItems(items);
    int selected = -1;
    TField* field = c ? c->Field() : nullptr;
    // A null field selects nothing, even if the pick list has an empty entry.
    if (field && !field->IsNull()) {
      const String text = c->Text();
      // The comparison ignores case, so a cell holding "open" selects the entry "Open"; of several
      // matches the first is taken.
      for (int i = 0; i < FPickList->Count(); ++i)
        if (AnsiSameText(FPickList->Item(i), text)) {
          selected = i;
          break;
        }
    }
    FPickList->SetItemIndex(selected);
    nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
    // The pick list is at least as wide as the cell and grows to its longest entry; the data list
    // keeps the width of the cell.
    for (const String& item : FPickList->Items()) width = std::max(width, engine.TextWidth(Font(), item) + 4);
  }
  // The pick list must be filled by now, because ListHeight counts its items.
  const int height = ListHeight();
  const TPoint origin = ClientToScreen(*this, TPoint{0, 0});
  int y = origin.Y + Height();
  const int screenHeight = MultiGridScreenHeight();
  // A list that would run past the bottom opens above the cell. With a screen height of 1080, a
  // cell at 1050 that is 20 high and a list of 81, the lower end would be 1151, so the list starts
  // at 1050 - 81 = 969.
  if (screenHeight > 0 && y + height > screenHeight) y = origin.Y - height;
  popup->SetBounds(origin.X, y, width, height);
  popup->ShowAt(TPoint{origin.X, y});
  FListVisible = true;
  Invalidate();
  // The editor holds the focus while the list is open; WndProc passes the keys on to the list.
  if (CanFocus() && EditorVisible()) TNCLEdit::SetFocus();
}

void TNxInplaceEdit::CloseUpList(bool Accept) {
  // Makes repeated calls harmless: Move, FocusLost and the mouse handlers may all call this
  // without knowing whether a list is open.
  if (!FListVisible) return;
  // Whichever control still holds the mouse capture is told to drop it before the popup goes away.
  if (TControl* capture = Application().Capture()) capture->Perform(WM_CANCELMODE);
  const bool dataList = FActiveList && FActiveList == FDataList;
  // The choice is read before the lists are hidden, since FDataList->Clear below throws the keys
  // away.
  Variant value;
  if (dataList) {
    value = FDataList->KeyValue();
  } else {
    const int index = FPickList ? FPickList->ItemIndex() : -1;
    value = Variant(index >= 0 ? FPickList->Item(index) : String());
  }
  if (FDataPopup) FDataPopup->HideWindow();
  if (FPickPopup) FPickPopup->HideWindow();
  // Reset before anything is written to the grid, so that a nested CloseUpList, for instance from
  // a loss of focus during UpdateData, returns at once.
  FListVisible = false;
  if (FDataList) FDataList->Clear();
  Invalidate();
  // A cancelled list leaves the cell and its dataset untouched.
  if (!Accept || !FGrid) return;
  TNxMultiGridCustomColumn* c = FGrid->SelectedColumn();
  TField* field = c ? c->Field() : nullptr;
  if (dataList) {
    TField* key = MultiGridLookupKeyField(field);
    // The right to change is asked of the key field here, not of the shown lookup field through
    // EditCanModify. A Null value means that no row was chosen.
    if (!key || !MultiGridEditorFieldCanModify(key) || value.IsNull()) return;
    key->DataSet()->Edit();
    // The editor receives the key, not the text seen in the list: choosing "Berlin" with key 7
    // puts "7" here, and UpdateText and UpdateData hand it on.
    InitValue(value.AsString());
    FGrid->UpdateText();
    FGrid->UpdateData();
  } else {
    // A pick list writes the cell itself, so the grid is asked whether the cell may be edited
    // before its dataset is put into edit state.
    if (value.IsNull() || !EditCanModify()) return;
    if (field && field->DataSet()) field->DataSet()->Edit();
    InitValue(value.AsString());
    FGrid->UpdateText();
    FGrid->UpdateData();
  }
}

void TNxInplaceEdit::ListMouseUp(TMouseButton AButton, int AX, int AY) {
  if (AButton != TMouseButton::mbLeft || !FActiveList) return;
  // Measured against the client area, so a release on the list's border cancels as well.
  CloseUpList(AX >= 0 && AX < FActiveList->ClientWidth() && AY >= 0 && AY < FActiveList->ClientHeight());
}

// ---- the popup protocol

namespace {
// Tells the two kinds of esEllipsis apart: roll columns use the popup of the base edit, the others
// have no popup here and just raise the grid's button click. Without a grid or a selected column
// the answer is false.
bool MultiGridEditorRollColumn(TNxMultiGrid* AGrid) {
  TNxMultiGridCustomColumn* c = AGrid ? AGrid->SelectedColumn() : nullptr;
  return c && c->IsRollColumn();
}
}  // namespace

// The pick and data lists are tracked by FListVisible, the roll popup by the base edit; the style
// decides which of the two is asked.
bool TNxInplaceEdit::IsPopupVisible() {
  switch (FEditStyle) {
    case TNxEditStyle::esPickList:
    case TNxEditStyle::esDataList: return FListVisible;
    case TNxEditStyle::esEllipsis:
      if (MultiGridEditorRollColumn(FGrid)) return TNCLEdit::IsPopupVisible();
      return false;
    default: return false;
  }
}

// Opens whatever the style offers: one of the editor's lists, or the base popup for a roll column.
// The remaining cases end in the grid's EditButtonClick.
void TNxInplaceEdit::DropDownPopup(bool ADisableEdit) {
  switch (FEditStyle) {
    case TNxEditStyle::esPickList:
    case TNxEditStyle::esDataList: DropDownList(); return;
    case TNxEditStyle::esEllipsis:
      if (MultiGridEditorRollColumn(FGrid)) {
        TNCLEdit::DropDownPopup(ADisableEdit);
        return;
      }
      break;
    default: break;
  }
  if (FGrid) FGrid->EditButtonClick();
}

// The counterpart of DropDownPopup. An ellipsis column that does not roll has nothing to close, so
// the call has no effect there.
void TNxInplaceEdit::CloseUpPopup(bool AAccept) {
  switch (FEditStyle) {
    case TNxEditStyle::esPickList:
    case TNxEditStyle::esDataList: CloseUpList(AAccept); return;
    case TNxEditStyle::esEllipsis:
      if (MultiGridEditorRollColumn(FGrid)) CloseUpRollPopup(AAccept);
      return;
    default: return;
  }
}

void TNxInplaceEdit::ButtonClick() {
  // For a roll column the button first closes the suggestions, accepting them, and then raises the
  // grid's click; other columns follow the base edit.
  if (FEditStyle == TNxEditStyle::esEllipsis && MultiGridEditorRollColumn(FGrid)) {
    CloseUpPopup(true);
    if (FGrid) FGrid->EditButtonClick();
    return;
  }
  TNCLEdit::ButtonClick();
}

bool TNxInplaceEdit::EditCanModify() { return FGrid && FGrid->CanEditModify(); }

// ---- window procedure and keys

void TNxInplaceEdit::HandleDropDownKeys(Word& AKey, TShiftState AShift) {
  // Other flags in the shift state, such as held mouse buttons, must not spoil the exact
  // comparisons with ssAlt and 0 below.
  const TShiftState mods = AShift & (ssShift | ssAlt | ssCtrl);
  if (AKey == VK_END || AKey == VK_UP || AKey == VK_DOWN) {
    if (mods == ssAlt) {
      if (FEditStyle == TNxEditStyle::esPickList || FEditStyle == TNxEditStyle::esDataList) {
        if (FListVisible)
          CloseUpPopup(true);
        else
          DropDownPopup(false);
      } else if (FEditStyle == TNxEditStyle::esEllipsis) {
        if (IsPopupVisible() && MultiGridEditorRollColumn(FGrid)) CloseUpPopup(true);
        if (FGrid) FGrid->EditButtonClick();
      }
      // A key set to 0 is used up; WndProc reads this to end the message.
      AKey = 0;
      return;
    }
    if (mods == 0 && FEditStyle == TNxEditStyle::esEllipsis && MultiGridEditorRollColumn(FGrid)) {
      // The roll suggestion list takes the key while it shows, once the grid has had its say:
      // with a single suggestion Up and Down take it and move to the neighbouring record.
      if (TNCLPopupWindow* popup = GetPopupWindow(); popup && popup->Visible()) {
        if ((AKey == VK_UP || AKey == VK_DOWN) && FGrid && FGrid->ChildKey(this, AKey)) {
          AKey = 0;
          return;
        }
        popup->KeyDown(AKey, AShift);
        AKey = 0;
      }
      // With no suggestions on show the key is left as it is, and the edit handles it normally.
      return;
    }
  }
  // Enter accepts and Esc cancels, in both cases only with a popup open. With no popup the key
  // stays intact and takes its usual way through KeyDown or KeyPress.
  if ((AKey == VK_RETURN || AKey == VK_ESCAPE) && IsPopupVisible() && !(mods & ssAlt)) {
    CloseUpPopup(AKey == VK_RETURN);
    AKey = 0;
  }
}

void TNxInplaceEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: {
      if (AMessage.Msg == WM_KEYDOWN && KeepChildKey(AMessage)) return;
      // Without a list or popup to serve, the message goes straight to the base edit.
      if (FEditStyle == TNxEditStyle::esSimple) break;
      TWMKey& m = static_cast<TWMKey&>(AMessage);
      Word key = m.CharCode();
      // Alt from the key data; the window layer's key-downs carry no Alt flag there, so for
      // them the key state held now tells it.
      TShiftState shift = 0;
      // Alt is the one modifier reported from here, so Ctrl+Up and Shift+Up reach
      // HandleDropDownKeys as a plain Up.
      if ((static_cast<LPARAM>(m.KeyData()) & KEYDATA_ALTDOWN) ||
          (AMessage.Msg != WM_CHAR && (Application().ShiftState() & ssAlt)))
        shift = ssAlt;
      if (AMessage.Msg == WM_CHAR) {
        // Characters share their codes with keys ("#" is End, "&" Up, "(" Down): only
        // Enter and Esc act here as characters.
        if (key == VK_RETURN || key == VK_ESCAPE) HandleDropDownKeys(key, shift);
      } else {
        HandleDropDownKeys(key, shift);
      }
      // An open list gets each key that was not used up above, in the original message. Clearing
      // the code and returning keeps the edit from typing or moving on the same key.
      if (key != 0 && FListVisible && FActiveList) {
        FActiveList->Perform(AMessage.Msg, AMessage.WParam, AMessage.LParam);
        m.SetCharCode(0);
        return;
      }
      // Writes the outcome back into the message, so that the sender also sees a used-up key as 0.
      m.SetCharCode(key);
      if (key == 0) return;
      break;
    }
    case WM_SETFOCUS:
      TNCLEdit::WndProc(AMessage);
      // Set after the base edit has handled the focus: the release of the click that brought the
      // focus then selects the whole text.
      fIsFocusing = true;
      return;
    case WM_KILLFOCUS:
      StopChangeTimer();
      // WParam names the window that receives the focus. FocusLost needs it to tell a move back to
      // the grid from a move elsewhere.
      FocusLost(Application().FindControl(static_cast<HWND>(AMessage.WParam)));
      TNCLEdit::WndProc(AMessage);
      if (FGrid) {
        FGrid->RepaintCurrentRow();
        FGrid->RepaintSelectedRows();
      }
      return;
    case WM_LBUTTONUP:
      TNCLEdit::WndProc(AMessage);
      // Applies to the first release after the focus arrived; later clicks place the caret as in
      // any edit.
      if (fIsFocusing) {
        SelectAll();
        fIsFocusing = false;
      }
      return;
    // Arrows and characters are claimed from the form's dialog navigation; Tab and Enter are not
    // asked for in this answer.
    case WM_GETDLGCODE: AMessage.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_MOUSEWHEEL:
      // An edit has no use for the wheel: it goes on to the grid, as to any parent window.
      if (FGrid) {
        AMessage.Result = FGrid->Perform(AMessage.Msg, AMessage.WParam, AMessage.LParam);
        return;
      }
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: GuardedEdit(AMessage); return;
    default: break;
  }
  TNCLEdit::WndProc(AMessage);
}

bool TNxInplaceEdit::WantsKey(Word AKey) const {
  // Enter is claimed only while a list or the date popup is open and can be accepted with it.
  if (AKey == VK_RETURN) return FListVisible || fDatePopupVisible;
  return TNCLEdit::WantsKey(AKey);
}

void TNxInplaceEdit::GuardedEdit(TMessage& AMessage) {
  if (!EditCanModify()) return;  // refused silently
  // Kept for the rollback. If the edit or the grid's SetEditText throws, the old text returns as
  // unmodified and selected, the focus is taken back, and the exception ends here.
  const String saved = Text();
  try {
    TNCLEdit::WndProc(AMessage);
    if (FGrid) FGrid->SetEditText(FGrid->SelectedColumn(), Text());
  } catch (...) {
    InitValue(saved);
    SelectAll();
    if (CanFocus() && EditorVisible()) TNCLEdit::SetFocus();
  }
}

void TNxInplaceEdit::FocusLost(TWinControl* AFocused) {
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  if (c) c->CloseUp();
  // A move to the grid itself, as in Hide, does not suspend edit mode. A null AFocused counts as
  // leaving, since it differs from the grid.
  if (FGrid && FGrid->EditMode() && AFocused != FGrid) {
    FGrid->SetSuspendedEditMode(true);
    if (!FGrid->HasOption(TNxMultiGridOption::goAlwaysShowEditor)) FGrid->HideEditor();
  }
  CloseUpList(false);
  Deselect();
}

bool TNxInplaceEdit::WholeTextSelected() const {
  // True for an empty text as well, where start, length and size are all 0.
  return SelStart() == 0 && SelLength() == static_cast<int>(Text().size());
}

void TNxInplaceEdit::KeyDown(Word& AKey, TShiftState AShift) {
  const TShiftState mods = AShift & (ssShift | ssAlt | ssCtrl);
  // Noted before the grid hears the key: the space of a Ctrl+Space the grid takes (the
  // visible-line switch) is not typed either.
  fWasCtrlSpace = (mods & ssCtrl) && AKey == VK_SPACE;
  // The grid hears the key before the editor does; a key it answered is used up.
  if (FGrid && AKey != 0 && FGrid->ChildKey(this, AKey)) {
    AKey = 0;
    return;
  }
  // The date handling comes after the grid and before the key table; a key it takes, or sets to 0,
  // goes no further.
  if (DateKeyDown(AKey, AShift) || AKey == 0) return;
  if (mods == ssCtrl && AKey == VK_RETURN && FEditStyle == TNxEditStyle::esEllipsis) {
    if (FGrid) FGrid->EditButtonClick();
    // The character that belongs to the key press may already be queued and would reach KeyPress
    // as input of its own.
    if (HandleAllocated()) DiscardQueuedMessage(Handle(), WM_CHAR);
    AKey = 0;
    return;
  }
  FKey = AKey;
  // Hands the key to the grid and always uses it up, whatever the grid did with it, so neither
  // OnKeyDown nor the base edit sees it further down.
  auto toGrid = [&]() {
    if (FGrid) FGrid->EditorKeyDown(AKey, AShift);
    AKey = 0;
  };
  const int len = static_cast<int>(Text().size());
  const int selStart = SelStart(), selEnd = SelStart() + SelLength();
  const bool always = FGrid && FGrid->HasOption(TNxMultiGridOption::goAlwaysShowEditor);
  // The keys that raise the grid's OnKeyDown first and stop when the handler left them.
  auto raiseGridEvent = [&]() {
    if (FGrid && FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, AKey, AShift);
  };
  bool skipTable = false;
  if (mods == (ssShift | ssAlt) && (AKey == VK_LEFT || AKey == VK_RIGHT)) {
    toGrid();
    if (HandleAllocated()) DiscardQueuedMessage(Handle(), WM_CHAR);
    skipTable = true;
  }
  if (!skipTable) {
    switch (AKey) {
      case VK_TAB:
        // Without Ctrl the grid had Tab already (a move, or the focus leaving the grid: the
        // key then goes on to the form).
        if (!(mods & (ssAlt | ssCtrl)) && FGrid) return;
        if (!(mods & ssAlt)) toGrid();
        break;
      case VK_ESCAPE:
        // KeyPress reloads the cell through UpdateFromColumn, which clears Modified; the next Esc
        // therefore goes to the grid.
        if (Modified()) {
          // The window layer queues no character for a key used up here, so the reload that
          // the Esc character does in KeyPress is done now.
          AKey = 0;
          WideChar escape = 27;
          KeyPress(escape);
          return;
        }
        toGrid();
        break;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN:
      case u'A':
      case u'F': toGrid(); break;
      case VK_END:
        // With an always visible editor, End leaves the cell when it has nothing left to do in the
        // text. For five characters that is a caret at 5 or a selection from 0 to 5; a caret at 3
        // or a selection from 2 to 5 stays with the edit. Ctrl+End goes to the grid from any
        // position.
        if (always && ((mods & ssCtrl) || ((selStart == 0 || selStart == selEnd) && selEnd == len))) toGrid();
        break;
      case VK_HOME:
        // The mirror of End: a caret at 0 or a full selection passes Home to the grid.
        if (always && ((mods & ssCtrl) || (selStart == 0 && (selEnd == 0 || selEnd == len)))) toGrid();
        break;
      case VK_LEFT:
        // If the grid's handler leaves the key alone, a full selection collapses to its start;
        // Right does the same towards the end. With a partial selection the key stays with the
        // edit.
        if (WholeTextSelected()) {
          raiseGridEvent();
          if (AKey == VK_LEFT) {
            Deselect();
            SetSel(0, 0);
            AKey = 0;
            return;
          }
        }
        break;
      case VK_RIGHT:
        if (WholeTextSelected()) {
          raiseGridEvent();
          if (AKey == VK_RIGHT) {
            Deselect();
            SetSel(len, len);
            AKey = 0;
            return;
          }
        }
        break;
      case VK_INSERT:
        if (mods == ssAlt && FGrid && !FGrid->CanEditModify())
          AKey = 0;
        else
          toGrid();
        break;
      case VK_DELETE:
        // Plain Delete belongs to the edit and is stopped after the table if the cell may not
        // change. With a modifier it goes to the grid, except for Alt+Delete in such a cell, which
        // is dropped.
        if (mods == 0) break;
        if (mods == ssAlt && FGrid && !FGrid->CanEditModify())
          AKey = 0;
        else
          toGrid();
        break;
      case u'C':
        // With rows selected Ctrl+C is the grid's; without them it copies from the edit's text.
        if (mods == ssCtrl && FGrid && FGrid->SelectedRows().Count() > 0) {
          toGrid();
          if (HandleAllocated()) DiscardQueuedMessage(Handle(), WM_CHAR);
          return;
        }
        break;
      case MultiGridVkF2:
        raiseGridEvent();
        // F2 turns the selection into a caret at the end of the text, unless the grid's handler
        // used the key up.
        if (AKey == MultiGridVkF2) {
          Deselect();
          AKey = 0;
          return;
        }
        break;
      default: break;
    }
  }
  if (AKey == VK_DELETE && mods == 0 && FGrid && !FGrid->CanEditModify()) AKey = 0;
  if (AKey != 0) {
    raiseGridEvent();
    if (AKey != 0) TNCLCustButtonedEdit::KeyDown(AKey, AShift);
  }
}

void TNxInplaceEdit::KeyPress(WideChar& AKey) {
  // The flag comes from the KeyDown just before and is cleared with the next character, so that a
  // later plain space is typed normally.
  if (AKey == u' ' && fWasCtrlSpace) AKey = 0;
  fWasCtrlSpace = false;
  if (AKey == 0) return;
  CorrectNumericKey(AKey);
  DateKeyPress(AKey);
  if (AKey == 0) return;
  if (FGrid) FGrid->EditorKeyPress(AKey);
  // Control characters such as Backspace skip these tests, so a column's character rules cannot
  // block them.
  if (AKey >= 32 && FGrid) {
    if (!FGrid->CanEditAcceptKey(AKey) || (fDecimalPlaces > 0 && !IsValidChar(AKey))) {
      MessageBeep(0);
      AKey = 0;
      return;
    }
  }
  switch (AKey) {
    case 1:
    case 9: AKey = 0; break;
    // Enter switches between the whole text selected and a caret at its end.
    case 13:
      if (WholeTextSelected())
        Deselect();
      else
        SelectAll();
      AKey = 0;
      break;
    case 27:
      UpdateFromColumn();
      SelectAll();
      AKey = 0;
      break;
    default:
      // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters change the text and need
      // the grid's consent. Ctrl+C (3) is not among them, so copying works in a cell that may not
      // be edited.
      if ((AKey == 8 || AKey == 22 || AKey == 24 || AKey >= 32) && FGrid && !FGrid->CanEditModify()) AKey = 0;
      break;
  }
  if (AKey != 0) TNCLEdit::KeyPress(AKey);
}

void TNxInplaceEdit::KeyUp(Word& AKey, TShiftState AShift) {
  if (FGrid) FGrid->EditorKeyUp(AKey, AShift);
}

void TNxInplaceEdit::DblClick() {
  if (FGrid) FGrid->EditorDblClick();
}

void TNxInplaceEdit::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TNCLEdit::MouseUp(AButton, AShift, AX, AY);
}

void TNxInplaceEdit::DoEnter() { TNCLEdit::DoEnter(); }

void TNxInplaceEdit::DoExit() {
  // The grid keeps the edit text; the edit's own validation of a masked text stays.
  TNCLEdit::DoExit();
  // Leaving the editor for a control outside the grid leaves the grid.
  if (FGrid) FGrid->DoExit();
}

// ---- unit routines

TShiftState CurrentShiftState() { return Application().ShiftState() & (ssShift | ssAlt | ssCtrl); }

void DiscardQueuedMessage(HWND AWindow, Cardinal AMessage) {
  TWindowMsg msg;
  // PeekMessage can return WM_QUIT whatever the message filter says. It has been removed from the
  // queue by then, so it is posted again with its exit code; otherwise the application would not
  // end. At most one message is taken.
  if (Application().PeekMessage(msg, AWindow, AMessage, AMessage, PM_REMOVE) && msg.Message == WM_QUIT)
    Application().PostMessage(0, WM_QUIT, msg.WParam);
}

int UnscaledWidth(int AWidth) {
  TIntfPtr<INxApplicationContext> root = RootAppContext();
  // Widths are converted back only when the UI is scaled at all; without a root context, or with
  // scaling off, the width is returned unchanged.
  if (root && CFxDPIScaling::ScaleUI(root)) return CFxDPIScaling::UnscaleByFontHeight(AWidth);
  return AWidth;
}

// ---- unit start and end: the editor's style hook (no styled frame)

namespace {

class TNxInplaceEditStyleHook : public TNCLCustEditStyleHook {
 public:
  using TNCLCustEditStyleHook::TNCLCustEditStyleHook;
  // Left empty on purpose of the hook: the styled frame would otherwise be drawn around the cell's
  // editor.
  void PaintNC(TCanvas& ACanvas) override { (void)ACanvas; }
};

// The static object below registers the hook during static initialisation and removes it at the
// end. Both calls must name the same control and hook classes, or the registration would outlive
// this unit.
struct TNxInplaceEditUnit {
  TNxInplaceEditUnit() {
    nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNxInplaceEdit),
                                                          StyleHookClassOf<TNxInplaceEditStyleHook>());
  }
  ~TNxInplaceEditUnit() {
    nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNxInplaceEdit), &typeid(TNxInplaceEditStyleHook));
  }
} gNxInplaceEditUnit;

}  // namespace

}  // namespace nx_nvcl
