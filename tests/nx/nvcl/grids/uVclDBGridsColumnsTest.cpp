// The data grid's columns: values that follow their defaults until assigned, the width
// rules, the collection's state, and the columns stream.
#include "platform/files/Files.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

#include <climits>

namespace dbgrid_test {
namespace columns_test {

class DBGridColumnsTest : public DBGridTest {};

// Each attribute reads its default until assigned, then its own value, which stays when
// the default moves; RestoreDefaults makes it follow again.
TEST_F(DBGridColumnsTest, AttributesFollowTheirDefaultsUntilAssigned) {
  Open(3);
  TColumn* c = fGrid.Columns().Add();
  c->SetFieldName(u"NAME");
  struct TCase {
    const char* Name;
    TColumnValues Flag;
    std::function<Int64()> Read;
    std::function<void()> Assign;  // assigns a value other than the default
    std::function<void()> MoveDefault;
    Int64 Assigned;
  };
  TField* name = Table().FieldByName(u"NAME");
  const std::vector<TCase> cases = {
      {"Color", cvColor, [&] { return Int64(c->Color()); }, [&] { c->SetColor(nx_graphics::clRed); },
       [&] {
         fGrid.SetColor(nx_graphics::clYellow);
         nx_widgets::RenderToSurface(fGrid);
       }, Int64(nx_graphics::clRed)},
      {"Alignment", cvAlignment, [&] { return Int64(c->Alignment()); }, [&] { c->SetAlignment(taCenter); },
       [&] { name->SetAlignment(taRightJustify); }, Int64(taCenter)},
      {"ReadOnly", cvReadOnly, [&] { return Int64(c->ReadOnly()); }, [&] { c->SetReadOnly(false); },
       [&] { name->SetReadOnly(true); }, 0},
      {"Width", cvWidth, [&] { return Int64(c->Width()); }, [&] { c->SetWidth(111); },
       [&] { name->SetDisplayWidth(40); }, 111},
      {"Title.Color", cvTitleColor, [&] { return Int64(c->Title().Color()); },
       [&] { c->Title().SetColor(nx_graphics::clAqua); }, [&] { fGrid.SetFixedColor(nx_graphics::clGreen); },
       Int64(nx_graphics::clAqua)},
      {"Title.Alignment", cvTitleAlignment, [&] { return Int64(c->Title().Alignment()); },
       [&] { c->Title().SetAlignment(taRightJustify); }, [] {}, Int64(taRightJustify)},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    c->RestoreDefaults();
    name->SetAlignment(taLeftJustify);
    name->SetReadOnly(false);
    name->SetDisplayWidth(0);
    fGrid.SetColor(nx_graphics::clWindow);
    nx_widgets::RenderToSurface(fGrid);
    fGrid.SetFixedColor(nx_graphics::clBtnFace);
    EXPECT_FALSE(c->AssignedValues() & k.Flag);
    const Int64 before = k.Read();
    k.MoveDefault();
    const Int64 moved = k.Read();
    if (k.Flag != cvTitleAlignment) {
      EXPECT_NE(before, moved) << "an unassigned value follows its default";
    }
    k.Assign();
    EXPECT_TRUE(c->AssignedValues() & k.Flag);
    EXPECT_EQ(k.Read(), k.Assigned);
    k.MoveDefault();
    EXPECT_EQ(k.Read(), k.Assigned) << "an assigned value stays";
    c->RestoreDefaults();
    EXPECT_EQ(c->AssignedValues(), 0);
    EXPECT_EQ(k.Read(), moved);
  }
  // The caption: the field's display name until assigned.
  EXPECT_EQ(c->Title().Caption(), u"NAME");
  name->SetDisplayLabel(u"Názov");
  EXPECT_EQ(c->Title().Caption(), u"Názov");
  c->Title().SetCaption(u"Meno");
  name->SetDisplayLabel(u"Iné");
  EXPECT_EQ(c->Title().Caption(), u"Meno");
}

TEST_F(DBGridColumnsTest, DeclaredDefaults) {
  TDBGridColumns loose(nullptr);
  TColumn* c = loose.Add();
  EXPECT_EQ(c->ButtonStyle(), TColumnButtonStyle::cbsAuto);
  EXPECT_EQ(c->DropDownRows(), 7u);
  EXPECT_TRUE(c->ExpandedFlag());
  EXPECT_FALSE(c->Expanded()) << "only an object or array field expands";
  EXPECT_TRUE(c->Stored());
  EXPECT_EQ(c->Width(), 64) << "a column without a grid";
  EXPECT_EQ(c->Color(), nx_graphics::clWindow);
  EXPECT_EQ(c->Title().Color(), nx_graphics::clBtnFace);
  Open(2);
  TColumn* g = fGrid.Columns().Add();
  EXPECT_EQ(g->Width(), fGrid.DefaultColWidth()) << "a column without a field";
}

// Without a grid a title follows its column's font until it has one of its own; the
// column's caption follows its field name, and opening it only keeps the flag.
TEST_F(DBGridColumnsTest, ATitleWithoutAGridFollowsItsColumn) {
  TDBGridColumns loose(nullptr);
  TColumn* c = loose.Add();
  c->SetFieldName(u"AMOUNT");
  EXPECT_EQ(c->Title().Caption(), u"AMOUNT");
  TFont big = c->Font();
  big.Height = -20;
  c->SetFont(big);
  EXPECT_EQ(c->Title().Font().Height, -20);
  EXPECT_FALSE(c->AssignedValues() & cvTitleFont);
  TFont own = big;
  own.Height = -9;
  c->Title().SetFont(own);
  EXPECT_TRUE(c->AssignedValues() & cvTitleFont);
  big.Height = -30;
  c->SetFont(big);
  EXPECT_EQ(c->Title().Font().Height, -9);
  c->Title().RestoreDefaults();
  EXPECT_EQ(c->Title().Font().Height, -30);
  c->SetExpanded(false);
  EXPECT_FALSE(c->ExpandedFlag());
}

// A customised column's title follows the grid's fixed colour and the field's display name
// until assigned; a field that is no object is never expanded, whatever the flag says; an input
// method name equal to the grid's is not taken as assigned.
TEST_F(DBGridColumnsTest, TitleDefaultsExpansionAndInputMethodName) {
  Open(3);
  TColumn* c = fGrid.Columns().Add();
  c->SetFieldName(u"NAME");
  TField* name = Table().FieldByName(u"NAME");
  fGrid.SetFixedColor(nx_graphics::clRed);
  EXPECT_EQ(c->Title().Color(), nx_graphics::clRed);
  name->SetDisplayLabel(u"Meno");
  EXPECT_EQ(c->Title().Caption(), u"Meno");
  c->Title().SetCaption(u"Názov");
  name->SetDisplayLabel(u"Iné");
  EXPECT_EQ(c->Title().Caption(), u"Názov");
  EXPECT_FALSE(c->Expandable());
  EXPECT_FALSE(c->Expanded());
  c->SetImeName(c->DefaultImeName());
  EXPECT_FALSE(c->AssignedValues() & cvImeName);
}

TEST_F(DBGridColumnsTest, WidthSetterRules) {
  Open(3);
  TColumn* c = fGrid.Columns().Add();
  c->SetFieldName(u"ID");
  int changes = 0;
  const int def = c->DefaultWidth();
  // -1 stores nothing, the default on an unassigned column stores nothing: it keeps following.
  c->SetWidth(-1);
  EXPECT_FALSE(c->AssignedValues() & cvWidth);
  c->SetWidth(def);
  EXPECT_FALSE(c->AssignedValues() & cvWidth);
  Table().FieldByName(u"ID")->SetDisplayWidth(30);
  EXPECT_NE(c->Width(), def) << "still following the field";
  c->SetWidth(90);
  EXPECT_TRUE(c->AssignedValues() & cvWidth);
  EXPECT_EQ(c->Width(), 90);
  EXPECT_EQ(fGrid.GetColWidths(c->Index() + 1), 90) << "the change reaches the grid column";
  // A hidden column reads -1 but keeps its real width.
  c->SetVisible(false);
  EXPECT_EQ(c->Width(), -1);
  EXPECT_EQ(c->RealWidth(), 90);
  (void)changes;
}

TEST_F(DBGridColumnsTest, NonStoredColumnWritesThroughToItsField) {
  Open(3);
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  TColumn* c = fGrid.Columns()[1];
  EXPECT_FALSE(c->Stored());
  c->Title().SetCaption(u"Meno");
  EXPECT_EQ(Table().FieldByName(u"NAME")->DisplayLabel(), u"Meno");
  EXPECT_FALSE(c->AssignedValues() & cvTitleCaption);
  c->SetAlignment(taRightJustify);
  EXPECT_EQ(Table().FieldByName(u"NAME")->Alignment(), taRightJustify);
  EXPECT_FALSE(c->AssignedValues() & cvAlignment);
}

// A width at either end of the 32-bit range: a column of the grid's own layout turns it into
// its field's display width in characters of "0", a customised column stores it as given; the
// grid still paints.
TEST_F(DBGridColumnsTest, ExtremeWidthOfAGridColumnReachesItsFieldSafely) {
  Open(3);
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  TColumn* layout = fGrid.Columns()[0];
  ASSERT_FALSE(layout->Stored());
  TField* id = Table().FieldByName(u"ID");
  const int defaultDisplay = id->DisplayWidth();
  nx_graphics::TSurface s(10, 10);
  nx_graphics::TRasterCanvas canvas(s);
  canvas.Font = layout->Font();
  const int zero = canvas.TextWidth(u"0");
  ASSERT_GT(zero, 1);
  layout->SetWidth(INT_MAX);
  EXPECT_EQ(id->DisplayWidth(), (INT_MAX - 4) / zero);
  nx_widgets::RenderToSurface(fGrid);
  // (INT_MIN - 4) div the width is below 0: no display width of its own, the field's default.
  layout->SetWidth(INT_MIN);
  EXPECT_EQ(id->DisplayWidth(), defaultDisplay);
  nx_widgets::RenderToSurface(fGrid);

  TColumn* own = fGrid.Columns().Add();
  own->SetFieldName(u"NAME");
  ASSERT_TRUE(own->Stored());
  for (const int width : {INT_MAX, INT_MIN, INT_MIN + 1}) {
    SCOPED_TRACE(width);
    own->SetWidth(width);
    EXPECT_EQ(own->Width(), width);
    EXPECT_TRUE(own->AssignedValues() & cvWidth);
    nx_widgets::RenderToSurface(fGrid);
  }
}

TEST_F(DBGridColumnsTest, StateComesFromTheFirstColumn) {
  TDBGridColumns loose(nullptr);
  EXPECT_EQ(loose.State(), TDBGridColumnsState::csDefault) << "empty";
  loose.AddDefaultColumn();
  loose.Add();
  EXPECT_EQ(loose.State(), TDBGridColumnsState::csDefault) << "the first column was made by the grid";
  loose.Move(1, 0);
  EXPECT_EQ(loose.State(), TDBGridColumnsState::csCustomized);

  Open(4);
  EXPECT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  EXPECT_TRUE(fGrid.Columns()[0]->Stored());
  EXPECT_EQ(fGrid.Columns()[1]->FieldName(), u"NAME");
  fGrid.Columns().SetState(TDBGridColumnsState::csDefault);
  EXPECT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_EQ(fGrid.Columns().Count(), 2) << "the grid makes its own columns again";
}

TEST_F(DBGridColumnsTest, AssignCopiesOnlyAssignedAttributes) {
  TDBGridColumns loose(nullptr);
  TColumn* source = loose.Add();
  source->SetFieldName(u"NAME");
  source->SetColor(nx_graphics::clRed);
  source->SetWidth(120);
  source->SetVisible(false);
  TColumn* target = loose.Add();
  target->SetAlignment(taCenter);
  target->Assign(*source);
  EXPECT_EQ(target->Color(), nx_graphics::clRed);
  EXPECT_EQ(target->RealWidth(), 120) << "a hidden source keeps its width";
  EXPECT_FALSE(target->AssignedValues() & cvAlignment) << "back to its default";
  EXPECT_EQ(target->AssignedValues(), cvColor | cvWidth);
}

// Assigned into a column of a grid, each attribute goes through that column's own rules: a
// column the grid made writes caption and alignment through to its field, and a value equal
// to the grid's default stays unassigned, following the grid from then on.
TEST_F(DBGridColumnsTest, AssignIntoAGridColumnGoesThroughItsSetters) {
  Open(3);
  fGrid.SetImeMode(5);
  fGrid.SetImeName(u"Slovak");
  TDBGridColumns loose(nullptr);
  TColumn* source = loose.Add();
  source->SetFieldName(u"NAME");
  source->Title().SetCaption(u"Meno");
  source->SetAlignment(taRightJustify);
  source->SetImeMode(5);
  source->SetImeName(u"Slovak");
  ASSERT_EQ(source->AssignedValues(), cvTitleCaption | cvAlignment | cvImeMode | cvImeName);

  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  fGrid.Columns().SetColumn(1, *source);
  TColumn* made = fGrid.Columns()[1];
  TField* name = Table().FieldByName(u"NAME");
  EXPECT_EQ(name->DisplayLabel(), u"Meno") << "the caption reaches the field";
  EXPECT_EQ(name->Alignment(), taRightJustify);
  EXPECT_EQ(made->Title().Caption(), u"Meno");
  EXPECT_EQ(made->AssignedValues(), 0) << "a column the grid made keeps nothing of its own";

  TColumn* own = fGrid.Columns().Add();
  own->Assign(*source);
  EXPECT_EQ(own->AssignedValues(), cvTitleCaption | cvAlignment);
  fGrid.SetImeMode(2);
  fGrid.SetImeName(u"Czech");
  EXPECT_EQ(own->ImeMode(), 2) << "equal to the default when assigned: it follows the grid";
  EXPECT_EQ(own->ImeName(), u"Czech");
}

// A column the grid made, dragged by its title, moves its field in the dataset, so the
// grid's own columns, built again from the fields, keep the order the user chose.
TEST_F(DBGridColumnsTest, DraggedColumnOfTheGridMovesItsField) {
  Open(3);
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  std::vector<std::pair<int, int>> moves;
  fGrid.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moves.push_back({AFrom, ATo}); };
  auto drag = [&](int AFrom, int ATo) {
    // Pressed on the title, dropped over the first row below the target title.
    const TRect from = fGrid.CellRect(AFrom, 0), to = fGrid.CellRect(ATo, 1);
    const int x = (to.Left + to.Right) / 2, y = (to.Top + to.Bottom) / 2;
    nx_widgets::TUserInput::MouseDown(fGrid, (from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
    nx_widgets::TUserInput::MouseMove(fGrid, x, y);
    nx_widgets::TUserInput::MouseUp(fGrid, x, y);
    fApp.ProcessMessages();
  };
  auto names = [&] {
    std::vector<String> columns, fields;
    for (int i = 0; i < fGrid.Columns().Count(); ++i) columns.push_back(fGrid.Columns()[i]->FieldName());
    for (TField* f : Table().Fields()) fields.push_back(f->FieldName());
    return std::make_pair(columns, fields);
  };
  const std::vector<String> nameFirst{u"NAME", u"ID"}, idFirst{u"ID", u"NAME"};

  drag(2, 1);  // NAME onto ID
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(names(), std::make_pair(nameFirst, nameFirst));
  EXPECT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_EQ(fGrid.Columns()[0]->Field(), Table().FieldByName(u"NAME"));
  fGrid.LayoutChanged();
  EXPECT_EQ(names(), std::make_pair(nameFirst, nameFirst)) << "built again, the order stays";

  drag(1, 2);  // and back to the right
  EXPECT_EQ(names(), std::make_pair(idFirst, idFirst));
}

// Every assigned attribute comes back from the stream, unassigned ones come back unassigned.
TEST_F(DBGridColumnsTest, StreamRoundTrip) {
  Open(2);
  TDBGridColumns& cols = fGrid.Columns();
  TColumn* a = cols.Add();
  a->SetFieldName(u"ID");
  a->SetWidth(77);
  a->SetAlignment(taRightJustify);
  a->SetReadOnly(true);
  a->SetColor(nx_graphics::clLime);
  a->Title().SetCaption(u"Číslo");
  a->Title().SetAlignment(taCenter);
  a->Title().SetColor(nx_graphics::clTeal);
  TFont bold = fGrid.Font();
  bold.Style = nx_graphics::fsBold;
  a->Title().SetFont(bold);
  a->SetFont(bold);
  a->SetImeName(u"IME");
  TColumn* b = cols.Add();
  b->SetFieldName(u"NAME");
  b->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  b->SetDropDownRows(3);
  b->SetVisible(false);
  b->PickList().Add(u"jeden");
  b->PickList().Add(u"dva");

  TMemoryStream stream;
  cols.SaveToStream(stream);
  TDBGridColumns copy(nullptr);
  stream.SetPosition(0);
  copy.LoadFromStream(stream);

  ASSERT_EQ(copy.Count(), 2);
  const TColumn* x = copy[0];
  EXPECT_EQ(x->AssignedValues(), a->AssignedValues());
  EXPECT_EQ(x->FieldName(), u"ID");
  EXPECT_EQ(x->RealWidth(), 77);
  EXPECT_EQ(x->Alignment(), taRightJustify);
  EXPECT_TRUE(x->ReadOnly());
  EXPECT_EQ(x->Color(), nx_graphics::clLime);
  EXPECT_EQ(x->Title().Caption(), u"Číslo");
  EXPECT_EQ(x->Title().Alignment(), taCenter);
  EXPECT_EQ(x->Title().Color(), nx_graphics::clTeal);
  EXPECT_EQ(x->Title().Font().Style, unsigned(nx_graphics::fsBold));
  EXPECT_EQ(x->Font().Style, unsigned(nx_graphics::fsBold));
  EXPECT_EQ(x->ImeName(), u"IME");
  const TColumn* y = copy[1];
  EXPECT_EQ(y->AssignedValues(), 0) << "nothing assigned, nothing comes back assigned";
  EXPECT_EQ(y->ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
  EXPECT_EQ(y->DropDownRows(), 3u);
  EXPECT_FALSE(y->VisibleFlag());
  ASSERT_TRUE(y->HasPickList());
  EXPECT_EQ(const_cast<TColumn*>(y)->PickList().Count(), 2);
  EXPECT_EQ(const_cast<TColumn*>(y)->PickList()[1], u"dva");

  // Through a file, into the grid itself.
  nx_test::TTempFolder folder("dbgrid_columns");
  const String file = folder.PathOf("cols.bin");
  copy.SaveToFile(file);
  fGrid.Columns().Clear();
  fGrid.Columns().LoadFromFile(file);
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  EXPECT_EQ(fGrid.Columns()[0]->Field(), Table().FieldByName(u"ID")) << "bound by name in the grid";
  EXPECT_EQ(fGrid.ColCount(), 3);
}

// A stream that cannot be read leaves the collection as it was.
TEST_F(DBGridColumnsTest, FailedLoadLeavesTheCollectionUnchanged) {
  TDBGridColumns cols(nullptr);
  cols.Add()->SetFieldName(u"A");
  cols.Add()->SetFieldName(u"B");
  TMemoryStream good;
  cols.SaveToStream(good);
  const Byte* raw = static_cast<const Byte*>(good.Memory());
  const TBytes bytes(raw, raw + good.Size());

  TDBGridColumns target(nullptr);
  target.Add()->SetFieldName(u"KEEP");
  target[0]->SetWidth(33);
  auto load = [&](const TBytes& AData) {
    TMemoryStream s;
    if (!AData.empty()) s.WriteBuffer(AData.data(), static_cast<NativeInt>(AData.size()));
    s.SetPosition(0);
    target.LoadFromStream(s);
  };
  struct TBroken {
    const char* Name;
    TBytes Data;
  };
  TBytes truncated(bytes.begin(), bytes.end() - 3);
  TBytes wrongSignature = bytes;
  wrongSignature[0] = 'X';
  TBytes wrongVersion = bytes;
  wrongVersion[9] = 2;  // the integer after the signature (1-byte form: type, value)
  // The class name of the second column replaced by one that is not registered.
  TBytes unknownClass = bytes;
  const std::u16string cls = u"TColumn";
  for (size_t i = bytes.size(); i-- > 0;) {
    if (i + 7 <= bytes.size() && std::equal(cls.begin(), cls.end(), bytes.begin() + static_cast<long>(i),
                                             [](char16_t c, Byte b) { return static_cast<Byte>(c) == b; })) {
      unknownClass[i] = 'X';
      break;
    }
  }
  for (const TBroken& b : std::vector<TBroken>{{"empty", {}},
                                               {"truncated", truncated},
                                               {"signature", wrongSignature},
                                               {"version", wrongVersion},
                                               {"unregistered class", unknownClass}}) {
    SCOPED_TRACE(b.Name);
    EXPECT_THROW(load(b.Data), EReadError);
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target[0]->FieldName(), u"KEEP");
    EXPECT_EQ(target[0]->RealWidth(), 33);
  }
  load(bytes);
  EXPECT_EQ(target.Count(), 2);
}

TEST_F(DBGridColumnsTest, IndexOutOfRangeIsAListError) {
  TDBGridColumns cols(nullptr);
  cols.Add();
  EXPECT_THROW(cols[1], EListError);
  EXPECT_THROW(cols[-1], EListError);
}

}  // namespace columns_test
}  // namespace dbgrid_test

namespace dbgrid_test {
namespace columns_cases {

class DBGridColumnCasesTest : public DBGridTest {};

// The pick list, a column without a field following the grid's default width, what showing
// and hiding tells the grid, an unknown field name, the read-only default.
TEST_F(DBGridColumnCasesTest, DefaultsWidthsAndTheGridsColumnWidths) {
  {  // The pick list comes on first read and goes when set to none.
    TDBGridColumns loose(nullptr);
    TColumn* c = loose.Add();
    EXPECT_FALSE(c->HasPickList());
    c->PickList().Add(u"a");
    EXPECT_TRUE(c->HasPickList());
    c->SetPickList(nullptr);
    EXPECT_FALSE(c->HasPickList());
  }
  Open(3);
  const int offset = fGrid.Col() - fGrid.SelectedIndex();
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  TColumn* c = fGrid.Columns().Add();
  fGrid.SetDefaultColWidth(77);
  EXPECT_EQ(c->Width(), 77);
  c->SetWidth(77);
  EXPECT_FALSE(c->AssignedValues() & cvWidth) << "the default written stores nothing";
  c->SetWidth(90);
  c->SetVisible(false);
  EXPECT_EQ(fGrid.GetColWidths(2 + offset), -1);
  c->SetVisible(true);
  EXPECT_EQ(fGrid.GetColWidths(2 + offset), 90);

  // A field name the dataset lacks binds nothing; the caption falls back to the name.
  c->SetFieldName(u"NOSUCH");
  EXPECT_EQ(c->Field(), nullptr);
  EXPECT_EQ(c->Title().Caption(), u"NOSUCH");

  // The read-only default: the grid's flag first, then the field's.
  EXPECT_FALSE(fGrid.Columns()[0]->ReadOnly());
  fGrid.SetReadOnly(true);
  EXPECT_TRUE(fGrid.Columns()[0]->ReadOnly());
  fGrid.SetReadOnly(false);

  // Input-method mode equal to the default stores nothing.
  fGrid.Columns()[0]->SetImeMode(fGrid.Columns()[0]->DefaultImeMode());
  EXPECT_FALSE(fGrid.Columns()[0]->AssignedValues() & cvImeMode);

  for (int bad : {INT_MAX, INT_MIN}) EXPECT_THROW(fGrid.Columns()[bad], EListError) << bad;
}

// A stream with any one byte spoiled is read or refused, never a crash; the good one still loads.
TEST_F(DBGridColumnCasesTest, DamagedStreamsLeaveTheColumns) {
  Open(3);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  fGrid.Columns()[1]->SetWidth(123);
  fGrid.Columns()[1]->Title().SetCaption(u"Meno");
  TMemoryStream saved;
  fGrid.Columns().SaveToStream(saved);
  const std::string bytes(static_cast<const char*>(saved.Memory()), size_t(saved.Size()));
  {  // Every byte flipped in turn: an error or a collection, never a crash.
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::string b = bytes;
      b[i] = char(0xFF);
      TMemoryStream s;
      s.WriteBuffer(b.data(), static_cast<NativeInt>(b.size()));
      s.SetPosition(0);
      try {
        fGrid.Columns().LoadFromStream(s);
      } catch (const Exception&) {
      }
    }
  }
  saved.SetPosition(0);
  fGrid.Columns().LoadFromStream(saved);
  EXPECT_EQ(fGrid.Columns()[1]->Width(), 123);
  EXPECT_EQ(fGrid.Columns()[1]->Title().Caption(), u"Meno");
  EXPECT_FALSE(fGrid.Columns()[0]->AssignedValues() & cvWidth);
}


// Fonts follow the grid until assigned; restoring the defaults drops the column's extras;
// a file that is not there is an error and leaves the columns.
TEST_F(DBGridColumnCasesTest, FontsRestoringAndMissingFiles) {
  Open(3);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  TColumn* c = fGrid.Columns()[1];
  TFont title = fGrid.TitleFont();
  title.Height = title.Height + 5;
  fGrid.SetTitleFont(title);
  EXPECT_EQ(c->Title().Font(), title) << "the title follows the grid's title font";
  TFont body = fGrid.Font();
  body.Color = nx_graphics::clRed;
  fGrid.SetFont(body);
  EXPECT_EQ(c->Font().Color, nx_graphics::clRed) << "the column follows the grid's font";

  TFont own = body;
  own.Style = 1;
  c->SetFont(own);
  EXPECT_TRUE(c->AssignedValues() & cvFont);
  EXPECT_FALSE(c->AssignedValues() & cvTitleFont);
  body.Color = nx_graphics::clBlue;
  fGrid.SetFont(body);
  EXPECT_EQ(c->Font(), own) << "an assigned font stays";

  c->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  c->PickList().Add(u"jeden");
  c->Title().SetCaption(u"Meno");
  c->SetColor(nx_graphics::clAqua);
  c->RestoreDefaults();
  EXPECT_EQ(c->AssignedValues(), 0);
  EXPECT_EQ(c->ButtonStyle(), TColumnButtonStyle::cbsAuto);
  EXPECT_FALSE(c->HasPickList());
  EXPECT_EQ(c->Title().Caption(), u"NAME");
  EXPECT_EQ(c->Font().Color, nx_graphics::clBlue) << "follows the grid again";

  c->SetWidth(99);
  nx_test::TTempFolder folder("dbgrid_column_cases");
  EXPECT_ANY_THROW(fGrid.Columns().LoadFromFile(folder.PathOf("missing.bin")));
  EXPECT_ANY_THROW(fGrid.Columns().SaveToFile(folder.PathOf("no/such/folder/cols.bin")));
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  EXPECT_EQ(c->Width(), 99);
}


// The grid's own columns write through to their fields and store nothing themselves; a
// field that goes away leaves no reference behind.
TEST_F(DBGridColumnCasesTest, GridColumnsWriteThroughAndForgetGoneFields) {
  Open(3);
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  TColumn* c = fGrid.Columns()[1];
  TField* name = Table().FieldByName(u"NAME");
  c->SetReadOnly(true);
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_FALSE(fGrid.Columns()[1]->AssignedValues() & cvReadOnly);

  // A customised column keeps its field name while the dataset is closed and binds again.
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  TColumn* s = fGrid.Columns()[1];
  Table().Close();
  EXPECT_EQ(s->FieldName(), u"NAME");
  (void)s->Field();
  Table().Open();
  EXPECT_EQ(s->Field(), Table().FieldByName(u"NAME"));
}


// A column keeps no field that is gone. A closed table with fields of its own binds a
// column by name; the grid lets go of it and the table is freed: the column forgets its
// field (and keeps its name), paints and goes without reaching the field.
TEST_F(DBGridColumnCasesTest, AColumnForgetsAFieldFreedAfterTheGridLetGoOfItsData) {
  TOwnedPtr<TMtMemoryData> table(NxCreate<TMtMemoryData>(nullptr));
  auto* field = new TWideStringField;
  field->SetFieldName(u"NAME");
  field->SetSize(20);
  field->SetDataSet(table.get());
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  auto* grid = new TNVclDBGrid(nullptr);
  grid->SetDataSource(&source);
  Place(*grid, 300, 200);
  TColumn* c = grid->Columns().Add();
  c->SetFieldName(u"NAME");
  ASSERT_EQ(c->Field(), field);
  grid->SetDataSource(nullptr);
  table.reset();
  EXPECT_EQ(c->Field(), nullptr);
  EXPECT_EQ(c->FieldName(), u"NAME");
  nx_widgets::RenderToSurface(*grid);
  TObject::Free(grid);
}


// Titles keep an equal caption quiet, columns set by index take the values, the editor's
// name comes from the field name, and expanding needs a selected column.
TEST_F(DBGridColumnCasesTest, CaptionsIndexedAssignAndNames) {
  TDBGridColumns loose(nullptr);
  TColumn* a = loose.Add();
  EXPECT_FALSE(a->DisplayName().empty()) << "the item's own name without a field name";
  a->SetFieldName(u"NAME");
  EXPECT_EQ(a->DisplayName(), u"NAME");
  a->Title().SetCaption(u"NAME");
  EXPECT_TRUE(a->AssignedValues() & cvTitleCaption) << "a stored column stores a caption equal to the default";
  a->Title().SetCaption(u"");
  EXPECT_EQ(a->Title().Caption(), u"") << "an assigned empty caption stays empty";

  TColumn* b = loose.Add();
  b->SetColor(nx_graphics::clRed);
  b->SetFieldName(u"ID");
  loose.SetColumn(0, *b);
  EXPECT_EQ(loose[0]->FieldName(), u"ID");
  EXPECT_EQ(loose[0]->Color(), nx_graphics::clRed);
  EXPECT_FALSE(loose[0]->AssignedValues() & cvTitleCaption) << "the target's caption is back to its default";
  EXPECT_EQ(loose[0]->Title().Caption(), u"ID");
  EXPECT_THROW(loose.SetColumn(2, *b), EListError);
  EXPECT_EQ(loose.Count(), 2);
}


// A customised column dragged by its title moves within the columns only: the dataset's
// fields keep their order, the column keeps its own width.
TEST_F(DBGridColumnCasesTest, DraggedCustomisedColumnLeavesTheFields) {
  Open(3);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  fGrid.Columns()[1]->SetWidth(120);
  fApp.ProcessMessages();
  const TRect from = fGrid.CellRect(2, 0), to = fGrid.CellRect(1, 1);
  const int x = (to.Left + to.Right) / 2, y = (to.Top + to.Bottom) / 2;
  nx_widgets::TUserInput::MouseDown(fGrid, (from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
  nx_widgets::TUserInput::MouseMove(fGrid, x, y);
  nx_widgets::TUserInput::MouseUp(fGrid, x, y);
  fApp.ProcessMessages();
  ASSERT_EQ(fGrid.Columns().Count(), 2);
  EXPECT_EQ(fGrid.Columns()[0]->FieldName(), u"NAME");
  EXPECT_EQ(fGrid.Columns()[1]->FieldName(), u"ID");
  EXPECT_EQ(fGrid.Columns()[0]->Width(), 120);
  EXPECT_EQ(fGrid.GetColWidths(1), 120);
  EXPECT_EQ(Table().Fields()[0]->FieldName(), u"ID");
  EXPECT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csCustomized);
}


// A hidden column takes no pixels: the next column starts where it would have, and the
// user's Right key passes over it.
TEST_F(DBGridColumnCasesTest, HiddenColumnIsPassedOver) {
  Open(3);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  ASSERT_EQ(fGrid.Columns().Count(), 3);
  const int offset = fGrid.Col() - fGrid.SelectedIndex();
  const int left = fGrid.CellRect(1 + offset, 1).Left;
  fGrid.Columns()[1]->SetVisible(false);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.CellRect(2 + offset, 1).Left, left);
  fGrid.SetSelectedIndex(0);
  nx_widgets::TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedIndex(), 2);
  nx_widgets::TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fGrid.SelectedIndex(), 0);
}

}  // namespace columns_cases
}  // namespace dbgrid_test
