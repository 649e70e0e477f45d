// The plain answers of the business-object interfaces, written once for the test doubles
// over the base class a double needs (a COM object for the host of extensions, an
// interfaced object elsewhere); a double overrides what it watches or answers otherwise.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uValidationRec.h"
#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"

#include <map>
#include <utility>
#include <vector>

namespace nx_test {

// A business object: valid and deletable, it reports no changed field, changes nothing
// by itself and takes part in entity loading.
template <class TBase>
class TTestBusinessObjectBase : public TInterfaced<TBase, INxBusinessObject, IEntity> {
 public:
  TTestBusinessObjectBase(String AOID, TNxObjectState AState) : State(AState), fOID(std::move(AOID)) {}

  TNxObjectState State;
  Integer Version = 1;
  String DisplayTypeName;
  // The findings GetValidations reports.
  TVec<TValidationRec> Validations;

  // INxBusinessObject
  TNxObjectState GetState() override { return State; }
  String GetOID() override { return fOID; }
  Integer GetVersion() override { return Version; }
  bool IsFieldChange(Integer) override { return false; }
  bool IsFieldChange(const std::vector<Integer>&) override { return false; }
  bool IsFieldChange(const std::vector<String>&) override { return false; }
  TVec<TValidationRec> GetValidations() override { return Validations; }
  void ClearValidateErrors() override {}
  String GetErrorMsg(String&) override { return String(); }
  void Invalidate() override {}
  bool Validate() override { return true; }
  bool SoftValidate() override { return true; }
  bool CanDelete() override { return true; }
  bool SoftDelete() override { return true; }
  void Save() override {}
  void Delete() override {}
  void Refresh() override {}
  TIntfPtr<INxBusinessMoniker> CreateMoniker() override { return nullptr; }
  void PopulateKeys(TStrings*, const TIntfPtr<INxKeysDefinition>&) override {}
  String GetFieldValueAsString(Integer) override { return String(); }
  Integer GetFieldValueAsInteger(Integer) override { return 0; }
  double GetFieldValueAsFloat(Integer) override { return 0; }
  String GetDisplayTypeName() override { return DisplayTypeName; }
  void New() override {}
  void NewWithoutIdentity() override {}
  void Prefill() override {}
  void MarkForDelete() override {}
  void Assign(const TIntfPtr<INxBusinessObject>&) override {}
  bool CanUpdateField(const String&) override { return true; }

  // IEntity: no additional loads; the object takes part in entity loading.
  TVec<TOp<TProcRef<TIntfPtr<IEntity>>>> GetAdditionalLoads(const String&) override { return {}; }
  bool GetTakesPartInEntityLoading() override { return true; }

 protected:
  String fOID;
};

// A moniker with the key and load-cache facets: it keeps the entity values, the keys
// definition, the key values and the load cache handed to it.
template <class TBase>
class TTestMonikerBase : public TInterfaced<TBase, INxBusinessMoniker, INxMonikerKeysFacet, INxExternalLoadCache> {
 public:
  TIntfPtr<IEntityValues> fEntityValues;
  TIntfPtr<INxKeysDefinition> fKeysDefinition;
  std::vector<String> fKeyValues;
  TIntfPtr<INxBusinessObjectLoadCache> fLoadCache;

  void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>&) override {}
  TIntfPtr<IEntityValues> GetEntityValues() override { return fEntityValues; }
  void SetEntityValues(const TIntfPtr<IEntityValues>& AValues) override { fEntityValues = AValues; }
  // INxMonikerKeysFacet
  TIntfPtr<INxKeysDefinition> GetKeysDefinition() override { return fKeysDefinition; }
  void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) override { fKeysDefinition = AValue; }
  void SetKeyValues(TStrings* AValues) override {
    fKeyValues.clear();
    if (AValues)
      for (Integer i = 0; i < AValues->GetCount(); ++i) fKeyValues.push_back(AValues->Get(i));
  }
  // The value handed by SetKeyValues (empty when there is none).
  String GetKeyValue(Integer AIndex) override {
    return AIndex >= 0 && size_t(AIndex) < fKeyValues.size() ? fKeyValues[size_t(AIndex)] : String();
  }
  // INxExternalLoadCache
  TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() override { return fLoadCache; }
  void SetExternalLoadCache(const TIntfPtr<INxBusinessObjectLoadCache>& AValue) override { fLoadCache = AValue; }
};

