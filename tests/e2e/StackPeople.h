#pragma once

// The other people of a screen test against the local stack: accounts made
// on the stack as friends of the app's user, and raw XMPP clients of stack
// accounts that keep the chat bodies reaching them.

#include "LocalStack.h"
#include "StackClient.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A stack account: its phone number, password as typed and user id.
struct StackPerson {
    std::string phone;
    std::string password;
    std::string id;
};

// A new phone account on the stack, a friend of `friendOf`, with the
// password "<name>-pw".
inline StackPerson makeStackFriend(LocalStack& stack, const std::string& phone, const std::string& name,
                                   int64_t friendOf) {
    devserver::NewUser person;
    person.phone = phone;
    person.nickname = name;
    person.friendOf = friendOf;
    std::string error;
    const auto id = devserver::createUser(stack.api().options(), person, name + "-pw", &error);
    EXPECT_TRUE(id) << error;
    return {phone, name + "-pw", id ? std::to_string(*id) : ""};
}

// A raw XMPP stream of a stack account, connecting (reconnects off).
inline std::unique_ptr<platform::XmppStream> makeStackRawStream(LocalStack& stack, const std::string& userId,
                                                               const std::string& xmppPassword) {
    platform::XmppStream::Config c;
    c.host = stack.xmpp().host();
    c.port = stack.xmpp().port();
    c.domain = stack.xmpp().domain();
    c.jid = stack.xmpp().jid(userId) + "/phone";
    c.password = xmppPassword;
    c.caFile = stack.caFile();
    c.connectTimeout = 20.0;
    c.reconnectDelays = {};
    return std::make_unique<platform::XmppStream>(std::move(c));
}

// A stack account online on a raw stream, keeping the bodies that reach it.
struct StackRawClient {
    std::unique_ptr<platform::XmppStream> stream;
    std::vector<nlohmann::json> bodies;

    std::vector<nlohmann::json> ofType(int type) const {
        std::vector<nlohmann::json> found;
        for (const auto& body : bodies)
            if (body.is_object() && body.value("type", 0) == type) found.push_back(body);
        return found;
    }

    // Connects the user (waiting on `client`'s loop), collects what arrives
    // and says it is available.
    static std::unique_ptr<StackRawClient> connect(LocalStack& stack, StackClient& client,
                                                   const LocalStack::SignedInUser& user) {
        auto raw = std::make_unique<StackRawClient>();
        raw->stream = makeStackRawStream(stack, std::to_string(user.userId), user.xmppPassword);
        StackRawClient* self = raw.get();
        raw->stream->onMessage = [self](const platform::XmlElement& e) {
            if (!e.body().empty()) self->bodies.push_back(nlohmann::json::parse(e.body(), nullptr, false));
        };
        raw->stream->connect();
        EXPECT_TRUE(client.runUntil([&] { return self->stream->isConnected(); })) << user.userId << " not online";
        raw->stream->send(platform::XmlElement::presence());
        return raw;
    }
};
