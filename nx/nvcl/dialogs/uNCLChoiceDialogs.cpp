/*
 * Builds and runs the modal dialogs for picking one of several texts and for confirming the steps
 * of a batch, and gathers the batch's errors for a closing report. A form is created only after
 * the check that windows may be shown, then filled, shown through ShowModalDialog and freed by a
 * guard on the way out. TNxAutoConfirmationMaster keeps one record per kind of question between
 * calls and hands it to ShowConfirmationDialog, which may answer from it without showing a box.
 * Start and Stop frame a batch, and both drop the remembered answers.
 */
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/dialogs/uNCLDialogParts.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/zud/runtime/uError.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/text/Collation.h"

#include <algorithm>
#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;

const char16_t* const SConfirmationApplyToAll = u"&Platí pre všetky";
const char16_t* const SConfirmationWarnAtEnd = u"Varovanie vypísať až na &konci operácie";
const char16_t* const SConfirmationErrors = u"Chyby, ktoré nastali počas operácie:";

namespace {

// The size of a single-line text in AFont, as a canvas of the control measures it.
nx_graphics::TSize ChoiceDialogTextExtent(const nx_graphics::TFont& AFont, const String& AText) {
  // Measuring needs a canvas with the font set but draws nothing, so a surface of one pixel is
  // enough.
  nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = AFont;
  return canvas.TextExtent(AText);
}

TNCLButton* NewChoiceDialogButton(TComponent* AOwner, const char16_t* AName, const char16_t* ACaption,
                                  TWinControl* AParent, int ALeft) {
  auto* button = new TNCLButton(AOwner);
  button->SetName(AName);
  button->SetParent(AParent);
  // Top 4 and height 25 centre the button in a button panel 33 high: 4 + 25 + 4.
  button->SetBounds(ALeft, 4, 75, 25);
  button->SetCaption(ACaption);
  return button;
}

// The work area of the monitor that holds APoint; the screen (the primary monitor's bounds)
// when none holds it.
TRect ChoiceDialogArea(TPoint APoint) {
  const std::vector<TMonitorInfo> monitors = Application().Monitors();
  for (const TMonitorInfo& m : monitors)
    if (APoint.X >= m.Bounds.Left && APoint.X < m.Bounds.Right && APoint.Y >= m.Bounds.Top &&
        APoint.Y < m.Bounds.Bottom)
      return m.WorkArea;
  for (const TMonitorInfo& m : monitors)
    if (m.Primary) return m.Bounds;
  // With no primary monitor the first one listed is used; with no monitors at all the rectangle is
  // empty.
  return monitors.empty() ? TRect{} : monitors.front().Bounds;
}

void CheckChoiceDialogsCanShow(const String& AWindowInfo) {
  // When the root context has no interactive extension, nothing is checked and the caller goes on.
  if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext()))
    interactive->CheckCanShowWindow(AWindowInfo, nullptr);
}

// The message box's own check, with its window text.
void CheckConfirmationCanShow(const String& ACaption, const String& AText) {
  // The third argument is empty, so caption "Delete" and text "Really?" give "Delete: Really?"
  // followed by a line break.
  CheckChoiceDialogsCanShow(Format(u"%0:s: %1:s\r\n%2:s", {ACaption, AText, String()}));
}

// Frees the form when the scope ends, by a return or by an exception. Results must therefore be
// read from the form's controls before the function returns.
template <class T>
struct TChoiceDialogsFree {
  T* Form;
  ~TChoiceDialogsFree() { TObject::Free(Form); }
};

}  // namespace

// ---------------------------------------------------------------------------
// TChoiceDialogForm

