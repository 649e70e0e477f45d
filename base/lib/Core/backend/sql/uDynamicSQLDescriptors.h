// The repository descriptors of dynamic SQL.
//
// A dynamic-SQL descriptor (class id 72, "\DYNSQL\DYNSQLS\<packed id>") is the stored
// definition of a data source: its data sets (SQL with marks, aliases, fields), the
// conditions a user can set (with an SQL fragment per condition kind) and the ordering
// keys. Beside it: condition templates (78), program points (60), reporting groups (74),
// the relations attaching a data source to a program point or group (70, 71) and the
// business-object field information (89). All but the field information share the
// preamble class id, version, System, NationalLocalization (from version 2); every stream
// is written with the current version and read from every older one.
//
// CFxDynSql answers program-point questions from a process-wide cache that is loaded once
// and is not locked: use it from one thread.
//
// Descriptors, their items and the iterators belong to one thread.
#pragma once

#include "base/lib/repos/uDescriptorIterators.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/repos/uRepObj.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/runtime/iLocalization.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/OwnedPtr.h"

#include <memory>

enum TNxDynSQLConditionKind : Byte { ckUnknown, ckSingle, ckRange, ckList, ckLink, ckSpecial, ckNull };
enum TNxDynamicConditionDataType : Byte {
  ctString,
  ctInteger,
  ctExtended,
  ctDateTime,
  ctBoolean,
  ctSpecial,
  ctDynUserSQL
};

// The legislative codes "CZ", "SK", "CH" of a NationalLocalization text. Reading: the
// empty text is all three; pieces between "," are trimmed and looked up ignoring case;
// the scan stops at the first empty piece; an unknown code is an assertion failure.
// Writing: the full set and the empty set give the empty text, any other set its codes
// joined by ", " in the order CZ, SK, CH.
CFxLocalization::TKindSet LegislativesFromText(const String& ANationalLocalization);
String LegislativesToText(const CFxLocalization::TKindSet& ALegislatives);

// A new random item name: eight characters of "0"-"9" and "A"-"Z".
String NewDynamicSQLItemName();

struct TNxSQLJoinBindingResult {
  String Alias;
  String FieldName;
};

// The mixin of the items that carry legislative codes.
class TNxDynamicLegislation {
 public:
  String NationalLocalization;
  CFxLocalization::TKindSet Legislatives() const { return LegislativesFromText(NationalLocalization); }
  void SetLegislatives(const CFxLocalization::TKindSet& AValue) { NationalLocalization = LegislativesToText(AValue); }
};

class TNxDynamicSQLFieldDesc : public TObject, public TNxDynamicLegislation {
 public:
  String Expression;
  String FieldName;
  String DisplayLabel;
  String PackedCLSID;
  Integer FieldSize = 0;
  TNxDataType DataType = dtUnknown;
  // Run-time only, not stored.
  bool PrefixedField = false;
  String MasterMonikerPCLSID;
  TNxSQLJoinBindingResult SQLJoinBinding;
  String OriginalFieldName;
};

class TNxDynamicSQLAliasDesc : public TObject {
 public:
  String Alias;
  String CLSID;
  String Prefix;
  String Description;
  String JoinSQL;
  // Run-time only, not stored.
  bool Clearable = false;
  // The parent alias and field JoinSQL binds to, worked out at the first read that
  // succeeds and then kept (also when JoinSQL changes). A blank JoinSQL gives empty texts.
  TNxSQLJoinBindingResult SQLJoinBinding();

 private:
  bool fResolved = false;
  TNxSQLJoinBindingResult fBinding;
};

class TNxDynamicSQLDatasetDesc : public TObject, public TNxDynamicLegislation {
 public:
  TNxDynamicSQLDatasetDesc();
  ~TNxDynamicSQLDatasetDesc() override;

  String Name;
  String SQL;
  String Master;
  String DisplayLabel;
  // Run-time only, not stored.
  Integer Limit = 0;

  TNxDynamicSQLFieldDesc* NewField();
  void DeleteField(TNxDynamicSQLFieldDesc* AField);
  TNxDynamicSQLFieldDesc* GetFields(Integer Index) { return fFields->GetItem(Index); }
  Integer FieldCount() { return fFields->GetCount(); }
  // The first field of that FieldName, ignoring case; nil when none.
  TNxDynamicSQLFieldDesc* FieldByName(const String& AName);

