// Shared pieces of the tests of the check box, radio group, group box, progress bar,
// splitter and bevel: a dataset with a Boolean, an integer, a text and a hidden field; the
// kit style with a group-box and a progress-bar object added, made active with the hooks of
// these controls for a scope; the named colours they read.
#pragma once

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"

#include <memory>

namespace nvcl_test {

constexpr nx_graphics::TColor kStyleFont = RGB(20, 40, 110);
constexpr nx_graphics::TColor kGlyphFace = RGB(150, 150, 160);

// The kit of the style tests with a group-box frame and a progress bar, bound.
inline void BuildCheckKit(nx_styles::TSeStyle& AStyle) {
  using namespace styles_test;
  BuildKit(AStyle, [](TSeStyleSource& s) {
    TSeStyleObject* group = Add(s, nullptr, u"GroupBox");
    const TseColor frames[4] = {Raw(236, 240, 245), Raw(236, 240, 245), Raw(236, 240, 245), Raw(236, 240, 245)};
    StateButton(s, group, u"Frame", 9, 3, frames, Raw(90, 120, 170));
    TSeStyleObject* progress = Add(s, nullptr, u"ProgressBar");
    const TseColor troughs[4] = {Raw(230, 234, 240), Raw(230, 234, 240), Raw(230, 234, 240), Raw(230, 234, 240)};
    StateButton(s, progress, u"Frame", 6, 1, troughs, Raw(110, 130, 160));
    const TseColor bars[4] = {Raw(60, 160, 90), Raw(60, 160, 90), Raw(60, 160, 90), Raw(60, 160, 90)};
    StateButton(s, progress, u"Bar", 6, 1, bars, Raw(40, 120, 60));
  });
}

// That kit active, with the engine and the hooks of these controls, for the scope.
class TCheckKitScope {
 public:
  TCheckKitScope() {
    BuildCheckKit(*fStyle->GetStyleSource());
    nx_styles::StyleEngineUnitStart();
    TStyleManager::SetEngineClass(&nx_styles::TStyleEngine::Instance());
    RegisterNCLCheckBoxStyleHook();
    RegisterNCLRadioGroupStyleHooks();
    RegisterNCLRadioButtonStyleHook();
    RegisterNCLGroupBoxStyleHook();
    TStyleManager::RegisterStyle(fStyle.Ptr);
    TStyleManager::SetStyle(fStyle.Ptr);
  }
  ~TCheckKitScope() {
    TStyleManager::SetStyle(nullptr);
    TStyleManager::UnRegisterStyle(fStyle.Ptr);
    UnregisterNCLGroupBoxStyleHook();
    UnregisterNCLRadioButtonStyleHook();
    UnregisterNCLRadioGroupStyleHooks();
    UnregisterNCLCheckBoxStyleHook();
    TStyleManager::SetEngineClass(nullptr);
    nx_styles::StyleEngineUnitStop();
  }

 private:
  styles_test::TOwned<nx_styles::TNxWexoStyle> fStyle;
};

// The picture ABuild makes on a form of AWidth x AHeight matches its golden picture
// "<AName>_system" in the plain system style and "<AName>_kit" in the kit above.
template <class F>
void ExpectGoldenInBothStyles(int AWidth, int AHeight, const std::string& AName, F ABuild) {
  for (bool kitStyle : {false, true}) {
    std::unique_ptr<TCheckKitScope> kit(kitStyle ? new TCheckKitScope() : nullptr);
    TForm form(nullptr);
    form.SetBounds(0, 0, AWidth, AHeight);
    form.Show();
    EXPECT_TRUE(MatchesGolden(ABuild(form), AName + (kitStyle ? "_kit" : "_system")));
  }
}

// A form with a dataset of one record: B Boolean True, I integer 5, S text "yes", NOTE
// text "tajné" (hidden by the data protection), E text null.
class CheckControlsTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_StyleFontColor"] = kStyleFont;
    fManager->Colors[u"acl_GlyphFaceEnabled"] = kGlyphFace;
    fDataSet.reset(NxCreate<TProtectedDataSet>(nullptr));
    fDataSet->FieldDefs().Add(u"B", ftBoolean);
    fDataSet->FieldDefs().Add(u"I", ftInteger);
    fDataSet->FieldDefs().Add(u"S", ftWideString, 20);
    fDataSet->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fDataSet->FieldDefs().Add(u"E", ftWideString, 20);
    fDataSet->Open();
    fDataSet->AppendRecord({Variant(true), Variant(5), Variant(u"yes"), Variant(u"tajné"), Variant()});
    fDataSet->First();
    fSource.SetDataSet(fDataSet.get());
    fForm.SetBounds(0, 0, 320, 240);
    fForm.Show();
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    fDataSet.reset();
    NCLControlsTest::TearDown();
  }
  void SetField(const String& AName, const Variant& AValue) {
    fDataSet->Edit();
    fDataSet->FieldByName(AName)->SetAsVariant(AValue);
    fDataSet->Post();
  }
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TProtectedDataSet, TFree> fDataSet;
  TDataSource fSource;
  TForm fForm{nullptr};
};

}  // namespace nvcl_test
