// XPath pieces one by one: the tokenizer's disambiguation, the parser's shapes and
// refusals, node-set operations, the expression object's states, the hooks for
// variables and functions, and the limits that keep caller-supplied expressions from
// exhausting the stack or memory.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include <cmath>
#include <iterator>
#include <random>

#include "tests/nx/nrtl/XPathTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

// The message of the exception of class E that f raises, as UTF-8.
template <class E, class F>
std::string MessageOf(F f) {
  return StringToUtf8(nx_test::MessageOf<E>(f));
}

// ---------------------------------------------------------------------------
// Tokenizer

const char* const kTokenNames[] = {
    "(", ")", "[", "]", ".", "..", "@", ",", "::", "NAME", "COMMENT", "TEXT", "PI", "NODE", "and", "or",
    "mod", "div", "*", "/", "|", "+", "-", "=", "!=", "<", "<=", ">", ">=", "FN", "ancestor",
    "ancestor-or-self", "attribute", "child", "descendant", "descendant-or-self", "following",
    "following-sibling", "namespace", "parent", "preceding", "preceding-sibling", "self", "LIT", "NUM", "VAR",
    "END", "INVALID"};

// Writes the tokens as names separated by blanks, each with ":" and its value when it has one:
// "2*3" gives "NUM:2 * NUM:3 END". The walk ends after the end token or the first invalid one; the
// guard of 40 stops a tokenizer that reaches neither, so a table entry must stay shorter than
// that.
std::string Tokens(const char16_t* AExpression) {
  TDomXPathTokenizer t(AExpression, u"1.0");
  std::string r;
  for (int guard = 0; guard < 40; ++guard) {
    TDomXPathTokenType k;
    String v;
    int pos;
    t.Read(k, v, pos);
    if (!r.empty()) r += " ";
    // The token type is used directly as an index, so kTokenNames has to list the names in the
    // order of the enumeration.
    r += kTokenNames[k];
    // An empty value prints no colon, which is why the literal '' appears as plain "LIT".
    if (!v.empty()) r += ":" + StringToUtf8(v);
    if (k == XPATH_END_OF_TEXT_TOKEN || k == XPATH_INVALID_TOKEN) break;
  }
  return r;
}

TEST(XPathTokenizer, DisambiguatesAsXPathSays) {
  // What precedes a token decides its reading. After an operand, "*" multiplies and a name must be
  // an operator, so "a foo b" ends in INVALID while "div div div" is a name, an operator and a
  // name. A name before "(" is a function or node type unless an operator is due, as "or(1)" and
  // "1 or(1)" show. "//" arrives as the seven tokens of its long form.
  const struct {
    const char16_t* expression;
    const char* tokens;
  } cases[] = {
      {u"2*3", "NUM:2 * NUM:3 END"},
      {u"*", "NAME:* END"},
      {u"@*", "@ NAME:* END"},
      {u"a/*", "NAME:a / NAME:* END"},
      {u"(*)", "( NAME:* ) END"},
      {u"a * b", "NAME:a * NAME:b END"},
      {u"div div div", "NAME:div div NAME:div END"},
      {u"a and b", "NAME:a and NAME:b END"},
      {u"a foo b", "NAME:a INVALID:foo"},
      {u"child :: x", "child :: NAME:x END"},
      {u"foo::x", "INVALID:foo"},
      {u"text ()", "TEXT ( ) END"},
      {u"my:text()", "FN:my:text ( ) END"},
      {u"count (x)", "FN:count ( NAME:x ) END"},
      {u"a//b", "NAME:a / descendant-or-self :: NODE ( ) / NAME:b END"},
      {u"//*", "/ descendant-or-self :: NODE ( ) / NAME:* END"},
      {u".5", "NUM:.5 END"},
      {u"5.", "NUM:5. END"},
      {u"..5", ".. NUM:5 END"},
      {u"1.2.3", "NUM:1.2 NUM:.3 END"},
      {u"'abc", "INVALID:abc"},
      {u"\"a'b\"", "LIT:a'b END"},
      {u"''", "LIT END"},
      {u"$ x", "INVALID:$"},
      {u"$p:x", "VAR:p:x END"},
      {u"$p:*", "INVALID:p:*"},
      {u"p:*", "NAME:p:* END"},
      {u"p:", "INVALID:p:"},
      {u"p:1", "INVALID:p:1"},
      {u"a!=b", "NAME:a != NAME:b END"},
      {u"!", "INVALID:!"},
      {u"a<=b>=c<d>e", "NAME:a <= NAME:b >= NAME:c < NAME:d > NAME:e END"},
      {u"processing-instruction('x')", "PI ( LIT:x ) END"},
      {u"#", "INVALID:#"},
      {u"Žltý", "NAME:Žltý END"},
      {u"$p::x", "VAR:p :: NAME:x END"},
      {u"a-b - c", "NAME:a-b - NAME:c END"},
      {u"1-1", "NUM:1 - NUM:1 END"},
      {u"a:b:c", "NAME:a:b INVALID::"},
      {u"a::b", "INVALID:a"},
      {u"mod mod mod", "NAME:mod mod NAME:mod END"},
      {u"or(1)", "FN:or ( NUM:1 ) END"},
      {u"1 or(1)", "NUM:1 or ( NUM:1 ) END"},
      {u"node() * 2", "NODE ( ) * NUM:2 END"},
      {u"$v * 2", "VAR:v * NUM:2 END"},
      {u"'a' * 2", "LIT:a * NUM:2 END"},
      {u". * ..", ". * .. END"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.expression), c.tokens) << StringToUtf8(c.expression);
}

TEST(XPathTokenizer, PositionsLookAheadAndTheEnd) {
  TDomXPathTokenizer t(u" ab + 12", u"1.0");
  // Looking ahead must not consume anything: the Read below still has to deliver "ab".
  EXPECT_TRUE(t.IsFollowing(XPATH_NAME_TEST_TOKEN));
  EXPECT_TRUE(t.IsFollowing(XPATH_NAME_TEST_TOKEN));  // the same cached token
  TDomXPathTokenType k;
  String v;
  int pos;
  t.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_NAME_TEST_TOKEN);
  // The position is the index just past the token. In " ab + 12" the name fills 1 and 2, giving 3;
  // the plus at 4 gives 5; the number ends at the length of the text, 8.
  EXPECT_EQ(pos, 3);
  t.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_PLUS_OPERATOR_TOKEN);
  EXPECT_EQ(pos, 5);
  t.Read(k, v, pos);
  EXPECT_EQ(pos, 8);
  // Reading on after the end is allowed and repeats the end token with position -1.
  for (int i = 0; i < 3; ++i) {
    t.Read(k, v, pos);
    EXPECT_EQ(k, XPATH_END_OF_TEXT_TOKEN);
    EXPECT_EQ(pos, -1);
  }
  t.Reset();
  t.Read(k, v, pos);
  EXPECT_EQ(StringToUtf8(v), "ab");
  // The version is checked in the constructor, so no token has to be read for the error to appear.
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([] { TDomXPathTokenizer bad(u"1", u"2.0"); }),
            "XPath version \"2.0\" not supproted.");
}

// ---------------------------------------------------------------------------
// Parser

