// The one connection to the signed-in user's database, the black list loaded
// with it, and the small user and message operations of the session.

#include "ZPXMPP.h"

#include "AppPaths.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "ZPSharedDatabaseCopy.h"

#include <algorithm>
#include <cctype>

namespace {

// Whether a user id can name the database file inside the documents
// folder: a number (decimal digits only; ZPSharedDatabaseCopy names its
// copies the same way), so nothing that could lead out of the folder or
// that is no user's id. The empty id names the nameless scratch file ".db",
// which is nobody's: while someone is signed in it is refused, so that no
// user's data lands there.
bool namesDatabaseFile(const std::string& id) {
    if (id.empty())
        return ZPXMPP::myUserId().empty() && QV_ZPMessageObject::myUserId().empty();
    return ZPSharedDatabaseCopy::databaseFileName(id).has_value();
}

} // namespace

std::shared_ptr<platform::Database> ZPXMPP::openUserDb(const std::string& userId) {
    std::string upper = userId;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A connection whose last statement went well is good; after a failure
    // it is checked (the schema must still be readable).
    if (db_ && upper == dbUser_ && db_->isOpen() && (!db_->hadError() || db_->goodConnection())) return db_;
    // The id names a file in the documents folder: nothing that could lead
    // out of it, and no file shared by nobody in particular.
    if (!namesDatabaseFile(upper)) {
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
    // What is deleted or overwritten is zeroed in the file, not only
    // unlinked: a burnt read-once text, a recalled or cleared message.
    if (!db_->executeStatements("PRAGMA secure_delete=ON"))
        ZPLOG_WARN("user database: secure deletion could not be switched on");
    if (!upper.empty()) getBlackList();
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
        if (user && !user->userId.empty()) blackList.push_back(user->userId);
}

std::string ZPXMPP::getUserId(const std::string& jid) {
    const auto at = jid.find('@');
    return at == std::string::npos ? jid : jid.substr(0, at);
}

namespace {

// A user row for `userId` named `name`, unless the store has one.
void saveUserRow(const std::optional<std::string>& userId, const std::optional<std::string>& name) {
    if (!userId || userId->empty()) return;
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = *userId;
    if (user->haveTheUser()) return;
    user->userNickname = name.value_or(std::string());
    user->userDescription = name;
    if (!user->insert()) ZPLOG_WARN("session: could not store the user row of a message's party");
}

} // namespace

void ZPXMPP::saveFromUser(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (msg) saveUserRow(msg->fromUserId, msg->fromUserName);
}

void ZPXMPP::saveToUser(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (msg) saveUserRow(msg->toUserId, msg->toUserName);
}

void ZPXMPP::readDelete(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) {
        ZPLOG_WARN("session: a read-and-burn notice without a message record; ignored");
        return;
    }
    // My message that the friend has seen stands as the notice that says
    // so (the read receipt put it in its place): that notice stays.
    if (msg->messageId) {
        const auto stored = msg->getMsgWithMsgId(*msg->messageId);
        if (!stored || stored->typeValue() == QV_ZPMessageObject::kTypeTip) return;
    }
    msg->deleteBurnt();
}

bool ZPXMPP::deleteMessageWithUserId(const std::string& conversationId, const std::string& messageId) {
    return QV_ZPMessageObject::deleteFromConversation(conversationId, messageId);
}

std::shared_ptr<QV_ZPMessageObject> ZPXMPP::findMessageWithUserId(const std::string& conversationId,
                                                                  const std::string& messageId) {
    return QV_ZPMessageObject::findInConversation(conversationId, messageId);
}
