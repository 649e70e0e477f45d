/*
 * Finds the application's active window, adjusts the creation parameters of forms and shows
 * message boxes with an owner. MessageBox logs around ShowOwnedMessageBox, which turns the flags
 * into TMessageBoxParams, disables other forms, lets the backend show the box and then restores
 * forms and focus. Separately, each thread can register a wait-window pause object, which
 * MessageBoxHandler and ModalDialogHandler break before a window and resume after it.
 * TNxModalWindowsSection writes a log section that lasts as long as the object.
 */
#include "nx/nvcl/base/CFxShowWindows.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"

#include <vector>

using namespace nx_widgets;
using namespace MessageBoxFlags;

namespace {

// A raw reference (the thread's clean-up reads it after the C++ end of the main thread's
// objects at the process's end); SetThreadWaitWinPause holds and lets go of it.
thread_local INxWaitWinPause* tWaitWinPause = nullptr;

TCustomForm* FormOfHandle(HWND AHandle) {
  if (AHandle == 0) return nullptr;
  // Null also when the handle belongs to a control that is not a form.
  return dynamic_cast<TCustomForm*>(Application().FindControl(AHandle));
}

// A handle that no control of this application owns counts as not visible.
bool IsVisibleWindow(HWND AHandle) {
  TWinControl* control = AHandle ? Application().FindControl(AHandle) : nullptr;
  return control && control->Showing();
}

TMessageBoxIcon IconOf(int AFlags) {
  // The flags hold several fields, each compared as a whole and not bit by bit. Of 0x124 this mask
  // keeps 0x20, the button set is 4 and the default button index 1.
  switch (AFlags & 0xF0) {
    case MB_ICONSTOP: return TMessageBoxIcon::mbiStop;
    case MB_ICONQUESTION: return TMessageBoxIcon::mbiQuestion;
    case MB_ICONEXCLAMATION: return TMessageBoxIcon::mbiExclamation;
    case MB_ICONINFORMATION: return TMessageBoxIcon::mbiInformation;
    default: return TMessageBoxIcon::mbiNone;
  }
}

// The buttons of the flags' set, left to right, with the box's usual texts.
std::vector<TMessageBoxButton> ButtonsOf(int AFlags, const TMessageBoxButtonTexts* ATexts) {
  // A caller's text replaces the usual one only for Yes, No and Cancel, and only when it is not
  // empty.
  auto text = [ATexts](int AId) -> String {
    if (ATexts) {
      if (AId == IDYES && !ATexts->Yes.empty()) return ATexts->Yes;
      if (AId == IDNO && !ATexts->No.empty()) return ATexts->No;
      if (AId == IDCANCEL && !ATexts->Cancel.empty()) return ATexts->Cancel;
    }
    switch (AId) {
      case IDOK: return u"OK";
      case IDCANCEL: return u"Zrušiť";
      case IDABORT: return u"Prerušiť";
      case IDRETRY: return u"Opakovať";
      case IDIGNORE: return u"Ignorovať";
      case IDYES: return u"Áno";
      case IDNO: return u"Nie";
      default: return u"Pomocník";
    }
  };
  std::vector<int> ids;
  switch (AFlags & 0x0F) {
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    // An unknown set falls back to OK, so the list is never empty and index 0 is valid for the
    // default button.
    default: ids = {IDOK}; break;
  }
  // Help goes last, so the indexes of the other buttons do not shift.
  if (AFlags & MB_HELP) ids.push_back(IDHELP);
  std::vector<TMessageBoxButton> buttons;
  for (int id : ids) buttons.push_back(TMessageBoxButton{id, text(id)});
  return buttons;
}

// Escape answers Cancel where there is one; a lone OK answers OK; otherwise the box
// can only be left by a button.
int CancelIdOf(const std::vector<TMessageBoxButton>& AButtons) {
  for (const TMessageBoxButton& b : AButtons)
    if (b.Id == IDCANCEL) return IDCANCEL;
  // OK together with Help is no longer a lone OK and gives 0.
  if (AButtons.size() == 1 && AButtons[0].Id == IDOK) return IDOK;
  return 0;
}

void CheckCanShowWindow(const String& AWindowInfo) {
  if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext()))
    interactive->CheckCanShowWindow(AWindowInfo, nullptr);
}

}  // namespace

// The application of the window layer has no event that names the active form and no
// hidden application window with pop-ups of its own: the active window is the only source.
HWND CFxShowWindows::ActiveFormHandle() {
  static constexpr const char16_t* cName = u"CFxShowWindows.ActiveFormHandle";
  HWND h = 0;
  CFxLog::WithLogProc(SysLog(), cName, [&] {
    TCustomForm* form = Application().ActiveForm();
    // The handle is asked for only when it exists already, so that a mere query does not create a
    // window.
    h = form && form->HandleAllocated() ? form->Handle() : 0;
    if (!IsVisibleWindow(h)) h = 0;
    CFxLog::LogFmt(SysLog(), llDebug, u"%s - GetActiveWindow - %d", {String(cName), static_cast<Int64>(h)});
  });
  return h;
}

