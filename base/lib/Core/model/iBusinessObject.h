// The interfaces of the host's business-object runtime: business objects, monikers,
// object spaces and the services a context offers around them. The host implements
// them; this system only calls them. Each interface declares the operations that our
// units call; a unit that needs a further operation adds it here.
#pragma once

#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/model/iSecureX.h"
#include "base/lib/Core/model/iStructure.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Sets.h"

#include "nx/zud/runtime/Rc.h"

#include <vector>

class INxBusinessMoniker;
class INxKeysDefinition;
class IEntityValues;
struct TValidationRec;         // uValidationRec.h
struct TNxBOFieldRollParams;  // uValidationRec.h

// What a roll is asked to do with the value of a request.
enum TNxValidate : Byte { vkFindExact, vkList, vkLookUp, vkFindPart, vkPrefill, vkCorrectSelected };
// Whether a validation may take the only record that matches.
enum TNxPrefillingMethod : Byte { pmNone, pmOnlyIfOne };

// A service the host answered with nil fails as a failed interface cast would, instead
// of being called through nil. The reference is valid within the calling expression.
template <class I>
const TIntfPtr<I>& HostGiven(const TIntfPtr<I>& AService) {
  if (!AService) RaiseIntfCastError();
  return AService;
}

// States of a business object.
// osDeleted: removed from its store; osMarkForDelete: goes with its owner's next save.
enum TNxObjectStateItem : Byte { osNew = 0, osUpdated, osInvalid, osDeleted, osMarkForDelete };
using TNxObjectState = TSet<TNxObjectStateItem>;

class IEntity;
template <class T>
struct TOp;

// Base of the business objects: entity loading of the class.
class IEntity : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{77D6294B-5A47-40BF-AAC7-BEB766473104}");
  // The loads the class adds to the load of an object (AObjIdExpr: its object id, or the
  // reference to it in a nested load); each yields a procedure to run on the loaded object.
  virtual TVec<TOp<TProcRef<TIntfPtr<IEntity>>>> GetAdditionalLoads(const String& AObjIdExpr) = 0;
  // Whether the class takes part in loading linked objects with an entity query.
  virtual bool GetTakesPartInEntityLoading() = 0;
};

class INxBusinessObject : public virtual IEntity {
 public:
  NX_INTERFACE_GUID("{CA2D6CE2-A9E3-11D1-950D-0000E8D78F59}");
  virtual TNxObjectState GetState() = 0;
  virtual String GetOID() = 0;
  virtual Integer GetVersion() = 0;
  virtual bool IsFieldChange(Integer ACode) = 0;
  virtual bool IsFieldChange(const std::vector<Integer>& ACodes) = 0;
  virtual bool IsFieldChange(const std::vector<String>& ANames) = 0;
  // The findings of the object's last validation, one tree per field in error (empty
  // when the object is valid).
  virtual TVec<TValidationRec> GetValidations() = 0;
  virtual void ClearValidateErrors() = 0;
  // The message of the last validation error; AErrorFld receives the field in error.
  virtual String GetErrorMsg(String& AErrorFld) = 0;
  virtual void Invalidate() = 0;
  virtual bool Validate() = 0;
  virtual bool SoftValidate() = 0;
  virtual bool CanDelete() = 0;
  virtual bool SoftDelete() = 0;
  virtual void Save() = 0;
  virtual void Delete() = 0;
  virtual void Refresh() = 0;
  virtual TIntfPtr<INxBusinessMoniker> CreateMoniker() = 0;
  // Fills AKeys (holding the current values on entry) with the object's values of the
  // keys of ADefinition, one per key description in order.
  virtual void PopulateKeys(TStrings* AKeys, const TIntfPtr<INxKeysDefinition>& ADefinition) = 0;
  virtual String GetFieldValueAsString(Integer ACode) = 0;
  virtual Integer GetFieldValueAsInteger(Integer ACode) = 0;
  virtual double GetFieldValueAsFloat(Integer ACode) = 0;
  // The name of the object's class as the user sees it.
  virtual String GetDisplayTypeName() = 0;
  // Makes the object a new one of its class (a new identity, state osNew).
  virtual void New() = 0;
  // As New, without giving the object an identity.
  virtual void NewWithoutIdentity() = 0;
  // Fills a new object's default values.
  virtual void Prefill() = 0;
  // Marks the object to be deleted with its owner's next save.
  virtual void MarkForDelete() = 0;
  // Takes over the field values of ASource.
  virtual void Assign(const TIntfPtr<INxBusinessObject>& ASource) = 0;
  // Whether the user may change the field of that name now.
  virtual bool CanUpdateField(const String& AFieldName) = 0;
};

