// The multi-line grid's work on many rows: selecting, unselecting and inverting on both kinds
// of dataset, selecting by ids (a blank entry ends the list), the lists of selected ids, the
// clipboard text and its right, the bulk and the single delete with their questions, the find
// dialog entry, and the data navigator driving the grid.
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/model/iSecureX.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/MultiGridSelectionSupport.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "tests/support/TestContext.h"

#include <algorithm>

namespace multigrid_test {
namespace select_test {

constexpr TGUID kCopyPoint = TGUID::Parse("{D0305A86-0353-4D63-ADC5-B7A639142C04}");

// The host's security as far as the copy right needs it: the one point, whose operations
// are all undefined (and so allowed) unless the point is missing.
class TSecurityHost : public TInterfaced<TInterfacedObject, INxCentralCache, INxSecurityDefinitionManager,
                                         INxSecurityPoint> {
 public:
  bool HasPoint = true;
  TIntfPtr<INxSecurityPoint> GetPoint(const String& APointID) override {
    if (!HasPoint || APointID != ZUDGuid::Pack(kCopyPoint)) return nullptr;
    return TIntfPtr<INxSecurityPoint>(static_cast<INxSecurityPoint*>(this));
  }
  void EnumClasses(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  void EnumPoints(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  void EnumPrivileges(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  String Get_Name() override { return u"Zoznamy"; }
  String Get_GroupName() override { return u"Systém"; }
  Integer GetOperationID(const TGUID&) override { return -1; }
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() override {
    return TIntfPtr<INxSecurityDefinitionManager>(static_cast<INxSecurityDefinitionManager*>(this));
  }
  TIntfPtr<INxSecurityManager> GetSecurityManager() override { return nullptr; }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() override { return nullptr; }
};

class TSecurityContext : public nx_test::TTestContextBase<TNxInterfacedObject> {
 public:
  explicit TSecurityContext(TIntfPtr<TSecurityHost> AHost) : fHost(std::move(AHost)) {}
  TIntfPtr<INxCentralCache> GetCentralCache() override {
    return TIntfPtr<INxCentralCache>(static_cast<INxCentralCache*>(fHost.get()));
  }

 private:
  TIntfPtr<TSecurityHost> fHost;
};

class MultiGridSelectTest : public MultiGridTest {
 protected:
  void SetUp() override {
    MultiGridTest::SetUp();
    TIntfPtr<TSecurityContext> made(NxCreate<TSecurityContext>(fSecurity));
    fContext = TIntfPtr<INxContext>(static_cast<INxContext*>(made.get()));
    fGrid.OnGetContext = [this](TObject*) { return fContext; };
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fDds.owned.reset();
    MultiGridTest::TearDown();
  }
  void MultiSelectOn() { fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect)); }
  // A data dataset with the rows named by ANames (ids 0000000001 ...) on a shown grid.
  void OpenData(std::initializer_list<const char16_t*> ANames) {
    AddColumn(u"NAME", 0, 0, 0);
    for (const char16_t* n : ANames) fDds->AddRow(n);
    fDds->Open();
    fSource.SetDataSet(fDds.d);
    fGrid.SetDataSource(&fSource);
    Place(380, 200);
    MultiSelectOn();
  }
  // The memory table with ARows rows on a shown grid.
  void OpenTable(int ARows) {
    Open(ARows);
    Place(380, 200);
    MultiSelectOn();
  }
  std::vector<int> SelectedRecNos(TDataSet* ADataSet) { return multigrid_test::SelectedRecNos(fGrid, ADataSet); }
  // The user's copy: Ctrl+C on the grid, browsing (read-only, so no editor takes the keys).
  void CopyByKeys() {
    fGrid.SetReadOnly(true);
    fGrid.SetFocus();
    fApp.ProcessMessages();
    ASSERT_TRUE(fGrid.Focused());
    nx_widgets::TUserInput::PressKey('C', nx_widgets::ssCtrl);
    fApp.ProcessMessages();
  }
  static String Id(int N) { return Format(u"%.10d", {N}); }
  std::vector<std::string> SelectedIds() {
    TStringList ids;
    fGrid.FillListFromSelectedRows(&ids, false);
    std::vector<std::string> result;
    for (int i = 0; i < ids.Count(); ++i) result.push_back(Narrow(ids[i]));
    return result;
  }
  // Every modal form is noted as "caption|text" and answered: message boxes by the next of
  // AAnswers (then OK), other forms with OK.
  void AnswerForms(std::vector<int> AAnswers) {
    fAnswers = std::move(AAnswers);
    fApp.SetModalHook([this](TCustomForm& AForm) {
      if (AForm.ModalResult() != mrNone) return;
      if (auto* confirm = dynamic_cast<TNxConfirmationMessageForm*>(&AForm)) {
        fConfirmTexts.push_back(StringToUtf8(confirm->Text()) + "|" + StringToUtf8(confirm->GetCopyText()));
        int answer = mrCancel;
        if (!fConfirmAnswers.empty()) {
          answer = fConfirmAnswers.front();
          fConfirmAnswers.erase(fConfirmAnswers.begin());
        }
        confirm->SetModalResult(answer);
        return;
      }
      if (auto* result = dynamic_cast<TNxConfirmationResultMessageForm*>(&AForm)) {
        fForms.push_back(StringToUtf8(result->Text()) + "|" + StringToUtf8(result->WarningsMemo()->Text()));
        result->SetModalResult(mrOk);
        return;
      }
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
        fForms.push_back(StringToUtf8(box->Text()) + "|" + StringToUtf8(box->GetCopyText()));
        int answer = mrOk;
        if (!fAnswers.empty()) {
          answer = fAnswers.front();
          fAnswers.erase(fAnswers.begin());
        }
        box->SetModalResult(answer);
        return;
      }
      fForms.push_back(StringToUtf8(AForm.Text()));
      AForm.SetModalResult(mrOk);
    });
  }

  TIntfPtr<TSecurityHost> fSecurity{new TSecurityHost};
  TIntfPtr<INxContext> fContext;
  nx_test::TDataSetScope fDds;
  std::vector<int> fAnswers, fConfirmAnswers;
  std::vector<std::string> fForms, fConfirmTexts;
};

// ---------------------------------------------------------------------------
// Selecting

TEST_F(MultiGridSelectTest, SelectUnselectAndInvertOnBothKindsOfDataset) {
  struct TStep {
    const char* Name;
    std::function<void(TNxMultiGrid&)> Do;
    std::vector<int> Selected;
  };
  const std::vector<TStep> steps = {
      {"select all", [](TNxMultiGrid& G) { G.SelectAll(); }, {1, 2, 3, 4, 5}},
      {"unselect all", [](TNxMultiGrid& G) { G.UnselectAll(); }, {}},
      {"invert none", [](TNxMultiGrid& G) { G.InvertSelectedRows(); }, {1, 2, 3, 4, 5}},
      {"unselect two",
       [](TNxMultiGrid& G) {
         G.UnselectAll();
         G.DataSet()->SetRecNo(2);
         G.SelectedRows().SetCurrentRowSelected(true);
         G.DataSet()->SetRecNo(4);
         G.SelectedRows().SetCurrentRowSelected(true);
       },
       {2, 4}},
      {"invert two of five", [](TNxMultiGrid& G) { G.InvertSelectedRows(); }, {1, 3, 5}},
  };
  for (int kind = 0; kind < 2; ++kind) {
    TDataSet* ds = nullptr;
    if (kind == 0) {
      OpenTable(5);
      ds = fTable.get();
    } else {
      fGrid.SetDataSource(nullptr);
      OpenData({u"a", u"b", u"c", u"d", u"e"});
      ds = fDds.d;
    }
    ds->SetRecNo(3);
    for (const TStep& s : steps) {
      s.Do(fGrid);
      EXPECT_EQ(SelectedRecNos(ds), s.Selected) << s.Name << (kind ? " (data dataset)" : "");
    }
    EXPECT_EQ(ds->RecNo(), 4) << "the position is kept";
  }
  // Without multi-select nothing is selected.
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goMultiSelect));
  fGrid.SelectAll();
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
}

