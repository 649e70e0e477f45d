// The profiler's records, the data store with its event file, and the profiler
// extension: recording, the thread filter, nesting of Start and Stop, the areas.
#include "ProfilerTestSupport.h"

#include "nx/zud/streams/NRLCRC32.h"
#include "platform/os/Threads.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <thread>

using namespace nx_profiler_test;

namespace {

// A data store that records into memory, so a test can compare the raw bytes of its stream or
// plant damaged ones. Store holds the interface reference that keeps the object alive; Impl is a
// plain pointer to the same object and reaches the members the interface does not offer, so it
// must not be used once Store has been released.
struct TMemoryStoreFixture {
  TIntfPtr<INxProfilerDataStore> Store;
  TMemoryDataStore* Impl;
  TMemoryStoreFixture() : Impl(NxCreate<TMemoryDataStore>()) {
    Store = TIntfPtr<INxProfilerDataStore>(static_cast<INxProfilerDataStore*>(Impl));
    Impl->Initialize();
    // Creates the stream the store writes to. Bytes() and the tests that write straight to
    // Impl->Memory depend on it, because a store that was merely initialised has no stream yet.
    Impl->PrepareStream();
  }
  // The destructor body runs before the members are destroyed, so Store still holds its reference
  // while Dispose works through the raw pointer.
  ~TMemoryStoreFixture() { Impl->Dispose(); }
  // Copies the whole stream from its start, whatever its current position. The result is a
  // snapshot: records written later do not change it.
  std::vector<uint8_t> Bytes() const {
    const auto* p = static_cast<const uint8_t*>(Impl->Memory->Memory());
    return std::vector<uint8_t>(p, p + Impl->Memory->Size());
  }
};

// Serialises one object into a stream of its own, so the result holds that object's bytes and no
// event record around them. The bytes are copied out because the local stream ends with the call.
std::vector<uint8_t> Saved(INxProfilerStream* AStream) {
  TMemoryStream m;
  AStream->SaveToStream(&m);
  const auto* p = static_cast<const uint8_t*>(m.Memory());
  return std::vector<uint8_t>(p, p + m.Size());
}

TIntfPtr<INxMethodData> MethodData(const std::vector<String>& ANames, const std::vector<TNxVarRec>& AValues) {
  return ProfilerIntf<INxMethodData>(NxCreate<TNxMethodData>(ANames, AValues));
}

}  // namespace

// A version that was read is accepted from 1 up to and including the current one. With current 2,
// the versions 1 and 2 pass while 3 and 255 are refused; 0 is refused although it is below the
// current version.
TEST(ProfilerRecords, DataVersionRule) {
  struct Case {
    Byte read, current;
    bool ok;
  } cases[] = {{0, 1, false}, {1, 1, true}, {1, 2, true}, {2, 2, true}, {3, 2, false}, {255, 2, false}};
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_NO_THROW(CFxProfilerFunc::CheckDataVersion(c.read, c.current)) << int(c.read);
    } else {
      EXPECT_EQ(nx_test::MessageOf<EProfilerDataVersion>([&] { CFxProfilerFunc::CheckDataVersion(c.read, c.current); }),
                u"Dáta nie sú konzistentné.")
          << int(c.read);
    }
  }
}

TEST(ProfilerRecords, AreaBaseInitialisesOnceAndNeedsACode) {
  struct TCounting : TNxProfilerArea {
    using TNxProfilerArea::TNxProfilerArea;
    int Runs = 0;
    // Counts how often the base class calls its initialisation hook; the second Initialize must
    // not reach it again.
    void DoInitialize() override { ++Runs; }
  };
  TIntfPtr<TCounting> area(NxCreate<TCounting>(u"BO", u"Backend"));
  area->Initialize();
  area->Initialize();
  EXPECT_EQ(area->Runs, 1);
  EXPECT_EQ(area->GetFullAreaName(), u"Backend");
  // The system colours window text and window, resolved by the drawing layer when painted.
  EXPECT_EQ(static_cast<uint32_t>(area->GetFontColor()), 0xFF000008u);
  EXPECT_EQ(static_cast<uint32_t>(area->GetBackgroundColor()), 0xFF000005u);
  // The empty code is refused during construction, so no object comes out of NxCreate. The check
  // with rfind at position 0 is a prefix test: the message must begin with the text, and what
  // follows it is left open.
  String message = nx_test::MessageOf<EAssertionFailed>([] { TIntfPtr<TCounting> a(NxCreate<TCounting>(u"", u"x")); });
  EXPECT_EQ(message.rfind(u"Area is not defined.", 0), 0u) << Utf8(message);
}

