// The small dialogs of choosing and confirming.
//
// The choice dialog (TChoiceDialogForm, shown by choice_dialogs::ShowChoiceDialog) asks the
// user to pick one of several texts by radio buttons, with an optional hint line per choice
// below them; empty texts are left out and the answer is the index among the texts given.
// The multi-action shows it through the routine the program installs (SetChoiceDialog of
// uNCLMultiAction); InstallChoiceDialog installs this one.
//
// The confirmation dialog is the framework's message box with Yes, No and Cancel and two
// check boxes, "&Platí pre všetky" (the answer holds for the rest of a batch) and
// "Varovanie vypísať až na &konci operácie" (warnings at the end). TNxAutoConfirmationMaster
// drives a batch (deleting many records, say): each kind of confirmation is asked once when
// the user ticks the first box, the errors of the batch are collected and shown at its end
// in a result box.
#pragma once

#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"

#include <memory>
#include <vector>

namespace nx_nvcl {

class TNCLPanel;
class TNCLButton;
class TNCLLabel;
class TNxRadioGroup;
class TNxPanel;
class TNxCheckBox;
class TNxMemo;

class TChoiceDialogForm : public TNCLForm {
 public:
  explicit TChoiceDialogForm(TComponent* AOwner);

  TNCLPanel* pnClient = nullptr;
  TNxRadioGroup* rgChoices = nullptr;
  TNCLPanel* pnAllBottom = nullptr;
  TNCLPanel* pnInfo = nullptr;
  TNCLLabel* lblInfo = nullptr;
  TNCLPanel* pnBottom = nullptr;
  TNCLPanel* pnButtons = nullptr;
  TNCLButton* btnOK = nullptr;
  TNCLButton* btnCancel = nullptr;
  TNCLPanel* pnHelp = nullptr;
  TNCLButton* btnHelp = nullptr;

  int HelpContext() const { return fHelpContext; }
  void SetHelpContext(int AValue) { fHelpContext = AValue; }
  TStringList& Hints() { return *fHints; }
  // The hint of a choice into the info label: line 0 for AIndex < 0, line AIndex when it
  // exists, else the last line. No hints, or an empty one, leave the label as it is.
  void SetHintIndex(int AIndex);

 protected:
  void CreateParams(nx_widgets::TWindowParams& AParams) override;

 private:
  void btnOKClick();
  void rgChoicesClick();

  int fHelpContext = 0;
  std::unique_ptr<TStringList> fHints;
};

namespace choice_dialogs {

// Shows the choice dialog modally over AParentForm (nil, a form or a parent sentinel) and
// answers the index in AItems of the chosen text, -1 when cancelled or when there is nothing
// to choose. ADefault names the text preselected (the first shown when it names an empty
// one); AHints holds one hint per shown choice, a line each. AHelpContext < 1 hides Help.
int ShowChoiceDialog(TCustomForm* AParentForm, const String& ACaption, const std::vector<String>& AItems,
                     int ADefault, int AHelpContext, const String& AHints);

// Makes ShowChoiceDialog the dialog of the multi-actions; answers the one it replaced.
TNCLChoiceDialog InstallChoiceDialog();

}  // namespace choice_dialogs

// The answer of one kind of confirmation within a batch.
struct TNxAutoConfirmationRec {
  int Result = 0;  // the modal result given
  bool ApplyToAll = false;
  bool WarnAtEnd = false;
};

class TNxConfirmationMessageForm : public TNCLMessageBoxForm {
 public:
  using TNCLMessageBoxForm::TNCLMessageBoxForm;

  TNxCheckBox* CheckBoxAllInOne() const { return FCheckBoxAllInOne; }
  TNxCheckBox* CheckBoxWarnAtEnd() const { return FCheckBoxWarnAtEnd; }
  TNxPanel* BottomControlsPanel() const { return FBottomControlsPanel; }

  int GetBottomHeight() override;
  void CreateControls() override;

