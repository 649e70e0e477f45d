/*
 * Runs the repository commands against the session's storage and answers each with a message. The
 * storage keeps one current root and key, shared by all steps, so a command first walks its path
 * with OpenPath and only then lists, reads, writes or deletes at the key reached. The password's
 * branch is closed to those paths; the password functions open it by its fixed name. Commands and
 * messages also write and read their own fields for the wire, in matching order, and the unit's
 * initialization registers their classes.
 */
#include "base/lib/Core/backend/commands/Backend.Repos.h"

#include <mutex>

#include "base/lib/Core/backend/commands/Backend.Env.h"
#include "base/lib/Core/shared/NALPassword.h"
#include "base/lib/Core/data/uParamValues.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/text/Collation.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"

const char16_t* const SNxReposOpenKeyFailed = u"Nepodarilo sa otvoriť kľúč v repozitore: %s";
// The first placeholder takes the path of the parent key and the second the subkey's name, so both
// must be passed, in that order.
const char16_t* const SNxReposDeleteKeyFailed = u"Nepodarilo sa zmazať kľúč v repozitore: %s/%s";

namespace {

// Reading and writing the password both go through this one value name; changing it would leave an
// already stored password unfound.
const char16_t* const cPasswordValue = u"DATA";

// The Run methods get their storage here, so a session without one is reported in one place,
// before any key is opened.
TIntfPtr<INxComStorage> StorageOf(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = AContext->Session()->Storage();
  NX_ASSERT(storage, u"The session has no repository storage.");
  return storage;
}

// A key name of a path: a plain name, not a path of its own.
bool IsKeyName(const String& AName) { return !AName.empty() && AName.find(u'\\') == String::npos; }

// Whether a key name at the top of the root names the password's branch ROOT\SECURITY,
// which only the password commands reach. Names are compared as the storages compare
// them (upper case of the whole Unicode range), so no other spelling reaches the branch.
bool IsSecurityKeyName(TNxRootKey ARoot, const String& AName) {
  // The constant's first character is skipped because the names compared here come without a
  // leading backslash. Under any other root a key of the same name is an ordinary key.
  return ARoot == ROOT && AnsiUpperCase(AName) == String(cNxSecurityKey + 1);
}

// Whether the storage's current key lies in the password's branch (its path as the
// storage reports it, "\SECURITY\...").
bool IsInSecurityBranch(const TIntfPtr<INxComStorage>& AStorage, TNxRootKey ARoot) {
  const String path = AStorage->Get_CurrentPath();
  // Only the first element counts. For "\SECURITY\X" begin becomes 1 and end 9, which cuts out the
  // eight characters "SECURITY"; for the root's own path "\" the cut is empty and matches nothing.
  size_t begin = 0;
  while (begin < path.size() && path[begin] == u'\\') ++begin;
  const size_t end = path.find(u'\\', begin);
  return IsSecurityKeyName(ARoot, path.substr(begin, end == String::npos ? String::npos : end - begin));
}

// The one opening of a key a client names: the root, then each element of the path in
// turn. An element that is no plain key name, or that names (or reaches) the password's
// branch, fails as a key that cannot be opened. On failure AFailed holds the path text up
// to the element that failed ("\" for the root itself).
bool OpenPath(const TIntfPtr<INxComStorage>& AStorage, TNxRootKey ARoot, const TVec<String>& APath, bool ACreate,
              String& AFailed) {
  // The walk starts afresh from the root on each call, so the result doesn't depend on where an
  // earlier command or step left the storage. After a false result the current key may be any
  // element on the way, so callers must not go on to read or write.
  AStorage->Set_RootKey(ARoot);
  // The writing command may create the root too: a storage may keep a root only once
  // something was written in it.
  if (!AStorage->OpenKey(u"\\", ACreate)) {
    AFailed = u"\\";
    return false;
  }
  String text;
  for (Integer i = 0; i < APath.GetCount(); ++i) {
    const String name = APath.GetItem(i);
    // The text grows before the element is tested, so it includes the one that fails: for the path
    // A, B, C with B failing, AFailed is "A\B".
    text += (i > 0 ? u"\\" : u"") + name;
    // The order of the tests matters. The name is checked before OpenKey, so with ACreate a
    // refused name creates nothing, and the branch is checked again afterwards from the path the
    // storage reports, in case it resolved the name differently. Both branch tests apply to the
    // first element only, since the branch lies directly under the root. Elements created before a
    // later one fails are not removed.
    if (!IsKeyName(name) || (i == 0 && IsSecurityKeyName(ARoot, name)) || !AStorage->OpenKey(name, ACreate) ||
        (i == 0 && IsInSecurityBranch(AStorage, ARoot))) {
      AFailed = text;
      return false;
    }
  }
  return true;
}

// The form for commands that must not create keys and have no use for the place of the failure.
bool OpenPath(const TIntfPtr<INxComStorage>& AStorage, TNxRootKey ARoot, const TVec<String>& APath) {
  String failed;
  return OpenPath(AStorage, ARoot, APath, false, failed);
}

// The path with one more element.
TVec<String> SubPath(const TVec<String>& APath, const String& AName) {
  TArray<String> path;
  for (const String& name : APath) path.push_back(name);
  path.push_back(AName);
  return TVec<String>::FromArray(path);
}

String PathText(const TVec<String>& APath) {
  String text;
  for (Integer i = 0; i < APath.GetCount(); ++i) text += (i > 0 ? u"\\" : u"") + APath.GetItem(i);
  return text;
}

TArray<String> ListOf(TStrings& AList) {
  TArray<String> items;
  for (Integer i = 0; i < AList.Count(); ++i) items.push_back(AList[i]);
  return items;
}

// The subkeys of the key the path opened that the path's client may reach: at the top
// of ROOT the password's key is left out.
TArray<String> KeyNames(const TIntfPtr<INxComStorage>& AStorage, TNxRootKey ARoot, const TVec<String>& APath) {
  // The key must already be open, as the names come from the storage's current key. APath only
  // tells whether that key is the root, the one level at which a name can be the password's key.
  TStringList list;
  AStorage->GetKeyNames(&list);
  TArray<String> names;
  for (const String& name : ListOf(list))
    if (APath.GetCount() > 0 || !IsSecurityKeyName(ARoot, name)) names.push_back(name);
  return names;
}

TArray<String> ValueNames(const TIntfPtr<INxComStorage>& AStorage) {
  TStringList list;
  AStorage->GetValueNames(&list);
  return ListOf(list);
}

// The stored password's hash, converting an older form; empty when none is stored.
String StoredPasswordHash(const TIntfPtr<INxComStorage>& AStorage) {
  AStorage->Set_RootKey(ROOT);
  // An empty result means that no password was ever stored under this value. The value is asked
  // for only once the key is open.
  if (!AStorage->OpenKey(cNxSecurityKey, false) || !AStorage->ValueExists(cPasswordValue)) return String();
  String password;
  if (AStorage->GetDataType(cPasswordValue) == nxBinary) {
    // The oldest form: a persisted string parameter.
    TOwnedPtr<TNxStringParameter> parameter = NxCreateOwned<TNxStringParameter>();
    parameter->LoadFromVariant(AStorage->ReadData(cPasswordValue));
    password = parameter->GetAsString();
  } else {
    const String stored = AStorage->ReadData(cPasswordValue).AsString();
    // A value that is already a hash is returned untouched, so only the older forms go on to the
    // conversion below.
    if (NALPassword::IsHash(stored)) return stored;
    password = NALPassword::Unscramble(stored);  // the scrambled text of the older form
  }
  // The conversion writes to the storage, so even a plain verification can change what is stored.
  // SetRepositoryPassword closes the key, which is why the root and key are set again before the
  // new hash is read back.
  SetRepositoryPassword(AStorage, password);
  AStorage->Set_RootKey(ROOT);
  NX_ASSERT(AStorage->OpenKey(cNxSecurityKey, false), u"The repository password key cannot be opened.");
  return AStorage->ReadData(cPasswordValue).AsString();
}

}  // namespace

