// The data grid's columns: titles, columns, the collection and its stream.
#include "nx/nvcl/grids/uVclDBGrids.h"

#include "platform/data/DBFields.h"
#include "platform/files/Files.h"
#include "platform/classes/Streams.h"

#include <algorithm>
#include <climits>

namespace nx_nvcl {

using nx_graphics::clBtnFace;
using nx_graphics::clNone;
using nx_graphics::clWindow;

// ---- TColumnTitle

TColumnTitle::TColumnTitle(TColumn* AColumn) : fColumn(AColumn) { fFont = DefaultFont(); }

TColor TColumnTitle::DefaultColor() const {
  TNVclCustomDBGrid* grid = fColumn->Grid();
  return grid ? grid->FixedColor() : clBtnFace;
}

// The grid's title font, or the font of the column itself while it belongs to no grid.
TFont TColumnTitle::DefaultFont() const {
  TNVclCustomDBGrid* grid = fColumn->Grid();
  return grid ? grid->TitleFont() : fColumn->Font();
}

String TColumnTitle::DefaultCaption() const {
  if (TField* field = fColumn->Field()) return field->DisplayName();
  return fColumn->FieldName();
}

// The assigned bits of a title are kept in its column. Without the bit the default is worked out
// at each read, so a later change of the field's alignment shows through; with it the title's own
// value holds.
TAlignment TColumnTitle::Alignment() const {
  return (fColumn->fAssignedValues & cvTitleAlignment) ? fAlignment : DefaultAlignment();
}

// Setting a value equal to the current default still marks it as assigned: the early exit needs
// the bit and an equal value. From then on the title stops following the default.
void TColumnTitle::SetAlignment(TAlignment AValue) {
  if ((fColumn->fAssignedValues & cvTitleAlignment) && AValue == fAlignment) return;
  fAlignment = AValue;
  fColumn->fAssignedValues |= cvTitleAlignment;
  fColumn->Changed(false);
}

String TColumnTitle::Caption() const {
  return (fColumn->fAssignedValues & cvTitleCaption) ? fCaption : DefaultCaption();
}

// A column that is not stored keeps no caption of its own. The text becomes the display label of
// its field, from where DefaultCaption can read it back; without an active link or a field it is
// dropped.
void TColumnTitle::SetCaption(const String& AValue) {
  if (!fColumn->Stored()) {
    TNVclCustomDBGrid* grid = fColumn->Grid();
    if (grid && grid->DataLink().Active())
      if (TField* field = fColumn->Field()) field->SetDisplayLabel(AValue);
    return;
  }
  if ((fColumn->fAssignedValues & cvTitleCaption) && AValue == fCaption) return;
  fCaption = AValue;
  fColumn->fAssignedValues |= cvTitleCaption;
  fColumn->Changed(false);
}

TColor TColumnTitle::Color() const { return (fColumn->fAssignedValues & cvTitleColor) ? fColor : DefaultColor(); }

void TColumnTitle::SetColor(TColor AValue) {
  if ((fColumn->fAssignedValues & cvTitleColor) && AValue == fColor) return;
  fColor = AValue;
  fColumn->fAssignedValues |= cvTitleColor;
  fColumn->Changed(false);
}

// fFont doubles as a cache of the default font and is brought up to date at each read, because a
// reference has to be returned. The reference can therefore show another font after a later call.
const TFont& TColumnTitle::Font() const {
  if (!(fColumn->fAssignedValues & cvTitleFont)) {
    const TFont def = DefaultFont();
    if (!(def == fFont)) fFont = def;  // copied quietly: the default is followed, not assigned
  }
  return fFont;
}

void TColumnTitle::SetFont(const TFont& AValue) {
  fFont = AValue;
  fColumn->fAssignedValues |= cvTitleFont;
  // The whole layout is renewed and not just this column, as the title font bears on more than one
  // cell.
  fColumn->Changed(true);
}

// Copies only what the source has assigned and goes through the setters. Attributes the source
// merely follows are left as they are here, so a full copy needs RestoreDefaults first, as
// TColumn::Assign does.
void TColumnTitle::Assign(const TColumnTitle& ASource) {
  const TColumnValues v = ASource.fColumn->fAssignedValues;
  if (v & cvTitleAlignment) SetAlignment(ASource.Alignment());
  if (v & cvTitleColor) SetColor(ASource.Color());
  if (v & cvTitleCaption) SetCaption(ASource.Caption());
  if (v & cvTitleFont) SetFont(ASource.Font());
}

// An assigned font is left alone. fIsFontScaled ends up true only when the font was taken from the
// default here.
void TColumnTitle::RefreshDefaultFont() {
  fIsFontScaled = false;
  if (fColumn->fAssignedValues & cvTitleFont) return;
  fFont = DefaultFont();
  fIsFontScaled = true;
}

void TColumnTitle::RestoreDefaults() {
  // Read before the bits are cleared: only the loss of an assigned font asks for a new layout, the
  // other attributes for an update of this column.
  const bool fontAssigned = (fColumn->fAssignedValues & cvTitleFont) != 0;
  // The font bit has to be gone before RefreshDefaultFont runs, which returns early while it is
  // set.
  fColumn->fAssignedValues &= ~TColumnValues(cvTitleColor | cvTitleCaption | cvTitleAlignment | cvTitleFont);
  fCaption.clear();
  RefreshDefaultFont();
  fColumn->Changed(fontAssigned);
}

// ---- TColumn

TColumn::TColumn(TDBGridColumns* ACollection) : fCollection(ACollection) {
  // Without a grid DefaultFont returns fFont itself, so the column then keeps the font it was made
  // with.
  fFont = DefaultFont();
  fImeMode = imDontCare;
  // Made after fFont is set, because the title's constructor reads the column's font when there is
  // no grid.
  fTitle = std::make_unique<TColumnTitle>(this);
}

// The grid is told while the column still exists, and the notifications asked for in its name are
// withdrawn, so that neither the field nor the menu goes on serving a column that is gone. A
// column read from a stream has no grid and skips all this.
TColumn::~TColumn() {
  if (TNVclCustomDBGrid* grid = Grid()) {
    grid->ColumnFreeing(this);
    if (fField) fField->RemoveFreeNotification(grid);
    if (fPopupMenu) fPopupMenu->RemoveFreeNotification(grid);
  }
}

TNVclCustomDBGrid* TColumn::Grid() const { return fCollection ? fCollection->Grid() : nullptr; }

int TColumn::Index() const { return fCollection ? fCollection->IndexOf(this) : -1; }

// The grid's InternalColor goes before its Color unless it is clNone.
TColor TColumn::DefaultColor() const {
  TNVclCustomDBGrid* grid = Grid();
  if (!grid) return clWindow;
  return grid->InternalColor() != clNone ? grid->InternalColor() : grid->Color();
}

TFont TColumn::DefaultFont() const {
  TNVclCustomDBGrid* grid = Grid();
  return grid ? grid->Font() : fFont;
}

TAlignment TColumn::DefaultAlignment() const {
  TField* field = Field();
  return field ? field->Alignment() : taLeftJustify;
}

// A read-only grid makes the column read-only whatever its field says; the field is asked only
// after that.
bool TColumn::DefaultReadOnly() const {
  TNVclCustomDBGrid* grid = Grid();
  if (grid && grid->ReadOnly()) return true;
  TField* field = Field();
  return field ? field->ReadOnly() : false;
}

Byte TColumn::DefaultImeMode() const {
  TNVclCustomDBGrid* grid = Grid();
  return grid ? grid->ImeMode() : fImeMode;
}

String TColumn::DefaultImeName() const {
  TNVclCustomDBGrid* grid = Grid();
  return grid ? grid->ImeName() : fImeName;
}

// 64 pixels without a grid and the grid's default width without a field. Otherwise the field's
// display width, counted in characters, is turned into pixels by the grid.
int TColumn::DefaultWidth() const {
  TNVclCustomDBGrid* grid = Grid();
  if (!grid) return 64;
  TField* field = Field();
  if (!field) return grid->DefaultColWidth();
  return grid->TextWidthToColWidth(field->DisplayWidth(), String(), const_cast<TColumn*>(this));
}

TAlignment TColumn::Alignment() const { return (fAssignedValues & cvAlignment) ? fAlignment : DefaultAlignment(); }

// For a column that is not stored the alignment goes to the field, and is dropped when the link is
// inactive or there is no field. Only stored columns keep a value and the assigned bit.
void TColumn::SetAlignment(TAlignment AValue) {
  if (!fStored) {
    TNVclCustomDBGrid* grid = Grid();
    if (grid && grid->DataLink().Active())
      if (TField* field = Field()) field->SetAlignment(AValue);
    return;
  }
  if ((fAssignedValues & cvAlignment) && AValue == fAlignment) return;
  fAlignment = AValue;
  fAssignedValues |= cvAlignment;
  Changed(false);
}

TColor TColumn::Color() const { return (fAssignedValues & cvColor) ? fColor : DefaultColor(); }

void TColumn::SetColor(TColor AValue) {
  if ((fAssignedValues & cvColor) && AValue == fColor) return;
  fColor = AValue;
  fAssignedValues |= cvColor;
  Changed(false);
}

// Works as the title's Font does: while no font is assigned, fFont is a copy of the default
// renewed at each read.
const TFont& TColumn::Font() const {
  if (!(fAssignedValues & cvFont)) {
    const TFont def = DefaultFont();
    if (!(def == fFont)) fFont = def;
  }
  return fFont;
}

void TColumn::SetFont(const TFont& AValue) {
  fFont = AValue;
  fAssignedValues |= cvFont;
  // Comes after the new font is in place, since a title without a grid takes its default from the
  // column.
  fTitle->RefreshDefaultFont();
  Changed(false);
}

bool TColumn::ReadOnly() const { return (fAssignedValues & cvReadOnly) ? fReadonly : DefaultReadOnly(); }

// Only a column that is not stored, with an active link and a field, hands the flag on to the
// field. In the other cases, unlike with the alignment, the column keeps it as its own.
void TColumn::SetReadOnly(bool AValue) {
  TNVclCustomDBGrid* grid = Grid();
  if (!fStored && grid && grid->DataLink().Active() && Field()) {
    Field()->SetReadOnly(AValue);
    return;
  }
  if ((fAssignedValues & cvReadOnly) && AValue == fReadonly) return;
  fReadonly = AValue;
  fAssignedValues |= cvReadOnly;
  Changed(false);
}

Byte TColumn::ImeMode() const { return (fAssignedValues & cvImeMode) ? fImeMode : DefaultImeMode(); }

// A value equal to the default is not marked as assigned, so the column goes on following the
// grid. Once assigned, each later value is kept, even one equal to the default.
void TColumn::SetImeMode(Byte AValue) {
  if ((fAssignedValues & cvImeMode) || AValue != DefaultImeMode()) {
    fImeMode = AValue;
    fAssignedValues |= cvImeMode;
  }
  Changed(false);
}

String TColumn::ImeName() const { return (fAssignedValues & cvImeName) ? fImeName : DefaultImeName(); }

void TColumn::SetImeName(const String& AValue) {
  if ((fAssignedValues & cvImeName) || AValue != DefaultImeName()) {
    fImeName = AValue;
    fAssignedValues |= cvImeName;
  }
  Changed(false);
}

// -1 stands for a column that is not shown. Update passes it on to the grid's column widths, so
// code that wants the width of a hidden column has to use RealWidth.
int TColumn::Width() const {
  if (!Showing()) return -1;
  return RealWidth();
}

int TColumn::RealWidth() const { return (fAssignedValues & cvWidth) ? fWidth : DefaultWidth(); }

// For a column that is not stored the width is first turned into a display width of its field,
// when the grid's handle exists and it updates fields. What follows then decides whether the
// column keeps a width of its own too.
void TColumn::SetWidth(int AValue) {
  TNVclCustomDBGrid* grid = Grid();
  if (!fStored && grid) {
    TField* field = Field();
    if (grid->HandleAllocated() && field && grid->UpdateFields()) {
      // The field's display width follows, in characters of the column's font.
      nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
      // At least 1, since the width of the digit is the divisor below.
      const int zero = std::max(1, engine.TextWidth(Font(), u"0"));
      // In 64 bits, so that a width at either end of the range cannot overflow.
      const int64_t chars = (int64_t{AValue} - 4) / zero;
      // 4 pixels are taken off before the division: with a digit 6 pixels wide a width of 64 gives
      // (64 - 4) / 6 = 10 characters. A width of -20 gives -4, which is held at 0.
      field->SetDisplayWidth(nx_graphics::HeldWithin(chars, 0, INT_MAX));
    }
    // A grid that takes its layout from the dataset reads the width back from the field, so no bit
    // is set here that would cut the column off from it.
    if (grid->LayoutFromDataset() && !(fAssignedValues & cvWidth)) return;
  }
  // -1 is what Width reports for a hidden column and must not become its real width. A width equal
  // to the default leaves the column following the default.
  if (((fAssignedValues & cvWidth) || AValue != DefaultWidth()) && AValue != -1) {
    fWidth = AValue;
    fAssignedValues |= cvWidth;
  }
  Changed(false);
}

void TColumn::SetButtonStyle(TColumnButtonStyle AValue) {
  if (AValue == fButtonStyle) return;
  fButtonStyle = AValue;
  Changed(false);
}

// Only object and array fields have child fields that could get columns of their own.
bool TColumn::Expandable() const {
  TField* field = Field();
  return field && (field->DataType() == ftADT || field->DataType() == ftArray);
}

// The flag alone is not enough: it may be set on a column of a plain field, which still counts as
// not expanded.
bool TColumn::Expanded() const { return fExpanded && Expandable(); }

void TColumn::SetExpanded(bool AValue) {
  if (AValue == fExpanded) return;
  TNVclCustomDBGrid* grid = Grid();
  if (grid && grid->SelectedIndex() < 0) return;
  if (!grid) {
    fExpanded = AValue;
    Changed(true);
    return;
  }
  const int selected = grid->SelectedIndex();
  // The selected column is remembered with its state, because opening or closing this one can hide
  // it.
  TColumn* sel = selected < fCollection->Count() ? fCollection->Items(selected) : nullptr;
  const bool wasShowing = sel && sel->Showing();
  fExpanded = AValue;
  Changed(true);
  // Opening hides the object's own column and shows its children, which stand to the right, so the
  // cursor looks that way (1). Closing hides the children, and the column to land on lies to the
  // left (-1).
  if (wasShowing && !sel->Showing()) grid->MoveToColumn(grid->Col(), AValue ? 1 : -1);
}

// The field is looked up by name at the first need and then kept. A closed dataset is asked only
// when its fields are not the default ones, as default fields exist only while it is open.
TField* TColumn::Field() const {
  TNVclCustomDBGrid* grid = Grid();
  if (!fField && !fFieldName.empty() && grid) {
    TDataSet* ds = grid->DataLink().DataSet();
    if (ds && (ds->Active() || !ds->DefaultFields())) const_cast<TColumn*>(this)->SetField(ds->FindField(fFieldName));
  }
  return fField;
}

void TColumn::SetField(TField* AValue) {
  if (AValue == fField) return;
  TNVclCustomDBGrid* grid = Grid();
  if (fField && grid) fField->RemoveFreeNotification(grid);
  // Set before anything is notified: the notices below lead back to Field(), which would otherwise
  // start the lookup again.
  fField = AValue;
  if (fField) {
    if (grid) fField->FreeNotification(grid);
    // The full name includes the parents of a child field, so the same field can be found again by
    // it.
    fFieldName = fField->FullName();
  }
  // A column that is not stored lives off its field. When the field goes, the name and all
  // assigned attributes go too, so nothing of the old field remains for the next one.
  if (!fStored && !fField) {
    fFieldName.clear();
    RestoreDefaults();
  }
  Changed(false);
}

// While the grid is loading, or without a dataset, only the name is kept, and Field() finds the
// field later. A name the dataset does not know leaves the column without a field.
void TColumn::SetFieldName(const String& AValue) {
  TField* field = nullptr;
  TNVclCustomDBGrid* grid = Grid();
  if (grid && grid->DataLink().DataSet() && !grid->IsLoading() && !AValue.empty())
    field = grid->DataLink().DataSet()->FindField(AValue);
  fFieldName = AValue;
  SetField(field);
  Changed(false);
}

// The list is made by the first call, even one that only reads. Code that must not create it asks
// HasPickList first, as WriteColumn does.
TStrings& TColumn::PickList() {
  if (!fPickList) fPickList = std::make_unique<TStringList>();
  return *fPickList;
}

void TColumn::SetPickList(const TStrings* AValue) {
  if (!AValue) {
    fPickList.reset();
    return;
  }
  PickList().Assign(*AValue);
}

// The grid asks to be told when the menu is freed, so the request at the old menu is withdrawn
// before the new one is noted.
void TColumn::SetPopupMenu(nx_widgets::TPopupMenu* AValue) {
  TNVclCustomDBGrid* grid = Grid();
  if (fPopupMenu && grid) fPopupMenu->RemoveFreeNotification(grid);
  fPopupMenu = AValue;
  if (AValue && grid) AValue->FreeNotification(grid);
}

// A hidden parent hides its whole branch, at any depth; the flag of this column alone does not
// decide.
bool TColumn::Visible() const {
  if (!fVisible) return false;
  TColumn* parent = ParentColumn();
  return !parent || parent->Visible();
}

void TColumn::SetVisible(bool AValue) {
  if (AValue == fVisible) return;
  fVisible = AValue;
  Changed(true);
}

// Searches backwards from this column, so a parent is found only when its column stands before
// those of its children, and the nearest one counts. nullptr comes back for a top-level field and
// for a parent without a column.
TColumn* TColumn::ParentColumn() const {
  TField* field = Field();
  TField* parent = field ? field->ParentField() : nullptr;
  if (!parent || !fCollection) return nullptr;
  for (int i = Index() - 1; i >= 0; --i)
    if (fCollection->Items(i)->Field() == parent) return fCollection->Items(i);
  return nullptr;
}

// 0 for a column without a parent column, 1 for its children, and so on.
int TColumn::Depth() const {
  TColumn* parent = ParentColumn();
  return parent ? parent->Depth() + 1 : 0;
}

// An expanded object gives its place to its children, so it does not show itself, and a child
// shows only when each ancestor is expanded. With ADDRESS closed, ADDRESS shows and its CITY does
// not; with ADDRESS open it is the other way round.
bool TColumn::Showing() const {
  if (Expanded() || !Visible()) return false;
  for (TColumn* p = ParentColumn(); p; p = p->ParentColumn())
    if (!p->Expanded()) return false;
  return true;
}

String TColumn::DisplayName() const { return fFieldName.empty() ? String(u"TColumn") : fFieldName; }

void TColumn::SetIndex(int AValue) {
  const int old = Index();
  if (!fCollection || old < 0 || AValue == old) return;
  // An index outside the collection means its nearest end and is not an error.
  AValue = std::clamp(AValue, 0, fCollection->Count() - 1);
  TNVclCustomDBGrid* grid = Grid();
  if (!fStored) {
    bool fieldMoved = false;
    // A column the grid made follows its field: the field moves first, to where the field of
    // the column now at AValue (or of its ancestor at this column's depth) stands, so that the
    // grid's own columns keep the new order when they are built again.
    if (grid && grid->DataLink().Active() && grid->TryBeginLayout()) {
      try {
        TColumn* target = fCollection->Items(AValue);
        // Only columns of the same depth or above can be exchanged in the field order, so a target
        // lying deeper is replaced by its ancestor.
        const int depth = Depth();
        while (target && target->Depth() > depth) target = target->ParentColumn();
        TField* field = Field();
        if (target && field && target->Field()) {
          field->SetIndex(target->Field()->Index());
          // The grid's own columns are built again in the fields' new order, an object's
          // with the columns under it.
          fieldMoved = true;
        }
      } catch (...) {
        grid->EndLayout();
        throw;
      }
      grid->EndLayout();
    }
    const int now = Index();
    if (!fieldMoved && now >= 0 && now != AValue) fCollection->Move(now, AValue);
    return;
  }
  if (grid) grid->BeginLayout();
  try {
    // The columns of child fields follow their parent, and theirs follow them: the run of
    // columns after this one that descend from it moves along.
    auto descends = [this](TColumn* AColumn) {
      for (TColumn* p = AColumn->ParentColumn(); p; p = p->ParentColumn())
        if (p == this) return true;
      return false;
    };
    int children = 0;
    // The run ends at the first column that does not descend from this one, which is enough
    // because children stand directly behind their parent.
    for (int i = old + 1; i < fCollection->Count() && descends(fCollection->Items(i)); ++i) ++children;
    if (AValue < old) {
      // The last column of the run is taken each time, as each move shifts the rest right by one.
      // With A B C P x y and P going from 3 to 1: y goes to 1, then x goes to 1, giving A x y B C
      // P, and P last, giving A P x y B C.
      for (int k = children; k >= 1; --k) fCollection->Move(old + children, AValue);
      fCollection->Move(Index(), AValue);
    } else {
      fCollection->Move(old, AValue);
      for (int k = 0; k < children; ++k) fCollection->Move(old, AValue);
    }
  } catch (...) {
    if (grid) grid->EndLayout();
    throw;
  }
  if (grid) grid->EndLayout();
}

// A null item tells the collection that the change concerns all columns, which ends in a new
// layout and not in an update of one column.
void TColumn::Changed(bool AAllItems) {
  if (fCollection) fCollection->Changed(AAllItems ? nullptr : this);
}

void TColumn::RefreshDefaultFont() {
  fIsFontScaled = false;
  if (fAssignedValues & cvFont) return;
  fFont = DefaultFont();
  fIsFontScaled = true;
}

// Brings the attributes back to following the grid and the field. The field name and the visible
// and expanded flags are no attributes with a default and stay.
void TColumn::RestoreDefaults() {
  const bool fontAssigned = (fAssignedValues & cvFont) != 0;
  fTitle->RestoreDefaults();
  // Cleared before the font is refreshed, since RefreshDefaultFont leaves an assigned font alone.
  fAssignedValues = 0;
  RefreshDefaultFont();
  fPickList.reset();
  fButtonStyle = TColumnButtonStyle::cbsAuto;
  Changed(fontAssigned);
}

void TColumn::Assign(const TColumn& ASource) {
  if (&ASource == this) return;
  // Holds back the notices of the many setters below, so the grid is told once, at the end, about
  // the finished column.
  if (fCollection) fCollection->BeginUpdate();
  try {
    RestoreDefaults();
    // Before the attributes: a column that is not stored and loses its field restores its
    // defaults, which would wipe out whatever had been copied already.
    SetFieldName(ASource.FieldName());
    const TColumnValues v = ASource.fAssignedValues;
    if (v & cvColor) SetColor(ASource.Color());
    // The assigned width itself: the source's Width reads -1 while it is hidden, which
    // would lose it.
    if (v & cvWidth) {
      fWidth = ASource.fWidth;
      fAssignedValues |= cvWidth;
    }
    if (v & cvFont) SetFont(ASource.Font());
    if (v & cvImeMode) SetImeMode(ASource.ImeMode());
    if (v & cvImeName) SetImeName(ASource.ImeName());
    if (v & cvAlignment) SetAlignment(ASource.Alignment());
    if (v & cvReadOnly) SetReadOnly(ASource.ReadOnly());
    fTitle->Assign(*ASource.fTitle);
    fDropDownRows = ASource.fDropDownRows;
    SetButtonStyle(ASource.fButtonStyle);
    SetPickList(ASource.fPickList.get());
    SetPopupMenu(ASource.fPopupMenu);
    // Written directly, as the setter of the expanded flag would also move the grid's cursor.
    fVisible = ASource.fVisible;
    fExpanded = ASource.fExpanded;
    Changed(false);
  } catch (...) {
    if (fCollection) fCollection->EndUpdate();
    throw;
  }
  if (fCollection) fCollection->EndUpdate();
}

// ---- TDBGridColumns

namespace {
// The registry is built at the first call, so a class may be registered while other units are
// still starting, whatever their order. The plain column class is in it from the beginning.
std::map<String, TColumnFactory>& DBGridColumnClasses() {
  static std::map<String, TColumnFactory> classes{
      {u"TColumn", [](TDBGridColumns* ACollection) { return new TColumn(ACollection); }}};
  return classes;
}
}  // namespace

// A name already registered gets the new factory in place of the old one.
void TDBGridColumns::RegisterColumnClass(const String& AName, TColumnFactory AFactory) {
  DBGridColumnClasses()[AName] = std::move(AFactory);
}

TColumnFactory TDBGridColumns::FindColumnClass(const String& AName) {
  auto& classes = DBGridColumnClasses();
  auto it = classes.find(AName);
  return it == classes.end() ? nullptr : it->second;
}

// Without a factory the collection makes plain TColumn items. The class name is only what
// SaveToStream writes, so it should be the name under which the factory is registered.
TDBGridColumns::TDBGridColumns(TNVclCustomDBGrid* AGrid, TColumnFactory AColumnClass, const String& AColumnClassName)
    : fGrid(AGrid), fColumnClass(std::move(AColumnClass)), fColumnClassName(AColumnClassName) {
  if (!fColumnClass) fColumnClass = [](TDBGridColumns* ACollection) { return new TColumn(ACollection); };
}

TDBGridColumns::~TDBGridColumns() {
  fUpdateCount = 1;  // no notices while the items go
  fItems.clear();
}

// Throws for an index out of range. Delete and Move rely on this as their check.
TColumn* TDBGridColumns::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(Format(SListIndexOutOfBounds, {AIndex}));
  return fItems[static_cast<size_t>(AIndex)].get();
}

