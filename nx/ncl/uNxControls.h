// The headless state of the application's edit, combo box, check box, label and page
// controls: what a form's logic reads and writes of them, without any painting. The
// widget layer paints the same objects.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>
#include <vector>

class TNxTabSheet;

// What every control has: a name, visibility, enabled and read-only states, a hint and
// the tab sheet it lies on (none when it lies on the form itself).
class TNxControl : public TObject {
 public:
  explicit TNxControl(const String& aName, TNxTabSheet* aTabSheet = nullptr) : fName(aName), fTabSheet(aTabSheet) {}
  const String& Name() const { return fName; }
  TNxTabSheet* TabSheet() const { return fTabSheet; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool aValue) { fVisible = aValue; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool aValue) { fEnabled = aValue; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool aValue) { fReadOnly = aValue; }
  const String& Hint() const { return fHint; }
  void SetHint(const String& aValue) { fHint = aValue; }
  // Whether the user can reach the control: it and its tab sheets are shown and it is enabled.
  bool CanFocus() const;

 private:
  String fName;
  TNxTabSheet* fTabSheet;
  bool fVisible = true;
  bool fEnabled = true;
  bool fReadOnly = false;
  String fHint;
};

// Static text.
class TNxLabel : public TNxControl {
 public:
  TNxLabel(const String& aName, const String& aCaption, TNxTabSheet* aTabSheet = nullptr)
      : TNxControl(aName, aTabSheet), fCaption(aCaption) {}
  const String& Caption() const { return fCaption; }
  void SetCaption(const String& aValue) { fCaption = aValue; }

 private:
  String fCaption;
};

// One-line text edit. MaxLength limits what the user can type (0: no limit); the program
// sets any text.
class TNxEdit : public TNxControl {
 public:
  using TNxControl::TNxControl;
  const String& Text() const { return fText; }
  void SetText(const String& aValue) { fText = aValue; }
  Integer MaxLength() const { return fMaxLength; }
  void SetMaxLength(Integer aValue) { fMaxLength = aValue < 0 ? 0 : aValue; }
  // The user's input: refused (false) when the edit is read-only; a text longer than
  // MaxLength keeps only the characters that fit.
  bool UserInput(const String& aText);

 private:
  String fText;
  Integer fMaxLength = 0;
};

// Text edit with a button that picks a folder; the text is the folder path.
class TNxDirectoryEdit : public TNxEdit {
 public:
  using TNxEdit::TNxEdit;
};

// Check box.
class TNxCheckBox : public TNxControl {
 public:
  TNxCheckBox(const String& aName, const String& aCaption, TNxTabSheet* aTabSheet = nullptr)
      : TNxControl(aName, aTabSheet), fCaption(aCaption) {}
  const String& Caption() const { return fCaption; }
  bool Checked() const { return fChecked; }
  void SetChecked(bool aValue) { fChecked = aValue; }
  // The user's click; refused (false) when read-only.
  bool UserToggle();

 private:
  String fCaption;
  bool fChecked = false;
};

// Drop-down list: display texts, one value text per item, the selected index (-1: none).
class TNxComboBox : public TNxControl {
 public:
  using TNxControl::TNxControl;
  std::vector<String>& Items() { return fItems; }
  const std::vector<String>& Items() const { return fItems; }
  std::vector<String>& Values() { return fValues; }
  const std::vector<String>& Values() const { return fValues; }
  Integer ItemIndex() const { return fItemIndex; }
  // An index that names no item leaves nothing selected (-1). Raises no change event.
  void SetItemIndex(Integer aValue);
  // The selected item's text; empty when nothing is selected.
  String Text() const;
  // Raised when the user changes the selection.
  std::function<void()> OnChange;
  // The user's choice of an item: refused (false) when read-only or the index names no
  // item; a new selection raises OnChange.
  bool UserSelect(Integer aIndex);

 private:
  std::vector<String> fItems;
  std::vector<String> fValues;
  Integer fItemIndex = -1;
};

class TNxPageControl;

// A page of a page control; a page control may lie on another page.
class TNxTabSheet : public TObject {
 public:
  TNxTabSheet(const String& aName, const String& aCaption, TNxPageControl& aPageControl);
  const String& Name() const { return fName; }
  const String& Caption() const { return fCaption; }
  TNxPageControl& PageControl() const { return fPageControl; }
  bool TabVisible() const { return fTabVisible; }
  void SetTabVisible(bool aValue) { fTabVisible = aValue; }

 private:
  String fName;
  String fCaption;
  TNxPageControl& fPageControl;
  bool fTabVisible = true;
};

class TNxPageControl : public TNxControl {
 public:
  using TNxControl::TNxControl;
  const std::vector<TNxTabSheet*>& Pages() const { return fPages; }
  TNxTabSheet* ActivePage() const { return fActivePage; }
  // Makes the page (one of this control's) the visible one.
  void SetActivePage(TNxTabSheet* aPage);

 private:
  friend class TNxTabSheet;
  std::vector<TNxTabSheet*> fPages;
  TNxTabSheet* fActivePage = nullptr;
};

// The focus of a form: the active control, and focusing a control the way the
// application does it (its tab sheets made active first, outermost first).
class TNxFocusState {
 public:
  TNxControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TNxControl* aControl) { fActiveControl = aControl; }
  // Activates the tab sheets that hold the control, then focuses it when it can take
  // focus; true when it has the focus.
  bool FocusControl(TNxControl& aControl);

 private:
  TNxControl* fActiveControl = nullptr;
};

// Sets the visibility or read-only state of each control.
void SetControlsVisible(std::initializer_list<TNxControl*> aControls, bool aValue);
void SetControlsReadOnly(std::initializer_list<TNxControl*> aControls, bool aValue);
