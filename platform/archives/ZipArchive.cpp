/*
 * Reads, extracts, extends and rewrites zip archives that are held whole in memory. The
 * constructors do not read the directory; Load does, filling fItems from the central directory.
 * The extract methods pass one item to Decompress, which checks the local header, decrypts, and
 * sends the unpacked pieces through a TEntryOutput to a sink that fills a byte array, a file or a
 * comparison. AddFromBytes packs data into a new item at once, and Save builds the archive anew
 * from old and new items. Old items refer to fData by offset, so fItems and fData must change
 * together.
 */
#include "platform/archives/ZipArchive.h"

#include <bzlib.h>
#include <wavpack/wavpack.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"
#include "platform/text/CodePages.h"
#include "platform/runtime/DateUtils.h"
#include "platform/text/Masks.h"

namespace fs = std::filesystem;

namespace {

// The record signatures as little-endian numbers: 0x06054b50 stands in the file as the bytes 50 4B
// 05 06.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr uint32_t kDescriptorSig = 0x08074b50;

fs::path ToPath(const String& s) { return fs::path(StringToUtf8(s)); }

[[noreturn]] void Damaged(const String& what) { throw EZipArchiveError(u"Damaged zip archive: " + what); }

// Reads little-endian fields one after another and raises through Damaged when one would pass the
// end. The block is held by reference and must outlive the reader. A start position past the end
// is allowed; Has then answers false.
struct TZipFieldReader {
  const TBytes& b;
  size_t pos;
  // The first test keeps the subtraction from wrapping: with 10 bytes and pos 12, 10 - 12 would be
  // a huge number.
  bool Has(size_t n) const { return pos <= b.size() && b.size() - pos >= n; }
  uint16_t U16() {
    if (!Has(2)) Damaged(u"unexpected end");
    uint16_t v = uint16_t(b[pos] | b[pos + 1] << 8);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    // Read in a statement of its own, because the order in which the two operands of | are
    // evaluated is not fixed.
    uint32_t lo = U16();
    return lo | uint32_t(U16()) << 16;
  }
  uint64_t U64() {
    uint64_t lo = U32();
    return lo | uint64_t(U32()) << 32;
  }
  // The view points into the block, so it holds only while the block is alive and unchanged.
  std::string_view Bytes(size_t n) {
    if (!Has(n)) Damaged(u"unexpected end");
    std::string_view v(reinterpret_cast<const char*>(b.data() + pos), n);
    pos += n;
    return v;
  }
};

void Put16(TBytes& o, uint16_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(TBytes& o, uint32_t v) {
  Put16(o, uint16_t(v));
  Put16(o, uint16_t(v >> 16));
}
void PutBytes(TBytes& o, std::string_view s) { o.insert(o.end(), s.begin(), s.end()); }

// Traditional PKWARE encryption.
struct TZipCrypto {
  // Start values fixed by the format; the constructor then mixes in the password. The keys change
  // with each byte, so every entry needs a new object.
  uint32_t k0 = 305419896, k1 = 591751049, k2 = 878082192;
  explicit TZipCrypto(const std::string& password) {
    for (unsigned char c : password) Update(c);
  }
  static uint32_t Crc(uint32_t crc, uint8_t b) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  }
  // The order matters: k1 uses the new k0, and k2 the top byte of the new k1.
  void Update(uint8_t c) {
    k0 = Crc(k0, c);
    k1 = (k1 + (k0 & 0xFF)) * 134775813 + 1;
    k2 = Crc(k2, uint8_t(k1 >> 24));
  }
  // Gives the next key stream byte without changing the keys, so Decrypt and Encrypt call Update
  // after it.
  uint8_t Stream() const {
    uint16_t t = uint16_t(k2 | 2);
    return uint8_t((uint32_t(t) * uint32_t(t ^ 1)) >> 8);
  }
  // The keys advance with the plain byte in both directions. Here it is known only after the XOR;
  // in Encrypt it is the input.
  uint8_t Decrypt(uint8_t c) {
    uint8_t p = c ^ Stream();
    Update(p);
    return p;
  }
  uint8_t Encrypt(uint8_t p) {
    uint8_t c = p ^ Stream();
    Update(p);
    return c;
  }
};

// Encrypting and decrypting both take the password's bytes from here, so the same text gives the
// same keys.
std::string PasswordBytes(const String& password) { return StringToCodePage(password, CP_ACP); }

// Where the decompressors put what an entry yields: a piece at a time into a buffer of its
// own, handed on to the entry's sink (bytes in memory, or a file) as each piece is filled.
// The sink gets only what the data really yields, never what the directory declares (a
// small archive cannot make us reserve memory or disk for a size it declares), and the
// output stops one byte past the declared size: longer data is damage. The CRC is taken on
// the way.
class TEntryOutput {
 public:
  using TSink = std::function<void(const uint8_t*, size_t)>;
  // For a declared size of 10 the limit is 11. After 10 bytes Room is still 1, which gives a
  // decoder space to reach its end mark, and an 11th byte makes Overlong true. The test keeps the
  // + 1 from wrapping to 0.
  TEntryOutput(const TSink& aSink, uint64_t aExpected)
      : fSink(aSink), fLimit(aExpected < UINT64_MAX ? aExpected + 1 : UINT64_MAX) {}
  // Room for the next piece; 0 once the output is past the declared size.
  size_t Room() const { return static_cast<size_t>(std::min<uint64_t>(kPiece, fLimit - fCount)); }
  uint8_t* Piece() { return fBuffer.data(); }
  // Hands on what the last piece received.
  void Took(size_t aCount) { Put(fBuffer.data(), aCount); }
  // Hands on bytes that are already whole elsewhere (cut at the declared size's end).
  void Put(const uint8_t* aData, size_t aCount) {
    // Cutting here keeps fCount from passing fLimit, which the subtractions here and in Room rely
    // on.
    const size_t kept = static_cast<size_t>(std::min<uint64_t>(aCount, fLimit - fCount));
    if (kept == 0) return;
    fCrc = crc32_z(fCrc, aData, kept);
    fCount += kept;
    fSink(aData, kept);
  }
  bool Overlong() const { return fCount >= fLimit; }
  uint64_t Count() const { return fCount; }
  uint32_t Crc() const { return static_cast<uint32_t>(fCrc); }

