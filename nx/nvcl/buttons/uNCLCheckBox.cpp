/*
 * Binds a check box to a data field and paints check boxes and radio buttons when a style is
 * active. Field changes arrive in LinkDataChanged, which sets the box from StateFromField; a
 * user's change goes through Toggle and Click to the data link, and LinkUpdateData turns the state
 * back into a field value. Both directions read the same two value lists and must agree on how
 * they map. The desDataChange flag in FInternalState separates the two, so that a refresh from the
 * field is not written back as an edit. The style hook stands apart: it asks the control for its
 * state and tracks the mouse itself.
 */
#include "nx/nvcl/buttons/uNCLCheckBox.h"

#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "platform/widgets/kernel/ActnList.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/text/Collation.h"
#include "nx/nvcl/controls/uNCLPublishedCommon.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;
using nx_graphics::TSurface;

namespace {

// These defaults also act as a switch: an integer field is treated as zero or not zero only while
// both value lists still equal them exactly.
constexpr const char16_t* cCheckBoxTrue = u"True";
constexpr const char16_t* cCheckBoxFalse = u"False";
// DrawText's flag that expands tabs (the platform's value).
constexpr unsigned kDrawTextExpandTabs = 0x40;

// The texts of a value list: split at ";" with the blanks round each text dropped, as a
// list of field names is split.
std::vector<String> CheckBoxValueTexts(const String& AList) {
  // "Y; Yes" gives "Y" and "Yes". An empty entry counts only when a ";" follows it: ";N" gives an
  // empty text and "N", "Y;" gives just "Y", and an empty list gives no texts.
  std::vector<String> out;
  size_t start = 0;
  while (start <= AList.size()) {
    // A search that finds no further ";" returns npos, which min cuts to the length, so the last
    // entry runs to the end of the list.
    const size_t end = std::min(AList.find(u';', start), AList.size());
    const String text = Trim(StringView(AList).substr(start, end - start));
    if (!text.empty() || end < AList.size()) out.push_back(text);
    // After the last entry start is one past the length, which ends the loop; a list ending in ";"
    // still gets one more round, with an empty text that is dropped.
    start = end + 1;
  }
  return out;
}

// The comparison ignores case, so a field holding "yes" matches the list "Y;Yes". A list without
// texts matches nothing.
bool CheckBoxTextInList(const String& AText, const String& AList) {
  for (const String& value : CheckBoxValueTexts(AList))
    if (AnsiSameText(AText, value)) return true;
  return false;
}

// The first entry is the one written to a field: "Y;Yes" accepts both when reading but stores "Y".
String CheckBoxFirstText(const String& AList) {
  const std::vector<String> texts = CheckBoxValueTexts(AList);
  return texts.empty() ? String() : texts.front();
}

// A canvas of the control's font for measuring.
struct TCheckBoxMeasure {
  // Surface has to stay declared before Canvas, because members are built in that order and the
  // canvas is constructed on the surface. One pixel is enough, as text is only measured here.
  TSurface Surface{1, 1};
  TRasterCanvas Canvas{Surface};
  explicit TCheckBoxMeasure(const TControl& AControl) { Canvas.Font = AControl.Font(); }
};

// The check box classes as published classes (the read-only switch finds them under
// TButtonControl), once.
void RegisterCheckBoxClasses() {
  // The initialiser of a local static runs a single time, so every constructor may call this. Each
  // class is published after the one it names as its base.
  static const bool done = [] {
    RegisterNCLControlClasses();
    NxPublishClass<TButtonControl>(u"TButtonControl");
    NxPublishClass<TCustomCheckBox, TButtonControl>(u"TCustomCheckBox");
    NxPublishClass<TNCLCustCheckBox, TCustomCheckBox>(u"TNCLCustCheckBox");
    auto published = NxPublishClass<TNCLCheckBox, TNCLCustCheckBox>(u"TNCLCheckBox");
    using C = TNCLCheckBox;
    PublishEnabledVisibleCaption(published)
        .Bool(
            u"TabStop", [](C& c) { return c.TabStop(); }, [](C& c, bool v) { c.SetTabStop(v); })
        .Bool(
            u"Checked", [](C& c) { return c.Checked(); }, [](C& c, bool v) { c.SetChecked(v); })
        .Bool(
            u"ReadOnly", [](C& c) { return c.ReadOnly(); }, [](C& c, bool v) { c.SetReadOnly(v); })
        .Str(
            u"DataField", [](C& c) { return c.DataField(); }, [](C& c, const String& v) { c.SetDataField(v); })
        .Str(
            u"ValueChecked", [](C& c) { return c.ValueChecked(); },
            [](C& c, const String& v) { c.SetValueChecked(v); })
        .Str(
            u"ValueUnchecked", [](C& c) { return c.ValueUnchecked(); },
            [](C& c, const String& v) { c.SetValueUnchecked(v); });
    NxPublishClass<TNxCheckBox, TNCLCheckBox>(u"TNxCheckBox");
    return true;
  }();
  (void)done;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNCLCustCheckBox

TNCLCustCheckBox::TNCLCustCheckBox(TComponent* AOwner) : TNCLDataBoundControl(AOwner) {
  // Comes first in each construction; calls after the first do nothing.
  RegisterCheckBoxClasses();
  SetState(nx_widgets::cbUnchecked);
  FValueCheck = cCheckBoxTrue;
  FValueUncheck = cCheckBoxFalse;
  fTransparent = true;
  fPageHeader = false;
}

// A request to enable is granted only while the field is accessible; a request to disable goes
// through in either case.
void TNCLCustCheckBox::SetEnabled(bool AValue) { TCustomCheckBox::SetEnabled(AValue && Accessible()); }

// ---- value lists

void TNCLCustCheckBox::SetName(const String& AValue) {
  TNCLDataBoundControl::SetName(AValue);
  TControlHelper::NameIntoEmptyText(this);
}

void TNCLCustCheckBox::SetValueChecked(const String& AValue) {
  FValueCheck = AValue;
  // The field has not changed, but its text may now stand for another state, so the box is worked
  // out again. Without an active link an accessible box keeps its state.
  LinkDataChanged();
}

void TNCLCustCheckBox::SetValueUnchecked(const String& AValue) {
  FValueUncheck = AValue;
  LinkDataChanged();
}

// Case is ignored here, so "TRUE" counts as the default and is not stored.
bool TNCLCustCheckBox::ValueCheckedStored() const { return !AnsiSameText(FValueCheck, cCheckBoxTrue); }
bool TNCLCustCheckBox::ValueUncheckedStored() const { return !AnsiSameText(FValueUncheck, cCheckBoxFalse); }
// With an active link the state belongs to the field and would be stale in a stream; an unbound
// box has to keep it itself.
bool TNCLCustCheckBox::StateStored() const { return !LinkActive(); }

bool TNCLCustCheckBox::CaptionStored() const { return TControlHelper::IsOwnCaptionStored(this); }

void TNCLCustCheckBox::SetTransparent(bool AValue) {
  if (fTransparent == AValue) return;
  fTransparent = AValue;
  Invalidate();
}

// ---- field to box and back

TCheckBoxState TNCLCustCheckBox::StateFromField() const {
  TField* field = FDataLink ? FDataLink->Field() : nullptr;
  // Null shows as grayed, the counterpart of LinkUpdateData, which clears the field for a grayed
  // box.
  if (!field || field->IsNull()) return nx_widgets::cbGrayed;
  const bool accessible = Accessible();
  if (field->DataType() == ftBoolean && accessible)
    return field->AsBoolean() ? nx_widgets::cbChecked : nx_widgets::cbUnchecked;
  // With the default lists 5 and -1 are checked and 0 is unchecked. Any other list makes an
  // integer field go by its text, so "1;2" checks the box for 1 and 2. LinkUpdateData tests the
  // same condition; change both together.
  if (field->DataType() == ftInteger && accessible && FValueCheck == cCheckBoxTrue && FValueUncheck == cCheckBoxFalse)
    return field->AsInteger() != 0 ? nx_widgets::cbChecked : nx_widgets::cbUnchecked;
  // Has to come before the text is read, so that the value of an inaccessible field has no
  // influence on the box.
  if (!accessible) return nx_widgets::cbGrayed;
  const String text = field->Text();
  // The checked list is asked first and wins when a text stands in both. A text in neither list
  // leaves the box grayed.
  if (CheckBoxTextInList(text, FValueCheck)) return nx_widgets::cbChecked;
  if (CheckBoxTextInList(text, FValueUncheck)) return nx_widgets::cbUnchecked;
  return nx_widgets::cbGrayed;
}

void TNCLCustCheckBox::UpdateState() {
  // Inaccessible outranks everything, an inactive link included. An accessible box without an
  // active link keeps the state it has.
  if (!Accessible()) {
    SetState(nx_widgets::cbGrayed);
    return;
  }
  if (LinkActive()) SetState(StateFromField());
}

void TNCLCustCheckBox::LinkDataChanged() {
  // While the scope lives, Click sees desDataChange and does not send the state just read from the
  // field back to it.
  TNxDataLinkEventScope scope(FInternalState, TNxDataLinkEventStates::desDataChange);
  UpdateState();
}

void TNCLCustCheckBox::LinkUpdateData() {
  if (!LinkActive() || !FDataLink->Field()) return;
  TField* field = FDataLink->Field();
  // A field the user may not see is never written, not even cleared.
  if (!Accessible()) return;
  // Grayed is tested before the types, so it stores null whatever the type of the field. Otherwise
  // the order follows StateFromField: boolean, integer with default lists, then text.
  if (State() == nx_widgets::cbGrayed)
    field->Clear();
  else if (field->DataType() == ftBoolean)
    field->SetAsBoolean(Checked());
  else if (field->DataType() == ftInteger && FValueCheck == cCheckBoxTrue && FValueUncheck == cCheckBoxFalse)
    // Read as zero / not zero, so written as 0 and 1: the texts "True" and "False" are no
    // integers, and the click would fail with the field unchanged.
    field->SetAsInteger(Checked() ? 1 : 0);
  else
    field->SetText(CheckBoxFirstText(Checked() ? FValueCheck : FValueUncheck));
}

void TNCLCustCheckBox::Toggle() {
  if (!LinkActive()) {
    TCustomCheckBox::Toggle();
    return;
  }
  // Edit goes before the toggle because Click writes only while the link is editing. If Edit is
  // refused the box stays as it is, still matching the field.
  if (FDataLink->Edit()) {
    TCustomCheckBox::Toggle();
    FDataLink->Modified();
  }
}

void TNCLCustCheckBox::Click() {
  // The field is updated before the inherited Click, so code run by the click already finds the
  // new value there. A state change that came from the field itself is left out.
  if (LinkActive() && FDataLink->Editing() && !FInternalState.Contains(TNxDataLinkEventStates::desDataChange)) {
    FDataLink->Modified();
    FDataLink->UpdateRecord();
  }
  TCustomCheckBox::Click();
}

void TNCLCustCheckBox::KeyPress(WideChar& AKey) {
  // The key is passed by reference, so one set to zero by the inherited handling starts nothing
  // below.
  TCustomCheckBox::KeyPress(AKey);
  if (!LinkActive()) return;
  // Backspace (8) and space begin an edit; Escape (27) resets the link and so drops the pending
  // change.
  if (AKey == 8 || AKey == u' ')
    FDataLink->Edit();
  else if (AKey == 27)
    FDataLink->Reset();
}

void TNCLCustCheckBox::Exit(TMessage& AMessage) {
  // A pending value is written before the focus leaves. An EAbort is swallowed and the exit goes
  // on as usual.
  if (DataSetEditing() && !ReadOnly()) {
    try {
      FDataLink->UpdateRecord();
    } catch (const EAbort&) {
    } catch (...) {
      // On any other error the focus comes back to the box and the exception travels on, so the
      // inherited exit handling below is not reached.
      SetFocus();
      throw;
    }
  }
  TCustomCheckBox::WndProc(AMessage);
}

void TNCLCustCheckBox::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    // Exit hands the message to the inherited WndProc itself, so it must not be passed on a second
    // time here.
    case CM_EXIT: Exit(AMessage); return;
    case CM_GETDATALINK:
      // The cast to TDataLink comes before the one to an integer, so the receiver has to turn the
      // result back into a TDataLink pointer and no other type. Zero means no active link.
      AMessage.Result = LinkActive() ? reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink)) : 0;
      return;
    case CM_ENABLEDCHANGED:
      TCustomCheckBox::WndProc(AMessage);
      if (NCLStylesEnabled() && !NCLSystemStyleActive()) Invalidate();
      return;
    default: TCustomCheckBox::WndProc(AMessage);
  }
}

