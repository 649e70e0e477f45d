// Shared pieces of the tests of the framework's labels, buttons and panels: a style manager
// that answers the named style colours from a table and records every name asked, served by
// the module's style context for the test; the kit style of the style engine's tests made
// active (with the engine and the button hook) for a scope; a style whose services are
// switched off.
#pragma once

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/styles/StyleBuilder.h"

#include <algorithm>
#include <map>

namespace nvcl_test {

using namespace nx_nvcl;
using nx_graphics::RGB;

class TFakeStyleManager : public TInterfaced<TNxApplicationContextExtension, INxWexoStyleManagerACe> {
 public:
  std::vector<String> Asked;
  std::map<String, nx_graphics::TColor> Colors;
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  void SetSystemStyle(bool) override {}
  void SetWexoStyle() override {}
  Cardinal GetWEXOColor(const String& AColorName) override {
    Asked.push_back(AColorName);
    auto it = Colors.find(AColorName);
    return it == Colors.end() ? 0xFFFFFF : it->second;
  }
  TSelectedStyle GetSelectedStyle() override { return ssSystem; }
  void SetSelectedStyle(TSelectedStyle, TSelectedStyle) override {}
  void SaveSelectedStyleToRegistry() override {}
  void SaveStyleToRegistry(TSelectedStyle) override {}
  void SetStyleFromRegistry(TSelectedStyle) override {}
  void ReloadColorForWexoStyle(int) override {}
  void ReloadColorAndBitmapsForWexoStyle(int) override {}
  bool WasAsked(const String& AName) const { return std::find(Asked.begin(), Asked.end(), AName) != Asked.end(); }
};

// The colours of the table.
constexpr nx_graphics::TColor kLinkColor = RGB(0, 102, 204);
constexpr nx_graphics::TColor kSecondaryFull = RGB(0, 90, 170);
constexpr nx_graphics::TColor kSecondaryLight = RGB(150, 170, 200);
constexpr nx_graphics::TColor kBlank = RGB(245, 248, 252);
constexpr nx_graphics::TColor kPanelDefault = RGB(225, 232, 240);
constexpr nx_graphics::TColor kWizardWhite = RGB(252, 252, 250);
constexpr nx_graphics::TColor kTabSheetGray = RGB(200, 205, 210);
constexpr nx_graphics::TColor kBottomInDialog = RGB(210, 220, 235);
constexpr nx_graphics::TColor kCustomDefined = RGB(10, 200, 10);

class NCLControlsTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fManager = NxCreate<TFakeStyleManager>();
    fManager->Colors = {{u"acl_LabelLink", kLinkColor},
                        {u"acl_ControlSecondaryColorFull", kSecondaryFull},
                        {u"acl_ControlSecondaryColorLight", kSecondaryLight},
                        {u"acl_BlankColor", kBlank},
                        {u"acl_PanelColorDefault", kPanelDefault},
                        {u"acl_PanelColorWizardWhite", kWizardWhite},
                        {u"acl_PanelTabSheetGrayColor", kTabSheetGray},
                        {u"acl_PanelBottomInModalDialog", kBottomInDialog},
                        {u"acl_Custom", kCustomDefined}};
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxWexoStyleManagerACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(fManager)));
    SetNxStyleReference(IntfCast<INxStyle>(RootAppContext()));
  }
  void TearDown() override {
    SetNxStyleReference(nullptr);
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    fManager = nullptr;
    NvclTest::TearDown();
  }
  TFakeStyleManager* fManager = nullptr;
};

// The kit style active, with the engine, for the scope (the button hook is registered when
// its unit starts).
class TKitStyleScope {
 public:
  TKitStyleScope() {
    nx_styles::StyleEngineUnitStart();
    TStyleManager::SetEngineClass(&nx_styles::TStyleEngine::Instance());
    TStyleManager::RegisterStyle(fKit.Style.Ptr);
    TStyleManager::SetStyle(fKit.Style.Ptr);
  }
  ~TKitStyleScope() {
    TStyleManager::SetStyle(nullptr);
    TStyleManager::UnRegisterStyle(fKit.Style.Ptr);
    TStyleManager::SetEngineClass(nullptr);
    nx_styles::StyleEngineUnitStop();
  }
  styles_test::TKitServices& Kit() { return fKit; }

 private:
  styles_test::TKitServices fKit;
};

// A style whose services are off: StyleServices().Enabled() is False while it is active.
class TOffStyle : public TCustomStyleServices {
 public:
  String Name() const override { return u"Off"; }
};

class TOffStyleScope {
 public:
  TOffStyleScope() {
    TStyleManager::RegisterStyle(&fStyle);
    TStyleManager::SetStyle(&fStyle);
  }
  ~TOffStyleScope() {
    TStyleManager::SetStyle(nullptr);
    TStyleManager::UnRegisterStyle(&fStyle);
  }

 private:
  TOffStyle fStyle;
};

}  // namespace nvcl_test
