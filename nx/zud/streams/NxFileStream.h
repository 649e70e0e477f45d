// The framework's file stream: a handle stream that reports open and create failures
// with the absolute file name and the system's text for the error.
#pragma once

#include "platform/classes/Streams.h"

class TNxFileStream : public THandleStream {
 public:
  // Exactly fmCreate creates (or truncates) the file with Rights; any other Mode, also
  // fmCreate combined with sharing flags, opens it. Raises EFCreateError
  // "Cannot create file "%s". %s" or EFOpenError "Cannot open file "%s". %s".
  TNxFileStream(const String& FileName, Cardinal Mode);
  TNxFileStream(const String& FileName, Cardinal Mode, Cardinal Rights);
  ~TNxFileStream() override;
  TNxFileStream(const TNxFileStream&) = delete;
  TNxFileStream& operator=(const TNxFileStream&) = delete;
};
