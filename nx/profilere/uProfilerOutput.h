// The outputs that a replay of the data store feeds: the base of all outputs
// (TNxCustomProfilerOutput), the stack output that rebuilds the call nesting of every
// thread (TNxProfilerOutputStack), and the statistics output that turns the closed calls
// into method statistics (TNxProfilerOutputStatistics); CFxProfilerOutputStatistic makes
// statistics outputs and reads and writes the profile file (".ap"):
//
//   Integer 13, "Wexo profiler" | three statistics output blocks (area/class/method,
//   area/method, area) | Integer 3, "EOF"
//
// A statistics output block is version 2, the Int64 frequency, and the methods list.
#pragma once

#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/runtime/iDisposable.h"

#include <array>
#include <map>
#include <vector>

class TNxCustomProfilerOutput : public TInterfaced<TInterfacedObject, INxAppContext2, INxAppContext, INxDisposable,
                                                   INxProfilerOutput, INxProfilerOutputExport> {
 public:
  TNxCustomProfilerOutput() = default;
  ~TNxCustomProfilerOutput() override;

  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override { fAppContext = AAppContext; }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fAppContext; }
  // The frequency must be greater than 0 (assertion).
  void Init(Int64 APerformanceFrequency) override;
  Int64 GetPerformanceFrequency() override { return fPerformanceFrequency; }
  // Without the check; the profile file reader uses it.
  void SetPerformanceFrequency(Int64 AValue) { fPerformanceFrequency = AValue; }

  void ProcessEnd() override {}
  void Dispose() override {}

 private:
  TIntfPtr<INxApplicationContext> fAppContext;
  Int64 fPerformanceFrequency = 0;
};

class TNxStackRecord : public TInterfaced<TInterfacedObject, INxStackRecord> {
 public:
  TNxStackRecord(const TIntfPtr<INxProfilerMathodCallData>& AMathodCallData, Int64 APerfCntr,
                 const TIntfPtr<INxMethodData>& AMD)
      : fHashedData(AMathodCallData), fPerfCntr(APerfCntr), fMD(AMD) {}
  TIntfPtr<INxProfilerMathodCallData> GetHashedData() override { return fHashedData; }
  Int64 GetPerfCntr() override { return fPerfCntr; }
  TIntfPtr<INxMethodData> GetMD() override { return fMD; }

 private:
  TIntfPtr<INxProfilerMathodCallData> fHashedData;
  Int64 fPerfCntr;
  TIntfPtr<INxMethodData> fMD;
};

// The open calls of every thread; threads are kept in the order they first appeared.
class TNxStack {
 public:
  void Push(Cardinal AThreadID, const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
            const TIntfPtr<INxMethodData>& AMD);
  // The thread's innermost open call (nil when none); AParent becomes the next one.
  TIntfPtr<INxStackRecord> Pop(Cardinal AThreadID, TIntfPtr<INxStackRecord>& AParent);
  // Pop on the threads in their order until one has an open call.
  TIntfPtr<INxStackRecord> PopAny(TIntfPtr<INxStackRecord>& AParent);
  void Clear();

 private:
  using TThreadStack = std::vector<TIntfPtr<INxStackRecord>>;
  static TIntfPtr<INxStackRecord> PopFrom(TThreadStack& AStack, TIntfPtr<INxStackRecord>& AParent);
  std::map<Cardinal, size_t> fHash;
  std::vector<TThreadStack> fThreads;
};

class TNxProfilerOutputStack : public TNxCustomProfilerOutput {
 public:
  void ProcessEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                        const TIntfPtr<INxMethodData>& AMD) override;
  void ProcessExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                       const TIntfPtr<INxMethodData>& AMD, Cardinal AMethodID) override;
  // Closes the calls still open, thread by thread, innermost first, against the stop
  // counter (the enter counter of the call the last exit closed).
  void ProcessEnd() override;
  void Dispose() override;

 protected:
  virtual void DoEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData) = 0;
  virtual void DoExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, const TIntfPtr<INxStackRecord>& AParent,
                          Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
                          const TIntfPtr<INxMethodData>& AExitMD) = 0;
  virtual void EnsureMethodStatisticsHook(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                          TNxOutputGroupBy AGroupBy) = 0;

 private:
  // Notes the counter of a record: the latest one is the least a call still open at the
  // end has run to.
  void NoteCounter(Int64 APerfCntr);

  TNxStack fStack;
  Int64 fStartPerfCntr = 0;
  Int64 fStopPerfCntr = 0;
  bool fAnyRecord = false;
  Int64 fLastPerfCntr = 0;
};