class INxBusinessObjectExtensionInternals : public virtual INxBusinessObject {
 public:
  NX_INTERFACE_GUID("{BF7A4E3E-D470-4501-9D44-DDA2CC00CB1F}");
  // A moniker owned by the object.
  virtual TIntfPtr<INxBusinessMoniker> CreateOwnedCachedMoniker(Integer AMonID, const TGUID& ACLSID,
                                                                const String& AName) = 0;
  virtual void SetUpdated() = 0;
};

class INxBusinessMoniker : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C8AE0621-B1B5-11D1-950D-0000E8D78F59}");
  virtual String GetOID() = 0;
  virtual void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>& AObjectSpace) = 0;
  virtual bool GetBinded() = 0;
  virtual bool GetIsNull() = 0;
  virtual TIntfPtr<INxBusinessObject> GetBusinessObject() = 0;
  virtual TGUID GetCLSID() = 0;
  virtual String GetDisplayName() = 0;
  virtual TNxObjectState GetState() = 0;
  virtual bool IsLoaded() = 0;
  // The values of an entity load the moniker keeps until its object is bound; nil when
  // it has none.
  virtual TIntfPtr<IEntityValues> GetEntityValues() = 0;
  virtual void SetEntityValues(const TIntfPtr<IEntityValues>& AValues) = 0;
};

// The key holder of a moniker: the keys definition and key values a list of monikers
// (a package) hands to its monikers, read back by key number.
class INxMonikerKeysFacet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{26B60680-CD56-11D1-950D-0000E8D78F59}");
  virtual TIntfPtr<INxKeysDefinition> GetKeysDefinition() = 0;
  virtual void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) = 0;
  // One value per key description, in order.
  virtual void SetKeyValues(TStrings* AValues) = 0;
  virtual String GetKeyValue(Integer AIndex) = 0;
};

// What FillValuesFromEnabledFields does with the fields that data protection disabled:
// leave them as they are or clear them.
enum TNxDataProtectionDisabledFieldsFillMode : Byte { dpfmIgnore = 0, dpfmClear };


class INxBusinessData : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4ADA26F7-ACF9-11D1-950D-0000E8D78F59}");
  virtual Integer GetFieldCode(const String& AName) = 0;
  virtual PNxBusinessFieldDescRecord GetFieldDesc(const String& AFldName) = 0;
  virtual bool FindFieldDesc(Integer AFldCode, PNxBusinessFieldDescRecord& ADesc) = 0;
  // The moniker of a link field.
  virtual TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) = 0;
  // The class id of the objects a link field points to; raises for a name that is not a
  // link field of the class.
  virtual TGUID GetFieldClassID(const String& AFieldName) = 0;
  // The descriptions of the fields of those names (no names: every field of the source).
  virtual TNxBusinessFieldDescArray GetFieldDescriptions(TStrings* AFieldNames, TNxFieldsSource ASource) = 0;
  // Clears AParams and adds one typed, empty member per field of those names (no names:
  // every field).
  virtual void GetFields(TStrings* AFieldNames, TNxParameters* AParams) = 0;
  // True when data protection disables some of the fields of AAll; AEnabled then
  // receives the enabled ones.
  virtual bool ExcludeDisabledFields(TNxParameters* AAll, TIntfPtr<IRc<TNxParameters>>& AEnabled, bool AWrite,
                                     bool AIgnoreDataProtection) = 0;
  virtual void GetFieldValues(TNxParameters* AParams, bool AIgnoreDataProtection) = 0;
  virtual void SetFieldValues(TNxParameters* AParams) = 0;
  // Copies the values of AEnabled back into AAll; the disabled fields as AFillMode says.
  virtual void FillValuesFromEnabledFields(TNxParameters* AAll, TNxParameters* AEnabled,
                                           TNxDataProtectionDisabledFieldsFillMode AFillMode) = 0;

  // The edit-method settings of the field of that code (a user-defined field's, codes of
  // 800000 and above) as name=value lines into AEnumeration.
  virtual void GetFieldEditMethod(Integer ACode, TStrings* AEnumeration) = 0;
};

