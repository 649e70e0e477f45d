// TNxZipFile: the zip archive object behind INxZipFile, over our zip library.
#pragma once

#include <memory>

#include "adopted/nal/iZipFile.h"
#include "platform/runtime/SysUtils.h"

class TZipArchive;

NX_DECLARE_EXCEPTION(EZipFile, Exception);
NX_DECLARE_EXCEPTION(EExtractZipFile, EZipFile);

extern const char16_t* const SZipFileExtractError;  // "Nie je možné rozbaliť súbor %s."
extern const char16_t* const SZipFileError;         // "Nastala chyba pri práci so súborom %s."

class TNxZipFile : public TInterfaced<TInterfacedObject, INxZipFile> {
 public:
  TNxZipFile();
  ~TNxZipFile() override;

  String GetPassword() override;
  void SetPassword(const String& value) override;
  String GetFileName(int32_t index) override;
  int32_t GetFileCount() override;
  bool IsFolder(int32_t index) override;
  int32_t GetModifiedDateTime(int32_t index) override;
  int64_t GetUncompressSize(int32_t index) override;
  void Open(const String& fileName, TNxZipFileOpenMode mode) override;
  void OpenBytes(const TBytes& archive) override;
  void Close() override;
  void Read(const String& entryName, TBytes& target) override;
  void Read(int32_t index, TBytes& target) override;
  void Add(const String& fileName, const String& archiveName) override;
  void AddBytes(const TBytes& source, const String& archiveName) override;
  int32_t IndexOf(const String& entryName) override;
  void Extract(const String& entryName, const String& folder, bool createSubfolders) override;
  void ExtractAll(const String& folder, bool createSubfolders) override;

 private:
  TZipArchive& Archive();
  void InstallHandlers();
  std::unique_ptr<TZipArchive> fZipFile;
};

class CfxZipFileFactory {
 public:
  CfxZipFileFactory() = delete;
  // A new zip object with no archive open.
  static TIntfPtr<INxZipFile> NewZipFile();
};
