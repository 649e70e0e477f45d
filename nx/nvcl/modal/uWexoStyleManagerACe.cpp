/*
 * Runs the visual style of the application: it loads the style file, makes the style active, and
 * keeps the colour table and component images in step with it. DoInit obtains the platform's style
 * manager from a small container, sets the engine and creates the style object; a later Set call
 * picks the style, and DoFinalize takes everything down again. Colours are sampled from the active
 * style, so activation has to come before the colour table is rebuilt. Load and activation errors
 * are logged and leave as EAbort.
 */
#include "nx/nvcl/style/uWexoStyleManagerACe.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/iUlvexEnvACe.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/base/ZUDMessageBox.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/modal/uGUIServicesACe.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "nx/zud/streams/iZUDFile.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"
#include "platform/files/Registry.h"

namespace nx_nvcl {

using nx_widgets::TCustomStyleServices;
using nx_widgets::TStyleManager;

namespace {

// Forwards to the platform's style manager and the style engine.
class TNxPlatformStyleManager : public TInterfaced<TInterfacedObject, INxStyleManager> {
 public:
  void SetStyle(TCustomStyleServices* AStyle) override {
    // A style has to be registered before it can be made active. Null and the system style skip
    // that step, and a style registered earlier is not registered twice.
    if (AStyle && AStyle != &TStyleManager::SystemStyle() && !TStyleManager::IsRegistered(AStyle))
      TStyleManager::RegisterStyle(AStyle);
    TStyleManager::SetStyle(AStyle);
  }
  void UnRegisterStyle(TCustomStyleServices* AStyle) override {
    // The request is dropped while no custom style is active; DoFinalize therefore also calls
    // TStyleManager directly.
    if (TStyleManager::IsCustomStyleActive()) TStyleManager::UnRegisterStyle(AStyle);
  }
  nx_widgets::TCustomStyleEngine* GetEngineClass() override { return TStyleManager::Engine(); }
  void SetEngineClass(nx_widgets::TCustomStyleEngine* AValue) override { TStyleManager::SetEngineClass(AValue); }
  TCustomStyleServices* GetSystemStyle() override { return &TStyleManager::SystemStyle(); }
  void CallInitStyleAPI() override {
    nx_styles::StyleEngineUnitStart();
    nx_styles::TNxFriendlyCustomStyle::CallInitStyleAPI();
  }
  void CallFinalizeStyleAPI() override {
    // The reverse of CallInitStyleAPI: the API is finalized first, and the engine unit it was
    // started on stops last.
    nx_styles::TNxFriendlyCustomStyle::CallFinalizeStyleAPI();
    nx_styles::StyleEngineUnitStop();
  }
  void RegisterStyleHook(nx_widgets::TClass AControlClass, const nx_widgets::TStyleHookClass& AHookClass) override {
    nx_styles::TStyleEngine::Instance().RegisterStyleHook(AControlClass, AHookClass);
  }
  void UnRegisterStyleHook(nx_widgets::TClass AControlClass, nx_widgets::TClass AHookClass) override {
    nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(AControlClass, AHookClass);
  }
};

String BoolTextOfStyles(bool AValue) {
  using namespace std::string_literals;
  return AValue ? u"True"s : u"False"s;
}

}  // namespace

INxSimpleIOC& WexoStyleManagerIOC() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The container holds a factory, which makes a new TNxPlatformStyleManager whenever it is
  // called.
  static const TIntfPtr<INxSimpleIOC> container = [] {
    auto ioc = NewSimpleIOC();
    ioc->RegisterType(kWexoStyleManagerKey, TIOCFunc([]() -> TIntfPtr<IInterface> {
                        return TIntfPtr<IInterface>(static_cast<INxStyleManager*>(new TNxPlatformStyleManager()));
                      }));
    return ioc;
  }();
  return *container;
}

void RegisterStyleManager(const TIntfPtr<INxApplicationContext>& AContext) {
  // The style manager comes from the GUI unit's container (its factory registered once).
  RegisterGUIExtensionFactory(cNxWexoStyleManagerACeKey, [] {
    return TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TNxWexoStyleManagerACe>()));
  });
  auto internals = IntfCast<INxApplicationContextInternals>(AContext);
  // The style manager fetches the image lists with GetExtension when it reloads the component
  // images, so the context must serve them. One already registered is kept.
  if (!TryGetExtension<INxImageListACe>(AContext))
    internals->RegisterExtension(INxImageListACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  internals->RegisterExtension(
      INxWexoStyleManagerACe::IID,
      TIntfPtr<IInterface>(IntfCast<INxApplicationContextExtension>(GUIProjectIOC()->New(cNxWexoStyleManagerACeKey))));
}

