// What a chat of huge pictures costs: ten 16384 x 16384 pictures (some
// 32 KB each as PNG, a gigabyte each at full size) received through the
// picture bubble's loader and shown on ten image views keep the process
// within 100 MB of what it took before. Sanitizer builds inflate memory,
// so the bound is on the growth of the resident peak (VmHWM).

#include "ZIDadaTestSupport.h"

#include "ImageTestSupport.h"
#include "ImageView.h"
#include "Screen.h"
#include "TestRun.h"

#include <fstream>

namespace {

// The resident peak is this process's own.
ZPCHAT_TEST_PROCESS_PER_CASE("ChatPictureMemoryTest", "it reads the process's resident peak");

// Sets the resident peak back to what is resident now (Linux's
// /proc/self/clear_refs, "5").
void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident peak of this process in bytes (VmHWM of /proc/self/status).
int64_t residentPeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// A white 16384 x 16384 PNG (written one row at a time).
std::string hugeWhitePng() {
    return imagetest::pngBytes(16384, 16384, PNG_COLOR_TYPE_GRAY, 1, {imagetest::Rgba{255, 255, 255, 255}});
}

class ChatPictureMemoryTest : public ZIDadaLoaderTest {};

ZPCHAT_TEST_TIME_LIMIT("ChatPictureMemoryTest.TenHugePicturesShownInBubblesStayWithinAHundredMegabytes", 180);

} // namespace

TEST_F(ChatPictureMemoryTest, TenHugePicturesShownInBubblesStayWithinAHundredMegabytes) {
    constexpr int kPictures = 10;
    TestReply reply;
    reply.body = hugeWhitePng();
    reply.contentType = "image/png";
    ASSERT_LT(reply.body.size(), 100u * 1024);
    std::vector<std::string> urls;
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/huge/" + std::to_string(i) + ".png";
        http.reply("GET", path, reply);
        urls.push_back(http.url(path));
    }

    resetResidentPeak();
    const int64_t before = residentPeakBytes();
    ASSERT_GT(before, 0);
    std::vector<std::shared_ptr<platform::ImageView>> bubbles;
    int arrived = 0;
    for (const std::string& url : urls) {
        auto view = std::make_shared<platform::ImageView>();
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
            view, url, HBImageLayoutNormal, nullptr, nullptr,
            [&arrived](const platform::ImageRef&, const std::string&, const std::optional<ZIDadaError>&, bool) {
                ++arrived;
            });
        bubbles.push_back(view);
    }
    // Each decode reads 256 million pixels: slow under the sanitizers on a
    // busy machine, hence the longer wait.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return arrived == kPictures; }, 150))
        << arrived << " arrived";
    const int64_t after = residentPeakBytes();

    const platform::PixelBound screen = platform::Screen::pixelBound();
    for (const auto& view : bubbles) {
        ASSERT_TRUE(view->image());
        EXPECT_LE(view->image()->pixelWidth(), screen.width);
        EXPECT_LE(view->image()->pixelHeight(), screen.height);
    }
    std::printf("resident peak: %lld MB before, %lld MB after ten pictures\n",
                static_cast<long long>(before >> 20), static_cast<long long>(after >> 20));
    EXPECT_LT(after - before, 100ll * 1024 * 1024);
}
