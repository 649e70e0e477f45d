/*
 * Keeps a multi-line edit and a dataset field in step in both directions. Callbacks of the data
 * link drive it: LinkDataChanged brings a value or a placeholder into the memo, LinkEditingChanged
 * switches typing on or off, and LinkUpdateData writes the text back. They share FMemoLoaded with
 * Change and the key handlers; it tells whether the text counts as the field's value. WndProc
 * sends focus changes and edit commands through guarded paths. The style hook at the end paints
 * the border and answers requests for the background colour.
 */
#include "nx/nvcl/edits/uNCLMemo.h"

#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/nvcl/base/uNxControlFieldLink.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

// A fixed text, so that its length tells nothing about the hidden value.
constexpr const char16_t* cProtected = u"*****";

}  // namespace

// ---------------------------------------------------------------------------
// TNCLCustMemo

TNCLCustMemo::TNCLCustMemo(TComponent* AOwner) : TNxIntfControl(AOwner) { RegisterNCLControlClasses(); }

// The link's callbacks capture this, so the link has to be released before the memo is gone.
TNCLCustMemo::~TNCLCustMemo() { NxFreeFieldDataLink(FDataLink, this); }

// SetDataSource and SetDataField both call this first, so they may come in either order. Until one
// of them has run, FDataLink is null and the getters answer with null or an empty string.
void TNCLCustMemo::EnsureDataLink() {
  NxEnsureFieldDataLink(
      FDataLink, this, [this](TObject*) { LinkDataChanged(); }, [this](TObject*) { LinkEditingChanged(); },
      [this](TObject*) { LinkUpdateData(); }, TCustomMemo::ReadOnly());
}

bool TNCLCustMemo::LinkActive() const { return TComponentHelper::IsDataLinkActive(FDataLink); }

TField* TNCLCustMemo::Field() const { return LinkActive() ? FDataLink->Field() : nullptr; }

bool TNCLCustMemo::IsBlobField() const {
  TField* f = Field();
  return f && f->IsBlob();
}

bool TNCLCustMemo::UseRightToLeftAlignment() const { return FieldRightToLeftAlignment(this, Field()); }

TDataSource* TNCLCustMemo::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TNCLCustMemo::SetDataSource(TDataSource* AValue) {
  EnsureDataLink();
  NxSetLinkDataSource(FDataLink, this, AValue);
}

String TNCLCustMemo::DataField() const { return FDataLink ? FDataLink->FieldName() : String(); }

void TNCLCustMemo::SetDataField(const String& AValue) {
  EnsureDataLink();
  FDataLink->SetFieldName(AValue);
}

void TNCLCustMemo::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxIntfControl::Notification(AComponent, AOperation);
  // A data source can be freed before the memo; without this the link would keep a dangling
  // pointer.
  if (AOperation == TOperation::opRemove && FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
}

bool TNCLCustMemo::IsDataLinkActive() { return TComponentHelper::IsDataLinkActive(FDataLink); }
bool TNCLCustMemo::GetDataLinkEnabled() { return TComponentHelper::GetDataLinkEnabled(FDataLink); }
void TNCLCustMemo::SetDataLinkEnabled(bool AValue) { TComponentHelper::SetDataLinkEnabled(FDataLink, AValue); }

bool TNCLCustMemo::ReadOnly() const {
  return TComponentHelper::GetDataLinkReadOnly(FDataLink, TCustomMemo::ReadOnly());
}

// The value asked for is kept apart from the effective one. SetReadOnly(false) on a hidden field
// stores false but makes the memo and its link read-only; calling it again with fBaseReadOnly once
// the field is accessible makes them writable.
void TNCLCustMemo::SetReadOnly(bool AValue) {
  fBaseReadOnly = AValue;
  const bool effective = AValue || !TComponentHelper::FieldAccessible(FDataLink);
  TCustomMemo::SetReadOnly(effective);
  if (FDataLink) FDataLink->SetReadOnly(effective);
}

void TNCLCustMemo::SetAutoDisplay(bool AValue) {
  if (FAutoDisplay == AValue) return;
  FAutoDisplay = AValue;
  // Switching AutoDisplay on loads a waiting blob at once. Switching it off leaves a text that is
  // already loaded in place.
  if (AValue) LoadMemo();
}

// ---- field to control and back

namespace {
// The record shown again: a text that has not changed is left alone, so that the caret and
// the selection stay where the user put them (entering edit mode on the first key shows the
// record again just before that key lands).
void ShowMemoText(TCustomMemo& AMemo, const String& AText) {
  if (AMemo.Text() != AText) AMemo.SetLinesText(AText);
}
}  // namespace

