/*
 * Fills, reads and sends the records that carry work to a server-side action and its outcome back,
 * and builds the query and value objects for loaded entities. An action item gathers a parameter
 * row and optional batch rows in counted boxes made on demand, then passes through Serialize on
 * one side and Deserialize on the other. Each pair must touch the same fields in the same order,
 * because the stream carries no field names. Entity values put off looking up their "ID" column
 * until someone asks for it.
 */
#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"

#include "nx/zud/streams/iZUDGuid.h"

TIntfPtr<IEntityQuery> TEntityQuery::Create(const TGUID& AClassId, const TGUID& APersistClassId,
                                            const TVec<TEntityQueryField>& AFields) {
  return TIntfPtr<IEntityQuery>(NxCreate<TEntityQuery>(AClassId, APersistClassId, AFields));
}

TEntityValues::TEntityValues(const TIntfPtr<IRc<TNxRowBuffer>>& ABuffer, const TProcRef<TIntfPtr<IEntity>>& AAfterLoad,
                             const TVec<TEntityValuesField>& AFields)
    : fBuffer(ABuffer), fAfterLoad(AAfterLoad), fFields(AFields) {
  // The buffer is held by the holder the values keep, so the thunk may refer to it.
  IRc<TNxRowBuffer>* holder = fBuffer.get();
  // Nothing is looked up during construction, so a missing row shows up at the first request for
  // the index. The raw pointer adds no reference of its own and stays valid because fBuffer is
  // never reassigned.
  fObjIdIndex = Thunk::From<Integer>([holder]() -> Integer {
    NX_ASSERT(holder && holder->Get(), u"Entity values without a row");
    return holder->Get()->Structure()->FindField(u"ID");
  });
}

TIntfPtr<TEntityValues> TEntityValues::Create(const TIntfPtr<IRc<TNxRowBuffer>>& ABuffer,
                                              const TProcRef<TIntfPtr<IEntity>>& AAfterLoad,
                                              const TVec<TEntityValuesField>& AFields) {
  return TIntfPtr<TEntityValues>(NxCreate<TEntityValues>(ABuffer, AAfterLoad, AFields));
}

String TEntityValues::GetObjId() {
  // GetObjIdIndex reports a missing column as -1 without failing, so a caller unsure of the row
  // can test that before asking for the string.
  const Integer index = GetObjIdIndex();
  NX_ASSERT(index >= 0, u"The loaded row has no field \"ID\"");
  return fBuffer->Get()->GetStrData(index);
}

// ---------------------------------------------------------------------------
// TActionItem

TActionItem TActionItem::Create(const TGUID& APersistClassId, Integer ACode, bool ATriggeredByUser) {
  TActionItem item;
  item.PersistClassId = APersistClassId;
  item.Code = ACode;
  item.TriggeredByUser = ATriggeredByUser;
  // With Params made here, a fresh item already passes the assertion in Serialize. BatchRows stays
  // null, which is sent as a single false.
  item.Params = NewHeld<TNxInputRowBuffer>();
  item.ObjId = Maybe::Nothing<String>();
  return item;
}

void TActionItem::WithParams(const TProcRef<TNxInputRowBuffer*>& AProc) {
  // A copied item shares the same box, so what AProc changes here is seen through the copies too.
  if (!Params) Params = NewHeld<TNxInputRowBuffer>();
  AProc(Params->Get());
}

void TActionItem::WithBatchRows(const TProcRef<TNxBatchRowsBuffer*>& AProc) {
  // A batch made here has no structure yet. AppendBatchRow gives one only to a batch it makes
  // itself, so AProc has to supply it before rows are appended that way.
  if (!BatchRows) BatchRows = NewHeld<TNxBatchRowsBuffer>();
  AProc(BatchRows->Get());
}

void TActionItem::AppendBatchRow(const TNxParameters* AData) {
  if (!BatchRows) {
    BatchRows = NewHeld<TNxBatchRowsBuffer>();
    BatchRows->Get()->CreateStructure(AData);
  }
  // The row must exist before it can be filled. A second call skips the block above, so its values
  // go into the structure taken from the first call's parameters.
  BatchRows->Get()->NewRow();
  BatchRows->Get()->FillFromParameters(AData);
}