TChoiceDialogForm::TChoiceDialogForm(TComponent* AOwner) : TNCLForm(AOwner), fHints(new TStringList()) {
  SetName(u"ChoiceDialogForm");
  SetText(u"ChoiceDialogForm");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poDesigned);
  SetDialogClientSize(this, 295, 139);

  pnClient = NewDialogPanel(this, u"pnClient", this, TAlign::alClient);
  pnClient->SetBorderWidth(5);
  // The 77 pixels are shared by pnBottom, 33 high, and pnInfo, which fills the remaining 44.
  // ShowChoiceDialog later resizes this panel when there are no hints or when the hints need
  // another height.
  pnAllBottom = NewDialogPanel(this, u"pnAllBottom", this, TAlign::alBottom);
  pnAllBottom->SetHeight(77);

  rgChoices = new TNxRadioGroup(this);
  rgChoices->SetName(u"rgChoices");
  rgChoices->SetParent(pnClient);
  rgChoices->SetAlign(TAlign::alClient);
  rgChoices->SetCaption(String());
  // A change of choice moves the hint line along with it.
  rgChoices->OnClick = [this](TObject*) { rgChoicesClick(); };

  pnBottom = NewDialogPanel(this, u"pnBottom", pnAllBottom, TAlign::alBottom);
  pnBottom->SetHeight(33);
  pnBottom->SetBottomInModalDialog(true);
  pnInfo = NewDialogPanel(this, u"pnInfo", pnAllBottom, TAlign::alClient);
  pnInfo->SetBorderWidth(2);

  lblInfo = new TNCLLabel(this);
  lblInfo->SetName(u"lblInfo");
  lblInfo->SetParent(pnInfo);
  lblInfo->SetAutoSize(false);
  lblInfo->SetWordWrap(true);
  lblInfo->SetCaption(String());
  lblInfo->SetBounds(8, 2, 277, 40);

  // Help at the right edge, OK and Cancel to its left.
  pnHelp = NewDialogPanel(this, u"pnHelp", pnBottom, TAlign::alRight);
  pnHelp->SetBounds(295 - 81, 0, 81, 33);
  pnButtons = NewDialogPanel(this, u"pnButtons", pnBottom, TAlign::alRight);
  pnButtons->SetBounds(295 - 81 - 168, 0, 168, 33);

  // OK starts at 6 and ends at 81, Cancel runs from 87 to 162; in the 168 wide panel this leaves
  // gaps of 6 pixels.
  btnOK = NewChoiceDialogButton(this, u"btnOK", u"OK", pnButtons, 6);
  btnOK->SetDefault(true);
  // OK is given no modal result of its own, unlike Cancel: btnOKClick decides whether the dialog
  // may close.
  btnOK->OnClick = [this](TObject*) { btnOKClick(); };
  btnCancel = NewChoiceDialogButton(this, u"btnCancel", u"Storno", pnButtons, 87);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnHelp = NewChoiceDialogButton(this, u"btnHelp", u"Nápoveda", pnHelp, 0);
  // The window layer has no help system: Help shows nothing and keeps the dialog open.
}

void TChoiceDialogForm::CreateParams(TWindowParams& AParams) {
  // The inherited parameters are filled in first, since the modal settings are applied on top of
  // them.
  TNCLForm::CreateParams(AParams);
  CFxShowWindows::CreateModalFormParams(this, AParams);
}

void TChoiceDialogForm::btnOKClick() {
  // With no choice selected the click does nothing and the dialog stays open. A double click on a
  // choice comes through here too, as it clicks btnOK.
  if (rgChoices->ItemIndex() >= 0) SetModalResult(mrOk);
}

void TChoiceDialogForm::rgChoicesClick() { SetHintIndex(rgChoices->ItemIndex()); }

void TChoiceDialogForm::SetHintIndex(int AIndex) {
  const int count = fHints->Count();
  if (count == 0) return;
  const int line = AIndex < 0 ? 0 : (AIndex < count ? AIndex : count - 1);
  const String hint = fHints->Get(line);
  if (!hint.empty()) lblInfo->SetCaption(hint);
}

// ---------------------------------------------------------------------------
// The choice dialog

