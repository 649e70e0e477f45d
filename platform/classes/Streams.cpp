/*
 * Gives memory blocks, byte arrays, windows of other streams and file handles one interface of
 * Read, Write and Seek. ReadBuffer, WriteBuffer and CopyFrom are built on those virtual calls and
 * turn a short transfer into an exception. A memory stream grows through SetCapacity, which gets a
 * block from the virtual Realloc and only then records the pointer and the capacity. Saving to a
 * file works on the complete content, which either replaces the target as a whole or is written in
 * place.
 */
#include "platform/classes/Streams.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A position moved by an offset, kept within 64 bits: it stops at the largest or the
// smallest value instead of wrapping round.
Int64 OffsetFrom(Int64 ABase, Int64 AOffset) {
  Int64 result;
  // The sum can only overflow when both values have the same sign, so the sign of AOffset alone
  // tells which limit was passed: INT64_MAX - 10 moved by 20 gives INT64_MAX.
  if (__builtin_add_overflow(ABase, AOffset, &result)) return AOffset > 0 ? INT64_MAX : INT64_MIN;
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// TStream

Integer TStream::Read(TBytes& Buffer, Integer Offset, Integer Count) {
  // The signs are tested first, because a negative value cast to size_t would become huge. Adding
  // as size_t keeps the sum of two large Integers from overflowing.
  if (Offset < 0 || Count < 0 || size_t(Offset) + size_t(Count) > Buffer.size())
    throw EArgumentOutOfRangeException(u"Argument out of range");
  return Count == 0 ? 0 : Read(Buffer.data() + Offset, Count);
}

Integer TStream::Write(const TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count < 0 || size_t(Offset) + size_t(Count) > Buffer.size())
    throw EArgumentOutOfRangeException(u"Argument out of range");
  // A count of 0 returns here, so the data pointer of an empty array is not passed on.
  return Count == 0 ? 0 : Write(Buffer.data() + Offset, Count);
}

Int64 TStream::Size() {
  // The position is noted before the seek to the end and put back afterwards, so asking for the
  // size does not disturb a caller in the middle of reading.
  Int64 pos = Seek(0, soCurrent);
  Int64 result = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return result;
}

void TStream::SetSize(Int64) { throw EStreamError(u"Stream does not support size changes"); }

void TStream::ReadBuffer(void* Buffer, NativeInt Count) {
  if (Count < 0) throw EReadError(u"Stream read error");
  auto* p = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    // Read takes a 32-bit count, so a larger request goes in pieces: 5000000000 bytes become two
    // of 2147483647 and one of 705032706. A short piece raises at once, and the bytes already read
    // stay consumed.
    Integer chunk = static_cast<Integer>(std::min<NativeInt>(Count, INT_MAX));
    if (Read(p, chunk) != chunk) throw EReadError(u"Stream read error");
    p += chunk;
    Count -= chunk;
  }
}

void TStream::WriteBuffer(const void* Buffer, NativeInt Count) {
  if (Count < 0) throw EWriteError(u"Stream write error");
  auto* p = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    Integer chunk = static_cast<Integer>(std::min<NativeInt>(Count, INT_MAX));
    // A partial write is not retried or undone: what earlier pieces wrote stays in the target when
    // this raises.
    if (Write(p, chunk) != chunk) throw EWriteError(u"Stream write error");
    p += chunk;
    Count -= chunk;
  }
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  // Only this case rewinds Source. With a positive Count the copy starts at the current position
  // of Source, and in both cases it is written at the current position of this stream.
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 result = Count;
  // The buffer holds at most 1 MiB, so a copy of 2.5 MiB takes two full rounds and one of half a
  // MiB. An empty Source gives an empty buffer and no round at all.
  TBytes buffer(static_cast<size_t>(std::min<Int64>(Count, 1 << 20)));
  while (Count > 0) {
    Integer n = static_cast<Integer>(std::min<Int64>(Count, Int64(buffer.size())));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return result;
}

// ---------------------------------------------------------------------------
// TCustomMemoryStream

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
  if (fPosition < 0 || Count < 0) return 0;
  // A position at or beyond the end leaves nothing available, which reads as 0 bytes and not as an
  // error.
  NativeInt available = fSize - fPosition;
  if (available <= 0) return 0;
  Integer n = static_cast<Integer>(std::min<NativeInt>(available, Count));
  if (n > 0) std::memcpy(Buffer, static_cast<uint8_t*>(fMemory) + fPosition, size_t(n));
  fPosition += n;
  return n;
}

