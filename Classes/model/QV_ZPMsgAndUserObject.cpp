/*
 * Pairs a message with a user record in one shared entry, and deletes a single recording file from
 * disk while refusing folders.
 */
#include "QV_ZPMsgAndUserObject.h"

#include "FileSystem.h"
#include "Log.h"

#include <sys/stat.h>

#include <utility>

std::shared_ptr<QV_ZPMsgAndUserObject> QV_ZPMsgAndUserObject::unionWithMessage(
    std::shared_ptr<QV_ZPMessageObject> message, std::shared_ptr<QV_ZPUserObject> user) {
    auto pair = std::make_shared<QV_ZPMsgAndUserObject>();
    pair->message = std::move(message);
    pair->user = std::move(user);
    return pair;
}

ChatCacheFileUtil& ChatCacheFileUtil::sharedInstance() {
    static ChatCacheFileUtil instance;
    return instance;
}

bool ChatCacheFileUtil::deleteWithContentPath(const std::string& path) {
    // A file name cannot hold a NUL: lstat would stop there and look at a shorter path than the
    // one given. Such a path counts as "no file there", like an empty one.
    if (path.empty() || path.find('\0') != std::string::npos) return true;
    // lstat: a link is removed itself, never what it points to; a dangling
    // link is still something to remove.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return true;
    if (S_ISDIR(info.st_mode)) {
        ZPLOG_WARN("recording cache: a folder is no recording; left in place");
        return false;
    }
    if (!platform::FileSystem::removeItem(path)) {
        ZPLOG_WARN("recording cache: a recording could not be removed");
        return false;
    }
    return true;
}
