/*
 * Builds the windows that show the parts of a profiled method's statistics, one form per area.
 * NewProfilerAreaForm asks an area for its detail object and wraps it in the form that the detail
 * names; the form then owns the detail. New statistics go through UpdateData into the detail, and
 * ShowData copies the detail's texts or cells into the controls, so the controls are only a view
 * of it. All visible content sits on pnFrame, a panel that can be moved into another window while
 * the form remains the owner of the controls.
 */
#include "nx/nvcl/profiler/fProfilerAreaForms.h"

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/editor/uNxSynEdit.h"
#include "nx/nvcl/editor/uNxSynSQLSyn.h"
#include "platform/runtime/IntfCast.h"
#include "platform/graphics/Canvas.h"

namespace nx_nvcl {

using nx_widgets::TAlign;

namespace {

// AOwner settles who frees the panel and AParent where it is shown; the two differ once pnFrame is
// docked elsewhere.
TNCLPanel* ProfilerAreaPanel(TComponent* AOwner, TWinControl* AParent, TAlign AAlign) {
  auto* panel = new TNCLPanel(AOwner);
  panel->SetCaption(String());
  panel->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  panel->SetParent(AParent);
  panel->SetAlign(AAlign);
  return panel;
}

// The SQL colouring the SQL forms share (never freed: editors may outlive any one form).
TNxSynSQLSyn* ProfilerAreaSqlSyn() {
  static TNxSynSQLSyn* const syn = new TNxSynSQLSyn;
  return syn;
}

// The read-only code editor of the SQL forms, line numbers in its gutter, coloured by
// AHighlighter (none: plain text).
TNxSynEdit* ProfilerAreaEditor(TComponent* AOwner, TWinControl* AParent, int AFontHeight, TNxSynSQLSyn* AHighlighter) {
  auto* editor = new TNxSynEdit(AOwner);
  editor->SetHighlighter(AHighlighter);
  editor->SetParent(AParent);
  editor->SetAlign(TAlign::alClient);
  editor->SetReadOnly(true);
  editor->SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  // The gutter, like the font below, is edited as a local copy, so nothing changes in the editor
  // until it is set back.
  nx_widgets::TCodeGutter gutter = editor->Gutter();
  gutter.Visible = true;
  gutter.ShowLineNumbers = true;
  editor->SetGutter(gutter);
  nx_graphics::TFont font = editor->Font();
  font.Name = u"Courier New";
  font.Height = AFontHeight;
  editor->SetFont(font);
  return editor;
}

}  // namespace

// ---------------------------------------------------------------------------
// Base form

TNxProfilerAreaForm::TNxProfilerAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail)
    : TForm(AOwner), fDetail(std::move(ADetail)) {
  // Checked before the label reads the description through fDetail. By now the parameter has been
  // moved from, so the member is what must be tested.
  NX_ASSERT(fDetail, SProfilerAssertion);
  SetBounds(0, 0, 400, 125);
  pnFrame = ProfilerAreaPanel(this, this, TAlign::alClient);
  pnFrame->SetName(u"pnFrame");
  lblDescription = new TNCLLabel(this);
  lblDescription->SetParent(pnFrame);
  lblDescription->SetBounds(4, 4, 200, 16);
  lblDescription->SetCaption(fDetail->Description());
}

TNxProfilerAreaForm::~TNxProfilerAreaForm() = default;

void TNxProfilerAreaForm::ActivateFrameForm() {
  fDetail->ActivateFrameForm();
  pnFrame->Show();
}

void TNxProfilerAreaForm::DeactivateFrameForm() {
  fDetail->DeactivateFrameForm();
  pnFrame->Hide();
}

// Before any docking this answers the form itself, because the panel starts as its child.
TWinControl* TNxProfilerAreaForm::DockTo() const { return pnFrame->Parent(); }

// Only the panel moves; the form keeps owning it. The panel leaves first, so its window is no
// longer a child of the form's window when that handle is destroyed.
void TNxProfilerAreaForm::SetDockTo(TWinControl* AValue) {
  pnFrame->SetParent(AValue);
  if (HandleAllocated()) DestroyHandle();
}

