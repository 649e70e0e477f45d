// The data grid's rows as text: header and row lines with their cells (quoting, numbers,
// null dates, protected and field-less columns, two-field and user-defined columns, values
// with line breaks), text files in code pages, the copies to the clipboard and into strings
// with the large-copy question, the rights check and the grid's state put back, the copy of
// one cell, and the export into the spreadsheet applications against a recording automation.
#include "nx/nvcl/dbgrid/uNxDBGridText.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/GridTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

namespace uNxDBGridTextTest {

using nx_nvcl::INxAutomationObject;
using nx_nvcl::INxSpreadsheetAutomation;
using nx_nvcl::TMsgDlgButtons;
using nx_nvcl::TMsgDlgType;
using nx_nvcl::TNCLDBGrid;
using nx_nvcl::TNxColumn;
using nx_nvcl::TNxDBGridColumns;
using nx_nvcl::TNxDBGridText;
using nx_nvcl::TNxDBGridTextSite;
using nx_nvcl::TNxMultiLineCell;

// The styled grid with user-defined columns.
class TTextGrid : public TNCLDBGrid {
 public:
  explicit TTextGrid(TComponent* AOwner) : TNCLDBGrid(AOwner) { fColumns.reset(CreateColumns()); }
  TNxColumn* AddColumn(const String& AFieldName, const String& ACaption) {
    auto* column = static_cast<TNxColumn*>(Columns().Add());
    column->SetFieldName(AFieldName);
    column->Title().SetCaption(ACaption);
    return column;
  }

 protected:
  nx_nvcl::TDBGridColumns* CreateColumns() override { return new TNxDBGridColumns(this); }
};

// ---- a recording automation

class TFakeAutomation;

class TFakeObject : public TInterfaced<TInterfacedObject, INxAutomationObject> {
 public:
  TFakeObject(TFakeAutomation& AOwner, const String& APath) : fOwner(AOwner), Path(APath) {}
  Variant GetProperty(const String& AName, const std::vector<Variant>& AArgs) override;
  void SetProperty(const String& AName, const std::vector<Variant>& AArgs, const Variant& AValue) override;
  Variant CallMethod(const String& AName, const std::vector<Variant>& AArgs) override;

  TFakeAutomation& fOwner;
  String Path;
  std::map<String, Variant> Values;
};

String FakeText(const Variant& AValue) {
  if (auto object = nx_nvcl::AutomationObjectOf(AValue)) return dynamic_cast<TFakeObject*>(object.get())->Path;
  if (AValue.IsArray()) {
    String text = u"[";
    for (Integer i = AValue.ArrayLowBound(); i <= AValue.ArrayHighBound(); ++i)
      text += (i > AValue.ArrayLowBound() ? u"," : u"") + FakeText(VarArrayGet(AValue, {i}));
    return text + u"]";
  }
  if (AValue.VarType() == varBoolean) return AValue.AsBoolean() ? u"true" : u"false";
  return AValue.AsString();
}

// The path of a file URL, percent escapes decoded.
std::string FakeUrlPath(const std::string& AUrl) {
  std::string path;
  for (size_t i = std::string("file://").size(); i < AUrl.size(); ++i) {
    if (AUrl[i] == '%' && i + 2 < AUrl.size()) {
      path += static_cast<char>(std::stoi(AUrl.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += AUrl[i];
    }
  }
  return path;
}

String FakeArgs(const std::vector<Variant>& AArgs) {
  String text;
  for (size_t i = 0; i < AArgs.size(); ++i) text += (i ? u"," : u"") + FakeText(AArgs[i]);
  return text;
}

class TFakeAutomation : public TInterfaced<TInterfacedObject, INxSpreadsheetAutomation> {
 public:
  bool IsRegistered(const String& AProgId) override { return Registered.count(AProgId) > 0; }
  TIntfPtr<INxAutomationObject> CreateObject(const String& AProgId) override {
    Log.push_back(u"create " + AProgId);
    if (!Startable.count(AProgId)) throw EOleError(u"class not registered");
    return TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(*this, AProgId == nx_nvcl::SNxExcelProgId ? u"XL" : u"SM"));
  }
  bool ActivateWindow(const String& ATitle) override {
    Log.push_back(u"activate " + ATitle);
    return true;
  }
  // Reads the imported file as the application would.
  void ReadFile(const String& APath) {
    ReadFileContent(APath, FileBytes);
    struct stat st {};
    FileMode = ::stat(StringToUtf8(APath).c_str(), &st) == 0 ? (st.st_mode & 0777) : -1;
    FilePath = APath;
  }

  std::set<String> Registered, Startable;
  // A property the application refuses to take, or a method it refuses to run.
  String Refused;
  std::vector<String> Log;
  std::map<int, double> FittedWidths;  // by column number
  std::string FileBytes;
  int FileMode = -1;
  String FilePath;
};

Variant TFakeObject::GetProperty(const String& AName, const std::vector<Variant>& AArgs) {
  const String member = Path + u"." + AName + (AArgs.empty() ? String() : u"(" + FakeArgs(AArgs) + u")");
  fOwner.Log.push_back(u"get " + member);
  if (AName == u"ColumnWidth") return Variant(fOwner.FittedWidths[std::stoi(StringToUtf8(Path.substr(Path.find(u'(') + 1)))]);
  if (AName == u"Caption") return Variant(u"Zošit1 - Excel");
  auto it = Values.find(AName);
  if (it != Values.end()) return it->second;
  return nx_nvcl::AutomationVar(TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(fOwner, member)));
}

void TFakeObject::SetProperty(const String& AName, const std::vector<Variant>& AArgs, const Variant& AValue) {
  fOwner.Log.push_back(u"set " + Path + u"." + AName + u" := " + FakeText(AValue));
  if (Path + u"." + AName == fOwner.Refused) throw EOleError(u"the application refused " + fOwner.Refused);
  Values[AName] = AValue;
}

Variant TFakeObject::CallMethod(const String& AName, const std::vector<Variant>& AArgs) {
  const String member = Path + u"." + AName + u"(" + FakeArgs(AArgs) + u")";
  fOwner.Log.push_back(u"call " + member);
  if (Path + u"." + AName == fOwner.Refused) throw EOleError(u"the application refused " + fOwner.Refused);
  if (AName == u"Add" && !AArgs.empty()) {
    const String connection = AArgs[0].AsString();
    fOwner.ReadFile(connection.substr(5));
    return nx_nvcl::AutomationVar(TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(fOwner, u"QT")));
  }
  if (AName == u"loadComponentFromURL") {
    fOwner.ReadFile(Utf8ToString(FakeUrlPath(StringToUtf8(AArgs[0].AsString()))));
    return nx_nvcl::AutomationVar(TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(fOwner, u"DOC")));
  }
  if (AName == u"Bridge_GetStruct")
    return nx_nvcl::AutomationVar(TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(fOwner, AArgs[0].AsString())));
  if (AName == u"queryKey") return Variant(AArgs[0].AsString() == u"@" ? 49 : -1);
  if (AName == u"addNew") return Variant(100);
  return nx_nvcl::AutomationVar(TIntfPtr<INxAutomationObject>(NxCreate<TFakeObject>(fOwner, member)));
}