void TNCLCustCheckBox::PaintCopy(TCanvas& ACanvas) {
  // The copy shows the field's state; the box keeps its own (BM_SETCHECK does not click).
  const WPARAM kept = CheckValue();
  // Without an active link there is no field to show, and the copy is painted with the state of
  // the box.
  if (LinkActive()) {
    const TCheckBoxState s = StateFromField();
    Perform(BM_SETCHECK, s == nx_widgets::cbChecked  ? BST_CHECKED
                         : s == nx_widgets::cbGrayed ? BST_INDETERMINATE
                                                     : BST_UNCHECKED);
  }
  // The kept state is put back on both ways out; otherwise a failing Paint would leave the box
  // showing the field's state as its own.
  try {
    Paint(ACanvas);
  } catch (...) {
    Perform(BM_SETCHECK, kept);
    throw;
  }
  Perform(BM_SETCHECK, kept);
}

void TNCLCustCheckBox::PaintBackground(TCanvas& ACanvas) {
  const bool designing = (ComponentState() & csDesigning) != 0;
  // Transparency here means filling with the parent's colour. In the designer, or without a
  // parent, the box uses its own.
  ACanvas.Brush.Color = fTransparent && !designing && Parent() ? Parent()->Color() : Color();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.FillRect(ClientRect());
}

