// The stanzas of the group rooms as they go out, and the room's answers as
// the room object reads them. A scripted server records exactly what the
// client sends and says what the test wants the room to say.

#include "SessionTestSupport.h"
#include "SessionRoomTestSupport.h"

#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "ScriptedXmppServer.h"
#include "memberData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::XmlElement;

class SessionRoomStanzaTest : public SessionTest {
protected:
    bool startServerInSetUp() const override { return false; }

    void SetUp() override {
        SessionTest::SetUp();
        pointSessionAt(scripted);
        ASSERT_TRUE(loginAndWait()) << scripted.received();
    }

    QV_ZPRoomPool& pool() { return session().roomPool(); }
    static std::string address(const std::string& roomJid) { return roomJid + "@muc.localhost"; }
    static std::string occupant(const std::string& roomJid, const std::string& nick = kMe) {
        return address(roomJid) + "/" + nick;
    }

    // The top-level elements of that name the client has sent, in order.
    std::vector<XmlElement> sent(const std::string& name) const {
        const std::string text = scripted.received();
        std::vector<XmlElement> out;
        std::size_t at = 0;
        while ((at = text.find("<" + name, at)) != std::string::npos) {
            const std::size_t after = at + 1 + name.size();
            if (after >= text.size() || (text[after] != ' ' && text[after] != '>' && text[after] != '/')) {
                at = after;
                continue;
            }
            const std::size_t tagEnd = text.find('>', at);
            if (tagEnd == std::string::npos) break;
            std::size_t end = tagEnd + 1;
            if (text[tagEnd - 1] != '/') {
                const std::size_t close = text.find("</" + name + ">", tagEnd);
                if (close == std::string::npos) break;
                end = close + name.size() + 3;
            }
            if (auto e = XmlElement::parse(text.substr(at, end - at))) out.push_back(*e);
            at = end;
        }
        return out;
    }
    std::vector<XmlElement> sentTo(const std::string& name, const std::string& to) const {
        std::vector<XmlElement> out;
        for (auto& e : sent(name))
            if (e.to() == to) out.push_back(e);
        return out;
    }
    // Waits until the client has sent `count` elements of that name to that
    // address; returns them.
    std::vector<XmlElement> waitSent(const std::string& name, const std::string& to, std::size_t count = 1) {
        std::vector<XmlElement> found;
        runUntil([&] {
            found = sentTo(name, to);
            return found.size() >= count;
        });
        return found;
    }

    // The room speaks: our own presence (status 110, and 201 for a room the
    // join created), unavailable with `extra` inside the x element.
    void selfPresence(const std::string& roomJid, bool created = false, const std::string& type = {},
                      const std::string& extra = {}) {
        std::string p = "<presence from='" + occupant(roomJid) + "' to='" + std::string(kMe) + "@localhost/tolmar'";
        if (!type.empty()) p += " type='" + type + "'";
        p += "><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='owner' role='" +
             std::string(type == "unavailable" ? "none" : "moderator") + "'/>" + extra +
             "<status code='110'/>" + (created ? "<status code='201'/>" : "") + "</x></presence>";
        raw(p);
    }
    // Sends that to the client and waits until the client has handled it,
    // then a while longer for whatever it would send in turn.
    void raw(const std::string& stanza) {
        scripted.sendRaw(stanza);
        const std::string ping = scripted.sendPing();
        ASSERT_TRUE(runUntil([&] { return scripted.pingAnswered(ping); })) << scripted.received();
        settle(0.3);
    }

    // Stores a message of the room's conversation sent at that time.
    static void storeRoomMessage(const std::string& roomJid, const std::string& id, int type, double timeSend) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->fromUserId = kPeer;
        m->toUserId = roomJid;
        m->messageId = id;
        m->type = type;
        m->content = "text " + id;
        m->timeSend = timeSend;
        ASSERT_TRUE(m->doInsertRoomMsg(roomJid)) << id;
    }

    static std::vector<std::pair<std::string, std::string>> fieldsOf(const XmlElement& form) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& f : form.children("field")) {
            auto value = f.child("value");
            out.emplace_back(f.attribute("var"), value ? value->text() : std::string("<none>"));
        }
        return out;
    }

    ScriptedXmppServer scripted;
};

