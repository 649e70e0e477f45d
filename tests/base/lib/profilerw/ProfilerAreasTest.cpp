// The 28 areas: codes, names, colours, the decoded captions and the detail panels; and
// the profiler's project extension with its start-up and shut-down.
#include "base/lib/profilerw/uProfilerAreas.h"
#include "base/lib/profilerw/uProfilerProject.h"

#include "base/lib/Core/frame/projects/iProject.h"
#include "nx/profilere/uProfilerStatistics.h"
#include "nx/zud/text/ZUDBuffer.h"
#include "tests/nx/profilere/ProfilerTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <map>

using namespace nx_profiler_test;

namespace {

// Both ids are constants of the whole file, so the c_str() pointers that the case tables take from
// them stay valid while the tests run.
const String kClass = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // a packed class id
const String kOther = u"0123456789ABCDEFGHIJKLMNOP";  // a packed id nothing is stored under

// Descriptors stored under kClass: business class "Order", SQL persistence "ORDERS" with
// object action 3 "Reload" and class action 1 "Purge".
class TFakeDescriptors : public TNxProfilerDescriptorSource {
 public:
  TFakeDescriptors() { SetCurrent(this); }
  ~TFakeDescriptors() override { SetCurrent(nullptr); }
  String ActionSQL = u"SELECT * FROM ORDERS WHERE ID = :ID";
  String ClassName = u"Order";
  // Has to be set before a descriptor is opened, since both Open methods create their object in
  // it; TAreasFixture does so first thing in its constructor.
  TIntfPtr<INxApplicationContext> Context;  // the descriptors' context

  std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> OpenClass(const String& APackedId) override {
    // The deleter is a function pointer and must be given even to an empty pointer. An id other
    // than kClass returns that empty pointer, which means "no descriptor" to the caller and drives
    // the fallback captions in the tests.
    std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> d(nullptr, &TObject::Free);
    if (APackedId != kClass) return d;
    d.reset(NxCreate<TNxClassDescriptor>(Context));
    // Read anew at each call, so a test can change ClassName or ActionSQL and see the change with
    // the next descriptor opened.
    d->Name = ClassName;
    return d;
  }
  std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> OpenPersistSQL(const String& APackedId) override {
    std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> d(nullptr, &TObject::Free);
    if (APackedId != kClass) return d;
    d.reset(NxCreate<TNxPersistSQLClassDescriptor>(Context));
    d->Name = u"ORDERS";
    d->CmdSelect = u"SELECT";
    d->CmdInsert = u"INSERT";
    d->CmdUpdate = u"UPDATE";
    d->CmdDelete = u"DELETE";
    d->CmdAllIDs = u"ALLIDS";
    // Text and name of an action are stored under the same index, and object and class actions are
    // counted apart. Index 7, which some cases ask for, is left without a name on purpose to reach
    // the fallback.
    d->SetCmdObjectAction(3, ActionSQL);
    d->SetCmdObjectActionName(3, u"Reload");
    d->SetCmdClassAction(1, u"DELETE FROM ORDERS");
    d->SetCmdClassActionName(1, u"Purge");
    return d;
  }
};

// A profiler with the areas registered, the fake descriptors in place and a statistics output to
// create entries in. The base fixture is built first, so Context and ACe are ready when this
// constructor uses them.
struct TAreasFixture : TProfilerFixture {
  TFakeDescriptors Descriptors;
  TOutputGuard Out{nullptr};
  TAreasFixture() {
    Descriptors.Context = TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(Context.get()));
    RegisterProfilerAreas(ACe);
    Out.Output = CFxProfilerOutputStatistic::New(Handler());
  }
  TIntfPtr<INxProfilerArea> Area(const String& ACode) { return Controller()->FindArea(ACode); }
  // The class caption gets the method too, because for some areas it depends on it: SRV gives
  // "PA.ORDERS" for "Execute" but "ORDERS" for "Action?O3" on the same class.
  String ClassCaption(const String& ACode, const String& AClass, const String& AMethod = u"M") {
    return Area(ACode)->GetClassCaption(TNxProfilerMathodCallData::New(ACode, AClass, AMethod, 1));
  }
  String MethodCaption(const String& ACode, const String& AClass, const String& AMethod) {
    return Area(ACode)->GetMethodCaption(TNxProfilerMathodCallData::New(ACode, AClass, AMethod, 1));
  }
  TIntfPtr<INxMethodStatistics> Entry(const String& ACode, const String& AClass, const String& AMethod) {
    auto e = Out.Stats()->NewMethodStatistics(TNxProfilerMathodCallData::New(ACode, AClass, AMethod, 1),
                                              ogbAreaClassMethod);
    // The entry is kept so that the destructor can dispose it; callers may pass the returned
    // reference on and forget it.
    fEntries.push_back(e);
    return e;
  }
  std::unique_ptr<TNxProfilerAreaDetail> Detail(const String& ACode) {
    // Each call creates a new panel that the caller owns, typed as the base class; tests cast it
    // down to reach the members of one area.
    return IntfCast<INxProfilerAreaFrame>(Area(ACode))->CreateForm();
  }
  ~TAreasFixture() {
    // Entries are disposed explicitly, while the output that made them still exists: this body
    // runs before the members and the base fixture are destroyed.
    for (auto& e : fEntries) IntfCast<INxDisposable>(e)->Dispose();
    Descriptors.Context = nullptr;
  }

