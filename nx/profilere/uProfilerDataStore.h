// The profiler's recorder: the per-area profiler handed to profiled code (TNxProfiler),
// the name and value pairs of one call (TNxMethodData), and the data store that appends
// every call event of every thread to one event stream and replays it into an output
// (TNxProfilerDataStore with its method-id table TNxHashList).
//
// Event stream records, little-endian: tag (2 enter, 3 exit, 1 end of data), method id
// (4 bytes), performance counter (8 bytes), method-data marker (4 none, 5 follows), then
// the method-data record after marker 5. The thread is part of the identity behind the
// method id.
#pragma once

#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/os/SyncObjs.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TNxProfiler : public TInterfaced<TInterfacedObject, INxProfilerInternals, INxProfiler> {
 public:
  TNxProfiler(const String& AArea, const TIntfPtr<INxProfilerACeController>& AOwner) : fArea(AArea), fOwner(AOwner) {}

  // The time stamp is left to the controller (-1). A numeric method becomes its decimal
  // text only when profiling is on.
  void EnterProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) override;
  void EnterProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) override;
  void ExitProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) override;
  void ExitProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) override;
  bool GetEnabled() override;
  String GetArea() override { return fArea; }
  TIntfPtr<INxMethodData> NewMethodData(const std::vector<String>& ANames,
                                        const std::vector<TNxVarRec>& AParams) override;
  TIntfPtr<INxProfilerOwner> GetOwner() override;
  TIntfPtr<INxProfilerACeController> GetController() override;

  // Drops the controller (the profiler extension does so when it is finalised).
  void ReleaseOwner() { fOwner = nullptr; }

 private:
  INxProfilerACeController* Controller();
  String fArea;
  TIntfPtr<INxProfilerACeController> fOwner;
};

class TNxMethodData : public TInterfaced<TInterfacedObject, INxProfilerStream, INxMethodData> {
 public:
  TNxMethodData() = default;
  // One line "name=value" per name; the value's kind decides its text. AParams holds at
  // least as many entries as ANames. A kind without a text form is an assertion failure
  // whose message is the kind number.
  TNxMethodData(const std::vector<String>& ANames, const std::vector<TNxVarRec>& AParams);

  String GetText() override;
  Integer GetCount() override { return Integer(fValues.size()); }
  // The parts before and after the first "=" of the line.
  String GetName(Integer AIndex) override;
  String GetValue(Integer AIndex) override;

  // Version 1, the count, then name and value of each pair as counted UTF-16 texts.
  void SaveToStream(TStream* AStream) override;
  void LoadFromStream(TStream* AStream) override;

  static String ValueText(const TNxVarRec& AValue);

 private:
  const String& Line(Integer AIndex);
  std::vector<String> fValues;
};

// The method-id table: identity key to method id, one call-data object per identity.
class TNxHashList {
 public:
  // Under the table's lock; registers the identity on first use.
  Cardinal GetMethodID(const String& AArea, const String& AClass, const String& AMethod, Cardinal AThreadID);
  void Clear();
  // EProfiler "Cannot find method!" for an id that was never given.
  TIntfPtr<INxProfilerMathodCallData> GetMethod(Cardinal AMethodID);
  Integer GetCount();
  TIntfPtr<INxProfilerMathodCallData> GetItem(Integer AIndex);

 private:
  TCriticalSection fCriticalSection;
  std::unordered_map<String, Cardinal> fHashList;
  std::vector<TIntfPtr<INxProfilerMathodCallData>> fData;
  // Method id to the first call data of that id; built on the first GetMethod after a
  // Clear (two identities whose ids coincide resolve to the first one).
  std::unique_ptr<std::unordered_map<Cardinal, Integer>> fReverseHashList;
};

class TNxProfilerDataStore : public TInterfaced<TInterfacedObject, INxDisposable, INxExportStatistics,
                                                INxProfilerDataStoreInternals, INxProfilerDataStore> {
 public:
  TNxProfilerDataStore() = default;
  ~TNxProfilerDataStore() override;

  static TIntfPtr<INxProfilerDataStore> New();

  void Initialize() override;
  void PrepareStream() override;
  // Empties the event stream and the method-id table.
  void Clear() override;

  // One record, written whole under the store's lock. AThreadID is not written.
  void WriteEnterProc(Cardinal AMethodID, Cardinal AThreadID, Int64 APerfCntr,
                      const TIntfPtr<INxMethodData>& AMD) override;
  void WriteExitProc(Cardinal AMethodID, Cardinal AThreadID, Int64 APerfCntr,
                     const TIntfPtr<INxMethodData>& AMD) override;
  Cardinal GetMethodID(const String& AArea, const String& AClass, const String& AMethod, Cardinal AThreadID) override;

  // Replays every recorded event, in recorded order, into ADestination (an
  // INxProfilerOutputExport), then ProcessEnd; the store is emptied afterwards, also
  // when the replay fails. Without a stream (never started) only ProcessEnd is called.
  void ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) override;

  // Frees the stream and deletes the event file; a second call finds nothing left.
  void Dispose() override;

  // The event file behind the stream; empty while the events are kept in memory.
  const String& TempFileName() const { return fTempFileName; }
  TNxHashList* MethodsList() { return fMethodsList.get(); }

 protected:
  // The event stream: a new temporary file (mode 0600) behind a write buffer of 10240
  // bytes; a memory stream when no temporary file can be made.
  virtual TStream* CreateStream();

 private:
  void WriteEvent(Byte ATag, Cardinal AMethodID, Int64 APerfCntr, const TIntfPtr<INxMethodData>& AMD);
  TStream* ReadableStream();
  void Replay(TStream* AStream);

  std::unique_ptr<TNxHashList> fMethodsList;
  TStream* fStream = nullptr;
  std::unique_ptr<TCriticalSection> fCriticalSection;
  TIntfPtr<INxProfilerOutputExport> fProfilerOutput;
  String fTempFileName;
};
