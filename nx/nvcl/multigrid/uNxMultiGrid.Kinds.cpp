// The column kinds of the multi-line grid: Boolean ("Nie"/"Áno"), date with the calendar
// pop-up, numeric time (seconds as hours, minutes and seconds) and lookup (name=value lines).
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/uNxDateTimeScanner.h"
#include "nx/zud/text/aConsts.h"
#include "platform/os/DebugOutput.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/IntfCast.h"
#include "platform/text/Collation.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;

const char16_t* const SMultiGridBoolFalse = u"Nie";
const char16_t* const SMultiGridBoolTrue = u"Áno";
// Stands for "no date" in the cell. SetText and DropDown recognise it by exact comparison, so its
// ten characters, blanks included, must stay the same as what GetText returns.
const char16_t* const SMultiGridEmptyDate = u"  .  .    ";
// Taken by GetEditMask while the column has no mask of its own; GetText then shows two decimals of
// the seconds.
const char16_t* const SMultiGridTimeMask = u"99\\:99\\:99\\,99;1;0";

namespace {

// The mask of the numeric-time column that shows whole seconds.
const char16_t* const MultiGridTimeMaskWholeSeconds = u"99\\:99\\:99;1;0";

// Yields null while the column link is inactive, so callers must test the result before they touch
// the field.
TField* MultiGridKindField(TNxMultiGridCustomColumn* AColumn) {
  return AColumn->ColumnLink().Active() ? AColumn->ColumnLink().Field() : nullptr;
}

// Lets the lookup column decide whether an empty stored text may be read as the number 0.
bool MultiGridKindIntegerField(TField* AField) {
  switch (AField->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
      return true;
    default:
      return false;
  }
}

// A date as shown in the cell and written by the date keys: the default date format.
String MultiGridDateText(TDateTime ADate) { return CFxDate::DateToStr(ADate, CFxDateTime::DefDateFormat(), u""); }

}  // namespace

// ---- Boolean

TNxMultiGridBooleanColumn::TNxMultiGridBooleanColumn(TComponent* AOwner) : TNxMultiGridCustomColumn(AOwner) {
  SetKind(TNxGridColumtKind::ckLookup);
  SetWidth(50);
  SetDropDownRows(2);
  // The order of the two entries carries meaning: GetText and SetText take index 0 as false and
  // index 1 as true.
  PickList()->Add(SMultiGridBoolFalse);
  PickList()->Add(SMultiGridBoolTrue);
}

String TNxMultiGridBooleanColumn::GetText() {
  TField* field = MultiGridKindField(this);
  if (!field) return String();
  if (!TFieldHelper::Accessible(field)) return TFieldHelper::cProtectedText;
  if (field->DataType() == ftBoolean) return PickList()->Get(field->AsBoolean() ? 1 : 0);
  return TNxMultiGridCustomColumn::GetText();
}

void TNxMultiGridBooleanColumn::SetText(const String& AText) {
  String text = AText;
  // The handler runs before the field is looked up, so it is called even when the column has no
  // active field.
  if (OnSetTextEvent) OnSetTextEvent(this, text);
  TField* field = MultiGridKindField(this);
  if (!field) return;
  if (field->DataType() != ftBoolean) {
    TFieldHelper::SetProtectedText(field, text);
    return;
  }
  // A protected field is left as it is, without an error.
  if (!TFieldHelper::Accessible(field)) return;
  // Only the first two entries count, compared without regard to case. A text that matches neither
  // leaves the field unchanged.
  for (Integer i = 0; i < 2 && i < PickList()->GetCount(); ++i)
    if (AnsiSameText(PickList()->Get(i), text)) {
      field->SetAsBoolean(i == 1);
      return;
    }
}

// ---- date

TNxMultiGridDateColumn::TNxMultiGridDateColumn(TComponent* AOwner) : TNxMultiGridCustomColumn(AOwner) {
  SetKind(TNxGridColumtKind::ckUser);
  SetButtonStyle(TNxColumnButtonStyle::cbsEllipsis);
}

