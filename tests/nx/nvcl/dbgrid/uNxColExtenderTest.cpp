// User-defined columns: identificators and the lookup by them, activation and assignment,
// the display value of linked fields per display type, counted items, expressions over the
// in-memory dataset and over other datasets (a rejected id), errors, the columns stream, and
// the result cache over business objects (setting 0, edit-state invalidation).
#include <climits>
#include "nx/nvcl/dbgrid/uNxColExtender.h"
#include "nx/nvcl/dbgrid/uNxDBGridText.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/cmpl/uDataset.h"
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_ilibrary.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "nx/nvcl/services/uNxScriptCanvasHandles.h"
#include "platform/runtime/Scope.h"
#include "platform/runtime/DateUtils.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/classes/Streams.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/support/TestContext.h"

#include <limits>

namespace nvcl_test {
namespace uNxColExtenderTest {

using namespace nx_nvcl;

// The grid as the extenders see it: the data grid's connector over a styled grid.
class TExtGrid : public TNCLDBGrid, public virtual INxGridToColumnConnector {
 public:
  explicit TExtGrid(TComponent* AOwner) : TNCLDBGrid(AOwner) { fColumns.reset(CreateColumns()); }
  TNxDBGridColumns& NxColumns() { return static_cast<TNxDBGridColumns&>(Columns()); }
  TNxColumn* Col(int AIndex) { return NxColumns().GetColumn(AIndex); }

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<INxGridToColumnConnector>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  void DefaultDrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) override {
    TNVclCustomDBGrid::DefaultDrawColumnCell(ARect, ADataCol, AColumn, AState);
  }
  bool ActiveRowSelected() override { return TNCLDBGrid::ActiveRowSelected(); }
  bool Focused() override { return nx_widgets::TWinControl::Focused(); }
  bool GetIsColumnFixed(int AColumnIndex) override { return TNVclCustomDBGrid::GetIsColumnFixed(AColumnIndex); }
  void CreateChannel() override {
    ++Channels;
    if (Evaluator) Evaluator->SetReportChannel(Channel);
  }
  TGridDataLink* GetDataLink() override { return &DataLink(); }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return Space; }
  TNxRptEvaluator* GetEvaluator() override { return Evaluator; }
  TColor GetColor() override { return Color(); }
  TCanvas* GetCanvas() override { return TestCanvas ? TestCanvas : PaintCanvas(); }
  TComponentState GetComponentState() override { return ComponentState(); }
  int GetRow() override { return Row(); }
  TObject* GetInstance() override { return this; }
  int GetActiveRecord() override { return DataLink().ActiveRecord(); }
  TDataSet* GetDataSet() override { return DataLink().DataSet(); }

  int Channels = 0;
  String Channel = u"grid";
  TNxRptEvaluator* Evaluator = nullptr;
  TIntfPtr<INxObjectSpace> Space;
  TCanvas* TestCanvas = nullptr;

 protected:
  TDBGridColumns* CreateColumns() override { return new TNxDBGridColumns(this); }
};

class NxColExtenderTest : public NvclTest {
 protected:
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NvclTest::TearDown();
  }
  void Bind(TDataSet* ADataSet) {
    fSource.SetDataSet(ADataSet);
    fGrid.SetDataSource(&fSource);
  }
  TNxColumn* AddColumn() { return static_cast<TNxColumn*>(fGrid.Columns().Add()); }

  TDataSource fSource{nullptr};
  TExtGrid fGrid{nullptr};
};

TEST_F(NxColExtenderTest, IdentificatorsAndTheLookupByThem) {
  struct TCase {
    const char16_t* FieldName;
    const char16_t* Caption;
    bool Active;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {u"NAME", u"Meno", false, u"NAME"}, {u"", u"a=b", false, u"^a^b"},   {u"", u"", false, u"^"},
      {u"", u"x==y", false, u"^x^^y"},    {u"NAME", u"a=b", true, u"COL1"},
  };
  for (const TCase& c : cases) {
    TNxColumn* col = AddColumn();
    col->SetFieldName(c.FieldName);
    if (*c.Caption) col->Title().SetCaption(c.Caption);
    col->ColExtender().SetColumnID(u"COL1");
    col->ColExtender().SetActive(c.Active);
    EXPECT_EQ(col->GetIdentificator(), c.Expected) << Narrow(c.Caption);
    EXPECT_EQ(col->AsGridColumn().GetIdentificator(), c.Expected);
  }
  TNxDBGridColumns& cols = fGrid.NxColumns();
  TNxColumn* twin = AddColumn();
  twin->SetFieldName(u"NAME");
  EXPECT_EQ(cols.GetColumnByIdentificator(u"NAME"), cols.GetColumn(0));
  EXPECT_EQ(cols.GetColumnByIdentificator(u"name"), nullptr);
  EXPECT_EQ(cols.GetColumnByIdentificator(u"^a^b"), cols.GetColumn(1));
  EXPECT_EQ(cols.GetColumnByIdentificator(u"none"), nullptr);
}

TEST_F(NxColExtenderTest, ActivationEmptiesTheFieldNameAndAssignmentCarriesIt) {
  TNxColumn* a = AddColumn();
  a->SetFieldName(u"NAME");
  EXPECT_TRUE(a->IsSystem());
  EXPECT_EQ(a->CookFieldName(), u"NAME");
  TNxColExtender& x = a->ColExtender();
  x.SetExpression(u"QTY * 2");
  x.SetColumnType(TNxUserDefColType::udtCounted);
  x.SetActive(true);
  EXPECT_EQ(a->FieldName(), u"");
  EXPECT_TRUE(x.GetIsDesign());
  EXPECT_FALSE(a->IsSystem());
  EXPECT_EQ(a->CookFieldName(), u"QTY * 2");
  EXPECT_EQ(a->AsGridColumn().GetExpression(), u"QTY * 2");
  EXPECT_EQ(a->AsGridColumn().GetFieldName(), u"");
  // ActiveOnSystem only moves while inactive.
  x.SetActiveOnSystem(true);
  EXPECT_FALSE(x.GetActiveOnSystem());

  TNxColumn* b = AddColumn();
  b->SetFieldName(u"ID");
  b->ColExtender().SetActiveOnSystem(true);
  b->ColExtender().Assign(x);
  EXPECT_EQ(b->FieldName(), u"");
  EXPECT_TRUE(b->ColExtender().GetActive());
  EXPECT_TRUE(b->ColExtender().GetActiveOnSystem());  // kept: the target was active before it
  EXPECT_EQ(b->ColExtender().GetExpression(), u"QTY * 2");
  // A whole column assignment copies the extender too.
  TNxColumn* c = AddColumn();
  c->SetFieldName(u"ID");
  c->Assign(*a);
  EXPECT_TRUE(c->ColExtender().GetActive());
  EXPECT_EQ(c->FieldName(), u"");
  // The meaning of a roll column adds the linked field.
  x.SetDisplayType(TNxUserDefColDisplayType::uddtRol);
  x.SetDisplayLinkedField(u"NAME");
  EXPECT_EQ(x.GetProperDBMeaning(), u"QTY * 2.NAME");
  x.SetColumnType(TNxUserDefColType::udtLinked);
  x.SetFieldName(u"FIRM");
  EXPECT_EQ(x.GetProperDBMeaning(), u"FIRM.NAME");
}

