/*
 * Connects a GUI project to its application context, prepares it for running and undoes this on
 * disposal. Registration publishes the top context, lets the installed extensions register and
 * adds the thread pool; preparation then readies the extensions and wraps the dialog services; the
 * styled variant finally applies the stored style. The installers are module-wide hooks, so they
 * must be set before a project registers. Where a hook is empty, the project logs what is not
 * present and goes on.
 */
#include "base/lib/Core/module/uGUIProject.h"

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/context/uInteractiveDialogServices.h"
#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "base/lib/Core/frame/threads/uThreadPoolACe.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "platform/os/Module.h"

namespace {
const char16_t* const kNotPresent = u"%s: %s is not present in this module";

void NotPresent(INxProject* AProject, const char16_t* AWhat) {
  AProject->LogFmt(llWarning, kNotPresent, {String(u"TNxGUIProject"), String(AWhat)});
}

TNxGUIExtensionsInstaller& Installer() {
  static TNxGUIExtensionsInstaller installer;
  return installer;
}

TNxStyleManagerInstaller& StyleInstaller() {
  static TNxStyleManagerInstaller installer;
  return installer;
}
}  // namespace

// Hands back the previous installer, so a caller can put it in place for a while and restore the
// old one afterwards. An empty installer switches the hook off.
TNxStyleManagerInstaller SetStyleManagerInstaller(const TNxStyleManagerInstaller& AInstaller) {
  TNxStyleManagerInstaller before = StyleInstaller();
  StyleInstaller() = AInstaller;
  return before;
}

// The slot is never destroyed, so no destructor releases the context at exit. DoDispose has to
// clear it.
static TIntfPtr<INxApplicationContext>& GlobalContextSlot() {
  static TIntfPtr<INxApplicationContext>* slot = NeverDestroyed(new TIntfPtr<INxApplicationContext>());
  return *slot;
}

TIntfPtr<INxApplicationContext> GlobalAppContext() { return GlobalContextSlot(); }

void SetGlobalAppContext(const TIntfPtr<INxApplicationContext>& AContext) { GlobalContextSlot() = AContext; }

TNxGUIExtensionsInstaller SetGUIExtensionsInstaller(const TNxGUIExtensionsInstaller& AInstaller) {
  TNxGUIExtensionsInstaller before = Installer();
  Installer() = AInstaller;
  return before;
}

const TIntfPtr<INxSimpleIOC>& GUIProjectIOC() {
  static const TIntfPtr<INxSimpleIOC> container = NewSimpleIOC();
  return container;
}

// The table is indexed by the identifier itself, so entry i must carry the value i: the third
// entry, at index 2, has to hold identifier 2. An empty table passes.
void CheckGridGuidsOrder(const TNxGridIdentification* ATable, int ACount) {
  for (int i = 0; i < ACount; ++i)
    NX_ASSERT(static_cast<int>(ATable[i].GridIdentificator) == i, u"Invalid order in aClassesGridGuids");
}

// --- TNxCustomGUIProject

void TNxCustomGUIProject::DoRegisterAplicationContextExtensions(
    INxProject* AProject, const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  fGlobalContext = ATopAppContext;
  SetGlobalAppContext(ATopAppContext);
  if (Installer().Register) {
    Installer().Register(ATopAppContext, GetAppContext());
  } else {
    NotPresent(AProject, u"INxImageListACe");
    NotPresent(AProject, u"INxWinTaskBarACe");
    NotPresent(AProject, u"INxGUIServicesACe");
  }
  IntfCast<INxApplicationContextInternals>(ATopAppContext)
      ->RegisterExtension(INxThreadPoolACe::IID,
                          TIntfPtr<IInterface>(static_cast<INxThreadPoolACe*>(NxCreate<TNxThreadPoolACe>())));
  SetNxStyleReference(IntfCast<INxStyle>(GetAppContext()));
}

