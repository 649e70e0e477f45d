/*
 * Sets, reads and logs the settings for unused numbers. Unlike the plain reads of the other
 * sections, the integers go through ReadBoundedInteger with a lower and an upper bound.
 */
#include "base/lib/Core/frame/settings/uUlvexUnusedNumbersACe.h"

#include <limits>

namespace {
// Passed where the upper side needs no tighter limit than the type's own.
constexpr Integer kMaxInteger = std::numeric_limits<Integer>::max();
constexpr Integer kCleanInterval = 20;
constexpr Integer kCleanCorrectedTimeDelta = 30;
constexpr Integer kNewOrdNumberTryInterval = 30;
constexpr Integer kMaxProcessed = 20;
}  // namespace

void TNxUlvexUnusedNumbersACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fCleanInterval = kCleanInterval;
  fCleanCorrectedTimeDelta = kCleanCorrectedTimeDelta;
  fNewOrdNumberTryInterval = kNewOrdNumberTryInterval;
  fMaxProcessed = kMaxProcessed;
  fCleanerDeactivate = false;
}

void TNxUlvexUnusedNumbersACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  // The fallback is the constant and not the field, so the default of 20 applies whatever was read
  // before; the lower bound is 10.
  fCleanInterval = ReadBoundedInteger(AReader, u"CleanInterval", 10, kMaxInteger, kCleanInterval);
  fCleanCorrectedTimeDelta =
      ReadBoundedInteger(AReader, u"CleanCorrectedTimeDelta", 10, kMaxInteger, kCleanCorrectedTimeDelta);
  fNewOrdNumberTryInterval =
      ReadBoundedInteger(AReader, u"NewOrdNumberTryInterval", 1, kMaxInteger, kNewOrdNumberTryInterval);
  // The lower bound of 1 excludes zero and negative counts from the accepted range.
  fMaxProcessed = ReadBoundedInteger(AReader, u"MaxProcessed", 1, kMaxInteger, kMaxProcessed);
  // A flag has no range, so it is read directly, with the field set by DoSetDefaults as its
  // fallback.
  fCleanerDeactivate = AReader->ReadBool(u"CleanerDeactivate", fCleanerDeactivate);
}

void TNxUlvexUnusedNumbersACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"CleanInterval", CleanInterval());
  ALog->LogValue(u"CleanCorrectedTimeDelta", CleanCorrectedTimeDelta());
}
