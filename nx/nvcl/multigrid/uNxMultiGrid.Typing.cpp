// The multi-line grid editor's typing aids: completion from the pick list, thousand
// separators while typing, the decimal and bounds check, the decimal places of a column,
// the number keys of a Czech keyboard and the keys of date columns.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "adopted/nal/mt/MtMemDS.h"
#include "base/lib/Core/objects/business/uBOFieldExtensions.h"
#include "base/lib/Core/objects/business/uBusObjExt.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/cmpl/uDataset.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/numbers/uNumEditFunc.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/DateUtils.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

bool MultiGridTypingIsFloat(TField* AField) {
  if (!AField) return false;
  switch (AField->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

bool MultiGridTypingIsInteger(TField* AField, bool AUpTo32Bits) {
  if (!AField) return false;
  switch (AField->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte: case ftLongWord:
      return true;
    case ftLargeint: return !AUpTo32Bits;
    default: return false;
  }
}

bool MultiGridTypingIsNumericTime(TNxMultiGridCustomColumn* AColumn) {
  return dynamic_cast<TNxMultiGridNumericTimeColumn*>(AColumn) != nullptr;
}

}  // namespace

// ---- change handling

void TNxInplaceEdit::Change() {
  TNCLEdit::Change();
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  if (c) c->Change();
  const String text = Text();
  if (c && !fBlock && (c->Complete() || c->Kind() == TNxGridColumtKind::ckLookup) && text != FLastText) {
    if (c->IsRollColumn()) {
      if (!FGrid->InPlaceEditUpdating()) StartWhisperer();
    } else if (FKey == VK_BACK || FKey == VK_DELETE) {
      FLastText = text;
    } else if (!text.empty()) {
      String completed = text;
      if (c->CompleteText(completed)) {
        fBlock = true;
        try {
          const int n = static_cast<int>(text.size());
          SetText(completed);
          SetSel(n, static_cast<int>(completed.size()));
          FLastText = completed.substr(0, static_cast<size_t>(n));
        } catch (...) {
          fBlock = false;
          throw;
        }
        fBlock = false;
      }
    }
  }
  if (c && ThousandsApply(c)) FormatThousands();
  if (FGrid && c) FGrid->UpdateText();
}

bool TNxInplaceEdit::ThousandsApply(TNxMultiGridCustomColumn* AColumn) {
  if (FFormatting) return false;
  TField* field = AColumn->Field();
  if (!field) return false;
  if (dynamic_cast<TNxMultiGridLookupColumn*>(AColumn)) return false;
  if (MultiGridTypingIsFloat(field)) return !MultiGridTypingIsNumericTime(AColumn);
  if (MultiGridTypingIsInteger(field, true))
    if (auto* numeric = dynamic_cast<TNumericField*>(field)) return numeric->DisplayFormat.find(u',') != String::npos;
  return false;
}

void TNxInplaceEdit::FormatThousands() {
  FFormatting = true;
  try {
    String t = Text();
    const int oldLength = static_cast<int>(t.size());
    const int selStart = SelStart();
    if (!t.empty() && t != u"-") t = StripThousandSeparators(t);
    t = InsertThousandSeparators(t, true);
    if (t != Text()) {
      SetText(t);
      if (HandleAllocated() && Focused() && FGrid && (FGrid->ComponentState() & csDesigning) == 0) {
        const int caret = std::clamp(selStart + static_cast<int>(t.size()) - oldLength, 0, static_cast<int>(t.size()));
        SetSel(caret, caret);
      }
    }
  } catch (...) {
    FFormatting = false;
    throw;
  }
  FFormatting = false;
}

// ---- decimal places and bounds

bool TNxInplaceEdit::IsValidChar(WideChar AKey) {
  if (fDecimalPlaces == 0) return true;
  String candidate = Text();
  const int start = std::clamp(SelStart(), 0, static_cast<int>(candidate.size()));
  const int length = std::clamp(SelLength(), 0, static_cast<int>(candidate.size()) - start);
  candidate.replace(static_cast<size_t>(start), static_cast<size_t>(length), 1, AKey);
  candidate = NormalizeNumberText(candidate, fFS);
  const size_t p = candidate.find(fFS.DecimalSeparator);
  size_t e = String::npos;
  for (size_t i = 0; i < candidate.size(); ++i)
    if (candidate[i] == u'E' || candidate[i] == u'e') {
      e = i;
      break;
    }
  if (p != String::npos) {
    const size_t end = e != String::npos && e > p ? e : candidate.size();
    if (end - p - 1 > fDecimalPlaces) return false;
  }
  double value = 0;
  const WideChar separator = fFS.DecimalSeparator;
  if (!TextToFloatWithSeparator(candidate, value, &separator)) return false;
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  if (FGrid && FGrid->OnGetBoundaryValues && c) {
    double aMin = 0, aMax = 0;
    FGrid->OnGetBoundaryValues(this, c, aMin, aMax);
    TField* field = c->Field();
    if (MultiGridTypingIsFloat(field) && !MultiGridTypingIsNumericTime(c))
      return CFxFloat::Between(aMin, value, aMax, fDecimalPlaces);
    if (MultiGridTypingIsInteger(field, false)) return CFxFloat::Between(aMin, value, aMax, 0);
  }
  return true;
}

Byte TNxInplaceEdit::DecimalPlacesOfColumn(TNxMultiGridCustomColumn* AColumn) {
  TField* field = AColumn ? AColumn->Field() : nullptr;
  Byte places = 0;
  if (auto* floatField = dynamic_cast<TFloatField*>(field)) places = static_cast<Byte>(floatField->Precision & 0xFF);
  if (FGrid && FGrid->OnGetCellDecimalPlaces) {
    TNxMultiGridCustomColumn* column = AColumn;
    FGrid->OnGetCellDecimalPlaces(this, column, places);
    return places;
  }
  if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(FGrid ? FGrid->DataSet() : nullptr)) {
    // Over business objects the field information the current object registers gives them.
    if (const TIntfPtr<INxBusinessObject> object = AColumn ? objects->CurrentObject() : nullptr)
      if (const TIntfPtr<INxFieldInfo> info = CFxBOExt::FindFieldInfo(object.get(), AColumn->FieldName()))
        places = static_cast<Byte>(info->GetPrecision() & 0xFF);
    return places;
  }
  if (auto* memory = dynamic_cast<TMtMemoryData*>(FGrid ? FGrid->DataSet() : nullptr)) {
    Byte precision = places;
    if (memory->OnGetFieldPrecision && memory->OnGetFieldPrecision(memory, field, precision)) places = precision;
  }
  return places;
}

