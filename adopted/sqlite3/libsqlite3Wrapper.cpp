#include "adopted/sqlite3/libsqlite3Wrapper.h"

#include "platform/runtime/Format.h"
#include "platform/os/Module.h"

#include <iterator>
#include <mutex>

namespace {

// The Debian soname of the library; loaded from the system's library path only.
constexpr char16_t kSQLite3Library[] = u"libsqlite3.so.0";

const char16_t* const SSQLite3LoadLibrary = u"Knižnicu %s sa nepodarilo nahrať.";
const char16_t* const SSQLite3LoadProcedure = u"Procedúru %s sa nepodarilo dohľadať v knižnici %s.";

const char* const kEntryNames[] = {
#define NX_SQLITE3_ENTRY_NAME(Name) #Name,
    NX_SQLITE3_ENTRY_POINTS(NX_SQLITE3_ENTRY_NAME)
#undef NX_SQLITE3_ENTRY_NAME
};
static_assert(std::size(kEntryNames) == nx_sqlite3_detail::eiCount);

// Loading is serialised so that concurrent first calls load the library once.
std::mutex gLoadLock;
HMODULE gLibrary = nullptr;
String gLibraryFileName;  // empty: kSQLite3Library

String FileNameLocked() { return gLibraryFileName.empty() ? String(kSQLite3Library) : gLibraryFileName; }

}  // namespace

std::atomic<void*> nx_sqlite3_detail::gEntrySlots[nx_sqlite3_detail::eiCount];

void* nx_sqlite3_detail::ResolveEntry(int AIndex) {
  std::lock_guard<std::mutex> lock(gLoadLock);
  void* p = gEntrySlots[AIndex].load(std::memory_order_relaxed);
  if (p) return p;
  if (!gLibrary) {
    gLibrary = LoadLibrary(FileNameLocked());
    if (!gLibrary) throw CFxSQLite3Wrapper::ESQLite3WrapperLoadLibrary(Format(SSQLite3LoadLibrary, {FileNameLocked()}));
  }
  p = GetProcAddress(gLibrary, kEntryNames[AIndex]);
  if (!p)
    throw CFxSQLite3Wrapper::ESQLite3WrapperLoadProcedure(
        Format(SSQLite3LoadProcedure, {Utf8ToString(kEntryNames[AIndex]), FileNameLocked()}));
  gEntrySlots[AIndex].store(p, std::memory_order_release);
  return p;
}

String CFxSQLite3Wrapper::LibraryFileName() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  return FileNameLocked();
}

void SQLite3WrapperUnitFinalization() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  for (auto& slot : nx_sqlite3_detail::gEntrySlots) slot.store(nullptr, std::memory_order_release);
  // The library is not shut down (sqlite3_shutdown): another part of the process may use
  // the same library; freeing only gives back this module's reference.
  FreeLibrary(gLibrary);
  gLibrary = nullptr;
}

void nx_detail::SetSQLite3LibraryFileName(const String& AFileName) {
  std::lock_guard<std::mutex> lock(gLoadLock);
  gLibraryFileName = AFileName;
}
