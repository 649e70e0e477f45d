/*
 * Keeps a lock-guarded container that makes INI section readers, and implements the settings base
 * class that loads through it. A load takes one reader from the container, opens it for each
 * section name gathered in DoInit, hands it to the virtual DoReadSection and closes it again.
 * Defaults are set before the file is looked at, so a missing file leaves them standing. Unit
 * initialisation has to run before the first load, because ReadConfiguration asserts that the
 * container exists.
 */
#include "base/lib/Core/frame/context/uCfgReaderACe.h"

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "nx/zud/streams/iZUDFile.h"
#include "platform/os/DebugOutput.h"

#include <exception>
#include <mutex>
#include <string_view>

const char16_t* const kNxSettingsReaderKey = u"{E90047BC-1560-4962-8850-955DDFD97353}";

namespace {
const char16_t* const kCannotSetDefaults = u"Nie je možné nastaviť východiskové hodnoty.\r\n%s";
const char16_t* const kCannotLoad = u"Nie je možné načítať konfiguráciu.\r\n%s";
const char16_t* const kFileName = u"FileName: %s";
const char16_t* const kSection = u"Section: %s";
const char16_t* const kSectionLogSeparator = u"-----";
constexpr std::u16string_view kYes = u"Áno";
constexpr std::u16string_view kNo = u"Nie";
const char16_t* const kOutOfRange = u"[%s] %s=%s is out of range, %s is used";

std::mutex gIOCLock;
TIntfPtr<INxSimpleIOC> gIOC;

String MessageOfCurrent() { return ExceptionMessageOf(std::current_exception()); }
}  // namespace

TIntfPtr<INxSimpleIOC> CfgReaderIOC() {
  std::lock_guard<std::mutex> g(gIOCLock);
  // The pointer is copied under the lock, so the copy cannot overlap with the assignments in unit
  // initialisation and finalization.
  return gIOC;
}

void CfgReaderACeUnitInitialization() {
  std::lock_guard<std::mutex> g(gIOCLock);
  // A repeated call keeps the container, and with it a factory exchanged into it in the meantime.
  if (gIOC) return;
  gIOC = NewSimpleIOC();
  // The factory makes a new reader on each call, so two settings objects loading at once share no
  // open file.
  gIOC->RegisterType(kNxSettingsReaderKey,
                     [] { return TIntfPtr<IInterface>(static_cast<INxSectionReader*>(NxCreate<TNxSettingsReader>())); });
}

void CfgReaderACeUnitFinalization() {
  std::lock_guard<std::mutex> g(gIOCLock);
  gIOC = nullptr;
}

// --- TNxSettingsReader

void TNxSettingsReader::Open(const String& AFileName, const String& ASection) {
  // A non-null fIniFile marks the reader as open. One reader can serve several sections in turn,
  // but only with a Close between two Opens.
  NX_ASSERT(!fIniFile, u"A file is open already (uCfgReaderACe)");
  fSection = ASection;
  fIniFile = std::make_unique<TMemIniFile>(AFileName);
}

bool TNxSettingsReader::Exists(const String& AFileName) { return ZUDFile::Exists(AFileName); }

String TNxSettingsReader::ReadString(const String& AName, const String& ADefault) {
  // With no file open the caller simply gets its default back; the other reads follow the same
  // rule.
  return fIniFile ? fIniFile->ReadString(fSection, AName, ADefault) : ADefault;
}

Integer TNxSettingsReader::ReadInteger(const String& AName, Integer ADefault) {
  return fIniFile ? fIniFile->ReadInteger(fSection, AName, ADefault) : ADefault;
}

Integer TNxSettingsReader::ReadInteger(const String& AName, Integer AMin, Integer AMax, Integer ADefault) {
  Integer v = ReadInteger(AName, ADefault);
  // The default goes through the bounds too. With AMin 1 and AMax 10, a stored 50 gives 10 and a
  // stored -3 gives 1.
  if (v < AMin) v = AMin;
  if (v > AMax) v = AMax;
  return v;
}

bool TNxSettingsReader::ReadBool(const String& AName, bool ADefault) {
  // Any non-zero number counts as true, so 2 and -1 read as true just like 1.
  return ReadInteger(AName, ADefault ? 1 : 0) != 0;
}

void TNxSettingsReader::ReadSection(TStrings* AValues) {
  // Cleared before the file check, so a closed reader gives an empty list and not the caller's old
  // entries.
  AValues->Clear();
  if (fIniFile)
    for (const String& k : fIniFile->ReadSection(fSection)) AValues->Add(k);
}

// --- TNxConfigSectionACe

TNxConfigSectionACe::~TNxConfigSectionACe() = default;

void TNxConfigSectionACe::AfterConstruction() {
  TNxACeWithLogSupport::AfterConstruction();
  // Called here because a virtual call from this class's constructor would stop at its own empty
  // DoSetDefaults.
  SetDefaultValues();
}

void TNxConfigSectionACe::SetDefaultValues() {
  try {
    DoSetDefaults();
  } catch (...) {
    // The text of the first exception is kept inside the new message, but its type is lost to
    // callers. During a load, EnsureLoaded wraps this message once more in its own.
    throw ECfgReaderACe(Exception::SafeFormat(kCannotSetDefaults, {MessageOfCurrent()}));
  }
}

