// The descriptors the framework keeps in the repository: business classes, their SQL
// persistence, persistence modules, bitmaps, sites, application modules, the extra
// fields of a table and the about-box data. Each is a version-streamed descriptor
// (uDescriptors) with a registered persistent class id; the stream holds the class id,
// the version and the fields listed at each class, in that order.
#pragma once

#include "base/lib/repos/uDescriptors.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/runtime/OwnedPtr.h"

#include <memory>
#include <array>

enum TNxBitmapKind : uint8_t { bkLarge = 0, bkSmall = 1 };
using TNxBitmapIds = std::array<TGUID, 2>;
enum TNxServiceType : uint8_t { stStandard = 0, stResident = 1, stUnloadAfterExecute = 2 };
enum TNxComObjectRemote : uint8_t { corLocal = 0, corRemoteSingle = 1 };

constexpr Integer cNxErrMissingClassAction = 2801;
constexpr Integer cNxErrMissingObjectAction = 2802;

// Two bitmap ids: a list of the packed large and small ids.
class TNxCustomBitmapsDescriptor : public TNxVersionStreamedDescriptor {
 public:
  using TNxVersionStreamedDescriptor::TNxVersionStreamedDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  TGUID GetBitmap(TNxBitmapKind AKind) const { return fBitmaps[AKind]; }
  void SetBitmap(TNxBitmapKind AKind, const TGUID& AValue) { fBitmaps[AKind] = AValue; }

 protected:
  TNxBitmapIds fBitmaps{};
};

// Adds Caption, Description, Hint.
class TNxCustomBitmapsDetailedDescriptor : public TNxCustomBitmapsDescriptor {
 public:
  using TNxCustomBitmapsDescriptor::TNxCustomBitmapsDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String Caption, Description, Hint;
};

// Class id 24, version 1, key "\APP_MODULES\<name>".
class TNxAppModulDescriptor : public TNxCustomBitmapsDetailedDescriptor {
 public:
  using TNxCustomBitmapsDetailedDescriptor::TNxCustomBitmapsDetailedDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String GetDescriptorKey() override { return u"\\APP_MODULES"; }
  bool SupportsNonNativeClient() override { return true; }
  // Keeps the name and opens "\APP_MODULES\" + AName.
  bool Open(const String& AName, TNxTypeOpen ATypeOpen);
  const String& Name() const { return fName; }

  TGUID ClassID;
  String Autor;
  bool VisibleModule = false;
  TNxServiceType ServiceType = stStandard;
  String PreRequisite;
  bool HasSetup = false;
  String DefaultPage;
  Integer DefaultPosition = 0;
  String DefaultPath;

 private:
  String fName;
};

// Class id 61, version 1, key "\SITES\<packed class id>".
class TNxSiteDescriptor : public TNxCustomBitmapsDetailedDescriptor {
 public:
  using TNxCustomBitmapsDetailedDescriptor::TNxCustomBitmapsDetailedDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String GetDescriptorKey() override { return u"\\SITES"; }
  bool SupportsNonNativeClient() override { return true; }
  bool Open(const TGUID& AClassID, TNxTypeOpen ATypeOpen);
  const TGUID& ClassID() const { return fClassID; }

  bool Visible = false;
  String DefaultPage;
  String Privileges;
  Integer DefaultPosition = 0;
  String DefaultPath;

 private:
  TGUID fClassID;
};

// A descriptor whose id is a GUID (kept packed); nothing is loaded for the empty GUID.
class TNxPersistCustomDescriptor : public TNxVersionStreamedDescriptor {
 public:
  using TNxVersionStreamedDescriptor::TNxVersionStreamedDescriptor;
  void DoRefresh() override;
  bool SupportsNonNativeClient() override { return true; }
  using TNxVersionStreamedDescriptor::Delete;
  using TNxVersionStreamedDescriptor::Open;
  bool Open(const TGUID& AID, TNxTypeOpen ATypeOpen);
  bool Delete(const TGUID& AID);
  // The unpacked id.
  TGUID GUID() const;
};

// Class id 80, version 1, key "\CLASSES_ROOT\<packed GUID>".
class TNxClassDescriptor : public TNxPersistCustomDescriptor {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String GetDescriptorKey() override { return u"\\CLASSES_ROOT"; }
  // RelativePath := AFull relative to the folder of ABase.
  void SetRelativePath(const String& ABase, const String& AFull);

  TNxComObjectRemote Remote = corLocal;
  String Description;
  String Name;
  String RelativePath;
};

