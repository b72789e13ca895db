#include "QV_ZPSendRedPacket_QVViewController.h"

#include "Button.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPReply.h"
#include "ZPServer+Wallet.h"
#include "ZPWalletForm.h"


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

QV_ZPSendRedPacket_QVViewController::QV_ZPSendRedPacket_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSendRedPacket_QVViewController::~QV_ZPSendRedPacket_QVViewController() = default;

void QV_ZPSendRedPacket_QVViewController::init() {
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
    const auto amount = ZPMoneyAmount::fromTyped(money);
    if (!amount || !amount->isPositive() || count <= 0) {
        ZPLOG_INFO("red packet: an amount of {} in {} shares is refused", money, count);
        return false;
    }
    const int type = packetType > 0 ? packetType : (isRoom ? kTypeLucky : kTypeOrdinary);
    const int64_t time = ZPServer::sharedServer().signingTime();
    const std::string secret = zpmoneydigest::spending(zpmoneydigest::Signer::current(), time, *amount, payPassword);
    std::optional<std::string> roomJid;
    std::optional<std::string> toUserId;
    if (isRoom) roomJid = qv_roomJid;
    else toUserId = qv_toUserId;
    greet_ = greet;
    // A refusal shows the server's message, a transport error nothing.
    auto receiver = zpreply(weak_from_this()).onOk([this](const nlohmann::json& dict) { packetSent(dict); });
    auto& server = ZPServer::sharedServer();
    if (toUserIds.empty()) {
        server.wallet().QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
            *amount, type, count, greet, roomJid, toUserId, time, secret, receiver);
    } else {
        server.wallet().QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
            *amount, type, count, greet, roomJid, toUserId, zpSendRedPacketJoined(toUserIds), time, secret, receiver);
    }
    return true;
}

void QV_ZPSendRedPacket_QVViewController::packetSent(const nlohmann::json& dict) {
    nlohmann::json reply = dict.is_object() ? dict : nlohmann::json::object();
    reply["greet"] = greet_;
    if (auto target = delegate.lock()) {
        if (toUserIds.empty()) target->sendRedPacketDelegate(reply);
        else target->sendReceiveRedPacketDelegate(reply);
    }
    actionQuit();
}