// The link fields and field rolls of a business object (INxLinkFieldValidation) over the
// object a double needs: every link field is valid; a dotted name is followed through
// Linked (the objects behind this object's link fields, by name; a nil entry is an empty
// link) and, for the resolution by class, through LinkedClasses (objects of the classes
// the link fields lead to); field codes are those of INxBusinessData (0 without it); the
// fields in FieldRolls (by code) have that roll, forced flag and roll parameters. The
// notices around a roll validation are kept in RollNotices as "Before <code> <kind> <_ID>"
// and "After <code> <kind> <result> <_ID>" (the request's "_ID", the kind as a number).
template <class TBase>
class TTestFieldRollsBase : public TInterfaced<TBase, INxLinkFieldValidation> {
 public:
  using TInterfaced<TBase, INxLinkFieldValidation>::TInterfaced;

  struct TFieldRoll {
    TGUID ClassID{};
    Integer Mask = 0;
    bool Forced = false;
    std::vector<std::pair<String, String>> Params;  // none: the field has no roll parameters
  };
  std::map<Integer, TFieldRoll> FieldRolls;
  std::map<String, TIntfPtr<INxBusinessObject>> Linked, LinkedClasses;
  std::vector<String> RollNotices;

  bool ValidateLinkField(Integer, bool) override { return true; }
  TIntfPtr<INxBusinessObject> FindFieldOwner(String& AFieldName) override {
    return Follow(AFieldName, false);
  }
  TIntfPtr<INxBusinessObject> FindClassFieldOwner(String& AFieldName) override {
    return Follow(AFieldName, true);
  }
  Integer GetRollFieldCode(const String& AFieldName) override {
    auto* data = dynamic_cast<INxBusinessData*>(this);
    return data ? data->GetFieldCode(AFieldName) : 0;
  }
  bool GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) override {
    const auto it = FieldRolls.find(ACode);
    if (it == FieldRolls.end()) return false;
    ARollClassID = it->second.ClassID;
    ARollMask = it->second.Mask;
    return true;
  }
  bool IsForcedField(Integer ACode) override {
    const auto it = FieldRolls.find(ACode);
    return it != FieldRolls.end() && it->second.Forced;
  }
  bool GetFieldRollParams(Integer ACode, TNxBOFieldRollParams& AParams) override {
    const auto it = FieldRolls.find(ACode);
    if (it == FieldRolls.end() || it->second.Params.empty()) return false;
    for (const auto& [name, value] : it->second.Params) AParams.Add(name, value, pkNonFilter);
    return true;
  }
  void BeforeFieldRollValidate(Integer ACode, const TNxBOFieldRollParams& AParams, TNxValidate AKind) override {
    RollNotices.push_back(u"Before " + IntToStr(ACode) + u" " + IntToStr(AKind) + u" " + RequestID(AParams));
  }
  void AfterFieldRollValidate(Integer ACode, TNxValidate AKind, const TNxBOFieldRollParams& AParams,
                              bool AResult) override {
    RollNotices.push_back(u"After " + IntToStr(ACode) + u" " + IntToStr(AKind) + u" " +
                          (AResult ? u"True " : u"False ") + RequestID(AParams));
  }

 private:
  static String RequestID(const TNxBOFieldRollParams& AParams) {
    return AParams.Params() ? AParams.Params()->ParamAsString(u"_ID", String()) : String();
  }
  // The holder of the last field: this object for a plain name, else the linked object's
  // holder of the rest of the name.
  TIntfPtr<INxBusinessObject> Follow(String& AFieldName, bool AByClass) {
    const size_t dot = AFieldName.find(u'.');
    if (dot == String::npos) return TIntfPtr<INxBusinessObject>(static_cast<INxBusinessObject*>(this));
    const auto& links = AByClass ? LinkedClasses : Linked;
    const auto it = links.find(AFieldName.substr(0, dot));
    auto* next = it == links.end() ? nullptr : dynamic_cast<INxLinkFieldValidation*>(it->second.get());
    if (!next) return nullptr;
    AFieldName.erase(0, dot + 1);
    return AByClass ? next->FindClassFieldOwner(AFieldName) : next->FindFieldOwner(AFieldName);
  }
};

}  // namespace nx_test
