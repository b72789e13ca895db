#include "ZPXMPP.h"

#include "Clock.h"
#include "NotificationCenter.h"
#include "XmlElement.h"

struct ZPXMPP::Receiving {};

void ZPXMPP::setUpReceiving() { receiving_ = std::make_shared<Receiving>(); }
void ZPXMPP::tearDownReceiving() { receiving_.reset(); }

void ZPXMPP::didReceiveMessage(const platform::XmlElement&) {}

void ZPXMPP::notifyNewMsg() {
    const double now = platform::wallNow();
    if (now - lastNewMsgTime_ > 0.5)
        platform::NotificationCenter::defaultCenter().post("xmppAllMsgNotifaction");
}
