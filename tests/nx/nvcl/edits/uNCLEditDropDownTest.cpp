// The data-aware edit's drop-down as a user meets it: where the pop-up opens beside the
// edit near every edge of the screen, which clicks close it (outside, on the edit) and which
// do not (inside it), the keys it takes while open, the edit locked while it shows; the
// bound edit's typing against a read-only field or dataset, a field shown in another form
// than it is edited in, and the edit following its dataset (scroll, close, open, a changed
// value).
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"

#include <memory>
#include <string>
#include <vector>

namespace nvcl_test {
namespace {

struct TDropDownFree {
  void operator()(TObject* AObject) const { TObject::Free(AObject); }
};

// A pop-up of a given size with a child panel (a click on the child is a click inside) that
// logs the keys it is handed.
class TSizedPopup : public nx_nvcl::TNCLPopupWindow {
 public:
  TSizedPopup(TComponent* AOwner, int AWidth, int AHeight, std::vector<std::string>* ALog)
      : TNCLPopupWindow(AOwner), fLog(ALog) {
    SetBounds(0, 0, AWidth, AHeight);
    Inner = new nx_widgets::TWinControl(this);
    Inner->SetParent(this);
    Inner->SetBounds(10, 10, 20, 20);
  }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
  void KeyDown(Word& AKey, TShiftState AShift) override {
    fLog->push_back("popup key " + std::to_string(AKey));
    TNCLPopupWindow::KeyDown(AKey, AShift);
  }
  nx_widgets::TWinControl* Inner = nullptr;

 private:
  std::vector<std::string>* fLog;
};

class TDropDownEdit : public nx_nvcl::TNxEdit {
 public:
  using TNxEdit::TNxEdit;
  std::vector<std::string> Log;
  int PopupWidth = 100, PopupHeight = 60;
  bool AcceptOnLoss = false;
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override {
    return new TSizedPopup(this, PopupWidth, PopupHeight, &Log);
  }
  void BeforeCloseUp() override { Log.push_back("close"); }
  bool CanApplyPopupValue() override { return true; }
  void ApplyPopupValue() override {
    Log.push_back(DisableWhispererWindowUpdate() ? "accept" : "accept with the suggestions live");
    SetText(u"picked");
  }
  bool AcceptOnFocusLoss() override { return AcceptOnLoss; }
  bool Pending = false;
  bool HasPendingPopupValue() override { return Pending; }
  TSizedPopup* Popup() { return static_cast<TSizedPopup*>(GetPopupWindow()); }
};

class EditDropDownTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 400, 120);
  }
  std::unique_ptr<TDropDownEdit> NewEdit(int ALeft = 10, int ATop = 10, int AWidth = 150) {
    auto edit = std::make_unique<TDropDownEdit>(nullptr);
    edit->SetParent(&fForm);
    edit->SetBounds(ALeft, ATop, AWidth, 22);
    edit->Button()->SetVisible(true);
    return edit;
  }
  void Open(TDropDownEdit& AEdit) {
    AEdit.SetFocus();
    TUserInput::PressKey(VK_DOWN, ssAlt);
  }
  TForm fForm{nullptr};
};

// The candidates in their order of trial, for an anchor R and a pop-up W x H on one
// monitor of ASize; the first one that lies wholly on the monitor, else the centre.
TPoint ExpectedPlace(const TRect& R, int W, int H, const TRect& AScreen, int* AIndex) {
  const int cx = AScreen.Left + (AScreen.Width() - W) / 2;
  const int cy = AScreen.Top + (AScreen.Height() - H) / 2;
  const TPoint candidates[] = {
      {R.Left, R.Bottom}, {R.Right, R.Top},        {R.Right - W, R.Bottom}, {R.Left - W, R.Top},
      {R.Left, R.Top - H}, {R.Right, R.Bottom - H}, {R.Right - W, R.Top - H}, {R.Left - W, R.Bottom - H},
      {cx, R.Bottom},      {cx, R.Top - H},         {R.Right, cy},           {R.Left - W, cy},
  };
  for (int i = 0; i < 12; ++i) {
    const TPoint p = candidates[i];
    if (p.X >= AScreen.Left && p.Y >= AScreen.Top && p.X + W <= AScreen.Right && p.Y + H <= AScreen.Bottom) {
      *AIndex = i;
      return p;
    }
  }
  *AIndex = -1;
  return TPoint{cx, cy};
}

