// The control helpers of uCtlFunc: the read-only switch by control kind, text and
// character measures, whether a control is displayed, lookup by name, grid column fitting,
// form placement on the screen and in a parameter tree, and the combo filling.
#include "nx/nvcl/controls/uCtlFunc.h"

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLDirectoryEdit.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/zud/system/iZUDProperties.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/classes/TypInfo.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/TestPageControls.h"

#include <functional>
#include <limits>
#include <mutex>

namespace nvcl_test {
namespace {

using nx_graphics::cl3DLight;
using nx_graphics::clBtnFace;
using nx_graphics::clWindow;
template <class T>
using TOwn = TOwnedPtr<T>;

// Controls of the kinds the read-only switch knows, registered under the kinds' class
// names as the real controls register.
class TKindControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  bool fReadOnly = false;
};
class TTestEdit : public TKindControl { using TKindControl::TKindControl; };
class TTestListBox : public TKindControl { using TKindControl::TKindControl; };
class TTestTreeNoReadOnly : public TKindControl { using TKindControl::TKindControl; };
class TTestCombo : public TKindControl { using TKindControl::TKindControl; };
class TTestButton : public TKindControl { using TKindControl::TKindControl; };
class TTestGroupBox : public TKindControl { using TKindControl::TKindControl; };
class TTestRadioGroup : public TTestGroupBox { using TTestGroupBox::TTestGroupBox; };
class TTestUpDown : public TKindControl { using TKindControl::TKindControl; };
class TTestPicker : public TKindControl { using TKindControl::TKindControl; };
class TTestComponentTree : public TKindControl { using TKindControl::TKindControl; };
class TTestMemoLike : public TKindControl { using TKindControl::TKindControl; };
// A framework edit below the platform's edit class.
class TTestNxEdit : public TTestEdit { using TTestEdit::TTestEdit; };

class TTestSpeedButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  bool fReadOnly = false;
};
class TTestHistoryButton : public TTestSpeedButton { using TTestSpeedButton::TTestSpeedButton; };

// A windowed control that switches itself when asked by the private message.
class TSelfSwitching : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == NXM_SETREADONLY) {
      Switched = AMessage.WParam != 0;
      AMessage.Result = 1;
      return;
    }
    TWinControl::WndProc(AMessage);
  }
  bool Switched = false;
};

// Registers C under AName (below P when given) with the properties asked for.
template <class C, class P = void>
void Publish(const String& AName, bool AReadOnly, bool ATabStop, bool AColor = false) {
  auto builder = NxPublishClass<C, P>(AName);
  if (AReadOnly) builder.Bool(u"ReadOnly", [](C& c) { return c.fReadOnly; }, [](C& c, bool v) { c.fReadOnly = v; });
  if (ATabStop) builder.Bool(u"TabStop", [](C& c) { return c.TabStop(); }, [](C& c, bool v) { c.SetTabStop(v); });
  if (AColor)
    builder.Int(u"Color", [](C& c) { return c.Color(); }, [](C& c, Int64 v) { c.SetColor(static_cast<TColor>(v)); });
}

void RegisterKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    Publish<TTestEdit>(u"TCustomEdit", true, true);
    Publish<TTestNxEdit, TTestEdit>(u"TNxTestEdit", false, false);
    Publish<TTestListBox>(u"TCustomListBox", true, true);
    Publish<TTestTreeNoReadOnly>(u"TCustomTreeView", false, true);
    Publish<TTestCombo>(u"TNCLComboBox", true, true);
    Publish<TTestButton>(u"TButtonControl", false, true);
    Publish<TTestGroupBox>(u"TCustomGroupBox", false, true);
    Publish<TTestRadioGroup, TTestGroupBox>(u"TCustomRadioGroup", true, true);
    Publish<TTestUpDown>(u"TCustomUpDown", false, false);
    Publish<TTestPicker>(u"TDateTimePicker", false, true);
    Publish<TTestComponentTree>(u"TNxComponentTreeView", true, true);
    Publish<TTestMemoLike>(u"TNxTestMemoLike", true, true, true);
    NxPublishClass<TTestSpeedButton>(u"TSpeedButton");
    NxPublishClass<TTestHistoryButton, TTestSpeedButton>(u"TNxDBHistoryEditButton")
        .Bool(u"ReadOnly", [](TTestSpeedButton& c) { return c.fReadOnly; },
              [](TTestSpeedButton& c, bool v) { c.fReadOnly = v; });
  });
}

class CtlFuncTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    RegisterKinds();
    fForm.SetBounds(0, 0, 400, 300);
  }
  template <class C>
  C* Make() {
    auto* c = new C(&fForm);
    c->SetParent(&fForm);
    c->SetColor(clBtnFace);
    if constexpr (std::is_base_of_v<TWinControl, C>) c->SetTabStop(true);
    return c;
  }
  TForm fForm{nullptr};
};

