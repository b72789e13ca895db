/*
 * Turns a user name, a domain and a password into an account record on disk. The names go through
 * preparedName and then prosodyPathEncode, and the password through prosodyAccountRecord and
 * prosodyAccountText; writeProsodyAccount finishes the checks and the key derivation before it
 * touches a folder. From there it works downwards by descriptor: data folder, domain folder,
 * "accounts", record. Nothing is kept between calls. A failure comes back as nullopt, false or -1
 * with its reason in *error, which is written without a null check, so callers must pass a real
 * string.
 */
#include "XmppAccounts.h"

#include "Hex.h"
#include "HmacSha1.h"
#include "SecureRandom.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace devserver {

namespace {

// What Prosody makes its folders and files with (its umask is 027).
constexpr mode_t kFolderMode = 0750;
// Both modes still pass through this process's umask: under 027 they stay 0750 and 0640, under 077
// they shrink to 0700 and 0600.
constexpr mode_t kFileMode = 0640;
// Longer names the string preparation refuses.
constexpr std::size_t kMaxNameBytes = 1023;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// An ASCII name as the string preparation leaves it, lower-cased; nullopt
// for one that is empty, too long or holds a control character, a space,
// one of `refused` or text beyond ASCII.
std::optional<std::string> preparedName(std::string_view name, const char* what, const char* refused,
                                        std::string* error) {
    if (name.empty() || name.size() > kMaxNameBytes) {
        *error = std::string("the XMPP ") + what + " is empty or too long";
        return std::nullopt;
    }
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up compare as such; as a signed char
    // they would be negative and miss the ASCII test.
    for (unsigned char c : name) {
        if (c >= 0x80 || isControl(c) || c == ' ' || std::strchr(refused, c) != nullptr) {
            *error = std::string("the XMPP ") + what + " holds a character Prosody refuses or that is not ASCII";
            return std::nullopt;
        }
        // Lower-casing by arithmetic does not depend on the locale: 'B' is 66 - 65 + 97 = 98, 'b'.
        // "Bob" and "bob" therefore end up at the same record.
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// nodeprep (prosodyctl prepares user names so) and nameprep.
std::optional<std::string> preparedUser(std::string_view user, std::string* error) {
    return preparedName(user, "user name", "\"&'/:<>@", error);
}
std::optional<std::string> preparedDomain(std::string_view domain, std::string* error) {
    return preparedName(domain, "domain", "/@", error);
}

// A version 4 UUID in lower-case hex, as Prosody's salts are.
std::string newSalt() {
    platform::Bytes bytes = platform::randomBytes(16);
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become binary
    // 10, the variant. For example 0xb7 turns into 0x47, and 0xf3 into 0xb3; the other bits stay
    // random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    const std::string hex = platform::hexEncode(platform::asStringView(bytes));
    // The 32 hex digits are cut 8-4-4-4-12, which with the dashes makes 36 characters.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

std::string quotedHex(const std::string& text) {
    // Salts and keys are hex and dashes: nothing to escape.
    return "\"" + text + "\"";
}

// Opens (and with `create` makes) the folder `name` in `parent`; -1 for a
// symbolic link or anything that is not a folder.
int openFolder(int parent, const std::string& name, bool create, std::string* error) {
    // A folder that is already there is fine, also when another process made it a moment ago;
    // whether it really is a folder is left to the open below.
    if (create && ::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        *error = "cannot make Prosody's folder " + name + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        *error = errno == ENOENT ? "the XMPP account does not exist"
                                 : "cannot open Prosody's folder " + name + ": " + std::strerror(errno);
    return fd;
}

// Owns one descriptor, -1 meaning none. It must not be copied: both copies would close the same
// number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 200 of 300 bytes go out, the next round
        // starts at offset 200. An interrupted call is repeated, and a result of 0 counts as
        // failure so that the loop cannot spin forever.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<ProsodyAccountRecord> prosodyAccountRecord(std::string_view password, const std::string& salt,
                                                         int iterationCount, std::string* error) {
    if (password.empty()) {
        *error = "the XMPP password is empty";
        return std::nullopt;
    }
    for (unsigned char c : password) {
        // SASLprep leaves printable ASCII as it is and refuses control characters.
        if (c >= 0x80 || isControl(c)) {
            *error = "the XMPP password holds a control character or text beyond ASCII";
            return std::nullopt;
        }
    }
    unsigned char salted[SHA_DIGEST_LENGTH];
    // The salt goes in as its text, dashes included, not as the 16 bytes it spells; the record
    // stores the same text, so a login can derive the same key again.
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                               iterationCount, sizeof salted, salted) != 1) {
        *error = "PBKDF2-HMAC-SHA1 is unavailable";
        return std::nullopt;
    }
    const std::string_view saltedPassword(reinterpret_cast<const char*>(salted), sizeof salted);
    const platform::Bytes clientKey = platform::hmacSha1(saltedPassword, "Client Key");
    const platform::Bytes serverKey = platform::hmacSha1(saltedPassword, "Server Key");
    // Only the hash of the client key is recorded, never the key itself. Each 20-byte digest
    // becomes 40 hex digits.
    unsigned char stored[SHA_DIGEST_LENGTH];
    unsigned int storedLength = 0;
    if (clientKey.empty() || serverKey.empty() ||
        EVP_Digest(clientKey.data(), clientKey.size(), stored, &storedLength, EVP_sha1(), nullptr) != 1) {
        *error = "SHA-1 is unavailable";
        return std::nullopt;
    }
    ProsodyAccountRecord record;
    record.salt = salt;
    record.iterationCount = iterationCount;
    record.storedKey = platform::hexEncode(std::string_view(reinterpret_cast<const char*>(stored), storedLength));
    record.serverKey = platform::hexEncode(platform::asStringView(serverKey));
    return record;
}

// The text is a Lua chunk returning a table: the count stands as a bare number, the other three
// values as quoted strings.
std::string prosodyAccountText(const ProsodyAccountRecord& record) {
    return "return {\n"
           "\t[\"iteration_count\"] = " +
           std::to_string(record.iterationCount) +
           ";\n"
           "\t[\"salt\"] = " +
           quotedHex(record.salt) +
           ";\n"
           "\t[\"server_key\"] = " +
           quotedHex(record.serverKey) +
           ";\n"
           "\t[\"stored_key\"] = " +
           quotedHex(record.storedKey) + ";\n};\n";
}

std::string prosodyPathEncode(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        // Dots and slashes are encoded too, so a name cannot leave its folder: "example.com"
        // becomes "example%2ecom" and ".." becomes "%2e%2e".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

std::optional<std::string> prosodyAccountPath(const std::string& dataFolder, std::string_view user,
                                              std::string_view domain, std::string* error) {
    const auto preparedName = preparedUser(user, error);
    // The domain is looked at only once the user name has passed, so *error keeps the reason of
    // the first refusal.
    const auto preparedHost = preparedName ? preparedDomain(domain, error) : std::nullopt;
    if (!preparedHost) return std::nullopt;
    return dataFolder + "/" + prosodyPathEncode(*preparedHost) + "/accounts/" + prosodyPathEncode(*preparedName) +
           ".dat";
}

bool writeProsodyAccount(const std::string& dataFolder, const std::string& user, const std::string& domain,
                         const std::string& password, std::string* error, ProsodyAccountWrite mode) {
    const auto preparedName = preparedUser(user, error);
    const auto preparedHost = preparedName ? preparedDomain(domain, error) : std::nullopt;
    if (!preparedHost) return false;
    // Done before any folder is made, so a refused password leaves nothing behind on disk.
    const auto record = prosodyAccountRecord(password, newSalt(), kProsodyIterationCount, error);
    if (!record) return false;

    const bool create = mode == ProsodyAccountWrite::CreateOrReplace;
    // The data folder itself has to exist in both modes, and unlike the folders below it may be
    // reached through a symbolic link.
    Fd data{::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (data.fd < 0) {
        *error = "cannot open Prosody's data folder " + dataFolder + ": " + std::strerror(errno);
        return false;
    }
    Fd host{openFolder(data.fd, prosodyPathEncode(*preparedHost), create, error)};
    if (host.fd < 0) return false;
    Fd accounts{openFolder(host.fd, "accounts", create, error)};
    if (accounts.fd < 0) return false;

    const std::string name = prosodyPathEncode(*preparedName) + ".dat";
    struct stat st {};
    // Looks at the entry itself, not at what a link points to, so a link fails the plain file
    // test. A plain file is accepted in both modes, a missing one only when creating.
    if (::fstatat(accounts.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = "the XMPP account's record " + name + " is not a plain file";
            return false;
        }
    } else if (errno != ENOENT || !create) {
        *error = errno == ENOENT ? "the XMPP account does not exist"
                                 : "cannot look at the XMPP account's record: " + std::string(std::strerror(errno));
        return false;
    }

    // Not a ".dat" name, so Prosody never takes it for an account.
    const std::string scratch =
        name + "." + platform::hexEncode(platform::asStringView(platform::randomBytes(8))) + "~";
    // O_EXCL makes the open fail rather than reuse an existing file. Being in the same folder as
    // the record, the file can be renamed over it in one step.
    Fd out{::openat(accounts.fd, scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode)};
    if (out.fd < 0) {
        *error = "cannot write the XMPP account's record: " + std::string(std::strerror(errno));
        return false;
    }
    const bool written = writeAll(out.fd, prosodyAccountText(*record));
    // Closed by hand because a write error may only show up here; the -1 then keeps the destructor
    // from closing a number that may already belong to something else.
    const int closed = ::close(out.fd);
    out.fd = -1;
    // The rename runs only after a complete write and a good close, so a reader finds either the
    // old record or the whole new one. On failure the old record stays and the scratch file is
    // removed.
    if (!written || closed != 0 || ::renameat(accounts.fd, scratch.c_str(), accounts.fd, name.c_str()) != 0) {
        *error = "cannot write the XMPP account's record: " + std::string(std::strerror(errno));
        ::unlinkat(accounts.fd, scratch.c_str(), 0);
        return false;
    }
    return true;
}

} // namespace devserver
