// Property-list files the app reads: the same bytes as the signed-in user's
// profile document, the server list and the app's user-defaults file, each
// read by the code that reads it at start-up and written back as that code
// writes it; and the reader itself, whose values write and read back as
// PropertyList::normalized() says, in both formats.

#include "FuzzApp.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "PropertyList.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "UserDefaults.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Equal values; NaN equals NaN (a property list can hold one).
bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number_float() && b.is_number_float() && std::isnan(a.get<double>()) && std::isnan(b.get<double>()))
        return true;
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Every key and string is UTF-8.
bool allTextUtf8(const nlohmann::json& value) {
    if (value.is_string()) return platform::isValidUtf8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!platform::isValidUtf8(it.key()) || !allTextUtf8(it.value())) return false;
        return true;
    }
    if (value.is_array()) {
        for (const auto& item : value)
            if (!allTextUtf8(item)) return false;
    }
    return true;
}

// The XML form is the one the app writes. The binary form is checked only
// for text that is UTF-8: libplist's binary writer cuts a string at its
// first byte that is not (the app never writes binary property lists).
void checkRoundTrip(const nlohmann::json& value) {
    const nlohmann::json expected = platform::PropertyList::normalized(value);
    const bool utf8 = allTextUtf8(value);
    for (const auto format : {platform::PropertyList::Format::Xml, platform::PropertyList::Format::Binary}) {
        if (format == platform::PropertyList::Format::Binary && !utf8) continue;
        const auto bytes = platform::PropertyList::serialize(value, format);
        if (!bytes) continue;
        const auto back = platform::PropertyList::parse(*bytes);
        fuzz::check(back.has_value(), "a written property list parses");
        fuzz::check(sameValue(*back, expected), "a written property list reads back as normalized()");
    }
}

void writeFile(const std::string& path, std::string_view bytes) {
    const auto slash = path.rfind('/');
    platform::FileSystem::createDirectories(path.substr(0, slash));
    fuzz::check(platform::FileSystem::writeAtomically(path, bytes), "the file is written");
}

void readUserDefaults(std::string_view bytes) {
    writeFile(platform::UserDefaults::standard().filePath(), bytes);
    platform::UserDefaults::resetForTesting();
    auto& defaults = platform::UserDefaults::standard();
    const nlohmann::json all = defaults.dictionaryRepresentation();
    if (all.is_object())
        for (auto it = all.begin(); it != all.end(); ++it) {
            const std::string& key = it.key();
            (void)defaults.string(key);
            (void)defaults.integer(key);
            (void)defaults.doubleValue(key);
            (void)defaults.boolValue(key);
            (void)defaults.dictionary(key);
            (void)defaults.array(key);
            (void)defaults.data(key);
            (void)defaults.stringArray(key);
        }
    // The API client reads its sign-in values from them; a change is
    // written back with every value read.
    ZPServer::resetForTesting();
    (void)ZPServer::sharedServer().user_id();
    defaults.set("kLocalLanguage", "en");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    fuzz::App app;
    if (const auto value = platform::PropertyList::parse(bytes)) checkRoundTrip(*value);

    // The profile document.
    writeFile(QV_ZPUserObject::profileDocumentPath(), bytes);
    auto me = QV_ZPUserObject::sharedUserInstance();
    me->getCurrentUserFromDocument();
    me->saveCurrentUser(nullptr);

    // The server list, read by the configuration's start values.
    writeFile(platform::AppPaths::documents() + "/serverList.plist", bytes);
    (void)std::make_shared<QV_VersionManageTool>();

    readUserDefaults(bytes);
    return 0;
}