// The detail must take in the statistics first, since ShowData reads only from the detail.
void TNxProfilerAreaForm::UpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {
  fDetail->UpdateData(AStatistics);
  ShowData();
}

// ---------------------------------------------------------------------------
// PA

TNxProfilerPSAAreaForm::TNxProfilerPSAAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail)
    : TNxProfilerAreaForm(AOwner, std::move(ADetail)) {
  pnBottom = ProfilerAreaPanel(this, pnFrame, TAlign::alClient);
  cbxWordWrap = new TNxCheckBox(this);
  cbxWordWrap->SetParent(pnBottom);
  cbxWordWrap->SetAlign(TAlign::alBottom);
  cbxWordWrap->SetHeight(19);
  cbxWordWrap->SetCaption(TNxProfilerPSAAreaDetail::cWordWrapCaption);
  // Capturing this is sound because the form owns the check box and so outlives it.
  cbxWordWrap->OnClick = [this](TObject*) { WordWrapClick(); };
  synSQL = ProfilerAreaSqlSyn();
  synText = ProfilerAreaEditor(this, pnBottom, -13, synSQL);
  synText->SetScrollBars(nx_widgets::TScrollStyle::ssBoth);
}

TWinControl* TNxProfilerPSAAreaForm::GetFocusControl() { return synText; }

void TNxProfilerPSAAreaForm::ShowData() { synText->SetText(Model().Text()); }

// The check box state goes into the model first, because wrapping and scroll bars are then read
// back from it. If the model answers ssVertical, the editor gets the vertical bar alone; any other
// answer gives both bars, as at construction.
void TNxProfilerPSAAreaForm::WordWrapClick() {
  Model().SetWordWrap(cbxWordWrap->Checked());
  synText->SetScrollBars(nx_widgets::TScrollStyle::ssNone);
  synText->SetWordWrap(Model().WordWrap());
  synText->SetScrollBars(Model().ScrollBars() == TNxProfilerPSAAreaDetail::ssVertical
                             ? nx_widgets::TScrollStyle::ssVertical
                             : nx_widgets::TScrollStyle::ssBoth);
}

// ---------------------------------------------------------------------------
// SRV

TNxProfilerAppServerAreaForm::TNxProfilerAppServerAreaForm(TComponent* AOwner,
                                                           std::unique_ptr<TNxProfilerAreaDetail> ADetail)
    : TNxProfilerAreaForm(AOwner, std::move(ADetail)) {
  // The editor sits directly on pnFrame and gets no highlighter, so the text stays plain.
  synText = ProfilerAreaEditor(this, pnFrame, -11, nullptr);
  synText->SetAlignWithMargins(true);
  synText->SetMargins(nx_widgets::TSpacing{2, 2, 2, 2});
  synText->SetScrollBars(nx_widgets::TScrollStyle::ssBoth);
}

TWinControl* TNxProfilerAppServerAreaForm::GetFocusControl() { return synText; }

void TNxProfilerAppServerAreaForm::ShowData() {
  // The cast is unchecked. It relies on NewProfilerAreaForm having tested the detail's type, so a
  // form constructed directly needs a detail of this class too.
  synText->SetText(static_cast<TNxProfilerAppServerAreaDetail&>(Detail()).Text());
}

// ---------------------------------------------------------------------------
// TCP

