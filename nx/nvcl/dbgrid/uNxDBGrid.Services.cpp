// The data grid's services: the object space and application context it finds lazily, the
// profiler, the evaluator and its report channel, the columns manager and the grid's
// identity, the information panel and the column hints.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"

namespace nx_nvcl {

// Finds the services a grid needs from its host on first use and keeps what it found. The lookups
// build on each other: the object space leads to the application context, and the context's
// extensions give the profiler, the report channels and the factory of the columns manager. A
// dummy manager stands in until a real one can be made. The rest feeds the information panel from
// the dataset, tracks the column hint under the mouse and decides on the vertical scroll bar.
// WndProc ties the last two to window messages and passes most of them on to TNCLDBGrid.
const TGUID CLSID_NxGridColumnsManager = TGUID::Parse("{22D38CFF-0433-4335-A5AD-BCD850E5A762}");

// ---- object space and application context

TIntfPtr<INxObjectSpace> TNxDBGrid::ObjectSpace() {
  return CFxCmplUlvex::FindObjectSpace(OnGetObjectSpace, {this, DataSource()});
}

// The object space's context goes before the root context. The first one found is kept, so a root
// context taken while there was no object space stays in use after one appears.
TIntfPtr<INxApplicationContext> TNxDBGrid::GetAppContext() {
  if (fAppContext) return fAppContext;
  if (auto space = ObjectSpace()) fAppContext = space->GetAppContext();
  if (!fAppContext) fAppContext = RootAppContext();
  return fAppContext;
}

// ---- profiler

TIntfPtr<INxProfiler> TNxDBGrid::GetProfiler() {
  // A failed search leaves fProfiler null, so the next call searches again and ProfilerEnter and
  // ProfilerExit do nothing meanwhile.
  if (fProfiler) return fProfiler;
  if (auto ace = TryGetExtension<INxProfilerACe>(GetAppContext())) fProfiler = ace->GetCPNTProfiler();
  return fProfiler;
}

void TNxDBGrid::ProfilerEnter(const String& AName) {
  if (auto profiler = GetProfiler()) profiler->EnterProc(u"TNxDBGrid", AName, nullptr);
}

void TNxDBGrid::ProfilerExit(const String& AName) {
  if (auto profiler = GetProfiler()) profiler->ExitProc(u"TNxDBGrid", AName, nullptr);
}

// ---- evaluator and report channel

TNxRptEvaluator* TNxDBGrid::Evaluator() {
  // The kind of evaluator follows the dataset attached at the first call. A later change of
  // dataset does not change it as long as fEvaluator is held.
  if (!fEvaluator) {
    if (dynamic_cast<TNxMemoryDataset*>(DataLink().DataSet()))
      fEvaluator = std::make_unique<TNxFieldListEvaluator>();
    else
      fEvaluator = std::make_unique<TNxObjectEvaluator>();
  }
  return fEvaluator.get();
}

void TNxDBGrid::CreateChannel() {
  // The old channel goes first, whatever follows: without an object space or a channel service the
  // grid is left with no channel.
  DropChannel();
  auto space = ObjectSpace();
  if (!space) return;
  auto channels = TryGetExtension<INxReportChannelsACe>(GetAppContext());
  if (!channels) return;
  Evaluator()->SetReportChannel(channels->CreateChannel(space));
}

void TNxDBGrid::DropChannel() {
  // An empty channel name means that nothing is open. The name is cleared after the drop, so a
  // second call ends here.
  if (!fEvaluator || fEvaluator->ReportChannel().empty()) return;
  auto channels = TryGetExtension<INxReportChannelsACe>(GetAppContext());
  if (!channels) return;
  channels->DropChannel(fEvaluator->ReportChannel());
  fEvaluator->SetReportChannel(String());
}

// ---- columns manager and identity

TIntfPtr<INxGridManager> TNxDBGrid::NewColumnsManager() {
  TIntfPtr<INxGridManager> manager;
  if (ObjectSpace())
    if (auto factory = TryGetExtension<INxObjectFactory>(GetAppContext())) {
      TIntfPtr<IInterface> object;
      factory->CreateByCLSID(object, CLSID_NxGridColumnsManager);
      manager = Supports<INxGridManager>(object);
      // An object that was made but is no grid manager is an error. A null object is not, and
      // falls through to the dummy manager below.
      if (object && !manager) throw EIntfCastError(u"Interface not supported");
    }
  // A host that makes no manager (no object space, no factory, the class unknown to it):
  // the null manager answers, and a later call asks the host again.
  if (!manager) manager = TIntfPtr<INxGridManager>(new TNxDummyGridColumnsManager());
  manager->Init(TIntfPtr<INxGrid>(static_cast<INxGrid*>(this)));
  return manager;
}

TIntfPtr<INxGridManager> TNxDBGrid::GetColumnsMgr() {
  // At design time the host is not asked for a manager at all; the dummy made here also gets no
  // Init call.
  if (Designing()) {
    if (!fColumnsMgr) fColumnsMgr = TIntfPtr<INxGridManager>(new TNxDummyGridColumnsManager());
    return fColumnsMgr;
  }
  // A dummy is replaced once an object space can be found. A real manager is kept, and the check
  // of IsDummy first spares it the search for the object space.
  if (!fColumnsMgr || (fColumnsMgr->IsDummy() && ObjectSpace())) fColumnsMgr = NewColumnsManager();
  return fColumnsMgr;
}

void TNxDBGrid::SetGridIdentification(const TNxGridIdentification& AValue) {
  if (ZUDGuid::Compare(AValue.GridID, fGridIdentification.GridID)) return;
  // The new identity is stored before the reset, because GetColumnsMgr may create the manager on
  // the spot and it is handed this grid.
  fGridIdentification = AValue;
  GetColumnsMgr()->Reset();
}

String TNxDBGrid::GridID() { return fGridIdentification.GridID.ToString(); }

String TNxDBGrid::GridIDPacked() { return ZUDGuid::Pack(fGridIdentification.GridID); }

void TNxDBGrid::SetColDefsAreSiteIndependent(bool AValue) {
  if (AValue == fColDefsAreSiteIndependent) return;
  fColDefsAreSiteIndependent = AValue;
  GetColumnsMgr()->Reset();
}

// ---- information panel

void TNxDBGrid::SetInfoGridPanel(TNxInfoGridPanel* AValue) {
  // The grid withdraws its notification from the old panel before the pointer is overwritten.
  // Setting the same panel again skips this step.
  if (fInfoGridPanel && fInfoGridPanel != AValue) fInfoGridPanel->RemoveFreeNotification(this);
  fInfoGridPanel = AValue;
  if (fInfoGridPanel) {
    fInfoGridPanel->FreeNotification(this);
    fInfoGridPanel->SetMultiSelect(MultiSelect());
    // The three callbacks fetch the dataset when they are called, so they follow a later change of
    // the grid's dataset without being set again.
    fInfoGridPanel->OnIsPagingDataSet = [this] {
      TDataSet* ds = DataLink().DataSet();
      return ds && SupportsObject<INxPagingDataSet>(ds);
    };
    fInfoGridPanel->OnRecordCount = [this]() -> Integer {
      TDataSet* ds = DataLink().DataSet();
      if (!ds) return 0;
      // A paging dataset that has its own counter answers for itself; one without it falls back to
      // the dataset's RecordCount, as a plain dataset does.
      if (SupportsObject<INxPagingDataSet>(ds))
        if (auto counter = SupportsObject<INxPagingRecordCount>(ds)) return counter->GetRecordCount();
      return ds->RecordCount();
    };
    fInfoGridPanel->OnRecordPosition = [this]() -> Integer {
      TDataSet* ds = DataLink().DataSet();
      if (!ds) return 0;
      if (SupportsObject<INxPagingDataSet>(ds))
        if (auto counter = SupportsObject<INxPagingRecordCount>(ds)) return counter->GetRecordPosition();
      return ds->RecNo();
    };
  }
  Invalidate();
}

bool TNxDBGrid::IsDataSetSequenced() {
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!ds)
    throw NxError::Create(0, u"Checking if dataset is sequenced requires DataSource and DataSource.DataSet to be assigned.",
                          esSerious);
  // The order of the tests decides: a dataset that calls itself sequenced wins even when it pages
  // or has a filter handler. Of the others, a dataset counts as sequenced here if it neither pages
  // nor has an OnFilterRecord handler.
  if (ds->IsSequenced()) return true;
  if (SupportsObject<INxPagingDataSet>(ds)) return false;
  return !ds->OnFilterRecord();
}