 private:
  std::vector<TIntfPtr<INxMethodStatistics>> fEntries;
};

}  // namespace

TEST(ProfilerAreas, TheTwentyEightAreasInOrder) {
  TProfilerFixture f;
  RegisterProfilerAreas(f.ACe);
  // The table follows the order of registration, as the loop compares it with the helpers index by
  // index. A new area has to be entered here at the same place.
  struct Row {
    const char16_t *code, *name;
    Integer colour;
  } rows[] = {{u"BO", u"BusinessObject", 0x007EFF98},   {u"PA", u"PersistAction", 0x00FFFFFF},
              {u"SCR", u"Skripting", 0x00FFD8D8},       {u"TCP", u"TCP/IP", 0x00C8C8FF},
              {u"ROL", u"Rolls", 0x008CFFFF},           {u"PCH", u"PersistChannel", 0x00C1FFFF},
              {u"SRV", u"ApplicationServer", 0x007DC1FF}, {u"ALA", u"ActionListAction", 0x00F0F0F0},
              {u"SITE", u"Site", 0x00C9C994},           {u"SG", u"ShowGrid", 0x0095BAD3},
              {u"UF", u"UserForm", 0x00E8DCE3},         {u"E", u"Exception", 0x00AED5DA},
              {u"RC", u"RestoreConnection", 0x00D7FFFF}, {u"UC", u"UpdateConnection", 0x00B7FFC5},
              {u"FR", u"Frame", 0x00F2FF79},            {u"SH", u"Shell", 0x009696FF},
              {u"CRP", u"CRPlanning", 0x00FFF095},      {u"SCM", u"SCM", 0x00FFDD7D},
              {u"UI", u"UserInteraction", 0x00CDB0C2},  {u"AST", u"AutoServerTask", 0x00D7D7D7},
              {u"SM", u"ServiceManager", 0x00ABFF7E},   {u"CPNT", u"Component", 0x0095BAD3},
              {u"DT", u"DataSet", 0x0095BAD3},          {u"DP", u"DataProtection", 0x0095BAD3},
              {u"DSQL", u"Dynamic SQL", 0x0088A9BF},    {u"CH", u"Cache", 0x00C0A689},
              {u"WA", u"WebAPI", 0x00CDB0C2},           {u"BND", u"Backend", 0x00C6D6FF}};
  auto helpers = f.Impl()->AreaHelpers();
  // Ends the test on a mismatch, since the loop below uses the helpers' index to read rows.
  ASSERT_EQ(helpers.size(), std::size(rows));
  for (size_t i = 0; i < helpers.size(); ++i) {
    EXPECT_EQ(helpers[i]->GetArea(), rows[i].code);
    EXPECT_EQ(helpers[i]->GetFullAreaName(), rows[i].name);
    EXPECT_EQ(helpers[i]->GetBackgroundColor(), rows[i].colour) << Utf8(rows[i].code);
    // The cast compares bit patterns: 0xFF000008 is above the largest positive 32-bit Integer, so
    // the signed value is negative.
    EXPECT_EQ(static_cast<uint32_t>(helpers[i]->GetFontColor()), 0xFF000008u);  // the system window text
  }
  EXPECT_EQ(f.Controller()->FindArea(u"BND")->GetFullAreaName(), u"Backend");
  EXPECT_THROW(RegisterProfilerAreas(f.ACe), EAssertionFailed);  // the codes are taken
  EXPECT_THROW(RegisterProfilerAreas(nullptr), EAssertionFailed);
}

