// The multi-line grid editor's roll suggestions over a fake currency roll, on the virtual
// clock: the pause restarted by each key (its length from the client settings, the profiler
// around its end), the list following the text and closing on no match or a blank text;
// Up, Down and Enter before the grid (a pending pause run at once, several suggestions keep
// the key, one is taken and the grid moves); Enter, Escape, Ctrl+End and the wheel while the
// suggestions show; leaving the cell takes the first match, also
// after a lookup column's data list was made; suggestions that are never written; the editor
// moved stops the pause; and the picture of the dropped list.
#include "adopted/nal/mt/MtMemDS.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/graphics/Png.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/RecordingProfiler.h"
#include "tests/support/TestContext.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace multigrid_whisperer_test {

using namespace nx_nvcl;
using nx_widgets::TForm;
using nx_widgets::TUserInput;

constexpr TGUID kWhisperClass = TGUID::Parse("{8E1D4C2A-3B5F-4A6E-9C7D-0F1E2D3C4B5A}");

struct TWhisperCurrency {
  const char16_t* ID;
  const char16_t* Code;
};
constexpr TWhisperCurrency kWhisperCurrencies[] = {{u"0000000001", u"EUR"}, {u"0000000002", u"USD"},
                                                   {u"0000000003", u"CZK"}, {u"0000000004", u"CHF"},
                                                   {u"0000000005", u"CAD"}};

// The currency roll: looks up by "_ID", finds by the code, and suggests the currencies whose
// code begins with the text (the first one only when asked so).
class TWhisperRoll : public host_fakes::TTestRoll {
 public:
  bool WithWhisperer = true;
  bool OnlyAutoComplete = false;
  std::vector<std::pair<String, bool>> Suggested;
  std::vector<String> ConfiguredFields;
  std::vector<String> ConfiguredKinds;

  static void Answer(TNxParameters* AParams, const TWhisperCurrency& ARecord) {
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(ARecord.ID);
    AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(ARecord.Code);
  }
  bool LookUp(TNxParameters* AParams) override {
    for (const TWhisperCurrency& c : kWhisperCurrencies)
      if (AParams->ParamAsString(u"_ID", String()) == c.ID) return Answer(AParams, c), true;
    AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(String());
    return false;
  }
  bool FindExact(TNxParameters* AParams) override {
    for (const TWhisperCurrency& c : kWhisperCurrencies)
      if (SameText(AParams->ParamAsString(u"_Text", String()), c.Code)) return Answer(AParams, c), true;
    return false;
  }
  bool DeprecatedValidate(TNxValidate AType, TNxParameters* AParams, TNxPrefillingMethod) override {
    return AType == vkLookUp ? LookUp(AParams) : FindExact(AParams);
  }
  bool HasWhisperer() override { return WithWhisperer; }
  bool HasOnlyAutoCompleteDataSource() override { return OnlyAutoComplete; }
  void ConfigWhisperer(const String& ATextField, TNxParameters* AParams) override {
    ConfiguredFields.push_back(ATextField);
    ConfiguredKinds.push_back(AParams->ParamAsString(u"Kind", String()));
  }
  TIntfPtr<INxWhispererItems> GetWhispererItems(const String& AValue, bool AOnlyFirst,
                                                const TIntfPtr<INxBusinessObject>&) override {
    Suggested.emplace_back(AValue, AOnlyFirst);
    TIntfPtr<INxWhispererItems> items(NxCreate<TNxWhispererItems>());
    for (const TWhisperCurrency& c : kWhisperCurrencies) {
      if (!SameText(String(c.Code).substr(0, AValue.size()), AValue)) continue;
      items->Add(TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(String(c.ID), String(c.Code), String())));
      if (AOnlyFirst) break;
    }
    items->First();
    return items;
  }
};

class TWhisperContext
    : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxRollProvider, INxContextServiceLookup> {
 public:
  TIntfPtr<INxRoll> Roll;
  TIntfPtr<IInterface> GetService(const TGUID&) override { return nullptr; }
  TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer) override { return AClassID == kWhisperClass ? Roll : nullptr; }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return RootAppContext(); }
};

