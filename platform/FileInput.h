// Reading a file as a standard input stream, block by block, through the file-system
// seam (platform/FileSystem), for readers that take a std::istream.
#pragma once

#include "platform/Types.h"

#include <istream>
#include <streambuf>
#include <vector>

class TFileInputStream : public std::istream {
 public:
  // Opens the file for reading; the stream is failed (errno set) when it cannot be
  // opened. A read that fails later ends the stream as the end of the file would, and
  // ReadFailed tells it apart.
  explicit TFileInputStream(const String& FileName, size_t BlockSize = 65536);
  ~TFileInputStream() override;
  TFileInputStream(const TFileInputStream&) = delete;
  TFileInputStream& operator=(const TFileInputStream&) = delete;
  bool ReadFailed() const { return fBuffer.Failed(); }

 private:
  class TBuffer : public std::streambuf {
   public:
    TBuffer(int Fd, size_t BlockSize) : fFd(Fd), fBlock(BlockSize) {}
    int Fd() const { return fFd; }
    bool Failed() const { return fFailed; }

   protected:
    int_type underflow() override;

   private:
    int fFd;
    bool fFailed = false;
    std::vector<char> fBlock;
  };
  TBuffer fBuffer;
};
