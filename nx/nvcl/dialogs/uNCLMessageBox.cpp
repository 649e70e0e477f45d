/*
 * Builds and runs the framework's message box, a modal form made in code that answers the pressed
 * button's modal result. The static calls end in InternalShow, which checks that windows may be
 * shown, beeps, and then creates, shows and frees the form on the main thread. AfterConstruction
 * prepares texts and buttons, creates the controls and lays them out, in that order, because the
 * layout measures the finished controls. While the box is open, BoxKey handles its special keys,
 * and a posted message swaps the wait-window board for the box's own until the box is hidden.
 */
#include "nx/nvcl/dialogs/uNCLMessageBox.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/dialogs/uDialogWaitWinBoard.h"
#include "nx/nvcl/services/uHelperTBitMap.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/dialogs/uNCLDialogParts.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/zud/threads/iThreads.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/ScrollBox.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBitmap;
using nx_graphics::TGraphic;
using L = TNCLMessageBoxLayout;

namespace {

int ScaleMB(int AValue) { return CFxDPIScaling::Scale(AValue); }

constexpr Word kMsgBoxVK_F4 = 0x73;

// A text measured as the box measures its message: word breaks at AWidth, tabs expanded.
TRect MeasureMessageText(const TFont& AFont, const String& AText, int AWidth) {
  // DT_CALCRECT only measures and draws nothing, so a surface of one pixel is enough to carry the
  // font.
  nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = AFont;
  TRect r{0, 0, std::max(1, AWidth), 0};
  // An empty text is measured as one blank, which gives the height of a line instead of nothing.
  // Prefixes stay active, so the doubled ampersands of the label count as one character.
  canvas.DrawText(AText.empty() ? String(u" ") : AText, r, nx_graphics::DT_CALCRECT | nx_graphics::DT_WORDBREAK);
  return r;
}

int MeasureTextWidth(const TFont& AFont, const String& AText) {
  if (AText.empty()) return 0;
  nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = AFont;
  TRect r{0, 0, 0, 0};
  // A window caption shows ampersands as they are, hence DT_NOPREFIX here and not in the message's
  // measurement.
  canvas.DrawText(AText, r, nx_graphics::DT_CALCRECT | nx_graphics::DT_SINGLELINE | nx_graphics::DT_NOPREFIX);
  return r.Width();
}

// Keeps the label from reading an ampersand as the mark of an underlined letter: "R&D" becomes
// "R&&D" and is shown as "R&D".
String DoubleAmpersands(const String& AText) {
  String out;
  out.reserve(AText.size());
  for (char16_t c : AText) {
    out += c;
    if (c == u'&') out += u'&';
  }
  return out;
}

String WithoutAmpersands(const String& AText) {
  String out;
  for (char16_t c : AText)
    if (c != u'&') out += c;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Button kinds, lists, beeps

int MessageBoxButtonResult(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // mrNone does not end the modal loop, so a press on help leaves the box open.
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
  }
  return mrNone;
}

// The ampersand marks the letter KeyPress accepts for the button, as N in "&Nie". "OK" and
// "Nápoveda" have none and cannot be pressed by a letter.
String MessageBoxButtonCaption(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes: return u"&Áno";
    case mbNo: return u"&Nie";
    case mbOK: return u"OK";
    case mbCancel: return u"&Storno";
    case mbAbort: return u"&Prerušiť";
    case mbRetry: return u"&Opakovať";
    case mbIgnore: return u"&Ignorovať";
    case mbAll: return u"&Všetko";
    case mbNoToAll: return u"Ne &všetko";
    case mbYesToAll: return u"Áno &všetko";
    case mbHelp: return u"Nápoveda";
    case mbClose: return u"&Zavrieť";
  }
  return String();
}

