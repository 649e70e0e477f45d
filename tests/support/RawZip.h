// Zip archives put together byte by byte, for tests that need what no zip writer makes:
// headers that disagree, data descriptors, folder attributes, names as Windows tools store
// them, compressed data that yields more or less than it declares.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nx_test {

struct TRawZipEntry {
  std::string Name;
  uint16_t Method = 0;  // 0 stored, 8 deflate, 12 bzip2, 97 WavPack
  std::string Data;     // the entry's bytes as they stand in the archive
  // What the central directory tells.
  uint32_t Crc = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t Flags = 0;  // both headers
  uint32_t ExternalAttributes = 0;
  std::string CentralExtra;
  // The local header's own values, where they are not the central directory's.
  std::optional<uint16_t> LocalMethod;
  std::optional<uint32_t> LocalCrc, LocalCompressedSize, LocalUncompressedSize;
  std::string LocalExtra;
  // The bytes right after the data (a data descriptor).
  std::string Descriptor;
};

inline uint32_t Crc32Of(const std::string& aBytes) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(aBytes.data()), uInt(aBytes.size())));
}

// Raw deflate data (no zlib header), as zip entries hold it.
inline std::string RawDeflate(const std::string& aText) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, uLong(aText.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aText.data()));
  zs.avail_in = uInt(aText.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// An entry whose two headers agree: its data as stored, the CRC of the text it stands
// for and the text's size as the uncompressed size.
inline TRawZipEntry RawEntry(const std::string& aName, uint16_t aMethod, const std::string& aData, uint32_t aCrc,
                             uint32_t aUncompressedSize) {
  TRawZipEntry e;
  e.Name = aName;
  e.Method = aMethod;
  e.Data = aData;
  e.Crc = aCrc;
  e.CompressedSize = uint32_t(aData.size());
  e.UncompressedSize = aUncompressedSize;
  return e;
}

// A data descriptor: its signature when asked, the CRC and the sizes (8 bytes each in
// the zip64 form).
inline std::string DataDescriptor(uint32_t aCrc, uint64_t aCompressedSize, uint64_t aUncompressedSize,
                                  bool aSignature = true, bool aZip64 = false) {
  std::string d;
  auto put = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) d += char((v >> (8 * i)) & 0xFF);
  };
  if (aSignature) put(0x08074b50, 4);
  put(aCrc, 4);
  put(aCompressedSize, aZip64 ? 8 : 4);
  put(aUncompressedSize, aZip64 ? 8 : 4);
  return d;
}

inline std::string RawZipOf(const std::vector<TRawZipEntry>& aEntries) {
  std::string out, cd;
  auto p16 = [](std::string& o, uint16_t v) { o += char(v & 0xFF), o += char(v >> 8); };
  auto p32 = [&](std::string& o, uint32_t v) { p16(o, uint16_t(v)), p16(o, uint16_t(v >> 16)); };
  for (const TRawZipEntry& e : aEntries) {
    const uint32_t offset = uint32_t(out.size());
    p32(out, 0x04034b50);
    p16(out, 20), p16(out, e.Flags), p16(out, e.LocalMethod.value_or(e.Method)), p16(out, 0), p16(out, 0x5421);
    p32(out, e.LocalCrc.value_or(e.Crc));
    p32(out, e.LocalCompressedSize.value_or(e.CompressedSize));
    p32(out, e.LocalUncompressedSize.value_or(e.UncompressedSize));
    p16(out, uint16_t(e.Name.size())), p16(out, uint16_t(e.LocalExtra.size()));
    out += e.Name + e.LocalExtra + e.Data + e.Descriptor;
    p32(cd, 0x02014b50);
    p16(cd, 20), p16(cd, 20), p16(cd, e.Flags), p16(cd, e.Method), p16(cd, 0), p16(cd, 0x5421);
    p32(cd, e.Crc), p32(cd, e.CompressedSize), p32(cd, e.UncompressedSize);
    p16(cd, uint16_t(e.Name.size())), p16(cd, uint16_t(e.CentralExtra.size())), p16(cd, 0), p16(cd, 0), p16(cd, 0);
    p32(cd, e.ExternalAttributes), p32(cd, offset);
    cd += e.Name + e.CentralExtra;
  }
  const uint32_t cdOffset = uint32_t(out.size());
  out += cd;
  p32(out, 0x06054b50);
  p16(out, 0), p16(out, 0), p16(out, uint16_t(aEntries.size())), p16(out, uint16_t(aEntries.size()));
  p32(out, uint32_t(cd.size())), p32(out, cdOffset), p16(out, 0);
  return out;
}

}  // namespace nx_test
