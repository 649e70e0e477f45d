// The script editor: a bound blob read as UTF-16 and written back without a byte-order
// mark, a blob that cannot be read, a protected field as "*****" and read-only; code
// completion on the application's clock (the delay after the qualifying key ups, at once
// on Ctrl+Space or while the list is open, never for the page and arrow keys or during the
// incremental search), the qualifier chain and the parameter index, the list keys, the
// incremental search, the bracket pair in the pictures of the editor and the search panel.
#include "nx/nvcl/editor/uNxSynEdit.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/editor/uNALSynEdit.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/styles/uVclStyles.Engine.h"

#include "platform/data/DBFields.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/platform/widgets/CodeEditTestSupport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace nvcl_test {
namespace syn_edit_test {

using code_edit_test::TTestPascalHighlighter;

// The text the completion tests type into: a class, a variable of it, two routines, and
// the main block whose line 21 (1-based) is where the user types.
const char16_t* const kSynEditScript =
    u"type\r\n"                                       // 1
    u"  TBar = class(TObject)\r\n"                    // 2
    u"    procedure Show(A: Integer);\r\n"            // 3
    u"    procedure BarOnly;\r\n"                     // 4
    u"  end;\r\n"                                     // 5
    u"  TFoo = class(TBar)\r\n"                       // 6
    u"    procedure Show(A, B: string);\r\n"          // 7
    u"    function FooOnly: Integer;\r\n"             // 8
    u"  end;\r\n"                                     // 9
    u"var\r\n"                                        // 10
    u"  Obj: TFoo;\r\n"                               // 11
    u"  Shared: Integer;\r\n"                         // 12
    u"procedure DoShow(x: Integer);\r\n"              // 13
    u"var ShowLocal: string;\r\n"                     // 14
    u"begin\r\n"                                      // 15
    u"end;\r\n"                                       // 16
    u"procedure ShowMessage(const Msg: string);\r\n"  // 17
    u"begin\r\n"                                      // 18
    u"end;\r\n"                                       // 19
    u"begin\r\n"                                      // 20
    u"  \r\n"                                         // 21
    u"end.";                                          // 22

// A line typed as line 21 of the script and the parameter hint Ctrl+Shift+Space at its end
// shows: the routine's parameters and the one the caret stands in (empty: no hint).
struct THint {
  const char16_t* Line;
  const char16_t* Params;
  int Index;
};

void ExpectHint(TNxSynEdit& AEditor, const THint& AHint) {
  const String script = kSynEditScript;
  AEditor.SetLinesText(script.substr(0, script.find(u"  \r\nend.")) + AHint.Line + u"\r\nend.");
  AEditor.SetCaretPos(20, static_cast<int>(String(AHint.Line).size()));
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  TNxSynCompletionProposal* prop = AEditor.ComplProp();
  const std::string line = Narrow(AHint.Line);
  if (String(AHint.Params).empty()) {
    EXPECT_TRUE(prop->ItemList().empty()) << line;
  } else {
    EXPECT_EQ(prop->ItemList().size(), 1u) << line;
    if (prop->ItemList().size() == 1) EXPECT_EQ(prop->ItemList()[0], String(AHint.Params)) << line;
    EXPECT_EQ(prop->CurrentIndex(), AHint.Index) << line;
  }
  if (prop->Active()) TUserInput::PressKey(VK_ESCAPE);
}

// A dataset whose blob cannot be read while Broken is set.
class TBrokenBlobDataSet : public TProtectedDataSet {
 public:
  using TProtectedDataSet::TProtectedDataSet;
  bool Broken = false;
  std::unique_ptr<TStream> CreateBlobStream(TField* AField, TBlobStreamMode AMode) override {
    if (Broken && AMode == bmRead) throw EInvalidOperation(u"Blob nie je dostupný");
    return TProtectedDataSet::CreateBlobStream(AField, AMode);
  }
};

TBytes Utf16Bytes(const String& AText) {
  TBytes b;
  for (char16_t c : AText) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

class SynEditTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fDataSet.reset(NxCreate<TBrokenBlobDataSet>(nullptr));
    fDataSet->FieldDefs().Add(u"ID", ftInteger);
    fDataSet->FieldDefs().Add(u"BODY", ftBlob);
    fDataSet->FieldDefs().Add(u"NAME", ftWideString, 40);
    fDataSet->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fDataSet->Open();
    fDataSet->AppendRecord({Variant(1), Variant(), Variant(u"Ján"), Variant(u"tajné")});
    fDataSet->First();
    fSource.SetDataSet(fDataSet.get());
    fForm.SetBounds(0, 0, 520, 320);
    fForm.Show();
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    fDataSet.reset();
    NCLControlsTest::TearDown();
  }
  TNxSynEdit& Editor(const String& AField = String()) {
    auto* e = new TNxSynEdit(&fForm);
    e->SetParent(&fForm);
    e->SetBounds(10, 10, 480, 220);
    e->SetHighlighter(&fHighlighter);
    if (!AField.empty()) {
      e->SetDataSource(&fSource);
      e->SetDataField(AField);
    }
    return *e;
  }
  // An unbound editor with the script and completion on; the owner's fill parses the
  // editor's own text.
  TNxSynEdit& CompletionEditor() {
    TNxSynEdit& e = Editor();
    e.SetLinesText(kSynEditScript);
    e.SetCompletionEnabled(true);
    e.SetCodeCompletion(true);
    e.SetParamCompletion(true);
    e.OnFilliSense = [this, &e](TNxCodeComplForm* AForm) {
      ++fFills;
      TStringList lines;
      lines.SetText(e.Text());
      AForm->ParseSS(&lines, false, String(), true, false);
    };
    e.SetFocus();
    e.SetCaretPos(20, 2);
    return e;
  }
  // A key as typed: down, its character, up.
  static void Type(WideChar AChar, Word AKey) {
    TUserInput::KeyDown(AKey);
    TUserInput::TypeText(String(1, static_cast<char16_t>(AChar)));
    TUserInput::KeyUp(AKey);
  }
  static void TypeWord(const String& AWord) {
    for (char16_t c : AWord) Type(c, static_cast<Word>(c >= u'a' && c <= u'z' ? c - 32 : c));
  }
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TBrokenBlobDataSet, TFree> fDataSet;
  TDataSource fSource;
  TForm fForm{nullptr};
  TTestPascalHighlighter fHighlighter;
  int fFills = 0;
};