TCustomForm* CFxShowWindows::ActiveForm() { return FormOfHandle(ActiveFormHandle()); }

HWND CFxShowWindows::ActiveWindowHandle() {
  const std::vector<TCustomForm*>& forms = Application().Forms();
  size_t start = 0;
  for (size_t i = 0; i < forms.size(); ++i)
    if (forms[i] == Application().ActiveForm()) start = i;
  // Without this check start would stay 0 and the first showing form would be returned although
  // none is active.
  if (!Application().ActiveForm()) return 0;
  // Goes from the active form to the end of the list and does not wrap. With A, B and C, where B
  // is active but hidden, C is tried and A is not.
  for (size_t i = start; i < forms.size(); ++i)
    if (forms[i]->Showing() && forms[i]->HandleAllocated()) return forms[i]->Handle();
  return 0;
}

void CFxShowWindows::CreateModalFormParamsWithoutPopupForm(TForm* AForm, TWindowParams& AParams) {
  // A form opts in through the interface; without it, or when it answers false, the parameters
  // stay as they were.
  if (auto intf = SupportsObject<INxShowWithoutPopupForm>(AForm); intf && intf->GetWithoutPopupForm())
    AParams.Owner = 0;
}

void CFxShowWindows::CreateModalFormTopMostForm(TForm* AForm, TWindowParams& AParams) {
  if (auto intf = SupportsObject<INxShowTopMostForm>(AForm); intf && intf->GetTopMostForm()) {
    // The owner is dropped as well, so the form stands above others by TopMost alone.
    AParams.Owner = 0;
    AParams.TopMost = true;
  }
}

void CFxShowWindows::CreatePopupFormParams(TForm* AForm, TWindowParams& AParams) {
  AParams.NoTaskBarButton = false;
  AParams.ToolWindow = false;
  AParams.Owner = 0;
}

void CFxShowWindows::CreateTestingPopupFormParams(TForm* AForm, TWindowParams& AParams) {
  // The owner is left unchanged here, unlike in CreatePopupFormParams.
  AParams.NoTaskBarButton = true;
  AParams.NoActivate = true;
}

void CFxShowWindows::SetWindowText(HWND AHandle, const String& AText) {
  // A control is changed through its own object; the backend is used only for windows without one,
  // and an unknown handle is ignored.
  if (TWinControl* control = Application().FindControl(AHandle))
    control->SetText(AText);
  else if (Application().IsWindow(AHandle))
    Application().Backend().SetWindowText(AHandle, AText);
}

void CFxShowWindows::HideAppOnTaskBar(HWND AHandle) {
  if (TWinControl* control = Application().FindControl(AHandle))
    control->SetVisible(false);
  else if (Application().IsWindow(AHandle))
    Application().Backend().ShowWindow(AHandle, false);
}

