// The small value types that the entity and action operations exchange with the
// backend: entity queries (a class and the link fields loaded with it, recursively),
// entity values (the loaded row, the values of the linked objects and a procedure to run
// on the finished entity), action items (one call of a server-side action with its
// parameter row and optional batch rows) and action results.
//
// Queries and values are immutable counted objects; action items and results are
// records whose row buffers are shared through IRc holders.
#pragma once

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "nx/zud/runtime/Rc.h"

// A new object of T held by a reference-counted box.
template <class T>
TIntfPtr<IRc<T>> NewHeld() {
  return TRc<T>::New(NxCreate<T>());
}

class IEntityQuery;
class IEntityValues;

struct TEntityQueryField {
  String fName;  // a link field of the query's class
  TIntfPtr<IEntityQuery> fQuery;  // the query of the linked class

  static TEntityQueryField Create(const String& AName, const TIntfPtr<IEntityQuery>& AQuery) { return {AName, AQuery}; }
};

class IEntityQuery : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{815A4A3F-8A7C-45D6-A057-D16557E03F8B}");
  virtual TGUID GetClassId() = 0;
  virtual TGUID GetPersistClassId() = 0;
  virtual TVec<TEntityQueryField> GetFields() = 0;
};

class TEntityQuery : public TInterfaced<TInterfacedObject, IEntityQuery> {
 public:
  TEntityQuery(const TGUID& AClassId, const TGUID& APersistClassId, const TVec<TEntityQueryField>& AFields)
      : fClassId(AClassId), fPersistClassId(APersistClassId), fFields(AFields) {}
  static TIntfPtr<IEntityQuery> Create(const TGUID& AClassId, const TGUID& APersistClassId,
                                       const TVec<TEntityQueryField>& AFields);
  TGUID GetClassId() override { return fClassId; }
  TGUID GetPersistClassId() override { return fPersistClassId; }
  TVec<TEntityQueryField> GetFields() override { return fFields; }

 private:
  TGUID fClassId;
  TGUID fPersistClassId;
  TVec<TEntityQueryField> fFields;
};

struct TEntityValuesField {
  String fName;                             // the link field
  TMaybe<TIntfPtr<IEntityValues>> fValues;  // Nothing for an empty link

  static TEntityValuesField Create(const String& AName, const TMaybe<TIntfPtr<IEntityValues>>& AValues) {
    return {AName, AValues};
  }
};

class IEntityValues : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AB243BFB-8FD5-490F-9EE4-277AE93DC7A1}");
  virtual TIntfPtr<IRc<TNxRowBuffer>> GetBuffer() = 0;
  // The index of the field "ID" in the row (-1 without one), found on the first call.
  virtual Integer GetObjIdIndex() = 0;
  // The string in the field "ID"; an assertion when the row has no such field.
  virtual String GetObjId() = 0;
  virtual TProcRef<TIntfPtr<IEntity>> GetAfterLoad() = 0;
  virtual TVec<TEntityValuesField> GetFields() = 0;
};

class TEntityValues : public TInterfaced<TInterfacedObject, IEntityValues> {
 public:
  TEntityValues(const TIntfPtr<IRc<TNxRowBuffer>>& ABuffer, const TProcRef<TIntfPtr<IEntity>>& AAfterLoad,
                const TVec<TEntityValuesField>& AFields);
  static TIntfPtr<TEntityValues> Create(const TIntfPtr<IRc<TNxRowBuffer>>& ABuffer,
                                        const TProcRef<TIntfPtr<IEntity>>& AAfterLoad,
                                        const TVec<TEntityValuesField>& AFields);

  TIntfPtr<IRc<TNxRowBuffer>> GetBuffer() override { return fBuffer; }
  Integer GetObjIdIndex() override { return fObjIdIndex.GetValue(); }
  String GetObjId() override;
  TProcRef<TIntfPtr<IEntity>> GetAfterLoad() override { return fAfterLoad; }
  TVec<TEntityValuesField> GetFields() override { return fFields; }
  // Used by the loading operation while it assembles the linked objects.
  void SetAfterLoad(const TProcRef<TIntfPtr<IEntity>>& AValue) { fAfterLoad = AValue; }
  void SetFields(const TVec<TEntityValuesField>& AValue) { fFields = AValue; }

 private:
  TIntfPtr<IRc<TNxRowBuffer>> fBuffer;
  TThunk<Integer> fObjIdIndex;
  TProcRef<TIntfPtr<IEntity>> fAfterLoad;
  TVec<TEntityValuesField> fFields;
};

// One call of a server-side action. On the wire: PersistClassId, Code, Params (with its
// structure), ObjId (optional), BatchRows (a Boolean, then the rows with their
// structure), CheckOneRowAffected, SQL, DataSizeLimit, UnstableInputParameters; Prepare
// and TriggeredByUser stay on the client.
struct TActionItem {
  TGUID PersistClassId;
  Integer Code = 0;
  TIntfPtr<IRc<TNxInputRowBuffer>> Params;
  TMaybe<String> ObjId;
  TIntfPtr<IRc<TNxBatchRowsBuffer>> BatchRows;
  bool Prepare = false;
  bool CheckOneRowAffected = false;
  String SQL;
  Integer DataSizeLimit = 0;
  bool UnstableInputParameters = false;
  bool TriggeredByUser = false;

  // An item with an empty input buffer and nothing else set.
  static TActionItem Create(const TGUID& APersistClassId, Integer ACode, bool ATriggeredByUser);
  // Calls AProc with the parameter buffer (made when missing).
  void WithParams(const TProcRef<TNxInputRowBuffer*>& AProc);
  // Calls AProc with the batch buffer (made when missing).
  void WithBatchRows(const TProcRef<TNxBatchRowsBuffer*>& AProc);
  // A new batch row of the parameters (the first one gives the batch its structure).
  void AppendBatchRow(const TNxParameters* AData);
  bool HasAnyBatchRow() const;
  // The packed class id, "-1" or "0" for whether ObjId holds a value, the code, and
  // with AUseObjId a non-empty object id.
  String Key(bool AUseObjId) const;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const;
  // Reads what Serialize wrote; the item changes only when all of it was read.
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader);
};

// What an action returns.
struct TActionResult {
  TIntfPtr<IRc<TNxParamMultiRowsBuffer>> Rows;
  Integer RowsAffected = 0;
  bool IsSelect = false;
  String HoldSQLCommandID;  // the server's open SQL command for further pages, or empty
  Integer DataSizeLimit = 0;

  static TActionResult Create(const TIntfPtr<IRc<TNxParamMultiRowsBuffer>>& ARows, Integer ARowsAffected,
                              bool AIsSelect, Integer ADataSizeLimit, const String& AHoldSQLCommandID);
  static TActionResult Empty() { return TActionResult(); }
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) const;
  // Reads what Serialize wrote; the result changes only when all of it was read.
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader);
};
