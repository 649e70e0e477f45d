// The roll edit's typing aids: the suggestion list after a pause in typing (single choice)
// and the inline completion of comma-separated tokens (multi choice).
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"

#include "adopted/nal/iNALStrings.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"

namespace nx_nvcl {

namespace {

// A token with a comma or an apostrophe travels quoted (apostrophes doubled).
String RollEditQuotedToken(const String& AToken) {
  // For example, "a,b" becomes "'a,b'" and "d'or" becomes "'d''or'", while "abc" goes as it is.
  // Without the quotes the comma would split one token into two.
  if (AToken.find_first_of(u",'") == String::npos) return AToken;
  String out = u"'";
  for (char16_t c : AToken) {
    out += c;
    if (c == u'\'') out += c;
  }
  return out + u"'";
}

bool RollEditSameText(const String& A, const String& B) { return SameText(A, B); }

}  // namespace

// ---- the suggestion list

TNCLPopupWindow* TNxCustRollComboEdit::CreatePopupWindow() {
  // No list once the edit is going, in multi choice, or for a roll without suggestions; callers of
  // GetPopupWindow test for null.
  if (fGoing || GetMultiChoice()) return nullptr;
  TIntfPtr<INxRoll> roll = GetRoll();
  if (!roll || !roll->HasWhisperer()) return nullptr;
  TNCLPopupWindow* popup = NewRollComboEditPopup(this);
  if (!popup) return nullptr;
  // Both handlers hold a plain pointer to the edit, so the list must go before the edit does; the
  // destructor sees to that. The roll is asked for at each call, so one dropped by SetSecurityMask
  // is loaded again.
  if (auto injection = SupportsObject<INxOnGetRollEventInjection>(popup))
    injection->SetOnGetRollEvent([this] { return GetRoll(); });
  if (auto injection = SupportsObject<INxOnSetTextToEditEventInjection>(popup))
    injection->SetOnSetTextToEditEvent([this](TObject* ASender, const String& AText) { SetTextToEdit(ASender, AText); });
  return popup;
}

void TNxCustRollComboEdit::SetTextToEdit(TObject* Sender, const String& AText) {
  (void)Sender;
  ChangeEditText(AText);
  // The caret goes to the end of the text as it stands after the change, which is why EditText is
  // read again.
  SetSel(static_cast<int>(EditText().size()), static_cast<int>(EditText().size()));
}

// Opens nothing itself: it sets up the roll and starts the pause, and RefreshWhisperer opens the
// list when the pause has run out.
void TNxCustRollComboEdit::ShowWhisperer() {
  if (DisableWhispererWindowUpdate()) return;
  TNCLPopupWindow* popup = GetPopupWindow();
  if (!popup || popup->Visible() || !Enabled() || !Visible() || ReadOnly() || !fWhisperer) return;
  ConfigureWhisperer();
  StartChangeTimer();
}

void TNxCustRollComboEdit::ConfigureWhisperer() {
  if (GetMultiChoice()) return;
  TIntfPtr<INxRoll> roll = GetRoll();
  if (!roll || !roll->HasWhisperer()) return;
  TRequestParams params = NewRequestParams();
  // The edit's own parameters go in first, so PrepareWhispererParams finds them already there.
  StringsToParams(fParameters, params.get());
  PrepareWhispererParams(params.get(), vkFindPart);
  roll->ConfigWhisperer(fTextField, params.get());
}

void TNxCustRollComboEdit::Change() {
  // The mark waits until Admit takes it and calls OnAdmit. While SetDataText runs it is not set,
  // so the program's own assignments are not reported.
  if (!fDisableAdmiting) fChangeAdmited = true;
  TNxCustComboEdit::Change();
  if (DisableWhispererWindowUpdate()) return;
  TNCLPopupWindow* popup = GetPopupWindow();
  // Here the pause starts again just for a list already open; the first opening is left to
  // ShowWhisperer.
  if (popup && popup->Visible() && Enabled() && Visible() && !ReadOnly()) StartChangeTimer();
}

// A pending timer means that the text is newer than what the list shows; ApplyPopupValue chooses
// its source by this.
bool TNxCustRollComboEdit::HasPendingPopupValue() { return fChangeTimer.Pending(); }

void TNxCustRollComboEdit::BeforeExit() {
  // Stopped before the base leaves the edit, so that the pause does not run out afterwards and
  // open a list.
  StopChangeTimer();
  TNxCustComboEdit::BeforeExit();
}

void TNxCustRollComboEdit::SetWhisperer(bool AValue) {
  if (fWhisperer == AValue) return;
  fWhisperer = AValue;
  if (AValue && IsPopupVisible()) CloseUpPopup(false);
}

// ---- the pause

void TNxCustRollComboEdit::StartChangeTimer() {
  // Blank text, spaces included, has nothing to suggest: the pause ends and an open list closes.
  if (Trim(EditText()).empty()) {
    StopChangeTimer();
    CloseUpPopup(false);
    return;
  }
  if (TNCLPopupWindow* popup = GetPopupWindow())
    if (auto list = SupportsObject<INxWhispererPopup>(popup)) list->StartUpdateWhisperer();
  TIntfPtr<INxContext> context = GetContext();
  // Without a context the delay is asked for with a null application context.
  fChangeTimer.Start(WhispererDelay(context ? context->GetAppContext() : nullptr));
}

void TNxCustRollComboEdit::StopChangeTimer() {
  fChangeTimer.Stop();
  if (TNCLPopupWindow* popup = GetPopupWindow())
    if (auto list = SupportsObject<INxWhispererPopup>(popup)) list->StopUpdateWhisperer();
}

void TNxCustRollComboEdit::ProcessChangeTimer() {
  // Looked up at the first run and kept. Without a context or the extension it stays null, and the
  // next run tries again.
  if (!fProfiler)
    if (TIntfPtr<INxContext> context = GetContext())
      if (auto profilers = TryGetExtension<INxProfilerACe>(context->GetAppContext()))
        fProfiler = profilers->GetCPNTProfiler();
  fChangeTimer.RunProfiled(fProfiler, ClassName(), [this] {
    // Stopped before the refresh, so that the text no longer counts as pending once the list shows
    // it.
    StopChangeTimer();
    RefreshWhisperer();
  });
}

TIntfPtr<INxBusinessObject> TNxCustRollComboEdit::WhispererDataObject() {
  TDataSet* data = DataSource() ? DataSource()->DataSet() : nullptr;
  if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(data)) return objects->CurrentObject();
  return nullptr;
}

