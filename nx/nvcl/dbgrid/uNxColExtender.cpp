/*
 * Draws and evaluates user-defined grid columns and streams their settings. Draw asks
 * GetDisplayValue for the cell's value, which reads a dataset field directly or calls Evaluate;
 * conditions and background expressions take the same route through PrepareEvaluation and
 * EvaluatorFor. Results are cached per column by object id, version and a sub key: 0 for the
 * value, 1 for the condition, 2 for the background colour. TNxColumn owns the extender and a
 * read-only view of it, and the collection creates such columns and clears their caches.
 * Activation must precede the other settings, as it changes some of them.
 */
#include "nx/nvcl/dbgrid/uNxColExtender.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/settings/uObjects.h"
#include "base/lib/Core/model/uOID.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/data/DBFields.h"
#include "platform/graphics/Graphics.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/services/uNxScriptCanvasHandles.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/widgets/kernel/Themes.h"

#include <cmath>
#include <functional>
#include <vector>

namespace nx_nvcl {

using namespace nx_widgets;

const char16_t* const SNxUserDefColYes = u"Áno";
const char16_t* const SNxUserDefColNo = u"Nie";
const char16_t* const SNxUserDefColError = u"Chyba (%s)";
const char16_t* const SNxUserDefColCannotEval = u"Výraz nie je možné vyhodnotiť";
const char16_t* const SNxUserDefColItemNotFound = u"Položka vyúčtovania (%s) nebola nájdená";
const char16_t* const SNxColumnClassName = u"TNxColumn";

namespace {

// Stays in the cell when a linked column's field does not fit the display type, such as a
// percentage over a text field; on the other paths the evaluated result replaces it.
const char16_t* const kNxColUnknownValue = u"?????";

// Text that cannot be unpacked counts as blank, so a caller that gets False may unpack the same
// text again without handling an error.
bool NxColBlankOrNullGuid(const String& APacked) {
  if (Trim(APacked).empty()) return true;
  try {
    return ZUDGuid::Unpack(APacked) == TGUID{};
  } catch (const Exception&) {
    return true;
  }
}

bool NxColInEditStates(TDataSet* ADataSet) {
  if (!ADataSet) return false;
  const TDataSetState s = ADataSet->State();
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

}  // namespace

// What an evaluation reads: the row object, or the row's fields as a field list (in-memory
// datasets) or as parameters (other datasets).
struct TNxColRowContext {
  TDataSet* DataSet = nullptr;
  TIntfPtr<INxBusinessObject> RowObject;
  std::unique_ptr<TNxFieldList> Fields;
  TOwnedPtr<TNxParameters> Params;
  // Set for in-memory datasets: EvaluatorFor then demands a field-list evaluator, and the row is
  // read from Fields instead of RowObject and Params.
  bool Memory = false;
  // Set when the row's id has an invalid length. PrepareEvaluation then returns False, so the cell
  // gets an empty result rather than an error text.
  bool Rejected = false;
};

struct TNxColExtender::TEvaluation {
  TNxColRowContext Context;
  TIntfPtr<INxGridToColumnConnector> Grid;
  // Null when there is no row object, because the cache key needs its id and version; OID and
  // Version below are filled only together with it.
  TNxRptEvResultCache* Cache = nullptr;
  String OID;
  Integer Version = 0;
};

// ---- the extender

TNxColExtender::TNxColExtender(INxColumnToColExtenderConnector* AColumn)
    : fColumn(AColumn), fHiddenList(std::make_unique<TStringList>()) {}

TNxColExtender::~TNxColExtender() = default;

// Goes through the setters, so their side effects apply to the target, and their order matters.
// SetActive comes first: it empties the column's own field name and sets the design flag, which
// the later call overwrites with the source's value. SetActiveOnSystem follows because it is
// ignored while the target is active.
void TNxColExtender::Assign(const TNxColExtender& ASource) {
  if (&ASource == this) return;
  TNxColExtender& s = const_cast<TNxColExtender&>(ASource);
  SetActive(s.GetActive());
  SetActiveOnSystem(s.GetActiveOnSystem());
  SetIsSystem(s.GetIsSystem());
  SetIsDesign(s.GetIsDesign());
  SetColumnID(s.GetColumnID());
  SetColumnType(s.GetColumnType());
  SetDisplayType(s.GetDisplayType());
  SetFieldName(s.GetFieldName());
  SetExpression(s.GetExpression());
  SetDisplayLinkedField(s.GetDisplayLinkedField());
  SetConditionalFormat(s.GetConditionalFormat());
  SetCondition(s.GetCondition());
  SetIsCondForeColor(s.GetIsCondForeColor());
  SetCondForeColor(s.GetCondForeColor());
  SetIsCondBackColor(s.GetIsCondBackColor());
  SetCondBackColor(s.GetCondBackColor());
  SetExpressionBackColor(s.GetExpressionBackColor());
  SetBackFillRectangle(s.GetBackFillRectangle());
  SetCondBold(s.GetCondBold());
  SetCondItalic(s.GetCondItalic());
  SetIsForeColor(s.GetIsForeColor());
  SetForeColor(s.GetForeColor());
  SetIsBackColor(s.GetIsBackColor());
  SetBackColor(s.GetBackColor());
  SetBold(s.GetBold());
  SetItalic(s.GetItalic());
  SetDisplayMask(s.GetDisplayMask());
  SetDisplayPercent(s.GetDisplayPercent());
  SetIsOver100Color(s.GetIsOver100Color());
  SetOver100Color(s.GetOver100Color());
  SetBusinessObjectCLSID(s.GetBusinessObjectCLSID());
}

TIntfPtr<INxGridToColumnConnector> TNxColExtender::Grid() const { return fColumn ? fColumn->GetGrid() : nullptr; }

// A dataset passed by the caller wins over the grid's. The result is null when neither exists,
// which the callers have to check.
TDataSet* TNxColExtender::DataSetOr(TDataSet* ADataset) const {
  if (ADataset) return ADataset;
  auto grid = Grid();
  return grid ? grid->GetDataSet() : nullptr;
}

// Switching on unbinds the column from its own field, since the extender now supplies the content.
// An id is made only in a grid being designed and only when none is there, so an existing id is
// kept. Switching off changes nothing but the flag.
void TNxColExtender::SetActive(bool AValue) {
  if (fActive == AValue) return;
  fActive = AValue;
  if (!AValue) return;
  if (fColumn) fColumn->SetFieldName(String());
  fIsDesign = true;
  auto grid = Grid();
  if (grid && (grid->GetComponentState() & csDesigning) && fColumnID.empty()) fColumnID = ZUDGuid::Pack(CreateGUID());
}

void TNxColExtender::SetActiveOnSystem(bool AValue) {
  // Ignored while the extender is active: the flag is for columns that keep their own field name,
  // which Draw inspects for the two-field form.
  if (AValue != fActiveOnSystem && !fActive) fActiveOnSystem = AValue;
}

void TNxColExtender::SetExpression(const String& AValue) {
  if (AValue == fExpression) return;
  fExpression = AValue;
  // The enumeration items belong to the old expression. State 0 means not looked up, 1 looked up
  // without items, 2 items present; going back to 0 makes the next GetDisplayValue of a counted
  // column look again.
  fHiddenList->Clear();
  fHiddenState = 0;
}

// Gives the text that is looked up as a field name or evaluated. A linked column with field name
// FIRM_ID, display type uddtRol and linked field Name gives "FIRM_ID.Name"; the other column types
// start from the expression instead.
String TNxColExtender::GetProperDBMeaning() {
  const bool rol = fDisplayType == TNxUserDefColDisplayType::uddtRol;
  const String& base = fColumnType == TNxUserDefColType::udtLinked ? fFieldName : fExpression;
  return rol ? base + u"." + fDisplayLinkedField : base;
}

// ---- drawing

struct TNxColExtender::TDrawState {
  INxGridToColumnConnector* Grid = nullptr;
  TColumn* Column = nullptr;
  TCanvas* Canvas = nullptr;
  TRect Rect;
  TGridDrawState State = 0;
  // The grid has the focus and the cell is selected, focused or on the current row. The highlight
  // then replaces the column's own colours.
  bool Highlighted = false;
  // False only for a marked or current-row cell of a grid without the focus, where the column's
  // own text and background colours are held back.
  bool OwnColors = false;
};

void TNxColExtender::Draw(TRect ARect, TGridDrawState AState) {
  // Kept before anything is evaluated, because PrepareEvaluation reads gdSelected from it.
  fGridDrawState = AState;
  auto grid = Grid();
  TColumn* column = fColumn ? fColumn->GetInstance() : nullptr;
  TCanvas* canvas = grid ? grid->GetCanvas() : nullptr;
  if (!grid || !column || !canvas) return;
  TDrawState d;
  d.Grid = grid.get();
  d.Column = column;
  d.Canvas = canvas;
  d.Rect = ARect;
  d.State = AState;
  const bool focused = grid->Focused();
  const bool marked = (AState & (gdSelected | gdFocused)) != 0;
  // The active record counts from 0 and the grid's rows include one more above the data, so record
  // 0 is compared with row 1.
  const bool currentRow = grid->GetActiveRecord() + 1 == grid->GetRow();
  d.Highlighted = focused && (marked || currentRow);
  d.OwnColors = focused || (!marked && !currentRow);
  const String fieldName = column->FieldName();
  // A field name that starts with "$" names two fields drawn side by side. This path ends before
  // the evaluation and the canvas hook.
  if (fActiveOnSystem && !fieldName.empty() && fieldName[0] == u'$') {
    DrawTwoFields(d);
    return;
  }
  const TNxEvalDisplayResult r = GetDisplayValue(nullptr);
  // Runs after the value is known and before anything is painted, so font or brush settings that
  // the script leaves on the canvas are what the drawing methods start from.
  RunCanvasHook(*grid, *canvas);
  using DT = TNxUserDefColDisplayType;
  // Protected data never reaches the type-specific drawing: a check box column shows the
  // unavailable box, the others the protection text.
  if (r.ExceptionType == NxEvETDataProtection) {
    if (fDisplayType == DT::uddtCheck)
      DrawCheckBox(d, false, false);
    else
      DrawCellText(d, SNxProtectedValueText);
    return;
  }
  switch (fDisplayType) {
    case DT::uddtCheck: DrawCheckBox(d, r.DataBool, true); break;
    case DT::uddtPercent: DrawPercent(d, r.DataExt, r.Data); break;
    case DT::uddtDifferenceInQuantity: DrawDifference(d, r.Data); break;
    default: DrawCellText(d, r.Data); break;
  }
}

const char16_t* const SNxCanvasForUserDefColumnHook = u"CanvasForUserDefColumn_Hook";

void TNxColExtender::RunCanvasHook(INxGridToColumnConnector& AGrid, TCanvas& ACanvas) {
  const TIntfPtr<INxObjectSpace> space = AGrid.GetObjectSpace();
  const TIntfPtr<INxContext> context = space ? CreateContextFromCache(TIntfPtr<IInterface>(space)) : nullptr;
  if (!context) return;
  // The script sees numbers that stand for the grid and its canvas during this call only.
  TNxScriptCanvasHandles::TScope handles(AGrid.GetInstance(), &ACanvas);
  // The hook's parameters are positional: the grid's number first, then the canvas's, both as
  // 64-bit integers.
  Variant params = CFxVariant::ArrayOf({Variant(int64_t(handles.GridHandle())), Variant(int64_t(handles.CanvasHandle()))});
  CallSysEventHook(context, SNxCanvasForUserDefColumnHook, params);
}

// Paints background and text of one cell. A highlighted cell is first drawn by the grid and the
// text goes over it; a cell of a selected active row takes no column formatting; the rest get the
// conditional or the ordinary style. The text position is worked out last, because bold and italic
// change the text's width.
void TNxColExtender::DrawCellText(TDrawState& ADraw, const String& AText) {
  TCanvas& c = *ADraw.Canvas;
  const TRect& r = ADraw.Rect;
  const int margin = c.TextWidth(u" ");
  const int v = (r.Height() - c.TextHeight(AText)) / 2;
  bool hasBack = false;
  TColor back = static_cast<TColor>(-1);
  const bool expressionBack = !Trim(fExpressionBackColor).empty();
  if (ADraw.Highlighted) {
    ADraw.Grid->DefaultDrawColumnCell(r, ADraw.Column->Index(), ADraw.Column, ADraw.State);
  } else if (!ADraw.Grid->ActiveRowSelected()) {
    // When the condition holds, its settings replace the ordinary ones as a set: with no
    // conditional text colour switched on, the font keeps its colour even if the column has an
    // ordinary one.
    const bool condition = fConditionalFormat && EvalCondition();
    const bool bold = condition ? fCondBold : fBold;
    const bool italic = condition ? fCondItalic : fItalic;
    if (bold) c.Font.Style |= nx_graphics::fsBold;
    if (italic) c.Font.Style |= nx_graphics::fsItalic;
    if (ADraw.OwnColors && (condition ? fIsCondForeColor : fIsForeColor))
      c.Font.Color = static_cast<TColor>(condition ? fCondForeColor : fForeColor);
    if (condition ? fIsCondBackColor : fIsBackColor) {
      hasBack = true;
      back = static_cast<TColor>(condition ? fCondBackColor : fBackColor);
    }
    // Comes after the two colours above, so a background expression overrides both.
    if (expressionBack) {
      hasBack = true;
      back = static_cast<TColor>(EvalExpressionBackColor());
    }
    // Colours the whole cell through the brush that TextRect fills with. In rounded mode the brush
    // stays as it is, since the colour goes only into the inner rectangle.
    if (hasBack && !fBackFillRectangle && ADraw.OwnColors) c.Brush.Color = back;
  }
  // Asked again outside the branches above so that highlighted and selected cells get their
  // rounded rectangle in the expression's colour too; with a row object the second request can be
  // met from the cache.
  if (fBackFillRectangle && expressionBack) back = static_cast<TColor>(EvalExpressionBackColor());
  const int width = c.TextWidth(AText);
  int x;
  switch (ADraw.Column->Alignment()) {
    case taRightJustify: x = r.Right - width - margin; break;
    // A cell from 10 to 110 with a text 40 wide starts it at 10 + 50 - 20 = 40. The margin counts
    // only for left and right alignment.
    case taCenter: x = r.Left + r.Width() / 2 - width / 2; break;
    default: x = r.Left + margin; break;
  }
  if (fBackFillRectangle) {
    const nx_graphics::TPen pen = c.Pen;
    const nx_graphics::TBrush brush = c.Brush;
    c.Pen.Color = back;
    c.Brush.Color = back;
    c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    // The inset of 3 pixels on each side leaves the cell's own background visible around the
    // coloured shape.
    c.RoundRect(TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3}, 3, 3);
    c.Pen = pen;
    c.Brush = brush;
    // A clear brush keeps TextOut from painting a box behind the letters over the rounded
    // rectangle. The saved brush is put back after the text.
    c.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    if (fIsForeColor) c.Font.Color = static_cast<TColor>(fForeColor);
    c.TextOut(x, r.Top + v, AText);
    c.Brush = brush;
  } else {
    c.TextRect(r, x, r.Top + v, AText);
  }
}

namespace {

// The classic check box: a sunken 14 x 14 frame on the window colour, a check mark when
// checked, a grey face when unavailable.
void NxColClassicCheckBox(TCanvas& C, const TRect& AR, bool AChecked, bool AAvailable) {
  using namespace nx_graphics;
  // The caller's brush and pen are saved as values and restored at the end, since the canvas is
  // shared with the rest of the grid's drawing.
  const TBrush brush = C.Brush;
  const TPen pen = C.Pen;
  C.Brush.Style = TBrushStyle::bsSolid;
  C.Brush.Color = AAvailable ? clWindow : clBtnFace;
  C.FillRect(AR);
  C.Brush.Color = clBtnShadow;
  C.FrameRect(AR);
  C.Brush.Color = cl3DDkShadow;
  C.FrameRect(TRect{AR.Left + 1, AR.Top + 1, AR.Right - 1, AR.Bottom - 1});
  if (AChecked && AAvailable) {
    const TColor ink = clWindowText;
    // A tick of three pixels' thickness: down from the left, up to the right.
    for (int i = 0; i < 3; ++i) {
      // Relative to the box corner, the short stroke covers columns 3 to 5 with its top going from
      // 6 down to 8, and the long one covers columns 6 to 10 with its top rising from 7 to 3, so
      // the whole tick stays inside the 14 x 14 frame.
      for (int k = 0; k < 3; ++k) C.SetPixel(AR.Left + 3 + i, AR.Top + 6 + i + k, ink);
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 3; ++k) C.SetPixel(AR.Left + 6 + j, AR.Top + 7 - j + k, ink);
    }
  }
  C.Brush = brush;
  C.Pen = pen;
}

}  // namespace