// The order matters: buttons are created in it, and the caller's default number counts along it
// from 1. Help is appended last, so it never shifts the numbers of the others.
std::vector<TMsgDlgBtn> MessageBoxButtonList(TMsgDlgButtons AButtons, TMsgDlgParams AParams) {
  std::vector<TMsgDlgBtn> list;
  switch (AButtons) {
    case mdbOk: list = {mbOK}; break;
    case mdbOkCancel: list = {mbOK, mbCancel}; break;
    case mdbRetryCancel: list = {mbRetry, mbCancel}; break;
    case mdbYesNo: list = {mbYes, mbNo}; break;
    case mdbYesNoCancel: list = {mbYes, mbNo, mbCancel}; break;
    case mdbAbortRetryIgnore: list = {mbAbort, mbRetry, mbIgnore}; break;
    case mdbYesYesAllCancel: list = {mbYes, mbYesToAll, mbCancel}; break;
  }
  if (AParams & ZUDMessageBox::mdpHelp) list.push_back(mbHelp);
  return list;
}

void MessageBoxBeep(TMsgDlgType AType, bool AWithBeep) {
  // Only a confirmation can be silent. The other types beep whatever AWithBeep says.
  if (!AWithBeep && AType == mdConfirm) return;
  switch (AType) {
    case mdError:
    case mdStop: MessageBeep(16); break;
    case mdWarning:
    case mdExclamation: MessageBeep(48); break;
    case mdConfirm:
    case mdInformation: MessageBeep(64); break;
  }
}

// Takes off one line break at most, and the pair is tested first so that CR LF counts as one:
// "a\r\n\r\n" becomes "a\r\n".
String TrimLastLineBreak(const String& AText) {
  const size_t n = AText.size();
  if (n >= 2 && AText[n - 2] == u'\r' && AText[n - 1] == u'\n') return AText.substr(0, n - 2);
  if (n >= 1 && (AText[n - 1] == u'\r' || AText[n - 1] == u'\n')) return AText.substr(0, n - 1);
  return AText;
}

// ---------------------------------------------------------------------------
// TNCLMessageBoxForm

TNCLMessageBoxForm::TNCLMessageBoxForm(const String& ACaption, const String& AText, const String& AAdvancedText,
                                       TMsgDlgType AType, TMsgDlgButtons AButtons, int ADefault,
                                       TMsgDlgParams AParams, int AHelpContext)
    : TNxIntfControl(nullptr),
      FCaption(ACaption),
      FText(AText),
      FAdvancedText(AAdvancedText),
      FType(AType),
      FButtonSet(AButtons),
      FDefault(ADefault),
      FParams(AParams),
      fHelpContext(AHelpContext) {
  // Built in code and laid out for the screen (every size scaled by the form itself).
  SetPixelsPerInch(nx_graphics::ScreenPixelsPerInch());
}

TNCLMessageBoxForm::~TNCLMessageBoxForm() {
  // Reached with the flag set when the box is freed without having been hidden. The old board goes
  // back before the box's own is disposed of, so the manager is not left with a disposed one.
  if (fBoardTaken) WaitWinManager().SetBoard(fOldWaitWinBoard, false);
  if (fWaitWinBoard) Dispose<INxWaitWinBoard>::Now(fWaitWinBoard);
}

void TNCLMessageBoxForm::AfterConstruction() {
  TNxIntfControl::AfterConstruction();
  OnShow = [this](TObject*) {
    Activated();
    SetWaitWinBoard();
  };
  OnHide = [this](TObject*) {
    // The close gives the showing thread its board back.
    if (!fBoardTaken) return;
    // Cleared so that the destructor does not hand the old board back a second time, over one set
    // in the meantime.
    fBoardTaken = false;
    WaitWinManager().SetBoard(fOldWaitWinBoard, false);
  };
  fWaitWinBoard = TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(NxCreate<TNxDialogWaitWinBoard>(this)));
  // The order is binding: CreateControls reads the button list, default and icon made by
  // InitMessageBox, and AdjustLayout measures the label, image and bottom panel made by
  // CreateControls.
  InitMessageBox();
  CreateControls();
  AdjustLayout();
}

