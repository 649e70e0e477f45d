// The read-only switch of the controls bound to an object dataset: a control follows what
// the current object lets the user change. The controls themselves are the control
// library's; it tells through its installed rule what a control holds and how it is
// switched.
#include "base/lib/cmpl/uDataset.Internals.h"

#include "platform/classes/TypInfo.h"

#include <mutex>

namespace {

std::mutex gReadOnlyControlsRuleLock;
TNxReadOnlyControlsRule gReadOnlyControlsRule;

TNxReadOnlyControlsRule ReadOnlyControlsRule() {
  std::lock_guard lock(gReadOnlyControlsRuleLock);
  return gReadOnlyControlsRule;
}

// The published property the switch reads.
constexpr const char16_t* cReadOnlyControlsDataField = u"DataField";

}  // namespace

TNxReadOnlyControlsRule SetReadOnlyControlsRule(const TNxReadOnlyControlsRule& ARule) {
  std::lock_guard lock(gReadOnlyControlsRuleLock);
  TNxReadOnlyControlsRule before = gReadOnlyControlsRule;
  gReadOnlyControlsRule = ARule;
  return before;
}

void TNxCustomObjectDataSet::UpdateReadOnlyControlsState(TComponent* AControl) {
  if (!AControl) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  // A class that publishes nothing has no DataField either.
  const PPropInfo dataField = GetPropInfo(AControl, cReadOnlyControlsDataField);
  if (!dataField) return;
  const TNxReadOnlyControlsRule rule = ReadOnlyControlsRule();
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) {
    if (rule.SetReadOnly) rule.SetReadOnly(AControl, true);
    return;
  }
  const String field = Trim(GetStrProp(AControl, dataField));
  if (field.empty()) return;
  const bool readOnly = !object->CanUpdateField(field);
  if (rule.SetReadOnly) rule.SetReadOnly(AControl, readOnly);
}

void TNxCustomObjectDataSet::UpdateReadOnlyControlsState(const std::vector<TComponent*>& AControls) {
  for (TComponent* control : AControls) UpdateReadOnlyControlsState(control);
}

void TNxCustomObjectDataSet::UpdateReadOnlyControlsStateRecursive(TComponent* AControl) {
  if (!AControl) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  const TNxReadOnlyControlsRule rule = ReadOnlyControlsRule();
  std::vector<TComponent*> children;
  const TNxReadOnlyControlKind kind = rule.Walk ? rule.Walk(AControl, children) : TNxReadOnlyControlKind::rckOther;
  for (TComponent* child : children)
    if (child) UpdateReadOnlyControlsStateRecursive(child);
  if (kind != TNxReadOnlyControlKind::rckPageControl) UpdateReadOnlyControlsState(AControl);
}
