#pragma once

#include "NotificationCenter.h"
#include "QV_ZPRoomObject.h"
#include "ZPSessionNotifications.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class XmlElement;
} // namespace platform

// The group rooms the user has joined or created in the current XMPP
// session, one room object per room JID. It is the only place where room
// objects are made: each gets my user id as nickname, the one occupant
// store of the pool and the session side it sends on. The session holds
// the pool for its whole life, leaves every room through deleteAll() at
// logout and when the connection is lost, and hands it the presences its
// stream receives.
//
// A room leaves the pool singly through delRoom() or the notification
// kQuitRoomNotification (posted with the room object by the screen
// that saw the user leave or the room go).
//
// Main thread only.
class QV_ZPRoomPool {
public:
    using RoomRef = std::shared_ptr<QV_ZPRoomObject>;
    using Pool = std::map<std::string, RoomRef>;

    static constexpr auto kQuitRoomNotification = zpsession::kQuitRoomNotification;

    // The rooms send on the stream `stream` gives (nullptr while there is
    // none).
    explicit QV_ZPRoomPool(QV_ZPRoomObject::StreamSource stream);
    // Stops observing and leaves every room.
    ~QV_ZPRoomPool();
    QV_ZPRoomPool(const QV_ZPRoomPool&) = delete;
    QV_ZPRoomPool& operator=(const QV_ZPRoomPool&) = delete;

    // A new room object, created on the server (the new-room form goes out
    // at once), stored under its JID; one already stored there is dropped
    // without leaving. nullptr for an empty or unusable JID.
    RoomRef createRoom(const std::string& roomJid, const std::string& title);
    // The pooled room of that JID, with nothing sent (title and flag are
    // not used then); otherwise a new room object joined with the flag
    // (isNew: a room just entered, for which no history is asked) and
    // stored. nullptr for an empty or unusable JID.
    RoomRef joinRoom(const std::string& roomJid, const std::string& title, bool isNew);
    // The pooled room, or nullptr.
    RoomRef getRoom(const std::string& roomJid) const;
    // A pooled room leaves and is removed; otherwise nothing.
    void delRoom(const std::string& roomJid);
    // Every pooled room leaves, from the last to the first, then the pool
    // is emptied.
    void deleteAll();
    // Joins, with history, every stored group row whose group status is 0
    // (or absent), in the order the store returns them; rows of rooms the
    // user has left, was removed from or that were dissolved are skipped.
    void createAll();
    // The quit notification: its room object, when it is the very one
    // pooled under its JID, is removed (not left: the poster saw it go).
    void onQuitRoom(const RoomRef& room);
    // Every pooled room that is not connected joins again.
    void connectRoom();
    // Every pooled room joins again when it is not in the room.
    void reconnectAll();

    const Pool& pool() const { return pool_; }
    void setPool(Pool pool) { pool_ = std::move(pool); }
    const std::shared_ptr<QV_ZPRoomObject::Storage>& storage() const { return storage_; }

    // A presence the session's stream received: true when it came from a
    // room attached to the stream, which has then seen it.
    bool handlePresence(const platform::XmlElement& presence);

private:
    RoomRef makeRoom(const std::string& roomJid, const std::string& title);

    Pool pool_;
    std::shared_ptr<QV_ZPRoomObject::Storage> storage_;
    std::shared_ptr<QV_ZPRoomObject::Attachment> attachment_;
    platform::ObserverToken quitRoomObserver_;
};
