/*
 * Copies, compares and converts stream content, and stores strings with a length in front. The
 * three copy methods share one block loop and differ in the read and write functions they hand to
 * it. Whole-stream reading goes through ReadBytes, which puts the position back, and the text and
 * encoding methods build on that. The TStreamHelper methods work from the current position
 * instead, so strings must be read in the order and form in which they were written.
 */
#include "nx/zud/streams/iZUDStream.h"

#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/text/iZUDTypeCast.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr Integer kFirstBlock = 256;
constexpr Integer kLastBlock = 65536;

// The block loop of the copy helpers. Read(buffer, n) returns the bytes it delivered;
// Write(buffer, r) takes them all or raises.
template <class ReadFn, class WriteFn>
Int64 CopyBlocks(ReadFn&& Read, WriteFn&& Write, Int64 ACount) {
  // Blocks grow fourfold from 256 to 65536 bytes, so short copies stay cheap and long ones need
  // few calls. For a count of 1000 the first block takes 256, the next size of 1024 is cut to the
  // remaining 744, and the second read completes the copy.
  Integer blockSize = kFirstBlock;
  TBytes block(size_t(blockSize), 0);
  Int64 total = 0;
  for (;;) {
    // A count of 0 or less means no limit: full blocks are asked for until the source runs out.
    Integer n = (ACount > 0 && ACount < blockSize) ? static_cast<Integer>(ACount) : blockSize;
    Integer r = Read(block.data(), n);
    if (r > 0) Write(block.data(), r);
    total += r;
    if (ACount > 0) {
      // Leaving here keeps ACount from reaching 0, which the loop would take as "no limit".
      if (ACount == r) break;
      ACount -= r;
    }
    // A read shorter than the block is taken as the end of the source.
    if (r < blockSize) break;
    // No growth when the rest already fits into the present block: with a count of 300, the last
    // 44 bytes use the 256-byte one.
    if ((ACount > 0 && ACount < blockSize) || blockSize >= kLastBlock) continue;
    blockSize *= 4;
    if (ACount > 0 && ACount < blockSize) blockSize = static_cast<Integer>(ACount);
    block.resize(size_t(blockSize));
  }
  return total;
}

void PutInt32(TStream& AStream, Integer AValue) {
  // Shifting fixes the order as lowest byte first, whatever the byte order of the machine.
  uint8_t b[4] = {uint8_t(AValue), uint8_t(AValue >> 8), uint8_t(AValue >> 16), uint8_t(AValue >> 24)};
  AStream.WriteBuffer(b, 4);
}

