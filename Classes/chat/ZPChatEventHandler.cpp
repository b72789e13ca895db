#include "ZPChatEventHandler.h"

#include "NotificationCenter.h"

void ZPChatEventHandler::audioPlayEnd(const platform::Notification&) { notBuilt("events", "audioPlayEnd"); }
void ZPChatEventHandler::resendMsgNotif(const platform::Notification&) { notBuilt("events", "resendMsgNotif"); }
void ZPChatEventHandler::deleteMsgNotif(const platform::Notification&) { notBuilt("events", "deleteMsgNotif"); }
void ZPChatEventHandler::showReadPersons(const platform::Notification&) { notBuilt("events", "showReadPersons"); }
void ZPChatEventHandler::readTypeMsgCome(const platform::Notification&) { notBuilt("events", "readTypeMsgCome"); }
void ZPChatEventHandler::readTypeMsgReceipt(const platform::Notification&) {
    notBuilt("events", "readTypeMsgReceipt");
}
void ZPChatEventHandler::newMsgCome(const platform::Notification&) { notBuilt("events", "newMsgCome"); }
void ZPChatEventHandler::newReceipt(const platform::Notification&) { notBuilt("events", "newReceipt"); }
void ZPChatEventHandler::withdrawNotifi(const platform::Notification&) { notBuilt("events", "withdrawNotifi"); }