TEST_F(MultiGridSelectTest, SelectRowsByIdsOnADataDataset) {
  OpenData({u"a", u"b", u"c", u"d", u"e"});
  EXPECT_EQ(fGrid.SelectRows(static_cast<TNxParameters*>(nullptr)), 5);
  fGrid.UnselectAll();
  // A blank entry ends the list: "A;;B" selects A only.
  EXPECT_EQ(fGrid.SelectRows(Id(2) + u";;" + Id(4)), 1);
  EXPECT_EQ(SelectedIds(), (std::vector<std::string>{Narrow(Id(2))}));
  EXPECT_EQ(fGrid.SelectRows(Id(5) + u"; " + Id(1) + u";unknown"), 3);
  fGrid.UnselectAll();
  TOwnedPtr<TNxParameters> ids(NxCreate<TNxParameters>());
  for (int n : {3, 1, 9}) ids->New<TNxStringParameter>(Format(u"P%d", {n}))->SetAsString(Id(n));
  EXPECT_EQ(fGrid.SelectRows(ids.get()), 2);
  EXPECT_EQ(SelectedRecNos(fDds.d), (std::vector<int>{1, 3}));
  TOwnedPtr<TNxParameters> one(NxCreate<TNxParameters>());
  one->New<TNxStringParameter>(u"P")->SetAsString(Id(3));
  EXPECT_EQ(fGrid.UnSelectRows(one.get()), 1);
  EXPECT_EQ(SelectedRecNos(fDds.d), (std::vector<int>{1}));
  // An empty tree selects nothing.
  TOwnedPtr<TNxParameters> none(NxCreate<TNxParameters>());
  EXPECT_EQ(fGrid.SelectRows(none.get()), 0);
}

