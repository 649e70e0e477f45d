/*
 * Turns a sequence of enter and exit events into times per method, and writes and reads those
 * results as a profile. Each thread has its own stack of open calls; an exit pops the newest one,
 * and the ticks between are charged to that call's entry and, as a child call, to its caller's.
 * ProcessEnd closes what is still open. An output must have a performance frequency before its
 * first entry is made. A saved profile holds three outputs: the finest is filled by the handler,
 * and the two coarser ones are merged from it.
 */
#include "nx/profilere/uProfilerOutput.h"

#include "nx/profilere/uProfilerMethods.h"
#include "nx/profilere/uProfilerStatistics.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TNxCustomProfilerOutput

TNxCustomProfilerOutput::~TNxCustomProfilerOutput() = default;

// EnsureMethodStatistics later takes a frequency above zero as the sign that the output was
// initialised.
void TNxCustomProfilerOutput::Init(Int64 APerformanceFrequency) {
  NX_ASSERT(APerformanceFrequency > 0, SProfilerAssertion);
  fPerformanceFrequency = APerformanceFrequency;
}

// ---------------------------------------------------------------------------
// TNxStack

void TNxStack::Push(Cardinal AThreadID, const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                    const TIntfPtr<INxMethodData>& AMD) {
  // fHash gives a thread's position in fThreads. A new thread takes the size before the vector
  // grows, so the second thread gets position 1; the insertion into fHash therefore has to come
  // before emplace_back.
  auto found = fHash.find(AThreadID);
  if (found == fHash.end()) {
    found = fHash.emplace(AThreadID, fThreads.size()).first;
    fThreads.emplace_back();
  }
  fThreads[found->second].push_back(ProfilerIntf<INxStackRecord>(NxCreate<TNxStackRecord>(ACallData, APerfCntr, AMD)));
}

// The record left on top after the pop is the caller, returned in AParent; it is null for an
// outermost call. An emptied stack stays in fThreads, which keeps the positions in fHash valid.
TIntfPtr<INxStackRecord> TNxStack::PopFrom(TThreadStack& AStack, TIntfPtr<INxStackRecord>& AParent) {
  AParent = nullptr;
  if (AStack.empty()) return nullptr;
  TIntfPtr<INxStackRecord> result = std::move(AStack.back());
  AStack.pop_back();
  if (!AStack.empty()) AParent = AStack.back();
  return result;
}

// A thread never seen and a thread with no open call both give null, and ProcessExitProc treats
// them alike.
TIntfPtr<INxStackRecord> TNxStack::Pop(Cardinal AThreadID, TIntfPtr<INxStackRecord>& AParent) {
  AParent = nullptr;
  auto found = fHash.find(AThreadID);
  if (found == fHash.end()) return nullptr;
  return PopFrom(fThreads[found->second], AParent);
}

// Empties one thread before turning to the next, newest call first, so callees are closed before
// their callers and AParent comes from the same thread.
TIntfPtr<INxStackRecord> TNxStack::PopAny(TIntfPtr<INxStackRecord>& AParent) {
  AParent = nullptr;
  for (auto& thread : fThreads)
    if (TIntfPtr<INxStackRecord> r = PopFrom(thread, AParent)) return r;
  return nullptr;
}

void TNxStack::Clear() {
  fHash.clear();
  fThreads.clear();
}

// ---------------------------------------------------------------------------
// TNxProfilerOutputStack

void TNxProfilerOutputStack::ProcessEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                                              const TIntfPtr<INxMethodData>& AMD) {
  NX_ASSERT(ACallData, SProfilerAssertion);
  // Runs before the push, so each call on the stack already has its statistics entry when it, or a
  // call it made, is closed.
  DoEnterProc(ACallData);
  fStack.Push(ACallData->GetThreadID(), ACallData, APerfCntr, AMD);
  // Zero means not set yet. The value is the starting point for calls whose enter was never
  // recorded.
  if (fStartPerfCntr == 0) fStartPerfCntr = APerfCntr;
  NoteCounter(APerfCntr);
}

// Keeps the highest counter seen, whatever order the events arrive in: 100, 140, 130 leaves 140.
// The first counter is taken as it is, so nothing depends on the field's initial value.
void TNxProfilerOutputStack::NoteCounter(Int64 APerfCntr) {
  fLastPerfCntr = fAnyRecord ? std::max(fLastPerfCntr, APerfCntr) : APerfCntr;
  fAnyRecord = true;
}

