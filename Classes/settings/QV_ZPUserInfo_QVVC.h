#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPUserObject;
class ZPFriendRemarkSave;

// A person's profile page, so far in its least form: the header bar with
// its title and back button, the person's name and id. It shows the record
// it is given (`qv_user`) or the id (`qv_userId`) at once, and asks the
// server for the profile ("user/get") and shows the name the reply gives.
// While the reply says the two are not friends (status 0 or 1) and the
// person is someone else, the add button asks "friends/attention/add" with
// `qv_fromAddType`; when the server makes them friends it sends 508 and
// stores the now-friends notice, else it sends the greeting 500, whose
// receipt shows "ZPAlert_SayHiOK".
//
// Create it with std::make_shared, set `qv_userId` or `qv_user` and the
// other entries, call init(), then push it. Main thread only.
class QV_ZPUserInfo_QVVC : public TGBaseViewController {
public:
    QV_ZPUserInfo_QVVC();
    ~QV_ZPUserInfo_QVVC() override;

    std::string qv_userId;
    std::shared_ptr<QV_ZPUserObject> qv_user;
    // View only: no actions offered.
    bool qv_isJustShow = false;
    int isAddFriend = 0;
    // How the person was found: 1 a scanned code, 2 a card message, 3 a
    // group, 4 or 5 a search (5: by the nickname), 6 the conversation list
    // or the chat settings.
    int qv_fromAddType = 0;
    // The relation as the profile reply gave it (zpfriend::Relation).
    int friendStatus = 0;

    void init();
    // The id shown and asked for: qv_userId, else qv_user's.
    std::string shownUserId() const;

    // The add button.
    void QV_actionWithAddFriendAction();

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> idLabel;
    std::shared_ptr<platform::Button> addFriendButton;

    // ---- the remark and labels of a friend (QV_ZPUserInfo_QVVC+Remark.cpp)
    // Shown for a stored friend: opens the remark-and-labels screen.
    std::shared_ptr<platform::Button> remarkButton;
    void onRemark();
    // That screen's hand-back: the edited record's remark and description
    // become the page's, and are sent.
    void QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    std::shared_ptr<ZPFriendRemarkSave> remarkSave;

private:
    void showUser();
    void addRemarkEntry();
    void showAddFriend();
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    // The replies of "user/get" and "friends/attention/add".
    void profileArrived(const nlohmann::json& dict);
    void attentionAdded(const nlohmann::json& dict);
    // The id of the greeting sent, until its receipt.
    std::string xmppMsgId_;
};
