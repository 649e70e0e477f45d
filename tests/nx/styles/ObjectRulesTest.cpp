// Rules of the style objects, pictures, engine and services that the topic tests leave out:
// the variants' table at the other resolutions, text margins and titles, an owner drawing
// before its children, off-screen drawing by width, a separator of one pixel's height, the
// bottom-left corner and the pass order of the layout, the transparent kinds under the point,
// copies, a centred child larger than its room; hostile texts, records and sizes of pictures;
// a hookless control between hooked ones; the text colours by element, part and state.
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/styles/StyleBuilder.h"
#include "tests/nx/styles/StyleTestSupport.h"

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_styles::TSeTextAlign;

using StyleObjectRules = StyleObjectFixture;

// A name ending in 15x or 20x marks a variant for 144 or 192 dpi beside the plain object. Which
// one draws depends on its siblings: at 120 dpi Button20x yields to Button15x, while Check20x,
// having no 15x sibling, does draw. At 500 dpi Dd15x still draws because no 20x sibling takes
// over.
TEST_F(StyleObjectRules, VariantTable) {
  TSeStyleObject* parent = Make(u"Parent");
  TSeStyleObject* b = Make(u"Button", parent);
  TSeStyleObject* b15 = Make(u"Button15x", parent);
  TSeStyleObject* b20 = Make(u"Button20x", parent);
  TSeStyleObject* c = Make(u"Check20x", parent);
  TSeStyleObject* d = Make(u"Dd15x", parent);
  EXPECT_FALSE(b15->IsDrawnAtDPI(192)) << "144 above 144 with 20x";
  EXPECT_TRUE(b15->IsDrawnAtDPI(97));
  EXPECT_FALSE(b20->IsDrawnAtDPI(120)) << "192 at 120 with 15x";
  EXPECT_TRUE(c->IsDrawnAtDPI(120)) << "192 at 120 without 15x";
  EXPECT_FALSE(c->IsDrawnAtDPI(96));
  EXPECT_TRUE(d->IsDrawnAtDPI(500));
  EXPECT_TRUE(b->IsDrawnAtDPI(50));
  // The lookup goes upwards to the next variant: 97 already selects the 144 dpi object, and 145
  // already selects the 192 dpi one.
  EXPECT_EQ(b->FindDPIVariant(200), b20);
  EXPECT_EQ(b->FindDPIVariant(145), b20);
  EXPECT_EQ(b->FindDPIVariant(97), b15);
  // With the mark in the name twice, just the first is cut out: a15xb15x becomes ab15x, not ab.
  String n = u"a15xb15x";
  TSeStyleObject* e = Make(n, parent);
  EXPECT_EQ(e->GetBaseVariantName(), u"ab15x");
  // The two queries treat this name differently. The base name loses 20x and keeps the upper-case
  // 15X, while the resolution comes from 15X and is 144, not 192.
  TSeStyleObject* f = Make(u"a20xb15X", parent);
  EXPECT_EQ(f->GetBaseVariantName(), u"ab15X");
  EXPECT_EQ(f->GetVariantDPI(), 144);
}

TEST_F(StyleObjectRules, TextRectangleAndTitleWidth) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{10, 10, 110, 40});
  // Without a fill colour the text is the single call recorded, so Calls()[0] below is the text.
  o->SetColor(clNone);
  o->SetText(u"Hi");
  o->SetTextMarginLeft(5);
  o->SetTextMarginRight(7);
  o->SetTextMarginTop(3);
  TRecordingCanvas c(200, 200);
  o->Draw(c, kNullRect, 96);
  ASSERT_EQ(c.Calls().size(), 1u) << c.Log();
  // From bounds 10, 10, 110, 40 the margins give left 10 + 5 = 15, top 10 + 3 = 13 and right 110 -
  // 7 = 103. The bottom stays at 40. The comparison covers just the first four arguments, which
  // hold the rectangle.
  EXPECT_EQ(std::vector<int>(c.Calls()[0].Args.begin(), c.Calls()[0].Args.begin() + 4), (std::vector<int>{15, 13, 103, 40}));
  o->SetKind(skTitle);
  o->SetText(u"A caption far too long for the width here");
  TRecordingCanvas t(200, 200);
  o->Draw(t, kNullRect, 96);
  String shown = t.Calls().at(0).Text;
  // The room is the object's width of 100 less the side margins 5 and 7, that is 88.
  EXPECT_LE(t.TextWidth(shown), 100 - 12);
  // Rebuilds the title with one more character: the three dots are dropped, the first character
  // cut from the original is put back and the dots are added again. That text must exceed 88,
  // which proves the title was not shortened further than needed. The index relies on the shown
  // text ending in three dots.
  String more = shown.substr(0, shown.size() - 3) + String(1, o->Text()[shown.size() - 3]) + u"...";
  EXPECT_GT(t.TextWidth(more), 88);
}

