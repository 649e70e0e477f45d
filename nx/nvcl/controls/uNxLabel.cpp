/*
 * Shows a report expression, evaluated for the current business object of a data source, as a
 * label's caption. Setting an expression swaps the field link for an expression link, whose events
 * lead to Evaluate; Evaluate fetches the current object, has GetEvaluator build the evaluator on
 * first need and writes the result to the caption. The evaluator's report channel belongs to a
 * service of the application context, so the destructor drops the channel before it frees the
 * evaluator.
 */
#include "nx/nvcl/controls/uNxLabel.h"

#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/cmpl/uDataset.h"
#include "platform/runtime/IntfCast.h"

namespace nx_nvcl {

TNxLabel::TNxLabel(TComponent* AOwner) : TNCLLabel(AOwner) { fEvaluateOnRecordChange = false; }

TNxLabel::~TNxLabel() {
  DropChannel();
  fEvaluator.reset();
  // The link's events call back into this label: the link goes while it is still whole.
  FreeDataLink();
}

void TNxLabel::DropChannel() {
  if (!fEvaluator) return;
  try {
    const TIntfPtr<INxObjectSpace> space = GetObjectSpace();
    const TIntfPtr<INxApplicationContext> context = space ? space->GetAppContext() : nullptr;
    if (const auto channels = Supports<INxReportChannelsACe>(context))
      channels->DropChannel(fEvaluator->ReportChannel());
  } catch (...) {
    // A host that fails while the label goes away leaves its channel to itself.
  }
}

void TNxLabel::SetExpression(const String& AValue) {
  if (AValue == fExpression) return;
  fExpression = AValue;
  CreateDataLink();
  Evaluate();
}

void TNxLabel::SetDataField(const String& AValue) {
  // Cleared directly rather than through SetExpression, so that no evaluation runs and
  // CreateDataLink takes its field branch from here on.
  fExpression.clear();
  TNCLLabel::SetDataField(AValue);
}

void TNxLabel::CreateDataLink() {
  // Fetched before a link is freed, since the source is reached through the link; the last line
  // hands it to the new one.
  TDataSource* source = DataLink() ? DataLink()->DataSource() : nullptr;
  if (!fExpression.empty()) {
    if (IsFieldLink()) FreeDataLink();
    // Already an expression link: nothing changes.
    if (DataLink()) return;
    auto* link = new TNxDBExpressionLink();
    SetDataLink(link);
    link->OnDataSetChanged = [this](TObject* ASender) { DataChange(ASender); };
    link->OnActiveChanged = [this](TObject* ASender) { DataChange(ASender); };
    if (fEvaluateOnRecordChange) link->OnRecordChanged = [this](TObject*, TField*) { Evaluate(); };
  } else {
    if (dynamic_cast<TNxDBExpressionLink*>(DataLink())) FreeDataLink();
    TNCLLabel::CreateDataLink();
  }
  if (source && DataLink()->DataSource() != source) SetDataSource(source);
}

void TNxLabel::DataChange(TObject* ASender) {
  TNCLLabel::DataChange(ASender);
  Evaluate();
}

void TNxLabel::DataLinkChanged() {
  TNCLLabel::DataLinkChanged();
  Evaluate();
}

void TNxLabel::Evaluate() {
  // Without an expression the caption is left as it is, so a plain or field-bound label survives
  // this call; a missing object empties it.
  if (Trim(fExpression).empty() || !IsDataLinkActive()) return;
  TIntfPtr<INxBusinessObject> object;
  if (auto* dataSet = dynamic_cast<TNxCustomObjectDataSet*>(DataSource()->DataSet())) object = dataSet->CurrentObject();
  TNxObjectEvaluator* evaluator = object ? GetEvaluator() : nullptr;
  if (!evaluator) {
    SetCaption(String());
    return;
  }
  String text;
  evaluator->EvalDisplay(object, nullptr, fExpression, String()).ResultString(text);
  SetCaption(text);
}

TIntfPtr<INxObjectSpace> TNxLabel::GetObjectSpace() {
  if (!fObjectSpace) {
    std::vector<TComponent*> components{this};
    if (TDataSource* source = DataSource()) components.push_back(source);
    fObjectSpace = CFxCmplUlvex::FindObjectSpace(OnGetObjectSpace, components);
  }
  return fObjectSpace;
}

TNxObjectEvaluator* TNxLabel::GetEvaluator() {
  if (fEvaluator) return fEvaluator.get();
  const TIntfPtr<INxObjectSpace> space = GetObjectSpace();
  if (!space) return nullptr;
  // The context must offer the report channels (the interface-cast error otherwise).
  const TIntfPtr<INxReportChannelsACe> channels = IntfCast<INxReportChannelsACe>(space->GetAppContext());
  if (!channels) RaiseIntfCastError();
  auto evaluator = std::make_unique<TNxObjectEvaluator>();
  evaluator->SetReportChannel(channels->CreateChannel(space));
  // Stored only once its channel exists, so a failure above leaves the member empty and the next
  // call starts again.
  fEvaluator = std::move(evaluator);
  return fEvaluator.get();
}

}  // namespace nx_nvcl
