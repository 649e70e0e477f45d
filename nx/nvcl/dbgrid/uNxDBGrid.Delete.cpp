// The data grid's delete command: the current record after one question, or every
// selected record in one batch with a per-record confirmation where the dataset's delete
// validation doubts, the errors collected and the count shown at the end.
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

const char16_t* const SNxDBGridDeleteCaption = u"Mazanie";
const char16_t* const SNxDBGridDeleteWait = u"Okamih, prosím";
const char16_t* const SNxDBGridDeleteCurrentQuestion = u"Naozaj chcete vymazať aktuálny záznam?";
const char16_t* const SNxDBGridDeleteAnyway = u"Chcete záznam napriek tomu zmazať?";
const char16_t* const SNxDBGridDeleteResultCaption = u"Hromadné mazanie - výsledok";
const char16_t* const SNxDBGridDeleteResultText = u"Počet zmazaných záznamov: %0:s";

namespace {
// The answers that ShowMessageBox and the confirmation dialog give back; the numbers are those of
// the Windows IDYES, IDNO and IDCANCEL.
constexpr int kNxDBGridYes = 6;
constexpr int kNxDBGridNo = 7;
constexpr int kNxDBGridCancel = 2;
}  // namespace

// A grid without a parent has no form to look up, so its dialogs get nil as their owner form.
nx_widgets::TCustomForm* TNxDBGrid::ParentFormOrNil() { return Parent() ? NCLDialog::GetParentForm(this) : nullptr; }

void TNxDBGrid::DoDelete() {
  if (ReadOnly() || !(fNxOptions & NxDBGridOpt(ngoAllowDelete))) return;
  TDataSet* ds = DataLink().DataSet();
  if (!ds) return;
  const String title = nx_widgets::Application().Title();
  if (MultiSelect() && SelectedRows().Count() > 0) {
    if (ShowMessageBox(title, DeleteMarkedRecordsQuestion(SelectedRows().Count()), mdWarning, mdbYesNo, 2, 0,
                       ParentFormOrNil(), false, 0) != kNxDBGridYes)
      return;
    // The batch runs over this local copy, so records leaving the selection while they are deleted
    // cannot disturb the loop.
    const std::vector<TBytes> bookmarks = SelectedSnapshot();
    auto* data = dynamic_cast<TNxDataDataSet*>(ds);
    // The handler belongs to this batch alone and captures the grid, so both ways out below set it
    // back to nil. Left in place, it would also answer for later single deletes.
    if (data)
      data->OnValidateDelete = [this](TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform) {
        ValidateDeleteForSelected(ADataSet, AMsg, APerform);
      };
    try {
      fDeleteAutoConfirmation->Start(SNxDBGridDeleteCaption, SNxDBGridDeleteWait);
      // A Cancel answered in an earlier batch would otherwise end this one at its first failed
      // record.
      fCancelDeleteSelected = false;
      int deleted = 0;
      for (const TBytes& bookmark : bookmarks) {
        fDeleteAutoConfirmation->Update();
        // A record the dataset cannot go to any more fails the batch; the record it stayed on
        // was not selected.
        DataSetGotoBookmarkOrFail(*ds, bookmark);
        // Cleared for each record, so that one without a business object or moniker does not show
        // the previous record's name in the question or the error list.
        fActualConfirmationObjectName.clear();
        if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(ds))
          if (auto object = objects->CurrentObject())
            if (auto moniker = object->CreateMoniker()) fActualConfirmationObjectName = moniker->GetDisplayName();
        // A failed record is noted and the batch goes on: of 5 selected records with one error, 4
        // are counted as deleted. The cancel flag is looked at after a failure, so Cancel ends the
        // batch once the refused Delete raises.
        try {
          ds->Delete();
          ++deleted;
        } catch (const Exception& E) {
          fDeleteAutoConfirmation->AddConvertedError(E, fActualConfirmationObjectName);
          if (fCancelDeleteSelected) break;
        }
      }
      fDeleteAutoConfirmation->ShowResultDialog(ParentFormOrNil(), SNxDBGridDeleteResultCaption,
                                                Format(SNxDBGridDeleteResultText, {IntToStr(deleted)}));
    } catch (...) {
      fDeleteAutoConfirmation->Stop();
      if (data) data->OnValidateDelete = nullptr;
      throw;
    }
    fDeleteAutoConfirmation->Stop();
    if (data) data->OnValidateDelete = nullptr;
    return;
  }
  const TDataSetState state = ds->State();
  // Bof and Eof together mean an empty dataset, where there is nothing to ask about. A record
  // being edited or inserted still gets the question.
  if (ds->Bof() && ds->Eof() && state != dsEdit && state != dsInsert && state != dsSetKey) return;
  if (ShowMessageBox(title, SNxDBGridDeleteCurrentQuestion, mdWarning, mdbYesNo, 2, 0, ParentFormOrNil(), false, 0) !=
      kNxDBGridYes)
    return;
  WaitWinStart(SNxDBGridDeleteCaption, SNxDBGridDeleteWait, 0);
  try {
    // EAbort is the silent exception: it is swallowed here and the wait window closes below. Other
    // exceptions close the window first and then go on to the caller.
    ds->Delete();
  } catch (const EAbort&) {
  } catch (...) {
    WaitWinStop(100);
    throw;
  }
  WaitWinStop(100);
}

void TNxDBGrid::ValidateDeleteForSelected(TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform) {
  (void)ADataSet;
  const String caption = nx_widgets::Application().Title() + u" " + fActualConfirmationObjectName;
  const String description = AMsg + u"\r\n" + SNxDBGridDeleteAnyway;
  const int answer = fDeleteAutoConfirmation->ShowDialog(ParentFormOrNil(), caption, description, 2, nullptr);
  // An answer other than these three leaves APerform as the dataset passed it in.
  switch (answer) {
    case kNxDBGridCancel:
      APerform = false;
      fCancelDeleteSelected = true;
      break;
    case kNxDBGridYes: APerform = true; break;
    case kNxDBGridNo: APerform = false; break;
    default: break;
  }
}

}  // namespace nx_nvcl
