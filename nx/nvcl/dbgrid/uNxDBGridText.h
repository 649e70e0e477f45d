// The data grid's rows as text: the header line with the list of column identifiers, the
// line of the current record, the export form of a field value and the writing of a text
// file in a code page (the row texts); the copy of the selected rows (or the current row)
// to the clipboard or into a string list, and the copy of one cell; the export of the rows
// into a spreadsheet application through a temporary UTF-8 file.
//
// The operations work on a TNxDBGridTextSite: the styled grid with user-defined columns and
// what the data grid lends them (its image column, the kinds of dataset, the rows of its
// selection, re-selection, its context for the rights check, its message boxes, clipboard,
// profiler and spreadsheet automation). The site answers each of these by itself over the
// grid's selected-rows bookmark list; the data grid overrides what it knows better.
//
// Every copy and export asks the user's right to copy or export a list (the operation
// cNxCopyListOperation on the point cNxCopyListPoint) first and refuses with a message box
// "Neoprávnený prístup" when it is not granted or cannot be checked.
//
// Cell values in the text: strings and other non-numeric values are enclosed in double
// quotes with their inner quotes doubled; numbers are formatted by their display format
// without thousands separators (the thread's decimal separator); a null date is an empty
// cell; a value the user may not see is "*****". A visible column that shows neither a
// field nor an active user-defined value gives an empty cell under its caption.
//
// The spreadsheet applications are reached through INxSpreadsheetAutomation, a late-bound
// object model of our own: no automation server exists on this platform, so a host that has
// one installs it (SetSpreadsheetAutomation); without one the user learns that no
// spreadsheet application was found.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dbgrid/uNxColExtender.h"
#include "nx/zud/streams/NxTempFile.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/iGenericsSpecializedCollections.h"

#include <memory>
#include <utility>
#include <vector>

namespace nx_nvcl {

// The user texts of the copy and the export.
extern const char16_t* const SNxDBGridCopyCaption;          // "Kopírovanie"
extern const char16_t* const SNxDBGridCopyQuestion;         // "Je označených %d záznamov. ..." (two lines)
extern const char16_t* const SNxDBGridFillingClipboard;     // "Doplňujem dáta do clipboardu"
extern const char16_t* const SNxDBGridLoadingData;          // "Načítam dáta"
extern const char16_t* const SNxDBGridNoRightCaption;       // "Neoprávnený prístup"
extern const char16_t* const SNxDBGridNoRightText;          // the refusal, %s the operation's path
extern const char16_t* const SNxDBGridErrorCaption;         // "Chyba"
extern const char16_t* const SNxDBGridNoSpreadsheet;        // "Nebol nájdený žiaden tabuľkový procesor."
extern const char16_t* const SNxDBGridExcelFailed;          // "Nepodarilo sa spustiť aplikáciu MS-Excel."
extern const char16_t* const SNxDBGridOfficeFailed;         // "Nepodarilo sa spustiť aplikáciu OpenOffice."
extern const char16_t* const SNxDBGridExcelSearch;          // "Hľadanie aplikácie MS-Excel"
extern const char16_t* const SNxDBGridOfficeSearch;         // "Hľadanie aplikácie OpenOffice"
extern const char16_t* const SNxDBGridPreparingData;        // "Príprava dát pre tabuľkový procesor"
extern const char16_t* const SNxDBGridProtectedValue;       // "*****"

// The right every copy and export asks: "Kopírovať zoznam do schránky / exportovať zoznam".
inline constexpr TGUID cNxCopyListOperation = TGUID::Parse("{C514B726-C989-444B-92BF-7F56C291AE8F}");
inline constexpr TGUID cNxCopyListPoint = TGUID::Parse("{D0305A86-0353-4D63-ADC5-B7A639142C04}");

// The program ids of the two spreadsheet applications and the command-line switch choosing
// between them (1 the first, 2 the office suite, 0 or absent whichever is registered).
extern const char16_t* const SNxExcelProgId;         // "Excel.Application"
extern const char16_t* const SNxOfficeProgId;        // "com.sun.star.ServiceManager"
extern const char16_t* const SNxExportDataToOffice;  // "ExportDataToOffice"
// The office suite's import options: TAB separated, double-quoted texts, UTF-8, from line 1.
extern const char16_t* const SNxOfficeFilterOptions;  // "9,34,76,1,1/1/1/1/1/1/1/1"

// The values of cells that held line breaks: the raw text and (cell number from 1, line).
using TNxMultiLineCell = std::pair<String, TPoint>;
using TNxMultiLineCells = INxList<TNxMultiLineCell>;

// A dataset that delivers, while its data parameters hold "_AllowedStrings" (an object
// parameter with a string list of ids), exactly the rows of those ids.
class INxRestrictedRowsSource : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FBA9C912-1B2A-4690-92F4-BC3E547241C5}");
  // The dataset's current data-parameter tree (the dataset keeps it).
  virtual TNxParameters* GetDataParams() = 0;
};

// ---- the automation of the spreadsheet applications

