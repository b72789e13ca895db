#pragma once

// Per-user collections on the server: favourites (emoticons and collected
// items), sticker packs and courses (saved series of chat messages).
//
// Declared on ZPServer::Emoticons, a handle on the API client:
//     ZPServer::sharedServer().emoticons().<operation>(...);
// defined in ZPServer+Emoticon.cpp.

#include "ZPServerCall.h"

class ZPServer::Emoticons {
public:
    explicit Emoticons(ZPServer& server) : server_(server) {}

    // The items travel as one JSON array text.
    void QV_addFavoriteWithEmoji(const std::vector<nlohmann::json>& items, const ToView& toView);
    void QV_userEmojiDeleteWithId(const std::string& emojiId, const ToView& toView);
    void QV_userEmojiListWithPageIndex(int pageIndex, const ToView& toView);
    // `type` is sent only when above 0.
    void QV_userCollectionListWithType(int type, int pageIndex, const ToView& toView);
    void getEmjioStoreListWithPageIndex(int pageIndex, const ToView& toView);
    void getMyEmjioListWithPageIndex(int pageIndex, const ToView& toView);
    void AddEmjioListToMineWithCustomEmoId(const std::string& customEmoId, const ToView& toView);
    void deleteMyEmjioListWithCustomEmoId(const std::string& customEmoId, const ToView& toView);
    // `messageIds` joined by ","; stamped with the device clock.
    void QV_userCourseAddWithMessageIds(const std::string& messageIds, const std::string& courseName,
                                        const std::optional<std::string>& roomJid, const ToView& toView);
    void QV_userCourseList(const ToView& toView);
    void QV_userCourseGetWithCourseId(const std::string& courseId, const ToView& toView);
    // Empty texts are not sent; stamped with the device clock.
    void QV_userCourseUpdateWithCourseId(const std::optional<std::string>& courseId,
                                         const std::optional<std::string>& messageIds,
                                         const std::optional<std::string>& courseName,
                                         const std::optional<std::string>& courseMessageId,
                                         const ToView& toView);
    void QV_userCourseDeleteWithCourseId(const std::string& courseId, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Emoticons ZPServer::emoticons() { return Emoticons(*this); }