TNxProfilerTCPAreaForm::TNxProfilerTCPAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail)
    : TNxProfilerAreaForm(AOwner, std::move(ADetail)) {
  pnBottom = ProfilerAreaPanel(this, pnFrame, TAlign::alClient);
  // Hidden until ShowData finds that the model has rows to show; until then the frame has only the
  // description label.
  pnBottom->Hide();
  grdData = new TNxStringGrid(this);
  grdData->SetParent(pnBottom);
  grdData->SetAlign(TAlign::alClient);
  grdData->SetFixedCols(0);
  grdData->SetFixedRows(0);
  grdData->SetColCount(TNxProfilerTCPAreaDetail::cColCount);
  grdData->SetRowCount(1);
  grdData->SetDefaultColWidth(20);
  grdData->SetDefaultRowHeight(20);
  grdData->SetRowHeights(0, 30);
  grdData->SetClickSort(false);
  grdData->SetOptions(grdData->Options() & ~GridOpts(goColSizing, goRowSizing));
  nx_graphics::TFont font = grdData->Font();
  font.Name = u"Consolas";
  grdData->SetFont(font);
  // The first column holds the offset, the last the characters of the row.
  nx_graphics::TRecordingCanvas measure;
  // Must follow SetFont on the grid, as the widths are measured in that font. Consolas is
  // monospaced, so the width of one M holds for other Latin characters: with w = 7 the offset
  // column becomes 9 * 7 + 10 = 73 pixels wide.
  measure.Font = grdData->Font();
  const int w = measure.TextWidth(u"M");
  grdData->SetColWidths(0, 9 * w + 10);
  grdData->SetColWidths(TNxProfilerTCPAreaDetail::cColCount - 1, w * TNxProfilerTCPAreaDetail::cColCount + 8);
}

TWinControl* TNxProfilerTCPAreaForm::GetFocusControl() { return grdData; }

void TNxProfilerTCPAreaForm::ShowData() {
  const TNxProfilerTCPAreaDetail& model = Model();
  pnBottom->SetVisible(model.BottomVisible());
  // Leaves the old cells in the grid, unseen while its panel is hidden; the next visible update
  // overwrites them.
  if (!model.BottomVisible()) return;
  grdData->BeginUpdate();
  // The row count is set before the cells so that each row written exists. Every column of every
  // row is then filled, so no text of the previous statistics remains.
  grdData->SetRowCount(model.RowCount());
  for (Integer row = 0; row < model.RowCount(); ++row)
    for (Integer col = 0; col < TNxProfilerTCPAreaDetail::cColCount; ++col)
      grdData->SetCells(col, row, model.Cell(col, row));
  grdData->EndUpdate();
}

// ---------------------------------------------------------------------------

TNxProfilerAreaForm* NewProfilerAreaForm(TComponent* AOwner, const TIntfPtr<INxProfilerArea>& AArea) {
  // Picks the form by the class name the detail gives, and only if the detail really has the
  // matching type. A detail that names the TCP form but is of another class falls through to the
  // base form, which shows just the description. The returned form belongs to AOwner.
  NX_ASSERT(AArea, SProfilerAssertion);
  void* out = nullptr;
  const bool supported = AArea->QueryInterface(INxProfilerAreaFrame::IID, &out) == S_OK && out;
  NX_ASSERT(supported, AArea->GetArea());
  // QueryInterface has already counted a reference for out; Attach takes it over without adding
  // another, so it is released once.
  TIntfPtr<INxProfilerAreaFrame> frame = TIntfPtr<INxProfilerAreaFrame>::Attach(static_cast<INxProfilerAreaFrame*>(out));
  std::unique_ptr<TNxProfilerAreaDetail> detail = frame->CreateForm();
  NX_ASSERT(detail, AArea->GetArea());
  const String kind = detail->FormClassName();
  if (kind == u"TNxProfilerPSAAreaForm" && dynamic_cast<TNxProfilerPSAAreaDetail*>(detail.get()))
    return new TNxProfilerPSAAreaForm(AOwner, std::move(detail));
  if (kind == u"TNxProfilerAppServerAreaForm" && dynamic_cast<TNxProfilerAppServerAreaDetail*>(detail.get()))
    return new TNxProfilerAppServerAreaForm(AOwner, std::move(detail));
  if (kind == u"TNxProfilerTCPAreaForm" && dynamic_cast<TNxProfilerTCPAreaDetail*>(detail.get()))
    return new TNxProfilerTCPAreaForm(AOwner, std::move(detail));
  return new TNxProfilerAreaForm(AOwner, std::move(detail));
}

}  // namespace nx_nvcl
