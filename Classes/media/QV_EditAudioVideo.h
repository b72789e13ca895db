#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Editing of local media files: a background track laid under a video, a
// span of sound cut into an M4A file. Stateless: class operations only.
// Each export runs on the worker pool and its completion comes on the main
// loop, always once, with the output path and whether it was written (a
// failed output is removed). Outputs are new files of the documents folder,
// "output<seconds since 1970>.mp4" with a "-<n>" added when that is taken.
class QV_EditAudioVideo {
public:
    using Completion = std::function<void(const std::string& outputPath, bool success)>;

    // The volumes of a composition's sounds from a time on: the video's own
    // sound (no track when it is left out), then the background.
    struct AudioMix {
        struct InputParameters {
            std::optional<int> trackID;
            float volume = 1;
            double atTime = 0;
        };
        std::vector<InputParameters> inputParameters;
    };

    // The background's first sound from the video's start, cut at its end
    // and never repeated, under the video's pictures (copied as they are),
    // with the video's own sound when asked and it has one; each at its
    // volume. A video without pictures and a background without sound fail.
    static void editVideoSynthesizeVieoPath(const std::string& videoPath, const std::string& BGMPath,
                                            bool needOriginalVoice, double videoVolume, double BGMVolume,
                                            Completion complition);
    // The sound from startTime to endTime seconds of a sound or video file,
    // as an M4A file.
    static void cutAudioVideoResourcePath(const std::string& path, double startTime, double endTime,
                                          Completion complition);
    static AudioMix buildAudioMixWithVideoTrack(std::optional<int> videoTrack, float VideoVolume,
                                                std::optional<int> BGMTrack, float BGMVolume, double atTime);
    // A fresh output path, its file made empty so that no other output
    // takes it; "" when the documents folder cannot be written.
    static std::string exporterPath();
};