 private:
  static constexpr size_t kPiece = 256 * 1024;
  // Held by reference, so the sink must outlive this object; in Decompress it is the caller's
  // parameter.
  const TSink& fSink;
  uint64_t fLimit;
  uint64_t fCount = 0;
  uLong fCrc = crc32_z(0, nullptr, 0);
  std::vector<uint8_t> fBuffer = std::vector<uint8_t>(kPiece);
};

// Unpacks raw deflate data; the negative window bits mean no zlib header or check value. Success
// needs the end mark and exactly the declared number of bytes, otherwise reason names the check
// that failed. The sink already has the earlier pieces by then, so the result decides whether they
// may be kept.
bool Inflate(const uint8_t* src, size_t n, uint64_t expected, TEntryOutput& output, String& reason) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
    reason = u"inflate init";
    return false;
  }
  size_t fed = 0;
  int rc = Z_OK;
  while (rc == Z_OK && !output.Overlong()) {
    if (zs.avail_in == 0 && fed < n) {
      // avail_in is a 32-bit count, so larger data is fed in several pieces.
      const size_t piece = std::min<size_t>(n - fed, UINT32_MAX);
      zs.next_in = const_cast<Bytef*>(src + fed);
      zs.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    const size_t room = output.Room();
    zs.next_out = output.Piece();
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    output.Took(room - zs.avail_out);
    // No progress with all data given: the stream ends before its end.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == n) break;
    // Z_BUF_ERROR only says that this call could not go on. It is not fatal in zlib, so the loop
    // tries again with new room or input.
    if (rc == Z_BUF_ERROR) rc = Z_OK;
  }
  inflateEnd(&zs);
  // Tested before the end mark: output stopped by the limit may not have reached the mark and
  // would otherwise be reported as damaged.
  if (output.Overlong()) {
    reason = u"more data than declared";
    return false;
  }
  if (rc != Z_STREAM_END) {
    reason = u"damaged deflate data";
    return false;
  }
  if (output.Count() != expected) {
    reason = u"size mismatch";
    return false;
  }
  return true;
}

// Feeds and checks as Inflate does. libbz2 answers BZ_OK even when a call could do nothing, so a
// truncated stream is recognised by a round that had no input and gave no output.
bool Bunzip(const uint8_t* src, size_t n, uint64_t expected, TEntryOutput& output, String& reason) {
  bz_stream bz{};
  if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) {
    reason = u"bzip2 init";
    return false;
  }
  size_t fed = 0;
  int rc = BZ_OK;
  while (rc == BZ_OK && !output.Overlong()) {
    if (bz.avail_in == 0 && fed < n) {
      const size_t piece = std::min<size_t>(n - fed, UINT32_MAX);
      bz.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(src + fed));
      bz.avail_in = static_cast<unsigned int>(piece);
      fed += piece;
    }
    const size_t room = output.Room();
    bz.next_out = reinterpret_cast<char*>(output.Piece());
    bz.avail_out = static_cast<unsigned int>(room);
    // Noted before the call, which lowers avail_in.
    const unsigned int given = bz.avail_in;
    rc = BZ2_bzDecompress(&bz);
    const size_t took = room - bz.avail_out;
    output.Took(took);
    // No progress with all data given: the stream ends before its end.
    if (rc == BZ_OK && took == 0 && given == 0 && fed == n) break;
  }
  BZ2_bzDecompressEnd(&bz);
  if (output.Overlong()) {
    reason = u"more data than declared";
    return false;
  }
  if (rc != BZ_STREAM_END || output.Count() != expected) {
    reason = rc == BZ_STREAM_END ? u"size mismatch" : u"damaged bzip2 data";
    return false;
  }
  return true;
}

// WavPack entries hold a compressed WAV file; the output is that file again:
// its RIFF header, the samples and whatever trailed them.
struct TMemReader {
  const uint8_t* data;
  int64_t size;
  int64_t pos = 0;
  // The one byte given back through WvPushBack, or -1 for none; it is read before the data at pos.
  int pushed = -1;
};

// Serves the pushed-back byte first, then the memory. Fewer bytes than asked for, down to 0, mean
// the data end here.
int32_t WvRead(void* id, void* data, int32_t bcount) {
  auto* r = static_cast<TMemReader*>(id);
  int32_t done = 0;
  auto* out = static_cast<uint8_t*>(data);
  if (bcount > 0 && r->pushed >= 0) {
    out[done++] = uint8_t(r->pushed);
    r->pushed = -1;
  }
  int64_t n = std::min<int64_t>(bcount - done, r->size - r->pos);
  if (n > 0) {
    std::memcpy(out + done, r->data + r->pos, static_cast<size_t>(n));
    r->pos += n;
    done += static_cast<int32_t>(n);
  }
  return done;
}
int64_t WvGetPos(void* id) {
  auto* r = static_cast<TMemReader*>(id);
  // A pushed-back byte counts as unread: after reading 5 bytes and giving one back, the position
  // is 4.
  return r->pushed >= 0 ? r->pos - 1 : r->pos;
}
int WvSetPosAbs(void* id, int64_t pos) {
  auto* r = static_cast<TMemReader*>(id);
  if (pos < 0 || pos > r->size) return -1;
  r->pos = pos;
  r->pushed = -1;
  return 0;
}
// Takes the modes of fseek. The current position allows for a pushed-back byte, which WvSetPosAbs
// then drops; a target outside the data gives -1 and changes nothing.
int WvSetPosRel(void* id, int64_t delta, int mode) {
  auto* r = static_cast<TMemReader*>(id);
  int64_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? WvGetPos(id) : r->size;
  return WvSetPosAbs(id, base + delta);
}
int WvPushBack(void* id, int c) {
  auto* r = static_cast<TMemReader*>(id);
  r->pushed = c;
  return c;
}
int64_t WvLength(void* id) { return static_cast<TMemReader*>(id)->size; }
int WvCanSeek(void*) { return 1; }