// Fills the cell's background, places the box by the column's alignment and draws it, through the
// style services under a custom style and by hand otherwise. An unavailable box shows the mixed
// element or the grey face, whatever AChecked says.
void TNxColExtender::DrawCheckBox(TDrawState& ADraw, bool AChecked, bool AAvailable) {
  TCanvas& c = *ADraw.Canvas;
  const TRect& r = ADraw.Rect;
  const bool styles = StyleServices().Enabled();
  const bool custom = styles && TStyleManager::IsCustomStyleActive();
  c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  if (ADraw.Highlighted) {
    if (styles)
      c.Brush.Color = StyleServices().GetSystemColor(NCLGetWEXOColorOr(
          ADraw.Grid->ActiveRowSelected() ? u"acl_ActiveSelectedRecordHavingFocusBack" : u"acl_ActiveRecordHavingFocusBack",
          nx_graphics::clHighlight));
    else
      c.Brush.Color = nx_graphics::clHighlight;
    // The highlight is filled here because this path does not call the grid's default cell
    // drawing, as DrawCellText does.
    c.FillRect(r);
  } else if (ADraw.OwnColors && !ADraw.Grid->ActiveRowSelected()) {
    TColor back = ADraw.Grid->GetColor();
    // A condition that holds shuts out the ordinary back colour even when no conditional one is
    // switched on; the grid's colour then remains.
    if (fConditionalFormat && EvalCondition()) {
      if (fIsCondBackColor) back = static_cast<TColor>(fCondBackColor);
    } else if (fIsBackColor) {
      back = static_cast<TColor>(fBackColor);
    }
    c.Brush.Color = back;
    c.FillRect(r);
  }
  const int margin = c.TextWidth(u" ");
  // Gives the rectangle for a box of the wanted size. A box that is as large as the cell or larger
  // is cut to the cell in that direction; otherwise it is centred vertically, so height 14 in a
  // cell of 20 starts 3 below the top. Horizontally it follows the column's alignment.
  auto place = [&](int AW, int AH) {
    TRect box;
    if (AH >= r.Height()) {
      box.Top = r.Top;
      box.Bottom = r.Bottom;
    } else {
      box.Top = r.Top + (r.Height() - AH) / 2;
      box.Bottom = box.Top + AH;
    }
    if (AW >= r.Width()) {
      box.Left = r.Left;
      box.Right = r.Right;
      return box;
    }
    switch (ADraw.Column->Alignment()) {
      case taRightJustify: box.Left = r.Right - AW - margin; break;
      case taCenter: box.Left = r.Left + (r.Width() - AW) / 2; break;
      default: box.Left = r.Left + margin; break;
    }
    box.Right = box.Left + AW;
    return box;
  };
  if (custom) {
    const TThemedButton part = !AAvailable ? tbCheckBoxMixedNormal
                               : AChecked  ? tbCheckBoxCheckedNormal
                                           : tbCheckBoxUncheckedNormal;
    const TThemedElementDetails details = StyleServices().GetElementDetails(part);
    // The start value used if the style gives no size of its own.
    TSize size{13, 13};
    StyleServices().GetElementSize(c, details, nullptr, esActual, size, 96);
    TRect box = place(size.cx, size.cy);
    box.Left -= 1;
    box.Right -= 1;
    StyleServices().DrawElement(c, details, box, &box);
    return;
  }
  NxColClassicCheckBox(c, place(14, 14), AChecked, AAvailable);
}

