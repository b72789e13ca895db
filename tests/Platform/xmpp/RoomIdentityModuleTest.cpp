// The room service vouching for who speaks (mod_zin_room_identity on the
// fixture's multi-user-chat component): nicknames are the accounts' own ids,
// members see each other's real JIDs, and the stored history names each
// message's real sender, which no client can claim for itself. Spoken in raw
// stanzas over the client's stream.

#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "XmppTestSupport.h"

#include "ProsodyServer.h"
#include "RunLoop.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppStream;
namespace xmppns = platform::xmppns;

namespace {

constexpr const char* kExtendedAddressing = "http://jabber.org/protocol/address";

// The accounts of these tests: user ids, as this system's accounts have.
const std::string kJoiner = "10001";
const std::string kOther = "10002";
const std::string kHost = "10003";

ProsodyServer::Options withNumericUsers() {
    ProsodyServer::Options options;
    for (const auto& id : {kJoiner, kOther, kHost}) options.users.push_back({id, id + "-secret"});
    return options;
}

bool waitUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kPatienceSeconds); }

bool carriesStatus(const XmlElement& presence, int code) {
    auto x = presence.child("x", xmppns::kMucUser);
    if (!x) return false;
    for (const auto& status : x->children("status"))
        if (status.attribute("code") == std::to_string(code)) return true;
    return false;
}

// The occupant item of a room presence.
std::optional<XmlElement> occupantItem(const XmlElement& presence) {
    auto x = presence.child("x", xmppns::kMucUser);
    return x ? x->child("item") : std::nullopt;
}

// A refusal as the room sends it for a nickname that is not the account's.
bool isNotAcceptable(const XmlElement& presence) {
    if (presence.type() != "error") return false;
    auto error = presence.child("error");
    return error && error->type() == "modify" && error->child("not-acceptable", xmppns::kStanzas);
}

// One account's raw stream, with every presence and message it received.
class RoomVoice {
public:
    RoomVoice(const ProsodyServer& server, const std::string& user)
        : muc_(server.mucDomain()), stream_(configFor(server, user)) {
        stream_.onPresence = [this](const XmlElement& e) { presences.push_back(e); };
        stream_.onMessage = [this](const XmlElement& e) { messages.push_back(e); };
        stream_.connect();
    }

    bool connected() {
        waitUntil([&] { return stream_.isConnected(); });
        return stream_.isConnected();
    }

    std::string roomJid(const std::string& room) const { return room + "@" + muc_; }
    std::string occupantJid(const std::string& room, const std::string& nick) const {
        return roomJid(room) + "/" + nick;
    }

    void send(std::string_view xml) {
        auto stanza = XmlElement::parse(xml);
        ASSERT_TRUE(stanza) << xml;
        EXPECT_TRUE(stream_.send(*stanza)) << xml;
    }

    // Asks to be `nick` in the room (with up to `history` stored messages)
    // and waits for the answer: the room's presence for that nickname,
    // either the occupant's own (status 110) or an error.
    std::optional<XmlElement> enter(const std::string& room, const std::string& nick, int history = 0) {
        const std::string to = occupantJid(room, nick);
        const std::size_t before = presences.size();
        send("<presence to='" + to + "'><x xmlns='" + xmppns::kMuc + "'><history maxstanzas='" +
             std::to_string(history) + "'/></x></presence>");
        std::optional<XmlElement> answer;
        waitUntil([&] {
            for (std::size_t i = before; i < presences.size() && !answer; ++i) {
                const auto& p = presences[i];
                if (p.from() == to && (p.type() == "error" || carriesStatus(p, 110))) answer = p;
            }
            return answer.has_value();
        });
        return answer;
    }

    // Sends an owner's configuration form (no fields: an instant room) and
    // waits for the room's answer; true for a result.
    bool configure(const std::string& room, const std::string& fields = {}) {
        auto iq = XmlElement::parse("<iq type='set' to='" + roomJid(room) + "'><query xmlns='" +
                                    xmppns::kMucOwner + "'><x xmlns='" + xmppns::kDataForms +
                                    "' type='submit'>" + fields + "</x></query></iq>");
        if (!iq) return false;
        int result = -1;
        stream_.sendIq(*iq, kPatienceSeconds,
                       [&](std::optional<XmlElement> reply) { result = reply && reply->type() == "result"; });
        waitUntil([&] { return result >= 0; });
        return result == 1;
    }

    // Enters under the account's own id and, when that made the room, opens
    // it for others.
    bool open(const std::string& room, const std::string& nick) {
        auto self = enter(room, nick);
        if (!self || self->type() == "error") return false;
        return !carriesStatus(*self, 201) || configure(room);
    }

    void sendGroupMessage(const std::string& room, const std::string& body, const std::string& extra = {}) {
        send("<message type='groupchat' to='" + roomJid(room) + "'><body>" + body + "</body>" + extra +
             "</message>");
    }

    // The first message with this body from the room.
    const XmlElement* messageWithBody(const std::string& body) const {
        for (const auto& m : messages)
            if (m.body() == body) return &m;
        return nullptr;
    }

