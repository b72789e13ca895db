#pragma once

// Avatars and room pictures: their addresses in the avatar store, the
// built-in pictures of special accounts, the name tile, the room picture
// composed from member thumbnails; the saving of downloaded media. (Locating
// and distances, defined in the same source, are ZPServer's own.)
//
// Declared on ZPServer::Avatars, a handle on the API client:
//     ZPServer::sharedServer().avatars().<operation>(...);
// defined in ZPServer+Avatar.cpp.

#include "ZPServerCall.h"

class ZPServer::Avatars {
public:
    explicit Avatars(ZPServer& server) : server_(server) {}

    // Avatars lie under the configuration's `downloadAvatarUrl`:
    //   user  <base>avatar/o/<folder>/<id>.jpg (full size), avatar/t/... (thumbnail)
    //   room  <base>avatar/o/<|h mod 10000|>/<|h mod 20000|>/<room JID>.jpg
    // with <folder> the id's integer value modulo 10000 and h the room hash
    // (gethashCode()). Ids and JIDs go into the address as path segments
    // (percent-encoded where a segment needs it). Pictures are loaded and
    // shown through ZPServer::imageLoader; without one nothing is loaded
    // (logged). Ids are texts or numbers (a number is written out in decimal).
    using AvatarView = std::shared_ptr<platform::ImageView>;
    using AvatarImage = std::shared_ptr<const platform::Image>;

    std::string QV_getHeadImageOUrlWithUserId(const nlohmann::json& userId) const;
    std::string headImageSmallUrlWithUserId(const nlohmann::json& userId) const;
    std::string roomHeadImageUrlWithRoomJid(const std::string& roomJid) const;
    // The thumbnail / full-size avatar on the view: built-in pictures for
    // the transfer account, the system accounts (full size) and my own
    // devices, else the store's picture with the name tile when it fails.
    void QV_getHeadImageSmallWIthUserId(const nlohmann::json& userId, const std::string& userName,
                                        const AvatarView& imageView);
    void QV_getHeadImageLargeWithUserId(const nlohmann::json& userId, const std::string& userName,
                                        const AvatarView& imageView);
    // Loads the address; when that fails a person (not a room) gets the
    // tile with the end of the name (the given one, else the stored one),
    // or keeps the placeholder when no name is known.
    void getDefultHeadImage(const std::string& url, const nlohmann::json& userId, const std::string& userName,
                            const AvatarImage& placeholderImage, const AvatarView& iv);
    // The end of the text that fits about 2 x len width units (a character
    // of more than one UTF-8 byte counts 2); whole characters only.
    static std::string subTextString(const std::string& text, int len);
    // Nothing for a missing room id.
    void QV_getRoomHeadImageSmallWithUserId(const std::string& roomJid,
                                            const std::optional<std::string>& roomId,
                                            const AvatarView& imageView);
    // The saved room picture, "fangxinggroupImagePlaceholder" for fewer than
    // two members, the picture composed from the member thumbnails when all
    // of them were in memory, else null (the composition is announced when
    // it completes; a thumbnail that fails counts as "userhead").
    AvatarImage roomHeadImage(const std::string& roomJid, const std::string& roomId);
    // 200 x 200 on the group background colour.
    static AvatarImage combineImages(const std::vector<AvatarImage>& images);
    // Announces the picture, then stores it as tmp/<my user id>/<room JID>.jpg
    // (a JID that cannot name a file there is not stored).
    void saveGroupHeadImage(const AvatarImage& image, const std::string& roomJid);
    // h = 31 h + unit over the UTF-16 units (a unit whose low byte is 0
    // counts 0), wrapping in 32 bits.
    static int32_t gethashCode(const std::string& text);
    // Any picture address on the view, cut to its centred square.
    void QV_getImageWithUrl(const std::string& url, const AvatarView& imageView);
    // Drops both avatar addresses of the user from the loader's caches.
    void QV_delHeadImageWithUserId(const nlohmann::json& userId);
    // A finished image download: saved as tmp/t/ (address with "/t/") or
    // tmp/o/ <name>@2x.<extension> and shown on a ZPImageViewTarget caller;
    // data that is no picture is dropped. Decoding and writing run on the
    // worker pool.
    void doSaveImage(const std::shared_ptr<QV_ZPConnection>& connection);
    // A finished voice or video download: saved under its cache name
    // (zpmediacache::cachedPathFor) in tmp/<my user id>/ and reported to the
    // caller's success callback; a file that cannot be written (or no one
    // signed in) reaches its failure callback. Written on the worker pool.
    void doSaveVideoAudio(const std::shared_ptr<QV_ZPConnection>& connection);
    // Write only when nothing is at the path yet; true when written.
    static bool QV_saveImageToFileWithImage(const AvatarImage& image, const std::string& file,
                                            bool isOriginal);
    static bool QV_saveDataToFileWithData(const std::string& data, const std::string& file);

private:
    ZPServer& server_;
};

inline ZPServer::Avatars ZPServer::avatars() { return Avatars(*this); }
