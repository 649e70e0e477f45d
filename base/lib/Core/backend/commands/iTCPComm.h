// The backend transport: its errors (ETCPError, ETCPDisconnected) and the byte form of
// the transport items (TNxWireWriter, TNxWireReader over INxTCPWriter/INxTCPReader of
// nx/zud/runtime/iNxTCPWriter).
//
// One exchange is one frame of bytes: a status byte (0 an ordinary exchange, 1 the
// report of a failure), the items, and the end tag 0xFF. Integers are little-endian and
// fixed-width, strings a code-unit count and UTF-16LE code units, GUIDs 16 bytes, a
// variant a one-byte tag and its value (base/lib/Core/backend/README.md, "Backend wire"). The
// frames themselves travel through the callables the writer and reader are made with.
//
// The reader takes every frame as hostile: a count or length is checked against the
// bytes that remain before anything is allocated for it, variant arrays nest at most
// TNxWireReader::MaxVariantDepth deep, and any violation raises ETCPError.
#pragma once

#include "nx/zud/runtime/iNxTCPWriter.h"

NX_DECLARE_EXCEPTION(ETCPError, Exception);
NX_DECLARE_EXCEPTION(ETCPDisconnected, ETCPError);

namespace nx_wire {
constexpr Byte StatusOrdinary = 0;
constexpr Byte StatusFailure = 1;
constexpr Byte EndTag = 0xFF;

// The tags of variant values.
enum TVariantTag : Byte {
  vtEmpty = 0,
  vtNull = 1,
  vtSmallint = 2,
  vtInteger = 3,
  vtSingle = 4,
  vtDouble = 5,
  vtCurrency = 6,
  vtDate = 7,
  vtString = 8,
  vtBoolean = 11,
  vtShortInt = 16,
  vtByte = 17,
  vtWord = 18,
  vtLongWord = 19,
  vtInt64 = 20,
  vtUInt64 = 21,
  vtByteArray = 0x20,
  vtVariantArray = 0x21,
};
}  // namespace nx_wire

// Writes the items of one exchange into a frame; Send passes the frame to ASend.
class TNxWireWriter : public TInterfaced<TInterfacedObject, INxTCPWriter> {
 public:
  explicit TNxWireWriter(TProcRef<TBytes> ASend);

  void BeginWrite() override;
  void EndWrite() override;
  void Send() override;
  void WriteInteger(Integer AValue) override;
  void WriteString(const String& AValue) override;
  void WriteFloat(double AValue) override;
  void WriteBinary(const void* ABuffer, Integer ACount) override;
  void WriteBoolean(bool AValue) override;
  void WriteParameters(const TNxParameters* AParams) override;
  void WriteGuid(const TGUID& AValue) override;
  void WriteOleVariant(const OleVariant& AValue) override;
  void WriteInt64(int64_t AValue) override;
  void WriteBytes(const TBytes& AValue) override;
  void HandleException(const Exception& AError) override;
  int64_t GetBytesSent() override { return fBytesSent; }

  // The frame written so far.
  const TBytes& Frame() const { return fFrame; }
  // Appends ACount bytes to the frame and returns where they start, for the caller to
  // fill before anything else is written; refused like every write once closed.
  Byte* Extend(size_t ACount);

 private:
  void Put(const void* AData, size_t ACount);
  void PutByte(Byte AValue) { fFrame.push_back(AValue); }
  void WriteVariant(const Variant& AValue, Integer ADepth);

  TProcRef<TBytes> fSend;
  TBytes fFrame;
  bool fClosed = false;
  int64_t fBytesSent = 0;
};

// Reads the items of the frames that AReceive hands out, one frame per BeginRead.
class TNxWireReader : public TInterfaced<TInterfacedObject, INxTCPReader> {
 public:
  static constexpr Integer MaxVariantDepth = 32;

  explicit TNxWireReader(TFuncRef<TBytes> AReceive);
  // A reader whose first BeginRead takes AFrame; a second one has nothing to take.
  static TIntfPtr<TNxWireReader> OverFrame(TBytes AFrame);

  void BeginRead() override;
  void EndRead() override;
  void ReadException() override;
  Integer ReadInteger() override;
  String ReadString() override;
  double ReadFloat() override;
  void ReadBinary(void* ABuffer, Integer ACount) override;
  bool ReadBoolean() override;
  void ReadParameters(TNxParameters* AParams) override;
  TGUID ReadGuid() override;
  OleVariant ReadOleVariant() override;
  int64_t ReadInt64() override;
  void ReadEndTag() override;
  TBytes ReadBytes() override;
  int64_t GetBytesRecv() override { return fBytesRecv; }
  bool CanRead() override;

  // Bytes of the frame not read yet.
  size_t Remaining() const { return fFrame.size() - fPos; }
  // The next ACount bytes without reading them; nullptr when fewer remain or when the
  // exchange reports a failure. Skip then reads them.
  const Byte* PeekBytes(size_t ACount) const {
    if ((fStatusRead && fPos == 0) || ACount > Remaining()) return nullptr;
    return fFrame.data() + fPos;
  }
  void Skip(size_t ACount) { fPos += ACount; }

 private:
  void Take(void* AData, size_t ACount);
  Byte TakeByte();
  // A count read from the wire: not negative and, at AUnit bytes each, within the rest.
  size_t TakeCount(size_t AUnit);
  Variant ReadVariant(Integer ADepth);

  TFuncRef<TBytes> fReceive;
  TBytes fFrame;
  size_t fPos = 0;
  bool fStatusRead = false;
  int64_t fBytesRecv = 0;
};
