#pragma once

#include <memory>
#include <string>

class QV_ZPMessageObject;
class QV_ZPUserObject;

// One entry of a conversation list: the partner's row of "friend" (a
// contact, a room, one of my devices or a system account) with the
// conversation's last message. The recent-conversation queries return lists
// of these; the conversation list, the chat-log search, forwarding and the
// contact screens show them. Either half may be null. Main thread only.
class QV_ZPMsgAndUserObject {
public:
    std::shared_ptr<QV_ZPMessageObject> message;
    std::shared_ptr<QV_ZPUserObject> user;

    // A new entry holding both records.
    static std::shared_ptr<QV_ZPMsgAndUserObject> unionWithMessage(std::shared_ptr<QV_ZPMessageObject> message,
                                                                   std::shared_ptr<QV_ZPUserObject> user);
};

// Removes raw voice recordings that are no longer needed (after their
// conversion to AMR, or when the recording was cancelled). No state.
class ChatCacheFileUtil {
public:
    // Made on first use; main thread only.
    static ChatCacheFileUtil& sharedInstance();

    // Removes the file at `path`. True when there is no file there or the
    // removal succeeded; false when it failed. A folder at the path is not
    // a recording: it is left alone and the answer is false.
    bool deleteWithContentPath(const std::string& path);

    ChatCacheFileUtil(const ChatCacheFileUtil&) = delete;
    ChatCacheFileUtil& operator=(const ChatCacheFileUtil&) = delete;

private:
    ChatCacheFileUtil() = default;
};
