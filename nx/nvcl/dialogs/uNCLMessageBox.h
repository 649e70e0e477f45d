// The framework's own message box. TNCLMessageBoxForm is built entirely in code: an icon and
// the word-wrapped message on a white client panel (in a scroll box when the text is taller
// than the screen), a bottom row of standard buttons, an optional "Viac" button that reveals
// an additional text, and a small copy button that puts the whole box on the clipboard
// (also Ctrl+C). NCLMessageBox is the service every visual part calls: it asks whether
// windows may be shown, beeps, builds the box on the main thread and shows it modally over a
// parent form through NCLDialog, answering the modal result.
//
// While the box is shown, wait windows started on the showing thread write into its title
// (the box's own dialog board); the board that was current comes back when it closes.
#pragma once

#include "nx/nvcl/base/ZUDMessageBox.h"
#include "nx/nvcl/services/iGUIServicesACe.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "platform/graphics/Pictures.h"

#include <memory>
#include <vector>

namespace nx_widgets {
class TScrollBox;
}

namespace nx_nvcl {

class TNCLPanel;
class TNCLButton;
class TNCLLabel;
class TNCLImage;

using TMsgDlgType = ZUDMessageBox::TMsgDlgType;
using TMsgDlgButtons = ZUDMessageBox::TMsgDlgButtons;
using TMsgDlgParam = ZUDMessageBox::TMsgDlgParam;
using TMsgDlgParams = ZUDMessageBox::TMsgDlgParams;

// The button kinds, in the platform's order.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// The modal result of a button kind (0 for Help) and its caption.
int MessageBoxButtonResult(TMsgDlgBtn AButton);
String MessageBoxButtonCaption(TMsgDlgBtn AButton);
// The buttons of a set, left to right; Help appended with mdpHelp.
std::vector<TMsgDlgBtn> MessageBoxButtonList(TMsgDlgButtons AButtons, TMsgDlgParams AParams);
// The system beep of a type (16 hand, 48 exclamation, 64 asterisk): always when AWithBeep,
// otherwise for every type but mdConfirm.
void MessageBoxBeep(TMsgDlgType AType, bool AWithBeep);
// AText without one line break at its end (CR LF, else CR, else LF).
String TrimLastLineBreak(const String& AText);

// The box's private messages: redraw the whole window at once; take over the wait board.
constexpr Cardinal NCLM_MSGBOXREPAINT = 0x4429;
constexpr Cardinal NCLM_MSGBOXWAITBOARD = 0x442E;

// Layout constants, pixels at 96 dpi (scaled before use).
struct TNCLMessageBoxLayout {
  static constexpr int MaxClientWidth = 482;
  static constexpr int Margin = 25;
  static constexpr int IconGap = 10;
  static constexpr int RightReserve = 40;
  static constexpr int InitialClientWidth = 140;
  static constexpr int MinTopHeight = 82;
  static constexpr int CopyButtonSize = 25;
};

// The copy button: a flat speed button with its hint (the window layer shows no hint
// windows; the hint is kept for when it does).
class TNCLMessageBoxCopyButton : public TNCLSpeedButton {
 public:
  using TNCLSpeedButton::TNCLSpeedButton;
  String Hint;
  bool ShowHint = false;
};

class TNCLMessageBoxForm
    : public TNxIntfControl<TNCLForm, INxOverSplashForm, INxShowTopMostForm, INxShowWithoutPopupForm> {
 public:
  // Create with NxCreate: the box is built in AfterConstruction, so that the controls of a
  // descendant (its CreateControls) take part.
  TNCLMessageBoxForm(const String& ACaption, const String& AText, const String& AAdvancedText, TMsgDlgType AType,
                     TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, int AHelpContext);
  ~TNCLMessageBoxForm() override;
  void AfterConstruction() override;

  // The icon of a type: the 32 x 32 picture of the list "MessageBoxTypeImages" on fuchsia,
  // transparent (the window layer has no system icons: the style's pictures stand for them).
  static std::unique_ptr<nx_graphics::TGraphic> CreateIcon(TMsgDlgType AType);

  // OnShow: posts NCLM_MSGBOXWAITBOARD to the box.
  void SetWaitWinBoard();

  virtual int GetBottomHeight();
  virtual void CreateControls();
  virtual void CreateAdvancedButton(int AIndex);
  virtual String GetCopyText();

  // INxShowTopMostForm, INxShowWithoutPopupForm
  bool GetTopMostForm() override { return fTopMostForm; }
  void SetTopMostForm(bool AValue) override;
  bool GetWithoutPopupForm() override { return fWithoutPopupForm; }
  void SetWithoutPopupForm(bool AValue) override;

  TNCLPanel* BottomPanel() const { return FBottomPanel; }
  TNCLPanel* ClientPanel() const { return FClientPanel; }
  TNCLPanel* ButtonsLeftPanel() const { return FButtonsLeftPanel; }
  TNCLImage* Image() const { return FImage; }
  TNCLLabel* MessageLabel() const { return FLabel; }
  TNCLMessageBoxCopyButton* CopyButton() const { return FBtnCtrlC; }
  TNCLButton* HelpButton() const { return FButtonHelp; }
  nx_widgets::TScrollBox* ScrollBox() const { return FScrollBox; }
  const std::vector<TMsgDlgBtn>& Buttons() const { return FButtons; }
  TMsgDlgBtn DefaultButton() const { return FDefaultButton; }
  bool DisableExitButton() const { return FDisableExitButton; }
  TMsgDlgParams Params() const { return FParams; }
  int HelpContext() const { return fHelpContext; }
  // The button of display position AIndex ("btn<AIndex>"); nil past the end.
  TNCLButton* ButtonAt(int AIndex) const;

 protected:
  void CreateParams(nx_widgets::TWindowParams& AParams) override;
  void WndProc(TMessage& AMessage) override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  // Lays the box out for the label's text (again after "Viac").
  void AdjustLayout();
  // Puts AText on the clipboard; a busy clipboard is told in the system box.
  void CopyTextToClipboard(const String& AText);

  TNCLPanel* FBottomPanel = nullptr;
  TNCLPanel* FClientPanel = nullptr;
  TNCLPanel* FButtonsLeftPanel = nullptr;
  TNCLImage* FImage = nullptr;
  TNCLLabel* FLabel = nullptr;
  TNCLMessageBoxCopyButton* FBtnCtrlC = nullptr;
  TNCLButton* FButtonHelp = nullptr;
  TNCLButton* FAdvancedButton = nullptr;
  nx_widgets::TScrollBox* FScrollBox = nullptr;
  std::vector<TNCLButton*> FButtonControls;

 private:
  void InitMessageBox();
  // The box's keys, seen before its controls: Alt+F4, Escape, Ctrl+C, Left and Right. True
  // when used.
  bool BoxKey(Word AKey, nx_widgets::TShiftState AShift);
  // The buttons of the bottom row that can take the focus, in their order.
  std::vector<TNCLButton*> ButtonRow() const;
  void SetDisableExitButton(bool AValue) { FDisableExitButton = AValue; }
  void Activated();
  void ShowAdvancedText();
  int GetCaptionWidth();
  void FitToWorkArea();
  void SetClientSize(int AWidth, int AHeight);

  bool fWithoutPopupForm = false;
  bool fTopMostForm = false;
  bool FDisableExitButton = false;
  std::vector<TMsgDlgBtn> FButtons;
  std::unique_ptr<nx_graphics::TGraphic> FIcon;
  String FCaption;
  String FText;
  String FAdvancedText;
  TMsgDlgType FType;
  TMsgDlgButtons FButtonSet;
  int FDefault;
  TMsgDlgBtn FDefaultButton = mbYes;
  TMsgDlgParams FParams = 0;
  int fHelpContext = 0;
  TIntfPtr<INxWaitWinBoard> fWaitWinBoard;
  TIntfPtr<INxWaitWinBoard> fOldWaitWinBoard;
  bool fBoardTaken = false;
};

// The message-box service (class methods only). ADefault is the 1-based position of the
// default button (0 or past the end: Yes when the set has it). AParentForm may be nil, a
// form or a parent sentinel.
class NCLMessageBox {
 public:
  NCLMessageBox() = delete;

  static int Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                  int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm, int AHelpContext);
  // The same, shown through a parent-form object (its ShowModalOnMe).
  static int Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                  int ADefault, TMsgDlgParams AParams, const TIntfPtr<INxParentForm>& AParentForm, bool AWithBeep,
                  int AHelpContext);
  static int ShowFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                     TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep,
                     TCustomForm* AParentForm, int AHelpContext);
  static void ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType, bool AWithBeep,
                          TCustomForm* AParentForm, int AHelpContext);
  static void ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType,
                          const TIntfPtr<INxParentForm>& AParentForm, bool AWithBeep, int AHelpContext);
  // An information box captioned with the application's title.
  static void ShowSimpleMessage(const String& AText, TCustomForm* AParentForm);
  static std::unique_ptr<nx_graphics::TGraphic> CreateIcon(TMsgDlgType AType) {
    return TNCLMessageBoxForm::CreateIcon(AType);
  }

 private:
  static int InternalShow(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm,
                          const TIntfPtr<INxParentForm>& AParentFormIntf, int AHelpContext);
};

}  // namespace nx_nvcl
