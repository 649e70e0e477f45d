// Serialisable objects and the marshaller: objects written into a data tree and
// recreated from it by class id through registered factories; datasets as field
// definitions and rows; SQLite tables read with SELECT and recreated with CREATE TABLE
// and INSERT.
//
// Tree forms (node names are fixed):
//   object:  the node's string attribute "ClassID" and whatever the object writes.
//   dataset: <name>/"FieldDefs"/"FieldDef"* ("Name", "DataType", "Size"),
//            <name>/"Rows"/"Row"*/"Field"* (the node value by the field's type).
//   table:   <name>/"FieldDefs"/"FieldDef"* ("DataType", "Name"),
//            <name>/"Rows"/"R"*/"F"* (the node value by the value's type).
// A value that is NULL carries the Boolean attribute "Null" (true); a blob that is stored
// zlib-compressed carries "Compressed" (true). Nothing is guessed from the bytes.
#pragma once

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/data/uDataTree.h"

#include <functional>
#include <vector>

class ENxMarshal : public Exception {
 public:
  using Exception::Exception;
};

class INxSerializable : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7660D463-02B1-45BE-8770-E1C5E3EC1232}");
  virtual String GetClassID() = 0;
  virtual String GetClassDisplayName() = 0;
  virtual String GetDisplayName() = 0;
  virtual void Load(const INxDataTreeNodePtr& AData) = 0;
  virtual void Save(const INxDataTreeNodePtr& AData) = 0;
  virtual void Clear() = 0;
  virtual bool SameAs(const TIntfPtr<INxSerializable>& AObject) = 0;
};
using INxSerializablePtr = TIntfPtr<INxSerializable>;

class INxSerializableFactory : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CDD5D36F-5F87-4691-9ADB-A760B411DC5A}");
  // A new object, or none when the factory does not know the id.
  virtual INxSerializablePtr CreateObject(const String& AClassID) = 0;
  // Empty when the factory does not know the id.
  virtual String GetClassDisplayName(const String& AClassID) = 0;
};
using INxSerializableFactoryPtr = TIntfPtr<INxSerializableFactory>;

class TNxSerializableObject;

// A serialisable class: what the framework reaches on the class without an instance (its
// id, its display name) and its virtual constructor.
struct TNxSerializableClass {
  String ClassName;                                // the bare class name
  std::function<String()> DisplayName;             // empty: the class id
  std::function<TNxSerializableObject*()> Create;  // created with NxCreate

  // The class name without its first three characters.
  String ClassID() const;
  String ClassDisplayName() const;

  template <class T>
  static const TNxSerializableClass& Of();
};

class TNxSerializableObject : public TInterfaced<TInterfacedObject, INxSerializable> {
 public:
  // Runs Clear, so every new object starts cleared.
  void AfterConstruction() override;

  String GetClassID() override { return DoGetClassID(); }
  String GetClassDisplayName() override { return DoGetClassDisplayName(); }
  String GetDisplayName() override { return GetClassDisplayName(); }
  // Clear, then DoLoad when a node is given; Loading() is true meanwhile.
  void Load(const INxDataTreeNodePtr& AData) override;
  // The node must be given.
  void Save(const INxDataTreeNodePtr& AData) override;
  void Clear() override { DoClear(); }
  // True for an object with exactly this class id for which DoSameAs answers true.
  bool SameAs(const INxSerializablePtr& AObject) override;

  bool Loading() const { return fLoading; }

 protected:
  virtual void DoLoad(const INxDataTreeNodePtr& AData) = 0;
  virtual void DoSave(const INxDataTreeNodePtr& AData) = 0;
  virtual void DoClear() = 0;
  virtual bool DoSameAs(const INxSerializablePtr& /*AObject*/) { return false; }
  // The class name without its first three characters.
  virtual String DoGetClassID();
  virtual String DoGetClassDisplayName() { return DoGetClassID(); }

 private:
  bool fLoading = false;
};

template <class T>
const TNxSerializableClass& TNxSerializableClass::Of() {
  static const TNxSerializableClass cls{ClassNameOf(typeid(T)), nullptr,
                                        []() -> TNxSerializableObject* { return NxCreate<T>(); }};
  return cls;
}

class TNxSerializableObjectFactory : public TInterfaced<TInterfacedObject, INxSerializableFactory> {
 public:
  // The class must not be registered yet (an assertion).
  void RegisterClass(const TNxSerializableClass& AClass);
  void UnregisterClass(const TNxSerializableClass& AClass);
  INxSerializablePtr CreateObject(const String& AClassID) override;
  String GetClassDisplayName(const String& AClassID) override;

 private:
  // The registered class of the id (ids compared by the locale's case rules), or none.
  const TNxSerializableClass* Find(const String& AClassID) const;
  std::vector<const TNxSerializableClass*> fClasses;
};

