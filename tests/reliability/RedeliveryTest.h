#pragma once

// Fixture of the reliability tests that receive from a real Prosody with the
// acknowledgement and redelivery modules: the server keeps every message
// the user has not acknowledged and sends it again on the next login.

#include "../xmppSession/SessionTestSupport.h"

#include "QV_ZPMessageObject.h"
#include "XMPPMessage+XEP_0184.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// The body of a text from the peer (10060) to the signed-in user (10050).
inline std::string peerText(const std::string& content, std::int64_t timeSend = 1700000000) {
    return nlohmann::json{{"type", 1}, {"fromUserId", "10060"}, {"toUserId", "10050"}, {"content", content},
                          {"timeSend", timeSend}}
        .dump();
}

class RedeliveryTest : public SessionTest {
protected:
    using Msg = QV_ZPMessageObject;

    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.modules.push_back("zin_redeliver");
        options.logLevel = "info";
    }

    // Drops every connection of the signed-in user at the server, as a
    // failing network would.
    void dropMyConnection(SessionPeer& via) {
        auto m = platform::XmlElement::message("normal", prosody().domain(), platform::xmppstanza::newId());
        m.addChild("drop", "urn:zin:test:fault").setAttribute("user", kMe);
        via.send(m);
    }

    // Whether the server has confirmed to the sender that the user has it
    // (it does so once the user acknowledged it).
    static bool receipted(const SessionPeer& sender, const std::string& id) {
        return std::any_of(sender.messages.begin(), sender.messages.end(), [&](const platform::XmlElement& s) {
            return hasReceiptResponse(s) && receiptResponseID(s) == id;
        });
    }
    // Whether the server recorded the user's acknowledgement of that id.
    bool acknowledged(const std::string& id) {
        for (const auto& batch : prosody().ackBatches())
            if (batch.jid == prosody().jid(kMe) && std::count(batch.ids.begin(), batch.ids.end(), id)) return true;
        return false;
    }
    // The API server's friend list: `count` friends with ids from `first`
    // up, paged by the asked size.
    void serveFriendList(int count, int first) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"userId", kMe}, {"toUserId", std::to_string(first + i)},
                            {"toNickname", "Friend " + std::to_string(i)}, {"status", 2}, {"toUserType", 0}});
        http.on("POST", "/friends/attention/list", [list](const RecordedRequest& request, TestReply& reply) {
            const size_t page = std::stoul("0" + request.queryValue("pageIndex"));
            const size_t size = std::stoul("0" + request.queryValue("pageSize"));
            nlohmann::json data = nlohmann::json::array();
            for (size_t i = page * size; i < std::min(list.size(), page * size + size); ++i) data.push_back(list[i]);
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
        });
    }

    // Gathers the ids the server has confirmed to a sender, as they come.
    struct Receipts {
        std::set<std::string> ids;
        std::size_t seen = 0;
        std::size_t gather(const SessionPeer& sender) {
            for (; seen < sender.messages.size(); ++seen) {
                const auto& s = sender.messages[seen];
                if (!hasReceiptResponse(s)) continue;
                if (auto id = receiptResponseID(s)) ids.insert(*id);
            }
            return ids.size();
        }
    };

    // The loop for `seconds` of the manual clock, `step` seconds a round.
    void pass(double seconds, double step = 0.25) {
        const double until = clock->monotonicNow() + seconds;
        runUntil([&] { return clock->monotonicNow() >= until; }, 30, step);
    }
    // For suites that fetch a friend list page by page: the API server
    // answers each page at once.
    static void answerPagesAtOnce() { HttpTestServer::setReplyWithoutDelay(true); }
    static void answerAtTheUsualPace() { HttpTestServer::setReplyWithoutDelay(false); }
};
