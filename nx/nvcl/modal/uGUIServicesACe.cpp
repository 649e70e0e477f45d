#include "nx/nvcl/modal/uGUIServicesACe.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/dialogs/fWaitWin.h"
#include "nx/nvcl/base/uDataSetParentForm.h"
#include "nx/nvcl/modal/uDataSetReadOnlyControls.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/services/uWinTaskBarACe.h"
#include "nx/zud/runtime/iUserLang.h"
#include "platform/runtime/IntfCast.h"

bool TNxGUIServicesACe::AdjustControlsNeededFor(const String& ALanguage) {
  return ALanguage == u"en" || ALanguage == u"de";
}

String TNxGUIServicesACe::CFxUserLangCode() { return CFxUserLang::UserLanguage(); }

namespace {
// The choice dialog the multi-actions had before the extensions installed the framework's.
nx_nvcl::TNCLChoiceDialog& GUIServicesPreviousChoiceDialog() {
  static nx_nvcl::TNCLChoiceDialog previous;
  return previous;
}
bool gGUIServicesChoiceDialogInstalled = false;

// The extension made by the GUI unit's container under AKey, registered in AContext unless
// the context serves I already.
template <class I>
void RegisterGUIExtensionUnlessServed(const TIntfPtr<INxApplicationContext>& AContext, const char16_t* AKey) {
  if (TryGetExtension<I>(AContext)) return;
  IntfCast<INxApplicationContextInternals>(AContext)->RegisterExtension(
      I::IID, TIntfPtr<IInterface>(IntfCast<INxApplicationContextExtension>(GUIProjectIOC()->New(AKey))));
}
}  // namespace

void RegisterGUIExtensionFactory(const String& AKey, TIntfPtr<IInterface> (*AMake)()) {
  try {
    GUIProjectIOC()->RegisterType(AKey, TIOCFunc([AMake]() -> TIntfPtr<IInterface> { return AMake(); }));
  } catch (const ESimpleIOC_AlreadyRegistered&) {
    // registered before (or exchanged in by a test): kept
  }
}

namespace {
// The GUI unit's container gets the extensions' factories once; an exchanged one stays in
// force until the container is restored.
void RegisterGUIExtensionFactories() {
  RegisterGUIExtensionFactory(cNxWinTaskBarACeKey, [] {
    return TIntfPtr<IInterface>(static_cast<INxWinTaskBarACe*>(NxCreate<TNxWinTaskBarACe>()));
  });
  RegisterGUIExtensionFactory(cNxImageListACeKey, [] {
    return TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>()));
  });
  RegisterGUIExtensionFactory(cNxGUIServicesACeKey, [] {
    return TIntfPtr<IInterface>(static_cast<INxGUIServicesACe*>(NxCreate<TNxGUIServicesACe>()));
  });
}
}  // namespace

void RegisterGUIExtensions(const TIntfPtr<INxApplicationContext>& ATop, const TIntfPtr<INxApplicationContext>& AOwn) {
  RegisterGUIExtensionFactories();
  // In the order of the GUI project: the image lists, the task bar, the GUI services; one the
  // context serves already stays.
  RegisterGUIExtensionUnlessServed<INxImageListACe>(ATop, cNxImageListACeKey);
  RegisterGUIExtensionUnlessServed<INxWinTaskBarACe>(ATop, cNxWinTaskBarACeKey);
  RegisterGUIExtensionUnlessServed<INxGUIServicesACe>(AOwn, cNxGUIServicesACeKey);
}

void RegisterGUIExtensions(const TIntfPtr<INxApplicationContext>& AContext) { RegisterGUIExtensions(AContext, AContext); }

void PrepareGUIExtensions(const TIntfPtr<INxApplicationContext>& AContext) {
  GetExtension<INxGUIServicesACe>(AContext)->SetDialogServices(
      TIntfPtr<nx_nvcl::INxDialogServices>(new nx_nvcl::TNxDialogServices()));
  // The wait windows of the preparing thread: painted while it is busy, with the task bar's
  // progress, on the form board; the module's wait-window routines lead to them.
  nx_nvcl::TNxWaitWinManager& manager = nx_nvcl::WaitWinManager();
  manager.SetProcessFormsMessages(true);
  manager.SetWinTaskBarACe(TryGetExtension<INxWinTaskBarACe>(AContext));
  nx_nvcl::InitFormWaitWinBoard();
  if (!dynamic_cast<nx_nvcl::TNxWaitWinDialogServices*>(::DialogServices().get()))
    ::SetDialogServices(TIntfPtr<::INxDialogServices>(new nx_nvcl::TNxWaitWinDialogServices(::DialogServices())));
  // The module's message boxes become the framework's own box.
  if (!dynamic_cast<nx_nvcl::TNxFrameworkDialogServices*>(::DialogServices().get()))
    ::SetDialogServices(TIntfPtr<::INxDialogServices>(new nx_nvcl::TNxFrameworkDialogServices(::DialogServices())));
  // The datasets find the form of their message boxes through the controls.
  nx_nvcl::InstallDataSetParentForm();
  // ... and switch their bound controls to read-only through them.
  nx_nvcl::InstallDataSetReadOnlyControls();
  // The multi-actions ask their choice in the framework's choice dialog.
  if (!gGUIServicesChoiceDialogInstalled) {
    GUIServicesPreviousChoiceDialog() = nx_nvcl::choice_dialogs::InstallChoiceDialog();
    gGUIServicesChoiceDialogInstalled = true;
  }
}

void UnprepareGUIExtensions() {
  nx_nvcl::UninstallDataSetParentForm();
  nx_nvcl::UninstallDataSetReadOnlyControls();
  if (gGUIServicesChoiceDialogInstalled) {
    nx_nvcl::SetChoiceDialog(std::move(GUIServicesPreviousChoiceDialog()));
    GUIServicesPreviousChoiceDialog() = nullptr;
    gGUIServicesChoiceDialogInstalled = false;
  }
  if (auto* services = dynamic_cast<nx_nvcl::TNxFrameworkDialogServices*>(::DialogServices().get()))
    ::SetDialogServices(services->Inner());
  if (auto* services = dynamic_cast<nx_nvcl::TNxWaitWinDialogServices*>(::DialogServices().get()))
    ::SetDialogServices(services->Inner());
  nx_nvcl::WaitWinManager().SetWinTaskBarACe(nullptr);
  nx_nvcl::DoneFormWaitWinBoard();
  nx_nvcl::NCLDialog::ReleaseProfiler();
}

void InstallGUIExtensions() {
  RegisterGUIExtensionFactories();
  TNxGUIExtensionsInstaller installer;
  installer.Register = [](const TIntfPtr<INxApplicationContext>& ATop, const TIntfPtr<INxApplicationContext>& AOwn) {
    RegisterGUIExtensions(ATop, AOwn);
  };
  installer.Prepare = &PrepareGUIExtensions;
  installer.Dispose = &UnprepareGUIExtensions;
  SetGUIExtensionsInstaller(installer);
}
