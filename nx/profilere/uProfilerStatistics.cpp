/*
 * Gathers what a replay learns about one method under one grouping and turns it into figures and
 * texts. AddCall books a closed call on the entry itself, while AddChildCall books it on the
 * caller's separate record of the callee. Merge, AddChildStatistics and MergeChildren fold
 * finished entries into a coarser grouping. Entries are matched by the hash of their call data for
 * a grouping, and missing children are made by the owner, so adding works only until Dispose drops
 * that owner. Saving and loading walk the same fields in the same order.
 */
#include "nx/profilere/uProfilerStatistics.h"

#include "nx/profilere/uProfilerMethods.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"

namespace {

const char16_t* const cTimeFormat = u"#,##0.000000";

// The nesting of the statistics records being read on this thread.
thread_local int tLoadNesting = 0;

// The caller keeps the returned scope in a variable while it reads a record, because the children
// read inside that time have to count as one level deeper.
TNestingScope<int> LoadDeeper() {
  return TNestingScope<int>(tLoadNesting, TNxMethodStatistics::cMaxLoadNesting,
                            [] { return EProfilerDataVersion(SProfilerDataVersion); });
}

}  // namespace

TNxMethodStatistics::TNxMethodStatistics(const TIntfPtr<INxProfilerOutput>& AOwner,
                                         const TIntfPtr<INxProfilerMathodCallData>& AMathodCallData,
                                         TNxOutputGroupBy AGroupBy)
    : fGroupBy(AGroupBy) {
  // The owner is tested before the cast, so a missing one is reported as an assertion.
  NX_ASSERT(AOwner, SProfilerAssertion);
  fOwner = IntfCast<INxProfilerOutputExportStatistics>(AOwner);
  fHashedData = AMathodCallData;
  fChildrenCalls = TNxMethodsCollection::New(TIntfPtr<INxProfilerOutput>(fOwner), true);
}

TNxMethodStatistics::~TNxMethodStatistics() {
  try {
    Dispose();
  } catch (...) {
    // A destructor cannot pass the failure of the children's clean-up on.
  }
}

Cardinal TNxMethodStatistics::GetHash() { return fHashedData->GetHash(fGroupBy); }

String TNxMethodStatistics::GetDisplayMethod() {
  if (!fDisplayMethod.empty()) return fDisplayMethod;
  try {
    TIntfPtr<INxProfilerArea> area = GetArea();
    switch (fGroupBy) {
      case ogbAreaClassMethod:
        fDisplayMethod =
            area->GetArea() + u"." + area->GetClassCaption(fHashedData) + u"." + area->GetMethodCaption(fHashedData);
        break;
      case ogbAreaMethod:
        fDisplayMethod = area->GetArea() + u"." + area->GetFullAreaName() + u"." + area->GetMethodCaption(fHashedData);
        break;
      case ogbArea:
        fDisplayMethod = area->GetArea() + u"." + area->GetFullAreaName();
        break;
      default:
        NX_ASSERT(false, SProfilerAssertion);
    }
  } catch (const std::exception& e) {
    fDisplayMethod = ExceptionMessageOf(e);
  }
  return fDisplayMethod;
}

double TNxMethodStatistics::Frequency() { return double(fOwner ? fOwner->GetPerformanceFrequency() : 0); }

// Counter ticks become seconds by dividing by the owner's frequency: 2,500,000 ticks at 10,000,000
// per second are 0.25 seconds.
String TNxMethodStatistics::SecondsText(Int64 ATicks) {
  return ZUDFloat::FormatFloat(cTimeFormat, double(ATicks) / Frequency());
}

String TNxMethodStatistics::GetNumberOfCallsText() { return ZUDFloat::FormatFloat(u"#,##0", double(fNumberOfCalls)); }
String TNxMethodStatistics::GetSpendTimeText() { return SecondsText(fSpendTime); }
String TNxMethodStatistics::GetSpendTimeWithoutChildrenText() { return SecondsText(GetSpendTimeWithoutChildren()); }
String TNxMethodStatistics::GetMinCallText() { return SecondsText(fMinCall); }
String TNxMethodStatistics::GetMaxCallText() { return SecondsText(fMaxCall); }

String TNxMethodStatistics::GetAvgCallText() {
  return ZUDFloat::FormatFloat(cTimeFormat, double(fSpendTime) / Frequency() / double(fNumberOfCalls));
}

