#pragma once

#include "Image.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPPhotoPicker.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
}

// The chat background setting: a picture from the photo library or the
// camera, or the default back, for one conversation (`userId` set) or for
// every chat (no `userId`). The picture is kept as JPEG data in the
// constants' dictionaries (QV_ZPConstant::userBackGroundImage under
// "<my id>_<partner id>", chatBackgrounImage under my id), each written
// whole to its property-list file (Documents/backImage, Documents/chatImage)
// after each change, so every account on the device keeps its own. An open
// chat hears zpchat::kSetBackGroundImageViewNotification with the new picture
// (no object for the default). Each change ends in the toast of its write.
//
// Create it with std::make_shared, set `userId` for one conversation, call
// init(), then push it. Main thread only.
class QV_ZPSetChatBackground_QVVC : public TGBaseViewController,
                                    public QV_ZPCamera_QVVCDelegate,
                                    public QV_ZPPhotoPickerDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr uint32_t kBackgroundRgb = 0xF0EFF4;

    QV_ZPSetChatBackground_QVVC();
    ~QV_ZPSetChatBackground_QVVC() override;

    // The partner's id; empty: every chat.
    std::string userId;

    void init();

    // The property-list files of the two dictionaries, and the all-chats
    // picture's JPEG file.
    static std::string conversationFile();
    static std::string allChatsFile();
    static std::string allChatsJpegFile();
    // The key of this screen's picture in its dictionary.
    std::string backgroundKey() const;

    // The rows' actions.
    void onPickPhoto();
    void onCamera();
    void onDefault();
    // Stores the picture as this screen's background and tells the chat.
    void applyImage(const platform::ImageRef& image);

    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    void photosViewController(QV_ZPPhotoPicker& picker, const std::vector<QV_ZPPhotoPickerData>& datas) override;
    void photosViewController(QV_ZPPhotoPicker& picker, const std::shared_ptr<QV_ZPMediaObject>& media) override;

    std::shared_ptr<platform::Button> pickRow, cameraRow, defaultRow;
    // The picker while it is shown.
    std::shared_ptr<QV_ZPPhotoPicker> photoPicker;

private:
    std::shared_ptr<platform::Button> QV_createNoVekButton(const std::string& key, double top, bool drawTop,
                                                           bool drawBottom,
                                                           void (QV_ZPSetChatBackground_QVVC::*click)());
};
