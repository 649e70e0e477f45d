// Method statistics, the methods lists, the stack and statistics outputs, regrouping
// and the profile file.
#include "ProfilerTestSupport.h"

#include "nx/profilere/uProfilerStatistics.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

using namespace nx_profiler_test;

namespace {

TIntfPtr<INxProfilerMathodCallData> Call(const String& AArea, const String& AClass, const String& AMethod,
                                         Cardinal AThread = 1) {
  return TNxProfilerMathodCallData::New(AArea, AClass, AMethod, AThread);
}

// One closed call of a method, replayed into an output.
void Replay(const TOutputGuard& AOut, const std::vector<std::tuple<bool, TIntfPtr<INxProfilerMathodCallData>, Int64>>& AEvents,
            bool AEnd = true) {
  auto exp = IntfCast<INxProfilerOutputExport>(AOut.Output);
  for (const auto& [enter, call, counter] : AEvents) {
    if (enter)
      exp->ProcessEnterProc(call, counter, nullptr);
    else
      exp->ProcessExitProc(call, counter, nullptr, 0);
  }
  if (AEnd) exp->ProcessEnd();
}

TIntfPtr<INxMethodStatistics> Find(const TOutputGuard& AOut, const TIntfPtr<INxProfilerMathodCallData>& ACall,
                                   TNxOutputGroupBy AGroupBy = ogbAreaClassMethod) {
  return IntfCast<INxMethodsListInternals>(AOut.Output)->FindByHash(ACall->GetHash(AGroupBy));
}

std::vector<uint8_t> Bytes(TMemoryStream& AStream) {
  const auto* p = static_cast<const uint8_t*>(AStream.Memory());
  return std::vector<uint8_t>(p, p + AStream.Size());
}

std::vector<String> Names(const TIntfPtr<INxMethodsList>& AList) {
  std::vector<String> names;
  for (Integer i = 0; i < AList->GetCount(); ++i) names.push_back(AList->GetItem(i)->GetHashedData()->GetMethod());
  return names;
}

}  // namespace

TEST(ProfilerCallData, HashesRecordsAndVersions) {
  auto a = Call(u"BO", u"Cls", u"M", 7);
  auto b = Call(u"BO", u"Other", u"N", 7);
  EXPECT_EQ(a->GetHash(ogbArea), b->GetHash(ogbArea));
  EXPECT_NE(a->GetHash(ogbAreaMethod), b->GetHash(ogbAreaMethod));
  EXPECT_NE(a->GetHash(ogbArea), Call(u"BO", u"Cls", u"M", 8)->GetHash(ogbArea));
  EXPECT_THROW(a->GetHash(TNxOutputGroupBy(5)), EAssertionFailed);

  TMemoryStream m;
  IntfCast<INxProfilerStream>(a)->SaveToStream(&m);
  EXPECT_EQ(Bytes(m), (std::vector<uint8_t>{2, 2, 0, 0, 0, 'B', 'O', 3, 0, 0, 0, 'C', 'l', 's', 1, 0, 0, 0, 'M', 7, 0,
                                            0, 0}));
  // Version 1 has no thread id: the thread stays; version 3 is refused.
  const uint8_t v1[] = {1, 1, 0, 0, 0, 'E', 0, 0, 0, 0, 1, 0, 0, 0, 'X'};
  TMemoryStream old;
  old.WriteBuffer(v1, sizeof v1);
  old.SetPosition(0);
  auto loaded = Call(u"", u"", u"", 99);
  IntfCast<INxProfilerStream>(loaded)->LoadFromStream(&old);
  EXPECT_EQ(loaded->GetArea(), u"E");
  EXPECT_EQ(loaded->GetClass(), u"");
  EXPECT_EQ(loaded->GetMethod(), u"X");
  EXPECT_EQ(loaded->GetThreadID(), 99u);
  const uint8_t v3[] = {3};
  TMemoryStream newer;
  newer.WriteBuffer(v3, 1);
  newer.SetPosition(0);
  EXPECT_EQ(nx_test::MessageOf<EProfilerDataVersion>(
                [&] { IntfCast<INxProfilerStream>(Call(u"", u"", u""))->LoadFromStream(&newer); }),
            u"Dáta nie sú konzistentné.");
}

