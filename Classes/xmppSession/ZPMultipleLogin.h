#pragma once

#include "RunLoop.h"
#include "ZPDevice.h"

#include <memory>
#include <string>

class QV_ZPMessageObject;

namespace platform {
class XmlElement;
} // namespace platform

// The multi-device presence object of the XMPP session: the signed-in
// user's other clients (the device rows "<me>_android", "<me>_pc",
// "<me>_mac", "<me>_web"), whether each is taken as online, and the copies
// of one-to-one traffic this client relays to the online ones. The API
// client holds it from login on (ZPServer's multipleLogin). Main thread only.
//
// Online and offline announcements are chat messages of type 200 (content
// "1" or "0") to my own bare JID, sent through the session with a receipt
// request; the other clients answer them with a receipt. A device is online
// from its announcement (or its receipt of mine) with content 1; each online
// device has a 1-second silence timer: after 300 silent seconds it is asked
// again (a new online announcement), after 300 more without an answer it is
// taken as offline. Any one-to-one message from it resets its count.
//
// Only stanzas from my own bare JID speak for my devices, and the server
// hands a message to my bare JID back to this very connection too: a stanza
// from this client's own full JID (ZPXMPP::myJid()) is ignored by
// upDateOtherOnline() and relaySendMessage(), so the receive path may pass
// every stanza on as it comes. Note for the receive path: the server hands
// a message that another of my clients sent to my bare JID (their
// announcements, their copies for me) on WITHOUT a "to" attribute (Prosody
// drops a "to" that names the sender's own account); such a stanza is
// addressed to me and must not fail the "addressed to me" check.
class ZPMultipleLogin : public std::enable_shared_from_this<ZPMultipleLogin> {
public:
    static std::shared_ptr<ZPMultipleLogin> sharedInstance();
    // Stops every device timer and forgets the instance.
    static void resetForTesting();

    ZPMultipleLogin();
    ~ZPMultipleLogin();
    ZPMultipleLogin(const ZPMultipleLogin&) = delete;
    ZPMultipleLogin& operator=(const ZPMultipleLogin&) = delete;

    // Type 200 with content "1" / "0", and the profile-changed notice (1000,
    // "1"), from me to me, sent now.
    void sendOnlineMessage();
    void sendOfflineMessage();
    void sendUpdateMyInfoMsg();

    // The state (1 online, otherwise offline) of the device that sent the
    // stanza (its resource names the kind), from its announcement or its
    // receipt of mine: stored in the row as isOnLine and isSendRecipt, the
    // silence timer (re)started for 1 or stopped, and
    // QV_ZPUserObject::kMultipointOnLineNotification posted. Nothing for a
    // stanza that is not from my own bare JID, from this client, without a
    // resource, of the resource "ios", or of a kind with no device row.
    void upDateOtherOnline(const platform::XmlElement& stanza, int isOnLine);
    // Every device to that state (stored), with one notification per device.
    void upDateAllDeviceOnline(int isOnLine);
    // For a one-to-one message other than a device announcement: a message
    // from one of my devices (stanza from my bare JID) resets that device's
    // silence count; a message from someone else (a stanza from another
    // JID), or one this client sends (no stanza), is copied to every device
    // marked online (ZPXMPP::relayCopyToMyDevice). Group messages and
    // announcements are never relayed.
    void relaySendMessage(const platform::XmlElement* stanza, const std::shared_ptr<QV_ZPMessageObject>& msg);
    // A message of mine for my other clients only (no receiver of its own,
    // such as the account-changed notice): one copy to each device marked
    // online, through ZPXMPP::relayCopyToMyDevice. Nothing when none is online.
    void sendToMyOnlineDevices(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // One tick of a device's silence timer.
    void deviceTimerAction(const platform::TimerRef& timer);

    // My other devices, read from the store (ZPDevice fetchAllDeviceFromLocal)
    // the first time they are needed for the signed-in user, and again when
    // the list was empty or another user signed in since.
    const ZPDevice::DeviceList& deviceArr();
    void setDeviceArr(ZPDevice::DeviceList devices);

    // Silent seconds before a device is asked again, and again before it is
    // taken as offline.
    static constexpr int kSilenceTicks = 300;

private:
    // The device row of the stanza's sender, when the stanza is from another
    // client of mine whose kind has a row.
    std::shared_ptr<ZPDevice> deviceOfStanza(const platform::XmlElement& stanza);
    // The device of kind `kind` ("<me>_<kind>").
    std::shared_ptr<ZPDevice> deviceOfKind(const std::string& kind);
    void startTimer(const std::shared_ptr<ZPDevice>& device);
    static void stopTimer(ZPDevice& device);
    void announce(int type, const char* content);

    ZPDevice::DeviceList deviceArr_;
    // The user deviceArr_ was read for.
    std::string deviceUser_;
};
