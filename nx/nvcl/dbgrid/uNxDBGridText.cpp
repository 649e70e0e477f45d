/*
 * Turns the rows of a database grid into tab-separated text and delivers it to the clipboard, a
 * string list or a spreadsheet driven through automation. A copy or export first checks the right
 * to copy, then gathers the marked rows as record IDs or bookmarks while the grid still has its
 * data source. The grid is then detached, and the header line yields one identifier per cell,
 * which the row lines follow so that values stay under their captions. The grid gets its source,
 * position and selection back when the walk ends, also after an exception. An export writes the
 * text to a temporary file and lets Excel or OpenOffice load it.
 */
#include "nx/nvcl/dbgrid/uNxDBGridText.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/base/Core.System.h"
#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/uClasses.h"
#include "nx/zud/system/uCmdLineSwitches.h"
#include "platform/data/DBFields.h"
#include "platform/files/Files.h"
#include "platform/classes/Streams.h"
#include "platform/widgets/kernel/Clipboard.h"

#include <algorithm>
#include <mutex>

namespace nx_nvcl {

const char16_t* const SNxDBGridCopyCaption = u"Kopírovanie";
const char16_t* const SNxDBGridCopyQuestion =
    u"Je označených %d záznamov. Operácia kopírovania môže trvať i dlhšiu dobu.\r\nNaozaj si želáte pokračovať?";
const char16_t* const SNxDBGridFillingClipboard = u"Doplňujem dáta do clipboardu";
const char16_t* const SNxDBGridLoadingData = u"Načítam dáta";
const char16_t* const SNxDBGridNoRightCaption = u"Neoprávnený prístup";
const char16_t* const SNxDBGridNoRightText = u"Nemáte oprávnenie na operáciu %s.";
const char16_t* const SNxDBGridErrorCaption = u"Chyba";
const char16_t* const SNxDBGridNoSpreadsheet = u"Nebol nájdený žiaden tabuľkový procesor.";
const char16_t* const SNxDBGridExcelFailed = u"Nepodarilo sa spustiť aplikáciu MS-Excel.";
const char16_t* const SNxDBGridOfficeFailed = u"Nepodarilo sa spustiť aplikáciu OpenOffice.";
const char16_t* const SNxDBGridExcelSearch = u"Hľadanie aplikácie MS-Excel";
const char16_t* const SNxDBGridOfficeSearch = u"Hľadanie aplikácie OpenOffice";
const char16_t* const SNxDBGridPreparingData = u"Príprava dát pre tabuľkový procesor";
const char16_t* const SNxDBGridProtectedValue = u"*****";
const char16_t* const SNxExcelProgId = u"Excel.Application";
const char16_t* const SNxOfficeProgId = u"com.sun.star.ServiceManager";
const char16_t* const SNxExportDataToOffice = u"ExportDataToOffice";
const char16_t* const SNxOfficeFilterOptions = u"9,34,76,1,1/1/1/1/1/1/1/1";

namespace {

constexpr char16_t cGridTextTab = u'\t';
const String cGridTextCrLf = u"\r\n";

// Guards the shared pointer below. Readers leave the lock with their own reference, so replacing
// the registered object does not pull it away from an export already running.
std::mutex gGridTextAutomationLock;
TIntfPtr<INxSpreadsheetAutomation> gGridTextAutomation;

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not found again: doubling the quote in a"b gives a""b and ends. AWhat must not be empty, as an
// empty text is found at each position and the loop would not end.
String GridTextReplaceAll(String AText, StringView AWhat, StringView AWith) {
  size_t pos = 0;
  while ((pos = AText.find(AWhat, pos)) != String::npos) {
    AText.replace(pos, AWhat.size(), AWith);
    pos += AWith.size();
  }
  return AText;
}

String GridTextWithoutCommas(const String& AFormat) {
  String result = AFormat;
  result.erase(std::remove(result.begin(), result.end(), u','), result.end());
  return result;
}

// A number in its display format without thousands separators; a missing number stays
// empty, as the grid shows it (a 0 would be a value the record does not have).
String GridTextNumber(TNumericField& AField) {
  if (AField.IsNull()) return String();
  return ZUDFloat::FormatFloat(GridTextWithoutCommas(AField.DisplayFormat), AField.AsFloat());
}

// The value in double quotes, its inner quotes doubled.
String GridTextQuoted(const String& AValue) { return u"\"" + GridTextReplaceAll(AValue, u"\"", u"\"\"") + u"\""; }

// Empty cells at the end of a line vanish, while those in front of a value stay: "a", tab, tab,
// "b", tab, tab keeps the two tabs between a and b. A line of nothing but empty cells becomes an
// empty string.
void GridTextTrimTabs(String& AText) {
  while (!AText.empty() && AText.back() == cGridTextTab) AText.pop_back();
}

// The field names of a two-field column "$A$B".
std::vector<String> GridTextSystemFields(const String& AFieldName) {
  // "$A$B" gives A and B. Empty parts are skipped, so "$$A" gives the single name A and "$" gives
  // none; callers have to check the count before they index.
  std::vector<String> result;
  String part;
  for (char16_t c : AFieldName) {
    if (c == u'$') {
      if (!part.empty()) result.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) result.push_back(part);
  return result;
}

// The user-defined value of a column, computed with every "," taken out of its mask.
String GridTextUserValue(TNxColumn& AColumn, TDataSet* ADataSet) {
  TNxColExtender& ext = AColumn.ColExtender();
  const String mask = ext.GetDisplayMask();
  const bool changed = mask.find(u',') != String::npos;
  // The mask belongs to the column the grid itself shows, so the change is temporary and is undone
  // on the normal path and on the exception path alike.
  if (changed) ext.SetDisplayMask(GridTextWithoutCommas(mask));
  try {
    String value = ext.GetDisplayValueAsString(ADataSet);
    if (changed) ext.SetDisplayMask(mask);
    return value;
  } catch (...) {
    if (changed) ext.SetDisplayMask(mask);
    throw;
  }
}

// Brackets a profiled operation.
class TGridTextProfiled {
 public:
  // ExitProc runs in the destructor, so early returns and exceptions close the bracket too. The
  // name is held as a copy for that later call.
  TGridTextProfiled(TNxDBGridTextSite& ASite, const String& AName) : fSite(ASite), fName(AName) {
    fSite.EnterProc(fName);
  }
  ~TGridTextProfiled() { fSite.ExitProc(fName); }
  // A copy would call ExitProc a second time for one EnterProc.
  TGridTextProfiled(const TGridTextProfiled&) = delete;
  TGridTextProfiled& operator=(const TGridTextProfiled&) = delete;

 private:
  TNxDBGridTextSite& fSite;
  String fName;
};

// Raises EOleError instead of handing back null, so the chained calls in the two exports can
// dereference each link without a check of their own.
TIntfPtr<INxAutomationObject> GridTextObject(const Variant& AValue, const char16_t* AWhat) {
  TIntfPtr<INxAutomationObject> result = AutomationObjectOf(AValue);
  if (!result) throw EOleError(Format(u"The automation member %s gave no object", {String(AWhat)}));
  return result;
}

TIntfPtr<INxAutomationObject> GridTextGet(INxAutomationObject& AObject, const char16_t* AName,
                                          const std::vector<Variant>& AArgs = {}) {
  return GridTextObject(AObject.GetProperty(AName, AArgs), AName);
}

TIntfPtr<INxAutomationObject> GridTextCall(INxAutomationObject& AObject, const char16_t* AName,
                                           const std::vector<Variant>& AArgs = {}) {
  return GridTextObject(AObject.CallMethod(AName, AArgs), AName);
}

}  // namespace

// ---- automation

TIntfPtr<INxSpreadsheetAutomation> SpreadsheetAutomation() {
  std::lock_guard<std::mutex> lock(gGridTextAutomationLock);
  return gGridTextAutomation;
}

// A null pointer is accepted and leaves no automation registered.
void SetSpreadsheetAutomation(const TIntfPtr<INxSpreadsheetAutomation>& AValue) {
  std::lock_guard<std::mutex> lock(gGridTextAutomationLock);
  gGridTextAutomation = AValue;
}

// Wraps the object as an interface variant, the form in which it can be an argument or a property
// value; AutomationObjectOf goes the other way.
Variant AutomationVar(const TIntfPtr<INxAutomationObject>& AObject) {
  return Variant(TIntfPtr<IInterface>(static_cast<IInterface*>(AObject.get())));
}

TIntfPtr<INxAutomationObject> AutomationObjectOf(const Variant& AValue) {
  // The type is tested before the data is read, because for any other variant type the same bytes
  // are no interface pointer. Both accepted types are read through VUnknown, since a dispatch
  // interface is an unknown interface as well.
  if (AValue.VarType() != varUnknown && AValue.VarType() != varDispatch) return nullptr;
  return Supports<INxAutomationObject>(AValue.Data().VUnknown);
}

// ---- the site

TDataSet* TNxDBGridTextSite::DataSet() const {
  // Read from the grid anew at each call. While a walk has the grid detached there is no source
  // and this gives null, which is why the walks fetch the dataset beforehand and pass it along.
  TDataSource* source = fGrid.DataSource();
  return source ? source->DataSet() : nullptr;
}

// Null when the grid uses another column collection; user-defined columns are then not looked up
// at all.
TNxDBGridColumns* TNxDBGridTextSite::UserColumns() const { return dynamic_cast<TNxDBGridColumns*>(&fGrid.Columns()); }

bool TNxDBGridTextSite::IsDataDataSetDriven() { return dynamic_cast<TNxDataDataSet*>(DataSet()) != nullptr; }

bool TNxDBGridTextSite::IsDataSetSequenced() {
  TDataSet* data = DataSet();
  // A missing dataset raises here instead of counting as not sequenced. CopyRows and ExportRows
  // test for null before they ask, but ExportData asks first and so raises on a grid without a
  // dataset.
  if (!data) throw EInvalidGridOperation(u"The grid has no dataset");
  return data->IsSequenced();
}

namespace {

// The selected bookmarks in the dataset's order. Bookmarks may compare by when their records
// were made (a data dataset's by its items' addresses), not by where the dataset shows them:
// a sequenced data dataset gives its order by its collection, another sequenced dataset and
// any data dataset by a walk of its rows; only the others are ordered by their bookmarks.
std::vector<TBytes> GridTextSortedSelection(TNCLDBGrid& AGrid, TDataSet& ADataSet) {
  TBookmarkList& selected = AGrid.SelectedRows();
  std::vector<TBytes> result;
  auto* data = dynamic_cast<TNxDataDataSet*>(&ADataSet);
  if (data && data->IsSequenced()) {
    // The loop ends as soon as as many rows are found as are marked, so a few marks near the top
    // do not cost a pass over the whole collection. Marks whose record is not in the collection
    // drop out of the result.
    if (auto all = data->Collection()->GetAllItems())
      for (Integer i = 0; i < all->GetCount() && Integer(result.size()) < selected.Count(); ++i) {
        const TBytes mark = all->GetItem(i)->AsDataBookmark();
        if (selected.Find(mark)) result.push_back(mark);
      }
    return result;
  }
  // No order can be read from the bookmarks here, so the dataset itself is walked from First,
  // again until all marks are found.
  if (data || ADataSet.IsSequenced()) {
    const TBytes here = ADataSet.GetBookmark();
    ADataSet.DisableControls();
    // Runs on an exception as well. The old record is made current before the controls are
    // enabled, so they do not show the walk's last row in between.
    TFinally atEnd([&] {
      if (!here.empty() && ADataSet.BookmarkValid(here)) ADataSet.GotoBookmark(here);
      ADataSet.EnableControls();
    });
    for (ADataSet.First(); !ADataSet.Eof() && Integer(result.size()) < selected.Count(); ADataSet.Next()) {
      const TBytes mark = ADataSet.GetBookmark();
      if (selected.Find(mark)) result.push_back(mark);
    }
    return result;
  }
  result = selected.ToArray();
  // Bookmarks that compare as equal keep the order they have in the selection list.
  std::stable_sort(result.begin(), result.end(),
                   [&](const TBytes& A, const TBytes& B) { return ADataSet.CompareBookmarks(A, B) < 0; });
  return result;
}

}  // namespace

void TNxDBGridTextSite::FillSortedStringsFromSelectedRows(TStrings& AList) {
  auto* data = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (!data || !data->Active()) return;
  // With nothing marked the current record stands for the selection, so a copy without marks takes
  // one row.
  if (Grid().SelectedRows().Count() == 0) {
    if (TNxDataItem* item = data->CurrentItem()) AList.Add(item->GetID());
    return;
  }
  const std::vector<TBytes> marks = GridTextSortedSelection(Grid(), *data);
  // Visiting the marks moves the dataset, so the current record is remembered here and made
  // current again before the controls are enabled. The order of the marks was settled beforehand
  // by GridTextSortedSelection.
  const TBytes here = data->GetBookmark();
  data->DisableControls();
  try {
    for (const TBytes& mark : marks) {
      // A mark whose record is gone is left out, so the list can be shorter than the selection.
      if (!data->BookmarkValid(mark)) continue;
      data->GotoBookmark(mark);
      if (TNxDataItem* item = data->CurrentItem()) AList.Add(item->GetID());
    }
    if (!here.empty() && data->BookmarkValid(here)) data->GotoBookmark(here);
  } catch (...) {
    data->EnableControls();
    throw;
  }
  data->EnableControls();
}

void TNxDBGridTextSite::FillSortedListFromSelectedRows(INxBookmarkList& AList) {
  TDataSet* data = DataSet();
  if (!data || !data->Active()) return;
  if (Grid().SelectedRows().Count() == 0) {
    // The same rule as for the IDs: no marks means the current record, and an empty dataset leaves
    // the list empty.
    if (!data->IsEmpty()) AList.Add(data->GetBookmark());
    return;
  }
  for (const TBytes& mark : GridTextSortedSelection(Grid(), *data)) AList.Add(mark);
}

void TNxDBGridTextSite::FillListFromSelectedRows(INxBookmarkList& AList, bool AUseRowSelect) {
  TDataSet* data = DataSet();
  if (!data || !data->Active()) return;
  if (Grid().SelectedRows().Count() == 0) {
    // Here the caller decides whether the current record stands in for a missing selection; with
    // AUseRowSelect false the list stays empty.
    if (AUseRowSelect && !data->IsEmpty()) AList.Add(data->GetBookmark());
    return;
  }
  // The selected-rows list is a set: its own order is the dataset's.
  for (const TBytes& mark : GridTextSortedSelection(Grid(), *data)) AList.Add(mark);
}

void TNxDBGridTextSite::SelectRowsFromParams(const TNxParameters& AParams) {
  auto* data = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (!data || !data->Active()) return;
  TBookmarkList& rows = Grid().SelectedRows();
  // IDs that cannot be found are passed over, and earlier marks are kept. Each seek moves the
  // dataset, which ends on the last record found, so a caller that needs the old position has to
  // put it back afterwards, as TWalk::Restore does.
  for (Integer i = 0; i < AParams.Count(); ++i)
    if (data->SeekID(AParams.Params(i)->GetAsString())) {
      const TBytes mark = data->GetBookmark();
      rows.SelectBookmark(mark);
    }
}

TIntfPtr<INxContext> TNxDBGridTextSite::Context() {
  return CFxCmplUlvex::FindContext(nullptr, {&fGrid, fGrid.DataSource()});
}

// Tells the user about a refusal itself, so callers just return when it gives false.
bool TNxDBGridTextSite::CanCopyRows() {
  const TIntfPtr<INxContext> context = Context();
  // Without a context the right cannot be checked: the copy is refused.
  bool allowed = false;
  String path;
  if (context) {
    allowed = CanPerformOperation(context, cNxCopyListPoint, cNxCopyListOperation);
    if (!allowed) path = GetSecurityOperationPath(context, ZUDGuid::Pack(cNxCopyListPoint), cNxCopyListOperation);
  }
  if (!allowed) {
    // Without a context, or when the context yields no path, the message falls back to the plain
    // name of the operation.
    if (path.empty()) path = GetOperationName(cNxCopyListOperation);
    ShowMessageBoxOk(SNxDBGridNoRightCaption, Format(SNxDBGridNoRightText, {path}), mdError);
  }
  return allowed;
}

int TNxDBGridTextSite::ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType AType,
                                      TMsgDlgButtons AButtons, int ADefault) {
  // The namespace has to be written out: inside the class the bare name finds this method, which
  // takes five arguments, and not the function meant here.
  return nx_nvcl::ShowMessageBox(ACaption, AText, AType, AButtons, ADefault, 0, GetParentForm(&fGrid), false, 0);
}

void TNxDBGridTextSite::ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType AType) {
  nx_nvcl::ShowMessageBoxOk(ACaption, AText, AType, GetParentForm(&fGrid), false, 0);
}

