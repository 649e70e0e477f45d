/*
 * Turns profiled calls into a binary event stream and later replays that stream into an output.
 * TNxProfiler adds its area to a call and passes it to the controller, which comes back to the
 * data store for a method id and a write. TNxHashList maps area, class, method and thread to that
 * id and back, so an event carries four bytes instead of the texts. Initialize() and
 * PrepareStream() must run before the first write. ExportStatistics() ends the stream with a tag,
 * replays it and empties the store; stream and method list are cleared together, since the ids
 * mean nothing without the list.
 */
#include "nx/profilere/uProfilerDataStore.h"

#include "nx/profilere/uProfilerMethods.h"
#include "nx/zud/streams/NRLWriteBufferedStream.h"
#include "nx/zud/streams/ZUDTempFunc.h"
#include "nx/zud/streams/iZUDStream.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

namespace {

enum : Byte { cTagEnd = 1, cTagEnter = 2, cTagExit = 3 };
enum : Byte { cNoMethodData = 4, cMethodData = 5 };

constexpr Integer cEventBufferSize = 10240;

}  // namespace

// ---------------------------------------------------------------------------
// TNxProfiler

TIntfPtr<INxProfilerACeController> TNxProfiler::GetController() {
  if (!fOwner) throw EProfiler(SProfilerOwnerNotAssigned);
  return fOwner;
}

// The recording calls reach the controller without taking a reference: while profiling
// is off a call costs the controller's one atomic load.
INxProfilerACeController* TNxProfiler::Controller() {
  INxProfilerACeController* controller = fOwner.get();
  if (!controller) throw EProfiler(SProfilerOwnerNotAssigned);
  return controller;
}

void TNxProfiler::EnterProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) {
  Controller()->EnterProc(fArea, AClass, AMethod, AMD, -1);
}

void TNxProfiler::EnterProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) {
  INxProfilerACeController* controller = Controller();
  // The check comes first so that IntToStr() builds no text while profiling is off; the controller
  // checks again, together with the thread filter.
  if (controller->GetEnabled()) controller->EnterProc(fArea, AClass, IntToStr(AMethod), AMD, -1);
}

void TNxProfiler::ExitProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) {
  Controller()->ExitProc(fArea, AClass, AMethod, AMD, -1);
}

void TNxProfiler::ExitProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) {
  INxProfilerACeController* controller = Controller();
  if (controller->GetEnabled()) controller->ExitProc(fArea, AClass, IntToStr(AMethod), AMD, -1);
}

bool TNxProfiler::GetEnabled() { return Controller()->GetEnabled(); }

TIntfPtr<INxMethodData> TNxProfiler::NewMethodData(const std::vector<String>& ANames,
                                                   const std::vector<TNxVarRec>& AParams) {
  if (ANames.empty()) return nullptr;
  return ProfilerIntf<INxMethodData>(NxCreate<TNxMethodData>(ANames, AParams));
}

TIntfPtr<INxProfilerOwner> TNxProfiler::GetOwner() { return Supports<INxProfilerOwner>(fOwner); }

// ---------------------------------------------------------------------------
// TNxMethodData

String TNxMethodData::ValueText(const TNxVarRec& AValue) {
  // Booleans become "1" or "0", and the four narrow text kinds share one ANSI conversion. A kind
  // not listed ends in the assertion, so a new parameter type needs its case here.
  switch (AValue.VType) {
    case TNxVarRec::vtInteger:
    case TNxVarRec::vtInt64:
      return IntToStr(AValue.VInt);
    case TNxVarRec::vtBoolean:
      return AValue.VInt ? u"1" : u"0";
    case TNxVarRec::vtChar:
    case TNxVarRec::vtString:
    case TNxVarRec::vtPChar:
    case TNxVarRec::vtAnsiString:
      return ZUDTypeCast::AnsiStringToString(AValue.VAnsi);
    case TNxVarRec::vtUnicodeString:
      return AValue.VText;
    default:
      AssertFailed(IntToStr(AValue.VType), __FILE__, __LINE__);
  }
}

