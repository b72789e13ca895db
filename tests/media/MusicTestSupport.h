#pragma once

// Shared by the music chooser's tests: the widget screens' fixture with the
// sound written to a file by SDL's disk driver, and the development server
// of this suite (its generated tracks, "music/list") with a signed-in user
// whose token the client sends; the client's configuration names the server
// for the API and for downloads.

#include "WidgetScreensTest.h"

#include "AudioOutput.h"
#include "AudioSession.h"
#include "BuildSettings.h"
#include "Database.h"
#include "DevServer.h"
#include "HttpClient.h"
#include "Md5.h"
#include "ProximitySensor.h"
#include "QV_AudioPlayerTool.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPSelectMusicModel.h"
#include "QV_ZPSelectMusic_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "TextField.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The recorder's side of the chooser: the tracks it was handed.
class MusicTestRecorder : public ZPSelectMusicVCDelegate {
public:
    void selectMusicVC(QV_ZPSelectMusic_QVVC&, const std::shared_ptr<QV_ZPSelectMusicModel>& music) override {
        chosen.push_back(music);
        soundingWhenChosen = QV_AudioPlayerTool::soundingPlayer() != nullptr;
    }
    std::vector<std::shared_ptr<QV_ZPSelectMusicModel>> chosen;
    // Whether a preview still sounded when the track was handed over.
    bool soundingWhenChosen = true;
};

class MusicTest : public WidgetScreensTest {
protected:
    static constexpr const char* kMusicApiKey = "music-test-key";
    static constexpr const char* kMusicUser = "10074";
    static constexpr const char* kMusicToken = "music-test-token";

    static void SetUpTestSuite() {
        folder_ = std::make_unique<zpchat::testing::ScratchFolder>("music-devserver");
        devserver::Options o;
        o.dataFolder = folder_->path();
        o.port = 0;
        o.apiKey = kMusicApiKey;
        o.logRequests = false;
        o.printSmsCodes = false;
        dev_ = std::make_unique<devserver::DevServer>(o);
        dev_->start();
        auto opened = platform::Database::open(folder_->path() + "/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_TRUE(opened.database->executeUpdate(
            "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, createTime, "
            "modifyTime) VALUES (?, 0, '8613700000074', '-', '-', 'Me', 0, 0)",
            {std::stoll(kMusicUser)}));
        ASSERT_TRUE(opened.database->executeUpdate(
            "INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, 0, 4e12)",
            {platform::md5Hex(kMusicToken), std::stoll(kMusicUser)}));
    }
    static void TearDownTestSuite() {
        platform::HttpClient::shared().resetForTesting();
        dev_.reset();
        folder_.reset();
    }

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound_.pathOf("device.raw").c_str(), 1);
        resetMedia();
        WidgetScreensTest::SetUp();
        ZPServer::resetForTesting();
        auto& server = ZPServer::sharedServer();
        server.myself->userId = kMusicUser;
        server.access_token = kMusicToken;
        server.config->apiUrl = dev_->baseUrl();
        server.config->downloadUrl = dev_->baseUrl();
        BuildSettings::shared().set("apiKey", kMusicApiKey);
        recorder = std::make_shared<MusicTestRecorder>();
    }
    void TearDown() override {
        if (chooser) chooser->actionQuit();
        chooser.reset();
        platform::HttpClient::shared().resetForTesting();
        ZPServer::resetForTesting();
        WidgetScreensTest::TearDown();
        resetMedia();
    }
    static void resetMedia() {
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::ProximitySensor::shared().resetForTesting();
    }

    // Runs the loop (real time for the server and the workers) without
    // moving the clock.
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 30); }
    // Waits until the chooser has shown every grouping it started and has
    // no request out.
    bool settled() {
        return waitFor([&] {
            return chooser->groupingsShown() == chooser->groupingsStarted() && !chooser->QV_isLoading();
        });
    }

    // The chooser, pushed with the recorder as its delegate, its first page
    // grouped.
    void openChooser() {
        chooser = std::make_shared<QV_ZPSelectMusic_QVVC>();
        chooser->delegate = recorder;
        chooser->init();
        pushAndSettle(chooser);
        ASSERT_TRUE(settled());
        ASSERT_FALSE(chooser->array.empty());
        driver->settle();
    }
    // The field's text as typed, with its edit events.
    void type(const std::string& text) {
        chooser->seekTextField->setText(text);
        chooser->textFieldDidChange(*chooser->seekTextField);
    }

    static std::vector<std::string> nikeNames(const std::vector<std::shared_ptr<QV_ZPSelectMusicModel>>& tracks) {
        std::vector<std::string> out;
        for (const auto& t : tracks) out.push_back(t->nikeName);
        return out;
    }

    std::shared_ptr<MusicTestRecorder> recorder;
    std::shared_ptr<QV_ZPSelectMusic_QVVC> chooser;

private:
    zpchat::testing::ScratchFolder sound_{"music-sound"};
    static inline std::unique_ptr<zpchat::testing::ScratchFolder> folder_;
    static inline std::unique_ptr<devserver::DevServer> dev_;
};
