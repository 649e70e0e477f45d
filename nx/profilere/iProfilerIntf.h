// The profiler's contract: the interfaces through which the profilers of the areas, the
// profiler extension, the data store, the outputs and the views talk to each other; the
// groupings and sort keys; the data-version rule of every persisted profiler record; the
// two exception classes; and the base of the profiling areas.
//
// Times are signed 64-bit counts of performance-counter ticks; they become seconds only
// for display (divided by the recorded frequency). Every persisted record begins with a
// one-byte data version; strings in profiler streams are a 32-bit byte count followed by
// UTF-8 (method data: a 32-bit count of UTF-16 code units and the code units).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

using TNxProfilerDataVersion = Byte;

enum TNxOutputGroupBy : Byte { ogbAreaClassMethod = 0, ogbAreaMethod = 1, ogbArea = 2 };

enum TNxSortField : Byte {
  sfUnknown = 0,
  sfMethod,
  sfWithChildren,
  sfWithoutChildren,
  sfNumberOfCalls,
  sfMinCall,
  sfMaxCall,
  sfAvgCall,
  sfThread
};

enum TNxSortOrder : Byte { soAscending = 0, soDescending = 1 };

// The sort state as one 16-bit value: the field in the low byte, the order in the high.
struct TNxMethodsSort {
  TNxSortField SortField = sfUnknown;
  TNxSortOrder SortOrder = soAscending;
  Word AsWord() const { return Word(SortField | (SortOrder << 8)); }
  static TNxMethodsSort FromWord(Word AValue) {
    return TNxMethodsSort{TNxSortField(AValue & 0xFF), TNxSortOrder(AValue >> 8)};
  }
};

NX_DECLARE_EXCEPTION(EProfiler, Exception);
NX_DECLARE_EXCEPTION(EProfilerDataVersion, EProfiler);

extern const char16_t* const SProfilerOwnerNotAssigned;     // "Owner není přiřazen."
extern const char16_t* const SProfilerCannotFindMethod;     // "Cannot find method!"
extern const char16_t* const SProfilerUnexpectedTag;        // "Profiler stream: Unexpected TransmitTag ..."
extern const char16_t* const SProfilerInconsistentData;     // "Dáta nie sú konzistentné." (marker)
extern const char16_t* const SProfilerDataVersion;          // "Dáta nie sú konzistentné." (version)
extern const char16_t* const SProfilerConsistencyError;     // "Profiling data consistency error."
extern const char16_t* const SProfilerNotProfileFile;       // "Zdá sa, že súbor %s neobsahuje ..."
extern const char16_t* const SProfilerAssertion;            // "Assertion failure"

// Current versions of the records written by the profiler.
constexpr TNxProfilerDataVersion cMethodDataVersion = 1;
constexpr TNxProfilerDataVersion cCallDataVersion = 2;
constexpr TNxProfilerDataVersion cMethodsListVersion = 1;
constexpr TNxProfilerDataVersion cMethodStatisticsVersion = 1;
constexpr TNxProfilerDataVersion cOutputStatisticsVersion = 2;

class CFxProfilerFunc {
 public:
  CFxProfilerFunc() = delete;
  // Quiet for 1 <= read <= current; else EProfilerDataVersion "Dáta nie sú konzistentné.".
  static void CheckDataVersion(TNxProfilerDataVersion AReadDataVersion, TNxProfilerDataVersion ACurrentDataVersion);

  // The little-endian pieces of the profiler's records. Reading raises the stream's read
  // error when the stream ends early; a text never makes the reader allocate more than
  // the bytes that are really there.
  static void WriteByte(TStream* AStream, Byte AValue);
  static void WriteInt32(TStream* AStream, Integer AValue);
  static void WriteInt64(TStream* AStream, Int64 AValue);
  static void WriteUTF8(TStream* AStream, const String& AText);
  static Byte ReadByte(TStream* AStream);
  static Integer ReadInt32(TStream* AStream);
  static Int64 ReadInt64(TStream* AStream);
  static String ReadUTF8(TStream* AStream);

  // Sums and differences of ticks and counts wrap around at the ends of their range, as
  // the recorded figures always have: a damaged event stream or profile file gives odd
  // numbers, never an overflow.
  static Int64 AddTicks(Int64 A, Int64 B) { return Int64(uint64_t(A) + uint64_t(B)); }
  static Int64 SubTicks(Int64 A, Int64 B) { return Int64(uint64_t(A) - uint64_t(B)); }
  static Integer AddCounts(Integer A, Integer B) { return Integer(uint32_t(A) + uint32_t(B)); }
};

class INxProfilerArea;
class INxProfilerDataStore;
class INxProfilerOutput;
class INxProfilerMathodCallData;
class INxMethodStatistics;
class INxStackRecord;