  TNxDynamicSQLAliasDesc* NewAlias();
  void DeleteAlias(TNxDynamicSQLAliasDesc* AAlias);
  TNxDynamicSQLAliasDesc* GetAliases(Integer Index) { return fAliases->GetItem(Index); }
  Integer AliasCount() { return fAliases->GetCount(); }

  // The parameter names of SQL (":name"), in order of first appearance, joined by ",".
  // The scan does not know SQL quoting.
  String MasterFields() const;
  // True when every FROM at the top level of SQL is followed by a where mark ("{WHERE}"
  // or "{ANDWHERE}") and a join mark ("{JOIN}"); True without a top-level FROM.
  bool MatchingJoinWhereMarks() const;

 private:
  TIntfPtr<INxObjectList<TNxDynamicSQLFieldDesc>> fFields;
  TIntfPtr<INxObjectList<TNxDynamicSQLAliasDesc>> fAliases;
};

class TNxDynamicSQLConditionKindParamDesc : public TObject {
 public:
  explicit TNxDynamicSQLConditionKindParamDesc(TNxDynSQLConditionKind AKind);
  TNxDynSQLConditionKind Kind() const { return fKind; }
  TStrings* SQL() const { return fSQL.get(); }
  void SetSQL(const TStrings* AValue) { fSQL->Assign(*AValue); }

 private:
  TNxDynSQLConditionKind fKind;
  std::unique_ptr<TStringList> fSQL;
};

class TNxDynamicSQLConditionDesc : public TObject, public TNxDynamicLegislation {
 public:
  TNxDynamicSQLConditionDesc();
  ~TNxDynamicSQLConditionDesc() override;

  String ID;
  Integer DataSet = 0;
  String ParentID;
  TNxDynamicConditionDataType DataType = ctString;
  Integer SpecialSubtype = 0;
  String Caption;
  String Template;
  String Alias;

  TStrings* Params() const { return fParams.get(); }
  void SetParams(const TStrings* AValue) { fParams->Assign(*AValue); }
  // Not stored.
  TStrings* Description() const { return fDescription.get(); }
  void SetDescription(const TStrings* AValue) { fDescription->Assign(*AValue); }

  // The first entry of that kind; nil when none.
  TNxDynamicSQLConditionKindParamDesc* GetKindParams(TNxDynSQLConditionKind AKind);
  // The entry of that kind, made (with empty SQL) when there is none.
  TNxDynamicSQLConditionKindParamDesc* NewKindParams(TNxDynSQLConditionKind AKind);
  Integer KindParamsCount() { return fKinds->GetCount(); }

 private:
  TIntfPtr<INxObjectList<TNxDynamicSQLConditionKindParamDesc>> fKinds;
  std::unique_ptr<TStringList> fParams;
  std::unique_ptr<TStringList> fDescription;
};

class TNxDynamicSQLKeyDesc : public TObject, public TNxDynamicLegislation {
 public:
  String ID;
  String SQL;
  Integer DataSet = 0;
  String DisplayLabel;
  bool Hidden = false;
};

// The base of the dynamic-SQL descriptors: the preamble (version 6) with System and
// NationalLocalization.
class TNxCustomDynamicDescriptor : public TNxPersistCustomDescriptor, public TNxDynamicLegislation {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  Integer GetVersion() override { return 6; }
  void ClearData() override;

  bool System = false;
};

class TNxDynamicSQLDescriptor : public TNxCustomDynamicDescriptor {
 public:
  explicit TNxDynamicSQLDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext);
  ~TNxDynamicSQLDescriptor() override;

  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\DYNSQLS\\"; }
  // Resets System and NationalLocalization and frees every condition, data set and key.
  void ClearData() override;

  String Name;
  TGUID ControllerCLSID;
  bool SingleKeys = false;
  TGUID SQLID() const { return GUID(); }

  TNxDynamicSQLDatasetDesc* NewDataSet();
  TNxDynamicSQLConditionDesc* NewCondition();
  TNxDynamicSQLKeyDesc* NewKey();
  // Removes the data set and renumbers the DataSet of conditions and keys behind it.
  void DeleteDataSet(TNxDynamicSQLDatasetDesc* ADataSet);
  void DeleteCondition(TNxDynamicSQLConditionDesc* ACondition);
  void DeleteKey(TNxDynamicSQLKeyDesc* AKey);

  TNxDynamicSQLConditionDesc* GetConditions(Integer Index) { return fConditions->GetItem(Index); }
  TNxDynamicSQLKeyDesc* GetKeys(Integer Index) { return fKeys->GetItem(Index); }
  TNxDynamicSQLDatasetDesc* GetDataSets(Integer Index) { return fDataSets->GetItem(Index); }
  Integer ConditionCount() { return fConditions->GetCount(); }
  Integer DataSetCount() { return fDataSets->GetCount(); }
  Integer KeyCount() { return fKeys->GetCount(); }

  // By ID ignoring case; nil when none.
  TNxDynamicSQLConditionDesc* GetCondition(const String& AName);
  // By ID (case counts) and data set; nil when none.
  TNxDynamicSQLKeyDesc* GetKey(const String& AName, Integer ADataSet);
  // By Name ignoring case; nil when none.
  TNxDynamicSQLDatasetDesc* DataSetByName(const String& AName);

 private:
  void FreeItems();
  TIntfPtr<INxObjectList<TNxDynamicSQLDatasetDesc>> fDataSets;
  TIntfPtr<INxObjectList<TNxDynamicSQLConditionDesc>> fConditions;
  TIntfPtr<INxObjectList<TNxDynamicSQLKeyDesc>> fKeys;
};