TEST(ProfilerRecords, MethodDataTextsBytesAndValueKinds) {
  TIntfPtr<INxMethodData> md =
      MethodData({u"a", u"b"}, {TNxVarRec::Int(1), TNxVarRec::Text(u"x")});
  // Each pair becomes one name=value line closed by CR LF, the last one included.
  EXPECT_EQ(md->GetText(), u"a=1\r\nb=x\r\n");
  // Version 1, count 2, then each text as a count of code units and UTF-16LE: 29 bytes.
  const std::vector<uint8_t> expected = {1, 2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 1, 0, 0, 0, '1', 0,
                                         1, 0, 0, 0, 'b', 0, 1, 0, 0, 0, 'x', 0};
  EXPECT_EQ(Saved(IntfCast<INxProfilerStream>(md).get()), expected);

  // The value kinds and their texts.
  TIntfPtr<INxMethodData> kinds = MethodData(
      {u"i", u"t", u"f", u"c", u"s", u"p", u"a", u"l", u"u"},
      {TNxVarRec::Int(-7), TNxVarRec::Bool(true), TNxVarRec::Bool(false), TNxVarRec::Char('\x8A'),
       TNxVarRec::Ansi(TNxVarRec::vtString, "short"), TNxVarRec::Ansi(TNxVarRec::vtPChar, "pchar"),
       TNxVarRec::Ansi(TNxVarRec::vtAnsiString, "\x9A\xE1"), TNxVarRec::Int64Value(-9000000000LL),
       TNxVarRec::Text(u"ž")});
  // Booleans are written as 1 and 0. The single-byte texts are converted from an ANSI code page
  // and not taken as Latin-1 or UTF-8: byte 8A becomes Š, 9A becomes š and E1 becomes á.
  EXPECT_EQ(kinds->GetText(), u"i=-7\r\nt=1\r\nf=0\r\nc=Š\r\ns=short\r\np=pchar\r\na=šá\r\nl=-9000000000\r\nu=ž\r\n");

  // A name with "=" is cut at it; the rest becomes part of the value.
  TIntfPtr<INxMethodData> cut = MethodData({u"k=v"}, {TNxVarRec::Text(u"w")});
  EXPECT_EQ(cut->GetName(0), u"k");
  // The pair reads as one text, k=v=w, and the first equals sign divides it. Whoever passes a name
  // containing that sign gets back a shorter name and a longer value.
  EXPECT_EQ(cut->GetValue(0), u"v=w");

  // A floating-point value has no text form: the assertion names its kind.
  String message = nx_test::MessageOf<EAssertionFailed>([] { MethodData({u"x"}, {TNxVarRec::Float(1.5)}); });
  EXPECT_EQ(message.rfind(u"3", 0), 0u) << Utf8(message);

  // Loaded back, the pairs are the same.
  TMemoryStream m;
  IntfCast<INxProfilerStream>(md)->SaveToStream(&m);
  // Saving leaves the position behind the last byte; without the rewind the load would begin at
  // the end of the data.
  m.SetPosition(0);
  // Made without names and values, the object starts empty and takes its pairs from the stream.
  TIntfPtr<TNxMethodData> back(NxCreate<TNxMethodData>());
  back->LoadFromStream(&m);
  EXPECT_EQ(back->GetText(), md->GetText());
}

