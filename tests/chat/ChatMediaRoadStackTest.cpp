// The media road of a chat through the whole local server stack, the partner
// in a zpchat-e2e-client process of his own: what I send from the chat
// screen (a photo cropped in the image editor, a held voice clip, a camera
// video, a place picked on the map) reaches him with the address the stack
// serves my very bytes at (the place with its position and address),
// and a file of his with a hostile name is saved here byte for byte under
// that name made safe, inside the download folder.

#include "ChatStackTestSupport.h"

#include "AudioSession.h"
#include "Button.h"
#include "Canvas.h"
#include "DownloadManager.h"
#include "FileSystem.h"
#include "Geocoder.h"
#include "Image.h"
#include "LocationService.h"
#include "Microphone.h"
#include "NavigationController.h"
#include "QV_KKCutTool.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKImageToolRegistry.h"
#include "QV_KKToolBarItem.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "StackPeerProcess.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "VideoClips.h"
#include "WavFile.h"
#include "Label.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPDownloads.h"
#include "ZPLocationVC.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

ZPCHAT_TEST_TIME_LIMIT("ChatMediaRoadStackTest", 180);

namespace {

class ChatMediaRoadStackTest : public ChatStackTest {
protected:
    void SetUp() override {
        ChatStackTest::SetUp();
        platform::DownloadManager::shared().resetForTesting();
    }
    void TearDown() override {
        pat.reset();
        platform::Microphone::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::Geocoder::resetForTesting();
        platform::LocationService::resetForTesting();
        ChatStackTest::TearDown();
    }

    bool until(const std::function<bool()>& done) { return client->runUntil(done); }

    // Pat signed up and online in his own process, me signed in and online
    // here, and Pat's chat open.
    std::shared_ptr<Chat> openChatWithPat() {
        const auto up = client->signUp("13900000471", "pat-pw", "Pat");
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        patId = std::to_string(up.dict.value("userId", int64_t{0}));
        EXPECT_TRUE(client->signUp("13900000472", "me-pw", "Mia").ok());
        EXPECT_TRUE(client->signIn("13900000472", "me-pw").ok());
        EXPECT_TRUE(client->loginXmpp());
        pat = startStackPeer(*stack, kChatStackKey, "13900000471", "pat-pw", platform::AppPaths::home(), "pat",
                             [&](const auto& done) { return until(done); });
        patDb = askStackPeer(*pat, {{"op", "dbFile"}}, [&](const auto& done) { return until(done); })
                    .value("path", std::string());
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = patId;
        row->userNickname = "Pat";
        row->status = 2;
        EXPECT_TRUE(row->insert());
        patRow = row;
        return openChat(row);
    }

    // The address Pat's copy of my message holds, once he has it.
    std::string patGot(const MsgRef& mine) {
        std::string url;
        const bool got = until([&] {
            const auto content = StackClient::storedValue(patDb, StackClient::myUserId(), mine->messageId.value_or(""),
                                                          "content");
            url = content && content->is_string() ? content->get<std::string>() : std::string();
            return url.rfind("http", 0) == 0;
        });
        EXPECT_TRUE(got) << "Pat has no address for " << mine->messageId.value_or("");
        return url;
    }
    // What the stack serves at one of its addresses.
    std::string served(const std::string& url) const {
        const std::string base = stack->api().baseUrl();
        if (url.rfind(base, 0) != 0) return "(not the stack's: " + url + ")";
        httplib::Client http("127.0.0.1", stack->api().port());
        auto reply = http.Get(url.substr(base.size() - 1));
        return reply && reply->status == 200 ? reply->body : std::string();
    }
    static std::string bytesOf(const MsgRef& m) {
        return platform::FileSystem::readFile(m->fileName().value_or("")).value_or("(no file)");
    }