namespace choice_dialogs {

// Fills the group with the non-empty texts, then sizes the form step by step: width from the
// longest text, height from the number of choices and the hints, both cut to the screen area at
// the end. The steps read sizes that earlier ones have set, so their order matters.
int ShowChoiceDialog(TCustomForm* AParentForm, const String& ACaption, const std::vector<String>& AItems,
                     int ADefault, int AHelpContext, const String& AHints) {
  CheckChoiceDialogsCanShow(ACaption + u" (TChoiceDialogForm)");
  // Made whole (scaled to the screen) before the steps below size it for its items.
  auto* form = NxCreate<TChoiceDialogForm>(nullptr);
  TChoiceDialogsFree<TChoiceDialogForm> freeForm{form};
  // Element k is the index in AItems of the k-th choice shown: the texts "A", "", "B" give 0, 2.
  std::vector<int> indexMap;

  if (!AHints.empty()) {
    form->Hints().SetText(AHints);
  } else {
    // Without hints the info panel's height is taken from both the bottom panel and the form, so
    // the radio group keeps its own height.
    const int info = form->pnInfo->Height();
    form->pnInfo->SetVisible(false);
    form->pnAllBottom->SetHeight(form->pnAllBottom->Height() - info);
    form->SetHeight(form->Height() - info);
  }

  form->SetText(ACaption);
  // The title counts towards the width as well, so a long caption widens the dialog even when its
  // choices are short.
  int width = ChoiceDialogTextExtent(form->Font(), ACaption).cx + 50;

  TNxRadioGroup* group = form->rgChoices;
  int defaultIndex = ADefault;
  group->Items().BeginUpdate();
  for (int i = 0; i < static_cast<int>(AItems.size()); ++i) {
    if (AItems[i].empty()) {
      // Turns the default from an index in AItems into one among the shown choices. For "A", "",
      // "B" and ADefault 2, the empty text lowers it to 1, the place of "B"; ADefault 1 names the
      // empty text itself and gives -1.
      if (ADefault == i)
        defaultIndex = -1;
      else if (i < ADefault)
        --defaultIndex;
      continue;
    }
    group->Items().Add(AItems[i]);
    indexMap.push_back(i);
    width = std::max(width, ChoiceDialogTextExtent(group->Font(), AItems[i]).cx);
  }
  group->Items().EndUpdate();
  // A double click on a choice is OK.
  for (int b = 0; b < group->ButtonCount(); ++b) group->Buttons(b)->OnDblClick = [form](TObject*) { form->btnOK->Click(); };

  // Reached by a default that named an empty text and by a negative ADefault: the first choice is
  // taken.
  if (defaultIndex < 0) defaultIndex = 0;
  group->SetItemIndex(defaultIndex);
  form->SetHintIndex(defaultIndex);

  form->SetHelpContext(AHelpContext);
  if (AHelpContext < 1) {
    // Narrowing the form for the hidden Help panel comes before the width test below, which must
    // see the group at its reduced width.
    const int help = form->pnHelp->Width();
    form->pnHelp->SetVisible(false);
    form->SetWidth(form->Width() - help);
  }

  width += 60;
  // The form grows by what the group lacks, as the group fills the client panel: with a width of
  // 360 needed and a group of 280, the form becomes 80 wider.
  if (group->Width() < width) form->SetWidth(form->Width() + width - group->Width());

  const int count = group->Items().Count();
  if (count > 1) {
    // The designed height counts as room for one choice, and each further one adds 1.8 text
    // heights. A text 13 high gives a step of 23, so four choices add 69 pixels.
    const int step = static_cast<int>(std::lround(1.8 * ChoiceDialogTextExtent(group->Font(), u"Wy").cy));
    form->SetHeight(form->Height() + (count - 1) * step);
  }

  // A parent sentinel is not asked for its position; the new form's own corner then picks the
  // monitor.
  const TCustomForm* reference = AParentForm && !IsParentSentinel(AParentForm) ? AParentForm : form;
  const TRect area = ChoiceDialogArea(TPoint{reference->Left(), reference->Top()});
  const int areaHeight = area.Height();
  const int areaWidth = area.Width();
  auto place = [&] {
    form->SetBounds((areaWidth - form->Width()) / 2, (areaHeight - form->Height()) / 2, form->Width(),
                    form->Height());
  };
  place();

  if (!AHints.empty()) {
    // The longest hint, by number of characters, decides the height for all of them, so the dialog
    // need not change size as the user moves between choices.
    int longest = 0;
    for (int i = 1; i < form->Hints().Count(); ++i)
      if (form->Hints().Get(i).size() > form->Hints().Get(longest).size()) longest = i;
    TNCLLabel* label = form->lblInfo;
    const String text = label->Caption();
    const int labelWidth = label->Parent()->ClientWidth() - 10;
    // The label serves as its own ruler: at a fixed width it takes the longest hint, and
    // auto-sizing with word wrap gives the height. The hint of the preselected choice, saved in
    // text, is put back afterwards, and the width is set again after auto-sizing.
    label->SetVisible(false);
    label->SetCaption(String());
    label->SetWidth(labelWidth);
    label->SetCaption(form->Hints().Count() > 0 ? form->Hints().Get(longest) : String());
    label->SetAutoSize(true);
    const int info = label->Height() + 5;
    label->SetAutoSize(false);
    label->SetCaption(text);
    label->SetWidth(labelWidth);
    label->SetVisible(true);
    // The form changes by the difference only, so the group keeps its height. A hint 26 high gives
    // info 31; against a panel of 44 the form loses 13, and the bottom panel becomes 31 + 33 = 64.
    form->SetHeight(form->Height() + info - form->pnInfo->Height());
    form->pnAllBottom->SetHeight(info + form->pnBottom->Height());
    label->SetHeight(info);
  }

  if (form->Height() > areaHeight) {
    form->SetHeight(areaHeight);
    place();
  }
  // No wider than the screen either: a window of the width a huge text asks for cannot be
  // made at all.
  if (form->Width() > areaWidth) {
    form->SetWidth(areaWidth);
    place();
  }

  form->pnBottom->BottomInModalDialogAdjust();
  if (ShowModalDialog(form, AParentForm) != mrOk) return -1;
  const int chosen = group->ItemIndex();
  // Translates the shown index back to one in AItems; an index outside the map, such as -1 for no
  // selection, gives -1.
  return chosen >= 0 && chosen < static_cast<int>(indexMap.size()) ? indexMap[static_cast<size_t>(chosen)] : -1;
}

TNCLChoiceDialog InstallChoiceDialog() { return SetChoiceDialog(&ShowChoiceDialog); }

}  // namespace choice_dialogs