void InstallStyleManager() {
  // The factory goes in at once, while the extension itself is made when the installer runs with a
  // context. RegisterStyleManager registers the same key again, which does no harm because
  // RegisterGUIExtensionFactory keeps an existing entry.
  RegisterGUIExtensionFactory(cNxWexoStyleManagerACeKey, [] {
    return TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TNxWexoStyleManagerACe>()));
  });
  SetStyleManagerInstaller(&RegisterStyleManager);
}

void SetModuleDefaultFont() {
  // The data is taken by reference, so these assignments change the shared default font and not a
  // copy.
  nx_graphics::TDefaultFontData& data = nx_graphics::DefaultFontData();
  data.Name = u"Tahoma";
  data.Height = CFxDPIScaling::ScaleByFontHeight(CFxDPIScaling::cDesignFontHeight);
}

// --- life

void TNxWexoStyleManagerACe::DoInit() {
  TNxACeWithLogSupport::DoInit();
  // The steps below depend on this one, as they all go through fStyleManager. The engine is set
  // before CallInitStyleAPI, and the form hooks come last, once engine and style exist.
  fStyleManager = IntfCast<INxStyleManager>(WexoStyleManagerIOC().New(kWexoStyleManagerKey));
  fStyleManager->SetEngineClass(&nx_styles::TStyleEngine::Instance());
  fStyleManager->CallInitStyleAPI();
  fWexoStyle = NxCreate<nx_styles::TNxWexoStyle>();
  fColors.Clear();
  fSelectedStyle = ssWexo;
  fStyleLoaded = false;
  RegisterFormStyleHooks();
}

void TNxWexoStyleManagerACe::DoFinalize() {
  // The pointer also tells whether there is anything to take down: it is nulled below, so a
  // repeated finalize skips the whole block.
  if (fWexoStyle) {
    // The platform forgets the style before the object goes, so that nothing paints with it.
    if (&TStyleManager::ActiveStyle() == fWexoStyle) fStyleManager->SetStyle(fStyleManager->GetSystemStyle());
    fStyleManager->UnRegisterStyle(fWexoStyle);
    // After the switch to the system style the wrapper above may have passed nothing on, so the
    // platform is asked directly. Otherwise it could keep a pointer to the style that is freed
    // next.
    TStyleManager::UnRegisterStyle(fWexoStyle);
    TObject::Free(std::exchange(fWexoStyle, nullptr));
    // The hooks are removed through fStyleManager, so this has to happen before the API is
    // finalized and the pointer is cleared.
    UnRegisterFormStyleHooks();
    fStyleManager->CallFinalizeStyleAPI();
    fStyleManager->SetEngineClass(nullptr);
  }
  fColors.Clear();
  fStyleManager = nullptr;
  TNxACeWithLogSupport::DoFinalize();
}

void TNxWexoStyleManagerACe::RegisterFormStyleHooks() {
  const auto form = nx_widgets::StyleHookClassOf<TNCLFormStyleHook>();
  for (nx_widgets::TClass c : {&typeid(TCustomForm), &typeid(TForm), &typeid(TNCLForm)})
    fStyleManager->RegisterStyleHook(c, form);
  fStyleManager->RegisterStyleHook(&typeid(nx_widgets::TRadioButton),
                                   nx_widgets::StyleHookClassOf<TNCLCustRadioButtonStyleHook>());
}

// Mirrors RegisterFormStyleHooks. A class added to one list must be added to the other, or its
// hook would stay registered after the shutdown.
void TNxWexoStyleManagerACe::UnRegisterFormStyleHooks() {
  for (nx_widgets::TClass c : {&typeid(TCustomForm), &typeid(TForm), &typeid(TNCLForm)}) {
    fStyleManager->UnRegisterStyleHook(c, &typeid(TNCLFormStyleHook));
    KeepStyleHooked(c);
  }
  fStyleManager->UnRegisterStyleHook(&typeid(nx_widgets::TRadioButton), &typeid(TNCLCustRadioButtonStyleHook));
  KeepStyleHooked(&typeid(nx_widgets::TRadioButton));
}

TNxCustomLog* TNxWexoStyleManagerACe::GetLog() {
  if (TNxCustomLog* log = FindModuleLog(u"Styles")) return log;
  return TNxACeWithLogSupport::GetLog();
}

