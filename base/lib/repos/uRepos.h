// TNxRepository: a short-lived handle on one repository storage (INxComStorage) that the
// application context supplies, local or shared. It remembers the current key's path,
// so opening the key that is already current costs no storage call, converts between
// the storage's variants and typed values, and dumps a key tree as text.
//
// A repository belongs to one thread. Create it with NxCreate (the storage is obtained
// in AfterConstruction through the virtual CreateStorage) and free it with
// TObject::Free.
#pragma once

#include "base/lib/repos/iRepository.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/SysUtils.h"

#include <memory>

NX_DECLARE_EXCEPTION(ERepositoryAlreadyAssigned, Exception);

constexpr Integer cNxErrPointerMustBeNil = 1800;

class TNxRepository : public TObject {
 public:
  // Asserts that the context is given.
  TNxRepository(const TIntfPtr<INxApplicationContext>& AAppContext, bool AUseLocalStorage);
  ~TNxRepository() override;
  // Obtains the storage and opens it with the machine and user names of the process;
  // EIntfCastError when the context gives none.
  void AfterConstruction() override;

  // Asked from the storage on every read.
  String FileName();
  String CurrentUser();
  String CurrentMachine();
  // The cached path; when unknown, asked from the storage and kept.
  String CurrentPath();
  TNxRootKey RootKey() const { return fCachedRoot; }
  // Selects the root in the storage; the cached path becomes "\".
  void SetRootKey(TNxRootKey AValue);
  INxComStorage* Storage() const { return fStorage.get(); }

  // Keys. OpenKey of the cached path answers True without a storage call.
  bool OpenKey(const String& AKey, bool ACanCreate);
  void CloseKey();
  bool CloseStorage();
  bool CreateKey(const String& AKey);
  bool DeleteKey(const String& AKey);
  bool MoveKey(const String& AOldName, const String& ANewName, bool ADelete);
  bool RenameKey(const String& AOldName, const String& ANewName);
  bool KeyExists(const String& AKey);
  bool HasSubKeys();
  void GetKeyNames(TStrings* AStrings);
  void GetValueNames(TStrings* AStrings);
  bool GetKeyInfo(TNxKeyInfo& AInfo);
  bool LoadKey(const String& AFileName);
  bool SaveKey(const String& AFileName);
  bool LockKey(bool& AWasUnLocked);
  bool UnLockKey();

  // Typed values.
  bool ReadBool(const String& AName);
  Currency ReadCurrency(const String& AName);
  TDateTime ReadDate(const String& AName);
  TDateTime ReadDateTime(const String& AName);
  TDateTime ReadTime(const String& AName);
  double ReadFloat(const String& AName);
  Integer ReadInteger(const String& AName);
  String ReadString(const String& AName);
  // ABuffer must be empty (NxError 1800 "PointerMustBeNil" otherwise); receives the
  // bytes of a byte-array value. Answers the byte count, 0 for a value that is no array.
  Integer ReadBinaryData(const String& AName, std::unique_ptr<Byte[]>& ABuffer);
  void WriteBool(const String& AName, bool AValue);
  void WriteCurrency(const String& AName, Currency AValue);
  void WriteDate(const String& AName, TDateTime AValue);
  void WriteDateTime(const String& AName, TDateTime AValue);
  void WriteTime(const String& AName, TDateTime AValue);
  void WriteFloat(const String& AName, double AValue);
  void WriteInteger(const String& AName, Integer AValue);
  void WriteString(const String& AName, const String& AValue);
  // ERangeError for a negative size; nothing is written then.
  void WriteBinaryData(const String& AName, const void* ABuffer, Integer ASize);
  bool DeleteValue(const String& AName);
  bool ValueExists(const String& AName);
  bool RenameValue(const String& AOldName, const String& ANewName);
  TNxStorageDataType GetDataType(const String& AValueName);
  Integer GetDataSize(const String& AValueName);
  bool GetDataInfo(const String& AValueName, TNxDataInfo& AInfo);
  void ReadValues(const String& ANames, OleVariant& AValues);
  void WriteValues(const String& ANames, const OleVariant& AValues);
  bool ReadValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames, OleVariant& AValues);
  bool WriteValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                     const OleVariant& AValues);

  // Writes the current key with all its subkeys as text (code page 1250, CR LF) and
  // re-opens the current key; the lines collected are written also when the dump fails.
  bool SaveKeyToText(const String& AFileName);

 protected:
  virtual TIntfPtr<INxComStorage> CreateStorage();

 private:
  // The cached path after a successful open of AKey.
  void FollowKey(const String& AKey);
  void DumpKey(const String& AKey, TStrings* ALines);

  TIntfPtr<INxComStorage> fStorage;
  TNxRootKey fCachedRoot = ROOT;
  String fCachedKey;
  TIntfPtr<INxApplicationContext> fAppContext;
  bool fUseLocalStorage;
};