TEST_F(NxColExtenderTest, DisplayValuesOfLinkedFieldsPerType) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"S", ftWideString, 20);
  t->FieldDefs().Add(u"I", ftInteger);
  t->FieldDefs().Add(u"B", ftBoolean);
  t->FieldDefs().Add(u"F", ftFloat);
  t->FieldDefs().Add(u"D", ftDateTime);
  t->FieldDefs().Add(u"DA", ftDate);
  t->Open();
  t->AppendRecord({Variant(String(u"text")), Variant(5), Variant(true), Variant(0.25), Variant(EncodeDate(2024, 3, 9)),
                   Variant(EncodeDate(2024, 3, 9))});
  t->AppendRecord({Variant(String(u"")), Variant(0), Variant(false), Variant(1234.5), Variant(0.0), Variant(0.0)});
  Bind(t.get());
  TNxColumn* col = AddColumn();
  TNxColExtender& x = col->ColExtender();
  x.SetActive(true);
  using DT = TNxUserDefColDisplayType;
  struct TCase {
    int Row;
    const char16_t* Field;
    DT Type;
    const char16_t* Mask;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {1, u"S", DT::uddtCheck, u"", u"Nie"},
      {1, u"I", DT::uddtCheck, u"", u"Áno"},
      {2, u"I", DT::uddtCheck, u"", u"Nie"},
      {1, u"B", DT::uddtCheck, u"", u"Áno"},
      {2, u"B", DT::uddtCheck, u"", u"Nie"},
      {1, u"F", DT::uddtPercent, u"", u"25%"},
      {1, u"S", DT::uddtPercent, u"", u"?????"},
      {1, u"D", DT::uddtDateTime, u"dd.mm.yyyy", u"09.03.2024"},
      {1, u"I", DT::uddtDateTime, u"dd.mm.yyyy", u"?????"},
      {2, u"D", DT::uddtDefault, u"", u""},
      {1, u"S", DT::uddtDefault, u"", u"text"},
      {2, u"F", DT::uddtDefault, u"0.00", u"1234,50"},
      {2, u"F", DT::uddtDifferenceInQuantity, u"", u"1234,5"},
      {1, u"I", DT::uddtDifferenceInQuantity, u"", u"?????"},
      // The mask formats number fields only; a percentage takes any number field; the date
      // kind takes date fields too; a zero date shows empty.
      {1, u"I", DT::uddtDefault, u"0.00", u"5,00"},
      {1, u"S", DT::uddtDefault, u"0.00", u"text"},
      {1, u"I", DT::uddtPercent, u"", u"500%"},
      {2, u"F", DT::uddtPercent, u"", u"123450%"},
      {1, u"DA", DT::uddtDateTime, u"dd.mm.yyyy", u"09.03.2024"},
      {2, u"DA", DT::uddtDefault, u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.Field) << static_cast<int>(c.Type) << c.Row);
    t->First();
    if (c.Row == 2) t->Next();
    x.SetFieldName(c.Field);
    x.SetDisplayType(c.Type);
    x.SetDisplayMask(c.Mask);
    EXPECT_EQ(x.GetDisplayValueAsString(nullptr), c.Expected);
  }
  // A linked or counted column over a dataset without business objects cannot evaluate.
  x.SetFieldName(u"MISSING.NAME");
  x.SetDisplayType(DT::uddtDefault);
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"Chyba (Výraz nie je možné vyhodnotiť)");
}

TEST_F(NxColExtenderTest, CountedItemsByNumber) {
  TNxColumn* col = AddColumn();
  TNxColExtender& x = col->ColExtender();
  x.SetColumnType(TNxUserDefColType::udtCounted);
  x.SetExpression(u"U_KIND");
  x.SetHiddenItems(u"prvá\r\ndruhá\r\ntretia", 1);
  EXPECT_EQ(x.HiddenState(), 2);
  struct TCase {
    const char16_t* In;
    const char16_t* Out;
  };
  const TCase cases[] = {{u"0", u""},
                         {u"1", u"prvá"},
                         {u"3", u"tretia"},
                         {u"4", u"Položka vyúčtovania (4) nebola nájdená"},
                         {u"abc", u"Položka vyúčtovania (abc) nebola nájdená"},
                         {u"-2147483648", u"Položka vyúčtovania (-2147483648) nebola nájdená"},
                         {u"", u""}};
  for (const TCase& c : cases) EXPECT_EQ(x.HiddenItemText(c.In), c.Out) << Narrow(c.In);
  // Item numbers starting below zero: the largest number is far past the last item.
  x.SetHiddenItems(u"mínus\r\nnula", -1);
  EXPECT_EQ(x.HiddenItemText(u"-1"), u"mínus");
  EXPECT_EQ(x.HiddenItemText(u"2147483647"), u"Položka vyúčtovania (2147483647) nebola nájdená");
  x.SetHiddenItems(u"prvá\r\ndruhá\r\ntretia", 1);
  // A new expression looks for its items again.
  x.SetExpression(u"U_OTHER");
  EXPECT_EQ(x.HiddenState(), 0);
  EXPECT_EQ(x.HiddenList().Count(), 0);
  EXPECT_EQ(x.HiddenItemText(u"1"), u"1");
}

TEST_F(NxColExtenderTest, ExpressionsOverTheInMemoryDatasetAndOthers) {
  nx_test::TRptChannelScope scope;
  TNxFieldListEvaluator evaluator;
  fGrid.Evaluator = &evaluator;
  fGrid.Channel = scope.Channel;
  TOwnedPtr<TNxMemoryDataset> t(NxCreate<TNxMemoryDataset>(nullptr));
  t->FieldDefs().Add(u"N", ftInteger);
  t->FieldDefs().Add(u"OID", ftWideString, 20);
  t->Open();
  t->AppendRecord({Variant(3), Variant(String(u"123"))});
  Bind(t.get());
  TNxColumn* col = AddColumn();
  TNxColExtender& x = col->ColExtender();
  x.SetActive(true);
  x.SetColumnType(TNxUserDefColType::udtExpression);
  x.SetExpression(u"N * 2");
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"6");
  EXPECT_EQ(fGrid.Channels, 1);  // told once to make the evaluator's channel
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"6");
  EXPECT_EQ(fGrid.Channels, 1);
  EXPECT_EQ(x.Cache(), nullptr);  // rows of an in-memory dataset are never cached
  // A check column shows the evaluated truth as "Áno" or "Nie".
  x.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
  x.SetExpression(u"N > 2");
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"Áno");
  x.SetExpression(u"N > 5");
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"Nie");
  x.SetDisplayType(TNxUserDefColDisplayType::uddtDefault);
  // The evaluator's own error text stands in the cell.
  x.SetExpression(u"N +");
  const TNxEvalDisplayResult failed = x.GetDisplayValue(nullptr);
  EXPECT_EQ(failed.ExceptionType, NxEvETException);
  EXPECT_FALSE(failed.Data.empty());
  EXPECT_EQ(failed.Data, failed.ExceptionError);

  // Another dataset: the row's fields as parameters; an id of the wrong length evaluates
  // nothing and shows an empty cell.
  TNxObjectEvaluator objects;
  objects.SetReportChannel(scope.Channel);
  fGrid.Evaluator = &objects;
  TOwnedPtr<TMtMemoryData> other(dbgrid_test::NumberedTable(2));
  Bind(other.get());
  x.SetExpression(u"ID + 10");
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"11");
  x.SetFieldName(u"NAME");
  x.SetBusinessObjectCLSID(ZUDGuid::Pack(nx_test::kItemClass));
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"");
}

TEST_F(NxColExtenderTest, TheColumnsStreamKeepsTheExtender) {
  TNxColumn* col = AddColumn();
  col->SetHint(u"nápoveda");
  TNxColExtender& x = col->ColExtender();
  x.SetActive(true);
  x.SetColumnID(u"ID7");
  x.SetColumnType(TNxUserDefColType::udtExpression);
  x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
  x.SetExpression(u"QTY / 100");
  x.SetIsOver100Color(true);
  x.SetOver100Color(static_cast<Integer>(0xFF000005u));
  x.SetBusinessObjectCLSID(ZUDGuid::Pack(nx_test::kItemClass));
  TNxColumn* plain = AddColumn();
  plain->SetFieldName(u"NAME");
  TMemoryStream stream;
  fGrid.Columns().SaveToStream(stream);
  stream.SetPosition(0);
  TExtGrid other(nullptr);
  other.Columns().LoadFromStream(stream);
  ASSERT_EQ(other.Columns().Count(), 2);
  TNxColumn* back = other.Col(0);
  EXPECT_EQ(back->Hint(), u"nápoveda");
  TNxColExtender& y = back->ColExtender();
  EXPECT_TRUE(y.GetActive());
  EXPECT_EQ(y.GetColumnID(), u"ID7");
  EXPECT_EQ(y.GetColumnType(), TNxUserDefColType::udtExpression);
  EXPECT_EQ(y.GetDisplayType(), TNxUserDefColDisplayType::uddtPercent);
  EXPECT_EQ(y.GetExpression(), u"QTY / 100");
  EXPECT_TRUE(y.GetIsOver100Color());
  EXPECT_EQ(y.GetOver100Color(), static_cast<Integer>(0xFF000005u));
  EXPECT_EQ(y.GetBusinessObjectCLSID(), ZUDGuid::Pack(nx_test::kItemClass));
  EXPECT_FALSE(other.Col(1)->ColExtender().GetActive());
  EXPECT_EQ(other.Col(1)->FieldName(), u"NAME");
}