void TNCLCustCheckBox::ActionChange(TObject* Sender, bool ACheckDefaults) {
  TCustomCheckBox::ActionChange(Sender, ACheckDefaults);
  TControlHelper::EnabledFromAction(this, dynamic_cast<TBasicAction*>(Sender), ACheckDefaults);
}

int TNCLCustCheckBox::GetOptimalWidth() {
  TCheckBoxMeasure m(*this);
  // A caption measuring 60 pixels gives a width of 78. Line breaks from word wrap are not
  // considered.
  return m.Canvas.TextWidth(Caption()) + 18;
}

// ---------------------------------------------------------------------------
// TNxCheckBox

void TNxCheckBox::AssignModel(const ::TNxCheckBox& AModel) {
  // The model is the TNxCheckBox of the global namespace, not this class.
  SetName(AModel.Name());
  SetCaption(AModel.Caption());
  SetChecked(AModel.Checked());
  SetVisible(AModel.Visible());
  // ReadOnly enables the box unless it is read-only; a disabled model stays disabled.
  SetReadOnly(AModel.ReadOnly());
  if (!AModel.Enabled()) SetEnabled(false);
}

// ---------------------------------------------------------------------------
// TNCLCustCheckBoxStyleHook

bool TNCLCustCheckBoxStyleHook::BoxOnRight() const {
  auto* box = dynamic_cast<TButtonControl*>(Control());
  return box && box->BoxOnRight();
}

