#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// A friend-circle reminder (a like, a comment or a mention of a post) and,
// on the shared instance, their store: the table "remind_blog" of the
// signed-in user's database (ZPServer's `myself`; nothing is read or written
// while nobody is signed in). Every operation creates the table first and
// binds every value. Main thread only.
class ZPBlogRemind {
public:
    static constexpr const char* kTableName = "remind_blog";
    // The indexes of insertObj()'s duplicate checks: a like's post, liker
    // and type; a comment's or mention's message id and type.
    static constexpr const char* kLikeIndexName = "remind_blog_like";
    static constexpr const char* kMessageIndexName = "remind_blog_message";

    // The post the reminder is about.
    std::optional<std::string> objectId;
    // Who liked, commented or mentioned.
    std::optional<std::string> fromUserId;
    std::optional<std::string> fromUserName;
    // The chat message that carried the reminder.
    std::optional<std::string> messageId;
    // The post's preview: a text excerpt, an image or a video address.
    std::optional<std::string> url;
    std::optional<std::string> toUserId;
    // For a comment that answers somebody: that person's nickname.
    std::optional<std::string> toUserName;
    std::optional<std::string> content;
    // The message type: kTypeBlogLike, kTypeBlogComment or kTypeBlogMention.
    std::optional<std::int32_t> type;
    // The post's type: 1 text, 2 image, 3 voice, 4 video, 5 file, 6 link.
    std::optional<std::int32_t> msgType;
    // Seconds since 1970.
    std::optional<double> timeSend;
    bool isRead = false;
    // Held as the record's table; every statement names kTableName.
    std::string tableName = kTableName;

    // The store, made once (safely, even from several threads at once) and
    // kept for the life of the process.
    static ZPBlogRemind& sharedInstance();

    // Fills the record from a received reminder message: its parties,
    // message id, content, send time and type, unread. The message's
    // objectId is "<post id>,<post type>,<preview>": objectId takes the
    // first piece, msgType the leading number of the second, url all that
    // follows the second comma, commas included. An objectId without a comma gives the post id
    // only (no msgType, no url).
    void fromObject(const QV_ZPMessageObject& msg);
    // Stores the record unless an equal reminder is stored: a like with the
    // same post, liker and type; a comment or mention with the same message
    // id and type; other types are not checked.
    // False for a duplicate (nothing stored) and when the row could not be
    // written.
    bool insertObj();

    using RemindList = std::vector<std::shared_ptr<ZPBlogRemind>>;
    // Every reminder, the last stored first; empty when there is none.
    RemindList doFetch();
    // The unread reminders, the last stored first; empty when none.
    RemindList doFetchUnread();
    // How many reminders are unread, counted by the database (0 when
    // nobody is signed in or the count fails).
    int64_t countUnread();
    // Marks every unread reminder read.
    bool updateUnread();
    // Deletes every reminder.
    bool deleteAllMsg();

    // Creates the table and the duplicate checks' indexes when missing.
    static bool checkTableCreatedInDb(platform::Database& db);
    // Fills the record from the current row; a NULL column leaves its field
    // unset (isRead false).
    static void fromDatasetRs(ZPBlogRemind& remind, const platform::ResultSet& rs);
};
