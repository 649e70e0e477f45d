// The host's per-user property storage as the framework's forms use it: one parameter tree
// per key, with the keys read and written noted in order.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/frame/projects/iUlvex.h"

#include <map>
#include <vector>

namespace nvcl_test {

class TTestCompanyCache : public TInterfaced<TInterfacedObject, INxCompanyCache> {
 public:
  ~TTestCompanyCache() override {
    for (auto& [key, params] : Stored) TObject::Free(params);
  }
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  String GetUserID() override { return u"U"; }
  String GetLoginID() override { return u"L"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  // What is stored under the key (the tree is cleared first).
  void LoadPropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    Loads.push_back(ASubKey);
    AParams->Clear();
    if (auto it = Stored.find(ASubKey); it != Stored.end()) AParams->Assign(it->second);
  }
  void SavePropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    Saves.push_back(ASubKey);
    if (auto it = Stored.find(ASubKey); it != Stored.end()) TObject::Free(it->second);
    Stored[ASubKey] = AParams->Clone();
  }
  std::map<String, TNxParameters*> Stored;
  std::vector<String> Loads, Saves;
};

}  // namespace nvcl_test
