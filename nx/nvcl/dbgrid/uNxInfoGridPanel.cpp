/*
 * Keeps a strip of two text groups, the summary and the selection, in step with counts pushed in
 * from outside. A new count or position changes captions, lays the labels out from their new
 * widths and then fits the panel's width to its visible parts. When OnIsPagingDataSet answers
 * true, a button takes the summary's place and asks for count and position through callbacks when
 * clicked. The total has to be set before the position, because SetActual treats a zero total as
 * an empty list. The flag fUpdatingWidth keeps a width change from starting the layout again
 * through Resize.
 */
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/runtime/Format.h"

namespace nx_nvcl {

namespace {

constexpr const char16_t* kInfoTotal = u"Celkom: ";
constexpr const char16_t* kInfoSelected = u"Označené: ";
constexpr const char16_t* kInfoDivider = u"z ";
constexpr const char16_t* kInfoNoRecords = u"Žiadne záznamy";
constexpr const char16_t* kInfoRecord = u"Záznam: ";
constexpr const char16_t* kInfoRecordCount = u"Počet záznamov";
constexpr const char16_t* kInfoRecordCountHint = u"Zobrazí počet záznamov v databáze vyhovujúcich vybranému filtru.";
constexpr const char16_t* kInfoFilteredHint =
    u"Spôsob filtrovania zoznamu neumožňuje zobraziť\r\npočet záznamov a aktuálnu pozíciu.";

// A number as the panel shows it: followed by one blank.
String InfoNumber(Integer AValue) { return IntToStr(AValue) + u" "; }

// Decides both the bevel in NewPart and the panel colour in the constructor, so the two change
// together.
bool InfoStyledSystemLook() { return NCLStylesEnabled() && NCLSystemStyleActive(); }

}  // namespace

TNxInfoGridPanel::TNxInfoGridPanel(TComponent* AOwner) : TNCLInfoGridPanel(AOwner) {
  // The size comes first because NewPart copies the panel's Height() into the parts. A Resize
  // raised here finds fSummaryPanel still null and skips the layout.
  SetBounds(Left(), Top(), 269, 25);
  // The summary: description, current number, divider, total.
  fSummaryPanel = NewPart(this, 0);
  fLabelSummaryDesc = NewLabel(fSummaryPanel, String(u" ") + kInfoTotal, false);
  fActual = NewLabel(fSummaryPanel, u"0 ", true);
  fLabelSummaryDividerDesc = NewLabel(fSummaryPanel, kInfoDivider, false);
  fAll = NewLabel(fSummaryPanel, u"0 ", true);
  // Must run before the gap is made: the gap's left edge is taken from the summary's width, which
  // this call sets.
  LayoutSummary();
  fSpacePanel = NewPart(this, fSummaryPanel->Left() + fSummaryPanel->Width());
  fSpacePanel->SetWidth(5);
  fSelectedPanel = NewPart(this, fSpacePanel->Left() + fSpacePanel->Width());
  fLabelSelectedDesc = NewLabel(fSelectedPanel, String(u" ") + kInfoSelected, false);
  fSelected = NewLabel(fSelectedPanel, u"0 ", true);
  LayoutSelected();

  fRecordCountButton = new TNxButton(this);
  fRecordCountButton->SetName(u"btnRecordCount");
  fRecordCountButton->SetVisible(false);
  fRecordCountButton->SetParent(this);
  fRecordCountButton->SetAlign(nx_widgets::TAlign::alLeft);
  fRecordCountButton->SetHint(kInfoRecordCountHint);
  fRecordCountButton->SetShowHint(true);
  nx_graphics::TFont font = fRecordCountButton->Font();
  font.Height = CFxDPIScaling::UnscaleByFontHeight(font.Height);
  fRecordCountButton->SetFont(font);
  fRecordCountButton->SetCaptionAlignment(taCenter);
  fRecordCountButton->OnClick = [this](TObject*) { RecordCountClick(); };
  InitRecordCountButtonCaption();

  const TNCLPanelColor colour = InfoStyledSystemLook() ? TNCLPanelColor::pcTabSheetGray : TNCLPanelColor::pcTransparent;
  for (TNxPanel* part : {fSummaryPanel, fSpacePanel, fSelectedPanel}) part->SetPanelColor(colour);

  // A new panel shows its first texts (" Celkom: 0 z 0") until the grid gives a count.
  fAllCount = 0;
  // fSelectedCount starts at -1, so 0 counts as a change here and the gap and the selected part
  // get hidden.
  SetSelectedCount(0);
  fActualNumber = 0;
}

TNxPanel* TNxInfoGridPanel::NewPart(TWinControl* AParent, int ALeft) {
  auto* part = new TNxPanel(this);
  part->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  part->SetBevelInner(nx_widgets::TBevelCut::bvNone);
  part->SetShowCaption(false);
  part->SetBounds(ALeft, 0, 50, Height());
  part->SetParent(AParent);
  part->SetAlign(nx_widgets::TAlign::alLeft);
  if (InfoStyledSystemLook()) {
    auto* bevel = new TNxBevel(this);
    bevel->SetParent(part);
    bevel->SetAlign(nx_widgets::TAlign::alClient);
    bevel->SetShape(nx_widgets::bsBox);
    bevel->SetStyle(nx_widgets::bsRaised);
  }
  return part;
}

TNxLabel* TNxInfoGridPanel::NewLabel(TWinControl* AParent, const String& ACaption, bool ABold) {
  auto* label = new TNxLabel(this);
  label->SetParent(AParent);
  label->SetLayout(TTextLayout::tlCenter);
  if (ABold) {
    nx_graphics::TFont font = label->Font();
    font.Style |= nx_graphics::fsBold;
    font.Height = CFxDPIScaling::UnscaleByFontHeight(font.Height);
    label->SetFont(font);
  }
  label->SetCaption(ACaption);
  return label;
}

// Picks one of three states for the summary captions; the filtered state wins even when ANoRecords
// is true. In the ordinary state only the description and the divider are written, so fActual and
// fAll keep their captions unless the caller sets them.
void TNxInfoGridPanel::SetSummaryTexts(bool ANoRecords) {
  if (fFiltered) {
    fLabelSummaryDesc->SetCaption(String());
    fLabelSummaryDividerDesc->SetCaption(String());
    fAll->SetCaption(String());
    fActual->SetCaption(u"???");
    // The panel's own hint, shown when the mouse rests on it.
    SetHint(kInfoFilteredHint);
    SetShowHint(true);
  } else if (ANoRecords) {
    fLabelSummaryDesc->SetCaption(String(u" ") + kInfoNoRecords);
    fLabelSummaryDividerDesc->SetCaption(String());
    fActual->SetCaption(String());
    fAll->SetCaption(String());
  } else {
    fLabelSummaryDesc->SetCaption(String(u" ") + kInfoRecord);
    fLabelSummaryDividerDesc->SetCaption(kInfoDivider);
  }
}

// With a paging dataset the stored total is 0 whatever Value is, and the button replaces the
// summary.
void TNxInfoGridPanel::SetAllCount(Integer Value) {
  const bool paging = IsPaging();
  fAllCount = paging ? 0 : Value;
  if (paging) {
    fSummaryPanel->SetVisible(false);
    fRecordCountButton->SetVisible(true);
  } else if (Value != 0) {
    SetSummaryTexts(false);
    fAll->SetCaption(InfoNumber(Value));
  } else {
    SetSummaryTexts(true);
    // The current-number label has just been blanked. With the stored position back at 0, a later
    // SetActual(5) is not dropped as unchanged once there are records again.
    fActualNumber = 0;
  }
  LayoutSummary();
  UpdateWidth();
}

// Relies on the total being stored already: after SetAllCount(120), SetActual(5) makes the labels
// read " Záznam: 5 z 120 ". With a total of 0 the position stays 0 whatever Value is. With paging
// the labels are left alone, since the button shows the position.
void TNxInfoGridPanel::SetActual(Integer Value) {
  if (IsPaging()) {
    fActualNumber = 0;
    return;
  }
  if (fAllCount == 0) {
    fActualNumber = 0;
    SetSummaryTexts(true);
    LayoutSummary();
    UpdateWidth();
    return;
  }
  if (Value == fActualNumber) return;
  fActualNumber = Value;
  SetSummaryTexts(false);
  fActual->SetCaption(InfoNumber(Value));
  LayoutSummary();
  UpdateWidth();
}

// A positive count brings up the selected part, while zero or a negative one hides it together
// with the gap. The new value is stored last, so if a step throws, the old one remains and the
// same call can be repeated.
void TNxInfoGridPanel::SetSelectedCount(Integer Value) {
  if (Value == fSelectedCount) return;
  const bool paging = IsPaging();
  if (Value <= 0) {
    fSpacePanel->SetVisible(false);
    fSelectedPanel->SetVisible(false);
  } else {
    if (!fSelectedPanel->Visible()) {
      // From the left: the summary (or the record-count button), the gap, the selected part.
      TWinControl* first = paging ? static_cast<TWinControl*>(fRecordCountButton) : fSummaryPanel;
      first->SetVisible(true);
      // Edges are set from left to right because each one is computed from its neighbour: a
      // summary 110 wide puts the gap at 110 and, with the gap's width of 5, the selected part at
      // 115.
      first->SetLeft(0);
      fSpacePanel->SetVisible(true);
      fSpacePanel->SetLeft(first->Left() + first->Width());
      fSelectedPanel->SetVisible(true);
      fSelectedPanel->SetLeft(fSpacePanel->Left() + fSpacePanel->Width());
    }
    if (!paging) fRecordCountButton->SetVisible(false);
    fSelected->SetCaption(InfoNumber(Value));
    if (!paging) SetSummaryTexts(!(fAllCount != 0 || fFiltered));
  }
  LayoutSelected();
  UpdateWidth();
  fSelectedCount = Value;
}

// Switching the mode off hides the selected part and its gap and narrows the panel. Switching it
// on changes no control; the part appears when SetSelectedCount gets a new positive count.
void TNxInfoGridPanel::SetMultiSelect(bool Value) {
  if (Value == fMultiSelect) return;
  fMultiSelect = Value;
  if (!Value) {
    fSelectedPanel->SetVisible(false);
    fSpacePanel->SetVisible(false);
    UpdateWidth();
  }
}

// Chains the four labels, each starting 2 pixels after the end of the one before, so captions must
// be final when this runs. With fLeftTextSpace 5 and a description 40 wide, the current number
// starts at 5 + 40 + 2 = 47. A hidden summary is not laid out and keeps its last width.
void TNxInfoGridPanel::LayoutSummary() {
  if (!fSummaryPanel->Visible()) return;
  const int height = fSummaryPanel->Height() - 2 * fSummaryPanel->BorderWidth();
  auto place = [height](TNxLabel* ALabel, int ALeft) {
    // Centres vertically: a label 13 high in a part 25 high without a border gets the top (25 -
    // 13) / 2 = 6.
    ALabel->SetBounds(ALeft, (height - ALabel->Height()) / 2, ALabel->Width(), ALabel->Height());
  };
  place(fLabelSummaryDesc, fLeftTextSpace);
  place(fActual, fLabelSummaryDesc->Left() + fLabelSummaryDesc->Width() + 2);
  fLabelSummaryDividerDesc->SetBounds(fActual->Left() + fActual->Width() + 2, fLabelSummaryDesc->Top(),
                                      fLabelSummaryDividerDesc->Width(), fLabelSummaryDividerDesc->Height());
  place(fAll, fLabelSummaryDividerDesc->Left() + fLabelSummaryDividerDesc->Width() + 2);
  fSummaryPanel->SetWidth(fAll->Left() + fAll->Width() + 2);
}

// Does nothing for a hidden part, which is why SetSelectedCount makes the part visible before
// calling it.
void TNxInfoGridPanel::LayoutSelected() {
  if (!fSelectedPanel->Visible()) return;
  const int height = fSelectedPanel->Height() - 2 * fSelectedPanel->BorderWidth();
  fLabelSelectedDesc->SetBounds(fLeftTextSpace, (height - fLabelSelectedDesc->Height()) / 2,
                                fLabelSelectedDesc->Width(), fLabelSelectedDesc->Height());
  fSelected->SetBounds(fLabelSelectedDesc->Left() + fLabelSelectedDesc->Width() + 2,
                       (height - fSelected->Height()) / 2, fSelected->Width(), fSelected->Height());
  fSelectedPanel->SetWidth(fSelected->Left() + fSelected->Width() + 2);
}

// Adds up the visible parts: a summary of 110, a gap of 5 and a selected part of 90 give 205. With
// paging the button's width stands in for the summary's.
void TNxInfoGridPanel::UpdateWidth() {
  if (!fAutoSize || fUpdatingWidth) return;
  int width = IsPaging() ? fRecordCountButton->Width() : fSummaryPanel->Width();
  if (fSelectedPanel->Visible()) width += fSelectedPanel->Width() + fSpacePanel->Width();
  fUpdatingWidth = true;
  try {
    SetWidth(width);
  } catch (...) {
    // If the flag stayed set after a failed SetWidth, later calls would return at once and Resize
    // would skip its layout.
    fUpdatingWidth = false;
    throw;
  }
  fUpdatingWidth = false;
}

void TNxInfoGridPanel::InitRecordCountButtonCaption() {
  fRecordCountButton->SetCaption(kInfoRecordCount);
  ResizeRecordCountButton();
}

// Measures the caption with a temporary label that has no owner, then adds one scaled unit and 23
// to its width. The caption is read back from the button, so callers set it first.
void TNxInfoGridPanel::ResizeRecordCountButton() {
  TNxLabel measure(nullptr);
  measure.SetAutoSize(true);
  nx_graphics::TFont font = measure.Font();
  font.Name = u"MS Shell Dlg 2";
  measure.SetFont(font);
  measure.SetCaption(fRecordCountButton->Caption());
  fRecordCountButton->SetWidth(measure.Width() + CFxDPIScaling::ScaleByFontHeight(1) + 23);
  UpdateWidth();
}

// A callback that is not set counts as 0. The count decides the text: 0 gives the no-records
// caption whatever the position, while position 5 of 120 gives "Záznam: 5 z 120".
void TNxInfoGridPanel::RecordCountClick() {
  const Integer count = OnRecordCount ? OnRecordCount() : 0;
  const Integer position = OnRecordPosition ? OnRecordPosition() : 0;
  if (count != 0)
    fRecordCountButton->SetCaption(
        Format(String(kInfoRecord) + u"%0:d " + kInfoDivider + u"%1:d", {int(position), int(count)}));
  else
    fRecordCountButton->SetCaption(kInfoNoRecords);
  ResizeRecordCountButton();
}

void TNxInfoGridPanel::UpdateRecordCount() {
  // Going through Click runs the same OnClick handler as a press by the user.
  if (fRecordCountButton->Visible()) fRecordCountButton->Click();
}

void TNxInfoGridPanel::Resize() {
  // The pointer is null until the constructor has made the summary. During UpdateWidth's own
  // SetWidth the labels are already placed, so only the base class handles that resize.
  if (fSummaryPanel && !fUpdatingWidth) {
    LayoutSummary();
    LayoutSelected();
    UpdateWidth();
  }
  TNCLInfoGridPanel::Resize();
}

void TNxInfoGridPanel::Loaded() {
  TNCLInfoGridPanel::Loaded();
  LayoutSummary();
  // -1 makes the following call with 0 count as a change, so the selected part is hidden after
  // loading even if 0 was already stored.
  fSelectedCount = -1;
  SetSelectedCount(0);
  UpdateWidth();
}

}  // namespace nx_nvcl