TEST_F(EditDropDownTest, ThePopupOpensAtTheFirstPlaceBesideTheEditThatLiesOnTheScreen) {
  struct TCase {
    const char* What;
    int FormLeft, FormTop, PopupWidth, PopupHeight, Candidate;
  } cases[] = {
      {"room below: below, left-aligned", 20, 20, 100, 60, 0},
      {"at the bottom: above, left-aligned", 20, 470, 100, 60, 4},
      {"at the right edge: below, right-aligned", 470, 20, 200, 60, 2},
      {"bottom right corner: above, right-aligned", 470, 470, 200, 60, 6},
      {"wide pop-up: centred on the screen below", 100, 20, 560, 60, 8},
      {"wide pop-up at the bottom: centred above", 100, 470, 560, 60, 9},
      {"larger than the screen: centred", 100, 100, 700, 600, -1},
  };
  Headless().SetScreenSize(640, 520);
  const TRect screen{0, 0, 640, 520};
  for (const TCase& c : cases) {
    fForm.SetBounds(c.FormLeft, c.FormTop, 180, 40);
    auto edit = NewEdit(4, 4, 150);
    edit->PopupWidth = c.PopupWidth;
    edit->PopupHeight = c.PopupHeight;
    fForm.Show();
    Open(*edit);
    ASSERT_TRUE(edit->GetPopupVisible()) << c.What;
    const TPoint tl = ClientToScreen(*edit, TPoint{0, 0});
    const TPoint br = ClientToScreen(*edit, TPoint{edit->Width(), edit->Height()});
    int index = -2;
    const TPoint expected = ExpectedPlace(TRect{tl.X, tl.Y, br.X, br.Y}, c.PopupWidth, c.PopupHeight, screen, &index);
    EXPECT_EQ(index, c.Candidate) << c.What;  // the case is the one it means to be
    const TRect at = edit->Popup()->BoundsRect();
    EXPECT_EQ(at.Left, expected.X) << c.What;
    EXPECT_EQ(at.Top, expected.Y) << c.What;
    EXPECT_EQ(at.Width(), c.PopupWidth) << c.What;
    EXPECT_EQ(at.Height(), c.PopupHeight) << c.What;
    fForm.Hide();
  }
}

// A click closes an open pop-up unless it lands inside it: outside (on the form or on the
// edit itself) it closes as a focus loss would, accepting only where the edit says so.
TEST_F(EditDropDownTest, AClickOutsideThePopupClosesItAndAClickInsideDoesNot) {
  struct TCase {
    const char* What;
    bool AcceptOnLoss;
    int Where;  // 0 the form, 1 the edit, 2 the panel inside the pop-up, 3 another edit, 4 the pop-up
    bool StaysOpen;
    std::vector<std::string> Log;
  } cases[] = {
      {"on the form", false, 0, false, {"close"}},
      {"on the form, accepting on a loss", true, 0, false, {"close", "accept"}},
      {"on the edit itself", false, 1, false, {"close"}},
      {"on the edit itself, accepting on a loss", true, 1, false, {"close", "accept"}},
      {"inside the pop-up", false, 2, true, {}},
      {"on the pop-up's own area (a release inside accepts)", false, 4, false, {"close", "accept"}},
      {"on another edit", false, 3, false, {"close"}},
      {"on another edit, accepting on a loss", true, 3, false, {"close", "accept"}},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit(10, 10);
    auto other = NewEdit(10, 80);
    edit->SetText(u"typed");
    edit->AcceptOnLoss = c.AcceptOnLoss;
    fForm.Show();
    Open(*edit);
    ASSERT_TRUE(edit->GetPopupVisible()) << c.What;
    switch (c.Where) {
      case 0: TUserInput::Click(fForm, 300, 50); break;
      case 1: TUserInput::Click(*edit, 20, 8); break;
      case 2: TUserInput::Click(*edit->Popup()->Inner, 5, 5); break;
      case 4: TUserInput::Click(*edit->Popup(), 60, 40); break;
      default: TUserInput::Click(*other, 20, 8); break;
    }
    EXPECT_EQ(edit->GetPopupVisible(), c.StaysOpen) << c.What;
    EXPECT_EQ(edit->Log, c.Log) << c.What;
    const bool accepted = std::find(c.Log.begin(), c.Log.end(), "accept") != c.Log.end();
    EXPECT_EQ(edit->Text(), accepted ? u"picked" : u"typed") << c.What;
    if (!c.StaysOpen) {
      // Closed: the edit is no longer locked.
      EXPECT_FALSE(edit->EditReadOnly()) << c.What;
      EXPECT_FALSE(edit->ReadOnly()) << c.What;
    }
    fForm.Hide();
  }
}

