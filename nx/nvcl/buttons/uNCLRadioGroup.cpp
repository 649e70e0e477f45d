/*
 * Ties a radio group to a dataset field and draws it, by its own Paint or through style hooks. A
 * data change on the link sends the field's text to SetValue, which selects the matching button.
 * In the other direction, Click turns the selected button into its value and, while the link is
 * editing, has the link write it through LinkUpdateData. FInSetValue keeps Click from acting while
 * SetValue moves the selection. The drawing code measures the caption first and derives the frame
 * from it.
 */
#include "nx/nvcl/buttons/uNCLRadioGroup.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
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

namespace {

// The radio group classes as published classes (the read-only switch knows them by their
// names), once.
void RegisterRadioGroupClasses() {
  // Each later class names the one published just before it as its parent, so the order matters.
  // If a registration throws, the static stays unset and the next construction tries again.
  static const bool done = [] {
    RegisterNCLControlClasses();
    NxPublishClass<TCustomGroupBox>(u"TCustomGroupBox");
    NxPublishClass<TCustomRadioGroup, TCustomGroupBox>(u"TCustomRadioGroup");
    auto published = NxPublishClass<TNCLRadioGroup, TCustomRadioGroup>(u"TNCLRadioGroup");
    using C = TNCLRadioGroup;
    PublishEnabledVisibleCaption(published)
        .Bool(
            u"TabStop", [](C& c) { return c.TabStop(); }, [](C& c, bool v) { c.SetTabStop(v); })
        .Bool(
            u"ReadOnly", [](C& c) { return c.ReadOnly(); }, [](C& c, bool v) { c.SetReadOnly(v); })
        .Str(
            u"DataField", [](C& c) { return c.DataField(); }, [](C& c, const String& v) { c.SetDataField(v); })
        .Int(
            u"ItemIndex", [](C& c) { return Int64(c.ItemIndex()); }, [](C& c, Int64 v) { c.SetItemIndex(int(v)); })
        .Int(
            u"Color", [](C& c) { return Int64(c.Color()); }, [](C& c, Int64 v) { c.SetColor(nx_graphics::TColor(v)); });
    NxPublishClass<TNxRadioGroup, TNCLRadioGroup>(u"TNxRadioGroup");
    return true;
  }();
  (void)done;
}

// The height of "Wy" in the canvas's font.
int RadioGroupTextHeight(TCanvas& ACanvas) { return ACanvas.TextHeight(u"Wy"); }

}  // namespace

// ---------------------------------------------------------------------------
// TNCLRadioGroup

TNCLRadioGroup::TNCLRadioGroup(TComponent* AOwner) : TNCLDataBoundControl(AOwner), FValues(new TStringList()) {
  RegisterRadioGroupClasses();
}

void TNCLRadioGroup::Loaded() {
  // The empty bracket leaves the lines as they are; it only makes the list go through its
  // end-of-update step before the base finishes loading.
  Items().BeginUpdate();
  Items().EndUpdate();
  TNCLDataBoundControl::Loaded();
  // While the group is loading, SetReadOnly does not pass its result to the link, so the link
  // receives it here.
  LoadedLink();
}

void TNCLRadioGroup::SetName(const String& AValue) {
  TNCLDataBoundControl::SetName(AValue);
  TControlHelper::NameIntoEmptyText(this);
}

bool TNCLRadioGroup::CaptionStored() const { return TControlHelper::IsOwnCaptionStored(this); }

void TNCLRadioGroup::SetValues(const TStrings& AValue) {
  FValues->Assign(AValue);
  // Takes the value from the field again. Without an active link and a field this sets the empty
  // value, which drops a value set earlier.
  LinkDataChanged();
}

void TNCLRadioGroup::SetItems(const TStrings& AValue) {
  Items().Assign(AValue);
  LinkDataChanged();
}

String TNCLRadioGroup::ValueOfButton(int AIndex) const {
  // A non-empty line in the values list wins over the button's text. With values "M" and "" and
  // items "Male" and "Female", button 0 gives "M", button 1 gives "Female" and index 2 gives an
  // empty string.
  if (AIndex >= 0 && AIndex < FValues->Count() && !(*FValues)[AIndex].empty()) return (*FValues)[AIndex];
  if (AIndex >= 0 && AIndex < Items().Count()) return Items()[AIndex];
  return String();
}