TEST(ProfilerAreas, Captions) {
  TAreasFixture f;
  // In PA and SRV methods the part after '?' is O or C for an object or class action, then its
  // index, then data: "Wipe?C1x" finds class action 1, "Purge", and ignores the "x". In SCR the
  // last number selects the suffix, with -1 adding none and 9 giving "unknown". In TCP the third
  // part is the command, 3 being CallMethod. The value 4294967299 is 2^32 + 3, so a conversion
  // that cut it to 32 bits would wrongly find command or action 3.
  struct Case {
    const char16_t *code, *cls, *method, *classCaption, *methodCaption;
  } cases[] = {
      {u"BO", kClass.c_str(), u"Save", u"Order", u"Save"},
      {u"BO", u"Plain", u"Save", u"Plain", u"Save"},
      {u"ROL", kClass.c_str(), u"m", u"Order", u"m"},
      {u"DT", u"abcdefghijklmnopqrstuvwxyz", u"m", u"abcdefghijklmnopqrstuvwxyz", u"m"},  // not a packed id
      {u"SCR", kClass.c_str(), u"unit?proc?-1", u"Order", u"unit.proc"},
      {u"SCR", u"short", u"unit?proc?3", u"short", u"unit.proc.roll"},
      {u"SCR", u"x", u"unit??9", u"x", u"unit..unknown"},
      {u"TCP", kClass.c_str(), u"Cls?Meth?3?414200", u"Order", u"Cls.Meth.CallMethod"},
      {u"TCP", kOther.c_str(), u"no question marks", kOther.c_str(), u"no question marks"},
      {u"PA", kClass.c_str(), u"Load?O3", u"ORDERS", u"Reload(Load)"},
      {u"PA", kClass.c_str(), u"Wipe?C1x", u"ORDERS", u"Purge(Wipe)"},
      {u"PA", kClass.c_str(), u"Load?O7", u"ORDERS", u"Load"},  // the action has no name
      {u"PA", kOther.c_str(), u"Load?O3", kOther.c_str(), u"Load"},
      {u"PA", kClass.c_str(), u"plain", u"ORDERS", u"plain"},
      {u"SRV", kClass.c_str(), u"Execute", u"PA.ORDERS", u"Execute"},
      {u"SRV", kClass.c_str(), u"Action?O3", u"ORDERS", u"Reload(Action)"},
      {u"SRV", kOther.c_str(), u"Action?O3", kOther.c_str(), u"Action?O3"},
      {u"SH", kClass.c_str(), u"m", kClass.c_str(), u"m"},
      // Numbers past 32 bits are no numbers: an unknown kind, command or action.
      {u"SCR", u"x", u"unit?proc?99999999999", u"x", u"unit.proc.unknown"},
      {u"SCR", u"x", u"unit?proc?-2147483649", u"x", u"unit.proc.unknown"},
      {u"TCP", kClass.c_str(), u"Cls?Meth?4294967299?41", u"Order", u"Cls.Meth.Unknown"},
      {u"PA", kClass.c_str(), u"Load?O4294967299", u"ORDERS", u"Load"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.ClassCaption(c.code, c.cls, c.method), c.classCaption) << Utf8(c.code) << " " << Utf8(c.method);
    EXPECT_EQ(f.MethodCaption(c.code, c.cls, c.method), c.methodCaption) << Utf8(c.code) << " " << Utf8(c.method);
  }
  // A script text that does not match names the text and the pattern; the display name
  // shows that message.
  auto bad = f.Entry(u"SCR", u"x", u"nothing");
  // A search backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(bad->GetDisplayMethod().rfind(u"RegEx: nothing doesnt match (\\S+)\\?(\\S*)\\?(-?\\d+)", 0), 0u)
      << Utf8(bad->GetDisplayMethod());
  // The display name joins area code, class caption and method caption with dots, so it shows the
  // decoded names and not the packed id.
  EXPECT_EQ(f.Entry(u"PA", kClass, u"Load?O3")->GetDisplayMethod(), u"PA.ORDERS.Reload(Load)");
}

