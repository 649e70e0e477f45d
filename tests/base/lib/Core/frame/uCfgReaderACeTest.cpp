/*
 * Checks settings services that load their values from sections of a configuration file. A sample
 * service supplies the section names, the defaults, the reading and the logging, while its base
 * class drives these steps. Most tests write a file into a sandbox folder, call Reload and compare
 * the getters, which covers parsing rules, encodings, ranges and error texts. The rest use the
 * section reader directly, check the logged configuration, and check the build information with
 * its service pack number.
 */
#include "base/lib/Core/frame/uCfgReaderACe.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/frame/uBuildInfoACe.h"
#include "base/lib/Core/frame/uMonitorLog.h"
#include "base/lib/Core/frame/uUlvexConfigSectionACe.h"

#include <gtest/gtest.h>

namespace {

class ISettings : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{7D2E4B10-55A1-4C7E-9B0F-2E6A1D3C9F01}");
};

// A settings service over [Client] and [Extra] of "ULVEX.CFG".
class TSettings : public TInterfaced<TNxUlvexConfigSectionACe, ISettings> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  // The getters go through Get instead of returning the field, so that after a failed load the
  // next getter can try again.
  String GetName() { return Get(fName); }
  Integer GetCount() { return Get(fCount); }
  Integer GetBounded() { return Get(fBounded); }
  bool GetFlag() { return Get(fFlag); }
  bool fFailDefaults = false;

 protected:
  void DoFillConfigSections(TStrings* ASections) override {
    ASections->Add(u"Client");
    ASections->Add(u"Extra");
  }
  void DoSetDefaults() override {
    // The defaults are set before any section is read, and again on each reload; that is how a key
    // removed from the file falls back to its default.
    TNxUlvexConfigSectionACe::DoSetDefaults();
    // Thrown before the fields below are assigned, to imitate a service whose defaults cannot be
    // set.
    if (fFailDefaults) throw EInvalidOperation(u"no defaults");
    fName = u"def";
    fCount = 7;
    fBounded = 5;
    fFlag = true;
  }
  void DoReadSection(INxSectionReader* R) override {
    TNxUlvexConfigSectionACe::DoReadSection(R);
    // Runs for one section at a time. The reader reports the name as it was asked for, so this
    // comparison holds even if the file spells the section in another case.
    if (R->GetSection() == u"Client") {
      // The current field value is passed as the fallback, so an absent key keeps what
      // DoSetDefaults stored.
      fName = R->ReadString(u"Name", fName);
      fCount = R->ReadInteger(u"Count", fCount);
      fFlag = R->ReadBool(u"Flag", fFlag);
    } else {
      // Values outside 1 to 10 are moved to the nearer limit: 99 becomes 10 and 0 becomes 1. This
      // branch takes every section other than Client, so a third name in DoFillConfigSections
      // would end up here too.
      fBounded = R->ReadInteger(u"Bounded", 1, 10, fBounded);
    }
  }
  void DoLogConfiguration(INxCfgSectionLog* L) override {
    TNxUlvexConfigSectionACe::DoLogConfiguration(L);
    L->LogValue(u"Name", GetName());
    L->LogValue(u"Count", GetCount());
    L->LogValue(u"Flag", GetFlag());
  }

 private:
  String fName;
  // The initial values differ from those in DoSetDefaults, so a getter returning 7 proves that the
  // defaults were really applied.
  Integer fCount = 0;
  Integer fBounded = 0;
  bool fFlag = false;
};

class CfgReaderTest : public ::testing::Test {
 protected:
  CfgReaderTest() : box_("nx_cfg") {}
  void SetUp() override {
    context_ = NxCreate<TNxApplicationContext>();
    settings_ = NxCreate<TSettings>();
    IntfCast<INxApplicationContextInternals>(context_)->RegisterExtension(
        ISettings::IID, TIntfPtr<IInterface>(static_cast<ISettings*>(settings_)));
    // The result is dropped on purpose. Registration alone does not initialise the service, and
    // the tests use settings_ directly.
    GetExtension<ISettings>(context_);  // initialises
  }
  void TearDown() override { IntfCast<INxDisposable>(context_)->Dispose(); }
  // Declared before the context, so the sandbox is destroyed after it.
  TFrameSandbox box_;
  TIntfPtr<INxApplicationContext> context_;
  TSettings* settings_ = nullptr;
};

TEST_F(CfgReaderTest, WithoutTheFileEveryGetterGivesItsDefault) {
  EXPECT_EQ(settings_->GetName(), u"def");
  EXPECT_EQ(settings_->GetCount(), 7);
  EXPECT_TRUE(settings_->GetFlag());
}