void TNCLMessageBoxForm::InitMessageBox() {
  FDisableExitButton = false;
  SetPosition(TPosition::poScreenCenter);
  // The window handle in the name keeps boxes that are open at the same time apart.
  SetName(u"MessageForm_" + IntToStr(static_cast<Int64>(Handle())));
  SetText(TrimLastLineBreak(FCaption));
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetKeyPreview(true);
  FButtons = MessageBoxButtonList(FButtonSet, FParams);
  FIcon = CreateIcon(FType);
  FText = TrimLastLineBreak(FText);
  // FDefault counts from 1: with mdbYesNo, 2 picks FButtons[1], which is mbNo. Zero, a negative
  // number or one past the end leaves FDefaultButton at its initial value.
  if (FDefault > 0 && FDefault <= static_cast<int>(FButtons.size())) FDefaultButton = FButtons[FDefault - 1];
}

// Draws the type's image over a fuchsia ground that is then declared transparent. Without the
// image list, or with a list too short for the type, the result is a fully transparent 32 x 32
// picture, so the text keeps its place. The type's numeric value is the image index: reordering
// TMsgDlgType would change the icons.
std::unique_ptr<TGraphic> TNCLMessageBoxForm::CreateIcon(TMsgDlgType AType) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(32, 32);
  nx_graphics::TCanvas& canvas = bitmap->Canvas();
  canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas.Brush.Color = nx_graphics::clFuchsia;
  canvas.FillRect(nx_graphics::Rect(0, 0, 32, 32));
  if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
    if (TNCLImageList* list = registry->GetImageList(u"MessageBoxTypeImages");
        list && list->Count() > static_cast<int>(AType))
      list->Draw(canvas, 0, 0, static_cast<int>(AType));
  bitmap->SetTransparentMode(nx_graphics::TTransparentMode::tmFixed);
  bitmap->SetTransparentColor(nx_graphics::clFuchsia);
  bitmap->SetTransparent(true);
  return bitmap;
}

// Looks up by the number in the name, not by position in the row, and answers nil when no button
// has it. The advanced button's number is the one CreateAdvancedButton was given.
TNCLButton* TNCLMessageBoxForm::ButtonAt(int AIndex) const {
  const String name = u"btn" + IntToStr(AIndex);
  for (TNCLButton* b : FButtonControls)
    if (b->Name() == name) return b;
  if (FAdvancedButton && FAdvancedButton->Name() == name) return FAdvancedButton;
  return nullptr;
}

