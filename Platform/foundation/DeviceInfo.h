#pragma once

#include <string>
#include <vector>

namespace platform {

// What the app may know about the machine it runs on.
class DeviceInfo {
public:
    // The machine's product name (from the firmware's DMI table), else
    // "Linux PC". Read once.
    static std::string model();
    // The kernel's name and release ("Linux", "6.1.0-18-amd64").
    static std::string systemName();
    static std::string systemVersion();
    // A random UUID made once for this install and kept in
    // Library/InstallIdentifier; the same on every call and in every later
    // process with the same app home.
    static std::string installIdentifier();
    // The user's languages, most preferred first, as BCP 47 tags in the form
    // phone platforms give them ("zh-Hans-CN", "zh-Hant-TW", "en-US"), from
    // LANGUAGE, else the first of LC_ALL, LC_MESSAGES and LANG; "en-US"
    // when none names a language. Never empty.
    static std::vector<std::string> preferredLanguages();
    static std::string preferredLanguage();
    // Replaces the list read from the environment (empty: read it again).
    static void setPreferredLanguagesForTesting(std::vector<std::string> languages);
    // "zh_CN.UTF-8" -> "zh-Hans-CN"; empty for "C", "POSIX" or "".
    static std::string languageTagFromPosixLocale(const std::string& locale);

    // Drops the cached model, install identifier and language override.
    static void resetForTesting();
};

} // namespace platform