TEST(ProfilerStore, EnterRecordBytesAndMethodIds) {
  TMemoryStoreFixture f;
  const Cardinal id = f.Store->GetMethodID(u"BO", u"Cls", u"Run", 12);
  // The id is the CRC of the identity key "12BOClsRun" in UTF-16LE.
  const String key = u"12BOClsRun";
  // The CRC counts bytes while size() counts UTF-16 code units, hence the doubling: the ten
  // characters of the key make 20 bytes. The thread id stands first in the key, as decimal text.
  EXPECT_EQ(id, CRC32Hash(key.data(), Integer(key.size() * 2), 0));
  // Every byte of this counter differs, so a wrong byte order would show in the comparison below.
  f.Store->WriteEnterProc(id, 12, 0x0102030405060708LL, nullptr);
  // Tag 2 marks an enter; the id and the counter follow with the low byte first. The thread id is
  // not part of the record: a replay gets it from the call data found by the method id, whose key
  // includes the thread.
  std::vector<uint8_t> expected = {2, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24),
                                   8, 7, 6, 5, 4, 3, 2, 1, 4};
  EXPECT_EQ(f.Bytes(), expected);  // 14 bytes: tag, id, counter, no-data marker

  // An exit with method data: tag 3, marker 5 and the method-data record.
  f.Store->WriteExitProc(id, 12, 9, MethodData({u"a"}, {TNxVarRec::Int(1)}));
  const std::vector<uint8_t> all = f.Bytes();
  // The first record takes 14 bytes and so does the second up to its marker. The method data adds
  // 17: one for the version, four for the pair count, and six each for the texts "a" and "1" (a
  // four-byte length and one code unit).
  ASSERT_EQ(all.size(), 14u + 14u + 17u);
  EXPECT_EQ(all[14], 3);
  // The second record starts at offset 14; its tag, id and counter take 1 + 4 + 8 bytes, which
  // puts the marker at 14 + 13 = 27.
  EXPECT_EQ(all[27], 5);

  // The same identity keeps its id; another thread gets its own id and call data;
  // "AB"+"C" and "A"+"BC" share the identity key.
  EXPECT_EQ(f.Store->GetMethodID(u"BO", u"Cls", u"Run", 12), id);
  EXPECT_NE(f.Store->GetMethodID(u"BO", u"Cls", u"Run", 13), id);
  EXPECT_EQ(f.Store->GetMethodID(u"BO", u"AB", u"C", 1), f.Store->GetMethodID(u"BO", u"A", u"BC", 1));
  // Five further requests add just two identities: thread 13's Run and the shared key "1BOABC".
  // Together with the first one that makes three.
  EXPECT_EQ(f.Impl->MethodsList()->GetCount(), 3);
}

// Two methods of different areas and threads are interleaved on purpose: the replay must keep the
// order of recording and not group the events by method or thread.
TEST(ProfilerStore, ReplayDeliversEventsWithMethodDataThenEmptiesTheStore) {
  TMemoryStoreFixture f;
  const Cardinal a = f.Store->GetMethodID(u"BO", u"Cls", u"A", 1);
  const Cardinal b = f.Store->GetMethodID(u"SCR", u"Cls", u"B", 2);
  f.Store->WriteEnterProc(a, 1, 10, MethodData({u"n"}, {TNxVarRec::Int(5)}));
  f.Store->WriteEnterProc(b, 2, 11, nullptr);
  f.Store->WriteExitProc(a, 1, 20, nullptr);
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.Store)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  EXPECT_EQ(out->Lines, (std::vector<String>{u"enter 1 BO.Cls.A 10", u"enter 2 SCR.Cls.B 11", u"exit 1 BO.Cls.A 20"}));
  // An ASSERT, because the next line uses the method data and must not run without it.
  ASSERT_TRUE(out->Events[0].MD);
  EXPECT_EQ(out->Events[0].MD->GetText(), u"n=5\r\n");
  EXPECT_EQ(out->Ends, 1);
  // A replay consumes the recording: both the list of methods and the stream are empty afterwards,
  // so method ids obtained before it must not be used for new records.
  EXPECT_EQ(f.Impl->MethodsList()->GetCount(), 0);
  EXPECT_EQ(f.Impl->Memory->Size(), 0);

  // A second replay without recording delivers only the end.
  TIntfPtr<TRecordingOutput> again = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.Store)->ExportStatistics(AsDestination(again), ogbAreaClassMethod);
  EXPECT_TRUE(again->Lines.empty());
  EXPECT_EQ(again->Ends, 1);

  // Recording goes on into the emptied stream.
  f.Store->WriteEnterProc(f.Store->GetMethodID(u"BO", u"C", u"M", 1), 1, 5, nullptr);
  // One record without method data is 14 bytes, which shows that writing began again at the start
  // of the stream. The method id was requested anew because the replay had cleared the list.
  EXPECT_EQ(f.Impl->Memory->Size(), 14);
}

