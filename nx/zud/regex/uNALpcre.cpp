/*
 * Binds the PCRE2 entry points at run time and holds the state that all regular expressions share:
 * the entry table, the locale's character tables and the match limits. A three-valued load state
 * drives the binding: LoadPcreLibrary moves it from unknown to loaded or missing, and PcreEntries
 * turns a missing library into an exception. PcreLocaleTables goes through PcreEntries first, so
 * it can't call an unbound pointer. The match limits stand apart from loading and can be read or
 * set before the library is bound.
 */
#include "nx/zud/regex/uNALpcre.h"

#include "nx/zud/system/ZUDDllFunc.h"
#include "nx/zud/regex/uNALJclPCRE.h"

#include <atomic>
#include <mutex>

namespace {
// The Debian soname of the 16-bit library.
constexpr char16_t kPcreLibrary[] = u"libpcre2-16.so.0";

// lsMissing is remembered like lsLoaded, so a failed load is not tried again on each call; only
// SetPcreLibraryFileName sets the state back to lsUnknown.
enum TLoadState : int { lsUnknown, lsLoaded, lsMissing };

std::mutex gLoadLock;
std::atomic<int> gState{lsUnknown};
TPcreEntries gEntries{};
String gLibraryFileName;  // empty: kPcreLibrary
const uint8_t* gLocaleTables = nullptr;
std::once_flag gLocaleTablesOnce;

// The starting values come from the member defaults of TPcreMatchLimits, so the numbers are kept
// in one place.
std::atomic<uint32_t> gMatchLimit{TPcreMatchLimits().MatchLimit};
std::atomic<uint32_t> gDepthLimit{TPcreMatchLimits().DepthLimit};
std::atomic<uint32_t> gHeapLimit{TPcreMatchLimits().HeapLimitKiB};

template <class F>
bool Resolve(HMODULE lib, F& entry, const char* name) {
  entry = reinterpret_cast<F>(ZUDDllFunc::GetProcAddress(lib, name));
  return entry != nullptr;
}

// Gives true only if every name resolves; `&=` does not short-circuit, so the remaining names are
// still looked up after one fails.
bool ResolveAll(HMODULE lib, TPcreEntries& e) {
  bool ok = true;
  ok &= Resolve(lib, e.compile, "pcre2_compile_16");
  ok &= Resolve(lib, e.code_free, "pcre2_code_free_16");
  ok &= Resolve(lib, e.pattern_info, "pcre2_pattern_info_16");
  ok &= Resolve(lib, e.config, "pcre2_config_16");
  ok &= Resolve(lib, e.match, "pcre2_match_16");
  ok &= Resolve(lib, e.dfa_match, "pcre2_dfa_match_16");
  ok &= Resolve(lib, e.match_data_create, "pcre2_match_data_create_16");
  ok &= Resolve(lib, e.match_data_free, "pcre2_match_data_free_16");
  ok &= Resolve(lib, e.get_ovector_pointer, "pcre2_get_ovector_pointer_16");
  ok &= Resolve(lib, e.get_ovector_count, "pcre2_get_ovector_count_16");
  ok &= Resolve(lib, e.substring_number_from_name, "pcre2_substring_number_from_name_16");
  ok &= Resolve(lib, e.get_error_message, "pcre2_get_error_message_16");
  ok &= Resolve(lib, e.match_context_create, "pcre2_match_context_create_16");
  ok &= Resolve(lib, e.match_context_free, "pcre2_match_context_free_16");
  ok &= Resolve(lib, e.set_match_limit, "pcre2_set_match_limit_16");
  ok &= Resolve(lib, e.set_depth_limit, "pcre2_set_depth_limit_16");
  ok &= Resolve(lib, e.set_heap_limit, "pcre2_set_heap_limit_16");
  ok &= Resolve(lib, e.set_callout, "pcre2_set_callout_16");
  ok &= Resolve(lib, e.jit_compile, "pcre2_jit_compile_16");
  ok &= Resolve(lib, e.maketables, "pcre2_maketables_16");
  ok &= Resolve(lib, e.maketables_free, "pcre2_maketables_free_16");
  ok &= Resolve(lib, e.compile_context_create, "pcre2_compile_context_create_16");
  ok &= Resolve(lib, e.compile_context_free, "pcre2_compile_context_free_16");
  ok &= Resolve(lib, e.set_character_tables, "pcre2_set_character_tables_16");
  ok &= Resolve(lib, e.set_newline, "pcre2_set_newline_16");
  ok &= Resolve(lib, e.set_bsr, "pcre2_set_bsr_16");
  return ok;
}
}  // namespace

bool LoadPcreLibrary() {
  // This acquire pairs with the release store below: a thread that reads lsLoaded here also sees
  // the filled gEntries without taking the lock.
  int state = gState.load(std::memory_order_acquire);
  if (state == lsUnknown) {
    std::lock_guard<std::mutex> lock(gLoadLock);
    // Another thread may have finished loading while this one waited for the lock, so the state is
    // read again; the mutex already gives the ordering, so relaxed is enough.
    state = gState.load(std::memory_order_relaxed);
    if (state == lsUnknown) {
      // Loaded once and never unloaded: compiled patterns live as long as their owners.
      HMODULE lib = ZUDDllFunc::LoadLibrary(gLibraryFileName.empty() ? String(kPcreLibrary) : gLibraryFileName);
      // Resolved into a local table first, so a library lacking one entry leaves gEntries
      // untouched.
      TPcreEntries entries{};
      state = lib && ResolveAll(lib, entries) ? lsLoaded : lsMissing;
      if (state == lsLoaded) gEntries = entries;
      gState.store(state, std::memory_order_release);
    }
  }
  return state == lsLoaded;
}

const TPcreEntries& PcreEntries() {
  if (!LoadPcreLibrary()) throw EPCREError(u"PCRE library not loaded", 0);
  return gEntries;
}

const uint8_t* PcreLocaleTables() {
  const TPcreEntries& pcre = PcreEntries();
  // A null result also uses up the once flag, so later calls raise the same error without another
  // attempt. A missing library throws before this line and leaves the flag unused.
  std::call_once(gLocaleTablesOnce, [&] { gLocaleTables = pcre.maketables(nullptr); });
  if (!gLocaleTables) throw EPCREError(u"Out of memory", -6);
  return gLocaleTables;
}

TPcreMatchLimits PcreMatchLimits() {
  TPcreMatchLimits r;
  r.MatchLimit = gMatchLimit.load(std::memory_order_relaxed);
  r.DepthLimit = gDepthLimit.load(std::memory_order_relaxed);
  r.HeapLimitKiB = gHeapLimit.load(std::memory_order_relaxed);
  return r;
}

// Each limit is atomic by itself, but the three are not stored as one unit.
void SetPcreMatchLimits(const TPcreMatchLimits& ALimits) {
  gMatchLimit.store(ALimits.MatchLimit, std::memory_order_relaxed);
  gDepthLimit.store(ALimits.DepthLimit, std::memory_order_relaxed);
  gHeapLimit.store(ALimits.HeapLimitKiB, std::memory_order_relaxed);
}

void nx_detail::SetPcreLibraryFileName(const String& AFileName) {
  std::lock_guard<std::mutex> lock(gLoadLock);
  gLibraryFileName = AFileName;
  gState.store(lsUnknown, std::memory_order_release);
}
