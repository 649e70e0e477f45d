// The dataset interfaces and helpers the framework's grids, dialogs and evaluator use
// on any dataset: the dataset exception, the current row for the expression evaluator,
// the Unicode question per field and moving the current record.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/uEventHandlers.h"
#include "platform/classes/Classes.h"
#include "platform/data/DB.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <functional>
#include <vector>

// The framework's dataset exception (conversion and size errors of datasets).
NX_DECLARE_EXCEPTION(ENxDataSetException, Exception);

// One field value as the expression evaluator reads it.
struct TFieldToEvaluatorData {
  TFieldType DataType = ftUnknown;
  Int64 DataInt = 0;
  double DataDouble = 0.0;
  String DataString;
  bool DataBoolean = false;
};

// The record of AField (none: a cleared record of type ftUnknown). Texts for string,
// memo, var-bytes and GUID fields; integers for small, integer and word fields; the
// truth value for Boolean fields; floats for float, currency and BCD fields; text and
// float for date, time and date-time fields; any other type gives ftUnknown.
TFieldToEvaluatorData FieldToEvaluatorData(TField* AField);

// The parameter data type of a field type (dtUnknown: no parameter is made).
TNxDataType FieldTypeToNxDataType(TFieldType AFieldType);

// A dataset that offers its current row to the expression evaluator.
class INxDataSetToEvaluator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BEBF2688-BA69-4B4D-86DF-A0BEFAFC2970}");
  // DataType ftUnknown when the dataset has no such field.
  virtual TFieldToEvaluatorData GetFieldToEvaluatorData(const String& FieldName) = 0;
  virtual String GetFieldDisplayText(const String& FieldName) = 0;
};

class INxDatasetFields : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CCE68886-F694-4AF6-BDD2-4C0CF7093381}");
  virtual bool HasUnicodeData(const String& AFieldName) = 0;
};

// Moves the current record one place toward the start or the end.
class INxMoveRecord : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C14638E8-E9B9-4F1B-963D-BBE0510D34F6}");
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
};

// The texts of any field as a user may see and edit them: when the field's dataset
// denies access to the field by its data protection (TComponentHelper), the readers
// see "*****" and a write is ignored.
class TFieldHelper {
 public:
  TFieldHelper() = delete;
  static constexpr const char16_t* cProtectedText = u"*****";
  static String GetProtectedAsString(TField* AField);
  // The display text (OnGetText with DisplayText true when assigned).
  static String GetProtectedDisplayText(TField* AField);
  // The edit text (OnGetText with DisplayText false when assigned).
  static String GetProtectedText(TField* AField);
  // Through OnSetText when assigned; nothing (no handler either) when access is denied.
  static void SetProtectedText(TField* AField, const String& AValue);
  static bool Accessible(TField* AField);
};

// ---------------------------------------------------------------------------
// Dataset notifications

// The sixteen notifications of a dataset, in the order of the platform's events.
enum TNxDataSetNotifyEventType : Byte {
  neBeforeOpen = 0,
  neAfterOpen,
  neBeforeClose,
  neAfterClose,
  neBeforeInsert,
  neAfterInsert,
  neBeforeEdit,
  neAfterEdit,
  neBeforePost,
  neAfterPost,
  neBeforeCancel,
  neAfterCancel,
  neBeforeDelete,
  neAfterDelete,
  neBeforeScroll,
  neAfterScroll
};

// One handler of one notification type: it wraps one platform dataset-event method.
// The handler can be switched inactive; disposing it makes it inactive for good and
// lets its method go.
class INxDataSetNotifyEventHandler : public virtual INxEventHandler<TNxDataSetNotifyEventType> {
 public:
  NX_INTERFACE_GUID("{B61F2DB8-20B4-4E23-BC0B-03782F76CD5F}");
  // Calls the method (when there is one), active or not: the registry asks first.
  virtual void Invoke(TDataSet* ADataSet) = 0;
};

class TNxDataSetNotifyEventHandler
    : public TInterfaced<TNxEventHandler<TNxDataSetNotifyEventType>, INxDataSetNotifyEventHandler> {
 public:
  TNxDataSetNotifyEventHandler(const TNxDataSetNotifyEventType AType, const bool AActive,
                               const TDataSetNotifyEvent& AEvent)
      : TInterfaced(AType, AActive), fEvent(AEvent) {}
  void Invoke(TDataSet* ADataSet) override;
  void Dispose() override;

 private:
  TDataSetNotifyEvent fEvent;
};

