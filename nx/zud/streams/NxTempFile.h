// Temporary files held through an interface: the object reserves a path in the
// temporary folder (a generated file, a generated name with a chosen extension, or a
// chosen name, possibly inside fresh sub-folders) and, when its last reference goes,
// deletes the file and the sub-folders it made.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(ENxTempFile, Exception);

class INxTempFile : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{42EE3A93-63EF-4B6B-A8B3-023F34E0E176}");
  virtual String GetPath() = 0;
};

class TNxTempFile : public TInterfaced<TInterfacedObject, INxTempFile> {
 public:
  static constexpr Integer cMaxAttempts = 100;  // further tries after a failed creation

  // An empty file with a generated name in the temporary folder.
  static TIntfPtr<INxTempFile> Create();
  // A generated name with the extension AExt ("xml" or ".xml"); the file is not created.
  static TIntfPtr<INxTempFile> CreateWithExt(const String& AExt);
  // AFileName as given when it holds a folder; otherwise AFileName inside a new folder
  // (a packed GUID) of the temporary folder. The file is not created. An existing file
  // raises ENxTempFile unless ACanOverwrite.
  static TIntfPtr<INxTempFile> CreateWithFileName(const String& AFileName, bool ACanOverwrite);
  // The name of AFileName inside a new folder of the temporary folder and, with
  // ACreateSubdir, inside the folders AFileName names below it ("." and ".." parts are
  // left out, so the path stays inside the new folder).
  static TIntfPtr<INxTempFile> CreateWithFileNameWithSubdir(const String& AFileName, bool ACreateSubdir,
                                                           bool ACanOverwrite);

  String GetPath() override;
  ~TNxTempFile() override;

 private:
  TNxTempFile(String ABaseDir, String ASubDir, String AFileName);

  String fBaseDir;
  String fSubDir;
  String fFileName;
};

class CFxTempFile {
 public:
  CFxTempFile() = delete;
  static TIntfPtr<INxTempFile> New() { return TNxTempFile::Create(); }
  static TIntfPtr<INxTempFile> NewWithExt(const String& AExt) { return TNxTempFile::CreateWithExt(AExt); }
  static TIntfPtr<INxTempFile> NewWithFileName(const String& AFileName, bool ACanOverwrite) {
    return TNxTempFile::CreateWithFileName(AFileName, ACanOverwrite);
  }
  static TIntfPtr<INxTempFile> NewWithFileNameWithSubdir(const String& AFileName, bool ACreateSubdir,
                                                        bool ACanOverwrite) {
    return TNxTempFile::CreateWithFileNameWithSubdir(AFileName, ACreateSubdir, ACanOverwrite);
  }
};
