// The backend's transport writer and reader (INxTCPWriter, INxTCPReader) and the wire
// form of an optional value: a Boolean (true when a value follows), then the value
// written by the caller's item writer.
//
// Each Write... appends one item to the exchange being written; its Read... twin gives
// the same item back, in the same order. The byte encoding of the items, the framing of
// an exchange and the transport behind it belong to the implementation
// (base/lib/Core/iTCPComm).
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "platform/classes/Variants.h"

class TNxParameters;

class INxTCPWriter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B32AA3FE-73CF-4403-9FD0-FFDACD4045CE}");
  // Starts a new exchange (what was written before and not sent is dropped).
  virtual void BeginWrite() = 0;
  // Closes the exchange.
  virtual void EndWrite() = 0;
  // Hands the closed exchange to the transport.
  virtual void Send() = 0;
  virtual void WriteInteger(Integer AValue) = 0;
  virtual void WriteString(const String& AValue) = 0;
  virtual void WriteFloat(double AValue) = 0;
  // A block of ACount bytes; the reader asks for the same count.
  virtual void WriteBinary(const void* ABuffer, Integer ACount) = 0;
  virtual void WriteBoolean(bool AValue) = 0;
  // The whole tree (nil travels as no tree).
  virtual void WriteParameters(const TNxParameters* AParams) = 0;
  virtual void WriteGuid(const TGUID& AValue) = 0;
  virtual void WriteOleVariant(const OleVariant& AValue) = 0;
  virtual void WriteInt64(int64_t AValue) = 0;
  virtual void WriteBytes(const TBytes& AValue) = 0;
  // Replaces the exchange being written by the report of a failure, which the reader's
  // ReadException raises on the other side.
  virtual void HandleException(const Exception& AError) = 0;
  virtual int64_t GetBytesSent() = 0;
};

class INxTCPReader : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{48C734C0-97EF-453B-B36B-7846AAD2BEC7}");
  // Takes the next exchange from the transport.
  virtual void BeginRead() = 0;
  // Drops the rest of the exchange.
  virtual void EndRead() = 0;
  // Raises the failure that the exchange reports, if it reports one.
  virtual void ReadException() = 0;
  virtual Integer ReadInteger() = 0;
  virtual String ReadString() = 0;
  virtual double ReadFloat() = 0;
  virtual void ReadBinary(void* ABuffer, Integer ACount) = 0;
  virtual bool ReadBoolean() = 0;
  // Replaces the content of AParams by the tree read (no tree leaves it empty).
  virtual void ReadParameters(TNxParameters* AParams) = 0;
  virtual TGUID ReadGuid() = 0;
  virtual OleVariant ReadOleVariant() = 0;
  virtual int64_t ReadInt64() = 0;
  // The end of the exchange: raises unless everything was read.
  virtual void ReadEndTag() = 0;
  virtual TBytes ReadBytes() = 0;
  virtual int64_t GetBytesRecv() = 0;
  // True while the exchange holds unread items.
  virtual bool CanRead() = 0;
};

template <class T>
void WriteMaybe(const TIntfPtr<INxTCPWriter>& AWriter, const TMaybe<T>& AValue,
                const TProcRef<TIntfPtr<INxTCPWriter>, T>& AItemWriter) {
  AValue.Match(
      [&](const T& v) {
        AWriter->WriteBoolean(true);
        AItemWriter(AWriter, v);
      },
      [&] { AWriter->WriteBoolean(false); });
}

// Reads what WriteMaybe wrote: AReader->ReadBoolean(), then, when true, the value
// from AItemReader(AReader).
template <class T, class TReader, class F>
TMaybe<T> ReadMaybe(const TReader& AReader, F&& AItemReader) {
  if (AReader->ReadBoolean()) return Maybe::Just<T>(AItemReader(AReader));
  return Maybe::Nothing<T>();
}
