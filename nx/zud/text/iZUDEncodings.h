// Encoding helpers of the runtime library: encodings by code page or name (code page 895
// included), conversions between code pages, byte-order marks, the console code page,
// diacritics removal and reduction of text to the national ANSI code page.
#pragma once

#include "nx/zud/runtime/iLocalization.h"
#include "platform/text/Encoding.h"
#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(ENRLEncoding, Exception);

class ZUDEncoding {
 public:
  // A new encoding for the code page; the caller owns it. 895 gives the framework's
  // Kamenický encoding, 20127 US-ASCII, 1200/1201 UTF-16LE/BE, 65000 UTF-7, 65001 UTF-8,
  // any other number the platform's code-page encoding (0 is the national ANSI code page).
  // A code page that cannot be served raises ENRLEncoding.
  static TEncodingPtr NewEncoding(Integer ACodePage);
  // A new encoding for a name: "895   (Kamenicky)" (exactly so) gives code page 895, any
  // other name goes to the platform's look-up by character-set name. An unknown name
  // raises ENRLEncoding.
  static TEncodingPtr NewEncoding(const String& AEncodingName);

  // The bytes decoded with the source encoding and encoded with the destination encoding.
  static TBytes Convert(const TBytes& ABytes, const TEncoding& ASourceEncoding, const TEncoding& ADestinationEncoding);
  // The same with encodings made for the two code pages.
  static TBytes Convert(const TBytes& ABytes, Integer ASourceCodePage, Integer ADestinationCodePage);
  // The string's bytes in the code page (1200: its UTF-16LE bytes); never a byte-order
  // mark. Code page -1 is a programming error.
  static TBytes Convert(StringView AString, Integer ADestinationCodePage);
  static TBytes Convert(StringView AString, const TEncoding& AEncoding);

  // Writes the byte-order mark of the code page at the start of the stream (nothing when
  // the encoding has none). The stream must exist and stand at position 0, otherwise
  // ENRLEncoding is raised and nothing is written. Any stream class with Position() and
  // WriteBuffer(const void*, count) serves.
  template <class TStreamClass>
  static void WritePreamble(TStreamClass* AStream, Integer ACodePage) {
    CheckPreambleStream(AStream != nullptr, AStream ? static_cast<Int64>(AStream->Position()) : 0);
    const TBytes preamble = PreambleOf(ACodePage);
    if (!preamble.empty()) AStream->WriteBuffer(preamble.data(), static_cast<Integer>(preamble.size()));
  }

  // The machine's OEM (console) code page.
  static Integer ConsoleCodePage();
  // The text in normalisation form C, reduced to what the national ANSI code page holds:
  // a character the code page lacks becomes '?'.
  static String CorrectToAnsiCharacters(StringView AString);
  // The text with its diacritical marks removed: canonical decomposition, then every
  // non-spacing mark (general category Mn) dropped. Letters without a decomposition
  // (ß, ł, đ, ø) and the case stay as they are.
  static String RemoveDiacritics(StringView AString);

  ZUDEncoding() = delete;

 private:
  static void CheckPreambleStream(bool AExists, Int64 APosition);
  static TBytes PreambleOf(Integer ACodePage);
};

// The shared encoding of the national ANSI code page (1250); users never free it.
TEncoding* NationalAnsiEncoding();
// The platform's shared ASCII encoding; users never free it.
TEncoding* AsciiEncoding();
