// The companions of the data grid around its title row and its data binding: the cell
// painter's sort properties, the sorter manager, the typed string list, the grid's data
// link and the utility image list of sort arrows.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"
#include "nx/nvcl/dialogs/iOrderByDialog.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/graphics/Graphics.h"

#include <mutex>

namespace nx_nvcl {

// Builds the title row's popup menu and carries out its commands, draws the sort marks, and keeps
// the selection and caches in step with the dataset. A right place to start is Show: it finds the
// column under the point, RebuildMenus fills the menu from the columns manager's layouts and the
// sorter, and Popup opens it. Sort commands gather fields and directions in a sort crate and hand
// it to the sorter that the dataset supports. The arrow images live in one shared list, which
// InitImages must create before Images gives anything but null, and which is refilled when the
// system colours change.
const TGUID IID_NxKeepSelectedRowsOnRefresh = INxPagingDataSet::IID;

const char16_t* const SNxTitleMenuHideColumn = u"Skryť tento stĺpec";
const char16_t* const SNxTitleMenuColumnViews = u"Zobrazenie stĺpcov";
const char16_t* const SNxTitleMenuColumnEditor = u"Editor stĺpcov";
const char16_t* const SNxTitleMenuSortAscending = u"Triediť vzostupne";
const char16_t* const SNxTitleMenuSortDescending = u"Triediť zostupne";
const char16_t* const SNxTitleMenuSetSorting = u"Nastaviť triedenie";
const char16_t* const SNxTitleMenuGlobal = u"(globálna)";
const char16_t* const SNxTitleMenuDefault = u"(východiskové)";

// ---- the title menu

namespace {
// Marks the items of the close, factory, unsaved and volatile layouts. Items of listed layouts
// carry 1 for a global layout and 0 for another.
constexpr NativeInt kNxTitleMenuOtherTag = 255;
constexpr const char16_t* kNxTitleMenuLayoutEnd = u" ..";

// Throws instead of returning null, so a title menu cannot be constructed without a grid and its
// methods use fGrid unchecked.
TNxDBGrid* NxTitleMenuGrid(TComponent* AOwner) {
  auto* grid = dynamic_cast<TNxDBGrid*>(AOwner);
  if (!grid) throw EInvalidCast(u"Invalid class typecast");
  return grid;
}

}  // namespace

TNxDBGrid::TNxTitleMenu::TNxTitleMenu(TComponent* AOwner) : TNxPopupMenu(AOwner), fGrid(NxTitleMenuGrid(AOwner)) {}

TNxDBGrid::TNxTitleMenu& TNxDBGrid::TitleMenu() {
  if (!fTitleMenu) {
    // The grid is passed as owner, and the constructor needs it to be a TNxDBGrid. The context is
    // set once, right after creation.
    fTitleMenu = new TNxTitleMenu(this);
    fTitleMenu->InitContext(CFxCmplUlvex::FindContext(nullptr, {this, DataSource()}));
  }
  return *fTitleMenu;
}

// Fills a foreign menu with copies of the column views submenu. The parent's former items are
// removed and freed first, so it ends up empty when the submenu does not exist, as with a manager
// that does not support editing.
void TNxDBGrid::AddTitleMenuColumnItems(nx_widgets::TMenuItem* AParentMenu) {
  if (!AParentMenu) return;
  while (AParentMenu->Count() > 0) {
    nx_widgets::TMenuItem* item = AParentMenu->Items(AParentMenu->Count() - 1);
    // Taken from the end, so the indexes of the remaining items do not shift. Delete takes the
    // item out of the menu, and the item is then freed by hand.
    AParentMenu->Delete(AParentMenu->Count() - 1);
    delete item;
  }
  TNxTitleMenu& menu = TitleMenu();
  // The menu is rebuilt so that the copies show the present layouts and check marks; the submenu
  // is then found by its caption.
  menu.RebuildMenus(false);
  nx_widgets::TMenuItem* views = menu.Items()->Find(SNxTitleMenuColumnViews);
  if (!views) return;
  for (int i = 0; i < views->Count(); ++i) {
    nx_widgets::TMenuItem* source = views->Items(i);
    auto* copy = new nx_widgets::TMenuItem(nullptr);
    copy->SetCaption(source->Caption());
    copy->SetHint(source->Hint());
    // The copied handler still works on the title menu and its grid, so the copies must not be
    // clicked after these are gone.
    copy->OnClick = source->OnClick;
    copy->SetChecked(source->Checked());
    AParentMenu->Add(copy);
  }
}

TIntfPtr<INRLDataSetSort> TNxDBGrid::TNxTitleMenu::GetSorter() { return fGrid->SorterManager().GetSorter(); }

// The item is created without an owner and handed to AParent, at whose end it is placed. The order
// of calls is therefore the order in the menu.
nx_widgets::TMenuItem* TNxDBGrid::TNxTitleMenu::NewItem(nx_widgets::TMenuItem* AParent, const String& ACaption,
                                                      NativeInt ATag, nx_widgets::TNotifyEvent AOnClick) {
  auto* item = new nx_widgets::TMenuItem(nullptr);
  item->SetCaption(ACaption);
  item->SetTag(ATag);
  item->OnClick = std::move(AOnClick);
  AParent->Add(item);
  return item;
}

// Layouts are matched by name, and with ACheckGlobal also by scope, so a global and a local layout
// of the same name are not both checked. Without an active layout nothing matches.
bool TNxDBGrid::TNxTitleMenu::IsActiveLayout(const TIntfPtr<INxGridLayout>& ALayout, bool AGlobalMustBe,
                                            bool ACheckGlobal) {
  auto active = fGrid->ColumnsMgr()->GetActiveLayout();
  if (!active || !ALayout) return false;
  if (active->GetName() != ALayout->GetName()) return false;
  return !ACheckGlobal || active->GetGlobal() == AGlobalMustBe;
}

// Takes screen coordinates. The column is looked up before the rebuild, which depends on it; a
// point outside the titles leaves it null and so drops the commands that need a column.
void TNxDBGrid::TNxTitleMenu::Show(int AX, int AY, bool AColIsFixed) {
  fCurrentCol = nullptr;
  const TPoint origin = nx_widgets::ClientToScreen(*fGrid, TPoint{0, 0});
  // With the grid's corner at (100, 200) on the screen, a click at (150, 210) becomes (50, 10) in
  // the grid.
  const TPoint client{AX - origin.X, AY - origin.Y};
  const TGridCoord cell = fGrid->MouseCoord(client.X, client.Y);
  if (cell.X >= fGrid->IndicatorOffset() && cell.Y >= 0 && cell.Y < fGrid->TitleOffset()) {
    // The indicator column is not a data column: with an offset of 1, cell.X 3 is column 2.
    const int index = cell.X - fGrid->IndicatorOffset();
    if (index < fGrid->Columns().Count()) fCurrentCol = fGrid->Columns().GetColumn(index);
  }
  RebuildMenus(AColIsFixed);
  Popup(AX, AY);
}

void TNxDBGrid::TNxTitleMenu::Popup(int AX, int AY) {
  // The handler gets the finished menu and may still change it, which is why the items are counted
  // after it. An empty menu is not opened.
  if (fGrid->AfterRebuildTitleMenu) fGrid->AfterRebuildTitleMenu(this, fCurrentCol);
  if (Items()->Count() > 0) TNxPopupMenu::Popup(AX, AY);
}

// Clears the menu and builds it anew from the current state. The layout commands come first, then
// the sorting ones, which need a sorter, a column that is not fixed and a field name.
void TNxDBGrid::TNxTitleMenu::RebuildMenus(bool AColIsFixed) {
  nx_widgets::TMenuItem* root = Items();
  root->Clear();
  TIntfPtr<INxGridManager> manager = fGrid->ColumnsMgr();
  const bool dummy = manager->IsDummy();
  auto useLayout = [](const TIntfPtr<INxGridLayout>& ALayout) {
    // The layout is captured by value, so the item holds its own reference to it until the item is
    // gone.
    return [ALayout](TObject*) {
      if (ALayout) ALayout->Use();
    };
  };
  auto closeItem = [&](nx_widgets::TMenuItem* AParent) {
    auto layout = manager->GetCloseLayout();
    if (dummy || !layout) return;
    auto* item = NewItem(AParent, layout->GetName() + kNxTitleMenuLayoutEnd, kNxTitleMenuOtherTag, useLayout(layout));
    item->SetGroupIndex(255);
    item->SetRadioItem(true);
    item->SetChecked(IsActiveLayout(layout, layout->GetGlobal(), true));
  };
  auto factoryItem = [&](nx_widgets::TMenuItem* AParent) {
    auto layout = manager->GetFactoryLayout();
    if (dummy || !layout) return;
    auto* item = NewItem(AParent, layout->GetName() + kNxTitleMenuLayoutEnd, kNxTitleMenuOtherTag, useLayout(layout));
    item->SetGroupIndex(255);
    item->SetChecked(IsActiveLayout(layout, layout->GetGlobal(), true));
  };
  // Without editing there is no submenu: the close and factory layouts stand directly in the root,
  // and hiding, listed layouts and the editor are left out.
  if (!manager->GetSupportsEdit() || fGrid->HasDBOption(dgDisableColumnEditing)) {
    closeItem(root);
    factoryItem(root);
  } else {
    if (!AColIsFixed && fCurrentCol && !fCurrentCol->IsFixed()) {
      int visible = 0;
      for (int i = 0; i < fGrid->Columns().Count(); ++i) {
        TNxColumn* c = fGrid->Columns().GetColumn(i);
        if (!c->IsFixed() && c->Visible() && c->Width() > 0) ++visible;
      }
      // Hiding is offered while at least two columns that are not fixed are in view, so this
      // command cannot take away the last one. Columns of zero width do not count.
      if (visible > 1) NewItem(root, SNxTitleMenuHideColumn, 0, [this](TObject*) { HideColumnClick(); });
    }
    nx_widgets::TMenuItem* views = NewItem(root, SNxTitleMenuColumnViews, 0, nullptr);
    if (auto layouts = manager->GetLayouts()) {
      for (Integer i = 0; i < layouts->GetCount(); ++i) {
        auto layout = layouts->GetItem(i);
        if (!layout) continue;
        String caption = layout->GetName();
        if (layout->GetGlobal()) caption += String(u" ") + SNxTitleMenuGlobal;
        // The marks add up: a global default layout named A reads "A (globálna) (východiskové)
        // ..".
        if (layout->GetIsDefault()) caption += String(u" ") + SNxTitleMenuDefault;
        caption += kNxTitleMenuLayoutEnd;
        // The item stands for its layout by name and scope, never by what its caption shows:
        // a name may itself hold the marks or an ampersand.
        nx_widgets::TMenuItem* item =
            NewItem(views, caption, layout->GetGlobal() ? 1 : 0,
                    [this, name = layout->GetName(), global = layout->GetGlobal()](TObject*) {
                      UseListedLayout(false, name, global);
                    });
        item->SetChecked(IsActiveLayout(layout, layout->GetGlobal(), true));
      }
    }
    closeItem(views);
    if (auto unsaved = manager->GetUnsavedColumnsLayout()) {
      auto* item = NewItem(views, unsaved->GetName() + kNxTitleMenuLayoutEnd, kNxTitleMenuOtherTag, useLayout(unsaved));
      item->SetGroupIndex(255);
      // An unsaved layout with no columns is shown but cannot be chosen.
      item->SetEnabled(unsaved->GetCount() > 0);
      item->SetChecked(IsActiveLayout(unsaved, unsaved->GetGlobal(), true));
    }
    factoryItem(views);
    NewItem(views, u"-", 0, nullptr);
    NewItem(views, SNxTitleMenuColumnEditor, 0, [this](TObject*) { fGrid->ColumnsMgr()->EditDialog(); });
    if (auto volatiles = manager->GetVolatileLayouts(); volatiles && volatiles->GetCount() > 0) {
      NewItem(views, u"-", 0, nullptr);
      for (Integer i = 0; i < volatiles->GetCount(); ++i) {
        auto layout = volatiles->GetItem(i);
        if (!layout) continue;
        nx_widgets::TMenuItem* item =
            NewItem(views, layout->GetName() + kNxTitleMenuLayoutEnd, kNxTitleMenuOtherTag,
                    [this, name = layout->GetName()](TObject*) { UseListedLayout(true, name, false); });
        item->SetGroupIndex(255);
        item->SetChecked(IsActiveLayout(layout, false, true));
      }
    }
  }
  NewItem(root, u"-", 0, nullptr);
  auto sorter = GetSorter();
  // Leaves before any use of the sorter or the column, either of which may be null here.
  if (AColIsFixed || !sorter || !fCurrentCol || fCurrentCol->IsFixed()) return;
  const String field = TNxSorterManager::GetFieldFromColumn(fCurrentCol);
  if (field.empty() || fGrid->HasDBOption(dgDisableSorting)) return;
  if (sorter->CanSortField(field)) {
    NewItem(root, SNxTitleMenuSortAscending, 0, [this](TObject*) { SortClick(dssAscending); });
    NewItem(root, SNxTitleMenuSortDescending, 0, [this](TObject*) { SortClick(dssDescending); });
  }
  // The dialog for several fields depends on the dataset: dynamic SQL goes first, and a memory
  // dataset gets its own dialog if the grid allows it. Other datasets have the two plain
  // directions at most.
  TDataSet* data = fGrid->DataLink().DataSet();
  auto* dynData = dynamic_cast<TNxDynSQLCompactDataSet*>(data);
  if (dynData && dynData->DynSQL()) {
    NewItem(root, u"-", 0, nullptr);
    NewItem(root, SNxTitleMenuSetSorting, 0, [this](TObject*) { DynSQLSortingClick(); });
  } else if (dynamic_cast<TNxMemoryDataset*>(data) && fGrid->ShowMemorySortingMenu()) {
    NewItem(root, u"-", 0, nullptr);
    NewItem(root, SNxTitleMenuSetSorting, 0, [this](TObject*) { MemorySortingClick(); });
  }
}

void TNxDBGrid::TNxTitleMenu::HideColumnClick() {
  if (fCurrentCol) fCurrentCol->SetVisible(false);
}

// Finds the layout again at the time of the click, in the list it came from. A layout removed
// since the menu was built is not found, and nothing happens.
void TNxDBGrid::TNxTitleMenu::UseListedLayout(bool AVolatile, const String& AName, bool AGlobal) {
  TIntfPtr<INxGridManager> manager = fGrid->ColumnsMgr();
  auto layouts = AVolatile ? manager->GetVolatileLayouts() : manager->GetLayouts();
  if (!layouts) return;
  const Integer index = layouts->IndexOf(AName, AGlobal);
  if (index != -1) layouts->GetItem(index)->Use();
}

void TNxDBGrid::TNxTitleMenu::SortClick(TNRLDatasetSorting ADirection) {
  // The sort items are added for a known column, so a null one here is a broken assumption and not
  // a case to pass over.
  if (!fCurrentCol) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  // The crate holds just this one field, so the command asks for a sort by it alone.
  crate->Add(TNxSorterManager::GetFieldFromColumn(fCurrentCol), ADirection, String());
  GetSorter()->SortData(crate);
}

void TNxDBGrid::TNxTitleMenu::DynSQLSortingClick() {
  auto* data = dynamic_cast<TNxDynSQLCompactDataSet*>(fGrid->DataLink().DataSet());
  TIntfPtr<INxDynamicSQL> sql = data ? data->DynSQL() : nullptr;
  // The dataset may have changed since the menu was built, so the dynamic SQL is fetched and
  // tested again.
  if (!sql) return;
  // The parent form is searched for when the grid has a parent; otherwise the dialog gets null.
  nx_widgets::TCustomForm* form = fGrid->Parent() ? NCLDialog::GetParentForm(fGrid) : nullptr;
  if (!CFxOrderByDialog::Execute(sql, form, fGrid->Parent(), nullptr, u"MAIN")) return;
  // The dialog left the chosen order in the dynamic SQL.
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  sql->FillSortCrate(crate);
  if (auto sorter = GetSorter()) sorter->SortData(crate);
}

void TNxDBGrid::TNxTitleMenu::MemorySortingClick() {
  auto sorter = GetSorter();
  TStringList all;
  // The image column stands first and cannot be sorted by, so the list begins after it.
  const int first = !fGrid->ImageFieldName().empty() && fGrid->Images() ? 1 : 0;
  for (int i = first; i < fGrid->Columns().Count(); ++i) {
    TColumn* column = fGrid->Columns().Items(i);
    if (sorter->CanSortField(column->FieldName()))
      all.Add(column->FieldName() + u"=" + column->Title().Caption());
  }
  String sorted;
  bool descending = false;
  for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
    auto item = sorter->GetSortingItems(i);
    sorted += item->GetName() + u";";
    // The dialog takes one direction for all fields, and the last sort item decides it: A
    // descending and B ascending give "A;B" with descending false.
    descending = item->GetSortingType() == dssDescending;
  }
  // Takes off the last semicolon, so that "A;B;" becomes "A;B".
  if (!sorted.empty()) sorted.pop_back();
  if (!CFxOrderByDialog::ExecuteMemoryDialog(fContext, sorted, descending, &all, fGrid)) return;
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  TStringList parts;
  ZUDString::Split(sorted, u";", &parts);
  // Empty parts, as from "A;;B", are skipped. Each remaining field gets the one direction the
  // dialog returned.
  for (Integer i = 0; i < parts.Count(); ++i)
    if (!Trim(parts.Get(i)).empty()) crate->Add(parts.Get(i), descending ? dssDescending : dssAscending, String());
  sorter->SortData(crate);
}