// The prepared tree as text: operator classes by name, wrappers left out.
std::string Shape(TDomXPathSyntaxNode* n) {
  // An absent operand shows up in the text as "nil", so a wrongly built tree gives a readable
  // mismatch instead of a crash here.
  if (!n) return "nil";
  while (TDomXPathSyntaxNode* inner = n->PassThrough()) n = inner;
  // Wrappers have been skipped by now. Each binary operator puts its own brackets around its
  // operands, so the text shows the grouping of the tree and not the brackets of the source: "1 +
  // 2 * 3" becomes "(1 + (2 * 3))".
  switch (n->Kind()) {
    case xkNumber: return StringToUtf8(n->Value());
    case xkPlusExpr: return "(" + Shape(n->Left()) + " + " + Shape(n->Right()) + ")";
    case xkMinusExpr: return "(" + Shape(n->Left()) + " - " + Shape(n->Right()) + ")";
    case xkMultiplyExpr: return "(" + Shape(n->Left()) + " * " + Shape(n->Right()) + ")";
    case xkDivExpr: return "(" + Shape(n->Left()) + " div " + Shape(n->Right()) + ")";
    case xkModExpr: return "(" + Shape(n->Left()) + " mod " + Shape(n->Right()) + ")";
    case xkIsEqualExpr: return "(" + Shape(n->Left()) + " = " + Shape(n->Right()) + ")";
    case xkIsNotEqualExpr: return "(" + Shape(n->Left()) + " != " + Shape(n->Right()) + ")";
    case xkLessThanExpr: return "(" + Shape(n->Left()) + " < " + Shape(n->Right()) + ")";
    case xkLessThanOrEqualExpr: return "(" + Shape(n->Left()) + " <= " + Shape(n->Right()) + ")";
    case xkGreaterThanExpr: return "(" + Shape(n->Left()) + " > " + Shape(n->Right()) + ")";
    case xkGreaterThanOrEqualExpr: return "(" + Shape(n->Left()) + " >= " + Shape(n->Right()) + ")";
    case xkOrExpr: return "(" + Shape(n->Left()) + " or " + Shape(n->Right()) + ")";
    case xkAndExpr: return "(" + Shape(n->Left()) + " and " + Shape(n->Right()) + ")";
    case xkUnionExpr:
      // A union node without a right side holds a single path and adds nothing to the grouping, so
      // it prints as that path.
      if (!n->Right()) return Shape(n->Left());
      return "(" + Shape(n->Left()) + " | " + Shape(n->Right()) + ")";
    // The operand of a unary minus hangs on the right; the left side is not used here.
    case xkUnaryExpr: return "-" + Shape(n->Right());
    case xkPathExpr: {
      std::string s = n->Left() ? Shape(n->Left()) : "";
      // The steps form a list linked through Right. The Left of a step is its axis node, which
      // carries the node test on its Left and its predicates as a second list linked through
      // Right. Each predicate keeps its expression on its Left.
      for (TDomXPathSyntaxNode* st = n->Right(); st; st = st->Right()) {
        std::string preds;
        for (TDomXPathSyntaxNode* p = st->Left()->Right(); p; p = p->Right()) preds += "[" + Shape(p->Left()) + "]";
        // The slash goes only between parts, so an absolute path loses its leading one:
        // "/a/b[1]/c" prints as "a/b[1]/c". StepAxes is the helper that tells the two starts
        // apart.
        s += (s.empty() ? "" : "/") + StringToUtf8(st->Left()->Left()->Left()->Value()) + preds;
      }
      return s;
    }
    // A filter expression holds one predicate, on its Right, around the expression on its Left.
    // Several predicates appear as nested filters, and the recursion prints the innermost first,
    // in source order.
    case xkFilterExpr: return Shape(n->Left()) + "[" + Shape(n->Right()->Left()) + "]";
    case xkPrimaryExpr: return Shape(n->Left());
    case xkVariableReference: return "$" + StringToUtf8(n->Value());
    // The bare root prints as nothing, hence the expected "( | )" for "/ | /".
    case xkAbsoluteLocationPath: return "";
    case xkFunctionCall: {
      std::string s = StringToUtf8(n->Value()) + "(";
      auto& args = static_cast<TDomXPathFunctionCall*>(n)->Arguments();
      for (size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + Shape(args[i]);
      return s + ")";
    }
    default: return "?";
  }
}

TEST(XPathParser, GroupsByPrecedenceAndAssociativity) {
  // Two rows are easy to misjudge: "-a|b" negates the whole union because "|" binds tighter than
  // the minus sign, while "-2 * 3" multiplies a negated 2.
  const struct {
    const char16_t* expression;
    const char* shape;
  } cases[] = {
      {u"1 + 2 * 3", "(1 + (2 * 3))"},
      {u"8 - 4 - 2", "((8 - 4) - 2)"},
      {u"a or b and c", "(a or (b and c))"},
      {u"- - 1", "--1"},
      {u"2 - -3", "(2 - -3)"},
      {u"-a|b", "-(a | b)"},
      {u"a[1][2]", "a[1][2]"},
      {u"$v[1][2]", "$v[1][2]"},
      {u"f(a, b)", "f(a,b)"},
      {u"f()", "f()"},
      {u"-1 - 1", "(-1 - 1)"},
      {u"2*-3", "(2 * -3)"},
      {u"-2 * 3", "(-2 * 3)"},
      {u"1 - - 1", "(1 - -1)"},
      {u"a | b | c", "((a | b) | c)"},
      {u"1 or 2 or 3", "((1 or 2) or 3)"},
      {u"1 and 2 or 3 and 4", "((1 and 2) or (3 and 4))"},
      {u"1 * 2 + 3 * 4", "((1 * 2) + (3 * 4))"},
      {u"1 - 2 + 3", "((1 - 2) + 3)"},
  };
  for (const auto& c : cases) {
    TDomXPathSyntaxTree tree(nullptr);
    // The assertion stops the test here because Shape needs the root of a prepared tree.
    ASSERT_TRUE(tree.Prepare(c.expression)) << StringToUtf8(c.expression);
    EXPECT_EQ(Shape(tree.RootExpr()), c.shape) << StringToUtf8(c.expression);
  }
  // Two predicates on a variable are two filter expressions.
  TDomXPathSyntaxTree tree(nullptr);
  ASSERT_TRUE(tree.Prepare(u"$v[1][2]"));
  // The walk goes down the left side to the outermost filter, the one for [2]; its own Left is
  // then the filter for [1].
  TDomXPathSyntaxNode* f = tree.RootExpr();
  while (f->Kind() != xkFilterExpr) f = f->Left();
  ASSERT_EQ(f->Left()->Kind(), xkFilterExpr);
  EXPECT_NE(f->Right(), nullptr);
  EXPECT_NE(f->Left()->Right(), nullptr);
  // The predicate of the inner filter has no successor. This differs from a location step, whose
  // predicates are chained through Right.
  EXPECT_EQ(f->Left()->Right()->Right(), nullptr);
  EXPECT_EQ(f->Left()->Left()->PassThrough()->Kind(), xkPrimaryExpr);
}

TEST(XPathParser, AcceptsAndRefuses) {
  // A path starting with "/" is accepted at the beginning, after "|" and right after an opening
  // parenthesis, including that of a function call. The refused list below has the same kind of
  // path inside a predicate, after "=" and after a comma.
  const char16_t* good[] = {u"child::a[1]", u"@a", u"attribute::a", u".", u"..", u"a//b", u"//a", u"/a/b", u"/",
                            u"/ | a", u"(a|b)/c", u"processing-instruction('x')", u"count(/a)", u"(/a)", u"a | /b"};
  for (const char16_t* e : good) {
    TDomXPathSyntaxTree tree(nullptr);
    EXPECT_TRUE(tree.Prepare(e)) << StringToUtf8(e);
    EXPECT_TRUE(tree.IsPrepared());
  }
  const char16_t* bad[] = {u"",    u" \t ", u"a[/b]", u"x = /y", u"f(a, /b)", u"(1",   u"1)", u"f(1,)",
                           u"a b", u"1 +",  u"/ a /", u"[1]",   u"a[]",      u"f(,1)", u"a::b"};
  for (const char16_t* e : bad) {
    TDomXPathSyntaxTree tree(nullptr);
    EXPECT_FALSE(tree.Prepare(e)) << StringToUtf8(e);
    EXPECT_FALSE(tree.IsPrepared());
    // Nodes built before the error was found must be gone as soon as Prepare returns, not just
    // when the tree is destroyed.
    EXPECT_EQ(tree.OwnedCount(), 0) << "no node of a failed parse is left: " << StringToUtf8(e);
  }
  // A malformed QName in a name test raises out of Prepare.
  TDomXPathSyntaxTree tree(nullptr);
  // Nothing was ever prepared in this tree, and Evaluate reports that by raising instead of
  // returning an empty value.
  EXPECT_EQ(MessageOf<EXPath_Invalid_Expression_Err>([&] { tree.Evaluate(); }), "No valid XPath expression prepared.");
}

// The axis kind of every step of the first path expression of a prepared tree, with
// the number of its predicates: "child", "attribute:1", ...
std::string StepAxes(TDomXPathSyntaxNode* n) {
  // An explicit stack gives a depth-first search. The right child is pushed before the left one,
  // so the left is visited first and the path found is the leftmost among siblings, such as the
  // first operand of a union.
  std::vector<TDomXPathSyntaxNode*> todo{n};
  while (!todo.empty()) {
    TDomXPathSyntaxNode* x = todo.back();
    todo.pop_back();
    if (!x) continue;
    if (x->Kind() == xkPathExpr) {
      // The result begins with "/" for an absolute path, "filter" when the path starts from an
      // expression such as "(a)[1]" or "$v", and nothing for a relative path.
      std::string r = x->Left() ? (x->Left()->Kind() == xkAbsoluteLocationPath ? "/" : "filter") : "";
      for (TDomXPathSyntaxNode* st = x->Right(); st; st = st->Right()) {
        TDomXPathSyntaxNode* axis = st->Left();
        // The index is the distance from xkAxisAncestor, so these names must stay in the order of
        // the axis kinds in the enumeration.
        static const char* const names[] = {
            "ancestor",  "ancestor-or-self",  "attribute", "child",  "descendant", "descendant-or-self",
            "following", "following-sibling", "namespace", "parent", "preceding",  "preceding-sibling",
            "self"};
        // No blank follows a leading "/", which makes "/a/b[1]/c" come out as "/child child:1
        // child".
        r += (r.empty() || r == "/" ? "" : " ") + std::string(names[axis->Kind() - xkAxisAncestor]);
        int preds = 0;
        for (TDomXPathSyntaxNode* p = axis->Right(); p; p = p->Right()) ++preds;
        if (preds) r += ":" + std::to_string(preds);
      }
      return r;
    }
    todo.push_back(x->Right());
    todo.push_back(x->Left());
  }
  // Reached when the tree holds no path expression at all, as for a plain number.
  return "none";
}

// Shapes, axes and refusals of the less common forms: the bare root only at the start
// or after "|", predicates on explicit axes and on "@", the comparison and
// multiplicative levels, node type tests, and texts that reduce to more than one node.
TEST(XPathParser, LessCommonFormsAndRefusals) {
  // Comparison operators associate to the left within their level, and relational ones bind
  // tighter than equality: "a = b != c" groups from the left, but "1 = 2 < 3" compares 1 with the
  // outcome of 2 < 3.
  const struct {
    const char16_t* expression;
    const char* shape;  // nullptr: Prepare answers false
    const char* axes;   // nullptr: not checked
  } cases[] = {
      {u"/ | /", "( | )", nullptr},
      {u"a | /", "(a | )", nullptr},
      {u"(/)", nullptr, nullptr},
      {u"count(/)", nullptr, nullptr},
      {u"/ /", nullptr, nullptr},
      {u"/ = 1", nullptr, nullptr},
      {u"|a", nullptr, nullptr},
      {u"a|", nullptr, nullptr},
      {u"-", nullptr, nullptr},
      {u".[1]", nullptr, nullptr},
      {u"a[1", nullptr, nullptr},
      {u"a]", nullptr, nullptr},
      {u"()", nullptr, nullptr},
      {u"f(1 2)", nullptr, nullptr},
      {u"1 = = 2", nullptr, nullptr},
      {u"processing-instruction('x'", nullptr, nullptr},
      {u"@", nullptr, nullptr},
      {u"a = b != c", "((a = b) != c)", nullptr},
      {u"1 < 2 <= 3 > 4 >= 5", "((((1 < 2) <= 3) > 4) >= 5)", nullptr},
      {u"1 = 2 < 3", "(1 = (2 < 3))", nullptr},
      {u"1 div 2 mod 3 * 4", "(((1 div 2) mod 3) * 4)", nullptr},
      {u"1 + 2 div 3", "(1 + (2 div 3))", nullptr},
      {u"a and b = c", "(a and (b = c))", nullptr},
      {u"(a)[1]/b", "a[1]/b", "filter child"},
      {u"$v/a", "$v/a", "filter child"},
      {u"child::a[1][2]", "a[1][2]", "child:2"},
      {u"@a[1]", "a[1]", "attribute:1"},
      {u"attribute::a[1]/b", "a[1]/b", "attribute:1 child"},
      {u"/a/b[1]/c", "a/b[1]/c", "/child child:1 child"},
      {u"a/..", nullptr, "child parent"},
      {u"../a", nullptr, "parent child"},
      {u"./a", nullptr, "self child"},
      {u"self::node()", nullptr, "self"},
      {u"comment() | text() | node() | processing-instruction()", nullptr, "child"},
      {u"following-sibling::*[last()]", nullptr, "following-sibling:1"},
      {u"f(g(1), (2))", "f(g(1),2)", nullptr},
      {u"-(1)", "-1", nullptr},
  };
  for (const auto& c : cases) {
    TDomXPathSyntaxTree tree(nullptr);
    const bool prepared = tree.Prepare(c.expression);
    // A row expects a refusal only when both texts are null. "a/.." has no shape but does name its
    // axes, so it must prepare.
    EXPECT_EQ(prepared, c.shape != nullptr || c.axes != nullptr) << StringToUtf8(c.expression);
    if (!prepared) continue;
    if (c.shape) EXPECT_EQ(Shape(tree.RootExpr()), c.shape) << StringToUtf8(c.expression);
    if (c.axes) EXPECT_EQ(StepAxes(tree.RootExpr()), c.axes) << StringToUtf8(c.expression);
  }
  // A tree that was prepared and then fails a new text is no longer prepared.
  TDomXPathSyntaxTree tree(nullptr);
  ASSERT_TRUE(tree.Prepare(u"a"));
  // The failed text must also discard the tree of "a"; otherwise the Evaluate below would silently
  // answer for the earlier expression.
  EXPECT_FALSE(tree.Prepare(u"a["));
  EXPECT_FALSE(tree.IsPrepared());
  EXPECT_EQ(MessageOf<EXPath_Invalid_Expression_Err>([&] { tree.Evaluate(); }), "No valid XPath expression prepared.");
}

// Names that are no qualified names either make Prepare answer false or raise the name
// error out of it; either way no node of the parse is left behind.
TEST(XPathParser, MalformedNamesLeaveNothingBehind) {
  const char16_t* texts[] = {u"a:b:c", u"a:", u":a", u"a:1", u"@:a", u"child::a:b:c", u"p:*:x", u"f:g:h()", u"$a:b:c"};
  for (const char16_t* text : texts) {
    TDomXPathSyntaxTree tree(nullptr);
    // Both outcomes are accepted, a false answer or one of the two name errors. An exception of
    // another type is not caught here and fails the test.
    try {
      EXPECT_FALSE(tree.Prepare(text)) << StringToUtf8(text);
    } catch (const EInvalid_Character_Err&) {
    } catch (const ENamespace_Err&) {
    }
    // These checks stand after the try block so that they also cover the case in which Prepare was
    // left by an exception.
    EXPECT_FALSE(tree.IsPrepared()) << StringToUtf8(text);
    EXPECT_EQ(tree.OwnedCount(), 0) << StringToUtf8(text);
  }
}

// The context node is checked before anything else: every kind outside the seven is
// refused, even for a tree that is not prepared; a missing context node is accepted.
TEST(XPathParser, ContextNodeKindsBeforeThePreparedTree) {
  TXPathDoc d("<r xmlns:p='urn:p' a='1'><?pi d?><!--k-->t</r>");
  TDomElement* r = d.doc->DocumentElement();
  // A CDATA section, an entity reference, a document fragment and a document type declaration are
  // the kinds refused as context node.
  TDomNode* refused[] = {TDomCDATASection::Create(d.doc), TDomEntityReference::Create(d.doc, u"e"),
                         TDomDocumentFragment::Create(d.doc), TDomDocumentTypeDecl::Create(d.doc, u"r", u"", u"", u"")};
  for (TDomNode* n : refused) {
    // Without a prepared tree Evaluate would have a second reason to fail. Getting the same
    // message in both rounds shows that the node kind is tested first.
    for (bool prepared : {true, false}) {
      TXPathExpression x(nullptr);
      x.SetContextNode(n);
      if (prepared) {
        x.SetExpression(u"1");
        ASSERT_TRUE(x.Prepare());
      }
      // The call goes to the syntax tree because its errors come out as exceptions; Evaluate of
      // the expression object turns them into a false answer and a stored message.
      EXPECT_EQ(MessageOf<ENot_Supported_Err>([&] { x.SyntaxTree()->Evaluate(); }), "Not supported error.")
          << int(n->NodeType()) << " " << prepared;
    }
  }
  TXPathExpression x(nullptr);
  x.SetExpression(u"1 + 1");
  ASSERT_TRUE(x.Prepare());
  EXPECT_EQ(x.SyntaxTree()->Evaluate()->AsNumber(), 2);  // no context node
  TXPathExpression ns(nullptr);
  ns.SetContextNode(r);
  ns.SetExpression(u"namespace::*");
  ASSERT_TRUE(ns.Evaluate());
  // The element declares only p, but the xml prefix is in scope everywhere, which makes two nodes.
  ASSERT_EQ(ns.ResultLength(), 2);  // xml and p
  ASSERT_EQ(ns.ResultNode(0)->NodeType(), ntXPath_Namespace_Node);
  // The children of r are, in order, the processing instruction, the comment and the text, so
  // walking back from the last child reaches the comment. The final entry belongs to the result
  // held by ns, so ns must stay alive and must not be evaluated again while the list is in use.
  TDomNode* accepted[] = {r,
                          r->GetAttributeNodeNS(String(), u"a"),
                          r->LastChild(),
                          r->LastChild()->PreviousSibling(),
                          r->FirstChild(),
                          d.doc,
                          ns.ResultNode(0)};
  for (TDomNode* n : accepted) {
    ASSERT_NE(n, nullptr);
    x.SetContextNode(n);
    // "1 + 1" does not look at its context, so a value other than 2 or an exception can come only
    // from the check of the node kind.
    EXPECT_EQ(x.SyntaxTree()->Evaluate()->AsNumber(), 2) << int(n->NodeType());
  }
}

TEST(XPathParser, RefusesAContextNodeOfAnotherKindFirst) {
  TXPathDoc d("<r><![CDATA[x]]></r>");
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc->DocumentElement()->FirstChild());
  x.SetExpression(u"1");
  // Prepare has not been called, yet the message concerns the node kind and not the missing
  // expression. The constant "1" needs no context node either, so the refusal does not depend on
  // what the expression uses.
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([&] { x.SyntaxTree()->Evaluate(); }), "Not supported error.");
  EXPECT_FALSE(x.Evaluate());
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "Not supported error.");
}

