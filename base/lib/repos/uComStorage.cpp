/*
 * Keeps a repository of nested keys and typed values behind one set of path, value and file
 * operations, stored either in memory or in an SQLite file. The common class turns a key text into
 * a path, walks it down by key id and leaves the row-level work to the two stores. Between calls
 * it remembers the selected root and the current path, the latter as names that are resolved again
 * on use, since the key may be gone by then. Changes run inside TWriteScope, so nested operations
 * share one transaction. Key files pass through a separate tree in memory.
 */
#include "base/lib/repos/uComStorage.h"

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/data/uParams.h"  // CFxVariant
#include "base/lib/Core/data/uPersistent.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Collation.h"
#include "platform/data/DB.h"  // VarArrayOf
#include "platform/os/DebugOutput.h"
#include "platform/runtime/Utf16.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

namespace {

const char16_t* const SStorageSecurityRefused =
    u"Kľúč \\SECURITY repository je vyhradený pre heslo; všeobecný zápis doň nie je dovolený.";
const char16_t* const SStorageNoCurrentKey = u"Aktuálny kľúč repository už neexistuje.";
const char16_t* const SStorageValueType = u"Hodnotu typu %s nie je možné uložiť do repository.";
const char16_t* const SStorageValuesCount = u"Pre %d mien hodnôt je v poli iba %d hodnôt.";
const char16_t* const SStorageDamagedFile = u"Súbor kľúča repository je poškodený: %s";

const char16_t* const kTreeSignature = u"NxComStorage";
constexpr Integer kTreeVersion = 1;
// Deepest level ReadTreeFrom accepts, counting the tree's own top as 0. Reading recurses once per
// level, so the limit keeps a damaged file from exhausting the stack.
constexpr Integer kTreeMaxDepth = 256;

// Indexed by the number of TNxStorageDataType, so the order here must follow the enum.
const char16_t* const kTypeNames[cNxStorageDataTypeCount] = {u"unknown", u"currency", u"binary",
                                                            u"boolean", u"datetime", u"float",
                                                            u"integer", u"ansi",     u"string"};

// The non-empty parts of a text cut at ASeparator.
std::vector<String> SplitSkippingEmpty(const String& AText, char16_t ASeparator) {
  // Empty parts vanish: "A;;B;" gives A and B, and separators alone give an empty list. Value name
  // lists and key paths are both cut here, so doubled or trailing separators change neither.
  std::vector<String> parts;
  String part;
  for (char16_t c : AText) {
    if (c == ASeparator) {
      if (!part.empty()) parts.push_back(std::move(part));
      // After the move the text is in an unspecified state, so it is cleared before more
      // characters are added.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::vector<String> SplitPathText(const String& AKey) { return SplitSkippingEmpty(AKey, u'\\'); }

// Takes the amount as a whole number of ten-thousandths (1.5 is 15000), which spares it any
// rounding through a double.
OleVariant CurrencyVariant(int64_t ATenThousandths) {
  TVarData d{};
  d.VType = varCurrency;
  d.VCurrency = ATenThousandths;
  return Variant::FromVarData(d);
}

// Relabels a text variant as varString. ToStored maps that type to nxAnsiString, so a value read
// and written back keeps its stored type.
OleVariant AnsiStringVariant(const String& AValue) {
  OleVariant v(AValue);
  v.MutableData().VType = varString;
  return v;
}

// A copy that shares nothing the caller could change afterwards.
TNxStoredValue CopyOf(const TNxStoredValue& AValue) {
  TNxStoredValue r = AValue;
  // Binary is the one type rebuilt from its bytes. The memory store copies this way when a value
  // goes in, ReadData and ReadTreeOf when it comes out.
  if (r.Type == nxBinary) r.Value = Variant::FromBytes(AValue.Value.AsBytes(), 0);
  return r;
}

// The type number goes first because ReadStoredValue picks its reader call by it. Both switches
// must stay in step: a type written with one call and read with another would shift everything
// that follows it in the file.
void WriteStoredValue(TNxWriterDcc& AWriter, const TNxStoredValue& AValue) {
  AWriter.WriteInteger(static_cast<Integer>(AValue.Type));
  switch (AValue.Type) {
    case nxInteger: AWriter.WriteInteger(AValue.Value.AsInteger()); break;
    case nxBoolean: AWriter.WriteBoolean(AValue.Value.AsBoolean()); break;
    case nxFloat:
    case nxDateTime: AWriter.WriteFloat(AValue.Value.AsDouble()); break;
    case nxCurrency: AWriter.WriteInteger(static_cast<Int64>(AValue.Value.Data().VCurrency)); break;
    case nxString:
    case nxAnsiString: AWriter.WriteString(AValue.Value.AsString()); break;
    case nxBinary: {
      TBytes bytes = AValue.Value.AsBytes();
      // The count precedes the bytes; an empty array is the count 0 and nothing more.
      AWriter.WriteInteger(static_cast<Integer>(bytes.size()));
      if (!bytes.empty()) AWriter.Write(bytes.data(), static_cast<Integer>(bytes.size()));
      break;
    }
    case nxUnknown: break;
  }
}

TNxStoredValue ReadStoredValue(TNxReaderDcc& AReader) {
  const Integer type = AReader.ReadInteger();
  // Checked before the cast, so just the enum's own numbers, 0 to 8, reach the switch.
  if (type < 0 || type >= cNxStorageDataTypeCount) throw ENxComStorage(u"unknown value type");
  TNxStoredValue v;
  v.Type = static_cast<TNxStorageDataType>(type);
  switch (v.Type) {
    case nxInteger: v.Value = OleVariant(AReader.ReadInteger()); break;
    case nxBoolean: v.Value = OleVariant(AReader.ReadBoolean()); break;
    case nxFloat: v.Value = OleVariant(AReader.ReadFloat()); break;
    case nxDateTime: v.Value = Variant::FromDate(AReader.ReadFloat()); break;
    case nxCurrency: v.Value = CurrencyVariant(AReader.ReadInt64()); break;
    case nxString: v.Value = OleVariant(AReader.ReadString()); break;
    case nxAnsiString: v.Value = AnsiStringVariant(AReader.ReadString()); break;
    case nxBinary: {
      const Integer count = AReader.ReadInteger();
      if (count < 0) throw ENxComStorage(u"negative byte count");
      // The count comes from the file, so it is checked before a buffer of that size is allocated.
      AReader.CheckLength(count);
      TBytes bytes(static_cast<size_t>(count));
      if (count > 0) AReader.Read(bytes.data(), count);
      v.Value = Variant::FromBytes(bytes, 0);
      break;
    }
    case nxUnknown: break;
  }
  return v;
}

// Writes depth first: value count, values, subkey count, then each subkey's name followed at once
// by its whole subtree. The format has no end marks, so the counts alone tell ReadTreeFrom where a
// level ends. A key with one value and no subkeys is 1, name, type, data, 0.
void WriteTreeTo(TNxWriterDcc& AWriter, const TNxStorageTree& ATree) {
  AWriter.WriteInteger(static_cast<Integer>(ATree.Values.size()));
  for (const auto& [name, value] : ATree.Values) {
    AWriter.WriteString(name);
    WriteStoredValue(AWriter, value);
  }
  AWriter.WriteInteger(static_cast<Integer>(ATree.SubKeys.size()));
  for (const auto& [name, sub] : ATree.SubKeys) {
    AWriter.WriteString(name);
    WriteTreeTo(AWriter, sub);
  }
}

void ReadTreeFrom(TNxReaderDcc& AReader, TNxStorageTree& ATree, Integer ADepth) {
  if (ADepth > kTreeMaxDepth) throw ENxComStorage(u"keys nested too deeply");
  const Integer values = AReader.ReadInteger();
  if (values < 0) throw ENxComStorage(u"negative value count");
  AReader.CheckLength(values, 2);
  for (Integer i = 0; i < values; ++i) {
    // The name is read in a statement of its own because C++ leaves the order of argument
    // evaluation open; two reads in one call could swap name and value.
    String name = AReader.ReadString();
    ATree.Values.emplace_back(std::move(name), ReadStoredValue(AReader));
  }
  const Integer keys = AReader.ReadInteger();
  if (keys < 0) throw ENxComStorage(u"negative key count");
  AReader.CheckLength(keys, 3);
  for (Integer i = 0; i < keys; ++i) {
    String name = AReader.ReadString();
    // Such a key could not be reached by a path: SplitPathText cuts at the backslash and skips
    // empty parts.
    if (name.empty() || name.find(u'\\') != String::npos) throw ENxComStorage(u"invalid key name");
    ATree.SubKeys.emplace_back(std::move(name), TNxStorageTree());
    // The reference from back() holds during the recursion, which adds to the subkey's own vectors
    // and not to this one.
    ReadTreeFrom(AReader, ATree.SubKeys.back().second, ADepth + 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomComStorage

// One transaction: the outermost scope begins it and commits it on Commit; a scope left
// without Commit rolls it back.
class TNxCustomComStorage::TWriteScope {
 public:
  // BeginWrite runs before the count goes up. If it throws, the destructor does not run for this
  // scope, and the count is still 0 for the next attempt.
  explicit TWriteScope(TNxCustomComStorage& AStorage) : fStorage(AStorage) {
    if (fStorage.fWriteDepth == 0) fStorage.BeginWrite();
    ++fStorage.fWriteDepth;
  }
  // An inner scope left by an exception just lowers the count; the rollback comes when the
  // exception leaves the outermost scope. A failing rollback is reported and not thrown, since the
  // destructor may be running during unwinding, where a second exception would end the program.
  ~TWriteScope() {
    if (fDone) return;
    if (--fStorage.fWriteDepth == 0) {
      try {
        fStorage.RollbackWrite();
      } catch (...) {
        ReportUnraisedFailure(u"Repository storage: rollback", std::current_exception());
      }
    }
  }
  // Inner commits lower the count and write nothing. WriteData on a root not yet made takes it to
  // 1, Ensure to 2 and back to 1, and the final Commit at 0 reaches the store. fDone is set first,
  // so the destructor leaves the count alone even when CommitWrite throws.
  void Commit() {
    fDone = true;
    if (--fStorage.fWriteDepth != 0) return;
    try {
      fStorage.CommitWrite();
    } catch (...) {
      fStorage.RollbackWrite();
      throw;
    }
  }
  TWriteScope(const TWriteScope&) = delete;
  TWriteScope& operator=(const TWriteScope&) = delete;

 private:
  TNxCustomComStorage& fStorage;
  bool fDone = false;
};

// Names are compared in this upper-case form, while the spelling given at creation is kept for
// display. The SQLite store saves the folded form in its rows, so a different folding would no
// longer find names already stored.
String TNxCustomComStorage::FoldName(const String& AName) { return AnsiUpperCase(AName); }

std::vector<String> TNxCustomComStorage::SplitNames(const String& ANames) { return SplitSkippingEmpty(ANames, u';'); }

// Narrows the many variant types to the storage's own and throws for one it cannot hold. Empty and
// Null both leave the record as constructed, so the two cannot be told apart on reading. Single
// becomes a double and small integers become Integer, so a value may come back in a wider type
// than it had.
TNxStoredValue TNxCustomComStorage::ToStored(const OleVariant& AValue) {
  TNxStoredValue r;
  const TVarData& d = AValue.Data();
  switch (AValue.VarType()) {
    case varEmpty:
    case varNull: break;
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
    case varUInt64: {
      bool fits = true;
      // Stored integers have 32 bits, so wider types pass just when the number fits: a LongWord of
      // 2147483647 is kept, 2147483648 is refused and not wrapped to a negative number.
      if (AValue.VarType() == varLongWord) fits = d.VLongWord <= uint32_t(INT32_MAX);
      if (AValue.VarType() == varInt64) fits = d.VInt64 >= INT32_MIN && d.VInt64 <= INT32_MAX;
      if (AValue.VarType() == varUInt64) fits = d.VUInt64 <= uint64_t(INT32_MAX);
      if (!fits) throw ENxComStorage(Format(SStorageValueType, {VarTypeAsText(AValue.VarType())}));
      r.Type = nxInteger;
      r.Value = OleVariant(AValue.AsInteger());
      break;
    }
    case varBoolean:
      r.Type = nxBoolean;
      r.Value = OleVariant(AValue.AsBoolean());
      break;
    case varSingle:
    case varDouble:
      r.Type = nxFloat;
      r.Value = OleVariant(AValue.AsDouble());
      break;
    case varDate:
      r.Type = nxDateTime;
      r.Value = Variant::FromDate(d.VDate);
      break;
    case varCurrency:
      r.Type = nxCurrency;
      r.Value = CurrencyVariant(d.VCurrency);
      break;
    case varUString:
    case varOleStr:
      r.Type = nxString;
      r.Value = OleVariant(AValue.AsString());
      break;
    case varString:
      r.Type = nxAnsiString;
      r.Value = AnsiStringVariant(AValue.AsString());
      break;
    case varArray | varByte:
      r.Type = nxBinary;
      r.Value = Variant::FromBytes(AValue.AsBytes(), 0);
      break;
    default: throw ENxComStorage(Format(SStorageValueType, {VarTypeAsText(AValue.VarType())}));
  }
  return r;
}

Integer TNxCustomComStorage::DataSizeOf(const TNxStoredValue& AValue) {
  switch (AValue.Type) {
    case nxInteger: return 4;
    case nxBoolean: return 1;
    case nxFloat:
    case nxDateTime:
    case nxCurrency: return 8;
    // Text sizes count a closing zero: "abc" is 8 bytes as nxString, (3 + 1) * 2, and 4 as
    // nxAnsiString.
    case nxString: return static_cast<Integer>((AValue.Value.AsString().size() + 1) * 2);
    case nxAnsiString: return static_cast<Integer>(AValue.Value.AsString().size() + 1);
    case nxBinary: return static_cast<Integer>(AValue.Value.AsBytes().size());
    case nxUnknown: break;
  }
  return 0;
}

TBytes TNxCustomComStorage::WriteTree(const TNxStorageTree& ATree) {
  TNRLMemoryStream stream;
  {
    // The block ends the writer before the stream's bytes are taken, and the flush hands over what
    // its buffer still holds; without it the end of the tree would be missing.
    TNxWriterDcc writer(&stream, 4096);
    writer.WriteString(kTreeSignature);
    writer.WriteInteger(kTreeVersion);
    WriteTreeTo(writer, ATree);
    writer.FlushBuffer();
  }
  return stream.ToBytes();
}

// The whole input must be one tree of the known version, with nothing after it. Failures of the
// reader and of the checks here come out as one ENxComStorage that carries the original message.
TNxStorageTree TNxCustomComStorage::ReadTree(const TBytes& ABytes) {
  TNxStorageTree tree;
  try {
    TNRLMemoryStream stream(ABytes);
    TNxReaderDcc reader(&stream, 4096);
    if (reader.ReadString() != kTreeSignature) throw ENxComStorage(u"not a key file");
    if (reader.ReadInteger() != kTreeVersion) throw ENxComStorage(u"unknown version");
    ReadTreeFrom(reader, tree, 0);
    if (reader.Remaining() != 0) throw ENxComStorage(u"bytes after the end");
  } catch (const Exception& e) {
    throw ENxComStorage(Format(SStorageDamagedFile, {e.Message()}));
  }
  return tree;
}

// Names the top-level key that stands for a root. User and machine names are part of it, so one
// storage holds a separate CURRENT_USER branch for each user name and a separate CURRENT_MACHINE
// branch for each machine name.
String TNxCustomComStorage::ScopeOf(TNxRootKey ARoot) const {
  switch (ARoot) {
    case ROOT: return u"ROOT";
    case CURRENT_USER: return u"CURRENT_USER:" + fUserName;
    case CURRENT_MACHINE: return u"CURRENT_MACHINE:" + fMachineName;
    case CLASSES_ROOT: return u"CLASSES_ROOT";
  }
  throw ENxComStorage(u"Neznámy koreňový kľúč repository.");
}

// Gives the full path from the top of the root. With the current path X, "A\B" gives X, A, B and
// "\A\B" gives A, B; an empty text gives the current path and "\" the empty path of the top.
std::vector<String> TNxCustomComStorage::Target(const String& AKey) const {
  std::vector<String> parts = SplitPathText(AKey);
  if (!AKey.empty() && AKey[0] == u'\\') return parts;
  std::vector<String> full = fPath;
  full.insert(full.end(), parts.begin(), parts.end());
  return full;
}

// Walks down one level per name, using AId both as the parent and as the result. After a false
// result AId and AStored hold whatever the walk had reached and must not be used. AStored receives
// the names as they were created, whatever letter case the caller used.
bool TNxCustomComStorage::Resolve(TNxRootKey ARoot, const std::vector<String>& APath, TKeyId& AId,
                                  std::vector<String>* AStored) {
  String stored;
  if (!FindSubKey(cTopId, ScopeOf(ARoot), AId, stored)) return false;
  if (AStored) AStored->clear();
  for (const String& name : APath) {
    if (!FindSubKey(AId, name, AId, stored)) return false;
    if (AStored) AStored->push_back(stored);
  }
  return true;
}

// Like Resolve, but adds the missing levels. Its scope joins a transaction the caller has open, so
// the keys made here disappear when the caller's work is rolled back.
TNxCustomComStorage::TKeyId TNxCustomComStorage::Ensure(TNxRootKey ARoot, const std::vector<String>& APath,
                                                        std::vector<String>* AStored) {
  TWriteScope scope(*this);
  TKeyId id;
  String stored;
  if (!FindSubKey(cTopId, ScopeOf(ARoot), id, stored)) id = AddSubKey(cTopId, ScopeOf(ARoot));
  if (AStored) AStored->clear();
  for (const String& name : APath) {
    // A FindSubKey that finds nothing must leave id untouched, because AddSubKey then takes it as
    // the parent of the new key.
    if (FindSubKey(id, name, id, stored)) {
      if (AStored) AStored->push_back(stored);
    } else {
      id = AddSubKey(id, name);
      if (AStored) AStored->push_back(name);
    }
  }
  scope.Commit();
  return id;
}

bool TNxCustomComStorage::Current(TKeyId& AId) { return Resolve(fRoot, fPath, AId, nullptr); }

// Key to write into. A current key below the top that has been deleted is an error and is not
// quietly made again.
TNxCustomComStorage::TKeyId TNxCustomComStorage::RequireCurrent() {
  TKeyId id;
  if (Current(id)) return id;
  if (fPath.empty()) return Ensure(fRoot, fPath, nullptr);  // the root itself is made on first use
  throw ENxComStorage(SStorageNoCurrentKey);
}

// Climbs to the nearest key that still exists: with the path A, B, C and B deleted, the path
// becomes A. Operations that remove or move keys call it after their commit.
void TNxCustomComStorage::RepairCurrent() {
  TKeyId id;
  while (!fPath.empty() && !Current(id)) fPath.pop_back();
}

// True for equal paths too. MoveKey needs this test, since hanging a key below itself would cut
// its branch off from the root and close a loop.
bool TNxCustomComStorage::IsInside(const std::vector<String>& AInner, const std::vector<String>& AOuter) const {
  if (AInner.size() < AOuter.size()) return false;
  for (size_t i = 0; i < AOuter.size(); ++i)
    if (FoldName(AInner[i]) != FoldName(AOuter[i])) return false;
  return true;
}

// Looking at the first name alone covers the whole branch, and folding covers every letter case.
// The same name under another root is an ordinary key.
void TNxCustomComStorage::CheckWritable(TNxRootKey ARoot, const std::vector<String>& APath) const {
  if (ARoot == ROOT && !APath.empty() && FoldName(APath[0]) == u"SECURITY") throw ENxComStorage(SStorageSecurityRefused);
}

// Folds the path so that a key has one lock name however its path was typed.
String TNxCustomComStorage::LockName() const {
  String name = ScopeOf(fRoot);
  for (const String& part : fPath) name += u"\\" + FoldName(part);
  return name;
}

String TNxCustomComStorage::Get_CurrentPath() {
  String path;
  for (const String& part : fPath) path += u"\\" + part;
  return path.empty() ? String(u"\\") : path;
}

String TNxCustomComStorage::Get_Id() {
  String id = GetInfo(u"Id");
  if (!id.empty()) return id;
  TWriteScope scope(*this);
  // Asked again inside the transaction: another connection may have stored an id since the first
  // look, and that one must win. The first look spares later calls a write transaction.
  id = GetInfo(u"Id");
  if (id.empty()) {
    id = ZUDGuid::Pack(ZUDGuid::CreateNew());
    PutInfo(u"Id", id);
  }
  scope.Commit();
  return id;
}

void TNxCustomComStorage::Set_RootKey(TNxRootKey AValue) {
  // The enum rests on a byte, so a caller can pass a number above 3.
  if (AValue > CLASSES_ROOT) throw ENxComStorage(u"Neznámy koreňový kľúč repository.");
  fRoot = AValue;
  fPath.clear();
}

String TNxCustomComStorage::Get_RootPath() { return ScopeOf(fRoot); }

// Drops the locks taken through this object and returns to the top. The selected root and the
// names given to Open stay.
void TNxCustomComStorage::Close() {
  fPath.clear();
  fLockedKeys.clear();
  DoClose();
}

bool TNxCustomComStorage::CloseStorage() {
  if (!fPath.empty()) fPath.pop_back();
  return true;
}

bool TNxCustomComStorage::CreateKey(const String& AKey) {
  std::vector<String> full = Target(AKey);
  TKeyId id;
  // An empty path means the top of the root, which this method does not create; missing levels
  // above the new key are made by Ensure.
  if (full.empty() || Resolve(fRoot, full, id, nullptr)) return false;
  Ensure(fRoot, full, nullptr);
  return true;
}

bool TNxCustomComStorage::DeleteKey(const String& AKey) {
  std::vector<String> full = Target(AKey);
  TKeyId id;
  if (full.empty() || !Resolve(fRoot, full, id, nullptr)) return false;
  CheckWritable(fRoot, full);
  TWriteScope scope(*this);
  RemoveKey(id);
  scope.Commit();
  // The current key may have been the deleted one or lain below it.
  RepairCurrent();
  return true;
}

bool TNxCustomComStorage::DeleteValue(const String& AName) {
  TKeyId id;
  // A current key that no longer exists holds no values, so the answer is false and not an
  // exception; the reading methods treat it the same way.
  if (!Current(id)) return false;
  CheckWritable(fRoot, fPath);
  TWriteScope scope(*this);
  const bool removed = RemoveValue(id, AName);
  scope.Commit();
  return removed;
}

bool TNxCustomComStorage::GetDataInfo(const String& AValueName, OleVariant& AInfo) {
  TKeyId id;
  TNxStoredValue value;
  if (!Current(id) || !FindValue(id, AValueName, value)) return false;
  AInfo = VarArrayOf({OleVariant(static_cast<int>(value.Type)), OleVariant(DataSizeOf(value))});
  return true;
}

Integer TNxCustomComStorage::GetDataSize(const String& AValueName) {
  TKeyId id;
  TNxStoredValue value;
  if (!Current(id) || !FindValue(id, AValueName, value)) return -1;
  return DataSizeOf(value);
}

TNxStorageDataType TNxCustomComStorage::GetDataType(const String& AValueName) {
  TKeyId id;
  TNxStoredValue value;
  if (!Current(id) || !FindValue(id, AValueName, value)) return nxUnknown;
  return value.Type;
}

// Name lengths are in UTF-16 units without a closing zero, while MaxDataLen is in bytes as
// DataSizeOf counts them. A value "ab" holding the text "abc" gives 2 and 8. Without subkeys or
// values the maxima stay 0.
bool TNxCustomComStorage::GetKeyInfo(OleVariant& AInfo) {
  TKeyId id;
  if (!Current(id)) return false;
  TNxKeyInfo info;
  for (const auto& [name, sub] : SubKeys(id)) {
    ++info.NumSubKeys;
    info.MaxSubKeyLen = std::max(info.MaxSubKeyLen, static_cast<Integer>(name.size()));
  }
  for (const auto& [name, value] : Values(id)) {
    ++info.NumValues;
    info.MaxValueLen = std::max(info.MaxValueLen, static_cast<Integer>(name.size()));
    info.MaxDataLen = std::max(info.MaxDataLen, DataSizeOf(value));
  }
  AInfo = VarArrayOf({OleVariant(info.NumSubKeys), OleVariant(info.MaxSubKeyLen), OleVariant(info.NumValues),
                      OleVariant(info.MaxValueLen), OleVariant(info.MaxDataLen)});
  return true;
}

void TNxCustomComStorage::GetKeyNames(TStrings* AStrings) {
  // Emptied before the key is looked up, so a missing current key leaves an empty list and not the
  // caller's old names.
  AStrings->Clear();
  TKeyId id;
  if (!Current(id)) return;
  for (const auto& [name, sub] : SubKeys(id)) AStrings->Add(name);
}

String TNxCustomComStorage::GetStringOfType(TNxStorageDataType AType) {
  return AType < cNxStorageDataTypeCount ? String(kTypeNames[AType]) : String(kTypeNames[nxUnknown]);
}

void TNxCustomComStorage::GetValueNames(TStrings* AStrings) {
  AStrings->Clear();
  TKeyId id;
  if (!Current(id)) return;
  for (const auto& [name, value] : Values(id)) AStrings->Add(name);
}

bool TNxCustomComStorage::HasSubKeys() {
  TKeyId id;
  return Current(id) && !SubKeys(id).empty();
}

// An empty text asks about the current key itself.
bool TNxCustomComStorage::KeyExists(const String& AKey) {
  TKeyId id;
  return Resolve(fRoot, Target(AKey), id, nullptr);
}

// Gathers a key's values and, by recursion, everything below it. The key's own name is left out,
// which lets SaveKey and MoveKey place the content under another name.
void TNxCustomComStorage::ReadTreeOf(TKeyId AKey, TNxStorageTree& ATree) {
  for (auto& [name, value] : Values(AKey)) ATree.Values.emplace_back(name, CopyOf(value));
  for (const auto& [name, sub] : SubKeys(AKey)) {
    ATree.SubKeys.emplace_back(name, TNxStorageTree());
    ReadTreeOf(sub, ATree.SubKeys.back().second);
  }
}

// Merges and does not replace: values of the same name are overwritten, existing subkeys are
// entered, and whatever the tree does not mention stays. Callers open the transaction, so a
// failure halfway leaves nothing behind.
void TNxCustomComStorage::ApplyTree(TKeyId AKey, const TNxStorageTree& ATree) {
  for (const auto& [name, value] : ATree.Values) PutValue(AKey, name, value);
  for (const auto& [name, sub] : ATree.SubKeys) {
    TKeyId id;
    String stored;
    if (!FindSubKey(AKey, name, id, stored)) id = AddSubKey(AKey, name);
    ApplyTree(id, sub);
  }
}

bool TNxCustomComStorage::LoadKey(const String& AFileName) {
  // The file is read and checked completely before the transaction starts, so a damaged one
  // changes nothing.
  TNxStorageTree tree = ReadTree(TNRLMemoryStream::LoadFileToBytes(AFileName));
  TKeyId id;
  if (!Current(id) && !fPath.empty()) return false;
  CheckWritable(fRoot, fPath);
  // At the top of a root the file's own first level becomes top keys, so each of them has to pass
  // the test for the reserved branch as well.
  if (fPath.empty())
    for (const auto& [name, sub] : tree.SubKeys) CheckWritable(fRoot, {name});
  TWriteScope scope(*this);
  ApplyTree(RequireCurrent(), tree);
  scope.Commit();
  return true;
}

bool TNxCustomComStorage::SaveKey(const String& AFileName) {
  TKeyId id;
  if (!Current(id)) return false;
  TNxStorageTree tree;
  ReadTreeOf(id, tree);
  // The whole tree is turned into bytes before the file is touched.
  WriteFileAtomically(AFileName, WriteTree(tree));
  return true;
}

bool TNxCustomComStorage::LockKey(bool& AWasUnLocked) {
  // Locks are remembered in this object and are not written to the store. The result is true even
  // when the key was locked before; AWasUnLocked is what tells the two cases apart.
  AWasUnLocked = fLockedKeys.insert(LockName()).second;
  return true;
}

bool TNxCustomComStorage::UnLockKey() { return fLockedKeys.erase(LockName()) > 0; }

bool TNxCustomComStorage::MoveKey(const String& AOldName, const String& ANewName, bool ADelete) {
  std::vector<String> from = Target(AOldName);
  std::vector<String> to = Target(ANewName);
  TKeyId fromId, toId;
  // An existing target is refused, never merged into. As names are compared folded, a change of
  // letter case alone counts as existing here; RenameStorage allows it.
  if (from.empty() || to.empty() || !Resolve(fRoot, from, fromId, nullptr) || Resolve(fRoot, to, toId, nullptr) ||
      IsInside(to, from))
    return false;
  CheckWritable(fRoot, to);
  // Not copied either: a copy would put the password where the generic readers reach it.
  CheckWritable(fRoot, from);
  TWriteScope scope(*this);
  std::vector<String> parent(to.begin(), to.end() - 1);
  // Missing levels above the target are made in the same transaction as the move.
  const TKeyId parentId = Ensure(fRoot, parent, nullptr);
  if (ADelete) {
    // Children refer to their parent by id, so relinking the one key takes its whole branch along.
    RelinkKey(fromId, parentId, to.back());
  } else {
    TNxStorageTree tree;
    // The source is read completely before the new key is added.
    ReadTreeOf(fromId, tree);
    ApplyTree(AddSubKey(parentId, to.back()), tree);
  }
  scope.Commit();
  // The current path does not follow a moved key; it falls back to the nearest level left at the
  // old place.
  RepairCurrent();
  return true;
}

// From here on ScopeOf uses the new names, so the same CURRENT_USER path can lead to another
// branch. The path is reset because it belonged to the old names; the selected root stays.
void TNxCustomComStorage::Open(const String& AMachineName, const String& AUserName) {
  fMachineName = AMachineName;
  fUserName = AUserName;
  fPath.clear();
}

bool TNxCustomComStorage::OpenKey(const String& AKey, bool ACanCreate) {
  std::vector<String> full = Target(AKey);
  std::vector<String> stored;
  TKeyId id;
  if (Resolve(fRoot, full, id, &stored)) {
    // The path takes the stored spelling: opening "\software" when the key was created as
    // "Software" makes the current path "\Software".
    fPath = std::move(stored);
    return true;
  }
  if (!ACanCreate) return false;
  Ensure(fRoot, full, &stored);
  fPath = std::move(stored);
  return true;
}

OleVariant TNxCustomComStorage::ReadData(const String& AName) {
  TKeyId id;
  TNxStoredValue value;
  if (!Current(id) || !FindValue(id, AName, value)) return OleVariant();
  return CopyOf(value).Value;
}

// Element i belongs to the i-th non-empty name. A missing value leaves an Unassigned element, so
// the positions still match.
void TNxCustomComStorage::ReadValues(const String& ANames, OleVariant& AValues) {
  std::vector<OleVariant> values;
  for (const String& name : SplitNames(ANames)) values.push_back(ReadData(name));
  AValues = VarArrayOf(values);
}

bool TNxCustomComStorage::ReadValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                                       OleVariant& AValues) {
  std::vector<String> saved = fPath;
  if (!OpenKey(AKey, ACanCreate)) return false;
  try {
    ReadValues(ANames, AValues);
  } catch (...) {
    // The path is put back on failure as well, so a caller that did not ask to stay finds itself
    // where it was.
    if (!AStayIn) fPath = saved;
    throw;
  }
  if (!AStayIn) fPath = saved;
  return true;
}

bool TNxCustomComStorage::RenameStorage(const String& AOldName, const String& ANewName) {
  std::vector<String> from = Target(AOldName);
  TKeyId id, parentId, other;
  String stored;
  // The new name is one level, not a path; a backslash in it would give a name no path can reach.
  if (from.empty() || ANewName.empty() || ANewName.find(u'\\') != String::npos) return false;
  if (!Resolve(fRoot, from, id, nullptr)) return false;
  std::vector<String> parent(from.begin(), from.end() - 1);
  // The result needs no test: the key was just resolved, so its parent exists.
  Resolve(fRoot, parent, parentId, nullptr);
  // Finding the key itself under the new name is allowed, so "data" can be renamed to "Data".
  if (FindSubKey(parentId, ANewName, other, stored) && other != id) return false;
  CheckWritable(fRoot, from);
  std::vector<String> to = parent;
  to.push_back(ANewName);
  CheckWritable(fRoot, to);
  TWriteScope scope(*this);
  RelinkKey(id, parentId, ANewName);
  scope.Commit();
  RepairCurrent();
  return true;
}

bool TNxCustomComStorage::RenameValue(const String& AOldName, const String& ANewName) {
  TKeyId id;
  TNxStoredValue value;
  if (ANewName.empty() || !Current(id) || !FindValue(id, AOldName, value)) return false;
  // The lookup is skipped when the names differ in letter case alone, since it would find the
  // value being renamed. Its content no longer matters here, so the same variable receives the
  // second result.
  if (FoldName(AOldName) != FoldName(ANewName) && FindValue(id, ANewName, value)) return false;
  CheckWritable(fRoot, fPath);
  TWriteScope scope(*this);
  RenameValueRow(id, AOldName, ANewName);
  scope.Commit();
  return true;
}

bool TNxCustomComStorage::ValueExists(const String& AName) {
  TKeyId id;
  TNxStoredValue value;
  return Current(id) && FindValue(id, AName, value);
}

void TNxCustomComStorage::WriteData(const String& AName, const OleVariant& AValue) {
  CheckWritable(fRoot, fPath);
  // Converted before the transaction opens, so a value of an unsupported type costs no write lock.
  TNxStoredValue value = ToStored(AValue);
  TWriteScope scope(*this);
  PutValue(RequireCurrent(), AName, value);
  scope.Commit();
}

void TNxCustomComStorage::WriteValues(const String& ANames, const OleVariant& AValues) {
  CheckWritable(fRoot, fPath);
  std::vector<String> names = SplitNames(ANames);
  std::vector<Variant> values;
  // Anything but an array counts as no values, so it fails the count test below as soon as one
  // name is given.
  if (AValues.IsArray()) values = CFxVariant::ArrayElements(AValues);
  if (values.size() < names.size())
    throw ENxComStorage(Format(SStorageValuesCount, {static_cast<int>(names.size()), static_cast<int>(values.size())}));
  std::vector<TNxStoredValue> stored;
  // Every value is converted before the first is written, so a bad one in the middle is found
  // before anything is stored. Elements beyond the last name are not even converted.
  for (size_t i = 0; i < names.size(); ++i) stored.push_back(ToStored(values[i]));
  TWriteScope scope(*this);
  const TKeyId id = RequireCurrent();
  for (size_t i = 0; i < names.size(); ++i) PutValue(id, names[i], stored[i]);
  scope.Commit();
}

bool TNxCustomComStorage::WriteValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                                        const OleVariant& AValues) {
  std::vector<String> saved = fPath;
  try {
    // This outer scope binds the key that OpenKey may create to the values that follow. When
    // WriteValues throws, the new key goes too; when OpenKey answers false, the scope rolls back
    // an unchanged store.
    TWriteScope scope(*this);
    if (!OpenKey(AKey, ACanCreate)) return false;
    WriteValues(ANames, AValues);
    scope.Commit();
  } catch (...) {
    // The scope has already rolled back when this runs. The old path is restored even with
    // AStayIn, because the opened key may have been created in the undone transaction.
    fPath = saved;
    RepairCurrent();
    throw;
  }
  if (!AStayIn) fPath = saved;
  return true;
}

// Starts above the roots, so the first level of the tree holds the ScopeOf texts and not ordinary
// keys.
TBytes TNxCustomComStorage::GetStorageBytes() {
  TNxStorageTree tree;
  ReadTreeOf(cTopId, tree);
  return WriteTree(tree);
}

TGUID TNxCustomComStorage::GetTimestamp() {
  String stamp = GetInfo(u"Timestamp");
  return stamp.empty() ? TGUID() : ZUDGuid::Unpack(stamp);
}

void TNxCustomComStorage::SetTimestamp(const TGUID& AValue) {
  TWriteScope scope(*this);
  PutInfo(u"Timestamp", ZUDGuid::Pack(AValue));
  scope.Commit();
}

void TNxCustomComStorage::WriteSecurityValue(const String& AName, const OleVariant& AValue) {
  TNxStoredValue value = ToStored(AValue);
  TWriteScope scope(*this);
  // Uses the row-level calls directly, because WriteData would refuse this branch. The selected
  // root and the current path are not touched.
  PutValue(Ensure(ROOT, {u"SECURITY"}, nullptr), AName, value);
  scope.Commit();
}

bool TNxCustomComStorage::DeleteSecurityValue(const String& AName) {
  TKeyId id;
  // A missing key means there is nothing to delete; it is not created for that.
  if (!Resolve(ROOT, {u"SECURITY"}, id, nullptr)) return false;
  TWriteScope scope(*this);
  const bool removed = RemoveValue(id, AName);
  scope.Commit();
  return removed;
}

// ---------------------------------------------------------------------------
// TNxMemoryComStorage

struct TNxMemoryStoreData {
  // Parent and Children describe the same link from both sides, so code that changes one must
  // change the other. Child ids must exist in Keys, as the lookups by at() rely on it.
  struct TKey {
    Int64 Parent = 0;
    String Name;
    std::vector<Int64> Children;
    std::vector<std::pair<String, TNxStoredValue>> Values;
  };
  // Key 0 is there from the start and new ids count from 1. A map keeps references to its entries
  // valid while others are added or erased, which RelinkKey needs when it holds several keys at
  // once.
  std::map<Int64, TKey> Keys{{0, TKey()}};
  std::map<String, String> Info;
  Int64 NextId = 1;
};

namespace {

using TMemKey = TNxMemoryStoreData::TKey;

TMemKey& KeyOf(TNxMemoryStoreData& AData, Int64 AId) {
  auto it = AData.Keys.find(AId);
  if (it == AData.Keys.end()) throw ENxComStorage(SStorageNoCurrentKey);
  return it->second;
}

// AFold must already be folded; the stored names are folded here on each comparison. Values keep
// the order in which they were added.
auto FindValueIn(TMemKey& AKey, const String& AFold) {
  return std::find_if(AKey.Values.begin(), AKey.Values.end(),
                      [&](const auto& v) { return AnsiUpperCase(v.first) == AFold; });
}

// Works through a list instead of recursing, so deep branches need no stack. The children's ids
// are copied out before the entry that holds them is erased. Unlinking the key from its parent is
// left to the caller.
void RemoveTree(TNxMemoryStoreData& AData, Int64 AId) {
  std::vector<Int64> pending{AId};
  while (!pending.empty()) {
    Int64 id = pending.back();
    pending.pop_back();
    auto it = AData.Keys.find(id);
    if (it == AData.Keys.end()) continue;
    pending.insert(pending.end(), it->second.Children.begin(), it->second.Children.end());
    AData.Keys.erase(it);
  }
}

}  // namespace

TNxMemoryComStorage::TNxMemoryComStorage() : fData(std::make_shared<TNxMemoryStoreData>()) {}
// Objects made on the same data see each other's changes.
TNxMemoryComStorage::TNxMemoryComStorage(std::shared_ptr<TNxMemoryStoreData> AData) : fData(std::move(AData)) {}
TNxMemoryComStorage::~TNxMemoryComStorage() = default;

bool TNxMemoryComStorage::FindSubKey(TKeyId AParent, const String& AName, TKeyId& AId, String& AStoredName) {
  auto parent = fData->Keys.find(AParent);
  if (parent == fData->Keys.end()) return false;
  const String fold = FoldName(AName);
  for (Int64 child : parent->second.Children) {
    const TMemKey& key = fData->Keys.at(child);
    if (FoldName(key.Name) == fold) {
      AId = child;
      AStoredName = key.Name;
      return true;
    }
  }
  return false;
}

TNxMemoryComStorage::TKeyId TNxMemoryComStorage::AddSubKey(TKeyId AParent, const String& AName) {
  TMemKey& parent = KeyOf(*fData, AParent);
  const Int64 id = fData->NextId++;
  TMemKey key;
  key.Parent = AParent;
  key.Name = AName;
  parent.Children.push_back(id);
  fData->Keys.emplace(id, std::move(key));
  return id;
}

std::vector<std::pair<String, TNxMemoryComStorage::TKeyId>> TNxMemoryComStorage::SubKeys(TKeyId AKey) {
  std::vector<std::pair<String, TKeyId>> r;
  for (Int64 child : KeyOf(*fData, AKey).Children) r.emplace_back(fData->Keys.at(child).Name, child);
  return r;
}

void TNxMemoryComStorage::RemoveKey(TKeyId AKey) {
  TMemKey& key = KeyOf(*fData, AKey);
  auto& siblings = KeyOf(*fData, key.Parent).Children;
  // Unlinked from its parent first; an id left in Children would make the next lookup there fail.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), AKey), siblings.end());
  RemoveTree(*fData, AKey);
}

void TNxMemoryComStorage::RelinkKey(TKeyId AKey, TKeyId ANewParent, const String& ANewName) {
  TMemKey& key = KeyOf(*fData, AKey);
  // With the same parent this is a plain rename and the key keeps its place among its siblings; a
  // moved key goes to the end of the new parent's list.
  if (key.Parent != ANewParent) {
    auto& siblings = KeyOf(*fData, key.Parent).Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), AKey), siblings.end());
    KeyOf(*fData, ANewParent).Children.push_back(AKey);
    key.Parent = ANewParent;
  }
  key.Name = ANewName;
}

std::vector<std::pair<String, TNxStoredValue>> TNxMemoryComStorage::Values(TKeyId AKey) {
  return KeyOf(*fData, AKey).Values;
}

bool TNxMemoryComStorage::FindValue(TKeyId AKey, const String& AName, TNxStoredValue& AValue) {
  TMemKey& key = KeyOf(*fData, AKey);
  auto it = FindValueIn(key, FoldName(AName));
  if (it == key.Values.end()) return false;
  AValue = it->second;
  return true;
}

void TNxMemoryComStorage::PutValue(TKeyId AKey, const String& AName, const TNxStoredValue& AValue) {
  TMemKey& key = KeyOf(*fData, AKey);
  auto it = FindValueIn(key, FoldName(AName));
  // An existing value keeps its place and the spelling of its name; just the content changes.
  if (it != key.Values.end())
    it->second = CopyOf(AValue);
  else
    key.Values.emplace_back(AName, CopyOf(AValue));
}

bool TNxMemoryComStorage::RemoveValue(TKeyId AKey, const String& AName) {
  TMemKey& key = KeyOf(*fData, AKey);
  auto it = FindValueIn(key, FoldName(AName));
  if (it == key.Values.end()) return false;
  key.Values.erase(it);
  return true;
}

void TNxMemoryComStorage::RenameValueRow(TKeyId AKey, const String& AOldName, const String& ANewName) {
  TMemKey& key = KeyOf(*fData, AKey);
  auto it = FindValueIn(key, FoldName(AOldName));
  if (it != key.Values.end()) it->first = ANewName;
}

String TNxMemoryComStorage::GetInfo(const String& AName) {
  auto it = fData->Info.find(AName);
  return it == fData->Info.end() ? String() : it->second;
}

void TNxMemoryComStorage::PutInfo(const String& AName, const String& AValue) { fData->Info[AName] = AValue; }

// Copies the entire store, so the cost of a transaction grows with all the data and not with the
// change.
void TNxMemoryComStorage::BeginWrite() { fSnapshot = std::make_unique<TNxMemoryStoreData>(*fData); }

void TNxMemoryComStorage::CommitWrite() { fSnapshot.reset(); }

void TNxMemoryComStorage::RollbackWrite() {
  // Restores the content in place instead of swapping the pointer, so other objects sharing the
  // data see the old state again too.
  if (fSnapshot) *fData = std::move(*fSnapshot);
  fSnapshot.reset();
}

// ---------------------------------------------------------------------------
// TNxSQLiteComStorage

namespace {

// The unique indexes on the folded names allow one key per parent and one value per key for a
// name, whatever its letter case. The data column has no declared type, so SQLite keeps each value
// in the storage class it was bound with, which the blob tests on reading depend on.
const char16_t* const kSQLiteSchema =
    u"CREATE TABLE IF NOT EXISTS nx_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, "
    u"fold TEXT NOT NULL);"
    u"CREATE UNIQUE INDEX IF NOT EXISTS nx_keys_name ON nx_keys(parent, fold);"
    u"CREATE TABLE IF NOT EXISTS nx_values(id INTEGER PRIMARY KEY, key_id INTEGER NOT NULL, name TEXT NOT NULL, "
    u"fold TEXT NOT NULL, type INTEGER NOT NULL, data);"
    u"CREATE UNIQUE INDEX IF NOT EXISTS nx_values_name ON nx_values(key_id, fold);"
    u"CREATE TABLE IF NOT EXISTS nx_info(name TEXT PRIMARY KEY, value TEXT NOT NULL);";

// The rows of a key and of everything below it.
const char16_t* const kSubtree =
    u"WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM nx_keys k JOIN t ON k.parent = t.id) ";

// SQLite keeps a text as well-formed Unicode only: a name or a text value with an unpaired
// surrogate goes as its UTF-16 code units in a blob, told apart on reading by the
// column's storage class. Lookups bind the same way, so they meet what was stored.
void BindTextKept(TSQLite3Statement& AStmt, Integer AIndex, const String& AText) {
  if (HasUnpairedSurrogate(AText))
    AStmt.BindBlobAsWideString(AIndex, AText);
  else
    AStmt.BindText(AIndex, AText);
}

String ColumnTextKept(TSQLite3Statement& AStmt, Integer AIndex) {
  return AStmt.ColumnType(AIndex) == sqdtBlob ? AStmt.ColumnAsBlobWideString(AIndex) : AStmt.ColumnAsText(AIndex);
}

// Binds the value's data to parameter AIndex. SQLite keeps a NaN as NULL: it goes as the
// eight bytes of the double in a blob, which ColumnStored tells apart likewise.
void BindStored(TSQLite3Statement& AStmt, Integer AIndex, const TNxStoredValue& AValue) {
  switch (AValue.Type) {
    case nxInteger: AStmt.BindInteger(AIndex, AValue.Value.AsInteger()); break;
    case nxBoolean: AStmt.BindInteger(AIndex, AValue.Value.AsBoolean() ? 1 : 0); break;
    case nxFloat:
    case nxDateTime: {
      const double value = AValue.Value.AsDouble();
      if (std::isnan(value)) {
        TBytes bits(sizeof value);
        std::memcpy(bits.data(), &value, sizeof value);
        AStmt.BindBlobAsBytes(AIndex, bits);
      } else {
        AStmt.BindDouble(AIndex, value);
      }
      break;
    }
    case nxCurrency: AStmt.BindInt64(AIndex, AValue.Value.Data().VCurrency); break;
    case nxString:
    case nxAnsiString: BindTextKept(AStmt, AIndex, AValue.Value.AsString()); break;
    case nxBinary: AStmt.BindBlobAsBytes(AIndex, AValue.Value.AsBytes()); break;
    case nxUnknown: AStmt.BindNull(AIndex); break;
  }
}

// The value of columns ATypeColumn (type) and ATypeColumn + 1 (data) of the current row.
TNxStoredValue ColumnStored(TSQLite3Statement& AStmt, Integer ATypeColumn) {
  TNxStoredValue v;
  const Integer type = AStmt.ColumnAsInteger(ATypeColumn);
  if (type < 0 || type >= cNxStorageDataTypeCount) throw ENxComStorage(u"Neznámy typ hodnoty v repository.");
  v.Type = static_cast<TNxStorageDataType>(type);
  const Integer data = ATypeColumn + 1;
  // For the floating types a blob marks a NaN, for the text types a text with an unpaired
  // surrogate.
  const bool blob = AStmt.ColumnType(data) == sqdtBlob;
  auto storedDouble = [&] {
    if (!blob) return AStmt.ColumnAsDouble(data);
    const TBytes bits = AStmt.ColumnAsBlobBytes(data);
    double value = 0;
    // Anything but eight bytes cannot be a double, so the copy below stays within both buffers.
    if (bits.size() != sizeof value) throw ENxComStorage(u"Poškodená hodnota v repository.");
    std::memcpy(&value, bits.data(), sizeof value);
    return value;
  };
  switch (v.Type) {
    case nxInteger: v.Value = OleVariant(AStmt.ColumnAsInteger(data)); break;
    case nxBoolean: v.Value = OleVariant(AStmt.ColumnAsInteger(data) != 0); break;
    case nxFloat: v.Value = OleVariant(storedDouble()); break;
    case nxDateTime: v.Value = Variant::FromDate(storedDouble()); break;
    case nxCurrency: v.Value = CurrencyVariant(AStmt.ColumnAsInt64(data)); break;
    case nxString: v.Value = OleVariant(ColumnTextKept(AStmt, data)); break;
    case nxAnsiString: v.Value = AnsiStringVariant(ColumnTextKept(AStmt, data)); break;
    case nxBinary: v.Value = Variant::FromBytes(AStmt.ColumnAsBlobBytes(data), 0); break;
    case nxUnknown: break;
  }
  return v;
}

}  // namespace

// Opens nothing yet; the file is opened by the first operation that needs Db.
TNxSQLiteComStorage::TNxSQLiteComStorage(const String& AFileName) : fFileName(AFileName) {}

TNxSQLiteComStorage::~TNxSQLiteComStorage() {
  // An exception must not leave a destructor, so a failure to close is reported instead.
  try {
    DoClose();
  } catch (...) {
    ReportUnraisedFailure(u"Repository storage: closing", std::current_exception());
  }
}

TSQLite3Database* TNxSQLiteComStorage::Db() {
  if (!fDb) {
    auto db = std::make_unique<TSQLite3Database>();
    db->SetFileName(fFileName);
    db->Open();
    // Set before the schema runs, because creating the tables may already have to wait for another
    // connection. SQLite counts this in milliseconds, so 10 seconds.
    db->SetBusyTimeOut(10000);
    db->ExecSQL(kSQLiteSchema);
    // Kept only once the open and the schema have succeeded, so after a failure the next call
    // starts again from nothing.
    fDb = std::move(db);
  }
  return fDb.get();
}

void TNxSQLiteComStorage::DoClose() {
  if (!fDb) return;
  // Work not committed by now is dropped. A later call to Db opens the file again.
  if (fDb->TransactionIsActive()) fDb->RollBackTransaction();
  fDb->Close();
  fDb.reset();
}

bool TNxSQLiteComStorage::FindSubKey(TKeyId AParent, const String& AName, TKeyId& AId, String& AStoredName) {
  auto stmt = Db()->CreateStatement(u"SELECT id, name FROM nx_keys WHERE parent = ?1 AND fold = ?2");
  stmt->BindInt64(1, AParent);
  BindTextKept(*stmt, 2, FoldName(AName));
  // The unique index on parent and fold leaves at most one row, so one step is enough.
  if (!stmt->Step()) return false;
  AId = stmt->ColumnAsInt64(0);
  AStoredName = ColumnTextKept(*stmt, 1);
  return true;
}

TNxSQLiteComStorage::TKeyId TNxSQLiteComStorage::AddSubKey(TKeyId AParent, const String& AName) {
  auto stmt = Db()->CreateStatement(u"INSERT INTO nx_keys(parent, name, fold) VALUES (?1, ?2, ?3)");
  stmt->BindInt64(1, AParent);
  BindTextKept(*stmt, 2, AName);
  BindTextKept(*stmt, 3, FoldName(AName));
  stmt->Step();
  // SQLite keeps this number per connection, so it must be read before another insert runs.
  return Db()->LastInsertRowID();
}

std::vector<std::pair<String, TNxSQLiteComStorage::TKeyId>> TNxSQLiteComStorage::SubKeys(TKeyId AKey) {
  std::vector<std::pair<String, TKeyId>> r;
  // Ordering by id makes the result steady between calls. The rows are collected before the
  // return, so no statement is still open when a caller recurses or writes.
  auto stmt = Db()->CreateStatement(u"SELECT name, id FROM nx_keys WHERE parent = ?1 ORDER BY id");
  stmt->BindInt64(1, AKey);
  while (stmt->Step()) r.emplace_back(ColumnTextKept(*stmt, 0), stmt->ColumnAsInt64(1));
  return r;
}

void TNxSQLiteComStorage::RemoveKey(TKeyId AKey) {
  // Values go first: both statements find the branch by walking nx_keys, so with the keys already
  // deleted the values below them could no longer be found.
  for (const char16_t* sql : {u"DELETE FROM nx_values WHERE key_id IN (SELECT id FROM t)",
                              u"DELETE FROM nx_keys WHERE id IN (SELECT id FROM t)"}) {
    auto stmt = Db()->CreateStatement(String(kSubtree) + sql);
    stmt->BindInt64(1, AKey);
    stmt->Step();
  }
}

void TNxSQLiteComStorage::RelinkKey(TKeyId AKey, TKeyId ANewParent, const String& ANewName) {
  // One row changes; the keys below refer to this id and come along. Name and fold must be written
  // together, as lookups use just the fold.
  auto stmt = Db()->CreateStatement(u"UPDATE nx_keys SET parent = ?1, name = ?2, fold = ?3 WHERE id = ?4");
  stmt->BindInt64(1, ANewParent);
  BindTextKept(*stmt, 2, ANewName);
  BindTextKept(*stmt, 3, FoldName(ANewName));
  stmt->BindInt64(4, AKey);
  stmt->Step();
}

std::vector<std::pair<String, TNxStoredValue>> TNxSQLiteComStorage::Values(TKeyId AKey) {
  std::vector<std::pair<String, TNxStoredValue>> r;
  auto stmt = Db()->CreateStatement(u"SELECT name, type, data FROM nx_values WHERE key_id = ?1 ORDER BY id");
  stmt->BindInt64(1, AKey);
  while (stmt->Step()) r.emplace_back(ColumnTextKept(*stmt, 0), ColumnStored(*stmt, 1));
  return r;
}

bool TNxSQLiteComStorage::FindValue(TKeyId AKey, const String& AName, TNxStoredValue& AValue) {
  auto stmt = Db()->CreateStatement(u"SELECT type, data FROM nx_values WHERE key_id = ?1 AND fold = ?2");
  stmt->BindInt64(1, AKey);
  BindTextKept(*stmt, 2, FoldName(AName));
  if (!stmt->Step()) return false;
  AValue = ColumnStored(*stmt, 0);
  return true;
}

// Updates first and inserts when no row was there. The update keeps the row's id, and with it the
// value's place in Values, as well as the spelling of its name.
void TNxSQLiteComStorage::PutValue(TKeyId AKey, const String& AName, const TNxStoredValue& AValue) {
  auto update = Db()->CreateStatement(u"UPDATE nx_values SET type = ?1, data = ?2 WHERE key_id = ?3 AND fold = ?4");
  update->BindInteger(1, AValue.Type);
  BindStored(*update, 2, AValue);
  update->BindInt64(3, AKey);
  BindTextKept(*update, 4, FoldName(AName));
  update->Step();
  // Must directly follow the update, as changes() reports the latest finished write of the
  // connection. It counts matched rows, so writing the same value again still gives 1 and no
  // second row is attempted.
  auto changes = Db()->CreateStatement(u"SELECT changes()");
  changes->Step();
  if (changes->ColumnAsInteger(0) > 0) return;
  auto insert =
      Db()->CreateStatement(u"INSERT INTO nx_values(key_id, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)");
  insert->BindInt64(1, AKey);
  BindTextKept(*insert, 2, AName);
  BindTextKept(*insert, 3, FoldName(AName));
  insert->BindInteger(4, AValue.Type);
  BindStored(*insert, 5, AValue);
  insert->Step();
}

bool TNxSQLiteComStorage::RemoveValue(TKeyId AKey, const String& AName) {
  auto stmt = Db()->CreateStatement(u"DELETE FROM nx_values WHERE key_id = ?1 AND fold = ?2");
  stmt->BindInt64(1, AKey);
  BindTextKept(*stmt, 2, FoldName(AName));
  stmt->Step();
  // The count of deleted rows is the answer: 1 when the value existed, otherwise 0.
  auto changes = Db()->CreateStatement(u"SELECT changes()");
  changes->Step();
  return changes->ColumnAsInteger(0) > 0;
}

void TNxSQLiteComStorage::RenameValueRow(TKeyId AKey, const String& AOldName, const String& ANewName) {
  // The condition uses the old fold and the assignment the new one, so a change of letter case
  // alone works too.
  auto stmt = Db()->CreateStatement(u"UPDATE nx_values SET name = ?1, fold = ?2 WHERE key_id = ?3 AND fold = ?4");
  BindTextKept(*stmt, 1, ANewName);
  BindTextKept(*stmt, 2, FoldName(ANewName));
  stmt->BindInt64(3, AKey);
  BindTextKept(*stmt, 4, FoldName(AOldName));
  stmt->Step();
}

String TNxSQLiteComStorage::GetInfo(const String& AName) {
  auto stmt = Db()->CreateStatement(u"SELECT value FROM nx_info WHERE name = ?1");
  stmt->BindText(1, AName);
  return stmt->Step() ? stmt->ColumnAsText(0) : String();
}

void TNxSQLiteComStorage::PutInfo(const String& AName, const String& AValue) {
  // The name is the primary key of nx_info, so a second write replaces the first. Unlike key and
  // value names, these are not folded.
  auto stmt = Db()->CreateStatement(u"INSERT OR REPLACE INTO nx_info(name, value) VALUES (?1, ?2)");
  stmt->BindText(1, AName);
  stmt->BindText(2, AValue);
  stmt->Step();
}

// Immediate takes the write lock at once. What is read inside the transaction, such as the second
// look in Get_Id, therefore cannot be changed by another connection before the write.
void TNxSQLiteComStorage::BeginWrite() { Db()->BeginTransaction(sqttImmediate); }

void TNxSQLiteComStorage::CommitWrite() { Db()->CommitTransaction(); }

void TNxSQLiteComStorage::RollbackWrite() {
  // SQLite ends a transaction by itself on some errors, so there may be nothing left to roll back.
  if (fDb && fDb->TransactionIsActive()) fDb->RollBackTransaction();
}
