/*
 * Answers questions about the machine, the install and the user's languages from the firmware
 * table, uname, a small file and the environment. Results that should stay put are filled in on
 * first use in one cache behind one mutex. The language list is the exception: the cache holds
 * just an override, and without one the environment is read on every call. The mutex is not
 * recursive, so code that runs while it is held must not call back into a method that locks it.
 */
#include "DeviceInfo.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "Uuid.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {

namespace {

struct Cache {
    std::optional<std::string> model;
    // Unset until the first request, then kept for the life of the process even when the
    // identifier could not be saved.
    std::optional<std::string> installIdentifier;
    // Holds the override alone; an empty list means there is none.
    std::vector<std::string> languages;
};

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
Cache& cache() {
    static Cache c;
    return c;
}

std::string trimmed(std::string s) {
    // Keeps the first line only, then strips white space at both ends: " ab \nc" becomes "ab".
    size_t nl = s.find_first_of("\r\n");
    if (nl != std::string::npos) s.resize(nl);
    size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    size_t e = s.size();
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string readModel() {
    auto text = FileSystem::readFile("/sys/devices/virtual/dmi/id/product_name");
    if (text) {
        std::string name = trimmed(*text);
        // Placeholders that board makers leave in the table say nothing.
        static const char* const kPlaceholders[] = {
            "To be filled by O.E.M.", "System Product Name", "Default string", "None", "",
        };
        bool placeholder = false;
        for (const char* p : kPlaceholders) placeholder = placeholder || name == p;
        // A name over 100 bytes is passed over like a placeholder, and the generic name is
        // returned.
        if (!placeholder && name.size() <= 100) return name;
    }
    return "Linux PC";
}

std::string makeInstallIdentifier() {
    std::string path = AppPaths::library() + "/InstallIdentifier";
    if (auto text = FileSystem::readFile(path)) {
        std::string id = trimmed(*text);
        // A damaged or half-edited file fails this test and is replaced below, so the install gets
        // a new identity.
        if (Uuid::isValid(id)) return id;
        ZPLOG_WARN("install identifier file {} is unreadable; making a new identifier", path);
    }
    std::string id = Uuid::random();
    if (!FileSystem::writeAtomically(path, id + "\n"))
        ZPLOG_ERROR("install identifier could not be saved; it will change on the next start");
    return id;
}

std::vector<std::string> languagesFromEnvironment() {
    std::vector<std::string> out;
    // Normalises before comparing, so "zh_CN:zh_CN.UTF-8" yields one tag. Entries without a
    // language, such as "C", are dropped.
    auto add = [&](const std::string& posix) {
        std::string tag = DeviceInfo::languageTagFromPosixLocale(posix);
        if (tag.empty()) return;
        for (const auto& t : out)
            if (t == tag) return;
        out.push_back(tag);
    };
    // LANGUAGE is a colon-separated priority list (GNU gettext).
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string s = list;
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find(':', i);
            if (j == std::string::npos) j = s.size();
            add(s.substr(i, j - i));
            i = j + 1;
        }
    }
    if (out.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            if (v && *v) {
                add(v);
                // The first variable that is set decides, even if it names no language: LC_ALL=C
                // with LANG=zh_CN ends in the "en-US" fallback.
                break;
            }
        }
    }
    if (out.empty()) out.push_back("en-US");
    return out;
}

} // namespace

std::string DeviceInfo::languageTagFromPosixLocale(const std::string& locale) {
    std::string s = locale;
    std::string modifier;
    // The modifier is taken off before the charset, since it comes last: "sr_RS.UTF-8@latin" gives
    // modifier "latin", then "sr_RS", and finally "sr-Latn-RS".
    if (size_t at = s.find('@'); at != std::string::npos) {
        modifier = s.substr(at + 1);
        s.resize(at);
    }
    if (size_t dot = s.find('.'); dot != std::string::npos) s.resize(dot);
    if (s.empty() || s == "C" || s == "POSIX") return {};

    std::string language = s, region;
    if (size_t u = s.find_first_of("_-"); u != std::string::npos) {
        language = s.substr(0, u);
        region = s.substr(u + 1);
    }
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (language.empty() || language.size() > 8) return {};
    for (char c : language)
        if (c < 'a' || c > 'z') return {};

    std::string script;
    if (modifier == "latin") script = "Latn";
    else if (modifier == "cyrillic") script = "Cyrl";
    // Chinese is always named with its script, as phone platforms do.
    if (language == "zh")
        script = (region == "TW" || region == "HK" || region == "MO") ? "Hant" : "Hans";

    std::string tag = language;
    if (!script.empty()) tag += "-" + script;
    if (!region.empty()) tag += "-" + region;
    return tag;
}

std::string DeviceInfo::model() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    // Reading under the lock means that threads arriving together cause one read.
    if (!cache().model) cache().model = readModel();
    return *cache().model;
}

std::string DeviceInfo::systemName() {
    utsname u{};
    if (::uname(&u) != 0) return "Linux";
    return u.sysname;
}

std::string DeviceInfo::systemVersion() {
    utsname u{};
    if (::uname(&u) != 0) return "";
    return u.release;
}

std::string DeviceInfo::installIdentifier() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    // The lock covers reading and creating the file, so two threads cannot each make an
    // identifier.
    if (!cache().installIdentifier) cache().installIdentifier = makeInstallIdentifier();
    return *cache().installIdentifier;
}

std::vector<std::string> DeviceInfo::preferredLanguages() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex());
        if (!cache().languages.empty()) return cache().languages;
    }
    return languagesFromEnvironment();
}

// front() needs a non-empty list; the override is used only when non-empty, and the environment
// reader falls back to "en-US".
std::string DeviceInfo::preferredLanguage() { return preferredLanguages().front(); }

void DeviceInfo::setPreferredLanguagesForTesting(std::vector<std::string> languages) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    cache().languages = std::move(languages);
}

void DeviceInfo::resetForTesting() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    // The identifier file stays on disk, so the next request reads it again.
    cache() = Cache();
}

} // namespace platform
