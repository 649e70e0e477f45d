/*
 * Defines how the repository's descriptors turn into streams and back, from bitmaps, modules and
 * sites to SQL commands, extra fields and about data. Each ReadData and WriteData pair calls its
 * base class first and then handles its own fields in the same order, so a change on one side
 * needs the same change on the other and, for data already stored, a new version. ClearData resets
 * the same chain of fields. The Open overloads turn a GUID, name or table into the id that the
 * base class opens. Static initialization registers the descriptor classes for persistence.
 */
#include "base/lib/repos/uRepObj.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "base/lib/repos/uRepos.h"
#include "platform/text/Collation.h"

#include <climits>

namespace {

const char16_t* const SMissingClassAction = u"Neexistujúca akcia triedy %s (%d)";
const char16_t* const SMissingObjectAction = u"Neexistujúca akcia objektu %s (%d)";

// Cuts at both kinds of slash and keeps empty parts: "\a\b" gives "", "a" and "b". Even an empty
// path yields one part, which lets SetRelativePath call pop_back without a test.
std::vector<String> SplitPathParts(const String& APath) {
  std::vector<String> parts;
  String part;
  for (char16_t c : APath) {
    if (c == u'/' || c == u'\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

String ExtraFieldsFolder(const TGUID& AConnectionID) {
  return u"\\PERSISTENCE\\CONNECTIONS\\" + ZUDGuid::Pack(AConnectionID) + u"\\EXTRAFIELDS";
}

// Actions are kept as parameters named by the decimal index, so index 3 is the parameter "3"; null
// when there is none.
TNxParameter* ActionOf(TNxParameters* AActions, Integer AIndex) { return AActions->ParamByName(IntToStr(AIndex)); }

// An empty text removes the whole parameter, and with it the name stored as its child; GetAction
// then throws for this index.
void SetAction(TNxParameters* AActions, Integer AIndex, const String& AValue) {
  TNxParameter* action = ActionOf(AActions, AIndex);
  if (AValue.empty()) {
    if (action) AActions->DeleteByName(IntToStr(AIndex));
    return;
  }
  if (!action) action = AActions->NewFromDataType(dtString, IntToStr(AIndex));
  action->SetAsString(AValue);
}

String ActionName(TNxParameters* AActions, Integer AIndex) {
  TNxParameter* action = ActionOf(AActions, AIndex);
  TNxParameter* name = action ? action->ParamByName(u"Name") : nullptr;
  return name ? name->GetAsString() : String();
}

// The name is a child parameter "Name" of the action. Naming an index that has no action yet
// creates its parameter, so GetAction no longer throws for that index.
void SetActionName(TNxParameters* AActions, Integer AIndex, const String& AName) {
  TNxParameter* action = ActionOf(AActions, AIndex);
  if (!action) action = AActions->NewFromDataType(dtString, IntToStr(AIndex));
  TNxParameter* name = action->ParamByName(u"Name");
  if (AName.empty()) {
    if (name) action->AsList()->DeleteByName(u"Name");
    return;
  }
  if (!name) name = action->NewFromDataType(dtString, u"Name");
  name->SetAsString(AName);
}

}  // namespace

// The static initializer runs the registrations once, however often the function is called. The
// numbers are persistent class ids on which stored streams depend, so they must not be changed or
// reused.
void RepObjUnitInitialization() {
  static const bool done = [] {
    RegisterDescriptorClass<TNxAppModulDescriptor>(24);
    RegisterDescriptorClass<TNxSiteDescriptor>(61);
    RegisterDescriptorClass<TNxPersistSQLClassDescriptor>(77);
    RegisterDescriptorClass<TNxClassDescriptor>(80);
    RegisterDescriptorClass<TNxBOExtraFieldsDescriptor>(81);
    RegisterDescriptorClass<TNxBitmapDescriptor>(83);
    RegisterDescriptorClass<TNxPersistModuleDescriptor>(84);
    RegisterDescriptorClass<TNxAboutQvDescriptor>(86);
    return true;
  }();
  (void)done;
}

namespace {
const bool gRepObjRegistered = (RepObjUnitInitialization(), true);
}  // namespace

// ---------------------------------------------------------------------------
// Bitmaps

void TNxCustomBitmapsDescriptor::ReadData(TNxReader* Reader) {
  TNxVersionStreamedDescriptor::ReadData(Reader);
  Reader->ReadListBegin();
  size_t index = 0;
  // Surplus entries must still be consumed, or ReadListEnd and the fields that derived classes
  // read next would start at the wrong place.
  while (!Reader->EndOfList()) {
    const String packed = Reader->ReadString();
    // Room for the two kinds; further entries are read and left out.
    if (index < fBitmaps.size()) fBitmaps[index] = ZUDGuid::Unpack(packed);
    ++index;
  }
  Reader->ReadListEnd();
}

void TNxCustomBitmapsDescriptor::WriteData(TNxWriter* Writer) {
  TNxVersionStreamedDescriptor::WriteData(Writer);
  Writer->WriteListBegin();
  for (const TGUID& id : fBitmaps) Writer->WriteString(ZUDGuid::Pack(id));
  Writer->WriteListEnd();
}

void TNxCustomBitmapsDescriptor::ClearData() {
  TNxVersionStreamedDescriptor::ClearData();
  fBitmaps = TNxBitmapIds{};
}

void TNxCustomBitmapsDetailedDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomBitmapsDescriptor::ReadData(Reader);
  Caption = Reader->ReadString();
  Description = Reader->ReadString();
  Hint = Reader->ReadString();
}

void TNxCustomBitmapsDetailedDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomBitmapsDescriptor::WriteData(Writer);
  Writer->WriteString(Caption);
  Writer->WriteString(Description);
  Writer->WriteString(Hint);
}

void TNxCustomBitmapsDetailedDescriptor::ClearData() {
  TNxCustomBitmapsDescriptor::ClearData();
  Caption.clear();
  Description.clear();
  Hint.clear();
}

// ---------------------------------------------------------------------------
// Application modules and sites

void TNxAppModulDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomBitmapsDetailedDescriptor::ReadData(Reader);
  ClassID = ReadGuidRaw(Reader);
  Autor = Reader->ReadString();
  VisibleModule = Reader->ReadBoolean();
  // The service type is a single raw byte; WriteData must put exactly one byte here, or
  // PreRequisite and the fields after it would be read from the wrong position.
  Byte service = 0;
  Reader->Read(&service, 1);
  ServiceType = static_cast<TNxServiceType>(service);
  PreRequisite = Reader->ReadString();
  HasSetup = Reader->ReadBoolean();
  DefaultPage = Reader->ReadString();
  DefaultPosition = Reader->ReadInteger();
  DefaultPath = Reader->ReadString();
}

void TNxAppModulDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomBitmapsDetailedDescriptor::WriteData(Writer);
  WriteGuidRaw(Writer, ClassID);
  Writer->WriteString(Autor);
  Writer->WriteBoolean(VisibleModule);
  const Byte service = ServiceType;
  Writer->Write(&service, 1);
  Writer->WriteString(PreRequisite);
  Writer->WriteBoolean(HasSetup);
  Writer->WriteString(DefaultPage);
  Writer->WriteInteger(DefaultPosition);
  Writer->WriteString(DefaultPath);
}

// A new field needs its line here too, or a cleared descriptor would keep the value of the module
// it held before.
void TNxAppModulDescriptor::ClearData() {
  TNxCustomBitmapsDetailedDescriptor::ClearData();
  ClassID = TGUID();
  Autor.clear();
  VisibleModule = false;
  ServiceType = stStandard;
  PreRequisite.clear();
  HasSetup = false;
  DefaultPage.clear();
  DefaultPosition = 0;
  DefaultPath.clear();
}

bool TNxAppModulDescriptor::Open(const String& AName, TNxTypeOpen ATypeOpen) {
  fName = AName;
  return TNxVersionStreamedDescriptor::Open(AName, ATypeOpen);
}

void TNxSiteDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomBitmapsDetailedDescriptor::ReadData(Reader);
  Visible = Reader->ReadBoolean();
  DefaultPage = Reader->ReadString();
  Privileges = Reader->ReadString();
  DefaultPosition = Reader->ReadInteger();
  DefaultPath = Reader->ReadString();
}

void TNxSiteDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomBitmapsDetailedDescriptor::WriteData(Writer);
  Writer->WriteBoolean(Visible);
  Writer->WriteString(DefaultPage);
  Writer->WriteString(Privileges);
  Writer->WriteInteger(DefaultPosition);
  Writer->WriteString(DefaultPath);
}

void TNxSiteDescriptor::ClearData() {
  TNxCustomBitmapsDetailedDescriptor::ClearData();
  Visible = false;
  DefaultPage.clear();
  Privileges.clear();
  DefaultPosition = 0;
  DefaultPath.clear();
}

bool TNxSiteDescriptor::Open(const TGUID& AClassID, TNxTypeOpen ATypeOpen) {
  fClassID = AClassID;
  return TNxVersionStreamedDescriptor::Open(ZUDGuid::Pack(AClassID), ATypeOpen);
}

// ---------------------------------------------------------------------------
// GUID-identified descriptors

TGUID TNxPersistCustomDescriptor::GUID() const { return ZUDGuid::Unpack(fID); }

// With the default GUID there is no key to load, so the content stays as it is, neither loaded nor
// cleared.
void TNxPersistCustomDescriptor::DoRefresh() {
  if (GUID() == TGUID()) return;
  TNxVersionStreamedDescriptor::DoRefresh();
}

// Packs the GUID in the same way as Delete, so both address the same key, and GUID() can unpack
// the id again.
bool TNxPersistCustomDescriptor::Open(const TGUID& AID, TNxTypeOpen ATypeOpen) {
  return TNxVersionStreamedDescriptor::Open(ZUDGuid::Pack(AID), ATypeOpen);
}

bool TNxPersistCustomDescriptor::Delete(const TGUID& AID) {
  return TNxVersionStreamedDescriptor::Delete(ZUDGuid::Pack(AID));
}

void TNxClassDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  // The enum travels as an integer, so the numbers behind its values are part of the stored
  // format.
  Remote = static_cast<TNxComObjectRemote>(Reader->ReadInteger());
  Description = Reader->ReadString();
  Name = Reader->ReadString();
  RelativePath = Reader->ReadString();
}

void TNxClassDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteInteger(static_cast<Integer>(Remote));
  Writer->WriteString(Description);
  Writer->WriteString(Name);
  Writer->WriteString(RelativePath);
}

void TNxClassDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  Remote = corLocal;
  Description.clear();
  Name.clear();
  RelativePath.clear();
}

// Finds the path from the folder of ABase to AFull, ignoring case and joining with "/". With ABase
// "\a\b\c.x" and AFull "\a\d\e.y" the parts "" and "a" are common; one "../" leaves "b", and the
// result is "../d/e.y".
void TNxClassDescriptor::SetRelativePath(const String& ABase, const String& AFull) {
  const bool baseAbsolute = !ABase.empty() && (ABase[0] == u'/' || ABase[0] == u'\\');
  const bool fullAbsolute = !AFull.empty() && (AFull[0] == u'/' || AFull[0] == u'\\');
  if (baseAbsolute != fullAbsolute) {  // no common root: the whole path
    RelativePath = AFull;
    return;
  }
  std::vector<String> base = SplitPathParts(ABase);
  base.pop_back();  // the folder of ABase
  std::vector<String> full = SplitPathParts(AFull);
  // The last part of AFull is never counted as common, so the result keeps at least the file name:
  // from "a/b.x" to "a/c.y" it is "c.y".
  size_t common = 0;
  while (common < base.size() && common + 1 < full.size() && AnsiSameText(base[common], full[common])) ++common;
  String result;
  for (size_t i = common; i < base.size(); ++i) result += u"../";
  for (size_t i = common; i < full.size(); ++i) {
    result += full[i];
    if (i + 1 < full.size()) result += u'/';
  }
  RelativePath = result;
}