// The position is not limited to the content. Read answers 0 outside it, while
// TMemoryStream::Write refuses a negative position and fills the gap before one beyond the end.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: fPosition = static_cast<NativeInt>(Offset); break;
    case soCurrent: fPosition = static_cast<NativeInt>(OffsetFrom(fPosition, Offset)); break;
    case soEnd: fPosition = static_cast<NativeInt>(OffsetFrom(fSize, Offset)); break;
  }
  return fPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (fSize != 0) Stream->WriteBuffer(fMemory, fSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  const Byte* bytes = static_cast<const Byte*>(fMemory);
  SaveBytesToFile(FileName, fSize != 0 ? TBytes(bytes, bytes + fSize) : TBytes());
}

// ---------------------------------------------------------------------------
// TMemoryStream

namespace {

// Rounds up to a multiple of delta, which must be a power of two for the mask to work: 10000
// becomes 16384. A capacity equal to Size stays exact, which is how a block is trimmed. The limit
// test comes first so that the addition cannot overflow.
NativeInt RoundCapacity(NativeInt NewCapacity, NativeInt Size) {
  constexpr NativeInt delta = TMemoryStream::MemoryDelta;
  if (NewCapacity > 0 && NewCapacity != Size) {
    if (NewCapacity > PTRDIFF_MAX - delta) throw EStreamError(u"Out of memory while expanding memory stream");
    NewCapacity = (NewCapacity + (delta - 1)) & ~(delta - 1);
  }
  return NewCapacity;
}

}  // namespace

TMemoryStream::~TMemoryStream() { Clear(); }

// NewCapacity goes in as the wish and comes back rounded, and the caller must store that value as
// the new capacity.
void* TMemoryStream::Realloc(NativeInt& NewCapacity) {
  NewCapacity = RoundCapacity(NewCapacity, fSize);
  if (NewCapacity == fCapacity) return fMemory;
  if (NewCapacity == 0) {
    std::free(fMemory);
    return nullptr;
  }
  // When realloc fails it leaves the old block intact, and the exception leaves before SetCapacity
  // changes a field, so the stream keeps its content.
  void* p = fCapacity == 0 ? std::malloc(size_t(NewCapacity)) : std::realloc(fMemory, size_t(NewCapacity));
  if (!p) throw EStreamError(u"Out of memory while expanding memory stream");
  // Fresh capacity is left as it comes: bytes become part of the stream only through
  // Write and SetSize, which zero every gap they open (so no old heap data is read), and
  // untouched capacity costs no memory.
  return p;
}

// Must run while fSize still holds the old size, since Realloc compares the request with it to
// decide on rounding.
void TMemoryStream::SetCapacity(NativeInt NewCapacity) {
  void* block = Realloc(NewCapacity);
  SetPointer(block, fSize);
  fCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) { Resize(NewSize, true); }

void TMemoryStream::Resize(Int64 NewSize, bool AZeroNewBytes) {
  if (NewSize < 0) throw EStreamError(u"Invalid stream size");
  NativeInt oldPosition = fPosition;
  NativeInt oldSize = fSize;
  // Growing from 0 to 100 bytes makes a block of 8192; setting 100 again finds the size equal and
  // cuts the block to exactly 100. fSize changes only after this has succeeded.
  SetCapacity(static_cast<NativeInt>(NewSize));
  fSize = static_cast<NativeInt>(NewSize);
  if (AZeroNewBytes && fSize > oldSize)
    std::memset(static_cast<uint8_t*>(fMemory) + oldSize, 0, size_t(fSize - oldSize));
  if (oldPosition > NewSize) Seek(0, soEnd);
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  if (fPosition < 0 || Count < 0) return 0;
  NativeInt newPos;
  // A write that would end beyond the largest position writes nothing.
  if (__builtin_add_overflow(fPosition, NativeInt(Count), &newPos) || newPos <= 0) return 0;
  if (newPos > fSize) {
    if (newPos > fCapacity) SetCapacity(newPos);
    // Writing 5 bytes at position 20 of a 10-byte stream zeroes bytes 10 to 19 and makes the size
    // 25. The gap must be cleared here because fresh capacity holds arbitrary bytes.
    if (fPosition > fSize) std::memset(static_cast<uint8_t*>(fMemory) + fSize, 0, size_t(fPosition - fSize));
    fSize = newPos;
  }
  if (Count > 0) std::memcpy(static_cast<uint8_t*>(fMemory) + fPosition, Buffer, size_t(Count));
  fPosition = newPos;
  return Count;
}