// With A entered at 100 and B at 130 on one thread, B's exit at 150 charges 20 ticks to B and
// reports them to A as a child call; A's exit at 200 charges 100 to A.
void TNxProfilerOutputStack::ProcessExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                                             const TIntfPtr<INxMethodData>& AMD, Cardinal /*AMethodID*/) {
  NX_ASSERT(ACallData, SProfilerAssertion);
  // A recording that begins with an exit (of a call that began before it) starts at that
  // exit; counted from zero such a call took the whole counter.
  if (!fAnyRecord) fStartPerfCntr = APerfCntr;
  NoteCounter(APerfCntr);
  TIntfPtr<INxStackRecord> parent;
  TIntfPtr<INxStackRecord> r = fStack.Pop(ACallData->GetThreadID(), parent);
  if (!r) {
    // The call began before the recording: it is charged from the first enter.
    EnsureMethodStatisticsHook(ACallData, ogbAreaClassMethod);
    // Such a call has no parent and no enter data. If recording started at 100 and the unmatched
    // exit comes at 160, it is charged 60 ticks.
    r = ProfilerIntf<INxStackRecord>(NxCreate<TNxStackRecord>(ACallData, fStartPerfCntr, nullptr));
  }
  DoExitProc(r->GetHashedData(), parent, CFxProfilerFunc::SubTicks(APerfCntr, r->GetPerfCntr()), r->GetMD(), AMD);
  // This is the enter counter of the call just closed, not its exit; ProcessEnd relies on that. In
  // the example of A and B it is 130 after B's exit.
  fStopPerfCntr = r->GetPerfCntr();
}

void TNxProfilerOutputStack::ProcessEnd() {
  TNxCustomProfilerOutput::ProcessEnd();
  TIntfPtr<INxStackRecord> parent;
  while (TIntfPtr<INxStackRecord> r = fStack.PopAny(parent)) {
    // Closed at the enter of the last call an exit closed; a call that began after it (or
    // with no exit at all) ran at least to the last counter recorded, not a negative time.
    const Int64 stop = fStopPerfCntr >= r->GetPerfCntr() ? fStopPerfCntr : fLastPerfCntr;
    // With fStopPerfCntr at 130 and fLastPerfCntr at 200, an open call entered at 100 is charged
    // 30 ticks and one entered at 150 is charged 50.
    DoExitProc(r->GetHashedData(), parent, CFxProfilerFunc::SubTicks(stop, r->GetPerfCntr()), nullptr, nullptr);
  }
}

// Calls still open are dropped without being charged; only ProcessEnd charges them.
void TNxProfilerOutputStack::Dispose() {
  TNxCustomProfilerOutput::Dispose();
  fStack.Clear();
}

// ---------------------------------------------------------------------------
// TNxProfilerOutputStatistics

TNxProfilerOutputStatistics::TNxProfilerOutputStatistics() {
  // The list holds this output while it is alive; Dispose breaks the circle.
  fMethodsCalls = TNxMethodsCollection::New(
      TIntfPtr<INxProfilerOutput>(static_cast<INxProfilerOutputExportStatistics*>(this)), true);
}

void TNxProfilerOutputStatistics::Add(const TIntfPtr<INxMethodStatistics>& AItem) {
  IntfCast<INxMethodsListInternals>(fMethodsCalls)->Add(AItem);
}

TIntfPtr<INxMethodStatistics> TNxProfilerOutputStatistics::FindByHash(Cardinal AHash) {
  return IntfCast<INxMethodsListInternals>(fMethodsCalls)->FindByHash(AHash);
}

// The entry is made at the enter, not the exit, because a callee returns first and AddCall then
// needs the caller's entry to be there.
void TNxProfilerOutputStatistics::DoEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData) {
  EnsureMethodStatistics(ACallData, ogbAreaClassMethod);
}

void TNxProfilerOutputStatistics::DoExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                             const TIntfPtr<INxStackRecord>& AParent, Int64 ATime,
                                             const TIntfPtr<INxMethodData>& AEnterMD,
                                             const TIntfPtr<INxMethodData>& AExitMD) {
  AddCall(ACallData, ogbAreaClassMethod, AParent, ATime, AEnterMD, AExitMD);
}

// The new entry is in no list yet: the caller has to add it, or dispose it on failure.
TIntfPtr<INxMethodStatistics> TNxProfilerOutputStatistics::NewMethodStatistics(
    const TIntfPtr<INxProfilerMathodCallData>& ACallData, TNxOutputGroupBy AGroupBy) {
  return ProfilerIntf<INxMethodStatistics>(NxCreate<TNxMethodStatistics>(
      TIntfPtr<INxProfilerOutput>(static_cast<INxProfilerOutputExportStatistics*>(this)), ACallData, AGroupBy));
}

