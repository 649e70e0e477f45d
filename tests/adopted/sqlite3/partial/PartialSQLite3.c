/* A library that offers only two of SQLite's entry points: the loader must resolve
   these and report every other one as missing. */
const char* sqlite3_libversion(void) { return "partial"; }
int sqlite3_libversion_number(void) { return 42; }
