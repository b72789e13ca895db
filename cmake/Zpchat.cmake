include(GoogleTest)

set(ZPCHAT_PCH_HEADERS
  <string> <vector> <map> <memory> <functional> <optional> <string_view>
  <nlohmann/json.hpp> <spdlog/spdlog.h>)

# Flags for the project's own code: warnings are errors here, never in
# third-party headers (those come in as system includes).
# GCC 12 reports false array-bounds / stringop-overflow / restrict warnings,
# and false maybe-uninitialized ones inside nlohmann-json iterators,
# from inlined std::string code at -O2 and above (GCC bugs 105329, 105651):
# in optimised builds those stay warnings rather than errors.
function(zpchat_own_flags target)
  # -pthread everywhere: every program here is threaded, and the shared
  # precompiled headers need the same _REENTRANT in every target.
  target_compile_options(${target} PRIVATE -pthread -Wall -Wextra -Werror
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=restrict -Wno-error=maybe-uninitialized>)
  # The fuzz build (clang) leaves warnings to the GCC builds, which decide.
  if(ZPCHAT_FUZZ)
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
endfunction()

# zpchat_add_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...])
function(zpchat_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} nlohmann_json::nlohmann_json spdlog::spdlog)
  zpchat_use_shared_pch(${name})
  zpchat_own_flags(${name})
endfunction()

# zpchat_add_layer(name DEPS ... PRIVATE_DEPS ...): a layer library made of
# every .cpp in the calling folder.
function(zpchat_add_layer name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty_unit.cpp "// intentionally empty\n")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_unit.cpp)
  endif()
  zpchat_add_library(${name} SOURCES ${sources} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})
endfunction()

# zpchat_add_test(name SOURCES ... DEPS ...): one GoogleTest program; CTest
# runs each test case as its own process.
function(zpchat_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} zpchat_test_main GTest::gtest GTest::gmock
                        nlohmann_json::nlohmann_json spdlog::spdlog)
  zpchat_use_shared_pch(${name})
  zpchat_own_flags(${name})
  zpchat_uninstrumented(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# The sanitizers watch the code under test: every library and program of
# the system is instrumented, the test programs' own code is not (their
# runtime is still linked in). Test sources are the bulk of the build and
# compile in about half the time without instrumentation; libstdc++ adds no
# container annotations unless asked, so mixing the two is sound.
function(zpchat_uninstrumented target)
  if(ZPCHAT_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# One precompiled header for every library of ours and one (with
# GoogleTest) for every test program, built once instead of once per
# target. The headers in it are third-party only, so the targets' own
# definitions do not bear on it (GCC checks that with -Winvalid-pch).
function(zpchat_use_shared_pch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM zpchat_pch_test)
  else()
    target_precompile_headers(${target} REUSE_FROM zpchat_pch_lib)
  endif()
endfunction()

file(WRITE ${CMAKE_BINARY_DIR}/zpchat_pch_lib.cpp "// the shared precompiled header of our libraries\n")
add_library(zpchat_pch_lib STATIC ${CMAKE_BINARY_DIR}/zpchat_pch_lib.cpp)
target_link_libraries(zpchat_pch_lib PRIVATE nlohmann_json::nlohmann_json spdlog::spdlog)
target_precompile_headers(zpchat_pch_lib PRIVATE ${ZPCHAT_PCH_HEADERS})
zpchat_own_flags(zpchat_pch_lib)
if(ZPCHAT_BUILD_TESTS)
  file(WRITE ${CMAKE_BINARY_DIR}/zpchat_pch_test.cpp "int main() { return 0; }\n")
  add_executable(zpchat_pch_test ${CMAKE_BINARY_DIR}/zpchat_pch_test.cpp)
  target_link_libraries(zpchat_pch_test PRIVATE GTest::gtest nlohmann_json::nlohmann_json spdlog::spdlog)
  target_precompile_headers(zpchat_pch_test PRIVATE ${ZPCHAT_PCH_HEADERS} <gtest/gtest.h>)
  zpchat_own_flags(zpchat_pch_test)
  zpchat_uninstrumented(zpchat_pch_test)
endif()