void TNxDBGridTextSite::SetClipboardText(const String& AText) {
  Utils::DoClipboard([&] { nx_widgets::Clipboard().SetAsText(AText); });
}

String TNxDBGridTextSite::OfficeSwitch() { return GetCmdLineSwitchValue(SNxExportDataToOffice); }

// ---- row texts

void TNxDBGridText::BuildHeaderLine(String& AText, TStrings& AIdentifiers, TDataSet* ADataSet) {
  AText.clear();
  TDBGridColumns& columns = fSite.Grid().Columns();
  // With an image column the first column is left out, as it has no text to give.
  for (int i = fSite.HasImageColumn() ? 1 : 0; i < columns.Count(); ++i) {
    TColumn* column = columns.Items(i);
    if (!column->Visible()) continue;
    AText += column->Title().Caption();
    AText += cGridTextTab;
    const String& fieldName = column->FieldName();
    if (!fieldName.empty() && fieldName[0] == u'$') {
      const std::vector<String> names = GridTextSystemFields(fieldName);
      const String first = names.empty() ? String() : names[0];
      const String second = names.size() > 1 ? names[1] : String();
      AIdentifiers.Add(first);
      // An unknown second field leaves its caption empty, but the tab and the identifier are still
      // added, so the following columns do not shift.
      if (TField* field = ADataSet && !second.empty() ? ADataSet->FindField(second) : nullptr)
        AText += field->DisplayName();
      AText += cGridTextTab;
      AIdentifiers.Add(second);
    } else if (!fieldName.empty()) {
      AIdentifiers.Add(fieldName);
    } else if (auto* user = dynamic_cast<TNxColumn*>(column); user && user->ColExtender().GetActive()) {
      AIdentifiers.Add(user->GetIdentificator());
    } else {
      // Neither a field nor a computed value: an empty cell under the caption.
      AIdentifiers.Add(String());
    }
  }
  GridTextTrimTabs(AText);
}

