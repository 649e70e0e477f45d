// The grid base with a data binding's observers attached (edit-grid link, position link),
// the editor's input-method state, and the buttons of the list editor in each look.
#include "tests/nx/nvcl/GridTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/InputMethod.h"

#include <stdexcept>

namespace grid_binding_test {

using namespace grid_test;
using namespace nx_widgets;
using nx_widgets::TImeMode;
using nx_widgets::TInputMethod;
using nx_widgets::TUserInput;

// A binding that logs what the grid asks of it.
class TLogBinding : public nx_widgets::IEditGridLinkObserver,
                    public nx_widgets::IObserverUpdateCallback,
                    public nx_widgets::IPositionLinkObserver {
 public:
  // Calls are kept in the order they arrive, and the tests compare the whole list, so an
  // expectation checks the sequence as well as which calls were made.
  std::vector<std::string> Log;
  // Set by the tests and cleared by a successful Update. Edit does not set it, so a key that logs
  // "edit" leaves the binding still reporting that nothing is being edited.
  bool Editing = false;
  bool AllowEdit = true;
  // Makes Update throw after it has logged "post" but before it clears Editing, so the record
  // still counts as edited and the next attempt posts again.
  bool FailPost = false;
  std::function<int()> Current;
  std::function<void()> UpdateCallback;

  // Refuses digits and accepts everything else. It does not log, so a refused character leaves the
  // log empty.
  bool IsValidChar(WideChar AKey) override { return AKey < u'0' || AKey > u'9'; }
  void Reset() override { Log.push_back("reset"); }
  bool Edit() override {
    Log.push_back(AllowEdit ? "edit" : "edit refused");
    return AllowEdit;
  }
  void Modified() override { Log.push_back("modified"); }
  bool IsEditing() override { return Editing; }
  void Update() override {
    Log.push_back("post");
    if (FailPost) throw std::runtime_error("post failed");
    Editing = false;
  }
  void SetOnObserverCurrent(std::function<int()> ACurrent) override { Current = std::move(ACurrent); }
  void SetOnObserverUpdate(std::function<void()> AUpdate) override { UpdateCallback = std::move(AUpdate); }
  void PosChanging() override { Log.push_back("changing"); }
  void PosChanged() override { Log.push_back("changed"); }
  // Hands over the entries and leaves the log empty, so each expectation covers just what happened
  // since the previous Take. Tests also call it with the result unused, to drop what the
  // preparation logged.
  std::vector<std::string> Take() { return std::exchange(Log, {}); }
};

class VclGridBindingTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
    fGrid.SetRowCount(20);
  }
  // One object is registered under both IDs, so edit calls and position calls land in a single log
  // and their order relative to each other can be checked.
  void Bind() {
    fGrid.Observers().AddObserver(nx_widgets::TObservers::EditGridLinkID, &fBinding);
    fGrid.Observers().AddObserver(nx_widgets::TObservers::PositionLinkID, &fBinding);
  }
  // The observers are detached while both objects still exist: fBinding is declared after fGrid
  // and is therefore destroyed first. LeavingTheGridPostsTheEditedRecord has already removed the
  // edit link by this time, so the first call must accept an observer that is no longer there.
  void TearDown() override {
    fGrid.Observers().RemoveObserver(nx_widgets::TObservers::EditGridLinkID, &fBinding);
    fGrid.Observers().RemoveObserver(nx_widgets::TObservers::PositionLinkID, &fBinding);
    GridTest::TearDown();
  }
  using TLog = std::vector<std::string>;
  TNumberGrid fGrid{nullptr};
  TLogBinding fBinding;
};

