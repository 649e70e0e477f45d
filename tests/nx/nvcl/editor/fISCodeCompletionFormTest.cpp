// The completion list: the reserved words, the items registered with a script (and its
// parent scripts) as entities of their kinds with constructors rewritten, "FilterEx" of
// the company settings, the placement near the screen's edges, a re-parse that drops the
// rows and asks again, choosing, and the picture of the rows with the red filter part.
#include "nx/nvcl/editor/fISCodeCompletionForm.h"

#include "adopted/script/sx_ievents.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/widgets/controls/CodeEdit.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/widgets/CodeEditTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

#include <functional>
#include <limits>

namespace nvcl_test {
namespace code_compl_form_test {

// The tests count on this text, so an edit here changes their expected numbers. TFoo declares Show
// and FooOnly and inherits Show and BarOnly from TBar, so completing on Obj gives 2 + 2 = 4 rows.
// "ared" occurs in Shared alone, which gives one row when names may match anywhere and none when
// they must match from the start.
const char16_t* const kComplFormScript =
    u"type\n"
    u"  TBar = class(TObject)\n"
    u"    procedure Show(A: Integer);\n"
    u"    procedure BarOnly;\n"
    u"  end;\n"
    u"  TFoo = class(TBar)\n"
    u"    procedure Show(A, B: string);\n"
    u"    function FooOnly: Integer;\n"
    u"  end;\n"
    u"var\n"
    u"  Obj: TFoo;\n"
    u"  Shared: Integer;\n"
    u"procedure DoShow(x: Integer);\n"
    u"var ShowLocal: string;\n"
    u"begin\n"
    u"end;\n"
    u"procedure ShowMessage(const Msg: string);\n"
    u"begin\n"
    u"end;\n";

// The host's company settings: what Fill puts under a subkey; the subkeys asked.
class TComplFormCompanyCache : public TInterfaced<TInterfacedObject, INxCompanyCache> {
 public:
  // May stay empty; the load then leaves the parameters untouched, which stands for a company with
  // nothing stored.
  std::function<void(const String&, TNxParameters*)> Fill;
  std::vector<String> Asked;
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  String GetUserID() override { return String(); }
  String GetLoginID() override { return String(); }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  // The subkey is recorded before Fill runs, so Asked shows the question even when no Fill is set.
  // Fill writes straight into the caller's AParams.
  void LoadPropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    Asked.push_back(ASubKey);
    if (Fill) Fill(ASubKey, AParams);
  }
  void SavePropertiesForCompany(const String&, TNxParameters*) override {}
};

// Hands out whatever Cache holds, null until a test assigns it. The tests fill Cache before they
// pass the context to SetSiteContext.
class TComplFormContext : public nx_test::TTestContextBase<TInterfacedObject> {
 public:
  TIntfPtr<INxCompanyCache> Cache;
  TIntfPtr<INxCompanyCache> GetCompanyCache() override { return Cache; }
};

// Gives each test a shown 600 by 400 form with a focused editor at 20, 30. The placement tests
// work from the editor's screen position, and the focus tests need the editor to hold the focus
// before the list appears.
class CodeComplFormTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 600, 400);
    fEditor.SetParent(&fForm);
    fEditor.SetBounds(20, 30, 400, 200);
    fForm.Show();
    fEditor.SetFocus();
  }
  // Parses AText in place of the previous modules: the first false means no appending, and the
  // empty module name makes the entities belong to "-loc-".
  void Parse(TNxCodeComplForm& AList, const String& AText) {
    TStringList lines;
    lines.SetText(AText);
    AList.ParseSS(&lines, false, String(), true, false);
  }
  // Whether AEntity is in the list's tree.
  static bool InTree(const TJBParEntity* ARoot, const TObject* AEntity) {
    // Depth-first search that compares addresses only. AEntity itself is never read, so the caller
    // may pass a row's pointer without knowing whether the entity behind it still exists.
    if (ARoot == AEntity) return true;
    for (Integer i = 0; i < ARoot->KindPars().Count(); ++i)
      if (InTree(ARoot->KindPars().Items(i), AEntity)) return true;
    return false;
  }
  // Must stay declared before fEditor, which takes its address as owner. Members are destroyed in
  // reverse order, so the editor goes while its owner still exists.
  TForm fForm{nullptr};
  TCodeEdit fEditor{&fForm};
};