// The registered handlers of a dataset, without duplicates, in registration order.
class INxDataSetNotifyEventHandlers : public virtual INxEventHandlers<TNxDataSetNotifyEventType> {
 public:
  NX_INTERFACE_GUID("{EC3F0AA1-457C-4DCC-8966-3556F43C1D98}");
  // Calls, in registration order, every active handler of AType that is a dataset
  // handler; nothing after disposal. A raising handler ends the walk.
  virtual void Invoke(TNxDataSetNotifyEventType AType, TDataSet* ADataSet) = 0;
};

class TNxDataSetNotifyEventHandlers
    : public TInterfaced<TNxEventHandlers<TNxDataSetNotifyEventType>, INxDataSetNotifyEventHandlers> {
 public:
  void Invoke(TNxDataSetNotifyEventType AType, TDataSet* ADataSet) override;
};

// A dataset that takes notification handlers.
class INxDatasetEvents : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FB9A2F37-0965-4302-968D-9EDCE2C27496}");
  virtual void AddEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) = 0;
  virtual void RemoveEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) = 0;
};

// A dataset that tells the edit controls which typed characters a field allows.
class INxValidationCharObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{31EE3889-B63C-49E7-ADBA-B9BD440AFAE1}");
  virtual bool IsValidChar(const String& AFieldName, char16_t Key) = 0;
};

// A list of bookmarks in the order they were added; Sort orders them by a comparison
// (negative: the first goes before the second).
class TNxBookmarks : public TObject {
 public:
  using TComparison = std::function<int(const TBookmark& ALeft, const TBookmark& ARight)>;
  void Add(const TBookmark& ABookmark) { fItems.push_back(ABookmark); }
  void Clear() { fItems.clear(); }
  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  // EArgumentOutOfRangeException outside 0..Count-1.
  const TBookmark& Items(Integer AIndex) const;
  void Sort(const TComparison& AComparison);

 private:
  std::vector<TBookmark> fItems;
};

// The data grid's list of selected rows: a set of row bookmarks. A change tells
// OnChange (Sender: the list); while an update is pending (BeginUpdate) the changes are
// told once, by the EndUpdate that ends it.
class TBookmarkList : public TObject {
 public:
  TBookmarkList();
  TNotifyEvent OnChange;

  // A bookmark already held (or an empty one) changes nothing.
  void Add(const TBookmark& ABookmark);
  // EListError when the bookmark is not held.
  void Remove(const TBookmark& ABookmark);
  bool Find(const TBookmark& ABookmark) const { return fItems->Contains(ABookmark); }
  Integer Count() const { return fItems->GetCount(); }
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  // The held bookmarks; the list refuses changes while an enumeration is running.
  TIntfPtr<IEnumerator<TBookmark>> GetEnumerator() const { return fItems->GetEnumerator(); }
  auto begin() const { return fItems->begin(); }
  auto end() const { return fItems->end(); }

 private:
  void Changed();

  TIntfPtr<INxHashSet<TBookmark>> fItems;
  Integer fUpdateCount = 0;
  bool fChangedInUpdate = false;
};

// The grid's question for the selected bookmarks whose records are gone.
class INxOwnGetInvalidBookmaks : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{96653049-167E-490F-91D0-62D2AB38A3F9}");
  virtual TIntfPtr<INxHashSet<TBytes>> GetInvalidBookmarks(const TBookmarkList& ABookmarks) = 0;
};

extern const char16_t* const SNxBookmarkSizeMismatch;  // "Dáta bookmarku nemajú zodpovedajúcu veľkosť."

class CFxBookmark {
 public:
  CFxBookmark() = delete;
  // The object reference an 8-byte bookmark holds; ENxDataSetException for another
  // length. The reference is a token to compare, not to follow.
  static NativeUInt BookmarkToObject(const TBookmark& ABookmark);
  // The 8-byte bookmark of an object that a dataset hands out as its record; the object
  // is known as a bookmark's object until ForgetObject (its dataset calls it before the
  // object goes).
  static TBookmark ObjectToBookmark(TObject* AObject);
  static void ForgetObject(TObject* AObject);
  // The object of a bookmark that ObjectToBookmark made. Any other bookmark raises
  // ENxDataSetException with the size text: another length, and also 8 bytes that name no
  // known object (a foreign bookmark is never followed as a reference).
  static TObject* BookmarkToKnownObject(const TBookmark& ABookmark);
};
