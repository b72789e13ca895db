// The API's own upload service: chat and feed media, user avatars and room
// avatars, stored under the upload folder and served back at the addresses
// the client composes ("files/<id>/<name>", "avatar/o/<folder>/<id>.jpg",
// "avatar/t/<folder>/<id>.jpg", "avatar/o/<a>/<b>/<room JID>.jpg").

#include "Uploads.h"

#include "ApiCall.h"
#include "FileSystem.h"
#include "Image.h"
#include "Log.h"
#include "Model.h"
#include "PercentEncoding.h"
#include "Service.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace devserver {

namespace {

// Upload handlers that turn a request's pictures and media into files on disk and answer with JSON
// holding their addresses. Each handler checks the caller and the input first, then writes through
// a WrittenFiles guard and calls keep() as its last step, so a request that stops halfway leaves
// its guard to undo the writes. Paths built from text the client sent go through resolveInside
// before they are used. roomHash, pictureThumbnail, storedFileFor and contentTypeFor stand outside
// the anonymous namespace for use by other code, and addUploadEndpoints ties the handlers to their
// request names.
constexpr std::size_t kMaxFileName = 200;

// Takes what follows the last dot: "Photo.JPG" gives "jpg", "a.tar.gz" gives "gz", and a name
// without a dot gives an empty string, which matches none of the lists below. The lambda takes
// unsigned char because tolower is undefined for negative values, which bytes of UTF-8 text can
// be.
std::string lowerExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A file name as a client may give it: one plain name, no folders.
bool safeFileName(const std::string& name) {
    // The limit counts bytes, not characters. The leading-dot test also turns away hidden names
    // such as ".profile".
    if (name.empty() || name.size() > kMaxFileName || name == "." || name == ".." || name[0] == '.') return false;
    if (!platform::isValidUtf8(name)) return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
    });
}

// Sorts by extension alone; the content is not looked at. The returned words are the keys of the
// arrays in the answer of uploadFiles, so both must change together.
const char* listFor(std::string_view fileName) {
    const std::string ext = lowerExtension(fileName);
    for (const char* e : {"jpg", "jpeg", "png", "gif", "webp", "bmp"})
        if (ext == e) return "images";
    for (const char* e : {"mp3", "amr", "wav", "m4a", "aac", "ogg"})
        if (ext == e) return "audios";
    for (const char* e : {"mp4", "mov", "qt", "avi", "mpg", "3gp", "mkv"})
        if (ext == e) return "videos";
    return "others";
}

// The uploading user: the token's when one is sent, else the "userId"
// field, which must name an existing user (the client sends no token with
// these uploads).
int64_t uploader(ApiCall& call) {
    const int64_t userId = call.id("userId");
    model::requireUser(call.db(), userId);
    if (const auto token = call.optionalText("access_token", 128)) {
        // The table holds digests of tokens, so the token sent is hashed before the lookup.
        auto rs = model::query(call.db(), "SELECT userId, expireTime FROM tokens WHERE tokenDigest = ?",
                               model::md5(*token));
        if (!rs.next()) fail(code::kTokenInvalid, "The login token is not valid");
        // A token is already expired at the very moment of its expireTime.
        if (call.now >= rs.doubleForColumn(1)) fail(code::kTokenExpired, "The login has expired, sign in again");
        if (rs.int64ForColumn(0) != userId) fail(code::kNotPermitted, "The login token belongs to another user");
    }
    return userId;
}

// Files written by one request; removed again unless the request succeeds.
class WrittenFiles {
public:
    ~WrittenFiles() {
        if (!kept_)
            for (const auto& path : paths_) platform::FileSystem::removeItem(path);
    }
    void write(const std::string& folder, const std::string& path, const std::string& content) {
        if (!platform::FileSystem::createDirectories(folder)) fail(code::kInternal, "The upload folder cannot be written");
        // Recorded before the write, so that a write that fails partway is cleaned up too.
        paths_.push_back(path);
        if (!platform::FileSystem::writeAtomically(path, content)) fail(code::kInternal, "The file cannot be stored");
    }
    // For folders that belong to one request only. The avatar folders are shared with other users
    // and rooms, so tracking one of those would put their pictures at risk when a request fails.
    void trackFolder(const std::string& folder) { paths_.push_back(folder); }
    void keep() { kept_ = true; }

private:
    std::vector<std::string> paths_;
    bool kept_ = false;
};

