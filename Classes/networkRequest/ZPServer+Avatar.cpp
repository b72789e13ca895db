// Avatars and room pictures: their addresses in the avatar store, the
// built-in pictures of special accounts, the name tile, the room picture
// composed from member thumbnails; the saving of downloaded media; locating
// and distances for the nearby screens.

#include "ZPServer+Avatar.h"

#include "AppPaths.h"
#include "FileInfo.h"
#include "ZPMediaCache.h"
#include "FileSystem.h"
#include "Log.h"
#include "NSStrUtil.h"
#include "NotificationCenter.h"
#include "Screen.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"
#include "ZPSystemAccounts.h"
#include "PercentEncoding.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPLocation.h"
#include "QV_ZPUserObject.h"
#include "UIImage+QV_Addtions.h"
#include "Url.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "memberData.h"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using platform::ImageRef;

// Built-in pictures (the app's images).
constexpr const char* kAvatarNormal = "avatar_normal";
constexpr const char* kTransferAvatar = "icon_quvo_transfer";
// These two stand for the signed-in user's own devices in the small form; the two names after them
// serve the large form.
constexpr const char* kPhoneDeviceAvatar = "QV_addressbook_phone_contact";
constexpr const char* kComputerDeviceAvatar = "QV_addressbook_compute";
constexpr const char* kPhoneDeviceLarge = "fdy";
constexpr const char* kComputerDeviceLarge = "feb";
// The large picture of each system account except kPointsRobotAccount, which has its own.
constexpr const char* kSystemAvatar = "im_10000";
constexpr const char* kPointsRobotAvatar = "积分机器人";
// Stands for a room with fewer than two known members, where there is nothing to compose.
constexpr const char* kRoomPlaceholder = "fangxinggroupImagePlaceholder";
// Takes the place of a member whose thumbnail failed to load, so that the composition still
// reaches its full count.
constexpr const char* kMemberStandIn = "userhead";

constexpr int64_t kTransferAccount = 1100;
constexpr int64_t kPointsRobotAccount = 10005;
// Member ids below this are system accounts: they have no picture to compose.
constexpr int64_t kFirstPersonId = 10000000;
// One more than is composed: if one of the first ten members is a system account, nine people are
// still left to fill the picture.
constexpr size_t kMembersLookedAt = 10;
constexpr size_t kMembersComposed = 9;

// Earth's mean radius, metres (great-circle distances).
constexpr double kEarthRadius = 6371008.8;

ImageRef builtIn(const char* name) { return QV_SkinManage::imageNamed(name); }

// Callers must test the result: without a loader they return early and leave the view as it is.
std::shared_ptr<ZPImageLoader> loaderOf(const ZPServer& server) {
    if (!server.imageLoader) ZPLOG_WARN("avatars: no image loader is installed");
    return server.imageLoader;
}

// True when `id` is the signed-in user's id with one of the suffixes, as "10012345_ios" is for
// user "10012345". Another user's id with a suffix does not match.
bool inList(const std::string& id, const std::string& me, std::initializer_list<const char*> suffixes) {
    // With an empty `me` the bare suffix "_ios" would count as a match.
    if (me.empty()) return false;
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const char* s) { return id == me + s; });
}

// The user's avatar address of one form ("o" full size, "t" thumbnail).
std::string userAvatarUrl(const ZPServer& server, const char* form, const nlohmann::json& userId) {
    // The id is brought to text first, so a JSON number and the same id as JSON text lead to one
    // address.
    const std::string id = ZPIntegerText(&userId);
    // Avatars are spread over folders by the last four digits: id 10012345 lies in folder 2345,
    // giving "avatar/t/2345/10012345.jpg" for the thumbnail. Leading zeros are dropped, so
    // 10000007 lies in folder 7.
    const int64_t folder = ZPServer::integerValue(nlohmann::json(id)) % 10000;
    const std::string base = server.config ? server.config->downloadAvatarUrl : std::string();
    return base + "avatar/" + form + "/" + std::to_string(folder) + "/" +
           platform::PercentEncoding::encodePathComponent(id) + ".jpg";
}