void TNxConfigSectionACe::DoInit() {
  TNxACeWithLogSupport::DoInit();
  // Makes the first getter after initialisation load the file, even if the object was loaded
  // before.
  fLoaded = false;
  fConfigSections = std::make_unique<TStringList>();
  DoFillConfigSections(fConfigSections.get());
}

void TNxConfigSectionACe::DoFinalize() {
  fConfigSections.reset();
  TNxACeWithLogSupport::DoFinalize();
}

String TNxConfigSectionACe::ConfigFileName() {
  // Passing an empty name to Reload therefore goes back to the default file.
  return fConfigFileName.empty() ? GetDefaultConfigFileName() : fConfigFileName;
}

void TNxConfigSectionACe::ReadConfiguration() {
  String file = ConfigFileName();
  TIntfPtr<INxSimpleIOC> ioc = CfgReaderIOC();
  NX_ASSERT(ioc != nullptr, u"The reader container does not exist (uCfgReaderACe)");
  TIntfPtr<IInterface> obj = ioc->New(kNxSettingsReaderKey);
  // The same object is used through two interfaces: this one opens and closes, INxSectionReader
  // reads. A replacement registered under the key has to implement both.
  auto internals = IntfCast<INxSectionReaderInternals>(obj);
  // A missing file is no error. EnsureLoaded still marks the settings as loaded, so a file created
  // later is noticed only after Reload or a new DoInit.
  if (!internals->Exists(file)) return;
  if (!fConfigSections) return;  // never initialised: nothing to read
  for (Integer i = 0; i < fConfigSections->GetCount(); ++i) {
    internals->Open(file, fConfigSections->Get(i));
    auto reader = IntfCast<INxSectionReader>(obj);
    try {
      DoReadSection(reader.get());
    } catch (...) {
      internals->Close();
      throw;
    }
    internals->Close();
  }
}

void TNxConfigSectionACe::EnsureLoaded() {
  if (fLoaded) return;
  try {
    SetDefaultValues();
    ReadConfiguration();
  } catch (...) {
    throw ECfgReaderACe(Exception::SafeFormat(kCannotLoad, {MessageOfCurrent()}));
  }
  // Reached only when both steps succeeded. After a failure the flag stays false and the next
  // getter tries the whole load again.
  fLoaded = true;
}

void TNxConfigSectionACe::Reload() {
  // Get takes the same lock, so no getter sees the fields between the defaults and the values from
  // the file.
  TNxACeLockGuard g(this);
  fLoaded = false;
  EnsureLoaded();
}

void TNxConfigSectionACe::Reload(const String& AConfigFileName) {
  fConfigFileName = AConfigFileName;
  Reload();
}

void TNxConfigSectionACe::LogConfiguration() {
  TNxACeLockGuard g(this);
  Log(llEnter, u"LogConfiguration()");
  try {
    LogFmt(llSeriousText, kFileName, {ConfigFileName()});
    if (fConfigSections)
      for (Integer i = 0; i < fConfigSections->GetCount(); ++i) LogFmt(llSeriousText, kSection, {fConfigSections->Get(i)});
    Log(llSeriousText, kSectionLogSeparator);
    // The object passes itself as the log, so the derived class writes its values through the
    // LogValue overloads below.
    DoLogConfiguration(this);
    Log(llSeriousText, kSectionLogSeparator);
  } catch (...) {
    // The leave entry is written on the failing path too, so it still pairs with the llEnter entry
    // above.
    Log(llLeave, String());
    throw;
  }
  Log(llLeave, String());
}

Integer TNxConfigSectionACe::ReadBoundedInteger(INxSectionReader* AReader, const String& AName, Integer AMin,
                                                Integer AMax, Integer ADefault) {
  // Read once as stored and once bounded; a difference shows that a bound was applied. For bounds
  // 1 to 10 and a stored 50, read is 50 and used is 10, so a warning is logged and 10 returned.
  const Integer read = AReader->ReadInteger(AName, ADefault);
  const Integer used = AReader->ReadInteger(AName, AMin, AMax, ADefault);
  if (used != read) WarnOutOfRange(AReader->GetSection(), AName, IntToStr(read), IntToStr(used));
  return used;
}

void TNxConfigSectionACe::WarnOutOfRange(const String& ASection, const String& AName, const String& ARead, const String& AUsed) {
  LogFmt(llWarning, kOutOfRange, {ASection, AName, ARead, AUsed});
}

void TNxConfigSectionACe::LogValue(const String& AName, const String& AValue) {
  LogFmt(llSeriousText, u"%s: %s", {AName, AValue});
}
void TNxConfigSectionACe::LogValue(const String& AName, Integer AValue) {
  LogFmt(llSeriousText, u"%s: %d", {AName, AValue});
}
void TNxConfigSectionACe::LogValue(const String& AName, bool AValue) {
  LogFmt(llSeriousText, u"%s: %s", {AName, String(AValue ? kYes : kNo)});
}
