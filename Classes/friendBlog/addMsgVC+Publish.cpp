// The composer's option rows (who can see, whom to remind, the category,
// the place, closing comments) and publishing: the checks, the media
// upload (object storage, or the API's upload service for files and
// without it), the post request and its replies, and closing.

#include "addMsgVC.h"

#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Label.h"
#include "Log.h"
#include "OBSHanderTool.h"
#include "QCheckBox.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "RunLoop.h"
#include "Url.h"
#include "WorkerPool.h"
#include "ZPLocationVC.h"
#include "ZPMapData.h"
#include "ZPMediaNotifications.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Blog.h"
#include "ZPServer+Upload.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

using json = nlohmann::json;

namespace {

// Collects the options of a post from the pickers and publishes it. Each picker's answer lands in
// composer fields, which submit reads when it sends the post. actionSave checks the form, uploads
// the media if there are some and hands the upload's result to submit; posted then closes the
// screen. The flag publishing goes up once the checks pass and comes down in the failure handlers
// and in posted, so a second tap in between does nothing.
constexpr int addMsgPubPostFlag = 3;
// Visibilities are the picker's option index plus 1, so index 1 is private, 2. Public, 1, has no
// name here because no step treats it specially.
constexpr int addMsgPubPrivate = 2;
constexpr int addMsgPubOnlyListed = 3;
constexpr int addMsgPubAllButListed = 4;
constexpr int addMsgPubCategories = 8;
constexpr const char* addMsgPubNoValidity = "-1";
// Shown when no medium of a post could be stored, or the upload failed.
constexpr const char* addMsgPubUploadFailedKey = "addMsgVC_MediaUploadFailed";

std::optional<std::string> addMsgPubPath(const std::string& path) {
    return path.empty() ? std::nullopt : std::optional<std::string>(path);
}

bool addMsgPubIsWebAddress(const std::string& text) {
    const auto url = platform::Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

// A coordinate text of the location picker; 0 for one that is no number.
double addMsgPubDegrees(const std::string& text) {
    double value = 0;
    // The whole text must be a number: "31.23" gives 31.23, while "31.23N", a leading space and an
    // empty text all give 0. from_chars ignores the locale, so the user's decimal sign does not
    // matter.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        ZPLOG_WARN("composer: the place's coordinate \"{}\" is no number; 0 taken", text);
        return 0;
    }
    return value;
}

// Whether a media list of the upload result holds an entry that was stored.
bool addMsgPubHasStored(const json& result, const char* key) {
    // One entry with status 1 is enough. A value that is no list counts as nothing stored, so a
    // malformed result does not pass for a success.
    const json list = ZPServer::valueIn(result, key);
    if (!list.is_array()) return false;
    for (const auto& entry : list)
        if (entry.is_object() && ZPServer::integerValue(ZPServer::valueIn(entry, "status")) == 1) return true;
    return false;
}

std::string addMsgPubJoined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : ",") + t;
    return out;
}

} // namespace

// ---- options -------------------------------------------------------------------------------

void addMsgVC::whoCanSeeBtnAction() {
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    if (!self) return;
    // Created here and not left to the picker, which would otherwise make lists of its own that
    // the composer never sees.
    if (!selLabelsArray) selLabelsArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPLabelObject>>>();
    if (!mailListUserArray) mailListUserArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPUserObject>>>();
    auto picker = std::make_shared<WhoCanSeeViewController>();
    picker->setTitle(localized("ZPBlog_whocansee"));
    picker->qv_visibelDelegate = std::static_pointer_cast<VisibelDelegate>(self);
    picker->type = visible;
    picker->qv_selLabelsArray = selLabelsArray;
    picker->qv_mailListUserArray = mailListUserArray;
    ZPNavigation::push(picker);
}

