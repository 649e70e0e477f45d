#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/modal/uGUIServicesACe.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/os/DialogServices.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Threads.h"
#include "platform/widgets/backends/SdlBackend.h"
#include "platform/widgets/kernel/Forms.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace {

bool gTried = false;
nx_widgets::TApplication* gScreen = nullptr;
// The framework's GUI extensions are installed for the screen (PrepareVisualMode).
bool gPrepared = false;
// The module's default font before the screen's resolution set it.
std::optional<nx_graphics::TDefaultFontData> gFontBefore;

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
void ApplyOwnStyle(const TIntfPtr<INxApplicationContext>& context) {
  try {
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
  try {
    PrepareVisualMode(GlobalAppContext());
  } catch (const Exception& e) {
    Note(llException, u"SK_TarvoBanka: the visual mode's services were not installed: " + e.ClassName() + u": " +
                          e.Message());
  }
}

void PrepareVisualMode(const TIntfPtr<INxApplicationContext>& AContext) {
  // The screen's resolution is known now: the fonts made from here on follow it.
  if (!gFontBefore) gFontBefore = nx_graphics::DefaultFontData();
  nx_nvcl::SetModuleDefaultFont();
  ApplyOwnStyle(AContext);
  // Scripted (recording) services keep answering as their script says; the framework's own
  // services show the dialogs already. Otherwise the control library's GUI extensions go to
  // the context as the GUI project would have installed them: the wait windows on their form
  // board, the framework's message boxes, file selection and choice dialog (the console
  // stand-in answered before). They are installed here, not at the module's load: there
  // they would change the console roads too.
  const TIntfPtr<INxDialogServices> services = DialogServices();
  if (gPrepared || !AContext || dynamic_cast<nx_nvcl::TNxFileSelectionDialogServices*>(services.get()) ||
      dynamic_cast<TNxRecordingDialogServices*>(services.get()))
    return;
  RegisterGUIExtensions(AContext);
  gPrepared = true;
  PrepareGUIExtensions(AContext);
}

void UnprepareVisualMode() noexcept {
  try {
    if (std::exchange(gPrepared, false)) UnprepareGUIExtensions();
  } catch (...) {
    // an unload goes on; what could not be undone goes with the module
  }
  if (gFontBefore) nx_graphics::DefaultFontData() = *std::exchange(gFontBefore, std::nullopt);
}

bool VisualModeScreenOpen() { return gScreen != nullptr; }

void LeaveVisualMode() noexcept {
  // The wait window and the other windows of the extensions go while the screen is there.
  UnprepareVisualMode();
  try {
    delete gScreen;
  } catch (...) {
    // Leaving runs at the module's unload, where nothing may raise: the failure is reported.
    ReportUnraisedFailure(u"SK_TarvoBanka: leaving the visual mode failed", std::current_exception());
  }
  gScreen = nullptr;
  gTried = false;
}