void TMemoryStream::Clear() {
  // A capacity of 0 makes Realloc release the storage, and SetPointer then stores a null block, so
  // a second Clear does nothing harmful.
  SetCapacity(0);
  fSize = 0;
  fPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  NX_ASSERT(Stream != nullptr, u"TMemoryStream.LoadFromStream: no stream");
  Stream->SetPosition(0);
  Int64 count = Stream->Size();
  // The block gets its full size first, so that ReadBuffer can fill it directly. The position of
  // this stream stays, unless it lies beyond the new end.
  SetSize(count);
  if (count != 0) Stream->ReadBuffer(fMemory, static_cast<NativeInt>(count));
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ---------------------------------------------------------------------------
// TBytesStream

TBytesStream::TBytesStream(TBytes ABytes) : fBytes(std::move(ABytes)) {
  // The given array serves as the block without rounding, so the capacity starts out equal to the
  // size.
  SetPointer(fBytes.empty() ? nullptr : fBytes.data(), NativeInt(fBytes.size()));
  fCapacity = NativeInt(fBytes.size());
}

// By the time the base destructor calls Clear, virtual calls reach TMemoryStream::Realloc, which
// would pass the array's memory to free. With pointer and capacity zeroed it finds nothing to
// release.
TBytesStream::~TBytesStream() {
  // The array goes with this object; the base class must not free it.
  SetPointer(nullptr, 0);
  fCapacity = 0;
  fPosition = 0;
}

void* TBytesStream::Realloc(NativeInt& NewCapacity) {
  NewCapacity = RoundCapacity(NewCapacity, fSize);
  if (NewCapacity != fCapacity) {
    try {
      fBytes.resize(size_t(NewCapacity));
    } catch (const std::bad_alloc&) {
      throw EStreamError(u"Out of memory while expanding memory stream");
    }
  }
  // Resizing may move the array, so the pointer is fetched again each time.
  return fBytes.empty() ? nullptr : fBytes.data();
}

// ---------------------------------------------------------------------------
// TStreamSlice

TStreamSlice::TStreamSlice(TStream& AStream, Int64 AStart, Int64 ASize)
    : fStream(&AStream), fStart(AStart), fSize(std::max<Int64>(ASize, 0)) {
  // A window at 20 of 100 bytes inside an outer window at 100 of 50 bytes gets size 30 and start
  // 120 in the underlying stream. A start outside the outer window gives an empty one. The
  // underlying stream must outlive the slice.
  if (auto* outer = dynamic_cast<TStreamSlice*>(&AStream)) {
    // Never wider than the outer window.
    fSize = AStart < 0 || AStart > outer->fSize ? 0 : std::min(fSize, outer->fSize - AStart);
    fStream = outer->fStream;
    fStart = OffsetFrom(fStart, outer->fStart);
  }
}

Integer TStreamSlice::Read(void* Buffer, Integer Count) {
  if (fPosition < 0 || Count <= 0 || fPosition >= fSize) return 0;
  const Integer wanted = static_cast<Integer>(std::min<Int64>(fSize - fPosition, Count));
  // Windows of the same stream share its position, so each read must first seek to its own place.
  fStream->Seek(OffsetFrom(fStart, fPosition), soBeginning);
  const Integer n = std::max<Integer>(fStream->Read(Buffer, wanted), 0);
  fPosition += n;
  return n;
}

Integer TStreamSlice::Write(const void*, Integer) { throw EStreamError(u"Stream is read-only"); }

Int64 TStreamSlice::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: fPosition = Offset; break;
    case soCurrent: fPosition = OffsetFrom(fPosition, Offset); break;
    case soEnd: fPosition = OffsetFrom(fSize, Offset); break;
  }
  return fPosition;
}

// ---------------------------------------------------------------------------
// THandleStream

namespace {

// Moves up to Count bytes with repeated calls of Io(offset, count) (read or write),
// retrying after signals; stops at the end of data or at an error.
template <class IoFn>
Integer TransferAll(Integer Count, IoFn&& Io) {
  Integer total = 0;
  while (total < Count) {
    ssize_t n = Io(total, size_t(Count - total));
    // An interrupted call moved nothing and is repeated. Any other error ends the loop with the
    // bytes moved so far, so callers see a short count; ReadBuffer and WriteBuffer turn that into
    // an exception.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += Integer(n);
  }
  return total;
}

}  // namespace