TEST_F(CtlFuncTest, SetReadOnlyByControlKind) {
  // One row per kind: the answer, then ReadOnly, TabStop, Enabled and Color afterwards.
  struct TRow {
    const char* Kind;
    TWinControl* Control;
    bool Result, ReadOnly, TabStop, Enabled;
    TColor Color;
  };
  const TRow rows[] = {
      {"edit", Make<TTestEdit>(), true, true, false, true, cl3DLight},
      {"framework edit below the edit class", Make<TTestNxEdit>(), true, true, false, true, cl3DLight},
      {"list box keeps its tab stop", Make<TTestListBox>(), true, true, true, true, cl3DLight},
      {"tree view without ReadOnly is disabled", Make<TTestTreeNoReadOnly>(), false, false, true, false, cl3DLight},
      {"combo box switches itself, no colour", Make<TTestCombo>(), false, true, true, true, clBtnFace},
      {"button control is disabled", Make<TTestButton>(), true, false, true, false, clBtnFace},
      {"group box stays as it is", Make<TTestGroupBox>(), true, false, true, true, clBtnFace},
      {"radio group is a group box", Make<TTestRadioGroup>(), true, false, true, true, clBtnFace},
      {"up-down is disabled", Make<TTestUpDown>(), true, false, true, false, clBtnFace},
      {"date-time picker without ReadOnly", Make<TTestPicker>(), false, false, false, false, cl3DLight},
      {"component tree view", Make<TTestComponentTree>(), true, true, true, true, clBtnFace},
      {"other control with ReadOnly, Color, TabStop", Make<TTestMemoLike>(), true, true, false, true, cl3DLight},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Kind);
    EXPECT_EQ(CFxCtrls::SetReadOnly(row.Control, true), row.Result);
    EXPECT_EQ(static_cast<TKindControl*>(row.Control)->fReadOnly, row.ReadOnly);
    EXPECT_EQ(row.Control->TabStop(), row.TabStop);
    EXPECT_EQ(row.Control->Enabled(), row.Enabled);
    EXPECT_EQ(row.Control->Color(), row.Color);
  }
  // And back: editable again, the window colour where the colour is the switch's.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Kind);
    CFxCtrls::SetReadOnly(row.Control, false);
    EXPECT_FALSE(static_cast<TKindControl*>(row.Control)->fReadOnly);
    EXPECT_TRUE(row.Control->TabStop());
    EXPECT_TRUE(row.Control->Enabled());
    EXPECT_EQ(row.Control->Color(), row.Color == cl3DLight ? clWindow : clBtnFace);
  }
}

TEST_F(CtlFuncTest, SetReadOnlyOfButtonsMessagesAndUnknownControls) {
  auto* speed = new TTestSpeedButton(&fForm);
  speed->SetParent(&fForm);
  auto* history = new TTestHistoryButton(&fForm);
  history->SetParent(&fForm);
  EXPECT_TRUE(CFxCtrls::SetReadOnly(speed, true));
  EXPECT_FALSE(speed->Enabled());
  EXPECT_TRUE(CFxCtrls::SetReadOnly(history, true));
  EXPECT_TRUE(history->fReadOnly);
  EXPECT_TRUE(history->Enabled());

  // A windowed control of no known kind is asked by the private message.
  auto* self = Make<TSelfSwitching>();
  EXPECT_TRUE(CFxCtrls::SetReadOnly(self, true));
  EXPECT_TRUE(self->Switched);
  EXPECT_TRUE(self->Enabled());

  // Nothing to switch: no answer to the message, no ReadOnly.
  auto* plain = Make<TWinControl>();
  EXPECT_FALSE(CFxCtrls::SetReadOnly(plain, true));
  EXPECT_TRUE(plain->Enabled());
  EXPECT_TRUE(plain->TabStop());
  EXPECT_FALSE(CFxCtrls::SetReadOnly(nullptr, true));

  // SetControlsReadOnly runs the switch for each, skipping nil.
  auto* edit = Make<TTestEdit>();
  auto* button = Make<TTestButton>();
  SetControlsReadOnly({edit, nullptr, button}, true);
  EXPECT_TRUE(edit->fReadOnly);
  EXPECT_FALSE(button->Enabled());
  SetControlsVisible({edit, nullptr, button}, false);
  EXPECT_FALSE(edit->Visible());
  EXPECT_FALSE(button->Visible());
}

