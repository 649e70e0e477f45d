// The module's repository storages (INxComStorage of iRepository): one over an SQLite
// database file and one in memory. Both share TNxCustomComStorage, which keeps the
// current root and key, resolves paths, types the values and guards the key \SECURITY;
// the descendants keep the keys and values.
//
// Behaviour common to both:
// - Four roots; CURRENT_USER and CURRENT_MACHINE are kept per user and machine name
//   given to Open.
// - Key and value names compare without regard to case and keep the case they were
//   created with; empty path components are skipped ("\\A" is "\A"). Subkeys and
//   values are listed in the order they were created.
// - A value keeps the variant type it was written with (integer, Boolean, double,
//   date, currency, wide or ANSI string, byte array; Unassigned and Null are stored
//   as nxUnknown and read back as Unassigned). Other variants are refused.
// - Every operation that changes the storage is one transaction: it happens whole or
//   not at all.
// - The generic writing operations refuse the key \SECURITY of the root ROOT (the
//   repository password), and MoveKey neither moves nor copies it;
//   INxComStorageSecurity writes there.
// - SaveKey/LoadKey use one file form of a key tree (a tagged stream, see the .cpp);
//   LoadKey reads the whole file before it changes anything.
#pragma once

#include "base/lib/repos/iRepository.h"

#include <memory>
#include <set>
#include <vector>

NX_DECLARE_EXCEPTION(ENxComStorage, Exception);

// One stored value: its storage type and the variant it reads back as.
struct TNxStoredValue {
  TNxStorageDataType Type = nxUnknown;
  OleVariant Value;
};

// A key tree read from or written to a file (SaveKey/LoadKey), names as stored.
struct TNxStorageTree {
  // A subkey: its name and its tree (a record of its own, since a pair cannot hold the
  // tree type while it is still being declared).
  struct TSubKey;
  std::vector<std::pair<String, TNxStoredValue>> Values;
  std::vector<TSubKey> SubKeys;
};

struct TNxStorageTree::TSubKey {
  TSubKey(String aName, TNxStorageTree aTree) : first(std::move(aName)), second(std::move(aTree)) {}
  String first;
  TNxStorageTree second;
};