TNxMethodData::TNxMethodData(const std::vector<String>& ANames, const std::vector<TNxVarRec>& AParams) {
  // More values than names are allowed and the surplus is ignored: two names with three values
  // give two lines. Fewer would make the loop read past the end of AParams.
  NX_ASSERT(AParams.size() >= ANames.size(), SProfilerAssertion);
  fValues.reserve(ANames.size());
  for (size_t i = 0; i < ANames.size(); ++i) fValues.push_back(ANames[i] + u"=" + ValueText(AParams[i]));
}

const String& TNxMethodData::Line(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fValues[size_t(AIndex)];
}

String TNxMethodData::GetText() {
  String text;
  for (const String& line : fValues) text += line + u"\r\n";
  return text;
}

String TNxMethodData::GetName(Integer AIndex) {
  const String& line = Line(AIndex);
  // The first equals sign splits the line, so "a=b=c" gives the name "a" and the value "b=c". A
  // line without one is all name, and GetValue() returns an empty text for it.
  const size_t at = line.find(u'=');
  return at == String::npos ? line : line.substr(0, at);
}

String TNxMethodData::GetValue(Integer AIndex) {
  const String& line = Line(AIndex);
  const size_t at = line.find(u'=');
  return at == String::npos ? String() : line.substr(at + 1);
}

void TNxMethodData::SaveToStream(TStream* AStream) {
  CFxProfilerFunc::WriteByte(AStream, cMethodDataVersion);
  CFxProfilerFunc::WriteInt32(AStream, GetCount());
  for (Integer i = 0; i < GetCount(); ++i) {
    TStreamHelper::WriteString(*AStream, GetName(i));
    TStreamHelper::WriteString(*AStream, GetValue(i));
  }
}

void TNxMethodData::LoadFromStream(TStream* AStream) {
  CFxProfilerFunc::CheckDataVersion(CFxProfilerFunc::ReadByte(AStream), cMethodDataVersion);
  const Integer count = CFxProfilerFunc::ReadInt32(AStream);
  // Lines are added to fValues without clearing it, so loading belongs on a fresh object, such as
  // the one Replay() makes for each record with method data.
  for (Integer i = 0; i < count; ++i) {
    String name = TStreamHelper::ReadString(*AStream);
    String value = TStreamHelper::ReadString(*AStream);
    fValues.push_back(name + u"=" + value);
  }
}

// ---------------------------------------------------------------------------
// TNxHashList

Cardinal TNxHashList::GetMethodID(const String& AArea, const String& AClass, const String& AMethod,
                                  Cardinal AThreadID) {
  // The thread is part of the key: the same method called on two threads gets two entries, each
  // with its own thread id.
  String key = ProfilerIdentityKey(AThreadID, AArea, AClass, AMethod);
  TScopedLock lock(fCriticalSection);
  auto found = fHashList.find(key);
  if (found != fHashList.end()) return found->second;
  const Cardinal id = ProfilerKeyHash(key);
  fHashList.emplace(std::move(key), id);
  fData.push_back(TNxProfilerMathodCallData::New(AArea, AClass, AMethod, AThreadID));
  // The reverse index was built from the old fData and would miss the new entry; GetMethod()
  // rebuilds it at its next call.
  fReverseHashList.reset();
  return id;
}

void TNxHashList::Clear() {
  TScopedLock lock(fCriticalSection);
  fHashList.clear();
  fData.clear();
  fReverseHashList.reset();
}

TIntfPtr<INxProfilerMathodCallData> TNxHashList::GetMethod(Cardinal AMethodID) {
  // Built on the first lookup after a change. Each entry's hash is computed again from its four
  // parts, which must give the same id that GetMethodID() handed out.
  if (!fReverseHashList) {
    auto reverse = std::make_unique<std::unordered_map<Cardinal, Integer>>();
    for (size_t i = 0; i < fData.size(); ++i) {
      INxProfilerMathodCallData* d = fData[i].get();
      reverse->emplace(ProfilerKeyHash(ProfilerIdentityKey(d->GetThreadID(), d->GetArea(), d->GetClass(), d->GetMethod())),
                       Integer(i));
    }
    fReverseHashList = std::move(reverse);
  }
  auto found = fReverseHashList->find(AMethodID);
  if (found == fReverseHashList->end()) throw EProfiler(SProfilerCannotFindMethod);
  return fData[size_t(found->second)];
}