// ---------------------------------------------------------------------------
// SQL persistence

TNxPersistSQLClassDescriptor::TNxPersistSQLClassDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxPersistCustomDescriptor(AAppContext),
      fClassActions(NxCreate<TNxParameters>()),
      fObjectActions(NxCreate<TNxParameters>()) {}

TNxPersistSQLClassDescriptor::~TNxPersistSQLClassDescriptor() = default;

void TNxPersistSQLClassDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  CmdUpdate = Reader->ReadString();
  CmdSelect = Reader->ReadString();
  CmdInsert = Reader->ReadString();
  CmdDelete = Reader->ReadString();
  CmdAllIDs = Reader->ReadString();
  Reader->ReadObject(fClassActions.get());
  Reader->ReadObject(fObjectActions.get());
  // A version 1 stream ends before Name and a version 2 stream before the two table fields;
  // reading them there would run past the content.
  if (fReadVersion > 1) Name = Reader->ReadString();
  if (fReadVersion > 2) {
    TableName = Reader->ReadString();
    TableConstraint = Reader->ReadString();
  }
}

void TNxPersistSQLClassDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  for (const String* s : {&CmdUpdate, &CmdSelect, &CmdInsert, &CmdDelete, &CmdAllIDs}) Writer->WriteString(*s);
  Writer->WriteObject(fClassActions.get());
  Writer->WriteObject(fObjectActions.get());
  // Name and the table fields are written without a condition, so GetVersion has to answer at
  // least 3, or ReadData would leave some of them unread.
  Writer->WriteString(Name);
  Writer->WriteString(TableName);
  Writer->WriteString(TableConstraint);
}

void TNxPersistSQLClassDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  for (String* s : {&CmdUpdate, &CmdSelect, &CmdInsert, &CmdDelete, &CmdAllIDs, &Name, &TableName, &TableConstraint})
    s->clear();
  fClassActions->ClearMembers();
  fObjectActions->ClearMembers();
}

// A missing action is a fatal NxError with the code and message of the calling getter, filled with
// the descriptor's id and the index. The name getters differ: they answer an empty string.
String TNxPersistSQLClassDescriptor::GetAction(TNxParameters* AActions, Integer AIndex, Integer AErrorCode,
                                               const char16_t* AMessage) const {
  if (TNxParameter* action = ActionOf(AActions, AIndex)) return action->GetAsString();
  throw NxError::CreateFmt(AErrorCode, AMessage, esFatal, {fID, AIndex});
}

String TNxPersistSQLClassDescriptor::GetCmdClassAction(Integer AIndex) const {
  return GetAction(fClassActions.get(), AIndex, cNxErrMissingClassAction, SMissingClassAction);
}
String TNxPersistSQLClassDescriptor::GetCmdObjectAction(Integer AIndex) const {
  return GetAction(fObjectActions.get(), AIndex, cNxErrMissingObjectAction, SMissingObjectAction);
}
void TNxPersistSQLClassDescriptor::SetCmdClassAction(Integer AIndex, const String& AValue) {
  SetAction(fClassActions.get(), AIndex, AValue);
}
void TNxPersistSQLClassDescriptor::SetCmdObjectAction(Integer AIndex, const String& AValue) {
  SetAction(fObjectActions.get(), AIndex, AValue);
}
String TNxPersistSQLClassDescriptor::GetCmdClassActionName(Integer AIndex) const {
  return ActionName(fClassActions.get(), AIndex);
}
String TNxPersistSQLClassDescriptor::GetCmdObjectActionName(Integer AIndex) const {
  return ActionName(fObjectActions.get(), AIndex);
}
void TNxPersistSQLClassDescriptor::SetCmdClassActionName(Integer AIndex, const String& AName) {
  SetActionName(fClassActions.get(), AIndex, AName);
}
void TNxPersistSQLClassDescriptor::SetCmdObjectActionName(Integer AIndex, const String& AName) {
  SetActionName(fObjectActions.get(), AIndex, AName);
}