void TNCLCustMemo::LinkDataChanged() {
  if (LinkActive() && FDataLink->Field()) {
    TField* field = FDataLink->Field();
    const bool blob = field->IsBlob();
    // The second half covers a blob loaded by hand with AutoDisplay off: while it is being edited,
    // a refresh must not put the label back over it.
    const bool wouldLoad = FAutoDisplay || (FDataLink->Editing() && FMemoLoaded);
    // The read-only state asked for, joined again with the field's protection: a field
    // bound (or changed) since the last request must not stay writable while hidden.
    if (TComponentHelper::ProtectionVerdictChanged(FDataLink, fBaseReadOnly, FDataLink->ReadOnly()))
      SetReadOnly(fBaseReadOnly);
    // Tested before the value is read, so a hidden field's content does not get into the memo.
    if (!TComponentHelper::FieldAccessible(FDataLink)) {
      // Lines and the text are the same thing here.
      (void)blob;
      (void)wouldLoad;
      SetLinesText(cProtected);
      // Cleared after the text is set, not before, because Change sets this flag to true.
      FMemoLoaded = false;
      return;
    }
    if (blob) {
      if (wouldLoad) {
        // LoadMemo returns at once while the flag is set, so it is cleared to force a new read of
        // the field.
        FMemoLoaded = false;
        LoadMemo();
      } else {
        SetLinesText(u"(" + field->DisplayName() + u")");
        FMemoLoaded = false;
        // With the flag false this makes the memo read-only, so the label cannot be typed over.
        LinkEditingChanged();
      }
    } else {
      // The field's edit text is shown while the memo has the focus and the field can be modified,
      // otherwise its formatted display text.
      ShowMemoText(*this, FFocused && FDataLink->CanModify() ? field->Text() : field->DisplayText());
      FMemoLoaded = true;
    }
  }
  if (HandleAllocated()) RedrawWindow(RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
}

void TNCLCustMemo::PaintCopy(TCanvas& ACanvas) {
  String text;
  if (LinkActive() && FDataLink->Field()) {
    TField* field = FDataLink->Field();
    if (!field->IsBlob()) {
      text = TFieldHelper::GetProtectedDisplayText(field);
    } else if (FAutoDisplay) {
      // Every line break as CR LF.
      const String value = TFieldHelper::GetProtectedAsString(field);
      for (size_t i = 0; i < value.size(); ++i) {
        const WideChar c = value[i];
        if (c == u'\r' || c == u'\n') {
          text += u"\r\n";
          // The LF of a CR LF pair is skipped, otherwise the pair would come out as two breaks. A
          // lone CR and a lone LF each give one CR LF.
          if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        } else {
          text += c;
        }
      }
    } else {
      text = u"(" + field->DisplayName() + u")";
    }
  }
  // Built at the first copy and kept for later ones. Size, font, colour and word wrap are copied
  // on each call, since they may have changed in between.
  if (!fPaintControl) fPaintControl = std::make_unique<nx_widgets::TCustomMemo>(nullptr);
  nx_widgets::TCustomMemo& copy = *fPaintControl;
  copy.SetBounds(0, 0, Width(), Height());
  copy.SetFont(Font());
  copy.SetColor(Color());
  copy.SetWordWrap(WordWrap());
  copy.SetLinesText(text);
  ACanvas.Draw(0, 0, nx_widgets::RenderToSurface(copy));
}

void TNCLCustMemo::LoadMemo() {
  if (FMemoLoaded || !LinkActive() || !FDataLink->Field() || !FDataLink->Field()->IsBlob()) return;
  try {
    ShowMemoText(*this, TFieldHelper::GetProtectedAsString(FDataLink->Field()));
    FMemoLoaded = true;
  } catch (const EInvalidOperation& E) {
    // A failed read shows its message in brackets in place of the value. Exceptions of other types
    // go on to the caller.
    SetLinesText(u"(" + E.Message() + u")");
    // The value could not be read: the memo stays not loaded.
    FMemoLoaded = false;
  }
  LinkEditingChanged();
}

void TNCLCustMemo::LinkEditingChanged() {
  // Calls the base class's setter, not the memo's own, so that passing edit states do not
  // overwrite fBaseReadOnly. Both conditions are needed: a dataset in edit mode with a label on
  // show still leaves the memo read-only.
  if (LinkActive()) TCustomMemo::SetReadOnly(!(FDataLink->Editing() && FMemoLoaded));
}

void TNCLCustMemo::LinkUpdateData() {
  if (LinkActive() && FDataLink->Field()) FDataLink->Field()->SetText(Text());
}

void TNCLCustMemo::Change() {
  // A change made while the text is not the field's value is not reported to the link. The flag is
  // then set in any case, which is why code that puts in a placeholder clears it afterwards.
  if (LinkActive() && FMemoLoaded) FDataLink->Modified();
  FMemoLoaded = true;
  TCustomMemo::Change();
}

// ---- focus

void TNCLCustMemo::SetFocusedState(bool AValue) {
  if (FFocused == AValue) return;
  FFocused = AValue;
  // A plain field has one text for editing and one for display, and LinkDataChanged picks between
  // them by FFocused, so the link is reset to show the record again. A blob is shown the same way
  // with or without the focus.
  if (LinkActive() && !IsBlobField()) FDataLink->Reset();
}

void TNCLCustMemo::Exit(TMessage& AMessage) {
  // The typed text goes to the field while FFocused is still true. Calling SetFocusedState first
  // would reset the link and could replace that text with the field's old value.
  if (LinkActive() && IsEditMode(FDataLink->DataSet()->State()) && !ReadOnly()) {
    try {
      FDataLink->UpdateRecord();
    } catch (const EAbort&) {
    } catch (...) {
      // A failed update takes the focus back and passes the exception on, so the exit is not
      // completed. An EAbort is swallowed above and the exit goes on.
      SetFocus();
      throw;
    }
  }
  SetFocusedState(false);
  TCustomMemo::WndProc(AMessage);
}

// ---- keys and mouse

void TNCLCustMemo::KeyDown(Word& AKey, TShiftState AShift) {
  TWinControl::KeyDown(AKey, AShift);
  if (AKey != 0 && LinkActive() && FMemoLoaded) {
    // These keys change the text without a character passing through KeyPress, so edit mode has to
    // be requested here.
    if (AKey == VK_DELETE || (AKey == VK_INSERT && (AShift & (ssShift | ssCtrl | ssAlt)) == ssShift))
      FDataLink->Edit();
  }
  // The modifiers must match exactly, so Ctrl+Shift+A is not taken. The key is zeroed to keep it
  // from being handled a second time.
  if (AKey == 'A' && (AShift & (ssShift | ssCtrl | ssAlt)) == ssCtrl) {
    SelectAll();
    AKey = 0;
  }
  EditKeyDown(AKey, AShift);
}

void TNCLCustMemo::KeyPress(WideChar& AKey) {
  // Esc does nothing at all in a memo (no event either).
  if (AKey == 27) return;
  TWinControl::KeyPress(AKey);
  if (AKey != 0 && LinkActive()) {
    const WideChar c = AKey;
    if (FMemoLoaded) {
      // A character the field refuses (a letter in a number) beeps and is dropped.
      if (c >= 32 && FDataLink->Field() && !FDataLink->Field()->IsValidChar(c)) {
        MessageBeep(0);
        AKey = 0;
      } else if ((c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 21) || c == 23 || c == 25 || c == 26 ||
                 (c >= 28 && c <= 31)) {
        // Control characters pass as they are.
      } else if (FDataLink->Field() && !FDataLink->Edit()) {
        // Reached by printable characters and by the codes the list above leaves out: 8, 9, 10,
        // 13, 22 and 24, among them Backspace, Enter, Ctrl+V and Ctrl+X. When the link refuses
        // edit mode, the key is dropped.
        AKey = 0;
      }
    } else {
      // While a placeholder is on show, each character is swallowed so that it cannot alter it.
      // Enter loads a blob first and leaves no line break behind.
      if (c == 13) LoadMemo();
      AKey = 0;
    }
  }
  EditChar(AKey);
}

void TNCLCustMemo::DblClick() {
  // On a memo that is not loaded, the double click loads the value and TCustomMemo's own handling
  // is skipped.
  if (!FMemoLoaded && LinkActive()) {
    TWinControl::DblClick();
    LoadMemo();
    return;
  }
  TCustomMemo::DblClick();
}

// ---- the guarded edit commands

void TNCLCustMemo::CheckCanPaste() {
  // EditAction catches the abort and drops the command. An override can refuse for a reason of its
  // own in the same way.
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustMemo::CheckCanCut() {
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustMemo::CheckCanUndo() {
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustMemo::CheckCanClear() {
  if (ReadOnly()) throw EAbort(u"");
}

void TNCLCustMemo::EditAction(TMessage& AMessage) {
  // The checks have a try of their own, so a refusal ends here with the text untouched and without
  // EditActionFailed.
  try {
    switch (AMessage.Msg) {
      case WM_CUT: CheckCanCut(); break;
      case WM_PASTE: CheckCanPaste(); break;
      case WM_CLEAR: CheckCanClear(); break;
      // WndProc passes on just four messages, so what is left here is WM_UNDO.
      default: CheckCanUndo(); break;
    }
  } catch (const EAbort&) {
    return;
  }
  const String saved = LinesText();
  try {
    // Without an active link one common hook follows all four commands; with one, each command has
    // its own. If the link refuses edit mode, the command is dropped and no hook runs.
    if (!LinkActive()) {
      TCustomMemo::WndProc(AMessage);
      DoAfterEditActionUnlinked();
    } else if (FDataLink->Edit()) {
      TCustomMemo::WndProc(AMessage);
      switch (AMessage.Msg) {
        case WM_CUT: DoAfterCut(); break;
        case WM_PASTE: DoAfterPaste(); break;
        case WM_CLEAR: DoAfterClear(); break;
        default: DoAfterUndo(); break;
      }
    }
  } catch (const Exception&) {
    // Also reached when one of the hooks above raises. The whole old text returns, but the old
    // selection does not: everything is selected instead. The exception ends here, and
    // EditActionFailed is the way to learn of it.
    SetLinesText(saved);
    SelectAll();
    if (CanFocus()) SetFocus();
    EditActionFailed();
  }
}

void TNCLCustMemo::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_ENTER:
      SetFocusedState(true);
      TCustomMemo::WndProc(AMessage);
      // LinkEditingChanged keeps the memo read-only until the dataset is editing. Lifting that on
      // entry lets the first key through to KeyPress, which then asks for edit mode.
      if (LinkActive() && FDataLink->CanModify()) TCustomMemo::SetReadOnly(false);
      return;
    case CM_EXIT: Exit(AMessage); return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: EditAction(AMessage); return;
    case CM_GETDATALINK:
      // The receiver gets a bare integer, so the pointer is converted to TDataLink first and has
      // to be cast back to that same type.
      AMessage.Result = LinkActive() ? reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink)) : 0;
      return;
    default: TCustomMemo::WndProc(AMessage);
  }
}

