/*
 * Wraps a storage object so that callers work with keys and typed values, while the current key's
 * path is mirrored in fCachedKey to spare storage calls. An empty fCachedKey means the path is
 * unknown and CurrentPath must ask the storage; opening, closing, deleting, moving and renaming
 * keys each update or empty it. AfterConstruction has to run before any key or value method, since
 * those go straight to fStorage. The text export walks the tree by moving the current key itself,
 * so DumpKey and SaveKeyToText restore the path they started from.
 */
#include "base/lib/repos/uRepos.h"

#include "base/lib/Core/data/uParams.h"  // CFxVariant
#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/runtime/uError.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/CodePages.h"
#include "platform/runtime/DateUtils.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"

#include <cstring>

namespace {

// DumpKey indexes this table by the numeric TNxStorageDataType, so the entries must stay in the
// order of that enum. The last entry is empty: its values are written with no type prefix.
const char16_t* const kDumpPrefixes[cNxStorageDataTypeCount] = {
    u"unknown:", u"currency:", u"binary:", u"boolean:", u"datetime:", u"float:", u"integer:", u"ansi:", u""};

// "\A\" becomes "\A", and the top "\" becomes an empty string, so a caller that needs the top has
// to put the backslash back, as CloseStorage does.
String WithoutTrailingBackslashes(String APath) {
  while (!APath.empty() && APath.back() == u'\\') APath.pop_back();
  return APath;
}

// A currency as a general number: up to four decimals, trailing zeros dropped.
String CurrencyText(int64_t AScaled, char16_t ADecimalSeparator) {
  // The value is scaled by 10000. Traced for -125000: magnitude 125000, whole part 12, fraction
  // 5000, digits "5000" trimmed to "5", result "-12.5".
  const bool negative = AScaled < 0;
  // Subtracting in unsigned arithmetic keeps the lowest int64_t correct; negating it as a signed
  // number would overflow.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(AScaled) : uint64_t(AScaled);
  String text = Utf8ToString(std::to_string(magnitude / 10000));
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    // Adding 10000 and cutting the leading 1 keeps the fraction's leading zeros: 500 gives
    // "10500", then "0500", and after trimming "05", where a plain conversion would give "5".
    String digits = Utf8ToString(std::to_string(10000 + fraction)).substr(1);
    while (!digits.empty() && digits.back() == u'0') digits.pop_back();
    text += ADecimalSeparator;
    text += digits;
  }
  return negative ? u"-" + text : text;
}

}  // namespace

TNxRepository::TNxRepository(const TIntfPtr<INxApplicationContext>& AAppContext, bool AUseLocalStorage)
    : fAppContext(AAppContext), fUseLocalStorage(AUseLocalStorage) {
  NX_ASSERT(AAppContext, u"TNxRepository: the application context is not given.");
}

// The storage is obtained here and not in the constructor because a virtual call made during
// construction would not reach a derived class's CreateStorage.
void TNxRepository::AfterConstruction() {
  TObject::AfterConstruction();
  fStorage = CreateStorage();
  // Every operation goes to the storage: a context that gives none fails the creation
  // here, as one whose objects lack the storage's interface does.
  if (!fStorage) throw EIntfCastError(u"TNxRepository: the application context gave no repository storage.");
  fStorage->Open(ZUDSystem::GetMachineName(), ZUDSystem::GetUserName());
}

// fStorage is still null when AfterConstruction failed before obtaining it, and then there is
// nothing to close. Closing and handing back have separate try blocks, so a failed Close does not
// keep the storage from its provider. An exception leaving a destructor would end the process.
TNxRepository::~TNxRepository() {
  if (!fStorage) return;
  try {
    fStorage->Close();
  } catch (...) {
    // Closing at the end of the handle's life: the storage's failure is reported, not raised.
    ReportUnraisedFailure(u"TNxRepository: closing the storage", std::current_exception());
  }
  if (fUseLocalStorage) {
    try {
      if (TIntfPtr<INxComStorageProvider> provider = IntfCast<INxLocalStorageProviderACe>(fAppContext)->GetProvider())
        provider->ReleaseStorage(fStorage);
    } catch (...) {
      ReportUnraisedFailure(u"TNxRepository: handing the storage back", std::current_exception());
    }
  }
}