// Every stored dynamic-SQL descriptor; items come opened read-only.
class TNxDynamicSQLIterator : public TNxCustomDescriptorIterator {
 public:
  explicit TNxDynamicSQLIterator(const TIntfPtr<INxApplicationContext>& AAppContext);
  void LoadNames() override;
  TNxCustomDescriptor* GetItemByName(const String& AName) override;
  TNxCustomDescriptor* LoadItemByName(const String& AName) override;

  // The descriptor opened for writing under AGuid (holding what is stored under it);
  // nil when it cannot be opened. It belongs to the iterator.
  TNxDynamicSQLDescriptor* NewSQL(const TGUID& AGuid);
  bool DeleteSQL(const TGUID& AGuid);
};

// ---------------------------------------------------------------------------
// Templates, program points, reporting groups, relations, field information

class TNxTemplateDescriptor : public TNxCustomDynamicDescriptor {
 public:
  using TNxCustomDynamicDescriptor::TNxCustomDynamicDescriptor;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\DYNSQLTEMPLATES\\"; }
  void ClearData() override;

  String Name;
  Integer DataType = 0;
  Integer SpecialSubType = 0;
  String Caption;
  String DefaultAlias;
  TStrings* Params() const { return fParams.get(); }
  TStrings* Description() const { return fDescription.get(); }
  TNxParameters* ConditionKinds() const { return fConditionKinds.get(); }

 private:
  std::unique_ptr<TStringList> fParams;
  std::unique_ptr<TStringList> fDescription;
  TOwnedPtr<TNxParameters> fConditionKinds;
};

class TNxCustomProgPointDescriptor : public TNxCustomDynamicDescriptor {
 public:
  using TNxCustomDynamicDescriptor::TNxCustomDynamicDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;

  String Name;
};

class TNxProgPointDescriptor : public TNxCustomProgPointDescriptor {
 public:
  using TNxCustomProgPointDescriptor::TNxCustomProgPointDescriptor;
  String GetDescriptorKey() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

class TNxRepGroupDescriptor : public TNxCustomProgPointDescriptor {
 public:
  using TNxCustomProgPointDescriptor::TNxCustomProgPointDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\REPORTING_GROUPS\\"; }
  void ClearData() override;

  TGUID SiteID;
};

// A relation is its key: "<root>\<packed master>\<packed data source>"; it stores only
// the preamble.
class TNxCustomProgPointRelationDescriptor : public TNxCustomDynamicDescriptor {
 public:
  using TNxCustomDynamicDescriptor::TNxCustomDynamicDescriptor;
  virtual String GetRelationRootKey() = 0;
  String GetDescriptorKey() override;
  using TNxCustomDynamicDescriptor::Delete;
  using TNxCustomDynamicDescriptor::Open;
  bool Open(const TGUID& AMaster, const TGUID& AID, TNxTypeOpen ATypeOpen);
  bool Delete(const TGUID& AMaster, const TGUID& AID);
  const TGUID& Master() const { return fMaster; }
  void SetMaster(const TGUID& AValue) { fMaster = AValue; }

 private:
  TGUID fMaster;
};

class TNxProgPointRelationDescriptor : public TNxCustomProgPointRelationDescriptor {
 public:
  using TNxCustomProgPointRelationDescriptor::TNxCustomProgPointRelationDescriptor;
  String GetRelationRootKey() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

class TNxRepGroupRelationDescriptor : public TNxCustomProgPointRelationDescriptor {
 public:
  using TNxCustomProgPointRelationDescriptor::TNxCustomProgPointRelationDescriptor;
  String GetRelationRootKey() override { return u"\\DYNSQL\\REPORTING_GROUPS\\"; }
};

class TNxProgPointIterator : public TNxCustomDescriptorIterator {
 public:
  explicit TNxProgPointIterator(const TIntfPtr<INxApplicationContext>& AAppContext);
  void LoadNames() override;
  TNxCustomDescriptor* GetItemByName(const String& AName) override;
  TNxCustomDescriptor* LoadItemByName(const String& AName) override;