void TNCLMessageBoxForm::CreateControls() {
  FClientPanel = NewDialogPanel(this, u"ClientPanel", this, TAlign::alClient);
  FClientPanel->SetColor(0xFFFFFF);
  FClientPanel->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcWizardWhite);
  FClientPanel->SetTabOrder(0);
  FBottomPanel = NewDialogPanel(this, u"BottomPanel", this, TAlign::alBottom);
  FBottomPanel->SetTabOrder(1);

  for (size_t i = 0; i < FButtons.size(); ++i) {
    const TMsgDlgBtn kind = FButtons[i];
    auto* button = new TNCLButton(this);
    button->SetParent(FBottomPanel);
    // The rising Left values keep the buttons in list order within the panel.
    button->SetLeft(static_cast<int>(i) + 1);
    button->SetTabOrder(static_cast<int>(i));
    button->SetName(u"btn" + IntToStr(static_cast<Int64>(i)));
    button->SetCaption(MessageBoxButtonCaption(kind));
    button->SetModalResult(MessageBoxButtonResult(kind));
    if (kind == FDefaultButton) {
      button->SetDefault(true);
      SetActiveControl(button);
    }
    if (kind == mbHelp) {
      FButtonHelp = button;
      // The window layer has no help system: the button keeps the box open and shows nothing.
    }
    FButtonControls.push_back(button);
  }

  // With two buttons the index is 3: the advanced button gets Left 3, tab order 2 and the name
  // "btn3", and so comes after the others, which are btn0 and btn1.
  CreateAdvancedButton(static_cast<int>(FButtons.size()) + 1);

  FButtonsLeftPanel = NewDialogPanel(this, u"ButtonsLeftPanel", FBottomPanel, TAlign::alLeft);
  FBtnCtrlC = new TNCLMessageBoxCopyButton(this);
  FBtnCtrlC->SetName(u"btnCtrlC");
  FBtnCtrlC->SetParent(FButtonsLeftPanel);
  FBtnCtrlC->SetFlat(true);
  FBtnCtrlC->ShowHint = true;
  FBtnCtrlC->Hint = u"Skopírovať do schránky Ctrl+C";
  FBtnCtrlC->SetBounds(0, 0, ScaleMB(L::CopyButtonSize), ScaleMB(L::CopyButtonSize));
  FBtnCtrlC->SetImageListName(u"ButtonImages");
  FBtnCtrlC->SetImageIndex(27);
  FBtnCtrlC->OnClick = [this](TObject*) {
    MessageBeep(0);
    CopyTextToClipboard(GetCopyText());
  };

  FBottomPanel->SetBottomInModalDialog(true);

  FImage = new TNCLImage(this);
  FImage->SetBounds(0, 0, 0, 0);
  if (FIcon) {
    FImage->SetName(u"Image");
    FImage->SetParent(FClientPanel);
    const int h = FIcon->Height();
    // The icon itself is not scaled; it is centred in the height a scaled one would take. At 150 %
    // a 32 pixel icon would be 48 high, so it is moved down by (48 - 32) / 2 = 8.
    FImage->SetBounds(ScaleMB(L::Margin), ScaleMB(L::Margin) + (ScaleMB(h) - h) / 2, FIcon->Width(), h);
    FImage->Picture().Bitmap().SetSize(FIcon->Width(), h);
    if (auto* icon = dynamic_cast<TBitmap*>(FIcon.get())) FImage->Picture().Bitmap().Canvas().Draw(0, 0, icon->Surface());
    // Only the pixels were copied from the icon, so the picture's own bitmap needs its
    // transparency set again.
    FImage->Picture().Bitmap().SetTransparentMode(nx_graphics::TTransparentMode::tmFixed);
    FImage->Picture().Bitmap().SetTransparentColor(nx_graphics::clFuchsia);
    FImage->Picture().Bitmap().SetTransparent(true);
    FImage->PictureChanged();
  }

  FLabel = new TNCLLabel(this);
  FLabel->SetName(u"Message");
  FLabel->SetParent(FClientPanel);
  // AdjustLayout sets the label's bounds from its own measurement; automatic sizing would work
  // against it.
  FLabel->SetAutoSize(false);
  FLabel->SetWordWrap(true);
  FLabel->SetBiDiMode(BiDiMode());
  FLabel->SetCaption(DoubleAmpersands(FText));
}

void TNCLMessageBoxForm::CreateAdvancedButton(int AIndex) {
  if (FAdvancedText.empty()) return;
  FAdvancedButton = new TNCLButton(this);
  FAdvancedButton->SetParent(FBottomPanel);
  FAdvancedButton->SetLeft(AIndex);
  FAdvancedButton->SetTabOrder(AIndex - 1);
  FAdvancedButton->SetName(u"btn" + IntToStr(static_cast<Int64>(AIndex)));
  FAdvancedButton->SetCaption(u"Viac");
  // mrNone keeps the box open, since this button only extends the text.
  FAdvancedButton->SetModalResult(mrNone);
  FAdvancedButton->OnClick = [this](TObject*) { ShowAdvancedText(); };
}

void TNCLMessageBoxForm::ShowAdvancedText() {
  // Hidden first, so the additional text is added once and the new layout no longer has to make
  // room for the button.
  FAdvancedButton->SetVisible(false);
  FLabel->SetCaption(DoubleAmpersands(FText + u"\r\n\r\nDoplňujúce informácie:\r\n" + FAdvancedText));
  AdjustLayout();
}

int TNCLMessageBoxForm::GetBottomHeight() { return FBottomPanel->Height(); }

void TNCLMessageBoxForm::SetClientSize(int AWidth, int AHeight) { SetDialogClientSize(this, AWidth, AHeight); }

