/*
 * Keeps one heap-allocated options object until the process ends; a reset assigns over it, so
 * references from share() stay valid.
 */
#include "BMChineseSortSetting.h"

BMChineseSortSetting& BMChineseSortSetting::share() {
    static auto* instance = new BMChineseSortSetting();
    return *instance;
}

void BMChineseSortSetting::resetForTesting() { share() = BMChineseSortSetting(); }

void BMChineseSortSetting::setPolyphoneMapping(const std::map<std::string, std::string>& mapping) {
    // operator[] overwrites an existing entry, where insert() would keep it.
    for (const auto& [text, replacement] : mapping) polyphoneMapping[text] = replacement;
}

const std::string& BMChineseSortSetting::specialTitle() const {
    static const std::string kDefaultTitle = "#";
    return specialCharSectionTitle.empty() ? kDefaultTitle : specialCharSectionTitle;
}
