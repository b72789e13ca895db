#pragma once

#include "XmlElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class XmppStream;

// One multi-user chat room (XEP-0045) as seen by one occupant of it.
//
// The room does not take over the stream's callbacks: whoever owns the
// stream hands incoming presences and messages to handlePresence() and
// handleMessage(), which return true when the stanza belonged to this room.
// The room sends on the stream its source gives at the time (none: nothing
// goes out); a stream given by reference must outlive the room. Replies to
// the room's requests count only when they come from the room itself; a
// refusal is logged with its condition. Callbacks run on the main run loop.
class XmppRoom {
public:
    // A presence of an occupant (ourselves included), as the room sent it.
    // The room's own presence (no nickname) and presences of other types
    // than available and unavailable are no occupant's; an error goes to
    // onError.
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

    // Fields of the room configuration form that we set.
    struct Config {
        bool persistent = true;
        bool publicRoom = true;
        bool changeSubject = true;
        bool allowInvites = true;
        // Against the room's form, applied only when the form offers the
        // field; the nearest offered value not above it is used when the
        // exact one is not among them.
        int maxUsers = 500;
    };

    using StreamSource = std::function<XmppStream*()>;
    using Completion = std::function<void(bool ok)>;
    // The data form the room answered with; nullopt when it gave none.
    using FormCallback = std::function<void(std::optional<XmlElement> form)>;

    // Fields of the room configuration form (muc#roomconfig): whether the
    // room outlives its last occupant, and who may see the occupants' real
    // JIDs ("anyone", "moderators").
    static constexpr const char* kPersistentField = "muc#roomconfig_persistentroom";
    static constexpr const char* kWhoisField = "muc#roomconfig_whois";

    XmppRoom(XmppStream& stream, std::string roomJid, std::string nick);
    XmppRoom(StreamSource stream, std::string roomJid, std::string nick);
    ~XmppRoom();
    XmppRoom(const XmppRoom&) = delete;
    XmppRoom& operator=(const XmppRoom&) = delete;

    const std::string& roomJid() const { return roomJid_; }
    const std::string& nick() const { return nick_; }
    bool joined() const { return joined_; }

    // Sends our presence to the room; history of the last `historySeconds`
    // seconds is asked for (0: none). False when the stream is down.
    bool join(int historySeconds = 0);
    // Our presence to the room carrying that "x" element of the
    // multi-user-chat namespace (a history request of the caller's, or
    // nothing inside). False when the stream is down.
    bool join(const XmlElement& mucElement);
    // Joins, and when the join creates the room (status 201) fetches the
    // owner form and submits `config`. The completion gets true once the
    // room was created and configured, false when it already existed, the
    // join failed or the configuration was refused.
    bool createAndConfigure(const Config& config, Completion completion, int historySeconds = 0);
    // Fetches the owner form and submits `config` against it (we must own
    // the room).
    void configure(const Config& config, Completion completion);
    // Asks for the room's configuration form (we must own the room). False
    // when the stream is down; the callback then gets nullopt too.
    bool fetchConfiguration(FormCallback callback);
    // Submits a data form as the room's owner. False when the stream is
    // down; the completion then gets false too.
    bool submitConfiguration(const XmlElement& form, Completion completion = {});
    bool leave();

    // The room configuration we submit for `config`: the form type, then
    // persistence, maxusers, subject changes, listing and invitations.
    // Given the room's form, maxusers goes only when the form offers it;
    // without one, it is config.maxUsers as is.
    static XmlElement configurationForm(const Config& config, const std::optional<XmlElement>& offered = {});
    // An empty submission: the room's configuration accepted as it is.
    static XmlElement emptySubmission();
    // The room's own form submitted back: its attributes and children as
    // given, with the value of each field named in `values` (when the form
    // has it) replaced; the field keeps its label, options and description.
    static XmlElement answeredForm(const XmlElement& form,
                                   const std::vector<std::pair<std::string, std::string>>& values);

    // Sends a groupchat message; returns its id ("" when the stream is down).
    std::string sendMessage(const std::string& body);
    // Sets the role of `nick` to none (we must be a moderator). `from`, when
    // not empty, is the sender the request names. False when the stream is
    // down; the completion then gets false too.
    bool kick(const std::string& nick, const std::string& reason, Completion completion = {},
              const std::string& from = {});
    // Destroys the room (we must own it). False when the stream is down;
    // the completion then gets false too.
    bool destroy(const std::string& reason, Completion completion = {});

    bool handlePresence(const XmlElement& presence);
    bool handleMessage(const XmlElement& message);

    // Every occupant's presence, ours included, before onJoined / onLeft.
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
    using Answer = std::function<void(std::optional<XmlElement> result)>;

    bool fromThisRoom(const XmlElement& stanza, std::string* nick) const;
    // Sends an IQ to the room; `answer` gets the room's result, or nullopt
    // for a refusal (logged as `what` refused, at debug level when
    // `refusalExpected`), the time-out, a lost stream and a reply from
    // elsewhere. False when the stream is down.
    bool request(XmlElement iq, const char* what, bool refusalExpected, Answer answer);

    StreamSource stream_;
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
