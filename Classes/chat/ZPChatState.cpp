/*
 * Tells which kind of conversation the chat state describes, which id stands for it, and whether a
 * user id is one of my own devices.
 */
#include "ZPChatState.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"

ZPChatMode ZPChatState::mode() const {
    if (!courseId.empty()) return ZPChatMode::Course;
    if (isGroupMessages) return ZPChatMode::MassSend;
    if (isGroup()) return ZPChatMode::Group;
    if (chatPerson_ && isOwnDeviceId(chatPerson_->userId)) return ZPChatMode::OwnDevice;
    return ZPChatMode::OneToOne;
}

std::string ZPChatState::chatId() const {
    if (isGroup()) return *roomJid;
    return chatPerson_ ? chatPerson_->userId : std::string();
}

bool ZPChatState::isOwnDeviceId(const std::string& userId) {
    const std::string me = QV_ZPMessageObject::myUserId();
    if (me.empty()) return false;
    const std::string prefix = me + "_";
    // With "12" as my id, "12_x" passes; "12", "12_" and "123_x" do not.
    return userId.size() > prefix.size() && userId.compare(0, prefix.size(), prefix) == 0;
}
