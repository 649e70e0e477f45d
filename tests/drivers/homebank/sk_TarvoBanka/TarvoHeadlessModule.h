// The driver's visual mode headless, as the tests of its roads have it: the module's objects
// and the framework's dialogs in this process, on a headless application at the resolution of
// the X screen (when there is one), so that what the module shows on the screen can be
// rendered and driven here too.
#pragma once

#include "base/lib/Core/frame/context/uInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/kernel/Forms.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/EnvGuard.h"

#include <xcb/xcb.h>

#include <cmath>
#include <memory>
#include <optional>

namespace tarvo_test {

// The X screen's pixels per inch, as the screen backend finds them (its size in pixels over
// its size in millimetres); 96 when the server cannot be asked.
inline int XServerPixelsPerInch() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  int dpi = nx_graphics::kDesignPixelsPerInch;
  if (!xcb_connection_has_error(connection)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen && screen->width_in_millimeters > 0)
      dpi = static_cast<int>(std::lround(screen->width_in_pixels * 25.4 / screen->width_in_millimeters));
  }
  xcb_disconnect(connection);
  return dpi;
}

// The headless side of the module as the visual mode has it: the module's objects, the
// interactive context, the image lists the style manager registers, and the screen's
// resolution, with what the visual mode installs once its screen is open (its own
// PrepareVisualMode: the default font, the framework's dialogs and wait windows); put back
// afterwards.
class THeadlessModule {
 public:
  // On ABackend (headless when none is given); with APackageFolder the module's package folder
  // is that one (its "Styles" folder gives the own look), else the look stays plain; at
  // APixelsPerInch (0: the X screen's resolution).
  explicit THeadlessModule(std::unique_ptr<nx_widgets::TWindowBackend> ABackend = nullptr,
                           const std::string& APackageFolder = std::string(), int APixelsPerInch = 0)
      : App(std::move(ABackend)) {
    if (!APackageFolder.empty()) fPackage.Set("NX_PACKAGE_DIR", APackageFolder);
    if (!RootAppContext()) {
      TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
      FrameUnitsInitialization();
      fOwnFrameUnits = true;
    }
    fImages.emplace();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxInteractiveACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
    fPreviousServices = DialogServices();
    fPreviousFont = nx_graphics::DefaultFontData();
    fPreviousPixelsPerInch = nx_graphics::ScreenPixelsPerInch();
    nx_graphics::SetScreenPixelsPerInch(APixelsPerInch > 0 ? APixelsPerInch : XServerPixelsPerInch());
    // The controls take the named colours through the module's context, as the module's
    // project makes it the style's.
    fPreviousStyle = NxStyleReference();
    SetNxStyleReference(IntfCast<INxStyle>(GlobalAppContext()));
    PrepareVisualMode(GlobalAppContext());
  }
  ~THeadlessModule() {
    UnprepareVisualMode();
    SetNxStyleReference(fPreviousStyle);
    nx_graphics::SetScreenPixelsPerInch(fPreviousPixelsPerInch);
    nx_graphics::DefaultFontData() = fPreviousFont;
    SetDialogServices(fPreviousServices);
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxInteractiveACe::IID, true);
    fImages.reset();
    if (fOwnFrameUnits) FrameUnitsFinalization();
  }
  THeadlessModule(const THeadlessModule&) = delete;
  THeadlessModule& operator=(const THeadlessModule&) = delete;

  nx_widgets::TApplication App;

 private:
  // The message boxes' icons and copy button come from the global context's image lists,
  // which the visual mode registers with the style manager.
  nx_test::TEnvGuard fPackage;
  std::optional<nvcl_test::TImageListRegistry> fImages;
  TIntfPtr<INxStyle> fPreviousStyle;
  bool fOwnFrameUnits = false;
  TIntfPtr<INxDialogServices> fPreviousServices;
  nx_graphics::TDefaultFontData fPreviousFont;
  int fPreviousPixelsPerInch = nx_graphics::kDesignPixelsPerInch;
};

}  // namespace tarvo_test
