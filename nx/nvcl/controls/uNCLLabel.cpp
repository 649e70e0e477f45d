/*
 * Measures and paints a line or block of text, plain or turned by a quarter, and keeps a label's
 * caption in step with a dataset field. Changes that can alter the text's extent go through
 * AdjustBounds, which asks TextSize and sets the bounds; changes of look alone only invalidate. In
 * the data-bound class the link's change event runs DataChange, which copies FieldText into the
 * caption, so measuring and painting work from the caption. The label owns its data link and is
 * registered with the data source for free notification, so both must be undone together when link
 * or source changes.
 */
#include "nx/nvcl/controls/uNCLLabel.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/base/iLabelOnPanel.h"
#include "nx/nvcl/base/iNCLControlOverrideDisableAlign.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"

namespace nx_nvcl {

using namespace nx_graphics;

// ---------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterNCLControlClasses();
  SetBounds(0, 0, 65, 17);
  // With clNone Paint fills no background, so a new label leaves what is behind it alone although
  // fTransparent starts false.
  SetColor(clNone);
}

void TCustomLabel::SetAutoSize(bool AValue) {
  if (fAutoSize == AValue) return;
  fAutoSize = AValue;
  // Switching off returns from AdjustBounds at once, so the label then keeps the size it last had.
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment AValue) {
  if (fAlignment == AValue) return;
  fAlignment = AValue;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout AValue) {
  if (fLayout == AValue) return;
  fLayout = AValue;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool AValue) {
  if (fWordWrap == AValue) return;
  fWordWrap = AValue;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool AValue) {
  if (fShowAccelChar == AValue) return;
  fShowAccelChar = AValue;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool AValue) {
  if (fTransparent == AValue) return;
  fTransparent = AValue;
  Invalidate();
}

unsigned TCustomLabel::DrawTextFlags() const {
  // Mirrored, the sides swap.
  const bool mirrored = UseRightToLeftAlignment() && fAlignment != taCenter;
  // The comparison acts as an exclusive or: right-justified and mirrored is true != true, hence
  // DT_LEFT, while left-justified and mirrored is false != true, hence DT_RIGHT.
  unsigned flags = fAlignment == taCenter                          ? DT_CENTER
                   : (fAlignment == taRightJustify) != mirrored ? DT_RIGHT
                                                                  : DT_LEFT;
  if (fWordWrap) flags |= DT_WORDBREAK;
  if (!fShowAccelChar) flags |= DT_NOPREFIX;
  return flags;
}

// Measures on a scratch surface of one pixel, so no paint canvas is needed. The text is measured
// with the font unturned, and for a quarter turn width and height are exchanged afterwards.
TSize TCustomLabel::TextSize() {
  TSurface scratch(1, 1);
  TRasterCanvas canvas(scratch);
  TFont flat = Font();
  flat.Orientation = 0;
  canvas.Font = flat;
  String text = GetLabelText();
  // A blank stands in for empty text so that the result keeps the height of a line.
  if (text.empty()) text.assign(1, u' ');
  TRect r{0, 0, fWordWrap ? std::max(1, Width()) : 0, 0};
  canvas.DrawText(text, r, DrawTextFlags() | DT_CALCRECT);
  // Brings any orientation, negative ones included, into 0 to 3599: -900 becomes 2700, and 4500
  // becomes 900. Paint does the same, so both agree on which labels are turned.
  const int turn = ((Font().Orientation % 3600) + 3600) % 3600;
  if (turn == 900 || turn == 2700) return TSize{r.Height(), r.Width()};
  return TSize{r.Width(), r.Height()};
}

// The flag stops a second pass if setting the bounds leads back here.
void TCustomLabel::AdjustBounds() {
  if (!fAutoSize || fAdjusting) return;
  fAdjusting = true;
  const TSize size = TextSize();
  int left = Left();
  // Keeps the right edge in place: at left 100 and width 65, a text 40 wide moves the left to 125,
  // and the edge stays at 165.
  if (fAlignment == taRightJustify) left += Width() - size.cx;
  SetBounds(left, Top(), size.cx, size.cy);
  fAdjusting = false;
}

void TCustomLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomLabel::ChangeScale(int AM, int AD) {
  TGraphicControl::ChangeScale(AM, AD);
  AdjustBounds();
}

void TCustomLabel::WndProc(TMessage& AMessage) {
  TGraphicControl::WndProc(AMessage);
  if (AMessage.Msg == CM_TEXTCHANGED) AdjustBounds();
}

// Text turned by a quarter is put out from a corner and returns early, so alignment, layout and
// word wrap have no effect on it.
void TCustomLabel::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  if (!fTransparent && Color() != clNone) {
    ACanvas.Brush.Color = Color();
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.FillRect(client);
  }
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Font = Font();
  // Must follow the font assignment, which would overwrite the colour. The label's own font stays
  // as it is.
  if (!Enabled()) ACanvas.Font.Color = clGrayText;
  const String text = GetLabelText();
  const int turn = ((Font().Orientation % 3600) + 3600) % 3600;
  if (turn == 900) {
    // Reading upward from the bottom-left corner.
    ACanvas.TextOut(0, client.Height(), text);
    return;
  }
  if (turn == 2700) {
    // Reading downward from the top-right corner.
    ACanvas.TextOut(client.Width(), 0, text);
    return;
  }
  TRect r = client;
  // DT_CALCRECT only measures, with the same flags and width as the real drawing, to find the top.
  // A client height of 40 and a text of 16 give 12 for centred and 24 for bottom.
  if (fLayout != TTextLayout::tlTop) {
    TRect calc{0, 0, client.Width(), 0};
    ACanvas.DrawText(text.empty() ? String(u" ") : text, calc, DrawTextFlags() | DT_CALCRECT);
    const int h = calc.Height();
    r.Top = fLayout == TTextLayout::tlBottom ? client.Bottom - h : (client.Height() - h) / 2;
  }
  ACanvas.DrawText(text, r, DrawTextFlags());
}

// ---------------------------------------------------------------------------
// TNCLCustLabel

TNCLCustLabel::TNCLCustLabel(TComponent* AOwner) : TNxIntfControl(AOwner) {}

TNCLCustLabel::~TNCLCustLabel() { FreeDataLink(); }

// Keeps a link that is already there, also one handed in by SetDataLink. The event captures this,
// which is sound only as long as the label frees the link itself.
void TNCLCustLabel::CreateDataLink() {
  if (fDataLink) return;
  auto* link = new TNxFieldDataLink();
  link->SetControl(this);
  link->OnDataChange = [this](TObject* ASender) { DataChange(ASender); };
  fDataLink = link;
}

// Takes ownership: the previous link is freed now, the new one by FreeDataLink later. Without the
// first test, passing the current link again would free it and then keep the dead pointer.
void TNCLCustLabel::SetDataLink(TDataLink* ALink) {
  if (ALink == fDataLink) return;
  FreeDataLink();
  fDataLink = ALink;
}

void TNCLCustLabel::FreeDataLink() {
  if (!fDataLink) return;
  // The source is held in a local because the link no longer knows it once detached, and the free
  // notification still has to be withdrawn.
  if (TDataSource* source = fDataLink->DataSource()) {
    fDataLink->SetDataSource(nullptr);
    source->RemoveFreeNotification(this);
  }
  TObject::Free(fDataLink);
  fDataLink = nullptr;
}

bool TNCLCustLabel::IsFieldLink() const { return dynamic_cast<TNxFieldDataLink*>(fDataLink) != nullptr; }

String TNCLCustLabel::DataField() const {
  auto* link = dynamic_cast<TFieldDataLink*>(fDataLink);
  return link ? link->FieldName() : String();
}

