// Two conference components, Ann's and Bob's, against the local stack's
// conference service: Ann invites Bob into her room with a real call
// invitation (type 100) through Prosody, both join with their API tokens,
// see and hear each other, and the conference ends by a hang-up, the end
// command or the service stopping. Both components live in this process and
// share the one sound output: only Ann's microphone is on, so what the
// output plays is what Bob's component mixes.

#include "ConferenceTestSupport.h"
#include "HttpTestServer.h"
#include "LocalStack.h"
#include "MediaAudioTestSupport.h"
#include "PixelProbe.h"
#include "TestRun.h"
#include "ProsodyServer.h"
#include "UiTest.h"

#include "AudioOutput.h"
#include "CaptureDevices.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "HttpClient.h"
#include "Microphone.h"
#include "XmlElement.h"
#include "XmppStream.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("ConferenceStackTest", 180);

namespace {

using platform::ConferenceClient;
using platform::ConferenceView;
using User = LocalStack::SignedInUser;

constexpr double kAnnTone = 600;

struct Heard {
    std::vector<std::string> events;
    ConferenceClient::Delegate delegate() {
        return {[this] { events.push_back("willJoin"); },
                [this] { events.push_back("joined"); },
                [this](const std::string& e) { events.push_back("failed " + e); },
                [this] { events.push_back("left"); },
                [this](const std::string& reason) { events.push_back("terminated:" + reason); },
                [this](const std::string&) { events.push_back("configError"); }};
    }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    bool terminated() const {
        return std::any_of(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("terminated"); });
    }
};

class ConferenceStackTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The stack starts and the invitation goes through Prosody on real
        // time; the components then run on the manual clock.
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
        LocalStack::Options options;
        options.apiKey = "conference-client-key";
        options.conference = true;
        stack = std::make_unique<LocalStack>(options);
        ann = stack->signedInUser("13900000401", "Ann");
        bob = stack->signedInUser("13900000402", "Bob");
        ASSERT_NO_FATAL_FAILURE(inviteBob());
        clock = platform::RunLoop::main().useManualClock();

        platform::HttpClient::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video,
                                                                  platform::CaptureAuthorization::Authorized);
        // The app asks for the microphone before it joins; both users gave it.
        platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Audio,
                                                                  platform::CaptureAuthorization::Authorized);
        platform::AudioOutput::shared().resetForTesting();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        const auto tone = makeTone(16000, 1, 1.0, kAnnTone, [](double) { return 0.5; });
        ASSERT_TRUE(platform::writeWavFile(folder.pathOf("ann.wav"), tone));
        platform::Microphone::setSourcePath(folder.pathOf("ann.wav"));
        platform::ConferenceComponent::setDefaultServer(stack->conferenceUrl());
        TestReply avatar = TestReply::text(solidPicture(40, 40, kAnnAvatar)->pngData());
        avatar.contentType = "image/png";
        avatars.reply("GET", "/ann.png", avatar);
    }
    void TearDown() override {
        annView.reset();
        bobView.reset();
        platform::HttpClient::shared().resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::Microphone::resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
        stack.reset();
        UiTest::TearDown();
    }

    // Ann calls Bob: a type-100 chat message through the stack's XMPP
    // server, once the archive feed brought it to the API server.
    void inviteBob() {
        const ProsodyServer& prosody = stack->xmpp();
        platform::XmppStream::Config config;
        config.host = prosody.host();
        config.port = prosody.port();
        config.domain = prosody.domain();
        config.jid = std::to_string(ann.userId) + "@" + prosody.domain() + "/conference";
        config.caFile = prosody.caFile();
        config.password = ann.xmppPassword;
        platform::XmppStream xmpp(config);
        bool connected = false;
        xmpp.onConnected = [&] { connected = true; };
        xmpp.connect();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected; }, kPatienceSeconds));
        const std::string id = "conference-call-1";
        const nlohmann::json body = {{"type", 100},
                                     {"fileName", stack->conferenceUrl()},
                                     {"content", ""},
                                     {"messageId", id},
                                     {"fromUserId", std::to_string(ann.userId)},
                                     {"toUserId", std::to_string(bob.userId)},
                                     {"timeSend", std::chrono::duration<double>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count()}};
        auto stanza = platform::XmlElement::message("chat", std::to_string(bob.userId) + "@" + stack->xmpp().domain(), id);
        stanza.setBody(body.dump());
        ASSERT_TRUE(xmpp.send(stanza));
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return stack->archived(id); }, kPatienceSeconds));
    }

    platform::ConferenceJoinOptions optionsOf(const User& who, const std::string& name, bool audioMuted, bool videoMuted,
                                              const std::string& avatar) const {
        platform::ConferenceJoinOptions o;
        o.room = std::to_string(ann.userId);
        o.displayName = name;
        o.avatarUrl = avatar;
        o.audioMuted = audioMuted;
        o.videoMuted = videoMuted;
        o.userId = std::to_string(who.userId);
        o.token = who.token;
        return o;
    }

    // Ann (camera off, her microphone on) on the left half of the window,
    // Bob (camera on, microphone off) on the right; both joined and each
    // showing the other's tile.
    void joinBoth() {
        const auto b = window->bounds();
        annHeard = {};
        bobHeard = {};
        annView = add(std::make_shared<ConferenceView>(platform::Rect{{0, 0}, {b.size.width / 2, b.size.height}}));
        bobView = add(std::make_shared<ConferenceView>(
            platform::Rect{{b.size.width / 2, 0}, {b.size.width / 2, b.size.height}}));
        annView->client()->setDelegate(annHeard.delegate());
        bobView->client()->setDelegate(bobHeard.delegate());
        annView->join(optionsOf(ann, "Ann", false, true, avatars.url("/ann.png")));
        ASSERT_TRUE(waitFor([&] { return annHeard.has("joined"); })) << ::testing::PrintToString(annHeard.events);
        bobView->join(optionsOf(bob, "Bob", true, false, ""));
        ASSERT_TRUE(waitFor([&] {
            return bobHeard.has("joined") && annView->tiles().size() == 2 && bobView->tiles().size() == 2;
        })) << ::testing::PrintToString(bobHeard.events);
    }

    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
    }
    // Moves the clock in steps, each step's uploads done before the next
    // (only the two event streams stay open).
    void runClock(double seconds, double step = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            advance(step);
            ASSERT_TRUE(waitFor([] { return platform::HttpClient::shared().activeCount() <= 2; }));
        }
    }

    static inline const platform::Color kAnnAvatar = platform::Color::fromRgb(0x20c060);

    std::unique_ptr<LocalStack> stack;
    User ann, bob;
    HttpTestServer avatars;
    zpchat::testing::ScratchFolder folder{"conference-stack"};
    Heard annHeard, bobHeard;
    std::shared_ptr<ConferenceView> annView, bobView;
};

