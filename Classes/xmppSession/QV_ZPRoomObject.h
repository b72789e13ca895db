#pragma once

#include "XmppRoom.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QV_ZPRoomObject;
class memberData;

// What a room tells the screen that asked for it. Every operation is
// optional; each is given the room, which receivers need not use.
class QV_ZPRoomObjectDelegate {
public:
    virtual ~QV_ZPRoomObjectDelegate() = default;
    // The server created the room for us.
    virtual void roomDidCreate(QV_ZPRoomObject& room) { (void)room; }
    // We are in the room.
    virtual void roomDidJoin(QV_ZPRoomObject& room) { (void)room; }
    // We are out of the room (left, removed, or the room went away).
    virtual void roomDidLeave(QV_ZPRoomObject& room) { (void)room; }
    // The server confirmed our request to destroy the room.
    virtual void roomDidDestroy(QV_ZPRoomObject& room) { (void)room; }
};

// One group room of the session: an XMPP multi-user chat room (XEP-0045)
// on the multi-user-chat service "muc." + the configured XMPP domain, whose
// address is "<roomJid>@muc.<domain>". It joins an existing room asking for
// the history this device may have missed, creates and configures a new
// room, leaves it, removes a member, and reports the room's life events to
// its delegate. Group chat messages do not pass through here: they come in
// on the session's stream and go to its dispatch; the room object only
// holds the membership.
//
// Rooms are made by the room pool (QV_ZPRoomPool), which gives each the
// room JID, the title, the nickname (my user id), the shared occupant store
// and the session side it sends on, and routes the presences the session's
// stream receives to the rooms whose handle is attached to it.
//
// Main thread only.
class QV_ZPRoomObject : public std::enable_shared_from_this<QV_ZPRoomObject> {
public:
    // The session's stream as the rooms reach it: nullptr while there is
    // none.
    using StreamSource = std::function<platform::XmppStream*()>;

    // The occupants of the rooms of one pool, by room address and nickname,
    // as their presences report them. A room that we leave forgets its
    // occupants.
    class Storage {
    public:
        struct Occupant {
            std::string nick;
            std::string jid; // the real JID, when the room discloses it
            std::string affiliation;
            std::string role;
        };
        // An available presence adds or updates the occupant, an
        // unavailable one removes it.
        void handlePresence(const std::string& roomAddress, const Occupant& occupant, bool available);
        void handleDidLeaveRoom(const std::string& roomAddress);
        // In nickname order.
        std::vector<Occupant> occupants(const std::string& roomAddress) const;
        // The real JID the room disclosed for the occupant of that
        // nickname; empty when the occupant or its JID is unknown.
        std::string realJidOf(const std::string& roomAddress, const std::string& nick) const;
        // True the first time it is asked for a nickname of a room since
        // we joined it (for logging an unverified occupant once).
        bool firstUnverified(const std::string& roomAddress, const std::string& nick);

    private:
        std::map<std::string, std::map<std::string, Occupant>> rooms_;
        std::map<std::string, std::set<std::string>> unverified_;
    };

    // The session side of the rooms of one pool: the stream they send on
    // and the room handles attached to it. The pool owns it; the rooms
    // hold it weakly, so a room that outlives its pool sends nothing.
    class Attachment {
    public:
        explicit Attachment(StreamSource source);
        // The session's stream, or nullptr.
        platform::XmppStream* stream() const;
        // Hands a presence to every attached room it comes from; false
        // when it comes from none of them.
        bool handlePresence(const platform::XmlElement& presence);

    private:
        friend class QV_ZPRoomObject;
        void attach(const std::shared_ptr<QV_ZPRoomObject>& room);

        StreamSource source_;
        std::vector<std::weak_ptr<QV_ZPRoomObject>> rooms_;
    };

    // The room handle, made by joinRoom() or createRoom() and dropped with
    // the room object: the room's stanzas on the session's stream, through
    // its platform::XmppRoom, and the room's presences reported to the room
    // object and the occupant store. Screens use it directly to destroy a
    // room (the owner, once the API has deleted it) and, in the live room,
    // to leave.
    class RoomHandle {
    public:
        RoomHandle(QV_ZPRoomObject& owner, std::string roomAddress, std::string nick,
                   std::weak_ptr<Attachment> attachment);
        RoomHandle(const RoomHandle&) = delete;
        RoomHandle& operator=(const RoomHandle&) = delete;

