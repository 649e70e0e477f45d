/*
 * Answers questions about the switches on the process's command line. One helper strips the prefix
 * from a parameter, and both the presence test and the value lookup scan the parameters in order
 * with it. The overloads without a list fetch a fresh one and pass it on, so a caller with several
 * questions can fetch once and reuse the list.
 */
#include "nx/zud/system/uCmdLineSwitches.h"

#include "nx/zud/text/iZUDStrings.h"
#include "platform/os/SystemInfo.h"

namespace {

// The name part of a parameter written as a switch; false for other parameters.
bool SwitchName(const String& AParameter, StringView& AName) {
  if (AParameter.size() < 2) return false;
  size_t skip;
  // The double dash is tested first, else --log would yield the name -log.
  if (AParameter[0] == u'-' && AParameter[1] == u'-')
    skip = 2;
  else if (AParameter[0] == u'-' || AParameter[0] == u'/')
    skip = 1;
  else
    return false;
  AName = StringView(AParameter).substr(skip);
  return true;
}

}  // namespace

std::vector<String> CmdLineParameters() {
  std::vector<String> items = nx_os::CommandLineItems();
  if (!items.empty()) items.erase(items.begin());
  return items;
}

bool HasCmdLineSwitch(const String& AName) { return HasCmdLineSwitch(AName, CmdLineParameters()); }

bool HasCmdLineSwitch(const String& AName, const std::vector<String>& AParameters) {
  for (const String& p : AParameters) {
    StringView name;
    if (SwitchName(p, name) && ZUDString::Same(name, AName, false)) return true;
  }
  return false;
}

String GetCmdLineSwitchValue(const String& AName) { return GetCmdLineSwitchValue(AName, CmdLineParameters()); }

String GetCmdLineSwitchValue(const String& AName, const std::vector<String>& AParameters) {
  for (const String& p : AParameters) {
    StringView name;
    if (!SwitchName(p, name) || name.size() < AName.size()) continue;
    // Only the beginning has to match: asking for log finds -logfile=x and returns file=x, while
    // -log=x returns x.
    if (!ZUDString::Same(name.substr(0, AName.size()), AName, false)) continue;
    StringView value = name.substr(AName.size());
    if (!value.empty() && (value[0] == u':' || value[0] == u'=')) value.remove_prefix(1);
    return String(value);
  }
  return String();
}

String CmdLineParametersText(const std::vector<String>& AParameters) {
  String text;
  for (const String& p : AParameters) text += p + u" ";
  return ZUDString::Trim(text, u" ");
}
