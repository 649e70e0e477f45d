// The list box and the combo box of the window layer: keys, mouse, multi-selection, the
// scroll bar of a long list, the notifications, drop-down, incremental search on the virtual
// clock, completion, the colour requests of the parts, the list part's frame asked of the box,
// the right-to-left layout, and their pictures.
#include "platform/widgets/controls/ComboBox.h"
#include "platform/widgets/controls/ListBox.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace {

// Keeps a picture where NX_KEEP_PICTURES points (to look at it), else in the test's folder.
void KeepListPicture(TControl& AControl, nx_test::TTempFolder& AFolder, const std::string& AName) {
  RenderToPng(AControl, AFolder.PathOf(AName + ".png"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(AControl, Utf8ToString(std::string(keep) + "/" + AName + ".png"));
}

std::vector<String> NumberedItems(int ACount) {
  std::vector<String> items;
  for (int i = 0; i < ACount; ++i) items.push_back(u"Položka " + IntToStr(i));
  return items;
}

class ListBoxTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 220, 200);
    fList.SetParent(&fForm);
    fList.SetBounds(10, 10, 150, 16 * 6 + 4);  // six rows inside the 2-pixel edge
    fList.OnClick = [this](TObject*) { fLog.push_back("click " + std::to_string(fList.ItemIndex())); };
    fList.OnChange = [this](TObject*) { fLog.push_back("change"); };
    fList.OnDblClick = [this](TObject*) { fLog.push_back("dblclick"); };
    fForm.Show();
    fList.SetFocus();
  }
  TForm fForm{nullptr};
  TListBox fList{&fForm};
  std::vector<std::string> fLog;
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndNotifyOnlyOnAChange) {
  fList.SetItems(NumberedItems(20));
  EXPECT_EQ(fList.VisibleCount(), 6);
  fList.SetItemIndex(3);  // the program: no event
  EXPECT_TRUE(fLog.empty());
  struct TStep {
    Word Key;
    int Index, Top;
  };
  const TStep steps[] = {
      {VK_DOWN, 4, 0}, {VK_NEXT, 9, 4}, {VK_END, 19, 14}, {VK_DOWN, 19, 14}, {VK_HOME, 0, 0}, {VK_UP, 0, 0},
  };
  for (const TStep& s : steps) {
    TUserInput::PressKey(s.Key);
    EXPECT_EQ(fList.ItemIndex(), s.Index) << "key " << s.Key;
    EXPECT_EQ(fList.TopIndex(), s.Top) << "key " << s.Key;
  }
  // Down at the end and Up at the start change nothing and say nothing.
  EXPECT_EQ(fLog, (std::vector<std::string>{"click 4", "change", "click 9", "change", "click 19", "change", "click 0",
                                            "change"}));
}

TEST_F(ListBoxTest, MouseSelectsAndADoublePressIsDblClick) {
  fList.SetItems({u"jeden", u"dva", u"tri"});
  TUserInput::Click(fList, 20, 16 + 5);
  EXPECT_EQ(fList.ItemIndex(), 1);
  // Below the last item: no item, nothing happens.
  TUserInput::Click(fList, 20, 16 * 5);
  EXPECT_EQ(fList.ItemIndex(), 1);
  EXPECT_EQ(fList.ItemAtPos(TPoint{20, 16 * 5}, true), -1);
  EXPECT_EQ(fList.ItemAtPos(TPoint{20, 16 * 5}, false), 2);
  fLog.clear();
  TUserInput::Click(fList, 20, 5);
  TUserInput::Click(fList, 20, 5);
  EXPECT_EQ(fLog, (std::vector<std::string>{"click 0", "change", "dblclick"}));
}

