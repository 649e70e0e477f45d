// Stream utilities: ZUDStream copies, compares, reads and writes whole streams as bytes
// or text and recognises UTF-16 data; TStreamHelper reads and writes length-prefixed
// strings (a little-endian 32-bit count, then UTF-16LE code units or UTF-8 bytes).
//
// Writes into a destination are never left unchecked: a destination that takes fewer
// bytes than given raises EWriteError.
#pragma once

#include "platform/classes/Streams.h"

class ZUDStream {
 public:
  ZUDStream() = delete;

  // Same size and same bytes, compared in blocks of ABlockSize (4096 when 0 or less).
  // Both streams are left where the comparison stopped.
  static bool Equal(TStream* AStream1, TStream* AStream2, Integer ABlockSize);
  // Copies ACount bytes (0 or less: up to the end of the source) from the source's
  // position; returns the number copied. Blocks grow from 256 bytes to 64 KiB.
  static Int64 Copy(TStream* ASource, TStream* ADestination, Int64 ACount);
  // The same from a component reader; 0 at once when ACount is 0 or less. The reader
  // raises when it cannot give a whole block.
  static Int64 CopyFromReader(TReader& ASource, TStream* ADestination, Int64 ACount);
  static Int64 CopyToWriter(TStream* ASource, TWriter& ADestination, Int64 ACount);

  // The whole stream decoded in the code page (a byte-order mark is decoded as data).
  static String ReadString(TStream* AStream, Integer ACodePage);
  // ACount bytes from APosition, the position restored (also after an error). With
  // AReadBuffer a short read raises EReadError, else the result is cut to what was read.
  static TBytes ReadBytes(TStream* AStream, Int64 APosition, Integer ACount, bool AReadBuffer);
  // The whole stream; a stream of more than 2^31 - 1 bytes raises EStreamError.
  static TBytes ReadBytes(TStream* AStream);
  // The text encoded in the code page, without byte-order mark, written at the position.
  static void WriteString(TStream* AStream, StringView AString, Integer ACodePage);
  static void WriteBytes(TStream* AStream, const TBytes& ABuffer);
  // True when the stream starts with FF FE (ALittleEndian set true) or FE FF (set
  // false); ALittleEndian is untouched otherwise. The position is kept.
  static bool ContainsUTF16(TStream* AStream, bool& ALittleEndian);
  static bool ContainsUTF16(TStream* AStream);
  // Re-encodes the whole stream from one code page to another in place.
  static void ConvertEncoding(TStream* AStream, Integer ASourceCP, Integer ADestinationCP);
};

class TStreamHelper {
 public:
  TStreamHelper() = delete;

  static void WriteString(TStream& AStream, StringView AText);
  static String ReadString(TStream& AStream);
  static void WriteUTF8String(TStream& AStream, StringView AText);
  // Writes the bytes of an UTF-8 string as they are.
  static void WriteUTF8String(TStream& AStream, const UTF8String& AText);
  static String ReadUTF8String(TStream& AStream);
  // Reads the bytes unconverted.
  static void ReadUTF8String(TStream& AStream, UTF8String& AText);
};