TEST_F(CfgReaderTest, FileRules) {
  struct Row {
    std::string client;
    String name;
    Integer count;
    bool flag;
  };
  // Hexadecimal is accepted as 0x, 0X or $, so 1F gives 16 + 15 = 31, while 12abc is rejected as a
  // whole and does not read as 12. Flag defaults to true, so the row with Flag=0 is the one that
  // shows a value taken from the file.
  const Row rows[] = {
      {"Name=\nCount=\nFlag=\n", u"", 7, true},        // empty value: empty text, defaults for numbers
      {"Name = a b \nCount=0x1F\nFlag=2\n", u"a b", 31, true},  // the line is trimmed first
      {"Count=0X1F\nFlag=0\n", u"def", 31, false},
      {"Count=$1F\nFlag=True\n", u"def", 31, true},     // a non-numeric Boolean keeps its default
      {"Count=12abc\n", u"def", 7, true},
      {"Name=\"q\" ; not a comment\n", u"\"q\" ; not a comment", 7, true},
      {"Name=first\nname=second\n", u"first", 7, true},  // the first key wins
      {"; Name=comment\nName\n", u"def", 7, true},      // a key without '=' reads as absent
  };
  for (const Row& r : rows) {
    // Each row is wrapped in lines that must have no effect on it: a Name before any section and a
    // Name in a repeated [Client]. Rows without a Name expect "def", so neither "outside" nor
    // "dup" may leak in.
    box_.Write("ULVEX.CFG", "Name=outside\n[Client]\n" + r.client + "[Extra]\nBounded=99\n[Client]\nName=dup\n");
    settings_->Reload();
    EXPECT_EQ(settings_->GetName(), r.name) << r.client;
    EXPECT_EQ(settings_->GetCount(), r.count) << r.client;
    EXPECT_EQ(settings_->GetFlag(), r.flag) << r.client;
    EXPECT_EQ(settings_->GetBounded(), 10);
  }
}

TEST_F(CfgReaderTest, EncodingsAndReload) {
  // The literal is split because the "e" that follows is a hexadecimal digit and would otherwise
  // be taken into the escape.
  box_.Write("ULVEX.CFG", "[Client]\nName=\x9A" "ek\n");  // windows-1250 without a mark
  settings_->Reload();
  EXPECT_EQ(settings_->GetName(), u"šek");
  // The same word in UTF-8 with its mark; here "š" takes the two bytes C5 A1.
  box_.Write("ULVEX.CFG", "\xEF\xBB\xBF[Client]\nName=\xC5\xA1" "ek\n");
  settings_->Reload();
  EXPECT_EQ(settings_->GetName(), u"šek");
  box_.Write("ULVEX.CFG", "[Client]\n");  // a removed key returns to its default
  settings_->Reload();
  EXPECT_EQ(settings_->GetName(), u"def");
  box_.Write("other.ini", "[Client]\nName=other\n");
  settings_->Reload(box_.Path("other.ini"));
  EXPECT_EQ(settings_->GetName(), u"other");
  settings_->Reload();  // keeps the file given last
  EXPECT_EQ(settings_->GetName(), u"other");
}

// UTF-16 in either byte order, with the mark; "š" is U+0161.
std::string Utf16File(const std::string& AAscii, bool ABigEndian) {
  std::string bytes = ABigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char16_t c) {
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    // For "š", hi is 01 and lo is 61, written as 01 61 in big-endian order and 61 01 in
    // little-endian order.
    bytes += ABigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  // "#" stands in for "š", since the input holds one byte per character. The step through uint8_t
  // keeps a byte above 7F from being sign-extended.
  for (char c : AAscii) put(c == '#' ? u'\u0161' : char16_t(uint8_t(c)));
  return bytes;
}

