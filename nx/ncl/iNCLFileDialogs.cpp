/*
 * Builds the filter strings that file dialogs take, one per kind of file. GetFilterText picks the
 * entries for a kind in its switch and hands them to JoinFilter, which has FilterEntryText turn
 * each one into a "label|patterns" pair and puts "|" between the pairs. The order of the entries
 * in a case is therefore their order in the string. Nothing is cached or shared between calls:
 * each call builds a new string from literals.
 */
#include "nx/ncl/iNCLFileDialogs.h"

#include "platform/runtime/SysUtils.h"

#include <initializer_list>

namespace {

// One entry of a filter: its description and its extensions ("*" for all files).
struct TNCLFilterEntry {
  const char16_t* Description;
  // An initializer_list only refers to its array and does not own it. An entry may be used within
  // the expression that braces it, or as long as the named variable it initialises lives, but must
  // not be stored beyond that.
  std::initializer_list<const char16_t*> Extensions;
};

// A description must not contain "|", since that character separates the parts of the finished
// filter.
constexpr const char16_t* kDescExecutable = u"Spustiteľné súbory";
constexpr const char16_t* kDescRTF = u"Rich Text Format";
constexpr const char16_t* kDescText = u"Textový súbor";
constexpr const char16_t* kDescExcel5 = u"Excel 5";
constexpr const char16_t* kDescExcel95Graphic = u"Excel 95 z grafické předlohy";
constexpr const char16_t* kDescPDF = u"Portable Data Format";
constexpr const char16_t* kDescPDFSigned = u"Portable Data Format s el. podpisom";
constexpr const char16_t* kDescExcel2007 = u"Excel 2007";
constexpr const char16_t* kDescCSV = u"Textový súbor s oddeľovačmi";
constexpr const char16_t* kDescHTML = u"Hypertext Markup Language";
constexpr const char16_t* kDescCFG = u"Súbory CFG";
constexpr const char16_t* kDescAll = u"Všetky súbory";

// "description (a, b)|*.a;*.b"; the extension "*" stands for all files ("(*.*)|*.*").
String FilterEntryText(const TNCLFilterEntry& AEntry) {
  String shown, patterns;
  for (const char16_t* ext : AEntry.Extensions) {
    const String e(ext);
    const String pattern = e == u"*" ? String(u"*.*") : u"*." + e;
    // Both lists get an element on every pass, so testing one of them is enough to know whether
    // separators are due.
    if (!shown.empty()) {
      shown += u", ";
      patterns += u";";
    }
    // The label shows bare extensions, but a lone "*" would tell the user little, so that case
    // shows the whole pattern "*.*".
    shown += e == u"*" ? pattern : e;
    patterns += pattern;
  }
  return String(AEntry.Description) + u" (" + shown + u")|" + patterns;
}

String JoinFilter(std::initializer_list<TNCLFilterEntry> AEntries) {
  String out;
  for (const TNCLFilterEntry& e : AEntries) {
    // An entry's text always holds at least its brackets and "|", so an empty result means that
    // this is the first entry. fdfRTFEditor, for example, gives "Rich Text Format
    // (rtf)|*.rtf|Textový súbor (txt)|*.txt".
    if (!out.empty()) out += u"|";
    out += FilterEntryText(e);
  }
  return out;
}

}  // namespace