// ---- the site: scripted message boxes, rights and switch; the real clipboard and files

class TTestSite : public TNxDBGridTextSite {
 public:
  using TNxDBGridTextSite::TNxDBGridTextSite;
  bool CanCopyRows() override { return UseRights ? TNxDBGridTextSite::CanCopyRows() : true; }
  int ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType, TMsgDlgButtons, int) override {
    Boxes.push_back(ACaption + u"|" + AText);
    return Answer;
  }
  void ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType) override {
    Boxes.push_back(ACaption + u"|" + AText);
    if (Fake) Fake->Log.push_back(u"box " + AText);
  }
  void SetClipboardText(const String& AText) override {
    if (ClipboardFails) throw Exception(u"clipboard busy");
    TNxDBGridTextSite::SetClipboardText(AText);
  }
  void EnterProc(const String& AName) override { Profile.push_back(u"+" + AName); }
  void ExitProc(const String& AName) override { Profile.push_back(u"-" + AName); }
  TIntfPtr<INxSpreadsheetAutomation> Automation() override {
    return Fake ? TIntfPtr<INxSpreadsheetAutomation>(static_cast<INxSpreadsheetAutomation*>(Fake.get())) : nullptr;
  }
  String OfficeSwitch() override { return Switch; }

  bool UseRights = false;
  int Answer = mrYes;
  bool ClipboardFails = false;
  std::vector<String> Boxes, Profile;
  TIntfPtr<TFakeAutomation> Fake;
  String Switch;
};

const String kSep(1, FormatSettings().DecimalSeparator);

// ---- the fixture

class GridTextTest : public grid_test::GridTest {
 protected:
  void SetUp() override {
    grid_test::GridTest::SetUp();
    nx_widgets::Clipboard().SetAsText(u"before");
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    grid_test::GridTest::TearDown();
  }
  // S text, M memo, N number "#,##0.00", D date, NOTE protected; rows given as variants.
  void OpenArray(const std::vector<std::vector<Variant>>& ARows) {
    fArray.reset(NxCreate<nvcl_test::TProtectedDataSet>(nullptr));
    fArray->FieldDefs().Add(u"S", ftWideString, 20);
    fArray->FieldDefs().Add(u"M", ftWideMemo);
    fArray->FieldDefs().Add(u"N", ftFloat);
    fArray->FieldDefs().Add(u"D", ftDateTime);
    fArray->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fArray->Open();
    static_cast<TNumericField*>(fArray->FieldByName(u"N"))->DisplayFormat = u"#,##0.00";
    for (const auto& row : ARows) fArray->AppendRecord(row);
    fArray->First();
    Bind(fArray.get());
  }
  void OpenData(const std::vector<String>& ANames) {
    fData.reset(NxCreate<nx_test::TTestDataDataSet>(nullptr));
    for (const String& name : ANames) fData->AddRow(name, u"7");
    fData->Open();
    fData->First();
    Bind(fData.get());
  }
  void Bind(TDataSet* ADataSet) {
    fSource.SetDataSet(ADataSet);
    fGrid.SetDataSource(&fSource);
    Place(fGrid, 400, 200);
  }
  void SelectCurrent() { fGrid.SelectedRows().SetCurrentRowSelected(true); }
  // An identifier list as the header line makes it, and an empty multi-line record.
  static auto Identifiers(std::initializer_list<const char16_t*> ANames) {
    auto ids = NewStringList();
    for (const char16_t* name : ANames) ids->Add(name);
    return ids;
  }
  static TIntfPtr<nx_nvcl::TNxMultiLineCells> NewCells() { return CFxCollectionsFactory<TNxMultiLineCell>::NewList(); }
  // The only recorded cell: its raw text and its place (cell number, line).
  static void ExpectOnlyCell(nx_nvcl::TNxMultiLineCells& ACells, const String& ARaw, nx_graphics::TPoint APlace) {
    ASSERT_EQ(ACells.GetCount(), 1);
    EXPECT_EQ(ACells.GetItem(0).first, ARaw);
    EXPECT_EQ(ACells.GetItem(0).second, APlace);
  }
  String Clip() { return nx_widgets::Clipboard().AsText(); }
  String DataName() { return fData->FieldByName(u"NAME")->AsString(); }

  TOwnedPtr<nvcl_test::TProtectedDataSet> fArray;
  TOwnedPtr<nx_test::TTestDataDataSet> fData;
  TDataSource fSource{nullptr};
  TTextGrid fGrid{nullptr};
  TTestSite fSite{fGrid};
  TNxDBGridText fText{fSite};
};

// ---- row texts

TEST_F(GridTextTest, ClipboardTextQuotesNumbersNullDatesProtectedAndEmptyCells) {
  OpenArray({{Variant(u"a\"b"), Variant(u"a\"b"), Variant(1234.5), Variant(), Variant(u"tajné")}});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"S", u"Text");
  fGrid.AddColumn(String(), u"Prázdny");
  fGrid.AddColumn(u"M", u"Poznámka");
  fGrid.AddColumn(u"N", u"Suma");
  fGrid.AddColumn(u"D", u"Dátum");
  fGrid.AddColumn(u"NOTE", u"Tajné");
  fText.SaveDataToClipboard2(false, 0);
  EXPECT_EQ(Clip(), u"Text\tPrázdny\tPoznámka\tSuma\tDátum\tTajné\r\n"
                    u"\"a\"\"b\"\t\t\"a\"\"b\"\t1234" + kSep + u"50\t\t\"*****\"\r\n");
  EXPECT_EQ(fSite.Profile, (std::vector<String>{u"+SaveDataToClipboard2", u"-SaveDataToClipboard2"}));
}