// ---------------------------------------------------------------------------
// TNxMemo

void TNxMemo::PasteText(const String& AText) {
  if (DataLink()) DataLink()->Edit();
  // Pasted text is outside input.
  const String text = nx_widgets::SanitizeEditInput(AText, true);
  const String t = LinesText();
  // Both ends are kept within the text. With 10 characters, SelStart 8 and SelLength 5, s is 8 and
  // after is 10, so the last two characters are replaced.
  const size_t s = static_cast<size_t>(std::min<int>(SelStart(), static_cast<int>(t.size())));
  const size_t after = std::min(t.size(), s + static_cast<size_t>(SelLength()));
  SetLinesText(t.substr(0, s) + text + t.substr(after));
  // Counted with the sanitized text, whose length may differ from AText's. Three characters put in
  // at 8 leave the caret at 11.
  SetSelStart(static_cast<int>(s + text.size()));
  SetSelLength(0);
}

// ---------------------------------------------------------------------------
// TNCLCustMemoStyleHook

TNCLCustMemoStyleHook::TNCLCustMemoStyleHook(TWinControl* AControl) : TStyleHook(AControl) {
  if (NCLCustomStyleActive()) UpdateColors();
}

void TNCLCustMemoStyleHook::UpdateColors() {
  TCustomStyleServices& style = StyleServices();
  auto* memo = dynamic_cast<TNCLCustMemo*>(Control());
  // Being disabled or read-only comes first, so in those states a colour set on the memo itself
  // has no effect.
  if (!Control()->Enabled() || (memo && memo->ReadOnly())) {
    fBrushColor = style.GetStyleColor(scEditDisabled);
    fFontColor = style.GetStyleFontColor(sfEditBoxTextDisabled);
    return;
  }
  const TColor own = Control()->Color();
  // A colour without the system colour flag was given to the memo as a plain value and wins over
  // the style. A symbolic system colour gives way to the style's edit colour, as does the colour
  // of a control that is not a TNCLCustMemo.
  fBrushColor = memo && (own & nx_graphics::clSystemColor) == 0 ? own : style.GetStyleColor(scEdit);
  fFontColor = style.GetStyleFontColor(sfEditBoxTextNormal);
}

