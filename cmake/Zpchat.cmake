set(ZPCHAT_PCH_HEADERS
  <string> <vector> <map> <memory> <functional> <optional> <string_view>
  <nlohmann/json.hpp> <spdlog/spdlog.h>)

# Flags for the project's own code: warnings are errors here, never in
# third-party headers (those come in as system includes).
# GCC 12 reports false array-bounds / stringop-overflow / restrict warnings,
# and false maybe-uninitialized ones inside nlohmann-json iterators,
# from inlined std::string code at -O2 and above (GCC bugs 105329, 105651):
# in optimised builds those stay warnings rather than errors.
#
# Every such target also compiles against Platform/templates/include, which
# wraps <nlohmann/json.hpp> and <fmt/format.h> to declare the template
# instances every user of them would compile (the JSON value, its parser and
# serializer, fmt's formatting engine) as compiled once, in
# zpchat_template_instances, which these targets link. An
# instrumented object is then a third to a half smaller and compiles in
# about two thirds of the time.
function(zpchat_own_flags target)
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/Platform/templates/include)
  if(NOT target STREQUAL "zpchat_template_instances")
    target_link_libraries(${target} PRIVATE zpchat_template_instances)
  endif()
  # -pthread everywhere: every program here is threaded, and the shared
  # precompiled headers need the same _REENTRANT in every target. In a
  # batched build GCC takes every source after a batch's first for a header
  # and warns of classes that hold a type of the file's anonymous namespace
  # (-Wsubobject-linkage), which in a source file is sound.
  target_compile_options(${target} PRIVATE -pthread -Wall -Wextra -Werror
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:${ZPCHAT_UNITY_BUILD}>>:-Wno-subobject-linkage>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=restrict -Wno-error=maybe-uninitialized>)
endfunction()

# The one copy of the template instances that Platform/templates/include
# declares extern (zpchat_own_flags above).
add_library(zpchat_template_instances STATIC ${PROJECT_SOURCE_DIR}/Platform/templates/TemplateInstances.cpp)
target_link_libraries(zpchat_template_instances PRIVATE nlohmann_json::nlohmann_json fmt::fmt)
zpchat_own_flags(zpchat_template_instances)

# A link feature, $<LINK_LIBRARY:ZPCHAT_AS_NEEDED,libs...>: a program gets
# the libraries as dependencies only when it uses them (--as-needed, which
# GCC passes on Debian by default and clang with lld does not). Heavy
# libraries that only some programs use are linked this way.
set(CMAKE_LINK_LIBRARY_USING_ZPCHAT_AS_NEEDED "LINKER:--push-state,--as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_ZPCHAT_AS_NEEDED_SUPPORTED TRUE)

# zpchat_add_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...]): a static
# library of the listed sources, the calling folder its public include path.
# Every Platform layer is one (platform_<layer>, in Platform/<layer>).
function(zpchat_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} nlohmann_json::nlohmann_json spdlog::spdlog)
  zpchat_use_shared_pch(${name})
  zpchat_own_flags(${name})
endfunction()

# zpchat_add_test(name SOURCES ... DEPS ...): one GoogleTest program linked
# with the shared test main. CTest runs each of its suites as one process
# (or, for suites that declare it, each case), with time limits the test
# files declare (tests/support/core/TestRun.h, cmake/TestGroups.cmake).
# Test programs link without position independence: the dynamic loader
# then has no relocations to apply at every start.
function(zpchat_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} zpchat_test_main GTest::gtest GTest::gmock
                        nlohmann_json::nlohmann_json spdlog::spdlog)
  zpchat_use_shared_pch(${name})
  zpchat_own_flags(${name})
  zpchat_uninstrumented(${name})
  zpchat_no_pie(${name})
  zpchat_test_groups(${name})
endfunction()

