#include "nx/nvcl/modal/fSelectionDialog.h"

#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dialogs/uNCLDialogParts.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Collation.h"
#include "platform/data/DBFields.h"
#include "platform/files/Files.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"
#include "platform/text/Masks.h"

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

constexpr const char16_t* kFileSelSettings = u"FileSelDialogForm";
constexpr const char16_t* kFileSelGridColumns = u"GridColumns";

}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomSelectionDialog

TNxCustomSelectionDialog::TNxCustomSelectionDialog(TComponent* AOwner) : TModalDialog(AOwner) {
  SetText(u"NxCustomSelectionDialog");
  SetDialogClientSize(this, 440, 255);

  dsMain = new TDataSource(this);
  dsMain->SetName(u"dsMain");

  grdList = new TNxSelectionGrid(this);
  grdList->SetName(u"grdList");
  grdList->SetParent(pnClient);
  grdList->SetBounds(5, 5, 430, 187);
  grdList->SetAlign(TAlign::alClient);
  grdList->SetDataSource(dsMain);
  grdList->SetOptions(DBGridOpts(dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect,
                                 dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit));
  TFont titleFont = grdList->TitleFont();
  titleFont.Name = u"MS Shell Dlg 2";
  titleFont.Height = -11;
  grdList->SetTitleFont(titleFont);
  grdList->OnDblClick = [this](TObject*) { grdListDblClick(); };

  dbNavigator = new TNxDBNavigator(this);
  dbNavigator->SetName(u"dbNavigator");
  dbNavigator->SetParent(pnClient);
  dbNavigator->SetBounds(5, 192, 120, 28);
  dbNavigator->SetAlign(TAlign::alBottom);
  dbNavigator->SetDataSource(dsMain);
  dbNavigator->SetVisibleButtons(NavBtnBit(nxnbFirst) | NavBtnBit(nxnbPrior) | NavBtnBit(nxnbNext) |
                                 NavBtnBit(nxnbLast) | NavBtnBit(nxnbFind));
  dbNavigator->SetBtnCaptionType(TNxNavButtonCaptionType::nxnbtText);
  dbNavigator->SetBtnWidth(50);
  dbNavigator->SetBtnMoveCaptionType(TNxNavButtonCaptionType::nxnbtGlypth);
  dbNavigator->SetBtnMoveWidth(24);
  dbNavigator->SetReadOnly(false);
  dbNavigator->SetShowHint(true);
  dbNavigator->SetNxDBGrid(grdList);
}

void TNxCustomSelectionDialog::grdListDblClick() {
  if (btnOK->Enabled()) btnOK->Click();
}

// ---------------------------------------------------------------------------
// TNxMemorySelectionDialog

TNxMemorySelectionDialog::TNxMemorySelectionDialog(TComponent* AOwner) : TNxCustomSelectionDialog(AOwner) {
  SetText(u"NxMemorySelectionDialog");
  dtMain = NxCreate<TNxMemoryDataset>(nullptr);
  dtMain->SetName(u"dtMain");
  dsMain->SetDataSet(dtMain);
  grdList->SetReadOnly(true);
}

TNxMemorySelectionDialog::~TNxMemorySelectionDialog() {
  // The list and the navigator let go of the dataset before it goes.
  dsMain->SetDataSet(nullptr);
  TObject::Free(dtMain);
}

// ---------------------------------------------------------------------------
// TNxFileSelectionDialog

TNxFileSelectionDialog::TNxFileSelectionDialog(TComponent* AOwner) : TNxMemorySelectionDialog(AOwner) {
  SetText(u"NxFileSelectionDialog");
  grdList->SetTitleButtons(true);

  auto field = [this](const char16_t* AName, const char16_t* AFieldName, const char16_t* ALabel) {
    auto* f = new TWideStringField;
    f->SetName(AName);
    f->SetFieldName(AFieldName);
    f->SetDisplayLabel(ALabel);
    f->SetSize(100);
    f->SetDataSet(dtMain);
    return f;
  };
  dtMainFileName = field(u"dtMainFileName", u"FileName", u"Názov súboru");
  // The field holds the longest name a file system allows: a shortened name would be
  // answered as a path that names no file.
  dtMainFileName->SetSize(255);
  dtMainFileName->SetDisplayWidth(30);
  dtMainDescription = field(u"dtMainDescription", u"Description", u"Popis");
  grdList->Columns().Add()->SetFieldName(u"FileName");
  grdList->Columns().Add()->SetFieldName(u"Description");

  FileIterator = new TNxFileIterator(this);
  FileIterator->SetName(u"FileIterator");
  FileIterator->SetOptions(TNCLFileIteratorOptions{fiPath, fiDetails});
  FileIterator->SetRootFolder(u"C:");
}

