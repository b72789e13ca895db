#pragma once

// The friend circle: the feed, one user's posts, search, publishing and
// deleting posts, likes and comments.
//
// Declared on ZPServer::Blog, a handle on the API client:
//     ZPServer::sharedServer().blog().<operation>(...);
// defined in ZPServer+Blog.cpp.

#include "ZPServerCall.h"

class WeiboReplyData;

namespace zpblog {
// The user defaults' key of the signed-in user's own friend-circle cover
// address; signing out removes it.
inline constexpr const char* kFeedCoverDefaultsKey = "user_info_headImageUrlString";
} // namespace zpblog

class ZPServer::Blog {
public:
    explicit Blog(ZPServer& server) : server_(server) {}

    // A page of my feed: `type` the feed kind (0), after the post `messageId`.
    void QV_getMessageWithMsgIdMessageIdToView(int type, const std::optional<std::string>& messageId,
                                               const ToView& toView);
    void getUserMessage(const std::string& userId, const std::optional<std::string>& messageId,
                        const ToView& toView);
    // Nothing happens for an absent or empty id.
    void QV_getMessageWithMsgIdToView(const std::optional<std::string>& messageId, const ToView& toView);
    void searchCircleWithUserId(const std::optional<std::string>& userId,
                                const std::optional<std::string>& keyWord,
                                const std::optional<std::string>& monthStr, const nlohmann::json& pageIndex,
                                const nlohmann::json& pageSize, const nlohmann::json& type,
                                const ToView& toView);
    // The album of `userId`: the pictures of his posts, each a dictionary
    // with the full picture's address under "oUrl".
    void QV_getUserPhotoList(const std::string& userId, const ToView& toView);
    void QV_circleMsgPureVideoPageIndex(int pageIndex, const nlohmann::json& lable, const ToView& toView);
    // Publishes a post; `data` holds its uploaded media ("images", "videos",
    // "audios", "others"), or for a link (type 6) "sdkUrl", "sdkIcon",
    // "sdkTitle". Nothing happens without a text.
    void QV_addMessage(const std::optional<std::string>& text, int type, const nlohmann::json& data, int flag,
                       int visible, const std::vector<std::string>& lookArray, Coordinate coor,
                       const std::optional<std::string>& location,
                       const std::vector<std::string>& remindArray, const nlohmann::json& lable,
                       int isAllowComment, const ToView& toView);
    void QV_deleteMessageWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    void QV_userPengYouQunEmojiDeleteWithId(const std::string& messageId, const ToView& toView);
    void QV_addPraiseWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    void QV_delPraiseWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    // `praiseId` is sent on page 0 only.
    void QV_listPraiseWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                const std::optional<std::string>& praiseId, const ToView& toView);
    // Nothing happens when the record names no post.
    void QV_addCommentWithData(const WeiboReplyData& reply, const ToView& toView);
    void QV_delCommentWithMsgId(const std::optional<std::string>& messageId, const std::string& commentId,
                                const ToView& toView);
    // `commentId` is sent on page 0 only.
    void QV_listCommentWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                 const std::optional<std::string>& commentId, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Blog ZPServer::blog() { return Blog(*this); }