TEST_F(CtlFuncTest, SetReadOnlyOfTheFrameworksControls) {
  // The framework's controls take part through the classes they register: buttons and
  // speed buttons are disabled; labels, panels and images have nothing to switch.
  struct TRow {
    const char* Kind;
    TControl* Control;
    const char16_t* ClassName;
    bool Result, Enabled;
  };
  auto* button = new nx_nvcl::TNCLButton(&fForm);
  auto* speed = new nx_nvcl::TNCLSpeedButton(&fForm);
  auto* label = new nx_nvcl::TNCLLabel(&fForm);
  auto* panel = new nx_nvcl::TNCLPanel(&fForm);
  auto* image = new nx_nvcl::TNCLImage(&fForm);
  const TRow rows[] = {
      {"button", button, u"TNCLButton", true, false},
      {"speed button", speed, u"TNCLSpeedButton", true, false},
      {"label", label, u"TNCLLabel", false, true},
      {"panel", panel, u"TNCLPanel", false, true},
      {"image", image, u"TNCLImage", false, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Kind);
    row.Control->SetParent(&fForm);
    const TPublishedClass* cls = PublishedClassOf(row.Control);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ClassName(), row.ClassName);
    const nx_graphics::TColor color = row.Control->Color();
    EXPECT_EQ(CFxCtrls::SetReadOnly(row.Control, true), row.Result);
    EXPECT_EQ(row.Control->Enabled(), row.Enabled);
    EXPECT_EQ(row.Control->Color(), color);
    CFxCtrls::SetReadOnly(row.Control, false);
    EXPECT_TRUE(row.Control->Enabled());
  }
  // The text controls: edits and memos become read-only and leave the tab order, a list box
  // (no ReadOnly of its own) is disabled, a combo box is switched by its own ReadOnly (which
  // disables it and takes it out of the tab order).
  struct TTextRow {
    const char* Kind;
    TWinControl* Control;
    bool Result, TabStop, Enabled;
    TColor Color;
    std::function<bool()> ReadOnly;
  };
  auto* edit = new nx_nvcl::TNxEdit(&fForm);
  auto* folder = new nx_nvcl::TNCLDirectoryEdit(&fForm);
  auto* memo = new nx_nvcl::TNxMemo(&fForm);
  auto* list = new nx_nvcl::TNxListBox(&fForm);
  auto* combo = new nx_nvcl::TNxComboBox(&fForm);
  const TTextRow texts[] = {
      {"edit", edit, true, false, true, cl3DLight, [&] { return edit->ReadOnly(); }},
      {"directory edit", folder, true, false, true, cl3DLight, [&] { return folder->ReadOnly(); }},
      {"memo", memo, true, false, true, cl3DLight, [&] { return memo->ReadOnly(); }},
      {"list box", list, false, true, false, cl3DLight, [] { return false; }},
      {"combo box", combo, false, false, false, cl3DLight, [&] { return combo->ReadOnly(); }},
  };
  for (const TTextRow& row : texts) {
    SCOPED_TRACE(row.Kind);
    row.Control->SetParent(&fForm);
    row.Control->SetTabStop(true);
    row.Control->SetColor(clBtnFace);
    EXPECT_EQ(CFxCtrls::SetReadOnly(row.Control, true), row.Result);
    EXPECT_EQ(row.ReadOnly(), row.Kind != std::string("list box"));
    EXPECT_EQ(row.Control->TabStop(), row.TabStop);
    EXPECT_EQ(row.Control->Enabled(), row.Enabled);
    EXPECT_EQ(row.Control->Color(), row.Color);
    CFxCtrls::SetReadOnly(row.Control, false);
    EXPECT_FALSE(row.ReadOnly());
    EXPECT_TRUE(row.Control->TabStop());
    EXPECT_TRUE(row.Control->Enabled());
  }
  ZUDProperty::SetStrProp(edit, u"Text", u"abc");
  EXPECT_EQ(edit->Text(), u"abc");
  EXPECT_EQ(PublishedClassOf(folder)->Parent()->Parent()->Parent()->ClassName(), u"TNCLCustEdit");

  // The class chains and a few published properties, read and written by name.
  EXPECT_EQ(PublishedClassOf(button)->Parent()->ClassName(), u"TNCLCustButton");
  EXPECT_EQ(PublishedClassOf(button)->Parent()->Parent()->ClassName(), u"TCustomButton");
  EXPECT_EQ(PublishedClassOf(speed)->Parent()->Parent()->ClassName(), u"TVCLSpeedButton");
  EXPECT_EQ(PublishedClassOf(speed)->Parent()->Parent()->Parent()->ClassName(), u"TVCLCustomSpeedButton");
  ZUDProperty::SetBooleanProp(button, u"WordWrap", true);
  EXPECT_TRUE(button->WordWrap());
  EXPECT_TRUE(ZUDProperty::HasProperty(speed, u"Flat"));   // inherited from TVCLSpeedButton
  EXPECT_TRUE(ZUDProperty::HasProperty(speed, u"MarkDropDown"));
  EXPECT_FALSE(ZUDProperty::HasProperty(label, u"ReadOnly"));
  ZUDProperty::SetOrdProp(panel, u"BorderWidth", 3);
  EXPECT_EQ(panel->BorderWidth(), 3);
  EXPECT_TRUE(ZUDProperty::HasProperty(image, u"ImageListName"));
}

