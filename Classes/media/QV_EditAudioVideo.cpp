/*
 * Turns two kinds of edit into background jobs for the media composer: music laid under a video,
 * and a span cut out of a sound or video file. Each entry point first reserves an output path on
 * the caller's thread, then hands it with a work function to editAudioVideoRun, which runs the
 * work on the pool and reports to the completion. An empty path travels the same way and ends as a
 * failure, so callers handle errors in one place.
 */
#include "QV_EditAudioVideo.h"

#include "AppPaths.h"
#include "Log.h"
#include "MediaComposer.h"
#include "WorkerPool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

namespace {

// The composition's tracks: its pictures, the background and the video's
// own sound.
constexpr int kEditAudioVideoBackgroundTrack = 2;
constexpr int kEditAudioVideoOwnSoundTrack = 3;

// The flag is shared because the work and the completion are separate functions: the first writes
// it, the second reads it afterwards. When the work returns false its output is unlinked, which
// also takes away the empty file that exporterPath made to hold the name.
void editAudioVideoRun(std::string output, std::function<bool(const std::string&, std::string&)> work,
                       QV_EditAudioVideo::Completion completion) {
    auto ok = std::make_shared<bool>(false);
    platform::WorkerPool::shared().run(
        [output, work = std::move(work), ok] {
            std::string error;
            *ok = !output.empty() && work(output, error);
            if (!*ok) {
                if (!output.empty()) ::unlink(output.c_str());
                ZPLOG_WARN("media editing: {} not written: {}", output, output.empty() ? "no output folder" : error);
            }
        },
        [output, ok, completion = std::move(completion)] {
            if (completion) completion(output, *ok);
        });
}

} // namespace

std::string QV_EditAudioVideo::exporterPath() {
    const std::string folder = platform::AppPaths::documents();
    const long seconds = static_cast<long>(std::time(nullptr));
    // A second export within the same second finds output1700000000.mp4 taken and gets
    // output1700000000-1.mp4. O_EXCL makes the check and the creation one step, so two callers
    // cannot both win a name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string path = folder + "/output" + std::to_string(seconds);
        if (attempt > 0) path += "-" + std::to_string(attempt);
        path += ".mp4";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try; an unwritable folder would fail for each suffix
        // alike.
        if (errno != EEXIST) break;
    }
    ZPLOG_WARN("media editing: no output file can be made in {}", folder);
    return "";
}

QV_EditAudioVideo::AudioMix QV_EditAudioVideo::buildAudioMixWithVideoTrack(std::optional<int> videoTrack,
                                                                         float VideoVolume,
                                                                         std::optional<int> BGMTrack,
                                                                         float BGMVolume, double atTime) {
    AudioMix mix;
    mix.inputParameters.push_back({videoTrack, VideoVolume, atTime});
    mix.inputParameters.push_back({BGMTrack, BGMVolume, atTime});
    return mix;
}

void QV_EditAudioVideo::editVideoSynthesizeVieoPath(const std::string& videoPath, const std::string& BGMPath,
                                                    bool needOriginalVoice, double videoVolume, double BGMVolume,
                                                    Completion complition) {
    const AudioMix audioMix = buildAudioMixWithVideoTrack(
        needOriginalVoice ? std::optional<int>(kEditAudioVideoOwnSoundTrack) : std::nullopt,
        static_cast<float>(videoVolume), kEditAudioVideoBackgroundTrack, static_cast<float>(BGMVolume), 0);
    platform::BackgroundMix mix;
    mix.videoPath = videoPath;
    mix.backgroundPath = BGMPath;
    // With needOriginalVoice false the first entry has an empty track, which equals neither
    // constant, so keepOwnSound and ownVolume stay as BackgroundMix sets them.
    for (const auto& input : audioMix.inputParameters) {
        if (input.trackID == kEditAudioVideoOwnSoundTrack) {
            mix.keepOwnSound = true;
            mix.ownVolume = input.volume;
        } else if (input.trackID == kEditAudioVideoBackgroundTrack) {
            mix.backgroundVolume = input.volume;
        }
    }
    editAudioVideoRun(
        exporterPath(),
        [mix](const std::string& output, std::string& error) {
            return platform::composeBackgroundUnderVideo(mix, output, &error);
        },
        std::move(complition));
}

void QV_EditAudioVideo::cutAudioVideoResourcePath(const std::string& path, double startTime, double endTime,
                                                  Completion complition) {
    editAudioVideoRun(
        exporterPath(),
        [path, startTime, endTime](const std::string& output, std::string& error) {
            return platform::cutAudioSpan(path, startTime, endTime, output, &error);
        },
        std::move(complition));
}