// ---- the cell painter

void TNxDBGrid::TNxCell::GetSortProperties(TColumn* ADrawColumn, bool ADown, bool& AShowSortMarker,
                                            TNxSortState& ASortState, TSortMarker& ASortMarker, TField* AField,
                                            TGridDrawState& AState, int ACol, int ARow) {
  auto* grid = static_cast<TNxDBGrid*>(Grid());
  ASortMarker = TSortMarker::smNA;
  // A sort mark belongs to a fixed cell in the title rows that is not in the fixed columns on the
  // left.
  AShowSortMarker = (AState & gdFixed) && ARow < FixedRows() && ACol >= FixedCols();
  if (AShowSortMarker && TitleButtons() && !grid->HasDBOption(dgDisableSorting) && ADrawColumn) {
    TCanvas* canvas = Canvas();
    // Without a canvas the handlers get a scratch font and no colour, so the marker can be worked
    // out without drawing.
    TFont scratch;
    TFont& font = canvas ? canvas->Font : scratch;
    TColor background = canvas ? canvas->Brush.Color : nx_graphics::clNone;
    grid->GetBtnParams(ADrawColumn, font, background, ASortMarker, ADown);
    if (AField) DoGetBtnParams(AField, background, ASortMarker, ADown);
    // The handlers work on a copy of the background colour, which has to be put back on the brush
    // to show.
    if (canvas) canvas->Brush.Color = background;
  }
  // Being a title cell is not enough: if no handler chose a marker, the cell is drawn without one.
  AShowSortMarker = AShowSortMarker && ASortMarker != TSortMarker::smNA;
  if (AShowSortMarker)
    AState |= gdSortMarker;
  else
    ASortMarker = TSortMarker::smNA;
  switch (ASortMarker) {
    case TSortMarker::smDown: ASortState = sstNxDown; break;
    case TSortMarker::smUp: ASortState = sstNxUp; break;
    default: ASortState = sstNxNone; break;
  }
}