TEST_F(GridTextTest, HeaderIdentifiersFollowTheColumns) {
  OpenArray({{Variant(u"x"), Variant(u"m"), Variant(2.0), Variant(), Variant(u"n")}});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"S", u"Text");
  fGrid.AddColumn(u"N", u"Skrytý")->SetVisible(false);
  fArray->FieldByName(u"N")->SetDisplayLabel(u"Suma");
  fGrid.AddColumn(u"$S$N", u"Dvojica");
  TNxColumn* user = fGrid.AddColumn(String(), u"Vlastný");
  user->ColExtender().SetColumnID(u"U1");
  user->ColExtender().SetFieldName(u"S");
  user->ColExtender().SetActive(true);
  auto ids = NewStringList();
  String header;
  fText.BuildHeaderLine(header, *ids, fArray.get());
  EXPECT_EQ(header, u"Text\tDvojica\tSuma\tVlastný");
  std::vector<String> got;
  for (Integer i = 0; i < ids->GetCount(); ++i) got.push_back(ids->Get(i));
  EXPECT_EQ(got, (std::vector<String>{u"S", u"S", u"N", u"U1"}));
  String row;
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"\"x\"\t\"x\"\t2" + kSep + u"00\tx");
}

TEST_F(GridTextTest, LineBreaksAreRecordedWithTheirCellAndLine) {
  OpenArray({{Variant(u"s"), Variant(u"x\r\ny"), Variant(1.0), Variant(), Variant()}});
  auto ids = Identifiers({u"S", u"N", u"M"});
  auto cells = NewCells();
  int line = 7;
  String row;
  fText.BuildRowLine(row, *ids, fArray.get(), cells.get(), line);
  EXPECT_EQ(row, u"\"s\"\t1" + kSep + u"00\t\"x y\"");
  EXPECT_EQ(line, 8);
  ExpectOnlyCell(*cells, u"x\r\ny", {3, 7});
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"\"s\"\t1" + kSep + u"00\t\"x\r\ny\"");
}

