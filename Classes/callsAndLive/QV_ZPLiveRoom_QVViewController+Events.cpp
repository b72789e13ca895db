// The live room's room-control events (910 to 929), its notices and chat
// lines as they arrive, and its requests with their replies.

#include "QV_ZPLiveRoom_QVViewController.h"

void QV_ZPLiveRoom_QVViewController::receiveRoomNotification(const std::shared_ptr<QV_ZPRoomRemind>&) {}
void QV_ZPLiveRoom_QVViewController::newMsgCome(const std::shared_ptr<QV_ZPMessageObject>&) {}
void QV_ZPLiveRoom_QVViewController::showGiftAnimate(const std::string&, const std::string&, const std::string&) {}
std::shared_ptr<QV_ZPLiveMem_QVObject> QV_ZPLiveRoom_QVViewController::memArrayObjectWithUserId(
    const std::string&) const {
    return nullptr;
}
void QV_ZPLiveRoom_QVViewController::giftListReply(const nlohmann::json&) {}
void QV_ZPLiveRoom_QVViewController::memberListReply(const nlohmann::json&) {}
void QV_ZPLiveRoom_QVViewController::getMemberReply(const nlohmann::json&) {}
void QV_ZPLiveRoom_QVViewController::requestBalance() {}
void QV_ZPLiveRoom_QVViewController::giveGift(const QV_ZPLiveGiftRef&) {}
void QV_ZPLiveRoom_QVViewController::sendPraise() {}
void QV_ZPLiveRoom_QVViewController::memDetailViewDelegate(const std::shared_ptr<QV_ZPLiveMem_QVObject>&,
                                                           std::int64_t) {}
void QV_ZPLiveRoom_QVViewController::memDetailViewUpdateRoom(const std::string&, const std::string&) {}