// Callers are not stored anywhere: every entry of the owner is asked whether its children hold
// this entry's hash, at the cost of one lookup per entry. A method whose own children hold its
// hash is listed as its own caller.
TIntfPtr<INxMethodsList> TNxMethodStatistics::GetCallers() {
  TIntfPtr<INxMethodsList> result = TNxMethodsCollection::New(TIntfPtr<INxProfilerOutput>(fOwner), false);
  TIntfPtr<INxMethodsListInternals> add = IntfCast<INxMethodsListInternals>(result);
  TIntfPtr<INxMethodsList> all = IntfCast<INxMethodsList>(fOwner);
  const Cardinal hash = GetHash();
  for (Integer i = 0, n = all->GetCount(); i < n; ++i) {
    TIntfPtr<INxMethodStatistics> e = all->GetItem(i);
    if (IntfCast<INxMethodsListInternals>(e->GetChildrenCalls())->FindByHash(hash)) add->Add(e);
  }
  return result;
}

TIntfPtr<INxProfilerArea> TNxMethodStatistics::GetArea() {
  TIntfPtr<INxApplicationContext> context = IntfCast<INxAppContext>(fOwner)->GetAppContext();
  TIntfPtr<INxProfilerACeController> controller = IntfCast<INxProfilerACeController>(GetExtension<INxProfilerACe>(context));
  return controller->FindArea(fHashedData->GetArea());
}

// A shortest time of -1 means that no call was booked yet, so the first call replaces it whatever
// its length. Calls of 5, 3 and 9 ticks leave a total of 17, shortest 3 and longest 9. Both
// comparisons are strict, so among equal times the method data of the earlier call stays.
void TNxMethodStatistics::AddCall(Int64 ATime, const TIntfPtr<INxMethodData>& AEnterMD,
                                  const TIntfPtr<INxMethodData>& AExitMD) {
  fNumberOfCalls = CFxProfilerFunc::AddCounts(fNumberOfCalls, 1);
  fSpendTime = CFxProfilerFunc::AddTicks(fSpendTime, ATime);
  if (fMinCall == -1 || (ATime < fMinCall && fMinCall >= 0)) {
    fMinCall = ATime;
    fMinCallEnterMD = AEnterMD;
    fMinCallExitMD = AExitMD;
  }
  if (ATime > fMaxCall) {
    fMaxCall = ATime;
    fMaxCallEnterMD = AEnterMD;
    fMaxCallExitMD = AExitMD;
  }
}

// The child found or made here counts only the calls made from this entry, whereas AChild is just
// the source of its key. The time also goes into the children's sum, which
// GetSpendTimeWithoutChildren subtracts: 100 ticks with children of 30 and 20 leave 50.
void TNxMethodStatistics::AddChildCall(const TIntfPtr<INxMethodStatistics>& AChild, Int64 ATime) {
  NX_ASSERT(AChild, SProfilerAssertion);
  TIntfPtr<INxMethodsListInternals> children = IntfCast<INxMethodsListInternals>(fChildrenCalls);
  TIntfPtr<INxMethodStatistics> child = children->FindByHash(AChild->GetHash());
  if (!child) {
    child = fOwner->NewMethodStatistics(AChild->GetHashedData(), AChild->GetGroupBy());
    children->Add(child);
  }
  fChildrenSpendTime = CFxProfilerFunc::AddTicks(fChildrenSpendTime, ATime);
  IntfCast<INxMethodStatisticsInternals>(child)->AddCall(ATime, nullptr, nullptr);
}

// Takes over the totals and extremes only. The children and their time come through MergeChildren,
// so regrouping an entry completely needs both calls, and the enter and exit data of the extreme
// calls are not carried over.
void TNxMethodStatistics::Merge(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  NX_ASSERT(AStatistics, SProfilerAssertion);
  fNumberOfCalls = CFxProfilerFunc::AddCounts(fNumberOfCalls, AStatistics->GetNumberOfCalls());
  fSpendTime = CFxProfilerFunc::AddTicks(fSpendTime, AStatistics->GetSpendTime());
  // An entry without calls (shortest -1) has no shortest call to give.
  const Int64 minCall = AStatistics->GetMinCall();
  if (minCall != -1 && (fMinCall == -1 || (minCall < fMinCall && fMinCall >= 0))) fMinCall = minCall;
  if (AStatistics->GetMaxCall() > fMaxCall) fMaxCall = AStatistics->GetMaxCall();
}

