/*
 * Looks an id up in a build setting's list by comparing texts, so a listed number 10005 matches
 * "10005"; a setting that is no array lists nobody.
 */
#include "ZPSystemAccounts.h"

#include "BuildSettings.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

bool zpaccount::isListedSystemAccount(const std::string& id) {
    if (id.empty()) return false;
    const nlohmann::json accounts = BuildSettings::shared().value(kSystemAccountsSetting);
    if (!accounts.is_array()) return false;
    for (const auto& account : accounts) {
        const auto text = ZPIdText(&account);
        if (text && *text == id) return true;
    }
    return false;
}