void TNxDBGrid::RefreshInfoGridPanel() {
  if (fDestroying || !fInfoGridPanel) return;
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  // This test is also what keeps IsDataSetSequenced below from throwing, as it does without a
  // dataset.
  if (ds) {
    const bool filtered = static_cast<bool>(ds->OnFilterRecord());
    fInfoGridPanel->SetFiltered(filtered);
    if (IsDataSetSequenced()) {
      if (filtered) {
        // With a filter handler set, the record count is not shown as the total: the panel gets 0,
        // and its position is left as it was.
        fInfoGridPanel->SetAllCount(0);
      } else if (ds->Active()) {
        const Integer count = ds->RecordCount();
        // The setters run when the value differs, so repeated refreshes with the same count and
        // position leave the panel alone.
        if (fInfoGridPanel->AllCount() != count) fInfoGridPanel->SetAllCount(count);
        const Integer position = ds->RecNo();
        if (fInfoGridPanel->Actual() != position) fInfoGridPanel->SetActual(position);
      } else {
        if (fInfoGridPanel->AllCount() != 0) fInfoGridPanel->SetAllCount(0);
        if (fInfoGridPanel->Actual() != 0) fInfoGridPanel->SetActual(0);
      }
    } else {
      fInfoGridPanel->SetAllCount(0);
      fInfoGridPanel->InitRecordCountButtonCaption();
    }
  }
  // The selected count is refreshed even without a dataset, unless the flag holds it back.
  if (!fSuppressSelectedCountRefresh) {
    const Integer selected = SelectedRows().Count();
    if (fInfoGridPanel->SelectedCount() != selected) fInfoGridPanel->SetSelectedCount(selected);
  }
}