// Example with a text of 100 pixels, frames of 8 on each side and no scaling: 100 + 22 + 8 + 8 =
// 138 in the plain window layer, 22 + 100 + 8 = 130 under a custom style whose close button is 22
// wide.
int TNCLMessageBoxForm::GetCaptionWidth() {
  const int text = MeasureTextWidth(Font(), Text());
  const bool systemModal = (FParams & ZUDMessageBox::mdpSystemModal) != 0;
  const TSpacing nc = NonClientWidths();
  if (!NCLCustomStyleActive()) {
    // The caption bar of the window layer: the caption's text, one caption button (the close
    // button, 22 pixels) and the frame on both sides; a system-modal box has room for one
    // more button.
    const int button = ScaleMB(22);
    return text + button + nc.Left + nc.Right + (systemModal ? button : 0);
  }
  // Under a custom style: the style's close button (22 pixels when the style gives none), the
  // caption's text and half the frame (the form's width less its client width, halved; taken
  // from the frame itself, since the box is not sized yet when it is first laid out).
  int close = 22;
  nx_graphics::TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  TRect button;
  if (StyleServices().GetElementContentRect(canvas, StyleServices().GetElementDetails(twCloseButtonNormal),
                                            BoundsRect(), button) &&
      button.Width() > 0)
    close = button.Width();
  return close + text + (nc.Left + nc.Right) / 2 + (systemModal ? close : 0);
}

void TNCLMessageBoxForm::FitToWorkArea() {
  TCustomForm* active = Application().ActiveForm();
  const TRect area =
      (active ? Application().MonitorFromRect(active->BoundsRect()) : Application().MonitorFromPoint(TPoint{0, 0}))
          .WorkArea;
  if (Top() >= 0 && Top() + Height() <= area.Height() && Left() >= 0 && Left() + Width() <= area.Width()) return;
  // Besides making the bounds below count, poDesigned tells PlaceDialog in NCLDialog to leave this
  // box where it is put here.
  SetPosition(TPosition::poDesigned);
  // Cut to the work area before centring, so the offset from the area's edge cannot become
  // negative.
  const int width = std::min(Width(), area.Width());
  const int height = std::min(Height(), area.Height());
  SetBounds(area.Left + (area.Width() - width) / 2, area.Top + (area.Height() - height) / 2, width, height);
}

// Works from width to height: the wrap width gives the text's size, that gives the client width,
// the bottom panel is then arranged for this width, and only after that is the height settled. It
// can run again on the same controls, as ShowAdvancedText does.
void TNCLMessageBoxForm::AdjustLayout() {
  const int imageWidth = FImage->Width();
  // What the widest box leaves for text once margin, icon, gap and right reserve are taken off. If
  // these take 150 of 600 pixels, lines break at 450.
  const int limit =
      ScaleMB(L::MaxClientWidth) - ScaleMB(L::Margin) - ScaleMB(L::IconGap) - ScaleMB(L::RightReserve) - imageWidth;
  const TRect r = MeasureMessageText(FLabel->Font(), FLabel->Caption(), limit);

  int clientWidth = ScaleMB(L::InitialClientWidth);
  // The button row is not capped, so it can push the box past MaxClientWidth; a long caption is
  // capped and cannot.
  clientWidth = std::max(clientWidth, FBottomPanel->GetOptimalWidth());
  clientWidth = std::max(clientWidth,
                         ScaleMB(L::Margin) + ScaleMB(L::IconGap) + r.Width() + ScaleMB(L::RightReserve) + imageWidth);
  clientWidth = std::max(clientWidth, std::min(ScaleMB(L::MaxClientWidth), GetCaptionWidth()));
  SetClientSize(clientWidth, ClientHeight());

  // Needs the final width, which is set just above. GetBottomHeight is first read after this call,
  // so it sees the arranged panel.
  FBottomPanel->BottomInModalDialogAdjust();

  const int screenHeight = Application().MonitorFromPoint(TPoint{Left(), Top()}).Bounds.Height();
  // With a bottom panel of 50, margins of 10 and a text 300 high, 50 + 10 + 300 + 10 = 370 is
  // wanted; the minimum top height raises a smaller result and the screen height limits a larger
  // one.
  const int clientHeight =
      std::min(screenHeight, std::max(ScaleMB(L::MinTopHeight) + GetBottomHeight(),
                                      GetBottomHeight() + ScaleMB(L::Margin) + r.Height() + ScaleMB(L::Margin)));
  SetClientSize(clientWidth, clientHeight);
  FitToWorkArea();

  const int labelLeft = ScaleMB(L::Margin) + imageWidth + ScaleMB(L::IconGap);
  // Read after FitToWorkArea, which may have shrunk the form. A client height of 200 with a bottom
  // of 50 and a text of 30 puts the label at (200 - 50 - 30) / 2 = 60; a long text stops at the
  // margin.
  const int labelTop = std::max(ScaleMB(L::Margin), (ClientHeight() - GetBottomHeight() - r.Height()) / 2);
  if (FScrollBox) {
    // Laid out again (after "Viac"): the label leaves the scroll box first.
    FLabel->SetParent(FClientPanel);
    // Freeing a parent control takes its child controls with it, so the label has to be out by
    // now.
    TObject::Free(FScrollBox);
    FScrollBox = nullptr;
  }
  FLabel->SetBounds(labelLeft, labelTop, r.Width(), r.Height());

  if (r.Height() > FClientPanel->Height()) {
    FScrollBox = new TScrollBox(this);
    FScrollBox->SetName(u"ScrollBox");
    FScrollBox->SetParent(FClientPanel);
    FScrollBox->SetColor(FClientPanel->GetBackgroundColor());
    FScrollBox->SetBounds(labelLeft, labelTop, FClientPanel->Width() - labelLeft, FClientPanel->Height() - labelTop);
    FLabel->SetParent(FScrollBox);
    // Positions now count from the scroll box's corner. The label keeps its full height, from
    // which the scroll range is worked out next.
    FLabel->SetBounds(0, 0, r.Width(), r.Height());
    FScrollBox->UpdateScrollRange();
  }
}