// ---- the field

TEST_F(SynEditTest, ABlobIsReadAsUtf16AndWrittenBackWithoutAByteOrderMark) {
  TBytes stored = {0xFF, 0xFE};
  const TBytes text = Utf16Bytes(u"prvý\r\nriadok");
  stored.insert(stored.end(), text.begin(), text.end());
  fDataSet->Edit();
  fDataSet->FieldByName(u"BODY")->SetAsBytes(stored);
  fDataSet->Post();

  TNxSynEdit& e = Editor(u"BODY");
  ASSERT_EQ(e.LineCount(), 2);
  EXPECT_EQ(e.Line(0), u"prvý");
  EXPECT_EQ(e.Line(1), u"riadok");
  EXPECT_FALSE(e.Modified());
  EXPECT_FALSE(e.CanUndo());

  e.SetFocus();
  e.SetCaretPos(1, 6);
  TUserInput::TypeText(u"!");
  // The typing put the record into edit and the lines went into the field at once.
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(fDataSet->FieldByName(u"BODY")->AsBytes(), Utf16Bytes(u"prvý\r\nriadok!\r\n"));
  // While the record is edited, a value that cannot be read is shown, never stored: the
  // error text does not go into the field.
  fDataSet->Broken = true;
  e.DataLink()->Reset();
  e.DataLink()->Reset();
  EXPECT_EQ(e.Text(), u"(Blob nie je dostupný)");
  fDataSet->Broken = false;
  EXPECT_EQ(fDataSet->FieldByName(u"BODY")->AsBytes(), Utf16Bytes(u"prvý\r\nriadok!\r\n"));
  fDataSet->Post();
  EXPECT_EQ(fDataSet->FieldByName(u"BODY")->AsBytes(), Utf16Bytes(u"prvý\r\nriadok!\r\n"));
  TNxSynEdit& again = Editor(u"BODY");
  EXPECT_EQ(again.Text(), u"prvý\r\nriadok!");

  // A blob that cannot be read shows the error in brackets.
  fDataSet->Broken = true;
  TNxSynEdit& broken = Editor(u"BODY");
  EXPECT_EQ(broken.Text(), u"(Blob nie je dostupný)");
  fDataSet->Broken = false;
}

TEST_F(SynEditTest, AProtectedFieldShowsStarsAndStaysReadOnlyOthersLoadTheirText) {
  TNxSynEdit& note = Editor(u"NOTE");
  EXPECT_EQ(note.Text(), u"*****");
  EXPECT_TRUE(note.ReadOnly());
  note.SetReadOnly(false);
  EXPECT_TRUE(note.ReadOnly());
  note.SetFocus();
  TUserInput::TypeText(u"x");
  note.ExecuteCommand(ecImeStr, 0, u"vložené");
  EXPECT_EQ(note.Text(), u"*****");
  EXPECT_EQ(fDataSet->FieldByName(u"NOTE")->AsString(), u"tajné");

  int loaded = 0;
  TNxSynEdit& name = Editor();
  name.OnLoadData = [&](TObject*) { ++loaded; };
  name.SetDataSource(&fSource);
  name.SetDataField(u"NAME");
  EXPECT_EQ(name.Text(), u"Ján");
  EXPECT_GE(loaded, 1);
  EXPECT_FALSE(name.ReadOnly());
  // A record the dataset does not let edit takes no text.
  fDataSet->ReadOnlyDataSet = true;
  name.SetFocus();
  name.SetCaretPos(0, 3);
  TUserInput::TypeText(u"o");
  EXPECT_EQ(name.Text(), u"Ján");
  fDataSet->ReadOnlyDataSet = false;
  TUserInput::TypeText(u"o");
  EXPECT_EQ(name.Text(), u"Jáno");
  EXPECT_EQ(fDataSet->FieldByName(u"NAME")->AsString(), u"Jáno");
}