bool VerifyRepositoryPassword(const TIntfPtr<INxComStorage>& AStorage, const String& APassword) {
  const String hash = StoredPasswordHash(AStorage);
  // Without a stored password only the empty one matches: "" gives true, "abc" gives false. This
  // is how a first password can be set, with an empty old one.
  if (hash.empty()) return APassword.empty();
  return NALPassword::VerifyHash(APassword, hash);
}

void SetRepositoryPassword(const TIntfPtr<INxComStorage>& AStorage, const String& APassword) {
  TIntfPtr<INxComStorageSecurity> security = IntfCast<INxComStorageSecurity>(AStorage);
  // Only the hash is handed to the storage. An empty password is hashed and written as well, not
  // removed, so later verifications take the hash comparison instead of the empty case.
  security->WriteSecurityValue(cPasswordValue, OleVariant(NALPassword::Hash(APassword)));
  AStorage->CloseKey();
}

// ---------------------------------------------------------------------------
// The key commands' root and path

template <class I>
void TReposKeyCmd<I>::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  // The root and path come first; the commands with more fields call this before writing their
  // own, and Deserialize keeps the same order.
  AWriter->WriteInteger(fRoot);
  TBackendWire::WriteArray(AWriter, fPath, [](const TIntfPtr<INxTCPWriter>& w, const String& s) { w->WriteString(s); });
}