nlohmann::json uploadFiles(ApiCall& call) {
    const int64_t userId = uploader(call);
    // Passes -1, 0 and positive numbers; -2 or -0.5 is refused.
    if (const auto validTime = call.optionalNumber("validTime"); validTime && *validTime < 0 && *validTime != -1)
        failBadField("validTime", "must be -1 or a number of days");
    const int64_t length = call.optionalInteger("length", 0).value_or(0);
    call.optionalInteger("type", 0);
    if (call.files().empty()) fail(code::kBadParameter, "No file was sent");
    // All names are checked before the first write, so one bad name refuses the whole request
    // while the disk is still untouched.
    for (const auto& part : call.files())
        if (!safeFileName(part.fileName))
            fail(code::kBadParameter, "The file name is not allowed: give a plain name without folders");

    nlohmann::json data = {{"images", nlohmann::json::array()},
                           {"audios", nlohmann::json::array()},
                           {"videos", nlohmann::json::array()},
                           {"others", nlohmann::json::array()}};
    const std::string& base = call.service.baseUrl();
    WrittenFiles written;
    for (const auto& part : call.files()) {
        // A fresh id for each file, not for each request, so two files of the same name in one
        // upload do not overwrite each other.
        const std::string id = model::randomHex(16);
        const std::string folder = call.service.uploadFolder() + "/files/" + id;
        written.trackFolder(folder);
        const auto path = platform::FileSystem::resolveInside(call.service.uploadFolder(), "files/" + id + "/" + part.fileName);
        if (!path) fail(code::kBadParameter, "The file name is not allowed: give a plain name without folders");
        written.write(folder, *path, part.content);
        // The file is stored under its plain name and only the address is encoded: "a b.jpg" on
        // disk becomes "a%20b.jpg" in the URL. copyFile decodes it again.
        const std::string url = base + "files/" + id + "/" + platform::PercentEncoding::encodePathComponent(part.fileName);
        const char* list = listFor(part.fileName);
        nlohmann::json entry = {{"oFileName", part.fileName}, {"oUrl", url}, {"status", 1},
                                {"size", static_cast<int64_t>(part.content.size())}, {"userId", userId}};
        if (std::string_view(list) == "images") {
            // A picture this server cannot read keeps its own address as the thumbnail's.
            entry["tUrl"] = url;
            if (const auto thumbnail = pictureThumbnail(part.content)) {
                // The thumbnail gets a folder of its own, so it cannot collide with an upload that
                // is itself called "thumbnail.jpg".
                const std::string thumbId = model::randomHex(16);
                const std::string thumbFolder = call.service.uploadFolder() + "/files/" + thumbId;
                written.trackFolder(thumbFolder);
                written.write(thumbFolder, thumbFolder + "/thumbnail.jpg", *thumbnail);
                entry["tUrl"] = base + "files/" + thumbId + "/thumbnail.jpg";
            } else {
                ZPLOG_INFO("devserver upload: {} is no picture this server shrinks; its thumbnail is itself",
                           part.fileName);
            }
        }
        // The request carries one length, so each audio and video in it gets the same value, or 0
        // when none was sent.
        if (std::string_view(list) == "audios" || std::string_view(list) == "videos") entry["length"] = length;
        data[list].push_back(entry);
    }
    written.keep();
    // A file that fails ends the whole request, so here every file has succeeded and total equals
    // success.
    const auto count = static_cast<int64_t>(call.files().size());
    data["total"] = count;
    data["success"] = count;
    data["failure"] = 0;
    return data;
}