// ---------------------------------------------------------------------------
// Values and node sets

TEST(XPathValues, ConvertAsTheRulesSay) {
  TDomXPathNodeSetResult empty;
  // An empty set converts to a number by way of its string value: the empty string is no number,
  // so the result is NaN and not 0.
  EXPECT_FALSE(empty.AsBoolean());
  EXPECT_TRUE(std::isnan(empty.AsNumber()));
  EXPECT_EQ(empty.AsWideString(), u"");
  TDomXPathNumberResult nan(std::nan(""));
  EXPECT_FALSE(nan.AsBoolean());
  // Negative zero compares equal to zero and is therefore false as well.
  EXPECT_FALSE(TDomXPathNumberResult(-0.0).AsBoolean());
  EXPECT_EQ(TDomXPathBooleanResult(true).AsNumber(), 1.0);
  EXPECT_EQ(TDomXPathStringResult(u" 12 ").AsNumber(), 12.0);

  auto n = std::make_unique<TDomXPathNumberResult>(1.0);
  TDomXPathCustomResult* raw = n.get();
  // The raw pointer was taken before the move, since n is empty afterwards. A value that already
  // has the wanted type is passed through without a copy.
  EXPECT_EQ(XPathToNumberResult(std::move(n)).get(), raw);  // the same object back
  TDomXPathValue s = XPathToNumberResult(std::make_unique<TDomXPathStringResult>(u"2"));
  EXPECT_EQ(s->ResultType(), XPATH_NUMBER_TYPE);
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([] { XPathToBooleanResult(nullptr); }), "Not supported error.");
}

