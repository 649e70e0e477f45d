// Fuzz target for the profile file reader (".ap"): the input is the file. A file that
// reads writes bytes that read again and write the same bytes; any other file fails
// with the reader's errors, never more.
#include <cstddef>
#include <cstdint>

#include "nx/profilere/uProfilerOutput.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

// Initialises the outputs as the profiler extension would, without a context.
class THandler : public TInterfaced<TInterfacedObject, INxProfilingHandler> {
 public:
  void Start() override {}
  void Stop() override {}
  void AddEnabledThread(Cardinal) override {}
  void InitOutput(const TIntfPtr<INxProfilerOutput>& AOutput) override { AOutput->Init(1000000000); }
  bool GetEnabled() override { return false; }
  void ShowControlForm() override {}
};

std::string Written(const TNxProfileOutputs& AOutputs) {
  TMemoryStream m;
  CFxProfilerOutputStatistic::WriteProfile(&m, AOutputs);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

bool Read(const TIntfPtr<INxProfilingHandler>& AHandler, const void* AData, size_t ASize, TNxProfileOutputs& AOut) {
  TMemoryStream m;
  if (ASize > 0) m.WriteBuffer(AData, NativeInt(ASize));
  m.SetPosition(0);
  try {
    AOut = CFxProfilerOutputStatistic::ReadProfile(AHandler, &m, u"fuzz.ap");
    return true;
  } catch (const Exception&) {
    return false;  // the reader's refusal
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntfPtr<INxProfilingHandler> handler(NxCreate<THandler>());
  TNxProfileOutputs first;
  if (!Read(handler, data, size, first)) return 0;
  const std::string once = Written(first);
  CFxProfilerOutputStatistic::DisposeOutputs(first);
  TNxProfileOutputs second;
  Check(Read(handler, once.data(), once.size(), second), "a written profile reads again");
  const std::string twice = Written(second);
  CFxProfilerOutputStatistic::DisposeOutputs(second);
  Check(once == twice, "a profile writes the same bytes after reading them back");
  return 0;
}
