// The repository commands: a client that reaches the repository through the backend lists
// keys and values, reads, writes and deletes values, deletes keys, renews the storage's
// timestamp and checks or changes the repository password; the server runs them against
// the repository storage of its session (ISession::Storage).
//
// Keys are named by a root and a path of key names; a path element must be a plain key
// name (not empty, no "\"), and the password's branch \SECURITY of the root ROOT is reached
// only by the password commands. The password is kept there, in the value "DATA", as a
// salted hash (NALPassword::Hash) written through INxComStorageSecurity; the older forms
// (the scrambled text, or a persisted string parameter in a binary value) are converted
// to the hash when the password is first read, so the same password keeps matching.
#pragma once

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/repos/iRepository.h"

class IReposKeyCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{C7A1E3F0-5B28-4D96-8E4A-0F62B9D1C573}");
  virtual TNxRootKey Root() = 0;
  virtual TVec<String> Path() = 0;
};
class IGetReposKeysCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{DA8A1552-335D-4553-8BB8-11E0A0CAB5AF}");
  virtual bool WithValues() = 0;
  virtual TVec<String> Names() = 0;
};
class IDeleteReposKeyCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{0B17BAD6-2694-41C4-8EF3-C58D90B94CC0}");
  virtual String Name() = 0;
};
class IReposValueExistsCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{102B0B05-7163-4A09-8E8C-89A4D3819F1F}");
  virtual String Name() = 0;
};
class IGetReposValueNamesCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{328D993F-13F8-4AAD-8B83-BE26C094D779}");
};
class IGetReposValuesCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{32DB47F3-6713-4B57-842E-8CC6D135B11C}");
};
class IReadReposValueCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{AD6A8A2F-05B5-4402-8F58-D63102B6B722}");
  virtual String Name() = 0;
};
class IWriteReposValueCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{8A7F1FB8-8865-4FD6-98B1-9E243A6D800C}");
  virtual String Name() = 0;
  virtual OleVariant Value() = 0;
};
class IDeleteReposValueCmd : public virtual IReposKeyCmd {
 public:
  NX_INTERFACE_GUID("{AB2153DA-2BA3-4055-AE50-B5471EBEEAEF}");
  virtual String Name() = 0;
};
class IUpdateReposTimestampCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{FE6845F9-5623-499A-9358-686B62D1F155}");
};
class IVerifyPasswordCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{A5ADCE9C-F93B-41CE-ABD3-177F7C31B5AD}");
  virtual String Password() = 0;
};
class ISetPasswordCmd : public virtual ICmd {
 public:
  NX_INTERFACE_GUID("{231B287B-C494-4810-BC31-5FAAA17D3104}");
  virtual String OldPassword() = 0;
  virtual String NewPassword() = 0;
};

class IReposKeysMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{2563F014-A256-42B5-A851-3C7229A4A205}");
  virtual TVec<String> Keys() = 0;
};
class IReposKeysWithValuesMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{B910DABB-2DB6-4376-8342-2EB35D2B6E29}");
  virtual TVec<TReposKeyItem> Keys() = 0;
};
class IReposValuesMsg : public virtual IMsg {
 public:
  NX_INTERFACE_GUID("{9A832DA1-D938-4579-8994-5A7A605E827D}");
  virtual TVec<TReposValueItem> Values() = 0;
};

// The root and path every key command starts with (on the wire: the root's ordinal, the
// path's count and names).
template <class I>
class TReposKeyCmd : public TInterfaced<TCmd, I> {
 public:
  TNxRootKey Root() override { return fRoot; }
  TVec<String> Path() override { return fPath; }
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  // A root ordinal outside the four roots raises ETCPError.
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 protected:
  TNxRootKey fRoot = ROOT;
  TVec<String> fPath;
};

// A key command with the name of a value or subkey.
template <class I>
class TReposNamedCmd : public TReposKeyCmd<I> {
 public:
  String Name() override { return fName; }
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override {
    TReposKeyCmd<I>::Serialize(AWriter);
    AWriter->WriteString(fName);
  }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override {
    TReposKeyCmd<I>::Deserialize(AReader);
    fName = AReader->ReadString();
  }

 protected:
  String fName;
};

