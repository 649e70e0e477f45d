// The script editor's completion list on a real X server: typed through the server by
// xdotool, "Obj." opens the list after the delay as an override-redirect window, the X
// keyboard focus stays on the editor's form, and the arrow keys typed there move the
// choice in the list; Esc closes it.
#include "nx/nvcl/editor/uNxSynEdit.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

using ScreenCodeCompletionTest = ScreenTest;

TEST_F(ScreenCodeCompletionTest, TheFocusStaysInTheEditorAndTheArrowsMoveInTheList) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetBounds(40, 40, 420, 220);
  nx_nvcl::TNxSynEdit edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 390, 180);
  edit.SetLinesText(
      u"type\r\n  TFoo = class(TObject)\r\n    procedure Show(A: Integer);\r\n    function Count: Integer;\r\n"
      u"    procedure Clear;\r\n  end;\r\nvar\r\n  Obj: TFoo;\r\nbegin\r\n  \r\nend.");
  edit.SetCompletionEnabled(true);
  edit.SetCodeCompletion(true);
  edit.OnFilliSense = [&](nx_nvcl::TNxCodeComplForm* AList) {
    TStringList lines;
    lines.SetText(edit.Text());
    AList->ParseSS(&lines, false, String(), true, false);
  };
  form.SetActiveControl(&edit);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";
  edit.SetCaretPos(9, 2);
  XDoTool({"type", "--delay", "30", "Obj."});
  nx_nvcl::TNxCodeComplForm* list = edit.CodeCompletionForm();
  ASSERT_TRUE(PumpUntil([&] { return edit.CompletionListOpen() && fX->Viewable(XWindow(*list)); }))
      << "the list did not open";
  EXPECT_TRUE(fX->OverrideRedirect(XWindow(*list)));
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
  EXPECT_TRUE(edit.Focused());
  ASSERT_EQ(list->ListBox()->Count(), 3);
  EXPECT_EQ(list->ListBox()->ItemIndex(), 0);

  XDoTool({"key", "--delay", "30", "Down", "Down"});
  EXPECT_TRUE(PumpUntil([&] { return list->ListBox()->ItemIndex() == 2; }));
  XDoTool({"key", "--delay", "30", "Up"});
  EXPECT_TRUE(PumpUntil([&] { return list->ListBox()->ItemIndex() == 1; }));
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
  EXPECT_EQ(edit.Line(9), u"  Obj.");  // the keys stayed out of the text
  XDoTool({"key", "--delay", "30", "Escape"});
  EXPECT_TRUE(PumpUntil([&] { return !edit.CompletionListOpen(); }));
  EXPECT_EQ(edit.Line(9), u"  Obj.");
}

}  // namespace
}  // namespace screen_test
