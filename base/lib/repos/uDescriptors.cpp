/*
 * Opens a descriptor on one repository key, loads or writes its data and shares one counted
 * repository among the steps. Opening for reading runs from OpenParams through OpenWithType and
 * Refresh to DoRefresh, where a versioned descriptor whose data cannot be read closes itself and
 * so makes Open return False. Writing goes through Flush, which EndUpdate calls when the outermost
 * update ends. The base class writes its parameters as separate values, while the versioned class
 * keeps its whole state in the single value "Data".
 */
#include "base/lib/repos/uDescriptors.h"

#include "base/lib/repos/uNonNativeClient.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/runtime/uError.h"
#include "platform/data/DB.h"  // VarArrayOf
#include "platform/os/DebugOutput.h"

const char16_t* const SNxDescriptorOpen = u"Nie je možné otvoriť kľúč %s.\r\n%s";
const char16_t* const SNxDescriptorNoNonNative = u"Descriptor %s nepodporuje zápis v režime cudzojazyčného klienta";

namespace {

const char16_t* const SNonNativeNeedsRoot =
    u"Deskriptor, ktorý podporuje cudzojazyčné verzie, musí mať nastavený ROOT ako DefaultRootKey";
const char16_t* const SCrateIsNil = u"Prepravka je nil!";
const char16_t* const SObjectPropertyIsNil = u"Objektová vlastnosť %s je nil!";
const char16_t* const SObjectPropertyType = u"Typ %0:s objektové vlastnosti %1:s nie je podporovaný!";
const char16_t* const SPropertyType = u"Properta %s je nepodporovaného typu!";

// A currency variant holds an integer with four implied decimals, so 1.5 travels as 15000. Copying
// the scaled number avoids the rounding of a conversion through a double.
OleVariant CurrencyValue(Currency AValue) {
  TVarData d{};
  d.VType = varCurrency;
  d.VCurrency = AValue.Scaled;
  return Variant::FromVarData(d);
}

}  // namespace

void DescriptorsUnitInitialization() {
  static const bool done = [] {
    NxPublishClass<TNxCustomDescriptor>(u"TNxCustomDescriptor");
    NxPublishClass<TNxVersionStreamedDescriptor, TNxCustomDescriptor>(u"TNxVersionStreamedDescriptor")
        .Str(u"ID", [](TNxVersionStreamedDescriptor& d) { return d.ID(); },
             [](TNxVersionStreamedDescriptor& d, const String& v) { d.SetID(v); });
    return true;
  }();
  (void)done;
}

namespace {
const bool gDescriptorsPublished = (DescriptorsUnitInitialization(), true);
}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomDescriptor

TNxCustomDescriptor::TNxCustomDescriptor(const TIntfPtr<INxApplicationContext>& AAppContext)
    : fParams(nullptr), fAppContext(AAppContext) {
  NX_ASSERT(AAppContext, u"TNxCustomDescriptor: the application context is not given.");
  fParams.reset(NxCreate<TNxParameters>());
}

TNxCustomDescriptor::~TNxCustomDescriptor() = default;

TNxRepositoryBracket::~TNxRepositoryBracket() {
  // An exception that leaves a destructor ends the program, so a failure here is reported and goes
  // no further.
  try {
    fDescriptor->EndRepository();
  } catch (...) {
    ReportUnraisedFailure(u"Descriptor: ending the repository bracket", std::current_exception());
  }
}

TNxRepository* TNxCustomDescriptor::GetRepository() {
  if (!fRepository) {
    fRepository.reset(NxCreate<TNxRepository>(fAppContext, UseLocalStorage()));
    // Creation counts as the first use and later calls of GetRepository add none. Two nested
    // BeginRepository/EndRepository pairs run the count 1, 2, 1, 0, and the repository is freed at
    // 0. A first call outside such a pair leaves the count at 1 and the repository alive.
    ++fRepositoryCount;
  }
  fRepository->SetRootKey(fDefaultRoot);
  return fRepository.get();
}

bool TNxCustomDescriptor::BeginRepository() {
  if (fRepository)
    ++fRepositoryCount;
  else
    GetRepository();
  return true;
}

void TNxCustomDescriptor::EndRepository() {
  if (fRepositoryCount <= 0) return;
  if (--fRepositoryCount == 0) {
    fRepository.reset();
  }
}

bool TNxCustomDescriptor::OpenParams(TNxTypeOpen ATypeOpen, TNxRootKey ADefaultRoot, const String& ADefaultKey) {
  fDefaultRoot = ADefaultRoot;
  fDefaultKey = ADefaultKey;
  try {
    return OpenWithType(ATypeOpen);
  } catch (const NxError& e) {
    // Code 1711 reaches the caller unchanged; other errors are wrapped so that the message names
    // the key.
    if (e.ErrorCode() == 1711) throw;
    throw NxError::CreateFmt(cNxErrDescriptorOpen, SNxDescriptorOpen, esFatal, {ADefaultKey, e.Message()});
  } catch (const Exception& e) {
    throw NxError::ConvertToFmt(e, cNxErrDescriptorOpen, SNxDescriptorOpen, esFatal, {ADefaultKey, e.Message()});
  }
}