    std::unique_ptr<ClientProcess> pat;
    std::shared_ptr<QV_ZPUserObject> patRow;
    std::string patId;
    std::string patDb;
};

TEST_F(ChatMediaRoadStackTest, APhotoCroppedInTheEditorAVoiceClipAndAVideoReachThePartnerAsSent) {
    auto chat = openChatWithPat();

    // The recent photo, blue on its left half and red on its right, opened
    // in the editor from the chat's offer and cropped to its left half.
    platform::Canvas canvas(platform::Size(400, 300), 1);
    canvas.fillRect(platform::Rect(0, 0, 200, 300), platform::Color::fromRgb(0x3366CC));
    canvas.fillRect(platform::Rect(200, 0, 200, 300), platform::Color::fromRgb(0xCC3333));
    chat->composer().screenImage = canvas.makeImage();
    chat->screenShotView->setHidden(false);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(chat->screenShotView));
    settle();
    auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto editor = std::dynamic_pointer_cast<QV_KKImageEditor_QVViewController>(presented->topViewController());
    ASSERT_TRUE(editor);
    std::shared_ptr<QV_KKToolBarItem> cut;
    for (const auto& item : editor->toolItems())
        if (item->imgToolInfo && item->imgToolInfo->toolName == "QV_KKCutTool") cut = item;
    ASSERT_TRUE(cut);
    ASSERT_TRUE(driver->tap(*cut));
    settle();
    auto tool = std::dynamic_pointer_cast<QV_KKCutTool>(editor->currentTool());
    ASSERT_TRUE(tool);
    const platform::Rect whole = tool->gridView->clippingRect();
    tool->gridView->moveKnob(QV_KKCutGridView::kRightBottom, {whole.width() / 2, whole.height()});
    ASSERT_TRUE(driver->tap(editor->finishButton));
    ASSERT_TRUE(until([&] { return !editor->isApplying() && !editor->currentTool(); }));
    settle();
    ASSERT_TRUE(driver->tap(editor->finishButton));
    settle();
    ASSERT_EQ(chat->array.size(), 1u);
    const auto photo = chat->array.back();
    EXPECT_EQ(photo->type, Msg::kTypeImage);
    EXPECT_EQ(photo->location_x, 200);
    EXPECT_EQ(photo->location_y, 300);

    // A voice clip: the talk button held for two seconds of tone.
    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
    platform::PcmAudio tone{8000, 1, {}};
    for (int i = 0; i < 8000; ++i)
        tone.samples.push_back(
            static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * 400 * i / 8000.0))));
    const std::string source = platform::AppPaths::home() + "/microphone.wav";
    ASSERT_TRUE(platform::writeWavFile(source, tone));
    platform::Microphone::setSourcePath(source);
    auto& bar = chat->composer();
    ASSERT_TRUE(driver->tap(bar.recordBtnLeft));
    window->layoutIfNeeded();
    platform::Touch touch;
    touch.locationInWindow = touch.previousLocationInWindow = driver->visibleFrame(*bar.recordBtn).center();
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    window->sendTouchesBegan({touch});
    ASSERT_TRUE(chat->recording);
    clock->advance(2.2);
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    window->sendTouchesEnded({touch});
    ASSERT_EQ(chat->array.size(), 2u);
    const auto voice = chat->array.back();
    EXPECT_EQ(voice->type, Msg::kTypeVoice);
    EXPECT_EQ(voice->timeLen, 2);

    // A video the camera recorded.
    const std::string recorded = platform::AppPaths::home() + "/recorded.mp4";
    ASSERT_TRUE(mediatest::writeVideoClip(recorded, {}));
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    chat->cameraVCDidFinishWithVideoPath(*camera, recorded, 2);
    ASSERT_EQ(chat->array.size(), 3u);
    const auto video = chat->array.back();
    EXPECT_EQ(video->type, Msg::kTypeVideo);

    // Pat gets each with an address where the stack serves what I sent:
    // the cropped photo (its left half, all blue), the clip and the video.
    for (const auto& mine : {photo, voice, video}) {
        SCOPED_TRACE(mine->type.value_or(0));
        const std::string url = patGot(mine);
        EXPECT_EQ(served(url), bytesOf(mine));
        // And my copy turns sent.
        EXPECT_TRUE(until([&] {
            const auto sent = StackClient::storedValue(StackClient::myDbFile(), patId, *mine->messageId, "isSend");
            return sent && *sent == 1;
        }));
    }
    const auto got = platform::Image::decode(served(patGot(photo)));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixelWidth(), 200);
    EXPECT_EQ(got->pixelHeight(), 300);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{195, 295}}) {
        const auto c = got->pixel(x, y);
        EXPECT_NEAR(c.blue, 0xCC / 255.0, 0.08) << x << "," << y;
        EXPECT_NEAR(c.red, 0x33 / 255.0, 0.08) << x << "," << y;
    }

    // The three bubbles as they read, reopened in each language.
    for (const char* language : {"en", "zh"}) {
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        navigation->popViewController(false);
        settle();
        openChat(patRow);
        driver->settle();
        driver->writeSnapshot(std::string("media-road-") + language);
    }
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
}