template <class I>
void TReposKeyCmd<I>::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  const Integer root = AReader->ReadInteger();
  // The number is checked before the cast, so a value outside 0 to cNxRootKeyCount - 1 never
  // becomes a root and the command keeps its former one.
  if (root < 0 || root >= cNxRootKeyCount) throw ETCPError(u"The backend exchange holds an unknown repository root.");
  fRoot = TNxRootKey(root);
  fPath = TBackendWire::ReadArray<String>(AReader, [](const TIntfPtr<INxTCPReader>& r) { return r->ReadString(); });
}

// The root and path of a new command.
#define NX_REPOS_SET_KEY(cmd, root, path) \
  (cmd)->fRoot = (root);                  \
  (cmd)->fPath = TVec<String>::FromArray(path)

// ---------------------------------------------------------------------------
// Commands

TIntfPtr<IGetReposKeysCmd> TGetReposKeysCmd::New(TNxRootKey ARoot, const TArray<String>& APath, bool AWithValues,
                                                 const TArray<String>& ANames) {
  // As in the other New methods, the fields are set through the class pointer, and the command is
  // handed out as an interface only when complete.
  auto* cmd = NxCreate<TGetReposKeysCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fWithValues = AWithValues;
  cmd->fNames = TVec<String>::FromArray(ANames);
  return TIntfPtr<IGetReposKeysCmd>(cmd);
}

TMsgPtr TGetReposKeysCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // A path that cannot be opened counts as a key without subkeys. The answer is still of the kind
  // fWithValues asks for, so the receiver finds the message type it expects.
  if (!OpenPath(storage, fRoot, fPath))
    return fWithValues ? TMsgPtr(TReposKeysWithValuesMsg::New({})) : TMsgPtr(TReposKeysMsg::New({}));
  // The names are collected before the loop, because opening each subkey moves the storage away
  // from the parent key.
  const TArray<String> keys = KeyNames(storage, fRoot, fPath);
  if (!fWithValues) return TReposKeysMsg::New(keys);
  TArray<TReposKeyItem> items;
  for (const String& key : keys) {
    // Each subkey is opened from the root as a path of its own, through the same guard.
    if (!OpenPath(storage, fRoot, SubPath(fPath, key)))
      throw TError(Exception::SafeFormat(SNxReposOpenKeyFailed, {PathText(fPath) + u"\\" + key}));
    // The list is built anew for each subkey, since with no names requested it holds all the
    // values of that subkey, which may differ from its neighbour's. Requested names are read as
    // given, without asking whether the subkey has them.
    TArray<String> names;
    for (const String& name : fNames) names.push_back(name);
    if (names.empty()) names = ValueNames(storage);
    TArray<TReposValueItem> values;
    for (const String& name : names) values.emplace_back(name, storage->ReadData(name));
    items.emplace_back(key, TVec<TReposValueItem>::FromArray(values));
  }
  return TReposKeysWithValuesMsg::New(items);
}

void TGetReposKeysCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TReposKeyCmd::Serialize(AWriter);
  AWriter->WriteBoolean(fWithValues);
  TBackendWire::WriteArray(AWriter, fNames, [](const TIntfPtr<INxTCPWriter>& w, const String& s) { w->WriteString(s); });
}

void TGetReposKeysCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  TReposKeyCmd::Deserialize(AReader);
  fWithValues = AReader->ReadBoolean();
  fNames = TBackendWire::ReadArray<String>(AReader, [](const TIntfPtr<INxTCPReader>& r) { return r->ReadString(); });
}