TEST(ProfilerAreas, Decoders) {
  auto srv = TNxMethodDecoder::New(TNxMethodDecoderKind::SRV);
  // The SRV decoder takes text without an action suffix as a bare method name and reports index
  // -1. The PA decoder refuses the same text, so its callers need a path for a failed decode.
  ASSERT_TRUE(srv->Decode(u"Whole text"));
  EXPECT_EQ(srv->GetMethodName(), u"Whole text");
  EXPECT_EQ(srv->GetActionIndex(), -1);
  auto pa = TNxMethodDecoder::New(TNxMethodDecoderKind::PA);
  EXPECT_FALSE(pa->Decode(u"Whole text"));
  // The index ends at the first character that is no digit, here after 12, and the remainder is
  // data. The line break inside it checks that the data is not cut at the end of the line.
  ASSERT_TRUE(pa->Decode(u"Run?C12a\nb"));
  EXPECT_EQ(pa->GetMethodName(), u"Run");
  EXPECT_FALSE(pa->IsObjectAction());
  EXPECT_EQ(pa->GetActionIndex(), 12);
  EXPECT_EQ(pa->GetData(), u"a\nb");
  auto tcp = TNxTCPMethodDecoder::New();
  // Commands 1 to 7 have names; 0 and 8 probe the values just outside on either side.
  const char16_t* const names[] = {u"Unknown", u"CreateObject", u"DropObject", u"CallMethod", u"CastObject",
                                   u"Ping",    u"Result",       u"Check",      u"Unknown"};
  for (int i = 0; i <= 8; ++i) {
    // The text after the last '?' is empty: a call without data bytes must still decode.
    ASSERT_TRUE(tcp->Decode(u"a?b?" + IntToStr(i) + u"?"));
    EXPECT_EQ(tcp->GetCommandName(), names[i]);
  }
}

