// The friend circle ("b/circle/msg/..."): posts with their media lists,
// who may see them, and their comments.
//
// A post's "visible" decides who sees it: 1 anyone, 2 nobody, 3 only the
// users of its audience ("userLook"), 4 anyone but them ("userNotLook");
// the author always sees his own. A post the reader may not see, or one
// its author deleted, is never listed nor returned. The feed ("list")
// holds the posts of the reader and his friends; one user's feed ("user")
// that user's posts.

#include "Circle.h"

#include "ApiCall.h"
#include "Model.h"
#include "RoomMessages.h"
#include "SampleMedia.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace devserver {

namespace {
namespace circle {

// Media lists are stored as JSON text inside the post's row. AUTOINCREMENT never reuses an id, so
// a higher msgId is a later post, and paging and sorting rely on that. Audience, details, likes,
// collects and comments point to a post by msgId without a foreign key. One favourite belongs to
// at most one collect, as emojiId is the key there.
constexpr const char* kCircleSchema = R"sql(
CREATE TABLE IF NOT EXISTS circle_posts (
  msgId INTEGER PRIMARY KEY AUTOINCREMENT,
  userId INTEGER NOT NULL,
  time INTEGER NOT NULL,
  type INTEGER NOT NULL,
  flag INTEGER NOT NULL DEFAULT 0,
  visible INTEGER NOT NULL,
  text TEXT NOT NULL DEFAULT '',
  model TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  latitude REAL,
  longitude REAL,
  isAllowComment INTEGER NOT NULL DEFAULT 0,
  lable TEXT NOT NULL DEFAULT '',
  images TEXT NOT NULL DEFAULT '[]',
  audios TEXT NOT NULL DEFAULT '[]',
  videos TEXT NOT NULL DEFAULT '[]',
  files TEXT NOT NULL DEFAULT '[]',
  sdkUrl TEXT NOT NULL DEFAULT '',
  sdkIcon TEXT NOT NULL DEFAULT '',
  sdkTitle TEXT NOT NULL DEFAULT '',
  deleted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS circle_audience (
  msgId INTEGER NOT NULL,
  userId INTEGER NOT NULL,
  PRIMARY KEY (msgId, userId)
);
CREATE TABLE IF NOT EXISTS circle_comments (
  commentId INTEGER PRIMARY KEY AUTOINCREMENT,
  msgId INTEGER NOT NULL,
  userId INTEGER NOT NULL,
  body TEXT NOT NULL,
  toUserId INTEGER NOT NULL DEFAULT 0,
  toNickname TEXT NOT NULL DEFAULT '',
  toBody TEXT NOT NULL DEFAULT '',
  time INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS circle_comments_of_post ON circle_comments (msgId, commentId);
CREATE TABLE IF NOT EXISTS circle_post_details (
  msgId INTEGER PRIMARY KEY,
  osVersion TEXT NOT NULL DEFAULT '',
  serialNumber TEXT NOT NULL DEFAULT '',
  cityId INTEGER NOT NULL DEFAULT 0,
  remind TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS circle_praises (
  praiseId INTEGER PRIMARY KEY AUTOINCREMENT,
  msgId INTEGER NOT NULL,
  userId INTEGER NOT NULL,
  time INTEGER NOT NULL,
  UNIQUE (msgId, userId)
);
CREATE TABLE IF NOT EXISTS circle_collects (
  emojiId INTEGER PRIMARY KEY,
  msgId INTEGER NOT NULL,
  userId INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS circle_collects_of_reader ON circle_collects (msgId, userId);
)sql";

// The values are stored in the visible column, and kVisibleTo repeats 1, 3 and 4 as literals, so a
// change has to reach both places.
constexpr int64_t kPublic = 1;
// kVisibleTo has no clause for this value: such a post matches only through the author's own.
[[maybe_unused]] constexpr int64_t kPrivate = 2;
constexpr int64_t kOnlyListed = 3;
constexpr int64_t kAllButListed = 4;

// Page sizes for requests that name none.
constexpr int64_t kFeedPage = 12;
constexpr int64_t kUserPage = 60;
constexpr int64_t kCommentPage = 20;
// The newest comments a post object carries.
constexpr int64_t kCommentsInPost = 20;
// addPost compares this with text.size(), so it counts bytes: a Chinese character takes three of
// them in UTF-8.
constexpr std::size_t kMaxText = 10000;
constexpr std::size_t kMaxMediaText = 64 * 1024;

// The condition under which the reader (the first bound value, three
// times) may see the post "p".
constexpr const char* kVisibleTo =
    "p.deleted = 0 AND (p.userId = ?1 OR p.visible = 1"
    " OR (p.visible = 3 AND EXISTS (SELECT 1 FROM circle_audience a WHERE a.msgId = p.msgId AND a.userId = ?1))"
    " OR (p.visible = 4 AND NOT EXISTS (SELECT 1 FROM circle_audience a WHERE a.msgId = p.msgId AND a.userId = ?1)))";

// postObject reads these by position, from 0 (msgId) to 19 (longitude). Put a new column at the
// end, or renumber every read there.
constexpr const char* kPostColumns =
    "p.msgId, p.userId, p.time, p.type, p.flag, p.visible, p.text, p.model, p.location, p.isAllowComment, "
    "p.images, p.audios, p.videos, p.files, p.sdkUrl, p.sdkIcon, p.sdkTitle, p.lable, p.latitude, p.longitude";

// Anything but an array becomes an empty one, so callers can loop over the result or test its size
// directly.
nlohmann::json storedList(const std::string& text) {
    auto list = parseOutsideJson(text, "a stored media list");
    return list.is_array() ? list : nlohmann::json::array();
}

// Expects the column order of the query in comments(). The writer's nickname is looked up now,
// while the name and text of the comment replied to are those stored with the reply, so they stay
// as they were.
nlohmann::json commentObject(platform::Database& db, platform::ResultSet& rs) {
    const int64_t userId = rs.int64ForColumn(1);
    return {{"commentId", std::to_string(rs.int64ForColumn(0))},
            {"userId", userId},
            {"nickname", model::nicknameOf(db, userId)},
            {"body", rs.stringForColumn(2)},
            {"toUserId", rs.int64ForColumn(3)},
            {"toNickname", rs.stringForColumn(4)},
            {"toBody", rs.stringForColumn(5)},
            {"time", rs.int64ForColumn(6)}};
}

// Comments of a post, newest first.
nlohmann::json comments(platform::Database& db, int64_t msgId, int64_t before, int64_t offset, int64_t limit) {
    // INT64_MAX as `before` means no bound. The limit is bound ahead of the offset, as the SQL
    // names them in that order.
    auto rs = model::query(db,
                           "SELECT commentId, userId, body, toUserId, toNickname, toBody, time FROM circle_comments "
                           "WHERE msgId = ? AND commentId < ? ORDER BY commentId DESC LIMIT ? OFFSET ?",
                           msgId, before, limit, offset);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(commentObject(db, rs));
    return list;
}

// Counts all comments of the post, which can exceed the kCommentsInPost that a post object
// carries.
int64_t commentCount(platform::Database& db, int64_t msgId) {
    auto rs = model::query(db, "SELECT COUNT(*) FROM circle_comments WHERE msgId = ?", msgId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// Likes of a post, newest first.
nlohmann::json praises(platform::Database& db, int64_t msgId) {
    // The UNIQUE pair in the table allows one like per user, so the length of this list is also
    // the number of people who like the post; postObject uses it that way.
    auto rs = model::query(db, "SELECT praiseId, userId, time FROM circle_praises WHERE msgId = ? ORDER BY praiseId DESC",
                           msgId);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) {
        const int64_t userId = rs.int64ForColumn(1);
        list.push_back({{"praiseId", std::to_string(rs.int64ForColumn(0))},
                        {"userId", userId},
                        {"nickname", model::nicknameOf(db, userId)},
                        {"time", rs.int64ForColumn(2)}});
    }
    return list;
}

// The query has to give one integer in its first column; the placeholders take the values in
// order.
template <typename... Args>
int64_t countOf(platform::Database& db, std::string_view sql, const Args&... values) {
    auto rs = model::query(db, sql, values...);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// Collects of the post that still stand: the favourite they made is kept.
constexpr const char* kStandingCollects =
    "FROM circle_collects c JOIN favourites f ON f.emojiId = c.emojiId WHERE c.msgId = ?";

// The post object of a row of kPostColumns, as `reader` sees it: his own
// like and collect, the likes and the newest comments.
nlohmann::json postObject(platform::Database& db, platform::ResultSet& rs, int64_t reader) {
    // The result set must already stand on a row. Nothing here checks whether the reader may see
    // the post, so each query that feeds this function has to include kVisibleTo.
    const int64_t msgId = rs.int64ForColumn(0);
    const int64_t userId = rs.int64ForColumn(1);
    const int64_t type = rs.int64ForColumn(3);
    nlohmann::json body = {{"type", type},
                           {"text", rs.stringForColumn(6)},
                           {"title", ""},
                           {"images", storedList(rs.stringForColumn(10))},
                           {"audios", storedList(rs.stringForColumn(11))},
                           {"videos", storedList(rs.stringForColumn(12))},
                           {"files", storedList(rs.stringForColumn(13))}};
    // Only link posts (type 6) carry these three keys.
    if (type == 6) {
        body["sdkUrl"] = rs.stringForColumn(14);
        body["sdkIcon"] = rs.stringForColumn(15);
        body["sdkTitle"] = rs.stringForColumn(16);
    }
    nlohmann::json post = {{"msgId", std::to_string(msgId)},
                           {"userId", userId},
                           {"nickname", model::nicknameOf(db, userId)},
                           {"time", rs.int64ForColumn(2)},
                           {"flag", rs.int64ForColumn(4)},
                           {"visible", rs.int64ForColumn(5)},
                           {"model", rs.stringForColumn(7)},
                           {"location", rs.stringForColumn(8)},
                           {"isAllowComment", rs.int64ForColumn(9)},
                           {"lable", rs.stringForColumn(17)}};
    // storePost writes coordinates of 0 for a post without a location, so the null test alone
    // would show such a post at 0, 0. The location text decides first.
    if (!rs.stringForColumn(8).empty() && !rs.columnIsNull(18)) {
        post["latitude"] = rs.doubleForColumn(18);
        post["longitude"] = rs.doubleForColumn(19);
    }
    auto details = model::query(db, "SELECT osVersion, serialNumber, cityId FROM circle_post_details WHERE msgId = ?",
                                msgId);
    // Posts made by postSamplesCommand have no details row; their objects go without these three
    // keys.
    if (details.next()) {
        post["osVersion"] = details.stringForColumn(0);
        post["serialNumber"] = details.stringForColumn(1);
        post["cityId"] = details.int64ForColumn(2);
    }
    details.close();
    auto likes = praises(db, msgId);
    // A std::string, because a string literal and a char pointer cannot be joined with +.
    const std::string collects = kStandingCollects;
    post["isPraise"] = countOf(db, "SELECT COUNT(*) FROM circle_praises WHERE msgId = ? AND userId = ?", msgId, reader) > 0;
    // The join with favourites means that a collect ends as soon as its favourite is gone, even
    // while its row in circle_collects remains.
    post["isCollect"] = countOf(db, "SELECT COUNT(*) " + collects + " AND c.userId = ?", msgId, reader) > 0;
    // A reader who collected two pictures of the same post counts once, hence DISTINCT. Shares,
    // plays, forwards, money and the total are fixed at 0.
    post["count"] = {{"collect", countOf(db, "SELECT COUNT(DISTINCT c.userId) " + collects, msgId)},
                     {"share", 0},
                     {"play", 0},
                     {"forward", 0},
                     {"praise", likes.size()},
                     {"comment", commentCount(db, msgId)},
                     {"money", 0},
                     {"total", 0}};
    post["body"] = std::move(body);
    // The move empties `likes`, so its size had to be read for "count" above.
    post["praises"] = std::move(likes);
    post["gifts"] = nlohmann::json::array();
    post["comments"] = comments(db, msgId, INT64_MAX, 0, kCommentsInPost);
    return post;
}

// "messageId" of a page request: the last post shown; absent or empty for
// the newest page.
int64_t pageBefore(const ApiCall& call) {
    // INT64_MAX lies above any post id, so the first page needs no query of its own. The
    // comparison in postPage is strict, which keeps the last post shown from coming again.
    const auto last = call.field("messageId");
    if (!last || last->empty()) return INT64_MAX;
    return call.id("messageId");
}

// `whose` is pasted into the SQL as it stands, so it must be fixed text from this code and never
// come from a request; its value is bound as ?3. The other numbers are ?1 the reader, ?2 the
// page's upper bound and ?4 the size.
nlohmann::json postPage(ApiCall& call, const std::string& whose, int64_t whoseValue, int64_t fallbackSize) {
    auto& db = call.db();
    const int64_t size = call.pageSize(fallbackSize, 100);
    const std::string sql = std::string("SELECT ") + kPostColumns + " FROM circle_posts p WHERE " + kVisibleTo +
                            " AND p.msgId < ?2 AND " + whose + " ORDER BY p.msgId DESC LIMIT ?4";
    // Paging by id instead of by offset keeps pages steady: a post added between two requests does
    // not push older ones onto the next page.
    auto rs = model::query(db, sql, call.userId, pageBefore(call), whoseValue, size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(postObject(db, rs, call.userId));
    return list;
}

nlohmann::json feed(ApiCall& call) {
    // Called only to refuse a value out of range; the feed holds posts of all types whatever is
    // asked.
    call.optionalInteger("type", 0, 100);
    // Status 2 marks a standing friendship, and ?3 is used twice, for the reader's own posts and
    // for his friends' list. Friendship only selects posts: kVisibleTo still hides those that a
    // friend keeps from this reader.
    return postPage(call,
                    "(p.userId = ?3 OR p.userId IN (SELECT toUserId FROM friends WHERE userId = ?3 AND status = 2))",
                    call.userId, kFeedPage);
}

// "b/circle/msg/pureVideo": the video posts the reader may see, newest
// first, page "pageIndex" (from 0) of "pageSize"; "lable" 1 to 7 keeps one
// category, none (or 0) keeps them all.
nlohmann::json pureVideo(ApiCall& call) {
    auto& db = call.db();
    const int64_t size = call.pageSize(20, 100);
    const int64_t pageIndex = call.pageIndex();
    const int64_t lable = call.optionalInteger("lable", 0, 7).value_or(0);
    // The label column is text, so the number is cast before comparing: 3 matches '3'. With ?2 at
    // 0 the first half of the condition is true for each row and no category is dropped. '[]' is
    // what mediaList stores for a post without videos.
    const std::string sql = std::string("SELECT ") + kPostColumns + " FROM circle_posts p WHERE " + kVisibleTo +
                            " AND p.videos NOT IN ('', '[]') AND (?2 = 0 OR p.lable = CAST(?2 AS TEXT))"
                            " ORDER BY p.msgId DESC LIMIT ?3 OFFSET ?4";
    // Page 2 of size 20 skips 40 posts. Pages count from the newest post here, so a new one shifts
    // them.
    auto rs = model::query(db, sql, call.userId, lable, size, pageIndex * size);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(postObject(db, rs, call.userId));
    return list;
}

nlohmann::json userFeed(ApiCall& call) {
    const int64_t userId = call.id("userId");
    // Makes an unknown user a failure instead of an empty feed. Posts that the reader may not see
    // are simply left out.
    model::requireUser(call.db(), userId);
    return postPage(call, "p.userId = ?3", userId, kUserPage);
}

// "user/photo/list": the album of "userId", the pictures of his posts the
// reader may see, newest post first, each post's pictures in their order.
nlohmann::json userPhotos(ApiCall& call) {
    const int64_t userId = call.id("userId");
    auto& db = call.db();
    model::requireUser(db, userId);
    // No page limit: the whole album comes in one answer.
    auto rs = model::query(db,
                           std::string("SELECT p.images FROM circle_posts p WHERE ") + kVisibleTo +
                               " AND p.userId = ?2 AND p.images NOT IN ('', '[]') ORDER BY p.msgId DESC",
                           call.userId, userId);
    nlohmann::json list = nlohmann::json::array();
    // Entries that are not objects or have an empty address are passed over.
    while (rs.next())
        for (const auto& picture : storedList(rs.stringForColumn(0)))
            if (picture.is_object() && picture.value("oUrl", std::string()) != "") list.push_back(picture);
    return list;
}

// Whether `reader` may see the post.
bool mayRead(platform::Database& db, int64_t reader, int64_t msgId) {
    // The reader is a parameter rather than the call's user because remindOf asks on behalf of
    // each recipient. A deleted or unknown post gives false as well.
    auto rs = model::query(db, std::string("SELECT 1 FROM circle_posts p WHERE p.msgId = ?2 AND ") + kVisibleTo,
                           reader, msgId);
    return rs.next();
}

bool visiblePost(ApiCall& call, int64_t msgId) { return mayRead(call.db(), call.userId, msgId); }

// The post object as the call's user sees it; an empty object when he may not.
nlohmann::json postSeenBy(ApiCall& call, int64_t msgId) {
    auto& db = call.db();
    // Visibility is part of the search, so an unknown, a deleted and a hidden post all end in the
    // same empty object.
    auto rs = model::query(db,
                           std::string("SELECT ") + kPostColumns + " FROM circle_posts p WHERE p.msgId = ?2 AND " +
                               kVisibleTo,
                           call.userId, msgId);
    if (!rs.next()) return nlohmann::json::object();
    return postObject(db, rs, call.userId);
}

// Answers an empty object where commentList and the actions on a post fail the request.
nlohmann::json getPost(ApiCall& call) { return postSeenBy(call, call.id("messageId")); }

nlohmann::json commentList(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    if (!visiblePost(call, msgId)) fail(code::kNotFound, "No such post");
    const int64_t page = call.pageIndex();
    const int64_t size = call.pageSize(kCommentPage, 100);
    // "commentId" moves the start on page 0 only. Later pages skip from the newest comment
    // instead: page 2 of size 20 leaves out 40.
    int64_t before = INT64_MAX;
    if (page == 0) {
        const auto from = call.field("commentId");
        if (from && !from->empty()) before = call.id("commentId");
    }
    return comments(call.db(), msgId, before, page * size, size);
}

// ---- reminders ----------------------------------------------------------------------

constexpr int64_t kPicturePost = 2;
// These two are the same type numbers that addPost checks and stores.
constexpr int64_t kVideoPost = 4;
constexpr int kPraiseReminder = 301;
constexpr int kCommentReminder = 302;
constexpr int kMentionReminder = 304;
// How much of a post's text a reminder previews, in characters.
constexpr std::size_t kPreviewCharacters = 40;

// What the actions and their reminders need of a post.
struct ReadablePost {
    int64_t msgId = 0;
    int64_t author = 0;
    int64_t type = 0;
    int64_t isAllowComment = 0;
    // A picture post's first picture, a video post's video, else the text's
    // start.
    std::string preview;
};

// Counts characters, not bytes: in UTF-8 a byte of the form 10xxxxxx continues a character and is
// skipped. The cut falls where the 41st character begins, so none is split. For a text of
// three-byte characters that is byte 120.
std::string textPreview(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Compares before it counts, so a text of exactly kPreviewCharacters characters is
        // returned whole.
        if (characters++ == kPreviewCharacters) return text.substr(0, i);
    }
    return text;
}

// Looks at the first entry only. An empty result makes readablePost fall back to the post's text.
std::string firstAddress(const std::string& stored, const char* preferred) {
    const auto list = storedList(stored);
    if (list.empty() || !list[0].is_object()) return {};
    const std::string first = model::textIn(list[0], preferred);
    return first.empty() ? model::textIn(list[0], "oUrl") : first;
}

// The post when the reader may see it; fails the request otherwise.
ReadablePost readablePost(ApiCall& call, int64_t msgId) {
    // The gate for actions on a post: adding or deleting likes and comments, deleting the post and
    // noting a collect all pass through it. An unknown, a deleted and a hidden post fail with the
    // same message.
    auto rs = model::query(call.db(),
                           std::string("SELECT p.userId, p.type, p.isAllowComment, p.text, p.images, p.videos "
                                       "FROM circle_posts p WHERE p.msgId = ?2 AND ") +
                               kVisibleTo,
                           call.userId, msgId);
    if (!rs.next()) fail(code::kNotFound, "No such post");
    ReadablePost post{msgId, rs.int64ForColumn(0), rs.int64ForColumn(1), rs.int64ForColumn(2), {}};
    // By the post's type, as the reminder list shows it: a picture post its
    // first picture, a video post its video, any other its text.
    if (post.type == kPicturePost) post.preview = firstAddress(rs.stringForColumn(4), "tUrl");
    if (post.type == kVideoPost) post.preview = firstAddress(rs.stringForColumn(5), "oUrl");
    // Also catches a picture or video post whose first entry gave no address.
    if (post.preview.empty()) post.preview = textPreview(rs.stringForColumn(3));
    return post;
}

// Sends a reminder of the call's user's action on the post, one-to-one
// from the system account, to each of `recipients` who may see the post,
// once, never to the actor; after the request's changes are committed.
void remindOf(ApiCall& call, int type, const ReadablePost& post, const std::vector<int64_t>& recipients,
              const std::string& content, const std::string& toUserName) {
    auto& db = call.db();
    std::vector<RoomMessage> messages;
    std::vector<int64_t> told;
    for (int64_t recipient : recipients) {
        // Doubled recipients come up when someone replies to the post's author: the list {7, 7}
        // leads to one message.
        if (recipient == call.userId || std::find(told.begin(), told.end(), recipient) != told.end()) continue;
        // Someone mentioned in a post that is hidden from him is not told of it.
        if (!mayRead(db, recipient, post.msgId)) continue;
        told.push_back(recipient);
        RoomMessage message;
        message.alsoTo = {recipient};
        // "objectId" joins the post's id, type and preview with commas. The preview stands last,
        // so commas in a post's text leave the two fields before it readable.
        message.body = {{"messageId", model::randomHex(16)},
                        {"type", type},
                        {"fromUserId", std::to_string(call.userId)},
                        {"fromUserName", model::nicknameOf(db, call.userId)},
                        {"toUserId", std::to_string(recipient)},
                        {"toUserName", toUserName},
                        {"objectId", std::to_string(post.msgId) + "," + std::to_string(post.type) + "," + post.preview},
                        {"content", content},
                        {"timeSend", call.now}};
        messages.push_back(std::move(message));
    }
    if (messages.empty()) return;
    const Options& options = call.options();
    // The messages are moved into the hook, but the options are held by reference and have to
    // outlive the request's commit. The call itself is not captured.
    call.afterCommit([&options, messages = std::move(messages)] { sendRoomMessages(options, messages); });
}

// The defaults describe a public text post without media, which postSamplesCommand adjusts per
// post. addPost sets every field itself, so they do not show there. The four lists hold JSON text
// and must never be left as an empty string, since other code compares them with "[]".
struct NewPost {
    int64_t type = 1;
    int64_t visible = kPublic;
    std::string text;
    std::string images = "[]", audios = "[]", videos = "[]", files = "[]";
    std::string sdkUrl, sdkIcon, sdkTitle;
    int64_t flag = 3;
    std::string model, location;
    double latitude = 0, longitude = 0;
    int64_t isAllowComment = 0;
    std::string lable;
};

// Stores what it is given without checks, so callers validate first. The audience is not written
// here: for a post with visible 3 or 4 the caller adds it afterwards.
int64_t storePost(platform::Database& db, int64_t userId, int64_t time, const NewPost& p) {
    model::exec(db,
                "INSERT INTO circle_posts (userId, time, type, flag, visible, text, model, location, latitude, "
                "longitude, isAllowComment, lable, images, audios, videos, files, sdkUrl, sdkIcon, sdkTitle) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                userId, time, p.type, p.flag, p.visible, p.text, p.model, p.location, p.latitude, p.longitude,
                p.isAllowComment, p.lable, p.images, p.audios, p.videos, p.files, p.sdkUrl, p.sdkIcon, p.sdkTitle);
    // Has to be read before any other insert on this connection, which would replace the value.
    return db.lastInsertRowId();
}

// A media list of the composer: a JSON array of objects; only the keys a
// post carries are kept, and entries without an address are dropped.
std::string mediaList(const ApiCall& call, std::string_view name, std::initializer_list<const char*> keys) {
    // This exact text stands for "no media": addPost compares with it, and the queries for videos
    // and photos skip it.
    if (!call.has(name) || call.field(name)->empty()) return "[]";
    const auto list = call.jsonField(name, kMaxMediaText);
    if (!list.is_array()) failBadField(name, "must be a JSON array");
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& entry : list) {
        if (!entry.is_object()) failBadField(name, "must hold objects");
        // An entry without an address is dropped quietly, while one that is no object refuses the
        // whole request. A list whose entries are all dropped comes out as "[]", which addPost
        // then treats as no media.
        if (model::textIn(entry, "oUrl").empty()) continue;
        nlohmann::json item = nlohmann::json::object();
        // Nested values are left out even under a wanted key.
        for (const char* key : keys)
            if (entry.contains(key) && (entry[key].is_string() || entry[key].is_number())) item[key] = entry[key];
        kept.push_back(std::move(item));
    }
    return kept.dump();
}

nlohmann::json addPost(ApiCall& call) {
    auto& db = call.db();
    const int64_t type = call.integer("type", 1, 6);
    // Checked as one range, so the four visibility values have to stay consecutive.
    const int64_t visible = call.integer("visible", kPublic, kAllButListed);
    const int64_t flag = call.optionalInteger("flag", 0, 100).value_or(0);
    const std::string text = call.field("text").value_or("");
    if (text.size() > kMaxText) failBadField("text", "is too long");
    // The field must be present but may be empty: a picture needs no caption. Only a text post
    // insists on content, further down.
    if (!call.has("text")) failBadField("text", "is missing");
    const std::string images = mediaList(call, "images", {"tUrl", "oUrl"});
    const std::string audios = mediaList(call, "audios", {"oUrl", "size", "length"});
    const std::string videos = mediaList(call, "videos", {"oUrl", "size", "length"});
    const std::string files = mediaList(call, "files", {"oUrl", "size", "length", "oFileName"});
    std::string sdkUrl, sdkIcon, sdkTitle;
    // For other types these fields stay empty even if the request sends them. Of the three, only
    // the address is required.
    if (type == 6) {
        sdkUrl = call.text("sdkUrl", 2048);
        sdkIcon = call.optionalText("sdkIcon", 2048).value_or("");
        sdkTitle = call.optionalText("sdkTitle", 1024).value_or("");
    }
    if (type == 1 && text.empty()) fail(code::kBadParameter, "A text post needs a text");
    if (type == 2 && images == "[]") fail(code::kBadParameter, "A picture post needs pictures");
    if (type == 3 && audios == "[]") fail(code::kBadParameter, "A voice post needs a voice clip");
    if (type == 4 && videos == "[]") fail(code::kBadParameter, "A video post needs a video");
    if (type == 5 && files == "[]") fail(code::kBadParameter, "A file post needs a file");
    std::vector<int64_t> audience;
    // The two lists are treated differently: "only these" without a list is refused, while "all
    // but these" without one goes through with an empty audience and so hides the post from
    // nobody.
    if (visible == kOnlyListed) {
        if (!call.has("userLook")) fail(code::kBadParameter, "Name the users who may see the post");
        audience = call.idList("userLook");
    } else if (visible == kAllButListed && call.has("userNotLook")) {
        audience = call.idList("userNotLook");
    }
    // All users named are checked before the first insert.
    for (int64_t user : audience) model::requireUser(db, user);
    const std::string location = call.optionalText("location", 512).value_or("");
    NewPost post;
    post.type = type;
    post.visible = visible;
    post.text = text;
    post.images = images;
    post.audios = audios;
    post.videos = videos;
    post.files = files;
    post.sdkUrl = sdkUrl;
    post.sdkIcon = sdkIcon;
    post.sdkTitle = sdkTitle;
    post.flag = flag;
    post.model = call.optionalText("model", 128).value_or("");
    post.location = location;
    // Coordinates count only together with a location text; otherwise 0 is stored, and postObject
    // leaves them out.
    post.latitude = location.empty() ? 0.0 : call.optionalNumber("latitude").value_or(0.0);
    post.longitude = location.empty() ? 0.0 : call.optionalNumber("longitude").value_or(0.0);
    post.isAllowComment = call.optionalInteger("isAllowComment", 0, 1).value_or(0);
    post.lable = call.optionalText("lable", 16).value_or("");
    std::vector<int64_t> mentioned;
    if (call.has("userRemindLook") && !call.field("userRemindLook")->empty()) mentioned = call.idList("userRemindLook");
    for (int64_t user : mentioned) model::requireUser(db, user);
    const int64_t msgId = storePost(db, call.userId, call.nowSeconds(), post);
    // The audience has to be stored before the reminders below, because remindOf asks mayRead,
    // which reads these rows. Without them, people named in a post with visible 3 would seem
    // barred from it and would not be told. OR IGNORE lets the request name a user twice.
    for (int64_t user : audience)
        model::exec(db, "INSERT OR IGNORE INTO circle_audience (msgId, userId) VALUES (?, ?)", msgId, user);
    std::string remind;
    // The ids 5 and 9 become "5,9".
    for (int64_t user : mentioned) remind += (remind.empty() ? "" : ",") + std::to_string(user);
    model::exec(db,
                "INSERT INTO circle_post_details (msgId, osVersion, serialNumber, cityId, remind) VALUES (?, ?, ?, ?, ?)",
                msgId, call.optionalText("osVersion", 128).value_or(""),
                call.optionalText("serialNumber", 128).value_or(""),
                call.optionalInteger("cityId", 0, INT32_MAX).value_or(0), remind);
    // Finds the new post because an author always sees his own. The reminder carries the full text
    // as its content, next to the shortened preview.
    remindOf(call, kMentionReminder, readablePost(call, msgId), mentioned, post.text, "");
    return postSeenBy(call, msgId);
}

// "b/circle/msg/delete": the author's own post only.
nlohmann::json deletePost(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    // The order of checks decides the answer: a post the caller cannot see is "not found", and one
    // he sees but did not write is "not permitted".
    if (readablePost(call, msgId).author != call.userId) fail(code::kNotPermitted, "Only its author deletes a post");
    deleteCirclePost(call.db(), msgId);
    return nullptr;
}

nlohmann::json addPraise(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    const auto post = readablePost(call, msgId);
    auto& db = call.db();
    // Liking a post twice succeeds without effect: it neither breaks the UNIQUE pair nor reminds
    // the author again.
    if (countOf(db, "SELECT COUNT(*) FROM circle_praises WHERE msgId = ? AND userId = ?", msgId, call.userId) > 0)
        return nullptr;
    model::exec(db, "INSERT INTO circle_praises (msgId, userId, time) VALUES (?, ?, ?)", msgId, call.userId,
                call.nowSeconds());
    // Someone who likes his own post gets no message, since remindOf leaves out the actor.
    remindOf(call, kPraiseReminder, post, {post.author}, "", "");
    return nullptr;
}

nlohmann::json deletePraise(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    // Called for its failure only. Removing a like that was never given succeeds.
    readablePost(call, msgId);
    model::exec(call.db(), "DELETE FROM circle_praises WHERE msgId = ? AND userId = ?", msgId, call.userId);
    return nullptr;
}

// "b/circle/msg/comment/add": a comment, or with "toUserId" a reply to
// that user's comment; refused where the post's comments are closed. The
// post's author and the replied-to are reminded.
nlohmann::json addComment(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    const auto post = readablePost(call, msgId);
    // Read the value against its name: 0 leaves the comments open and 1 closes them. The author is
    // refused as well.
    if (post.isAllowComment != 0) fail(code::kNotPermitted, "The post's comments are closed");
    const std::string body = call.text("body", kMaxText);
    // Both an empty field and "0" mean a plain comment, so the id is parsed only for a real reply.
    const auto toField = call.field("toUserId").value_or("");
    const int64_t toUserId = toField.empty() || toField == "0" ? 0 : call.id("toUserId");
    auto& db = call.db();
    if (toUserId) model::requireUser(db, toUserId);
    // The name and the quoted text come from the request and are stored as sent. In a plain
    // comment both stay empty, whatever was sent.
    const std::string toNickname = toUserId ? call.optionalText("toNickname", 256).value_or("") : "";
    const std::string toBody = toUserId ? call.optionalText("toBody", kMaxText).value_or("") : "";
    model::exec(db,
                "INSERT INTO circle_comments (msgId, userId, body, toUserId, toNickname, toBody, time) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                msgId, call.userId, body, toUserId, toNickname, toBody, call.nowSeconds());
    const int64_t commentId = db.lastInsertRowId();
    // The author may be the one replied to, or the writer himself; remindOf sorts out both cases.
    std::vector<int64_t> told = {post.author};
    if (toUserId) told.push_back(toUserId);
    remindOf(call, kCommentReminder, post, told, body, toNickname);
    return {{"commentId", std::to_string(commentId)}};
}

// "b/circle/msg/comment/delete": by the comment's author or the post's.
nlohmann::json deleteComment(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    const int64_t commentId = call.id("commentId");
    const auto post = readablePost(call, msgId);
    auto& db = call.db();
    // Both ids have to match, because the post author's right to delete covers only comments on
    // his own post.
    auto rs = model::query(db, "SELECT userId FROM circle_comments WHERE commentId = ? AND msgId = ?", commentId, msgId);
    if (!rs.next()) fail(code::kNotFound, "No such comment");
    const int64_t writer = rs.int64ForColumn(0);
    rs.close();
    // Either role is enough: the writer may remove his comment from anyone's post, and the author
    // any comment under his.
    if (writer != call.userId && post.author != call.userId)
        fail(code::kNotPermitted, "Only the comment's or the post's author deletes a comment");
    model::exec(db, "DELETE FROM circle_comments WHERE commentId = ?", commentId);
    return nullptr;
}

// "b/circle/msg/deleteCollect": undoes the reader's collects of the post
// ("user/emoji/add" with its "collectMsgId"): their favourites go.
nlohmann::json deleteCollect(ApiCall& call) {
    const int64_t msgId = call.id("messageId");
    auto& db = call.db();
    // The favourites go first, as they are found through the circle_collects rows that the next
    // statement deletes. Visibility is not asked, so a collect can also be undone after its post
    // was deleted or hidden.
    model::exec(db,
                "DELETE FROM favourites WHERE emojiId IN "
                "(SELECT emojiId FROM circle_collects WHERE msgId = ? AND userId = ?)",
                msgId, call.userId);
    model::exec(db, "DELETE FROM circle_collects WHERE msgId = ? AND userId = ?", msgId, call.userId);
    return nullptr;
}


// ---- the stack's command ------------------------------------------------------------

nlohmann::json mediaEntry(const SampleFile& file, bool withName) {
    // Returns an array of one entry, the form in which a post stores its lists. Only a document
    // needs the file name.
    nlohmann::json entry = {{"oUrl", file.url}, {"size", file.size}, {"length", file.seconds}};
    if (withName) entry["oFileName"] = file.fileName;
    return nlohmann::json::array({entry});
}

// "post-samples": one post of each kind by the user on freshly made media,
// the long text commented 25 times by a friend of theirs.
nlohmann::json postSamplesCommand(ApiCall& call) {
    auto& db = call.db();
    const int64_t userId = call.id("userId");
    model::requireUser(db, userId);
    // Takes the friend with the lowest id. A user without friends is refused before any media or
    // post is made.
    auto rs = model::query(db, "SELECT toUserId FROM friends WHERE userId = ? AND status = 2 ORDER BY toUserId LIMIT 1",
                           userId);
    if (!rs.next()) fail(code::kNotFound, "The user has no friend to comment the sample posts");
    const int64_t friendId = rs.int64ForColumn(0);
    SampleMediaFiles media;
    std::string error;
    if (!makeSampleMedia(call.service.uploadFolder(), call.service.baseUrl(), &media, &error))
        fail(code::kInternal, "The sample media could not be made: " + error);

    std::string longText;
    for (int i = 1; i <= 12; ++i)
        longText += "Line " + std::to_string(i) + " of a long post, long enough to be folded in the feed. ";
    const nlohmann::json picture = {{"tUrl", media.picture.url}, {"oUrl", media.picture.url}};
    const nlohmann::json map = {{"tUrl", media.map.url}, {"oUrl", media.map.url}};
    // The first post keeps the default type 1; each of the others has its index plus one as its
    // type.
    std::vector<NewPost> posts(6);
    posts[0].text = longText;
    posts[1].type = 2;
    posts[1].text = "Two pictures";
    posts[1].images = nlohmann::json::array({picture, map}).dump();
    posts[2].type = 3;
    posts[2].text = "A voice note";
    posts[2].audios = mediaEntry(media.voice, false).dump();
    posts[3].type = 4;
    posts[3].text = "A short video";
    posts[3].videos = mediaEntry(media.video, false).dump();
    posts[4].type = 5;
    posts[4].text = "A document";
    posts[4].files = mediaEntry(media.document, true).dump();
    posts[5].type = 6;
    posts[5].text = "A page worth reading";
    posts[5].sdkUrl = call.service.baseUrl() + "config";
    posts[5].sdkIcon = media.picture.url;
    posts[5].sdkTitle = "The stack's configuration";

    nlohmann::json ids = nlohmann::json::array();
    int64_t time = call.nowSeconds();
    // Each post gets a time one second after the one before, so times rise with the ids. Starting
    // at T, the posts take T to T+5 and the comments below T+6 to T+30.
    for (const auto& post : posts) ids.push_back(std::to_string(storePost(db, userId, time++, post)));
    const int64_t commented = std::stoll(ids[0].get<std::string>());
    // More than one page: with 20 to a page, the second holds the remaining 5.
    for (int i = 1; i <= 25; ++i)
        addCircleComment(db, commented, friendId, "Comment " + std::to_string(i), static_cast<double>(time++));
    return {{"userId", userId}, {"commenter", friendId}, {"msgIds", std::move(ids)}};
}

} // namespace circle
} // namespace

// Creates the circle's own tables only. The queries here also read friends and favourites, which
// have to exist by the time requests arrive.
void openCircle(platform::Database& db) {
    if (!db.executeStatements(circle::kCircleSchema))
        throw std::runtime_error("cannot create the friend-circle tables: " + db.lastErrorMessage());
}

// Writes straight to the table: no visibility check, no look at whether comments are closed, and
// no reminder. The reply columns keep their defaults.
int64_t addCircleComment(platform::Database& db, int64_t msgId, int64_t userId, const std::string& body, double now) {
    model::exec(db, "INSERT INTO circle_comments (msgId, userId, body, time) VALUES (?, ?, ?, ?)", msgId, userId, body,
                static_cast<int64_t>(now));
    return db.lastInsertRowId();
}

// Only marks the row. Comments, likes and audience stay in their tables, while kVisibleTo hides
// the post from everyone, its author included. Whether the caller may delete is for the caller of
// this function to check, as deletePost does.
void deleteCirclePost(platform::Database& db, int64_t msgId) {
    model::exec(db, "UPDATE circle_posts SET deleted = 1 WHERE msgId = ?", msgId);
}

void noteCircleCollect(ApiCall& call, const std::string& collectMsgId, int64_t emojiId) {
    int64_t msgId = 0;
    // The whole text has to be a number: "12a" stops at the "a" and is refused, as are an empty
    // text, a value too large for 64 bits and "-3", which parses but lies below 1.
    const auto [end, error] = std::from_chars(collectMsgId.data(), collectMsgId.data() + collectMsgId.size(), msgId);
    if (error != std::errc() || end != collectMsgId.data() + collectMsgId.size() || msgId < 1)
        failBadField("emoji", "has an entry whose \"collectMsgId\" is no post id");
    // Only a post the reader can see may be collected; otherwise the request fails here.
    circle::readablePost(call, msgId);
    // Links the favourite to its post, so that deleteCollect and the collect counts can find it.
    // The favourite's id is the key, so it can be noted once only.
    model::exec(call.db(), "INSERT INTO circle_collects (emojiId, msgId, userId) VALUES (?, ?, ?)", emojiId, msgId,
                call.userId);
}

// Each endpoint needs a token, since the handlers take call.userId as the reader or the actor.
void addCircleEndpoints(EndpointTable& table) {
    table["b/circle/msg/list"] = {Access::Token, circle::feed};
    table["b/circle/msg/user"] = {Access::Token, circle::userFeed};
    table["user/photo/list"] = {Access::Token, circle::userPhotos};
    table["b/circle/msg/pureVideo"] = {Access::Token, circle::pureVideo};
    table["b/circle/msg/get"] = {Access::Token, circle::getPost};
    table["b/circle/msg/comment/list"] = {Access::Token, circle::commentList};
    table["b/circle/msg/add"] = {Access::Token, circle::addPost};
    table["b/circle/msg/delete"] = {Access::Token, circle::deletePost};
    table["b/circle/msg/praise/add"] = {Access::Token, circle::addPraise};
    table["b/circle/msg/praise/delete"] = {Access::Token, circle::deletePraise};
    table["b/circle/msg/comment/add"] = {Access::Token, circle::addComment};
    table["b/circle/msg/comment/delete"] = {Access::Token, circle::deleteComment};
    table["b/circle/msg/deleteCollect"] = {Access::Token, circle::deleteCollect};
}

// The command names its user in the "userId" field, so it is registered apart from the token
// endpoints.
void addCircleCommands(EndpointTable& table) { table["post-samples"] = {Access::Open, circle::postSamplesCommand}; }

} // namespace devserver
