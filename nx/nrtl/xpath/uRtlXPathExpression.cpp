/*
 * Ties an expression text to its parsed tree and to the value of the last evaluation. A new text
 * only clears the tree and marks its validity unknown; the parse waits for Prepare, which Evaluate
 * calls itself. The Result accessors read the value Evaluate left and, when there is none, answer
 * false, NaN, an empty string, nullptr or 0. The EvaluateTo shortcuts of TDomNode run the whole
 * sequence on a temporary expression and copy the answer out before it dies.
 */
#include "nx/nrtl/xpath/uRtlXPathExpression.h"

#include <cmath>
#include <limits>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "platform/os/DebugOutput.h"

TXPathExpression::TXPathExpression(TComponent* AOwner)
    : TDomBaseComponent(AOwner), FSyntaxTree(std::make_unique<TDomXPathSyntaxTree>(this)) {}

TXPathExpression::~TXPathExpression() {
  FXPathResult.reset();
  FSyntaxTree.reset();
}

void TXPathExpression::SetExpression(const String& AValue) {
  // The same text keeps the tree and the verdict, even a negative one, so setting it again causes
  // no second parse.
  if (AValue == FExpression) return;
  FExpression = AValue;
  FSyntaxTree->Clear();
  FIsValid = T_UNKNOWN;
}

void TXPathExpression::SetContextNode(TDomNode* AValue) {
  // Tested before the assignment, so a refused node leaves the previous context node in place.
  if (AValue && !dynamic_cast<TDomDocumentXPath*>(AValue->RootDocument()))
    throw ENot_Supported_Err(nx_dom_texts::kNotSupported);
  FContextNode = AValue;
}

bool TXPathExpression::Prepare() {
  // The verdict stands until SetExpression brings a different text.
  if (FIsValid != T_UNKNOWN) return FIsValid == T_TRUE;
  bool ok = false;
  try {
    ok = FSyntaxTree->Prepare(FExpression);
  } catch (...) {
    // A text the parser refuses outright (nested too deeply) does not parse either; its
    // reason is kept for whoever asks.
    FLastErrorMessage = ExceptionMessageOf(std::current_exception());
  }
  FIsValid = ok ? T_TRUE : T_FALSE;
  return ok;
}

bool TXPathExpression::Evaluate() {
  // The old value goes before any step that can fail, so a failed run cannot show the answer of an
  // earlier one.
  FXPathResult.reset();
  // Must come before Prepare, which may store a message of its own.
  FLastErrorMessage.clear();
  try {
    bool ok = Prepare();
    if (ok) FXPathResult = FSyntaxTree->Evaluate();
    return ok;
  } catch (...) {
    // Every failure answers false; its text is kept for whoever asks.
    FXPathResult.reset();
    FLastErrorMessage = ExceptionMessageOf(std::current_exception());
    return false;
  }
}

// An empty node-set answers false here, although FXPathResult is set.
bool TXPathExpression::HasNodeSetResult() const { return FXPathResult && FXPathResult->Length() > 0; }

TDomXPathAxisType TXPathExpression::ResultAxisType() const {
  return FXPathResult ? FXPathResult->AxisType() : XPATH_FORWARD_AXIS;
}

bool TXPathExpression::ResultAsBoolean() const { return FXPathResult && FXPathResult->AsBoolean(); }

double TXPathExpression::ResultAsNumber() const {
  return FXPathResult ? FXPathResult->AsNumber() : std::numeric_limits<double>::quiet_NaN();
}

String TXPathExpression::ResultAsWideString() const { return FXPathResult ? FXPathResult->AsWideString() : String(); }

TDomNode* TXPathExpression::ResultNode(int AIndex) const { return FXPathResult ? FXPathResult->Item(AIndex) : nullptr; }

int TXPathExpression::ResultLength() const { return FXPathResult ? FXPathResult->Length() : 0; }

String TXPathExpression::LookupNamespaceURI(const String& APrefix) {
  String ns = FContextNode ? FContextNode->LookupNamespaceURI(APrefix) : String();
  // The handler receives the context node's answer by reference and may keep it or replace it.
  if (OnLookupNamespaceURI) OnLookupNamespaceURI(this, APrefix, ns);
  return ns;
}

// ---------------------------------------------------------------------------
// The XPath shortcuts of the node

namespace {
// Evaluate's answer can be ignored because the accessors have defaults. SetContextNode runs
// outside Evaluate's catch, so ENot_Supported_Err does leave the shortcuts. ARead runs while x is
// alive; what it returns must not depend on x or its value.
template <class R, class F>
R EvaluateWith(TDomNode* ANode, const String& AExpression, F ARead) {
  TXPathExpression x(nullptr);
  x.SetExpression(AExpression);
  x.SetContextNode(ANode);
  x.Evaluate();
  return ARead(x);
}
}  // namespace

bool TDomNode::EvaluateToBoolean(const String& AExpression) {
  return EvaluateWith<bool>(this, AExpression, [](TXPathExpression& x) { return x.ResultAsBoolean(); });
}

double TDomNode::EvaluateToNumber(const String& AExpression) {
  return EvaluateWith<double>(this, AExpression, [](TXPathExpression& x) { return x.ResultAsNumber(); });
}

TDomNode* TDomNode::EvaluateToNode(const String& AExpression) {
  // A namespace node belongs to the value that is freed here: none is handed out.
  return EvaluateWith<TDomNode*>(this, AExpression, [](TXPathExpression& x) -> TDomNode* {
    TDomNode* n = x.ResultNode(0);
    return n && n->NodeType() == ntXPath_Namespace_Node ? nullptr : n;
  });
}

String TDomNode::EvaluateToWideString(const String& AExpression) {
  return EvaluateWith<String>(this, AExpression, [](TXPathExpression& x) { return x.ResultAsWideString(); });
}
