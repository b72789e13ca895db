// Live rooms ("liveRoom/..."): the room of one anchor, its chat a group
// chat the anchor's client made (the room's jid), its stream on the stack's
// RTMP server (LiveStreams.h); the members present with their roles (1 the
// anchor, 2 an admin, 3 a member) and mutes; likes, bullet comments and
// gifts, the last two paid from the users' balances (the ledger, Ledger.h).
// Every change the room's
// people should see is sent into the room's chat by the room itself
// (RoomMessages.h) with the live-room message types.
//
// Only the anchor gets the publish address of the room's stream (the
// replies about their own room); everybody else gets the play address.

#include "LiveRooms.h"

#include "ApiCall.h"
#include "Database.h"
#include "FileSystem.h"
#include "Ledger.h"
#include "LiveStreams.h"
#include "Model.h"
#include "RoomMessages.h"
#include "Service.h"

#include <cairo.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace devserver {

namespace {
// Its own namespace: the rooms' file beside it in a unity batch has
// helpers of the same names.
namespace live {

// In live_rooms, status 1 means broadcasting and currentState 1 means disabled; the UNIQUE userId
// allows one room per anchor. UNIQUE (roomId, userId) in live_room_members is the conflict that
// enterRoom's upsert relies on. live_gifts_given stores the cents actually paid, so a later change
// of a catalogue price leaves past gifts as they were.
constexpr const char* kLiveSchema = R"sql(
CREATE TABLE IF NOT EXISTS live_rooms (
  roomId TEXT PRIMARY KEY,
  userId INTEGER NOT NULL UNIQUE,
  jid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  nickName TEXT NOT NULL,
  notice TEXT NOT NULL DEFAULT '',
  stream TEXT NOT NULL DEFAULT '',
  streamKey TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 0,
  currentState INTEGER NOT NULL DEFAULT 0,
  createTime INTEGER NOT NULL,
  startTime INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS live_room_members (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  nickName TEXT NOT NULL,
  type INTEGER NOT NULL,
  talkTime INTEGER NOT NULL DEFAULT 0,
  online INTEGER NOT NULL DEFAULT 1,
  createTime INTEGER NOT NULL,
  UNIQUE (roomId, userId)
);
CREATE TABLE IF NOT EXISTS live_room_outcasts (
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY (roomId, userId)
);
CREATE TABLE IF NOT EXISTS live_gifts (
  giftId INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  priceCents INTEGER NOT NULL,
  type INTEGER NOT NULL,
  fileName TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS live_gifts_given (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL,
  giftId INTEGER NOT NULL,
  count INTEGER NOT NULL,
  cents INTEGER NOT NULL,
  time INTEGER NOT NULL
);
)sql";

// These numbers are stored in live_room_members.type, and their order matters: listMembers sorts
// by them to put the anchor first, and setManager accepts the range from kAdmin to kMember, which
// has to leave the anchor out.
constexpr int64_t kAnchor = 1;
constexpr int64_t kAdmin = 2;
constexpr int64_t kMember = 3;

// The live-room messages the room sends.
constexpr int kBullet = 910;
constexpr int kGift = 911;
constexpr int kLike = 912;
constexpr int kEntered = 914;
constexpr int kDisabled = 926;
// Sent for a member who quits, for one who is removed, and by deleteRoom in the anchor's name.
constexpr int kLeft = 927;
constexpr int kMuted = 928;
constexpr int kAdminChanged = 929;

// The system account the stack's own commands act as.
constexpr int64_t kSystemUser = 10000;
// A mute lasts until it is lifted: its end lies this far ahead.
constexpr int64_t kMuteSeconds = 30LL * 24 * 3600;
// What one bullet comment costs: 1 yuan.
constexpr int64_t kBulletCents = 100;
// Bounds price times count in give(): 99 of the dearest gift below, at 52000 cents, come to
// 5148000 cents, far from overflowing.
constexpr int64_t kMaxGiftCount = 99;
constexpr int64_t kListPage = 12;
constexpr int64_t kGiftPage = 50;

// Side of the square picture in pixels. The coordinates in drawGift are absolute and laid out for
// 96, so changing this alone crops the drawings or leaves a margin instead of scaling them.
constexpr int kGiftSide = 96;

// ---- the gift catalogue ----------------------------------------------------------

enum class GiftShape { Rose, Heart, Star, Balloon, Cake, Crown, Rocket, Diamond, Car, Castle };

// One entry of the catalogue that openLiveRooms stores. The shape has no column in the table; it
// only selects the picture to draw.
struct SeedGift {
    int64_t id;
    const char* name;
    int64_t cents;
    int64_t type;
    GiftShape shape;
};

// Prices are in cents, so the castle's 52000 is 520 yuan. The id is the key of the stored row and
// also names the picture file, so an id in use must not be given to another gift.
constexpr SeedGift kGifts[] = {
    {1, "Rose", 100, 1, GiftShape::Rose},          {2, "Heart", 200, 1, GiftShape::Heart},
    {3, "Star", 500, 1, GiftShape::Star},          {4, "Balloon", 800, 1, GiftShape::Balloon},
    {5, "Cake", 1000, 1, GiftShape::Cake},         {6, "Crown", 2000, 2, GiftShape::Crown},
    {7, "Rocket", 5000, 2, GiftShape::Rocket},     {8, "Diamond", 10000, 2, GiftShape::Diamond},
    {9, "Sports car", 20000, 3, GiftShape::Car},   {10, "Castle", 52000, 3, GiftShape::Castle},
};

// Splits 0xRRGGBB into channels and scales each to cairo's 0 to 1: 0xff3b5c gives 255/255, 59/255
// and 92/255. The shift binds tighter than the mask, so no further brackets are needed.
void giftColour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

// Fills the closed outline through the points in the colour set last. cairo_fill also clears the
// path, so the next shape starts from an empty one.
void giftPolygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Paints one shape from back to front, later fills covering earlier ones. y grows downwards, and
// areas left unpainted stay transparent.
void drawGift(cairo_t* cr, GiftShape shape) {
    switch (shape) {
    case GiftShape::Rose:
        giftColour(cr, 0x2e8b57);
        cairo_rectangle(cr, 45, 44, 6, 44);
        cairo_fill(cr);
        giftColour(cr, 0xe0245e);
        // Five circles of radius 12, their centres 72 degrees apart on a ring of radius 12 around
        // (48, 32). As the two radii are equal, each petal reaches the middle and no hole is left
        // there.
        for (int petal = 0; petal < 5; ++petal) {
            const double a = petal * 2 * M_PI / 5;
            cairo_arc(cr, 48 + 12 * std::cos(a), 32 + 12 * std::sin(a), 12, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    case GiftShape::Heart:
        giftColour(cr, 0xff3b5c);
        // Both circles go into one path and run the same way round, so cairo's default winding
        // rule fills their overlap as well.
        cairo_arc(cr, 34, 36, 18, 0, 2 * M_PI);
        cairo_arc(cr, 62, 36, 18, 0, 2 * M_PI);
        cairo_fill(cr);
        giftPolygon(cr, {{17, 42}, {79, 42}, {48, 82}});
        break;
    case GiftShape::Star: {
        giftColour(cr, 0xffc107);
        // Ten corners 36 degrees apart, even ones at radius 42 and odd ones at 17. The start at
        // -90 degrees points straight up: i = 0 gives (48, 8).
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 17 : 42;
            if (i == 0) cairo_move_to(cr, 48 + r * std::cos(a), 50 + r * std::sin(a));
            else cairo_line_to(cr, 48 + r * std::cos(a), 50 + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case GiftShape::Balloon:
        giftColour(cr, 0x666666);
        cairo_rectangle(cr, 47, 62, 2, 30);
        cairo_fill(cr);
        giftColour(cr, 0x3399ff);
        // The scale turns the circle of radius 24 into an ellipse 48 wide and 57.6 high.
        // cairo_restore undoes the translation and scale but keeps the path, so the fill after it
        // still finds the ellipse.
        cairo_save(cr);
        cairo_translate(cr, 48, 36);
        cairo_scale(cr, 1.0, 1.2);
        cairo_arc(cr, 0, 0, 24, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        break;
    case GiftShape::Cake:
        giftColour(cr, 0xf4a460);
        cairo_rectangle(cr, 16, 56, 64, 28);
        cairo_fill(cr);
        giftColour(cr, 0xffc0cb);
        cairo_rectangle(cr, 24, 36, 48, 20);
        cairo_fill(cr);
        giftColour(cr, 0xff4500);
        cairo_rectangle(cr, 46, 18, 4, 18);
        cairo_fill(cr);
        break;
    case GiftShape::Crown:
        giftColour(cr, 0xffd700);
        giftPolygon(cr, {{14, 74}, {14, 30}, {32, 50}, {48, 22}, {64, 50}, {82, 30}, {82, 74}});
        giftColour(cr, 0xdc143c);
        cairo_arc(cr, 48, 60, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case GiftShape::Rocket:
        giftColour(cr, 0xff6f00);
        // This triangle is filled before the hull because they overlap: its base lies at y = 74
        // while the hull reaches down to 44 + 34 = 78 and has to cover it.
        giftPolygon(cr, {{38, 74}, {58, 74}, {48, 92}});
        giftColour(cr, 0xb0bec5);
        cairo_save(cr);
        cairo_translate(cr, 48, 44);
        cairo_scale(cr, 0.45, 1.0);
        cairo_arc(cr, 0, 0, 34, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        giftColour(cr, 0x1565c0);
        cairo_arc(cr, 48, 36, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case GiftShape::Diamond:
        giftColour(cr, 0x00bcd4);
        giftPolygon(cr, {{20, 34}, {34, 16}, {62, 16}, {76, 34}, {48, 84}});
        giftColour(cr, 0xb2ebf2);
        giftPolygon(cr, {{34, 34}, {48, 16}, {62, 34}, {48, 70}});
        break;
    case GiftShape::Car:
        giftColour(cr, 0xd32f2f);
        cairo_rectangle(cr, 10, 48, 76, 20);
        cairo_fill(cr);
        giftPolygon(cr, {{28, 48}, {36, 32}, {62, 32}, {72, 48}});
        giftColour(cr, 0x212121);
        cairo_arc(cr, 28, 70, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, 68, 70, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case GiftShape::Castle:
        giftColour(cr, 0x9e9e9e);
        cairo_rectangle(cr, 14, 40, 68, 46);
        cairo_fill(cr);
        // Three blocks, each 14 wide, start at 14, 41 and 68. The last ends at 82, flush with the
        // wall, and their feet at 24 + 16 = 40 meet its top edge.
        for (double x : {14.0, 41.0, 68.0}) {
            cairo_rectangle(cr, x, 24, 14, 16);
            cairo_fill(cr);
        }
        giftColour(cr, 0x5d4037);
        cairo_rectangle(cr, 40, 60, 16, 26);
        cairo_fill(cr);
        break;
    }
}

// Cairo may call this several times for one picture, so it appends. The closure must be the
// std::string that giftPicture passes along.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws the shape in memory and returns it as the bytes of a PNG. cairo reports a surface it could
// not make through a status instead of a null pointer, so that failure shows up in the check of
// the write. The surface is destroyed before the throw, so both ways out release it.
std::string giftPicture(GiftShape shape) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kGiftSide, kGiftSide);
    cairo_t* cr = cairo_create(surface);
    drawGift(cr, shape);
    cairo_destroy(cr);
    std::string png;
    const bool written = cairo_surface_write_to_png_stream(surface, appendBytes, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) throw std::runtime_error("cannot draw a gift picture");
    return png;
}

// Names both the file on disk and the fileName column, so the photo address giftList builds leads
// to the file openLiveRooms wrote.
std::string giftFileName(int64_t giftId) { return std::to_string(giftId) + ".png"; }

// ---- money --------------------------------------------------------------------------

nlohmann::json yuan(int64_t cents) { return ledger::yuan(cents); }

// Takes the cents from the user's balance for what the room offers, or
// refuses with `what` it was for; the balance left.
int64_t charge(ApiCall& call, int64_t cents, const std::string& roomId, int64_t to, const std::string& what) {
    // Callers pass a positive price and the sign is turned here: a bullet comment's 100 is booked
    // as -100. The room's id becomes the journal's reference, and `what` appears both in the
    // bill's text and in the refusal when the balance is too low.
    return ledger::book(call, {call.userId, -cents, ledger::Kind::LivePaid, to, roomId, "Live room: " + what}, what);
}

// ---- rooms and members -------------------------------------------------------------

struct LiveRoom {
    // loadRoom and createRoom fill this struct by position, so a field added or moved here has to
    // move in both of them too.
    std::string roomId;
    int64_t anchor = 0;
    std::string jid;
    std::string name;
    std::string nickName;
    std::string notice;
    // Empty when the room was created without a stream server; streamOf then returns nothing.
    std::string stream;
    // Goes out as publishKey in replies to the anchor about their own room, and must stay out of
    // any other reply.
    std::string streamKey;
    // 1 while the room broadcasts. It falls back to 0 when the anchor stops or quits, or when the
    // room is disabled.
    int64_t status = 0;
    // 1 once the disable-live-room command has run; startRoom and enterRoom then refuse.
    int64_t currentState = 0;
    int64_t createTime = 0;
};

// `where` is pasted into the SQL as a column name, so it must be a literal from the code and never
// text from a request; the key is bound as a parameter. The columns used here, roomId and userId,
// are unique, so one row at most can match.
std::optional<LiveRoom> loadRoom(platform::Database& db, std::string_view where, const auto& key) {
    auto rs = model::query(db, "SELECT * FROM live_rooms WHERE " + std::string(where) + " = ?", key);
    if (!rs.next()) return std::nullopt;
    return LiveRoom{rs.stringForColumn("roomId"),    rs.int64ForColumn("userId"),   rs.stringForColumn("jid"),
                    rs.stringForColumn("name"),      rs.stringForColumn("nickName"), rs.stringForColumn("notice"),
                    rs.stringForColumn("stream"),    rs.stringForColumn("streamKey"), rs.int64ForColumn("status"),
                    rs.int64ForColumn("currentState"), rs.int64ForColumn("createTime")};
}

// Takes the room from the request's roomId field. The dereference counts on fail() not returning.
LiveRoom requireRoom(ApiCall& call) {
    auto room = loadRoom(call.db(), "roomId", call.text("roomId", 64));
    if (!room) fail(code::kNotFound, "No such live room");
    return *room;
}

void requireAnchor(const ApiCall& call, const LiveRoom& room, const std::string& what) {
    if (call.userId != room.anchor) fail(code::kNotPermitted, "Only the room's anchor may " + what);
}

// A field naming the user: when sent, it must be the token's user.
void requireSelf(const ApiCall& call, std::string_view field) {
    if (const auto named = call.optionalInteger(field, 1); named && *named != call.userId)
        fail(code::kNotPermitted, "Field \"" + std::string(field) + "\" must be the signed-in user");
}

// The room's row holds no addresses, so they are obtained from the stream server with the stored
// name, anchor and key. Without a server or a stream name there is no result, and roomItem gives
// an empty url.
std::optional<LiveStream> streamOf(const ApiCall& call, const LiveRoom& room) {
    if (!call.service.liveStreams || room.stream.empty()) return std::nullopt;
    return call.service.liveStreams->restore(room.stream, room.anchor, room.streamKey);
}

// A room as the replies give it; `aboutOne` for a reply about that one room
// (not the list), which gives its anchor the publish address too.
nlohmann::json roomItem(ApiCall& call, const LiveRoom& room, bool aboutOne = true) {
    // Counts the audience, so the anchor is left out: an anchor with two viewers present gives 2.
    auto count = model::query(call.db(), "SELECT COUNT(*) FROM live_room_members WHERE roomId = ? AND online = 1 "
                                         "AND userId != ?",
                              room.roomId, room.anchor);
    const int64_t numbers = count.next() ? count.int64ForColumn(0) : 0;
    count.close();
    const auto stream = streamOf(call, room);
    nlohmann::json item = {{"roomId", room.roomId},
                           {"id", room.roomId},
                           {"userId", room.anchor},
                           {"jid", room.jid},
                           {"name", room.name},
                           {"nickName", room.nickName},
                           {"notice", room.notice},
                           {"url", stream ? stream->playUrl : std::string()},
                           {"numbers", numbers},
                           {"status", room.status},
                           {"currentState", room.currentState},
                           {"createTime", room.createTime}};
    // The anchor's own room: the address that can publish, with its key.
    if (stream && aboutOne && call.userId == room.anchor) {
        item["publishUrl"] = stream->publishUrl;
        item["publishKey"] = stream->key;
    }
    return item;
}

struct Member {
    // memberOf fills these fields by position, so both have to keep the same order.
    int64_t id = 0;
    int64_t userId = 0;
    std::string nickName;
    int64_t type = kMember;
    // When the mute ends, in seconds on the clock of call.nowSeconds(); 0 or a time already past
    // means the member may speak.
    int64_t talkTime = 0;
    bool online = false;
    int64_t createTime = 0;
};

// Also finds people who have left, because leaving only clears `online` and keeps the row. A
// caller that needs somebody present has to test that field itself.
std::optional<Member> memberOf(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT * FROM live_room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    if (!rs.next()) return std::nullopt;
    return Member{rs.int64ForColumn("id"),       rs.int64ForColumn("userId"),    rs.stringForColumn("nickName"),
                  rs.int64ForColumn("type"),     rs.int64ForColumn("talkTime"),  rs.int64ForColumn("online") != 0,
                  rs.int64ForColumn("createTime")};
}

// `state` is worked out at the time of the reply and not stored, so a mute that runs out needs no
// update: with a talkTime of 1000, a reply at 999 says 1 and one at 1000 says 0.
nlohmann::json memberItem(const ApiCall& call, const std::string& roomId, const Member& m) {
    return {{"id", m.id},
            {"roomId", roomId},
            {"userId", m.userId},
            {"nickName", m.nickName},
            {"type", m.type},
            {"state", m.talkTime > call.nowSeconds() ? 1 : 0},
            {"talkTime", m.talkTime},
            {"online", m.online ? 1 : 0},
            {"number", 0},
            {"createTime", m.createTime}};
}

// Being offline is no obstacle, so setManager and shutUp also work on members who have left; kick
// adds its own test of `online`.
Member requireMember(ApiCall& call, const LiveRoom& room, int64_t userId) {
    auto member = memberOf(call.db(), room.roomId, userId);
    if (!member) fail(code::kNotFound, "This user is not a member of the live room");
    return *member;
}

// The token's user, in the room now.
Member requirePresent(ApiCall& call, const LiveRoom& room) {
    auto member = memberOf(call.db(), room.roomId, call.userId);
    // The anchor is not exempt: after quitting, they too have to enter again before they can like
    // or comment.
    if (!member || !member->online) fail(code::kNotPermitted, "Enter the live room first");
    return *member;
}

// The acting user may mute or remove the member: the anchor may anybody
// but themselves, an admin only ordinary members.
Member requireManagedTarget(ApiCall& call, const LiveRoom& room, const std::string& what) {
    const auto me = memberOf(call.db(), room.roomId, call.userId);
    // The anchor is recognised by the room's own row, ahead of any stored type. Somebody without a
    // member row counts as an ordinary member and is refused by the next test.
    const int64_t myType = call.userId == room.anchor ? kAnchor : me ? me->type : kMember;
    if (myType != kAnchor && myType != kAdmin)
        fail(code::kNotPermitted, "Only the anchor or an admin of the room may " + what);
    const int64_t target = call.id("userId");
    if (target == room.anchor) fail(code::kNotPermitted, "Nobody may " + what + " the room's anchor");
    Member member = requireMember(call, room, target);
    // This also stops admins who name themselves, since their own type is kAdmin.
    if (myType == kAdmin && member.type == kAdmin)
        fail(code::kNotPermitted, "An admin may not " + what + " another admin");
    return member;
}

// What a live-room message also does to the room's chat: `kick` users
// leave it and, with `ban`, may not come back; `voice` takes (false) or
// gives back (true) a user's voice there.
struct ChatEffects {
    // Callers name just the effects they want, as in {.kick = {id}, .ban = true}, and the rest
    // keep these defaults. Designated initialisers have to follow the order of declaration, so
    // reordering the fields breaks such calls.
    std::vector<int64_t> kick = {};
    bool ban = false;
    std::map<int64_t, bool> voice = {};
    bool destroy = false;
};

// Sends one live-room message into the room's chat once the change is
// committed, with its effects on the chat room.
void announce(ApiCall& call, const LiveRoom& room, int type, int64_t from, int64_t to, const std::string& content,
              ChatEffects effects = {}) {
    auto& db = call.db();
    // The nicknames are read now, within the request, and not in the callback that runs after the
    // commit. The system user is sent with an empty name, and a `to` of 0 means the message
    // concerns nobody in particular.
    const RoomMessageParties parties{room.jid,
                                     room.roomId,
                                     from,
                                     from == kSystemUser ? std::string() : model::nicknameOf(db, from),
                                     to,
                                     to ? model::nicknameOf(db, to) : std::string()};
    RoomMessage message;
    message.roomJid = room.jid;
    // alsoTo and ban copy the kick list while it is still whole. Moving it into message.kick has
    // to come after them, or they would be left without the users.
    message.alsoTo = effects.kick;
    message.body = roomMessageBody(type, parties, content, call.now);
    message.destroy = effects.destroy;
    if (effects.ban) message.ban = effects.kick;
    message.kick = std::move(effects.kick);
    message.voice = std::move(effects.voice);
    const Options& options = call.options();
    // The message is moved into the callback because this frame is gone when it runs. The options
    // are held by reference, so they have to outlive the request.
    call.afterCommit([&options, message = std::move(message)] { sendRoomMessages(options, {message}); });
}

// A chat room's jid as the client makes it: lower-case letters and digits.
bool plainJid(const std::string& jid) {
    // Explicit ranges keep the locale out of the test and reject the bytes of non-ASCII letters:
    // "room7" passes, "Room7" and "room-7" do not.
    for (unsigned char c : jid)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// ---- endpoints ----------------------------------------------------------------------

nlohmann::json listRooms(ApiCall& call) {
    const int64_t size = call.pageSize(kListPage, 100);
    const int64_t page = call.pageIndex();
    // An absent status counts as 0 and lists all rooms; 1 keeps those that are broadcasting and
    // not disabled.
    const bool liveOnly = call.optionalInteger("status", 0, 1).value_or(0) == 1;
    // The first parameter switches the filter: bound as 0, it makes the condition true for each
    // row. Index 2 with a size of 12 skips 24 rows. roomId closes the ordering, so rooms with
    // equal times keep a fixed order and do not shift between pages.
    auto rs = model::query(call.db(),
                           "SELECT roomId FROM live_rooms WHERE ? = 0 OR (status = 1 AND currentState = 0) "
                           "ORDER BY startTime DESC, createTime DESC, roomId LIMIT ? OFFSET ?",
                           liveOnly ? 1 : 0, size, page * size);
    // The ids are gathered and the result closed first, so that it is not still open while
    // roomItem runs queries of its own.
    std::vector<std::string> ids;
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    rs.close();
    nlohmann::json rooms = nlohmann::json::array();
    // Passing false keeps the publish address out of the list, even for the caller's own room. The
    // dereference counts on no room being deleted since its id was read.
    for (const auto& id : ids) rooms.push_back(roomItem(call, *loadRoom(call.db(), "roomId", id), false));
    return rooms;
}

nlohmann::json getUsersRoom(ApiCall& call) {
    // A user without a room is answered with an empty object and not with an error.
    const auto room = loadRoom(call.db(), "userId", call.id("userId"));
    return room ? roomItem(call, *room) : nlohmann::json::object();
}

nlohmann::json createRoom(ApiCall& call) {
    requireSelf(call, "userId");
    auto& db = call.db();
    const std::string jid = call.text("jid", 64);
    if (!plainJid(jid)) failBadField("jid", "must be lower-case letters and digits");
    const std::string name = call.text("name", 120);
    const std::string nickName = call.optionalText("nickName", 120).value_or(model::nicknameOf(db, call.userId));
    const std::string notice = call.field("notice").value_or(std::string());
    if (notice.size() > 1024) failBadField("notice", "is longer than 1024 bytes");
    // Tested ahead of the insert so the user gets a clear refusal; the UNIQUE userId would
    // otherwise make the statement itself fail.
    if (loadRoom(db, "userId", call.userId))
        fail(code::kConflict, "You have a live room already: start it again instead");
    // A chat serves one room only, so the jid must be free among the live rooms and also in the
    // `rooms` table.
    auto used = model::query(db, "SELECT 1 FROM live_rooms WHERE jid = ? UNION SELECT 1 FROM rooms WHERE jid = ?",
                             jid, jid);
    if (used.next()) fail(code::kConflict, "This chat room belongs to another room");
    used.close();
    // Filled by position: the two empty texts are stream and streamKey, the two zeros status and
    // currentState. A new room is therefore not broadcasting until startRoom is called.
    LiveRoom room{model::randomHex(12), call.userId, jid, name, nickName, notice, "", "", 0, 0, call.nowSeconds()};
    // Without a stream server the room is still created, and its stream fields stay empty.
    if (call.service.liveStreams) {
        const auto stream = call.service.liveStreams->create(call.userId);
        room.stream = stream.name;
        room.streamKey = stream.key;
    }
    model::exec(db,
                "INSERT INTO live_rooms (roomId, userId, jid, name, nickName, notice, stream, streamKey, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                room.roomId, room.anchor, room.jid, room.name, room.nickName, room.notice, room.stream,
                room.streamKey, room.createTime);
    // The anchor is a member from the start and already online, so requirePresent accepts them
    // without a call of enterRoom. This nickName may be the one sent with the request, while
    // enterRoom uses the user's own.
    model::exec(db,
                "INSERT INTO live_room_members (roomId, userId, nickName, type, online, createTime) "
                "VALUES (?, ?, ?, ?, 1, ?)",
                room.roomId, call.userId, nickName, kAnchor, call.nowSeconds());
    return roomItem(call, room);
}

nlohmann::json startRoom(ApiCall& call) {
    LiveRoom room = requireRoom(call);
    requireAnchor(call, room, "start or stop it");
    const int64_t status = call.integer("status", 0, 1);
    // Only starting is refused for a disabled room; setting the status to 0 still goes through.
    if (status == 1 && room.currentState == 1) fail(code::kNotPermitted, "The live room has been disabled");
    // Stopping keeps the old startTime, which listRooms sorts by, so a stopped room holds its
    // place by its last start. The status is bound twice, once for the column and once for the
    // CASE.
    model::exec(call.db(), "UPDATE live_rooms SET status = ?, startTime = CASE WHEN ? = 1 THEN ? ELSE startTime END "
                           "WHERE roomId = ?",
                status, status, call.nowSeconds(), room.roomId);
    // Brings the loaded copy up to date, since the reply is built from it and not from the table.
    room.status = status;
    return roomItem(call, room);
}

nlohmann::json enterRoom(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    if (room.currentState == 1) fail(code::kNotPermitted, "The live room has been disabled");
    const bool anchor = call.userId == room.anchor;
    // The anchor may go in before the broadcast starts; everybody else has to wait for status 1.
    if (!anchor && room.status != 1) fail(code::kConflict, "The live room is not broadcasting");
    auto outcast = model::query(call.db(), "SELECT 1 FROM live_room_outcasts WHERE roomId = ? AND userId = ?",
                                room.roomId, call.userId);
    if (outcast.next()) fail(code::kNotPermitted, "You were removed from this live room");
    outcast.close();
    // For somebody coming back, the upsert sets nothing but `online`. The type and talkTime of the
    // old row stay, so an admin returns as an admin, and leaving and entering again does not lift
    // a mute.
    model::exec(call.db(),
                "INSERT INTO live_room_members (roomId, userId, nickName, type, online, createTime) "
                "VALUES (?, ?, ?, ?, 1, ?) ON CONFLICT (roomId, userId) DO UPDATE SET online = 1",
                room.roomId, call.userId, model::nicknameOf(call.db(), call.userId), anchor ? kAnchor : kMember,
                call.nowSeconds());
    announce(call, room, kEntered, call.userId, call.userId, "");
    return roomItem(call, room);
}

nlohmann::json quitRoom(ApiCall& call) {
    requireSelf(call, "userId");
    const LiveRoom room = requireRoom(call);
    const auto member = memberOf(call.db(), room.roomId, call.userId);
    // Quitting twice, or without ever having entered, counts as done: nothing changes and the chat
    // gets no second message.
    if (!member || !member->online) return nullptr;
    model::exec(call.db(), "UPDATE live_room_members SET online = 0 WHERE id = ?", member->id);
    // The anchor gone, the room no longer broadcasts.
    if (call.userId == room.anchor) model::exec(call.db(), "UPDATE live_rooms SET status = 0 WHERE roomId = ?", room.roomId);
    announce(call, room, kLeft, call.userId, call.userId, "");
    return nullptr;
}

nlohmann::json deleteRoom(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    requireAnchor(call, room, "delete it");
    // The tables have no foreign keys, so the dependent rows are deleted one table at a time.
    // Gifts given and journal entries are left alone, as they record money that has moved.
    model::exec(call.db(), "DELETE FROM live_room_members WHERE roomId = ?", room.roomId);
    model::exec(call.db(), "DELETE FROM live_room_outcasts WHERE roomId = ?", room.roomId);
    model::exec(call.db(), "DELETE FROM live_rooms WHERE roomId = ?", room.roomId);
    // Whoever is still in it learns the anchor left; the chat room goes.
    announce(call, room, kLeft, room.anchor, room.anchor, "", {.destroy = true});
    // The stream is dropped after the commit, so a request that is rolled back leaves the room
    // with its stream intact. The callback copies the name because `room` no longer exists by
    // then.
    if (LiveStreams* streams = call.service.liveStreams; streams && !room.stream.empty())
        call.afterCommit([streams, name = room.stream] { streams->forget(name); });
    return nullptr;
}

nlohmann::json updateRoom(ApiCall& call) {
    LiveRoom room = requireRoom(call);
    requireAnchor(call, room, "change it");
    // Fields missing from the request keep the values loaded above, which is why the UPDATE can
    // write all three columns each time.
    if (auto name = call.optionalText("name", 120)) room.name = *name;
    if (auto nickName = call.optionalText("nickName", 120)) room.nickName = *nickName;
    if (auto notice = call.field("notice")) {
        if (notice->size() > 1024) failBadField("notice", "is longer than 1024 bytes");
        room.notice = *notice;
    }
    model::exec(call.db(), "UPDATE live_rooms SET name = ?, nickName = ?, notice = ? WHERE roomId = ?", room.name,
                room.nickName, room.notice, room.roomId);
    return roomItem(call, room);
}

nlohmann::json listMembers(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    // Sorting by type puts the anchor first, then the admins, then the members, each group by when
    // they first came in.
    auto rs = model::query(call.db(),
                           "SELECT userId FROM live_room_members WHERE roomId = ? AND online = 1 "
                           "ORDER BY type, createTime, id",
                           room.roomId);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    rs.close();
    nlohmann::json members = nlohmann::json::array();
    for (int64_t id : ids) members.push_back(memberItem(call, room.roomId, *memberOf(call.db(), room.roomId, id)));
    return members;
}

nlohmann::json getMember(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    const auto member = memberOf(call.db(), room.roomId, call.id("userId"));
    // Without a member row the reply is null. Somebody who has left is still returned, with
    // `online` 0.
    return member ? memberItem(call, room.roomId, *member) : nlohmann::json();
}

nlohmann::json setManager(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    requireAnchor(call, room, "name or revoke admins");
    const int64_t target = call.id("userId");
    // The range from 2 to 3 keeps this endpoint from handing out the anchor's type 1.
    const int64_t type = call.integer("type", kAdmin, kMember);
    if (target == room.anchor) fail(code::kNotPermitted, "The anchor's own role cannot change");
    Member member = requireMember(call, room, target);
    model::exec(call.db(), "UPDATE live_room_members SET type = ? WHERE id = ?", type, member.id);
    member.type = type;
    // The content tells the clients which way it went: "1" for an admin named, "0" for one
    // revoked.
    announce(call, room, kAdminChanged, call.userId, target, type == kAdmin ? "1" : "0");
    return memberItem(call, room.roomId, member);
}

nlohmann::json shutUp(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    Member member = requireManagedTarget(call, room, "mute");
    const int64_t state = call.integer("state", 0, 1);
    // A mute is stored as its end: set at 1000, it gives 1000 + 2592000 = 2593000. State 0 writes
    // 0, which lies in the past and so lifts it.
    member.talkTime = state ? call.nowSeconds() + kMuteSeconds : 0;
    model::exec(call.db(), "UPDATE live_room_members SET talkTime = ? WHERE id = ?", member.talkTime, member.id);
    // The room's chat follows: a muted member cannot speak there.
    announce(call, room, kMuted, call.userId, member.userId, std::to_string(member.talkTime),
             {.voice = {{member.userId, state == 0}}});
    return memberItem(call, room.roomId, member);
}

nlohmann::json kick(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    Member member = requireManagedTarget(call, room, "remove");
    // requireManagedTarget accepts members who are offline, so presence is tested here.
    if (!member.online) fail(code::kNotFound, "This user is not in the live room");
    // The member row stays and merely goes offline. What keeps the user out is the outcast row
    // added next, which enterRoom looks up before it lets anybody in.
    model::exec(call.db(), "UPDATE live_room_members SET online = 0 WHERE id = ?", member.id);
    // Out for good: neither the room nor its chat takes the member back.
    model::exec(call.db(), "INSERT OR IGNORE INTO live_room_outcasts (roomId, userId, time) VALUES (?, ?, ?)",
                room.roomId, member.userId, call.nowSeconds());
    member.online = false;
    // `from` is whoever removed the member and `to` the member, while quitRoom sends the same user
    // in both. The kick and the ban carry the removal over to the chat room.
    announce(call, room, kLeft, call.userId, member.userId, "", {.kick = {member.userId}, .ban = true});
    return memberItem(call, room.roomId, member);
}

nlohmann::json praise(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    // A like leaves no row behind; it exists only as the message below, so being present is the
    // one condition.
    requirePresent(call, room);
    announce(call, room, kLike, call.userId, 0, "");
    return nullptr;
}

nlohmann::json barrage(ApiCall& call) {
    requireSelf(call, "userId");
    const LiveRoom room = requireRoom(call);
    const std::string text = call.text("text", 512);
    const Member me = requirePresent(call, room);
    if (me.talkTime > call.nowSeconds()) fail(code::kNotPermitted, "You are muted in this live room");
    // The charge comes after the tests for presence and mute, so a refused comment costs nothing.
    // The counterpart is 0 because nobody is credited. If the balance is too low, book() fails the
    // request here and no message is queued.
    const int64_t left = charge(call, kBulletCents, room.roomId, 0, "a bullet comment");
    announce(call, room, kBullet, call.userId, 0, text);
    return {{"balance", yuan(left)}};
}

nlohmann::json giftList(ApiCall& call) {
    const int64_t size = call.pageSize(kGiftPage, 200);
    auto rs = model::query(call.db(), "SELECT * FROM live_gifts ORDER BY giftId LIMIT ? OFFSET ?", size,
                           call.pageIndex() * size);
    nlohmann::json gifts = nlohmann::json::array();
    // The id goes out as text, as it does in the reply of give(), although the table holds a
    // number.
    while (rs.next())
        gifts.push_back({{"giftId", std::to_string(rs.int64ForColumn("giftId"))},
                         {"name", rs.stringForColumn("name")},
                         {"photo", call.service.baseUrl() + "files/gifts/" + rs.stringForColumn("fileName")},
                         {"price", yuan(rs.int64ForColumn("priceCents"))},
                         {"type", rs.int64ForColumn("type")}});
    return gifts;
}

nlohmann::json give(ApiCall& call) {
    requireSelf(call, "userId");
    const LiveRoom room = requireRoom(call);
    // Naming the recipient only confirms the choice: the room's anchor is the single one accepted,
    // and the bookings below use room.anchor.
    if (call.id("toUserId") != room.anchor) fail(code::kNotPermitted, "Gifts go to the room's anchor");
    if (call.userId == room.anchor) fail(code::kNotPermitted, "The anchor cannot give gifts in their own room");
    const int64_t giftId = call.id("giftId");
    const int64_t count = call.optionalInteger("count", 1, kMaxGiftCount).value_or(1);
    auto rs = model::query(call.db(), "SELECT priceCents, name FROM live_gifts WHERE giftId = ?", giftId);
    if (!rs.next()) fail(code::kNotFound, "No such gift");
    // The catalogue's price, whatever "price" the client sent.
    const int64_t cents = rs.int64ForColumn(0) * count;
    // Price and name are both taken from the row before the result is closed, since the bookings
    // further down need them.
    const std::string name = rs.stringForColumn(1);
    rs.close();
    requirePresent(call, room);
    // The giver pays first, so too low a balance ends the request before the anchor is credited.
    // Three roses at 100 cents book -300 for the giver and then +300 for the anchor.
    const int64_t left = charge(call, cents, room.roomId, room.anchor, "the gift " + name);
    // This booking can fail as well, when the anchor's balance would pass kMaxFen. Both have to
    // lie in the request's one transaction, so that the giver's charge is undone with it.
    ledger::book(call,
                 {room.anchor, cents, ledger::Kind::LiveEarned, call.userId, room.roomId,
                  "Live room: the gift " + name + " from " + model::nicknameOf(call.db(), call.userId)},
                 "the gift");
    model::exec(call.db(),
                "INSERT INTO live_gifts_given (roomId, userId, toUserId, giftId, count, cents, time) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                room.roomId, call.userId, room.anchor, giftId, count, cents, call.nowSeconds());
    // The chat message carries the gift's id alone; the count and the price go only into the reply
    // to the giver.
    announce(call, room, kGift, call.userId, 0, std::to_string(giftId));
    return {{"giftId", std::to_string(giftId)}, {"count", count}, {"price", yuan(cents)}, {"balance", yuan(left)}};
}

// ---- the stack's commands -------------------------------------------------------------

nlohmann::json disableRoomCommand(ApiCall& call) {
    const LiveRoom room = requireRoom(call);
    // Clearing status along with setting currentState takes the room off the air at once, and
    // startRoom refuses to set it again while currentState is 1.
    model::exec(call.db(), "UPDATE live_rooms SET currentState = 1, status = 0 WHERE roomId = ?", room.roomId);
    // With the system user as sender, announce leaves the sender's name empty.
    announce(call, room, kDisabled, kSystemUser, 0, "1");
    return {{"roomId", room.roomId}, {"currentState", 1}};
}

} // namespace live
} // namespace

// Can run at every start: the tables are created if absent, known gift ids are skipped and
// existing pictures kept. A changed price in kGifts therefore does not reach a database that
// already holds that gift. Any failure throws.
void openLiveRooms(platform::Database& db, const std::string& uploadFolder) {
    if (!db.executeStatements(live::kLiveSchema))
        throw std::runtime_error("cannot create the live-room tables: " + db.lastErrorMessage());
    const std::string folder = uploadFolder + "/files/gifts";
    if (!platform::FileSystem::createDirectories(folder))
        throw std::runtime_error("cannot create the gift folder " + folder);
    for (const auto& gift : live::kGifts) {
        if (!db.executeUpdate("INSERT OR IGNORE INTO live_gifts (giftId, name, priceCents, type, fileName) "
                              "VALUES (?, ?, ?, ?, ?)",
                              gift.id, std::string(gift.name), gift.cents, gift.type, live::giftFileName(gift.id)))
            throw std::runtime_error("cannot store the gift catalogue: " + db.lastErrorMessage());
        const std::string path = folder + "/" + live::giftFileName(gift.id);
        // The picture is drawn only when its file is missing, because the first operand ends the
        // test otherwise.
        if (!platform::FileSystem::exists(path) && !platform::FileSystem::writeAtomically(path, live::giftPicture(gift.shape)))
            throw std::runtime_error("cannot write the gift picture " + path);
    }
}

// Hands the stream server the name, anchor and key of each stored room. Rooms created without a
// stream are skipped by the condition on the empty name.
void restoreLiveStreams(platform::Database& db, LiveStreams& streams) {
    auto rs = db.executeQuery("SELECT stream, userId, streamKey FROM live_rooms WHERE stream != ''");
    if (!rs) throw std::runtime_error("cannot read the live rooms: " + db.lastErrorMessage());
    while (rs.next()) streams.restore(rs.stringForColumn(0), rs.int64ForColumn(1), rs.stringForColumn(2));
}

// The client side of a stack command: it posts the command to the server at the options' host and
// port. On true, *data holds the reply's data; on false, *error says why and *data is untouched,
// so both pointers must be valid.
bool sendStackCommand(const Options& options, const StackCommand& command, nlohmann::json* data,
                      std::string* error) {
    if (options.archiveFeedSecret.empty()) {
        *error = "no stack secret (--feed-secret-file)";
        return false;
    }
    httplib::Client client(options.host, options.port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Headers headers{{"X-Zin-Feed-Secret", options.archiveFeedSecret}};
    nlohmann::json body = {{"command", command.name}};
    // The fields are written after the name, so one called "command" would replace it.
    for (const auto& [name, value] : command.fields) body[name] = value;
    const auto reply =
        client.Post((std::string("/") + kStackCommandPath).c_str(), headers, body.dump(), "application/json");
    // Empty only when no HTTP response came back at all. A response with an error status goes on
    // to the parsing below, and its body may still explain the refusal.
    if (!reply) {
        *error = "the server at " + options.host + ":" + std::to_string(options.port) + " does not answer";
        return false;
    }
    // The false turns off exceptions: text that is not JSON gives a discarded value, which is not
    // an object and so ends in the error below.
    const auto answer = nlohmann::json::parse(reply->body, nullptr, false);
    if (!answer.is_object()) {
        *error = "no answer the command understands (HTTP " + std::to_string(reply->status) + ")";
        return false;
    }
    // Success is judged by the resultCode in the body, not by the HTTP status.
    if (answer.value("resultCode", int64_t{0}) != code::kSuccess) {
        *error = answer.value("resultMsg", std::string("refused"));
        return false;
    }
    *data = answer.value("data", nlohmann::json());
    return true;
}

// Each of these asks for a token, because the handlers take call.userId as the acting user when
// they check roles and charge balances.
void addLiveRoomEndpoints(EndpointTable& table) {
    table["liveRoom/list"] = {Access::Token, live::listRooms};
    table["liveRoom/getLiveRoom"] = {Access::Token, live::getUsersRoom};
    table["liveRoom/create"] = {Access::Token, live::createRoom};
    table["liveRoom/start"] = {Access::Token, live::startRoom};
    table["liveRoom/enterInto"] = {Access::Token, live::enterRoom};
    table["liveRoom/quit"] = {Access::Token, live::quitRoom};
    table["liveRoom/delete"] = {Access::Token, live::deleteRoom};
    table["liveRoom/update"] = {Access::Token, live::updateRoom};
    table["liveRoom/memberList"] = {Access::Token, live::listMembers};
    table["liveRoom/get/member"] = {Access::Token, live::getMember};
    table["liveRoom/setmanage"] = {Access::Token, live::setManager};
    table["liveRoom/shutup"] = {Access::Token, live::shutUp};
    table["liveRoom/kick"] = {Access::Token, live::kick};
    table["liveRoom/praise"] = {Access::Token, live::praise};
    table["liveRoom/barrage"] = {Access::Token, live::barrage};
    table["liveRoom/giftlist"] = {Access::Token, live::giftList};
    table["liveRoom/give"] = {Access::Token, live::give};
}

// disableRoomCommand does not read call.userId; it acts as the system user, so the entry asks for
// no token.
void addLiveRoomCommands(EndpointTable& table) {
    table["disable-live-room"] = {Access::Open, live::disableRoomCommand};
}

} // namespace devserver