TEST(ProfilerStatistics, CallsMinimumMaximumTextsAndMerging) {
  TProfilerFixture f;
  // The output takes the tick rate of the profiler it is made for.
  IntfCast<INxProfilerACeController>(f.ACe)->SetFrequency(1000000);
  TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
  auto call = Call(u"BO", u"C", u"M");
  auto e = out.Stats()->NewMethodStatistics(call, ogbAreaClassMethod);
  EXPECT_EQ(e->GetNumberOfCalls(), 0);
  EXPECT_EQ(e->GetMinCall(), -1);
  EXPECT_EQ(e->GetMaxCall(), 0);
  auto in = IntfCast<INxMethodStatisticsInternals>(e);
  in->AddCall(5, nullptr, nullptr);
  in->AddCall(3, nullptr, nullptr);
  in->AddCall(3, nullptr, nullptr);
  EXPECT_EQ(e->GetNumberOfCalls(), 3);
  EXPECT_EQ(e->GetSpendTime(), 11);
  EXPECT_EQ(e->GetMinCall(), 3);
  EXPECT_EQ(e->GetMaxCall(), 5);

  // Merging 2 calls (4..9) into 3 calls (2..7).
  auto target = out.Stats()->NewMethodStatistics(call, ogbAreaClassMethod);
  auto source = out.Stats()->NewMethodStatistics(call, ogbAreaClassMethod);
  for (Int64 t : {2, 7, 5}) IntfCast<INxMethodStatisticsInternals>(target)->AddCall(t, nullptr, nullptr);
  for (Int64 t : {4, 9}) IntfCast<INxMethodStatisticsInternals>(source)->AddCall(t, nullptr, nullptr);
  IntfCast<INxMethodStatisticsInternals>(target)->Merge(source);
  EXPECT_EQ(target->GetNumberOfCalls(), 5);
  EXPECT_EQ(target->GetMinCall(), 2);
  EXPECT_EQ(target->GetMaxCall(), 9);
  // An entry without calls (as a profile file may hold) has no shortest call to give.
  auto empty = out.Stats()->NewMethodStatistics(call, ogbAreaClassMethod);
  IntfCast<INxMethodStatisticsInternals>(target)->Merge(empty);
  EXPECT_EQ(target->GetNumberOfCalls(), 5);
  EXPECT_EQ(target->GetMinCall(), 2);
  EXPECT_THROW(IntfCast<INxMethodStatisticsInternals>(target)->Merge(nullptr), EAssertionFailed);

  // Texts in seconds under the thread's separators.
  EXPECT_EQ(out.Output->GetPerformanceFrequency(), 1000000);
  auto big = out.Stats()->NewMethodStatistics(call, ogbAreaClassMethod);
  for (int i = 0; i < 1500; ++i) IntfCast<INxMethodStatisticsInternals>(big)->AddCall(i == 0 ? 1234567890 - 1499 : 1, nullptr, nullptr);
  const TFormatSettings& fs = FormatSettings();
  const String thousands(1, fs.ThousandSeparator), decimal(1, fs.DecimalSeparator);
  EXPECT_EQ(big->GetSpendTimeText(), u"1" + thousands + u"234" + decimal + u"567890");
  EXPECT_EQ(big->GetNumberOfCallsText(), u"1" + thousands + u"500");
  for (auto* d : {e.get(), target.get(), source.get(), empty.get(), big.get()}) IntfCast<INxDisposable>(TIntfPtr<INxMethodStatistics>(d))->Dispose();
}

TEST(ProfilerMethodsList, GroupsSortingAndLookup) {
  TProfilerFixture f;
  TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
  auto list = out.List();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetSelectKeys(), 0);
  EXPECT_EQ(list->GetKeys()->GetTextStr(), u"All thread\r\n");

  // b on thread 9 called three times, a on thread 10 once, c on thread 9 twice.
  auto a = Call(u"BO", u"C", u"a", 10), b = Call(u"BO", u"C", u"b", 9), c = Call(u"BO", u"C", u"c", 9);
  Replay(out, {{true, b, 0}, {false, b, 4}, {true, b, 4}, {false, b, 5}, {true, b, 5}, {false, b, 6},
               {true, a, 1}, {false, a, 101}, {true, c, 6}, {false, c, 8}, {true, c, 8}, {false, c, 9}});
  auto keys = list->GetKeys();
  ASSERT_EQ(keys->GetCount(), 3);
  EXPECT_EQ(keys->GetString(0), u"All thread");
  EXPECT_EQ(keys->GetString(1), u"Thread_10");
  EXPECT_EQ(keys->GetString(2), u"Thread_9");
  EXPECT_EQ(Names(list), (std::vector<String>{u"b", u"a", u"c"}));  // arrival order

  list->SortBy(sfNumberOfCalls);
  EXPECT_EQ(Names(list), (std::vector<String>{u"b", u"c", u"a"}));
  list->SortBy(sfNumberOfCalls);
  EXPECT_EQ(Names(list), (std::vector<String>{u"a", u"c", u"b"}));
  list->SortBy(sfMethod);
  EXPECT_EQ(Names(list), (std::vector<String>{u"a", u"b", u"c"}));
  list->SortBy(sfMaxCall);
  list->SortBy(sfMaxCall);
  EXPECT_EQ(list->GetSort().AsWord(), 0x0106);

  // The group of thread 9 only; the lookup by hash ignores the selection.
  list->SetSelectKeys(2);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_TRUE(Find(out, a));
  EXPECT_THROW(list->GetItem(2), Exception);
}