// The client settings with a pause of 250 ms.
class TWhisperDelayClient : public TNxUlvexClientACE {
 public:
  Integer GetDelayToShowWhisperer() override { return 250; }
};

// The profiler extension that hands out the components' profiler.
using TWhisperProfilerACe = nx_test::TRecordingProfilerACe;

class MultiGridWhispererTest : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    RegisterRollComboEditPopupFactory(nullptr);
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxUlvexClientACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TWhisperDelayClient>())));
    fProfilers = TIntfPtr<TWhisperProfilerACe>(new TWhisperProfilerACe);
    fProfiler = TIntfPtr<nx_test::TRecordingProfiler>(new nx_test::TRecordingProfiler);
    fProfilers->fComponents = TIntfPtr<INxProfiler>(fProfiler.get());
    internals->RegisterExtension(INxProfilerACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(fProfilers.get())));
    fRoll = new TWhisperRoll;
    fRollHeld = TIntfPtr<INxRoll>(fRoll);
    fContext = new TWhisperContext;
    fContextHeld = TIntfPtr<INxContext>(fContext);
    fContext->Roll = fRollHeld;

    // The lookup rows of REF_NAME.
    fNames.reset(NxCreate<TMtMemoryData>(nullptr));
    fNames->FieldDefs().Add(u"ID", ftInteger);
    fNames->FieldDefs().Add(u"NAME", ftWideString, 20);
    fNames->Open();
    fNames->AppendRecord({Variant(1), Variant(String(u"Alfa"))});
    fNames->AppendRecord({Variant(2), Variant(String(u"Beta"))});
    fTable.reset(NxCreate<TMtMemoryData>(nullptr));
    auto* id = new TIntegerField;
    id->SetFieldName(u"ID");
    id->SetDataSet(fTable.get());
    auto* cur = new TWideStringField;
    cur->SetFieldName(u"CUR");
    cur->SetSize(10);
    cur->SetDataSet(fTable.get());
    auto* ref = new TIntegerField;
    ref->SetFieldName(u"REF");
    ref->SetDataSet(fTable.get());
    auto* refName = new TWideStringField;
    refName->SetFieldName(u"REF_NAME");
    refName->SetSize(20);
    refName->SetFieldKind(fkLookup);
    refName->SetLookupDataSet(fNames.get());
    refName->KeyFields = u"REF";
    refName->LookupKeyFields = u"ID";
    refName->LookupResultField = u"NAME";
    refName->SetDataSet(fTable.get());
    fTable->Open();
    fTable->AppendRecord({Variant(1), Variant(String(u"0000000002")), Variant(1)});
    fTable->AppendRecord({Variant(2), Variant(String(u"0000000000")), Variant(2)});
    fTable->AppendRecord({Variant(3), Variant(String(u"0000000001")), Variant(1)});
    fTable->First();
    fSource.SetDataSet(fTable.get());
    fGrid.OnGetContext = [this](TObject*) { return fContextHeld; };
    fGrid.SetDataSource(&fSource);
    fId = AddColumn<TNxMultiGridColumn>(u"ID", 0, 50);
    fCur = AddColumn<TNxMultiGridRollColumn>(u"CUR", 1, 100);
    fCur->SetClassID(ZUDGuid::Pack(kWhisperClass));
    fCur->Parameters()->Add(u"Kind=2");
    fRef = AddColumn<TNxMultiGridColumn>(u"REF_NAME", 2, 90);
    fForm.SetBounds(0, 0, 400, 200);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxProfilerACe::IID, true);
    internals->UnregisterExtension(INxUlvexClientACe::IID, true);
    NCLControlsTest::TearDown();
  }
  template <class T>
  T* AddColumn(const String& AField, int AOrder, int AWidth) {
    auto* c = new T(&fForm);
    c->SetName(u"col" + AField);
    c->SetFieldName(AField);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid.AddColumn(c);
    return c;
  }
  // The grid shown, focused, editing the roll column of the first record.
  void Place() {
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, 360, 150);
    fForm.Show();
    fApp.ProcessMessages();
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    Select(fCur);
  }
  void Select(TNxMultiGridCustomColumn* AColumn) {
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
  }
  TNxInplaceEdit& Editor() {
    EXPECT_NE(fGrid.InplaceEdit(), nullptr);
    return *fGrid.InplaceEdit();
  }
  TNxRollComboEditPopup* Popup() { return dynamic_cast<TNxRollComboEditPopup*>(Editor().GetPopupWindow()); }
  bool ListShown() {
    TNxRollComboEditPopup* popup = Popup();
    return popup && popup->Visible();
  }
  // The whole text replaced by AText, typed.
  void Type(const String& AText) {
    Editor().SelectAll();
    TUserInput::TypeText(AText);
    fApp.ProcessMessages();
  }
  void Press(Word AKey) {
    TUserInput::PressKey(AKey);
    fApp.ProcessMessages();
  }
  // The id of the record (the current one as edited).
  String StoredID(int ARecNo) {
    if (fTable->RecNo() == ARecNo) return fTable->FieldByName(u"CUR")->AsString();
    const int back = fTable->RecNo();
    fTable->SetRecNo(ARecNo);
    const String id = fTable->FieldByName(u"CUR")->AsString();
    fTable->SetRecNo(back);
    return id;
  }

  TIntfPtr<TWhisperProfilerACe> fProfilers;
  TIntfPtr<nx_test::TRecordingProfiler> fProfiler;
  TWhisperRoll* fRoll = nullptr;
  TIntfPtr<INxRoll> fRollHeld;
  TWhisperContext* fContext = nullptr;
  TIntfPtr<INxContext> fContextHeld;
  TForm fForm{nullptr};
  TNxMultiGrid fGrid{nullptr};
  TOwnedPtr<TMtMemoryData> fNames;
  TOwnedPtr<TMtMemoryData> fTable;
  TDataSource fSource{nullptr};
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridRollColumn* fCur = nullptr;
  TNxMultiGridColumn* fRef = nullptr;
};