TEST(ProfilerStore, DamagedStreamsStopTheReplayAndEmptyTheStore) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    String message;
  };
  // This store serves just to learn the id. An id depends on the identity key alone, so the same
  // value holds in each fresh store below once that store has registered the same method.
  TMemoryStoreFixture probe;
  const Cardinal id = probe.Store->GetMethodID(u"BO", u"C", u"M", 1);
  // Builds a complete 14-byte record with counter 1. A case then differs from a good record in one
  // field, and the error can be traced to that field.
  auto rec = [&](uint8_t tag, Cardinal mid, uint8_t marker) {
    return std::vector<uint8_t>{tag, uint8_t(mid), uint8_t(mid >> 8), uint8_t(mid >> 16), uint8_t(mid >> 24),
                                1, 0, 0, 0, 0, 0, 0, 0, marker};
  };
  const Case cases[] = {
      {"unknown tag", {7}, u"Profiler stream: Unexpected TransmitTag 7 Position: 1 Data size: 2"},
      {"unknown method", rec(2, id + 1, 4), u"Cannot find method!"},
      {"bad marker", rec(2, id, 9), u"Dáta nie sú konzistentné."},
  };
  for (const auto& c : cases) {
    TMemoryStoreFixture f;
    // Registers the method so that its id is known. The "bad marker" case thus gets past the
    // method lookup, while id + 1 in "unknown method" finds nothing.
    f.Store->GetMethodID(u"BO", u"C", u"M", 1);
    f.Impl->Memory->WriteBuffer(c.bytes.data(), NativeInt(c.bytes.size()));
    TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
    // EProfiler is also the base of the data-version error, so one expected type serves the whole
    // table and the message tells the cases apart.
    EXPECT_EQ(nx_test::MessageOf<EProfiler>([&] {
                IntfCast<INxExportStatistics>(f.Store)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
              }),
              c.message)
        << c.name;
    // The destination never hears of an end, which is how it can tell a broken replay from a
    // finished one. The store is emptied all the same, so the damaged data cannot be replayed
    // again.
    EXPECT_EQ(out->Ends, 0) << c.name;
    EXPECT_EQ(f.Impl->Memory->Size(), 0) << c.name;
    EXPECT_EQ(f.Impl->MethodsList()->GetCount(), 0) << c.name;
  }
}

TEST(ProfilerStore, EventFileIsPrivateAndGoesWithTheStore) {
  TProfilerFixture f;
  EXPECT_TRUE(f.TempFiles().empty());  // no stream before the first Start
  f.Handler()->Start();
  const String file = f.StoreImpl()->TempFileName();
  ASSERT_FALSE(file.empty());
  struct stat st {};
  ASSERT_EQ(::stat(Utf8(file).c_str(), &st), 0);
  // The mask drops the file-type bits from st_mode; 0600 leaves reading and writing to the owner
  // and nothing to group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(f.TempFiles().size(), 1u);
  // Enough events to pass the write buffer more than once, then the replay reads them
  // back from the file.
  TIntfPtr<INxProfiler> p = f.ACe->GetBOProfiler();
  // The loop writes 4000 records of 14 bytes, 56000 bytes in all, but registers just seven
  // methods.
  for (int i = 0; i < 2000; ++i) {
    p->EnterProc(u"Cls", i % 7, nullptr);
    p->ExitProc(u"Cls", i % 7, nullptr);
  }
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  EXPECT_EQ(out->Lines.size(), 4000u);
  // The event file outlives the replay, which merely empties it; disposing the store is what
  // removes it.
  IntfCast<INxDisposable>(f.Store)->Dispose();
  EXPECT_TRUE(f.TempFiles().empty());
}

