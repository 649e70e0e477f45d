// The data grid's services as a form uses them: the columns manager made by the host's
// object factory once an object space can be found (and told of identity changes), the
// report channel over the object space, and the information panel and the hints as the
// user's keys, clicks and mouse moves leave them.
#include "nx/nvcl/dbgrid/uNxDBGrid.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/TestContext.h"

#include <string>
#include <vector>

namespace nvcl_test {
namespace uNxDBGridServicesTest {

// A columns manager of the host: notes what the grid tells it.
class TNotingManager : public TNxDummyGridColumnsManager {
 public:
  explicit TNotingManager(std::vector<std::string>& ACalls) : fCalls(ACalls) {}
  TIntfPtr<INxGrid> Grid;
  void Init(const TIntfPtr<INxGrid>& AGrid) override {
    Grid = AGrid;
    fCalls.push_back("Init");
  }
  void Reset() override { fCalls.push_back("Reset"); }
  void Dispose() override {
    fCalls.push_back("Dispose");
    Grid = nullptr;
  }
  bool IsDummy() override { return false; }

 private:
  std::vector<std::string>& fCalls;
};

// The host's object factory: makes the columns manager and notes every class id asked.
class TManagerFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  explicit TManagerFactory(std::vector<std::string>& ACalls) : fCalls(ACalls) {}
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  std::vector<TGUID> Asked;
  TIntfPtr<TNotingManager> Made;
  bool Refuse = false;  // the class is unknown: nothing is made
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    Asked.push_back(ACLSID);
    if (Refuse) {
      AObject = nullptr;
      return;
    }
    Made = new TNotingManager(fCalls);
    AObject = TIntfPtr<IInterface>(static_cast<INxGridManager*>(Made.get()));
  }

 private:
  std::vector<std::string>& fCalls;
};

// The report-channel registry of the host: numbers the channels it opens.
class TChannels : public TInterfaced<TNxApplicationContextExtension, INxReportChannelsACe> {
 public:
  explicit TChannels(std::vector<std::string>& ACalls) : fCalls(ACalls) {}
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<INxObjectSpace> OpenedFor;
  TIntfPtr<INxReportChannel> FindChannel(const String&) override { return nullptr; }
  String CreateChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) override {
    OpenedFor = AObjectSpace;
    const String name = Format(u"CH%d", {++fOpened});
    fCalls.push_back("open " + StringToUtf8(name));
    return name;
  }
  void DropChannel(const String& AName) override { fCalls.push_back("drop " + StringToUtf8(AName)); }

 private:
  std::vector<std::string>& fCalls;
  int fOpened = 0;
};

class TSpace : public nx_test::TTestObjectSpaceBase<TInterfacedObject> {};

class NxDBGridServicesTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 400, 260);
    fTable.reset(NxCreate<TNxMemoryDataset>(nullptr));
    Fill(*fTable, 5);
    fSource.SetDataSet(fTable.get());
  }
  // ID and NAME, ARows rows "Riadok 1" ..., on the first row.
  static void Fill(TNxMemoryDataset& ATable, int ARows) {
    ATable.FieldDefs().Add(u"ID", ftInteger);
    ATable.FieldDefs().Add(u"NAME", ftWideString, 20);
    ATable.Open();
    for (int i = 1; i <= ARows; ++i) ATable.AppendRecord({Variant(i), Variant(Format(u"Riadok %d", {i}))});
    ATable.First();
  }
  void TearDown() override {
    if (fGrid) fGrid->SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  static TIntfPtr<INxApplicationContextInternals> Internals() {
    return IntfCast<INxApplicationContextInternals>(RootAppContext());
  }
  TNxDBGrid& Open() {
    fGrid = new TNxDBGrid(&fForm);
    for (const char16_t* f : {u"ID", u"NAME"}) {
      TColumn* c = fGrid->Columns().Add();
      c->SetFieldName(f);
      c->SetWidth(100);
    }
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, 300, 200);
    fGrid->SetDataSource(&fSource);
    fForm.Show();
    fGrid->SetFocus();
    fApp.ProcessMessages();
    return *fGrid;
  }
  void ClickRow(int ARow, TShiftState AShift = 0) {
    const TRect r = fGrid->CellRect(2, ARow);
    TUserInput::MouseDown(*fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, AShift);
    TUserInput::MouseUp(*fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, AShift);
    fApp.ProcessMessages();
  }

  // What the host's services were told; outlives the form, whose grid tells them last.
  std::vector<std::string> fCalls;
  TForm fForm{nullptr};
  TOwnedPtr<TNxMemoryDataset> fTable;
  TDataSource fSource{nullptr};
  TNxDBGrid* fGrid = nullptr;
};

