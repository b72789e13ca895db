#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPImageScroll_QVVC;
class QV_ZPImageView;
class QV_ZPUserObject;
class ZPFriendRemarkSave;

// A simpler profile page: the header card as on the profile page, the
// remark-and-labels row (on every profile, the own one too), the details
// card (life circle, birthday, last online, phone) and one send-message
// button that opens the chat with anyone; no relation steps. It asks the
// server for the profile when its view loads and stores the reply's record
// as the friend list does (the row's summary stays).
//
// Nothing in the app opens it; `zpchat --open-screen alternative-profile`
// shows the signed-in user's. Create, set `qv_userId` or `qv_user`, init(),
// push. Main thread only.
class QV_UserInfoViewController : public TGBaseViewController {
public:
    QV_UserInfoViewController();
    ~QV_UserInfoViewController() override;

    std::string qv_userId;
    std::shared_ptr<QV_ZPUserObject> qv_user;

    void init() {}
    void viewDidLoad() override;
    std::string shownUserId() const;

    // Applies a profile record to the page.
    void setUserInfo(const std::shared_ptr<QV_ZPUserObject>& user);
    void setLabelAndDescribe();
    void QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    static std::string dateTimeDifferenceWithStartTime(double start, double now);

    std::shared_ptr<QV_ZPImageView> qv_head;
    std::shared_ptr<platform::Label> qv_remarkName;
    std::shared_ptr<platform::ImageView> qv_sex;
    std::shared_ptr<platform::Label> qv_name;
    std::shared_ptr<platform::Label> qv_account;
    std::shared_ptr<platform::Label> qv_city;
    std::shared_ptr<platform::Label> qv_birthdayLabel;
    std::shared_ptr<platform::Label> qv_lastOnLineTime;
    std::shared_ptr<platform::Label> qv_phoneNumLabel;
    std::shared_ptr<platform::Button> qv_sendBtn;
    std::shared_ptr<platform::Button> remarkRow;
    std::shared_ptr<platform::Button> lifeCircleRow;
    std::weak_ptr<QV_ZPImageScroll_QVVC> avatarViewer;

    int64_t _friendStatus = 0;
    double _latitude = 0;
    double _longitude = 0;

    void onHeadImage();
    void onRemark();
    void onMyBlog();
    void onSend();

private:
    void contentView();
    void profileArrived(const nlohmann::json& dict);
    std::shared_ptr<QV_ZPUserObject> person();
    std::shared_ptr<ZPFriendRemarkSave> remarkSave_;
    std::shared_ptr<platform::View> detailsCard_;
};
