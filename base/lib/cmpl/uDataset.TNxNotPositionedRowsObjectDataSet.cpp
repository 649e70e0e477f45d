/*
 * Keeps a dataset of dependent rows in step with the header record that owns them. The header
 * arrives through a data link: SetHeaderSource or a change in the link's activity leads to
 * SetHeaderDataSet, which registers this dataset and its two event handlers with the header.
 * Opening fills the collection from the rows of the header's current object, and a new row is
 * added to those same rows unless the base class supplies it. Starting to edit a row puts the
 * header into edit, and posting or cancelling the header first posts or cancels a row still being
 * edited.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Scope.h"

// ---------------------------------------------------------------------------
// The rows dataset

void TNxHeaderDataLink::ActiveChanged() {
  if (fRowsDataSet) fRowsDataSet->HeaderChanged();
  TDataLink::ActiveChanged();
}

const TIntfPtr<INxSimpleIOC>& HeaderDataLinkIOC() {
  static const TIntfPtr<INxSimpleIOC> container = [] {
    TIntfPtr<INxSimpleIOC> ioc = NewSimpleIOC();
    ioc->RegisterType(cNxHeaderDataLinkKey, TIOCFunc([]() -> TIntfPtr<IInterface> {
                        return TIntfPtr<IInterface>(static_cast<INxHeaderDataLink*>(new TNxHeaderDataLink()));
                      }));
    return ioc;
  }();
  return container;
}

TNxNotPositionedRowsObjectDataSet::TNxNotPositionedRowsObjectDataSet(TComponent* AOwner)
    : TNxObjectDataSet(AOwner), fHeaderLink(IntfCast<INxHeaderDataLink>(HeaderDataLinkIOC()->New(cNxHeaderDataLinkKey))) {
  fHeaderLink->SetRowsDataSet(this);
  // Both handlers capture this, so they must be off the header before the dataset is gone. They
  // are kept in fields because RemoveEvent has to get the same two objects that AddEvent got.
  fHandlerOnBeforePost = TIntfPtr<INxDataSetNotifyEventHandler>(
      new TNxDataSetNotifyEventHandler(neBeforePost, true, [this](TDataSet* D) { HeaderBeforePost(D); }));
  fHandlerOnBeforeCancel = TIntfPtr<INxDataSetNotifyEventHandler>(
      new TNxDataSetNotifyEventHandler(neBeforeCancel, true, [this](TDataSet* D) { HeaderBeforeCancel(D); }));
}

void TNxNotPositionedRowsObjectDataSet::BeforeDestruction() {
  // The header is detached explicitly, because clearing the data source would not do it:
  // HeaderChanged acts only while the link is active, and an inactive link leaves the earlier
  // header attached.
  SetHeaderDataSet(nullptr);
  fHeaderLink->SetDataSource(nullptr);
  TNxObjectDataSet::BeforeDestruction();
}

TNxNotPositionedRowsObjectDataSet::~TNxNotPositionedRowsObjectDataSet() {
  if (fHeaderDataSet) SetHeaderDataSet(nullptr);
  // The link may outlive the dataset in another's hands: it forgets the dataset.
  fHeaderLink->SetDataSource(nullptr);
  fHeaderLink->SetRowsDataSet(nullptr);
  fHandlerOnBeforePost = nullptr;
  fHandlerOnBeforeCancel = nullptr;
}

TIntfPtr<INRLSorter> TNxNotPositionedRowsObjectDataSet::CreateSorter() {
  return TIntfPtr<INRLSorter>(static_cast<INRLSorter*>(new TNxSorter(this)));
}

void TNxNotPositionedRowsObjectDataSet::SetHeaderSource(TDataSource* AValue) {
  fHeaderLink->SetDataSource(AValue);
  HeaderChanged();
}

void TNxNotPositionedRowsObjectDataSet::HeaderChanged() {
  if (fHeaderLink->Active()) SetHeaderDataSet(fHeaderLink->GetDataSet());
}

// Detaches the old header completely before attaching the new one, so the dataset is registered
// with one header at most. A dataset that fails the cast leaves no header, just as null does.
// HeaderDatasetBeforeSet gets the old header already detached, HeaderDatasetAfterSet the new one
// fully registered.
void TNxNotPositionedRowsObjectDataSet::SetHeaderDataSet(TDataSet* ADataSet) {
  if (ADataSet == fHeaderDataSet && (ADataSet || !fHeaderDataSet)) return;
  if (TNxCustomObjectDataSet* old = fHeaderDataSet) {
    old->RemoveLinkedDataSet(this);
    old->RemoveEvent(fHandlerOnBeforePost);
    old->RemoveEvent(fHandlerOnBeforeCancel);
    old->RemoveFreeNotification(this);
    fHeaderDataSet = nullptr;
    if (HeaderDatasetBeforeSet) HeaderDatasetBeforeSet(old);
  }
  fHeaderDataSet = dynamic_cast<TNxCustomObjectDataSet*>(ADataSet);
  if (!fHeaderDataSet) return;
  fHeaderDataSet->AddLinkedDataSet(this);
  fHeaderDataSet->AddEvent(fHandlerOnBeforePost);
  fHeaderDataSet->AddEvent(fHandlerOnBeforeCancel);
  fHeaderDataSet->FreeNotification(this);
  if (HeaderDatasetAfterSet) HeaderDatasetAfterSet(fHeaderDataSet);
}

void TNxNotPositionedRowsObjectDataSet::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxObjectDataSet::Notification(AComponent, AOperation);
  // Only the pointer is dropped for a header being freed, so that no later SetHeaderDataSet
  // reaches into the destroyed object.
  if (AOperation == TOperation::opRemove && AComponent == fHeaderDataSet) fHeaderDataSet = nullptr;
}

void TNxNotPositionedRowsObjectDataSet::SetUpdateHeaderDatasetFields(bool AValue) {
  const bool switchedOn = AValue && !fUpdateHeaderDatasetFields;
  fUpdateHeaderDatasetFields = AValue;
  if (switchedOn) RefreshHeaderFields();
}

// Throws when no header is attached but returns null when the header has no current object, so
// callers test the result. OnGetRowsCollection is asked first; if it gives null, the object's own
// INxHeaderRows facet supplies the rows.
TIntfPtr<INxBusinessMonikerCollection> TNxNotPositionedRowsObjectDataSet::GetRowsCollection() {
  if (!fHeaderDataSet)
    throw NxError::Create(cNxErrNotAssignedHeaderDataSet, NxDataSetConsts::SNotAssignedHeaderDataSet, esSerious);
  const TIntfPtr<INxBusinessObject> header = fHeaderDataSet->CurrentObject();
  if (!header) return nullptr;
  if (OnGetRowsCollection)
    if (TIntfPtr<INxBusinessMonikerCollection> rows = OnGetRowsCollection(header)) return rows;
  return FacetOf<INxHeaderRows>(header)->GetRows();
}

void TNxNotPositionedRowsObjectDataSet::OpenData() {
  TNxObjectDataSet::OpenData();
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  const TIntfPtr<INxCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  TFinally atEnd([&] { collection->SetSorted(sorted); });
  collection->Clear();
  for (Integer i = 0; i < rows->GetCount(); ++i) {
    const TIntfPtr<INxBusinessMoniker> row = rows->GetMoniker(i);
    // Rows deleted or marked for deletion are left out, so a position in the dataset can differ
    // from the index in the rows collection.
    const TNxObjectState state = row->GetState();
    if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
    bool accept = true;
    if (OnFilterRowEvent) OnFilterRowEvent(row, accept);
    if (accept) MonikerCollection()->AddMoniker(row);
  }
}

void TNxNotPositionedRowsObjectDataSet::DoAfterOpen() {
  TNxObjectDataSet::DoAfterOpen();
  Sorter()->ActualizeSortingInfo();
}

// An object that the base class does not supply is created inside the header's rows collection, so
// from here on the header already holds the row, even before it is posted. The result is null when
// the header has no current object.
TIntfPtr<INxBusinessObject> TNxNotPositionedRowsObjectDataSet::DoInsertObject() {
  TIntfPtr<INxBusinessObject> result = TNxObjectDataSet::DoInsertObject();
  if (result) return result;
  if (const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection()) {
    result = rows->AddNewObject();
    if (result) result->Prefill();
  }
  return result;
}

void TNxNotPositionedRowsObjectDataSet::PutHeaderIntoEdit() {
  TDataSource* source = HeaderSource();
  TDataSet* header = source ? source->DataSet() : nullptr;
  if (!header || IsEditMode(header->State())) return;
  header->Edit();
  if (auto* common = dynamic_cast<TNxCommonDataSet*>(header)) common->SetModifiedFlag(true);
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeInsert() {
  TNxObjectDataSet::DoBeforeInsert();
  PutHeaderIntoEdit();
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeEdit() {
  TNxObjectDataSet::DoBeforeEdit();
  PutHeaderIntoEdit();
}

void TNxNotPositionedRowsObjectDataSet::DoDeleteItem(TNxDataItem* AItem) { HostGiven(ObjectOfItem(AItem))->MarkForDelete(); }

void TNxNotPositionedRowsObjectDataSet::InternalDelete() {
  TNxObjectDataSet::InternalDelete();
  // With HideDeletedDependentRows set, every marked row is taken out of the dataset, not only the
  // one just deleted. Items are matched by id, and the inner loop stops at the match because
  // Delete shifts the items behind it.
  if (!HideDeletedDependentRows) return;
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  for (Integer i = 0; i < rows->GetCount(); ++i) {
    const TIntfPtr<INxBusinessObject> object = rows->GetBusinessObject(i);
    if (!object || !object->GetState().Contains(osMarkForDelete)) continue;
    const String id = object->GetOID();
    for (Integer j = 0; j < Collection()->GetCount(); ++j)
      if (Collection()->GetItem(j)->GetID() == id) {
        Collection()->Delete(j);
        break;
      }
  }
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeCancel() {
  TNxObjectDataSet::DoBeforeCancel();
  // DoInsertObject may have put the new object into the header's rows, where it would stay after
  // the cancel if it were not removed. An index of -1 means that the collection does not hold it.
  if (State() == dsInsert) {
    const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
    if (const TIntfPtr<INxBusinessObject> object = CurrentObject()) {
      if (OnDeleteObject)
        OnDeleteObject(this, object);
      else
        object->MarkForDelete();
      if (rows) {
        const Integer index = rows->IndexOfObject(object);
        if (index != -1) rows->Remove(index);
      }
    }
  }
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::DoAfterPost() {
  TNxObjectDataSet::DoAfterPost();
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::DoAfterDelete() {
  TNxObjectDataSet::DoAfterDelete();
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::RefreshHeaderFields() {
  TDataSource* source = HeaderSource();
  auto* header = source ? dynamic_cast<TNxCustomObjectDataSet*>(source->DataSet()) : nullptr;
  if (header && fUpdateHeaderDatasetFields) header->UpdateFields(false, false);
}

void TNxNotPositionedRowsObjectDataSet::HeaderBeforePost(TDataSet*) {
  if (State() != dsEdit && State() != dsInsert) return;
  const TNxDataDataSetOptions saved = Options();
  // The row must be posted before its header, so soft validation is switched off for this one
  // Post, and the saved options come back even if Post throws. With doNoValidate already set the
  // options are not touched.
  if (saved.Contains(doNoValidate)) {
    Post();
    return;
  }
  SetOptions(TNxDataDataSetOptions(saved).Include(doNoSoftValidate));
  TFinally atEnd([&] { SetOptions(saved); });
  Post();
}

void TNxNotPositionedRowsObjectDataSet::HeaderBeforeCancel(TDataSet*) {
  if (State() == dsEdit || State() == dsInsert) Cancel();
}

// Kind 1 cancels a row edit before the refresh and then passes the notice on, so datasets linked
// to this one follow in turn. Kind 2 only updates the fields. The event runs first, whatever the
// kind.
void TNxNotPositionedRowsObjectDataSet::LinkedDataSetNotify(TNxDataDataSet* ASender, Integer AKind) {
  if (OnLinkedDatasetNotificationEvent) OnLinkedDatasetNotificationEvent(ASender, AKind);
  if (AKind == 1) {
    if (IsEditMode(State())) Cancel();
    if (Active()) {
      RefreshAndRestoreLastSelectedItem();
      NotifyLinkedDataSets(1);
    }
  } else if (AKind == 2) {
    UpdateFields(false, false);
  }
}

String TNxNotPositionedRowsObjectDataSet::GetSoftValidateQuestion() { return NxDataSetConsts::SContinueQuestion; }

// ACollectionIndex counts in the header's rows collection, not in the dataset. With four unsorted
// rows of which row 1 is marked for deletion and left out, index 3 is found at i = 2, and
// MoveBy(2) from the first record lands on it. If the row is not in the dataset, the cursor stays
// where it is.
void TNxNotPositionedRowsObjectDataSet::RowsFocusControl(Integer ACollectionIndex, const String& AFieldName) {
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  const String id = rows->GetOID(ACollectionIndex);
  for (Integer i = 0; i < Collection()->GetCount(); ++i)
    if (Collection()->GetItem(i)->GetID() == id) {
      First();
      MoveBy(i);
      FocusControl(AFieldName);
      return;
    }
}

void TNxNotPositionedRowsObjectDataSet::TNxSorter::AfterSortData() {
  auto* rows = static_cast<TNxNotPositionedRowsObjectDataSet*>(fDataSet);
  if (const TNotifyEvent event = rows->GetOnAfterSort()) event(rows);
}
