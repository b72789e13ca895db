#pragma once

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// Small settings kept as key -> value, one property-list file per suite:
// Library/Preferences/<suite>.plist, the app group's suite in the shared
// container's Library/Preferences. Values are property-list values held as
// JSON (see PropertyList.h; data is nlohmann::json::binary_t).
//
// Every change rewrites the suite's file atomically before the setter
// returns, so a crash never leaves a torn file and a new process sees every
// completed change. A file that cannot be read is moved aside to
// "<file>.corrupt" (the user's data is kept for inspection) and the suite
// starts empty.
//
// Instances live for the whole process; references stay valid across
// resetForTesting(). All methods are thread-safe.
class UserDefaults {
public:
    // The app's own suite, named after AppInfo::bundleIdentifier().
    static UserDefaults& standard();
    // A named suite. The app group's identifier gives the shared suite. A
    // name that cannot be a file name ("", "..", "a/b") gives a suite that
    // lives in memory only (logged).
    static UserDefaults& suite(const std::string& name);
    // Every suite forgets its values and its file location and reads the
    // environment (ZPCHAT_HOME) and its file again on next use.
    static void resetForTesting();

    const std::string& name() const { return name_; }
    // The suite's file; empty for a memory-only suite.
    std::string filePath() const;

    // The stored value, else the registered default, else null.
    nlohmann::json object(const std::string& key) const;
    // Strings as they are; numbers as their decimal text (a bool as "1" or
    // "0"); anything else nullopt.
    std::optional<std::string> string(const std::string& key) const;
    // Numbers (reals truncated toward zero), bools as 0/1, and texts that
    // start with a number ("42", " -7", "3.9" -> 3); 0 otherwise.
    int64_t integer(const std::string& key) const;
    // As integer(), without truncation; 0.0 otherwise.
    double doubleValue(const std::string& key) const;
    // Bools; numbers other than zero; texts starting (after spaces, a sign
    // and leading zeros) with Y, y, T, t or a digit 1-9 ("YES", "true", "1");
    // false otherwise.
    bool boolValue(const std::string& key) const;
    // Only a stored dictionary (object) / array / data value; nullopt for any
    // other type.
    std::optional<nlohmann::json> dictionary(const std::string& key) const;
    std::optional<nlohmann::json> array(const std::string& key) const;
    std::optional<std::vector<uint8_t>> data(const std::string& key) const;
    // An array whose items are all strings.
    std::optional<std::vector<std::string>> stringArray(const std::string& key) const;

    bool contains(const std::string& key) const;

    // Stores `value` (normalised as PropertyList::normalized); null removes
    // the key.
    void set(const std::string& key, const nlohmann::json& value);
    void set(const std::string& key, const std::string& value);
    void set(const std::string& key, std::string_view value);
    void set(const std::string& key, const char* value); // nullptr removes
    void set(const std::string& key, bool value);
    void set(const std::string& key, double value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void set(const std::string& key, T value) {
        if constexpr (std::is_signed_v<T>)
            setInteger(key, static_cast<int64_t>(value));
        else
            setUnsigned(key, static_cast<uint64_t>(value));
    }
    void setInteger(const std::string& key, int64_t value);
    void setData(const std::string& key, const std::vector<uint8_t>& bytes);
    // Bytes are data, not an array of numbers.
    void set(const std::string& key, const std::vector<uint8_t>& bytes) { setData(key, bytes); }

    void remove(const std::string& key);
    // Removes every stored value of this suite (registered defaults stay).
    void removeAll();

    // Values returned for keys that have no stored value; never written to
    // the file. Later registrations win.
    void registerDefaults(const nlohmann::json& dictionary);

    // Stored values over registered defaults, as one object.
    nlohmann::json dictionaryRepresentation() const;

    // Writes a change whose earlier write failed, or else reads the file
    // again when another process replaced it. Returns whether the suite and
    // its file agree afterwards.
    bool synchronize();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    ~UserDefaults();

private:
    struct State;
    UserDefaults(std::string name, bool persistent);

    void loadLocked() const;
    void storeLocked();
    void setValue(const std::string& key, nlohmann::json value);
    // Above the signed 64-bit range the value is kept as a real.
    void setUnsigned(const std::string& key, uint64_t value);
    std::string resolveFileLocked() const;

    const std::string name_;
    const bool persistent_;
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

} // namespace platform
