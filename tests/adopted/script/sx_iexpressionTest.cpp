// Expression nodes: grouping by priority, operator values and types, short-circuit,
// sets, "in", "is" and the in-place optimisation of assignments.
#include "adopted/script/sx_iexpression.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_idesignator.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::NewTypedScript;

using nx_script_test::Build;
using nx_script_test::VarDesignator;

// Builds the tokens into an expression and evaluates it once. Among the tokens a leading
// apostrophe marks a text, so u"'ab" is the text ab, while a bare string is an operator or
// bracket. The failure text of Finalize is dropped, so a mix the type check refuses, such as a
// text plus a number, still gets evaluated. The script is declared first and so outlives the
// expression that points to it.
Variant Eval(std::initializer_list<Variant> ATokens) {
  auto script = NewTypedScript();
  auto e = Build(script.get(), ATokens);
  e->Finalize();  // the values do not depend on the type check
  return e->GetValue();
}

TEST(ScriptExpressions, PriorityAndAssociativity) {
  struct Row {
    // Only a view of a backing array, which lives as long as rows because the rows are
    // brace-initialised in place. A Row must not outlive that array.
    std::initializer_list<Variant> tokens;
    int value;
  } rows[] = {
      {{10, u"-", 4, u"-", 3}, 3},                            // (10 - 4) - 3
      {{2, u"+", 3, u"*", 4}, 14},                            // 2 + (3 * 4)
      {{2, u"*", 3, u"+", 4}, 10},
      {{u"(", 2, u"+", 3, u")", u"*", 4}, 20},                // brackets keep their grouping
      {{2, u"*", u"(", 3, u"+", 4, u")", u"-", 1}, 13},
      {{u"unminus", 2, u"*", 3}, -6},
      {{100, u"div", 7, u"mod", 4}, 2},                       // (100 div 7) mod 4
      {{1, u"shl", 4, u"+", 1}, 17},
      {{u"(", u"(", 1, u"+", 2, u")", u")", u"*", 3}, 9},
      {{7, u"-", u"unminus", 2}, 9},
  };
  // Several rows tell groupings apart: 100 div 7 is 14 and 14 mod 4 is 2, where grouping from the
  // right gives 100 div 3 = 33; 1 shl 4 + 1 is 16 + 1, not 1 shl 5 = 32.
  for (const Row& r : rows) EXPECT_EQ(Eval(r.tokens).AsInteger(), r.value);
  // not a and b groups as (not a) and b.
  EXPECT_FALSE(Eval({u"not", true, u"and", false}).AsBoolean());
  // Both groupings give True here. The line above is the one that decides, since not (True and
  // False) would be True.
  EXPECT_TRUE(Eval({u"not", false, u"and", true}).AsBoolean());
}

// Pins the result type as well as the value. On integers and, or, xor and not work bit by bit: 6
// and 3 is 110b and 011b, hence 010b = 2. The remainder takes the sign of the dividend, so -7 mod
// 2 is -1. An operator name matches in any letter case, and strcat adds when its left side is no
// text.
TEST(ScriptExpressions, OperatorValues) {
  struct Row {
    std::initializer_list<Variant> tokens;
    Variant value;
  } rows[] = {
      {{3, u">", 2}, Variant(true)},          {{3, u"<", 2}, Variant(false)},
      {{2, u"<=", 2}, Variant(true)},         {{1, u">=", 2}, Variant(false)},
      {{1, u"<>", 2}, Variant(true)},         {{2, u"=", 2}, Variant(true)},
      {{7, u"/", 2}, Variant(3.5)},           {{7, u"div", 2}, Variant(3)},
      {{-7, u"mod", 2}, Variant(-1)},         {{6, u"and", 3}, Variant(2)},
      {{6, u"or", 3}, Variant(7)},            {{6, u"xor", 3}, Variant(5)},
      {{16, u"shr", 2}, Variant(4)},          {{u"not", 0}, Variant(-1)},
      {{u"'ab", u"+", u"'c"}, Variant(u"abc")}, {{u"'ab", u"strcat", 5}, Variant(u"ab5")},
      {{2, u"STRCAT", 5}, Variant(7)},        {{u"'12", u"+", 1}, Variant(13)},
      // Two Integers read in place follow the integer rules of the variant operators:
      // a result past 32 bits is an Int64.
      {{INT32_MAX, u"+", 1}, Variant(int64_t(INT32_MAX) + 1)},
      {{INT32_MIN, u"-", 1}, Variant(int64_t(INT32_MIN) - 1)},
      {{65536, u"*", 65536}, Variant(int64_t(1) << 32)},
      {{-5, u"-", 3}, Variant(-8)},           {{INT32_MIN, u"<", INT32_MAX}, Variant(true)},
      {{-1, u">=", -1}, Variant(true)},       {{-1, u"<>", -1}, Variant(false)},
  };
  for (const Row& r : rows) {
    Variant v = Eval(r.tokens);
    // The text comparison below cannot see the type: 2147483648 reads the same from an Int64 as
    // from a wider or floating type.
    EXPECT_EQ(v.VarType(), r.value.VarType()) << r.value.AsString().size();
    EXPECT_EQ(v.AsString(), r.value.AsString());
  }
  // The two divisions fail with different exceptions, as "/" is the floating-point one and div the
  // integer one.
  EXPECT_THROW(Eval({1, u"/", 0}), EZeroDivide);
  EXPECT_THROW(Eval({1, u"div", 0}), EDivByZero);
  EXPECT_THROW(Eval({u"'abc", u"-", 1}), EVariantTypeCastError);
}

