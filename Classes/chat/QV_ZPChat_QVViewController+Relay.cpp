// Forwarding into this chat: each forwarded message goes out as a new
// message of mine.

#include "QV_ZPChat_QVViewController.h"

#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"

void QV_ZPChat_QVViewController::convertForRelay(QV_ZPMessageObject& msg) {
    auto bracketed = [](const std::string& text) { return "[" + text + "]"; };
    switch (msg.typeValue()) {
    case QV_ZPMessageObject::kTypeRedPacket: msg.content = bracketed(localized("ZPredPacket")); break;
    case QV_ZPMessageObject::kTypeExclusiveRedPacket: msg.content = std::string("[专属红包]"); break;
    case QV_ZPMessageObject::kTypeTransfer:
        msg.content = bracketed(localized("ZP_Transfer") + localized("Quvo_ZPMain_QuvoViewController_Message"));
        break;
    case QV_ZPMessageObject::kTypeAudioMeetingInvite:
    case QV_ZPMessageObject::kTypeVideoMeetingInvite:
    case QV_ZPMessageObject::kTypeAudioCallCancelled:
    case QV_ZPMessageObject::kTypeAudioCallEnded:
    case QV_ZPMessageObject::kTypeVideoCallCancelled:
    case QV_ZPMessageObject::kTypeVideoCallEnded: msg.content = bracketed(localized("ZP_AudioAndVideoCalls")); break;
    default: return;
    }
    msg.type = QV_ZPMessageObject::kTypeText;
}