String TNCLMessageBoxForm::GetCopyText() {
  using namespace std::string_literals;
  // The rule of 27 dashes.
  const String d = u"---------------------------\r\n"s;
  String buttons;
  std::vector<TMsgDlgBtn> listed;
  for (TMsgDlgBtn b : FButtons) {
    // Each button kind is listed once, in row order; mdbYesNo gives "Áno   Nie   ".
    if (std::find(listed.begin(), listed.end(), b) != listed.end()) continue;
    listed.push_back(b);
    buttons += WithoutAmpersands(MessageBoxButtonCaption(b)) + u"   ";
  }
  // Taking the label's caption, not FText, brings the additional information into the copy once it
  // is shown.
  return d + Text() + u"\r\n" + d + FLabel->Caption() + u"\r\n" + d + buttons + u"\r\n" + d;
}

void TNCLMessageBoxForm::CopyTextToClipboard(const String& AText) {
  try {
    Clipboard().SetAsText(AText);
  } catch (const EClipboardException&) {
    // A clipboard that cannot be written is reported in a second box over this one; other
    // exceptions pass on to the caller.
    ZUDMessageBox::ShowMessage(Text(), u"Nepodarilo sa uložiť text do schránky.", mdError, false, this);
  }
}

void TNCLMessageBoxForm::SetWaitWinBoard() {
  // Posted, not called directly, so the board changes when the message loop gets to it and not in
  // the middle of OnShow.
  if (HandleAllocated()) Application().PostMessage(Handle(), NCLM_MSGBOXWAITBOARD, 0, 0);
}

void TNCLMessageBoxForm::SetTopMostForm(bool AValue) {
  if (fTopMostForm == AValue) return;
  fTopMostForm = AValue;
  // CreateParams reads the flag only when a window is created, so an existing window must be made
  // anew.
  if (HandleAllocated()) RecreateWnd();
}

void TNCLMessageBoxForm::SetWithoutPopupForm(bool AValue) {
  if (fWithoutPopupForm == AValue) return;
  fWithoutPopupForm = AValue;
  if (HandleAllocated()) RecreateWnd();
}

// The inherited parameters come first, then one of the two popup variants, and the topmost
// settings last, so that they have the final word.
void TNCLMessageBoxForm::CreateParams(TWindowParams& AParams) {
  TNxIntfControl::CreateParams(AParams);
  if (fWithoutPopupForm)
    CFxShowWindows::CreateModalFormParamsWithoutPopupForm(this, AParams);
  else
    CFxShowWindows::CreateModalFormParams(this, AParams);
  if (fTopMostForm) CFxShowWindows::CreateModalFormTopMostForm(this, AParams);
  if (FParams & ZUDMessageBox::mdpSystemModal) AParams.TopMost = true;
}

