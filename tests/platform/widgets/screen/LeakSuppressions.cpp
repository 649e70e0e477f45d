// The sanitizer build: what the system's libraries under SDL (the D-Bus connection its
// X11 driver opens) keep until the process ends is not this program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libgcc_s.so\n"; }