// Paints the cell as a bar whose length is the fraction of the cell's width, then the remaining
// part, then a mark for values over 100 % and, if wanted, the percentage text. The layers must
// stay in this order, as each one paints over those before it.
void TNxColExtender::DrawPercent(TDrawState& ADraw, double AFraction, const String& AText) {
  TCanvas& c = *ADraw.Canvas;
  const TRect& r = ADraw.Rect;
  const TColor gridColor = ADraw.Grid->GetColor();
  c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  c.Brush.Color = gridColor;
  c.FillRect(r);
  // Worked out in floating point: a fraction beyond any width (a division by zero in the
  // user's expression) is the full bar past 100 % or no bar, one that is no number no bar.
  double exact = r.Right - std::nearbyint(r.Width() * (1.0 - AFraction));
  if (std::isnan(exact)) exact = r.Left;
  // In a cell from 0 to 100 a fraction of 0.25 gives 100 - 75 = 25, and 1.2 gives 100 + 20 = 120,
  // which lies past the right edge and counts as over.
  const bool over = exact > r.Right;
  // Limited while still a double, because converting a value outside the int range is undefined.
  // Negative fractions end at the left edge.
  const int right = over ? r.Right : static_cast<int>(std::max<double>(exact, r.Left));
  TRect bar{r.Left + 1, r.Top + 1, right - 1, r.Bottom - 1};
  // With no length, the right side falls to the left of the left side after the one-pixel inset;
  // this makes the bar empty, and the rest below then starts at the proper place.
  if (bar.Right < bar.Left) bar.Right = bar.Left;
  // The first match wins: the colour for over 100 %, the conditional one, the ordinary one, then
  // the style's green. A condition is therefore not evaluated for a bar that is over.
  if (over)
    c.Brush.Color = fIsOver100Color ? static_cast<TColor>(fOver100Color)
                                    : NCLGetWEXOColorOr(u"acl_SignalColor_Red", nx_graphics::clRed);
  else if (fConditionalFormat && fIsCondForeColor && EvalCondition())
    c.Brush.Color = static_cast<TColor>(fCondForeColor);
  else if (fIsForeColor)
    c.Brush.Color = static_cast<TColor>(fForeColor);
  else
    c.Brush.Color = NCLGetWEXOColorOr(u"acl_SignalColor_Green", nx_graphics::clGreen);
  if (!bar.IsEmpty()) c.FillRect(bar);
  // Starts where the bar ends, so the two never overlap; the next two lines hold it within the
  // cell.
  TRect rest{bar.Right, bar.Top, r.Right - 1 > 1 ? r.Right - 1 : r.Right, bar.Bottom};
  rest.Left = std::max(rest.Left, r.Left);
  rest.Right = std::min(rest.Right, r.Right);
  c.Brush.Color = fIsBackColor ? static_cast<TColor>(fBackColor) : gridColor;
  if (!rest.IsEmpty()) c.FillRect(rest);
  if (over) {
    const nx_graphics::TPen pen = c.Pen;
    c.Pen.Color = nx_graphics::clWindow;
    c.Pen.Style = nx_graphics::TPenStyle::psSolid;
    c.Pen.Width = 1;
    const int e = rest.Right, t = rest.Top, b = rest.Bottom;
    // Outlines the two corners at the right end and fills them with the brush left from the rest,
    // which gives the bar a tip at mid-height. With t = 1 and b = 19 the tip is at 1 + 17 / 2 = 9.
    c.Polygon({TPoint{e - 5, t}, TPoint{e - 1, t}, TPoint{e - 1, b - 1}, TPoint{e - 5, b - 1},
               TPoint{e - 1, t + (b - t - 1) / 2}, TPoint{e - 5, t}});
    c.Pen = pen;
  }
  if (fDisplayPercent) {
    const nx_graphics::TBrush brush = c.Brush;
    // Keeps the text from painting a box over the bar.
    c.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    c.Font.Color = nx_graphics::clWindowText;
    c.TextOut(r.Left + (r.Width() - c.TextWidth(AText)) / 2 + 1, r.Top + (r.Height() - c.TextHeight(AText)) / 2, AText);
    c.Brush = brush;
  }
}

