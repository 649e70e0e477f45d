/*
 * Builds the records that describe validation findings and gathers the parameters a field's roll
 * is opened with. Findings are plain values: a field record carries an info block, link and
 * collection records carry child records. The typed Add forms of the roll parameters share one
 * path: Param raises the filter flags through ApplyKind, fetches or creates the parameter in the
 * tree, and the form sets its value. The tree, the codes and the flags sit behind holders, so
 * adding through one copy shows in its other copies.
 */
#include "base/lib/Core/model/uValidationRec.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/streams/iZUDGuid.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Validation records

TValidationInfo TValidationInfo::New(Integer AFieldCode, const String& ADescription, const String& ADisplayLabel,
                                     const String& ACLSID) {
  TValidationInfo info;
  info.fFieldCode = AFieldCode;
  info.fDescription = ADescription;
  info.fDisplayLabel = ADisplayLabel;
  info.fCLSID = ACLSID;
  return info;
}

TValidationRec TValidationRec::NewField(Integer AFieldCode, const String& AField, const String& ADescription,
                                        const String& ADisplayLabel, const TGUID& ACLSID) {
  // A new record starts as vkObjectField, so a field finding has to set vkField itself. fItems
  // stays empty, which makes the record a leaf.
  TValidationRec rec;
  rec.fField = AField;
  rec.fKind = vkField;
  rec.fInfo = TValidationInfo::New(AFieldCode, ADescription, ADisplayLabel,
                                   ZUDGuid::IsNull(ACLSID) ? String() : ZUDGuid::Pack(ACLSID));
  return rec;
}

// fInfo keeps its defaults here, code 0 and empty texts, because the node only names the field and
// carries the findings below it. AItems may contain such nodes again, which gives the tree its
// depth.
TValidationRec TValidationRec::NewObjectField(const String& AField, const TVec<TValidationRec>& AItems) {
  TValidationRec rec;
  rec.fField = AField;
  rec.fKind = vkObjectField;
  rec.fItems = AItems;
  return rec;
}

TValidationRec TValidationRec::NewCollectionField(const String& AField, const TVec<TValidationRec>& AItems) {
  TValidationRec rec = NewObjectField(AField, AItems);
  rec.fKind = vkCollectionField;
  return rec;
}

// ---------------------------------------------------------------------------
// Roll parameters

namespace {
// Each call makes a fresh parameter with its own holder, so records built separately do not share
// a flag. Equals relies on this, since it compares the holders and not the Boolean inside.
TIntfPtr<IRc<TNxBooleanParameter>> NewFilter(bool AValue) {
  TNxBooleanParameter* filter = NxCreate<TNxBooleanParameter>();
  filter->SetAsBoolean(AValue);
  return TRc<TNxBooleanParameter>::New(filter);
}
}  // namespace

TNxBOFieldRollParams::TNxBOFieldRollParams(TVoid)
    : InternalParams(TRc<TNxParameters>::New(NxCreate<TNxParameters>())),
      InternalDependsOn(CFxHashSetFactory<Integer>::New()),
      RelatedFilter(NewFilter(false)),
      ExistFilter(NewFilter(false)) {}

TNxBOFieldRollParams TNxBOFieldRollParams::Create(const TNxBOFieldRollParams& ASource) {
  // The private default constructor allocates no holders, so all four must be assigned before the
  // record is returned: Params and the flag methods dereference them without a check.
  TNxBOFieldRollParams result;
  // The clone goes into an ordinary holder, so the copy owns its tree even when ASource works on a
  // foreign one.
  result.InternalParams = TRc<TNxParameters>::New(ASource.Params()->Clone());
  result.InternalDependsOn = CFxHashSetFactory<Integer>::New();
  for (Integer code : ASource.InternalDependsOn->ToArray()) result.InternalDependsOn->Add(code);
  result.RelatedFilter = NewFilter(ASource.IsRelatedFilter());
  result.ExistFilter = NewFilter(ASource.IsExistFilter());
  return result;
}

// Swaps the holder in this record alone: copies taken earlier keep the previous tree but still
// share the codes and flags. The owner must keep AInternalParams alive as long as this record or a
// later copy uses it.
void TNxBOFieldRollParams::SetForeignInternalParams(TNxParameters* AInternalParams) {
  // The holder's dispose procedure does nothing: the tree is not ours.
  InternalParams = TRc<TNxParameters>::New(AInternalParams, [](TNxParameters*) {});
}

// Flags are only raised here, so a later pkNonFilter or pkUnrelated does not withdraw an earlier
// pkRelated. Starting from two False flags, pkRelated sets both, pkUnrelated sets ExistFilter
// alone and pkNonFilter changes nothing.
void TNxBOFieldRollParams::ApplyKind(TNxBOFieldRollParamKind AKind) {
  if (AKind == pkRelated) SetRelatedFilter();
  if (AKind == pkRelated || AKind == pkUnrelated) SetExistFilter();
}