TEST_F(MultiGridSelectTest, SelectRowsOnAnotherDatasetSelectsNothing) {
  OpenTable(4);
  EXPECT_EQ(fGrid.SelectRows(static_cast<TNxParameters*>(nullptr)), 0);
  EXPECT_EQ(fGrid.SelectRows(u"1;2"), 0);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  // Walking the dataset works on any kind.
  EXPECT_EQ(fGrid.SelectRowsInCommonDataSet(false, nullptr), 4);
  fGrid.UnselectAll();
  fTable->SetRecNo(2);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  EXPECT_EQ(fGrid.SelectRowsInCommonDataSet(true, nullptr), 3);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(fTable->RecNo(), 2);
}

TEST_F(MultiGridSelectTest, TheListsOfSelectedIds) {
  OpenData({u"a", u"b", u"c", u"d"});
  fDds->SetRecNo(3);
  TStringList ids;
  fGrid.FillStringsFromSelectedRows(&ids);
  ASSERT_EQ(ids.Count(), 1);
  EXPECT_EQ(ids[0], Id(3)) << "nothing selected: the current row";
  fGrid.FillListFromSelectedRows(&ids, false);
  EXPECT_EQ(ids.Count(), 0);
  fGrid.SelectRows(Id(4) + u";" + Id(2));
  fGrid.FillSortedStringsFromSelectedRows(&ids);
  ASSERT_EQ(ids.Count(), 2);
  EXPECT_EQ(ids[0], Id(2));
  EXPECT_EQ(ids[1], Id(4));
  std::vector<TNxDataItem*> items;
  fGrid.FillSortedListFromSelectedRows(&items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], fDds->Row(1));
  EXPECT_EQ(items[1], fDds->Row(3));
  EXPECT_EQ(fGrid.GetSelectedDataItem(2), nullptr);
}

// ---------------------------------------------------------------------------
// The clipboard