// Finalize returns an empty string when the operand types fit and the position of the offending
// operator when they do not. Typ is compared only for rows that fit; in the others the type column
// merely labels the failure message.
TEST(ScriptExpressions, FinalizeTypes) {
  auto script = NewTypedScript();
  struct Row {
    std::initializer_list<Variant> tokens;
    TsxVarType type;
    bool fits;
  } rows[] = {
      {{7, u"/", 2}, fvtFloat, true},
      {{7, u"div", 2}, fvtInt, true},
      {{int64_t(7), u"*", 2.0}, fvtFloat, true},
      {{1, u"<", 2}, fvtBool, true},
      {{u"'a", u"-", u"'b"}, fvtString, false},
      {{u"not", u"'a"}, fvtString, false},
      {{true, u"+", true}, fvtBool, false},
      {{true, u"and", 1}, fvtBool, false},
      {{u"'a", u"+", 1}, fvtString, false},
  };
  for (const Row& r : rows) {
    // The failure names the position current when the operator was added.
    auto e = Build(script.get(), r.tokens, {}, u"3:9");
    String failed = e->Finalize();
    EXPECT_EQ(failed.empty(), r.fits) << int(r.type);
    if (r.fits) {
      EXPECT_EQ(e->Typ(), r.type);
    } else {
      EXPECT_EQ(failed, u"3:9");
    }
  }
  // Two class operands may be compared.
  TsxHostClass thing{u"TThing", nullptr, nullptr};
  script->AddClass(&thing, String());
  TsxVariable a(u"A", fvtClass, u"TThing"), b(u"B", fvtClass, u"TThing");
  auto cmp = Build(script.get(), {u"A", u"=", u"B"}, {&a, &b});
  EXPECT_EQ(cmp->Finalize(), u"");
  EXPECT_EQ(cmp->Typ(), fvtBool);
  // Classes may be compared but not added. No position was passed to Build, so the test asks only
  // for some failure text.
  auto plus = Build(script.get(), {u"A", u"+", u"B"}, {&a, &b});
  EXPECT_NE(plus->Finalize(), u"");
}

// Counts reads of the right operand through its read hook. The hook returns the stored value
// unchanged, so counting does not alter the result.
TEST(ScriptExpressions, AndOrSkipTheRightOperandOfBooleans) {
  auto script = NewTypedScript();
  int reads = 0;
  TsxVariable left(u"L", fvtBool, u"Boolean"), right(u"R", fvtBool, u"Boolean");
  right.SetOnGetVarValue([&](const String&, TsxVarType, const Variant& AOld) {
    ++reads;
    return AOld;
  });
  right.SetValue(Variant(true));
  left.SetValue(Variant(false));
  auto andExpr = Build(script.get(), {u"L", u"and", u"R"}, {&left, &right});
  andExpr->Finalize();
  EXPECT_FALSE(andExpr->GetValue().AsBoolean());
  EXPECT_EQ(reads, 0);
  // With L False the "or" depends on R, which gives the single read. Once L is True the same
  // expression is evaluated again and the count must stay at 1.
  auto orExpr = Build(script.get(), {u"L", u"or", u"R"}, {&left, &right});
  orExpr->Finalize();
  EXPECT_TRUE(orExpr->GetValue().AsBoolean());
  EXPECT_EQ(reads, 1);
  left.SetValue(Variant(true));
  EXPECT_TRUE(orExpr->GetValue().AsBoolean());
  EXPECT_EQ(reads, 1);
}