// A table whose field PRIVATE the user may not see.
class TProtectedTable : public TMtMemoryData, public virtual INxDatasetDataProtection {
 public:
  using TMtMemoryData::TMtMemoryData;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<INxDatasetDataProtection>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  bool Accessible(const String& AFieldName, const String&) override { return !SameText(AFieldName, u"PRIVATE"); }
  bool AccessibleByField(TField* AField) override { return Accessible(AField->FieldName(), String()); }
};

// Cells drawn by the extender on a canvas of the test's own, 100 x 20, the grid unfocused.
class NxColDrawTest : public NxColExtenderTest {
 protected:
  void SetUp() override {
    NxColExtenderTest::SetUp();
    fTable->FieldDefs().Add(u"F", ftFloat);
    fTable->FieldDefs().Add(u"PRIVATE", ftBoolean);
    fTable->FieldDefs().Add(u"NAME", ftWideString, 40);
    fTable->FieldDefs().Add(u"CODE", ftWideString, 4);
    fTable->FieldDefs().Add(u"OK", ftBoolean);
    fTable->Open();
    fTable->AppendRecord({Variant(0.5), Variant(true), Variant(String(u"abcdefghijklmnopqrstuvwxyz")), Variant(String(u"KOD")),
                          Variant(true)});
    Bind(fTable.get());
    fGrid.SetColor(nx_graphics::clWhite);
    fGrid.TestCanvas = &fCanvas;
    fCol = AddColumn();
    fCol->ColExtender().SetActive(true);
    fCol->ColExtender().SetFieldName(u"F");
  }
  void TearDown() override {
    fGrid.TestCanvas = nullptr;
    NxColExtenderTest::TearDown();
  }
  void DrawValue(double AValue) {
    fTable->Edit();
    fTable->FieldByName(u"F")->SetAsFloat(AValue);
    fTable->Post();
    fSurface.Fill(0xFF808080);
    fCol->ColExtender().Draw(kCell, 0);
  }
  TColor At(int AX, int AY) { return nx_graphics::PixelToColor(fSurface.Pixel(AX, AY)); }
  // The columns holding a colour other than the ground on row AY.
  int InkColumns(int AFrom, int ATo, int AY, TColor AGround) {
    int n = 0;
    for (int x = AFrom; x < ATo; ++x) n += At(x, AY) != AGround;
    return n;
  }

  const TRect kCell{0, 0, 100, 20};
  TOwnedPtr<TProtectedTable> fTable{NxCreate<TProtectedTable>(nullptr)};
  TSurface fSurface{100, 20, 0xFF808080};
  nx_graphics::TRasterCanvas fCanvas{fSurface};
  TNxColumn* fCol = nullptr;
};

// The column as a percentage bar in AFore, AOver above 100 %.
TNxColExtender& PercentageBarIn(TNxColumn& AColumn, TColor AFore, TColor AOver) {
  TNxColExtender& x = AColumn.ColExtender();
  x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
  x.SetIsForeColor(true);
  x.SetForeColor(static_cast<Integer>(AFore));
  x.SetIsOver100Color(true);
  x.SetOver100Color(static_cast<Integer>(AOver));
  return x;
}

TEST_F(NxColDrawTest, PercentageBars) {
  const TColor green = nx_graphics::RGB(0, 160, 0), red = nx_graphics::RGB(200, 0, 0);
  PercentageBarIn(*fCol, green, red);
  // Half: the bar to x = 49 inside the 1-pixel frame of grid colour, the rest white.
  DrawValue(0.5);
  EXPECT_EQ(At(0, 10), nx_graphics::clWhite);
  EXPECT_EQ(At(1, 10), green);
  EXPECT_EQ(At(48, 10), green);
  EXPECT_EQ(At(49, 10), nx_graphics::clWhite);
  EXPECT_EQ(At(10, 0), nx_graphics::clWhite);
  // Over 100 %: the whole inside in the over colour, the marker at the right edge.
  DrawValue(1.5);
  EXPECT_EQ(At(1, 10), red);
  EXPECT_EQ(At(90, 10), red);
  EXPECT_EQ(At(98, 1), nx_graphics::clWhite) << "the marker's outline";
  // Negative: no bar at all.
  DrawValue(-0.2);
  EXPECT_EQ(InkColumns(0, 100, 10, nx_graphics::clWhite), 0);
}

// The bar's right edge is rounded halves to even (37.5 % of 100 leaves 62.5, taken as 62),
// exactly 100 % is a full bar in the normal colour, a bar thinner than its frame is empty,
// and the rest of the bar's height takes the back colour up to one pixel before the edge.
TEST_F(NxColDrawTest, PercentageBarEdges) {
  const TColor green = nx_graphics::RGB(0, 160, 0), red = nx_graphics::RGB(200, 0, 0),
               blue = nx_graphics::RGB(0, 0, 230);
  TNxColExtender& x = PercentageBarIn(*fCol, green, red);
  x.SetIsBackColor(true);
  x.SetBackColor(static_cast<Integer>(blue));
  struct TCase {
    double Value;
    int BarEnd;  // the first column after the bar
  } cases[] = {{0.375, 37}, {0.5, 49}, {1.0, 99}, {0.01, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    DrawValue(c.Value);
    if (c.BarEnd > 1) {
      EXPECT_EQ(At(1, 10), green);
      EXPECT_EQ(At(c.BarEnd - 1, 10), green);
    }
    EXPECT_EQ(InkColumns(0, 100, 10, nx_graphics::clWhite) - InkColumns(c.BarEnd, 100, 10, nx_graphics::clWhite),
              c.BarEnd - 1);
    if (c.BarEnd < 99) {
      EXPECT_EQ(At(c.BarEnd, 10), blue);
      EXPECT_EQ(At(98, 10), blue);
    }
    EXPECT_EQ(At(99, 10), nx_graphics::clWhite);
    EXPECT_EQ(At(50, 0), nx_graphics::clWhite);
    EXPECT_EQ(At(50, 19), nx_graphics::clWhite);
  }
}

// Under a condition that holds, an expression column's bar takes the condition's fore colour, otherwise the
// column's own.
TEST_F(NxColDrawTest, PercentageBarInTheConditionsColour) {
  const TColor green = nx_graphics::RGB(0, 160, 0), purple = nx_graphics::RGB(130, 0, 130);
  nx_test::TRptChannelScope scope;
  TNxObjectEvaluator evaluator;
  evaluator.SetReportChannel(scope.Channel);
  fGrid.Evaluator = &evaluator;
  fGrid.Channel = scope.Channel;
  TNxColExtender& x = fCol->ColExtender();
  x.SetColumnType(TNxUserDefColType::udtExpression);
  x.SetExpression(u"F");
  x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
  x.SetIsForeColor(true);
  x.SetForeColor(static_cast<Integer>(green));
  x.SetConditionalFormat(true);
  x.SetCondition(u"F > 0.4");
  x.SetIsCondForeColor(true);
  x.SetCondForeColor(static_cast<Integer>(purple));
  DrawValue(0.5);
  EXPECT_EQ(At(10, 10), purple);
  DrawValue(0.3);
  EXPECT_EQ(At(10, 10), green);
  fGrid.Evaluator = nullptr;
}

// A text cell is the text written into the cell at the column's alignment, a blank's width
// from the edge (or centred), halfway down; a field the user may not see shows "*****".
TEST_F(NxColDrawTest, TextPlacedByTheAlignment) {
  TNxColExtender& x = fCol->ColExtender();
  TSurface expected{100, 20, 0xFF808080};
  nx_graphics::TRasterCanvas reference{expected};
  struct TCase {
    const char16_t* Field;
    TAlignment Alignment;
    const char16_t* Text;
  } cases[] = {{u"CODE", taLeftJustify, u"KOD"},
               {u"CODE", taRightJustify, u"KOD"},
               {u"CODE", taCenter, u"KOD"},
               {u"PRIVATE", taLeftJustify, u"*****"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(String(c.Text)) + " " + std::to_string(int(c.Alignment)));
    x.SetFieldName(c.Field);
    fCol->SetAlignment(c.Alignment);
    for (nx_graphics::TRasterCanvas* canvas : {&fCanvas, &reference}) {
      canvas->Font = fGrid.Font();
      canvas->Brush.Color = nx_graphics::clWhite;
      canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    }
    fSurface.Fill(0xFF808080);
    x.Draw(kCell, 0);
    expected.Fill(0xFF808080);
    const int margin = reference.TextWidth(u" "), width = reference.TextWidth(c.Text);
    const int left = c.Alignment == taLeftJustify    ? margin
                     : c.Alignment == taRightJustify ? 100 - width - margin
                                                     : 50 - width / 2;
    reference.TextRect(kCell, left, (20 - reference.TextHeight(c.Text)) / 2, c.Text);
    int differ = 0, ink = 0;
    for (int y = 0; y < 20; ++y) {
      ink += InkColumns(0, 100, y, nx_graphics::clWhite);
      for (int xx = 0; xx < 100; ++xx) differ += fSurface.Pixel(xx, y) != expected.Pixel(xx, y);
    }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differ, 0);
  }
}

