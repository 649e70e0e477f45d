// The data grid's own copies and export over a data dataset: the selected rows in record
// order whatever order they were selected in, the grid's position, selection and data source
// put back, the large-copy question and the refusal without the right shown in the grid's
// message boxes, the string list's heading modes, the image column left out, one cell of the
// selected column, and the export's file handed to a spreadsheet application.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/TestContext.h"

#include <limits>
#include <map>

namespace nvcl_test {
namespace uNxDBGridCopyTest {

using nx_test::TTestDataDataSet;

// The host's rights: the list-copy point, its copy operation granted or not.
class TCopyRights : public TInterfaced<TInterfacedObject, INxSecurityDefinitionManager, INxSecurityManager,
                                       INxSecurityPoint, INxCentralCache> {
 public:
  TIntfPtr<INxSecurityPoint> GetPoint(const String& APointID) override {
    if (APointID != ZUDGuid::Pack(cNxCopyListPoint)) return nullptr;
    return TIntfPtr<INxSecurityPoint>(static_cast<INxSecurityPoint*>(this));
  }
  void EnumClasses(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  void EnumPoints(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  void EnumPrivileges(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  String Get_Name() override { return u"Zoznamy"; }
  String Get_GroupName() override { return u"Systém"; }
  Integer GetOperationID(const TGUID& AOperation) override { return AOperation == cNxCopyListOperation ? 3 : -1; }
  bool PointAccessCheck(const String&, const String&, Integer AMask) override {
    ++Checks;
    return Granted && AMask == 8;
  }
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() override {
    return TIntfPtr<INxSecurityDefinitionManager>(static_cast<INxSecurityDefinitionManager*>(this));
  }
  TIntfPtr<INxSecurityManager> GetSecurityManager() override {
    return TIntfPtr<INxSecurityManager>(static_cast<INxSecurityManager*>(this));
  }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() override { return nullptr; }

  bool Granted = true;
  int Checks = 0;
};

class TCopyContext : public nx_test::TTestContextBase<TInterfacedObject> {
 public:
  explicit TCopyContext(TIntfPtr<TCopyRights> ARights) : fRights(std::move(ARights)) {}
  TIntfPtr<INxCentralCache> GetCentralCache() override {
    return TIntfPtr<INxCentralCache>(static_cast<INxCentralCache*>(fRights.get()));
  }
  TIntfPtr<INxCompanyCache> GetCompanyCache() override {
    return TIntfPtr<INxCompanyCache>(static_cast<INxCompanyCache*>(fCompany.get()));
  }

 private:
  TIntfPtr<TCopyRights> fRights;
  TIntfPtr<nx_test::TTestCompanySpace> fCompany{NxCreate<nx_test::TTestCompanySpace>()};
};

// The owner of the grid's form: it offers the context the rights are asked on (none when
// switched off).
class TCopyContextOwner : public TComponent, public INxContextualObject {
 public:
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxContextualObject::IID || AIID == IInterface::IID) {
      *AObj = static_cast<INxContextualObject*>(this);
      return S_OK;
    }
    *AObj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TIntfPtr<INxContext> GetContext() override {
    return Offers ? TIntfPtr<INxContext>(NxCreate<TCopyContext>(Rights)) : nullptr;
  }
  TIntfPtr<TCopyRights> Rights{NxCreate<TCopyRights>()};
  bool Offers = true;
};

// An office suite that reads the file it is asked to load; everything else answers objects.
class TCopyOffice : public TInterfaced<TInterfacedObject, INxSpreadsheetAutomation, INxAutomationObject> {
 public:
  bool IsRegistered(const String& AProgId) override { return AProgId == SNxOfficeProgId; }
  TIntfPtr<INxAutomationObject> CreateObject(const String&) override { return Self(); }
  bool ActivateWindow(const String& ATitle) override {
    Activated.push_back(ATitle);
    return true;
  }
  Variant GetProperty(const String&, const std::vector<Variant>&) override { return AutomationVar(Self()); }
  void SetProperty(const String&, const std::vector<Variant>&, const Variant&) override {}
  Variant CallMethod(const String& AName, const std::vector<Variant>& AArgs) override {
    if (AName == u"loadComponentFromURL") {
      Url = AArgs.at(0).AsString();
      // The path behind "file://", its escapes decoded.
      const std::string url = StringToUtf8(Url);
      std::string path;
      for (size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
          path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          path += url[i];
        }
      }
      Path = Utf8ToString(path);
      ReadFileContent(Path, Bytes);
    }
    if (AName == u"queryKey") return Variant(1);
    return AutomationVar(Self());
  }

  String Url, Path;
  std::string Bytes;
  std::vector<String> Activated;

 private:
  TIntfPtr<INxAutomationObject> Self() { return TIntfPtr<INxAutomationObject>(static_cast<INxAutomationObject*>(this)); }
};

// Three plain pictures for the image column.
struct TCopyImages {
  TCopyImages() : List(std::make_unique<nx_graphics::TImageList>(16, 16)) {
    for (TColor c : {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue})
      List->Add(TSurface(16, 16, nx_graphics::ColorToPixel(c)));
  }
  std::unique_ptr<nx_graphics::TImageList> List;
};

class NxDBGridCopyTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 420, 240);
    nx_widgets::Clipboard().SetAsText(u"before");
    fApp.SetModalHook([this](TCustomForm& AForm) {
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
        fBoxes.push_back(AForm.Text() + u"|" + box->MessageLabel()->Caption());
        box->SetModalResult(fAnswer);
      }
    });
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    SetSpreadsheetAutomation(nullptr);
    if (fGrid) {
      fGrid->AfterSelectionChanged = nullptr;
      fGrid->SetDataSource(nullptr);
    }
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // A multi-select grid over ARows rows "R1" ... (QTY i, ids "0000000001" ...) with the
  // columns Meno (NAME), Počet (QTY), an empty one and Kód (ID).
  TNxDBGrid& Open(int ARows) {
    for (int i = 1; i <= ARows; ++i) fData->AddRow(Format(u"R%d", {i}), IntToStr(i));
    fData->Open();
    fData->First();
    fSource.SetDataSet(fData);
    fGrid = new TNxDBGrid(&fForm);
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, 400, 220);
    fGrid->SetDataSource(&fSource);
    fGrid->SetMultiSelect(true);
    for (const auto& [field, caption] : std::vector<std::pair<String, String>>{
             {u"NAME", u"Meno"}, {u"QTY", u"Počet"}, {String(), u"Prázdny"}, {u"ID", u"Kód"}}) {
      TColumn* column = fGrid->Columns().Add();
      column->SetFieldName(field);
      column->Title().SetCaption(caption);
    }
    fForm.Show();
    fApp.ProcessMessages();
    return *fGrid;
  }
  void GoTo(int ARow) {
    fData->First();
    fData->MoveBy(ARow - 1);
  }
  void Select(std::initializer_list<int> ARows) {
    for (int row : ARows) {
      GoTo(row);
      fGrid->SelectedRows().SetCurrentRowSelected(true);
    }
  }
  // The names of the selected rows in record order.
  String SelectedNames() {
    String names;
    const TBytes here = fData->GetBookmark();
    for (fData->First(); !fData->Eof(); fData->Next())
      if (fGrid->SelectedRows().CurrentRowSelected())
        names += (names.empty() ? u"" : u",") + fData->FieldByName(u"NAME")->AsString();
    fData->GotoBookmark(here);
    return names;
  }
  static String Line(int ARow) { return Format(u"\"R%d\"\t%d\t\t\"%.10d\"\r\n", {ARow, ARow, ARow}); }
  String Clip() { return nx_widgets::Clipboard().AsText(); }
  String Current() { return fData->FieldByName(u"NAME")->AsString(); }

  TImageListRegistry fRegistry;
  TCopyContextOwner fContextOwner;
  TForm fForm{&fContextOwner};
  nx_test::TDataSetScope fDataScope;
  TTestDataDataSet* fData = fDataScope.d;
  TDataSource fSource{nullptr};
  TNxDBGrid* fGrid = nullptr;
  std::vector<String> fBoxes;
  int fAnswer = mrYes;
};

