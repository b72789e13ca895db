#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

// One file of the sample messages, made in the upload folder.
struct SampleFile {
    // Its address, served back by the stack like an upload.
    std::string url;
    std::string fileName;
    int64_t size = 0;
    // Pictures and video: the size of the (first) picture in pixels.
    int width = 0;
    int height = 0;
    // Voice and video: the length in whole seconds.
    int seconds = 0;
};

// The media of the sample messages, made afresh each time.
struct SampleMediaFiles {
    SampleFile picture; // PNG drawn with Cairo
    SampleFile map;     // PNG: a map snapshot with a pin
    SampleFile voice;   // WAV, 8 kHz 16-bit mono PCM, written with libavformat
    SampleFile video;   // MP4 with MPEG-4 video, drawn with Cairo, encoded with libavcodec
    SampleFile document; // PDF drawn with Cairo
    std::string baseUrl; // the server's, which the sample web pages lie under
};

// Draws and encodes the media into <uploadFolder>/files/<new id>/ and
// names each by `baseUrl` ("http://host:port/") + "files/<id>/<name>";
// false with the reason in *error.
bool makeSampleMedia(const std::string& uploadFolder, const std::string& baseUrl, SampleMediaFiles* media,
                     std::string* error);

// The bodies of the sample messages of the other kinds, as the app's own
// session writes them: the picture (2), the bundle sticker `gifSticker`
// (5), the voice (3), the video (6) with its first frame's size, the file
// (9), a location with its map snapshot (4), a merged record of five texts
// (85), a reply (94), a card of the sender (8), a red packet (28), a
// transfer (29), a join request waiting for approval (10), a read-once
// setting (365), a cancelled video call (113), a nudge (84), an article
// (80) and a link (82). Times follow `now` a thousandth of a second apart.
std::vector<nlohmann::json> sampleMediaBodies(int64_t fromUserId, const std::string& fromName, int64_t toUserId,
                                              const std::string& toName, double now, const SampleMediaFiles& media,
                                              const std::string& gifSticker);

} // namespace devserver
