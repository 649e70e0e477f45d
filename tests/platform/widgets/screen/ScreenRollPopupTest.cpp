// The whisperer's drop-down on a real X server: shown beside its edit as an override-redirect
// window that the X keyboard focus never reaches; the arrow keys typed into the edit's form
// and forwarded by the edit move the list's choice, and a click on a row accepts it while
// the focus stays in the edit.
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"
#include "platform/widgets/controls/Edits.h"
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

// An edit that forwards its key-downs to its drop-down while that is shown, as the library's
// edit does with its pop-up: the keys themselves come from the X server.
class TScreenRollEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  nx_nvcl::TNxRollComboEditPopup* Popup = nullptr;

 protected:
  void KeyDown(Word& AKey, TShiftState AShift) override {
    if (Popup && Popup->Visible() && (AKey == VK_DOWN || AKey == VK_UP)) {
      Popup->KeyDown(AKey, AShift);
      AKey = 0;
      return;
    }
    TCustomEdit::KeyDown(AKey, AShift);
  }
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
  auto* popup = new nx_nvcl::TNxRollComboEditPopup(&edit);
  edit.Popup = popup;
  popup->SetOnGetRollEvent([&] { return TIntfPtr<INxRoll>(static_cast<INxRoll*>(roll.get())); });
  std::vector<bool> closed;
  popup->OnCloseUp = [&](bool AAccept) {
    closed.push_back(AAccept);
    popup->Hide();
  };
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
  EXPECT_TRUE(PumpUntil([&] { return !closed.empty(); }));
  EXPECT_EQ(closed, (std::vector<bool>{true}));
  EXPECT_EQ(popup->ListBox()->ItemIndex(), 1);
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
  EXPECT_TRUE(edit.Focused());
}

}  // namespace
}  // namespace screen_test