TEST_F(GridTextTest, TextFilesCarryTheirCodePagesPreamble) {
  const String dir = IncludeTrailingPathDelimiter(ZUDSystem::GetTempDir());
  const String name = dir + u"gridtext_" + IntToStr(::getpid()) + u".txt";
  struct TCase {
    int CodePage;
    std::string Start;
  };
  for (const TCase& c : {TCase{65001, "\xEF\xBB\xBF" "a\xC4\x8D"}, TCase{1200, std::string("\xFF\xFE" "a\0\x0D\x01", 6)},
                         TCase{20127, "a?"}}) {
    TNxDBGridText::WriteTextFile(name, u"ač", c.CodePage);
    std::string bytes;
    ASSERT_TRUE(ReadFileContent(name, bytes));
    EXPECT_EQ(bytes, c.Start) << c.CodePage;
  }
  TNxDBGridText::WriteTextFile(name, u"č", 895);
  std::string bytes;
  ReadFileContent(name, bytes);
  const TBytes kamenicky = ZUDEncoding::Convert(u"č", 895);
  EXPECT_EQ(bytes, std::string(kamenicky.begin(), kamenicky.end()));
  EXPECT_THROW(TNxDBGridText::WriteTextFile(name, u"a", 12345), ENRLEncoding);
  // The refused code page leaves the file as it was.
  ReadFileContent(name, bytes);
  EXPECT_EQ(bytes, std::string(kamenicky.begin(), kamenicky.end()));
  // A new file is made only where nothing stands, readable by its owner alone.
  EXPECT_ANY_THROW(TNxDBGridText::WriteNewTextFile(name, u"a", 65001));
  RemoveFile(name);
  TNxDBGridText::WriteNewTextFile(name, u"a", 65001);
  struct stat st {};
  ASSERT_EQ(::stat(StringToUtf8(name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  RemoveFile(name);
}

// Cells by field kind through the line of the current record: a text keeps its TAB, its
// letters beyond the basic plane and its line breaks (recorded raw, under the cell's place
// in the identifier list); an identifier the dataset lacks is an empty cell, so the cells
// stay under their captions; a lone LF is no line break; an empty text is an empty quoted
// cell; numbers lose their grouping, also negative ones; a null date at the end leaves no
// TAB behind; a date is its edit text.
TEST_F(GridTextTest, RowCellsByFieldKind) {
  OpenArray({{Variant(u"a\"\r\nb"), Variant(u"p\nq"), Variant(-1234567.891), Variant(), Variant()},
             {Variant(u"\t\U0001F600ž"), Variant(), Variant(0.0), Variant(45000.5), Variant()}});
  fArray->Last();
  const String date = fArray->FieldByName(u"D")->Text();
  ASSERT_FALSE(date.empty());
  fArray->First();
  const String lines[] = {u"\t\"a\"\" b\"\t\"p\nq\"\t-1234567" + kSep + u"89",
                          u"\t\"\t\U0001F600ž\"\t\"\"\t0" + kSep + u"00\t\"" + date + u"\""};
  auto ids = Identifiers({u"NOPE", u"S", u"M", u"N", u"D"});
  auto cells = NewCells();
  int line = 0;
  for (const String& expected : lines) {
    String row;
    fText.BuildRowLine(row, *ids, fArray.get(), cells.get(), line);
    EXPECT_EQ(row, expected);
    fArray->Next();
  }
  EXPECT_EQ(line, 2);
  ExpectOnlyCell(*cells, u"a\"\r\nb", {2, 0});
}

// The data grid's own image column (image field name and images both set) gives no header
// cell and no identifier; with the field name alone there is no image column. Captions of
// hidden columns are left out; a two-field column whose second field the dataset lacks still
// gives two cells; empty captions at the end leave no TABs behind.
TEST_F(GridTextTest, HeaderOfTheDataGridWithItsImageColumn) {
  OpenArray({{Variant(u"x"), Variant(u"m"), Variant(2.0), Variant(), Variant()}});
  nx_nvcl::TNxDBGrid grid(nullptr);
  grid.SetDataSource(&fSource);
  Place(grid, 400, 200);
  grid.Columns().Clear();
  auto add = [&](const String& AField, const String& ACaption) {
    nx_nvcl::TColumn* column = grid.Columns().Add();
    column->SetFieldName(AField);
    column->Title().SetCaption(ACaption);
    return column;
  };
  add(u"S", u"Text");
  add(u"$N$X", u"Dvojica");
  add(u"N", u"Skrytý")->SetVisible(false);
  add(u"M", String());
  auto ids = NewStringList();
  String header;
  auto identifiers = [&] {
    std::vector<String> got;
    for (Integer i = 0; i < ids->GetCount(); ++i) got.push_back(ids->Get(i));
    return got;
  };

  grid.SetImageFieldName(u"S");
  grid.BuildHeaderLine(header, *ids, fArray.get());
  EXPECT_EQ(header, u"Text\tDvojica");
  EXPECT_EQ(identifiers(), (std::vector<String>{u"S", u"N", u"X", u"M"}));

  nx_graphics::TImageList images(16, 16);
  grid.SetImages(&images);
  ASSERT_EQ(grid.Columns().Count(), 5);
  ids->Clear();
  grid.BuildHeaderLine(header, *ids, fArray.get());
  EXPECT_EQ(header, u"Text\tDvojica");
  EXPECT_EQ(identifiers(), (std::vector<String>{u"S", u"N", u"X", u"M"}));
  String row;
  grid.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"\"x\"\t2" + kSep + u"00\t\t\"m\"");
  grid.SetImages(nullptr);
  grid.SetDataSource(nullptr);
}

// A user-defined column's display mask loses its grouping in the text only: the column
// shows it again afterwards.
TEST_F(GridTextTest, UserColumnNumbersWithoutGroupingMaskKept) {
  OpenArray({{Variant(u"x"), Variant(), Variant(1234.5), Variant(), Variant()}});
  fGrid.Columns().Clear();
  TNxColumn* user = fGrid.AddColumn(String(), u"Vlastný");
  user->ColExtender().SetColumnID(u"U1");
  user->ColExtender().SetFieldName(u"N");
  user->ColExtender().SetDisplayMask(u"#,##0.00");
  user->ColExtender().SetActive(true);
  auto ids = Identifiers({u"U1", u"S"});
  String row;
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"1234" + kSep + u"50\t\"x\"");
  EXPECT_EQ(user->ColExtender().GetDisplayMask(), u"#,##0.00");
}

// A file written again is the new text alone (a longer old content is cut); letters beyond
// the basic plane are whole characters in UTF-8 and UTF-16; the Central European code page
// has no preamble; a file that cannot be made is an error.
TEST_F(GridTextTest, TextFilesReplaceTheOldContent) {
  const String dir = IncludeTrailingPathDelimiter(ZUDSystem::GetTempDir());
  const String name = dir + u"gridtext_replace_" + IntToStr(::getpid()) + u".txt";
  struct TCase {
    String Text;
    int CodePage;
    std::string Bytes;
  };
  const TCase cases[] = {
      {u"a long old content of the file", 65001, "\xEF\xBB\xBF" "a long old content of the file"},
      {u"\U0001F600", 65001, "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
      {u"\U0001F600", 1200, std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)},
      {u"ľšč", 1250, "\xBE\x9A\xE8"},
      {String(), 1250, ""},
  };
  for (const TCase& c : cases) {
    TNxDBGridText::WriteTextFile(name, c.Text, c.CodePage);
    std::string bytes;
    ASSERT_TRUE(ReadFileContent(name, bytes));
    EXPECT_EQ(bytes, c.Bytes) << c.CodePage << " " << StringToUtf8(c.Text);
  }
  RemoveFile(name);
  EXPECT_ANY_THROW(TNxDBGridText::WriteTextFile(dir + u"no_such_folder_" + IntToStr(::getpid()) + u"/x.txt", u"a", 65001));
}

// ---- copies

// The selected rows of a table sorted against the order its records were made in are
// copied as the grid shows them.
TEST_F(GridTextTest, SelectedRowsOfASortedTableCopyInTheShownOrder) {
  TOwnedPtr<TNxMemoryDataset> table(NxCreate<TNxMemoryDataset>(nullptr));
  table->FieldDefs().Add(u"S", ftWideString, 20);
  table->Open();
  for (int i = 1; i <= 6; ++i) table->AppendRecord({Variant(Format(u"R%d", {i}))});
  ASSERT_TRUE(SupportsObject<INRLDataSetSort>(table.get())->SortByField(u"S", dssDescending));
  Bind(table.get());
  for (table->First(); !table->Eof(); table->Next())
    if (table->FieldByName(u"S")->AsString() != u"R3" && table->FieldByName(u"S")->AsString() != u"R6") SelectCurrent();
  table->First();
  fText.SaveDataToClipboard2(false, 0);
  EXPECT_EQ(Clip(), u"S\r\n\"R5\"\r\n\"R4\"\r\n\"R2\"\r\n\"R1\"\r\n");
  EXPECT_EQ(table->FieldByName(u"S")->AsString(), u"R6");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 4);
}

TEST_F(GridTextTest, LargeCopyQuestionOnlyAboveTheLimit) {
  OpenArray({{Variant(u"1"), Variant(), Variant(1.0), Variant(), Variant()},
             {Variant(u"2"), Variant(), Variant(2.0), Variant(), Variant()},
             {Variant(u"3"), Variant(), Variant(3.0), Variant(), Variant()}});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"S", u"Text");
  SelectCurrent();
  fArray->Next();
  SelectCurrent();
  fText.SaveDataToClipboard2(true, 2);
  EXPECT_TRUE(fSite.Boxes.empty());
  EXPECT_EQ(Clip(), u"Text\r\n\"1\"\r\n\"2\"\r\n");

  fArray->Next();
  SelectCurrent();
  nx_widgets::Clipboard().SetAsText(u"before");
  fSite.Answer = mrNo;
  fText.SaveDataToClipboard2(true, 2);
  ASSERT_EQ(fSite.Boxes.size(), 1u);
  EXPECT_EQ(fSite.Boxes[0], u"Kopírovanie|Je označených 3 záznamov. Operácia kopírovania môže trvať i dlhšiu dobu.\r\n"
                            u"Naozaj si želáte pokračovať?");
  EXPECT_EQ(Clip(), u"before");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 3);
}