// Puts out the three parts of the WAV file in order: the header that OPEN_WRAPPER makes the
// library keep, the samples, and the trailing chunks. The declared size and the CRC cover all
// three.
bool UnWavPack(const uint8_t* src, size_t n, uint64_t expected, TEntryOutput& output, String& reason) {
  WavpackStreamReader64 reader{};
  reader.read_bytes = WvRead;
  reader.get_pos = WvGetPos;
  reader.set_pos_abs = WvSetPosAbs;
  reader.set_pos_rel = WvSetPosRel;
  reader.push_back_byte = WvPushBack;
  reader.get_length = WvLength;
  reader.can_seek = WvCanSeek;
  TMemReader mem{src, static_cast<int64_t>(n)};
  char error[80] = {0};
  WavpackContext* wpc = WavpackOpenFileInputEx64(&reader, &mem, nullptr, error, OPEN_WRAPPER, 0);
  if (!wpc) {
    reason = u"damaged WavPack data";
    return false;
  }
  auto take = [&](const uint8_t* p, size_t len) {
    output.Put(p, len);
    return !output.Overlong();
  };
  bool ok = take(WavpackGetWrapperData(wpc), WavpackGetWrapperBytes(wpc));
  // Without this the header would still be in the wrapper and go out again with the trailing
  // chunks.
  WavpackFreeWrapper(wpc);
  int channels = WavpackGetNumChannels(wpc);
  int bps = WavpackGetBytesPerSample(wpc);
  // The library counts samples per channel and interleaves the channels: 4096 stereo samples fill
  // 8192 values.
  std::vector<int32_t> buf(4096 * static_cast<size_t>(channels));
  TBytes chunk;
  while (ok) {
    uint32_t got = WavpackUnpackSamples(wpc, buf.data(), 4096);
    if (got == 0) break;
    chunk.clear();
    chunk.reserve(size_t(got) * channels * bps);
    for (size_t i = 0; i < size_t(got) * channels; ++i) {
      int32_t s = buf[i];
      // WAV stores 8-bit samples unsigned while WavPack gives them signed: -128 becomes 0 and 127
      // becomes 255.
      if (bps == 1) s += 128;
      // Low byte first, as WAV wants it: the two-byte sample 0x1234 goes out as 34 12.
      for (int k = 0; k < bps; ++k) chunk.push_back(uint8_t(s >> (8 * k)));
    }
    ok = take(chunk.data(), chunk.size());
  }
  if (ok && WavpackGetNumErrors(wpc) > 0) {
    ok = false;
    reason = u"damaged WavPack data";
  }
  // A trailing wrapper (chunks after the samples) is available after the last block.
  if (ok) ok = take(WavpackGetWrapperData(wpc), WavpackGetWrapperBytes(wpc));
  WavpackCloseFile(wpc);
  // When take answers false it sets no reason; its one cause is output past the declared size.
  if (!ok && reason.empty()) reason = u"more data than declared";
  if (ok && output.Count() != expected) {
    reason = u"size mismatch";
    ok = false;
  }
  return ok;
}

// Packs the block in a single call to raw deflate. deflateBound gives a size that one Z_FINISH
// call fits into, so any result but Z_STREAM_END is a failure and not a request for more room.
TBytes Deflate(const TBytes& in) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  TBytes out(deflateBound(&zs, static_cast<uLong>(in.size())) + 16);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  size_t n = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw EZipArchiveError(u"Compression failed");
  out.resize(n);
  return out;
}

// Judges the text alone and treats both slashes as separators. It refuses an empty or absolute
// name, a drive such as c:, a NUL, and a part that is exactly two dots: a/..\b is refused, a..b is
// not.
bool HasUnsafeParts(const String& name) {
  if (name.empty() || name[0] == u'/' || name[0] == u'\\') return true;
  // A NUL would end the name the file system sees.
  if (name.find(u'\0') != String::npos) return true;
  if (name.size() >= 2 && name[1] == u':') return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"/\\", start);
    if (end == String::npos) end = name.size();
    if (name.compare(start, end - start, u"..") == 0) return true;
    // After the last part end is the name's size, so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return false;
}

// Whether the target names something below the base folder (by the names alone).
bool IsInsideFolder(const fs::path& base, const fs::path& target) {
  // With base out and target out/a/../../x the normal form is x and the relative path ../x, so its
  // first part shows that it leaves the base. The base itself gives a single dot and is refused
  // too.
  const fs::path relative = target.lexically_normal().lexically_relative(base.lexically_normal());
  if (relative.empty() || relative.is_absolute() || relative == ".") return false;
  return *relative.begin() != "..";
}