String TNCLCustMemoStyleHook::FrameColorName() const {
  auto* memo = dynamic_cast<TNCLCustMemo*>(Control());
  if (!memo) return u"acl_EditFrameUnfocused";
  const bool editable = !memo->ReadOnly() && memo->Enabled();
  if (memo->FocusedState()) {
    // With ShowFrameOnFocus off, a focused memo gets the disabled frame colour even when it can be
    // edited. Without the focus the property plays no part.
    if (!memo->ShowFrameOnFocus()) return u"acl_EditFrameDisabled";
    return editable ? u"acl_EditFocusFrame" : u"acl_EditFrameDisabled";
  }
  return editable ? u"acl_EditFrameUnfocused" : u"acl_EditFrameDisabled";
}

void TNCLCustMemoStyleHook::PaintNC(TCanvas& ACanvas) {
  if (!NCLCustomStyleActive()) return;
  UpdateColors();
  const TRect whole{0, 0, Control()->Width(), Control()->Height()};
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = fBrushColor;
  // Two frames, each one pixel wide, fill the border with the background colour. The clip then
  // shuts out the inside, for a memo of 100 by 60 the area from 2, 2 to 98, 58, so the rounded
  // frame cannot paint over the text.
  ACanvas.FrameRect(whole);
  ACanvas.FrameRect(TRect{1, 1, whole.Right - 1, whole.Bottom - 1});
  ACanvas.ExcludeClipRect(TRect{2, 2, whole.Right - 2, whole.Bottom - 2});
  auto* memo = dynamic_cast<TNCLCustMemo*>(Control());
  // A borderless memo keeps the filled border area but gets no frame line.
  if (memo && memo->BorderStyle() == TBorderStyle::bsNone) return;
  ACanvas.Pen.Color = NCLGetWEXOColor(FrameColorName());
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.RoundRect(TRect{1, 1, whole.Right - 1, whole.Bottom - 1}, 2, 2);
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
}