// ---- the sorter manager

TIntfPtr<INRLDataSetSort> TNxDBGrid::TNxSorterManager::GetSorter() {
  TDataSource* source = fGrid->DataSource();
  TDataSet* ds = source ? source->DataSet() : nullptr;
  return ds ? SupportsObject<INRLDataSetSort>(ds) : nullptr;
}

// A column's own field name comes first. A column without one can still be sorted through its
// active extender, and an empty result means that it has no field to sort by.
String TNxDBGrid::TNxSorterManager::GetFieldFromColumn(TColumn* AColumn) {
  if (!AColumn) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  if (!AColumn->FieldName().empty()) return AColumn->FieldName();
  if (auto* column = dynamic_cast<TNxColumn*>(AColumn))
    if (column->ColExtender().GetActive()) return column->ColExtender().GetProperDBMeaning();
  return String();
}

TNxDBGrid::TNxSorterManager& TNxDBGrid::SorterManager() {
  if (!fSorterManager) fSorterManager = std::make_unique<TNxSorterManager>(this);
  return *fSorterManager;
}

// ---- the typed string list

void TNxDBGrid::TNxTypedStringList::Sort() {
  const TNxKeyDataType type = fDataType;
  // Strings are compared as keys of the list's data type and not by plain text order. The type is
  // captured by value for the comparison.
  CustomSort([type](TStringList* AList, Integer AIndex1, Integer AIndex2) -> Integer {
    return CfxBusinessKey::Compare(type, AList->Get(AIndex1), AList->Get(AIndex2));
  });
}