TEST_F(VclGridBindingTest, AnAddedEditGridLinkGetsTheCurrentColumnAndAnUpdateCallback) {
  Place(fGrid, 330, 130);
  Bind();
  ASSERT_TRUE(fBinding.Current);
  ASSERT_TRUE(fBinding.UpdateCallback);
  // The column comes first: this goes to column 3, row 2, so the 3 returned by Current can't be
  // mistaken for the row.
  fGrid.MoveCurrentCell(3, 2, true, true);
  EXPECT_EQ(fBinding.Current(), 3);
  fBinding.UpdateCallback();  // does nothing
  EXPECT_EQ(fGrid.Col(), 3);
  // The same observer added as an edit link of the plain kind is not the grid's binding.
  TLogBinding other;
  // The observer is a local, so it is removed again before the test ends and it goes out of scope.
  fGrid.Observers().AddObserver(nx_widgets::TObservers::EditLinkID, &other);
  EXPECT_FALSE(other.Current);
  fGrid.Observers().RemoveObserver(nx_widgets::TObservers::EditLinkID, &other);
}

TEST_F(VclGridBindingTest, KeysPostTheEditedRecordAndReportRowMoves) {
  Place(fGrid, 330, 130);
  Bind();
  struct TCase {
    const char* Name;
    Word Key;
    nx_widgets::TShiftState Shift;
    bool Editing;
    TLog Expected;
  };
  // Every case starts at column 1, row 3. Down goes to row 4 and tells the position link before
  // and after; Right stays in row 3 and tells it nothing. With Editing set, "post" has to come
  // first, so the record is stored before the row is left.
  const TCase cases[] = {
      {"down: a new row", VK_DOWN, 0, false, {"changing", "changed"}},
      {"right: same row", VK_RIGHT, 0, false, {}},
      {"down while editing: posted first", VK_DOWN, 0, true, {"post", "changing", "changed"}},
      {"right while editing: posted, same row", VK_RIGHT, 0, true, {"post"}},
      {"Delete starts editing", VK_DELETE, 0, false, {"edit", "modified"}},
      {"Shift+Insert starts editing", VK_INSERT, nx_widgets::ssShift, false, {"edit", "modified"}},
      {"Insert alone does not", VK_INSERT, 0, false, {}},
  };
  for (const TCase& c : cases) {
    // The order matters here. The move back to row 3 can log calls of its own, so Take follows it,
    // and Editing is set after the move so that the move itself has nothing to post.
    fGrid.MoveCurrentCell(1, 3, true, true);
    fBinding.Editing = c.Editing;
    fBinding.Take();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(fBinding.Take(), c.Expected) << c.Name;
  }
  fBinding.AllowEdit = false;
  TUserInput::PressKey(VK_DELETE);
  // When Edit returns false the grid stops there: no "modified" follows the refusal.
  EXPECT_EQ(fBinding.Take(), (TLog{"edit refused"}));
}

TEST_F(VclGridBindingTest, AFailedPostResetsTheEditRefocusesAndGoesOn) {
  Place(fGrid, 330, 130);
  Bind();
  fGrid.MoveCurrentCell(1, 3, true, true);
  fBinding.Editing = true;
  fBinding.FailPost = true;
  fBinding.Take();
  // Update logs "post" and throws, the grid answers with Reset, and the exception still reaches
  // the caller of PressKey. The row change comes after the post, so it is never reached and no
  // "changing" is logged.
  EXPECT_THROW(TUserInput::PressKey(VK_DOWN), std::runtime_error);
  EXPECT_EQ(fBinding.Take(), (TLog{"post", "reset"}));
  EXPECT_EQ(fGrid.Row(), 3) << "the move does not happen";
  EXPECT_TRUE(fGrid.Focused());
  // A click posts without the reset.
  EXPECT_THROW(TUserInput::MouseDown(fGrid, 100, 110), std::runtime_error);
  // Editing is still true because the failed Update never got as far as clearing it, which is why
  // the click tries to post once more.
  EXPECT_EQ(fBinding.Take(), (TLog{"post"}));
  // Ends the press that the exception cut short.
  TUserInput::MouseUp(fGrid, 100, 110);
}