// An automation object, late bound: members by name with positional arguments. A member the
// object rejects raises EOleError.
class INxAutomationObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6E0C2C5B-6F1E-4C39-9E0B-2B7A4C6F1D21}");
  virtual Variant GetProperty(const String& AName, const std::vector<Variant>& AArgs) = 0;
  virtual void SetProperty(const String& AName, const std::vector<Variant>& AArgs, const Variant& AValue) = 0;
  virtual Variant CallMethod(const String& AName, const std::vector<Variant>& AArgs) = 0;
};

// The road to the applications: whether a program id is registered, its application object
// (EOleError when it cannot be started), and bringing a top-level window to the front.
class INxSpreadsheetAutomation : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1C4D7E2A-52B6-4F0D-8E8A-7F3B9C2D6A10}");
  virtual bool IsRegistered(const String& AProgId) = 0;
  virtual TIntfPtr<INxAutomationObject> CreateObject(const String& AProgId) = 0;
  // Finds the top-level window titled ATitle; restores it when minimised, else brings it
  // to the foreground; whether that succeeded (false when there is no such window).
  virtual bool ActivateWindow(const String& ATitle) = 0;
};

// The process's automation road; nil (the default) when none is installed.
TIntfPtr<INxSpreadsheetAutomation> SpreadsheetAutomation();
void SetSpreadsheetAutomation(const TIntfPtr<INxSpreadsheetAutomation>& AValue);

// A variant holding an automation object, and the object a variant holds (nil for anything
// else).
Variant AutomationVar(const TIntfPtr<INxAutomationObject>& AObject);
TIntfPtr<INxAutomationObject> AutomationObjectOf(const Variant& AValue);

// ---- what the data grid lends its text operations

class TNxDBGridTextSite {
 public:
  explicit TNxDBGridTextSite(TNCLDBGrid& AGrid) : fGrid(AGrid) {}
  virtual ~TNxDBGridTextSite() = default;
  TNxDBGridTextSite(const TNxDBGridTextSite&) = delete;
  TNxDBGridTextSite& operator=(const TNxDBGridTextSite&) = delete;

  TNCLDBGrid& Grid() const { return fGrid; }
  // The dataset of the grid's data source; nil when there is none.
  TDataSet* DataSet() const;
  // The user-defined columns; nil when the grid's columns are plain ones.
  TNxDBGridColumns* UserColumns() const;

  // Whether column 0 is the image column (the grid's image field name and images are set).
  virtual bool HasImageColumn() { return false; }
  // The dataset is a data dataset (rows are items with ids).
  virtual bool IsDataDataSetDriven();
  // The grid has a data source with a dataset.
  virtual bool IsDataSetDriven() { return DataSet() != nullptr; }
  // Whether the dataset keeps record numbers; EInvalidGridOperation without a dataset.
  virtual bool IsDataSetSequenced();
  // The ids of the selected rows in the dataset's order, or the id of the current row when
  // nothing is selected (none for an empty dataset). The dataset's position is kept.
  virtual void FillSortedStringsFromSelectedRows(TStrings& AList);
  // The bookmarks of the selected rows in the dataset's order, or the current row's.
  virtual void FillSortedListFromSelectedRows(INxBookmarkList& AList);
  // The bookmarks of the selected rows in the selection's own order (for the grid's set of
  // bookmarks the dataset's), or the current row's when AUseRowSelect and nothing is selected.
  virtual void FillListFromSelectedRows(INxBookmarkList& AList, bool AUseRowSelect);
  // Selects the rows whose ids are the string members of AParams.
  virtual void SelectRowsFromParams(const TNxParameters& AParams);
  // The context the rights are checked on (the grid's or its data source's); nil when none.
  virtual TIntfPtr<INxContext> Context();
  // Whether the user may copy or export the grid's rows; a refusal is told in a message box.
  virtual bool CanCopyRows();
  virtual int ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType AType,
                             TMsgDlgButtons AButtons, int ADefault);
  virtual void ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType AType);
  // Replaces the clipboard's content with the Unicode text.
  virtual void SetClipboardText(const String& AText);
  // The grid's profiler entries.
  virtual void EnterProc(const String& AName) { (void)AName; }
  virtual void ExitProc(const String& AName) { (void)AName; }
  // The spreadsheet applications; nil when there is no automation on this machine.
  virtual TIntfPtr<INxSpreadsheetAutomation> Automation() { return SpreadsheetAutomation(); }
  // The value of the host's "ExportDataToOffice" switch.
  virtual String OfficeSwitch();
  // A new temporary file name with the extension; the export creates the file itself.
  virtual TIntfPtr<INxTempFile> NewTempFile(const String& AExt) { return CFxTempFile::NewWithExt(AExt); }

 private:
  TNCLDBGrid& fGrid;
};

// ---- the operations

class TNxDBGridText {
 public:
  explicit TNxDBGridText(TNxDBGridTextSite& ASite) : fSite(ASite) {}

