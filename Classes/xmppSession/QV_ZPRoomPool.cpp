// The joined group rooms of the session, by room JID.

#include "QV_ZPRoomPool.h"

#include "Log.h"
#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <utility>

// The occupant store and the attachment are created once and shared by the pool's rooms. Rooms
// keep only weak references, so both die with the pool unless someone else holds the store.
QV_ZPRoomPool::QV_ZPRoomPool(QV_ZPRoomObject::StreamSource stream)
    : storage_(std::make_shared<QV_ZPRoomObject::Storage>()),
      attachment_(std::make_shared<QV_ZPRoomObject::Attachment>(std::move(stream))) {
    quitRoomObserver_ =
        platform::observe(zpsession::kQuitRoomNotification, [this](const RoomRef& room) { onQuitRoom(room); });
}

QV_ZPRoomPool::~QV_ZPRoomPool() {
    // The observer's callback captures this pool, so it is dropped before the rooms leave; a quit
    // notification posted meanwhile no longer reaches a pool being destroyed.
    quitRoomObserver_.reset();
    deleteAll();
}

QV_ZPRoomPool::RoomRef QV_ZPRoomPool::makeRoom(const std::string& roomJid, const std::string& title) {
    auto room = std::make_shared<QV_ZPRoomObject>();
    room->roomJid = roomJid;
    room->roomTitle = title;
    room->storage = storage_;
    room->attachment = attachment_;
    // The nickname is read once here: a later change of signed-in user does not reach existing
    // rooms, and with nobody signed in it is empty.
    auto& myself = ZPServer::sharedServer().myself;
    room->nickName = myself ? myself->userId : std::string();
    return room;
}

QV_ZPRoomPool::RoomRef QV_ZPRoomPool::createRoom(const std::string& roomJid, const std::string& title) {
    if (roomJid.empty()) return nullptr;
    if (!QV_ZPRoomObject::isUsableRoomJid(roomJid)) {
        ZPLOG_WARN("room pool: a room JID that cannot name a room; no room made");
        return nullptr;
    }
    auto room = makeRoom(roomJid, title);
    room->createRoom();
    pool_[roomJid] = room;
    return room;
}

QV_ZPRoomPool::RoomRef QV_ZPRoomPool::joinRoom(const std::string& roomJid, const std::string& title, bool isNew) {
    // The lookup comes first, so joining "r1" twice returns the same object and sends no second
    // presence.
    if (auto pooled = getRoom(roomJid)) return pooled;
    if (roomJid.empty()) return nullptr;
    if (!QV_ZPRoomObject::isUsableRoomJid(roomJid)) {
        ZPLOG_WARN("room pool: a room JID that cannot name a room; no room made");
        return nullptr;
    }
    auto room = makeRoom(roomJid, title);
    room->joinRoom(isNew);
    pool_[roomJid] = room;
    return room;
}

QV_ZPRoomPool::RoomRef QV_ZPRoomPool::getRoom(const std::string& roomJid) const {
    auto it = pool_.find(roomJid);
    return it == pool_.end() ? nullptr : it->second;
}

void QV_ZPRoomPool::delRoom(const std::string& roomJid) {
    auto it = pool_.find(roomJid);
    if (it == pool_.end()) return;
    // This copy keeps the room alive after the erase, which comes first so that leave() runs with
    // the room already out of the pool.
    RoomRef room = it->second;
    pool_.erase(it);
    if (room) room->leave();
}

void QV_ZPRoomPool::deleteAll() {
    // Moving the rooms to a local map keeps them alive and the iteration valid even if a leave()
    // leads back into the pool.
    const Pool rooms = std::move(pool_);
    pool_.clear();
    for (auto it = rooms.rbegin(); it != rooms.rend(); ++it)
        if (it->second) it->second->leave();
}

void QV_ZPRoomPool::createAll() {
    const auto rows = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllRoomsFromLocal();
    if (!rows) return;
    for (const auto& row : *rows) {
        if (!row) continue;
        // A room the user has left, was removed from, or that is dissolved.
        if (ZPInteger(row->groupStatus) != 0) continue;
        // The result is ignored: a row whose JID is unusable yields nullptr and the loop goes on.
        joinRoom(row->userId, row->userNickname, false);
    }
}

void QV_ZPRoomPool::onQuitRoom(const RoomRef& room) {
    if (!room) return;
    auto it = pool_.find(room->roomJid);
    // Comparing the object as well as the JID protects a replacement: if createRoom() has stored a
    // new "r1", a late notification about the old "r1" removes nothing.
    if (it != pool_.end() && it->second == room) pool_.erase(it);
}

void QV_ZPRoomPool::connectRoom() {
    // Iterating over a copy keeps the rooms and iterators valid should a reconnect change the
    // pool.
    const Pool rooms = pool_;
    for (const auto& [jid, room] : rooms)
        if (room && !room->isConnected) room->reconnect();
}

void QV_ZPRoomPool::reconnectAll() {
    const Pool rooms = pool_;
    for (const auto& [jid, room] : rooms)
        if (room) room->reconnect();
}

bool QV_ZPRoomPool::handlePresence(const platform::XmlElement& presence) {
    return attachment_->handlePresence(presence);
}
