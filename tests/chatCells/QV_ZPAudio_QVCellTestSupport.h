#pragma once

// Fixture of the voice bubble's and the voice player's tests: the cells'
// host with the sound written to a file of the test's own by SDL's disk
// driver, fresh media objects, voice files made by the test (a tone as
// WAV, frames as AMR-NB) and voice messages stored in the friend's table.

#include "ChatCellHostTestSupport.h"
#include "Platform/media/MediaAudioTestSupport.h"

#include "AppPaths.h"
#include "FileInfo.h"
#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioSession.h"
#include "FileSystem.h"
#include "ProximitySensor.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPAudio_QVCell.h"
#include "TestPaths.h"
#include "TestPatience.h"
#include "WavFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

// A tone at the output's own rate and channels (so it plays sample for
// sample): 441 Hz, half of full scale, none of its samples zero.
inline platform::PcmAudio audioCellTone(double seconds) {
    return makeTone(platform::AudioOutput::kSampleRate, platform::AudioOutput::kChannels, seconds, 441.0,
                    [](double) { return 0.5; });
}

// An AMR-NB file as the phone records it ("#!AMR\n" and 20 ms frames),
// here of 4.75 kbit/s frames with arbitrary bits.
inline std::string audioCellAmrBytes(int frames) {
    std::string bytes = "#!AMR\n";
    std::mt19937 random(7);
    for (int i = 0; i < frames; ++i) {
        bytes.push_back(0x04); // frame type 0 (4.75 kbit/s), quality bit set
        for (int b = 0; b < 12; ++b) bytes.push_back(static_cast<char>(random() & 0xFF));
    }
    return bytes;
}

class AudioCellTest : public ChatCellHostTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        resetMedia();
        ChatCellHostTest::SetUp();
        // Downloaded voices of earlier runs (a reused port names the same
        // address) are not this test's.
        platform::FileSystem::removeItem(platform::AppPaths::caches() + "/voice");
        for (const auto& name : platform::FileSystem::contentsOfDirectory(FileInfo::temporaryMediaFolder()))
            if (name.size() >= 32 && name.find_first_not_of("0123456789abcdef") >= 32)
                platform::FileSystem::removeItem(FileInfo::temporaryMediaFolder() + name);
    }
    void TearDown() override {
        ChatCellHostTest::TearDown();
        resetMedia();
    }
    static void resetMedia() {
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::ProximitySensor::shared().resetForTesting();
    }

    // A tone as a recording of mine: in the app home, where my recordings
    // are kept (a voice of mine is read only from my own folders).
    std::string writeTone(const std::string& name, const platform::PcmAudio& tone) const {
        const std::string voices = platform::AppPaths::home() + "/voices";
        EXPECT_TRUE(platform::FileSystem::createDirectories(voices));
        const std::string path = voices + "/" + name;
        EXPECT_TRUE(platform::writeWavFile(path, tone)) << path;
        return path;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = folder.pathOf(name);
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes)) << path;
        return path;
    }
    static std::string fileBytes(const std::string& path) { return platform::FileSystem::readFile(path).value_or(""); }

    // A voice of `seconds` length: mine (its local file in fileName, an
    // address in content) or the friend's (an address in content).
    MsgRef storeVoice(const std::string& id, bool mine, double seconds, const std::string& file,
                      int isReadDel = 0) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeVoice;
        m->fromUserId = mine ? kMe : kFriend;
        m->fromUserName = mine ? "Me" : kFriendName;
        m->toUserId = mine ? kFriend : kMe;
        if (mine) {
            m->setFileName(file);
            m->content = "http://file.invalid/" + id + ".amr";
        } else {
            m->content = file;
        }
        m->timeLen = seconds;
        m->isSend = 1;
        m->isRead = 0;
        m->isReadDel = isReadDel;
        m->timeSend = clock->wallNow() - 60;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    std::shared_ptr<QV_ZPAudio_QVCell> voiceCell(int row) {
        return std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(host->cellAt(row));
    }
    // Taps the row's voice bubble and lets the run loop deliver.
    void tapVoice(int row) {
        auto cell = voiceCell(row);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver->tap(cell->audioPlayer->qv_tapView));
        step(0);
    }
    // Runs the loop on real time (the clock still) until `done` holds.
    bool waitReal(const std::function<bool()>& done, double seconds = kPatienceSeconds) {
        return platform::RunLoop::main().runUntil(done, seconds);
    }

    // Waits (real time: the device writes at its own pace) until the device
    // has written at least `count` sounded samples.
    std::vector<int16_t> waitForSounded(size_t count) {
        return waitForSoundedSamplesIn(folder.pathOf("device.raw"), count);
    }

    zpchat::testing::ScratchFolder folder{"voice-cell"};
};