// ---------------------------------------------------------------------------
// TNxConfirmationMessageForm

int TNxConfirmationMessageForm::GetBottomHeight() {
  // The panel pointer is null until CreateControls has made it, so an earlier call counts the
  // inherited height alone.
  return TNCLMessageBoxForm::GetBottomHeight() + (FBottomControlsPanel ? FBottomControlsPanel->Height() : 0);
}

void TNxConfirmationMessageForm::CreateControls() {
  // The inherited controls must exist first, because the new panel is placed relative to
  // FBottomPanel.
  TNCLMessageBoxForm::CreateControls();
  FBottomControlsPanel = new TNxPanel(this);
  FBottomControlsPanel->SetName(u"BottomControlsPanel");
  FBottomControlsPanel->SetCaption(String());
  FBottomControlsPanel->SetBevelOuter(TBevelCut::bvNone);
  FBottomControlsPanel->SetParent(this);
  const int height = CFxDPIScaling::Scale(56);
  // Just above the bottom panel.
  FBottomControlsPanel->SetBounds(0, FBottomPanel->Top() - height, ClientWidth(), height);
  FBottomControlsPanel->SetAlign(TAlign::alBottom);
  FBottomControlsPanel->SetPadding(TSpacing{8, 8, 0, 0});
  // The Tab key thus reaches the check boxes before the bottom panel.
  FBottomControlsPanel->SetTabOrder(1);
  FBottomPanel->SetTabOrder(2);

  auto check = [this](const char16_t* AName, const char16_t* ACaption, int ATop) {
    auto* box = new TNxCheckBox(this);
    box->SetName(AName);
    box->SetParent(FBottomControlsPanel);
    box->SetCaption(ACaption);
    box->SetBounds(8, ATop, 300, CFxDPIScaling::Scale(17));
    box->SetAlign(TAlign::alTop);
    return box;
  };
  // The tops differ so that the boxes stack in this order: 8 for the first and, at 96 dpi, 8 + 17
  // = 25 for the second.
  FCheckBoxAllInOne = check(u"CheckBoxALLinOne", SConfirmationApplyToAll, 8);
  FCheckBoxWarnAtEnd = check(u"CheckBoxWarnAtEnd", SConfirmationWarnAtEnd, 8 + CFxDPIScaling::Scale(17));
}