void TDBGridColumns::SetColumn(int AIndex, const TColumn& AValue) { Items(AIndex)->Assign(AValue); }

int TDBGridColumns::IndexOf(const TColumn* AColumn) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == AColumn) return static_cast<int>(i);
  return -1;
}

// Adds a column without any notice, for callers that announce the whole change themselves or have
// no grid. The column is owned from the moment it is made, so it is not leaked when the list fails
// to grow.
TColumn* TDBGridColumns::NewItem() {
  std::unique_ptr<TColumn> column(fColumnClass(this));
  TColumn* result = column.get();
  fItems.push_back(std::move(column));
  return result;
}

TColumn* TDBGridColumns::Add() {
  // The layout is held until the column stands in the list, and is released on an exception too,
  // since an unpaired BeginLayout would leave the grid waiting.
  if (fGrid) fGrid->BeginLayout();
  TColumn* result = nullptr;
  try {
    result = NewItem();
    Changed(nullptr);
  } catch (...) {
    if (fGrid) fGrid->EndLayout();
    throw;
  }
  if (fGrid) fGrid->EndLayout();
  return result;
}

// The mark makes this one of the grid's own columns: its caption and alignment go to the field,
// and State reports a default collection when it stands first.
TColumn* TDBGridColumns::AddDefaultColumn() {
  TColumn* column = Add();
  column->fStored = false;
  return column;
}

