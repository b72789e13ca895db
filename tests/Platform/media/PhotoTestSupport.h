#pragma once

#include "AppHome.h"
#include "Color.h"
#include "ImagePicker.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace phototest {

// A 1 x 1 GIF file.
std::string gifBytes();
// A PNG `height` pixels high of vertical stripes (width, colour), from left
// to right.
std::string stripedPng(int height, const std::vector<std::pair<int, platform::Color>>& stripes);
// An MPEG-4 video of a few solid red frames.
void writeRedVideo(const std::string& path, int width, int height);

} // namespace phototest

// A fresh app home with its photo library, the main loop on a manual clock,
// the library authorised and no picker presenter registered.
class PhotoLibraryTest : public AppHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string libraryFile(const std::string& name) const;
    // Puts a file into the library folder by hand.
    std::string putFile(const std::string& name, const std::string& bytes) const;
    std::vector<std::string> listedIdentifiers(platform::PhotoLibrary::Filter filter =
                                                   platform::PhotoLibrary::Filter::All) const;
    // Starts a save with a completion that records its result, checks that
    // the completion did not run inside the call and waits for it.
    platform::PhotoLibrary::SaveResult saveAndWait(
        const std::function<void(platform::PhotoLibrary::SaveCompletion)>& start);
    // Waits on the main loop (real time, kPatienceSeconds).
    bool waitFor(const std::function<bool()>& condition);

    std::shared_ptr<platform::ManualClock> clock;
};