TEST_F(MultiGridSelectTest, TheClipboardTextOfOneUnselectedRow) {
  OpenTable(3);
  AddColumn(u"ID", 0, 0, 0)->SetCaption(u"Číslo");
  AddColumn(u"NAME", 0, 0, 1)->SetCaption(u"Názov");
  AddColumn(u"AMOUNT", 0, 1, 0)->SetCaption(u"Suma");
  AddColumn(u"DAY", 0, 1, 1)->SetCaption(u"Deň");
  AddColumn(u"NAME", 1, 0, 0);          // the same key again: left out
  AddColumn(u"ID", 0, 2, 0)->SetVisible(false);
  fTable->SetRecNo(2);
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"Row \"2\"");
  fTable->FieldByName(u"DAY")->SetAsDateTime(CFxDate::NullDate());
  fTable->Post();
  nx_widgets::Clipboard().SetAsText(u"before");
  CopyByKeys();
  // The null date is an empty cell (the row's trailing tab goes).
  const String expected = u"Číslo\tNázov\tSuma\tDeň\r\n2\t\"Row \"\"2\"\"\"\t" +
                          fGrid.GetColumn(2)->DisplayText() + u"\r\n";
  EXPECT_EQ(StringToUtf8(nx_widgets::Clipboard().AsText()), StringToUtf8(expected));
  EXPECT_EQ(fTable->RecNo(), 2);

  // Selected rows are copied in their order.
  fGrid.DataSet()->SetRecNo(3);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  fGrid.DataSet()->SetRecNo(1);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  CopyByKeys();
  const String text = nx_widgets::Clipboard().AsText();
  // A date is a quoted cell, a number a bare one.
  const String head = u"Číslo\tNázov\tSuma\tDeň\r\n1\t\"Row 1\"\t" + fGrid.GetColumn(2)->DisplayText() + u"\t\"";
  EXPECT_EQ(StringToUtf8(text.substr(0, head.size())), StringToUtf8(head));
  EXPECT_NE(text.find(u"\r\n3\t\"Row 3\""), String::npos);
  EXPECT_EQ(fTable->RecNo(), 1);
}

// The host takes a selected record of the in-memory table away before the user copies; asked
// to go there, the table stays on a record the user did not select. That record is not copied
// in its place: the copy holds the selected records that are still there.
TEST_F(MultiGridSelectTest, ACopyLeavesOutASelectedRecordThatIsGone) {
  OpenTable(5);
  AddColumn(u"ID", 0, 0, 0)->SetCaption(u"Číslo");
  fGrid.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  for (Word key : {Word(VK_DOWN), Word(VK_INSERT), Word(VK_DOWN), Word(VK_INSERT)})
    nx_widgets::TUserInput::PressKey(key);
  ASSERT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{2, 4}));
  // The host deletes record 4 and the user goes to record 1.
  ASSERT_TRUE(fTable->Locate(u"ID", Variant(4)));
  fTable->Delete();
  nx_widgets::TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  ASSERT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  nx_widgets::Clipboard().SetAsText(u"before");
  CopyByKeys();
  EXPECT_EQ(StringToUtf8(nx_widgets::Clipboard().AsText()), "Číslo\r\n2\r\n");
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
}

// A board that notes every wait window shown as "caption|text|maximum".
class TNotingBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  std::vector<std::string> Shown;

 protected:
  void DoShow(TNxWaitWinManager::TNxWaitWinItem* AItem) override {
    Shown.push_back(StringToUtf8(AItem->Caption) + "|" + StringToUtf8(AItem->Text) + "|" + std::to_string(AItem->Max));
  }
};

