// What the bubbles report: taps by notification, menu choices and check
// boxes through the cell delegate.

#include "QV_ZPChat_QVViewController.h"

#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "ZPChatRoomState.h"

#include <any>

void QV_ZPChat_QVViewController::QV_onDidImage(const Notification&) { logNotBuilt("QV_onDidImage"); }
void QV_ZPChat_QVViewController::QV_onDidRedPacket(const Notification&) { logNotBuilt("QV_onDidRedPacket"); }
void QV_ZPChat_QVViewController::QV_onDidTransfer(const Notification&) { logNotBuilt("QV_onDidTransfer"); }
void QV_ZPChat_QVViewController::QV_onDidSystemImage1(const Notification&) { logNotBuilt("QV_onDidSystemImage1"); }
void QV_ZPChat_QVViewController::QV_onDidSystemImage2(const Notification&) { logNotBuilt("QV_onDidSystemImage2"); }
void QV_ZPChat_QVViewController::QV_onDidAVCall(const Notification&) { logNotBuilt("QV_onDidAVCall"); }
void QV_ZPChat_QVViewController::QV_onDidFile(const Notification&) { logNotBuilt("QV_onDidFile"); }
void QV_ZPChat_QVViewController::QV_onDidLink(const Notification&) { logNotBuilt("QV_onDidLink"); }
void QV_ZPChat_QVViewController::QV_onDidShake(const Notification&) { logNotBuilt("QV_onDidShake"); }
void QV_ZPChat_QVViewController::QV_onDidMergeRelay(const Notification&) { logNotBuilt("QV_onDidMergeRelay"); }
void QV_ZPChat_QVViewController::onDidShare(const Notification&) { logNotBuilt("onDidShare"); }
void QV_ZPChat_QVViewController::onDidRemind(const Notification&) { logNotBuilt("onDidRemind"); }
void QV_ZPChat_QVViewController::onDidReply(const Notification&) { logNotBuilt("onDidReply"); }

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
    if (sheet.qv_tag != kResendSheetTag) {
        logNotBuilt("actionSheet");
        return;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    if (index == 1) center.post("kCellResendMsgNotifaction", std::any(static_cast<int64_t>(indexNum)));
    else if (index == 0) center.post("kCellDeleteMsgNotifaction", std::any(static_cast<int64_t>(indexNum)));
}
