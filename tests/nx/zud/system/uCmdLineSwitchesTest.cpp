/*
 * Checks the two switch lookups and the joined parameter text, first with tables of worked cases
 * and then with random input. The tables pass their own parameter list, so they do not depend on
 * how the test program was started; one test uses the forms without a list and compares them with
 * the arguments gtest kept. The random test restates the switch rules in a simple form and expects
 * both lookups to agree with it.
 */
#include <gtest/gtest.h>

#include "nx/zud/system/uCmdLineSwitches.h"
#include "platform/runtime/SysUtils.h"

#include <iterator>
#include <optional>
#include <random>
#include <vector>

namespace {

using TParams = std::vector<String>;

TEST(CmdLineSwitchesTest, HasCmdLineSwitchNamesTheWholeSwitch) {
  const struct {
    TParams params;
    const char16_t* name;
    bool has;
  } rows[] = {
      {{u"-ProfilingAutoStart"}, u"ProfilingAutoStart", true},
      {{u"-ProfilingAutoStart"}, u"profilingautostart", true},
      {{u"/ProfilingAutoStart"}, u"ProfilingAutoStart", true},
      {{u"--PROFILINGAUTOSTART"}, u"ProfilingAutoStart", true},
      {{u"-ProfilingAutoStart=1"}, u"ProfilingAutoStart", false},
      {{u"ProfilingAutoStart"}, u"ProfilingAutoStart", false},  // no prefix
      {{u"-Profiling"}, u"ProfilingAutoStart", false},
      {{u"-"}, u"", false},  // too short to be a switch
      {{u"--"}, u"", true},  // "--" names the empty name
      {{u"x", u"file.txt", u"/Other", u"-Name"}, u"name", true},
      {{}, u"Name", false},
      // Only the letters a to z are folded.
      {{u"-Čas"}, u"čas", false},
      {{u"-Čas"}, u"Čas", true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(HasCmdLineSwitch(r.name, r.params), r.has) << StringToUtf8(r.name) << " in "
                                                         << (r.params.empty() ? "" : StringToUtf8(r.params[0]));
  }
}

// Unlike HasCmdLineSwitch, this lookup needs the name only at the beginning of the switch, so
// asking "-Portable" for Port gives "able". A ':' or '=' is dropped only directly behind the name.
TEST(CmdLineSwitchesTest, GetCmdLineSwitchValueTakesTheRestAfterAMatchingBeginning) {
  const struct {
    TParams params;
    const char16_t* name;
    const char16_t* value;
  } rows[] = {
      {{u"-ExportDataToOffice=2"}, u"ExportDataToOffice", u"2"},
      {{u"--ExportDataToOffice:2"}, u"ExportDataToOffice", u"2"},
      {{u"/exportdatatooffice=2"}, u"ExportDataToOffice", u"2"},
      {{u"-ExportDataToOffice2"}, u"ExportDataToOffice", u"2"},
      {{u"-ExportDataToOffice"}, u"ExportDataToOffice", u""},
      {{}, u"ExportDataToOffice", u""},
      {{u"-Name==x"}, u"Name", u"=x"},  // one separator is removed
      {{u"-Name:=x"}, u"Name", u"=x"},
      {{u"-Portable"}, u"Port", u"able"},
      {{u"Port=1", u"-Port=2", u"-Port=3"}, u"Port", u"2"},  // the first switch decides
      {{u"-Po"}, u"Port", u""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GetCmdLineSwitchValue(r.name, r.params), r.value) << StringToUtf8(r.name);
}

// The trimming works on the joined text: " ", "x" and "" become "  x " and then "x". A blank
// inside a parameter is not quoted, so the text cannot be split back reliably.
TEST(CmdLineSwitchesTest, ParametersTextJoinsWithBlanksAndTrims) {
  EXPECT_EQ(CmdLineParametersText({}), u"");
  EXPECT_EQ(CmdLineParametersText({u"-a", u"b c", u"/d"}), u"-a b c /d");
  EXPECT_EQ(CmdLineParametersText({u" ", u"x", u""}), u"x");
}

TEST(CmdLineSwitchesTest, TheProcessCommandLineIsThisProgramsArguments) {
  std::vector<String> expected;
  // gtest copies the arguments before it strips its own flags, so a flag such as --gtest_filter is
  // expected here too. Index 0 is the program itself and is skipped.
  const std::vector<std::string> argv = testing::internal::GetArgvs();
  for (size_t i = 1; i < argv.size(); ++i) expected.push_back(Utf8ToString(argv[i]));
  EXPECT_EQ(CmdLineParameters(), expected);
  // No test program is started with this switch.
  EXPECT_FALSE(HasCmdLineSwitch(u"ProfilingAutoStart"));
  EXPECT_EQ(GetCmdLineSwitchValue(u"ExportDataToOffice"), u"");
}

// Random command lines over prefixes, separators, ASCII and non-ASCII letters against
// the two lookups as the switch rules state them.
TEST(CmdLineSwitchesTest, RandomCommandLinesAgainstTheRules) {
  auto fold = [](String t) {
    for (auto& c : t)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return t;
  };
  // Gives the text behind the prefix, or nullopt for a parameter that is no switch. "--" must be
  // tested before the single '-', otherwise "--a" would give "-a".
  auto nameOf = [](const String& p) -> std::optional<String> {
    if (p.size() < 2) return std::nullopt;
    if (p.starts_with(u"--")) return p.substr(2);
    if (p[0] == u'-' || p[0] == u'/') return p.substr(1);
    return std::nullopt;
  };
  // The last character takes two char16_t units and words are drawn unit by unit, so half a
  // surrogate pair can stand alone in a word.
  const char16_t alphabet[] = u"--/:=aAbBčČx\U0001F600";
  // The fixed seed repeats the same command lines in each run, so the round number in a failure is
  // enough to find the case again.
  std::mt19937 rng(1152);
  auto word = [&](size_t most) {
    String w;
    for (size_t i = 0, n = rng() % (most + 1); i < n; ++i) w += alphabet[rng() % (std::size(alphabet) - 1)];
    return w;
  };
  for (int round = 0; round < 20000; ++round) {
    TParams params;
    for (size_t i = 0, n = rng() % 5; i < n; ++i) params.push_back(word(7));
    String name = word(3);
    bool has = false;
    std::optional<String> value;
    for (const auto& p : params) {
      auto rest = nameOf(p);
      if (!rest) continue;
      has = has || fold(*rest) == fold(name);
      // The optional keeps a match with nothing behind the name apart from no match, so a later
      // switch cannot replace an empty value. For the name "a", "-A:b" leaves ":b" and gives "b".
      if (!value && rest->size() >= name.size() && fold(rest->substr(0, name.size())) == fold(name)) {
        String v = rest->substr(name.size());
        if (!v.empty() && (v[0] == u':' || v[0] == u'=')) v.erase(0, 1);
        value = v;
      }
    }
    ASSERT_EQ(HasCmdLineSwitch(name, params), has) << round;
    ASSERT_EQ(GetCmdLineSwitchValue(name, params), value.value_or(u"")) << round;
  }
}

}  // namespace
