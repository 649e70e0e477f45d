// Field extensions: standard fields a business class adds to its objects without code of
// its own: the time of creation and of the last correction ("CreatedAt$DATE",
// "CorrectedAt$DATE"), the users who created and last corrected the record
// ("CreatedBy_ID", "CorrectedBy_ID") and a SHA-1 hash of the object's data ("Hash").
//
// CFxBOExt hands out one field factory per field: the class lets the factory register
// the field's descriptor in its structure and create one extension for every object.
// The object calls its extensions at fixed moments of its life (new identity,
// connection, before saving) and for the field codes it does not know itself. An
// extension refers to its object without a counted reference; the object's extension
// registry owns the extension. The assign extension runs the assign functions of a class
// when one object is assigned from another.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <vector>

class INxFieldInfo;

class INxBOStructureExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{41A68085-493E-4DCB-80BA-5D29050A5BA1}");
  virtual void Initialize() = 0;
  virtual void InitNewIdentity() = 0;
  virtual void AfterConnect() = 0;
  virtual void BeforeSaveBlock() = 0;
  // True when the extension serves ACode; AValue then tells whether its date is validated.
  virtual bool AllowDateValidate(Integer ACode, bool& AValue) = 0;
  // True when the extension serves ACode (AValue then holds or gave the value); false
  // leaves AValue untouched.
  virtual bool GetFieldValue(Integer ACode, TNxParameter* AValue) = 0;
  virtual bool SetFieldValue(Integer ACode, TNxParameter* AValue) = 0;
  virtual bool HasField(Integer ACode) = 0;
  virtual TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) = 0;
  virtual bool GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) = 0;
};

class INxBOValidationExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9F0B2B7E-14F5-44E1-9619-F23DEB72013F}");
  virtual bool Validate() = 0;
  virtual bool FieldValidate(Integer ACode) = 0;
};

class INxBOFactoryExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E69FF5D7-4099-4328-930F-7C4EC10375FC}");
  // Creates the object's extension, registers it with the object and initialises it.
  virtual void InitObject(TNxCOMObject* AObj) = 0;
  // Registers the field's descriptor in the structure of the class.
  virtual void RegisterStructure(const TGUID& AClassID) = 0;
};

class INxCreatedAt : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7CEB91D9-80B6-4D9B-8CEC-B9D443F432BE}");
  virtual TDateTime GetValue() = 0;
  virtual void SetValue(TDateTime AValue) = 0;
};

class INxBOAssignExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0EC2BEB3-1493-428F-8ABC-FA19829B53C3}");
  virtual void AddAssignFunc(const TIntfPtr<INxBOAssignFunc>& AAssignFunc) = 0;
  virtual void Assign(const TIntfPtr<INxBusinessObject>& ASource) = 0;
  virtual void SaveRelatedObjectsFromAssign() = 0;
  virtual TIntfPtr<INxBOAssignFunc> GetAssignFunc(Integer AIndex) = 0;
  virtual Integer GetCount() = 0;
  // The first function with that id; nil when none has it.
  virtual TIntfPtr<INxBOAssignFunc> FindAssignFunc(const TGUID& AID) = 0;
};

// The base of the field extensions: one field (AFieldCode) of one object.
class TNxFieldExtension : public TInterfaced<TInterfacedObject, INxBOStructureExtension> {
 public:
  // Asserts the object.
  TNxFieldExtension(TNxCOMObject* AObj, Integer AFieldCode);

  void Initialize() override {}
  void InitNewIdentity() override {}
  void AfterConnect() override {}
  void BeforeSaveBlock() override {}
  bool AllowDateValidate(Integer ACode, bool& AValue) override { return false; }
  bool GetFieldValue(Integer ACode, TNxParameter* AValue) override { return false; }
  bool SetFieldValue(Integer ACode, TNxParameter* AValue) override { return false; }
  bool HasField(Integer ACode) override { return ACode == fFieldCode; }
  TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) override { return nullptr; }
  bool GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) override { return false; }

  Integer FieldCode() const { return fFieldCode; }

 protected:
  // The object seen through one of its interfaces; EIntfCastError when it has not got it.
  template <class I>
  TIntfPtr<I> Obj() const {
    return HostGiven(IntfCast<I>(fObj));
  }
  TNxObjectState ObjectState() const;
  void SetUpdated() const;
  // The object id of the current user: the company cache's user of the object's object
  // space, "SUPER00000" when the object space has no company cache.
  String CurrentUserID() const;

  TNxCOMObject* fObj;
  Integer fFieldCode;
};

// Makes the extension of a class for one object (the class reference of a factory).
using TNxFieldExtensionClass = TIntfPtr<TNxFieldExtension> (*)(TNxCOMObject* AObj, Integer AFieldCode);
template <class T>
TNxFieldExtensionClass FieldExtensionClassOf() {
  return [](TNxCOMObject* AObj, Integer AFieldCode) { return TIntfPtr<TNxFieldExtension>(new T(AObj, AFieldCode)); };
}

