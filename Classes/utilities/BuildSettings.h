#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

// The built-in values of this build: API key, default server addresses,
// public keys, gateway addresses. They ship as settings.json in the app's
// resources; a JSON object in the file named by $ZPCHAT_SETTINGS replaces
// single keys (scripts/run points it at the local server stack). Tests set
// their own values with set().
//
// Main thread only.
class BuildSettings {
public:
    static BuildSettings& shared();
    // Forgets every change and reads the files again on next use.
    static void resetForTesting();

    // The value of a key; null when no file has it.
    nlohmann::json value(const std::string& key) const;
    // A text value; `fallback` when the key is missing or not text.
    std::string string(const std::string& key, const std::string& fallback = {}) const;
    // Replaces one value for the rest of the process (tests, the local stack).
    void set(const std::string& key, const nlohmann::json& value);

    BuildSettings(const BuildSettings&) = delete;
    BuildSettings& operator=(const BuildSettings&) = delete;

private:
    BuildSettings();
    ~BuildSettings();
    void load() const;

    struct Values;
    std::unique_ptr<Values> values_;
};