TEST_F(VclGridBindingTest, ClicksAndTheWheelTellThePositionLink) {
  Place(fGrid, 330, 130);
  Bind();
  fGrid.MoveCurrentCell(1, 1, true, true);
  fBinding.Take();
  TUserInput::Click(fGrid, 100, 60);  // cell (1, 2)
  EXPECT_EQ(fBinding.Take(), (TLog{"changing", "changed"}));
  // Time passes between the clicks so that the second is not taken as the other half of a double
  // click.
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 150, 60);  // cell (2, 2): the same row, still told
  EXPECT_EQ(fBinding.Take(), (TLog{"changed"}));
  fApp.AdvanceClock(1000);
  fBinding.Editing = true;
  TUserInput::Click(fGrid, 150, 85);  // cell (2, 3) while editing
  EXPECT_EQ(fBinding.Take(), (TLog{"post", "changing", "changed"}));
  // One wheel notch downwards moves from row 3 to row 4. Unlike a click into another row, it logs
  // "changed" without "changing" before it.
  TUserInput::MouseWheel(fGrid, 100, 60, -120);
  EXPECT_EQ(fBinding.Take(), (TLog{"changed"}));
  EXPECT_EQ(fGrid.Row(), 4);
}

TEST_F(VclGridBindingTest, CharactersInTheEditorAskTheBinding) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  Place(fGrid, 330, 130);
  Bind();
  fGrid.ShowInplaceEditor();
  fBinding.Take();
  const int beeps = nx_widgets::BeepCount();
  // The binding's IsValidChar is asked before Edit: the digit is refused with a beep, the text
  // stays empty and no edit is started.
  TUserInput::TypeText(u"7");
  EXPECT_EQ(nx_widgets::BeepCount(), beeps + 1) << "refused by the field";
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"");
  EXPECT_EQ(fBinding.Take(), TLog{});
  TUserInput::TypeText(u"a");
  EXPECT_EQ(fBinding.Take(), (TLog{"edit", "modified"}));
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"a");
  // From here the character is valid but the record can't be edited, so "b" gets as far as Edit
  // and no further.
  fBinding.AllowEdit = false;
  TUserInput::TypeText(u"b");
  EXPECT_EQ(fBinding.Take(), (TLog{"edit refused"}));
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"a") << "the character is dropped";
  // Character 27 is Escape, sent as typed text and not as a key press. It resets the binding even
  // though AllowEdit is still false, because no edit is asked for.
  TUserInput::TypeText(String(1, WideChar(27)));
  EXPECT_EQ(fBinding.Take(), (TLog{"reset"}));
  fBinding.Editing = true;
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fBinding.Take(), (TLog{"post"}));
}

TEST_F(VclGridBindingTest, LeavingTheGridPostsTheEditedRecord) {
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 150, 100, 24);
  Place(fGrid, 330, 130);
  Bind();
  fBinding.Editing = true;
  fBinding.Take();
  // Moving the focus to another control is enough to post; no key or click in the grid is
  // involved.
  other.SetFocus();
  EXPECT_EQ(fBinding.Take(), (TLog{"post"}));
  // Without a binding nothing is asked.
  fGrid.Observers().RemoveObserver(nx_widgets::TObservers::EditGridLinkID, &fBinding);
  fGrid.SetFocus();
  // The first post cleared Editing, so it is set again. The empty log then comes from the missing
  // link and not from there being nothing to post.
  fBinding.Editing = true;
  other.SetFocus();
  EXPECT_EQ(fBinding.Take(), TLog{});
}

// ---- the editor's input-method state

class VclGridImeTest : public GridTest {
 protected:
  // The input method is reached through Current() and shared between tests, so it is reset both
  // before and after each one.
  void SetUp() override {
    GridTest::SetUp();
    TInputMethod::Current().Reset();
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
    fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
    fGrid.EditStyle = TEditStyle::esPickList;
  }
  void TearDown() override {
    TInputMethod::Current().Reset();
    GridTest::TearDown();
  }
  // Shows the editor and returns it as the list class, which has the input-method and drop-down
  // members the tests read.
  TNVclInplaceEditList& ShownEditor() {
    fGrid.ShowInplaceEditor();
    auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
    EXPECT_NE(editor, nullptr);
    return *editor;
  }
  TNumberGrid fGrid{nullptr};
};

