#pragma once

#include "DevServer.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class Service;

// The stack's conference service: rooms of participants who see and hear
// each other, on a loopback port of its own (Options::conferencePort) with
// an HTTP server of its own. The configuration reply names it as
// "jitsiServer".
//
//  - POST conference/join (form: userId, token, room, displayName, email,
//    avatar, audioMuted, videoMuted): {"participant", "key", "room",
//    "participants": [the others]}. The token must be the user's valid API
//    login token (401); the room's name decides who is admitted (403):
//      * a user id of the stack: that user, and whoever an admitted user
//        invited into that room in the last kInvitationMinutes (a chat
//        message of the archive feed: 100 or 110 invite the receiver into
//        the sender's room, 115 or 120 into the room in "objectId");
//      * a group's room JID: its members;
//      * any other name (a meeting link): any signed-in user.
//    A join whose invitation has not come through the feed yet waits up
//    to kInvitationWaitSeconds for it.
//  - GET conference/events?participant=&key=: a server-sent event stream,
//    "joined" first and "terminated" last; between them participantJoined,
//    participantLeft, muted, picture and audio (the others' media), and a
//    comment line when nothing happened for kHeartbeatSeconds. A second
//    stream of a participant replaces the first; a participant with no open
//    stream for kGoneSeconds is removed.
//  - POST conference/media?participant=&key=&kind=picture|audio (the raw
//    JPEG or 16 kHz mono 16-bit PCM): relayed to the others' streams.
//  - POST conference/mute and conference/leave (form: participant, key).
//  - POST internal/conference/end (header X-Zin-Feed-Secret: the stack's
//    secret; form: room): every participant of the room is terminated.
//
// Every time-out reads the server's clock (Options::clock), looked at
// every fraction of a second; a stream waits on the service's own lock,
// never on the API server's. Lock order: the API server's lock, then this
// service's.
class ConferenceService {
public:
    static constexpr int kInvitationWaitSeconds = 5;
    static constexpr int kInvitationMinutes = 10;
    static constexpr int kHeartbeatSeconds = 5;
    static constexpr int kGoneSeconds = 10;
    static constexpr std::size_t kMaxPictureBytes = 256 * 1024;
    static constexpr std::size_t kMaxAudioBytes = 64 * 1024;
    static constexpr int kAudioRate = 16000;
    // What a stream may hold unwritten; pictures and audio beyond it are
    // dropped for that stream (a reader that does not keep up).
    static constexpr std::size_t kMaxBacklogBytes = 8u * 1024 * 1024;

    static constexpr const char* kJoinPath = "conference/join";
    static constexpr const char* kEventsPath = "conference/events";
    static constexpr const char* kMediaPath = "conference/media";
    static constexpr const char* kMutePath = "conference/mute";
    static constexpr const char* kLeavePath = "conference/leave";
    static constexpr const char* kEndPath = "internal/conference/end";

    explicit ConferenceService(Service& service);
    ~ConferenceService();
    ConferenceService(const ConferenceService&) = delete;
    ConferenceService& operator=(const ConferenceService&) = delete;

    // Listens on host:port (0: any free port). Throws std::runtime_error
    // when the port cannot be bound.
    void start(const std::string& host, int port);
    // Ends every stream, then stops listening.
    void stop();
    int port() const { return port_; }

    // A chat message the archive stored: invitations are noted. Called
    // with the API server's lock held (it reads the database).
    void noteChatMessage(const ChatRecord& record, const nlohmann::json& body);
    // Terminates every participant of the room ("ended"); how many.
    int end(const std::string& room);
    // Joins now waiting for their invitation.
    int joinsWaiting() const;

    struct Participant;
    struct Stream;

private:
    enum class RoomKind { User, Group, Open };

    void serveJoin(const httplib::Request& req, httplib::Response& res);
    void serveEvents(const httplib::Request& req, httplib::Response& res);
    void serveMedia(const httplib::Request& req, httplib::Response& res);
    void serveMute(const httplib::Request& req, httplib::Response& res);
    void serveLeave(const httplib::Request& req, httplib::Response& res);
    void serveEnd(const httplib::Request& req, httplib::Response& res);

    // With the API server's lock held: the room's kind, and whether the
    // user is its owner or member (User, Group) or signed in (Open).
    std::pair<RoomKind, bool> admissionOf(const std::string& room, int64_t userId) const;
    // With this service's lock held.
    bool invited(const std::string& room, int64_t userId, double now) const;
    std::shared_ptr<Participant> participantFor(const httplib::Request& req, httplib::Response& res);
    void sendToOthers(const Participant& from, const std::shared_ptr<const std::string>& event, bool media);
    void terminate(Participant& participant, const char* reason);
    void remove(const std::string& participantId);
    void detach(Participant& participant, const std::shared_ptr<Stream>& stream);
    void sweep();

    Service& service_;
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    std::atomic<bool> listenerDone_{false};
    std::thread sweeper_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closing_ = false;
    int joinsWaiting_ = 0;
    std::map<std::string, std::shared_ptr<Participant>> participants_;
    std::map<std::string, std::set<std::string>> rooms_;
    // (room, invited user) -> when the invitation came.
    std::map<std::pair<std::string, int64_t>, double> invitations_;
};

// Asks the conference service of a running stack (options.host and
// options.conferencePort, with options.archiveFeedSecret) to end the room
// (`end-conference`); false with the reason in *error.
bool endConferenceOf(const Options& options, const std::string& room, int* ended, std::string* error);

} // namespace devserver
