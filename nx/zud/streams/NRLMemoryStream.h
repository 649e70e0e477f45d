// The framework's memory stream: the classic memory-stream contract (capacity grown in
// steps of 8192 bytes, SetSize to the current size trims the block) limited to
// 2^31 - 1 bytes, with byte-array helpers and loading of text as UTF-16LE.
#pragma once

#include "platform/classes/Streams.h"

class TEncoding;

// The memory block, reading and seeking of the framework's memory stream.
using TNRLCustomMemoryStream = TCustomMemoryStream;

class TNRLMemoryStream : public TMemoryStream {
 public:
  static constexpr Int64 MaxSize = 0x7FFFFFFF;

  TNRLMemoryStream() = default;
  // A stream holding a copy of ABytes, positioned at 0.
  explicit TNRLMemoryStream(const TBytes& ABytes);

  // A write that would pass MaxSize writes nothing and returns 0.
  Integer Write(const void* Buffer, Integer Count) override;
  using TStream::Write;
  // A size beyond MaxSize (or below 0) raises EStreamError and changes nothing.
  void SetSize(Int64 NewSize) override;

  // The whole content; the position is left where it was.
  TBytes ToBytes();
  static TBytes LoadFileToBytes(const String& AFileName);
  static void SaveBytesToFile(const String& AFileName, const TBytes& ABytes);

  // The rest of the file / of AStream converted from ASourceEncoding to UTF-16LE and
  // written at this stream's position; no byte-order mark is added or removed.
  void LoadFromFileAsUnicode(const String& AFileName, const TEncoding& ASourceEncoding);
  void LoadFromStreamAsUnicode(TStream* AStream, const TEncoding& ASourceEncoding);
};
