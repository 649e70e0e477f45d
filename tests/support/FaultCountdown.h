// The countdown over the file-system seam: the operation runs again and again with its
// 1st, 2nd, 3rd, ... counted call failing, until a run goes through without a failure.
#pragma once

#include "platform/files/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>

namespace nx_test {

struct TCountdownResult {
  unsigned Points = 0;        // failure points tried (runs in which a call failed)
  unsigned CleanCalls = 0;    // counted calls of the run that went through
  bool Completed = false;     // a run without a failure was reached
};

// Runs aOperation with the Nth counted call failing with aErrno (every call from the Nth
// when aEveryAfter), for N = 1, 1 + aStride, ... up to aMaxPoints failure points; after
// every failing run aCheck(N) tells what was left. Stops at the first run in which no
// call failed. With aChangesOnly false every call through the seam counts (seeks and
// existence checks too).
inline TCountdownResult CountdownFaults(int aErrno, const std::function<void()>& aOperation,
                                        const std::function<void(unsigned)>& aCheck, bool aEveryAfter = false,
                                        unsigned aStride = 1, unsigned aMaxPoints = 400,
                                        bool aChangesOnly = true) {
  TCountdownResult result;
  for (unsigned n = 1; result.Points < aMaxPoints; n += aStride) {
    unsigned failures = 0, calls = 0;
    {
      TFileFaultInjector fault(n, aErrno, aEveryAfter, aChangesOnly);
      aOperation();
      failures = fault.Failures();
      calls = fault.Calls();
    }
    if (failures == 0) {
      result.CleanCalls = calls;
      result.Completed = true;
      break;
    }
    ++result.Points;
    SCOPED_TRACE(testing::Message() << "call " << n << " failing");
    aCheck(n);
  }
  EXPECT_TRUE(result.Completed) << "no run went through within " << aMaxPoints << " failure points";
  return result;
}

// The names in a folder, hidden ones too.
inline std::set<std::string> NamesIn(const std::filesystem::path& aFolder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(aFolder)) names.insert(e.path().filename().string());
  return names;
}

// The countdown over a save that replaces aFile, which holds aOld before every run, by
// aNew: with each errno, once and from the Nth call on, after every failure the file holds
// aOld or aNew and nothing else is in its folder (only when every call from the Nth on
// fails may a temporary file stay whose removal failed too); the run without a failure
// leaves aNew alone in the folder. A save that raises is a failure it reports. Returns the
// failure points tried over all runs.
inline unsigned CountdownSave(const std::filesystem::path& aFile, const std::string& aOld, const std::string& aNew,
                              const std::function<void()>& aSave,
                              std::initializer_list<int> aErrors = {ENOSPC, EIO, EACCES}) {
  const std::filesystem::path folder = aFile.parent_path();
  const std::string name = aFile.filename().string();
  auto reset = [&] {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FILE* f = std::fopen(aFile.c_str(), "wb");
    std::fwrite(aOld.data(), 1, aOld.size(), f);
    std::fclose(f);
  };
  unsigned points = 0;
  for (int err : aErrors) {
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "errno " << err << (everyAfter ? " from the Nth on" : " once"));
      reset();
      bool raised = false;
      auto result = CountdownFaults(
          err,
          [&] {
            raised = false;
            try {
              aSave();
            } catch (const std::exception&) {
              raised = true;
            }
          },
          [&](unsigned) {
            const std::string now = ReadFile(aFile);
            EXPECT_TRUE(now == aOld || now == aNew) << "a part of " << now.size() << " bytes";
            if (!raised) {
              EXPECT_EQ(aNew, now) << "a failure reported as success";
            }
            for (const std::string& n : NamesIn(folder)) {
              if (n != name) {
                EXPECT_TRUE(everyAfter && n[0] == '.') << "left behind: " << n;
              }
            }
            reset();
          },
          everyAfter);
      EXPECT_FALSE(raised);
      EXPECT_EQ(aNew, ReadFile(aFile));
      EXPECT_EQ(std::set<std::string>{name}, NamesIn(folder));
      points += result.Points;
    }
  }
  return points;
}

}  // namespace nx_test
