/*
 * Implements the XPath core functions and finds them by name. A function receives its arguments as
 * unevaluated syntax nodes together with the context node, position and size; it checks the
 * argument count first, evaluates the arguments through TCall, and answers with a new value that
 * the caller owns. Where a function demands a type, the argument is not converted: a mismatch
 * raises EXPath_Invalid_Function_Call_Err, and the expression has to convert with string(),
 * number() or boolean(). XPathCoreFunction is the way in from outside and hands out the function
 * pointers of the table at the end.
 */
#include "nx/nrtl/xpath/uRtlXPathFunctions.h"

#include <cmath>
#include <limits>
#include <set>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

namespace {

using TArgs = std::vector<TDomXPathSyntaxNode*>;

// Declared noreturn so that callers can go straight on after a failed test. An exception that
// reaches TXPathExpression::Evaluate becomes false, with this text as LastErrorMessage.
[[noreturn]] void Fail(const String& AText) { throw EXPath_Invalid_Function_Call_Err(AText); }

// Both limits are inclusive; equal limits demand an exact count.
void CheckCount(const char16_t* AName, const TArgs& AArgs, size_t AMin, size_t AMax) {
  if (AArgs.size() < AMin || AArgs.size() > AMax) Fail(u"Arguments mismatch error in " + String(AName) + u"().");
}

void CheckContext(const char16_t* AName, TDomNode* AContext) {
  if (!AContext) Fail(u"Context node not specified for " + String(AName) + u"().");
}

// AType alone decides; AWhat is only the wording for the message. AValue is dereferenced, so it
// must hold a value.
void CheckType(const char16_t* AName, const TDomXPathValue& AValue, TDomXPathResultType AType,
               const char16_t* AWhat) {
  if (AValue->ResultType() != AType)
    Fail(u"Argument mismatch error in " + String(AName) + u"(): Expression does not evaluate to " + AWhat + u".");
}

// Evaluation of the arguments with the call's context.
struct TCall {
  const char16_t* name;
  TDomNode* ctx;
  int pos, size;
  const TArgs& args;
  // Evaluates the argument anew at each call, so callers keep the value rather than ask twice.
  TDomXPathValue Arg(size_t i) const { return XPathEvaluate(args[i], ctx, pos, size); }
  TDomXPathValue NodeSet(size_t i) const {
    TDomXPathValue v = Arg(i);
    CheckType(name, v, XPATH_NODE_SET_TYPE, u"node-set");
    return v;
  }
  // The argument, or a set holding the context node.
  TDomXPathValue NodeSetOrContext() const {
    if (!args.empty()) return NodeSet(0);
    auto r = std::make_unique<TDomXPathNodeSetResult>();
    r->Add(ctx);
    return r;
  }
  // Evaluates every argument first, then tests each to be a string.
  std::vector<String> Strings() const {
    // Holding all the values first means that an argument which fails to evaluate is reported
    // ahead of a type mismatch in an earlier one.
    std::vector<TDomXPathValue> values;
    for (size_t i = 0; i < args.size(); ++i) values.push_back(Arg(i));
    std::vector<String> r;
    for (auto& v : values) {
      CheckType(name, v, XPATH_STRING_TYPE, u"string");
      r.push_back(v->AsWideString());
    }
    return r;
  }
  // The string argument, or the context node's string value.
  String StringOrContext() const {
    // The context node is required only on this path; with an argument given, a null context is
    // not refused here.
    if (args.empty()) {
      CheckContext(name, ctx);
      return ctx->XPathStringValue();
    }
    TDomXPathValue v = Arg(0);
    CheckType(name, v, XPATH_STRING_TYPE, u"string");
    return v->AsWideString();
  }
  double NumberArg(size_t i, const char16_t* AWhat) const {
    TDomXPathValue v = Arg(i);
    CheckType(name, v, XPATH_NUMBER_TYPE, AWhat);
    return v->AsNumber();
  }
};

TDomXPathValue Number(double v) { return std::make_unique<TDomXPathNumberResult>(v); }
TDomXPathValue Str(const String& v) { return std::make_unique<TDomXPathStringResult>(v); }
TDomXPathValue Bool(bool v) { return std::make_unique<TDomXPathBooleanResult>(v); }

#define NX_XPATH_FN(Fn) TDomXPathValue Fn(TDomNode* ctx, int pos, int size, const TArgs& args)

NX_XPATH_FN(FnLast) {
  CheckCount(u"last", args, 0, 0);
  (void)ctx, (void)pos;
  // Context sizes start at 1, so a smaller one means there is no usable context, and last() raises
  // instead of answering 0.
  if (size < 1) Fail(u"Invalid context size.");
  return Number(size);
}

NX_XPATH_FN(FnPosition) {
  CheckCount(u"position", args, 0, 0);
  (void)ctx, (void)size;
  // Positions are 1-based; anything lower is refused in the same way as in last().
  if (pos < 1) Fail(u"Invalid context position.");
  return Number(pos);
}

NX_XPATH_FN(FnCount) {
  CheckCount(u"count", args, 1, 1);
  return Number(TCall{u"count", ctx, pos, size, args}.NodeSet(0)->Length());
}

NX_XPATH_FN(FnId) {
  CheckCount(u"id", args, 1, 1);
  CheckContext(u"id", ctx);
  TDomCustomDocument* doc = ctx->OwnerDocument();
  if (!doc) Fail(u"Context node with no owner document specified for id().");
  TDomXPathValue v = TCall{u"id", ctx, pos, size, args}.Arg(0);
  std::vector<String> texts;
  // A node-set gives one text per node, each split into ids on its own; a value of another type is
  // converted to a single text.
  if (v->ResultType() == XPATH_NODE_SET_TYPE) {
    for (int i = 0; i < v->Length(); ++i) texts.push_back(v->Item(i)->XPathStringValue());
  } else {
    texts.push_back(v->AsWideString());
  }
  // The set drops repeated ids: "b a b" leaves a and b, so each id is looked up once.
  std::set<String> tokens;
  for (const String& t : texts) {
    size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && IsXmlWhiteSpace(t[i])) ++i;
      size_t s = i;
      while (i < t.size() && !IsXmlWhiteSpace(t[i])) ++i;
      // White space at the end of the text leaves s equal to i, and that empty token is skipped.
      if (i > s) tokens.insert(t.substr(s, i - s));
    }
  }
  auto* nsDoc = dynamic_cast<TDomDocumentNS*>(doc);
  // GetElementById is reached through TDomDocumentNS, so another kind of document raises even when
  // there are no tokens.
  if (!nsDoc) throw EInvalidCast(u"Invalid class typecast");
  auto r = std::make_unique<TDomXPathNodeSetResult>();
  for (const String& t : tokens)
    if (TDomElement* e = nsDoc->GetElementById(t)) r->Add(e);
  // The elements were added in the order of the sorted ids, not of the document, hence the sort.
  r->Sort();
  return r;
}

