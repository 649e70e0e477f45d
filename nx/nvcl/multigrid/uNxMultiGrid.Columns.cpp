// The columns of the multi-line grid: placement, the field link, texts read and written,
// the character check, completion and the read-only state.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/IntfCast.h"
#include "platform/text/Collation.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

// Format fills the %s and %d places in these texts, so a reworded or translated text must keep the
// same placeholder.
const char16_t* const SMultiGridNotMultiGrid = u"Grid is not TNxMultiGrid";
const char16_t* const SMultiGridDataSetClosed = u"Dataset is closed";
const char16_t* const SMultiGridWrongParameter = u"Nesprávna hodnota parametra";
const char16_t* const SMultiGridValueNotAllowed = u"Táto hodnota nie je povolená: %s";
const char16_t* const SMultiGridInvalidDate = u"Hodnota \"%s\" nie je platný dátum";
const char16_t* const SMultiGridNilColumn = u"Column must not be nil!";
const char16_t* const SMultiGridCellError = u"Chyba!";
const char16_t* const SMultiGridLinePart = u"%d. časť riadku";
const char16_t* const SMultiGridWholeLine = u"Celý riadok";

// Turns typed text into something TryStrToFloat can read under AFS: trims it, drops thousand
// separators, then maps a point or comma to the decimal separator. With a space for thousands and
// a comma for decimals, "1 234.5" becomes "1234,5". Blank text counts as zero, and a lone minus
// becomes "-0" so that it parses too.
String NormalizeNumberText(const String& AText, const TFormatSettings& AFS) {
  String s = Trim(AText);
  // If both separators were the same character, stripping it would also delete the decimal mark
  // and turn 1,5 into 15, so nothing is stripped then.
  if (AFS.ThousandSeparator != AFS.DecimalSeparator && AFS.ThousandSeparator != 0)
    s.erase(std::remove(s.begin(), s.end(), AFS.ThousandSeparator), s.end());
  for (char16_t& c : s) {
    if (c == u'.' && AFS.DecimalSeparator != u'.' && AFS.ThousandSeparator != u'.') c = AFS.DecimalSeparator;
    else if (c == u',' && AFS.DecimalSeparator != u',' && AFS.ThousandSeparator != u',') c = AFS.DecimalSeparator;
  }
  if (s.empty()) return u"0";
  if (s == u"-") return u"-0";
  return s;
}

// The margin is the width of an X but at least 10 pixels: a text of 50 pixels gives 60 when X
// takes 7, and 62 when X takes 12.
int TextWidthWithMargin(TNxMultiGrid* AGrid, const String& AText) {
  nx_graphics::TCanvas& canvas = AGrid->MeasureCanvas();
  return canvas.TextWidth(AText) + std::max(10, canvas.TextWidth(u"X"));
}