void TNxBOFieldRollParams::AddDependsOn(const std::vector<Integer>& ADependsOn) {
  for (Integer code : ADependsOn)
    if (!InternalDependsOn->Contains(code)) InternalDependsOn->Add(code);
}

TNxParameter* TNxBOFieldRollParams::Param(TNxDataType ADataType, const String& AParamName,
                                          TNxBOFieldRollParamKind AKind) {
  ApplyKind(AKind);
  return Params()->GetOrCreateParam(ADataType, AParamName);
}

void TNxBOFieldRollParams::Add(const String& AParamName, const String& AValue, TNxBOFieldRollParamKind AKind) {
  Param(dtString, AParamName, AKind)->SetAsString(AValue);
}
void TNxBOFieldRollParams::AddDateTime(const String& AParamName, TDateTime AValue, TNxBOFieldRollParamKind AKind) {
  Param(dtDateTime, AParamName, AKind)->SetAsDateTime(AValue);
}
void TNxBOFieldRollParams::Add(const String& AParamName, double AValue, TNxBOFieldRollParamKind AKind) {
  Param(dtFloat, AParamName, AKind)->SetAsFloat(AValue);
}
void TNxBOFieldRollParams::Add(const String& AParamName, TObject* AValue, TNxBOFieldRollParamKind AKind) {
  Param(dtObject, AParamName, AKind)->SetAsObject(AValue);
}
void TNxBOFieldRollParams::Add(const String& AParamName, const TGUID& AValue, TNxBOFieldRollParamKind AKind) {
  Param(dtGuid, AParamName, AKind)->SetAsGuid(AValue);
}
void TNxBOFieldRollParams::Add(const String& AParamName, Integer AValue, TNxBOFieldRollParamKind AKind,
                               TNxDataType AParamType) {
  Param(AParamType, AParamName, AKind)->SetAsInteger(AValue);
}
void TNxBOFieldRollParams::Add(const String& AParamName, bool AValue, TNxBOFieldRollParamKind AKind,
                               TNxDataType AParamType) {
  Param(AParamType, AParamName, AKind)->SetAsBoolean(AValue);
}
TNxParameter* TNxBOFieldRollParams::Add(TNxDataType ADataType, const String& AParamName,
                                        TNxBOFieldRollParamKind AKind) {
  return Param(ADataType, AParamName, AKind);
}

// The typed forms with field codes store the codes and go on as pkUnrelated. ExistFilter therefore
// turns True even when ADependsOn is empty, and RelatedFilter stays as it was.
void TNxBOFieldRollParams::Add(const String& AParamName, const String& AValue, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated);
}
void TNxBOFieldRollParams::AddDateTime(const String& AParamName, TDateTime AValue,
                                       const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  AddDateTime(AParamName, AValue, pkUnrelated);
}
void TNxBOFieldRollParams::Add(const String& AParamName, double AValue, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated);
}
void TNxBOFieldRollParams::Add(const String& AParamName, TObject* AValue, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated);
}
void TNxBOFieldRollParams::Add(const String& AParamName, const TGUID& AValue, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated);
}
void TNxBOFieldRollParams::Add(const String& AParamName, Integer AValue, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated, dtInteger);
}
void TNxBOFieldRollParams::Add(const String& AParamName, bool AValue, const std::vector<Integer>& ADependsOn,
                               TNxDataType AParamType) {
  AddDependsOn(ADependsOn);
  Add(AParamName, AValue, pkUnrelated, AParamType);
}

template <class F>
TNxBOFieldRollParamKind TNxBOFieldRollParams::KindOf(const TIntfPtr<INxBusinessMoniker>& ADependOn,
                                                     const F& AFields) {
  // The tests run left to right, so the business object is asked for only once the moniker is
  // known to be set and bound.
  if (!ADependOn || ADependOn->GetIsNull() || !ADependOn->GetBinded()) return pkUnrelated;
  const TIntfPtr<INxBusinessObject> object = HostGiven(ADependOn->GetBusinessObject());
  return object->IsFieldChange(AFields) ? pkRelated : pkUnrelated;
}

