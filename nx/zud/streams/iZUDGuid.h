// ZUDGuid: GUID helpers and the packed GUID, the 26-character text identity of classes
// and objects in keys, names and the program's own tables.
//
// The packed form carries the 16 bytes of the GUID in memory order (first field
// little-endian, then the second and third fields little-endian, then the last eight
// bytes), five bits a character, most significant bit first; the last character holds
// the final three bits followed by two zero bits. A five-bit value 0 to 5 is written as
// that digit, 6 to 31 as the letters A to Z. Stateless; any thread may call it.
#pragma once

#include "platform/runtime/Guid.h"
#include "platform/runtime/Types.h"

class ZUDGuid {
 public:
  ZUDGuid() = delete;

  static constexpr Integer cPackedLength = 26;

  static String Pack(const TGUID& AGuid);
  // The null GUID for a text whose length is not 26. Characters are not checked:
  // each gives five bits by the same arithmetic (lower-case letters read as capitals).
  static TGUID Unpack(StringView APackedGuid);
  // The braced form when the text starts with "{" (EConvertError on a bad one),
  // otherwise the packed form.
  static TGUID UnpackEx(StringView AGuidStr);
  static String NullPacked();
  static bool IsNull(const TGUID& AGuid);
  static bool IsNull(StringView APackedGuid);
  static TGUID CreateNew();
  static String CreateNewPacked();
  static String FullPacked();
  static bool IsFull(const TGUID& AGuid);
  static bool IsFull(StringView APackedGuid);
  // Equality of all 16 bytes.
  static bool Compare(const TGUID& A, const TGUID& B);
  static bool Compare(const TGUID& A, StringView B);
  static bool IsNullOrFull(const TGUID& AGuid);
  // Shape of the braced form: 38 characters, braces, hyphens at positions 10, 15, 20
  // and 25, and only hyphens and hexadecimal digits inside.
  static bool IsValidGUID(StringView AGuid);
  // 26 characters, each a digit or a capital letter.
  static bool IsValidPackedGUID(StringView APackedGuid);
  // The braced form in capitals.
  static String ToString(const TGUID& AGuid);
  // EConvertError on a text that is not a braced GUID.
  static TGUID ToGuid(StringView AGuid);

 private:
  static TGUID NullGuid() { return TGUID{}; }
  static TGUID FullGuid();
};
