/*
 * Builds a screen of three rows that set or clear a chat background picture, and stores the
 * result. Album picks and camera shots both arrive through delegate calls and meet in applyImage,
 * while the default row goes to onDefault. Both of these work out a key from the signed-in user
 * and userId, change a shared dictionary in QV_ZPConstant, write it to disk, post the notification
 * and show a toast. userId chooses the branch in each of them, so it has to be set before a row is
 * tapped.
 */
#include "QV_ZPSetChatBackground_QVVC.h"

#include "AppPaths.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PropertyList.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"
#include "ZPChatNotifications.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Yields an empty string while nobody is signed in. backgroundKey then gives an empty key or one
// that starts with an underscore, which is what applyImage tests for.
std::string zpBackgroundMyId() {
    auto& server = ZPServer::sharedServer();
    return server.myself ? server.myself->userId : std::string();
}

std::shared_ptr<platform::View> zpBackgroundLine(double y, double width) {
    auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    line->setUserInteractionEnabled(false);
    return line;
}

void zpBackgroundToast(bool ok) {
    AppDelegateHooks::shared().showAlert(
        QV_ZPConstant::sharedConstant().LocalizedWithStr(ok ? "ZP_SetUpSuccess" : "ZP_SettingFailure"));
}

// Writes the whole dictionary to its property-list file, the Documents
// folder made first when it is missing.
bool zpBackgroundWrite(const std::string& path, const nlohmann::json& dict) {
    platform::FileSystem::createDirectories(platform::AppPaths::home() + "/Documents");
    return platform::PropertyList::writeFile(path, dict);
}

} // namespace

QV_ZPSetChatBackground_QVVC::QV_ZPSetChatBackground_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPSetChatBackground_QVVC::~QV_ZPSetChatBackground_QVVC() = default;

std::string QV_ZPSetChatBackground_QVVC::conversationFile() {
    return platform::AppPaths::home() + "/Documents/backImage";
}
std::string QV_ZPSetChatBackground_QVVC::allChatsFile() { return platform::AppPaths::home() + "/Documents/chatImage"; }
std::string QV_ZPSetChatBackground_QVVC::allChatsJpegFile() {
    return platform::AppPaths::home() + "/Documents/ChatBackgroundImage.jpg";
}

// With my id 100 and partner 200 the key is "100_200"; with no partner it is "100". Without a
// signed-in user the same two cases give "_200" and an empty string.
std::string QV_ZPSetChatBackground_QVVC::backgroundKey() const {
    return userId.empty() ? zpBackgroundMyId() : zpBackgroundMyId() + "_" + userId;
}

std::shared_ptr<platform::Button> QV_ZPSetChatBackground_QVVC::QV_createNoVekButton(
    const std::string& key, double top, bool drawTop, bool drawBottom, void (QV_ZPSetChatBackground_QVVC::*click)()) {
    const double width = std::floor(platform::Screen::width());
    auto row = std::make_shared<platform::Button>(platform::Rect(0, top, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    auto title = UIView_Frame::createLab(platform::Rect(25, 0, width - 100, kRowHeight), platform::Font::systemFont(16),
                                         platform::Color::blackColor(), localized(key));
    title->setBackgroundColor(platform::Color::clearColor());
    title->setUserInteractionEnabled(false);
    row->addSubview(title);
    if (drawTop) row->addSubview(zpBackgroundLine(0, width));
    if (drawBottom) row->addSubview(zpBackgroundLine(kRowHeight - 0.5, width));
    auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 33, 13, 20, 20));
    arrow->setImage(QV_SkinManage::imageNamed("set_list_next"));
    arrow->setUserInteractionEnabled(false);
    row->addSubview(arrow);
    // The row ends up inside this screen's own view tree, so its action holds the screen weakly; a
    // strong pointer would keep the two alive through each other. weak_from_this also needs the
    // screen to be owned by a shared_ptr already, which rules out calling this from the
    // constructor.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    row->addTarget(platform::ControlEvent::TouchUpInside, [weak, click](platform::Control&) {
        if (auto self = weak.lock()) (static_cast<QV_ZPSetChatBackground_QVVC&>(*self).*click)();
    });
    qv_tableBody->addSubview(row);
    return row;
}

