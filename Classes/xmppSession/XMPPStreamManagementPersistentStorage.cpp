/*
 * Saves and restores the stream management state as separate user-defaults entries, whose keys are
 * formatted for the signed-in user at each access. The setters write the entries they cover and
 * then synchronize once; entries they do not cover keep their earlier values. The getters rebuild
 * the state from whatever entries exist, so an absent or out-of-range number becomes 0 and pending
 * stanzas are parsed back from their XML text. Because the user is looked up on every call, a
 * change of user switches to another set of entries without any reset here.
 */
#include "XMPPStreamManagementPersistentStorage.h"

#include "Log.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kResumptionId = "resumptionId_%@";
constexpr const char* kTimeout = "timeout_%@";
constexpr const char* kLastDisconnect = "lastDisconnect_%@";
constexpr const char* kLastHandledByClient = "lastHandledByClient_%@";
constexpr const char* kLastHandledByServer = "lastHandledByServer_%@";
constexpr const char* kPendingOutgoingStanzas = "pendingOutgoingStanzas_%@";

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

void setKey(const char* format, const nlohmann::json& value) {
    defaults().set(XMPPStreamManagementPersistentStorage::keyFor(format), value);
}

uint32_t countOf(const char* format) {
    // The value is read as 64 bits and range-checked before narrowing: 4294967297 gives 0, where a
    // bare cast would give 1, and -1 also gives 0.
    const int64_t v = defaults().integer(XMPPStreamManagementPersistentStorage::keyFor(format));
    return v < 0 || v > static_cast<int64_t>(UINT32_MAX) ? 0 : static_cast<uint32_t>(v);
}

nlohmann::json stanzaTexts(const std::vector<platform::XmlElement>& stanzas) {
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& stanza : stanzas) texts.push_back(stanza.toString());
    return texts;
}

void save() {
    // A failed save is only logged; the setters return nothing, so their callers do not learn of
    // it.
    if (!defaults().synchronize()) ZPLOG_WARN("stream management: the state could not be saved");
}

} // namespace

std::string XMPPStreamManagementPersistentStorage::keyFor(const char* format) {
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string userId = myself ? myself->userId : std::string();
    std::string key = format;
    // Only the first placeholder is replaced: for user "42", "timeout_%@" becomes "timeout_42",
    // and with nobody signed in it becomes "timeout_".
    const auto at = key.find("%@");
    if (at != std::string::npos) key.replace(at, 2, userId);
    return key;
}

bool XMPPStreamManagementPersistentStorage::configureWithParent(const void*, const void*) {
    // The exchange needs a local it can write to, since a failed attempt overwrites it with the
    // current value. Nothing sets the flag back to 0, and both arguments are ignored.
    int32_t expected = 0;
    return isConfigured_.compare_exchange_strong(expected, 1);
}

void XMPPStreamManagementPersistentStorage::setResumptionState(const std::string& resumptionId, uint32_t timeout,
                                                               double lastDisconnect, const platform::XmppStream*) {
    setKey(kResumptionId, resumptionId);
    setKey(kTimeout, timeout);
    setKey(kLastDisconnect, lastDisconnect);
    // Handled counts belong to one stream session, so a new resumption id must not inherit the
    // counts or pending stanzas of the previous one. Call this before storing any progress for the
    // new session, as it would wipe it.
    setKey(kLastHandledByClient, 0);
    setKey(kLastHandledByServer, 0);
    defaults().remove(keyFor(kPendingOutgoingStanzas));
    save();
}

void XMPPStreamManagementPersistentStorage::setClientProgress(double lastDisconnect, uint32_t lastHandledByClient,
                                                              const platform::XmppStream*) {
    setKey(kLastDisconnect, lastDisconnect);
    setKey(kLastHandledByClient, lastHandledByClient);
    save();
}

void XMPPStreamManagementPersistentStorage::setServerProgress(
    double lastDisconnect, uint32_t lastHandledByServer,
    const std::vector<platform::XmlElement>& pendingOutgoingStanzas, const platform::XmppStream*) {
    setKey(kLastDisconnect, lastDisconnect);
    setKey(kLastHandledByServer, lastHandledByServer);
    // The stored list is replaced, not extended, so the caller passes every stanza still pending,
    // in sending order.
    setKey(kPendingOutgoingStanzas, stanzaTexts(pendingOutgoingStanzas));
    save();
}

void XMPPStreamManagementPersistentStorage::setFullProgress(
    double lastDisconnect, uint32_t lastHandledByClient, uint32_t lastHandledByServer,
    const std::vector<platform::XmlElement>& pendingOutgoingStanzas, const platform::XmppStream*) {
    setKey(kLastDisconnect, lastDisconnect);
    setKey(kLastHandledByClient, lastHandledByClient);
    setKey(kLastHandledByServer, lastHandledByServer);
    setKey(kPendingOutgoingStanzas, stanzaTexts(pendingOutgoingStanzas));
    save();
}

XMPPStreamManagementPersistentStorage::ResumptionState XMPPStreamManagementPersistentStorage::getResumptionState(
    const platform::XmppStream*) const {
    ResumptionState state;
    state.resumptionId = defaults().string(keyFor(kResumptionId));
    state.timeout = countOf(kTimeout);
    // The presence check keeps a date never stored (nullopt) distinct from a stored 0.
    if (defaults().contains(keyFor(kLastDisconnect)))
        state.lastDisconnect = defaults().doubleValue(keyFor(kLastDisconnect));
    return state;
}

XMPPStreamManagementPersistentStorage::Progress XMPPStreamManagementPersistentStorage::getProgress(
    const platform::XmppStream*) const {
    Progress progress;
    progress.lastHandledByClient = countOf(kLastHandledByClient);
    progress.lastHandledByServer = countOf(kLastHandledByServer);
    if (const auto texts = defaults().stringArray(keyFor(kPendingOutgoingStanzas))) {
        for (const auto& text : *texts) {
            // Skipping an unreadable text keeps the remaining stanzas in order, but the list can
            // then be shorter than the one stored.
            if (auto stanza = platform::XmlElement::parse(text))
                progress.pendingOutgoingStanzas.push_back(std::move(*stanza));
            else
                ZPLOG_WARN("stream management: a stored pending stanza does not parse; left out");
        }
    }
    return progress;
}

void XMPPStreamManagementPersistentStorage::removeAll(const platform::XmppStream*) {
    defaults().remove(keyFor(kResumptionId));
    defaults().remove(keyFor(kLastDisconnect));
    defaults().remove(keyFor(kPendingOutgoingStanzas));
    // Writing 0 reads back the same as a removed entry, because countOf() yields 0 for both.
    setKey(kTimeout, 0);
    setKey(kLastHandledByClient, 0);
    setKey(kLastHandledByServer, 0);
    save();
}