// ---- the data link

namespace {
// A search key being entered counts as editing too, so the refreshes below wait until it is done.
bool NxDBGridLinkEditing(TDataSet* ADataSet) {
  const TDataSetState state = ADataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}
}  // namespace

TNxDBGridDataLink::TNxDBGridDataLink(TNxDBGrid* AGrid) : TGridDataLink(AGrid), fNxGrid(AGrid) {}

// Refreshes the selected rows after the dataset changed, without reporting it as a change of the
// selection. Nothing is done while a record is being edited or when no rows are selected.
void TNxDBGridDataLink::DataSetChanged() {
  TGridDataLink::DataSetChanged();
  TDataSet* ds = DataSet();
  TNxDBGrid* grid = fNxGrid;
  if (!ds || !grid || NxDBGridLinkEditing(ds) || grid->SelectedRows().Count() == 0) return;
  // The handler is taken off the grid for the time of the refresh, so that the refresh cannot call
  // it. It must be put back on both ways out, or the grid would stop reporting selection changes.
  TNxDbGridAfterSelectionChangedEvent handler = std::move(grid->AfterSelectionChanged);
  grid->AfterSelectionChanged = nullptr;
  try {
    // The selection over a paging dataset is left as it is.
    if (!SupportsObject<INxPagingDataSet>(ds)) grid->SelectedRows().Refresh();
  } catch (...) {
    grid->AfterSelectionChanged = std::move(handler);
    throw;
  }
  grid->AfterSelectionChanged = std::move(handler);
}

