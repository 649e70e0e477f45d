// The data store and the per-area profiler at their edges: identities whose method ids
// coincide, a method-data record of a version the store does not know, the extremes of
// the numbers a call carries, texts outside ASCII, a profiler without its controller,
// and a store asked to replay or empty itself before it ever recorded.
#include "ProfilerTestSupport.h"

#include "nx/zud/streams/NRLCRC32.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <unordered_map>

using namespace nx_profiler_test;

namespace edge_store {

struct TMemoryStore {
  TMemoryDataStore* Impl{NxCreate<TMemoryDataStore>()};
  TIntfPtr<INxProfilerDataStore> Store{static_cast<INxProfilerDataStore*>(Impl)};
  explicit TMemoryStore(bool APrepare = true) {
    Impl->Initialize();
    if (APrepare) Impl->PrepareStream();
  }
  ~TMemoryStore() { Impl->Dispose(); }
  void Export(const TIntfPtr<TRecordingOutput>& AOut) {
    IntfCast<INxExportStatistics>(Store)->ExportStatistics(AsDestination(AOut), ogbAreaClassMethod);
  }
};

TIntfPtr<INxMethodData> EdgeMethodData(const std::vector<String>& ANames, const std::vector<TNxVarRec>& AValues) {
  return ProfilerIntf<INxMethodData>(NxCreate<TNxMethodData>(ANames, AValues));
}

Cardinal KeyCrc(const String& AKey) { return CRC32Hash(AKey.data(), Integer(AKey.size() * 2), 0); }

}  // namespace edge_store
using namespace edge_store;

// Two identities whose keys differ but whose CRC values coincide share one method id;
// each keeps its own call data, and the replay gives the events of both to the first.
TEST(ProfilerStoreEdges, IdentitiesWithOneMethodIdReplayUnderTheFirst) {
  std::unordered_map<Cardinal, int> seen;
  int first = -1, second = -1;
  for (int i = 0; first < 0; ++i) {
    auto [it, added] = seen.emplace(KeyCrc(u"1BOC" + IntToStr(i)), i);
    if (!added) first = it->second, second = i;
  }
  TMemoryStore s;
  const Cardinal a = s.Store->GetMethodID(u"BO", u"C", IntToStr(first), 1);
  const Cardinal b = s.Store->GetMethodID(u"BO", u"C", IntToStr(second), 1);
  ASSERT_EQ(a, b);
  EXPECT_EQ(s.Impl->MethodsList()->GetCount(), 2);
  s.Store->WriteEnterProc(b, 1, 1, nullptr);
  s.Store->WriteExitProc(a, 1, 2, nullptr);
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  s.Export(out);
  const String m = IntToStr(first);
  EXPECT_EQ(out->Lines, (std::vector<String>{u"enter 1 BO.C." + m + u" 1", u"exit 1 BO.C." + m + u" 2"}));
}

// A method-data record of another version stops the replay with the data-version error;
// the events before it have arrived, the end has not, and the store is empty.
TEST(ProfilerStoreEdges, UnknownMethodDataVersionStopsTheReplay) {
  for (Byte version : {Byte(0), Byte(2), Byte(255)}) {
    TMemoryStore s;
    const Cardinal id = s.Store->GetMethodID(u"BO", u"C", u"M", 1);
    s.Store->WriteEnterProc(id, 1, 7, nullptr);
    const std::vector<uint8_t> bad = {3, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24),
                                      8, 0, 0, 0, 0, 0, 0, 0, 5, version, 0, 0, 0, 0};
    s.Impl->Memory->WriteBuffer(bad.data(), NativeInt(bad.size()));
    TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
    EXPECT_EQ(nx_test::MessageOf<EProfilerDataVersion>([&] { s.Export(out); }), u"Dáta nie sú konzistentné.")
        << int(version);
    EXPECT_EQ(out->Lines, (std::vector<String>{u"enter 1 BO.C.M 7"})) << int(version);
    EXPECT_EQ(out->Ends, 0) << int(version);
    EXPECT_EQ(s.Impl->Memory->Size(), 0) << int(version);
    EXPECT_EQ(s.Impl->MethodsList()->GetCount(), 0) << int(version);
  }
}