// Every kind of date-time field holding the null date is an empty cell, and the copy's
// wait window carries its words as the text, under no caption, with a step per selected row.
TEST_F(MultiGridSelectTest, TheNullDateOfEveryDateFieldIsAnEmptyCellAndTheWaitTextIsShown) {
  fTable.reset(NxCreate<TMtMemoryData>(nullptr));
  fTable->FieldDefs().Add(u"ID", ftInteger);
  fTable->FieldDefs().Add(u"DAY", ftDate);
  fTable->FieldDefs().Add(u"AT", ftTime);
  fTable->FieldDefs().Add(u"STAMP", ftDateTime);
  fTable->Open();
  fTable->AppendRecord({Variant(1), Variant(CFxDate::NullDate()), Variant(CFxDate::NullDate()),
                        Variant(CFxDate::NullDate())});
  fTable->AppendRecord({Variant(2), Variant(CFxDate::NullDate()), Variant(CFxDate::NullDate()),
                        Variant(CFxDate::NullDate())});
  fTable->First();
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  Place(380, 200);
  MultiSelectOn();
  AddColumn(u"ID", 0, 0, 0)->SetCaption(u"Číslo");
  AddColumn(u"DAY", 0, 0, 1)->SetCaption(u"Deň");
  AddColumn(u"AT", 0, 0, 2)->SetCaption(u"Čas");
  AddColumn(u"STAMP", 0, 0, 3)->SetCaption(u"Okamih");
  fGrid.SelectAll();

  TNxWaitWinManager& manager = WaitWinManager();
  const TIntfPtr<INxWaitWinBoard> original = manager.ActiveBoard();
  TIntfPtr<TNotingBoard> board(NxCreate<TNotingBoard>());
  manager.SetBoard(TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(board.get())), false);
  CopyByKeys();
  manager.SetBoard(original, false);

  EXPECT_EQ(StringToUtf8(nx_widgets::Clipboard().AsText()), "Číslo\tDeň\tČas\tOkamih\r\n1\r\n2\r\n");
  ASSERT_FALSE(board->Shown.empty());
  EXPECT_EQ(board->Shown.front(), "|Doplňujem dáta do clipboardu|2");
}

// A lookup column counts as having no field: its name is a quoted cell, though its field is
// a number.
TEST_F(MultiGridSelectTest, ALookupColumnIsCopiedAsAQuotedText) {
  OpenTable(2);
  auto* named = new TNxMultiGridLookupColumn(&fForm);
  named->SetName(u"Named");
  named->SetFieldName(u"ID");
  named->SetOrder(1);
  named->SetCaption(u"Názov");
  named->Values()->Add(u"Jeden=1");
  named->Values()->Add(u"Dva=2");
  fGrid.AddColumn(named);
  CopyByKeys();
  EXPECT_EQ(StringToUtf8(nx_widgets::Clipboard().AsText()), "Názov\r\n\"Jeden\"\r\n");
}

// A quote inside a lookup column's text is copied as it is, not doubled as in a text field;
// a column of empty caption at the end leaves no tab behind in the title.
TEST_F(MultiGridSelectTest, ALookupTextKeepsItsQuotesInTheCopy) {
  OpenTable(2);
  AddColumn(u"ID", 0, 0, 0)->SetCaption(u"Číslo");
  auto* named = new TNxMultiGridLookupColumn(&fForm);
  named->SetName(u"Named");
  named->SetFieldName(u"NAME");
  named->SetOrder(1);
  named->Values()->Add(u"Prvý \"A\"=Row 1");
  fGrid.AddColumn(named);
  CopyByKeys();
  EXPECT_EQ(StringToUtf8(nx_widgets::Clipboard().AsText()), "Číslo\r\n1\t\"Prvý \"A\"\"\r\n");
}