TEST(ProfilerStore, FourThreadsReplayInPerThreadOrder) {
  TProfilerFixture f;
  f.Handler()->Start();
  TIntfPtr<INxProfiler> p = f.ACe->GetSCRProfiler();
  // Sized before the threads start: each thread writes its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<Cardinal> ids(4);
  std::vector<std::thread> threads;
  // The loop variable t is captured by value. By reference, a thread could see the number of a
  // later one, and the slots and class names would get mixed up.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      ids[size_t(t)] = nx_os::CurrentThreadId();
      for (int i = 0; i < 500; ++i) {
        p->EnterProc(u"T" + IntToStr(t), i, nullptr);
        p->ExitProc(u"T" + IntToStr(t), i, nullptr);
      }
    });
  // Joining comes before Stop so that no call is still on its way when recording ends, and it
  // makes the ids written by the threads readable here.
  for (auto& th : threads) th.join();
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  ASSERT_EQ(out->Events.size(), 4000u);
  // Per thread: enter i, exit i, enter i+1, ... and the counters never go back.
  std::map<Cardinal, int> next;
  std::map<Cardinal, Int64> last;
  for (const auto& e : out->Events) {
    const Cardinal thread = e.CallData->GetThreadID();
    // n is the position of the event within its own thread. Even positions are enters and odd ones
    // exits, and n / 2 is the method number: 0 and 1 give method 0, 2 and 3 give method 1.
    const int n = next[thread]++;
    EXPECT_EQ(e.Enter, n % 2 == 0);
    EXPECT_EQ(e.CallData->GetMethod(), IntToStr(n / 2));
    // Equal counters are allowed, since two calls may fall into one tick. The comparison stays
    // within a thread; nothing is claimed about the order between threads.
    EXPECT_GE(e.Counter, last[thread]);
    last[thread] = e.Counter;
  }
  ASSERT_EQ(next.size(), 4u);
  // Together with the size check this ties the recorded thread ids to the real ones: an id that
  // recorded nothing would be inserted here with 0 and fail.
  for (Cardinal id : ids) EXPECT_EQ(next[id], 1000);
}

TEST(ProfilerExtension, NothingIsRecordedWhileStoppedOrFiltered) {
  TProfilerFixture f;
  TIntfPtr<INxProfiler> p = f.ACe->GetBOProfiler();
  p->EnterProc(u"C", u"Off", nullptr);  // stopped: nothing, not even a stream
  EXPECT_TRUE(f.StoreImpl()->TempFileName().empty());
  EXPECT_EQ(f.StoreImpl()->MethodsList()->GetCount(), 0);

  // Only the listed threads are recorded; after the last Stop every thread is again.
  f.Handler()->AddEnabledThread(10);
  f.Handler()->AddEnabledThread(20);
  f.Handler()->AddEnabledThread(10);
  // The repeated 10 is dropped and the order of first addition is kept.
  EXPECT_EQ(f.Impl()->EnabledThreads(), (std::vector<Cardinal>{10, 20}));
  f.Handler()->Start();
  p->EnterProc(u"C", u"Filtered", nullptr);
  // The filter acts before the method is registered, so a thread that is not listed leaves neither
  // an event nor an entry in the method list.
  EXPECT_EQ(f.StoreImpl()->MethodsList()->GetCount(), 0);
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { f.Handler()->AddEnabledThread(30); })
                .rfind(u"Profiler: Povolená vlákna lze přidávat jenom při zastaveném profilování", 0),
            0u);
  f.Handler()->Stop();
  // The filter holds for one run of profiling; whoever needs it again must add the threads again
  // before the next Start.
  EXPECT_TRUE(f.Impl()->EnabledThreads().empty());
  f.Handler()->Start();
  p->EnterProc(u"C", u"All", nullptr);
  EXPECT_EQ(f.StoreImpl()->MethodsList()->GetCount(), 1);
  f.Handler()->Stop();
}