void QV_ZPSetChatBackground_QVVC::init() {
    setTitle(localized("ZP_SettingUpChatBackground"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(platform::Color::fromRgb(kBackgroundRgb));
    // Rows are 50 high: the first spans 9 to 59 and the camera row follows at 59 without a top
    // line, since the bottom line above it already divides them. The default row starts at 120,
    // leaving a gap of 11 after 109, and so draws both lines.
    pickRow = QV_createNoVekButton("ZP_SelectionFromHandsetAlbum", 9, true, true,
                                   &QV_ZPSetChatBackground_QVVC::onPickPhoto);
    cameraRow = QV_createNoVekButton("ZP_TakeAPicture", 59, false, true, &QV_ZPSetChatBackground_QVVC::onCamera);
    defaultRow = QV_createNoVekButton("ZP_RestoreDefaultBackground", 120, true, true,
                                      &QV_ZPSetChatBackground_QVVC::onDefault);
}

void QV_ZPSetChatBackground_QVVC::onPickPhoto() {
    QV_ZPPhotoPicker::Options options;
    options.maxCount = 1;
    options.allowsVideo = false;
    // The picker stays in the field while it is up, and gets its delegate before present() so that
    // no answer can come without a receiver. A failed present() clears the field again.
    photoPicker = QV_ZPPhotoPicker::make(options);
    photoPicker->delegate = std::dynamic_pointer_cast<QV_ZPPhotoPickerDelegate>(shared_from_this());
    if (!photoPicker->present()) {
        ZPLOG_WARN("chat background: no photo picker to show");
        photoPicker.reset();
    }
}

void QV_ZPSetChatBackground_QVVC::onCamera() {
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    camera->setCameraDelegate(std::dynamic_pointer_cast<QV_ZPCamera_QVVCDelegate>(shared_from_this()));
    camera->setIsPhoto(true);
    camera->init();
    ZPNavigation::push(camera);
}

void QV_ZPSetChatBackground_QVVC::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& image) { applyImage(image); }

void QV_ZPSetChatBackground_QVVC::photosViewController(QV_ZPPhotoPicker&,
                                                       const std::vector<QV_ZPPhotoPickerData>& datas) {
    photoPicker.reset();
    // An empty choice, or a first item without an image, leaves the present background as it is,
    // with no toast.
    if (!datas.empty() && datas.front().image) applyImage(datas.front().image);
}

void QV_ZPSetChatBackground_QVVC::photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>&) {
    // Videos are not offered.
    photoPicker.reset();
}

void QV_ZPSetChatBackground_QVVC::applyImage(const platform::ImageRef& image) {
    if (!image) return;
    const std::string jpeg = image->jpegData(1.0);
    if (jpeg.empty()) {
        ZPLOG_WARN("chat background: the picture could not be encoded");
        zpBackgroundToast(false);
        return;
    }
    // The key is checked before any dictionary or file is touched, so a picture is not stored
    // under a key without an owner.
    const std::string key = backgroundKey();
    if (key.empty() || key.front() == '_') {
        ZPLOG_WARN("chat background: nobody is signed in");
        zpBackgroundToast(false);
        return;
    }
    // binary_t keeps the bytes as one data value; a plain vector would turn into a JSON array of
    // numbers.
    nlohmann::json data = nlohmann::json::binary_t(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
    auto& constants = QV_ZPConstant::sharedConstant();
    bool ok = false;
    if (!userId.empty()) {
        constants.userBackGroundImage()[key] = data;
        ok = zpBackgroundWrite(conversationFile(), constants.userBackGroundImage());
    } else {
        constants.chatBackgrounImage()[key] = data;
        // For every chat the toast reports the JPEG file's write; a failed dictionary write is
        // only logged.
        if (!zpBackgroundWrite(allChatsFile(), constants.chatBackgrounImage()))
            ZPLOG_WARN("chat background: {} not written", allChatsFile());
        ok = platform::FileSystem::writeAtomically(allChatsJpegFile(), jpeg);
    }
    platform::post(zpchat::kSetBackGroundImageViewNotification, image);
    zpBackgroundToast(ok);
}

void QV_ZPSetChatBackground_QVVC::onDefault() {
    const std::string key = backgroundKey();
    auto& constants = QV_ZPConstant::sharedConstant();
    bool ok = false;
    if (!userId.empty()) {
        constants.userBackGroundImage().erase(key);
        ok = zpBackgroundWrite(conversationFile(), constants.userBackGroundImage());
    } else {
        constants.chatBackgrounImage().erase(key);
        ok = zpBackgroundWrite(allChatsFile(), constants.chatBackgrounImage());
        // One report: the dictionary's write, and the picture file's removal
        // when there was one.
        const std::string jpeg = allChatsJpegFile();
        // removeItem stands first in the && so that the removal is tried even when the
        // dictionary's write failed; ok stays true only when both succeeded.
        if (platform::FileSystem::exists(jpeg)) ok = platform::FileSystem::removeItem(jpeg) && ok;
    }
    platform::post(zpchat::kSetBackGroundImageViewNotification, nullptr);
    zpBackgroundToast(ok);
}