  // The captions of the visible columns joined by TAB (no TAB after the last one), and the
  // identifier of each exported cell in AIdentifiers (appended).
  void BuildHeaderLine(String& AText, TStrings& AIdentifiers, TDataSet* ADataSet);
  // The line of ADataSet's current record for the identifiers; records the cells with line
  // breaks in AMultiLineCells (when given) under ALine, which grows by one.
  void BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet,
                    TNxMultiLineCells* AMultiLineCells, int& ALine);
  void BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet);
  // One cell of the text with its trailing TAB.
  static String FormatExportValue(TField* AField, TDataSet* ADataSet);
  // Writes AText into the file (made or overwritten) in the code page, after the code
  // page's byte-order mark. ENRLEncoding for a code page without encoding; file errors
  // raise EFCreateError / EWriteError.
  static void WriteTextFile(const String& AFileName, const String& AText, int ACodePage);
  // The same into a new file made exclusively with mode 0600 (an existing entry fails).
  static void WriteNewTextFile(const String& AFileName, const String& AText, int ACodePage);

  // The selected rows (or the current row) of a data dataset to the clipboard; nothing for
  // another dataset.
  void SaveDataToClipboard(bool AWithQuestion, int ALimit);
  // The same for any dataset, the rows found by their bookmarks.
  void SaveDataToClipboard2(bool AWithQuestion, int ALimit);
  // The rows into AList (cleared first) as one item; AWithColumnHeading 0 without, 1 with
  // the header line, 2 the identifiers alone, one item each.
  void SaveDataToStrings(bool AWithQuestion, int AWithColumnHeading, bool ASelectRowsAgain, bool AShowWaitWin,
                         int ALimit, TStrings* AList);
  // The value of the pressed (or selected) column in the current row, unquoted.
  void CopyCellContentToClipboard();

  // The rows into a spreadsheet application.
  void ExportData(bool AWithQuestion, int ALimit);
  void ExportDataSequenced(TStrings& AList, bool AWithQuestion, int ALimit);
  void ExportDataNotSequenced(TStrings& AList, bool AWithQuestion, int ALimit);
  // A display format as the spreadsheet's number format: "" → "@", else the first section's
  // grouping ("# ##0" or "0") and its decimals after "," ("#,##0.00;-#,##0.00" → "# ##0,00").
  static String iConvertDisplayFormatToExcelFormat(const String& ADisplayFormat);
  // A property-value structure of the office suite.
  static Variant iCreateOOValue(INxAutomationObject& AOOApp, const String& AName, const Variant& AValue);
  // The key of a number format in the office document, added when unknown (4 when it
  // cannot be added).
  static Variant iGetOONumberFormatId(INxAutomationObject& AOOApp, INxAutomationObject& AOODoc,
                                      const String& ANumberFormat);

 private:
  struct TWalk;
  enum class TRowsBy { rbIds, rbBookmarks };
  bool AskLargeCopy(bool AWithQuestion, int ALimit);
  // The rows of the ids (found by SeekID; AIds given) or of the bookmarks (a bookmark no
  // longer valid is dropped from AMarks): ARow at every row reached, AStep after every entry.
  static void WalkRows(TDataSet* AData, TStrings* AIds, INxBookmarkList* AMarks, const std::function<void()>& ARow,
                       const std::function<void()>& AStep);
  // The walked rows selected again: the ids through the site, the bookmarks still listed.
  void SelectAgain(TStrings* AIds, INxBookmarkList* AMarks);
  // ABody with the grid detached by AWalk; everything put back afterwards, also on failure
  // (then the first failure goes on).
  void RunDetached(TWalk& AWalk, const std::function<void()>& ABody, const std::function<void()>& AReselect);
  // Runs the copy walk and hands the text over; the shared frame of the clipboard copies
  // and SaveDataToStrings.
  void CopyRows(TRowsBy ABy, bool AWithQuestion, int ALimit, int AWithColumnHeading, bool AShowWaitWin,
                int AReselect, TStrings* AList);
  void ExportRows(TStrings& AList, bool AWithQuestion, int ALimit, bool AAllowRestricted);
  // The export's application steps over the written file.
  void ExportFileToSpreadsheet(const TStrings& AColumns, INxTempFile& AFile, TDataSet* ADataSet,
                               TNxMultiLineCells& AMultiLineCells);
  bool ExportToExcel(INxSpreadsheetAutomation& AAuto, const TStrings& AColumns, const String& APath,
                     TDataSet* ADataSet, TNxMultiLineCells& AMultiLineCells);
  bool ExportToOffice(INxSpreadsheetAutomation& AAuto, const TStrings& AColumns, const String& APath,
                      TDataSet* ADataSet);
  // The number format of column AIndex; false when the application is left to decide.
  bool ColumnNumberFormat(const String& AIdentifier, TDataSet* ADataSet, String& AFormat, bool& AAsText);

  TNxDBGridTextSite& fSite;
};

// The value of the "ExportDataToOffice" switch read as a whole number: other characters than
// digits and the decimal separator ignored, a leading minus negating, a fraction cut off,
// empty 0.
int OfficeSwitchNumber(const String& AValue);
// "file:///" and the path with every segment percent-encoded (UTF-8; letters, digits and
// "-._~" kept), "\" read as "/".
String FileUrlOf(const String& APath);

}  // namespace nx_nvcl