void TNxProfilerOutputStatistics::EnsureMethodStatistics(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                                         TNxOutputGroupBy AGroupBy) {
  NX_ASSERT(GetPerformanceFrequency() > 0, u"ProfilerOutput not initialized");
  // Calls after the first one with the same key end here. The lookup is also required because the
  // list refuses a second entry with the same hash.
  if (FindByHash(ACallData->GetHash(AGroupBy))) return;
  TIntfPtr<INxMethodStatistics> item = NewMethodStatistics(ACallData, AGroupBy);
  Add(item);
}

// Adds a finished call to its own entry and to its caller's. Both entries must exist already. When
// a method calls itself directly, both lookups return the same entry, which then receives the time
// as a call and as a child call.
void TNxProfilerOutputStatistics::AddCall(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                          TNxOutputGroupBy AGroupBy, const TIntfPtr<INxStackRecord>& AParent,
                                          Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
                                          const TIntfPtr<INxMethodData>& AExitMD) {
  TIntfPtr<INxMethodStatistics> entry = FindByHash(ACallData->GetHash(AGroupBy));
  if (!entry) throw EProfiler(SProfilerConsistencyError);
  IntfCast<INxMethodStatisticsInternals>(entry)->AddCall(ATime, AEnterMD, AExitMD);
  if (AParent) {
    TIntfPtr<INxMethodStatistics> parent = FindByHash(AParent->GetHashedData()->GetHash(AGroupBy));
    NX_ASSERT(parent, SProfilerAssertion);
    IntfCast<INxMethodStatisticsInternals>(parent)->AddChildCall(entry, ATime);
  }
}

// Raises EProfiler when the target entry is missing, so EnsureMethodStatistics has to be called
// for the same grouping first.
void TNxProfilerOutputStatistics::MergeStatistics(const TIntfPtr<INxMethodStatistics>& AStatistics,
                                                  TNxOutputGroupBy AGroupBy) {
  TIntfPtr<INxMethodStatistics> entry = FindByHash(AStatistics->GetHashedData()->GetHash(AGroupBy));
  if (!entry) throw EProfiler(SProfilerConsistencyError);
  IntfCast<INxMethodStatisticsInternals>(entry)->Merge(AStatistics);
}

// Merges the entries into a second output under a possibly coarser grouping. With ogbArea, "Open"
// and "Close" of area "db" on thread 12 both have the key "12db": the first creates the entry and
// the second is merged into it.
void TNxProfilerOutputStatistics::ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) {
  TIntfPtr<INxProfilerOutputExportStatistics> destination = IntfCast<INxProfilerOutputExportStatistics>(ADestination);
  TIntfPtr<INxMethodsListInternals> destinationList = IntfCast<INxMethodsListInternals>(ADestination);
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    TIntfPtr<INxMethodStatistics> s = GetItem(i);
    destination->EnsureMethodStatistics(s->GetHashedData(), AGroupBy);
    destination->MergeStatistics(s, AGroupBy);
  }
  // Children wait for a second pass, when the destination has an entry for each source entry,
  // whatever order they were listed in.
  for (Integer i = 0; i < count; ++i) {
    TIntfPtr<INxMethodStatistics> s = GetItem(i);
    TIntfPtr<INxMethodStatistics> d = destinationList->FindByHash(s->GetHashedData()->GetHash(AGroupBy));
    NX_ASSERT(d, SProfilerAssertion);
    IntfCast<INxMethodStatisticsInternals>(d)->MergeChildren(s, AGroupBy);
  }
}

void TNxProfilerOutputStatistics::SaveToStream(TStream* AStream) {
  NX_ASSERT(AStream, SProfilerAssertion);
  CFxProfilerFunc::WriteByte(AStream, cOutputStatisticsVersion);
  // Times are kept in counter ticks, which mean nothing without the frequency they were measured
  // at.
  CFxProfilerFunc::WriteInt64(AStream, GetPerformanceFrequency());
  IntfCast<INxProfilerStream>(fMethodsCalls)->SaveToStream(AStream);
}

void TNxProfilerOutputStatistics::LoadFromStream(TStream* AStream) {
  NX_ASSERT(AStream, SProfilerAssertion);
  const Byte version = CFxProfilerFunc::ReadByte(AStream);
  CFxProfilerFunc::CheckDataVersion(version, cOutputStatisticsVersion);
  // Another accepted version has no frequency field; reading one here would take bytes of the list
  // that follows, so the current frequency stays.
  if (version == 2) SetPerformanceFrequency(CFxProfilerFunc::ReadInt64(AStream));
  IntfCast<INxProfilerStream>(fMethodsCalls)->LoadFromStream(AStream);
}