TEST(ProfilerMethodsList, AverageSortsAsText) {
  TProfilerFixture f;
  IntfCast<INxProfilerACeController>(f.ACe)->SetFrequency(4);
  TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
  auto x = Call(u"BO", u"C", u"x"), y = Call(u"BO", u"C", u"y");
  // Averages 9.5 s and 10.25 s: as texts "9,5..." sorts after "10,2..." (larger first).
  Replay(out, {{true, x, 0}, {false, x, 38}, {true, y, 38}, {false, y, 79}});
  out.List()->SortBy(sfAvgCall);
  EXPECT_EQ(Names(out.List()), (std::vector<String>{u"x", u"y"}));
}

TEST(ProfilerStackOutput, NestingThreadsAndOpenCalls) {
  TProfilerFixture f;
  auto a = Call(u"BO", u"C", u"A", 1), b = Call(u"BO", u"C", u"B", 1), t2 = Call(u"BO", u"C", u"T", 2);
  {
    // Enter A, enter B, exit, exit; another thread interleaved.
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    Replay(out, {{true, a, 10}, {true, t2, 11}, {true, b, 12}, {false, t2, 15}, {false, b, 20}, {false, a, 30}});
    EXPECT_EQ(Find(out, b)->GetSpendTime(), 8);
    EXPECT_EQ(Find(out, a)->GetSpendTime(), 20);
    EXPECT_EQ(Find(out, a)->GetSpendTimeWithoutChildren(), 12);
    EXPECT_EQ(Find(out, t2)->GetSpendTime(), 4);
    EXPECT_EQ(Find(out, a)->GetChildrenCalls()->GetCount(), 1);
    EXPECT_EQ(Find(out, b)->GetCallers()->GetCount(), 1);
    EXPECT_EQ(Find(out, a)->GetCallers()->GetCount(), 0);
  }
  {
    // An exit without an open call counts from the first enter; open calls are closed
    // at the end against the enter of the call the last exit closed.
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    Replay(out, {{true, a, 100}, {false, t2, 130}, {true, b, 140}, {false, b, 150}});
    EXPECT_EQ(Find(out, t2)->GetSpendTime(), 30);
    EXPECT_EQ(Find(out, t2)->GetCallers()->GetCount(), 0);
    EXPECT_EQ(Find(out, a)->GetSpendTime(), 40);  // 140 - 100
    EXPECT_EQ(Find(out, a)->GetNumberOfCalls(), 1);
  }
  {
    // Calls still open at the end that began after the enter of the last closed call, or
    // in a recording without any exit, run at least to the last counter recorded; they
    // were charged a negative time.
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    auto c = Call(u"BO", u"C", u"C", 1), d = Call(u"BO", u"C", u"D", 2);
    Replay(out, {{true, a, 100}, {true, b, 200}, {false, b, 210}, {true, c, 300}, {true, d, 400}});
    EXPECT_EQ(Find(out, a)->GetSpendTime(), 100);  // to the enter of the last closed call
    EXPECT_EQ(Find(out, c)->GetSpendTime(), 100);
    EXPECT_EQ(Find(out, d)->GetSpendTime(), 0);
    TOutputGuard noExit(CFxProfilerOutputStatistic::New(f.Handler()));
    Replay(noExit, {{true, a, 100}, {true, b, 250}});
    EXPECT_EQ(Find(noExit, a)->GetSpendTime(), 150);
    EXPECT_EQ(Find(noExit, b)->GetSpendTime(), 0);
  }
  {
    // A recording that begins with exits charges them from its first counter, not from
    // the counter's zero.
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    Replay(out, {{false, t2, 5000}, {false, a, 5030}, {true, b, 5040}, {false, b, 5050}});
    EXPECT_EQ(Find(out, t2)->GetSpendTime(), 0);
    EXPECT_EQ(Find(out, a)->GetSpendTime(), 30);
    EXPECT_EQ(Find(out, b)->GetSpendTime(), 10);
  }
  {
    // An exit naming another method closes the innermost call all the same.
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    Replay(out, {{true, a, 1}, {false, b, 5}});
    EXPECT_EQ(Find(out, a)->GetNumberOfCalls(), 1);
    EXPECT_FALSE(Find(out, b));
  }
}

