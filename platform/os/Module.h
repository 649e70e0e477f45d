// Loaded modules: the file of a module (the shared library or the program) found with
// dladdr, the package folder, and loading shared libraries by file name.
#pragma once

#include "platform/runtime/Types.h"

// The absolute file name of the module that contains Address; the program's own file
// for nullptr. Empty when unknown.
String ModuleFileNameOf(const void* Address);
// The program's own file (the executable of the process); empty when unknown.
String ProgramFileName();

// The package folder with a trailing '/': the environment variable NX_PACKAGE_DIR when
// set (tests point it at a folder of their own), else the folder of this module's file,
// or that folder's parent when only the parent holds the file AMarkerFile (none given:
// the module's folder).
String PackageFolder(const String& AMarkerFile = String());

// A shared library loaded with dlopen (every symbol resolved now, none shared with
// later loads).
using HMODULE = void*;
// Loads the library; nullptr on failure (LibraryErrorText tells why).
HMODULE LoadLibrary(const String& FileName);
// The library when it is already in the process (loaded by another library), with a
// reference of its own that FreeLibrary gives back; nullptr when it is not: nothing is
// loaded.
HMODULE LoadedLibrary(const String& FileName);
// Unloads a library LoadLibrary gave; false on failure. nullptr is ignored (true).
bool FreeLibrary(HMODULE Module);
// The address of an exported symbol; nullptr when the library does not export it.
void* GetProcAddress(HMODULE Module, const char* Name);
// The reason of the last failure of the calling thread's LoadLibrary, FreeLibrary or
// GetProcAddress; empty when there was none since the last call.
String LibraryErrorText();
// The error number (errno value) of that failure, 0 when there was none: the number
// whose system text ends the reason (ENOENT for a library that was not found), else
// ENOEXEC (a file that is there but is no loadable library of this machine).
int LibraryErrorCode();