TIntfPtr<IDeleteReposKeyCmd> TDeleteReposKeyCmd::New(TNxRootKey ARoot, const TArray<String>& APath,
                                                     const String& AName) {
  auto* cmd = NxCreate<TDeleteReposKeyCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fName = AName;
  return TIntfPtr<IDeleteReposKeyCmd>(cmd);
}

TMsgPtr TDeleteReposKeyCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // Below a key that cannot be opened there is nothing to delete, so the command succeeds, and the
  // name is not examined at all.
  if (!OpenPath(storage, fRoot, fPath)) return TEmptyMsg::New();
  // Only a subkey of this key: a name that is a path of its own, or the password's key,
  // is refused.
  if (!IsKeyName(fName) || (fPath.GetCount() == 0 && IsSecurityKeyName(fRoot, fName)))
    throw TError(Exception::SafeFormat(SNxReposDeleteKeyFailed, {PathText(fPath), fName}));
  // A subkey that does not exist counts as deleted; the error is raised only when an existing one
  // resists deletion.
  if (storage->KeyExists(fName) && !storage->DeleteKey(fName))
    throw TError(Exception::SafeFormat(SNxReposDeleteKeyFailed, {PathText(fPath), fName}));
  return TEmptyMsg::New();
}

TIntfPtr<IReposValueExistsCmd> TReposValueExistsCmd::New(TNxRootKey ARoot, const TArray<String>& APath,
                                                         const String& AName) {
  auto* cmd = NxCreate<TReposValueExistsCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fName = AName;
  return TIntfPtr<IReposValueExistsCmd>(cmd);
}

TMsgPtr TReposValueExistsCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // A path that cannot be opened and a missing value give the same false, so the caller cannot
  // tell them apart.
  if (!OpenPath(storage, fRoot, fPath)) return TValueMsg::New(false);
  return TValueMsg::New(storage->ValueExists(fName));
}

TIntfPtr<IGetReposValueNamesCmd> TGetReposValueNamesCmd::New(TNxRootKey ARoot, const TArray<String>& APath) {
  auto* cmd = NxCreate<TGetReposValueNamesCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  return TIntfPtr<IGetReposValueNamesCmd>(cmd);
}

TMsgPtr TGetReposValueNamesCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  if (!OpenPath(storage, fRoot, fPath)) return TReposKeysMsg::New({});
  // Value names travel in the same message as key names, so its environment offers them under
  // "Keys" too.
  return TReposKeysMsg::New(ValueNames(storage));
}

TIntfPtr<IGetReposValuesCmd> TGetReposValuesCmd::New(TNxRootKey ARoot, const TArray<String>& APath) {
  auto* cmd = NxCreate<TGetReposValuesCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  return TIntfPtr<IGetReposValuesCmd>(cmd);
}

TMsgPtr TGetReposValuesCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  if (!OpenPath(storage, fRoot, fPath)) return TReposValuesMsg::New({});
  TArray<TReposValueItem> values;
  for (const String& name : ValueNames(storage)) values.emplace_back(name, storage->ReadData(name));
  return TReposValuesMsg::New(values);
}

TIntfPtr<IReadReposValueCmd> TReadReposValueCmd::New(TNxRootKey ARoot, const TArray<String>& APath,
                                                     const String& AName) {
  auto* cmd = NxCreate<TReadReposValueCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fName = AName;
  return TIntfPtr<IReadReposValueCmd>(cmd);
}

TMsgPtr TReadReposValueCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // A path that cannot be opened is answered with Unassigned instead of an error.
  if (!OpenPath(storage, fRoot, fPath)) return TValueMsg::New(OleVariant());
  return TValueMsg::New(storage->ReadData(fName));
}

TIntfPtr<IWriteReposValueCmd> TWriteReposValueCmd::New(TNxRootKey ARoot, const TArray<String>& APath,
                                                       const String& AName, const OleVariant& AValue) {
  auto* cmd = NxCreate<TWriteReposValueCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fName = AName;
  cmd->fValue = AValue;
  return TIntfPtr<IWriteReposValueCmd>(cmd);
}