// The name with the platform's path delimiter: a backslash separates folders as a slash does.
String WithSlashes(String name) {
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

// Whether the two paths name one file (the same file through another spelling or a link
// counts); false when either cannot be looked at.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// The file written completely or not at all; a failure raises EZipArchiveError with the
// system's reason.
void WriteFileBytes(const fs::path& path, const TBytes& data) {
  try {
    WriteFileAtomically(Utf8ToString(path.string()), data);
  } catch (const EFCreateError& e) {
    throw EZipArchiveError(e.Message());
  } catch (const EWriteError& e) {
    throw EZipArchiveError(e.Message());
  }
}

// The zip64 extra field's values for the fields of a header that hold the marker
// 0xFFFFFFFF, in the field order of the format (uncompressed size, compressed size, local
// header offset); a field whose value is missing keeps the marker.
void ReadZip64Extra(std::string_view extra, uint64_t* usize, uint64_t* csize, uint64_t* offset) {
  TBytes ex(extra.begin(), extra.end());
  TZipFieldReader x{ex, 0};
  // The extra data is a row of blocks, each with a two-byte id, a two-byte length and that many
  // bytes. A block that claims more than is left ends the walk.
  while (x.Has(4)) {
    uint16_t id = x.U16(), len = x.U16();
    if (!x.Has(len)) break;
    size_t next = x.pos + len;
    if (id == 0x0001) {
      // Values are present only for fields that hold the marker, so a field without it must not
      // use up 8 bytes: if only the compressed size is marked, the first value belongs to it. A
      // null pointer leaves its field out, as for local headers, which have no offset.
      for (uint64_t* field : {usize, csize, offset})
        if (field && *field == 0xFFFFFFFF && x.pos + 8 <= next) *field = x.U64();
    }
    // Goes by the block's stated length, so unread values and blocks with other ids are passed
    // over.
    x.pos = next;
  }
}

// Whether the data descriptor at the position tells the central directory's CRC and
// sizes. Writers differ in its form: with or without its signature, with 4-byte sizes or
// (zip64) 8-byte ones; any form that agrees will do, none agreeing is a disagreement.
bool DescriptorAgrees(const TBytes& data, size_t at, const TZipItem& item) {
  for (bool signature : {true, false}) {
    for (bool wide : {false, true}) {
      TZipFieldReader r{data, at};
      // The CRC and two sizes take 12 or 20 bytes, with the signature 16 or 24; a form that does
      // not fit before the end of the data is passed over.
      if (!r.Has((signature ? 4 : 0) + 4 + (wide ? 16 : 8))) continue;
      if (signature && r.U32() != kDescriptorSig) continue;
      const uint32_t crc = r.U32();
      const uint64_t csize = wide ? r.U64() : r.U32();
      const uint64_t usize = wide ? r.U64() : r.U32();
      if (crc == item.Crc32 && csize == item.CompressedSize && usize == item.UncompressedSize) return true;
    }
  }
  return false;
}

}  // namespace

// The date goes into the high 16 bits and the time into the low 16, with seconds halved, so an odd
// second is lost. For 15 March 2024, 10:30:20, the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the
// time 10 << 11 | 30 << 5 | 10 = 0x53CA.
uint32_t TZipArchive::DateTimeToDos(TDateTime dt) {
  Word y, m, d, hh, mm, ss, ms;
  DecodeDateTime(dt, y, m, d, hh, mm, ss, ms);
  if (y < 1980) return 1u << 21 | 1u << 16;  // the earliest DOS date, 1 January 1980
  // The year has seven bits, enough for 1980 + 127.
  if (y > 2107) y = 2107;
  uint32_t date = uint32_t((y - 1980) << 9 | m << 5 | d);
  uint32_t time = uint32_t(hh << 11 | mm << 5 | ss / 2);
  return date << 16 | time;
}

// A month or day of 0 is taken as 1. When the whole value is refused, for example for hour 31, the
// date is tried again with midnight.
TDateTime TZipArchive::DosToDateTime(uint32_t dos) {
  uint32_t date = dos >> 16, time = dos & 0xFFFF;
  Word d = Word(date & 31), m = Word((date >> 5) & 15), y = Word((date >> 9) + 1980);
  TDateTime result;
  if (!TryEncodeDateTime(y, m ? m : 1, d ? d : 1, Word(time >> 11), Word((time >> 5) & 63), Word((time & 31) * 2), 0,
                         result))
    TryEncodeDateTime(y, m ? m : 1, d ? d : 1, 0, 0, 0, 0, result);
  return result;
}

// For fmCreate the empty file is made at once, so a path that cannot be created raises here and
// not at Save. Other modes leave the file untouched until Load.
TZipArchive::TZipArchive(const String& fileName, uint32_t mode) : fFileName(fileName), fMode(mode) {
  if (mode == fmCreate) {
    THandle f = FileCreate(fileName);
    if (f == INVALID_HANDLE_VALUE) throw EZipArchiveError(u"Cannot create file " + fileName);
    FileClose(f);
    fDirty = true;  // a new archive is written out on Save, even when empty
  }
}

TZipArchive::TZipArchive(TBytes data) : fInMemory(true), fData(std::move(data)) {}

TZipArchive::~TZipArchive() = default;

const TZipItem& TZipArchive::Item(int index) const {
  if (index < 0 || index >= Count()) throw EZipArchiveError(Format(u"List index out of bounds (%d)", {index}));
  return fItems[static_cast<size_t>(index)];
}