TEST_F(CodeComplFormTest, ReservedWordsAndTheScriptsItemsBecomeEntitiesOfTheirKinds) {
  TNxCodeComplForm list(nullptr);
  ASSERT_EQ(list.Reserved()->LineCount(), 41);
  EXPECT_EQ(list.Reserved()->Line(0), u"and");
  EXPECT_EQ(list.Reserved()->Line(40), u"Result");
  EXPECT_FALSE(list.Reserved()->Visible());
  list.AddReserved();
  const TJBParEntity* root = list.Parser()->RootEntity();
  // One entity for each of the 41 reserved words, directly under the root and in the order of the
  // Reserved lines, so index 40 is "Result" in both.
  ASSERT_EQ(root->KindPars().Count(), 41);
  EXPECT_EQ(root->KindPars().Items(40)->NameEnt(), u"Result");
  EXPECT_EQ(root->KindPars().Items(40)->StatementKind(), stReserved);
  EXPECT_EQ(root->KindPars().Items(40)->ModuleName(), u"-reserved-");

  // A host's registrations in a parent script, the script's own items in the child.
  static const TsxHostClass objectClass{u"TObject", nullptr, nullptr};
  // Names objectClass as its ancestor by address. These records are static, so the pointers given
  // to the scripts stay valid for as long as the scripts live.
  static const TsxHostClass widgetClass{u"TWidget", &objectClass, nullptr};
  static const TsxEventClassInfo notifyEvent{u"TsxNotifyEvent", u"TNotifyEvent", nullptr};
  // One callback serves every method and constructor here, because the list reads only the
  // registered declarations and the test never calls them.
  auto nothing = TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) { return Variant(0); });
  std::unique_ptr<TsxScript> host = nx_script_test::NewTypedScript();
  host->AddClass(&objectClass, String());
  TsxClassVariable* widget = host->AddClass(&widgetClass, u"TObject");
  widget->AddMethod(u"function Count: Integer", nothing);
  widget->AddMethod(u"procedure Clear", nothing);
  widget->AddConstructor(u"constructor Create(AOwner: TObject)", nothing);
  widget->AddProperty(u"Caption", u"String", [](TObject*, TsxClassRef, const String&) { return Variant(u""); });
  widget->AddEvent(u"OnClick", &notifyEvent);
  host->AddEnum(u"TAlign", u"alNone, alTop");
  host->AddEnumSet(u"TBorders", u"bdLeft, bdRight");
  host->AddType(u"TMyInt", fvtInt);
  host->AddVariable(u"Counter", u"Integer", Variant(0));
  host->AddMethod(u"function Max(A, B: Integer): Integer", nothing);
  host->AddMethod(u"procedure Beep", nothing);
  TsxScript own;
  // Only own is passed to ReadFromScript, so finding Counter, Max or TWidget shows that the parent
  // chain is followed. own is declared after host and is therefore destroyed first, while its
  // parent still exists.
  own.SetParent(host.get());
  own.AddVariable(u"Local", u"String", Variant(u""));
  // A variable marked as a macro gets no entity, unlike Local beside it; the lookup of AMacro
  // below must return null.
  own.AddVariable(u"AMacro", u"Integer", Variant(1))->SetIsMacro(true);

  list.ReadFromScript(&own);
  // An enum yields an entity for its type and others for its values: TAlign is stEnum and alTop is
  // stEnumVar. Items from the child and from the parent script all carry the module name "-sys-".
  struct TCase {
    const char16_t* Name;
    TJBStatementType Kind;
    const char16_t* KindWord;
  } cases[] = {
      {u"Local", stVar, u"var"},          {u"Counter", stVar, u"var"},        {u"TMyInt", stType, u"type"},
      {u"TAlign", stEnum, u"enum"},       {u"alTop", stEnumVar, u"enum var"}, {u"TBorders", stEnumSet, u"enum set"},
      {u"Max", stFunction, u"function"},  {u"Beep", stProcedure, u"procedure"}, {u"TWidget", stClass, u"class"},
  };
  for (const TCase& c : cases) {
    TJBParEntity* e = list.FindEntityByName(nullptr, c.Name);
    ASSERT_NE(e, nullptr) << Narrow(c.Name);
    EXPECT_EQ(e->StatementKind(), c.Kind) << Narrow(c.Name);
    EXPECT_EQ(TNxCodeComplForm::KindWord(e->StatementKind()), String(c.KindWord)) << Narrow(c.Name);
    EXPECT_EQ(e->ModuleName(), u"-sys-") << Narrow(c.Name);
  }
  EXPECT_EQ(list.FindEntityByName(nullptr, u"AMacro"), nullptr);
  EXPECT_EQ(list.FindEntityByName(nullptr, u"TAlign")->EnumPar(), u"alNone, alTop");
  EXPECT_EQ(list.FindEntityByName(nullptr, u"Max")->TypeEnt(), u"Integer");
  // Counter exists but is a variable, so the lookup for procedures and functions gives an empty
  // string.
  EXPECT_EQ(list.FindProcOrFunc(nullptr, u"Counter"), u"");

  // The class with its ancestor and its members under it; the constructor rewritten.
  TJBParEntity* cls = list.FindEntityByName(nullptr, u"TWidget");
  // For a class, TypeEnt holds the name of the ancestor; for a function such as Max it holds the
  // result type.
  EXPECT_EQ(cls->TypeEnt(), u"TObject");
  struct TMember {
    const char16_t* Name;
    TJBStatementType Kind;
  } members[] = {{u"Count", stFunction}, {u"Clear", stProcedure}, {u"Create", stConstructor},
                 {u"Caption", stProperty}, {u"OnClick", stEvent}};
  for (const TMember& m : members) {
    TJBParEntity* e = list.FindEntityByName(cls, m.Name);
    ASSERT_NE(e, nullptr) << Narrow(m.Name);
    EXPECT_EQ(e->StatementKind(), m.Kind) << Narrow(m.Name);
    EXPECT_EQ(e->Parent(), cls);
  }
  TJBParEntity* create = list.FindEntityByName(cls, u"Create");
  // Param keeps the whole declaration with the constructor keyword and there is no result text.
  // LocParamForNameEnt cuts out what stands between the parentheses, and gives an empty string for
  // a null entity.
  EXPECT_EQ(create->Param(), u"constructor Create(AOwner: TObject)");
  EXPECT_EQ(create->ParamResultMethod(), u"");
  EXPECT_EQ(list.LocParamForNameEnt(create), u"AOwner: TObject");
  EXPECT_EQ(list.LocParamForNameEnt(nullptr), u"");
  EXPECT_EQ(TNxCodeComplForm::KindWord(stEnumSetVar), u"unknown");
}

