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

// Where temporary folders are made: under TMPDIR, else /tmp; or, for a
// benchmark, under /dev/shm when TMPDIR is not set and /dev/shm can be
// written (the CPU cost is what is compared, and disk writes would only
// add noise).
enum class TemporaryRoot { Tmpdir, MemoryUnlessTmpdir };

// A new, empty folder named `prefix` and a random suffix, in its canonical
// form (so that comparisons of paths are not fooled by a symbolic link in
// TMPDIR). Throws when none can be made.
std::string makeTemporaryFolder(std::string_view prefix, TemporaryRoot root = TemporaryRoot::Tmpdir);

// A temporary folder of one's own (makeTemporaryFolder) for the life of the
// object: removed with everything in it, read-only folders included, unless
// keep() was called.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix, TemporaryRoot root = TemporaryRoot::Tmpdir);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` in the folder.
    std::string pathOf(std::string_view name) const;
    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // Leaves the folder in place (what a failed test leaves to look at).
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The permission bits of a file or folder (symbolic links followed); 0
// when there is none.
unsigned fileMode(const std::string& path);

} // namespace zpchat::testing