// ---- completion

TEST_F(SynEditTest, TheListOpensAfterTheDelayOnTheApplicationsClock) {
  TNxSynEdit& e = CompletionEditor();
  TNxCodeComplForm* list = e.CodeCompletionForm();
  TypeWord(u"Obj");
  Type(u'.', VK_OEM_PERIOD);
  fApp.AdvanceClock(499);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(fFills, 0);
  fApp.AdvanceClock(1);
  ASSERT_TRUE(e.CompletionListOpen());
  EXPECT_EQ(fFills, 1);
  EXPECT_EQ(e.ParentQualifier(), u"Obj");
  EXPECT_EQ(list->ListBox()->Count(), 4);  // Show, FooOnly, and TBar's Show and BarOnly
  EXPECT_EQ(list->ListBox()->ItemIndex(), 0);
  // The editor keeps the focus.
  EXPECT_TRUE(e.Focused());

  // While open each key shows it again at once, filtered.
  Type(u'F', 'F');
  EXPECT_EQ(list->Filter(), u"F");
  EXPECT_EQ(list->ListBox()->Count(), 1);
  // Esc closes it and goes no further.
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.F");

  // Each key up starts the delay again.
  TUserInput::PressKey(VK_BACK);
  fApp.AdvanceClock(300);
  Type(u'S', 'S');
  fApp.AdvanceClock(300);
  EXPECT_FALSE(e.CompletionListOpen());
  fApp.AdvanceClock(200);
  EXPECT_TRUE(e.CompletionListOpen());
  EXPECT_EQ(list->Filter(), u"S");
  TUserInput::PressKey(VK_ESCAPE);

  // A letter with Shift, the arrow and page keys start nothing.
  TUserInput::KeyDown(VK_SHIFT);
  Type(u'H', 'H');
  TUserInput::KeyUp(VK_SHIFT);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_UP);
  TUserInput::PressKey(VK_NEXT);
  TUserInput::PressKey(VK_PRIOR);
  fApp.AdvanceClock(2000);
  EXPECT_FALSE(e.CompletionListOpen());

  // Ctrl+Space opens it at once.
  e.SetCaretPos(20, 7);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_TRUE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.SH");
  TUserInput::PressKey(VK_ESCAPE);

  // Never during the incremental search.
  TUserInput::PressKey('E', ssCtrl);
  ASSERT_TRUE(e.IncrementalSearching());
  Type(u'o', 'O');
  fApp.AdvanceClock(2000);
  EXPECT_FALSE(e.CompletionListOpen());
  TUserInput::PressKey(VK_ESCAPE);

  // Without CompletionEnabled nothing opens.
  e.SetCompletionEnabled(false);
  e.SetCaretPos(20, 7);
  Type(u'.', VK_OEM_PERIOD);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  fApp.AdvanceClock(2000);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.ISenceTimer() == nullptr || !e.ISenceTimer()->Enabled(), true);
}

TEST_F(SynEditTest, WhichKeyUpsStartTheDelay) {
  TNxSynEdit& e = CompletionEditor();
  const String head = String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend."));
  struct TCase {
    Word Key;
    TShiftState Shift;
    bool Starts;
  } cases[] = {
      {VK_OEM_PERIOD, 0, true},  {VK_BACK, 0, true},            {'A', 0, true},     {'Z', 0, true},
      {VK_F5, 0, true},          {'A', ssShift, false},         {'A', ssCtrl, false}, {'A', ssAlt, false},
      {'5', 0, false},           {VK_SPACE, 0, false},          {VK_PRIOR, 0, false}, {VK_NEXT, 0, false},
      {VK_UP, 0, false},         {VK_DOWN, 0, false},
  };
  for (const TCase& c : cases) {
    e.SetLinesText(head + u"  Obj.\r\nend.");
    e.SetCaretPos(20, 6);
    TUserInput::PressKey(c.Key, c.Shift);
    fApp.AdvanceClock(499);
    EXPECT_FALSE(e.CompletionListOpen()) << c.Key << " " << c.Shift;
    fApp.AdvanceClock(1);
    EXPECT_EQ(e.CompletionListOpen(), c.Starts) << c.Key << " " << c.Shift;
    if (e.CompletionListOpen()) TUserInput::PressKey(VK_ESCAPE);
    fApp.AdvanceClock(2000);
    EXPECT_FALSE(e.CompletionListOpen()) << c.Key << " " << c.Shift;
  }
}

