/*
 * Loads the platform settings from a configuration file and publishes them through one guarded
 * pointer. ObjectsUnitInitialization fills a fresh record by way of ReadPlatformSettings, which
 * runs the section readers and then the checks that apply with or without a file, and puts it in
 * place of the old one. PlatformSettings hands out that record, or a static record of defaults
 * before loading and after ObjectsUnitFinalization. Most keys are read with the field's current
 * value as default, so a missing key usually leaves the field as it was.
 */
#include "base/lib/Core/frame/settings/uObjects.h"

#include "base/lib/Core/shared/NALPassword.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/runtime/iLocalization.h"
#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/files/IniFiles.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {
using namespace std::string_view_literals;

// The four places take, in this order, the section, the key, the value read and the value used
// instead; WarnOutOfRange passes them so.
const char16_t* const kOutOfRange = u"ULVEX.CFG [%s] %s=%s is out of range, %s is used";
const char16_t* const kProxyPasswordUnreadable =
    u"ULVEX.CFG [HttpProxy] ProxyPassword cannot be unscrambled, no proxy password is used";

// Guards the pointer gSettings, not the fields of the record, which are not changed here once the
// record is published.
std::mutex gLock;
// Owned here. Being constant-initialised, it is already null before any dynamic initialisation
// runs, so an early call of PlatformSettings finds null and not garbage.
TNxPlatformSettings* gSettings = nullptr;  // constant-initialised

void Warn(const String& AText) {
  // Without a system log the warning is dropped, and the reading of the settings goes on.
  if (TNxCustomLog* log = SysLog()) CFxLog::Log(log, llWarning, AText);
}
void WarnOutOfRange(std::u16string_view ASection, std::u16string_view AKey, const String& ARead, const String& AUsed) {
  Warn(Exception::SafeFormat(kOutOfRange, {String(ASection), String(AKey), ARead, AUsed}));
}

String DefaultLocale() {
  switch (CFxLocalization::Kind()) {
    case CFxLocalization::lkCzech:
      return u"cs_CZ.cp1250";
    case CFxLocalization::lkSlovak:
      return u"sk_SK.cp1250";
    case CFxLocalization::lkSwitzer:
      return u"de_CH.utf8";
  }
  // Reached only for a localization kind that has no case above; the empty text is the result if
  // execution continues.
  NX_ASSERT(false, CFxLocalization::UnknownLocalizationMessage());
  return String();
}

// The stored password when its type is 0; for type 1 the unscrambled text without its
// last five characters, or nothing when it cannot be unscrambled.
String ProxyPasswordOf(const String& AStored, Integer AType) {
  // Any type other than 1, not just 0, returns the text as stored.
  if (AType != 1) return AStored;
  try {
    String clear = NALPassword::Unscramble(AStored);
    // The length is tested first because size() is unsigned: with five characters or fewer the
    // subtraction would give zero or wrap round to a huge count. Eight characters give the first
    // three, five give an empty text.
    return clear.size() > 5 ? clear.substr(0, clear.size() - 5) : String();
  } catch (...) {
    // The text of the failure is not passed on: it may quote the stored value.
    Warn(kProxyPasswordUnreadable);
    return String();
  }
}