// Replaces the item list with what the central directory tells, so items added since the last Save
// are dropped. Entry data is not looked at until extraction.
void TZipArchive::Load() {
  fItems.clear();
  if (!fInMemory) {
    std::string bytes;
    if (!ReadFileContent(fFileName, bytes)) throw EZipArchiveError(u"Cannot open file " + fFileName);
    fData.assign(bytes.begin(), bytes.end());
  }
  if (fData.empty()) return;  // a freshly created archive
  if (fData.size() < 22) Damaged(u"no end of central directory");
  // Find the end-of-central-directory record (it may be followed by a comment).
  size_t eocd = std::string::npos;
  // The record has 22 bytes and its comment at most 65535, so it cannot start earlier than 65557
  // bytes before the end.
  size_t lowest = fData.size() > 22 + 65535 ? fData.size() - 22 - 65535 : 0;
  // Searches backwards, so the signature nearest the end wins. Comparing before the decrement lets
  // the unsigned p reach 0: 100 bytes are searched from 78 down to 0.
  for (size_t p = fData.size() - 22 + 1; p-- > lowest;) {
    if (fData[p] == 0x50 && fData[p + 1] == 0x4b && fData[p + 2] == 0x05 && fData[p + 3] == 0x06) {
      eocd = p;
      break;
    }
  }
  if (eocd == std::string::npos) Damaged(u"no end of central directory");
  TZipFieldReader r{fData, eocd + 4};
  // Skipped: the two disk numbers and the entry count of this disk. The total count follows.
  r.U16();
  r.U16();
  r.U16();
  uint64_t entries = r.U16();
  uint64_t cdSize = r.U32();
  uint64_t cdOffset = r.U32();
  // These markers say that the real values are in the zip64 record. Its locator has 20 bytes and
  // stands right before the end record; when it is not there, the values are taken as they are, so
  // a plain archive with exactly 65535 entries still loads.
  if ((entries == 0xFFFF || cdOffset == 0xFFFFFFFF) && eocd >= 20) {
    TZipFieldReader loc{fData, eocd - 20};
    if (loc.U32() == kEnd64LocatorSig) {
      loc.U32();
      uint64_t end64 = loc.U64();
      TZipFieldReader e{fData, static_cast<size_t>(end64)};
      // The range test comes first, so no field is read at an offset past the data.
      if (end64 >= fData.size() || e.U32() != kEnd64Sig) Damaged(u"bad zip64 directory");
      // Skipped: the record's size, two versions, two disk numbers and the entry count of this
      // disk.
      e.U64();
      e.U16();
      e.U16();
      e.U32();
      e.U32();
      e.U64();
      entries = e.U64();
      cdSize = e.U64();
      cdOffset = e.U64();
    }
  }
  // Tested before the loop, so a count over the limit raises before an item is made.
  if (entries > MaxEntries) throw EZipArchiveError(Format(u"Too many entries in zip archive (%d)", {int64_t(entries)}));
  // Written with a subtraction because cdOffset + cdSize could wrap for zip64 values and then
  // pass.
  if (cdOffset > fData.size() || cdSize > fData.size() - cdOffset) Damaged(u"bad central directory");
  TZipFieldReader c{fData, static_cast<size_t>(cdOffset)};
  for (uint64_t i = 0; i < entries; ++i) {
    if (c.U32() != kCentralSig) Damaged(u"bad central directory entry");
    TZipItem it;
    c.U16();
    c.U16();
    it.Flags = c.U16();
    it.Method = c.U16();
    uint16_t time = c.U16();
    uint16_t date = c.U16();
    it.DosDateTime = uint32_t(date) << 16 | time;
    it.Crc32 = c.U32();
    it.CompressedSize = c.U32();
    it.UncompressedSize = c.U32();
    uint16_t nameLen = c.U16(), extraLen = c.U16(), commentLen = c.U16();
    c.U16();
    c.U16();
    it.ExternalAttributes = c.U32();
    it.LocalHeaderOffset = c.U32();
    std::string_view name = c.Bytes(nameLen);
    std::string_view extra = c.Bytes(extraLen);
    c.Bytes(commentLen);
    // Flag 0x800 marks a UTF-8 name. BuildArchive makes the same choice when it writes the name
    // back.
    it.FileName = (it.Flags & 0x800) ? Utf8ToString(name) : CodePageToString(name, CP_OEMCP);
    ReadZip64Extra(extra, &it.UncompressedSize, &it.CompressedSize, &it.LocalHeaderOffset);
    // FileName keeps the stored spelling for writing; DiskFileName is the form for lookup and
    // extraction.
    it.DiskFileName = WithSlashes(it.FileName);
    fItems.push_back(std::move(it));
  }
  fDirty = false;
}

// An exact match anywhere in the list comes before one that ignores case: with README and readme
// both present, readme finds the second. The answer is -1 when neither pass finds the name.
int TZipArchive::FindFile(const String& name) const {
  const String wanted = WithSlashes(name);
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].DiskFileName == wanted) return static_cast<int>(i);
  for (size_t i = 0; i < fItems.size(); ++i)
    if (SameText(fItems[i].DiskFileName, wanted)) return static_cast<int>(i);
  return -1;
}

String TZipArchive::BareName(const String& name) {
  size_t p = name.find_last_of(u"/\\");
  return p == String::npos ? name : name.substr(p + 1);
}

// Returns only when a handler is set; without one it raises. The extract methods therefore follow
// each call with return false, which tells their caller that the handler was given the failure.
void TZipArchive::Fail(const TZipItem& item, TZipProcessType kind, const String& reason) {
  if (OnProcessItemFailure) {
    OnProcessItemFailure(item, kind, reason);
    return;
  }
  throw EZipArchiveError(u"Zip entry " + item.FileName + u": " + reason);
}

