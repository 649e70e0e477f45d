# Helpers that turn the source folders into libraries and test executables.

set(NX_LAYER_TARGETS "" CACHE INTERNAL "")
set(NX_NOT_IN_MODULE_LAYERS "" CACHE INTERNAL "")

# nx_add_layer(<target> <folder> [NOT_IN_MODULE] LIBS <libs...>)
# Builds every .cpp of <folder> (not recursing) into a static library. A folder that
# has no sources yet yields an interface library, so later layers can still name it.
# NOT_IN_MODULE: the module SK_TarvoBanka.vur does not link the layer (nor the libraries
# it brings), as long as nothing in the module uses it.
function(nx_add_layer target folder)
  cmake_parse_arguments(A "NOT_IN_MODULE" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(libs "")
  foreach(l IN LISTS A_LIBS)
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${libs})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${libs})
  endif()
  set(NX_LAYER_${folder} ${target} CACHE INTERNAL "")
  set(NX_LAYER_TARGETS "${NX_LAYER_TARGETS};${target}" CACHE INTERNAL "")
  if(A_NOT_IN_MODULE)
    set(NX_NOT_IN_MODULE_LAYERS "${NX_NOT_IN_MODULE_LAYERS};${target}" CACHE INTERNAL "")
  endif()
endfunction()

# nx_add_tests(<folder> [GMOCK])
# One GoogleTest executable for tests/<folder>, linked with every layer library (and with
# GoogleMock when GMOCK is given). CTest runs the executable as one test, its cases in a
# random order (`--gtest_shuffle`; the seed is printed at the start of the output, and
# `--gtest_random_seed=N` repeats an order).
function(nx_add_tests folder)
  cmake_parse_arguments(A "GMOCK" "" "" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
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
  target_compile_definitions(${name} PRIVATE
    NX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    NX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "NX_TEST=1")
endfunction()