// A standard list's rows hold its font's text: at the usual size they stay 16 pixels high; a
// larger font (the same list on a screen of 144 dots per inch) gets rows as high as its text,
// so that neither the rows nor the highlight cut the letters; a list the program draws, or
// whose row height the program set, keeps the height set.
TEST_F(ListBoxTest, RowsAreAsHighAsTheFontsText) {
  fList.SetItems({u"vybranej zložky", u"jy", u"gq"});
  nx_graphics::TFont font = fList.Font();
  const int usual = font.Height;
  struct TCase {
    const char* Name;
    int Height;
    bool OwnerDraw;
    int Expected;  // 0: the text's height, at least 16
    int Set;       // the height the program sets (0: none)
  } cases[] = {{"usual", usual, false, 16, 0},
               {"1.5 times", usual * 3 / 2, false, 0, 0},
               {"twice", usual * 2, false, 0, 0},
               {"owner-drawn, twice", usual * 2, true, 16, 0},
               {"set by the program, twice", usual * 2, false, 11, 11}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fList.SetItemHeight(c.Set ? c.Set : 16);
    font.Height = c.Height;
    fList.SetFont(font);
    fList.SetStyle(c.OwnerDraw ? TListBoxStyle::lbOwnerDrawFixed : TListBoxStyle::lbStandard);
    nx_graphics::TSurface scratch(1, 1);
    nx_graphics::TRasterCanvas canvas(scratch);
    canvas.Font = font;
    const int text = canvas.TextHeight(u"Ágjy");
    const int expected = c.Expected ? c.Expected : std::max(16, text);
    EXPECT_EQ(fList.ItemHeight(), expected);
    EXPECT_EQ(fList.ItemRect(1).Top, expected);
    EXPECT_EQ(fList.ItemRect(1).Height(), expected);
    EXPECT_EQ(fList.ItemAtPos(TPoint{20, expected + expected / 2}, true), 1);
    if (!c.OwnerDraw && !c.Set) EXPECT_GE(fList.ItemHeight(), text);
  }
}

TEST_F(ListBoxTest, MultiSelectWithShiftAndCtrl) {
  fList.SetItems(NumberedItems(10));
  fList.SetMultiSelect(true);
  TUserInput::Click(fList, 20, 2 * 16 + 3);
  TUserInput::MouseDown(fList, 20, 5 * 16 + 3, TMouseButton::mbLeft, ssShift);
  TUserInput::MouseUp(fList, 20, 5 * 16 + 3, TMouseButton::mbLeft, ssShift);
  EXPECT_EQ(fList.SelCount(), 4);
  TUserInput::MouseDown(fList, 20, 3 * 16 + 3, TMouseButton::mbLeft, ssCtrl);
  TUserInput::MouseUp(fList, 20, 3 * 16 + 3, TMouseButton::mbLeft, ssCtrl);
  std::vector<int> selected;
  for (int i = 0; i < fList.Count(); ++i)
    if (fList.Selected(i)) selected.push_back(i);
  EXPECT_EQ(selected, (std::vector<int>{2, 4, 5}));
  // Shift+Down extends from the anchor (3, the last toggled) to 4.
  TUserInput::PressKey(VK_DOWN, ssShift);
  selected.clear();
  for (int i = 0; i < fList.Count(); ++i)
    if (fList.Selected(i)) selected.push_back(i);
  EXPECT_EQ(selected, (std::vector<int>{3, 4}));
  EXPECT_THROW(fList.Selected(10), EListError);
}

TEST_F(ListBoxTest, ALongListScrollsByItsBarBeyondTheMessageWord) {
  fList.SetItems(NumberedItems(100000));
  EXPECT_EQ(fList.ScrollInfo(SB_VERT).Max, 99999);
  EXPECT_EQ(fList.ScrollInfo(SB_VERT).Page, 6);
  fList.Perform(WM_VSCROLL, MakeScrollWParam(SB_PAGEDOWN, 0));
  EXPECT_EQ(fList.TopIndex(), 6);
  fList.Perform(WM_VSCROLL, MakeScrollWParam(SB_BOTTOM, 0));
  EXPECT_EQ(fList.TopIndex(), 100000 - 6);
  EXPECT_EQ(fList.ScrollPos(SB_VERT), 100000 - 6);
  TUserInput::MouseWheel(fList, 20, 20, 120);
  EXPECT_EQ(fList.TopIndex(), 100000 - 9);
  fList.SetTopIndex(70000);
  EXPECT_EQ(fList.ItemAtPos(TPoint{5, 17}, true), 70001);
  EXPECT_EQ(fList.Perform(LB_GETTOPINDEX), 70000);
}

