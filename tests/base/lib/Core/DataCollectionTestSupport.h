// Rows and collections for the tests of data items, collections and navigators.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/lib/Core/objects/rows/uDataCollection.h"
#include "nx/zud/runtime/uError.h"

namespace nx_test {

// A row with a key, an id and a group key set by the test; it counts its own end.
class TTestItem : public TNxDataItem {
 public:
  TTestItem(String AKey, String AID, String AGroup = String(), int* AFreed = nullptr)
      : Key(std::move(AKey)), Id(std::move(AID)), Group(std::move(AGroup)), fFreed(AFreed) {}
  ~TTestItem() override {
    if (fFreed) ++*fFreed;
  }
  String Key, Id, Group;
  bool KeyRaises = false;

  String GetKey() override {
    if (KeyRaises) throw Exception(u"no key");
    return Key;
  }
  String GetGroupKey() override { return Group; }
  String GetID() override { return Id; }
  void GetFieldValues(TNxParameters*) override {}
  void SetFieldValues(TNxParameters*) override {}
  void Refresh() override {}
  void Save() override {}
  void Delete() override {}

 private:
  int* fFreed;
};

inline TTestItem* Item(const String& AKey, const String& AID = String(), const String& AGroup = String(),
                       int* AFreed = nullptr) {
  return NxCreate<TTestItem>(AKey, AID.empty() ? AKey : AID, AGroup, AFreed);
}

inline TIntfPtr<TNxDataCollection> NewCollection() {
  return TIntfPtr<TNxDataCollection>(NxCreate<TNxDataCollection>(nullptr));
}

// The ids of the rows, in order.
inline std::vector<String> Ids(TNxDataCollection* c) {
  std::vector<String> r;
  for (Integer i = 0; i < c->GetCount(); ++i) r.push_back(c->GetItem(i)->GetID());
  return r;
}

inline std::string Utf8Of(const String& AText) { return StringToUtf8(AText); }

// The NxError code a call raises; 0 when it raises none.
inline Integer ErrorCodeOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const NxError& e) {
    return e.ErrorCode();
  }
  return 0;
}

// Counts the calls of a link registered with a collection.
struct TLinkCounter {
  int calls = 0;
  void Changed(TObject*) { ++calls; }
  TNxNotifyEvent Event() { return TNxNotifyEvent::Of<&TLinkCounter::Changed>(this); }
};

}  // namespace nx_test