TEST(ProfilerExtension, StartAndStopNest) {
  TProfilerFixture f;
  f.Handler()->Start();
  f.Handler()->Start();
  f.Handler()->Stop();
  // Two Starts and one Stop leave a depth of one, so profiling is still on; the second Stop ends
  // it.
  EXPECT_TRUE(f.Handler()->GetEnabled());
  f.Handler()->Stop();
  EXPECT_FALSE(f.Handler()->GetEnabled());
  // A Stop without a matching Start is an assertion and does not take the depth below zero
  // unnoticed.
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { f.Handler()->Stop(); })
                .rfind(u"Profiler: chyba v zanoření Start() a Stop()", 0),
            0u);
  // The store cannot change while profiling runs.
  f.Handler()->Start();
  EXPECT_THROW(f.Controller()->SetDataStore(nullptr), EAssertionFailed);
  f.Handler()->Stop();
  EXPECT_THROW(IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(nullptr, ogbArea), EAssertionFailed);
}

TEST(ProfilerExtension, CountersNumericMethodsAndTheAreaCodes) {
  TProfilerFixture f;
  f.Handler()->Start();
  f.Controller()->EnterProc(u"BO", u"C", u"M", nullptr, 12345);
  const Int64 before = f.Controller()->GetPerformanceCounter();
  // Here -1 asks the controller to read the counter itself, unlike the 12345 above, which is
  // stored as given. The readings taken before and after bracket the value, as its exact size
  // cannot be known.
  f.Controller()->ExitProc(u"BO", u"C", u"M", nullptr, -1);
  const Int64 after = f.Controller()->GetPerformanceCounter();
  f.ACe->GetPSAProfiler()->EnterProc(u"C", 42, nullptr);
  f.ACe->GetPSAProfiler()->EnterProc(u"C", u"42", nullptr);
  f.Handler()->Stop();
  TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
  IntfCast<INxExportStatistics>(f.ACe)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
  ASSERT_EQ(out->Events.size(), 4u);
  EXPECT_EQ(out->Events[0].Counter, 12345);
  EXPECT_GE(out->Events[1].Counter, before);
  EXPECT_LE(out->Events[1].Counter, after);
  // The persist-action profiler records under "PA"; 42 and "42" are one method.
  EXPECT_EQ(out->Events[2].CallData->GetArea(), u"PA");
  // The integer is turned into its decimal text before the identity is formed, so both events
  // point to the same call data object.
  EXPECT_TRUE(out->Events[2].CallData == out->Events[3].CallData);

  // Each getter's area code.
  EXPECT_EQ(f.ACe->GetBackendProfiler()->GetArea(), u"BND");
  EXPECT_EQ(f.ACe->GetDataSetProfiler()->GetArea(), u"DT");
  EXPECT_EQ(f.ACe->GetStoreClosingProfiler()->GetArea(), u"STCL");
  EXPECT_EQ(f.ACe->GetRollProfiler()->GetArea(), u"ROL");
  // The getter hands out the same object each time, so callers may compare or keep it.
  EXPECT_TRUE(f.ACe->GetBOProfiler() == f.ACe->GetBOProfiler());
  EXPECT_TRUE(f.ACe->GetBOProfiler()->GetOwner());
}

