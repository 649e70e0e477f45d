// File handles, file names and folders: the operating-system side of the file streams
// and of the framework's path helpers. The path delimiter is '/'. File names are UTF-16
// and reach the system as UTF-8.
#pragma once

#include "platform/runtime/Types.h"

#include <functional>

using THandle = int;
constexpr THandle INVALID_HANDLE_VALUE = -1;

constexpr char16_t PathDelim = u'/';

// Open modes of FileOpen and the file streams. The access part is the low two bits;
// the sharing flags are accepted and ignored (POSIX has no mandatory share modes).
constexpr Cardinal fmCreate = 0xFF00;
constexpr Cardinal fmOpenRead = 0x0000;
constexpr Cardinal fmOpenWrite = 0x0001;
constexpr Cardinal fmOpenReadWrite = 0x0002;
constexpr Cardinal fmShareCompat = 0x0000;
constexpr Cardinal fmShareExclusive = 0x0010;
constexpr Cardinal fmShareDenyWrite = 0x0020;
constexpr Cardinal fmShareDenyRead = 0x0030;
constexpr Cardinal fmShareDenyNone = 0x0040;

// Opens an existing file; INVALID_HANDLE_VALUE on failure (errno tells why). A folder
// cannot be opened as a file (EISDIR).
THandle FileOpen(const String& FileName, Cardinal Mode);
// Creates or truncates a file for reading and writing. Rights are the permission bits;
// 0 means the usual 0666 (less the process umask).
THandle FileCreate(const String& FileName, Cardinal Rights = 0);
void FileClose(THandle Handle);
// The process's file-creation mask, read without changing it (changing it for a moment
// would give files that other threads create meanwhile full permissions). Where the
// system does not tell it, 077: no permission is granted that a mask might deny.
Cardinal ProcessUmask();

// The last operating-system error of the calling thread and its text.
int GetLastOSError();
String SysErrorMessage(int ErrorCode);

// Name helpers. ExpandFileName makes a name absolute against the current folder and
// resolves "." and ".." textually (links are not followed); a trailing '/' is kept.
String ExpandFileName(const String& FileName);
String GetCurrentDir();
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
String ExtractFilePath(const String& FileName);  // up to and including the last '/'
String ExtractFileName(const String& FileName);  // after the last '/'

// True for an existing entry that is not a folder (links are followed).
bool FileExists(const String& FileName);
bool DirectoryExists(const String& Name);
// Creates one folder level with the permission bits Rights (less the umask); false when
// it could not be created (an existing entry of the name included).
bool CreateDir(const String& Name, Cardinal Rights = 0777);
// Size of a file (a folder counts 0); -1 when it cannot be read.
Int64 FileSizeOf(const String& FileName);
// The names in a folder (without "." and ".."), sorted bytewise; empty when the folder cannot
// be opened; a listing that breaks off raises EOSError (never a part of the folder).
std::vector<String> ListFolder(const String& Folder);

// True when an entry of the name exists, whatever it is (a link is not followed).
bool EntryExists(const String& Name);
// Creates the folder and every missing folder above it with the permission bits Rights
// (less the umask); true when the folder exists afterwards.
bool ForceDirectories(const String& Folder, Cardinal Rights = 0777);
// Moves a file to a new name, never replacing an existing entry: false with errno EEXIST when To
// exists, false with errno set on other failures. Across file systems the file is copied (to a name
// created exclusively) and the original removed; if it cannot be, the new name goes again (false).
bool MoveFileNoReplace(const String& From, const String& To);
// Appends the bytes to the end of an existing file (CreateNew false) or to a new file
// created exclusively with the permission bits Rights (CreateNew true); a link in place
// of the file is refused. Writes everything, continuing after interruptions. Returns the
// file's size before the append. Raises EOSError with the system's reason.
Int64 AppendToFile(const String& FileName, const std::string& Bytes, bool CreateNew, Cardinal Rights = 0600);

// Creates a new empty file exclusively with the permission bits Rights: an existing
// entry of the name (a link included) is never opened. INVALID_HANDLE_VALUE with errno
// set on failure (EEXIST when the name is taken).
THandle FileCreateExclusive(const String& FileName, Cardinal Rights = 0600);
// Copies a file. The copy is written under a fresh name in the target's folder and put
// in place only once complete, so a failure leaves the target as it was; the source is
// never changed. With FailIfExists an existing target makes the copy fail (EEXIST).
// False with errno set on failure.
bool CopyFileTo(const String& From, const String& To, bool FailIfExists);
// Moves or renames a file, replacing an existing target file in one step. Across file
// systems the file is copied as CopyFileTo does and the original removed; when the
// original cannot be removed the copy is taken away again. A failure leaves the source
// where it was. False with errno set on failure.
bool RenameFile(const String& From, const String& To);
// Removes an empty folder; false with errno set.
bool RemoveDir(const String& Name);

// What an entry is, links not followed.
enum TEntryKind { ekNone, ekFile, ekDirectory, ekSymLink, ekOther };
TEntryKind EntryKindOf(const String& Name);

// Called for each entry that could not be removed (its path and the system's error
// code); returning false stops the walk.
using TRemoveErrorFunc = std::function<bool(const String& Path, int Error)>;
// Removes everything inside Folder, deepest entries first. A symbolic link is removed
// itself and never followed, so nothing outside the tree is touched. A Folder that is
// missing, not a folder or a link gives nothing to do. False when an entry could not be
// removed (after OnError was asked) or the walk was stopped.
bool RemoveFolderContents(const String& Folder, const TRemoveErrorFunc& OnError);

// Reads the whole file into Bytes, continuing after interruptions; false with errno set
// when it cannot be opened or read (Bytes is then empty).
bool ReadFileContent(const String& FileName, std::string& Bytes);
