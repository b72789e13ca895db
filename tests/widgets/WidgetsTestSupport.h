#pragma once

// Shared by the widgets tests: a temporary app home with a signed-in user,
// pictures with known pixels, and short video clips written with the ffmpeg
// libraries.

#include "AppHome.h"
#include "Canvas.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "Image.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TimeUtil.h"
#include "ZPServer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace widgetstest {

inline void resetSharedObjects() {
    ZPServer::resetForTesting();
    QV_ZPUserObject::resetForTesting();
    QV_ZPConstant::resetForTesting();
    QV_SkinManage::resetForTesting();
    TimeUtil::resetForTesting();
}

// Texts come from the built constants database in Simplified Chinese; dates
// are written in China's zone in the en_US locale.
class HomeTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        if (const char* old = std::getenv("ZPCHAT_RESOURCES")) previousResources_ = old;
        ::unsetenv("ZPCHAT_RESOURCES");
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
        platform::DateFormatter::setDefaultLocale("en_US");
        resetSharedObjects();
    }
    void TearDown() override {
        resetSharedObjects();
        if (previousResources_)
            ::setenv("ZPCHAT_RESOURCES", previousResources_->c_str(), 1);
        else
            ::unsetenv("ZPCHAT_RESOURCES");
        AppHomeTest::TearDown();
    }

    static void signInAs(const std::string& userId) { ZPServer::sharedServer().myself->userId = userId; }

    // A folder of the test's own inside the home (made).
    std::string folder(const std::string& name) const {
        const std::string path = home() + "/" + name;
        EXPECT_TRUE(platform::FileSystem::createDirectories(path));
        return path;
    }

private:
    std::optional<std::string> previousResources_;
};

// ---- pictures --------------------------------------------------------------------

// w x h points at scale 1, filled by vertical bands of the colours, left to
// right, of equal width.
inline platform::ImageRef bands(int w, int h, const std::vector<platform::Color>& colors, bool vertical = true) {
    return platform::Image::fromDrawing({double(w), double(h)}, 1.0, [&](platform::Canvas& c) {
        const double n = static_cast<double>(colors.size());
        for (size_t i = 0; i < colors.size(); ++i) {
            if (vertical)
                c.fillRect(platform::Rect(w * i / n, 0, w / n, h), colors[i]);
            else
                c.fillRect(platform::Rect(0, h * i / n, w, h / n), colors[i]);
        }
    });
}

inline platform::ImageRef solid(int w, int h, platform::Color color) {
    return platform::Image::solidColor(color, {double(w), double(h)}, 1.0);
}

// The colour a pixel is closest to among red, green, blue, white, black.
inline std::string hue(const platform::Color& c) {
    if (c.alpha < 0.5) return "clear";
    if (c.red > 0.7 && c.green > 0.7 && c.blue > 0.7) return "white";
    if (c.red < 0.3 && c.green < 0.3 && c.blue < 0.3) return "black";
    if (c.red >= c.green && c.red >= c.blue) return "red";
    if (c.green >= c.red && c.green >= c.blue) return "green";
    return "blue";
}

inline std::string hueAt(const platform::ImageRef& image, int x, int y) { return hue(image->pixel(x, y)); }

// ---- video clips -----------------------------------------------------------------

struct Clip {
    int width = 64;
    int height = 64;
    int frames = 3;
    int fps = 10;
    // The display rotation as av_display_rotation_get() reports it: degrees
    // counter-clockwise (-90 is a phone held upright: shown turned a quarter
    // clockwise, as such files report it).
    std::optional<double> rotation;
    // The colour of a pixel of every frame.
    std::function<platform::Color(int x, int y)> color = [](int, int) { return platform::Color::redColor(); };
};

// Writes the clip as MPEG-4 video in an MP4 file; false on any failure.
inline bool writeClip(const std::string& path, const Clip& clip) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0 || !out) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = stream && enc && frame && packet;
    if (ok) {
        enc->width = clip.width;
        enc->height = clip.height;
        enc->time_base = {1, clip.fps};
        enc->framerate = {clip.fps, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->gop_size = 12;
        enc->bit_rate = 4000000;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    }
    if (ok) {
        stream->time_base = enc->time_base;
        if (clip.rotation) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            ok = matrix != nullptr;
            if (matrix) {
                // Releases of the library disagree on the sense of the
                // setter; the getter's reading is what files carry.
                av_display_rotation_set(matrix, *clip.rotation);
                if (std::lround(av_display_rotation_get(matrix)) != std::lround(*clip.rotation))
                    av_display_rotation_set(matrix, -*clip.rotation);
            }
        }
    }
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    auto drain = [&] {
        while (avcodec_receive_packet(enc, packet) >= 0) {
            packet->duration = 1;
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) ok = false;
        }
    };
    if (ok) {
        frame->format = enc->pix_fmt;
        frame->width = clip.width;
        frame->height = clip.height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
        ok = ok && sws;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(clip.width) * clip.height * 3);
    for (int y = 0; ok && y < clip.height; ++y) {
        for (int x = 0; x < clip.width; ++x) {
            const platform::Color c = clip.color(x, y);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * clip.width + x) * 3];
            p[0] = static_cast<uint8_t>(c.red * 255);
            p[1] = static_cast<uint8_t>(c.green * 255);
            p[2] = static_cast<uint8_t>(c.blue * 255);
        }
    }
    for (int i = 0; ok && i < clip.frames; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* src[1] = {rgb.data()};
        const int srcStride[1] = {clip.width * 3};
        sws_scale(sws, src, srcStride, 0, clip.height, frame->data, frame->linesize);
        frame->pts = i;
        ok = ok && avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    if (ok && avcodec_send_frame(enc, nullptr) >= 0) drain();
    if (ok) ok = av_write_trailer(out) >= 0;
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

} // namespace widgetstest