TEST_F(GridTextTest, GridStateComesBackAfterACopyAndAfterAFailure) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= 6; ++i) rows.push_back({Variant(IntToStr(i)), Variant(u"m"), Variant(double(i)), Variant(), Variant()});
  OpenArray(rows);
  fArray->MoveBy(1);
  SelectCurrent();
  fArray->MoveBy(3);
  SelectCurrent();
  fArray->MoveBy(-2);  // the current row is 3, rows 2 and 5 are selected
  const int left = fGrid.LeftCol();
  for (bool fails : {false, true}) {
    fSite.ClipboardFails = fails;
    if (fails)
      EXPECT_THROW(fText.SaveDataToClipboard2(false, 0), Exception);
    else
      fText.SaveDataToClipboard2(false, 0);
    EXPECT_EQ(fGrid.DataSource(), &fSource);
    EXPECT_EQ(fArray->FieldByName(u"S")->AsString(), u"3");
    EXPECT_EQ(fGrid.SelectedRows().Count(), 2);
    EXPECT_EQ(fGrid.UpdateLock(), 0);
    EXPECT_EQ(fGrid.LeftCol(), left);
  }
  EXPECT_TRUE(Clip().find(u"\"2\"\t\"m\"\t2") != String::npos && Clip().find(u"\"5\"\t\"m\"\t5") != String::npos)
      << StringToUtf8(Clip());
}

TEST_F(GridTextTest, DataDataSetRowsByIdCurrentOrSelected) {
  OpenData({u"a", u"b", u"c"});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"NAME", u"Meno");
  fData->Next();
  fText.SaveDataToClipboard(false, 0);
  EXPECT_EQ(Clip(), u"Meno\r\n\"b\"\r\n");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  EXPECT_EQ(DataName(), u"b");

  fData->Next();
  SelectCurrent();
  fData->First();
  SelectCurrent();
  fData->Next();
  fText.SaveDataToClipboard(false, 0);
  EXPECT_EQ(Clip(), u"Meno\r\n\"a\"\r\n\"c\"\r\n");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 2);
  EXPECT_EQ(DataName(), u"b");
  EXPECT_EQ(fSite.Profile.front(), u"+SaveDataToClipboard");
}

TEST_F(GridTextTest, AnEmptyDataDataSetCopiesTheHeaderLineAlone) {
  OpenData({});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"NAME", u"Meno");
  fGrid.AddColumn(u"QTY", u"Počet");
  fText.SaveDataToClipboard(true, 0);
  EXPECT_EQ(Clip(), u"Meno\tPočet\r\n");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
}

TEST_F(GridTextTest, OtherDatasetsAreLeftToTheBookmarkCopy) {
  OpenArray({{Variant(u"x"), Variant(), Variant(1.0), Variant(), Variant()}});
  fText.SaveDataToClipboard(false, 0);
  EXPECT_EQ(Clip(), u"before");
  auto list = NewStringList();
  list->Add(u"old");
  fText.SaveDataToStrings(false, 1, false, false, 0, list.get());
  EXPECT_EQ(list->GetCount(), 0);
  fText.SaveDataToStrings(false, 1, false, false, 0, nullptr);
}

TEST_F(GridTextTest, StringsWithTheHeadingModes) {
  OpenData({u"a", u"b"});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"NAME", u"Meno");
  fGrid.AddColumn(u"$ID$QTY", u"Kód");
  struct TCase {
    int Heading;
    std::vector<String> Items;
  };
  const String row = u"\"a\"\t\"0000000001\"\t7" ;
  for (const TCase& c : {TCase{0, {row + u"\r\n"}}, TCase{1, {u"Meno\tKód\tLabel QTY\r\n" + row + u"\r\n"}},
                         TCase{2, {u"NAME", u"ID", u"QTY"}}}) {
    auto list = NewStringList();
    fText.SaveDataToStrings(false, c.Heading, false, true, 0, list.get());
    std::vector<String> got;
    for (Integer i = 0; i < list->GetCount(); ++i) got.push_back(list->Get(i));
    EXPECT_EQ(got, c.Items) << c.Heading;
  }
  // Selecting again with nothing selected selects the row that was current.
  auto list = NewStringList();
  fText.SaveDataToStrings(false, 1, true, false, 0, list.get());
  EXPECT_TRUE(fGrid.SelectedRows().CurrentRowSelected());
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
}

TEST_F(GridTextTest, OneCellToTheClipboard) {
  OpenArray({{Variant(u"x"), Variant(), Variant(1234.5), Variant(), Variant(u"tajné")}});
  struct TCase {
    String FieldName;
    String Expected;
  };
  for (const TCase& c : {TCase{u"N", u"1234" + kSep + u"50"}, TCase{u"NOTE", u"*****"}, TCase{String(), u"before"},
                         TCase{u"$S$N", u"x"}}) {
    nx_widgets::Clipboard().SetAsText(u"before");
    fGrid.Columns().Clear();
    fGrid.AddColumn(c.FieldName, u"Stĺpec");
    fText.CopyCellContentToClipboard();
    EXPECT_EQ(Clip(), c.Expected) << StringToUtf8(c.FieldName);
  }
}

TEST_F(GridTextTest, WithoutTheRightNothingIsCopiedOrExported) {
  OpenData({u"a"});
  fSite.UseRights = true;
  fSite.Fake = NxCreate<TFakeAutomation>();
  fText.SaveDataToClipboard(false, 0);
  fText.SaveDataToClipboard2(false, 0);
  fText.ExportData(false, 0);
  EXPECT_EQ(Clip(), u"before");
  ASSERT_EQ(fSite.Boxes.size(), 3u);
  for (const String& box : fSite.Boxes) EXPECT_EQ(box.substr(0, box.find(u'|')), u"Neoprávnený prístup");
  for (const String& entry : fSite.Fake->Log) EXPECT_EQ(entry.rfind(u"create", 0), String::npos) << StringToUtf8(entry);
}

// ---- the export