// The hash is taken for AGroupBy and not for the child's own grouping, so children that were apart
// can meet: two with 30 and 20 ticks and the same area hash become one with 50.
void TNxMethodStatistics::AddChildStatistics(const TIntfPtr<INxMethodStatistics>& AChild, TNxOutputGroupBy AGroupBy) {
  NX_ASSERT(AChild, SProfilerAssertion);
  TIntfPtr<INxMethodsListInternals> children = IntfCast<INxMethodsListInternals>(fChildrenCalls);
  TIntfPtr<INxMethodStatistics> child = children->FindByHash(AChild->GetHashedData()->GetHash(AGroupBy));
  if (!child) {
    child = fOwner->NewMethodStatistics(AChild->GetHashedData(), AGroupBy);
    children->Add(child);
  }
  fChildrenSpendTime = CFxProfilerFunc::AddTicks(fChildrenSpendTime, AChild->GetSpendTime());
  IntfCast<INxMethodStatisticsInternals>(child)->Merge(AChild);
}

void TNxMethodStatistics::MergeChildren(const TIntfPtr<INxMethodStatistics>& AStatistics, TNxOutputGroupBy AGroupBy) {
  NX_ASSERT(AStatistics, SProfilerAssertion);
  TIntfPtr<INxMethodsList> children = AStatistics->GetChildrenCalls();
  for (Integer i = 0, n = children->GetCount(); i < n; ++i) AddChildStatistics(children->GetItem(i), AGroupBy);
}

// The order of these writes is the record format, and LoadFromStream has to change together with
// it. The enter and exit data of the shortest and longest call are not part of the record.
void TNxMethodStatistics::SaveToStream(TStream* AStream) {
  CFxProfilerFunc::WriteByte(AStream, cMethodStatisticsVersion);
  IntfCast<INxProfilerStream>(fHashedData)->SaveToStream(AStream);
  CFxProfilerFunc::WriteInt32(AStream, fNumberOfCalls);
  CFxProfilerFunc::WriteInt64(AStream, fSpendTime);
  CFxProfilerFunc::WriteInt64(AStream, fMinCall);
  CFxProfilerFunc::WriteInt64(AStream, fMaxCall);
  IntfCast<INxProfilerStream>(fChildrenCalls)->SaveToStream(AStream);
  CFxProfilerFunc::WriteInt64(AStream, fChildrenSpendTime);
  CFxProfilerFunc::WriteByte(AStream, fGroupBy);
}

void TNxMethodStatistics::LoadFromStream(TStream* AStream) {
  const auto nesting = LoadDeeper();
  CFxProfilerFunc::CheckDataVersion(CFxProfilerFunc::ReadByte(AStream), cMethodStatisticsVersion);
  // The call data object is filled in place, so it must exist before loading. The hash depends on
  // it and on the grouping read near the end, so it is valid only once the whole record is read.
  IntfCast<INxProfilerStream>(fHashedData)->LoadFromStream(AStream);
  fNumberOfCalls = CFxProfilerFunc::ReadInt32(AStream);
  fSpendTime = CFxProfilerFunc::ReadInt64(AStream);
  fMinCall = CFxProfilerFunc::ReadInt64(AStream);
  fMaxCall = CFxProfilerFunc::ReadInt64(AStream);
  IntfCast<INxProfilerStream>(fChildrenCalls)->LoadFromStream(AStream);
  fChildrenSpendTime = CFxProfilerFunc::ReadInt64(AStream);
  fGroupBy = TNxOutputGroupBy(CFxProfilerFunc::ReadByte(AStream));
  // A name built earlier belongs to the former call data and grouping.
  fDisplayMethod.clear();
}

// The owner's list holds entries that point back to the owner, and clearing the pointer breaks
// that circle. The destructor calls this again after an explicit Dispose, so it has to work with
// fields that are already nil.
void TNxMethodStatistics::Dispose() {
  fOwner = nullptr;
  if (auto children = Supports<INxDisposable>(fChildrenCalls)) children->Dispose();
  fChildrenCalls = nullptr;
}