TEST_F(StyleObjectRules, OwnerDrawsFillTextThenChildren) {
  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{0, 0, 40, 40});
  // Makes the parent draw its own fill and text although it has children.
  p->SetDrawIfOwner(true);
  p->SetColor(clRed);
  p->SetText(u"T");
  TSeStyleObject* a = Make(u"A", p);
  a->ApplyBounds(TRect{0, 0, 10, 10});
  TSeStyleObject* z = Make(u"Z", p);
  // Z has no width and must add no call, so three calls remain: the parent's fill, its text and
  // A's fill.
  z->ApplyBounds(TRect{0, 0, 0, 10});
  TRecordingCanvas c(100, 100);
  p->Draw(c, kNullRect, 96);
  ASSERT_EQ(c.Calls().size(), 3u) << c.Log();
  EXPECT_EQ(c.Calls()[0].Name, "FillRect");
  EXPECT_EQ(c.Calls()[1].Name, "DrawText");
  EXPECT_EQ(c.Calls()[2].Args, (std::vector<int>{0, 0, 10, 10}));
  // a clip meeting only the parent, not the child
  TRecordingCanvas clip(100, 100);
  // The clip starts at 20 while A ends at 10, so A is skipped and the parent's fill and text
  // remain.
  p->Draw(clip, TRect{20, 20, 30, 30}, 96);
  EXPECT_EQ(clip.Calls().size(), 2u) << clip.Log();
}

TEST_F(StyleObjectRules, SafeDrawWidthCaseAndPrecedence) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{5, 5, 15, 25});  // 10 x 20
  o->SetMarginLeft(8);
  o->SetMarginRight(8);
  o->SetColor(clRed);
  TRecordingCanvas c(100, 100);
  // The side margins need 8 + 8 = 16 pixels but the object is 10 wide. It is therefore drawn into
  // an off-screen picture of 16 x 20, which is then stretched into the real 10 x 20 rectangle; the
  // arguments hold the target first and the source after it.
  o->SafeDraw(c, kNullRect, 96);
  ASSERT_EQ(c.Calls().size(), 1u) << c.Log();
  EXPECT_EQ(c.Calls()[0].Args, (std::vector<int>{5, 5, 15, 25, 0, 0, 16, 20, 255, 1}));
  // Now the vertical margins need 15 + 15 = 30 against a height of 20, while the side margins are
  // still too large as well. The height case wins: the source becomes 10 x 30, with the width left
  // at 10 rather than raised to 16.
  o->SetMarginTop(15);
  o->SetMarginBottom(15);
  TRecordingCanvas d(100, 100);
  o->SafeDraw(d, kNullRect, 96);
  ASSERT_EQ(d.Calls().size(), 1u) << d.Log();
  EXPECT_EQ(d.Calls()[0].Args, (std::vector<int>{5, 5, 15, 25, 0, 0, 10, 30, 255, 1}));
  // hostile margins
  o->SetMarginTop(2000000000);
  // The two margins add up to 4000000000, more than a 32-bit int holds. The check after the draw
  // is that the object's bounds come out as they went in; what was drawn is not compared.
  o->SetMarginBottom(2000000000);
  TRecordingCanvas h(100, 100);
  o->SafeDraw(h, kNullRect, 96);
  EXPECT_EQ(o->GetBounds(), (TRect{5, 5, 15, 25}));
}

