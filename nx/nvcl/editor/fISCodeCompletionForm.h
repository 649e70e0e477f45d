// The pop-up list of the script editor's code completion: a non-activating window (the
// focus stays in the editor, which passes the list keys on) holding the owner-drawn list
// of the names that fit where the user types. It owns the completion parser whose entity
// tree holds the reserved words, the items registered with the script engine and the
// declarations parsed from the script and its modules.
//
// The list never keeps entities across a change of the tree: parsing, clearing or adding
// to the tree drops the list's rows and, while the window is shown, asks the last query
// again, so no row points at an entity that was freed.
#pragma once

#include "adopted/script/sx_iinterpreter.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/paspar/uISParser.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "platform/widgets/kernel/PopupWindow.h"

namespace nx_nvcl {

using TCompletionEvent = std::function<void(TObject* Sender, TJBParEntity* AParEntity, Integer AIndex)>;

class TNxCodeComplForm;

// The list of the window: its rows are drawn by the window.
class TNxCodeComplListBox : public TNxListBox {
 public:
  TNxCodeComplListBox(TComponent* AOwner, TNxCodeComplForm& AForm);
  void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  // The rows drawn, the window takes the width they needed.
  void Paint(TCanvas& ACanvas) override;
  // The focus stays in the editor.
  bool CanFocus() const override { return false; }
  void SetFocus() override {}

 private:
  TNxCodeComplForm& fForm;
};

class TNxCodeComplForm : public nx_widgets::TNoActivatePopup {
 public:
  // The window (client 566 x 166), a new completion parser and an empty DataTree.
  explicit TNxCodeComplForm(TComponent* AOwner);
  ~TNxCodeComplForm() override;

  TNxListBox* ListBox() const { return lbCompletion; }
  TNxMemo* Reserved() const { return mmReserved; }
  TJBPasPar* Parser() const { return fJBPasPar.get(); }
  TStringList* DataTree() const { return fDataTree.get(); }
  const TCompletionEvent& OnCompletion() const { return fOnCompletion; }
  void SetOnCompletion(TCompletionEvent AValue) { fOnCompletion = std::move(AValue); }
  const TJBGetUsesStreamEvent& OnGetUsesStreamEvent() const { return fJBPasPar->OnGetUsesStreamEvent(); }
  void SetOnGetUsesStreamEvent(TJBGetUsesStreamEvent AValue) { fJBPasPar->SetOnGetUsesStreamEvent(std::move(AValue)); }
  bool FindFromBegin() const { return fFindFromBegin; }
  void SetFindFromBegin(bool AValue) { fFindFromBegin = AValue; }
  const TIntfPtr<INxContext>& SiteContext() const { return fSiteContext; }
  void SetSiteContext(const TIntfPtr<INxContext>& AValue) { fSiteContext = AValue; }
  int RequiredWidth() const { return fRequiredWidth; }
  void SetRequiredWidth(int AValue) { fRequiredWidth = AValue; }
  // The prefix of the last query.
  const String& Filter() const { return fFilter; }
  TColor ColorValue() const { return fColor; }
  void SetColorValue(TColor AValue) { fColor = AValue; }

  // Places the window below the caret: Value is the caret's pixel position in the editor
  // ASender; the window moves 320 pixels left near the screen's right edge and 256 up near
  // its bottom.
  void SetPosition(TWinControl* ASender, nx_widgets::TPoint AValue);
  // Shown at Left, Top without activation; hidden.
  void Show();
  void Hide();
  // Fills the list with the entries that fit (see the unit's text); answers the parser's
  // answer (an entry's name equals AFilter). A query while another runs does nothing.
  bool CorrrectCompletion(const String& AFilter, const String& AParentClass, const String& ANameStream, Integer ALine);
  // Hides the window; with a selected row and OnCompletion: OnCompletion(the row's
  // entity, its index).
  void DoCompletion();
  // The list's keys: Tab or Enter choose, Esc hides; answers whether the key was one of
  // them. The list never has the focus: the editor hands it the keys while it is shown.
  bool lbCompletionKeyDown(Word AKey);
  // A double click on the list chooses: the form's OnKeyPress hears Enter, then the choice.
  void lbCompletionDblClick();

  // Parses script text into the tree as module ANameStream ("-loc-" when empty).
  void ParseSS(TStrings* ASS, bool AAppend, const String& ANameStream, bool AWithImplementation, bool AWithUses);
  // The items registered with AsxScript and its parent scripts become entities of module
  // "-sys-".
  void ReadFromScript(TsxScript* AsxScript);
  // The reserved words become entities of module "-reserved-".
  void AddReserved();
  void ClearEntities(const String& AModuleName);
  void ClearEntitiesWithoutBasic();
  TJBParEntity* FindEntityByName(TJBParEntity* AParent, const String& AName);
  // The arguments of a function or procedure of that name; empty for anything else.
  String FindProcOrFunc(TObject* AParent, const String& ANameEnt);
  String LocParamForNameEnt(TJBParEntity* AEnt);

  // The kind word and the text colour of a row of that kind.
  static String KindWord(TJBStatementType AKind);
  static TColor KindColor(TJBStatementType AKind);
  // Paints row AIndex (owner draw).
  void DrawRow(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState);

  // Never taken by the list's window: the editor keeps the focus.
  void WndProc(TMessage& AMessage) override;

 private:
  friend class TNxCodeComplListBox;
  // The tree changed: the rows go, and a shown window asks the last query again.
  void TreeChanged();
  // The window grows to RequiredWidth (at most 1000 pixels of text).
  void ApplyRequiredWidth();
  TJBParEntity* EntityOfScriptItem(TJBParEntity* AParent, TObject* AItem);

  TNxCodeComplListBox* lbCompletion = nullptr;
  TNxMemo* mmReserved = nullptr;
  TColor fColor = nx_graphics::clWindow;
  TCompletionEvent fOnCompletion;
  std::unique_ptr<TJBPasPar> fJBPasPar;
  String fFilter;
  bool fFindFromBegin = false;
  std::unique_ptr<TStringList> fDataTree;
  TIntfPtr<INxContext> fSiteContext;
  int fRequiredWidth = 0;
  // The last query, asked again after a change of the tree.
  struct TQuery {
    bool Valid = false;
    String Filter, ParentClass, NameStream;
    Integer Line = 0;
  } fLastQuery;
};

}  // namespace nx_nvcl