TEST_F(MultiGridSelectTest, WithoutTheRightTheCopyIsRefusedInABox) {
  OpenTable(2);
  AddColumn(u"ID", 0, 0, 0);
  fSecurity->HasPoint = false;
  AnswerForms({});
  nx_widgets::Clipboard().SetAsText(u"before");
  CopyByKeys();
  ASSERT_EQ(fForms.size(), 1u);
  EXPECT_EQ(fForms[0].substr(0, fForms[0].find('|')), "Neoprávnený prístup");
  EXPECT_EQ(nx_widgets::Clipboard().AsText(), u"before");
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(MultiGridSelectTest, ABulkDeleteCollectsTheErrorsAndKeepsTheFailedRowSelected) {
  OpenTable(3);
  AddColumn(u"ID", 0, 0, 0);
  fTable->BeforeDelete = [](TDataSet* D) {
    if (D->FieldByName(u"ID")->AsInteger() == 2) throw Exception(u"Záznam je zamknutý");
  };
  int afterDelete = 0;
  fGrid.OnAfterDelete = [&](TObject*) { ++afterDelete; };
  fGrid.SelectAll();
  AnswerForms({mrYes});
  fGrid.DoDelete();
  fTable->BeforeDelete = nullptr;
  EXPECT_EQ(fTable->RecordCount(), 1);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
  EXPECT_TRUE(fGrid.SelectedRows().CurrentRowSelected());
  ASSERT_GE(fForms.size(), 2u);
  EXPECT_NE(fForms[0].find("3"), std::string::npos) << fForms[0];  // the question names the count
  EXPECT_EQ(fForms[1].substr(0, 12), "Upozornenie|");
  EXPECT_NE(fForms[1].find("- Záznam je zamknutý"), std::string::npos) << fForms[1];
  EXPECT_EQ(afterDelete, 1);
  EXPECT_FALSE(fGrid.DeleteAutoConfirmation().Started());

  // Answering No deletes nothing.
  fForms.clear();
  AnswerForms({mrNo});
  fGrid.DoDelete();
  EXPECT_EQ(fTable->RecordCount(), 1);
  EXPECT_EQ(fForms.size(), 1u);
}

TEST_F(MultiGridSelectTest, ABulkDeleteOfADataDatasetAsksEachRowsDoubtAndCancelStops) {
  OpenData({u"a", u"b", u"c"});
  for (int i = 0; i < 3; ++i) {
    fDds->Row(i)->Object->SoftDeleteAnswer = false;
    fDds->Row(i)->Object->ErrorMsg = u"Doklad je zaúčtovaný";
  }
  fGrid.SelectAll();
  // Yes to the question, Cancel to the first row's doubt: the batch stops there.
  fConfirmAnswers = {mrCancel};
  AnswerForms({mrYes});
  fGrid.DoDelete();
  ASSERT_EQ(fConfirmTexts.size(), 1u);
  EXPECT_NE(fConfirmTexts[0].find("Doklad je zaúčtovaný\r\nChcete záznam napriek tomu zmazať?"), std::string::npos)
      << fConfirmTexts[0];
  EXPECT_EQ(fDds->RecordCount(), 3);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 3);
  EXPECT_FALSE(fDds->OnValidateDelete) << "the handler is cleared after the batch";

  // Yes for every doubt deletes them all.
  fConfirmTexts.clear();
  fConfirmAnswers = {mrYes, mrYes, mrYes};
  AnswerForms({mrYes});
  fGrid.DoDelete();
  EXPECT_EQ(fConfirmTexts.size(), 3u);
  EXPECT_EQ(fDds->RecordCount(), 0);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
}

// The host takes a selected record of the in-memory table away; asked to go there, the table
// stays where its cursor was, on a record the user did not select. The bulk delete fails at
// that record, as at any error but the data layer's "gone", and deletes no other in its place.
TEST_F(MultiGridSelectTest, ABulkDeleteNeverDeletesARecordTheUserDidNotSelect) {
  OpenTable(30);
  AddColumn(u"ID", 0, 0, 0);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  for (int i = 0; i < 10; ++i) nx_widgets::TUserInput::PressKey(VK_UP);
  for (Word key : {Word(VK_INSERT), Word(VK_DOWN), Word(VK_INSERT)}) nx_widgets::TUserInput::PressKey(key);
  ASSERT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{20, 22}));
  // The host deletes record 22.
  ASSERT_TRUE(fTable->Locate(u"ID", Variant(22)));
  fTable->Delete();
  AnswerForms({mrYes});
  EXPECT_THROW(nx_widgets::TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt), EDatabaseError);
  std::vector<int> expected, left;
  for (int id = 1; id <= 30; ++id)
    if (id != 20 && id != 22) expected.push_back(id);
  for (fTable->First(); !fTable->Eof(); fTable->Next()) left.push_back(fTable->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(fForms.size(), 1u) << "the question alone, no result";
  EXPECT_FALSE(fGrid.DeleteAutoConfirmation().Started());
}

