// The filter texts of the file dialogs: the kinds with texts of their own exactly, every
// kind well formed (pairs of description and patterns), and a value outside the kinds
// refused.
#include "nx/ncl/iNCLFileDialogs.h"

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

namespace {

using K = TNCLFileDialogFilterKind;

// The whole text is compared, so wording, order and separators all count. A bar parts a
// description from its patterns and one pair from the next, while a semicolon joins patterns
// within a pair, as in *.xls;*.xlsm.
TEST(NCLFileDialogFilters, TextsOfTheCommonKinds) {
  const std::pair<K, const char16_t*> cases[] = {
      {K::fdfExecutable, u"Spustiteľné súbory (exe, cmd, bat)|*.exe;*.cmd;*.bat"},
      {K::fdfCFGandTXT, u"Súbory CFG (cfg)|*.cfg|Textový súbor (txt)|*.txt"},
      {K::fdfRTFEditor, u"Rich Text Format (rtf)|*.rtf|Textový súbor (txt)|*.txt"},
      {K::fdfOpenOffice, u"Súbory ODS (ods)|*.ods|Súbory SXC (sxc)|*.sxc|Všetky súbory (*.*)|*.*"},
      {K::fdfAll, u"Všetky súbory (*.*)|*.*"},
      {K::fdfXLS_XLSM, u"Excel 97-2003 a Excel 2007 s makrami (xls, xlsm)|*.xls;*.xlsm"},
      {K::fdfXLSg, u"Excel 95 z grafické předlohy (xls)|*.xls"},
      {K::fdfPDFs, u"Portable Data Format s el. podpisom (pdf)|*.pdf"},
      {K::fdfCSV, u"Textový súbor s oddeľovačmi (csv)|*.csv"},
      {K::fdfFDB, u"Databáza FB (fdb)|*.fdb"},
      {K::fdfXLS, u"Excel 5 (xls)|*.xls"},
      {K::fdfXML, u"XML formát (xml)|*.xml"},
      {K::fdfCFG, u"Súbory CFG (cfg)|*.cfg"},
      {K::fdfDBF, u"Súbory DBF (dbf)|*.dbf"},
      {K::fdfPDF, u"Portable Data Format (pdf)|*.pdf"},
      {K::fdfXLSX, u"Excel 2007 (xlsx)|*.xlsx"},
      {K::fdfSaveReportToFile,
       u"Portable Data Format (pdf)|*.pdf|Portable Data Format s el. podpisom (pdf)|*.pdf|Excel 2007 (xlsx)|*.xlsx|"
       u"Excel 5 (xls)|*.xls|Excel 95 z grafické předlohy (xls)|*.xls|Textový súbor s oddeľovačmi (csv)|*.csv|"
       u"Textový súbor (txt)|*.txt|Rich Text Format (rtf)|*.rtf|Hypertext Markup Language (htm)|*.htm"},
  };
  for (const auto& [kind, text] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    // EXPECT_TRUE reports only that the comparison was false, so the traced kind number is what
    // identifies the failing row.
    EXPECT_TRUE(GetFilterText(kind) == text);
  }
}

TEST(NCLFileDialogFilters, EveryKindGivesPairsOfDescriptionAndPatterns) {
  // The walk goes by number from 0 to fdfCSV; a kind numbered above fdfCSV would not be checked
  // here.
  for (int i = 0; i <= static_cast<int>(K::fdfCSV); ++i) {
    SCOPED_TRACE(i);
    const String text = GetFilterText(static_cast<K>(i));
    ASSERT_FALSE(text.empty());
    size_t bars = 0;
    for (char16_t c : text) bars += c == u'|';
    // N pairs need 2N - 1 bars: one pair has 1, the two pairs of fdfCFGandTXT have 3.
    EXPECT_EQ(bars % 2, 1u) << "an odd number of bars joins description and pattern pairs";
    // The count alone would accept an empty part, since "a||b|c" also has three bars.
    EXPECT_EQ(text.find(u"||"), String::npos);
  }
  try {
    GetFilterText(static_cast<K>(33));
    // Reached only if the call returns; 33 must therefore stay outside the kinds.
    ADD_FAILURE() << "a value outside the kinds was taken";
  } catch (const EAssertionFailed& e) {
    const String message = e.Message();
    EXPECT_NE(message.find(u"Assertion failure"), String::npos);
    EXPECT_NE(message.find(u"iNCLFileDialogs"), String::npos);
  }
}

}  // namespace