void TNCLCustLabel::SetDataField(const String& AValue) {
  CreateDataLink();
  if (auto* link = dynamic_cast<TFieldDataLink*>(fDataLink)) link->SetFieldName(AValue);
  // Field text is data: with accelerators on, a value such as "A&B" would lose its ampersand and
  // show an underlined B.
  if (!AValue.empty()) SetShowAccelChar(false);
}

TDataSource* TNCLCustLabel::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TNCLCustLabel::SetDataSource(TDataSource* AValue) {
  CreateDataLink();
  // Withdrawn only from a different source, so setting the same one again does not drop its
  // notification.
  if (TDataSource* old = fDataLink->DataSource(); old && old != AValue) old->RemoveFreeNotification(this);
  fDataLink->SetDataSource(AValue);
  if (AValue) {
    AValue->FreeNotification(this);
    SetShowAccelChar(false);
  }
  DataLinkChanged();
}

void TNCLCustLabel::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxIntfControl::Notification(AComponent, AOperation);
  // Without this the link would keep pointing at a data source that is being destroyed.
  if (AOperation == TOperation::opRemove && fDataLink && AComponent == fDataLink->DataSource())
    fDataLink->SetDataSource(nullptr);
}

bool TNCLCustLabel::IsDataLinkActive() { return TComponentHelper::IsDataLinkActive(fDataLink); }
bool TNCLCustLabel::GetDataLinkEnabled() { return TComponentHelper::GetDataLinkEnabled(fDataLink); }
void TNCLCustLabel::SetDataLinkEnabled(bool AValue) { TComponentHelper::SetDataLinkEnabled(fDataLink, AValue); }

bool TNCLCustLabel::UseRightToLeftAlignment() const {
  auto* link = dynamic_cast<TFieldDataLink*>(fDataLink);
  return FieldRightToLeftAlignment(this, link && TComponentHelper::IsDataLinkActive(fDataLink) ? link->Field() : nullptr);
}

bool TNCLCustLabel::ExecuteAction(nx_widgets::TBasicAction* AAction) {
  const bool own = TNxIntfControl::ExecuteAction(AAction);
  if (!IsDataLinkActive()) return own;
  return own && DataLinkExecuteAction(fDataLink, AAction);
}

bool TNCLCustLabel::UpdateAction(nx_widgets::TBasicAction* AAction) {
  const bool own = TNxIntfControl::UpdateAction(AAction);
  if (!IsDataLinkActive()) return own;
  return own && DataLinkUpdateAction(fDataLink, AAction);
}

TField* TNCLCustLabel::Field() {
  if (!IsFieldLink() || !IsDataLinkActive()) return nullptr;
  return static_cast<TFieldDataLink*>(fDataLink)->Field();
}

String TNCLCustLabel::FieldText() {
  if (!IsFieldLink() || !IsDataLinkActive()) return String();
  TField* field = static_cast<TFieldDataLink*>(fDataLink)->Field();
  // No designer runs here: a label without a bound field shows nothing.
  if (!field) return String();
  // Checked before any value is read, so a forbidden field gives nothing away but the asterisks.
  if (!TComponentHelper::FieldAccessible(fDataLink)) return u"*****";
  if ((field->DataType() == ftDate || field->DataType() == ftDateTime) && !field->IsNull() &&
      field->AsDateTime() == 0)
    return String();
  if ((field->DataType() == ftDate || field->DataType() == ftDateTime) && field->IsNull()) return String();
  return field->DisplayText();
}

// While the link is inactive the caption is left as it was, not cleared.
void TNCLCustLabel::DataChange(TObject*) {
  if (IsFieldLink() && IsDataLinkActive()) SetCaption(FieldText());
}

String TNCLCustLabel::GetLabelText() {
  if (!IsFieldLink() || !IsDataLinkActive()) return TCustomLabel::GetLabelText();
  return Caption();
}

