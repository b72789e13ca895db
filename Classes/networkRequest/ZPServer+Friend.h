#pragma once

// The social graph on the server: following and friends, the black list,
// notes and per-friend settings, labels, the uploaded phone book and the
// searches for people nearby or by name.
//
// Declared on ZPServer::Friends, a handle on the API client:
//     ZPServer::sharedServer().friends().<operation>(...);
// defined in ZPServer+Friend.cpp.

#include "ZPServerCall.h"

class QV_SearchData;

class ZPServer::Friends {
public:
    explicit Friends(ZPServer& server) : server_(server) {}

    void QV_listAttentionWithPage(int page, const std::string& userId, const ToView& toView);
    // The operations with an optional user id do nothing without one.
    void QV_addAttentionWithUserId(const std::optional<std::string>& toUserId, int fromAddType,
                                   const ToView& toView);
    void QV_friendsAttentionBatchAddToUserIds(const std::vector<std::string>& toUserIds,
                                              const ToView& toView);
    void QV_delAttentionWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void delFriend(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_addBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_delBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_listBlacklistWithPage(int page, const ToView& toView);
    void QV_setFriendNameWithToUserId(const std::optional<std::string>& toUserId,
                                      const std::optional<std::string>& noteName,
                                      const std::optional<std::string>& describe, const ToView& toView);
    void friendsUpdate(const std::optional<std::string>& toUserId, const std::string& chatRecordTimeOut,
                       const ToView& toView);
    // "userId" is always my own id.
    void QV_friendsUpdateOfflineNoPushMsgUserId(const std::string& userId, const std::string& toUserId,
                                                int offlineNoPushMsg, const ToView& toView);
    void QV_friendGroupListToView(const ToView& toView);
    void QV_friendGroupAdd(const std::string& groupName, const ToView& toView);
    void QV_friendGroupUpdateWithGroupId(const std::string& groupId, const std::string& groupName,
                                         const ToView& toView);
    void QV_friendGroupDeleteWithGroupId(const std::string& groupId, const ToView& toView);
    void QV_friendGroupUpdateGroupUserListWithGroupId(const std::string& groupId,
                                                      const std::string& userIdListStr, const ToView& toView);
    void QV_friendGroupUpdateFriendToUserId(const std::string& toUserId, const std::string& groupIdStr,
                                            const ToView& toView);
    void QV_getUserAllAddressBook(const ToView& toView);
    void QV_uploadAddressBookWithUploadStr(const std::string& uploadJsonStr, const ToView& toView);
    // A null filter sends no filter fields; the position only with `nearOnly`.
    void QV_nearbyNewUserWithData(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, int page,
                                  const ToView& toView);
    // With `nearOnly`: the given position when neither coordinate is 0,
    // else my last known one.
    void nearbyUser(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, double lat, double lng,
                    int page, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Friends ZPServer::friends() { return Friends(*this); }