TEST(XPathValues, NodeSetOrderMergeAndNamespaceCopies) {
  TXPathDoc d("<r xmlns:p='urn:p'><a/><b/><c/></r>");
  TDomNode* a = d.Node(u"/r/a");
  TDomNode* b = d.Node(u"/r/b");
  TDomNode* c = d.Node(u"/r/c");

  // A reverse set holding c, b, a has the string value of a (the first in document order).
  a->AppendChild(TDomText::Create(d.doc))->SetNodeValue(u"A");
  TDomXPathNodeSetResult rev;
  // The axis type is set before the nodes are added, so c, b, a is taken as the set's proper
  // reverse order.
  rev.SetAxisType(XPATH_REVERSE_AXIS);
  for (TDomNode* n : {c, b, a}) rev.Add(n);
  EXPECT_EQ(rev.AsWideString(), u"A");
  // Setting the type the set already has must leave the items alone; an actual change of
  // direction, as in the next call, turns the list around.
  rev.SetAxisType(XPATH_REVERSE_AXIS);
  EXPECT_EQ(rev.Item(0), c);
  rev.SetAxisType(XPATH_FORWARD_AXIS);
  EXPECT_EQ(rev.Item(0), a);

  TDomXPathNodeSetResult ac, only;
  ac.Add(a);
  ac.Add(c);
  only.Add(b);
  // The merge keeps document order and does not append: b has to land between a and c.
  ac.Merge(&only);
  ASSERT_EQ(ac.Length(), 3);
  EXPECT_EQ(ac.Item(1), b);
  // A set merged with itself must neither double its nodes nor lose them while it is source and
  // target at once.
  ac.Merge(&ac);
  EXPECT_EQ(ac.Length(), 3);
  TDomXPathNodeSetResult one, same;
  one.Add(a);
  same.Add(a);
  // A node present in both sets is kept once.
  one.Merge(&same);
  EXPECT_EQ(one.Length(), 1);

  TDomXPathNodeSetResult unsorted;
  for (TDomNode* n : {c, a, b}) unsorted.Add(n);
  unsorted.Sort();
  EXPECT_EQ(unsorted.Item(0), a);
  EXPECT_EQ(unsorted.Item(2), c);

  // The same namespace node added to two sets gives two copies, each freed with its set.
  TDomXPathNodeSetResult s1;
  s1.AddXPathNamespace(static_cast<TDomElement*>(d.doc->DocumentElement()), u"urn:p", u"p");
  TDomNode* ns = s1.Item(0);
  {
    TDomXPathNodeSetResult s2;
    s2.Add(ns);
    // Namespace nodes are owned by their set, so adding one from s1 makes a copy. Sharing the
    // pointer would leave s1 with a dangling item once s2 is destroyed at the end of this block.
    EXPECT_NE(s2.Item(0), ns);
    EXPECT_EQ(s2.Item(0)->NamespaceURI(), u"urn:p");
    EXPECT_EQ(s2.OwnedCount(), 1);
    // Deleting the item also frees the copy behind it, which the owned count shows; it does not
    // wait for the destructor.
    s2.Delete(0);
    EXPECT_EQ(s2.OwnedCount(), 0);
  }
  // With one item, index 1 is the first position past the end.
  EXPECT_THROW(s1.Delete(1), EArgumentOutOfRangeException);
  TDomXPathNodeSetResult copy;
  copy.Assign(&s1);
  EXPECT_EQ(copy.Length(), 1);
  // Assign copies namespace nodes in the same way as Add.
  EXPECT_NE(copy.Item(0), ns);
}