// Every storage of the module can also serve as the shared storage (INxSharedComStorage).
class TNxCustomComStorage
    : public TInterfaced<TInterfacedObject, INxComStorage, INxComStorageSecurity, INxSharedComStorage> {
 public:
  // INxComStorage
  String Get_CurrentMachine() override { return fMachineName; }
  String Get_CurrentPath() override;
  String Get_CurrentUser() override { return fUserName; }
  String Get_Id() override;
  TNxRootKey Get_RootKey() override { return fRoot; }
  void Set_RootKey(TNxRootKey AValue) override;
  String Get_RootPath() override;
  void Close() override;
  void CloseKey() override { fPath.clear(); }
  bool CloseStorage() override;
  bool CreateKey(const String& AKey) override;
  bool DeleteKey(const String& AKey) override;
  bool DeleteValue(const String& AName) override;
  bool GetDataInfo(const String& AValueName, OleVariant& AInfo) override;
  Integer GetDataSize(const String& AValueName) override;
  TNxStorageDataType GetDataType(const String& AValueName) override;
  bool GetKeyInfo(OleVariant& AInfo) override;
  void GetKeyNames(TStrings* AStrings) override;
  String GetStringOfType(TNxStorageDataType AType) override;
  void GetValueNames(TStrings* AStrings) override;
  bool HasSubKeys() override;
  bool KeyExists(const String& AKey) override;
  bool LoadKey(const String& AFileName) override;
  bool LockKey(bool& AWasUnLocked) override;
  bool MoveKey(const String& AOldName, const String& ANewName, bool ADelete) override;
  void Open(const String& AMachineName, const String& AUserName) override;
  bool OpenKey(const String& AKey, bool ACanCreate) override;
  OleVariant ReadData(const String& AName) override;
  void ReadValues(const String& ANames, OleVariant& AValues) override;
  bool ReadValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                    OleVariant& AValues) override;
  bool RenameStorage(const String& AOldName, const String& ANewName) override;
  bool RenameValue(const String& AOldName, const String& ANewName) override;
  bool SaveKey(const String& AFileName) override;
  bool UnLockKey() override;
  bool ValueExists(const String& AName) override;
  void WriteData(const String& AName, const OleVariant& AValue) override;
  void WriteValues(const String& ANames, const OleVariant& AValues) override;
  bool WriteValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                     const OleVariant& AValues) override;
  TBytes GetStorageBytes() override;
  TGUID GetTimestamp() override;
  // INxComStorageSecurity
  void WriteSecurityValue(const String& AName, const OleVariant& AValue) override;
  bool DeleteSecurityValue(const String& AName) override;
  void SetTimestamp(const TGUID& AValue) override;

  // The typed form of a variant (ENxComStorage for a variant that cannot be stored).
  static TNxStoredValue ToStored(const OleVariant& AValue);
  // The size GetDataSize reports for a value.
  static Integer DataSizeOf(const TNxStoredValue& AValue);
  // The file form of SaveKey and LoadKey; ReadTree raises ENxComStorage on damaged bytes.
  static TBytes WriteTree(const TNxStorageTree& ATree);
  static TNxStorageTree ReadTree(const TBytes& ABytes);
  // The names of a names text ("A;B;" gives A and B).
  static std::vector<String> SplitNames(const String& ANames);

 protected:
  using TKeyId = Int64;
  // The hidden key above the roots; each root is its subkey named by the root's scope.
  static constexpr TKeyId cTopId = 0;

  // What the descendants keep. Names are found without regard to case (FoldName).
  virtual bool FindSubKey(TKeyId AParent, const String& AName, TKeyId& AId, String& AStoredName) = 0;
  virtual TKeyId AddSubKey(TKeyId AParent, const String& AName) = 0;
  // Names and ids in the order of creation.
  virtual std::vector<std::pair<String, TKeyId>> SubKeys(TKeyId AKey) = 0;
  // Removes the key with its values and everything below it.
  virtual void RemoveKey(TKeyId AKey) = 0;
  virtual void RelinkKey(TKeyId AKey, TKeyId ANewParent, const String& ANewName) = 0;
  virtual std::vector<std::pair<String, TNxStoredValue>> Values(TKeyId AKey) = 0;
  virtual bool FindValue(TKeyId AKey, const String& AName, TNxStoredValue& AValue) = 0;
  // Replaces a value of that name in place (keeping its name and order) or appends one.
  virtual void PutValue(TKeyId AKey, const String& AName, const TNxStoredValue& AValue) = 0;
  virtual bool RemoveValue(TKeyId AKey, const String& AName) = 0;
  virtual void RenameValueRow(TKeyId AKey, const String& AOldName, const String& ANewName) = 0;
  virtual String GetInfo(const String& AName) = 0;
  virtual void PutInfo(const String& AName, const String& AValue) = 0;
  virtual void BeginWrite() = 0;
  virtual void CommitWrite() = 0;
  virtual void RollbackWrite() = 0;
  // Called by Close after the session's state is dropped.
  virtual void DoClose() {}

  static String FoldName(const String& AName);

 private:
  class TWriteScope;
  friend class TWriteScope;

  String ScopeOf(TNxRootKey ARoot) const;
  // The path components of AKey as an absolute path within the current root.
  std::vector<String> Target(const String& AKey) const;
  bool Resolve(TNxRootKey ARoot, const std::vector<String>& APath, TKeyId& AId, std::vector<String>* AStored);
  TKeyId Ensure(TNxRootKey ARoot, const std::vector<String>& APath, std::vector<String>* AStored);
  // The current key's id; false when it no longer exists.
  bool Current(TKeyId& AId);
  TKeyId RequireCurrent();
  // Moves the current key up to the deepest part of its path that still exists.
  void RepairCurrent();
  void CheckWritable(TNxRootKey ARoot, const std::vector<String>& APath) const;
  bool IsInside(const std::vector<String>& AInner, const std::vector<String>& AOuter) const;
  void ReadTreeOf(TKeyId AKey, TNxStorageTree& ATree);
  void ApplyTree(TKeyId AKey, const TNxStorageTree& ATree);
  String LockName() const;

  TNxRootKey fRoot = ROOT;
  std::vector<String> fPath;  // the current key's names as stored
  String fMachineName;
  String fUserName;
  Integer fWriteDepth = 0;
  std::set<String> fLockedKeys;
};

