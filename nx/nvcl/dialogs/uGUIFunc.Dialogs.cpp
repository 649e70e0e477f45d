/*
 * Passes the dialog calls straight on to NCLDialog and NCLMessageBox, and turns simulated
 * keystrokes into TUserInput calls. The two simulation functions do their whole work inside
 * ZUDThreadHelper::CallOnMainThread, whose bool result carries no information here. No state is
 * kept between calls: the modifiers pressed for a key are released again before the next key or
 * character is handled.
 */
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"

#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/zud/threads/iThreads.h"

namespace nx_nvcl {

using namespace nx_widgets;

int ShowModalDialog(TCustomForm* AForm, TCustomForm* AParentForm) { return NCLDialog::ShowModal(AForm, AParentForm); }

int ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                   int ADefault, TMsgDlgParams AParams, TCustomForm* AParentForm, bool AWithBeep, int AHelpContext) {
  // The parent and the beep flag change places on the way: here the parent comes first, while
  // NCLMessageBox takes the flag first.
  return NCLMessageBox::Show(ACaption, AText, AType, AButtons, ADefault, AParams, AWithBeep, AParentForm,
                             AHelpContext);
}

int ShowMessageBoxFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                      TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, TCustomForm* AParentForm,
                      bool AWithBeep, int AHelpContext) {
  return NCLMessageBox::ShowFmt(ACaption, AText, AArgs, AType, AButtons, ADefault, AParams, AWithBeep, AParentForm,
                                AHelpContext);
}

void ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType AType, TCustomForm* AParentForm,
                      bool AWithBeep, int AHelpContext) {
  NCLMessageBox::ShowMessage(ACaption, AText, AType, AWithBeep, AParentForm, AHelpContext);
}

void ShowSimpleMessage(const String& AText, TCustomForm* AParentForm) {
  NCLMessageBox::ShowSimpleMessage(AText, AParentForm);
}

namespace {

void PressSimulatedKey(Word AKey, TShiftState AShift) {
  std::vector<Word> pressed;
  if (AShift & ssCtrl) pressed.push_back(VK_CONTROL);
  if (AShift & ssShift) pressed.push_back(VK_SHIFT);
  if (AShift & ssAlt) pressed.push_back(VK_MENU);
  for (Word m : pressed) TUserInput::KeyDown(m);
  TUserInput::KeyDown(AKey);
  TUserInput::KeyUp(AKey);
  // Walking backwards keeps the modifiers nested: with Ctrl and Shift the presses are Ctrl, Shift,
  // key and the releases key, Shift, Ctrl.
  for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) TUserInput::KeyUp(*it);
}

// The key of a character and the Shift it needs; false for a character without a key.
bool KeyOfCharacter(char16_t AChar, Word& AKey, TShiftState& AShift) {
  AShift = 0;
  if (AChar >= u'a' && AChar <= u'z') {
    // The virtual key code of a letter is the code of its capital, so 'c' (0x63) gives 0x43.
    AKey = static_cast<Word>(AChar - u'a' + u'A');
    return true;
  }
  if ((AChar >= u'A' && AChar <= u'Z')) {
    AKey = static_cast<Word>(AChar);
    AShift = ssShift;
    return true;
  }
  if ((AChar >= u'0' && AChar <= u'9') || AChar == u' ') {
    AKey = static_cast<Word>(AChar);
    return true;
  }
  // AKey stays as the caller set it; SimulateTyping then sends the character as text alone.
  return false;
}

}  // namespace

void SimulateKey(Word AKey, TShiftState AShift, bool /*AExtended*/) {
  ZUDThreadHelper::CallOnMainThread<bool>([&] {
    PressSimulatedKey(AKey, AShift);
    return true;
  });
}

void SimulateTyping(const String& AText) {
  ZUDThreadHelper::CallOnMainThread<bool>([&] {
    int count = 0;
    for (char16_t c : AText) {
      Word key = 0;
      TShiftState shift = 0;
      if (KeyOfCharacter(c, key, shift)) {
        // The key's press and the character it gives, as the window system delivers them.
        if (shift & ssShift) TUserInput::KeyDown(VK_SHIFT);
        TUserInput::KeyDown(key);
        TUserInput::TypeText(String(1, c));
        TUserInput::KeyUp(key);
        if (shift & ssShift) TUserInput::KeyUp(VK_SHIFT);
      } else {
        TUserInput::TypeText(String(1, c));
      }
      // Both branches count, so a text of 12 characters handles messages twice, after the fifth
      // and the tenth.
      if (++count % 5 == 0) Application().ProcessMessages();
    }
    return true;
  });
}

}  // namespace nx_nvcl
