// Moniker packages: an in-memory list of business objects of one class, each held as an
// object id, an optional moniker and a row of key values, addressed by its cookie (its
// slot in the list). Deleting an item empties its slot; cookies are never reused until
// Clear. Monikers are made on first use and trimmed back when too many are alive
// (unsaved and externally held ones stay). The package keeps one sorted index over the
// object ids and one per key of its keys definition; a key index is built when first
// used and then kept up to date by every add, delete, id and key change.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/model/uNxIndex.h"
#include "base/lib/Core/frame/context/uWaitWinObject.h"

#include <functional>
#include <memory>
#include <vector>

class TNxCustomRowBuffer;
class TNxCustPackageDataCollection;
class TNxParameters;
class IEntityValues;

// Error codes of packages.
constexpr Integer cNxErrDataPackageInvalidCookie = 3301;   // esFatal
constexpr Integer cNxErrDataPackageNotIndexed = 3303;      // esFatal
constexpr Integer cNxErrDataPackageInvalidIndex = 3304;    // esFatal
constexpr Integer cNxErrDataPackageKeyNotFound = 3305;     // esFatal
constexpr Integer cNxErrDataPackageIndexAdd = 3306;        // esSerious
constexpr Integer cNxErrDataPackageKeyValue = 3307;        // esFatal

extern const char16_t* const SNxDataPackageInvalidCookie;  // "DataPackageInvalidCookie"
extern const char16_t* const SNxDataPackageNotIndexed;     // "DataPackageNotIndexed"
extern const char16_t* const SNxDataPackageInvalidIndex;   // "DataPackageInvalidIndex %d"
extern const char16_t* const SNxPackageKeyNotFound;        // "V package není klíč %s (%s)"
extern const char16_t* const SNxPackageIndexAdd;           // "Do kľúča %s nie je možné pridať hodnotu."
extern const char16_t* const SNxPackageKeyValue;           // "Nie je možné vrátiť hodnotu kľúča %d."
extern const char16_t* const SNxPackageFilterKey;          // "Nie je možné filtrovať za "%s". ..."
extern const char16_t* const SNxPackageIndexLoading;       // "Načítanie dát kľúča - %s..."
extern const char16_t* const SNxPackageIndexLoadingCount;  // "Načítanie dát kľúča - %s - %d"
extern const char16_t* const SNxPackageIndexSorting;       // "Triedim kľúč - %s"
extern const char16_t* const SNxPackagePrimaryKey;         // "Primárny kľúč"
extern const char16_t* const SNxPackageWaitCaption;        // "Balíček - %s"

// A filter key that could not be read for a reason other than an NxError.
NX_DECLARE_EXCEPTION(EPackageGetKeyByName, Exception);

// Through it a caller adds key names to a package's keys definition.
class INxMonikerPackageCustomKeys : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F74B805E-9AD7-4EDF-B283-97951ACA469A}");
  virtual void Add(TStrings* AKeyNames) = 0;
};

using TNxPackageItemKeys = std::vector<String>;

// One object of a package: its id, its moniker once made, its key values.
class TNxPackageItem : public TObject {
 public:
  explicit TNxPackageItem(const String& AOID) : fOID(AOID) {}

  const String& OID() const { return fOID; }
  void SetOID(const String& AValue) { fOID = AValue; }
  const TIntfPtr<INxBusinessMoniker>& Moniker() const { return fMoniker; }
  void SetMoniker(const TIntfPtr<INxBusinessMoniker>& AValue) { fMoniker = AValue; }
  Integer KeyCount() const { return Integer(fKeys.size()); }
  // Sets the number of keys (new ones empty).
  void SetKeyCount(Integer AValue);
  bool KeysInitialized() const { return fKeysInitialized; }
  const TNxPackageItemKeys& Keys() const { return fKeys; }
  void SetKey(Integer AIndex, const String& AValue) { fKeys.at(size_t(AIndex)) = AValue; }

 private:
  String fOID;
  TIntfPtr<INxBusinessMoniker> fMoniker;
  TNxPackageItemKeys fKeys;
  bool fKeysInitialized = false;
};

class TNxMonikerPackage;

// An index of a package: over the object ids (key index 0) or over one key (key index
// k + 1 for key description k). The data reference of an entry is the item's cookie.
class TNxPackageIndex : public TNxIndex {
 public:
  TNxPackageIndex(TNxMonikerPackage* APackage, bool ACaseSensitive);

