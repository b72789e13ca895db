#include "userWeiboVC.h"

#include "QV_ZPUserObject.h"
#include "ZPEndpoints.h"
#include "ZPLabel.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"

void userWeiboVC::init() {
    // Read by the feed screen's initialisation: a reminder only reloads the
    // cover and page 0, and the discover badge is left alone.
    isNotShowRemind = true;
    QV_WeiboViewControlle::init();
    const std::string nickname = user ? user->userNickname : std::string();
    setTitle(nickname);
    if (titleL) titleL->setText(nickname);
}

void userWeiboVC::QV_getServerData() {
    QV_stopLoading();
    if (!user) return;
    ZPServer::sharedServer().blog().getUserMessage(
        user->userId, getLastMessageId(), pageReply(false));
}

bool userWeiboVC::showsLoadingFor(const std::string& path) const {
    return path != zpendpoints::kBCircleMsgUser && QV_WeiboViewControlle::showsLoadingFor(path);
}
