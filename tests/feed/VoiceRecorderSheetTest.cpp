// The composer's voice recorder sheet on the manual clock, with the
// microphone hearing a tone WAV made here: the countdown sends the take by
// itself at the limit as AMR-NB with no WAV left; the count-up with pause,
// continue and delete; a refused conversion keeps the take for another
// send; a refused microphone and a recorder that does not start say so.

#include "FeedScreenTestSupport.h"
#include "Platform/media/MediaAudioTestSupport.h"

#include "AppDelegateHooks.h"
#include "AudioDecoder.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileSystem.h"
#include "Label.h"
#include "Microphone.h"
#include "QV_ZPAudioRecorder_QVViewController.h"
#include "TestPaths.h"
#include "WavFile.h"
#include "addMsgVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class VoiceSheetListener : public QV_AudioRecorderDelegate {
public:
    void QV_AudioRecorderDidFinish(const std::string& file, int seconds) override { results.push_back({file, seconds}); }
    std::vector<std::pair<std::string, int>> results;
};

class VoiceRecorderSheetTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
        // What the microphone hears: a 440 Hz tone at the recorder's rate.
        const std::string tone = folder.pathOf("tone.wav");
        ASSERT_TRUE(platform::writeWavFile(tone, makeTone(8000, 1, 1.0, 440.0, [](double) { return 0.5; })));
        platform::Microphone::setSourcePath(tone);
    }
    void TearDown() override {
        AppDelegateHooks::shared().toast = nullptr;
        platform::Microphone::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        FeedScreenTest::TearDown();
    }
    // A sheet as the composer makes it, with its own listener.
    std::shared_ptr<QV_ZPAudioRecorder_QVViewController> openSheet(int maxTime) {
        auto sheet = std::make_shared<QV_ZPAudioRecorder_QVViewController>();
        sheet->delegate = listener;
        sheet->qv_maxTime = maxTime;
        sheet->init();
        navigation->pushViewController(sheet, false);
        step(0);
        return sheet;
    }
    // Moves the clock on in 50 ms steps, running what falls due.
    void step(double seconds) {
        const int steps = static_cast<int>(std::ceil(seconds / 0.05 - 1e-9));
        for (int n = 0; n <= steps; ++n) {
            // A hair past the end, so that what falls due at it runs.
            clock->advance(n < steps ? seconds / steps : 1e-6);
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
    }
    static bool shown(const std::shared_ptr<platform::View>& view) { return view && !view->isHidden(); }
    static std::string amrOf(const std::string& wav) { return wav.substr(0, wav.size() - 4) + ".amr"; }

    std::shared_ptr<VoiceSheetListener> listener = std::make_shared<VoiceSheetListener>();
    std::vector<std::string> toasts;
    zpchat::testing::ScratchFolder folder{"voice-sheet"};
};

} // namespace

TEST_F(VoiceRecorderSheetTest, TheCountdownSendsTheTakeByItselfAsAmrWithNoWavLeft) {
    auto composer = std::make_shared<addMsgVC>();
    composer->setDataType(addMsgVC::kDataAudio);
    navigation->pushViewController(composer, false);
    settle();
    composer->onAddAudio();
    settle();
    auto sheet = std::dynamic_pointer_cast<QV_ZPAudioRecorder_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->qv_maxTime, 60);
    const std::string wav = sheet->pathURL;
    EXPECT_TRUE(wav.ends_with(".wav")) << wav;
    EXPECT_TRUE(shown(sheet->backButton));
    EXPECT_FALSE(shown(sheet->deleteButton));
    EXPECT_EQ(sheet->noticeLabel->text(), localized("ZP_Recorder"));

    ASSERT_TRUE(driver->tap(sheet->recordButton));
    EXPECT_EQ(sheet->display(), QV_ZPAudioRecorder_QVViewController::Display::Recording);
    EXPECT_EQ(sheet->noticeLabel->text(), localized("QV_AudioRecorder_PauseRecorder"));
    EXPECT_TRUE(shown(sheet->deleteButton));
    EXPECT_FALSE(shown(sheet->backButton));
    step(1);
    EXPECT_EQ(sheet->timeLabel->text(), "0:59");
    step(58);
    EXPECT_EQ(sheet->timeLabel->text(), "0:01");
    EXPECT_EQ(navigation->topViewController(), sheet);
    step(1);
    settle();
    EXPECT_EQ(navigation->topViewController(), composer) << "the sheet closed";
    EXPECT_EQ(composer->timeLen, 60);
    const std::string amr = composer->qv_audioFile;
    EXPECT_EQ(amr, amrOf(wav));
    EXPECT_EQ(platform::FileSystem::readFile(amr).value_or("").substr(0, 6), "#!AMR\n");
    EXPECT_FALSE(platform::FileSystem::exists(wav));
    // The whole minute, heard: the tone's samples are there.
    const auto decoded = platform::decodeAudioFile(amr);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->duration(), 60, 0.1);
    EXPECT_TRUE(std::any_of(decoded->samples.begin(), decoded->samples.end(), [](int16_t s) { return std::abs(s) > 3000; }));
}

