/*
 * Puts an upper limit on an in-memory stream and moves whole contents between byte arrays, files
 * and other streams. The static helpers work through a temporary stream, while the text loaders
 * collect the source bytes, convert them and write them into this stream.
 */
#include "nx/zud/streams/NRLMemoryStream.h"

#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/streams/iZUDStream.h"

#include <algorithm>

TNRLMemoryStream::TNRLMemoryStream(const TBytes& ABytes) {
  ZUDStream::WriteBytes(this, ABytes);
  // Writing leaves the position at the end, where a reader would find nothing.
  SetPosition(0);
}

Integer TNRLMemoryStream::Write(const void* Buffer, Integer Count) {
  if (fPosition < 0 || Count < 0) return 0;
  // Subtracting from the limit avoids an overflow in fPosition + Count. Ten bytes still fit at
  // position 2147483637, but not one further.
  if (fPosition > MaxSize - Count) return 0;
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

void TNRLMemoryStream::LoadFromFileAsUnicode(const String& AFileName, const TEncoding& ASourceEncoding) {
  TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamAsUnicode(&file, ASourceEncoding);
}

void TNRLMemoryStream::LoadFromStreamAsUnicode(TStream* AStream, const TEncoding& ASourceEncoding) {
  Int64 rest = AStream->Size() - AStream->Position();
  if (rest > MaxSize) throw EStreamError(u"Stream too large to be read as bytes");
  // A source positioned past its end gives a negative rest, which counts as nothing to read.
  TBytes bytes(size_t(std::max<Int64>(rest, 0)));
  AStream->ReadBuffer(bytes.data(), NativeInt(bytes.size()));
  // 1200 is the code page number of UTF-16LE.
  TEncodingPtr unicode = ZUDEncoding::NewEncoding(1200);
  // The bytes are converted in one piece, so no multi-byte character is split between two
  // conversions.
  ZUDStream::WriteBytes(this, ZUDEncoding::Convert(bytes, ASourceEncoding, *unicode));
}