const String kHeader = u"Meno\tPočet\tPrázdny\tKód\r\n";

TEST_F(NxDBGridCopyTest, SelectedRowsCopyInRecordOrderAndTheGridComesBack) {
  auto& grid = Open(6);
  Select({5, 2, 4});
  GoTo(3);
  int reports = 0;
  grid.AfterSelectionChanged = [&](TObject*, TStrings*) { ++reports; };
  const int left = grid.LeftCol();
  for (bool byBookmark : {false, true}) {
    SCOPED_TRACE(byBookmark ? "by bookmark" : "by id");
    nx_widgets::Clipboard().SetAsText(u"before");
    reports = 0;
    if (byBookmark)
      grid.SaveDataToClipboard2(false, 0);
    else
      grid.SaveDataToClipboard(false, 0);
    EXPECT_EQ(Clip(), kHeader + Line(2) + Line(4) + Line(5));
    EXPECT_EQ(grid.DataSource(), &fSource);
    EXPECT_EQ(Current(), u"R3");
    EXPECT_EQ(SelectedNames(), u"R2,R4,R5");
    EXPECT_EQ(grid.UpdateLock(), 0);
    EXPECT_EQ(grid.LeftCol(), left);
    EXPECT_GT(reports, 0) << "the selection is reported again";
  }
  EXPECT_EQ(fContextOwner.Rights->Checks, 2);
  EXPECT_TRUE(fBoxes.empty());

  // Nothing selected: the current row alone, and still nothing selected afterwards.
  grid.UnselectAll();
  GoTo(6);
  grid.SaveDataToClipboard(false, 0);
  EXPECT_EQ(Clip(), kHeader + Line(6));
  EXPECT_EQ(grid.GetSelectedRowCount(), 0);
}