String TNxWexoStyleManagerACe::GetStylesFolder() {
  return IncludeTrailingPathDelimiter(ZUDUlvexEnv::ZUDPackagePath() + u"Styles");
}

// --- the style

[[noreturn]] void TNxWexoStyleManagerACe::FailSilently(const String& AText, const Exception& AError) {
  // Logs the error with its context and, in an interactive run, shows the same text. It does not
  // return, so callers need no code after it.
  const String text = AText + u"\r\n" + AError.Message();
  Log(llException, text);
  // Outside an interactive run (a module loaded by a service, tests) nothing is shown.
  auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext());
  if (interactive && interactive->GetIsInteractive()) ZUDMessageBox::ShowSimpleMessage(text, nullptr);
  // EAbort marks a failure that has been reported already. The handlers in this class rethrow it
  // untouched, which keeps one error from being logged twice.
  throw EAbort(u"");
}

void TNxWexoStyleManagerACe::LoadWexoStyleFile(const String& AFileName) {
  // This check stands outside the try block, so a missing file reaches the caller as
  // ECannotLoadVSF and not as the EAbort of a file that fails to load.
  if (!FileExists(AFileName)) throw ECannotLoadVSF(Format(u"Nemôžem nahrať VSF súbor %s", {AFileName}));
  LogFmt(llDebug, u"Loading the file %s.", {AFileName});
  try {
    // The file is read into a scratch style first: a file that fails leaves the style in
    // force as it was, not half emptied.
    auto* probe = NxCreate<nx_styles::TNxWexoStyle>();
    try {
      probe->LoadStyleFromFile(AFileName);
      // A file can load without an error and still be of no use: a missing source or zero objects
      // counts as a failure and takes the same path as a read error.
      if (!probe->GetStyleSource() || probe->GetStyleSource()->CleanCopy().ObjectCount() == 0)
        throw Exception(u"The style file holds no style objects.");
    } catch (...) {
      TObject::Free(probe);
      throw;
    }
    TObject::Free(probe);
    // The file is read again into the existing object instead of swapping in the scratch one, so
    // the pointer the platform may already hold stays valid.
    fWexoStyle->LoadStyleFromFile(AFileName);
  } catch (const EAbort&) {
    // Must stand before the general handler, which would otherwise log the abort and wrap it anew.
    throw;
  } catch (const Exception& e) {
    FailSilently(Format(u"Pri načítaní štýlu %s došlo k chybe.", {AFileName}), e);
  }
}

void TNxWexoStyleManagerACe::ActivateWexoStyle() {
  try {
    fStyleManager->SetStyle(fWexoStyle);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    FailSilently(u"Pri nastavovaní vizuálneho štýlu došlo k chybe.", e);
  }
}

void TNxWexoStyleManagerACe::ReloadComponentImages() {
  GetExtension<INxImageListACe>(GetAppContext())->ReLoadComponentImages();
}

void TNxWexoStyleManagerACe::SetWexoStyle() {
  Log(llDebug, u"Setting the WEXO style.");
  fSelectedStyle = ssWexo;
  LogFmt(llDebug, u"Setting the %s style.", {String(kStyleName)});
  // The order matters: the file is loaded, then the style is activated, then the colours are read,
  // because RebuildColorTable samples the active style. fStyleLoaded is set last, so an exception
  // on the way leaves it as it was.
  LoadWexoStyleFile(StyleFileName());
  ActivateWexoStyle();
  ReloadColorList(StyleColorListFileName());
  ReloadComponentImages();
  fStyleLoaded = true;
}

void TNxWexoStyleManagerACe::SetSystemStyle(bool AForcedWexo) {
  // Unless Wexo is forced, the system style decides: enabled gives ssSystem, disabled gives
  // ssSystemForcedWexo. Both forced cases load the same files as SetWexoStyle but keep their own
  // fSelectedStyle, which the two colour reload methods below check.
  LogFmt(llDebug, u"Setting System Style, Forcing Wexo style: %s.", {BoolTextOfStyles(AForcedWexo)});
  if (AForcedWexo)
    fSelectedStyle = ssSystemForcedWexo;
  else
    fSelectedStyle = fStyleManager->GetSystemStyle()->Enabled() ? ssSystem : ssSystemForcedWexo;
  LogFmt(llDebug, u"Styles are enabled: %s.", {BoolTextOfStyles(fStyleManager->GetSystemStyle()->Enabled())});
  if (fSelectedStyle != ssSystem) {
    Log(llDebug, u"Setting style Wexo.");
    LoadWexoStyleFile(StyleFileName());
    ActivateWexoStyle();
    ReloadColorList(StyleColorListFileName());
  } else {
    Log(llDebug, u"Setting style using graphics from API Windows.");
    fStyleManager->SetStyle(fStyleManager->GetSystemStyle());
    // The system style has no colour list of its own; the empty name leaves just the default
    // colour file to be read.
    RebuildColorTable(String());
  }
  ReloadComponentImages();
  fStyleLoaded = true;
}

