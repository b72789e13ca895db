#include "ZPXMPP.h"

#include "AppPaths.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"

#include <algorithm>
#include <cctype>

std::shared_ptr<platform::Database> ZPXMPP::openUserDb(const std::string& userId) {
    std::string upper = userId;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (db_ && upper == dbUser_ && db_->goodConnection()) return db_;
    // The id names a file in the documents folder: nothing that could lead
    // out of it, and no NUL.
    if (upper.find('/') != std::string::npos || upper.find('\0') != std::string::npos ||
        upper == "." || upper == "..") {
        ZPLOG_WARN("user database refused for an id that cannot name a file");
        return nullptr;
    }
    auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + upper + ".db");
    if (!opened) {
        ZPLOG_ERROR("could not open the user database: {}", opened.error);
        return nullptr;
    }
    db_ = opened.database;
    dbUser_ = upper;
    if (!userId.empty()) getBlackList();
    return db_;
}

void ZPXMPP::getBlackList() {
    blackList.clear();
    if (!db_) return;
    // Read on the connection just opened: the store's usual way to its
    // database goes through the signed-in user, who may be someone else.
    auto blocked = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllBlackFromLocal(db_);
    if (!blocked) return;
    for (const auto& user : *blocked)
        if (user) blackList.push_back(user->userId);
}

std::string ZPXMPP::getUserId(const std::string& jid) {
    const auto at = jid.find('@');
    return at == std::string::npos ? jid : jid.substr(0, at);
}

void ZPXMPP::saveFromUser(const std::shared_ptr<QV_ZPMessageObject>&) {}
void ZPXMPP::saveToUser(const std::shared_ptr<QV_ZPMessageObject>&) {}
bool ZPXMPP::deleteMessageWithUserId(const std::string&, const std::string&) { return false; }
std::shared_ptr<QV_ZPMessageObject> ZPXMPP::findMessageWithUserId(const std::string&,
                                                                  const std::string&) {
    return nullptr;
}