TEST_F(SynEditTest, TheListKeysMoveTheChoiceAndEnterReplacesTheWord) {
  TNxSynEdit& e = CompletionEditor();
  TNxCodeComplForm* list = e.CodeCompletionForm();
  e.SetCaretPos(20, 2);
  TUserInput::TypeText(u"Obj.Sh");
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  ASSERT_EQ(list->ListBox()->Count(), 2);  // TFoo's Show and TBar's Show
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(list->ListBox()->ItemIndex(), 1);
  TUserInput::PressKey(VK_DOWN);  // stays on the last
  EXPECT_EQ(list->ListBox()->ItemIndex(), 1);
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(list->ListBox()->ItemIndex(), 0);
  TUserInput::PressKey(VK_UP);  // up from the first closes
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.Sh");

  // Enter chooses: the whole word at the caret becomes the entity's text.
  e.SetCaretPos(20, 7);  // inside "Sh"
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.Show");
  EXPECT_EQ(e.LineCount(), 22);  // Enter made no line break
  EXPECT_EQ(e.CaretCol(), 10);

  // The list's own keys reach it through the editor, which keeps the focus: Tab chooses the
  // selected row like Enter and puts no tab into the text.
  e.SetCaretPos(20, 7);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  ASSERT_EQ(list->ListBox()->Count(), 2);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_TAB);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.Show");
  EXPECT_EQ(e.CaretCol(), 10);
  EXPECT_TRUE(e.Focused());
  // Esc hides the list and leaves the text.
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_EQ(e.Line(20), u"  Obj.Show");
  // With the list closed Tab is the editor's own key again.
  TUserInput::PressKey(VK_TAB);
  EXPECT_NE(e.Line(20), u"  Obj.Show");

  // A click into the editor closes the list.
  e.SetLinesText(kSynEditScript);
  e.SetCaretPos(20, 2);
  TUserInput::TypeText(u"Obj.Show");
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  TUserInput::Click(e, 40, 40);
  EXPECT_FALSE(e.CompletionListOpen());
}

TEST_F(SynEditTest, QualifierChainsAndParameterIndexes) {
  TNxSynEdit& e = CompletionEditor();
  struct TChain {
    const char16_t* Line;
    const char16_t* Word;
    const char16_t* Chain;
  } chains[] = {
      {u"  Obj.Sh", u"Sh", u"Obj"},
      {u"  A.B.C", u"C", u"A.B"},
      {u"  Foo(1, (2)).Bar[3].Ba", u"Ba", u"Foo.Bar"},
      {u"  x := Obj.", u"", u"Obj"},
      {u"  Plain", u"Plain", u""},
      {u"  (a).", u"", u""},
  };
  for (const TChain& c : chains) {
    e.SetLinesText(String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend.")) + c.Line + u"\r\nend.");
    e.SetCaretPos(20, static_cast<int>(String(c.Line).size()));
    int start = 0;
    EXPECT_EQ(e.CurrentWord(&start), String(c.Word)) << Narrow(c.Line);
    EXPECT_EQ(e.QualifierChain(20, start), String(c.Chain)) << Narrow(c.Line);
  }

  const THint hints[] = {
      {u"  DoShow(1", u"(x:Integer)", 0},
      {u"  Obj.Show(a, b,", u"(A:string; B:string)", 2},
      {u"  Obj.Show(DoShow(1, 2), ", u"(A:string; B:string)", 1},
      {u"  Obj.Show(a, DoShow(1, ", u"(x:Integer)", 1},
      {u"  x := 1", u"", 0},
  };
  // Each asked for by the user with Ctrl+Shift+Space.
  TNxSynCompletionProposal* prop = e.ComplProp();
  for (const THint& h : hints) ExpectHint(e, h);
  // The hint's name and line are kept for all editors; the fill runs only when they change.
  EXPECT_EQ(NxSynEditLastHintLine(), 20);
  const int fills = fFills;
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  EXPECT_EQ(fFills, fills);
  TUserInput::PressKey(VK_ESCAPE);

  // Typed: "Foo(a, b," shows the third parameter current through the short cut $6020.
  e.SetLinesText(String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend.")) + u"  \r\nend.");
  e.SetCaretPos(20, 2);
  TUserInput::TypeText(u"Obj.Show(a, b,");
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  EXPECT_TRUE(prop->Active());
  EXPECT_EQ(prop->CurrentIndex(), 2);
  EXPECT_EQ(e.Line(20), u"  Obj.Show(a, b,");
  // Without CompletionEnabled no hint.
  TUserInput::PressKey(VK_ESCAPE);
  e.SetCompletionEnabled(false);
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  EXPECT_FALSE(prop->Active());
}

// ---- incremental search and pictures

TEST_F(SynEditTest, IncrementalSearchDropsAMissEndsOnEscAndFindsTheNext) {
  nx_test::TTempFolder folder("nvcl_syn_edit");
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"begin\r\n  Begin x;\r\nend.");
  e.SetFocus();
  TUserInput::PressKey('E', ssCtrl);
  ASSERT_TRUE(e.IncrementalSearching());
  TNxSynEditSearchPanel* panel = e.SearchPanel();
  EXPECT_EQ(panel->Parent(), &fForm);
  EXPECT_EQ(panel->Height(), 27);
  EXPECT_EQ(panel->lblFind->Caption(), u"Vyhľadať:");
  EXPECT_EQ(panel->lblDescription->Caption(), u"(Esc - ukončiť hľadanie, Ctrl+F3 - prejsť na ďalší výskyt)");

  TUserInput::TypeText(u"BE");
  EXPECT_EQ(e.SearchText(), u"BE");
  EXPECT_EQ(e.SelStart(), 0);
  EXPECT_EQ(e.SelLength(), 2);
  TUserInput::TypeText(u"x");  // "BEX" is nowhere: the x goes
  EXPECT_EQ(e.SearchText(), u"BE");
  EXPECT_EQ(e.SelStart(), 0);
  EXPECT_EQ(panel->edSearchEdit->Text(), u"BE");
  const String picture = folder.PathOf("syn_edit_search.png");
  RenderToPng(fForm, picture);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES")) RenderToPng(fForm, Utf8ToString(std::string(keep) + "/syn_edit_search.png"));
  TUserInput::PressKey(VK_F1 + 2);  // F3: the next one
  EXPECT_EQ(e.SelStart(), 9);
  EXPECT_EQ(e.SelText(), u"Be");
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(e.SearchText(), u"B");
  EXPECT_EQ(e.SelStart(), 9);
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(e.IncrementalSearching());
  EXPECT_EQ(panel->Height(), 0);
  EXPECT_EQ(panel->Parent(), nullptr);
  EXPECT_EQ(e.Text(), u"begin\r\n  Begin x;\r\nend.");  // nothing typed reached the text
  // Ctrl+F3 searches the kept text again from the next place.
  e.SetCaretPos(0, 0);
  TUserInput::PressKey(VK_F1 + 2, ssCtrl);
  EXPECT_TRUE(e.IncrementalSearching());
  EXPECT_EQ(e.SelStart(), 9);
  // An arrow key ends it and moves the caret.
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_FALSE(e.IncrementalSearching());
  EXPECT_EQ(e.SelLength(), 0);
  // Esc outside a search never reaches the text either; without FastSearch Ctrl+E is nothing.
  TUserInput::PressKey(VK_ESCAPE);
  e.SetFastSearch(false);
  TUserInput::PressKey('E', ssCtrl);
  EXPECT_FALSE(e.IncrementalSearching());
}

// The search ignores the case of letters outside ASCII too; Backspace on a text of one
// character leaves it empty.
TEST_F(SynEditTest, IncrementalSearchIgnoresTheCaseOfSlovakLetters) {
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"koniec\r\n  ŠTART;\r\nšťastie");
  e.SetFocus();
  e.SetCaretPos(0, 0);
  TUserInput::PressKey('E', ssCtrl);
  ASSERT_TRUE(e.IncrementalSearching());
  TUserInput::TypeText(u"š");
  EXPECT_EQ(e.SearchText(), u"š");
  EXPECT_EQ(e.SelStart(), 10);
  EXPECT_EQ(e.SelText(), u"Š");
  TUserInput::TypeText(u"Ť");
  EXPECT_EQ(e.SearchText(), u"šŤ");
  EXPECT_EQ(e.SelStart(), 18);
  EXPECT_EQ(e.SelText(), u"šť");
  TUserInput::PressKey(VK_BACK);
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(e.SearchText(), String());
  EXPECT_TRUE(e.IncrementalSearching());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(e.Text(), u"koniec\r\n  ŠTART;\r\nšťastie");
}

