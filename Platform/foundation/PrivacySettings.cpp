/*
 * Keeps one status number per kind of access in a property list, going back to the disk on each
 * call rather than holding a copy in memory. Both look-up and change start from readPrivacyFile(),
 * which turns a missing or unreadable file into an empty dictionary. setAnswer() then edits that
 * dictionary and writes it back whole, so the answers on the other kinds survive.
 */
#include "PrivacySettings.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

struct PrivacyFile {
    nlohmann::json answers = nlohmann::json::object();
    // Tells a damaged file from a missing one, as both give empty answers; setAnswer() moves just
    // the former aside.
    bool unreadable = false;
};

PrivacyFile readPrivacyFile(const std::string& path) {
    PrivacyFile file;
    if (!FileSystem::exists(path)) return file;
    std::string error;
    auto value = PropertyList::readFile(path, &error);
    if (value && value->is_object()) {
        file.answers = std::move(*value);
    } else {
        ZPLOG_WARN("privacy settings: {} cannot be read ({}); no answers are kept", path,
                   value ? "not a dictionary" : error);
        file.unreadable = true;
    }
    return file;
}

} // namespace

std::string PrivacySettings::filePath() { return AppPaths::home() + "/System/Privacy.plist"; }

std::optional<int> PrivacySettings::answer(const std::string& access) {
    const PrivacyFile file = readPrivacyFile(filePath());
    const auto it = file.answers.find(access);
    if (it == file.answers.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
}

void PrivacySettings::setAnswer(const std::string& access, std::optional<int> status) {
    const std::string path = filePath();
    PrivacyFile file = readPrivacyFile(path);
    const auto it = file.answers.find(access);
    const bool kept = it != file.answers.end();
    // Forgetting a kind that has no answer ends here, so an unreadable file is then neither moved
    // nor replaced.
    if (!status && !kept) return;
    if (status && kept && *it == *status) return;
    if (file.unreadable && !FileSystem::moveItem(path, path + ".corrupt"))
        ZPLOG_WARN("privacy settings: {} could not be moved aside", path);
    if (status)
        file.answers[access] = *status;
    else
        file.answers.erase(access);
    FileSystem::createDirectories(AppPaths::home() + "/System");
    if (!PropertyList::writeFile(path, file.answers))
        ZPLOG_WARN("privacy settings: the answer on {} could not be kept in {}", access, path);
}

} // namespace platform