// ---- hints

nx_widgets::THintController& TNxDBGrid::HintController() {
  if (!fHintController) fHintController = std::make_unique<nx_widgets::THintController>(nullptr);
  return *fHintController;
}

void TNxDBGrid::CancelHint() {
  if (fHintController) fHintController->CancelHint();
}

void TNxDBGrid::HandleHintMouseMove(const TPoint& APoint) {
  if (!HasDBOption(dgTitles) || Designing()) {
    fHintActive = false;
    CancelHint();
    fHint.clear();
    fHintColumn = nullptr;
    return;
  }
  const TGridCoord cell = MouseCoord(APoint.X, APoint.Y);
  auto columnHint = [](TColumn* AColumn) {
    String text;
    if (auto* column = dynamic_cast<TNxColumn*>(AColumn)) text = column->Hint();
    // A hint that is empty or blank gives way to the title's caption.
    if (Trim(text).empty()) text = AColumn->Title().Caption();
    return text;
  };
  if (cell.Y != 0) {
    fHintActive = false;
    CancelHint();
    if (fShowCellHint) {
      // Grid columns count the fixed ones, data columns do not: with one fixed column, cell.X 3 is
      // column 2, and cell.X 0 gives -1 and no hint.
      const int c = cell.X - FixedCols();
      if (c >= 0 && c < TNCLDBGrid::Columns().Count()) {
        String text = columnHint(TNCLDBGrid::Columns().Items(c));
        if (OnShowCellHint) OnShowCellHint(text, c, cell.Y);
        fHint = text;
        fHintActive = true;
        HintController().HintMouseMessage(*this, APoint, fHint);
      }
    } else {
      fHintColumn = nullptr;
    }
    return;
  }
  const int c = cell.X - FixedCols();
  // Moves within the same title change nothing. The hint is built again when the mouse reaches
  // another column, which fHintColumn remembers.
  if (c >= 0 && c < TNCLDBGrid::Columns().Count() && TNCLDBGrid::Columns().Items(c) != fHintColumn) {
    fHintColumn = TNCLDBGrid::Columns().Items(c);
    fHint = columnHint(fHintColumn);
    CancelHint();
    fHintActive = true;
    HintController().HintMouseMessage(*this, APoint, fHint);
  }
}