// The one picture of an avatar upload; the client sends JPEG.
const UploadedFile& avatarPicture(const ApiCall& call) {
    if (call.files().size() != 1) fail(code::kBadParameter, "Send exactly one picture");
    const UploadedFile& part = call.files().front();
    // A JPEG starts with the bytes FF D8 FF. The size test comes first so that the indexing stays
    // in range. Only these bytes are checked; the picture is not decoded.
    if (part.content.size() < 4 || static_cast<unsigned char>(part.content[0]) != 0xFF ||
        static_cast<unsigned char>(part.content[1]) != 0xD8 || static_cast<unsigned char>(part.content[2]) != 0xFF)
        fail(code::kBadParameter, "The avatar must be a JPEG picture");
    return part;
}

nlohmann::json uploadAvatar(ApiCall& call) {
    const int64_t userId = uploader(call);
    const UploadedFile& part = avatarPicture(call);
    // Spreads users over at most 10000 folders: user 1234567 goes to "avatar/o/4567/1234567.jpg".
    // The path depends on the id alone, so a new avatar replaces the old one at the same address.
    const std::string folder = std::to_string(userId % 10000);
    const std::string name = std::to_string(userId) + ".jpg";
    WrittenFiles written;
    nlohmann::json data = nlohmann::json::object();
    // The thumbnail is the same picture: this server does not scale images.
    for (const char* size : {"o", "t"}) {
        const std::string dir = call.service.uploadFolder() + "/avatar/" + size + "/" + folder;
        written.write(dir, dir + "/" + name, part.content);
        data[std::string(size) + "Url"] = call.service.baseUrl() + "avatar/" + size + "/" + folder + "/" + name;
    }
    written.keep();
    return data;
}

nlohmann::json uploadRoomAvatar(ApiCall& call) {
    const std::string jid = call.text("jid", 64);
    // The join finds a row only when the room exists and the caller is in it, so both failures
    // give the same answer.
    auto rs = model::query(call.db(),
                           "SELECT m.role FROM rooms r JOIN room_members m ON m.roomId = r.id "
                           "WHERE r.jid = ? AND m.userId = ?",
                           jid, call.userId);
    if (!rs.next()) fail(code::kNotFound, "No such room, or not a member of it");
    // Lower numbers carry more rights: roles 1 and 2 pass, 3 and above do not.
    if (rs.int64ForColumn(0) > 2) fail(code::kNotPermitted, "Only the owner or an administrator may do this");
    rs.close();
    const UploadedFile& part = avatarPicture(call);
    const int32_t h = roomHash(jid);
    // The hash may be negative, and so may its remainder, hence abs. It is applied after the
    // modulo because abs of the smallest int32_t would overflow. For h = -12345 the folders are
    // "2345/12345".
    const std::string relative = "avatar/o/" + std::to_string(std::abs(h % 10000)) + "/" +
                                 std::to_string(std::abs(h % 20000));
    const auto path = platform::FileSystem::resolveInside(call.service.uploadFolder(), relative + "/" + jid + ".jpg");
    if (!path) failBadField("jid", "is not a room name");
    WrittenFiles written;
    written.write(call.service.uploadFolder() + "/" + relative, *path, part.content);
    written.keep();
    return {{"oUrl", call.service.baseUrl() + relative + "/" + jid + ".jpg"}};
}

// "upload/copyFile": a copy of a file this server stores ("paths": its
// address, or its path "files/<id>/<name>"), under a new address that
// the user's new message names, so the favourite keeps its own.
nlohmann::json copyFile(ApiCall& call) {
    std::string path = call.text("paths", 2048);
    const std::string& base = call.service.baseUrl();
    // Cuts a full address down to its path, so both accepted forms continue alike.
    if (path.rfind(base, 0) == 0) path.erase(0, base.size());
    if (const auto validTime = call.optionalNumber("validTime"); validTime && *validTime < 0 && *validTime != -1)
        failBadField("validTime", "must be -1 or a number of days");
    // Decoding comes before the prefix test and the lookup, so both judge the path that will
    // really be opened. The prefix test is narrower than storedFileFor, which would also accept
    // "avatar/".
    const auto decoded = platform::PercentEncoding::decode(path);
    if (!decoded || decoded->rfind("files/", 0) != 0) fail(code::kNotFound, "No such file on this server");
    const auto source = storedFileFor(call.service.uploadFolder(), *decoded);
    if (!source) fail(code::kNotFound, "No such file on this server");
    const auto bytes = platform::FileSystem::readFile(*source);
    if (!bytes) fail(code::kInternal, "The file cannot be read");
    const std::string name = source->substr(source->find_last_of('/') + 1);
    const std::string id = model::randomHex(16);
    const std::string folder = call.service.uploadFolder() + "/files/" + id;
    WrittenFiles written;
    written.trackFolder(folder);
    written.write(folder, folder + "/" + name, *bytes);
    written.keep();
    return {{"url", base + "files/" + id + "/" + platform::PercentEncoding::encodePathComponent(name)}};
}

} // namespace

