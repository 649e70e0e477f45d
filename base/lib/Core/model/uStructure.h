// Class structures: the metadata of one business class, the ordered list of its fields
// and the list of its keys, filled by registration and read through the field and key
// views. A structure hands out filtered clones, read-only views over a subset of its
// fields.
//
// Descriptor records are shared between a structure and the views that list them (its
// clones, structures filled with AddKeysFrom): a record lives while any of them lists
// it, so a clone stays sound after its source unregisters a field or is cleared.
#pragma once

#include "base/lib/Core/model/iStructure.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

NX_DECLARE_EXCEPTION(ENxStructure, Exception);
NX_DECLARE_EXCEPTION(ENxInvalidKeyStructure, ENxStructure);
NX_DECLARE_EXCEPTION(ENxInvalidKeyName, ENxStructure);

// Error codes and texts of the structures ("%s" receives "Name=..." or "Code=...", or
// the key name for the two key exceptions).
constexpr Integer cNxErrDuplicateKey = 1525;             // NxHiddenError
constexpr Integer cNxErrDuplicateFieldCode = 1526;
constexpr Integer cNxErrLinkFieldWithoutClass = 1532;
constexpr Integer cNxErrFixedFieldUserPrefix = 1544;
constexpr Integer cNxErrDuplicateFieldName = 1545;
extern const char16_t* const SNxDuplicateKey;            // "Duplicitný kľúč %s"
extern const char16_t* const SNxDuplicateFieldCode;      // "Duplicitný kód položky %s"
extern const char16_t* const SNxLinkFieldWithoutClass;   // "Pre položku typu odkaz chýba identifikácia triedy %s"
extern const char16_t* const SNxFixedFieldUserPrefix;    // "Názov fixnej položky nesmie začínať ..."
extern const char16_t* const SNxDuplicateFieldName;      // "Duplicitný názov položky %s"
extern const char16_t* const SNxInvalidKeyName;          // ENxInvalidKeyName
extern const char16_t* const SNxInvalidKeyStructure;     // ENxInvalidKeyStructure

// The manager's structures: their cached clones can be let go.
class INxManagerStructure : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3432D518-3F0C-409D-AB0F-A90DBC17B9DB}");
  virtual void ReleaseClones() = 0;
  virtual void Clear() = 0;
};

namespace nx_detail {

// The field view under names of its own, so that one class can serve the field view
// and the key view, whose operations share names.
class TNxStructureFieldsNames : public virtual INxBOFieldsStructure {
 public:
  Integer GetCount() override { return GetFieldCount(); }
  PNxBusinessFieldDescRecord GetDesc(Integer Indx) override { return GetFieldDesc(Indx); }
  void FillNames(TStrings* AList, bool AAdditive) override { FillFieldNames(AList, AAdditive); }
  bool IsEmpty() override { return GetFieldsEmpty(); }

 protected:
  virtual Integer GetFieldCount() = 0;
  virtual PNxBusinessFieldDescRecord GetFieldDesc(Integer Indx) = 0;
  virtual void FillFieldNames(TStrings* AList, bool AAdditive) = 0;
  virtual bool GetFieldsEmpty() = 0;
};

class TNxStructureKeysNames : public virtual INxKeysStructure {
 public:
  Integer GetCount() override { return GetKeyCount(); }
  PNxBusinessKeyDescRecord GetDesc(Integer Indx) override { return GetKeyDesc(Indx); }
  void FillNames(TStrings* AList, bool AAdditive) override { FillKeyNames(AList, AAdditive); }
  bool IsEmpty() override { return GetKeysEmpty(); }

 protected:
  virtual Integer GetKeyCount() = 0;
  virtual PNxBusinessKeyDescRecord GetKeyDesc(Integer Indx) = 0;
  virtual void FillKeyNames(TStrings* AList, bool AAdditive) = 0;
  virtual bool GetKeysEmpty() = 0;
};

}  // namespace nx_detail