void TNCLCustLabel::SetAutoSize(bool AValue) {
  // A label repeated over the rows of a control grid (its link's source fixed by the grid)
  // keeps its size.
  if (AValue && !AutoSize() && IsFieldLink() && IsDataLinkActive() && fDataLink->DataSourceFixed())
    DatabaseError(u"Operation not allowed in a DBCtrlGrid");
  TCustomLabel::SetAutoSize(AValue);
}

void TNCLCustLabel::SetStyle(TNCLCustLabelStyle AValue) {
  if (fStyle == AValue) return;
  fStyle = AValue;
  // Going back to the default style keeps the link look.
  if (fStyle == TNCLCustLabelStyle::lsLink) ApplyLinkStyle();
}

// The colour is looked up at each call, which is why WndProc calls this again after the style
// colours change.
void TNCLCustLabel::ApplyLinkStyle() {
  SetCursor(nx_widgets::crHandPoint);
  TFont font = Font();
  font.Style |= fsUnderline;
  font.Color = NCLGetWEXOColor(u"acl_LabelLink");
  SetFont(font);
  Invalidate();
}

// AFlag and AOther are the two direction fields, of which at most one is set. Turning Down on
// while Up is on clears Up and sets 2700 tenths of a degree; turning off a direction that is
// already off returns early and leaves the other one's turn alone.
void TNCLCustLabel::SetVertical(bool& AFlag, bool& AOther, bool AValue, int AOrientation) {
  if (AFlag == AValue) return;
  AFlag = AValue;
  if (AValue) AOther = false;
  TFont font = Font();
  font.Orientation = AValue ? AOrientation : 0;
  SetFont(font);
  AdjustBounds();
  Invalidate();
}

void TNCLCustLabel::SetVerticalUp(bool AValue) { SetVertical(fVerticalUp, fVerticalDown, AValue, 900); }

void TNCLCustLabel::SetVerticalDown(bool AValue) { SetVertical(fVerticalDown, fVerticalUp, AValue, 2700); }

// When the parent prescribes no colour the font stays untouched, including a colour taken from an
// earlier parent.
void TNCLCustLabel::ApplyParentFontColor() {
  auto* parent = dynamic_cast<IInterface*>(Parent());
  if (!parent) return;
  auto onPanel = Supports<INxLabelOnPanel>(parent);
  TColor color = clNone;
  if (onPanel && onPanel->GetLabelFontColor(color)) {
    TFont font = Font();
    font.Color = color;
    SetFont(font);
  }
}

void TNCLCustLabel::SetParent(TWinControl* AParent) {
  TCustomLabel::SetParent(AParent);
  ApplyParentFontColor();
}

void TNCLCustLabel::ChangeScale(int AM, int AD) {
  // The whole chain of parents is searched, so a label nested deeper in such a control is skipped
  // as well.
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (SupportsObject<INCLControlOverrideAlign>(p)) return;
  TCustomLabel::ChangeScale(AM, AD);
}

void TNCLCustLabel::Loaded() {
  TCustomLabel::Loaded();
  // Repeated after SetParent because the properties read in between may have replaced the font.
  ApplyParentFontColor();
}

void TNCLCustLabel::AssignModel(const ::TNxLabel& AModel) {
  SetName(AModel.Name());
  SetCaption(AModel.Caption());
  SetVisible(AModel.Visible());
  SetEnabled(AModel.Enabled());
}

void TNCLCustLabel::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_STYLECOLORSCHANGED:
      TCustomLabel::WndProc(AMessage);
      if (fStyle == TNCLCustLabelStyle::lsLink) ApplyLinkStyle();
      return;
    case CM_GETDATALINK:
      // The label keeps ownership of the link it answers with; the sender must not free it.
      AMessage.Result = IsDataLinkActive() ? reinterpret_cast<LRESULT>(fDataLink) : 0;
      return;
    default: TCustomLabel::WndProc(AMessage);
  }
}

}  // namespace nx_nvcl