// Numbers as text at the edges of the fixed and the exponent form.
TEST(XPathValues, NumberTextsAtTheEdgesOfTheForms) {
  TDecimalSeparatorGuard point(u'.');
  // The texts carry at most 15 significant digits. 999999999999999 still fits the fixed form, 1e15
  // already needs the exponent, and 9999999999999995 rounds up to 1E16. On the small side 0.0001
  // is written out and 0.00001 is not. Negative zero loses its sign.
  const std::pair<double, const char16_t*> cases[] = {
      {1e15, u"1E15"},
      {999999999999999.0, u"999999999999999"},
      {9999999999999995.0, u"1E16"},
      {-1e-5, u"-1E-5"},
      {1e-4, u"0.0001"},
      {1.5e-4, u"0.00015"},
      {0.00099999999999999995, u"0.001"},
      {123.25, u"123.25"},
      {-0.0, u"0"},
      {5e-324, u"4.94065645841247E-324"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {-std::numeric_limits<double>::infinity(), u"-Infinity"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(StringToUtf8(TDomXPathNumberResult(value).AsWideString()), StringToUtf8(text)) << value;
}

// Merging keeps the receiving set's order in both directions and places attributes after
// their element; subtrees keep the set's order; hostile positions are refused or ignored.
TEST(XPathValues, MergeOrdersSubtreesAndHostilePositions) {
  TXPathDoc d("<r><e x='1' y='2'/><f><g/></f></r>");
  TDomNode* e = d.Node(u"/r/e");
  TDomNode* x = d.Node(u"/r/e/@x");
  TDomNode* y = d.Node(u"/r/e/@y");
  TDomNode* f = d.Node(u"/r/f");
  TDomNode* g = d.Node(u"/r/f/g");
  auto items = [](const TDomXPathNodeSetResult& ASet) {
    std::vector<TDomNode*> r;
    for (int i = 0; i < ASet.Length(); ++i) r.push_back(ASet.Item(i));
    return r;
  };
  {  // reverse receiver, forward argument
    // Document order here is e, x, y, f, g, so the reverse receiver starts as g, e and f has to go
    // between them.
    TDomXPathNodeSetResult rev, other;
    rev.SetAxisType(XPATH_REVERSE_AXIS);
    rev.Add(g);
    rev.Add(e);
    other.Add(f);
    rev.Merge(&other);
    EXPECT_EQ(items(rev), (std::vector<TDomNode*>{g, f, e}));
    // Merging changes the argument too: it takes over the axis type of the receiver. A caller that
    // needs the argument afterwards must expect it turned around.
    EXPECT_EQ(other.AxisType(), XPATH_REVERSE_AXIS);
  }
  {  // attributes come after their element and before what follows it
    TDomXPathNodeSetResult set, attrs;
    set.Add(e);
    set.Add(f);
    attrs.Add(x);
    attrs.Add(y);
    set.Merge(&attrs);
    // Although both attributes come from the other set, they must precede f, because they belong
    // to the earlier element e.
    EXPECT_EQ(items(set), (std::vector<TDomNode*>{e, x, y, f}));
  }
  {  // two attributes of one element have no order: the other one is kept after it
    TDomXPathNodeSetResult set, other;
    set.Add(x);
    other.Add(y);
    other.Add(f);
    set.Merge(&other);
    EXPECT_EQ(items(set), (std::vector<TDomNode*>{x, y, f}));
  }
  {  // an attribute waiting beside its peer goes in before the next later node
    TDomXPathNodeSetResult set, other;
    set.Add(x);
    set.Add(f);
    other.Add(y);
    // y has no defined order against x but does come before f. Placing it needs the comparison
    // with the node after its peer; giving up at x would leave it at the end.
    set.Merge(&other);
    EXPECT_EQ(items(set), (std::vector<TDomNode*>{x, y, f}));
  }
  {  // a subtree in a reverse set stays in reverse document order; nil adds nothing
    TDomXPathNodeSetResult rev;
    rev.SetAxisType(XPATH_REVERSE_AXIS);
    // The subtree of f is f and then g, and the reverse set stores it as g, f.
    rev.AddSubtree(f);
    rev.AddSubtree(nullptr);
    EXPECT_EQ(items(rev), (std::vector<TDomNode*>{g, f}));
    // Sort follows the axis type of the set: for a reverse set it means reverse document order, so
    // nothing moves.
    rev.Sort();
    EXPECT_EQ(items(rev), (std::vector<TDomNode*>{g, f}));
  }
  TDomXPathNodeSetResult set;
  set.Add(e);
  // Item answers null for a bad index while Delete raises. Index 1 equals the length here and gets
  // only the Delete check.
  for (int i : {-1, 1, INT_MAX, INT_MIN}) {
    if (i != 1) EXPECT_EQ(set.Item(i), nullptr) << i;
    EXPECT_THROW(set.Delete(i), EArgumentOutOfRangeException) << i;
  }
  // Position 1 is missing from this list because inserting at the length is legal and appends.
  // Raising and ignoring are both accepted, and the length check after the loop decides.
  for (int i : {-1, 2, INT_MAX, INT_MIN}) {
    try {
      set.Insert(i, f);
    } catch (const Exception&) {
    }
  }
  EXPECT_EQ(set.Length(), 1);  // positions outside 0 to Length insert nothing
  set.Insert(1, f);
  set.Insert(0, g);
  EXPECT_EQ(items(set), (std::vector<TDomNode*>{g, e, f}));
  // Whether assigning a set to itself raises is left open; what counts is that the contents
  // survive, which an Assign that clears first would break.
  try {
    set.Assign(&set);  // itself: not taken as a source
  } catch (const Exception&) {
  }
  EXPECT_EQ(items(set), (std::vector<TDomNode*>{g, e, f}));
}

// "//name[...]" from one node is taken in one walk of the subtree where its predicates
// do not depend on positions. Whatever way it is taken, the nodes and their document
// order are those of the two steps taken one by one: the reference expression reaches
// the child step with a set of many nodes. The fixture nests rows in rows and keeps an
// entity reference whose replacement holds a row (a child of the reference, so in
// //row) with a row of its own (not in //row: the walk does not enter the reference).
TEST(XPathValues, DescendantChildStepsKeepDocumentOrder) {
  TXPathDoc d(
      "<!DOCTYPE r [<!ENTITY e \"<row n='e1' kind='x'><row n='e2'/></row>t\">]>"
      "<r xmlns:p='urn:p'><row n='1' kind='x'><row n='2' kind='x'><amount>1</amount></row><amount>2</amount>"
      "</row>&e;<!--c--><p:row n='3' kind='x'/><row n='4' kind='y'><?pi d?><amount>4</amount>text"
      "<![CDATA[cd]]></row><s><row n='5' kind='x'><amount>5</amount></row></s></r>",
      true);
  // "//row[1]" counts among the children of each parent and so yields several nodes: row 1 under
  // r, row 2 under row 1, row e1 under the entity reference and row 5 under s. Row 4 is the second
  // row of r and turns up for "position() = 2" instead; p:row carries another name and is not
  // counted. "@none = ''" selects nothing, since a missing attribute is an empty set and equals no
  // string.
  const struct {
    const char16_t* context;
    const char16_t* expression;
    const char16_t* reference;
    const char16_t* expected;  // pinned where the order matters most; nullptr: as the reference
  } cases[] = {
      {u"/", u"//row", u"(descendant-or-self::node())/row", u"[row#1,row#2,row#e1,row#4,row#5]"},
      {u"/", u"//row[@kind='x']", u"(descendant-or-self::node())/row[@kind='x']", u"[row#1,row#2,row#e1,row#5]"},
      {u"/", u"//row[@kind='x']/amount", u"(descendant-or-self::node())/row[@kind='x']/amount",
       u"[amount,amount,amount]"},
      {u"/", u"//row[@kind='x']/amount/text()", u"(descendant-or-self::node())/row[@kind='x']/amount/text()",
       u"[t:1,t:2,t:5]"},
      {u"/", u"//row[amount][not(@kind='y')]", u"(descendant-or-self::node())/row[amount][not(@kind='y')]",
       nullptr},
      {u"/", u"//*", u"(descendant-or-self::node())/*", nullptr},
      {u"/", u"//node()", u"(descendant-or-self::node())/node()", nullptr},
      {u"/", u"//text()", u"(descendant-or-self::node())/text()", nullptr},
      {u"/", u"//comment() | //processing-instruction()",
       u"(descendant-or-self::node())/comment() | (descendant-or-self::node())/processing-instruction()", nullptr},
      {u"/", u"//amount[. = '2' or . = '5']", u"(descendant-or-self::node())/amount[. = '2' or . = '5']", nullptr},
      {u"/", u"//row[@kind != 'x']", u"(descendant-or-self::node())/row[@kind != 'x']", u"[row#4]"},
      {u"/", u"//row[((@kind = 'x'))]", u"(descendant-or-self::node())/row[((@kind = 'x'))]", nullptr},
      {u"/", u"//row['x' = @kind]", u"(descendant-or-self::node())/row['x' = @kind]", nullptr},
      {u"/", u"//row[amount = '2']", u"(descendant-or-self::node())/row[amount = '2']", u"[row#1]"},
      {u"/", u"//row[@none = '']", u"(descendant-or-self::node())/row[@none = '']", u"[]"},
      {u"/r", u"//p:row", u"(descendant-or-self::node())/p:row", u"[p:row#3]"},
      {u"/r", u"//p:*", u"(descendant-or-self::node())/p:*", u"[p:row#3]"},
      {u"/r/s", u".//row", u"(descendant-or-self::node())/row", u"[row#5]"},
      // positions and sizes count within each parent's children: step by step
      {u"/", u"//row[1]", u"(descendant-or-self::node())/row[1]", u"[row#1,row#2,row#e1,row#5]"},
      {u"/", u"//row[last()]", u"(descendant-or-self::node())/row[last()]", nullptr},
      {u"/", u"//row[position() = 2]", u"(descendant-or-self::node())/row[position() = 2]", u"[row#4]"},
      {u"/", u"//row[count(amount)]", u"(descendant-or-self::node())/row[count(amount)]", nullptr},
      {u"/", u"//row[(1)]", u"(descendant-or-self::node())/row[(1)]", u"[row#1,row#2,row#e1,row#5]"},
      {u"/", u"//row[@kind='x'][1]", u"(descendant-or-self::node())/row[@kind='x'][1]", nullptr},
      {u"/", u"//row//amount", u"(descendant-or-self::node())/row/descendant-or-self::node()/amount", nullptr},
      {u"/", u"//@n", u"(descendant-or-self::node())/@n", nullptr},
  };
  for (const auto& c : cases) {
    // Two separate objects are used with the same context node, so no parsed tree or result passes
    // from one form to the other.
    TXPathExpression fast(nullptr), reference(nullptr);
    fast.SetContextNode(d.Node(c.context));
    reference.SetContextNode(d.Node(c.context));
    fast.SetExpression(c.expression);
    reference.SetExpression(c.reference);
    const std::string got = StringToUtf8(XPathValueText(fast));
    EXPECT_EQ(got, StringToUtf8(XPathValueText(reference))) << StringToUtf8(c.expression);
    // The pinned text catches an error that both forms share, which comparing them with each other
    // would miss.
    if (c.expected) {
      EXPECT_EQ(got, StringToUtf8(c.expected)) << StringToUtf8(c.expression);
    }
  }
}

// The failures of "//name" stay those of its steps: an unbound prefix only once some
// node has children to test, the node-set limit by the set descendant-or-self::node()
// would make (here larger than the result).
TEST(XPathValues, DescendantChildStepsFailAsTheirSteps) {
  TXPathDoc d("<r><a/><b><a/></b></r>");
  TXPathDoc leaf("<r/>");
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  x.SetExpression(u"//q:a");
  EXPECT_FALSE(x.Evaluate());
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "Namespace URI of prefix 'q' not found.");
  // The root of this document has no children, so the name test is not applied to any node and the
  // unbound prefix does no harm.
  x.SetContextNode(leaf.Node(u"/r"));
  x.SetExpression(u".//q:a");
  EXPECT_TRUE(x.Evaluate()) << StringToUtf8(x.LastErrorMessage());
  EXPECT_EQ(x.ResultLength(), 0);

  x.SetContextNode(d.doc);
  x.SetExpression(u"//a");
  // The five nodes are the document, r, the first a, b and the a inside b. The result would be
  // just two nodes, so a limit of 4 fails only if the intermediate set is what gets counted. The
  // call returns the former limit for restoring.
  const int saved = SetXPathNodeSetLimit(4);  // descendant-or-self::node() holds five nodes
  const bool ok = x.Evaluate();
  const String message = x.LastErrorMessage();
  // Two errors are possible here, the unbound prefix and the limit. The expected message is that
  // of the limit, because the first step has to be complete before a name is tested.
  x.SetExpression(u"//q:a");
  const bool unbound = x.Evaluate();
  const String unboundMessage = x.LastErrorMessage();
  // The outcomes were stored first so that the old limit is back before the checks and before the
  // last evaluation, which needs room for the full set.
  SetXPathNodeSetLimit(saved);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StringToUtf8(message), "XPath node set too large.");
  EXPECT_FALSE(unbound);
  EXPECT_EQ(StringToUtf8(unboundMessage), "XPath node set too large.");
  x.SetExpression(u"//a");
  EXPECT_TRUE(x.Evaluate());
  EXPECT_EQ(x.ResultLength(), 2);
}

// ---------------------------------------------------------------------------
// The expression object

TEST(XPathExpressionObject, StatesAndResults) {
  TXPathDoc d("<r><a>1</a><a>2</a></r>");
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  // An empty text does not parse. The accessors below must still answer after that, with NaN, null
  // and the forward axis.
  EXPECT_FALSE(x.Evaluate());  // empty text
  EXPECT_EQ(x.IsValid(), T_FALSE);
  EXPECT_TRUE(std::isnan(x.ResultAsNumber()));
  EXPECT_EQ(x.ResultNode(0), nullptr);
  EXPECT_EQ(x.ResultAxisType(), XPATH_FORWARD_AXIS);

  x.SetExpression(u"count(//x)");
  // A new text has not been parsed yet, so its validity is unknown until Prepare or Evaluate runs.
  EXPECT_EQ(x.IsValid(), T_UNKNOWN);
  EXPECT_TRUE(x.Evaluate());
  EXPECT_FALSE(x.HasNodeSetResult());
  EXPECT_EQ(x.ResultAsNumber(), 0.0);

  // Parsed once: a second evaluation and setting the same text keep the tree.
  TDomXPathExpr* root = x.SyntaxTree()->RootExpr();
  x.SetExpression(u"count(//x)");
  EXPECT_TRUE(x.Evaluate());
  EXPECT_EQ(x.SyntaxTree()->RootExpr(), root);
  // A parsed tree does not depend on the context node, so changing the node must not discard it.
  x.SetContextNode(d.Node(u"/r/a"));
  EXPECT_TRUE(x.Evaluate());
  EXPECT_EQ(x.SyntaxTree()->RootExpr(), root);

  // A failure clears the previous value.
  x.SetExpression(u"//a");
  EXPECT_TRUE(x.Evaluate());
  EXPECT_TRUE(x.HasNodeSetResult());
  EXPECT_EQ(x.ResultLength(), 2);
  // This text parses; the failure comes during evaluation. The two nodes found by "//a" must not
  // remain readable as if they belonged to it.
  x.SetExpression(u"undefined()");
  EXPECT_FALSE(x.Evaluate());
  EXPECT_EQ(x.Result(), nullptr);
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "Unknown function name.");

  // A node of a plain document is refused and the old context stays.
  TDomDocument plain(d.impl.get());
  auto* e = TDomElement::Create(&plain, u"e");
  plain.AppendChild(e);
  TDomNode* before = x.ContextNode();
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([&] { x.SetContextNode(e); }), "Not supported error.");
  EXPECT_EQ(x.ContextNode(), before);
  // Null is accepted as context node. The lack of one shows only when a path needs a starting
  // point.
  x.SetContextNode(nullptr);
  x.SetExpression(u"a");
  EXPECT_FALSE(x.Evaluate());  // a relative path needs a context node
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "XPath type error.");
}