class TNxStructure
    : public TInterfaced<TNxInterfacedObject, INxStructure, INxStructureDefinition, INxFieldsStructure,
                         INxBOFieldsStructure, INxKeysStructure, INxFieldsStructureCloneServices,
                         INxKeysStructureCloneServices>,
      public nx_detail::TNxStructureFieldsNames,
      public nx_detail::TNxStructureKeysNames {
 public:
  using TFieldRef = std::shared_ptr<TNxBusinessFieldDescRecord>;
  using TKeyRef = std::shared_ptr<TNxBusinessKeyDescRecord>;

  // Empty; takes a copy of the calling thread's format settings.
  TNxStructure();

  // INxStructure
  bool GetCloned() override { return fCloned; }
  String GetClsid() override { return String(); }

  // Empties the structure; the records stay alive while another view lists them.
  virtual void Clear();

  // INxStructureDefinition
  void RegisterField(const TNxBusinessFieldDescRecord* ADesc) override;
  void UnregisterField(Integer ACode) override;
  void RegisterKey(const TNxBusinessKeyDescRecord* ADesc) override;
  bool TryRegisterKey(const TNxBusinessKeyDescRecord* ADesc) override;
  void UnregisterKey(const String& AKeyName) override;

  // INxFieldsStructure
  bool FindCode(const String& AName, Integer& ACode) override;
  bool FindDescByName(const String& AName, PNxBusinessFieldDescRecord& ADesc) override;
  Integer GetExtraFldCount() override { return fExtraFieldCount; }
  TIntfPtr<INxFieldsStructure> Clone(const TNxStructureCloneRecord* AFilter) override;
  TNxStructureCloneRecord EmptyFilter() override { return TNxStructureCloneRecord::EmptyFilter(); }
  TNxBusinessFieldDescArray CreateArray() override;
  bool GetHasUniqueCodes() override { return fHasUniqueCodes; }

  // INxBOFieldsStructure
  bool FindDesc(Integer ACode, PNxBusinessFieldDescRecord& ADesc) override;
  bool HasField(Integer ACode) override;
  bool GetHasHistoryField() override { return fHasHistoryField; }

  // INxKeysStructure
  bool FindDesc(const String& AName, PNxBusinessKeyDescRecord& ADesc) override;
  TIntfPtr<INxKeysStructure> Clone() override;
  bool IndexOfName(const String& AName, Integer& AIndex) override;

  // INxFieldsStructureCloneServices
  void AddFieldsFrom(const TIntfPtr<INxFieldsStructure>& AStructure) override;
  bool AddFieldFrom(const TIntfPtr<INxFieldsStructure>& AStructure, const String& AName,
                    const String& ANewName) override;
  Integer AddClonedField(const TNxBusinessFieldDescRecord* ADesc, const String& ANewName) override;
  void AddClonedFields(const TNxBusinessFieldDescArray& AArray) override;

  // INxKeysStructureCloneServices
  void AddKeysFrom(const TIntfPtr<INxKeysStructure>& AStructure) override;
  bool AddKeyFrom(const TIntfPtr<INxKeysStructure>& AStructure, const String& AName) override;
  Integer AddClonedKey(const TNxBusinessKeyDescRecord* ADesc) override;

  // Hash of the 16 filter bytes: each step rotates left by 2 bits and adds the byte by
  // exclusive or.
  static Cardinal FilterHash(const TNxStructureCloneRecord& AFilter);

 protected:
  // Hook after a clone was made (or taken from a cache); does nothing.
  virtual void DoAfterClone(const TIntfPtr<INxFieldsStructure>& AClone, const String& AKey, bool AIsNew) {}
  // A new clone over this structure, AIsNew set.
  virtual TIntfPtr<INxFieldsStructure> DoCreateClone(const TNxStructureCloneRecord& AFilter, String& AKey,
                                                     bool& AIsNew);
  // A fixed field (code below 800000) may not take a user prefix ("U_", "S_", "Y_",
  // "X_", compared case-sensitively): NxError 1544.
  virtual void CheckFieldName(const TNxBusinessFieldDescRecord& ADesc);
  // Called after the list of fields changed.
  virtual void FieldsChanged() {}

  // Field view
  Integer GetFieldCount() override { return static_cast<Integer>(fFieldDescriptors.size()); }
  PNxBusinessFieldDescRecord GetFieldDesc(Integer Indx) override;
  void FillFieldNames(TStrings* AList, bool AAdditive) override;
  bool GetFieldsEmpty() override { return fFieldDescriptors.empty() && fKeyDescriptors.empty(); }
  // Key view
  Integer GetKeyCount() override { return static_cast<Integer>(fKeyDescriptors.size()); }
  PNxBusinessKeyDescRecord GetKeyDesc(Integer Indx) override;
  void FillKeyNames(TStrings* AList, bool AAdditive) override;
  bool GetKeysEmpty() override { return fKeyDescriptors.empty(); }

  bool fCloned = false;

 private:
  void PrepareField(TNxBusinessFieldDescRecord& D);
  void AddFieldIndex(const TFieldRef& D);
  void AddKeyIndex(const TKeyRef& K);
  void CheckKeyName(const TNxBusinessKeyDescRecord& K);
  static void CheckKey(const TNxBusinessKeyDescRecord& K);
  void FillClone(TNxStructure& AClone, const TNxStructureCloneRecord& AFilter);
  void RebuildKeyNames();

  std::vector<TFieldRef> fFieldDescriptors;
  Integer fExtraFieldCount = 0;
  std::unordered_map<Integer, Integer> fFieldCodes;
  std::unordered_map<String, Integer> fFieldNames;
  std::vector<TKeyRef> fKeyDescriptors;
  std::unordered_map<String, Integer> fKeyNames;
  bool fHasUniqueCodes = true;
  bool fHasHistoryField = false;
  TFormatSettings fSettings;
};

