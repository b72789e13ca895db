// The friend circle: the feed, one user's posts, search, publishing and
// deleting posts, likes and comments.

#include "ZPServer+Blog.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "WeiboReplyData.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

#include <string_view>

using json = nlohmann::json;

namespace {
// The post type decides which content fields QV_addMessage fills: 5 sends one list as "files", 6
// sends the three "sdk" fields, and any other type sends "images", "audios" and "videos".
constexpr int kFilePost = 5;
constexpr int kLinkPost = 6;
// With `visible` 3 the listed users go out as "userLook", with 4 as "userNotLook". Any other value
// sends neither list, whatever lookArray holds.
constexpr int kOnlyListedSee = 3;
constexpr int kListedDoNotSee = 4;

// One media list of a post as the server takes it: a copy of the entries
// whose upload was stored (status 1), without their "status", as JSON text.
// A recording keeps only its last entry. nullopt for an absent or empty
// list.
std::optional<std::string> mediaListText(const json& data, const char* key) {
    // The list is a local copy, so the filtering below leaves the caller's `data` as it was. The
    // emptiness test comes before the filtering: nullopt means the key held no entries, not that
    // none of them passed the status check.
    json list = ZPServer::valueIn(data, key);
    if (!list.is_array() || list.empty()) return std::nullopt;
    // The last entry is picked before the upload status is looked at. With three recordings of
    // which only the third failed to upload, the first two are not used in its place. The key is
    // wrapped in a string_view because comparing two const char* with == would compare addresses,
    // not characters.
    if (std::string_view(key) == "audios") list = json::array({list.back()});
    ZPServer::doCheckUploadResult(list);
    return ZPServer::jsonText(list);
}
} // namespace

// Like the other requests here, this returns nothing to its caller: it names an endpoint, packs
// the parameters and hands `toView` to the API client along with them. `messageId` marks where the
// page starts, so to read on, the caller passes the id of a post it already has.
void ZPServer::Blog::QV_getMessageWithMsgIdMessageIdToView(int type,
                                                           const std::optional<std::string>& messageId,
                                                           const ToView& toView) {
    server_.call(zpendpoints::kBCircleMsgList, {{"messageId", textValue(messageId)}, {"type", type}}, toView,
                 "?pageSize=12");
}

void ZPServer::Blog::getUserMessage(const std::string& userId, const std::optional<std::string>& messageId,
                                    const ToView& toView) {
    // The page size travels in the query suffix, not among the parameters: 60 posts here against
    // 12 for the feed.
    server_.call(zpendpoints::kBCircleMsgUser, {{"messageId", textValue(messageId)}, {"userId", userId}},
                 toView, "?pageSize=60");
}

void ZPServer::Blog::QV_getMessageWithMsgIdToView(const std::optional<std::string>& messageId,
                                                  const ToView& toView) {
    // Returning here means `toView` hears nothing at all, neither success nor failure, so a caller
    // must not wait for an answer after passing such an id.
    if (!messageId || messageId->empty()) return;
    server_.call(zpendpoints::kBCircleMsgGet, {{"messageId", *messageId}}, toView);
}

void ZPServer::Blog::searchCircleWithUserId(const std::optional<std::string>& userId,
                                            const std::optional<std::string>& keyWord,
                                            const std::optional<std::string>& monthStr, const json& pageIndex,
                                            const json& pageSize, const json& type, const ToView& toView) {
    // The page index, page size and type are passed on as the JSON values they arrive as, so the
    // caller decides whether each is a number, a text or null.
    server_.call(zpendpoints::kBCircleMsgGetMsgWithCondition,
                 {{"userId", textValue(userId)},
                  {"keyWord", textValue(keyWord)},
                  {"monthStr", textValue(monthStr)},
                  {"pageIndex", pageIndex},
                  {"pageSize", pageSize},
                  {"type", type}},
                 toView);
}

void ZPServer::Blog::QV_getUserPhotoList(const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kUserPhotoList, {{"userId", userId}}, toView);
}

