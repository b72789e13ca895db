// The social graph on the server: following and friends, the black list,
// notes and per-friend settings, labels, the uploaded phone book and the
// searches for people nearby or by name.

#include "ZPServer.h"

#include "QV_SearchData.h"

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
    call("friends/attention/list", {{"userId", userId}, {"access_token", token()}}, toView, pageQuery(page));
}

void ZPServer::QV_addAttentionWithUserId(const std::optional<std::string>& toUserId, int fromAddType,
                                         const ToView& toView) {
    if (!toUserId) return;
    call("friends/attention/add",
         {{"toUserId", *toUserId}, {"fromAddType", fromAddType}, {"access_token", token()}}, toView);
}

void ZPServer::QV_friendsAttentionBatchAddToUserIds(const std::vector<std::string>& toUserIds,
                                                    const ToView& toView) {
    call("friends/attention/batchAdd", {{"toUserIds", joined(toUserIds)}, {"access_token", token()}}, toView);
}

void ZPServer::QV_delAttentionWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call("friends/attention/delete", {{"toUserId", *toUserId}, {"access_token", token()}}, toView);
}

void ZPServer::delFriend(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call("friends/delete", {{"toUserId", *toUserId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_addBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call("friends/blacklist/add", {{"toUserId", *toUserId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_delBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView) {
    if (!toUserId) return;
    call("friends/blacklist/delete", {{"toUserId", *toUserId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_listBlacklistWithPage(int page, const ToView& toView) {
    call("friends/blacklist", {{"access_token", token()}}, toView, pageQuery(page));
}

void ZPServer::QV_setFriendNameWithToUserId(const std::optional<std::string>& toUserId,
                                            const std::optional<std::string>& noteName,
                                            const std::optional<std::string>& describe,
                                            const ToView& toView) {
    if (!toUserId) return;
    call("friends/remark",
         {{"toUserId", *toUserId},
          {"remarkName", textValue(noteName)},
          {"describe", textValue(describe)},
          {"access_token", token()}},
         toView);
}

void ZPServer::friendsUpdate(const std::optional<std::string>& toUserId, const std::string& chatRecordTimeOut,
                             const ToView& toView) {
    if (!toUserId) return;
    call("friends/update",
         {{"toUserId", *toUserId}, {"chatRecordTimeOut", chatRecordTimeOut}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_friendsUpdateOfflineNoPushMsgUserId(const std::string& /*userId*/,
                                                      const std::string& toUserId, int offlineNoPushMsg,
                                                      const ToView& toView) {
    call("friends/update/OfflineNoPushMsg",
         {{"userId", myId()},
          {"toUserId", toUserId},
          {"offlineNoPushMsg", offlineNoPushMsg},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_friendGroupListToView(const ToView& toView) {
    call("friendGroup/list", {{"access_token", token()}}, toView);
}

void ZPServer::QV_friendGroupAdd(const std::string& groupName, const ToView& toView) {
    call("friendGroup/add", {{"groupName", groupName}, {"access_token", token()}}, toView);
}

void ZPServer::QV_friendGroupUpdateWithGroupId(const std::string& groupId, const std::string& groupName,
                                               const ToView& toView) {
    call("friendGroup/update", {{"groupId", groupId}, {"groupName", groupName}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_friendGroupDeleteWithGroupId(const std::string& groupId, const ToView& toView) {
    call("friendGroup/delete", {{"groupId", groupId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_friendGroupUpdateGroupUserListWithGroupId(const std::string& groupId,
                                                            const std::string& userIdListStr,
                                                            const ToView& toView) {
    call("friendGroup/updateGroupUserList",
         {{"groupId", groupId}, {"userIdListStr", userIdListStr}, {"access_token", token()}}, toView);
}

void ZPServer::QV_friendGroupUpdateFriendToUserId(const std::string& toUserId, const std::string& groupIdStr,
                                                  const ToView& toView) {
    call("friendGroup/updateFriend",
         {{"toUserId", toUserId}, {"groupIdStr", groupIdStr}, {"access_token", token()}}, toView);
}

void ZPServer::QV_getUserAllAddressBook(const ToView& toView) {
    call("addressBook/getAll", {{"access_token", token()}}, toView);
}

void ZPServer::QV_uploadAddressBookWithUploadStr(const std::string& uploadJsonStr, const ToView& toView) {
    call("addressBook/upload", {{"uploadJsonStr", uploadJsonStr}, {"access_token", token()}}, toView);
}

void ZPServer::QV_nearbyNewUserWithData(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, int page,
                                        const ToView& toView) {
    call("nearby/newUser",
         {{"minAge", filter ? json(filter->minAge) : json()},
          {"maxAge", filter ? json(filter->maxAge) : json()},
          {"sex", sexOf(filter)},
          {"longitude", nearOnly ? finiteValue(longitude) : json()},
          {"latitude", nearOnly ? finiteValue(latitude) : json()},
          {"access_token", token()}},
         toView, nearbyQuery(page));
}

void ZPServer::nearbyUser(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, double lat, double lng,
                          int page, const ToView& toView) {
    // The given point when it is one, else my last known position.
    const bool given = lat != 0 && lng != 0;
    const double atLatitude = given ? lat : latitude;
    const double atLongitude = given ? lng : longitude;
    call("nearby/user",
         {{"nickname", filter ? textValue(filter->name) : json()},
          {"sex", sexOf(filter)},
          {"longitude", nearOnly ? finiteValue(atLongitude) : json()},
          {"latitude", nearOnly ? finiteValue(atLatitude) : json()},
          {"access_token", token()}},
         toView, nearbyQuery(page));
}
