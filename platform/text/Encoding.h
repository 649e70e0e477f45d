// The runtime's encoding class: turns text into the bytes of a code page and back.
//
// TEncoding is the abstract base with the conversion operations as virtual functions
// (counting, encoding and decoding over raw buffers, code page, names, preamble, clone)
// and the string-level calls built on them. The concrete encodings here are the code-page
// encoding (TMBCSEncoding, over platform/text/CodePages.h), UTF-8, UTF-7 and the two UTF-16
// byte orders. The framework adds its own single-byte table encodings as subclasses.
//
// Ownership: GetEncoding and Clone return new objects that the caller owns. The standard
// instances (UTF8, Unicode, BigEndianUnicode, ANSI, ASCII, Default, UTF7) are shared and
// live until the process ends; callers never free them (FreeEncoding leaves them alone).
#pragma once

#include <memory>

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

class TEncoding;
using TEncodingPtr = std::unique_ptr<TEncoding>;

class TEncoding : public TObject {
 public:
  // --- conversion operations -------------------------------------------------------
  // Bytes needed for CharCount characters.
  virtual Integer GetByteCount(const WideChar* Chars, Integer CharCount) const = 0;
  // Encodes CharCount characters into Bytes (room for ByteCount bytes); returns the number
  // written. Raises EEncodingError when the room is too small.
  virtual Integer GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const = 0;
  // Characters that ByteCount bytes decode to.
  virtual Integer GetCharCount(const Byte* Bytes, Integer ByteCount) const = 0;
  // Decodes ByteCount bytes into Chars (room for CharCount characters); returns the number
  // written. Raises EEncodingError when the room is too small.
  virtual Integer GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const = 0;
  virtual Cardinal GetCodePage() const = 0;
  // The display name; empty unless a subclass gives one.
  virtual String GetEncodingName() const;
  // The character-set name registered for the code page ("utf-8", "windows-1250"), or empty.
  virtual String GetMIMEName() const;
  virtual TEncodingPtr Clone() const = 0;
  virtual Integer GetMaxByteCount(Integer CharCount) const = 0;
  virtual Integer GetMaxCharCount(Integer ByteCount) const = 0;
  // The byte-order mark written in front of text in this encoding (may be empty).
  virtual TBytes GetPreamble() const = 0;

  // --- string-level calls -------------------------------------------------------------
  TBytes GetBytes(StringView S) const;
  Integer GetByteCount(StringView S) const;
  String GetString(const TBytes& Bytes) const;
  // ByteCount bytes from ByteIndex (0-based); a range outside Bytes raises
  // EArgumentOutOfRangeException.
  String GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const;
  Integer GetCharCount(const TBytes& Bytes) const;

  Cardinal CodePage() const { return GetCodePage(); }
  String EncodingName() const { return GetEncodingName(); }
  String MIMEName() const { return GetMIMEName(); }
  TBytes Preamble() const { return GetPreamble(); }
  bool IsSingleByte() const { return fIsSingleByte; }
  Integer MaxCharSize() const { return fMaxCharSize; }

  // Decodes Bytes with Source and encodes the text with Destination.
  static TBytes Convert(const TEncoding& Source, const TEncoding& Destination, const TBytes& Bytes);
  static TBytes Convert(const TEncoding& Source, const TEncoding& Destination, const TBytes& Bytes,
                        Integer StartIndex, Integer Count);

  // A new encoding for the code page: 1200 UTF-16LE, 1201 UTF-16BE, 65000 UTF-7,
  // 65001 UTF-8, any other a code-page encoding (0 is the system ANSI code page, 1250).
  // An unknown code page raises EEncodingError.
  static TEncodingPtr GetEncoding(Integer CodePage);
  // A new encoding for a character-set name ("utf-8", "windows-1250", "iso-8859-2",
  // "ibm852", ...), compared without regard to case. An unknown name raises EEncodingError.
  static TEncodingPtr GetEncoding(const String& EncodingName);

