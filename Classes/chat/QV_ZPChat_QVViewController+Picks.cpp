// The more panel's picks that become messages: photos and videos from the
// photo library, the camera's photo or video, a shake, a favourite and
// phone contacts, one copy per receiver in a mass send.

#include "QV_ZPChat_QVViewController.h"

#include "FileInfo.h"
#include "AppDelegateHooks.h"
#include "FileSystem.h"
#include "Log.h"
#include "PhotoLibrary.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "WeiboData.h"
#include "ZPAddressBook.h"
#include "ZPChatSendPipeline.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Upload.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using ZPChatPicksMsg = QV_ZPMessageObject;

// JPEG qualities of the library's photos and the camera's.
constexpr bool kZPChatPicksLibraryOriginal = true;
constexpr bool kZPChatPicksCameraOriginal = false;

} // namespace

// Runs the callback synchronously, once per receiver. Outside a mass send it runs once with an
// empty string and returns before the index or the alert is touched. In a mass send
// groupMessagesIndex follows the loop, so with three ids the callback sees 0, 1 and 2, and the
// index is back at 0 before the alert. Callbacks may capture locals by reference, since none is
// kept after the return.
void QV_ZPChat_QVViewController::eachReceiver(const std::function<void(const std::string&)>& send) {
    if (!isGroupMessages) return send({});
    for (size_t i = 0; i < userIds.size(); ++i) {
        groupMessagesIndex = static_cast<int32_t>(i);
        send(userIds[i]);
    }
    groupMessagesIndex = 0;
    AppDelegateHooks::shared().showAlert(localized("ZP_SendComplete"));
}

// ---- the photo library

void QV_ZPChat_QVViewController::pickPhoto() {
    // The keyboard goes down before the checks, so it is hidden even when the pick is refused. A
    // true result from either check stops the pick, and sendMsgCheck is not run once
    // showDisableSay has returned true.
    hideKeyboard(true);
    if (showDisableSay() || sendMsgCheck()) return;
    // The picker is held in a member, so the next photo or video pick replaces it. The last field
    // is empty here, while pickVideo fills it with the localized video text.
    photoPicker = QV_ZPPhotoPicker::make(
        {kPickMaxCount, true, platform::Size(kPickThumbnailSide, kPickThumbnailSide), std::string()});
    photoPicker->delegate = std::static_pointer_cast<QV_ZPPhotoPickerDelegate>(sharedSelf());
    photoPicker->present();
}

// Same steps and same member as pickPhoto. The delegate is this screen again, so the results come
// back through the photosViewController overloads.
void QV_ZPChat_QVViewController::pickVideo() {
    hideKeyboard(true);
    if (showDisableSay() || sendMsgCheck()) return;
    photoPicker = QV_ZPPhotoPicker::make(
        {kPickMaxCount, true, platform::Size(kPickThumbnailSide, kPickThumbnailSide), localized("ZP_Video")});
    photoPicker->delegate = std::static_pointer_cast<QV_ZPPhotoPickerDelegate>(sharedSelf());
    photoPicker->present();
}

// Sends picked pictures with the photo as the outer loop and the receiver as the inner one: two
// photos to three receivers write six files and send six messages, the first photo reaching all
// three before the second starts. An item with neither GIF data nor an image is skipped.
void QV_ZPChat_QVViewController::photosViewController(QV_ZPPhotoPicker&, const std::vector<QV_ZPPhotoPickerData>& datas) {
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    // The scope object must live until the loops end, because it spans the sends of all the picked
    // items and not of one photo.
    ZPChatSendPipeline::MassSendScope run(sendPipeline());
    // Outside a mass send the list holds one empty string, not zero entries, so the loops below
    // still run once. It is a copy, so a change to userIds during the sends does not disturb the
    // iteration.
    const std::vector<std::string> receivers = isGroupMessages ? userIds : std::vector<std::string>{std::string()};
    for (const auto& item : datas) {
        // GIF data is tested before the image, so an item carrying both goes out as a GIF with its
        // bytes written unchanged, not as a JPEG. Its size is passed as 0 by 0, since no image is
        // measured on this path.
        if (item.gifData) {
            for (const auto& receiver : receivers) {
                const std::string path = FileInfo::getUUIDFileName("gif");
                ZPServer::Avatars::QV_saveDataToFileWithData(*item.gifData, path);
                sendPipeline().sendImage(path, 0, 0, receiver);
            }
            continue;
        }
        if (!item.image) continue;
        // The cast drops any fraction: a width of 1080.6 is sent as 1080. The size is the same for
        // all receivers, so it is read once outside the inner loop.
        const auto width = static_cast<int64_t>(item.image->size().width);
        const auto height = static_cast<int64_t>(item.image->size().height);
        for (const auto& receiver : receivers) {
            // A new file name per receiver keeps the messages from sharing one file on disk.
            const std::string path = FileInfo::getUUIDFileName("jpg");
            ZPServer::Avatars::QV_saveImageToFileWithImage(item.image, path, kZPChatPicksLibraryOriginal);
            sendPipeline().sendImage(path, width, height, receiver);
        }
    }
}

