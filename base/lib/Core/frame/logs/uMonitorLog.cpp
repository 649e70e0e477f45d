/*
 * Keeps recent log text in memory, in one ring per thread. A writer gets its ring from the list
 * and logs into it, while a reader asks the list by thread id. The list's lock guards membership
 * and the default limit, each ring's lock its entries; where both are held, the list's is taken
 * first.
 */
#include "base/lib/Core/frame/logs/uMonitorLog.h"

#include "platform/os/Threads.h"

#include <atomic>

namespace {
constexpr char16_t kSeparator = char16_t(7);
std::atomic<TNxMonitorList*> gMonitorList{nullptr};
}  // namespace

void TNxMonitor::LogIt(const String& AMsg) {
  std::lock_guard<std::mutex> g(fLock);
  // With a limit of 2, a third entry pushes out the first; a limit of 0 keeps nothing.
  fLogs.push_back(TNxMonitorLogRec{AMsg});
  while (!fLogs.empty() && Integer(fLogs.size()) > fMaxLogCount) fLogs.pop_front();
}

void TNxMonitor::Clear() {
  std::lock_guard<std::mutex> g(fLock);
  while (!fLogs.empty()) fLogs.pop_back();
}

String TNxMonitor::Summary() {
  std::lock_guard<std::mutex> g(fLock);
  String r;
  for (const auto& rec : fLogs) r += rec.fLog;
  r += kSeparator;
  return r;
}

void TNxMonitor::SetMaxLogCount(Integer AValue) {
  std::lock_guard<std::mutex> g(fLock);
  if (AValue >= 0 && AValue != fMaxLogCount) fMaxLogCount = AValue;
}

Integer TNxMonitor::Count() {
  std::lock_guard<std::mutex> g(fLock);
  return Integer(fLogs.size());
}

TNxMonitorList::~TNxMonitorList() {
  std::unique_lock<std::shared_mutex> g(fSynchro);
  fList.clear();
}

TNxMonitor* TNxMonitorList::Get() {
  Cardinal id = nx_os::CurrentThreadId();
  {
    std::shared_lock<std::shared_mutex> g(fSynchro);
    for (const auto& m : fList)
      if (m->fThreadID == id) return m.get();
  }
  // No second search is needed after switching locks, since only the calling thread adds a ring
  // under its own id.
  std::unique_lock<std::shared_mutex> g(fSynchro);
  auto ring = std::make_unique<TNxMonitor>(fMaxLogCount);
  ring->fThreadID = id;
  fList.push_back(std::move(ring));
  // Growth of the vector moves only the owning pointers, so this address holds until Remove or the
  // list's destructor.
  return fList.back().get();
}

String TNxMonitorList::Summary(Cardinal AThreadID) {
  std::shared_lock<std::shared_mutex> g(fSynchro);
  for (const auto& m : fList)
    if (m->fThreadID == AThreadID) return m->Summary();
  return String(3, kSeparator);
}

void TNxMonitorList::Remove() {
  Cardinal id = nx_os::CurrentThreadId();
  std::unique_lock<std::shared_mutex> g(fSynchro);
  for (auto it = fList.begin(); it != fList.end(); ++it)
    if ((*it)->fThreadID == id) {
      fList.erase(it);
      return;
    }
}

Integer TNxMonitorList::GetMaxLogCount() {
  std::shared_lock<std::shared_mutex> g(fSynchro);
  return fMaxLogCount;
}

void TNxMonitorList::SetMaxLogCount(Integer AValue) {
  std::unique_lock<std::shared_mutex> g(fSynchro);
  fMaxLogCount = AValue;
  for (const auto& m : fList) m->SetMaxLogCount(AValue);
}

TNxMonitorList* MonitorList() { return gMonitorList.load(); }

void MonitorLogUnitInitialization() {
  if (!gMonitorList.load()) gMonitorList.store(new TNxMonitorList(50));
}

// Exchanging first makes a repeated finalization delete nil, which does nothing.
void MonitorLogUnitFinalization() { delete gMonitorList.exchange(nullptr); }