  bool Active() const { return fActive; }
  // Activating builds the index from the package's items; the index is marked active
  // only when the build succeeded. Deactivating only drops the mark.
  void SetActive(bool AValue);
  Integer KeyIndex() const { return fKeyIndex; }
  void SetKeyIndex(Integer AValue) { fKeyIndex = AValue; }
  TNxMonikerPackage* Package() const { return fPackage; }
  const String& KeyDisplayName() const { return fKeyDisplayName; }
  void SetKeyDisplayName(const String& AValue) { fKeyDisplayName = AValue; }
  // The name shown while the index builds: computed once and kept.
  String IndexName();

  // An add that fails becomes NxError 3306 naming the index.
  void AddKey(const String& AKey, NativeInt ADataRef) override;
  // Empties the index and deactivates it.
  virtual void Clear();

 protected:
  void DoEndBuild() override;

 private:
  void Build();

  bool fActive = false;
  Integer fKeyIndex = 0;
  TNxMonikerPackage* fPackage;
  String fKeyDisplayName;
  String fIndexName;
  bool fIndexNameKnown = false;
};

class TNxMonikerPackage : public TObject {
 public:
  using TNxGetBusinessObjectEvent = std::function<void(const String& AOID, TIntfPtr<INxBusinessObject>& AObject)>;
  using TNxFilterItemEvent = std::function<void(TNxPackageItem* AItem, bool& Accept)>;
  using TNxOnProfilerProc = std::function<void(const String& AMethodName)>;

  TNxMonikerPackage();
  ~TNxMonikerPackage() override;

  // --- items; each Add returns the new cookie
  Integer Add(const String& AOID);
  Integer Add(const TIntfPtr<INxBusinessMoniker>& AMoniker);
  // The object id at AIdIndex, a key value at every other position in order; one value
  // alone is the id. No values, or an id position outside them, raise and add nothing.
  Integer Add(const std::vector<String>& AValues, Integer AIdIndex);
  // The current row, one text per field.
  Integer Add(TNxCustomRowBuffer* ABuffer, Integer AIdIndex);
  Integer Add(const TIntfPtr<IEntityValues>& AValues);
  // Each member's value as a text, in member order.
  Integer Add(TNxParameters* AParams, Integer AIdIndex);
  void Delete(Integer ACookie);
  void Clear();
  // A package of the same class with copies of the valid items (ids and keys, no
  // monikers) under consecutive cookies; indexed when this one is.
  TNxMonikerPackage* Clone();
  // An empty package sharing the object space, class, moniker limits and keys definition.
  TNxMonikerPackage* CloneStructure();

  // --- cookies
  // -1 when there is none.
  Integer GetFirstCookie();
  Integer GetNextCookie(Integer ACookie);
  bool IsValidCookie(Integer ACookie);
  // The item of a valid cookie; NxError 3301 otherwise.
  TNxPackageItem* GetItem(Integer ACookie);

  // --- monikers
  TIntfPtr<INxBusinessMoniker> GetMoniker(Integer ACookie);
  TIntfPtr<INxBusinessMoniker> GetMonikerWithKeys(Integer ACookie);
  // Drops the oldest monikers nobody else holds and whose objects are saved, down to
  // MinMonikers.
  void ReleaseUnusedMonikers();

  // --- ids and keys
  String GetOID(Integer ACookie);
  void SetOID(Integer ACookie, const String& AValue);
  String GetKey(Integer ACookie, Integer AKeyIndex);
  void SetKey(Integer ACookie, Integer AKeyIndex, const String& AValue);
  void PopulateKeys(Integer ACookie, bool ANew);
  String GetKeyByName(const String& AKeyName, Integer ACookie);
  // The form used by filters: the failure text tells how to load a user field's data.
  String GetKeyByName(const String& AFilter, const String& AKeyName, Integer ACookie);
  String GetKeyByExpression(const String& AKeyExpression, Integer ACookie);
  Integer GetKeyIndexByExpression(const String& AIndexExpression);

  // --- indexes
  void RebuildIndexes();
  void DeactivateIndexes() { fIndexed = false; }
  // Checks the number and activates (builds) the index.
  TNxPackageIndex* GetIndex(Integer AIndex);
  TNxPackageIndex* IndexByName(const String& AIndexName);
  Integer GetIndexByKeyIndex(Integer AKeyIndex);
  Integer GetIndexByExpression(const String& AIndexExpression);