void ZPServer::Blog::QV_circleMsgPureVideoPageIndex(int pageIndex, const json& lable, const ToView& toView) {
    // The page size is fixed at 20 and goes as a parameter, unlike the feed calls, which put
    // theirs in the query suffix.
    server_.call(zpendpoints::kBCircleMsgPureVideo,
                 {{"pageIndex", pageIndex}, {"lable", lable}, {"pageSize", 20}}, toView);
}

void ZPServer::Blog::QV_addMessage(const std::optional<std::string>& text, int type, const json& data,
                                   int flag, int visible, const std::vector<std::string>& lookArray,
                                   Coordinate coor, const std::optional<std::string>& location,
                                   const std::vector<std::string>& remindArray, const json& lable,
                                   int isAllowComment, const ToView& toView) {
    // Only an absent text is refused. An empty string is a text and goes on, as for a post made of
    // pictures alone.
    if (!text) {
        // Nothing goes out; the caller hears a failure of the request as
        // for a refused reply, and the API client's message shows.
        ZPLOG_WARN("api {}: a post without a text is not sent", zpendpoints::kBCircleMsgAdd);
        // prepare may give no connection, and then no failure is reported. Otherwise the
        // connection is removed from the client first and the error is raised on it afterwards;
        // the local `c` is still passed to doError after the removal.
        if (auto c = server_.prepare(zpendpoints::kBCircleMsgAdd, {}, toView)) {
            server_.removeConnection(c);
            server_.doError(c, nullptr, std::string(), localized("ZPServer_Error"));
        }
        return;
    }
    // All four lists are built whatever the post type, and the type picks among them further down.
    // Example for a file post: with images and videos present but no audios or others, `lastList`
    // is the videos text. With none present it refers to `images`, which is then nullopt. It is a
    // reference to one of these locals, so they must stay in scope until the call is made.
    const auto images = mediaListText(data, "images");
    const auto videos = mediaListText(data, "videos");
    const auto audios = mediaListText(data, "audios");
    const auto others = mediaListText(data, "others");
    // A file post sends the last list made, in the order above.
    const auto& lastList = others ? others : audios ? audios : videos ? videos : images;
    // `link` and `media` are never both true, and both are false for a file post. Type 6 gives
    // link only, type 5 gives neither, type 1 gives media only. The "others" list therefore leaves
    // only with a file post.
    const bool link = type == kLinkPost;
    const bool media = type != kLinkPost && type != kFilePost;
    // Coordinates depend on the place name: without a non-empty `location`, latitude and longitude
    // go as null even when `coor` is filled in.
    const bool place = location && !location->empty();
    // An empty lookArray turns the user lists off but leaves `visible` as it is: 3 with nobody
    // listed still sends 3, with both lists null.
    const bool listed = (visible == kOnlyListedSee || visible == kListedDoNotSee) && !lookArray.empty();
    // A field that does not apply is given as JSON null under its key, so the set of keys handed
    // to the client is the same for every post type. The three device fields each test `myself`
    // first, because it can be null and is dereferenced for the profile.
    server_.call(zpendpoints::kBCircleMsgAdd,
                 {{"type", type},
                  {"flag", flag},
                  {"visible", visible},
                  {"cityId", 1},
                  {"text", *text},
                  {"sdkUrl", link ? valueIn(data, "sdkUrl") : json()},
                  {"sdkIcon", link ? valueIn(data, "sdkIcon") : json()},
                  {"sdkTitle", link ? valueIn(data, "sdkTitle") : json()},
                  {"files", type == kFilePost ? textValue(lastList) : json()},
                  {"images", media ? textValue(images) : json()},
                  {"audios", media ? textValue(audios) : json()},
                  {"videos", media ? textValue(videos) : json()},
                  {"model", server_.myself ? presentValue(server_.myself->profile().model) : json()},
                  {"osVersion", server_.myself ? presentValue(server_.myself->profile().osVersion) : json()},
                  {"serialNumber", server_.myself ? presentValue(server_.myself->profile().serialNumber) : json()},
                  {"lable", lable},
                  {"isAllowComment", isAllowComment},
                  {"latitude", place ? finiteValue(coor.latitude) : json()},
                  {"longitude", place ? finiteValue(coor.longitude) : json()},
                  {"location", place ? json(*location) : json()},
                  {"userLook", listed && visible == kOnlyListedSee ? json(joined(lookArray)) : json()},
                  {"userNotLook", listed && visible == kListedDoNotSee ? json(joined(lookArray)) : json()},
                  {"userRemindLook", remindArray.empty() ? json() : json(joined(remindArray))}},
                 toView);
}

