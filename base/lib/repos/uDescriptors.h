// Descriptors: persistent objects that live in the repository under a root and a key.
//
// TNxCustomDescriptor has the open/update/flush life cycle, counted use of one
// repository (BeginRepository/EndRepository keep it alive across several operations)
// and a parameter tree that Flush writes as named values. TNxVersionStreamedDescriptor
// keeps its whole content as one persistent object stream (class id, version, fields)
// in the value "Data" of the key DescriptorKey\ID.
//
// Descriptors are created with NxCreate (or a TNxDescriptorClass) and freed with
// TObject::Free; they belong to one thread.
#pragma once

#include "base/lib/repos/iRepository.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uPersistent.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/classes/TypInfo.h"
#include "platform/runtime/OwnedPtr.h"

NX_DECLARE_EXCEPTION(EDescriptor, Exception);
NX_DECLARE_EXCEPTION(EDescriptorParamIsNil, EDescriptor);
NX_DECLARE_EXCEPTION(EDescriptorUnsuportedDataType, EDescriptor);
NX_DECLARE_EXCEPTION(EDescriptorUnsupportedObjectDataType, EDescriptor);
NX_DECLARE_EXCEPTION(EDescriptorObjectDataTypeIsNil, EDescriptor);

constexpr Integer cNxErrTypeOpenInBeginUpdate = 1801;
constexpr Integer cNxErrTypeOpenInEndUpdate = 1802;
constexpr Integer cNxErrDescriptorOpen = 1805;
extern const char16_t* const SNxDescriptorOpen;         // "Nie je možné otvoriť kľúč %s.\r\n%s"
extern const char16_t* const SNxDescriptorNoNonNative;  // write-only open by a non-native client

class TNxRepository;
class TNxCustomDescriptor;

// The virtual constructor of a descriptor class.
using TNxDescriptorClass = TNxCustomDescriptor* (*)(const TIntfPtr<INxApplicationContext>&);
template <class T>
TNxDescriptorClass DescriptorClassOf() {
  return [](const TIntfPtr<INxApplicationContext>& AAppContext) -> TNxCustomDescriptor* {
    return NxCreate<T>(AAppContext);
  };
}
// Registers a descriptor class under its persistent class id. Readers never create a
// descriptor themselves (it needs a context): a stream that would make one fails.
template <class T>
void RegisterDescriptorClass(Integer AClassID) {
  RegisterPersistentClass(AClassID, TNxPersistentClass{&typeid(T), []() -> TNxPersistent* {
                                                         throw EDescriptor(u"A descriptor is not made by a reader.");
                                                       }});
}

class TNxCustomDescriptor : public TNxPersistent {
 public:
  // Asserts that the context is given.
  explicit TNxCustomDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext);
  ~TNxCustomDescriptor() override;

  // Creates the repository when none is held (counting it as one bracket) and sets its
  // root to the descriptor's root.
  virtual TNxRepository* GetRepository();
  virtual bool OpenWithType(TNxTypeOpen ATypeOpen);
  virtual bool UseLocalStorage() { return true; }
  // Only for toWriteOnly (NxError 1801/1802 otherwise); the outermost EndUpdate flushes.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  virtual bool BeginRepository();
  virtual void EndRepository();
  virtual void DoRefresh() {}
  // Writes the parameter tree as named values of the key; EDescriptor (nothing written)
  // for a parameter whose name holds ";".
  virtual void Flush();
  // Places the descriptor and opens it; a failure becomes NxError 1805 (except NxError
  // 1711 and exceptions outside the framework's class).
  virtual bool OpenParams(TNxTypeOpen ATypeOpen, TNxRootKey ADefaultRoot, const String& ADefaultKey);
  virtual bool SupportsNonNativeClient() { return false; }
  virtual void Close();

  // Loads the content, for a non-native client from the "\LANG\" variant when there is one.
  void Refresh();
  // Adds a child parameter to ACrate for every published property.
  void ExportProperties(TNxParameters* ACrate);

  TNxRepository* Repository() { return GetRepository(); }
  bool IsOpen() const { return fIsOpen; }
  TNxParameters* Params() const { return fParams.get(); }
  TNxRootKey DefaultRoot() const { return fDefaultRoot; }
  const String& DefaultKey() const { return fDefaultKey; }
  TNxTypeOpen TypeOpen() const { return fTypeOpen; }
  const TIntfPtr<INxApplicationContext>& AppContext() const { return fAppContext; }

 protected:
  TOwnedPtr<TNxRepository> fRepository;
  Integer fUpdateCount = 0;
  Integer fRepositoryCount = 0;
  TNxRootKey fDefaultRoot = ROOT;
  String fDefaultKey;
  TOwnedPtr<TNxParameters> fParams;
  TNxTypeOpen fTypeOpen = toReadOnly;
  bool fIsOpen = false;
  TIntfPtr<INxApplicationContext> fAppContext;
};

// Holds a repository bracket of a descriptor for a scope.
class TNxRepositoryBracket {
 public:
  explicit TNxRepositoryBracket(TNxCustomDescriptor* ADescriptor) : fDescriptor(ADescriptor) {
    fDescriptor->BeginRepository();
  }
  ~TNxRepositoryBracket();
  TNxRepositoryBracket(const TNxRepositoryBracket&) = delete;
  TNxRepositoryBracket& operator=(const TNxRepositoryBracket&) = delete;

 private:
  TNxCustomDescriptor* fDescriptor;
};

class TNxVersionStreamedDescriptor : public TNxCustomDescriptor {
 public:
  using TNxCustomDescriptor::TNxCustomDescriptor;

  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  // Loads "Data": closes when the key is missing, clears when it has no "Data".
  void DoRefresh() override;
  // Writes the content into "Data"; closes when the write fails.
  void Flush() override;

  virtual Integer GetVersion() { return 1; }
  virtual TNxRootKey GetDescriptorClassKey() { return ROOT; }
  // The folder key of the class.
  virtual String GetDescriptorKey() = 0;
  virtual void ClearData() {}

  // Opens DescriptorKey\AID; the id is kept only when the open succeeds.
  bool Open(const String& AID, TNxTypeOpen ATypeOpen);
  // Deletes DescriptorKey\AID with all it holds.
  bool Delete(const String& AID);

  Integer ReadVersion() const { return fReadVersion; }
  Integer Version() { return GetVersion(); }
  String DescriptorKey() { return GetDescriptorKey(); }
  const String& ID() const { return fID; }
  void SetID(const String& AValue) { fID = AValue; }
  // DescriptorKey with one "\" and the id.
  String KeyOf(const String& AID);

 protected:
  Integer fReadVersion = 0;
  String fID;
};

// Registers the published properties of the descriptor base classes (idempotent).
void DescriptorsUnitInitialization();
