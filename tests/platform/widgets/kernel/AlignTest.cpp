// The align engine: nested panels aligned to the sides and the client area with the parent's
// padding and the controls' margins, anchored controls following a resize, and the
// disable-align counter holding alignment back.
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using nx_graphics::Bounds;
using AlignTest = WidgetTest;

struct TExpected {
  const char* Name;
  TRect Bounds;
};

void ExpectBounds(const std::vector<TControl*>& AControls, const std::vector<TExpected>& ATable, const char* AState) {
  for (const TExpected& e : ATable) {
    TControl* c = nullptr;
    for (TControl* x : AControls)
      if (Narrow(x->Name()) == e.Name) c = x;
    ASSERT_NE(c, nullptr) << e.Name;
    const TRect b = c->BoundsRect();
    EXPECT_EQ(b, e.Bounds) << AState << ": " << e.Name << " is (" << b.Left << ", " << b.Top << ", " << b.Width()
                           << " x " << b.Height() << ")";
  }
}

TWinControl* Panel(TForm& AForm, TWinControl* AParent, const char16_t* AName, TAlign AAlign, TRect ABounds) {
  auto* p = new TWinControl(&AForm);
  p->SetName(AName);
  p->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  p->SetParent(AParent);
  p->SetAlign(AAlign);
  return p;
}

TEST_F(AlignTest, NestedPanelsFollowTheTable) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  form.SetPadding(TSpacing{4, 4, 4, 4});
  std::vector<TControl*> all;
  all.push_back(Panel(form, &form, u"Top", TAlign::alTop, Bounds(0, 0, 10, 40)));
  TWinControl* bottom = Panel(form, &form, u"Bottom", TAlign::alNone, Bounds(0, 0, 10, 30));
  bottom->SetMargins(TSpacing{2, 2, 2, 2});
  bottom->SetAlignWithMargins(true);
  bottom->SetAlign(TAlign::alBottom);
  all.push_back(bottom);
  TWinControl* left = Panel(form, &form, u"Left", TAlign::alLeft, Bounds(0, 0, 100, 10));
  all.push_back(left);
  all.push_back(Panel(form, &form, u"Right", TAlign::alRight, Bounds(0, 0, 50, 10)));
  TWinControl* client = Panel(form, &form, u"Client", TAlign::alClient, Bounds(0, 0, 10, 10));
  client->SetPadding(TSpacing{5, 5, 5, 5});
  all.push_back(client);
  all.push_back(Panel(form, client, u"InnerClient", TAlign::alClient, Bounds(0, 0, 10, 10)));
  all.push_back(Panel(form, client, u"InnerTop", TAlign::alTop, Bounds(0, 0, 10, 20)));
  TWinControl* anchored = Panel(form, client, u"Anchored", TAlign::alNone, Bounds(0, 0, 10, 10));
  anchored->SetAnchors(akRight | akBottom);
  anchored->SetBounds(200, 150, 20, 20);
  all.push_back(anchored);
  TWinControl* stretched = Panel(form, client, u"Stretched", TAlign::alNone, Bounds(0, 0, 10, 10));
  stretched->SetAnchors(akLeft | akTop | akRight);
  stretched->SetBounds(10, 100, 100, 10);
  all.push_back(stretched);

  ExpectBounds(all,
               {{"Top", Bounds(4, 4, 392, 40)},
                {"Bottom", Bounds(6, 264, 388, 30)},
                {"Left", Bounds(4, 44, 100, 218)},
                {"Right", Bounds(346, 44, 50, 218)},
                {"Client", Bounds(104, 44, 242, 218)},
                {"InnerTop", Bounds(5, 5, 232, 20)},
                {"InnerClient", Bounds(5, 25, 232, 188)},
                {"Anchored", Bounds(200, 150, 20, 20)},
                {"Stretched", Bounds(10, 100, 100, 10)}},
               "at 400 x 300");

  form.SetBounds(0, 0, 500, 400);
  ExpectBounds(all,
               {{"Top", Bounds(4, 4, 492, 40)},
                {"Bottom", Bounds(6, 364, 488, 30)},
                {"Left", Bounds(4, 44, 100, 318)},
                {"Right", Bounds(446, 44, 50, 318)},
                {"Client", Bounds(104, 44, 342, 318)},
                {"InnerTop", Bounds(5, 5, 332, 20)},
                {"InnerClient", Bounds(5, 25, 332, 288)},
                {"Anchored", Bounds(300, 250, 20, 20)},
                {"Stretched", Bounds(10, 100, 200, 10)}},
               "at 500 x 400");

  // A hidden panel leaves its side to the others.
  left->SetVisible(false);
  ExpectBounds(all, {{"Client", Bounds(4, 44, 442, 318)}, {"InnerClient", Bounds(5, 25, 432, 288)}}, "Left hidden");

  // Held back while disabled (twice), aligned once the count is back at 0.
  form.DisableAlign();
  form.DisableAlign();
  form.SetBounds(0, 0, 300, 200);
  EXPECT_TRUE(form.AlignDisabled());
  ExpectBounds(all, {{"Top", Bounds(4, 4, 492, 40)}, {"Client", Bounds(4, 44, 442, 318)}}, "align disabled");
  form.EnableAlign();
  ExpectBounds(all, {{"Top", Bounds(4, 4, 492, 40)}}, "align still disabled");
  form.EnableAlign();
  ExpectBounds(all,
               {{"Top", Bounds(4, 4, 292, 40)},
                {"Bottom", Bounds(6, 164, 288, 30)},
                {"Right", Bounds(246, 44, 50, 118)},
                {"Client", Bounds(4, 44, 242, 118)},
                {"Anchored", Bounds(200, 50, 20, 20)}},
               "at 300 x 200");
}

