// The social graph on the server: following and friends, the black list,
// notes and per-friend settings, labels, the uploaded phone book and the
// searches for people nearby or by name.

#include "ZPServer.h"

#include "QV_SearchData.h"
#include "ZPEndpoints.h"

using json = nlohmann::json;

namespace {
constexpr int kFriendPage = 12;

std::string pageQuery(int pageIndex) {
    return "?pageIndex=" + std::to_string(pageIndex) + "&pageSize=" + std::to_string(kFriendPage);
}

std::string nearbyQuery(int pageIndex) {
    return "?pageSize=" + std::to_string(kFriendPage) + "&pageIndex=" + std::to_string(pageIndex);
}

json sexOf(const std::shared_ptr<QV_SearchData>& filter) {
    return filter && filter->sex != QV_SearchData::kAnySex ? json(filter->sex) : json();
}
} // namespace

void ZPServer::QV_listAttentionWithPage(int page, const std::string& userId, const ToView& toView) {
    call(zpendpoints::kFriendsAttentionList, {{"userId", userId}}, toView, pageQuery(page));
}

void ZPServer::QV_addAttentionWithUserId(const std::optional<std::string>& toUserId, int fromAddType,
                                         const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsAttentionAdd, {{"toUserId", *toUserId}, {"fromAddType", fromAddType}}, toView);
}

void ZPServer::QV_friendsAttentionBatchAddToUserIds(const std::vector<std::string>& toUserIds,
                                                    const ToView& toView) {
    call(zpendpoints::kFriendsAttentionBatchAdd, {{"toUserIds", joined(toUserIds)}}, toView);
}

void ZPServer::QV_delAttentionWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsAttentionDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::delFriend(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::QV_addBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsBlacklistAdd, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::QV_delBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsBlacklistDelete, {{"toUserId", *toUserId}}, toView);
}

void ZPServer::QV_listBlacklistWithPage(int page, const ToView& toView) {
    call(zpendpoints::kFriendsBlacklist, {}, toView, pageQuery(page));
}

void ZPServer::QV_setFriendNameWithToUserId(const std::optional<std::string>& toUserId,
                                            const std::optional<std::string>& noteName,
                                            const std::optional<std::string>& describe,
                                            const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsRemark,
         {{"toUserId", *toUserId},
          {"remarkName", textValue(noteName)},
          {"describe", textValue(describe)}},
         toView);
}

void ZPServer::friendsUpdate(const std::optional<std::string>& toUserId, const std::string& chatRecordTimeOut,
                             const ToView& toView) {
    if (!toUserId) return;
    call(zpendpoints::kFriendsUpdate,
         {{"toUserId", *toUserId}, {"chatRecordTimeOut", chatRecordTimeOut}},
         toView);
}

void ZPServer::QV_friendsUpdateOfflineNoPushMsgUserId(const std::string& /*userId*/,
                                                      const std::string& toUserId, int offlineNoPushMsg,
                                                      const ToView& toView) {
    call(zpendpoints::kFriendsUpdateOfflineNoPushMsg,
         {{"userId", myId()},
          {"toUserId", toUserId},
          {"offlineNoPushMsg", offlineNoPushMsg}},
         toView);
}

void ZPServer::QV_friendGroupListToView(const ToView& toView) {
    call(zpendpoints::kFriendGroupList, {}, toView);
}

void ZPServer::QV_friendGroupAdd(const std::string& groupName, const ToView& toView) {
    call(zpendpoints::kFriendGroupAdd, {{"groupName", groupName}}, toView);
}

void ZPServer::QV_friendGroupUpdateWithGroupId(const std::string& groupId, const std::string& groupName,
                                               const ToView& toView) {
    call(zpendpoints::kFriendGroupUpdate, {{"groupId", groupId}, {"groupName", groupName}}, toView);
}

void ZPServer::QV_friendGroupDeleteWithGroupId(const std::string& groupId, const ToView& toView) {
    call(zpendpoints::kFriendGroupDelete, {{"groupId", groupId}}, toView);
}

void ZPServer::QV_friendGroupUpdateGroupUserListWithGroupId(const std::string& groupId,
                                                            const std::string& userIdListStr,
                                                            const ToView& toView) {
    call(zpendpoints::kFriendGroupUpdateGroupUserList,
         {{"groupId", groupId}, {"userIdListStr", userIdListStr}}, toView);
}

void ZPServer::QV_friendGroupUpdateFriendToUserId(const std::string& toUserId, const std::string& groupIdStr,
                                                  const ToView& toView) {
    call(zpendpoints::kFriendGroupUpdateFriend, {{"toUserId", toUserId}, {"groupIdStr", groupIdStr}}, toView);
}

void ZPServer::QV_getUserAllAddressBook(const ToView& toView) {
    call(zpendpoints::kAddressBookGetAll, {}, toView);
}

void ZPServer::QV_uploadAddressBookWithUploadStr(const std::string& uploadJsonStr, const ToView& toView) {
    call(zpendpoints::kAddressBookUpload, {{"uploadJsonStr", uploadJsonStr}}, toView);
}

void ZPServer::QV_nearbyNewUserWithData(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, int page,
                                        const ToView& toView) {
    call(zpendpoints::kNearbyNewUser,
         {{"minAge", filter ? json(filter->minAge) : json()},
          {"maxAge", filter ? json(filter->maxAge) : json()},
          {"sex", sexOf(filter)},
          {"longitude", nearOnly ? finiteValue(longitude) : json()},
          {"latitude", nearOnly ? finiteValue(latitude) : json()}},
         toView, nearbyQuery(page));
}

void ZPServer::nearbyUser(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, double lat, double lng,
                          int page, const ToView& toView) {
    // The given point when it is one, else my last known position.
    const bool given = lat != 0 && lng != 0;
    const double atLatitude = given ? lat : latitude;
    const double atLongitude = given ? lng : longitude;
    call(zpendpoints::kNearbyUser,
         {{"nickname", filter ? textValue(filter->name) : json()},
          {"sex", sexOf(filter)},
          {"longitude", nearOnly ? finiteValue(atLongitude) : json()},
          {"latitude", nearOnly ? finiteValue(atLatitude) : json()}},
         toView, nearbyQuery(page));
}
