/*
 * Turns the subkeys of one folder key into descriptors: LoadNames fills the name list, and a
 * lookup checks the repository for the name and then creates the object without opening it.
 * GetRepository serves the lookups and changes of single items, since it puts the repository back
 * on the folder before a relative name is used. The SQL class iterator adds the list loading and
 * static lookups that need no iterator and open one descriptor directly by class id.
 */
#include "base/lib/repos/uDescriptorIterators.h"

#include "base/lib/repos/uRepObj.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"

namespace {
const char16_t* const kSQLClassesKey = u"\\PERSISTENCE\\CLASSES";

// The repository the iterator's CreateRepository makes, owned from then on.
TOwnedPtr<TNxRepository> NewRepository(TNxCustomDescriptorIterator* AIterator) {
  TNxRepository* repository = nullptr;
  AIterator->CreateRepository(repository);
  return TOwnedPtr<TNxRepository>(repository);
}
}  // namespace

TNxCustomDescriptorIterator::TNxCustomDescriptorIterator(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                         TNxDescriptorClass AClassOf, TNxCustomDescriptor* AOwner,
                                                         const String& AKey)
    : fKey(AKey), fNames(std::make_unique<TStringList>()), fOwner(AOwner), fClassOf(AClassOf), fAppContext(AAppContext) {}

void TNxCustomDescriptorIterator::AfterConstruction() {
  // A call to the pure virtual LoadNames from the base constructor could not reach a descendant's
  // override, hence this later step.
  TNxPersistent::AfterConstruction();
  LoadNames();
}

TNxCustomDescriptorIterator::~TNxCustomDescriptorIterator() {
  EmptyCache();
  fNames->Clear();
}

void TNxCustomDescriptorIterator::EmptyCache() {
  // The entry moves to a local, so both fields are already empty when the old descriptor is
  // destroyed at the end of the function.
  TOwnedPtr<TNxCustomDescriptor> cached = std::move(fCached);
  fCachedName.clear();
}

void TNxCustomDescriptorIterator::CreateRepository(TNxRepository*& ARepository) {
  if (ARepository) throw ERepositoryAlreadyAssigned(u"RepositoryAlreadyAssigned");
  ARepository = NxCreate<TNxRepository>(fAppContext, true);
}

TNxRepository* TNxCustomDescriptorIterator::GetRepository() {
  if (!fRepository) fRepository = NewRepository(this);
  // Repeated on every call, because callers may have moved the repository to another key through
  // Repository(). The true passed to OpenKey lets it create a missing folder, so even loading the
  // names can create it.
  fRepository->SetRootKey(ROOT);
  fRepository->OpenKey(fKey, true);
  return fRepository.get();
}

TNxCustomDescriptor* TNxCustomDescriptorIterator::CreateItem() {
  return fClassOf ? fClassOf(fAppContext) : NewItemInstance();
}

TNxCustomDescriptor* TNxCustomDescriptorIterator::GetItemByName(const String& AName) {
  if (fCached && fCachedName == AName) return fCached.get();
  if (!GetRepository()->KeyExists(AName)) return nullptr;
  // Created before the old entry is dropped: if creation throws, the cache keeps its earlier name
  // and descriptor.
  TOwnedPtr<TNxCustomDescriptor> item(CreateItem());
  EmptyCache();
  fCachedName = AName;
  fCached = std::move(item);
  return fCached.get();
}

TNxCustomDescriptor* TNxCustomDescriptorIterator::LoadItemByName(const String& AName) {
  if (!GetRepository()->KeyExists(AName)) return nullptr;
  return CreateItem();
}

void TNxCustomDescriptorIterator::Refresh() {
  EmptyCache();
  fNames->Clear();
  LoadNames();
}

TNxCustomDescriptor* TNxCustomDescriptorIterator::NewItem(const String& AIdent) {
  // When no key is created the list stays as it is, and the lookup below still returns the item if
  // its key exists.
  if (GetRepository()->CreateKey(AIdent)) fNames->Add(AIdent);
  return GetItemByName(AIdent);
}

bool TNxCustomDescriptorIterator::DeleteItem(const String& AIdent) {
  // The name list decides what can be deleted: a key added by other code after the names were
  // loaded gives False until Refresh.
  const Integer index = fNames->IndexOf(AIdent);
  if (index < 0) return false;
  fNames->Delete(index);
  if (fRepository) fRepository->CloseKey();
  return GetRepository()->DeleteKey(AIdent);
}

bool TNxCustomDescriptorIterator::DeleteAllKey() {
  fNames->Clear();
  // GetRepository is not used here, as it would open the folder and create it when missing.
  // CloseKey leaves the folder before it is deleted.
  if (!fRepository) fRepository = NewRepository(this);
  fRepository->CloseKey();
  return fRepository->DeleteKey(fKey);
}

// ---------------------------------------------------------------------------
// TNxPersistSQLClassIterator

TNxPersistSQLClassIterator::TNxPersistSQLClassIterator(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxCustomDescriptorIterator(AAppContext, DescriptorClassOf<TNxPersistSQLClassDescriptor>(), kSQLClassesKey) {}

void TNxPersistSQLClassIterator::LoadNames() {
  TNxRepository* repository = GetRepository();
  if (repository->OpenKey(kSQLClassesKey, false)) repository->GetKeyNames(fNames.get());
}

bool TNxPersistSQLClassIterator::GetPersistTableAndConstraint(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                              const TGUID& APersistCLSID, String& ATable,
                                                              String& AConstraint) {
  // Cleared first, so a False result comes with both texts empty.
  ATable.clear();
  AConstraint.clear();
  TOwnedPtr<TNxPersistSQLClassDescriptor> descriptor(NxCreate<TNxPersistSQLClassDescriptor>(AAppContext));
  if (!descriptor->Open(APersistCLSID, toReadOnly)) return false;
  ATable = descriptor->TableName;
  AConstraint = descriptor->TableConstraint;
  return true;
}

bool TNxPersistSQLClassIterator::GetPersistTableAndConstraint(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                              const String& APersistCLSID, String& ATable,
                                                              String& AConstraint) {
  ATable.clear();
  AConstraint.clear();
  return GetPersistTableAndConstraint(AAppContext, ZUDGuid::Unpack(APersistCLSID), ATable, AConstraint);
}

bool TNxPersistSQLClassIterator::GetPersistTable(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                 const TGUID& APersistCLSID, String& ATable) {
  String constraint;
  return GetPersistTableAndConstraint(AAppContext, APersistCLSID, ATable, constraint);
}

bool TNxPersistSQLClassIterator::GetPersistTable(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                 const String& APersistCLSID, String& ATable) {
  String constraint;
  return GetPersistTableAndConstraint(AAppContext, APersistCLSID, ATable, constraint);
}

String TNxPersistSQLClassIterator::GetTableNameForPersistCLSID(const TIntfPtr<INxApplicationContext>& AAppContext,
                                                               const TGUID& APersistCLSID) {
  String table;
  // An empty result means either no descriptor or one with an empty table name; GetPersistTable
  // tells the two apart.
  return GetPersistTable(AAppContext, APersistCLSID, table) ? table : String();
}
