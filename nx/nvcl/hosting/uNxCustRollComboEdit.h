// The roll combo edit: the edit with which a user picks one record, or several, from a roll
// (the host's named browse list of the records of one class).
//
// The edit keeps the data text (what is stored: the record's object id, several joined by
// ";" in multi-choice mode) apart from the edit text (what is shown: by default the record's
// "Code"). Typed text becomes a record by asking the roll: on Enter or when the edit is left,
// a text the roll's exact search accepts takes that record, any other clears the value. The
// button opens the roll's window for a full search (ShowRollByCLSID); a window docked into
// the host answers later with NXM_ROLLANSWER through the request messenger. A second field
// of the record can be shown in a connected control's caption. While the user types, the
// roll's suggestions show in a drop-down list after a pause ("DelayToShowWhisperer",
// 600 ms), and in multi-choice mode tokens complete inline. The context menu (opened by the
// right button, at the mouse) copies, selects, opens the roll for details and clears; the
// display properties (which fields show, widths) pack into one text that the modal dialogs
// store under "RollComboEdits".
#pragma once

#include "nx/nvcl/hosting/iNxCustRollComboEdit.h"
#include "nx/nvcl/edits/uNxCustComboEdit.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/nvcl/services/uNxWhispererTimer.h"
#include "nx/zud/runtime/iProfiler.h"

namespace nx_nvcl {


using TNxGetDataTextEvent = std::function<String(TObject* Sender, const String& ADataText)>;
using TEventRoll = std::function<void(TObject* Sender, const TIntfPtr<INxRoll>& ARoll)>;
using TNxAdmitEvent = std::function<void(TObject* Sender, bool AResult)>;
using TNxGetControlForSizingEvent = std::function<nx_widgets::TControl*()>;

// The item tag of the clear item, shown only on an editable edit.
inline constexpr NativeInt cRollEditClearItemTag = 100;

class TNxCustRollComboEdit : public TNxCustComboEdit {
 public:
  explicit TNxCustRollComboEdit(TComponent* AOwner);
  ~TNxCustRollComboEdit() override;

  // ---- the roll
  TIntfPtr<INxRoll> GetRoll();
  void DropRoll();
  const TGUID& ClassID() const { return fClassID; }
  Integer SecurityMask() const { return fSecurityMask; }

  // ---- the value
  String GetDataText();
  void SetDataText(const String& AValue);
  bool SetDataTextEx(const String& AValue, bool AForce) override;
  bool RollValidate(TNxValidate AType);
  bool ValidateWithAlert(const String& AFieldDescription, const String& AWholeText);
  // The data text is no real object id.
  bool IsEmpty();
  void Prefill();
  nx_widgets::TControl* GetControlForSizing();
  bool InAsyncRequest() const { return fInAsyncRequest; }
  bool DataTextChanged() const { return fDataTextChanged; }

  // ---- properties
  const String& TextField() const { return fTextField; }
  void SetTextField(const String& AValue);
  nx_widgets::TControl* ConnectedControl() const { return fConnectedControl; }
  void SetConnectedControl(nx_widgets::TControl* AValue);
  const String& ConnectedControlField() const { return fConnectedControlField; }
  void SetConnectedControlField(const String& AValue) { fConnectedControlField = AValue; }
  TStrings* Parameters() const { return fParameters; }
  void SetParameters(const TStrings* AValue);
  TNxPrefillingMethod Prefilling() { return GetPrefilling(); }
  bool MultiChoice() { return GetMultiChoice(); }
  bool ReadOnly() const { return TNCLCustEdit::ReadOnly(); }
  void SetReadOnly(bool AValue);
  bool Whisperer() const { return fWhisperer; }
  void SetWhisperer(bool AValue);
  // The button's hint, naming the field the edit shows.
  const String& ButtonHint() const { return fButtonHint; }
  // The context menu (made when the roll is first obtained, unless one is set).
  // The context menu, the roll's own once the roll brought it.
  TNxPopupMenu* PopupMenu() const;
  void SetPopupMenu(TNxPopupMenu* AValue);

  TNxAdmitEvent OnAdmit;
  TEventValidate OnAfterValidate;
  TEventValidate OnBeforeValidate;
  TEventRoll OnAfterLoadRoll;
  TNxGetDataTextEvent OnGetDataText;
  TNxGetControlForSizingEvent OnGetControlForSizing;

