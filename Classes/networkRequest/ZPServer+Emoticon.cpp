// Per-user collections on the server: favourites (emoticons and collected
// items), sticker packs and courses (saved series of chat messages).

#include "ZPServer.h"

#include "Clock.h"
#include "ZPEndpoints.h"

#include <cmath>

using json = nlohmann::json;

namespace {
constexpr int kWholeListPage = 1000;
constexpr int kStickerPage = 20;

// The device clock in whole seconds, as text: courses are stamped with the
// device's own time, not the server-corrected one.
std::string deviceSeconds() {
    return std::to_string(ZPServer::wholeSeconds(std::floor(platform::wallNow())));
}
} // namespace

void ZPServer::QV_addFavoriteWithEmoji(const std::vector<json>& items, const ToView& toView) {
    call(zpendpoints::kUserEmojiAdd, {{"emoji", jsonText(json(items))}}, toView);
}

void ZPServer::QV_userEmojiDeleteWithId(const std::string& emojiId, const ToView& toView) {
    call(zpendpoints::kUserEmojiDelete, {{"emojiId", emojiId}}, toView);
}

void ZPServer::QV_userEmojiListWithPageIndex(int pageIndex, const ToView& toView) {
    call(zpendpoints::kUserEmojiList,
         {{"userId", myId()},
          {"pageIndex", pageIndex},
          {"pageSize", kWholeListPage}},
         toView);
}

void ZPServer::QV_userCollectionListWithType(int type, int pageIndex, const ToView& toView) {
    call(zpendpoints::kUserCollectionList,
         {{"userId", myId()},
          {"type", type > 0 ? json(type) : json()},
          {"pageIndex", pageIndex},
          {"pageSize", kWholeListPage}},
         toView);
}

void ZPServer::getEmjioStoreListWithPageIndex(int pageIndex, const ToView& toView) {
    call(zpendpoints::kUserEmojiUserStoreListPage,
         {{"pageIndex", pageIndex}, {"pageSize", kStickerPage}}, toView);
}

void ZPServer::getMyEmjioListWithPageIndex(int pageIndex, const ToView& toView) {
    call(zpendpoints::kUserEmojiUserListPage, {{"pageIndex", pageIndex}, {"pageSize", kStickerPage}}, toView);
}

void ZPServer::AddEmjioListToMineWithCustomEmoId(const std::string& customEmoId, const ToView& toView) {
    call(zpendpoints::kUserEmojiUserListAdd, {{"customEmoId", customEmoId}}, toView);
}

void ZPServer::deleteMyEmjioListWithCustomEmoId(const std::string& customEmoId, const ToView& toView) {
    call(zpendpoints::kUserEmojiUserListDelete, {{"customEmoId", customEmoId}}, toView);
}

void ZPServer::QV_userCourseAddWithMessageIds(const std::string& messageIds, const std::string& courseName,
                                              const std::optional<std::string>& roomJid,
                                              const ToView& toView) {
    call(zpendpoints::kUserCourseAdd,
         {{"roomJid", nonEmptyText(roomJid)},
          {"userId", myId()},
          {"messageIds", messageIds},
          {"courseName", courseName},
          {"createTime", deviceSeconds()}},
         toView);
}

void ZPServer::QV_userCourseList(const ToView& toView) {
    call(zpendpoints::kUserCourseList, {{"userId", myId()}}, toView);
}

void ZPServer::QV_userCourseGetWithCourseId(const std::string& courseId, const ToView& toView) {
    call(zpendpoints::kUserCourseGet, {{"courseId", courseId}}, toView);
}

void ZPServer::QV_userCourseUpdateWithCourseId(const std::optional<std::string>& courseId,
                                               const std::optional<std::string>& messageIds,
                                               const std::optional<std::string>& courseName,
                                               const std::optional<std::string>& courseMessageId,
                                               const ToView& toView) {
    call(zpendpoints::kUserCourseUpdate,
         {{"courseId", nonEmptyText(courseId)},
          {"messageIds", nonEmptyText(messageIds)},
          {"courseName", nonEmptyText(courseName)},
          {"courseMessageId", nonEmptyText(courseMessageId)},
          {"updateTime", deviceSeconds()}},
         toView);
}

void ZPServer::QV_userCourseDeleteWithCourseId(const std::string& courseId, const ToView& toView) {
    call(zpendpoints::kUserCourseDelete, {{"courseId", courseId}}, toView);
}