TEST_F(CtlFuncTest, FindMenuItemByNameDepthFirst) {
  nx_widgets::TPopupMenu menu(nullptr);
  auto item = [](nx_widgets::TMenuItem* AParent, const String& AName) {
    auto* i = new nx_widgets::TMenuItem(nullptr);
    i->SetName(AName);
    AParent->Add(i);
    return i;
  };
  nx_widgets::TMenuItem* root = menu.Items();
  nx_widgets::TMenuItem* file = item(root, u"miFile");
  nx_widgets::TMenuItem* recent = item(file, u"miRecent");
  nx_widgets::TMenuItem* deep = item(recent, u"miLast");  // three levels below the root
  nx_widgets::TMenuItem* edit = item(root, u"miEdit");
  // The same name deeper in an earlier branch and at the top of a later one: the first in
  // depth-first order (miFile's branch) wins.
  nx_widgets::TMenuItem* twinDeep = item(recent, u"miCopy");
  item(edit, u"miCopy");
  nx_widgets::TMenuItem* twinTop = item(root, u"MICOPY");

  EXPECT_EQ(FindMenuItemByName(u"mILAST", root), deep);
  EXPECT_EQ(FindMenuItemByName(u"miCopy", root), twinDeep);
  EXPECT_EQ(FindMenuItemByName(u"miCopy", edit)->Parent(), edit);
  EXPECT_EQ(FindMenuItemByName(u"miRecent", root), recent);
  EXPECT_EQ(FindMenuItemByName(u"miFile", file), nullptr);  // the item itself is not compared
  EXPECT_EQ(FindMenuItemByName(u"miNone", root), nullptr);
  EXPECT_EQ(FindMenuItemByName(u"miFile", nullptr), nullptr);
  root->Remove(file);
  EXPECT_EQ(FindMenuItemByName(u"miCopy", root), edit->Items(0));
  root->Remove(edit);
  EXPECT_EQ(FindMenuItemByName(u"miCopy", root), twinTop);
  delete file;
  delete edit;
}

TEST_F(CtlFuncTest, IsDisplayedFollowsVisibilityEnabledAndActivePages) {
  TTestPageControl pages(&fForm, &fForm, u"P");
  TTestTabSheet first(&fForm, &pages, u"A");
  TTestTabSheet second(&fForm, &pages, u"B");
  TWinControl edit(&fForm);
  edit.SetParent(&second);
  fForm.ShowForm();

  EXPECT_FALSE(CFxCtrls::IsDisplayed(&edit));  // on the hidden sheet
  pages.SetActivePage(TIntfPtr<INCLTabSheet>(&second));
  EXPECT_TRUE(CFxCtrls::IsDisplayed(&edit));
  // A sheet shown by hand but not its page control's active page does not count.
  first.SetVisible(true);
  TWinControl onFirst(&fForm);
  onFirst.SetParent(&first);
  EXPECT_FALSE(CFxCtrls::IsDisplayed(&onFirst));

  pages.SetEnabled(false);
  EXPECT_FALSE(CFxCtrls::IsDisplayed(&edit));
  pages.SetEnabled(true);
  edit.SetVisible(false);
  EXPECT_FALSE(CFxCtrls::IsDisplayed(&edit));
  edit.SetVisible(true);
  fForm.HideForm();
  EXPECT_FALSE(CFxCtrls::IsDisplayed(&edit));

  TWinControl loose(nullptr);
  EXPECT_FALSE(CFxCtrls::IsDisplayed(&loose));
  EXPECT_FALSE(CFxCtrls::IsDisplayed(nullptr));
}