// Enter ends the search and leaves the found text as it is (selected), with no line break in
// its place.
TEST_F(SynEditTest, EnterEndsTheIncrementalSearchWithoutReplacingTheHit) {
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"begin\r\n  Begin x;\r\nend.");
  e.SetFocus();
  TUserInput::PressKey('E', ssCtrl);
  TUserInput::TypeText(u"x");
  ASSERT_EQ(e.SelText(), u"x");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(e.IncrementalSearching());
  EXPECT_EQ(e.Text(), u"begin\r\n  Begin x;\r\nend.");
  EXPECT_EQ(e.SelText(), u"x");
}


TEST_F(SynEditTest, TheBracketPairIsDrawnInTheCaptionColoursOnlyForCode) {
  nx_test::TTempFolder folder("nvcl_syn_edit");
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"procedure Run;\r\nbegin\r\n  Foo(a, '(', [b]);\r\n  { comment (x) }\r\nend;");
  e.SetFocus();
  auto cell = [&](int ALine, int ACol) {
    const TPoint a = e.ClientToTop(e.PosToClient(ALine, ACol));
    const TPoint b = e.ClientToTop(e.PosToClient(ALine, ACol + 1));
    return TRect{a.X, a.Y, b.X, a.Y + e.LineHeight()};
  };
  auto render = [&](const char* AName) {
    const String file = folder.PathOf(AName);
    RenderToPng(fForm, file);
    if (const char* keep = std::getenv("NX_KEEP_PICTURES")) RenderToPng(fForm, Utf8ToString(std::string(keep) + "/" + AName));
    return nx_graphics::ReadPngFile(file);
  };
  // After "Foo(": the bracket before the caret and its partner.
  e.SetCaretPos(2, 6);
  TSurface p = render("syn_edit_brackets.png");
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 5), e.BracketBG(), 0));
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 17), e.BracketBG(), 0));
  EXPECT_FALSE(code_edit_test::HasColorNear(p, cell(2, 14), e.BracketBG(), 0));
  // Before "[": that pair.
  e.SetCaretPos(2, 14);
  p = render("syn_edit_brackets_square.png");
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 14), e.BracketBG(), 0));
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 16), e.BracketBG(), 0));
  EXPECT_FALSE(code_edit_test::HasColorNear(p, cell(2, 5), e.BracketBG(), 0));
  // Next to "(" inside the string or the comment: nothing.
  for (TPoint at : {TPoint{11, 2}, TPoint{14, 3}}) {
    e.SetCaretPos(at.Y, at.X);
    p = render("syn_edit_no_brackets.png");
    EXPECT_FALSE(code_edit_test::HasColorNear(p, TRect{0, 0, p.Width(), p.Height()}, e.BracketBG(), 0)) << at.X << "," << at.Y;
  }
  // With a selection (drawn in the highlight colour) nothing either.
  e.SetCaretPos(2, 6);
  e.SetCaretPos(2, 2, true);
  p = render("syn_edit_selection.png");
  EXPECT_FALSE(code_edit_test::HasColorNear(p, TRect{0, 0, p.Width(), p.Height()}, e.BracketBG(), 0));
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 3), nx_graphics::clHighlight, 0));
  // Switched off: nothing.
  e.SetCaretPos(2, 6);
  e.SetBracketHighlight(false);
  p = render("syn_edit_brackets_off.png");
  EXPECT_FALSE(code_edit_test::HasColorNear(p, cell(2, 5), e.BracketBG(), 0));
}

