#pragma once

#include "XmlElement.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class XmppStream;
} // namespace platform

// Persistent state of XMPP stream management (stream resumption and stanza
// acknowledgement), kept in the user defaults per signed-in user so that a
// stream could be resumed after the app restarts. Each value lives under its
// key formatted with the signed-in user's id: "resumptionId_%@",
// "timeout_%@", "lastDisconnect_%@", "lastHandledByClient_%@",
// "lastHandledByServer_%@" and "pendingOutgoingStanzas_%@" (the stanzas'
// XML texts in sending order).
//
// Only one user's state exists per key set; the stream argument of every
// operation is ignored. Every write is saved to disk at once. Nothing in
// the app attaches stream management yet; the store is ready for it.
class XMPPStreamManagementPersistentStorage {
public:
    // The state the server granted for resuming the stream.
    struct ResumptionState {
        std::optional<std::string> resumptionId;
        uint32_t timeout = 0; // seconds
        std::optional<double> lastDisconnect; // seconds since 1970
    };
    struct Progress {
        uint32_t lastHandledByClient = 0;
        uint32_t lastHandledByServer = 0;
        std::vector<platform::XmlElement> pendingOutgoingStanzas;
    };

    // Binds the store once: true for the first call only (an atomic
    // compare-and-swap of isConfigured from 0 to 1).
    bool configureWithParent(const void* parent, const void* queue);
    int32_t isConfigured() const { return isConfigured_.load(); }

    // Stores the three values, resets both handled counts to 0 and removes
    // the pending stanzas.
    void setResumptionState(const std::string& resumptionId, uint32_t timeout, double lastDisconnect,
                            const platform::XmppStream* stream = nullptr);
    void setClientProgress(double lastDisconnect, uint32_t lastHandledByClient,
                           const platform::XmppStream* stream = nullptr);
    void setServerProgress(double lastDisconnect, uint32_t lastHandledByServer,
                           const std::vector<platform::XmlElement>& pendingOutgoingStanzas,
                           const platform::XmppStream* stream = nullptr);
    void setFullProgress(double lastDisconnect, uint32_t lastHandledByClient, uint32_t lastHandledByServer,
                         const std::vector<platform::XmlElement>& pendingOutgoingStanzas,
                         const platform::XmppStream* stream = nullptr);

    // What is stored; an absent time-out or count reads as 0. A stored
    // stanza that no longer parses is left out (logged).
    ResumptionState getResumptionState(const platform::XmppStream* stream = nullptr) const;
    Progress getProgress(const platform::XmppStream* stream = nullptr) const;

    // Removes the resumption id, the last disconnect date and the pending
    // stanzas; the time-out and both counts become 0.
    void removeAll(const platform::XmppStream* stream = nullptr);

    // The user-defaults key of a value for the signed-in user.
    static std::string keyFor(const char* format);

private:
    std::atomic<int32_t> isConfigured_{0};
};