void ReadClient(const TMemIniFile& F, TNxPlatformSettings& S, const String& APackagePath) {
  (void)APackagePath;
  const String c = u"Client";
  // The default here is true, although ReadPlatformSettings sets the field to false beforehand. A
  // file that has the needed sections but no Local key therefore means local, while a missing file
  // means not local.
  S.Local = F.ReadBool(c, u"Local", true);
  S.ServerName = F.ReadString(c, u"ServerName", String());
  // Covers both a missing key and a key with an empty value.
  if (S.ServerName.empty()) S.ServerName = ZUDSystem::GetHostComputerName();
  S.RecvBufferSize = F.ReadInteger(c, u"RecvBufferSize", S.RecvBufferSize);
  S.SendBufferSize = F.ReadInteger(c, u"SendBufferSize", S.SendBufferSize);
  S.ClientRecvTimeout = F.ReadInteger(c, u"RecvTimeout", S.ClientRecvTimeout);
  S.CheckIfDatabaseRunning = F.ReadBool(c, u"CheckIfDatabaseRunning", true);
  S.QueryCaching = F.ReadBool(c, u"QueryCaching", S.QueryCaching);
  S.QueryMoveSeldatCondition = F.ReadBool(c, u"QueryMoveSeldatCondition", S.QueryMoveSeldatCondition);
  S.UserDefinedColumnsCache = F.ReadInteger(c, u"UserDefinedColumnsCache", S.UserDefinedColumnsCache);
  S.SeldatSweepInterval = F.ReadInteger(c, u"SeldatSweepInterval", S.SeldatSweepInterval);
  S.SeldatSweep = F.ReadBool(c, u"SeldatSweep", S.SeldatSweep);
  S.RestoreTransactionRecordCount = F.ReadInteger(c, u"RestoreTransactionRecordCount", 250);
  S.RestoreTransactionByteCount = F.ReadInteger(c, u"RestoreTransactionByteCount", 100000000);
  S.SQLActionCacheDisabled = F.ReadBool(c, u"SQLActionCacheDisabled", S.SQLActionCacheDisabled);
  S.DefaultConnection = F.ReadString(c, u"DefaultConnection", S.DefaultConnection);
  S.PessimisticEditLock = F.ReadBool(c, u"PessimisticEditLock", S.PessimisticEditLock);
  S.SaveAverageStorePrices = F.ReadBool(c, u"SaveAverageStorePrices", S.SaveAverageStorePrices);
  S.AllowNegativeQuantityOnInventoryStoreDocsBatches = F.ReadBool(
      c, u"AllowNegativeQuantityOnInventoryStoreDocsBatches", S.AllowNegativeQuantityOnInventoryStoreDocsBatches);
  S.BusinessObjectEditLockTimeOut = F.ReadInteger(c, u"BusinessObjectEditLockTimeOut", S.BusinessObjectEditLockTimeOut);
  S.ValidateSameHeaderAmountLocalAmount =
      F.ReadBool(c, u"ValidateSameHeaderAmountLocalAmount", S.ValidateSameHeaderAmountLocalAmount);
  S.UseSimpleFastSearch = F.ReadBool(c, u"UseSimpleFastSearch", S.UseSimpleFastSearch);
  S.PDFFontHandlingAutoEmbed = F.ReadBool(c, u"PDFFontHandlingAutoEmbed", S.PDFFontHandlingAutoEmbed);
  S.WEXOMsgNewCheckTime = F.ReadInteger(c, u"WEXOMsgNewCheckTime", S.WEXOMsgNewCheckTime);
  S.WEXOMsgNewInfoDisplayTime = F.ReadInteger(c, u"WEXOMsgNewInfoDisplayTime", S.WEXOMsgNewInfoDisplayTime);
  S.AutoLayoutOn = F.ReadBool(c, u"AutoLayoutOn", S.AutoLayoutOn);
  S.AutoLayoutNeighborGap = F.ReadInteger(c, u"AutoLayoutNeighborGap", S.AutoLayoutNeighborGap);
  S.AutoLayoutSameRowDiff = F.ReadInteger(c, u"AutoLayoutSameRowDiff", S.AutoLayoutSameRowDiff);
  S.AutoLayoutStretchPerc = F.ReadInteger(c, u"AutoLayoutStretchPerc", S.AutoLayoutStretchPerc);
  {
    // Kept in one byte: the absolute value, at most 255.
    const Integer read = F.ReadInteger(c, u"POSMaxWaitTime", S.POSMaxWaitTime);
    // Widened to 64 bits before taking the absolute value, since the magnitude of the lowest
    // 32-bit number does not fit in 32 bits.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(read));
    S.POSMaxWaitTime = static_cast<Byte>(std::min<int64_t>(magnitude, 255));
    // Warns whenever the stored byte differs from the number read: -7 is kept as 7 and 300 as 255,
    // both with a warning, while 255 passes silently.
    if (S.POSMaxWaitTime != read) WarnOutOfRange(u"Client"sv, u"POSMaxWaitTime"sv, IntToStr(read), IntToStr(S.POSMaxWaitTime));
  }
  S.POSDebugLogDirectory = F.ReadString(c, u"POSDebugLogDirectory", S.POSDebugLogDirectory);
  S.POSDebugDetails = F.ReadString(c, u"POSDebugDetails", S.POSDebugDetails);
  S.ShowWarningEmptyPasswordRepository =
      F.ReadBool(c, u"ShowWarningEmptyPasswordRepository", S.ShowWarningEmptyPasswordRepository);
  S.CustomerPortalURLSubstitution = F.ReadString(c, u"CustomerPortalURLSubstitution", S.CustomerPortalURLSubstitution);
  S.UseJoinConditionStoreMenu = F.ReadBool(c, u"UseJoinConditionStoreMenu", S.UseJoinConditionStoreMenu);
  S.UseJoinConditionStoreSpecificFilter =
      F.ReadBool(c, u"UseJoinConditionStoreSpecificFilter", S.UseJoinConditionStoreSpecificFilter);
  S.AutoSkipUpdateTables = F.ReadBool(c, u"AutoSkipUpdateTables", S.AutoSkipUpdateTables);
  S.ThrottleLatency = F.ReadInteger(c, u"ThrottleLatency", S.ThrottleLatency);
  S.EditComplementaryDataOnStoreDocuments =
      F.ReadBool(c, u"EditComplementaryDataOnStoreDocuments", S.EditComplementaryDataOnStoreDocuments);
  S.ShowURLBeforeOpenHelp = F.ReadBool(c, u"ShowURLBeforeOpenHelp", S.ShowURLBeforeOpenHelp);
  S.CallcentrumGUIPollInterval = F.ReadInteger(c, u"CallcentrumGUIPollInterval", S.CallcentrumGUIPollInterval);
  S.EnableDetailedLoggingOfAmounts = F.ReadBool(c, u"EnableDetailedLoggingOfAmounts", S.EnableDetailedLoggingOfAmounts);
  S.AllowStoreDocRowInMultiPickingShippingList =
      F.ReadBool(c, u"AllowStoreDocRowInMultiPickingShippingList", S.AllowStoreDocRowInMultiPickingShippingList);
  // This key and the next fall back to a fixed false, not to the value already in the record.
  S.NoSetFontOnFiscalPrinter = F.ReadBool(c, u"NoSetFontOnFiscalPrinter", false);
  S.PositionAllowUseSmallerThanIndivisibleQuantity =
      F.ReadBool(c, u"PositionAllowUseSmallerThanIndivisibleQuantity", false);
  S.AntiFlickerRedrawWindow = F.ReadBool(c, u"AntiFlickerRedrawWindow", S.AntiFlickerRedrawWindow);
  S.WebBrowserBlackList = F.ReadString(c, u"WebBrowserBlackList", S.WebBrowserBlackList);
}

