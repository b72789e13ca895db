// Build-time generator of the stack's background music ("music/list"):
//
//   zpchat_music_tracks <output folder> [<espeak-ng program>]
//
// writes, for each track of the table below, <nn>.mp3 (22 s of a tone
// melody of its own, mono 16 kHz, with the track's name and artist spoken
// twice by espeak-ng over it when the program is given and works) and
// <nn>.png (a 120 x 120 cover), then tracks.json, the list the development
// server serves: [{"id", "name", "nikeName", "file", "cover", "length"}].
// tracks.json is written last, so its presence means every file is there.
#include "Canvas.h"
#include "Color.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on so that espeak-ng runs with the
// generator's own environment.
extern char** environ;

namespace {

// An entry's position in the table decides its id, file names, melody and cover colour. Inserting
// one in the middle therefore renumbers and changes every track after it; new ones are best added
// at the end.
struct MusicTrackEntry {
    const char* name;
    const char* nikeName;
};

// Chinese and Latin titles and artists; the artists begin with many
// initials (a polyphone and a digit among them) so the chooser's groups
// have something to show.
constexpr MusicTrackEntry kMusicTracks[] = {
    {"晨光序曲", "张伟"},          {"Morning Rain", "Anna Lee"},    {"夏夜微风", "王芳"},
    {"City Lights", "Ben Carter"}, {"雨后彩虹", "李娜"},            {"Ocean Drive", "Chloe Martin"},
    {"山间小路", "陈静"},          {"Golden Hour", "David Kim"},    {"春风十里", "刘洋"},
    {"Midnight Train", "Emma Brooks"}, {"远方的歌", "赵磊"},        {"Summer Breeze", "Frank Hill"},
    {"星空漫步", "孙丽"},          {"Paper Boats", "Grace Wood"},   {"海边的风", "周平"},
    {"Blue Horizon", "Henry Fox"}, {"月光小夜曲", "吴敏"},          {"Quiet Forest", "Iris Young"},
    {"红色的雨", "马超"},          {"Rain Dance", "Jack Moore"},    {"故乡的云", "高翔"},
    {"Sunrise Road", "Kate Bell"}, {"流水", "何静"},                {"Neon Rain", "Leo Gray"},
    {"Slow Waltz", "Lorraine Park"}, {"雪花", "林小雨"},            {"Happy Steps", "mia rose"},
    {"长安夜", "长风乐队"},        {"Echoes", "3D Band"},           {"轻舟", "徐然"},
    {"Silver Lake", "Nora Bennett"}, {"Evening Bells", "Oscar Reed"}, {"Tea House", "Peter Lane"},
    {"秋叶", "钱文"},              {"Desert Wind", "Rose Taylor"},  {"Feather", "Sophie Green"},
    {"Deep Blue", "Tess Cole"},    {"小河流淌", "杨雪"},            {"Free Spirit", "Uma Steele"},
    {"Velvet Sky", "Victor Hale"},
};

// The melody, the resampled speech and the encoder all use this rate, so samples can be mixed
// index by index.
constexpr int kMusicRate = 16000;
// Gives 16000 * 22 = 352000 samples a track, and is also the "length" written to the manifest.
constexpr int kMusicSeconds = 22;
// At 16000 samples a second a note is 8000 samples long, which makes 44 notes a track.
constexpr double kMusicNoteSeconds = 0.5;
// Where the spoken titles start, in seconds.
constexpr double kMusicSpeechAt[] = {0.5, 11.0};

// Looks for bytes of 0x80 and above, which UTF-8 uses for everything outside ASCII. An accented
// letter such as "é" thus counts as not Latin too.
bool musicIsLatin(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

// The samples of a 16-bit PCM WAV file, mixed to mono, with its rate.
bool musicReadWav(const std::string& path, std::vector<float>& samples, int& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the string empty and is turned away here by its size.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        // Goes from the highest byte down: the bytes 80 3E 00 00 give 0, 0, 62 and then 62 * 256 +
        // 128 = 16000.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    const auto le16 = [&](size_t at) {
        // The cast to a signed type matters for the samples: the bytes FF FF must read as -1, not
        // as 65535.
        return static_cast<int16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    int channels = 0, bits = 0;
    // Walks the chunks that follow the 12-byte RIFF header. Each has a 4-byte name and a 4-byte
    // size before its body, and unknown ones are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        size_t size = le32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
        } else if (id == "data") {
            // The format chunk has to come before the data; otherwise the channel count is still 0
            // and the file is refused. Only 16-bit samples are understood.
            if (channels <= 0 || bits != 16 || rate <= 0) return false;
            // A streamed file may give no real size: take what there is.
            size = std::min(size, bytes.size() - body);
            // A frame is one 2-byte sample for each channel. The division drops an incomplete
            // frame at the end, which keeps the reads below inside the body.
            const size_t frames = size / (2 * static_cast<size_t>(channels));
            samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<float>(le16(body + 2 * (f * static_cast<size_t>(channels) + static_cast<size_t>(c))));
                // The mean of the channels, scaled so that the lowest sample, -32768, becomes
                // -1.0.
                samples[f] = sum / static_cast<float>(channels) / 32768.0f;
            }
            return true;
        }
        // Chunk bodies are padded to an even length that the size does not count: a body of 5
        // bytes at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return false;
}

