/*
 * Checks how settings travel from an INI-like file through a section reader into the fields of a
 * settings service, and how the build information picks up a hot fix number the same way. Most
 * tests write a file into a sandbox folder, call Reload and compare the getters. A service sets
 * its defaults first and then reads its sections over them, so whatever the file lacks or spells
 * wrongly keeps its default. The reader is also driven directly, against a small reference parser
 * with random files and against damaged files. The log configuration is shared by the tests, so
 * those that switch logging on put it back.
 */
#include "base/lib/Core/frame/context/uCfgReaderACe.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/frame/context/uBuildInfoACe.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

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
  // The getters go through Get rather than reading the field directly. After a Reload that failed,
  // the next getter is what fills the settings again.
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
  // With fFailDefaults set it throws before any field is assigned.
  void DoSetDefaults() override {
    TNxUlvexConfigSectionACe::DoSetDefaults();
    if (fFailDefaults) throw EInvalidOperation(u"no defaults");
    fName = u"def";
    fCount = 7;
    fBounded = 5;
    fFlag = true;
  }
  // Runs once for each section named in DoFillConfigSections. Every read passes the field's
  // current value as the default, so a missing key keeps what DoSetDefaults put there. Reading
  // before the defaults are set would let values of the previous file survive.
  void DoReadSection(INxSectionReader* R) override {
    TNxUlvexConfigSectionACe::DoReadSection(R);
    if (R->GetSection() == u"Client") {
      fName = R->ReadString(u"Name", fName);
      fCount = R->ReadInteger(u"Count", fCount);
      fFlag = R->ReadBool(u"Flag", fFlag);
    } else {
      // Numbers outside 1 to 10 are pulled to the nearer end, not replaced by the default: 99
      // becomes 10 and 0 becomes 1.
      fBounded = R->ReadInteger(u"Bounded", 1, 10, fBounded);
    }
  }
  // The order of these calls is the order of the lines that the log test expects.
  void DoLogConfiguration(INxCfgSectionLog* L) override {
    TNxUlvexConfigSectionACe::DoLogConfiguration(L);
    L->LogValue(u"Name", GetName());
    L->LogValue(u"Count", GetCount());
    L->LogValue(u"Flag", GetFlag());
  }

 private:
  String fName;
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
    // The first lookup initialises the service. From then on the context's registration keeps
    // settings_ alive, so the raw pointer must not be used after TearDown.
    GetExtension<ISettings>(context_);  // initialises
  }
  void TearDown() override { IntfCast<INxDisposable>(context_)->Dispose(); }
  // Declared before context_, so it is destroyed after it.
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
  // A numeric text may be decimal or hexadecimal, with 0x, 0X or $ in front: 1F is 1 * 16 + 15 =
  // 31. Text such as 12abc is rejected as a whole, not read as 12. A flag is true for any number
  // but 0. A semicolon starts a comment only at the start of a line, and quotes belong to the
  // value.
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
    // The row is surrounded by lines that must not count: a key before the first section and a
    // second [Client]. If either were read, the rows that expect "def" would see "outside" or
    // "dup".
    box_.Write("ULVEX.CFG", "Name=outside\n[Client]\n" + r.client + "[Extra]\nBounded=99\n[Client]\nName=dup\n");
    settings_->Reload();
    EXPECT_EQ(settings_->GetName(), r.name) << r.client;
    EXPECT_EQ(settings_->GetCount(), r.count) << r.client;
    EXPECT_EQ(settings_->GetFlag(), r.flag) << r.client;
    EXPECT_EQ(settings_->GetBounded(), 10);
  }
}

TEST_F(CfgReaderTest, EncodingsAndReload) {
  // The literal is split after \x9A because a hexadecimal escape takes every hex digit that
  // follows, and the "e" would become part of it.
  box_.Write("ULVEX.CFG", "[Client]\nName=\x9A" "ek\n");  // windows-1250 without a mark
  settings_->Reload();
  EXPECT_EQ(settings_->GetName(), u"šek");
  // The mark EF BB BF selects UTF-8, where the same letter takes the two bytes C5 A1.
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
  // Starts with the byte order mark. The text itself is ASCII, with '#' standing for "š": 0x0161
  // is written as 61 01 in little-endian order and as 01 61 in big-endian order.
  std::string bytes = ABigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char16_t c) {
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    bytes += ABigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (char c : AAscii) put(c == '#' ? u'\u0161' : char16_t(uint8_t(c)));
  return bytes;
}

