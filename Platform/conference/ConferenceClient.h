#pragma once

#include "CaptureSession.h"
#include "HttpHandlers.h"
#include "Image.h"
#include "RunLoop.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Who joins and how: the room, what the others see of the user, what starts
// muted, and the user's credential (the user id and the API login token,
// which the conference server checks).
struct ConferenceJoinOptions {
    std::string room;
    std::string displayName;
    std::string email;
    std::string avatarUrl;
    bool audioMuted = false;
    bool videoMuted = false;
    std::string userId;
    std::string token;
};

// One participant as the view shows it: the user's own (isLocal) or another.
struct ConferenceParticipant {
    std::string id; // the server's participant id; empty for the user's own before the join
    std::string userId;
    std::string displayName;
    std::string avatarUrl;
    bool audioMuted = false;
    bool videoMuted = false;
    bool isLocal = false;
    // The latest picture (null before the first, or while video is muted).
    ImageRef picture;
};

// The conference component's client: joins a room on the component's
// default server (ConferenceComponent::defaultConferenceOptions()), sends
// the camera's frames as small JPEG pictures (at most kPicturesPerSecond,
// paced by the main run loop's clock) and the microphone's samples as 16 kHz
// mono PCM in kAudioChunkSeconds chunks (while the app may record:
// AudioSession's permission, which the app asks for before it joins), and reads the server's event stream
// (the others' joins, departures, mutes, pictures and sound). What the
// others say is mixed into AudioOutput, one source per participant.
//
// A stream that ends, fails or brings no byte for kStreamTimeoutSeconds of
// the run loop's clock ends the conference (terminated). Every event goes to
// the delegate on the main run loop, never inside a call of this class.
// Main thread only.
class ConferenceClient : public std::enable_shared_from_this<ConferenceClient> {
public:
    static constexpr double kStreamTimeoutSeconds = 15;
    static constexpr double kPicturesPerSecond = 5;
    static constexpr int kPictureWidth = 240;
    static constexpr int kPictureHeight = 180;
    static constexpr double kPictureQuality = 0.7;
    static constexpr int kAudioSampleRate = 16000;
    static constexpr double kAudioChunkSeconds = 0.1;
    // How far ahead of the output's now a participant's first sound is
    // queued, so that the next chunk arrives before this one has played.
    static constexpr double kAudioLeadSeconds = 0.2;

    struct Delegate {
        std::function<void()> conferenceWillJoin;
        std::function<void()> conferenceJoined;
        // The join was refused or could not be sent.
        std::function<void(const std::string& error)> conferenceFailed;
        // The user left (leave()); terminated follows.
        std::function<void()> conferenceLeft;
        // The conference is over for the user: left, ended by the server,
        // or its stream lost ("left", "ended", "lost").
        std::function<void(const std::string& reason)> conferenceTerminated;
        // No conference server is configured.
        std::function<void(const std::string& error)> loadConfigError;
    };

    enum class State { Idle, Joining, Joined, Terminated };

    static std::shared_ptr<ConferenceClient> create();
    ~ConferenceClient();
    ConferenceClient(const ConferenceClient&) = delete;
    ConferenceClient& operator=(const ConferenceClient&) = delete;

    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    // Joins once; a second join while one runs does nothing.
    void join(ConferenceJoinOptions options);
    // Leaves: conferenceLeft, then conferenceTerminated. Before the join
    // went through, or after a failure, just terminated.
    void leave();
    void setAudioMuted(bool muted);
    void setVideoMuted(bool muted);

    State state() const { return state_; }
    const std::string& room() const { return options_.room; }
    // The user's own first, then the others in the order they came.
    const std::vector<ConferenceParticipant>& participants() const { return participants_; }
    const ConferenceParticipant& localParticipant() const { return participants_.front(); }

    // `observer` runs after each change of participants() while the
    // returned token lives.
    std::shared_ptr<void> observeChanges(std::function<void()> observer);

private:
    class RemoteSound;
    ConferenceClient();

    std::string serviceUrl(const std::string& path) const;
    void report(std::function<void(Delegate&)> call);
    void joinReplied(const HttpResponse& response);
    void openEvents();
    void take();
    void handle(const std::string& event, const nlohmann::json& data);
    void armSilence();
    void terminate(const std::string& reason);
    void stopMedia();
    void startCamera();
    void sendPicture(const VideoFrame& frame);
    void sendAudioChunk();
    void sendMute();
    void changed();
    ConferenceParticipant* find(const std::string& id);
    void addParticipant(const nlohmann::json& info);
    void removeParticipant(const std::string& id);

    Delegate delegate_;
    ConferenceJoinOptions options_;
    State state_ = State::Idle;
    std::string server_;
    std::string participantId_;
    std::string key_;
    std::vector<ConferenceParticipant> participants_;
    std::map<std::string, std::unique_ptr<RemoteSound>> sounds_;

    HttpRequestId stream_ = 0;
    std::string pending_;
    std::string event_;
    std::string data_;
    TimerToken silence_;

    std::shared_ptr<CaptureSession> camera_;
    double lastPictureAt_ = -1e9;
    bool pictureInFlight_ = false;
    std::vector<int16_t> microphone_;
    size_t microphoneAt_ = 0;
    TimerToken audioTimer_;
    bool microphoneRefusalLogged_ = false;

    std::vector<std::weak_ptr<std::function<void()>>> observers_;
};

} // namespace platform