TEST_F(CodeComplFormTest, FilterExOfTheCompanySettingsLetsNamesMatchAnywhere) {
  TNxCodeComplForm list(nullptr);
  Parse(list, kComplFormScript);
  // Without a context: from the first letter.
  list.CorrrectCompletion(u"ared", String(), String(), 30);
  EXPECT_TRUE(list.FindFromBegin());
  EXPECT_EQ(list.ListBox()->Count(), 0);

  auto cache = TIntfPtr<TComplFormCompanyCache>(NxCreate<TComplFormCompanyCache>());
  auto context = TIntfPtr<TComplFormContext>(NxCreate<TComplFormContext>());
  context->Cache = cache;
  list.SetSiteContext(context);
  // FindFromBegin is the opposite of the stored flag. The value may be of another type: integer 1
  // counts as on and the string "nie" as off. With nothing stored, names match from the first
  // letter.
  struct TCase {
    std::function<void(TNxParameters*)> Stored;
    bool FindFromBegin;
  } cases[] = {
      {[](TNxParameters* P) { P->GetOrCreateParam(dtBoolean, u"FilterEx")->SetAsBoolean(true); }, false},
      {[](TNxParameters* P) { P->GetOrCreateParam(dtBoolean, u"FilterEx")->SetAsBoolean(false); }, true},
      {[](TNxParameters* P) { P->GetOrCreateParam(dtInteger, u"FilterEx")->SetAsInteger(1); }, false},
      {[](TNxParameters* P) { P->GetOrCreateParam(dtString, u"FilterEx")->SetAsString(u"nie"); }, true},
      {[](TNxParameters*) {}, true},  // nothing stored: the default
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The context is set once and only Fill changes, so each pass also shows that the setting is
    // read again at every query. The lambda holds i and cases by reference; a query made after the
    // loop would need a new Fill.
    cache->Fill = [&](const String&, TNxParameters* AParams) { cases[i].Stored(AParams); };
    list.CorrrectCompletion(u"ared", String(), String(), 30);
    EXPECT_EQ(list.FindFromBegin(), cases[i].FindFromBegin) << i;
    EXPECT_EQ(list.ListBox()->Count(), cases[i].FindFromBegin ? 0 : 1) << i;
  }
  EXPECT_EQ(cache->Asked.back(), u"FilterEx");
}

