// TNxMethodStatistics: all calls of one profiled method (for one grouping) while a
// statistics output replays a recording: the number of calls, the total time, the time
// without the calls it made, the shortest and longest call, and its children calls.
#pragma once

#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/runtime/iDisposable.h"

class TNxMethodStatistics : public TInterfaced<TInterfacedObject, INxDisposable, INxProfilerStream,
                                               INxMethodStatisticsInternals, INxMethodStatistics> {
 public:
  // EAssertionFailed without an owner; the owner must be a statistics output.
  TNxMethodStatistics(const TIntfPtr<INxProfilerOutput>& AOwner,
                      const TIntfPtr<INxProfilerMathodCallData>& AMathodCallData, TNxOutputGroupBy AGroupBy);
  ~TNxMethodStatistics() override;

  Cardinal GetHash() override;
  // Built on the first call and kept; a failure while building it becomes the name.
  String GetDisplayMethod() override;
  Integer GetNumberOfCalls() override { return fNumberOfCalls; }
  String GetNumberOfCallsText() override;
  Int64 GetSpendTime() override { return fSpendTime; }
  String GetSpendTimeText() override;
  Int64 GetSpendTimeWithoutChildren() override { return CFxProfilerFunc::SubTicks(fSpendTime, fChildrenSpendTime); }
  String GetSpendTimeWithoutChildrenText() override;
  Int64 GetMinCall() override { return fMinCall; }
  String GetMinCallText() override;
  Int64 GetMaxCall() override { return fMaxCall; }
  String GetMaxCallText() override;
  String GetAvgCallText() override;
  TIntfPtr<INxMethodsList> GetChildrenCalls() override { return fChildrenCalls; }
  TIntfPtr<INxMethodsList> GetCallers() override;
  TIntfPtr<INxProfilerMathodCallData> GetHashedData() override { return fHashedData; }
  TIntfPtr<INxProfilerArea> GetArea() override;
  TNxOutputGroupBy GetGroupBy() override { return fGroupBy; }

  void AddChildCall(const TIntfPtr<INxMethodStatistics>& AChild, Int64 ATime) override;
  void AddChildStatistics(const TIntfPtr<INxMethodStatistics>& AChild, TNxOutputGroupBy AGroupBy) override;
  void AddCall(Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD, const TIntfPtr<INxMethodData>& AExitMD) override;
  void Merge(const TIntfPtr<INxMethodStatistics>& AStatistics) override;
  void MergeChildren(const TIntfPtr<INxMethodStatistics>& AStatistics, TNxOutputGroupBy AGroupBy) override;

  // The method statistics record of the profile file. Reading refuses records nested
  // deeper than a profile file ever holds (EProfilerDataVersion).
  void SaveToStream(TStream* AStream) override;
  void LoadFromStream(TStream* AStream) override;

  void Dispose() override;

  // Children lists of children are empty in every file this system writes; a few more
  // levels are accepted, deeper records are refused.
  static constexpr int cMaxLoadNesting = 16;

 private:
  String SecondsText(Int64 ATicks);
  double Frequency();

  TIntfPtr<INxProfilerOutputExportStatistics> fOwner;
  TIntfPtr<INxProfilerMathodCallData> fHashedData;
  Integer fNumberOfCalls = 0;
  Int64 fSpendTime = 0;
  Int64 fMinCall = -1;
  TIntfPtr<INxMethodData> fMinCallEnterMD, fMinCallExitMD;
  Int64 fMaxCall = 0;
  TIntfPtr<INxMethodData> fMaxCallEnterMD, fMaxCallExitMD;
  TIntfPtr<INxMethodsList> fChildrenCalls;
  Int64 fChildrenSpendTime = 0;
  TNxOutputGroupBy fGroupBy;
  String fDisplayMethod;
};
