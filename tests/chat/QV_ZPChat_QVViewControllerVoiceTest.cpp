// Voice messages on the chat screen, driven through the talk button as a
// finger would: the recorder stand-in records a tone from a WAV file at the
// pace of the manual clock, the release turns it into an AMR-NB file (read
// back here with opencore-amr's decoder), the upload goes to the
// development server's object store in this process and the peer on
// Prosody gets the stored file's address. Too short a press, the 60 s stop,
// a cancel, a mass send and the recording overlay's pixels.

#include "ChatUploadTestSupport.h"

#include "AmrFiles.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "AudioSession.h"
#include "Button.h"
#include "Label.h"
#include "Microphone.h"
#include "NotificationCenter.h"
#include "QV_VolumeView.h"
#include "QV_ZPImageView.h"
#include "TextView.h"
#include "WavFile.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPMediaNotifications.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>

namespace {

struct ChatVoiceTestSigner : platform::CosSignatureProvider {
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        platform::CosSignature signature;
        signature.authorization = "q-sign-algorithm=sha1&q-ak=local";
        done(signature, std::nullopt);
    }
};

// What the microphone hears: a 400 Hz tone at half of full scale.
constexpr double kChatVoiceToneAmplitude = 0.5;

std::string chatVoiceBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ChatVoiceTest : public ChatOnlineTest {
protected:
    void SetUp() override {
        ChatOnlineTest::SetUp();
        platform::AudioSession::shared().resetForTesting();
        platform::Microphone::resetForTesting();
        platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
        // One second of tone, heard round and round.
        platform::PcmAudio tone{8000, 1, {}};
        for (int i = 0; i < 8000; ++i)
            tone.samples.push_back(static_cast<int16_t>(std::lround(
                32767 * kChatVoiceToneAmplitude * std::sin(2 * std::numbers::pi * 400 * i / 8000.0))));
        const std::string source = platform::AppPaths::home() + "/microphone.wav";
        ASSERT_TRUE(platform::writeWavFile(source, tone));
        platform::Microphone::setSourcePath(source);
    }

    void TearDown() override {
        platform::Microphone::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        ChatOnlineTest::TearDown();
    }

    // The development server's uploads through its object store.
    void startUploads() { dev = startChatUploadServer(kMe, kToken, std::make_shared<ChatVoiceTestSigner>()); }

    // The talk button on show (the input bar's switch tapped).
    platform::Button& talkButton(Chat& chat) {
        auto& bar = chat.composer();
        if (bar.recordBtn->isHidden()) {
            EXPECT_TRUE(driver->tap(bar.recordBtnLeft));
        }
        window->layoutIfNeeded();
        return *bar.recordBtn;
    }
    platform::Touch touchAt(platform::Point p) const {
        platform::Touch t;
        t.locationInWindow = p;
        t.previousLocationInWindow = p;
        t.timestamp = platform::RunLoop::main().clock().monotonicNow();
        return t;
    }
    void press(Chat& chat) {
        window->sendTouchesBegan({touchAt(driver->visibleFrame(talkButton(chat)).center())});
    }
    // Lifts the finger on the button, or far above it.
    void release(Chat& chat, bool inside = true) {
        auto p = driver->visibleFrame(*chat.composer().recordBtn).center();
        if (!inside) {
            p.y -= 200;
            window->sendTouchesMoved({touchAt(p)});
        }
        window->sendTouchesEnded({touchAt(p)});
    }
    void hold(Chat& chat, double seconds, bool inside = true) {
        press(chat);
        clock->advance(seconds);
        release(chat, inside);
    }

    // The voice files left in the user's temporary folder.
    static std::vector<std::string> voiceFiles() {
        std::vector<std::string> found;
        const std::string folder = platform::AppPaths::home() + "/tmp/" + kMe;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const auto ext = entry.path().extension();
            if (ext == ".wav" || ext == ".amr") found.push_back(entry.path().filename().string());
        }
        return found;
    }
    // The stored object behind an address of the development server.
    std::string fetch(const std::string& url) const {
        httplib::Client client("127.0.0.1", dev->port());
        auto reply = client.Get(url.substr(dev->baseUrl().size() - 1));
        return reply && reply->status == 200 ? reply->body : std::string();
    }
};