TEST_F(NxDBGridServicesTest, ColumnsManagerComesFromTheFactoryOnceAnObjectSpaceIsFound) {
  TIntfPtr<TManagerFactory> factory(new TManagerFactory(fCalls));
  Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(factory.get())));
  struct TUnregister {
    ~TUnregister() { Internals()->UnregisterExtension(INxObjectFactory::IID, false); }
  } unregister;
  auto& grid = Open();
  // No object space: the null manager, the factory is not asked.
  EXPECT_TRUE(grid.ColumnsMgr()->IsDummy());
  EXPECT_TRUE(factory->Asked.empty());
  // The form's object space becomes findable: the next call brings the host's manager.
  TIntfPtr<INxObjectSpace> space(new TSpace);
  grid.OnGetObjectSpace = [&](TObject*) { return space; };
  auto manager = grid.ColumnsMgr();
  ASSERT_EQ(factory->Asked.size(), 1u);
  EXPECT_EQ(factory->Asked[0], TGUID::Parse("{22D38CFF-0433-4335-A5AD-BCD850E5A762}"));
  ASSERT_EQ(manager.get(), static_cast<INxGridManager*>(factory->Made.get()));
  EXPECT_FALSE(manager->IsDummy());
  EXPECT_EQ(grid.ColumnsMgr().get(), manager.get());  // kept
  EXPECT_EQ(factory->Asked.size(), 1u);
  EXPECT_EQ(fCalls, std::vector<std::string>{"Init"});
  // The grid the manager was given answers for the grid.
  ASSERT_TRUE(factory->Made->Grid);
  EXPECT_EQ(factory->Made->Grid->GetColumns(), static_cast<TDBGridColumns*>(&grid.Columns()));

  // The identity: another GridID resets the manager; the same GridID changes nothing.
  TNxGridIdentification id{};
  id.GridID = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  id.BOCLSID = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  id.Name = u"Výpisy";
  fCalls.clear();
  grid.SetGridIdentification(id);
  EXPECT_EQ(fCalls, std::vector<std::string>{"Reset"});
  EXPECT_EQ(factory->Made->Grid->GetGridID(), id.GridID);
  EXPECT_EQ(grid.GridID(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(grid.GridIDPacked().size(), 26u);
  TNxGridIdentification same{};
  same.GridID = id.GridID;
  same.Name = u"Iné";
  grid.SetGridIdentification(same);
  EXPECT_EQ(String(grid.GridIdentification().Name), u"Výpisy");
  EXPECT_EQ(grid.GridIdentification().BOCLSID, id.BOCLSID);
  EXPECT_EQ(fCalls, std::vector<std::string>{"Reset"});
  // The site independence: a change resets, the same value does not.
  grid.SetColDefsAreSiteIndependent(true);
  grid.SetColDefsAreSiteIndependent(true);
  EXPECT_TRUE(factory->Made->Grid->ColDefsAreSiteIndependent());
  EXPECT_EQ(fCalls, (std::vector<std::string>{"Reset", "Reset"}));

  // The grid goes with its form: the manager is disposed.
  fCalls.clear();
  manager = nullptr;
  grid.SetDataSource(nullptr);
  delete fGrid;
  fGrid = nullptr;
  EXPECT_EQ(fCalls, std::vector<std::string>{"Dispose"});
}

// A host that cannot make the columns manager (no factory, or a factory without the class):
// the grid keeps the null manager and works on.
TEST_F(NxDBGridServicesTest, WithoutTheHostsManagerTheNullManagerAnswers) {
  auto& grid = Open();
  TIntfPtr<INxObjectSpace> space(new TSpace);
  grid.OnGetObjectSpace = [&](TObject*) { return space; };
  TIntfPtr<INxGridManager> manager;
  EXPECT_NO_THROW(manager = grid.ColumnsMgr());
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->IsDummy());

  TIntfPtr<TManagerFactory> factory(new TManagerFactory(fCalls));
  factory->Refuse = true;
  Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(factory.get())));
  struct TUnregister {
    ~TUnregister() { Internals()->UnregisterExtension(INxObjectFactory::IID, false); }
  } unregister;
  EXPECT_NO_THROW(manager = grid.ColumnsMgr());
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->IsDummy());
  EXPECT_EQ(factory->Asked.size(), 1u);
  TNxGridIdentification id{};
  id.GridID = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_NO_THROW(grid.SetGridIdentification(id));
  EXPECT_EQ(grid.GridIdentification().GridID, id.GridID);
  // The host learns the class later: the next call brings its manager.
  factory->Refuse = false;
  EXPECT_FALSE(grid.ColumnsMgr()->IsDummy());
}