TEST_F(StyleObjectRules, SeparatorOfHeightOne) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{0, 10, 50, 11});
  o->SetColor(clNone);
  // A text of a single dash is drawn as a separator line instead of as text. With no fill colour,
  // that line is the one call recorded.
  o->SetText(u"-");
  TRecordingCanvas c(100, 100);
  o->Draw(c, kNullRect, 96);
  // Inset by 3 across and by 1 / 2 - 1 = -1 down: the line lies one pixel above.
  ASSERT_EQ(c.Calls().size(), 1u) << c.Log();
  // Across, 0 + 3 = 3 and 50 - 3 = 47. Down, an inset of -1 moves the top from 10 to 9, and the
  // line is one pixel high from there.
  EXPECT_EQ(c.Calls()[0].Args, (std::vector<int>{3, 9, 47, 10}));
}

TEST_F(StyleObjectRules, BottomLeftTopGrowsWithoutLayingOutItsChildren) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* bl = Make(u"BL", p);
  // Bounds are set before the align and before the parent has a size, so this top of 30 is the
  // starting value that the parent's growth is added to.
  bl->ApplyBounds(TRect{5, 30, 15, 40});
  bl->SetAlign(saBottomLeft);
  TSeStyleObject* inner = Make(u"In", bl);
  inner->SetAlign(saClient);
  TSeStyleObject* hiddenAngle = Make(u"HA", p);
  hiddenAngle->ApplyBounds(TRect{0, 0, 8, 6});
  hiddenAngle->SetAlign(saTopRightAngle);
  hiddenAngle->SetVisible(false);
  TSeStyleObject* hiddenTl = Make(u"HT", p);
  hiddenTl->ApplyBounds(TRect{1, 1, 3, 3});
  hiddenTl->SetAlign(saTopLeft);
  hiddenTl->SetVisible(false);
  p->ApplyBounds(TRect{0, 0, 100, 50});
  // The top moves by the change in the parent's height: 30 + 50 = 80, keeping the child's own
  // height of 10.
  EXPECT_EQ(bl->GetBounds(), (TRect{5, 80, 15, 90})) << "first layout: height 0 -> 50";
  // A hidden child is still placed: its left is the parent's right less its width, 100 - 8 = 92.
  EXPECT_EQ(hiddenAngle->GetBounds(), (TRect{92, 0, 100, 6}));
  p->ApplyBounds(TRect{4, 0, 104, 60});
  // The height grows by 10, so the top goes from 80 to 90. The left stays at 5 although the parent
  // moved right by 4, unlike the hidden top-left child, which follows from 1 to 5.
  EXPECT_EQ(bl->GetBounds(), (TRect{5, 90, 15, 100}));
  EXPECT_EQ(hiddenTl->GetBounds(), (TRect{5, 1, 7, 3}));
  // The client-aligned grandchild would fill BL if BL's move laid out its children; its empty
  // bounds show that the move does not.
  EXPECT_EQ(inner->GetBounds(), TRect{}) << "not laid out";
}

// The children are created in a different order from the one they are placed in, so the expected
// bounds depend on the align kind and not on the creation order. Each child sets just the extent
// its align keeps, such as a height for the top and a width for the left.
TEST_F(StyleObjectRules, PassOrderMostTopMostBottomInterleaved) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* top = Make(u"T", p);
  top->ApplyBounds(TRect{0, 0, 0, 10});
  top->SetAlign(saTop);
  TSeStyleObject* mb = Make(u"MB", p);
  mb->ApplyBounds(TRect{0, 0, 0, 5});
  mb->SetAlign(saMostBottom);
  TSeStyleObject* ml = Make(u"ML", p);
  ml->ApplyBounds(TRect{0, 0, 7, 0});
  ml->SetAlign(saMostLeft);
  TSeStyleObject* mt = Make(u"MT", p);
  mt->ApplyBounds(TRect{0, 0, 0, 20});
  mt->SetAlign(saMostTop);
  TSeStyleObject* r = Make(u"R", p);
  r->ApplyBounds(TRect{0, 0, 3, 0});
  r->SetAlign(saRight);
  TSeStyleObject* all = Make(u"All", p);
  all->SetAlign(saAll);
  p->ApplyBounds(TRect{10, 10, 110, 110});
  // The outermost kinds take their room first: 20 pixels at the top, 5 at the bottom, then 7 at
  // the left between them, from 30 to 105.
  EXPECT_EQ(mt->GetBounds(), (TRect{10, 10, 110, 30}));
  EXPECT_EQ(mb->GetBounds(), (TRect{10, 105, 110, 110}));
  EXPECT_EQ(ml->GetBounds(), (TRect{10, 30, 17, 105}));
  // The plain top child gets what is left, starting at 10 + 7 = 17 across and 30 down. The right
  // child follows it, so it starts below it at 40.
  EXPECT_EQ(top->GetBounds(), (TRect{17, 30, 110, 40}));
  EXPECT_EQ(r->GetBounds(), (TRect{107, 40, 110, 105}));
  // This kind takes the parent's full size but from the origin 0, 0, not from the parent's corner
  // 10, 10, and it ignores the room used by the others.
  EXPECT_EQ(all->GetBounds(), (TRect{0, 0, 100, 100}));
}

