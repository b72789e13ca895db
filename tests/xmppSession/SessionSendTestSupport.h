#pragma once

// Fixture of the sending and multi-device tests: the session fixture with
// the server's receipt module (mod_zin_receipts, silenced per test with a
// flag file), the signed-in user's device rows, and small readers of what
// the raw clients received and what the user's database holds.

#include "SessionTestSupport.h"

#include "Database.h"
#include "AppPaths.h"
#include "QV_ZPMessageObject.h"
#include "XMPPMessage+XEP_0184.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fstream>

class SessionSendTest : public SessionTest {
protected:
    using Msg = QV_ZPMessageObject;

    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.modules.push_back("zin_receipts");
        options.mucModules.push_back("zin_receipts");
        // New rooms take messages at once (no configuration step).
        options.extraConfig.push_back("muc_room_locking = false");
    }

    // While silenced the server answers no message with a receipt.
    void silenceReceipts(bool silent) {
        const std::string flag = prosody().dataFolder() + "/zin_receipts.off";
        if (silent)
            std::ofstream(flag) << "off\n";
        else
            std::remove(flag.c_str());
    }

    // A text of mine to `to`, stored in its conversation as the chat screen
    // does before it sends.
    std::shared_ptr<Msg> storedText(const std::string& to, const std::string& content) {
        auto m = newText(to, content);
        EXPECT_TRUE(m->insert());
        return m;
    }
    static std::shared_ptr<Msg> newText(const std::string& to, const std::string& content) {
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeText;
        m->fromUserId = kMe;
        m->fromUserName = "Me";
        m->toUserId = to;
        m->content = content;
        m->isSend = 0;
        m->isRead = 0;
        m->setTimeSend(platform::wallNow());
        m->setMsgId();
        return m;
    }

    // The record in a received stanza's body.
    static std::shared_ptr<Msg> bodyOf(const platform::XmlElement& stanza) {
        auto m = std::make_shared<Msg>();
        EXPECT_TRUE(m->fromBodyText(stanza.body())) << stanza.toString();
        return m;
    }
    // The message stanzas a client got with that id (receipts aside).
    static std::vector<platform::XmlElement> withId(const SessionPeer& peer, const std::string& id) {
        std::vector<platform::XmlElement> found;
        for (const auto& s : peer.messages)
            if (s.id() == id && !hasReceiptResponse(s)) found.push_back(s);
        return found;
    }
    // The messages a client got whose body has that type.
    static std::vector<platform::XmlElement> ofType(const SessionPeer& peer, int type) {
        std::vector<platform::XmlElement> found;
        for (const auto& s : peer.messages) {
            Msg m;
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == type) found.push_back(s);
        }
        return found;
    }
    // Waits (real time) until the client has `n` stanzas with that id.
    bool waitForCopies(SessionPeer& peer, const std::string& id, std::size_t n) {
        return runUntil([&] { return withId(peer, id).size() >= n; });
    }

    // A column of a message row in the signed-in user's database file, read
    // on a connection of its own.
    platform::SqlValue stored(const std::string& peer, const std::string& id, const std::string& column) {
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + std::string(kMe) + ".db",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return platform::SqlValue("<no database>");
        auto db = opened.database;
        auto rs = db->executeQuery("SELECT " + platform::Database::quoteIdentifier(column) + " FROM " +
                                       Msg::quotedMsgTableName(peer) + " WHERE messageId=?",
                                   id);
        return rs.next() ? rs.valueForColumn(0) : platform::SqlValue("<no row>");
    }

    // A stored number (a time) as a double; NaN for anything else.
    static double number(const platform::SqlValue& v) {
        if (v.isReal()) return std::get<2>(v);
        if (v.isInteger()) return static_cast<double>(std::get<1>(v));
        return std::nan("");
    }
    // The stanzas with that id a client got from one of my own clients.
    std::vector<platform::XmlElement> fromMyClients(const SessionPeer& peer, const std::string& id) {
        std::vector<platform::XmlElement> found;
        for (const auto& s : withId(peer, id))
            if (platform::xmppstanza::bareJid(s.from()) == prosody().jid(kMe)) found.push_back(s);
        return found;
    }

    // The receipt a client answers a received stanza with.
    static void answer(SessionPeer& peer, const platform::XmlElement& stanza) {
        peer.send(generateReceiptResponse(stanza));
    }

    // A raw client online with available presence: messages to its bare JID
    // reach it (without presence the server keeps them offline).
    std::unique_ptr<SessionPeer> connectOnline(const std::string& user, const std::string& resource) {
        auto client = connectPeer(user, resource);
        client->send(platform::XmlElement::presence());
        EXPECT_TRUE(client->sync()) << client->jid() << ": the server did not take the presence";
        return client;
    }
    // Another client of the signed-in user.
    std::unique_ptr<SessionPeer> connectDevice(const std::string& resource) { return connectOnline(kMe, resource); }
    // A text of another user to me (its body), with a new id.
    static std::shared_ptr<Msg> textFrom(const std::string& from, const std::string& content) {
        auto m = std::make_shared<Msg>();
        m->setMsgId();
        m->type = Msg::kTypeText;
        m->content = content;
        m->fromUserId = from;
        m->toUserId = kMe;
        m->setTimeSend(platform::wallNow());
        return m;
    }

    // Logs the session out and waits until its stream is closed.
    bool logoutAndWait() {
        session().logout();
        return runUntil([&] { return session().stream()->state() == platform::XmppStream::State::Disconnected; });
    }

    // The pc answers every device announcement of the session it has not
    // answered yet.
    void pcAnswers(SessionPeer& pc) {
        for (const auto& a : ofType(pc, Msg::kTypeDeviceOnline)) {
            if (std::find(answered.begin(), answered.end(), a.id()) != answered.end()) continue;
            answered.push_back(a.id());
            answer(pc, a);
        }
    }
    std::vector<std::string> answered;

    // The device rows stored, the pc client online, the session logged in
    // and knowing the pc online (the pc answered its announcement).
    std::unique_ptr<SessionPeer> pcKnownOnline() {
        storeDeviceRows();
        auto pc = connectDevice("pc");
        EXPECT_TRUE(loginAndWait());
        EXPECT_TRUE(runUntil([&] { return !ofType(*pc, Msg::kTypeDeviceOnline).empty(); }));
        pcAnswers(*pc);
        EXPECT_TRUE(runUntil([&] { return onlineColumn("pc") == 1; }));
        return pc;
    }

    // The signed-in user's device rows ("<me>_android", "<me>_pc", ...).
    static void storeDeviceRows() { QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend(); }
    static std::shared_ptr<ZPDevice> deviceRow(const std::string& kind) {
        auto rows = ZPDevice::sharedInstance()->fetchAllDeviceFromLocal();
        if (!rows) return nullptr;
        for (const auto& d : *rows)
            if (d->userId == std::string(kMe) + "_" + kind) return d;
        return nullptr;
    }
    static int64_t onlineColumn(const std::string& kind) {
        auto d = deviceRow(kind);
        return d ? ZPInteger(d->isOnLine) : -1;
    }
};