TEST_F(ListBoxTest, OwnerDrawAndThePicture) {
  fList.SetItems({u"Bratislava", u"Košice", u"Žilina", u"Prešov"});
  fList.SetItemIndex(1);
  std::vector<int> drawn;
  fList.OnDrawItem = [&](TWinControl*, int AIndex, const TRect&, TOwnerDrawState) { drawn.push_back(AIndex); };
  RenderToSurface(fForm);
  EXPECT_TRUE(drawn.empty());  // the standard style paints the text itself
  nx_test::TTempFolder folder("widgets_list");
  KeepListPicture(fForm, folder, "list_box_standard");
  const TSurface picture = nx_graphics::ReadPngFile(folder.PathOf("list_box_standard.png"));
  // The selected row (the second) in the highlight colour, inside the sunken edge.
  // The items fit: no scroll bar, the rows run to the edge.
  EXPECT_FALSE(fList.HasScrollBar(SB_VERT));
  EXPECT_EQ(picture.Pixel(10 + 2 + 140, 10 + 2 + 16 + 8), nx_graphics::ColorToPixel(nx_graphics::clHighlight));
  EXPECT_EQ(picture.Pixel(10 + 2 + 140, 10 + 2 + 8), nx_graphics::ColorToPixel(nx_graphics::clWindow));
  fList.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  RenderToSurface(fForm);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
}

// ---- combo box

class ComboBoxTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 240, 160);
    fCombo.SetParent(&fForm);
    fCombo.SetBounds(10, 10, 160, 22);
    fCombo.SetItems({u"Bratislava", u"Brno", u"Trnava", u"Praha"});
    fCombo.OnChange = [this](TObject*) { fLog.push_back("change " + Narrow(fCombo.Text())); };
    fCombo.OnClick = [this](TObject*) { fLog.push_back("click " + std::to_string(fCombo.ItemIndex())); };
    fCombo.OnDropDown = [this](TObject*) { fLog.push_back("dropdown"); };
    fCombo.OnCloseUp = [this](TObject*) { fLog.push_back("closeup"); };
    fForm.Show();
  }
  // A second box beside the first, in the list style with two items.
  void PlaceListStyleBox(TComboBox& ABox) {
    ABox.SetParent(&fForm);
    ABox.SetBounds(180, 10, 160, 22);
    ABox.SetStyle(TComboBoxStyle::csDropDownList);
    ABox.SetItems({u"Slovensko", u"Česko"});
  }
  TForm fForm{nullptr};
  TComboBox fCombo{&fForm};
  std::vector<std::string> fLog;
};

TEST_F(ComboBoxTest, TheEditPartTakesTheFocusAndTheKeys) {
  fCombo.SetFocus();
  ASSERT_TRUE(fCombo.HasEditPart());
  EXPECT_TRUE(fCombo.EditPart()->Focused());
  EXPECT_TRUE(fCombo.HasFocus());
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fCombo.ItemIndex(), 0);
  EXPECT_EQ(fCombo.Text(), u"Bratislava");
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fLog, (std::vector<std::string>{"click 0", "change Bratislava", "click 1", "change Brno"}));
  // Typing goes into the edit part as the user's change.
  fLog.clear();
  fCombo.SetAutoComplete(false);
  fCombo.EditPart()->SetSel(-1, -1);
  TUserInput::TypeText(u"x");
  EXPECT_EQ(fCombo.Text(), u"Brnox");
  EXPECT_EQ(fLog, (std::vector<std::string>{"change Brnox"}));
  // The program's text and index say nothing.
  fLog.clear();
  fCombo.SetText(u"iné");
  fCombo.SetItemIndex(2);
  EXPECT_EQ(fCombo.Text(), u"Trnava");
  fCombo.SetItemIndex(7);
  EXPECT_EQ(fCombo.ItemIndex(), -1);
  EXPECT_EQ(fCombo.Text(), u"");
  EXPECT_TRUE(fLog.empty());
}

TEST_F(ComboBoxTest, DropDownByKeysAcceptsWithEnterAndClosesWithEsc) {
  std::vector<Word> notices;
  fCombo.SetStyle(TComboBoxStyle::csDropDownList);
  fCombo.SetFocus();
  EXPECT_TRUE(fCombo.Focused());
  TUserInput::PressKey(VK_DOWN, ssAlt);
  ASSERT_TRUE(fCombo.DroppedDown());
  // The list lies below the box, as wide as the box, four rows high.
  const TRect list = fCombo.DropDownWindow()->BoundsRect();
  EXPECT_EQ(list.Top, fForm.Top() + 10 + 22);
  EXPECT_EQ(list.Width(), 160);
  EXPECT_EQ(list.Height(), 4 * 16 + 2);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(fCombo.DroppedDown());
  TUserInput::PressKey(VK_F1 + 3);
  EXPECT_TRUE(fCombo.DroppedDown());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(fCombo.DroppedDown());
  EXPECT_EQ(fLog, (std::vector<std::string>{"dropdown", "click 0", "change Bratislava", "closeup", "dropdown", "closeup"}));
  // A wider list asked for; never narrower than the box.
  EXPECT_EQ(fCombo.Perform(CB_SETDROPPEDWIDTH, 240), 240);
  EXPECT_EQ(fCombo.Perform(CB_SETDROPPEDWIDTH, 50), 160);
}