// The extremes of the thread id, the counter and the integer kinds travel unchanged; a
// name outside ASCII (with a surrogate pair) is counted in UTF-16 code units.
TEST(ProfilerStoreEdges, ExtremeNumbersAndTextsOutsideAscii) {
  TMemoryStore s;
  const struct {
    Cardinal Thread;
    Int64 Counter;
  } cases[] = {{0, INT64_MIN}, {0xFFFFFFFFu, INT64_MAX}, {0x80000000u, -1}, {1, 0}};
  std::vector<String> expected;
  for (const auto& c : cases) {
    const Cardinal id = s.Store->GetMethodID(u"ČŠ", u"Třída", u"𝄞", c.Thread);
    EXPECT_EQ(id, KeyCrc(UIntToStr(c.Thread) + u"ČŠTřída𝄞")) << c.Thread;
    s.Store->WriteEnterProc(id, c.Thread, c.Counter,
                            EdgeMethodData({u"min", u"max", u"lmin", u"lmax", u"žluť"},
                                       {TNxVarRec::Int(INT_MIN), TNxVarRec::Int(INT_MAX),
                                        TNxVarRec::Int64Value(INT64_MIN), TNxVarRec::Int64Value(INT64_MAX),
                                        TNxVarRec::Text(u"𝄞=ä")}));
    expected.push_back(u"enter " + UIntToStr(c.Thread) + u" ČŠ.Třída.𝄞 " + IntToStr(c.Counter));
  }
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  s.Export(out);
  EXPECT_EQ(out->Lines, expected);
  ASSERT_EQ(out->Events.size(), 4u);
  const TIntfPtr<INxMethodData>& md = out->Events[3].MD;
  ASSERT_TRUE(md);
  EXPECT_EQ(md->GetText(), u"min=-2147483648\r\nmax=2147483647\r\nlmin=-9223372036854775808\r\n"
                           u"lmax=9223372036854775807\r\nžluť=𝄞=ä\r\n");
  EXPECT_EQ(md->GetName(4), u"žluť");
  EXPECT_EQ(md->GetValue(4), u"𝄞=ä");
}

// Method data: no names give no object; fewer values than names, and a line index outside
// the list, are clear errors, not reads past the end.
TEST(ProfilerStoreEdges, MethodDataOfHostileArguments) {
  TProfilerFixture f;
  TIntfPtr<INxProfiler> p = f.ACe->GetBOProfiler();
  EXPECT_FALSE(p->NewMethodData({}, {TNxVarRec::Int(1)}));
  EXPECT_THROW(p->NewMethodData({u"a", u"b"}, {TNxVarRec::Int(1)}), Exception);
  TIntfPtr<INxMethodData> md = p->NewMethodData({u"a"}, {TNxVarRec::Int(1), TNxVarRec::Float(2.5)});
  ASSERT_TRUE(md);
  EXPECT_EQ(md->GetText(), u"a=1\r\n");  // further values are ignored, whatever their kind
  for (Integer index : {-1, 1, INT_MAX, INT_MIN}) {
    EXPECT_THROW(md->GetName(index), Exception) << index;
    EXPECT_THROW(md->GetValue(index), Exception) << index;
  }
  // Kinds without a text form: the assertion message is the kind number.
  for (Byte kind : std::initializer_list<Byte>{TNxVarRec::vtPointer, TNxVarRec::vtObject, TNxVarRec::vtWideChar, TNxVarRec::vtCurrency,
                    TNxVarRec::vtVariant, TNxVarRec::vtInterface, TNxVarRec::vtWideString, Byte(200)}) {
    TNxVarRec v;
    v.VType = kind;
    const String message = nx_test::MessageOf<EAssertionFailed>([&] { p->NewMethodData({u"x"}, {v}); });
    EXPECT_EQ(message.rfind(IntToStr(kind), 0), 0u) << int(kind) << " " << Utf8(message);
  }
}

