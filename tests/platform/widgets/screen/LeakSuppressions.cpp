// The sanitizer build: the system libraries' own leaks are not this program's to free.
#include "tests/support/SystemLeakSuppressions.h"

extern "C" const char* __lsan_default_suppressions() { return nx_test::kSystemLeakSuppressions; }