// A script longer than 65,535 lines under a style: the framework's hook drags the thumb and,
// on the release, the text shows the line the thumb stands for, past the 16 bits of the
// scroll message's position word.
TEST_F(SynEditTest, AStyledThumbDragLandsOnTheTrackedLineBeyondSixteenBits) {
  TNxSynEdit& e = Editor();
  String text;
  for (int i = 0; i < 70000; ++i) text += u"x\r\n";
  e.SetLinesText(text);
  TKitStyleScope kit;
  e.RecreateWnd();
  nx_widgets::RenderToSurface(fForm);
  ASSERT_NE(dynamic_cast<TNCLScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&e)), nullptr);
  const nx_widgets::TScrollBarParts parts = e.ScrollBarParts(nx_widgets::SB_VERT);
  ASSERT_FALSE(parts.Thumb.IsEmpty());
  const int free = parts.Track.Height() - parts.Thumb.Height();
  const nx_widgets::TScrollInfo& info = e.ScrollInfo(nx_widgets::SB_VERT);
  const int maxTop = e.MaxScrollPos(nx_widgets::SB_VERT);
  const int start = free - 2;
  const int expected =
      info.Min + static_cast<int>(std::lround(static_cast<double>(start) * (maxTop - info.Min) / free));
  ASSERT_GT(expected, 65535);
  const int x = e.Left() + (parts.Thumb.Left + parts.Thumb.Right) / 2;
  const int grab = parts.Thumb.Top + 2;
  TUserInput::MouseDown(fForm, x, e.Top() + grab);
  TUserInput::MouseMove(fForm, x, e.Top() + grab + start);
  TUserInput::MouseUp(fForm, x, e.Top() + grab + start);
  fApp.ProcessMessages();
  EXPECT_EQ(e.TopLine(), expected);
  EXPECT_EQ(e.ScrollPos(nx_widgets::SB_VERT), expected);
}

// The framework's scrolling hook serves its large scrolling controls: the grids and the
// script editor.
TEST(ScrollingHookClasses, TheGridsAndTheScriptEditorTakeTheFrameworksScrollingHook) {
  auto registered = [](nx_widgets::TClass AClass) {
    const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(AClass);
    return hooks && std::any_of(hooks->begin(), hooks->end(), [](const nx_widgets::TStyleHookClass& AHook) {
             return *AHook.Class == typeid(TNCLScrollingStyleHook);
           });
  };
  EXPECT_TRUE(registered(&typeid(TNCLDBGrid)));
  EXPECT_TRUE(registered(&typeid(TNxDBGrid)));
  EXPECT_TRUE(registered(&typeid(TNxMultiGrid)));
  EXPECT_TRUE(registered(&typeid(TNCLStringGrid)));
  EXPECT_TRUE(registered(&typeid(TNALSynEdit)));
}