void TDBGridColumns::Clear() {
  if (fItems.empty()) return;
  BeginUpdate();
  fItems.clear();
  // Emptying the list sends no notice by itself, so the flag is set by hand for EndUpdate to act
  // on.
  fPendingAll = true;
  EndUpdate();
}

void TDBGridColumns::Delete(int AIndex) {
  // Called for its range check alone, before the iterator is formed.
  Items(AIndex);
  fItems.erase(fItems.begin() + AIndex);
  Changed(nullptr);
}

void TDBGridColumns::Remove(TColumn* AColumn) {
  const int i = IndexOf(AColumn);
  if (i >= 0) Delete(i);
}

// ATo is the index the column has afterwards, counted with the column already taken out: in A B C
// D, moving 0 to 2 gives B C A D.
void TDBGridColumns::Move(int AFrom, int ATo) {
  if (AFrom == ATo) return;
  Items(AFrom);
  Items(ATo);
  std::unique_ptr<TColumn> item = std::move(fItems[static_cast<size_t>(AFrom)]);
  fItems.erase(fItems.begin() + AFrom);
  fItems.insert(fItems.begin() + ATo, std::move(item));
  Changed(nullptr);
}

// The first column speaks for all of them, and an empty collection counts as default.
TDBGridColumnsState TDBGridColumns::State() const {
  return !fItems.empty() && fItems.front()->Stored() ? TDBGridColumnsState::csCustomized
                                                       : TDBGridColumnsState::csDefault;
}

