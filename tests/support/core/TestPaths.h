#pragma once
#include <filesystem>

// Where a test program finds the tree it was built from, read at run time
// so that no path of the checkout is compiled into a test (the same
// objects then serve every checkout from the compiler cache).
namespace zpchat::testing {

// The running program.
std::filesystem::path executablePath();
// The folder of the running program (helper programs of a test folder are
// built beside its test program).
std::filesystem::path executableDir();
// The build folder: ZPCHAT_BUILD_DIR, else the nearest folder above the
// program that holds a CMakeCache.txt.
std::filesystem::path buildDir();
// The source tree: ZPCHAT_SOURCE_DIR, else the one the build folder was
// configured from (CMAKE_HOME_DIRECTORY in its CMakeCache.txt).
std::filesystem::path sourceDir();

} // namespace zpchat::testing