TEST_F(CfgReaderTest, Utf16FilesAndTheKeysOfASection) {
  for (bool bigEndian : {false, true}) {
    // The carriage returns disappear when the lines are trimmed. 0x10 reads as 16, and Bounded=0
    // is raised to the lower limit 1.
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
  // A reader has to be opened on a file and a section before it is asked for anything. "CLIENT"
  // finds [Client] because case does not matter.
  internals->Open(box_.Path("ULVEX.CFG"), u"CLIENT");
  TStringList keys;
  IntfCast<INxSectionReader>(obj)->ReadSection(&keys);
  EXPECT_EQ(keys.GetCount(), 2);
  // Keeps a wrong count from turning into reads past the end of the list.
  if (keys.GetCount() == 2) {
    EXPECT_EQ(keys.Get(0), u"b");
    EXPECT_EQ(keys.Get(1), u"A");
  }
  // The reader reports the name it was opened with, not the spelling in the file.
  EXPECT_EQ(IntfCast<INxSectionReader>(obj)->GetSection(), u"CLIENT");
  internals->Close();
}

TEST_F(CfgReaderTest, DefaultsErrorsCarryBothTexts) {
  settings_->fFailDefaults = true;
  try {
    settings_->Reload();
    FAIL();
  } catch (const ECfgReaderACe& e) {
    // Three lines joined by CR LF, from the outside in: the configuration could not be loaded, the
    // defaults could not be set, and the text of the exception thrown in DoSetDefaults.
    EXPECT_EQ(e.Message(), u"Nie je možné načítať konfiguráciu.\r\nNie je možné nastaviť východiskové hodnoty.\r\nno defaults");
  }
  settings_->fFailDefaults = false;
  EXPECT_EQ(settings_->GetCount(), 7);  // the next getter tries again
}

TEST_F(CfgReaderTest, LogConfigurationWritesEverySetting) {
  box_.Write("ULVEX.CFG", "[Client]\nName=n\n[Server]\n[Log.AppContextExtension]\nEnabled=1\nLevel=6\n"
                          "Target=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  ReadLogsConfiguration(String());
  // Drops the monitor in use so far, so that the summary holds only what LogConfiguration writes.
  MonitorList()->Remove();
  // No Reload comes first, yet the summary must show Name: n from the file just written. The test
  // therefore relies on SetUp not having fixed the values already.
  settings_->LogConfiguration();
  const String file = box_.Path("ULVEX.CFG");
  // The summary joins the log lines without separators, each with its "4 " in front. Count and
  // Flag are missing in the file and appear with their defaults, the flag as the word "Áno".
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"4 4 LogConfiguration()4 -->4 FileName: " + file +
                                                 u"4 Section: Client4 Section: Extra4 -----4 Name: n4 Count: 7"
                                                 u"4 Flag: Áno4 -----4 <--4 " + String(1, char16_t(7)));
  MonitorList()->Remove();
  box_.Write("ULVEX.CFG", "[Client]\n[Server]\n");
  // The log settings live outside the fixture. Reading a file without the log section keeps the
  // memory target from staying on for the tests that follow.
  ReadLogsConfiguration(String());
}

TEST(BuildInfo, HotfixFromServicePackBesideTheModule) {
  TFrameSandbox box("nx_build");
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxBuildInfoACe::IID, TIntfPtr<IInterface>(static_cast<INxBuildInfoACe*>(NxCreate<TNxBuildInfoACe>())));
  auto info = GetExtension<INxBuildInfoACe>(context);
  // No ServicePack.ver has been written yet, so there is no hot fix and the long version text
  // equals the short one.
  EXPECT_FALSE(info->HasHotfix());
  EXPECT_EQ(info->VersionStringWithHotFix(), u"24.0.11");
  EXPECT_EQ(info->GetNationalLocalization(), u"SK");
  EXPECT_EQ(info->GetRawSystemCode(), u"K7");
  EXPECT_EQ(info->BuildConfiguration(), u"release");
  // Zero means no hot fix and adds nothing to the version. Both ends of the 32-bit range are
  // accepted, while 2147483648 is one too many and counts as no number. The first entry spells out
  // std::pair so that the type of the whole list can be deduced.
  for (auto [text, expected] : {std::pair{"3", u"24.0.11.3"}, {"-1", u"24.0.11.-1"}, {"0", u"24.0.11"},
                                {"-2147483648", u"24.0.11.-2147483648"}, {"2147483647", u"24.0.11.2147483647"},
                                {"2147483648", u"24.0.11"}, {"", u"24.0.11"}}) {
    box.Write("ServicePack.ver", std::string("[SERVICEPACK]\nVersion=") + text + "\n");
    IntfCast<INxCfgSectionACe>(info)->Reload();
    EXPECT_EQ(info->VersionStringWithHotFix(), expected);
  }
  IntfCast<INxDisposable>(context)->Dispose();
}

}  // namespace

