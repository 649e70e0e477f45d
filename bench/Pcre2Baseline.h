// What the benchmarks calling libpcre2-16 directly share: a match context with the same
// limits the framework's regular expressions run under.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "nx/zud/regex/uNALpcre.h"

namespace nx_bench {

inline pcre2_match_context_16* NewLimitedMatchContext() {
  pcre2_match_context_16* mc = pcre2_match_context_create_16(nullptr);
  const TPcreMatchLimits limits;
  pcre2_set_match_limit_16(mc, limits.MatchLimit);
  pcre2_set_depth_limit_16(mc, limits.DepthLimit);
  pcre2_set_heap_limit_16(mc, limits.HeapLimitKiB);
  return mc;
}

}  // namespace nx_bench