// Takes the minus out of the number and shows the sign at the cell's left edge: "-12" becomes "12"
// with "-" apart, "3" gets "+", and "0" gets no sign because it has no digit from 1 to 9.
void TNxColExtender::DrawDifference(TDrawState& ADraw, const String& AText) {
  String shown = AText;
  if (const size_t minus = shown.find(u'-'); minus != String::npos) shown.erase(minus, 1);
  // Before the sign, because DrawCellText paints the whole cell and would cover it.
  DrawCellText(ADraw, shown);
  String sign;
  if (AText.find(u'-') != String::npos)
    sign = u"-";
  else if (AText.find_first_of(u"123456789") != String::npos)
    sign = u"+";
  if (sign.empty()) return;
  TCanvas& c = *ADraw.Canvas;
  const TRect& r = ADraw.Rect;
  const int margin = c.TextWidth(u" ");
  // The narrow rectangle, a margin plus the sign's width, limits this second fill so that the
  // number stays visible.
  c.TextRect(TRect{r.Left, r.Top, r.Left + margin + c.TextWidth(sign), r.Bottom}, r.Left + margin, r.Top + 2, sign);
}

// Shows two fields in one cell, the first right-aligned against a box kept for the second. The box
// is sized from the second field's display width, not from its text, so it has the same width in
// every row drawn with the same font.
void TNxColExtender::DrawTwoFields(TDrawState& ADraw) {
  TDataSet* ds = ADraw.Grid->GetDataSet();
  if (!ds) return;
  // The leading "$" goes and the next one splits the rest: "$NAME$CODE" gives NAME and CODE.
  const String names = ADraw.Column->FieldName().substr(1);
  const size_t split = names.find(u'$');
  const String firstName = names.substr(0, split);
  const String secondName = split == String::npos ? String() : names.substr(split + 1);
  TField* first = ds->FieldByName(firstName);
  TField* second = ds->FieldByName(secondName);
  // An empty text paints just the cell's background and sets the font; both fields are then
  // written over it.
  DrawCellText(ADraw, String());
  TCanvas& c = *ADraw.Canvas;
  const TRect& r = ADraw.Rect;
  // Two letters are measured, so half of this is taken as one character: 16 pixels and a display
  // width of 10 make a box of 80.
  const int w = c.TextWidth(u"Wy");
  // Held within the drawing plane: a display width near the integers' end gives no int.
  const int box = nx_graphics::HeldWithin(static_cast<int64_t>(std::ceil(static_cast<double>(w) * second->DisplayWidth() / 2.0)),
                                          nx_graphics::kMaxPlace);
  // Loses characters from the front until it fits beside the box, so the end of a long text stays
  // readable; at worst nothing is left.
  String text = first->DisplayText();
  while (!text.empty() && r.Width() - box - c.TextWidth(text) - 6 < 0) text.erase(0, 1);
  // The first text ends 6 pixels before the box width and the second starts 2 before it, which
  // leaves a gap of 4.
  const int x = r.Width() - box - c.TextWidth(text) - 6;
  const int v = (r.Height() - c.TextHeight(u"Wy")) / 2;
  const nx_graphics::TBrushStyle style = c.Brush.Style;
  c.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  c.TextOut(r.Left + x, r.Top + v, text);
  c.TextOut(r.Right - box - 2, r.Top + v, second->DisplayText());
  c.Brush.Style = style;
}

// Makes the cache on first need. The size comes from the column's collection when that is a
// TNxDBGridColumns, else from the platform settings; a later change of the size does not reach a
// cache already made.
TNxRptEvResultCache* TNxColExtender::CacheForUse() {
  if (fCache) return fCache.get();
  Integer size = PlatformSettings().UserDefinedColumnsCache;
  if (TColumn* column = fColumn ? fColumn->GetInstance() : nullptr)
    if (auto* columns = dynamic_cast<TNxDBGridColumns*>(column->Collection())) size = columns->UserDefinedColumnsCache();
  fCache = NewUserDefinedColumnCache(size);
  return fCache.get();
}

void TNxColExtender::ClearCache() {
  if (fCache) fCache->Clear();
}

void TNxColExtender::ClearCacheOnCurrentRow() {
  // A column that has cached nothing returns before the dataset is examined, so the exception
  // below can come only from columns with a cache.
  if (!fCache) return;
  auto* ods = dynamic_cast<TNxCustomObjectDataSet*>(DataSetOr(nullptr));
  if (!ods) throw Exception(SNxUserDefColCannotEval);
  const TIntfPtr<INxBusinessObject> current = ods->CurrentObject();
  if (!current) {
    // Without a current object there is no key to invalidate, so everything goes.
    fCache->Clear();
    return;
  }
  const String oid = current->GetOID();
  const Integer version = current->GetVersion();
  // Covers the value, the condition and the background colour. The entries are marked invalid, and
  // the next evaluation replaces their content.
  for (int subKey = 0; subKey <= 2; ++subKey) fCache->SetIsValid(oid, version, subKey, false);
}

// ---- display values

void TNxColExtender::FieldDisplayValue(TField* AField, TNxEvalDisplayResult& AResult) {
  using DT = TNxUserDefColDisplayType;
  const TFieldType type = AField->DataType();
  // Each special display type accepts only matching field classes. On a mismatch the percentage,
  // date and difference cases return with the caller's initial result untouched, while the check
  // box case answers No.
  switch (fDisplayType) {
    case DT::uddtCheck:
      AResult.Data = SNxUserDefColNo;
      if (type == ftBoolean)
        AResult.DataBool = AField->AsBoolean();
      else if (dynamic_cast<TIntegerField*>(AField))
        AResult.DataBool = AField->AsLargeInt() != 0;  // a large integer beyond 32 bits too
      if (AResult.DataBool) AResult.Data = SNxUserDefColYes;
      return;
    case DT::uddtPercent:
      if (dynamic_cast<TNumericField*>(AField)) {
        AResult.DataExt = AField->AsFloat();
        // The format pads to 10 places and Trim takes the blanks off again: 0.256 becomes 25.6 and
        // shows as "26%".
        AResult.Data = Trim(Format(u"%10.0f%%", {AResult.DataExt * 100}));
      }
      return;
    case DT::uddtDateTime:
      if (dynamic_cast<TDateTimeField*>(AField)) {
        AResult.DataExt = AField->AsFloat();
        AResult.Data = CFxDateTime::FormatDateTime(fDisplayMask, AResult.DataExt);
      }
      return;
    case DT::uddtDifferenceInQuantity:
      if (dynamic_cast<TFloatField*>(AField)) {
        AResult.DataExt = AField->AsFloat();
        AResult.Data = AField->DisplayText();
      }
      return;
    default: break;
  }
  const bool numeric = type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat ||
                       type == ftCurrency || type == ftBCD || type == ftLargeint;
  // The mask applies to the listed numeric types only; other fields fall through to their own
  // display text.
  if (!fDisplayMask.empty() && numeric) {
    AResult.Data = ZUDFloat::FormatFloat(fDisplayMask, AField->AsFloat());
  } else if ((type == ftDate || type == ftTime || type == ftDateTime) && AField->AsFloat() == 0) {
    // The value 0 in a date or time field is shown as blank, which includes midnight in a time
    // field.
    AResult.Data.clear();
  } else if (AField->IsBlob()) {
    AResult.Data = AField->AsString();
  } else {
    AResult.Data = AField->DisplayText();
  }
}

