// The in-memory target of the logs: one bounded ring of recent entries per thread.
// TNxMonitorList holds the rings (one process-wide instance, MonitorList()); each
// TNxMonitor is written only by its own thread and read by Summary from any thread
// under the ring's own lock.
#pragma once

#include "platform/runtime/Interfaces.h"

#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

struct TNxMonitorLogRec {
  String fLog;
};

class TNxMonitor : public TObject {
 public:
  explicit TNxMonitor(Integer AMaxLogCount) : fMaxLogCount(AMaxLogCount) {}
  ~TNxMonitor() override { Clear(); }

  // Appends an entry, then drops the oldest while more than MaxLogCount are kept.
  void LogIt(const String& AMsg);
  void Clear();
  // The entries oldest first, followed by one character of code 7.
  String Summary();
  // Ignored when negative; the ring is trimmed at its next LogIt.
  void SetMaxLogCount(Integer AValue);
  Integer Count();

  Cardinal fThreadID = 0;

 private:
  std::mutex fLock;
  Integer fMaxLogCount;
  std::deque<TNxMonitorLogRec> fLogs;
};

class TNxMonitorList : public TObject {
 public:
  explicit TNxMonitorList(Integer AMaxLogCount) : fMaxLogCount(AMaxLogCount) {}
  ~TNxMonitorList() override;

  // The calling thread's ring, made on first use.
  TNxMonitor* Get();
  // The ring of the given thread as text; three characters of code 7 when it has none.
  String Summary(Cardinal AThreadID);
  // Frees the calling thread's ring.
  void Remove();
  Integer GetMaxLogCount();
  // Stores the value and passes it to every ring.
  void SetMaxLogCount(Integer AValue);

 private:
  std::shared_mutex fSynchro;
  std::vector<std::unique_ptr<TNxMonitor>> fList;
  Integer fMaxLogCount;
};

// The process-wide list (ring size 50 at start); nil outside the unit's lifetime.
TNxMonitorList* MonitorList();
void MonitorLogUnitInitialization();
void MonitorLogUnitFinalization();
