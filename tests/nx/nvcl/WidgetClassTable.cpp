/*
 * Builds one table that pairs each class name with a factory, and lets the tests walk it, search
 * it or make objects from it. The table is put together on the first request and then kept
 * unchanged, so the registration pass and the lookup by name both read the same entries. An entry
 * carries one of two factories, one for components and one for image lists, and code that walks
 * the table has to check which one is set before calling it. Beside the table stand fixed lists of
 * names without factories, and a routine that fills a memory table with predictable rows whose
 * columns match the list of field names.
 */
#include "tests/nx/nvcl/WidgetClassTable.h"

#include "adopted/nal/mt/MtMemDS.h"
#include "adopted/nal/mt/uNALMemoryData.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "nx/nvcl/buttons/uNCLSpeedButton.h"
#include "nx/nvcl/buttons/uNCLToolBar.h"
#include "nx/nvcl/buttons/uNxSpeedButton.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/controls/uNCLBevel.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/controls/uNCLProgressBar.h"
#include "nx/nvcl/controls/uNCLSplitter.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/controls/uNxLabel.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/editor/uNxSynEdit.h"
#include "nx/nvcl/edits/uNALVirtualStringTree.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLComboEdit.h"
#include "nx/nvcl/edits/uNCLDirectoryEdit.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLFilenameEdit.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/nvcl/edits/uNxComponentTreeView.h"
#include "nx/nvcl/edits/uNxCustComboEdit.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"
#include "nx/nvcl/hosting/uSiteContainer.h"
#include "nx/nvcl/menus/uMenuMerger.h"
#include "nx/nvcl/menus/uNCLActionListController.h"
#include "nx/nvcl/menus/uNCLComboButton.h"
#include "nx/nvcl/menus/uNCLControlBox.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"
#include "nx/nvcl/menus/uNxComboButton.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/styles/uVclStyles.h"
#include "platform/data/DB.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