    // The room's last available presence for this occupant.
    const XmlElement* presenceOf(const std::string& occupant) const {
        const XmlElement* found = nullptr;
        for (const auto& p : presences)
            if (p.from() == occupant && p.type().empty()) found = &p;
        return found;
    }

    bool heardFrom(const std::string& occupant) const {
        for (const auto& p : presences)
            if (p.from() == occupant) return true;
        return false;
    }

    std::vector<XmlElement> presences;
    std::vector<XmlElement> messages;

private:
    std::string muc_;
    XmppStream stream_;
};

} // namespace

class RoomIdentityModuleTest : public ::testing::Test {
protected:
    void TearDown() override { RunLoop::main().resetForTesting(); }
};

TEST_F(RoomIdentityModuleTest, OnlyTheAccountsOwnIdIsAcceptedAsItsNickname) {
    ProsodyServer server(withNumericUsers());
    RoomVoice host(server, kHost);
    RoomVoice joiner(server, kJoiner);
    ASSERT_TRUE(host.connected());
    ASSERT_TRUE(joiner.connected());

    struct Case {
        const char* label;
        std::string nick;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"another account's id", kOther, false},
        {"an id nobody has", "10000", false},
        {"the account's own id", kJoiner, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string existing = "hall-" + std::to_string(n);
        const std::string fresh = "fresh-" + std::to_string(n);
        ++n;

        // Into a room someone else is in.
        ASSERT_TRUE(host.open(existing, kHost)) << server.logText();
        auto answer = joiner.enter(existing, c.nick);
        ASSERT_TRUE(answer) << server.logText();
        if (c.accepted) {
            EXPECT_NE(answer->type(), "error") << answer->toString();
        } else {
            EXPECT_TRUE(isNotAcceptable(*answer)) << answer->toString();
            // The room told its members nothing of the refused entry: what
            // it says of the next one comes after anything it would have.
            auto own = joiner.enter(existing, kJoiner);
            ASSERT_TRUE(own && own->type() != "error") << server.logText();
            ASSERT_TRUE(waitUntil([&] { return host.heardFrom(host.occupantJid(existing, kJoiner)); }));
            EXPECT_FALSE(host.heardFrom(host.occupantJid(existing, c.nick)));
        }

        // Into a room the entry would make.
        auto first = joiner.enter(fresh, c.nick);
        ASSERT_TRUE(first) << server.logText();
        if (c.accepted) {
            EXPECT_TRUE(carriesStatus(*first, 201)) << first->toString();
        } else {
            EXPECT_TRUE(isNotAcceptable(*first)) << first->toString();
            // No room was left behind by the refusal: the next entry makes it,
            // and its maker is the owner.
            auto own = joiner.enter(fresh, kJoiner);
            ASSERT_TRUE(own && own->type() != "error") << server.logText();
            EXPECT_TRUE(carriesStatus(*own, 201)) << own->toString();
            auto item = occupantItem(*own);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->attribute("affiliation"), "owner");
        }
    }
}

TEST_F(RoomIdentityModuleTest, AChangeToAnotherIdIsRefusedAndTheMemberKeepsItsOwn) {
    ProsodyServer server(withNumericUsers());
    RoomVoice host(server, kHost);
    RoomVoice joiner(server, kJoiner);
    ASSERT_TRUE(host.connected());
    ASSERT_TRUE(joiner.connected());
    ASSERT_TRUE(host.open("lobby", kHost)) << server.logText();
    ASSERT_TRUE(joiner.open("lobby", kJoiner)) << server.logText();

    auto answer = joiner.enter("lobby", kOther);
    ASSERT_TRUE(answer) << server.logText();
    EXPECT_TRUE(isNotAcceptable(*answer)) << answer->toString();

    // Still in the room under its own id, and never seen as the other.
    joiner.sendGroupMessage("lobby", "still me");
    ASSERT_TRUE(waitUntil([&] { return host.messageWithBody("still me") != nullptr; })) << server.logText();
    EXPECT_EQ(host.messageWithBody("still me")->from(), host.occupantJid("lobby", kJoiner));
    ASSERT_TRUE(waitUntil([&] { return joiner.messageWithBody("still me") != nullptr; }));
    EXPECT_FALSE(host.heardFrom(host.occupantJid("lobby", kOther)));
    EXPECT_EQ(joiner.presenceOf(joiner.occupantJid("lobby", kOther)), nullptr);
}