  // ---- display properties (sizes in pixels of the screen unless said otherwise)
  // The current values; the numbers at 96 dpi.
  void GetExtraProperties(String& ATextField, String& AConnectedControlField, Integer& AWidth,
                          Integer& AConnectedControlLeft, Integer& AConnectedControlWidth);
  void GetDefaultExtraProperties(String& ATextField, String& AConnectedControlField, Integer& AWidth,
                                 Integer& AConnectedControlLeft, Integer& AConnectedControlWidth);
  void SetExtraProperties(const String& ATextField, const String& AConnectedControlField, Integer AWidth,
                          Integer AConnectedControlLeft, Integer AConnectedControlWidth);
  void RevertToDefaultExtraProperties();
  bool IsExtraPropertiesSet();
  // "TextField;ConnectedControlField;Width;Left;Width2" at 96 dpi.
  String GetPackedExtraProperties();
  // A width that is no positive integer becomes 30, a left or second width 0.
  void SetPackedExtraProperties(const String& AProperties);

  // ---- commands
  // The roll in its own window at the chosen record (Shift held: no site command).
  void OpenRollForDetails();
  // Ctrl+Del and the menu's last item: the null id into the value. Refused (silently) on a
  // read-only edit or one whose field is not accessible.
  void ClearByUser();
  void OpenDisplaySettings();

  // ---- hooks of the edit and the combo edit
  void AdmitChange() override;
  bool FindFirstValid(const String& AText) override;
  void ChangeEditText(const String& AText) override;
  void ClearValue() override;
  String GetCompletionToken(const String& AText, int ACaret, int& AStart, int& ALength, bool& AHandled) override;
  bool UseWhisperer() override { return !GetMultiChoice(); }
  void ShowWhisperer() override;
  bool LookUpByID(const String& AID, bool AForce) override;
  void BeforeExit() override;
  TNCLPopupWindow* CreatePopupWindow() override;
  bool CanApplyPopupValue() override { return true; }
  void ApplyPopupValue() override;
  bool AcceptOnFocusLoss() override { return true; }
  bool HasPendingPopupValue() override;
  void EditButtonClick() override;
  void ButtonClick() override {}
  void DataChange() override;
  void UpdateData() override;
  void DataFieldChanged() override;
  void CorrectDataProtectionAccessible() override { SetReadOnly(fBaseReadOnly); }
  void WndProc(TMessage& AMessage) override;

  // ---- own virtual steps, in their fixed order
  virtual void CheckClassID();
  virtual void SetRequestParams(TNxParameters* AParams, TNxValidate AType);
  virtual void PrepareWhispererParams(TNxParameters* AParams, TNxValidate AType) {}
  virtual void FillParams(TNxParameters* AParams, const String& AID, const String& AText, TNxValidate AType);
  virtual void ApplyValidationResult(TNxParameters* AParams);
  virtual void DoAfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType);
  virtual void DoBeforeValidate(bool AResult, TNxParameters* AParams, TNxValidate AType);
  virtual TNxPrefillingMethod GetPrefilling() { return fPrefilling; }
  virtual bool GetMultiChoice() { return fMultiChoice; }
  virtual bool GetForcedField() { return fForcedField; }
  virtual bool AdmitOnValidatedChange() { return false; }
  virtual bool ShowRollForValidation(TNxParameters* AParams);

  // The text of one field of the record whose id is the data text.
  String GetFieldText(const String& AFieldName);
  // The typed text checked by the roll's exact search; a text it refuses clears the value.
  bool CorrectDataText();
  // The pending change told to OnAdmit (and a bound record written first).
  void Admit(bool AResult);
  // A full search in the roll window.
  bool ValidateByRollWindow();
  // The roll's suggestions for the edit text into the list.
  void RefreshWhisperer();
  void StartChangeTimer();
  void StopChangeTimer();
  // The current pause's timer; nil when none runs.
  nx_widgets::TTimer* ChangeTimer() const { return fChangeTimer.Timer(); }
  void SetTextToEdit(TObject* Sender, const String& AText);