TEST(ProfilerStatisticsOutput, RegroupingAndDisplayNames) {
  TProfilerFixture f;
  IntfCast<INxProfilerACeController>(f.ACe)->RegisterArea(
      ProfilerIntf<INxProfilerArea>(NxCreate<TNxProfilerArea>(u"BO", u"BusinessObject")));
  TOutputGuard o1(CFxProfilerOutputStatistic::New(f.Handler()));
  auto c1 = Call(u"BO", u"K1", u"Run"), c2 = Call(u"BO", u"K2", u"Run"), c3 = Call(u"BO", u"K3", u"Load");
  auto other = Call(u"BO", u"K1", u"Run", 2);
  Replay(o1, {{true, c1, 0}, {true, c3, 1}, {false, c3, 2}, {false, c1, 10}, {true, c2, 10}, {false, c2, 15},
              {true, c3, 15}, {false, c3, 18}, {true, other, 0}, {false, other, 1}});
  EXPECT_EQ(Find(o1, c1)->GetDisplayMethod(), u"BO.K1.Run");

  TOutputGuard byMethod(CFxProfilerOutputStatistic::New(f.Handler()));
  IntfCast<INxExportStatistics>(o1.Output)->ExportStatistics(byMethod.Destination(), ogbAreaMethod);
  auto run = Find(byMethod, c1, ogbAreaMethod);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->GetNumberOfCalls(), 2);
  EXPECT_EQ(run->GetSpendTime(), 15);
  EXPECT_EQ(run->GetDisplayMethod(), u"BO.BusinessObject.Run");
  EXPECT_EQ(run->GetChildrenCalls()->GetCount(), 1);

  TOutputGuard byArea(CFxProfilerOutputStatistic::New(f.Handler()));
  IntfCast<INxExportStatistics>(o1.Output)->ExportStatistics(byArea.Destination(), ogbArea);
  EXPECT_EQ(byArea.List()->GetCount(), 2);  // one per thread
  auto bo = Find(byArea, c1, ogbArea);
  EXPECT_EQ(bo->GetNumberOfCalls(), 4);
  EXPECT_EQ(bo->GetDisplayMethod(), u"BO.BusinessObject");
  // The method itself is its own child at this grouping: own time excludes it.
  EXPECT_EQ(bo->GetSpendTimeWithoutChildren(), bo->GetSpendTime() - 1);
}

TEST(ProfileFile, EmptyRecordingIs66Bytes) {
  TProfilerFixture f;
  f.Handler()->Start();
  f.Handler()->Stop();
  const std::string file = (f.Temp.Root() / "empty.ap").string();
  CFxProfilerOutputStatistic::SaveToFile(f.Handler(), Utf8ToString(file));
  EXPECT_EQ(std::filesystem::file_size(file), 66u);
  TNxProfileOutputs read = CFxProfilerOutputStatistic::LoadFromFile(f.Handler(), Utf8ToString(file));
  for (const auto& o : read) EXPECT_EQ(IntfCast<INxMethodsList>(o)->GetCount(), 0);
  CFxProfilerOutputStatistic::DisposeOutputs(read);
  std::filesystem::remove(file);
}