// While the pop-up shows (opened by the button's click key), key-downs go to it, the edit is
// locked and its caret hidden;
// Esc closes it without accepting and goes no further, Enter and Ctrl+Enter accept, and the
// click key a second time closes it with accept.
TEST_F(EditDropDownTest, KeysWhileThePopupShows) {
  struct TCase {
    const char* What;
    Word Key;
    TShiftState Shift;
    std::vector<std::string> Log;
    const char16_t* Text;
  } cases[] = {
      {"Esc", VK_ESCAPE, 0, {"close"}, u"typed"},
      {"Enter", VK_RETURN, 0, {"close", "accept"}, u"picked"},
      {"Ctrl+Enter", VK_RETURN, ssCtrl, {"close", "accept"}, u"picked"},
      {"Alt+Down again", VK_DOWN, ssAlt, {"close", "accept"}, u"picked"},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit();
    edit->SetText(u"typed");
    fForm.Show();
    Open(*edit);
    ASSERT_TRUE(edit->GetPopupVisible()) << c.What;
    // Locked: typing changes nothing, the caret is hidden.
    EXPECT_TRUE(edit->EditReadOnly()) << c.What;
    EXPECT_FALSE(fApp.Caret().Visible()) << c.What;
    TUserInput::TypeText(u"x");
    EXPECT_EQ(edit->Text(), u"typed") << c.What;
    // An arrow goes to the pop-up.
    edit->Log.clear();
    TUserInput::PressKey(VK_UP);
    EXPECT_EQ(edit->Log, std::vector<std::string>{"popup key " + std::to_string(VK_UP)}) << c.What;
    edit->Log.clear();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_FALSE(edit->GetPopupVisible()) << c.What;
    EXPECT_FALSE(edit->DisableWhispererWindowUpdate()) << c.What;
    // The close may hand the key to the pop-up first; what counts is the close and the value.
    std::vector<std::string> log;
    for (const std::string& s : edit->Log)
      if (s.rfind("popup key", 0) != 0) log.push_back(s);
    EXPECT_EQ(log, c.Log) << c.What;
    EXPECT_EQ(edit->Text(), c.Text) << c.What;
    // Unlocked, focused, the caret back; typing works again.
    EXPECT_FALSE(edit->EditReadOnly()) << c.What;
    EXPECT_TRUE(edit->Focused()) << c.What;
    EXPECT_TRUE(fApp.Caret().Visible()) << c.What;
    EXPECT_EQ(fApp.Caret().Width, 1) << c.What;
    edit->SetSel(edit->Text().size(), edit->Text().size());
    TUserInput::TypeText(u"!");
    EXPECT_EQ(edit->Text(), String(c.Text) + u"!") << c.What;
    fForm.Hide();
  }
}

// The caret made again after a close is 2 pixels wide in a bold font.
TEST_F(EditDropDownTest, TheCaretAfterACloseIsWiderInABoldFont) {
  auto edit = NewEdit();
  nx_graphics::TFont font = edit->Font();
  font.Style = nx_graphics::fsBold;
  edit->SetFont(font);
  fForm.Show();
  Open(*edit);
  ASSERT_TRUE(edit->GetPopupVisible());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_TRUE(fApp.Caret().Visible());
  EXPECT_EQ(fApp.Caret().Width, 2);
}

