// The clipboard of the window layer: Unicode text, the one format its users copy and paste.
// It goes through the application's backend (the process's own clipboard headless, the
// window system's on a screen). Text that comes from the clipboard is outside input: it
// reaches the controls only as a checked UTF-16 string (a surrogate without its partner
// becomes U+FFFD), and text put there is checked the same way.
#pragma once

#include "platform/runtime/SysUtils.h"

namespace nx_widgets {

// The clipboard could not be opened or set (another program holds it), or its text could not
// be read (its owner stopped answering); callers that retry look for this class.
NX_DECLARE_EXCEPTION(EClipboardException, Exception);

class TClipboard {
 public:
  // True when the clipboard holds text.
  bool HasText();
  // The clipboard's text; empty when it holds none. EClipboardException, saying why, when the
  // text could not be had (the program holding it stopped answering).
  String AsText();
  // Replaces the clipboard's content with AText; EClipboardException when the window system
  // refuses.
  void SetAsText(const String& AText);
};

// The clipboard of the current application.
TClipboard& Clipboard();

}  // namespace nx_widgets