TEST_F(ChatVoiceTest, AHeldTalkButtonSendsAnAmrVoiceThatThePeerGetsAfterItsUpload) {
    auto chat = openOnline();
    startUploads();
    std::vector<std::string> paused;
    auto pausedAudio = platform::observe(zpmedia::kAllAudioPlayerPause, [&](const std::shared_ptr<const void>& by) {
        paused.push_back(by == chat ? "audio by the chat" : "audio");
    });
    auto pausedVideo = platform::observe(zpmedia::kAllVideoPlayerPause, [&](const std::shared_ptr<const void>& by) {
        paused.push_back(by == chat ? "video by the chat" : "video");
    });

    // The switch shows the talk button in the text's place.
    auto& button = talkButton(*chat);
    EXPECT_FALSE(button.isHidden());
    EXPECT_TRUE(chat->composer().messageText->isHidden());
    EXPECT_TRUE(chat->composer().recordBtnLeft->isSelected());

    press(*chat);
    ASSERT_TRUE(chat->recording);
    EXPECT_EQ(paused, (std::vector<std::string>{"audio by the chat", "video by the chat"}));
    EXPECT_EQ(button.backgroundColor(), platform::Color::rgba(184 / 255.0, 185 / 255.0, 189 / 255.0));
    EXPECT_EQ(platform::AudioSession::shared().category(), platform::AudioSessionCategory::PlayAndRecord);
    EXPECT_TRUE(platform::AudioSession::shared().isActive());
    // A second touch-down while it records changes nothing.
    const std::string wav = chat->pathURL;
    chat->recordStart();
    EXPECT_EQ(chat->pathURL, wav);
    EXPECT_EQ(paused.size(), 2u);
    clock->advance(2.9);
    release(*chat);
    EXPECT_FALSE(chat->recording);
    EXPECT_EQ(button.backgroundColor(), platform::Color::rgba(254 / 255.0, 254 / 255.0, 254 / 255.0));

    ASSERT_EQ(chat->array.size(), 1u);
    auto voice = chat->array.back();
    EXPECT_EQ(voice->type, Msg::kTypeVoice);
    EXPECT_EQ(voice->timeLen, 2);
    EXPECT_EQ(voice->toUserId, kFriend);
    EXPECT_EQ(voice->isRead, 0);
    EXPECT_EQ(voice->isUpload, 0);
    const std::string amr = voice->fileName().value_or("");
    EXPECT_EQ(std::filesystem::path(amr).extension(), ".amr");
    EXPECT_EQ(std::filesystem::path(amr).stem(), std::filesystem::path(wav).stem());
    EXPECT_FALSE(std::filesystem::exists(wav));
    // 2.9 s of 8 kHz are 23,200 samples: 145 whole frames of 160.
    const std::string bytes = chatVoiceBytes(amr);
    EXPECT_EQ(bytes.substr(0, 6), "#!AMR\n");
    EXPECT_EQ(bytes.size(), 6u + 145 * 32);
    auto decoded = decodeAmrFile(amr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames, 145u);
    // The tone comes back: about 0.5 / sqrt(2) of full scale.
    EXPECT_NEAR(amrSamplesRms(decoded->samples, 1600), 32768 * kChatVoiceToneAmplitude / std::sqrt(2.0), 6000);

    // Sent only once stored: with the stored file's address.
    ASSERT_TRUE(runUntil([&] { return !stanzasWithId(idOf(voice)).empty(); }));
    auto wire = bodyOf(stanzasWithId(idOf(voice))[0]);
    EXPECT_EQ(wire->type, Msg::kTypeVoice);
    EXPECT_EQ(wire->timeLen, 2);
    const std::string url = wire->content.value_or("");
    EXPECT_EQ(url.rfind(dev->baseUrl(), 0), 0u) << url;
    EXPECT_NE(url.find(std::filesystem::path(amr).filename().string()), std::string::npos) << url;
    EXPECT_EQ(fetch(url), bytes);
    EXPECT_EQ(voice->content, url);
    auto stored = storedRow(kFriend, idOf(voice));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content, url);
    EXPECT_EQ(stored->isUpload, 1);
    EXPECT_EQ(stored->timeLen, 2);
}