TEST(XPathExpressionObject, PrefixesFromTheLookupEvent) {
  TXPathDoc d("<r><x xmlns='urn:u'/><x/></r>");
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  x.SetExpression(u"count(//p:x)");
  EXPECT_FALSE(x.Evaluate());
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "Namespace URI of prefix 'p' not found.");
  // The text is not set again: the prefix is resolved during evaluation, so the parsed tree can be
  // used with the new hook as it is.
  x.OnLookupNamespaceURI = [](TXPathExpression*, const String& APrefix, String& AUri) {
    if (APrefix == u"p") AUri = u"urn:u";
  };
  EXPECT_TRUE(x.Evaluate());
  // Both elements are called x, but only the first is in urn:u.
  EXPECT_EQ(x.ResultAsNumber(), 1.0);
  // No candidate node: the unbound prefix is not even looked at.
  x.OnLookupNamespaceURI = nullptr;
  // The x elements have no children, so nothing is compared with q:y and the missing hook goes
  // unnoticed.
  x.SetExpression(u"count(/r/x/q:y)");
  EXPECT_TRUE(x.Evaluate());
}

TEST(XPathExpressionObject, VariablesAndFunctionsFromTheImplementation) {
  TXPathDoc d("<r><a>1</a><a>2</a></r>");
  String askedNs, askedName;
  d.impl->OnRequestXPathVariable = [&](TXPathExpression*, const String& ns, const String& name,
                                       TDomXPathCustomResult*& value) {
    askedNs = ns;
    askedName = name;
    // For another name the value stays null, and that is how the evaluator learns that the
    // variable has no binding.
    if (name == u"two") value = new TDomXPathNumberResult(2);
  };
  d.impl->OnRequestXPathFunctionResult = [](const String&, const String& name, TDomNode* ctx, int, int,
                                            const std::vector<TDomXPathSyntaxNode*>& args,
                                            TDomXPathCustomResult*& value) {
    // Returning without a value leaves the call unanswered, for a foreign name as well as for a
    // wrong number of arguments.
    if (name != u"twice" || args.size() != 1) return;
    // Arguments arrive as syntax nodes, so the hook evaluates them itself against the context node
    // it was given, here as position 1 of 1.
    TDomXPathValue v = XPathEvaluate(args[0], ctx, 1, 1);
    value = new TDomXPathNumberResult(2 * v->AsNumber());
  };
  TXPathExpression x(nullptr);
  x.SetContextNode(d.Node(u"/r"));
  // A number as predicate means a position, so $two selects the second a, whose text is 2.
  x.SetExpression(u"a[$two]");
  ASSERT_TRUE(x.Evaluate());
  EXPECT_EQ(x.ResultAsWideString(), u"2");
  EXPECT_EQ(askedName, u"two");
  EXPECT_EQ(askedNs, u"");
  x.SetExpression(u"twice(3) + twice(a[1])");
  ASSERT_TRUE(x.Evaluate());
  // The first call gives 6 and the second doubles the text of a[1], 1, to 2.
  EXPECT_EQ(x.ResultAsNumber(), 8.0);
  x.SetExpression(u"$three");
  EXPECT_FALSE(x.Evaluate());
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "No binding for variable $three provided.");
}