String TNCLRadioGroup::Value() const {
  // While bound, the stored value counts, not the selection, so a field text that matches no
  // button is still reported.
  if (LinkActive()) return FValue;
  if (ItemIndex() == -1) return String();
  if (FValues->Count() > 0) return FValues->Get(ItemIndex());
  return Items()[ItemIndex()];
}

void TNCLRadioGroup::SetValue(const String& AValue) {
  // An equal value leaves the selection and the focus alone and does not raise OnChange.
  if (AValue == FValue) return;
  FInSetValue = true;
  try {
    const int old = ItemIndex();
    // Noted before the selection moves, because afterwards the old button can no longer be found
    // through ItemIndex.
    const bool hadFocus = old >= 0 && Buttons(old)->Focused();
    int found = -1;
    // The first match wins when several buttons share a value. Without a match, found stays -1 and
    // the selection is cleared.
    for (int i = 0; i < ButtonCount(); ++i)
      if (ValueOfButton(i) == AValue) {
        found = i;
        break;
      }
    SetItemIndex(found);
    // The focus follows the selection only if the old button had it, so a change coming from the
    // dataset does not pull the focus from another control.
    if (hadFocus && found >= 0 && Buttons(found)->CanFocus()) Buttons(found)->SetFocus();
  } catch (...) {
    // Without this reset, Click would ignore the user from then on.
    FInSetValue = false;
    throw;
  }
  FInSetValue = false;
  // Stored before Change, so that an OnChange handler reads the new value. If selecting the button
  // throws, the old value stays.
  FValue = AValue;
  Change();
}

void TNCLRadioGroup::Change() {
  if (OnChange) OnChange(this);
}

bool TNCLRadioGroup::GetItemEnabled(int AIndex) const { return Buttons(AIndex)->Enabled(); }

void TNCLRadioGroup::SetItemEnabled(int AIndex, bool AValue) {
  // The selected button is deselected before it is disabled, so that a disabled button does not
  // stay selected.
  if (!AValue && AIndex == ItemIndex()) SetItemIndex(-1);
  Buttons(AIndex)->SetEnabled(AValue);
}

void TNCLRadioGroup::SetItemFocus(int AIndex) { Buttons(AIndex)->SetFocus(); }

void TNCLRadioGroup::LinkDataChanged() {
  // An active link that has no field is treated like no link: the value becomes empty.
  if (LinkActive() && FDataLink->Field())
    SetValue(TFieldHelper::GetProtectedText(FDataLink->Field()));
  else
    SetValue(String());
}

void TNCLRadioGroup::LinkUpdateData() {
  // With the link active, Value returns FValue, so a text that has no button is written back as it
  // was read.
  if (LinkActive() && FDataLink->Field()) TFieldHelper::SetProtectedText(FDataLink->Field(), Value());
}

void TNCLRadioGroup::Click() {
  if (FInSetValue) return;
  // Must come before the write below, because LinkUpdateData sends FValue and not the selected
  // button. With nothing selected the value stays as it is.
  if (ItemIndex() >= 0) SetValue(ValueOfButton(ItemIndex()));
  if (LinkActive() && FDataLink->Editing()) {
    // Modified marks the change first, then UpdateRecord has it written at once instead of when
    // the group is left.
    FDataLink->Modified();
    FDataLink->UpdateRecord();
  }
  // The base comes last, so that its click handling finds the value already updated.
  TCustomRadioGroup::Click();
}

void TNCLRadioGroup::KeyPress(WideChar& AKey) {
  // The base gets the key first. AKey is passed by reference, so the tests below see any change
  // made to it there.
  TCustomRadioGroup::KeyPress(AKey);
  if (!LinkActive()) return;
  // Backspace (8) and space ask the link for edit mode, Esc (27) resets it, and other keys write
  // the value if the link is already editing.
  if (AKey == 8 || AKey == u' ') {
    FDataLink->Edit();
  } else if (AKey == 27) {
    FDataLink->Reset();
  } else if (FDataLink->Editing()) {
    FDataLink->Modified();
    FDataLink->UpdateRecord();
  }
}