TEST_F(SessionRoomStanzaTest, TheJoinAsksForTheHistoryTheStoredMessagesMiss) {
    struct Stored {
        int type;
        double age; // seconds before now
    };
    struct Case {
        const char* name;
        bool isNew;
        double offlineAge; // 0: never offline
        std::vector<Stored> stored;
        std::string seconds;
    };
    const int text = QV_ZPMessageObject::kTypeText;
    const int notice = QV_ZPMessageObject::kTypeTip;
    std::vector<Stored> onlyNotices = {{text, 9000}};
    for (int i = 0; i < 20; ++i) onlyNotices.push_back({notice, 500.0 - i});
    // 21 messages: the first falls outside the 20 newest; of those, two
    // notices come first and the text after them counts.
    std::vector<Stored> mixed = {{text, 9000}, {notice, 800}, {notice, 790}, {text, 780.5}};
    for (int i = 0; i < 17; ++i) mixed.push_back({i % 2 ? notice : text, 700.0 - i});
    const std::vector<Case> cases = {
        {"a room just entered", true, 3600, {{text, 600}}, "0"},
        {"never offline", false, 0, {{text, 600}}, "0"},
        {"nothing stored", false, 3600, {}, "3600"},
        {"only notices among the 20 newest", false, 3600, onlyNotices, "3600"},
        {"the oldest text of the 20 newest", false, 3600, mixed, "810"},
        {"a fraction of a second", false, 3600, {{text, 100.7}, {text, 50}}, "130"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jid = "history" + std::to_string(++n);
        const double now = platform::wallNow();
        int i = 0;
        for (const auto& s : c.stored) storeRoomMessage(jid, jid + "-" + std::to_string(++i), s.type, now - s.age);
        server().lastOfflineTime = c.offlineAge > 0 ? now - c.offlineAge : 0;
        auto room = pool().joinRoom(jid, "Team", c.isNew);
        ASSERT_TRUE(room);
        EXPECT_EQ(room->fullJid, address(jid));
        const auto joins = waitSent("presence", occupant(jid));
        ASSERT_EQ(joins.size(), 1u);
        EXPECT_FALSE(joins[0].hasAttribute("type"));
        const auto x = joins[0].child("x", platform::xmppns::kMuc);
        ASSERT_TRUE(x);
        const auto children = x->children();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0].name(), "history");
        EXPECT_EQ(children[0].attributes(), (std::vector<std::pair<std::string, std::string>>{{"seconds", c.seconds}}));
    }
}

TEST_F(SessionRoomStanzaTest, ANewRoomIsConfiguredAtOnceAndItsCreationReportedOnly) {
    auto events = std::make_shared<RoomEvents>();
    auto room = pool().createRoom("fresh", "Team");
    ASSERT_TRUE(room);
    room->delegate = events;
    // The new-room form, then a request for the room's own form.
    const auto forms = waitSent("iq", address("fresh"), 2);
    ASSERT_EQ(forms.size(), 2u) << scripted.received();
    EXPECT_EQ(forms[1].type(), "get");
    const auto joins = sentTo("presence", occupant("fresh"));
    ASSERT_EQ(joins.size(), 1u);
    // The join goes first and asks for nothing: an empty "x".
    const std::string text = scripted.received();
    EXPECT_LT(text.find(occupant("fresh")), text.find("jabber:x:data"));
    auto x = joins[0].child("x", platform::xmppns::kMuc);
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->children().empty());
    // The owner's form: the form type, then the five settings in order.
    EXPECT_EQ(forms[0].type(), "set");
    auto query = forms[0].child("query", platform::xmppns::kMucOwner);
    ASSERT_TRUE(query);
    auto form = query->child("x", platform::xmppns::kDataForms);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->type(), "submit");
    EXPECT_EQ(fieldsOf(*form), (std::vector<std::pair<std::string, std::string>>{
                                   {"FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig"},
                                   {"muc#roomconfig_persistentroom", "1"},
                                   {"muc#roomconfig_maxusers", "1000"},
                                   {"muc#roomconfig_changesubject", "1"},
                                   {"muc#roomconfig_publicroom", "1"},
                                   {"muc#roomconfig_allowinvites", "1"},
                               }));
    EXPECT_EQ(form->children("field")[0].attribute("type"), "hidden");
    EXPECT_FALSE(room->isConnected);

    // The server reports the creation: that is all, and it stays so when
    // our presence comes again.
    selfPresence("fresh", true);
    EXPECT_TRUE(room->isConnected);
    EXPECT_EQ(events->events, Events{"create"});
    selfPresence("fresh");
    EXPECT_EQ(events->events, Events{"create"});
    EXPECT_EQ(sentTo("iq", address("fresh")).size(), 2u);

    // The room's form comes back submitted with its occupants' real JIDs
    // shown to everyone, the field's options kept.
    raw("<iq type='result' id='" + forms[1].id() + "' from='" + address("fresh") + "'>"
        "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='form'>"
        "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
        "<field var='muc#roomconfig_whois' type='list-single' label='Real JIDs'><value>moderators</value>"
        "<option><value>moderators</value></option><option><value>anyone</value></option></field>"
        "<field var='muc#roomconfig_persistentroom' type='boolean'><value>1</value></field>"
        "</x></query></iq>");
    const auto submitted = waitSent("iq", address("fresh"), 3);
    ASSERT_EQ(submitted.size(), 3u);
    auto shown = submitted[2].child("query", platform::xmppns::kMucOwner)->child("x", platform::xmppns::kDataForms);
    ASSERT_TRUE(shown);
    EXPECT_EQ(fieldsOf(*shown), (std::vector<std::pair<std::string, std::string>>{
                                    {"FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig"},
                                    {"muc#roomconfig_whois", "anyone"},
                                    {"muc#roomconfig_persistentroom", "1"},
                                }));
    EXPECT_EQ(shown->children("field")[1].children("option").size(), 2u);
}

