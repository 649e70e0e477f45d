// The profiler as profiled code sees it: the profiler of an area (`INxProfiler`), the
// data attached to one call event (`INxMethodData`), the objects that take or carry a
// profiler, and the profiler's application-context extension that hands out one
// profiler per area (`INxProfilerACe`). Declared with the runtime because profiled code
// of every layer holds them; the profiler itself (nx/profilere) implements them.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Types.h"

#include <vector>

// One tagged value given to NewMethodData: a kind number of the platform's tagged-value
// arrays and the value of that kind. The profiler turns kinds 0, 1, 2, 4, 6, 11, 16 and
// 17 into text; any other kind is a programming error.
struct TNxVarRec {
  enum : Byte {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17
  };
  Byte VType = vtInteger;
  Int64 VInt = 0;          // vtInteger, vtBoolean (0 or 1), vtInt64
  double VFloat = 0;       // vtExtended, vtCurrency
  AnsiString VAnsi;        // vtChar (one character), vtString, vtPChar, vtAnsiString
  String VText;            // vtUnicodeString, vtWideString, vtWideChar, vtPWideChar

  static TNxVarRec Int(Integer AValue) { return Make(vtInteger, AValue); }
  static TNxVarRec Bool(bool AValue) { return Make(vtBoolean, AValue ? 1 : 0); }
  static TNxVarRec Int64Value(Int64 AValue) { return Make(vtInt64, AValue); }
  static TNxVarRec Char(char AValue) {
    TNxVarRec r = Make(vtChar, 0);
    r.VAnsi = AnsiString(1, AValue);
    return r;
  }
  static TNxVarRec Ansi(Byte AKind, const AnsiString& AValue) {
    TNxVarRec r = Make(AKind, 0);
    r.VAnsi = AValue;
    return r;
  }
  static TNxVarRec Text(const String& AValue) {
    TNxVarRec r = Make(vtUnicodeString, 0);
    r.VText = AValue;
    return r;
  }
  static TNxVarRec Float(double AValue) {
    TNxVarRec r = Make(vtExtended, 0);
    r.VFloat = AValue;
    return r;
  }

 private:
  static TNxVarRec Make(Byte AKind, Int64 AValue) {
    TNxVarRec r;
    r.VType = AKind;
    r.VInt = AValue;
    return r;
  }
};

// Ordered name and value texts attached to one call event.
class INxMethodData : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DC88263E-C21D-4A81-A95E-A994BDC3FF73}");
  // Every pair as "name=value", each line ended by CR LF.
  virtual String GetText() = 0;
  virtual Integer GetCount() = 0;
  virtual String GetName(Integer AIndex) = 0;
  virtual String GetValue(Integer AIndex) = 0;
};

// The identity of the object that owns the profilers (the profiler extension).
class INxProfilerOwner : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2025BC01-3782-4372-A911-32CD4D71D4D1}");
};

// The entry of one profiled area, held by profiled code: EnterProc before the measured
// work, ExitProc after it (in a finally block). Cheap while profiling is off.
class INxProfiler : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C489E5B9-EAE5-40B1-BF6B-9AF76CFF779B}");
  virtual void EnterProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  // A method known by number is recorded as its decimal text.
  virtual void EnterProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual void ExitProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual void ExitProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  // Whether profiling is switched on at all (the thread filter is not applied).
  virtual bool GetEnabled() = 0;
  virtual String GetArea() = 0;
  // Method data from parallel lists of names and values; nil when ANames is empty.
  virtual TIntfPtr<INxMethodData> NewMethodData(const std::vector<String>& ANames,
                                                const std::vector<TNxVarRec>& AParams) = 0;
  virtual TIntfPtr<INxProfilerOwner> GetOwner() = 0;
};

// Objects that accept a profiler: it comes with the packed class id.
class INxProfilerInjection2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AD1D6279-EBD6-4E1D-8043-9C69422C68E0}");
  virtual void SetProfiler2(const TIntfPtr<INxProfiler>& AValue, const String& APackedClsid) = 0;
};

// Objects that carry a profiler.
class INxProfilerProperty : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7603B6F6-9026-458D-B74E-D895F7412C40}");
  virtual TIntfPtr<INxProfiler> GetProfiler() = 0;
  virtual void SetProfiler(const TIntfPtr<INxProfiler>& AValue) = 0;
};

// The profiler's application-context extension as profiled code sees it: one profiler
// per area, made on first request and the same object afterwards.
class INxProfilerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{E242E6ED-A734-40A8-865A-AFD2DEFF55AF}");
  virtual TIntfPtr<INxProfiler> GetBOProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetPSAProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetSCRProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetTCPProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetRollProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetPCHProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetSRVProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetALAProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetSITEProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetSGProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetEProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetUFProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetStoreClosingProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetRestoreConnectionProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetUpdateConnectionProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetFrameProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetShellProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetCRPProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetSCMProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetUserInteractionProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetAutoServerTaskProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetServiceManagerProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetCPNTProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetDataSetProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetDataProtectionProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetDynamicSQLProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetCacheProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetWebAPIProfiler() = 0;
  virtual TIntfPtr<INxProfiler> GetBackendProfiler() = 0;
};

// The profiler of the exception area, for the exception hooks, which run without an
// application context: set by the profiler extension when it gets its data store,
// cleared when it is finalised. Nil while there is none. Any thread may read it.
TIntfPtr<INxProfiler> ExceptionProfiler();
void SetExceptionProfiler(const TIntfPtr<INxProfiler>& AValue);
