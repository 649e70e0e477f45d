// Location paths, filter expressions and predicates compared with a small reference
// evaluator over random documents: random paths of steps on every element axis, each
// with random predicates (numbers, last(), position() arithmetic, strings, variables,
// node sets), absolute and relative starts and parenthesised filters followed by
// more steps. Fixed seed; the seed, the document and the expression are printed on a
// mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/nx/nrtl/XPathTestSupport.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "nx/nrtl/xpath/uRtlXPathResults.h"

namespace xpath_paths_reference {

// Node 0 is the document, then the elements in document order.
struct RefNode {
  int parent;
  char name;  // 'a' or 'b'; '/' for the document
  bool hasX;
  std::vector<int> kids;
};

struct RefDoc {
  std::vector<RefNode> n{{-1, '/', false, {}}};
  std::string xml;
  void Add(std::mt19937& rng, int parent, int depth) {
    int id = int(n.size());
    char name = rng() % 2 ? 'a' : 'b';
    bool hasX = rng() % 3 == 0;
    n.push_back({parent, name, hasX, {}});
    n[size_t(parent)].kids.push_back(id);
    xml += std::string("<") + name + " id=\"" + std::to_string(id) + "\"" + (hasX ? " x=\"1\"" : "") + ">";
    int kids = depth > 4 ? 0 : int(rng() % 4);
    for (int k = 0; k < kids; ++k) Add(rng, id, depth + 1);
    xml += std::string("</") + name + ">";
  }
  bool IsAnc(int a, int m) const {
    for (int p = n[size_t(m)].parent; p >= 0; p = n[size_t(p)].parent)
      if (p == a) return true;
    return false;
  }
};

enum Axis { kChild, kDesc, kDescSelf, kSelf, kParent, kAnc, kAncSelf, kFollSib, kPrecSib, kFoll, kPrec, kAxes };
const char* const kAxisName[] = {"child",    "descendant",        "descendant-or-self", "self",
                                 "parent",   "ancestor",          "ancestor-or-self",   "following-sibling",
                                 "preceding-sibling", "following", "preceding"};
bool Reverse(int a) { return a == kParent || a == kAnc || a == kAncSelf || a == kPrecSib || a == kPrec; }

struct Pred;
struct Path;
struct Step {
  int axis;
  char test;  // 'a', 'b', '*', 'n' (node())
  std::vector<Pred> preds;
};
// A path: relative (from the context), absolute ("/"), or a parenthesised path with
// predicates, then steps.
struct Path {
  enum Start { kRelative, kRoot, kFilter } start;
  std::shared_ptr<Path> inner;  // kFilter
  std::vector<Pred> filterPreds;
  std::vector<Step> steps;
};
struct Pred {
  // kNum: the number k; kHalfSum: 0.5 + 0.5; kLast: last(); kLastMinus: last() - 1;
  // kPosPlus: position() + 1; kPosGt: position() > k; kStrLit: 'k' (or '' for k < 0);
  // kStringFn: string(k); kVarN: $n (the number 2); kVarS: $s (a string); kPath: a
  // relative path as a boolean; kAttrX: @x; kNot: not(path).
  enum Kind { kNum, kHalfSum, kLast, kLastMinus, kPosPlus, kPosGt, kStrLit, kStringFn, kVarN, kVarS, kPath, kAttrX, kNot, kKinds } kind;
  int k = 0;
  std::shared_ptr<Path> path;
};

struct Gen {
  std::mt19937& rng;
  int R(int m) { return int(rng() % uint32_t(m)); }
  Step MakeStep(int depth) {
    Step s{R(kAxes), "ab*n"[R(4)], {}};
    int np = R(3) == 0 ? 2 : R(2);
    for (int i = 0; i < np; ++i) s.preds.push_back(MakePred(depth));
    return s;
  }
  Pred MakePred(int depth) {
    Pred p{Pred::Kind(R(Pred::kKinds)), R(5) - 1, nullptr};
    if ((p.kind == Pred::kPath || p.kind == Pred::kNot) ) {
      if (depth > 1) p.kind = Pred::kNum;
      else {
        p.path = std::make_shared<Path>();
        p.path->start = Path::kRelative;
        p.path->steps.push_back(MakeStep(depth + 1));
      }
    }
    return p;
  }
  std::shared_ptr<Path> MakePath(int depth) {
    auto p = std::make_shared<Path>();
    int s = R(depth > 0 ? 2 : 3);
    p->start = Path::Start(s);
    if (p->start == Path::kFilter) {
      p->inner = MakePath(depth + 1);
      int np = 1 + R(2);
      for (int i = 0; i < np; ++i) p->filterPreds.push_back(MakePred(depth + 1));
    }
    // A bare "/" stands only at the start of an expression or after "|", not in parentheses.
    int steps = R(3) + (p->start != Path::kFilter ? 1 : 0);
    for (int i = 0; i < steps; ++i) p->steps.push_back(MakeStep(depth));
    return p;
  }
};

std::string Text(const Path& p);
std::string Text(const Pred& p) {
  switch (p.kind) {
    case Pred::kNum: return std::to_string(p.k);
    case Pred::kHalfSum: return "0.5 + 0.5";
    case Pred::kLast: return "last()";
    case Pred::kLastMinus: return "last() - 1";
    case Pred::kPosPlus: return "position() + 1";
    case Pred::kPosGt: return "position() > " + std::to_string(p.k);
    case Pred::kStrLit: return p.k < 0 ? "''" : "'" + std::to_string(p.k) + "'";
    case Pred::kStringFn: return "string(" + std::to_string(p.k) + ")";
    case Pred::kVarN: return "$n";
    case Pred::kVarS: return "$s";
    case Pred::kPath: return Text(*p.path);
    case Pred::kAttrX: return "@x";
    case Pred::kNot: return "not(boolean(" + Text(*p.path) + "))";  // arguments are not converted
    default: return "?";
  }
}
std::string Text(const Step& s) {
  std::string r = std::string(kAxisName[s.axis]) + "::" + (s.test == 'n' ? "node()" : std::string(1, s.test));
  for (const Pred& p : s.preds) r += "[" + Text(p) + "]";
  return r;
}
std::string Text(const Path& p) {
  std::string r;
  if (p.start == Path::kRoot) r = "/";
  if (p.start == Path::kFilter) {
    r = "(" + Text(*p.inner) + ")";
    for (const Pred& q : p.filterPreds) r += "[" + Text(q) + "]";
  }
  for (size_t i = 0; i < p.steps.size(); ++i) {
    if (i > 0 || p.start == Path::kFilter) r += "/";
    r += Text(p.steps[i]);
  }
  return r;
}

// The reference, from the rules of location paths and predicates alone.
struct Ref {
  const RefDoc& d;
  bool Match(char test, int m) const {
    if (test == 'n') return true;
    if (m == 0) return false;  // the document is not an element
    return test == '*' || test == d.n[size_t(m)].name;
  }
  // Nodes on the axis from c, in document order.
  std::vector<int> AxisNodes(int axis, int c) const {
    std::vector<int> r;
    int cp = d.n[size_t(c)].parent;
    for (int m = 0; m < int(d.n.size()); ++m) {
      int mp = d.n[size_t(m)].parent;
      bool in = false;
      switch (axis) {
        case kChild: in = mp == c; break;
        case kDesc: in = d.IsAnc(c, m); break;
        case kDescSelf: in = m == c || d.IsAnc(c, m); break;
        case kSelf: in = m == c; break;
        case kParent: in = cp == m; break;
        case kAnc: in = d.IsAnc(m, c); break;
        case kAncSelf: in = m == c || d.IsAnc(m, c); break;
        case kFollSib: in = cp >= 0 && mp == cp && m > c; break;
        case kPrecSib: in = cp >= 0 && mp == cp && m < c; break;
        case kFoll: in = m > c && !d.IsAnc(c, m); break;
        case kPrec: in = m < c && !d.IsAnc(m, c); break;
      }
      if (in) r.push_back(m);
    }
    return r;
  }
  // One predicate over a list in its position order.
  std::vector<int> Filter(const std::vector<int>& in, const Pred& p) const {
    std::vector<int> out;
    int size = int(in.size());
    for (int i = 1; i <= size; ++i) {
      int node = in[size_t(i - 1)];
      bool keep = false;
      switch (p.kind) {
        case Pred::kNum: keep = i == p.k; break;
        case Pred::kHalfSum: keep = i == 1; break;
        case Pred::kLast: keep = i == size; break;
        case Pred::kLastMinus: keep = i == size - 1; break;
        case Pred::kPosPlus: keep = false; break;
        case Pred::kPosGt: keep = i > p.k; break;
        case Pred::kStrLit: keep = p.k >= 0; break;
        case Pred::kStringFn: keep = true; break;
        case Pred::kVarN: keep = i == 2; break;
        case Pred::kVarS: keep = true; break;
        case Pred::kPath: keep = !Eval(*p.path, node).empty(); break;
        case Pred::kAttrX: keep = node != 0 && d.n[size_t(node)].hasX; break;
        case Pred::kNot: keep = Eval(*p.path, node).empty(); break;
        default: break;
      }
      if (keep) out.push_back(node);
    }
    return out;
  }
  std::vector<int> ApplyStep(const std::vector<int>& from, const Step& s) const {
    std::vector<bool> sel(d.n.size());
    for (int c : from) {
      std::vector<int> on;
      for (int m : AxisNodes(s.axis, c))
        if (Match(s.test, m)) on.push_back(m);
      if (Reverse(s.axis)) std::reverse(on.begin(), on.end());  // positions count along the axis
      for (const Pred& p : s.preds) on = Filter(on, p);
      for (int m : on) sel[size_t(m)] = true;
    }
    std::vector<int> r;
    for (int m = 0; m < int(sel.size()); ++m)
      if (sel[size_t(m)]) r.push_back(m);
    return r;
  }
  std::vector<int> Eval(const Path& p, int ctx) const {
    std::vector<int> cur;
    if (p.start == Path::kRelative) cur = {ctx};
    else if (p.start == Path::kRoot) cur = {0};
    else {
      cur = Eval(*p.inner, ctx);  // document order
      for (const Pred& q : p.filterPreds) cur = Filter(cur, q);
    }
    for (const Step& s : p.steps) cur = ApplyStep(cur, s);
    return cur;
  }
};

std::string NodeText(const RefDoc& d, int m) {
  return m == 0 ? "/" : std::string(1, d.n[size_t(m)].name) + "#" + std::to_string(m);
}

TEST(XPathPathsReference, RandomPathsAndPredicatesOverRandomDocuments) {
  constexpr uint32_t kSeed = 0x6179;
  std::mt19937 rng(kSeed);
  Gen g{rng};
  for (int round = 0; round < 20; ++round) {
    RefDoc d;
    d.xml = "<?xml version=\"1.0\"?>";
    d.Add(rng, 0, 0);
    TXPathDoc doc(d.xml);
    doc.impl->OnRequestXPathVariable = [](TXPathExpression*, const String&, const String& name,
                                          TDomXPathCustomResult*& value) {
      if (name == u"n") value = new TDomXPathNumberResult(2);
      if (name == u"s") value = new TDomXPathStringResult(u"s");
    };
    Ref ref{d};
    TXPathExpression x(nullptr);
    for (int e = 0; e < 100; ++e) {
      // An element: the document has no owner document, through which variables are asked.
      int ctx = 1 + g.R(int(d.n.size()) - 1);
      x.SetContextNode(doc.Node(u"//*[@id='" + Utf8ToString(std::to_string(ctx)) + u"']"));
      std::shared_ptr<Path> p = g.MakePath(0);
      if (p->start == Path::kRelative && p->steps.empty()) continue;
      std::string want = "[";
      for (int m : ref.Eval(*p, ctx)) want += (want.size() > 1 ? "," : "") + NodeText(d, m);
      want += "]";
      x.SetExpression(Utf8ToString(Text(*p)));
      ASSERT_EQ(StringToUtf8(XPathValueText(x)), want)
          << "seed " << kSeed << " round " << round << " context " << ctx << " expression " << Text(*p)
          << " document " << d.xml;
    }
  }
}


// Positions at the extremes of a number, values of the wrong type before a step or under
// a predicate, and the errors of variables and extension functions.
TEST(XPathPathsReference, ExtremePositionsAndErrors) {
  TXPathDoc d("<r><a id=\"1\"/><a id=\"2\"/><a id=\"3\"/></r>");
  std::vector<TDomNode*> as;
  for (const char16_t* path : {u"/r/a[1]", u"/r/a[2]", u"/r/a[3]"}) as.push_back(d.Node(path));
  d.impl->OnRequestXPathVariable = [&as](TXPathExpression*, const String&, const String& name,
                                         TDomXPathCustomResult*& value) {
    if (name == u"rev") {  // a node set in reverse document order, as a reverse axis gives it
      auto* set = new TDomXPathNodeSetResult();
      set->SetAxisType(XPATH_REVERSE_AXIS);
      for (auto it = as.rbegin(); it != as.rend(); ++it) set->Add(*it);
      value = set;
    }
    if (name == u"big") value = new TDomXPathNumberResult(4294967298.0);
    if (name == u"wrap") value = new TDomXPathNumberResult(-4294967294.0);
    if (name == u"nan") value = new TDomXPathNumberResult(std::nan(""));
    if (name == u"two") value = new TDomXPathStringResult(u"2");
  };
  // Extension functions get the position and size of the call they answer, and their
  // arguments unevaluated; a function's name in a namespace reaches the hook with it.
  d.impl->OnRequestXPathFunctionResult = [](const String& ns, const String& name, TDomNode* ctx, int pos, int size,
                                            const std::vector<TDomXPathSyntaxNode*>& args,
                                            TDomXPathCustomResult*& value) {
    if (name == u"pos" && args.empty()) value = new TDomXPathNumberResult(pos);
    if (name == u"size" && args.empty()) value = new TDomXPathNumberResult(size);
    if (name == u"arity") value = new TDomXPathNumberResult(double(args.size()));
    if (name == u"ns") value = new TDomXPathStringResult(ns + u"|" + ctx->NodeName());
  };
  const char16_t* const cases[][2] = {
      {u"a[pos()]", u"[a#1,a#2,a#3]"},
      {u"a[size()]", u"[a#3]"},
      {u"a[size() - 1]", u"[a#2]"},
      {u"a[arity(1, 'x', a)]", u"[a#3]"},
      {u"ns()", u"s:|r"},
      {u"a[4294967297]", u"[]"},
      {u"a[4294967298]", u"[]"},
      {u"a[2147483649]", u"[]"},
      {u"a[-4294967295]", u"[]"},
      {u"a[18446744073709551617]", u"[]"},
      {u"a[99999999999999999999999999999999999999]", u"[]"},
      {u"a[1 div 0]", u"[]"},
      {u"a[-1 div 0]", u"[]"},
      {u"a[0 div 0]", u"[]"},
      {u"a[number('x')]", u"[]"},
      {u"a[1.0000001]", u"[]"},
      {u"a[-0]", u"[]"},
      {u"a[2.0]", u"[a#2]"},
      {u"$rev[1]", u"[a#1]"},  // a filter counts in document order
      {u"$rev[last()]", u"[a#3]"},
      {u"$rev[2][1]", u"[a#2]"},
      {u"$rev/self::a[1]", u"[a#1,a#2,a#3]"},
      {u"count($rev)", u"n:3"},
      {u"a[$big]", u"[]"},
      {u"a[$wrap]", u"[]"},
      {u"a[$nan]", u"[]"},
      {u"a[$two]", u"[a#1,a#2,a#3]"},
      {u"(a)[last()]", u"[a#3]"},
      {u"(a)[3][1]", u"[a#3]"},
      {u"(1)/a", u"ERR:XPath type error."},
      {u"'a'/a", u"ERR:XPath type error."},
      {u"(1)[1]", u"ERR:XPath type error."},
      {u"('a')[1]", u"ERR:XPath type error."},
      {u"$two/a", u"ERR:XPath type error."},
      {u"$x", u"ERR:No binding for variable $x provided."},
      {u"$\u00E4", u"ERR:No binding for variable $\u00E4 provided."},
      {u"$p:x", u"ERR:Namespace URI of prefix 'p' not found."},
      {u"q:f()", u"ERR:Namespace URI of prefix 'q' not found."},
      {u"f()", u"ERR:Unknown function name."},
      {u"Count(a)", u"ERR:Unknown function name."},
  };
  TXPathExpression x(nullptr);
  x.SetContextNode(d.Node(u"/r"));
  for (auto& c : cases) {
    x.SetExpression(c[0]);
    EXPECT_EQ(StringToUtf8(XPathValueText(x)), StringToUtf8(c[1])) << StringToUtf8(c[0]);
  }
  // Without a context node a path has nothing to start from; neither has a variable a
  // hook to ask.
  TXPathExpression none(nullptr);
  for (const char16_t* e : {u"a", u"/", u"//a", u"(//a)[1]"}) {
    none.SetExpression(e);
    EXPECT_EQ(StringToUtf8(XPathValueText(none)), "ERR:XPath type error.") << StringToUtf8(e);
  }
  none.SetExpression(u"$big");
  EXPECT_EQ(StringToUtf8(XPathValueText(none)), "ERR:No binding for variable $big provided.");
  // The document as context node has no owner document: no hook is asked.
  TXPathExpression fromDoc(nullptr);
  fromDoc.SetContextNode(d.doc);
  fromDoc.SetExpression(u"r/a[$big]");
  EXPECT_EQ(StringToUtf8(XPathValueText(fromDoc)), "ERR:No binding for variable $big provided.");
  none.SetExpression(u"'abc'");
  EXPECT_EQ(StringToUtf8(XPathValueText(none)), "s:abc");
  none.SetExpression(u"(1)");
  EXPECT_EQ(StringToUtf8(XPathValueText(none)), "n:1");
}

}  // namespace xpath_paths_reference