class TNxProfilerOutputStatistics
    : public TInterfaced<TNxProfilerOutputStack, INxProfilerStream, INxMethodsListInternals, INxExportStatistics,
                         INxMethodsList, INxProfilerOutputExportStatistics> {
 public:
  TNxProfilerOutputStatistics();

  // INxMethodsList and INxMethodsListInternals: the output's own list.
  Integer GetCount() override { return fMethodsCalls->GetCount(); }
  TIntfPtr<INxMethodStatistics> GetItem(Integer AIndex) override { return fMethodsCalls->GetItem(AIndex); }
  void SortBy(TNxSortField ASortField) override { fMethodsCalls->SortBy(ASortField); }
  void SetSort(TNxMethodsSort ASort) override { fMethodsCalls->SetSort(ASort); }
  TNxMethodsSort GetSort() override { return fMethodsCalls->GetSort(); }
  void SetSelectKeys(Integer AIndex) override { fMethodsCalls->SetSelectKeys(AIndex); }
  Integer GetSelectKeys() override { return fMethodsCalls->GetSelectKeys(); }
  TIntfPtr<INxStrings<Integer>> GetKeys() override { return fMethodsCalls->GetKeys(); }
  void Add(const TIntfPtr<INxMethodStatistics>& AItem) override;
  TIntfPtr<INxMethodStatistics> FindByHash(Cardinal AHash) override;

  // INxProfilerOutputExportStatistics
  void EnsureMethodStatistics(const TIntfPtr<INxProfilerMathodCallData>& ACallData, TNxOutputGroupBy AGroupBy) override;
  void AddCall(const TIntfPtr<INxProfilerMathodCallData>& ACallData, TNxOutputGroupBy AGroupBy,
               const TIntfPtr<INxStackRecord>& AParent, Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
               const TIntfPtr<INxMethodData>& AExitMD) override;
  void MergeStatistics(const TIntfPtr<INxMethodStatistics>& AStatistics, TNxOutputGroupBy AGroupBy) override;
  TIntfPtr<INxMethodStatistics> NewMethodStatistics(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                                    TNxOutputGroupBy AGroupBy) override;

  // INxExportStatistics: regroups this output's entries into ADestination (another
  // statistics output) for AGroupBy.
  void ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) override;

  // The statistics output block.
  void SaveToStream(TStream* AStream) override;
  void LoadFromStream(TStream* AStream) override;

  void Dispose() override;

 protected:
  void DoEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override;
  void DoExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, const TIntfPtr<INxStackRecord>& AParent,
                  Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
                  const TIntfPtr<INxMethodData>& AExitMD) override;
  void EnsureMethodStatisticsHook(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                  TNxOutputGroupBy AGroupBy) override {
    EnsureMethodStatistics(ACallData, AGroupBy);
  }

 private:
  TIntfPtr<INxMethodsList> fMethodsCalls;
};

// The three views of one profile: area/class/method, area/method, area.
using TNxProfileOutputs = std::array<TIntfPtr<INxProfilerOutput>, 3>;

class CFxProfilerOutputStatistic {
 public:
  CFxProfilerOutputStatistic() = delete;

  static constexpr const char16_t* cHeader = u"Wexo profiler";
  static constexpr const char16_t* cEndMark = u"EOF";

  // A statistics output connected and initialised by the handler (InitOutput).
  static TIntfPtr<INxProfilerOutput> New(const TIntfPtr<INxProfilingHandler>& AProfilerACe);
  // Replays the handler's recording and writes it as a profile file (all or nothing).
  static void SaveToFile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler, const String& AFileName);
  // The profile file of three outputs.
  static void WriteProfile(TStream* AStream, const TNxProfileOutputs& AOutputs);
  // Reads a profile file; EProfiler "Zdá sa, že súbor %s neobsahuje profilovacie údaje."
  // (AFileName for %s) when the header or the end mark differ, EProfilerDataVersion for a
  // bad version or nesting, the stream's read error for a file that ends early. Nothing
  // is returned (and the outputs read so far are disposed) on a failure.
  static TNxProfileOutputs ReadProfile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler, TStream* AStream,
                                       const String& AFileName);
  static TNxProfileOutputs LoadFromFile(const TIntfPtr<INxProfilingHandler>& AProfilerHandler,
                                        const String& AFileName);
  // Disposes the outputs that are set and clears them.
  static void DisposeOutputs(TNxProfileOutputs& AOutputs);
};