void TNxCustomGUIProject::DoRunPreparation(INxProject* AProject) {
  TNxProjectExtension::DoRunPreparation(AProject);
  // The installed GUI extensions prepare the wait windows, the task bar and the GUI
  // services (without them these are reported missing); the module's dialog services are
  // then put behind the interactive mode of the root context.
  if (Installer().Prepare) {
    Installer().Prepare(IntfCast<INxAppContext>(AProject)->GetAppContext());
    // The matching Dispose is kept from the moment of preparation, so replacing the installer
    // later does not change what this project undoes.
    fUnprepare = Installer().Dispose;
  } else {
    NotPresent(AProject, u"TNxWaitWinManager");
    NotPresent(AProject, u"INxWinTaskBarACe");
    NotPresent(AProject, u"INxGUIServicesACe");
  }
  // The type test keeps a second preparation from wrapping the services twice. DoDispose takes off
  // just one layer through Inner, so a double wrapper would stay behind.
  if (!dynamic_cast<TNxInteractiveDialogServices*>(DialogServices().get()))
    SetDialogServices(TIntfPtr<INxDialogServices>(new TNxInteractiveDialogServices(DialogServices())));
  CheckGridGuidsOrder(aClassesGridGuids.data(), static_cast<int>(aClassesGridGuids.size()));
}

void TNxCustomGUIProject::DoDispose() {
  TNxProjectExtension::DoDispose();
  // The global context is cleared only while it is still the one this project set; a project
  // registered later keeps its own.
  if (fGlobalContext && GlobalAppContext().get() == fGlobalContext.get()) SetGlobalAppContext(nullptr);
  fGlobalContext = nullptr;
  TIntfPtr<INxApplicationContext> own;
  try {
    // GetAppContext throws for a project that was never connected. The steps below work on that
    // context or undo the preparation, so disposal ends here.
    own = GetAppContext();
  } catch (const EProjectException&) {
    return;  // never connected
  }
  // The pool is shut down first, while the dialog services and the GUI extensions it might still
  // use are in place.
  if (auto pool = Supports<INxThreadPoolACe>(own)) pool->ShutDown();
  if (auto* services = dynamic_cast<TNxInteractiveDialogServices*>(DialogServices().get()))
    SetDialogServices(services->Inner());
  if (auto unprepare = std::move(fUnprepare)) {
    // The field is emptied before the call, so a repeated or nested disposal does not run the
    // procedure again, even if it throws.
    fUnprepare = nullptr;
    unprepare();
  }
  // The style reference lets go of this project's context.
  if (auto style = Supports<INxStyle>(own))
    if (NxStyleReference().get() == style.get()) SetNxStyleReference(nullptr);
}

// --- TNxCustomGUIProjectWithStyle

void TNxCustomGUIProjectWithStyle::DoRegisterAplicationContextExtensions(
    INxProject* AProject, const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  TNxCustomGUIProject::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  if (StyleInstaller())
    StyleInstaller()(ATopAppContext);
  else
    NotPresent(AProject, u"INxWexoStyleManagerACe");
}

void TNxCustomGUIProjectWithStyle::DoRunPreparation(INxProject* AProject) {
  // The base preparation runs first, so the extensions and dialog services are ready when the
  // style is applied.
  TNxCustomGUIProject::DoRunPreparation(AProject);
  ApplyStyleFromRegistry(AProject);
}

// --- TNxGUIProject

void TNxGUIProject::ApplyStyleFromRegistry(INxProject* AProject) {
  auto context = IntfCast<INxAppContext>(AProject)->GetAppContext();
  auto styles = Supports<INxWexoStyleManagerACe>(context);
  // A missing style manager is only logged, and the start continues with the default look.
  if (!styles) {
    NotPresent(AProject, u"INxWexoStyleManagerACe");
    return;
  }
  // A style that cannot be applied (no style file beside the module, a damaged one) leaves
  // the default look: the start goes on, the failure is logged, nothing is shown.
  try {
    styles->SetStyleFromRegistry(ssWexo);
  } catch (const Exception& e) {
    AProject->LogFmt(llException, u"%s: the style was not applied: %s: %s",
                     {String(u"TNxGUIProject"), e.ClassName(), e.Message()});
  }
}
