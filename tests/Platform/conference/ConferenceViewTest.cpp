// The conference client and view against a loopback conference server
// scripted per test: the join, the event stream and what it shows, the
// controls, the pictures and sound sent on the manual clock, the others'
// sound mixed into SDL's disk audio, the stream's time-out.

#include "ConferenceTestSupport.h"
#include "HttpTestServer.h"
#include "MediaAudioTestSupport.h"
#include "PixelProbe.h"
#include "UiTest.h"

#include "AudioOutput.h"
#include "AudioSession.h"
#include "Base64.h"
#include "CaptureDevices.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "HttpClient.h"
#include "Microphone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using platform::Color;
using platform::ConferenceClient;
using platform::ConferenceView;

// The scripted join reply gives the client this id, and the tests look for it again in its later
// requests. It also marks the user's own tile, so no other scripted participant may use it.
constexpr const char* kOwnId = "p-ann";
// Handed out by the join reply beside the id. The event stream, media, mute and leave requests are
// each checked for both values, which shows that the client took them from the reply.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// One server-sent event. The blank line at the end is what completes it, and dump() without an
// indent escapes line breaks inside strings, so the JSON always fits the single data line. Results
// can be joined with + to deliver several events in one chunk.
std::string sse(const std::string& event, const json& data) { return "event: " + event + "\ndata: " + data.dump() + "\n\n"; }

// One participant as the join reply and the events describe them. The mute flags are the numbers 0
// and 1, not JSON booleans. The user id is built from the participant id, so "p-bob" becomes
// "1000p-bob", and an empty avatar stands for a participant without an avatar address.
json participantInfo(const std::string& id, const std::string& name, const std::string& avatar, bool videoMuted = false) {
    return {{"participant", id}, {"userId", "1000" + id}, {"displayName", name},
            {"avatar", avatar},  {"audioMuted", 0},       {"videoMuted", videoMuted ? 1 : 0}};
}

// The JPEG is lossy even at 0.9, so colours read back from a tile have to be compared with a
// tolerance.
std::string pictureEvent(const std::string& id, const platform::ImageRef& picture) {
    return sse("picture", {{"participant", id}, {"jpeg", platform::base64Encode(picture->jpegData(0.9))}});
}

// Packs mono 16 kHz samples low byte first, whatever the byte order of the host. The cast to
// uint16_t comes before the shift so that a negative sample is not sign-extended: -2 is 0xfffe and
// goes out as fe, then ff. At this rate 1600 samples last a tenth of a second.
std::string audioEvent(const std::string& id, const std::vector<int16_t>& samples) {
    std::string pcm;
    for (const int16_t s : samples) {
        pcm.push_back(static_cast<char>(static_cast<uint16_t>(s) & 0xff));
        pcm.push_back(static_cast<char>(static_cast<uint16_t>(s) >> 8));
    }
    return sse("audio", {{"participant", id}, {"rate", 16000}, {"channels", 1}, {"pcm", platform::base64Encode(pcm)}});
}