TEST_F(CodeComplFormTest, PlacedBelowTheCaretAndShiftedNearTheScreensEdges) {
  // The expected places below are worked out from this screen size, so the two must change
  // together.
  Headless().SetScreenSize(800, 600);
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  EXPECT_EQ(list.ClientWidth(), 566);
  EXPECT_EQ(list.ClientHeight(), 166);
  list.SetPosition(&fEditor, TPoint{0, 0});
  const TPoint editorOnScreen = ClientToScreen(fForm, TPoint{fEditor.Left(), fEditor.Top()});
  // The place for a caret at 0, 0: the editor's left edge and 18 pixels below its top. The cases
  // add their caret to this base, which keeps them independent of where the form puts its client
  // area.
  const TPoint base{list.Left(), list.Top()};
  EXPECT_EQ(base.X, editorOnScreen.X);
  EXPECT_EQ(base.Y, editorOnScreen.Y + 18);
  // The limits are fixed distances, not the list's own size. Across, 800 - 320 = 480 is the last
  // place that stays, and 481 moves to 481 - 320 = 161. Down, 600 - 240 = 360 stays, and 361 moves
  // up to 361 - 256 = 105. The two directions are decided separately.
  struct TCase {
    TPoint Caret;
    int Left, Top;
  } cases[] = {
      {{100, 50}, base.X + 100, base.Y + 50},
      {{800 - 320 - base.X, 0}, base.X + 800 - 320 - base.X, base.Y},        // just fits
      {{800 - 319 - base.X, 0}, base.X + 800 - 319 - base.X - 320, base.Y},  // 320 to the left
      {{0, 600 - 240 - base.Y}, base.X, base.Y + 600 - 240 - base.Y},
      {{0, 600 - 239 - base.Y}, base.X, base.Y + 600 - 239 - base.Y - 256},  // 256 up
  };
  for (const TCase& c : cases) {
    list.SetPosition(&fEditor, c.Caret);
    EXPECT_EQ(list.Left(), c.Left) << c.Caret.X << "," << c.Caret.Y;
    EXPECT_EQ(list.Top(), c.Top) << c.Caret.X << "," << c.Caret.Y;
  }
  // Shown there without taking the focus.
  Parse(list, kComplFormScript);
  list.CorrrectCompletion(u"Sh", String(), String(), 30);
  list.Show();
  EXPECT_TRUE(list.Visible());
  EXPECT_TRUE(fEditor.Focused());
  // The window must not activate when shown, and must also answer a mouse press with
  // MA_NOACTIVATE; the click that follows selects row 1 while the editor keeps the focus.
  EXPECT_TRUE(Headless().WindowParams(list.Handle()).NoActivate);
  EXPECT_EQ(list.Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);
  TUserInput::Click(*list.ListBox(), 10, 20);
  EXPECT_TRUE(fEditor.Focused());
  EXPECT_EQ(list.ListBox()->ItemIndex(), 1);
  list.Hide();
  EXPECT_FALSE(list.Visible());
}

