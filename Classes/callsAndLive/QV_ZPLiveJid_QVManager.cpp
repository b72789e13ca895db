/*
 * Keeps one process-wide list, handed out by reference so that callers change the list itself, and
 * searches it for exact matches.
 */
#include "QV_ZPLiveJid_QVManager.h"

#include <algorithm>

std::vector<std::string>& QV_ZPLiveJid_QVManager::shareArray() {
    static std::vector<std::string> jids;
    return jids;
}

bool QV_ZPLiveJid_QVManager::containsJid(const std::string& jid) {
    const auto& jids = shareArray();
    return std::find(jids.begin(), jids.end(), jid) != jids.end();
}

void QV_ZPLiveJid_QVManager::resetForTesting() { shareArray().clear(); }