// The upload is the voice's (by its key), even while a location's map
// picture is still being uploaded.
TEST_F(ChatVoiceTest, AVoiceSentWhileALocationIsPendingStillGoesOutAsVoice) {
    auto chat = openOnline();
    startUploads();
    const std::string folder = platform::AppPaths::home() + "/tmp/" + kMe;
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string picture = folder + "/map.jpg";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(picture, "map picture"));
    std::vector<std::string> pictureUrls;
    ASSERT_FALSE(chat->sendPipeline()
                     .uploadFile(
                         picture, [&](const nlohmann::json& e) { pictureUrls.push_back(e.value("oUrl", "")); },
                         [] {})
                     .empty());
    hold(*chat, 1.5);
    ASSERT_EQ(chat->array.size(), 1u);
    auto voice = chat->array.back();
    ASSERT_TRUE(runUntil([&] { return !stanzasWithId(idOf(voice)).empty(); }));
    auto wire = bodyOf(stanzasWithId(idOf(voice))[0]);
    EXPECT_EQ(wire->type, Msg::kTypeVoice);
    EXPECT_EQ(wire->content.value_or("").rfind(dev->baseUrl(), 0), 0u);
    EXPECT_EQ(wire->timeLen, 1);
    // The picture's upload ended on its own completion, with its own file.
    ASSERT_TRUE(runUntil([&] { return pictureUrls.size() == 1u; }));
    EXPECT_NE(pictureUrls[0], wire->content.value_or(""));
    EXPECT_NE(pictureUrls[0].find("map"), std::string::npos) << pictureUrls[0];
}

TEST_F(ChatVoiceTest, ShortPressesTheSixtySecondStopAndACancel) {
    auto chat = openChat(friendRow());
    struct Case {
        const char* name;
        double held;
        std::optional<double> timeLen; // none: too short, nothing sent
    };
    const Case cases[] = {{"2.9 s", 2.9, 2}, {"half a second", 0.5, 1}, {"one frame", 0.02, 1},
                          {"under a frame", 0.015, std::nullopt}, {"a tap", 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = chat->array.size();
        shell.overlays.clear();
        hold(*chat, c.held);
        EXPECT_FALSE(chat->recording);
        if (c.timeLen) {
            ASSERT_EQ(chat->array.size(), before + 1);
            EXPECT_EQ(chat->array.back()->timeLen, *c.timeLen);
            EXPECT_TRUE(shell.overlays.empty());
        } else {
            EXPECT_EQ(chat->array.size(), before);
            EXPECT_EQ(shell.overlays, std::vector<std::string>{localized("ZPChatVC_TimeLess")});
        }
    }
    for (const auto& name : voiceFiles()) EXPECT_EQ(std::filesystem::path(name).extension(), ".amr") << name;

    // Held on: the first tick at 60 s sends it; the late release does nothing.
    const auto before = chat->array.size();
    press(*chat);
    ASSERT_TRUE(chat->voice && chat->voice->superview());
    clock->advance(59.9);
    EXPECT_TRUE(chat->recording);
    EXPECT_EQ(chat->array.size(), before);
    clock->advance(0.2);
    EXPECT_FALSE(chat->recording);
    EXPECT_FALSE(chat->voice->superview());
    ASSERT_EQ(chat->array.size(), before + 1);
    EXPECT_EQ(chat->array.back()->timeLen, 60);
    auto decoded = decodeAmrFile(chat->array.back()->fileName().value_or(""));
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(static_cast<double>(decoded->frames), 3000, 2);
    shell.overlays.clear();
    clock->advance(5);
    release(*chat);
    EXPECT_EQ(chat->array.size(), before + 1);
    EXPECT_TRUE(shell.overlays.empty());

    // Lifted off the button: thrown away, no file left, the overlay gone.
    const auto files = voiceFiles();
    press(*chat);
    clock->advance(3);
    release(*chat, false);
    EXPECT_FALSE(chat->recording);
    EXPECT_FALSE(chat->voice->superview());
    EXPECT_EQ(chat->array.size(), before + 1);
    EXPECT_EQ(voiceFiles(), files);
    EXPECT_EQ(chat->composer().recordBtn->backgroundColor(), platform::Color::rgba(254 / 255.0, 254 / 255.0, 254 / 255.0));
    // The meter has stopped with it.
    clock->advance(1);
    EXPECT_FALSE(chat->recording);
}

TEST_F(ChatVoiceTest, ARefusedMicrophoneRecordsNothingAndTheSwitchGoesBackToTheText) {
    // Signed in first: the pre-send check starts no login of its own.
    ASSERT_TRUE(loginAndWait());
    auto chat = openChat(friendRow());
    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Denied);
    hold(*chat, 2);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_CanNotOpenMicr")});
    EXPECT_TRUE(chat->array.empty());
    EXPECT_TRUE(voiceFiles().empty());
    // Not asked yet: the question shows and this press records nothing.
    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Undetermined);
    shell.toasts.clear();
    press(*chat);
    EXPECT_FALSE(chat->recording);
    EXPECT_TRUE(platform::AudioSession::shared().isAskingRecordPermission());
    platform::AudioSession::shared().answerRecordPermission(true);
    release(*chat);
    EXPECT_TRUE(chat->array.empty());
    EXPECT_TRUE(shell.toasts.empty());
    // The next press records.
    hold(*chat, 1.2);
    EXPECT_EQ(chat->array.size(), 1u);

    // Back to the text: the switch again, or the emoji panel's way.
    auto& bar = chat->composer();
    ASSERT_TRUE(driver->tap(bar.recordBtnLeft));
    EXPECT_TRUE(bar.recordBtn->isHidden());
    EXPECT_FALSE(bar.messageText->isHidden());
    EXPECT_FALSE(bar.recordBtnLeft->isSelected());
    ASSERT_TRUE(driver->tap(bar.recordBtnLeft));
    EXPECT_FALSE(bar.recordBtn->isHidden());
    chat->offRecordBtns();
    EXPECT_TRUE(bar.recordBtn->isHidden());
    EXPECT_FALSE(bar.messageText->isHidden());
    EXPECT_FALSE(bar.recordBtnLeft->isSelected());
}