// A caret reported anywhere in the 32-bit plane: the list goes 320 to the left and 256 up of
// a place beyond the screen's right and bottom edges, and stands at the edge of the plane a
// window can take (nothing overflows).
TEST_F(CodeComplFormTest, ACaretAtTheEndsOfThePlanePlacesTheListAtItsEdge) {
  Headless().SetScreenSize(800, 600);
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  // The editor stands at a positive place, so adding hi to it goes past the range of an int. A
  // plain sum would wrap round and put the list on the opposite side.
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  struct TCase {
    TPoint Caret;
    int Left, Top;
  } cases[] = {
      {{hi, hi}, nx_graphics::kMaxPlace, nx_graphics::kMaxPlace},
      {{lo, lo}, -nx_graphics::kMaxPlace, -nx_graphics::kMaxPlace},
      {{hi, lo}, nx_graphics::kMaxPlace, -nx_graphics::kMaxPlace},
  };
  for (const TCase& c : cases) {
    list.SetPosition(&fEditor, c.Caret);
    EXPECT_EQ(list.Left(), c.Left) << c.Caret.X << "," << c.Caret.Y;
    EXPECT_EQ(list.Top(), c.Top) << c.Caret.X << "," << c.Caret.Y;
  }
}

TEST_F(CodeComplFormTest, AReparseDropsTheRowsAndAShownListAsksAgain) {
  // Created with the editor as owner, so the test does not delete it.
  auto* list = new TNxCodeComplForm(&fEditor);
  list->SetParent(&fEditor);
  Parse(*list, kComplFormScript);
  list->CorrrectCompletion(String(), u"Obj", String(), 20);
  ASSERT_EQ(list->ListBox()->Count(), 4);
  // Hidden: the rows go.
  Parse(*list, kComplFormScript);
  EXPECT_EQ(list->ListBox()->Count(), 0);
  // Shown: the last question is asked again over the new tree.
  list->CorrrectCompletion(String(), u"Obj", String(), 20);
  list->Show();
  String changed = kComplFormScript;
  // 26 is the length of the replaced declaration, "function FooOnly: Integer;". TFoo then has
  // Show, Other and More, and with the two methods of TBar the repeated question gives 5 rows
  // instead of 4.
  changed.replace(changed.find(u"function FooOnly: Integer;"), 26, u"procedure Other; procedure More;");
  Parse(*list, changed);
  ASSERT_EQ(list->ListBox()->Count(), 5);
  // Counting alone would not notice rows kept from the old tree, so each row's object is looked up
  // in the new one.
  for (int i = 0; i < list->ListBox()->Count(); ++i)
    EXPECT_TRUE(InTree(list->Parser()->RootEntity(), list->ListBox()->ItemObject(i))) << i;
  EXPECT_NE(list->ListBox()->Items()[1].find(u"Other"), String::npos);
  // Clearing the tree the same way; painting the rows touches only live entities.
  list->ClearEntitiesWithoutBasic();
  EXPECT_EQ(list->ListBox()->Count(), 0);
  (void)RenderToSurface(*list);
}

TEST_F(CodeComplFormTest, ChoosingHandsTheEntityBackOnlyWithASelectedRow) {
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  Parse(list, kComplFormScript);
  std::vector<std::pair<TJBParEntity*, Integer>> chosen;
  list.SetOnCompletion([&](TObject*, TJBParEntity* AEntity, Integer AIndex) { chosen.emplace_back(AEntity, AIndex); });
  list.CorrrectCompletion(u"Sh", String(), String(), 30);
  list.Show();
  // With no row selected, DoCompletion still hides the list but does not call the handler.
  list.ListBox()->SetItemIndex(-1);
  list.DoCompletion();
  EXPECT_FALSE(list.Visible());
  EXPECT_TRUE(chosen.empty());
  // A double-click on a row chooses that row.
  list.Show();
  const int rowHeight = list.ListBox()->ItemHeight();
  // Two clicks at the same point, half a row down in row 0, make the double-click. The handler
  // must run once, with index 0 and the object of that row, and the list must hide.
  TUserInput::Click(*list.ListBox(), 10, rowHeight / 2);
  TUserInput::Click(*list.ListBox(), 10, rowHeight / 2);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].second, 0);
  EXPECT_EQ(static_cast<TObject*>(chosen[0].first), list.ListBox()->ItemObject(0));
  EXPECT_FALSE(list.Visible());
}

