// CFxSQLite3Wrapper: SQLite's C interface, reached through a library loaded at run
// time. Every entry point of the interface that the framework knows is a class member
// named exactly like the entry point and called like it, with the C argument list:
//
//   CFxSQLite3Wrapper::sqlite3_open(FileName, &Db);
//
// The library is loaded by its Debian soname "libsqlite3.so.0" from the system's library
// path at the first call of any member; each member resolves its own entry point at its
// first call and then forwards every call unchanged (one test of its slot and one
// indirect call). A library that cannot be loaded raises ESQLite3WrapperLoadLibrary, an
// entry point the library lacks raises ESQLite3WrapperLoadProcedure, only at the call
// that needs it; neither failure is remembered, so a later call tries again. Whatever
// the library returns is passed back unchanged.
#pragma once

#include "adopted/sqlite3/libsqlite3.h"
#include "platform/runtime/SysUtils.h"

#include <atomic>

// The entry points, by family.
#define NX_SQLITE3_ENTRY_POINTS(X)         \
  /* Library and process */                \
  X(sqlite3_libversion)                    \
  X(sqlite3_sourceid)                      \
  X(sqlite3_libversion_number)             \
  X(sqlite3_threadsafe)                    \
  X(sqlite3_initialize)                    \
  X(sqlite3_shutdown)                      \
  X(sqlite3_os_init)                       \
  X(sqlite3_os_end)                        \
  X(sqlite3_enable_shared_cache)           \
  X(sqlite3_release_memory)                \
  X(sqlite3_soft_heap_limit)               \
  X(sqlite3_sleep)                         \
  X(sqlite3_test_control)                  \
  X(sqlite3_randomness)                    \
  /* Connections */                        \
  X(sqlite3_open)                          \
  X(sqlite3_open16)                        \
  X(sqlite3_open_v2)                       \
  X(sqlite3_close)                         \
  X(sqlite3_exec)                          \
  X(sqlite3_extended_result_codes)         \
  X(sqlite3_last_insert_rowid)             \
  X(sqlite3_changes)                       \
  X(sqlite3_total_changes)                 \
  X(sqlite3_interrupt)                     \
  X(sqlite3_busy_handler)                  \
  X(sqlite3_busy_timeout)                  \
  X(sqlite3_get_table)                     \
  X(sqlite3_free_table)                    \
  X(sqlite3_errcode)                       \
  X(sqlite3_extended_errcode)              \
  X(sqlite3_errmsg)                        \
  X(sqlite3_errmsg16)                      \
  X(sqlite3_limit)                         \
  X(sqlite3_set_authorizer)                \
  X(sqlite3_progress_handler)              \
  X(sqlite3_get_autocommit)                \
  X(sqlite3_next_stmt)                     \
  X(sqlite3_commit_hook)                   \
  X(sqlite3_rollback_hook)                 \
  X(sqlite3_update_hook)                   \
  X(sqlite3_table_column_metadata)         \
  X(sqlite3_load_extension)                \
  X(sqlite3_enable_load_extension)         \
  X(sqlite3_auto_extension)                \
  X(sqlite3_reset_auto_extension)          \
  X(sqlite3_db_mutex)                      \
  X(sqlite3_file_control)                  \
  X(sqlite3_complete)                      \
  X(sqlite3_complete16)                    \
  /* Memory and formatting */              \
  X(sqlite3_mprintf)                       \
  X(sqlite3_vmprintf)                      \
  X(sqlite3_snprintf)                      \
  X(sqlite3_malloc)                        \
  X(sqlite3_realloc)                       \
  X(sqlite3_free)                          \
  X(sqlite3_memory_used)                   \
  X(sqlite3_memory_highwater)              \
  /* Statements */                         \
  X(sqlite3_prepare)                       \
  X(sqlite3_prepare_v2)                    \
  X(sqlite3_prepare16)                     \
  X(sqlite3_prepare16_v2)                  \
  X(sqlite3_sql)                           \
  X(sqlite3_step)                          \
  X(sqlite3_data_count)                    \
  X(sqlite3_finalize)                      \
  X(sqlite3_reset)                         \
  X(sqlite3_db_handle)                     \
  /* Binding */                            \
  X(sqlite3_bind_blob)                     \
  X(sqlite3_bind_double)                   \
  X(sqlite3_bind_int)                      \
  X(sqlite3_bind_int64)                    \
  X(sqlite3_bind_null)                     \
  X(sqlite3_bind_text)                     \
  X(sqlite3_bind_text16)                   \
  X(sqlite3_bind_value)                    \
  X(sqlite3_bind_zeroblob)                 \
  X(sqlite3_bind_parameter_count)          \
  X(sqlite3_bind_parameter_name)           \
  X(sqlite3_bind_parameter_index)          \
  X(sqlite3_clear_bindings)                \
  /* Result columns */                     \
  X(sqlite3_column_count)                  \
  X(sqlite3_column_name)                   \
  X(sqlite3_column_name16)                 \
  X(sqlite3_column_database_name)          \
  X(sqlite3_column_database_name16)        \
  X(sqlite3_column_table_name)             \
  X(sqlite3_column_table_name16)           \
  X(sqlite3_column_origin_name)            \
  X(sqlite3_column_origin_name16)          \
  X(sqlite3_column_decltype)               \
  X(sqlite3_column_decltype16)             \
  X(sqlite3_column_blob)                   \
  X(sqlite3_column_bytes)                  \
  X(sqlite3_column_bytes16)                \
  X(sqlite3_column_double)                 \
  X(sqlite3_column_int)                    \
  X(sqlite3_column_int64)                  \
  X(sqlite3_column_text)                   \
  X(sqlite3_column_text16)                 \
  X(sqlite3_column_type)                   \
  X(sqlite3_column_value)                  \
  /* User functions, values and results */ \
  X(sqlite3_create_function)               \
  X(sqlite3_create_function16)             \
  X(sqlite3_value_blob)                    \
  X(sqlite3_value_bytes)                   \
  X(sqlite3_value_bytes16)                 \
  X(sqlite3_value_double)                  \
  X(sqlite3_value_int)                     \
  X(sqlite3_value_int64)                   \
  X(sqlite3_value_text)                    \
  X(sqlite3_value_text16)                  \
  X(sqlite3_value_text16le)                \
  X(sqlite3_value_text16be)                \
  X(sqlite3_value_type)                    \
  X(sqlite3_value_numeric_type)            \
  X(sqlite3_aggregate_context)             \
  X(sqlite3_user_data)                     \
  X(sqlite3_context_db_handle)             \
  X(sqlite3_get_auxdata)                   \
  X(sqlite3_set_auxdata)                   \
  X(sqlite3_result_blob)                   \
  X(sqlite3_result_double)                 \
  X(sqlite3_result_error)                  \
  X(sqlite3_result_error16)                \
  X(sqlite3_result_error_toobig)           \
  X(sqlite3_result_error_nomem)            \
  X(sqlite3_result_error_code)             \
  X(sqlite3_result_int)                    \
  X(sqlite3_result_int64)                  \
  X(sqlite3_result_null)                   \
  X(sqlite3_result_text)                   \
  X(sqlite3_result_text16)                 \
  X(sqlite3_result_text16le)               \
  X(sqlite3_result_text16be)               \
  X(sqlite3_result_value)                  \
  X(sqlite3_result_zeroblob)               \
  /* Collations */                         \
  X(sqlite3_create_collation)              \
  X(sqlite3_create_collation_v2)           \
  X(sqlite3_create_collation16)            \
  X(sqlite3_collation_needed)              \
  X(sqlite3_collation_needed16)            \
  /* Incremental blob access */            \
  X(sqlite3_blob_open)                     \
  X(sqlite3_blob_close)                    \
  X(sqlite3_blob_bytes)                    \
  X(sqlite3_blob_read)                     \
  X(sqlite3_blob_write)                    \
  /* File systems and mutexes */           \
  X(sqlite3_vfs_find)                      \
  X(sqlite3_vfs_register)                  \
  X(sqlite3_vfs_unregister)                \
  X(sqlite3_mutex_alloc)                   \
  X(sqlite3_mutex_free)                    \
  X(sqlite3_mutex_enter)                   \
  X(sqlite3_mutex_try)                     \
  X(sqlite3_mutex_leave)

