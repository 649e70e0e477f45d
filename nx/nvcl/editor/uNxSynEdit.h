// The script author's editor: the data-aware code editor with code completion in a pop-up
// list fed by the completion parser, parameter hints while a call is typed, the bracket
// pair at the caret highlighted, and an incremental search shown in a panel under the
// editor.
//
// Completion (only with CompletionEnabled, outside the designer): a key up of ".",
// Backspace or a key above 64 without Shift, Ctrl or Alt starts the delay (ISenceDelay
// milliseconds of the application's clock, each key up restarting it); when it runs out
// the list opens with the names that fit the word before the caret and its qualifier
// chain (A.B for the caret in A.B.C; a bracketed part before a dot is skipped). Ctrl+Space,
// or any such key while the list is open, shows it at once. While the list is open the
// editor keeps the focus and passes Up, Down, PageUp, PageDown, Enter and Esc to it.
//
// Incremental search (with FastSearch): Ctrl+E opens the search panel; typed characters
// search forward, case-insensitively, and a character that finds nothing is dropped;
// Backspace takes the last one back, F3 and Ctrl+F3 find the next occurrence; Esc, Enter,
// Home, End and the arrow keys end the search (Esc and Enter go no further: Enter would
// replace the found text).
#pragma once

#include "nx/nvcl/editor/fISCodeCompletionForm.h"
#include "nx/nvcl/editor/uNALSynEdit.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNxPanel.h"

namespace nx_nvcl {

using TOnFilliSense = std::function<void(TNxCodeComplForm* ACodeCompletionForm)>;
using TOnGetUsesStreamEvent =
    std::function<void(TNxCodeComplForm* ACodeCompletionForm, const String& ANameOfStream, TStrings* AStream)>;

// The editor's parameter hints (the window layer's hint, nothing of its own).
class TNxSynCompletionProposal : public nx_widgets::TCodeParamHint {
 public:
  using TCodeParamHint::TCodeParamHint;
};

// The panel under the editor during an incremental search.
class TNxSynEditSearchPanel : public TNxPanel {
 public:
  // Height 0 and aligned to the bottom.
  explicit TNxSynEditSearchPanel(TComponent* AOwner);
  // Shows AText in the edit.
  void SetSearchText(const String& AText);

  TNCLLabel* lblFind = nullptr;
  TNxEdit* edSearchEdit = nullptr;
  TNCLLabel* lblDescription = nullptr;
};

class TNxCustomSynEdit : public TNALSynEdit {
 public:
  explicit TNxCustomSynEdit(TComponent* AOwner);
  ~TNxCustomSynEdit() override;

  void ShowCodeCompletion();
  void HideCodeCompletion();
  void StartISenceTimer();
  void StopISenceTimer();
  // The identifier around the caret when the character before the caret is one of it
  // (else empty); AStart receives its first column.
  String CurrentWord(int* AStart = nullptr) const;
  // The qualifier chain before the word that starts at column AWordStart of line ALine.
  String QualifierChain(int ALine, int AWordStart) const;
  // Fills the parameter hint for the call the caret is in.
  void ParamCompletionExecute(TObject* ASender);
  // The list's choice: the word at the caret is replaced by the entity's text.
  void CompletionChosen(TObject* ASender, TJBParEntity* AParEntity, Integer AIndex);

  bool CompletionEnabled() const { return fCompletionEnabled; }
  void SetCompletionEnabled(bool AValue) { fCompletionEnabled = AValue; }
  bool FastSearch() const { return fFastSearch; }
  void SetFastSearch(bool AValue) { fFastSearch = AValue; }
  bool CodeCompletion() const { return fCodeCompletion; }
  void SetCodeCompletion(bool AValue);
  bool ParamCompletion() const { return fParamCompletion; }
  void SetParamCompletion(bool AValue);
  int ISenceDelay() const { return fISenceDelay; }
  void SetISenceDelay(int AValue);
  bool BracketHighlight() const { return fBracketHighlight; }
  void SetBracketHighlight(bool AValue);
  TColor BracketFG() const { return fBracketFG; }
  TColor BracketBG() const { return fBracketBG; }
  const String& ModuleName() const { return fModuleName; }
  void SetModuleName(const String& AValue) { fModuleName = AValue; }
  // The qualifier found by the last ShowCodeCompletion.
  const String& ParentQualifier() const { return fParent; }
  const String& SearchText() const { return fSearchText; }
  bool IncrementalSearching() const { return fIncrementalSearching; }

  TNxCodeComplForm* CodeCompletionForm() const { return fCodeCompletionForm; }
  TNxSynCompletionProposal* ComplProp() const { return fISComplProp.get(); }
  TNxSynEditSearchPanel* SearchPanel() const { return fSearchPanel; }
  nx_widgets::TTimer* ISenceTimer() const { return fISenceTimer.get(); }
  // The list is shown.
  bool CompletionListOpen() const;

  TOnFilliSense OnFilliSense;
  // Published for the owner; the editor itself never fires it.
  TOnFilliSense OnFilliSenseCreate;
  TOnGetUsesStreamEvent OnGetUsesStreamEvent;

  void SetVisible(bool AValue) override;
  // The list closed, the delay stopped and the hint let go before the children go.
  void BeforeDestruction() override;

 protected:
  // The list or the search panel freed elsewhere (with the editor's parent) is forgotten.
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyUp(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void PaintTransient(TCanvas& ACanvas, nx_widgets::TTransientType AType) override;

 private:
  void ISenceTimerFired();
  // What the editor does before it goes (once).
  void ReleaseParts();
  void StartIncrementalSearch(bool AFindNext);
  void EndIncrementalSearch();
  // Searches fSearchText from the selection's start (the next occurrence with AFindNext);
  // a hit is selected. False for a miss.
  bool IncrementalFind(bool AFindNext);
  void DrawBracket(TCanvas& ACanvas, int ALine, int ACol, const nx_widgets::TCodeTokenAttri* AAttri);
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }

  std::unique_ptr<TNxSynCompletionProposal> fISComplProp;
  std::unique_ptr<nx_widgets::TTimer> fISenceTimer;
  TNxCodeComplForm* fCodeCompletionForm = nullptr;
  String fParent;
  String fModuleName;
  String fSearchText;
  bool fIncrementalSearching = false;
  bool fCompletionEnabled = false;
  bool fFastSearch = true;
  bool fCodeCompletion = false;
  bool fParamCompletion = false;
  int fISenceDelay = 500;
  TNxSynEditSearchPanel* fSearchPanel = nullptr;
  bool fBracketHighlight = true;
  TColor fBracketFG = nx_graphics::clCaptionText;
  TColor fBracketBG = nx_graphics::clActiveCaption;
  WideChar fOpenChars[3] = {u'(', u'{', u'['};
  WideChar fCloseChars[3] = {u')', u'}', u']'};
};

// The editor as forms place it.
class TNxSynEdit : public TNxCustomSynEdit {
 public:
  using TNxCustomSynEdit::TNxCustomSynEdit;
};

// The name and caret line of the last parameter hint, shared by all editors.
String NxSynEditLastHintName();
int NxSynEditLastHintLine();

}  // namespace nx_nvcl