TEST_F(ComboBoxTest, AClickInTheDroppedListTakesTheItem) {
  fCombo.SetStyle(TComboBoxStyle::csDropDownList);
  TUserInput::Click(fCombo, 20, 10);
  ASSERT_TRUE(fCombo.DroppedDown());
  EXPECT_TRUE(fCombo.Focused());
  TUserInput::Click(*fCombo.ListPart(), 20, 2 * 16 + 4);
  EXPECT_FALSE(fCombo.DroppedDown());
  EXPECT_EQ(fCombo.ItemIndex(), 2);
  EXPECT_EQ(fLog, (std::vector<std::string>{"dropdown", "click 2", "change Trnava", "closeup"}));
  EXPECT_TRUE(fCombo.Focused());
}

TEST_F(ComboBoxTest, APressOutsideTheOpenListClosesItWithoutAChoice) {
  fCombo.SetStyle(TComboBoxStyle::csDropDownList);
  fCombo.SetItemIndex(1);
  TUserInput::Click(fCombo, 20, 10);
  ASSERT_TRUE(fCombo.DroppedDown());
  // The press lands on the form far from the list: the list holds the mouse and closes.
  TUserInput::Click(fForm, 220, 150);
  EXPECT_FALSE(fCombo.DroppedDown());
  EXPECT_EQ(fCombo.ItemIndex(), 1);
  EXPECT_EQ(fLog, (std::vector<std::string>{"dropdown", "closeup"}));
  EXPECT_EQ(fApp.Capture(), nullptr);
}

TEST_F(ComboBoxTest, IncrementalSearchInAListStyleWaitsTheDelay) {
  fCombo.SetStyle(TComboBoxStyle::csDropDownList);
  fCombo.SetItems({u"Bratislava", u"Brno", u"Košice", u"\U0001D400 znak", u"\U0001D401 znak"});
  fCombo.SetFocus();
  TUserInput::TypeText(u"br");
  EXPECT_EQ(fCombo.ItemIndex(), 0);
  TUserInput::TypeText(u"n");
  EXPECT_EQ(fCombo.ItemIndex(), 1);
  fApp.AdvanceClock(499);
  TUserInput::TypeText(u"k");  // "brnk" matches nothing: the selection stays
  EXPECT_EQ(fCombo.ItemIndex(), 1);
  fApp.AdvanceClock(500);
  TUserInput::TypeText(u"k");  // a new search
  EXPECT_EQ(fCombo.ItemIndex(), 2);
  fApp.AdvanceClock(500);
  // A pair of surrogates is searched as one character.
  TUserInput::TypeText(u"\U0001D401");
  EXPECT_EQ(fCombo.ItemIndex(), 4);
}

TEST_F(ComboBoxTest, CompletionInTheEditKeepsTheTypedLetters) {
  fCombo.SetFocus();
  TUserInput::TypeText(u"br");
  EXPECT_EQ(fCombo.Text(), u"bratislava");
  EXPECT_EQ(fCombo.SelStart(), 2);
  EXPECT_EQ(fCombo.SelLength(), 8);
  EXPECT_EQ(fCombo.ItemIndex(), 0);
  TUserInput::TypeText(u"n");
  EXPECT_EQ(fCombo.Text(), u"brno");
  EXPECT_EQ(fCombo.ItemIndex(), 1);
  String search = u"TR";
  EXPECT_EQ(fCombo.Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&search)), 2);
  search = u"Zv";
  EXPECT_EQ(fCombo.Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&search)), CB_ERR);
}