namespace widget_world {

namespace {

using namespace nx_nvcl;

// Makes the entry for a component class. The class is the template argument while its name is
// passed separately, and the compiler does not check that the two agree, so a mismatch would make
// FindWorldClass hand out a factory for another class. The entry keeps only the pointer to the
// name, so the text must outlive the table, as the string literals in MakeTable do.
template <class T>
TWorldClass Component(const char16_t* AName) {
  // The lambda captures nothing, because T is fixed by the template instantiation; the object is
  // created as a T and handed back as its TComponent base. The image-list factory stays null,
  // which marks the entry as a component.
  return TWorldClass{AName, [](TComponent* AOwner) -> TComponent* { return NxCreate<T>(AOwner); }, nullptr};
}

// Counterpart of Component for the image lists, which cannot go through the same factory because
// it has to return a TComponent.
template <class T>
TWorldClass ImageList(const char16_t* AName) {
  // Create is null here, so a loop over the table must test it first: calling an empty
  // std::function throws std::bad_function_call. The factory takes no owner, so whoever calls it
  // has to free the list.
  return TWorldClass{AName, nullptr, []() -> nx_graphics::TImageList* { return new T(16, 16); }};
}

// Lists the entries by hand; a class missing here is neither found by FindWorldClass nor created
// by RegisterWorldClasses. Names should stay unique, since the lookup stops at the first match and
// a second entry of the same name could not be reached through it.
std::vector<TWorldClass> MakeTable() {
  // No object is made while the table is built: each entry only stores a factory, to be run later
  // by its user.
  return {
      // Labels, panels, bevels, splitters, progress bars, images.
      Component<TCustomLabel>(u"TCustomLabel"),
      Component<TNCLCustLabel>(u"TNCLCustLabel"),
      Component<TNCLLabel>(u"TNCLLabel"),
      Component<nx_nvcl::TNxLabel>(u"TNxLabel"),
      Component<TCustomPanel>(u"TCustomPanel"),
      Component<TNCLCustPanel>(u"TNCLCustPanel"),
      Component<TNCLPanel>(u"TNCLPanel"),
      Component<TNxPanel>(u"TNxPanel"),
      Component<TNxInfoGridPanel>(u"TNxInfoGridPanel"),
      Component<TNCLBevel>(u"TNCLBevel"),
      Component<TNxBevel>(u"TNxBevel"),
      Component<TNCLSplitter>(u"TNCLSplitter"),
      Component<TNCLProgressBar>(u"TNCLProgressBar"),
      Component<nx_widgets::TImage>(u"TImage"),
      Component<TNCLCustImage>(u"TNCLCustImage"),
      Component<TNCLImage>(u"TNCLImage"),
      // Buttons.
      Component<TCustomButton>(u"TCustomButton"),
      Component<TNCLCustButton>(u"TNCLCustButton"),
      Component<TNCLButton>(u"TNCLButton"),
      Component<TNxButton>(u"TNxButton"),
      Component<TNCLComboButton>(u"TNCLComboButton"),
      Component<TNxComboButton>(u"TNxComboButton"),
      Component<TVCLCustomSpeedButton>(u"TVCLCustomSpeedButton"),
      Component<TVCLSpeedButton>(u"TVCLSpeedButton"),
      Component<TNCLCustSpeedButton>(u"TNCLCustSpeedButton"),
      Component<TNCLSpeedButton>(u"TNCLSpeedButton"),
      Component<TNxSpeedButton>(u"TNxSpeedButton"),
      Component<TNCLToolBar>(u"TNCLToolBar"),
      Component<TNxToolBar>(u"TNxToolBar"),
      Component<TNCLControlBox>(u"TNCLControlBox"),
      Component<TNxControlBox>(u"TNxControlBox"),
      // Check boxes, radio and group boxes.
      Component<nx_widgets::TCustomCheckBox>(u"TCustomCheckBox"),
      Component<TNCLCustCheckBox>(u"TNCLCustCheckBox"),
      Component<TNCLCheckBox>(u"TNCLCheckBox"),
      Component<nx_nvcl::TNxCheckBox>(u"TNxCheckBox"),
      Component<nx_widgets::TCustomGroupBox>(u"TCustomGroupBox"),
      Component<TNCLCustGroupBox>(u"TNCLCustGroupBox"),
      Component<TNCLGroupBox>(u"TNCLGroupBox"),
      Component<nx_widgets::TCustomRadioGroup>(u"TCustomRadioGroup"),
      Component<TNCLRadioGroup>(u"TNCLRadioGroup"),
      Component<TNxRadioGroup>(u"TNxRadioGroup"),
      // Edits, memos, lists, combo boxes, trees, calendars.
      Component<nx_widgets::TCustomEdit>(u"TCustomEdit"),
      Component<nx_widgets::TCustomMaskEdit>(u"TCustomMaskEdit"),
      Component<TNCLCustEdit>(u"TNCLCustEdit"),
      Component<TNCLCustButtonedEdit>(u"TNCLCustButtonedEdit"),
      Component<TNCLEdit>(u"TNCLEdit"),
      Component<nx_nvcl::TNxEdit>(u"TNxEdit"),
      Component<TNCLCustComboEdit>(u"TNCLCustComboEdit"),
      Component<TNxCustComboEdit>(u"TNxCustComboEdit"),
      Component<TNxCustRollComboEdit>(u"TNxCustRollComboEdit"),
      Component<TNCLCustFileNameEdit>(u"TNCLCustFileNameEdit"),
      Component<TNCLDirectoryEdit>(u"TNCLDirectoryEdit"),
      Component<nx_nvcl::TNxDirectoryEdit>(u"TNxDirectoryEdit"),
      Component<nx_widgets::TCustomMemo>(u"TCustomMemo"),
      Component<TNCLCustMemo>(u"TNCLCustMemo"),
      Component<TNCLMemo>(u"TNCLMemo"),
      Component<TNxMemo>(u"TNxMemo"),
      Component<nx_widgets::TCustomListBox>(u"TCustomListBox"),
      Component<TNCLCustListBox>(u"TNCLCustListBox"),
      Component<TNCLListBox>(u"TNCLListBox"),
      Component<TNxListBox>(u"TNxListBox"),
      Component<TNxPopupRollListBox>(u"TNxPopupRollListBox"),
      Component<nx_widgets::TCustomComboBox>(u"TCustomComboBox"),
      Component<TNCLCustComboBox>(u"TNCLCustComboBox"),
      Component<TNCLComboBox>(u"TNCLComboBox"),
      Component<nx_nvcl::TNxComboBox>(u"TNxComboBox"),
      Component<TNCLTreeView>(u"TNCLTreeView"),
      Component<TNALVirtualStringTree>(u"TNALVirtualStringTree"),
      Component<TNxComponentTreeView>(u"TNxComponentTreeView"),
      Component<TNCLMonthCalendar>(u"TNCLMonthCalendar"),
      Component<TNCLPopupCalendar>(u"TNCLPopupCalendar"),
      Component<TNxSynEdit>(u"TNxSynEdit"),
      // Page controls.
      Component<TNCLPageControl>(u"TNCLPageControl"),
      Component<TNCLTabSheet>(u"TNCLTabSheet"),
      Component<nx_nvcl::TNxPageControl>(u"TNxPageControl"),
      Component<nx_nvcl::TNxTabSheet>(u"TNxTabSheet"),
      // Grids.
      Component<TNVclCustomDrawGrid>(u"TNVclCustomDrawGrid"),
      Component<TNVclDrawGrid>(u"TNVclDrawGrid"),
      Component<TNVclStringGrid>(u"TNVclStringGrid"),
      Component<TNCLStringGrid>(u"TNCLStringGrid"),
      Component<TNxStringGrid>(u"TNxStringGrid"),
      Component<TNVclDBGrid>(u"TNVclDBGrid"),
      Component<TNCLDBGrid>(u"TNCLDBGrid"),
      Component<TNxDBGrid>(u"TNxDBGrid"),
      Component<TNxDBNavigator>(u"TNxDBNavigator"),
      Component<TNxMultiGrid>(u"TNxMultiGrid"),
      Component<TNxMultiGridColumn>(u"TNxMultiGridColumn"),
      Component<TNxMultiGridBooleanColumn>(u"TNxMultiGridBooleanColumn"),
      Component<TNxMultiGridDateColumn>(u"TNxMultiGridDateColumn"),
      Component<TNxMultiGridNumericTimeColumn>(u"TNxMultiGridNumericTimeColumn"),
      Component<TNxMultiGridLookupColumn>(u"TNxMultiGridLookupColumn"),
      Component<TNxMultiGridRollColumn>(u"TNxMultiGridRollColumn"),
      Component<TNxMultiGridObjectRollColumn>(u"TNxMultiGridObjectRollColumn"),
      // Menus.
      Component<nx_widgets::TPopupMenu>(u"TPopupMenu"),
      Component<TNCLPopupMenu>(u"TNCLPopupMenu"),
      Component<TNxPopupMenu>(u"TNxPopupMenu"),
      Component<TNCLAutoBreakPopupMenu>(u"TNCLAutoBreakPopupMenu"),
      Component<nx_widgets::TMainMenu>(u"TMainMenu"),
      Component<TNCLMainMenu>(u"TNCLMainMenu"),
      Component<TNxMainMenu>(u"TNxMainMenu"),
      Component<nx_widgets::TMenuItem>(u"TMenuItem"),
      // Actions.
      Component<nx_widgets::TActionList>(u"TActionList"),
      Component<nx_widgets::TCustomAction>(u"TCustomAction"),
      Component<TNCLAction>(u"TNCLAction"),
      Component<TNCLCustCheckAction>(u"TNCLCustCheckAction"),
      Component<TNCLCustSeparatorAction>(u"TNCLCustSeparatorAction"),
      Component<TNCLCustMultiAction>(u"TNCLCustMultiAction"),
      Component<TNCLMultiAction>(u"TNCLMultiAction"),
      Component<TNxMultiAction>(u"TNxMultiAction"),
      Component<TNCLActionListController>(u"TNCLActionListController"),
      Component<TNxActionListController>(u"TNxActionListController"),
      // Data sources and data sets.
      Component<TDataSource>(u"TDataSource"),
      Component<TMtMemoryData>(u"TMtMemoryData"),
      Component<TNALMemoryDataset>(u"TNALMemoryDataset"),
      // Image lists.
      ImageList<nx_graphics::TImageList>(u"TImageList"),
      ImageList<TNCLImageList>(u"TNCLImageList"),
      // Styles: the source and its objects.
      Component<nx_styles::TSeStyleSource>(u"TSeStyleSource"),
      Component<nx_styles::TSeStyleObject>(u"TSeStyleObject"),
      Component<nx_styles::TSeActiveObject>(u"TSeActiveObject"),
      Component<nx_styles::TSeBitmapObject>(u"TSeBitmapObject"),
      Component<nx_styles::TSeActiveBitmap>(u"TSeActiveBitmap"),
      Component<nx_styles::TSeSystemButton>(u"TSeSystemButton"),
      Component<nx_styles::TSeButtonObject>(u"TSeButtonObject"),
      Component<nx_styles::TSeTextObject>(u"TSeTextObject"),
      Component<nx_styles::TSeLinkStyleObject>(u"TSeLinkStyleObject"),
      Component<nx_styles::TSeActiveStyleObject>(u"TSeActiveStyleObject"),
      Component<nx_styles::TSeColorButtonObject>(u"TSeColorButtonObject"),
      Component<nx_styles::TSeRollPanelObject>(u"TSeRollPanelObject"),
      // Forms and frames.
      Component<nx_widgets::TForm>(u"TForm"),
      Component<TNCLForm>(u"TNCLForm"),
      Component<TSiteContainerForm>(u"TSiteContainerForm"),
  };
}

}  // namespace

const std::vector<TWorldClass>& WorldClasses() {
  // A local static is built on the first call, so the table does not depend on the order in which
  // the globals of different units are initialised. It is const and lives until the program ends,
  // so references and pointers to its entries stay valid.
  static const std::vector<TWorldClass> table = MakeTable();
  return table;
}

void RegisterWorldClasses() {
  // The initialiser of the static does the work, so later calls return at once and a concurrent
  // first call waits for it to finish. If a factory throws, the static stays uninitialised and the
  // next call runs the whole pass again.
  static const bool registered = [] {
    // The style object kinds are registered before the loop, which creates style objects among the
    // others.
    nx_styles::RegisterStyleObjectKinds();
    // Each component is made without an owner, so nothing else would free it and it is freed right
    // here; the creation itself is what matters, for the registrations it sets off. Image-list
    // entries have no Create and are skipped.
    for (const TWorldClass& c : WorldClasses())
      if (c.Create) TObject::Free(c.Create(nullptr));
    // The value carries no result; the static merely needs something to be initialised with.
    return true;
  }();
  (void)registered;
}

// Searches from the front, comparing names one by one. The pointer returned points into the shared
// table, so the caller must not free it and may keep it.
const TWorldClass* FindWorldClass(StringView AName) {
  for (const TWorldClass& c : WorldClasses())
    if (AName == c.Name) return &c;
  return nullptr;
}

const std::vector<const char16_t*>& PublishedBaseClasses() {
  // These are names only, so a test that compares the registry with the table has to take them in
  // separately; FindWorldClass does not look here.
  static const std::vector<const char16_t*> names = {
      u"TBasicAction",     u"TButtonControl", u"TContainedAction", u"TCustomActionList",
      u"TNVclCustomGrid",  u"TNCLCustAction",
  };
  return names;
}

const std::vector<const char16_t*>& PublishedNonComponentClasses() {
  // Kept apart from the base classes because the reason for having no factory differs: these could
  // not be returned as a TComponent at all.
  static const std::vector<const char16_t*> names = {
      u"TFont", u"TseBitmapLink", u"TNxCustomDescriptor", u"TNxVersionStreamedDescriptor",
      u"TNxDataProtectionClassDescriptor",
  };
  return names;
}

const std::vector<const char16_t*>& WorldFieldNames() {
  // Same names in the same order as the definitions added in FillWorldDataSet. The two lists are
  // written separately, so a column added, renamed or moved in one has to be changed in the other
  // too.
  static const std::vector<const char16_t*> names = {u"ID", u"NAME", u"AMOUNT", u"DAY", u"FLAG", u"NOTE"};
  return names;
}

void FillWorldDataSet(TComponent& ADataSet, int ARows) {
  // The cast is to a reference, so a component that is not a TMtMemoryData throws std::bad_cast
  // here, before anything is changed.
  auto& table = dynamic_cast<TMtMemoryData&>(ADataSet);
  // The data set is closed and its old definitions are dropped before new ones are added, so that
  // a set filled before can be filled again; without the Clear a second call would define ID and
  // the other columns twice.
  table.Close();
  table.FieldDefs().Clear();
  // The order of these definitions matters, because the rows below are given as plain lists of
  // values without field names.
  table.FieldDefs().Add(u"ID", ftInteger);
  table.FieldDefs().Add(u"NAME", ftWideString, 20);
  table.FieldDefs().Add(u"AMOUNT", ftFloat);
  table.FieldDefs().Add(u"DAY", ftDate);
  table.FieldDefs().Add(u"FLAG", ftBoolean);
  table.FieldDefs().Add(u"NOTE", ftWideMemo);
  // Opened only once the definitions are complete, and before the loop, since records can be
  // appended only to an open data set.
  table.Open();
  // Rows count from 1 and each value follows from the row number, so a test can work out what to
  // expect: row 1 holds 1, "Row 1", 1.5, day 45001, False, "Note 1", and row 2 holds 2, "Row 2",
  // 3.0, day 45002, True, "Note 2". FLAG is thus true on even rows and DAY moves on by one day a
  // row. With ARows zero or negative the loop does not run and the set stays open without new
  // rows.
  for (int i = 1; i <= ARows; ++i)
    table.AppendRecord({Variant(i), Variant(Format(u"Row %d", {i})), Variant(i * 1.5), Variant(TDateTime(45000 + i)),
                        Variant(i % 2 == 0), Variant(Format(u"Note %d", {i}))});
  // Appending leaves the cursor on the last row added, so it is moved back to the start for the
  // caller.
  table.First();
}

}  // namespace widget_world
