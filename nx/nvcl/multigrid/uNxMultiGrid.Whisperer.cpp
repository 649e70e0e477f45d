// The multi-line grid editor's roll suggestions: while the user types into a roll column, a
// pause in typing asks the column's roll for the matching objects and drops them down in the
// roll's suggestion list; Enter, Up and Down are kept from the grid while the list needs them,
// and leaving the cell before the pause has ended takes the roll's first match.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/hosting/iNxCustRollComboEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"

#include <memory>

namespace nx_nvcl {

namespace {

TNxMultiGridCustomRollColumn* MultiGridWhispererColumn(TNxMultiGrid* AGrid) {
  return AGrid ? dynamic_cast<TNxMultiGridCustomRollColumn*>(AGrid->SelectedColumn()) : nullptr;
}

// The roll of the selected roll column when it offers suggestions.
TIntfPtr<INxRoll> MultiGridWhispererRoll(TNxMultiGrid* AGrid) {
  TNxMultiGridCustomRollColumn* column = MultiGridWhispererColumn(AGrid);
  TIntfPtr<INxRoll> roll = column ? column->Roll() : nullptr;
  return roll && roll->HasWhisperer() ? roll : nullptr;
}

struct TMultiGridWhispererParamsFree {
  void operator()(TNxParameters* AParams) const { TObject::Free(AParams); }
};

}  // namespace

// ---- the list

TNCLPopupWindow* TNxInplaceEdit::CreatePopupWindow() {
  if (!MultiGridWhispererRoll(FGrid)) return nullptr;
  TNCLPopupWindow* popup = NewRollComboEditPopup(this);
  if (!popup) return nullptr;
  if (auto injection = SupportsObject<INxOnSetTextToEditEventInjection>(popup))
    injection->SetOnSetTextToEditEvent([this](TObject* ASender, const String& AText) { SetTextFromPopup(ASender, AText); });
  return popup;
}

void TNxInplaceEdit::SetTextFromPopup(TObject* Sender, const String& AText) {
  (void)Sender;
  SetText(AText);
  const int end = static_cast<int>(Text().size());
  SetSel(end, end);
}

bool TNxInplaceEdit::RollPopupDropped() {
  return FEditStyle == TNxEditStyle::esEllipsis && MultiGridWhispererColumn(FGrid) && TNCLEdit::IsPopupVisible();
}

int TNxInplaceEdit::WhispererItemCount() {
  TNCLPopupWindow* popup = GetPopupWindow();
  if (!popup || !popup->Visible()) return 0;
  auto list = SupportsObject<INxWhispererPopup>(popup);
  return list ? list->GetItemCount() : 0;
}

TIntfPtr<INxBusinessObject> TNxInplaceEdit::GetCurrentObject() {
  if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(FGrid ? FGrid->DataSet() : nullptr))
    return objects->CurrentObject();
  return nullptr;
}

// ---- the pause

void TNxInplaceEdit::StartWhisperer() {
  if (DisableWhispererWindowUpdate()) return;
  TNCLPopupWindow* popup = GetPopupWindow();
  if (!popup || !Enabled() || !Visible() || ReadOnly()) return;
  if (!popup->Visible()) ConfigureWhisperer();
  StartChangeTimer();
}

void TNxInplaceEdit::ConfigureWhisperer() {
  TNxMultiGridCustomRollColumn* column = MultiGridWhispererColumn(FGrid);
  TIntfPtr<INxRoll> roll = MultiGridWhispererRoll(FGrid);
  if (!roll) {
    FreePopupWindow();
    return;
  }
  if (auto injection = SupportsObject<INxOnGetRollEventInjection>(GetPopupWindow())) {
    // The list reads the roll from the column the editor stands in, not a column that may
    // have gone since.
    injection->SetOnGetRollEvent([this]() -> TIntfPtr<INxRoll> {
      TNxMultiGridCustomRollColumn* c = MultiGridWhispererColumn(FGrid);
      return c ? c->Roll() : nullptr;
    });
  }
  std::unique_ptr<TNxParameters, TMultiGridWhispererParamsFree> params(NxCreate<TNxParameters>());
  column->FillRollParams(params.get(), vkFindPart);
  column->BeforeValidate(false, params.get(), vkFindPart);
  roll->ConfigWhisperer(params->ParamAsString(u"_TextField", String()), params.get());
}

Cardinal TNxInplaceEdit::GetWhispererDelay() { return WhispererDelay(RootAppContext()); }

void TNxInplaceEdit::StartChangeTimer() {
  if (Trim(Text()).empty()) {
    StopChangeTimer();
    CloseUpPopup(false);
    return;
  }
  fChangeTimer.Start(GetWhispererDelay());
}

void TNxInplaceEdit::StopChangeTimer() {
  fChangeTimer.Stop();
  if (TNCLPopupWindow* popup = GetPopupWindow())
    if (auto list = SupportsObject<INxWhispererPopup>(popup)) list->StopUpdateWhisperer();
}