TEST(GridTextFormats, DisplayFormatsBecomeSpreadsheetFormats) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u"@"},       {u"#,##0.00;-#,##0.00", u"# ##0,00"}, {u"0.0##", u"0,0"}, {u"0.##", u"0"},
      {u".00", u"0,00"}, {u"#,##0", u"# ##0"},                 {u"0", u"0"},
      // Only the part before the first ";" counts, and only the zeros after its first ".".
      {u"0.00;x.0000", u"0,00"}, {u"0.", u"0"}, {u"00.0#0", u"0,00"}, {u";", u"0"}, {u",;", u"# ##0"},
      // Zeros after a second point count; a first section left empty is a plain zero.
      {u"0.0.0", u"0,00"}, {u"#,##0.0;", u"# ##0,0"}, {u";0.00", u"0"}, {u".", u"0"}, {u",.,.", u"# ##0"},
      {u"0.000000000000000000000000000000", u"0,000000000000000000000000000000"},
      // Three sections; only ASCII zeros count, other characters after the point are skipped.
      {u"#,##0.000;(#,##0.000);-", u"# ##0,000"}, {u"0.0\u0660", u"0,0"}, {u"0.00 \u20AC", u"0,00"},
      {u"\uFF10.\uFF10\uFF10", u"0"}, {u"0,0", u"# ##0"},
  };
  for (const auto& [format, expected] : cases)
    EXPECT_EQ(TNxDBGridText::iConvertDisplayFormatToExcelFormat(format), expected) << StringToUtf8(format);
}

TEST(GridTextFormats, SwitchNumbersAndFileUrls) {
  const String sep(1, FormatSettings().DecimalSeparator);
  // Leading zeros do not make a number long.
  const std::pair<String, int> cases[] = {{u"", 0},
                                          {u"1", 1},
                                          {u"2", 2},
                                          {u"-1", -1},
                                          {u"x3y", 3},
                                          {u"2" + sep + u"9", 2},
                                          {u"99999999999", 3},
                                          {u"00000000002", 2},
                                          {u"-00000000001", -1},
                                          {u"0000000000000000000000", 0},
                                          {u"--1", -1},
                                          {u"1-", 1},
                                          {u"+2", 2},
                                          {u" 2 ", 2}};
  for (const auto& [text, number] : cases) EXPECT_EQ(nx_nvcl::OfficeSwitchNumber(text), number) << StringToUtf8(text);
  EXPECT_EQ(nx_nvcl::FileUrlOf(u"/tmp/a b/č#1.xls"), u"file:///tmp/a%20b/%C4%8D%231.xls");
  EXPECT_EQ(nx_nvcl::FileUrlOf(u"C:\\Temp\\x.xls"), u"file:///C%3A/Temp/x.xls");
}

class GridExportTest : public GridTextTest {
 protected:
  void SetUp() override {
    GridTextTest::SetUp();
    fAuto = NxCreate<TFakeAutomation>();
    fSite.Fake = fAuto;
    OpenArray({{Variant(u"a"), Variant(u"x\r\ny"), Variant(1234.5), Variant(), Variant(u"n")},
               {Variant(u"b"), Variant(u"z"), Variant(2.0), Variant(), Variant(u"m")}});
    fGrid.Columns().Clear();
    fGrid.AddColumn(u"S", u"Text");
    fGrid.AddColumn(u"M", u"Memo");
    fGrid.AddColumn(u"N", u"Suma");
    TNxColumn* user = fGrid.AddColumn(String(), u"Vlastný");
    user->ColExtender().SetColumnID(u"U1");
    user->ColExtender().SetFieldName(u"S");
    user->ColExtender().SetActive(true);
    fArray->First();
    SelectCurrent();
    fArray->Next();
    SelectCurrent();
  }
  bool Logged(const String& AEntry) {
    return std::find(fAuto->Log.begin(), fAuto->Log.end(), AEntry) != fAuto->Log.end();
  }
  std::vector<String> Boxes() {
    std::vector<String> result;
    for (const String& entry : fAuto->Log)
      if (entry.rfind(u"box ", 0) == 0 || entry.rfind(u"create ", 0) == 0) result.push_back(entry);
    return result;
  }
  TIntfPtr<TFakeAutomation> fAuto;
};

