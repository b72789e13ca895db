/*
 * Runs the change of an avatar from choice to upload. showPhotoSheet() hands the tapped index to
 * its caller, who passes it with the sheet to openPhotoSource(); a library photo comes back
 * through `picked`, a camera one through the delegate. uploadMyAvatar() and
 * forgetMyCachedAvatars() both take the user from ZPServer's `myself`, and neither calls the
 * other, so the caller orders them.
 */
#include "ZPAvatarPhotoSource.h"

#include "ImagePicker.h"
#include "Log.h"
#include "OBSHanderTool.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "UIView+CustomAlertView.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

namespace zpavatar {

double photoSheetHeight() { return platform::Screen::statusBarHeight() > 20 ? 215 : 191; }

std::shared_ptr<QV_SetGroupHeads_QVView> showPhotoSheet(std::function<void(int index)> chose) {
    auto sheet = QV_SetGroupHeads_QVView::initWithFrame(
        platform::Rect(0, 0, platform::Screen::width(), photoSheetHeight()));
    // Set before the sheet is shown, so that no tap can find the block missing.
    sheet->qv_selectActionBlock = std::move(chose);
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
    // The caller keeps the sheet to hand it to openPhotoSource(), which hides it.
    return sheet;
}

void openPhotoSource(int index, const std::shared_ptr<QV_SetGroupHeads_QVView>& sheet,
                     std::weak_ptr<QV_ZPCamera_QVVCDelegate> camera,
                     std::function<void(const platform::ImageRef& photo)> picked) {
    if (index == 0) {
        auto screen = std::make_shared<QV_ZPCamera_QVVC>();
        screen->setCameraDelegate(std::move(camera));
        screen->setIsPhoto(true);
        screen->init();
        ZPNavigation::push(screen);
    } else if (index == 1) {
        platform::ImagePickerOptions options;
        options.allowsEditing = true;
        auto picker = platform::ImagePicker::make(options);
        // The block holds its own copy of `picked`, as the pick can come after this function has
        // returned.
        picker->onPick = [picked](const platform::ImagePickerResult& result) {
            // The cropped picture wins; without one the original is used, and with neither
            // `picked` isn't called.
            const auto photo = result.editedImage ? result.editedImage : result.originalImage;
            if (photo && picked) picked(photo);
        };
        if (!picker->present()) ZPLOG_WARN("avatar: no photo picker to show");
    }
    if (sheet) UIView_CustomAlertView::hideView(sheet);
}

void uploadMyAvatar(const platform::ImageRef& image, const ZPReplyBuilder& servlet, std::function<void()> stored,
                    std::function<void()> failed) {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string myId = me ? me->userId : std::string();
    auto kept = servlet.reply();
    OBSHanderTool::QV_handleUploadOBSHeadImage(
        myId, image, servlet,
        [kept, stored](int status) {
            // Any status but 1 is dropped here, calling neither block.
            if (status == 1 && stored) platform::RunLoop::main().post(stored);
        },
        [kept, failed] {
            if (failed) platform::RunLoop::main().post(failed);
        });
}

void forgetMyCachedAvatars() {
    // With nobody signed in there is no id to clear, so nothing happens.
    if (const auto& me = ZPServer::sharedServer().myself)
        ZPServer::sharedServer().avatars().QV_delHeadImageWithUserId(me->userId);
}

} // namespace zpavatar