TEST_F(ComboBoxTest, PicturesOfTheStyles) {
  fForm.SetBounds(0, 0, 380, 160);
  fCombo.SetItemIndex(0);
  TComboBox list(&fForm);
  PlaceListStyleBox(list);
  list.SetItemIndex(1);
  TComboBox simple(&fForm);
  simple.SetParent(&fForm);
  simple.SetStyle(TComboBoxStyle::csSimple);
  simple.SetBounds(10, 45, 160, 90);
  simple.SetItems({u"jeden", u"dva", u"tri"});
  simple.SetItemIndex(1);
  TComboBox disabled(&fForm);
  disabled.SetParent(&fForm);
  disabled.SetBounds(180, 45, 160, 22);
  disabled.SetItems({u"vypnuté"});
  disabled.SetItemIndex(0);
  disabled.SetEnabled(false);
  list.SetFocus();
  nx_test::TTempFolder folder("widgets_combo");
  KeepListPicture(fForm, folder, "combo_box_styles");
  const TSurface picture = nx_graphics::ReadPngFile(folder.PathOf("combo_box_styles.png"));
  // The focused list style shows its item selected; the button is at the right edge.
  EXPECT_EQ(picture.Pixel(180 + 60, 10 + 11), nx_graphics::ColorToPixel(nx_graphics::clHighlight));
  EXPECT_EQ(picture.Pixel(180 + 160 - 4, 10 + 4), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
  list.SetDroppedDown(true);
  KeepListPicture(*list.DropDownWindow(), folder, "combo_box_dropped");
  list.SetDroppedDown(false);
}

// A combo box that answers its parts' colour requests and the list part's frame size, as a
// style hook does.
class TAnsweringComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  std::vector<Cardinal> Requests;
  bool AnswerFrame = false;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_CTLCOLOREDIT || AMessage.Msg == WM_CTLCOLORLISTBOX) {
      Requests.push_back(AMessage.Msg);
      auto* canvas = reinterpret_cast<TCanvas*>(AMessage.WParam);
      canvas->Brush.Color = AMessage.Msg == WM_CTLCOLOREDIT ? kListComboEditBack : kListComboListBack;
      canvas->Font.Color = nx_graphics::clRed;
      AMessage.Result = 1;
      return;
    }
    TComboBox::WndProc(AMessage);
  }
  void ComboWndProc(TMessage& AMessage, TWinControl* APart) override {
    if (AnswerFrame && APart == ListPart() && AMessage.Msg == WM_NCCALCSIZE && AMessage.WParam) {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(AMessage.LParam);
      p->ProposedClient = TRect{p->WindowRect.Left + 1, p->WindowRect.Top + 1, p->WindowRect.Right - 20,
                                p->WindowRect.Bottom - 1};
      return;
    }
    TComboBox::ComboWndProc(AMessage, APart);
  }
  static constexpr nx_graphics::TColor kListComboEditBack = nx_graphics::RGB(255, 240, 200);
  static constexpr nx_graphics::TColor kListComboListBack = nx_graphics::RGB(210, 235, 255);
};

TEST_F(ComboBoxTest, ThePartsAskTheBoxForTheirColours) {
  TAnsweringComboBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 50, 160, 22);
  box.SetItems(NumberedItems(4));
  box.SetItemIndex(1);
  const TSurface closed = RenderToSurface(fForm);
  // The edit part paints on the answered colour; its own colour is left alone.
  EXPECT_EQ(box.Requests, (std::vector<Cardinal>{WM_CTLCOLOREDIT}));
  EXPECT_EQ(closed.Pixel(10 + 120, 50 + 11), nx_graphics::ColorToPixel(TAnsweringComboBox::kListComboEditBack));
  EXPECT_EQ(box.EditPart()->Color(), nx_graphics::clWindow);
  // The dropped list's rows (not the selected one) and the space below them.
  box.Requests.clear();
  box.SetDroppedDown(true);
  const TSurface dropped = RenderToSurface(*box.DropDownWindow());
  EXPECT_NE(std::find(box.Requests.begin(), box.Requests.end(), WM_CTLCOLORLISTBOX), box.Requests.end());
  EXPECT_EQ(dropped.Pixel(140, 16 * 0 + 8), nx_graphics::ColorToPixel(TAnsweringComboBox::kListComboListBack));
  EXPECT_EQ(dropped.Pixel(140, 16 * 1 + 8), nx_graphics::ColorToPixel(nx_graphics::clHighlight));
  box.SetDroppedDown(false);
  // Nobody answers: the plain box keeps the window colour.
  fCombo.SetItemIndex(0);
  EXPECT_EQ(RenderToSurface(fForm).Pixel(10 + 120, 10 + 11), nx_graphics::ColorToPixel(nx_graphics::clWindow));
}

