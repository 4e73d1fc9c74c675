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
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

set(ORVANE_TEST_ENV
    "SDL_VIDEODRIVER=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "ORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")

function(orvane_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orvane_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # One CTest entry per test program: every program sets up its GL context and sanitizer
  # runtime once for all its cases, instead of once per case. Single cases run with the
  # program's own --gtest_filter.
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENV}" TIMEOUT 1500)
endfunction()