// Leaving an edit that holds a value its pop-up has not applied yet applies it when the
// edit accepts on a focus loss, and only then; no pop-up needs to show.
TEST_F(EditDropDownTest, APendingValueIsAppliedOnLeavingOnlyWhenALossAccepts) {
  for (bool accept : {false, true}) {
    auto edit = NewEdit(10, 10);
    auto other = NewEdit(10, 80);
    edit->Pending = true;
    edit->AcceptOnLoss = accept;
    edit->SetText(u"typed");
    fForm.Show();
    edit->SetFocus();
    TUserInput::PressKey(VK_TAB);
    EXPECT_TRUE(other->Focused()) << accept;
    // Not the close of a shown pop-up: the suggestion window is not muted for it.
    EXPECT_EQ(edit->Log, accept ? std::vector<std::string>{"accept with the suggestions live"} : std::vector<std::string>{})
        << accept;
    EXPECT_EQ(edit->Text(), accept ? u"picked" : u"typed") << accept;
    EXPECT_FALSE(edit->DisableWhispererWindowUpdate()) << accept;
    fForm.Hide();
  }
}

// A ReadOnly asked for while the pop-up is open is not lost when it closes.
TEST_F(EditDropDownTest, ReadOnlySetWhileThePopupShowsHoldsAfterItCloses) {
  auto edit = NewEdit();
  edit->SetText(u"typed");
  fForm.Show();
  Open(*edit);
  ASSERT_TRUE(edit->GetPopupVisible());
  edit->SetReadOnly(true);
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(edit->GetPopupVisible());
  EXPECT_TRUE(edit->ReadOnly());
  TUserInput::TypeText(u"x");
  EXPECT_EQ(edit->Text(), u"typed");
}

// ---- the bound edit

class BoundEditTest : public EditDropDownTest {
 protected:
  void SetUp() override {
    EditDropDownTest::SetUp();
    fData.reset(NxCreate<TProtectedDataSet>(nullptr));
    fData->FieldDefs().Add(u"NAME", ftWideString, 20);
    fData->Open();
    fData->AppendRecord({Variant(String(u"prvý"))});
    fData->AppendRecord({Variant(String(u"druhý"))});
    fData->First();
    fSource.SetDataSet(fData.get());
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    EditDropDownTest::TearDown();
  }
  std::unique_ptr<TDropDownEdit> Bound() {
    auto edit = NewEdit();
    edit->SetDataSource(&fSource);
    edit->SetDataField(u"NAME");
    return edit;
  }
  std::unique_ptr<nx_test::TArrayDataSet, TDropDownFree> fData;
  TDataSource fSource;
};

// Typing needs the dataset to go into edit state: a read-only field, a dataset that cannot
// be modified or a link made read-only take nothing (a typed character is not even shown);
// otherwise the first character puts the dataset into edit state.
TEST_F(BoundEditTest, TypingIntoABoundEdit) {
  struct TCase {
    const char* What;
    int Lock;  // 0 none, 1 field read-only, 2 dataset read-only, 3 edit ReadOnly
    bool Takes;
  } cases[] = {
      {"an editable field", 0, true},
      {"a read-only field", 1, false},
      {"a dataset that cannot be modified", 2, false},
      {"an edit set read-only", 3, false},
  };
  for (const TCase& c : cases) {
    fData->FieldByName(u"NAME")->SetReadOnly(c.Lock == 1);
    fData->ReadOnlyDataSet = c.Lock == 2;
    fData->First();
    auto edit = Bound();
    if (c.Lock == 3) edit->SetReadOnly(true);
    fForm.Show();
    edit->SetFocus();
    edit->SetSel(3, 3);
    TUserInput::TypeText(u"ň");
    EXPECT_EQ(edit->Text(), c.Takes ? u"prvňý" : u"prvý") << c.What;
    EXPECT_EQ(fData->State(), c.Takes ? dsEdit : dsBrowse) << c.What;
    // Backspace and Delete take the same road.
    edit->SetSel(4, 4);
    TUserInput::PressKey(VK_BACK);
    EXPECT_EQ(edit->Text(), u"prvý") << c.What;
    if (!c.Takes) {
      edit->SetSel(0, 0);
      TUserInput::PressKey(VK_DELETE);
      EXPECT_EQ(edit->Text(), u"prvý") << c.What;
      EXPECT_EQ(fData->State(), dsBrowse) << c.What;
    }
    if (c.Takes) {
      // Leaving writes the text back.
      TUserInput::TypeText(u"á");
      auto other = NewEdit(10, 80);
      other->SetFocus();
      EXPECT_EQ(fData->FieldByName(u"NAME")->AsString(), u"prváý") << c.What;
      fData->Cancel();
    }
    EXPECT_EQ(fData->FieldByName(u"NAME")->AsString(), u"prvý") << c.What;
    fForm.Hide();
  }
  fData->FieldByName(u"NAME")->SetReadOnly(false);
  fData->ReadOnlyDataSet = false;
}