void TNCLMessageBoxForm::Activated() {
  if (FParams & ZUDMessageBox::mdpSystemModal) SetBorderStyle(TFormBorderStyle::bsSingle);
  // Without OK or Cancel no button stands for closing: a Yes/No box has to be answered, and its
  // close command is ignored.
  const bool closable = std::find(FButtons.begin(), FButtons.end(), mbOK) != FButtons.end() ||
                        std::find(FButtons.begin(), FButtons.end(), mbCancel) != FButtons.end();
  SetDisableExitButton(!closable);
}

// Answers true when the key is used up, even if nothing happened, so that no other handler acts on
// it. KeyDown and the dialog-key message both come through here.
bool TNCLMessageBoxForm::BoxKey(Word AKey, TShiftState AShift) {
  const TShiftState mods = AShift & (ssShift | ssCtrl | ssAlt);
  if (AKey == kMsgBoxVK_F4 && mods == ssAlt) {
    // Alt+F4 closes a box that may be closed, as the window's close command does.
    if (!FDisableExitButton) Close();
    return true;
  }
  if (AKey == VK_ESCAPE && mods == 0) {
    // Cancel wins over OK. With neither, as in Yes/No, Escape is swallowed and the box stays open.
    if (std::find(FButtons.begin(), FButtons.end(), mbCancel) != FButtons.end())
      SetModalResult(mrCancel);
    else if (std::find(FButtons.begin(), FButtons.end(), mbOK) != FButtons.end())
      SetModalResult(mrOk);
    return true;
  }
  if ((AKey == u'C' || AKey == u'c') && mods == ssCtrl) {
    // Goes through the button, so the shortcut gives the same beep and copy as a mouse click.
    FBtnCtrlC->Click();
    return true;
  }
  if ((AKey == VK_LEFT || AKey == VK_RIGHT) && mods == 0) {
    // Left and Right walk the buttons in their row, round from one end to the other.
    const std::vector<TNCLButton*> row = ButtonRow();
    if (row.empty()) return true;
    const auto at = std::find(row.begin(), row.end(), Application().FocusedControl());
    const int count = static_cast<int>(row.size());
    int next = AKey == VK_RIGHT ? 0 : count - 1;
    // With three buttons, Right from index 2 gives (2 + 1) % 3 = 0 and Left from index 0 gives (0
    // + 2) % 3 = 2. If none has the focus, Right takes the first and Left the last.
    if (at != row.end()) next = (static_cast<int>(at - row.begin()) + (AKey == VK_RIGHT ? 1 : count - 1)) % count;
    row[static_cast<size_t>(next)]->SetFocus();
    return true;
  }
  return false;
}

std::vector<TNCLButton*> TNCLMessageBoxForm::ButtonRow() const {
  std::vector<TNCLButton*> row;
  for (TNCLButton* b : FButtonControls)
    if (b->CanFocus()) row.push_back(b);
  if (FAdvancedButton && FAdvancedButton->CanFocus()) row.push_back(FAdvancedButton);
  return row;
}

void TNCLMessageBoxForm::KeyDown(Word& AKey, TShiftState AShift) {
  if (BoxKey(AKey, AShift)) {
    // A zeroed key tells the window layer that it was handled; the form sees keys before the
    // focused control because InitMessageBox turns key preview on.
    AKey = 0;
    return;
  }
  TNxIntfControl::KeyDown(AKey, AShift);
}

void TNCLMessageBoxForm::KeyPress(WideChar& AKey) {
  TNxIntfControl::KeyPress(AKey);
  // The buttons take no characters: the underlined letter alone presses its button.
  for (TNCLButton* b : ButtonRow())
    if (nx_graphics::IsAccel(AKey, b->Caption())) {
      // Cleared before the click, whose handler may change the box or end it. The first match in
      // the row wins, and the return keeps one letter from pressing two buttons.
      AKey = 0;
      b->Click();
      return;
    }
}

