#include "ZPXMPP.h"

#include "QV_ZPMessageObject.h"
#include "XmlElement.h"

struct ZPXMPP::Sending {
    std::vector<QueuedMessage> queue;
};

void ZPXMPP::setUpSending() { sending_ = std::make_shared<Sending>(); }
void ZPXMPP::tearDownSending() { sending_.reset(); }

const std::vector<ZPXMPP::QueuedMessage>& ZPXMPP::queuedMessages() const { return sending_->queue; }

void ZPXMPP::sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                         const std::optional<std::string>& roomName) {
    if (!msg) return;
    sending_->queue.push_back({msg, roomName});
}

void ZPXMPP::relaySendMessage(const std::shared_ptr<QV_ZPMessageObject>&, const std::string&,
                              const std::optional<std::string>&) {}
void ZPXMPP::sendMessageInvite(const std::shared_ptr<QV_ZPMessageObject>&) {}
void ZPXMPP::QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>&) {}
void ZPXMPP::doSendFriendRequest(const std::shared_ptr<QV_ZPMessageObject>&) {}
void ZPXMPP::sendMsgReceipt(const platform::XmlElement&) {}
void ZPXMPP::handleReceipt(const platform::XmlElement&, const std::string&) {}
void ZPXMPP::sendingDidLogin() {}
