// Named casts: every reinterpretation and every string conversion with a fixed code
// page goes through these helpers. The casts check nothing: an object reference and
// an integer or pointer made from it are the same machine value, nil stays nil.
#pragma once

#include "platform/text/CodePages.h"
#include "platform/os/Messages.h"
#include "platform/runtime/SysUtils.h"
#include "platform/classes/Variants.h"

#include <functional>

// The single-byte string of the national code page (1250).
using TNxAnsiString = std::string;
// A length-prefixed single-byte string: at most 255 bytes, in code page 0.
using ShortString = std::string;

// Two signed 16-bit coordinates; as one 32-bit integer x is the low half.
struct TSmallPoint {
  int16_t x = 0;
  int16_t y = 0;
};

class ZUDTypeCast {
 public:
  ZUDTypeCast() = delete;

  static TNxAnsiString StringToNxAnsiString(StringView input);
  static AnsiString StringToAnsiString(StringView input);
  // From the string's own code page: 1250, which is also code page 0 in this module.
  static String AnsiStringToString(std::string_view input);
  static String ShortStringToString(std::string_view input);
  static ShortString StringToShortString(StringView input);
  static String PAnsiCharToString(const char* input);
  static String AnsiCharToString(char input);
  static UTF8String StringToUTF8String(StringView input);
  static String UTF8StringToString(std::string_view input);

  static TObject* PointerToTObject(void* input) { return static_cast<TObject*>(input); }
  static void* TObjectToPointer(TObject* input) { return input; }
  static TObject* PWideCharToTObject(char16_t* input) { return reinterpret_cast<TObject*>(input); }
  static char16_t* TObjectToPWideChar(TObject* input) { return reinterpret_cast<char16_t*>(input); }
  static TObject* NativeIntToTObject(NativeInt input) { return reinterpret_cast<TObject*>(input); }
  static NativeInt TObjectToNativeInt(TObject* input) { return reinterpret_cast<NativeInt>(input); }

  // Bitwise copies of the 24-byte record: no reference is taken.
  static TVarData VariantToTVarData(const Variant& input) { return input.Data(); }
  static TVarData OLEVariantToTVarData(const OleVariant& input) { return input.Data(); }

  static AnsiString WideCharToAnsiString(char16_t input);
  static TNxAnsiString WideCharToNxAnsiString(char16_t input);
  static AnsiString PWideCharToAnsiString(const char16_t* input);
  static TNxAnsiString PWideCharToNxAnsiString(const char16_t* input);

  static int32_t SmallPointToInteger(TSmallPoint aSmallPoint) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(aSmallPoint.x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(aSmallPoint.y)) << 16));
  }
};

// Views of a window message record: the same pointer, read as the keyboard or the mouse
// message (platform/os/Messages.h).
class ZUDMessageCast {
 public:
  ZUDMessageCast() = delete;
  static TWMKey* MsgToTWMKey(TMessage* AMsg) { return static_cast<TWMKey*>(AMsg); }
  static TWMMouse* MsgToTWMMouse(TMessage* AMsg) { return static_cast<TWMMouse*>(AMsg); }
};

// The free procedure of an object carried in a script variant.
using TARCFreeProc = std::function<void(TObject*)>;

// Conversions available on every object: how objects are handed to scripts and
// stored in integers or variants.
class TObjectHelper {
 public:
  TObjectHelper() = delete;
  static NativeInt NxToNativeInt(const TObject* self) { return reinterpret_cast<NativeInt>(self); }
  static void* ToPointer(const TObject* self) { return const_cast<TObject*>(self); }
  static NativeInt ToScriptingInstance(const TObject* self) { return NxToNativeInt(self); }
  static Variant ToARCScriptingInstance(TObject* self);
  static Variant ToARCScriptingInstance(TObject* self, const TARCFreeProc& aARCFreeProc);
};
