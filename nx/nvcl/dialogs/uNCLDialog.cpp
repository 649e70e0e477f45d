/*
 * Shows a form modally over a parent form and undoes its temporary changes afterwards. Both
 * ShowModal overloads end in DoShowModal, which runs on the main thread and keeps a fixed order:
 * permission check, parent resolution, dialog border, placement, wait windows, veil, modal loop.
 * The border and the popup parent are put back after a normal return and after an exception from
 * the modal loop alike; the position given to the form stays. The state shared between calls is
 * the profiler, which is fetched and released under one lock.
 */
#include "nx/nvcl/dialogs/uNCLDialog.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/threads/iThreads.h"

#include <mutex>
#include <optional>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

std::mutex gNCLDialogProfilerLock;
TIntfPtr<INxProfiler> gNCLDialogProfiler;

// The user-interaction profiler of the root context, kept from the first show that finds it.
TIntfPtr<INxProfiler> NCLDialogProfiler() {
  std::lock_guard<std::mutex> lock(gNCLDialogProfilerLock);
  // A miss is not remembered: while the root context offers no profiler, the next show asks again.
  if (!gNCLDialogProfiler)
    if (auto ace = TryGetExtension<INxProfilerACe>(RootAppContext())) gNCLDialogProfiler = ace->GetUserInteractionProfiler();
  return gNCLDialogProfiler;
}

// Fixed and tool-window borders turn into a dialog's, but a sizeable form stays sizeable:
// bsToolWindow gives bsDialog, bsSizeToolWin gives bsSizeable.
TFormBorderStyle DialogBorderStyleOf(TFormBorderStyle AStyle) {
  switch (AStyle) {
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsToolWindow: return TFormBorderStyle::bsDialog;
    case TFormBorderStyle::bsSizeToolWin: return TFormBorderStyle::bsSizeable;
    default: return AStyle;
  }
}

// A parent that lends its dialogs to another form, and a hidden form whose first owned
// control lies on another (top-level) form, hand the parent on.
TCustomForm* ResolveParent(TCustomForm* AParent) {
  if (!AParent) return nullptr;
  if (auto redirect = SupportsObject<INxRedirectParentForm>(AParent)) AParent = redirect->GetRedirectedForm(true);
  // A redirect may answer nil, which then means no parent. A visible form, or one that is not a
  // TForm, is taken as it is.
  if (!AParent || AParent->Visible() || !dynamic_cast<TForm*>(AParent)) return AParent;
  for (int i = 0; i < AParent->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(AParent->Components(i));
    // Components that are not controls are passed over; the first control ends the search, whether
    // or not it leads to another form.
    if (!control) continue;
    if (TCustomForm* form = nx_widgets::GetParentForm(control); form && form != AParent) AParent = form;
    break;
  }
  return AParent;
}

// Screen-centre forms are placed by hand in the work area of the monitor nearest to the
// parent's top-left corner (the form's own without a parent).
void PlaceDialog(TCustomForm* AForm, TCustomForm* AParent) {
  if (!dynamic_cast<TForm*>(AForm)) return;
  if (AForm->Position() == TPosition::poDefaultPosOnly) AForm->SetPosition(TPosition::poScreenCenter);
  if (AForm->Position() != TPosition::poScreenCenter) return;
  // With poDesigned the bounds set below count. A later call for the same form then returns at the
  // check above and leaves the form where it is.
  AForm->SetPosition(TPosition::poDesigned);
  const TCustomForm* reference = AParent ? AParent : AForm;
  const TRect area = Application().MonitorFromPoint(TPoint{reference->Left(), reference->Top()}).WorkArea;
  // On a monitor whose work area starts at 1920 and is 1920 wide, a form 600 wide gets Left =
  // (1920 - 600) / 2 + 1920 = 2580.
  AForm->SetBounds((area.Width() - AForm->Width()) / 2 + area.Left, (area.Height() - AForm->Height()) / 2 + area.Top,
                   AForm->Width(), AForm->Height());
}

}  // namespace

void NCLDialog::ReleaseProfiler() {
  std::lock_guard<std::mutex> lock(gNCLDialogProfilerLock);
  gNCLDialogProfiler = nullptr;
}

TCustomForm* NCLDialog::GetParentForm(TControl* AControl) {
  NX_ASSERT(AControl != nullptr, u"NCLDialog.GetParentForm: no control");
  if (auto* form = dynamic_cast<TCustomForm*>(AControl)) return form;
  TCustomForm* form = nx_widgets::GetParentForm(AControl);
  NX_ASSERT(form != nullptr, u"NCLDialog.GetParentForm: the control lies on no form");
  return form;
}

int NCLDialog::ShowModal(TCustomForm* AForm, TControl* AParentControl) {
  // AParentControl is dereferenced here, so a parent sentinel can only be passed through the other
  // overload.
  return ShowModal(AForm, GetParentForm(AParentControl));
}

