#include "QV_ZPSendRedPacket_QVViewController.h"

#include "Button.h"
#include "Clock.h"
#include "Log.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"
#include "ZPWalletForm.h"

#include <cmath>

namespace {

std::string zpSendRedPacketJoined(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    return joined;
}

} // namespace

QV_ZPSendRedPacket_QVViewController::QV_ZPSendRedPacket_QVViewController() = default;
QV_ZPSendRedPacket_QVViewController::~QV_ZPSendRedPacket_QVViewController() = default;

void QV_ZPSendRedPacket_QVViewController::init() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZP_SendGift"));
    createHeadAndFoot();
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    double top = zpwallet::kRowGap;
    const auto next = [&top] { return top += zpwallet::kRowHeight + zpwallet::kRowGap; };
    moneyField = zpwallet::addField(body, top, localized("ZP_RedPacketMoney"));
    if (isRoom) {
        countField = zpwallet::addField(body, next(), localized("ZP_RedPacketCount"));
        if (!memberCount.empty()) countField->setPlaceholder(localized("ZP_RedPacketCount") + " (" + memberCount + ")");
    }
    greetField = zpwallet::addField(body, next(), localized("ZP_RedPacketGreetHint"));
    passwordField = zpwallet::addField(body, next(), localized("ZPSecurity_VerifyPayTitle"), true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sendButton = zpwallet::addButton(body, next(), localized("ZP_PutMoneyInRedPacket"), [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPSendRedPacket_QVViewController&>(*self).sendAction();
    });
}

void QV_ZPSendRedPacket_QVViewController::sendAction() {
    const int count = isRoom && countField ? static_cast<int>(ZPIntegerOfText(countField->text())) : 1;
    std::string greet = greetField ? greetField->text() : std::string();
    if (greet.empty()) greet = localized("ZP_RedPacketGreetHint");
    sendRedPacket(moneyField ? moneyField->text() : std::string(), count, greet,
                  passwordField ? passwordField->text() : std::string());
}

bool QV_ZPSendRedPacket_QVViewController::sendRedPacket(const std::string& money, int count, const std::string& greet,
                                                        const std::string& payPassword) {
    const auto amount = ZPNumberOfText(money);
    if (!amount || !std::isfinite(*amount) || *amount <= 0 || count <= 0) {
        ZPLOG_INFO("red packet: an amount of {} in {} shares is refused", money, count);
        return false;
    }
    const int type = packetType > 0 ? packetType : (isRoom ? kTypeLucky : kTypeOrdinary);
    const auto time = static_cast<int64_t>(platform::wallNow());
    const std::string secret = zpwallet::paySecret(payPassword, time);
    std::optional<std::string> roomJid;
    std::optional<std::string> toUserId;
    if (isRoom) roomJid = qv_roomJid;
    else toUserId = qv_toUserId;
    greet_ = greet;
    std::weak_ptr<ZPServerResult> receiver =
        std::dynamic_pointer_cast<ZPServerResult>(std::static_pointer_cast<platform::ViewController>(shared_from_this()));
    auto& server = ZPServer::sharedServer();
    if (toUserIds.empty()) {
        server.wallet().QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
            *amount, type, count, greet, roomJid, toUserId, time, secret, receiver);
    } else {
        server.wallet()
            .QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
                *amount, type, count, greet, roomJid, toUserId, zpSendRedPacketJoined(toUserIds), time,
                secret, receiver);
    }
    return true;
}

void QV_ZPSendRedPacket_QVViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                                      const nlohmann::json& dict, const nlohmann::json&) {
    if (!aDownload || aDownload->action != zpendpoints::kRedPacketSendRedPacketV1) return;
    nlohmann::json reply = dict.is_object() ? dict : nlohmann::json::object();
    reply["greet"] = greet_;
    if (auto target = delegate.lock()) {
        if (toUserIds.empty()) target->sendRedPacketDelegate(reply);
        else target->sendReceiveRedPacketDelegate(reply);
    }
    actionQuit();
}
