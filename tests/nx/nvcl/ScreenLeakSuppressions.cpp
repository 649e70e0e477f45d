// Under a screen, what the system's libraries beneath SDL keep until the process ends (the
// D-Bus connection its X11 driver opens) is not the test program's to free. Every test program
// of the controls links this file (weak: another test file of a program may name its own).
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libgcc_s.so\n";
}