TNxMultiGridDateColumn::~TNxMultiGridDateColumn() {
  // The handler captures this column. It has to be taken off first, or a close-up arriving after
  // the column is gone would call into a destroyed object. The pop-up itself is not deleted here.
  if (fPopup) fPopup->OnCloseUp = nullptr;
  fPopup = nullptr;
}

TNCLPopupCalendar* TNxMultiGridDateColumn::PopupWindow() {
  // The calendar is created on first use and kept for later ones. Without a grid the result is
  // null, which UserAction and DropDown check.
  if (!fPopup && Grid()) {
    fPopup = CreatePopupCalendar(Grid());
    fPopup->OnCloseUp = [this](bool AAccept) { CloseUpPopup(AAccept); };
  }
  return fPopup;
}

// Works from the text of the base class, which it scans back into a date and writes again in the
// default date format. An empty text and the null date both give the blank placeholder, while a
// protected field gives the protected text before any scanning.
String TNxMultiGridDateColumn::GetText() {
  TField* field = MultiGridKindField(this);
  if (field && !TFieldHelper::Accessible(field)) return TFieldHelper::cProtectedText;
  const String text = TNxMultiGridCustomColumn::GetText();
  if (Trim(text).empty()) return SMultiGridEmptyDate;
  // The date-time scanner takes the numbers in the format's order, so the text of a value
  // with a time of day reads as its day, and with ShowTime as its day and time.
  const TDateTime value =
      fShowTime ? TNxDateTimeScanner::ConvertDateTime(text, TNxDateTimeScannerOption::dtsoOrder)
                : TNxDateTimeScanner::ConvertDateTimeFormat(text, FormatSettings().ShortDateFormat,
                                                            TNxDateTimeScannerOption::dtsoOrder);
  if (value == cNullDate) return SMultiGridEmptyDate;
  String shown = MultiGridDateText(value);
  // In the format "nn" means minutes, so a value at seven minutes past two in the afternoon gets "
  // 14:07" after its day.
  if (fShowTime) shown += FormatDateTime(u" hh:nn", value);
  return shown;
}

void TNxMultiGridDateColumn::SetText(const String& AText) {
  String text = AText;
  // The blank placeholder and the all-zero text both mean no date, and both reach the base class
  // as the text of date 0.
  if (text == SMultiGridEmptyDate || text == u"00.00.0000") text = CFxDate::DateToStr(0, u"", u"");
  TNxMultiGridCustomColumn::SetText(text);
}

// Works as a toggle: a second action while the calendar is open closes it and takes the date it
// shows.
void TNxMultiGridDateColumn::UserAction() {
  TNxMultiGridCustomColumn::UserAction();
  if (!PopupWindow()) return;
  if (fPopupVisible)
    CloseUpPopup(true);
  else
    DropDown();
}

void TNxMultiGridDateColumn::DropDown() {
  if (ReadOnly() || fPopupVisible || !PopupWindow()) return;
  TNxInplaceEdit* edit = Grid()->InplaceEdit();
  TRect editRect;
  if (edit && edit->EditorVisible()) {
    const TPoint origin = ClientToScreen(*edit, TPoint{0, 0});
    editRect = TRect{origin.X, origin.Y, origin.X + edit->Width(), origin.Y + edit->Height()};
  }
  const TPoint at = NCLRect::GetHappyPosition(editRect, fPopup->Width(), fPopup->Height(), false);
  const String text = Text();
  // An empty cell is given today's date on opening, before the user has picked anything.
  if (text.empty() || text == SMultiGridEmptyDate) SetText(MultiGridDateText(Date()));
  // The text is read again because the line above may have just changed it; a text that is no date
  // falls back to today.
  const TDateTime shown = CFxDateTime::StrToDateFmtDef(CFxDateTime::DefDateFormat(), Text(), Date());
  // The whole part of a date-time is the day and the fraction its time, so 45000.75 is handed to
  // the calendar as 45000.
  fPopup->SetValue(NewPopupDate(std::floor(shown)));
  fPopup->Show(at);
  // Set only after Show has returned, so a failing Show does not leave the column believing that
  // the calendar is open.
  fPopupVisible = true;
  if (edit) {
    edit->SetHideCaret();
    edit->SetDatePopupVisible(true);
  }
}