TEST_F(GridExportTest, ExcelImportsTheFileWithTheColumnsFormats) {
  fAuto->Registered = fAuto->Startable = {nx_nvcl::SNxExcelProgId};
  fAuto->FittedWidths = {{1, 40}, {2, 130}, {3, 100}, {4, 20}};
  fText.ExportData(false, 0);
  EXPECT_EQ(fAuto->FileBytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(Utf8ToString(fAuto->FileBytes.substr(3)),
            u"Text\tMemo\tSuma\tVlastný\r\n\"a\"\t\"x y\"\t1234" + kSep + u"50\ta\r\n\"b\"\t\"z\"\t2" + kSep + u"00\tb\r\n");
  EXPECT_EQ(fAuto->FileMode, 0600);
  EXPECT_FALSE(EntryExists(fAuto->FilePath));
  const std::vector<String> expected = {
      u"create Excel.Application",
      u"set XL.Visible := false",
      u"get XL.Workbooks",
      u"call XL.Workbooks.Add()",
      u"set QT.Name := Seznam",
      u"set QT.SaveData := true",
      u"set QT.AdjustColumnWidth := true",
      u"set QT.TextFilePlatform := 65001",
      u"set QT.TextFileStartRow := 1",
      u"set QT.TextFileTabDelimiter := true",
      u"set QT.TextFileSemicolonDelimiter := false",
      u"set QT.TextFileCommaDelimiter := false",
      u"set QT.TextFileSpaceDelimiter := false",
      u"set QT.TextFileColumnDataTypes := [2,1,1,2]",
      u"set QT.TextFileTrailingMinusNumbers := true",
      u"call QT.Refresh()",
      u"set XL.Columns(1).NumberFormat := @",
      u"set XL.Columns(3).NumberFormat := # ##0,00",
      u"set XL.Columns(4).NumberFormat := @",
      u"set XL.ActiveSheet.Cells(2,2).Value := x\r\ny",
      u"call XL.Cells.EntireColumn.AutoFit()",
      u"set XL.Columns(2).ColumnWidth := 100",
      u"set XL.Visible := true",
      u"activate Zošit1 - Excel",
  };
  size_t at = 0;
  for (const String& entry : expected) {
    auto it = std::find(fAuto->Log.begin() + static_cast<std::ptrdiff_t>(at), fAuto->Log.end(), entry);
    ASSERT_NE(it, fAuto->Log.end()) << "missing or out of order: " << StringToUtf8(entry);
    at = static_cast<size_t>(it - fAuto->Log.begin());
  }
  EXPECT_TRUE(Logged(u"call XL.ActiveSheet.QueryTables.Add(TEXT;" + fAuto->FilePath + u",XL.ActiveSheet.Cells(1,1))"));
  EXPECT_FALSE(Logged(u"set XL.Columns(3).ColumnWidth := 100"));
  EXPECT_FALSE(Logged(u"set XL.Columns(2).NumberFormat := @"));  // a memo: the application decides
  EXPECT_TRUE(fSite.Boxes.empty());
  EXPECT_EQ(fGrid.SelectedRows().Count(), 2);
  EXPECT_EQ(fGrid.DataSource(), &fSource);
}

// A user column is text only while its mask is blank; one whose expression names "$DATE" in
// any case gets no format at all: the application decides.
TEST_F(GridExportTest, UserColumnsByTheirMaskAndDateExpressions) {
  fAuto->Registered = fAuto->Startable = {nx_nvcl::SNxExcelProgId};
  nx_nvcl::TNxColExtender& user = static_cast<nx_nvcl::TNxColumn*>(fGrid.Columns().Items(3))->ColExtender();
  struct TCase {
    const char16_t* Expression;
    const char16_t* Mask;
    const char16_t* Types;
    const char16_t* Format;  // nullptr: none set
  };
  const TCase cases[] = {
      {u"", u"0.0", u"[2,1,1,1]", u"0,0"},
      {u"", u"#,##0", u"[2,1,1,1]", u"# ##0"},
      {u"$date(D)", u"", u"[2,1,1,1]", nullptr},
      {u"X + $Date(D)", u"0.00", u"[2,1,1,1]", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Expression) + " " + StringToUtf8(c.Mask));
    fAuto->Log.clear();
    user.SetExpression(c.Expression);
    user.SetDisplayMask(c.Mask);
    fText.ExportData(false, 0);
    EXPECT_TRUE(Logged(String(u"set QT.TextFileColumnDataTypes := ") + c.Types));
    bool formatted = false;
    for (const String& entry : fAuto->Log)
      if (entry.rfind(u"set XL.Columns(4).NumberFormat := ", 0) == 0) {
        formatted = true;
        if (c.Format) EXPECT_EQ(entry, String(u"set XL.Columns(4).NumberFormat := ") + c.Format);
      }
    EXPECT_EQ(formatted, c.Format != nullptr);
  }
}

// The dataset's scroll handler is off while the rows are walked and the application takes
// the file (the grid detached from its source), and back before the grid is attached again,
// also when the application refuses a call midway.
TEST_F(GridExportTest, TheScrollHandlerRestsDuringTheExport) {
  fAuto->Registered = fAuto->Startable = {nx_nvcl::SNxExcelProgId};
  int walked = 0, attached = 0;
  fArray->AfterScroll = [&](TDataSet*) { ++(fGrid.DataSource() ? attached : walked); };
  fText.ExportData(false, 0);
  EXPECT_EQ(walked, 0);
  EXPECT_GT(attached, 0);  // the position put back is a scroll the handler sees
  fAuto->Refused = u"XL.Visible";
  EXPECT_THROW(fText.ExportData(false, 0), EOleError);
  EXPECT_EQ(walked, 0);
  ASSERT_TRUE(static_cast<bool>(fArray->AfterScroll));
  EXPECT_EQ(fGrid.DataSource(), &fSource);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 2);
  EXPECT_FALSE(EntryExists(fAuto->FilePath));
  fArray->AfterScroll = nullptr;
}

