// Collected stickers ("user/emoji/...", a user's favourites of which type 6
// are the stickers of the emoticon panel) and sticker packs
// ("user/emojiUserStoreList/page", "user/emojiUserList/..."): the packs on
// offer are the stack's own, drawn with Cairo into animated GIFs when the
// server opens its data, and served from the upload folder.

#include "Stickers.h"

#include "ApiCall.h"
#include "Circle.h"
#include "Database.h"
#include "FileSystem.h"
#include "GifCubeWriter.h"
#include "Model.h"
#include "Service.h"
#include "TextUtf8.h"

#include <cairo.h>
#include <gif_lib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace devserver {

namespace {

// Lets users collect favourites and add sticker packs, and fills the store those packs come from.
// openStickerStore has to run before the endpoints are used: it makes the tables, then turns the
// kStickerPacks designs into rows and GIF files under matching names. The handlers find favourites
// and added packs by the calling user's id. One favourites table holds both stickers (type 6) and
// other collected items (types 1 to 5), and two list endpoints split it by type. Pack rows hold
// only a folder and file names; full addresses are built for each reply.
constexpr const char* kStickerSchema = R"sql(
CREATE TABLE IF NOT EXISTS favourites (
  emojiId INTEGER PRIMARY KEY AUTOINCREMENT,
  userId INTEGER NOT NULL,
  type INTEGER NOT NULL,
  url TEXT NOT NULL DEFAULT '',
  msg TEXT NOT NULL DEFAULT '',
  msgId TEXT NOT NULL DEFAULT '',
  roomJid TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  fileName TEXT NOT NULL DEFAULT '',
  fileSize TEXT NOT NULL DEFAULT '',
  fileLength INTEGER NOT NULL DEFAULT 0,
  collectContent TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS favourites_by_user ON favourites (userId, type);
CREATE TABLE IF NOT EXISTS sticker_packs (
  emoPackId INTEGER PRIMARY KEY,
  emoPackName TEXT NOT NULL,
  emoPackProfile TEXT NOT NULL,
  folder TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sticker_items (
  emoPackId INTEGER NOT NULL,
  position INTEGER NOT NULL,
  emoMean TEXT NOT NULL,
  fileName TEXT NOT NULL,
  PRIMARY KEY (emoPackId, position)
);
CREATE TABLE IF NOT EXISTS user_sticker_packs (
  userId INTEGER NOT NULL,
  emoPackId INTEGER NOT NULL,
  addTime INTEGER NOT NULL,
  PRIMARY KEY (userId, emoPackId)
);
)sql";

// The collect type of a sticker; the other types (1 to 5) are collected
// chat messages.
constexpr int64_t kStickerType = 6;
// The most ids one "user/emoji/delete" may name (the manager's own limit).
constexpr std::size_t kMaxDeleteIds = 100;
// The refusal text in stickerAddFavourites spells this number out, so the two have to change
// together.
constexpr std::size_t kMaxFavouriteEntries = 100;
// Text limits here count bytes of UTF-8, not characters, because they are compared with
// std::string::size.
constexpr std::size_t kMaxAddressLength = 2048;
constexpr std::size_t kMaxMessageLength = 16 * 1024;

// The draw functions place their shapes by fixed coordinates on a 120 by 120 canvas centred on
// (60, 60), so another side length needs new coordinates there too.
constexpr int kStickerSide = 120;
// At 12 centiseconds a frame, 8 frames make a loop of 96 centiseconds, just under a second.
constexpr int kStickerFrames = 8;
constexpr int kStickerDelay = 12; // centiseconds

// ---- the pictures -------------------------------------------------------------

// An animated GIF of the frames (cube indices, row by row), looping.
std::string stickerGif(int width, int height, std::vector<std::vector<GifByteType>> frames) {
    // A failed encoding becomes an exception that passes through stickerDrawnFiles and
    // openStickerStore, so the store does not open with pictures missing.
    auto gif = platform::gifcube::encode(width, height, frames, kStickerDelay);
    if (!gif) throw std::runtime_error("cannot write a GIF");
    return std::move(*gif);
}

// Splits 0xRRGGBB into the 0 to 1 channels Cairo takes: 0xff9900 gives 1.0, 0.6 and 0.0.
void stickerColour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

// A ball bouncing on its shadow.
void stickerDrawBall(cairo_t* cr, int sticker, double t) {
    static const unsigned colours[] = {0xff3333, 0x3399ff, 0x33cc33, 0xff9900};
    // The height is 0 at t = 0 and greatest at t = 0.5, where sticker 0 rises 40 pixels and
    // sticker 3 rises 58. That puts the centre of the highest ball at y = 24, and with a radius of
    // 22 it still fits on the canvas.
    const double lift = std::fabs(std::sin(M_PI * t)) * (40 + 6 * sticker);
    stickerColour(cr, 0x999999);
    cairo_save(cr);
    cairo_translate(cr, 60, 106);
    // The shadow narrows as the ball rises: at a lift of 58 its half width is 24 * (1 - 58 / 120),
    // about 12 pixels. The lift has to stay below 120, or the scale would reach zero and Cairo
    // would put the context into an error state.
    cairo_scale(cr, 1.0 - lift / 120.0, 0.25);
    cairo_arc(cr, 0, 0, 24, 0, 2 * M_PI);
    // The path keeps the flattened shape it was built with, since cairo_restore brings back the
    // transformation but not the path. The drawing after it uses plain canvas coordinates again.
    cairo_restore(cr);
    cairo_fill(cr);
    stickerColour(cr, colours[sticker % 4]);
    cairo_arc(cr, 60, 82 - lift, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    stickerColour(cr, 0xffffff);
    cairo_arc(cr, 52, 74 - lift, 6, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A round face that blinks, with a mouth of its own per sticker.
void stickerDrawFace(cairo_t* cr, int sticker, double t) {
    stickerColour(cr, 0xffcc00);
    cairo_arc(cr, 60, 60, 50, 0, 2 * M_PI);
    cairo_fill(cr);
    stickerColour(cr, 0x333333);
    // With 8 frames, t is 0.625 and 0.75 in frames 5 and 6, so the eyes are closed for two frames.
    // The one-frame cover is drawn at t = 0 and shows them open.
    const bool blink = t > 0.6 && t < 0.8;
    for (double x : {42.0, 78.0}) {
        if (blink) {
            cairo_rectangle(cr, x - 8, 44, 16, 4);
        } else {
            cairo_arc(cr, x, 46, 7, 0, 2 * M_PI);
        }
        // Filling clears the path before the next eye. Without that, cairo_arc would draw a line
        // from the end of the first open eye to the start of the second.
        cairo_fill(cr);
    }
    // Runs from 4 at t = 0 to 14 at t = 0.5; the laugh scales its height by it and the surprised
    // mouth takes it as a radius.
    const double open = 4 + 10 * std::fabs(std::sin(M_PI * t));
    cairo_set_line_width(cr, 5);
    switch (sticker % 4) {
    case 0: // smile
        // Cairo's y axis points down, so these angles trace the lower part of the circle and the
        // ends of the mouth turn up.
        cairo_arc(cr, 60, 66, 24, 0.15 * M_PI, 0.85 * M_PI);
        cairo_stroke(cr);
        break;
    case 1: // laugh
        stickerColour(cr, 0xcc0000);
        cairo_save(cr);
        cairo_translate(cr, 60, 82);
        // Dividing by the largest opening, 14, keeps the vertical scale between about 0.29 and 1,
        // so the half disc flattens but does not vanish.
        cairo_scale(cr, 1.0, open / 14.0);
        cairo_arc(cr, 0, 0, 16, 0, M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        break;
    case 2: // surprise
        cairo_arc(cr, 60, 84, open, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    default: // frown
        // These angles lie on the upper part of a circle centred near the chin, which gives an
        // arch with its ends turned down.
        cairo_arc(cr, 60, 104, 22, 1.2 * M_PI, 1.8 * M_PI);
        cairo_stroke(cr);
        stickerColour(cr, 0x3399ff);
        // The drop falls from y = 60 at t = 0 to about 86 in the last frame, then starts again at
        // the top when the GIF loops.
        cairo_arc(cr, 80, 60 + 30 * t, 5, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
}

// A star turning round, with 5 to 8 points.
void stickerDrawStar(cairo_t* cr, int sticker, double t) {
    static const unsigned colours[] = {0xff6600, 0xcc33cc, 0x00cccc, 0x6666ff};
    const int points = 5 + sticker % 4;
    cairo_save(cr);
    cairo_translate(cr, 60, 60);
    // One loop turns the star by the angle between two neighbouring points, not by a full circle.
    // With 5 points that is 72 degrees, 9 a frame, so the step from the last frame back to the
    // first is as even as the others.
    cairo_rotate(cr, 2 * M_PI * t / points);
    // Corners alternate between the outer radius 52 and the inner radius 22, starting straight up
    // because of the - M_PI / 2. Five points therefore need ten corners, 36 degrees apart. The
    // first cairo_line_to has no current point and so acts as a move.
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? 22 : 52;
        const double a = M_PI * i / points - M_PI / 2;
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_restore(cr);
    stickerColour(cr, colours[sticker % 4]);
    cairo_fill(cr);
}

// One design feeds three places: the database rows (id, name, profile, folder, means), the GIF
// files and the addresses in replies. draw gets the sticker's number from 0 to 3 and a time from 0
// up to but not including 1; means[i] names the sticker stored as file i + 1.
struct StickerPackDesign {
    int64_t id;
    const char* name;
    const char* profile;
    const char* folder;
    void (*draw)(cairo_t*, int, double);
    const char* means[4];
};

// The ids are stored in user_sticker_packs when users add a pack, so an id has to stay with its
// pack once a store has been opened with it.
const StickerPackDesign kStickerPacks[] = {
    {1, "Bouncing balls", "Four balls that never stop", "1", stickerDrawBall, {"Hop", "Jump", "Bounce", "Boing"}},
    {2, "Round faces", "Smile, laugh, wonder and sigh", "2", stickerDrawFace, {"Smile", "Laugh", "Wow", "Sigh"}},
    {3, "Turning stars", "Stars of five to eight points", "3", stickerDrawStar, {"Five", "Six", "Seven", "Eight"}},
};

// One frame of a sticker as palette indices.
std::vector<GifByteType> stickerFrame(const StickerPackDesign& pack, int sticker, double t) {
    // In this format each pixel is a 32-bit value in the machine's byte order, with red in bits 16
    // to 23, green in 8 to 15 and blue in 0 to 7.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStickerSide, kStickerSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    pack.draw(cr, sticker, t);
    cairo_destroy(cr);
    // Cairo may still hold drawing back; the flush makes it reach the memory read below.
    cairo_surface_flush(surface);
    std::vector<GifByteType> indices(static_cast<std::size_t>(kStickerSide) * kStickerSide);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so row y starts at y * stride, not at y * width * 4. The indices vector
    // has no such gaps.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kStickerSide; ++y)
        for (int x = 0; x < kStickerSide; ++x) {
            // Copying the four bytes into an integer keeps the byte order Cairo wrote and avoids
            // reading a byte buffer through a pointer of another type.
            uint32_t px;
            std::memcpy(&px, data + y * stride + x * 4, 4);
            indices[static_cast<std::size_t>(y) * kStickerSide + x] =
                platform::gifcube::index(px >> 16 & 0xff, px >> 8 & 0xff, px & 0xff);
        }
    // The pixel memory belongs to the surface, so this has to come after the loop that reads it.
    cairo_surface_destroy(surface);
    return indices;
}

// The drawn files of every pack, "<folder>/<file name>" to GIF bytes: drawn
// once per process (the pictures never change), written to each data folder.
const std::map<std::string, std::string>& stickerDrawnFiles() {
    // The static is initialised on the first call, once even with several threads. If drawing
    // throws, it stays uninitialised and the next call tries again.
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> drawn;
        // Spreads the frames over the loop as t = f / frames: with 8 frames t runs 0, 0.125 and so
        // on to 0.875. It stops short of 1 because that moment belongs to the next round's first
        // frame.
        const auto draw = [](const StickerPackDesign& pack, int sticker, int frames) {
            std::vector<std::vector<GifByteType>> pictures;
            for (int f = 0; f < frames; ++f)
                pictures.push_back(stickerFrame(pack, sticker, static_cast<double>(f) / frames));
            return stickerGif(kStickerSide, kStickerSide, std::move(pictures));
        };
        for (const auto& pack : kStickerPacks) {
            // The cover is sticker 0 as a still picture at t = 0. Files 1.gif to 4.gif follow, the
            // same names openStickerStore puts into sticker_items.
            drawn[std::string(pack.folder) + "/cover.gif"] = draw(pack, 0, 1);
            for (int s = 0; s < 4; ++s)
                drawn[std::string(pack.folder) + "/" + std::to_string(s + 1) + ".gif"] = draw(pack, s, kStickerFrames);
        }
        return drawn;
    }();
    return files;
}

// ---- the records --------------------------------------------------------------

std::string stickerUrl(const ApiCall& call, const std::string& folder, const std::string& fileName) {
    // No slash is added after the base address, so it has to end in one. The rest mirrors the path
    // below the upload folder where openStickerStore writes the files.
    return call.service.baseUrl() + "files/stickers/" + folder + "/" + fileName;
}

// Reads columns by position, so the query has to begin with kFavouriteColumns in its given order.
// msgId and roomJid are left out of the record when they are empty; url and msg are present even
// then.
nlohmann::json stickerFavouriteRecord(const platform::ResultSet& rs) {
    nlohmann::json record = {{"emojiId", rs.int64ForColumn(0)}, {"userId", rs.int64ForColumn(1)},
                             {"type", rs.int64ForColumn(2)},    {"url", rs.stringForColumn(3)},
                             {"msg", rs.stringForColumn(4)},    {"createTime", rs.int64ForColumn(7)}};
    if (const auto msgId = rs.stringForColumn(5); !msgId.empty()) record["msgId"] = msgId;
    if (const auto roomJid = rs.stringForColumn(6); !roomJid.empty()) record["roomJid"] = roomJid;
    return record;
}

// Positions matter: stickerFavouriteRecord reads columns 0 to 7, and stickerCollectionList appends
// its own as 8 to 11. A column added here shifts those numbers.
constexpr const char* kFavouriteColumns = "emojiId, userId, type, url, msg, msgId, roomJid, createTime";

// The columns a favourite keeps when its entry gives them (the feed's
// collect does); a store made before them gains them when opened.
constexpr const char* kFavouriteDetailColumns[][2] = {{"fileName", "TEXT NOT NULL DEFAULT ''"},
                                                      {"fileSize", "TEXT NOT NULL DEFAULT ''"},
                                                      {"fileLength", "INTEGER NOT NULL DEFAULT 0"},
                                                      {"collectContent", "TEXT NOT NULL DEFAULT ''"}};

// A pack as the store and the user's list show it; "emoDownStatus" says
// whether `userId` has added it.
nlohmann::json stickerPackRecord(ApiCall& call, int64_t packId, const std::string& name, const std::string& profile,
                          const std::string& folder) {
    nlohmann::json items = nlohmann::json::array();
    auto rs = model::query(call.db(), "SELECT emoMean, fileName FROM sticker_items WHERE emoPackId = ? ORDER BY position",
                           packId);
    while (rs.next()) {
        const std::string url = stickerUrl(call, folder, rs.stringForColumn(1));
        items.push_back({{"emoMean", rs.stringForColumn(0)}, {"fileUrl", url}, {"thumbnailUrl", url}});
    }
    rs.close();
    auto added = model::query(call.db(), "SELECT 1 FROM user_sticker_packs WHERE userId = ? AND emoPackId = ?",
                              call.userId, packId);
    // A row's mere existence means the pack is added, so the query selects a constant.
    const bool isAdded = added.next();
    added.close();
    const std::string cover = stickerUrl(call, folder, "cover.gif");
    return {{"emoPackId", packId},
            {"emoPackName", name},
            {"emoPackProfile", profile},
            {"emoPackFileUrl", cover},
            {"emoPackThumbnailUrl", cover},
            {"emoDownStatus", isAdded ? 1 : 0},
            {"imEmojiStoreListInfo", std::move(items)}};
}

// The packs a query selects (emoPackId, emoPackName, emoPackProfile, folder).
template <typename... Args>
nlohmann::json stickerPackRecords(ApiCall& call, std::string_view sql, const Args&... values) {
    // The rows are copied out and the query closed before any record is built, because
    // stickerPackRecord runs two queries of its own for each pack.
    struct Row {
        int64_t id;
        std::string name, profile, folder;
    };
    std::vector<Row> rows;
    auto rs = model::query(call.db(), sql, values...);
    while (rs.next())
        rows.push_back({rs.int64ForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2), rs.stringForColumn(3)});
    rs.close();
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rows) list.push_back(stickerPackRecord(call, row.id, row.name, row.profile, row.folder));
    return list;
}

// ---- the endpoints ------------------------------------------------------------

// An entry's text member: a JSON text or number; empty when missing or null.
std::string stickerFavouriteText(const nlohmann::json& entry, const char* key, std::size_t maxLength) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    std::string value;
    // Whole numbers become text, so a "type" of 6 and of "6" read the same. Fractions, booleans,
    // lists and objects are refused.
    if (it->is_string()) value = it->get<std::string>();
    else if (it->is_number_integer()) value = std::to_string(it->get<int64_t>());
    else failBadField("emoji", std::string("has an entry whose \"") + key + "\" is no text");
    if (value.size() > maxLength || !platform::isValidUtf8(value))
        failBadField("emoji", std::string("has an entry whose \"") + key + "\" is too long or no UTF-8");
    return value;
}

// An entry's size or length: a text, or a number as JSON writes it; empty
// when missing or of another kind.
std::string stickerFavouriteNumberText(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    std::string value;
    if (it->is_string()) value = it->get<std::string>();
    else if (it->is_number()) value = it->dump();
    if (value.size() > 64 || !platform::isValidUtf8(value)) failBadField("emoji", std::string("has an entry whose \"") + key + "\" is too long");
    return value;
}

bool stickerWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// "user/emoji/add": "emoji", the JSON text of a list of entries ("type" 1 to
// 6 as text or number; "url", "msg", "msgId", "roomJid"). A sticker (type
// 6) needs a web address in "url" (or "msg"); the user's sticker of the
// same address is kept once. Answers the record of the last entry.
nlohmann::json stickerAddFavourites(ApiCall& call) {
    const auto entries = call.jsonField("emoji", 1024 * 1024);
    if (!entries.is_array() || entries.empty() || entries.size() > kMaxFavouriteEntries)
        failBadField("emoji", "must be a JSON list of 1 to 100 entries");
    int64_t last = 0;
    // Entries are checked and stored one by one. A refusal at a later entry still keeps nothing,
    // because the handler runs in a single transaction.
    for (const auto& entry : entries) {
        if (!entry.is_object()) failBadField("emoji", "holds an entry that is no object");
        const std::string typeText = stickerFavouriteText(entry, "type", 4);
        // Only a single digit passes: "6" gives 6, while "06", "10" and an empty text give 0 and
        // are refused.
        const int64_t type = typeText.size() == 1 && typeText[0] >= '1' && typeText[0] <= '6' ? typeText[0] - '0' : 0;
        if (type == 0) failBadField("emoji", "has an entry whose \"type\" is not 1 to 6");
        std::string url = stickerFavouriteText(entry, "url", kMaxAddressLength);
        const std::string msg = stickerFavouriteText(entry, "msg", kMaxMessageLength);
        const std::string msgId = stickerFavouriteText(entry, "msgId", 128);
        const std::string roomJid = stickerFavouriteText(entry, "roomJid", 128);
        if (type == kStickerType) {
            if (url.empty()) url = msg;
            // The length is checked again because the address may have come from "msg", which may
            // be far longer than an address.
            if (!stickerWebAddress(url) || url.size() > kMaxAddressLength)
                failBadField("emoji", "has a sticker without a web address");
            // This also catches a sticker repeated within the same request, since the earlier
            // insert is already visible here. Types 1 to 5 get no such check and are stored again
            // each time.
            auto rs = model::query(call.db(), "SELECT emojiId FROM favourites WHERE userId = ? AND type = ? AND url = ?",
                                   call.userId, kStickerType, url);
            if (rs.next()) {
                // The stored favourite stays as it was: the entry's details and "collectMsgId" are
                // not looked at, and its id stands for this entry in the reply.
                last = rs.int64ForColumn(0);
                continue;
            }
        } else if (msg.empty() && url.empty()) {
            failBadField("emoji", "has an entry with neither \"msg\" nor \"url\"");
        }
        const std::string fileName = stickerFavouriteText(entry, "fileName", 255);
        const std::string fileSize = stickerFavouriteNumberText(entry, "fileSize");
        const std::string lengthText = stickerFavouriteNumberText(entry, "fileLength");
        const int64_t fileLength = lengthText.empty() ? 0 : static_cast<int64_t>(std::strtod(lengthText.c_str(), nullptr));
        const std::string collectContent = stickerFavouriteText(entry, "collectContent", kMaxMessageLength);
        model::exec(call.db(),
                    "INSERT INTO favourites (userId, type, url, msg, msgId, roomJid, createTime, fileName, fileSize, "
                    "fileLength, collectContent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    call.userId, type, url, msg, msgId, roomJid, call.nowSeconds(), fileName, fileSize, fileLength,
                    collectContent);
        // emojiId is the table's integer primary key, so it equals the row id. It is read before
        // another statement on the same connection can insert a row.
        last = call.db().lastInsertRowId();
        // A friend-circle post collected from the feed names itself.
        if (const auto post = stickerFavouriteText(entry, "collectMsgId", 32); !post.empty())
            noteCircleCollect(call, post, last);
    }
    auto rs = model::query(call.db(), std::string("SELECT ") + kFavouriteColumns + " FROM favourites WHERE emojiId = ?",
                           last);
    if (!rs.next()) fail(code::kInternal, "The favourite was not stored");
    return stickerFavouriteRecord(rs);
}

// "user/emoji/list": the user's collected stickers, newest first. A
// "userId" other than the token's is refused.
nlohmann::json stickerList(ApiCall& call) {
    if (const auto userId = call.optionalInteger("userId", 1); userId && *userId != call.userId)
        fail(code::kNotPermitted, "Only your own stickers can be listed");
    const int64_t size = call.pageSize(1000, 1000);
    // Ids come from AUTOINCREMENT and only grow, so descending ids mean newest first, even for
    // entries stored in the same second.
    auto rs = model::query(call.db(),
                           std::string("SELECT ") + kFavouriteColumns +
                               " FROM favourites WHERE userId = ? AND type = ? ORDER BY emojiId DESC LIMIT ? OFFSET ?",
                           call.userId, kStickerType, size, call.pageIndex() * size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(stickerFavouriteRecord(rs));
    return list;
}

// "user/collection/list": the user's collected items (types 1 to 5, or the
// one "type" names), newest first, with the details an entry gave. A
// picture or voice entry that named its address in "msg" only (the feed's
// collect) answers it as "url" too. A "userId" other than the token's is
// refused.
nlohmann::json stickerCollectionList(ApiCall& call) {
    if (const auto userId = call.optionalInteger("userId", 1); userId && *userId != call.userId)
        fail(code::kNotPermitted, "Only your own favourites can be listed");
    // A missing type and 0 both mean all kinds: the range below becomes 1 to 5, while a type of 3
    // makes it 3 to 3. Type 6 is refused, which keeps stickers out of this list.
    const int64_t type = call.optionalInteger("type", 0).value_or(0);
    if (type < 0 || type > 5) failBadField("type", "must be 1 to 5");
    const int64_t size = call.pageSize(1000, 1000);
    auto rs = model::query(call.db(),
                           std::string("SELECT ") + kFavouriteColumns +
                               ", fileName, fileSize, fileLength, collectContent FROM favourites WHERE userId = ? AND "
                               "type BETWEEN ? AND ? ORDER BY emojiId DESC LIMIT ? OFFSET ?",
                           call.userId, type > 0 ? type : 1, type > 0 ? type : 5, size, call.pageIndex() * size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) {
        auto record = stickerFavouriteRecord(rs);
        // The type is not looked at, so a collected text without an address also repeats its "msg"
        // as "url". The stored row does not change.
        if (record["url"].get<std::string>().empty()) record["url"] = record["msg"];
        // Columns from 8 on follow the eight of kFavouriteColumns. Empty texts and a length of 0
        // count as not given and are left out.
        if (const auto fileName = rs.stringForColumn(8); !fileName.empty()) record["fileName"] = fileName;
        if (const auto fileSize = rs.stringForColumn(9); !fileSize.empty()) record["fileSize"] = fileSize;
        if (const auto fileLength = rs.int64ForColumn(10); fileLength != 0) record["fileLength"] = fileLength;
        if (const auto content = rs.stringForColumn(11); !content.empty()) record["collectContent"] = content;
        list.push_back(std::move(record));
    }
    return list;
}

// "user/emoji/delete": "emojiId", one id or up to 100 joined by ","; empty
// ids are skipped (none at all deletes nothing). Every id must be one of
// the user's own favourites, or nothing is deleted.
nlohmann::json stickerDeleteFavourites(ApiCall& call) {
    const std::string text = call.field("emojiId").value_or(std::string());
    std::vector<int64_t> ids;
    std::size_t pieces = 0;
    std::size_t start = 0;
    // The <= lets the loop see the empty piece after a trailing comma. "12,,7" gives "12", an
    // empty piece and "7"; an empty text gives one empty piece and ends with no ids.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        // Empty pieces are counted before they are skipped, so a long row of commas runs into the
        // limit too.
        if (++pieces > kMaxDeleteIds) fail(code::kBadParameter, "At most 100 stickers can be deleted at once");
        if (piece.empty()) continue;
        // Up to 18 digits always fit into an int64_t, so std::stoll cannot throw below. Zero and
        // ids with leading zeros are refused.
        if (piece.size() > 18 || piece.find_first_not_of("0123456789") != std::string::npos || piece[0] == '0')
            failBadField("emojiId", "must be ids joined by \",\"");
        ids.push_back(std::stoll(piece));
    }
    for (int64_t id : ids) {
        // The type is not asked for, so collected items of types 1 to 5 can be deleted here as
        // well. An id named twice is gone by its second lookup, which refuses the whole request
        // and takes back its earlier deletions.
        auto rs = model::query(call.db(), "SELECT 1 FROM favourites WHERE emojiId = ? AND userId = ?", id, call.userId);
        if (!rs.next()) fail(code::kNotFound, "No such sticker among yours");
        rs.close();
        model::exec(call.db(), "DELETE FROM favourites WHERE emojiId = ?", id);
    }
    return nullptr;
}

// "user/emojiUserStoreList/page": every pack, with "emoDownStatus".
nlohmann::json stickerListStore(ApiCall& call) {
    const int64_t size = call.pageSize(20, 100);
    return stickerPackRecords(call,
                       "SELECT emoPackId, emoPackName, emoPackProfile, folder FROM sticker_packs "
                       "ORDER BY emoPackId LIMIT ? OFFSET ?",
                       size, call.pageIndex() * size);
}

// "user/emojiUserList/page": one element whose "imEmojiStore" lists the
// user's packs in the order they were added.
nlohmann::json stickerListMyPacks(ApiCall& call) {
    const int64_t size = call.pageSize(20, 100);
    // addTime is in whole seconds, so packs added within the same second are put in order by
    // rowid.
    nlohmann::json packs = stickerPackRecords(call,
                                       "SELECT p.emoPackId, p.emoPackName, p.emoPackProfile, p.folder "
                                       "FROM user_sticker_packs u JOIN sticker_packs p ON p.emoPackId = u.emoPackId "
                                       "WHERE u.userId = ? ORDER BY u.addTime, u.rowid LIMIT ? OFFSET ?",
                                       call.userId, size, call.pageIndex() * size);
    // The outer array has its one element even when the user has no packs; "imEmojiStore" is then
    // an empty list.
    return nlohmann::json::array({{{"imEmojiStore", std::move(packs)}}});
}

// Returns the id only if the store has that pack, so stickerAddPack cannot record an unknown one.
int64_t stickerPackOf(ApiCall& call) {
    const int64_t packId = call.id("customEmoId");
    auto rs = model::query(call.db(), "SELECT 1 FROM sticker_packs WHERE emoPackId = ?", packId);
    if (!rs.next()) fail(code::kNotFound, "No such sticker pack");
    return packId;
}

// "user/emojiUserList/add": "customEmoId" names a pack of the store; adding
// one already added changes nothing.
nlohmann::json stickerAddPack(ApiCall& call) {
    const int64_t packId = stickerPackOf(call);
    // The primary key of user and pack makes a repeated add a no-op. The first addTime stays, and
    // with it the pack's place in the user's list.
    model::exec(call.db(), "INSERT OR IGNORE INTO user_sticker_packs (userId, emoPackId, addTime) VALUES (?, ?, ?)",
                call.userId, packId, call.nowSeconds());
    return nullptr;
}

// "user/emojiUserList/delete": "customEmoId" names one of the user's packs.
nlohmann::json stickerRemovePack(ApiCall& call) {
    const int64_t packId = call.id("customEmoId");
    // Looks at the user's own rows instead of the store, so removing a pack that was not added is
    // reported and not silently accepted.
    auto rs = model::query(call.db(), "SELECT 1 FROM user_sticker_packs WHERE userId = ? AND emoPackId = ?",
                           call.userId, packId);
    if (!rs.next()) fail(code::kNotFound, "This pack is not among yours");
    rs.close();
    model::exec(call.db(), "DELETE FROM user_sticker_packs WHERE userId = ? AND emoPackId = ?", call.userId, packId);
    return nullptr;
}

} // namespace

// Can be run again on a store that already has its data: tables, columns, rows and files are each
// added only where missing. Any failure throws, and a later run fills in what is still absent.
void openStickerStore(platform::Database& db, const std::string& uploadFolder) {
    if (!db.executeStatements(kStickerSchema))
        throw std::runtime_error("cannot create the sticker tables: " + db.lastErrorMessage());
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so columns an older one lacks
    // are added here. SQLite accepts a new NOT NULL column only with a default that is not null,
    // which each declaration supplies.
    for (const auto& [column, declaration] : kFavouriteDetailColumns) {
        auto rs = db.executeQuery("SELECT 1 FROM pragma_table_info('favourites') WHERE name = ?", {std::string(column)});
        const bool present = rs.next();
        rs.close();
        if (!present && !db.executeStatements(std::string("ALTER TABLE favourites ADD COLUMN ") + column + " " + declaration))
            throw std::runtime_error("cannot add the favourites' " + std::string(column) + ": " + db.lastErrorMessage());
    }
    for (const auto& pack : kStickerPacks) {
        const std::string folder = uploadFolder + "/files/stickers/" + pack.folder;
        if (!platform::FileSystem::createDirectories(folder))
            throw std::runtime_error("cannot create the sticker folder " + folder);
        // Existing rows win, so a changed name or profile in kStickerPacks does not reach a store
        // that already has that id.
        bool ok = db.executeUpdate(
            "INSERT OR IGNORE INTO sticker_packs (emoPackId, emoPackName, emoPackProfile, folder) VALUES (?, ?, ?, ?)",
            pack.id, std::string(pack.name), std::string(pack.profile), std::string(pack.folder));
        // Once ok is false the && skips the remaining inserts, so lastErrorMessage still describes
        // the statement that failed.
        for (int s = 0; s < 4; ++s)
            ok = ok && db.executeUpdate("INSERT OR IGNORE INTO sticker_items (emoPackId, position, emoMean, fileName) "
                                        "VALUES (?, ?, ?, ?)",
                                        pack.id, s, std::string(pack.means[s]), std::to_string(s + 1) + ".gif");
        if (!ok) throw std::runtime_error("cannot store the sticker packs: " + db.lastErrorMessage());
    }
    for (const auto& [name, bytes] : stickerDrawnFiles()) {
        const std::string path = uploadFolder + "/files/stickers/" + name;
        // A file already there is not rewritten, so a changed drawing shows up only in folders
        // where the old file is gone. The pack folders were made in the loop above, before
        // anything is written to them.
        if (!platform::FileSystem::exists(path) && !platform::FileSystem::writeAtomically(path, bytes))
            throw std::runtime_error("cannot write the sticker " + path);
    }
}

// Every path asks for a token, which is why the handlers can take call.userId as the signed-in
// user without checking it themselves.
void addStickerEndpoints(EndpointTable& table) {
    table["user/emoji/add"] = {Access::Token, stickerAddFavourites};
    table["user/emoji/list"] = {Access::Token, stickerList};
    table["user/emoji/delete"] = {Access::Token, stickerDeleteFavourites};
    table["user/collection/list"] = {Access::Token, stickerCollectionList};
    table["user/emojiUserStoreList/page"] = {Access::Token, stickerListStore};
    table["user/emojiUserList/page"] = {Access::Token, stickerListMyPacks};
    table["user/emojiUserList/add"] = {Access::Token, stickerAddPack};
    table["user/emojiUserList/delete"] = {Access::Token, stickerRemovePack};
}

} // namespace devserver