// The spoken text at kMusicRate, or nothing when espeak-ng is missing or fails.
std::vector<float> musicSpeech(const std::string& espeak, const std::string& wavPath, const MusicTrackEntry& track) {
    // An empty result is no error: the caller then mixes nothing in and the track keeps its melody
    // alone.
    if (espeak.empty()) return {};
    const std::string text = std::string(track.name) + ", " + track.nikeName;
    // One voice speaks the whole text, so a single name outside ASCII is enough to choose Mandarin
    // for both.
    const std::string voice = musicIsLatin(track.name) && musicIsLatin(track.nikeName) ? "en" : "cmn";
    std::vector<std::string> args = {espeak, "-v", voice, "-s", "150", "-w", wavPath, text};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn. No shell is involved, so titles need no quoting.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is taken as a path; PATH is not searched.
    if (posix_spawn(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    // Waiting for the child ensures that the WAV file is complete before it is read. A signal or
    // an exit code other than 0 gives up on the speech.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<float> raw;
    int rate = 0;
    const bool read = musicReadWav(wavPath, raw, rate);
    // Deleted whether or not it could be read, since the folder is meant to hold only the finished
    // tracks.
    std::remove(wavPath.c_str());
    if (!read || raw.empty()) return {};
    // Linear resampling is plenty for a voice over a melody.
    const double step = static_cast<double>(rate) / kMusicRate;
    std::vector<float> out(static_cast<size_t>(static_cast<double>(raw.size()) / step));
    for (size_t i = 0; i < out.size(); ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t k = static_cast<size_t>(at);
        const double frac = at - static_cast<double>(k);
        // The last sample has no successor and is blended with itself.
        const float next = k + 1 < raw.size() ? raw[k + 1] : raw[k];
        out[i] = static_cast<float>(raw[k] * (1 - frac) + next * frac);
    }
    return out;
}

// The track's melody: notes of a pentatonic scale in an order of its own.
std::vector<float> musicMelody(int index) {
    // Semitones above the root; 12, 14 and 16 repeat the first three an octave higher.
    static constexpr int kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16};
    std::vector<float> out(static_cast<size_t>(kMusicRate * kMusicSeconds));
    const size_t noteLength = static_cast<size_t>(kMusicNoteSeconds * kMusicRate);
    // The root climbs one semitone a track and starts again after twelve. Tracks 0 and 12 share
    // 196 Hz and differ only through the seed.
    const double root = 196.0 * std::pow(2.0, (index % 12) / 12.0);
    // Depends on the index alone, so every build makes the same melodies. The multiplication wraps
    // around at 32 bits, which is well defined for unsigned values.
    uint32_t seed = 2654435761u * static_cast<uint32_t>(index + 1);
    double frequency = root;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t inNote = i % noteLength;
        if (inNote == 0) {
            seed = seed * 1664525u + 1013904223u;
            // The note is picked from the top byte, because the low bits of such a generator
            // repeat after few steps. A step of 7 over a root of 196 Hz gives about 293.7 Hz.
            frequency = root * std::pow(2.0, kSteps[(seed >> 24) % std::size(kSteps)] / 12.0);
        }
        const double t = static_cast<double>(i) / kMusicRate;
        const double inSeconds = static_cast<double>(inNote) / kMusicRate;
        // Each note rises from zero within 20 ms, which softens the jump to a new frequency, and
        // then fades to about 0.22 of its strength by the end of its half second.
        const double envelope = std::min(1.0, inSeconds / 0.02) * std::exp(-3.0 * inSeconds);
        const double wave = std::sin(2 * std::numbers::pi * frequency * t) +
                            0.3 * std::sin(4 * std::numbers::pi * frequency * t);
        // The two sines together stay within 1.3, so the melody stays within 0.286 and leaves room
        // for the voice.
        out[i] = static_cast<float>(0.22 * envelope * wave);
    }
    return out;
}

