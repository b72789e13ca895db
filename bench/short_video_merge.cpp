// The recorder's merge of its segments into one movie: 1, 5 and 10
// segments of one second each, as the recorder writes them (H.264 at
// 240 x 432 with AAC, 2 channels at 16 kHz), joined
//
// - Merge/encode/<n>: decoded and encoded again at 30 frames a second, as
//   the recorder merges (the size kept: it is under the export's box);
// - Merge/copy/<n>: their packets copied as they stand, the quick form
//   that changes neither rate nor size.
//
// The printed ratios are the re-encoding over the copying for each count:
// what the re-encoding costs, in copies.

#include "BenchRatios.h"
#include "Image.h"
#include "MediaComposerFiles.h"
#include "MediaEncoders.h"
#include "MovieMerge.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Draws and encodes ten short movies into a temporary folder, then times joining the first few of
// them in two ways. A static MergeBenchWorld owns the folder and the segment paths, and main
// builds it before any benchmark starts. Both benchmarks go through mergeBenchRun, which takes a
// merge description from that world and picks the joining function by a flag. The segments are
// only read after that, so every run works on the same input.
constexpr int kMergeBenchWidth = 240;
constexpr int kMergeBenchHeight = 432;
constexpr int kMergeBenchFps = 30;
constexpr int kMergeBenchRate = 16000;
constexpr int kMergeBenchMaxSegments = 10;

// One second of pictures (a moving gradient) and a tone, as one segment.
bool mergeBenchWriteSegment(const std::string& path, int index) {
    using namespace platform;
    mediaencoders::EncoderSettings settings;
    settings.width = kMergeBenchWidth;
    settings.height = kMergeBenchHeight;
    settings.frameRate = kMergeBenchFps;
    // Four bits a second for each pixel: 4 x 240 x 432 = 414,720.
    settings.bitRate = 4 * kMergeBenchWidth * kMergeBenchHeight;
    settings.zeroLatency = true;
    settings.channels = 2;
    settings.sampleRate = kMergeBenchRate;
    settings.audioBitRate = 32000;
    mediaencoders::Encoder encoder(settings, 0);
    std::string error;
    composerfiles::Output output;
    // The encoder opens first because the streams below take their parameters from its codec
    // contexts.
    if (!encoder.open(&error) || !output.create("mov", path, error)) return false;
    std::vector<AVRational> bases;
    // The order matters: video becomes stream 0 and audio stream 1, the numbers by which the
    // packets choose their entry in bases.
    for (const AVCodecContext* codec : {encoder.video(), encoder.audio()}) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
        stream->time_base = codec->time_base;
        // The codec's own time base is kept because the muxer may change the stream's when the
        // header is written, while packets still count in the codec's.
        bases.push_back(codec->time_base);
    }
    if (!output.open(error)) return false;
    auto write = [&](mediaencoders::Packets& packets) {
        for (auto& [packet, stream] : packets) {
            // A picture packet without a duration gets 1000 / 30 = 33, by integer division.
            if (stream == 0 && packet->duration <= 0) packet->duration = 1000 / kMergeBenchFps;
            if (!composerfiles::writePacket(output.get(), packet.get(), bases[static_cast<size_t>(stream)], stream,
                                            error))
                return false;
        }
        // The same vector serves every picture, so packets left in it would be written again with
        // the next one.
        packets.clear();
        return true;
    };
    mediaencoders::PictureScaler scaler;
    mediaencoders::Packets packets;
    for (int n = 0; n < kMergeBenchFps; ++n) {
        const double t = static_cast<double>(n) / kMergeBenchFps;
        // The index shifts the first colour's green from 0.2 to 0.38 over ten segments, so that
        // they differ. Within a segment t runs from 0 to 29/30, moving the gradient's end from x =
        // 120 to x = 352.
        const auto image = Image::linearGradient(
            {kMergeBenchWidth, kMergeBenchHeight},
            {Color::rgba(0.9, 0.2 + 0.02 * index, 0.1), Color::rgba(0.1, 0.3, 0.9 - 0.5 * t)}, {0, 0},
            {kMergeBenchWidth * (0.5 + t), kMergeBenchHeight});
        auto frame = scaler.scaled(*image, kMergeBenchWidth, kMergeBenchHeight);
        if (!frame) return false;
        encoder.picture(frame.get(), t, packets);
        if (!write(packets)) return false;
    }
    // Interleaved stereo: 16,000 samples for each of 2 channels, left and right alike, holding a
    // 440 Hz sine of amplitude 8000.
    std::vector<int16_t> tone(static_cast<size_t>(kMergeBenchRate) * 2);
    for (int i = 0; i < kMergeBenchRate; ++i)
        tone[static_cast<size_t>(2 * i)] = tone[static_cast<size_t>(2 * i + 1)] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / kMergeBenchRate));
    encoder.sound(tone, 0, packets);
    // Flushing brings out what the encoder still holds, so it must come before the last write.
    encoder.flush(packets);
    return write(packets) && output.finish(error);
}

struct MergeBenchWorld {
    std::string folder;
    std::vector<std::string> segments;

    MergeBenchWorld() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = (std::filesystem::temp_directory_path() / ("short-video-merge-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kMergeBenchMaxSegments; ++i) {
            segments.push_back(folder + "/Movie-" + std::to_string(i) + ".mov");
            if (!mergeBenchWriteSegment(segments.back(), i)) {
                std::fprintf(stderr, "short_video_merge: segment %d not written\n", i);
                std::abort();
            }
        }
    }
    ~MergeBenchWorld() { std::filesystem::remove_all(folder); }

    // The count must lie between 0 and the number of segments, 10, or the range runs past the
    // vector's end. Every merge names the same output file, so two must not run at once.
    platform::MovieMerge merge(int count) const {
        platform::MovieMerge merge;
        merge.segments.assign(segments.begin(), segments.begin() + count);
        merge.outputPath = folder + "/merged.mov";
        return merge;
    }
};

const MergeBenchWorld& mergeBenchWorld() {
    static const MergeBenchWorld world;
    return world;
}

void mergeBenchRun(benchmark::State& state, bool encode) {
    // Fetched outside the loop, so preparing the input is never timed.
    const auto merge = mergeBenchWorld().merge(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto result = encode ? platform::mergeMovies(merge) : platform::concatenateMovies(merge);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            // SkipWithError does not leave the loop by itself, hence the return.
            return;
        }
        benchmark::DoNotOptimize(result.duration);
    }
}

void BM_MergeEncode(benchmark::State& state) { mergeBenchRun(state, true); }
void BM_MergeCopy(benchmark::State& state) { mergeBenchRun(state, false); }

// Iteration counts are fixed, so the library does not search for one: a repetition times one
// re-encoding, but three copies, whose time is averaged.
BENCHMARK(BM_MergeEncode)
    ->Name("Merge/encode")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(1)
    ->ComputeStatistics("min", bench::minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeCopy)
    ->Name("Merge/copy")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(3)
    ->ComputeStatistics("min", bench::minimum)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Writes the segments now; otherwise the first benchmark to run would do it. The folder is
    // removed when the static is destroyed at normal exit.
    mergeBenchWorld();
    bench::RatioReporter reporter("re-encoding / copying", "",
                                  {{"1 segment", "Merge/encode/1", "Merge/copy/1"},
                                   {"5 segments", "Merge/encode/5", "Merge/copy/5"},
                                   {"10 segments", "Merge/encode/10", "Merge/copy/10"}});
    return bench::runRepeated(argc, argv, reporter);
}
