// The module-wide objects of the application frame, created at module load and freed
// at unload in this order: logs (with the in-memory monitor; then the start-up lines of
// the command line go to the system log), the log of the services,
// the root context, the configuration reader's container, the hook libraries, the DLL
// project's container and the structure manager of the business classes. Finalisation
// runs in the reverse order and then gives back the SQLite library (adopted/sqlite3),
// once nothing can use it any more.
#pragma once

void FrameUnitsInitialization();
void FrameUnitsFinalization();
