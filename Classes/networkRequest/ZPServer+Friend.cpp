// The social graph on the server: following and friends, the black list,
// notes and per-friend settings, labels, the uploaded phone book and the
// searches for people nearby or by name.

#include "ZPServer+Friend.h"

#include "QV_SearchData.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Sends the operations on follows, friends, blocked users, labels and the phone book, and the
// people searches, as single requests through server_.call. Paged lists differ from the rest in
// that their page travels in a query string built by pageQuery or nearbyQuery, while the other
// fields stay in the form. Several operations take an optional user id and return before any
// request when it is absent. The searches also read the client's last known position, so that has
// to be up to date before they are called.
constexpr int kFriendPage = 12;

// Page 2 gives "?pageIndex=2&pageSize=12". The text brings its own "?", so it has to be the first
// query part after the endpoint's path.
std::string pageQuery(int pageIndex) {
    return "?pageIndex=" + std::to_string(pageIndex) + "&pageSize=" + std::to_string(kFriendPage);
}

// Holds the same two fields as pageQuery in the opposite order: page 2 gives
// "?pageSize=12&pageIndex=2".
std::string nearbyQuery(int pageIndex) {
    return "?pageSize=" + std::to_string(kFriendPage) + "&pageIndex=" + std::to_string(pageIndex);
}

// Null for two cases, no filter at all and a filter set to kAnySex, so a search without a
// preference carries no sex field.
json sexOf(const std::shared_ptr<QV_SearchData>& filter) {
    return filter && filter->sex != QV_SearchData::kAnySex ? json(filter->sex) : json();
}
} // namespace

void ZPServer::Friends::QV_listAttentionWithPage(int page, const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kFriendsAttentionList, {{"userId", userId}}, toView, pageQuery(page));
}

// Without an id no request is made and toView is not passed on, so a caller must not wait for a
// reply in that case. Only absence is checked: an id that is present but empty still goes out. The
// other operations guarded this way behave alike.
void ZPServer::Friends::QV_addAttentionWithUserId(const std::optional<std::string>& toUserId, int fromAddType,
                                                  const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsAttentionAdd, {{"toUserId", *toUserId}, {"fromAddType", fromAddType}},
                 toView);
}

void ZPServer::Friends::QV_friendsAttentionBatchAddToUserIds(const std::vector<std::string>& toUserIds,
                                                             const ToView& toView) {
    // The ids go as one comma-separated text, {"7", "9"} as "7,9". An empty vector is not filtered
    // out; it sends an empty text.
    server_.call(zpendpoints::kFriendsAttentionBatchAdd, {{"toUserIds", joined(toUserIds)}}, toView);
}

void ZPServer::Friends::QV_delAttentionWithToUserId(const std::optional<std::string>& toUserId,
                                                    const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsAttentionDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::Friends::delFriend(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::Friends::QV_addBlacklistWithToUserId(const std::optional<std::string>& toUserId,
                                                    const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsBlacklistAdd, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::Friends::QV_delBlacklistWithToUserId(const std::optional<std::string>& toUserId,
                                                    const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsBlacklistDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::Friends::QV_listBlacklistWithPage(int page, const ToView& toView) {
    // The form is empty: no user id is named here, and the page is the only argument, carried by
    // the query.
    server_.call(zpendpoints::kFriendsBlacklist, {}, toView, pageQuery(page));
}

// textValue keeps an empty string apart from an absent one, so passing "" sends an empty note,
// while nullopt leaves the note out. nonEmptyText here would take away the means of sending a
// blank note or description.
void ZPServer::Friends::QV_setFriendNameWithToUserId(const std::optional<std::string>& toUserId,
                                                     const std::optional<std::string>& noteName,
                                                     const std::optional<std::string>& describe,
                                                     const ToView& toView) {
    if (!toUserId) return;
    server_.call(
        zpendpoints::kFriendsRemark,
        {{"toUserId", *toUserId}, {"remarkName", textValue(noteName)}, {"describe", textValue(describe)}},
        toView);
}

void ZPServer::Friends::friendsUpdate(const std::optional<std::string>& toUserId,
                                      const std::string& chatRecordTimeOut, const ToView& toView) {
    if (!toUserId) return;
    server_.call(zpendpoints::kFriendsUpdate,
                 {{"toUserId", *toUserId}, {"chatRecordTimeOut", chatRecordTimeOut}}, toView);
}

// The first parameter is unnamed because its value is ignored; the form takes the id from
// server_.myId() instead. Unlike the neighbouring per-friend settings, toUserId is a plain string,
// so there is no early return.
void ZPServer::Friends::QV_friendsUpdateOfflineNoPushMsgUserId(const std::string& /*userId*/,
                                                               const std::string& toUserId,
                                                               int offlineNoPushMsg, const ToView& toView) {
    server_.call(zpendpoints::kFriendsUpdateOfflineNoPushMsg,
                 {{"userId", server_.myId()}, {"toUserId", toUserId}, {"offlineNoPushMsg", offlineNoPushMsg}},
                 toView);
}

void ZPServer::Friends::QV_friendGroupListToView(const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupList, {}, toView);
}

void ZPServer::Friends::QV_friendGroupAdd(const std::string& groupName, const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupAdd, {{"groupName", groupName}}, toView);
}

void ZPServer::Friends::QV_friendGroupUpdateWithGroupId(const std::string& groupId,
                                                        const std::string& groupName, const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupUpdate, {{"groupId", groupId}, {"groupName", groupName}}, toView);
}

void ZPServer::Friends::QV_friendGroupDeleteWithGroupId(const std::string& groupId, const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupDelete, {{"groupId", groupId}}, toView);
}