void ReadServer(const TMemIniFile& F, TNxPlatformSettings& S, const String& APackagePath) {
  const String s = u"Server";
  S.ProviderType = F.ReadInteger(s, u"ProviderType", 0);
  String dll = F.ReadString(s, u"StorageDLL", String());
  // An empty value counts like a missing key. The default name then takes the same path step as a
  // configured one, so StorageDLLPath is filled whenever this section is read.
  if (dll.empty()) dll = u"RoRiv.dll";
  S.StorageDLLPath = ZUDFile::GetFullPath(dll, APackagePath);
  S.StorageFile = F.ReadString(s, u"StorageFile", String());
  S.CheckSingleInstance = F.ReadBool(s, u"CheckSingleInstance", S.CheckSingleInstance);
  S.MaxOpenedUnusedConnections = F.ReadInteger(s, u"MaxOpenedUnusedConnections", S.MaxOpenedUnusedConnections);
  S.UnusedConnectionLifeTime = F.ReadInteger(s, u"UnusedConnectionLifeTime", S.UnusedConnectionLifeTime);
  S.Port = F.ReadInteger(s, u"Port", S.Port);
  // DefaultLocale is evaluated before the read, so it runs even when the file has a Locale key.
  S.Locale = F.ReadString(s, u"Locale", DefaultLocale());
  S.ServiceNameSuffix = F.ReadString(s, u"ServiceNameSuffix", S.ServiceNameSuffix);
  // The key RecvTimeout exists in [Client] too; the two values go to separate fields with
  // different defaults.
  S.ServerRecvTimeout = F.ReadInteger(s, u"RecvTimeout", S.ServerRecvTimeout);
  S.GenOIDBiggerStep = F.ReadBool(s, u"GenOIDBiggerStep", S.GenOIDBiggerStep);
  S.QueryUnprepare = F.ReadBool(s, u"QueryUnprepare", S.QueryUnprepare);
  S.AuthenticationDomain = F.ReadString(s, u"AuthenticationDomain", S.AuthenticationDomain);
  S.Profiling = F.ReadBool(s, u"Profiling", S.Profiling);
  S.SQLDataBlockSizeLimit = F.ReadInteger(s, u"SQLDataBlockSizeLimit", S.SQLDataBlockSizeLimit);
  S.OracleINITRANS = F.ReadBool(s, u"OracleINITRANS", S.OracleINITRANS);
  S.OracleINITRANSTables = F.ReadInteger(s, u"OracleINITRANSTables", S.OracleINITRANSTables);
  S.OracleINITRANSIndexes = F.ReadInteger(s, u"OracleINITRANSIndexes", S.OracleINITRANSIndexes);
  S.KeepAliveTime = F.ReadInteger(s, u"KeepAliveTime", S.KeepAliveTime);
  S.KeepAliveInterval = F.ReadInteger(s, u"KeepAliveInterval", S.KeepAliveInterval);
  S.PagingWithNLS = F.ReadBool(s, u"PagingWithNLS", S.PagingWithNLS);
}

