/*
 * Finds the context or object space a component works in, tells whether a control lies on a site
 * form, and keeps a user's sorting defaults in the company properties. Both searches ask the
 * caller's event first and then try the components in order through ContextOf, which climbs the
 * parent chain. Loading and saving the defaults share the subkey and the parameter names, so a
 * change to either has to be made for both directions.
 */
#include "base/lib/Core/objects/business/uCmplUlvex.h"

#include "base/lib/Core/data/uParams.h"
#include "platform/data/DB.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

// Both parameter names are stored as they stand, "%s" included; only the subkey
// carries the user.
const char16_t* const cShowFirstDisplayName = u"%s/ShowFirstDisplayName";
const char16_t* const cSortObjectField = u"%s/SortObjectField";

// The context the object offers itself.
TIntfPtr<INxContext> OwnContext(TObject* AObject) {
  // An object that offers the interface but returns no context counts as having none, so the walk
  // goes on past it.
  TIntfPtr<INxContextualObject> contextual = SupportsObject<INxContextualObject>(AObject);
  return contextual ? contextual->GetContext() : nullptr;
}

String SortingSubKey(const TIntfPtr<INxCompanyCache>& ACompany) {
  // For a user ID of U1 the subkey is U1/ShowFirstDisplayName; both settings lie under it, which
  // keeps users of one company apart.
  return Format(cShowFirstDisplayName, {ACompany->GetUserID()});
}

}  // namespace

TIntfPtr<INxContext> CFxCmplUlvex::ContextOf(TComponent* AComponent) {
  // Up the parent chain in a loop: a deep tree of controls costs no stack.
  for (TComponent* c = AComponent; c;) {
    // The nearest answer wins: the component, then its owner, then a data source's data set, and
    // after that the parent. The owner is asked once per step, and its own owners are not climbed.
    if (TIntfPtr<INxContext> context = OwnContext(c)) return context;
    if (TIntfPtr<INxContext> context = OwnContext(c->Owner())) return context;
    if (auto* source = dynamic_cast<TDataSource*>(c)) {
      if (TIntfPtr<INxContext> context = OwnContext(source->DataSet())) return context;
    }
    c = c->HasParent() ? c->GetParentComponent() : nullptr;
  }
  return nullptr;
}

TIntfPtr<INxContext> CFxCmplUlvex::FindContext(const TNxOnGetContextEvent& AEvent,
                                               const std::vector<TComponent*>& AComponents) {
  TIntfPtr<INxContext> result;
  if (AEvent) result = AEvent(nullptr);
  // The loop condition tests result first, so components are left alone once the event or an
  // earlier component has answered.
  for (size_t i = 0; !result && i < AComponents.size(); ++i) result = ContextOf(AComponents[i]);
  return result;
}

TIntfPtr<INxObjectSpace> CFxCmplUlvex::FindObjectSpace(const TNxOnGetObjectSpaceEvent& AEvent,
                                                       const std::vector<TComponent*>& AComponents) {
  if (AEvent)
    if (TIntfPtr<INxObjectSpace> result = AEvent(nullptr)) return result;
  for (TComponent* component : AComponents)
    if (TIntfPtr<INxContext> context = ContextOf(component)) return context->GetObjectSpace();
  return nullptr;
}

bool CFxCmplUlvex::IsControlOnSiteForm(TComponent* AControl) {
  // Each step needs a parent, so a control without one gives false. For a button on a panel on a
  // form without a parent, the owners of the button and the panel are tested, and the loop ends
  // before the form's own owner.
  for (TComponent* c = AControl; c && c->HasParent() && c->GetParentComponent() && c->Owner();
       c = c->GetParentComponent())
    if (SupportsObject<INxSiteForm>(c->Owner())) return true;
  return false;
}

void CFxCmplUlvex::LoadDefaultValueOfSorting(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                             bool& AShowFirstDisplayName, bool& ASorted) {
  if (!AObjectSpace) return;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  // Without company properties the parameters stay empty and the reads below return their
  // defaults, so the caller's variables are still overwritten; a nil object space has already
  // returned above.
  if (TIntfPtr<INxCompanyCache> company = Supports<INxCompanyCache>(AObjectSpace))
    company->LoadPropertiesForCompany(SortingSubKey(company), params.get());
  AShowFirstDisplayName = params->ParamAsBoolean(cShowFirstDisplayName, true);
  ASorted = params->ParamAsBoolean(cSortObjectField, false);
}

void CFxCmplUlvex::SaveDefaultValueOfSorting(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                             bool AShowFirstDisplayName, bool ASorted) {
  TIntfPtr<INxCompanyCache> company = Supports<INxCompanyCache>(AObjectSpace);
  if (!company) return;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  // The names must be the ones LoadDefaultValueOfSorting reads; under another name the stored
  // value would be missed and the default used.
  params->NewFromDataType(dtBoolean, cShowFirstDisplayName)->SetAsBoolean(AShowFirstDisplayName);
  params->NewFromDataType(dtBoolean, cSortObjectField)->SetAsBoolean(ASorted);
  // The parameters belong to this method and are freed on return, after the company has written
  // them.
  company->SavePropertiesForCompany(SortingSubKey(company), params.get());
}