TEST_F(CtlFuncTest, TextAndCharacterMeasures) {
  TWinControl control(&fForm);
  nx_graphics::TFont font;
  font.Height = -16;
  control.SetFont(font);
  nx_graphics::TRecordingCanvas canvas;
  canvas.Font.Height = -9;
  const int avg = canvas.FontEngine().AverageCharWidth(font);
  const int max = canvas.FontEngine().MaxCharWidth(font);
  const int w = canvas.FontEngine().TextWidth(font, u"W");
  ASSERT_GT(avg, 0);
  ASSERT_GT(max, avg);

  EXPECT_EQ(CFxCtrls::TextToPixels(&control, u"Zostatok"), canvas.FontEngine().TextWidth(font, u"Zostatok") + 1);
  EXPECT_EQ(TextToPixels(&control, u""), 1);
  EXPECT_EQ(CFxCtrls::CharsToPixels(&control, 25, TNxAverageSize::dtMin), 25 * avg);
  // 25 characters: two maximum widths on top of 25 average ones.
  EXPECT_EQ(CFxCtrls::CharsToPixels(&control, 25, TNxAverageSize::dtAverage), 25 * avg + 2 * max);
  EXPECT_EQ(CFxCtrls::CharsToPixels(&control, 9, TNxAverageSize::dtAverage), 9 * avg);
  EXPECT_EQ(CFxCtrls::CharsToPixels(&control, 25, TNxAverageSize::dtMax), 25 * w);

  // On a given canvas: the control's font for the measure, the canvas's own afterwards.
  EXPECT_EQ(CFxCtrls::CharsToPixels(canvas, &control, 25, TNxAverageSize::dtAverage, true), 25 * avg + 2 * max);
  EXPECT_EQ(CFxCtrls::TextToPixels(canvas, &control, u"W", true), w + 1);
  EXPECT_EQ(canvas.Font.Height, -9);

  // A larger font measures wider.
  font.Height = -24;
  control.SetFont(font);
  EXPECT_GT(CFxCtrls::CharsToPixels(&control, 10, TNxAverageSize::dtMin), 10 * avg);

  EXPECT_EQ(CFxCtrls::TextToPixels(nullptr, u"abc"), 0);
  EXPECT_EQ(CFxCtrls::CharsToPixels(canvas, nullptr, 5, TNxAverageSize::dtMax), 0);
}

TEST_F(CtlFuncTest, ToolbarMinWidthCountsVisibleControls) {
  TWinControl bar(&fForm);
  EXPECT_EQ(CFxCtrls::GetToolbarMinWidth(&bar), 0);
  TWinControl a(&fForm), b(&fForm), hidden(&fForm);
  for (TWinControl* c : {&a, &b, &hidden}) c->SetParent(&bar);
  a.SetBounds(0, 0, 30, 20);
  b.SetBounds(40, 0, 25, 20);
  hidden.SetBounds(100, 0, 50, 20);
  hidden.SetVisible(false);
  EXPECT_EQ(CFxCtrls::GetToolbarMinWidth(&bar), 65);
  EXPECT_THROW(CFxCtrls::GetToolbarMinWidth(nullptr), Exception);
}

TEST_F(CtlFuncTest, FindControlByNameGoesInIndexOrderDepthFirst) {
  // form: panel1 (edit "Target" of class TTestEdit), "target" (TTestNxEdit), panel2 ("TARGET" TTestEdit)
  auto* panel1 = Make<TWinControl>();
  auto* deep = Make<TTestEdit>();
  deep->SetParent(panel1);
  deep->SetName(u"Target");
  auto* direct = Make<TTestNxEdit>();
  direct->SetName(u"target");
  auto* panel2 = Make<TWinControl>();
  auto* later = Make<TTestEdit>();
  later->SetParent(panel2);
  later->SetName(u"TARGET");
  auto* label = new TGraphicControl(&fForm);
  label->SetParent(&fForm);
  label->SetName(u"Caption");

  EXPECT_EQ(FindControlByName(&fForm, u"tArGeT"), deep);
  // Exactly the class: the derived edit is no TTestEdit match.
  EXPECT_EQ(FindControlByName(&fForm, u"target", &typeid(TTestNxEdit)), direct);
  deep->SetName(u"Other");
  EXPECT_EQ(FindControlByName(&fForm, u"target", &typeid(TTestEdit)), later);
  EXPECT_EQ(FindControlByName(&fForm, u"caption"), label);
  EXPECT_EQ(FindControlByName(&fForm, u"missing"), nullptr);
  EXPECT_EQ(FindControlByName(nullptr, u"target"), nullptr);
}

TEST_F(CtlFuncTest, FocusControlIfAssignedNeedsAFocusableControlOnAShownForm) {
  auto* edit = Make<TTestEdit>();
  FocusControlIfAssigned(edit);  // the form is hidden
  EXPECT_EQ(fApp.FocusedControl(), nullptr);
  fForm.ShowForm();
  auto* other = Make<TTestEdit>();
  FocusControlIfAssigned(other);
  EXPECT_EQ(fApp.FocusedControl(), other);
  edit->SetEnabled(false);
  FocusControlIfAssigned(edit);
  FocusControlIfAssigned(nullptr);
  EXPECT_EQ(fApp.FocusedControl(), other);
}