class INxDataRow : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{36982361-40EE-11D2-9706-00A0245A4537}");
  // The moniker of the document the row belongs to (empty for a row without one).
  virtual TIntfPtr<INxBusinessMoniker> GetHeader() = 0;
};

class INxBusinessObjectSpaceLink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4ADA26E1-ACF9-11D1-950D-0000E8D78F59}");
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
  virtual TGUID GetPersistCLSID() = 0;
};

// The keys side of a moniker: the keys definition whose key values it answers.

// The monikers of the rows (or any objects) of one class, in order.
class INxBusinessMonikerCollection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0C3E5E1A-6F53-4C0B-9B1E-2F7D35E8A901}");
  virtual Integer GetCount() = 0;
  virtual TIntfPtr<INxBusinessMoniker> GetMoniker(Integer AIndex) = 0;
  virtual TIntfPtr<INxBusinessObject> GetBusinessObject(Integer AIndex) = 0;
  virtual String GetOID(Integer AIndex) = 0;
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
  virtual TGUID GetCLSID() = 0;
  // A new object of the collection's class, added as its last row.
  virtual TIntfPtr<INxBusinessObject> AddNewObject() = 0;
  // The row of the object; -1 when none.
  virtual Integer IndexOfObject(const TIntfPtr<INxBusinessObject>& AObject) = 0;
  virtual void Remove(Integer AIndex) = 0;
};

// The rows of a document-like object (its header).
class INxHeaderRows : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{36982360-40EE-11D2-9706-00A0245A4537}");
  virtual TIntfPtr<INxBusinessMonikerCollection> GetRows() = 0;
};

// The data protection of one object: what the user may read, and the news that a
// protection-relevant link field changed.
class INxObjectDataProtection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BA56D23B-141D-4B2E-AFDF-E62AD086AD5F}");
  virtual bool CanReadField(const String& AFieldName) = 0;
  virtual void LinkFieldChanged(const String& AFieldName) = 0;
};

// The keys of a business class, asked of its dummy object.
class INxBusinessClassKeys : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A5F0BD80-262C-11D2-950D-0000E8D78F59}");
  // The class's keys of those names, in the order given; a nil list gives every key of
  // the class, in the class's order.
  virtual TIntfPtr<INxKeysStructure> GetKeysByNames(TStrings* AKeyNames) = 0;
};

