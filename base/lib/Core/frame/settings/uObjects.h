// The platform settings of "ULVEX.CFG", read once when the module is loaded from
// [Client], [Server], [HttpProxy], [Scripting], [API] and [Scheduler] (only when both
// [Client] and [Server] exist), and SupportsInterface.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

struct TNxPlatformSettings {
  // [Client]
  bool Local = false;
  String ServerName;
  Integer RecvBufferSize = 32768;
  Integer SendBufferSize = 32768;
  Integer ClientRecvTimeout = -2;
  bool CheckIfDatabaseRunning = true;
  bool QueryCaching = true;
  bool QueryMoveSeldatCondition = true;
  Integer UserDefinedColumnsCache = 150;
  Integer SeldatSweepInterval = 60;
  bool SeldatSweep = false;
  Integer RestoreTransactionRecordCount = 250;
  Integer RestoreTransactionByteCount = 100000000;
  bool SQLActionCacheDisabled = false;
  String DefaultConnection;
  bool PessimisticEditLock = true;
  bool SaveAverageStorePrices = true;
  bool AllowNegativeQuantityOnInventoryStoreDocsBatches = false;
  Integer BusinessObjectEditLockTimeOut = 600000;
  bool ValidateSameHeaderAmountLocalAmount = true;
  bool UseSimpleFastSearch = true;
  bool PDFFontHandlingAutoEmbed = false;
  Integer WEXOMsgNewCheckTime = 60;
  Integer WEXOMsgNewInfoDisplayTime = 15;
  bool AutoLayoutOn = true;
  Integer AutoLayoutNeighborGap = 4;
  Integer AutoLayoutSameRowDiff = 4;
  Integer AutoLayoutStretchPerc = 20;
  Byte POSMaxWaitTime = 5;
  String POSDebugLogDirectory;
  String POSDebugDetails = u"1";
  bool ShowWarningEmptyPasswordRepository = true;
  String CustomerPortalURLSubstitution;
  bool UseJoinConditionStoreMenu = true;
  bool UseJoinConditionStoreSpecificFilter = true;
  bool AutoSkipUpdateTables = false;
  Integer ThrottleLatency = 0;
  bool EditComplementaryDataOnStoreDocuments = false;
  bool ShowURLBeforeOpenHelp = false;
  Integer CallcentrumGUIPollInterval = 100;
  bool EnableDetailedLoggingOfAmounts = false;
  bool AllowStoreDocRowInMultiPickingShippingList = false;
  bool NoSetFontOnFiscalPrinter = false;
  bool PositionAllowUseSmallerThanIndivisibleQuantity = false;
  bool AntiFlickerRedrawWindow = true;
  String WebBrowserBlackList;
  // [Server]
  Integer ProviderType = 0;
  String StorageDLLPath;  // the storage library, absolute
  String StorageFile;
  bool CheckSingleInstance = true;
  Integer MaxOpenedUnusedConnections = 100;
  Integer UnusedConnectionLifeTime = 60;
  Integer Port = 8090;
  String Locale;
  String ServiceNameSuffix;
  Integer ServerRecvTimeout = 60000;
  bool GenOIDBiggerStep = true;
  bool QueryUnprepare = false;
  String AuthenticationDomain;
  bool Profiling = true;
  Integer SQLDataBlockSizeLimit = 4096;
  bool OracleINITRANS = true;
  Integer OracleINITRANSTables = 3;
  Integer OracleINITRANSIndexes = 3;
  Integer KeepAliveTime = 360;
  Integer KeepAliveInterval = 1;
  bool PagingWithNLS = true;
  // [HttpProxy]
  bool AllowUseIndividualProxy = true;
  Integer ProxyPort = 0;
  String ProxyServer;
  String ProxyUser;
  String ProxyPassword;  // in clear; never logged
  // [Scripting], [API], [Scheduler]
  bool AllowDeveloperScripting = false;
  bool AllowDeveloperAPIEndpoints = false;
  String AllowedClasses;
  Integer MaxSlaveCount = -1;
};

// Reads "ULVEX.CFG" of APackagePath (with its trailing delimiter) into ASettings, each
// key with the current value as default, then applies the rules that hold whether the
// file was read or not. Values out of range are replaced, with a warning in the system
// log.
void ReadPlatformSettings(TNxPlatformSettings& ASettings, const String& APackagePath);

// The settings read at load (the defaults outside the unit's lifetime).
const TNxPlatformSettings& PlatformSettings();
void ObjectsUnitInitialization();
void ObjectsUnitFinalization();

// True when AInterface answers the interface I (the reference obtained is released at
// once); AInterface must be given. The interface is named by its type, since the
// reference a query hands out is typed.
template <class I>
bool SupportsInterface(IInterface* AInterface) {
  NX_ASSERT(AInterface != nullptr, u"AInterface is not assigned (uObjects)");
  return static_cast<bool>(Supports<I>(AInterface));
}