TEST_F(VclGridImeTest, FocusSavesTheStateAndLosingItRestoresWhatWasChanged) {
  TInputMethod& ime = TInputMethod::Current();
  ime.SetImeName(u"Slovak QWERTZ");
  ime.ActivateKeyboardLayout(0x041B);
  fGrid.EditStyle = TEditStyle::esPickList;
  fGrid.PickItems = {u"a"};
  Place(fGrid, 330, 130);
  TNVclInplaceEditList& editor = ShownEditor();
  ime.SetMode(editor.Handle(), TImeMode::imClose);
  // The focus goes to the grid and back so that the editor gains it after the name, layout and
  // mode above were set. The Original values are taken at that moment.
  fGrid.SetFocus();
  editor.SetFocus();
  ASSERT_TRUE(editor.Focused());
  EXPECT_EQ(editor.OriginalImeName(), u"Slovak QWERTZ");
  EXPECT_EQ(editor.OriginalKbLayout(), 0x041Bu);
  EXPECT_EQ(editor.OriginalImeMode(), TImeMode::imClose);

  // A column's input method applied to the editor (as the data grid does) is put back when
  // the editor loses the focus, and only then.
  ime.ActivateKeyboardLayout(0x0411);
  ime.SetMode(editor.Handle(), TImeMode::imHira);
  // This flag is what makes the loss of focus restore the saved layout and mode. Restoring clears
  // it again, as checked below.
  editor.SetNeedRestoreImeName(true);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor.ListVisible());
  fGrid.SetFocus();
  EXPECT_EQ(ime.KeyboardLayout(), 0x041Bu);
  EXPECT_EQ(ime.Mode(editor.Handle()), TImeMode::imClose);
  EXPECT_FALSE(editor.NeedRestoreImeName());
  EXPECT_FALSE(editor.ListVisible()) << "losing the focus closes the list";

  fGrid.ShowInplaceEditor();
  editor.SetFocus();
  // The same layout change as before, but with the flag now false, so the new layout stays in
  // force after the editor loses the focus.
  ime.ActivateKeyboardLayout(0x0411);
  fGrid.SetFocus();
  EXPECT_EQ(ime.KeyboardLayout(), 0x0411u) << "nothing changed for the editor: nothing restored";
}

TEST_F(VclGridImeTest, TheCompositionWindowFollowsTheTextOnlyWithAnInputMethodEditor) {
  Place(fGrid, 330, 130);
  TNVclInplaceEditList& editor = ShownEditor();
  nx_graphics::TPoint at;
  EXPECT_FALSE(TInputMethod::Current().CompositionPoint(editor.Handle(), at));
  TInputMethod::Current().SetAvailable(true);
  // Making an input method available does not move the composition window by itself here; the
  // editor is hidden and shown again so that it places the window at the top left of its text.
  fGrid.HideInplaceEditor();
  TNVclInplaceEditList& again = ShownEditor();
  ASSERT_TRUE(TInputMethod::Current().CompositionPoint(again.Handle(), at));
  EXPECT_EQ(at.X, again.TextRect().Left);
  EXPECT_EQ(at.Y, again.TextRect().Top);
}

// ---- the list editor's buttons

// A style that draws every element as a fill of one colour and records what it drew.
class TRecordingStyle : public TCustomStyleServices {
 public:
  // Elements in the order they were drawn; the button is expected to be the last one.
  std::vector<TThemedElementDetails> Drawn;
  String Name() const override { return u"Recording"; }
  bool Enabled() const override { return true; }
  // Returns true for whatever element it is asked for, so the style counts as having drawn it. The
  // clip rectangle is ignored.
  bool DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, const TRect*,
                     int) override {
    Drawn.push_back(ADetails);
    ADC.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ADC.Brush.Color = nx_graphics::clLime;
    ADC.FillRect(AR);
    return true;
  }
};

