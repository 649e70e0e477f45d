// The roll edit's context menu, its commands and its display properties, and the walkers
// that store and restore the display properties of the roll edits of a form.
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/widgets/kernel/Clipboard.h"

namespace nx_nvcl {

namespace {

// SetReadOnly finds this item by comparing captions with its own copy of the same text. A change
// here must be made there too, or the item stays enabled on a protected field.
constexpr const char16_t* kRollMenuDetails = u"Otvoriť agendu na vyhľadanie detailov";

// The item is made without an owner and handed to AParent by Add. The pointer comes back so that a
// caller can go on setting it up, as the clearing item does with its shortcut.
nx_widgets::TMenuItem* RollMenuItem(nx_widgets::TMenuItem* AParent, const String& ACaption, NativeInt ATag,
                                    TNotifyEvent AOnClick) {
  auto* item = new nx_widgets::TMenuItem(nullptr);
  item->SetCaption(ACaption);
  item->SetTag(ATag);
  item->OnClick = std::move(AOnClick);
  AParent->Add(item);
  return item;
}

// A positive integer, else the fallback (the control holds a size within its plane).
Integer RollPackedNumber(const String& AText, Integer AFallback) {
  // Text that is no number reads as 0 and takes the fallback, as do 0 and negatives: with a
  // fallback of 30, "120" gives 120, while "x" and "-5" give 30.
  const Integer value = StrToIntDef(Trim(AText), 0);
  return value > 0 ? value : AFallback;
}

}  // namespace

// ---- the menu

TNxPopupMenu* TNxCustRollComboEdit::PopupMenu() const {
  // Null also when a menu of another class is set, so a null answer does not prove that the edit
  // has no menu; CreateRollPopupMenu asks the base for that.
  return dynamic_cast<TNxPopupMenu*>(TNxCustComboEdit::PopupMenu());
}

// Replaces the menu and deletes the old one if the edit made it itself (fOwnPopupMenu). A menu set
// from outside stays its owner's to free. The destructor passes null here to release its own menu.
void TNxCustRollComboEdit::SetPopupMenu(TNxPopupMenu* AValue) {
  nx_widgets::TPopupMenu* old = TNxCustComboEdit::PopupMenu();
  // Setting the present menu again must leave before the ownership is touched: otherwise the
  // edit's own menu would be deleted while still in use.
  if (old == AValue) return;
  const bool own = fOwnPopupMenu;
  fOwnPopupMenu = false;
  // The base takes the new menu first; the old one is deleted after that, when the base no longer
  // refers to it.
  TNxCustComboEdit::SetPopupMenu(AValue);
  if (own) delete old;
}

void TNxCustRollComboEdit::CreateRollPopupMenu() {
  // LoadRoll calls this after every load that finds editable fields, so a menu already there, own
  // or foreign, is kept.
  if (TNxCustComboEdit::PopupMenu()) return;
  auto* menu = new TNxPopupMenu(nullptr);
  nx_widgets::TMenuItem* root = menu->Items();
  RollMenuItem(root, u"Kopírovať do schránky", 0, [this](TObject*) { nx_widgets::Clipboard().SetAsText(EditText()); });
  RollMenuItem(root, u"Vybrať všetko", 0, [this](TObject*) {
    if (CanFocus()) SetFocus();
    SelectAll();
  });
  RollMenuItem(root, u"-", 0, nullptr);
  RollMenuItem(root, u"Nastaviť zobrazenie", 0, [this](TObject*) { OpenDisplaySettings(); });
  RollMenuItem(root, u"Východiskové nastavenie zobrazenia", 0, [this](TObject*) { RevertToDefaultExtraProperties(); });
  RollMenuItem(root, kRollMenuDetails, 0, [this](TObject*) { OpenRollForDetails(); });
  RollMenuItem(root, u"-", 0, nullptr);
  // The tag, not the caption, is how RollPopupMenuPopup finds this item again.
  RollMenuItem(root, u"Vyčistiť", cRollEditClearItemTag, [this](TObject*) { ClearByUser(); })
      ->SetShortCut(nx_widgets::TextToShortCut(u"Ctrl-del"));
  menu->OnPopup = [this](TObject*) { RollPopupMenuPopup(); };
  // Set through the base, and the ownership is noted afterwards: the edit's own SetPopupMenu would
  // leave fOwnPopupMenu false, and the menu would not be deleted later.
  TNxCustComboEdit::SetPopupMenu(menu);
  fOwnPopupMenu = true;
  UpdateButtonHint();
}

// Decided at each opening, because the read-only state can change while the menu exists.
void TNxCustRollComboEdit::RollPopupMenuPopup() {
  TNxPopupMenu* menu = PopupMenu();
  if (!menu) return;
  nx_widgets::TMenuItem* root = menu->Items();
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Tag() == cRollEditClearItemTag) root->Items(i)->SetVisible(!ReadOnly());
}