void TNxCustRollComboEdit::RefreshWhisperer() {
  TNCLPopupWindow* popup = GetPopupWindow();
  auto list = popup ? SupportsObject<INxWhispererPopup>(popup) : nullptr;
  // UpdateWhisperer decides: true opens the list, false closes one still open from an earlier
  // text.
  if (list && list->UpdateWhisperer(EditText(), WhispererDataObject())) {
    DropDownPopup(false);
    return;
  }
  if (popup && popup->Visible()) CloseUpPopup(false);
  StopChangeTimer();
}

// Turns the typed text into a record. While the pause was still running the list is out of date,
// so the roll is asked directly for the present text; otherwise the item chosen in the list
// counts.
void TNxCustRollComboEdit::ApplyPopupValue() {
  // Read first, because stopping the timer ends the pending state.
  const bool pending = HasPendingPopupValue();
  StopChangeTimer();
  if (Trim(EditText()).empty()) return;
  TIntfPtr<INxWhispererItem> item;
  if (pending) {
    TIntfPtr<INxRoll> roll = GetMultiChoice() ? nullptr : GetRoll();
    if (roll && roll->HasWhisperer()) {
      ConfigureWhisperer();
      if (TIntfPtr<INxWhispererItems> items = roll->GetWhispererItems(EditText(), true, WhispererDataObject()))
        item = items->GetItem();
    }
  } else if (TNCLPopupWindow* popup = GetPopupWindow()) {
    item = Supports<INxWhispererItem>(popup->GetValue());
  }
  if (!item) return;
  const String id = item->GetID();
  if (IsEmptyOID(id)) return;
  // Forced, so that the same id is looked up again and its full text replaces what was typed.
  // Nothing is admitted when the lookup fails.
  if (LookUpByID(id, true)) Admit(true);
}

bool TNxCustRollComboEdit::LookUpByID(const String& AID, bool AForce) {
  if (GetMultiChoice()) return false;
  return SetDataTextEx(AID, AForce);
}

// ---- searching

bool TNxCustRollComboEdit::FindFirstValid(const String& AText) {
  // On success the match is left in fIDFirst and fTextFirst, where ValidateByRollWindow picks up
  // the id.
  if (!GetRoll()) return false;
  return GetMultiChoice() ? FindExactTokens(AText) : FindPartial(AText);
}