// ---------------------------------------------------------------------------
// Persistence modules and bitmaps

void TNxPersistModuleDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  Code = Reader->ReadInteger();
  Name = Reader->ReadString();
}

void TNxPersistModuleDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteInteger(Code);
  Writer->WriteString(Name);
}

void TNxPersistModuleDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  Code = 0;
  Name.clear();
}

TNxBitmapDescriptor::TNxBitmapDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxPersistCustomDescriptor(AAppContext), fData(new TNRLMemoryStream()) {}

TNxBitmapDescriptor::~TNxBitmapDescriptor() = default;

void TNxBitmapDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  // Emptied first, so that shorter new data leaves no tail of the old.
  fData->SetSize(0);
  const Integer count = Reader->ReadInteger();
  // The count comes from the stream, so it is checked before memory of that size is allocated: a
  // negative one throws here, the rest goes through CheckLength. Zero is valid and leaves fData
  // empty.
  if (count < 0) throw EReadError(SNxStreamReadError);
  Reader->CheckLength(count);
  TBytes bytes(static_cast<size_t>(count));
  if (count > 0) Reader->Read(bytes.data(), count);
  if (count > 0) fData->WriteBuffer(bytes.data(), count);
  fData->SetPosition(0);
}

void TNxBitmapDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  const Int64 size = fData->Size();
  // The length is stored as an Integer, so at most 2147483647 bytes fit; the cast below could not
  // hold a larger size.
  if (size > INT32_MAX) throw ERangeError(u"Range check error");
  Writer->WriteInteger(static_cast<Integer>(size));
  TBytes bytes = fData->ToBytes();
  if (!bytes.empty()) Writer->Write(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TNxBitmapDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  fData->SetSize(0);
}

// True for data of any version that begins with the bitmap signature "BM", and for version 1 data
// that does not begin with the icon header 0, 0, 1, 0. Empty version 1 data therefore answers
// true, while an icon answers false in every version.
bool TNxBitmapDescriptor::DataNeedsBitmapConversion() {
  TBytes bytes = fData->ToBytes();
  fData->SetPosition(0);
  const bool isBitmap = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  const bool isIcon = bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0;
  return (fReadVersion == 1 && !isIcon) || isBitmap;
}

// ---------------------------------------------------------------------------
// Extra fields

TNxBOExtraFieldsDescriptor::TNxBOExtraFieldsDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext)
    : TNxVersionStreamedDescriptor(AAppContext), fFields(NxCreate<TNxParameters>()) {}

TNxBOExtraFieldsDescriptor::~TNxBOExtraFieldsDescriptor() = default;

void TNxBOExtraFieldsDescriptor::ReadData(TNxReader* Reader) {
  TNxVersionStreamedDescriptor::ReadData(Reader);
  Reader->ReadObject(fFields.get());
}

void TNxBOExtraFieldsDescriptor::WriteData(TNxWriter* Writer) {
  TNxVersionStreamedDescriptor::WriteData(Writer);
  Writer->WriteObject(fFields.get());
}

void TNxBOExtraFieldsDescriptor::ClearData() {
  TNxVersionStreamedDescriptor::ClearData();
  fFields->ClearMembers();
}

// Connection and table are both needed to form the key; a table name of spaces counts as missing.
// Without either, the current content stays untouched.
void TNxBOExtraFieldsDescriptor::DoRefresh() {
  if (fConnectionID == TGUID() || Trim(fTableName).empty()) return;
  TNxVersionStreamedDescriptor::DoRefresh();
}