Integer GetInt32(TStream& AStream) {
  uint8_t b[4];
  AStream.ReadBuffer(b, 4);
  // Each byte is widened to unsigned before the shift, so a high byte of 0x80 or more does not
  // shift into the sign of an int.
  return static_cast<Integer>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

Integer CheckedCount(size_t n) {
  // The stored count is a signed 32-bit number, and a larger size would come back as a different
  // or negative one.
  if (n > 0x7FFFFFFF) throw EWriteError(u"String too long for the stream");
  return static_cast<Integer>(n);
}

// ACount bytes read in pieces, so a corrupt count cannot ask for a huge block at once.
std::string ReadCountedBytes(TStream& AStream, Integer ACount) {
  constexpr Integer piece = 1 << 16;
  std::string bytes;
  while (Integer(bytes.size()) < ACount) {
    // A count of 100000 is read as 65536 and then 34464 bytes. When the stream ends early,
    // ReadBuffer raises before the later pieces are allocated.
    Integer n = std::min<Integer>(piece, ACount - Integer(bytes.size()));
    size_t at = bytes.size();
    bytes.resize(at + size_t(n));
    AStream.ReadBuffer(bytes.data() + at, n);
  }
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZUDStream

bool ZUDStream::Equal(TStream* AStream1, TStream* AStream2, Integer ABlockSize) {
  NX_ASSERT(AStream1 != nullptr && AStream2 != nullptr, u"ZUDStream.Equal: no stream");
  if (AStream1->Size() != AStream2->Size()) return false;
  if (ABlockSize <= 0) ABlockSize = 4096;
  TBytes block1(static_cast<size_t>(ABlockSize)), block2(static_cast<size_t>(ABlockSize));
  // Comparison covers the whole streams from their start, and unlike ReadBytes it does not put the
  // positions back.
  AStream1->SetPosition(0);
  AStream2->SetPosition(0);
  const Int64 size = AStream1->Size();
  while (AStream1->Position() < size) {
    Integer n1 = AStream1->Read(block1.data(), ABlockSize);
    Integer n2 = AStream2->Read(block2.data(), ABlockSize);
    // The test for n1 <= 0 prevents an endless loop when a read delivers nothing before the
    // reported size is reached.
    if (n1 <= 0 || n2 < n1 || std::memcmp(block1.data(), block2.data(), size_t(n1)) != 0) return false;
  }
  return true;
}

Int64 ZUDStream::Copy(TStream* ASource, TStream* ADestination, Int64 ACount) {
  NX_ASSERT(ASource != nullptr && ADestination != nullptr, u"ZUDStream.Copy: no stream");
  // Copying starts at the current positions of both streams, and both are left after the bytes
  // moved.
  return CopyBlocks([&](uint8_t* b, Integer n) { return ASource->Read(b, n); },
                    [&](const uint8_t* b, Integer n) { ADestination->WriteBuffer(b, n); }, ACount);
}

Int64 ZUDStream::CopyFromReader(TReader& ASource, TStream* ADestination, Int64 ACount) {
  NX_ASSERT(ADestination != nullptr, u"ZUDStream.CopyFromReader: no stream");
  // A reader does not report how much it delivered, so the block loop could not notice the end.
  // Without a positive count it must not be started.
  if (ACount <= 0) return 0;
  return CopyBlocks(
      [&](uint8_t* b, Integer n) {
        ASource.Read(b, n);
        return n;
      },
      [&](const uint8_t* b, Integer n) { ADestination->WriteBuffer(b, n); }, ACount);
}

Int64 ZUDStream::CopyToWriter(TStream* ASource, TWriter& ADestination, Int64 ACount) {
  NX_ASSERT(ASource != nullptr, u"ZUDStream.CopyToWriter: no stream");
  return CopyBlocks([&](uint8_t* b, Integer n) { return ASource->Read(b, n); },
                    [&](const uint8_t* b, Integer n) { ADestination.Write(b, n); }, ACount);
}

TBytes ZUDStream::ReadBytes(TStream* AStream, Int64 APosition, Integer ACount, bool AReadBuffer) {
  NX_ASSERT(AStream != nullptr, u"ZUDStream.ReadBytes: no stream");
  TBytes result(size_t(std::max<Integer>(ACount, 0)));
  if (ACount <= 0) return result;
  const Int64 saved = AStream->Position();
  try {
    AStream->SetPosition(APosition);
    // With AReadBuffer the caller gets exactly ACount bytes or an exception; without it, the array
    // is cut to what was there.
    if (AReadBuffer) {
      AStream->ReadBuffer(result.data(), ACount);
    } else {
      Integer n = AStream->Read(result.data(), ACount);
      result.resize(size_t(std::max<Integer>(n, 0)));
    }
  } catch (...) {
    // The position is put back on failure too, so a failed read does not move the caller's stream.
    AStream->SetPosition(saved);
    throw;
  }
  AStream->SetPosition(saved);
  return result;
}

TBytes ZUDStream::ReadBytes(TStream* AStream) {
  NX_ASSERT(AStream != nullptr, u"ZUDStream.ReadBytes: no stream");
  Int64 size = AStream->Size();
  // Checked before the cast below, which would otherwise cut the size to 32 bits.
  if (size > 0x7FFFFFFF) throw EStreamError(u"Stream too large to be read as bytes");
  return ReadBytes(AStream, 0, static_cast<Integer>(size), true);
}

void ZUDStream::WriteBytes(TStream* AStream, const TBytes& ABuffer) {
  NX_ASSERT(AStream != nullptr, u"ZUDStream.WriteBytes: no stream");
  if (!ABuffer.empty()) AStream->WriteBuffer(ABuffer.data(), NativeInt(ABuffer.size()));
}

String ZUDStream::ReadString(TStream* AStream, Integer ACodePage) {
  // Reads the whole stream whatever its position, whereas WriteString writes at the current one.
  TBytes bytes = ReadBytes(AStream);
  return ZUDEncoding::NewEncoding(ACodePage)->GetString(bytes);
}

void ZUDStream::WriteString(TStream* AStream, StringView AString, Integer ACodePage) {
  WriteBytes(AStream, ZUDEncoding::NewEncoding(ACodePage)->GetBytes(AString));
}

void ZUDStream::ConvertEncoding(TStream* AStream, Integer ASourceCP, Integer ADestinationCP) {
  // The conversion is finished in memory before the stream is emptied, so an exception while
  // reading or converting leaves the content as it was.
  TBytes converted = ZUDEncoding::Convert(ReadBytes(AStream), ASourceCP, ADestinationCP);
  AStream->SetSize(0);
  WriteBytes(AStream, converted);
}

bool ZUDStream::ContainsUTF16(TStream* AStream, bool& ALittleEndian) {
  NX_ASSERT(AStream != nullptr, u"ZUDStream.ContainsUTF16: no stream");
  // Only the byte order mark is looked at, and ReadBytes keeps the position. Without a mark
  // ALittleEndian stays unchanged, so it has a meaning only when the result is true.
  TBytes head = AStream->Size() >= 2 ? ReadBytes(AStream, 0, 2, false) : TBytes();
  if (head.size() < 2) return false;
  if (head[0] == 0xFF && head[1] == 0xFE) {
    ALittleEndian = true;
    return true;
  }
  if (head[0] == 0xFE && head[1] == 0xFF) {
    ALittleEndian = false;
    return true;
  }
  return false;
}

bool ZUDStream::ContainsUTF16(TStream* AStream) {
  bool littleEndian = false;
  return ContainsUTF16(AStream, littleEndian);
}

// ---------------------------------------------------------------------------
// TStreamHelper

void TStreamHelper::WriteString(TStream& AStream, StringView AText) {
  // The count is in 16-bit units, not bytes: "ab" is stored as 2 0 0 0 and then 61 00 62 00 in
  // hexadecimal. A character outside the basic plane counts as two.
  PutInt32(AStream, CheckedCount(AText.size()));
  std::string bytes(AText.size() * 2, '\0');
  for (size_t i = 0; i < AText.size(); ++i) {
    bytes[2 * i] = char(AText[i] & 0xFF);
    bytes[2 * i + 1] = char(AText[i] >> 8);
  }
  AStream.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
}

String TStreamHelper::ReadString(TStream& AStream) {
  Integer count = GetInt32(AStream);
  if (count <= 0) return String();
  // The limit keeps count * 2 within a signed 32-bit integer.
  if (count > 0x3FFFFFFF) throw EReadError(u"Stream read error");
  std::string bytes = ReadCountedBytes(AStream, count * 2);
  String result(size_t(count), u'\0');
  for (Integer i = 0; i < count; ++i)
    result[size_t(i)] = char16_t(uint8_t(bytes[2 * size_t(i)]) | uint8_t(bytes[2 * size_t(i) + 1]) << 8);
  return result;
}

void TStreamHelper::WriteUTF8String(TStream& AStream, StringView AText) {
  WriteUTF8String(AStream, ZUDTypeCast::StringToUTF8String(AText));
}

void TStreamHelper::WriteUTF8String(TStream& AStream, const UTF8String& AText) {
  // Here the count is in bytes of UTF-8, so this form cannot be read back with ReadString.
  PutInt32(AStream, CheckedCount(AText.size()));
  AStream.WriteBuffer(AText.data(), NativeInt(AText.size()));
}

String TStreamHelper::ReadUTF8String(TStream& AStream) {
  UTF8String bytes;
  ReadUTF8String(AStream, bytes);
  return ZUDTypeCast::UTF8StringToString(bytes);
}

void TStreamHelper::ReadUTF8String(TStream& AStream, UTF8String& AText) {
  Integer count = GetInt32(AStream);
  // A zero or negative count gives an empty string, and nothing is read beyond the count itself.
  AText = count <= 0 ? UTF8String() : ReadCountedBytes(AStream, count);
}
