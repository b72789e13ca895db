#include "QV_ZPredPacketDetail_QVVC.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "ZPJsonRead.h"
#include "ZPWalletForm.h"

#include <cstdio>

QV_ZPredPacketDetail_QVVC::QV_ZPredPacketDetail_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPredPacketDetail_QVVC::~QV_ZPredPacketDetail_QVVC() = default;

void QV_ZPredPacketDetail_QVVC::init() {
    setTitle(localized("ZP_RedPacketDetails"));
    createHeadAndFoot();
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    const double step = zpwallet::kRowHeight + zpwallet::kRowGap;
    const auto* packet = ZPEntry(qv_dataDict, "packet");
    if (!packet) {
        // A refused request: the server's word on the packet.
        senderLabel = zpwallet::addLabel(body, zpwallet::kRowGap, ZPTextOrEmpty(ZPEntry(qv_dataDict, "resultMsg")));
        return;
    }
    senderLabel = zpwallet::addLabel(body, zpwallet::kRowGap, ZPTextOrEmpty(ZPEntry(*packet, "userName")));
    greetLabel = zpwallet::addLabel(body, zpwallet::kRowGap + step, ZPTextOrEmpty(ZPEntry(*packet, "greetings")));
    char over[32];
    std::snprintf(over, sizeof over, "%.2f", ZPReal(ZPEntry(*packet, "over")));
    overLabel = zpwallet::addLabel(body, zpwallet::kRowGap + 2 * step, localized("ZP_RedPacketLeft") + " " + over);
}
