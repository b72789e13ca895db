#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// XMPP accounts of the stack's Prosody, written straight into its internal
// storage as mod_auth_internal_hashed keeps them: no prosodyctl run per
// account. Prosody reads an account's record from its file at every login
// and lookup, so a record written while it runs counts at once.
//
// The record is SCRAM-SHA-1's: a fresh salt (a random UUID, as Prosody
// makes them), the iteration count, StoredKey = SHA1(HMAC(SaltedPassword,
// "Client Key")) and ServerKey = HMAC(SaltedPassword, "Server Key"), both in
// lower-case hex, SaltedPassword = PBKDF2-HMAC-SHA1(password, salt, count).
// It goes to <data>/<domain>/accounts/<user>.dat, names encoded as Prosody
// encodes them, in Prosody's own serialisation.
//
// Names and passwords are prepared as Prosody prepares them, for ASCII:
// the user name is lower-cased (nodeprep) and may not hold a space, a
// control character or any of "&'/:<>@; the domain is lower-cased; a
// password may not hold a control character. Text beyond ASCII is refused
// rather than prepared differently from Prosody.

// The iteration count Prosody gives new records (its "default_iteration_count";
// the stack's configuration keeps the default).
inline constexpr int kProsodyIterationCount = 10000;

struct ProsodyAccountRecord {
    std::string salt;
    int iterationCount = kProsodyIterationCount;
    std::string storedKey;
    std::string serverKey;
};

// The record of `password` under `salt`; nullopt, the reason in *error, for
// a password Prosody would refuse (or one that is empty).
std::optional<ProsodyAccountRecord> prosodyAccountRecord(std::string_view password, const std::string& salt,
                                                         int iterationCount, std::string* error);

// The record file's text.
std::string prosodyAccountText(const ProsodyAccountRecord& record);

// A name as Prosody puts it in a path: every byte but a letter or digit as
// "%" and two lower-case hex digits.
std::string prosodyPathEncode(std::string_view name);

// The user's record file under the data folder, after the name and domain
// are prepared; nullopt, the reason in *error, for a name Prosody refuses.
std::optional<std::string> prosodyAccountPath(const std::string& dataFolder, std::string_view user,
                                              std::string_view domain, std::string* error);

enum class ProsodyAccountWrite {
    // Creates the account, or replaces its password (prosodyctl register).
    CreateOrReplace,
    // Only an account that exists gets the new password (prosodyctl passwd).
    ExistingOnly,
};

// Writes the user's record with a new salt: to a temporary file beside it,
// renamed over it. Missing folders are made as Prosody makes them (0750); a
// symbolic link in place of a folder or the record is neither followed nor
// replaced. False, the reason in *error (never the password), when the
// name or password is refused, the account is missing (ExistingOnly) or the
// file cannot be written.
bool writeProsodyAccount(const std::string& dataFolder, const std::string& user, const std::string& domain,
                         const std::string& password, std::string* error,
                         ProsodyAccountWrite mode = ProsodyAccountWrite::CreateOrReplace);

} // namespace devserver