// What the delegate heard, in order.
struct Heard {
    // Reasons for a termination are kept in the text, as in "terminated:left", while the messages
    // of failed and configError are dropped. The tests therefore don't depend on their wording.
    std::vector<std::string> events;
    // The callbacks capture this object's address, so it has to outlive the client and must not be
    // moved. Assigning {} to it between cases is fine, since that empties the list in place.
    platform::ConferenceClient::Delegate delegate() {
        return {[this] { events.push_back("willJoin"); },
                [this] { events.push_back("joined"); },
                [this](const std::string&) { events.push_back("failed"); },
                [this] { events.push_back("left"); },
                [this](const std::string& reason) { events.push_back("terminated:" + reason); },
                [this](const std::string&) { events.push_back("configError"); }};
    }
    // Compares the whole string, so a termination is found only together with its reason.
    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// Fixture around one view and a loopback server. A test first scripts the replies with serveJoin
// and serveEvents, then calls joinAnn, then pumps the run loop with waitFor or moves the clock
// with runClock. The HTTP client, audio output, microphone and capture devices are shared by the
// process, which is why they are reset both before and after each test.
class ConferenceViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        platform::HttpClient::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video,
                                                                  platform::CaptureAuthorization::Authorized);
        // The app asks for the microphone before it joins; given here.
        platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Audio,
                                                                  platform::CaptureAuthorization::Authorized);
        platform::AudioOutput::shared().resetForTesting();
        platform::Microphone::resetForTesting();
        // Nothing here writes a file of this name. Tests that need sound write microphone.wav and
        // point the microphone to it before they join.
        platform::Microphone::setSourcePath(folder.pathOf("no-microphone.wav"));
        // SDL reads these variables when its audio starts, so they are set before a test joins.
        // The disk driver writes the mixed output to a file instead of a sound device, and the
        // last argument replaces the path left by the test before.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        platform::ConferenceComponent::setDefaultServer(http.url("/"));
        // These three requests get the same empty reply in every test. Join and the event stream
        // have no default, because their content is what each test scripts.
        http.reply("POST", "/conference/media", TestReply::text("", 204));
        http.reply("POST", "/conference/mute", TestReply::text("", 204));
        http.reply("POST", "/conference/leave", TestReply::text("", 204));
        // Bob's avatar is the one picture served. Ann's options name an address with no reply set
        // for it, so her tile falls back to her initial.
        http.reply("GET", "/avatar/bob.png", avatarReply());
    }
    void TearDown() override {
        // The fixture lets go of the view before it resets the shared services the view works
        // with. The base class is torn down last, mirroring SetUp, where it comes first.
        view.reset();
        platform::HttpClient::shared().resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::Microphone::resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        UiTest::TearDown();
    }

    // PNG is lossless and the picture has a single colour, so a pixel in the middle of the avatar
    // can be checked against kAvatarColor. The bytes go in through the text helper, hence the
    // content type set afterwards.
    static TestReply avatarReply() {
        TestReply reply = TestReply::text(solidPicture(40, 40, kAvatarColor)->pngData());
        reply.contentType = "image/png";
        return reply;
    }

    // Scripts the join's outcome: 200 admits the client with its id, key and the others already
    // there, while any other status sends an error body without id or key. Call it before joinAnn.
    // Most tests leave `others` empty and name the participants in the joined event instead.
    void serveJoin(const json& others = json::array(), int status = 200) {
        const json reply = status == 200 ? json{{"participant", kOwnId}, {"key", kKey}, {"room", "10000001"},
                                                {"participants", others}}
                                         : json{{"error", "not admitted"}};
        http.reply("POST", "/conference/join", TestReply::json(reply.dump(), status));
    }
    // The event stream: `events` one chunk after the other, then held open
    // (or ended).
    void serveEvents(std::vector<std::string> events, bool holdOpen = true) {
        http.reply("GET", "/conference/events", TestReply::chunked(std::move(events), 0.01, holdOpen));
    }

    platform::ConferenceJoinOptions annOptions(bool videoMuted = false) const {
        platform::ConferenceJoinOptions o;
        o.room = "10000001";
        o.displayName = "Ann";
        o.email = "";
        o.avatarUrl = http.url("/avatar/ann.jpg");
        o.videoMuted = videoMuted;
        o.userId = "10000001";
        o.token = "ann-token";
        return o;
    }

    // The delegate is set before join, or willJoin and configError could be missed. Each call adds
    // a new view to the window, so a test that joins repeatedly has to dispose of the one before.
    void joinAnn(bool videoMuted = false) {
        view = add(std::make_shared<ConferenceView>(window->bounds()));
        view->client()->setDelegate(heard.delegate());
        view->join(annOptions(videoMuted));
    }

    // Runs the main run loop until the condition holds and returns false if that takes longer than
    // kPatienceSeconds. Network replies are handled in that loop, so a plain check right after a
    // request would come too early.
    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }
    bool waitForTiles(size_t n) {
        return waitFor([&] { return view->tiles().size() == n; });
    }
    // Moves the clock in small steps, letting each request sent finish
    // before the next step (only the event stream stays open).
    void runClock(double seconds, double step = 0.02) {
        // The small slack absorbs rounding in the sum. Ten steps of 0.1 add up to
        // 0.9999999999999999, which is still below 1.0 and would cause an eleventh step; against
        // 1.0 - 1e-9 the loop stops after ten.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            advance(step);
            // A failed assertion leaves this helper but not the calling test, which goes on with
            // the failure recorded. The limit is "at most one" because the stream may have ended,
            // leaving no request open.
            ASSERT_TRUE(waitFor([] { return platform::HttpClient::shared().activeCount() <= 1; }));
        }
    }
    // Lays out first, so that the snapshot and the frames a test asks for afterwards agree.
    platform::ImageRef render() {
        driver->layout();
        return window->snapshot();
    }

    // Both colours are dark in red (0x20 is about 0.13), so neither passes the tests' check for
    // bright label pixels, which wants red and green above 0.8.
    static inline const Color kAvatarColor = Color::fromRgb(0x20c060);
    static inline const Color kBobColor = Color::fromRgb(0x2060e0);

    HttpTestServer http;
    zpchat::testing::ScratchFolder folder{"conference"};
    Heard heard;
    std::shared_ptr<ConferenceView> view;
};

