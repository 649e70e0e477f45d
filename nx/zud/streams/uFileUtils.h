// File and folder operations: copy, move, rename and delete files; create, empty and
// delete folders. Every operating-system failure raises EOSError with the system's
// code and text, unless the caller asks to ignore it.
#pragma once

#include "platform/runtime/SysUtils.h"

class CFxFile {
 public:
  CFxFile() = delete;

  // Copies the file; without ACanOverwrite an existing target makes the copy fail. The
  // target appears only once complete; the source is never changed.
  static void Copy(const String& ASourceFile, const String& ATargetFile, bool ACanOverwrite);
  static void Delete(const String& AFileName, bool AIgnoreError);
  // Moves or renames the file (across file systems too); an existing entry under the
  // new name makes it fail (EEXIST) and is left as it was.
  static void Rename(const String& AOldName, const String& ANewName);
  // Rename that replaces an existing target file (a read-only one too) in one step; a
  // failure leaves the source where it was.
  static void Move(const String& ASrcFileName, const String& ADestFileName);
  // The name after the last path delimiter without its extension (from the last ".").
  static String ExtractFileNameWithoutExt(const String& AName);
  // Each of \ / : * ? " < > | replaced by AReplacement (which may be empty or longer), in
  // this order: the characters of a replacement still to come are replaced in their turn.
  static String ReplaceNotAllowedChars(const String& AFileName, const String& AReplacement);
};

class CFxDirectory {
 public:
  CFxDirectory() = delete;

  // Creates the folder with every missing level; an existing folder is no failure.
  static void Create(const String& APath);
  // Deletes the folder with everything in it. Symbolic links inside are removed, never
  // followed. With AIgnoreError an entry that cannot be deleted is skipped and the walk
  // goes on; otherwise the first failure stops it and is raised (what was deleted by
  // then stays deleted).
  static void Delete(const String& APath, bool AIgnoreError);
  // Deletes what is in the folder and keeps the folder; a missing folder is nothing to do.
  static void Empty(const String& APath, bool AIgnoreError);
};