TEST_F(StyleObjectRules, TransparentKindsUnderThePoint) {
  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{0, 0, 50, 50});
  p->SetKind(skTranparentOnly);
  EXPECT_EQ(p->FindObjectByPointAll(TPoint{5, 5}), nullptr);
  p->SetKind(skTranparent);
  EXPECT_EQ(p->FindObjectByPointAll(TPoint{5, 5}), nullptr) << "skTranparent is never hit by point";
  p->SetKind(skNone);
  p->SetVisible(false);
  // Being hidden does not exclude an object from this search, whereas the two transparent kinds
  // above do.
  EXPECT_EQ(p->FindObjectByPointAll(TPoint{5, 5}), p);
}

TEST_F(StyleObjectRules, AssignAppendsChildrenAndWritesBoundsStraight) {
  TSeStyleObject* src = Make(u"Src");
  TSeStyleObject* child = Make(u"C", src);
  child->ApplyBounds(TRect{1, 2, 3, 4});
  src->ApplyBounds(TRect{0, 0, 20, 20});
  src->SetCornerRadius(5);
  src->SetTextMarginTop(4);
  TSeStyleObject* dst = Make(u"Dst");
  TSeStyleObject* own = Make(u"Own", dst);
  // A client-aligned child would be resized by any layout of the destination, so it reveals
  // whether Assign runs one.
  own->SetAlign(saClient);
  dst->Assign(src);
  EXPECT_EQ(dst->Name(), u"Src");
  // The destination keeps its own child and the copied one is added after it, which is why the
  // copy is found at index 1 below.
  EXPECT_EQ(dst->Count(), 2);
  EXPECT_EQ(dst->TextMarginTop(), 4);
  EXPECT_EQ(dst->GetBounds(), (TRect{0, 0, 20, 20}));
  EXPECT_EQ(own->GetBounds(), TRect{}) << "no re-aligning";
  EXPECT_EQ(dst->GetObject(1)->GetBounds(), (TRect{1, 2, 3, 4}));
}

TEST_F(StyleObjectRules, CentreOfALargerChild) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* c = Make(u"C", p);
  c->ApplyBounds(TRect{0, 0, 15, 15});
  c->SetAlign(saCenter);
  p->ApplyBounds(TRect{10, 10, 20, 20});
  // The offset is -5 / 2 = -2, so the left is 10 - 2 = 8 and the right 8 + 15 = 23. Rounding down
  // would give 7 and 22.
  EXPECT_EQ(c->GetBounds(), (TRect{8, 8, 23, 23})) << "(10 - 15) / 2 rounds toward zero";
}

