// Descriptor iterators: the descriptors stored under one folder key of the repository
// (root ROOT). The folder's subkeys are the items, each name the id of one descriptor.
// Lookups go through a cache of one entry that owns its descriptor; a descriptor from
// the cache stays valid until the next lookup of another name, Refresh or the
// iterator's end. Create iterators with NxCreate (the names are loaded in
// AfterConstruction through the virtual LoadNames) and free them with TObject::Free.
#pragma once

#include "base/lib/repos/uDescriptors.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/OwnedPtr.h"

#include <memory>

class TNxRepository;

class TNxCustomDescriptorIterator : public TNxPersistent {
 public:
  TNxCustomDescriptorIterator(const TIntfPtr<INxApplicationContext>& AAppContext, TNxDescriptorClass AClassOf,
                              TNxCustomDescriptor* AOwner, const String& AKey);
  TNxCustomDescriptorIterator(const TIntfPtr<INxApplicationContext>& AAppContext, TNxDescriptorClass AClassOf,
                              const String& AKey)
      : TNxCustomDescriptorIterator(AAppContext, AClassOf, nullptr, AKey) {}
  ~TNxCustomDescriptorIterator() override;
  void AfterConstruction() override;

  // A new descriptor when the iterator has no item class; nil here.
  virtual TNxCustomDescriptor* NewItemInstance() { return nullptr; }
  // The cached lookup: the descriptor (created, not opened) of an existing item; nil
  // when the key does not exist.
  virtual TNxCustomDescriptor* GetItemByName(const String& AName);
  // A new descriptor of an existing item that the caller owns; nil when none.
  virtual TNxCustomDescriptor* LoadItemByName(const String& AName);
  virtual void LoadNames() = 0;
  // Creates the iterator's repository (local storage); ERepositoryAlreadyAssigned when
  // one is there already.
  virtual void CreateRepository(TNxRepository*& ARepository);
  // Empties the cache and the names, then loads the names.
  virtual void Refresh();

  TNxCustomDescriptor* GetItems(Integer AIndex) { return GetItemByName(fNames->Get(AIndex)); }
  TNxCustomDescriptor* ItemByName(const String& AIdent) { return GetItemByName(AIdent); }
  // Creates the item's key; its name joins the list when the key was created.
  TNxCustomDescriptor* NewItem(const String& AIdent);
  bool DeleteItem(const String& AIdent);
  // Deletes the folder key with all its items.
  bool DeleteAllKey();

  Integer Count() const { return fNames->Count(); }
  TStrings* Names() const { return fNames.get(); }
  // The repository on the folder key (created, with the folder, on first use).
  TNxRepository* Repository() { return GetRepository(); }
  TNxRepository* GetRepository();
  // The name in the cache and its descriptor (empty and nil when the cache is empty).
  const String& CachedName() const { return fCachedName; }
  TNxCustomDescriptor* CachedDescriptor() const { return fCached.get(); }

 protected:
  TNxCustomDescriptor* CreateItem();
  void EmptyCache();

  String fKey;
  String fCachedName;
  TOwnedPtr<TNxCustomDescriptor> fCached;
  std::unique_ptr<TStringList> fNames;
  TNxCustomDescriptor* fOwner;
  TNxDescriptorClass fClassOf;
  TOwnedPtr<TNxRepository> fRepository;
  TIntfPtr<INxApplicationContext> fAppContext;
};

// The SQL class descriptors under "\PERSISTENCE\CLASSES".
class TNxPersistSQLClassIterator : public TNxCustomDescriptorIterator {
 public:
  explicit TNxPersistSQLClassIterator(const TIntfPtr<INxApplicationContext>& AAppContext);
  void LoadNames() override;

  // The table (and constraint) of a persistent class from its SQL class descriptor;
  // False when the class has none. A text that is no packed GUID is the empty GUID.
  static bool GetPersistTableAndConstraint(const TIntfPtr<INxApplicationContext>& AAppContext,
                                           const TGUID& APersistCLSID, String& ATable, String& AConstraint);
  static bool GetPersistTableAndConstraint(const TIntfPtr<INxApplicationContext>& AAppContext,
                                           const String& APersistCLSID, String& ATable, String& AConstraint);
  static bool GetPersistTable(const TIntfPtr<INxApplicationContext>& AAppContext, const TGUID& APersistCLSID,
                              String& ATable);
  static bool GetPersistTable(const TIntfPtr<INxApplicationContext>& AAppContext, const String& APersistCLSID,
                              String& ATable);
  static String GetTableNameForPersistCLSID(const TIntfPtr<INxApplicationContext>& AAppContext,
                                            const TGUID& APersistCLSID);
};
