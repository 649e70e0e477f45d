#include "nx/nvcl/style/iAntiFlicker.h"

#include "base/lib/Core/frame/settings/uObjects.h"
#include "nx/nvcl/base/iNCLControlOverrideDisableAlign.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/runtime/Scope.h"
#include "platform/widgets/kernel/Forms.h"

using namespace nx_widgets;

namespace {
// The controls an outermost Run is in progress on (the main thread's).
INxHashSet<TWinControl*>& Suspended() {
  static TIntfPtr<INxHashSet<TWinControl*>> set = CFxHashSetFactory<TWinControl*>::New(0);
  return *set;
}
}  // namespace

void CFxAntiFlicker::DisableRedraw(TWinControl* AControl) {
  if (Application().SendMessage(AControl->Handle(), WM_SETREDRAW, 0) != 0) throw ENCLSetRedraw(cSetRedrawNotSupported);
}

void CFxAntiFlicker::EnableRedraw(TWinControl* AControl) {
  if (Application().SendMessage(AControl->Handle(), WM_SETREDRAW, 1) != 0) throw ENCLSetRedraw(cSetRedrawNotSupported);
  AControl->RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN | RDW_FRAME);
}

bool CFxAntiFlicker::Active() { return Suspended().GetCount() > 0; }

void CFxAntiFlicker::Run(TWinControl* AControl, const std::function<void()>& AProc, bool AWithDisableRedraw,
                         bool AWithDisableAlign) {
  if (!AControl || Suspended().Contains(AControl)) {
    AProc();
    return;
  }
  // The platform settings can switch the suspension of redrawing off for the whole module
  // ([Client] "AntiFlickerRedrawWindow").
  const bool redraw = AWithDisableRedraw && PlatformSettings().AntiFlickerRedrawWindow &&
                      TWinControlHelper::IsOnVisiblePage(AControl);
  auto overrideAlign = SupportsObject<INCLControlOverrideAlign>(AControl);
  // Suspend; a failure on the way undoes what was done and leaves nothing in the set.
  if (redraw) DisableRedraw(AControl);
  try {
    if (AWithDisableAlign) {
      if (overrideAlign) overrideAlign->DisableAlign();
      AControl->DisableAlign();
    }
  } catch (...) {
    if (redraw) Application().SendMessage(AControl->Handle(), WM_SETREDRAW, 1);
    throw;
  }
  Suspended().Add(AControl);

  // Resumed when AProc ends, however it ends; the control leaves the set even when
  // resuming fails (a resuming failure gives way to an error of AProc).
  TFinally leave([&] { Suspended().Remove(AControl); });
  TFinally resume([&] {
    if (AWithDisableAlign) {
      AControl->EnableAlign();
      if (overrideAlign) overrideAlign->EnableAlign();
    }
    if (redraw) EnableRedraw(AControl);
  });
  AProc();
}