// Going to customized builds columns from the dataset's fields, going to default drops all
// columns. Without a dataset nothing can be built, so the state remains default.
void TDBGridColumns::SetState(TDBGridColumnsState AValue) {
  if (AValue == State()) return;
  if (AValue == TDBGridColumnsState::csCustomized)
    RebuildColumns();
  else
    Clear();
}

void TDBGridColumns::RebuildColumns() {
  TDataSet* ds = fGrid ? fGrid->DataLink().DataSet() : nullptr;
  if (!ds) {
    Clear();
    return;
  }
  fGrid->BeginLayout();
  try {
    Clear();
    // The child fields of an object or array field stand in the dataset's list too: they are
    // reached through their parent, whose column they follow at once.
    const std::function<void(TField*)> addColumn = [&](TField* AField) {
      // The parent's column is added before those of its children, the order ParentColumn depends
      // on. The fields ID, ADDRESS with STREET and CITY, and NAME give the columns ID, ADDRESS,
      // STREET, CITY, NAME.
      Add()->SetFieldName(AField->FullName());
      if (auto* object = dynamic_cast<TObjectField*>(AField))
        for (Integer i = 0; i < object->FieldCount(); ++i) addColumn(object->Fields(i));
    };
    for (TField* field : ds->Fields())
      if (!field->ParentField()) addColumn(field);
  } catch (...) {
    fGrid->EndLayout();
    throw;
  }
  fGrid->EndLayout();
}