// Bob is named twice, in the join reply and in the joined event, yet three tiles are expected:
// Ann, Bob and Cat. A participant who is already known must not get a second tile.
TEST_F(ConferenceViewTest, AJoinSendsTheOptionsAndCredentialAndShowsATileForEveryParticipant) {
    serveJoin(json::array({participantInfo("p-bob", "Bob", "")}));
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array({participantInfo("p-bob", "Bob", "")})}}),
                 pictureEvent("p-bob", solidPicture(240, 180, kBobColor)),
                 sse("participantJoined", participantInfo("p-cat", "Cat", "", true))});
    joinAnn();
    // The size is tested first, so tileOf is asked for Bob only once the tiles exist. Waiting for
    // his picture as well covers the event that arrives in a chunk of its own.
    ASSERT_TRUE(waitFor([&] { return heard.has("joined") && view->tiles().size() == 3 && view->tileOf("p-bob")->showsPicture(); }));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"willJoin", "joined"}));

    const auto join = http.requestsTo("/conference/join").at(0);
    const TestFields expected = {{"userId", "10000001"}, {"token", "ann-token"}, {"room", "10000001"},
                                 {"displayName", "Ann"}, {"email", ""},         {"avatar", http.url("/avatar/ann.jpg")},
                                 {"audioMuted", "0"},    {"videoMuted", "0"}};
    // The whole form is compared, so an additional or missing field fails the test just as a wrong
    // value does.
    EXPECT_EQ(join.form, expected);
    const auto events = http.requestsTo("/conference/events").at(0);
    EXPECT_EQ(events.queryValue("participant"), kOwnId);
    EXPECT_EQ(events.queryValue("key"), kKey);

    // The user's own tile first, then in the order the others came.
    ASSERT_EQ(view->tiles()[0]->participantId(), kOwnId);
    EXPECT_EQ(view->tiles()[1]->participantId(), "p-bob");
    EXPECT_EQ(view->tiles()[2]->participantId(), "p-cat");
    // Bob's picture fills his tile; Cat (video muted) shows her initial and name.
    const PixelProbe probe(render());
    const auto bob = view->tileOf("p-bob");
    EXPECT_TRUE(PixelProbe::near(probe.at(bob->frameInWindow().center()), kBobColor, 0.08))
        << PixelProbe::describe(probe.at(bob->frameInWindow().center()));
    // His name stays readable over the picture.
    EXPECT_FALSE(bob->nameLabel()->isHidden());
    // Counts the light pixels of the lettering within the label's visible frame. Bob's blue has
    // too little red to be counted, so more than ten hits mean that text was drawn over the
    // picture.
    EXPECT_GT(probe.count(driver->visibleFrame(*bob->nameLabel()), [](Color c) { return c.red > 0.8 && c.green > 0.8; }), 10);
    const auto cat = view->tileOf("p-cat");
    EXPECT_FALSE(cat->showsPicture());
    EXPECT_FALSE(cat->initialLabel()->isHidden());
    EXPECT_EQ(cat->initialLabel()->text(), "C");
    EXPECT_EQ(cat->nameLabel()->text(), "Cat");
    EXPECT_FALSE(cat->nameLabel()->isHidden());
}