// A data grid's columns as the fitting sees them.
class TTestColumns : public TNxGridColumnsView {
 public:
  TTestColumns(std::vector<int> AWidths, int AClientWidth, bool AIndicator, bool ALines)
      : Widths(std::move(AWidths)), Client(AClientWidth), Indicator(AIndicator), Lines(ALines) {}
  int ColumnCount() const override { return static_cast<int>(Widths.size()); }
  int ColumnWidth(int AIndex) const override { return Widths.at(AIndex); }
  void SetColumnWidth(int AIndex, int AWidth) override { Widths.at(AIndex) = AWidth; }
  int DefaultColumnWidth(int) const override { return 64; }
  bool ShowsIndicator() const override { return Indicator; }
  bool ShowsColumnLines() const override { return Lines; }
  int ClientWidth() const override { return Client; }
  std::vector<int> Widths;
  int Client;
  bool Indicator, Lines;
};

TEST(CtlFuncGridTest, FitGridColumnWidth) {
  struct TRow {
    const char* Case;
    std::vector<int> Widths;
    int Client;
    bool Indicator, Lines;
    int Index, Width;
    std::vector<int> Expected;
  };
  const TRow rows[] = {
      // 50 + 100 + 10 (indicator) + 2 (lines) = 162 of 400: the last column takes 400 - 162 - 1 more.
      {"index -1 widens the last column to fill", {50, 80}, 400, true, true, -1, 100, {50, 337}},
      {"an index past the columns is the last", {50, 80}, 400, false, false, 7, 100, {50, 349}},
      {"the chosen column fills", {50, 80}, 300, false, false, 0, 20, {219, 80}},
      {"too wide: the column takes the width", {200, 80}, 250, false, false, 0, 190, {190, 80}},
      {"a negative width is the default width", {50, 80}, 100, false, false, 1, -1, {50, 64}},
      {"within one pixel: unchanged", {50, 80}, 131, false, false, 1, 70, {50, 80}},
      {"exactly the client width: unchanged", {50, 80}, 130, false, false, 1, 80, {50, 80}},
      {"no columns: nothing", {}, 300, true, true, -1, 100, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Case);
    TTestColumns grid(row.Widths, row.Client, row.Indicator, row.Lines);
    FitGridColumnWidth(grid, row.Index, row.Width);
    EXPECT_EQ(grid.Widths, row.Expected);
  }
}

// Widths at the ends of the integers (a program's or a stored column width, a grid not yet
// sized): the sum is taken whole, and a fill that would pass the largest integer stops there.
TEST(CtlFuncGridTest, FitGridColumnWidthAtTheEndsOfTheIntegers) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct TRow {
    const char* Case;
    std::vector<int> Widths;
    int Client;
    bool Indicator, Lines;
    int Index, Width;
    std::vector<int> Expected;
  };
  const TRow rows[] = {
      {"the largest width asked for", {50, 80}, 400, true, true, 0, kMax, {kMax, 80}},
      {"another column at the largest width", {kMax, 80}, 400, true, true, 1, 70, {kMax, 70}},
      {"two columns at the largest width", {kMax, kMax, 10}, 400, false, true, 2, 10, {kMax, kMax, 10}},
      {"a client width at the smallest integer", {50, 80}, kMin, true, false, 1, 70, {50, 70}},
      {"a client width at the largest integer", {50, 80}, kMax, false, false, 1, 70, {50, kMax - 50 - 1}},
      {"other columns at the smallest width", {kMin, kMin, 10}, 400, true, true, 2, 10, {kMin, kMin, kMax}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Case);
    TTestColumns grid(row.Widths, row.Client, row.Indicator, row.Lines);
    FitGridColumnWidth(grid, row.Index, row.Width);
    EXPECT_EQ(grid.Widths, row.Expected);
  }
}

// A screen of 1920 x 1080 whose work area leaves 40 pixels at the top for a panel.
class TPanelAtTop : public THeadlessBackend {
 public:
  std::vector<TMonitorInfo> Monitors() override {
    return {TMonitorInfo{TRect{0, 0, 1920, 1080}, TRect{0, 40, 1920, 1080}, true}};
  }
};

class PlacementTest : public ::testing::Test {
 protected:
  TApplication fApp{std::make_unique<TPanelAtTop>()};
  TForm fForm{nullptr};
};

TEST_F(PlacementTest, APlacementLargerThanTheWorkAreaMaximises) {
  fForm.ShowForm();
  SetFormPlacement(&fForm, 10, 20, 2000, 500, 1);
  EXPECT_EQ(fForm.WindowState(), TWindowState::wsMaximized);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{0, 40, 1920, 1080}));
  int top, left, width, height, state;
  GetFormPlacement(&fForm, top, left, width, height, state);
  EXPECT_EQ(state, SW_SHOWMAXIMIZED);
  EXPECT_EQ(width, 2000);
  EXPECT_EQ(height, 500);
}