namespace {

// Random configuration files read through the reader of the unit's container, compared
// with a reference written from the file rules: lines trimmed of codes up to 32, comments,
// sections (the first of a name wins, names without case), keys before the first "=" (the
// first of a name wins), and the typed reads with values at the ends of 32 bits (fixed
// seed; the seed and the file are printed on a mismatch).
struct RefIni {
  // Sections and keys stay in file order. A key without "=" is stored with an empty optional,
  // which keeps it apart from a key whose value is an empty text.
  std::vector<std::pair<String, std::vector<std::pair<String, std::optional<String>>>>> sections;

  static String Trim(const String& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] <= 32) ++a;
    while (b > a && s[b - 1] <= 32) --b;
    return s.substr(a, b - a);
  }
  static bool Same(const String& a, const String& b) { return SameText(a, b); }

  // Goes through the text line by line. `current` points to the keys of the section being filled;
  // it is null before the first header and inside a repeated section, and lines met then are
  // dropped.
  explicit RefIni(const String& text) {
    std::vector<std::pair<String, std::optional<String>>>* current = nullptr;
    bool skipping = false;
    size_t start = 0;
    // With <= a last line without a newline is handled as well: end becomes the text size, start
    // moves one past it and the loop stops. A text that ends in a newline gives one more empty
    // line, which is skipped.
    while (start <= text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == String::npos) end = text.size();
      String line = Trim(text.substr(start, end - start));
      start = end + 1;
      if (line.empty() || line[0] == u';') continue;
      if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
        String name = Trim(line.substr(1, line.size() - 2));
        skipping = false;
        current = nullptr;
        for (auto& s : sections)
          if (Same(s.first, name)) skipping = true;
        if (!skipping) {
          sections.push_back({name, {}});
          // The pointer would dangle if the vector grew, but the vector grows only here, where the
          // pointer is set anew.
          current = &sections.back().second;
        }
        continue;
      }
      if (!current) continue;
      // Only the first "=" separates, so a=a=b gives the key "a" and the value "a=b". A line that
      // is just "[" or "x]" is no header and becomes a key without a value.
      size_t eq = line.find(u'=');
      String key = eq == String::npos ? line : line.substr(0, eq);
      while (!key.empty() && key.back() <= 32) key.pop_back();
      std::optional<String> value;
      if (eq != String::npos) {
        String v = line.substr(eq + 1);
        // Only the front needs trimming, since the end of the value is the end of the line that
        // was already trimmed.
        size_t a = 0;
        while (a < v.size() && v[a] <= 32) ++a;
        value = v.substr(a);
      }
      // The first key wins even if it has no "=": after a line "a", a later "a=1" is dropped and
      // the key still reads as absent.
      bool known = false;
      for (auto& k : *current)
        if (Same(k.first, key)) known = true;
      if (!known) current->push_back({key, value});
    }
  }
  // Gives the same empty answer for a missing section, a missing key and a key without "=",
  // because the reader returns the caller's default in all three cases.
  std::optional<String> Value(const String& section, const String& key) const {
    for (auto& s : sections)
      if (Same(s.first, section)) {
        for (auto& k : s.second)
          if (Same(k.first, key)) return k.second;
      }
    return std::nullopt;
  }
  static std::optional<Integer> Int(const String& v) {
    String t = v;
    // Only a prefix with something after it is rewritten, so 0x1 becomes $1 while a bare 0x keeps
    // its letter and fails as a decimal digit.
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) t = u"$" + t.substr(2);
    if (t.empty()) return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
      neg = t[0] == u'-';
      i = 1;
    }
    bool hex = i < t.size() && t[i] == u'$';
    if (hex) ++i;
    // A sign or a $ with no digit behind it is not a number.
    if (i >= t.size()) return std::nullopt;
    Int64 r = 0;
    for (; i < t.size(); ++i) {
      char16_t c = t[i];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      r = r * (hex ? 16 : 10) + d;
      // Stops long digit runs before the 64-bit sum can overflow: r is at most 2^33 before it is
      // multiplied by 16 or 10. 0x100000000 is 2^32, passes here and is refused by the range check
      // below.
      if (r > Int64(1) << 33) return std::nullopt;
    }
    // The sign is applied before the range check, so that -2147483648 is accepted although
    // 2147483648 is not.
    if (neg) r = -r;
    if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
    return Integer(r);
  }
};