bool TActionItem::HasAnyBatchRow() const { return BatchRows && BatchRows->Get()->RowCount() > 0; }

String TActionItem::Key(bool AUseObjId) const {
  // For code 5 and object id "42" the text after the class id is "-1542" with AUseObjId and "-15"
  // without it; with no object id it is "05".
  String key = ZUDGuid::Pack(PersistClassId) + (ObjId.GetIsJust() ? u"-1" : u"0") + IntToStr(Code);
  if (AUseObjId && ObjId.GetIsJust() && !ObjId.fValue.empty()) key += ObjId.fValue;
  return key;
}

void TActionItem::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const {
  NX_ASSERT(Params, u"An action item without parameters cannot be sent");
  AWriter->WriteGuid(PersistClassId);
  AWriter->WriteInteger(Code);
  Params->Get()->NetSaveS(AWriter);
  TMaybeHelper::Serialize<String>(AWriter, ObjId,
                                  [](const TIntfPtr<INxTCPWriter>& w, const String& s) { w->WriteString(s); });
  // The flag tells the reader whether rows follow. It tests the box, not HasAnyBatchRow, so a
  // batch with no rows is still sent.
  AWriter->WriteBoolean(bool(BatchRows));
  if (BatchRows) BatchRows->Get()->NetSaveS(AWriter);
  AWriter->WriteBoolean(CheckOneRowAffected);
  AWriter->WriteString(SQL);
  AWriter->WriteInteger(DataSizeLimit);
  AWriter->WriteBoolean(UnstableInputParameters);
}

void TActionItem::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  // Starting from a copy keeps Prepare and TriggeredByUser, which are not on the wire. The row
  // buffers are replaced by new ones instead of being loaded in place, so other items sharing the
  // old boxes are not altered.
  TActionItem item = *this;
  item.PersistClassId = AReader->ReadGuid();
  item.Code = AReader->ReadInteger();
  item.Params = NewHeld<TNxInputRowBuffer>();
  item.Params->Get()->NetLoad(AReader);
  item.ObjId = TMaybeHelper::Deserialize<String>(AReader, [](const TIntfPtr<INxTCPReader>& r) { return r->ReadString(); });
  // The copy may still carry an earlier batch, which has to go when the flag read next is false.
  item.BatchRows = nullptr;
  if (AReader->ReadBoolean()) {
    item.BatchRows = NewHeld<TNxBatchRowsBuffer>();
    item.BatchRows->Get()->NetLoad(AReader);
  }
  item.CheckOneRowAffected = AReader->ReadBoolean();
  item.SQL = AReader->ReadString();
  item.DataSizeLimit = AReader->ReadInteger();
  item.UnstableInputParameters = AReader->ReadBoolean();
  *this = std::move(item);
}

// ---------------------------------------------------------------------------
// TActionResult

TActionResult TActionResult::Create(const TIntfPtr<IRc<TNxParamMultiRowsBuffer>>& ARows, Integer ARowsAffected,
                                    bool AIsSelect, Integer ADataSizeLimit, const String& AHoldSQLCommandID) {
  TActionResult result;
  result.Rows = ARows;
  result.RowsAffected = ARowsAffected;
  result.IsSelect = AIsSelect;
  result.DataSizeLimit = ADataSizeLimit;
  result.HoldSQLCommandID = AHoldSQLCommandID;
  return result;
}

void TActionResult::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const {
  // A result from Empty has no Rows and so cannot be sent as it stands.
  NX_ASSERT(Rows, u"An action result without rows cannot be sent");
  Rows->Get()->NetSaveS(AWriter);
  AWriter->WriteInteger(RowsAffected);
  AWriter->WriteBoolean(IsSelect);
  AWriter->WriteString(HoldSQLCommandID);
  AWriter->WriteInteger(DataSizeLimit);
}

void TActionResult::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  // All fields of a result travel, so reading starts from a blank one and not from a copy as for
  // an action item.
  TActionResult result;
  result.Rows = NewHeld<TNxParamMultiRowsBuffer>();
  result.Rows->Get()->NetLoad(AReader);
  result.RowsAffected = AReader->ReadInteger();
  result.IsSelect = AReader->ReadBoolean();
  result.HoldSQLCommandID = AReader->ReadString();
  result.DataSizeLimit = AReader->ReadInteger();
  *this = std::move(result);
}