// Class id 77, version 3, key "\PERSISTENCE\CLASSES\<packed GUID>".
class TNxPersistSQLClassDescriptor : public TNxPersistCustomDescriptor {
 public:
  explicit TNxPersistSQLClassDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext);
  ~TNxPersistSQLClassDescriptor() override;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  Integer GetVersion() override { return 3; }
  String GetDescriptorKey() override { return u"\\PERSISTENCE\\CLASSES"; }

  // The SQL of an action (NxError 2801/2802 when missing); an empty text removes it.
  String GetCmdClassAction(Integer AIndex) const;
  String GetCmdObjectAction(Integer AIndex) const;
  void SetCmdClassAction(Integer AIndex, const String& AValue);
  void SetCmdObjectAction(Integer AIndex, const String& AValue);
  // The action's name; empty when the action or its name is missing.
  String GetCmdClassActionName(Integer AIndex) const;
  String GetCmdObjectActionName(Integer AIndex) const;
  void SetCmdClassActionName(Integer AIndex, const String& AName);
  void SetCmdObjectActionName(Integer AIndex, const String& AName);
  TNxParameters* ClassActions() const { return fClassActions.get(); }
  TNxParameters* ObjectActions() const { return fObjectActions.get(); }

  String CmdUpdate, CmdSelect, CmdInsert, CmdDelete, CmdAllIDs;
  String Name;
  String TableName;
  String TableConstraint;

 private:
  String GetAction(TNxParameters* AActions, Integer AIndex, Integer AErrorCode, const char16_t* AMessage) const;
  TOwnedPtr<TNxParameters> fClassActions;
  TOwnedPtr<TNxParameters> fObjectActions;
};

// Class id 84, version 1, key "\PERSISTENCE\MODULES\<packed GUID>".
class TNxPersistModuleDescriptor : public TNxPersistCustomDescriptor {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String GetDescriptorKey() override { return u"\\PERSISTENCE\\MODULES"; }
  bool SupportsNonNativeClient() override { return false; }

  Integer Code = 0;
  String Name;
};

namespace nx_graphics {
class TIcon;
}

// Class id 83, version 2, key "\BITMAPS\<packed GUID>": the image bytes.
class TNxBitmapDescriptor : public TNxPersistCustomDescriptor {
 public:
  explicit TNxBitmapDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext);
  ~TNxBitmapDescriptor() override;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  Integer GetVersion() override { return 2; }
  String GetDescriptorKey() override { return u"\\BITMAPS"; }
  TNRLMemoryStream* Data() const { return fData.get(); }
  // Whether the image is loaded as a bitmap and converted to an icon (stored at version
  // 1 and no icon, or a bitmap), rather than loaded as an icon directly.
  bool DataNeedsBitmapConversion();
  // Fills AIcon (which must be given) from the image: a bitmap converted as
  // DataNeedsBitmapConversion says, else the icon read directly; a picture the reader
  // refuses raises EInvalidGraphic. Built with the controls (nx/nvcl/services/uRepObj.Icon.cpp),
  // which own the picture conversions.
  void GetDataAsIcon(nx_graphics::TIcon* AIcon);

 private:
  std::unique_ptr<TNRLMemoryStream> fData;
};

// Class id 81, version 1, key "\PERSISTENCE\CONNECTIONS\<packed id>\EXTRAFIELDS\<TABLE>"
// in the shared storage.
class TNxBOExtraFieldsDescriptor : public TNxVersionStreamedDescriptor {
 public:
  explicit TNxBOExtraFieldsDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext);
  ~TNxBOExtraFieldsDescriptor() override;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  void DoRefresh() override;
  bool UseLocalStorage() override { return false; }
  String GetDescriptorKey() override;
  using TNxVersionStreamedDescriptor::Delete;
  using TNxVersionStreamedDescriptor::Open;
  // Keeps the id and the upper-cased table name and opens their key.
  bool Open(const TGUID& AConnectionID, const String& ATableName, TNxTypeOpen ATypeOpen);
  bool Delete(const TGUID& AConnectionID, const String& ATableName);
  // ADelimiter before every field name.
  String FieldsAssociatedBy(const String& ADelimiter) const;
  // ",name=:name" for every field.
  String FieldsForUpdate() const;

  TNxParameters* BOExtraFields() const { return fFields.get(); }
  const TGUID& ConnectionID() const { return fConnectionID; }
  const String& TableName() const { return fTableName; }

 private:
  TOwnedPtr<TNxParameters> fFields;
  TGUID fConnectionID;
  String fTableName;
};

// Class id 86, version 6, key "ABOUTQV\" below the top of the root.
class TNxAboutQvDescriptor : public TNxVersionStreamedDescriptor {
 public:
  using TNxVersionStreamedDescriptor::TNxVersionStreamedDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  Integer GetVersion() override { return 6; }
  String GetDescriptorKey() override { return u"ABOUTQV\\"; }
  using TNxVersionStreamedDescriptor::Delete;
  using TNxVersionStreamedDescriptor::Open;
  bool Open(TNxTypeOpen ATypeOpen) { return TNxVersionStreamedDescriptor::Open(String(), ATypeOpen); }
  bool Delete() { return TNxVersionStreamedDescriptor::Delete(String()); }

  String Version, System, Localization, UserLang, DB;
  Integer SystemID = -1;
  Integer Line = 0;
  TDateTime DateOfRelease = 0;
};

// Registers the classes of this unit (idempotent).
void RepObjUnitInitialization();
