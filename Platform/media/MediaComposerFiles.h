#pragma once

// Inside the media layer only: the input and output files of composition
// and export (MediaComposer, MovieMerge) as the ffmpeg libraries open them.
// The ffmpeg types are only declared here.

#include <memory>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVRational;
struct AVStream;

namespace platform::composerfiles {

struct InputCloser {
    void operator()(AVFormatContext* context) const;
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// Opens a local regular file, its streams probed (a pipe or a device is
// refused before anything reads it; ffmpeg reads through the descriptor and
// the file protocol only). Null with `error` set when it does not open.
Input openInput(const std::string& path, std::string& error);

// The output file being written; removed unless finished.
class Output {
public:
    Output() = default;
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The container by ffmpeg's short name ("mov", "ipod", "mp4").
    bool create(const char* format, const std::string& path, std::string& error);
    // Opens the file and writes the header (the streams added first).
    bool open(std::string& error);
    bool finish(std::string& error);
    AVFormatContext* get() const { return context_; }

private:
    AVFormatContext* context_ = nullptr;
    std::string path_;
    bool finished_ = false;
};

// Adds a stream with the parameters (and the display rotation) of `in`.
AVStream* copyStream(AVFormatContext* output, const AVStream* in, std::string& error);

// Writes the packet (times in `from`) into the output's stream.
bool writePacket(AVFormatContext* output, AVPacket* packet, AVRational from, int streamIndex, std::string& error);

// The libraries' own messages would only repeat what the errors say: off.
void silenceLibraries();

} // namespace platform::composerfiles
