// TNxUlvexTelemetryACe: serves INxUlvexTelemetryACe from section [Telemetry] of
// "ULVEX.CFG", with the defaults of the framework's build kind.
#pragma once

#include "base/lib/Core/frame/settings/iUlvexTelemetryACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"
#include "base/lib/Core/shared/uVers.h"

// Offers the telemetry settings through the interface, with the defaults available as static
// functions that need no object. DoSetDefaults asks BuildKind and fills the fields from those
// functions, then DoReadSection overlays the file's values. The getters return fields through the
// inherited Get, and those for a single measurement check their argument first.
class TNxUlvexTelemetryACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexTelemetryACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  bool GetEnabled() override { return Get(fEnabled); }
  Integer GetTimer() override { return Get(fTimer); }
  // Throws EArgumentOutOfRangeException for a measurement at or beyond
  // cNxTelemetryMeasurementCount.
  Integer GetInterval(TNxTelemetryMeasurements AMeasurement) override;
  Integer GetMaximumRecordsForOneSend() override { return Get(fMaximumRecordsForOneSend); }
  String GetMainURL() override { return Get(fMainURL); }
  String GetRoleURL() override { return Get(fRoleURL); }
  String GetLabels() override { return Get(fLabels); }
  Integer GetTelemetryTrySendDays() override { return Get(fTelemetryTrySendDays); }
  Integer GetTelemetryDataPreservationDays() override { return Get(fTelemetryDataPreservationDays); }
  String GetRaiseException(TNxTelemetryMeasurements AMeasurement) override;
  // Judges against the defaults of this object's BuildKind, so the same values can pass for one
  // kind and fail for another: a Timer of 60 suits development, but production expects 600.
  bool IsSetDefaultValues() override;
  Integer GetAppServerConnectionsLogMaxTimeToSave() override { return Get(fAppServerConnectionsLogMaxTimeToSave); }

  // The defaults of a build kind (an assertion failure for any other value).
  static Integer DefaultInterval(TNxTelemetryMeasurementIntervals AInterval, TNxBuildKind AKind);
  static Integer DefaultTimer(TNxBuildKind AKind);
  static String DefaultMainURL(TNxBuildKind AKind);
  static String DefaultRoleURL();
  static Integer DefaultAppServerConnectionsLogMaxTimeToSave(TNxBuildKind AKind);

 protected:
  // The framework's build kind; tests put another in its place.
  virtual TNxBuildKind BuildKind() { return GetBuildKind(); }
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"Telemetry"); }
  // Calls the virtual BuildKind, so a derived class's override takes effect only when this runs
  // after construction.
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  bool fEnabled = true;
  Integer fTimer = 0;
  // One slot per measurement, indexed by the enum value; fRaiseException is laid out the same way.
  Integer fInterval[cNxTelemetryMeasurementCount] = {};
  Integer fMaximumRecordsForOneSend = 0;
  String fMainURL;
  String fRoleURL;
  Integer fTelemetryTrySendDays = 0;
  Integer fTelemetryDataPreservationDays = 0;
  String fRaiseException[cNxTelemetryMeasurementCount];
  String fLabels;
  Integer fAppServerConnectionsLogMaxTimeToSave = 0;
};
