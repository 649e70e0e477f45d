// The methods list and the statistics output at their edges: thread ids past 31 bits,
// entries refused by the hash index, loading into a filled list, hostile text lengths,
// the exact hash, regrouping under the selected key, and damaged profile files.
#include "ProfilerTestSupport.h"
#include "nx/profilere/uProfilerStatistics.h"
#include "tests/support/ExceptionMessage.h"
#include <gtest/gtest.h>

using namespace nx_profiler_test;
namespace profiler_edges {
TIntfPtr<INxProfilerMathodCallData> Call(const String& AArea, const String& AClass, const String& AMethod, Cardinal AThread = 1) {
  return TNxProfilerMathodCallData::New(AArea, AClass, AMethod, AThread);
}
// Events are fed strictly in the order listed, so nested or interleaved calls must be written out
// that way; the closing ProcessEnd ends the recording.
void Replay(const TOutputGuard& AOut, const std::vector<std::tuple<bool, TIntfPtr<INxProfilerMathodCallData>, Int64>>& AEvents) {
  auto exp = IntfCast<INxProfilerOutputExport>(AOut.Output);
  for (const auto& [enter, call, counter] : AEvents) {
    if (enter) exp->ProcessEnterProc(call, counter, nullptr);
    else exp->ProcessExitProc(call, counter, nullptr, 0);
  }
  exp->ProcessEnd();
}
std::vector<String> Names(const TIntfPtr<INxMethodsList>& AList) {
  std::vector<String> names;
  for (Integer i = 0; i < AList->GetCount(); ++i) names.push_back(AList->GetItem(i)->GetHashedData()->GetMethod());
  return names;
}
// The checksum written out step by step: the register shifted by a byte, the table entry
// of its top byte added, the data byte added at the low end; four zero bytes after the data.
uint32_t RefCrc(const std::string& bytes) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    // The top bit is tested before the shift drops it; eight rounds give the effect of one whole
    // byte leaving the register.
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    table[i] = c;
  }
  uint32_t r = 0xFFFFFFFFu;
  auto step = [&](uint8_t b) { r = (r << 8) ^ table[r >> 24] ^ b; };
  for (unsigned char ch : bytes) step(ch);
  // A data byte enters at the low end and selects a table entry only four steps later, so without
  // these steps the last four bytes would never pass through the table.
  for (int i = 0; i < 4; ++i) step(0);
  return r;
}