        // The room's address (lower case, as the server names it).
        const std::string& roomAddress() const { return room_.roomJid(); }
        const std::string& nick() const { return room_.nick(); }

        // Our presence in the room with this "x" element of the
        // multi-user-chat namespace; false when it could not go out.
        bool joinRoom(const platform::XmlElement& mucElement);
        // Unavailable presence to the room with our nickname.
        bool leaveRoom();
        // The owner's request to destroy the room; the server's result is
        // reported as the room destroyed.
        void destroyRoom();
        // A data form submitted as the room's owner.
        void configureRoom(const platform::XmlElement& form);
        // Asks for the room's configuration form; the reply from the room
        // goes to the room object.
        void fetchConfigurationForm();

        // True when the presence comes from this room.
        bool handlePresence(const platform::XmlElement& presence);

    private:
        void didReceivePresence(const platform::XmppRoom::Presence& presence);

        QV_ZPRoomObject& owner_;
        platform::XmppRoom room_;
    };

    QV_ZPRoomObject();
    // Drops the handle: the room is no longer attached to the stream. It
    // does not leave the room.
    ~QV_ZPRoomObject();
    QV_ZPRoomObject(const QV_ZPRoomObject&) = delete;
    QV_ZPRoomObject& operator=(const QV_ZPRoomObject&) = delete;

    // Joins the existing room: the join presence asks for the history of
    // the window historySeconds() gives (none for a room just entered).
    void joinRoom(bool isNew);
    // Creates the room on the server (a join without a history request),
    // submits the new-room configuration at once, then fetches the room's
    // form (see didFetchConfigurationForm()).
    void createRoom();
    // The new-room configuration form, as the room's owner.
    void configNewRoom();
    // Leaves the room when we are in it; otherwise nothing.
    void leave();
    // Asks the room to remove that member (by their user id as nickname),
    // with the reason given (none when empty). A fresh request id each
    // time; the answer is not awaited.
    void removeUser(const memberData& member, const std::string& reason = {});
    // Stores the room as a group row of the contact table.
    bool insertRoom();
    // Join again after the connection was lost: when we are not in the
    // room, the join presence goes out again on the existing handle with
    // the window since the last offline time. reconnect(true) does nothing.
    void reconnect();
    void reconnect(bool flag);
    // A join presence to the room itself asking for no history.
    void noSendHistory();

    // The seconds of history a join asks for: 0 for a new room or when the
    // user has never been offline; else from the oldest of the 20 newest
    // stored messages that is not a local notice, plus 30 seconds, or, when
    // there is none, since the last offline time.
    int historySeconds(bool isNew) const;

    // nullptr before joinRoom() or createRoom().
    RoomHandle* xmppRoom() const { return xmppRoom_.get(); }

    // Set once the server has confirmed that we are in the room; cleared
    // when we left it or it was destroyed.
    bool isConnected = false;
    std::string roomName;
    std::string roomTitle;
    // The occupant store of the pool; not owned.
    std::weak_ptr<Storage> storage;
    // The session side of the pool; not owned.
    std::weak_ptr<Attachment> attachment;
    // My user id.
    std::string nickName;
    // "<roomJid>@muc.<domain>", set by joinRoom() and createRoom().
    std::string fullJid;
    std::weak_ptr<QV_ZPRoomObjectDelegate> delegate;
    // The room's name part: the key in the pool and the user id of the
    // room's row in the store.
    std::string roomJid;
    // The server's id of the room (the API's).
    std::optional<std::string> roomId;

    // The multi-user-chat service of a domain.
    static std::string mucDomain(const std::string& domain);
    // Whether a text can stand as a room's name part: not empty, no space,
    // control character or any of "@/:<>&'\"".
    static bool isUsableRoomJid(const std::string& roomJid);

private:
    friend class RoomHandle;

    // What the handle reports.
    void didCreate();
    void didJoin();
    void didLeave();
    void didDestroy();
    void didFetchConfigurationForm(const platform::XmlElement& form);

    // Makes the handle for fullJid and attaches it to the session's stream.
    void makeHandle();
    platform::XmppStream* stream() const;
    // "<my user id>@<domain>".
    static std::string myBareJid();
    // Hands the room to its delegate (if it still has one) for one report.
    void report(void (QV_ZPRoomObjectDelegate::*event)(QV_ZPRoomObject&));

    bool isNew_ = false;
    std::unique_ptr<RoomHandle> xmppRoom_;
};
