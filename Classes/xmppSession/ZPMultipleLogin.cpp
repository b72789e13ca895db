/*
 * Tracks which of the signed-in user's other clients are online and copies one-to-one messages to
 * those. Stanzas are mapped to a device row through the sender's resource, and upDateOtherOnline()
 * then sets that row's flags and its silence timer. Ticks arrive in deviceTimerAction(), which
 * first asks again with an announcement and later marks the device offline. The relay methods read
 * the same rows to choose their targets. All of this shares deviceArr_, which deviceArr() loads on
 * demand and replaces when the signed-in user changes.
 */
#include "ZPMultipleLogin.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPMessageObject.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"
#include "SharedSlot.h"

#include <optional>

using Msg = QV_ZPMessageObject;

namespace {

void postDevicesChanged() {
    platform::post(zpstore::kMultipointOnLineNotification);
}

bool isOnLineValue(const nlohmann::json& value) { return ZPInteger(value) == 1; }

// Where a stanza came from, when it is one of my other clients: my bare
// JID with a resource other than this client's own.
std::optional<std::string> ownDeviceResource(const platform::XmlElement& stanza) {
    const std::string from = stanza.from();
    if (from.empty() || from == ZPXMPP::myJid()) return std::nullopt;
    if (platform::xmppstanza::bareJid(from) != ZPXMPP::myBareJid()) return std::nullopt;
    return platform::xmppstanza::resourceOf(from);
}

} // namespace

// The instance has to be owned by a shared_ptr, because startTimer() relies on weak_from_this();
// without such an owner the ticks would find no object and do nothing.
std::shared_ptr<ZPMultipleLogin> ZPMultipleLogin::sharedInstance() {
    auto& slot = platform::sharedSlot<ZPMultipleLogin>();
    if (!slot) slot = std::make_shared<ZPMultipleLogin>();
    return slot;
}

// Drops only the slot's reference. The timers stop in the destructor, so they keep running while
// another owner still holds the instance.
void ZPMultipleLogin::resetForTesting() { platform::sharedSlot<ZPMultipleLogin>().reset(); }

ZPMultipleLogin::ZPMultipleLogin() = default;

ZPMultipleLogin::~ZPMultipleLogin() {
    if (!deviceArr_) return;
    for (const auto& device : *deviceArr_) stopTimer(*device);
}

// Without a signed-in user the current list is returned as it is, possibly null. A null list is
// fetched again on the next call, while a list that is merely empty is kept for the same user.
const ZPDevice::DeviceList& ZPMultipleLogin::deviceArr() {
    const std::string me = ZPXMPP::myUserId();
    if (me.empty()) return deviceArr_;
    if (!deviceArr_ || deviceUser_ != me) {
        setDeviceArr(ZPDevice::sharedInstance()->fetchAllDeviceFromLocal());
        deviceUser_ = me;
    }
    return deviceArr_;
}

void ZPMultipleLogin::setDeviceArr(ZPDevice::DeviceList devices) {
    // The outgoing devices lose their timers here, since deviceTimerAction() searches only the
    // current list and could no longer stop them.
    if (deviceArr_)
        for (const auto& device : *deviceArr_) stopTimer(*device);
    deviceArr_ = std::move(devices);
    deviceUser_ = ZPXMPP::myUserId();
}

// ---- announcements ---------------------------------------------------------------------

void ZPMultipleLogin::announce(int type, const char* content) {
    const std::string me = ZPXMPP::myUserId();
    if (me.empty()) return;
    auto m = std::make_shared<Msg>();
    m->type = type;
    m->content = content;
    m->fromUserId = me;
    m->toUserId = me;
    m->isSend = 0;
    m->setTimeSend(platform::wallNow());
    ZPXMPP::sharedInstance().sendMessage(m, std::nullopt);
}

void ZPMultipleLogin::sendOnlineMessage() { announce(Msg::kTypeDeviceOnline, "1"); }
void ZPMultipleLogin::sendOfflineMessage() { announce(Msg::kTypeDeviceOnline, "0"); }
void ZPMultipleLogin::sendUpdateMyInfoMsg() { announce(Msg::kTypeMyProfileChanged, "1"); }

// ---- device states ---------------------------------------------------------------------

std::shared_ptr<ZPDevice> ZPMultipleLogin::deviceOfKind(const std::string& kind) {
    const auto& devices = deviceArr();
    if (!devices || kind.empty()) return nullptr;
    // Row ids join user and kind: user "42" with kind "pc" looks for "42_pc".
    const std::string userId = ZPXMPP::myUserId() + "_" + kind;
    for (const auto& device : *devices)
        if (device->userId == userId) return device;
    return nullptr;
}

