// Checks and housekeeping of the banking drivers: symbols, accounts and the
// statement file after it was processed.
#pragma once

#include "base/lib/Core/aClasses.h"
#include "platform/Types.h"

class CFxVURUtil {
 public:
  CFxVURUtil() = delete;
  // True when the account, trimmed, is empty or "/" alone.
  static bool BankAccountIsEmpty(const String& aAccount);
  // The first ten characters, or empty when they are zeros only.
  static String CorrectSpecSymbol(const String& aValue);
  // Keeps, moves (into an absolute folder, never over an existing file) or deletes
  // (into the user's trash) the statement file, and its archive when it was zipped.
  static bool ManageStatementFileAfterProcesing(const TNxStatementFileAction& aAction, bool aAutomatic);
};