TEST_F(NxDBGridCopyTest, TheQuestionAboveTheLimitAndTheRefusalAreTheGridsMessageBoxes) {
  auto& grid = Open(4);
  Select({1, 2, 3});
  grid.SaveDataToClipboard(true, 3);
  EXPECT_TRUE(fBoxes.empty());
  EXPECT_EQ(Clip(), kHeader + Line(1) + Line(2) + Line(3));

  nx_widgets::Clipboard().SetAsText(u"before");
  fAnswer = mrNo;
  grid.SaveDataToClipboard(true, 2);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0], u"Kopírovanie|Je označených 3 záznamov. Operácia kopírovania môže trvať i dlhšiu dobu.\r\n"
                       u"Naozaj si želáte pokračovať?");
  EXPECT_EQ(Clip(), u"before");
  EXPECT_EQ(SelectedNames(), u"R1,R2,R3");

  // Without the right (or without any context to ask) nothing is copied or exported.
  fAnswer = mrOk;
  fBoxes.clear();
  fContextOwner.Rights->Granted = false;
  grid.SaveDataToClipboard2(false, 0);
  auto list = NewStringList();
  grid.SaveDataToStrings(false, 1, false, false, 0, list.get());
  fContextOwner.Offers = false;
  grid.CopyCellContentToClipboard();
  grid.ExportData(false, 0);
  EXPECT_EQ(Clip(), u"before");
  EXPECT_EQ(list->GetCount(), 0);
  ASSERT_EQ(fBoxes.size(), 4u);
  EXPECT_EQ(fBoxes[0], u"Neoprávnený prístup|Nemáte oprávnenie na operáciu Systém->Zoznamy->" +
                           GetOperationName(cNxCopyListOperation) + u".");
  for (const String& box : fBoxes) EXPECT_EQ(box.substr(0, box.find(u'|')), u"Neoprávnený prístup");
  EXPECT_EQ(SelectedNames(), u"R1,R2,R3");
}