TEST(ProfileFile, WriteReadWriteIsIdenticalForTwoThreads) {
  TProfilerFixture f;
  f.Handler()->Start();
  auto work = [&] {
    TIntfPtr<INxProfiler> bo = f.ACe->GetBOProfiler(), scr = f.ACe->GetSCRProfiler();
    for (int i = 0; i < 3; ++i) {
      bo->EnterProc(u"Order", u"Save", nullptr);
      scr->EnterProc(u"unit", u"unit?proc?-1", nullptr);
      scr->ExitProc(u"unit", u"unit?proc?-1", nullptr);
      bo->ExitProc(u"Order", u"Save", nullptr);
    }
  };
  std::thread other(work);
  other.join();
  work();
  f.Handler()->Stop();
  const String first = Utf8ToString((f.Temp.Root() / "first.ap").string());
  CFxProfilerOutputStatistic::SaveToFile(f.Handler(), first);

  TNxProfileOutputs read = CFxProfilerOutputStatistic::LoadFromFile(f.Handler(), first);
  EXPECT_EQ(IntfCast<INxMethodsList>(read[0])->GetCount(), 4);  // two methods on two threads
  EXPECT_EQ(IntfCast<INxMethodsList>(read[0])->GetKeys()->GetCount(), 3);
  EXPECT_EQ(IntfCast<INxMethodsList>(read[2])->GetCount(), 4);  // two areas on two threads
  TMemoryStream again;
  CFxProfilerOutputStatistic::WriteProfile(&again, read);
  CFxProfilerOutputStatistic::DisposeOutputs(read);
  TMemoryStream original;
  original.LoadFromFile(first);
  EXPECT_EQ(Bytes(again), Bytes(original));
}

TEST(ProfileFile, DamagedFilesAreRefused) {
  TProfilerFixture f;
  // The empty profile, then variations of it.
  TMemoryStream empty;
  {
    TNxProfileOutputs outputs;
    for (auto& o : outputs) o = CFxProfilerOutputStatistic::New(f.Handler());
    CFxProfilerOutputStatistic::WriteProfile(&empty, outputs);
    CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  }
  const std::vector<uint8_t> good = Bytes(empty);
  ASSERT_EQ(good.size(), 66u);
  auto read = [&](std::vector<uint8_t> bytes) {
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
    m.SetPosition(0);
    TNxProfileOutputs o = CFxProfilerOutputStatistic::ReadProfile(f.Handler(), &m, u"x.ap");
    CFxProfilerOutputStatistic::DisposeOutputs(o);
  };
  EXPECT_NO_THROW(read(good));
  const String notProfile = u"Zdá sa, že súbor x.ap neobsahuje profilovacie údaje.";
  std::vector<uint8_t> header = good;
  header[4] = 'w';
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { read(header); }), notProfile);
  std::vector<uint8_t> end = good;
  end.back() = 'X';
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { read(end); }), notProfile);
  std::vector<uint8_t> version = good;
  version[17] = 3;
  EXPECT_EQ(nx_test::MessageOf<EProfilerDataVersion>([&] { read(version); }), u"Dáta nie sú konzistentné.");
  EXPECT_THROW(read(std::vector<uint8_t>(good.begin(), good.begin() + 30)), EReadError);

  // A huge count of entries ends at the end of the data.
  // (header 17 bytes; block: version, frequency, list version, count at 27)
  std::vector<uint8_t> huge(good.begin(), good.begin() + 31);
  huge[27] = huge[28] = huge[29] = 0xFF;
  huge[30] = 0x7F;
  EXPECT_THROW(read(huge), EReadError);

  // Deeply nested children are refused.
  std::vector<uint8_t> nested(good.begin(), good.begin() + 31);  // header, block 1 up to its count
  nested[27] = 1;
  for (int level = 0; level < 40; ++level) {
    const uint8_t entry[] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // version, call data
                             0, 0, 0, 0,                                         // calls
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             1, 1, 0, 0, 0};  // children list: version 1, one entry
    nested.insert(nested.end(), std::begin(entry), std::end(entry));
  }
  EXPECT_EQ(nx_test::MessageOf<EProfilerDataVersion>([&] { read(nested); }), u"Dáta nie sú konzistentné.");
  // The same nesting a few levels deep only ends early.
  EXPECT_THROW(read(std::vector<uint8_t>(nested.begin(), nested.begin() + 31 + 3 * 51)), EReadError);
}

TEST(ProfileFile, AVersionOneBlockKeepsTheCurrentFrequency) {
  TProfilerFixture f;
  // Header, three blocks of version 1 (no frequency) with empty lists, end mark.
  std::vector<uint8_t> bytes = {13, 0, 0, 0};
  for (char ch : std::string("Wexo profiler")) bytes.push_back(uint8_t(ch));
  for (int i = 0; i < 3; ++i) bytes.insert(bytes.end(), {1, 1, 0, 0, 0, 0});
  bytes.insert(bytes.end(), {3, 0, 0, 0, 'E', 'O', 'F'});
  TMemoryStream m;
  m.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
  m.SetPosition(0);
  TNxProfileOutputs o = CFxProfilerOutputStatistic::ReadProfile(f.Handler(), &m, u"old.ap");
  EXPECT_EQ(o[0]->GetPerformanceFrequency(), f.Controller()->GetFrequency());
  CFxProfilerFunc::WriteInt32(&m, 0);  // the stream stays usable
  CFxProfilerOutputStatistic::DisposeOutputs(o);
}