namespace {

bool MultiGridIntegerField(TFieldType AType) {
  switch (AType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
      return true;
    default:
      return false;
  }
}

bool MultiGridFloatField(TFieldType AType) {
  switch (AType) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

bool MultiGridDateTimeField(TFieldType AType) {
  return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp;
}

// The field's own character check: numbers take digits and signs (floats also the
// separators and the exponent); other fields take every character.
bool MultiGridFieldAcceptsChar(TField* AField, char16_t AChar) {
  // Control characters such as Backspace or Enter are editing keys and not input, so they pass for
  // every field type.
  if (AChar < u' ') return true;
  const TFieldType type = AField->DataType();
  // One character is judged without its place in the text, so "1-2" can be typed here; SetText
  // refuses it later when the text does not parse.
  const bool digitOrSign = (AChar >= u'0' && AChar <= u'9') || AChar == u'+' || AChar == u'-';
  if (MultiGridIntegerField(type)) return digitOrSign;
  if (MultiGridFloatField(type))
    return digitOrSign || AChar == FormatSettings().DecimalSeparator || AChar == u'E' || AChar == u'e';
  return true;
}

// Reports the refusal in a box titled with the field's display name, then throws EAbort. The user
// has seen the message by then, so callers let EAbort pass without a second box, as
// EditButtonClick does. AText must hold exactly one %s for AValue.
[[noreturn]] void MultiGridRefuse(TNxMultiGrid* AGrid, TField* AField, const char16_t* AText, const String& AValue) {
  ShowMessageBoxOk(AField->DisplayName(), Format(AText, {AValue}), mdError,
                   AGrid ? nx_widgets::GetParentForm(AGrid) : nullptr, false, 0);
  throw EAbort(u"");
}

}  // namespace

// ---- TNxMultiGridCustomColumn

TNxMultiGridCustomColumn::TNxMultiGridCustomColumn(TComponent* AOwner)
    : TComponent(AOwner), FColumnLink(std::make_unique<TNxFieldDataLink>()), fFS(ZUDFormatSettings::New()) {
  // The link's handlers capture this column, so the link must not outlive it; the destructor
  // releases it explicitly.
  FColumnLink->SetControl(this);
  FColumnLink->OnDataChange = [this](TObject*) { DataChange(); };
  FColumnLink->OnUpdateData = [this](TObject*) { UpdateData(); };
  FColumnLink->OnActiveChange = [this](TObject*) { ActiveChange(); };
}

TNxMultiGridCustomColumn::~TNxMultiGridCustomColumn() {
  // The order matters: leaving the grid goes through SetParentComponent, which still uses
  // FColumnLink to drop the data source, so the link is released last.
  fDestroying = true;
  SetParentComponent(nullptr);
  FPickList.reset();
  FColumnLink.reset();
}

TComponent* TNxMultiGridCustomColumn::GetParentComponent() const { return FGrid; }

// Moves the column between grids, or detaches it when AValue is null. A component of another type
// is refused before anything changes. The old grid is told while FGrid still points to it, the new
// one after FGrid is set.
void TNxMultiGridCustomColumn::SetParentComponent(TComponent* AValue) {
  auto* grid = dynamic_cast<TNxMultiGrid*>(AValue);
  if (AValue != nullptr && grid == nullptr)
    throw NxError::Create(cNxErrMultiGridParent, SMultiGridNotMultiGrid, esSerious);
  if (grid != FGrid) {
    if (FGrid) FGrid->ColumnRemoved(this);
    FGrid = grid;
    if (FGrid) FGrid->ColumnAdded(this);
  }
  // Runs even when the grid stays the same, so a repeated call picks up the grid's present data
  // source.
  if (FColumnLink) UpdateDataSource();
}

void TNxMultiGridCustomColumn::Loaded() {
  TComponent::Loaded();
  // UpdateReadOnly clears the read-only state on data changes, so the state the form was loaded
  // with is kept here to be put back.
  fReadOnlyBackup = ReadOnly();
}

// Without a grid only the data source is dropped. FFieldName stays in the column, so the next grid
// binds it to the same field.
void TNxMultiGridCustomColumn::UpdateDataSource() {
  if (FGrid) {
    FColumnLink->SetDataSource(FGrid->DataSource());
    FColumnLink->SetFieldName(FFieldName);
  } else {
    FColumnLink->SetDataSource(nullptr);
  }
}

void TNxMultiGridCustomColumn::NotifyGrid() {
  if (FGrid) FGrid->ColumnChanged(this);
}

TRect TNxMultiGridCustomColumn::GetBoundsRect() { return TRect{FLeft, FTop, FLeft + FWidth, FTop + Height()}; }

// Reading the caption has a side effect: in an auto-sized column it widens fMaxTextWidth to fit.
// GetText does the same for cell texts, so the widest text read so far sets the measure.
const String& TNxMultiGridCustomColumn::Caption() {
  if (FAutoSize && FGrid) fMaxTextWidth = std::max(fMaxTextWidth, TextWidthWithMargin(FGrid, Trim(FCaption)));
  return FCaption;
}

void TNxMultiGridCustomColumn::SetCaption(const String& AValue) {
  if (AValue == FCaption) return;
  FCaption = AValue;
  // Assigned rather than compared with the old maximum, so a shorter caption lets the column
  // shrink; texts read afterwards widen it again.
  if (FAutoSize && FGrid) fMaxTextWidth = TextWidthWithMargin(FGrid, AValue);
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetHint(const String& AValue) {
  if (AValue == fHint) return;
  fHint = AValue;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetWidth(int AValue) {
  if (AValue == FWidth) return;
  FWidth = AValue;
  // SetVisible(true) restores FSaveWidth, so a width set while the column is hidden must be stored
  // there to survive showing.
  if (!FVisible) FSaveWidth = AValue;
  NotifyGrid();
}

// Gives the stored height as it is while loading or designing, without a grid, or before the grid
// has a window handle. Otherwise the height is never less than the grid's text height.
int TNxMultiGridCustomColumn::Height() {
  if ((ComponentState() & (csLoading | csDesigning)) != 0 || FGrid == nullptr || !FGrid->HandleAllocated())
    return FHeight;
  // A stored height of exactly 19 follows the grid's default row height. With a default of 24 and
  // a text height of 16, a stored 19 gives 24, and a stored 12 is raised to 16.
  const int h = FHeight == 19 ? FGrid->DefaultRowHeight() : FHeight;
  return std::max(h, FGrid->DefaultTextHeight());
}

void TNxMultiGridCustomColumn::SetHeight(int AValue) {
  if (AValue == FHeight) return;
  FHeight = AValue;
  NotifyGrid();
}

// The grid builds one layout for every number up to the largest layout and lays out one line
// for every number up to the largest line: a placement from a damaged form beyond this would
// take all memory or time.
constexpr int cMultiGridMaxPlacement = 1000;

void TNxMultiGridCustomColumn::SetLayout(int AValue) {
  // Both ends are allowed: 0 and 1000 pass, -1 and 1001 throw and leave the old layout in place.
  if (AValue < 0 || AValue > cMultiGridMaxPlacement) throw EMultiGrid(Format(u"Layout %d is not allowed", {AValue}));
  if (AValue == FLayout) return;
  FLayout = AValue;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetLine(int AValue) {
  // Only the upper end is limited; a negative line is stored as given.
  if (AValue > cMultiGridMaxPlacement) throw EMultiGrid(Format(u"Line %d is not allowed", {AValue}));
  if (AValue == FLine) return;
  FLine = AValue;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetOrder(int AValue) {
  if (AValue == FOrder) return;
  FOrder = AValue;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetVisible(bool AValue) {
  // This early return also protects the saved width: hiding a column twice would otherwise
  // overwrite FSaveWidth with 0. A column 80 wide saves 80 and drops to 0 when hidden, and returns
  // to 80 when shown.
  if (AValue == FVisible) return;
  FVisible = AValue;
  if (AValue) {
    FWidth = FSaveWidth;
  } else {
    FSaveWidth = FWidth;
    FWidth = 0;
  }
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetElastic(bool AValue) {
  if (AValue == FElastic) return;
  FElastic = AValue;
  // Elastic and auto-size exclude each other, and elastic wins: it switches auto-size off here,
  // and SetAutoSize turns a request into false while the column is elastic.
  if (AValue) FAutoSize = false;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetAutoSize(bool AValue) {
  if (AValue == FAutoSize) return;
  FAutoSize = FElastic ? false : AValue;
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetFieldName(const String& AValue) {
  if (AValue == FFieldName) return;
  FFieldName = AValue;
  // A closed link is not given the name here; ActiveChange hands over FFieldName once the link
  // opens.
  if (FColumnLink->Active()) FColumnLink->SetFieldName(AValue);
  NotifyGrid();
}

void TNxMultiGridCustomColumn::SetKind(TNxGridColumtKind AValue) {
  if (AValue == FKind) return;
  FKind = AValue;
  NotifyGrid();
}

// The column's own flag and the field's are combined, so clearing the flag does not make a column
// with a read-only field writable.
bool TNxMultiGridCustomColumn::ReadOnly() const {
  return FReadOnly || (FColumnLink->Field() != nullptr && FColumnLink->Field()->ReadOnly());
}

// The list is made on first use, so the result is never null, and the column owns it.
// SetPickList(nullptr) frees it, which makes a pointer kept from here invalid.
TStrings* TNxMultiGridCustomColumn::PickList() {
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}

void TNxMultiGridCustomColumn::SetPickList(TStrings* AValue) {
  if (AValue == nullptr) {
    FPickList.reset();
    return;
  }
  PickList()->Assign(*AValue);
}

// The caption goes first because DefaultWidth measures FCaption when the grid shows headers.
// Without a dataset or a matching field nothing changes.
void TNxMultiGridCustomColumn::LoadFieldDefaults() {
  TDataSet* dataset = FColumnLink->DataSet();
  if (dataset == nullptr) return;
  TField* field = dataset->FindField(FFieldName);
  if (field == nullptr) return;
  SetCaption(field->DisplayName());
  SetWidth(DefaultWidth());
}

// Fixed fallbacks apply when there is nothing to measure: 64 without a grid, 100 without a field.
int TNxMultiGridCustomColumn::DefaultWidth() {
  if (FGrid == nullptr) return 64;
  TField* field = FColumnLink->DataSet() ? FColumnLink->DataSet()->FindField(FFieldName) : nullptr;
  if (field == nullptr) return 100;
  nx_graphics::TCanvas& canvas = FGrid->MeasureCanvas();
  // The pinned font has no overhang.
  const int overhang = 0;
  // A field with display width 10 and a zero 7 pixels wide gives 10 * 7 + 4 = 74. A column that is
  // not plain text also gets room for a scroll bar and 4 pixels, so with a bar of 17 it comes to
  // 95.
  int width = (FKind != TNxGridColumtKind::ckText ? nx_widgets::ScrollBarSize() + 4 : 0) +
              field->DisplayWidth() * (canvas.TextWidth(u"0") - overhang) + overhang + 4;
  if (FGrid->HasOption(TNxMultiGridOption::goHeaders)) width = std::max(width, canvas.TextWidth(FCaption) + 4);
  return width;
}

String TNxMultiGridCustomColumn::GetEditMask() const {
  TField* field = FColumnLink->Active() ? FColumnLink->Field() : nullptr;
  if (field == nullptr) return String();
  // Date columns take the common date mask whatever mask the field itself carries.
  if (dynamic_cast<const TNxMultiGridDateColumn*>(this)) return CFxDateTime::DefDateMask(u' ');
  return field->EditMask();
}

// Only string fields give their size; other types, or a column without a field, give 0.
int TNxMultiGridCustomColumn::GetEditLimit() const {
  TField* field = FColumnLink->Field();
  if (field && (field->DataType() == ftString || field->DataType() == ftWideString)) return field->Size();
  return 0;
}

void TNxMultiGridCustomColumn::RefreshColumnText() {
  if (!Destroying() && OnRefreshColumnText) OnRefreshColumnText(this);
}

void TNxMultiGridCustomColumn::RefreshEditor() {
  if (FColumnLink->Active() && FGrid && FGrid->EditMode() && FGrid->InplaceEdit()) FGrid->InplaceEdit()->UpdateFromColumn();
}

void TNxMultiGridCustomColumn::AfterSetInplaceEdit(TNxInplaceEdit* AEdit) {
  if (!AEdit) return;
  if (TNCLEditButton* button = AEdit->Button()) {
    button->SetImageIndex(2);
    button->SetDisabledImageIndex(0);
    button->SetHotImageIndex(4);
    button->SetPressedImageIndex(4);
  }
  AEdit->ResetColors(false);
  // UpdateEditor hides the button before it calls this method, so here it comes back for each edit
  // style except the simple one.
  if (AEdit->Button()) AEdit->Button()->SetVisible(AEdit->EditStyle() != TNxEditStyle::esSimple);
  AEdit->SetDataField(FFieldName);
}

void TNxMultiGridCustomColumn::ActiveChange() {
  if (FColumnLink->Active()) FColumnLink->SetFieldName(FFieldName);
  RefreshEditor();
}

void TNxMultiGridCustomColumn::DataChange() {
  if (!FColumnLink->Active()) return;
  // The text is refreshed only if the edited row is loaded and shown in this column's layout; in
  // another layout the column is not on that row.
  if (FGrid && FGrid->InplaceRow() >= 0 && FGrid->ActiveRows().Exists(FGrid->InplaceRow()) &&
      FGrid->ActiveRows().Rows(FGrid->InplaceRow())->KnownLayout() == FLayout)
    RefreshColumnText();
  if (FGrid && FGrid->EditMode() && FGrid->InplaceEdit() && FGrid->SelectedColumn() == this) RefreshEditor();
  if (Destroying()) return;
  if (OnDataChangeEvent) OnDataChangeEvent(this);
  // Comes last because it may switch the grid into edit mode, after the texts and the
  // OnDataChangeEvent handler have dealt with the new data.
  if ((ComponentState() & csDesigning) == 0) UpdateReadOnly();
}

// Works out the read-only state again for the current record. The business object is asked first,
// then the state loaded from the form, then the grid, and the first refusal settles it.
void TNxMultiGridCustomColumn::UpdateReadOnly() {
  // Without this reset a refusal for one record would carry over to the next.
  SetReadOnly(false);
  if (!ReadOnly() && FGrid) {
    if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(FColumnLink->DataSet())) {
      TIntfPtr<INxBusinessObject> current = objects->CurrentObject();
      if (current && !ReadOnlyByObject(current)) {
        // The object that holds the field: for a dotted name the one the links lead to,
        // the name shortened to its last part. Its code must be positive and the object
        // must refuse the change.
        String name = FFieldName;
        TIntfPtr<INxBusinessObject> holder;
        if (auto links = Supports<INxLinkFieldValidation>(current))
          holder = links->FindFieldOwner(name);
        else if (name.find(u'.') == String::npos)
          holder = current;
        auto data = Supports<INxBusinessData>(holder);
        const Integer code = data ? data->GetFieldCode(name) : 0;
        if (code > 0 && !holder->CanUpdateField(name)) SetReadOnly(true);
      }
    }
  }
  if (!ReadOnly()) {
    if (fReadOnlyBackup)
      SetReadOnly(true);
    else if (FGrid)
      SetReadOnly(FGrid->GetColumnReadOnly(this));
  }
  // A column found writable brings the grid into edit mode and to its first column, so a mere data
  // change can open the editor. SetEditMode still checks whether editing is allowed.
  if (!ReadOnly() && FGrid && !FGrid->EditMode()) {
    FGrid->SetEditMode(true);
    FGrid->SetFirstColumn();
  }
}

void TNxMultiGridCustomColumn::Change() {
  if (OnChangeEvent) OnChangeEvent(this);
}

String TNxMultiGridCustomColumn::GetText() {
  TField* field = FColumnLink->Active() ? FColumnLink->Field() : nullptr;
  if (field == nullptr) return String();
  // The check comes before the handler, so OnGetTextEvent never sees or replaces the value of a
  // protected field.
  if (!TFieldHelper::Accessible(field)) return TFieldHelper::cProtectedText;
  // A blob shows its content; its display text would usually be just a type marker.
  String text = field->IsBlob() ? field->AsString() : field->DisplayText();
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  if (FAutoSize && FGrid) fMaxTextWidth = std::max(fMaxTextWidth, TextWidthWithMargin(FGrid, Trim(text)));
  return text;
}

// The handler may rewrite the text first, then the field's type decides the check, then the value
// is written. A refused text is shown in a message and leaves by EAbort, with the field untouched.
// Without an active field the text is dropped after the handler has run.
void TNxMultiGridCustomColumn::SetText(const String& AText) {
  String text = AText;
  if (OnSetTextEvent) OnSetTextEvent(this, text);
  TField* field = FColumnLink->Active() ? FColumnLink->Field() : nullptr;
  if (field == nullptr) return;
  const TFieldType type = field->DataType();
  if (MultiGridIntegerField(type)) {
    String digits = text;
    if (fFS.ThousandSeparator != 0)
      digits.erase(std::remove(digits.begin(), digits.end(), fFS.ThousandSeparator), digits.end());
    // The text must make a number of the field's width: 64 bits for a large integer (and
    // the unsigned 32 bits of a long word), 32 bits for the others.
    int64_t value = 0;
    bool fits = TryStrToInt64(digits, value);
    // 4000000000 fits a long word but is refused for a plain integer, and -1 is refused for a long
    // word.
    if (fits && type == ftLongWord) fits = value >= 0 && value <= int64_t(UINT32_MAX);
    else if (fits && type != ftLargeint) fits = value >= INT32_MIN && value <= INT32_MAX;
    if (!fits) MultiGridRefuse(FGrid, field, SMultiGridValueNotAllowed, text);
    text = digits;
  } else if (MultiGridFloatField(type)) {
    const String normal = NormalizeNumberText(text, FormatSettings());
    double value = 0;
    if (!TryStrToFloat(normal, value, FormatSettings())) MultiGridRefuse(FGrid, field, SMultiGridValueNotAllowed, text);
    text = normal;
  }
  if (!MultiGridDateTimeField(type)) {
    TFieldHelper::SetProtectedText(field, text);
    return;
  }
  // A date for an inaccessible field is dropped without a message.
  if (!TFieldHelper::Accessible(field)) return;
  const TDateTime value = CFxDateTime::StrToDateFmtDef(CFxDateTime::DefDateFormat(), text, 0);
  // EAbort is caught first because it is itself an Exception; in the general branch a quiet stop
  // would turn into an invalid date message.
  try {
    field->SetAsDateTime(value);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception&) {
    MultiGridRefuse(FGrid, field, SMultiGridInvalidDate, text);
  }
}

// Each stage can only refuse: the handler, the field type, then the dataset's validator if it has
// one. Without a field, only the handler has a say.
bool TNxMultiGridCustomColumn::IsValidChar(char16_t InputChar) {
  if (IsValidCharEvent && !IsValidCharEvent(this, InputChar)) return false;
  TField* field = FColumnLink->Field();
  if (field == nullptr) return true;
  if (!MultiGridFieldAcceptsChar(field, InputChar)) return false;
  if (auto validator = SupportsObject<INxValidationCharObject>(FColumnLink->DataSet()))
    return validator->IsValidChar(FFieldName, InputChar);
  return true;
}

// A lookup column replaces the entry with the first pick list item that begins with it, ignoring
// case: with Brno, Praha and Prešov, "pr" becomes "Praha". An empty entry matches the first item.
// The handler then has the last word, and the result tells whether the text differs from what was
// typed.
bool TNxMultiGridCustomColumn::CompleteText(String& AText) {
  const String entry = AText;
  // FPickList is tested directly, since PickList() would create an empty list just to search it.
  if (FKind == TNxGridColumtKind::ckLookup && FPickList) {
    for (Integer i = 0; i < FPickList->GetCount(); ++i) {
      const String item = FPickList->Get(i);
      if (item.size() >= AText.size() && AnsiSameText(StringView(item).substr(0, AText.size()), AText)) {
        AText = item;
        break;
      }
    }
  }
  if (OnCompletionEvent) OnCompletionEvent(this, AText);
  return AText != entry;
}

void TNxMultiGridCustomColumn::UserAction() {
  if (OnUserActionEvent) OnUserActionEvent(this);
}

// ---- TNxMultiGridColumn

TAlignment TNxMultiGridColumn::GetAlignment() const {
  TField* field = const_cast<TNxMultiGridColumn*>(this)->Field();
  return field ? field->Alignment() : TAlignment::taLeftJustify;
}

bool TNxMultiGridColumn::IsValidChar(char16_t InputChar) {
  if (!TNxMultiGridCustomColumn::IsValidChar(InputChar)) return false;
  TField* field = Field();
  return field == nullptr || MultiGridFieldAcceptsChar(field, InputChar);
}

}  // namespace nx_nvcl