bool musicEncodeMp3(const std::string& path, const std::vector<float>& samples) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!codec) {
        std::fprintf(stderr, "no MP3 encoder in libavcodec\n");
        return false;
    }
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp3", path.c_str()) < 0 || !format) return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = false;
    // A loop that runs once: break leaves it from any failing step and lands at the shared cleanup
    // below, with ok still false.
    do {
        context->sample_rate = kMusicRate;
        av_channel_layout_default(&context->ch_layout, 1);
        // Starts from 16-bit samples and switches to float when the encoder lists it. The copy
        // loop further down handles exactly these two formats.
        context->sample_fmt = AV_SAMPLE_FMT_S16P;
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP) context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->bit_rate = 32000;
        // One tick is one sample, so a frame's timestamp is simply the index of its first sample:
        // 5760 stands for 0.36 s.
        context->time_base = {1, kMusicRate};
        if (avcodec_open2(context, codec, nullptr) < 0) break;
        AVStream* stream = avformat_new_stream(format, nullptr);
        // Must follow avcodec_open2, which fills in parameters that the stream has to carry.
        if (!stream || avcodec_parameters_from_context(stream->codecpar, context) < 0) break;
        stream->time_base = context->time_base;
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(format, nullptr) < 0) break;
        // An encoder that takes frames of any length reports 0, and 1152 is used instead.
        const int frameSize = context->frame_size > 0 ? context->frame_size : 1152;
        bool failed = false;
        // Takes out every packet that is ready. The encoder holds samples back, so one frame may
        // give no packet and the loop then ends at once. Timestamps are rescaled because writing
        // the header may have changed the stream's time base.
        const auto drain = [&]() {
            while (avcodec_receive_packet(context, packet) == 0) {
                av_packet_rescale_ts(packet, context->time_base, stream->time_base);
                packet->stream_index = stream->index;
                if (av_interleaved_write_frame(format, packet) < 0) failed = true;
            }
        };
        for (size_t at = 0; at < samples.size() && !failed; at += static_cast<size_t>(frameSize)) {
            // Each round gets a new buffer, as the encoder may still hold the previous one.
            // Format, sample count and channel layout have to be set before av_frame_get_buffer,
            // which works out the size from them.
            av_frame_unref(frame);
            frame->nb_samples = frameSize;
            frame->format = context->sample_fmt;
            frame->sample_rate = kMusicRate;
            av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
            if (av_frame_get_buffer(frame, 0) < 0) {
                failed = true;
                break;
            }
            for (int i = 0; i < frameSize; ++i) {
                const size_t k = at + static_cast<size_t>(i);
                // Beyond the last sample the frame is filled with silence: with frames of 1152,
                // the last of 306 holds 640 samples and 512 zeros. The clamp catches peaks where
                // voice and melody add up to more than 1.
                const float v = k < samples.size() ? std::clamp(samples[k], -1.0f, 1.0f) : 0.0f;
                if (context->sample_fmt == AV_SAMPLE_FMT_FLTP)
                    reinterpret_cast<float*>(frame->data[0])[i] = v;
                else
                    reinterpret_cast<int16_t*>(frame->data[0])[i] = static_cast<int16_t>(v * 32767.0f);
            }
            frame->pts = static_cast<int64_t>(at);
            if (avcodec_send_frame(context, frame) < 0) failed = true;
            drain();
        }
        if (failed) break;
        // A null frame tells the encoder that the input is over; the drain after it collects what
        // was held back, without which the end of the track would be lost.
        avcodec_send_frame(context, nullptr);
        drain();
        ok = !failed && av_write_trailer(format) == 0;
    } while (false);
    // Reached on success and failure alike. The file is open only if avio_open succeeded, hence
    // the check.
    if (format->pb) avio_closep(&format->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_free_context(format);
    return ok;
}

