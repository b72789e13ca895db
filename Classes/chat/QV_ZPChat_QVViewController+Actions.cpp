// The long-press menu's actions, the check boxes of multi-select mode, the
// multi-select bar's sheets and the failed-message sheet.

#include "QV_ZPChat_QVViewController.h"

#include "Clock.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ZPChatRoomState.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <any>

void QV_ZPChat_QVViewController::chatCellReplyIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellReplyIndexNum");
}
void QV_ZPChat_QVViewController::chatCellDeleteIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellDeleteIndexNum");
}
void QV_ZPChat_QVViewController::chatCellRelayIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellRelayIndexNum");
}
void QV_ZPChat_QVViewController::chatCellFavoritIndexNumType(QV_ZPBaseChat_QVCell&, int32_t, uint64_t) {
    logNotBuilt("chatCellFavoritIndexNumType");
}
void QV_ZPChat_QVViewController::chatCellWithdrawIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellWithdrawIndexNum");
}
void QV_ZPChat_QVViewController::chatCellSelectMoreIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellSelectMoreIndexNum");
}
void QV_ZPChat_QVViewController::chatCellCheckBoxSelectIndexNumIsSelect(QV_ZPBaseChat_QVCell&, int32_t, bool) {
    logNotBuilt("chatCellCheckBoxSelectIndexNumIsSelect");
}
void QV_ZPChat_QVViewController::chatCellStartRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellStartRecordIndexNum");
}
void QV_ZPChat_QVViewController::chatCellStopRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    logNotBuilt("chatCellStopRecordIndexNum");
}
void QV_ZPChat_QVViewController::chatCellResendIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    if (roomState().refuseUnderMuteAll() || showDisableSay()) return;
    if (index < 0 || static_cast<size_t>(index) >= array.size()) return;
    indexNum = index;
    actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages(
        {}, {localized("ZP_Delete"), localized("QV_ZPBaseChat_QVCell_SendAngin")});
    actionSheetVC->qv_tag = kResendSheetTag;
    actionSheetVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(sharedSelf());
    presentViewController(actionSheetVC, false);
}

void QV_ZPChat_QVViewController::actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) {
    switch (sheet.qv_tag) {
    case kForwardSheetTag: forwardSheetChoice(index); return;
    case kSaveSheetTag: saveSheetChoice(index); return;
    case kResendSheetTag: {
        auto& center = platform::NotificationCenter::defaultCenter();
        if (index == 1) center.post("kCellResendMsgNotifaction", std::any(static_cast<int64_t>(indexNum)));
        else if (index == 0) center.post("kCellDeleteMsgNotifaction", std::any(static_cast<int64_t>(indexNum)));
        return;
    }
    default: callSheetChoice(index); return;
    }
}

void QV_ZPChat_QVViewController::forwardSheetChoice(int) { logNotBuilt("forwardSheetChoice"); }
void QV_ZPChat_QVViewController::saveSheetChoice(int) { logNotBuilt("saveSheetChoice"); }

void QV_ZPChat_QVViewController::recallDidAnswer() {
    if (withdrawIndex < 0 || withdrawIndex >= static_cast<int64_t>(array.size())) return;
    const auto& recalled = array[static_cast<size_t>(withdrawIndex)];
    if (!recalled) return;
    QV_ZPProgressIndicator::sharedInstance()->start();
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->setTimeSend(platform::wallNow());
    msg->fromUserId = ZPXMPP::myUserId();
    if (isGroup()) {
        msg->isGroup = true;
        msg->fromUserName = userNickName;
        msg->toUserId = *roomJid;
    } else {
        const auto& me = ZPServer::sharedServer().myself;
        msg->fromUserName = me ? me->userNickname : std::string();
        msg->toUserId = chatPerson_ ? chatPerson_->userId : std::string();
    }
    msg->content = recalled->messageId;
    msg->type = QV_ZPMessageObject::kTypeRecall;
    msg->isSend = 0;
    // Neither stored nor shown: its receipt finishes the recall.
    ZPXMPP::sharedInstance().sendMessage(msg, roomJid);
}