void TNxCustRollComboEdit::UpdateButtonHint() {
  fButtonHint = Format(
      u"Pomocou pravého tlačidla myši môžete nastaviť vlastnosti číselníkovej položky.\r\nAktuálny zadávaný údaj je %s.",
      {fTextField});
}

void TNxCustRollComboEdit::SetTextField(const String& AValue) {
  fTextField = AValue;
  UpdateButtonHint();
}

// ---- commands

void TNxCustRollComboEdit::OpenRollForDetails() {
  // Shows the record of the current id without taking a choice from the window: the value, the
  // text and the field are left alone here.
  TRequestParams params = NewRequestParams();
  params->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  params->GetOrCreateParam(dtBoolean, u"_InOtherSlot")->SetAsBoolean(false);
  params->GetOrCreateParam(dtString, u"_ID")->SetAsString(GetDataText());
  params->GetOrCreateParam(dtBoolean, u"_WithoutDecision")->SetAsBoolean(true);
  params->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(AnswerTicket());
  const bool shift = nx_widgets::Application().ShiftState() & nx_widgets::ssShift;
  // Without Shift the command names the record to show: the id "A1" gives "DoShow;A1". With Shift
  // held the command is empty.
  const String command = shift ? String() : u"DoShow;" + GetDataText();
  try {
    ShowRollByCLSID(GetContext(), nx_widgets::GetParentForm(this), fClassID, params.get(), 0, command);
    // The ticket is kept for an answer to come, but fInAsyncRequest is not set here: unless a
    // choice is awaited as well, RollAnswer drops that answer.
    if (params->ParamAsBoolean(u"_AsyncRequest", false)) MarkAnswerOutstanding();
  } catch (const EAbort&) {
    // EAbort goes on to the caller without a message; another Exception ends here in a message
    // box.
    throw;
  } catch (const Exception& e) {
    ShowMessageBoxOk(u"Chyba", e.Message(), mdExclamation, nullptr, true, 0);
  }
}

void TNxCustRollComboEdit::ClearByUser() {
  // Never on a value the user may not change.
  if (ReadOnly()) return;
  // A bound edit is cleared through its field, an unbound one directly. A field the user has no
  // access to is left as it is.
  TField* field = IsDataLinkActive() ? Field() : nullptr;
  if (field && !TFieldHelper::Accessible(field)) return;
  // With the key state forgotten, the next AfterValidation takes the text it finds as the new
  // starting text.
  fTextBeforeKeyDown.clear();
  fWasKeyDown = false;
  if (field) {
    // The field's change comes back through DataChange.
    if (!DataLink()->Edit()) return;
    TFieldHelper::SetProtectedText(field, u"0000000000");
    return;
  }
  // SetDataText keeps the change from being marked for admitting, so Change has to follow and mark
  // it; Admit then finds the mark and calls OnAdmit.
  SetDataText(u"0000000000");
  Change();
  Admit(false);
}

// The dialog is optional: with no factory in the root context, or a service without the dialog's
// interface, the command does nothing.
void TNxCustRollComboEdit::OpenDisplaySettings() {
  auto factory = Supports<INxObjectFactory>(RootAppContext());
  if (!factory) return;
  TIntfPtr<IInterface> service;
  factory->CreateByCLSID(service, kRollDisplaySettingsDialogService);
  if (auto dialog = Supports<INxRollDisplaySettingsDialog>(service)) dialog->Execute(GetContext(), this);
}

// ---- display properties