 private:
  TNxPanel* FBottomControlsPanel = nullptr;
  TNxCheckBox* FCheckBoxAllInOne = nullptr;
  TNxCheckBox* FCheckBoxWarnAtEnd = nullptr;
};

class TNxConfirmationResultMessageForm : public TNCLMessageBoxForm {
 public:
  using TNCLMessageBoxForm::TNCLMessageBoxForm;
  // The box at its own size (600 x 500 at 96 dpi, scaled), whatever its message.
  void AfterConstruction() override;

  TNCLLabel* ResultLabel() const { return FResultLabel; }
  TNCLLabel* WarningsLabel() const { return FWarningsLabel; }
  TNxMemo* WarningsMemo() const { return FWarningsMemo; }
  // The label's text; the warnings label moves below it.
  void SetResultText(const String& AText);

  void CreateControls() override;

 private:
  TNxPanel* FControlsPanel = nullptr;
  TNxPanel* FMemoPanel = nullptr;
  TNCLLabel* FResultLabel = nullptr;
  TNCLLabel* FWarningsLabel = nullptr;
  TNxMemo* FWarningsMemo = nullptr;
};

extern const char16_t* const SConfirmationApplyToAll;  // "&Platí pre všetky"
extern const char16_t* const SConfirmationWarnAtEnd;   // "Varovanie vypísať až na &konci operácie"
extern const char16_t* const SConfirmationErrors;      // "Chyby, ktoré nastali počas operácie:"

// Asks a confirmation with Yes, No and Cancel (6, 7, 2). With ARec given and its ApplyToAll
// set, its Result (when not 0) is answered without asking; otherwise the answer and the check
// boxes go into ARec unless the user cancelled. AOnShowDialog runs (with a nil sender) just
// before the box is made. The calling thread's wait windows pause while the box is shown.
int ShowConfirmationDialog(TCustomForm* AParentForm, const String& ACaption, const String& AText, int ADefault,
                           TNxAutoConfirmationRec* ARec, const TNotifyEvent& AOnShowDialog, bool AShowWarnAtEnd);

class TNxAutoConfirmationMaster : public TObject {
 public:
  explicit TNxAutoConfirmationMaster(bool AStarted);
  ~TNxAutoConfirmationMaster() override;

  // A new batch: remembered answers and errors cleared; with both texts a wait window is
  // shown at once until Stop (in place of the one a batch started before still shows).
  void Start(const String& AWaitWinCaption, const String& AWaitWinText);
  void Stop();
  void Update();

  // Asks the confirmation of kind AType (the null GUID: the kind is the description without
  // its double-quoted parts) once per batch when the user answers it for all.
  int ShowDialog(TCustomForm* AParentForm, const String& ACaption, const String& ADescription, int ADefault,
                 const TGUID& AType, const TNotifyEvent& AOnShowDialog);
  int ShowDialog(TCustomForm* AParentForm, const String& ACaption, const String& ADescription, int ADefault,
                 const TNotifyEvent& AOnShowDialog);
  // The collected errors under AResultText in the result box; without errors only a simple
  // message with AResultText.
  void ShowResultDialog(TCustomForm* AParentForm, const String& ACaption, const String& AResultText);
  void AddErrorMsg(const String& AMsg);
  void AddConvertedError(const std::exception& E, const String& AObjectDesc);

  const std::vector<String>& ErrorMessages() const { return FErrorMsgList; }
  bool Started() const { return FStarted; }
  bool AllowWarnAtEnd() const { return FAllowWarnAtEnd; }
  void SetAllowWarnAtEnd(bool AValue) { FAllowWarnAtEnd = AValue; }
  bool WarnAtEnd() const { return FWarnAtEnd; }
  void SetWarnAtEnd(bool AValue) { FWarnAtEnd = AValue; }

 private:
  struct TItem {
    TGUID ConfirmationType;
    String ConfirmationMessage;
    TNxAutoConfirmationRec Rec;
  };
  TItem& FindOrAddItem(const TGUID& AType, const String& AKey);

  std::vector<std::unique_ptr<TItem>> FItems;
  bool FWait = false;
  bool FStarted = false;
  std::vector<String> FErrorMsgList;
  bool FAllowWarnAtEnd = false;
  bool FWarnAtEnd = false;
};

}  // namespace nx_nvcl