 protected:
  // What descendants set.
  void SetClassID(const TGUID& AValue) { fClassID = AValue; }
  void SetSecurityMask(Integer AValue);
  void SetPrefilling(TNxPrefillingMethod AValue) { fPrefilling = AValue; }
  void SetForcedField(bool AValue) { fForcedField = AValue; }
  void SetMultiChoice(bool AValue) { fMultiChoice = AValue; }
  void SetDisableRollPopupMenu(bool AValue) { fDisableRollPopupMenu = AValue; }

  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // The edit is going: no suggestion list is made any more.
  void BeforeDestruction() override;
  void Change() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // The edit's own handling of the character first (OnKeyPress among it); in multi-choice
  // mode a comma it would put over a proposed completion accepts the completion instead and
  // is swallowed.
  void KeyPress(WideChar& AKey) override;
  bool InsertUserText(const String& AText) override;

  void LoadRoll(const TGUID& AClassID, Integer AMask);
  void AfterValidation(TNxValidate AType, TNxParameters* AParams, bool AResult);
  void StoreToField();
  void UpdateConnectedControl(bool AClear);
  bool FindPartial(const String& AText);
  bool FindExactTokens(const String& AText);
  void ConfigureWhisperer();
  // A "," after the text (nothing completed by it), the caret at the end.
  void AppendTokenSeparator();
  void ProcessChangeTimer();
  // The answer of a docked roll window.
  void RollAnswer(TMessage& AMessage);
  TIntfPtr<INxBusinessObject> WhispererDataObject();
  void CreateRollPopupMenu();
  void RollPopupMenuPopup();
  void UpdateButtonHint();
  // The parameter tree of one request, freed with the scope.
  struct TParamsFree {
    void operator()(TNxParameters* AParams) const { TObject::Free(AParams); }
  };
  using TRequestParams = std::unique_ptr<TNxParameters, TParamsFree>;
  static TRequestParams NewRequestParams();
  // SetRequestParams with the flags that tell descendants which validation runs.
  void FillRequestParams(TNxParameters* AParams, TNxValidate AType);

  TIntfPtr<INxRoll> fRoll;
  Integer fSecurityMask = 0;
  String fTextField = u"Code";
  TStrings* fParameters = nullptr;
  nx_widgets::TControl* fConnectedControl = nullptr;
  String fConnectedControlField;
  bool fChangeAdmited = false;
  bool fDisableAdmiting = false;
  String fDataText;
  bool fMultiChoice = false;
  TNxPrefillingMethod fPrefilling = pmNone;
  bool fForcedField = false;
  TGUID fClassID{};
  bool fInAsyncRequest = false;
  bool fDoSetParamsEvent = false;
  TNxValidate fHackType = vkFindExact;
  String fDataTextForActualConnectedControlText;
  String fActualConnectedControlText;
  bool fCorrectingDataText = false;
  bool fDisableRollPopupMenu = false;
  bool fIsDefaultsFilled = false;
  String fDefaultTextField;
  String fDefaultConnectedControlField;
  Integer fDefaultWidth = 0;
  Integer fDefaultConnectedControlLeft = 0;
  Integer fDefaultConnectedControlWidth = 0;
  String fTempText;
  bool fTextChanging = false;
  // KeyPress is handling a typed comma (multi-choice), and the comma accepted a completion.
  bool fCommaTyped = false;
  bool fCommaAccepted = false;
  bool fBaseReadOnly = false;
  bool fDataTextChanged = false;
  bool fWhisperer = true;
  TNxWhispererTimer fChangeTimer{[this] { ProcessChangeTimer(); }};
  TIntfPtr<INxProfiler> fProfiler;

 private:
  bool fGoing = false;
  bool fOwnPopupMenu = false;
  String fButtonHint;
  // The receiver a docked roll window answers: the edit's ticket (not the edit, which may
  // be gone by the time the answer comes).
  TObject* AnswerTicket();
  // An answer to the ticket is outstanding: it outlives the edit until the answer comes.
  void MarkAnswerOutstanding();
};

// The display properties of the roll edits of a form, stored as string members of AParam's
// list named by the path of the containers' names and the edit's name.
void SaveRollComboEditExtraProperties(TNxParameter* AParam, nx_widgets::TControl* AControl, const String& APath);
void LoadRollComboEditExtraProperties(TNxParameter* AParam, nx_widgets::TControl* AControl, const String& APath);

}  // namespace nx_nvcl