// Checks an entry against its headers, decrypts it if needed and hands the unpacked bytes to the
// sink. The CRC is complete only after the last piece, so on false the sink may already have data
// that the caller must discard. New items have their packed bytes in NewData and no local header
// yet.
bool TZipArchive::Decompress(const TZipItem& item, const std::function<void(const uint8_t*, size_t)>& sink,
                             String& reason) {
  // The declared size also bounds the real output, since TEntryOutput stops one byte past it.
  if (item.UncompressedSize > MaxTotalUncompressed) {
    reason = u"entry too large";
    return false;
  }
  const uint8_t* src;
  size_t n;
  TBytes plain;
  if (item.IsNew) {
    src = item.NewData.data();
    n = item.NewData.size();
  } else {
    // The local header, which a reader going through the archive from its start would
    // follow, must tell what the central directory tells.
    TZipFieldReader l{fData, static_cast<size_t>(item.LocalHeaderOffset)};
    // 30 bytes are the fixed part of a local header, so the fields up to the two lengths can be
    // read without raising.
    if (item.LocalHeaderOffset >= fData.size() || !l.Has(30) || l.U32() != kLocalSig) {
      reason = u"bad local header";
      return false;
    }
    l.U16();  // version needed
    const uint16_t localFlags = l.U16();
    const uint16_t localMethod = l.U16();
    l.U32();  // time and date
    const uint32_t localCrc = l.U32();
    uint64_t localCsize = l.U32(), localUsize = l.U32();
    const uint16_t nameLen = l.U16(), extraLen = l.U16();
    if (!l.Has(size_t(nameLen) + extraLen)) {
      reason = u"bad local header";
      return false;
    }
    l.pos += nameLen;
    ReadZip64Extra(l.Bytes(extraLen), &localUsize, &localCsize, nullptr);
    // With a data descriptor (flag bit 3) the local header may leave the CRC and the sizes
    // 0; they follow the data then.
    const bool described = (localFlags & 8) != 0;
    // With the flag, 0 passes, but a different nonzero value still fails.
    auto agrees = [&](uint64_t local, uint64_t central) { return local == central || (described && local == 0); };
    if (localMethod != item.Method || !agrees(localCrc, item.Crc32) || !agrees(localCsize, item.CompressedSize) ||
        !agrees(localUsize, item.UncompressedSize)) {
      reason = u"local header disagrees with the central directory";
      return false;
    }
    if (!l.Has(static_cast<size_t>(item.CompressedSize))) {
      reason = u"truncated entry data";
      return false;
    }
    src = fData.data() + l.pos;
    n = static_cast<size_t>(item.CompressedSize);
    if (described && !DescriptorAgrees(fData, l.pos + n, item)) {
      reason = u"data descriptor disagrees with the central directory";
      return false;
    }
  }
  if (item.IsEncrypted()) {
    // The cipher puts 12 bytes of its own before the data, and the compressed size counts them.
    if (n < 12) {
      reason = u"truncated entry data";
      return false;
    }
    TZipCrypto crypto(PasswordBytes(Password));
    uint8_t header[12];
    for (int i = 0; i < 12; ++i) header[i] = crypto.Decrypt(src[i]);
    // The last of the 12 bytes repeats a known value: the CRC's top byte or, with flag bit 3, the
    // top byte of the DOS time, since the CRC then follows the data. One byte lets about one wrong
    // password in 256 through; what follows is left to the checks on the unpacked data.
    uint8_t check = (item.Flags & 8) ? uint8_t(item.DosDateTime >> 8) : uint8_t(item.Crc32 >> 24);
    if (header[11] != check) {
      reason = u"wrong password";
      return false;
    }
    plain.resize(n - 12);
    for (size_t i = 12; i < n; ++i) plain[i - 12] = crypto.Decrypt(src[i]);
    // plain is declared at the top of the method, so its bytes outlive this block.
    src = plain.data();
    n = plain.size();
  }
  TEntryOutput output(sink, item.UncompressedSize);
  bool ok;
  // Method numbers of the format: 0 is stored, 8 deflate, 12 bzip2 and 97 WavPack.
  switch (item.Method) {
    case 0:
      // The 12 cipher bytes are already gone from n, so stored data must have exactly the declared
      // size.
      ok = n == item.UncompressedSize;
      if (ok)
        for (size_t done = 0; done < n;) {  // handed on a piece at a time, as unpacked data is
          const size_t piece = std::min<size_t>(n - done, output.Room());
          output.Put(src + done, piece);
          done += piece;
        }
      else
        reason = u"size mismatch";
      break;
    case 8: ok = Inflate(src, n, item.UncompressedSize, output, reason); break;
    case 12: ok = Bunzip(src, n, item.UncompressedSize, output, reason); break;
    case 97: ok = UnWavPack(src, n, item.UncompressedSize, output, reason); break;
    default:
      reason = Format(u"unsupported compression method %d", {int(item.Method)});
      ok = false;
  }
  if (ok && output.Crc() != item.Crc32) {
    reason = u"CRC error";
    ok = false;
  }
  return ok;
}

// The array grows with the data that really arrives. After a failure it is emptied, so pieces of a
// damaged entry are not left in it.
bool TZipArchive::ExtractToBytes(int index, TBytes& out) {
  const TZipItem& item = Item(index);
  String reason;
  out.clear();
  if (!Decompress(item, [&](const uint8_t* aData, size_t aSize) { out.insert(out.end(), aData, aData + aSize); },
                  reason)) {
    out.clear();
    Fail(item, TZipProcessType::ptExtract, reason);
    return false;
  }
  return true;
}

