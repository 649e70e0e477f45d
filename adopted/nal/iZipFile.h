// The zip archive interface through which the module reads and writes zip archives.
#pragma once

#include "platform/runtime/Interfaces.h"

enum TNxZipFileOpenMode : uint8_t { zfomRead, zfomReadWrite, zfomWrite };

class INxZipFile : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{92413AAB-9C85-48DC-ADBD-B94D357A5FD0}");
  virtual String GetPassword() = 0;
  virtual void SetPassword(const String& value) = 0;
  virtual String GetFileName(int32_t index) = 0;
  virtual int32_t GetFileCount() = 0;
  virtual int32_t GetModifiedDateTime(int32_t index) = 0;
  virtual int64_t GetUncompressSize(int32_t index) = 0;
  virtual void Open(const String& fileName, TNxZipFileOpenMode mode) = 0;
  virtual void OpenBytes(const TBytes& archive) = 0;
  virtual void Close() = 0;
  virtual void Read(const String& entryName, TBytes& target) = 0;
  virtual void Read(int32_t index, TBytes& target) = 0;
  virtual void Add(const String& fileName, const String& archiveName) = 0;
  virtual void AddBytes(const TBytes& source, const String& archiveName) = 0;
  virtual int32_t IndexOf(const String& entryName) = 0;
  virtual void Extract(const String& entryName, const String& folder, bool createSubfolders) = 0;
  virtual void ExtractAll(const String& folder, bool createSubfolders) = 0;
  // Whether the entry is a folder: its name ends in '/' or '\' or it carries the
  // directory attribute (false for an index out of range). Extraction without subfolders
  // writes nothing for it.
  virtual bool IsFolder(int32_t index) = 0;

  int32_t FileCount() { return GetFileCount(); }
};