// More than a query while bound: it asks the link to enter edit mode and returns whether that
// worked.
bool TNCLRadioGroup::CanModify() { return LinkActive() ? FDataLink->Edit() : !ReadOnly(); }

void TNCLRadioGroup::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_EXIT:
      // The pending value is written before the base handles the exit. An EAbort is swallowed and
      // the exit goes on; any other exception leaves here, and the base does not get the message.
      if (DataSetEditing() && !ReadOnly()) {
        try {
          FDataLink->UpdateRecord();
        } catch (const EAbort&) {
        }
      }
      TCustomRadioGroup::WndProc(AMessage);
      return;
    case CM_GETDATALINK:
      // The receiver gets a bare integer, so the pointer is first converted to TDataLink, the type
      // it can be cast back to. Without an active link the answer is 0.
      AMessage.Result = LinkActive() ? reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink)) : 0;
      return;
    default: TCustomRadioGroup::WndProc(AMessage);
  }
}

// ---------------------------------------------------------------------------
// TNxRadioGroup

void TNxRadioGroup::SetDrawFrameFromTop(bool AValue) {
  if (fDrawFrameFromTop == AValue) return;
  fDrawFrameFromTop = AValue;
  Invalidate();
}

TRect TNxRadioGroup::CaptionRect() {
  // A one-pixel surface is enough, since the canvas only measures text in the group's font and
  // nothing is shown.
  nx_graphics::TSurface surface(1, 1);
  TRasterCanvas canvas(surface);
  canvas.Font = Font();
  const String caption = Caption();
  // An empty caption has no width but keeps a line's height, which lowers the frame, unless the
  // frame is to be drawn from the top.
  if (caption.empty())
    return fDrawFrameFromTop ? TRect{} : TRect{0, 0, 0, RadioGroupTextHeight(canvas)};
  TRect r{0, 0, 0, 0};
  canvas.DrawText(caption, r, nx_graphics::DT_SINGLELINE | nx_graphics::DT_CALCRECT);
  const int width = r.Width(), height = r.Height();
  // In a group 200 wide, a caption 40 wide spans 152 to 192 right-to-left and 8 to 48
  // left-to-right.
  const int left = BiDiMode() == TBiDiMode::bdRightToLeft ? Width() - 8 - width : 8;
  return TRect{left, 0, left + width, height};
}

TRect TNxRadioGroup::FrameRect() {
  const TRect caption = CaptionRect();
  // A caption 16 high puts the frame's top at 16 / 2 - 1 = 7, behind the middle of the text.
  return TRect{0, caption.Height() / 2 - 1, Width(), Height()};
}

