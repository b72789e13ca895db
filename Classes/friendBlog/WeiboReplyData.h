#pragma once

#include <optional>
#include <string>

// One comment, like or gift of a friend-circle post. The feed screens fill
// the post and the text (and the writer) before they send a comment; a
// reply to another comment also names the user and the text answered.
class WeiboReplyData {
public:
    WeiboReplyData();
    ~WeiboReplyData();

    // The post.
    std::optional<std::string> messageId;
    // The comment's text.
    std::optional<std::string> body;
    // The writer.
    std::optional<std::string> userId;
    std::optional<std::string> userNickName;
    // The user and the text answered, when the comment answers another one.
    std::optional<std::string> toUserId;
    std::optional<std::string> toNickName;
    std::optional<std::string> toBody;
};