TEST_F(ChatMediaRoadStackTest, APartnersFileOfAHostileNameIsSavedByteForByteUnderItMadeSafeInTheDownloadFolder) {
    auto chat = openChatWithPat();
    // The name's one '/' makes it a path: what is left of it is its last
    // part, kept as it reads.
    const std::string name = "$(touch x);..%2f..%2fetc%2fpasswd <script>x</script> `id`.txt";
    const std::string safe = "script> `id`.txt";
    const std::string bytes = "first line\nsecond line\n\x01\x02 end\n";
    const auto sent = askStackPeer(*pat, {{"op", "sendFile"}, {"to", StackClient::myUserId()}, {"name", name},
                                          {"bytes", bytes}},
                                   [&](const auto& done) { return until(done); });
    ASSERT_TRUE(sent.value("ok", false)) << sent.dump();
    const std::string id = sent.value("messageId", std::string());
    ASSERT_TRUE(until([&] {
        return std::any_of(chat->array.begin(), chat->array.end(),
                           [&](const MsgRef& m) { return m->messageId == id; });
    })) << "the file never showed";
    MsgRef file;
    for (const auto& m : chat->array)
        if (m->messageId == id) file = m;
    EXPECT_EQ(file->type, Msg::kTypeFile);

    platform::post(zpchatcells::kSystemFileNotification, file);
    settle();
    auto detail = std::dynamic_pointer_cast<QV_ZPFileDetail_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->fileTitleLabel->text(), safe);
    driver->writeSnapshot("hostile-file");
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    const auto done = [&] { return ZPDownloads::manager().receipt(detail->shareFieldUrl, safe); };
    ASSERT_TRUE(until([&] { return done().state == platform::DownloadReceipt::Completed; }));
    const std::string saved = done().filePath;
    EXPECT_EQ(std::filesystem::path(saved).filename().string(), safe);
    EXPECT_TRUE(platform::FileSystem::isPathInside(ZPDownloads::folder(), saved)) << saved;
    EXPECT_EQ(platform::FileSystem::readFile(saved), bytes);
    EXPECT_FALSE(std::filesystem::exists("x")) << "the name ran as a command";
}

TEST_F(ChatMediaRoadStackTest, APlacePickedOnTheMapReachesThePartnerWithItsAddress) {
    auto chat = openChatWithPat();
    // The device in Shenzhen; the stack's geocoder names its places.
    platform::Geocoder::setServiceUrl(stack->api().baseUrl());
    platform::LocationService::configure(
        {true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse, platform::LocationCoordinate{22.5430961, 113.9}});
    chat->onLocation();
    settle();
    auto map = std::dynamic_pointer_cast<ZPLocationVC>(navigation->topViewController());
    ASSERT_TRUE(map);
    ASSERT_TRUE(until([&] { return !map->nearMarkArray().empty() && map->model; }));
    settle();
    const ZPPlaceMarkModel first = map->nearMarkArray().front();
    EXPECT_FALSE(first.name.empty());
    ASSERT_TRUE(map->sendButton);
    ASSERT_TRUE(driver->tap(map->sendButton));
    ASSERT_TRUE(until([&] { return !chat->array.empty(); }));
    settle();
    const auto place = chat->array.back();
    EXPECT_EQ(place->type, Msg::kTypeLocation);

    // Pat's copy: the place's position and its address, with the map's picture.
    EXPECT_TRUE(platform::Image::decode(served(patGot(place)))) << "no map picture at Pat's address";
    const auto column = [&](const char* name) {
        return StackClient::storedValue(patDb, StackClient::myUserId(), *place->messageId, name)
            .value_or(nlohmann::json());
    };
    EXPECT_EQ(column("objectId"), first.name);
    EXPECT_NEAR(column("location_x").get<double>(), first.latitude, 1e-5);
    EXPECT_NEAR(column("location_y").get<double>(), first.longitude, 1e-5);
    EXPECT_TRUE(until([&] {
        const auto sent = StackClient::storedValue(StackClient::myDbFile(), patId, *place->messageId, "isSend");
        return sent && *sent == 1;
    }));
    settle();
    driver->writeSnapshot("place");
}

} // namespace
