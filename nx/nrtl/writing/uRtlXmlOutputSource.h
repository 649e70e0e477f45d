// The byte sink of the serializer: a buffered output stream over a platform stream,
// an encoder of one code point at a time (the engine's own UTF-8/UTF-16/UCS-2/UCS-4
// encoders, every other encoding through the platform's strict character-set encoder)
// with the line-end option, and the byte-order-mark writer.
#pragma once

#include <memory>
#include <string>

#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "platform/classes/Streams.h"

// How a line feed given to an encoder is written.
enum TCodecWriteLFOption : uint8_t { lwLF, lwCR, lwCRLF };

// An encoder of one code point at a time. A code point the encoding cannot represent
// raises EConvertError before any byte of it is produced.
class TUnicodeEncoder : public TObject {
 public:
  using TByteSink = std::function<void(const uint8_t* Bytes, Integer Count)>;

  // The encoder for Name (the names and aliases of the codec repository); nullptr when
  // the repository has no codec of that name.
  static std::unique_ptr<TUnicodeEncoder> Create(StringView Name);

  // The repository's name of the encoding ("UTF-8", "UTF-16LE", ... or the name given).
  virtual String Name() const = 0;
  // Encodes C (a line feed by the line-end option) into the sink; returns the bytes written.
  Integer WriteUCS4Char(uint32_t C);
  // Appends to Out the bytes of S's characters from the first up to the one before the
  // first it cannot take as it is (a broken surrogate pair, or a character the
  // encoding lacks), line feeds by the line-end option; returns the UTF-16 units taken.
  size_t EncodeRun(StringView S, std::string& Out);

  TCodecWriteLFOption WriteLFOption() const { return fWriteLFOption; }
  void SetWriteLFOption(TCodecWriteLFOption Value) { fWriteLFOption = Value; }
  void SetOnWrite(TByteSink Sink) { fOnWrite = std::move(Sink); }

  bool IsUtf8() const { return fFamily == efUtf8; }
  bool IsUtf16() const { return fFamily == efUtf16LE || fFamily == efUtf16BE; }
  bool IsUcs2() const { return fFamily == efUcs2LE || fFamily == efUcs2BE; }
  bool IsBigEndian() const { return fFamily == efUtf16BE || fFamily == efUcs2BE; }

 protected:
  enum TFamily : uint8_t { efUtf8, efUtf16LE, efUtf16BE, efUcs2LE, efUcs2BE, efOther };
  explicit TUnicodeEncoder(TFamily Family) : fFamily(Family) {}
  // Appends the bytes of C to Out; raises EConvertError when C cannot be encoded.
  virtual void Encode(uint32_t C, std::string& Out) = 0;

 private:
  TFamily fFamily;
  TCodecWriteLFOption fWriteLFOption = lwLF;
  TByteSink fOnWrite;
  std::string fScratch;
};

// A buffered writer over a platform stream (not owned). The position counts the bytes
// written through this object: stream position plus buffered bytes minus the stream
// position at creation.
class TUtilsCustomOutputStream : public TObject {
 public:
  // EParserUtilsError "Stream not specified." without a stream.
  TUtilsCustomOutputStream(TStream* Stream, Integer BufSize);
  ~TUtilsCustomOutputStream() override;

  Integer BufSize() const { return fBufSize; }
  virtual Int64 Position();
  virtual void SetPosition(Int64 Value);
  // Writes Count bytes (EWriteError when the stream takes fewer).
  virtual void Write(const void* Buffer, Integer Count);
  virtual void FlushBuffer();

 protected:
  TStream* fStream;
  std::unique_ptr<uint8_t[]> fBuffer;
  Int64 fInitialStreamPosition;
  Integer fPosition = 0;  // bytes in the buffer
  Integer fBufSize;
};

class TXmlOutputSource : public TUtilsCustomOutputStream {
 public:
  // UTF-8, line feeds written as CR LF.
  TXmlOutputSource(TStream* Stream, Integer BufSize);
  ~TXmlOutputSource() override;

  const String& Encoding() const { return fEncoding; }
  // ENot_Supported_Err "Encoding must be specified." for an empty name and
  // "Encoding not supported error." for a name without a codec; the line-end option stays.
  void SetEncoding(const String& Value);
  TCodecWriteLFOption WriteLFOption() const { return fCodec->WriteLFOption(); }
  void SetWriteLFOption(TCodecWriteLFOption Value) { fCodec->SetWriteLFOption(Value); }
  const TUnicodeEncoder* Codec() const { return fCodec.get(); }

  // Writes the mark of the current encoding (UTF-16, UCS-2, UTF-8; nothing for the
  // rest) and returns its length. EWriteError "Byte order mark only allowed at output
  // start." once anything has been written.
  virtual Integer WriteByteOrderMark();
  // Encodes C; ByteCount receives the bytes produced. EConvertError when the encoding
  // cannot represent C.
  virtual void WriteUCS4Char(uint32_t C, Integer& ByteCount);
  // Writes S's characters up to the first one that cannot be written as it is (see
  // TUnicodeEncoder::EncodeRun); returns the UTF-16 units written, ByteCount the bytes.
  // Plain, when given, is set to true only when each unit written is a character above
  // the line feed and outside the surrogates (one character and one column each); false
  // means the run was not looked at that way.
  size_t WriteRun(StringView S, Integer& ByteCount, bool* Plain = nullptr);

  // The serializer's direct road into the buffer, open for the encodings it encodes
  // itself (UTF-8, UTF-16LE, UTF-16BE) when the buffer is large enough to hold a few
  // characters; dfNone means every write goes through WriteUCS4Char and WriteRun.
  enum TDirectForm : uint8_t { dfNone, dfUtf8, dfUtf16LE, dfUtf16BE };
  TDirectForm DirectForm() const { return fDirectForm; }
  // Room for Count more bytes at the returned place, the buffer written out first when
  // they do not fit; nullptr when Count is more than the whole buffer. Commit takes
  // the bytes put there.
  uint8_t* Reserve(Integer Count) {
    if (fPosition + Count > fBufSize) {
      if (Count > fBufSize) return nullptr;
      FlushBuffer();
    }
    return fBuffer.get() + fPosition;
  }
  void Commit(Integer Count) { fPosition += Count; }

 protected:
  virtual void CodecWrite(const uint8_t* Bytes, Integer Count) { Write(Bytes, Count); }

 private:
  void WireCodec();
  std::unique_ptr<TUnicodeEncoder> fCodec;
  String fEncoding;
  TDirectForm fDirectForm = dfNone;
  std::string fRun;  // the bytes of the run being written
};
