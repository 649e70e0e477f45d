/*
 * Supplies ready-made fields to business objects through a factory and an extension per field. The
 * factory holds the field's descriptor and the extension class: it registers the descriptor once
 * for the class, and for an object it makes an extension bound to the same field code. An
 * extension answers only for its own code, so the object can ask one after another. Values set
 * from outside go through setters that mark the object updated, while the identity and save steps
 * mostly write the stored value directly. A separate extension keeps the assign functions and runs
 * them in the order they were added.
 */
#include "base/lib/Core/objects/business/uBOFieldExtensions.h"

#include "base/lib/Core/shared/NALShaHash.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/streams/iZUDBase64.h"
#include "nx/zud/streams/iZUDGuid.h"

namespace {
// The user written when the object space knows no user.
const char16_t* const cSuperUserOID = u"SUPER00000";
}  // namespace

// ---------------------------------------------------------------------------
// TNxFieldExtension

TNxFieldExtension::TNxFieldExtension(TNxCOMObject* AObj, Integer AFieldCode) : fObj(AObj), fFieldCode(AFieldCode) {
  NX_ASSERT(AObj, u"TNxFieldExtension: the object is not given.");
}

TNxObjectState TNxFieldExtension::ObjectState() const { return Obj<INxBusinessObjectExtensionInternals>()->GetState(); }

void TNxFieldExtension::SetUpdated() const { Obj<INxBusinessObjectExtensionInternals>()->SetUpdated(); }

// The company cache is optional, so it is asked for with Supports and a nil answer leads to the
// fallback. The object space is obtained through Obj, which raises when the object lacks that
// interface.
String TNxFieldExtension::CurrentUserID() const {
  const TIntfPtr<INxObjectSpace> space = Obj<INxObtainObjectSpace>()->GetObjectSpace();
  if (TIntfPtr<INxCompanyCache> company = Supports<INxCompanyCache>(space)) return company->GetUserID();
  return cSuperUserOID;
}

// ---------------------------------------------------------------------------
// TNxDateTimeExtension

bool TNxDateTimeExtension::AllowDateValidate(Integer ACode, bool& AValue) {
  // The result and AValue say different things: true means the field is served here, and AValue =
  // false then switches the date validation off for it.
  if (ACode != fFieldCode) return false;
  AValue = false;
  return true;
}

bool TNxDateTimeExtension::GetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  AValue->SetAsDateTime(Value());
  return true;
}

bool TNxDateTimeExtension::SetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  SetValue(AValue->GetAsDateTime());
  return true;
}

// Setting the same time twice marks the object only once. The value is stored before SetUpdated,
// so whatever that call triggers already reads the new one.
void TNxDateTimeExtension::SetValue(TDateTime AValue) {
  // A not-a-number on either side compares unequal.
  if (!(AValue != fValue)) return;
  fValue = AValue;
  SetUpdated();
}

// ---------------------------------------------------------------------------
// TNxStringExtension

bool TNxStringExtension::GetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  AValue->SetAsString(Value());
  return true;
}

bool TNxStringExtension::SetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  SetValue(AValue->GetAsString());
  return true;
}

// InitNewIdentity comes through here too: clearing a text that is already empty leaves the object
// unmarked, clearing a filled one marks it. The date extension resets its value without this step.
void TNxStringExtension::SetValue(const String& AValue) {
  if (AValue == fValue) return;
  fValue = AValue;
  SetUpdated();
}

// ---------------------------------------------------------------------------
// TNxBusinessMonikerExtension

void TNxBusinessMonikerExtension::Initialize() {
  // The link starts with an empty object id. The other methods use fValue_ID without creating it,
  // so this must run before any of them; InitObject sees to that.
  fValue_ID = HostGiven(Obj<INxBusinessObjectExtensionInternals>()->CreateOwnedCachedMoniker(1, GetCLSID(), String()));
}

void TNxBusinessMonikerExtension::SetMonikerOID(const String& AOID) {
  HostGiven(IntfCast<INxBusinessMonikerWritable>(fValue_ID))->SetOID(AOID);
}