TEST(StyleBitmapRules, Hostile) {
  // A number too large for a 32-bit int empties the whole rectangle, not just its own side, while
  // a fifth number is ignored.
  EXPECT_EQ(TextToRect(u"99999999999,0,1,1"), TRect{});
  EXPECT_EQ(TextToRect(u"1,2,3,4,5"), (TRect{1, 2, 3, 4}));
  String s = u"a=b";
  // The call also changes its argument: the word and the separator are removed, and the rest stays
  // in the string for the next call.
  EXPECT_EQ(NextWord(s), u"a");
  EXPECT_EQ(s, u"b");
  // height 0 carries no pixels: the next record follows at once
  TMemoryStream m;
  WriteStyleString(m, u"e");
  // A record is the name, the width, the height and then the pixels. A width of 5 with a height of
  // 0 checks that the width alone does not make the loader read pixel data.
  int32_t w = 5, h = 0;
  m.WriteBuffer(&w, 4);
  m.WriteBuffer(&h, 4);
  TseBitmap two;
  two.SetName(u"t");
  two.SetSize(1, 1);
  two.SetPixel(0, 0, 0x12345678);
  two.SaveToStream(m);
  m.SetPosition(0);
  TseBitmap a, b;
  a.LoadFromStream(m);
  EXPECT_EQ(a.Name(), u"e");
  EXPECT_TRUE(a.Empty());
  // Reads on from where the first load stopped. Had that load taken too many or too few bytes,
  // this name and pixel would not match.
  b.LoadFromStream(m);
  EXPECT_EQ(b.Name(), u"t");
  EXPECT_EQ(b.Pixel(0, 0), 0x12345678u);
  // negative width, positive height
  TMemoryStream n;
  WriteStyleString(n, u"n");
  w = -3;
  h = 2;
  n.WriteBuffer(&w, 4);
  n.WriteBuffer(&h, 4);
  n.SetPosition(0);
  TseBitmap c;
  EXPECT_NO_THROW(c.LoadFromStream(n));
  EXPECT_TRUE(c.Empty());
  // scaled link hostile sizes
  TseBitmap p;
  p.SetSize(4, 4);
  auto link = p.GetBitmapLink(TRect{0, 0, 4, 4});
  // A zero or negative side gives a null link, and so does a size too large to allocate, so
  // callers must be ready for null.
  EXPECT_EQ(link->GetScaledBitmapLink(0, 5, 144), nullptr);
  EXPECT_EQ(link->GetScaledBitmapLink(5, -1, 144), nullptr);
  EXPECT_EQ(link->GetScaledBitmapLink(1 << 30, 1 << 30, 144), nullptr) << "no picture that size";
  // checking masked on a part partly outside
  p.Clear(0xFF000000);
  // Of this 4 x 4 part, only the pixels from 0 to 1 each way lie inside the picture. As these are
  // opaque, the first check finds no mask: the places outside are not counted as transparent.
  auto out = p.GetBitmapLink(TRect{-2, -2, 2, 2});
  out->CheckingMasked(TRect{1, 1, 1, 1});
  EXPECT_FALSE(out->Masked());
  EXPECT_FALSE(out->MaskedAngles());
  // One fully transparent pixel is enough to set the flag, and its zone decides which flag is set.
  p.SetPixel(0, 0, 0x00000000);
  out->CheckingMasked(TRect{1, 1, 1, 1});
  // (0,0) lies in the edges zone of rect -2..2 with margins 1: x in [-1,1), y in [-1,1) -> centre
  EXPECT_TRUE(out->Masked());
  EXPECT_FALSE(out->MaskedAngles());
  EXPECT_FALSE(out->MaskedBorder());
}

// ---- engine
std::vector<std::string>* gEv = nullptr;
// A hook that records its own destruction, so the test can see which hooks are released and in
// what order. The control's name is copied at construction, so the destructor does not have to
// reach the control.
struct TNoted : nx_widgets::TStyleHook {
  explicit TNoted(nx_widgets::TWinControl* C) : TStyleHook(C), fN(StringToUtf8(C->Name())) {}
  ~TNoted() override {
    // Writes only while a test has set the list, so a hook freed outside that time does not touch
    // a vector that is gone.
    if (gEv) gEv->push_back("free " + fN);
  }
  std::string fN;
  bool HandleMessage(TMessage&) override { return false; }
};
struct TPan : nx_widgets::TWinControl {
  using TWinControl::TWinControl;
};
// A type of its own, because hooks are registered by type: TPan gets one and TMid does not.
struct TMid : nx_widgets::TWinControl {
  using TWinControl::TWinControl;
};

