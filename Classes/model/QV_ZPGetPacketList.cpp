/*
 * Turns the "list" array of a red-packet reply into receipt records, keeping the array's order;
 * the helpers of ZPRedPacketReply.h find the list and read each field.
 */
#include "QV_ZPGetPacketList.h"

#include "Log.h"
#include "ZPRedPacketReply.h"

#include <nlohmann/json.hpp>

std::vector<std::shared_ptr<QV_ZPGetPacketList>> QV_ZPGetPacketList::getPackList(const nlohmann::json& reply) {
    std::vector<std::shared_ptr<QV_ZPGetPacketList>> receipts;
    const auto* list = zpredpacket::replyMember(reply, "list");
    if (!list) return receipts;
    // A missing list returns quietly above, while a "list" of another type is logged; the caller
    // gets an empty vector either way.
    if (!list->is_array()) {
        ZPLOG_WARN("red packet: a reply whose \"list\" is no array; no receipts read");
        return receipts;
    }
    constexpr std::string_view what = "receipt";
    receipts.reserve(list->size());
    for (const auto& dict : *list) {
        // Only the bad element is lost: of three elements whose second is a number, the first and
        // third still become receipts.
        if (!dict.is_object()) {
            ZPLOG_WARN("red packet: a receipt that is no dictionary; left out");
            continue;
        }
        auto receipt = std::make_shared<QV_ZPGetPacketList>();
        receipt->recodeId = zpredpacket::text(dict, "id", what);
        receipt->redId = zpredpacket::text(dict, "redId", what);
        receipt->userId = zpredpacket::text(dict, "userId", what);
        receipt->userName = zpredpacket::text(dict, "userName", what);
        receipt->money = zpredpacket::money(dict, "money", what);
        receipt->time = zpredpacket::integer(dict, "time", what);
        receipt->reply = zpredpacket::text(dict, "reply", what);
        receipts.push_back(std::move(receipt));
    }
    return receipts;
}