TRect TNCLCustCheckBoxStyleHook::BoxRect() const {
  const int w = Control()->Width(), h = Control()->Height();
  // On the right the rectangle spans the full height: a control 100 by 20 gives 85 to 100 across
  // and 0 to 20 down.
  if (BoxOnRight()) return TRect{w - 15, 0, w, h};
  // On the left the box is 14 high and centred: height 20 gives 3 to 17. A control lower than 14
  // gives a negative top, so the box is cut evenly.
  const int top = (h - 14) / 2;
  return TRect{0, top, BoxWidth(), top + 14};
}

TRect TNCLCustCheckBoxStyleHook::TextRect(TCanvas& ACanvas) const {
  TWinControl* control = Control();
  auto* box = dynamic_cast<TButtonControl*>(control);
  const bool wordWrap = !fRadio && box && box->WordWrap();
  const bool rightToLeft = box && box->BiDiMode() == TBiDiMode::bdRightToLeft;
  const int w = control->Width(), h = control->Height();
  const int side = BoxWidth();
  ACanvas.Font = control->Font();
  // The width is kept from going negative in a very narrow control. DT_CALCRECT then makes
  // DrawText adjust this rectangle to the text without drawing anything.
  TRect measured{0, 0, std::max(0, w - side - 10), 0};
  ACanvas.DrawText(control->Text(), measured,
                   nx_graphics::DT_CALCRECT | kDrawTextExpandTabs | (wordWrap ? nx_graphics::DT_WORDBREAK : 0u));
  const int tw = measured.Width(), th = measured.Height();
  TRect area;
  // With the box on the right, left-to-right text starts at 3, while right-to-left text is pushed
  // against the box: width 100 and text width 40 give 43 to 83.
  if (!BoxOnRight())
    area = TRect{side + 3, 0, w, h};
  else if (!rightToLeft)
    area = TRect{3, 0, w - 14 - 3, h};
  else
    area = TRect{w - 14 - 3 - tw, 0, w - 14 - 3, h};
  // Centres the measured text: height 20 and text height 13 give a top of 3 and a bottom of 16.
  TRect text{area.Left, area.Top + (area.Height() - th) / 2, area.Left + tw, 0};
  text.Bottom = text.Top + th;
  // Only the top moves, so the rectangle grows by one pixel, 2 to 16 in the example above. A radio
  // button with its box on the right is left alone.
  if (!fRadio || !BoxOnRight()) text.Top -= 1;
  return text;
}