bool TNxCustomDescriptor::OpenWithType(TNxTypeOpen ATypeOpen) {
  fTypeOpen = ATypeOpen;
  if (ATypeOpen == toWriteOnly && SupportsNonNativeClient() && CFxNonNativeClient::IsNonNativeClient())
    throw Exception(Format(SNxDescriptorNoNonNative, {ClassName()}));
  fIsOpen = false;
  if (!fDefaultKey.empty()) {
    // Set before Refresh, because DoRefresh may call Close, which sets it back to False; that is
    // why the flag itself is returned. A write-only open reads nothing here, so it succeeds
    // whether or not the key exists.
    fIsOpen = true;
    if (ATypeOpen == toReadOnly) Refresh();
  }
  return fIsOpen;
}

void TNxCustomDescriptor::Refresh() {
  if (!SupportsNonNativeClient() || !CFxNonNativeClient::IsNonNativeClient()) {
    DoRefresh();
    return;
  }
  NX_ASSERT(fDefaultRoot == ROOT, SNonNativeNeedsRoot);
  if (!fDefaultKey.empty() && fDefaultKey[0] == u'\\') {
    // With the client language EN, "\A\B" is looked up as "\LANG\EN\A\B". If that key exists it
    // replaces fDefaultKey for later steps too; otherwise the plain key is read.
    const String variant = u"\\LANG\\" + CFxNonNativeClient::ClientLanguage() + fDefaultKey;
    TNxRepositoryBracket bracket(this);
    if (GetRepository()->KeyExists(variant)) fDefaultKey = variant;
  }
  DoRefresh();
}

void TNxCustomDescriptor::BeginUpdate() {
  if (fTypeOpen != toWriteOnly) throw NxError::Create(cNxErrTypeOpenInBeginUpdate, u"TypeOpenInBeginUpdate", esFatal);
  ++fUpdateCount;
}

void TNxCustomDescriptor::EndUpdate() {
  if (fTypeOpen != toWriteOnly) throw NxError::Create(cNxErrTypeOpenInEndUpdate, u"TypeOpenInEndUpdate", esFatal);
  if (fUpdateCount == 0) return;
  // Nested updates write once: after two BeginUpdate calls the first EndUpdate takes the count
  // from 2 to 1 and writes nothing, the second reaches 0 and flushes.
  if (--fUpdateCount == 0) {
    TNxRepositoryBracket bracket(this);
    Flush();
  }
}

void TNxCustomDescriptor::Flush() {
  if (fParams->Count() == 0) return;
  // The names travel as one text with ";" after each name: a name that holds ";" would
  // put every later value under another name. Refused before anything is written.
  for (Integer i = 0; i < fParams->Count(); ++i)
    if (fParams->Params(i)->Name().find(u';') != String::npos)
      throw EDescriptor(Format(u"The parameter %s cannot be written as a value: its name holds \";\".",
                               {fParams->Params(i)->Name()}));
  TNxRepositoryBracket bracket(this);
  String names;
  std::vector<Variant> values;
  for (Integer i = 0; i < fParams->Count(); ++i) {
    TNxParameter* p = fParams->Params(i);
    names += p->Name() + u";";
    switch (p->DataType()) {
      case dtString: values.emplace_back(p->GetAsString()); break;
      case dtInteger: values.emplace_back(static_cast<int>(p->GetAsInteger())); break;
      case dtBoolean: values.emplace_back(p->GetAsBoolean()); break;
      case dtFloat: values.emplace_back(p->GetAsFloat()); break;
      // Currency and date get variants of their own types, because the storage keeps the type it
      // is given and would store a plain double as a double.
      case dtCurrency: values.push_back(CurrencyValue(p->GetAsCurrency())); break;
      case dtDateTime: values.push_back(Variant::FromDate(p->GetAsDateTime())); break;
      default: values.push_back(p->GetAsVariant()); break;
    }
  }
  // Names and values pair by position: parameters A and B give "A;B;" and three elements, the last
  // one unassigned.
  values.emplace_back();
  TNxRepository* repository = GetRepository();
  repository->SetRootKey(fDefaultRoot);
  repository->WriteValuesEx(fDefaultKey, true, true, names, VarArrayOf(values));
}

// Leaves the repository and its count alone, so it can run inside a bracket, as it does from
// DoRefresh.
void TNxCustomDescriptor::Close() {
  fDefaultRoot = ROOT;
  fDefaultKey.clear();
  fIsOpen = false;
  fParams->ClearMembers();
}

