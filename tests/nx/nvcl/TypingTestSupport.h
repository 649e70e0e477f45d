// Typing as a user types, for the tests of edits that watch the keys as well as the text:
// each character's key goes down, the character comes, the key goes up.
#pragma once

#include "platform/widgets/kernel/Forms.h"

namespace nvcl_test {

inline void TypeKeys(const String& AText) {
  for (char16_t c : AText) {
    Word key = c;
    if (c >= u'a' && c <= u'z') key = static_cast<Word>(c - u'a' + u'A');
    else if (c == u',') key = 0xBC;  // the comma key
    else if (c == u'\'') key = 0xDE;
    nx_widgets::TUserInput::KeyDown(key);
    nx_widgets::TUserInput::TypeText(String(1, c));
    nx_widgets::TUserInput::KeyUp(key);
  }
}

}  // namespace nvcl_test