TEST_F(MultiGridWhispererTest, EachKeyRestartsThePauseAndTheListFollowsTheText) {
  Place();
  Type(u"c");
  ASSERT_NE(Editor().ChangeTimer(), nullptr);
  EXPECT_EQ(Editor().ChangeTimer()->Interval(), 250u);  // the client setting
  // The roll was told the column's request before the pause started.
  EXPECT_EQ(fRoll->ConfiguredFields, std::vector<String>{u"Code"});
  EXPECT_EQ(fRoll->ConfiguredKinds, std::vector<String>{u"2"});
  fApp.AdvanceClock(200);
  TUserInput::TypeText(u"z");
  fApp.ProcessMessages();
  fApp.AdvanceClock(200);
  EXPECT_TRUE(fRoll->Suggested.empty());  // the second key started the pause again
  fApp.AdvanceClock(50);
  ASSERT_EQ(fRoll->Suggested.size(), 1u);
  EXPECT_EQ(fRoll->Suggested[0], std::make_pair(String(u"cz"), false));
  EXPECT_TRUE(ListShown());
  EXPECT_EQ(Popup()->ItemCount(), 1);
  EXPECT_EQ(Editor().WhispererItemCount(), 1);
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
  std::vector<std::string> editorCalls;
  for (const std::string& call : fProfiler->fCalls)
    if (call.find("TNxInplaceEdit") != std::string::npos) editorCalls.push_back(call);
  EXPECT_EQ(editorCalls, (std::vector<std::string>{"enter TNxInplaceEdit ProcessChangeTimer",
                                                   "exit TNxInplaceEdit ProcessChangeTimer"}));
  // The list's own refill is measured inside the editor's area.
  EXPECT_EQ(fProfiler->fCalls.back(), "exit TNxInplaceEdit ProcessChangeTimer");
  EXPECT_EQ(fGrid.InplaceEdit()->RollPopupDropped(), true);

  // No match closes the list when the pause ends.
  TUserInput::TypeText(u"x");
  fApp.ProcessMessages();
  EXPECT_TRUE(ListShown());  // still open while the pause runs
  fApp.AdvanceClock(250);
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Editor().WhispererItemCount(), 0);

  // A blank text closes the list at once and starts no pause.
  Type(u"c");
  fApp.AdvanceClock(250);
  ASSERT_TRUE(ListShown());
  EXPECT_EQ(Popup()->ItemCount(), 3);
  Type(u" ");
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
  const size_t asked = fRoll->Suggested.size();
  fApp.AdvanceClock(1000);
  EXPECT_EQ(fRoll->Suggested.size(), asked);
}

