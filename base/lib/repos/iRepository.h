// The repository storage: a tree of keys in four separate roots, each key holding named,
// typed values (INxComStorage), and the ways the application context hands a storage out.
// The module ships its own storages (uComStorage); the host may supply others.
#pragma once

#include "base/lib/repos/iUlvexBase.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/Variants.h"

enum TNxRootKey : uint8_t { ROOT = 0, CURRENT_USER = 1, CURRENT_MACHINE = 2, CLASSES_ROOT = 3 };
constexpr Integer cNxRootKeyCount = 4;

// How a descriptor is opened: toReadOnly loads its content at the open, toWriteOnly
// leaves the content to the caller, who writes it with EndUpdate or Flush.
enum TNxTypeOpen : uint8_t { toReadOnly = 0, toWriteOnly = 1 };

// A hierarchical key/value storage. Paths use "\" between levels; a path beginning with
// "\" is absolute within the current root, any other is relative to the current key.
// Several values at once are named by a text of names each followed by ";" ("A;B;")
// and carried in a variant array with one element per name (extra elements are
// ignored). The storage's own failures are exceptions; the Boolean results report
// whether the operation did what it was asked.
class INxComStorage : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6F6DC081-1FF4-11D1-8D57-B4B12E3D801B}");
  virtual String Get_CurrentMachine() = 0;
  // The current key's path, "\" at the top of the root.
  virtual String Get_CurrentPath() = 0;
  virtual String Get_CurrentUser() = 0;
  virtual String Get_FileName() = 0;
  virtual String Get_Id() = 0;
  virtual TNxRootKey Get_RootKey() = 0;
  // Selects the root; the current key becomes its top.
  virtual void Set_RootKey(TNxRootKey AValue) = 0;
  virtual String Get_RootPath() = 0;
  // Ends the work begun by Open.
  virtual void Close() = 0;
  // The current key becomes the top of the root.
  virtual void CloseKey() = 0;
  // The current key becomes its parent; at the top it stays.
  virtual bool CloseStorage() = 0;
  // True when the key was created, false when it existed already.
  virtual bool CreateKey(const String& AKey) = 0;
  // Deletes the key with everything below it; false when it does not exist.
  virtual bool DeleteKey(const String& AKey) = 0;
  virtual bool DeleteValue(const String& AName) = 0;
  // A variant array [data type, data size]; false when the value does not exist.
  virtual bool GetDataInfo(const String& AValueName, OleVariant& AInfo) = 0;
  // -1 when the value does not exist.
  virtual Integer GetDataSize(const String& AValueName) = 0;
  // nxUnknown when the value does not exist.
  virtual TNxStorageDataType GetDataType(const String& AValueName) = 0;
  // A variant array of the five numbers of TNxKeyInfo, in its field order.
  virtual bool GetKeyInfo(OleVariant& AInfo) = 0;
  // Fills the list (emptied first) with the subkey names of the current key.
  virtual void GetKeyNames(TStrings* AStrings) = 0;
  virtual String GetStringOfType(TNxStorageDataType AType) = 0;
  virtual void GetValueNames(TStrings* AStrings) = 0;
  virtual bool HasSubKeys() = 0;
  virtual bool KeyExists(const String& AKey) = 0;
  // Reads a file written by SaveKey into the current key.
  virtual bool LoadKey(const String& AFileName) = 0;
  // Marks the current key locked; AWasUnLocked tells whether it was free before.
  virtual bool LockKey(bool& AWasUnLocked) = 0;
  // Copies the key OldName (with everything below it) to NewName, deleting the old one
  // when ADelete; false when OldName is missing or NewName exists or lies inside it.
  virtual bool MoveKey(const String& AOldName, const String& ANewName, bool ADelete) = 0;
  virtual void Open(const String& AMachineName, const String& AUserName) = 0;
  virtual bool OpenKey(const String& AKey, bool ACanCreate) = 0;
  // The value as the variant it was written as; Unassigned when it does not exist.
  virtual OleVariant ReadData(const String& AName) = 0;
  virtual void ReadValues(const String& ANames, OleVariant& AValues) = 0;
  // Opens AKey (creating it when ACanCreate), reads the named values and goes back to
  // the key it came from unless AStayIn; false when the key cannot be opened.
  virtual bool ReadValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                            OleVariant& AValues) = 0;
  // Renames a subkey of the current key.
  virtual bool RenameStorage(const String& AOldName, const String& ANewName) = 0;
  virtual bool RenameValue(const String& AOldName, const String& ANewName) = 0;
  // Writes the current key with everything below it to a file.
  virtual bool SaveKey(const String& AFileName) = 0;
  virtual bool UnLockKey() = 0;
  virtual bool ValueExists(const String& AName) = 0;
  virtual void WriteData(const String& AName, const OleVariant& AValue) = 0;
  virtual void WriteValues(const String& ANames, const OleVariant& AValues) = 0;
  virtual bool WriteValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                             const OleVariant& AValues) = 0;
  // The whole storage as bytes (the storage's own form).
  virtual TBytes GetStorageBytes() = 0;
  // The stamp of the storage's last renewal (the null GUID before the first).
  virtual TGUID GetTimestamp() = 0;
};

// The key of the repository password (in the root ROOT). The generic writing operations
// of a storage refuse this branch; the password commands write it through
// INxComStorageSecurity.
inline constexpr char16_t cNxSecurityKey[] = u"\\SECURITY";

class INxComStorageSecurity : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0E3A7F52-6B1C-4D8E-9A27-5C4F1B8D2E63}");
  // Writes (or deletes) a value of the key \SECURITY of the root ROOT, creating the key.
  virtual void WriteSecurityValue(const String& AName, const OleVariant& AValue) = 0;
  virtual bool DeleteSecurityValue(const String& AName) = 0;
  // Sets the stamp GetTimestamp answers.
  virtual void SetTimestamp(const TGUID& AValue) = 0;
};

// The local-storage provider: hands out a storage and takes it back.
class INxComStorageProvider : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8C2D5B14-3E7A-4F09-B6D1-2A9E7C4F5B30}");
  // Nil when it has none to give.
  virtual TIntfPtr<INxComStorage> AcquireStorage() = 0;
  virtual void ReleaseStorage(const TIntfPtr<INxComStorage>& AStorage) = 0;
};

// What the application context answers for the local storage.
class INxLocalStorageProviderACe : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{398F240E-8809-4CE7-9175-983B96189526}");
  // Nil when the context has no provider.
  virtual TIntfPtr<INxComStorageProvider> GetProvider() = 0;
};

// The shared storage's own interface; the object answers INxComStorage too.
class INxSharedComStorage : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{60E7A003-6E7B-442C-BAE7-CFFE99341B3F}");
};

// Class ids of the object factory.
inline constexpr TGUID CLSID_NxLocalComStorage = TGUID::Parse("{6F6DC082-1FF4-11D1-8D57-B4B12E3D801B}");
inline constexpr TGUID CLSID_NxSharedComStorage = TGUID::Parse("{7F6DC082-1FF4-11D1-8D57-B4B12E3D801B}");