void ReadOthers(const TMemIniFile& F, TNxPlatformSettings& S) {
  const String p = u"HttpProxy";
  S.AllowUseIndividualProxy = F.ReadBool(p, u"AllowUseIndividualProxy", S.AllowUseIndividualProxy);
  S.ProxyPort = F.ReadInteger(p, u"ProxyPort", S.ProxyPort);
  S.ProxyServer = F.ReadString(p, u"ProxyServer", S.ProxyServer);
  S.ProxyUser = F.ReadString(p, u"ProxyUser", S.ProxyUser);
  const String stored = F.ReadString(p, u"ProxyPassword", S.ProxyPassword);
  // A missing ProxyPasswordType counts as 0, so the password is then taken exactly as written.
  S.ProxyPassword = ProxyPasswordOf(stored, F.ReadInteger(p, u"ProxyPasswordType", 0));
  S.AllowDeveloperScripting = F.ReadBool(u"Scripting", u"AllowDeveloperScripting", S.AllowDeveloperScripting);
  S.AllowDeveloperAPIEndpoints = F.ReadBool(u"API", u"AllowDeveloperAPIEndpoints", S.AllowDeveloperAPIEndpoints);
  S.AllowedClasses = F.ReadString(u"Scheduler", u"AllowedClasses", S.AllowedClasses);
  S.MaxSlaveCount = F.ReadInteger(u"Scheduler", u"MaxSlaveCount", S.MaxSlaveCount);
}