// The node-name functions take their name from the first node; a namespace node is
// read before its set is freed.
template <class F>
String NameOfFirst(const TCall& c, F AName) {
  TDomXPathValue v = c.NodeSetOrContext();
  // Set before Item(0): the argument may come from a reverse axis, such as ancestor::*, while the
  // name wanted is that of the first node in document order.
  v->SetAxisType(XPATH_FORWARD_AXIS);
  TDomNode* n = v->Item(0);
  // An empty node-set has no first node and gives an empty name, not an error.
  return n ? AName(n) : String();
}

NX_XPATH_FN(FnLocalName) {
  CheckCount(u"local-name", args, 0, 1);
  return Str(NameOfFirst(TCall{u"local-name", ctx, pos, size, args}, [](TDomNode* n) {
    // A processing instruction is named by its target, which is its NodeName.
    return n->NodeType() == ntProcessing_Instruction_Node ? n->NodeName() : n->LocalName();
  }));
}

NX_XPATH_FN(FnNamespaceUri) {
  CheckCount(u"namespace-uri", args, 0, 1);
  return Str(NameOfFirst(TCall{u"namespace-uri", ctx, pos, size, args}, [](TDomNode* n) { return n->NamespaceURI(); }));
}

NX_XPATH_FN(FnName) {
  CheckCount(u"name", args, 0, 1);
  return Str(NameOfFirst(TCall{u"name", ctx, pos, size, args}, [](TDomNode* n) { return n->ExpandedName(); }));
}