class TNxDateTimeExtension : public TNxFieldExtension {
 public:
  using TNxFieldExtension::TNxFieldExtension;
  void InitNewIdentity() override { fValue = 0; }
  bool AllowDateValidate(Integer ACode, bool& AValue) override;
  bool GetFieldValue(Integer ACode, TNxParameter* AValue) override;
  bool SetFieldValue(Integer ACode, TNxParameter* AValue) override;

  TDateTime Value() const { return fValue; }
  // A different value (a not-a-number counts as different) marks the object updated.
  void SetValue(TDateTime AValue);

 protected:
  TDateTime fValue = 0;
};

class TNxStringExtension : public TNxFieldExtension {
 public:
  using TNxFieldExtension::TNxFieldExtension;
  void InitNewIdentity() override { SetValue(String()); }
  bool GetFieldValue(Integer ACode, TNxParameter* AValue) override;
  bool SetFieldValue(Integer ACode, TNxParameter* AValue) override;

  const String& Value() const { return fValue; }
  // A different text marks the object updated.
  void SetValue(const String& AValue);

 protected:
  String fValue;
};

// A link to another object, held in a moniker the object owns.
class TNxBusinessMonikerExtension : public TInterfaced<TNxFieldExtension, INxBOValidationExtension> {
 public:
  using TInterfaced::TInterfaced;
  void Initialize() override;
  void InitNewIdentity() override;
  void AfterConnect() override;
  bool GetFieldValue(Integer ACode, TNxParameter* AValue) override;
  bool SetFieldValue(Integer ACode, TNxParameter* AValue) override;
  TIntfPtr<INxBusinessMoniker> ResolveReference(Integer ACode) override;
  bool GetFieldRollInfo(Integer ACode, TGUID& ARollClassID, Integer& ARollMask) override;
  bool Validate() override { return true; }
  bool FieldValidate(Integer ACode) override;

  virtual TIntfPtr<INxBusinessMoniker> GetValue_ID() { return fValue_ID; }
  // The own moniker takes over AValue when it points to another object id; the object
  // is then marked updated.
  virtual void SetValue_ID(const TIntfPtr<INxBusinessMoniker>& AValue);
  // The class of the linked objects and of the roll offered for picking one.
  virtual TGUID GetCLSID() = 0;
  virtual TGUID GetRollClassID() = 0;

 protected:
  // Writes the object id into the own moniker, without marking the object updated.
  void SetMonikerOID(const String& AOID);

  TIntfPtr<INxBusinessMoniker> fValue_ID;
};

class TNxCreatedAtExtension : public TInterfaced<TNxDateTimeExtension, INxCreatedAt> {
 public:
  using TInterfaced::TInterfaced;
  // A new object's first save takes the object's clock.
  void BeforeSaveBlock() override;
  TDateTime GetValue() override { return Value(); }
  void SetValue(TDateTime AValue) override { TNxDateTimeExtension::SetValue(AValue); }
};

class TNxCorrectedAtExtension : public TInterfaced<TNxDateTimeExtension, INxCreatedAt> {
 public:
  using TInterfaced::TInterfaced;
  // Every save of an existing object takes the object's clock.
  void BeforeSaveBlock() override;
  TDateTime GetValue() override { return Value(); }
  void SetValue(TDateTime AValue) override { TNxDateTimeExtension::SetValue(AValue); }
};

// The class of the user objects and of their roll.
inline constexpr TGUID cNxUserClassId = TGUID::Parse("{6DD78C10-363B-11D4-A0B8-001060902721}");
inline constexpr TGUID cNxUserRollClassId = TGUID::Parse("{09237860-9C07-11D3-A7E4-00E0ED0111A9}");

class TNxCreatedByExtension : public TNxBusinessMonikerExtension {
 public:
  using TNxBusinessMonikerExtension::TNxBusinessMonikerExtension;
  // A new identity is created by the current user.
  void InitNewIdentity() override;
  TGUID GetCLSID() override { return cNxUserClassId; }
  TGUID GetRollClassID() override { return cNxUserRollClassId; }
};

class TNxCorrectedByExtension : public TNxBusinessMonikerExtension {
 public:
  using TNxBusinessMonikerExtension::TNxBusinessMonikerExtension;
  // Every save of an existing object is a correction by the current user.
  void BeforeSaveBlock() override;
  TGUID GetCLSID() override { return cNxUserClassId; }
  TGUID GetRollClassID() override { return cNxUserRollClassId; }
};