  // The shared standard instances.
  static TEncoding* UTF8();
  static TEncoding* UTF7();
  static TEncoding* Unicode();           // UTF-16LE, code page 1200
  static TEncoding* BigEndianUnicode();  // UTF-16BE, code page 1201
  static TEncoding* ANSI();              // the system ANSI code page (1250)
  static TEncoding* ASCII();             // code page 20127
  static TEncoding* Default();           // the same object as ANSI
  static bool IsStandardEncoding(const TEncoding* AEncoding);
  // Frees an encoding unless it is one of the shared standard instances.
  static void FreeEncoding(TEncoding* AEncoding);

 protected:
  TEncoding() = default;
  // The display name the system gives a code page: the number left-aligned in five
  // places, a blank and the description in brackets ("1250  (ANSI - Central Europe)").
  static String CodePageDisplayName(Cardinal CodePage, StringView Description);

  bool fIsSingleByte = false;
  Integer fMaxCharSize = 1;
};

// An encoding over the code-page conversion of the platform. The two flag words are kept
// for the callers that set them; the conversion itself always works the same way: bytes
// the code page does not define decode as U+FFFD, characters it lacks encode as '?'.
class TMBCSEncoding : public TEncoding {
 public:
  explicit TMBCSEncoding(Integer CodePage);
  TMBCSEncoding(Integer CodePage, Integer MBToWCharFlags, Integer WCharToMBFlags);

  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;
  Integer GetByteCount(const WideChar* Chars, Integer CharCount) const override;
  Integer GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const override;
  Integer GetCharCount(const Byte* Bytes, Integer ByteCount) const override;
  Integer GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const override;
  Cardinal GetCodePage() const override { return fCodePage; }
  String GetEncodingName() const override;
  TEncodingPtr Clone() const override;
  Integer GetMaxByteCount(Integer CharCount) const override;
  Integer GetMaxCharCount(Integer ByteCount) const override;
  TBytes GetPreamble() const override;

  Integer MBToWCharFlags() const { return fMBToWCharFlags; }
  Integer WCharToMBFlags() const { return fWCharToMBFlags; }

 protected:
  Cardinal fCodePage = 0;
  Integer fMBToWCharFlags = 0;
  Integer fWCharToMBFlags = 0;
};

// UTF-8, code page 65001, preamble EF BB BF. Ill-formed bytes decode as U+FFFD.
class TUTF8Encoding : public TMBCSEncoding {
 public:
  TUTF8Encoding();
  TEncodingPtr Clone() const override;
  Integer GetMaxByteCount(Integer CharCount) const override;
  Integer GetMaxCharCount(Integer ByteCount) const override;
  TBytes GetPreamble() const override;
};

// UTF-7, code page 65000, no preamble.
class TUTF7Encoding : public TMBCSEncoding {
 public:
  TUTF7Encoding();
  TEncodingPtr Clone() const override;
};

// UTF-16 little-endian, code page 1200, preamble FF FE. An odd last byte decodes as U+FFFD.
class TUnicodeEncoding : public TEncoding {
 public:
  TUnicodeEncoding();
  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;
  Integer GetByteCount(const WideChar* Chars, Integer CharCount) const override;
  Integer GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const override;
  Integer GetCharCount(const Byte* Bytes, Integer ByteCount) const override;
  Integer GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const override;
  Cardinal GetCodePage() const override;
  String GetEncodingName() const override;
  TEncodingPtr Clone() const override;
  Integer GetMaxByteCount(Integer CharCount) const override;
  Integer GetMaxCharCount(Integer ByteCount) const override;
  TBytes GetPreamble() const override;

 protected:
  virtual bool IsBigEndian() const { return false; }
};

// UTF-16 big-endian, code page 1201, preamble FE FF.
class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
 public:
  Cardinal GetCodePage() const override;
  String GetEncodingName() const override;
  TEncodingPtr Clone() const override;
  TBytes GetPreamble() const override;

 protected:
  bool IsBigEndian() const override { return true; }
};