  TNxProgPointDescriptor* NewProgPoint(const TGUID& AGuid);
  bool DeleteProgPoint(const TGUID& AGuid);
};

class TNxCustomProgPointRelationsIterator : public TNxCustomDescriptorIterator {
 public:
  TNxCustomProgPointRelationsIterator(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& AMaster,
                                      const String& ARootKey);
  virtual String GetRelationRootKey() = 0;
  void LoadNames() override;
  TNxCustomDescriptor* GetItemByName(const String& AName) override;
  TNxCustomDescriptor* LoadItemByName(const String& AName) override;

  TNxCustomProgPointRelationDescriptor* NewRelation(const TGUID& AGuid);
  bool DeleteRelation(const TGUID& AGuid);
  const TGUID& Master() const { return fMaster; }

 private:
  String MasterKey();
  TGUID fMaster;
};

class TNxProgPointRelationsIterator : public TNxCustomProgPointRelationsIterator {
 public:
  TNxProgPointRelationsIterator(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& AMaster);
  TNxCustomDescriptor* NewItemInstance() override;
  String GetRelationRootKey() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

class TNxBOFieldInfoDesc : public TObject {
 public:
  TNxBOFieldInfoDesc(Integer AFieldCode, Integer ASecurityMask, bool AWithNull)
      : fFieldCode(AFieldCode), fSecurityMask(ASecurityMask), fWithNull(AWithNull) {}
  Integer FieldCode() const { return fFieldCode; }
  Integer SecurityMask() const { return fSecurityMask; }
  bool WithNull() const { return fWithNull; }

 private:
  Integer fFieldCode;
  Integer fSecurityMask;
  bool fWithNull;
};

class TNxBOFieldInfoDescriptor : public TNxPersistCustomDescriptor {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  Integer GetVersion() override { return 1; }
  String GetDescriptorKey() override { return u"\\DYNSQL\\BOFIELDS\\"; }

  // A new entry, last in the list; an entry of the same code is removed first.
  TNxBOFieldInfoDesc* NewFieldInfo(Integer AFieldCode, Integer ASecurityMask, bool AWithNull);
  void DeleteFieldInfo(TNxBOFieldInfoDesc* AFieldInfo);
  TNxBOFieldInfoDesc* GetFieldInfo(Integer Index) { return fInfos->GetItem(Index); }
  Integer BOFieldInfoCount() { return fInfos->GetCount(); }

 private:
  TIntfPtr<INxObjectList<TNxBOFieldInfoDesc>> fInfos;
};

// Program points and data sources, from a process-wide cache loaded at the first question
// and kept until FreeProgPoints (not locked: one thread).
class CFxDynSql {
 public:
  CFxDynSql() = delete;
  using TList = TIntfPtr<INxStrings<String>>;

  // The name of a program point; empty when unknown.
  static String GetProgPointName(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& AProgPoint);
  static String GetProgPointName(const TIntfPtr<INxApplicationContext>& AAppContext, const String& AProgPoint);
  // The packed program point of a data source; the packed null GUID when none.
  static String GetProgPointForDynSource(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& ADynSource);
  static String GetProgPointForDynSource(const TIntfPtr<INxApplicationContext>& AAppContext,
                                         const String& ADynSource);
  // The packed program points with their names.
  static void FillProgPointGuids(const TIntfPtr<INxApplicationContext>& AAppContext, const TList& AGuids);
  static void FreeProgPoints();
  static String GetDynSourceName(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& ADynSource);
  // Whether the data source has a condition of that name (case ignored); read with the
  // root application context.
  static bool ExistConditionByName(const String& AConditionName, const TGUID& ADynSource);
  // Fills both lists from the repository and sorts them.
  static void FillProgPoints(const TIntfPtr<INxApplicationContext>& AAppContext, const TList& AProgPoints,
                             const TList& ADynSources);

 private:
  static void Load(const TIntfPtr<INxApplicationContext>& AAppContext);
};

// Registers the class ids of the descriptors (idempotent).
void DynamicSQLDescriptorsUnitInitialization();