TEST_F(NxDBGridCopyTest, StringsHeadingModesTheImageColumnAndOneCell) {
  auto& grid = Open(3);
  Select({3, 1});
  GoTo(2);
  struct TCase {
    int Heading;
    std::vector<String> Items;
  };
  for (const TCase& c : {TCase{0, {Line(1) + Line(3)}}, TCase{1, {kHeader + Line(1) + Line(3)}},
                         TCase{2, {u"NAME", u"QTY", u"", u"ID"}}}) {
    auto list = NewStringList();
    list->Add(u"old");
    grid.SaveDataToStrings(false, c.Heading, true, false, 0, list.get());
    std::vector<String> got;
    for (Integer i = 0; i < list->GetCount(); ++i) got.push_back(list->Get(i));
    EXPECT_EQ(got, c.Items) << c.Heading;
    EXPECT_EQ(Current(), u"R2");
    EXPECT_EQ(SelectedNames(), u"R1,R3");
  }

  // The image column stands first and gives neither a caption nor a cell.
  TCopyImages images;
  grid.SetImageFieldName(u"QTY");
  grid.SetImages(images.List.get());
  ASSERT_NE(grid.ImageColumn(), nullptr);
  auto ids = NewStringList();
  String header, row;
  grid.BuildHeaderLine(header, *ids, fData);
  grid.BuildRowLine(row, *ids, fData);
  EXPECT_EQ(header + u"\r\n", kHeader);
  EXPECT_EQ(row + u"\r\n", Line(2));
  grid.SetImages(nullptr);

  // One cell of the selected column, unquoted.
  grid.CopyCellContentToClipboard();
  EXPECT_EQ(Clip(), u"R2");
}

// A user's click on the cell of raw column ACol in grid row ARow, with the keys held.
void ClickCell(TNxDBGrid& AGrid, int ACol, int ARow, TShiftState AShift = 0) {
  const TRect r = AGrid.CellRect(ACol, ARow);
  TUserInput::MouseDown(AGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, AShift);
  TUserInput::MouseUp(AGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, AShift);
  Application().ProcessMessages();
}

TEST_F(NxDBGridCopyTest, MarkedRowsKeepEveryCharacterOfTheirValues) {
  const std::vector<String> names = {u"a\"b", u"x\ty", u"p\r\nq", u"Ľudo Šťastný", u"\U0001F600 úsmev", u""};
  for (size_t i = 0; i < names.size(); ++i) fData->AddRow(names[i], IntToStr(static_cast<int>(i) + 1));
  auto& grid = Open(0);
  grid.SetFocus();
  // The user marks every row with Ctrl+clicks, out of order.
  for (int row : {5, 2, 6, 1, 4, 3}) ClickCell(grid, 1, row, nx_widgets::ssCtrl);
  ASSERT_EQ(grid.SelectedRows().Count(), 6);
  ASSERT_EQ(Current(), u"p\r\nq");
  auto line = [&](int ARow, bool AWithQty) {
    String name = names[ARow - 1];
    for (size_t at = 0; (at = name.find(u'"', at)) != String::npos; at += 2) name.insert(at, 1, u'"');
    return u"\"" + name + u"\"\t" + (AWithQty ? IntToStr(ARow) + u"\t" : String()) + u"\t" +
           Format(u"\"%.10d\"", {ARow}) + u"\r\n";
  };
  String expected = kHeader;
  for (int row = 1; row <= 6; ++row) expected += line(row, true);
  for (bool byBookmark : {false, true}) {
    SCOPED_TRACE(byBookmark ? "by bookmark" : "by id");
    nx_widgets::Clipboard().SetAsText(u"before");
    if (byBookmark)
      grid.SaveDataToClipboard2(false, 0);
    else
      grid.SaveDataToClipboard(false, 0);
    EXPECT_EQ(Clip(), expected);
    EXPECT_EQ(Current(), u"p\r\nq");
    EXPECT_EQ(grid.SelectedRows().Count(), 6);
  }
  // A hidden column gives neither a caption nor a cell.
  grid.Columns().Items(1)->SetVisible(false);
  fApp.ProcessMessages();
  grid.SaveDataToClipboard2(false, 0);
  expected = u"Meno\tPrázdny\tKód\r\n";
  for (int row = 1; row <= 6; ++row) expected += line(row, false);
  EXPECT_EQ(Clip(), expected);
}

