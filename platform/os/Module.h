// Loaded modules: the file of a module (the shared library or the program) found with
// dladdr, the package folder, and loading shared libraries by file name.
#pragma once

#include "platform/runtime/Types.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__)
#define NX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define NX_LEAK_CHECKER 1
#endif
#endif
#ifdef NX_LEAK_CHECKER
extern "C" void __lsan_ignore_object(const void* AObject);
extern "C" void __lsan_register_root_region(const void* ABegin, size_t ASize);
#endif

// AObject, made once and never destroyed on purpose: destructors of static objects, the
// module's detach and ending threads may still use it, whatever order they run in. When the
// module is unloaded it stays behind, with what it holds, as a known and bounded remainder;
// the leak checker of the checked builds is told so (the object is no leak, and what it
// holds is reached from it), as it would report them once the module's globals, which
// pointed to them, are unmapped.
template <class T>
T* NeverDestroyed(T* AObject) {
#ifdef NX_LEAK_CHECKER
  __lsan_ignore_object(AObject);
  __lsan_register_root_region(AObject, sizeof(T));
#endif
  return AObject;
}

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