// With the back fill as a rectangle the chosen back colour goes into a rounded rectangle three
// pixels inside the cell (the rest of the cell stays as it was) and the text takes the fore
// colour, also in the current row of an unfocused grid.
TEST_F(NxColDrawTest, BackFillRectangleInsideTheCell) {
  const TColor blue = nx_graphics::RGB(0, 0, 230), yellow = nx_graphics::RGB(255, 255, 120);
  const TColor ground = nx_graphics::PixelToColor(0xFF808080);
  TNxColExtender& x = fCol->ColExtender();
  x.SetFieldName(u"CODE");
  x.SetIsForeColor(true);
  x.SetForeColor(static_cast<Integer>(blue));
  x.SetIsBackColor(true);
  x.SetBackColor(static_cast<Integer>(yellow));
  x.SetBackFillRectangle(true);
  ASSERT_EQ(fGrid.GetActiveRecord() + 1, fGrid.GetRow());
  fSurface.Fill(0xFF808080);
  fCanvas.Font = fGrid.Font();
  fCanvas.Brush.Color = nx_graphics::clWhite;
  fCanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  x.Draw(kCell, 0);
  EXPECT_EQ(At(2, 10), ground);
  EXPECT_EQ(At(3, 10), yellow);
  EXPECT_EQ(At(96, 10), yellow);
  EXPECT_EQ(At(97, 10), ground);
  EXPECT_EQ(At(50, 2), ground);
  EXPECT_EQ(At(50, 3), yellow);
  EXPECT_EQ(At(50, 16), yellow);
  EXPECT_EQ(At(50, 17), ground);
  // The text's strokes in the fore colour (their edges blend into the yellow).
  int text = 0;
  for (int y = 4; y < 16; ++y)
    for (int xx = 4; xx < 96; ++xx) {
      const TColor p = At(xx, y);
      text += nx_graphics::GetRValue(p) < 0x20 && nx_graphics::GetGValue(p) < 0x20 && nx_graphics::GetBValue(p) > 0xC0;
    }
  EXPECT_GT(text, 0);
}

// The check box, 14 pixels square, centred in the height and placed by the column's alignment
// a blank's width from the edge (or in the middle).
TEST_F(NxColDrawTest, CheckBoxPlacedByTheAlignment) {
  TNxColExtender& x = fCol->ColExtender();
  x.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
  x.SetFieldName(u"OK");
  const int margin = fCanvas.TextWidth(u" ");
  struct TCase {
    TAlignment Alignment;
    int Left;
  } cases[] = {{taLeftJustify, margin}, {taRightJustify, 100 - 14 - margin}, {taCenter, (100 - 14) / 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Alignment));
    fCol->SetAlignment(c.Alignment);
    fSurface.Fill(0xFF808080);
    fCanvas.Brush.Color = nx_graphics::clWhite;
    fCanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    x.Draw(kCell, 0);
    const TColor ground = At(c.Left - 1, 10);
    // Ink inside the box's columns and rows only.
    EXPECT_GT(InkColumns(c.Left, c.Left + 14, 10, ground), 0);
    EXPECT_EQ(InkColumns(0, c.Left, 10, ground), 0);
    EXPECT_EQ(InkColumns(c.Left + 14, 100, 10, ground), 0);
    EXPECT_GT(InkColumns(c.Left, c.Left + 14, 3, ground), 0);
    EXPECT_EQ(InkColumns(0, 100, 2, ground), 0);
    EXPECT_EQ(InkColumns(0, 100, 17, ground), 0);
  }
}

// Fractions a user's expression can give beyond any cell width (a division by zero, an
// absurd ratio): a bar past 100 % is the full over-100 % bar, one below 0 % no bar, and a
// fraction that is not a number draws no bar either.
TEST_F(NxColDrawTest, PercentageBarsOfFractionsBeyondAnyWidth) {
  const TColor green = nx_graphics::RGB(0, 160, 0), red = nx_graphics::RGB(200, 0, 0);
  TNxColExtender& x = fCol->ColExtender();
  x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
  x.SetIsForeColor(true);
  x.SetForeColor(static_cast<Integer>(green));
  x.SetIsOver100Color(true);
  x.SetOver100Color(static_cast<Integer>(red));
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    double Value;
    bool Over;
  };
  const TCase cases[] = {
      {"a billion times", 1e9, true},          {"the largest double", std::numeric_limits<double>::max(), true},
      {"infinity", inf, true},                 {"minus a billion", -1e9, false},
      {"minus infinity", -inf, false},         {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DrawValue(c.Value);
    EXPECT_EQ(At(0, 10), nx_graphics::clWhite);
    if (c.Over) {
      EXPECT_EQ(At(1, 10), red);
      EXPECT_EQ(At(90, 10), red);
    } else {
      EXPECT_EQ(InkColumns(0, 100, 10, nx_graphics::clWhite), 0);
    }
  }
}

TEST_F(NxColDrawTest, SignedDifferences) {
  TNxColExtender& x = fCol->ColExtender();
  x.SetDisplayType(TNxUserDefColDisplayType::uddtDifferenceInQuantity);
  fCol->SetAlignment(taRightJustify);
  struct TCase {
    double Value;
    bool Sign;
  };
  // The sign sits left of the number: "-" for a text with a minus, "+" for one with a digit
  // from 1 to 9 (also after a zero or before one), none for zeros alone.
  std::vector<int> signInk;
  for (const TCase& c : {TCase{-5, true}, TCase{5, true}, TCase{0, false}, TCase{-0.25, true}, TCase{0.5, true},
                         TCase{100, true}}) {
    DrawValue(c.Value);
    const TColor ground = At(99, 19);
    int ink = 0;
    for (int y = 0; y < 20; ++y) ink += InkColumns(0, fCanvas.TextWidth(u" ") + fCanvas.TextWidth(u"+"), y, ground);
    EXPECT_EQ(ink > 0, c.Sign) << c.Value;
    signInk.push_back(ink);
  }
  // "-" and "+" differ; each sign is the same whatever number follows it.
  EXPECT_NE(signInk[0], signInk[1]);
  EXPECT_EQ(signInk[3], signInk[0]);
  EXPECT_EQ(signInk[4], signInk[1]);
  EXPECT_EQ(signInk[5], signInk[1]);
  // The number itself without its minus.
  DrawValue(-5);
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), u"-5");
}