// Unlike NodeSetOrContext, this accepts an argument of any type, because string() and number()
// exist to convert it.
TDomXPathValue ValueOrContext(const TCall& c) {
  if (!c.args.empty()) return c.Arg(0);
  auto r = std::make_unique<TDomXPathNodeSetResult>();
  r->Add(c.ctx);
  return r;
}

NX_XPATH_FN(FnString) {
  CheckCount(u"string", args, 0, 1);
  return XPathToStringResult(ValueOrContext(TCall{u"string", ctx, pos, size, args}));
}

NX_XPATH_FN(FnNumber) {
  CheckCount(u"number", args, 0, 1);
  return XPathToNumberResult(ValueOrContext(TCall{u"number", ctx, pos, size, args}));
}

NX_XPATH_FN(FnBoolean) {
  CheckCount(u"boolean", args, 1, 1);
  return XPathToBooleanResult(TCall{u"boolean", ctx, pos, size, args}.Arg(0));
}

NX_XPATH_FN(FnConcat) {
  CheckCount(u"concat", args, 2, std::numeric_limits<size_t>::max());
  TCall c{u"concat", ctx, pos, size, args};
  String r;
  // Evaluates and tests one argument at a time, unlike Strings: a wrong type stops the call before
  // later arguments are evaluated.
  for (size_t i = 0; i < args.size(); ++i) {
    TDomXPathValue v = c.Arg(i);
    CheckType(u"concat", v, XPATH_STRING_TYPE, u"string");
    r += v->AsWideString();
  }
  return Str(r);
}

NX_XPATH_FN(FnStartsWith) {
  CheckCount(u"starts-with", args, 2, 2);
  auto s = TCall{u"starts-with", ctx, pos, size, args}.Strings();
  // An empty second string is a prefix of any string, since comparing no units counts as equal.
  return Bool(s[0].size() >= s[1].size() && s[0].compare(0, s[1].size(), s[1]) == 0);
}

NX_XPATH_FN(FnContains) {
  CheckCount(u"contains", args, 2, 2);
  auto s = TCall{u"contains", ctx, pos, size, args}.Strings();
  return Bool(s[1].empty() || s[0].find(s[1]) != String::npos);
}

NX_XPATH_FN(FnSubstringBefore) {
  CheckCount(u"substring-before", args, 2, 2);
  auto s = TCall{u"substring-before", ctx, pos, size, args}.Strings();
  // An empty separator and one that is not found both give an empty string. For "a=b=c" and "=",
  // the first match is at 1 and the answer is "a".
  size_t at = s[1].empty() ? String::npos : s[0].find(s[1]);
  return Str(at == String::npos ? String() : s[0].substr(0, at));
}

NX_XPATH_FN(FnSubstringAfter) {
  CheckCount(u"substring-after", args, 2, 2);
  auto s = TCall{u"substring-after", ctx, pos, size, args}.Strings();
  // An empty separator matches before the first unit, so the whole string follows it. For "a=b=c"
  // and "=", the match at 1 leaves "b=c".
  if (s[1].empty()) return Str(s[0]);
  size_t at = s[0].find(s[1]);
  return Str(at == String::npos ? String() : s[0].substr(at + s[1].size()));
}

// The code units of S from position AFrom (1-based, below 1 counting as 1) up to
// position ATo - 1 (no end: to the end of S).
String Slice(const String& S, double AFrom, double ATo = std::numeric_limits<double>::infinity()) {
  const double len = static_cast<double>(S.size());
  double from = std::max(AFrom, 1.0);
  double to = std::min(ATo, len + 1);
  // Written as a negation so that a NaN bound also ends here. Past this test both bounds lie
  // between 1 and the length plus 1, which keeps the casts in range. For "abcdef" with AFrom -1
  // and ATo 3, from becomes 1, to stays 3, and the result is "ab".
  if (!(to > from)) return {};
  return S.substr(static_cast<size_t>(from) - 1, static_cast<size_t>(to - from));
}