TEST_F(MultiGridWhispererTest, DownWithAPendingPauseRunsItAtOnce) {
  Place();
  struct TCase {
    const char16_t* Typed;
    bool OnlyAutoComplete;
    bool KeyKept;             // the list keeps the key: the grid stays on the record
    const char16_t* Stored;   // the first record's id afterwards
  };
  const TCase cases[] = {
      {u"c", false, true, u"0000000002"},   // three suggestions: the list drops down, the key stays
      {u"cz", false, false, u"0000000003"}, // one suggestion: taken, the grid moves on
      {u"c", true, false, u"0000000003"},   // auto-complete only: the first match, the grid moves on
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Typed) + (c.OnlyAutoComplete ? " auto-complete" : ""));
    fRoll->OnlyAutoComplete = c.OnlyAutoComplete;
    fTable->First();
    Select(fCur);
    Type(c.Typed);
    ASSERT_NE(Editor().ChangeTimer(), nullptr);
    Press(VK_DOWN);
    EXPECT_EQ(Editor().ChangeTimer(), nullptr);
    EXPECT_EQ(fTable->RecNo(), c.KeyKept ? 1 : 2);
    EXPECT_EQ(ListShown(), c.KeyKept);
    if (c.KeyKept) {
      EXPECT_EQ(Editor().WhispererItemCount(), 3);
      Editor().CloseUpPopup(false);
      fTable->Cancel();
    }
    EXPECT_EQ(StoredID(1), c.Stored);
    // The first record back as it was.
    fTable->First();
    fTable->Edit();
    fTable->FieldByName(u"CUR")->SetAsString(u"0000000002");
    fTable->Post();
  }
}

TEST_F(MultiGridWhispererTest, WithOneSuggestionShownUpAndDownTakeItAndMove) {
  Place();
  struct TCase {
    Word Key;
    int From, To;
  };
  for (const TCase& c : {TCase{VK_DOWN, 1, 2}, TCase{VK_UP, 2, 1}}) {
    SCOPED_TRACE(c.Key == VK_DOWN ? "Down" : "Up");
    fTable->SetRecNo(c.From);
    Select(fCur);
    Type(u"cz");
    fApp.AdvanceClock(250);
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(Editor().WhispererItemCount(), 1);
    Press(c.Key);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(fTable->RecNo(), c.To);
    EXPECT_EQ(StoredID(c.From), u"0000000003");  // CZK, the one suggestion
  }
}

TEST_F(MultiGridWhispererTest, WithTheListOpenDownMovesInItAndEnterTakesTheChoiceWithoutTheGrid) {
  Place();
  std::vector<Word> gridKeys;
  fGrid.OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { gridKeys.push_back(AKey); };
  Type(u"c");
  fApp.AdvanceClock(250);
  ASSERT_TRUE(ListShown());
  gridKeys.clear();
  Press(VK_DOWN);  // CZK, CHF, CAD: the second one
  EXPECT_EQ(fTable->RecNo(), 1);
  EXPECT_TRUE(ListShown());
  Press(VK_RETURN);
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(gridKeys.empty());
  EXPECT_EQ(fTable->RecNo(), 1);
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000004");
  EXPECT_EQ(fCur->Text(), u"CHF");

  // Enter before the pause ends: the first match is written and the grid then takes the key.
  Type(u"ca");
  ASSERT_NE(Editor().ChangeTimer(), nullptr);
  Press(VK_RETURN);
  EXPECT_FALSE(ListShown());
  ASSERT_FALSE(gridKeys.empty());
  EXPECT_EQ(gridKeys.front(), VK_RETURN);
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000005");
  EXPECT_EQ(Editor().Text(), u"CAD");
}

