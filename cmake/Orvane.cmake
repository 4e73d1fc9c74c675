# Build-wide settings and the two helpers every folder uses:
#   orvane_library(<target> [DEPS ...] [PRIVATE_DEPS ...])  one static library per source folder
#   orvane_test(<target> [DEPS ...])                          one GoogleTest executable per library

# Bit-exact floating point everywhere: no contraction into FMA, never fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# The sanitizer build compiles without optimisation and with line tables only (enough for
# the sanitizers' stack traces): it builds about twice as fast as with -O1 and full debug
# information, which matters more on small CI machines than the tests' run time.
if(ORVANE_SANITIZE)
  add_compile_options(-O0 -g1 -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
endif()

# The fuzz build: every library instrumented for libFuzzer's coverage, with the address
# and undefined-behaviour sanitizers; the executables link libFuzzer itself.
if(ORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  add_compile_options(-O1 -g1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ccache with paths taken relative to the source root, so a fresh clone in another
# folder reuses the objects of the last build.
find_program(ORVANE_CCACHE ccache)
if(ORVANE_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${ORVANE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Unity builds: each target's C++ sources compile in batches, one translation unit per batch,
# so the headers they share (GoogleTest and GoogleMock, the standard library, the project's
# own) are parsed once per batch instead of once per source. -DORVANE_UNITY=OFF compiles one
# file at a time again. The batches are our own generated sources that include each source by
# its path from the source root: a fresh clone in another folder then produces the same
# batches, byte for byte, and hits the compiler cache directly (the unity sources CMake
# writes itself include absolute paths).
#
# Every source of a target must be able to share a translation unit with any other source of
# the same target: no two define the same name in an anonymous namespace or as a static
# function, no `using namespace` at file scope, and a macro a source defines for itself is
# undefined at its end (scripts/unity-check finds collisions across all batches at once).
# The one exception is `kModule`, the log module name that nearly every source defines for
# itself in its anonymous namespace: the batch renames it per source (a macro around each
# include), so no header may use that name. A source that cannot follow the rules sets
# SKIP_UNITY_BUILD_INCLUSION and compiles on its own, as do sources with compile options of
# their own, C sources and generated sources.
option(ORVANE_UNITY "Compile each target's sources in batches (unity build)" ON)
# Batch size by measurement of a cold sanitizer build, in CPU time against one file at a
# time: 8 sources a batch 54 %, 16 43 %, 32 40 %. Beyond 16 little is gained, and an edit of
# one source recompiles ever more of its neighbours.
set(ORVANE_UNITY_BATCH_SIZE 16 CACHE STRING "Number of sources per unity batch")

function(_orvane_unity target)
  get_target_property(_srcs ${target} SOURCES)
  set(_batchable)
  foreach(_s ${_srcs})
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE _abs)
    if(NOT _abs MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_abs}" NORMALIZE _in_source)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${_abs}" NORMALIZE _in_build)
    if(NOT _in_source OR _in_build)
      continue()
    endif()
    set(_own_settings FALSE)
    foreach(_p SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
               COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(_v ${_s} ${_p})
      if(_v)
        set(_own_settings TRUE)
      endif()
    endforeach()
    if(NOT _own_settings)
      list(APPEND _batchable ${_abs})
    endif()
  endforeach()
  # A source listed twice (a folder glob plus an explicit list) goes into one batch once.
  list(REMOVE_DUPLICATES _batchable)
  list(LENGTH _batchable _count)
  if(_count LESS 2)
    return()
  endif()
  list(SORT _batchable)

  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/Unity/${target})
  set(_content "")
  set(_n 0)
  set(_batch 0)
  set(_written)
  foreach(_abs ${_batchable})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    string(APPEND _content "#define kModule kModule_${_n}\n#include \"${_rel}\"\n#undef kModule\n")
    math(EXPR _n "${_n} + 1")
    if(_n EQUAL ORVANE_UNITY_BATCH_SIZE)
      _orvane_unity_write(${_dir}/${target}_${_batch}.cpp "${_content}")
      list(APPEND _written ${_dir}/${target}_${_batch}.cpp)
      set(_content "")
      set(_n 0)
      math(EXPR _batch "${_batch} + 1")
    endif()
  endforeach()
  if(_n GREATER 0)
    _orvane_unity_write(${_dir}/${target}_${_batch}.cpp "${_content}")
    list(APPEND _written ${_dir}/${target}_${_batch}.cpp)
  endif()
  # Batches left over from a configure with more sources would only confuse a reader.
  file(GLOB _stale ${_dir}/*.cpp)
  list(REMOVE_ITEM _stale ${_written})
  if(_stale)
    file(REMOVE ${_stale})
  endif()

  # The batches take the place of their sources in this target only (a source property
  # would also drop the file from another target of the folder that compiles it alone).
  set(_kept)
  foreach(_s ${_srcs})
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE _abs)
    if(NOT _abs IN_LIST _batchable)
      list(APPEND _kept ${_s})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_written})
  # g++ warns when a class derives from one in an anonymous namespace outside the main
  # file (meant for headers); in a batch every source is an included file, so a test
  # fixture in an anonymous namespace would warn for each of its tests.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# Writes a batch only when its text changed, so a re-configure rebuilds nothing.
function(_orvane_unity_write file content)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated by the build: one unity batch.\n${content}" @ONLY)
endfunction()

# Batches a target's sources once its folder has added all of them and set their properties.
function(orvane_unity target)
  if(ORVANE_UNITY)
    # A deferred call reads its arguments when it runs: pass the name, not the variable.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _orvane_unity [[${target}]])")
  endif()
endfunction()

find_package(Threads REQUIRED)
if(ORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

function(orvane_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  list(APPEND _srcs ${ARG_SOURCES})
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    orvane_unity(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Mesa's on-disk shader cache stays off under test: runs do not depend on what earlier runs left
# in the home folder, and its writer thread, still busy at exit, makes the leak checker's
# stop-the-world tracer crash in a program that found its shaders cached.
set(ORVANE_TEST_ENV
    "SDL_VIDEODRIVER=offscreen"
    "MESA_SHADER_CACHE_DISABLE=true"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "ORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")

function(orvane_test target)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  orvane_unity(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orvane_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # One CTest entry per test program: every program sets up its GL context and sanitizer
  # runtime once for all its cases, instead of once per case. Single cases run with the
  # program's own --gtest_filter.
  # A long program may be split into SHARDS entries that each run every SHARDS-th case, so
  # that CTest runs them side by side; ORVANE_TEST_ENTRIES names the entries made.
  if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    set(_entries)
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      add_test(NAME ${target}_shard${_shard} COMMAND ${target})
      set_tests_properties(${target}_shard${_shard} PROPERTIES ENVIRONMENT
        "${ORVANE_TEST_ENV};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}" TIMEOUT 1500)
      list(APPEND _entries ${target}_shard${_shard})
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENV}" TIMEOUT 1500)
    set(_entries ${target})
  endif()
  set(ORVANE_TEST_ENTRIES ${_entries} PARENT_SCOPE)
endfunction()