Integer TNxHashList::GetCount() { return Integer(fData.size()); }

TIntfPtr<INxProfilerMathodCallData> TNxHashList::GetItem(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fData[size_t(AIndex)];
}

// ---------------------------------------------------------------------------
// TNxProfilerDataStore

TIntfPtr<INxProfilerDataStore> TNxProfilerDataStore::New() {
  return ProfilerIntf<INxProfilerDataStore>(NxCreate<TNxProfilerDataStore>());
}

TNxProfilerDataStore::~TNxProfilerDataStore() { Dispose(); }

void TNxProfilerDataStore::Initialize() {
  fCriticalSection = std::make_unique<TCriticalSection>();
  fMethodsList = std::make_unique<TNxHashList>();
}

void TNxProfilerDataStore::PrepareStream() {
  // Start() calls this each time; an existing stream is kept, so a later run adds its events
  // behind the earlier ones.
  if (!fStream) fStream = CreateStream();
}

TStream* TNxProfilerDataStore::CreateStream() {
  String name;
  if (ZUDTempFunc::CreateTempFile(name)) {
    fTempFileName = name;
    try {
      // The file was made empty and readable by its owner only; it is opened as it is.
      return new TNRLWriteBufferedStream(cEventBufferSize,
                                         new TFileStream(name, fmOpenReadWrite | fmShareDenyWrite));
    } catch (...) {
      // The name is forgotten together with the file, so Dispose() has nothing to delete, and
      // recording goes on in the memory stream below.
      RemoveFile(name);
      fTempFileName.clear();
    }
  }
  return new TMemoryStream();
}

void TNxProfilerDataStore::Clear() {
  if (fStream) {
    if (auto* buffered = dynamic_cast<TNRLWriteBufferedStream*>(fStream)) {
      buffered->Clear();
      // Rewinding makes the next run write from the start. Old bytes left behind its events do not
      // reach an output, because Replay() stops at the end tag.
      buffered->Stream()->SetPosition(0);
    } else {
      fStream->SetSize(0);
      fStream->SetPosition(0);
    }
  }
  if (fMethodsList) fMethodsList->Clear();
}

void TNxProfilerDataStore::WriteEvent(Byte ATag, Cardinal AMethodID, Int64 APerfCntr,
                                      const TIntfPtr<INxMethodData>& AMD) {
  // The fixed part has 14 bytes: tag at 0, method id at 1 to 4, counter at 5 to 12, marker at 13,
  // with numbers stored lowest byte first. Id 0x01020304 becomes 04 03 02 01. Replay() reads the
  // fields in this order, so both change together.
  uint8_t record[14];
  record[0] = ATag;
  for (int i = 0; i < 4; ++i) record[1 + i] = uint8_t(AMethodID >> (8 * i));
  for (int i = 0; i < 8; ++i) record[5 + i] = uint8_t(uint64_t(APerfCntr) >> (8 * i));
  record[13] = AMD ? cMethodData : cNoMethodData;
  NX_ASSERT(fStream && fCriticalSection, SProfilerAssertion);
  // One lock covers the fixed part and the method data; otherwise another thread's record could
  // land between them and Replay() would lose its place.
  TScopedLock lock(*fCriticalSection);
  fStream->WriteBuffer(record, sizeof record);
  if (AMD) IntfCast<INxProfilerStream>(AMD)->SaveToStream(fStream);
}

void TNxProfilerDataStore::WriteEnterProc(Cardinal AMethodID, Cardinal /*AThreadID*/, Int64 APerfCntr,
                                          const TIntfPtr<INxMethodData>& AMD) {
  WriteEvent(cTagEnter, AMethodID, APerfCntr, AMD);
}