// The keys and the wheel while three suggestions show (CZK, CHF, CAD; the first one chosen):
// Enter takes the chosen one and Escape closes the list without it, both before the grid
// could act; Ctrl+End stays with the editor; the wheel over the grid leaves the record
// where it is.
TEST_F(MultiGridWhispererTest, KeysAndTheWheelWhileTheSuggestionsShow) {
  Place();
  struct TCase {
    const char* Name;
    Word Key;  // 0: the wheel turned over the grid
    nx_widgets::TShiftState Shift;
    int Shown;  // the list afterwards: 1 shown, 0 closed, -1 either
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"Enter takes the chosen suggestion", VK_RETURN, 0, 0, u"0000000003"},
      {"Escape closes them without it", VK_ESCAPE, 0, 0, u"0000000002"},
      {"Ctrl+End is the editor's", VK_END, nx_widgets::ssCtrl, -1, u"0000000002"},
      {"the wheel over the grid moves no record", 0, 0, -1, u"0000000002"},
  };
  std::vector<Word> gridKeys;
  fGrid.OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { gridKeys.push_back(AKey); };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fTable->First();
    Select(fCur);
    Type(u"c");
    fApp.AdvanceClock(250);
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(Editor().WhispererItemCount(), 3);
    gridKeys.clear();
    if (c.Key != 0) {
      TUserInput::PressKey(c.Key, c.Shift);
    } else {
      TUserInput::MouseWheel(fGrid, 20, 40, -120);
    }
    fApp.ProcessMessages();
    EXPECT_EQ(fTable->RecNo(), 1);
    EXPECT_TRUE(fGrid.EditMode());
    if (c.Shown >= 0) EXPECT_EQ(ListShown(), c.Shown == 1);
    if (c.Key == VK_RETURN || c.Key == VK_ESCAPE) EXPECT_TRUE(gridKeys.empty());
    EXPECT_EQ(StoredID(1), c.Stored);
    if (ListShown()) Editor().CloseUpPopup(false);
    if (fTable->State() != dsBrowse) fTable->Cancel();
  }
  fGrid.OnKeyDown = nullptr;
}

TEST_F(MultiGridWhispererTest, LeavingTheCellBeforeThePauseEndsTakesTheFirstMatch) {
  Place();
  // A lookup column edited first leaves the editor with a data list: suggestions still apply.
  Select(fRef);
  EXPECT_EQ(Editor().EditStyle(), TNxEditStyle::esDataList);
  EXPECT_NE(Editor().DataList(), nullptr);
  Select(fCur);
  Type(u"C");
  Press(VK_TAB);
  ASSERT_FALSE(fRoll->Suggested.empty());
  EXPECT_EQ(fRoll->Suggested.back(), std::make_pair(String(u"C"), true));
  EXPECT_EQ(fGrid.SelectedColumn(), fRef);
  EXPECT_EQ(StoredID(1), u"0000000003");
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
}

TEST_F(MultiGridWhispererTest, SuggestionsWithoutARealIdAreNeverWritten) {
  Place();
  fTable->Edit();
  for (const char16_t* id : {u"0000000000", u"123", u"          "}) {
    SCOPED_TRACE(StringToUtf8(id));
    Editor().ApplyWhispererItem(
        TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(String(id), String(u"?"), String())));
    EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000002");
  }
  Editor().ApplyWhispererItem(nullptr);
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000002");
  // A real one is written and shown.
  Editor().ApplyWhispererItem(
      TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(String(u"0000000005"), String(u"CAD"), String())));
  EXPECT_EQ(fTable->FieldByName(u"CUR")->AsString(), u"0000000005");
  EXPECT_EQ(fCur->Text(), u"CAD");
  fTable->Cancel();
}