TEST_F(SessionRoomStanzaTest, AJoinedRoomIsReportedOnceAndAskedToStayPersistent) {
    auto events = std::make_shared<RoomEvents>();
    auto room = pool().joinRoom("team", "Team", false);
    ASSERT_TRUE(room);
    room->delegate = events;
    ASSERT_EQ(waitSent("presence", occupant("team")).size(), 1u);
    EXPECT_TRUE(sentTo("iq", address("team")).empty());

    // Someone else's presence tells nothing about us, but the store keeps it.
    raw("<presence from='" + occupant("team", kPeer) + "'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<item affiliation='member' role='participant' jid='" + std::string(kPeer) + "@localhost/peer'/></x></presence>");
    EXPECT_FALSE(room->isConnected);
    EXPECT_TRUE(events->events.empty());
    ASSERT_EQ(pool().storage()->occupants(address("team")).size(), 1u);
    EXPECT_EQ(pool().storage()->occupants(address("team"))[0].role, "participant");

    selfPresence("team");
    EXPECT_TRUE(room->isConnected);
    EXPECT_EQ(events->events, Events{"join"});
    // The room is accepted as it is, then its form is asked for.
    const auto iqs = waitSent("iq", address("team"), 2);
    ASSERT_EQ(iqs.size(), 2u);
    EXPECT_EQ(iqs[0].type(), "set");
    auto accepted = iqs[0].child("query", platform::xmppns::kMucOwner)->child("x", platform::xmppns::kDataForms);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->type(), "submit");
    EXPECT_TRUE(accepted->children().empty());
    EXPECT_EQ(iqs[1].type(), "get");
    auto asked = iqs[1].child("query", platform::xmppns::kMucOwner);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->children().empty());

    // A second report of our presence changes nothing.
    selfPresence("team");
    EXPECT_EQ(events->events, Events{"join"});
    EXPECT_EQ(sentTo("iq", address("team")).size(), 2u);

    // The form comes back submitted, the room kept persistent whatever the
    // field held and wherever its value stood.
    raw("<iq type='result' id='" + iqs[1].id() + "' from='" + address("team") + "'>"
        "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='form'>"
        "<title>Configuration</title>"
        "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
        "<field var='muc#roomconfig_roomname' type='text-single' label='Name'><value>Team</value></field>"
        "<field var='muc#roomconfig_persistentroom' type='boolean' label='Persistent'>"
        "<desc>Kept when empty</desc><value>0</value></field>"
        "</x></query></iq>");
    const auto submitted = waitSent("iq", address("team"), 3);
    ASSERT_EQ(submitted.size(), 3u);
    auto form = submitted[2].child("query", platform::xmppns::kMucOwner)->child("x", platform::xmppns::kDataForms);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->type(), "submit");
    EXPECT_EQ(fieldsOf(*form), (std::vector<std::pair<std::string, std::string>>{
                                   {"FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig"},
                                   {"muc#roomconfig_roomname", "Team"},
                                   {"muc#roomconfig_persistentroom", "1"},
                               }));
    auto persistent = form->children("field")[2];
    EXPECT_EQ(persistent.children("value").size(), 1u);
    EXPECT_EQ(persistent.attribute("label"), "Persistent");
    ASSERT_TRUE(persistent.child("desc"));

    // We leave: reported, and a second leave sends nothing.
    room->leave();
    ASSERT_EQ(waitSent("presence", occupant("team"), 2).size(), 2u);
    EXPECT_EQ(sentTo("presence", occupant("team"))[1].type(), "unavailable");
    selfPresence("team", false, "unavailable");
    EXPECT_FALSE(room->isConnected);
    EXPECT_EQ(events->events, (Events{"join", "leave"}));
    EXPECT_TRUE(pool().storage()->occupants(address("team")).empty());
    room->leave();
    settle(0.3);
    EXPECT_EQ(sentTo("presence", occupant("team")).size(), 2u);

    // The delegate is held weakly: once gone, reports go nowhere.
    events.reset();
    selfPresence("team");
    EXPECT_TRUE(room->isConnected);
}