void TNxWexoStyleManagerACe::SetSelectedStyle(TSelectedStyle ASelectedStyle, TSelectedStyle ADefaultStyle) {
  switch (ASelectedStyle) {
    case ssSystem:
      SetSystemStyle(false);
      return;
    case ssSystemForcedWexo:
      // Wexo is truly forced for a developer alone. For others the argument is false, so with an
      // enabled system style this request ends as ssSystem.
      SetSystemStyle(GetExtension<INxUlvexEnvACe>(GetAppContext())->GetIsDeveloper());
      return;
    case ssWexo:
      SetWexoStyle();
      return;
  }
  // Reached when the value matches none of the cases. The second call carries ssWexo as its
  // default, so the recursion ends: with 7 and default 9 it goes on as (9, ssWexo), then (ssWexo,
  // ssWexo), which sets Wexo.
  SetSelectedStyle(ADefaultStyle, ssWexo);
}

void TNxWexoStyleManagerACe::SetStyleFromRegistry(TSelectedStyle) { SetSelectedStyle(ssWexo, ssWexo); }

void TNxWexoStyleManagerACe::SaveStyleToRegistry(TSelectedStyle ASelectedStyle) {
  TRegistry registry;
  // The true argument lets the key be created when it is absent, so a failure here means more than
  // a first run.
  if (!registry.OpenKey(u"\\Software\\Wexo Software\\Ulvex\\SelectedStyle", true))
    throw ERegistryException(u"The key of the selected style cannot be opened.");
  // The style is stored as the decimal text of its enum value, so renumbering TSelectedStyle would
  // change what saved entries mean.
  registry.WriteString(u"SelectedStyleIndex", IntToStr(static_cast<int>(ASelectedStyle)));
  registry.CloseKey();
}

// --- colours

Cardinal TNxWexoStyleManagerACe::GetWEXOColor(const String& AColorName) {
  return static_cast<Cardinal>(fColors.Lookup(AColorName, fStyleLoaded));
}

void TNxWexoStyleManagerACe::RebuildColorTable(const String& AStyleList) {
  TCustomStyleServices& style = TStyleManager::ActiveStyle();
  // The new table is filled aside and moved in at the end. If a file fails with an exception, the
  // colours in use stay complete.
  TNxWexoColorTable fresh;
  fresh.SampleEditButtonColors(style);
  fresh.ReadFile(GetDefaultACLFileName(), fColorForACL, fStyleLoaded, style);
  if (!AStyleList.empty()) fresh.ReadFile(AStyleList, fColorForACL, fStyleLoaded, style);
  fColors = std::move(fresh);
}

void TNxWexoStyleManagerACe::ReloadColorList(const String& AFileName) { RebuildColorTable(AFileName); }

void TNxWexoStyleManagerACe::ReloadColorAndBitmapsForWexoStyle(int AColorForACL) {
  // Applies to ssWexo alone; the forced variant is left as it is. An unchanged colour returns
  // early and spares the reading of files and images.
  if (fSelectedStyle != ssWexo || AColorForACL == fColorForACL) return;
  Log(llDebug, u"Reloading colors and bitmaps for current WEXO style.");
  // Set before the reload, because RebuildColorTable passes this field to the file reader; the
  // other way round the table would be built for the old colour.
  fColorForACL = AColorForACL;
  ReloadColorList(StyleColorListFileName());
  auto images = GetExtension<INxImageListACe>(GetAppContext());
  images->SetColorForACL(AColorForACL);
  images->ReLoadComponentImages();
}

void TNxWexoStyleManagerACe::ReloadColorForWexoStyle(int AColorForACL) {
  if (fSelectedStyle != ssWexo || AColorForACL == fColorForACL) return;
  Log(llDebug, u"Reloading colors for current WEXO style.");
  fColorForACL = AColorForACL;
  // The image lists are told the new colour, but unlike in ReloadColorAndBitmapsForWexoStyle their
  // component images are not reloaded here.
  GetExtension<INxImageListACe>(GetAppContext())->SetColorForACL(AColorForACL);
  ReloadColorList(StyleColorListFileName());
}

}  // namespace nx_nvcl
