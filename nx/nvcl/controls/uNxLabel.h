// The label that forms place. Besides a caption and the field binding of TNCLCustLabel it can
// show a report expression evaluated over the current business object of its data source:
// with Expression set the label holds an expression link (TNxDBExpressionLink) instead of a
// field link, and keeps the data source when it changes between the two. The evaluator is
// made on first need and reads its report data from a channel that the label opens in the
// report-channel service of its object space's application context; the channel is dropped
// when the label goes. Evaluation errors are shown as the caption ("*****" for data the user
// may not see, else the message), never raised.
//
// Without an object space (neither OnGetObjectSpace nor the label or its data source yields
// one) the label shows an empty caption and makes no evaluator and no channel.
//
// Note: the headless label of nx/ncl is ::TNxLabel; this one is nx_nvcl::TNxLabel.
#pragma once

#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/controls/uNCLLabel.h"

#include <memory>

namespace nx_nvcl {

// The dataset link of a label bound to an expression: a visual control's link.
class TNxDBExpressionLink : public TNxDataLink {
 public:
  TNxDBExpressionLink() { SetVisualControl(true); }
};

class TNxLabel : public TNCLLabel {
 public:
  explicit TNxLabel(TComponent* AOwner);
  ~TNxLabel() override;

  const String& Expression() const { return fExpression; }
  // An equal value does nothing; else the link that suits the expression is made and the
  // caption evaluated.
  void SetExpression(const String& AValue);
  // Read when the expression link is made: with True every record change re-evaluates.
  bool EvaluateOnRecordChange() const { return fEvaluateOnRecordChange; }
  void SetEvaluateOnRecordChange(bool AValue) { fEvaluateOnRecordChange = AValue; }
  // Asked first for the object space (with Sender nil).
  TNxOnGetObjectSpaceEvent OnGetObjectSpace;

  // Clears the expression, then binds the field.
  void SetDataField(const String& AValue) override;
  // Recomputes the caption from the expression now.
  virtual void Evaluate();

  // The evaluator, nil until an evaluation found a business object and an object space.
  TNxObjectEvaluator* Evaluator() const { return fEvaluator.get(); }

 protected:
  void CreateDataLink() override;
  void DataChange(TObject* ASender) override;
  void DataLinkChanged() override;
  // The object space found on first need (asked again while none is found).
  TIntfPtr<INxObjectSpace> GetObjectSpace();
  // The evaluator with its report channel; nil without an object space.
  TNxObjectEvaluator* GetEvaluator();

 private:
  void DropChannel();

  String fExpression;
  std::unique_ptr<TNxObjectEvaluator> fEvaluator;
  bool fEvaluateOnRecordChange = false;
  TIntfPtr<INxObjectSpace> fObjectSpace;
};

}  // namespace nx_nvcl
