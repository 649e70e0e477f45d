/*
 * Ties a file handle to the life of a stream object.
 */
#include "nx/zud/streams/NxFileStream.h"

#include "nx/zud/streams/iZUDFile.h"

TNxFileStream::TNxFileStream(const String& FileName, Cardinal Mode) : TNxFileStream(FileName, Mode, 0) {}

// The handle is obtained before the base is built, so if that raises, the destructor does not run.
TNxFileStream::TNxFileStream(const String& FileName, Cardinal Mode, Cardinal Rights)
    : THandleStream(Mode == fmCreate ? CreateFileStreamHandle(FileName, Rights) : OpenFileStreamHandle(FileName, Mode)) {}

TNxFileStream::~TNxFileStream() {
  if (fHandle != INVALID_HANDLE_VALUE) ZUDFile::FileClose(fHandle);
}
