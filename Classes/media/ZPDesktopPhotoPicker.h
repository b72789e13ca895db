#pragma once

#include "ImagePicker.h"
#include "MultiPhotoPicker.h"
#include "ZPPickerScreen.h"

#include <memory>
#include <string>
#include <vector>

// The desktop window's photo picker: the photo library's items (newest
// first, videos when the picker allows them) as rows to mark, in the order
// marked, and the confirm button hands them to the platform picker. Leaving
// the screen any other way cancels it. `install()` makes it the presenter
// of every platform::MultiPhotoPicker, and ZPDesktopImagePicker that of
// every platform::ImagePicker (the desktop executable does so at start).
// Main thread only.
class ZPDesktopPhotoPicker : public ZPPickerScreen {
public:
    static void install();

    void init(const std::shared_ptr<platform::MultiPhotoPicker>& picker);
    void actionQuit() override;

    // The items offered, in row order.
    std::vector<platform::PhotoLibrary::Asset> assets;

protected:
    void didConfirm() override;

private:
    std::shared_ptr<platform::MultiPhotoPicker> picker_;
};

// The desktop window's one-photo picker: the library's photos (newest
// first) as rows; a tap is the choice, handed to the platform picker (with
// its editing, the largest centred square). Leaving the screen any other way
// cancels it. Main thread only.
class ZPDesktopImagePicker : public ZPPickerScreen {
public:
    void init(const std::shared_ptr<platform::ImagePicker>& picker);
    void actionQuit() override;

    // The photos offered, in row order.
    std::vector<platform::PhotoLibrary::Asset> assets;

protected:
    void didTapRow(std::size_t index) override;

private:
    std::shared_ptr<platform::ImagePicker> picker_;
};
