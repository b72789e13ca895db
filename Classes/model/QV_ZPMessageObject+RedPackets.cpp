// The red packets of a conversation's table: the stored password packets
// and the mark of an opened packet.

#include "QV_ZPMessageObject.h"

#include "Database.h"
#include "QV_ZPMessageObject+Shared.h"

#include <cstdint>

namespace {

// The quoted table of the peer's messages, or empty: without a user, for an
// id that names no table (logged) and while the table does not exist.
std::string redPacketsTableOf(const std::string& peerId) {
    if (peerId.empty() || QV_ZPMessageObject::myUserId().empty()) return {};
    const std::string table = QV_ZPMessageObject::quotedMsgTableName(peerId);
    if (table.empty() || !QV_ZPMessageObject::checkMsgTableCreated(peerId, false)) return {};
    return table;
}

} // namespace

std::vector<std::shared_ptr<QV_ZPMessageObject>> QV_ZPMessageObject::fetchPasswordRedPackets(
    const std::string& peerId) {
    std::vector<std::shared_ptr<QV_ZPMessageObject>> packets;
    const std::string table = redPacketsTableOf(peerId);
    if (table.empty()) return packets;
    auto db = msgshared::myDatabase();
    if (!db) return packets;
    // The type is written, not bound: the table's partial index of red
    // packets holds only the rows of that very condition.
    auto rs = db->executeQuery("SELECT * FROM " + table + " WHERE " + msgshared::typeIs<kTypeRedPacket> +
                                   " AND fileName=?",
                               static_cast<int64_t>(kPasswordRedPacketKind));
    while (rs.next()) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->fromRs(rs);
        packets.push_back(std::move(m));
    }
    return packets;
}

bool QV_ZPMessageObject::markRedPacketOpened(const std::string& peerId, const std::string& packetId) {
    const std::string table = redPacketsTableOf(peerId);
    if (table.empty() || packetId.empty()) return false;
    auto db = msgshared::myDatabase();
    if (!db) return false;
    return db->executeUpdate("UPDATE " + table + " SET fileSize=2 WHERE objectId=?", packetId);
}