void TNxCustRollComboEdit::GetExtraProperties(String& ATextField, String& AConnectedControlField, Integer& AWidth,
                                              Integer& AConnectedControlLeft, Integer& AConnectedControlWidth) {
  ATextField = fTextField;
  AConnectedControlField = fConnectedControlField;
  // Sizes are answered at 96 dpi, so they can be stored on one screen and used on another: 150
  // pixels at 144 dpi read as 100. The width is that of the control GetControlForSizing names,
  // which may not be the edit.
  AWidth = CFxDPIScaling::Unscale(GetControlForSizing()->Width());
  AConnectedControlLeft = fConnectedControl ? CFxDPIScaling::Unscale(fConnectedControl->Left()) : 0;
  AConnectedControlWidth = fConnectedControl ? CFxDPIScaling::Unscale(fConnectedControl->Width()) : 0;
}

// The defaults are kept in the screen's pixels (what they were when first changed) and
// answered at 96 dpi, like the current values they are compared with.
void TNxCustRollComboEdit::GetDefaultExtraProperties(String& ATextField, String& AConnectedControlField,
                                                     Integer& AWidth, Integer& AConnectedControlLeft,
                                                     Integer& AConnectedControlWidth) {
  // Nothing has been changed yet, so the present values are the defaults and IsExtraPropertiesSet
  // finds no difference.
  if (!fIsDefaultsFilled) {
    GetExtraProperties(ATextField, AConnectedControlField, AWidth, AConnectedControlLeft, AConnectedControlWidth);
    return;
  }
  ATextField = fDefaultTextField;
  AConnectedControlField = fDefaultConnectedControlField;
  AWidth = CFxDPIScaling::Unscale(fDefaultWidth);
  AConnectedControlLeft = fConnectedControl ? CFxDPIScaling::Unscale(fDefaultConnectedControlLeft) : 0;
  AConnectedControlWidth = fConnectedControl ? CFxDPIScaling::Unscale(fDefaultConnectedControlWidth) : 0;
}

// The sizes come in screen pixels, unlike those GetExtraProperties answers; stored values must be
// scaled first, as SetPackedExtraProperties does.
void TNxCustRollComboEdit::SetExtraProperties(const String& ATextField, const String& AConnectedControlField,
                                              Integer AWidth, Integer AConnectedControlLeft,
                                              Integer AConnectedControlWidth) {
  // Taken once, before the first change. Later calls leave the defaults alone, so reverting goes
  // back to the first state and not to the previous one.
  if (!fIsDefaultsFilled) {
    fDefaultTextField = fTextField;
    fDefaultConnectedControlField = fConnectedControlField;
    fDefaultWidth = GetControlForSizing()->Width();
    fDefaultConnectedControlLeft = fConnectedControl ? fConnectedControl->Left() : 0;
    fDefaultConnectedControlWidth = fConnectedControl ? fConnectedControl->Width() : 0;
    fIsDefaultsFilled = true;
  }
  SetTextField(ATextField);
  SetConnectedControlField(AConnectedControlField);
  GetControlForSizing()->SetWidth(AWidth);
  if (fConnectedControl) {
    fConnectedControl->SetLeft(AConnectedControlLeft);
    fConnectedControl->SetWidth(AConnectedControlWidth);
  }
  // Without a class there is nothing to look up, and CheckClassID would raise an error outside the
  // designer.
  if (fClassID != TGUID()) {
    // The edit and the connected control show the new fields.
    const String value = GetDataText();
    // SetDataTextEx does nothing when the id is unchanged, so the id is emptied first and the
    // second call then looks it up with the new text field.
    SetDataText(String());
    SetDataText(value);
  }
  // Whether the edit is protected depends on the text field, which has just changed. The state
  // asked for is passed, not the one in effect, which may come from the old field's protection.
  SetReadOnly(fBaseReadOnly);
}

void TNxCustRollComboEdit::RevertToDefaultExtraProperties() {
  // The flag must still be set during this call: the arguments refer to the default members
  // themselves, which would otherwise be filled anew. Cleared afterwards, it lets the next change
  // take fresh defaults.
  if (fIsDefaultsFilled)
    SetExtraProperties(fDefaultTextField, fDefaultConnectedControlField, fDefaultWidth, fDefaultConnectedControlLeft,
                       fDefaultConnectedControlWidth);
  fIsDefaultsFilled = false;
}