class VclGridButtonTest : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    // The form is larger than the grid (400 by 200 against 330 by 130), which leaves (390, 190) as
    // a place to park the mouse outside the editor.
    fForm.SetBounds(0, 0, 400, 200);
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
    fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, 330, 130);
    fGrid.SetColWidths(1, 120);
    fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"Žilina"; };
    fForm.Show();
    fGrid.SetFocus();
  }
  // The editor is hidden and shown again after the style is set, so that an editor already on show
  // takes up the new style. A reference from an earlier call should not be used to check the
  // earlier look afterwards.
  TNVclInplaceEditList& ShownEditor(TEditStyle AStyle) {
    fGrid.EditStyle = AStyle;
    fGrid.HideInplaceEditor();
    fGrid.ShowInplaceEditor();
    auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
    EXPECT_NE(editor, nullptr);
    fApp.ProcessMessages();
    return *editor;
  }
  TForm fForm{nullptr};
  TNumberGrid fGrid{nullptr};
};

TEST_F(VclGridButtonTest, TheStylesElementByState) {
  TRecordingStyle style;
  TStyleManager::RegisterStyle(&style);
  TStyleManager::SetStyle(&style);
  struct TCase {
    const char* Name;
    TEditStyle Style;
    bool Hot, Pressed, NoList;
    TThemedElementDetails Expected;
  };
  TCustomStyleServices& s = style;
  // "ellipsis pressed" is both hot and pressed and expects the pressed state, so pressed takes
  // precedence over hot.
  const TCase cases[] = {
      {"ellipsis", TEditStyle::esEllipsis, false, false, false, s.GetElementDetails(tbPushButtonNormal)},
      {"ellipsis hot", TEditStyle::esEllipsis, true, false, false, s.GetElementDetails(tbPushButtonHot)},
      {"ellipsis pressed", TEditStyle::esEllipsis, true, true, false, s.GetElementDetails(tbPushButtonPressed)},
      {"pick list", TEditStyle::esPickList, false, false, false, s.GetElementDetails(tcDropDownButtonNormal)},
      {"pick list hot", TEditStyle::esPickList, true, false, false, s.GetElementDetails(tcDropDownButtonHot)},
      {"pick list pressed", TEditStyle::esPickList, false, true, false, s.GetElementDetails(tcDropDownButtonPressed)},
  };
  for (const TCase& c : cases) {
    fGrid.PickItems = {u"a"};
    TNVclInplaceEditList& editor = ShownEditor(c.Style);
    if (c.Hot)
      TUserInput::MouseMove(editor, 5, 5);
    else
      TUserInput::MouseMove(fForm, 390, 190);
    EXPECT_EQ(editor.MouseInControl(), c.Hot);
    if (c.Pressed) {
      // Keeps the press from pairing with one from an earlier case as a double click.
      fApp.AdvanceClock(1000);
      const TRect b = editor.ButtonRect();
      TUserInput::MouseDown(editor, b.Left + 2, b.Top + 2);
      EXPECT_TRUE(editor.Pressed()) << c.Name;
    }
    // Drops what was recorded while the editor was shown, hovered and pressed, so that only the
    // painting below is judged.
    style.Drawn.clear();
    editor.Invalidate();
    nx_widgets::RenderToSurface(editor);
    ASSERT_FALSE(style.Drawn.empty()) << c.Name;
    EXPECT_EQ(style.Drawn.back().Element, c.Expected.Element) << c.Name;
    EXPECT_EQ(style.Drawn.back().State, c.Expected.State) << c.Name;
    // Releasing outside the editor ends the press without completing a click on the button. A
    // pressed pick list may have opened its list, which Escape then closes before the next case.
    if (c.Pressed) TUserInput::MouseUp(editor, -5, -5);
    if (editor.ListVisible()) TUserInput::PressKey(VK_ESCAPE);
  }
  // The style is a local: it is taken out of use first and then unregistered, before it goes out
  // of scope.
  TStyleManager::SetStyle(nullptr);
  TStyleManager::UnRegisterStyle(&style);
}
TEST_F(VclGridButtonTest, SystemLookGoldens) {
  // The system style draws push buttons but no combo parts: the ellipsis is its push button,
  // the pick list's button the system's combo button.
  fGrid.PickItems = {u"Žilina", u"Trnava"};
  TNVclInplaceEditList& list = ShownEditor(TEditStyle::esPickList);
  const TSurface withList = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(withList, "grid_editor_picklist"));
  const TRect b = list.ButtonRect();
  // The button's centre is turned into a pixel of the grid's picture by way of the screen:
  // subtracting the grid's client origin on the screen gives client coordinates, and adding
  // ClientOrigin allows for the picture starting at the window's outer corner. With a client area
  // starting 2 pixels in, client x 50 would be picture x 52.
  const nx_graphics::TPoint at = nx_widgets::ClientToScreen(list, {b.Left + b.Width() / 2, b.Top + b.Height() / 2});
  const nx_graphics::TPoint origin = nx_widgets::ClientToScreen(fGrid, {0, 0});
  // The arrow's point, black, below the centre.
  bool arrow = false;
  // Looks at seven pixels in the centre column, from 3 above to 3 below, and one black pixel is
  // enough, so the arrow may sit a little off the centre.
  for (int dy = -3; dy <= 3; ++dy)
    arrow |= PixelAt(withList, at.X - origin.X + fGrid.ClientOrigin().X, at.Y - origin.Y + fGrid.ClientOrigin().Y + dy) ==
             nx_graphics::clBlack;
  EXPECT_TRUE(arrow);
  ShownEditor(TEditStyle::esEllipsis);
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(fGrid), "grid_editor_ellipsis"));
}