// Facets known by their interface ids; their operations are declared with the units
// that call them.
namespace NxBusinessFacets {
inline constexpr TGUID MonikerKeyHolder = TGUID::Parse("{26B60680-CD56-11D1-950D-0000E8D78F59}");
inline constexpr TGUID ExtensionLookup = TGUID::Parse("{91C37461-6F65-421F-8A7B-D35C22B799B6}");
inline constexpr TGUID ExtensionRegistry = TGUID::Parse("{4CBBA8EB-74AC-447B-8F9D-CD58A874AC03}");
inline constexpr TGUID Clock = TGUID::Parse("{BB1D4AA0-547A-11D5-A0BB-001060902721}");
inline constexpr TGUID HashDataStream = TGUID::Parse("{F88E73CC-8621-4496-9AA7-D03B831C4645}");
inline constexpr TGUID LinkFieldValidation = TGUID::Parse("{553C11C0-030B-11D3-9916-00E0ED0111A9}");
inline constexpr TGUID WritableMoniker = TGUID::Parse("{5B0190E0-BCCA-11D1-950D-0000E8D78F59}");
inline constexpr TGUID BOAssignFunc = TGUID::Parse("{6895D413-1981-482A-B539-E261346EFF88}");
inline constexpr TGUID IndivisibleQuantitySwitch = TGUID::Parse("{D71D4CC8-BC1D-459C-B06E-7CF7D2E0C80A}");
inline constexpr TGUID StoreCard = TGUID::Parse("{275BF642-297F-11D3-9052-005004746B42}");
inline constexpr TGUID ValidationErrorSink = TGUID::Parse("{A2284DF5-9307-4565-A85C-CDE5AD35D662}");
inline constexpr TGUID FieldValueReader = TGUID::Parse("{978983EE-A77E-486D-8F3B-3E4E7FEDFBE3}");
inline constexpr TGUID OwnTotalMarker = TGUID::Parse("{3CACBCF2-56BD-4F5F-B86E-823CABFAB8BA}");
inline constexpr TGUID OwnTotal = TGUID::Parse("{65D2126D-9AE1-4117-9634-AC52A2968699}");
inline constexpr TGUID RowLikeHeader = TGUID::Parse("{B32A8579-5497-4E87-AB00-F24A742DCE8B}");
inline constexpr TGUID PersistenceService = TGUID::Parse("{72FC3661-AC39-11D1-950D-0000E8D78F59}");
inline constexpr TGUID PersistAction = TGUID::Parse("{2F913B67-1B7B-409B-9EF4-3FC2812D4827}");
inline constexpr TGUID ObjectFactory = TGUID::Parse("{87AC64E0-87FF-4CA5-B81C-AD494942703D}");
inline constexpr TGUID MonikerService = TGUID::Parse("{6E6056A9-E6FB-41FE-AE95-0E92A895FB3C}");
}  // namespace NxBusinessFacets

// The object space, the context, the contextual objects and the caches are declared
// with the context units (iUlvex.h).

class INxSecurityPoint : public virtual INxSecurityCommon {
 public:
  NX_INTERFACE_GUID("{F7F89C60-846E-11D2-9915-00E0ED0111A9}");
  virtual String Get_Name() = 0;
  virtual String Get_GroupName() = 0;
  // The index of the operation within the point; negative when the point lacks it.
  virtual Integer GetOperationID(const TGUID& AOperation) = 0;
};

class INxSecurityDefinitionManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E201C560-3EFA-11D4-A0B8-001060902721}");
  // The point of that packed id; nil when there is none.
  virtual TIntfPtr<INxSecurityPoint> GetPoint(const String& APointID) = 0;
  // Call AFunc once per defined class, point or privilege with AEnumData
  // (TNxSecurityEnumFunc::SecurityEnumFunc collects them into an interface list).
  virtual void EnumClasses(TNxSecurityEnumFuncClass AFunc, const TIntfPtr<IInterface>& AEnumData) = 0;
  virtual void EnumPoints(TNxSecurityEnumFuncClass AFunc, const TIntfPtr<IInterface>& AEnumData) = 0;
  virtual void EnumPrivileges(TNxSecurityEnumFuncClass AFunc, const TIntfPtr<IInterface>& AEnumData) = 0;
};

class INxSecurityManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FFE401E0-406E-11D4-A0B8-001060902721}");
  // True when the login has every right of AMask (bit n: operation n) on the point.
  virtual bool PointAccessCheck(const String& ALoginID, const String& APointID, Integer AMask) = 0;
};