TEST_F(MultiGridSelectTest, ASingleDeleteAsksForTheCurrentRow) {
  OpenTable(3);
  AddColumn(u"ID", 0, 0, 0);
  fTable->SetRecNo(2);
  AnswerForms({mrYes});
  fGrid.DoDelete();
  ASSERT_EQ(fForms.size(), 1u);
  EXPECT_NE(fForms[0].find("Naozaj chcete vymazať aktuálny záznam?"), std::string::npos);
  EXPECT_EQ(fTable->RecordCount(), 2);
  // Not without the delete option, nor on a read-only grid.
  fGrid.SetReadOnly(true);
  fGrid.DoDelete();
  EXPECT_EQ(fForms.size(), 1u);
}

// ---------------------------------------------------------------------------
// Find and the navigator

TEST_F(MultiGridSelectTest, FindWithoutAFindServiceRaisesTheInterfaceError) {
  OpenTable(2);
  EXPECT_THROW(fGrid.FindValueInGrid(), EIntfCastError);
}

TEST_F(MultiGridSelectTest, TheNavigatorReachesTheGridThroughItsInterface) {
  OpenData({u"a", u"b", u"c"});
  TIntfPtr<INxNavigatorGrid> nav = SupportsObject<INxNavigatorGrid>(&fGrid);
  ASSERT_TRUE(nav);
  TOwnedPtr<TNxParameters> ids(NxCreate<TNxParameters>());
  ids->New<TNxStringParameter>(u"A")->SetAsString(Id(3));
  ids->New<TNxStringParameter>(u"B")->SetAsString(Id(1));
  fGrid.SelectRows(Id(2));
  nav->SelectRows(ids.get());
  EXPECT_EQ(nav->GetSelectedRowCount(), 2);
  TStringList filled;
  nav->FillStringsFromSelectedRows(&filled);
  // In the dataset's bookmark order: a data dataset orders its bookmarks by the items'
  // addresses, so the two ids may come either way round.
  ASSERT_EQ(filled.Count(), 2);
  std::vector<String> got{filled[0], filled[1]};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<String>{Id(1), Id(3)}));
  EXPECT_THROW(nav->FindValueInGrid(), EIntfCastError);
}

// Indexes no row has answer nothing; the search cache follows an insert and a delete.
TEST_F(MultiGridSelectTest, IndexesOutsideTheRowsAndTheSearchCacheAfterChanges) {
  OpenData({u"a", u"b", u"c"});
  fGrid.SelectRows(Id(2));
  ASSERT_EQ(fGrid.SelectedRows().Count(), 1);
  EXPECT_EQ(fGrid.GetSelectedDataItem(-1), nullptr);
  EXPECT_EQ(fGrid.GetSelectedDataItem(std::numeric_limits<int>::min()), nullptr);
  EXPECT_EQ(fGrid.GetSelectedDataItem(std::numeric_limits<int>::max()), nullptr);
  EXPECT_NE(fGrid.GetSelectedDataItem(0), nullptr);
  EXPECT_FALSE(fGrid.IsRowSelected(-1));
  EXPECT_FALSE(fGrid.IsRowSelected(1000));
  EXPECT_FALSE(fGrid.IsRowSelected(std::numeric_limits<int>::min()));
  EXPECT_TRUE(fGrid.IsRowSelected(1));
  EXPECT_FALSE(fGrid.IsRowSelected(0));
  // The bookmark list's search cache after an insert. The list keeps the dataset's bookmark
  // order, which for a data dataset is the items' addresses: the third row goes before or
  // after the selected second one as the dataset compares them.
  int index = -1;
  fDds->SetRecNo(2);
  const TBookmark second = fDds->GetBookmark();
  fDds->SetRecNo(3);
  const TBookmark third = fDds->GetBookmark();
  const int place = fDds->CompareBookmarks(third, second) > 0 ? 1 : 0;
  EXPECT_FALSE(fGrid.SelectedRows().Find(third, index));
  EXPECT_EQ(index, place);
  fGrid.SelectedRows().AddItem(third);
  EXPECT_TRUE(fGrid.SelectedRows().Find(third, index));
  EXPECT_EQ(index, place);
  fGrid.SelectedRows().DeleteItem(third);
  EXPECT_FALSE(fGrid.SelectedRows().Find(third, index));
}

}  // namespace select_test
}  // namespace multigrid_test