TEST(CfgReaderReference, RandomFilesReadAsTheFileRulesSay) {
  TFrameSandbox box("nx_cfgref");
  constexpr uint32_t kSeed = 0x4131;
  std::mt19937 rng(kSeed);
  // Gives 0 to n - 1, so n must be at least 1; with 0 the subtraction would wrap around.
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto pick = [&](std::initializer_list<const char16_t*> l) { return String(l.begin()[below(l.size())]); };
  // "key" and "Key" are the same name to the reader, so files often hold duplicates that differ in
  // case. "k k" checks that a space inside a name is kept.
  const String keys[] = {u"a", u"B", u"key", u"Key", u"k k"};
  const String sections[] = {u"S", u"s", u"T", u"", u"U V"};
  for (int round = 0; round < 300; ++round) {
    String text;
    size_t lines = below(25);
    for (size_t l = 0; l < lines; ++l) {
      String pad = pick({u"", u" ", u"\t", u"\x01", u"\x1F ", u"  "});
      String pad2 = pick({u"", u" ", u"\t", u"\x01", u"\x1F ", u"  "});
      // Of the six outcomes, 0 writes a header, 1 a comment, an empty line or a broken header, and
      // the other four a key line. One key line in eight lacks its "=".
      switch (below(6)) {
        case 0: text += pad + u"[" + pick({u"", u" "}) + sections[below(5)] + pick({u"", u" "}) + u"]" + pad2; break;
        case 1: text += pad + pick({u";", u"; a=1", u"", u"[", u"x]"}) + pad2; break;
        default: {
          String v = pick({u"", u"0", u"1", u"2", u"-1", u"+7", u"2147483647", u"2147483648", u"-2147483648",
                           u"-2147483649", u"0x7FFFFFFF", u"0X1f", u"0x", u"0x1", u"$10", u"$", u"- 1", u"00012",
                           u"0x100000000", u"12abc", u"True", u"a=b", u" x ", u"\u0161ek", u"99999999999999999999"});
          text += pad + keys[below(5)] + pick({u"", u" ", u"\t"}) + (below(8) ? u"=" : u"") + pick({u"", u" ", u"\x02"}) +
                  v + pad2;
        }
      }
      text += pick({u"\n", u"\r\n", u"\n"});
    }
    // The file starts with the mark so that "š" is read as UTF-8. The reference gets the text
    // without it, as the mark is not part of the content.
    box.Write("r.ini", StringToUtf8(String(1, char16_t(0xFEFF)) + text));
    RefIni ref(text);
    for (const String& section : sections) {
      TIntfPtr<IInterface> obj = CfgReaderIOC()->New(kNxSettingsReaderKey);
      auto internals = IntfCast<INxSectionReaderInternals>(obj);
      auto reader = IntfCast<INxSectionReader>(obj);
      internals->Open(box.Path("r.ini"), section);
      for (const String& key : keys) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << " round " << round << " [" << StringToUtf8(section)
                                        << "] " << StringToUtf8(key) << " file\n"
                                        << StringToUtf8(text));
        std::optional<String> v = ref.Value(section, key);
        ASSERT_EQ(StringToUtf8(reader->ReadString(key, u"<def>")), StringToUtf8(v ? *v : String(u"<def>")));
        std::optional<Integer> n = v ? RefIni::Int(*v) : std::nullopt;
        // The same key is read with different defaults and limits. For 2147483647 the plain read
        // and the full range return it unchanged, and 0 to 10 gives 10. If there is no number the
        // defaults -5 and 3 come back.
        ASSERT_EQ(reader->ReadInteger(key, -5), n ? *n : -5);
        ASSERT_EQ(reader->ReadInteger(key, INT32_MIN, INT32_MAX, 3), n ? *n : 3);
        ASSERT_EQ(reader->ReadInteger(key, 0, 10, 3), n ? std::clamp(*n, 0, 10) : 3);
        // Asking with both defaults tells a real 0 from a value that was not understood: the first
        // gives false twice, the second gives back whatever was passed in.
        ASSERT_EQ(reader->ReadBool(key, false), n ? *n != 0 : false);
        ASSERT_EQ(reader->ReadBool(key, true), n ? *n != 0 : true);
      }
      internals->Close();
    }
  }
}

}  // namespace

