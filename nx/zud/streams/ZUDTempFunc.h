// Temporary files and folders with unique generated names in the user's temporary
// folder ($TMPDIR, else /tmp). Files are created exclusively (an existing entry of the
// name, a link included, is never opened) and readable by their owner only.
#pragma once

#include "platform/runtime/Guid.h"
#include "platform/runtime/Types.h"

class ZUDTempFunc {
 public:
  ZUDTempFunc() = delete;

  // "File_" + the GUID's first field (8), second and third fields (4 and 4) and its
  // last eight bytes read as one little-endian 64-bit number (16), in upper-case
  // hexadecimal filled with blanks on the left to those widths, then "_~NXT".
  static String GeneratedFileName(const TGUID& AGuid);

  // CreateTempFileEx in the temporary folder.
  static bool CreateTempFile(String& Filename);
  // Creates an empty file with a generated name in Path (mode 0600); Filename receives
  // its path. False on failure (Filename then holds the last name tried); never raises.
  static bool CreateTempFileEx(const String& Path, String& Filename);
  // Creates a folder named by a new packed GUID in the temporary folder (mode 0700);
  // Path receives it without a trailing delimiter. False, Path unchanged, on failure.
  static bool CreateTempDir(String& Path);
};