// Bob begins with a picture and then mutes his video, while Cat leaves. Her departure is the last
// event, so once the tile count has dropped from three to two the mute before it has been handled
// too.
TEST_F(ConferenceViewTest, ParticipantsWhoLeaveOrMuteTheirVideoChangeTheirTiles) {
    serveJoin();
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array({participantInfo("p-bob", "Bob", http.url("/avatar/bob.png")), participantInfo("p-cat", "Cat", "")})}}),
                 pictureEvent("p-bob", solidPicture(240, 180, kBobColor)),
                 sse("muted", {{"participant", "p-bob"}, {"audioMuted", 0}, {"videoMuted", 1}}),
                 sse("participantLeft", {{"participant", "p-cat"}})});
    joinAnn();
    ASSERT_TRUE(waitFor([&] { return view->tiles().size() == 2 && heard.has("joined"); }));
    const auto bob = view->tileOf("p-bob");
    ASSERT_TRUE(bob);
    EXPECT_FALSE(view->tileOf("p-cat"));
    // Video muted: the avatar (fetched from its address) and the name.
    ASSERT_TRUE(waitFor([&] { return !bob->showsPicture() && bob->initialLabel()->isHidden(); }));
    const PixelProbe probe(render());
    // The avatar's frame is relative to its tile, while the probe reads the window's snapshot, so
    // it is converted first.
    const platform::Rect circle = bob->convertRectTo(bob->avatarFrame(), nullptr);
    EXPECT_TRUE(PixelProbe::near(probe.at(circle.center()), kAvatarColor, 0.06)) << PixelProbe::describe(probe.at(circle.center()));
    EXPECT_EQ(bob->nameLabel()->text(), "Bob");
    EXPECT_FALSE(bob->nameLabel()->isHidden());
    EXPECT_GT(probe.count(driver->visibleFrame(*bob->nameLabel()), [](Color c) { return c.red > 0.8 && c.green > 0.8; }), 10);
}

// Events that make no sense are skipped, and those after them still count.
TEST_F(ConferenceViewTest, MalformedEventsAreSkipped) {
    serveJoin();
    // The broken events cover a body that is not JSON, values of the wrong type, bad base64, valid
    // base64 that holds no JPEG, a missing or unknown participant, and a departure of the user's
    // own. In the two-channel case, four base64 characters carry three bytes, less than one 4-byte
    // stereo frame. Cat's valid event comes last, as the marker that the others have been passed.
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array({participantInfo("p-bob", "Bob", "")})}}) +
                 "event: picture\ndata: not json\n\n" +
                 sse("picture", {{"participant", "p-bob"}, {"jpeg", 42}}) +
                 sse("picture", {{"participant", "p-bob"}, {"jpeg", "%%%not base64"}}) +
                 sse("picture", {{"participant", "p-bob"}, {"jpeg", platform::base64Encode("GIF89a")}}) +
                 sse("audio", {{"participant", "p-bob"}, {"rate", "fast"}, {"channels", 1}, {"pcm", "AAAA"}}) +
                 sse("audio", {{"participant", "p-bob"}, {"rate", 16000}, {"channels", 2}, {"pcm", "AAAA"}}) +
                 sse("participantJoined", {{"displayName", "Nobody"}}) +
                 sse("muted", {{"participant", "p-unknown"}, {"videoMuted", 1}}) +
                 sse("participantLeft", {{"participant", kOwnId}}) +
                 sse("participantJoined", participantInfo("p-cat", "Cat", ""))});
    joinAnn(true);
    // Ann, Bob and Cat make three. "Nobody" has no participant id and adds no tile, and the
    // departure that names Ann's own id does not remove hers.
    ASSERT_TRUE(waitFor([&] { return view->tiles().size() == 3; }));
    EXPECT_EQ(view->tiles()[0]->participantId(), kOwnId);
    EXPECT_FALSE(view->tileOf("p-bob")->showsPicture());
    EXPECT_TRUE(view->tileOf("p-cat"));
    EXPECT_EQ(view->client()->state(), ConferenceClient::State::Joined);
}