TEST_F(CodeComplFormTest, RowsShowKindWordsInTheirColoursAndTheFilterPartInRed) {
  nx_test::TTempFolder folder("nvcl_code_compl");
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  list.AddReserved();
  Parse(list, kComplFormScript);
  // A low start value, so that the check at the end can tell that drawing the rows raised it.
  list.SetRequiredWidth(100);
  // "ho" inside the names: red in Show..., FilterEx on through the setting.
  auto cache = TIntfPtr<TComplFormCompanyCache>(NxCreate<TComplFormCompanyCache>());
  cache->Fill = [](const String&, TNxParameters* P) { P->GetOrCreateParam(dtBoolean, u"FilterEx")->SetAsBoolean(true); };
  auto context = TIntfPtr<TComplFormContext>(NxCreate<TComplFormContext>());
  context->Cache = cache;
  list.SetSiteContext(context);
  list.CorrrectCompletion(u"ho", String(), String(), 15);
  list.SetPosition(&fEditor, TPoint{10, 10});
  list.Show();
  ASSERT_GE(list.ListBox()->Count(), 2);
  const String file = folder.PathOf("code_completion.png");
  RenderToPng(list, file);
  // When NX_KEEP_PICTURES names a folder, a second copy goes there for viewing. The checks read
  // the file in the temporary folder either way.
  if (const char* keep = std::getenv("NX_KEEP_PICTURES")) RenderToPng(list, Utf8ToString(std::string(keep) + "/code_completion.png"));
  const TSurface picture = nx_graphics::ReadPngFile(file);
  // The whole list as it was drawn, kept as the golden picture of the rows.
  EXPECT_TRUE(MatchesGolden(picture, "code_completion_rows"));
  // Row 1 (not selected): its kind word in its kind's colour, the matched part in red.
  auto* entity = static_cast<TJBParEntity*>(list.ListBox()->ItemObject(1));
  const TRect row = list.ListBox()->ItemRect(1);
  // Item rectangles are relative to the list box, while the picture shows the whole form; adding
  // this origin turns one into the other.
  const TPoint origin = list.ListBox()->ClientToTop(TPoint{0, 0});
  const int h = row.Height();
  // A row starts with a square as wide as the row is high (h). The kind word is looked for in the
  // 60 pixels from h + 8 to h + 68, and the name from there up to 400.
  const TRect kindArea{origin.X + h + 8, origin.Y + row.Top, origin.X + h + 68, origin.Y + row.Bottom};
  const TRect nameArea{origin.X + h + 68, origin.Y + row.Top, origin.X + 400, origin.Y + row.Bottom};
  // Green is the colour of a procedure's kind word, so the test stops here if another kind comes
  // to stand in row 1.
  ASSERT_EQ(entity->StatementKind(), stProcedure);
  EXPECT_TRUE(code_edit_test::HasColorNear(picture, kindArea, 0x008000, 60)) << "a procedure's kind word is green";
  // TColor keeps red in its lowest byte, so 0x0000FF is red, not blue.
  EXPECT_TRUE(code_edit_test::HasColorNear(picture, nameArea, 0x0000FF, 60));
  // The selected row is filled with the highlight colour.
  const TRect first = list.ListBox()->ItemRect(0);
  EXPECT_TRUE(code_edit_test::HasColorNear(picture, TRect{origin.X + 300, origin.Y + first.Top, origin.X + 400, origin.Y + first.Bottom},
                                    nx_graphics::clHighlight, 0));
  // The widest drawn row raised RequiredWidth.
  EXPECT_GT(list.RequiredWidth(), 100);
  EXPECT_LE(list.RequiredWidth(), 1000);
}

