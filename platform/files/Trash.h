// Moving files to the user's trash (the desktop's recycle bin), following the
// freedesktop.org trash layout: $XDG_DATA_HOME/Trash/files and Trash/info.
#pragma once

#include "platform/runtime/Types.h"

// Moves the file into the trash with an info record of its original path and the
// deletion time. False when the file does not exist or could not be moved.
bool MoveFileToTrash(const String& fileName);
// The trash folder in use ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
String TrashFolder();