// Common end of every way of closing: the toggle and the pop-up's own handler may accept, CloseUp
// and CancelMode never do. The date is read before the window is hidden, and the visible flag is
// cleared before the date is applied.
void TNxMultiGridDateColumn::CloseUpPopup(bool AAccept) {
  if (!fPopupVisible || !fPopup) return;
  // A control that holds the mouse capture is told to let go of it before the window disappears.
  if (TControl* capture = Application().Capture()) capture->Perform(WM_CANCELMODE);
  TDateTime date = 0;
  // If the pop-up's value does not offer this interface the date stays 0, which ApplyDate treats
  // as no date.
  if (auto value = Supports<INxPopupValue<TDate>>(fPopup->GetValue())) date = value->GetValue();
  fPopup->Hide();
  TNxInplaceEdit* edit = Grid() ? Grid()->InplaceEdit() : nullptr;
  if (edit && edit->CanFocus() && edit->EditorVisible()) {
    try {
      edit->SetFocus();
      edit->SetShowCaret();
    } catch (...) {
      // The close-up must finish (the date taken below); a focus that cannot come back to
      // the cell's editor is reported, not raised.
      ReportUnraisedFailure(u"TNxMultiGridDateColumn: the focus could not return after the calendar closed",
                            std::current_exception());
    }
  }
  fPopupVisible = false;
  if (edit) edit->SetDatePopupVisible(false);
  // A cancelled close-up ends here, with the editor's state reset but the field and the edited
  // text untouched.
  if (!AAccept) return;
  ApplyDate(date);
  if (edit) {
    edit->InitValue(MultiGridDateText(date));
    edit->SelectAll();
  }
  // The grid keeps rendered rows as images, so the changed value shows only after the row is
  // painted anew.
  if (Grid()) Grid()->RepaintCurrentRow();
}

void TNxMultiGridDateColumn::CloseUp() {
  if (fPopupVisible) CloseUpPopup(false);
}

void TNxMultiGridDateColumn::CancelMode(TControl* ASender) {
  if (!fPopupVisible || !fPopup) return;
  // A click inside the calendar also arrives here and must not close it; any other sender closes
  // it without taking the date.
  if (IsWithin(ASender, fPopup)) return;
  CloseUpPopup(false);
}

void TNxMultiGridDateColumn::ApplyDate(TDateTime Value) {
  TField* field = MultiGridKindField(this);
  // Nothing is written unless the column link is already editing; this method does not start an
  // edit itself.
  if (!field || !ColumnLink().Editing()) return;
  if (!TFieldHelper::Accessible(field)) return;
  if (CFxDateTime::ValidDate(Value) && Value != 0) {
    TDateTime day = std::floor(Value);
    // With the time shown, a new day keeps the time already stored: 45000.75 with day 45010 picked
    // becomes 45010.75. A null field has no time to keep and gets the bare day.
    if (fShowTime && !field->IsNull()) {
      const TDateTime current = field->AsDateTime();
      day += current - std::floor(current);
    }
    field->SetAsDateTime(day);
  } else {
    SetText(String());
    field->SetAsDateTime(0);
  }
}

void TNxMultiGridDateColumn::AfterSetInplaceEdit(TNxInplaceEdit* AEdit) {
  // The base class goes first, so that the button images set here are the ones that remain.
  TNxMultiGridCustomColumn::AfterSetInplaceEdit(AEdit);
  if (!AEdit || !AEdit->Button()) return;
  AEdit->Button()->SetImageIndex(26);
  AEdit->Button()->SetDisabledImageIndex(24);
  AEdit->Button()->SetHotImageIndex(28);
  AEdit->Button()->SetPressedImageIndex(28);
  AEdit->ResetColors(true);
}

// ---- numeric time

String TNxMultiGridNumericTimeColumn::GetEditMask() const { return fMask.empty() ? String(SMultiGridTimeMask) : fMask; }