std::string addMsgVC::visibilityText() const {
    // Clamping keeps the index inside visibelArray whatever visible holds; 3 gives option 2. The
    // array must not be empty, since the clamp needs an upper bound of at least 1; seeVisibel
    // makes sure of that before it calls.
    const size_t option = static_cast<size_t>(std::clamp(visible, 1, static_cast<int>(visibelArray.size())) - 1);
    const bool listed = visible == addMsgPubOnlyListed || visible == addMsgPubAllButListed;
    // The listed people by name: whom the post is for, or whom it leaves out.
    std::string names;
    // userArray keeps its old users when public or private is chosen, so the names are taken from
    // it just for the two listed kinds. A user with neither a carried nor a stored nickname is
    // left out of the text.
    for (const auto& user : listed ? userArray : std::vector<std::shared_ptr<QV_ZPUserObject>>{}) {
        std::string name = user->userNickname;
        if (name.empty()) name = QV_ZPUserObject::QV_getUserNameWithUserId(user->userId).value_or("");
        if (name.empty()) continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty()) return visibelArray[option];
    std::string text = localized(visible == addMsgPubOnlyListed ? "ZPBlogVisibel_seeNames" : "ZPBlogVisibel_nonSeeNames");
    // The names replace the two characters "%@"; a translation without them gets the names after a
    // space. With Ann and Bob, "For %@" becomes "For Ann, Bob".
    const size_t slot = text.find("%@");
    return slot == std::string::npos ? text + " " + names : text.replace(slot, 2, names);
}

// The users are stored before the row's text is made, because visibilityText reads userArray and
// visible. The labels and friends are kept for the picker's next opening; submit sends the ids in
// userIdArray.
void addMsgVC::seeVisibel(int index, const std::vector<std::shared_ptr<QV_ZPUserObject>>& users,
                          const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels,
                          const std::vector<std::shared_ptr<QV_ZPUserObject>>& friends) {
    if (index < 0 || index > 3) {
        ZPLOG_WARN("composer: visibility option {} is none of the four; ignored", index);
        return;
    }
    // Copies first: the picker may hand back the composer's own lists.
    auto keptLabels = labels;
    auto keptFriends = friends;
    if (!selLabelsArray) selLabelsArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPLabelObject>>>();
    if (!mailListUserArray) mailListUserArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPUserObject>>>();
    *selLabelsArray = std::move(keptLabels);
    *mailListUserArray = std::move(keptFriends);
    visible = index + 1;
    if (visible == addMsgPubOnlyListed || visible == addMsgPubAllButListed) {
        userArray.clear();
        userIdArray.clear();
        for (const auto& user : users) {
            if (!user || user->userId.empty()) continue;
            userArray.push_back(user);
            userIdArray.push_back(user->userId);
        }
    }
    if (visibleLabel && static_cast<size_t>(index) < visibelArray.size()) visibleLabel->setText(visibilityText());
    if (remindRow) remindRow->setEnabled(visible != addMsgPubPrivate);
    // People to remind were picked under the old visibility and might not be allowed to see the
    // post now. The picks are dropped on each valid answer, even when the same option was chosen
    // again.
    remindArray.clear();
    remindNameArray.clear();
    if (remindLabel) remindLabel->setText("");
}

void addMsgVC::remindWhoBtnAction() {
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    if (!self) return;
    if (visible == addMsgPubPrivate) {
        ZPLOG_INFO("composer: a private post reminds nobody");
        return;
    }
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->isShowMySelf = false;
    picker->delegate = self;
    std::weak_ptr<addMsgVC> weak = self;
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto composer = weak.lock()) composer->selRemindDelegate(chosen);
    };
    // The people offered follow who can see the post: excluded ones have their boxes disabled, or
    // just the listed ones are given. A public post leaves the picker's type as it is. All of this
    // is set before init().
    if (visible == addMsgPubAllButListed) {
        picker->type = QV_ZPSelectFriends_QVVC::kTypeDisabledBoxes;
        picker->disableSet = std::set<std::string>(userIdArray.begin(), userIdArray.end());
    } else if (visible == addMsgPubOnlyListed) {
        picker->type = QV_ZPSelectFriends_QVVC::kTypeGiven;
        // Records of their own, each with a name to sort by: the one the
        // picks carried, else the stored nickname, else the id.
        for (const auto& user : userArray) {
            auto entry = std::make_shared<QV_ZPUserObject>();
            entry->userId = user->userId;
            entry->userNickname = user->userNickname;
            if (entry->userNickname.empty())
                entry->userNickname = QV_ZPUserObject::QV_getUserNameWithUserId(user->userId).value_or("");
            if (entry->userNickname.empty()) entry->userNickname = user->userId;
            picker->array.push_back(std::move(entry));
        }
    }
    picker->init();
    ZPNavigation::push(picker);
}