// Two panels on one side keep their order from that side; a new one placed above the first
// goes first.
TEST_F(AlignTest, SameSideKeepsTheOrderFromItsEdge) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  std::vector<TControl*> all{Panel(form, &form, u"A", TAlign::alTop, Bounds(0, 0, 10, 10)),
                             Panel(form, &form, u"B", TAlign::alTop, Bounds(0, 50, 10, 20))};
  ExpectBounds(all, {{"A", Bounds(0, 0, 200, 10)}, {"B", Bounds(0, 10, 200, 20)}}, "two");
  all.push_back(Panel(form, &form, u"C", TAlign::alNone, Bounds(0, -5, 10, 5)));
  all.back()->SetAlign(TAlign::alTop);
  ExpectBounds(all, {{"C", Bounds(0, 0, 200, 5)}, {"A", Bounds(0, 5, 200, 10)}, {"B", Bounds(0, 15, 200, 20)}},
               "three");
  // Too little room: sizes stop at 0, nothing turns negative.
  all.push_back(Panel(form, &form, u"D", TAlign::alLeft, Bounds(0, 0, 300, 10)));
  all.push_back(Panel(form, &form, u"E", TAlign::alClient, Bounds(0, 0, 10, 10)));
  ExpectBounds(all, {{"D", Bounds(0, 35, 300, 165)}, {"E", Bounds(300, 35, 0, 165)}}, "overfull");
}

// A control moved between a vertical side and a horizontal side takes along the size the old
// side gave it: its width becomes its height and back, so a 3-px splitter on the left is 3 px
// high at the top. Moves along one axis, and from or to no alignment or the client area, keep
// the control's own size.
TEST_F(AlignTest, MovingBetweenVerticalAndHorizontalSidesSwapsTheSize) {
  struct TCase {
    const char* Name;
    TAlign From, To;
    TRect Expected;
  } cases[] = {
      {"left to top", TAlign::alLeft, TAlign::alTop, Bounds(0, 0, 200, 3)},
      {"left to bottom", TAlign::alLeft, TAlign::alBottom, Bounds(0, 97, 200, 3)},
      {"right to top", TAlign::alRight, TAlign::alTop, Bounds(0, 0, 200, 3)},
      {"top to left", TAlign::alTop, TAlign::alLeft, Bounds(0, 0, 40, 100)},
      {"bottom to right", TAlign::alBottom, TAlign::alRight, Bounds(160, 0, 40, 100)},
      {"left to right", TAlign::alLeft, TAlign::alRight, Bounds(197, 0, 3, 100)},
      {"top to bottom", TAlign::alTop, TAlign::alBottom, Bounds(0, 60, 200, 40)},
      {"none to top", TAlign::alNone, TAlign::alTop, Bounds(0, 0, 200, 40)},
      {"client to left", TAlign::alClient, TAlign::alLeft, Bounds(0, 0, 200, 100)},
      {"left to client", TAlign::alLeft, TAlign::alClient, Bounds(0, 0, 200, 100)},
  };
  for (const TCase& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    // A vertical side's control is 3 wide; a horizontal side's 40 high; the others 3 x 40.
    const bool vertical = c.From == TAlign::alLeft || c.From == TAlign::alRight;
    const bool horizontal = c.From == TAlign::alTop || c.From == TAlign::alBottom;
    TWinControl* p = Panel(form, &form, u"P", c.From,
                           vertical ? Bounds(0, 0, 3, 10) : horizontal ? Bounds(0, 0, 10, 40) : Bounds(0, 0, 3, 40));
    p->SetAlign(c.To);
    ExpectBounds({p}, {{"P", c.Expected}}, c.Name);
  }
}

}  // namespace
}  // namespace widgets_test