// The member list is forwarded as the caller's ready-made text; nothing here joins or checks it,
// unlike the batch follow, which takes a vector.
void ZPServer::Friends::QV_friendGroupUpdateGroupUserListWithGroupId(const std::string& groupId,
                                                                     const std::string& userIdListStr,
                                                                     const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupUpdateGroupUserList,
                 {{"groupId", groupId}, {"userIdListStr", userIdListStr}}, toView);
}

void ZPServer::Friends::QV_friendGroupUpdateFriendToUserId(const std::string& toUserId,
                                                           const std::string& groupIdStr,
                                                           const ToView& toView) {
    server_.call(zpendpoints::kFriendGroupUpdateFriend, {{"toUserId", toUserId}, {"groupIdStr", groupIdStr}},
                 toView);
}

void ZPServer::Friends::QV_getUserAllAddressBook(const ToView& toView) {
    server_.call(zpendpoints::kAddressBookGetAll, {}, toView);
}

// The phone book must already be serialised to JSON text by the caller, since the string goes into
// the form unchanged.
void ZPServer::Friends::QV_uploadAddressBookWithUploadStr(const std::string& uploadJsonStr,
                                                          const ToView& toView) {
    server_.call(zpendpoints::kAddressBookUpload, {{"uploadJsonStr", uploadJsonStr}}, toView);
}

// The age limits are sent whenever there is a filter, with no "any" value as sex has. The position
// is the client's own and is added only with nearOnly; a coordinate that is not finite becomes
// null through finiteValue. The filter's name is not used in this search.
void ZPServer::Friends::QV_nearbyNewUserWithData(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly,
                                                 int page, const ToView& toView) {
    server_.call(zpendpoints::kNearbyNewUser,
                 {{"minAge", filter ? json(filter->minAge) : json()},
                  {"maxAge", filter ? json(filter->maxAge) : json()},
                  {"sex", sexOf(filter)},
                  {"longitude", nearOnly ? finiteValue(server_.longitude) : json()},
                  {"latitude", nearOnly ? finiteValue(server_.latitude) : json()}},
                 toView, nearbyQuery(page));
}

void ZPServer::Friends::nearbyUser(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, double lat,
                                   double lng, int page, const ToView& toView) {
    // The given point when it is one, else my last known position.
    const bool given = lat != 0 && lng != 0;
    // Both coordinates switch together, so a given latitude is never paired with the stored
    // longitude. For lat 0 and lng 13.4 the point counts as not given, and both values come from
    // the client.
    const double atLatitude = given ? lat : server_.latitude;
    const double atLongitude = given ? lng : server_.longitude;
    // The name goes through textValue, so an empty search name is still sent as empty text.
    // Without nearOnly the position chosen above is dropped and both coordinates are null.
    server_.call(zpendpoints::kNearbyUser,
                 {{"nickname", filter ? textValue(filter->name) : json()},
                  {"sex", sexOf(filter)},
                  {"longitude", nearOnly ? finiteValue(atLongitude) : json()},
                  {"latitude", nearOnly ? finiteValue(atLatitude) : json()}},
                 toView, nearbyQuery(page));
}