class TGetReposKeysCmd : public TReposKeyCmd<IGetReposKeysCmd> {
 public:
  static TIntfPtr<IGetReposKeysCmd> New(TNxRootKey ARoot, const TArray<String>& APath, bool AWithValues,
                                        const TArray<String>& ANames);
  bool WithValues() override { return fWithValues; }
  TVec<String> Names() override { return fNames; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  bool fWithValues = false;
  TVec<String> fNames;
};

class TDeleteReposKeyCmd : public TReposNamedCmd<IDeleteReposKeyCmd> {
 public:
  static TIntfPtr<IDeleteReposKeyCmd> New(TNxRootKey ARoot, const TArray<String>& APath, const String& AName);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TReposValueExistsCmd : public TReposNamedCmd<IReposValueExistsCmd> {
 public:
  static TIntfPtr<IReposValueExistsCmd> New(TNxRootKey ARoot, const TArray<String>& APath, const String& AName);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TGetReposValueNamesCmd : public TReposKeyCmd<IGetReposValueNamesCmd> {
 public:
  static TIntfPtr<IGetReposValueNamesCmd> New(TNxRootKey ARoot, const TArray<String>& APath);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TGetReposValuesCmd : public TReposKeyCmd<IGetReposValuesCmd> {
 public:
  static TIntfPtr<IGetReposValuesCmd> New(TNxRootKey ARoot, const TArray<String>& APath);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TReadReposValueCmd : public TReposNamedCmd<IReadReposValueCmd> {
 public:
  static TIntfPtr<IReadReposValueCmd> New(TNxRootKey ARoot, const TArray<String>& APath, const String& AName);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TWriteReposValueCmd : public TReposNamedCmd<IWriteReposValueCmd> {
 public:
  static TIntfPtr<IWriteReposValueCmd> New(TNxRootKey ARoot, const TArray<String>& APath, const String& AName,
                                           const OleVariant& AValue);
  OleVariant Value() override { return fValue; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  OleVariant fValue;
};

class TDeleteReposValueCmd : public TReposNamedCmd<IDeleteReposValueCmd> {
 public:
  static TIntfPtr<IDeleteReposValueCmd> New(TNxRootKey ARoot, const TArray<String>& APath, const String& AName);
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TUpdateReposTimestampCmd : public TInterfaced<TCmd, IUpdateReposTimestampCmd> {
 public:
  static TIntfPtr<IUpdateReposTimestampCmd> New();
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
};

class TVerifyPasswordCmd : public TInterfaced<TCmd, IVerifyPasswordCmd> {
 public:
  static TIntfPtr<IVerifyPasswordCmd> New(const String& APassword);
  String Password() override { return fPassword; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override { AWriter->WriteString(fPassword); }
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override { fPassword = AReader->ReadString(); }

 private:
  String fPassword;
};

class TSetPasswordCmd : public TInterfaced<TCmd, ISetPasswordCmd> {
 public:
  static TIntfPtr<ISetPasswordCmd> New(const String& AOldPassword, const String& ANewPassword);
  String OldPassword() override { return fOldPassword; }
  String NewPassword() override { return fNewPassword; }
  TMsgPtr Run(const TIntfPtr<IContext>& AContext) override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  String fOldPassword;
  String fNewPassword;
};

class TReposKeysMsg : public TInterfaced<TMsg, IReposKeysMsg> {
 public:
  static TIntfPtr<IReposKeysMsg> New(const TArray<String>& AKeys);
  TVec<String> Keys() override { return fKeys; }
  // "Keys": a variant array of the names from index 0.
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TVec<String> fKeys;
};

class TReposKeysWithValuesMsg : public TInterfaced<TMsg, IReposKeysWithValuesMsg> {
 public:
  static TIntfPtr<IReposKeysWithValuesMsg> New(const TArray<TReposKeyItem>& AKeys);
  TVec<TReposKeyItem> Keys() override { return fKeys; }
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TVec<TReposKeyItem> fKeys;
};

class TReposValuesMsg : public TInterfaced<TMsg, IReposValuesMsg> {
 public:
  static TIntfPtr<IReposValuesMsg> New(const TArray<TReposValueItem>& AValues);
  TVec<TReposValueItem> Values() override { return fValues; }
  // Every value under its own name.
  TIntfPtr<IEnv> NewEnv() override;
  void Serialize(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void Deserialize(const TIntfPtr<INxTCPReader>& AReader) override;

 private:
  TVec<TReposValueItem> fValues;
};

extern const char16_t* const SNxReposOpenKeyFailed;    // 64144
extern const char16_t* const SNxReposDeleteKeyFailed;  // 64145

// The stored repository password checked against APassword (an empty one matches when
// none is stored); an older stored form is converted to the hash first.
bool VerifyRepositoryPassword(const TIntfPtr<INxComStorage>& AStorage, const String& APassword);
// Stores the hash of APassword.
void SetRepositoryPassword(const TIntfPtr<INxComStorage>& AStorage, const String& APassword);

// Registers the eleven commands and three messages of this unit (idempotent).
void BackendReposUnitInitialization();