// Wider than the work area: maximised, and the normal rectangle's left is held first at the
// work area's left (0), then at its right less the width (1920 - 2000 = -80).
TEST_F(PlacementTest, AnOverWidePlacementKeepsItsLeftHeldAtTheRightEnd) {
  fForm.ShowForm();
  SetFormPlacement(&fForm, 10, 20, 2000, 500, 1);
  int top, left, width, height, state;
  GetFormPlacement(&fForm, top, left, width, height, state);
  EXPECT_EQ(std::vector<int>({top, left, width, height, state}), std::vector<int>({10, -80, 2000, 500, SW_SHOWMAXIMIZED}));
}

// A stored placement at the ends of the integers (a damaged settings file) is read without
// fault: too high for the work area, the form is maximised over it.
TEST_F(PlacementTest, AStoredPlacementAtTheEndsOfTheIntegers) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const int rows[][5] = {
      {kMin, kMax, kMin, kMax, 1},
      {kMax, kMin, kMax, kMin, 1},
      {kMax, kMax, kMax, kMax, kMax},
      {kMin, kMin, kMin, kMin, kMin},
  };
  for (const auto& row : rows) {
    TForm form(nullptr);
    form.ShowForm();
    TOwn<TNxParameters> params(NxCreate<TNxParameters>());
    const char16_t* names[5] = {u"Top", u"Left", u"Width", u"Height", u"State"};
    for (int i = 0; i < 5; ++i) params->GetOrCreateParam(dtInteger, names[i])->SetAsInteger(row[i]);
    LoadFormPlacement(&form, params.get());
    if (row[2] == kMax || row[3] == kMax) {
      EXPECT_EQ(form.WindowState(), TWindowState::wsMaximized) << row[0];
      EXPECT_EQ(form.BoundsRect(), (TRect{0, 40, 1920, 1080})) << row[0];
    }
    EXPECT_TRUE(form.Visible());
  }
}

TEST_F(PlacementTest, TheRectangleIsHeldWithinTheWorkArea) {
  fForm.ShowForm();
  // Workspace coordinates start at the work area's corner (0, 40).
  SetFormPlacement(&fForm, -30, -50, 400, 300, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{0, 40, 400, 340}));
  SetFormPlacement(&fForm, 900, 1800, 400, 300, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{1520, 780, 1920, 1080}));
  EXPECT_EQ(fForm.WindowState(), TWindowState::wsNormal);
  int top, left, width, height, state;
  GetFormPlacement(&fForm, top, left, width, height, state);
  EXPECT_EQ(std::vector<int>({top, left, width, height, state}), std::vector<int>({740, 1520, 400, 300, SW_SHOWNORMAL}));
  // A maximised form stays maximised, keeping the new normal rectangle for later.
  fForm.SetWindowState(TWindowState::wsMaximized);
  SetFormPlacement(&fForm, 100, 100, 400, 300, 1);
  EXPECT_EQ(fForm.WindowState(), TWindowState::wsMaximized);
  fForm.SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{100, 140, 500, 440}));
}

TEST_F(PlacementTest, AHiddenFormStaysHidden) {
  SetFormPlacement(&fForm, 100, 100, 400, 300, SW_SHOWMAXIMIZED);
  EXPECT_FALSE(fForm.Visible());
  EXPECT_EQ(fForm.WindowState(), TWindowState::wsMaximized);
  fForm.SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{100, 140, 500, 440}));
  SetFormPlacement(&fForm, 10, 10, 200, 100, SW_SHOWNORMAL);
  EXPECT_FALSE(fForm.Visible());
  EXPECT_EQ(fForm.WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{10, 50, 210, 150}));
}

TEST_F(PlacementTest, TheFormsPositionDecidesWhatIsTaken) {
  fForm.SetBounds(300, 340, 500, 400);
  fForm.SetPosition(TPosition::poDefaultPosOnly);
  SetFormPlacement(&fForm, 10, 20, 200, 100, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{300, 340, 500, 440}));
  fForm.SetPosition(TPosition::poDefaultSizeOnly);
  SetFormPlacement(&fForm, 10, 20, 640, 480, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{20, 50, 220, 150}));
  fForm.SetPosition(TPosition::poScreenCenter);
  SetFormPlacement(&fForm, 10, 20, 600, 400, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{660, 380, 1260, 780}));
  fForm.SetPosition(TPosition::poDefault);
  SetFormPlacement(&fForm, 10, 20, 100, 100, 1);
  EXPECT_EQ(fForm.BoundsRect(), (TRect{660, 380, 1260, 780}));
}