void TNCLCustCheckBoxStyleHook::PaintBackground(TCanvas& ACanvas) {
  TWinControl* control = Control();
  auto* ncl = dynamic_cast<TNCLCustCheckBox*>(control);
  const bool designing = (control->ComponentState() & csDesigning) != 0;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = control->Color();
  ACanvas.FillRect(control->ClientRect());
  // The own colour is already down, so it remains wherever the parent's background is not drawn.
  // The handle is used only if the window exists.
  if (ncl && ncl->Transparent() && !designing && control->HandleAllocated())
    StyleServices().DrawParentBackground(control->Handle(), ACanvas, nullptr, false);
}

void TNCLCustCheckBoxStyleHook::Paint(TCanvas& ACanvas) {
  TCustomStyleServices& style = StyleServices();
  if (!style.Available() || NCLSystemStyleActive()) return;
  TWinControl* control = Control();
  auto* box = dynamic_cast<TButtonControl*>(control);
  PaintBackground(ACanvas);

  // 1. The element of the state.
  const WPARAM check = static_cast<WPARAM>(control->Perform(BM_GETCHECK));
  const bool pressed = box && box->Pressed();
  // The order is the priority: disabled beats pressed, and pressed beats hovered. The offset
  // relies on TThemedButton listing normal, hot, pressed and disabled in a row, so a hovered
  // checked box is tbCheckBoxCheckedNormal + 1.
  const int offset = !control->Enabled() ? 3 : pressed ? 2 : fMouseInControl ? 1 : 0;
  TThemedButton base;
  if (fRadio)
    base = check == BST_CHECKED ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
  else
    base = check == BST_CHECKED         ? tbCheckBoxCheckedNormal
           : check == BST_INDETERMINATE ? tbCheckBoxMixedNormal
                                        : tbCheckBoxUncheckedNormal;
  const TThemedElementDetails details = style.GetElementDetails(static_cast<TThemedButton>(base + offset));
  // 2. The box.
  style.DrawElement(ACanvas, details, BoxRect());

  // 3. The caption's rectangle.
  const bool wordWrap = !fRadio && box && box->WordWrap();
  const TRect text = TextRect(ACanvas);
  const String caption = control->Text();
  const bool focused = control->Focused();

  // 4. The caption: of a radio button, or of the published check box and its descendants.
  if (fRadio || dynamic_cast<TNCLCheckBox*>(control)) {
    TTextFormat format = tfExpandTabs | tfVerticalCenter | (wordWrap ? TTextFormat(tfWordBreak) : TTextFormat(0));
    if (box && box->BiDiMode() == TBiDiMode::bdRightToLeft) format |= tfRtlReading;
    ACanvas.Font = control->Font();
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    TStyleTextOptions options;
    options.Flags = stfTextColor;
    // A font colour other than clWindowText is taken as it is, for a disabled check box too. Radio
    // buttons do not come this way and use the style's caption colour.
    if (!fRadio && control->Font().Color != nx_graphics::clWindowText) {
      options.TextColor = control->Font().Color;
      TRect r = text;
      style.DrawText(ACanvas, details, caption, r, format, options);
    } else {
      ACanvas.Font.Color = NCLCaptionFontColor(control->Enabled());
      // Checked or hovered captions are drawn condensed, as is that of a focused radio button; a
      // focused check box that is neither keeps the normal drawing.
      const bool condensed = check == BST_CHECKED || fMouseInControl || (fRadio && focused);
      TRect r = text;
      if (!condensed) {
        options.TextColor = ACanvas.Font.Color;
        style.DrawText(ACanvas, details, caption, r, format, options);
      } else {
        // The caption with its accelerator hidden, then the accelerator's underline alone.
        const TTextFormat wrap = wordWrap ? TTextFormat(tfWordBreak) : TTextFormat(0);
        CFxCanvas::TextRectCondens(ACanvas, r, caption, tfLeft | tfHidePrefix | wrap);
        ACanvas.DrawText(caption, r, TextFormatToDrawTextFlags(tfLeft | tfPrefixOnly | wrap));
      }
    }
  }

  // 5. The focus rectangle.
  if (focused && (fRadio || !text.IsEmpty())) {
    TRect focus{text.Left - 2, text.Top - 1, text.Right + 2, text.Bottom + 1};
    // The frame extends one pixel above and below the text, so a caption as high as the control
    // would push it outside without these limits.
    focus.Top = std::max(focus.Top, 0);
    focus.Bottom = std::min(focus.Bottom, control->Height());
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = style.GetSystemColor(nx_graphics::clBtnFace);
    ACanvas.DrawFocusRect(focus);
  }
}

