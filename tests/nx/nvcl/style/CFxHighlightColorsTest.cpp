// The highlight colours: each function reads its named colour through the root context's
// style manager; the validation colour comes from the style while the style services are on,
// and a context without the style manager refuses with the interface-cast error.
#include "nx/nvcl/style/CFxHighlightColors.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "platform/runtime/IntfCast.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <limits>

namespace nvcl_test {
namespace highlight_colors_test {

// The style manager of the fixture is served by the global context.
class HighlightColorsTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fBefore = GlobalAppContext();
    SetGlobalAppContext(RootAppContext());
  }
  void TearDown() override {
    SetGlobalAppContext(fBefore);
    NCLControlsTest::TearDown();
  }
  TIntfPtr<INxApplicationContext> fBefore;
};

TEST_F(HighlightColorsTest, EachFunctionAnswersItsNamedColour) {
  struct TCase {
    const char* Label;
    nx_graphics::TColor (*Get)();
    const char16_t* Name;
  };
  const TCase cases[] = {
      {"Highlight", [] { return CFxHighlightColors::Highlight(); }, u"acl_ActiveEditedComponentBackgroundColor"},
      {"GroupingColor", [] { return CFxHighlightColors::GroupingColor(); }, u"acl_GridGroupingColor"},
      {"GridDynamicGroupingColor", [] { return CFxHighlightColors::GridDynamicGroupingColor(); },
       u"acl_GridDynamicGroupingColor"},
      {"SCMSuppliersColors(0)", [] { return CFxHighlightColors::SCMSuppliersColors(0); }, u"acl_SignalColor_Green"},
      {"SCMSuppliersColors(1)", [] { return CFxHighlightColors::SCMSuppliersColors(1); }, u"acl_SignalColor_Yellow"},
      {"SCMSuppliersColors(2)", [] { return CFxHighlightColors::SCMSuppliersColors(2); }, u"acl_SignalColor_Red"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const nx_graphics::TColor color = RGB(10 + n, 20 + n, 30 + n);
    ++n;
    fManager->Colors[c.Name] = color;
    fManager->Asked.clear();
    EXPECT_EQ(c.Get(), color) << c.Label;
    EXPECT_EQ(fManager->Asked, std::vector<String>{c.Name}) << c.Label;
  }
}

TEST_F(HighlightColorsTest, OtherSupplierSignalsAreWhiteWithoutALookup) {
  for (int kind : {3, -1, 255}) {
    fManager->Asked.clear();
    EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(kind), 0xFFFFFFu) << kind;
    EXPECT_TRUE(fManager->Asked.empty()) << kind;
  }
}

TEST_F(HighlightColorsTest, ValidationTakesTheStyleHighlightWhileStylesAreOn) {
  fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(1, 2, 3);
  // The system style: services enabled; the highlight is its system colour.
  EXPECT_EQ(CFxHighlightColors::Validation(), StyleServices().GetSystemColor(nx_graphics::clHighlight));
  EXPECT_FALSE(fManager->WasAsked(u"acl_ActiveRecordHavingFocusBack"));
  {
    TOffStyleScope off;
    EXPECT_EQ(CFxHighlightColors::Validation(), RGB(1, 2, 3));
  }
  EXPECT_TRUE(fManager->WasAsked(u"acl_ActiveRecordHavingFocusBack"));
}

TEST_F(HighlightColorsTest, AContextWithoutTheStyleManagerRaisesTheCastError) {
  const TIntfPtr<INxWexoStyleManagerACe> keep(fManager);
  IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  EXPECT_THROW(CFxHighlightColors::Highlight(), EIntfCastError);
  EXPECT_THROW(CFxHighlightColors::SCMSuppliersColors(2), EIntfCastError);
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(7), 0xFFFFFFu);
  // The fixture unregisters it again at the end.
  IntfCast<INxApplicationContextInternals>(RootAppContext())
      ->RegisterExtension(INxWexoStyleManagerACe::IID, TIntfPtr<IInterface>(keep.get()));
}

// Under a style of its own the validation colour is that style's highlight from its system
// colour table, not the system's; no named colour is read, so a context without the style
// manager answers it too. Supplier signals outside 0..2 are white at every extreme.
TEST_F(HighlightColorsTest, ValidationUnderAStyleOfItsOwnAndSignalsAtTheExtremes) {
  constexpr nx_graphics::TColor kStyleHighlight = RGB(12, 200, 34);
  TKitStyleScope kit;
  kit.Kit().Style->GetStyleSource()->SysColors().SetColor(nx_graphics::clHighlight, kStyleHighlight);
  fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(1, 2, 3);
  EXPECT_EQ(CFxHighlightColors::Validation(), kStyleHighlight);

  const TIntfPtr<INxWexoStyleManagerACe> keep(fManager);
  IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  EXPECT_EQ(CFxHighlightColors::Validation(), kStyleHighlight);
  for (int kind : {std::numeric_limits<int>::min(), -2, 3, std::numeric_limits<int>::max()})
    EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(kind), 0xFFFFFFu) << kind;
  EXPECT_THROW(CFxHighlightColors::GroupingColor(), EIntfCastError);
  EXPECT_THROW(CFxHighlightColors::GridDynamicGroupingColor(), EIntfCastError);
  IntfCast<INxApplicationContextInternals>(RootAppContext())
      ->RegisterExtension(INxWexoStyleManagerACe::IID, TIntfPtr<IInterface>(keep.get()));
  EXPECT_FALSE(fManager->WasAsked(u"acl_ActiveRecordHavingFocusBack"));

  // No global context at all, as before the program has started or after it has ended.
  SetGlobalAppContext(nullptr);
  EXPECT_THROW(CFxHighlightColors::Highlight(), EIntfCastError);
  EXPECT_EQ(CFxHighlightColors::Validation(), kStyleHighlight);
  EXPECT_EQ(CFxHighlightColors::SCMSuppliersColors(9), 0xFFFFFFu);
}

// The colours come from the style manager of the global application context, whichever
// context that is, and are read again on every call.
TEST_F(HighlightColorsTest, TheGlobalContextsManagerIsAskedEveryTime) {
  TIntfPtr<INxApplicationContext> other(NxCreate<TNxApplicationContext>());
  auto* second = NxCreate<TFakeStyleManager>();
  TIntfPtr<INxWexoStyleManagerACe> secondHeld(static_cast<INxWexoStyleManagerACe*>(second));
  IntfCast<INxApplicationContextInternals>(other)->RegisterExtension(
      INxWexoStyleManagerACe::IID, TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(second)));
  second->Colors[u"acl_GridGroupingColor"] = RGB(7, 8, 9);
  fManager->Colors[u"acl_GridGroupingColor"] = RGB(1, 1, 1);
  SetGlobalAppContext(other);
  EXPECT_EQ(CFxHighlightColors::GroupingColor(), RGB(7, 8, 9));
  second->Colors[u"acl_GridGroupingColor"] = RGB(70, 80, 90);
  EXPECT_EQ(CFxHighlightColors::GroupingColor(), RGB(70, 80, 90));
  {
    TOffStyleScope off;
    second->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(3, 3, 3);
    EXPECT_EQ(CFxHighlightColors::Validation(), RGB(3, 3, 3));
  }
  SetGlobalAppContext(RootAppContext());
  IntfCast<INxApplicationContextInternals>(other)->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  IntfCast<INxDisposable>(other)->Dispose();
}

}  // namespace highlight_colors_test
}  // namespace nvcl_test