// Gives a row's value as text, number and flag. A linked column reads its field directly if the
// dataset has one of that name; otherwise, and for the other column types, the text is evaluated
// as an expression with sub key 0. ADataset may be null, and the grid's dataset is then used.
TNxEvalDisplayResult TNxColExtender::GetDisplayValue(TDataSet* ADataset) {
  TNxEvalDisplayResult result;
  result.Data = kNxColUnknownValue;
  TDataSet* ds = DataSetOr(ADataset);
  const String meaning = GetProperDBMeaning();
  if (fColumnType != TNxUserDefColType::udtLinked) {
    result = Evaluate(meaning, 0, ds);
  } else {
    TField* field = ds ? ds->FindField(meaning) : nullptr;
    if (!field) {
      result = Evaluate(meaning, 0, ds);
    } else {
      // Asked before the field is read, so a protected value does not enter the result; only the
      // protection text and the exception type go back.
      if (auto* protection = dynamic_cast<INxDatasetDataProtection*>(ds);
          protection && !protection->Accessible(field->FieldName(), String())) {
        result.Data = SNxProtectedValueText;
        result.ExceptionType = NxEvETDataProtection;
        return result;
      }
      FieldDisplayValue(field, result);
    }
  }
  // Looked up once per expression: LoadHiddenItems leaves state 0 at once, so a fruitless search
  // is not repeated for each cell.
  if (fColumnType == TNxUserDefColType::udtCounted && fHiddenState == 0) LoadHiddenItems(ds);
  // Protection comes first, so that a protected check box column does not read as No. Enumeration
  // texts are looked up only for the remaining display types.
  if (result.ExceptionType == NxEvETDataProtection)
    result.Data = SNxProtectedValueText;
  else if (fDisplayType == TNxUserDefColDisplayType::uddtCheck)
    result.Data = result.DataBool ? SNxUserDefColYes : SNxUserDefColNo;
  else
    result.Data = HiddenItemText(result.Data);
  return result;
}

namespace {

// The class a path of link fields ("FIRM.ADDRESS") leads to from AClassId: each link field is
// asked of a new object of the class reached so far. Any failure on the way (an unknown
// field, a field that is no link, an object without data) gives the null class id.
TGUID NxColLinkPathClassID(INxObjectSpace& ASpace, TGUID AClassId, const String& APath) {
  size_t start = 0;
  try {
    while (true) {
      if (AClassId == TGUID{}) return TGUID{};
      // In "FIRM.ADDRESS" the first round finds the dot at 4, asks for FIRM and goes on from 5;
      // the second finds no dot and returns the class of ADDRESS.
      const size_t dot = APath.find(u'.', start);
      const String segment = APath.substr(start, dot == String::npos ? String::npos : dot - start);
      auto data = Supports<INxBusinessData>(ASpace.CreateObject(AClassId));
      if (!data) return TGUID{};
      AClassId = data->GetFieldClassID(segment);
      if (dot == String::npos) return AClassId;
      start = dot + 1;
    }
  } catch (const Exception&) {
    return TGUID{};
  }
}

}  // namespace

// Finds the item texts of an enumerated user field when the expression is nothing but that field's
// name, with or without a path. It works by elimination: each failed check leaves state 1, and
// only a non-empty item list ends in state 2.
void TNxColExtender::LoadHiddenItems(TDataSet* ADataSet) {
  // Set first so that each early return below counts as looked up.
  fHiddenState = 1;
  auto grid = Grid();
  TIntfPtr<INxObjectSpace> space = grid ? grid->GetObjectSpace() : nullptr;
  auto* ods = dynamic_cast<TNxCustomObjectDataSet*>(ADataSet);
  // A blank, a bracket or an arithmetic sign means a computed expression, whose numbers are not
  // item numbers; such a text and any of 32 characters or more is left alone.
  if (!space || !ods || fExpression.size() >= 32 || fExpression.find_first_of(u" +-()*/") != String::npos) return;
  // The last dot separates the path from the field: "FIRM.X_KIND" gives the path FIRM, which leads
  // to the class, and the name X_KIND.
  const size_t dot = fExpression.rfind(u'.');
  const String name = dot == String::npos ? fExpression : fExpression.substr(dot + 1);
  TGUID classId = ods->GetBusinessObjectCLSIDAsGUID();
  if (dot != String::npos) classId = NxColLinkPathClassID(*space, classId, fExpression.substr(0, dot));
  const String prefix = UpperCase(name.substr(0, 2));
  // Only names with one of these four prefixes, in either case, are looked up.
  if (prefix != u"S_" && prefix != u"U_" && prefix != u"X_" && prefix != u"Y_") return;
  try {
    // For these two prefixes a class known to the redirect is exchanged for one fixed class, and
    // the field description is taken from there.
    if (prefix == u"X_" || prefix == u"Y_")
      if (auto redirect = TryGetExtension<INxUserFieldClassRedirect>(RootAppContext()))
        if (redirect->Find(classId)) classId = TGUID::Parse("{E22CC88F-B402-4C0B-801C-B8B45BE13BB0}");
    if (classId == TGUID{}) return;
    auto data = Supports<INxBusinessData>(space->GetDummyObject(classId));
    if (!data) return;
    PNxBusinessFieldDescRecord desc = data->GetFieldDesc(name);
    if (!desc) return;
    auto definition = Supports<INxUserFieldEnumDefinition>(desc->UserFieldDef2);
    NX_ASSERT(definition, SAssertionFailure);
    const Integer kind = definition->GetEnumKind();
    // Only enumeration kinds 1 to 3 supply items; the others keep the plain number.
    if (kind < 1 || kind > 3) return;
    fHiddenList->Clear();
    fHiddenList->SetText(definition->GetItemsText());
    fHiddenStartValue = definition->GetFirstItemNumber();
    if (fHiddenList->Count() > 0) fHiddenState = 2;
  } catch (const EAssertionFailed&) {
    // Caught apart so that the handler below does not swallow a failed assertion as if the field
    // were unknown.
    throw;
  } catch (const Exception&) {
    // A class or field the object space does not know: no items.
  }
}

// Supplies the items from outside. The state becomes 2 or 1 but not 0, so LoadHiddenItems does not
// replace them until the expression changes.
void TNxColExtender::SetHiddenItems(const String& AItemsText, int AStartValue) {
  fHiddenList->SetText(AItemsText);
  fHiddenStartValue = AStartValue;
  fHiddenState = fHiddenList->Count() > 0 ? 2 : 1;
}

// Turns an item number into its text. With three items and a start value of 10, "11" gives index
// 1, the second item, and "13" gives index 3, which is past the end and yields the not-found
// message. Text that is no number yields that message too.
String TNxColExtender::HiddenItemText(const String& AText) {
  if (fColumnType != TNxUserDefColType::udtCounted || fHiddenState != 2 || AText.empty()) return AText;
  int n = 0;
  if (!TryStrToInt(AText, n)) return Format(SNxUserDefColItemNotFound, {AText});
  // Where numbering does not start at 0, a 0 stands for no item and shows as blank rather than as
  // not found.
  if (n == 0 && fHiddenStartValue != 0) return String();
  // In 64 bits: both the number and the first item number may be any 32-bit value.
  const Int64 index = Int64(n) - fHiddenStartValue;
  if (index >= 0 && index < fHiddenList->Count()) return (*fHiddenList)[static_cast<int>(index)];
  return Format(SNxUserDefColItemNotFound, {IntToStr(n)});
}

// ---- evaluation

