#include "QV_ZPChat_QVViewController.h"

#include "QV_ZPUserObject.h"
#include "ZPOpenChat.h"

QV_ZPChat_QVViewController::~QV_ZPChat_QVViewController() { closeConversation(); }

void QV_ZPChat_QVViewController::init() {
    setTitle(title);
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
}

void QV_ZPChat_QVViewController::setChatPerson(std::shared_ptr<QV_ZPUserObject> person) {
    chatPerson_ = std::move(person);
    if (chatPerson_)
        ZPOpenChat::setOpenChatUserId(chatPerson_->userId);
    else
        ZPOpenChat::clearOpenChatUserId();
}

void QV_ZPChat_QVViewController::actionQuit() {
    closeConversation();
    TGBaseViewController::actionQuit();
}

void QV_ZPChat_QVViewController::closeConversation() {
    if (chatPerson_ && ZPOpenChat::isOpen(chatPerson_->userId)) ZPOpenChat::clearOpenChatUserId();
}
