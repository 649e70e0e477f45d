// Checks and housekeeping of the banking drivers: symbols, accounts and the
// statement file after it was processed.
#pragma once

#include "base/lib/Core/model/aClasses.h"
#include "platform/runtime/Types.h"

class TNxParameters;

class CFxVURUtil {
 public:
  CFxVURUtil() = delete;
  // True when the account, trimmed, is empty or "/" alone.
  static bool BankAccountIsEmpty(const String& AAccount);
  // The first ten characters, or empty when they are zeros only.
  static String CorrectSpecSymbol(const String& AValue);
  // With "SupportDefaultImportFileName" true and "DefaultImportFileName" and the folder
  // parameter present: AFileName becomes folder + default name and the result tells
  // whether that file exists (AFileName emptied when not). Otherwise false and AFileName
  // is left alone.
  static bool ExistsDefaultImportFileName(const TNxParameters* AParams, const String& AFolderParamName,
                                          String& AFileName);
  // Keeps, moves (into an absolute folder, never over an existing file) or deletes
  // (into the user's trash) the statement file, and its archive when it was zipped. False
  // when the statement file stayed where it was.
  static bool ManageStatementFileAfterProcesing(const TNxStatementFileAction& AAction, bool AAutomatic);
};