// A profiler whose controller is gone refuses every recording call and GetEnabled with
// the owner error; its area stays readable.
TEST(ProfilerStoreEdges, ProfilerWithoutOwnerRefusesEveryCall) {
  TIntfPtr<TNxProfiler> p(NxCreate<TNxProfiler>(u"BO", nullptr));
  const String owner = u"Owner není přiřazen.";
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->EnterProc(u"C", u"M", nullptr); }), owner);
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->EnterProc(u"C", 5, nullptr); }), owner);
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->ExitProc(u"C", u"M", nullptr); }), owner);
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->ExitProc(u"C", 5, nullptr); }), owner);
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->GetEnabled(); }), owner);
  EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] { p->GetController(); }), owner);
  EXPECT_EQ(p->GetArea(), u"BO");
}

// Before the first Start there is no stream: emptying and replaying do no harm, the replay
// delivers only the end, and a nil destination is refused. Disposing twice is harmless.
TEST(ProfilerStoreEdges, StoreWithoutAStream) {
  TMemoryStore s(false);
  s.Store->GetMethodID(u"BO", u"C", u"M", 1);
  EXPECT_NO_THROW(IntfCast<INxProfilerDataStoreInternals>(s.Store)->Clear());
  EXPECT_EQ(s.Impl->MethodsList()->GetCount(), 0);
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  s.Export(out);
  EXPECT_TRUE(out->Lines.empty());
  EXPECT_EQ(out->Ends, 1);
  const String message = nx_test::MessageOf<EAssertionFailed>(
      [&] { IntfCast<INxExportStatistics>(s.Store)->ExportStatistics(nullptr, ogbAreaClassMethod); });
  EXPECT_EQ(message.rfind(u"Assertion failure", 0), 0u) << Utf8(message);
  s.Impl->Dispose();
  EXPECT_NO_THROW(s.Impl->Dispose());
}

// Each area getter hands out one profiler of its own code for the life of the extension.
TEST(ProfilerExtensionEdges, EveryGetterRecordsUnderItsCode) {
  TProfilerFixture f;
  using TGetter = TIntfPtr<INxProfiler> (INxProfilerACe::*)();
  const struct {
    TGetter Get;
    const char16_t* Code;
  } rows[] = {{&INxProfilerACe::GetBOProfiler, u"BO"},
              {&INxProfilerACe::GetPSAProfiler, u"PA"},
              {&INxProfilerACe::GetSCRProfiler, u"SCR"},
              {&INxProfilerACe::GetTCPProfiler, u"TCP"},
              {&INxProfilerACe::GetRollProfiler, u"ROL"},
              {&INxProfilerACe::GetPCHProfiler, u"PCH"},
              {&INxProfilerACe::GetSRVProfiler, u"SRV"},
              {&INxProfilerACe::GetALAProfiler, u"ALA"},
              {&INxProfilerACe::GetSITEProfiler, u"SITE"},
              {&INxProfilerACe::GetSGProfiler, u"SG"},
              {&INxProfilerACe::GetEProfiler, u"E"},
              {&INxProfilerACe::GetUFProfiler, u"UF"},
              {&INxProfilerACe::GetStoreClosingProfiler, u"STCL"},
              {&INxProfilerACe::GetRestoreConnectionProfiler, u"RC"},
              {&INxProfilerACe::GetUpdateConnectionProfiler, u"UC"},
              {&INxProfilerACe::GetFrameProfiler, u"FR"},
              {&INxProfilerACe::GetShellProfiler, u"SH"},
              {&INxProfilerACe::GetCRPProfiler, u"CRP"},
              {&INxProfilerACe::GetSCMProfiler, u"SCM"},
              {&INxProfilerACe::GetUserInteractionProfiler, u"UI"},
              {&INxProfilerACe::GetAutoServerTaskProfiler, u"AST"},
              {&INxProfilerACe::GetServiceManagerProfiler, u"SM"},
              {&INxProfilerACe::GetCPNTProfiler, u"CPNT"},
              {&INxProfilerACe::GetDataSetProfiler, u"DT"},
              {&INxProfilerACe::GetDataProtectionProfiler, u"DP"},
              {&INxProfilerACe::GetDynamicSQLProfiler, u"DSQL"},
              {&INxProfilerACe::GetCacheProfiler, u"CH"},
              {&INxProfilerACe::GetWebAPIProfiler, u"WA"},
              {&INxProfilerACe::GetBackendProfiler, u"BND"}};
  f.Handler()->Start();
  std::vector<String> expected;
  for (const auto& r : rows) {
    TIntfPtr<INxProfiler> p = (f.ACe.get()->*r.Get)();
    EXPECT_EQ(p->GetArea(), r.Code);
    EXPECT_TRUE((f.ACe.get()->*r.Get)() == p) << Utf8(r.Code);
    EXPECT_TRUE(p->GetEnabled()) << Utf8(r.Code);
    p->EnterProc(u"C", u"M", nullptr);
    expected.push_back(String(r.Code));
  }
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  std::vector<String> areas;
  for (const auto& e : out->Events) areas.push_back(e.CallData->GetArea());
  EXPECT_EQ(areas, expected);
}

