/*
 * Works out what a data-bound component may show or edit from its data link, the dataset behind it
 * and the component's owner. Optional abilities are looked up at run time through interfaces, so a
 * dataset without data protection allows every field. The enabled switch is read and set only
 * while IsDataLinkActive holds, whereas the read-only pair needs just a data source but insists on
 * a field link.
 */
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "platform/runtime/SysUtils.h"

namespace {
TIntfPtr<INxFieldDataLinkAccess> FieldLink(TDataLink* ALink) { return SupportsObject<INxFieldDataLinkAccess>(ALink); }

// The link as a field data link: nil stays nil, any other link is an invalid cast.
TDataLink* AsFieldLink(TDataLink* ALink) {
  if (ALink && !FieldLink(ALink)) throw EInvalidCast(u"Invalid class typecast");
  return ALink;
}
}  // namespace

bool TComponentHelper::FieldNameAccessible(TDataSet* ADataSet, const String& AFieldName,
                                           const String& AObjectLinkField) {
  TIntfPtr<INxDatasetDataProtection> protection = SupportsObject<INxDatasetDataProtection>(ADataSet);
  return !protection || protection->Accessible(AFieldName, AObjectLinkField);
}

bool TComponentHelper::FieldObjectAccessible(TDataSet* ADataSet, TField* AField) {
  TIntfPtr<INxDatasetDataProtection> protection = SupportsObject<INxDatasetDataProtection>(ADataSet);
  return !protection || protection->AccessibleByField(AField);
}

bool TComponentHelper::HasDataSource(TDataLink* ALink) { return ALink && ALink->DataSource(); }

bool TComponentHelper::IsDataLinkActive(TDataLink* ALink) {
  // A field link needs a data source, a field name and a dataset to count as active; any other
  // link needs only the data source. HasDataSource goes first because the last test follows that
  // pointer.
  if (auto field = FieldLink(ALink))
    return HasDataSource(ALink) && !field->GetDataLinkFieldName().empty() && ALink->DataSource()->DataSet();
  return HasDataSource(ALink);
}

bool TComponentHelper::GetDataLinkEnabled(TDataLink* ALink) {
  if (!IsDataLinkActive(ALink)) return false;
  auto link = SupportsObject<INxDataSetDataLink>(ALink);
  return link && link->GetEnabled();
}

void TComponentHelper::SetDataLinkEnabled(TDataLink* ALink, bool AValue) {
  if (!IsDataLinkActive(ALink)) return;
  if (auto link = SupportsObject<INxDataSetDataLink>(ALink)) link->SetEnabled(AValue);
}

bool TComponentHelper::GetDataLinkReadOnly(TDataLink* ALink, bool ADefault) {
  TDataLink* link = AsFieldLink(ALink);
  // A nil link or one without a data source gives ADefault; a link of another kind has already
  // raised EInvalidCast.
  return HasDataSource(link) ? link->ReadOnly() : ADefault;
}

void TComponentHelper::SetDataLinkReadOnly(TDataLink* ALink, bool AValue) {
  TDataLink* link = AsFieldLink(ALink);
  if (HasDataSource(link)) link->SetReadOnly(AValue);
}

bool TComponentHelper::FieldAccessible(TDataLink* ALink) {
  auto field = FieldLink(ALink);
  // A link not yet bound to an actual field has nothing to protect and counts as accessible. The
  // order matters, since each test guards the pointers used after it.
  if (!field || !HasDataSource(ALink) || !ALink->DataSource()->DataSet() || !field->GetDataLinkField()) return true;
  return FieldObjectAccessible(ALink->DataSource()->DataSet(), field->GetDataLinkField());
}

bool TComponentHelper::IsOwnText(const TComponent* AComponent, TDataLink* ALink, const String& AText) {
  if (IsDataLinkActive(ALink) || AText.empty()) return false;
  // CompareText ignores case: for a component named Edit1 the text "EDIT1" is not its own text,
  // while "Edit 1" is.
  return CompareText(AText, AComponent->Name()) != 0;
}

TIntfPtr<INxApplicationContext> TComponentHelper::GetAppContext(const TComponent* AComponent) {
  if (AComponent)
    if (auto owner = SupportsObject<INxAppContext>(AComponent->Owner())) return owner->GetAppContext();
  return RootAppContext();
}

namespace {
// Opens the component's protected design switch.
struct TDesignAccess : TComponent {
  using TComponent::SetDesigning;
};
}  // namespace

// The using-declaration makes the protected method nameable, yet the pointer still belongs to
// TComponent, so it can be called on a component of another class without a cast.
void TComponentHelper::SetDesigning(TComponent* AComponent, bool AValue, bool ASetChildren) {
  (AComponent->*(&TDesignAccess::SetDesigning))(AValue, ASetChildren);
}
