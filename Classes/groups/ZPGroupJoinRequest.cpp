#include "ZPGroupJoinRequest.h"

#include "Clock.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_ZPMessageObject> zpGroupJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                       const std::string& ownerName, const std::string& reason) {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string myId = ZPXMPP::myUserId();
    const std::string myName = me ? me->userNickname : std::string();
    auto request = std::make_shared<QV_ZPMessageObject>();
    request->fromUserId = myId;
    request->toUserId = ownerId;
    request->fromUserName = myName;
    request->toUserName = ownerName;
    request->setTimeSend(platform::wallNow());
    request->type = QV_ZPMessageObject::kTypeRoomJoinVerify;
    const nlohmann::json object = {{"userIds", myId}, {"userNames", myName}, {"roomJid", roomJid},
                                   {"reason", reason}, {"isInvite", true}};
    request->objectId = object.dump(2);
    return request;
}