String TNxMultiGridNumericTimeColumn::GetText() {
  TField* field = MultiGridKindField(this);
  if (!field) return String();
  // The mask decides the precision: only the exact whole-seconds mask drops the decimals of the
  // seconds.
  const bool wholeSeconds = Trim(GetEditMask()) == MultiGridTimeMaskWholeSeconds;
  const double value = field->AsFloat();
  String text;
  // Anything nearer to zero than half a hundredth would round to zero, so the fixed text is used;
  // -0.004 therefore shows no sign.
  if (std::fabs(value) < 0.005)
    text = wholeSeconds ? u"00:00:00" : u"00:00:00,00";
  else
    try {
      text = CFxDateTime::FormatDurationInS(value, wholeSeconds ? 0 : 2, true);
    } catch (const EInvalidOp&) {
      return String();  // seconds no clock shows: the cell stays empty, painting goes on
    }
  // A mask with more than two hour places needs hours of at least three digits to line up with it.
  // With "999\:99\:99;1;0" the separator stands at 3, and "12:30:00", whose colon is at 2, gets
  // one zero and becomes "012:30:00".
  if (!ReadOnly() && !fMask.empty()) {
    const size_t hourMask = fMask.find(u"\\:");
    const size_t colon = text.find(u':');
    if (hourMask != String::npos && hourMask > 2 && colon != String::npos && colon < 3)
      text.insert(0, 3 - colon, u'0');
  }
  return text;
}

void TNxMultiGridNumericTimeColumn::SetText(const String& AText) {
  String text = AText;
  // Places left blank in the mask count as zeros, otherwise the conversion below would fail on
  // them: " 1:05: 7" becomes "01:05:07".
  for (char16_t& c : text)
    if (c == u' ') c = u'0';
  if (OnSetTextEvent) OnSetTextEvent(this, text);
  TField* field = MultiGridKindField(this);
  if (!field) return;
  String rest = text;
  // Each call takes the part before the next colon off the front of rest, so hours must be read
  // before minutes, and what remains is the seconds.
  const String hoursText = ZUDToken::GetToken(rest, u":");
  const String minutesText = ZUDToken::GetToken(rest, u":");
  const double hours = StrToFloat(hoursText, FormatSettings());
  const double minutes = StrToFloat(minutesText, FormatSettings());
  const double seconds = StrToFloat(rest, FormatSettings());
  // Minutes or seconds out of range store 0 instead of raising an error, so 1:60:00 becomes 0. The
  // hours have no such limit.
  if (minutes > 59 || seconds > 59.99) {
    field->SetAsFloat(0);
    return;
  }
  // For example 1:02:03 gives 3600 + 120 + 3 = 3723 seconds.
  const double total = hours * 3600 + minutes * 60 + seconds;
  // A part too large for a number of seconds is no time either.
  if (!std::isfinite(total)) throw EConvertError(Format(u"'%s' is not a valid floating point value", {text}));
  field->SetAsFloat(total);
}

// ---- lookup

TNxMultiGridLookupColumn::TNxMultiGridLookupColumn(TComponent* AOwner) : TNxMultiGridCustomColumn(AOwner) {
  SetKind(TNxGridColumtKind::ckLookup);
}

TNxMultiGridLookupColumn::~TNxMultiGridLookupColumn() = default;

TStrings* TNxMultiGridLookupColumn::Values() {
  // The list is made on first request. The other methods test FValues directly instead of calling
  // this one, because a missing list means that the column has no values and must not be created
  // by asking.
  if (!FValues) {
    FValues = std::make_unique<TStringList>();
    FValues->OnChange = [this](TObject*) { RebuildPickList(); };
  }
  return FValues.get();
}

void TNxMultiGridLookupColumn::SetValues(TStrings* AValue) {
  // Null drops the list, while any other argument is copied into the column's own list, so the
  // caller keeps its object.
  if (AValue == nullptr)
    FValues.reset();
  else
    Values()->Assign(*AValue);
  RebuildPickList();
}

void TNxMultiGridLookupColumn::Loaded() {
  TNxMultiGridCustomColumn::Loaded();
  RebuildPickList();
}