void TNxBOFieldRollParams::Add(const String& AParamName, const String& AValue,
                               const TIntfPtr<INxBusinessMoniker>& ADependOn, const std::vector<String>& AFields) {
  Add(AParamName, AValue, KindOf(ADependOn, AFields));
}
void TNxBOFieldRollParams::Add(const String& AParamName, const String& AValue,
                               const TIntfPtr<INxBusinessMoniker>& ADependOn, const std::vector<Integer>& AFields) {
  Add(AParamName, AValue, KindOf(ADependOn, AFields));
}
void TNxBOFieldRollParams::Add(const String& AParamName, bool AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
                               const std::vector<String>& AFields) {
  Add(AParamName, AValue, KindOf(ADependOn, AFields), dtBoolean);
}
void TNxBOFieldRollParams::Add(const String& AParamName, Integer AValue, const TIntfPtr<INxBusinessMoniker>& ADependOn,
                               const std::vector<String>& AFields) {
  Add(AParamName, AValue, KindOf(ADependOn, AFields), dtInteger);
}
void TNxBOFieldRollParams::Add(const String& AParamName, TObject* AValue,
                               const TIntfPtr<INxBusinessMoniker>& ADependOn, const std::vector<String>& AFields) {
  Add(AParamName, AValue, KindOf(ADependOn, AFields));
}

// The kind is applied before AParams runs, so the flags are raised even if the procedure adds
// nothing. Parameters added inside can raise them further with their own kinds.
void TNxBOFieldRollParams::Add(const TParamsProc& AParams, TNxBOFieldRollParamKind AKind) {
  ApplyKind(AKind);
  AParams(*this);
}
void TNxBOFieldRollParams::Add(const TParamsProc& AParams, const std::vector<Integer>& ADependsOn) {
  AddDependsOn(ADependsOn);
  AParams(*this);
}
void TNxBOFieldRollParams::Add(const TParamsProc& AParams, const TFuncRef<TNxBOFieldRollParamKind>& AFuncKind) {
  Add(AParams, AFuncKind());
}
void TNxBOFieldRollParams::Add(const TParamsProc& AParams, const TIntfPtr<INxBusinessMoniker>& ADependOn,
                               const std::vector<String>& AFields) {
  Add(AParams, KindOf(ADependOn, AFields));
}
void TNxBOFieldRollParams::Add(const TParamsProc& AParams, const TIntfPtr<INxBusinessMoniker>& ADependOn,
                               const std::vector<Integer>& AFields) {
  Add(AParams, KindOf(ADependOn, AFields));
}

bool TNxBOFieldRollParams::Equals(const TNxBOFieldRollParams& ALeft, const TNxBOFieldRollParams& ARight) {
  if (!ALeft.Params()->IsSame(ARight.Params(), ckBasic)) return false;
  // With equal counts a one-way test is enough, because a set holds no duplicates: {1, 2} against
  // {1} fails at the count, {1, 2} against {1, 3} fails at 2.
  if (ALeft.InternalDependsOn->GetCount() != ARight.InternalDependsOn->GetCount()) return false;
  for (Integer code : ALeft.InternalDependsOn->ToArray())
    if (!ARight.InternalDependsOn->Contains(code)) return false;
  // Pointers are compared, not values: two fresh records with all flags False are still unequal.
  return ALeft.RelatedFilter.get() == ARight.RelatedFilter.get() && ALeft.ExistFilter.get() == ARight.ExistFilter.get();
}

Integer TNxBOFieldRollParams::GetHashCode(const TNxBOFieldRollParams& AValue) {
  uint32_t treeHash = 0;
  AValue.Params()->UpdateHash(treeHash);
  uint32_t hash = NxHashLittle(&treeHash, sizeof(treeHash), 0);
  // A hash set gives no fixed order, so the codes are sorted first: sets filled as 7, 3 and as 3,
  // 7 both hash 3 and then 7, each step seeded with the previous result.
  std::vector<Integer> codes = AValue.InternalDependsOn->ToArray();
  std::sort(codes.begin(), codes.end());
  for (Integer code : codes) hash = NxHashLittle(&code, sizeof(code), hash);
  // One byte of each holder reference, as equality compares the holders.
  const Byte related = Byte(reinterpret_cast<uintptr_t>(AValue.RelatedFilter.get()));
  // The cast keeps the low eight bits of the address, for example 0x34 of 0x1234. Different
  // holders can hash alike, and Equals then tells them apart. Being built from addresses, the hash
  // means nothing outside the running process.
  const Byte exist = Byte(reinterpret_cast<uintptr_t>(AValue.ExistFilter.get()));
  hash = NxHashLittle(&related, 1, hash);
  hash = NxHashLittle(&exist, 1, hash);
  return Integer(hash);
}

TNxBOFieldRollParams NxBOFieldRollParams::New() { return TNxBOFieldRollParams(TVoid()); }

TNxBOFieldRollParams NxBOFieldRollParams::New(TNxParameters* AInternalParams) {
  // The braces matter: result(TVoid()) would declare a function instead of a variable. The empty
  // tree made here is replaced by the foreign one in the next step.
  TNxBOFieldRollParams result(TVoid{});
  result.SetForeignInternalParams(AInternalParams);
  return result;
}