TEST_F(VclGridButtonTest, KitStyleDrawsItsElementsAndColoursTheDots) {
  // The kit style has to be in force before the editor is shown and before StyleServices() is
  // asked, since both the picture and the expected colour come from it.
  nvcl_test::TKitStyleScope kit;
  TNVclInplaceEditList& ellipsis = ShownEditor(TEditStyle::esEllipsis);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_editor_ellipsis_kit"));
  TCustomStyleServices& services = StyleServices();
  TColor text = nx_graphics::clNone;
  ASSERT_TRUE(services.GetElementColor(services.GetElementDetails(tbPushButtonNormal), ecTextColor, text));
  // The middle dot: side ButtonWidth / 8, at the button's centre less one.
  const TRect b = ellipsis.ButtonRect();
  // For a button 16 wide, 16 / 2 - 1 gives 7, the first pixel of a dot 2 wide that covers 7 and 8,
  // so the sample falls inside the dot.
  const nx_graphics::TPoint dot = nx_widgets::ClientToScreen(ellipsis, {b.Left + b.Width() / 2 - 1, b.Top + b.Height() / 2 - 1});
  const nx_graphics::TPoint origin = nx_widgets::ClientToScreen(fGrid, {0, 0});
  // The style may give a system colour, so it is converted to plain RGB before it is compared with
  // a pixel.
  EXPECT_EQ(PixelAt(picture, dot.X - origin.X + fGrid.ClientOrigin().X, dot.Y - origin.Y + fGrid.ClientOrigin().Y),
            nx_graphics::ColorToRGB(text));
  ShownEditor(TEditStyle::esPickList);
  // The kit's drop-down element (a plain light face in this test style) replaces the
  // system's combo button.
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(fGrid), "grid_editor_picklist_kit"));
}

}  // namespace grid_binding_test
