/*
 * Checks how switches are found in a list of parameters, how their values are cut out, and how the
 * parameters are joined into one text. The table tests pass their own lists, so they don't depend
 * on how the program was started; the last test uses the calls without a list, which read the real
 * command line. The two lookups match differently: one needs the whole name, the other only a
 * matching beginning.
 */
#include <gtest/gtest.h>

#include "nx/zud/uCmdLineSwitches.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

namespace {

using TParams = std::vector<String>;

// Everything after the prefix has to equal the name, so "-ProfilingAutoStart=1" doesn't count as
// having the switch, although a value lookup accepts that form.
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
    // One row has no parameters, so params[0] may be read only after the check for an empty list.
    EXPECT_EQ(HasCmdLineSwitch(r.name, r.params), r.has) << StringToUtf8(r.name) << " in "
                                                         << (r.params.empty() ? "" : StringToUtf8(r.params[0]));
  }
}

// After the name at most one '=' or ':' is dropped and the rest is the value, so "-Name:=x" gives
// "=x". An empty result means either no such switch or a switch without a value; the caller can't
// tell which.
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

TEST(CmdLineSwitchesTest, ParametersTextJoinsWithBlanksAndTrims) {
  EXPECT_EQ(CmdLineParametersText({}), u"");
  EXPECT_EQ(CmdLineParametersText({u"-a", u"b c", u"/d"}), u"-a b c /d");
  // Joining gives two blanks, "x" and one more blank; trimming the ends leaves "x".
  EXPECT_EQ(CmdLineParametersText({u" ", u"x", u""}), u"x");
}

TEST(CmdLineSwitchesTest, TheProcessCommandLineIsThisProgramsArguments) {
  std::vector<String> expected;
  const std::vector<std::string> argv = testing::internal::GetArgvs();
  // Starts at 1 because argv[0] is the program itself, not a parameter.
  for (size_t i = 1; i < argv.size(); ++i) expected.push_back(Utf8ToString(argv[i]));
  EXPECT_EQ(CmdLineParameters(), expected);
  // No test program is started with this switch.
  EXPECT_FALSE(HasCmdLineSwitch(u"ProfilingAutoStart"));
  EXPECT_EQ(GetCmdLineSwitchValue(u"ExportDataToOffice"), u"");
}

}  // namespace