TEST(ProfilerAreas, DetailPanels) {
  TAreasFixture f;
  // PA: the action's SQL text, then the parameters.
  auto pa = f.Detail(u"PA");
  EXPECT_EQ(pa->FormClassName(), u"TNxProfilerPSAAreaForm");
  auto* paDetail = dynamic_cast<TNxProfilerPSAAreaDetail*>(pa.get());
  ASSERT_TRUE(paDetail);
  paDetail->UpdateData(f.Entry(u"PA", kClass, u"Load?O3"));
  EXPECT_EQ(paDetail->Text(), f.Descriptors.ActionSQL);
  // Parameters are name=value pairs separated by character 30, and they follow the action index
  // directly. In "Load?O3a=1" the digits stop at "a", so the index is 3 and the data starts with
  // "a=1".
  const String params = String(u"a=1") + char16_t(30) + u"b=2";
  paDetail->UpdateData(f.Entry(u"PA", kClass, u"Load?O3" + params));
  EXPECT_EQ(paDetail->Text(), f.Descriptors.ActionSQL + u"\r\na:\r\n1\r\n" + String(80, u'-') + u"\r\nb:\r\n2");
  // An SQL text that consists of just this marker, whatever its letter case and surrounding
  // blanks, is left out when there are parameters to show. The expected text therefore starts with
  // "a:" and has no SQL line.
  f.Descriptors.ActionSQL = u" {sql} ";
  paDetail->UpdateData(f.Entry(u"PA", kClass, u"Load?O3" + params));
  EXPECT_EQ(paDetail->Text(), u"a:\r\n1\r\n" + String(80, u'-') + u"\r\nb:\r\n2");
  paDetail->SetWordWrap(true);
  // Wrapped lines need no sideways scrolling, so the horizontal bar goes away and comes back with
  // the wrapping.
  EXPECT_EQ(paDetail->ScrollBars(), TNxProfilerPSAAreaDetail::ssVertical);
  paDetail->SetWordWrap(false);
  EXPECT_EQ(paDetail->ScrollBars(), TNxProfilerPSAAreaDetail::ssBoth);
  EXPECT_THROW(paDetail->UpdateData(nullptr), EAssertionFailed);

  // SRV: the SQL command of the method.
  auto srv = f.Detail(u"SRV");
  auto* srvDetail = dynamic_cast<TNxProfilerAppServerAreaDetail*>(srv.get());
  ASSERT_TRUE(srvDetail);
  // Pairs each method with the command text the panel must pick. "load" in lower case and "Test"
  // both lead to the select command, "Action?C1" takes the text of class action 1, and a name with
  // no command gives empty text.
  const std::pair<const char16_t*, const char16_t*> commands[] = {
      {u"load", u"SELECT"}, {u"ObjectCount", u"ALLIDS"}, {u"Insert", u"INSERT"}, {u"Save", u"UPDATE"},
      {u"Test", u"SELECT"}, {u"Delete", u"DELETE"},      {u"Action?C1", u"DELETE FROM ORDERS"}, {u"Other", u""}};
  for (const auto& [method, text] : commands) {
    srvDetail->UpdateData(f.Entry(u"SRV", kClass, method));
    EXPECT_EQ(srvDetail->Text(), text) << Utf8(method);
  }
  srvDetail->UpdateData(f.Entry(u"SRV", kOther, u"Load"));
  EXPECT_EQ(srvDetail->Text(), u"");

  // TCP: a dump of 24 bytes a row.
  auto tcp = f.Detail(u"TCP");
  auto* tcpDetail = dynamic_cast<TNxProfilerTCPAreaDetail*>(tcp.get());
  ASSERT_TRUE(tcpDetail);
  // "414200" is three bytes in hex: 41, 42 and 00. Column 0 holds the offset, columns 1 to 24 the
  // bytes and column 25 the characters, so the row reads "AB." with the zero byte shown as a dot,
  // and column 4 is already empty.
  tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"Cls?Meth?3?414200"));
  ASSERT_TRUE(tcpDetail->BottomVisible());
  ASSERT_EQ(tcpDetail->RowCount(), 1);
  EXPECT_EQ(tcpDetail->Cell(0, 0), u"00000000:");
  EXPECT_EQ(tcpDetail->Cell(1, 0), u"41");
  EXPECT_EQ(tcpDetail->Cell(3, 0), u"00");
  EXPECT_EQ(tcpDetail->Cell(4, 0), u"");
  EXPECT_EQ(tcpDetail->Cell(25, 0), u"AB.");
  // The two sizes lie on either side of a row boundary: 24 bytes just fill one row, and the 25th
  // opens a second. A byte is two hex digits, hence twice n characters.
  for (int n : {24, 25}) {
    tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"a?b?1?" + String(size_t(n) * 2, u'F')));
    EXPECT_EQ(tcpDetail->RowCount(), n == 24 ? 1 : 2);
  }
  // The panel still holds the 25 bytes of the last pass. The second row starts at byte 24, which
  // is 18 in hex, and its first cell holds the one remaining byte.
  EXPECT_EQ(tcpDetail->Cell(0, 1), u"00000018:");
  EXPECT_EQ(tcpDetail->Cell(1, 1), u"FF");
  tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"not decoded"));
  EXPECT_FALSE(tcpDetail->BottomVisible());
  // The method decodes, but its data is not hex. The conversion error passes through UpdateData to
  // the caller, unlike a method that fails to decode, which merely hides the grid.
  EXPECT_THROW(tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"a?b?1?ZZ")), ZUDBuffer::EHexadecimalConversion);

  // The other areas show no detail.
  auto plain = f.Detail(u"BND");
  EXPECT_EQ(plain->FormClassName(), u"TNxProfilerCMDAreaForm");
  EXPECT_EQ(plain->Description(), u"No detail avaliable.");
  // Even a panel without detail is tied to the area it was created for.
  EXPECT_TRUE(plain->ProfilerArea());
}