TEST(ProfilerMethodsListEdges, ThreadsHashesDuplicatesAndLoading) {
  TProfilerFixture f;
  TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
  // Both large ids have the top bit set: as signed 32-bit numbers they read -2147483648 and -1,
  // which is how the key names below show them.
  auto a = Call(u"BO", u"C", u"a", 0x80000000u), b = Call(u"BO", u"C", u"b", 0xFFFFFFFFu), c = Call(u"BO", u"C", u"c", 1);
  Replay(out, {{true, c, 0}, {false, c, 1}, {true, a, 1}, {false, a, 2}, {true, b, 2}, {false, b, 3}});
  auto keys = out.List()->GetKeys();
  std::vector<std::string> k;
  for (Integer i = 0; i < keys->GetCount(); ++i) k.push_back(Utf8(keys->GetString(i)) + "@" + std::to_string(keys->GetDataValue(i)));
  // The names are in text order, not numeric: '-' sorts before '1', and "-1" before "-2147483648".
  EXPECT_EQ(k, (std::vector<std::string>{"All thread@0", "Thread_-1@1", "Thread_-2147483648@2", "Thread_1@3"}));
  out.List()->SortBy(sfThread);
  // Largest first, compared unsigned: 0xFFFFFFFF, 0x80000000, 1. A signed comparison would put c
  // at the front. Sorting by the same field again reverses the order.
  EXPECT_EQ(Names(out.List()), (std::vector<String>{u"b", u"a", u"c"}));
  out.List()->SortBy(sfThread);
  EXPECT_EQ(Names(out.List()), (std::vector<String>{u"c", u"a", u"b"}));
  // The hashed text is the thread id in decimal followed directly by the area, two bytes per
  // character with the low byte first. The explicit length 6 is needed because the literal
  // contains zero bytes.
  EXPECT_EQ(Call(u"BO", u"C", u"m", 7)->GetHash(ogbArea), RefCrc(std::string("7\0B\0O\0", 6)));
  // This grouping appends class and method without separators: "7BOCm" is five characters, hence
  // 10 bytes.
  EXPECT_EQ(Call(u"BO", u"C", u"m", 7)->GetHash(ogbAreaClassMethod), RefCrc(std::string("7\0B\0O\0C\0m\0", 10)));
  // The list has four keys, 0 to 3, so both 99 and -1 are out of range.
  EXPECT_ANY_THROW(out.List()->SetSelectKeys(99));
  EXPECT_ANY_THROW(out.List()->SetSelectKeys(-1));
  EXPECT_ANY_THROW(out.List()->GetItem(-1));

  // An entry refused by the hash index stays among the entries (and is written) in no group.
  TOutputGuard dup(CFxProfilerOutputStatistic::New(f.Handler()));
  // Two entries over the same call data and grouping have the same hash. Making an entry does not
  // put it in the list; that takes the Add calls below.
  auto e1 = dup.Stats()->NewMethodStatistics(a, ogbAreaClassMethod);
  auto e2 = dup.Stats()->NewMethodStatistics(a, ogbAreaClassMethod);
  IntfCast<INxMethodsListInternals>(dup.Output)->Add(e1);
  EXPECT_ANY_THROW(IntfCast<INxMethodsListInternals>(dup.Output)->Add(e2));
  EXPECT_EQ(dup.List()->GetCount(), 1);
  TMemoryStream m;
  IntfCast<INxProfilerStream>(dup.Output)->SaveToStream(&m);
  const uint8_t* p = static_cast<const uint8_t*>(m.Memory());
  // The count starts at 1 + 8 + 1 = 10, and its low byte comes first. It is 2 although GetCount
  // gives 1, because the list counts only grouped entries.
  EXPECT_EQ(p[10], 2) << "count of entries written";  // version, freq(8), list version, count

  // Loading appends to the entries and does not sort again.
  TOutputGuard two(CFxProfilerOutputStatistic::New(f.Handler()));
  auto z = Call(u"BO", u"C", u"z"), y = Call(u"BO", u"C", u"y");
  Replay(two, {{true, z, 0}, {false, z, 1}, {true, y, 1}, {false, y, 2}});
  two.List()->SortBy(sfMethod);
  EXPECT_EQ(Names(two.List()), (std::vector<String>{u"y", u"z"}));
  TMemoryStream m2;
  TOutputGuard src(CFxProfilerOutputStatistic::New(f.Handler()));
  auto x = Call(u"BO", u"C", u"x");
  Replay(src, {{true, x, 0}, {false, x, 1}});
  IntfCast<INxProfilerStream>(src.Output)->SaveToStream(&m2);
  m2.SetPosition(0);
  IntfCast<INxProfilerStream>(two.Output)->LoadFromStream(&m2);
  // By method name x would come first; its place at the end shows that the earlier sort is not
  // applied to loaded entries.
  EXPECT_EQ(Names(two.List()), (std::vector<String>{u"y", u"z", u"x"}));

  // Call data: a negative length is an empty text, a huge one a read error.
  const uint8_t neg[] = {2, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 'M', 5, 0, 0, 0};
  // The bytes are version 2, area length -5, class length 0, method length 1 with 'M', and thread
  // 5. The negative length consumes no text bytes, so the fields after it still line up.
  TMemoryStream n;
  n.WriteBuffer(neg, sizeof neg);
  n.SetPosition(0);
  auto cd = Call(u"x", u"y", u"z", 3);
  IntfCast<INxProfilerStream>(cd)->LoadFromStream(&n);
  EXPECT_EQ(cd->GetArea(), u"");
  EXPECT_EQ(cd->GetMethod(), u"M");
  EXPECT_EQ(cd->GetThreadID(), 5u);
  // The area length is 0x7FFFFFFF with a single byte of text behind it.
  const uint8_t huge[] = {2, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  TMemoryStream h;
  h.WriteBuffer(huge, sizeof huge);
  h.SetPosition(0);
  EXPECT_THROW(IntfCast<INxProfilerStream>(cd)->LoadFromStream(&h), EReadError);
  const uint8_t zero[] = {0};
  TMemoryStream zz;
  zz.WriteBuffer(zero, 1);
  zz.SetPosition(0);
  // The version is checked before more is read; otherwise this one-byte stream would end in a read
  // error instead.
  EXPECT_THROW(IntfCast<INxProfilerStream>(cd)->LoadFromStream(&zz), EProfilerDataVersion);
  // The assertion text begins with the number of the unknown grouping.
  EXPECT_EQ(Utf8(nx_test::MessageOf<EAssertionFailed>([&] { cd->GetHash(TNxOutputGroupBy(7)); })).substr(0, 3), "7 (");
}

TEST(ProfilerStatisticsOutputEdges, ConsistencyRegroupingAndDamagedFiles) {
  TProfilerFixture f;
  TOutputGuard out(CFxProfilerOutputStatistic::New(f.Handler()));
  // AddCall does not create a missing entry: this output is still empty, so there is nothing to
  // charge the call to.
  EXPECT_EQ(Utf8(nx_test::MessageOf<EProfiler>([&] { out.Stats()->AddCall(Call(u"BO", u"C", u"m"), ogbAreaClassMethod, nullptr, 1, nullptr, nullptr); })),
            "Profiling data consistency error.");
  TOutputGuard other(CFxProfilerOutputStatistic::New(f.Handler()));
  auto m = Call(u"BO", u"C", u"m");
  Replay(other, {{true, m, 0}, {false, m, 2}});
  // Merging has the same precondition: the entry exists in the other output, but this one has none
  // with its hash.
  EXPECT_EQ(Utf8(nx_test::MessageOf<EProfiler>([&] { out.Stats()->MergeStatistics(other.List()->GetItem(0), ogbAreaClassMethod); })),
            "Profiling data consistency error.");
  // Regrouping takes the call data of the first entry in the list's order.
  TOutputGuard src(CFxProfilerOutputStatistic::New(f.Handler()));
  auto k1 = Call(u"BO", u"K1", u"Run"), k2 = Call(u"BO", u"K2", u"Run"), t2 = Call(u"BO", u"K3", u"Run", 2);
  Replay(src, {{true, k1, 0}, {false, k1, 1}, {true, k2, 1}, {false, k2, 10}, {true, t2, 0}, {false, t2, 1}});
  // The times are 1 tick for k1 and 9 for k2. In arrival order k1 would lead and the merged entry
  // would carry class K1.
  src.List()->SortBy(sfWithChildren);  // k2 first (larger)
  TOutputGuard dst(CFxProfilerOutputStatistic::New(f.Handler()));
  IntfCast<INxExportStatistics>(src.Output)->ExportStatistics(dst.Destination(), ogbAreaMethod);
  // Without the class, k1 and k2 fall into one group; t2 stays apart because the thread is part of
  // the hash.
  ASSERT_EQ(dst.List()->GetCount(), 2);
  auto run = IntfCast<INxMethodsListInternals>(dst.Output)->FindByHash(k1->GetHash(ogbAreaMethod));
  ASSERT_TRUE(run);
  EXPECT_EQ(Utf8(run->GetHashedData()->GetClass()), "K2");
  EXPECT_EQ(run->GetNumberOfCalls(), 2);
  // Only the entries of the selected key are regrouped.
  src.List()->SetSelectKeys(2);  // Thread_2
  // A fresh destination keeps the groups exported above out of the count; only t2 belongs to the
  // selected key.
  TOutputGuard dst2(CFxProfilerOutputStatistic::New(f.Handler()));
  IntfCast<INxExportStatistics>(src.Output)->ExportStatistics(dst2.Destination(), ogbAreaMethod);
  EXPECT_EQ(dst2.List()->GetCount(), 1);

  TMemoryStream empty;
  {
    TNxProfileOutputs outputs;
    for (auto& o : outputs) o = CFxProfilerOutputStatistic::New(f.Handler());
    CFxProfilerOutputStatistic::WriteProfile(&empty, outputs);
    CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  }
  const auto* pb = static_cast<const uint8_t*>(empty.Memory());
  std::vector<uint8_t> good(pb, pb + empty.Size());
  // Takes the bytes by value, so each case damages its own copy. Outputs are disposed only after a
  // successful read, as a throwing ReadProfile returns none.
  auto read = [&](std::vector<uint8_t> bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
    s.SetPosition(0);
    TNxProfileOutputs o = CFxProfilerOutputStatistic::ReadProfile(f.Handler(), &s, u"x.ap");
    CFxProfilerOutputStatistic::DisposeOutputs(o);
  };
  // The Slovak text says that file x.ap does not seem to contain profiling data; the name is the
  // one passed to ReadProfile.
  const std::string notProfile = "Zdá sa, že súbor x.ap neobsahuje profilovacie údaje.";
  std::vector<uint8_t> neg = good;
  // The first four bytes are the length of the header text, here -1. The result is the "not a
  // profile" message.
  neg[0] = neg[1] = neg[2] = neg[3] = 0xFF;
  EXPECT_EQ(Utf8(nx_test::MessageOf<EProfiler>([&] { read(neg); })), notProfile);
  std::vector<uint8_t> upper = good;
  // Bytes 4 to 16 are the 13 header characters; the comparison is case-sensitive.
  for (int i = 4; i < 17; ++i) upper[i] = uint8_t(toupper(upper[i]));
  EXPECT_EQ(Utf8(nx_test::MessageOf<EProfiler>([&] { read(upper); })), notProfile);
  std::vector<uint8_t> hugeHeader = good;
  hugeHeader[0] = 0xFF; hugeHeader[1] = 0xFF; hugeHeader[2] = 0xFF; hugeHeader[3] = 0x7F;
  EXPECT_ANY_THROW(read(hugeHeader));
  std::vector<uint8_t> trailing = good;
  // Reading stops at the end mark, so bytes after it are ignored.
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_NO_THROW(read(trailing));
  // The end mark takes 7 bytes: a four-byte length and the three letters "EOF".
  std::vector<uint8_t> noEnd(good.begin(), good.end() - 7);
  EXPECT_ANY_THROW(read(noEnd));
  std::vector<uint8_t> zeroVersion = good;
  // Offset 17 = 4 + 13 is the version byte of the first block, right after the header.
  zeroVersion[17] = 0;
  EXPECT_THROW(read(zeroVersion), EProfilerDataVersion);
  EXPECT_ANY_THROW(read({}));
  // An output that was never initialised.
  TIntfPtr<INxProfilerOutput> raw(ProfilerIntf<INxProfilerOutput>(NxCreate<TNxProfilerOutputStatistics>()));
  // The object is created directly instead of through New, so it was never given a handler. Only
  // the first 30 characters, the fixed part of the message, are compared.
  EXPECT_EQ(Utf8(nx_test::MessageOf<EAssertionFailed>([&] {
              IntfCast<INxProfilerOutputExportStatistics>(raw)->EnsureMethodStatistics(m, ogbAreaClassMethod);
            })).substr(0, 30),
            "ProfilerOutput not initialized");
  // No TOutputGuard holds this output, so the test disposes it itself.
  IntfCast<INxDisposable>(raw)->Dispose();
}

}  // namespace profiler_edges