// The object space of an object, a cache or a dataset.
class INxObtainObjectSpace : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1D5369F3-63B6-4FCA-A904-583464D2595F}");
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
};

// The object space a dataset works in (the object datasets keep one).
class INxObjectSpaceKeeper : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DA8FAF05-0880-4D54-BE07-1335C4900EF1}");
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
};
// The script engine service INxScriptingEngine is declared with the scripting switch
// (iScriptEngine.h).

// Hands an object space to an object that needs one.
class INxObjectSpaceInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{76DA7494-D83E-4AFA-B058-995BA1626C75}");
  virtual void SetObjectSpace(const TIntfPtr<INxObjectSpace>& AValue) = 0;
};

class TNxCustomRowBuffer;
class TNxInputRowBuffer;

// One action of a class's persistence: input parameters in, rows out.
class INxPersistAction : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2F913B67-1B7B-409B-9EF4-3FC2812D4827}");
  // The input row the action's parameters go into (owned by the action).
  virtual TNxInputRowBuffer* GetInputParams() = 0;
  // Runs the action; AUseCache lets the answer come from the query cache.
  virtual void Execute(bool AUseCache) = 0;
  // Reads the next row into the read buffer; false when there is none.
  virtual bool ReadLine() = 0;
  // The row last read (owned by the action).
  virtual TNxCustomRowBuffer* GetReadBuffer() = 0;
};

// The persistence of one class, asked for through the object space's persistence service.
class INxClassPersistence : public virtual IInterface {
 public:
  // The action of that number.
  virtual TIntfPtr<INxPersistAction> GetAction(Integer AActionNumber, bool AFlag) = 0;
};

// The persistence service of an object space.
class INxObjectSpacePersistence : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{72FC3661-AC39-11D1-950D-0000E8D78F59}");
  virtual TIntfPtr<INxClassPersistence> GetClassPersistence(const TGUID& ACLSID) = 0;
};

// The facets of a business object that its field extensions use.
class INxBOExtensionLookup : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{91C37461-6F65-421F-8A7B-D35C22B799B6}");
  // True when a registered extension offers AIID; AExtension then holds it.
  virtual bool FindExtension(const TGUID& AIID, TIntfPtr<IInterface>& AExtension) = 0;
};

class INxBOExtensionRegistry : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4CBBA8EB-74AC-447B-8F9D-CD58A874AC03}");
  virtual void RegisterExtension(const TIntfPtr<IInterface>& AExtension) = 0;
};

class INxBusinessObjectClock : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BB1D4AA0-547A-11D5-A0BB-001060902721}");
  virtual TDateTime GetCurrentDateTime() = 0;
};

class INxBusinessObjectDataStream : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F88E73CC-8621-4496-9AA7-D03B831C4645}");
  // A stream over the object's data; the object owns it.
  virtual TStream* GetDataStream() = 0;
};

// The link fields of a business object: their validation, and where a field reached
// through links lives.
// The rolls of those fields as well: which roll a field chooses its value from, with what
// parameters, whether the value must be one of the roll's records, and the notices around
// a roll validation of the field.
class INxLinkFieldValidation : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{553C11C0-030B-11D3-9916-00E0ED0111A9}");
  virtual bool ValidateLinkField(Integer ACode, bool AFlag) = 0;
  // The object that holds the last field of a dotted name ("FIRM.ADDRESS.CITY": the address
  // the firm of this object links to), AFieldName shortened to that last part; for a name
  // without "." the object itself. Nil when a link on the way is empty.
  virtual TIntfPtr<INxBusinessObject> FindFieldOwner(String& AFieldName) = 0;
  // The same resolution by the class structure, for an object whose links are not filled
  // (a new object of the class): the holder is an object of the class the links lead to.
  // Nil when the class has no such link.
  virtual TIntfPtr<INxBusinessObject> FindClassFieldOwner(String& AFieldName) = 0;
  // The code of a field of this object; 0 or less when the name is not a field.
  virtual Integer GetRollFieldCode(const String& AFieldName) = 0;
  // The roll a field chooses its value from: its class id and the security mask it is
  // opened under. False when the field has no roll (the out values are then not used).
  virtual bool GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) = 0;
  // True when the field's value must be a record of its roll.
  virtual bool IsForcedField(Integer ACode) = 0;
  // Adds the parameters the field's roll is opened with to AParams; False when it has none.
  virtual bool GetFieldRollParams(Integer ACode, TNxBOFieldRollParams& AParams) = 0;
  // Told before the field's roll validates a value (AParams: the request) and after it,
  // with the answer.
  virtual void BeforeFieldRollValidate(Integer ACode, const TNxBOFieldRollParams& AParams, TNxValidate AKind) = 0;
  virtual void AfterFieldRollValidate(Integer ACode, TNxValidate AKind, const TNxBOFieldRollParams& AParams,
                                      bool AResult) = 0;
};

