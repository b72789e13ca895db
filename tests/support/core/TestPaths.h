#pragma once
#include <filesystem>
#include <string>
#include <string_view>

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

// A new, empty folder under TMPDIR (else /tmp) named `prefix` and a random
// suffix, in its canonical form (so that comparisons of paths are not
// fooled by a symbolic link in TMPDIR). Throws when none can be made.
std::string makeTemporaryFolder(std::string_view prefix);

// The permission bits of a file or folder (symbolic links followed); 0
// when there is none.
unsigned fileMode(const std::string& path);

} // namespace zpchat::testing