// Handles one media object instead of a list of pictures. The existing file is passed on by name,
// so unlike the photos it is not written again per receiver; isVideo is a number and any non-zero
// value counts as video.
void QV_ZPChat_QVViewController::photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>& media) {
    if (!media) return;
    ZPChatSendPipeline::MassSendScope run(sendPipeline());
    const std::vector<std::string> receivers = isGroupMessages ? userIds : std::vector<std::string>{std::string()};
    for (const auto& receiver : receivers) sendPipeline().sendMedia(media->fileName, media->isVideo != 0, receiver);
}

// ---- the camera

void QV_ZPChat_QVViewController::onCamera() {
    hideKeyboard(true);
    // The camera has a check of its own, and it comes before the two shared ones, so a refusal
    // here means those are not run.
    if (!checkCameraLimits()) return;
    if (showDisableSay() || sendMsgCheck()) return;
    // Photos and videos both: a tap takes a photo, a long press records.
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    camera->setCameraDelegate(std::static_pointer_cast<QV_ZPCamera_QVVCDelegate>(sharedSelf()));
    camera->setIsPhoto(false);
    camera->setIsVideo(false);
    camera->init();
    presentViewController(camera, true);
}

void QV_ZPChat_QVViewController::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& image) {
    hideKeyboard(true);
    const platform::Rect screen = platform::Screen::bounds();
    // The view is set back to the full screen bounds before the image is tested, so this happens
    // even when the camera returns no image.
    view()->setFrame(platform::Rect(0, 0, screen.width(), screen.height()));
    if (!image) return;
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    const auto width = static_cast<int64_t>(image->size().width);
    const auto height = static_cast<int64_t>(image->size().height);
    ZPChatSendPipeline::MassSendScope run(sendPipeline());
    const std::vector<std::string> receivers = isGroupMessages ? userIds : std::vector<std::string>{std::string()};
    for (const auto& receiver : receivers) {
        const std::string path = FileInfo::getUUIDFileName("jpg");
        ZPServer::Avatars::QV_saveImageToFileWithImage(image, path, kZPChatPicksCameraOriginal);
        sendPipeline().sendImage(path, width, height, receiver);
    }
}

void QV_ZPChat_QVViewController::cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC&, const std::string& videoPath,
                                                                int64_t) {
    // Both an empty path and a path whose file is gone end here, before any message is made or the
    // album is touched.
    if (videoPath.empty() || !platform::FileSystem::exists(videoPath)) {
        ZPLOG_INFO("chat picks: the camera's video file is missing; nothing sent");
        return;
    }
    {
        // The inner block ends the scope object before saveVideo runs, so the album copy is not
        // part of the mass send. All receivers are sent the same videoPath.
        ZPChatSendPipeline::MassSendScope run(sendPipeline());
        const std::vector<std::string> receivers = isGroupMessages ? userIds : std::vector<std::string>{std::string()};
        for (const auto& receiver : receivers) sendPipeline().sendMedia(videoPath, true, receiver);
    }
    saveVideo(videoPath);
}

void QV_ZPChat_QVViewController::saveVideo(const std::string& path) {
    if (path.empty()) return;
    // A video the album cannot take is skipped silently; the messages have already been handed to
    // the pipeline by then.
    if (!platform::PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(path)) return;
    // Whether the album took it does not matter here.
    platform::PhotoLibrary::saveVideo(path, [](const platform::PhotoLibrary::SaveResult&) {});
}

// ---- shake

void QV_ZPChat_QVViewController::QV_onShake() {
    if (showDisableSay() || sendMsgCheck()) return;
    // Group chats are refused with a tip before any message is created. This is separate from
    // isGroupMessages, which marks a mass send and is allowed here.
    if (isGroup()) {
        ZPMyTools::showTipView(localized("ZPChatPicks_GroupNotSupported"));
        return;
    }
    eachReceiver([this](const std::string& receiver) {
        auto msg = sendPipeline().messageTo(receiver);
        msg->type = ZPChatPicksMsg::kTypeShake;
        msg->isReadDel = 0;
        sendPipeline().storeAndSend(msg);
        // The message is added to this screen outside a mass send only; the copies of a mass send
        // are stored and sent without being shown here.
        if (!isGroupMessages) QV_show_QVOneMsg(msg);
    });
}

// ---- favourites

void QV_ZPChat_QVViewController::onCollection() {
    if (showDisableSay() || sendMsgCheck()) return;
    auto list = std::make_shared<QV_Collect_QVViewController>();
    list->delegate = std::static_pointer_cast<QV_Collect_QVViewControllerDelegate>(sharedSelf());
    list->isSend = true;
    list->init();
    ZPNavigation::push(list);
}

