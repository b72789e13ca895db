#include "PhoneContacts.h"

#include "AppPaths.h"
#include "FileSystem.h"

#include <sstream>

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string PhoneContacts::filePath() { return AppPaths::library() + "/PhoneContacts.txt"; }

std::vector<PhoneContacts::Contact> PhoneContacts::all() {
    std::vector<Contact> contacts;
    const auto text = FileSystem::readFile(filePath());
    if (!text) return contacts;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        Contact c;
        c.number = trimmed(line.substr(0, tab));
        if (tab != std::string::npos) c.name = trimmed(line.substr(tab + 1));
        if (!c.number.empty()) contacts.push_back(std::move(c));
    }
    return contacts;
}

} // namespace platform