namespace {

// The row context of an evaluation over ADataSet (raises "Výraz nie je možné vyhodnotiť"
// for a linked or counted column over a dataset that is not a business-object dataset).
void NxColBuildRowContext(TNxColExtender& AExt, INxGridToColumnConnector* AGrid, TNxColRowContext& AContext) {
  TDataSet* ds = AContext.DataSet;
  // Linked and counted columns work on the dataset's active object alone, so no fields or
  // parameters are built for them.
  if (AExt.GetColumnType() != TNxUserDefColType::udtExpression) {
    auto* ods = dynamic_cast<TNxCustomObjectDataSet*>(ds);
    if (!ods) throw Exception(SNxUserDefColCannotEval);
    AContext.RowObject = ods->ActiveObject();
    return;
  }
  if (!ds) return;
  const String idField = AExt.GetFieldName();
  const String clsid = AExt.GetBusinessObjectCLSID();
  // A row object can be loaded only with both an id field and a class; if either is missing, the
  // expression sees just the row's fields.
  const bool noObjectClass = Trim(idField).empty() || NxColBlankOrNullGuid(clsid);
  if (auto* mem = dynamic_cast<TNxMemoryDataset*>(ds)) {
    AContext.Memory = true;
    AContext.Fields = std::make_unique<TNxFieldList>();
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields()[i];
      const String fieldClsid = mem->GetCLSIDForField(f->FieldName());
      TNxParameter* item;
      // The dataset's own class for a field comes first; the column's class is used only for its
      // id field. All others go in as plain values of their data type.
      if (!NxColBlankOrNullGuid(fieldClsid))
        item = AContext.Fields->AddObjectLink(f->FieldName(), f->DisplayName(), ZUDGuid::Unpack(fieldClsid));
      else if (!SameText(f->FieldName(), idField) || noObjectClass)
        item = AContext.Fields->Add(f->FieldName(), f->DisplayName(), FieldTypeToNxDataType(f->DataType()));
      else
        item = AContext.Fields->AddObjectLink(f->FieldName(), f->DisplayName(), ZUDGuid::Unpack(clsid));
      // A null field is still added, only without a value, so that the expression can refer to its
      // name.
      if (item && !f->IsNull()) item->SetAsVariant(f->AsVariant());
    }
    return;
  }
  AContext.Params.reset(NxCreate<TNxParameters>());
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (TNxParameter* p = FieldToParameter(ds->Fields()[i])) AContext.Params->AddNew(p);
  if (noObjectClass) return;
  const String id = ds->FieldByName(idField)->AsString();
  // Checked before the load, so that a row without a usable id is passed over quietly instead of
  // raising an error in its cell.
  if (!CFxOID::IsValidLength(id)) {
    AContext.Rejected = true;
    return;
  }
  TIntfPtr<INxObjectSpace> space = AGrid ? AGrid->GetObjectSpace() : nullptr;
  if (!space) throw Exception(SNxUserDefColCannotEval);
  AContext.RowObject = space->Load(ZUDGuid::Unpack(clsid), id, false, sbocDisable);
}

}  // namespace

// Gathers what one evaluation reads and prepares the cache key. False means that there is nothing
// to evaluate; Evaluate then returns an empty result and EvalCondition False. Failures are raised,
// and the two callers turn them into an error text or False.
bool TNxColExtender::PrepareEvaluation(TDataSet* ADataset, int ASubKey, TEvaluation& AEval) {
  AEval.Context.DataSet = DataSetOr(ADataset);
  AEval.Grid = Grid();
  NxColBuildRowContext(*this, AEval.Grid.get(), AEval.Context);
  const bool expression = fColumnType == TNxUserDefColType::udtExpression;
  // A missing row object is accepted only for an expression column whose row was not rejected; it
  // can still use the fields or parameters.
  if (!AEval.Context.RowObject && !(expression && !AEval.Context.Rejected)) return false;
  AEval.Cache = AEval.Context.RowObject ? CacheForUse() : nullptr;
  if (AEval.Cache) {
    AEval.OID = AEval.Context.RowObject->GetOID();
    AEval.Version = AEval.Context.RowObject->GetVersion();
    // The row being edited is evaluated afresh on every paint of its selected cells.
    if (NxColInEditStates(AEval.Context.DataSet) && (fGridDrawState & gdSelected))
      AEval.Cache->SetIsValid(AEval.OID, AEval.Version, ASubKey, false);
  }
  return true;
}

// Gets the grid's evaluator, which the columns share, and opens its report channel the first time
// an expression column needs it. It raises an exception when there is no evaluator or its kind
// does not suit the dataset.
TNxRptEvaluator* TNxColExtender::EvaluatorFor(TEvaluation& AEval) {
  TNxRptEvaluator* evaluator = AEval.Grid ? AEval.Grid->GetEvaluator() : nullptr;
  if (!evaluator) throw Exception(SNxUserDefColCannotEval);
  if (fColumnType == TNxUserDefColType::udtExpression && evaluator->ReportChannel().empty())
    AEval.Grid->CreateChannel();
  // This check is what permits the static casts in Evaluate and EvalCondition: a field-list
  // evaluator for in-memory rows, an object evaluator for the others.
  const bool fits = AEval.Context.Memory ? dynamic_cast<TNxFieldListEvaluator*>(evaluator) != nullptr
                                         : dynamic_cast<TNxObjectEvaluator*>(evaluator) != nullptr;
  if (!fits) throw Exception(SNxUserDefColCannotEval);
  return evaluator;
}

// Evaluates a text for one row, with the cache before and after. ASubKey keeps the column's value
// and its background colour apart under the same object id and version. Errors come back as the
// result's text, apart from a lost connection.
TNxEvalDisplayResult TNxColExtender::Evaluate(const String& AExpression, const int ASubKey, TDataSet* ADataset) {
  TNxEvalDisplayResult result;
  try {
    TEvaluation e;
    if (!PrepareEvaluation(ADataset, ASubKey, e)) return result;
    TRptEvResultCacheFoundState found = cfsNotFound;
    if (e.Cache) {
      TNxEvalDisplayResult cached = e.Cache->ValueResultOf(e.OID, e.Version, ASubKey, found);
      // A hit ends here, before an evaluator is requested, so it needs neither the grid's
      // evaluator nor its channel.
      if (found == cfsValid) return cached;
    }
    TNxRptEvaluator* evaluator = EvaluatorFor(e);
    using DT = TNxUserDefColDisplayType;
    // Only these two types give the display mask to the evaluator. The date type applies it below
    // when the result is taken over, and the others get the raw value.
    const bool plain = fDisplayType == DT::uddtDefault || fDisplayType == DT::uddtRol;
    TNxEvalDisplayResult raw;
    if (e.Context.Memory) {
      auto* fe = static_cast<TNxFieldListEvaluator*>(evaluator);
      raw = plain ? fe->EvalDisplayWithDateTimeOption(e.Context.Fields.get(), AExpression, fDisplayMask)
                  : fe->EvalDisplay(e.Context.Fields.get(), AExpression, String());
    } else {
      auto* oe = static_cast<TNxObjectEvaluator*>(evaluator);
      raw = plain ? oe->EvalDisplayWithDateTimeOption(e.Context.RowObject, e.Context.Params.get(), AExpression,
                                                      fDisplayMask)
                  : oe->EvalDisplay(e.Context.RowObject, e.Context.Params.get(), AExpression, String());
    }
    switch (fDisplayType) {
      case DT::uddtPercent: raw.ResultPercent(result); break;
      case DT::uddtDateTime: raw.ResultDateTime(result, fDisplayMask); break;
      default: raw.Result(result); break;
    }
    if (e.Cache) {
      // The lookup's outcome decides: an entry that was found but marked invalid is overwritten,
      // otherwise a new one is added.
      if (found == cfsNotValid)
        e.Cache->ChangeValueResult(e.OID, e.Version, ASubKey, result);
      else
        e.Cache->AddResult(e.OID, e.Version, ASubKey, result);
    }
  } catch (const ETCPDisconnected&) {
    // A lost connection concerns more than this cell, so it goes on to the caller instead of
    // becoming a cell text.
    throw;
  } catch (const Exception& ex) {
    // The exception has skipped the cache store above, so an error is not kept and the next paint
    // evaluates again.
    result.Data = Format(SNxUserDefColError, {ex.Message()});
  }
  return result;
}