TEST_F(ChatVoiceTest, AMassSendGivesEachReceiverItsOwnVoiceAndUploadAndCountsFailuresToo) {
    ASSERT_TRUE(loginAndWait());
    startUploads();
    auto chat = std::make_shared<Chat>();
    chat->isGroupMessages = true;
    chat->userIds = {"10061", "10062", "10063"};
    chat->userNames = {"Bo", "Cy", "Di"};
    chat->init();
    push(chat);
    auto tips = [&] { return driver->findAllByText(localized("ZP_SendComplete")).size(); };

    hold(*chat, 2.2);
    std::set<std::string> urls, ids;
    for (const auto& receiver : chat->userIds) {
        SCOPED_TRACE(receiver);
        MsgRef row;
        ASSERT_TRUE(runUntil([&] {
            auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(receiver);
            row = list && list->size() == 1 ? list->front() : nullptr;
            return row && row->isUpload == 1;
        }));
        EXPECT_EQ(row->type, Msg::kTypeVoice);
        EXPECT_EQ(row->toUserId, receiver);
        EXPECT_EQ(row->timeLen, 2);
        urls.insert(row->content.value_or(""));
        ids.insert(idOf(row));
    }
    // Three uploads of the one file, each stored under its own address.
    EXPECT_EQ(urls.size(), 3u);
    EXPECT_EQ(ids.size(), 3u);
    for (const auto& url : urls) EXPECT_EQ(fetch(url), chatVoiceBytes(chat->array.front()->fileName().value_or("")));
    ASSERT_TRUE(runUntil([&] { return tips() == 1; }));
    EXPECT_EQ(chat->groupMessagesIndex, 0);
    settle(4);
    ASSERT_EQ(tips(), 0u);

    // Uploads that fail still count: the next run ends with its own tip.
    dev->setObjectStorageFailing(true);
    server().config->uploadUrl = http.url("/");
    http.reply("POST", "/upload/UploadServlet", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    hold(*chat, 1.5);
    ASSERT_EQ(chat->array.size(), 6u);
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(chat->array.begin() + 3, chat->array.end(), [](const MsgRef& m) { return m->isSend == -2; });
    }));
    EXPECT_TRUE(runUntil([&] { return tips() == 1; }));
    EXPECT_EQ(chat->groupMessagesIndex, 0);
}

