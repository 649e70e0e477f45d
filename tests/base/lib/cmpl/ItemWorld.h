// The world of the object-dataset tests: an object space whose item objects keep their
// rows in a real SQLite table ITEMS (ID, NAME, QTY).
#pragma once

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/model/uStructure.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "tests/base/lib/cmpl/DialogsScope.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestObjectSpace.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nx_test {

inline std::string U8(const String& S) { return StringToUtf8(S); }

constexpr TGUID kItemClass = TGUID::Parse("{3C1E0B52-6A11-4F0E-9D41-7A2B5C9E1001}");

inline TNxBusinessFieldDescRecord FieldDesc(const String& AName, TNxDataType AType, Integer ASize = 0) {
  TNxBusinessFieldDescRecord d;
  d.Name = AName;
  d.DataType = AType;
  d.Size = ASize;
  d.Kind = TNxBusinessFieldKinds{fkPersistent};
  d.SetDisplayLabel(AName);
  d.SetDisplayFormat(String());
  return d;
}

inline TNxBusinessKeyDescRecord KeyDesc(const String& AName, const String& AExpression, bool AInternal = false) {
  TNxBusinessKeyDescRecord k;
  k.SetName(AName);
  k.SetExpression(AExpression);
  k.DataType = ktString;
  if (AInternal) k.Flags = TNxBusinessKeyFlags{kfInternal};
  return k;
}

// The objects' rows in a real SQLite table ITEMS (ID, NAME, QTY).
class TSQLiteItemStore : public TTestObjectStore {
 public:
  explicit TSQLiteItemStore(const String& AFile) {
    fDb.SetFileName(AFile);
    fDb.Open();
    fDb.ExecSQL(u"CREATE TABLE ITEMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER)");
  }
  void Save(TTestBusinessObject& O) override {
    fDb.ExecSQL(u"INSERT OR REPLACE INTO ITEMS (ID, NAME, QTY) VALUES (%s, %s, %d)",
                {O.GetOID(), O.NamedValue(u"NAME"), StrToIntDef(O.NamedValue(u"QTY"), 0)});
  }
  void Delete(TTestBusinessObject& O) override { fDb.ExecSQL(u"DELETE FROM ITEMS WHERE ID = %s", {O.GetOID()}); }
  bool Reload(TTestBusinessObject& O) override {
    auto st = fDb.CreateStatement(u"SELECT NAME, QTY FROM ITEMS WHERE ID = %s", {O.GetOID()});
    if (!st->Step()) return false;
    O.SetNamedValue(u"NAME", st->ColumnAsText(0));
    O.SetNamedValue(u"QTY", st->ColumnAsText(1));
    return true;
  }
  // "ID:NAME:QTY" per row, by ID.
  std::vector<String> Rows() {
    std::vector<String> r;
    auto st = fDb.CreateStatement(u"SELECT ID, NAME, QTY FROM ITEMS ORDER BY ID");
    while (st->Step()) r.push_back(st->ColumnAsText(0) + u":" + st->ColumnAsText(1) + u":" + st->ColumnAsText(2));
    return r;
  }
  void Exec(const String& ASQL) { fDb.ExecSQL(ASQL); }

 private:
  TSQLite3Database fDb;
};

// An object space over the SQLite store, with the item class (fields ID, NAME, QTY;
// keys Name, Qty and the internal Hidden).
struct TItemWorld {
  TTempFolder Folder{"objds"};
  std::unique_ptr<TSQLiteItemStore> Store = std::make_unique<TSQLiteItemStore>(Folder.Path() + u"items.db");
  TIntfPtr<TTestObjectSpace> Space;
  TDialogsScope Dialogs;

  // ASpace: a test object space of the caller's kind, new and empty.
  explicit TItemWorld(TIntfPtr<TTestObjectSpace> ASpace = NewTestObjectSpace()) : Space(std::move(ASpace)) {
    const TIntfPtr<INxStructure> keys(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
    const auto def = Supports<INxStructureDefinition>(keys);
    for (auto k : {KeyDesc(u"Name", u"NAME"), KeyDesc(u"Qty", u"QTY_EXPR"), KeyDesc(u"Hidden", u"HIDDEN", true)})
      def->RegisterKey(&k);
    Space->AddClass(kItemClass, Supports<INxKeysStructure>(keys));
    Space->DummyOf(kItemClass)->FieldDescs = {FieldDesc(u"ID", dtString, 10), FieldDesc(u"NAME", dtString, 20),
                                              FieldDesc(u"QTY", dtInteger)};
    Space->Store = Store.get();
  }
  // A stored object with its row in the table.
  TIntfPtr<TTestBusinessObject> Stored(const String& AId, const String& AName, const String& AQty) {
    TIntfPtr<TTestBusinessObject> o(NxCreate<TTestBusinessObject>(
        kItemClass, AId, TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(Space.get()))));
    o->FieldDescs = Space->DummyOf(kItemClass)->FieldDescs;
    o->Store = Store.get();
    o->SetNamedValue(u"ID", AId);
    o->SetNamedValue(u"NAME", AName);
    o->SetNamedValue(u"QTY", AQty);
    Store->Save(*o);
    return o;
  }
  TIntfPtr<INxObjectSpace> SpaceIntf() { return TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(Space.get())); }
  // AData opened over the item class of this world's space with the objects of AObjects.
  template <class TData, class TObjects>
  void OpenObjects(TData& AData, const TObjects& AObjects) {
    AData.SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
    auto space = SpaceIntf();
    AData.SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    for (const auto& o : AObjects) AData.AddMoniker(o->CreateMoniker());
    AData.Open();
  }
};

inline TIntfPtr<INxBusinessMoniker> MonikerOf(const TIntfPtr<TTestBusinessObject>& O) { return O->CreateMoniker(); }

inline String Field(TDataSet* D, const String& AName) { return D->FieldByName(AName)->AsString(); }

}  // namespace nx_test