// The list opens after a letter, ".", "_", "(", "[" or a blank, not after a digit; an open list
// with a qualifier stays open when nothing matches, one without closes; the page keys move by
// the rows that fit.
TEST_F(SynEditTest, WhereTheListOpensStaysOpenAndPages) {
  TNxSynEdit& e = CompletionEditor();
  TNxCodeComplForm* list = e.CodeCompletionForm();
  const String head = String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend."));
  e.SetLinesText(head + u"  x := 1\r\nend.");
  e.SetCaretPos(20, 8);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_FALSE(e.CompletionListOpen()) << "after a digit";
  e.SetLinesText(head + u"  DoShow(\r\nend.");
  e.SetCaretPos(20, 9);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_TRUE(e.CompletionListOpen()) << "after (";
  TUserInput::PressKey(VK_ESCAPE);
  // an open list with a qualifier stays open when nothing matches
  e.SetLinesText(head + u"  Obj.\r\nend.");
  e.SetCaretPos(20, 6);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  Type(u'Q', 'Q');
  EXPECT_EQ(list->ListBox()->Count(), 0);
  EXPECT_TRUE(e.CompletionListOpen()) << "qualified, no entries";
  TUserInput::PressKey(VK_ESCAPE);
  e.SetLinesText(head + u"  S\r\nend.");
  e.SetCaretPos(20, 3);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  Type(u'Q', 'Q');
  EXPECT_FALSE(e.CompletionListOpen()) << "unqualified, no entries";
  // page keys
  e.SetLinesText(head + u"  \r\nend.");
  e.SetCaretPos(20, 2);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  const int count = list->ListBox()->Count();
  const int page = static_cast<int>(std::lround(list->ListBox()->Height() / 16.0));
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(list->ListBox()->ItemIndex(), std::min(page, count - 1));
  TUserInput::PressKey(VK_PRIOR);
  EXPECT_EQ(list->ListBox()->ItemIndex(), 0);
  EXPECT_TRUE(e.CompletionListOpen());
  TUserInput::PressKey(VK_ESCAPE);
}

// Ctrl+F3 without a searched text starts nothing; F3 on the last hit stays there; Home ends
// the search.
TEST_F(SynEditTest, FindingTheNextStopsAtTheLastHit) {
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"abc abc");
  e.SetFocus();
  e.SetCaretPos(0, 0);
  TUserInput::PressKey(VK_F1 + 2, ssCtrl);
  EXPECT_FALSE(e.IncrementalSearching()) << "nothing remembered";
  TUserInput::PressKey('E', ssCtrl);
  TUserInput::TypeText(u"abc");
  EXPECT_EQ(e.SelStart(), 0);
  TUserInput::PressKey(VK_F1 + 2);
  EXPECT_EQ(e.SelStart(), 4);
  TUserInput::PressKey(VK_F1 + 2);
  EXPECT_EQ(e.SelStart(), 4) << "no wrap";
  TUserInput::PressKey(VK_HOME);
  EXPECT_FALSE(e.IncrementalSearching());
  EXPECT_EQ(e.Text(), u"abc abc");
}


// Of the characters around the caret the one after it is taken when either is a bracket, "<"
// and ">" included, though only ( ), [ ] and { } are drawn as a pair.
TEST_F(SynEditTest, TheBracketAfterTheCaretIsTakenFirst) {
  nx_test::TTempFolder folder("nvcl_syn_edit_probe");
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"begin\r\n  Foo(<a>);\r\n  (a)(b);\r\nend;");
  e.SetFocus();
  auto cell = [&](int ALine, int ACol) {
    const TPoint a = e.ClientToTop(e.PosToClient(ALine, ACol));
    const TPoint b = e.ClientToTop(e.PosToClient(ALine, ACol + 1));
    return TRect{a.X, a.Y, b.X, a.Y + e.LineHeight()};
  };
  auto render = [&](const char* AName) {
    const String file = folder.PathOf(AName);
    RenderToPng(fForm, file);
    return nx_graphics::ReadPngFile(file);
  };
  e.SetCaretPos(1, 6);  // between "(" and "<": the "<" after the caret is taken, and it is no pair
  TSurface p = render("a.png");
  EXPECT_FALSE(code_edit_test::HasColorNear(p, TRect{0, 0, p.Width(), p.Height()}, e.BracketBG(), 0));
  e.SetCaretPos(2, 5);  // between ")" and "(": the one after
  p = render("b.png");
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 5), e.BracketBG(), 0));
  EXPECT_TRUE(code_edit_test::HasColorNear(p, cell(2, 7), e.BracketBG(), 0));
  EXPECT_FALSE(code_edit_test::HasColorNear(p, cell(2, 4), e.BracketBG(), 0));
  EXPECT_FALSE(code_edit_test::HasColorNear(p, cell(2, 2), e.BracketBG(), 0));
  e.SetCaretPos(2, 9);  // after ";" : no bracket either side
  p = render("c.png");
  EXPECT_FALSE(code_edit_test::HasColorNear(p, TRect{0, 0, p.Width(), p.Height()}, e.BracketBG(), 0));
}


// A setter of the delay or of a completion switch stops a pending delay; the timer goes when
// neither completion is on; with only the parameter hints on, the delay shows no list.
TEST_F(SynEditTest, TheSettersStopTheDelayAndFreeTheTimer) {
  TNxSynEdit& e = CompletionEditor();
  const String head = String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend."));
  e.SetLinesText(head + u"  Obj\r\nend.");
  e.SetCaretPos(20, 5);
  Type(u'.', VK_OEM_PERIOD);
  ASSERT_NE(e.ISenceTimer(), nullptr);
  EXPECT_TRUE(e.ISenceTimer()->Enabled());
  e.SetISenceDelay(500);  // a setter stops the pending delay
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(e.CompletionListOpen());
  Type(u'F', 'F');
  e.SetCodeCompletion(false);
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_NE(e.ISenceTimer(), nullptr) << "param completion still on";
  e.SetParamCompletion(false);
  EXPECT_EQ(e.ISenceTimer(), nullptr) << "freed when neither is on";
  Type(u'o', 'O');
  EXPECT_EQ(e.ISenceTimer(), nullptr) << "nothing starts";
  // param completion alone: the delay runs but shows no list
  e.SetParamCompletion(true);
  Type(u'o', 'O');
  ASSERT_NE(e.ISenceTimer(), nullptr);
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(e.CompletionListOpen());
  EXPECT_FALSE(e.ISenceTimer()->Enabled());
}

