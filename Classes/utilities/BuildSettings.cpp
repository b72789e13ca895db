/*
 * Reads the JSON settings once, on the first lookup or change, and answers from memory after that.
 * value(), string() and set() all pass through load(), which lays the file named by the
 * environment variable over the shipped one; later set() calls overwrite the merged result.
 */
#include "BuildSettings.h"

#include "AppInfo.h"
#include "Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

struct BuildSettings::Values {
    bool loaded = false;
    nlohmann::json all = nlohmann::json::object();
};

namespace {

nlohmann::json readObject(const std::string& path, bool required) {
    std::ifstream in(path);
    if (!in) {
        if (required) ZPLOG_ERROR("settings file {} is missing", path);
        return nlohmann::json::object();
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // just as an array or number does.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_object()) {
        ZPLOG_ERROR("settings file {} is not a JSON object; ignored", path);
        return nlohmann::json::object();
    }
    return parsed;
}

} // namespace

BuildSettings::BuildSettings() : values_(std::make_unique<Values>()) {}
BuildSettings::~BuildSettings() = default;

BuildSettings& BuildSettings::shared() {
    static BuildSettings* instance = new BuildSettings();
    return *instance;
}

void BuildSettings::resetForTesting() {
    auto& v = *shared().values_;
    v.loaded = false;
    v.all = nlohmann::json::object();
}

void BuildSettings::load() const {
    if (values_->loaded) return;
    // Set before reading, so a missing or broken file is logged once and not retried on every
    // lookup.
    values_->loaded = true;
    values_->all = readObject(platform::AppInfo::resourcePath("settings.json"), true);
    if (const char* overrides = std::getenv("ZPCHAT_SETTINGS"); overrides && *overrides) {
        const nlohmann::json replaced = readObject(overrides, true);
        // Replaces top-level keys whole; nested objects are not merged.
        for (auto& [key, value] : replaced.items()) values_->all[key] = value;
    }
}

nlohmann::json BuildSettings::value(const std::string& key) const {
    load();
    auto it = values_->all.find(key);
    return it == values_->all.end() ? nlohmann::json() : *it;
}

std::string BuildSettings::string(const std::string& key, const std::string& fallback) const {
    const auto v = value(key);
    return v.is_string() ? v.get<std::string>() : fallback;
}

void BuildSettings::set(const std::string& key, const nlohmann::json& value) {
    // Without loading first, the next lookup would read the files and discard this value.
    load();
    values_->all[key] = value;
}
