// Takes the lines of the failures that cannot be raised (ReportUnraisedFailure) for as
// long as it lives, instead of the reporter installed before it.
#pragma once

#include "platform/os/DebugOutput.h"

#include <vector>

namespace nx_test {

class TFailureReports {
 public:
  TFailureReports() : fPrevious(SetUnraisedFailureReporter(Take)) { Taken().clear(); }
  ~TFailureReports() { SetUnraisedFailureReporter(fPrevious); }
  TFailureReports(const TFailureReports&) = delete;
  TFailureReports& operator=(const TFailureReports&) = delete;

  // The lines reported so far, in order.
  const std::vector<String>& Lines() const { return Taken(); }

 private:
  static std::vector<String>& Taken() {
    static std::vector<String> lines;
    return lines;
  }
  static bool Take(const String& ALine) {
    Taken().push_back(ALine);
    return true;
  }
  TUnraisedFailureReporter fPrevious;
};

}  // namespace nx_test