// A field whose display differs from its edit form: the edit shows the display text until
// it is entered, then the edit form, and what is typed lands where the caret was put.
TEST_F(BoundEditTest, TypingIntoAFormattedFieldStartsFromItsEditForm) {
  std::unique_ptr<nx_test::TArrayDataSet, TDropDownFree> data(NxCreate<nx_test::TArrayDataSet>(nullptr));
  data->FieldDefs().Add(u"COUNT", ftInteger, 0);
  data->Open();
  data->AppendRecord({Variant(15)});
  data->First();
  auto* count = static_cast<TIntegerField*>(data->FieldByName(u"COUNT"));
  count->DisplayFormat = u"000000";
  count->EditFormat = u"0";
  TDataSource source;
  source.SetDataSet(data.get());
  auto edit = NewEdit();
  auto other = NewEdit(10, 80);
  edit->SetDataSource(&source);
  edit->SetDataField(u"COUNT");
  EXPECT_EQ(edit->Text(), u"000015");
  fForm.Show();
  other->SetFocus();
  edit->SetFocus();
  EXPECT_EQ(edit->Text(), u"15");
  edit->SetSel(edit->Text().size(), edit->Text().size());
  TUserInput::TypeText(u"7");
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_EQ(edit->Text(), u"157");
  other->SetFocus();
  EXPECT_EQ(count->AsInteger(), 157);
  data->Cancel();
  source.SetDataSet(nullptr);
}

// The edit follows its dataset: a move shows the other record, a value set in code shows at
// once, closing the dataset empties the edit and opening it again shows the field.
TEST_F(BoundEditTest, TheEditFollowsItsDataset) {
  auto edit = Bound();
  fForm.Show();
  EXPECT_EQ(edit->Text(), u"prvý");
  fData->Next();
  EXPECT_EQ(edit->Text(), u"druhý");
  fData->Edit();
  fData->FieldByName(u"NAME")->SetAsString(u"tretí");
  EXPECT_EQ(edit->Text(), u"tretí");
  fData->Post();
  fData->Close();
  EXPECT_EQ(edit->Text(), u"");
  EXPECT_EQ(edit->Field(), nullptr);
  fData->Open();
  fData->First();
  EXPECT_EQ(edit->Text(), u"prvý");
  // The field's alignment is taken with the next value shown.
  fData->FieldByName(u"NAME")->SetAlignment(taRightJustify);
  fData->Next();
  EXPECT_EQ(edit->Alignment(), taRightJustify);
}

// Delete and Shift+Insert put the record into edit state even where they change nothing;
// entering an edit whose dataset cannot be modified locks the edit itself.
TEST_F(BoundEditTest, DeleteAndShiftInsertStartEditingAndAnUnmodifiableDatasetLocksTheEdit) {
  for (TShiftState shift : {TShiftState(0), TShiftState(ssShift)}) {
    auto edit = Bound();
    fForm.Show();
    edit->SetFocus();
    edit->SetSel(4, 4);
    ASSERT_EQ(fData->State(), dsBrowse);
    TUserInput::PressKey(shift ? VK_INSERT : VK_DELETE, shift);
    EXPECT_EQ(fData->State(), dsEdit) << shift;
    EXPECT_EQ(edit->Text(), u"prvý") << shift;
    fData->Cancel();
    fForm.Hide();
  }
  fData->ReadOnlyDataSet = true;
  auto edit = Bound();
  EXPECT_FALSE(edit->EditReadOnly());
  fForm.Show();
  edit->SetFocus();
  EXPECT_TRUE(edit->EditReadOnly());
  fData->ReadOnlyDataSet = false;
}

// An edit that finds its input not valid keeps the focus on the way out, its text selected;
// the exit goes no further (no OnExit).
class TRefusingEdit : public TDropDownEdit {
 public:
  using TDropDownEdit::TDropDownEdit;
  bool Valid = false;
  bool ValidateInput() override {
    Log.push_back("validate");
    return Valid;
  }
  void BeforeExit() override { Log.push_back("before exit"); }
};