// For local use the provider is asked first, and a new object is created by class id only when
// there is no provider or it gives no storage. Shared use always creates an object, which must
// support INxSharedComStorage as well as INxComStorage.
TIntfPtr<INxComStorage> TNxRepository::CreateStorage() {
  TIntfPtr<IInterface> made;
  if (fUseLocalStorage) {
    if (TIntfPtr<INxComStorageProvider> provider = IntfCast<INxLocalStorageProviderACe>(fAppContext)->GetProvider())
      if (TIntfPtr<INxComStorage> storage = provider->AcquireStorage()) return storage;
    IntfCast<INxObjectFactory>(fAppContext)->CreateByCLSID(made, CLSID_NxLocalComStorage);
    return IntfCast<INxComStorage>(made);
  }
  IntfCast<INxObjectFactory>(fAppContext)->CreateByCLSID(made, CLSID_NxSharedComStorage);
  return IntfCast<INxComStorage>(IntfCast<INxSharedComStorage>(made));
}

String TNxRepository::FileName() { return fStorage->Get_FileName(); }
String TNxRepository::CurrentUser() { return fStorage->Get_CurrentUser(); }
String TNxRepository::CurrentMachine() { return fStorage->Get_CurrentMachine(); }

String TNxRepository::CurrentPath() {
  if (fCachedKey.empty()) fCachedKey = fStorage->Get_CurrentPath();
  return fCachedKey;
}

// The storage is switched first, so if it raises, the cached root and path keep their former
// values.
void TNxRepository::SetRootKey(TNxRootKey AValue) {
  fStorage->Set_RootKey(AValue);
  fCachedRoot = AValue;
  fCachedKey = u"\\";
}

// Must run only after the storage accepted AKey. An absolute key replaces the cached path; a
// relative one is appended, so with "\A" cached, "B" gives "\A\B".
void TNxRepository::FollowKey(const String& AKey) {
  if (!AKey.empty() && AKey[0] == u'\\') {
    fCachedKey = AKey;
    return;
  }
  // A relative key while the path is unknown: ask the storage where it stands first.
  String base = CurrentPath();
  // The cached path may already end in a backslash, as at the top or after CloseStorage, and a
  // second one must not be added.
  if (base.empty() || base.back() != u'\\') base += u'\\';
  fCachedKey = base + AKey;
}

bool TNxRepository::OpenKey(const String& AKey, bool ACanCreate) {
  if (AKey == fCachedKey) return true;
  // For a relative key the starting path has to be fetched before the storage moves. Asked
  // afterwards, a storage that went from "\A" to "\A\B" would answer "\A\B", and FollowKey would
  // append "B" again. A failed opening leaves the path unknown, so the next question goes to the
  // storage.
  if (!AKey.empty() && AKey[0] != u'\\' && fCachedKey.empty()) CurrentPath();
  const bool opened = fStorage->OpenKey(AKey, ACanCreate);
  if (opened)
    FollowKey(AKey);
  else
    fCachedKey.clear();
  return opened;
}

// At the top there is nothing to close and the storage is not called. An unknown path is not taken
// for the top, so the storage is called then.
void TNxRepository::CloseKey() {
  if (fCachedKey != u"\\") fStorage->CloseKey();
  fCachedKey = u"\\";
}

bool TNxRepository::CloseStorage() {
  // An unknown path stays unknown: only the storage knows where it stands now, and a
  // guessed "\" would skip the next opening of the top.
  if (fCachedKey.empty()) return fStorage->CloseStorage();
  // At the top the answer is True without a storage call. Otherwise the cached path moves up one
  // level: "\A\B" is cut at its last backslash and becomes "\A\", and "\A" becomes "\". The path
  // moves whatever the storage answered.
  const bool result = fCachedKey == u"\\" ? true : fStorage->CloseStorage();
  const String path = WithoutTrailingBackslashes(fCachedKey);
  const size_t cut = path.rfind(u'\\');
  if (cut != String::npos && cut + 1 < path.size())
    fCachedKey = WithoutTrailingBackslashes(path.substr(0, cut)) + u"\\";
  else
    fCachedKey = u"\\";
  return result;
}

bool TNxRepository::CreateKey(const String& AKey) { return fStorage->CreateKey(AKey); }

// The deleted key may be the current one or lie above it, so the cached path is dropped, even when
// the storage answers False.
bool TNxRepository::DeleteKey(const String& AKey) {
  const bool result = fStorage->DeleteKey(AKey);
  fCachedKey.clear();
  return result;
}

