// TNCLFileIterator: a non-visual component that walks the files below a root folder and
// reports each through events, letting a handler veto a file first. The walk goes
// through the file-system door (platform/files/FileSystem) and never follows a link: a link to
// a folder is neither entered nor reported, any other link is reported as itself.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Sets.h"
#include "platform/runtime/SysUtils.h"

#include <functional>

extern const char16_t* const SNCLFileIteratorCannotChange;  // "Nie je možné meniť nastavenie ..."
extern const char16_t* const SNCLFileIteratorNotAvailable;  // "Vyhľadávanie súborov nie je ..."

NX_DECLARE_EXCEPTION(ENCLFileIteratorError, Exception);

enum TNCLFileIteratorOption : Byte { fiPath, fiDetails, fiRecurseFolders };
using TNCLFileIteratorOptions = TSet<TNCLFileIteratorOption>;

enum class TNCLFileIteratorStatus : Byte { fsIdle, fsActive, fsTerminated };

// The attribute bits of TNCLFileInfo.Attr.
constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;
constexpr Integer faDirectory = 0x10;

struct TNCLFileInfo {
  Integer Size = 0;  // the low 32 bits of the size
  Integer Time = 0;  // packed DOS date (high word) and time (low word), local time
  Integer Attr = 0;
};

using TNCLAddFileEvent = std::function<void(TObject* Sender, const String& FileName, TNCLFileInfo FileInfo)>;
using TNCLAddFileQueryEvent =
    std::function<void(TObject* Sender, const String& FileName, TNCLFileInfo FileInfo, bool& CanAdd)>;

// Seconds since 1970 as a packed DOS date and time of the local time zone; 0 outside the
// years 1980..2107 that the form holds.
Integer UnixTimeToDosDateTime(Int64 ASeconds);

class TNCLCustFileIterator : public TComponent {
 public:
  explicit TNCLCustFileIterator(TComponent* AOwner = nullptr);

  TNCLFileIteratorOptions Options() const { return FOptions; }
  void SetOptions(TNCLFileIteratorOptions Value);
  TNCLFileIteratorStatus Status() const { return FStatus; }
  bool IsIdle() const { return FStatus == TNCLFileIteratorStatus::fsIdle; }
  const String& RootFolder() const { return FRootFolder; }
  void SetRootFolder(const String& Value);

  // The walk, depth first in the order the file system lists the entries; nothing at all
  // without an add event. ENCLFileIteratorError while a walk runs.
  void Iterate();
  // Stops a running walk at the next folder entry.
  void Cancel();

  TNCLAddFileEvent OnAddFile;
  TNCLAddFileQueryEvent OnAddFileQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnTerminate;

 protected:
  virtual void IterateFolder(String AFolder);
  virtual void DoAddFile(const String& FileName, const TNCLFileInfo& FileInfo);
  virtual void DoAddFileQuery(const String& FileName, const TNCLFileInfo& FileInfo, bool& CanAdd);
  virtual void DoActivate();
  virtual void DoTerminate();

 private:
  void CheckIdle() const;

  TNCLFileIteratorOptions FOptions;
  TNCLFileIteratorStatus FStatus = TNCLFileIteratorStatus::fsIdle;
  String FRootFolder;
};

class TNCLFileIterator : public TNCLCustFileIterator {
 public:
  using TNCLCustFileIterator::TNCLCustFileIterator;
};