void TNxMultiGridLookupColumn::RebuildPickList() {
  TNxMultiGrid* grid = Grid();
  // The pick list belongs to the current row only. Painting moves the active record through the
  // other rows, and a change of values during that must not replace the entries of the row being
  // edited.
  if (!grid || !grid->DataLink().DataSet() || grid->DataLink().ActiveRecord() != grid->RowIndex()) return;
  if (FValues) {
    PickList()->BeginUpdate();
    PickList()->Clear();
    for (Integer i = 0; i < FValues->GetCount(); ++i) PickList()->Add(FValues->Names(i));
    PickList()->EndUpdate();
    // The list opens with one row for each name but at most 7: 3 names give 3 rows, 20 names give
    // 7.
    SetDropDownRows(static_cast<Cardinal>(std::min<Integer>(FValues->GetCount(), 7)));
  } else {
    SetPickList(nullptr);
    SetDropDownRows(0);
  }
}

String TNxMultiGridLookupColumn::GetText() {
  // A handler may supply other values for each row, so it runs before the list is copied and
  // searched.
  if (fRefreshValuesInGetText && OnGetValues) OnGetValues(this);
  TStringList saved;
  if (FValues) saved.Assign(*FValues);
  String text;
  // A text supplied by the handler wins; the field is consulted only when the text comes back
  // empty.
  if (OnGetTextEvent) OnGetTextEvent(this, text);
  TField* field = MultiGridKindField(this);
  if (text.empty() && field) {
    if (fTextFromField) {
      text = TFieldHelper::GetProtectedAsString(field);
    } else {
      // Searches from the stored value to its name by exact comparison. With duplicate values the
      // first line wins, and no match gives an empty text.
      auto nameOf = [this](const String& AValue) {
        if (FValues)
          for (Integer i = 0; i < FValues->GetCount(); ++i)
            if (FValues->ValueFromIndex(i) == AValue) return FValues->Names(i);
        return String();
      };
      const String stored = TFieldHelper::GetProtectedAsString(field);
      text = nameOf(stored);
      // An empty integer on an existing record stands for 0; a value that has no name stays
      // without one.
      TDataSet* ds = ColumnLink().DataSet();
      // With the line "None=0" an empty integer field shows "None", but only while the active
      // record lies within the record count.
      if (text.empty() && stored.empty() && MultiGridKindIntegerField(field) && ds &&
          ColumnLink().ActiveRecord() < ds->RecordCount())
        text = nameOf(u"0");
    }
  }
  if (FValues) {
    // The list is put back as it was before the text handler ran. The change handler is off
    // meanwhile, since otherwise reading a text would rebuild the pick list each time.
    FValues->OnChange = nullptr;
    FValues->Assign(saved);
    FValues->OnChange = [this](TObject*) { RebuildPickList(); };
  }
  return text;
}

bool TNxMultiGridLookupColumn::IsValidChar(char16_t InputChar) {
  return IsValidCharEvent ? IsValidCharEvent(this, InputChar) : true;
}

void TNxMultiGridLookupColumn::SetText(const String& AText) {
  String text = AText;
  if (OnSetTextEvent) OnSetTextEvent(this, text);
  TField* field = MultiGridKindField(this);
  if (!field) return;
  String value;
  // The reverse of GetText: with the line "Open=1" the text "Open" stores "1". A text that is no
  // known name stores an empty value.
  if (FValues) {
    const Integer index = FValues->IndexOfName(text);
    if (index >= 0) value = FValues->ValueFromIndex(index);
  }
  TFieldHelper::SetProtectedText(field, value);
}

void TNxMultiGridLookupColumn::AfterSetInplaceEdit(TNxInplaceEdit* AEdit) {
  TNxMultiGridCustomColumn::AfterSetInplaceEdit(AEdit);
  if (AEdit && AEdit->Button()) {
    AEdit->Button()->SetImageIndex(2);
    AEdit->Button()->SetDisabledImageIndex(0);
    AEdit->Button()->SetHotImageIndex(4);
    AEdit->Button()->SetPressedImageIndex(4);
    AEdit->ResetColors(false);
  }
  // Asked for even when there is no editor or button, so it stands outside the test above.
  if (OnGetValues) OnGetValues(this);
}

}  // namespace nx_nvcl
