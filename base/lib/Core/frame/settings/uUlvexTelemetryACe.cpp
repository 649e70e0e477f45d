/*
 * Works out telemetry settings whose defaults depend on the build kind. DoSetDefaults fills the
 * fields from the static Default functions, DoReadSection overlays the file's values, and
 * IsSetDefaultValues later compares the getters with the same functions. Settings per measurement
 * sit in arrays indexed by the measurement, with the key built from the ID in
 * cNxTelemetryMeasurements. That table's order must therefore agree with the
 * TNxTelemetryMeasurements values.
 */
#include "base/lib/Core/frame/settings/uUlvexTelemetryACe.h"

#include "platform/runtime/Format.h"

namespace {
const char16_t* const kMainURL = u"https://telemetry.wexo.sk/api/v1/records";
const char16_t* const kTestMainURL = u"https://telemetry-test.wexo.sk/api/v1/records";
const char16_t* const kRoleURL = u"https://telemetry.wexo.sk/api/v1/roles";
const char16_t* const kIntervalKey = u"%s.Interval";
const char16_t* const kRaiseExceptionKey = u"%s.RaiseException";

// Seconds per interval class: development build, production build.
constexpr Integer kIntervals[5][2] = {{60, 600}, {600, 3600}, {600, 86400}, {600, 604800}, {600, 2592000}};

// Gives the column of kIntervals, 0 for development and 1 for production. The assertion guards
// against another kind being taken for production, which the conditional alone would do.
int KindIndex(TNxBuildKind AKind) {
  NX_ASSERT(AKind == bkDevelopment || AKind == bkProduction, u"Unknown build kind (uUlvexTelemetryACe)");
  return AKind == bkDevelopment ? 0 : 1;
}

// Builds a key from a measurement's ID: an ID of "Abc" with kIntervalKey gives "Abc.Interval". The
// index goes into the table unchecked, so it must lie below cNxTelemetryMeasurementCount, as in
// the loops that call it.
String KeyOf(const char16_t* AFormat, int AMeasurement) {
  return Format(AFormat, {String(cNxTelemetryMeasurements[AMeasurement].ID)});
}

// Returns its argument so that it can stand inside an array subscript, where it throws before the
// element is touched.
TNxTelemetryMeasurements CheckedMeasurement(TNxTelemetryMeasurements AMeasurement) {
  if (AMeasurement >= cNxTelemetryMeasurementCount)
    throw EArgumentOutOfRangeException(u"Unknown telemetry measurement");
  return AMeasurement;
}
}  // namespace

// Row 1 for production gives kIntervals[1][1], 3600 seconds, while development gives 600.
Integer TNxUlvexTelemetryACe::DefaultInterval(TNxTelemetryMeasurementIntervals AInterval, TNxBuildKind AKind) {
  // An interval class added after tmiVeryLong needs both a new table row and a higher bound here.
  NX_ASSERT(AInterval <= tmiVeryLong, u"Unknown telemetry interval (uUlvexTelemetryACe)");
  return kIntervals[AInterval][KindIndex(AKind)];
}
Integer TNxUlvexTelemetryACe::DefaultTimer(TNxBuildKind AKind) { return KindIndex(AKind) == 0 ? 60 : 600; }
String TNxUlvexTelemetryACe::DefaultMainURL(TNxBuildKind AKind) {
  return KindIndex(AKind) == 0 ? kTestMainURL : kMainURL;
}
// Takes no build kind: development and production share this address, unlike the main URL.
String TNxUlvexTelemetryACe::DefaultRoleURL() { return kRoleURL; }
Integer TNxUlvexTelemetryACe::DefaultAppServerConnectionsLogMaxTimeToSave(TNxBuildKind AKind) {
  return KindIndex(AKind) == 0 ? 600 : 86400;
}

void TNxUlvexTelemetryACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  // Asked once, so that the defaults set below belong to the same kind.
  const TNxBuildKind kind = BuildKind();
  fEnabled = true;
  fTimer = DefaultTimer(kind);
  for (int m = 0; m < cNxTelemetryMeasurementCount; ++m) {
    // The measurement's table entry picks the interval class, and the class with the build kind
    // picks the seconds.
    fInterval[m] = DefaultInterval(cNxTelemetryMeasurements[m].Interval, kind);
    fRaiseException[m] = String();
  }
  fMaximumRecordsForOneSend = 50;
  fMainURL = DefaultMainURL(kind);
  fRoleURL = DefaultRoleURL();
  fTelemetryTrySendDays = 14;
  fTelemetryDataPreservationDays = 37;
  fLabels = String();
  fAppServerConnectionsLogMaxTimeToSave = DefaultAppServerConnectionsLogMaxTimeToSave(kind);
}

void TNxUlvexTelemetryACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fEnabled = AReader->ReadBool(u"Enabled", fEnabled);
  fTimer = AReader->ReadInteger(u"Timer", fTimer);
  for (int m = 0; m < cNxTelemetryMeasurementCount; ++m) {
    // A measurement without its own key keeps the interval chosen by its class and the build kind.
    fInterval[m] = AReader->ReadInteger(KeyOf(kIntervalKey, m), fInterval[m]);
    fRaiseException[m] = AReader->ReadString(KeyOf(kRaiseExceptionKey, m), fRaiseException[m]);
  }
  fMaximumRecordsForOneSend = AReader->ReadInteger(u"MaximumRecordsForOneSend", fMaximumRecordsForOneSend);
  fMainURL = AReader->ReadString(u"MainURL", fMainURL);
  fRoleURL = AReader->ReadString(u"RoleURL", fRoleURL);
  // The key is shorter than the field name; the file must use TrySendDays, and likewise
  // DataPreservationDays below.
  fTelemetryTrySendDays = AReader->ReadInteger(u"TrySendDays", fTelemetryTrySendDays);
  fTelemetryDataPreservationDays = AReader->ReadInteger(u"DataPreservationDays", fTelemetryDataPreservationDays);
  fLabels = AReader->ReadString(u"Labels", fLabels);
  fAppServerConnectionsLogMaxTimeToSave =
      AReader->ReadInteger(u"AppServerConnectionsLogMaxTimeToSave", fAppServerConnectionsLogMaxTimeToSave);
}

void TNxUlvexTelemetryACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"Enabled", GetEnabled());
  ALog->LogValue(u"Timer", GetTimer());
  for (int m = 0; m < cNxTelemetryMeasurementCount; ++m) {
    // The loop index becomes the enum value here, while KeyOf uses the same index for the table,
    // so key and value match only if both have the same order.
    const auto measurement = static_cast<TNxTelemetryMeasurements>(m);
    ALog->LogValue(KeyOf(kIntervalKey, m), GetInterval(measurement));
    ALog->LogValue(KeyOf(kRaiseExceptionKey, m), GetRaiseException(measurement));
  }
  ALog->LogValue(u"MaximumRecordsForOneSend", GetMaximumRecordsForOneSend());
  ALog->LogValue(u"MainURL", GetMainURL());
  ALog->LogValue(u"RoleURL", GetRoleURL());
  ALog->LogValue(u"TrySendDays", GetTelemetryTrySendDays());
  ALog->LogValue(u"DataPreservationDays", GetTelemetryDataPreservationDays());
  ALog->LogValue(u"Labels", GetLabels());
}

Integer TNxUlvexTelemetryACe::GetInterval(TNxTelemetryMeasurements AMeasurement) {
  return Get(fInterval[CheckedMeasurement(AMeasurement)]);
}

String TNxUlvexTelemetryACe::GetRaiseException(TNxTelemetryMeasurements AMeasurement) {
  return Get(fRaiseException[CheckedMeasurement(AMeasurement)]);
}

// Compares the values in force, not whether keys are present: a file that spells out the default
// values still gives true. Labels and the RaiseException texts play no part in the result.
bool TNxUlvexTelemetryACe::IsSetDefaultValues() {
  const TNxBuildKind kind = BuildKind();
  // The numbers 50, 14 and 37 repeat those in DoSetDefaults and have to be changed together with
  // them.
  bool result = GetEnabled() && GetTimer() == DefaultTimer(kind) && GetMaximumRecordsForOneSend() == 50 &&
                GetMainURL() == DefaultMainURL(kind) && GetRoleURL() == DefaultRoleURL() &&
                GetTelemetryTrySendDays() == 14 && GetTelemetryDataPreservationDays() == 37 &&
                GetAppServerConnectionsLogMaxTimeToSave() == DefaultAppServerConnectionsLogMaxTimeToSave(kind);
  // The loop is skipped once a comparison above has failed, and it stops at the first interval
  // that differs.
  for (int m = 0; result && m < cNxTelemetryMeasurementCount; ++m)
    result = GetInterval(static_cast<TNxTelemetryMeasurements>(m)) ==
             DefaultInterval(cNxTelemetryMeasurements[m].Interval, kind);
  return result;
}