NX_XPATH_FN(FnSubstring) {
  CheckCount(u"substring", args, 2, 3);
  TCall c{u"substring", ctx, pos, size, args};
  TDomXPathValue sv = c.Arg(0);
  TDomXPathValue pv = c.Arg(1);
  CheckType(u"substring", sv, XPATH_STRING_TYPE, u"string");
  CheckType(u"substring", pv, XPATH_NUMBER_TYPE, u"number");
  const String s = sv->AsWideString();
  const double p = pv->AsNumber();
  // Without a length the text runs to the end, so a start at minus infinity takes all of it, while
  // NaN and plus infinity take nothing.
  if (args.size() == 2) {
    if (std::isnan(p) || p == std::numeric_limits<double>::infinity()) return Str(String());
    if (p == -std::numeric_limits<double>::infinity()) return Str(s);
    return Str(Slice(s, XPathRound(p)));
  }
  const double l = c.NumberArg(2, u"number");
  // With a length, an infinite start selects nothing in either direction: minus infinity plus a
  // finite length still ends before position 1.
  if (std::isnan(p) || std::isinf(p) || std::isnan(l)) return Str(String());
  if (l == std::numeric_limits<double>::infinity()) return Str(Slice(s, XPathRound(p)));
  if (l == -std::numeric_limits<double>::infinity()) return Str(String());
  const double first = XPathRound(p);
  // Start and length are rounded separately and then added. For "abcdef", 1.7 and 2.6 they become
  // 2 and 3, the end is 5 and the answer is "bcd"; rounding the sum 4.3 would lose the "d".
  const double end = std::trunc(XPathRound(p) + XPathRound(l));
  return Str(Slice(s, first, end));
}

NX_XPATH_FN(FnStringLength) {
  CheckCount(u"string-length", args, 0, 1);
  // Counted in code units, as Slice counts them, so the answer fits as a position for substring().
  return Number(static_cast<double>(TCall{u"string-length", ctx, pos, size, args}.StringOrContext().size()));
}

NX_XPATH_FN(FnNormalizeSpace) {
  CheckCount(u"normalize-space", args, 0, 1);
  return Str(NormalizeWhiteSpace(TCall{u"normalize-space", ctx, pos, size, args}.StringOrContext()));
}

NX_XPATH_FN(FnTranslate) {
  CheckCount(u"translate", args, 3, 3);
  auto s = TCall{u"translate", ctx, pos, size, args}.Strings();
  String r;
  r.reserve(s[0].size());
  for (char16_t ch : s[0]) {
    // The first occurrence in the second string decides, so a repeat there has no effect. A
    // character whose place lies beyond the third string is dropped: "abca" with "ab" and "x"
    // gives "xcx".
    size_t at = s[1].find(ch);
    if (at == String::npos) r += ch;
    else if (at < s[2].size()) r += s[2][at];
  }
  return Str(r);
}

NX_XPATH_FN(FnNot) {
  CheckCount(u"not", args, 1, 1);
  TDomXPathValue v = TCall{u"not", ctx, pos, size, args}.Arg(0);
  // There is no implicit conversion: not() of a node-set raises, and needs boolean() around its
  // argument.
  CheckType(u"not", v, XPATH_BOOLEAN_TYPE, u"boolean");
  return Bool(!v->AsBoolean());
}

NX_XPATH_FN(FnTrue) {
  CheckCount(u"true", args, 0, 0);
  (void)ctx, (void)pos, (void)size;
  return Bool(true);
}

NX_XPATH_FN(FnFalse) {
  CheckCount(u"false", args, 0, 0);
  (void)ctx, (void)pos, (void)size;
  return Bool(false);
}

// Folds only A to Z; other characters compare as they stand.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