namespace {

// A project that records what the extension logs. Each line is the level number, a blank and the
// text, so an empty text at level 5 appears as "5 ". Formatted messages are dropped and will not
// show up in Lines.
class TTraceProject : public TInterfaced<TInterfacedObject, INxProject> {
 public:
  std::vector<String> Lines;
  void Log(TNxFineLogLevel ALevel, const String& AText) override { Lines.push_back(IntToStr(ALevel) + u" " + AText); }
  void SetErrorExitCode() override {}
  void LogFmt(TNxFineLogLevel, const String&, TVarRecs) override {}
  String ApplicationTitle() override { return String(); }
  Integer GetExitCode() override { return 0; }
  TIntfPtr<INxApplication> GetApplication() override { return nullptr; }
};

// The profiler's project with a root context and the event files in a folder of its own;
// Start runs the registration and initialisation steps as the module's project does.
struct TProjectRun {
  nx_test::TTempFolder temp{"nx_profiler_project"};
  nx_test::TEnvGuard env{"TMPDIR", temp.Root().string()};
  TIntfPtr<TNxApplicationContext> context{NxCreate<TNxApplicationContext>()};
  TIntfPtr<INxApplicationContext> top{static_cast<INxApplicationContext*>(context.get())};
  TIntfPtr<INxProjectExtension> ext = TNxProfilerProject::New();
  // Borrowed from ext, which keeps the object alive; it gives access to DataStore, which the tests
  // do not reach through the interface.
  TNxProfilerProject* project = dynamic_cast<TNxProfilerProject*>(ext.get());
  TIntfPtr<TTraceProject> trace{NxCreate<TTraceProject>()};
  void Start() {
    // Registration comes before initialisation, and both steps get the same project and context.
    ext->RegisterAplicationContextExtensions(trace.get(), top);
    ext->InitializeAplicationContextExtensions(trace.get(), top);
  }
};

}  // namespace