TEST_F(MultiGridWhispererTest, ARollWithoutSuggestionsOrAnotherColumnMakesNoList) {
  fRoll->WithWhisperer = false;
  Place();
  Type(u"e");
  EXPECT_EQ(Editor().GetPopupWindow(), nullptr);
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
  fApp.AdvanceClock(1000);
  EXPECT_TRUE(fRoll->Suggested.empty());
  EXPECT_TRUE(fRoll->ConfiguredFields.empty());
  // A list made while the roll had suggestions goes when it has none any more.
  fRoll->WithWhisperer = true;
  Type(u"u");
  EXPECT_NE(Editor().GetPopupWindow(), nullptr);
  fRoll->WithWhisperer = false;
  Editor().ConfigureWhisperer();
  EXPECT_EQ(Editor().GetPopupWindow(), nullptr);
  // Another column neither starts a pause nor counts the roll's list.
  fRoll->WithWhisperer = true;
  Type(u"u");
  fApp.AdvanceClock(250);
  Select(fId);
  Type(u"7");
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
  EXPECT_EQ(Editor().WhispererItemCount(), 0);
  EXPECT_FALSE(Editor().RollPopupDropped());
}

TEST_F(MultiGridWhispererTest, MovingTheEditorStopsThePauseAndEmptiesTheList) {
  Place();
  Type(u"c");
  fApp.AdvanceClock(250);
  ASSERT_TRUE(ListShown());
  TUserInput::TypeText(u"z");
  fApp.ProcessMessages();
  ASSERT_NE(Editor().ChangeTimer(), nullptr);
  fTable->Next();
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().ChangeTimer(), nullptr);
  EXPECT_EQ(Popup()->ItemCount(), 0);
  EXPECT_EQ(fTable->RecNo(), 2);
  const size_t asked = fRoll->Suggested.size();
  fApp.AdvanceClock(1000);
  EXPECT_EQ(fRoll->Suggested.size(), asked);
}

TEST_F(MultiGridWhispererTest, TheDroppedListRendersUnderTheEditor) {
  fId->SetCaption(u"Číslo");
  fCur->SetCaption(u"Mena");
  fRef->SetVisible(false);
  Place();
  Type(u"c");
  fApp.AdvanceClock(250);
  ASSERT_TRUE(ListShown());
  const nx_graphics::TSurface grid = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TSurface list = nx_widgets::RenderToSurface(*Popup());
  EXPECT_TRUE(nvcl_test::MatchesGolden(grid, "multigrid_whisperer_grid"));
  EXPECT_TRUE(nvcl_test::MatchesGolden(list, "multigrid_whisperer_list"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES")) {
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_whisperer_grid.png"), grid);
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_whisperer_list.png"), list);
  }
}

// The shared pause: stopped from inside its own event it stays alive until the event has
// returned; a failing event still closes its profiler area and the failure reaches the caller.
TEST(WhispererTimer, StopInsideTheEventAndAFailingEvent) {
  nx_widgets::TApplication app;
  int fired = 0;
  std::unique_ptr<TNxWhispererTimer> timer;
  timer = std::make_unique<TNxWhispererTimer>([&] {
    ++fired;
    timer->RunProfiled(nullptr, u"T", [&] {
      timer->Stop();
      EXPECT_FALSE(timer->Pending());
    });
  });
  timer->Start(100);
  EXPECT_TRUE(timer->Pending());
  timer->Start(100);  // a restart keeps one timer
  app.AdvanceClock(99);
  EXPECT_EQ(fired, 0);
  app.AdvanceClock(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer->Timer(), nullptr);
  app.AdvanceClock(500);
  EXPECT_EQ(fired, 1);

  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  EXPECT_THROW(timer->RunProfiled(TIntfPtr<INxProfiler>(profiler.get()), u"T", [] { throw EAbort(u"stop"); }), EAbort);
  EXPECT_EQ(profiler->fCalls, (std::vector<std::string>{"enter T ProcessChangeTimer", "exit T ProcessChangeTimer"}));
  EXPECT_EQ(WhispererDelay(nullptr), static_cast<Cardinal>(cNxWhispererDefaultDelay));
}

}  // namespace multigrid_whisperer_test