void TNxRadioGroup::Paint(TCanvas& ACanvas) {
  ACanvas.Font = Font();
  const TRect caption = CaptionRect();
  const String text = Caption();
  if (NCLStylesEnabled()) {
    // The style's group-box element round the caption.
    TCustomStyleServices& style = StyleServices();
    const TThemedElementDetails details =
        style.GetElementDetails(Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
    ACanvas.SaveClip();
    // Cuts the caption out of the frame only; the clip is restored before the text is drawn into
    // that same area.
    if (!caption.IsEmpty() && !text.empty()) ACanvas.ExcludeClipRect(caption);
    style.DrawElement(ACanvas, details, TRect{0, caption.Height() / 2, Width(), Height()});
    ACanvas.RestoreClip();
    if (!text.empty()) {
      TStyleTextOptions options;
      TColor colour;
      // If the style has no text colour for the element, the options keep their defaults.
      if (style.GetElementColor(details, ecTextColor, colour)) {
        options.Flags = stfTextColor;
        options.TextColor = colour;
      }
      TRect r = caption;
      style.DrawText(ACanvas, details, text, r, tfSingleLine, options);
    }
    return;
  }
  TRect frame = FrameRect();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  if (Ctl3D()) {
    // The highlight frame sits one pixel right and down, and the shadow frame is drawn over it,
    // which gives an etched line. The order matters where the two cross.
    ACanvas.Brush.Color = nx_graphics::clBtnHighlight;
    ACanvas.FrameRect(TRect{frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom});
    ACanvas.Brush.Color = nx_graphics::clBtnShadow;
    ACanvas.FrameRect(TRect{frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1});
  } else {
    ACanvas.Brush.Color = nx_graphics::clWindowFrame;
    ACanvas.FrameRect(frame);
  }
  if (text.empty()) return;
  // No gap is clipped out here; the text's solid background in the group's colour covers the frame
  // line behind it.
  ACanvas.Brush.Color = Color();
  TRect r = caption;
  ACanvas.DrawText(text, r, nx_graphics::DT_SINGLELINE);
}

// ---------------------------------------------------------------------------
// TNCLRadioGrouptStyleHook

TRect TNCLRadioGrouptStyleHook::GetCaptionArea(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.Font = control->Font();
  const String caption = control->Text();
  auto* group = dynamic_cast<TCustomGroupBox*>(control);
  // With the frame drawn from the top, an empty caption takes no space at all; otherwise it falls
  // through to a zero-width area one line high.
  if (!caption.empty() || IsFrameFromTop()) {
    const int w = caption.empty() ? 0 : ACanvas.TextWidth(caption);
    const int h = caption.empty() ? 0 : ACanvas.TextHeight(caption);
    if (group && group->BiDiMode() == TBiDiMode::bdRightToLeft)
      return TRect{control->Width() - 10 - w, 0, control->Width() - 10, h};
    return TRect{10, 0, 10 + w, h};
  }
  return TRect{0, 0, 0, RadioGroupTextHeight(ACanvas)};
}

TRect TNCLRadioGrouptStyleHook::GetFrameRect(TCanvas& ACanvas) {
  TWinControl* control = Control();
  // This call also puts the control's font on the canvas, which the text measurement below relies
  // on.
  const TRect caption = GetCaptionArea(ACanvas);
  const String text = control->Text();
  const int textHeight = text.empty() ? 0 : ACanvas.TextHeight(text);
  TRect frame{0, textHeight / 2 + 1, control->Width(), control->Height()};
  if (text.empty() && !IsFrameFromTop()) frame.Top += caption.Height() / 2;
  return frame;
}

void TNCLRadioGrouptStyleHook::Paint(TCanvas& ACanvas) {
  if (!StyleServices().Available()) return;
  PaintBackground(ACanvas);
  const TRect caption = GetCaptionArea(ACanvas);
  PaintFrameAndCaption(ACanvas, caption, GetFrameRect(ACanvas));
}

bool TNxRadioGrouptStyleHook::IsFrameFromTop() {
  // For a control of another class the cast gives null and the answer is false, so the frame
  // starts lower when the caption is empty.
  auto* group = dynamic_cast<TNxRadioGroup*>(Control());
  return group && group->DrawFrameFromTop();
}

void RegisterNCLRadioGroupStyleHooks() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.RegisterStyleHook(&typeid(TNCLRadioGroup), StyleHookClassOf<TNCLRadioGrouptStyleHook>());
  // TNxRadioGroup has its own hook because only that hook reads DrawFrameFromTop.
  engine.RegisterStyleHook(&typeid(TNxRadioGroup), StyleHookClassOf<TNxRadioGrouptStyleHook>());
}

void UnregisterNCLRadioGroupStyleHooks() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  // Each call must name the same class and hook pair as its registration above.
  engine.UnRegisterStyleHook(&typeid(TNCLRadioGroup), &typeid(TNCLRadioGrouptStyleHook));
  engine.UnRegisterStyleHook(&typeid(TNxRadioGroup), &typeid(TNxRadioGrouptStyleHook));
  KeepStyleHooked(&typeid(TNCLRadioGroup));
  KeepStyleHooked(&typeid(TNxRadioGroup));
}

void RegisterNCLRadioButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TRadioButton),
                                                        StyleHookClassOf<TNCLCustRadioButtonStyleHook>());
}

void UnregisterNCLRadioButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TRadioButton), &typeid(TNCLCustRadioButtonStyleHook));
  KeepStyleHooked(&typeid(TRadioButton));
}

}  // namespace nx_nvcl
