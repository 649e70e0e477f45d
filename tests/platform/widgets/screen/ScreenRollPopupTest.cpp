// The whisperer's drop-down on a real X server: shown beside its edit as an override-redirect
// window that the X keyboard focus never reaches; the arrow keys typed into the edit's form
// and handed on by the library's edit move the list's choice, and a click on a row closes
// the list while the focus stays in the edit.
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

class TScreenWhisperRoll : public host_fakes::TTestRoll {
 public:
  TIntfPtr<INxWhispererItems> GetWhispererItems(const String&, bool, const TIntfPtr<INxBusinessObject>&) override {
    auto* items = NxCreate<TNxWhispererItems>();
    for (int i = 0; i < 4; ++i)
      items->Add(TIntfPtr<INxWhispererItem>(static_cast<INxWhispererItem*>(NxCreate<TNxWhispererItemAutoComplete>(
          u"ABCDEFGHI" + IntToStr(i), u"Odberateľ " + IntToStr(i), String()))));
    return TIntfPtr<INxWhispererItems>(static_cast<INxWhispererItems*>(items));
  }
  Integer GetWhispererMinWidth() override { return 240; }
};

// The library's edit with the roll's list as its pop-up, as the roll edits make it: while the
// list is shown the edit hands it the keys it gets from the X server.
class TScreenRollEdit : public nx_nvcl::TNxEdit {
 public:
  using nx_nvcl::TNxEdit::TNxEdit;
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return new nx_nvcl::TNxRollComboEditPopup(this); }
};

using ScreenRollPopupTest = ScreenTest;

TEST_F(ScreenRollPopupTest, TheListDropsDownWithoutTakingTheFocusFromTheEdit) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetBounds(60, 60, 360, 260);
  TScreenRollEdit edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 240, 24);
  auto roll = TIntfPtr<TScreenWhisperRoll>(NxCreate<TScreenWhisperRoll>());
  auto* popup = dynamic_cast<nx_nvcl::TNxRollComboEditPopup*>(edit.GetPopupWindow());
  ASSERT_NE(popup, nullptr);
  popup->SetOnGetRollEvent([&] { return TIntfPtr<INxRoll>(static_cast<INxRoll*>(roll.get())); });
  form.SetActiveControl(&edit);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";

  ASSERT_TRUE(popup->UpdateWhisperer(u"odb", nullptr));
  popup->Show(ClientToScreen(edit, TPoint{0, edit.Height()}));
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(*popup)); })) << "the list did not show";
  EXPECT_TRUE(fX->OverrideRedirect(XWindow(*popup)));
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
  EXPECT_TRUE(edit.Focused());

  XDoTool({"key", "--delay", "30", "Down", "Down"});
  EXPECT_TRUE(PumpUntil([&] { return popup->ListBox()->ItemIndex() == 2; }));
  EXPECT_EQ(fX->InputFocus(), XWindow(form));

  const TRect row = popup->ListBox()->RowRect(1);
  const TPoint p = ClientToScreen(*popup->ListBox(), TPoint{30, row.Top + row.Height() / 2});
  XDoTool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return !popup->Visible(); })) << "the click did not close the list";
  EXPECT_EQ(popup->ListBox()->ItemIndex(), 1);
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
  EXPECT_TRUE(edit.Focused());
}

}  // namespace
}  // namespace screen_test
