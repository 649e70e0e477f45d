/*
 * Serves the settings of the BI server and builds its address from them. DoSetDefaults must run
 * before DoReadSection, because each read passes the field's present value as the fallback for a
 * missing key. Protocol and path are normalized while they are read, so GetServer can join the
 * parts without checking them again.
 */
#include "base/lib/Core/frame/settings/uUlvexBIACe.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "nx/zud/text/iZUDStrings.h"

namespace {
const char16_t* const kHttp = u"http";
const char16_t* const kHttps = u"https";

// The text without spaces at both ends (other white space stays).
String TrimBlanks(const String& AValue) {
  size_t first = AValue.find_first_not_of(u' ');
  if (first == String::npos) return String();
  size_t last = AValue.find_last_not_of(u' ');
  // For " a b " first is 1 and last is 3, so three characters from position 1 give "a b".
  return AValue.substr(first, last - first + 1);
}
}  // namespace

String TNxUlvexBIACE::NormalizeProtocol(const String& AValue) {
  String p = TrimBlanks(AValue);
  // Only the letters A to Z are lowered, so the result does not depend on a locale.
  for (char16_t& c : p)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  // " HTTPS" gives "https", while "ftp" or an empty text gives "http".
  return (p == kHttp || p == kHttps) ? p : String(kHttp);
}

String TNxUlvexBIACE::NormalizePath(const String& AValue) {
  String p = TrimBlanks(AValue);
  if (ZUDString::IsBlank(p)) return p;
  // One leading slash is removed, not several: "/reports" becomes "reports/". A lone "/" becomes
  // empty, and the next test then keeps it from getting a slash back.
  if (p.front() == u'/') p.erase(0, 1);
  if (!ZUDString::IsBlank(p) && p.back() != u'/') p += u'/';
  return p;
}

void TNxUlvexBIACE::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fJREPath = u"jre.win/";
  fEnabled = true;
  fPort = 8081;
  fServerName = String();
  fProtocol = kHttp;
  fServerPath = String();
  fAdditionJavaParam = String();
  fAutoStart = true;
  fAutoClean = true;
}

void TNxUlvexBIACE::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fJREPath = AReader->ReadString(u"JREPath", fJREPath);
  fEnabled = AReader->ReadBool(u"Enabled", fEnabled);
  fPort = AReader->ReadInteger(u"Port", fPort);
  fServerName = AReader->ReadString(u"ServerName", fServerName);
  fProtocol = NormalizeProtocol(AReader->ReadString(u"Protocol", fProtocol));
  fServerPath = NormalizePath(AReader->ReadString(u"Path", fServerPath));
  fAdditionJavaParam = AReader->ReadString(u"AdditionalJavaParam", fAdditionJavaParam);
  fAutoStart = AReader->ReadBool(u"AutoStart", fAutoStart);
  fAutoClean = AReader->ReadBool(u"AutoClean", fAutoClean);
}

void TNxUlvexBIACE::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  // The getters are logged, not the fields, so an empty ServerName shows up as the client's name.
  ALog->LogValue(u"JREPath", GetJREPath());
  ALog->LogValue(u"Enabled", GetEnabled());
  ALog->LogValue(u"Port", GetPort());
  ALog->LogValue(u"ServerName", GetServerName());
  ALog->LogValue(u"Protocol", GetProtocol());
  ALog->LogValue(u"Path", GetServerPath());
  ALog->LogValue(u"AdditionalJavaParam", GetAdditionalJavaParam());
  ALog->LogValue(u"AutoStart", GetAutoStart());
  ALog->LogValue(u"AutoClean", GetAutoClean());
}

// The client's server name stands in for an empty one until the next load.
String TNxUlvexBIACE::GetServerName() {
  TNxACeLockGuard g(this);
  EnsureLoaded();
  if (fServerName.empty())
    if (auto client = TryGetExtension<INxUlvexClientACe>(GetAppContext())) fServerName = client->GetServerName();
  return fServerName;
}

String TNxUlvexBIACE::GetServer() {
  // Held across all the getters so that the parts belong together. GetServerName takes the same
  // lock again, so the lock must be re-entrant.
  TNxACeLockGuard g(this);
  // The port is written even when it is the protocol's usual one, and an empty path leaves the
  // address ending in "/".
  return GetProtocol() + u"://" + GetServerName() + u":" + IntToStr(GetPort()) + u"/" + GetServerPath();
}