// The extender's own bold and its conditional formatting: while the record being drawn is
// selected in a multi-select grid the extender adds nothing; a condition that holds takes its
// own settings (here no bold) in place of the plain ones; and a cell of any rectangle, inverted,
// empty or far larger than any screen, is drawn without harm.
TEST_F(NxColDrawTest, OwnFormattingYieldsToTheSelectionAndToTheCondition) {
  nx_test::TRptChannelScope scope;
  TNxObjectEvaluator evaluator;
  evaluator.SetReportChannel(scope.Channel);
  fGrid.Evaluator = &evaluator;
  fGrid.Channel = scope.Channel;
  TNxColExtender& x = fCol->ColExtender();
  x.SetColumnType(TNxUserDefColType::udtExpression);
  x.SetExpression(u"F");
  // The record sits in the current row of the unfocused grid: the grid's colours stay, the
  // extender's bold applies.
  auto ink = [&] {
    fSurface.Fill(0xFF808080);
    fCanvas.Font = fGrid.Font();
    fCanvas.Brush.Color = nx_graphics::clWhite;
    fCanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    x.Draw(kCell, 0);
    int n = 0;
    for (int y = 0; y < 20; ++y) n += InkColumns(0, 100, y, nx_graphics::clWhite);
    return n;
  };
  const int plain = ink();
  x.SetBold(true);
  const int bold = ink();
  ASSERT_GT(bold, plain);
  fGrid.SetMultiSelect(true);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  EXPECT_EQ(ink(), plain) << "a selected record: nothing of the extender's own";
  fGrid.SetMultiSelect(false);
  x.SetConditionalFormat(true);
  x.SetCondition(u"F > 0.4");
  ASSERT_TRUE(x.EvalCondition());
  EXPECT_EQ(ink(), plain) << "the condition holds: its bold (off), not the plain one";
  x.SetCondition(u"F > 0.9");
  EXPECT_EQ(ink(), bold) << "the condition fails: the plain bold";
  x.SetConditionalFormat(false);
  fGrid.Evaluator = nullptr;

  x.SetColumnType(TNxUserDefColType::udtLinked);
  x.SetFieldName(u"F");
  for (const TRect r : {TRect{50, 10, 10, 5}, TRect{0, 0, 0, 0}, TRect{-100000, -100000, 100000, 100000}}) {
    for (auto type : {TNxUserDefColDisplayType::uddtDefault, TNxUserDefColDisplayType::uddtCheck,
                      TNxUserDefColDisplayType::uddtPercent, TNxUserDefColDisplayType::uddtDifferenceInQuantity}) {
      x.SetDisplayType(type);
      x.Draw(r, 0);
    }
  }
}

TEST_F(NxColDrawTest, AProtectedCheckBoxIsUnavailable) {
  TNxColExtender& x = fCol->ColExtender();
  x.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
  x.SetFieldName(u"PRIVATE");
  const TNxEvalDisplayResult r = x.GetDisplayValue(nullptr);
  EXPECT_EQ(r.ExceptionType, NxEvETDataProtection);
  EXPECT_EQ(r.Data, u"*****");
  fSurface.Fill(0xFF808080);
  x.Draw(kCell, 0);
  // The box at the left margin: a grey face, no tick though the value is true.
  const int left = fCanvas.TextWidth(u" ");
  const TRect box{left, 3, left + 14, 17};
  EXPECT_EQ(At(box.Left + 7, box.Top + 7), nx_graphics::ColorToRGB(nx_graphics::clBtnFace));
  int dark = 0;
  for (int y = box.Top + 2; y < box.Bottom - 2; ++y)
    for (int xx = box.Left + 2; xx < box.Right - 2; ++xx) dark += At(xx, y) == nx_graphics::ColorToRGB(nx_graphics::clWindowText);
  EXPECT_EQ(dark, 0);
}

// A second field as wide as the integers: its box takes the whole cell and the first text is
// cut away whole, with no sum past the integer range on the way.
TEST_F(NxColDrawTest, TwoFieldsWithTheLargestDisplayWidth) {
  TNxColExtender& x = fCol->ColExtender();
  x.SetActive(false);
  x.SetActiveOnSystem(true);
  fCol->SetFieldName(u"$NAME$CODE");
  for (int width : {INT_MAX, INT_MAX / 2, 1 << 30}) {
    fTable->FieldByName(u"CODE")->SetDisplayWidth(width);
    fSurface.Fill(0xFF808080);
    EXPECT_NO_THROW(x.Draw(kCell, 0)) << width;
  }
}

TEST_F(NxColDrawTest, TwoFieldsCutFromTheLeft) {
  TNxColExtender& x = fCol->ColExtender();
  x.SetActive(false);
  x.SetActiveOnSystem(true);
  fCol->SetFieldName(u"$NAME$CODE");
  fSurface.Fill(0xFF808080);
  x.Draw(kCell, 0);
  // The second text's box at the right: ceil(width("Wy") * 4 / 2) pixels before the edge.
  const int box = (fCanvas.TextWidth(u"Wy") * 4 + 1) / 2;
  const TColor ground = At(99, 0);
  int rightInk = 0, leftInk = 0;
  for (int y = 0; y < 20; ++y) {
    rightInk += InkColumns(100 - box - 2, 100, y, ground);
    leftInk += InkColumns(0, 100 - box - 6, y, ground);
  }
  EXPECT_GT(rightInk, 0);
  EXPECT_GT(leftInk, 0);
  // The first text was cut: its last letters stay (the text ends 6 + box before the edge).
  String text = u"abcdefghijklmnopqrstuvwxyz";
  while (!text.empty() && 100 - box - fCanvas.TextWidth(text) - 6 < 0) text.erase(0, 1);
  EXPECT_LT(text.size(), 26u);
  EXPECT_EQ(text.back(), u'z');
  // A missing field raises the dataset's error.
  fCol->SetFieldName(u"$NAME$NONE");
  EXPECT_THROW(x.Draw(kCell, 0), Exception);
}

// The host behind the grid's object space for the canvas hook: the space makes a context
// whose central cache is a script engine running the test's script with the hook's parameters.
class TNxColHookHost : public TInterfaced<TInterfacedObject, INxScriptingEngine, INxCentralCache> {
 public:
  std::vector<String> Hooks;
  std::vector<Variant> Seen;
  std::function<void(Variant&)> Script;

  bool IsAvailableScript(TNxScriptKind, const String&) override { return true; }
  Variant Run1(TNxScriptKind, const String&, const String& AHookName, Variant& AParams) override {
    Hooks.push_back(AHookName);
    Seen = CFxVariant::ArrayElements(AParams);
    if (Script) Script(AParams);
    return Variant();
  }
  Variant Run(TNxScriptKind, const String&, const String&, const Variant&) override { return Variant(); }
  bool HasScript(TNxScriptKind, const String&, const String&) override { return false; }
  Variant CreateScriptingArgs(const std::vector<Variant>& AArgs) override { return VarArrayOf(AArgs); }
  void ClearCache(TNxScriptKind) override {}
  String ScriptSignature(TNxScriptKind, const String&, const String&) override { return String(); }
  TIntfPtr<INxList<TScriptFunction>> GetScriptFuncs(const TNxScriptKinds&,
                                                    const std::function<bool(const TScriptFunction&)>&) override {
    return nullptr;
  }
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() override { return nullptr; }
  TIntfPtr<INxSecurityManager> GetSecurityManager() override { return nullptr; }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() override {
    return TIntfPtr<INxScriptingEngine>(static_cast<INxScriptingEngine*>(this));
  }
};

class TNxColHookContext : public nx_test::TTestContextBase<TNxInterfacedObject> {
 public:
  explicit TNxColHookContext(TIntfPtr<TNxColHookHost> AHost) : fHost(std::move(AHost)) {}
  TIntfPtr<INxCentralCache> GetCentralCache() override {
    return TIntfPtr<INxCentralCache>(static_cast<INxCentralCache*>(fHost.get()));
  }