TEST(ProfilerExtension, ProfilersMadeBeforeTheStoreStayDummies) {
  // The fixture is made without a data store, which is what makes the getter below answer with a
  // dummy.
  TProfilerFixture f(false);
  TIntfPtr<INxProfiler> early = f.ACe->GetUFProfiler();
  EXPECT_FALSE(early->GetEnabled());
  EXPECT_FALSE(early->NewMethodData({u"a"}, {TNxVarRec::Int(1)}));
  EXPECT_FALSE(early->GetOwner());
  EXPECT_THROW(f.Handler()->Start(), EAssertionFailed);  // no store yet
  f.SetStore();
  // The extension keeps the profiler it handed out first and does not replace the dummy when a
  // store arrives. An area whose getter is called too early therefore stays silent; the store has
  // to be set before the first request.
  EXPECT_TRUE(f.ACe->GetUFProfiler() == early);
  f.Handler()->Start();
  early->EnterProc(u"C", u"M", nullptr);  // vanishes
  EXPECT_EQ(f.StoreImpl()->MethodsList()->GetCount(), 0);
  // The exception area's profiler is published with the store and goes at finalisation.
  EXPECT_TRUE(ExceptionProfiler() == f.ACe->GetEProfiler());
  f.Handler()->Stop();
}

TEST(ProfilerExtension, AreasAreFoundOrMadeOnTheFly) {
  TProfilerFixture f;
  auto c = f.Controller();
  c->RegisterArea(ProfilerIntf<INxProfilerArea>(NxCreate<TNxProfilerArea>(u"BO", u"BusinessObject")));
  // An area code can be registered once. The refused attempt changes nothing: the lookup below
  // still finds the first full name.
  EXPECT_THROW(c->RegisterArea(ProfilerIntf<INxProfilerArea>(NxCreate<TNxProfilerArea>(u"BO", u"Again"))),
               EAssertionFailed);
  EXPECT_EQ(nx_test::MessageOf<EAssertionFailed>([&] { c->RegisterArea(nullptr); })
                .rfind(u"Area helper instance was not specified.", 0),
            0u);
  EXPECT_EQ(c->FindArea(u"BO")->GetFullAreaName(), u"BusinessObject");
  TIntfPtr<INxProfilerArea> stcl = c->FindArea(u"STCL");
  // An unknown code is not an error: an area is made whose full name is the code itself, and the
  // next lookup returns that same object.
  EXPECT_EQ(stcl->GetFullAreaName(), u"STCL");
  EXPECT_TRUE(c->FindArea(u"STCL") == stcl);
  // The registered BO and the STCL made by the lookup; the two refused registrations left no
  // entry.
  EXPECT_EQ(f.Impl()->AreaHelpers().size(), 2u);
  EXPECT_THROW(c->FindArea(u""), EAssertionFailed);
}

TEST(ProfilerExtension, AFailingStoreSwitchesProfilingOff) {
  // A store whose writes fail, as a full disk would.
  struct TFailingStore : TNxProfilerDataStore {
    void WriteEnterProc(Cardinal, Cardinal, Int64, const TIntfPtr<INxMethodData>&) override {
      throw EWriteError(u"Stream write error");
    }
  };
  TProfilerFixture f(false);
  // The store is put together by hand because the fixture was made without one. It is initialised
  // before the controller receives it, and its replaced write method is called in place of the
  // real one.
  f.Store = ProfilerIntf<INxProfilerDataStore>(static_cast<TNxProfilerDataStore*>(NxCreate<TFailingStore>()));
  IntfCast<INxProfilerDataStoreInternals>(f.Store)->Initialize();
  f.Controller()->SetDataStore(f.Store);
  f.Handler()->Start();
  // The write error must not reach the profiled code. It is caught on the way and profiling is
  // switched off, so a failing store costs the recording and not the caller's work.
  EXPECT_NO_THROW(f.ACe->GetBOProfiler()->EnterProc(u"C", u"M", nullptr));
  EXPECT_FALSE(f.Handler()->GetEnabled());
}