bool TNxCustRollComboEdit::FindPartial(const String& AText) {
  TIntfPtr<INxRoll> roll = GetRoll();
  if (!roll) return false;
  TRequestParams params = NewRequestParams();
  FillParams(params.get(), String(), AText, vkFindPart);
  DoBeforeValidate(false, params.get(), vkFindPart);
  bool answer = false;
  try {
    answer = roll->FindPart(params.get());
  } catch (const EDataProtection&) {
    // A protected record counts as not found, so its text is not offered as a completion.
    answer = false;
  }
  DoAfterValidate(answer, params.get(), vkFindPart);
  // After a failed search the previous match stays in place. GetCompletionToken needs this: it
  // compares the typed token with the last match to see that the token is whole.
  if (answer) {
    fTextFirst = params->ParamAsString(u"_Text", String());
    fIDFirst = params->ParamAsString(u"_ID", String());
  }
  return answer;
}

// Looks up the tokens one by one; each call takes the next one off rest, and a blank token ends
// the loop. Ids are joined with semicolons and texts with commas, so "A,B" with the ids 1 and 2
// gives "A,B" and "1;2".
bool TNxCustRollComboEdit::FindExactTokens(const String& AText) {
  TIntfPtr<INxRoll> roll = GetRoll();
  if (!roll) return false;
  TNxRegEx regex;
  TRequestParams params = NewRequestParams();
  String rest = AText, ids, texts;
  bool answer = false;
  for (;;) {
    const String token = NALToken::GetTokenFromMultiChoiceText(rest, regex);
    if (Trim(token).empty()) break;
    FillParams(params.get(), String(), RollEditQuotedToken(token), vkFindExact);
    // The handler gets the result of the token before, false for the first one.
    DoBeforeValidate(answer, params.get(), vkFindExact);
    try {
      answer = roll->FindExact(params.get());
    } catch (const EDataProtection&) {
      params->GetOrCreateParam(dtString, u"_Text")->SetAsString(u"*****");
      // Here a protected record counts as found and shows as asterisks, so the remaining tokens
      // are still searched.
      answer = true;
    }
    DoAfterValidate(answer, params.get(), vkFindExact);
    if (answer) {
      ids += (ids.empty() ? u"" : u";") + params->ParamAsString(u"_ID", String());
      texts += (texts.empty() ? u"" : u",") + params->ParamAsString(u"_Text", String());
    }
  }
  // answer tells of the last token alone. With more than one character gathered in either list the
  // search succeeds, even if the last token was not found.
  if (texts.size() > 1 || ids.size() > 1) {
    fTextFirst = texts;
    fIDFirst = ids;
    return true;
  }
  return answer;
}

// Finds what to complete at the caret; AStart counts from 1. fTempText holds the token up to the
// last key. For "ab,co" with the caret at 5 it is "c", the key "o" makes the candidate "co", and a
// match gives AStart 4 and ALength 2.
String TNxCustRollComboEdit::GetCompletionToken(const String& AText, int ACaret, int& AStart, int& ALength,
                                                bool& AHandled) {
  AHandled = false;
  if (!GetMultiChoice()) {
    AStart = 1;
    ALength = static_cast<int>(AText.size());
    return AText.substr(0, static_cast<size_t>(std::clamp(ACaret, 0, static_cast<int>(AText.size()))));
  }
  String result;
  bool found = false;
  String candidate;
  const int caret = std::clamp(ACaret, 0, static_cast<int>(AText.size()));
  if (caret > 0) {
    // Rebuilt from the text only when empty, as after the keys in KeyDown that clear it; otherwise
    // it carries on from the last match.
    if (fTempText.empty()) {
      const String before = AText.substr(0, static_cast<size_t>(caret - 1));
      const size_t comma = before.rfind(u',');
      fTempText = comma == String::npos ? before : before.substr(comma + 1);
    }
    const String typed(1, AText[static_cast<size_t>(caret - 1)]);
    candidate = fTempText + typed;
    found = FindPartial(candidate);
    // Nothing begins with the longer token, so the key is tried alone as the start of a new one.
    if (!found && (fTempText.empty() || fTempText.back() != u',')) {
      candidate = typed;
      found = FindPartial(candidate);
    }
  }
  const bool endsWithComma = !AText.empty() && AText.back() == u',';
  // For example, with "Red" both typed and last matched, the key "x" that matches nothing leads
  // here. The flag fTextChanging keeps the change of text below from coming back into this branch.
  if (!endsWithComma && !fTextFirst.empty() && RollEditSameText(fTempText, fTextFirst) && !found && !fTextChanging) {
    // The token is whole: the token and the key just typed give way to the record's text
    // and a comma, and the caret goes after it. The tokens after the caret stay (at the
    // end of the text the caret goes to the end); a comma that follows already ends it.
    fTextChanging = true;
    try {
      const String text = EditText();
      const size_t end = static_cast<size_t>(caret);
      // The token and the key are cut off together: for "Red,Blux" with the caret at 8 and the
      // token "Blu", start is 8 - 4 = 4, which leaves "Red," in front. The min keeps start from
      // going below 0.
      const size_t start = end - std::min(end, fTempText.size() + 1);
      const String rest = text.substr(end);
      const String finished = text.substr(0, start) + RollEditQuotedToken(fTextFirst) + u",";
      ChangeEditText(finished + (!rest.empty() && rest.front() == u',' ? rest.substr(1) : rest));
      SetSel(static_cast<int>(finished.size()), static_cast<int>(finished.size()));
    } catch (...) {
      fTextChanging = false;
      throw;
    }
    fTextChanging = false;
    AStart = 0;
    ALength = 0;
    return String();
  }
  if (found) {
    result = candidate;
    fTempText = candidate;
    ALength = static_cast<int>(candidate.size());
    // The token ends at the caret (not necessarily at the end of the text).
    AStart = std::max(caret - ALength + 1, 1);
    AHandled = true;
    return result;
  }
  // Both are forgotten, so the next key starts from the text and an old match cannot finish a
  // token.
  fTempText.clear();
  fTextFirst.clear();
  AStart = 0;
  ALength = 0;
  return String();
}

