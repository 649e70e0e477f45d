// The operating system's own message box with the framework's enumerations: used where the
// framework's message-box form must not or cannot be used (the error box of the project
// extension that reports errors, the clipboard copy's failure, the in-memory dataset's
// question while loading). It runs on the calling thread; in a non-interactive application
// it raises ECannotShowWindow before anything is shown.
#pragma once

#include "nx/nvcl/base/CFxShowWindows.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"

class ZUDMessageBox {
 public:
  ZUDMessageBox() = delete;

  using TMsgDlgType = TNxMsgDlgType;
  using TMsgDlgButtons = TNxMsgDlgButtons;
  enum TMsgDlgParam : unsigned { mdpHelp = 1, mdpSystemModal = 2 };
  using TMsgDlgParams = unsigned;  // a set of TMsgDlgParam

  // The tip appended to error and stop boxes.
  static constexpr const char16_t* cCopyTip = u"Tip: Viete, že text hlásenia je možné skopírovať do schránky pomocou Ctrl+C?";

  // Answers the system's button identifier (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
  // 6 Yes, 7 No). ADefault 1..4 picks the default button. AParentForm may be a real form,
  // nil or one of the parent sentinels.
  static int Show(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                  int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm);
  static int ShowFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                     TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep,
                     TCustomForm* AParentForm);
  static int ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType, bool AWithBeep,
                         TCustomForm* AParentForm);
  // An information box captioned with the application's title.
  static int ShowSimpleMessage(const String& AText, TCustomForm* AParentForm);

  // The flags of the system box for a type, a button set, a default and parameters.
  static int Flags(TMsgDlgType AType, TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams);
  // The text as the box shows it: error and stop boxes get an empty line and the tip.
  static String BoxText(TMsgDlgType AType, const String& AText);

 private:
  static int DoShow(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                    int ADefault, TMsgDlgParams AParams, bool AWithBeep, TCustomForm* AParentForm);
};