 private:
  TIntfPtr<TNxColHookHost> fHost;
};

class TNxColHookSpace : public nx_test::TTestCompanySpace {
 public:
  TIntfPtr<TNxColHookHost> Host{new TNxColHookHost};
  TIntfPtr<INxContext> CreateContext() override {
    return TIntfPtr<INxContext>(static_cast<INxContext*>(NxCreate<TNxColHookContext>(Host)));
  }
};

TEST_F(NxColDrawTest, TheCanvasHookGetsHandlesThatChangeOnlyTheCanvasFontAndColours) {
  TIntfPtr<TNxColHookSpace> space(NxCreate<TNxColHookSpace>());
  fGrid.Space = TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(space.get()));
  CFxScripting::SetOn();
  TFinally off([] { CFxScripting::Stop(); });
  const TColor red = nx_graphics::RGB(220, 0, 0);
  Int64 gridHandle = 0, canvasHandle = 0;
  space->Host->Script = [&](Variant& AParams) {
    const std::vector<Variant> items = CFxVariant::ArrayElements(AParams);
    ASSERT_EQ(items.size(), 3u);  // the context's, then the grid's and the canvas's
    gridHandle = items[1].AsInt64();
    canvasHandle = items[2].AsInt64();
    EXPECT_FALSE(TNxScriptCanvasHandles::SetFontColor(gridHandle, static_cast<Integer>(red)));
    EXPECT_FALSE(TNxScriptCanvasHandles::SetFontSize(canvasHandle, 500));
    EXPECT_TRUE(TNxScriptCanvasHandles::SetFontColor(canvasHandle, static_cast<Integer>(red)));
  };
  auto redInk = [&] {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int xx = 0; xx < 100; ++xx) {
        const TColor c = At(xx, y);  // text is smoothed: reddish pixels count
        n += nx_graphics::GetRValue(c) > 150 && nx_graphics::GetGValue(c) < 90 && nx_graphics::GetBValue(c) < 90;
      }
    return n;
  };
  fCanvas.Font.Color = nx_graphics::clWindowText;
  DrawValue(0.5);
  EXPECT_EQ(space->Host->Hooks, std::vector<String>{SNxCanvasForUserDefColumnHook});
  EXPECT_GT(redInk(), 0) << "the text in the script's colour";
  // Numbers, not addresses, and dead once the call is over.
  EXPECT_NE(gridHandle, canvasHandle);
  for (Int64 h : {gridHandle, canvasHandle})
    for (const void* p : {static_cast<const void*>(&fGrid), static_cast<const void*>(&fCanvas)})
      EXPECT_NE(h, PointerAsInt64(p));
  EXPECT_EQ(TNxScriptCanvasHandles::LiveHandles(), 0u);
  EXPECT_FALSE(TNxScriptCanvasHandles::SetFontColor(canvasHandle, 0));

  // Scripting off, or a grid without object space: no hook, the grid's colours.
  CFxScripting::Stop();
  space->Host->Hooks.clear();
  fCanvas.Font.Color = nx_graphics::clWindowText;
  DrawValue(0.5);
  EXPECT_TRUE(space->Host->Hooks.empty());
  EXPECT_EQ(redInk(), 0);
  CFxScripting::SetOn();
  fGrid.Space = nullptr;
  DrawValue(0.5);
  EXPECT_TRUE(space->Host->Hooks.empty());
}

// A service script compiled with the canvas routines in its library, as a host's script engine
// runs it for the hook: it colours the cell's text through the canvas's handle, and the grid's
// handle changes nothing.
TEST_F(NxColDrawTest, AServiceScriptColoursTheCellThroughTheCanvasRoutines) {
  sxILParserUnitInitialization();
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SOURCE_DIR) + u"/adopted/script/grammars/PascalScript.xml");
  TFinally compilerOff([] { sxILParserUnitFinalization(); });
  const TColor red = nx_graphics::RGB(220, 0, 0);
  TsxScript script(nullptr);
  RegisterBasicLibrary(&script);
  RegisterScriptCanvasLibrary(&script);
  std::vector<bool> answers;
  script.AddMethod(u"procedure Answer(B: Boolean)",
                   TsxCallMethodEvent([&answers](TObject*, TsxClassRef, const String&, Variant& AParams) {
                     answers.push_back(VarArrayGet(AParams, {0}).AsBoolean());
                     return Variant::Null();
                   }));
  script.Lines()->SetText(u"procedure CanvasForUserDefColumn_Hook(Instance, Grid, Canvas: Int64);\r\n"
                          u"begin\r\n"
                          u"  Answer(CanvasSetFontColor(Grid, " + IntToStr(static_cast<Integer>(red)) + u"));\r\n"
                          u"  Answer(CanvasSetFontColor(Canvas, " + IntToStr(static_cast<Integer>(red)) + u"));\r\n"
                          u"  Answer(CanvasSetFontSize(Canvas, 500));\r\n"
                          u"end;\r\n"
                          u"begin end.");
  ASSERT_TRUE(script.Compile()) << StringToUtf8(script.ErrorMsg());

  TIntfPtr<TNxColHookSpace> space(NxCreate<TNxColHookSpace>());
  fGrid.Space = TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(space.get()));
  CFxScripting::SetOn();
  TFinally off([] { CFxScripting::Stop(); });
  space->Host->Script = [&](Variant& AParams) { script.CallFunction1(SNxCanvasForUserDefColumnHook, AParams); };
  fCanvas.Font.Color = nx_graphics::clWindowText;
  DrawValue(0.5);
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
  int reddish = 0;
  for (int y = 0; y < 20; ++y)
    for (int xx = 0; xx < 100; ++xx) {
      const TColor c = At(xx, y);
      reddish += nx_graphics::GetRValue(c) > 150 && nx_graphics::GetGValue(c) < 90 && nx_graphics::GetBValue(c) < 90;
    }
  EXPECT_GT(reddish, 0) << "the text in the script's colour";
  EXPECT_EQ(TNxScriptCanvasHandles::LiveHandles(), 0u);
  fGrid.Space = nullptr;
}

// Highlighted and unfocused cells of the current row: the grid's colours win, the extender's
// bold still applies to an unfocused grid.
TEST_F(NxColDrawTest, TheCurrentRowKeepsTheGridsColours) {
  const TColor blue = nx_graphics::RGB(0, 0, 230), yellow = nx_graphics::RGB(255, 255, 120);
  TNxColExtender& x = fCol->ColExtender();
  x.SetIsForeColor(true);
  x.SetForeColor(static_cast<Integer>(blue));
  x.SetIsBackColor(true);
  x.SetBackColor(static_cast<Integer>(yellow));
  auto count = [&](TColor AColor) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int xx = 0; xx < 100; ++xx) n += At(xx, y) == AColor;
    return n;
  };
  auto draw = [&](TGridDrawState AState) {
    fSurface.Fill(0xFF808080);
    fCanvas.Font = fGrid.Font();
    fCanvas.Brush.Color = nx_graphics::clWhite;
    fCanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    x.Draw(kCell, AState);
  };
  // The record sits in the grid's current row: unfocused, the grid's colours stay.
  ASSERT_EQ(fGrid.GetActiveRecord() + 1, fGrid.GetRow());
  draw(0);
  EXPECT_EQ(count(yellow), 0);
  EXPECT_EQ(count(blue), 0);
  const int plain = 20 * 100 - count(nx_graphics::clWhite);
  EXPECT_GT(plain, 0);
  x.SetBold(true);
  draw(0);
  EXPECT_GT(20 * 100 - count(nx_graphics::clWhite), plain) << "bold still applies";
}

