#pragma once

#include "XmlElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class XmppStream;

// The account's roster (RFC 6121) and presence subscriptions.
//
// Like XmppRoom, the roster does not take over the stream's callbacks: the
// stream's owner hands presences to handlePresence(), which returns true for
// subscription stanzas. The stream must outlive the roster.
class XmppRoster {
public:
    struct Item {
        std::string jid;
        std::string name;
        std::string subscription; // none, to, from, both, remove
        bool pendingOut = false;  // ask="subscribe"
    };

    using FetchCallback = std::function<void(std::optional<std::vector<Item>> items)>;
    using Completion = std::function<void(bool ok)>;

    explicit XmppRoster(XmppStream& stream);
    ~XmppRoster();
    XmppRoster(const XmppRoster&) = delete;
    XmppRoster& operator=(const XmppRoster&) = delete;

    // nullopt on an error or time-out.
    void fetch(FetchCallback callback);
    // Adds (or renames) a contact and asks for its presence.
    void add(const std::string& jid, const std::string& name, Completion completion = {});
    // Answers a subscription request.
    bool accept(const std::string& jid);
    bool refuse(const std::string& jid);
    // Available presence (with an optional status text), or unavailable.
    bool sendPresence(bool available = true, const std::string& status = {});

    bool handlePresence(const XmlElement& presence);
    // Roster pushes (RFC 6121 2.1.6): returns true for a roster set. A push
    // from the account's own server (no "from", or the account's bare JID) is
    // answered with a result and handed to onRosterPush; one from anyone
    // else is refused with service-unavailable and changes nothing.
    bool handleIq(const XmlElement& iq);

    // A contact asks to see our presence; accept() or leave it pending.
    std::function<void(const std::string& bareJid)> onSubscriptionRequest;
    // subscribed / unsubscribed / unsubscribe from a contact.
    std::function<void(const std::string& bareJid, const std::string& type)> onSubscriptionChange;

    // An item the server added, changed or removed (subscription "remove").
    std::function<void(const Item& item)> onRosterPush;

    static constexpr double kIqTimeout = 10.0;

private:
    XmppStream& stream_;
    std::shared_ptr<bool> alive_;
};

} // namespace platform
