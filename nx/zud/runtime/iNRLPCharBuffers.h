// Character buffers through which texts cross the module's exported interface: the
// caller owns and sizes every buffer.
#pragma once

#include "platform/runtime/SysUtils.h"

class NRLPCharStringBuff {
 public:
  NRLPCharStringBuff() = delete;
  NX_DECLARE_EXCEPTION(ENRLTooSmallBuffer, Exception);

  // A zero-filled buffer of characters + 1 characters, owned by the caller.
  static char16_t* MakeBuffer(Integer aCharacters);
  static void FreeBuffer(char16_t*& aBuffer);
  // The text up to the buffer's first zero character.
  static String GetStringFormBuffer(const char16_t* aBuffer);
  // Copies the text without a terminating zero and returns the characters copied;
  // raises ENRLTooSmallBuffer when the capacity is smaller than the text.
  static Integer CopyStringToBuffer(const String& aText, char16_t* aBuffer, Integer aCapacity);
};
