/*
 * Keeps a memory stream within MaxSize and carries bytes between arrays, streams and files.
 */
#include "nx/zud/NRLMemoryStream.h"

#include "nx/zud/iZUDStream.h"

TNRLMemoryStream::TNRLMemoryStream(const TBytes& ABytes) {
  ZUDStream::WriteBytes(this, ABytes);
  // Writing leaves the position at the end; reading has to start at the first byte.
  SetPosition(0);
}

Integer TNRLMemoryStream::Write(const void* Buffer, Integer Count) {
  if (fPosition < 0 || Count < 0) return 0;
  // The sum is widened to 64 bits so it cannot overflow. An oversized write is refused whole with
  // 0, whereas SetSize raises.
  if (static_cast<Int64>(fPosition) + Count > MaxSize) return 0;
  return TMemoryStream::Write(Buffer, Count);
}

void TNRLMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize > MaxSize) throw EStreamError(u"Memory stream size out of range");
  TMemoryStream::SetSize(NewSize);
}

TBytes TNRLMemoryStream::ToBytes() { return ZUDStream::ReadBytes(this); }

TBytes TNRLMemoryStream::LoadFileToBytes(const String& AFileName) {
  TNRLMemoryStream stream;
  stream.LoadFromFile(AFileName);
  return stream.ToBytes();
}

void TNRLMemoryStream::SaveBytesToFile(const String& AFileName, const TBytes& ABytes) {
  TNRLMemoryStream stream(ABytes);
  stream.SaveToFile(AFileName);
}