// The record's receiver and sender by kind of chat, and the chat's
// read-once setting.
TEST_F(ChatVoiceTest, AVoiceRecordNamesTheRoomOrThePartner) {
    const std::string amr = platform::AppPaths::home() + "/tmp/" + kMe + "/held.amr";
    auto row = friendRow();
    row->isOpenReadDel = 3;
    auto chat = openChat(row);
    chat->timeLen = 4.7;
    auto voice = chat->sendVoice(amr);
    EXPECT_EQ(voice->toUserId, kFriend);
    EXPECT_EQ(voice->isGroup, false);
    EXPECT_EQ(voice->isReadDel, 3);
    EXPECT_EQ(voice->timeLen, 4);
    EXPECT_EQ(voice->content, "held");
    EXPECT_EQ(voice->fileName(), amr);
    EXPECT_EQ(voice->isSend, 0);
    ASSERT_TRUE(storedRow(kFriend, idOf(voice)));
    EXPECT_EQ(chat->array.back(), voice);

    auto room = teamRow();
    ASSERT_TRUE(room->insertRoom());
    auto group = openGroupChat(room);
    group->userNickName = "Me in the room";
    group->timeLen = 0.3;
    auto roomVoice = group->sendVoice(amr);
    EXPECT_EQ(roomVoice->toUserId, kRoomJid);
    EXPECT_EQ(roomVoice->isGroup, true);
    EXPECT_EQ(roomVoice->fromUserName, "Me in the room");
    EXPECT_EQ(roomVoice->timeLen, 1);
    ASSERT_TRUE(storedRow(kRoomJid, idOf(roomVoice)));
}

TEST_F(ChatVoiceTest, TheOverlayShowsTheLevelOverTheChat) {
    ASSERT_TRUE(loginAndWait());
    storeText("v1", "Say it out loud", false, 60);
    auto chat = openChat(friendRow());
    press(*chat);
    clock->advance(1);
    ASSERT_TRUE(chat->recording);
    auto& overlay = *chat->voice;
    ASSERT_EQ(overlay.superview().get(), window.get());
    EXPECT_EQ(overlay.frame().size, (platform::Size{160, 150}));
    EXPECT_EQ(overlay.center(), chat->view()->center());
    // The tone's peak is half of full scale: the level settles at 0.5.
    EXPECT_NEAR(overlay.qv_volume(), 0.5, 0.02);
    EXPECT_NEAR(overlay.input->frame().y(), (1 - overlay.qv_volume()) * 70 - 5, 1e-4);
    EXPECT_EQ(overlay.hint->text(), localized("QV_VolumeView_CancelSend"));
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("voice_overlay").empty());

    const PixelProbe probe(window->snapshot());
    const auto panel = driver->visibleFrame(overlay);
    // The well in the window: inside the recorder picture, inside the panel.
    const auto recorder = overlay.volume->frame();
    const auto wellFrame = overlay.well->frame();
    const platform::Rect well(panel.x() + recorder.x() + wellFrame.x(), panel.y() + recorder.y() + wellFrame.y(),
                              wellFrame.width(), wellFrame.height());
    const auto dark = [](platform::Color c) { return c.red < 0.45 && c.green < 0.45 && c.blue < 0.45; };
    const auto white = [](platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; };
    const auto pixels = [&](const platform::Rect& r) { return probe.count(r, [](platform::Color) { return true; }); };
    // The dark panel round the microphone.
    const platform::Rect corner(panel.x() + 8, panel.y() + 8, 20, 20);
    EXPECT_EQ(probe.count(corner, dark), pixels(corner));
    // The well: white from the level down, dark above it.
    const double levelTop = well.y() + overlay.input->frame().y();
    const platform::Rect filled(well.x() + 8, levelTop + 4, well.width() - 16, well.maxY() - levelTop - 8);
    const platform::Rect empty(well.x() + 8, well.y() + 4, well.width() - 16, levelTop - well.y() - 8);
    EXPECT_GT(probe.count(filled, white), pixels(filled) * 7 / 10);
    const auto dim = [](platform::Color c) { return c.red < 0.7 && c.green < 0.7 && c.blue < 0.7; };
    EXPECT_EQ(probe.count(empty, white), 0);
    EXPECT_GT(probe.count(empty, dim), pixels(empty) * 9 / 10);
    // The microphone's stand below the well, and the hint's white text.
    const platform::Rect stand(panel.center().x - 2, well.maxY() + 6, 4, 30);
    EXPECT_GT(probe.count(stand, white), 10);
    EXPECT_GT(probe.count(driver->visibleFrame(*overlay.hint), white), 20);

    release(*chat, false);
    EXPECT_FALSE(overlay.superview());
}

} // namespace
