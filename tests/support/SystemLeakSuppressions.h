#pragma once
// The leaks of the system's libraries that a sanitizer run must not count as ours, one road
// each, named by the module the allocation is made in (these libraries have no frame pointers,
// so the leak checker's stack ends in them and names no function of theirs):
// - libdbus-1: SDL's video start-up opens the session bus; libdbus keeps that shared
//   connection and its read buffers (realloc under _dbus_read) until the process ends, and
//   SDL 2.26 has no way to shut libdbus down.
// A leak whose stack passes through SDL or X11 from code of ours is reported.
namespace nx_test {
inline constexpr const char* kSystemLeakSuppressions = "leak:libdbus-1.so\n";
}
