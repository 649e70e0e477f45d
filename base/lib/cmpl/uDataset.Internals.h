// What the source files of the dataset unit share among themselves: small helpers (the
// unit's texts are declared in uDataset.h and defined in uDataset.cpp). Not for use
// outside the unit; its users include uDataset.h.
#pragma once

#include "base/lib/cmpl/uDataset.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"

namespace NxDataSetInternals {

constexpr Integer cNxErrValueChangeNotAllowed = 1531;
constexpr const char16_t* cCrLf = u"\r\n";

inline bool IsDateType(TFieldType AType) { return AType == ftDate || AType == ftTime || AType == ftDateTime; }

// A date, time or date-time value in native form, normalised in place (day 1 at the
// least, no negative time).
inline void NormaliseDateTime(TFieldType AType, void* ANative) {
  TimeStampToNative(AType, NativeToTimeStamp(AType, ANative), ANative);
}

// Memo and raw parameters carry blobs.
inline TNxCustomMemoParameter* AsMemo(TNxParameter* AParam) { return dynamic_cast<TNxCustomMemoParameter*>(AParam); }
inline TNxRawParameter* AsRaw(TNxParameter* AParam) { return dynamic_cast<TNxRawParameter*>(AParam); }

inline TNxCustomLog* DataSetLog() { return FindModuleLog(u"DataSet"); }

[[noreturn]] inline void SilentAbort() { throw EAbort(u"Operation aborted"); }

template <class I>
TIntfPtr<I> FacetOf(const TIntfPtr<INxBusinessObject>& AObject) {
  TIntfPtr<I> r = IntfCast<I>(AObject);
  if (!r) RaiseIntfCastError();
  return r;
}

}  // namespace NxDataSetInternals

using namespace NxDataSetConsts;
using namespace NxDataSetInternals;