class INxBusinessMonikerWritable : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5B0190E0-BCCA-11D1-950D-0000E8D78F59}");
  virtual void SetOID(const String& AOID) = 0;
  // Takes over the object AMoniker points to.
  virtual void TakeOver(const TIntfPtr<INxBusinessMoniker>& AMoniker) = 0;
};

// The business-moniker service of the application context.
class INxBusinessMonikerService : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6E6056A9-E6FB-41FE-AE95-0E92A895FB3C}");
  virtual TIntfPtr<INxBusinessMoniker> CreateBusinessMoniker(const TGUID& ACLSID, const String& AOID,
                                                             Integer AFlags) = 0;
};

// One assign function of a business class.
class INxBOAssignFunc : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6895D413-1981-482A-B539-E261346EFF88}");
  virtual TGUID GetID() = 0;
  virtual bool GetActive() = 0;
  virtual void AssignFrom(const TIntfPtr<INxBusinessObject>& ASource) = 0;
  // Takes over the state of another assign function.
  virtual void TakeOverState(const TIntfPtr<INxBOAssignFunc>& AOther) = 0;
  virtual void SaveRelatedObjects() = 0;
};

// ---------------------------------------------------------------------------
// Facets of document rows with a quantity, a unit and prices.

// The row's own switch of the indivisible-quantity check.
class INxIndivisibleQuantitySwitch : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D71D4CC8-BC1D-459C-B06E-7CF7D2E0C80A}");
  virtual bool GetCheckIndivisibleQuantity() = 0;
};

// A store card: the indivisible quantity it defines for a unit.
class INxStoreCard : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{275BF642-297F-11D3-9052-005004746B42}");
  virtual double GetIndivisibleQuantity(const String& AQUnit) = 0;
};

// Records a validation error of a field: the format filled with the arguments.
class INxValidationErrorSink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A2284DF5-9307-4565-A85C-CDE5AD35D662}");
  virtual void AddFieldError(Integer ACode, const String& AFormat, TVarRecs AArgs) = 0;
};

// Puts the value of a field into a parameter (AFlags: 0).
class INxFieldValueReader : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{978983EE-A77E-486D-8F3B-3E4E7FEDFBE3}");
  virtual void GetFieldValue(Integer ACode, TNxParameter* AValue, Integer AFlags) = 0;
};

// Offered by a row that computes its total price itself.
class INxOwnTotalPriceMarker : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3CACBCF2-56BD-4F5F-B86E-823CABFAB8BA}");
};

class INxOwnTotalPrice : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{65D2126D-9AE1-4117-9634-AC52A2968699}");
  virtual double GetOwnTotalPrice() = 0;
};

// A header that is itself a row of another header.
class INxHeaderRow : public virtual INxBusinessObject {
 public:
  NX_INTERFACE_GUID("{B32A8579-5497-4E87-AB00-F24A742DCE8B}");
  virtual TIntfPtr<INxBusinessMoniker> GetOwnHeader() = 0;
};