void TNxBusinessMonikerExtension::InitNewIdentity() { SetMonikerOID(cEmptyOID); }

void TNxBusinessMonikerExtension::AfterConnect() {
  HostGiven(fValue_ID)->ConnectToObjectSpace(Obj<INxObtainObjectSpace>()->GetObjectSpace());
}

bool TNxBusinessMonikerExtension::GetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  AValue->SetAsString(HostGiven(fValue_ID)->GetOID());
  return true;
}

// The id text is wrapped in a temporary moniker, so that text and moniker callers share the
// comparison and the marking in SetValue_ID. The temporary one is not kept as the field's moniker.
bool TNxBusinessMonikerExtension::SetFieldValue(Integer ACode, TNxParameter* AValue) {
  if (ACode != fFieldCode) return false;
  const TIntfPtr<INxObjectSpace> space = HostGiven(Obj<INxObtainObjectSpace>()->GetObjectSpace());
  const TIntfPtr<INxBusinessMonikerService> monikers = HostGiven(IntfCast<INxBusinessMonikerService>(space->GetAppContext()));
  SetValue_ID(HostGiven(monikers->CreateBusinessMoniker(GetCLSID(), AValue->GetAsString(), 0)));
  return true;
}

// Only the object ids are compared: another moniker with the same id changes nothing. On a
// difference the own moniker is altered in place, so a reference handed out by ResolveReference
// still points to the field's moniker.
void TNxBusinessMonikerExtension::SetValue_ID(const TIntfPtr<INxBusinessMoniker>& AValue) {
  if (HostGiven(AValue)->GetOID() == HostGiven(fValue_ID)->GetOID()) return;
  HostGiven(IntfCast<INxBusinessMonikerWritable>(fValue_ID))->TakeOver(AValue);
  SetUpdated();
}

TIntfPtr<INxBusinessMoniker> TNxBusinessMonikerExtension::ResolveReference(Integer ACode) {
  return ACode == fFieldCode ? fValue_ID : nullptr;
}

bool TNxBusinessMonikerExtension::GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) {
  if (ACode != fFieldCode) return TNxFieldExtension::GetFieldRollInfo(ACode, ARollClassID, ARollMask);
  ARollClassID = GetRollClassID();
  ARollMask = 0;
  return true;
}

bool TNxBusinessMonikerExtension::FieldValidate(Integer ACode) {
  // True means "valid" here, not "served" as in the field methods, so a foreign code must pass and
  // not fail the object's validation.
  if (ACode != fFieldCode) return true;
  return Obj<INxLinkFieldValidation>()->ValidateLinkField(ACode, true);
}

// ---------------------------------------------------------------------------
// The concrete extensions

void TNxCreatedAtExtension::BeforeSaveBlock() {
  // Overwrites whatever a caller had set on the new object. Writing fValue directly keeps the save
  // from marking the object updated again.
  if (ObjectState().Contains(osNew)) fValue = Obj<INxBusinessObjectClock>()->GetCurrentDateTime();
}

void TNxCorrectedAtExtension::BeforeSaveBlock() {
  // The complement of the creation time: the first save leaves the value alone, so a record not
  // yet corrected keeps the 0 from InitNewIdentity unless a caller set another.
  if (!ObjectState().Contains(osNew)) fValue = Obj<INxBusinessObjectClock>()->GetCurrentDateTime();
}

// The user is taken when the identity is made, not at the save, and replaces the empty id the base
// class would write.
void TNxCreatedByExtension::InitNewIdentity() { SetMonikerOID(CurrentUserID()); }

void TNxCorrectedByExtension::BeforeSaveBlock() {
  // A new object keeps the empty id from the inherited InitNewIdentity until it is saved again as
  // an existing one.
  if (!ObjectState().Contains(osNew)) SetMonikerOID(CurrentUserID());
}

