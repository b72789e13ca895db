#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who may read a file that writeAtomically() creates.
enum class FileAccess {
    Default,   // 0666 minus the process umask
    OwnerOnly, // 0600, whatever the umask says
};

// File helpers on plain paths (UTF-8 bytes, as the OS takes them). Every
// operation reports failure by its result and a log line; none throws.
class FileSystem {
public:
    // Writes `bytes` to `path` so that a reader (or a crash at any moment)
    // sees either the old file or the complete new one: the bytes go to a
    // temporary file in the same folder, are flushed to disk, and the
    // temporary file is renamed over `path`; the folder is flushed after.
    // The folder must exist.
    static bool writeAtomically(const std::string& path, std::string_view bytes,
                                FileAccess access = FileAccess::Default);

    // Removes the temporary files that writeAtomically() left next to
    // `path` when its process died mid-write (the process is gone). Returns
    // how many were removed.
    static int removeStaleTemporaryFiles(const std::string& path);

    // The whole file, or nullopt when it is missing, unreadable or not a
    // regular file (opened through openRegularFile(), so a device or a
    // FIFO never blocks the caller).
    static std::optional<std::string> readFile(const std::string& path);

    // A descriptor for reading the regular file at `path` (symbolic links
    // followed), or -1 when there is none there. It is opened without
    // blocking and checked with fstat() after the open, so a FIFO, a device
    // or a folder is refused without waiting for a writer and without a
    // read. The caller closes it.
    static int openRegularFile(const std::string& path);

    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static std::optional<uint64_t> fileSize(const std::string& path);
    // Removes a file, a symbolic link (not its target) or a folder with
    // everything in it. A missing path counts as removed.
    static bool removeItem(const std::string& path);
    // Creates the folder and any missing parents with `mode` (before the
    // umask). An existing folder is fine; an existing file in the way is not.
    static bool createDirectories(const std::string& path, unsigned mode = 0755);
    // Names in a folder (no "." or ".."), sorted; empty when unreadable.
    static std::vector<std::string> contentsOfDirectory(const std::string& path);
    static bool moveItem(const std::string& from, const std::string& to);

    // Whether `path` names something strictly inside `folder` once both are
    // resolved the way the OS would: symbolic links are followed (also
    // dangling ones and those in parts that do not exist yet), "." and ".."
    // are applied after the links they follow. A relative `path` is taken
    // relative to `folder`. A path with a NUL byte is never inside.
    static bool isPathInside(const std::string& folder, const std::string& path);

    // Whether a name made from outside input (a user id, say) can name one
    // file directly inside a folder: not empty, not ".", no "..", no path
    // separator ('/' or '\\'), no NUL or other control character.
    static bool isPlainFileName(std::string_view name);

    // A file name as people are shown it: control characters and the
    // invisible marks that reorder text (bidirectional embeddings,
    // overrides, isolates and marks) removed, so that what is read is the
    // order the characters really have.
    static std::string displayFileName(std::string_view name);
    // A name from outside (a peer's file name, a path) as one name to save
    // a file under, still recognisable: its last path component (after '/'
    // or '\\') shown as displayFileName(), leading dots and spaces dropped.
    // Empty when nothing is left.
    static std::string safeFileName(std::string_view name);

    // `folder` joined with a name that came from outside (a file name from a
    // message, a URL, a server reply). Returns nullopt, with a log line, when
    // the name is empty, absolute, holds a NUL byte or a ".." component, or
    // resolves (through symbolic links) to a place outside `folder`.
    // "Sub/name.txt" is allowed.
    static std::optional<std::string> resolveInside(const std::string& folder,
                                                    std::string_view relativeName);

    // For a name taken from a URL: percent-decodes it strictly (a malformed
    // escape is rejected) and then applies resolveInside() to the decoded
    // name, so that "%2E%2E%2Fx" is caught as "../x".
    static std::optional<std::string> resolvePercentEncodedInside(const std::string& folder,
                                                                  std::string_view encodedName);

    // The path as the OS would resolve it (see isPathInside), absolute and
    // without "." or ".." components; nullopt for a NUL byte or a symbolic
    // link loop.
    static std::optional<std::string> resolvedPath(const std::string& path);
};

} // namespace platform