// Builds top with the children mid and leaf2, and leaf under mid. Sending a message creates the
// hooks, and releasing top's hook must not reach leaf through the hookless mid.
TEST(StyleEngineRules, AHooklessMiddleKeepsItsChildrensHooks) {
  using namespace nx_widgets;
  std::vector<std::string> ev;
  gEv = &ev;
  TCustomStyleEngine::ClearRegistry();
  StyleEngineUnitStart();
  TStyleEngine& E = TStyleEngine::Instance();
  E.RegisterStyleHook(&typeid(TPan), StyleHookClassOf<TNoted>());
  TMessage msg{WM_USER, 0, 0, 0};
  {
    TOwnedPtr<TPan> top(new TPan(nullptr));
    top->SetName(u"top");
    auto* mid = new TMid(nullptr);
    mid->SetName(u"mid");
    mid->SetParent(top.get());
    auto* leaf = new TPan(nullptr);
    leaf->SetName(u"leaf");
    leaf->SetParent(mid);
    auto* leaf2 = new TPan(nullptr);
    leaf2->SetName(u"leaf2");
    leaf2->SetParent(top.get());
    E.HandleMessage(top.get(), msg, nullptr);
    E.HandleMessage(mid, msg, nullptr);
    E.HandleMessage(leaf, msg, nullptr);
    E.HandleMessage(leaf2, msg, nullptr);
    // Four controls received the message but mid's type has no registered hook, so there are three
    // hooks.
    EXPECT_EQ(TStyleEngine::HookCount(), 3);
    E.ReleaseControlHook(top.get());
    // The hooked child goes before its parent.
    EXPECT_EQ(ev, (std::vector<std::string>{"free leaf2", "free top"}));
    EXPECT_NE(TStyleEngine::HookOf(leaf), nullptr);
    ev.clear();
    // A null control must be accepted by both calls. The list was just cleared, so a hook freed
    // here would show up in the last comparison.
    E.ReleaseControlHook(nullptr);
    E.Notification(TCustomStyleEngine::snControlDestroyed, nullptr);
    // unregistering (TPan, TNoted): releases leaf (child of a hookless mid) too
    E.UnRegisterStyleHook(&typeid(TPan), &typeid(TNoted));
    EXPECT_EQ(ev, (std::vector<std::string>{"free leaf"}));
  }
  StyleEngineUnitStop();
  TCustomStyleEngine::ClearRegistry();
  // Reset last, after the engine has stopped and the registry is cleared, so that a hook freed by
  // those steps still finds the list alive.
  gEv = nullptr;
}

}  // namespace