// An entity that carries an icon shows it in the square at the row's left, 4 pixels in.
TEST_F(CodeComplFormTest, ARowShowsTheIconOfItsEntity) {
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  Parse(list, kComplFormScript);
  list.CorrrectCompletion(String(), String(), String(), 15);
  list.SetPosition(&fEditor, TPoint{10, 10});
  list.Show();
  ASSERT_GE(list.ListBox()->Count(), 2);
  constexpr TColor kIconColor = nx_graphics::RGB(20, 200, 60);
  nx_graphics::TIcon icon;
  icon.SetPicture(TSurface(8, 8, nx_graphics::ColorToPixel(kIconColor)));
  // Set while the list is already shown; the drawing that follows must take the icon from the
  // entity itself.
  static_cast<TJBParEntity*>(list.ListBox()->ItemObject(1))->SetIcon(&icon);
  const TSurface picture = RenderToSurface(list);
  const TPoint origin = list.ListBox()->ClientToTop(TPoint{0, 0});
  auto square = [&](int AIndex) {
    const TRect row = list.ListBox()->ItemRect(AIndex);
    return TRect{origin.X, origin.Y + row.Top, origin.X + row.Height(), origin.Y + row.Bottom};
  };
  EXPECT_TRUE(code_edit_test::HasColorNear(picture, square(1), kIconColor, 0));
  const TRect row = square(1);
  // Column 4 must have the icon's colour and column 3 must not, which fixes the left inset at
  // exactly 4. Both samples lie on the row's top pixel line, so the icon must also start there,
  // without a gap above it.
  EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(row.Left + 4, row.Top)), kIconColor);
  EXPECT_NE(nx_graphics::PixelToColor(picture.Pixel(row.Left + 3, row.Top)), kIconColor);
  EXPECT_FALSE(code_edit_test::HasColorNear(picture, square(2), kIconColor, 0));
}

// The form's own key handling hears a double-click on a row as an Enter, before the choice.
TEST_F(CodeComplFormTest, ADoubleClickPressesEnterOnTheFormFirst) {
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  Parse(list, kComplFormScript);
  std::vector<std::string> order;
  // Both handlers write to one list, so their order can be compared. 13 is the code of Enter, and
  // it must appear once: the first of the two clicks sends no key.
  list.OnKeyPress = [&](TObject*, WideChar& AKey) { order.push_back("key " + std::to_string(int(AKey))); };
  list.SetOnCompletion([&](TObject*, TJBParEntity*, Integer) { order.push_back("chosen"); });
  list.CorrrectCompletion(u"Sh", String(), String(), 30);
  list.Show();
  const int rowHeight = list.ListBox()->ItemHeight();
  TUserInput::Click(*list.ListBox(), 10, rowHeight / 2);
  TUserInput::Click(*list.ListBox(), 10, rowHeight / 2);
  EXPECT_EQ(order, (std::vector<std::string>{"key 13", "chosen"}));
}