void TNxProfilerOutputStatistics::Dispose() {
  TNxProfilerOutputStack::Dispose();
  if (auto d = Supports<INxDisposable>(fMethodsCalls)) d->Dispose();
  // A fresh, empty list without an owner takes the place of the old one, so fMethodsCalls still
  // points to a list but no longer refers back to this output.
  fMethodsCalls = TNxMethodsCollection::New(nullptr, true);
}

// ---------------------------------------------------------------------------
// CFxProfilerOutputStatistic

TIntfPtr<INxProfilerOutput> CFxProfilerOutputStatistic::New(const TIntfPtr<INxProfilingHandler>& AProfilerACe) {
  TIntfPtr<INxProfilerOutput> output =
      ProfilerIntf<INxProfilerOutput>(static_cast<INxProfilerOutputExportStatistics*>(NxCreate<TNxProfilerOutputStatistics>()));
  try {
    AProfilerACe->InitOutput(output);
  } catch (...) {
    // The output and its list hold each other, so letting go of the reference alone would not free
    // them.
    IntfCast<INxDisposable>(output)->Dispose();
    throw;
  }
  return output;
}

void CFxProfilerOutputStatistic::DisposeOutputs(TNxProfileOutputs& AOutputs) {
  for (auto& o : AOutputs) {
    // The slot is emptied before the clean-up runs, so the array no longer refers to an output
    // being disposed; held releases it at the end of the round.
    TIntfPtr<INxProfilerOutput> held = std::move(o);
    if (auto d = Supports<INxDisposable>(held)) d->Dispose();
  }
}

// The number of outputs is not written, so ReadProfile must read the same number in the same
// order.
void CFxProfilerOutputStatistic::WriteProfile(TStream* AStream, const TNxProfileOutputs& AOutputs) {
  CFxProfilerFunc::WriteUTF8(AStream, cHeader);
  for (const auto& o : AOutputs) IntfCast<INxProfilerStream>(o)->SaveToStream(AStream);
  CFxProfilerFunc::WriteUTF8(AStream, cEndMark);
}

void CFxProfilerOutputStatistic::SaveToFile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler,
                                            const String& AFileName) {
  TNxProfileOutputs outputs;
  try {
    outputs[0] = New(AProfilerHandler);
    IntfCast<INxExportStatistics>(AProfilerHandler)->ExportStatistics(outputs[0], ogbAreaClassMethod);
    const TNxOutputGroupBy groupings[] = {ogbAreaMethod, ogbArea};
    for (int i = 0; i < 2; ++i) {
      outputs[size_t(i) + 1] = New(AProfilerHandler);
      // The source is outputs[0], so the handler exports only once. Round 0 fills outputs[1] by
      // area and method, round 1 fills outputs[2] by area.
      IntfCast<INxExportStatistics>(outputs[0])->ExportStatistics(outputs[size_t(i) + 1], groupings[i]);
    }
    // The whole profile is built in memory first, so a failure while collecting or serialising
    // leaves the target file untouched.
    TMemoryStream bytes;
    WriteProfile(&bytes, outputs);
    WriteFileAtomically(AFileName, std::string(static_cast<const char*>(bytes.Memory()), size_t(bytes.Size())));
  } catch (...) {
    DisposeOutputs(outputs);
    throw;
  }
  DisposeOutputs(outputs);
}

// The header is checked before an output is created, so a foreign file fails early. On success the
// outputs pass to the caller, who has to dispose them; AFileName serves only the error text.
TNxProfileOutputs CFxProfilerOutputStatistic::ReadProfile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler,
                                                          TStream* AStream, const String& AFileName) {
  if (CFxProfilerFunc::ReadUTF8(AStream) != cHeader) throw EProfiler(Format(SProfilerNotProfileFile, {AFileName}));
  TNxProfileOutputs outputs;
  try {
    for (auto& o : outputs) {
      o = New(AProfilerHandler);
      IntfCast<INxProfilerStream>(o)->LoadFromStream(AStream);
    }
    // Finding the end mark exactly here shows that the outputs were read to their full length and
    // that the stream was not cut short.
    if (CFxProfilerFunc::ReadUTF8(AStream) != cEndMark) throw EProfiler(Format(SProfilerNotProfileFile, {AFileName}));
  } catch (...) {
    DisposeOutputs(outputs);
    throw;
  }
  return outputs;
}

TNxProfileOutputs CFxProfilerOutputStatistic::LoadFromFile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler,
                                                           const String& AFileName) {
  TMemoryStream bytes;
  bytes.LoadFromFile(AFileName);
  // ReadProfile reads from the current position, and the header is at the very start.
  bytes.SetPosition(0);
  return ReadProfile(AProfilerHandler, &bytes, AFileName);
}