TEST_F(VoiceRecorderSheetTest, TheCountUpPausesContinuesAndDeletes) {
    auto sheet = openSheet(0);
    ASSERT_TRUE(sheet->audioRecorder);
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    step(2.7);
    EXPECT_EQ(sheet->timeLabel->text(), "0:02");
    EXPECT_TRUE(shown(sheet->timeLabel));
    driver->writeSnapshot("recording");
    // Paused: cancel and send, no tips; the clock stands still.
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    EXPECT_EQ(sheet->display(), QV_ZPAudioRecorder_QVViewController::Display::Paused);
    EXPECT_EQ(sheet->noticeLabel->text(), localized("QV_AudioRecorder_ContinueRecorder"));
    EXPECT_EQ(sheet->noticeLabel->textCut(), platform::TextCut::None) << "a longer prompt takes a smaller font";
    EXPECT_TRUE(shown(sheet->cancelButton));
    EXPECT_TRUE(shown(sheet->sendButton));
    EXPECT_FALSE(shown(sheet->tipsLabel));
    EXPECT_FALSE(shown(sheet->timeBar));
    EXPECT_TRUE(shown(sheet->timeLabel));
    step(5);
    EXPECT_EQ(sheet->timeCount, 2u);
    // Continued: the next second is a whole second later.
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    step(0.9);
    EXPECT_EQ(sheet->timeLabel->text(), "0:02");
    step(0.1);
    EXPECT_EQ(sheet->timeLabel->text(), "0:03");

    // Delete: back to the start, the take's file gone.
    const std::string wav = sheet->pathURL;
    ASSERT_TRUE(driver->tap(sheet->deleteButton));
    EXPECT_EQ(sheet->display(), QV_ZPAudioRecorder_QVViewController::Display::Idle);
    EXPECT_EQ(sheet->timeLabel->text(), "0:00");
    EXPECT_EQ(sheet->timeCount, 0u);
    EXPECT_FALSE(platform::FileSystem::exists(wav));

    // A new take into the same file, past a minute, sent.
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    step(65);
    EXPECT_EQ(sheet->timeLabel->text(), "1:05");
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    ASSERT_TRUE(driver->tap(sheet->sendButton));
    ASSERT_EQ(listener->results.size(), 1u);
    EXPECT_EQ(listener->results[0].first, amrOf(wav));
    EXPECT_EQ(listener->results[0].second, 65);
    EXPECT_FALSE(platform::FileSystem::exists(wav));
    EXPECT_NE(navigation->topViewController(), sheet);
    settle();

    // A take paused before its first second counts 0 seconds.
    auto quick = openSheet(0);
    ASSERT_TRUE(driver->tap(quick->recordButton));
    step(0.5);
    ASSERT_TRUE(driver->tap(quick->recordButton));
    ASSERT_TRUE(driver->tap(quick->sendButton));
    ASSERT_EQ(listener->results.size(), 2u);
    EXPECT_EQ(listener->results[1].second, 0);
}

TEST_F(VoiceRecorderSheetTest, ARefusedConversionKeepsTheTakeForAnotherSend) {
    auto sheet = openSheet(0);
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    step(2);
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    const std::string wav = sheet->pathURL;
    // Something in the AMR file's way.
    ASSERT_TRUE(platform::FileSystem::createDirectories(amrOf(wav) + "/in-the-way"));
    ASSERT_TRUE(driver->tap(sheet->sendButton));
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("QV_AudioRecorder_NotRecorder")}));
    EXPECT_TRUE(listener->results.empty());
    EXPECT_EQ(navigation->topViewController(), sheet);
    EXPECT_TRUE(shown(sheet->sendButton));
    EXPECT_GT(platform::FileSystem::readFile(wav).value_or("").size(), 44u + 2 * 8000 * 2 - 1000);

    ASSERT_TRUE(platform::FileSystem::removeItem(amrOf(wav)));
    ASSERT_TRUE(driver->tap(sheet->sendButton));
    ASSERT_EQ(listener->results.size(), 1u);
    EXPECT_EQ(listener->results[0].second, 2);
    EXPECT_EQ(platform::FileSystem::readFile(amrOf(wav)).value_or("").substr(0, 6), "#!AMR\n");
    EXPECT_FALSE(platform::FileSystem::exists(wav));
}

TEST_F(VoiceRecorderSheetTest, ARefusedMicrophoneOrARecorderThatDoesNotStartSaysSo) {
    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Denied);
    auto refused = openSheet(60);
    EXPECT_FALSE(refused->audioRecorder);
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("ZP_CanNotOpenMicr")}));
    ASSERT_TRUE(driver->tap(refused->recordButton));
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_EQ(refused->display(), QV_ZPAudioRecorder_QVViewController::Display::Idle);
    ASSERT_TRUE(driver->tap(refused->backButton));
    settle();
    toasts.clear();

    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
    auto sheet = openSheet(60);
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    step(1);
    ASSERT_TRUE(driver->tap(sheet->deleteButton));
    // The take's file cannot be made again: the sheet stays idle and says so.
    ASSERT_TRUE(platform::FileSystem::createDirectories(sheet->pathURL + "/in-the-way"));
    ASSERT_TRUE(driver->tap(sheet->recordButton));
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("QV_AudioRecorder_NotStarted")}));
    EXPECT_EQ(sheet->display(), QV_ZPAudioRecorder_QVViewController::Display::Idle);
    EXPECT_EQ(sheet->noticeLabel->text(), localized("ZP_Recorder"));
    step(2);
    EXPECT_EQ(sheet->timeCount, 0u);
    platform::FileSystem::removeItem(sheet->pathURL);
}
