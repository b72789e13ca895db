#pragma once

#include "XmlElement.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class XmppStream;

// One multi-user chat room (XEP-0045) as seen by one occupant of it.
//
// The room does not take over the stream's callbacks: whoever owns the
// stream hands incoming presences and messages to handlePresence() and
// handleMessage(), which return true when the stanza belonged to this room.
// The stream must outlive the room. Callbacks run on the main run loop.
class XmppRoom {
public:
    // A presence of an occupant (ourselves included), as the room sent it.
    struct Presence {
        std::string nick;
        std::string jid; // real JID, when the room discloses it
        std::string affiliation;
        std::string role;
        std::vector<int> statusCodes;
        bool available = true;
        bool isSelf = false;
        std::string reason; // of a kick or ban

        bool hasStatus(int code) const;
    };

    struct Message {
        std::string nick; // empty for messages of the room itself
        std::string id;
        std::string body;
        std::string subject;
        bool isDelayed = false; // history replayed on join
        std::string stamp;      // the delay's stamp (XEP-0082), when delayed
        XmlElement stanza;
    };

    // Fields of the room configuration form that we set on creation.
    struct Config {
        bool persistent = true;
        bool publicRoom = true;
        bool changeSubject = true;
        bool allowInvites = true;
        // Applied only when the server offers the field; the nearest offered
        // value not above it is used when the exact one is not among them.
        int maxUsers = 500;
    };

    using Completion = std::function<void(bool ok)>;

    XmppRoom(XmppStream& stream, std::string roomJid, std::string nick);
    ~XmppRoom();
    XmppRoom(const XmppRoom&) = delete;
    XmppRoom& operator=(const XmppRoom&) = delete;

    const std::string& roomJid() const { return roomJid_; }
    const std::string& nick() const { return nick_; }
    bool joined() const { return joined_; }

    // Sends our presence to the room; history of the last `historySeconds`
    // seconds is asked for (0: none). False when the stream is down.
    bool join(int historySeconds = 0);
    // Joins, and when the join creates the room (status 201) fetches the
    // owner form and submits `config`. The completion gets true once the
    // room was created and configured, false when it already existed, the
    // join failed or the configuration was refused.
    bool createAndConfigure(const Config& config, Completion completion, int historySeconds = 0);
    // Fetches and submits the owner form (we must own the room).
    void configure(const Config& config, Completion completion);
    bool leave();

    // Sends a groupchat message; returns its id ("" when the stream is down).
    std::string sendMessage(const std::string& body);
    // Sets the role of `nick` to none (we must be a moderator).
    void kick(const std::string& nick, const std::string& reason, Completion completion = {});
    // Destroys the room (we must own it).
    void destroy(const std::string& reason, Completion completion = {});

    bool handlePresence(const XmlElement& presence);
    bool handleMessage(const XmlElement& message);

    std::function<void(const Presence&)> onPresence;
    // After our own presence came back (statusCodes tells 201 and the like).
    std::function<void(const Presence&)> onJoined;
    // We left, were kicked or banned, or the room went (see onDestroyed).
    std::function<void(const Presence&)> onLeft;
    std::function<void(const Message&)> onMessage;
    std::function<void(const std::string& reason)> onDestroyed;
    // A presence error from the room (nick conflict, not allowed, ...).
    std::function<void(const std::string& condition)> onError;

    static constexpr double kIqTimeout = 10.0;

private:
    bool fromThisRoom(const XmlElement& stanza, std::string* nick) const;
    void submitForm(const XmlElement& form, const Config& config, Completion completion);

    XmppStream& stream_;
    std::string roomJid_;
    std::string nick_;
    bool joined_ = false;
    Completion pendingCreate_;
    Config pendingConfig_;
    int counter_ = 0;
    // Replies arriving after the room is gone must not touch it.
    std::shared_ptr<bool> alive_;
};

} // namespace platform