NX_XPATH_FN(FnLang) {
  CheckCount(u"lang", args, 1, 1);
  CheckContext(u"lang", ctx);
  TDomXPathValue v = TCall{u"lang", ctx, pos, size, args}.Arg(0);
  CheckType(u"lang", v, XPATH_STRING_TYPE, u"string");
  const String s = v->AsWideString();
  const String n = ctx->Language();
  // Also keeps n[i] in range in the loop below.
  if (n.size() < s.size()) return Bool(false);
  for (size_t i = 0; i < s.size(); ++i)
    if (AsciiLower(n[i]) != AsciiLower(s[i])) return Bool(false);
  // A match must end where the language does or at a hyphen: "en" accepts "en" and "EN-us" but not
  // "eng". The size test comes first, so n[s.size()] is read only when n is longer.
  return Bool(n.size() == s.size() || n[s.size()] == u'-');
}

NX_XPATH_FN(FnSum) {
  CheckCount(u"sum", args, 1, 1);
  TDomXPathValue v = TCall{u"sum", ctx, pos, size, args}.NodeSet(0);
  // An empty node-set sums to 0; a single NaN among the values makes the total NaN.
  double total = 0;
  for (int i = 0; i < v->Length(); ++i) {
    double x;
    try {
      x = XPathStringToNumber(v->Item(i)->XPathStringValue());
    } catch (const Exception&) {
      // A value that cannot be read counts as NaN, as a text that is no number does.
      x = std::numeric_limits<double>::quiet_NaN();
    }
    total += x;
  }
  return Number(total);
}

NX_XPATH_FN(FnFloor) {
  CheckCount(u"floor", args, 1, 1);
  double x = TCall{u"floor", ctx, pos, size, args}.NumberArg(0, u"a number");
  // Rounds toward minus infinity, so -2.5 gives -3; NaN and the infinities pass through unchanged.
  return Number(std::isnan(x) || std::isinf(x) ? x : std::floor(x));
}

NX_XPATH_FN(FnCeiling) {
  CheckCount(u"ceiling", args, 1, 1);
  double x = TCall{u"ceiling", ctx, pos, size, args}.NumberArg(0, u"a number");
  // Rounds toward plus infinity, so -2.5 gives -2.
  return Number(std::isnan(x) || std::isinf(x) ? x : std::ceil(x));
}

NX_XPATH_FN(FnRound) {
  CheckCount(u"round", args, 1, 1);
  // Shares XPathRound with substring(), so both treat halves alike.
  return Number(XPathRound(TCall{u"round", ctx, pos, size, args}.NumberArg(0, u"a number")));
}

#undef NX_XPATH_FN

struct TCoreFunction {
  const char16_t* name;
  TDomXPathFunction fn;
};
// A function can be called by name only through its row here; names must be unique, as the search
// stops at the first match.
const TCoreFunction kCoreFunctions[] = {
    {u"last", FnLast},
    {u"position", FnPosition},
    {u"count", FnCount},
    {u"id", FnId},
    {u"local-name", FnLocalName},
    {u"namespace-uri", FnNamespaceUri},
    {u"name", FnName},
    {u"string", FnString},
    {u"concat", FnConcat},
    {u"starts-with", FnStartsWith},
    {u"contains", FnContains},
    {u"substring-before", FnSubstringBefore},
    {u"substring-after", FnSubstringAfter},
    {u"substring", FnSubstring},
    {u"string-length", FnStringLength},
    {u"normalize-space", FnNormalizeSpace},
    {u"translate", FnTranslate},
    {u"boolean", FnBoolean},
    {u"not", FnNot},
    {u"true", FnTrue},
    {u"false", FnFalse},
    {u"lang", FnLang},
    {u"number", FnNumber},
    {u"sum", FnSum},
    {u"floor", FnFloor},
    {u"ceiling", FnCeiling},
    {u"round", FnRound},
};

}  // namespace

// Compares the exact name, case included. An unknown name gives nullptr, which the caller must
// test before calling.
TDomXPathFunction XPathCoreFunction(const String& ALocalName) {
  for (const TCoreFunction& f : kCoreFunctions)
    if (ALocalName == f.name) return f.fn;
  return nullptr;
}