void TDBGridColumns::RestoreDefaults() {
  // One notice for the whole collection in place of one or more per column.
  BeginUpdate();
  try {
    for (auto& column : fItems) column->RestoreDefaults();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Replaces all columns by copies of the source's. They are made by the factory of this collection,
// not by that of the source.
void TDBGridColumns::Assign(const TDBGridColumns& ASource) {
  if (&ASource == this) return;
  BeginUpdate();
  try {
    fItems.clear();
    for (const auto& source : ASource.fItems) {
      TColumn* column = NewItem();
      column->Assign(*source);
      // Set last, because on a column that is not stored some setters used by the copy would write
      // to the dataset's field and not to the column.
      column->fStored = source->fStored;
    }
    // NewItem announces nothing, so the renewal of the layout at EndUpdate is asked for here, also
    // when the source is empty.
    fPendingAll = true;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Only the outermost call acts, and only when something changed meanwhile. The flag is cleared
// before Update, so that a change made during it starts afresh.
void TDBGridColumns::EndUpdate() {
  if (fUpdateCount <= 0) return;
  if (--fUpdateCount == 0 && fPendingAll) {
    fPendingAll = false;
    Update(nullptr);
  }
}

// During an update the single column is not remembered: whatever changed, the end of the update
// renews the whole layout.
void TDBGridColumns::Changed(TColumn* AItem) {
  if (fUpdateCount > 0) {
    fPendingAll = true;
    return;
  }
  Update(AItem);
}

// Nothing is passed on while the grid is loading or being destroyed, as its layout cannot be
// relied on then.
void TDBGridColumns::Update(TColumn* AItem) {
  if (!fGrid || fGrid->IsLoading() || fGrid->fDestroying) return;
  if (AItem) {
    // The grid counts its indicator column too: with an offset of 1, the column at index 2 is the
    // grid's column 3. The range check covers a column the grid has not laid out yet.
    const int raw = AItem->Index() + fGrid->IndicatorOffset();
    if (raw >= 0 && raw < fGrid->ColCount()) {
      fGrid->InvalidateColumn(raw);
      // An open object's title stands over its children's columns, not over its own.
      if (AItem->Expanded() && fGrid->TitleOffset() > 0)
        fGrid->InvalidateRowsFullWidth(TGridRect(0, 0, fGrid->ColCount() - 1, fGrid->TitleOffset() - 1));
      // A hidden column gives -1 here, and so takes no room in the grid.
      fGrid->SetColWidths(raw, AItem->Width());
    }
  } else {
    fGrid->LayoutChanged();
  }
}

// ---- the columns stream
//
// "NXDBGCOL", the format version (1), the number of columns, then per column the class
// name and its properties as (name, value) pairs ended by a null value. Values are the
// component stream's typed values. Only the attributes that are assigned are written, so
// what follows its default comes back following it. A reader meets only the classes
// registered for the stream, and reads into a collection of its own before anything here
// changes.

namespace {

constexpr char kColumnsSignature[8] = {'N', 'X', 'D', 'B', 'G', 'C', 'O', 'L'};
// To be raised when the layout of the stream changes; LoadFromStream accepts exactly this number.
constexpr int kColumnsVersion = 1;
// Bounds of what a stream may ask for; beyond them the stream is broken.
constexpr Int64 kMaxStreamColumns = 100000;
// Checked before the reading loop, so a damaged count is refused and does not keep the reader
// busy.
constexpr Int64 kMaxPickListItems = 1000000;

// The four parts carry no names, so ReadFontValue has to read them in this same order.
void WriteFontValue(TComponentWriter& AWriter, const TFont& AFont) {
  AWriter.WriteString(AFont.Name);
  AWriter.WriteInteger(AFont.Height);
  AWriter.WriteInteger(static_cast<Int64>(AFont.Color));
  AWriter.WriteInteger(AFont.Style);
}

TFont ReadFontValue(TComponentReader& AReader) {
  TFont font;
  font.Name = AReader.ReadString();
  const Int64 height = AReader.ReadInteger();
  const Int64 color = AReader.ReadInteger();
  const Int64 style = AReader.ReadInteger();
  // The colour may arrive as a signed or an unsigned 32-bit number, so both ranges are accepted;
  // the cast below brings them to the same bits. The style has to fit into four bits.
  if (height < -1000 || height > 1000 || color < INT32_MIN || color > UINT32_MAX || style < 0 || style > 15)
    throw EReadError(u"Invalid font in the columns stream");
  font.Height = static_cast<int>(height);
  font.Color = static_cast<TColor>(color);
  font.Style = static_cast<unsigned>(style);
  return font;
}

// Checks the number in 64 bits, before the callers cast it to a narrower type or an enum where an
// excess would go unnoticed.
Int64 ReadBounded(TComponentReader& AReader, Int64 AMin, Int64 AMax) {
  const Int64 v = AReader.ReadInteger();
  if (v < AMin || v > AMax) throw EReadError(u"Value out of range in the columns stream");
  return v;
}

// A property left out means that the reader's new column keeps the value it was made with. Each
// name written here needs its branch in LoadFromStream, which refuses names it does not know.
void WriteColumn(TComponentWriter& w, const TColumn& c, const String& AClassName) {
  w.WriteString(AClassName);
  const TColumnValues v = c.AssignedValues();
  auto name = [&](const char16_t* AName) { w.WriteIdent(AName); };
  if (!c.FieldName().empty()) {
    name(u"FieldName");
    w.WriteString(c.FieldName());
  }
  if (v & cvAlignment) {
    name(u"Alignment");
    w.WriteInteger(c.Alignment());
  }
  if (v & cvColor) {
    name(u"Color");
    w.WriteInteger(static_cast<Int64>(c.Color()));
  }
  if (v & cvFont) {
    name(u"Font");
    WriteFontValue(w, c.Font());
  }
  if (v & cvImeMode) {
    name(u"ImeMode");
    w.WriteInteger(c.ImeMode());
  }
  if (v & cvImeName) {
    name(u"ImeName");
    w.WriteString(c.ImeName());
  }
  if (v & cvReadOnly) {
    name(u"ReadOnly");
    w.WriteBoolean(c.ReadOnly());
  }
  if (v & cvWidth) {
    name(u"Width");
    // Not Width, which would write -1 for a column that is hidden at the moment.
    w.WriteInteger(c.RealWidth());
  }
  if (c.ButtonStyle() != TColumnButtonStyle::cbsAuto) {
    name(u"ButtonStyle");
    w.WriteInteger(static_cast<int>(c.ButtonStyle()));
  }
  // 7 is left out, as a new column is expected to start with it. The two have to be changed
  // together.
  if (c.DropDownRows() != 7) {
    name(u"DropDownRows");
    w.WriteInteger(c.DropDownRows());
  }
  if (!c.ExpandedFlag()) {
    name(u"Expanded");
    w.WriteBoolean(false);
  }
  // Written in either state, and as the column's own flag: Visible() would also take in a hidden
  // parent.
  name(u"Visible");
  w.WriteBoolean(c.VisibleFlag());
  // Asked first because PickList() would make an empty list on a column that has none.
  if (c.HasPickList()) {
    TStrings& list = const_cast<TColumn&>(c).PickList();
    name(u"PickList");
    w.WriteInteger(list.Count());
    for (int i = 0; i < list.Count(); ++i) w.WriteString(list[i]);
  }
  const TColumnTitle& t = c.Title();
  if (v & cvTitleAlignment) {
    name(u"Title.Alignment");
    w.WriteInteger(t.Alignment());
  }
  if (v & cvTitleCaption) {
    name(u"Title.Caption");
    w.WriteString(t.Caption());
  }
  if (v & cvTitleColor) {
    name(u"Title.Color");
    w.WriteInteger(static_cast<Int64>(t.Color()));
  }
  if (v & cvTitleFont) {
    name(u"Title.Font");
    WriteFontValue(w, t.Font());
  }
  // Properties of derived column classes stand before the closing null, so the reader meets them
  // in the same loop and hands them to ReadExtraProperty.
  c.WriteExtraProperties(w);
  w.WriteNull();
}

}  // namespace

// The signature goes out as raw bytes, ahead of the typed values, so that a foreign stream can be
// told before any value is parsed.
void TDBGridColumns::SaveToStream(TStream& AStream) const {
  AStream.WriteBuffer(kColumnsSignature, sizeof kColumnsSignature);
  TComponentWriter w(AStream);
  w.WriteInteger(kColumnsVersion);
  w.WriteInteger(Count());
  // All columns are written under the collection's one class name, which has to be registered for
  // the stream to be read again.
  for (const auto& column : fItems) WriteColumn(w, *column, fColumnClassName);
}

// Any failure on the way, from a wrong signature to an unknown property, throws before Assign is
// reached, so the present columns stay as they were.
void TDBGridColumns::LoadFromStream(TStream& AStream) {
  char signature[sizeof kColumnsSignature];
  AStream.ReadBuffer(signature, sizeof signature);
  if (!std::equal(signature, signature + sizeof signature, kColumnsSignature))
    throw EReadError(u"Not a columns stream");
  TComponentReader r(AStream);
  if (r.ReadInteger() != kColumnsVersion) throw EReadError(u"Unsupported columns stream version");
  const Int64 count = ReadBounded(r, 0, kMaxStreamColumns);
  // Read aside, without a grid: nothing looks fields up or touches a layout meanwhile.
  TDBGridColumns loaded(nullptr);
  for (Int64 i = 0; i < count; ++i) {
    const String className = r.ReadString();
    TColumnFactory factory = FindColumnClass(className);
    if (!factory) throw EReadError(Format(u"Column class %s is not registered", {className}));
    // NewItem uses the collection's factory, so it is exchanged for each column: the stream names
    // a class for every one.
    loaded.fColumnClass = factory;
    TColumn* c = loaded.NewItem();
    while (r.NextValue() != vaNull) {
      const String prop = r.ReadIdent();
      // The branches write the fields directly and set the assigned bit themselves. The setters
      // would compare with defaults and could leave a bit unset, and a value that was assigned
      // when saved would come back as one following its default.
      if (prop == u"FieldName") {
        c->fFieldName = r.ReadString();
      } else if (prop == u"Alignment") {
        c->fAlignment = static_cast<TAlignment>(ReadBounded(r, 0, 2));
        c->fAssignedValues |= cvAlignment;
      } else if (prop == u"Color") {
        c->fColor = static_cast<TColor>(ReadBounded(r, INT32_MIN, UINT32_MAX));
        c->fAssignedValues |= cvColor;
      } else if (prop == u"Font") {
        c->fFont = ReadFontValue(r);
        c->fAssignedValues |= cvFont;
      } else if (prop == u"ImeMode") {
        c->fImeMode = static_cast<Byte>(ReadBounded(r, 0, 255));
        c->fAssignedValues |= cvImeMode;
      } else if (prop == u"ImeName") {
        c->fImeName = r.ReadString();
        c->fAssignedValues |= cvImeName;
      } else if (prop == u"ReadOnly") {
        c->fReadonly = r.ReadBoolean();
        c->fAssignedValues |= cvReadOnly;
      } else if (prop == u"Width") {
        // -1 is let through along with real widths; the upper bound keeps the cast to int exact.
        c->fWidth = static_cast<int>(ReadBounded(r, -1, 1000000));
        c->fAssignedValues |= cvWidth;
      } else if (prop == u"ButtonStyle") {
        c->fButtonStyle = static_cast<TColumnButtonStyle>(ReadBounded(r, 0, 2));
      } else if (prop == u"DropDownRows") {
        c->fDropDownRows = static_cast<Cardinal>(ReadBounded(r, 0, 100000));
      } else if (prop == u"Expanded") {
        c->fExpanded = r.ReadBoolean();
      } else if (prop == u"Visible") {
        c->fVisible = r.ReadBoolean();
      } else if (prop == u"PickList") {
        const Int64 items = ReadBounded(r, 0, kMaxPickListItems);
        TStrings& list = c->PickList();
        // A list given twice for the same column is replaced, not added to.
        list.Clear();
        for (Int64 k = 0; k < items; ++k) list.Add(r.ReadString());
      } else if (prop == u"Title.Alignment") {
        c->fTitle->fAlignment = static_cast<TAlignment>(ReadBounded(r, 0, 2));
        c->fAssignedValues |= cvTitleAlignment;
      } else if (prop == u"Title.Caption") {
        c->fTitle->fCaption = r.ReadString();
        c->fAssignedValues |= cvTitleCaption;
      } else if (prop == u"Title.Color") {
        c->fTitle->fColor = static_cast<TColor>(ReadBounded(r, INT32_MIN, UINT32_MAX));
        c->fAssignedValues |= cvTitleColor;
      } else if (prop == u"Title.Font") {
        c->fTitle->fFont = ReadFontValue(r);
        c->fAssignedValues |= cvTitleFont;
      } else if (!c->ReadExtraProperty(prop, r)) {
        // An unknown name ends the reading: accepting it would silently lose a setting.
        throw EReadError(Format(u"Unknown column property %s", {prop}));
      }
    }
    r.ReadValueType();  // the null that ends the column
  }
  // Everything was read: now the collection takes it.
  Assign(loaded);
}

void TDBGridColumns::SaveToFile(const String& AFileName) const {
  // fmCreate empties an existing file at once, so its old content is gone even when the writing
  // fails later.
  TFileStream stream(AFileName, fmCreate);
  SaveToStream(stream);
}

void TDBGridColumns::LoadFromFile(const String& AFileName) {
  // Other programs may read the file meanwhile but not write to it, so the content cannot change
  // between two reads.
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

}  // namespace nx_nvcl