  // Fills the keys definition with the class's default keys: ADefaultKeys, then every
  // default or internal key of the class not yet named, then what ACustomKeys (required)
  // adds; names that are no keys of the class are dropped and ADefaultKey is appended
  // when it is a key of the class. When ADefaultKey is not among the resulting keys it
  // becomes the first key that is not internal (unchanged when there is none).
  void SetDefaultKeysDefinition(const TGUID& ABusinessObjectCLSID, TStrings* ADefaultKeys, String& ADefaultKey,
                                const TIntfPtr<INxMonikerPackageCustomKeys>& ACustomKeys);

  // Puts a data item for every valid cookie into the collection, in cookie order.
  void FillCollection(TNxCustPackageDataCollection* ACollection);

  // --- wait window
  void WaitWinStart(const String& AText);
  void WaitWinStart(const String& AText, TVarRecs AParams);
  void WaitWinChangeText(const String& AText);
  void WaitWinChangeText(const String& AText, TVarRecs AParams);
  void WaitWinStop();

  // --- properties
  Integer Count() const { return Integer(fDataList.size()); }
  Integer UsedItemCount() const { return fUsedItemCount; }
  Integer IndexCount() const { return Integer(fIndexesList.size()); }
  bool Indexed() const { return fIndexed; }
  const TGUID& BusinessObjectCLSID() const { return fBusinessObjectCLSID; }
  void SetBusinessObjectCLSID(const TGUID& AValue) { fBusinessObjectCLSID = AValue; }
  const TIntfPtr<INxObjectSpace>& ObjectSpace() const { return fObjectSpace; }
  void SetObjectSpace(const TIntfPtr<INxObjectSpace>& AValue) { fObjectSpace = AValue; }
  Integer MaxMonikers() const { return fMaxMonikers; }
  void SetMaxMonikers(Integer AValue) { fMaxMonikers = AValue; }
  Integer MinMonikers() const { return fMinMonikers; }
  void SetMinMonikers(Integer AValue) { fMinMonikers = AValue; }
  // Cookies whose moniker the package made, oldest first.
  const std::vector<Integer>& OpenedCookies() const { return fOpened; }
  const TIntfPtr<INxKeysDefinition>& KeysDefinition() const { return fKeysDefinition; }
  const String& Description() const { return fDescription; }
  void SetDescription(const String& AValue) { fDescription = AValue; }
  const TIntfPtr<INxWaitWinObject>& WaitWin() const { return fWaitWin; }
  // Ignored when the object space's context runs without user interaction.
  void SetWaitWin(const TIntfPtr<INxWaitWinObject>& AValue);
  TNxGetBusinessObjectEvent OnGetBusinessObject;
  TNxFilterItemEvent OnFilterItem;
  TNxOnProfilerProc OnProfilerEnterProc;
  TNxOnProfilerProc OnProfilerExitProc;

 private:
  friend class TNxPackageIndex;
  // What an add put into the indexes, to take out again when the add fails.
  struct TIndexUndo {
    std::vector<std::pair<TNxPackageIndex*, String>> fEntries;
  };

  // The index of key k when it exists and is active; nil otherwise.
  TNxPackageIndex* ActiveKeyIndex(Integer AKeyPosition);
  // Appends an item; when indexed, enters its id into index 0 (recorded in AUndo).
  Integer AddItem(const String& AOID, TIndexUndo& AUndo);
  // Takes the failed add's entries out of the indexes and empties its slot.
  void UndoAdd(Integer ACookie, const TIndexUndo& AUndo);
  // Runs the filter on a new item; a rejected item is deleted again.
  void FilterItem(Integer ACookie);
  void DoPopulateKeys(Integer ACookie, bool ANew, TIndexUndo* AUndo);
  void RemoveOpened(Integer ACookie);
  // The key the index of that key index takes from an item.
  static String IndexKeyOf(const TNxPackageItem* AItem, Integer AKeyIndex);
  String ClassDescription();

  std::vector<std::unique_ptr<TNxPackageItem>> fDataList;
  Integer fUsedItemCount = 0;
  TGUID fBusinessObjectCLSID;
  TIntfPtr<INxObjectSpace> fObjectSpace;
  std::vector<Integer> fOpened;
  Integer fMaxMonikers = 200;
  Integer fMinMonikers = 100;
  TIntfPtr<INxKeysDefinition> fKeysDefinition;
  // Entry 0 over the object ids (empty name), entry k over key description k - 1.
  struct TIndexEntry {
    String fName;
    std::unique_ptr<TNxPackageIndex> fIndex;
  };
  std::vector<TIndexEntry> fIndexesList;
  bool fIndexed = false;
  String fDescription;
  TIntfPtr<INxWaitWinObject> fWaitWin;
};