bool TNCLCustMemoStyleHook::HandleMessage(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      UpdateColors();
      return false;
    // The frame's colour follows the focus.
    case CM_ENTER:
    case CM_EXIT:
      Control()->InvalidateFrame();
      return false;
    case WM_NCPAINT: {
      TWinControl* control = Control();
      // The control handles the message first, as the frame has to go on top of its own non-client
      // painting.
      control->WndProc(AMessage);
      if (control->Visible()) NCLPaintHookFrame(control, AMessage.WParam, [this](TCanvas& ACanvas) { PaintNC(ACanvas); });
      return true;
    }
    default:
      if (AMessage.Msg >= CN_CTLCOLORMSGBOX && AMessage.Msg <= CN_CTLCOLORSTATIC) {
        // Worked out anew for each request, because no case above reacts to a change of ReadOnly,
        // on which the colours depend.
        UpdateColors();
        AMessage.Result = static_cast<LRESULT>(fBrushColor);
        return true;
      }
      return false;
  }
}

void RegisterNCLMemoStyleHook() {
  // Each of the three memo classes gets an entry of its own under its type_info; a new entry here
  // needs its counterpart in UnregisterNCLMemoStyleHook.
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.RegisterStyleHook(&typeid(TNCLCustMemo), StyleHookClassOf<TNCLCustMemoStyleHook>());
  engine.RegisterStyleHook(&typeid(TNCLMemo), StyleHookClassOf<TNCLCustMemoStyleHook>());
  engine.RegisterStyleHook(&typeid(TNxMemo), StyleHookClassOf<TNCLCustMemoStyleHook>());
}

void UnregisterNCLMemoStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.UnRegisterStyleHook(&typeid(TNCLCustMemo), &typeid(TNCLCustMemoStyleHook));
  engine.UnRegisterStyleHook(&typeid(TNCLMemo), &typeid(TNCLCustMemoStyleHook));
  engine.UnRegisterStyleHook(&typeid(TNxMemo), &typeid(TNCLCustMemoStyleHook));
}

namespace {
// The unit's start and stop.
struct TNCLMemoUnit {
  // gNCLMemoUnit runs this during static initialization and its destructor at static destruction.
  TNCLMemoUnit() { RegisterNCLMemoStyleHook(); }
  ~TNCLMemoUnit() { UnregisterNCLMemoStyleHook(); }
} gNCLMemoUnit;
}  // namespace

}  // namespace nx_nvcl
