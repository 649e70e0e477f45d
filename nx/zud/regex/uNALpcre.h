// The binding of the 16-bit PCRE2 library (libpcre2-16, UTF-16 code units without
// conversion). The library is loaded by its soname from the system's library path on
// the first regular-expression call and stays loaded; while it is missing, every call
// of an entry raises EPCREError "PCRE library not loaded".
//
// Matching is bounded: every match runs under the module's match limits (a count of
// backtracking steps, a depth of nested backtracking points and the memory for them),
// so a pattern from configuration or a script that backtracks without end fails with
// "Match limit" or "Recursion limit" instead of holding the calling thread.
#pragma once

#include "platform/runtime/Types.h"

#include <cstddef>
#include <cstdint>

// The library's own opaque blocks (their layout is the library's).
struct pcre2_real_code_16;
struct pcre2_real_match_data_16;
struct pcre2_real_match_context_16;
struct pcre2_real_compile_context_16;
struct pcre2_callout_block_16;

// The entries the framework calls, resolved by name when the library loads.
struct TPcreEntries {
  using Code = pcre2_real_code_16;
  using MatchData = pcre2_real_match_data_16;
  using MatchContext = pcre2_real_match_context_16;
  using CompileContext = pcre2_real_compile_context_16;
  using CalloutFunc = int (*)(pcre2_callout_block_16*, void*);

  Code* (*compile)(const char16_t*, size_t, uint32_t, int*, size_t*, CompileContext*);
  void (*code_free)(Code*);
  int (*pattern_info)(const Code*, uint32_t, void*);
  int (*config)(uint32_t, void*);
  int (*match)(const Code*, const char16_t*, size_t, size_t, uint32_t, MatchData*, MatchContext*);
  int (*dfa_match)(const Code*, const char16_t*, size_t, size_t, uint32_t, MatchData*, MatchContext*, int*, size_t);
  MatchData* (*match_data_create)(uint32_t, void*);
  void (*match_data_free)(MatchData*);
  size_t* (*get_ovector_pointer)(MatchData*);
  uint32_t (*get_ovector_count)(MatchData*);
  int (*substring_number_from_name)(const Code*, const char16_t*);
  int (*get_error_message)(int, char16_t*, size_t);
  MatchContext* (*match_context_create)(void*);
  void (*match_context_free)(MatchContext*);
  int (*set_match_limit)(MatchContext*, uint32_t);
  int (*set_depth_limit)(MatchContext*, uint32_t);
  int (*set_heap_limit)(MatchContext*, uint32_t);
  int (*set_callout)(MatchContext*, CalloutFunc, void*);
  int (*jit_compile)(Code*, uint32_t);
  const uint8_t* (*maketables)(void*);
  void (*maketables_free)(void*, const uint8_t*);
  CompileContext* (*compile_context_create)(void*);
  void (*compile_context_free)(CompileContext*);
  int (*set_character_tables)(CompileContext*, const uint8_t*);
  int (*set_newline)(CompileContext*, uint32_t);
  int (*set_bsr)(CompileContext*, uint32_t);
};

// True when the library is loaded (loads it on the first call). Thread-safe.
bool LoadPcreLibrary();
// The library's entries; raises EPCREError "PCRE library not loaded" (code 0) when it
// is missing or lacks one of the entries.
const TPcreEntries& PcreEntries();
// The character tables of the current locale, built once per module on first need.
const uint8_t* PcreLocaleTables();

// The bounds every match runs under. MatchLimit counts the backtracking steps of one
// match call, DepthLimit the nesting of backtracking points and HeapLimitKiB the memory
// they may take. The defaults let ordinary patterns over texts of many megabytes run
// and stop a catastrophic pattern within a fraction of a second.
struct TPcreMatchLimits {
  uint32_t MatchLimit = 10'000'000;
  uint32_t DepthLimit = 1'000'000;
  uint32_t HeapLimitKiB = 64 * 1024;
};
TPcreMatchLimits PcreMatchLimits();
// Takes effect at the next match of every regular expression.
void SetPcreMatchLimits(const TPcreMatchLimits& ALimits);

namespace nx_detail {
// For tests: binds the library of this file name at the next call instead of the
// system's libpcre2-16 (an empty name goes back to it). Only while no regular
// expression is in use; a library once loaded is never unloaded.
void SetPcreLibraryFileName(const String& AFileName);
}  // namespace nx_detail