TEST_F(SessionRoomStanzaTest, OnlyTheRoomItselfHandsOutItsForm) {
    auto room = pool().joinRoom("guarded", "Team", false);
    ASSERT_TRUE(room);
    selfPresence("guarded");
    const auto iqs = waitSent("iq", address("guarded"), 2);
    ASSERT_EQ(iqs.size(), 2u);
    raw("<iq type='result' id='" + iqs[1].id() + "' from='" + std::string(kPeer) + "@localhost/peer'>"
        "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='form'>"
        "<field var='muc#roomconfig_persistentroom' type='boolean'><value>0</value></field>"
        "</x></query></iq>");
    settle(0.3);
    EXPECT_EQ(sentTo("iq", address("guarded")).size(), 2u);
}

TEST_F(SessionRoomStanzaTest, RemovalDestructionAndTheOtherRequests) {
    auto events = std::make_shared<RoomEvents>();
    auto room = pool().joinRoom("crew", "Crew", false);
    ASSERT_TRUE(room);
    room->delegate = events;
    selfPresence("crew");
    ASSERT_EQ(waitSent("iq", address("crew"), 2).size(), 2u);

    // The room as a group row of the contact table.
    room->roomName = "The crew";
    room->roomId = "64f0c2";
    ASSERT_TRUE(room->insertRoom());
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId("crew");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userNickname, "The crew");
    EXPECT_EQ(row->roomId, "64f0c2");
    EXPECT_EQ(row->userDescription, "Crew");
    EXPECT_EQ(ZPServer::integerValue(ZPJsonOf(row->roomFlag)), 1);

    // Removing a member: a fresh id each time, the reason as given.
    memberData member;
    member.userId = 10060;
    room->removeUser(member, "spamming");
    room->removeUser(member);
    const auto iqs = waitSent("iq", address("crew"), 4);
    ASSERT_EQ(iqs.size(), 4u);
    const XmlElement& first = iqs[2];
    const XmlElement& second = iqs[3];
    EXPECT_FALSE(first.id().empty());
    EXPECT_NE(first.id(), second.id());
    for (const auto& kick : {first, second}) {
        EXPECT_EQ(kick.type(), "set");
        EXPECT_EQ(kick.from(), std::string(kMe) + "@localhost");
        auto item = kick.child("query", platform::xmppns::kMucAdmin)->child("item");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->attribute("nick"), "10060");
        EXPECT_EQ(item->attribute("role"), "none");
    }
    auto reason = first.child("query", platform::xmppns::kMucAdmin)->child("item")->child("reason");
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), "spamming");
    EXPECT_FALSE(second.child("query", platform::xmppns::kMucAdmin)->child("item")->child("reason"));

    // No history at all: to the room itself, from my bare JID.
    room->noSendHistory();
    const auto bare = waitSent("presence", address("crew"));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].from(), std::string(kMe) + "@localhost");
    EXPECT_FALSE(bare[0].hasAttribute("type"));
    auto history = bare[0].child("x", platform::xmppns::kMuc)->child("history");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->attributes(), (std::vector<std::pair<std::string, std::string>>{{"maxchars", "0"}}));

    // A connected room does not join again; an unconnected one does, asking
    // for what passed since the last offline time (not with the flag).
    room->reconnect();
    settle(0.3);
    ASSERT_EQ(sentTo("presence", occupant("crew")).size(), 1u);
    selfPresence("crew", false, "unavailable");
    EXPECT_FALSE(room->isConnected);
    room->reconnect(true);
    settle(0.3);
    ASSERT_EQ(sentTo("presence", occupant("crew")).size(), 1u);
    server().lastOfflineTime = platform::wallNow() - 1234.5;
    room->reconnect();
    const auto joins = waitSent("presence", occupant("crew"), 2);
    ASSERT_EQ(joins.size(), 2u);
    auto again = joins[1].child("x", platform::xmppns::kMuc)->child("history");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->attribute("seconds"), "1234");
    selfPresence("crew");
    EXPECT_EQ(events->events, (Events{"join", "leave", "join"}));

    // Destroying the room through its handle: the room's result reports it.
    ASSERT_TRUE(room->xmppRoom());
    room->xmppRoom()->destroyRoom();
    std::vector<XmlElement> destroy;
    runUntil([&] {
        destroy.clear();
        for (auto& iq : sentTo("iq", address("crew")))
            if (auto q = iq.child("query", platform::xmppns::kMucOwner); q && q->child("destroy")) destroy.push_back(iq);
        return !destroy.empty();
    });
    ASSERT_EQ(destroy.size(), 1u);
    EXPECT_EQ(destroy[0].type(), "set");
    raw("<iq type='result' id='" + destroy[0].id() + "' from='" + address("crew") + "'/>");
    EXPECT_FALSE(room->isConnected);
    EXPECT_EQ(events->events, (Events{"join", "leave", "join", "destroy"}));
}