// A set value has two forms: an array of ordinals, where Null between two elements makes them a
// range, or an integer whose bit n stands for ordinal n. Thus [2, Null, 4] sets bits 2, 3 and 4,
// giving 11100b.
TEST(ScriptExpressions, SetsInAndRanges) {
  EXPECT_EQ(CFxSetOperations::Mask(VarArrayOf({Variant(1), Variant(3)})), 0b1010u);
  EXPECT_EQ(CFxSetOperations::Mask(VarArrayOf({Variant(2), Variant::Null(), Variant(4)})), 0b11100u);
  EXPECT_EQ(CFxSetOperations::Mask(Variant(5)), 5u);
  // 0b100 is a mask and so means ordinal 2, not 4; the union therefore holds 1 and 2.
  Variant u = CFxSetOperations::Union(VarArrayOf({Variant(1), Variant(40)}), Variant(0b100));
  ASSERT_EQ(VarArrayHighBound(u, 1), 1);  // ordinal 40 does not survive
  EXPECT_EQ(VarArrayGet(u, {0}).AsInteger(), 1);
  EXPECT_EQ(VarArrayGet(u, {1}).AsInteger(), 2);
  EXPECT_EQ(VarArrayGet(u, {1}).VarType(), varInteger);
  // The masks 1 and 2 are the sets {0} and {1}, which share nothing. A high bound of -1 is an
  // empty array.
  EXPECT_EQ(VarArrayHighBound(CFxSetOperations::Intersection(Variant(1), Variant(2)), 1), -1);
  Variant d = CFxSetOperations::Difference(Variant(0b111), Variant(0b010));
  EXPECT_EQ(CFxSetOperations::Mask(d), 0b101u);
  EXPECT_TRUE(CFxSetOperations::Same(VarArrayOf({Variant(3), Variant(1)}), Variant(0b1010)).AsBoolean());

  // "in" against an array value with a range marker, and against a set constructor.
  auto script = NewTypedScript();
  TsxVariable arr(u"Arr", fvtVariant, u"Variant"), x(u"X", fvtInt, u"Integer");
  // Reads as 1, 10..20, 30, so 15 is inside while 25 falls between the range and the last element.
  arr.SetValue(VarArrayOf({Variant(1), Variant(10), Variant::Null(), Variant(20), Variant(30)}));
  auto in = Build(script.get(), {u"X", u"in", u"Arr"}, {&x, &arr});
  in->Finalize();
  for (auto [value, inside] : std::vector<std::pair<int, bool>>{{1, true}, {15, true}, {20, true}, {25, false},
                                                                 {30, true}, {5, false}}) {
    x.SetValue(Variant(value));
    EXPECT_EQ(in->GetValue().AsBoolean(), inside) << value;
  }
  // A set held as its bit mask answers membership too; an array whose low bound is above 0
  // is scanned from that bound.
  arr.SetValue(Variant(0b1010));
  // 70 lies past the last bit of the mask and counts as no member.
  for (auto [value, inside] : std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, true}, {70, false}}) {
    x.SetValue(Variant(value));
    EXPECT_EQ(in->GetValue().AsBoolean(), inside) << value;
  }
  // The elements sit at indexes 5 and 6, so the 8 is found only if the scan follows the array's
  // own bounds.
  arr.SetValue(VarArrayOf({Variant(7), Variant(8)}, 5));
  x.SetValue(Variant(8));
  EXPECT_TRUE(in->GetValue().AsBoolean());
  // Assembled by hand, because the set constructor is a node of its own, with an expression for
  // each element.
  auto withSet = std::make_unique<TsxExpression>(script.get());
  withSet->AddDesignator(VarDesignator(script.get(), &x));
  withSet->AddOperator(u"in");
  auto* set = new TsxSetExpression(String(), fvtVariant, String());
  auto three = std::make_unique<TsxExpression>(script.get());
  three->AddConst(Variant(3));
  three->Finalize();
  // The set takes over the element, which was finalized on its own beforehand.
  set->Add(three.release());
  withSet->AddSet(set);
  withSet->Finalize();
  x.SetValue(Variant(3));
  EXPECT_TRUE(withSet->GetValue().AsBoolean());
  x.SetValue(Variant(4));
  EXPECT_FALSE(withSet->GetValue().AsBoolean());
}