TEST_F(CfgReaderTest, Utf16FilesAndTheKeysOfASection) {
  for (bool bigEndian : {false, true}) {
    box_.Write("ULVEX.CFG", Utf16File("[Client]\r\nName=#ek\r\nCount=0x10\r\n[Extra]\r\nBounded=0\r\n", bigEndian));
    settings_->Reload();
    EXPECT_EQ(settings_->GetName(), u"šek") << bigEndian;
    EXPECT_EQ(settings_->GetCount(), 16) << bigEndian;
    EXPECT_EQ(settings_->GetBounded(), 1) << bigEndian;
  }
  // The reader the settings services get from the unit's container lists the keys of
  // the open section in file order; a key without '=' is listed, one of a repeated
  // section is not.
  box_.Write("ULVEX.CFG", "[Client]\nb=1\nA\n; c=3\n[client]\nd=4\n");
  TIntfPtr<IInterface> obj = CfgReaderIOC()->New(kNxSettingsReaderKey);
  auto internals = IntfCast<INxSectionReaderInternals>(obj);
  // Asked for in capitals to show that section names match in any case. Only the first match,
  // [Client], is read, so "d" from [client] is left out, as is the commented "c".
  internals->Open(box_.Path("ULVEX.CFG"), u"CLIENT");
  TStringList keys;
  IntfCast<INxSectionReader>(obj)->ReadSection(&keys);
  EXPECT_EQ(keys.GetCount(), 2);
  // The count check above does not stop the test, so this guard keeps Get within the list.
  if (keys.GetCount() == 2) {
    EXPECT_EQ(keys.Get(0), u"b");
    EXPECT_EQ(keys.Get(1), u"A");
  }
  EXPECT_EQ(IntfCast<INxSectionReader>(obj)->GetSection(), u"CLIENT");
  internals->Close();
}

TEST_F(CfgReaderTest, DefaultsErrorsCarryBothTexts) {
  settings_->fFailDefaults = true;
  try {
    settings_->Reload();
    // Reached only if Reload returns without raising.
    FAIL();
  } catch (const ECfgReaderACe& e) {
    // The message stacks three lines, from the general failure to load, through the step that
    // failed, to the text of the original exception.
    EXPECT_EQ(e.Message(), u"Nie je možné načítať konfiguráciu.\r\nNie je možné nastaviť východiskové hodnoty.\r\nno defaults");
  }
  settings_->fFailDefaults = false;
  EXPECT_EQ(settings_->GetCount(), 7);  // the next getter tries again
}

TEST_F(CfgReaderTest, LogConfigurationWritesEverySetting) {
  box_.Write("ULVEX.CFG", "[Client]\nName=n\n[Server]\n[Log.AppContextExtension]\nEnabled=1\nLevel=6\n"
                          "Target=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  ReadLogsConfiguration(String());
  // Drops what was logged before, so that the entry read below comes from LogConfiguration.
  MonitorList()->Remove();
  settings_->LogConfiguration();
  const String file = box_.Path("ULVEX.CFG");
  // Both names from DoFillConfigSections are listed, then the values in the order
  // DoLogConfiguration writes them. Name comes from the file, while Count and Flag are defaults
  // because the file lacks them.
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"4 4 LogConfiguration()4 -->4 FileName: " + file +
                                                 u"4 Section: Client4 Section: Extra4 -----4 Name: n4 Count: 7"
                                                 u"4 Flag: Áno4 -----4 <--4 " + String(1, char16_t(7)));
  MonitorList()->Remove();
  // Rereads the logging setup from a file without the log section, so that this test's log
  // settings do not carry over into later tests.
  box_.Write("ULVEX.CFG", "[Client]\n[Server]\n");
  ReadLogsConfiguration(String());
}

TEST(BuildInfo, HotfixFromServicePackBesideTheModule) {
  TFrameSandbox box("nx_build");
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxBuildInfoACe::IID, TIntfPtr<IInterface>(static_cast<INxBuildInfoACe*>(NxCreate<TNxBuildInfoACe>())));
  auto info = GetExtension<INxBuildInfoACe>(context);
  // No ServicePack.ver has been written yet, so the version has only its three built-in parts.
  EXPECT_FALSE(info->HasHotfix());
  EXPECT_EQ(info->VersionStringWithHotFix(), u"24.0.11");
  EXPECT_EQ(info->GetNationalLocalization(), u"SK");
  EXPECT_EQ(info->GetRawSystemCode(), u"K7");
  EXPECT_EQ(info->BuildConfiguration(), u"release");
  // A non-zero number is appended as a fourth part, even a negative one, while 0 counts as no
  // hotfix and adds nothing.
  for (auto [text, expected] : {std::pair{"3", u"24.0.11.3"}, {"-1", u"24.0.11.-1"}, {"0", u"24.0.11"}}) {
    box.Write("ServicePack.ver", std::string("[SERVICEPACK]\nVersion=") + text + "\n");
    // The service has already loaded its values, so each newly written file needs an explicit
    // reload.
    IntfCast<INxCfgSectionACe>(info)->Reload();
    EXPECT_EQ(info->VersionStringWithHotFix(), expected);
  }
  IntfCast<INxDisposable>(context)->Dispose();
}

}  // namespace