class INxProfilerACeController : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B29219B0-09C8-402B-85D2-80FC6904690C}");
  virtual TIntfPtr<INxProfilerDataStore> GetDataStore() = 0;
  virtual void SetDataStore(const TIntfPtr<INxProfilerDataStore>& ADataStore) = 0;
  virtual bool GetEnabled() = 0;
  virtual void RegisterArea(const TIntfPtr<INxProfilerArea>& AInstance) = 0;
  virtual TIntfPtr<INxProfilerArea> FindArea(const String& AArea) = 0;
  virtual Int64 GetFrequency() = 0;
  virtual void SetFrequency(Int64 AValue) = 0;
  virtual Int64 GetPerformanceCounter() = 0;
  // APerfCntr -1: the counter is read at that moment.
  virtual void EnterProc(const String& AArea, const String& AClass, const String& AMethod,
                         const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr) = 0;
  virtual void ExitProc(const String& AArea, const String& AClass, const String& AMethod,
                        const TIntfPtr<INxMethodData>& AMD, Int64 APerfCntr) = 0;
};

class INxProfilerInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DF66BA30-B98F-47BF-B457-27F8D050B781}");
  // EProfiler "Owner není přiřazen." without one.
  virtual TIntfPtr<INxProfilerACeController> GetController() = 0;
};

class INxProfilingHandler : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{65FEFD73-1671-41C8-A1AC-23ABE078AE0B}");
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void AddEnabledThread(Cardinal AThreadID) = 0;
  virtual void InitOutput(const TIntfPtr<INxProfilerOutput>& AOutput) = 0;
  virtual bool GetEnabled() = 0;
  virtual void ShowControlForm() = 0;
};

class INxExportStatistics : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C80E01A0-E4EE-4A2D-AE90-59FCDE4ECFA4}");
  virtual void ExportStatistics(const TIntfPtr<IInterface>& ADestination, TNxOutputGroupBy AGroupBy) = 0;
};

class INxProfilerDataStore : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{151BD8DB-9B1B-4E15-A597-41F5465CAB45}");
  virtual void WriteEnterProc(Cardinal AMethodID, Cardinal AThreadID, Int64 APerfCntr,
                              const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual void WriteExitProc(Cardinal AMethodID, Cardinal AThreadID, Int64 APerfCntr,
                             const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual Cardinal GetMethodID(const String& AArea, const String& AClass, const String& AMethod,
                               Cardinal AThreadID) = 0;
};

class INxProfilerDataStoreInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{34F0B7BE-33B7-4E14-BB29-8F1E3FFB8C56}");
  virtual void Initialize() = 0;
  virtual void PrepareStream() = 0;
  virtual void Clear() = 0;
};

class INxProfilerStream : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8AC5D86A-6C1D-4F02-B609-2BC4D12C96F8}");
  virtual void SaveToStream(TStream* AStream) = 0;
  virtual void LoadFromStream(TStream* AStream) = 0;
};

// One call identity: area, class, method and thread.
class INxProfilerMathodCallData : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{372BAB03-B18A-426F-9CFF-37B2F4E5A337}");
  virtual String GetArea() = 0;
  virtual String GetClass() = 0;
  virtual String GetMethod() = 0;
  virtual Cardinal GetThreadID() = 0;
  virtual Cardinal GetHash(TNxOutputGroupBy AGroupBy) = 0;
};

class INxProfilerOutput : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{77F3C1FD-7E08-432A-A7FC-8514B214A991}");
  virtual void Init(Int64 APerformanceFrequency) = 0;
  virtual Int64 GetPerformanceFrequency() = 0;
};

class INxProfilerOutputExport : public virtual INxProfilerOutput {
 public:
  NX_INTERFACE_GUID("{59730025-8DB9-4840-8928-8E1CCAD7CFFE}");
  virtual void ProcessEnterProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                                const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual void ProcessExitProc(const TIntfPtr<INxProfilerMathodCallData>& ACallData, Int64 APerfCntr,
                               const TIntfPtr<INxMethodData>& AMD, Cardinal AMethodID) = 0;
  virtual void ProcessEnd() = 0;
};

// An area helper: how the views show the calls of its area.
class INxProfilerArea : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6C3B555E-82C0-4DF4-82FE-E37F8048C8B2}");
  virtual String GetArea() = 0;
  virtual String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) = 0;
  virtual String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) = 0;
  virtual String GetFullAreaName() = 0;
  virtual void Initialize() = 0;
  // Colour values 0x00BBGGRR.
  virtual Integer GetFontColor() = 0;
  virtual Integer GetBackgroundColor() = 0;
};

// A sortable list of method statistics grouped by thread.
class INxMethodsList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{93BFE767-8466-4EA2-9000-E90F5966F707}");
  virtual Integer GetCount() = 0;
  virtual TIntfPtr<INxMethodStatistics> GetItem(Integer AIndex) = 0;
  virtual void SortBy(TNxSortField ASortField) = 0;
  virtual void SetSort(TNxMethodsSort ASort) = 0;
  virtual TNxMethodsSort GetSort() = 0;
  virtual void SetSelectKeys(Integer AIndex) = 0;
  virtual Integer GetSelectKeys() = 0;
  virtual TIntfPtr<INxStrings<Integer>> GetKeys() = 0;
};

class INxMethodsListInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ED582A1D-7C18-4F57-B1B3-9ED57A8AB5C3}");
  virtual void Add(const TIntfPtr<INxMethodStatistics>& AItem) = 0;
  virtual TIntfPtr<INxMethodStatistics> FindByHash(Cardinal AHash) = 0;
};

class INxMethodStatistics : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{74C46D71-5F98-4A8A-9D6B-2507B8A321C3}");
  virtual Cardinal GetHash() = 0;
  virtual String GetDisplayMethod() = 0;
  virtual Integer GetNumberOfCalls() = 0;
  virtual String GetNumberOfCallsText() = 0;
  virtual Int64 GetSpendTime() = 0;
  virtual String GetSpendTimeText() = 0;
  virtual Int64 GetSpendTimeWithoutChildren() = 0;
  virtual String GetSpendTimeWithoutChildrenText() = 0;
  virtual Int64 GetMinCall() = 0;
  virtual String GetMinCallText() = 0;
  virtual Int64 GetMaxCall() = 0;
  virtual String GetMaxCallText() = 0;
  virtual String GetAvgCallText() = 0;
  virtual TIntfPtr<INxMethodsList> GetChildrenCalls() = 0;
  virtual TIntfPtr<INxMethodsList> GetCallers() = 0;
  virtual TIntfPtr<INxProfilerMathodCallData> GetHashedData() = 0;
  virtual TIntfPtr<INxProfilerArea> GetArea() = 0;
  virtual TNxOutputGroupBy GetGroupBy() = 0;
};

class INxMethodStatisticsInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D645649D-C568-4F18-AD40-5207461AF997}");
  virtual void AddChildCall(const TIntfPtr<INxMethodStatistics>& AChild, Int64 ATime) = 0;
  virtual void AddChildStatistics(const TIntfPtr<INxMethodStatistics>& AChild, TNxOutputGroupBy AGroupBy) = 0;
  virtual void AddCall(Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD, const TIntfPtr<INxMethodData>& AExitMD) = 0;
  virtual void Merge(const TIntfPtr<INxMethodStatistics>& AStatistics) = 0;
  virtual void MergeChildren(const TIntfPtr<INxMethodStatistics>& AStatistics, TNxOutputGroupBy AGroupBy) = 0;
};

// One open call on a thread's stack.
class INxStackRecord : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1A3CBED5-871E-46DF-B851-9124516C2955}");
  virtual TIntfPtr<INxProfilerMathodCallData> GetHashedData() = 0;
  virtual Int64 GetPerfCntr() = 0;
  virtual TIntfPtr<INxMethodData> GetMD() = 0;
};

class INxProfilerOutputExportStatistics : public virtual INxProfilerOutputExport {
 public:
  NX_INTERFACE_GUID("{55524A40-75B8-4F8F-9507-8535E1CB0A8F}");
  virtual void EnsureMethodStatistics(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                      TNxOutputGroupBy AGroupBy) = 0;
  virtual void AddCall(const TIntfPtr<INxProfilerMathodCallData>& ACallData, TNxOutputGroupBy AGroupBy,
                       const TIntfPtr<INxStackRecord>& AParent, Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
                       const TIntfPtr<INxMethodData>& AExitMD) = 0;
  virtual void MergeStatistics(const TIntfPtr<INxMethodStatistics>& AStatistics, TNxOutputGroupBy AGroupBy) = 0;
  virtual TIntfPtr<INxMethodStatistics> NewMethodStatistics(const TIntfPtr<INxProfilerMathodCallData>& ACallData,
                                                            TNxOutputGroupBy AGroupBy) = 0;
};

// The profiling window as the profiler extension sees it (the profiling form of the
// controls, made through the factory InstallProfilerWindows gives; tests stand in for it).
class INxProfilerControlForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5B0F2C4E-7A61-4C1D-9E38-2F6D0B8A4C17}");
  virtual void InitializeForm() = 0;
  virtual void Show() = 0;
};

// The base of the area helpers: the area's code and readable name, the call's class and
// method texts unchanged, the system window-text colour on the system window colour.
class TNxProfilerArea : public TInterfaced<TInterfacedObject, INxProfilerArea> {
 public:
  // EAssertionFailed "Area is not defined." for an empty code.
  TNxProfilerArea(const String& AArea, const String& AFullAreaName);

  String GetArea() override { return fArea; }
  String GetFullAreaName() override { return fFullAreaName; }
  String GetClassCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override;
  String GetMethodCaption(const TIntfPtr<INxProfilerMathodCallData>& ACallData) override;
  Integer GetFontColor() override;
  Integer GetBackgroundColor() override;
  // Runs DoInitialize once.
  void Initialize() override;

 protected:
  virtual void DoInitialize() {}

 private:
  String fArea;
  bool fInitialized = false;
  String fFullAreaName;
};

// Wraps an object made with NxCreate as one of its interfaces.
template <class I, class T>
TIntfPtr<I> ProfilerIntf(T* AObject) {
  return TIntfPtr<I>(static_cast<I*>(AObject));
}