String TNxBOExtraFieldsDescriptor::GetDescriptorKey() { return ExtraFieldsFolder(fConnectionID); }

bool TNxBOExtraFieldsDescriptor::Open(const TGUID& AConnectionID, const String& ATableName, TNxTypeOpen ATypeOpen) {
  // GetDescriptorKey builds the folder from fConnectionID, so it must be set before the base class
  // opens the key.
  fConnectionID = AConnectionID;
  // Upper case makes the key independent of how the caller spells the table; Delete converts in
  // the same way to reach the same key.
  fTableName = AnsiUpperCase(ATableName);
  return TNxVersionStreamedDescriptor::Open(fTableName, ATypeOpen);
}

// Builds the key from its arguments and leaves fConnectionID and fTableName alone, so the
// descriptor can stay on another table. The bracket keeps one repository alive for the whole
// operation.
bool TNxBOExtraFieldsDescriptor::Delete(const TGUID& AConnectionID, const String& ATableName) {
  TNxRepositoryBracket bracket(this);
  TNxRepository* repository = GetRepository();
  repository->SetRootKey(ROOT);
  return repository->DeleteKey(ExtraFieldsFolder(AConnectionID) + u"\\" + AnsiUpperCase(ATableName));
}

// The delimiter precedes every name, the first included: fields A and B with "," give ",A,B". The
// result can be appended to a list that already has an entry, and is empty without fields.
String TNxBOExtraFieldsDescriptor::FieldsAssociatedBy(const String& ADelimiter) const {
  String result;
  for (Integer i = 0; i < fFields->Count(); ++i) result += ADelimiter + fFields->Params(i)->Name();
  return result;
}

// Builds assignments whose parameters are named like the fields: A and B give ",A=:A,B=:B", again
// with a leading comma.
String TNxBOExtraFieldsDescriptor::FieldsForUpdate() const {
  String result;
  for (Integer i = 0; i < fFields->Count(); ++i) {
    const String& name = fFields->Params(i)->Name();
    result += u"," + name + u"=:" + name;
  }
  return result;
}

// ---------------------------------------------------------------------------
// About data

void TNxAboutQvDescriptor::ReadData(TNxReader* Reader) {
  TNxVersionStreamedDescriptor::ReadData(Reader);
  // Streams below version 3 hold no SystemID and those below 5 no Line, so both first get the
  // values that ClearData uses.
  SystemID = -1;
  Line = 0;
  Version = Reader->ReadString();
  System = Reader->ReadString();
  Localization = Reader->ReadString();
  UserLang = Reader->ReadString();
  // The rest depends on the version: 2 holds just DB, 3 just SystemID, 4 both in that order, 5
  // adds Line and 6 adds DateOfRelease. A version 1 stream ends after UserLang.
  if (fReadVersion == 2) DB = Reader->ReadString();
  if (fReadVersion == 3) SystemID = Reader->ReadInteger();
  if (fReadVersion > 3) {
    DB = Reader->ReadString();
    SystemID = Reader->ReadInteger();
  }
  if (fReadVersion > 4) Line = Reader->ReadInteger();
  if (fReadVersion > 5) DateOfRelease = Reader->ReadFloat();
}

// Writes the full layout, which ReadData takes in completely only when fReadVersion is above 5;
// GetVersion has to match it.
void TNxAboutQvDescriptor::WriteData(TNxWriter* Writer) {
  TNxVersionStreamedDescriptor::WriteData(Writer);
  for (const String* s : {&Version, &System, &Localization, &UserLang, &DB}) Writer->WriteString(*s);
  Writer->WriteInteger(SystemID);
  Writer->WriteInteger(Line);
  Writer->WriteFloat(DateOfRelease);
}

void TNxAboutQvDescriptor::ClearData() {
  TNxVersionStreamedDescriptor::ClearData();
  for (String* s : {&Version, &System, &Localization, &UserLang, &DB}) s->clear();
  SystemID = -1;
  Line = 0;
  DateOfRelease = 0;
}