void TNxDBGridDataLink::EditingChanged() {
  TGridDataLink::EditingChanged();
  TDataSet* ds = DataSet();
  TNxDBGrid* grid = fNxGrid;
  // Runs when the dataset has left editing, after a post or a cancel alike, since the values
  // cached for the current row may no longer hold.
  if (ds && grid && !NxDBGridLinkEditing(ds)) grid->Columns().ClearCacheOnCurrentRow();
}

void TNxDBGridDataLink::FocusControl(TField** AField) {
  // A request to focus a control is followed while the link has modified data; otherwise it is
  // dropped and AField stays untouched.
  if (IsModified()) TGridDataLink::FocusControl(AField);
}

// ---- the utility images

namespace {

// One list serves all grids. The lock is held while the list is created, refilled or released.
struct TNxUtilityImagesState {
  std::mutex Lock;
  std::unique_ptr<nx_graphics::TImageList> Images;
};
TNxUtilityImagesState& NxUtilityImages() {
  static TNxUtilityImagesState state;
  return state;
}

constexpr const char16_t* kNxSortArrowsResource = u"THEME_SORTARROWS";

// Loads the strip, recolours it and cuts it into square images. The strip must be one row of
// squares as wide as it is high; the caller holds the lock.
void NxUtilityImagesFill(nx_graphics::TImageList& AList) {
  nx_graphics::TBitmap bitmap;
  bitmap.LoadFromResourceName(0, kNxSortArrowsResource);
  nx_graphics::TSurface& strip = bitmap.Surface();
  // The height is the divisor for the image count below, so an empty bitmap must stop here.
  if (strip.Height() < 1) AssertFailed(u"Internal image \"THEME_SORTARROWS\" is missing or corrupt.", "uNxDBGrid", 0);
  // The strip's four colours become the system colours of the buttons.
  const struct {
    TColor From, To;
  } remap[] = {{nx_graphics::clWhite, nx_graphics::clWindow},
               {nx_graphics::clSilver, nx_graphics::clBtnFace},
               {nx_graphics::clGray, nx_graphics::clBtnShadow},
               {nx_graphics::clBlack, nx_graphics::clBtnText}};
  for (int y = 0; y < strip.Height(); ++y)
    for (int x = 0; x < strip.Width(); ++x) {
      // The colour is read once for each pixel and the first match ends the search, so a colour
      // that was just put in is not mapped a second time.
      const TColor c = nx_graphics::PixelToColor(strip.Pixel(x, y));
      for (const auto& m : remap)
        if (c == m.From) {
          strip.SetPixel(x, y, nx_graphics::ColorToPixel(nx_graphics::ColorToRGB(m.To)));
          break;
        }
    }
  AList.Clear();
  const int side = strip.Height();
  AList = nx_graphics::TImageList(side, side);
  // The built-in strip is 144 by 16 pixels, which gives 9 images of 16 by 16. A remainder narrower
  // than one square is ignored.
  const int count = strip.Width() / side;
  // Read after the recolouring, so it matches the pixels as they now are. The top left pixel of
  // the strip must therefore be background.
  const TColor transparent = nx_graphics::PixelToColor(strip.Pixel(0, 0));
  for (int i = 0; i < count; ++i) {
    nx_graphics::TSurface image(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) image.SetPixel(x, y, strip.Pixel(i * side + x, y));
    AList.AddMasked(image, transparent);
  }
}

}  // namespace