// The outcomes of a join that does not go through.
TEST_F(ConferenceViewTest, AJoinWithoutAServerOrRefusedReportsItAndHangUpStillTerminates) {
    struct Case {
        const char* name;
        bool server;
        int status;
        // The exact events expected before the hang-up. Without a server the join stops at
        // configError, before willJoin; a refusal comes after it.
        std::vector<std::string> before;
    };
    const Case cases[] = {
        {"no server configured", false, 200, {"configError"}},
        {"join refused", true, 403, {"willJoin", "failed"}},
    };
    for (const Case& c : cases) {
        heard = {};
        if (!c.server) platform::ConferenceComponent::setDefaultServer("");
        serveJoin(json::array(), c.status);
        joinAnn();
        ASSERT_TRUE(waitFor([&] { return heard.events.size() == c.before.size(); })) << c.name;
        // The wait ends as soon as the expected number of events is there. Settling gives a
        // surplus one the chance to arrive, so that the comparison below can catch it.
        driver->settle();
        EXPECT_EQ(heard.events, c.before) << c.name;
        EXPECT_EQ(view->tiles().size(), 1u) << c.name;
        ASSERT_TRUE(driver->tap(view->hangUpButton())) << c.name;
        ASSERT_TRUE(waitFor([&] { return heard.has("terminated:left"); })) << c.name;
        // The client was not admitted in either case, so there is no participant to sign off.
        // Hanging up has to end the conference locally without a leave request.
        EXPECT_TRUE(http.requestsTo("/conference/leave").empty()) << c.name;
        // Takes this case's view out of the window so that the next one is not laid over it, then
        // puts back the server address that the first case cleared.
        view->removeFromSuperview();
        platform::ConferenceComponent::setDefaultServer(http.url("/"));
    }
}

TEST_F(ConferenceViewTest, TheTogglesMuteAndHangUpLeavesThenTerminates) {
    serveJoin();
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array()}})});
    joinAnn();
    ASSERT_TRUE(waitFor([&] { return heard.has("joined"); }));
    runClock(0.2);
    ASSERT_TRUE(view->tiles()[0]->showsPicture());

    ASSERT_TRUE(driver->tap(view->microphoneButton()));
    // Waiting for each request before the next tap fixes their order in the server's record, which
    // the checks by index rely on.
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/conference/mute").size() == 1; }));
    ASSERT_TRUE(driver->tap(view->cameraButton()));
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/conference/mute").size() == 2; }));
    const auto mutes = http.requestsTo("/conference/mute");
    // Each mute request carries both flags, not just the changed one: 1 and 0 after the microphone
    // tap, 1 and 1 after the camera tap.
    EXPECT_EQ(mutes[0].form, (TestFields{{"participant", kOwnId}, {"key", kKey}, {"audioMuted", "1"}, {"videoMuted", "0"}}));
    EXPECT_EQ(mutes[1].form, (TestFields{{"participant", kOwnId}, {"key", kKey}, {"audioMuted", "1"}, {"videoMuted", "1"}}));
    EXPECT_TRUE(view->microphoneButton()->isSelected());
    EXPECT_TRUE(view->cameraButton()->isSelected());
    // The user's own tile: no picture with the camera off, the name instead.
    const auto own = view->tiles()[0];
    EXPECT_FALSE(own->showsPicture());
    EXPECT_EQ(own->nameLabel()->text(), "Ann");
    // No picture goes out while the camera is off.
    const size_t sent = http.requestsTo("/conference/media").size();
    runClock(1.0, 0.1);
    EXPECT_EQ(http.requestsTo("/conference/media").size(), sent);

    ASSERT_TRUE(driver->tap(view->hangUpButton()));
    ASSERT_TRUE(waitFor([&] { return heard.has("terminated:left"); }));
    // Compares the full sequence: a client that had joined reports left before terminated, and
    // each event once.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"willJoin", "joined", "left", "terminated:left"}));
    EXPECT_EQ(http.requestsTo("/conference/leave").at(0).form, (TestFields{{"participant", kOwnId}, {"key", kKey}}));
    EXPECT_EQ(view->client()->state(), ConferenceClient::State::Terminated);
}