// ---------------------------------------------------------------------------
// TNxConfirmationResultMessageForm

void TNxConfirmationResultMessageForm::CreateControls() {
  TNCLMessageBoxForm::CreateControls();
  // The result and the list of errors take the client panel beside the icon.
  FClientPanel->SetPadding(TSpacing{FImage->Left() + FImage->Width(), 0, 0, 0});

  FControlsPanel = new TNxPanel(this);
  FControlsPanel->SetName(u"pnControlsPanel");
  FControlsPanel->SetCaption(String());
  FControlsPanel->SetBevelOuter(TBevelCut::bvNone);
  FControlsPanel->SetParent(FClientPanel);
  // The two labels keep a fixed strip at the top, and the memo panel, aligned to the client area,
  // takes all the height that remains.
  FControlsPanel->SetAlign(TAlign::alTop);
  FControlsPanel->SetHeight(CFxDPIScaling::Scale(56));
  FControlsPanel->SetPadding(TSpacing{8, 8, 0, 0});
  FControlsPanel->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTransparent);

  FResultLabel = new TNCLLabel(this);
  FResultLabel->SetName(u"lblResult");
  FResultLabel->SetParent(FControlsPanel);
  FResultLabel->SetAutoSize(true);
  // The font is copied, made bold and set back; changing the copy alone would leave the label as
  // it was.
  nx_graphics::TFont bold = FResultLabel->Font();
  bold.Style |= nx_graphics::fsBold;
  FResultLabel->SetFont(bold);
  FResultLabel->SetLeft(8);
  FResultLabel->SetTop(8);

  FWarningsLabel = new TNCLLabel(this);
  FWarningsLabel->SetName(u"lblWarnings");
  FWarningsLabel->SetParent(FControlsPanel);
  FWarningsLabel->SetAutoSize(true);
  FWarningsLabel->SetLeft(8);
  // A first position, based on this label's own height; SetResultText sets it again from the real
  // height of the result.
  FWarningsLabel->SetTop(16 + FWarningsLabel->Height());

  FMemoPanel = new TNxPanel(this);
  FMemoPanel->SetName(u"pnMemoPanel");
  FMemoPanel->SetCaption(String());
  FMemoPanel->SetBevelOuter(TBevelCut::bvNone);
  FMemoPanel->SetParent(FClientPanel);
  FMemoPanel->SetAlign(TAlign::alClient);
  FMemoPanel->SetPadding(TSpacing{8, 0, 0, 0});
  FMemoPanel->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTransparent);

  FWarningsMemo = new TNxMemo(this);
  FWarningsMemo->SetName(u"memWarnings");
  FWarningsMemo->SetParent(FMemoPanel);
  FWarningsMemo->SetAlign(TAlign::alClient);
  FWarningsMemo->SetScrollBars(TScrollStyle::ssBoth);
  FWarningsMemo->SetReadOnly(true);
}

void TNxConfirmationResultMessageForm::AfterConstruction() {
  // The inherited step goes first, so the size set here replaces whatever size it gave the box.
  // Left and top are kept.
  TNCLMessageBoxForm::AfterConstruction();
  // 600 x 500 at 96 dpi, scaled to the screen like every dialog size.
  SetBounds(Left(), Top(), CFxDPIScaling::Scale(600), CFxDPIScaling::Scale(500));
}

void TNxConfirmationResultMessageForm::SetResultText(const String& AText) {
  FResultLabel->SetCaption(AText);
  // 16 is the label's top of 8 plus a gap of 8: a result 13 high ends at 21 and the warnings start
  // at 29.
  FWarningsLabel->SetTop(16 + FResultLabel->Height());
}