class TNxHashSHA1Extension : public TNxStringExtension {
 public:
  using TNxStringExtension::TNxStringExtension;
  // Every save: the Base64 SHA-1 digest of the object's data stream.
  void BeforeSaveBlock() override;
};

class TNxFieldFactoryExtension : public TInterfaced<TInterfacedObject, INxBOFactoryExtension> {
 public:
  TNxFieldFactoryExtension(TNxFieldExtensionClass AExtensionClass, const TNxBusinessFieldDescRecord& ARecord)
      : fExtensionClass(AExtensionClass), fField(ARecord) {}
  void InitObject(TNxCOMObject* AObj) override;
  void RegisterStructure(const TGUID& AClassID) override;
  const TNxBusinessFieldDescRecord& Field() const { return fField; }

 private:
  TNxFieldExtensionClass fExtensionClass;
  TNxBusinessFieldDescRecord fField;
};

class TNxAssignExtension : public TInterfaced<TInterfacedObject, INxBOAssignExtension> {
 public:
  void AddAssignFunc(const TIntfPtr<INxBOAssignFunc>& AAssignFunc) override { fAssignFuncs.push_back(AAssignFunc); }
  // Each own function takes over the state of the source's function of the same id (when
  // there is one) and then, when active, assigns from ASource. A source without an
  // assign extension fails the cast; a nil source has none.
  void Assign(const TIntfPtr<INxBusinessObject>& ASource) override;
  void SaveRelatedObjectsFromAssign() override;
  TIntfPtr<INxBOAssignFunc> GetAssignFunc(Integer AIndex) override;
  Integer GetCount() override { return Integer(fAssignFuncs.size()); }
  TIntfPtr<INxBOAssignFunc> FindAssignFunc(const TGUID& AID) override;

 private:
  std::vector<TIntfPtr<INxBOAssignFunc>> fAssignFuncs;
};

// The object's extension that answers for I (through its extension lookup); when it
// has none, a new T registered with the object.
template <class I, class T>
TIntfPtr<I> FindOrRegisterExtension(TNxCOMObject* AObj) {
  TIntfPtr<IInterface> found;
  if (HostGiven(IntfCast<INxBOExtensionLookup>(AObj))->FindExtension(I::IID, found) && found)
    if (TIntfPtr<I> extension = IntfCast<I>(found)) return extension;
  TIntfPtr<I> extension(NxCreate<T>());
  HostGiven(IntfCast<INxBOExtensionRegistry>(AObj))->RegisterExtension(TIntfPtr<IInterface>(extension.get()));
  return extension;
}

class CFxBOExt {
 public:
  CFxBOExt() = delete;
  // New field factories of the standard fields; nothing is registered yet.
  static TIntfPtr<INxBOFactoryExtension> CreatedAt(Integer AFieldCode);
  static TIntfPtr<INxBOFactoryExtension> CorrectedAt(Integer AFieldCode);
  static TIntfPtr<INxBOFactoryExtension> CreatedBy(Integer AFieldCode);
  static TIntfPtr<INxBOFactoryExtension> CorrectedBy(Integer AFieldCode);
  static TIntfPtr<INxBOFactoryExtension> HashSHA1(Integer AFieldCode);
  // Adds the function to the object's assign extension (made and registered when the
  // object has none).
  static void AddAssignFunc(TNxCOMObject* AObj, const TIntfPtr<INxBOAssignFunc>& AAssignFunc);

  // Field informations and the quantity and price validations (uBusObjExt).
  // Adds the field to the object's field-information extension (made and registered
  // when the object has none); asserts the object.
  static void AddFieldInfo(TNxCOMObject* AObject, const TIntfPtr<INxFieldInfo>& AField);
  // Nil unless the object answers for a field-information extension that has the name
  // (any business object: the query goes to the object's interface).
  static TIntfPtr<INxFieldInfo> FindFieldInfo(IInterface* AObject, const String& AFieldName);
  // Asserts that FindFieldInfo finds it.
  static TIntfPtr<INxFieldInfo> GetFieldInfo(TNxCOMObject* AObject, const String& AFieldName);
  static TIntfPtr<INxFieldInfo> UnitQuantityField(TNxCOMObject* AObj, const String& AName,
                                                  const String& AUnitRateField, const String& AQuantityField);
  static TIntfPtr<INxFieldInfo> UnitQuantityWithOutQuantityField(TNxCOMObject* AObj, const String& AName,
                                                                 const String& AUnitRateField);
  // A blank message takes the standard text.
  static TIntfPtr<INxBOValidationExtension> IndivisibleQuantityValidation(
      IInterface* AObj, const String& AQuantityField, const String& AStoreCardField, const String& AQUnitField,
      const String& AUnitRateField, const String& ARowTypeField, const String& AValidationMessage);
  static TIntfPtr<INxBOValidationExtension> TotalPriceValidation(TNxCOMObject* AObj);
};