// Multiplies by 31 and adds each byte: "ab" gives 97 * 31 + 98 = 3105. The sum is unsigned because
// it is meant to wrap, and signed overflow would be undefined. The result picks the room avatar's
// folders, so a change here would move the addresses of pictures already stored.
int32_t roomHash(std::string_view jid) {
    uint32_t h = 0;
    for (unsigned char c : jid) h = 31u * h + (c == 0 ? 0u : c);
    return static_cast<int32_t>(h);
}

// Decodes twice: once to learn the picture's size, then again within the smaller bound. Gives
// nullopt when either decoding or the JPEG encoding fails, and the caller must then do without a
// thumbnail.
std::optional<std::string> pictureThumbnail(const std::string& picture, int width, int height) {
    const auto full = platform::Image::decode(picture, 1.0, platform::kFullViewBound);
    // With both sides at least 2, half below is at least 1.
    if (!full || full->pixelWidth() < 2 || full->pixelHeight() < 2) return std::nullopt;
    const int half = std::max(full->pixelWidth(), full->pixelHeight()) / 2;
    // A bound of 0 or less means half the longer side, and larger bounds are cut to it. For
    // 800x600, half is 400: a bound of 200 stays 200, while 0 and 1000 both become 400.
    const auto side = [half](int bound) { return bound > 0 ? std::min(bound, half) : half; };
    const auto small = platform::Image::decode(picture, 1.0, platform::PixelBound{side(width), side(height)});
    if (!small) return std::nullopt;
    std::string jpeg = small->jpegData(0.7);
    if (jpeg.empty()) return std::nullopt;
    return jpeg;
}

// Expects a path that is already percent-decoded and relative to the upload folder. Only the two
// served folders are open to it; a directory or a missing file gives nullopt, just like a path
// outside them.
std::optional<std::string> storedFileFor(const std::string& uploadFolder, std::string_view path) {
    if (path.rfind("files/", 0) != 0 && path.rfind("avatar/", 0) != 0) return std::nullopt;
    auto file = platform::FileSystem::resolveInside(uploadFolder, path);
    if (!file || platform::FileSystem::isDirectory(*file) || !platform::FileSystem::exists(*file)) return std::nullopt;
    return file;
}

// Goes by the extension, in any letter case. Those not in the table, such as "bmp" or "m4a", get
// the general binary type at the end.
std::string contentTypeFor(std::string_view fileName) {
    const std::string ext = lowerExtension(fileName);
    static const std::pair<const char*, const char*> types[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},   {"gif", "image/gif"},
        {"webp", "image/webp"}, {"mp3", "audio/mpeg"}, {"amr", "audio/amr"},   {"wav", "audio/wav"},
        {"mp4", "video/mp4"},  {"mov", "video/quicktime"}, {"qt", "video/quicktime"}, {"txt", "text/plain"},
    };
    for (const auto& [e, type] : types)
        if (ext == e) return type;
    return "application/octet-stream";
}

// The two open entries check the user themselves through uploader(). uploadRoomAvatar reads
// call.userId for its role check and so needs the token access.
void addUploadEndpoints(EndpointTable& table) {
    table["upload/UploadServlet"] = {Access::Open, uploadFiles};
    table["upload/UploadAvatarServlet"] = {Access::Open, uploadAvatar};
    table["upload/GroupAvatarServlet"] = {Access::Token, uploadRoomAvatar};
    table["upload/copyFile"] = {Access::Token, copyFile};
}

} // namespace devserver