TEST_F(NxDBGridServicesTest, ReportChannelIsOpenedOverTheObjectSpaceAndDroppedWithTheGrid) {
  TIntfPtr<TChannels> channels(new TChannels(fCalls));
  Internals()->RegisterExtension(INxReportChannelsACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(channels.get())));
  struct TUnregister {
    ~TUnregister() { Internals()->UnregisterExtension(INxReportChannelsACe::IID, false); }
  } unregister;
  auto& grid = Open();
  grid.CreateChannel();  // no object space: nothing opened
  EXPECT_TRUE(fCalls.empty());
  EXPECT_TRUE(grid.Evaluator()->ReportChannel().empty());
  TIntfPtr<INxObjectSpace> space(new TSpace);
  grid.OnGetObjectSpace = [&](TObject*) { return space; };
  grid.CreateChannel();
  EXPECT_EQ(grid.Evaluator()->ReportChannel(), u"CH1");
  EXPECT_EQ(channels->OpenedFor.get(), space.get());
  grid.CreateChannel();  // the old channel is closed before the new one opens
  EXPECT_EQ(grid.Evaluator()->ReportChannel(), u"CH2");
  grid.SetDataSource(nullptr);
  delete fGrid;
  fGrid = nullptr;
  EXPECT_EQ(fCalls, (std::vector<std::string>{"open CH1", "drop CH1", "open CH2", "drop CH2"}));
}

TEST_F(NxDBGridServicesTest, TheEvaluatorsKindIsChosenOnceByTheFirstDataset) {
  auto& grid = Open();
  nx_test::TDataSetScope data;
  data->AddRow(u"a");
  data->Open();
  // Over the data dataset the object evaluator; the memory table later does not change it.
  fSource.SetDataSet(data.d);
  fApp.ProcessMessages();
  TNxRptEvaluator* evaluator = grid.Evaluator();
  EXPECT_NE(dynamic_cast<TNxObjectEvaluator*>(evaluator), nullptr);
  EXPECT_EQ(dynamic_cast<TNxFieldListEvaluator*>(evaluator), nullptr);
  fSource.SetDataSet(fTable.get());
  fApp.ProcessMessages();
  EXPECT_EQ(grid.Evaluator(), evaluator);
  fSource.SetDataSet(nullptr);
}

// The panel's texts as the user sees them: description, current number, divider, total.
std::vector<String> SummaryTexts(TNxInfoGridPanel& APanel) {
  return {APanel.LabelSummaryDesc()->Caption(), APanel.ActualLabel()->Caption(),
          APanel.LabelSummaryDividerDesc()->Caption(), APanel.AllLabel()->Caption()};
}

