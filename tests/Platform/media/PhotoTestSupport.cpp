/*
 * Makes the small media files the photo tests need and keeps the library, pickers and main loop
 * from leaking state between tests. The fixture resets those shared objects both before and after
 * a test. Its helpers either write into the library folder directly or start a save and run the
 * main loop until the completion has stored its result.
 */
#include "PhotoTestSupport.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "Image.h"
#include "TestPatience.h"
#include "VideoClips.h"

#include <stdexcept>

using platform::PhotoLibrary;

namespace phototest {

std::string gifBytes() {
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                                        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01,
                                        0x00, 0x3b};
    // The length is passed because the data contains zero bytes, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

std::string stripedPng(int height, const std::vector<std::pair<int, platform::Color>>& stripes) {
    int width = 0;
    for (const auto& s : stripes) width += s.first;
    // At scale 1.0 a unit of drawing is one pixel. Stripes of 50, 300 and 50 give a width of 400
    // and are filled from x = 0, 50 and 350.
    auto image = platform::Image::fromDrawing(platform::Size{double(width), double(height)}, 1.0,
                                              [&](platform::Canvas& canvas) {
                                                  double x = 0;
                                                  for (const auto& [w, colour] : stripes) {
                                                      canvas.fillRect(platform::Rect(x, 0, w, height), colour);
                                                      x += w;
                                                  }
                                              });
    return image->pngData();
}

void writeRedVideo(const std::string& path, int width, int height) {
    mediatest::VideoClip clip;
    clip.width = width;
    clip.height = height;
    // Five frames at 25 per second last 0.2 s.
    clip.frames = 5;
    clip.fps = 25;
    // An exception ends the whole test, where an ASSERT would leave just this function and let the
    // test go on without its clip.
    if (!mediatest::writeVideoClip(path, clip)) throw std::runtime_error("test video: cannot write " + path);
}

} // namespace phototest

// The base class goes first, since the library is reset within the app home it sets up.
void PhotoLibraryTest::SetUp() {
    AppHomeTest::SetUp();
    clock = platform::RunLoop::main().useManualClock();
    PhotoLibrary::resetForTesting();
    platform::ImagePicker::setPresenter(nullptr);
    platform::MultiPhotoPicker::setPresenter(nullptr);
}

void PhotoLibraryTest::TearDown() {
    // Presenters go first because they may still point at locals of the finished test. The base
    // class is torn down last, in the reverse of SetUp.
    platform::ImagePicker::setPresenter(nullptr);
    platform::MultiPhotoPicker::setPresenter(nullptr);
    PhotoLibrary::resetForTesting();
    platform::RunLoop::main().resetForTesting();
    AppHomeTest::TearDown();
}

std::string PhotoLibraryTest::libraryFile(const std::string& name) const {
    return PhotoLibrary::folder() + "/" + name;
}

std::string PhotoLibraryTest::putFile(const std::string& name, const std::string& bytes) const {
    // EXPECT is used because ASSERT cannot be used in a function that returns a value; a failed
    // write is recorded and the path is still returned.
    EXPECT_TRUE(platform::FileSystem::createDirectories(PhotoLibrary::folder()));
    EXPECT_TRUE(platform::FileSystem::writeAtomically(libraryFile(name), bytes));
    return libraryFile(name);
}

std::vector<std::string> PhotoLibraryTest::listedIdentifiers(PhotoLibrary::Filter filter) const {
    std::vector<std::string> names;
    for (const auto& asset : PhotoLibrary::assets(filter)) names.push_back(asset.identifier);
    return names;
}

PhotoLibrary::SaveResult PhotoLibraryTest::saveAndWait(
    const std::function<void(PhotoLibrary::SaveCompletion)>& start) {
    std::optional<PhotoLibrary::SaveResult> result;
    start([&](const PhotoLibrary::SaveResult& r) { result = r; });
    EXPECT_FALSE(result) << "the completion ran inside the call";
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    // After a timeout the failure is already recorded, and a default result lets the caller go on
    // without reading an empty optional.
    return result.value_or(PhotoLibrary::SaveResult{});
}

bool PhotoLibraryTest::waitFor(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition, kPatienceSeconds);
}