// An open in-memory table with the grid's fields ID, NAME and QTY (of AQtyType), empty.
TOwnedPtr<TNxMemoryDataset> MemoryTable(TFieldType AQtyType) {
  TOwnedPtr<TNxMemoryDataset> table(NxCreate<TNxMemoryDataset>(nullptr));
  table->FieldDefs().Add(u"ID", ftWideString, 10);
  table->FieldDefs().Add(u"NAME", ftWideString, 20);
  table->FieldDefs().Add(u"QTY", AQtyType);
  table->Open();
  return table;
}

TEST_F(NxDBGridCopyTest, AMissingNumberIsCopiedAsAnEmptyCell) {
  auto& grid = Open(0);
  // A table whose first row has no number.
  TOwnedPtr<TNxMemoryDataset> table = MemoryTable(ftFloat);
  table->AppendRecord({Variant(String(u"A1")), Variant(String(u"Bez počtu")), Variant()});
  table->AppendRecord({Variant(String(u"A2")), Variant(String(u"Nula")), Variant(0.0)});
  static_cast<TNumericField*>(table->FieldByName(u"QTY"))->DisplayFormat = u"#,##0.00";
  table->First();
  fSource.SetDataSet(table.get());
  grid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_TRUE(table->FieldByName(u"QTY")->IsNull());
  ASSERT_EQ(table->FieldByName(u"QTY")->DisplayText(), u"");
  grid.SaveDataToClipboard2(false, 0);
  EXPECT_EQ(Clip(), kHeader + u"\"Bez počtu\"\t\t\t\"A1\"\r\n");
  // One cell: the user clicks the missing number, then the zero.
  ClickCell(grid, 2, 1);
  grid.CopyCellContentToClipboard();
  EXPECT_EQ(Clip(), u"");
  ClickCell(grid, 2, 2);
  grid.CopyCellContentToClipboard();
  EXPECT_EQ(Clip(), Format(u"0%s00", {String(1, FormatSettings().DecimalSeparator)}));
  fSource.SetDataSet(nullptr);
}

// A check column over a large-integer field (a descendant of the integer field): every value
// but 0 is a ticked box, also far beyond 32 bits, in the painted grid, and "Áno" in what the
// user copies; 0 is an empty box and "Nie".
TEST_F(NxDBGridCopyTest, ACheckColumnOverALargeIntegerFieldTicksEveryValueButZero) {
  auto& grid = Open(0);
  TOwnedPtr<TNxMemoryDataset> table = MemoryTable(ftLargeint);
  const int64_t values[] = {0, 0, 1, int64_t{1} << 32, -(int64_t{1} << 40), std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()};
  const int rows = static_cast<int>(std::size(values));
  for (int i = 0; i < rows; ++i)
    table->AppendRecord({Variant(IntToStr(i + 1)), Variant(Format(u"R%d", {i + 1})), Variant(values[i])});
  table->First();
  fSource.SetDataSet(table.get());
  TNxColExtender& check = static_cast<TNxColumn*>(grid.Columns().GetColumn(1))->ColExtender();
  check.SetColumnID(u"CHECK");
  check.SetActive(true);
  check.SetFieldName(u"QTY");
  check.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
  grid.SetFocus();
  ASSERT_NO_THROW(fApp.ProcessMessages());
  nx_graphics::TSurface picture;
  ASSERT_NO_THROW(picture = nx_widgets::RenderToSurface(grid));
  // The check cells of the rows the user is not on: row 2 holds 0, row 3 holds 1.
  auto cell = [&](int ARow) {
    const TRect r = grid.CellRect(2, ARow);
    std::vector<nx_graphics::TPixel> pixels;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) pixels.push_back(picture.Pixel(x, y));
    return pixels;
  };
  const auto empty = cell(2), ticked = cell(3);
  EXPECT_NE(empty, ticked);
  for (int row = 4; row <= rows; ++row) EXPECT_EQ(cell(row), ticked) << "row " << row;

  // The user copies each check cell, then every row marked.
  auto answer = [&](int ARow) { return String(values[ARow - 1] != 0 ? u"Áno" : u"Nie"); };
  for (int row = 1; row <= rows; ++row) {
    ClickCell(grid, 2, row);
    grid.CopyCellContentToClipboard();
    EXPECT_EQ(Clip(), answer(row)) << "row " << row;
  }
  String expected = kHeader;
  for (int row = 1; row <= rows; ++row) {
    ClickCell(grid, 1, row, nx_widgets::ssCtrl);
    expected += Format(u"\"R%d\"\t%s\t\t\"%d\"\r\n", {row, answer(row), row});
  }
  grid.SaveDataToClipboard2(false, 0);
  EXPECT_EQ(Clip(), expected);
  fSource.SetDataSet(nullptr);
}

