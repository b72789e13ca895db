/*
 * Reads the red packet out of a server reply into a typed record. The packet's dictionary is
 * located first, then the fields are read one by one through the zpredpacket readers, which also
 * get a label for their log lines.
 */
#include "QV_ZPPacketObject.h"

#include "Log.h"
#include "ZPJsonRead.h"
#include "ZPRedPacketReply.h"

std::shared_ptr<QV_ZPPacketObject> QV_ZPPacketObject::getPacketObject(const nlohmann::json& reply) {
    const auto* found = zpredpacket::replyMember(reply, "packet");
    // A reply without a packet is answered quietly; only a "packet" of the wrong shape is logged.
    if (!found) return nullptr;
    if (!found->is_object()) {
        ZPLOG_WARN("red packet: a reply whose \"packet\" is no dictionary; no red packet read");
        return nullptr;
    }
    const auto& dict = *found;
    constexpr std::string_view what = "red packet";
    auto packet = std::make_shared<QV_ZPPacketObject>();
    packet->packetId = zpredpacket::text(dict, "id", what);
    packet->userId = zpredpacket::text(dict, "userId", what);
    packet->userName = zpredpacket::text(dict, "userName", what);
    packet->greetings = zpredpacket::text(dict, "greetings", what);
    packet->type = zpredpacket::integer(dict, "type", what);
    packet->money = zpredpacket::money(dict, "money", what);
    packet->count = zpredpacket::integer(dict, "count", what);
    packet->receiveCount = zpredpacket::integer(dict, "receiveCount", what);
    packet->over = zpredpacket::money(dict, "over", what);
    packet->status = zpredpacket::integer(dict, "status", what);
    packet->sendTime = zpredpacket::integer(dict, "sendTime", what);
    packet->outTime = zpredpacket::integer(dict, "outTime", what);
    // The list stays raw JSON. A missing one leaves the field null without a log line, any other
    // non-array leaves it null with one.
    const auto& userIds = ZPValueIn(dict, "userIds");
    if (userIds.is_array()) packet->userIds = userIds;
    else if (!ZPIsMissing(userIds)) ZPLOG_WARN("red packet: the red packet's \"userIds\" is no array; not kept");
    return packet;
}