// Draws the strip in the four colours that NxUtilityImagesFill replaces; another colour would stay
// as it is in every colour scheme. The position of an image in the strip becomes its index in the
// list.
nx_graphics::TSurface NxDBGridSortArrowsStrip() {
  using namespace nx_graphics;
  constexpr int kSide = 16;
  TSurface strip(9 * kSide, kSide, ColorToPixel(clWhite));
  auto set = [&](int AImage, int AX, int AY, TColor AColor) { strip.SetPixel(AImage * kSide + AX, AY, ColorToPixel(AColor)); };
  // A triangle 9 wide and 5 high pointing up (AUp) or down, with a one-pixel shade on its
  // right edge.
  auto arrow = [&](int AImage, bool AUp, TColor AInk, TColor AShade) {
    for (int i = 0; i < 5; ++i) {
      // The point is at i = 0 and the base at i = 4: upwards the rows run from 5 to 9, downwards
      // from 10 to 6, with widths of 1, 3, 5, 7 and 9.
      const int y = AUp ? 5 + i : 10 - i;
      for (int x = 7 - i; x <= 7 + i; ++x) set(AImage, x, y, AInk);
      set(AImage, 8 + i, y, AShade);
    }
  };
  arrow(0, true, clBlack, clGray);     // ascending
  arrow(1, false, clBlack, clGray);    // descending
  arrow(2, true, clGray, clSilver);    // ascending, inactive
  arrow(3, false, clGray, clSilver);   // descending, inactive
  arrow(4, true, clBlack, clBlack);    // ascending, pressed
  arrow(5, false, clBlack, clBlack);   // descending, pressed
  // 6: not sorted, a small square outline.
  for (int i = 5; i <= 10; ++i) {
    set(6, i, 5, clGray);
    set(6, i, 10, clGray);
    set(6, 5, i, clGray);
    set(6, 10, i, clGray);
  }
  // 7 and 8: both directions, one above the other, active and inactive.
  for (int k = 0; k < 2; ++k) {
    // Each half is 4 rows high with widths of 2, 4, 6 and 8. The upper one fills rows 3 to 6, the
    // lower one mirrors it in rows 12 to 9.
    const TColor ink = k == 0 ? clBlack : clGray;
    for (int i = 0; i < 4; ++i)
      for (int x = 7 - i; x <= 8 + i; ++x) {
        set(7 + k, x, 3 + i, ink);
        set(7 + k, x, 12 - i, ink);
      }
  }
  return strip;
}