void TNxInplaceEdit::ProcessChangeTimer(TObject* Sender) {
  if (!fProfiler)
    if (auto profilers = TryGetExtension<INxProfilerACe>(RootAppContext())) fProfiler = profilers->GetCPNTProfiler();
  fChangeTimer.RunProfiled(fProfiler, ClassName(), [this, Sender] {
    StopChangeTimer();
    RefreshWhisperer(Sender == nullptr);
  });
}

void TNxInplaceEdit::RefreshWhisperer(bool AAcceptSingle) {
  TNCLPopupWindow* popup = GetPopupWindow();
  if (!popup) return;
  auto list = SupportsObject<INxWhispererPopup>(popup);
  if (list && list->UpdateWhisperer(Text(), GetCurrentObject())) {
    if (AAcceptSingle && list->GetItemCount() == 1) {
      CloseUpPopup(true);
    } else {
      // The list is at least as wide as the cell (a roll may ask for more when it shows).
      if (popup->Width() < Width()) popup->SetBounds(popup->Left(), popup->Top(), Width(), popup->Height());
      DropDownPopup(false);
    }
    return;
  }
  StopChangeTimer();
  CloseUpPopup(false);
}

void TNxInplaceEdit::ResetWhisperer() {
  if (TNCLPopupWindow* popup = GetPopupWindow())
    if (auto list = SupportsObject<INxWhispererPopup>(popup)) list->UpdateWhisperer(String(), nullptr);
}

// ---- taking a suggestion

void TNxInplaceEdit::ApplyPopupValue() {
  TNCLPopupWindow* popup = GetPopupWindow();
  ApplyWhispererItem(popup ? Supports<INxWhispererItem>(popup->GetValue()) : nullptr);
}

void TNxInplaceEdit::ApplyWhispererItem(const TIntfPtr<INxWhispererItem>& AItem) {
  if (!AItem || IsEmptyOID(AItem->GetID())) return;
  // A pick or data list dropped down owns the value now; the suggestion waits.
  if (FListVisible) return;
  TNxMultiGridCustomColumn* column = FGrid ? FGrid->SelectedColumn() : nullptr;
  TField* field = column ? column->Field() : nullptr;
  if (!field || !field->DataSet()) return;
  field->DataSet()->Edit();
  field->SetText(AItem->GetID());
  FGrid->SetSuspendedEditMode(false);
  const String text = FGrid->GetEditText();
  if (Trim(text).empty()) {
    FGrid->SetEditTextModified(false);
    return;
  }
  FGrid->SetEditText(column, text);
  FGrid->UpdateData();
  Invalidate();
}

void TNxInplaceEdit::CloseUpRollPopup(bool AAccept) {
  const bool open = TNCLEdit::IsPopupVisible();
  if (open && !fChangeTimer.Pending()) {
    TNCLEdit::CloseUpPopup(AAccept);
    return;
  }
  if (open) GetPopupWindow()->Hide();
  if (!FGrid || !FGrid->EditTextModified() || !AAccept || !EditCanModify()) return;
  TIntfPtr<INxRoll> roll = MultiGridWhispererRoll(FGrid);
  if (!roll) return;
  if (TIntfPtr<INxWhispererItems> items = roll->GetWhispererItems(Text(), true, GetCurrentObject())) {
    items->First();
    if (!items->Eof()) ApplyWhispererItem(items->GetItem());
  }
}

// ---- keys kept from the grid

bool TNxInplaceEdit::WhispererChildKey(Word AKey) {
  if (AKey != VK_RETURN && AKey != VK_UP && AKey != VK_DOWN) return false;
  TNxMultiGridCustomRollColumn* column = MultiGridWhispererColumn(FGrid);
  if (!column) return false;
  TIntfPtr<INxRoll> roll = column->Roll();
  const bool whisperer = roll && roll->HasWhisperer() && !roll->HasOnlyAutoCompleteDataSource();
  if (AKey != VK_RETURN && whisperer) {
    if (fChangeTimer.Pending()) ProcessChangeTimer(nullptr);
    return WhispererItemCount() > 1;
  }
  const bool open = TNCLEdit::IsPopupVisible();
  if (fChangeTimer.Pending() || open) CloseUpPopup(true);
  return open && AKey == VK_RETURN;
}

bool TNxInplaceEdit::KeepChildKey(TMessage& AMessage) {
  TWMKey& message = static_cast<TWMKey&>(AMessage);
  Word key = message.CharCode();
  if (!WhispererChildKey(key)) return false;
  if (key == VK_UP || key == VK_DOWN)
    if (TNCLPopupWindow* popup = GetPopupWindow(); popup && popup->Visible())
      popup->KeyDown(key, CurrentShiftState());
  message.SetCharCode(0);
  return true;
}

}  // namespace nx_nvcl