void TNxCustRollComboEdit::KeyDown(Word& AKey, TShiftState AShift) {
  const TShiftState modifiers = AShift & (nx_widgets::ssShift | nx_widgets::ssCtrl | nx_widgets::ssAlt);
  // With 4 characters selected from position 3, the character at 3 joins the typed token and the
  // selection shrinks to 4 up to 7.
  if (GetMultiChoice() && AKey == VK_RIGHT && modifiers == 0 && SelLength() > 0) {
    // The user walks through a proposed completion character by character.
    fTempText += EditText()[static_cast<size_t>(SelStart())];
    const int start = SelStart() + 1;
    const int end = SelStart() + SelLength();
    SetSel(end, start);
    AKey = 0;
    return;
  }
  if (GetMultiChoice() && AKey == VK_RIGHT && modifiers == nx_widgets::ssCtrl) {
    // Ctrl+Right accepts the whole match and starts the next token; without a match the key goes
    // to the base as usual.
    fTempText = fTextFirst;
    if (!fTempText.empty()) {
      AppendTokenSeparator();
      AKey = 0;
      return;
    }
  }
  // Kept aside, because the base gets AKey by reference and may change it.
  const Word key = AKey;
  TNxCustComboEdit::KeyDown(AKey, AShift);
  if (key == VK_DELETE && modifiers == nx_widgets::ssCtrl) ClearByUser();
  // The caret or the text has moved away from the remembered token; GetCompletionToken then
  // rebuilds it from the text before the caret.
  if (key == VK_BACK || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_DELETE) fTempText.clear();
}

void TNxCustRollComboEdit::AppendTokenSeparator() {
  const bool before = fDoNotFindFirstValid;
  // The former value is put back, not false, since a caller such as ApplyValidationResult may hold
  // the same flag.
  fDoNotFindFirstValid = true;
  try {
    ChangeEditText(EditText() + u",");
  } catch (...) {
    fDoNotFindFirstValid = before;
    throw;
  }
  fDoNotFindFirstValid = before;
  fTextFirst.clear();
  SetSel(static_cast<int>(EditText().size()), static_cast<int>(EditText().size()));
}

// The two flags link this call with InsertUserText, which the base may reach: fCommaTyped tells it
// that the comma was typed, fCommaAccepted tells back that it was used up, and the key is then
// swallowed.
void TNxCustRollComboEdit::KeyPress(WideChar& AKey) {
  if (!GetMultiChoice() || AKey != u',') {
    TNxCustComboEdit::KeyPress(AKey);
    return;
  }
  fCommaTyped = true;
  fCommaAccepted = false;
  try {
    TNxCustComboEdit::KeyPress(AKey);
  } catch (...) {
    fCommaTyped = false;
    throw;
  }
  fCommaTyped = false;
  if (fCommaAccepted) AKey = 0;
}

bool TNxCustRollComboEdit::InsertUserText(const String& AText) {
  // A match with a comma inside is not accepted this way: it would need quotes, and
  // AppendTokenSeparator adds just the separator.
  if (fCommaTyped && AText == u"," && SelLength() > 0 && !fTextFirst.empty() && fTextFirst.find(u',') == String::npos) {
    // The comma accepts the proposed completion (the selected rest stays) and starts the
    // next token.
    fCommaTyped = false;
    fTempText.clear();
    AppendTokenSeparator();
    fCommaAccepted = true;
    return true;
  }
  return TNxCustComboEdit::InsertUserText(AText);
}

}  // namespace nx_nvcl
