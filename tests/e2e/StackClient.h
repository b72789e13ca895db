#pragma once

// One user of an end-to-end test, as the app would be: the process's own
// shared objects (ZPServer over HTTP, ZPXMPP with its per-user SQLite file)
// driven the way the app's screens will drive them. The test process is
// one user; the second user runs this same code in a process of its own
// (zpchat-e2e-client), since the session is one per process.
//
// Everything runs on the main run loop, whose clock is a manual clock that
// moves on by `step` seconds at each round of a wait on real sockets (a
// round lasts at most 50 ms of real time): the session's timers (the
// batched acknowledgement, resends) pass faster than real time, and no
// test sleeps.

#include "ZPServerResult.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;
class ZPServer;

namespace platform {
class ManualClock;
}

class StackClient {
public:
    // One API request's outcome: "success", "failed" (the reply, with its
    // "resultCode"), "error" (transport) or "none" (no answer in time).
    struct Result {
        std::string kind = "none";
        nlohmann::json dict;
        nlohmann::json array;
        std::string error;
        int64_t code() const;
        bool ok() const { return kind == "success"; }
    };

    // The real-time bound of a wait for what must happen: it ends as soon
    // as that happens, so it only has to outlast a loaded machine.
    static constexpr double kPatienceSeconds = 30.0;

    StackClient(std::shared_ptr<platform::ManualClock> clock, double step = 0.2);

    // Pumps the main loop (real time) until `done` holds.
    bool runUntil(const std::function<bool()>& done, double seconds = kPatienceSeconds);
    void settle(double seconds);

    // One request through ZPServer, started by `start` with the caller to
    // answer; waits for its one result.
    Result request(const std::function<void(ZPServer&, const std::weak_ptr<ZPServerResult>&)>& start,
                   double seconds = kPatienceSeconds);

    // The configuration from the stack's configuration address, applied
    // as the login screen applies it.
    Result fetchConfig(const std::string& configUrl);
    // Registration by phone number and password (as typed), as the
    // registration screen sends it; signed out.
    Result signUp(const std::string& phone, const std::string& password, const std::string& nickname);
    // Login by phone number; a success is taken as the login screen takes
    // it (ZPServer::doLoginOK).
    Result signIn(const std::string& phone, const std::string& password);
    // A friend request, or the answer to one (fromAddType 0).
    Result addFriend(const std::string& userId, int fromAddType);

    // The device placed at that position by the location stand-in and
    // located as the login screen locates (the platform geocoder at
    // `geocoderBaseUrl`, the stack's): the API client's position is then
    // the place found, which the face-to-face queries send. False when no
    // place was found in time.
    bool locate(double latitude, double longitude, const std::string& geocoderBaseUrl,
                double seconds = kPatienceSeconds);

    // ZPXMPP login; waits until the session is online.
    bool loginXmpp(double seconds = kPatienceSeconds);

    // A text of mine to a user, or to a group room (its JID as `to`, with
    // `toRoom`), stored in its conversation and handed to the session, as
    // the chat screen does; `mentions` (the mentioned members' ids, space
    // separated) as the message's objectId when given.
    std::shared_ptr<QV_ZPMessageObject> sendText(const std::string& to, const std::string& text,
                                                 bool toRoom = false, const std::string& mentions = {});

    // The group room of that JID: created on the XMPP server (`create`) or
    // joined, stored as the room's contact row; waits until the session is
    // in it.
    bool enterRoom(const std::string& roomJid, const std::string& title, bool create,
                   double seconds = kPatienceSeconds);

    // A column of a message row in a user's database file (the signed-in
    // user's of this process unless `dbFile` names another), read on a
    // connection of its own; nullopt when there is no such row.
    static std::optional<nlohmann::json> storedValue(const std::string& dbFile, const std::string& peer,
                                                     const std::string& messageId, const std::string& column);
    // The signed-in user's database file.
    static std::string myDbFile();
    static std::string myUserId();

    std::shared_ptr<platform::ManualClock> clock() const { return clock_; }

private:
    std::shared_ptr<platform::ManualClock> clock_;
    double step_;
};