TEST_F(ConferenceViewTest, PicturesGoOutAsSmallJpegsAtMostFiveASecondAndSoundInTenthSecondChunks) {
    // A half-second tone, so two seconds of sending go through it four times and also exercise the
    // wrap back to its start.
    const auto tone = makeTone(16000, 1, 0.5, 400, [](double) { return 0.5; });
    ASSERT_TRUE(platform::writeWavFile(folder.pathOf("microphone.wav"), tone));
    platform::Microphone::setSourcePath(folder.pathOf("microphone.wav"));
    serveJoin();
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array()}})});
    joinAnn();
    ASSERT_TRUE(waitFor([&] { return heard.has("joined"); }));
    runClock(2.0);

    std::vector<RecordedRequest> pictures, sound;
    for (const auto& r : http.requestsTo("/conference/media")) {
        EXPECT_EQ(r.queryValue("participant"), kOwnId);
        EXPECT_EQ(r.queryValue("key"), kKey);
        (r.queryValue("kind") == "picture" ? pictures : sound).push_back(r);
    }
    // Two seconds of the clock: ten pictures and twenty chunks of sound.
    EXPECT_GE(pictures.size(), 9u);
    // Five a second for two seconds gives ten. One fewer is accepted, as the first picture need
    // not fall on the very start; an eleventh would break the rate limit.
    EXPECT_LE(pictures.size(), 10u);
    EXPECT_EQ(sound.size(), 20u);
    for (const auto& p : pictures) {
        const auto image = platform::Image::decode(p.body);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), ConferenceClient::kPictureWidth);
        EXPECT_EQ(image->pixelHeight(), ConferenceClient::kPictureHeight);
        EXPECT_LT(p.body.size(), 64u * 1024);
        EXPECT_EQ(p.header("Content-Type"), "image/jpeg");
    }
    // The chunks are what the microphone hears, one after the other, round
    // and round.
    std::vector<int16_t> heardSamples;
    for (const auto& s : sound) {
        // A tenth of a second at 16000 samples a second and two bytes each: 1600 x 2 = 3200.
        ASSERT_EQ(s.body.size(), 3200u);
        for (size_t i = 0; i < s.body.size(); i += 2)
            heardSamples.push_back(static_cast<int16_t>(static_cast<uint8_t>(s.body[i]) | static_cast<uint8_t>(s.body[i + 1]) << 8));
    }
    // Samples the stream at intervals of 397, which shares no factor with the tone's period of 40
    // samples (16000 / 400), so the checks land on different phases of the wave. The modulo
    // follows the microphone as it starts its file again.
    for (size_t i = 0; i < heardSamples.size(); i += 397)
        ASSERT_EQ(heardSamples[i], tone.samples[i % tone.samples.size()]) << i;
}

// The microphone is heard only while the app may record: nothing while the
// person has not answered yet or has refused, the sound from the answer
// that allows it on.
TEST_F(ConferenceViewTest, TheMicrophoneIsHeardOnlyWhileTheAppMayRecord) {
    const auto tone = makeTone(16000, 1, 0.5, 400, [](double) { return 0.5; });
    ASSERT_TRUE(platform::writeWavFile(folder.pathOf("microphone.wav"), tone));
    platform::Microphone::setSourcePath(folder.pathOf("microphone.wav"));
    struct Case {
        const char* name;
        platform::RecordPermission before;
        bool allowedLater;
    };
    for (const Case& c : {Case{"refused", platform::RecordPermission::Denied, false},
                          Case{"not answered, then allowed", platform::RecordPermission::Undetermined, true}}) {
        SCOPED_TRACE(c.name);
        platform::AudioSession::shared().resetForTesting();
        platform::AudioSession::shared().setRecordPermission(c.before);
        // The server keeps its record across cases, so chunks sent in one would otherwise be
        // counted in the next.
        http.clearRequests();
        heard.events.clear();
        serveJoin();
        serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array()}})});
        // Joins with the camera off, which keeps pictures out of the traffic; soundSent still
        // filters by kind, so it counts audio alone.
        joinAnn(true);
        ASSERT_TRUE(waitFor([&] { return heard.has("joined"); }));
        const auto soundSent = [&] {
            size_t n = 0;
            for (const auto& r : http.requestsTo("/conference/media")) n += r.queryValue("kind") == "audio";
            return n;
        };
        runClock(1.0);
        EXPECT_EQ(soundSent(), 0u);
        if (c.allowedLater) {
            // Permission changes in the middle of the conference, without a new join. Of the ten
            // chunks in the following second at least nine must go out, which leaves room for one
            // lost around the moment of the answer.
            platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
            runClock(1.0);
            EXPECT_GE(soundSent(), 9u);
        }
        view.reset();
        // The stream was held open. Left over, it would count as a second active request beside
        // the next case's own stream, and runClock would wait in vain for at most one.
        platform::HttpClient::shared().resetForTesting();
    }
    platform::AudioSession::shared().resetForTesting();
}