TMsgPtr TWriteReposValueCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  String failed;
  // This is the one command that creates missing keys on its way, so here a failure is a real
  // error and is raised with the path up to the failing element.
  if (!OpenPath(storage, fRoot, fPath, true, failed))
    throw TError(Exception::SafeFormat(SNxReposOpenKeyFailed, {failed}));
  storage->WriteData(fName, fValue);
  return TEmptyMsg::New();
}

void TWriteReposValueCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TReposNamedCmd::Serialize(AWriter);
  // The value follows the fields of the base command, and Deserialize must read it in the same
  // place.
  AWriter->WriteOleVariant(fValue);
}

void TWriteReposValueCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  TReposNamedCmd::Deserialize(AReader);
  fValue = AReader->ReadOleVariant();
}

TIntfPtr<IDeleteReposValueCmd> TDeleteReposValueCmd::New(TNxRootKey ARoot, const TArray<String>& APath,
                                                         const String& AName) {
  auto* cmd = NxCreate<TDeleteReposValueCmd>();
  NX_REPOS_SET_KEY(cmd, ARoot, APath);
  cmd->fName = AName;
  return TIntfPtr<IDeleteReposValueCmd>(cmd);
}

TMsgPtr TDeleteReposValueCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // The answer is the same empty message whether or not the path could be opened.
  if (OpenPath(storage, fRoot, fPath)) (void)storage->DeleteValue(fName);  // its outcome is not examined
  return TEmptyMsg::New();
}

TIntfPtr<IUpdateReposTimestampCmd> TUpdateReposTimestampCmd::New() {
  return TIntfPtr<IUpdateReposTimestampCmd>(NxCreate<TUpdateReposTimestampCmd>());
}

TMsgPtr TUpdateReposTimestampCmd::Run(const TIntfPtr<IContext>& AContext) {
  // The stamp is a fresh GUID and not a time, so two stamps can be compared for equality but not
  // for age.
  IntfCast<INxComStorageSecurity>(StorageOf(AContext))->SetTimestamp(CreateGUID());
  return TEmptyMsg::New();
}

TIntfPtr<IVerifyPasswordCmd> TVerifyPasswordCmd::New(const String& APassword) {
  auto* cmd = NxCreate<TVerifyPasswordCmd>();
  cmd->fPassword = APassword;
  return TIntfPtr<IVerifyPasswordCmd>(cmd);
}

TMsgPtr TVerifyPasswordCmd::Run(const TIntfPtr<IContext>& AContext) {
  return TValueMsg::New(VerifyRepositoryPassword(StorageOf(AContext), fPassword));
}

TIntfPtr<ISetPasswordCmd> TSetPasswordCmd::New(const String& AOldPassword, const String& ANewPassword) {
  auto* cmd = NxCreate<TSetPasswordCmd>();
  cmd->fOldPassword = AOldPassword;
  cmd->fNewPassword = ANewPassword;
  return TIntfPtr<ISetPasswordCmd>(cmd);
}

TMsgPtr TSetPasswordCmd::Run(const TIntfPtr<IContext>& AContext) {
  TIntfPtr<INxComStorage> storage = StorageOf(AContext);
  // The old password is checked first, which may also convert an older stored form. On a mismatch
  // the new password is not written and the answer is false, with no exception.
  const bool matches = VerifyRepositoryPassword(storage, fOldPassword);
  if (matches) SetRepositoryPassword(storage, fNewPassword);
  return TValueMsg::New(matches);
}

void TSetPasswordCmd::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  // Both fields are strings, so a different order in Deserialize would raise no error and would
  // silently exchange the old and new passwords.
  AWriter->WriteString(fOldPassword);
  AWriter->WriteString(fNewPassword);
}

void TSetPasswordCmd::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fOldPassword = AReader->ReadString();
  fNewPassword = AReader->ReadString();
}

// ---------------------------------------------------------------------------
// Messages

TIntfPtr<IReposKeysMsg> TReposKeysMsg::New(const TArray<String>& AKeys) {
  auto* msg = NxCreate<TReposKeysMsg>();
  msg->fKeys = TVec<String>::FromArray(AKeys);
  return TIntfPtr<IReposKeysMsg>(msg);
}

TIntfPtr<IEnv> TReposKeysMsg::NewEnv() {
  std::vector<Variant> items;
  for (const String& key : fKeys) items.emplace_back(key);
  // The whole list is bound as one array under a single name; the keys are not variables
  // themselves, unlike the values of TReposValuesMsg.
  return New::Value(u"Keys", VarArrayOf(items, 0));
}

void TReposKeysMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TBackendWire::WriteArray(AWriter, fKeys, [](const TIntfPtr<INxTCPWriter>& w, const String& s) { w->WriteString(s); });
}

void TReposKeysMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fKeys = TBackendWire::ReadArray<String>(AReader, [](const TIntfPtr<INxTCPReader>& r) { return r->ReadString(); });
}

TIntfPtr<IReposKeysWithValuesMsg> TReposKeysWithValuesMsg::New(const TArray<TReposKeyItem>& AKeys) {
  auto* msg = NxCreate<TReposKeysWithValuesMsg>();
  msg->fKeys = TVec<TReposKeyItem>::FromArray(AKeys);
  return TIntfPtr<IReposKeysWithValuesMsg>(msg);
}

void TReposKeysWithValuesMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TBackendWire::WriteArray(AWriter, fKeys, &TReposKeyItem::SerializeTo);
}

void TReposKeysWithValuesMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fKeys = TBackendWire::ReadArray<TReposKeyItem>(AReader, &TReposKeyItem::DeserializeFrom);
}

TIntfPtr<IReposValuesMsg> TReposValuesMsg::New(const TArray<TReposValueItem>& AValues) {
  auto* msg = NxCreate<TReposValuesMsg>();
  msg->fValues = TVec<TReposValueItem>::FromArray(AValues);
  return TIntfPtr<IReposValuesMsg>(msg);
}

TIntfPtr<IEnv> TReposValuesMsg::NewEnv() {
  TIntfPtr<IEnv> env = New::Empty();
  // Each item is placed in front of those before it, so of two items with the same name the later
  // one wins. With A=1 and B=2, asking for "A" first tries B, gets Unassigned and moves on to A.
  for (const TReposValueItem& item : fValues) env = New::Extend(New::Value(item.Name, item.Value), env);
  return env;
}

void TReposValuesMsg::Serialize(const TIntfPtr<INxTCPWriter>& AWriter) {
  TBackendWire::WriteArray(AWriter, fValues, &TReposValueItem::SerializeTo);
}

void TReposValuesMsg::Deserialize(const TIntfPtr<INxTCPReader>& AReader) {
  fValues = TBackendWire::ReadArray<TReposValueItem>(AReader, &TReposValueItem::DeserializeFrom);
}

void BackendReposUnitInitialization() {
  static std::once_flag once;
  // Repeated or concurrent calls register the classes just once. A new command class belongs in
  // the first list and a new message class in the second.
  std::call_once(once, [] {
    TCmd::Register({TCmd::ClassOf<TGetReposKeysCmd>(), TCmd::ClassOf<TDeleteReposKeyCmd>(),
                    TCmd::ClassOf<TReposValueExistsCmd>(), TCmd::ClassOf<TGetReposValueNamesCmd>(),
                    TCmd::ClassOf<TGetReposValuesCmd>(), TCmd::ClassOf<TReadReposValueCmd>(),
                    TCmd::ClassOf<TWriteReposValueCmd>(), TCmd::ClassOf<TDeleteReposValueCmd>(),
                    TCmd::ClassOf<TUpdateReposTimestampCmd>(), TCmd::ClassOf<TVerifyPasswordCmd>(),
                    TCmd::ClassOf<TSetPasswordCmd>()});
    TMsg::Register({TMsg::ClassOf<TReposKeysMsg>(), TMsg::ClassOf<TReposKeysWithValuesMsg>(),
                    TMsg::ClassOf<TReposValuesMsg>()});
  });
}

// The template's Serialize and Deserialize are defined in this source, so other units can link
// only to the instances named here. A new command with a root and path needs its interface added
// to the list.
template class TReposKeyCmd<IGetReposKeysCmd>;
template class TReposKeyCmd<IDeleteReposKeyCmd>;
template class TReposKeyCmd<IReposValueExistsCmd>;
template class TReposKeyCmd<IGetReposValueNamesCmd>;
template class TReposKeyCmd<IGetReposValuesCmd>;
template class TReposKeyCmd<IReadReposValueCmd>;
template class TReposKeyCmd<IWriteReposValueCmd>;
template class TReposKeyCmd<IDeleteReposValueCmd>;
