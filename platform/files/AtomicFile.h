// Writing a file completely or not at all: the bytes go to a temporary file in the
// target's folder, which then replaces the target in one step.
#pragma once

#include "platform/runtime/Types.h"

#include <functional>

// Writes the bytes into a new temporary file beside aFileName (a unique name in the same
// folder), writes them fully, flushes the file to disk, renames it over aFileName and
// flushes the folder (once the rename is done, a folder that cannot be flushed is no
// longer a failure). On any failure before that the temporary file is removed, the target is left
// as it was, and EFCreateError or EWriteError is raised with the system's reason.
// aRights are the new file's permission bits; 0 means the usual 0666 less the umask.
void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, Cardinal aRights = 0);
void WriteFileAtomically(const String& aFileName, const std::string& aBytes, Cardinal aRights = 0);
// As above with the usual permissions; aBeforeReplace runs once the new content is
// complete on disk and before it replaces the target. When it raises, the temporary
// file is removed, the target is left as it was and the exception passes on.
void WriteFileAtomically(const String& aFileName, const TBytes& aBytes, const std::function<void()>& aBeforeReplace);
// Removes a file; false (errno set) when it could not be removed.
bool RemoveFile(const String& aFileName);
// The file's modification time as a local date-time; false when it cannot be read.
bool FileModifiedTime(const String& aFileName, TDateTime& aModified);
