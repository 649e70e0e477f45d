// The compiled XPath expression that everything outside the XPath code evaluates
// through: the expression text, the context node, the parsed syntax tree with its
// validity, and the value of the last evaluation. Evaluate never raises: an invalid
// expression or a failed evaluation answers false and leaves no result (the message
// of the failure is kept in LastErrorMessage).
#pragma once

#include <functional>
#include <memory>

#include "nx/nrtl/base/uRtlDomBase.h"
#include "nx/nrtl/xpath/uRtlXPathSyntax.h"

enum TDomTrinarean : uint8_t { T_UNKNOWN, T_TRUE, T_FALSE };

class TXPathExpression;
// (expression, prefix, namespace name in and out)
using TDomXPathLookupNamespaceURIEvent =
    std::function<void(TXPathExpression* ASender, const String& APrefix, String& ANamespaceURI)>;

class TXPathExpression : public TDomBaseComponent {
 public:
  explicit TXPathExpression(TComponent* AOwner = nullptr);
  ~TXPathExpression() override;

  const String& Expression() const { return FExpression; }
  // A different text clears the parsed tree (the last value stays).
  virtual void SetExpression(const String& AValue);
  TDomNode* ContextNode() const { return FContextNode; }
  // nullptr, or a node of a TDomDocumentXPath tree; else ENot_Supported_Err.
  virtual void SetContextNode(TDomNode* AValue);
  TDomTrinarean IsValid() const { return FIsValid; }
  TDomXPathLookupNamespaceURIEvent OnLookupNamespaceURI;

  // Parses once per text; true when the text is a valid expression.
  virtual bool Prepare();
  // Frees the last value, parses when needed and evaluates; false (and no value) for
  // an invalid text or a failed evaluation.
  virtual bool Evaluate();
  // A value with at least one node.
  virtual bool HasNodeSetResult() const;
  virtual TDomXPathAxisType ResultAxisType() const;
  virtual bool ResultAsBoolean() const;
  virtual double ResultAsNumber() const;  // NaN without a value
  virtual String ResultAsWideString() const;
  virtual TDomNode* ResultNode(int AIndex) const;
  virtual int ResultLength() const;
  // The value of the last evaluation (owned by this object), or nullptr.
  TDomXPathCustomResult* Result() const { return FXPathResult.get(); }
  TDomXPathSyntaxTree* SyntaxTree() const { return FSyntaxTree.get(); }
  // The message of the failure that made the last Evaluate answer false; empty for a
  // syntax error or after a success.
  const String& LastErrorMessage() const { return FLastErrorMessage; }

  // The context node's binding of the prefix, then OnLookupNamespaceURI's answer.
  String LookupNamespaceURI(const String& APrefix);

 private:
  TDomNode* FContextNode = nullptr;
  TDomTrinarean FIsValid = T_UNKNOWN;
  String FExpression;
  std::unique_ptr<TDomXPathSyntaxTree> FSyntaxTree;
  TDomXPathValue FXPathResult;
  String FLastErrorMessage;
};