// Every kind the extender draws, one cell under the other (120 x 20 each), the grid unfocused.
TSurface NxColDrawnKinds(TExtGrid& AGrid, TProtectedTable& ATable) {
  TSurface surface(120, 20 * 8, 0xFFFFFFFF);
  nx_graphics::TRasterCanvas canvas(surface);
  AGrid.TestCanvas = &canvas;
  int top = 0;
  auto cell = [&](const std::function<void(TNxColumn&, TNxColExtender&)>& APrepare) {
    auto* column = static_cast<TNxColumn*>(AGrid.Columns().Add());
    TNxColExtender& x = column->ColExtender();
    x.SetActive(true);
    x.SetFieldName(u"F");
    APrepare(*column, x);
    canvas.Font = AGrid.Font();
    canvas.Brush.Color = nx_graphics::clWhite;
    canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    canvas.Pen.Color = nx_graphics::clBlack;
    x.Draw(TRect{0, top, 120, top + 20}, 0);
    top += 20;
  };
  auto setF = [&](double AValue) {
    ATable.Edit();
    ATable.FieldByName(u"F")->SetAsFloat(AValue);
    ATable.Post();
  };
  setF(0.5);
  cell([](TNxColumn& c, TNxColExtender& x) {
    c.SetAlignment(taRightJustify);
    x.SetBold(true);
    x.SetIsForeColor(true);
    x.SetForeColor(static_cast<Integer>(nx_graphics::RGB(0, 0, 200)));
    x.SetIsBackColor(true);
    x.SetBackColor(static_cast<Integer>(nx_graphics::RGB(255, 250, 190)));
  });
  cell([](TNxColumn&, TNxColExtender& x) {
    x.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
    x.SetFieldName(u"OK");
  });
  cell([](TNxColumn& c, TNxColExtender& x) {
    c.SetAlignment(taCenter);
    x.SetDisplayType(TNxUserDefColDisplayType::uddtCheck);
    x.SetFieldName(u"PRIVATE");
  });
  cell([](TNxColumn&, TNxColExtender& x) {
    x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
    x.SetDisplayPercent(true);
  });
  cell([](TNxColumn& c, TNxColExtender& x) {
    x.SetActive(false);
    x.SetActiveOnSystem(true);
    c.SetFieldName(u"$NAME$CODE");
  });
  setF(1.5);
  cell([](TNxColumn&, TNxColExtender& x) { x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent); });
  setF(-5);
  cell([](TNxColumn& c, TNxColExtender& x) {
    c.SetAlignment(taRightJustify);
    x.SetDisplayType(TNxUserDefColDisplayType::uddtDifferenceInQuantity);
  });
  setF(5);
  cell([](TNxColumn& c, TNxColExtender& x) {
    c.SetAlignment(taRightJustify);
    x.SetDisplayType(TNxUserDefColDisplayType::uddtDifferenceInQuantity);
  });
  AGrid.TestCanvas = nullptr;
  return surface;
}

TEST_F(NxColDrawTest, DrawnKindsInThePlainStyle) {
  EXPECT_TRUE(MatchesGolden(NxColDrawnKinds(fGrid, *fTable), "nx_colextender_kinds_plain"));
}

TEST_F(NxColDrawTest, DrawnKindsInTheOwnStyle) {
  TOwnStyleScope own;
  EXPECT_TRUE(MatchesGolden(NxColDrawnKinds(fGrid, *fTable), "nx_colextender_kinds_own_style"));
}

// An open object dataset over the item world's class.
class TNxColObjectDataSet : public TNxObjectDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
};

class NxColCacheTest : public NxColExtenderTest {
 protected:
  void SetUp() override {
    NxColExtenderTest::SetUp();
    fA = fWorld.Stored(u"0000000001", u"alfa", u"1");
    fB = fWorld.Stored(u"0000000002", u"beta", u"2");
    fData->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
    auto space = fWorld.SpaceIntf();
    fData->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    fData->AddMoniker(nx_test::MonikerOf(fA));
    fData->AddMoniker(nx_test::MonikerOf(fB));
    fData->Open();
    fEvaluator.SetReportChannel(fScope.Channel);
    fGrid.Evaluator = &fEvaluator;
    Bind(fData.get());
    fCol = AddColumn();
    TNxColExtender& x = fCol->ColExtender();
    x.SetActive(true);
    x.SetColumnType(TNxUserDefColType::udtCounted);
    x.SetExpression(u"QTY * 10");
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fData->Close();
    NxColExtenderTest::TearDown();
  }
  // Changes the stored object's value without a new version (what a cache would hide).
  void ChangeQuietly(const String& AQty) {
    auto* object = dynamic_cast<nx_test::TTestBusinessObject*>(fData->CurrentObject().get());
    ASSERT_NE(object, nullptr);
    object->SetNamedValue(u"QTY", AQty);
  }
  String Shown() { return fCol->ColExtender().GetDisplayValueAsString(nullptr); }

  nx_test::TRptChannelScope fScope;
  nx_test::TItemWorld fWorld;
  TIntfPtr<nx_test::TTestBusinessObject> fA, fB;
  TOwnedPtr<TNxColObjectDataSet> fData{NxCreate<TNxColObjectDataSet>(nullptr)};
  TNxObjectEvaluator fEvaluator;
  TNxColumn* fCol = nullptr;
};

TEST_F(NxColCacheTest, CachedValuesStayUntilInvalidated) {
  fGrid.NxColumns().SetUserDefinedColumnsCache(150);
  EXPECT_EQ(Shown(), u"10");
  ASSERT_NE(fCol->ColExtender().Cache(), nullptr);
  ChangeQuietly(u"4");
  EXPECT_EQ(Shown(), u"10");  // from the cache
  fGrid.NxColumns().ClearCacheOnCurrentRow();
  EXPECT_EQ(Shown(), u"40");
  ChangeQuietly(u"5");
  fGrid.NxColumns().ClearCacheOnColumns();
  EXPECT_EQ(Shown(), u"50");
}

// A copied value leaves out the mask's grouping also for a row whose painted value is cached;
// the painted value keeps it.
TEST_F(NxColCacheTest, ACopiedValueIsNotTheCachedPaintedOne) {
  fGrid.NxColumns().SetUserDefinedColumnsCache(150);
  TNxColExtender& x = fCol->ColExtender();
  x.SetColumnID(u"C1");
  x.SetExpression(u"QTY * 1000");
  x.SetDisplayMask(u"#,##0");
  const String painted = Shown();
  ASSERT_NE(painted, u"1000") << "the mask groups the thousands";
  TNxDBGridTextSite site(fGrid);
  TNxDBGridText text(site);
  TStringList ids;
  ids.Add(u"C1");
  String line;
  text.BuildRowLine(line, ids, fData.get());
  EXPECT_EQ(line, u"1000");
  EXPECT_EQ(x.GetDisplayMask(), u"#,##0");
  EXPECT_EQ(Shown(), painted);
}

TEST_F(NxColCacheTest, SettingZeroEvaluatesEveryTime) {
  fGrid.NxColumns().SetUserDefinedColumnsCache(0);
  EXPECT_EQ(Shown(), u"10");
  ChangeQuietly(u"4");
  EXPECT_EQ(Shown(), u"40");
  EXPECT_EQ(fCol->ColExtender().Cache(), nullptr);
}

TEST_F(NxColCacheTest, TheRowBeingEditedIsEvaluatedOnEveryPaint) {
  fGrid.NxColumns().SetUserDefinedColumnsCache(150);
  TNxColExtender& x = fCol->ColExtender();
  EXPECT_EQ(Shown(), u"10");
  fData->Edit();
  x.Draw(TRect{}, gdSelected);
  ChangeQuietly(u"6");
  EXPECT_EQ(Shown(), u"60");
  ChangeQuietly(u"7");
  EXPECT_EQ(Shown(), u"70");
  // A cell that is not selected keeps what the cache has.
  x.Draw(TRect{}, 0);
  ChangeQuietly(u"8");
  EXPECT_EQ(Shown(), u"70");
  fData->Cancel();
}

// An enumerated user field of the class: the items come from its definition, once per
// expression, and the value's number picks the item.
class TNxColEnumDefinition : public TInterfaced<TNxInterfacedObject, INxUserFieldEnumDefinition> {
 public:
  Integer Asked = 0;
  Integer GetEnumKind() override {
    ++Asked;
    return 1;
  }
  String GetItemsText() override { return u"prvá\r\ndruhá"; }
  Integer GetFirstItemNumber() override { return 1; }
};

