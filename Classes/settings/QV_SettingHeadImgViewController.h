#pragma once

#include "Image.h"
#include "TGBaseViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
} // namespace platform
class QV_ZPUserObject;

// The avatar chooser: the current avatar large at the top, the built-in
// avatars ("headimage_1" to "headimage_16") in a grid under it, a button
// that picks a photo from the album (the platform's photo picker, square
// crop) and the confirm button. The confirm hands the chosen image to
// changeHeadImageBlock; with isNeedRegistFirst it does no more than that and
// closes (the registration uploads it later), otherwise it uploads the image
// as the user's avatar first. Without a choice the confirm shows the alert
// "SELECT_AVATARS".
//
// Create it with std::make_shared, set the properties, call init(), then
// push it. Main thread only.
class QV_SettingHeadImgViewController : public TGBaseViewController {
public:
    static constexpr int kBuiltInCount = 16;
    // The built-in avatar buttons are tagged kBuiltInTagBase + their number.
    static constexpr int kBuiltInTagBase = 700;
    // Album photos are scaled to fill this square.
    static constexpr double kPhotoSide = 640;

    QV_SettingHeadImgViewController();
    ~QV_SettingHeadImgViewController() override;

    void setDefaultImage(platform::ImageRef image) { defaultImage = std::move(image); }
    void setUser(std::shared_ptr<QV_ZPUserObject> record) { user = std::move(record); }
    void setIsNeedRegistFirst(bool first) { isNeedRegistFirst = first; }
    void setChangeHeadImageBlock(std::function<void(const platform::ImageRef&)> block) {
        changeHeadImageBlock = std::move(block);
    }

    platform::ImageRef defaultImage;
    std::shared_ptr<QV_ZPUserObject> user;
    bool isNeedRegistFirst = false;
    std::function<void(const platform::ImageRef&)> changeHeadImageBlock;

    void init();
    // A built-in avatar (1 to 16) becomes the choice.
    void selectBuiltIn(int number);
    // Opens the photo picker; the picked square becomes the choice.
    void pickFromAlbum();
    void confirm();

    // The user's choice; null until one is made.
    platform::ImageRef chosenImage;
    std::shared_ptr<platform::ImageView> preview;
    std::shared_ptr<platform::Button> albumButton;
    std::shared_ptr<platform::Button> confirmButton;

private:
    void finish();
    std::vector<std::shared_ptr<platform::Button>> builtInButtons_;
};