// Area codes are compared with case; a failed contract leaves the state as it was; the
// counter extremes are recorded as given; an output is initialised with the frequency
// and connected to the extension's context; finalisation clears the exception profiler.
TEST(ProfilerExtensionEdges, CodesCountersOutputsAndFinalisation) {
  TProfilerFixture f;
  auto c = f.Controller();
  c->RegisterArea(ProfilerIntf<INxProfilerArea>(NxCreate<TNxProfilerArea>(u"BO", u"BusinessObject")));
  TIntfPtr<INxProfilerArea> lower = c->FindArea(u"bo");
  EXPECT_EQ(lower->GetFullAreaName(), u"bo");
  EXPECT_EQ(c->FindArea(u"BO")->GetFullAreaName(), u"BusinessObject");
  TIntfPtr<INxProfilerArea> wide = c->FindArea(u"Žľť");
  EXPECT_EQ(wide->GetArea(), u"Žľť");
  EXPECT_TRUE(c->FindArea(u"Žľť") == wide);

  EXPECT_THROW(f.Handler()->Stop(), EAssertionFailed);
  EXPECT_FALSE(f.Handler()->GetEnabled());
  f.Handler()->Start();
  EXPECT_THROW(f.Controller()->SetDataStore(nullptr), EAssertionFailed);
  EXPECT_TRUE(f.Controller()->GetDataStore() == f.Store);
  EXPECT_THROW(f.Handler()->AddEnabledThread(7), EAssertionFailed);
  EXPECT_TRUE(f.Impl()->EnabledThreads().empty());
  for (Int64 counter : {INT64_MIN, INT64_MAX, Int64(0)}) c->EnterProc(u"BO", u"C", u"M", nullptr, counter);
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  ASSERT_EQ(out->Events.size(), 3u);
  EXPECT_EQ(out->Events[0].Counter, INT64_MIN);
  EXPECT_EQ(out->Events[1].Counter, INT64_MAX);
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>(
                [&] { IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(nullptr, ogbAreaClassMethod); })
                .rfind(u"ADestination instance is required.", 0),
            0u);

  TIntfPtr<TRecordingOutput> fresh(NxCreate<TRecordingOutput>());
  f.Handler()->InitOutput(TIntfPtr<INxProfilerOutput>(static_cast<INxProfilerOutput*>(fresh.get())));
  EXPECT_EQ(fresh->GetPerformanceFrequency(), c->GetFrequency());
  EXPECT_TRUE(fresh->GetAppContext().get() == static_cast<INxApplicationContext*>(f.Context.get()));

  EXPECT_TRUE(ExceptionProfiler());
  f.ACe = nullptr;
  f.Context->Dispose();
  EXPECT_FALSE(ExceptionProfiler());
}