void TNxFileSelectionDialog::AfterCreate() {
  TNxMemorySelectionDialog::AfterCreate();
  FileIterator->OnActivate = [this](TObject*) { FileIteratorActivate(); };
  FileIterator->OnAddFileQuery = [this](TObject*, const String& AFileName, TNCLFileInfo AInfo, bool& ACanAdd) {
    FileIteratorAddFileQuery(AFileName, AInfo, ACanAdd);
  };
  FileIterator->OnAddFile = [this](TObject*, const String& AFileName, TNCLFileInfo AInfo) {
    FileIteratorAddFile(AFileName, AInfo);
  };
  // FormCreate: the caller sets the parameters afterwards.
  fParamsEx = nullptr;
  dtMain->Open();
}

void TNxFileSelectionDialog::BeforeDestruction() {
  // FormDestroy: the settings go back to the caller's parameters.
  if (fParamsEx) SaveSettings();
  dtMain->Close();
  TNxMemorySelectionDialog::BeforeDestruction();
}

void TNxFileSelectionDialog::ListFiles() { FileIterator->Iterate(); }

void TNxFileSelectionDialog::FileIteratorActivate() { dtMain->EmptyTable(); }

bool TNxFileSelectionDialog::FileMatches(const String& AFileName) const {
  // A name without any "." gets one, so that "*." admits files without an extension. Only the
  // file's own name counts: a dot in a folder of the path does not give the name an extension.
  String name = AnsiUpperCase(ExtractFileName(AFileName));
  if (name.find(u'.') == String::npos) name += u'.';
  String masks = fFileMask;
  while (!Trim(masks).empty()) {
    const size_t end = masks.find(u';');
    const String mask = masks.substr(0, end);
    masks = end == String::npos ? String() : masks.substr(end + 1);
    if (MatchesMask(name, AnsiUpperCase(mask))) return true;
  }
  return false;
}

void TNxFileSelectionDialog::FileIteratorAddFileQuery(const String& AFileName, const TNCLFileInfo&, bool& ACanAdd) {
  ACanAdd = FileMatches(AFileName);
  // Long listings keep the wait window and the input alive.
  Application().ProcessMessages();
}

void TNxFileSelectionDialog::FileIteratorAddFile(const String& AFileName, const TNCLFileInfo& AFileInfo) {
  dtMain->Append();
  try {
    dtMainFileName->SetAsString(ExtractFileName(AFileName));
    if (fGetDescriptionRountine)
      dtMainDescription->SetAsString(fGetDescriptionRountine(AFileName, AFileInfo));
    else if (fGetDescriptionWithContextRountine)
      dtMainDescription->SetAsString(fGetDescriptionWithContextRountine(AFileName, AFileInfo, GetContext()));
    dtMain->Post();
  } catch (...) {
    dtMain->Cancel();
    throw;
  }
}

void TNxFileSelectionDialog::FormShow() {
  TNxMemorySelectionDialog::FormShow();
  // Settings without remembered column widths (the first showing) fit the last column as
  // a dialog without settings does: the description's field would otherwise give it the width
  // of a hundred characters, most of it blank beyond the grid's edge.
  if (!fParamsEx || !LoadSettings()) FitLastColumn();
}

void TNxFileSelectionDialog::FitLastColumn() {
  // The last shown column takes the width the others leave free (counted as 100 pixels): the
  // width the grid lays its columns out in (its client area less its edges), less the
  // indicator and the other columns with their lines, as the grid counts them, so that the
  // last column ends at the grid's edge and no scroll bar offers to scroll a blank strip.
  int last = -1;
  for (int i = 0; i < grdList->Columns().Count(); ++i)
    if (grdList->Columns().Items(i)->Visible()) last = i;
  if (last < 0) return;
  TGridDrawInfo d;
  grdList->CalcDrawInfo(d);
  const TGridAxisDrawInfo& h = d.Horz;
  const int lastCell = last + grdList->IndicatorOffset();
  int used = h.GridBegin;
  for (int c = 0; c < grdList->ColCount(); ++c)
    if (c != lastCell && h.GetExtent(c) >= 0) used = h.Advance(used, c);
  grdList->Columns().Items(last)->SetWidth(std::max(100, h.GridExtent - used));
}

void TNxFileSelectionDialog::BoundsChanged(bool AResized) {
  TNxMemorySelectionDialog::BoundsChanged(AResized);
  if (AResized && Sizeable() && Visible() && !fLoadingSettings) FitLastColumn();
}

void TNxFileSelectionDialog::SetSizeableMinimum() {
  // The grid keeps its frame, its titles and one row, with room for a horizontal scroll bar;
  // the rest of the form (the navigator, the bottom panel, the borders) keeps its size. The
  // bottom panel's buttons keep their width.
  const int line = grdList->LayoutLineWidth();
  const int grid = (grdList->Height() - grdList->ClientHeight()) + grdList->GetRowHeights(0) + line +
                   grdList->DefaultRowHeight() + line + nx_widgets::ScrollBarSize();
  const int height = ClientHeight() - grdList->Height() + grid;
  const int width = pnButtons->Width() + (pnBottom->Width() - pnBottom->ClientWidth());
  SetMinClientSize(width, height);
}

