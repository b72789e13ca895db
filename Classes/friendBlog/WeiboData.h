#pragma once

#include "Cache.h"
#include "MatchParserDelegate.h"

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class MatchParser;
class WeiboData;
class WeiboReplyData;

// One media item of a post (a picture, a voice clip, a video or a file) or
// of a saved favourite.
struct ObjUrlData {
    // The file's address.
    std::string url;
    std::string id;
    std::string createDate;
    // "image/pic" for pictures.
    std::string mime;
    // A file's name.
    std::string name;
    std::string type;
    // The size as received (a number or a text; null when none).
    nlohmann::json fileSize;
    // The play length in seconds.
    double timeLen = 0;

    // The part of `mime` before the first "/" is "image".
    bool isPicture() const;
    // `url` is a well-formed http(s) address: the only kind a post's media
    // are loaded from.
    bool hasWebUrl() const;
};

// The display names of the signed-in user's friends among the people of a
// page of posts (authors, likers, commenters and the ones they answer),
// read from the friend table once for the page. A user id without a friend
// row is missing.
class WeiboFriendNames {
public:
    struct Friend {
        // Empty when no remark is set.
        std::string remarkName;
        std::string userNickname;
    };

    // The friend rows of everyone the posts name, in one read.
    static std::shared_ptr<const WeiboFriendNames> forPosts(
        const std::vector<std::shared_ptr<WeiboData>>& posts);
    // The friend row of that id; null when the id has none.
    const Friend* find(const std::string& userId) const;

    std::unordered_map<std::string, Friend> friends;
};

// A friend-circle post as the server sends it (or a saved favourite built
// by the favourites list), with its shared text layout and the heights the
// feed's rows use. Posts live on the server only; a record is made per post
// object and parsed once with QV_getDataFromDict. Records are made, read and
// changed on the main thread; only layouts are built off it (getMatchData).
// Held by shared pointer: the layout it owns refers back to it weakly.
class WeiboData : public MatchParserDelegate, public std::enable_shared_from_this<WeiboData> {
public:
    // The kinds of post (`type`).
    enum Type { kTypeText = 1, kTypeImages = 2, kTypeVoice = 3, kTypeVideo = 4, kTypeFile = 5, kTypeLink = 6 };
    // Who may see the post (`visible`).
    enum Visible { kVisiblePublic = 1, kVisiblePrivate = 2, kVisibleOnlyListed = 3, kVisibleAllButListed = 4 };
    // The line limit of a collapsed text.
    static constexpr int kLineLimit = 5;
    // The likes line names at most this many people.
    static constexpr size_t kMaxPraiseNames = 20;
    // A post's text is laid out this much narrower than the screen.
    static constexpr float kTextInset = 67;
    // The file box of a file post and the link box of a link post.
    static constexpr float kFileBoxHeight = 90;
    static constexpr float kShareBoxHeight = 70;

    WeiboData();
    ~WeiboData() override;

    // ---- identity and author
    std::string messageId;
    std::string userId;
    std::string userNickName;
    double createTime = 0;
    std::string deviceModel;
    std::string location;
    int flag = 0;
    int visible = 0;
    bool isPraise = false;
    bool isCollect = false;
    // 0 lets anyone comment; any other value closes comments.
    int isAllowComment = 0;

    // ---- body
    int type = 0;
    std::string title;
    // The text laid out.
    std::string content;
    std::string time;
    std::string address;
    std::string remark;
    // A link post's page (type 6 only).
    std::string sdkUrl;
    std::string sdkIcon;
    std::string sdkTitle;
    // The body's image list as received ({"tUrl", "oUrl"} objects).
    nlohmann::json images = nlohmann::json::array();
    // Thumbnails (and the cover of a voice or video post) and full-size
    // pictures, in the same order.
    std::vector<ObjUrlData> smalls;
    std::vector<ObjUrlData> larges;
    std::vector<ObjUrlData> audios;
    std::vector<ObjUrlData> videos;
    std::vector<ObjUrlData> files;

    // ---- counters, as received
    int praiseCount = 0;
    int commentCount = 0;
    int loveCount = 0;
    int shareCount = 0;
    int playCount = 0;
    int forwardCount = 0;
    int giftCount = 0;
    int giftTotalPrice = 0;

    // ---- reactions
    std::vector<std::shared_ptr<WeiboReplyData>> praises;
    std::vector<std::shared_ptr<WeiboReplyData>> replys;
    std::vector<std::shared_ptr<WeiboReplyData>> gifts;

    // ---- layout and display state (not sent by the server)
    std::weak_ptr<MatchParser> match;
    float height = 0;
    float heightOflimit = 0;
    float miniWidth = 0;
    int numberOfLinesTotal = 0;
    int numberOfLineLimit = 0;
    bool shouldExtend = false;
    // The text shows collapsed to the line limit.
    bool linesLimit = false;
    float imageHeight = 0;
    float fileHeight = 0;
    float shareHeight = 0;
    float replyHeight = 0;
    // The likes line's height as heightPraise() last computed it.
    int storedHeightPraise = 0;
    // Added to the height of every comment parsed with the post.
    int minHeightForComment = 0;
    // The page of the post's comments the cell has loaded.
    int page = 0;
    // The last further page of comments came short: there are no more.
    bool lastCommentPageShort = false;
    // A post that exists only on this device.
    bool local = false;
    bool willDisplay = false;
    // The friend names of the page the post came in (null: each name is
    // read from the friend table when needed).
    std::shared_ptr<const WeiboFriendNames> friendNames;

    // Fills the record from a post object; missing keys give empty texts
    // and zero numbers, and values of the wrong kind count as missing.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // ---- layout (MatchParserDelegate)
    std::shared_ptr<MatchParser> getMatch() override;
    std::shared_ptr<MatchParser> getMatchData(
        std::function<void(std::shared_ptr<MatchParser> parser, std::any data)> completion, std::any data) override;
    void setMatch() override;
    void setMatch(std::shared_ptr<MatchParser> parser) override;
    std::shared_ptr<MatchParser> createMatch(float width) override;
    void updateMatch(const MatchParserLinkCallBack& link) override;

    // The likes line: the first kMaxPraiseNames likers' remark names (else
    // their nicknames) joined by "，"; nullopt without likes.
    std::optional<std::string> getAllPraiseUsers() const;
    // The names of that line, in order.
    std::vector<std::string> praiseNames() const;
    // The likes line's height (0 without likes); also kept in
    // storedHeightPraise.
    int heightPraise();
    // The likes line and all loaded comments.
    int heightForReply();
    bool isVideo() const { return !videos.empty(); }
    // The first video's address for a video post, else the first voice
    // clip's; nullopt when that list is empty.
    std::optional<std::string> getMediaURL() const;

    // The friend row of that id: from friendNames when the page read them,
    // else from the friend table; null when the id has no row.
    std::optional<WeiboFriendNames::Friend> friendOf(const std::string& userId) const;

    // The layouts of post texts, shared by every record and screen.
    static platform::Cache<std::string, MatchParser>& shareCacheForWeibo();
    // The key of this record's layout in shareCacheForWeibo().
    std::string layoutCacheKey() const;

    // The first entry's address of the list the kind names (the first
    // picture of a pictures post or favourite); empty when there is none.
    std::string firstMediaUrl() const;

private:
    // Keeps the parser weakly, makes the record its owner and copies its
    // heights and line counts.
    void attachLayout(const std::shared_ptr<MatchParser>& parser);
};