TEST(ScriptExpressions, IsNeedsAClassOperand) {
  auto script = NewTypedScript();
  TsxVariable n(u"Count", fvtInt, u"Integer"), cls(u"TThing", fvtClass, u"TThing");
  auto is = Build(script.get(), {u"Count", u"is", u"TThing"}, {&n, &cls});
  // The result is not checked: the refusal asserted here is the one raised on evaluation, and it
  // names the variable.
  is->Finalize();
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { is->GetValue(); }),
            u"Cannot use the \"is\" operator for variable named \"Count\", which is not a class-type.");
  TsxVariable obj(u"O", fvtClass, u"TThing");
  obj.SetValue(Variant(int64_t(0)));
  auto nilIs = Build(script.get(), {u"O", u"is", u"TThing"}, {&obj, &cls});
  EXPECT_EQ(nilIs->Finalize(), u"");
  EXPECT_FALSE(nilIs->GetValue().AsBoolean());  // a nil object is of no class
}

// Optimize recognises x := x op rest. It returns the operator and leaves only the rest in the
// expression, or returns a blank and leaves the expression whole. With x at 10, "X - 2" yields "-"
// and 2, while "2 - X" cannot be turned round and still evaluates to -8.
TEST(ScriptExpressions, OptimizeForInPlaceAssignment) {
  auto script = NewTypedScript();
  TsxVariable x(u"X", fvtInt, u"Integer"), s(u"S", fvtString, u"String"), y(u"Y", fvtInt, u"Integer");
  std::unique_ptr<TsxDesignator> target(VarDesignator(script.get(), &x));
  struct Row {
    std::initializer_list<Variant> tokens;
    const char16_t* op;
    int rest;  // value of what remains (x is 10)
  } rows[] = {{{u"X", u"+", 1}, u"+", 1},  {{1, u"+", u"X"}, u"+", 1}, {{u"X", u"-", 2}, u"-", 2},
              {{2, u"-", u"X"}, u" ", -8}, {{u"X", u"/", 4}, u"/", 4}, {{u"Y", u"*", 3}, u" ", 0}};
  x.SetValue(Variant(10));
  y.SetValue(Variant(0));
  for (const Row& r : rows) {
    // Built anew for each row, since Optimize cuts down the expression it is given.
    auto e = Build(script.get(), r.tokens, {&x, &y});
    e->Finalize();
    EXPECT_EQ(e->Optimize(target.get()), r.op);
    EXPECT_EQ(e->GetValue().AsInteger(), r.rest);
  }
  // For a string variable the reversed form is not rewritten.
  std::unique_ptr<TsxDesignator> text(VarDesignator(script.get(), &s));
  // Joining texts depends on the order: rewriting 'a' + S as an append to S would put the a at the
  // wrong end.
  auto e = Build(script.get(), {u"'a", u"+", u"S"}, {&s});
  e->Finalize();
  EXPECT_EQ(e->Optimize(text.get()), u" ");
  // A single operand is read directly; a designator root makes the expression writable.
  auto single = Build(script.get(), {u"X"}, {&x});
  single->Finalize();
  // For a lone variable the item is the variable itself, not the node around it; for a constant,
  // below, it is the root node.
  EXPECT_EQ(single->SingleItem(), &x);
  EXPECT_FALSE(single->IsReadOnly());
  single->SetValue(Variant(99));
  EXPECT_EQ(x.Value().AsInteger(), 99);
  auto constant = Build(script.get(), {5});
  constant->Finalize();
  EXPECT_EQ(constant->SingleItem(), constant->Root());
  EXPECT_TRUE(constant->IsReadOnly());
}

TEST(ScriptExpressions, MalformedInputIsRefused) {
  auto script = NewTypedScript();
  TsxExpression e(script.get());
  EXPECT_THROW(e.AddOperator(u"**"), Exception);
  e.AddConst(Variant(1));
  // A closing bracket is refused when none was opened.
  EXPECT_THROW(e.AddOperator(u")"), Exception);
  TsxExpression big(script.get());
  big.AddConst(Variant(1));
  EXPECT_THROW(
      {
        for (int i = 0; i < cMaxExpressionNodes; ++i) {
          big.AddOperator(u"+");
          big.AddConst(Variant(1));
        }
      },
      Exception);
  // An expression without nodes is valid: it passes the type check and its value is Null.
  TsxExpression empty(script.get());
  EXPECT_EQ(empty.Finalize(), u"");
  EXPECT_TRUE(empty.GetValue().IsNull());
}

}  // namespace