// There is no test for a new object: the digest is recomputed at each call, so a value set by hand
// does not survive a save.
void TNxHashSHA1Extension::BeforeSaveBlock() {
  TStream* data = Obj<INxBusinessObjectDataStream>()->GetDataStream();
  NX_ASSERT(data, u"TNxHashSHA1Extension: the object gave no data stream.");
  fValue = ZUDBase64::EncodeBase64(NALShaHash::HashOfStream(data, aSHA1));
}

// ---------------------------------------------------------------------------
// TNxFieldFactoryExtension

void TNxFieldFactoryExtension::InitObject(TNxCOMObject* AObj) {
  // The extension gets its code from the descriptor, so the structure and the object agree on it.
  // Registration precedes Initialize: the object already holds the extension when its moniker is
  // created.
  const TIntfPtr<TNxFieldExtension> extension = fExtensionClass(AObj, fField.Code);
  HostGiven(IntfCast<INxBOExtensionRegistry>(AObj))
      ->RegisterExtension(TIntfPtr<IInterface>(static_cast<INxBOStructureExtension*>(extension.get())));
  extension->Initialize();
}

void TNxFieldFactoryExtension::RegisterStructure(const TGUID& AClassID) {
  StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
    // Nothing to register into once the manager is gone (the module unloads).
    if (!AManager) return;
    // The structure receives the address of the factory's own descriptor; no copy is made here.
    AManager->GetStructureAs<INxStructureDefinition>(AClassID)->RegisterField(&fField);
  });
}

// ---------------------------------------------------------------------------
// TNxAssignExtension

void TNxAssignExtension::Assign(const TIntfPtr<INxBusinessObject>& ASource) {
  // With own functions A and B and a source that has only B, A keeps its state and B takes over
  // the source's. GetActive is asked after that, so it answers for the state just taken over. With
  // a nil source the active functions still run and get nil.
  TIntfPtr<INxBOAssignExtension> source;
  if (ASource) source = HostGiven(IntfCast<INxBOAssignExtension>(ASource));
  // A copy: a function may add others while it runs.
  const std::vector<TIntfPtr<INxBOAssignFunc>> funcs = fAssignFuncs;
  for (const TIntfPtr<INxBOAssignFunc>& func : funcs) {
    if (source)
      if (TIntfPtr<INxBOAssignFunc> same = source->FindAssignFunc(func->GetID())) func->TakeOverState(same);
    if (func->GetActive()) func->AssignFrom(ASource);
  }
}

void TNxAssignExtension::SaveRelatedObjectsFromAssign() {
  // Copied for the same reason as in Assign. Nothing records whether Assign ran, so the active
  // functions are called either way.
  const std::vector<TIntfPtr<INxBOAssignFunc>> funcs = fAssignFuncs;
  for (const TIntfPtr<INxBOAssignFunc>& func : funcs)
    if (func->GetActive()) func->SaveRelatedObjects();
}

TIntfPtr<INxBOAssignFunc> TNxAssignExtension::GetAssignFunc(Integer AIndex) {
  // With two functions the indexes 0 and 1 are valid; -1 and 2 raise, as does any index on an
  // empty list.
  if (AIndex < 0 || AIndex >= GetCount())
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fAssignFuncs[size_t(AIndex)];
}

// Adding does not check for duplicates, so of two functions with one id the later is never found
// here, though Assign still runs both.
TIntfPtr<INxBOAssignFunc> TNxAssignExtension::FindAssignFunc(const TGUID& AID) {
  for (const TIntfPtr<INxBOAssignFunc>& func : fAssignFuncs)
    if (ZUDGuid::Compare(func->GetID(), AID)) return func;
  return nullptr;
}

// ---------------------------------------------------------------------------
// CFxBOExt