TEST_F(NxDBGridServicesTest, InformationPanelFollowsTheUsersMovesAndMarks) {
  auto& grid = Open();
  grid.SetMultiSelect(true);
  auto* panel = new TNxInfoGridPanel(&fForm);
  panel->SetParent(&fForm);
  panel->SetTop(205);
  grid.SetInfoGridPanel(panel);
  fApp.ProcessMessages();
  EXPECT_TRUE(panel->MultiSelect());
  EXPECT_EQ(SummaryTexts(*panel), (std::vector<String>{u" Záznam: ", u"1 ", u"z ", u"5 "}));
  EXPECT_FALSE(panel->SelectedPanel()->Visible());

  // Keys and clicks move the current record; the panel follows each move.
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(SummaryTexts(*panel), (std::vector<String>{u" Záznam: ", u"3 ", u"z ", u"5 "}));
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  fApp.ProcessMessages();
  EXPECT_EQ(panel->ActualLabel()->Caption(), u"5 ");
  for (int i = 0; i < 3; ++i) TUserInput::PressKey(VK_UP);
  fApp.ProcessMessages();
  EXPECT_EQ(panel->ActualLabel()->Caption(), u"2 ");

  // Ctrl+clicks mark rows: the marked count shows beside the summary.
  ClickRow(4, nx_widgets::ssCtrl);
  ClickRow(5, nx_widgets::ssCtrl);
  ASSERT_EQ(grid.SelectedRows().Count(), 2);
  EXPECT_EQ(panel->SelectedCount(), 2);
  EXPECT_TRUE(panel->SelectedPanel()->Visible());
  EXPECT_EQ(panel->LabelSelectedDesc()->Caption(), u" Označené: ");
  EXPECT_EQ(panel->SelectedLabel()->Caption(), u"2 ");
  EXPECT_EQ(panel->ActualLabel()->Caption(), u"5 ");
  // While the count is suppressed, marking more leaves it.
  grid.SetSuppressSelectedCountRefresh(true);
  ClickRow(3, nx_widgets::ssCtrl);
  ASSERT_EQ(grid.SelectedRows().Count(), 3);
  EXPECT_EQ(panel->SelectedLabel()->Caption(), u"2 ");
  grid.SetSuppressSelectedCountRefresh(false);
  ClickRow(3, nx_widgets::ssCtrl);
  ASSERT_EQ(grid.SelectedRows().Count(), 2);
  EXPECT_EQ(panel->SelectedLabel()->Caption(), u"2 ");
  ClickRow(4, nx_widgets::ssCtrl);
  EXPECT_EQ(panel->SelectedLabel()->Caption(), u"1 ");

  // A record filter leaves no count or position to show.
  fTable->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  TUserInput::PressKey(VK_UP);
  fApp.ProcessMessages();
  EXPECT_TRUE(panel->Filtered());
  EXPECT_EQ(panel->AllCount(), 0);
  EXPECT_EQ(panel->ActualLabel()->Caption(), u"???");
  EXPECT_EQ(panel->Hint(), u"Spôsob filtrovania zoznamu neumožňuje zobraziť\r\npočet záznamov a aktuálnu pozíciu.");
  fTable->SetOnFilterRecord(nullptr);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(SummaryTexts(*panel), (std::vector<String>{u" Záznam: ", u"4 ", u"z ", u"5 "}));

  // The panel freed by its owner: the grid lets it go and goes on without it.
  delete panel;
  EXPECT_EQ(grid.InfoGridPanel(), nullptr);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->RecNo(), 5);
}

// A table that pages its records from the server: it knows the total and the position only
// through its counter.
class TPagingTable : public TNxMemoryDataset, public INxPagingDataSet, public INxPagingRecordCount {
 public:
  using TNxMemoryDataset::TNxMemoryDataset;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxPagingDataSet::IID) {
      *AObj = static_cast<INxPagingDataSet*>(this);
      return S_OK;
    }
    if (AIID == INxPagingRecordCount::IID) {
      *AObj = static_cast<INxPagingRecordCount*>(this);
      return S_OK;
    }
    return TNxMemoryDataset::QueryInterface(AIID, AObj);
  }
  bool IsSequenced() override { return false; }
  Integer GetRecordCount() override { return 120; }
  Integer GetRecordPosition() override { return RecNo() + 4; }
};

TEST_F(NxDBGridServicesTest, APagingDatasetsPanelAsksForTheCountWhenTheUserClicks) {
  TOwnedPtr<TPagingTable> table(NxCreate<TPagingTable>(nullptr));
  Fill(*table, 3);
  fSource.SetDataSet(table.get());
  auto& grid = Open();
  auto* panel = new TNxInfoGridPanel(&fForm);
  panel->SetParent(&fForm);
  panel->SetTop(205);
  grid.SetInfoGridPanel(panel);
  fApp.ProcessMessages();
  // The total is not known: the button stands in place of the summary.
  EXPECT_FALSE(panel->SummaryPanel()->Visible());
  ASSERT_TRUE(panel->RecordCountButton()->Visible());
  EXPECT_EQ(panel->RecordCountButton()->Caption(), u"Počet záznamov");
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  ClickMiddle(*panel->RecordCountButton());
  fApp.ProcessMessages();
  EXPECT_EQ(panel->RecordCountButton()->Caption(), u"Záznam: 6 z 120");
  grid.SetDataSource(nullptr);
}

