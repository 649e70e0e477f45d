// A file read as a seekable input stream through the file-system seam, for code that
// reads with std::istream (the XML parser's file input). Reads are buffered; a read or
// seek the system refuses raises EReadError with the system's text (an istream over the
// buffer sets its badbit then, and passes the error on where its exceptions() ask for
// badbit) and is remembered in Error().
#pragma once

#include <streambuf>
#include <string>
#include <vector>

class TFileInBuf : public std::streambuf {
 public:
  // Opens the file for reading; Open() tells whether that worked (errno then in Error()).
  explicit TFileInBuf(const std::string& aPath, size_t aBufferSize = 65536);
  ~TFileInBuf() override;
  TFileInBuf(const TFileInBuf&) = delete;
  TFileInBuf& operator=(const TFileInBuf&) = delete;

  bool Open() const { return fFd >= 0; }
  // The errno of the failed open, read or seek; 0 while none failed.
  int Error() const { return fError; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type aOff, std::ios_base::seekdir aDir, std::ios_base::openmode aMode) override;
  pos_type seekpos(pos_type aPos, std::ios_base::openmode aMode) override;

 private:
  int fFd = -1;
  int fError = 0;
  std::vector<char> fBuffer;
};