// ---------------------------------------------------------------------------
// The confirmation dialog

int ShowConfirmationDialog(TCustomForm* AParentForm, const String& ACaption, const String& AText, int ADefault,
                           TNxAutoConfirmationRec* ARec, const TNotifyEvent& AOnShowDialog, bool AShowWarnAtEnd) {
  // The test for 0 matters because ShowDialog can set ApplyToAll in a record that has no answer
  // yet; such a record still leads to the question.
  if (ARec && ARec->ApplyToAll && ARec->Result != 0) return ARec->Result;
  // Checked before AOnShowDialog runs, so the handler is not called for a box that cannot be
  // shown.
  CheckConfirmationCanShow(ACaption, AText);
  if (AOnShowDialog) AOnShowDialog(nullptr);
  auto* form = NxCreate<TNxConfirmationMessageForm>(ACaption, AText, String(), mdConfirm, mdbYesNoCancel, ADefault,
                                                    TMsgDlgParams(0), 0);
  TChoiceDialogsFree<TNxConfirmationMessageForm> freeForm{form};
  // Without a record there is nowhere to keep the ticks, so the boxes are disabled.
  form->CheckBoxAllInOne()->SetEnabled(ARec != nullptr);
  form->CheckBoxWarnAtEnd()->SetEnabled(ARec != nullptr);
  form->CheckBoxWarnAtEnd()->SetVisible(AShowWarnAtEnd);

  // Every break needs its matching WaitWinUnBreak, also when the modal show throws; otherwise the
  // wait windows would stay paused.
  WaitWinBreak();
  int result;
  try {
    result = ShowModalDialog(form, AParentForm);
  } catch (...) {
    WaitWinUnBreak();
    throw;
  }
  WaitWinUnBreak();

  // Cancel leaves the record as it was. No is remembered like Yes: with the first box ticked, 7 is
  // the answer to later questions of the same kind.
  if (result != mrCancel && ARec) {
    ARec->Result = result;
    ARec->ApplyToAll = form->CheckBoxAllInOne()->Checked();
    ARec->WarnAtEnd = AShowWarnAtEnd && form->CheckBoxWarnAtEnd()->Checked();
  }
  return result;
}

// ---------------------------------------------------------------------------
// TNxAutoConfirmationMaster

TNxAutoConfirmationMaster::TNxAutoConfirmationMaster(bool AStarted) : FStarted(AStarted) {}

TNxAutoConfirmationMaster::~TNxAutoConfirmationMaster() {
  try {
    // A destructor must not let an exception out, as that would end the program, so a failure
    // while stopping the wait window ends here.
    Stop();
  } catch (...) {
    // A wait window that cannot be stopped any more must not keep the master alive.
  }
}

void TNxAutoConfirmationMaster::Start(const String& AWaitWinCaption, const String& AWaitWinText) {
  FItems.clear();
  FErrorMsgList.clear();
  FStarted = true;
  if (!AWaitWinCaption.empty() && !AWaitWinText.empty()) {
    // A batch started again before it was stopped: its wait window gives way to the new one,
    // so that none is left behind when the batch ends.
    if (FWait) WaitWinStop(0);
    WaitWinStart(AWaitWinCaption, AWaitWinText, 0);
    // Notes that this master has a wait window open, so that Stop closes only one it started
    // itself.
    FWait = true;
  }
}

void TNxAutoConfirmationMaster::Stop() {
  // The remembered answers go, but the collected errors stay, so ShowResultDialog can still report
  // them after Stop.
  FItems.clear();
  FStarted = false;
  if (FWait) {
    // Cleared before the call, so that if WaitWinStop throws, the Stop made by the destructor does
    // not try again.
    FWait = false;
    WaitWinStop(100);
  }
}

void TNxAutoConfirmationMaster::Update() { WaitWinUpdate(); }