TEST_F(GridExportTest, OfficeSuiteLoadsTheFileByItsUrl) {
  fAuto->Registered = fAuto->Startable = {nx_nvcl::SNxOfficeProgId};
  fText.ExportData(false, 0);
  const String url = nx_nvcl::FileUrlOf(fAuto->FilePath);
  EXPECT_TRUE(Logged(u"call SM.CreateInstance(com.sun.star.frame.Desktop)"));
  EXPECT_TRUE(Logged(u"set com.sun.star.beans.PropertyValue.Value := 9,34,76,1,1/1/1/1/1/1/1/1"));
  EXPECT_TRUE(Logged(u"call SM.CreateInstance(com.sun.star.frame.Desktop).loadComponentFromURL(" + url +
                     u",_blank,0,[com.sun.star.beans.PropertyValue,com.sun.star.beans.PropertyValue,"
                     u"com.sun.star.beans.PropertyValue])"));
  // "@" is known to the document; "# ##0,00" is added.
  EXPECT_TRUE(Logged(u"call DOC.getSheets().getByIndex(0).getColumns().getByIndex(0).setPropertyValue(NumberFormat,49)"));
  EXPECT_TRUE(Logged(u"call DOC.getSheets().getByIndex(0).getColumns().getByIndex(2).setPropertyValue(NumberFormat,100)"));
  EXPECT_TRUE(Logged(u"call DOC.getSheets().getByIndex(0).getColumns().getByIndex(3).setPropertyValue(OptimalWidth,true)"));
  EXPECT_TRUE(Logged(u"call DOC.getCurrentController().getFrame().getContainerWindow().setVisible(true)"));
  EXPECT_EQ(fAuto->FileBytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_FALSE(EntryExists(fAuto->FilePath));
}

// The office suite's number format keys: a known format is its key, an unknown one is added;
// a refused addition gives key 4, a refused query is the caller's error.
TEST_F(GridExportTest, OfficeNumberFormatKeys) {
  TIntfPtr<TFakeObject> sm(NxCreate<TFakeObject>(*fAuto, u"SM"));
  TIntfPtr<TFakeObject> doc(NxCreate<TFakeObject>(*fAuto, u"DOC"));
  EXPECT_EQ(TNxDBGridText::iGetOONumberFormatId(*sm, *doc, u"@").AsInteger(), 49);
  EXPECT_TRUE(Logged(u"call SM.Bridge_GetStruct(com.sun.star.lang.Locale)"));
  EXPECT_TRUE(Logged(u"set com.sun.star.lang.Locale.Language := "));
  EXPECT_TRUE(Logged(u"set com.sun.star.lang.Locale.Country := "));
  EXPECT_FALSE(Logged(u"call DOC.NumberFormats.addNew(@,com.sun.star.lang.Locale)"));
  EXPECT_EQ(TNxDBGridText::iGetOONumberFormatId(*sm, *doc, u"0,00").AsInteger(), 100);
  EXPECT_TRUE(Logged(u"call DOC.NumberFormats.addNew(0,00,com.sun.star.lang.Locale)"));
  fAuto->Refused = u"DOC.NumberFormats.addNew";
  EXPECT_EQ(TNxDBGridText::iGetOONumberFormatId(*sm, *doc, u"0,000").AsInteger(), 4);
  fAuto->Refused = u"DOC.NumberFormats.queryKey";
  EXPECT_THROW(TNxDBGridText::iGetOONumberFormatId(*sm, *doc, u"0,000"), EOleError);
}

// Above the limit the copy question comes first; declined, no file and no application.
TEST_F(GridExportTest, DeclinedQuestionExportsNothing) {
  fAuto->Registered = fAuto->Startable = {nx_nvcl::SNxExcelProgId};
  fSite.Answer = mrNo;
  fText.ExportData(true, 1);
  ASSERT_EQ(fSite.Boxes.size(), 1u);
  EXPECT_EQ(fSite.Boxes[0], u"Kopírovanie|Je označených 2 záznamov. Operácia kopírovania môže trvať i dlhšiu dobu.\r\n"
                            u"Naozaj si želáte pokračovať?");
  EXPECT_TRUE(fAuto->Log.empty());
  EXPECT_TRUE(fAuto->FilePath.empty());
  EXPECT_EQ(fGrid.SelectedRows().Count(), 2);
  // At the limit nothing is asked.
  fSite.Boxes.clear();
  fText.ExportData(true, 2);
  EXPECT_TRUE(fSite.Boxes.empty());
  EXPECT_TRUE(Logged(u"create Excel.Application"));
}

TEST_F(GridExportTest, TheSwitchChoosesTheApplication) {
  const String excel = nx_nvcl::SNxExcelProgId, office = nx_nvcl::SNxOfficeProgId;
  struct TCase {
    const char16_t* Switch;
    std::set<String> Registered, Startable;
    std::vector<String> Steps;
  };
  const String none = u"box Nebol nájdený žiaden tabuľkový procesor.";
  const TCase cases[] = {
      {u"", {}, {}, {none}},
      {u"0", {excel}, {excel}, {u"create " + excel}},
      {u"2", {}, {}, {u"create " + office, u"box Nepodarilo sa spustiť aplikáciu OpenOffice.", none}},
      {u"1", {office}, {office}, {u"create " + excel, u"box Nepodarilo sa spustiť aplikáciu MS-Excel.", u"create " + office}},
      {u"1", {}, {}, {u"create " + excel, u"box Nepodarilo sa spustiť aplikáciu MS-Excel.", none}},
      {u"3", {excel}, {excel}, {none}},
      {u"-1", {excel, office}, {excel, office}, {u"create " + office}},
  };
  for (const TCase& c : cases) {
    fAuto->Log.clear();
    fAuto->Registered = c.Registered;
    fAuto->Startable = c.Startable;
    fSite.Switch = c.Switch;
    fText.ExportData(false, 0);
    EXPECT_EQ(Boxes(), c.Steps) << StringToUtf8(c.Switch);
  }
  // No automation at all: the message alone, no file left behind.
  fSite.Fake = nullptr;
  fSite.Boxes.clear();
  fText.ExportData(false, 0);
  EXPECT_EQ(fSite.Boxes, (std::vector<String>{u"Chyba|Nebol nájdený žiaden tabuľkový procesor."}));
}

// The null date is day zero to the millisecond: a value inside its first millisecond is an
// empty cell like day zero itself, noon of that day is a date. Only TABs at the end of the
// header go; an empty caption in front keeps its cell.
TEST_F(GridTextTest, NullDatesToTheMillisecondAndEmptyCaptionsAtEitherEnd) {
  const double kQuarterOfAMillisecond = 0.25 / 86400000.0;
  OpenArray({{Variant(u"a"), Variant(), Variant(1.0), Variant(TDateTime(kQuarterOfAMillisecond)), Variant()},
             {Variant(u"b"), Variant(), Variant(2.0), Variant(TDateTime(0.5)), Variant()}});
  fGrid.Columns().Clear();
  fGrid.AddColumn(u"D", String());
  fGrid.AddColumn(u"S", u"Text");
  fGrid.AddColumn(u"N", String());
  auto ids = NewStringList();
  String header;
  fText.BuildHeaderLine(header, *ids, fArray.get());
  EXPECT_EQ(header, u"\tText");
  String row;
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"\t\"a\"\t1" + kSep + u"00");
  fArray->Next();
  const String noon = fArray->FieldByName(u"D")->Text();
  ASSERT_FALSE(noon.empty());
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"\"" + noon + u"\"\t\"b\"\t2" + kSep + u"00");
}


// A user-defined column's value with a line break: recorded with its cell and line, shown with
// a blank in the line, and given whole to a row line built without the record.
TEST_F(GridTextTest, UserColumnLineBreaksAreRecordedLikeFieldValues) {
  OpenArray({{Variant(u"p\r\nq"), Variant(), Variant(1.0), Variant(), Variant()}});
  fGrid.Columns().Clear();
  TNxColumn* user = fGrid.AddColumn(String(), u"Vlastný");
  user->ColExtender().SetColumnID(u"U1");
  user->ColExtender().SetFieldName(u"S");
  user->ColExtender().SetActive(true);
  auto ids = Identifiers({u"U1", u"N"});
  auto cells = NewCells();
  int line = 4;
  String row;
  fText.BuildRowLine(row, *ids, fArray.get(), cells.get(), line);
  EXPECT_EQ(row, u"p q\t1" + kSep + u"00");
  EXPECT_EQ(line, 5);
  ExpectOnlyCell(*cells, u"p\r\nq", {1, 4});
  fText.BuildRowLine(row, *ids, fArray.get());
  EXPECT_EQ(row, u"p\r\nq\t1" + kSep + u"00");
}

}  // namespace uNxDBGridTextTest