// Extracts one item below BaseDirectory and does not replace an existing file. False means that
// the handler was given the failure. True also covers a directory passed over because CreateDirs
// is off and a file that already holds the same bytes. A file with other content raises
// EZipTargetExists even when a handler is set.
bool TZipArchive::ExtractAt(int index, const String& targetName) {
  const TZipItem& item = Item(index);
  if (item.IsDirectory() && !CreateDirs) return true;  // nothing to write
  // A backslash in the target separates folders as a slash does.
  String name = WithSlashes(targetName);
  // Cut before the check, so with RestorePath off ../x is extracted as x and not refused.
  if (!RestorePath) name = BareName(name);
  if (HasUnsafeParts(name)) {
    Fail(item, TZipProcessType::ptExtract, u"entry name leaves the target folder");
    return false;
  }
  fs::path base = ToPath(BaseDirectory.empty() ? String(u".") : BaseDirectory);
  fs::path target = base / ToPath(name);
  // Tests the joined and normalised path as well, which also refuses a target that is the base
  // itself, such as the name "." would give.
  if (!IsInsideFolder(base, target)) {
    Fail(item, TZipProcessType::ptExtract, u"entry name leaves the target folder");
    return false;
  }
  if (item.IsDirectory()) {
    ForceDirectories(Utf8ToString(target.string()));
    return true;
  }
  // The archive being read is never replaced by one of its entries.
  if (!fInMemory && SameFile(target, ToPath(fFileName))) {
    Fail(item, TZipProcessType::ptExtract, u"entry would overwrite the archive");
    return false;
  }
  const String folder = Utf8ToString(target.parent_path().string());
  if (CreateDirs && !ForceDirectories(folder))
    throw EZipArchiveError(u"Cannot create folder " + folder + u". " + SysErrorMessage(errno));
  const String targetFile = Utf8ToString(target.string());
  String reason;
  // A file of that name is there already: it stays. Where it holds the entry's very bytes
  // (the same archive extracted again) nothing needs writing: the entry is unpacked against
  // it.
  if (EntryExists(targetFile)) {
    // O_NONBLOCK keeps the open from waiting when the name belongs to a FIFO; S_ISREG below then
    // rules it out.
    const int fd = FsOpen(StringToUtf8(targetFile).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // A file of another kind or size cannot be the same, so it is settled without unpacking.
    bool same = fd >= 0 && FsFstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == item.UncompressedSize;
    bool sound = true;
    if (same) {
      std::vector<uint8_t> theirs;
      // Reads as many bytes from the file as each piece holds. After the first difference reading
      // stops but unpacking goes on, so a damaged entry is reported as damaged and not as a clash
      // of names.
      sound = Decompress(
          item,
          [&](const uint8_t* aData, size_t aSize) {
            theirs.resize(aSize);
            size_t done = 0;
            while (same && done < aSize) {
              const ssize_t n = FsRead(fd, theirs.data() + done, aSize - done);
              // A read interrupted by a signal is repeated; any other error, or an early end,
              // makes same false.
              if (n < 0 && errno == EINTR) continue;
              same = n > 0;
              done += n > 0 ? size_t(n) : 0;
            }
            same = same && std::memcmp(theirs.data(), aData, aSize) == 0;
          },
          reason);
    }
    if (fd >= 0) FsClose(fd);
    if (!sound) {
      Fail(item, TZipProcessType::ptExtract, reason);
      return false;
    }
    if (!same) throw EZipTargetExists(targetFile);
    return true;
  }
  // The entry goes into a new file beside its target as it is unpacked, and takes the
  // target's name only once it proved sound; a file that cannot be written is the file
  // system's failure.
  try {
    TAtomicFileWriter writer(targetFile);
    if (!Decompress(item, [&](const uint8_t* aData, size_t aSize) { writer.Write(aData, aSize); }, reason)) {
      Fail(item, TZipProcessType::ptExtract, reason);
      return false;
    }
    if (writer.CommitNew(targetFile)) return true;
    // Made meanwhile by someone else: it stays, and is as above.
    if (!writer.SameContentAs(targetFile)) throw EZipTargetExists(targetFile);
  } catch (const EFCreateError& e) {
    throw EZipArchiveError(e.Message());
  } catch (const EWriteError& e) {
    throw EZipArchiveError(e.Message());
  }
  return true;
}

void TZipArchive::ExtractFiles(const String& mask) {
  uint64_t total = 0;
  // Stays at UINT64_MAX instead of wrapping to a small total that would pass the test.
  for (const auto& it : fItems) total = it.UncompressedSize > UINT64_MAX - total ? UINT64_MAX : total + it.UncompressedSize;
  if (total > MaxTotalUncompressed) throw EZipArchiveError(u"Zip archive too large to extract");
  for (int i = 0; i < Count(); ++i) {
    const TZipItem& it = fItems[static_cast<size_t>(i)];
    if (!MatchesMask(BareName(it.FileName), mask)) continue;
    if (it.IsDirectory() && !CreateDirs) continue;
    ExtractAt(i, CreateDirs ? it.DiskFileName : BareName(it.FileName));
  }
}

bool TZipArchive::MatchesMask(StringView name, StringView mask) {
  if (mask == u"*.*" || mask == u"*") return true;  // every entry, with or without an extension
  return ::MatchesMask(name, mask);
}

// Packs and, when Password is set, encrypts at once, so a later change of Password does not affect
// this item. The file is not touched until Save. An item of the same name stays in the list, and
// FindFile goes on returning the earlier one.
void TZipArchive::AddFromBytes(const String& archiveName, const TBytes& data, TDateTime modified) {
  if (fItems.size() >= MaxEntries) throw EZipArchiveError(u"Too many entries in zip archive");
  TZipItem it;
  it.FileName = archiveName;
  it.DiskFileName = WithSlashes(archiveName);
  it.IsNew = true;
  it.DosDateTime = DateTimeToDos(modified);
  // The CRC and the uncompressed size describe the data before packing and encryption, as
  // Decompress checks them.
  it.Crc32 = static_cast<uint32_t>(crc32_z(0, data.data(), data.size()));
  it.UncompressedSize = data.size();
  TBytes packed = Deflate(data);
  it.Method = 8;
  // Data that does not shrink is stored as it is. Empty data ends here too, since its deflate form
  // has 2 bytes.
  if (packed.size() >= data.size()) {
    packed = data;
    it.Method = 0;
  }
  bool ascii = true;
  // An ASCII name reads the same either way, so only other names need the UTF-8 flag.
  for (char16_t c : archiveName) ascii = ascii && c < 0x80;
  if (!ascii) it.Flags |= 0x800;
  if (!Password.empty()) {
    it.Flags |= 1;
    TZipCrypto crypto(PasswordBytes(Password));
    TBytes enc;
    enc.reserve(packed.size() + 12);
    for (int i = 0; i < 11; ++i) enc.push_back(crypto.Encrypt(uint8_t(i * 37 + 11)));
    // Flag bit 3 is not set on new items, so the check byte comes from the CRC, as Decompress
    // expects.
    enc.push_back(crypto.Encrypt(uint8_t(it.Crc32 >> 24)));
    for (uint8_t b : packed) enc.push_back(crypto.Encrypt(b));
    packed = std::move(enc);
  }
  // Taken after encryption, so it includes the cipher's 12 bytes: 100 packed bytes count as 112.
  it.CompressedSize = packed.size();
  it.NewData = std::move(packed);
  fItems.push_back(std::move(it));
  fDirty = true;
}

// One pass fills two blocks: each item's local header and data go to out, its directory entry to
// central, which is appended at the end. Data of old items is copied as it is, still packed and
// encrypted, so no password is needed.
TBytes TZipArchive::BuildArchive() const {
  TBytes out;
  TBytes central;
  for (const TZipItem& it : fItems) {
    // The headers written here have 32-bit sizes, and 0xFFFFFFFF is the zip64 marker, which leaves
    // 0xFFFFFFFE as the largest size.
    if (it.CompressedSize > 0xFFFFFFFEull || it.UncompressedSize > 0xFFFFFFFEull)
      throw EZipArchiveError(u"Zip entry too large to write");
    const uint8_t* data;
    if (it.IsNew) {
      data = it.NewData.data();
    } else {
      // The name and extra lengths stand at offset 26. They are read from the local header because
      // its extra field may differ in length from the directory's. With a name of 5 bytes and 9
      // extra bytes the data start at 30 + 14 = 44.
      TZipFieldReader l{fData, static_cast<size_t>(it.LocalHeaderOffset) + 26};
      uint16_t nameLen = l.U16(), extraLen = l.U16();
      l.pos += size_t(nameLen) + extraLen;
      if (!l.Has(static_cast<size_t>(it.CompressedSize))) Damaged(u"truncated entry data");
      data = fData.data() + l.pos;
    }
    std::string name = (it.Flags & 0x800) ? StringToUtf8(it.FileName) : StringToCodePage(it.FileName, CP_OEMCP);
    uint16_t flags = uint16_t(it.Flags & ~8);  // sizes are always in the headers we write
    // If bit 3 were cleared here, Decompress would compare the check byte with the CRC instead of
    // the time and refuse the right password. The bit also promises a descriptor, which is written
    // after the data.
    if (it.IsEncrypted() && (it.Flags & 8)) flags |= 8;  // keep the password check byte's source
    uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, kLocalSig);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, it.Method);
    Put16(out, uint16_t(it.DosDateTime));
    Put16(out, uint16_t(it.DosDateTime >> 16));
    Put32(out, it.Crc32);
    Put32(out, uint32_t(it.CompressedSize));
    Put32(out, uint32_t(it.UncompressedSize));
    Put16(out, uint16_t(name.size()));
    // No extra field is written, so those of old items are not carried over.
    Put16(out, 0);
    PutBytes(out, name);
    out.insert(out.end(), data, data + it.CompressedSize);
    if (flags & 8) {
      Put32(out, kDescriptorSig);
      Put32(out, it.Crc32);
      Put32(out, uint32_t(it.CompressedSize));
      Put32(out, uint32_t(it.UncompressedSize));
    }
    Put32(central, kCentralSig);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, it.Method);
    Put16(central, uint16_t(it.DosDateTime));
    Put16(central, uint16_t(it.DosDateTime >> 16));
    Put32(central, it.Crc32);
    Put32(central, uint32_t(it.CompressedSize));
    Put32(central, uint32_t(it.UncompressedSize));
    Put16(central, uint16_t(name.size()));
    // The extra and comment lengths, the disk number and the internal attributes.
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, it.ExternalAttributes);
    Put32(central, offset);
    PutBytes(central, name);
  }
  uint32_t cdOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, kEndSig);
  Put16(out, 0);
  Put16(out, 0);
  // The entry count appears twice: for this disk and for the whole archive.
  Put16(out, uint16_t(fItems.size()));
  Put16(out, uint16_t(fItems.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, cdOffset);
  Put16(out, 0);
  return out;
}

// The archive is built in memory before the file is touched, so a failure in BuildArchive or in
// the write leaves fData and the items as they were. Afterwards the items are read back from the
// new bytes, because the old offsets no longer fit.
void TZipArchive::Save() {
  if (!fDirty) return;
  TBytes built = BuildArchive();
  if (!fInMemory) {
    if (fMode == fmOpenRead) throw EZipArchiveError(u"Zip archive is open for reading only: " + fFileName);
    WriteFileBytes(ToPath(fFileName), built);
  }
  fData = std::move(built);
  // Entries now live in the saved bytes.
  TBytes keep = fData;
  fItems.clear();
  // A second archive over a copy of the bytes does the parsing, as Load on a file archive would
  // read the file again. It needs this archive's MaxEntries, or a limit changed by the caller
  // would not apply.
  TZipArchive reread(keep);
  reread.MaxEntries = MaxEntries;
  reread.Load();
  fItems = std::move(reread.fItems);
  fDirty = false;
}