// The file a room's composed picture lives in: tmp/<my user id>/<room JID>.jpg;
// nothing for a JID that cannot name a file in that folder.
std::optional<std::string> roomPictureFile(const std::string& roomJid) {
    const std::string folder = FileInfo::temporaryMediaFolder();
    if (folder.empty() || roomJid.empty()) return std::nullopt;
    // A slash would turn the JID into a path with subfolders, so such a room gets no file. Its
    // picture can still be composed and announced, but is not kept.
    if (roomJid.find('/') != std::string::npos) {
        ZPLOG_WARN("room picture: the room JID names no file");
        return std::nullopt;
    }
    return platform::FileSystem::resolveInside(folder, roomJid + ".jpg");
}

// The last path segment of a download address, as it is written there
// (without query and fragment).
std::string lastEncodedComponent(const std::string& address) {
    // "pics/b%20c.png?x=1" gives "b%20c.png": the percent signs stay. An address that ends in a
    // slash gives an empty string, which doSaveImage tests for.
    std::string path;
    if (auto url = platform::Url::parse(address)) {
        path = url->path();
    } else {
        path = address.substr(0, address.find_first_of("?#"));
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares by pointer, so only this very request goes. A request that is no longer in the list
// changes nothing.
void forgetConnection(ZPServer& server, const std::shared_ptr<QV_ZPConnection>& connection) {
    auto& list = server.arrayConnections;
    list.erase(std::remove(list.begin(), list.end(), connection), list.end());
}

// Membership in arrayConnections is the mark of a live request: doSaveVideoAudio uses it to notice
// a stop that came while the file was being written.
bool isPending(const ZPServer& server, const std::shared_ptr<QV_ZPConnection>& connection) {
    const auto& list = server.arrayConnections;
    return std::find(list.begin(), list.end(), connection) != list.end();
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

} // namespace

// ---- addresses ---------------------------------------------------------------------------------

std::string ZPServer::Avatars::QV_getHeadImageOUrlWithUserId(const nlohmann::json& userId) const {
    return userAvatarUrl(server_, "o", userId);
}

std::string ZPServer::Avatars::headImageSmallUrlWithUserId(const nlohmann::json& userId) const {
    return userAvatarUrl(server_, "t", userId);
}

std::string ZPServer::Avatars::roomHeadImageUrlWithRoomJid(const std::string& roomJid) const {
    // The hash picks two folder levels. The remainder is taken before abs(), since abs() of the
    // smallest int32_t would overflow. A hash of -35000 gives 5000 and 15000, thus
    // "avatar/o/5000/15000/".
    const int32_t h = gethashCode(roomJid);
    const std::string base = server_.config ? server_.config->downloadAvatarUrl : std::string();
    return base + "avatar/o/" + std::to_string(std::abs(h % 10000)) + "/" + std::to_string(std::abs(h % 20000)) +
           "/" + platform::PercentEncoding::encodePathComponent(roomJid) + ".jpg";
}

// Multiplies by 31 and adds over UTF-16 units, not UTF-8 bytes: "ab" gives 97 * 31 + 98 = 3105.
// The result decides where a room's picture is looked for, so any change here moves the addresses
// of existing pictures.
int32_t ZPServer::Avatars::gethashCode(const std::string& text) {
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    // Unsigned, because long texts overflow and unsigned arithmetic wraps around by definition,
    // while signed overflow would be undefined.
    uint32_t h = 0;
    for (int32_t i = 0; i < units.length(); ++i) {
        const char16_t unit = units.charAt(i);
        // A unit whose low byte is zero adds 0: U+4E00 counts as 0, U+4E01 with its full value.
        const uint32_t value = (unit & 0xFF) == 0 ? 0 : unit;
        h = 31 * h + value;
    }
    return static_cast<int32_t>(h);
}

// ---- user avatars ------------------------------------------------------------------------------

void ZPServer::Avatars::QV_getHeadImageSmallWIthUserId(const nlohmann::json& userId,
                                                       const std::string& userName,
                                                       const AvatarView& imageView) {
    auto loader = loaderOf(server_);
    if (!loader) return;
    // Runs before any case is chosen, so a name tile left from an earlier user does not stay on
    // top of the new picture.
    loader->removeSubviewsOfView(imageView);
    if (integerValue(userId) == kTransferAccount) {
        loader->setImageOfView(imageView, builtIn(kTransferAvatar));
        return;
    }
    const std::string id = ZPIntegerText(&userId);
    const std::string me = server_.myself ? server_.myself->userId : std::string();
    if (inList(id, me, {"_android", "_ios"})) {
        loader->setImageOfView(imageView, builtIn(kPhoneDeviceAvatar));
        return;
    }
    if (inList(id, me, {"_pc", "_mac", "_web"})) {
        loader->setImageOfView(imageView, builtIn(kComputerDeviceAvatar));
        return;
    }
    // The picture already in the view serves as placeholder, and the built-in one is used only for
    // an empty view. getDefultHeadImage puts this same picture back when the load fails and no
    // name is known.
    ImageRef placeholder = loader->imageOfView(imageView);
    if (!placeholder) placeholder = builtIn(kAvatarNormal);
    getDefultHeadImage(headImageSmallUrlWithUserId(userId), userId, userName, placeholder, imageView);
}

void ZPServer::Avatars::QV_getHeadImageLargeWithUserId(const nlohmann::json& userId,
                                                       const std::string& userName,
                                                       const AvatarView& imageView) {
    auto loader = loaderOf(server_);
    if (!loader) return;
    loader->removeSubviewsOfView(imageView);
    const int64_t value = integerValue(userId);
    // The large form tests for system accounts first; the small form has no such case and lets
    // them go on to the download. kPointsRobotAccount gets its own picture only if isSystemId()
    // accepts it.
    if (zpaccount::isSystemId(value)) {
        loader->setImageOfView(imageView, builtIn(value == kPointsRobotAccount ? kPointsRobotAvatar : kSystemAvatar));
        return;
    }
    if (value == kTransferAccount) {
        loader->setImageOfView(imageView, builtIn(kTransferAvatar));
        return;
    }
    const std::string id = ZPIntegerText(&userId);
    const std::string me = server_.myself ? server_.myself->userId : std::string();
    if (inList(id, me, {"_android"})) {
        loader->setImageOfView(imageView, builtIn(kPhoneDeviceLarge));
        return;
    }
    if (inList(id, me, {"_pc", "_mac"})) {
        loader->setImageOfView(imageView, builtIn(kComputerDeviceLarge));
        return;
    }
    ImageRef placeholder = loader->imageOfView(imageView);
    if (!placeholder) placeholder = builtIn(kAvatarNormal);
    getDefultHeadImage(QV_getHeadImageOUrlWithUserId(userId), userId, userName, placeholder, imageView);
}

// Loads `url` into the view and, if that fails, covers the view with a tile made from the end of
// the user's name. The callback may run long after this call, so it holds server, loader and view
// weakly and looks them up again.
void ZPServer::Avatars::getDefultHeadImage(const std::string& url, const nlohmann::json& userId,
                                           const std::string& userName, const AvatarImage& placeholderImage,
                                           const AvatarView& iv) {
    auto loader = loaderOf(server_);
    if (!loader) return;
    std::weak_ptr<ZPServer> self = server_.weak_from_this();
    std::weak_ptr<ZPImageLoader> weakLoader = loader;
    std::weak_ptr<platform::ImageView> view = iv;
    // A weak pointer made from a null view looks the same as one whose view has gone. This flag
    // tells them apart: only a view that existed and has gone stops the callback.
    const bool hadView = iv != nullptr;
    loader->setImageWithUrl(
        iv, url, placeholderImage, ZPImageLoader::None,
        [self, weakLoader, view, hadView, userId, userName, placeholderImage](ImageRef, bool failed) {
            if (!failed) return;
            auto server = self.lock();
            auto shownOn = view.lock();
            auto loaderNow = weakLoader.lock();
            if (!server || !loaderNow || (hadView && !shownOn)) return;
            const std::string id = ZPIntegerText(&userId);
            auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(id);
            // A row with a room id is a room, not a person, and gets no name tile.
            if (row && row->roomId && !row->roomId->empty() && !ZPIsMissing(row->roomId)) return;
            std::string name = userName;
            const auto& me = server->myself;
            if (name.empty()) {
                // The caller's name comes first, then the own nickname for the signed-in user,
                // then the stored row's. Ids are compared as integers, so a number and its text
                // form match.
                if (me && !me->userId.empty() && integerValue(userId) == integerValue(nlohmann::json(me->userId)))
                    name = me->userNickname;
                else if (row)
                    name = row->userNickname;
            }
            if (name.empty()) {
                loaderNow->setImageOfView(shownOn, placeholderImage);
                return;
            }
            loaderNow->addNameTile(shownOn, subTextString(name, 2), QV_SkinManage::sharedInstance().themeColor());
        });
}

// Cuts the end off a name for the tile, measured in width: an ASCII character counts 1, any longer
// UTF-8 sequence 2. The text comes back whole when it has at most `len` characters or its tail
// never reaches the width.
std::string ZPServer::Avatars::subTextString(const std::string& text, int len) {
    // Whole characters (code points); an invalid byte counts as one.
    std::vector<std::string> characters;
    for (int32_t i = 0, size = static_cast<int32_t>(text.size()); i < size;) {
        const int32_t start = i;
        UChar32 c;
        // Moves `i` past the character, which is why the loop has no step of its own.
        U8_NEXT(text.data(), i, size, c);
        (void)c;
        characters.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    // The max() keeps a negative `len` from turning into a huge size_t.
    if (characters.size() <= static_cast<size_t>(std::max(len, 0))) return text;
    const int64_t least = 2 * static_cast<int64_t>(len) - 1;
    const int64_t full = 2 * static_cast<int64_t>(len);
    std::string end;
    int64_t width = 0;
    size_t taken = 0;
    // Stops at index 1: taking the first character too would give the whole text, which is
    // returned below anyway.
    for (size_t i = characters.size() - 1; i >= 1; --i) {
        end.insert(0, characters[i]);
        width += characters[i].size() > 1 ? 2 : 1;
        ++taken;
        // For `len` 2 the limits are 3 and 4. One or two characters may stop at 3, but three or
        // more need 4. "Maria" gives "aria", with four narrow characters. "Anna" reaches only 3
        // with three characters, so the loop runs out and "Anna" is returned whole.
        if (width >= least && (taken < 3 || width >= full)) return end;
    }
    return text;
}

// ---- room avatars ------------------------------------------------------------------------------

void ZPServer::Avatars::QV_getRoomHeadImageSmallWithUserId(const std::string& roomJid,
                                                           const std::optional<std::string>& roomId,
                                                           const AvatarView& imageView) {
    if (ZPIsMissing(roomId)) return;
    auto loader = loaderOf(server_);
    if (!loader) return;
    loader->removeSubviewsOfView(imageView);
    const std::string url = roomHeadImageUrlWithRoomJid(roomJid);
    // Doubles as the trigger for composing a picture when none is saved. It may be null while the
    // thumbnails are still loading; the finished picture is then announced by saveGroupHeadImage.
    const ImageRef placeholder = roomHeadImage(roomJid, *roomId);
    loader->setImageWithUrl(imageView, url, placeholder, ZPImageLoader::RetryFailed, nullptr);
}

// Tries the saved file first, then composes from member thumbnails. The return value is only what
// is ready at once; a composition that ends later reaches the screens through the notification.
ZPServer::Avatars::AvatarImage ZPServer::Avatars::roomHeadImage(const std::string& roomJid,
                                                                const std::string& roomId) {
    const auto file = roomPictureFile(roomJid);
    if (file && platform::FileSystem::exists(*file)) {
        // An unreadable file does not end the method: the picture is composed anew, and
        // saveGroupHeadImage replaces the file.
        if (auto saved = platform::Image::fromFile(*file, 1.0, platform::Screen::pixelBound())) return saved;
        ZPLOG_WARN("room picture: the saved picture is unreadable; composing it again");
    }
    const auto members = memberData::fetchAllMembers(roomId);
    if (!members || members->size() < 2 || roomJid.empty()) return builtIn(kRoomPlaceholder);

    std::vector<int64_t> ids;
    // Ends at ten members looked at or nine ids found, whichever comes first.
    for (size_t i = 0; i < members->size() && i < kMembersLookedAt && ids.size() < kMembersComposed; ++i) {
        const int64_t id = (*members)[i]->userId;
        if (id >= kFirstPersonId) ids.push_back(id);
    }
    if (ids.empty()) return nullptr;
    auto loader = loaderOf(server_);
    if (!loader) return nullptr;

    // One list for the whole composition, filled in the order the loads
    // finish; every load adds one picture, so the composition always ends.
    struct Composition {
        // Shared by all the load callbacks, which keep it alive after roomHeadImage has returned.
        std::vector<AvatarImage> pictures;
        size_t expected = 0;
        AvatarImage composed;
    };
    auto composition = std::make_shared<Composition>();
    // Set before the first load starts, since a load that finishes at once already compares
    // against it.
    composition->expected = ids.size();
    // Weak, so that pending thumbnails do not keep the server object alive; if it has gone, the
    // picture is composed but neither announced nor saved.
    std::weak_ptr<ZPServer> self = server_.weak_from_this();
    for (const int64_t id : ids) {
        loader->loadImageWithUrl(
            headImageSmallUrlWithUserId(id), ZPImageLoader::RetryFailed,
            [composition, self, roomJid](ImageRef picture, bool failed) {
                // Ignores a callback that comes after the count is full, so the picture is
                // composed and saved once.
                if (composition->pictures.size() >= composition->expected) return;
                composition->pictures.push_back(picture && !failed ? picture : builtIn(kMemberStandIn));
                if (composition->pictures.size() < composition->expected) return;
                composition->composed = combineImages(composition->pictures);
                if (auto server = self.lock())
                    server->avatars().saveGroupHeadImage(composition->composed, roomJid);
            });
    }
    // Null unless every load finished within the loop above, as may happen with cached thumbnails.
    return composition->composed;
}

// The colour is given as fractions of 1, hence the division: 221 / 255.0 is about 0.867.
ZPServer::Avatars::AvatarImage ZPServer::Avatars::combineImages(const std::vector<AvatarImage>& images) {
    const std::vector<UIImage_QV_Addtions::GroupIconItem> items(images.begin(), images.end());
    return UIImage_QV_Addtions::groupIconWith(items, platform::Color::rgba(221 / 255.0, 222 / 255.0, 224 / 255.0));
}

void ZPServer::Avatars::saveGroupHeadImage(const AvatarImage& image, const std::string& roomJid) {
    auto announced = std::make_shared<const GroupHeadImage>(GroupHeadImage{image, roomJid});
    // Posted before the file is touched, so screens get the picture even when it cannot be saved.
    platform::post(zpserver::kGroupHeadImageModifyNotifaction, announced);
    const auto file = roomPictureFile(roomJid);
    if (!file) return;
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    // QV_saveImageToFileWithImage refuses an existing file, so without this step an old picture
    // would never be replaced.
    if (platform::FileSystem::exists(*file)) platform::FileSystem::removeItem(*file);
    if (!QV_saveImageToFileWithImage(image, *file, false)) ZPLOG_WARN("room picture: not saved");
}

// ---- any picture, cached avatars ---------------------------------------------------------------

void ZPServer::Avatars::QV_getImageWithUrl(const std::string& url, const AvatarView& imageView) {
    auto loader = loaderOf(server_);
    if (!loader) return;
    loader->removeSubviewsOfView(imageView);
    std::weak_ptr<ZPImageLoader> weakLoader = loader;
    std::weak_ptr<platform::ImageView> view = imageView;
    const bool hadView = imageView != nullptr;
    loader->setImageWithUrl(imageView, url, builtIn(kAvatarNormal), ZPImageLoader::RefreshCached,
                            [weakLoader, view, hadView](ImageRef, bool) {
                                auto loaderNow = weakLoader.lock();
                                auto shownOn = view.lock();
                                if (!loaderNow || (hadView && !shownOn)) return;
                                const ImageRef shown = loaderNow->imageOfView(shownOn);
                                // A 200 by 200 picture stays as it is; one of 300 by 200 goes on
                                // to be cut.
                                if (!shown || shown->pixelWidth() == shown->pixelHeight()) return;
                                if (auto square = FileInfo::centreSquare(shown))
                                    loaderNow->setImageOfView(shownOn, square);
                            });
}

// Drops both forms of the user's avatar from the loader, then announces the id so that screens can
// load it again. Without a loader there is nothing to drop and nothing is announced.
void ZPServer::Avatars::QV_delHeadImageWithUserId(const nlohmann::json& userId) {
    auto loader = server_.imageLoader;
    if (!loader) return;
    for (const std::string& url : {headImageSmallUrlWithUserId(userId), QV_getHeadImageOUrlWithUserId(userId)})
        if (NSStrUtil::isUrl(url)) loader->removeImageForUrl(url);
    const std::string id = ZPIntegerText(&userId);
    if (!id.empty()) platform::post(zpserver::kHeadImageDroppedNotification, id);
}

// ---- downloaded media ------------------------------------------------------------------------

void ZPServer::Avatars::doSaveImage(const std::shared_ptr<QV_ZPConnection>& connection) {
    if (!connection) return;
    // The request leaves the list at once, before the file is written, unlike in doSaveVideoAudio.
    // Stopping it through the list has no effect from here on.
    forgetConnection(server_, connection);
    const std::string& address = connection->action;
    const std::string component = lastEncodedComponent(address);
    const auto dot = component.rfind('.');
    const std::string fileName = dot == std::string::npos
                                     ? component + "@2x"
                                     : component.substr(0, dot) + "@2x" + component.substr(dot);
    const std::string folder =
        platform::AppPaths::tmp() + (address.find("/t/") != std::string::npos ? "/t" : "/o");
    const auto path = component.empty() ? std::nullopt : platform::FileSystem::resolveInside(folder, fileName);
    if (!path) {
        ZPLOG_WARN("image download: the address names no file to save");
        return;
    }
    // A copy, so the worker has its own bytes and does not touch the connection.
    std::string data = connection->responseData.value_or(std::string());
    std::weak_ptr<ZPServer> self = server_.weak_from_this();
    platform::WorkerPool::shared().submit<ImageRef>(
        [data = std::move(data), folder, file = *path, bound = platform::Screen::pixelBound()]() -> ImageRef {
            // Whether it decodes at all, at a token size.
            if (!platform::Image::decode(data, 1.0, platform::PixelBound{16, 16})) {
                ZPLOG_INFO("image download: the reply is no picture; dropped");
                return nullptr;
            }
            // The folder must exist before the write; if either step fails, the null result leaves
            // the view unchanged.
            if (!platform::FileSystem::createDirectories(folder) || !platform::FileSystem::writeAtomically(file, data))
                return nullptr;
            return platform::Image::fromFile(file, 0, bound);
        },
        [self, connection](ImageRef saved) {
            auto server = self.lock();
            if (!server || !saved) return;
            auto caller = connection->toView.lock();
            auto target = std::dynamic_pointer_cast<ZPImageViewTarget>(caller);
            if (!target || !server->imageLoader) return;
            if (auto view = target->imageView.lock()) server->imageLoader->setImageOfView(view, saved);
        });
}

// Writes a finished sound or video download to the media cache and reports to the receiver only
// when the file is there. Until then the request stays in arrayConnections, so it can still be
// stopped.
void ZPServer::Avatars::doSaveVideoAudio(const std::shared_ptr<QV_ZPConnection>& connection) {
    if (!connection) return;
    const std::string folder = FileInfo::temporaryMediaFolder();
    const std::string file = zpmediacache::cachedPathFor(connection->action);
    if (folder.empty() || file.empty()) {
        ZPLOG_WARN("media download: nobody is signed in; the file has no folder");
        // Taken off the list before the receiver is called, as in the other endings, so the
        // receiver no longer finds the request among the pending ones.
        forgetConnection(server_, connection);
        if (auto caller = connection->toView.lock()) caller->QV_didServerResult_QVFailed(connection, nullptr);
        return;
    }
    // Set ahead of the write so that the receiver finds the path on success; a failed write clears
    // it again.
    connection->downloadFile = file;
    std::string data = connection->responseData.value_or(std::string());
    std::weak_ptr<ZPServer> self = server_.weak_from_this();
    platform::WorkerPool::shared().submit<bool>(
        [data = std::move(data), folder, file] {
            return platform::FileSystem::createDirectories(folder) && platform::FileSystem::writeAtomically(file, data);
        },
        [self, connection](bool written) {
            auto server = self.lock();
            if (!server) return;
            // A request stopped meanwhile reports nothing.
            if (!isPending(*server, connection)) return;
            forgetConnection(*server, connection);
            auto caller = connection->toView.lock();
            if (written) {
                if (caller) caller->QV_didServerResult_QVSucces(connection, nullptr, nullptr);
            } else {
                ZPLOG_WARN("media download: the file could not be written");
                connection->downloadFile.clear();
                if (caller) caller->QV_didServerResult_QVFailed(connection, nullptr);
            }
        });
}

// Never overwrites: an existing file gives false and stays untouched. A caller that wants to
// replace a picture removes the old file first. An image that yields no data also gives false, and
// no file is created.
bool ZPServer::Avatars::QV_saveImageToFileWithImage(const AvatarImage& image, const std::string& file,
                                                    bool isOriginal) {
    if (file.empty() || platform::FileSystem::exists(file)) return false;
    const std::string data = Photo::image2Data(image, isOriginal);
    return !data.empty() && platform::FileSystem::writeAtomically(file, data);
}

// The same rule for raw bytes, but empty data is not refused here.
bool ZPServer::Avatars::QV_saveDataToFileWithData(const std::string& data, const std::string& file) {
    if (file.empty() || platform::FileSystem::exists(file)) return false;
    return platform::FileSystem::writeAtomically(file, data);
}

// ---- locating ----------------------------------------------------------------------------------

void ZPServer::locate() {
    if (!location) {
        ZPLOG_WARN("locate: no locating service was set");
        return;
    }
    // Applied before the service starts, so that the start already runs with these settings.
    QV_ZPLocation::applyDeviceSettings();
    // This start and the lookup by address below are decided separately; the lookup depends on the
    // refusal and the setting, not on whether the service was started.
    if (platform::LocationService::locationServicesEnabled()) location->locationStart();
    // A refusal is respected: no lookup by address unless a setting allows it.
    if (platform::LocationService::authorizationStatus() == platform::LocationAuthorizationStatus::Denied &&
        QV_ZPLocation::locatesByAddressWhenRefused())
        location->locateByAddressOnce();
}

// Great-circle distance in metres from the server object's own position to the given point, by the
// haversine formula. One degree of latitude comes to about 111195 m. A coordinate of exactly 0
// counts as no position and returns 0, the same value as for two equal places.
double ZPServer::QV_getLocationWithLatitude(double lat, double lng) const {
    if (lat == 0 || lng == 0) return 0;
    const double dLat = radians(latitude - lat);
    const double dLng = radians(longitude - lng);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(lat)) * std::cos(radians(latitude)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push `a` slightly above 1 for points on opposite sides of the Earth, and asin()
    // of more than 1 is not a number; the min() prevents that.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, a)));
}