namespace {

// The bytes of a literal, NULs included.
template <size_t N>
std::string Bytes(const char (&ALiteral)[N]) {
  // N includes the NUL that ends the literal, hence N - 1. Building the string from a plain
  // pointer would stop at the first NUL inside it.
  return std::string(ALiteral, N - 1);
}

// Files at the edges: names outside ASCII in another case, control characters inside a
// value, broken UTF-16 and empty files. The reader answers what the file holds and its
// defaults for the rest; nothing fails.
TEST(CfgReaderEdges, HostileFilesReadWithoutFailing) {
  TFrameSandbox box("nx_cfgedge");
  struct Row {
    const char* name;
    std::string bytes;
    const char16_t* section;
    const char16_t* key;
    String expected;  // "<def>" when the key reads as absent
  };
  const std::string bom8 = "\xEF\xBB\xBF";
  // In the UTF-16 rows each ASCII letter is followed by a zero byte. The final x of one row lacks
  // its second byte, and the bytes 00 D8 of another form U+D800, half of a surrogate pair. Both
  // lie outside the value of k, which must still read as "v". The expected text with a NUL is
  // built with its length of 3 for the same reason as Bytes.
  const Row rows[] = {
      // Section and key names compare without regard to case, letters with accents included.
      {"accented names", bom8 + "[\xC3\x9A\xC4\x8Dty]\nK\xC4\xBE\xC3\xBA\xC4\x8D=1\n", u"ÚČTY", u"KĽÚČ", u"1"},
      {"accented names lower", bom8 + "[\xC3\x9A\xC4\x8CTY]\nK\xC4\xBD\xC3\x9A\xC4\x8C=2\n", u"účty", u"kľúč", u"2"},
      {"NUL inside a value", Bytes("[S]\nk=a\0b\n"), u"S", u"k", String(u"a\0b", 3)},
      {"empty file", "", u"S", u"k", u"<def>"},
      {"only a mark", bom8, u"S", u"k", u"<def>"},
      {"UTF-16 mark alone", "\xFF\xFE", u"S", u"k", u"<def>"},
      {"UTF-16 with an odd last byte", Bytes("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0x"), u"S", u"k", u"v"},
      {"UTF-16 lone surrogate in another key",
       Bytes("\xFF\xFE[\0S\0]\0\n\0j\0=\0\x00\xD8\n\0k\0=\0v\0\n\0"), u"S", u"k", u"v"},
      {"beyond the BMP", bom8 + "[S]\nk=\xF0\x9F\x98\x80\n", u"S", u"k", u"\U0001F600"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    box.Write("edge.ini", r.bytes);
    TIntfPtr<IInterface> obj = CfgReaderIOC()->New(kNxSettingsReaderKey);
    auto internals = IntfCast<INxSectionReaderInternals>(obj);
    auto reader = IntfCast<INxSectionReader>(obj);
    // An empty file exists like any other; only its keys are absent.
    ASSERT_TRUE(internals->Exists(box.Path("edge.ini")));
    internals->Open(box.Path("edge.ini"), r.section);
    EXPECT_EQ(reader->ReadString(r.key, u"<def>"), r.expected);
    // Only the first two rows hold numbers. The others must give 9, whether the key is absent or
    // its text is no number.
    EXPECT_EQ(reader->ReadInteger(r.key, INT32_MIN, INT32_MAX, 9), r.expected == u"1" ? 1 : r.expected == u"2" ? 2 : 9);
    internals->Close();
  }
  // A folder is not a file.
  TIntfPtr<IInterface> obj = CfgReaderIOC()->New(kNxSettingsReaderKey);
  EXPECT_FALSE(IntfCast<INxSectionReaderInternals>(obj)->Exists(box.Path("")));
  EXPECT_FALSE(IntfCast<INxSectionReaderInternals>(obj)->Exists(String()));
}

}  // namespace

namespace {

// The hot fix comes from [SERVICEPACK] "Version" with names in any case; another
// section or a value that is no number gives none; the version numbers never depend on
// the file; the configuration log writes the hot fix.
TEST(BuildInfo, HotfixSectionNamesValuesAndTheLog) {
  TFrameSandbox box("nx_build");
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxBuildInfoACe::IID, TIntfPtr<IInterface>(static_cast<INxBuildInfoACe*>(NxCreate<TNxBuildInfoACe>())));
  auto info = GetExtension<INxBuildInfoACe>(context);
  // A hotfix of 0 stands for none. It is expected for a value that is no number, for a key in
  // another section and for a key before the first section. Of two [SERVICEPACK] sections the
  // first counts, so the result is 3 and not 4.
  const struct {
    const char* file;
    Integer hotfix;
  } rows[] = {
      {"[servicepack]\nversion=7\n", 7},   {"[ServicePack]\nVERSION = 12 \n", 12},
      {"[SERVICEPACK]\nVersion=x\n", 0},   {"[SERVICEPACK]\nVersion=3\n[SERVICEPACK]\nVersion=4\n", 3},
      {"[OTHER]\nVersion=5\n", 0},         {"Version=5\n", 0},
      {"[SERVICEPACK]\nVersion=-1\n", -1},
  };
  for (const auto& r : rows) {
    box.Write("ServicePack.ver", r.file);
    IntfCast<INxCfgSectionACe>(info)->Reload();
    EXPECT_EQ(info->GetHotfixVersion(), r.hotfix) << r.file;
    EXPECT_EQ(info->HasHotfix(), r.hotfix != 0) << r.file;
    EXPECT_EQ(info->VersionString(), u"24.0.11") << r.file;
    EXPECT_EQ(info->VersionStringWithHotFix(), r.hotfix ? u"24.0.11." + IntToStr(r.hotfix) : String(u"24.0.11"))
        << r.file;
    EXPECT_EQ(info->GetMajorVersion(), 24);
    EXPECT_EQ(info->GetMinorVersion(), 0);
    EXPECT_EQ(info->GetBuildVersion(), 11);
  }

  box.Write("ServicePack.ver", "[SERVICEPACK]\nVersion=9\n");
  box.Write("ULVEX.CFG",
            "[Client]\n[Server]\n[Log.AppContextExtension]\nEnabled=1\nLevel=6\n"
            "Target=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  ReadLogsConfiguration(String());
  MonitorList()->Remove();
  // Takes up Version=9 in place of the -1 left by the last row, before the values are logged.
  IntfCast<INxCfgSectionACe>(info)->Reload();
  IntfCast<INxCfgSectionACe>(info)->LogConfiguration();
  const String summary = MonitorList()->Get()->Summary();
  // Looks for single parts instead of the whole summary, so the check does not depend on what else
  // the log writes.
  EXPECT_NE(summary.find(u"Section: SERVICEPACK"), String::npos) << StringToUtf8(summary);
  EXPECT_NE(summary.find(u"Version: 9"), String::npos) << StringToUtf8(summary);
  MonitorList()->Remove();
  // Switches the memory log off again for later tests, before the context is disposed.
  box.Write("ULVEX.CFG", "[Client]\n[Server]\n");
  ReadLogsConfiguration(String());
  IntfCast<INxDisposable>(context)->Dispose();
}

}  // namespace