namespace nx_sqlite3_detail {

enum TEntryIndex : int {
#define NX_SQLITE3_ENTRY_INDEX(Name) ei_##Name,
  NX_SQLITE3_ENTRY_POINTS(NX_SQLITE3_ENTRY_INDEX)
#undef NX_SQLITE3_ENTRY_INDEX
      eiCount
};

// One slot per entry point: empty until resolved.
extern std::atomic<void*> gEntrySlots[eiCount];

// Loads the library when needed and resolves the entry point into its slot; raises the
// wrapper's exceptions.
void* ResolveEntry(int AIndex);

inline void* EntryAddress(int AIndex) {
  void* p = gEntrySlots[AIndex].load(std::memory_order_acquire);
  return p ? p : ResolveEntry(AIndex);
}

// The member that stands for one entry point: called with the entry point's own
// argument list.
template <int Index, class Fn>
struct TSQLite3Entry;

template <int Index, class R, class... A>
struct TSQLite3Entry<Index, R (*)(A...)> {
  R operator()(A... AArgs) const { return reinterpret_cast<R (*)(A...)>(EntryAddress(Index))(AArgs...); }
};

// Entry points with a variable argument list (the printf family, the test control).
template <int Index, class R, class... A>
struct TSQLite3Entry<Index, R (*)(A..., ...)> {
  template <class... V>
  R operator()(A... AArgs, V... AVarArgs) const {
    return reinterpret_cast<R (*)(A..., ...)>(EntryAddress(Index))(AArgs..., AVarArgs...);
  }
};

}  // namespace nx_sqlite3_detail

class CFxSQLite3Wrapper {
 public:
  CFxSQLite3Wrapper() = delete;

  // The library could not be loaded: "Knižnicu libsqlite3.so.0 sa nepodarilo nahrať."
  class ESQLite3WrapperLoadLibrary : public Exception {
   public:
    using Exception::Exception;
  };
  // The loaded library lacks an entry point: "Procedúru <name> sa nepodarilo dohľadať v
  // knižnici libsqlite3.so.0."
  class ESQLite3WrapperLoadProcedure : public Exception {
   public:
    using Exception::Exception;
  };

  // The file name the library is loaded by.
  static String LibraryFileName();

#define NX_SQLITE3_ENTRY_MEMBER(Name) \
  static constexpr nx_sqlite3_detail::TSQLite3Entry<nx_sqlite3_detail::ei_##Name, decltype(&::Name)> Name{};
  NX_SQLITE3_ENTRY_POINTS(NX_SQLITE3_ENTRY_MEMBER)
#undef NX_SQLITE3_ENTRY_MEMBER
};

// Unit finalisation, run when the module unloads: frees the library and empties every
// slot, so the next call loads it afresh.
void SQLite3WrapperUnitFinalization();

namespace nx_detail {
// For tests: loads the library of this file name at the next load instead of
// "libsqlite3.so.0" (an empty name goes back to it). Takes effect after
// SQLite3WrapperUnitFinalization or while nothing is loaded.
void SetSQLite3LibraryFileName(const String& AFileName);
}  // namespace nx_detail