Integer THandleStream::Read(void* Buffer, Integer Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  return TransferAll(Count, [&](Integer at, size_t n) { return FsRead(fHandle, p + at, n); });
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  auto* p = static_cast<const uint8_t*>(Buffer);
  return TransferAll(Count, [&](Integer at, size_t n) { return FsWrite(fHandle, p + at, n); });
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return static_cast<Int64>(FsLseek(fHandle, static_cast<off_t>(Offset), whence));
}

void THandleStream::SetSize(Int64 NewSize) {
  // The handle moves to NewSize even when the file grows, whereas a memory stream moves only a
  // position beyond the new end.
  Seek(NewSize, soBeginning);
  if (FsFtruncate(fHandle, static_cast<off_t>(NewSize)) != 0) RaiseLastOSError();
}

// ---------------------------------------------------------------------------
// File streams

namespace {

// Raises E with the pattern filled with the absolute name and the text of errno.
template <class E>
[[noreturn]] void RaiseFileError(const char16_t* APattern, const String& FileName) {
  // The error code is fetched first, because expanding the name and building the text may change
  // it.
  int err = GetLastOSError();
  throw E(Format(APattern, {ExpandFileName(FileName), SysErrorMessage(err)}));
}

}  // namespace

THandle OpenFileStreamHandle(const String& FileName, Cardinal Mode) {
  THandle h = FileOpen(FileName, Mode);
  if (h == INVALID_HANDLE_VALUE) RaiseFileError<EFOpenError>(u"Cannot open file \"%s\". %s", FileName);
  return h;
}

THandle CreateFileStreamHandle(const String& FileName, Cardinal Rights) {
  THandle h = FileCreate(FileName, Rights);
  if (h == INVALID_HANDLE_VALUE) RaiseFileError<EFCreateError>(u"Cannot create file \"%s\". %s", FileName);
  return h;
}

// All bits of fmCreate must be present, so a mode that shares only some of them opens the file. If
// getting the handle raises, no stream exists and the destructor does not run.
TFileStream::TFileStream(const String& AFileName, Cardinal Mode, Cardinal Rights)
    : THandleStream((Mode & fmCreate) == fmCreate ? CreateFileStreamHandle(AFileName, Rights)
                                                  : OpenFileStreamHandle(AFileName, Mode)),
      fFileName(AFileName) {}

TFileStream::~TFileStream() { FileClose(fHandle); }

// ---------------------------------------------------------------------------
// Saving a whole file

void SaveBytesToFile(const String& FileName, const TBytes& Bytes) {
  // The file a save replaces: a link is followed, so the link itself stays.
  String target = FileName;
  // realpath fails for a file that does not exist yet, and the name is then used as given. Its
  // result is allocated with malloc and must be freed here.
  if (char* real = ::realpath(StringToUtf8(FileName).c_str(), nullptr)) {
    target = Utf8ToString(real);
    ::free(real);
  }
  const std::string native = StringToUtf8(target);
  auto writeInPlace = [&] {
    TFileStream direct(FileName, fmCreate);  // raises EFCreateError where the system refuses
    if (!Bytes.empty()) direct.WriteBuffer(Bytes.data(), NativeInt(Bytes.size()));
  };
  struct stat st {};
  const bool exists = FsStat(native.c_str(), &st) == 0;
  // A file we may not write is refused as the direct write would refuse it.
  if (exists && (!S_ISREG(st.st_mode) || ::access(native.c_str(), W_OK) != 0)) return writeInPlace();
  // Making a file beside the target needs write and search permission on the folder. A bare name
  // has no folder part, so the current directory is tested.
  const String folder = ExtractFilePath(target);
  // No room for a file beside it (a folder we may not write): write in place.
  if (::access(folder.empty() ? "." : StringToUtf8(folder).c_str(), W_OK | X_OK) != 0) return writeInPlace();
  // An existing file keeps its permissions.
  WriteFileAtomically(target, Bytes, exists ? Cardinal(st.st_mode & 07777) : 0);
}

void SaveStreamToFile(const String& FileName, const std::function<void(TStream&)>& AWrite) {
  TBytesStream stream;
  AWrite(stream);
  TBytes bytes = stream.Bytes();
  // Bytes() is as long as the capacity: after a write of 100 bytes it holds 8192, and without this
  // cut the padding would be saved too.
  bytes.resize(static_cast<size_t>(stream.Size()));
  SaveBytesToFile(FileName, bytes);
}