void TNCLMessageBoxForm::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_DIALOGKEY:
      // Keys the focused button left reach the box before the buttons' own dialog keys.
      if (BoxKey(static_cast<Word>(AMessage.WParam), Application().ShiftState())) {
        AMessage.Result = 1;
        return;
      }
      break;
    case WM_CLOSE:
      // Dropped without the inherited handling, so a box that must be answered stays open.
      if (FDisableExitButton) return;
      break;
    case NCLM_MSGBOXWAITBOARD:
      // A second message must not store the box's own board as the old one, or the original could
      // not be given back.
      if (!fBoardTaken) {
        fOldWaitWinBoard = WaitWinManager().Board();
        WaitWinManager().SetBoard(fWaitWinBoard, false);
        fBoardTaken = true;
      }
      if (Visible()) ShowForm();
      return;
    case NCLM_MSGBOXREPAINT:
      Invalidate();
      // Reaches the direct children only.
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
      return;
    default: break;
  }
  TNxIntfControl::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// NCLMessageBox

int NCLMessageBox::InternalShow(const String& ACaption, const String& AText, TMsgDlgType AType,
                                TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep,
                                TCustomForm* AParentForm, const TIntfPtr<INxParentForm>& AParentFormIntf,
                                int AHelpContext) {
  const String advanced;
  // Asked before the beep and before the form is built, so a refused message makes no sound and
  // creates no window. NCLDialog asks again for the form it is given.
  if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext()))
    interactive->CheckCanShowWindow(
        Format(u"%0:s: %1:s\r\n%2:s", {ACaption, AText, advanced}), nullptr);
  MessageBoxBeep(AType, AWithBeep);
  // Capturing by reference is possible because the call waits for the result, so the arguments
  // outlive the box.
  return ZUDThreadHelper::CallOnMainThread<int>([&]() -> int {
    TNCLMessageBoxForm* form =
        NxCreate<TNCLMessageBoxForm>(ACaption, AText, advanced, AType, AButtons, ADefault, AParams, AHelpContext);
    // Frees the form on the main thread even when showing it raises an exception.
    struct TFree {
      TNCLMessageBoxForm* Form;
      ~TFree() { TObject::Free(Form); }
    } freeForm{form};
    // A parent interface takes precedence and shows the box its own way; AParentForm is then not
    // used.
    if (AParentFormIntf) return AParentFormIntf->ShowModalOnMe(form);
    return NCLDialog::ShowModal(form, AParentForm);
  });
}

int NCLMessageBox::Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm,
                        int AHelpContext) {
  return InternalShow(ACaption, AText, AType, AButtons, ADefault, AParams, AWithBeep, AParentForm, nullptr,
                      AHelpContext);
}

int NCLMessageBox::Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        int ADefault, TMsgDlgParams AParams, const TIntfPtr<INxParentForm>& AParentForm,
                        bool AWithBeep, int AHelpContext) {
  return InternalShow(ACaption, AText, AType, AButtons, ADefault, AParams, AWithBeep, nullptr, AParentForm,
                      AHelpContext);
}

int NCLMessageBox::ShowFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                           TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep,
                           TCustomForm* AParentForm, int AHelpContext) {
  // Only this entry formats the text; a percent sign passed to Show stays as written.
  return Show(ACaption, Format(AText, AArgs), AType, AButtons, ADefault, AParams, AWithBeep, AParentForm,
              AHelpContext);
}

void NCLMessageBox::ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType, bool AWithBeep,
                                TCustomForm* AParentForm, int AHelpContext) {
  // Default 0 preselects no button, and the modal result is dropped, since OK is the only answer
  // offered.
  Show(ACaption, AText, AType, mdbOk, 0, 0, AWithBeep, AParentForm, AHelpContext);
}

void NCLMessageBox::ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType,
                                const TIntfPtr<INxParentForm>& AParentForm, bool AWithBeep, int AHelpContext) {
  Show(ACaption, AText, AType, mdbOk, 0, 0, AParentForm, AWithBeep, AHelpContext);
}

void NCLMessageBox::ShowSimpleMessage(const String& AText, TCustomForm* AParentForm) {
  // The false does not silence it: MessageBoxBeep spares only confirmations.
  ShowMessage(Application().Title(), AText, mdInformation, false, AParentForm, 0);
}

}  // namespace nx_nvcl