TEST_F(SynEditTest, TheNextHitIsSoughtOneFurtherAndTheFirstFromTheCaret) {
  TNxSynEdit& e = Editor();
  e.SetLinesText(u"aaaa");
  e.SetFocus();
  e.SetCaretPos(0, 0);
  TUserInput::PressKey('E', ssCtrl);
  TUserInput::TypeText(u"aa");
  EXPECT_EQ(e.SelStart(), 0);
  EXPECT_EQ(e.SelLength(), 2);
  TUserInput::PressKey(VK_F1 + 2);
  EXPECT_EQ(e.SelStart(), 1) << "the next from one further";
  TUserInput::PressKey(VK_F1 + 2);
  EXPECT_EQ(e.SelStart(), 2);
  TUserInput::PressKey(VK_END);
  EXPECT_FALSE(e.IncrementalSearching());
  EXPECT_EQ(e.Text(), u"aaaa");
  // From the caret: the first hit at or after it.
  e.SetLinesText(u"ab ab");
  e.SetCaretPos(0, 1);
  TUserInput::PressKey('E', ssCtrl);
  TUserInput::TypeText(u"a");
  EXPECT_EQ(e.SelStart(), 3);
  TUserInput::PressKey(VK_BACK);
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(e.Text(), u"ab ab");
  TUserInput::PressKey(VK_ESCAPE);
}

TEST_F(SynEditTest, AHintsNameIsTakenPastBlanksBeforeTheBracket) {
  TNxSynEdit& e = CompletionEditor();
  const THint hints[] = {{u"  DoShow  (1, ", u"(x:Integer)", 1}, {u"  DoShow(')', ", u"", 0}};
  for (const THint& h : hints) ExpectHint(e, h);
}
TEST_F(SynEditTest, HidingTheEditorClosesTheListAndTheLineStartCountsAsABlank) {
  TNxSynEdit& e = CompletionEditor();
  e.SetCaretPos(20, 2);
  TUserInput::TypeText(u"Obj.Sh");
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  ASSERT_TRUE(e.CompletionListOpen());
  e.SetVisible(false);
  EXPECT_FALSE(e.CompletionListOpen());
  e.SetVisible(true);
  // At the line start the character before the caret counts as a blank: the list opens.
  const String head = String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend."));
  e.SetLinesText(head + u"\r\nend.");
  e.SetFocus();
  e.SetCaretPos(20, 0);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_TRUE(e.CompletionListOpen());
  TUserInput::PressKey(VK_ESCAPE);
}
TEST_F(SynEditTest, ADataChangeKeepsTheCaretWhereItWas) {
  TNxSynEdit& name = Editor(u"NAME");
  ASSERT_EQ(name.Text(), u"Ján");
  name.SetCaretPos(0, 2);
  fDataSet->Edit();
  fDataSet->FieldByName(u"NAME")->SetAsString(u"Jánošík");
  fDataSet->Post();
  EXPECT_EQ(name.Text(), u"Jánošík");
  EXPECT_EQ(name.CaretLine(), 0);
  EXPECT_EQ(name.CaretCol(), 2);
}
TEST_F(SynEditTest, ACaretPastTheLineEndOddDelaysAndPlacesBreakNothing) {
  TNxSynEdit& e = CompletionEditor();
  const String head = String(kSynEditScript).substr(0, String(kSynEditScript).find(u"  \r\nend."));
  e.SetLinesText(head + u"  Ob\r\nend.");
  e.SetCaretPos(20, 400);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  if (e.CompletionListOpen()) TUserInput::PressKey(VK_ESCAPE);
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  TUserInput::PressKey(VK_ESCAPE);
  e.SetCaretPos(21, 400);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  if (e.CompletionListOpen()) TUserInput::PressKey(VK_ESCAPE);
  for (int delay : {0, -5, std::numeric_limits<int>::max()}) {
    e.SetISenceDelay(delay);
    e.SetCaretPos(20, 4);
    Type(u'.', VK_OEM_PERIOD);
    fApp.AdvanceClock(1000);
    if (e.CompletionListOpen()) TUserInput::PressKey(VK_ESCAPE);
  }
  TNxCodeComplForm* list = e.CodeCompletionForm();
  list->SetPosition(&e, TPoint{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()});
  list->SetPosition(&e, TPoint{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()});
  list->CorrrectCompletion(u"S", String(), String(), -5);
  list->CorrrectCompletion(u"S", String(), String(), std::numeric_limits<int>::max());
}

}  // namespace syn_edit_test
}  // namespace nvcl_test