int NCLDialog::ShowModal(TCustomForm* AForm, TCustomForm* AParentForm) {
  return ZUDThreadHelper::CallOnMainThread<int>([AForm, AParentForm] { return DoShowModal(AForm, AParentForm); });
}

int NCLDialog::DoShowModal(TCustomForm* AForm, TCustomForm* AParentForm) {
  const TIntfPtr<INxProfiler> profiler = NCLDialogProfiler();
  if (profiler) profiler->EnterProc(u"NCLDialog", u"NxShowModal", nullptr);
  // Leaves the profiler's section on every way out, exceptions included. It is declared after
  // profiler and so destroyed before it, while the raw pointer is still held.
  struct TProfilerExit {
    INxProfiler* Profiler;
    ~TProfilerExit() {
      if (Profiler) Profiler->ExitProc(u"NCLDialog", u"NxShowModal", nullptr);
    }
  } profilerExit{profiler.get()};

  int result = mrNone;
  // Filled only once the checks have passed, so a refused show opens no section; declared out
  // here, it lives until the log procedure has ended.
  std::optional<TNxModalWindowsSection> monitor;
  CFxLog::WithLogProc(SysLog(), u"NCLDialog.NxShowModal", [&] {
    NX_ASSERT(AForm != nullptr, u"NCLDialog.ShowModal: no form");
    if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext())) {
      auto own = SupportsObject<INxCannotShowFormErrorMessage>(AForm);
      interactive->CheckCanShowWindow(AForm->Text() + u" (" + AForm->ClassName() + u")", own.get());
    }

    TCustomForm* parent = AParentForm;
    // Both flags are written on every show, so a form shown again with an ordinary parent loses
    // the setting of an earlier sentinel.
    if (auto intf = SupportsObject<INxShowWithoutPopupForm>(AForm))
      intf->SetWithoutPopupForm(reinterpret_cast<uintptr_t>(parent) == cShowWithoutPopupForm);
    if (auto intf = SupportsObject<INxShowTopMostForm>(AForm))
      intf->SetTopMostForm(reinterpret_cast<uintptr_t>(parent) == cShowTopMostForm);
    // A sentinel is a number in a pointer's place. It must become nil before anything below reads
    // the parent.
    if (IsParentSentinel(parent)) parent = nullptr;
    NX_ASSERT(parent != AForm, u"NCLDialog.ShowModal: the form is its own parent");
    monitor.emplace(u"NxShowModal");
    monitor->Event(u"FormClass: %s", {AForm->ClassName()});
    if (parent) monitor->Event(u"ParentFormClass: %s", {parent->ClassName()});

    parent = ResolveParent(parent);
    // Redirecting can lead back to the form being shown; it then goes without a parent instead of
    // owning itself.
    if (parent == AForm) parent = nullptr;

    auto* nclForm = dynamic_cast<TNCLForm*>(AForm);
    const TFormBorderStyle oldBorder = nclForm ? nclForm->BorderStyle() : TFormBorderStyle::bsDialog;
    if (nclForm) nclForm->SetBorderStyle(DialogBorderStyleOf(oldBorder));
    auto restoreBorder = [&] {
      if (nclForm) nclForm->SetBorderStyle(oldBorder);
    };

    try {
      if (auto loading = SupportsObject<INxCutomModalDialog>(AForm)) loading->DialogLoadProperties();
      PlaceDialog(AForm, parent);
    } catch (...) {
      // Only the border needs undoing here: the wait windows, the popup parent and the veil have
      // not been touched yet.
      restoreBorder();
      throw;
    }

    const HWND popup = parent ? parent->Handle() : 0;
    if (parent)
      CFxLog::LogFmt(SysLog(), llDebug, u"PopupParent: %s, handle: %d",
                     {parent->ClassName(), static_cast<Int64>(popup)});
    CFxShowWindows::ModalDialogHandler(popup, true);
    CFxLog::LogFmt(SysLog(), llDebug, u"ShowModal: %s, handle: %d",
                   {AForm->ClassName(), static_cast<Int64>(AForm->Handle())});

    const bool veiled = parent && !SupportsObject<INxShowWithoutVeil>(AForm);
    TCustomForm* popupBefore = AForm->PopupParent();
    auto restore = [&] {
      if (veiled) TWinControlHelper::RemoveBlur(parent);
      CFxShowWindows::ModalDialogHandler(popup, false);
      // Put back only if it is still the parent set below; a popup parent assigned while the
      // dialog was open is kept.
      if (AForm->PopupParent() == parent) AForm->SetPopupParent(popupBefore);
      restoreBorder();
    };
    try {
      if (veiled) TWinControlHelper::BlurDialog(parent, RootAppContext());
      AForm->SetPopupParent(parent);
      result = AForm->ShowModal();
    } catch (...) {
      restore();
      throw;
    }
    restore();
  });
  return result;
}

}  // namespace nx_nvcl
