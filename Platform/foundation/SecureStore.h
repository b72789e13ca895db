#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The keychain of this platform: secrets (tokens, password digests) by key,
// kept apart from the user defaults in one property-list file that only its
// owner may read.
//
// Threat model: as a desktop keyring file. The file has mode 0600 (checked
// and set again on every write) in a folder of mode 0700, so other users on
// the machine cannot read it; the secrets are not encrypted at rest, so the
// user's own processes and anyone with the user's or root's rights can. No
// secret is ever written to a log line or to a defaults file.
//
// Every call reads the file again, so a change made by another process (an
// extension on the shared store) is seen at once; changes are written
// atomically under an advisory lock shared by all processes. Thread-safe.
class SecureStore {
public:
    // The app's own store, in AppPaths::privateFolder().
    static SecureStore& app();
    // The store shared with the app's extensions, in
    // AppPaths::sharedPrivateFolder().
    static SecureStore& shared();
    // The stores keep no cached state; this exists for symmetry with the
    // other shared objects (the file location follows AppPaths).
    static void resetForTesting();

    bool set(const std::string& key, std::string_view secret);
    bool setData(const std::string& key, const std::vector<uint8_t>& secret);
    // A secret stored as text or bytes, as text / as bytes.
    std::optional<std::string> get(const std::string& key) const;
    std::optional<std::vector<uint8_t>> getData(const std::string& key) const;
    bool contains(const std::string& key) const;
    // Removing a missing key succeeds.
    bool remove(const std::string& key);
    bool removeAll();
    std::vector<std::string> keys() const;

    std::string filePath() const;

    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

private:
    enum class Kind { App, Shared };
    explicit SecureStore(Kind kind) : kind_(kind) {}
    std::string folder() const;
    // Reads the store under both locks, lets `change` edit the values and
    // writes them back when it returns true (false: nothing to write).
    bool update(const std::function<bool(nlohmann::json&)>& change);

    const Kind kind_;
    mutable std::mutex mutex_;
};

} // namespace platform
