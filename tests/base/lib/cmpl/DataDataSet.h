// A data dataset for the tests: its rows are moniker rows over test business objects
// of the shared test object space; the descriptors, the failures of the item steps and
// what was discarded are set and read by the test.
#pragma once

#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/TestObjectSpace.h"
#include "platform/runtime/OwnedPtr.h"

#include <algorithm>
#include <map>

namespace nx_test {

// A row over one test object; its key is the object's NAME.
class TTestRow : public TNxMonikerData {
 public:
  TTestRow(const TIntfPtr<TTestBusinessObject>& AObject, const TIntfPtr<TTestBusinessMoniker>& AMoniker)
      : Object(AObject), fMoniker(AMoniker) {}
  TIntfPtr<TTestBusinessObject> Object;
  // SetFieldValues raises NxError with this code when it is not 0.
  Integer SetValuesError = 0;
  bool GetValuesRaises = false;

  String GetKey() override { return Object->NamedValue(u"NAME"); }
  String GetGroupKey() override { return Object->NamedValue(u"GRP"); }
  TIntfPtr<INxBusinessMoniker> GetMoniker() override {
    return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(fMoniker.get()));
  }
  String GetMonikerOID() override { return Object->GetOID(); }
  bool HasMoniker() override { return true; }
  void GetFieldValues(TNxParameters* AParams) override {
    if (GetValuesRaises) throw Exception(u"load failed");
    TNxMonikerData::GetFieldValues(AParams);
  }
  void SetFieldValues(TNxParameters* AParams) override {
    if (SetValuesError) throw NxError::Create(SetValuesError, u"refused", esSerious);
    TNxMonikerData::SetFieldValues(AParams);
  }

 private:
  TIntfPtr<TTestBusinessMoniker> fMoniker;
};

// A string, integer or float descriptor.
inline TNxBusinessFieldDescRecord Desc(const String& AName, TNxDataType AType, Integer ASize = 0) {
  TNxBusinessFieldDescRecord d;
  d.Name = AName;
  d.DataType = AType;
  d.Size = ASize;
  d.Kind = TNxBusinessFieldKinds{fkPersistent};
  d.SetDisplayLabel(u"Label " + AName);
  d.SetDisplayFormat(String());
  return d;
}

class TTestDataDataSet : public TNxDataDataSet {
 public:
  using TNxDataDataSet::ActiveBuffer;
  using TNxDataDataSet::GetRecord;
  using TNxDataDataSet::InternalInitFieldDefs;
  using TNxDataDataSet::Row;
  using TNxDataDataSet::TNxDataDataSet;
  using TNxDataDataSet::fRecNo;

  TIntfPtr<TTestObjectSpace> Space = NewTestObjectSpace();
  // The descriptors; an empty list of names asks for all of them.
  TNxBusinessFieldDescArray Descs = {Desc(u"ID", dtString, 10), Desc(u"NAME", dtString, 20),
                                     Desc(u"QTY", dtInteger)};
  std::vector<std::vector<String>> AskedNames;
  std::vector<String> Discarded;  // ids of discarded items
  std::vector<std::pair<TNxDataDataSet*, Integer>> LinkedNotes;
  bool SaveRaises = false;
  // New items refuse their validation (hard) with this message when set.
  String NewItemsRefuse;
  Integer NextId = 1;

  // A new row over a new object, not yet in any collection.
  TTestRow* MakeRow(const String& AName, const String& AQty = u"0", TNxObjectState AState = TNxObjectState()) {
    String id = Format(u"%.10d", {NextId++});
    TIntfPtr<TTestBusinessObject> object(NxCreate<TTestBusinessObject>(
        TGUID(), id, TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(Space.get()))));
    object->SetNamedValue(u"ID", id);
    object->SetNamedValue(u"NAME", AName);
    object->SetNamedValue(u"QTY", AQty);
    object->SetState(AState);
    TIntfPtr<TTestBusinessMoniker> moniker(NxCreate<TTestBusinessMoniker>(object));
    moniker->DisplayName = u"Row " + AName;
    return NxCreate<TTestRow>(object, moniker);
  }
  TTestRow* AddRow(const String& AName, const String& AQty = u"0") {
    TTestRow* row = MakeRow(AName, AQty);
    Collection()->AddItem(row);
    return row;
  }
  TTestRow* Row(Integer AIndex) { return static_cast<TTestRow*>(Collection()->GetItem(AIndex)); }
  TTestRow* Current() { return static_cast<TTestRow*>(CurrentItem()); }
  void SaveItem(TNxDataItem* AItem) override {
    if (SaveRaises) throw Exception(u"save failed");
    TNxDataDataSet::SaveItem(AItem);
  }
  void DiscardItem(TNxDataItem* AItem) override { Discarded.push_back(AItem->GetID()); }

 protected:
  TNxBusinessFieldDescArray GetFieldDescriptions(TStrings* AFieldNames) override {
    std::vector<String> names;
    for (Integer i = 0; i < AFieldNames->GetCount(); ++i) names.push_back(AFieldNames->Get(i));
    AskedNames.push_back(names);
    if (names.empty()) return Descs;
    TNxBusinessFieldDescArray result;
    for (const String& n : names)
      for (const auto& d : Descs)
        if (SameText(d.Name, n)) result.push_back(d);
    return result;
  }
  void InitRow(TStrings* AFieldNames, TNxParameters* ARow) override {
    ARow->ClearMembers();
    for (Integer i = 0; i < AFieldNames->GetCount(); ++i)
      if (TNxParameter* p = CreateFieldParameter(FieldByName(AFieldNames->Get(i))->DataType(), AFieldNames->Get(i)))
        ARow->Add(p);
  }
  TNxDataItem* NewItem() override {
    TTestRow* row = MakeRow(String(), u"0", TNxObjectState{osNew});
    if (!NewItemsRefuse.empty()) {
      row->Object->ValidateAnswer = false;
      row->Object->ErrorMsg = NewItemsRefuse;
      row->Object->ErrorField = u"NAME";
    }
    return row;
  }
  TIntfPtr<INxCustomDataCollection> CreateCollection() override {
    return TIntfPtr<INxCustomDataCollection>(NxCreate<TNxDataCollection>(this));
  }
  void AddNewItem(TNxDataItem* AItem, bool AAppend) override {
    if (AAppend || Navigator()->IsEOF() || Collection()->IsEmpty())
      Collection()->AddItem(AItem);
    else
      Collection()->InsertItem(Navigator()->GetCurrent(), AItem);
  }
  void LinkedDataSetNotify(TNxDataDataSet* ASender, Integer AKind) override { LinkedNotes.push_back({ASender, AKind}); }
};

// A dataset that frees itself with the scope.
struct TDataSetScope {
  TOwnedPtr<TTestDataDataSet> owned{NxCreate<TTestDataDataSet>(nullptr)};
  TTestDataDataSet* d = owned.get();
  TTestDataDataSet* operator->() const { return d; }
};

}  // namespace nx_test