TEST_F(ConferenceViewTest, TheOthersSoundIsMixedIntoTheOutputOneSourceEach) {
    const auto bobTone = makeTone(16000, 1, 1.0, 500, [](double) { return 0.3; });
    const auto catTone = makeTone(16000, 1, 1.0, 1250, [](double) { return 0.3; });
    // One piece of the stream, so that every chunk has come when joined is
    // heard: they all queue while the clock stands.
    std::string events = sse("joined", {{"participant", kOwnId}, {"participants", json::array({participantInfo("p-bob", "Bob", ""), participantInfo("p-cat", "Cat", "")})}});
    // Each tone has 16000 samples, so this makes ten pairs of chunks. The end of each range is not
    // clamped: the length must stay a multiple of 1600.
    for (size_t at = 0; at < bobTone.samples.size(); at += 1600) {
        events += audioEvent("p-bob", {bobTone.samples.begin() + long(at), bobTone.samples.begin() + long(at + 1600)}) +
                  audioEvent("p-cat", {catTone.samples.begin() + long(at), catTone.samples.begin() + long(at + 1600)});
    }
    serveJoin();
    serveEvents({events});
    joinAnn(true);
    ASSERT_TRUE(waitFor([&] { return heard.has("joined"); }));
    // Half a second of output. The samples are interleaved in two channels, hence the factor of
    // two wherever frames become sample counts.
    const size_t frames = platform::AudioOutput::kSampleRate / 2;
    runClock(1.4, 0.05);
    ASSERT_GE(waitForSoundedSamplesIn(folder.pathOf("device.raw"), frames * 2).size(), frames * 2);
    // From the first sound on, as written (a silent frame inside stays).
    const auto written = writtenSamplesIn(folder.pathOf("device.raw"));
    const auto start = std::find_if(written.begin(), written.end(), [](int16_t v) { return v != 0; }) - written.begin();
    ASSERT_GE(written.size(), size_t(start) + frames * 2);
    // Takes the second quarter of a second after the first sound, leaving out the onset. Halving
    // before doubling keeps the offset even, so the slice begins on the same channel as `start`,
    // and the step of 2 below stays on it.
    const std::vector<int16_t> middle(written.begin() + start + long(frames / 2) * 2, written.begin() + start + long(frames * 2));
    // Two equally loud tones share the power, so each should measure about 0.5; 0.3 leaves a
    // margin below that. The check at 800 Hz, which neither participant sends, shows that the
    // measure tells frequencies apart.
    EXPECT_GT(toneStrength(middle, 2, platform::AudioOutput::kSampleRate, 500), 0.3);
    EXPECT_GT(toneStrength(middle, 2, platform::AudioOutput::kSampleRate, 1250), 0.3);
    EXPECT_LT(toneStrength(middle, 2, platform::AudioOutput::kSampleRate, 800), 0.05);
}

// The stream's end: what ends it, and when on the clock.
TEST_F(ConferenceViewTest, AStreamThatEndsOrFallsSilentTerminates) {
    const std::string joined = sse("joined", {{"participant", kOwnId}, {"participants", json::array()}});
    struct Case {
        const char* name;
        std::vector<std::string> events;
        bool holdOpen;
        double silentFor; // clock seconds before it ends; 0: at once
        std::string reason;
    };
    // In the first case the lone colon is a server-sent comment: it carries no event, and the
    // silence is timed after it. The last case sends a number as the reason, for which "ended" has
    // to be reported.
    const Case cases[] = {
        {"a heartbeat, then silence", {joined + ":\n\n"}, true, ConferenceClient::kStreamTimeoutSeconds, "lost"},
        {"the reply ends", {joined}, false, 0, "lost"},
        {"the conference is ended", {joined, sse("terminated", {{"reason", "ended"}})}, true, 0, "ended"},
        {"terminated without a reason in words", {joined, sse("terminated", {{"reason", 7}})}, true, 0, "ended"},
    };
    for (const Case& c : cases) {
        heard = {};
        serveJoin();
        serveEvents(c.events, c.holdOpen);
        joinAnn(true);
        ASSERT_TRUE(waitFor([&] { return heard.has("joined"); })) << c.name;
        if (c.silentFor > 0) {
            // Checks both sides of the limit: a tenth of a second before it the client must still
            // be joined, and the remaining tenth must end the conference. The clock is moved by
            // hand, so the time-out costs no real waiting.
            advance(c.silentFor - 0.1);
            driver->settle();
            EXPECT_EQ(view->client()->state(), ConferenceClient::State::Joined) << c.name;
            advance(0.1);
        }
        ASSERT_TRUE(waitFor([&] { return heard.has("terminated:" + c.reason); })) << c.name;
        // The termination must also be the last event, with nothing reported after it.
        EXPECT_EQ(heard.events.back(), "terminated:" + c.reason) << c.name;
        view->removeFromSuperview();
        view.reset();
        platform::HttpClient::shared().resetForTesting();
    }
}

