// The stream classes the framework was written against: the abstract TStream, memory
// streams, handle and file streams, and the reader and writer that component streaming
// hands data through.
//
// Read and Write move up to Count bytes and return how many they moved. ReadBuffer and
// WriteBuffer move exactly Count bytes or raise EReadError / EWriteError: a write that
// the target takes only in part is never reported as done.
#pragma once

#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"

#include <functional>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// The type tags of values in the binary value encoding of persistent objects and
// component streams; a value is its tag byte and its payload, little-endian.
enum TValueType : Byte {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

class TStream : public TObject {
 public:
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  // Returns the new position.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

  Integer Read(TBytes& Buffer, Integer Offset, Integer Count);
  Integer Write(const TBytes& Buffer, Integer Offset, Integer Count);

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  // The size, found by seeking to the end and back.
  virtual Int64 Size();
  // The base class cannot change its size: raises EStreamError.
  virtual void SetSize(Int64 NewSize);

  // Exactly Count bytes or EReadError "Stream read error".
  void ReadBuffer(void* Buffer, NativeInt Count);
  // Exactly Count bytes or EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, NativeInt Count);
  // Copies Count bytes from Source (0: the whole Source from its start); returns the count.
  Int64 CopyFrom(TStream* Source, Int64 Count = 0);
};

// A stream over one block of memory.
class TCustomMemoryStream : public TStream {
 public:
  Integer Read(void* Buffer, Integer Count) override;
  using TStream::Read;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return fSize; }
  using TStream::SetSize;
  // Writes the whole content into Stream (nothing when empty).
  virtual void SaveToStream(TStream* Stream);
  // Creates or truncates the file and writes the whole content.
  void SaveToFile(const String& FileName);
  void* Memory() const { return fMemory; }

 protected:
  void SetPointer(void* Ptr, NativeInt Size) {
    fMemory = Ptr;
    fSize = Size;
  }
  void* fMemory = nullptr;
  NativeInt fSize = 0;
  NativeInt fPosition = 0;  // may lie outside 0..fSize
};

// A memory stream that owns its block and grows it in steps of 8192 bytes.
class TMemoryStream : public TCustomMemoryStream {
 public:
  static constexpr NativeInt MemoryDelta = 8192;
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;
  ~TMemoryStream() override;

  Integer Write(const void* Buffer, Integer Count) override;
  using TStream::Write;
  // Sets the capacity to NewSize (so setting the current size trims the block); a
  // position beyond the new size moves to the end. A negative size raises EStreamError.
  void SetSize(Int64 NewSize) override;
  // SetSize for a caller that writes every byte it adds itself: those bytes are not
  // zeroed first.
  void SetSizeForOverwrite(Int64 NewSize) { Resize(NewSize, false); }
  void Clear();
  // Reads the whole of Stream (from its start) into this stream.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  NativeInt Capacity() const { return fCapacity; }

 protected:
  void SetCapacity(NativeInt NewCapacity);
  // Gives the block to use for NewCapacity bytes (rounded up to MemoryDelta unless it
  // equals the size); raises EStreamError "Out of memory while expanding memory stream".
  virtual void* Realloc(NativeInt& NewCapacity);
  NativeInt fCapacity = 0;

 private:
  void Resize(Int64 NewSize, bool AZeroNewBytes);
};

// A memory stream whose block is a byte array.
class TBytesStream : public TMemoryStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(TBytes ABytes);
  ~TBytesStream() override;
  // The block: its length is the capacity, the first Size() bytes are the content.
  const TBytes& Bytes() const { return fBytes; }

 protected:
  void* Realloc(NativeInt& NewCapacity) override;

 private:
  TBytes fBytes;
};

// A read-only window of ASize bytes of another stream, starting at AStart: reading it reads
// the other stream there, without a copy (the other stream's position moves). A window of a
// window reads the outer stream directly and ends where the outer window ends. Writing
// raises EStreamError.
class TStreamSlice : public TStream {
 public:
  TStreamSlice(TStream& AStream, Int64 AStart, Int64 ASize);
  Integer Read(void* Buffer, Integer Count) override;
  using TStream::Read;
  Integer Write(const void* Buffer, Integer Count) override;
  using TStream::Write;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return fSize; }

 private:
  TStream* fStream;
  Int64 fStart;
  Int64 fSize;
  Int64 fPosition = 0;  // may lie outside 0..fSize
};

// A stream over an operating-system file handle; the handle is not closed by it.
class THandleStream : public TStream {
 public:
  explicit THandleStream(THandle AHandle) : fHandle(AHandle) {}
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  using TStream::Read;
  using TStream::Write;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  // Truncates or extends the file; raises EOSError when the system refuses.
  void SetSize(Int64 NewSize) override;
  THandle Handle() const { return fHandle; }

 protected:
  THandle fHandle;
};

// The handles of the file streams. They raise EFOpenError "Cannot open file "%s". %s" or
// EFCreateError "Cannot create file "%s". %s", filled with the absolute file name and the
// system's text for the error; a failure leaves no handle open.
THandle OpenFileStreamHandle(const String& FileName, Cardinal Mode);
THandle CreateFileStreamHandle(const String& FileName, Cardinal Rights);

// A file stream: a Mode that contains fmCreate creates (or truncates) the file, any other
// mode opens it. The handle is closed with the stream.
class TFileStream : public THandleStream {
 public:
  TFileStream(const String& AFileName, Cardinal Mode, Cardinal Rights = 0);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const String& FileName() const { return fFileName; }

 private:
  String fFileName;
};

// Saves the bytes as the file's whole content, the way the framework's SaveToFile methods
// do: an existing file (a link is followed to it) is replaced only once the new content is
// complete on disk, and keeps its permission bits; where nothing can be made beside it (the
// name is no regular file, the file may not be written, or its folder may not be written)
// the file is written in place as a plain create would. Raises EFCreateError or EWriteError.
void SaveBytesToFile(const String& FileName, const TBytes& Bytes);
// Saves what AWrite writes into a stream as the file's content, as SaveBytesToFile does:
// nothing reaches the file unless AWrite completes.
void SaveStreamToFile(const String& FileName, const std::function<void(TStream&)>& AWrite);

// The reader and writer that component streaming passes blocks through. They move
// exactly the count asked or raise (EReadError / EWriteError).
class TReader : public TObject {
 public:
  explicit TReader(TStream* Stream) : fStream(Stream) {}
  void Read(void* Buffer, Integer Count) { fStream->ReadBuffer(Buffer, Count); }
  TStream* Stream() const { return fStream; }

 private:
  TStream* fStream;
};

class TWriter : public TObject {
 public:
  explicit TWriter(TStream* Stream) : fStream(Stream) {}
  void Write(const void* Buffer, Integer Count) { fStream->WriteBuffer(Buffer, Count); }
  TStream* Stream() const { return fStream; }

 private:
  TStream* fStream;
};