// The owner-aware box; the caller logs its entry and exit.
static int ShowOwnedMessageBox(const String& AText, const String& ACaption, int AFlags, HWND APopupWnd,
                               const TMessageBoxButtonTexts* AButtonTexts) {
  TApplication& app = Application();
  // Taken before any form is disabled, as both the owner and the later restore depend on it.
  const HWND active = CFxShowWindows::ActiveFormHandle();
  CFxLog::LogFmt(SysLog(), llDebug, u"ShowWindows.MessageBox: ActiveWindow - %d", {static_cast<Int64>(active)});
  HWND owner;
  // Zero means the active form, any other handle is the owner itself. cShowTopMostForm becomes 0
  // here and so gets MB_TOPMOST below.
  if (APopupWnd == cShowTopMostForm)
    owner = 0;
  else
    owner = APopupWnd != 0 ? APopupWnd : active;
  CFxLog::LogFmt(SysLog(), llDebug, u"ShowWindows.MessageBox: TaskActiveWindow - %d", {static_cast<Int64>(owner)});
  // Must stay ahead of the disabling: an exception from it then leaves no form disabled.
  CheckCanShowWindow(ACaption + u" " + AText);

  // The other forms are disabled while the box is open; the focus is kept.
  std::vector<HWND> disabled;
  for (TCustomForm* form : app.Forms())
    if (form->HandleAllocated() && form->Handle() != active && form->Visible() && form->Enabled()) {
      // Only forms that were enabled are noted, so restore does not enable one that was disabled
      // before. Handles are kept instead of pointers because a form may be gone when the box
      // closes.
      disabled.push_back(form->Handle());
      form->SetEnabled(false);
    }
  TWinControl* focused = app.FocusedControl();
  const HWND focusWindow = focused && focused->HandleAllocated() ? focused->Handle() : 0;

  // This value drops the owner without making the box topmost; an owner of 0 from the steps above
  // does make it so.
  if (owner == cShowWithoutPopupForm)
    owner = 0;
  else if (owner == 0)
    AFlags |= MB_TOPMOST;
  TMessageBoxParams params;
  params.Owner = owner;
  params.TopMost = (AFlags & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0;
  params.Caption = ACaption;
  params.Text = AText;
  params.Icon = IconOf(AFlags);
  params.Buttons = ButtonsOf(AFlags, AButtonTexts);
  const int defaultIndex = (AFlags >> 8) & 0x0F;
  // An index beyond the buttons falls back to the first: 0x200 with two buttons gives index 2,
  // which is out of range, so 0 is used.
  params.DefaultButton = defaultIndex < static_cast<int>(params.Buttons.size()) ? defaultIndex : 0;
  params.CancelId = CancelIdOf(params.Buttons);

  // Forms are enabled first, then the active one is shown, and the focus comes last, since
  // CanFocus is asked about a control whose form may have been disabled. Windows that no longer
  // exist are skipped.
  auto restore = [&]() {
    for (HWND h : disabled)
      if (TWinControl* form = app.FindControl(h)) form->SetEnabled(true);
    if (TCustomForm* form = FormOfHandle(active); form && form->Showing()) form->ShowForm();
    if (TWinControl* control = focusWindow ? app.FindControl(focusWindow) : nullptr)
      if (TCustomForm* form = GetParentForm(control); form && control->CanFocus()) form->FocusControl(control);
  };
  int result;
  try {
    result = app.Backend().MessageBox(params);
  } catch (...) {
    // Without this an exception from the backend would leave the other forms disabled.
    restore();
    throw;
  }
  restore();
  return result;
}

int CFxShowWindows::MessageBox(const String& AText, const String& ACaption, int AFlags, HWND APopupWnd,
                               const TMessageBoxButtonTexts* AButtonTexts) {
  int result = 0;
  CFxLog::WithLogProc(SysLog(), u"CFxShowWindows.MessageBox",
                      [&] { result = ShowOwnedMessageBox(AText, ACaption, AFlags, APopupWnd, AButtonTexts); });
  return result;
}

void CFxShowWindows::MessageBoxHandler(HWND APopupWnd, bool ABefore) {
  // Does nothing on a thread without a pause object. A call with ABefore true needs a later one
  // with false, or the pause object is not told to resume.
  if (!tWaitWinPause) return;
  if (ABefore)
    tWaitWinPause->Break();
  else
    tWaitWinPause->UnBreak();
}

void CFxShowWindows::ModalDialogHandler(HWND APopupWnd, bool ABefore) { MessageBoxHandler(APopupWnd, ABefore); }

TIntfPtr<INxWaitWinPause> CFxShowWindows::SetThreadWaitWinPause(const TIntfPtr<INxWaitWinPause>& AValue) {
  // Takes over the reference held by the thread's slot, before the next line gives the slot a
  // reference of its own to the new value. The caller can put the former object back by passing
  // the result in again; null empties the slot.
  TIntfPtr<INxWaitWinPause> before = TIntfPtr<INxWaitWinPause>::Attach(tWaitWinPause);
  tWaitWinPause = TIntfPtr<INxWaitWinPause>(AValue).Detach();
  return before;
}

// Built without Attach, so the slot keeps its own reference.
TIntfPtr<INxWaitWinPause> CFxShowWindows::ThreadWaitWinPause() { return TIntfPtr<INxWaitWinPause>(tWaitWinPause); }

// ---------------------------------------------------------------------------
// TNxModalWindowsSection

TNxModalWindowsSection::TNxModalWindowsSection(const String& AName) : fLog(FindModuleLog(u"ModalWindows")), fName(AName) {
  // A log inactive at this point is dropped for good, so that turning it on later cannot write an
  // end or an event for a section that was never entered.
  if (fLog && !fLog->GetActive()) fLog = nullptr;
  if (fLog) fLog->EnterSection(fName, logInfo);
}

TNxModalWindowsSection::~TNxModalWindowsSection() {
  // Asked again because the log may have been switched off since the section was entered.
  if (fLog && fLog->GetActive()) fLog->LeaveSection(fName, logInfo);
}

void TNxModalWindowsSection::Event(const String& AFormat, TVarRecs AArgs) {
  if (fLog && fLog->GetActive()) fLog->WriteEventFmt(logInfo, AFormat, AArgs);
}
