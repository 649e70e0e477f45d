#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"

#include "base/lib/Core/frame/iWEXOStylesACe.h"
#include "base/lib/Core/frame/uLogs.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/os/DialogServices.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Threads.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/backends/SdlBackend.h"

#include <cstdio>

namespace {

bool gTried = false;
nx_widgets::TApplication* gScreen = nullptr;
// The module's file selection goes to the framework's dialog while the screen is open.
bool gFileSelectionOnScreen = false;

void Note(TNxFineLogLevel ALevel, const String& AText) {
  try {
    CFxLog::Log(SysLog(), ALevel, AText);
  } catch (...) {
    // the log is not the place where the visual mode may fail
  }
}

// The own look "WEXO_Zuk" from the "Styles" folder beside the module, applied once the
// screen is open: styles paint on the thread that owns the windows, which a non-visual run
// (and the load of the module) does not have. A style that cannot be applied is logged; the
// windows then keep the default look.
void ApplyOwnStyle() {
  try {
    const TIntfPtr<INxApplicationContext> context = GlobalAppContext();
    if (!context) return;
    if (!TryGetExtension<INxWexoStyleManagerACe>(context)) nx_nvcl::RegisterStyleManager(context);
    GetExtension<INxWexoStyleManagerACe>(context)->SetStyleFromRegistry(ssWexo);
  } catch (const Exception& e) {
    Note(llException, u"SK_TarvoBanka: the style was not applied: " + e.ClassName() + u": " + e.Message());
  }
}

}  // namespace

void EnterVisualMode() {
  if (gTried) return;
  gTried = true;
  String reason;
  std::unique_ptr<nx_widgets::TSdlBackend> backend;
  // Windows and their events belong to the thread that loaded the module.
  if (!nx_os::IsMainThread())
    reason = u"the call does not come on the thread that loaded the module";
  else
    backend = nx_widgets::TSdlBackend::Open(reason);
  if (!backend) {
    const String text = u"SK_TarvoBanka: the visual mode has no screen (" + reason + u"); the console stands in";
    std::fprintf(stderr, "%s\n", StringToUtf8(text).c_str());
    Note(llWarning, text);
    return;
  }
  const String description = backend->Description();
  gScreen = new nx_widgets::TApplication(std::move(backend));
  Note(llSystem, u"SK_TarvoBanka: the visual mode shows its windows on the screen: " + description);
  ApplyOwnStyle();
  // Scripted (recording) services keep answering as their script says; the framework's own
  // services show the dialogs already. Otherwise the message boxes and the file selection
  // become the framework's windows on the screen (the console stand-in answered them before).
  // The control library's GUI extensions are not installed here: the GUI project reads its
  // installer only while the project starts, at the module's load, before any call can ask
  // for the visual mode; installing them at the load would change the console roads too.
  const TIntfPtr<INxDialogServices> services = DialogServices();
  if (!dynamic_cast<nx_nvcl::TNxFileSelectionDialogServices*>(services.get()) &&
      !dynamic_cast<TNxRecordingDialogServices*>(services.get())) {
    SetDialogServices(TIntfPtr<INxDialogServices>(new nx_nvcl::TNxFrameworkDialogServices(services)));
    gFileSelectionOnScreen = true;
  }
}

bool VisualModeScreenOpen() { return gScreen != nullptr; }

void LeaveVisualMode() noexcept {
  try {
    if (gFileSelectionOnScreen)
      if (auto* services = dynamic_cast<nx_nvcl::TNxFrameworkDialogServices*>(DialogServices().get()))
        if (typeid(*services) == typeid(nx_nvcl::TNxFrameworkDialogServices)) SetDialogServices(services->Inner());
    gFileSelectionOnScreen = false;
    delete gScreen;
  } catch (...) {
    // Leaving runs at the module's unload, where nothing may raise: the failure is reported.
    ReportUnraisedFailure(u"SK_TarvoBanka: leaving the visual mode failed", std::current_exception());
  }
  gScreen = nullptr;
  gTried = false;
}
