// The grid information panel: the strip beside a data grid's records with the current record
// number, the total ("Záznam: 5 z 120"), the number of marked records in multi-select mode
// and, for a paging dataset whose total is not known, the button "Počet záznamov" that asks
// for it. The grid feeds the panel through its properties; the panel never reads a dataset.
// With AutoSize the panel is as wide as its visible parts.
#pragma once

#include "nx/nvcl/controls/uNCLBevel.h"
#include "nx/nvcl/controls/uNxLabel.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/controls/uNxPanel.h"

#include <functional>

namespace nx_nvcl {

using TNxOnIsPagingDataSetEvent = std::function<bool()>;
using TNxOnRecordCountEvent = std::function<Integer()>;

class TNCLInfoGridPanel : public TNCLPanel {
 public:
  using TNCLPanel::TNCLPanel;
};

class TNxInfoGridPanel : public TNCLInfoGridPanel {
 public:
  explicit TNxInfoGridPanel(TComponent* AOwner);

  Integer AllCount() const { return fAllCount; }
  void SetAllCount(Integer Value);
  Integer SelectedCount() const { return fSelectedCount; }
  void SetSelectedCount(Integer Value);
  Integer Actual() const { return fActualNumber; }
  void SetActual(Integer Value);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool Value);
  // Only stored: the texts follow at the next count or position.
  bool Filtered() const { return fFiltered; }
  void SetFiltered(bool Value) { fFiltered = Value; }
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool Value) { fAutoSize = Value; }
  int LeftTextSpace() const { return fLeftTextSpace; }
  void SetLeftTextSpace(int Value) { fLeftTextSpace = Value; }

  TNxOnIsPagingDataSetEvent OnIsPagingDataSet;
  TNxOnRecordCountEvent OnRecordCount;
  TNxOnRecordCountEvent OnRecordPosition;

  // The button's caption "Počet záznamov", and its width.
  void InitRecordCountButtonCaption();
  // Asks for the count again while the record-count button is shown.
  void UpdateRecordCount();

  // The panel's own hint (shown while the list is filtered).

  // The parts, for the grid's and the tests' inspection.
  TNxPanel* SummaryPanel() const { return fSummaryPanel; }
  TNxPanel* SelectedPanel() const { return fSelectedPanel; }
  TNxPanel* SpacePanel() const { return fSpacePanel; }
  TNxLabel* LabelSummaryDesc() const { return fLabelSummaryDesc; }
  TNxLabel* LabelSummaryDividerDesc() const { return fLabelSummaryDividerDesc; }
  TNxLabel* LabelSelectedDesc() const { return fLabelSelectedDesc; }
  TNxLabel* SelectedLabel() const { return fSelected; }
  TNxLabel* AllLabel() const { return fAll; }
  TNxLabel* ActualLabel() const { return fActual; }
  TNxButton* RecordCountButton() const { return fRecordCountButton; }

  void Loaded() override;

 protected:
  void Resize() override;

 private:
  bool IsPaging() const { return OnIsPagingDataSet && OnIsPagingDataSet(); }
  TNxPanel* NewPart(TWinControl* AParent, int ALeft);
  TNxLabel* NewLabel(TWinControl* AParent, const String& ACaption, bool ABold);
  void SetSummaryTexts(bool ANoRecords);
  void LayoutSummary();
  void LayoutSelected();
  void UpdateWidth();
  void ResizeRecordCountButton();
  void RecordCountClick();

  TNxPanel* fSummaryPanel = nullptr;
  TNxPanel* fSelectedPanel = nullptr;
  TNxPanel* fSpacePanel = nullptr;
  TNxLabel* fLabelSummaryDesc = nullptr;
  TNxLabel* fLabelSummaryDividerDesc = nullptr;
  TNxLabel* fLabelSelectedDesc = nullptr;
  TNxLabel* fSelected = nullptr;
  TNxLabel* fAll = nullptr;
  TNxLabel* fActual = nullptr;
  TNxButton* fRecordCountButton = nullptr;
  bool fMultiSelect = false;
  bool fFiltered = false;
  Integer fAllCount = 0;
  bool fAutoSize = true;
  Integer fSelectedCount = -1;
  Integer fActualNumber = 0;
  int fLeftTextSpace = 5;
  bool fUpdatingWidth = false;
};

}  // namespace nx_nvcl
