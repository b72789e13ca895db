/*
 * Encodes mono 16-bit samples to a variable bit rate MP3 file with LAME. Opening sets up the
 * encoder, file and output buffer, each write encodes one block straight to disk, and closing
 * writes the encoder's rest and the info tag. A failure is remembered until the next open, so
 * closing reports on the whole take.
 */
#include "Mp3Writer.h"

#include "Log.h"

#include <lame/lame.h>

namespace platform {

namespace {

lame_global_flags* mp3WriterFlags(void* lame) { return static_cast<lame_global_flags*>(lame); }

} // namespace

bool Mp3Writer::open(const std::string& path, int sampleRate) {
    // Finishes a file still open; failed_ is cleared afterwards because this close may set it.
    close();
    failed_ = false;
    lame_global_flags* flags = lame_init();
    if (!flags)
        return false;
    lame_set_num_channels(flags, 1);
    lame_set_in_samplerate(flags, sampleRate);
    lame_set_out_samplerate(flags, sampleRate);
    lame_set_VBR(flags, vbr_default);
    lame_set_brate(flags, 64);
    lame_set_mode(flags, MONO);
    lame_set_quality(flags, 2);
    if (lame_init_params(flags) < 0) {
        ZPLOG_WARN("mp3 writer: the encoder refuses {} Hz", sampleRate);
        lame_close(flags);
        return false;
    }
    // Opened for reading too, since LAME reads the file back when it places its tag.
    file_ = std::fopen(path.c_str(), "wb+");
    if (!file_) {
        ZPLOG_WARN("mp3 writer: cannot write {}", path);
        lame_close(flags);
        return false;
    }
    lame_ = flags;
    // LAME's bound for one call: 1.25 x samples + 7200 bytes.
    buffer_.assign(kMaxSamplesPerWrite * 5 / 4 + 7200, 0);
    return true;
}

bool Mp3Writer::write(const int16_t* samples, size_t count) {
    // The buffer is sized for kMaxSamplesPerWrite, so larger blocks are refused whole.
    if (!file_ || count > kMaxSamplesPerWrite)
        return false;
    // Zero bytes is no failure: LAME holds samples until a frame is full.
    const int bytes = lame_encode_buffer(mp3WriterFlags(lame_), samples, samples, static_cast<int>(count),
                                         buffer_.data(), static_cast<int>(buffer_.size()));
    // Flushed block by block, so that the take so far can be played
    // while recording pauses.
    if (bytes < 0 ||
        (bytes > 0 && (std::fwrite(buffer_.data(), 1, static_cast<size_t>(bytes), file_) != static_cast<size_t>(bytes) ||
                       std::fflush(file_) != 0))) {
        failed_ = true;
        return false;
    }
    return true;
}

bool Mp3Writer::close() {
    if (!file_)
        return !failed_;
    const int bytes = lame_encode_flush(mp3WriterFlags(lame_), buffer_.data(), static_cast<int>(buffer_.size()));
    if (bytes < 0 ||
        (bytes > 0 && std::fwrite(buffer_.data(), 1, static_cast<size_t>(bytes), file_) != static_cast<size_t>(bytes)))
        failed_ = true;
    // Must follow the flush, as the tag at the start of the file describes the whole stream, and
    // precede lame_close, which frees the flags.
    lame_mp3_tags_fid(mp3WriterFlags(lame_), file_);
    lame_close(mp3WriterFlags(lame_));
    lame_ = nullptr;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace platform
