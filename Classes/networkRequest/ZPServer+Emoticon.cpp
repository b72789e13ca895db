// Per-user collections on the server: favourites (emoticons and collected
// items), sticker packs and courses (saved series of chat messages).

#include "ZPServer+Emoticon.h"

#include "Clock.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

#include <cmath>

using json = nlohmann::json;

namespace {
// Sends the signed-in user's favourites, sticker packs and courses to the server and asks for them
// back. Each operation is one server_.call made of an endpoint, a form and the caller's toView,
// which is passed on untouched; nothing is kept here between calls. The account comes from
// server_.myId() where the form names a user, so it is read afresh for each request. Optional
// fields are reduced to a JSON null when they have no value, and course stamps come from
// deviceSeconds().
constexpr int kWholeListPage = 1000;
// The page size for both sticker pack lists, so page indexes of the store and of my own packs step
// by the same amount.
constexpr int kStickerPage = 20;

// The device clock in whole seconds, as text: courses are stamped with the
// device's own time, not the server-corrected one.
std::string deviceSeconds() {
    // floor settles the rounding before wholeSeconds truncates: 1700000000.9 becomes "1700000000",
    // and a time before the epoch such as -0.5 becomes "-1" where truncation alone would give "0".
    // A non-finite clock reading ends up as "0".
    return std::to_string(ZPServer::wholeSeconds(std::floor(platform::wallNow())));
}
} // namespace

// Builds a JSON array from the items and serialises it, so the form holds a single string and not
// a nested array. An empty vector still makes a request, with the text "[]".
void ZPServer::Emoticons::QV_addFavoriteWithEmoji(const std::vector<json>& items, const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiAdd, {{"emoji", jsonText(json(items))}}, toView);
}

void ZPServer::Emoticons::QV_userEmojiDeleteWithId(const std::string& emojiId, const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiDelete, {{"emojiId", emojiId}}, toView);
}

void ZPServer::Emoticons::QV_userEmojiListWithPageIndex(int pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiList,
                 {{"userId", server_.myId()}, {"pageIndex", pageIndex}, {"pageSize", kWholeListPage}},
                 toView);
}

// The bare json() in the form is a null, which marks the type as absent: type 2 goes out as 2,
// while 0 and negative values leave it out. Pages are the same 1000 entries as in the emoji list.
void ZPServer::Emoticons::QV_userCollectionListWithType(int type, int pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kUserCollectionList,
                 {{"userId", server_.myId()},
                  {"type", type > 0 ? json(type) : json()},
                  {"pageIndex", pageIndex},
                  {"pageSize", kWholeListPage}},
                 toView);
}

void ZPServer::Emoticons::getEmjioStoreListWithPageIndex(int pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiUserStoreListPage,
                 {{"pageIndex", pageIndex}, {"pageSize", kStickerPage}}, toView);
}

void ZPServer::Emoticons::getMyEmjioListWithPageIndex(int pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiUserListPage, {{"pageIndex", pageIndex}, {"pageSize", kStickerPage}},
                 toView);
}

void ZPServer::Emoticons::AddEmjioListToMineWithCustomEmoId(const std::string& customEmoId,
                                                            const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiUserListAdd, {{"customEmoId", customEmoId}}, toView);
}

void ZPServer::Emoticons::deleteMyEmjioListWithCustomEmoId(const std::string& customEmoId,
                                                           const ToView& toView) {
    server_.call(zpendpoints::kUserEmojiUserListDelete, {{"customEmoId", customEmoId}}, toView);
}

// An absent or empty roomJid becomes null, whereas messageIds and courseName go out as given, even
// when empty. The ids must already be joined by the caller.
void ZPServer::Emoticons::QV_userCourseAddWithMessageIds(const std::string& messageIds,
                                                         const std::string& courseName,
                                                         const std::optional<std::string>& roomJid,
                                                         const ToView& toView) {
    server_.call(zpendpoints::kUserCourseAdd,
                 {{"roomJid", nonEmptyText(roomJid)},
                  {"userId", server_.myId()},
                  {"messageIds", messageIds},
                  {"courseName", courseName},
                  {"createTime", deviceSeconds()}},
                 toView);
}

void ZPServer::Emoticons::QV_userCourseList(const ToView& toView) {
    server_.call(zpendpoints::kUserCourseList, {{"userId", server_.myId()}}, toView);
}

void ZPServer::Emoticons::QV_userCourseGetWithCourseId(const std::string& courseId, const ToView& toView) {
    server_.call(zpendpoints::kUserCourseGet, {{"courseId", courseId}}, toView);
}

// Every field passes through nonEmptyText, so an update can carry just the parts that change. It
// follows that a name cannot be cleared by passing "": that counts as absent. updateTime is set on
// each call.
void ZPServer::Emoticons::QV_userCourseUpdateWithCourseId(const std::optional<std::string>& courseId,
                                                          const std::optional<std::string>& messageIds,
                                                          const std::optional<std::string>& courseName,
                                                          const std::optional<std::string>& courseMessageId,
                                                          const ToView& toView) {
    server_.call(zpendpoints::kUserCourseUpdate,
                 {{"courseId", nonEmptyText(courseId)},
                  {"messageIds", nonEmptyText(messageIds)},
                  {"courseName", nonEmptyText(courseName)},
                  {"courseMessageId", nonEmptyText(courseMessageId)},
                  {"updateTime", deviceSeconds()}},
                 toView);
}

void ZPServer::Emoticons::QV_userCourseDeleteWithCourseId(const std::string& courseId, const ToView& toView) {
    server_.call(zpendpoints::kUserCourseDelete, {{"courseId", courseId}}, toView);
}