namespace {
using namespace nx_widgets;
using D2 = nx_widgets::TThemedElementDetails;
struct TRulesKit {
  TOwned<TNVclCustomStyle> Style;
  TRulesKit() { BuildKit(Style->Source()); }
};
TEST(StyleServicesRules, TextColoursByElementPartAndState) {
  TRulesKit kit;
  TNVclCustomStyle& s = *kit.Style;
  auto& fonts = kit.Style->Source().Fonts();
  int n = 1;
  // Gives each font a colour of its own, RGB(1, 0, 7), then RGB(2, 0, 7) and so on, and returns
  // it. The colour a query answers thus tells which font was used. None can equal clLime, which
  // has full green.
  auto mark = [&](TSeStyleFont f) {
    const TColor c = RGB(n, 0, 7);
    ++n;
    fonts.GetFont(f).SetColor(c);
    return c;
  };
  const TColor ro = mark(ktfEditBoxTextDisabled), sel = mark(ktfEditBoxTextSelected),
               foc = mark(ktfEditBoxTextFocused), st = mark(ktfStatusPanelTextNormal),
               smIn = mark(ktfSmCaptionTextInactive), rebar = mark(ktfStaticTextNormal),
               tabA = mark(ktfTabTextActiveNormal), tabH = mark(ktfTabTextInactiveHot),
               radio = mark(ktfRadioButtonTextPressed), grp = mark(ktfGroupBoxTextDisabled),
               bfoc = mark(ktfButtonTextFocused), chk = mark(ktfCheckBoxTextNormal);
  // Several states share a font: focused and hot edit text takes the focused one, and a default
  // button takes the focused button font. Rebar part 20 answers true yet yields clLime, so the
  // answer and the colour have to be checked separately.
  struct TCase {
    D2 Details;
    bool Answer;
    TColor Colour;
  } cases[] = {
      {D2{teEdit, 11, kedsReadOnly}, true, ro},       {D2{teEdit, 11, kedsSelection}, true, sel},
      {D2{teEdit, 11, kedsFocusedHot}, true, foc},    {D2{teStatus, 22, 5}, true, st},
      {D2{teWindow, 78, 2}, true, smIn},              {D2{teRebar, 19, 3}, true, rebar},
      {D2{teRebar, 20, 0}, true, clLime},             {D2{teTab, 46, ktidsActive}, true, tabA},
      {D2{teTab, 39, ktidsHot}, true, tabH},          {D2{teButton, 2, kcdsUncheckedPressed}, true, radio},
      {D2{teButton, 4, kgdsDisabled}, true, grp},     {D2{teButton, 1, kbdsDefault}, true, bfoc},
      {D2{teButton, 3, kcdsMixedNormal}, true, chk},  {D2{teHeader, 16, 0}, false, clLime},
      {D2{teStatus, 24, 0}, false, clLime},
  };
  for (const TCase& c : cases) {
    // Set anew for each case, so a colour left by the previous one cannot pass and a refused query
    // must leave clLime in place.
    TColor got = clLime;
    EXPECT_EQ(s.GetElementColor(c.Details, ecTextColor, got), c.Answer) << c.Details.Element << "/" << c.Details.Part << "/" << c.Details.State;
    EXPECT_EQ(got, c.Colour) << c.Details.Element << "/" << c.Details.Part << "/" << c.Details.State;
  }
  SetScreenPixelsPerInch(96);
  TRecordingCanvas dc;
  TSize size;
  const TRect given{0, 0, 10, 10};
  // Scaling down would give 22 * 72 / 96 = 16.5.
  EXPECT_TRUE(s.GetElementSize(dc, D2{teWindow, 77, 1}, &given, esActual, size, 72));
  EXPECT_EQ(size, (TSize{0, 22})) << "not scaled below the screen's";
  EXPECT_TRUE(s.HasTransparentParts(D2{teProgress, 51, 0}));
  EXPECT_FALSE(s.HasTransparentParts(D2{teEdit, 11, 0}));
  TRect r;
  EXPECT_TRUE(s.GetElementContentRect(dc, D2{teWindow, 94, 0}, TRect{0, 0, 200, 100}, r));
  EXPECT_TRUE(s.GetElementContentRect(dc, D2{teWindow, 99, 0}, TRect{0, 0, 200, 100}, r));
  EXPECT_FALSE(s.GetElementContentRect(dc, D2{teWindow, 90, 0}, TRect{0, 0, 200, 100}, r));
  // The rectangle is compared after the refused part 90, which must leave it empty.
  EXPECT_EQ(r, TRect{});
}
}  // namespace