// Takes one of three routes. Text is sent at once. Images with stored large pictures are sent by
// their existing addresses. Anything else with a media address is first copied on the server, and
// its message is made later in copyFileResult.
void QV_ZPChat_QVViewController::collectVC(QV_Collect_QVViewController&, const std::shared_ptr<WeiboData>& data) {
    if (!data) return;
    if (data->type == WeiboData::kTypeText) {
        const std::string text = data->content;
        eachReceiver([this, text](const std::string& receiver) {
            auto msg = sendPipeline().messageTo(receiver);
            msg->type = ZPChatPicksMsg::kTypeText;
            msg->content = text;
            sendPipeline().storeAndSend(msg);
            if (!isGroupMessages) QV_show_QVOneMsg(msg);
        });
        return;
    }
    // Must be set before either route below, because QV_collectionFileMsgSend gets just an address
    // and reads the type, voice length and file name from this member.
    collectionData = data;
    // An image favourite with an empty larges list does not stop here; it falls through to the
    // server copy with its first media address.
    if (data->type == WeiboData::kTypeImages && !data->larges.empty()) {
        // The stored pictures go out as they are, one message each.
        for (const auto& image : std::vector<ObjUrlData>(data->larges)) QV_collectionFileMsgSend(image.url);
        return;
    }
    const std::string url = data->firstMediaUrl();
    if (url.empty()) {
        ZPLOG_INFO("chat picks: the favourite names no file; nothing sent");
        return;
    }
    const auto& config = ZPServer::sharedServer().config;
    // Without a config the valid time is passed as JSON null. The reply arrives through chatReply,
    // so the message is built after this method has returned.
    ZPServer::sharedServer().uploads().QV_uploadCopyFileServletWithPaths(
        url, config ? config->fileValidTime : nlohmann::json(),
        chatReply([this](const nlohmann::json& dict) { copyFileResult(dict); }));
}

void QV_ZPChat_QVViewController::copyFileResult(const nlohmann::json& dict) {
    // A reply that is not an object is treated like one without an address: both give an empty
    // string and nothing is sent.
    const std::string url = dict.is_object() ? ZPTextOrEmpty(ZPEntry(dict, "url")) : std::string();
    if (url.empty()) {
        ZPLOG_WARN("chat picks: the server's copy of the favourite names no address; nothing sent");
        return;
    }
    QV_collectionFileMsgSend(url);
}

void QV_ZPChat_QVViewController::QV_collectionFileMsgSend(const std::string& url) {
    // The local copy is captured by the callback, so all receivers get the same favourite even if
    // the member is replaced meanwhile.
    const auto data = collectionData;
    if (!data) {
        ZPLOG_INFO("chat picks: a favourite's file with no favourite chosen; dropped");
        return;
    }
    eachReceiver([this, data, url](const std::string& receiver) {
        auto msg = sendPipeline().messageTo(receiver);
        msg->content = url;
        // The favourite's type picks the message type. Voice takes its length from the first
        // audio, while video and file take a file name from their first entry; an empty list
        // leaves that field as messageTo set it.
        switch (data->type) {
        case WeiboData::kTypeImages: msg->type = ZPChatPicksMsg::kTypeImage; break;
        case WeiboData::kTypeVoice:
            msg->type = ZPChatPicksMsg::kTypeVoice;
            if (!data->audios.empty()) msg->timeLen = data->audios.front().timeLen;
            break;
        case WeiboData::kTypeVideo:
            msg->type = ZPChatPicksMsg::kTypeVideo;
            if (!data->videos.empty()) msg->setFileName(data->videos.front().url);
            break;
        case WeiboData::kTypeFile:
            msg->type = ZPChatPicksMsg::kTypeFile;
            if (!data->files.empty()) msg->setFileName(data->files.front().name);
            break;
        // An unlisted type leaves the callback before storeAndSend, so the message just created is
        // dropped.
        default: return;
        }
        sendPipeline().storeAndSend(msg);
        if (!isGroupMessages) QV_show_QVOneMsg(msg);
    });
}

// ---- phone contacts

void QV_ZPChat_QVViewController::onAddressBook() {
    // The same checks as every other send.
    if (showDisableSay() || sendMsgCheck()) return;
    auto picker = std::make_shared<QV_ZPSelectAddressBook_QVVC>();
    picker->delegate = std::static_pointer_cast<QV_ZPSelectAddressBook_QVVCDelegate>(sharedSelf());
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPChat_QVViewController::selectAddressBookVC(QV_ZPSelectAddressBook_QVVC&,
                                                     const std::vector<std::shared_ptr<ZPAddressBook>>& contacts) {
    const auto chosen = contacts;
    // Receivers are the outer loop: three contacts to two receivers make six messages, the first
    // receiver getting all three before the second. Null contacts are skipped.
    eachReceiver([this, &chosen](const std::string& receiver) {
        for (const auto& contact : chosen) {
            if (!contact) continue;
            auto msg = sendPipeline().messageTo(receiver);
            msg->type = ZPChatPicksMsg::kTypeText;
            // A contact travels as plain text, with the name on the first line and the number on
            // the second.
            msg->content = contact->addressBookName + "\n" + contact->toTelephone;
            msg->isReadDel = 0;
            sendPipeline().storeAndSend(msg);
            QV_show_QVOneMsg(msg);
        }
    });
}