TEST(XPathExpressionObject, CoreFunctionsByExactName) {
  // The lookup is case-sensitive, and upper-case, a function of later XPath versions, is not among
  // the core functions.
  EXPECT_NE(XPathCoreFunction(u"count"), nullptr);
  EXPECT_EQ(XPathCoreFunction(u"Count"), nullptr);
  EXPECT_EQ(XPathCoreFunction(u"upper-case"), nullptr);
  TDomXPathFunction last = XPathCoreFunction(u"last");
  // Called directly, the functions check their own part of the context: last refuses a size of 0
  // and position, below, a position of 0, since both count from 1.
  EXPECT_EQ(MessageOf<EXPath_Invalid_Function_Call_Err>([&] { last(nullptr, 1, 0, {}); }), "Invalid context size.");
  TDomXPathFunction position = XPathCoreFunction(u"position");
  EXPECT_EQ(MessageOf<EXPath_Invalid_Function_Call_Err>([&] { position(nullptr, 0, 1, {}); }),
            "Invalid context position.");
  TDomXPathSyntaxTree tree(nullptr);
  TDomXPathFunctionCall call(&tree);
  // A prefixed name does not reach the core function, even when its local part matches one.
  call.SetFunctionName(u"p:count");
  EXPECT_EQ(call.XPathFunction(), nullptr);
  call.SetFunctionName(u"count");
  EXPECT_NE(call.XPathFunction(), nullptr);
}

TEST(XPathExpressionObject, NodeShortcuts) {
  TXPathDoc d("<r xmlns:p='urn:p'><a>1</a><a>2</a></r>");
  TDomNode* r = d.Node(u"/r");
  TDecimalSeparatorGuard point(u'.');
  // Comparing a node set with a string is true as soon as one node matches; here the second a
  // does.
  EXPECT_TRUE(r->EvaluateToBoolean(u"a = '2'"));
  EXPECT_EQ(r->EvaluateToNumber(u"sum(a) div 2"), 1.5);
  EXPECT_EQ(r->EvaluateToWideString(u"sum(a) div 2"), u"1.5");
  EXPECT_EQ(r->EvaluateToNode(u"a[2]"), r->LastChild());
  EXPECT_EQ(r->EvaluateToNode(u"a[3]"), nullptr);
  EXPECT_EQ(r->EvaluateToNode(u"namespace::*"), nullptr);  // a namespace node dies with the value
  // The shortcuts do not raise. A text that cannot be parsed gives false, and an unknown function
  // gives NaN below.
  EXPECT_FALSE(r->EvaluateToBoolean(u"a["));
  EXPECT_TRUE(std::isnan(r->EvaluateToNumber(u"nosuch()")));
}

// A declaration written with references binds the characters they stand for: the
// elements, the namespace axis and the prefixes of name tests agree on the name.
TEST(XPathAxes, NamespaceNamesOfDeclarationsWithReferences) {
  TXPathDoc d("<r xmlns:p='urn:a&amp;b' xmlns='&#x75;'><p:e/></r>");
  TDomNode* r = d.Node(u"/*");
  EXPECT_EQ(r->NamespaceURI(), u"u");
  EXPECT_EQ(r->LookupNamespaceURI(u"p"), u"urn:a&b");
  EXPECT_EQ(r->EvaluateToWideString(u"string(namespace::*[local-name() = 'p'])"), u"urn:a&b");
  // string() takes the first node of the axis, and that is expected to be the default declaration
  // although p is written before it.
  EXPECT_EQ(r->EvaluateToWideString(u"string(namespace::*)"), u"u");
  EXPECT_EQ(r->EvaluateToNumber(u"count(p:e)"), 1);
  EXPECT_EQ(r->EvaluateToWideString(u"namespace-uri(p:e)"), u"urn:a&b");
}

// ---------------------------------------------------------------------------
// Limits

String Repeat(const char16_t* s, int n) {
  String r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(XPathLimits, DeepNestingFailsCleanly) {
  TXPathDoc d("<a><a><a/></a></a>");
  const int deep = 100000;
  // Each case recurses through a different part of the parser or the evaluation, so each needs its
  // own bound. Without one, 100000 levels could exhaust the stack and end the whole test run. The
  // two cases of 2000 levels aim at the evaluation and must give the same message.
  const struct {
    const char* what;
    String expression;
  } cases[] = {
      {"parentheses", Repeat(u"(", deep) + u"1" + Repeat(u")", deep)},
      {"negations", Repeat(u"-", deep) + u"1"},
      {"function calls", Repeat(u"string(", deep) + u"'x'" + Repeat(u")", deep)},
      {"predicates", u"a" + Repeat(u"[a", deep) + Repeat(u"]", deep)},
      {"parentheses past the evaluation limit", Repeat(u"(", 2000) + u"1" + Repeat(u")", 2000)},
      {"calls past the evaluation limit", Repeat(u"not(", 2000) + u"true()" + Repeat(u")", 2000)},
  };
  for (const auto& c : cases) {
    TXPathExpression x(nullptr);
    x.SetContextNode(d.doc);
    x.SetExpression(c.expression);
    EXPECT_FALSE(x.Evaluate()) << c.what;
    EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "XPath expression nested too deeply.") << c.what;
  }
}

