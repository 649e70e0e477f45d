// The kinds of file the framework's file dialogs offer, and the filter text of each: entries
// "description (ext, ext)|*.ext;*.ext" joined with "|".
#pragma once

#include "platform/runtime/Types.h"

enum class TNCLFileDialogFilterKind : uint8_t {
  fdfExecutable,             // 0
  fdfReportData,             // 1
  fdfWindowDefinition,       // 2
  fdfRTFEditor,              // 3
  fdfXLS,                    // 4
  fdfExportFormat,           // 5
  fdfReportFormat,           // 6
  fdfComponentPacked,        // 7
  fdfComponentStreamed,      // 8
  fdfComponentXML,           // 9
  fdfSaveReportToFile,       // 10
  fdfXML,                    // 11
  fdfCFG,                    // 12
  fdfCFGandTXT,              // 13
  fdfDBF,                    // 14
  fdfOpenOffice,             // 15
  fdfBackup,                 // 16
  fdfBackupDefinition,       // 17
  fdfPatch,                  // 18
  fdfInitialData,            // 19
  fdfFDB,                    // 20
  fdfDatabaseOperations,     // 21
  fdfDemoData,               // 22
  fdfDatabaseExport,         // 23
  fdfTest,                   // 24
  fdfXLSg,                   // 25
  fdfPDF,                    // 26
  fdfPDFs,                   // 27
  fdfRestrictionDefinition,  // 28
  fdfAll,                    // 29
  fdfXLSX,                   // 30
  fdfXLS_XLSM,               // 31
  fdfCSV                     // 32
};

// The filter text of the kind; a value outside the enumeration fails an assertion.
String GetFilterText(TNCLFileDialogFilterKind AKind);
