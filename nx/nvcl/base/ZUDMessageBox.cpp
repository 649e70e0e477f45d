/*
 * Shows the system's message box for the framework's dialog types and button sets. The convenience
 * calls all lead to Show, which settles the parent form and hands over to DoShow. DoShow checks
 * that a window may be shown, builds the text and flags, and runs the box between the before and
 * after hooks. No state is kept between calls.
 */
#include "nx/nvcl/base/ZUDMessageBox.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"

using namespace MessageBoxFlags;

// Combines one icon, one button set and one default button. For example, mdConfirm with mdbYesNo
// and default 2 gives 0x20 | 0x04 | 0x100 = 0x124. The icon values overlap (0x30 contains both
// 0x10 and 0x20), so two of them must not be combined.
int ZUDMessageBox::Flags(TMsgDlgType AType, TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams) {
  int flags = 0;
  switch (AType) {
    case mdError:
    case mdStop: flags |= MB_ICONSTOP; break;
    case mdWarning:
    case mdExclamation: flags |= MB_ICONEXCLAMATION; break;
    case mdConfirm: flags |= MB_ICONQUESTION; break;
    case mdInformation: flags |= MB_ICONINFORMATION; break;
  }
  switch (AButtons) {
    case mdbOk: flags |= MB_OK; break;
    case mdbOkCancel: flags |= MB_OKCANCEL; break;
    case mdbAbortRetryIgnore: flags |= MB_ABORTRETRYIGNORE; break;
    case mdbYesNoCancel:
    case mdbYesYesAllCancel: flags |= MB_YESNOCANCEL; break;
    case mdbYesNo: flags |= MB_YESNO; break;
    case mdbRetryCancel: flags |= MB_RETRYCANCEL; break;
  }
  // Default 1, like 0 or a number out of range, adds no flag, which leaves the first button as the
  // default.
  switch (ADefault) {
    case 2: flags |= MB_DEFBUTTON2; break;
    case 3: flags |= MB_DEFBUTTON3; break;
    case 4: flags |= MB_DEFBUTTON4; break;
    default: break;
  }
  if (AParams & mdpHelp) flags |= MB_HELP;
  if (AParams & mdpSystemModal) flags |= MB_SYSTEMMODAL;
  return flags;
}

String ZUDMessageBox::BoxText(TMsgDlgType AType, const String& AText) {
  if (AType != mdError && AType != mdStop) return AText;
  String text = AText;
  // The size test keeps size() - 2 from going below zero. "abc" and "abc\r\n" both end up as
  // "abc", one empty line and the tip.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, u"\r\n") != 0) text += u"\r\n";
  return text + u"\r\n" + cCopyTip;
}

int ZUDMessageBox::Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm) {
  TNxModalWindowsSection monitor(u"ZUDMessageBox.Show");
  TCustomForm* parent = AParentForm;
  if (parent && !IsParentSentinel(parent)) {
    // A sentinel must be ruled out before this query, which needs a real object. The redirect is
    // followed one step only and may answer nil or a sentinel, hence the second test before
    // ClassName.
    if (auto redirect = SupportsObject<INxRedirectParentForm>(parent)) parent = redirect->GetRedirectedForm(true);
    if (parent && !IsParentSentinel(parent)) monitor.Event(u"ParentFormClass: %s", {parent->ClassName()});
  }
  return DoShow(ACaption, AText, AType, AButtons, ADefault, AParams, AWithBeep, parent);
}

int ZUDMessageBox::DoShow(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm) {
  TNxModalWindowsSection monitor(u"ZUDMessageBox.DoShow");
  // Done before the tone and the hooks, so an exception from the check leaves nothing to undo.
  // Without the extension in the root context there is no check.
  if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext()))
    interactive->CheckCanShowWindow(ACaption + u" " + AText, nullptr);
  const String text = BoxText(AType, AText);
  const int flags = Flags(AType, AButtons, ADefault, AParams);
  if (AWithBeep) nx_widgets::Application().Backend().Tone(100, 5);
  monitor.Event(u"Caption: %s", {ACaption});
  monitor.Event(u"Text: %s", {text});

  // The Yes / Yes-to-all / Cancel set is the Yes / No / Cancel box with other texts on its
  // buttons, for this box only: Yes answers 6, yes-to-all 7, abort 2.
  TMessageBoxButtonTexts yesAll{u"Áno", u"Áno všetko", u"Prerušiť"};
  const TMessageBoxButtonTexts* texts = AButtons == mdbYesYesAllCancel ? &yesAll : nullptr;

  HWND popup = 0;
  // A sentinel is passed on as its own numeric value, since calling Handle on it would dereference
  // an invalid pointer. With no parent, popup stays 0.
  if (IsParentSentinel(AParentForm))
    popup = reinterpret_cast<uintptr_t>(AParentForm);
  else if (AParentForm)
    popup = AParentForm->Handle();

  CFxShowWindows::MessageBoxHandler(popup, true);
  int result;
  try {
    result = CFxShowWindows::MessageBox(text, ACaption, flags, popup, texts);
  } catch (...) {
    // The after hook has to run on failure too, or the thread's wait windows would stay paused;
    // the exception then goes on to the caller.
    CFxShowWindows::MessageBoxHandler(popup, false);
    throw;
  }
  CFxShowWindows::MessageBoxHandler(popup, false);
  monitor.Event(u"Result: %d", {result});
  return result;
}

int ZUDMessageBox::ShowFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                           TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep,
                           TCustomForm* AParentForm) {
  // The text is formatted once, here, so percent signs brought in by the arguments are not read as
  // placeholders later.
  return Show(ACaption, Format(AText, AArgs), AType, AButtons, ADefault, AParams, AWithBeep, AParentForm);
}

int ZUDMessageBox::ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType, bool AWithBeep,
                               TCustomForm* AParentForm) {
  return Show(ACaption, AText, AType, mdbOk, 0, 0, AWithBeep, AParentForm);
}

int ZUDMessageBox::ShowSimpleMessage(const String& AText, TCustomForm* AParentForm) {
  return ShowMessage(nx_widgets::Application().Title(), AText, mdInformation, false, AParentForm);
}