bool musicDrawCover(const std::string& path, int index) {
    platform::Canvas canvas({120, 120}, 1);
    // Keeps the fraction only, so the colour goes round in a circle: index 8 gives 1.096 and thus
    // 0.096.
    const double hue = std::fmod(index * 0.137, 1.0);
    const auto channel = [hue](double shift) {
        // Stays between 0.10 and 0.80, so no cover is nearly black or white. The three channels
        // sit a third of a turn apart.
        return 0.45 + 0.35 * std::cos(2 * std::numbers::pi * (hue + shift));
    };
    canvas.fillRect(platform::Rect(0, 0, 120, 120), platform::Color::rgba(channel(0), channel(1.0 / 3), channel(2.0 / 3)));
    canvas.fillRect(platform::Rect(0, 80, 120, 40), platform::Color::white(0, 0.18));
    // A quaver: a round head, its stem and its flag.
    const auto white = platform::Color::white(1, 0.92);
    canvas.setFillColor(white);
    canvas.beginPath();
    canvas.addEllipse(platform::Rect(38, 68, 26, 20));
    canvas.fillPath();
    canvas.fillRect(platform::Rect(58, 28, 6, 50), white);
    canvas.beginPath();
    canvas.moveTo({64, 28});
    canvas.curveTo({74, 40}, {88, 42}, {84, 62});
    canvas.curveTo({82, 50}, {74, 46}, {64, 44});
    canvas.closePath();
    canvas.fillPath();
    return canvas.writePng(path);
}

} // namespace

// Returns 2 for wrong arguments, 1 when a file could not be written and 0 when the manifest is in
// place.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output folder> [<espeak-ng program>]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string espeak = argc == 3 ? argv[2] : "";
    if (espeak.empty()) std::fprintf(stderr, "music tracks: no espeak-ng, the tracks are tones only\n");
    constexpr int count = static_cast<int>(std::size(kMusicTracks));
    // The workers share this counter, and each increment hands an index to just one of them. File
    // names come from the index, so no two threads write to the same file.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&]() {
        // After a failure no worker starts another track, though those already under way are
        // finished.
        for (int i = next++; i < count && !failed; i = next++) {
            char stem[16];
            // Index 0 becomes "01". The manifest loop below forms the same stem on its own, so the
            // two have to change together.
            std::snprintf(stem, sizeof stem, "%02d", i + 1);
            auto samples = musicMelody(i);
            const auto speech = musicSpeech(espeak, folder + "/" + stem + ".speech.wav", kMusicTracks[i]);
            for (const double at : kMusicSpeechAt) {
                // The starts are samples 8000 and 176000. Speech that runs past the end of the
                // track is cut off.
                const size_t start = static_cast<size_t>(at * kMusicRate);
                // The melody drops to half under the voice and returns to full strength where the
                // speech ends.
                for (size_t k = 0; k < speech.size() && start + k < samples.size(); ++k)
                    samples[start + k] = 0.5f * samples[start + k] + 0.9f * speech[k];
            }
            if (!musicEncodeMp3(folder + "/" + stem + ".mp3", samples) ||
                !musicDrawCover(folder + "/" + stem + ".png", i)) {
                std::fprintf(stderr, "music tracks: cannot write track %s\n", stem);
                failed = true;
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one
    // worker and allows four at most.
    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
    // After the joins no thread touches the files, so the check and the manifest see the final
    // state.
    for (auto& t : threads) t.join();
    if (failed) return 1;

    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        char stem[8];
        std::snprintf(stem, sizeof stem, "%02d", i + 1);
        // The id has no leading zero, unlike the file names: the first track is "1" with "01.mp3".
        list.push_back({{"id", std::to_string(i + 1)},
                        {"name", kMusicTracks[i].name},
                        {"nikeName", kMusicTracks[i].nikeName},
                        {"file", std::string(stem) + ".mp3"},
                        {"cover", std::string(stem) + ".png"},
                        {"length", kMusicSeconds}});
    }
    const std::string manifest = folder + "/tracks.json";
    // Written under another name and renamed at the end, so a reader never finds a half-written
    // manifest under the real one.
    const std::string partial = manifest + ".part";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << list.dump(1);
        if (!out) return 1;
    }
    return std::rename(partial.c_str(), manifest.c_str()) == 0 ? 0 : 1;
}
