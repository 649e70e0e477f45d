// The types of SQLite's C interface under the framework's names: the opaque handles,
// the value and string arrays and the callback types. The declarations come from the
// library's own header; the library itself is not linked but loaded at run time
// (libsqlite3Wrapper).
#pragma once

#include <sqlite3.h>

// Opaque handles.
using PSQLite3 = sqlite3*;
using PSQLite3Stmt = sqlite3_stmt*;
using PSQLite3Value = sqlite3_value*;
using PSQLite3Context = sqlite3_context*;
using PSQLite3Blob = sqlite3_blob*;
using PSQLite3Mutex = sqlite3_mutex*;
using PSQLite3VFS = sqlite3_vfs*;

// The argument values of a user function and the rows of sqlite3_get_table.
using TPSQLite3ValueArray = PSQLite3Value[];
using PPSQLite3ValueArray = PSQLite3Value*;
using TPAnsiCharArray = char*[];
using PPAnsiCharArray = char**;

// Callbacks.
using TSQLite3Callback = int (*)(void* UserData, int ColumnCount, char** ColumnValues, char** ColumnNames);
using TSQLite3BusyCallback = int (*)(void* UserData, int Count);
using TSQLite3AuthorizerCallback = int (*)(void* UserData, int ActionCode, const char* Arg1, const char* Arg2,
                                           const char* DatabaseName, const char* TriggerOrViewName);
using TSQLite3ProgressCallback = int (*)(void* UserData);
using TSQLite3DestructorType = void (*)(void* Data);
using TSQLite3RegularFunction = void (*)(sqlite3_context* Context, int ArgCount, sqlite3_value** Args);
using TSQLite3AggregateStep = void (*)(sqlite3_context* Context, int ArgCount, sqlite3_value** Args);
using TSQLite3AggregateFinalize = void (*)(sqlite3_context* Context);
using TSQLite3AuxDataDestructor = void (*)(void* Data);
using TSQLite3CollationCompare = int (*)(void* UserData, int Buf1Len, const void* Buf1, int Buf2Len, const void* Buf2);
using TSQLite3CollationDestructor = void (*)(void* UserData);
using TSQLite3CollationNeededCallback = void (*)(void* UserData, sqlite3* Db, int TextRep, const char* Name);
using TSQLite3CollationNeededCallback16 = void (*)(void* UserData, sqlite3* Db, int TextRep, const void* Name);
using TSQLite3CommitCallback = int (*)(void* UserData);
using TSQLite3RollbackCallback = void (*)(void* UserData);
using TSQLite3UpdateCallback = void (*)(void* UserData, int Operation, const char* DatabaseName, const char* TableName,
                                        sqlite3_int64 RowID);
using TSQLiteAutoExtensionEntryPoint = void (*)(void);

// Whether sqlite3_table_column_metadata may be used: the Debian library is built with
// column metadata, so always yes.
inline bool SQLite3TableColumnMetadataSupported() { return true; }