namespace {

// A replay no profiled program makes: calls nested a hundred thousand deep (and left open
// at the end), counters at the ends of the 64-bit range, times that run backwards. The
// output takes them all and its figures stay numbers; nothing recurses per level.
TEST(ProfilerStackOutput, DeepNestingAndExtremeCounters) {
  TProfilerFixture f;
  auto a = Call(u"BO", u"C", u"A", 1), b = Call(u"BO", u"C", u"B", 1);
  {
    TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
    auto exp = IntfCast<INxProfilerOutputExport>(out.Output);
    for (int i = 0; i < 100000; ++i) exp->ProcessEnterProc(i % 2 ? a : b, i, nullptr);
    for (int i = 0; i < 50000; ++i) exp->ProcessExitProc(i % 2 ? b : a, 100000 + i, nullptr, 0);
    exp->ProcessEnd();
    EXPECT_EQ(Find(out, a)->GetNumberOfCalls() + Find(out, b)->GetNumberOfCalls(), 100000);
  }
  for (const Int64 first : {Int64(INT64_MIN), Int64(INT64_MAX), Int64(0)})
    for (const Int64 second : {Int64(INT64_MIN), Int64(INT64_MAX), Int64(-1)}) {
      TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
      Replay(out, {{true, a, first}, {true, b, second}, {false, b, first}, {false, a, second}});
      ASSERT_TRUE(Find(out, a));
      Find(out, a)->GetSpendTime();
      Find(out, a)->GetSpendTimeWithoutChildren();
      EXPECT_EQ(Find(out, b)->GetNumberOfCalls(), 1);
    }
}

}  // namespace

namespace {

// A profile file is outside input: times at the ends of the 64-bit range read back, and the
// figures the views compute from them (the time without children, the texts, sorting by
// it) are numbers, as the wrapping arithmetic of 64-bit ticks gives them.
TEST(ProfileFile, TimesAtTheEndsOfTheRangeGiveFigures) {
  TProfilerFixture f;
  TMemoryStream written;
  {
    TNxProfileOutputs outputs;
    for (auto& o : outputs) o = CFxProfilerOutputStatistic::New(f.Handler());
    auto exp = IntfCast<INxProfilerOutputExport>(outputs[0]);
    exp->ProcessEnterProc(Call(u"BO", u"C", u"A"), 10, nullptr);
    exp->ProcessExitProc(Call(u"BO", u"C", u"A"), 20, nullptr, 0);
    exp->ProcessEnd();
    CFxProfilerOutputStatistic::WriteProfile(&written, outputs);
    CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  }
  std::vector<uint8_t> bytes = Bytes(written);
  // Header 17 bytes; block: version, frequency, list version, count (14); the record:
  // version, call data (version, "BO", "C", "A", thread: 21), calls at 53, total time at
  // 57, shortest 65, longest 73, children list 81 (5), children time at 86.
  ASSERT_GT(bytes.size(), 94u);
  auto put64 = [&](size_t AAt, Int64 AValue) {
    for (int i = 0; i < 8; ++i) bytes[AAt + size_t(i)] = uint8_t(uint64_t(AValue) >> (8 * i));
  };
  for (const auto& [total, children] : {std::pair{INT64_MIN, INT64_MAX}, std::pair{INT64_MAX, INT64_MIN},
                                        std::pair{INT64_MIN, Int64(1)}}) {
    put64(57, total);
    put64(86, children);
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
    m.SetPosition(0);
    TNxProfileOutputs read = CFxProfilerOutputStatistic::ReadProfile(f.Handler(), &m, u"x.ap");
    TIntfPtr<INxMethodsList> list = IntfCast<INxMethodsList>(read[0]);
    ASSERT_EQ(list->GetCount(), 1);
    TIntfPtr<INxMethodStatistics> e = list->GetItem(0);
    EXPECT_EQ(e->GetSpendTimeWithoutChildren(), Int64(uint64_t(total) - uint64_t(children)));
    e->GetSpendTimeWithoutChildrenText();
    e->GetSpendTimeText();
    e->GetAvgCallText();
    CFxProfilerOutputStatistic::DisposeOutputs(read);
  }
}

}  // namespace