TEST_F(NxDBGridCopyTest, OneCellOfTheColumnTheUserPressed) {
  fData->AddRow(u"Prvý", u"7");
  fData->AddRow(u"\U0001F600 úsmev", u"1234");
  auto& grid = Open(0);
  grid.SetFocus();
  const struct {
    int Col, Row;
    const char16_t* Clip;
  } cases[] = {
      {2, 1, u"7"},                   // the number of the first row
      {1, 2, u"\U0001F600 úsmev"},    // text beyond the basic plane, unquoted
      {4, 1, u"0000000001"},          // the id
      {3, 2, u"before"},              // a column without field: the clipboard keeps its text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << ":" << c.Row);
    nx_widgets::Clipboard().SetAsText(u"before");
    ClickCell(grid, c.Col, c.Row);
    grid.CopyCellContentToClipboard();
    EXPECT_EQ(Clip(), c.Clip);
  }
  // The pressed column is taken away by the host: the copy falls back to the selected
  // cell's column of the current row.
  ClickCell(grid, 2, 1);
  grid.DeleteColumnByFieldName(u"QTY");
  fApp.ProcessMessages();
  nx_widgets::Clipboard().SetAsText(u"before");
  grid.CopyCellContentToClipboard();
  EXPECT_NE(Clip(), u"7");
  EXPECT_TRUE(Clip() == u"Prvý" || Clip() == u"0000000001" || Clip() == u"before") << StringToUtf8(Clip());
}

// A board that notes every wait window shown as "caption|text|maximum".
class TCopyWaitBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  std::vector<String> Shown;

 protected:
  void DoShow(TNxWaitWinManager::TNxWaitWinItem* AItem) override {
    Shown.push_back(AItem->Caption + u"|" + AItem->Text + u"|" + IntToStr(AItem->Max));
  }
};

TEST_F(NxDBGridCopyTest, ARowGoneBeforeTheCopyIsSkippedAndNotMarkedAgain) {
  auto& grid = Open(5);
  grid.SetFocus();
  for (int row : {4, 2, 5}) ClickCell(grid, 1, row, nx_widgets::ssCtrl);
  ASSERT_EQ(SelectedNames(), u"R2,R4,R5");
  // Someone else deletes R4 behind the grid's back.
  fData->Collection()->Remove(fData->Row(3));
  TNxWaitWinManager& manager = WaitWinManager();
  const TIntfPtr<INxWaitWinBoard> original = manager.ActiveBoard();
  TIntfPtr<TCopyWaitBoard> board(NxCreate<TCopyWaitBoard>());
  manager.SetBoard(TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(board.get())), false);
  grid.SaveDataToClipboard2(false, 0);
  manager.SetBoard(original, false);
  EXPECT_EQ(Clip(), kHeader + Line(2) + Line(5));
  EXPECT_EQ(SelectedNames(), u"R2,R5");
  EXPECT_EQ(Current(), u"R5");
  ASSERT_FALSE(board->Shown.empty());
  // The sorted list walks the rows that are still there: R4 is no longer listed.
  EXPECT_EQ(board->Shown.front(), u"|Doplňujem dáta do clipboardu|2");
  grid.SaveDataToClipboard(false, 0);
  EXPECT_EQ(Clip(), kHeader + Line(2) + Line(5));
}