void TNxDBGridText::BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet,
                                 TNxMultiLineCells* AMultiLineCells, int& ALine) {
  // ALine is the sheet row, counted from 1, in which this line will land. It is advanced once per
  // call, so calls have to follow the order in which the lines are put into the text.
  AText.clear();
  TNxDBGridColumns* users = fSite.UserColumns();
  for (Integer i = 0; i < AIdentifiers.GetCount(); ++i) {
    const String identifier = AIdentifiers.Get(i);
    String value, raw;
    bool userValue = false;
    // A dataset field wins over a user-defined column with the same identifier.
    if (TField* field = ADataSet && !identifier.empty() ? ADataSet->FindField(identifier) : nullptr) {
      value = FormatExportValue(field, ADataSet);
      // The raw text is needed just for values with a line break. A protected value comes back as
      // stars without one, so its real text does not reach the multi-line list.
      if (value.find(cGridTextCrLf) != String::npos) raw = field->Text();
    } else if (TNxColumn* column = users && !identifier.empty() ? users->GetColumnByIdentificator(identifier) : nullptr;
               column && column->ColExtender().GetActive()) {
      value = raw = GridTextUserValue(*column, ADataSet);
      userValue = true;
    } else {
      // One cell for every identifier, so no value slides under another caption.
      value = cGridTextTab;
    }
    if (AMultiLineCells && value.find(cGridTextCrLf) != String::npos) {
      // The point holds the column in X and the row in Y, both from 1: the third identifier in the
      // first data row of an export gives X 3 and Y 2.
      AMultiLineCells->Add(TNxMultiLineCell(raw, TPoint{i + 1, ALine}));
      // In the file a break becomes a space, so each record stays on one line and the row numbers
      // stay right. A clipboard copy passes no list and keeps the breaks inside the quotes.
      value = GridTextReplaceAll(value, cGridTextCrLf, u" ");
    }
    AText += value;
    // FormatExportValue ends its values with a tab and the empty cell is a tab itself, so a
    // user-defined value is the one case that still needs its separator.
    if (userValue) AText += cGridTextTab;
  }
  GridTextTrimTabs(AText);
  ++ALine;
}

void TNxDBGridText::BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet) {
  int line = 0;
  BuildRowLine(AText, AIdentifiers, ADataSet, nullptr, line);
}

String TNxDBGridText::FormatExportValue(TField* AField, TDataSet* ADataSet) {
  // The access test comes first, so neither a date, a number nor a text of a protected field gets
  // past it; even an empty one shows as stars.
  if (!TComponentHelper::FieldObjectAccessible(ADataSet, AField))
    return GridTextQuoted(SNxDBGridProtectedValue) + cGridTextTab;
  // A date of 0 is written as an empty cell and not as the calendar day that the number 0 would
  // format to.
  if (dynamic_cast<TDateTimeField*>(AField) && AField->AsDateTime() == 0) return String(1, cGridTextTab);
  if (auto* number = dynamic_cast<TNumericField*>(AField))
    return GridTextNumber(*number) + cGridTextTab;
  // Strings and every other value: quoted, inner quotes doubled (a memo's quote too, so the
  // value cannot end early in a reader).
  return GridTextQuoted(AField->Text()) + cGridTextTab;
}