TEST_F(ConferenceStackTest, AnnAndBobSeeAndHearEachOtherAndAHangUpEndsItForOneSide) {
    ASSERT_NO_FATAL_FAILURE(joinBoth());
    const std::string bobId = bobView->client()->localParticipant().id;
    const std::string annId = annView->client()->localParticipant().id;
    ASSERT_TRUE(annView->tileOf(bobId));
    ASSERT_TRUE(bobView->tileOf(annId));

    // Bob's camera reaches Ann's view; Ann's tone reaches Bob's sound.
    ASSERT_NO_FATAL_FAILURE(runClock(1.0));
    ASSERT_TRUE(waitFor([&] { return annView->tileOf(bobId)->showsPicture(); }));
    ASSERT_NO_FATAL_FAILURE(runClock(0.6));
    driver->layout();
    const PixelProbe probe(window->snapshot());
    EXPECT_FALSE(driver->writeSnapshot("ann-and-bob").empty());
    const auto bobTile = annView->tileOf(bobId);
    const platform::Rect tile = bobTile->frameInWindow();
    // The picture (4:3) fills the tile, cut at its sides: the bars seen are
    // the middle ones, at their place in the picture.
    const double shownWidth = std::max(tile.size.width, tile.size.height * 4 / 3);
    for (int bar = 2; bar < 6; ++bar) {
        const double x = (bar + 0.5) / 8;
        const platform::Point at{tile.origin.x + (tile.size.width - shownWidth) / 2 + x * shownWidth,
                                 tile.origin.y + tile.size.height * 0.4};
        if (at.x <= tile.origin.x || at.x >= tile.origin.x + tile.size.width) continue;
        EXPECT_TRUE(PixelProbe::near(probe.at(at), platform::cameraTestPatternColor(x, 0.4, 0), 0.12))
            << "bar " << bar << ": " << PixelProbe::describe(probe.at(at));
    }
    // Ann's camera is off: Bob sees her avatar and name.
    const auto annTile = bobView->tileOf(annId);
    EXPECT_FALSE(annTile->showsPicture());
    EXPECT_TRUE(annTile->initialLabel()->isHidden());
    const platform::Rect circle = annTile->convertRectTo(annTile->avatarFrame(), nullptr);
    EXPECT_TRUE(PixelProbe::near(probe.at(circle.center()), kAnnAvatar, 0.06)) << PixelProbe::describe(probe.at(circle.center()));
    EXPECT_EQ(annTile->nameLabel()->text(), "Ann");
    EXPECT_FALSE(annTile->nameLabel()->isHidden());
    // Half a window wide, the controls still fit in each view.
    for (const auto& view : {annView, bobView})
        for (const auto& control : {view->microphoneButton(), view->hangUpButton(), view->cameraButton()}) {
            EXPECT_NEAR(driver->visibleFrame(*control).size.width, control->frame().size.width, 1e-6)
                << control->accessibilityLabel();
            EXPECT_GT(control->frame().size.width, 30);
        }

    const size_t frames = platform::AudioOutput::kSampleRate / 2;
    // Ann's last chunks may still be on their way to Bob's stream: the loop
    // runs meanwhile so that they reach his output.
    ASSERT_TRUE(waitFor([&] { return soundedSamplesIn(folder.pathOf("device.raw")).size() >= frames * 2; }));
    const auto written = writtenSamplesIn(folder.pathOf("device.raw"));
    const auto start = std::find_if(written.begin(), written.end(), [](int16_t v) { return v != 0; }) - written.begin();
    const std::vector<int16_t> heard(written.begin() + start, written.begin() + start + long(frames * 2));
    // On a loaded machine chunks can come late and leave gaps of silence,
    // which spread the energy a little: the tone must stand out, not fill
    // every sample.
    const double strength = toneStrength(heard, 2, platform::AudioOutput::kSampleRate, kAnnTone);
    EXPECT_GT(strength, 0.2);
    EXPECT_GT(strength, 10 * toneStrength(heard, 2, platform::AudioOutput::kSampleRate, kAnnTone * 1.5));

    // Bob hangs up: his side terminates, Ann sees him leave.
    ASSERT_TRUE(driver->tap(bobView->hangUpButton()));
    ASSERT_TRUE(waitFor([&] { return bobHeard.terminated() && annView->tiles().size() == 1; }));
    EXPECT_EQ(bobHeard.events, (std::vector<std::string>{"willJoin", "joined", "left", "terminated:left"}));
    EXPECT_FALSE(annHeard.terminated());
}

TEST_F(ConferenceStackTest, TheEndCommandAndAStoppedServiceTerminateBoth) {
    ASSERT_NO_FATAL_FAILURE(joinBoth());
    EXPECT_EQ(stack->api().endConference(std::to_string(ann.userId)), 2);
    ASSERT_TRUE(waitFor([&] { return annHeard.terminated() && bobHeard.terminated(); }));
    EXPECT_EQ(annHeard.events.back(), "terminated:ended");
    EXPECT_EQ(bobHeard.events.back(), "terminated:ended");
    annView->removeFromSuperview();
    bobView->removeFromSuperview();

    // Again in the same room (the invitation still holds), then the service
    // goes away: both end within the stream's time-out.
    ASSERT_NO_FATAL_FAILURE(joinBoth());
    stack.reset();
    advance(ConferenceClient::kStreamTimeoutSeconds);
    ASSERT_TRUE(waitFor([&] { return annHeard.terminated() && bobHeard.terminated(); }));
    EXPECT_EQ(annHeard.events.back(), "terminated:lost");
    EXPECT_EQ(bobHeard.events.back(), "terminated:lost");
}

} // namespace
