// Writing a file completely or not at all: the bytes go to a temporary file in the
// target's folder, which then replaces the target in one step.
#pragma once

#include "platform/runtime/Types.h"

#include <functional>
#include <string>
#include <vector>

// Writes the bytes into a new temporary file beside aFileName (a unique name in the same
// folder), writes them fully, flushes the file to disk, renames it over aFileName and
// flushes the folder (once the rename is done, a folder that cannot be flushed is no
// longer a failure). On any failure before that the temporary file is removed, the target is left
// as it was, and EFCreateError or EWriteError is raised with the system's reason.
// aRights are the new file's permission bits; 0 means the usual 0666 less the umask.
void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, Cardinal aRights = 0);
void WriteFileAtomically(const String& aFileName, const std::string& aBytes, Cardinal aRights = 0);
void WriteFileAtomically(const String& aFileName, const void* aData, size_t aSize, Cardinal aRights = 0);
// As above with the usual permissions; aBeforeReplace runs once the new content is
// complete on disk and before it replaces the target. When it raises, the temporary
// file is removed, the target is left as it was and the exception passes on.
void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, const std::function<void()>& aBeforeReplace);

class TScratchFile;

// A file written in parts and put in place in one step: the parts go to a new temporary
// file beside the target (its name a dot, the target's name and six random characters),
// which Commit flushes to disk and renames over the target. A failure on the way is kept
// and raised by Commit as WriteFileAtomically raises it, naming the target (EFCreateError
// or EWriteError with the system's reason); until Commit has renamed the file the target
// is as it was, and a writer that is not committed removes its temporary file. While the
// writer lives it holds a lock on its temporary file, by which RemoveStaleTemporaryFiles
// tells it from one that a killed process left behind.
class TAtomicFileWriter {
 public:
  // aRights as for WriteFileAtomically.
  explicit TAtomicFileWriter(const String& aFileName, Cardinal aRights = 0);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;
  void Write(const void* aData, size_t aSize);
  // Writes the bytes kept in aScratch; its failure becomes the writer's.
  void Take(TScratchFile& aScratch);
  // Puts the file in place; aBeforeReplace as for WriteFileAtomically. Once called, the
  // writer is done whether it succeeds or not.
  void Commit(const std::function<void()>& aBeforeReplace = nullptr);
  // Puts the file in place under aFileName (a name in the target's folder) only where no
  // file of that name exists: the name is taken in one step, so of several writers
  // racing for one name exactly one gets it, and nothing is ever replaced. False when the
  // name is taken; the writer then stays ready for another name. Any other failure raises
  // as Commit does, naming aFileName, and the writer is done.
  bool CommitNew(const String& aFileName);
  // Whether the bytes written so far equal the content of the file aFileName (flushed to
  // disk first, as a commit would); false as well when that file cannot be read. A failure
  // of the writer itself raises as Commit does.
  bool SameContentAs(const String& aFileName);
  // The name the target of a temporary file of a writer had, when aName (a bare name) is
  // the name of such a file.
  static bool TargetOfTemporaryName(const std::string& aName, std::string& aTarget);

 private:
  void Fail(int aError, bool aCreate = false);  // keeps the first failure, removes the temporary file
  void Flush();                                  // the content on disk, or the kept failure raised
  void Placed();                                 // the temporary file now has its final name

  String fFileName;
  std::string fFolder;  // the target's, ending with '/'; empty for the working folder
  std::string fTemp;    // empty once removed or renamed
  int fFd = -1;
  int fError = 0;
  bool fCreateFailed = false;
  bool fFlushed = false;
};

// Bytes set aside in a file without a name in a folder (the name it is made with is
// removed at once): written in parts, they are taken into the file they belong to by
// TAtomicFileWriter::Take. Nobody else sees the file, and it is gone with the object, or
// with the process. A failure is kept for the writer that takes the bytes.
class TScratchFile {
 public:
  // aFolder ends with '/' (empty for the working folder).
  explicit TScratchFile(const std::string& aFolder);
  ~TScratchFile();
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  void Write(const void* aData, size_t aSize);
  // Whether aName (a bare name) is the name such a file is made with.
  static bool IsScratchName(const std::string& aName);

 private:
  friend class TAtomicFileWriter;
  void Fail(int aError);

  std::string fName;  // while the file still has it
  int fFd = -1;
  int fError = 0;
  bool fCreateFailed = false;
};

// Removes from the folder (ending with '/', empty for the working folder) what writers of
// this kind left behind when their process ended before they were done, killed say: the
// temporary files of TAtomicFileWriter whose target's name aIsOwnTarget accepts, and the
// files TScratchFile made there and had no time to remove. A file goes only when no
// writer holds it, it is a plain file, and nothing has written to it for a minute (a writer
// takes its lock the moment it makes the file). Returns how many went. Best effort: a
// folder that cannot be listed, or a file that cannot be looked at or locked, stays.
size_t RemoveStaleTemporaryFiles(const std::string& aFolder, const std::function<bool(const std::string&)>& aIsOwnTarget);

// Removes a file; false (errno set) when it could not be removed.
bool RemoveFile(const String& aFileName);
// The file's modification time as a local date-time; false when it cannot be read.
bool FileModifiedTime(const String& aFileName, TDateTime& aModified);