TEST_F(CodeComplFormTest, KindWordsAndColoursOfEveryKindAndTheMethodKinds) {
  // Kinds without a word of their own give "unknown", and kinds without a colour give 0, black.
  // The colours have blue in the high byte: 0xFF0000 is blue, 0x800000 dark blue and 0x000080 dark
  // red.
  struct TCase {
    TJBStatementType Kind;
    const char16_t* Word;
    TColor Colour;
  } cases[] = {
      {stRoot, u"unknown", 0},          {stUses, u"unknown", 0},
      {stFunction, u"function", 0x008000}, {stProcedure, u"procedure", 0x008000},
      {stFormalParam, u"parameter", 0xFF0000}, {stVar, u"var", 0xFF0000},
      {stType, u"type", 0x800000},      {stConst, u"const", 0},
      {stLocalVar, u"local var", 0xFF0000}, {stLocalType, u"loc type", 0},
      {stLocalConst, u"loc const", 0},  {stClass, u"class", 0x000080},
      {stConstructor, u"constructor", 0}, {stDestructor, u"destructor", 0},
      {stClassFunction, u"class func", 0x008000}, {stClassProcedure, u"class proc", 0x008000},
      {stEvent, u"event", 0xFFFF00},    {stProperty, u"property", 0xFF0000},
      {stIndexProperty, u"index prop", 0xFF0000}, {stEnum, u"enum", 0xFF00FF},
      {stEnumSet, u"enum set", 0xFF00FF}, {stEnumVar, u"enum var", 0xFF00FF},
      {stEnumSetVar, u"unknown", 0},    {stMethod, u"method", 0x008000},
      {stReserved, u"reserved", 0},     {stUnknown, u"unknown", 0},
      {stDataField, u"field", 0},       {stDataClass, u"data class", 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TNxCodeComplForm::KindWord(c.Kind), String(c.Word)) << int(c.Kind);
    EXPECT_EQ(TNxCodeComplForm::KindColor(c.Kind), c.Colour) << int(c.Kind);
  }
  TNxCodeComplForm list(nullptr);
  auto nothing = TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) { return Variant(0); });
  std::unique_ptr<TsxScript> host = nx_script_test::NewTypedScript();
  host->AddEnum(u"TAlign", u"alNone, alTop");
  // A variable whose type is a registered enum becomes stEnumVar instead of stVar.
  host->AddVariable(u"Where", u"TAlign", Variant(0));
  // The result type decides the kind. Exactly Constructor or Destructor makes the function one of
  // those, and its declaration is rewritten: "function Build(A: Integer): Constructor" becomes
  // "constructor Build(A: Integer)". A type that only contains the word, such as TConstructorInfo,
  // gives stMethod.
  host->AddMethod(u"function Make: TConstructorInfo", nothing);
  host->AddMethod(u"function Kill: Destructor", nothing);
  host->AddMethod(u"function Build(A: Integer): Constructor", nothing);
  list.ReadFromScript(host.get());
  struct TItem {
    const char16_t* Name;
    TJBStatementType Kind;
    const char16_t* Param;
  } items[] = {{u"Where", stEnumVar, nullptr},
               {u"Make", stMethod, nullptr},
               {u"Kill", stDestructor, u"destructor Kill"},
               {u"Build", stConstructor, u"constructor Build(A: Integer)"}};
  for (const TItem& i : items) {
    TJBParEntity* e = list.FindEntityByName(nullptr, i.Name);
    ASSERT_NE(e, nullptr) << Narrow(i.Name);
    EXPECT_EQ(e->StatementKind(), i.Kind) << Narrow(i.Name);
    // A null Param means that the declaration text is not checked for that item.
    if (i.Param) EXPECT_EQ(e->Param(), String(i.Param)) << Narrow(i.Name);
  }
}
TEST_F(CodeComplFormTest, TheQueryAnswersAnExactNameAndAppendedModulesStay) {
  TNxCodeComplForm list(nullptr);
  list.SetParent(&fEditor);
  Parse(list, kComplFormScript);
  // The result is true only when the filter is a complete name; the beginning "DoSh" gives false.
  EXPECT_TRUE(list.CorrrectCompletion(u"DoShow", String(), String(), 30));
  EXPECT_FALSE(list.CorrrectCompletion(u"DoSh", String(), String(), 30));
  TStringList other;
  other.SetText(u"procedure OtherThing;\nbegin\nend;\n");
  list.ParseSS(&other, true, u"Other", true, false);
  EXPECT_NE(list.FindEntityByName(nullptr, u"DoShow"), nullptr) << "appending keeps the other modules";
  ASSERT_NE(list.FindEntityByName(nullptr, u"OtherThing"), nullptr);
  EXPECT_EQ(list.FindEntityByName(nullptr, u"OtherThing")->ModuleName(), u"Other");
  EXPECT_EQ(list.FindEntityByName(nullptr, u"DoShow")->ModuleName(), u"-loc-");
  // Appending under a module name already in the tree replaces that module's entities, so the
  // query below finds OtherThing once.
  list.ParseSS(&other, true, u"Other", true, false);
  list.CorrrectCompletion(u"OtherT", String(), String(), 1);
  EXPECT_EQ(list.ListBox()->Count(), 1) << "the module is replaced, not doubled";
  list.ParseSS(&other, false, u"Other", true, false);
  EXPECT_EQ(list.FindEntityByName(nullptr, u"DoShow"), nullptr) << "without appending everything goes";
  // For a procedure the lookup gives the entity's argument text.
  EXPECT_EQ(list.FindProcOrFunc(nullptr, u"OtherThing"), list.FindEntityByName(nullptr, u"OtherThing")->Arguments());
}

}  // namespace code_compl_form_test
}  // namespace nvcl_test