TEST_F(NxColCacheTest, CountedItemsOfAnEnumeratedUserField) {
  TIntfPtr<TNxColEnumDefinition> definition(NxCreate<TNxColEnumDefinition>());
  TNxBusinessFieldDescRecord desc = nx_test::FieldDesc(u"U_KIND", dtInteger);
  desc.UserFieldDef2 = TIntfPtr<IInterface>(static_cast<INxUserFieldEnumDefinition*>(definition.get()));
  fWorld.Space->DummyOf(nx_test::kItemClass)->FieldDescs.push_back(desc);
  auto* object = dynamic_cast<nx_test::TTestBusinessObject*>(fData->CurrentObject().get());
  ASSERT_NE(object, nullptr);
  object->FieldDescs.push_back(desc);
  object->SetNamedValue(u"U_KIND", u"2");
  fGrid.Space = fWorld.SpaceIntf();
  fGrid.NxColumns().SetUserDefinedColumnsCache(0);
  TNxColExtender& x = fCol->ColExtender();
  x.SetExpression(u"U_KIND");
  EXPECT_EQ(Shown(), u"druhá");
  EXPECT_EQ(x.HiddenState(), 2);
  object->SetNamedValue(u"U_KIND", u"7");
  EXPECT_EQ(Shown(), u"Položka vyúčtovania (7) nebola nájdená");
  EXPECT_EQ(definition->Asked, 1);  // looked for once
  // An expression that is no plain field name is not looked at.
  x.SetExpression(u"U_KIND + 0");
  Shown();
  EXPECT_EQ(x.HiddenState(), 1);
}

// A counted column over a path of links: the item class links a firm, the firm an address,
// and the address class has the enumerated user field. Each link is asked of a new object of
// the class reached so far; a step that fails leaves the column without items.
TEST_F(NxColCacheTest, CountedItemsThroughAPathOfLinks) {
  constexpr TGUID kFirm = TGUID::Parse("{3C1E0B52-6A11-4F0E-9D41-7A2B5C9E1002}");
  constexpr TGUID kAddress = TGUID::Parse("{3C1E0B52-6A11-4F0E-9D41-7A2B5C9E1003}");
  nx_test::TTestObjectSpace& space = *fWorld.Space;
  auto link = [](const String& AName, const TGUID& AClass) {
    TNxBusinessFieldDescRecord d = nx_test::FieldDesc(AName, dtString, 10);
    d.CLSID = AClass;
    return d;
  };
  space.DummyOf(nx_test::kItemClass)->FieldDescs.push_back(link(u"FIRM", kFirm));
  auto dummy = [&](const TGUID& AClass) {
    space.AddClass(AClass, nullptr);
    return dynamic_cast<nx_test::TTestBusinessObject*>(space.GetDummyObject(AClass).get());
  };
  dummy(kFirm)->FieldDescs = {link(u"ADDRESS", kAddress), nx_test::FieldDesc(u"NAME", dtString, 20)};
  nx_test::TTestBusinessObject* address = dummy(kAddress);
  TIntfPtr<TNxColEnumDefinition> definition(NxCreate<TNxColEnumDefinition>());
  TNxBusinessFieldDescRecord region = nx_test::FieldDesc(u"U_REGION", dtInteger);
  region.UserFieldDef2 = TIntfPtr<IInterface>(static_cast<INxUserFieldEnumDefinition*>(definition.get()));
  address->FieldDescs = {region};
  fGrid.Space = fWorld.SpaceIntf();
  fGrid.NxColumns().SetUserDefinedColumnsCache(0);
  TNxColExtender& x = fCol->ColExtender();

  struct TCase {
    const char16_t* Expression;
    int State;           // 2: the items were found
    int ObjectsCreated;  // one per link asked
  };
  const TCase cases[] = {
      {u"FIRM.ADDRESS.U_REGION", 2, 2},
      {u"FIRM.NAME.U_REGION", 1, 2},     // NAME is no link: the null class
      {u"FIRM.MISSING.U_REGION", 1, 2},  // the firm has no such field
      {u"ADDRESS.U_REGION", 1, 1},       // nor has the item
      {u"FIRM..U_REGION", 1, 2},         // an empty step
      {u"U_REGION", 1, 0},               // the item class has no such user field
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Expression));
    const Integer created = space.CreatedCount;
    x.SetExpression(c.Expression);
    Shown();
    EXPECT_EQ(x.HiddenState(), c.State);
    EXPECT_EQ(space.CreatedCount - created, c.ObjectsCreated);
    if (c.State == 2) {
      EXPECT_EQ(x.HiddenItemText(u"1"), u"prvá");
      EXPECT_EQ(x.HiddenItemText(u"2"), u"druhá");
    }
  }
}


class TDesignedExtGrid : public TExtGrid {
 public:
  using TExtGrid::TExtGrid;
  void Design() { TComponent::SetDesigning(true, false); }
};

// Activation makes a column id only for a grid being designed and only when it has none.
TEST_F(NxColExtenderTest, AColumnIdIsMadeOnlyWhileDesigned) {
  TDesignedExtGrid designed(nullptr);
  auto* a = static_cast<TNxColumn*>(designed.Columns().Add());
  auto* b = static_cast<TNxColumn*>(designed.Columns().Add());
  auto* c = static_cast<TNxColumn*>(fGrid.Columns().Add());
  designed.Design();
  b->ColExtender().SetColumnID(u"MOJE");
  a->ColExtender().SetActive(true);
  b->ColExtender().SetActive(true);
  c->ColExtender().SetActive(true);
  EXPECT_EQ(a->ColExtender().GetColumnID().size(), 26u);
  EXPECT_EQ(b->ColExtender().GetColumnID(), u"MOJE");
  EXPECT_EQ(c->ColExtender().GetColumnID(), u"");
  a->ColExtender().SetActive(false);
  const String id = a->ColExtender().GetColumnID();
  a->ColExtender().SetActive(true);
  EXPECT_EQ(a->ColExtender().GetColumnID(), id);
}

// A percentage rounds a half away from zero, as the format does; the kinds a display type
// does not take keep "?????"; a memo shows its text.
TEST_F(NxColExtenderTest, PercentHalvesAndFieldKinds) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"F", ftFloat);
  t->FieldDefs().Add(u"L", ftLargeint);
  t->FieldDefs().Add(u"B", ftBoolean);
  t->FieldDefs().Add(u"M", ftMemo);
  t->Open();
  t->AppendRecord({Variant(0.125), Variant(Int64(2)), Variant(true), Variant(String(u"poznámka"))});
  t->AppendRecord({Variant(0.025), Variant(Int64(-3)), Variant(false), Variant(String(u""))});
  t->AppendRecord({Variant(-0.125), Variant(Int64(0)), Variant(false), Variant(String(u""))});
  Bind(t.get());
  TNxColumn* col = AddColumn();
  TNxColExtender& x = col->ColExtender();
  x.SetActive(true);
  using DT = TNxUserDefColDisplayType;
  struct TCase {
    int Row;
    const char16_t* Field;
    DT Type;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {1, u"F", DT::uddtPercent, u"13%"}, {2, u"F", DT::uddtPercent, u"3%"}, {3, u"F", DT::uddtPercent, u"-13%"},
      {1, u"L", DT::uddtPercent, u"200%"}, {1, u"B", DT::uddtPercent, u"?????"},
      {1, u"M", DT::uddtDefault, u"poznámka"}, {1, u"B", DT::uddtDifferenceInQuantity, u"?????"},
      {1, u"F", DT::uddtDateTime, u"?????"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.Field) << static_cast<int>(c.Type) << c.Row);
    t->First();
    t->MoveBy(c.Row - 1);
    x.SetFieldName(c.Field);
    x.SetDisplayType(c.Type);
    EXPECT_EQ(x.GetDisplayValueAsString(nullptr), c.Expected);
  }
  fGrid.SetDataSource(nullptr);
}

}  // namespace uNxColExtenderTest
}  // namespace nvcl_test