bool TNxRepository::MoveKey(const String& AOldName, const String& ANewName, bool ADelete) {
  const bool result = fStorage->MoveKey(AOldName, ANewName, ADelete);
  fCachedKey.clear();
  return result;
}

bool TNxRepository::RenameKey(const String& AOldName, const String& ANewName) {
  // The renamed key may be the current one or lie above it: the path is forgotten, as
  // after a move, so that the old name is never taken as open.
  const bool result = fStorage->RenameStorage(AOldName, ANewName);
  fCachedKey.clear();
  return result;
}

bool TNxRepository::KeyExists(const String& AKey) { return fStorage->KeyExists(AKey); }
bool TNxRepository::HasSubKeys() { return fStorage->HasSubKeys(); }
void TNxRepository::GetKeyNames(TStrings* AStrings) { fStorage->GetKeyNames(AStrings); }
void TNxRepository::GetValueNames(TStrings* AStrings) { fStorage->GetValueNames(AStrings); }

// The storage answers with an array whose positions are fixed: subkey count, longest subkey name,
// value count, longest value name, largest data. AInfo is left untouched when the storage answers
// False.
bool TNxRepository::GetKeyInfo(TNxKeyInfo& AInfo) {
  OleVariant info;
  const bool result = fStorage->GetKeyInfo(info);
  if (result) {
    std::vector<Variant> items = CFxVariant::ArrayElements(info);
    // Guarantees that the five indexes below exist even if the storage returned a shorter array.
    items.resize(5);
    AInfo.NumSubKeys = items[0].AsInteger();
    AInfo.MaxSubKeyLen = items[1].AsInteger();
    AInfo.NumValues = items[2].AsInteger();
    AInfo.MaxValueLen = items[3].AsInteger();
    AInfo.MaxDataLen = items[4].AsInteger();
  }
  return result;
}

bool TNxRepository::LoadKey(const String& AFileName) { return fStorage->LoadKey(AFileName); }
bool TNxRepository::SaveKey(const String& AFileName) { return fStorage->SaveKey(AFileName); }
bool TNxRepository::LockKey(bool& AWasUnLocked) { return fStorage->LockKey(AWasUnLocked); }
bool TNxRepository::UnLockKey() { return fStorage->UnLockKey(); }

bool TNxRepository::ReadBool(const String& AName) { return fStorage->ReadData(AName).AsBoolean(); }

// A currency variant is taken over by its scaled integer, which is exact; going through double
// could round large amounts. Values of other types are converted through double.
Currency TNxRepository::ReadCurrency(const String& AName) {
  OleVariant v = fStorage->ReadData(AName);
  if (v.VarType() == varCurrency) return Currency::FromScaled(v.Data().VCurrency);
  return Currency::FromDouble(v.AsDouble());
}

TDateTime TNxRepository::ReadDate(const String& AName) { return fStorage->ReadData(AName).AsDouble(); }
TDateTime TNxRepository::ReadDateTime(const String& AName) { return fStorage->ReadData(AName).AsDouble(); }
TDateTime TNxRepository::ReadTime(const String& AName) { return fStorage->ReadData(AName).AsDouble(); }
double TNxRepository::ReadFloat(const String& AName) { return fStorage->ReadData(AName).AsDouble(); }
Integer TNxRepository::ReadInteger(const String& AName) { return fStorage->ReadData(AName).AsInteger(); }
String TNxRepository::ReadString(const String& AName) { return fStorage->ReadData(AName).AsString(); }

// The caller owns the buffer received. It stays empty whenever the answer is 0, which covers an
// empty array as well as a value that is no array.
Integer TNxRepository::ReadBinaryData(const String& AName, std::unique_ptr<Byte[]>& ABuffer) {
  if (ABuffer) throw NxError::Create(cNxErrPointerMustBeNil, u"PointerMustBeNil", esFatal);
  OleVariant v = fStorage->ReadData(AName);
  if (!v.IsArray()) return 0;
  // The count is the high bound plus one, which presumes an array that starts at 0: a high bound
  // of 3 means 4 bytes.
  const Integer length = v.ArrayHighBound() + 1;
  if (length <= 0) return 0;
  std::vector<Variant> items;
  TBytes bytes;
  if (v.VarType() == (varArray | varByte)) {
    bytes = v.AsBytes();
  } else {
    // Arrays of other element types are converted one by one, and each element keeps only its low
    // 8 bits, so 258 becomes 2.
    for (const Variant& item : CFxVariant::ArrayElements(v)) bytes.push_back(static_cast<Byte>(item.AsInteger()));
  }
  // The trailing parentheses zero the buffer, so if fewer bytes than the length were collected,
  // the rest reads as 0.
  ABuffer.reset(new Byte[static_cast<size_t>(length)]());
  std::memcpy(ABuffer.get(), bytes.data(), std::min(bytes.size(), static_cast<size_t>(length)));
  return length;
}