# Programs a test starts (helpers) link the same way.
#
# In a clang sanitizer build they also take the sanitizers' runtime as the
# shared library (found through their run path). The leak check at exit
# symbolizes the top frame of each suppressed leak (the allocator's) to
# match it against the suppressions: in the shared runtime that is a small
# library rather than the program itself (some 300 MB with its line
# tables), which saves about a third of a CPU-second in every test process.
# The fuzz targets keep the static runtime, which libFuzzer needs first.
function(zpchat_no_pie target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(${target} PRIVATE -no-pie)
  if(ZPCHAT_SANITIZER_RUNTIME_DIR)
    target_link_options(${target} PRIVATE -shared-libasan "-Wl,-rpath,${ZPCHAT_SANITIZER_RUNTIME_DIR}")
  endif()
endfunction()

# Freed blocks wait in a quarantine of 64 MB rather than the default 256 MB
# before reuse: a use after free is still caught for every block freed
# since the last 64 MB, and the tests fault in far fewer fresh pages.
set(ZPCHAT_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=64;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# Adds the CTest entries of a test program at test time, from the program's
# own list of its groups (re-read whenever the program is newer).
function(zpchat_test_groups target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake" CONTENT
"if(NOT EXISTS [==[${list_file}]==] OR [==[$<TARGET_FILE:${target}>]==] IS_NEWER_THAN [==[${list_file}]==])
  include([==[${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake]==])
  zpchat_write_test_groups([==[${CMAKE_COMMAND}]==] [==[$<TARGET_FILE:${target}>]==] [==[${target}]==]
    [==[${list_file}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${ZPCHAT_TEST_ENVIRONMENT}]==])
endif()
include([==[${list_file}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
endfunction()

# The sanitizers watch the code under test: every library and program of
# the system is instrumented, the test programs' own code is not (their
# runtime is still linked in). Test sources are the bulk of the build and
# compile in about half the time without instrumentation; libstdc++ adds no
# container annotations unless asked, so mixing the two is sound.
#
# They carry no line tables either (-g0): that is a sixth of their compile
# time, and a report names their functions all the same (the symbol table);
# the lines it gives are those of the code under test, and a failed check
# names its own file and line.
function(zpchat_uninstrumented target)
  if(ZPCHAT_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all -g0)
  endif()
endfunction()

# One precompiled header for every library of ours and one (with
# GoogleTest) for every test program, built once instead of once per
# target. The headers in it are third-party only, so the targets' own
# definitions do not bear on it (GCC checks that with -Winvalid-pch, clang
# always). With clang it cuts a cold build's compile time by about a fifth.
# Two things keep the compiler cache serving one checkout's objects to
# another (scripts/build-env): the objects are handed the header by its
# precompiled file alone (-include-pch, a path the cache makes relative to
# the checkout; CMake would also name the header's text by an absolute path
# behind -Xclang, which it cannot), and clang's precompiled file, which
# holds the checkout's absolute paths, is hashed by the cache through a
# fingerprint beside it that leaves them out (cmake/pch-compile, the
# compiler launcher of the two targets that build the headers, with
# CCACHE_PCH_EXTSUM). The precompiled files themselves are built without
# the cache.
set(ZPCHAT_SHARED_PCH ON)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

# The target that builds a shared precompiled header (clang: without
# timestamps, its fingerprint written beside it).
function(zpchat_pch_builder target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/pch-compile;${PROJECT_SOURCE_DIR};${CMAKE_BINARY_DIR}")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

function(zpchat_use_shared_pch target)
  if(NOT ZPCHAT_SHARED_PCH)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM zpchat_pch_test)
  else()
    target_precompile_headers(${target} REUSE_FROM zpchat_pch_lib)
  endif()
endfunction()

if(ZPCHAT_SHARED_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/zpchat_pch_lib.cpp "// the shared precompiled header of our libraries\n")
  add_library(zpchat_pch_lib STATIC ${CMAKE_BINARY_DIR}/zpchat_pch_lib.cpp)
  target_link_libraries(zpchat_pch_lib PRIVATE nlohmann_json::nlohmann_json spdlog::spdlog)
  target_precompile_headers(zpchat_pch_lib PRIVATE ${ZPCHAT_PCH_HEADERS})
  zpchat_pch_builder(zpchat_pch_lib)
  zpchat_own_flags(zpchat_pch_lib)
endif()
if(ZPCHAT_SHARED_PCH AND ZPCHAT_BUILD_TESTS)
  file(WRITE ${CMAKE_BINARY_DIR}/zpchat_pch_test.cpp "int main() { return 0; }\n")
  add_executable(zpchat_pch_test ${CMAKE_BINARY_DIR}/zpchat_pch_test.cpp)
  target_link_libraries(zpchat_pch_test PRIVATE GTest::gtest nlohmann_json::nlohmann_json spdlog::spdlog)
  target_precompile_headers(zpchat_pch_test PRIVATE ${ZPCHAT_PCH_HEADERS} <gtest/gtest.h>)
  zpchat_pch_builder(zpchat_pch_test)
  zpchat_own_flags(zpchat_pch_test)
  zpchat_uninstrumented(zpchat_pch_test)
endif()