// A structure handed out new and unregistered: no check of field names.
class TNxNewStructure : public TNxStructure {
 protected:
  void CheckFieldName(const TNxBusinessFieldDescRecord& ADesc) override {}
};

// The structure the manager keeps for a class. It caches its clones by the filter (the
// filter's hash is the key; filters that share a hash are told apart by their
// contents); a change of its fields or Clear lets the cached clones go (holders keep
// theirs).
class TNxManagerStructure : public TInterfaced<TNxStructure, INxManagerStructure> {
 public:
  explicit TNxManagerStructure(String AClsid) : fStructureClsid(std::move(AClsid)) {}

  bool GetCloned() override { return false; }
  String GetClsid() override { return fStructureClsid; }
  void Clear() override;
  // Drops the reference held for each cached clone.
  void ReleaseClones() override;

 protected:
  void DoAfterClone(const TIntfPtr<INxFieldsStructure>& AClone, const String& AKey, bool AIsNew) override;
  TIntfPtr<INxFieldsStructure> DoCreateClone(const TNxStructureCloneRecord& AFilter, String& AKey,
                                             bool& AIsNew) override;
  void FieldsChanged() override { ReleaseClones(); }

 private:
  struct TCachedClone {
    String Key;
    TNxStructureCloneRecord Filter;
    TIntfPtr<INxFieldsStructure> Clone;
  };
  String fStructureClsid;
  std::vector<TCachedClone> fFldsClonedStructures;
  TNxStructureCloneRecord fLastFilter;  // the filter of the clone being made
};

// A filtered clone: a read-only view sharing the records of its source. It holds the
// source's class id, not the source itself, so a source and its cached clones never
// keep each other alive.
class TNxClonedStructure : public TNxStructure {
 public:
  explicit TNxClonedStructure(String ASourceClsid) : fSourceClsid(std::move(ASourceClsid)) { fCloned = true; }
  bool GetCloned() override { return true; }
  String GetClsid() override { return fSourceClsid; }

 private:
  String fSourceClsid;
};
