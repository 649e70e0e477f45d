/*
 * Passes text between callers and the backend's clipboard, repairing it in both directions and
 * turning a refused read or write into an EClipboardException.
 */
#include "platform/widgets/kernel/Clipboard.h"

#include "platform/runtime/Utf16.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_widgets {

bool TClipboard::HasText() { return Application().Backend().ClipboardHasText(); }

String TClipboard::AsText() {
  String text, error;
  if (!Application().Backend().ReadClipboardText(text, error)) throw EClipboardException(error);
  return ReplaceUnpairedSurrogates(text);
}

void TClipboard::SetAsText(const String& AText) {
  if (!Application().Backend().SetClipboardText(ReplaceUnpairedSurrogates(AText)))
    throw EClipboardException(u"Cannot open clipboard");
}

TClipboard& Clipboard() {
  // Holds no state of its own, so one instance serves all callers.
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace nx_widgets
