// Under a screen, the system libraries' own leaks are not the test program's to free. Every
// test program of the controls links this file (weak: another test file of a program may name
// its own).
#include "tests/support/SystemLeakSuppressions.h"

extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return nx_test::kSystemLeakSuppressions;
}