namespace {
using D3 = nx_widgets::TThemedElementDetails;

// The size of a check or radio mark is its state picture's (the focused states take the
// normal one), scaled above the screen's resolution; text extents and margins of an element
// without element services are not answered.
TEST(StyleServicesRules, MarkSizesByStateTextExtentAndMargins) {
  SetScreenPixelsPerInch(96);
  TOwned<TNVclCustomStyle> style;
  BuildKit(style->Source());
  TSeStyleSource& src = style->Source().StyleSource();
  auto* checked = dynamic_cast<TSeButtonObject*>(src.GetObjectByName(u"RadioButton")->FindObjectByName(u"Checked"));
  // The cast gives null if the object is of another type, and the lines below use the pointer at
  // once, so the test stops here in that case.
  ASSERT_NE(checked, nullptr);
  // Hot and disabled get sizes that differ from each other and from the 13 x 13 of the other
  // states. The disabled picture starts at 2, 2, so its 7 x 7 shows that the size is 9 - 2 and not
  // the right edge.
  checked->BitmapHot().SetRect(TRect{0, 0, 15, 17});
  checked->BitmapDisabled().SetRect(TRect{2, 2, 9, 9});
  TRecordingCanvas dc;
  TSize size;
  // Just the checked radio mark was changed, so the unchecked hot one and the mixed check box stay
  // at 13 x 13. At 192 dpi on a 96 dpi screen the hot mark doubles from 15 x 17 to 30 x 34.
  struct TCase {
    int Part, State, DPI;
    TSize Size;
  } cases[] = {
      {2, kcdsCheckedHot, 96, {15, 17}},
      {2, kcdsCheckedDisabled, 96, {7, 7}},
      {2, kcdsCheckedNormal, 96, {13, 13}},
      {2, kcdsCheckedFocused, 96, {13, 13}},
      {2, kcdsUncheckedHot, 96, {13, 13}},
      {3, kcdsMixedNormal, 96, {13, 13}},
      {2, kcdsCheckedHot, 192, {30, 34}},
  };
  for (const TCase& c : cases) {
    // A preset no picture can have, so a query that answers true without writing the size fails.
    size = TSize{-5, -5};
    EXPECT_TRUE(style->GetElementSize(dc, D3{teButton, c.Part, c.State}, nullptr, esActual, size, c.DPI));
    EXPECT_EQ(size, c.Size) << c.Part << "/" << c.State << "@" << c.DPI;
  }
  TRect ext{1, 1, 1, 1};
  const TRect bound{3, 4, 50, 60};
  // The result is false, but the output is still written: it becomes the bounding rectangle, or
  // empty when none is given. Callers cannot count on the old value surviving.
  EXPECT_FALSE(style->GetTextExtent(dc, D3{teButton, 1, 0}, u"abc", TTextFormat{}, &bound, ext));
  EXPECT_EQ(ext, bound);
  EXPECT_FALSE(style->GetTextExtent(dc, D3{teButton, 1, 0}, u"abc", TTextFormat{}, nullptr, ext));
  EXPECT_TRUE(ext.IsEmpty());
  TElementMargins m{5, 5, 5, 5};
  // The refused call also clears the margins, which were preset to 5 each.
  EXPECT_FALSE(style->GetElementMargins(dc, D3{teButton, 1, 0}, nullptr, emContent, m, 96));
  EXPECT_EQ(m.cxLeftWidth + m.cxRightWidth + m.cyTopHeight + m.cyBottomHeight, 0);
  EXPECT_FALSE(style->GetElementSize(dc, D3{teHeader, 13, 0}, nullptr, esActual, size, 96));
  EXPECT_FALSE(style->GetElementSize(dc, D3{teWindow, 81, 1}, nullptr, esActual, size, 96));
}

// Right-to-left drawing flags on a Middle-Eastern system: right alignment turns to left and
// left to right, centre stays; only the full right-to-left mode reads right to left.
TEST(StyleObjectRulesTable, BiDiFlags) {
  // In the Windows text flags 1 is centre, 2 is right, 4 is vertical centre and 0x20 is single
  // line. So 0x24 is left-aligned and gains the right bit, giving 0x26, while 0x26 loses it. The
  // first two rows show that the flags stay unchanged when the system is not Middle-Eastern,
  // whatever the alignment.
  struct TCase {
    unsigned Flags;
    nx_styles::TBiDiMode Mode;
    bool ME;
    unsigned Result;
  } cases[] = {
      {0x20, nx_styles::bdRightToLeft, false, 0x20},
      {0x22, nx_styles::bdRightToLeft, false, 0x22},
      {0x20, nx_styles::bdLeftToRight, true, 0x20},
      {0x22, nx_styles::bdRightToLeft, true, 0x20 | DT_RTLREADING},
      {0x21, nx_styles::bdRightToLeft, true, 0x21 | DT_RTLREADING},
      {0x24, nx_styles::bdRightToLeftNoAlign, true, 0x26},
      {0x26, nx_styles::bdRightToLeftReadingOnly, true, 0x24},
      {0x25, nx_styles::bdRightToLeftReadingOnly, true, 0x25},
  };
  for (const TCase& c : cases) EXPECT_EQ(BiDiFlags(c.Flags, c.Mode, c.ME), c.Result) << std::hex << c.Flags << " " << int(c.Mode) << c.ME;
}

}  // namespace