void TNxProfilerDataStore::WriteExitProc(Cardinal AMethodID, Cardinal /*AThreadID*/, Int64 APerfCntr,
                                         const TIntfPtr<INxMethodData>& AMD) {
  WriteEvent(cTagExit, AMethodID, APerfCntr, AMD);
}

Cardinal TNxProfilerDataStore::GetMethodID(const String& AArea, const String& AClass, const String& AMethod,
                                           Cardinal AThreadID) {
  NX_ASSERT(fMethodsList, SProfilerAssertion);
  return fMethodsList->GetMethodID(AArea, AClass, AMethod, AThreadID);
}

TStream* TNxProfilerDataStore::ReadableStream() {
  if (auto* buffered = dynamic_cast<TNRLWriteBufferedStream*>(fStream)) return buffered->Stream();
  return fStream;
}

void TNxProfilerDataStore::Replay(TStream* AStream) {
  const Int64 size = AStream->Size();
  for (;;) {
    const Byte tag = CFxProfilerFunc::ReadByte(AStream);
    if (tag == cTagEnd) break;
    if (tag != cTagEnter && tag != cTagExit)
      throw EProfiler(Format(SProfilerUnexpectedTag, {Integer(tag), AStream->Position(), size}));
    // Ids use all 32 bits: 0xFFFFFFFE is read as -2, and the cast turns it back into 4294967294,
    // the key GetMethod() expects.
    const Cardinal id = Cardinal(CFxProfilerFunc::ReadInt32(AStream));
    TIntfPtr<INxProfilerMathodCallData> callData = fMethodsList->GetMethod(id);
    const Int64 counter = CFxProfilerFunc::ReadInt64(AStream);
    TIntfPtr<INxMethodData> md;
    const Byte marker = CFxProfilerFunc::ReadByte(AStream);
    if (marker == cMethodData) {
      TNxMethodData* data = NxCreate<TNxMethodData>();
      // The interface takes the object before it is loaded, so it is released if LoadFromStream()
      // throws.
      md = ProfilerIntf<INxMethodData>(data);
      data->LoadFromStream(AStream);
    } else if (marker != cNoMethodData) {
      throw EProfiler(SProfilerInconsistentData);
    }
    if (tag == cTagEnter)
      fProfilerOutput->ProcessEnterProc(callData, counter, md);
    else
      fProfilerOutput->ProcessExitProc(callData, counter, md, id);
  }
  fProfilerOutput->ProcessEnd();
}

void TNxProfilerDataStore::ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy /*AGroupBy*/) {
  NX_ASSERT(ADestination, SProfilerAssertion);
  try {
    fProfilerOutput = IntfCast<INxProfilerOutputExport>(ADestination);
    if (fStream) {
      const Byte end = cTagEnd;
      // This tag is what stops Replay(); without it the loop would run on past the last event.
      fStream->WriteBuffer(&end, 1);
      TStream* stream = ReadableStream();
      stream->SetPosition(0);
      Replay(stream);
    } else {
      fProfilerOutput->ProcessEnd();
    }
  } catch (...) {
    // Both ways out drop the output and clear the store, so events are exported at most once and
    // are gone after a failure too. The assertion on ADestination stands outside the try, so a
    // missing destination leaves them untouched.
    fProfilerOutput = nullptr;
    Clear();
    throw;
  }
  fProfilerOutput = nullptr;
  Clear();
}

void TNxProfilerDataStore::Dispose() {
  if (fStream) {
    // fStream is null before the delete, so a second Dispose(), such as the one from the
    // destructor, finds nothing to free. The stream goes before the file, since its buffer may
    // still be written on the way out.
    TStream* stream = std::exchange(fStream, nullptr);
    try {
      delete stream;
    } catch (...) {
      // The buffer's last write failed; the file goes anyway.
    }
  }
  fCriticalSection.reset();
  if (!fTempFileName.empty()) {
    // Failing to delete the file is not an error of the unload.
    RemoveFile(fTempFileName);
    fTempFileName.clear();
  }
}