void TNxInplaceEdit::CorrectNumericKey(WideChar& AKey) {
  TNxMultiGridCustomColumn* c = FGrid ? FGrid->SelectedColumn() : nullptr;
  TField* field = c ? c->ColumnLink().Field() : nullptr;
  if (!field) return;
  if (MultiGridTypingIsInteger(field, false)) {
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(AKey);
  } else if (MultiGridTypingIsFloat(field)) {
    CFxNumEditKeyFunc::CorrectDecimalSeparator(AKey, fFS);
    CFxNumEditKeyFunc::CorrectCzechCharAsNumber(AKey);
  }
}

// ---- date columns

void TNxInplaceEdit::ApplyDateStep(TDateTime ADate) {
  auto* column = dynamic_cast<TNxMultiGridDateColumn*>(FGrid ? FGrid->SelectedColumn() : nullptr);
  if (!column) return;
  column->ApplyDate(ADate);
  InitValue(CFxDate::DateToStr(ADate, u"", u""));
  SelectAll();
}

bool TNxInplaceEdit::DateKeyDown(Word& AKey, TShiftState AShift) {
  auto* column = dynamic_cast<TNxMultiGridDateColumn*>(FGrid ? FGrid->SelectedColumn() : nullptr);
  if (!column) return false;
  const bool plus = AKey == VK_ADD, minus = AKey == VK_SUBTRACT;
  if (column->PopupVisible() && column->HasPopup()) {
    switch (AKey) {
      case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_ADD: case VK_SUBTRACT:
        column->PopupWindow()->KeyDown(AKey, AShift);
        AKey = 0;
        return true;
      default: return false;
    }
  }
  if (!(plus || minus) || !FGrid->CanEditModify()) return false;
  TDateTime base = 0;
  if (!CFxDate::TryStrToDate(column->Text(), base)) base = Now();
  base = CFxMonthCalendar::NvlDate(base, Now());
  const TShiftState mods = AShift & (ssShift | ssAlt | ssCtrl);
  TDateTime d = 0;
  if (mods == 0)
    d = plus ? base + 1 : base - 1;
  else if (mods == ssShift)
    d = plus ? CFxMonthCalendar::IncMonth(base) : CFxMonthCalendar::DecMonth(base);
  else if (mods == (ssShift | ssCtrl))
    d = plus ? CFxMonthCalendar::IncYear(base) : CFxMonthCalendar::DecYear(base);
  else
    return false;
  ApplyDateStep(d);
  AKey = 0;
  return true;
}

void TNxInplaceEdit::DateKeyPress(WideChar& AKey) {
  auto* column = dynamic_cast<TNxMultiGridDateColumn*>(FGrid ? FGrid->SelectedColumn() : nullptr);
  if (!column || AKey == 0) return;
  const bool open = column->PopupVisible() && column->HasPopup();
  const bool separator = AKey == u',' || AKey == u'.' || AKey == u'/';
  if (separator && !open) {
    if (WholeTextSelected()) {
      Deselect();
      SetSel(0, 0);
    }
    AKey = fFS.DateSeparator;
  } else if (separator) {
    AKey = 0;
  } else if (AKey == 13 && open) {
    column->CloseUpPopup(true);
    AKey = 0;
  } else if (open && (AKey == u'+' || AKey == u'-' || AKey == u'T' || AKey == u't')) {
    Word key = AKey == u'+' ? VK_ADD : AKey == u'-' ? VK_SUBTRACT : static_cast<Word>(u'T');
    column->PopupWindow()->KeyDown(key, 0);
    AKey = 0;
  } else if (AKey == u'+' || AKey == u'-') {
    AKey = 0;
  } else if (AKey == u'T' || AKey == u't') {
    if (FGrid->CanEditModify()) ApplyDateStep(Date());
    AKey = 0;
  }
}

}  // namespace nx_nvcl
