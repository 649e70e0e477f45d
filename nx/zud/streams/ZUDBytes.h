// Byte-array helpers: joining, slicing, comparing, searching, replacing, copying
// from raw memory and random bytes. Offsets count from 0; lengths are 32-bit.
#pragma once

#include <vector>

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"
#include "platform/classes/Variants.h"

class ZUDBytes {
 public:
  ZUDBytes() = delete;

  NX_DECLARE_EXCEPTION(ENRLBytes, Exception);

  // The two arrays joined.
  static TBytes Add(const TBytes& ASourceBytes, const TBytes& ABytes);
  // ABytes becomes all arrays of the list joined in order (its former content is dropped).
  static void AdRange(TBytes& ABytes, const std::vector<TBytes>& AList);
  // Equal lengths and equal bytes (two empty arrays are equal). A list of bytes is a
  // TBytes here, so this one form also serves lists.
  static bool Compare(const TBytes& ABuffer1, const TBytes& ABuffer2);
  // An independent copy.
  static TBytes Copy(const TBytes& ABytes);
  // At most ALength bytes from AStart; a negative start counts as 0, a start beyond the
  // end as the end, a negative length as 0, and the length is cut at the end.
  static TBytes Copy(const TBytes& ABytes, Integer AStart, Integer ALength);
  // ASize bytes copied from memory (a negative size counts as 0); nil memory with a
  // size above 0 raises ENRLBytes.
  static TBytes Copy(const void* AData, Integer ASize);
  // ABytes repeated ACount times; ERangeError for a negative count.
  static TBytes Dupe(const TBytes& ABytes, Integer ACount);
  static TBytes Left(const TBytes& ABytes, Integer ALength);
  // The last ALength bytes; a length beyond the array gives the whole array.
  static TBytes Right(const TBytes& ABytes, Integer ALength);
  // The first offset at which ABytes contains ASubBytes, or -1 (also for an empty
  // ASubBytes).
  static Integer Pos(const TBytes& ASubBytes, const TBytes& ABytes);
  // Every occurrence of AFromBytes (left to right, not overlapping) replaced by
  // AToBytes; an empty AFromBytes replaces nothing.
  static TBytes ReplaceBytes(const TBytes& ASourceBytes, const TBytes& AFromBytes, const TBytes& AToBytes);
  // The 8 bytes of the address, little-endian; empty for nil.
  static TBytes PointerToBytes(const void* APointer);
  static Integer Length(const TBytes& ABytes);
  // Resizes, keeping the leading bytes; new bytes are 0. ERangeError for a negative length.
  static void SetLength(TBytes& ABytes, Integer NewLength);
  // A one-dimensional variant array of bytes, bounds 0 to length - 1, holding a copy.
  static OleVariant ToVariant(const TBytes& AData);
  // ACount bytes, each from 0 to 254 (never 255), drawn from the system's secure
  // random source. ERangeError for a negative count.
  static TBytes Random(Integer ACount);
};