void TNxRepository::WriteBool(const String& AName, bool AValue) { fStorage->WriteData(AName, OleVariant(AValue)); }

// Hands the scaled integer over unchanged in a currency variant, so 12.5 travels as 125000 and
// ReadCurrency can take it back without rounding.
void TNxRepository::WriteCurrency(const String& AName, Currency AValue) {
  TVarData d{};
  d.VType = varCurrency;
  d.VCurrency = AValue.Scaled;
  fStorage->WriteData(AName, Variant::FromVarData(d));
}

// The date methods pass a date variant, not the plain double of WriteFloat, so the storage can
// tell a date from a number.
void TNxRepository::WriteDate(const String& AName, TDateTime AValue) {
  fStorage->WriteData(AName, Variant::FromDate(AValue));
}
void TNxRepository::WriteDateTime(const String& AName, TDateTime AValue) {
  fStorage->WriteData(AName, Variant::FromDate(AValue));
}
void TNxRepository::WriteTime(const String& AName, TDateTime AValue) {
  fStorage->WriteData(AName, Variant::FromDate(AValue));
}
void TNxRepository::WriteFloat(const String& AName, double AValue) { fStorage->WriteData(AName, OleVariant(AValue)); }
void TNxRepository::WriteInteger(const String& AName, Integer AValue) {
  fStorage->WriteData(AName, OleVariant(static_cast<int>(AValue)));
}
void TNxRepository::WriteString(const String& AName, const String& AValue) {
  fStorage->WriteData(AName, OleVariant(AValue));
}

void TNxRepository::WriteBinaryData(const String& AName, const void* ABuffer, Integer ASize) {
  // A negative size is a caller's error: writing it as no bytes would replace the stored
  // value with an empty one and report success.
  if (ASize < 0) throw ERangeError(u"WriteBinaryData: the size " + IntToStr(ASize) + u" is negative");
  // The bytes are copied before the write, so ABuffer stays the caller's; it must hold at least
  // ASize readable bytes. A size of 0 writes an empty array.
  const Byte* p = static_cast<const Byte*>(ABuffer);
  TBytes bytes(p, p + ASize);
  fStorage->WriteData(AName, Variant::FromBytes(bytes, 0));
}

bool TNxRepository::DeleteValue(const String& AName) { return fStorage->DeleteValue(AName); }
bool TNxRepository::ValueExists(const String& AName) { return fStorage->ValueExists(AName); }
bool TNxRepository::RenameValue(const String& AOldName, const String& ANewName) {
  return fStorage->RenameValue(AOldName, ANewName);
}
TNxStorageDataType TNxRepository::GetDataType(const String& AValueName) { return fStorage->GetDataType(AValueName); }
Integer TNxRepository::GetDataSize(const String& AValueName) { return fStorage->GetDataSize(AValueName); }

bool TNxRepository::GetDataInfo(const String& AValueName, TNxDataInfo& AInfo) {
  OleVariant info;
  const bool result = fStorage->GetDataInfo(AValueName, info);
  if (result) {
    std::vector<Variant> items = CFxVariant::ArrayElements(info);
    items.resize(2);
    // Only the low byte of the type is kept and it is not checked against the enum, so code that
    // indexes by it needs its own range check, as DumpKey has.
    AInfo.DataType = static_cast<TNxStorageDataType>(static_cast<Byte>(items[0].AsInteger()));
    AInfo.DataSize = items[1].AsInteger();
  }
  return result;
}

void TNxRepository::ReadValues(const String& ANames, OleVariant& AValues) { fStorage->ReadValues(ANames, AValues); }
void TNxRepository::WriteValues(const String& ANames, const OleVariant& AValues) {
  fStorage->WriteValues(ANames, AValues);
}

