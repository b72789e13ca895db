#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One movie made of several (the recorder's segments), with the ffmpeg
// libraries. Segments are local files, named by path or "file://" URL, in
// the order they play; each one's pictures and sound go in at a cursor that
// advances by the segment's own length (a segment without sound adds
// silence for its length; one that cannot be read or has no pictures is
// left out and logged). The output is a QuickTime movie, written at
// `outputPath` (created or truncated) and removed when the merge fails or
// is cancelled.
struct MovieMerge {
    std::vector<std::string> segments;
    std::string outputPath;
    // The export's box, in the picture's own orientation: the longer side
    // at most this, the shorter at most that. A larger picture is scaled
    // down into it, its aspect kept; a smaller one keeps its size (the box
    // caps, it never enlarges).
    int maxLongSide = 1280;
    int maxShortSide = 720;
    int frameRate = 30;
    // Ends the work as soon as it turns true, from any thread.
    std::shared_ptr<const std::atomic<bool>> cancelled;
    // Called on the merging thread with the share done so far, 0 to 1.
    std::function<void(double)> progress;
};

struct MovieMergeResult {
    bool ok = false;
    std::string error;
    // Seconds of the output, its picture size and how many segments went in.
    double duration = 0;
    int width = 0;
    int height = 0;
    int segments = 0;
    // The length of the segments that could be read, failed merges too.
    double segmentSeconds = 0;
};

// The render size of a picture of `width` x `height` under the box (even
// sides, at least 2).
void movieMergeRenderSize(int width, int height, int maxLongSide, int maxShortSide, int* outWidth, int* outHeight);

// Decodes every segment and encodes one movie at `frameRate` frames a
// second (each slot shows the last picture due by then) at the render size
// of the first segment's picture (later segments' pictures scaled to it),
// H.264 and AAC at 44.1 kHz stereo. Blocks: run it on a worker.
MovieMergeResult mergeMovies(const MovieMerge& merge);

// The same joining with every packet copied as it stands (no decoding, no
// re-encoding, no size or rate change); the segments must carry the same
// codecs at the same sizes. The quick form a benchmark sets against the
// re-encoding. Blocks.
MovieMergeResult concatenateMovies(const MovieMerge& merge);

// A merge running on the worker pool. `done` comes on the main run loop,
// once, unless cancelled first (then never). Dropping the handle cancels
// the merge (its unfinished file is removed). Main thread.
class MovieExport {
public:
    static std::shared_ptr<MovieExport> start(MovieMerge merge, std::function<void(const MovieMergeResult&)> done);

    // 0 to 1, any thread.
    double progress() const { return state_->progress.load(); }
    bool isFinished() const { return finished_; }
    // Stops the work; `done` is not called.
    void cancel();

    MovieExport();
    ~MovieExport();
    MovieExport(const MovieExport&) = delete;
    MovieExport& operator=(const MovieExport&) = delete;

private:
    // Shared with the worker.
    struct State {
        std::atomic<double> progress{0};
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    };
    std::shared_ptr<State> state_;
    bool finished_ = false;
};

} // namespace platform