TEST_F(RoomIdentityModuleTest, MembersSeeRealJidsUntilTheOwnerHidesThem) {
    ProsodyServer server(withNumericUsers());
    RoomVoice host(server, kHost);
    RoomVoice joiner(server, kJoiner);
    RoomVoice other(server, kOther);
    ASSERT_TRUE(host.connected());
    ASSERT_TRUE(joiner.connected());
    ASSERT_TRUE(other.connected());
    ASSERT_TRUE(host.open("square", kHost)) << server.logText();

    auto self = joiner.enter("square", kJoiner);
    ASSERT_TRUE(self && self->type() != "error") << server.logText();
    // Status 100: the room tells the entrant that everyone's JID is shown.
    EXPECT_TRUE(carriesStatus(*self, 100)) << self->toString();
    const std::string joinerJid = host.occupantJid("square", kJoiner);
    ASSERT_TRUE(waitUntil([&] { return host.presenceOf(joinerJid) != nullptr; }));
    auto item = occupantItem(*host.presenceOf(joinerJid));
    ASSERT_TRUE(item);
    EXPECT_EQ(platform::xmppstanza::bareJid(item->attribute("jid")), server.jid(kJoiner));

    // The owner may make the room semi-anonymous: from then on only
    // moderators see real JIDs.
    ASSERT_TRUE(host.configure("square",
                               "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value>"
                               "</field><field var='muc#roomconfig_whois'><value>moderators</value></field>"))
        << server.logText();
    auto entered = other.enter("square", kOther);
    ASSERT_TRUE(entered && entered->type() != "error") << server.logText();
    const std::string otherJid = host.occupantJid("square", kOther);
    ASSERT_TRUE(waitUntil([&] { return joiner.presenceOf(otherJid) && host.presenceOf(otherJid); }));
    auto seenByParticipant = occupantItem(*joiner.presenceOf(otherJid));
    auto seenByOwner = occupantItem(*host.presenceOf(otherJid));
    ASSERT_TRUE(seenByParticipant && seenByOwner);
    EXPECT_FALSE(seenByParticipant->hasAttribute("jid")) << joiner.presenceOf(otherJid)->toString();
    EXPECT_EQ(platform::xmppstanza::bareJid(seenByOwner->attribute("jid")), server.jid(kOther));
}

TEST_F(RoomIdentityModuleTest, StoredHistoryNamesTheRealSenderAndClientsCannotClaimOne) {
    struct Case {
        const char* label;
        std::vector<std::string> mucModules;
    };
    // The room's own history, and the archive's (mod_muc_mam answers a
    // request for more than the room holds itself).
    const std::vector<Case> cases = {{"room history", {}}, {"archived history", {"muc_mam"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ProsodyServer::Options options = withNumericUsers();
        options.mucModules = c.mucModules;
        ProsodyServer server(options);
        RoomVoice host(server, kHost);
        RoomVoice joiner(server, kJoiner);
        ASSERT_TRUE(host.connected());
        ASSERT_TRUE(joiner.connected());
        ASSERT_TRUE(host.open("news", kHost)) << server.logText();
        ASSERT_TRUE(joiner.open("news", kJoiner)) << server.logText();

        // The joiner claims to be someone else; the host says nothing of it.
        joiner.sendGroupMessage("news", "forged",
                                std::string("<addresses xmlns='") + kExtendedAddressing +
                                    "'><address type='ofrom' jid='" + server.jid(kOther) + "'/></addresses>");
        host.sendGroupMessage("news", "plain");
        ASSERT_TRUE(waitUntil([&] {
            return host.messageWithBody("forged") && host.messageWithBody("plain") &&
                   joiner.messageWithBody("forged") && joiner.messageWithBody("plain");
        })) << server.logText();
        for (const RoomVoice* member : {&host, &joiner})
            for (const char* body : {"forged", "plain"}) {
                SCOPED_TRACE(body);
                EXPECT_FALSE(member->messageWithBody(body)->childInNamespace(kExtendedAddressing))
                    << member->messageWithBody(body)->toString();
            }

        RoomVoice later(server, kOther);
        ASSERT_TRUE(later.connected());
        auto self = later.enter("news", kOther, 20);
        ASSERT_TRUE(self && self->type() != "error") << server.logText();
        ASSERT_TRUE(waitUntil([&] { return later.messageWithBody("forged") && later.messageWithBody("plain"); }))
            << server.logText();
        const std::vector<std::pair<const char*, std::string>> senders = {{"forged", server.jid(kJoiner)},
                                                                         {"plain", server.jid(kHost)}};
        for (const auto& [body, sender] : senders) {
            SCOPED_TRACE(body);
            const XmlElement& stored = *later.messageWithBody(body);
            EXPECT_TRUE(platform::xmppstanza::delay(stored)) << stored.toString();
            const auto lists = stored.childrenInNamespace(kExtendedAddressing);
            ASSERT_EQ(lists.size(), 1u) << stored.toString();
            EXPECT_EQ(lists[0].name(), "addresses");
            const auto addresses = lists[0].children();
            ASSERT_EQ(addresses.size(), 1u) << stored.toString();
            EXPECT_EQ(addresses[0].name(), "address");
            EXPECT_EQ(addresses[0].attribute("type"), "ofrom");
            EXPECT_EQ(addresses[0].attribute("jid"), sender);
        }
    }
}

TEST_F(RoomIdentityModuleTest, WithoutTheModuleAnyNicknameIsTaken) {
    ProsodyServer::Options options = withNumericUsers();
    options.roomIdentity = false;
    ProsodyServer server(options);
    RoomVoice joiner(server, kJoiner);
    ASSERT_TRUE(joiner.connected());
    auto self = joiner.enter("plain", kOther);
    ASSERT_TRUE(self) << server.logText();
    EXPECT_NE(self->type(), "error") << self->toString();
    EXPECT_TRUE(carriesStatus(*self, 201)) << self->toString();
}