TEST_F(PlacementTest, LoadAndSaveGoThroughAParameterTree) {
  fForm.ShowForm();
  SetFormPlacement(&fForm, 120, 60, 640, 480, 1);
  TOwn<TNxParameters> params(NxCreate<TNxParameters>());
  SaveFormPlacement(&fForm, params.get());
  for (const char16_t* name : {u"Top", u"Left", u"Width", u"Height", u"State"}) {
    ASSERT_NE(params->ParamByName(name), nullptr);
    EXPECT_EQ(params->ParamByName(name)->DataType(), dtInteger);
  }
  EXPECT_EQ(params->ParamAsInteger(u"Top", 0), 120);
  EXPECT_EQ(params->ParamAsInteger(u"State", 0), SW_SHOWNORMAL);

  TForm other(nullptr);
  other.ShowForm();
  LoadFormPlacement(&other, params.get());
  EXPECT_EQ(other.BoundsRect(), fForm.BoundsRect());

  // Saved maximised, loaded maximised; missing values keep the form's own.
  params->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(SW_SHOWMAXIMIZED);
  LoadFormPlacement(&other, params.get());
  EXPECT_EQ(other.WindowState(), TWindowState::wsMaximized);
  TOwn<TNxParameters> empty(NxCreate<TNxParameters>());
  TForm third(nullptr);
  third.SetBounds(30, 70, 300, 200);
  third.ShowForm();
  LoadFormPlacement(&third, empty.get());
  // The missing values are the form's own placement, so the form stays where it is.
  EXPECT_EQ(third.BoundsRect(), (TRect{30, 70, 330, 270}));
  EXPECT_EQ(third.WindowState(), TWindowState::wsNormal);
}

TEST(CtlFuncComboTest, FillComboBox) {
  ::TNxComboBox combo(u"Kind");
  combo.Items() = {u"old"};
  combo.Values() = {u"x"};
  FillComboBox(combo, {u"Domáca", u"Zahraničná", u"SEPA"}, true);
  EXPECT_EQ(combo.Items(), (std::vector<String>{u"Domáca", u"Zahraničná", u"SEPA"}));
  EXPECT_EQ(combo.Values(), (std::vector<String>{u"0", u"1", u"2"}));
  FillComboBox(combo, {u"A"}, false);
  EXPECT_EQ(combo.Items(), (std::vector<String>{u"A"}));
  EXPECT_EQ(combo.Values(), (std::vector<String>{u"0", u"1", u"2"}));
}

TEST_F(NvclTest, FillComboBoxGivesTheFrameworksComboIndexValuesWhenAskedOrDataBound) {
  // The framework's combo box gets the index values "0", "1", ... when they are asked for
  // or when it is bound to a field (a data field and a data source); otherwise its values
  // stay as they were. Any other combo box takes the items only.
  TForm form(nullptr);
  TDataSource source;
  struct TCase {
    const char* Name;
    bool Framework, WithValues, Field, Source;
    std::vector<String> Values;
  } cases[] = {
      {"asked for", true, true, false, false, {u"0", u"1", u"2"}},
      {"data-bound", true, false, true, true, {u"0", u"1", u"2"}},
      {"a field without a source", true, false, true, false, {u"x"}},
      {"a source without a field", true, false, false, true, {u"x"}},
      {"neither", true, false, false, false, {u"x"}},
      {"the window layer's combo", false, true, false, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    nx_widgets::TCustomComboBox* box;
    nx_nvcl::TNCLComboBox* framework = nullptr;
    if (c.Framework) {
      framework = new nx_nvcl::TNCLComboBox(&form);
      if (c.Field) framework->SetDataField(u"KIND");
      if (c.Source) framework->SetDataSource(&source);
      framework->SetItems({u"staré"});
      framework->SetValues({u"x"});
      box = framework;
    } else {
      box = new nx_widgets::TCustomComboBox(&form);
      box->SetItems({u"staré"});
    }
    box->SetParent(&form);
    FillComboBox(*box, {u"Domáca", u"Zahraničná", u"SEPA"}, c.WithValues);
    EXPECT_EQ(box->Items(), (std::vector<String>{u"Domáca", u"Zahraničná", u"SEPA"}));
    if (framework) {
      EXPECT_EQ(framework->Values(), c.Values);
      framework->SetDataSource(nullptr);
    }
    TObject::Free(box);
  }
}

// A windowed child of the right name but another class does not match and is searched
// inside; an empty name finds nothing among named controls.
TEST_F(CtlFuncTest, AChildOfTheNameButAnotherClassIsSearchedInside) {
  auto* panel = Make<TWinControl>();
  panel->SetName(u"Target");
  auto* inner = Make<TTestEdit>();
  inner->SetParent(panel);
  inner->SetName(u"TARGET");
  EXPECT_EQ(FindControlByName(&fForm, u"target", &typeid(TTestEdit)), inner);
  EXPECT_EQ(FindControlByName(&fForm, u"target"), panel);
  EXPECT_EQ(FindControlByName(&fForm, u""), nullptr);
}

}  // namespace
}  // namespace nvcl_test