namespace {

// Both file writers take their bytes from here, so the same text and code page give the same
// content, with the encoding's preamble in front.
std::string GridTextFileBytes(const String& AText, int ACodePage) {
  TEncodingPtr encoding = ZUDEncoding::NewEncoding(ACodePage);
  const TBytes preamble = encoding->GetPreamble();
  const TBytes body = encoding->GetBytes(AText);
  std::string bytes(preamble.begin(), preamble.end());
  bytes.append(body.begin(), body.end());
  return bytes;
}

}  // namespace

void TNxDBGridText::WriteTextFile(const String& AFileName, const String& AText, int ACodePage) {
  const std::string bytes = GridTextFileBytes(AText, ACodePage);
  TFileStream stream(AFileName, fmCreate);
  // An empty text without a preamble still creates the file; just the write is left out.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TNxDBGridText::WriteNewTextFile(const String& AFileName, const String& AText, int ACodePage) {
  AppendToFile(AFileName, GridTextFileBytes(AText, ACodePage), true, 0600);
}

// ---- the walk over the rows

// What a walk changes on the grid and puts back: the data source, the position, the left
// column, the update lock, the dataset's after-scroll handler (the export) and the selection.
struct TNxDBGridText::TWalk {
  TNCLDBGrid& Grid;
  TDataSet* Data;
  TDataSource* Source = nullptr;
  bool Sequenced = false;
  // -1 means that no position was taken. A sequenced dataset uses this number, the others use
  // Position, so at most one of the two is set.
  Integer RecNo = -1;
  TBytes Position;
  int LeftCol = 0;
  // Set by the callers before Detach, while the marks can still be read from the attached grid.
  bool HadSelection = false;
  bool Detached = false;
  bool KeepsAfterScroll = false;
  TDataSetNotifyEvent AfterScroll;

  TWalk(TNCLDBGrid& AGrid, TDataSet* AData) : Grid(AGrid), Data(AData) {}

  void Detach(bool ASequenced, bool AKeepAfterScroll) {
    Source = Grid.DataSource();
    Sequenced = ASequenced;
    // An inactive or empty dataset has no position to remember. RecNo then stays -1 and Position
    // empty, and Restore leaves the dataset where it is.
    if (Data->Active() && !Data->IsEmpty()) {
      if (Sequenced)
        RecNo = Data->RecNo();
      else
        Position = Data->GetBookmark();
    }
    LeftCol = Grid.LeftCol();
    Grid.BeginUpdate();
    // Set directly after BeginUpdate, because from here on Restore has an EndUpdate to pair with
    // it.
    Detached = true;
    // The export takes the handler away so that it does not run for each row the walk visits; a
    // copy leaves it in place.
    if (AKeepAfterScroll) {
      AfterScroll = Data->AfterScroll;
      Data->AfterScroll = nullptr;
      KeepsAfterScroll = true;
    }
    Grid.SetDataSource(nullptr);
  }