// A numeric method is recorded as its decimal text, at the ends of the 32-bit range too;
// a data-version fault is a profiler error; asking a record for an interface it does not
// have is the cast error; the dummy profiler records nothing and answers nil.
TEST(ProfilerRecordEdges, NumericMethodsErrorsAndCasts) {
  TProfilerFixture f;
  TIntfPtr<INxProfiler> p = f.ACe->GetSCRProfiler();
  f.Handler()->Start();
  for (Integer method : {INT_MIN, INT_MAX, 0, -1}) {
    p->EnterProc(u"C", method, nullptr);
    p->ExitProc(u"C", IntToStr(method), nullptr);
  }
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  EXPECT_EQ(out->Lines.size(), 8u);
  std::vector<String> methods;
  for (size_t i = 0; i < out->Events.size(); i += 2) {
    EXPECT_TRUE(out->Events[i].CallData == out->Events[i + 1].CallData) << i;
    methods.push_back(out->Events[i].CallData->GetMethod());
  }
  EXPECT_EQ(methods, (std::vector<String>{u"-2147483648", u"2147483647", u"0", u"-1"}));

  EXPECT_THROW(CFxProfilerFunc::CheckDataVersion(0, 1), EProfiler);
  TIntfPtr<INxMethodData> md = p->NewMethodData({u"a"}, {TNxVarRec::Int(1)});
  EXPECT_THROW(IntfCast<INxProfilerArea>(md), EIntfCastError);

  TIntfPtr<TNxDummyProfiler> dummy(NxCreate<TNxDummyProfiler>(u"XX"));
  EXPECT_EQ(dummy->GetArea(), u"XX");
  EXPECT_FALSE(dummy->GetEnabled());
  EXPECT_FALSE(dummy->GetOwner());
  EXPECT_FALSE(dummy->NewMethodData({u"a"}, {TNxVarRec::Float(1)}));
  EXPECT_NO_THROW(dummy->EnterProc(u"C", INT_MIN, nullptr));
}

// The event file is emptied by each replay and reused; without a place for a temporary
// file the events are kept in memory and the replay is the same.
TEST(ProfilerStoreEdges, TheEventFileIsReusedAndMemoryStandsInForIt) {
  for (bool withFolder : {true, false}) {
    TProfilerFixture f;
    nx_test::TEnvGuard env("TMPDIR", (f.Temp.Root() / (withFolder ? "." : "missing")).string());
    f.Handler()->Start();
    TIntfPtr<INxProfiler> p = f.ACe->GetBOProfiler();
    for (int i = 0; i < 1000; ++i) p->EnterProc(u"C", i % 3, nullptr);
    f.Handler()->Stop();
    const String file = f.StoreImpl()->TempFileName();
    EXPECT_EQ(file.empty(), !withFolder);
    TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
    IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
    EXPECT_EQ(out->Lines.size(), 1000u) << withFolder;
    if (withFolder) EXPECT_EQ(std::filesystem::file_size(Utf8(file)), 0u);

    f.Handler()->Start();
    p->EnterProc(u"C", u"Again", nullptr);
    p->ExitProc(u"C", u"Again", nullptr);
    f.Handler()->Stop();
    EXPECT_EQ(f.StoreImpl()->TempFileName(), file);
    TIntfPtr<TRecordingOutput> again = NewRecordingOutput();
    IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(again), ogbAreaClassMethod);
    ASSERT_EQ(again->Lines.size(), 2u) << withFolder;
    EXPECT_EQ(again->Events[0].CallData->GetMethod(), u"Again");
  }
}