void addMsgVC::selRemindDelegate(QV_ZPSelectFriends_QVVC& picker) {
    // The picks as the picker keeps them, whatever its list shows now.
    remindArray = picker.userIds;
    // The names run parallel to the ids, and a missing or empty name is replaced by its id. Ids 7
    // and 9 with the single name Ann show as "Ann,9".
    remindNameArray.clear();
    for (size_t i = 0; i < remindArray.size(); ++i)
        remindNameArray.push_back(i < picker.userNames.size() && !picker.userNames[i].empty() ? picker.userNames[i]
                                                                                              : remindArray[i]);
    if (remindLabel) remindLabel->setText(addMsgPubJoined(remindNameArray));
}

void addMsgVC::lableBtnAction() {
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    if (!self) return;
    auto selector = std::make_shared<QV_ZPSelector_QVVC>();
    selector->setTitle(localized("ZP_SelectionLabel"));
    selector->QV_array = lableTexts();
    selector->QV_selectIndex = currentLableIndex;
    selector->qv_selectorDelegate = std::static_pointer_cast<QV_ZPSelector_QVVCDelegate>(self);
    ZPNavigation::push(selector);
}

void addMsgVC::selector(QV_ZPSelector_QVVC& selector, int64_t index) {
    (void)selector;
    if (index < 0 || index >= addMsgPubCategories) {
        ZPLOG_WARN("composer: category {} is none of the eight; ignored", index);
        return;
    }
    currentLableIndex = static_cast<int>(index);
    const auto texts = lableTexts();
    if (lableLabel && static_cast<size_t>(index) < texts.size()) lableLabel->setText(texts[index]);
}

void addMsgVC::locBtnAction() {
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    if (!self) return;
    auto map = std::make_shared<ZPLocationVC>();
    map->isSend = true;
    map->locationType = ZPLocationVC::kLocationTypePick;
    std::weak_ptr<addMsgVC> weak = self;
    map->didSelect = [weak](const ZPMapData& place) {
        if (auto composer = weak.lock()) composer->onSelLocation(place);
    };
    map->init();
    ZPNavigation::push(map);
}

void addMsgVC::onSelLocation(const ZPMapData& place) {
    coor.latitude = addMsgPubDegrees(place.latitude);
    coor.longitude = addMsgPubDegrees(place.longitude);
    locStr = place.title.empty() ? place.subtitle : place.title + " " + place.subtitle;
    if (locationRow) {
        // The place is the title of the selected state alone, so the row has to be selected for it
        // to show.
        locationRow->setTitle(locStr, platform::ControlState::Selected);
        locationRow->setSelected(true);
    }
}

void addMsgVC::clickReplyBanBtn() {
    if (checkbox) checkbox->setChecked(!checkbox->checked());
}

// ---- publishing ----------------------------------------------------------------------------

namespace {
// Stops the voice and the video of the form and lets them go.
void addMsgPubStopPlayers(addMsgVC& composer) {
    if (composer.audioPlayer) composer.audioPlayer->qv_stop();
    if (composer.videoPlayer) composer.videoPlayer->exitVideoPlayer();
    composer.audioPlayer.reset();
    composer.videoPlayer.reset();
}

// The upload ended without a post: the wait ends, the form stays, publish
// works again.
void addMsgPubUploadFailed(addMsgVC& composer) {
    composer.publishing = false;
    composer.stopWaiting();
    ZPMyTools::showTipView(localized(addMsgPubUploadFailedKey));
}
} // namespace

