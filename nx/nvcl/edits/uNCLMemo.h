// The framework's memo: the layer's multi-line edit bound to a field through a field data
// link. A blob field is loaded at once when AutoDisplay is set, otherwise the memo shows
// "(label)" until Enter or a double click loads it; a field that the dataset's data
// protection hides shows "*****" and keeps the memo read-only whatever ReadOnly is set to.
// Cut, paste, clear and undo are guarded: a read-only memo refuses them silently, and a
// failure restores the text. The style hook TNCLCustMemoStyleHook frames the memo in the
// named edit colours of the style manager.
#pragma once

#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/data/DB.h"
#include "platform/widgets/controls/Memo.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TColor;
using nx_widgets::TShiftState;

class TNCLCustMemo
    : public TNxIntfControl<nx_widgets::TCustomMemo, INxDataLinkControl, INxCorrectDataProtectionAccessible> {
 public:
  explicit TNCLCustMemo(TComponent* AOwner);
  ~TNCLCustMemo() override;

  // The link's field while the link is active, else nil.
  TField* Field() const;
  // Right to left by the bound field's rule.
  bool UseRightToLeftAlignment() const override;
  // The link's read-only state while it has a data source, else the memo's own.
  bool ReadOnly() const;
  // Keeps the value asked for; the memo is read-only when it is True or the field may not
  // be shown.
  void SetReadOnly(bool AValue) override;
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool AValue);
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool AValue) { fShowFrameOnFocus = AValue; }
  // The memo has the input focus (kept by enter and exit).
  bool FocusedState() const { return FFocused; }
  // The field's value is in the memo and may be edited.
  bool MemoLoaded() const { return FMemoLoaded; }

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* AValue);
  String DataField() const;
  void SetDataField(const String& AValue);
  TNxFieldDataLink* DataLink() const { return FDataLink; }
  // Paints the memo as a copy (a row of a grid) into ACanvas, in a plain memo of the same
  // size and font: while the link is active, a plain field's protected display text, a blob's
  // protected text with CR LF line breaks (with AutoDisplay) or "(label)" (without); with no
  // active link nothing. The memo itself is not touched.
  void PaintCopy(TCanvas& ACanvas);

  // Loads a blob field's value (only when not loaded, the link active and its field a blob).
  virtual void LoadMemo();

  // INxDataLinkControl
  bool IsDataLinkActive() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool AValue) override;
  // INxCorrectDataProtectionAccessible
  void CorrectDataProtectionAccessible() override { SetReadOnly(fBaseReadOnly); }

  void WndProc(TMessage& AMessage) override;

 protected:
  // The hooks of the guarded edit commands; empty here. The checks abort silently (EAbort)
  // while ReadOnly.
  virtual void EditActionFailed() {}
  virtual void DoAfterPaste() {}
  virtual void DoAfterCut() {}
  virtual void DoAfterUndo() {}
  virtual void DoAfterClear() {}
  virtual void CheckCanPaste();
  virtual void CheckCanCut();
  virtual void CheckCanUndo();
  virtual void CheckCanClear();
  virtual void DoAfterEditActionUnlinked() {}

  void Change() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void DblClick() override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  void EnsureDataLink();
  bool LinkActive() const;
  void LinkDataChanged();
  void LinkEditingChanged();
  void LinkUpdateData();
  void SetFocusedState(bool AValue);
  void EditAction(TMessage& AMessage);
  void Exit(TMessage& AMessage);
  bool IsBlobField() const;

  TNxFieldDataLink* FDataLink = nullptr;
  // The plain memo that paints the copies.
  std::unique_ptr<nx_widgets::TCustomMemo> fPaintControl;
  bool fShowFrameOnFocus = true;
  bool FAutoDisplay = true;
  bool FFocused = false;
  bool FMemoLoaded = false;
  bool fBaseReadOnly = false;
};

class TNCLMemo : public TNCLCustMemo {
 public:
  using TNCLCustMemo::TNCLCustMemo;
};

class TNxMemo : public TNCLMemo {
 public:
  using TNCLMemo::TNCLMemo;
  // Puts AText in place of the selection of the lines' text (each line followed by a line
  // break), the caret after it; a linked memo asks its link for edit mode first.
  void PasteText(const String& AText);
};

// Frames a memo in the style's edit colours and the named frame colours.
class TNCLCustMemoStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLCustMemoStyleHook(nx_widgets::TWinControl* AControl);
  bool HandleMessage(TMessage& AMessage) override;
  TColor BrushColor() const { return fBrushColor; }
  TColor FontColor() const { return fFontColor; }
  // The named colour of the frame in the control's state (the frame colour table).
  String FrameColorName() const;

 protected:
  void UpdateColors();
  // The frame over the control's own non-client painting (the canvas covers the window).
  void PaintNC(TCanvas& ACanvas);

 private:
  TColor fBrushColor = nx_graphics::clWindow;
  TColor fFontColor = nx_graphics::clWindowText;
};

// The hook of TNCLCustMemo, TNCLMemo and TNxMemo with the style engine: registered when the
// unit starts, unregistered when it stops.
void RegisterNCLMemoStyleHook();
void UnregisterNCLMemoStyleHook();

}  // namespace nx_nvcl