  // Puts everything back; AReselect selects the walked rows again.
  void Restore(const std::function<void()>& AReselect) {
    if (!Detached) return;
    // Cleared at once, so a second call does nothing and EndUpdate cannot run twice for one
    // BeginUpdate.
    Detached = false;
    std::exception_ptr failure;
    // Each step is caught on its own: if selecting the rows fails, the position, the left column
    // and the update lock are still put back. The first exception is kept and raised at the very
    // end.
    auto step = [&](const std::function<void()>& AStep) {
      try {
        AStep();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    };
    if (KeepsAfterScroll) Data->AfterScroll = AfterScroll;
    // The source comes first, since selecting by ID finds the dataset through the grid and would
    // do nothing without it.
    step([&] { Grid.SetDataSource(Source); });
    if (AReselect) step(AReselect);
    // The position follows the selection because SelectRowsFromParams moves the dataset with each
    // seek; the other way round the user would end on the last selected record.
    step([&] {
      if (Sequenced && RecNo > 0)
        Data->SetRecNo(RecNo);
      else if (!Sequenced && !Position.empty() && Data->BookmarkValid(Position))
        Data->GotoBookmark(Position);
    });
    step([&] { Grid.SetLeftCol(LeftCol); });
    Grid.EndUpdate();
    if (failure) std::rethrow_exception(failure);
  }
};

bool TNxDBGridText::AskLargeCopy(bool AWithQuestion, int ALimit) {
  const int selected = fSite.Grid().SelectedRows().Count();
  // Only marked rows count: with none marked nothing is asked, whatever the limit.
  if (!AWithQuestion || selected <= 0 || selected <= ALimit) return true;
  return fSite.ShowMessageBox(SNxDBGridCopyCaption, Format(SNxDBGridCopyQuestion, {selected}), mdConfirm, mdbYesNo,
                              mrYes) != mrNo;
}

// Visits the rows either by IDs or by bookmarks: a non-null AIds wins, otherwise AMarks must not
// be null. ARow runs for the records found, AStep for every entry, so the progress reaches its end
// even when records are missing.
void TNxDBGridText::WalkRows(TDataSet* AData, TStrings* AIds, INxBookmarkList* AMarks,
                             const std::function<void()>& ARow, const std::function<void()>& AStep) {
  if (AIds) {
    // IDs can be sought in a data dataset alone; the cast to a reference raises std::bad_cast for
    // any other kind.
    auto& seek = dynamic_cast<TNxDataDataSet&>(*AData);
    for (Integer i = 0; i < AIds->GetCount(); ++i) {
      if (seek.SeekID(AIds->Get(i))) ARow();
      AStep();
    }
    return;
  }
  // The index advances just after a row that was found. With marks A, B, C and B gone, B is
  // deleted at index 1, C moves to index 1 and is visited next.
  for (Integer i = 0; i < AMarks->GetCount();) {
    // A record the dataset cannot go to any more counts as an invalid entry, also where the
    // dataset takes its bookmark and stays on another record.
    if (AData->BookmarkValid(AMarks->GetItem(i)) && DataSetGotoBookmarkIfThere(*AData, AMarks->GetItem(i))) {
      ARow();
      ++i;
    } else {
      // Deleting the entry also keeps SelectAgain from marking a record that no longer exists.
      AMarks->Delete(i);
    }
    AStep();
  }
}

void TNxDBGridText::SelectAgain(TStrings* AIds, INxBookmarkList* AMarks) {
  if (AIds) {
    // SelectRowsFromParams takes parameters, so each ID is wrapped in a string parameter. The grid
    // must have its data source again by now, which Restore sees to.
    TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
    for (Integer i = 0; i < AIds->GetCount(); ++i) params->NewFromDataType(dtString, String())->SetAsString(AIds->Get(i));
    fSite.SelectRowsFromParams(*params);
    return;
  }
  TBookmarkList& rows = fSite.Grid().SelectedRows();
  for (Integer i = 0; i < AMarks->GetCount(); ++i) rows.SelectBookmark(AMarks->GetItem(i));
}

void TNxDBGridText::RunDetached(TWalk& AWalk, const std::function<void()>& ABody,
                                const std::function<void()>& AReselect) {
  try {
    // Restore runs on both ways out. After a failed body its own exception is dropped in favour of
    // the body's; after a good one it stands outside the try, so its failure reaches the caller
    // and it is not run twice.
    ABody();
  } catch (...) {
    try {
      AWalk.Restore(AReselect);
    } catch (...) {
      // The first failure is the one to tell.
    }
    throw;
  }
  AWalk.Restore(AReselect);
}

void TNxDBGridText::CopyRows(TRowsBy ABy, bool AWithQuestion, int ALimit, int AWithColumnHeading,
                             bool AShowWaitWin, int AReselect, TStrings* AList) {
  // AWithColumnHeading 0 gives rows alone, 1 puts the header in front, and 2 gives just the
  // identifiers, one per entry, and needs a list. AReselect above 0 marks the walked rows again,
  // below 0 does not, and 0 does so if rows were marked before. A null AList sends the text to the
  // clipboard.
  TDataSet* data = fSite.DataSet();
  // The right is checked before the question, so a user without it is not asked to confirm a copy
  // that would then be refused. Nothing on the grid has changed yet, so returning needs no
  // clean-up.
  if (!data || !fSite.CanCopyRows() || !AskLargeCopy(AWithQuestion, ALimit)) return;
  const bool sequenced = fSite.IsDataSetSequenced();
  auto ids = NewStringList();
  TIntfPtr<INxBookmarkList> marks = CFxSpecializedCollectionsFactory<>::NewBookmarkList();
  TStrings* byIds = ABy == TRowsBy::rbIds ? ids.get() : nullptr;
  // The selection has to be read before Detach, as it is reached through the grid's data source.
  if (byIds)
    fSite.FillSortedStringsFromSelectedRows(*ids);
  else
    fSite.FillSortedListFromSelectedRows(*marks);

  TWalk walk(fSite.Grid(), data);
  walk.HadSelection = fSite.Grid().SelectedRows().Count() > 0;
  const bool reselect = AReselect > 0 || (AReselect == 0 && walk.HadSelection);
  walk.Detach(sequenced, false);
  RunDetached(
      walk,
      [&] {
        auto identifiers = NewStringList();
        String header;
        BuildHeaderLine(header, *identifiers, data);
        if (AWithColumnHeading == 2) {
          for (Integer i = 0; i < identifiers->GetCount(); ++i) AList->Add(identifiers->Get(i));
          // Leaves just the body; RunDetached still puts the grid back.
          return;
        }
        String buffer = AWithColumnHeading == 0 ? String() : header + cGridTextCrLf;
        // A clipboard copy shows the progress window whatever AShowWaitWin says; the flag counts
        // when a list is filled.
        const bool showWait = AList == nullptr || AShowWaitWin;
        if (showWait) WaitWinStartProgress(String(), SNxDBGridFillingClipboard, byIds ? ids->GetCount() : marks->GetCount(), 0);
        {
          // Closes the window also when a row raises. The enclosing block ends before the text is
          // delivered, so the window is gone by then.
          TFinally closeWait([&] {
            if (showWait) WaitWinStop(100);
          });
          String line;
          WalkRows(
              data, byIds, marks.get(),
              [&] {
                BuildRowLine(line, *identifiers, data);
                buffer += line;
                buffer += cGridTextCrLf;
              },
              [&] {
                if (showWait) WaitWinStepIt();
              });
        }
        // The list receives the whole text, header and all rows, as a single entry and not one
        // entry per line.
        if (AList)
          AList->Add(buffer);
        else
          fSite.SetClipboardText(buffer);
      },
      [&] {
        if (reselect) SelectAgain(byIds, marks.get());
      });
}

void TNxDBGridText::SaveDataToClipboard(bool AWithQuestion, int ALimit) {
  TGridTextProfiled profiled(fSite, u"SaveDataToClipboard");
  // Rows are taken by ID here, which needs a data dataset; on any other the call ends without a
  // message.
  if (!fSite.IsDataDataSetDriven()) return;
  CopyRows(TRowsBy::rbIds, AWithQuestion, ALimit, 1, true, 0, nullptr);
}

void TNxDBGridText::SaveDataToClipboard2(bool AWithQuestion, int ALimit) {
  TGridTextProfiled profiled(fSite, u"SaveDataToClipboard2");
  // Rows are taken by bookmark here, so the dataset does not have to be one that can seek by ID.
  if (!fSite.IsDataSetDriven()) return;
  CopyRows(TRowsBy::rbBookmarks, AWithQuestion, ALimit, 1, true, 0, nullptr);
}

void TNxDBGridText::SaveDataToStrings(bool AWithQuestion, int AWithColumnHeading, bool ASelectRowsAgain,
                                      bool AShowWaitWin, int ALimit, TStrings* AList) {
  TGridTextProfiled profiled(fSite, u"SaveDataToStrings");
  if (!AList) return;
  // Cleared before the later checks, so a refused or declined copy leaves an empty list and not
  // the content of an earlier call.
  AList->Clear();
  if (!fSite.IsDataDataSetDriven()) return;
  // True marks the walked rows even if none were marked before, so the current record, taken in
  // their place, ends up selected. False leaves the marks out when the grid is restored.
  CopyRows(TRowsBy::rbIds, AWithQuestion, ALimit, AWithColumnHeading, AShowWaitWin, ASelectRowsAgain ? 1 : -1,
           AList);
}

void TNxDBGridText::CopyCellContentToClipboard() {
  TNCLDBGrid& grid = fSite.Grid();
  TDataSet* data = fSite.DataSet();
  if (!data) return;
  // The pressed column has priority; the selected index is the fallback and is checked against the
  // column count, as it may lie outside it.
  TColumn* column = grid.PressedColumn();
  if (!column) {
    const int index = grid.SelectedIndex();
    if (index >= 0 && index < grid.Columns().Count()) column = grid.Columns().Items(index);
  }
  if (!column) return;
  auto* user = dynamic_cast<TNxColumn*>(column);
  String identifier;
  if (!column->FieldName().empty()) {
    const std::vector<String> names = GridTextSystemFields(column->FieldName());
    // Of a two-field column "$A$B" just the first field, A, is copied.
    identifier = column->FieldName()[0] == u'$' ? (names.empty() ? String() : names[0]) : column->FieldName();
  } else if (user && user->ColExtender().GetActive()) {
    identifier = user->GetIdentificator();
  }
  if (identifier.empty()) return;
  // Asked after the column is known to have an identifier, so a column with nothing to copy does
  // not bring up the message about a missing right.
  if (!fSite.CanCopyRows()) return;
  String value;
  // The same choice between field and user-defined value as in BuildRowLine, but the value goes
  // out bare, without quotes or a tab, because it is a single cell.
  if (TField* field = data->FindField(identifier)) {
    if (!TComponentHelper::FieldObjectAccessible(data, field))
      value = SNxDBGridProtectedValue;
    else if (auto* number = dynamic_cast<TNumericField*>(field))
      value = GridTextNumber(*number);
    else
      value = field->Text();
  } else if (user) {
    value = GridTextUserValue(*user, data);
  } else {
    return;
  }
  fSite.SetClipboardText(value);
}

// ---- the export

String TNxDBGridText::iConvertDisplayFormatToExcelFormat(const String& ADisplayFormat) {
  // An empty format becomes "@", the spreadsheet's text format; ColumnNumberFormat passes an empty
  // string on purpose to get it for text fields.
  if (ADisplayFormat.empty()) return u"@";
  // Just the part before the first semicolon counts. "#,##0.00;-#,##0.00" is cut to "#,##0.00":
  // its comma selects "# ##0", the two zeros after the point add ",00", and the result is "#
  // ##0,00".
  const String part = ADisplayFormat.substr(0, ADisplayFormat.find(u';'));
  String result = part.find(u',') != String::npos ? String(u"# ##0") : String(u"0");
  const size_t point = part.find(u'.');
  if (point != String::npos) {
    // Optional places are not carried over: "0.0#" has one zero after the point and gives "0,0",
    // while "0.##" has none and gives "0".
    const auto zeros = std::count(part.begin() + static_cast<std::ptrdiff_t>(point) + 1, part.end(), u'0');
    if (zeros > 0) result += u"," + String(static_cast<size_t>(zeros), u'0');
  }
  return result;
}

// Builds one name and value pair in the struct type that OpenOffice expects for load arguments;
// the struct has to be made by the application's own bridge.
Variant TNxDBGridText::iCreateOOValue(INxAutomationObject& AOOApp, const String& AName, const Variant& AValue) {
  TIntfPtr<INxAutomationObject> value = GridTextCall(AOOApp, u"Bridge_GetStruct", {Variant(u"com.sun.star.beans.PropertyValue")});
  value->SetProperty(u"Name", {}, Variant(AName));
  value->SetProperty(u"Value", {}, AValue);
  return AutomationVar(value);
}

Variant TNxDBGridText::iGetOONumberFormatId(INxAutomationObject& AOOApp, INxAutomationObject& AOODoc,
                                            const String& ANumberFormat) {
  TIntfPtr<INxAutomationObject> locale = GridTextCall(AOOApp, u"Bridge_GetStruct", {Variant(u"com.sun.star.lang.Locale")});
  locale->SetProperty(u"Language", {}, Variant(String()));
  locale->SetProperty(u"Country", {}, Variant(String()));
  TIntfPtr<INxAutomationObject> formats = GridTextGet(AOODoc, u"NumberFormats");
  // The document numbers its formats, and a column is given the number, not the text. queryKey
  // answers -1 for a format the document does not know yet, and it is then added.
  int32_t key = formats->CallMethod(u"queryKey", {Variant(ANumberFormat), AutomationVar(locale), Variant(true)}).AsInteger();
  if (key == -1) {
    try {
      key = formats->CallMethod(u"addNew", {Variant(ANumberFormat), AutomationVar(locale)}).AsInteger();
    } catch (...) {
      // A format the application refuses does not stop the export; the column takes this fixed key
      // instead.
      key = 4;
    }
  }
  return Variant(static_cast<int>(key));
}

// Reads a whole number out of free text and skips characters that mean nothing to it: "x1y2" gives
// 12. A minus counts just before the first digit, and digits after the decimal separator are
// dropped, so with a comma as separator "-1,5" gives -1.
int OfficeSwitchNumber(const String& AValue) {
  const String separator(1, FormatSettings().DecimalSeparator);
  String digits;
  bool negative = false, fraction = false;
  for (size_t i = 0; i < AValue.size(); ++i) {
    const char16_t c = AValue[i];
    if (c == u'-' && digits.empty() && !negative && !fraction) {
      negative = true;
    } else if (c >= u'0' && c <= u'9') {
      if (!fraction) digits += c;
    } else if (!separator.empty() && AValue.compare(i, separator.size(), separator) == 0) {
      fraction = true;
    }
  }
  // Leading zeros are no part of the number's length.
  digits.erase(0, std::min(digits.find_first_not_of(u'0'), digits.size()));
  // Nothing is left for a text without digits or with zeros alone: for "000" the search finds no
  // other digit, the cap to the size removes all three, and the result is 0.
  if (digits.empty()) return 0;
  // A number too long for an integer counts as none of the applications' numbers.
  if (digits.size() > 9) return negative ? -1 : 3;
  // At most nine digits remain, and 999999999 fits a 32-bit int, so the conversion cannot
  // overflow.
  const int value = std::stoi(StringToUtf8(digits));
  return negative ? -value : value;
}

String FileUrlOf(const String& APath) {
  const std::string path = StringToUtf8(GridTextReplaceAll(APath, u"\\", u"/"));
  std::string url = "file://";
  // A path with a drive letter does not begin with a slash and gets one, while "/tmp/x" brings its
  // own; both end up with three slashes after "file:".
  if (path.empty() || path[0] != '/') url += '/';
  static const char* const hex = "0123456789ABCDEF";
  for (size_t i = 0; i < path.size(); ++i) {
    // The unsigned type matters twice: std::isalnum is undefined for negative values, and the
    // shift below has to give an index from 0 to 15.
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return Utf8ToString(url);
}

// True means that the column gets AFormat; AAsText asks Excel to import it as text. False, as for
// dates and memos, leaves the format to the application, and AFormat is then not set.
bool TNxDBGridText::ColumnNumberFormat(const String& AIdentifier, TDataSet* ADataSet, String& AFormat, bool& AAsText) {
  AAsText = false;
  if (TField* field = ADataSet && !AIdentifier.empty() ? ADataSet->FindField(AIdentifier) : nullptr) {
    if (auto* number = dynamic_cast<TNumericField*>(field)) {
      AFormat = iConvertDisplayFormatToExcelFormat(number->DisplayFormat);
      return true;
    }
    if (dynamic_cast<TStringField*>(field)) {
      AFormat = iConvertDisplayFormatToExcelFormat(String());
      AAsText = true;
      return true;
    }
    return false;
  }
  TNxDBGridColumns* users = fSite.UserColumns();
  TNxColumn* column = users && !AIdentifier.empty() ? users->GetColumnByIdentificator(AIdentifier) : nullptr;
  if (!column || !column->ColExtender().GetActive()) return false;
  // A computed column whose expression mentions $DATE in any letter case is treated like a date
  // field and gets no number format.
  if (UpperCase(column->ColExtender().GetExpression()).find(u"$DATE") != String::npos) return false;
  const String mask = column->ColExtender().GetDisplayMask();
  AFormat = iConvertDisplayFormatToExcelFormat(mask);
  // Without a mask nothing says that the value is a number, so the column is imported as text.
  AAsText = Trim(mask).empty();
  return true;
}

// Gives false just when Excel could not be started, after telling the user, so the caller can go
// on to OpenOffice. Errors after that point leave as exceptions.
bool TNxDBGridText::ExportToExcel(INxSpreadsheetAutomation& AAuto, const TStrings& AColumns, const String& APath,
                                  TDataSet* ADataSet, TNxMultiLineCells& AMultiLineCells) {
  WaitWinStart(u"Excel", SNxDBGridExcelSearch, 0);
  // Its destructor closes the wait window on every way out, returns and exceptions alike.
  struct TStop {
    ~TStop() { WaitWinStop(100); }
  } stop;
  TIntfPtr<INxAutomationObject> xl;
  try {
    xl = AAuto.CreateObject(SNxExcelProgId);
  } catch (const Exception&) {
    xl = nullptr;
  }
  if (!xl) {
    fSite.ShowMessageBoxOk(SNxDBGridErrorCaption, SNxDBGridExcelFailed, mdError);
    return false;
  }
  WaitWinSetText(SNxDBGridPreparingData);
  xl->SetProperty(u"Visible", {}, Variant(false));
  GridTextGet(*xl, u"Workbooks")->CallMethod(u"Add", {});
  const Variant destination = GridTextGet(*xl, u"ActiveSheet")->GetProperty(u"Cells", {Variant(1), Variant(1)});
  // The "TEXT;" prefix makes the query table read a text file. It is filled from cell (1, 1), so
  // line and column numbers in the file equal those in the sheet, which the multi-line cells below
  // depend on.
  TIntfPtr<INxAutomationObject> table = GridTextCall(*GridTextGet(*GridTextGet(*xl, u"ActiveSheet"), u"QueryTables"),
                                                     u"Add", {Variant(u"TEXT;" + APath), destination});
  table->SetProperty(u"Name", {}, Variant(u"Seznam"));
  table->SetProperty(u"SaveData", {}, Variant(true));
  table->SetProperty(u"AdjustColumnWidth", {}, Variant(true));
  // Has to match the code page ExportRows passes to WriteNewTextFile, or accented letters come in
  // wrong.
  table->SetProperty(u"TextFilePlatform", {}, Variant(65001));
  table->SetProperty(u"TextFileStartRow", {}, Variant(1));
  table->SetProperty(u"TextFileTabDelimiter", {}, Variant(true));
  // With the tab as the one separator, semicolons, commas and spaces inside a value do not split
  // its cell.
  table->SetProperty(u"TextFileSemicolonDelimiter", {}, Variant(false));
  table->SetProperty(u"TextFileCommaDelimiter", {}, Variant(false));
  table->SetProperty(u"TextFileSpaceDelimiter", {}, Variant(false));
  // The upper bound below is held at 0 or more, so that even an empty column list gives a valid
  // array with one element.
  const Integer count = AColumns.GetCount();
  // The column types: 32-bit integers, one per column of the file.
  Variant types = Variant::ArrayOfVariants({{0, std::max<Integer>(count - 1, 0)}});
  std::vector<std::pair<bool, String>> formats;
  for (Integer i = 0; i < count; ++i) {
    String format;
    bool asText = false;
    const bool has = ColumnNumberFormat(AColumns.Get(i), ADataSet, format, asText);
    formats.emplace_back(has, format);
    // Type 2 imports the column as text, so a code such as 007 keeps its zeros; type 1 lets Excel
    // decide.
    VarArrayPut(types, Variant(asText ? 2 : 1), {i});
  }
  table->SetProperty(u"TextFileColumnDataTypes", {}, types);
  table->SetProperty(u"TextFileTrailingMinusNumbers", {}, Variant(true));
  // The file is read at this call, so all import settings have to be in place before it.
  table->CallMethod(u"Refresh", {});
  // Excel counts columns from 1 and the identifiers from 0, hence i + 1. The formats were
  // collected in the first loop, so they are not worked out again.
  for (Integer i = 0; i < count; ++i)
    if (formats[static_cast<size_t>(i)].first)
      GridTextGet(*xl, u"Columns", {Variant(i + 1)})
          ->SetProperty(u"NumberFormat", {}, Variant(formats[static_cast<size_t>(i)].second));
  // Puts the original text with its line breaks over the one-line version from the file. Cells
  // takes the row first, so Y goes before X.
  for (Integer i = 0; i < AMultiLineCells.GetCount(); ++i) {
    const TNxMultiLineCell cell = AMultiLineCells.GetItem(i);
    GridTextGet(*GridTextGet(*xl, u"ActiveSheet"), u"Cells", {Variant(cell.second.Y), Variant(cell.second.X)})
        ->SetProperty(u"Value", {}, Variant(cell.first));
  }
  GridTextGet(*GridTextGet(*xl, u"Cells"), u"EntireColumn")->CallMethod(u"AutoFit", {});
  // AutoFit can make a column with long texts very wide: a width of 180 is cut to 100, a width of
  // 40 stays.
  for (Integer i = 0; i < count; ++i) {
    TIntfPtr<INxAutomationObject> column = GridTextGet(*xl, u"Columns", {Variant(i + 1)});
    if (column->GetProperty(u"ColumnWidth", {}).AsDouble() > 100) column->SetProperty(u"ColumnWidth", {}, Variant(100));
  }
  xl->SetProperty(u"Visible", {}, Variant(true));
  // The window is found by its caption, which is why it is made visible first.
  AAuto.ActivateWindow(GridTextGet(*GridTextGet(*xl, u"Workbooks"), u"Application")->GetProperty(u"Caption", {}).AsString());
  return true;
}

bool TNxDBGridText::ExportToOffice(INxSpreadsheetAutomation& AAuto, const TStrings& AColumns, const String& APath,
                                   TDataSet* ADataSet) {
  // Unlike Excel's, this export takes no multi-line cells, so a line break from a value stays the
  // space that BuildRowLine put into the file.
  WaitWinStart(u"OpenOffice", SNxDBGridOfficeSearch, 0);
  struct TStop {
    ~TStop() { WaitWinStop(100); }
  } stop;
  TIntfPtr<INxAutomationObject> manager, desktop;
  try {
    manager = AAuto.CreateObject(SNxOfficeProgId);
    // Both a missing manager and a failed desktop end with desktop null, so one check below covers
    // the two cases.
    if (manager)
      desktop = AutomationObjectOf(manager->CallMethod(u"CreateInstance", {Variant(u"com.sun.star.frame.Desktop")}));
  } catch (const Exception&) {
    desktop = nullptr;
  }
  if (!desktop) {
    fSite.ShowMessageBoxOk(SNxDBGridErrorCaption, SNxDBGridOfficeFailed, mdError);
    return false;
  }
  WaitWinSetText(SNxDBGridPreparingData);
  // The bounds are inclusive: 0 to 2 makes room for three load arguments.
  Variant arguments = VarArrayCreate({0, 2}, varVariant);
  VarArrayPut(arguments, iCreateOOValue(*manager, u"FilterName", Variant(u"Text - txt - csv (StarCalc)")), {0});
  VarArrayPut(arguments, iCreateOOValue(*manager, u"FilterOptions", Variant(String(SNxOfficeFilterOptions))), {1});
  VarArrayPut(arguments, iCreateOOValue(*manager, u"Hidden", Variant(true)), {2});
  TIntfPtr<INxAutomationObject> document = GridTextCall(
      *desktop, u"loadComponentFromURL", {Variant(FileUrlOf(APath)), Variant(u"_blank"), Variant(0), arguments});
  // Fetches a column of the first sheet anew at each call. Indexes start at 0 here, so the
  // identifier's index is used as it is.
  auto column = [&](Integer AIndex) {
    return GridTextCall(
        *GridTextCall(*GridTextCall(*GridTextCall(*document, u"getSheets"), u"getByIndex", {Variant(0)}), u"getColumns"),
        u"getByIndex", {Variant(AIndex)});
  };
  const Integer count = AColumns.GetCount();
  for (Integer i = 0; i < count; ++i) {
    String format;
    bool asText = false;
    if (ColumnNumberFormat(AColumns.Get(i), ADataSet, format, asText))
      column(i)->CallMethod(u"setPropertyValue",
                            {Variant(u"NumberFormat"), iGetOONumberFormatId(*manager, *document, format)});
  }
  // The width is fitted after the number formats, as these change how long the shown values are.
  for (Integer i = 0; i < count; ++i) column(i)->CallMethod(u"setPropertyValue", {Variant(u"OptimalWidth"), Variant(true)});
  // The document was loaded hidden, so it has to be shown explicitly once the columns are done.
  GridTextCall(*GridTextCall(*GridTextCall(*document, u"getCurrentController"), u"getFrame"), u"getContainerWindow")
      ->CallMethod(u"setVisible", {Variant(true)});
  return true;
}

void TNxDBGridText::ExportFileToSpreadsheet(const TStrings& AColumns, INxTempFile& AFile, TDataSet* ADataSet,
                                            TNxMultiLineCells& AMultiLineCells) {
  // Without registered automation neither application is tried, and the user gets the message at
  // the end.
  const TIntfPtr<INxSpreadsheetAutomation> automation = fSite.Automation();
  bool used = false;
  if (automation) {
    // 0, also the result of an empty switch, takes Excel if it is registered and else OpenOffice.
    // 1 tries Excel and 2 OpenOffice even if not registered. Any other number, such as 3 or -1,
    // skips Excel and leaves OpenOffice if it is registered.
    const int choice = OfficeSwitchNumber(fSite.OfficeSwitch());
    if (choice == 1 || (choice == 0 && automation->IsRegistered(SNxExcelProgId)))
      used = ExportToExcel(*automation, AColumns, AFile.GetPath(), ADataSet, AMultiLineCells);
    // Reached also when Excel was tried and could not be started, so a registered OpenOffice still
    // gets the file.
    if (!used && (choice == 2 || automation->IsRegistered(SNxOfficeProgId)))
      used = ExportToOffice(*automation, AColumns, AFile.GetPath(), ADataSet);
  }
  if (!used) fSite.ShowMessageBoxOk(SNxDBGridErrorCaption, SNxDBGridNoSpreadsheet, mdError);
}

void TNxDBGridText::ExportData(bool AWithQuestion, int ALimit) {
  TGridTextProfiled profiled(fSite, u"ExportData");
  auto ids = NewStringList();
  // The two ways differ in one point: just a dataset that is not sequenced may load its rows
  // through a restricted source.
  if (fSite.IsDataSetSequenced())
    ExportDataSequenced(*ids, AWithQuestion, ALimit);
  else
    ExportDataNotSequenced(*ids, AWithQuestion, ALimit);
}

void TNxDBGridText::ExportDataSequenced(TStrings& AList, bool AWithQuestion, int ALimit) {
  ExportRows(AList, AWithQuestion, ALimit, false);
}

void TNxDBGridText::ExportDataNotSequenced(TStrings& AList, bool AWithQuestion, int ALimit) {
  TGridTextProfiled profiled(fSite, u"ExportDataNotSequenced");
  ExportRows(AList, AWithQuestion, ALimit, true);
}

void TNxDBGridText::ExportRows(TStrings& AList, bool AWithQuestion, int ALimit, bool AAllowRestricted) {
  TDataSet* data = fSite.DataSet();
  if (!data || !fSite.CanCopyRows() || !AskLargeCopy(AWithQuestion, ALimit)) return;
  const bool sequenced = fSite.IsDataSetSequenced();
  auto* dataData = dynamic_cast<TNxDataDataSet*>(data);
  TIntfPtr<INxBookmarkList> marks = CFxSpecializedCollectionsFactory<>::NewBookmarkList();
  // AList doubles as the list of IDs. It is used for a data dataset, while for any other the
  // bookmarks in marks take its place and AList stays as it came.
  TStrings* byIds = dataData ? &AList : nullptr;
  if (byIds)
    fSite.FillSortedStringsFromSelectedRows(AList);
  else
    fSite.FillListFromSelectedRows(*marks, true);

  TWalk walk(fSite.Grid(), data);
  walk.HadSelection = fSite.Grid().SelectedRows().Count() > 0;
  // The true asks Detach to take the after-scroll handler away for the length of the walk.
  walk.Detach(sequenced, true);
  RunDetached(
      walk,
      [&] {
        auto identifiers = NewStringList();
        String text, line;
        BuildHeaderLine(text, *identifiers, data);
        text += cGridTextCrLf;
        TIntfPtr<TNxMultiLineCells> multiLine = CFxCollectionsFactory<TNxMultiLineCell>::NewList();
        int row = 2;
        auto addRow = [&] {
          BuildRowLine(line, *identifiers, data, multiLine.get(), row);
          text += line;
          text += cGridTextCrLf;
        };
        // A dataset with this interface can be told which IDs to load, so the rows come in one
        // pass in the dataset's own order instead of one seek per ID.
        TIntfPtr<INxRestrictedRowsSource> restricted =
            AAllowRestricted && dataData ? SupportsObject<INxRestrictedRowsSource>(dataData) : nullptr;
        WaitWinStartProgress(String(), SNxDBGridLoadingData, byIds ? AList.GetCount() : marks->GetCount(), 0);
        {
          TFinally closeWait([] { WaitWinStop(100); });
          if (restricted) {
            // The dataset's parameters are cloned before they are replaced; if it has none, an
            // empty set is kept, so there is something to put back.
            TOwnedPtr<TNxParameters> kept(restricted->GetDataParams() ? restricted->GetDataParams()->Clone()
                                                                      : NxCreate<TNxParameters>());
            TOwnedPtr<TNxParameters> allowed(NxCreate<TNxParameters>());
            allowed->NewFromDataType(dtObject, u"_AllowedStrings")->SetAsObject(&AList);
            // Declared after both parameter sets and therefore run before they are released. The
            // collection is cleared as well, so the rows loaded for the export do not stay in the
            // dataset.
            TFinally putBack([&] {
              dataData->SetDataParams(kept.get());
              dataData->Collection()->Clear();
            });
            // Has to come before First, so that the walk meets the restricted rows.
            dataData->SetDataParams(allowed.get());
            for (data->First(); !data->Eof(); data->Next()) {
              addRow();
              WaitWinStepIt();
            }
          } else if (!byIds && marks->GetCount() == 0) {
            // Reached when there is no bookmark at all, as with an empty dataset: one line is
            // built from the dataset as it stands, without a seek or a progress step.
            addRow();
          } else {
            WalkRows(data, byIds, marks.get(), addRow, [] { WaitWinStepIt(); });
          }
        }
        TIntfPtr<INxTempFile> file = fSite.NewTempFile(u"xls");
        WriteNewTextFile(file->GetPath(), text, 65001);
        // Runs while the grid is still detached, so the dataset is passed along;
        // ColumnNumberFormat needs its fields. The loading window is closed by now, and each
        // application opens its own.
        ExportFileToSpreadsheet(*identifiers, *file, data, *multiLine);
      },
      [&] {
        // Without earlier marks the list holds the current record alone, and selecting it would
        // leave a mark that the user did not set.
        if (walk.HadSelection) SelectAgain(byIds, marks.get());
      });
}

}  // namespace nx_nvcl