TEST_F(ComboBoxTest, TheListPartsFrameIsTheBoxsAnswer) {
  TAnsweringComboBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 50, 160, 22);
  box.SetStyle(TComboBoxStyle::csDropDownList);
  box.SetItems(NumberedItems(30));
  box.SetDroppedDown(true);
  auto* list = box.ListPart();
  // Unanswered: the list's own frame, its bar on the right.
  EXPECT_EQ(list->NonClientWidths(), (TSpacing{0, 0, ScrollBarSize(), 0}));
  box.AnswerFrame = true;
  EXPECT_EQ(list->NonClientWidths(), (TSpacing{1, 1, 20, 1}));
  EXPECT_EQ(list->ClientRect(), (TRect{0, 0, list->Width() - 21, list->Height() - 2}));
  box.SetDroppedDown(false);
}

TEST_F(ComboBoxTest, ADoublePressOnThePlainBarsArrowScrollsTwice) {
  fCombo.SetStyle(TComboBoxStyle::csDropDownList);
  fCombo.SetItems(NumberedItems(30));
  fCombo.SetDroppedDown(true);
  auto* list = fCombo.ListPart();
  const TScrollBarParts bar = list->ScrollBarParts(SB_VERT);
  const TPoint o = list->ClientOrigin();
  const int x = bar.SecondArrow.Left + 4 - o.X, y = bar.SecondArrow.Top + 4 - o.Y;
  TUserInput::Click(*list, x, y);
  EXPECT_EQ(list->TopIndex(), 1);
  TUserInput::Click(*list, x, y);
  EXPECT_EQ(list->TopIndex(), 2);
  EXPECT_TRUE(fCombo.DroppedDown());
  fCombo.SetDroppedDown(false);
}

TEST_F(ComboBoxTest, RightToLeftPutsTheButtonLeftAndTheTextRight) {
  fForm.SetBounds(0, 0, 380, 80);
  fCombo.SetItemIndex(0);
  TComboBox list(&fForm);
  PlaceListStyleBox(list);
  list.SetItemIndex(0);
  fCombo.SetBiDiRightToLeft(true);
  list.SetBiDiRightToLeft(true);
  EXPECT_EQ(fCombo.ButtonRect(), (TRect{1, 1, 1 + ComboButtonWidth, 21}));
  EXPECT_EQ(fCombo.EditPart()->BoundsRect(), (TRect{1 + ComboButtonWidth + 2, 3, 160 - 3, 19}));
  EXPECT_EQ(fCombo.EditPart()->Alignment(), taRightJustify);
  // A new edit part (a change of style) is right-aligned too; back to left-to-right undoes it.
  fCombo.SetStyle(TComboBoxStyle::csSimple);
  fCombo.SetStyle(TComboBoxStyle::csDropDown);
  EXPECT_EQ(fCombo.EditPart()->Alignment(), taRightJustify);
  nx_test::TTempFolder folder("widgets_combo_rtl");
  KeepListPicture(fForm, folder, "combo_box_right_to_left");
  const TSurface picture = nx_graphics::ReadPngFile(folder.PathOf("combo_box_right_to_left.png"));
  // The button face at the left edge; the text ends near the right edge, the left half is
  // empty past the button.
  EXPECT_EQ(picture.Pixel(10 + 4, 10 + 4), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
  EXPECT_EQ(picture.Pixel(180 + 4, 10 + 4), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
  auto inkBetween = [&](int AFrom, int ATo, int ATop) {
    for (int x = AFrom; x < ATo; ++x)
      for (int y = ATop + 5; y < ATop + 17; ++y)
        if (picture.Pixel(x, y) == nx_graphics::ColorToPixel(nx_graphics::clWindowText)) return true;
    return false;
  };
  EXPECT_FALSE(inkBetween(10 + 40, 10 + 80, 10));
  EXPECT_TRUE(inkBetween(10 + 100, 10 + 157, 10));
  EXPECT_FALSE(inkBetween(180 + 40, 180 + 80, 10));
  EXPECT_TRUE(inkBetween(180 + 100, 180 + 157, 10));
  fCombo.SetBiDiRightToLeft(false);
  EXPECT_EQ(fCombo.EditPart()->Alignment(), taLeftJustify);
  EXPECT_EQ(fCombo.ButtonRect().Right, 160 - 1);
}

}  // namespace
}  // namespace widgets_test