TEST_F(NxDBGridCopyTest, WithNothingMarkedNoLimitAsksTheQuestion) {
  auto& grid = Open(3);
  GoTo(2);
  for (int limit : {-1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(limit);
    nx_widgets::Clipboard().SetAsText(u"before");
    fAnswer = mrNo;
    grid.SaveDataToClipboard(true, limit);
    EXPECT_TRUE(fBoxes.empty());
    EXPECT_EQ(Clip(), kHeader + Line(2));
    auto list = NewStringList();
    grid.SaveDataToStrings(true, 0, false, false, limit, list.get());
    EXPECT_TRUE(fBoxes.empty());
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->Get(0), Line(2));
  }
}

// A filtered table walks by bookmark and is put back by bookmark: the user's current row,
// marks and the columns scrolled to the right all stay.
TEST_F(NxDBGridCopyTest, AFilteredTableComesBackWhereTheUserLeftIt) {
  auto& grid = Open(0);
  TOwnedPtr<TNxMemoryDataset> table = MemoryTable(ftInteger);
  for (int i = 1; i <= 6; ++i) table->AppendRecord({Variant(IntToStr(i)), Variant(Format(u"R%d", {i})), Variant(i)});
  table->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
    AAccept = ADataSet->FieldByName(u"QTY")->AsInteger() % 2 == 1;
  });
  table->SetFiltered(true);
  table->First();
  ASSERT_FALSE(table->IsSequenced());
  fSource.SetDataSet(table.get());
  grid.SetBounds(0, 0, 150, 200);
  grid.SetFocus();
  fApp.ProcessMessages();
  ClickCell(grid, 1, 3, nx_widgets::ssCtrl);  // R5
  ClickCell(grid, 1, 1, nx_widgets::ssCtrl);  // R1
  TUserInput::PressKey(VK_DOWN);              // R3 current
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);
  fApp.ProcessMessages();
  const int left = grid.LeftCol();
  ASSERT_GT(left, 1);
  ASSERT_EQ(table->FieldByName(u"NAME")->AsString(), u"R3");
  grid.SaveDataToClipboard2(false, 0);
  EXPECT_EQ(Clip(), kHeader + u"\"R1\"\t1\t\t\"1\"\r\n\"R5\"\t5\t\t\"5\"\r\n");
  EXPECT_EQ(table->FieldByName(u"NAME")->AsString(), u"R3");
  EXPECT_EQ(grid.LeftCol(), left);
  EXPECT_EQ(grid.SelectedRows().Count(), 2);
  EXPECT_EQ(grid.DataSource(), &fSource);
  EXPECT_EQ(grid.UpdateLock(), 0);
  fSource.SetDataSet(nullptr);
}

// A record marked in a filtered table that the host then deletes is neither copied nor
// exported: the table, asked to go there, stays on a record the user did not mark, and that
// record is not taken in its place. The gone record's mark is dropped.
TEST_F(NxDBGridCopyTest, AMarkedRecordGoneFromAFilteredTableIsLeftOut) {
  auto& grid = Open(0);
  TIntfPtr<TCopyOffice> office(NxCreate<TCopyOffice>());
  SetSpreadsheetAutomation(TIntfPtr<INxSpreadsheetAutomation>(static_cast<INxSpreadsheetAutomation*>(office.get())));
  const String expected = kHeader + u"\"R1\"\t1\t\t\"1\"\r\n";
  const std::vector<std::pair<const char*, std::function<String()>>> roads = {
      {"copy",
       [&] {
         grid.SaveDataToClipboard2(false, 0);
         return Clip();
       }},
      {"export",
       [&] {
         grid.ExportData(false, 0);
         return Utf8ToString(office->Bytes.substr(3));
       }},
  };
  for (const auto& [name, road] : roads) {
    SCOPED_TRACE(name);
    TOwnedPtr<TNxMemoryDataset> table = MemoryTable(ftInteger);
    for (int i = 1; i <= 6; ++i)
      table->AppendRecord({Variant(IntToStr(i)), Variant(Format(u"R%d", {i})), Variant(i)});
    table->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
      AAccept = ADataSet->FieldByName(u"QTY")->AsInteger() % 2 == 1;
    });
    table->SetFiltered(true);
    table->First();
    fSource.SetDataSet(table.get());
    grid.SetFocus();
    fApp.ProcessMessages();
    ClickCell(grid, 1, 3, nx_widgets::ssCtrl);  // R5
    ClickCell(grid, 1, 1, nx_widgets::ssCtrl);  // R1
    ASSERT_EQ(grid.SelectedRows().Count(), 2);
    // The host deletes R5; the user goes to R3.
    table->Last();
    ASSERT_EQ(table->FieldByName(u"NAME")->AsString(), u"R5");
    table->Delete();
    TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    ASSERT_EQ(table->FieldByName(u"NAME")->AsString(), u"R3");
    EXPECT_EQ(road(), expected);
    EXPECT_EQ(table->FieldByName(u"NAME")->AsString(), u"R3");
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    EXPECT_TRUE(fBoxes.empty());
    grid.UnselectAll();
    fSource.SetDataSet(nullptr);
  }
}