bool TNxCustRollComboEdit::IsExtraPropertiesSet() {
  String text, connected, defaultText, defaultConnected;
  Integer width = 0, left = 0, width2 = 0, defaultWidth = 0, defaultLeft = 0, defaultWidth2 = 0;
  GetExtraProperties(text, connected, width, left, width2);
  GetDefaultExtraProperties(defaultText, defaultConnected, defaultWidth, defaultLeft, defaultWidth2);
  return text != defaultText || connected != defaultConnected || width != defaultWidth || left != defaultLeft ||
         width2 != defaultWidth2;
}

// Five parts in a set order, for example "Name;Code;100;200;50". Nothing is escaped, so the field
// names must hold no semicolon.
String TNxCustRollComboEdit::GetPackedExtraProperties() {
  String text, connected;
  Integer width = 0, left = 0, width2 = 0;
  GetExtraProperties(text, connected, width, left, width2);
  return text + u";" + connected + u";" + IntToStr(width) + u";" + IntToStr(left) + u";" + IntToStr(width2);
}

// Takes the parts off in the order GetPackedExtraProperties wrote them. A width that is not
// positive becomes 30, a left or second width 0, all at 96 dpi and scaled to the screen before
// they are set.
void TNxCustRollComboEdit::SetPackedExtraProperties(const String& AProperties) {
  String rest = AProperties;
  const String text = ZUDString::TrapStr(rest, u';');
  const String connected = ZUDString::TrapStr(rest, u';');
  const Integer width = RollPackedNumber(ZUDString::TrapStr(rest, u';'), 30);
  const Integer left = RollPackedNumber(ZUDString::TrapStr(rest, u';'), 0);
  const Integer width2 = RollPackedNumber(ZUDString::TrapStr(rest, u';'), 0);
  SetExtraProperties(text, connected, CFxDPIScaling::Scale(width), CFxDPIScaling::Scale(left),
                     CFxDPIScaling::Scale(width2));
}

// ---- the walkers

namespace {

// The path with a backslash after it (the keys are the same on every system: not a file
// path); an empty path becomes "\".
String RollEditKeyPath(const String& APath) {
  return !APath.empty() && APath.back() == u'\\' ? APath : APath + u"\\";
}

// Every roll edit under AControl with its key: the path of the containers' names and its own.
void WalkRollComboEdits(nx_widgets::TControl* AControl, const String& APath,
                        const std::function<void(TNxCustRollComboEdit&, const String&)>& AVisit) {
  // An edit is visited and not searched further. With an empty start path, an edit Ed on a panel
  // Pan of a form Main gets the key "\Main\Pan\Ed".
  if (auto* edit = dynamic_cast<TNxCustRollComboEdit*>(AControl)) {
    AVisit(*edit, RollEditKeyPath(APath) + edit->Name());
    return;
  }
  // Only windowed controls hold others.
  auto* container = dynamic_cast<nx_widgets::TWinControl*>(AControl);
  if (!container) return;
  // The names make up the key, so renaming a container or an edit cuts it off from what was stored
  // under the old key.
  const String path = RollEditKeyPath(APath) + AControl->Name();
  for (int i = 0; i < container->ControlCount(); ++i)
    if (auto* child = dynamic_cast<nx_widgets::TWinControl*>(container->Controls(i)))
      WalkRollComboEdits(child, path, AVisit);
}

}  // namespace

// Writes an entry just for edits that differ from their defaults. Entries already in AParam are
// not removed here.
void SaveRollComboEditExtraProperties(TNxParameter* AParam, nx_widgets::TControl* AControl, const String& APath) {
  if (!AParam || !AControl) return;
  WalkRollComboEdits(AControl, APath, [AParam](TNxCustRollComboEdit& AEdit, const String& AKey) {
    if (AEdit.IsExtraPropertiesSet())
      AParam->AsList()->New<TNxStringParameter>(AKey)->SetAsString(AEdit.GetPackedExtraProperties());
  });
}

// The control and the path must be those used for saving, or the keys do not match. An edit
// without an entry keeps its present properties.
void LoadRollComboEditExtraProperties(TNxParameter* AParam, nx_widgets::TControl* AControl, const String& APath) {
  TNxParameters* list = AParam ? AParam->AsList() : nullptr;
  if (!list || !AControl) return;
  WalkRollComboEdits(AControl, APath, [list](TNxCustRollComboEdit& AEdit, const String& AKey) {
    if (list->ParamExist(AKey)) AEdit.SetPackedExtraProperties(list->ParamByName(AKey)->GetAsString());
  });
}

}  // namespace nx_nvcl
