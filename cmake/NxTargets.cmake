# Helpers that turn the source folders into libraries and test executables.

set(NX_LAYER_TARGETS "" CACHE INTERNAL "")
set(NX_NOT_IN_MODULE_LAYERS "" CACHE INTERNAL "")

# Every layer records its folders and the layers it may use, so the layer check
# (tools/layercheck, a CTest test) can tell an include that runs up a layer.
# NX_LAYER_NODES lists the nodes of that table: a layer library, or one floor of a
# library made of floors (nx_add_floors).
set(NX_LAYER_NODES "" CACHE INTERNAL "")

# The longest a test program may run before CTest stops it. It only catches a program that
# hangs: the waits inside the tests are bounded by a stall, not by the length of the work,
# so a busy machine makes a test slower and must not make it fail here.
set(NX_TEST_TIMEOUT 1500)

# Precompiled headers: the standard headers and the platform's core headers that nearly
# every source includes (about 60,000 lines before a source's own first line), parsed once
# per target instead of once per source. NX_PCH=OFF builds without them.
option(NX_PCH "Precompile the common headers of each library and test executable" ON)
# Clang writes each header's modification time into a precompiled header: a fresh clone's
# header then differs from the one the compiler cache holds, and every source compiled with
# it misses the cache. Without the times the same headers give the same precompiled header.
if(NX_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
set(NX_PCH_HEADERS <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <vector>
    "${CMAKE_SOURCE_DIR}/platform/runtime/SysUtils.h" "${CMAKE_SOURCE_DIR}/platform/runtime/Interfaces.h"
    "${CMAKE_SOURCE_DIR}/platform/classes/Classes.h")

# Unity builds: NX_UNITY compiles the sources of each library and test executable in
# batches of NX_UNITY_BATCH, one compiler run per batch. The inline and template code that
# every source pulls in through the common headers is then parsed and generated once per
# batch instead of once per source, which is most of a cold build's time. The test preset
# turns it on; NX_UNITY=OFF compiles source by source (an edit then recompiles one file).
option(NX_UNITY "Compile the sources of each target in batches (unity build)" OFF)
set(NX_UNITY_BATCH 16 CACHE STRING "Sources per batch of a unity build")

function(nx_unity target)
  if(NX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${NX_UNITY_BATCH})
    # A source's own types in an unnamed namespace are no longer in the main file of its
    # compiler run, which GCC would warn about for every class that uses one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# nx_precompile(<target> [TESTS])
# The libraries share the header of the first library, the test executables that of a small
# program of their own, nx_test_pch (the libraries are compiled position-independent, the
# executables not, so the two cannot share one): a cold build compiles the headers twice,
# not once per target.
function(nx_precompile target)
  cmake_parse_arguments(A "TESTS" "" "" ${ARGN})
  if(NOT NX_PCH)
    return()
  endif()
  if(A_TESTS)
    set(first_var NX_PCH_FIRST_TEST_TARGET)
  else()
    set(first_var NX_PCH_FIRST_LIBRARY_TARGET)
  endif()
  get_property(first GLOBAL PROPERTY ${first_var})
  if(NOT first AND A_TESTS)
    # The test executables' header belongs to a program of its own that has exactly their
    # common definitions: GCC takes a precompiled header only where every macro defined on
    # the command line that made it is defined alike.
    set(anchor ${CMAKE_BINARY_DIR}/nx_test_pch.cpp)
    file(WRITE ${anchor} "int main() { return 0; }\n")
    add_executable(nx_test_pch ${anchor})
    target_link_libraries(nx_test_pch PRIVATE GTest::gtest)
    target_include_directories(nx_test_pch PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(nx_test_pch PRIVATE ${NX_TEST_DEFINITIONS})
    target_precompile_headers(nx_test_pch PRIVATE ${NX_PCH_HEADERS} <gtest/gtest.h>)
    set(first nx_test_pch)
    set_property(GLOBAL PROPERTY ${first_var} ${first})
  endif()
  if(first)
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    target_precompile_headers(${target} PRIVATE ${NX_PCH_HEADERS})
    set_property(GLOBAL PROPERTY ${first_var} ${target})
  endif()
endfunction()

# Keeps the layer libraries among <libs> (others are outside libraries).
function(_nx_layer_libs out)
  set(libs "")
  foreach(l IN LISTS ARGN)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

function(_nx_record_node node folder deps)
  set(NX_LAYER_NODES "${NX_LAYER_NODES};${node}" CACHE INTERNAL "")
  set(NX_NODE_FOLDER_${node} ${folder} CACHE INTERNAL "")
  set(NX_NODE_DEPS_${node} "${deps}" CACHE INTERNAL "")
endfunction()

function(_nx_register_layer target folder not_in_module)
  set(NX_LAYER_${folder} ${target} CACHE INTERNAL "")
  set(NX_LAYER_TARGETS "${NX_LAYER_TARGETS};${target}" CACHE INTERNAL "")
  if(not_in_module)
    set(NX_NOT_IN_MODULE_LAYERS "${NX_NOT_IN_MODULE_LAYERS};${target}" CACHE INTERNAL "")
  endif()
endfunction()

# nx_add_layer(<target> <folder> [NOT_IN_MODULE] LIBS <libs...>)
# Builds every .cpp of <folder> (not recursing) into a static library. A folder that
# has no sources yet yields an interface library, so later layers can still name it.
# NOT_IN_MODULE: the module SK_TarvoBanka.vur does not link the layer (nor the libraries
# it brings), as long as nothing in the module uses it.
function(nx_add_layer target folder)
  cmake_parse_arguments(A "NOT_IN_MODULE" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  _nx_layer_libs(libs ${A_LIBS})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${libs})
    nx_precompile(${target})
    nx_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${libs})
  endif()
  _nx_register_layer(${target} ${folder} "${A_NOT_IN_MODULE}")
  set(deps "")
  foreach(l IN LISTS libs)
    list(APPEND deps ${NX_LAYER_NODE_OF_${l}})
  endforeach()
  _nx_record_node(${target} ${folder} "${deps}")
  set(NX_LAYER_NODE_OF_${target} ${target} CACHE INTERNAL "")
endfunction()

# nx_add_floors(<target> LIBS <libs...> FLOORS <name> <folder> [<name> <folder> ...])
# One static library made of several folders, its floors, given bottom first: each floor
# may include the floors below it and the layers of LIBS, never a floor above it (the layer
# check holds this; the compiler does not need it). The floors are compiled as one target, so
# a unity build batches the library's sources as it would one folder's: a floor of a few
# sources does not cost a batch of its own.
function(nx_add_floors target)
  cmake_parse_arguments(A "" "" "LIBS;FLOORS" ${ARGN})
  _nx_layer_libs(libs ${A_LIBS})
  set(below "")
  foreach(l IN LISTS libs)
    list(APPEND below ${NX_LAYER_NODE_OF_${l}})
  endforeach()
  set(srcs "")
  list(LENGTH A_FLOORS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET A_FLOORS ${i} name)
    list(GET A_FLOORS ${j} folder)
    file(GLOB floor_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND srcs ${floor_srcs})
    set(node "${target}/${name}")
    _nx_record_node(${node} ${folder} "${below}")
    list(APPEND below ${node})
    set(NX_LAYER_${folder} ${target} CACHE INTERNAL "")
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${libs})
  nx_precompile(${target})
  nx_unity(${target})
  set(NX_LAYER_TARGETS "${NX_LAYER_TARGETS};${target}" CACHE INTERNAL "")
  # A layer above sees every floor.
  set(NX_LAYER_NODE_OF_${target} ${below} CACHE INTERNAL "")
