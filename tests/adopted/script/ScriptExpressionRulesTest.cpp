// Expression trees at the edges of their rules: grouping by priority around brackets and
// the one-operand operators, short-circuit, the in-place forms of assignments, the range
// scan of "in" and the set masks.
#include "ScriptTestSupport.h"

namespace {

using nx_script_test::operator==;

using nx_script_test::Build;
using nx_script_test::NewTypedScript;
using nx_script_test::VarDesignator;

// A token that begins with a quote, such as 'a, is a string literal; other strings are operators,
// brackets or variable names. A row is evaluated only once Finalize has returned an empty string,
// so a misfit fails once and its tree is never run.
TEST(ScriptExpressionRules, GroupingAndValues) {
  auto script = NewTypedScript();
  struct Case {
    // An initializer_list only refers to its elements. The braces in the declaration of cases keep
    // the backing arrays alive as long as cases itself, so a row must not be copied to something
    // that outlives it.
    std::initializer_list<Variant> tokens;
    Variant value;
  };
  // Rows are chosen so that wrong grouping mostly shows in the value: 10 - 3 - 2 is 5 from the
  // left but 9 from the right, and unminus 2 + 3 is 1, not the -5 of a negated sum. Likewise (not
  // true) and false is false, while not (true and false) would be true.
  const Case cases[] = {
      {{10, u"-", 3, u"-", 2}, 5},
      {{2, u"+", 3, u"*", 4}, 14},
      {{u"(", 2, u"+", 3, u")", u"*", 4}, 20},
      {{2, u"*", u"(", 3, u"+", 4, u")"}, 14},
      {{u"(", 1, u"+", 2, u")", u"=", 3}, true},
      {{u"unminus", 2, u"+", 3}, 1},
      {{u"not", false, u"=", false}, false},
      {{u"not", true, u"and", false}, false},
      {{20, u"div", u"(", 2, u"*", 5, u")", u"-", 1}, 1},
      {{1, u"+", 2, u"*", 3, u"-", 4}, 3},
      {{u"'a", u"strcat", u"'b"}, u"ab"},
  };
  for (const Case& c : cases) {
    auto e = Build(script.get(), c.tokens);
    String misfit = e->Finalize();
    EXPECT_EQ(misfit, u"") << "case " << (&c - cases);
    if (misfit.empty()) EXPECT_TRUE(e->GetValue() == c.value) << "case " << (&c - cases);
  }
}

TEST(ScriptExpressionRules, ShortCircuitSkipsTheErringOperand) {
  auto script = NewTypedScript();
  // The right operand would divide by zero.
  auto e = Build(script.get(), {false, u"and", u"(", 1, u"div", 0, u"=", 1, u")"});
  // Finalize must accept the constant division by zero, because the skipping is tested in
  // GetValue.
  ASSERT_EQ(e->Finalize(), u"");
  EXPECT_TRUE(e->GetValue() == Variant(false));
  auto o = Build(script.get(), {true, u"or", u"(", 1, u"div", 0, u"=", 1, u")"});
  ASSERT_EQ(o->Finalize(), u"");
  EXPECT_TRUE(o->GetValue() == Variant(true));
}

TEST(ScriptExpressionRules, TypesAtFinalize) {
  auto script = NewTypedScript();
  auto f = Build(script.get(), {7, u"/", 2});
  EXPECT_EQ(f->Finalize(), u"");
  // "/" gives a float even for two integers, and for an int64 on the left, while div stays an
  // integer. Typ is read after Finalize.
  EXPECT_EQ(f->Typ(), fvtFloat);
  auto d = Build(script.get(), {7, u"div", 2});
  EXPECT_EQ(d->Finalize(), u"");
  EXPECT_EQ(d->Typ(), fvtInt);
  auto i64 = Build(script.get(), {Variant(int64_t(7)), u"/", 2});
  EXPECT_EQ(i64->Finalize(), u"");
  EXPECT_EQ(i64->Typ(), fvtFloat);
  // The first misfit's position is reported.
  auto s = Build(script.get(), {u"'a", u"-", u"'b"}, {}, u"3:4");
  // The last argument of Build is the position that Finalize hands back when operand types do not
  // fit, here a minus between two strings and then a not on a string.
  EXPECT_EQ(s->Finalize(), u"3:4");
  auto n = Build(script.get(), {u"not", u"'a"}, {}, u"5:6");
  EXPECT_EQ(n->Finalize(), u"5:6");
}

TEST(ScriptExpressionRules, InPlaceAssignments) {
  auto script = NewTypedScript();
  TsxVariable x(u"x", fvtInt, u"Integer");
  TsxVariable s(u"s", fvtString, u"String");
  struct Case {
    TsxVariable* target;
    std::initializer_list<Variant> tokens;
    const char16_t* op;
  };
  // The operator is the one that can be applied directly to the target, and a blank means there is
  // no such form. An integer 1 + x may be swapped to x + 1, but 1 - x and 2 / x may not, nor may
  // 'a' + s, since joining strings depends on order. div has no in-place form even with x on the
  // left.
  const Case cases[] = {
      {&x, {u"x", u"+", 1}, u"+"}, {&x, {1, u"+", u"x"}, u"+"}, {&x, {u"x", u"-", 1}, u"-"},
      {&x, {1, u"-", u"x"}, u" "}, {&x, {u"x", u"*", 2}, u"*"}, {&x, {2, u"*", u"x"}, u"*"},
      {&x, {u"x", u"/", 2}, u"/"}, {&x, {2, u"/", u"x"}, u" "},  {&x, {u"x", u"div", 2}, u" "},
      {&s, {u"s", u"+", u"'a"}, u"+"}, {&s, {u"'a", u"+", u"s"}, u" "},
  };
  for (const Case& c : cases) {
    auto e = Build(script.get(), c.tokens, {&x, &s});
    ASSERT_EQ(e->Finalize(), u"");
    std::unique_ptr<TsxDesignator> target(VarDesignator(script.get(), c.target));
    EXPECT_EQ(e->Optimize(target.get()), c.op) << "case " << (&c - cases);
  }
  x.SetValue(5);
  auto e = Build(script.get(), {u"x", u"+", 1}, {&x});
  e->Finalize();
  std::unique_ptr<TsxDesignator> target(VarDesignator(script.get(), &x));
  EXPECT_EQ(e->Optimize(target.get()), u"+");
  // Optimize has reduced the tree to the operand that remains: with x = 5 the value is now 1, not
  // 6. Whoever calls Optimize must then apply the returned operator to the target.
  EXPECT_TRUE(e->GetValue() == Variant(1));
}

TEST(ScriptExpressionRules, InScansRanges) {
  auto script = NewTypedScript();
  struct Case {
    Variant array;
    Integer value;
    bool in;
  };
  // A Null between two elements makes them the ends of an inclusive range. {0, 1, Null, 5}
  // therefore means 0 and 1..5, which contains 4, while {5, 1, Null} holds just the single values
  // 5 and 1.
  const Case cases[] = {
      {VarArrayOf({1, Variant::Null(), 5}), 3, true},
      {VarArrayOf({1, Variant::Null(), 5}), 5, true},
      {VarArrayOf({1, Variant::Null(), 5}), 6, false},
      {VarArrayOf({0, 1, Variant::Null(), 5}), 4, true},
      {VarArrayOf({5, 1, Variant::Null()}), 3, false},  // a marker at the end opens no range
      {VarArrayOf({}), 0, false},
      {VarArrayOf({7}), 7, true},
  };
  for (const Case& c : cases) {
    auto e = Build(script.get(), {c.value, u"in", c.array});
    e->Finalize();
    EXPECT_TRUE(e->GetValue() == Variant(c.in)) << "case " << (&c - cases);
  }
}

TEST(ScriptExpressionRules, SetMasks) {
  // Compares element by element, so the results must come in the listed order as well as in a
  // zero-based array of the same size.
  auto same = [](const Variant& a, std::vector<Integer> b) {
    if (!a.IsArray()) return false;
    if (VarArrayHighBound(a, 1) - VarArrayLowBound(a, 1) + 1 != static_cast<Integer>(b.size())) return false;
    for (size_t i = 0; i < b.size(); ++i)
      if (!(VarArrayGet(a, {static_cast<Integer>(i)}) == Variant(b[i]))) return false;
    return VarArrayLowBound(a, 1) == 0;
  };
  EXPECT_TRUE(same(CFxSetOperations::Union(VarArrayOf({1, 40}), VarArrayOf({2})), {1, 2}));
  // A plain number is taken as a mask: 3 has bits 0 and 1 set, which gives ordinals 0 and 1 beside
  // the 4 from the array.
  EXPECT_TRUE(same(CFxSetOperations::Union(Variant(3), VarArrayOf({4})), {0, 1, 4}));
  EXPECT_TRUE(same(CFxSetOperations::Difference(VarArrayOf({1, 2, 3}), VarArrayOf({2})), {1, 3}));
  // Ordinal 31 must survive, and the result comes out ascending although the second operand lists
  // 31 first.
  EXPECT_TRUE(same(CFxSetOperations::Intersection(VarArrayOf({1, 2, 31}), VarArrayOf({31, 2})), {2, 31}));
  // Ordinals outside any mask are dropped without harm.
  EXPECT_TRUE(same(CFxSetOperations::Union(VarArrayOf({100, -5, 64, 3}), VarArrayOf({})), {3}));
  EXPECT_TRUE(CFxSetOperations::Same(VarArrayOf({3, 1}), VarArrayOf({1, 3})) == Variant(true));
}

}  // namespace