TEST_F(EditDropDownTest, InputFoundNotValidKeepsTheFocusWithTheTextSelected) {
  auto edit = std::make_unique<TRefusingEdit>(nullptr);
  edit->SetParent(&fForm);
  edit->SetBounds(10, 10, 150, 22);
  auto other = NewEdit(10, 80);
  int exits = 0;
  edit->OnExit = [&](TObject*) { ++exits; };
  edit->SetText(u"zlé");
  fForm.Show();
  edit->SetFocus();
  edit->SetSel(1, 1);
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(edit->Log, (std::vector<std::string>{"validate", "before exit"}));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_EQ(exits, 0);
  // Found valid: the focus moves on and OnExit fires.
  edit->Valid = true;
  edit->Log.clear();
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(edit->Log, (std::vector<std::string>{"validate", "before exit"}));
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(exits, 1);
}

// A data source freed under a bound edit is let go; one left for another is no longer
// watched, so freeing it later leaves the new binding alone.
TEST_F(BoundEditTest, AFreedDataSourceIsLetGo) {
  auto edit = Bound();
  auto* first = new TDataSource(nullptr);
  first->SetDataSet(fData.get());
  edit->SetDataSource(first);
  EXPECT_EQ(edit->Text(), u"prvý");
  delete first;
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(edit->Field(), nullptr);
  fForm.Show();
  edit->SetFocus();
  edit->SetSel(0, 0);
  TUserInput::TypeText(u"a");
  EXPECT_EQ(fData->State(), dsBrowse);

  auto* old = new TDataSource(nullptr);
  edit->SetDataSource(old);
  edit->SetDataSource(&fSource);
  delete old;
  EXPECT_EQ(edit->DataSource(), &fSource);
  EXPECT_EQ(edit->Text(), u"prvý");
}

// A MaxLength set before binding is kept; an unset one takes the field's size.
TEST_F(BoundEditTest, MaxLengthComesFromTheFieldOnlyWhenUnset) {
  auto unset = Bound();
  EXPECT_EQ(unset->MaxLength(), 20);
  auto set = NewEdit();
  set->SetMaxLength(4);
  set->SetDataSource(&fSource);
  set->SetDataField(u"NAME");
  EXPECT_EQ(set->MaxLength(), 4);
}

// At design time the field's size is not taken into MaxLength (it would be stored with the
// form), and an edit without a field to show shows its own name.
TEST_F(BoundEditTest, AtDesignTimeNoMaxLengthIsTakenAndAnEditWithoutAFieldShowsItsName) {
  for (bool designing : {false, true}) {
    auto edit = NewEdit();
    TComponentHelper::SetDesigning(edit.get(), designing);
    edit->SetName(u"EditName");
    edit->SetDataSource(&fSource);
    edit->SetDataField(u"NAME");
    EXPECT_EQ(edit->Text(), u"prvý") << designing;
    EXPECT_EQ(edit->MaxLength(), designing ? 0 : 20) << designing;
    fData->Close();
    EXPECT_EQ(edit->Text(), designing ? u"EditName" : u"") << designing;
    fData->Open();
    fData->First();
    EXPECT_EQ(edit->Text(), u"prvý") << designing;
  }
}

// The text is kept with the form only when it is the edit's own: not bound, not empty and
// not the component's name in any case.
TEST_F(EditDropDownTest, WhetherTheTextIsStored) {
  struct TCase {
    const char* What;
    const char16_t* Text;
    bool Stored;
  } cases[] = {
      {"own text", u"SDF", true},
      {"empty", u"", false},
      {"the name", u"EditMask", false},
      {"the name in other case", u"editmask", false},
      {"the name with more", u"EditMask2", true},
      {"non-ASCII", u"Čiastka", true},
  };
  for (const TCase& c : cases) {
    auto edit = NewEdit();
    edit->SetName(u"EditMask");
    edit->SetText(c.Text);
    EXPECT_EQ(edit->IsTextStored(), c.Stored) << c.What;
  }
  TDataSource source;
  auto bound = NewEdit();
  bound->SetDataSource(&source);
  bound->SetDataField(u"X");
  bound->SetText(u"own");
  EXPECT_TRUE(bound->IsTextStored());  // a link without a dataset is not active
}

}  // namespace
}  // namespace nvcl_test