// Runs like Evaluate but with sub key 1 and the cache's condition entries, and gives a plain yes
// or no. Any failure counts as not met, a lost connection included, so the cell is then drawn in
// its ordinary style.
bool TNxColExtender::EvalCondition() {
  try {
    TEvaluation e;
    if (!PrepareEvaluation(nullptr, 1, e)) return false;
    TRptEvResultCacheFoundState found = cfsNotFound;
    if (e.Cache) {
      const TNxEvaluationConditionResult cached = e.Cache->ValueConditionOf(e.OID, e.Version, found);
      if (found == cfsValid) return cached == NxECRTrue;
    }
    TNxRptEvaluator* evaluator = EvaluatorFor(e);
    const TNxEvalConditionResult raw =
        e.Context.Memory
            ? static_cast<TNxFieldListEvaluator*>(evaluator)->EvalCondition(e.Context.Fields.get(), fCondition)
            : static_cast<TNxObjectEvaluator*>(evaluator)->EvalCondition(e.Context.RowObject, e.Context.Params.get(),
                                                                          fCondition);
    TNxEvaluationConditionResult value = NxECRFalse;
    raw.Result(value);
    if (e.Cache) {
      if (found == cfsNotValid)
        e.Cache->ChangeValueCondition(e.OID, e.Version, value);
      else
        e.Cache->AddCondition(e.OID, e.Version, value);
    }
    return value == NxECRTrue;
  } catch (...) {
    return false;
  }
}

Integer TNxColExtender::EvalExpressionBackColor() {
  // The colour that remains if the result supplies none. Sub key 2 keeps this evaluation apart
  // from the cell's value.
  Integer color = 0xFFFFFF;
  Evaluate(fExpressionBackColor, 2, nullptr).ResultBackColor(color);
  return color;
}

// ---- the column

// INxGridColumn of a column: the columns manager's read-only view.
class TNxColumn::TGridColumnView : public TInterfaced<TNxNoRefCountObject, INxGridColumn> {
 public:
  explicit TGridColumnView(TNxColumn* AColumn) : fColumn(AColumn) {}
  String CookFieldName() override { return fColumn->CookFieldName(); }
  String GetIdentificator() override { return fColumn->GetIdentificator(); }
  bool GetVisible() override { return fColumn->Visible(); }
  Integer GetRealWidth() override { return fColumn->RealWidth(); }
  String GetTitleCaption() override { return fColumn->Title().Caption(); }
  bool IsFixed() override { return fColumn->IsFixed(); }
  bool GetActive() override { return X().GetActive(); }
  bool GetActiveOnSystem() override { return X().GetActiveOnSystem(); }
  bool GetIsSystem() override { return X().GetIsSystem(); }
  bool GetIsDesign() override { return X().GetIsDesign(); }
  TNxUserDefColType GetColumnType() override { return X().GetColumnType(); }
  TNxUserDefColDisplayType GetDisplayType() override { return X().GetDisplayType(); }
  String GetFieldName() override { return X().GetFieldName(); }
  String GetExpression() override { return X().GetExpression(); }
  String GetDisplayLinkedField() override { return X().GetDisplayLinkedField(); }
  bool GetConditionalFormat() override { return X().GetConditionalFormat(); }
  String GetCondition() override { return X().GetCondition(); }
  bool GetIsCondForeColor() override { return X().GetIsCondForeColor(); }
  Integer GetCondForeColor() override { return X().GetCondForeColor(); }
  bool GetIsCondBackColor() override { return X().GetIsCondBackColor(); }
  Integer GetCondBackColor() override { return X().GetCondBackColor(); }
  String GetExpressionBackColor() override { return X().GetExpressionBackColor(); }
  bool GetBackFillRectangle() override { return X().GetBackFillRectangle(); }
  bool GetCondBold() override { return X().GetCondBold(); }
  bool GetCondItalic() override { return X().GetCondItalic(); }
  bool GetIsForeColor() override { return X().GetIsForeColor(); }
  Integer GetForeColor() override { return X().GetForeColor(); }
  bool GetIsBackColor() override { return X().GetIsBackColor(); }
  Integer GetBackColor() override { return X().GetBackColor(); }
  bool GetBold() override { return X().GetBold(); }
  bool GetItalic() override { return X().GetItalic(); }
  String GetDisplayMask() override { return X().GetDisplayMask(); }
  bool GetDisplayPercent() override { return X().GetDisplayPercent(); }
  bool GetIsOver100Color() override { return X().GetIsOver100Color(); }
  Integer GetOver100Color() override { return X().GetOver100Color(); }
  String GetBusinessObjectCLSID() override { return X().GetBusinessObjectCLSID(); }

 private:
  // Fetched anew for each call, so the view holds no copies and shows changes to the extender at
  // once.
  TNxColExtender& X() { return fColumn->ColExtender(); }
  // Not owned: the column owns the view, so the pointer is valid for as long as the view exists.
  TNxColumn* fColumn;
};

TNxColumn::TNxColumn(TDBGridColumns* ACollection)
    : TColumn(ACollection),
      fColExtender(std::make_unique<TNxColExtender>(this)),
      fGridColumn(std::make_unique<TGridColumnView>(this)) {}

TNxColumn::~TNxColumn() = default;

// Hands out INxGridColumn from the inner view and leaves other interfaces to the column itself.
// The view is not reference counted, so the pointer must not be used after the column is gone.
HRESULT TNxColumn::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  if (IID == INxGridColumn::IID) {
    *Obj = static_cast<INxGridColumn*>(fGridColumn.get());
    return S_OK;
  }
  return TNxNoRefCountImplementation::QueryInterface<INxColumnToColExtenderConnector>(this, IID, Obj);
}

INxGridColumn& TNxColumn::AsGridColumn() { return *fGridColumn; }

TIntfPtr<INxGridToColumnConnector> TNxColumn::GetGrid() {
  // Null when the column has no grid or the grid does not offer the interface; the extender then
  // draws nothing.
  return TIntfPtr<INxGridToColumnConnector>(dynamic_cast<INxGridToColumnConnector*>(Grid()));
}

bool TNxColumn::IsFixed() const {
  TNVclCustomDBGrid* grid = Grid();
  return grid && grid->GetIsColumnFixed(Index());
}

bool TNxColumn::IsSystem() const {
  TNxColExtender& x = const_cast<TNxColExtender&>(*fColExtender);
  // A column whose extender is off shows an ordinary field and counts as a system column, whatever
  // the stored flag says.
  return x.GetActive() ? x.GetIsSystem() : true;
}

// Copies the base part from any column, and the extender and hint only from another TNxColumn. The
// update bracket must be closed on both ways out, hence the catch that closes it and raises again.
void TNxColumn::Assign(const TColumn& ASource) {
  TColumn::Assign(ASource);
  const auto* source = dynamic_cast<const TNxColumn*>(&ASource);
  if (!source || source == this) return;
  if (Collection()) Collection()->BeginUpdate();
  try {
    fColExtender->Assign(*source->fColExtender);
    fHint = source->fHint;
  } catch (...) {
    if (Collection()) Collection()->EndUpdate();
    throw;
  }
  if (Collection()) Collection()->EndUpdate();
}

// Gives the key by which the collection finds a column: the id of an active extender, else the
// field name, else the caption. For the caption "A=B" the key is "^A^B", with the leading "^"
// marking that it came from a caption.
String TNxColumn::GetIdentificator() const {
  TNxColExtender& x = const_cast<TNxColExtender&>(*fColExtender);
  if (x.GetActive()) return x.GetColumnID();
  if (!FieldName().empty()) return FieldName();
  String caption = Title().Caption();
  for (char16_t& c : caption)
    if (c == u'=') c = u'^';
  return u"^" + caption;
}

String TNxColumn::CookFieldName() const {
  TNxColExtender& x = const_cast<TNxColExtender&>(*fColExtender);
  return x.GetActive() ? x.GetProperDBMeaning() : FieldName();
}

// ---- the extender in the columns stream: "ColExtender.<name>" for every property that
// differs from its default (0, False or empty), "Hint" for the column's hint.