// Keys and values in memory. Storages made over one TNxMemoryStoreData see the same keys
// (as connections to one file do).
struct TNxMemoryStoreData;

class TNxMemoryComStorage : public TNxCustomComStorage {
 public:
  TNxMemoryComStorage();
  explicit TNxMemoryComStorage(std::shared_ptr<TNxMemoryStoreData> AData);
  ~TNxMemoryComStorage() override;
  String Get_FileName() override { return String(); }
  std::shared_ptr<TNxMemoryStoreData> Data() const { return fData; }

 protected:
  bool FindSubKey(TKeyId AParent, const String& AName, TKeyId& AId, String& AStoredName) override;
  TKeyId AddSubKey(TKeyId AParent, const String& AName) override;
  std::vector<std::pair<String, TKeyId>> SubKeys(TKeyId AKey) override;
  void RemoveKey(TKeyId AKey) override;
  void RelinkKey(TKeyId AKey, TKeyId ANewParent, const String& ANewName) override;
  std::vector<std::pair<String, TNxStoredValue>> Values(TKeyId AKey) override;
  bool FindValue(TKeyId AKey, const String& AName, TNxStoredValue& AValue) override;
  void PutValue(TKeyId AKey, const String& AName, const TNxStoredValue& AValue) override;
  bool RemoveValue(TKeyId AKey, const String& AName) override;
  void RenameValueRow(TKeyId AKey, const String& AOldName, const String& ANewName) override;
  String GetInfo(const String& AName) override;
  void PutInfo(const String& AName, const String& AValue) override;
  void BeginWrite() override;
  void CommitWrite() override;
  void RollbackWrite() override;

 private:
  std::shared_ptr<TNxMemoryStoreData> fData;
  std::unique_ptr<TNxMemoryStoreData> fSnapshot;  // the state at BeginWrite
};

class TSQLite3Database;

// Keys and values in an SQLite database file (created with its tables when missing).
// Every value reaches SQLite as a bound parameter. The connection opens on first use and
// closes with Close; several storages may use one file at once (a writer waits up to
// the busy time for another's transaction).
class TNxSQLiteComStorage : public TNxCustomComStorage {
 public:
  explicit TNxSQLiteComStorage(const String& AFileName);
  ~TNxSQLiteComStorage() override;
  String Get_FileName() override { return fFileName; }

 protected:
  bool FindSubKey(TKeyId AParent, const String& AName, TKeyId& AId, String& AStoredName) override;
  TKeyId AddSubKey(TKeyId AParent, const String& AName) override;
  std::vector<std::pair<String, TKeyId>> SubKeys(TKeyId AKey) override;
  void RemoveKey(TKeyId AKey) override;
  void RelinkKey(TKeyId AKey, TKeyId ANewParent, const String& ANewName) override;
  std::vector<std::pair<String, TNxStoredValue>> Values(TKeyId AKey) override;
  bool FindValue(TKeyId AKey, const String& AName, TNxStoredValue& AValue) override;
  void PutValue(TKeyId AKey, const String& AName, const TNxStoredValue& AValue) override;
  bool RemoveValue(TKeyId AKey, const String& AName) override;
  void RenameValueRow(TKeyId AKey, const String& AOldName, const String& ANewName) override;
  String GetInfo(const String& AName) override;
  void PutInfo(const String& AName, const String& AValue) override;
  void BeginWrite() override;
  void CommitWrite() override;
  void RollbackWrite() override;
  void DoClose() override;

 private:
  TSQLite3Database* Db();

  String fFileName;
  std::unique_ptr<TSQLite3Database> fDb;
};