// The keyboard shortcut is driven through the window layer's keys (the profiling window's
// tests); here the start-up, the hand-over of the store and the shut-down.
TEST(ProfilerProject, StartUpAndShutDown) {
  TProjectRun run;
  // The names bind to the members by position, so adding or reordering a member of TProjectRun
  // means changing this line as well.
  auto& [temp, env, context, top, ext, project, trace] = run;
  IntfCast<INxAppContext2>(ext)->ConnectToAppContext(top);
  // Runs after the extension has been connected to the context. The log compared below begins with
  // the initialisation step, so the registration step must not log anything through Log.
  run.Start();
  // The base's own enter and leave lines frame the extension's.
  EXPECT_EQ(trace->Lines, (std::vector<String>{u"4 TNxProfilerProject.InitializeAplicationContextExtensions",
                                               u"4 DoInitializeAplicationContextExtensions_DataStore", u"4 InitStore",
                                               u"5 ", u"5 ", u"4 RegisterAplicationContextExtensions_AppEvents",
                                               u"5 ", u"5 "}));
  TIntfPtr<INxProfilerACe> ace = GetExtension<INxProfilerACe>(top);
  auto* impl = dynamic_cast<TNxProfilerACe*>(ace.get());
  EXPECT_EQ(impl->AreaHelpers().size(), 28u);
  EXPECT_FALSE(IntfCast<INxProfilingHandler>(ace)->GetEnabled());  // the test runs without the switch
  EXPECT_TRUE(project->DataStore());
  // A dummy here would mean that the backend area did not get a working profiler, even though
  // recording is still switched off.
  EXPECT_FALSE(dynamic_cast<TNxDummyProfiler*>(ace->GetBackendProfiler().get()));

  // Recording makes the event file; the root context goes first, then the project's
  // dispose step deletes the file.
  IntfCast<INxProfilingHandler>(ace)->Start();
  ace->GetBOProfiler()->EnterProc(u"C", u"M", nullptr);
  IntfCast<INxProfilingHandler>(ace)->Stop();
  EXPECT_FALSE(std::filesystem::is_empty(temp.Root()));
  // Gives up the test's own reference before the context is disposed. impl is a bare pointer into
  // the same object, so it is cleared with it.
  ace = nullptr;
  impl = nullptr;
  context->Dispose();
  IntfCast<INxDisposable>(ext)->Dispose();
  // The folder object is still alive at this point, so an empty folder shows that the project's
  // Dispose removed the file and not the clean-up of the temporary folder.
  EXPECT_TRUE(std::filesystem::is_empty(temp.Root()));
}

// Disposing an extension that never started is harmless and it has no store.
TEST(ProfilerProject, DisposingNeverStartedIsHarmless) {
  // Neither connected to a context nor started, so Dispose has to cope with parts that were never
  // created.
  TIntfPtr<INxProjectExtension> idle = TNxProfilerProject::New();
  EXPECT_FALSE(dynamic_cast<TNxProfilerProject*>(idle.get())->DataStore());
  EXPECT_NO_THROW(IntfCast<INxDisposable>(idle)->Dispose());
}