// Looks up the record for a kind of question, by text without regard to case for the null GUID and
// by GUID otherwise, and adds an empty one if none fits. Each item has its own allocation, so the
// reference stays valid while the list grows, but not after Start or Stop clears it.
TNxAutoConfirmationMaster::TItem& TNxAutoConfirmationMaster::FindOrAddItem(const TGUID& AType, const String& AKey) {
  const bool byText = AType == TGUID{};
  for (const auto& item : FItems)
    if (byText ? AnsiSameText(item->ConfirmationMessage, AKey) : item->ConfirmationType == AType) return *item;
  FItems.push_back(std::make_unique<TItem>(TItem{AType, AKey, {}}));
  return *FItems.back();
}

int TNxAutoConfirmationMaster::ShowDialog(TCustomForm* AParentForm, const String& ACaption,
                                          const String& ADescription, int ADefault, const TGUID& AType,
                                          const TNotifyEvent& AOnShowDialog) {
  // Dropping the quoted parts makes one kind of questions that differ only in a name: Delete "A"?
  // and Delete "B"? share a record.
  TItem& item = FindOrAddItem(AType, RemoveQuotedText(ADescription));
  if (FWarnAtEnd) {
    item.Rec.ApplyToAll = true;
    item.Rec.WarnAtEnd = true;
    return mrOk;
  }
  // Outside a batch no record is passed, so the question is asked on every call and its answer is
  // not remembered.
  if (!FStarted)
    return ShowConfirmationDialog(AParentForm, ACaption, ADescription, ADefault, nullptr, AOnShowDialog, false);
  const int result =
      ShowConfirmationDialog(AParentForm, ACaption, ADescription, ADefault, &item.Rec, AOnShowDialog, false);
  FWarnAtEnd = FWarnAtEnd || item.Rec.WarnAtEnd;
  return result;
}

int TNxAutoConfirmationMaster::ShowDialog(TCustomForm* AParentForm, const String& ACaption,
                                          const String& ADescription, int ADefault,
                                          const TNotifyEvent& AOnShowDialog) {
  return ShowDialog(AParentForm, ACaption, ADescription, ADefault, TGUID{}, AOnShowDialog);
}

void TNxAutoConfirmationMaster::AddErrorMsg(const String& AMsg) { FErrorMsgList.push_back(AMsg); }

// Takes the extended text of a known NxError when it is not blank, and the general message for any
// other exception. With the description "Order 5" the error "Not found" is stored as "Order 5: Not
// found"; a blank description adds no prefix.
void TNxAutoConfirmationMaster::AddConvertedError(const std::exception& E, const String& AObjectDesc) {
  String text;
  if (auto* error = dynamic_cast<const NxError*>(&E); error && error->Known() && !Trim(error->ExtendedText()).empty())
    text = error->ExtendedText();
  else
    text = NxError::MessageOf(E);
  if (!Trim(AObjectDesc).empty()) text = AObjectDesc + u": " + text;
  AddErrorMsg(text);
}

void TNxAutoConfirmationMaster::ShowResultDialog(TCustomForm* AParentForm, const String& ACaption,
                                                 const String& AResultText) {
  if (FErrorMsgList.empty()) {
    ShowSimpleMessage(AResultText, AParentForm);
    return;
  }
  CheckConfirmationCanShow(ACaption, AResultText);
  // The message itself is left empty, since the result text goes into the form's own label by
  // SetResultText.
  auto* form = NxCreate<TNxConfirmationResultMessageForm>(ACaption, String(), String(), mdInformation, mdbOk, 1,
                                                          TMsgDlgParams(0), 0);
  TChoiceDialogsFree<TNxConfirmationResultMessageForm> freeForm{form};
  form->SetResultText(AResultText);
  form->WarningsLabel()->SetCaption(SConfirmationErrors);
  String lines;
  // One dash per error, so later lines of a multi-line message have none. The list is not emptied
  // here; the next Start does that.
  for (const String& error : FErrorMsgList) lines += u"- " + error + u"\r\n";
  form->WarningsMemo()->SetText(lines);
  ShowModalDialog(form, AParentForm);
}

}  // namespace nx_nvcl
