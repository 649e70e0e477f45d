// INxUlvexTelemetryACe: section [Telemetry] of "ULVEX.CFG": whether the telemetry
// sender runs, how often each measurement is taken, how records are sent and kept, and
// the endpoints. The defaults depend on the build kind.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

enum TNxTelemetryMeasurementIntervals : uint8_t { tmiWhenPossible = 0, tmiShort, tmiNormal, tmiLong, tmiVeryLong };

enum TNxTelemetryMeasurements : uint8_t {
  tmOSVersion = 0,
  tmUlvexCfg,
  tmBasicPerformance,
  tmConnectionInfo,
  tmAppServerStart,
  tmApplicationsUsage,
  tmUsedSites,
  tmRoleApps,
  tmFirmParameters,
  tmUsedSitesActions,
  tmCrashInfo,
  tmClientConnections,
};
constexpr int cNxTelemetryMeasurementCount = tmClientConnections + 1;

struct TNxTelemetryMeasurementDataR {
  const char16_t* ID;
  TNxTelemetryMeasurementIntervals Interval;
};

// One row per measurement, in the order of the enumeration.
inline constexpr TNxTelemetryMeasurementDataR cNxTelemetryMeasurements[cNxTelemetryMeasurementCount] = {
    {u"osversion", tmiNormal},        {u"ulvexcfg", tmiNormal},          {u"basicperformance", tmiShort},
    {u"connectioninfo", tmiNormal},   {u"appserverstart", tmiNormal},    {u"applicationsusage", tmiNormal},
    {u"usedsites", tmiNormal},        {u"roleapps", tmiNormal},          {u"firmparameters", tmiLong},
    {u"usedsiteactions", tmiVeryLong}, {u"crashinfo", tmiWhenPossible}, {u"clientconnections", tmiLong},
};

class INxUlvexTelemetryACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{D55FA85A-81EF-4A81-A231-00DB8A628F32}");
  virtual bool GetEnabled() = 0;
  virtual Integer GetTimer() = 0;
  virtual Integer GetInterval(TNxTelemetryMeasurements AMeasurement) = 0;
  virtual Integer GetMaximumRecordsForOneSend() = 0;
  virtual String GetMainURL() = 0;
  virtual String GetRoleURL() = 0;
  virtual String GetLabels() = 0;
  virtual Integer GetTelemetryTrySendDays() = 0;
  virtual Integer GetTelemetryDataPreservationDays() = 0;
  virtual String GetRaiseException(TNxTelemetryMeasurements AMeasurement) = 0;
  // True when every setting that has a default holds it (the ".RaiseException" texts
  // and "Labels" are not compared).
  virtual bool IsSetDefaultValues() = 0;
  virtual Integer GetAppServerConnectionsLogMaxTimeToSave() = 0;
};
