// The style manager extension: the own style "WEXO_Zuk" loaded from the "Styles" folder next
// to the module and made active (or the native look), the style engine with the form and
// radio-button hooks, the stored style choice (written, never read) and the table of named
// colours built from "default.acl" and the style's own colour list. The platform's style
// manager is reached through an exchangeable service (WexoStyleManagerIOC).
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/context/uAppContextExt.h"
#include "nx/nvcl/style/uWexoColorList.h"
#include "nx/styles/uWexoStylesACe.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

// The key of the platform style manager's service in WexoStyleManagerIOC.
inline constexpr const char16_t* kWexoStyleManagerKey = u"{E3ED78D3-4D4A-49CB-A86B-B17D7CCEC3CA}";

// The platform's style manager behind an interface, so that tests can exchange it.
class INxStyleManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{18772B82-9E20-4A83-9421-30A6D40CE9A8}");
  // Makes AStyle the active style (the system style: the native look).
  virtual void SetStyle(nx_widgets::TCustomStyleServices* AStyle) = 0;
  // Forgets AStyle, unless the native look is in force.
  virtual void UnRegisterStyle(nx_widgets::TCustomStyleServices* AStyle) = 0;
  virtual nx_widgets::TCustomStyleEngine* GetEngineClass() = 0;
  virtual void SetEngineClass(nx_widgets::TCustomStyleEngine* AValue) = 0;
  virtual nx_widgets::TCustomStyleServices* GetSystemStyle() = 0;
  virtual void CallInitStyleAPI() = 0;
  virtual void CallFinalizeStyleAPI() = 0;
  virtual void RegisterStyleHook(nx_widgets::TClass AControlClass, const nx_widgets::TStyleHookClass& AHookClass) = 0;
  virtual void UnRegisterStyleHook(nx_widgets::TClass AControlClass, nx_widgets::TClass AHookClass) = 0;
};

// The unit's service container (the platform style manager's factory under
// kWexoStyleManagerKey; Exchange substitutes another one).
INxSimpleIOC& WexoStyleManagerIOC();

// Registers the style manager in AContext, with the image lists the manager reloads when the
// context serves none yet.
void RegisterStyleManager(const TIntfPtr<INxApplicationContext>& AContext);
// Hands RegisterStyleManager to the GUI project extension, which registers the manager in its
// context and applies the own style at run preparation.
void InstallStyleManager();
// The module's load: every font made from then on starts as "Tahoma" at -11 scaled to the
// screen's resolution (the other font attributes keep the platform's defaults).
void SetModuleDefaultFont();

class TNxWexoStyleManagerACe
    : public TInterfaced<TNxACeWithLogSupport, INxWexoStyleManagerACe, INxWexoStyleManagerACeInternals> {
 public:
  static constexpr const char16_t* kStyleName = u"WEXO_Zuk";

  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }

  void SetSystemStyle(bool AForcedWexo) override;
  void SetWexoStyle() override;
  Cardinal GetWEXOColor(const String& AColorName) override;
  TSelectedStyle GetSelectedStyle() override { return fSelectedStyle; }
  void SetSelectedStyle(TSelectedStyle ASelectedStyle, TSelectedStyle ADefaultStyle) override;
  void SaveSelectedStyleToRegistry() override { SaveStyleToRegistry(GetSelectedStyle()); }
  void SaveStyleToRegistry(TSelectedStyle ASelectedStyle) override;
  void SetStyleFromRegistry(TSelectedStyle ADefaultStyle) override;
  void ReloadColorForWexoStyle(int AColorForACL) override;
  void ReloadColorAndBitmapsForWexoStyle(int AColorForACL) override;
  void ReloadColorList(const String& AFileName) override;

  // The log channel "Styles".
  TNxCustomLog* GetLog() override;
  // The "Styles" folder beside the module, with a trailing delimiter.
  virtual String GetStylesFolder();
  virtual String GetDefaultACLFileName() { return GetStylesFolder() + u"default.acl"; }

  // The own style object (the same one for the extension's whole life).
  nx_styles::TNxWexoStyle* WexoStyle() const { return fWexoStyle; }
  const TNxWexoColorTable& ColorTable() const { return fColors; }
  int ColorForACL() const { return fColorForACL; }

 protected:
  void DoInit() override;
  void DoFinalize() override;

 private:
  String StyleFileName() { return GetStylesFolder() + kStyleName + u".vsf"; }
  String StyleColorListFileName() { return GetStylesFolder() + kStyleName + u".acl"; }
  void LoadWexoStyleFile(const String& AFileName);
  void ActivateWexoStyle();
  // Reports a failure to load or activate the style (shown in an interactive run, logged
  // always) and leaves the operation silently.
  [[noreturn]] void FailSilently(const String& AText, const Exception& AError);
  // Builds the table aside (sampled button colours, "default.acl", then AStyleList unless
  // empty) and swaps it in only when complete.
  void RebuildColorTable(const String& AStyleList);
  void ReloadComponentImages();
  // The form hook for the form classes, the radio-button hook for radio buttons.
  void RegisterFormStyleHooks();
  void UnRegisterFormStyleHooks();

  nx_styles::TNxWexoStyle* fWexoStyle = nullptr;
  TNxWexoColorTable fColors;
  TSelectedStyle fSelectedStyle = ssWexo;
  bool fStyleLoaded = false;
  TIntfPtr<INxStyleManager> fStyleManager;
  int fColorForACL = 0;
};

}  // namespace nx_nvcl