namespace {

Int64 NxColReadBounded(TComponentReader& AReader, Int64 AMin, Int64 AMax) {
  // Checked on the 64-bit value, before the setter casts it to an enumeration or a shorter
  // integer, where a bad value would pass unnoticed.
  const Int64 v = AReader.ReadInteger();
  if (v < AMin || v > AMax) throw EReadError(u"Value out of range in the columns stream");
  return v;
}

// One streamed property of the extender: its kind, the bounds of an integer, and how it is
// read from and written to the extender (integers and flags through Int64, texts as texts).
struct TNxColStreamProperty {
  enum TKind { pkBoolean, pkInteger, pkText } Kind;
  const char16_t* Name;
  // Inclusive bounds, applied when an integer is read; flags and texts are read without them.
  Int64 Min, Max;
  std::function<Int64(TNxColExtender&)> GetValue;
  std::function<void(TNxColExtender&, Int64)> SetValue;
  std::function<String(TNxColExtender&)> GetText;
  std::function<void(TNxColExtender&, const String&)> SetText;
};

// Builds the stream name and both accessors from one word: Bold gives u"Bold", GetBold and
// SetBold, so the name of an accessor is also part of the stored format.
#define NX_COL_BOOL(N) \
  TNxColStreamProperty { TNxColStreamProperty::pkBoolean, u## #N, 0, 1, \
    [](TNxColExtender& X) -> Int64 { return X.Get##N(); }, \
    [](TNxColExtender& X, Int64 V) { X.Set##N(V != 0); }, nullptr, nullptr }
// T is the type the setter takes; the bounds LO and HI have to keep the cast to it meaningful.
#define NX_COL_INT(N, LO, HI, T) \
  TNxColStreamProperty { TNxColStreamProperty::pkInteger, u## #N, LO, HI, \
    [](TNxColExtender& X) -> Int64 { return static_cast<Int64>(X.Get##N()); }, \
    [](TNxColExtender& X, Int64 V) { X.Set##N(static_cast<T>(V)); }, nullptr, nullptr }
#define NX_COL_TEXT(N) \
  TNxColStreamProperty { TNxColStreamProperty::pkText, u## #N, 0, 0, nullptr, nullptr, \
    [](TNxColExtender& X) { return X.Get##N(); }, [](TNxColExtender& X, const String& V) { X.Set##N(V); } }

// In the order of the published properties (activation first: it empties the field name).
const std::vector<TNxColStreamProperty>& NxColStreamProperties() {
  // ColumnID stands after Active so that a stored id replaces the one SetActive makes in a
  // designed grid. The limits 2 and 5 have to grow with their enumerations, or reading a new value
  // raises an error. Colours accept both signed and unsigned 32-bit notation: 4294967295 is taken
  // as -1.
  static const std::vector<TNxColStreamProperty> properties = {
      NX_COL_BOOL(Active), NX_COL_BOOL(IsSystem), NX_COL_BOOL(IsDesign), NX_COL_TEXT(ColumnID),
      NX_COL_INT(ColumnType, 0, 2, TNxUserDefColType), NX_COL_INT(DisplayType, 0, 5, TNxUserDefColDisplayType),
      NX_COL_TEXT(FieldName), NX_COL_TEXT(Expression), NX_COL_TEXT(DisplayLinkedField),
      NX_COL_BOOL(ConditionalFormat), NX_COL_TEXT(Condition), NX_COL_BOOL(IsCondForeColor),
      NX_COL_INT(CondForeColor, INT32_MIN, UINT32_MAX, Integer), NX_COL_BOOL(IsCondBackColor),
      NX_COL_INT(CondBackColor, INT32_MIN, UINT32_MAX, Integer), NX_COL_TEXT(ExpressionBackColor),
      NX_COL_BOOL(BackFillRectangle), NX_COL_BOOL(CondBold), NX_COL_BOOL(CondItalic), NX_COL_BOOL(IsForeColor),
      NX_COL_INT(ForeColor, INT32_MIN, UINT32_MAX, Integer), NX_COL_BOOL(IsBackColor),
      NX_COL_INT(BackColor, INT32_MIN, UINT32_MAX, Integer), NX_COL_BOOL(Bold), NX_COL_BOOL(Italic),
      NX_COL_TEXT(DisplayMask), NX_COL_BOOL(DisplayPercent), NX_COL_BOOL(IsOver100Color),
      NX_COL_INT(Over100Color, INT32_MIN, UINT32_MAX, Integer), NX_COL_TEXT(BusinessObjectCLSID),
  };
  return properties;
}

#undef NX_COL_BOOL
#undef NX_COL_INT
#undef NX_COL_TEXT

const char16_t* const kNxColExtenderPrefix = u"ColExtender.";

}  // namespace

// Writes the hint and then the extender's properties in table order. Defaults are left out, so the
// reader depends on a new extender starting with them.
void TNxColumn::WriteExtraProperties(TComponentWriter& AWriter) const {
  TNxColExtender& x = const_cast<TNxColExtender&>(*fColExtender);
  if (!fHint.empty()) {
    AWriter.WriteIdent(u"Hint");
    AWriter.WriteString(fHint);
  }
  for (const TNxColStreamProperty& p : NxColStreamProperties()) {
    const String name = String(kNxColExtenderPrefix) + p.Name;
    if (p.Kind == TNxColStreamProperty::pkText) {
      const String text = p.GetText(x);
      if (text.empty()) continue;
      AWriter.WriteIdent(name);
      AWriter.WriteString(text);
      continue;
    }
    const Int64 value = p.GetValue(x);
    // False is skipped here as well, which is why a flag that gets past this line is written as a
    // constant True.
    if (value == 0) continue;
    AWriter.WriteIdent(name);
    if (p.Kind == TNxColStreamProperty::pkBoolean)
      AWriter.WriteBoolean(true);
    else
      AWriter.WriteInteger(value);
  }
}

// Returns False for a name it does not know without reading its value, so the caller still has to
// deal with that value. Names are compared exactly, including case.
bool TNxColumn::ReadExtraProperty(const String& AName, TComponentReader& AReader) {
  if (AName == u"Hint") {
    fHint = AReader.ReadString();
    return true;
  }
  const String prefix = kNxColExtenderPrefix;
  if (AName.compare(0, prefix.size(), prefix) != 0) return false;
  // "ColExtender.Bold" leaves "Bold", the form in which the table holds its names.
  const String name = AName.substr(prefix.size());
  for (const TNxColStreamProperty& p : NxColStreamProperties()) {
    if (name != p.Name) continue;
    switch (p.Kind) {
      case TNxColStreamProperty::pkText: p.SetText(*fColExtender, AReader.ReadString()); break;
      case TNxColStreamProperty::pkBoolean: p.SetValue(*fColExtender, AReader.ReadBoolean() ? 1 : 0); break;
      default: p.SetValue(*fColExtender, NxColReadBounded(AReader, p.Min, p.Max)); break;
    }
    return true;
  }
  return false;
}

// ---- the collection

TNxDBGridColumns::TNxDBGridColumns(TNVclCustomDBGrid* AGrid)
    : TNCLDBGridColumns(AGrid, [](TDBGridColumns* ACollection) -> TColumn* { return new TNxColumn(ACollection); },
                        SNxColumnClassName),
      fUserDefinedColumnsCache(PlatformSettings().UserDefinedColumnsCache) {}

// Compares in column order, so the first of several columns with the same key is returned; null
// means that none matches.
TNxColumn* TNxDBGridColumns::GetColumnByIdentificator(const String& AIdentificator) const {
  for (int i = 0; i < Count(); ++i)
    if (GetColumn(i)->GetIdentificator() == AIdentificator) return GetColumn(i);
  return nullptr;
}

void TNxDBGridColumns::ClearCacheOnColumns() {
  for (int i = 0; i < Count(); ++i) GetColumn(i)->ColExtender().ClearCache();
}

void TNxDBGridColumns::ClearCacheOnCurrentRow() {
  // An exception from one column ends the loop, and the columns after it keep their entries.
  for (int i = 0; i < Count(); ++i) GetColumn(i)->ColExtender().ClearCacheOnCurrentRow();
}

namespace {
struct TNxColExtenderUnit {
  TNxColExtenderUnit() {
    // Registers the class by name during static initialisation, unless the name is already taken.
    // The factory has to make the same class as the one in the collection's constructor, so that
    // columns created by name and by the collection are alike.
    if (!TDBGridColumns::FindColumnClass(SNxColumnClassName))
      TDBGridColumns::RegisterColumnClass(SNxColumnClassName,
                                          [](TDBGridColumns* ACollection) -> TColumn* { return new TNxColumn(ACollection); });
  }
} gNxColExtenderUnit;
}  // namespace

}  // namespace nx_nvcl