bool TNCLCustCheckBoxStyleHook::HandleMessage(TMessage& AMessage) {
  TWinControl* control = Control();
  switch (AMessage.Msg) {
    case WM_PAINT: return NCLPaintHookWindow(control, [this](TCanvas& ACanvas) { Paint(ACanvas); });
    // Reports the background as erased, since Paint fills the whole client area itself; erasing
    // first would only add flicker.
    case WM_ERASEBKGND: AMessage.Result = 1; return true;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // Paint reads this flag for the hot element and the condensed caption, hence the repaint.
      // Returning false leaves the message to the control as well.
      fMouseInControl = AMessage.Msg == CM_MOUSEENTER;
      control->Invalidate();
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED: control->Invalidate(); return false;
    default: return false;
  }
}

void RegisterNCLCheckBoxStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  // Keep this list the same as the one in UnregisterNCLCheckBoxStyleHook, so that each hook
  // registered here is also taken out again.
  for (TClass c : {&typeid(TNCLCustCheckBox), &typeid(TNCLCheckBox), &typeid(TNxCheckBox)})
    engine.RegisterStyleHook(c, StyleHookClassOf<TNCLCustCheckBoxStyleHook>());
}

void UnregisterNCLCheckBoxStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  for (TClass c : {&typeid(TNCLCustCheckBox), &typeid(TNCLCheckBox), &typeid(TNxCheckBox)}) {
    engine.UnRegisterStyleHook(c, &typeid(TNCLCustCheckBoxStyleHook));
    KeepStyleHooked(c);
  }
}

}  // namespace nx_nvcl