bool HasSection(const std::vector<String>& ASections, const char16_t* AName) {
  return std::any_of(ASections.begin(), ASections.end(),
                     [&](const String& s) { return ZUDString::Same(s, AName, false); });
}
}  // namespace

void ReadPlatformSettings(TNxPlatformSettings& ASettings, const String& APackagePath) {
  // Settles the value for the case that no file is read; otherwise ReadClient overwrites it.
  ASettings.Local = false;
  const String file = APackagePath + u"ULVEX.CFG";
  if (ZUDFile::Exists(file)) {
    TMemIniFile ini(file);
    const std::vector<String> sections = ini.ReadSections();
    // The sections are accepted together or not at all: if either of these two is missing, the
    // proxy, scripting, API and scheduler keys are ignored as well.
    if (HasSection(sections, u"Client") && HasSection(sections, u"Server")) {
      ReadClient(ini, ASettings, APackagePath);
      ReadServer(ini, ASettings, APackagePath);
      ReadOthers(ini, ASettings);
    }
  }
  // From here on the rules also apply to a record that no file has touched, so StorageFile is
  // never left blank.
  if (ZUDString::IsBlank(ASettings.StorageFile)) ASettings.StorageFile = u"Storage";
  // Local wins over a ServerName from the file, so this must come after ReadClient.
  if (ASettings.Local) ASettings.ServerName = ZUDSystem::GetHostComputerName();
  // Both limits are allowed values. A number outside them is replaced by the default and not moved
  // to the nearest limit: 5 and 5000 both become 250, while 10 and 1000 stay.
  if (ASettings.RestoreTransactionRecordCount < 10 || ASettings.RestoreTransactionRecordCount > 1000) {
    WarnOutOfRange(u"Client"sv, u"RestoreTransactionRecordCount"sv, IntToStr(ASettings.RestoreTransactionRecordCount),
                   u"250");
    ASettings.RestoreTransactionRecordCount = 250;
  }
  // Only negative numbers are replaced; zero is kept.
  if (ASettings.RestoreTransactionByteCount < 0) {
    WarnOutOfRange(u"Client"sv, u"RestoreTransactionByteCount"sv, IntToStr(ASettings.RestoreTransactionByteCount),
                   u"100000000");
    ASettings.RestoreTransactionByteCount = 100000000;
  }
}

const TNxPlatformSettings& PlatformSettings() {
  // Gives callers a valid record whenever none is loaded, so the result never needs a null check.
  // It holds the initial values of the fields, without the rules of ReadPlatformSettings.
  static const TNxPlatformSettings kDefaults;
  // The lock covers only the choice of the record. The returned reference ends with the next
  // ObjectsUnitInitialization or ObjectsUnitFinalization, so a caller must not keep it across
  // either.
  std::lock_guard<std::mutex> g(gLock);
  return gSettings ? *gSettings : kDefaults;
}

void ObjectsUnitInitialization() {
  auto settings = std::make_unique<TNxPlatformSettings>();
  // The file is read before the lock is taken. The mutex is not recursive, so a call of
  // PlatformSettings during the reading would block if the lock were already held; as it is, such
  // a call sees the previous record or the defaults.
  ReadPlatformSettings(*settings, ZUDUlvexEnv::ZUDPackagePath());
  std::lock_guard<std::mutex> g(gLock);
  // Makes a repeated initialisation replace the earlier record without leaking it; on the first
  // call the pointer is null and the delete does nothing.
  delete gSettings;
  gSettings = settings.release();
}

void ObjectsUnitFinalization() {
  TNxPlatformSettings* settings = nullptr;
  {
    std::lock_guard<std::mutex> g(gLock);
    // Takes the record out and leaves null behind, so later calls of PlatformSettings return the
    // defaults and a second finalization deletes nothing.
    std::swap(settings, gSettings);
  }
  delete settings;
}