// Prepare and Evaluate raise nothing for any text; a text that does not parse, nesting
// too deep among them, leaves the expression invalid, and every failure leaves no result.
TEST(XPathLimits, RandomTextsNeverRaiseAndFailuresLeaveNoResult) {
  TXPathDoc d("<a b='1'><a>2</a><c/></a>");
  constexpr unsigned kSeed = 6180;
  std::mt19937 rng(kSeed);
  const char16_t* const pieces[] = {u"(",  u")",     u"a",     u"/",         u"//",    u"[",    u"]",
                                    u"@",  u"*",     u"1",     u"'x'",       u"count(", u"not(", u"string(",
                                    u" or ", u" and ", u"+",   u"-",         u"|",     u"..",   u".",
                                    u"$v", u"p:x",   u"=",     u",",         u".5",    u"\"",  u"::",
                                    u"child::", u"text()", u"b", u" div ", u"<",     u"!=",   u"position()"};
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  for (int i = 0; i < 3000; ++i) {
    String text;
    // Sixty of the 3000 texts take this branch. The random pieces are appended to the deep text as
    // well.
    if (i % 50 == 0)  // now and then a text nested far beyond any limit
      text = Repeat(rng() % 2 ? u"(" : u"-", 20000 + int(rng() % 100)) + u"1";
    int n = int(rng() % 12);
    for (int k = 0; k < n; ++k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << " text " << i << ": "
                                    << StringToUtf8(text.substr(0, 60)));
    x.SetExpression(text);
    bool prepared = false;
    EXPECT_NO_THROW(prepared = x.Prepare());
    EXPECT_EQ(x.IsValid(), prepared ? T_TRUE : T_FALSE);
    // Starting from the opposite value means that a second Prepare that raises cannot pass the
    // comparison by accident.
    bool again = !prepared;
    EXPECT_NO_THROW(again = x.Prepare());
    EXPECT_EQ(again, prepared);
    bool ok = false;
    EXPECT_NO_THROW(ok = x.Evaluate());
    if (!prepared) EXPECT_FALSE(ok);
    if (!ok) {
      // A failed text must not show the result of an earlier one, since the same object is used
      // for all of them.
      EXPECT_EQ(x.Result(), nullptr);
      EXPECT_EQ(x.ResultLength(), 0);
    }
  }
  // The deep text's reason stays readable after the failed Prepare.
  x.SetExpression(Repeat(u"(", 20000) + u"1" + Repeat(u")", 20000));
  EXPECT_FALSE(x.Prepare());
  EXPECT_EQ(x.IsValid(), T_FALSE);
  EXPECT_EQ(StringToUtf8(x.LastErrorMessage()), "XPath expression nested too deeply.");
}

TEST(XPathLimits, NestingBelowTheLimitsAndLongChainsWork) {
  TXPathDoc d("<a><a><a/></a></a>");
  TDecimalSeparatorGuard point(u'.');
  // The lower entries are long but not deep: operators of one level and the steps of a path form
  // chains of up to 20000 links that must not count as nesting. The even number of minus signs and
  // of not() calls cancels out. 1 less ten thousand ones is -9999, and the union of the same node
  // with itself still counts 1.
  const struct {
    String expression;
    const char* expected;
  } cases[] = {
      {Repeat(u"(", 900) + u"1" + Repeat(u")", 900), "1"},
      {Repeat(u"not(", 400) + u"true()" + Repeat(u")", 400), "true"},
      {Repeat(u"- ", 3000) + u"1", "1"},
      {u"0" + Repeat(u" + 1", 20000), "20000"},
      {u"1" + Repeat(u" * 1", 10000) + Repeat(u" - 1", 10000), "-9999"},
      {u"count(/a" + Repeat(u" | /a", 20000) + u")", "1"},
      {u"false()" + Repeat(u" or false()", 20000) + u" or true()", "true"},
      {u"/" + Repeat(u"a/", 2) + u"a" + Repeat(u"/.", 20000), "[a]"},
  };
  for (const auto& c : cases) {
    TXPathExpression x(nullptr);
    x.SetContextNode(d.doc);
    x.SetExpression(c.expression);
    String got = XPathValueText(x);
    // The value text begins with a type mark such as "n:", which is cut off here. A node set like
    // "[a]" has no colon and is compared whole.
    EXPECT_EQ(StringToUtf8(got.substr(got.find(u':') == String::npos ? 0 : got.find(u':') + 1)), c.expected)
        << StringToUtf8(c.expression.substr(0, 40));
  }
}

TEST(XPathLimits, HugeNodeSetsFailCleanly) {
  TXPathDoc d("<r><a/><a/><a/><a/><a/><a/></r>");
  // The limit is one below the six a elements. It is put back before the checks, and the last
  // evaluation then succeeds with the same object.
  int saved = SetXPathNodeSetLimit(5);
  TXPathExpression x(nullptr);
  x.SetContextNode(d.doc);
  x.SetExpression(u"count(//a)");
  bool ok = x.Evaluate();
  String message = x.LastErrorMessage();
  // Four nodes would pass the predicate, but the limit applies to what the axis collects before
  // any predicate is tried.
  x.SetExpression(u"count(/r/a[position() < 5])");
  bool small = x.Evaluate();
  SetXPathNodeSetLimit(saved);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StringToUtf8(message), "XPath node set too large.");
  EXPECT_FALSE(small);  // the child axis of r alone holds six nodes
  x.SetExpression(u"count(//a)");
  EXPECT_TRUE(x.Evaluate());
  EXPECT_EQ(x.ResultAsNumber(), 6.0);
}

}  // namespace

namespace {

// The look-ahead takes an expansion token; Reset drops the rest of an expansion; an
// empty expression is at its end at once.
TEST(XPathTokenizer, LookAheadAndResetInsideAnExpansion) {
  // look-ahead across the expansion, and after the end
  TDomXPathTokenizer t(u"a//b", u"1.0");
  TDomXPathTokenType k;
  String v;
  int pos;
  t.Read(k, v, pos);
  t.Read(k, v, pos);
  // The slash just read was the first token of the expanded "//", so the look-ahead must come from
  // the pending expansion and not from the text, where b is next. The following Read then returns
  // the same token.
  EXPECT_TRUE(t.IsFollowing(XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN));
  t.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN);
  t.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_DOUBLE_COLON_TOKEN);
  // The expansion still holds its node test here. If Reset kept it, the next token would be NODE
  // and not the name a.
  t.Reset();  // the expansion is dropped
  t.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_NAME_TEST_TOKEN);
  EXPECT_EQ(StringToUtf8(v), "a");
  t.Read(k, v, pos);
  t.Read(k, v, pos);
  // After the reset "//" is expanded afresh from its first token.
  EXPECT_EQ(k, XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN);
  TDomXPathTokenizer e(u"", u"1.0");
  EXPECT_TRUE(e.IsFollowing(XPATH_END_OF_TEXT_TOKEN));
  EXPECT_FALSE(e.IsFollowing(XPATH_INVALID_TOKEN));
  e.Read(k, v, pos);
  EXPECT_EQ(k, XPATH_END_OF_TEXT_TOKEN);
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([] { TDomXPathTokenizer bad(u"1", u""); }), "XPath version \"\" not supproted.");
  // The version is compared as text, not as a number, so "1.00" is refused although its value
  // equals 1.0.
  EXPECT_EQ(MessageOf<ENot_Supported_Err>([] { TDomXPathTokenizer bad(u"1", u"1.00"); }),
            "XPath version \"1.00\" not supproted.");
}
}  // namespace