bool TNxRepository::ReadValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                                 OleVariant& AValues) {
  // Needed only when the call stays in the key: a relative AKey is later appended to the starting
  // path, which must therefore be known before the storage moves, as in OpenKey. Without AStayIn
  // the cached path is left alone.
  if (AStayIn && !AKey.empty() && AKey[0] != u'\\' && fCachedKey.empty()) CurrentPath();
  const bool result = fStorage->ReadValuesEx(AKey, ACanCreate, AStayIn, ANames, AValues);
  if (result && AStayIn) FollowKey(AKey);
  return result;
}

bool TNxRepository::WriteValuesEx(const String& AKey, bool ACanCreate, bool AStayIn, const String& ANames,
                                  const OleVariant& AValues) {
  if (AStayIn && !AKey.empty() && AKey[0] != u'\\' && fCachedKey.empty()) CurrentPath();
  const bool result = fStorage->WriteValuesEx(AKey, ACanCreate, AStayIn, ANames, AValues);
  if (result && AStayIn) FollowKey(AKey);
  return result;
}

// Appends a header line, the values and then the subkeys, depth first. GetValueNames, the readers
// and GetKeyNames work on the current key, so AKey is opened first and the caller's key is
// reopened at the end.
void TNxRepository::DumpKey(const String& AKey, TStrings* ALines) {
  const String back = CurrentPath();
  OpenKey(AKey, false);
  ALines->Add(Format(u"[%s]", {AKey}));
  TStringList names;
  GetValueNames(&names);
  for (Integer i = 0; i < names.Count(); ++i) {
    const String name = names[i];
    const TNxStorageDataType type = GetDataType(name);
    String text;
    switch (type) {
      case nxCurrency: {
        OleVariant v = fStorage->ReadData(name);
        const int64_t scaled =
            v.VarType() == varCurrency ? v.Data().VCurrency : Currency::FromDouble(v.AsDouble()).Scaled;
        text = CurrencyText(scaled, FormatSettings().DecimalSeparator);
        break;
      }
      case nxBinary: {
        OleVariant v = fStorage->ReadData(name);
        text = ZUDBuffer::BinToHex(v.IsArray() ? v.AsBytes() : TBytes());
        break;
      }
      case nxBoolean: text = ReadBool(name) ? u"True" : u"False"; break;
      case nxDateTime: text = DateToStr(ReadDateTime(name), ZUDFormatSettings::New()); break;
      case nxFloat: text = FloatToStr(ReadFloat(name), FormatSettings()); break;
      case nxInteger: text = IntToStr(ReadInteger(name)); break;
      case nxAnsiString:
      case nxString: text = u"\"" + ReadString(name) + u"\""; break;
      case nxUnknown: break;
    }
    // A type beyond the table falls back to the unknown prefix instead of reading past the end;
    // its text is empty because no case matched. An integer value Count of 5 gives
    // "Count=integer:5".
    const String prefix = type < cNxStorageDataTypeCount ? kDumpPrefixes[type] : kDumpPrefixes[nxUnknown];
    ALines->Add(Format(u"%s=%s%s", {name, prefix, text}));
  }
  ALines->Add(u"\r\n");
  // The subkey names are collected before the recursion, which changes the current key. Each
  // nested call returns to this key when it completes. With AKey "\A" and subkey "B" the next call
  // gets "\A\B".
  TStringList keys;
  GetKeyNames(&keys);
  for (Integer i = 0; i < keys.Count(); ++i) DumpKey(Format(u"%s\\%s", {AKey, keys[i]}), ALines);
  OpenKey(back, false);
}

bool TNxRepository::SaveKeyToText(const String& AFileName) {
  const String path = CurrentPath();
  TStringList lines;
  bool result = false;
  std::exception_ptr failure;
  try {
    DumpKey(path, &lines);
    result = true;
  } catch (...) {
    // The failure is held back so that the lines gathered so far still reach the file, and is
    // rethrown at the end.
    failure = std::current_exception();
  }
  String text;
  for (Integer i = 0; i < lines.Count(); ++i) text += lines[i] + u"\r\n";
  WriteFileAtomically(AFileName, StringToCodePage(text, 1250));
  // A dump broken off by an exception skips DumpKey's own return to the starting key, so it is
  // reopened here. After a complete dump the cached path already matches and this costs no storage
  // call.
  OpenKey(path, false);
  if (failure) std::rethrow_exception(failure);
  return result;
}