TEST_F(ConferenceViewTest, SnapshotOfTwoParticipants) {
    serveJoin();
    serveEvents({sse("joined", {{"participant", kOwnId}, {"participants", json::array({participantInfo("p-bob", "Bob", "")})}}),
                 pictureEvent("p-bob", cameraPatternPicture(240, 180))});
    joinAnn(true);
    ASSERT_TRUE(waitFor([&] { return view->tiles().size() == 2 && view->tileOf("p-bob")->showsPicture(); }));
    const PixelProbe probe(render());
    EXPECT_FALSE(driver->writeSnapshot("two-participants").empty());

    // Bob's tile shows his camera's bars, in order.
    const platform::Rect bob = view->tileOf("p-bob")->frameInWindow();
    // The larger ratio makes the picture cover the tile, with the excess cut off equally at both
    // sides. In a tile of 300 x 400 the ratios are 1.25 and 2.22, so the picture is shown 533 wide
    // and starts 117 left of the tile.
    const double scale = std::max(bob.size.width / 240, bob.size.height / 180);
    const double shownWidth = 240 * scale;
    for (int bar = 1; bar < 7; ++bar) {
        // The middle of a bar as a fraction of the picture's width, with eight bars across: bar 3
        // gives 3.5 / 8 = 0.4375. The loop leaves out the two outermost bars.
        const double x = (bar + 0.5) / 8;
        const platform::Point at{bob.origin.x + (bob.size.width - shownWidth) / 2 + x * shownWidth, bob.origin.y + bob.size.height * 0.4};
        // A bar can lie in the part that was cut off. In the 300-wide example bar 1 falls at
        // 0.1875 x 533 - 117 = -17, outside the tile, while bar 2 falls at 50 and is checked.
        if (at.x < bob.origin.x || at.x > bob.origin.x + bob.size.width) continue;
        EXPECT_TRUE(PixelProbe::near(probe.at(at), platform::cameraTestPatternColor(x, 0.4, 0), 0.1))
            << "bar " << bar << ": " << PixelProbe::describe(probe.at(at));
    }
    // Ann (camera off, no avatar at her address): her initial and name.
    const auto ann = view->tiles()[0];
    EXPECT_EQ(ann->initialLabel()->text(), "A");
    EXPECT_FALSE(ann->initialLabel()->isHidden());
    EXPECT_EQ(ann->nameLabel()->text(), "Ann");
    const platform::Rect circle = ann->convertRectTo(ann->avatarFrame(), nullptr);
    // Probes near the circle's left edge, because the initial is drawn in its middle and would
    // hide the background colour.
    EXPECT_TRUE(PixelProbe::near(probe.at({circle.origin.x + circle.size.width * 0.15, circle.center().y}),
                                 Color::fromRgb(0x3a7bd5), 0.06));
    // The controls: a red hang-up between the two toggles.
    const auto hangUp = driver->visibleFrame(*view->hangUpButton());
    EXPECT_TRUE(PixelProbe::near(probe.at({hangUp.origin.x + 6, hangUp.center().y}), Color::fromRgb(0xe53935), 0.06));
    EXPECT_LT(driver->visibleFrame(*view->microphoneButton()).origin.x, hangUp.origin.x);
    EXPECT_GT(driver->visibleFrame(*view->cameraButton()).origin.x, hangUp.origin.x);
}

} // namespace