TEST(ProfilerExtension, TheWindowIsMadeOnceAndShownEachTime) {
  // Counts the calls, so the test can tell the single initialisation from the repeated showing.
  struct TForm : TInterfaced<TInterfacedObject, INxProfilerControlForm> {
    int Inits = 0, Shows = 0;
    void InitializeForm() override { ++Inits; }
    void Show() override { ++Shows; }
  };
  TProfilerFixture f;
  f.Handler()->ShowControlForm();  // no window layer: nothing to show
  TIntfPtr<TForm> form(NxCreate<TForm>());
  int made = 0;
  f.Impl()->SetControlFormFactory([&](const TIntfPtr<INxApplicationContext>& AContext) {
    ++made;
    EXPECT_TRUE(AContext);
    // Returns the test's own form, so its counters can be read after the extension has used it.
    return TIntfPtr<INxProfilerControlForm>(static_cast<INxProfilerControlForm*>(form.get()));
  });
  f.Handler()->ShowControlForm();
  f.Handler()->ShowControlForm();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(form->Inits, 1);
  // The first call makes, initialises and shows the form, the second just shows it. The call
  // before the factory was set counts nowhere.
  EXPECT_EQ(form->Shows, 2);
}

namespace {

// Method data in a replayed stream with counts no recording writes: a negative or huge
// number of pairs, a text longer than the stream, the extremes of the 32-bit range. Each
// ends the replay with an error (or, for a count of 0 or less, reads no pairs); none reads
// past the data or asks for memory the data cannot fill.
TEST(ProfilerStore, MethodDataOfHostileCountsEndsTheReplay) {
  TMemoryStoreFixture probe;
  const Cardinal id = probe.Store->GetMethodID(u"BO", u"C", u"M", 1);
  // Splits a number into four bytes, low byte first, as the stream stores its counts and lengths.
  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  // Everything up to the marker 5 and the version 1 is valid, so the outcome of a case depends on
  // the appended count and texts alone.
  auto enterWith = [&](const std::vector<uint8_t>& AData) {
    std::vector<uint8_t> r = {2, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24),
                              1, 0, 0, 0, 0, 0, 0, 0, 5, 1};
    r.insert(r.end(), AData.begin(), AData.end());
    return r;
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> AParts) {
    std::vector<uint8_t> all;
    for (const auto& p : AParts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Counts and lengths are signed 32-bit numbers: 0x80000000 is -2147483648 and 0xFFFFFFFF is -1.
  // A length is in code units, so 0x7FFFFFFF stands for 4294967294 bytes, more than a signed
  // 32-bit product can hold. In the last case the value announces three units, or six bytes, and
  // two follow.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Fails;
  } cases[] = {
      {"no pairs", enterWith(le32(0)), false},
      {"a negative count", enterWith(le32(0x80000000u)), false},
      {"more pairs than bytes", enterWith(le32(0x7FFFFFFFu)), true},
      {"a name longer than the data", enterWith(join({le32(1), le32(0x7FFFFFFFu)})), true},
      {"a name of a negative length", enterWith(join({le32(1), le32(0xFFFFFFFFu)})), true},
      {"a name of the lowest length", enterWith(join({le32(1), le32(0x80000000u)})), true},
      {"a value cut short", enterWith(join({le32(1), le32(1), {'a', 0}, le32(3), {'b', 0}})), true},
  };
  for (const auto& c : cases) {
    TMemoryStoreFixture f;
    f.Store->GetMethodID(u"BO", u"C", u"M", 1);
    f.Impl->Memory->WriteBuffer(c.Bytes.data(), NativeInt(c.Bytes.size()));
    TIntfPtr<TRecordingOutput> out = NewRecordingOutput();
    bool failed = false;
    // Caught by hand and not with EXPECT_THROW, since some cases must succeed and the type of the
    // error may differ from case to case.
    try {
      IntfCast<INxExportStatistics>(f.Store)->ExportStatistics(AsDestination(out), ogbAreaClassMethod);
    } catch (const Exception&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.Fails) << c.Name;
    // The store is empty in either outcome, after a replay that succeeded as well as after one
    // that failed.
    EXPECT_EQ(f.Impl->Memory->Size(), 0) << c.Name;
  }
}

}  // namespace