namespace {

// Fills what the standard fields have in common; the data type is left to the caller.
TNxBusinessFieldDescRecord StandardField(Integer ACode, const char16_t* AName, TNxBusinessFieldKinds AKind,
                                         const char16_t* ALabel, const char16_t* AHint) {
  TNxBusinessFieldDescRecord field;
  field.Name = AName;
  field.Code = ACode;
  field.Kind = AKind;
  field.SetDisplayLabel(ALabel);
  field.SetDisplayHint(AHint);
  return field;
}

TNxBusinessFieldDescRecord DateField(Integer ACode, const char16_t* AName, const char16_t* ALabel,
                                     const char16_t* AHint) {
  TNxBusinessFieldDescRecord field =
      StandardField(ACode, AName, {fkPersistent, fkDataProtectionUnable}, ALabel, AHint);
  field.DataType = dtDateTime;
  field.ShowTime = true;
  return field;
}

TNxBusinessFieldDescRecord UserField(Integer ACode, const char16_t* AName, const char16_t* ALabel,
                                     const char16_t* AHint) {
  // Sets the class of the linked object but no data type, which stays at the record's default.
  // Unlike the date fields, these are closed to editing by the user.
  TNxBusinessFieldDescRecord field = StandardField(
      ACode, AName, {fkPersistent, fkObjectLink, fkNotUserEdit, fkDataProtectionUnable}, ALabel, AHint);
  field.CLSID = cNxUserClassId;
  return field;
}

// The factory stores its own copy of the descriptor, so callers may pass a local one.
TIntfPtr<INxBOFactoryExtension> Factory(TNxFieldExtensionClass AClass, const TNxBusinessFieldDescRecord& AField) {
  return TIntfPtr<INxBOFactoryExtension>(NxCreate<TNxFieldFactoryExtension>(AClass, AField));
}

}  // namespace

TIntfPtr<INxBOFactoryExtension> CFxBOExt::CreatedAt(Integer AFieldCode) {
  return Factory(FieldExtensionClassOf<TNxCreatedAtExtension>(),
                 DateField(AFieldCode, u"CreatedAt$DATE", u"Vytvorené", u"Dátum a čas vytvorenia"));
}

TIntfPtr<INxBOFactoryExtension> CFxBOExt::CorrectedAt(Integer AFieldCode) {
  return Factory(FieldExtensionClassOf<TNxCorrectedAtExtension>(),
                 DateField(AFieldCode, u"CorrectedAt$DATE", u"Opravené", u"Dátum a čas poslednej opravy"));
}

TIntfPtr<INxBOFactoryExtension> CFxBOExt::CreatedBy(Integer AFieldCode) {
  return Factory(FieldExtensionClassOf<TNxCreatedByExtension>(),
                 UserField(AFieldCode, u"CreatedBy_ID", u"Vytvoril", u"Užívateľ, ktorý záznam vytvoril"));
}

TIntfPtr<INxBOFactoryExtension> CFxBOExt::CorrectedBy(Integer AFieldCode) {
  return Factory(FieldExtensionClassOf<TNxCorrectedByExtension>(),
                 UserField(AFieldCode, u"CorrectedBy_ID", u"Opravil", u"Užívateľ, ktorý záznam naposledy opravil"));
}

TIntfPtr<INxBOFactoryExtension> CFxBOExt::HashSHA1(Integer AFieldCode) {
  // Base64 tells upper from lower case, so the field must be compared case-sensitively.
  TNxBusinessFieldDescRecord field = StandardField(AFieldCode, u"Hash", {fkPersistent, fkNotUserEdit, fkAnsiCaseSensitive},
                                                   u"Hash", u"Hash (odtlačok) vypočítaný z dát objektu");
  field.DataType = dtString;
  // A SHA-1 digest has 20 bytes: 18 of them make 6 groups of 4 characters, the last 2 make one
  // padded group, 24 + 4 = 28.
  field.Size = 28;
  return Factory(FieldExtensionClassOf<TNxHashSHA1Extension>(), field);
}

// Repeated calls for one object add to the same extension, and the order of the calls is the order
// in which Assign runs the functions.
void CFxBOExt::AddAssignFunc(TNxCOMObject* AObj, const TIntfPtr<INxBOAssignFunc>& AAssignFunc) {
  NX_ASSERT(AObj, u"CFxBOExt.AddAssignFunc: the object is not given.");
  FindOrRegisterExtension<INxBOAssignExtension, TNxAssignExtension>(AObj)->AddAssignFunc(AAssignFunc);
}