TEST_F(NxDBGridServicesTest, HintsOfTitlesAndCells) {
  auto& grid = Open();
  auto* first = static_cast<TNxColumn*>(grid.Columns().Items(0));
  first->SetHint(u"  ");  // a blank hint shows the caption
  first->Title().SetCaption(u"Číslo");
  static_cast<TNxColumn*>(grid.Columns().Items(1))->SetHint(u"Názov riadku");
  auto move = [&](int ACol, int ARow) {
    const TRect r = grid.CellRect(ACol, ARow);
    TUserInput::MouseMove(grid, r.Left + 4, r.Top + 4);
    fApp.ProcessMessages();
  };
  const struct {
    int Col, Row;
    bool CellHints;
    bool Active;
    const char16_t* Hint;
  } cases[] = {
      {1, 0, false, true, u"Číslo"},          // title with a blank hint: its caption
      {2, 0, false, true, u"Názov riadku"},   // title with a hint
      {2, 2, false, false, nullptr},          // data cell without cell hints
      {1, 3, true, true, u"Číslo 0:3"},       // data cell with cell hints, through the event
      {2, 1, true, true, u"Názov riadku 1:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << ":" << c.Row);
    grid.SetShowCellHint(c.CellHints);
    grid.OnShowCellHint = [](String& AText, int AX, int AY) { AText += Format(u" %d:%d", {AX, AY}); };
    move(c.Col, c.Row);
    EXPECT_EQ(grid.HintActive(), c.Active);
    if (c.Hint) EXPECT_EQ(grid.CurrentHint(), c.Hint);
  }
  // The indicator's title shows nothing new; without titles nothing shows.
  move(2, 0);
  EXPECT_EQ(grid.HintColumn(), grid.Columns().Items(1));
  move(0, 0);
  EXPECT_EQ(grid.HintColumn(), grid.Columns().Items(1));
  EXPECT_EQ(grid.CurrentHint(), u"Názov riadku");
  grid.SetOptions(grid.Options() & ~DBGridOpt(dgTitles));
  fApp.ProcessMessages();
  move(1, 1);
  EXPECT_FALSE(grid.HintActive());
  EXPECT_EQ(grid.HintColumn(), nullptr);
}


// With cell hints the title column stays the hint's across the data rows: back on the same
// title the hint does not start again; without cell hints a data row forgets the column.
TEST_F(NxDBGridServicesTest, TitleHintColumnKeptAcrossCellHints) {
  auto& grid = Open();
  static_cast<TNxColumn*>(grid.Columns().Items(1))->SetHint(u"Názov riadku");
  auto move = [&](int ACol, int ARow) {
    const TRect r = grid.CellRect(ACol, ARow);
    TUserInput::MouseMove(grid, r.Left + 4, r.Top + 4);
    fApp.ProcessMessages();
  };
  grid.SetShowCellHint(true);
  grid.OnShowCellHint = [](String& AText, int AX, int AY) { AText += Format(u" %d:%d", {AX, AY}); };
  move(2, 0);
  EXPECT_EQ(grid.CurrentHint(), u"Názov riadku");
  move(2, 2);
  EXPECT_EQ(grid.CurrentHint(), u"Názov riadku 1:2");
  EXPECT_EQ(grid.HintColumn(), grid.Columns().Items(1));
  move(2, 0);
  EXPECT_EQ(grid.HintColumn(), grid.Columns().Items(1));
  EXPECT_EQ(grid.CurrentHint(), u"Názov riadku 1:2") << "the same title column does not restart";
  grid.SetShowCellHint(false);
  move(2, 2);
  EXPECT_EQ(grid.HintColumn(), nullptr);
  move(2, 0);
  EXPECT_EQ(grid.CurrentHint(), u"Názov riadku");
}


// A table closed under the panel: count and position go to 0; opened again they follow it.
TEST_F(NxDBGridServicesTest, AClosedTableLeavesThePanelAtZero) {
  auto& grid = Open();
  auto* panel = new TNxInfoGridPanel(&fForm);
  panel->SetParent(&fForm);
  panel->SetTop(205);
  grid.SetInfoGridPanel(panel);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  ASSERT_EQ(panel->Actual(), 3);
  ASSERT_EQ(panel->AllCount(), 5);
  fTable->Close();
  fApp.ProcessMessages();
  EXPECT_EQ(panel->AllCount(), 0);
  EXPECT_EQ(panel->Actual(), 0);
  // Opened again (an in-memory table may come back empty), the panel shows the table's own.
  fTable->Open();
  if (fTable->RecordCount() == 0)
    for (int i = 1; i <= 2; ++i) fTable->AppendRecord({Variant(i), Variant(Format(u"Riadok %d", {i}))});
  fTable->First();
  fApp.ProcessMessages();
  EXPECT_EQ(panel->AllCount(), fTable->RecordCount());
  EXPECT_EQ(panel->Actual(), 1);
}

}  // namespace uNxDBGridServicesTest
}  // namespace nvcl_test