void ZPServer::Blog::QV_deleteMessageWithMsgId(const std::optional<std::string>& messageId,
                                               const ToView& toView) {
    // The test guards the dereference below. Only an absent id stops the request, and `toView` is
    // then not told.
    if (!messageId) return;
    server_.call(zpendpoints::kBCircleMsgDelete, {{"messageId", *messageId}}, toView);
}

void ZPServer::Blog::QV_userPengYouQunEmojiDeleteWithId(const std::string& messageId, const ToView& toView) {
    server_.call(zpendpoints::kBCircleMsgDeleteCollect, {{"messageId", messageId}}, toView);
}

void ZPServer::Blog::QV_addPraiseWithMsgId(const std::optional<std::string>& messageId,
                                           const ToView& toView) {
    if (!messageId) return;
    server_.call(zpendpoints::kBCircleMsgPraiseAdd, {{"messageId", *messageId}}, toView);
}

void ZPServer::Blog::QV_delPraiseWithMsgId(const std::optional<std::string>& messageId,
                                           const ToView& toView) {
    if (!messageId) return;
    server_.call(zpendpoints::kBCircleMsgPraiseDelete, {{"messageId", *messageId}}, toView);
}

void ZPServer::Blog::QV_listPraiseWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                            const std::optional<std::string>& praiseId,
                                            const ToView& toView) {
    // Page numbers start at 0. For page 0 with praiseId "a" the id is sent; for page 1 the same
    // argument is replaced by null and the page index alone moves the list on.
    server_.call(zpendpoints::kBCircleMsgPraiseList,
                 {{"messageId", messageId},
                  {"praiseId", pageIndex == 0 ? textValue(praiseId) : json()},
                  {"pageIndex", pageIndex},
                  {"pageSize", pageSize}},
                 toView);
}

void ZPServer::Blog::QV_addCommentWithData(const WeiboReplyData& reply, const ToView& toView) {
    // This must stay ahead of `*reply.messageId`. The remaining fields are not tested, so a reply
    // lacking a body or a user to answer is still sent.
    if (ZPIsMissing(reply.messageId)) return;
    server_.call(zpendpoints::kBCircleMsgCommentAdd,
                 {{"messageId", *reply.messageId},
                  {"body", textValue(reply.body)},
                  {"toUserId", textValue(reply.toUserId)},
                  {"toNickname", textValue(reply.toNickName)},
                  {"toBody", textValue(reply.toBody)}},
                 toView);
}

void ZPServer::Blog::QV_delCommentWithMsgId(const std::optional<std::string>& messageId,
                                            const std::string& commentId, const ToView& toView) {
    // Only the post id is checked; `commentId` goes out as given, even when empty.
    if (!messageId) return;
    server_.call(zpendpoints::kBCircleMsgCommentDelete, {{"messageId", *messageId}, {"commentId", commentId}},
                 toView);
}

void ZPServer::Blog::QV_listCommentWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                             const std::optional<std::string>& commentId,
                                             const ToView& toView) {
    // Paging works as in QV_listPraiseWithMsgId: commentId counts for page 0 alone, and a later
    // page passes null in its place.
    server_.call(zpendpoints::kBCircleMsgCommentList,
                 {{"messageId", messageId},
                  {"commentId", pageIndex == 0 ? textValue(commentId) : json()},
                  {"pageIndex", pageIndex},
                  {"pageSize", pageSize}},
                 toView);
}
