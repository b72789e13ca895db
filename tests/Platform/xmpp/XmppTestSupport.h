#pragma once

#include "ProsodyServer.h"
#include "TestPatience.h"
#include "XmppStream.h"

#include <string>

// The bounds of the waits for a login and for a reply: each ends as soon
// as its answer comes.
inline constexpr double kLoginTimeout = kPatienceSeconds;
inline constexpr double kReplyTimeout = kPatienceSeconds;

// A test server with the users alice and bob.
inline ProsodyServer::Options withUsers(const std::string& domain = "localhost") {
    ProsodyServer::Options options;
    options.domain = domain;
    options.users = {{"alice", "alice-secret"}, {"bob", "bob-secret"}};
    return options;
}

// The stream settings of a user of the test server. Users of these tests
// have the password "<user>-secret" unless another is given.
inline platform::XmppStream::Config configFor(const ProsodyServer& server, const std::string& user,
                                              const std::string& password = {},
                                              const std::string& resource = "phone") {
    platform::XmppStream::Config c;
    c.host = server.host();
    c.port = server.port();
    c.domain = server.domain();
    c.jid = server.jid(user) + "/" + resource;
    c.password = password.empty() ? user + "-secret" : password;
    c.caFile = server.caFile();
    c.connectTimeout = kPatienceSeconds;
    return c;
}