std::shared_ptr<ZPDevice> ZPMultipleLogin::deviceOfStanza(const platform::XmlElement& stanza) {
    const auto resource = ownDeviceResource(stanza);
    if (!resource || resource->empty() || *resource == "ios") return nullptr;
    return deviceOfKind(*resource);
}

void ZPMultipleLogin::stopTimer(ZPDevice& device) {
    if (device.timer) device.timer->invalidate();
    // Clearing the reference also means a late tick of the old timer no longer matches this
    // device.
    device.setTimer(nullptr);
}

void ZPMultipleLogin::startTimer(const std::shared_ptr<ZPDevice>& device) {
    stopTimer(*device);
    std::weak_ptr<ZPMultipleLogin> weakSelf = weak_from_this();
    // The callback needs its own timer to identify the device, but the timer exists only after
    // scheduling, so this holder is filled in afterwards. It is weak because a strong reference
    // would make timer and callback keep each other alive.
    auto firing = std::make_shared<std::weak_ptr<platform::Timer>>();
    auto timer = platform::RunLoop::main().scheduleTimer(1.0, true, [weakSelf, firing] {
        auto self = weakSelf.lock();
        auto t = firing->lock();
        if (self && t) self->deviceTimerAction(t);
    });
    *firing = timer;
    device->setTimer(std::move(timer));
}

void ZPMultipleLogin::upDateOtherOnline(const platform::XmlElement& stanza, int isOnLine) {
    auto device = deviceOfStanza(stanza);
    if (!device) return;
    device->updateIsOnLineUserId(isOnLine, device->userId);
    device->updateIsSendRecipt(isOnLine, device->userId);
    device->isOnLine = isOnLine;
    device->isSendRecipt = isOnLine;
    device->setTimerNum(0);
    if (isOnLine == 1)
        startTimer(device);
    else
        stopTimer(*device);
    postDevicesChanged();
}

// Leaves the silence timers untouched: none is started for 1 and none stopped for 0.
void ZPMultipleLogin::upDateAllDeviceOnline(int isOnLine) {
    const auto& devices = deviceArr();
    if (!devices) return;
    for (const auto& device : *devices) {
        device->isOnLine = isOnLine;
        device->isSendRecipt = isOnLine;
        device->updateIsOnLineUserId(isOnLine, device->userId);
        device->updateIsSendRecipt(isOnLine, device->userId);
        postDevicesChanged();
    }
}

void ZPMultipleLogin::deviceTimerAction(const platform::TimerRef& timer) {
    if (!timer || !deviceArr_) return;
    std::shared_ptr<ZPDevice> device;
    for (const auto& d : *deviceArr_)
        if (d->timer == timer) device = d;
    // A tick whose timer has been replaced or cleared belongs to no device and is dropped.
    if (!device) return;
    device->setTimerNum(device->timerNum + 1);
    if (device->timerNum < kSilenceTicks) return;
    device->setTimerNum(0);
    // isSendRecipt at 1 means the device has not been asked since it last reported online. With a
    // limit of 300, tick 300 asks and clears the flag; a report of 1 sets it again through
    // upDateOtherOnline(), otherwise tick 600 falls through to offline.
    if (isOnLineValue(ZPJsonOf(device->isSendRecipt))) {
        // Silent for a while: ask again; its receipt reports it online.
        device->isSendRecipt = 0;
        device->updateIsSendRecipt(0, device->userId);
        sendOnlineMessage();
        return;
    }
    ZPLOG_INFO("multi-device: {} did not answer; taken as offline", device->userId);
    device->isOnLine = 0;
    device->updateIsOnLineUserId(0, device->userId);
    stopTimer(*device);
    postDevicesChanged();
}

// ---- relays ----------------------------------------------------------------------------

void ZPMultipleLogin::relaySendMessage(const platform::XmlElement* stanza,
                                       const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg || msg->typeValue() == Msg::kTypeDeviceOnline || msg->getIsGroup()) return;
    if (stanza) {
        const std::string from = stanza->from();
        if (from == ZPXMPP::myJid()) return; // my own copy of a message to my bare JID
        if (platform::xmppstanza::bareJid(from) == ZPXMPP::myBareJid()) {
            // Traffic from one of my devices: it is alive.
            if (auto device = deviceOfStanza(*stanza)) device->setTimerNum(0);
            // Returning here keeps a message that one of my clients sent from being copied out to
            // my devices again.
            return;
        }
    }
    sendToMyOnlineDevices(msg);
}

void ZPMultipleLogin::sendToMyOnlineDevices(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    const auto& devices = deviceArr();
    if (!devices) return;
    // Copied first: relaying may not change the list under the loop.
    const auto targets = *devices;
    for (const auto& device : targets)
        if (device && isOnLineValue(ZPJsonOf(device->isOnLine)))
            ZPXMPP::sharedInstance().relayCopyToMyDevice(msg, device->userId, std::nullopt);
}