// SRV captions by the decoded name (any letter case) and an action without a name; TCP falls
// back to the persistence name; the PA detail keeps "{SQL}" without data, shows the parameters
// alone without a descriptor (a trailing separator and a part without "=" included); the TCP
// detail of no bytes hides its grid and shows a lower-case byte and a line feed.
TEST(ProfilerAreas, RarerCaptionsAndDetails) {
  TAreasFixture f;
  // SRV looks up an action name only for the method "Action": "ReadNext?O3" loses its suffix but
  // does not become "Reload". When no name is found, SRV still puts the method in brackets, giving
  // "(Action)" and "(Plain)", where PA would show the bare method. The script kinds 0, 5 and 6
  // complete those of the Captions test, 6 being the first unknown after "service".
  struct Case {
    const char16_t *code, *cls, *method, *classCaption, *methodCaption;
  } cases[] = {
      {u"SRV", kClass.c_str(), u"execute", u"PA.ORDERS", u"execute"},
      {u"SRV", kClass.c_str(), u"ReadNext?O3", u"PA.ORDERS", u"ReadNext"},
      {u"SRV", kClass.c_str(), u"Action?O7", u"ORDERS", u"(Action)"},
      {u"SRV", kClass.c_str(), u"Plain", u"ORDERS", u"(Plain)"},
      {u"SRV", kOther.c_str(), u"Execute", kOther.c_str(), u"Execute"},
      {u"ROL", u"abc", u"m", u"abc", u"m"},
      {u"DT", kClass.c_str(), u"m", u"Order", u"m"},
      {u"SCR", u"x", u"unit?proc?5", u"x", u"unit.proc.service"},
      {u"SCR", u"x", u"unit?proc?6", u"x", u"unit.proc.unknown"},
      {u"SCR", u"x", u"unit?proc?0", u"x", u"unit.proc.lib"},
      {u"PA", kClass.c_str(), u"Load?C1", u"ORDERS", u"Purge(Load)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.ClassCaption(c.code, c.cls, c.method), c.classCaption) << Utf8(c.code) << " " << Utf8(c.method);
    EXPECT_EQ(f.MethodCaption(c.code, c.cls, c.method), c.methodCaption) << Utf8(c.code) << " " << Utf8(c.method);
  }
  // A descriptor that exists but has an empty name: TCP goes on to the persistence name, while BO
  // takes the empty name as it is and does not return to the packed id.
  f.Descriptors.ClassName = u"";
  EXPECT_EQ(f.ClassCaption(u"TCP", kClass, u"m"), u"ORDERS");
  EXPECT_EQ(f.ClassCaption(u"BO", kClass, u"m"), u"");
  f.Descriptors.ClassName = u"Order";

  auto pa = f.Detail(u"PA");
  auto* paDetail = dynamic_cast<TNxProfilerPSAAreaDetail*>(pa.get());
  f.Descriptors.ActionSQL = u"{SQL}";
  // There is no data after the index, so the marker is the whole content and is shown; compare
  // DetailPanels, where parameters replace it.
  paDetail->UpdateData(f.Entry(u"PA", kClass, u"Load?O3"));
  EXPECT_EQ(paDetail->Text(), u"{SQL}");
  paDetail->UpdateData(f.Entry(u"PA", kOther, u"Load?O3a=1"));
  EXPECT_EQ(paDetail->Text(), u"a:\r\n1");
  // The trailing separator opens one more, empty part. It is shown like the others, after the line
  // of 80 dashes, as an empty name with its colon and an empty value.
  paDetail->UpdateData(f.Entry(u"PA", kOther, u"Load?O3a=1" + String(1, char16_t(30))));
  EXPECT_EQ(paDetail->Text(), u"a:\r\n1\r\n" + String(80, u'-') + u"\r\n:\r\n");
  // Without "=" the whole part counts as the name, and the value line stays empty.
  paDetail->UpdateData(f.Entry(u"PA", kOther, u"Load?O3noeq"));
  EXPECT_EQ(paDetail->Text(), u"noeq:\r\n");
  // The method does not decode, so the panel must also drop the text left by the previous entry.
  paDetail->UpdateData(f.Entry(u"PA", kOther, u"plain"));
  EXPECT_EQ(paDetail->Text(), u"");

  auto srv = f.Detail(u"SRV");
  auto* srvDetail = dynamic_cast<TNxProfilerAppServerAreaDetail*>(srv.get());
  // The SRV panel has no special treatment for the marker and shows the action's text unchanged.
  srvDetail->UpdateData(f.Entry(u"SRV", kClass, u"Action?O3"));
  EXPECT_EQ(srvDetail->Text(), u"{SQL}");

  auto tcp = f.Detail(u"TCP");
  auto* tcpDetail = dynamic_cast<TNxProfilerTCPAreaDetail*>(tcp.get());
  // This call decodes, unlike "not decoded" in DetailPanels, but has no bytes to dump, and the
  // grid is hidden for that reason too.
  tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"a?b?1?"));
  EXPECT_FALSE(tcpDetail->BottomVisible());
  // The hex cell is written in capitals whatever the input used. The character column keeps the
  // line feed as it is, so not all control characters turn into a dot as the zero byte does.
  tcpDetail->UpdateData(f.Entry(u"TCP", kClass, u"a?b?1?0a"));
  EXPECT_EQ(tcpDetail->Cell(1, 0), u"0A");
  EXPECT_EQ(tcpDetail->Cell(25, 0), u"\n");
}
