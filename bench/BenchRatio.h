// The closing line of a benchmark that compares our code with a library doing the same
// work: a console reporter that keeps each benchmark's adjusted real time, keyed by the
// benchmark function's name, and the line with the time ratio of two of them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TimeRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) fTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  // Prints "ratio <label>: time <ours/theirs>"; false when either did not run.
  bool PrintRatio(const std::string& ours, const std::string& theirs, const std::string& label) const {
    auto o = fTimes.find(ours);
    auto t = fTimes.find(theirs);
    if (o == fTimes.end() || t == fTimes.end() || t->second <= 0) return false;
    std::printf("ratio %s: time %.2f\n", label.c_str(), o->second / t->second);
    return true;
  }

 private:
  std::map<std::string, double> fTimes;
};