void addMsgVC::actionSave() {
    if (publishing) return;
    addMsgPubStopPlayers(*this);
    hideKeyboard();
    // Leaving the switch with break means there are media to upload; kinds that need none submit
    // and return inside it. They pass an empty object, which submit does not look at for them.
    switch (dataType) {
    case kDataText:
        if (imageList.empty()) {
            if (postText().empty()) {
                ZPMyTools::showTipView(localized("ZPAlert_InputSomething"));
                return;
            }
            publishing = true;
            submit(json::object());
            return;
        }
        break;
    case kDataLink:
        publishing = true;
        submit(json::object());
        return;
    case kDataAudio:
    case kDataVideo:
    case kDataFile:
        if (imageList.empty() && qv_audioFile.empty() && qv_videoFile.empty() && qv_fileFile.empty()) {
            ZPMyTools::showTipView(localized("ZP_AddFile"));
            return;
        }
        break;
    default:
        ZPLOG_WARN("composer: no kind of post set ({}); nothing published", dataType);
        return;
    }
    publishing = true;
    // Pictures on a text post are uploaded under the kind after kDataText, while submit still
    // posts them with dataType itself.
    const int uploadType = dataType == kDataText ? kDataText + 1 : dataType;
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    // Files go to the API's upload, as does a video that lives at an address.
    const bool toStorage = isObjectStorageOn() && dataType != kDataFile && !addMsgPubIsWebAddress(qv_videoFile);
    // Without a shared owner the storage way has nothing its callbacks could hold weakly, so the
    // API's upload takes over then too.
    if (!toStorage || !self) {
        ZPServer::sharedServer().uploads().uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
            imageList, addMsgPubPath(qv_audioFile), addMsgPubPath(qv_videoFile), addMsgPubPath(qv_fileFile),
            uploadType, std::string(addMsgPubNoValidity), timeLen,
            publishReply().onOk([this](const json& dict) {
                stopWaiting();
                submit(dict);
                if (presentedViewController()) dismissViewController(true);
            }));
        return;
    }
    // The API way gets its wait from the start handler in publishReply; this way does not use it
    // for the upload, so the wait is started here.
    startWaiting();
    // Images without a file of their own (an opener's prepared image, a
    // video's frame) get one now, written off the main loop, as the
    // picked ones got theirs.
    uploadFiles.resize(imageList.size());
    // Holds the images that lack a file, with their place in the grid. If the second of three
    // images lacks one, missing is the single pair of 1 and that image, and paths has one name for
    // it.
    std::vector<std::pair<size_t, platform::ImageRef>> missing;
    for (size_t i = 0; i < imageList.size(); ++i)
        if (uploadFiles[i].empty() && imageList[i]) missing.emplace_back(i, imageList[i]);
    std::vector<std::string> paths;
    for (size_t i = 0; i < missing.size(); ++i) paths.push_back(FileInfo::getUUIDFileName("jpg"));
    std::weak_ptr<addMsgVC> weak = self;
    // The first function works on copies and touches nothing of the composer; the second gets its
    // results and holds the composer weakly, so a screen gone in the meantime ends the publishing
    // there. With nothing missing the upload follows all the same.
    platform::WorkerPool::shared().submit<std::vector<bool>>(
        [missing, paths] {
            std::vector<bool> written;
            for (size_t i = 0; i < missing.size(); ++i) {
                // The folder must exist before the image is written; a path without a folder part
                // counts as failed. Each image adds one result either way, so written lines up
                // with missing.
                const auto slash = paths[i].find_last_of('/');
                const bool folder =
                    slash != std::string::npos && platform::FileSystem::createDirectories(paths[i].substr(0, slash));
                written.push_back(folder &&
                                  ZPServer::Avatars::QV_saveImageToFileWithImage(missing[i].second, paths[i], true));
            }
            return written;
        },
        [weak, missing, paths, uploadType](std::vector<bool> written) {
            auto composer = weak.lock();
            if (!composer) return;
            for (size_t i = 0; i < missing.size(); ++i) {
                const auto [index, image] = missing[i];
                // The grid may have changed meanwhile: only the same image
                // takes the file.
                if (written[i] && index < composer->imageList.size() && composer->imageList[index] == image)
                    composer->uploadFiles[index] = paths[i];
                else if (!written[i])
                    ZPLOG_WARN("composer: an image's upload file could not be written");
            }
            composer->uploadFiles.resize(composer->imageList.size());
            // Just the filled paths go up: an image whose file could not be written is left out,
            // and the rest is still posted.
            std::vector<std::string> files;
            for (const auto& f : composer->uploadFiles)
                if (!f.empty()) files.push_back(f);
            OBSHanderTool::handleUploadFile(
                files, addMsgPubPath(composer->qv_audioFile), addMsgPubPath(composer->qv_videoFile),
                addMsgPubPath(composer->qv_fileFile), uploadType, std::string(addMsgPubNoValidity), composer->timeLen,
                zpreply(weak),
                [weak](int code, const json& result) {
                    auto c = weak.lock();
                    if (!c) return;
                    c->stopWaiting();
                    // Code 1 alone carries a result to post; other codes end like the error
                    // handler below, with the form kept.
                    if (code == 1)
                        c->submit(result);
                    else
                        addMsgPubUploadFailed(*c);
                },
                [weak] {
                    if (auto c = weak.lock()) addMsgPubUploadFailed(*c);
                });
        });
}

