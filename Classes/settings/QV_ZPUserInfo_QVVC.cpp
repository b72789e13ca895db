#include "QV_ZPUserInfo_QVVC.h"

#include "Label.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"
#include "ZPFriendRemarkSave.h"
#include "ZPServer.h"

QV_ZPUserInfo_QVVC::QV_ZPUserInfo_QVVC() = default;

QV_ZPUserInfo_QVVC::~QV_ZPUserInfo_QVVC() = default;

std::string QV_ZPUserInfo_QVVC::shownUserId() const {
    if (!qv_userId.empty()) return qv_userId;
    return qv_user ? qv_user->userId : std::string();
}

void QV_ZPUserInfo_QVVC::init() {
    qv_isGotoBack = true;
    setTitle(localized("ZPChatSide_UserInfoTitle"));
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    const double width = platform::Screen::width();
    nameLabel = UIView_Frame::createLab(platform::Rect(20, 20, width - 40, 24), platform::Font::systemFont(17),
                                        platform::Color::blackColor(), std::string());
    qv_tableBody->addSubview(nameLabel);
    idLabel = UIView_Frame::createLab(platform::Rect(20, 48, width - 40, 20), platform::Font::systemFont(13),
                                      platform::Color::lightGrayColor(), std::string());
    qv_tableBody->addSubview(idLabel);
    showUser();
    addRemarkEntry();
    const std::string id = shownUserId();
    if (!id.empty())
        ZPServer::sharedServer().getUser(id, std::dynamic_pointer_cast<ZPServerResult>(shared_from_this()));
}

void QV_ZPUserInfo_QVVC::showUser() {
    std::string name;
    if (qv_user) {
        name = qv_user->remarkName && !qv_user->remarkName->empty() ? *qv_user->remarkName : qv_user->userNickname;
    }
    nameLabel->setText(name);
    idLabel->setText(shownUserId());
}

void QV_ZPUserInfo_QVVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                     const nlohmann::json& dict, const nlohmann::json&) {
    if (!aDownload || aDownload->action != "user/get" || !dict.is_object()) return;
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    // A reply about someone else (the record handed in named another id)
    // changes nothing.
    if (user->userId.empty() || user->userId != shownUserId()) return;
    if (qv_user && qv_user->remarkName && !user->remarkName) user->remarkName = qv_user->remarkName;
    qv_user = user;
    showUser();
}