void TNxCustomDescriptor::ExportProperties(TNxParameters* ACrate) {
  if (!ACrate) throw EDescriptorParamIsNil(SCrateIsNil);
  const TPublishedClass* published = PublishedClassOf(this);
  if (!published) return;
  for (PPropInfo prop : published->Properties()) {
    switch (prop->Kind) {
      case tkInteger:
        ACrate->NewFromDataType(dtInteger, prop->Name)->SetAsInteger(static_cast<Integer>(GetOrdProp(this, prop)));
        break;
      case tkEnumeration:
        // Booleans have the kind tkEnumeration as well; the type info tells them apart, so they
        // are not exported as text.
        if (prop->PropType == TypeInfoBoolean())
          ACrate->NewFromDataType(dtBoolean, prop->Name)->SetAsBoolean(GetOrdProp(this, prop) != 0);
        else
          ACrate->NewFromDataType(dtString, prop->Name)->SetAsString(GetEnumProp(this, prop));
        break;
      case tkFloat: ACrate->NewFromDataType(dtFloat, prop->Name)->SetAsFloat(GetFloatProp(this, prop)); break;
      case tkString: ACrate->NewFromDataType(dtString, prop->Name)->SetAsString(GetStrProp(this, prop)); break;
      case tkClass: {
        TObject* value = GetObjectProp(this, prop);
        if (!value) throw EDescriptorObjectDataTypeIsNil(Format(SObjectPropertyIsNil, {prop->Name}));
        if (auto* strings = dynamic_cast<TStrings*>(value)) {
          ACrate->NewFromDataType(dtString, prop->Name)->SetAsString(strings->Text());
        } else if (auto* params = dynamic_cast<TNxParameters*>(value)) {
          ACrate->NewFromDataType(dtVarBytes, prop->Name)->SetAsBytes(params->SaveToBytes());
        } else {
          throw EDescriptorUnsupportedObjectDataType(Format(SObjectPropertyType, {value->ClassName(), prop->Name}));
        }
        break;
      }
      default: throw EDescriptorUnsuportedDataType(Format(SPropertyType, {prop->Name}));
    }
  }
}

// ---------------------------------------------------------------------------
// TNxVersionStreamedDescriptor

void TNxVersionStreamedDescriptor::ReadData(TNxReader* Reader) {
  TNxCustomDescriptor::ReadData(Reader);
  fReadVersion = Reader->ReadInteger();
}

void TNxVersionStreamedDescriptor::WriteData(TNxWriter* Writer) {
  TNxCustomDescriptor::WriteData(Writer);
  Writer->WriteInteger(GetVersion());
}

void TNxVersionStreamedDescriptor::DoRefresh() {
  TNxRepositoryBracket bracket(this);
  OleVariant values;
  // A False result closes the descriptor, which makes the running Open fail. A successful read
  // without an array under Data leaves the descriptor open with cleared data.
  if (!GetRepository()->ReadValuesEx(fDefaultKey, false, false, u"Data", values)) {
    Close();
    return;
  }
  std::vector<Variant> items = CFxVariant::ArrayElements(values);
  if (!items.empty() && items[0].IsArray())
    LoadFromVariant(items[0]);
  else
    ClearData();
}

void TNxVersionStreamedDescriptor::Flush() {
  TNxRepositoryBracket bracket(this);
  TNxRepository* repository = GetRepository();
  const Variant data = SaveToVariant();
  // The saved state is one value, so it is wrapped in an outer array of one element to pair with
  // the single name; DoRefresh takes it out again as items[0].
  if (!repository->WriteValuesEx(fDefaultKey, true, false, u"Data", VarArrayOf({data}))) Close();
}

String TNxVersionStreamedDescriptor::KeyOf(const String& AID) {
  String key = GetDescriptorKey();
  // The separator is added only when missing: "\X" and "\X\" with the id 5 both give "\X\5".
  if (key.empty() || key.back() != u'\\') key += u'\\';
  return key + AID;
}

bool TNxVersionStreamedDescriptor::Open(const String& AID, TNxTypeOpen ATypeOpen) {
  // Set ahead of the load, which may depend on the id, and cleared when nothing was opened.
  fID = AID;
  const bool opened = OpenParams(ATypeOpen, GetDescriptorClassKey(), KeyOf(AID));
  if (!opened) fID.clear();
  return opened;
}

bool TNxVersionStreamedDescriptor::Delete(const String& AID) {
  TNxRepositoryBracket bracket(this);
  TNxRepository* repository = GetRepository();
  // GetRepository has chosen the root of the last Open, which need not be the one that holds this
  // class's keys.
  repository->SetRootKey(GetDescriptorClassKey());
  return repository->DeleteKey(KeyOf(AID));
}