void addMsgVC::submit(const json& result) {
    const bool textOnly = dataType == kDataText && imageList.empty();
    const int type = textOnly ? kTypeTextOnly : dataType;
    json data = json::object();
    if (type == kDataLink) {
        data = {{"sdkUrl", qv_shareUr}, {"sdkIcon", qv_shareIcon}, {"sdkTitle", qv_shareTitle}};
    } else if (!textOnly) {
        // A result that is no object becomes an empty one and then fails the check below. One
        // stored entry in one of the four lists is enough, so a post can go out with part of its
        // media.
        data = result.is_object() ? result : json::object();
        // Nothing of a media post was stored: no post, the form stays.
        if (!addMsgPubHasStored(data, "images") && !addMsgPubHasStored(data, "videos") &&
            !addMsgPubHasStored(data, "audios") && !addMsgPubHasStored(data, "others")) {
            ZPLOG_WARN("composer: no medium of the post was stored; nothing posted");
            addMsgPubUploadFailed(*this);
            return;
        }
        const json audios = ZPServer::valueIn(data, "audios");
        // With a known length the audio list is rebuilt as one entry: the length and those of the
        // three named keys the first entry has. For timeLen 7 and an entry with oUrl and status,
        // length 7, oUrl and status are sent; other keys and further entries are dropped.
        if (timeLen >= 1 && audios.is_array() && !audios.empty() && audios.front().is_object()) {
            const json& first = audios.front();
            json entry = {{"length", timeLen}};
            for (const char* key : {"oFileName", "status", "oUrl"})
                if (first.contains(key)) entry[key] = first[key];
            data["audios"] = json::array({entry});
        }
    }
    // The category goes along just for a short video that is neither text alone nor a link,
    // counted from 1 and sent as text: index 0 becomes "1". Otherwise it is null.
    const json lable = qv_isShortVideo && !textOnly && type != kDataLink ? json(std::to_string(currentLableIndex + 1))
                                                                         : json();
    const int isAllowComment = checkbox && checkbox->checked() ? 1 : 0;
    ZPServer::sharedServer().blog().QV_addMessage(postText(), type, data, addMsgPubPostFlag, visible, userIdArray,
                                                  coor, locStr, remindArray, lable, isAllowComment,
                                                  publishReply().onOk([this] { posted(); }));
}

// Shared by the API's upload and the post request: both start the wait and, on a refusal or an
// error, lower publishing and end the wait while the form stays open. The caller adds its own
// success handler.
ZPReplyBuilder addMsgVC::publishReply() {
    const auto failed = [this] {
        publishing = false;
        stopWaiting();
        return 1;
    };
    return reply()
        .onStart([this] {
            if (wait) wait->start(localized("ZP_SendNow"));
        })
        .onFail(failed)
        .onError(failed);
}

void addMsgVC::posted() {
    stopWaiting();
    publishing = false;
    // Held: closing lets the navigator drop the screen.
    auto keep = weak_from_this().lock();
    if (block) block();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
    hideKeyboard();
    if (!qv_urlShare.empty()) {
        doQuit();
    } else {
        if (dataType == kDataVideo) platform::post(zpmedia::kPostVideoSuccess);
        actionQuit();
    }
    // Asked after the closing, which is why the screen has to be held to the end of this method.
    if (presentedViewController()) dismissViewController(true);
}

void addMsgVC::actionQuit() {
    addMsgPubStopPlayers(*this);
    // Taken before the base class closes the screen, since that may drop the last other owner.
    auto self = std::static_pointer_cast<addMsgVC>(weak_from_this().lock());
    TGBaseViewController::actionQuit();
    if (!self) return;
    std::weak_ptr<addMsgVCDelegate> told = delegate;
    if (told.expired()) return;
    // The delegate is told from the main loop, after this call has returned. The task holds the
    // composer strongly, because it passes it on by reference, and the delegate weakly, so one
    // that is gone by then is skipped.
    platform::RunLoop::main().post([told, self] {
        if (auto d = told.lock()) d->addMsgVCDidPost(*self);
    });
}
