/*
 * Runs zlib's deflate and inflate behind the TStream interface, with one 32 KiB buffer between
 * zlib and the underlying stream. When compressing, the caller's block is the input and the buffer
 * collects output for the destination; when decompressing, the buffer holds source bytes and the
 * output goes straight into the caller's block. The underlying stream is borrowed and not freed
 * here. Positions come from zlib's own counters, total_in or total_out, so they count uncompressed
 * bytes.
 */
#include "platform/archives/ZLib.h"

#include "platform/os/DebugOutput.h"

#include <zlib.h>

#include <cstring>

struct TZStreamState {
  z_stream z{};
  static constexpr uInt BufferSize = 32768;
  uint8_t buffer[BufferSize];
};

namespace {

// zlib sets msg only for some errors; zError gives the general text of the code.
String ZMessage(const z_stream& z, int code) {
  const char* text = z.msg ? z.msg : zError(code);
  return Utf8ToString(text ? text : "zlib error");
}

int ZLevel(TZCompressionLevel level) {
  switch (level) {
    case TZCompressionLevel::zcNone: return Z_NO_COMPRESSION;
    case TZCompressionLevel::zcFastest: return Z_BEST_SPEED;
    case TZCompressionLevel::zcMax: return Z_BEST_COMPRESSION;
    case TZCompressionLevel::zcDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

TCustomZStream::TCustomZStream(TStream* AStream) : fStream(AStream), fState(std::make_unique<TZStreamState>()) {}

// Defined here because the unique_ptr needs the complete TZStreamState, which the header only
// declares.
TCustomZStream::~TCustomZStream() = default;

// ---------------------------------------------------------------------------
// Compression

TZCompressionStream::TZCompressionStream(TStream* ADest, TZCompressionLevel ACompressionLevel, int AWindowBits)
    : TCustomZStream(ADest) {
  z_stream& z = fState->z;
  int r = deflateInit2(&z, ZLevel(ACompressionLevel), Z_DEFLATED, AWindowBits, 8, Z_DEFAULT_STRATEGY);
  if (r != Z_OK) throw EZCompressionError(ZMessage(z, r));
  z.next_out = fState->buffer;
  z.avail_out = TZStreamState::BufferSize;
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // Callers that must know call Finish first; here the compressed data is incomplete.
    ReportUnraisedFailure(u"TZCompressionStream: finishing the compressed data failed", std::current_exception());
  }
  deflateEnd(&fState->z);
}

// With Z_NO_FLUSH this runs until the input is used up, with Z_FINISH until the stream's end is
// written. A full buffer may mean that more output is waiting, so the loop goes round again even
// without input; the Z_BUF_ERROR of such a round only says there was nothing to do.
void TZCompressionStream::Deflate(int Flush) {
  z_stream& z = fState->z;
  for (;;) {
    int r = deflate(&z, Flush);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw EZCompressionError(ZMessage(z, r));
    bool outFull = z.avail_out == 0;
    if (outFull || Flush == Z_FINISH) {
      uInt n = TZStreamState::BufferSize - z.avail_out;
      z.next_out = fState->buffer;
      z.avail_out = TZStreamState::BufferSize;
      if (n > 0) fStream->WriteBuffer(fState->buffer, n);
    }
    if (Flush == Z_FINISH ? r == Z_STREAM_END : (z.avail_in == 0 && !outFull)) return;
  }
}

Integer TZCompressionStream::Write(const void* Buffer, Integer Count) {
  if (fFinished) throw EZCompressionError(u"Invalid stream operation");
  if (Count <= 0) return 0;
  z_stream& z = fState->z;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(Buffer));
  z.avail_in = static_cast<uInt>(Count);
  Deflate(Z_NO_FLUSH);
  return Count;
}

void TZCompressionStream::Finish() {
  if (fFinished) return;
  // Set before the work, so the destructor does not try again after a failed Finish.
  fFinished = true;
  fState->z.avail_in = 0;
  Deflate(Z_FINISH);
}

Integer TZCompressionStream::Read(void*, Integer) { throw EZCompressionError(u"Invalid stream operation"); }

Int64 TZCompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return static_cast<Int64>(fState->z.total_in);
  throw EZCompressionError(u"Invalid stream operation");
}

// ---------------------------------------------------------------------------
// Decompression

TZDecompressionStream::TZDecompressionStream(TStream* ASource, int AWindowBits)
    : TCustomZStream(ASource), fStreamStartPos(ASource->Position()) {
  z_stream& z = fState->z;
  int r = inflateInit2(&z, AWindowBits);
  if (r != Z_OK) throw EZDecompressionError(ZMessage(z, r));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&fState->z); }

// Fills the whole block unless the compressed data end first, so a short count marks the end;
// later calls return 0 until a Seek resets the stream.
Integer TZDecompressionStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0 || fAtEnd) return 0;
  z_stream& z = fState->z;
  z.next_out = static_cast<Bytef*>(Buffer);
  z.avail_out = static_cast<uInt>(Count);
  while (z.avail_out > 0 && !fAtEnd) {
    if (z.avail_in == 0) {
      Integer n = fStream->Read(fState->buffer, TZStreamState::BufferSize);
      if (n <= 0) throw EZDecompressionError(u"Unexpected end of compressed data");
      z.next_in = fState->buffer;
      z.avail_in = static_cast<uInt>(n);
    }
    int r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      fAtEnd = true;
      // Give back what was read beyond the compressed data.
      if (z.avail_in > 0) fStream->Seek(-static_cast<Int64>(z.avail_in), soCurrent);
      z.avail_in = 0;
    } else if (r != Z_OK) {
      // No preset dictionary can be given here, so data that asks for one counts as damaged.
      throw EZDecompressionError(ZMessage(z, r == Z_NEED_DICT ? Z_DATA_ERROR : r));
    }
  }
  return Count - static_cast<Integer>(z.avail_out);
}

Integer TZDecompressionStream::Write(const void*, Integer) { throw EZDecompressionError(u"Invalid stream operation"); }

// Takes the source back to where it stood at creation and total_out to 0. Clearing avail_in drops
// buffered input that belongs to the old position.
void TZDecompressionStream::Reset() {
  fStream->SetPosition(fStreamStartPos);
  z_stream& z = fState->z;
  inflateReset(&z);
  z.avail_in = 0;
  fAtEnd = false;
}

// Going back means starting over: at position 10000, a seek to 4000 resets and decompresses 4000
// bytes into scratch.
Int64 TZDecompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  z_stream& z = fState->z;
  const Int64 current = static_cast<Int64>(z.total_out);
  Int64 target;
  if (Origin == soBeginning && Offset == 0) {
    Reset();
    return 0;
  } else if (Origin == soCurrent && Offset >= 0) {
    target = current + Offset;
  } else if (Origin == soBeginning && Offset > 0) {
    if (Offset < current) Reset();
    target = Offset;
  } else if (Origin == soEnd && Offset == 0) {
    // The decompressed size is not known beforehand, so the loop below runs until fAtEnd.
    target = INT64_MAX;
  } else {
    throw EZDecompressionError(u"Invalid stream operation");
  }
  uint8_t scratch[8192];
  while (static_cast<Int64>(z.total_out) < target && !fAtEnd) {
    Int64 want = std::min<Int64>(target - static_cast<Int64>(z.total_out), sizeof scratch);
    if (Read(scratch, static_cast<Integer>(want)) == 0) break;
  }
  return static_cast<Int64>(z.total_out);
}