// What the marshaller needs of a dataset (the platform's dataset base will answer it).
// Field types are the platform's field-type ordinals.
class TNxMarshalDataSet {
 public:
  virtual ~TNxMarshalDataSet() = default;
  virtual bool Active() = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual Integer RecordCount() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;
  virtual void Append() = 0;
  virtual void Delete() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual TBytes GetBookmark() = 0;
  virtual void GotoBookmark(const TBytes& ABookmark) = 0;

  virtual void ClearFieldDefs() = 0;
  virtual void AddFieldDef(const String& AName, Integer ADataType, Integer ASize, bool ARequired) = 0;
  virtual Integer FieldDefCount() = 0;
  virtual String FieldDefName(Integer AIndex) = 0;
  virtual Integer FieldDefDataType(Integer AIndex) = 0;
  virtual Integer FieldDefSize(Integer AIndex) = 0;

  virtual Integer FieldCount() = 0;
  virtual Integer FieldDataType(Integer AIndex) = 0;
  virtual bool FieldIsNull(Integer AIndex) = 0;
  virtual void SetFieldNull(Integer AIndex) = 0;
  virtual String GetFieldText(Integer AIndex) = 0;
  virtual void SetFieldText(Integer AIndex, const String& AValue) = 0;
  virtual Integer GetFieldInteger(Integer AIndex) = 0;
  virtual void SetFieldInteger(Integer AIndex, Integer AValue) = 0;
  virtual Int64 GetFieldInt64(Integer AIndex) = 0;
  virtual void SetFieldInt64(Integer AIndex, Int64 AValue) = 0;
  virtual bool GetFieldBoolean(Integer AIndex) = 0;
  virtual void SetFieldBoolean(Integer AIndex, bool AValue) = 0;
  virtual double GetFieldFloat(Integer AIndex) = 0;
  virtual void SetFieldFloat(Integer AIndex, double AValue) = 0;
  virtual TBytes GetFieldBytes(Integer AIndex) = 0;
  virtual void SetFieldBytes(Integer AIndex, const TBytes& AValue) = 0;
};

// The platform's field-type ordinals the marshaller knows.
enum TNxMarshalFieldType : Integer {
  mftString = 1,
  mftSmallint = 2,
  mftInteger = 3,
  mftWord = 4,
  mftBoolean = 5,
  mftFloat = 6,
  mftCurrency = 7,
  mftDate = 9,
  mftTime = 10,
  mftDateTime = 11,
  mftBytes = 12,
  mftVarBytes = 13,
  mftBlob = 15,
  mftMemo = 16,
  mftWideString = 24,
  mftLargeint = 25,
  mftGuid = 35,
  mftTimeStamp = 36,
  mftWideMemo = 39
};

class TNxMarshal : public TObject {
 public:
  void RegisterFactory(const INxSerializableFactoryPtr& AFactory);
  void UnregisterFactory(const INxSerializableFactoryPtr& AFactory);

  // The first object a factory creates, in registration order; ENxMarshal when none does.
  INxSerializablePtr CreateObject(const String& AClassID);
  String GetClassDisplayName(const String& AClassID);

  void Save(const INxDataTreeNodePtr& AData, const INxSerializablePtr& AObject);
  // Nothing when the object is none; otherwise into a new child AName.
  void Save(const INxDataTreeNodePtr& AData, const String& AName, const INxSerializablePtr& AObject);
  // None for no node.
  INxSerializablePtr Load(const INxDataTreeNodePtr& AData);
  // From the child AName; none when there is no such child.
  INxSerializablePtr Load(const INxDataTreeNodePtr& AData, const String& AName);
  INxSerializablePtr CloneObject(const INxSerializablePtr& AObject);

  void SaveDataSet(const INxDataTreeNodePtr& AData, const String& AName, TNxMarshalDataSet* ADataSet);
  void LoadDataSet(const INxDataTreeNodePtr& AData, const String& AName, TNxMarshalDataSet* ADataSet);
  // The table's columns are saved even when it has no rows. The table name and the
  // column names are quoted as identifiers; values are bound as parameters.
  void SaveSQLite3Table(const INxDataTreeNodePtr& AData, const String& AName, TSQLite3Database* ADatabase,
                        const String& ATableName);
  // Nothing without the child, its "FieldDefs" or any field definition.
  void LoadSQLite3Table(const INxDataTreeNodePtr& AData, const String& AName, TSQLite3Database* ADatabase,
                        const String& ATableName);

 private:
  std::vector<INxSerializableFactoryPtr> fFactories;
};

// The module's marshaller (between MarshalUnitInitialization and MarshalUnitFinalization).
TNxMarshal* NxMarshal();
void MarshalUnitInitialization();
void MarshalUnitFinalization();