bool TNxFileSelectionDialog::LoadSettings() {
  const TValueScope<bool> loading(fLoadingSettings, true);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  // A remembered size below the least one is raised to it.
  SetSizeableMinimum();
  TNxParameters* settings = fParamsEx->GetOrCreateParam(dtList, kFileSelSettings)->AsList();
  LoadFormPlacement(this, settings);
  const String widths = settings->ParamAsString(kFileSelGridColumns, String());
  if (widths.empty()) return false;
  // One width per line, ";" the line end: a last empty line is no entry.
  std::vector<String> lines;
  size_t start = 0;
  for (size_t at = widths.find(u';'); at != String::npos; at = widths.find(u';', start)) {
    lines.push_back(widths.substr(start, at - start));
    start = at + 1;
  }
  if (start < widths.size()) lines.push_back(widths.substr(start));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int width = StrToInt(lines[i]);
    if (static_cast<int>(i) < grdList->Columns().Count()) grdList->Columns().Items(static_cast<int>(i))->SetWidth(width);
  }
  return true;
}

void TNxFileSelectionDialog::SaveSettings() {
  TNxParameters* settings = fParamsEx->GetOrCreateParam(dtList, kFileSelSettings)->AsList();
  SaveFormPlacement(this, settings);
  String widths;
  for (int i = 0; i < grdList->Columns().Count(); ++i)
    widths += IntToStr(grdList->Columns().Items(i)->RealWidth()) + u";";
  settings->GetOrCreateParam(dtString, kFileSelGridColumns)->SetAsString(widths);
}

// ---------------------------------------------------------------------------
// The entry points

TNxFileSelectionDialog* PrepareFileSelectionDialog(const String& ACaption, const String& ARootFolder,
                                                   const String& AFileMask,
                                                   const TNxGetFileDescriptionRoutine& AGetDescription,
                                                   const String& ASelectedFileName, TNxParameters* AParamsEx) {
  std::unique_ptr<TNxFileSelectionDialog, void (*)(TNxFileSelectionDialog*)> dialog(
      NxCreate<TNxFileSelectionDialog>(nullptr), [](TNxFileSelectionDialog* D) { TObject::Free(D); });
  dialog->SetText(ACaption);
  // An empty root lists the current folder.
  dialog->FileIterator->SetRootFolder(ARootFolder.empty() ? String(u".") : ARootFolder);
  dialog->SetFileMask(AFileMask);
  dialog->SetGetDescriptionRoutine(AGetDescription);
  if (!AGetDescription) dialog->grdList->Columns().Items(1)->SetVisible(false);
  dialog->SetParamsEx(AParamsEx);

  ::WaitWinStart(u"Načítanie dát", u"Prebieha načítanie dát.", 0);
  // The dialog is not shown yet: its grid and navigator hear of the filled list once, not
  // of every appended file.
  dialog->dtMain->DisableControls();
  try {
    dialog->ListFiles();
  } catch (...) {
    dialog->dtMain->EnableControls();
    ::WaitWinStop(100);
    throw;
  }
  dialog->dtMain->EnableControls();
  ::WaitWinStop(100);

  TNxMemoryDataset& data = *dialog->dtMain;
  data.SortOnFields(u"FileName", true, false);
  if (ASelectedFileName.empty() || !data.Locate(u"FileName", Variant(ASelectedFileName), false, false)) data.First();
  return dialog.release();
}

String ShowFileSelectionDialog(TCustomForm* AParentForm, const String& ACaption, const String& ARootFolder,
                               const String& AFileMask, const TNxGetFileDescriptionRoutine& AGetDescription,
                               const String& ASelectedFileName, TNxParameters* AParamsEx) {
  std::unique_ptr<TNxFileSelectionDialog, void (*)(TNxFileSelectionDialog*)> dialog(
      PrepareFileSelectionDialog(ACaption, ARootFolder, AFileMask, AGetDescription, ASelectedFileName, AParamsEx),
      [](TNxFileSelectionDialog* D) { TObject::Free(D); });
  if (ShowModalDialog(dialog.get(), AParentForm) != mrOk) return String();
  TNxMemoryDataset& data = *dialog->dtMain;
  if (data.Bof() && data.Eof()) return String();
  // The name stands alone when the current folder was listed.
  const String name = data.FieldByName(u"FileName")->AsString();
  return ARootFolder.empty() ? name : IncludeTrailingPathDelimiter(ARootFolder) + name;
}


TNxGetFileDescriptionRoutine FileDescriptionRoutineOf(const TNxFileDescriptionFunc& ADescription) {
  if (!ADescription) return nullptr;
  return [ADescription](const String& AFileName, const TNCLFileInfo&) {
    TNxFileListEntry entry;
    entry.Name = ExtractFileName(AFileName);
    FileModifiedTime(AFileName, entry.Modified);
    return ADescription(entry);
  };
}

String ShowFileSelectionDialogFor(const String& ACaption, const String& ARootFolder, const String& AMask,
                                  const TNxFileDescriptionFunc& ADescription, TNxParameters* ASettings) {
  return ShowFileSelectionDialog(nullptr, ACaption, ARootFolder, AMask, FileDescriptionRoutineOf(ADescription),
                                 String(), ASettings);
}

}  // namespace nx_nvcl