endfunction()

# nx_write_layer_table(<file>)
# The table the layer check reads: one line per node, "<folder> <node> <node it may use>...",
# the nodes a node may use taken through every layer below it.
function(nx_write_layer_table file)
  set(lines "")
  set(nodes ${NX_LAYER_NODES})
  list(REMOVE_ITEM nodes "")
  foreach(node IN LISTS nodes)
    set(seen "")
    set(todo ${NX_NODE_DEPS_${node}})
    while(todo)
      list(POP_FRONT todo d)
      if(NOT d IN_LIST seen)
        list(APPEND seen ${d})
        list(APPEND todo ${NX_NODE_DEPS_${d}})
      endif()
    endwhile()
    list(SORT seen)
    list(JOIN seen " " allowed)
    string(APPEND lines "${NX_NODE_FOLDER_${node}} ${node} ${allowed}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()

# nx_add_tests(<folder> [GMOCK] [NAME <part>] [FOLDERS <subfolder>...])
# One GoogleTest executable for tests/<folder>, linked with every layer library (and with
# GoogleMock when GMOCK is given). CTest runs the executable as one test, its cases in a
# random order (`--gtest_shuffle`; the seed is printed at the start of the output, and
# `--gtest_random_seed=N` repeats an order). The executable is test_<folder> with "/" as "_".
# FOLDERS: the tests of several small floors in one executable, from tests/<folder>/<subfolder>
# for each subfolder instead of tests/<folder>; NAME <part> names it test_<folder>_<part>.
function(nx_add_tests folder)
  cmake_parse_arguments(A "GMOCK" "NAME" "FOLDERS" ${ARGN})
  set(srcs "")
  if(A_FOLDERS)
    foreach(sub IN LISTS A_FOLDERS)
      file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
      list(APPEND srcs ${sub_srcs})
    endforeach()
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  if(A_NAME)
    string(APPEND name "_${A_NAME}")
  endif()
  add_executable(${name} ${srcs})
  set(layers ${NX_LAYER_TARGETS})
  list(REMOVE_ITEM layers "")
  list(REVERSE layers)
  target_link_libraries(${name} PRIVATE ${layers} GTest::gtest GTest::gtest_main)
  if(A_GMOCK)
    target_link_libraries(${name} PRIVATE GTest::gmock)
  endif()
  if(TARGET nx_testsupport)
    target_link_libraries(${name} PRIVATE nx_testsupport)
  endif()
  set(NX_TEST_DEFINITIONS NX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
      NX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  nx_precompile(${name} TESTS)
  nx_unity(${name})
  target_compile_definitions(${name} PRIVATE ${NX_TEST_DEFINITIONS})
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${NX_TEST_TIMEOUT} ENVIRONMENT "NX_TEST=1")
endfunction()

# Under the sanitizers every test of the calling directory (and every program it starts) runs
# with the address sanitizer's interception of __tls_get_addr off. With this C library the
# leak checker of clang 14's runtime takes some thread-local blocks of libraries loaded at
# run time (the Firebird engine's among them) for blocks with a size-and-start header in
# front, reads the allocator's own chunk header as one and crashes its tracer scanning the
# made-up range ("Tracer caught signal 11" at a program's exit). With the interception off
# those blocks are what they are, heap blocks reached from the thread's descriptor; leaks are
# found as before. A developer's own ASAN_OPTIONS are kept, the flag added after them.
function(nx_sanitized_test_environment)
  if(NOT NX_SANITIZE)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
  endif()
endfunction()

# A small library the test program ATEST loads at run time (built from ASOURCE before the
# program); the program's sources get its path as ADEFINE.
function(nx_add_test_module test name source define)
  if(TARGET ${test})
    add_library(${name} MODULE ${source})
    add_dependencies(${test} ${name})
    target_compile_definitions(${test} PRIVATE ${define}="$<TARGET_FILE:${name}>")
  endif()
endfunction()