String GetFilterText(TNCLFileDialogFilterKind AKind) {
  using K = TNCLFileDialogFilterKind;
  // Named because several kinds offer it, as the last choice after their own entries or, for
  // fdfAll, as the only one. Its extension array lives as long as this variable, so the copies
  // placed in the lists below stay valid until the return.
  const TNCLFilterEntry all{kDescAll, {u"*"}};
  // There is no default case, so a compiler that checks switches over enumerations can report a
  // new kind that has no filter yet.
  switch (AKind) {
    case K::fdfExecutable: return JoinFilter({{kDescExecutable, {u"exe", u"cmd", u"bat"}}});
    case K::fdfReportData: return JoinFilter({{u"Dáta zostavy", {u"rpd"}}});
    case K::fdfWindowDefinition: return JoinFilter({{u"Definícia okna", {u"wdf"}}});
    case K::fdfRTFEditor: return JoinFilter({{kDescRTF, {u"rtf"}}, {kDescText, {u"txt"}}});
    case K::fdfXLS: return JoinFilter({{kDescExcel5, {u"xls"}}});
    case K::fdfExportFormat: return JoinFilter({{u"Formát exportu", {u"exf"}}, {kDescText, {u"txt"}}});
    case K::fdfReportFormat: return JoinFilter({{u"Formát zostavy", {u"rpf"}}, {kDescText, {u"txt"}}});
    case K::fdfComponentPacked: return JoinFilter({{u"Komponenty - balené", {u"cpk"}}});
    case K::fdfComponentStreamed: return JoinFilter({{u"Komponenty - prúd", {u"cst"}}});
    case K::fdfComponentXML: return JoinFilter({{u"Komponenty - XML", {u"cxml"}}});
    // Two entries share *.pdf and two share *.xls, so the extension of the chosen file does not
    // tell which format the user picked. Only the entry's position or description does, which
    // makes the order here significant.
    case K::fdfSaveReportToFile:
      return JoinFilter({{kDescPDF, {u"pdf"}},
                         {kDescPDFSigned, {u"pdf"}},
                         {kDescExcel2007, {u"xlsx"}},
                         {kDescExcel5, {u"xls"}},
                         {kDescExcel95Graphic, {u"xls"}},
                         {kDescCSV, {u"csv"}},
                         {kDescText, {u"txt"}},
                         {kDescRTF, {u"rtf"}},
                         {kDescHTML, {u"htm"}}});
    case K::fdfXML: return JoinFilter({{u"XML formát", {u"xml"}}});
    case K::fdfCFG: return JoinFilter({{kDescCFG, {u"cfg"}}});
    case K::fdfCFGandTXT: return JoinFilter({{kDescCFG, {u"cfg"}}, {kDescText, {u"txt"}}});
    case K::fdfDBF: return JoinFilter({{u"Súbory DBF", {u"dbf"}}});
    case K::fdfOpenOffice: return JoinFilter({{u"Súbory ODS", {u"ods"}}, {u"Súbory SXC", {u"sxc"}}, all});
    case K::fdfBackup: return JoinFilter({{u"Záloha", {u"bak"}}});
    case K::fdfBackupDefinition: return JoinFilter({{u"Definícia zálohy", {u"bdf"}}});
    case K::fdfPatch: return JoinFilter({{u"Opravný súbor", {u"pch"}}});
    case K::fdfInitialData: return JoinFilter({{u"Počiatočné dáta", {u"ini"}}});
    case K::fdfFDB: return JoinFilter({{u"Databáza FB", {u"fdb"}}});
    case K::fdfDatabaseOperations: return JoinFilter({{u"Operácie databázy", {u"dbo"}}, all});
    case K::fdfDemoData: return JoinFilter({{u"Demo dáta", {u"dmo"}}, all});
    case K::fdfDatabaseExport: return JoinFilter({{u"Export databázy", {u"dbx"}}, all});
    case K::fdfTest: return JoinFilter({{u"Testovací súbor", {u"tst"}}, all});
    case K::fdfXLSg: return JoinFilter({{kDescExcel95Graphic, {u"xls"}}});
    case K::fdfPDF: return JoinFilter({{kDescPDF, {u"pdf"}}});
    case K::fdfPDFs: return JoinFilter({{kDescPDFSigned, {u"pdf"}}});
    case K::fdfRestrictionDefinition: return JoinFilter({{u"Definícia obmedzení", {u"rdf"}}});
    case K::fdfAll: return JoinFilter({all});
    case K::fdfXLSX: return JoinFilter({{kDescExcel2007, {u"xlsx"}}});
    // One entry with two extensions lists both sorts of file at once, whereas two entries, as in
    // fdfCFGandTXT, make the user switch between them.
    case K::fdfXLS_XLSM: return JoinFilter({{u"Excel 97-2003 a Excel 2007 s makrami", {u"xls", u"xlsm"}}});
    case K::fdfCSV: return JoinFilter({{kDescCSV, {u"csv"}}});
  }
  ::AssertFailed(SAssertionFailure, "source/nx/ncl/iNCLFileDialogs", 266);
  return String();
}