void CFxUtilityImages::InitImages() {
  // The drawn strip is registered if no resource of that name exists, so a bitmap supplied by the
  // application takes its place.
  if (!nx_graphics::BitmapResourceExists(kNxSortArrowsResource))
    nx_graphics::RegisterBitmapResource(kNxSortArrowsResource, [] { return NxDBGridSortArrowsStrip(); });
  TNxUtilityImagesState& state = NxUtilityImages();
  std::lock_guard<std::mutex> lock(state.Lock);
  state.Images = std::make_unique<nx_graphics::TImageList>(16, 16);
  NxUtilityImagesFill(*state.Images);
}

void CFxUtilityImages::ReloadImages() {
  TNxUtilityImagesState& state = NxUtilityImages();
  std::lock_guard<std::mutex> lock(state.Lock);
  // Refills the existing list object, so pointers taken from Images stay valid. Before InitImages
  // there is nothing to reload.
  if (state.Images) NxUtilityImagesFill(*state.Images);
}

void CFxUtilityImages::DoneImages() {
  TNxUtilityImagesState& state = NxUtilityImages();
  std::lock_guard<std::mutex> lock(state.Lock);
  // Frees the list, so pointers taken from Images before this must no longer be used.
  state.Images.reset();
}

// Null before InitImages and after DoneImages. The list stays owned by the shared state, and the
// caller must not delete it.
nx_graphics::TImageList* CFxUtilityImages::Images() { return NxUtilityImages().Images.get(); }

}  // namespace nx_nvcl
