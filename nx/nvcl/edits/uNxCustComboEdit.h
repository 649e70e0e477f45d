// The application's combo edit: the edit in which a user types or picks a value.
//
// TNxCustComboEdit adds to the control library's combo edit what every value-picking edit
// shares: completion of the comma-separated token under the caret from a source of valid
// values (FindFirstValid, supplied by a descendant), tracking whether the user changed the
// text, and the moments at which a change is admitted (AdmitChange): Enter while no pop-up
// is open, and leaving the edit after a change by the user. It finds the application
// context of the form it sits on and asks a bound dataset which characters it takes.
#pragma once

#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "nx/nvcl/edits/uNCLComboEdit.h"

namespace nx_nvcl {

class TNxCustComboEdit : public TNCLCustComboEdit {
 public:
  explicit TNxCustComboEdit(TComponent* AOwner);

  bool Complete() const { return fComplete; }
  void SetComplete(bool AValue) { fComplete = AValue; }
  Word MinLengthComplete() const { return fMinLength; }
  void SetMinLengthComplete(Word AValue) { fMinLength = AValue; }
  bool AutoLookUp() const { return fAutoLookUp; }
  void SetAutoLookUp(bool AValue) { fAutoLookUp = AValue; }
  const TNxOnGetContextEvent& OnGetContext() const { return fOnGetContext; }
  void SetOnGetContext(const TNxOnGetContextEvent& AValue) { fOnGetContext = AValue; }

  // The text goes back to the one before the last programmatic change (and the text shown
  // becomes the previous one).
  void UpdatePreviousText() { ChangeEditText(fPreviousText); }
  bool ChangedByUser() const { return fChangedByUser; }
  const String& PreviousText() const { return fPreviousText; }

  // Hooks, in their fixed order.
  // A change is taken over (Enter, leaving the edit).
  virtual void AdmitChange() {}
  // The first valid value beginning with AText into fTextFirst and fIDFirst; none here.
  virtual bool FindFirstValid(const String& AText);
  virtual TIntfPtr<INxContext> GetContext();
  // A different text replaces the edit's text; the text before is kept as the previous one.
  virtual void ChangeEditText(const String& AText);
  virtual bool SetDataTextEx(const String& AValue, bool AForce) { return false; }
  virtual void ClearValue() {}
  // The comma-separated piece of AText the caret (ACaret characters before it) stands in:
  // its first ACaret characters, with the piece's 1-based start and length; empty when the
  // character before the caret is a comma.
  virtual String GetCompletionToken(const String& AText, int ACaret, int& AStart, int& ALength, bool& AHandled);
  virtual void AutoComplete();
  virtual bool UseWhisperer() { return false; }
  virtual void ShowWhisperer() {}
  virtual bool LookUpByID(const String& AID, bool AForce) { return false; }

  bool IsValidChar(WideChar AKey) override;
  void BeforeExit() override;

 protected:
  void Change() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyUp(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void DoEnter() override;

  bool fComplete = true;
  Word fKey = 0;
  Word fMinLength = 0;
  String fTextFirst;
  String fIDFirst;
  bool fDoNotFindFirstValid = false;
  TNxOnGetContextEvent fOnGetContext;
  String fPreviousText;
  bool fChangedByUser = false;
  String fTextBeforeKeyDown;
  bool fWasKeyDown = false;
  bool fAutoLookUp = false;
  int fLastTextLength = 0;
};

}  // namespace nx_nvcl