// A value that cannot be read in the middle of the copy: the failure comes out, the
// clipboard keeps its text, and the grid is attached, marked, placed and unlocked as before.
TEST_F(NxDBGridCopyTest, AFailingValueLeavesTheClipboardAndTheGridAsTheyWere) {
  auto& grid = Open(4);
  grid.SetFocus();
  for (int row : {1, 3, 4}) ClickCell(grid, 1, row, nx_widgets::ssCtrl);
  TUserInput::PressKey(VK_UP);
  fApp.ProcessMessages();
  ASSERT_EQ(Current(), u"R3");
  bool failing = true;
  fData->FieldByName(u"NAME")->OnGetText = [&](TField* AField, String& AText, bool) {
    AText = AField->AsString();
    if (failing && AText == u"R3") throw Exception(u"Hodnotu nemožno prečítať");
  };
  for (bool byBookmark : {false, true}) {
    SCOPED_TRACE(byBookmark ? "by bookmark" : "by id");
    nx_widgets::Clipboard().SetAsText(u"before");
    failing = true;
    EXPECT_THROW(byBookmark ? grid.SaveDataToClipboard2(false, 0) : grid.SaveDataToClipboard(false, 0), Exception);
    failing = false;
    EXPECT_EQ(Clip(), u"before");
    EXPECT_EQ(grid.DataSource(), &fSource);
    EXPECT_EQ(grid.UpdateLock(), 0);
    EXPECT_EQ(Current(), u"R3");
    EXPECT_EQ(SelectedNames(), u"R1,R3,R4");
  }
  fData->FieldByName(u"NAME")->OnGetText = nullptr;
}

TEST_F(NxDBGridCopyTest, ExportHandsTheFileToTheSpreadsheetApplication) {
  auto& grid = Open(4);
  Select({4, 2});
  GoTo(1);
  // No automation on this machine: the message alone, the grid as it was.
  grid.ExportData(false, 0);
  EXPECT_EQ(fBoxes, (std::vector<String>{u"Chyba|Nebol nájdený žiaden tabuľkový procesor."}));
  EXPECT_FALSE(grid.WinActivate(u"Zošit1"));

  TIntfPtr<TCopyOffice> office(NxCreate<TCopyOffice>());
  SetSpreadsheetAutomation(TIntfPtr<INxSpreadsheetAutomation>(static_cast<INxSpreadsheetAutomation*>(office.get())));
  auto exported = NewStringList();
  grid.ExportDataNotSequenced(exported.get(), false, 0);
  EXPECT_EQ(office->Bytes, "\xEF\xBB\xBF" + StringToUtf8(kHeader + Line(2) + Line(4)));
  EXPECT_EQ(office->Url, FileUrlOf(office->Path));
  EXPECT_FALSE(EntryExists(office->Path)) << "the temporary file is removed";
  EXPECT_EQ(exported->GetCount(), 2);
  EXPECT_EQ(Current(), u"R1");
  EXPECT_EQ(SelectedNames(), u"R2,R4");
  EXPECT_EQ(grid.DataSource(), &fSource);
  EXPECT_TRUE(grid.WinActivate(u"Zošit1"));
  EXPECT_EQ(office->Activated, std::vector<String>{u"Zošit1"});
}

}  // namespace uNxDBGridCopyTest
}  // namespace nvcl_test