bool TNxDBGrid::ScrollBarVerticalIsVisible() const {
  if (!HasScrollBar(nx_widgets::SB_VERT)) return false;
  return !ScrollBarParts(nx_widgets::SB_VERT).Bar.IsEmpty();
}

void TNxDBGrid::CalcVertScrollBarStyle() {
  TDataSet* data = DataLink().DataSet();
  if (!data || !data->Active() || !data->IsSequenced()) return;
  // The bar is worked out here for grids whose ScrollBars setting does not ask for a vertical one.
  if (ScrollBars() != TGridScrollBars::ssNone && ScrollBars() != TGridScrollBars::ssHorizontal) return;
  // With 20 visible rows, 25 records want the bar and 20 do not. It is set on a difference alone,
  // since this runs within WM_NCCALCSIZE and a changed frame can bring that message again.
  const bool wanted = VisibleRowCount() < data->RecordCount();
  if (wanted != HasScrollBar(nx_widgets::SB_VERT)) SetScrollBarsShown(HasScrollBar(nx_widgets::SB_HORZ), wanted);
}

void TNxDBGrid::UpdateVertScrollBar() {
  TNCLDBGrid::UpdateVertScrollBar();
  // The frame is calculated again, as after a change of the bar's style.
  if (HandleAllocated()) Perform(WM_NCCALCSIZE, 0, 0);
}

void TNxDBGrid::Resize() {
  TNCLDBGrid::Resize();
  // The message comes back through WndProc to CalcVertScrollBarStyle, as a new height changes the
  // number of visible rows.
  if (HandleAllocated()) Perform(WM_NCCALCSIZE, 0, 0);
}

void TNxDBGrid::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == WM_NCCALCSIZE) {
    CalcVertScrollBarStyle();
  } else if (AMessage.Msg == WM_MOUSEMOVE) {
    const auto lp = static_cast<uint32_t>(AMessage.LParam);
    // Both halves are signed, because a captured mouse can be left of or above the window: a low
    // word of 0xFFFB is -5, not 65531.
    HandleHintMouseMove(TPoint{static_cast<int16_t>(lp & 0xFFFF), static_cast<int16_t>(lp >> 16)});
  } else if (AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_RBUTTONDOWN || AMessage.Msg == WM_MBUTTONDOWN ||
             AMessage.Msg == WM_LBUTTONDBLCLK) {
    // A press puts the hint away, as the hint machinery does for every control, the one on
    // its way too: a click on a title (which sorts) showed the title's hint over the list
    // right after it. The column stays the hint's, so that the hint does not come again while
    // the mouse stays on its title.
    CancelHint();
    fHintActive = false;
  } else if (AMessage.Msg == CM_MOUSELEAVE) {
    CancelHint();
    // The inherited handling comes before MouseLeft, and the return keeps the message from being
    // handled twice.
    TNCLDBGrid::WndProc(AMessage);
    MouseLeft();
    return;
  } else if (AMessage.Msg == CM_SYSCOLORCHANGE) {
    // The utility pictures are drawn in system colours: drawn again in the new ones.
    TNCLDBGrid::WndProc(AMessage);
    CFxUtilityImages::ReloadImages();
    return;
  } else if (AMessage.Msg == NXM_DBGRIDTITLECLICK) {
    HandleTitleClickMessage(static_cast<int>(AMessage.WParam));
    return;
  }
  TNCLDBGrid::WndProc(AMessage);
}

}  // namespace nx_nvcl
