// The stream-management state kept in the user defaults per signed-in user.

#include "../model/StoreTestSupport.h"

#include "UserDefaults.h"
#include "XMPPStreamManagementPersistentStorage.h"
#include "XmlElement.h"

#include <algorithm>
#include <thread>

// Checks that the resumption state and the stanza progress are kept in the standard user defaults,
// under keys ending in the signed-in user's id, here 10050. Storage objects are made anew or
// switched to another user to show that the values belong to the defaults and the user, not to the
// object. stanzas() supplies the pending messages, and texts() with canonical() compares them
// after they were written as text and parsed again. The remaining tests cover binding the storage
// from several threads and stored text that cannot be parsed.
class SessionAckStreamManagementStorageTest : public StoreTest {
protected:
    static std::vector<platform::XmlElement> stanzas() {
        auto first = platform::XmlElement::message("chat", "10060@localhost", "s1");
        // The body holds "<", "&" and quotes, so it comes back whole only if escaping and parsing
        // match.
        first.setBody("{\"content\":\"a < b & \\\"c\\\"\"}");
        auto second = platform::XmlElement::iq("get", "s2", "localhost");
        second.addChild("ping", "urn:xmpp:ping");
        return {first, second};
    }
    // The stanzas in a form that does not depend on attribute order.
    static std::string canonical(const platform::XmlElement& e) {
        auto attributes = e.attributes();
        std::sort(attributes.begin(), attributes.end());
        // Made for comparison, not as XML: nothing is escaped. Attributes are sorted, but children
        // keep their order because that order is part of the stanza.
        std::string out = "<" + e.name() + " ns=" + e.xmlns();
        for (const auto& [k, v] : attributes) out += " " + k + "=" + v;
        out += ">" + e.text();
        for (const auto& child : e.children()) out += canonical(child);
        return out + "</>";
    }
    static std::vector<std::string> texts(const std::vector<platform::XmlElement>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(canonical(e));
        return out;
    }
};

TEST_F(SessionAckStreamManagementStorageTest, ConfigureBindsOnceEvenWhenRacing) {
    XMPPStreamManagementPersistentStorage storage;
    EXPECT_EQ(storage.isConfigured(), 0);
    // Atomic because eight threads may add to it at once.
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (storage.configureWithParent(nullptr, nullptr)) ++wins;
        });
    // Joining comes before the count is read, and a std::thread destroyed while still joinable
    // would end the process.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wins.load(), 1);
    EXPECT_EQ(storage.isConfigured(), 1);
    // The binding holds after the race as well, so a later call is refused.
    EXPECT_FALSE(storage.configureWithParent(nullptr, nullptr));
}

TEST_F(SessionAckStreamManagementStorageTest, StateIsKeptPerUserAndSurvivesARestart) {
    XMPPStreamManagementPersistentStorage storage;
    // Nothing stored yet.
    auto empty = storage.getResumptionState();
    // With nothing stored, the id and the time are absent, while the timeout reads as 0.
    EXPECT_FALSE(empty.resumptionId);
    EXPECT_EQ(empty.timeout, 0u);
    EXPECT_FALSE(empty.lastDisconnect);
    EXPECT_TRUE(storage.getProgress().pendingOutgoingStanzas.empty());

    storage.setResumptionState("res-1", 300, 1700000100);
    // Also replaces the disconnect time set one line above: 1700000100 becomes 1700000200, the
    // value read back after the restart.
    storage.setFullProgress(1700000200, 7, 5, stanzas());
    auto& defaults = platform::UserDefaults::standard();
    // Reads the raw keys, which fixes their spelling; under a renamed key, state written earlier
    // would no longer be found.
    EXPECT_EQ(defaults.string("resumptionId_10050"), "res-1");
    EXPECT_EQ(defaults.integer("timeout_10050"), 300);
    EXPECT_EQ(defaults.integer("lastHandledByClient_10050"), 7);
    EXPECT_EQ(defaults.integer("lastHandledByServer_10050"), 5);

    reopenApp(); // a new process reads the same files
    XMPPStreamManagementPersistentStorage later;
    auto state = later.getResumptionState();
    EXPECT_EQ(state.resumptionId, "res-1");
    EXPECT_EQ(state.timeout, 300u);
    EXPECT_EQ(state.lastDisconnect, 1700000200);
    auto progress = later.getProgress();
    EXPECT_EQ(progress.lastHandledByClient, 7u);
    EXPECT_EQ(progress.lastHandledByServer, 5u);
    EXPECT_EQ(texts(progress.pendingOutgoingStanzas), texts(stanzas()));

    // Partial updates, then a new resumption state clears the progress.
    later.setClientProgress(1700000300, 9);
    // The client's count goes from 7 to 9 while the server's 5 stays.
    EXPECT_EQ(later.getProgress().lastHandledByClient, 9u);
    EXPECT_EQ(later.getProgress().lastHandledByServer, 5u);
    // The server's count goes from 5 to 6 and the pending list is replaced by the one given, here
    // just the second stanza.
    later.setServerProgress(1700000400, 6, {stanzas()[1]});
    EXPECT_EQ(texts(later.getProgress().pendingOutgoingStanzas), texts({stanzas()[1]}));
    EXPECT_EQ(later.getResumptionState().lastDisconnect, 1700000400);
    // The counts belong to one resumable stream, so a new id starts them at 0 with nothing
    // pending.
    later.setResumptionState("res-2", 60, 1700000500);
    EXPECT_EQ(later.getProgress().lastHandledByClient, 0u);
    EXPECT_EQ(later.getProgress().lastHandledByServer, 0u);
    EXPECT_TRUE(later.getProgress().pendingOutgoingStanzas.empty());

    // Another user's keys are their own.
    me()->userId = "10060";
    // The same object now finds nothing, so the user is looked up at the call and not fixed when
    // the storage is made.
    EXPECT_FALSE(later.getResumptionState().resumptionId);
    // Switched back first, so that removeAll() works on the user whose values were stored.
    me()->userId = "10050";

    later.removeAll();
    EXPECT_FALSE(later.getResumptionState().resumptionId);
    EXPECT_FALSE(later.getResumptionState().lastDisconnect);
    EXPECT_EQ(later.getResumptionState().timeout, 0u);
    // The timeout reads as 0 although its key is still there; the key of the pending stanzas is
    // gone.
    EXPECT_TRUE(defaults.contains("timeout_10050"));
    EXPECT_FALSE(defaults.contains("pendingOutgoingStanzas_10050"));
}

TEST_F(SessionAckStreamManagementStorageTest, AStoredStanzaThatNoLongerParsesIsLeftOut) {
    XMPPStreamManagementPersistentStorage storage;
    // Written past the storage's own setters: one complete stanza, one cut off and one with a
    // document type.
    platform::UserDefaults::standard().set(
        "pendingOutgoingStanzas_10050",
        nlohmann::json::array({"<message id=\"ok\"/>", "<message", "<!DOCTYPE x><x/>"}));
    auto progress = storage.getProgress();
    // The two bad entries are dropped singly and do not cost the good one; the check also guards
    // the index below.
    ASSERT_EQ(progress.pendingOutgoingStanzas.size(), 1u);
    EXPECT_EQ(progress.pendingOutgoingStanzas[0].id(), "ok");
}
